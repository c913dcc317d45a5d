// The raw operations the file readers use on tables, records and objects,
// given objects of another class (as a damaged file can put at an id): a clear
// error or nothing, never a write through the wrong record.

#include "database/audit/NewDatabaseFixture.h"

#include <functional>

#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbObjectLoading.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLoading.h"
#include "support/WzTestSupport.h"

namespace symbol_table_loading_test
{
using wztest::narrow;
using wztest::thrownCode;

// Tests start from a new database that already has its tables and default records, so real layer
// and block tables can be passed to the raw operations.
class SymbolTableLoadingTest : public NewDatabaseFixture
{
protected:
    WzDbObjectPtr openWrite(const WzDbObjectId& id) { return id.open(WzDb::kForWrite); }
};

// A wrong class must show up as eNotThatKindOfClass where a value is read or written, while
// marking a table unsorted passes over such an object without an error.
TEST_F(SymbolTableLoadingTest, RecordOperationsRefuseObjectsOfAnotherClass)
{
    WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
    // The layer gets its name before the table of cases runs, so the check after the loop can tell
    // whether a refused style initialiser changed it.
    WzDbSymbolTableLoading::assignRecordNameRaw(pLayer.get(), WzString(u"Walls"));
    const struct
    {
        const char* what;
        // The calls are held as functions so that one loop can run them all, and the label tells
        // which one failed.
        std::function<void()> call;
    } cases[] = {
        {"name of a line", [&] { WzDbSymbolTableLoading::recordNameRaw(pLine.get()); }},
        {"name given to a line", [&] { WzDbSymbolTableLoading::assignRecordNameRaw(pLine.get(), WzString(u"x")); }},
        {"flags of a line", [&] { WzDbSymbolTableLoading::recordFlagsRaw(pLine.get()); }},
        {"flags given to a line", [&] { WzDbSymbolTableLoading::setRecordFlagsRaw(pLine.get(), 0x80); }},
        {"text style defaults on a layer", [&] { WzDbSymbolTableLoading::initTextStyleRaw(pLayer.get(), WzString(u"txt")); }},
        {"dimension style defaults on a layer",
         [&] { WzDbSymbolTableLoading::initDimStyleRaw(pLayer.get(), WzDbObjectId()); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(thrownCode(c.call), WzResult(eNotThatKindOfClass)) << c.what;
    // The layer refused as a style kept its own record.
    EXPECT_EQ(narrow(WzDbSymbolTableLoading::recordNameRaw(pLayer.get())), "Walls");
    // Only blocks have a layout; a layer answers none.
    EXPECT_TRUE(WzDbSymbolTableLoading::blockLayoutIdRaw(pLayer.get()).isNull());
    // The line has no index to mark, and the call must return quietly instead of throwing.
    EXPECT_NO_THROW(WzDbSymbolTableLoading::markUnsortedRaw(pLine.get()));
}

TEST_F(SymbolTableLoadingTest, BlockTableSlotsRefuseAnotherTable)
{
    WzDbObjectPtr pLayers = openWrite(m_pDb->layerTableId());
    // A layer table passes this cast because it is a symbol table too, so the refusal below has to
    // come from the slot functions themselves.
    auto* pTable = dynamic_cast<WzDbSymbolTable*>(pLayers.get());
    ASSERT_TRUE(pTable);
    EXPECT_EQ(thrownCode([&] { WzDbSymbolTableLoading::modelSpaceSlot(pTable); }), WzResult(eNotThatKindOfClass));
    EXPECT_EQ(thrownCode([&] { WzDbSymbolTableLoading::paperSpaceSlot(pTable); }), WzResult(eNotThatKindOfClass));

    WzDbObjectPtr pBlocks = openWrite(m_pDb->blockTableId());
    auto* pBlockTable = dynamic_cast<WzDbSymbolTable*>(pBlocks.get());
    ASSERT_TRUE(pBlockTable);
    // On a real block table the slot holds the same id that a search by name finds.
    EXPECT_EQ(WzDbSymbolTableLoading::modelSpaceSlot(pBlockTable), pBlockTable->getAt(WzString(u"*Model_Space")));
}

TEST_F(SymbolTableLoadingTest, AppendedRecordIsListedAndOwnedByTheTable)
{
    WzDbObjectPtr pLayers = openWrite(m_pDb->layerTableId());
    auto* pTable = dynamic_cast<WzDbSymbolTable*>(pLayers.get());
    ASSERT_TRUE(pTable);
    // Taken before the append, to show at the end that the new record did not displace the first
    // one.
    const WzDbObjectId firstBefore = WzDbSymbolTableLoading::firstRecordIdRaw(pTable);
    EXPECT_FALSE(firstBefore.isNull());  // layer "0"

    WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
    WzDbSymbolTableLoading::assignRecordNameRaw(pLayer.get(), WzString(u"Walls"));
    // The record needs its name and its database id before it is appended: the table lists it by
    // that id, and the search below finds it by that name.
    const WzDbObjectId id = m_pDb->addObject(pLayer.get());
    WzDbSymbolTableLoading::appendRecordRaw(pTable, pLayer.get());
    EXPECT_TRUE(pTable->has(id));
    EXPECT_EQ(pTable->getAt(WzString(u"Walls")), id);
    // Appending also sets the owner, which must be the id of the table that lists the record.
    EXPECT_EQ(WzDbObjectLoading::ownerIdRaw(pLayer.get()), m_pDb->layerTableId());
    EXPECT_EQ(WzDbSymbolTableLoading::firstRecordIdRaw(pTable), firstBefore);
}

TEST_F(SymbolTableLoadingTest, EntityOperationsLeaveOtherObjectsAlone)
{
    WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
    EXPECT_TRUE(WzDbObjectLoading::holdsGraphics(pLine.get()));
    EXPECT_FALSE(WzDbObjectLoading::holdsGraphics(pLayer.get()));
    // A layer has no graphics to size, so the answer is a null pointer and callers must check it
    // before writing.
    EXPECT_EQ(WzDbObjectLoading::setGraphicsDataSize(pLayer.get(), 16), nullptr);
    EXPECT_FALSE(WzDbObjectLoading::awaitsModelData(pLine.get()));
    // A null stream is accepted for a line that is not waiting for model data.
    EXPECT_NO_THROW(WzDbObjectLoading::setModelData(pLine.get(), WzStreamBufPtr()));
    // The hand-over is tried both ways round, since either the giver or the taker can be the
    // object without graphics.
    EXPECT_NO_THROW(WzDbObjectLoading::takeGraphicsAndLinks(pLayer.get(), pLine.get()));
    EXPECT_NO_THROW(WzDbObjectLoading::takeGraphicsAndLinks(pLine.get(), pLayer.get()));
}
} // namespace symbol_table_loading_test
