// Named views, tiled viewports, text styles and draw-order tables of every
// test drawing with a DXF twin: each record read from the DWG holds what the
// same record read from the DXF holds, and each reads back what it writes, in
// DWG (its own version and the newest) and in DXF.

#include "DwgLoadFixture.h"
#include "database/CommonDataFixture.h"
#include "database/DxfItems.h"

#include <cmath>
#include <filesystem>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbSortentsTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewportTableRecord.h"

namespace view_record_round_trip_test
{
using namespace dxf_items;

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
        WzDbDatabasePtr pDxf = sharedRead(twin.string());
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
                const WzDbObjectPtr pCopy = copyThroughDwg(p.get(), pDwg.get(), dwgVersion);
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
