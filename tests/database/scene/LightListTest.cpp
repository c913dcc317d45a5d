// The light list: the DXF sequences of version, counts, handles and names
// (a count resizes and restarts, a handle or name outside the count is
// refused), the bound on a DXF count, a DWG count the record cannot hold,
// every field through DWG and DXF, and the save for old versions.

#include "fileio/DwgLoadFixture.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/scene/WzDbLightList.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzResBuf.h"
#include "tests/database/CommonDataFixture.h"

namespace light_list_test
{
using common_data_test::KindDwgFiler;
using wztest::thrownCode;

WzDbLightListImpl& listOf(const WzDbObject* p) { return *static_cast<WzDbLightListImpl*>(WzDbObjectImpl::getImpl(p)); }

std::string listText(const WzDbLightListImpl& r)
{
    std::string out = "v" + std::to_string(r.m_classVersion);
    for (const WzDbLightListImpl::Entry& e : r.m_entries) out += " " + std::to_string(e.handle) + ":" + wztest::narrow(e.name);
    return out;
}

class LightListTest : public DwgLoadFixture
{
};

TEST_F(LightListTest, DxfSequences)
{
    struct Group
    {
        int code;
        int value;
    };
    struct Case
    {
        const char* what;
        std::vector<Group> groups;
        WzResult result;
        const char* list;
    };
    // Names are "L" and the value; handles the value as hexadecimal text.
    const Case cases[] = {
        {"version, count 2, two pairs", {{90, 1}, {90, 2}, {5, 16}, {1, 1}, {5, 17}, {1, 2}}, eOk, "v1 22:L1 23:L2"},
        {"a second name past the count", {{90, 1}, {90, 1}, {1, 1}, {1, 2}}, eBadDxfSequence, "v1 0:L1"},
        {"a handle before any count", {{90, 1}, {5, 16}}, eBadDxfSequence, "v1"},
        {"a third 90 resizes and restarts", {{90, 4}, {90, 2}, {5, 9}, {1, 1}, {90, 1}, {1, 3}}, eOk, "v4 9:L3"},
        // A count announces at most: entries are only those the record gives.
        {"a count of three with one pair", {{90, 1}, {90, 3}, {5, 9}, {1, 1}}, eOk, "v1 9:L1"},
        {"a count of the bound with one pair", {{90, 1}, {90, WzDbLightListImpl::kMaxDxfCount}, {5, 9}, {1, 1}}, eOk, "v1 9:L1"},
        {"a count past the bound", {{90, 1}, {90, WzDbLightListImpl::kMaxDxfCount + 1}}, eBadDxfSequence, "v1"},
        {"a negative count", {{90, 1}, {90, -1}}, eBadDxfSequence, "v1"},
    };
    for (const Case& c : cases)
    {
        WzDxfGroupFiler f;
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbLightList")));
        for (const Group& g : c.groups)
        {
            if (g.code == 1)
                f.append(WzResBuf::newStringBuffer(1, WzString(("L" + std::to_string(g.value)).c_str(), kCodePageUtf8)));
            else if (g.code == 5)
            {
                WzResBufPtr p = WzResBuf::newBuffer(5);
                p->setStringValue(WzString(std::to_string(g.value).c_str(), kCodePageUtf8));
                f.append(p);
            }
            else
                f.append(WzResBuf::newInt32Buffer(g.code, g.value));
        }
        f.rewind();
        const WzSmartPtr<WzDbLightList> p = WzDbLightList::createObject();
        EXPECT_EQ(p->readDxfFields(&f), c.result) << c.what;
        EXPECT_EQ(listText(listOf(p.get())), c.list) << c.what;
    }
    WzDxfGroupFiler missing;
    missing.append(WzResBuf::newInt32Buffer(90, 1));
    EXPECT_EQ(WzDbLightList::createObject()->readDxfFields(&missing), eBadDxfSequence);
    WzDxfGroupFiler empty;
    WzDbLightList::createObject()->writeDxfFields(&empty);
    int nineties = 0;
    for (const WzResBufPtr& g : empty.groups()) nineties += g->typeCode() == 90;
    EXPECT_EQ(nineties, 2);
}

// Every field through DWG and DXF; a DWG count beyond the record, or
// negative, is refused before the list grows.
TEST_F(LightListTest, FilersAndHostileCounts)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzSmartPtr<WzDbLightList> p = WzDbLightList::createObject();
    listOf(p.get()).m_classVersion = 1;
    for (std::uint64_t h : {0x2Aull, 0xFFFFFFFFFFull})
        listOf(p.get()).m_entries.append(WzDbLightListImpl::Entry{h, WzString(u"Spot \u00e9")});
    for (const WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
    {
        WzUInt8Array bytes;
        KindDwgFiler w(kind, 33, pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
        KindDwgFiler r(kind, 33, pDb.get());
        r.openRead(bytes);
        const WzSmartPtr<WzDbLightList> pBack = WzDbLightList::createObject();
        EXPECT_EQ(pBack->readDwgFields(&r), eOk);
        EXPECT_EQ(listText(listOf(pBack.get())), listText(listOf(p.get())));
    }
    WzDxfGroupFiler f;
    p->writeDxfFields(&f);
    f.rewind();
    const WzSmartPtr<WzDbLightList> pDxf = WzDbLightList::createObject();
    EXPECT_EQ(pDxf->readDxfFields(&f), eOk);
    EXPECT_EQ(listText(listOf(pDxf.get())), listText(listOf(p.get())));

    for (const std::int32_t count : {std::numeric_limits<std::int32_t>::min(), -1, 1 << 20})
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::CopyFiler, 33, pDb.get());
        w.openWrite(bytes);
        WzDbLightList::createObject()->WzDbObject::writeDwgFields(&w);
        w.writeInt32(1);
        w.writeInt32(count);
        w.writeString(WzString(u"x"));
        w.closeWrite();
        KindDwgFiler r(WzDbFiler::CopyFiler, 33, pDb.get());
        r.openRead(bytes);
        const WzSmartPtr<WzDbLightList> pBack = WzDbLightList::createObject();
        EXPECT_EQ(thrownCode([&] { pBack->readDwgFields(&r); }), eObjectImproperlyRead) << count;
        EXPECT_TRUE(listOf(pBack.get()).m_entries.isEmpty()) << count;
    }
}

// Saved for AC1015 the list leaves its dictionary when SAVEROUNDTRIP is off
// and stays when it is on; saved for AC1009 it always leaves.
TEST_F(LightListTest, SaveForOldVersionsDropsTheList)
{
    struct Case
    {
        int version;
        bool roundTrip, stays;
    };
    const Case cases[] = {{23, false, false}, {23, true, true}, {16, true, false}, {25, false, true}};
    for (const Case& c : cases)
    {
        const WzDbDatabasePtr pDb = newDrawing();
        m_services.setSAVEROUNDTRIP(c.roundTrip);
        const WzDbDictionaryPtr pNamed =
            checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
        const WzSmartPtr<WzDbLightList> p = WzDbLightList::createObject();
        pNamed->setAt(WzString(u"ACAD_LIGHTLIST"), p.get());
        WzDbObjectImpl::getImpl(p.get())->decomposeEntryForSave(p.get(), 0, c.version);
        EXPECT_EQ(pNamed->has(WzString(u"ACAD_LIGHTLIST")), c.stays) << c.version << ' ' << c.roundTrip;
    }
    m_services.setSAVEROUNDTRIP(true);
}
} // namespace light_list_test
