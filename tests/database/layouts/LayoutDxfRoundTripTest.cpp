// Plot settings, layouts and viewports of real drawings written as DXF
// groups of every version and read back into new objects of the same owner:
// the new object writes the same groups again, and what it holds equals the
// original field by field, as the DWG form of both shows.

#include "fileio/DwgLoadFixture.h"
#include "../CommonDataFixture.h"
#include "LayoutTwinRecords.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "runtime/values/WzResBuf.h"

namespace layout_dxf_round_trip_test
{
using wztest::thrownCode;

// One group as text: its code and its value in the form of its kind.
std::string groupText(const WzResBuf& g, WzDbDatabase* pDb)
{
    char value[128] = "";
    switch (dxfValueTypeOfGroupCode(g.typeCode()))
    {
    case 1:
    case 2: return std::to_string(g.typeCode()) + " " + wztest::narrow(g.stringValue());
    case 3: std::snprintf(value, sizeof value, "%d", g.boolValue() ? 1 : 0); break;
    case 4: std::snprintf(value, sizeof value, "%d", int(g.int8Value())); break;
    case 5: std::snprintf(value, sizeof value, "%d", int(g.int16Value())); break;
    case 6: std::snprintf(value, sizeof value, "%d", int(g.int32Value())); break;
    case 7:
    case 8: std::snprintf(value, sizeof value, "%.17g", g.doubleValue()); break;
    case 9:
    {
        double x, y, z;
        g.point3dValue(x, y, z);
        std::snprintf(value, sizeof value, "%.17g %.17g %.17g", x, y, z);
        break;
    }
    case 10: std::snprintf(value, sizeof value, "%u bytes", g.binaryChunkValue().length()); break;
    case 18: std::snprintf(value, sizeof value, "%lld", static_cast<long long>(g.int64Value())); break;
    default:
    {
        std::uint64_t h = 0;
        if (thrownCode([&] { h = g.objectId(pDb).handleRef().value(); }) != 0) h = g.handleValue();
        std::snprintf(value, sizeof value, "#%llX", static_cast<unsigned long long>(h));
        break;
    }
    }
    return std::to_string(g.typeCode()) + " " + value;
}

std::vector<std::string> groupTexts(const WzDxfGroupFiler& f, WzDbDatabase* pDb, const std::vector<int>& skipped)
{
    std::vector<std::string> out;
    for (const WzResBufPtr& g : f.groups())
        if (std::find(skipped.begin(), skipped.end(), g->typeCode()) == skipped.end()) out.push_back(groupText(*g, pDb));
    return out;
}

std::vector<std::uint8_t> dwgCopyBytes(const WzDbObject* p, int version, WzDbDatabase* pDb)
{
    WzUInt8Array bytes;
    common_data_test::KindDwgFiler w(WzDbFiler::CopyFiler, version, pDb);
    w.openWrite(bytes);
    p->writeDwgFields(&w);
    w.closeWrite();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

TEST_F(DwgLoadFixture, RecordsReadBackTheDxfGroupsOfEveryVersion)
{
    int checked = 0;
    for (const char* drawing : {"example_2000.dwg", "example_2018.dwg", "2004/material.dxf", "2013/gh109_1.dwg",
                                "2000/PolyLine2D.dwg", "example_r14.dwg"})
    {
        SCOPED_TRACE(drawing);
        WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + drawing);
        ASSERT_TRUE(pDb);
        const std::vector<WzDbObjectId> ids = layout_twins_test::plotSettingsAndViewportIds(pDb.get(), 0x2000);
        ASSERT_GE(ids.size(), 3u);
        for (const WzDbObjectId& id : ids)
        {
            const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
            const auto* pViewport = dynamic_cast<const WzDbViewport*>(pObject.get());
            const bool layout = dynamic_cast<const WzDbLayout*>(pObject.get()) != nullptr;
            SCOPED_TRACE(wztest::narrow(pObject->dynamicClass()->className()));
            SCOPED_TRACE(id.handleRef().value());
            // (R12 records are read from real files: their points come as
            // one group per coordinate, which these groups do not give.)
            for (int version : {19, 21, 22, 23, 24, 25, 26, 27, 29, 31, 33})
            {
                SCOPED_TRACE(version);
                WzDxfGroupFiler first;
                first.setDatabase(pDb.get());
                first.setFileVersion(version);
                pObject->writeDxfFields(&first);
                first.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
                const WzRxObjectPtr pNew = pObject->dynamicClass()->createObject();
                const WzDbObjectPtr pCopy(dynamic_cast<WzDbObject*>(pNew.get()));
                ASSERT_TRUE(pCopy);
                pDb->addObject(pCopy.get());
                pCopy->setOwnerId(pObject->ownerId());
                first.rewind();
                WzResult status = eOk;
                ASSERT_EQ(thrownCode([&] { status = pCopy->readDxfFields(&first); }), 0);
                ASSERT_EQ(status, eOk);
                EXPECT_EQ(first.nextGroupCode(), 0);
                WzDxfGroupFiler second;
                second.setDatabase(pDb.get());
                second.setFileVersion(version);
                pCopy->writeDxfFields(&second);
                second.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
                // The handle is the copy's own; a viewport's number and rank
                // come from its layout's lists, which hold the original.
                std::vector<int> skipped = {5};
                if (pViewport) skipped.insert(skipped.end(), {68, 69});
                EXPECT_EQ(groupTexts(first, pDb.get(), skipped), groupTexts(second, pDb.get(), skipped));
                // The latest version's groups carry every field the DWG form
                // has (a layout's lists aside, which files before 2004 do
                // not hold).
                if (version == 33)
                {
                    // The alternative media name is kept by copies only.
                    if (auto* pSettings = dynamic_cast<const WzDbPlotSettings*>(pObject.get()))
                        static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(pCopy.get()))->m_altMediaName =
                            static_cast<const WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(pSettings))->m_altMediaName;
                    const int dwg = layout ? 23 : 33;
                    // The object's own data (reactors among them) is not
                    // this comparison's.
                    for (const WzDbObjectId& reactor : pObject->persistentReactors())
                        if (!pCopy->hasPersistentReactor(reactor)) pCopy->addPersistentReactor(reactor);
                    const WzDbObjectImpl* pFrom = WzDbObjectImpl::getImpl(pObject.get());
                    WzDbObjectImpl* pTo = WzDbObjectImpl::getImpl(pCopy.get());
                    pTo->m_extDictId = pFrom->m_extDictId;
                    if (pFrom->isSet(WzDbObjectImpl::kStoredFileFlag))
                        pTo->setFlags(WzDbObjectImpl::kStoredFileFlag);
                    else
                        pTo->clearFlags(WzDbObjectImpl::kStoredFileFlag);
                    EXPECT_EQ(dwgCopyBytes(pObject.get(), dwg, pDb.get()), dwgCopyBytes(pCopy.get(), dwg, pDb.get()));
                }
                pCopy->erase(true);
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 200);
}
} // namespace layout_dxf_round_trip_test
