// Geometric extents of single-line text, attributes and definitions with the
// engine started as the component starts it: the text is drawn into the
// extents calculator with the fonts of its database, so that its box agrees
// with the glyph box the text measures for its own bounding points (a
// separate path: measuring, rotation and plane placement of its own), grows
// along the normal by the thickness, and counts in the extents of its block.

#include <cmath>
#include <string>
#include <vector>

#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbText.h"
#include "geometry/base/WzGeExtents3d.h"
#include "tests/database/DwgObjectMap.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace text_extents_test
{
constexpr double kExtentsPi = 3.14159265358979323846;

// The box around the four bounding points.
WzGeExtents3d boundingBox(const WzDbText* p)
{
    WzArray<WzGePoint3d> corners;
    p->getBoundingPoints(corners);
    WzGeExtents3d box;
    for (int i = 0; i < int(corners.length()); ++i) box.addPoint(corners[i]);
    return box;
}

void expectSameBox(const WzGeExtents3d& got, const WzGeExtents3d& want, double tol)
{
    EXPECT_NEAR(got.minPoint().x, want.minPoint().x, tol);
    EXPECT_NEAR(got.minPoint().y, want.minPoint().y, tol);
    EXPECT_NEAR(got.minPoint().z, want.minPoint().z, tol);
    EXPECT_NEAR(got.maxPoint().x, want.maxPoint().x, tol);
    EXPECT_NEAR(got.maxPoint().y, want.maxPoint().y, tol);
    EXPECT_NEAR(got.maxPoint().z, want.maxPoint().z, tol);
}

struct TwinHandle
{
    std::uint64_t handle = 0;
    std::string kind;
};

// The TEXT, ATTRIB and ATTDEF records of a DXF twin.
std::vector<TwinHandle> textHandles(const std::string& path)
{
    const auto pairs = wztest::readDxfPairs(path);
    std::vector<TwinHandle> out;
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        if (pairs[i].first != 0) continue;
        const std::string& kind = pairs[i].second;
        if (kind != "TEXT" && kind != "ATTRIB" && kind != "ATTDEF") continue;
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
            if (pairs[j].first == 5)
            {
                out.push_back({std::stoull(pairs[j].second, nullptr, 16), kind});
                break;
            }
    }
    return out;
}

class TextExtentsTest : public DbContextEngineTest
{
protected:
    // A text in the model space of the database, with its defaults.
    WzDbObjectId addText(const WzDbDatabasePtr& db, const WzDbTextPtr& p)
    {
        const WzDbObjectPtr block = db->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        const WzDbObjectId id = checkedCast<WzDbBlockTableRecord>(block.get())->appendEntity(p.get());
        p->applyDatabaseDefaults(db.get());
        return id;
    }
};

TEST_F(TextExtentsTest, ExtentsAreTheGlyphBoxWhereverTheTextIsPlaced)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    struct Case
    {
        const char* name;
        WzGePoint3d position;
        WzGeVector3d normal;
        double rotation, widthFactor;
        const char16_t* text;
    };
    const Case cases[] = {
        {"plain", {70, 10, 0}, {0, 0, 1}, 0.0, 1.0, u"SAMPLE PLAN"},
        {"turned", {-3.5, 2.25, 4}, {0, 0, 1}, 0.7, 1.0, u"Ay/ g"},
        {"past a half turn", {1e4, -2e4, 0}, {0, 0, 1}, 4.0, 0.6, u"W"},
        {"tilted plane", {5, 6, 7}, {0.3, -0.5, 0.8}, 1.1, 1.4, u"tilt"},
        {"upside-down plane", {0, 0, 0}, {0, 0, -1}, 0.25, 1.0, u"below"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const WzDbTextPtr p = WzDbText::createObject();
        addText(db, p);
        p->setNormal(k.normal.normal());
        p->setPosition(k.position);
        p->setRotation(k.rotation);
        p->setWidthFactor(k.widthFactor);
        p->setHeight(2.5);
        p->setTextString(WzString(k.text));
        WzGeExtents3d extents;
        ASSERT_EQ(p->getGeomExtents(extents), eOk);
        const WzGeExtents3d want = boundingBox(p.get());
        // The box is no point: a glyph of height 2.5 spans more than one unit.
        EXPECT_GT(want.maxPoint().distanceTo(want.minPoint()), 1.0);
        expectSameBox(extents, want, 1e-7 * (1.0 + (k.position - WzGePoint3d::kOrigin).length()));
    }
}

TEST_F(TextExtentsTest, ThicknessSweepsAlongTheNormalAndMirroredTextStaysByItsStart)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    const WzDbTextPtr p = WzDbText::createObject();
    addText(db, p);
    p->setPosition(WzGePoint3d(10, 20, 1));
    p->setHeight(2.0);
    p->setTextString(WzString(u"EXT"));
    WzGeExtents3d flat;
    ASSERT_EQ(p->getGeomExtents(flat), eOk);
    EXPECT_NEAR(flat.minPoint().z, 1.0, 1e-12);
    EXPECT_NEAR(flat.maxPoint().z, 1.0, 1e-12);
    p->setThickness(3.0);
    WzGeExtents3d swept;
    ASSERT_EQ(p->getGeomExtents(swept), eOk);
    EXPECT_NEAR(swept.minPoint().z, 1.0, 1e-12);
    EXPECT_NEAR(swept.maxPoint().z, 4.0, 1e-12);
    EXPECT_NEAR(swept.minPoint().x, flat.minPoint().x, 1e-12);
    EXPECT_NEAR(swept.maxPoint().y, flat.maxPoint().y, 1e-12);
    p->setThickness(0.0);

    // Width factor -1 draws backward: the box mirrors about the start point
    // (x = 10), of the same width.
    p->setWidthFactor(-1.0);
    WzGeExtents3d backward;
    ASSERT_EQ(p->getGeomExtents(backward), eOk);
    EXPECT_NEAR(backward.maxPoint().x, 20.0 - flat.minPoint().x, 1e-9);
    EXPECT_NEAR(backward.minPoint().x, 20.0 - flat.maxPoint().x, 1e-9);
    EXPECT_NEAR(backward.maxPoint().y, flat.maxPoint().y, 1e-9);
}

TEST_F(TextExtentsTest, TextWithNothingToShowHasNullExtents)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    for (const char16_t* s : {u"", u"   "})
    {
        const WzDbTextPtr p = WzDbText::createObject();
        addText(db, p);
        p->setPosition(WzGePoint3d(1, 2, 3));
        p->setHeight(1.0);
        p->setTextString(WzString(s));
        WzGeExtents3d extents;
        EXPECT_EQ(p->getGeomExtents(extents), eNullExtents);
    }
}

TEST_F(TextExtentsTest, EveryTextOfRealDrawingsHasTheBoxOfItsBoundingPoints)
{
    const char* bases[] = {"2000/TS1", "example_2000", "example_2018", "sample_2000", "2000/entities-2d",
                           "2010/gh209_1"};
    int checked = 0, definitionsInBlocks = 0;
    for (const char* base : bases)
    {
        SCOPED_TRACE(base);
        const auto twins = textHandles(wztest::drawingPath(std::string(base) + ".dxf"));
        ASSERT_FALSE(twins.empty());
        const WzDbDatabasePtr db = readDrawing("drawings/" + std::string(base) + ".dwg");
        ASSERT_TRUE(db);
        for (const TwinHandle& t : twins)
        {
            SCOPED_TRACE(t.handle);
            const WzDbObjectPtr object =
                db->objectIdForHandle(WzDbHandle(t.handle), false).open(WzDb::kForRead);
            const auto* p = dynamic_cast<const WzDbText*>(object.get());
            ASSERT_NE(p, nullptr) << t.kind;
            EXPECT_EQ(t.kind == "TEXT", dynamic_cast<const WzDbAttribute*>(p) == nullptr &&
                                            dynamic_cast<const WzDbAttributeDefinition*>(p) == nullptr);
            WzGeExtents3d extents;
            const WzResult result = p->getGeomExtents(extents);
            const WzGeExtents3d want = boundingBox(p);
            const bool shows = want.maxPoint().x - want.minPoint().x > 1e-9 ||
                               want.maxPoint().y - want.minPoint().y > 1e-9;
            // Invisible attributes are not drawn and have no extents.
            if (!shows || p->visibility() == 1)
            {
                EXPECT_EQ(result, eNullExtents);
                continue;
            }
            if (const auto* a = dynamic_cast<const WzDbAttribute*>(p); a && a->isInvisible()) continue;
            // Inside a block a definition shows only a constant value.
            if (const auto* d = dynamic_cast<const WzDbAttributeDefinition*>(p);
                d && d->ownerId() != db->modelSpaceBlockId() && d->ownerId() != db->paperSpaceBlockId())
            {
                EXPECT_EQ(result, d->isConstant() ? eOk : eNullExtents);
                ++definitionsInBlocks;
                continue;
            }
            ASSERT_EQ(result, eOk);
            if (std::fabs(p->thickness()) > 1e-10) continue;
            expectSameBox(extents, want, 1e-7 * (1.0 + (want.maxPoint() - WzGePoint3d::kOrigin).length()));
            ++checked;
        }
    }
    EXPECT_GE(checked, 20);
    EXPECT_GE(definitionsInBlocks, 1);
}

TEST_F(TextExtentsTest, TextCountsInItsBlocksExtents)
{
    // The sample plan's note alone in a block: the block's extents are the
    // note's.
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    WzDbTextPtr p = WzDbText::createObject();
    addText(db, p);
    p->setPosition(WzGePoint3d(70, 10, 0));
    p->setHeight(5.0);
    p->setTextString(WzString(u"SAMPLE PLAN"));
    const WzGeExtents3d want = boundingBox(p.get());
    p.release();
    const WzDbObjectPtr block = db->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
    WzGeExtents3d extents;
    ASSERT_EQ(checkedCast<WzDbBlockTableRecord>(block.get())->getGeomExtents(extents), eOk);
    expectSameBox(extents, want, 1e-9);
    EXPECT_NEAR(extents.minPoint().y, 10.0, 0.5);
    EXPECT_NEAR(extents.maxPoint().y, 15.0, 0.5);
    EXPECT_GT(extents.maxPoint().x, 70.0 + 10 * 3.0);
}
} // namespace text_extents_test
