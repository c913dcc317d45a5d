// Named views, tiled viewports, text styles and draw-order tables of every
// test drawing with a DXF twin: each record read from the DWG holds what the
// same record read from the DXF holds, and each reads back what it writes, in
// DWG (its own version and the newest) and in DXF.

#include "DwgLoadFixture.h"
#include "../CommonDataFixture.h"

#include <cmath>
#include <filesystem>

#include "database/fileio/WzDxfGroupFiler.h"
#include "database/objects/WzDbSortentsTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewportTableRecord.h"

namespace view_record_round_trip_test
{
// One written group: its code, a text (names, handles) or its numbers.
struct Item
{
    int code = 0;
    std::string text;
    std::vector<double> numbers;
};

Item itemOf(const WzResBuf& g)
{
    Item item;
    item.code = g.typeCode();
    try
    {
        switch (dxfValueTypeOfGroupCode(item.code))
        {
        case 1:
        case 2:
        case 11: item.text = wztest::narrow(g.stringValue()); break;
        case 3: item.numbers = {g.boolValue() ? 1.0 : 0.0}; break;
        case 4: item.numbers = {double(g.int8Value())}; break;
        case 5: item.numbers = {double(g.int16Value())}; break;
        case 6: item.numbers = {double(g.int32Value())}; break;
        case 18: item.numbers = {double(g.int64Value())}; break;
        case 7:
        case 8: item.numbers = {g.doubleValue()}; break;
        case 9:
        {
            double x = 0, y = 0, z = 0;
            g.point3dValue(x, y, z);
            item.numbers = {x, y, z};
            break;
        }
        default: item.text = wztest::narrow(handleToHexText(g.handleValue())); break;
        }
    }
    catch (const WzError&)
    {
        item.text = "?";
    }
    return item;
}

std::vector<Item> dxfItems(const WzDbObject* p, bool ownGroupsOnly = false)
{
    WzDxfGroupFiler out;
    out.setDatabase(p->database());
    p->writeDxfFields(&out);
    std::vector<Item> items;
    bool own = !ownGroupsOnly;
    for (const WzResBufPtr& g : out.groups())
    {
        own = own || g->typeCode() == 100;
        if (own) items.push_back(itemOf(*g));
    }
    return items;
}

// The items agree, numbers within a relative tolerance (0: a copy, whose
// first group, its own handle, differs).
void expectSameItems(const std::vector<Item>& got, const std::vector<Item>& want, double tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE("group " + std::to_string(want[i].code) + " at " + std::to_string(i));
        ASSERT_EQ(got[i].code, want[i].code);
        // A copy has a handle of its own.
        if (i == 0 && want[i].code == 5 && tolerance == 0.0) continue;
        // Names and file names are compared without regard to case.
        EXPECT_EQ(WzString(std::u16string(got[i].text.begin(), got[i].text.end()).c_str())
                      .compareNoCase(WzString(std::u16string(want[i].text.begin(), want[i].text.end()).c_str())),
                  0)
            << got[i].text << " / " << want[i].text;
        ASSERT_EQ(got[i].numbers.size(), want[i].numbers.size());
        for (std::size_t k = 0; k < got[i].numbers.size(); ++k)
            EXPECT_NEAR(got[i].numbers[k], want[i].numbers[k], tolerance * std::max(1.0, std::fabs(want[i].numbers[k])));
    }
}

// The records compared: every record of the view, viewport and text style
// tables, and the draw-order table of every block.
std::vector<WzDbObjectId> recordsOf(WzDbDatabase* pDb)
{
    std::vector<WzDbObjectId> out;
    for (const WzDbObjectId& tableId : {pDb->viewTableId(), pDb->viewportTableId(), pDb->textStyleTableId()})
    {
        const WzDbObjectPtr pObject = tableId.open(WzDb::kForRead);
        const WzSmartPtr<WzDbSymbolTable> pTable = tryCast<WzDbSymbolTable>(pObject.get());
        if (!pTable) continue;
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
            out.push_back(it->getRecordId());
    }
    const WzDbObjectPtr pBlocksObject = pDb->blockTableId().open(WzDb::kForRead);
    const WzSmartPtr<WzDbSymbolTable> pBlocks = tryCast<WzDbSymbolTable>(pBlocksObject.get());
    if (pBlocks)
        for (WzDbSymbolTableIteratorPtr it = pBlocks->newIterator(); !it->done(); it->step())
        {
            const WzDbObjectPtr pBlockObject = it->getRecordId().open(WzDb::kForWrite);
            auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pBlockObject.get());
            if (!pBlock) continue;
            if (const WzSmartPtr<WzDbSortentsTable> pSort = pBlock->sortentsTable(false))
                out.push_back(pSort->objectId());
        }
    return out;
}

// Groups twins may hold differently: the view window of the active
// viewport (the window a drawing was last saved from differs between twins),
// and, for files before 2007, the viewport fields such files keep only as
// round-trip data (which a twin may lack) and the sun a DWG load gives the
// active viewport.
bool twinsMayDiffer(const WzDbObject* p, int version, int code)
{
    const auto* pPort = dynamic_cast<const WzDbViewportTableRecord*>(p);
    if (!pPort) return false;
    if (pPort->getName().compareNoCase(WzString(u"*Active")) == 0 && (code == 12 || code == 40 || code == 41))
        return true;
    if (version > 25) return false;
    for (const int c : {60, 61, 63, 141, 142, 282, 292, 332, 348, 361, 421, 431})
        if (code == c) return true;
    return false;
}

TEST_F(DwgLoadFixture, ViewViewportStyleAndDrawOrderRecordsAgreeWithTheirTwinsAndReadBackWhatTheyWrite)
{
    int drawings = 0, compared = 0;
    for (const std::string& path : allDrawings())
    {
        const std::filesystem::path twin = std::filesystem::path(path).replace_extension(".dxf");
        if (!std::filesystem::exists(twin)) continue;
        SCOPED_TRACE(path);
        WzDbDatabasePtr pDwg = read(path);
        WzDbDatabasePtr pDxf = read(twin.string());
        ASSERT_TRUE(pDwg);
        ASSERT_TRUE(pDxf);
        ++drawings;
        const int version = pDwg->sourceFileVersion();
        for (const WzDbObjectId& id : recordsOf(pDwg.get()))
        try
        {
            SCOPED_TRACE(wztest::narrow(WzDbObjectId::handleText(id)));
            const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
            const std::vector<Item> written = dxfItems(p.get());
            // The same record of the DXF twin (its own groups: extension
            // dictionaries and reactors differ between the files); a record
            // the twin holds under another handle is not compared.
            const WzDbObjectId twinId = pDxf->getObjectId(false, id.handleRef());
            const WzDbObjectPtr pTwin = twinId.isNull() ? WzDbObjectPtr() : twinId.open(WzDb::kForRead);
            if (pTwin && pTwin->dynamicClass() == p->dynamicClass())
            {
                SCOPED_TRACE("twin");
                auto comparable = [&](const WzDbObject* pRecord) {
                    std::vector<Item> items = dxfItems(pRecord, true);
                    std::erase_if(items, [&](const Item& item) { return twinsMayDiffer(p.get(), version, item.code); });
                    return items;
                };
                expectSameItems(comparable(pTwin.get()), comparable(p.get()), 1e-9);
                ++compared;
            }
            // Read back from what the record writes, into a copy that lives in
            // the same drawing (references resolve there).
            auto newCopy = [&] {
                const WzDbObjectPtr pCopy = checkedCast<WzDbObject>(p->dynamicClass()->createObject().get());
                pDwg->addObject(pCopy.get(), p->ownerId());
                return pCopy;
            };
            for (const int dwgVersion : {version, int(WzDb::kCurrentFileVersion)})
            {
                SCOPED_TRACE("DWG " + std::to_string(dwgVersion));
                WzUInt8Array bytes;
                // The copy filer (file records keep their ids in a stream of
                // their own, which this filer does not split off).
                common_data_test::KindDwgFiler w(WzDbFiler::CopyFiler, dwgVersion, pDwg.get());
                w.openWrite(bytes);
                p->writeDwgFields(&w);
                w.closeWrite();
                const WzDbObjectPtr pCopy = newCopy();
                common_data_test::KindDwgFiler r(WzDbFiler::CopyFiler, dwgVersion, pDwg.get());
                r.openRead(bytes);
                ASSERT_EQ(pCopy->readDwgFields(&r), eOk);
                // Fields a version does not hold keep the copy's defaults.
                if (dwgVersion == int(WzDb::kCurrentFileVersion)) expectSameItems(dxfItems(pCopy.get()), written, 0.0);
                pCopy->erase(true);
            }
            {
                SCOPED_TRACE("DXF");
                WzDxfGroupFiler f;
                f.setDatabase(pDwg.get());
                p->writeDxfFields(&f);
                f.append(WzResBuf::newStringBuffer(0, WzString(u"END")));
                f.rewind();
                const WzDbObjectPtr pCopy = newCopy();
                ASSERT_EQ(pCopy->readDxfFields(&f), eOk);
                expectSameItems(dxfItems(pCopy.get()), written, 0.0);
                pCopy->erase(true);
            }
        }
        catch (const WzError& e)
        {
            ADD_FAILURE() << "error " << e.code();
        }
    }
    EXPECT_GE(drawings, 30);
    EXPECT_GE(compared, 140);
}
} // namespace view_record_round_trip_test
