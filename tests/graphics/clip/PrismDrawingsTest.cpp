// Model space of real drawings through the vectorizer into the orthogonal
// clipper: with a rectangle around the whole drawing every primitive arrives
// as it does without the clipper (infinite lines cut to the rectangle, text
// aside); with half of it every point that arrives lies in that half.

#include "graphics/vectorizer/DrawingsFixture.h"

#include <cmath>

#include "database/entities/WzDbEntity.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "graphics/clip/PrismTestSink.h"
#include "graphics/gi/clip/WzGiOrthoClipper.h"
#include "graphics/vectorizer/WzGiExtCalc.h"
#include "runtime/WzDbHostAppServices.h"
#include "runtime/WzFileStreams.h"

namespace prism_drawings_test
{
class PrismDrawingsTest : public DrawingsTestBase
{
protected:
    // Draws every model-space entity into the geometry; the box of what
    // the entities measure goes to pBox.
    void drawModelSpace(WzDbDatabase* pDb, WzGiConveyorGeometry& geometry, WzGeExtents3d* pBox,
                        WzGiOrthoClipper* pClipper = nullptr)
    {
        WzStaticRxObject<DrawingsDatabaseContext> context;
        context.pDb = pDb;
        WzGiBaseVectorizer vect;
        vect.setContext(&context);
        if (pClipper)
        {
            pClipper->input().addSource(vect.output());
            pClipper->output().setDestination(geometry);
        }
        else
        {
            vect.output().setDestination(geometry);
        }
        vect.beginViewVectorization();
        WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForRead);
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
        ASSERT_NE(pBlock, nullptr);
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            WzDbObjectPtr pObject = it->entity();
            auto* pEntity = dynamic_cast<WzDbEntity*>(pObject.get());
            if (!pEntity) continue;
            vect.draw(pEntity);
            if (pBox)
            {
                WzGiExtCalc calc;
                calc.setContext(&context);
                calc.draw(pEntity);
                WzGeExtents3d drawn;
                if (calc.getExtents(drawn)) pBox->addExtents(drawn);
            }
        }
        vect.endViewVectorization();
        if (pClipper) pClipper->input().removeSource(vect.output());
    }

};

bool prismComparable(const ConveyorCall& c)
{
    return c.op != "xline" && c.op != "ray" && c.op != "text";
}

TEST_F(PrismDrawingsTest, ModelSpaceThroughEnclosingAndHalfRectangles)
{
    for (const char* name : {"example_2000.dwg", "example_2018.dwg"})
    {
        const std::string path = std::string(WZ_TESTDATA) + "/drawings/" + name;
        SCOPED_TRACE(path);
        WzDbDatabasePtr pDb = read(path);
        ASSERT_TRUE(pDb);
        PrismSink direct;
        WzGeExtents3d box;
        drawModelSpace(pDb.get(), direct, &box);
        ASSERT_TRUE(box.isValidExtents());
        ASSERT_GT(direct.calls.size(), 10u);

        WzRxObjectPtr pObject = WzGiOrthoClipper::desc()->createObject();
        WzGiOrthoClipperPtr pClipper(dynamic_cast<WzGiOrthoClipper*>(pObject.get()));
        ASSERT_TRUE(pClipper);
        const WzGeVector3d size = box.maxPoint() - box.minPoint();
        const double margin = 0.1 * std::max(size.x, size.y) + 1.0;
        WzArray<WzGePoint2d> enclosing;
        enclosing.append(WzGePoint2d(box.minPoint().x - margin, box.minPoint().y - margin));
        enclosing.append(WzGePoint2d(box.maxPoint().x + margin, box.maxPoint().y + margin));
        pClipper->setBoundary(enclosing, false, 0, false, 0);
        PrismSink clipped;
        drawModelSpace(pDb.get(), clipped, nullptr, pClipper.get());
        std::vector<const ConveyorCall*> a, b;
        for (const ConveyorCall& c : direct.calls)
            if (prismComparable(c)) a.push_back(&c);
        for (const ConveyorCall& c : clipped.calls)
            if (prismComparable(c)) b.push_back(&c);
        const std::size_t lines = direct.count("xline") + direct.count("ray");
        // Infinite lines arrive as segments, and only they are extra.
        ASSERT_EQ(b.size(), a.size() + lines);
        std::size_t j = 0;
        for (std::size_t i = 0; i < a.size(); ++i, ++j)
        {
            while (j < b.size() && b[j]->op == "polyline" && b[j]->points.size() == 2 && a[i]->op != "polyline" &&
                   j - i < lines)
                ++j;
            ASSERT_LT(j, b.size());
            EXPECT_EQ(b[j]->op, a[i]->op) << i;
            ASSERT_EQ(b[j]->points.size(), a[i]->points.size()) << i << " " << a[i]->op;
            for (std::size_t k = 0; k < a[i]->points.size(); ++k)
                EXPECT_TRUE(b[j]->points[k].isEqualTo(a[i]->points[k], WzGeTolerance(0, 0))) << i;
            EXPECT_EQ(b[j]->faces, a[i]->faces) << i;
            EXPECT_EQ(b[j]->value, a[i]->value) << i;
        }

        // The left half of the drawing, as a concave polygon with a notch:
        // every point that arrives lies within it.
        const double x0 = box.minPoint().x, y0 = box.minPoint().y;
        const double xm = x0 + size.x / 2, y1 = box.maxPoint().y, ym = y0 + size.y / 2;
        const std::vector<WzGePoint2d> half = {{x0 - margin, y0 - margin}, {xm, y0 - margin}, {xm, ym},
                                               {xm - size.x / 8, ym + size.y / 8}, {xm, y1 + margin},
                                               {x0 - margin, y1 + margin}};
        WzArray<WzGePoint2d> halfBoundary;
        for (const WzGePoint2d& p : half) halfBoundary.append(p);
        pClipper->setBoundary(halfBoundary, false, 0, false, 0);
        PrismSink halfSink;
        drawModelSpace(pDb.get(), halfSink, nullptr, pClipper.get());
        const double tol = 1e-7 * std::max(1.0, std::max(size.x, size.y));
        std::size_t points = 0;
        for (const ConveyorCall& c : halfSink.calls)
        {
            if (c.op != "polyline" && c.op != "polygon" && c.op != "shell") continue;
            std::vector<WzGePoint3d> used = c.points;
            if (c.op == "shell")
            {
                // Only the vertices the faces use.
                used.clear();
                for (std::size_t f = 0; f < c.faces.size(); f += std::size_t(std::abs(c.faces[f])) + 1)
                    for (int q = 0; q < std::abs(c.faces[f]); ++q)
                        used.push_back(c.points[std::size_t(c.faces[f + 1 + std::size_t(q)])]);
            }
            for (const WzGePoint3d& p : used)
            {
                EXPECT_TRUE(prismTestInside(half, p.x, p.y, tol)) << c.op << " " << p.x << " " << p.y;
                ++points;
            }
        }
        EXPECT_GT(points, 0u);
    }
}
}  // namespace prism_drawings_test
