// The database's accessors on a whole new drawing: the layout of a block
// record, the active viewport in either tiled mode, and the scale list made
// again with its default scales.

#include "fileio/DwgLoadFixture.h"

#include "database/annotation/WzDbScale.h"
#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbDictionary.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"

namespace database_drawing_accessors_test
{
using wztest::thrownCode;

class DatabaseDrawingAccessorsTest : public DwgLoadFixture
{
};

TEST_F(DatabaseDrawingAccessorsTest, LayoutOfABlockRecord)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzDbObjectId model = pDb->layoutIdByName(WzString(u"Model"));
    ASSERT_FALSE(model.isNull());
    EXPECT_EQ(pDb->blockLayoutId(pDb->modelSpaceBlockId()), model);
    const WzDbObjectId paper = pDb->blockLayoutId(pDb->paperSpaceBlockId());
    ASSERT_FALSE(paper.isNull());
    EXPECT_NE(paper, model);
    EXPECT_EQ(checkedCast<WzDbLayout>(paper.openOrThrow().get())->blockTableRecordId(), pDb->paperSpaceBlockId());
    // A layout made later names its own block.
    WzDbObjectId blockId;
    const WzDbObjectId made = pDb->createLayout(WzString(u"Sheet 2"), &blockId);
    EXPECT_EQ(pDb->blockLayoutId(blockId), made);

    EXPECT_EQ(thrownCode([&] { pDb->blockLayoutId(pDb->layerTableId()); }), eNotThatKindOfClass);
    EXPECT_NE(thrownCode([&] { pDb->blockLayoutId(WzDbObjectId()); }), eOk);
}

TEST_F(DatabaseDrawingAccessorsTest, ActiveViewportFollowsTheTiledMode)
{
    const WzDbDatabasePtr pDb = newDrawing();
    ASSERT_TRUE(pDb->getTILEMODE());
    const WzDbObjectId active = findSymbolRecord(pDb->viewportTableId(), WzString(u"*Active"));
    EXPECT_EQ(pDb->activeViewportId(), active);

    ASSERT_EQ(pDb->setTILEMODE(false), eOk);
    ASSERT_FALSE(pDb->getTILEMODE());
    const WzDbObjectId expected =
        checkedCast<WzDbLayout>(pDb->currentLayoutId().openOrThrow().get())->currentViewportId();
    EXPECT_FALSE(expected.isNull());
    EXPECT_EQ(pDb->activeViewportId(), expected);
    if (!active.isNull())
    {
        EXPECT_NE(pDb->activeViewportId(), active);
    }

    ASSERT_EQ(pDb->setTILEMODE(true), eOk);
    EXPECT_EQ(pDb->activeViewportId(), active);
}

TEST_F(DatabaseDrawingAccessorsTest, AnEmptyScaleListIsReplacedByTheDefaultScales)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzDbObjectId original = pDb->scaleListDictionaryId(false);
    ASSERT_FALSE(original.isNull());
    // A drawing whose list was emptied.
    WzDbObjectId emptied;
    {
        const WzDbDictionaryPtr pNamed =
            checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
        const WzDbDictionaryPtr pEmpty = WzDbDictionary::createObject();
        emptied = pNamed->setAt(WzString(u"ACAD_SCALELIST"), pEmpty.get());
    }
    // (The cache named the list replaced, so the entry is looked up again.)
    const WzDbObjectId made = pDb->scaleListDictionaryId(true);
    EXPECT_NE(made, emptied);
    EXPECT_TRUE(emptied.isErased());
    const WzDbDictionaryPtr pList = checkedCast<WzDbDictionary>(made.openOrThrow().get());
    EXPECT_EQ(pList->numEntries(), 33u);
    struct Expected
    {
        const char16_t* key;
        const char16_t* name;
    };
    for (const Expected e : {Expected{u"A0", u"1:1"}, Expected{u"A1", u"1:2"}})
    {
        const WzDbObjectPtr pScale = pList->getAt(WzString(e.key)).openOrThrow();
        EXPECT_EQ(checkedCast<WzDbScale>(pScale.get())->scaleName(), WzString(e.name));
    }
    // Filled once: asked again, the same list.
    EXPECT_EQ(pDb->scaleListDictionaryId(true), made);
}
} // namespace database_drawing_accessors_test
