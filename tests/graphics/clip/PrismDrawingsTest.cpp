// Model space of real drawings through the vectorizer into the orthogonal
// clipper: with a rectangle around the whole drawing every primitive arrives
// as it does without the clipper (infinite lines cut to the rectangle, text
// aside); with half of it every point that arrives lies in that half.

#include "graphics/vectorizer/DrawingsFixture.h"

#include <algorithm>
#include <cmath>

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/curves/WzDbLine.h"
#include "database/entities/WzDbEntity.h"
#include "database/hatch/WzDbHatch.h"
#include "database/objects/WzDbDictionary.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "graphics/clip/PrismTestSink.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/clip/WzGiOrthoClipper.h"
#include "gi/clip/WzGiOrthoClipperExImpl.h"
#include "graphics/vectorizer/WzGiExtCalc.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"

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

        // The extended clipper, on the first drawing (the second adds little
        // but time under the sanitizers): under an enclosing
        // rectangle every primitive arrives as it does without it (infinite
        // lines cut); under the concave half with a hole, and under an
        // inverted loop, every point lies on the kept side; a second
        // boundary beside the first leaves nothing.
        if (std::string(name) != "example_2000.dwg") continue;
        WzStaticRxObject<WzGiOrthoClipperExImpl> ex;
        ex.setBoundary(enclosing, false, 0, false, 0);
        PrismSink exEnclosed;
        drawModelSpace(pDb.get(), exEnclosed, nullptr, &ex);
        std::size_t same = 0, exLines = 0;
        for (const ConveyorCall& c : exEnclosed.calls) exLines += c.op == "xline" || c.op == "ray" ? 1 : 0;
        // The box holds the infinite lines, so the rectangle reaches 1e25:
        // there the engine may leave a line unbounded; it then arrives whole.
        std::vector<const ConveyorCall*> e;
        for (const ConveyorCall& c : exEnclosed.calls)
            if (prismComparable(c)) e.push_back(&c);
        ASSERT_EQ(e.size() + exLines, a.size() + lines);
        for (std::size_t i = 0, k = 0; i < a.size(); ++i, ++k)
        {
            while (k < e.size() && e[k]->op == "polyline" && e[k]->points.size() == 2 && a[i]->op != "polyline" &&
                   k - i < lines - exLines)
                ++k;
            ASSERT_LT(k, e.size());
            same += e[k]->op == a[i]->op && e[k]->points.size() == a[i]->points.size() ? 1 : 0;
        }
        EXPECT_EQ(same, a.size());

        // The loops of the drawing's finite geometry (the box above holds
        // the infinite lines and reaches 1e25, where a left half is rounding).
        WzGeExtents3d finite;
        for (const ConveyorCall& c : direct.calls)
            if (c.op == "polyline" || c.op == "polygon")
                for (const WzGePoint3d& p : c.points) finite.addPoint(p);
        ASSERT_TRUE(finite.isValidExtents());
        const WzGeVector3d fsize = finite.maxPoint() - finite.minPoint();
        const double fx0 = finite.minPoint().x, fy0 = finite.minPoint().y, fy1 = finite.maxPoint().y;
        const double fxm = fx0 + fsize.x / 2, fym = fy0 + fsize.y / 2, fm = 0.1 * std::max(fsize.x, fsize.y) + 1.0;
        const std::vector<WzGePoint2d> fhalf = {{fx0 - fm, fy0 - fm}, {fxm, fy0 - fm}, {fxm, fym},
                                                {fxm - fsize.x / 8, fym + fsize.y / 8}, {fxm, fy1 + fm},
                                                {fx0 - fm, fy1 + fm}};
        const double ftol = 1e-7 * std::max(1.0, std::max(fsize.x, fsize.y));
        const double hx = fx0 + fsize.x / 8, hy = fy0 + fsize.y / 4, hw = fsize.x / 8, hh = fsize.y / 4;
        const std::vector<WzGePoint2d> hole = {{hx, hy}, {hx + hw, hy}, {hx + hw, hy + hh}, {hx, hy + hh}};
        WzGiExtendedClipBoundary withHole;
        withHole.m_loopCounts.append(std::int32_t(fhalf.size()));
        withHole.m_loopCounts.append(-4);
        for (const WzGePoint2d& p : fhalf) withHole.m_clipPoints.append(p);
        for (const WzGePoint2d& p : hole) withHole.m_clipPoints.append(p);
        WzGiInvertedClipBoundary inverted;
        for (const WzGePoint2d& p : fhalf) inverted.m_innerPoints.append(p);
        for (int kind = 0; kind < 2; ++kind)
        {
            SCOPED_TRACE(kind ? "inverted" : "with hole");
            ex.clearClipStages(false);
            WzGiClipBoundary record;
            ex.pushClipBoundary(record, kind ? static_cast<const WzGiAbstractClipBoundary*>(&inverted) : &withHole,
                                nullptr);
            PrismSink kept;
            drawModelSpace(pDb.get(), kept, nullptr, &ex);
            std::size_t checked = 0;
            for (const ConveyorCall& c : kept.calls)
            {
                if (c.op != "polyline" && c.op != "polygon" && c.op != "shell") continue;
                for (const WzGePoint3d& p : prismUsedPoints(c))
                {
                    if (kind == 0)
                    {
                        EXPECT_TRUE(prismTestInside(fhalf, p.x, p.y, ftol)) << p.x << " " << p.y;
                        const bool deepInHole = p.x > hx + ftol && p.x < hx + hw - ftol && p.y > hy + ftol &&
                                                p.y < hy + hh - ftol;
                        EXPECT_FALSE(deepInHole) << p.x << " " << p.y;
                    }
                    else
                    {
                        // Outside the loop, or on it within the tolerance.
                        double nearest = 1e300;
                        for (std::size_t q = 0; q < fhalf.size(); ++q)
                        {
                            const WzGePoint2d& u = fhalf[q];
                            const WzGePoint2d& w = fhalf[(q + 1) % fhalf.size()];
                            const double ex2 = w.x - u.x, ey2 = w.y - u.y, l2 = ex2 * ex2 + ey2 * ey2;
                            const double t = std::clamp(((p.x - u.x) * ex2 + (p.y - u.y) * ey2) / l2, 0.0, 1.0);
                            nearest = std::min(nearest, std::hypot(u.x + t * ex2 - p.x, u.y + t * ey2 - p.y));
                        }
                        EXPECT_TRUE(nearest <= ftol || !prismTestInside(fhalf, p.x, p.y, 0.0)) << p.x << " " << p.y;
                    }
                    ++checked;
                }
            }
            EXPECT_GT(checked, 0u);
        }
        // A second polygon stage beside the first: the region is empty.
        ex.clearClipStages(false);
        ex.setBoundary(halfBoundary, false, 0, false, 0);
        const std::int32_t four = 4;
        const WzGePoint2d beside[4] = {{box.maxPoint().x + 10 * margin, y0}, {box.maxPoint().x + 11 * margin, y0},
                                       {box.maxPoint().x + 11 * margin, y1}, {box.maxPoint().x + 10 * margin, y1}};
        ex.pushPolygons(1, &four, 4, beside, false, 0, nullptr, 0, nullptr, false);
        EXPECT_TRUE(ex.isClipAll());
        PrismSink nothing;
        drawModelSpace(pDb.get(), nothing, nullptr, &ex);
        std::size_t drawn = 0;
        for (const ConveyorCall& c : nothing.calls) drawn += c.op != "extents" ? 1 : 0;
        EXPECT_EQ(drawn, 0u);
    }
}
}  // namespace prism_drawings_test

namespace prism_drawings_test
{
// A model-space reference to a block of one line from (-100, -100) to
// (100, 100), clipped by a spatial filter of the points.
void clippedReference(WzDbDatabase* pDb, const char16_t* name, const std::vector<WzGePoint2d>& boundary,
                      bool inverted)
{
    const WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
    pBlock->setName(WzString(name));
    {
        const WzDbObjectPtr pTable = pDb->blockTableId().open(WzDb::kForWrite);
        ASSERT_TRUE(pTable);
        checkedCast<WzDbSymbolTable>(pTable.get())->add(pBlock.get());
    }
    const WzDbLinePtr pLine = WzDbLine::createObject();
    pLine->setStartPoint(WzGePoint3d(-100, -100, 0));
    pLine->setEndPoint(WzGePoint3d(100, 100, 0));
    pBlock->appendEntity(pLine.get());
    const WzDbBlockReferencePtr pRef = WzDbBlockReference::createObject();
    pRef->setBlockTableRecord(pBlock->objectId());
    {
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(pRef.get());
    }
    const WzDbSpatialFilterPtr pFilter = WzDbSpatialFilter::createObject();
    WzArray<WzGePoint2d> points;
    for (const WzGePoint2d& p : boundary) points.append(p);
    pFilter->setDefinition(points, WzGeMatrix3d(), 1e300, 1e300, true);
    pFilter->setInverted(inverted);
    pRef->ensureExtensionDictionary();
    const WzDbObjectPtr pExt = pRef->extensionDictionary().open(WzDb::kForWrite);
    const WzDbDictionaryPtr pFilters = WzDbDictionary::createObject();
    checkedCast<WzDbDictionary>(pExt.get())->setAt(WzString(u"ACAD_FILTER"), pFilters.get());
    pFilters->setAt(WzString(u"SPATIAL"), pFilter.get());
}

// Through the vectorizer's own model-to-view processor: what the reference
// draws lies inside its rectangular or polygonal filter, or outside its
// inverted one.
TEST_F(PrismDrawingsTest, XclippedReferencesDrawOnlyOnTheKeptSide)
{
    const std::vector<WzGePoint2d> rect = {{0, 0}, {10, 10}};
    const std::vector<WzGePoint2d> concave = {{-20, -20}, {20, -20}, {20, 20}, {0, 5}, {-20, 20}};
    struct Case
    {
        const char* name;
        const std::vector<WzGePoint2d>* pBoundary;
        bool inverted;
        double keptLength;  // of the diagonal line
    };
    const Case cases[] = {
        {"rectangle", &rect, false, 10 * std::sqrt(2.0)},
        {"polygon", &concave, false, 40 * std::sqrt(2.0)},
        {"inverted rectangle", &rect, true, 200 * std::sqrt(2.0) - 10 * std::sqrt(2.0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzRxObjectPtr p = wzCreateDatabase(&m_services, true, 0);
        WzDbDatabasePtr pDb(static_cast<WzDbDatabase*>(p.get()));
        ASSERT_TRUE(pDb);
        pDb->createDefaultObjects(0);
        ASSERT_NO_FATAL_FAILURE(clippedReference(pDb.get(), u"CLIPPED", *c.pBoundary, c.inverted));
        PrismSink sink;
        drawModelSpace(pDb.get(), sink, nullptr);
        double length = 0;
        std::size_t frames = 0;
        for (const ConveyorCall& call : sink.calls)
        {
            if (call.op != "polyline") continue;
            // The clip frame (the drawing asks for it): a closed outline.
            if (call.points.size() > 2 && call.points.front().isEqualTo(call.points.back()))
            {
                ++frames;
                continue;
            }
            length += prismTestLength(call.points);
            for (const WzGePoint3d& q : call.points)
            {
                const double t = 1e-9;
                const bool nearRect = q.x >= -t && q.x <= 10 + t && q.y >= -t && q.y <= 10 + t;
                const bool deepInRect = q.x > t && q.x < 10 - t && q.y > t && q.y < 10 - t;
                if (c.pBoundary == &rect)
                {
                    EXPECT_TRUE(c.inverted ? !deepInRect : nearRect) << q.x << " " << q.y;
                }
                else
                    EXPECT_TRUE(prismTestInside(concave, q.x, q.y, 1e-9)) << q.x << " " << q.y;
            }
        }
        EXPECT_NEAR(length, c.keptLength, 1e-6);
        EXPECT_EQ(frames, 1u);
    }
}
}  // namespace prism_drawings_test

namespace prism_drawings_test
{
// Draws a drawing's entity inside a clip boundary with the given draw flags,
// as a clipped reference draws what it holds; notes the traits' colour and
// draw flags afterwards.
struct UnderBoundary : public WzGiDrawable
{
    void addReference() override {}
    void releaseReference() override {}
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return 0; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        pWd->geometry().pushClipBoundary(&boundary);
        WzGiSubEntityTraits& traits = pWd->subEntityTraits();
        traits.setDrawFlags(traits.drawFlags() | flags);
        traits.setTrueColor(WzCmEntityColor(kUntouched));
        pEntity->worldDraw(pWd);
        colorAfter = traits.trueColor().color();
        flagsAfter = traits.drawFlags();
        pWd->geometry().popClipBoundary();
        return true;
    }
    static constexpr std::uint32_t kUntouched = 0xC2123456u;
    WzGiClipBoundary boundary;
    std::uint32_t flags = 0;
    WzDbEntity* pEntity = nullptr;
    std::uint32_t colorAfter = 0, flagsAfter = 0;
};

// A solid hatch asked to test its extents (draw flag 0x20000) under a
// boundary beside it learns through the vectorizer's model-to-view processor
// that it is clipped away and stops before drawing anything; under a
// boundary across it, it draws its kept half. Without the flag it draws on
// (and the clipper drops it all).
TEST_F(PrismDrawingsTest, ExtentsTestedHatchOutsideTheBoundaryIsClippedAway)
{
    WzRxObjectPtr p = wzCreateDatabase(&m_services, true, 0);
    WzDbDatabasePtr pDb(static_cast<WzDbDatabase*>(p.get()));
    ASSERT_TRUE(pDb);
    pDb->createDefaultObjects(0);
    const WzSmartPtr<WzDbHatch> pHatch = WzDbHatch::createObject();
    pHatch->setPattern(WzDbHatch::kPreDefined, WzString(u"SOLID"));
    WzArray<WzGePoint2d> square;
    for (const WzGePoint2d& q : {WzGePoint2d(0, 0), WzGePoint2d(10, 0), WzGePoint2d(10, 10), WzGePoint2d(0, 10)})
        square.append(q);
    pHatch->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, square, WzArray<double>());
    pHatch->setColorIndex(3);
    {
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(pHatch.get());
    }
    const std::uint32_t hatchColor = pHatch->color().color();
    struct Case
    {
        const char* what;
        double x0, x1;  // of the boundary, y from -5 to 15
        std::uint32_t flags;
        bool drewOn;
        double area;
    };
    const Case cases[] = {
        {"beside, tested", 20, 30, 0x20000, false, 0},
        {"across, tested", 5, 30, 0x20000, true, 50},
        {"beside, not tested", 20, 30, 0, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UnderBoundary under;
        under.boundary.m_Points.append(WzGePoint2d(c.x0, -5));
        under.boundary.m_Points.append(WzGePoint2d(c.x1, 15));
        under.flags = c.flags;
        under.pEntity = pHatch.get();
        WzStaticRxObject<DrawingsDatabaseContext> context;
        context.pDb = pDb.get();
        WzGiBaseVectorizer vect;
        vect.setContext(&context);
        PrismSink sink;
        vect.output().setDestination(sink);
        vect.beginViewVectorization();
        vect.draw(&under);
        vect.endViewVectorization();
        EXPECT_EQ(under.colorAfter, c.drewOn ? hatchColor : UnderBoundary::kUntouched);
        // The push marks of the test are gone again.
        EXPECT_EQ(under.flagsAfter & 0xC0000u, 0u);
        double area = 0;
        for (const ConveyorCall& call : sink.calls)
        {
            if (call.op != "shell") continue;
            for (const WzGePoint3d& q : prismUsedPoints(call)) EXPECT_GE(q.x, 5 - 1e-9);
            area += prismTestShellArea(call);
        }
        EXPECT_NEAR(area, c.area, 1e-9);
    }
}
}  // namespace prism_drawings_test
