// Extents of single-line text drawn with inputs a drawing may carry but a
// sound text never has: extreme or undefined width factors, huge heights,
// steep obliques, texts outside any database or whose style is gone. Each
// answers a finite box or no extents; plain text keeps closed-form relations
// (the box holds the alignment point, scales with the height).

#include <cmath>
#include <limits>

#include "database/registry/WzDbClassTree.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbText.h"
#include "geometry/base/WzGeExtents3d.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace text_extents_hostile_test
{
// Tells a usable box from a broken one. An infinite or NaN coordinate fails isfinite, and an
// inverted box fails the comparisons. Equality passes, since flat text has the same z at both
// corners.
bool finiteBox(const WzGeExtents3d& e)
{
    const WzGePoint3d a = e.minPoint(), b = e.maxPoint();
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) && std::isfinite(b.x) &&
           std::isfinite(b.y) && std::isfinite(b.z) && a.x <= b.x && a.y <= b.y && a.z <= b.z;
}

// Adds a ready-made text to the shared engine fixture; each test then changes just the property it
// is about.
class TextExtentsHostileTest : public DbContextEngineTest
{
protected:
    // Returns a text of height 2 at (3, -4, 2), already in model space and still open for changes.
    // The start point is off the origin, so a result taken about the origin by mistake differs
    // from one taken about the text.
    WzDbTextPtr addPlainText(const WzDbDatabasePtr& db, const char16_t* s)
    {
        const WzDbTextPtr p = WzDbText::createObject();
        const WzDbObjectPtr block = db->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(block.get())->appendEntity(p.get());
        p->applyDatabaseDefaults(db.get());
        // The values the tests rely on are set after the database defaults, so the defaults can't
        // replace them.
        p->setPosition(WzGePoint3d(3, -4, 2));
        p->setHeight(2.0);
        p->setTextString(WzString(s));
        return p;
    }
};

TEST_F(TextExtentsHostileTest, ExtremeWidthFactorsGiveAFiniteBoxOrNone)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The finite factors are extreme in what follows from them: 1e300 fits a double, but its
    // square overflows to infinity, and the square of 1e-300 underflows to 0. Negative zero equals
    // 0.0 yet keeps its sign, so it is a case of its own.
    for (double factor : {0.0, -0.0, 1e300, -1e300, 1e-300, nan, inf, -inf})
    {
        SCOPED_TRACE(factor);
        // A new text for each factor, so no state carries over. Earlier ones stay in the block but
        // don't matter, as the text itself is asked for its extents.
        const WzDbTextPtr p = addPlainText(db, u"WIDE");
        p->setWidthFactorRaw(factor);
        WzGeExtents3d extents;
        const WzResult result = p->getGeomExtents(extents);
        if (result == eOk)
        {
            // Success promises a finite, ordered box; the one other answer accepted is
            // eNullExtents.
            EXPECT_TRUE(finiteBox(extents));
        }
        else EXPECT_EQ(result, eNullExtents);
    }
}

TEST_F(TextExtentsHostileTest, HugeHeightsAndSteepObliquesGiveAFiniteBoxOrNone)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    struct Case
    {
        double height, oblique, rotation;
    };
    // 1e300 overflows when squared, while 1e150 squares to 1e300 and overflows at the next such
    // product. An oblique of 1.48 radians is close to a right angle: its tangent is about 11, so a
    // height of 2 shears the top by some 22 units.
    const Case cases[] = {{1e300, 0.0, 0.0}, {1e150, 0.0, 1.0}, {2.0, 1.48, 0.3}, {2.0, -1.48, 2.0},
                          {1e-300, 0.0, 0.0}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.height);
        const WzDbTextPtr p = addPlainText(db, u"Oblique");
        p->setHeight(k.height);
        p->setOblique(k.oblique);
        p->setRotation(k.rotation);
        WzGeExtents3d extents;
        const WzResult result = p->getGeomExtents(extents);
        if (result == eOk)
        {
            EXPECT_TRUE(finiteBox(extents));
        }
        else EXPECT_EQ(result, eNullExtents);
    }
}

TEST_F(TextExtentsHostileTest, TheBoxScalesWithTheHeightAndHoldsTheAlignmentPoint)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    // About its start point the box of height h is h times the box of height 1.
    const WzDbTextPtr p = addPlainText(db, u"Hg 12");
    // With the start point at the origin, scaling about it is a plain product: a top at y = 1 for
    // height 1 must be at y = 7 for height 7.
    p->setPosition(WzGePoint3d(0, 0, 0));
    p->setHeight(1.0);
    WzGeExtents3d unit;
    ASSERT_EQ(p->getGeomExtents(unit), eOk);
    for (double h : {0.01, 7.0, 1e6})
    {
        SCOPED_TRACE(h);
        p->setHeight(h);
        WzGeExtents3d scaled;
        ASSERT_EQ(p->getGeomExtents(scaled), eOk);
        // The tolerance grows with the height, from 1e-11 at 0.01 to 1e-3 at 1e6, so the relative
        // precision asked for stays the same.
        const double tol = 1e-9 * h;
        EXPECT_NEAR(scaled.minPoint().x, h * unit.minPoint().x, tol);
        EXPECT_NEAR(scaled.minPoint().y, h * unit.minPoint().y, tol);
        EXPECT_NEAR(scaled.maxPoint().x, h * unit.maxPoint().x, tol);
        EXPECT_NEAR(scaled.maxPoint().y, h * unit.maxPoint().y, tol);
    }
    // Right, centred and middle texts lie about their alignment point.
    for (int mode : {1, 2, 4})
    {
        SCOPED_TRACE(mode);
        const WzDbTextPtr q = addPlainText(db, u"ALIGN");
        q->setHorizontalMode(mode);
        q->setAlignmentPoint(WzGePoint3d(-11, 5, 2));
        // Derives the position from the alignment point; mode and point must be set before it.
        q->adjustAlignment(db.get());
        WzGeExtents3d extents;
        ASSERT_EQ(q->getGeomExtents(extents), eOk);
        // Modes 1 and 2 align on the baseline, so the probe is raised by 0.5 into the letters of
        // height 2. Mode 4 aligns at mid-height, so there the point itself is tested.
        const WzGePoint3d a(-11, 5 + (mode == 4 ? 0.0 : 0.5), 2);
        EXPECT_LE(extents.minPoint().x, a.x);
        EXPECT_GE(extents.maxPoint().x, a.x);
        EXPECT_LE(extents.minPoint().y, a.y);
        EXPECT_GE(extents.maxPoint().y, a.y);
        EXPECT_NEAR(extents.minPoint().z, 2.0, 1e-12);
    }
}

TEST_F(TextExtentsHostileTest, TextOutsideADatabaseOrWithoutItsStyleStaysFinite)
{
    {
        const WzDbTextPtr p = WzDbText::createObject();
        p->setPosition(WzGePoint3d(1, 2, 3));
        p->setHeight(1.0);
        p->setTextString(WzString(u"loose"));
        WzGeExtents3d extents;
        const WzResult result = p->getGeomExtents(extents);
        if (result == eOk)
        {
            EXPECT_TRUE(finiteBox(extents));
        }
        else EXPECT_EQ(result, eNullExtents);
    }
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    WzDbTextStyleTableRecordPtr style =
        checkedCast<WzDbTextStyleTableRecord>(wzDbCreate_AcDbTextStyleTableRecord().get());
    style->setFileName(WzString(u"txt"));
    const WzDbObjectId styleId = addSymbolRecord(db->textStyleTableId(), style.get(), WzString(u"GONE"));
    style.release();
    const WzDbTextPtr p = addPlainText(db, u"orphan");
    p->setTextStyle(styleId);
    WzGeExtents3d before;
    // Extents must exist while the style does, so the text is known to be drawable before the
    // erase.
    ASSERT_EQ(p->getGeomExtents(before), eOk);
    // The text still refers to this id, which now leads to an erased record.
    styleId.openOrThrow(WzDb::kForWrite)->erase();
    WzGeExtents3d after;
    const WzResult result = p->getGeomExtents(after);
    if (result == eOk)
    {
        EXPECT_TRUE(finiteBox(after));
    }
    else EXPECT_EQ(result, eNullExtents);
}
} // namespace text_extents_hostile_test

namespace text_extents_hostile_test
{
TEST_F(TextExtentsHostileTest, MirroredTextHasTheBoxOfItsBoundingPoints)
{
    // Backward and upside-down glyphs are mirrored about the start of the
    // baseline, as the text's own bounding points are: a string whose glyphs
    // start right of it and reach below the baseline shows any other mirror.
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    struct Case
    {
        const char* name;
        WzGeVector3d normal;
        double rotation;
        bool backward, upsideDown;
    };
    // The last two cases combine mirroring with rotation and another normal, so a mirror applied
    // in world axes instead of the text's plane shows up.
    const Case cases[] = {
        {"backward", {0, 0, 1}, 0.0, true, false},
        {"upside down", {0, 0, 1}, 0.0, false, true},
        {"both, turned in a tilted plane", {0.3, -0.5, 0.8}, 0.7, true, true},
        {"backward below the plane", {0, 0, -1}, 2.0, true, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const WzDbTextPtr p = addPlainText(db, u"Mirror gyp");
        // Scales the direction to unit length; (0.3, -0.5, 0.8) is about 0.99 long.
        p->setNormal(k.normal.normal());
        p->setRotation(k.rotation);
        p->setMirroredInX(k.backward);
        p->setMirroredInY(k.upsideDown);
        WzGeExtents3d extents;
        ASSERT_EQ(p->getGeomExtents(extents), eOk);
        WzArray<WzGePoint3d> corners;
        p->getBoundingPoints(corners);
        WzGeExtents3d want;
        // The expected box is gathered from the corners. With the start at x = 3, glyphs from 3.1
        // to 20 turn backward into -14 to 2.9, whereas a mirror about the origin would give -20 to
        // -3.1.
        for (int i = 0; i < int(corners.length()); ++i) want.addPoint(corners[i]);
        const double tol = 1e-9;
        EXPECT_NEAR(extents.minPoint().x, want.minPoint().x, tol);
        EXPECT_NEAR(extents.minPoint().y, want.minPoint().y, tol);
        EXPECT_NEAR(extents.minPoint().z, want.minPoint().z, tol);
        EXPECT_NEAR(extents.maxPoint().x, want.maxPoint().x, tol);
        EXPECT_NEAR(extents.maxPoint().y, want.maxPoint().y, tol);
        EXPECT_NEAR(extents.maxPoint().z, want.maxPoint().z, tol);
    }
}
} // namespace text_extents_hostile_test
