/*
 * Checks the free functions that read and write dimension settings and drawing header variables.
 * The dimension ones work on a plain WzDimensionInfo and need no database. The header ones take
 * the database's implementation object, and the values expected of them at first are the defaults
 * of a new drawing.
 */
#include "database/ObjectModelFixture.h"

#include "database/dimensions/WzDimensionInfo.h"
#include "database/header/WzDbVarAccessors.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/values/WzCmEntityColor.h"

namespace var_accessors_test
{
WzCmColor indexColor(std::uint16_t index)
{
    WzCmEntityColor entity;
    // The index goes in through an entity colour, whose packed value is then handed to the
    // WzCmColor.
    entity.setColorIndex(index);
    WzCmColor color;
    color.setColor(entity.color());
    return color;
}

TEST(DimensionAccessors, SettersStoreAndGettersCopy)
{
    WzDimensionInfo info;
    setDimpost(info, WzString(u"<> mm"));
    WzString copy = getDimpost(info);
    EXPECT_TRUE(copy == u"<> mm");
    // Appending to the returned string must not reach the stored one, so the getter has to give a
    // copy.
    copy += u"!";
    EXPECT_TRUE(getDimpost(info) == u"<> mm");

    // The two suffixes get different texts, so an accessor that used the other's field would be
    // noticed.
    setDimmzs(info, WzString(u"cm"));
    setDimaltmzs(info, WzString(u"in"));
    EXPECT_TRUE(getDimmzs(info) == u"cm");
    EXPECT_TRUE(getDimaltmzs(info) == u"in");

    WzCmColor red = indexColor(1);
    red.setNames(WzString(u"red"));
    setDimclrt(info, red);
    setDimtfillclr(info, indexColor(3));
    EXPECT_TRUE(getDimclrt(info) == red);
    EXPECT_EQ(getDimtfillclr(info).entityColor().colorIndex(), 3);
    // Untouched colours keep their defaults (by block).
    EXPECT_EQ(getDimclrd(info).entityColor().colorIndex(), 0);
    EXPECT_EQ(getDimclre(info).entityColor().colorIndex(), 0);
    EXPECT_TRUE(getDimapost(info).isEmpty());
}

using HeaderAccessors = ObjectModelTest;

TEST_F(HeaderAccessors, ReadTheRecordOfANewDatabase)
{
    WzDbDatabaseImpl& db = *WzDbDatabaseImpl::getImpl(m_pDb.get());
    EXPECT_EQ(getTilemode(db), 1);
    EXPECT_TRUE(getMenuname(db) == u".");
    EXPECT_TRUE(getVersionguid(db) == u"{FAEB1C32-E019-11D5-929B-00C0DF256EC4}");
    // Index 256 means by layer, unlike the dimension colours above, which start as by block with
    // index 0.
    EXPECT_EQ(getCecolor(db).entityColor().colorIndex(), 256);
    EXPECT_EQ(getHptransparency(db), 0x03000000u);
    EXPECT_TRUE(getCenterltype(db) == u"CENTER2");
    EXPECT_TRUE(getVsazebracolor2(db) == u"RGB:0,0,0");

    setProjectname(db, WzString(u"P-1"));
    EXPECT_TRUE(getProjectname(db) == u"P-1");
    // The database's own getter sees what the free setter stored, so both work on the same record.
    EXPECT_TRUE(m_pDb->getPROJECTNAME() == u"P-1");

    // The linetype file follows the drawing's measurement system.
    EXPECT_TRUE(getCenterltypefile(db) == u"acad.lin");
    // With 1 the defaults become metric: the linetype file changes to acadiso.lin while the
    // linetype name stays CENTER2.
    m_pDb->setDefaults(1);
    EXPECT_TRUE(getCenterltypefile(db) == u"acadiso.lin");
    EXPECT_TRUE(getCenterltype(db) == u"CENTER2");
}
} // namespace var_accessors_test
