// Shapes of shape-file text styles looked up by name and by number through
// the font services the render library registers: the linetype symbols of
// r14/Leader.dwg's nameless "ltypeshp.shx" style.

#include "DbContextFixture.h"

#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"

namespace shape_style_lookup_test
{
TEST_F(DbContextEngineTest, ShapeFileStylesAnswerTheirShapesByNameAndNumber)
{
    const WzDbDatabasePtr pDb = readDrawing("drawings/r14/Leader.dwg");
    ASSERT_TRUE(pDb);
    WzDbObjectId shapes, text;
    {
        const WzDbObjectPtr pTableObject = pDb->textStyleTableId().openOrThrow(WzDb::kForRead);
        const auto pTable = checkedCast<WzDbSymbolTable>(pTableObject.get());
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
        {
            const auto pStyle =
                checkedCast<WzDbTextStyleTableRecord>(it->getRecordId().openOrThrow(WzDb::kForRead).get());
            if (pStyle->isShapeFile() && pStyle->fileName().compareNoCase(WzString(u"ltypeshp.shx")) == 0)
                shapes = pStyle->objectId();
            else if (!pStyle->isShapeFile())
                text = pStyle->objectId();
        }
    }
    ASSERT_FALSE(shapes.isNull());
    ASSERT_FALSE(text.isNull());
    // The symbols of the shipped linetypes, numbered from 130.
    const char16_t* names[] = {u"TRACK1", u"ZIG", u"BOX", u"CIRC1", u"BAT", u"AMZIGZAG"};
    for (std::uint16_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(shapeNumberByName(shapes, WzString(names[i])), 130 + i) << i;
        EXPECT_EQ(shapeNameByNumber(shapes, std::uint16_t(130 + i)), WzString(names[i])) << i;
    }
    // Names compare without regard to case; unknown names and numbers give nothing.
    EXPECT_EQ(shapeNumberByName(shapes, WzString(u"zig")), 131);
    EXPECT_EQ(shapeNumberByName(shapes, WzString(u"NOSUCH")), 0);
    EXPECT_EQ(shapeNameByNumber(shapes, 129), WzString());
    // A text style, another kind of object and the null id answer nothing.
    EXPECT_EQ(shapeNumberByName(text, WzString(u"ZIG")), 0);
    EXPECT_EQ(shapeNameByNumber(text, 131), WzString());
    EXPECT_EQ(shapeNumberByName(pDb->layerZeroId(), WzString(u"ZIG")), 0);
    EXPECT_EQ(shapeNameByNumber(WzDbObjectId(), 131), WzString());
}
} // namespace shape_style_lookup_test
