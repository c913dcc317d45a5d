// 2D and 3D polylines with vertex entities under inputs chosen to break them:
// parameters far past the end, distances going round a closed outline many
// times, bulged closing segments, explode pieces in tilted planes that must
// meet the vertices, and fitting of repeated, collinear and reversing points.

#include "CurveFixture.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDb3dPolyline.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "geometry/surfaces/WzGePlane.h"

#include <limits>
#include <memory>

namespace vertex_polyline_review_test
{
using namespace curve_test;

constexpr double kHuge = std::numeric_limits<double>::max();

inline const WzDbClass::Id kReviewPolylineClasses[] = {WzDbClass::AcDb2dPolyline, WzDbClass::AcDb2dVertex,
                                                       WzDbClass::AcDb3dPolyline, WzDbClass::AcDb3dPolylineVertex,
                                                       WzDbClass::AcDbSequenceEnd, WzDbClass::AcDbLine};

class VertexPolylineReviewTest : public CurveTest
{
protected:
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        s_classes.registerMissing(kReviewPolylineClasses);
    }
    static void TearDownTestSuite()
    {
        s_classes.unregister();
        CurveTest::TearDownTestSuite();
    }
    static inline common_data_test::SuiteClasses s_classes;

    WzDb2dPolylinePtr flat(const std::vector<WzGePoint2d>& points, bool closed, const std::vector<double>& bulges = {})
    {
        WzDb2dPolylinePtr p = make<WzDb2dPolyline>();
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            WzDb2dVertexPtr v = WzDb2dVertex::createObject();
            v->setPosition(WzGePoint3d(points[i].x, points[i].y, 0.0));
            if (i < bulges.size()) v->setBulge(bulges[i]);
            p->appendVertex(v.get());
        }
        if (closed) p->makeClosed();
        return p;
    }
    WzDb3dPolylinePtr spatial(const std::vector<WzGePoint3d>& points, bool closed)
    {
        WzDb3dPolylinePtr p = make<WzDb3dPolyline>();
        for (const WzGePoint3d& at : points)
        {
            WzDb3dPolylineVertexPtr v = WzDb3dPolylineVertex::createObject();
            v->setPosition(at);
            p->appendVertex(v.get());
        }
        if (closed) p->makeClosed();
        return p;
    }
    // Every vertex position and bulge of the 2D polyline.
    static std::vector<WzDb2dVertexPtr> verticesOf(const WzDb2dPolyline* p)
    {
        std::vector<WzDb2dVertexPtr> out;
        for (WzDbObjectIteratorPtr it = p->vertexIterator(); !it->done(); it->step())
            out.push_back(checkedCast<WzDb2dVertex>(it->entity(WzDb::kForRead, false).get()));
        return out;
    }
};

// Parameters far beyond the end are refused before they become indices, by
// every operation of both polylines, open and closed.
TEST_F(VertexPolylineReviewTest, ParametersFarPastTheEndAreRefusedEverywhere)
{
    for (bool closed : {false, true})
    {
        SCOPED_TRACE(closed);
        WzDb3dPolylinePtr p3 = spatial({{0, 0, 0}, {3, 4, 0}, {3, 4, 12}}, closed);
        WzDb2dPolylinePtr p2 = flat({{0, 0}, {3, 4}, {3, 0}}, closed, {0.5});
        for (const WzDbCurve* pCurve : {static_cast<const WzDbCurve*>(p3.get()), static_cast<const WzDbCurve*>(p2.get())})
            for (double t : {4.5, 1e19, 1e30, kHuge})
            {
                SCOPED_TRACE(t);
                WzGePoint3d at;
                WzGeVector3d v;
                double d = 0.0;
                EXPECT_EQ(pCurve->getPointAtParam(t, at), eInvalidInput);
                EXPECT_EQ(pCurve->getFirstDeriv(t, v), eInvalidInput);
                EXPECT_EQ(pCurve->getDistAtParam(t, d), eInvalidInput);
            }
    }
}

// A closed outline walked by distance: within one lap the parameter gives the
// distance back; beyond, whole laps add whole end parameters.
TEST_F(VertexPolylineReviewTest, DistancesGoRoundAClosedOutlineByWholeLaps)
{
    // A 4 x 3 rectangle with a half circle (bulge -1) on its 4-long side.
    WzDb2dPolylinePtr p = flat({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true, {-1.0});
    const double perimeter = 2.0 * kPi + 3.0 + 4.0 + 3.0;
    double end = 0.0, total = 0.0;
    ASSERT_EQ(p->getEndParam(end), eOk);
    ASSERT_EQ(end, 4.0);
    ASSERT_EQ(p->getDistAtParam(end, total), eOk);
    EXPECT_NEAR(total, perimeter, 1e-12);
    for (double d : {0.0, 1.0, 2.0 * kPi, 2.0 * kPi + 0.5, 9.0, perimeter - 1e-9})
    {
        SCOPED_TRACE(d);
        double t = 0.0, back = 0.0;
        ASSERT_EQ(p->getParamAtDist(d, t), eOk);
        ASSERT_EQ(p->getDistAtParam(t, back), eOk);
        EXPECT_NEAR(back, d, 1e-9);
        for (double laps : {1.0, 7.0, 1e6})
        {
            double around = 0.0;
            ASSERT_EQ(p->getParamAtDist(d + laps * perimeter, around), eOk);
            EXPECT_NEAR(around, t + laps * end, 1e-9 * std::max(1.0, laps * end));
        }
    }
    double t = 0.0;
    EXPECT_EQ(p->getParamAtDist(kHuge, t), eOk);
    EXPECT_TRUE(std::isfinite(t));
}

// The arc of the closing segment counts in the area as in the lightweight
// polyline: a 2 x 2 square whose closing side bows out by a half circle.
TEST_F(VertexPolylineReviewTest, ClosingArcCountsInTheArea)
{
    // Vertices (0,0), (2,0), (2,2), (0,2); the closing segment from (0,2)
    // to (0,0) with bulge 1 bows to the left of x = 0 (outwards).
    for (double bulge : {1.0, -1.0})
    {
        SCOPED_TRACE(bulge);
        WzDb2dPolylinePtr p = flat({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true, {0.0, 0.0, 0.0, bulge});
        double area = 0.0;
        ASSERT_EQ(p->getArea(area), eOk);
        EXPECT_NEAR(area, bulge > 0.0 ? 4.0 + kPi / 2.0 : 4.0 - kPi / 2.0, 1e-12);
    }
}

// Explode pieces and edges of a 2D polyline in a tilted plane meet its own
// points, turning either way.
TEST_F(VertexPolylineReviewTest, ExplodedPiecesAndEdgesMeetTheVertices)
{
    WzDb2dPolylinePtr p = flat({{0, 0}, {5, 1}, {6, 4}, {2, 6}}, true, {0.6, -2.0, 0.0, -0.3});
    p->setNormal(WzGeVector3d(0.2, -0.9, 0.4));
    p->setElevation(1.75);
    WzArray<WzRxObjectPtr> pieces;
    ASSERT_EQ(p->explode(pieces), eOk);
    ASSERT_EQ(pieces.length(), 4u);
    double total = 0.0, sum = 0.0;
    ASSERT_EQ(p->getDistAtParam(4.0, total), eOk);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        const WzDbEntityPtr pEdge =
            p->getSubentity(WzDbSubentityPath(p->objectId(), WzDbSubentityId(WzDbSubentityId::kEdge, i + 1)));
        ASSERT_TRUE(pEdge);
        EXPECT_TRUE(isSegmentOf(p.get(), i, static_cast<const WzDbCurve*>(pieces[i].get()), &sum));
        EXPECT_TRUE(isSegmentOf(p.get(), i, static_cast<const WzDbCurve*>(pEdge.get())));
    }
    EXPECT_NEAR(sum, total, 1e-9);
}

// Fitting repeated, collinear and reversing points gives finite vertices and
// finite bulges.
TEST_F(VertexPolylineReviewTest, FittingDegeneratePointsStaysFinite)
{
    const std::vector<std::vector<WzGePoint2d>> inputs = {
        {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}},
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}},
        {{0, 0}, {1e-12, 0}, {1, 1e-12}, {1, 1}},
        {{0, 0}, {1e12, 1}, {-1e12, 2}, {0, 3}}};
    for (std::size_t c = 0; c < inputs.size(); ++c)
        for (bool closed : {false, true})
            for (int kind : {1, 2, 3})
            {
                SCOPED_TRACE(testing::Message() << "case " << c << " closed " << closed << " kind " << kind);
                WzDb2dPolylinePtr p = flat(inputs[c], closed);
                p->convertToPolyType(kind);
                for (const WzDb2dVertexPtr& v : verticesOf(p.get()))
                {
                    const WzGePoint3d at = v->position();
                    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
                    EXPECT_TRUE(std::isfinite(v->bulge()));
                    EXPECT_TRUE(std::isfinite(v->startWidth()) && std::isfinite(v->endWidth()));
                }
                double end = 0.0, length = 0.0;
                if (p->getEndParam(end) == eOk)
                {
                    EXPECT_EQ(p->getDistAtParam(end, length), eOk);
                }
                EXPECT_TRUE(std::isfinite(length));
            }
}
// Mirrors in tilted planes and rotations about skew axes send every point of
// a bulged 2D polyline in a tilted plane, and of a 3D polyline, where the
// matrix sends it (bulges turn round under a mirror).
TEST_F(VertexPolylineReviewTest, ShapeKeepingTransformsMoveEveryPointWhereTheMatrixSendsIt)
{
    const WzGeMatrix3d mirror =
        WzGeMatrix3d::mirroring(WzGePlane(WzGePoint3d(1.0, -1.0, 2.0), WzGeVector3d(0.4, 0.5, -0.7)));
    const WzGeMatrix3d turn = WzGeMatrix3d::rotation(2.1, WzGeVector3d(-1.0, 3.0, 0.5), WzGePoint3d(0.0, 2.0, -1.0));
    WzGeMatrix3d grow;
    grow.setToScaling(0.4, WzGePoint3d(3.0, 3.0, 3.0));
    for (const WzGeMatrix3d& m : {mirror, turn, grow, mirror * turn * grow})
    {
        WzDb2dPolylinePtr p2 = flat({{0, 0}, {5, 1}, {6, 4}, {2, 6}}, true, {0.6, -2.0, 0.0, -0.3});
        p2->setNormal(WzGeVector3d(0.2, -0.9, 0.4));
        p2->setElevation(1.75);
        WzDb3dPolylinePtr p3 = spatial({{0, 0, 0}, {3, 4, 1}, {3, -4, 7}}, false);
        for (WzDbCurve* pCurve : {static_cast<WzDbCurve*>(p2.get()), static_cast<WzDbCurve*>(p3.get())})
        {
            double end = 0.0;
            ASSERT_EQ(pCurve->getEndParam(end), eOk);
            const double fractions[] = {0.0, 0.3, 0.5, 0.85, 1.0};
            std::vector<WzGePoint3d> before;
            for (double f : fractions)
            {
                WzGePoint3d at;
                ASSERT_EQ(pCurve->getPointAtParam(end * f, at), eOk);
                before.push_back(at);
            }
            ASSERT_EQ(pCurve->transformBy(m), eOk);
            for (std::size_t k = 0; k < before.size(); ++k)
            {
                WzGePoint3d at, image = before[k];
                image.transformBy(m);
                ASSERT_EQ(pCurve->getPointAtParam(end * fractions[k], at), eOk);
                EXPECT_LT(at.distanceTo(image), 1e-9) << k;
            }
        }
    }
}
// Reversal runs the same path backwards, bulged closing segment included: the
// new start is the old last vertex, so new parameter t is old (n - 1 - t),
// taken round a closed outline.
TEST_F(VertexPolylineReviewTest, ReversalRunsTheSamePathBackwards)
{
    const std::vector<WzGePoint2d> points = {{0, 0}, {5, 1}, {6, 4}, {2, 6}};
    const std::vector<double> bulges = {0.6, -2.0, 0.0, -0.3};
    for (bool closed : {false, true})
    {
        SCOPED_TRACE(closed);
        WzDb2dPolylinePtr p2 = flat(points, closed, bulges);
        WzDbPolylinePtr lw = make<WzDbPolyline>();
        for (std::uint32_t i = 0; i < points.size(); ++i) lw->addVertexAt(i, points[i], bulges[i]);
        lw->setClosed(closed);
        // Spline-fit: frame points and fit vertices turn round each among
        // their own kind.
        WzDb2dPolylinePtr fitted = flat(points, closed);
        ASSERT_EQ(fitted->convertToPolyType(3), eOk);
        for (WzDbCurve* pCurve : {static_cast<WzDbCurve*>(p2.get()), static_cast<WzDbCurve*>(lw.get()),
                                  static_cast<WzDbCurve*>(fitted.get())})
        {
            double end = 0.0;
            ASSERT_EQ(pCurve->getEndParam(end), eOk);
            const double fractions[] = {0.0, 0.25, 0.5, 1.3, 2.75, 3.0, 3.6};
            std::vector<WzGePoint3d> before;
            for (double t : fractions)
            {
                WzGePoint3d at;
                ASSERT_EQ(pCurve->getPointAtParam(std::min(t, end), at), eOk);
                before.push_back(at);
            }
            ASSERT_EQ(pCurve->reverseCurve(), eOk);
            for (std::size_t k = 0; k < before.size(); ++k)
            {
                // Open: end - t; closed: the old last vertex is one step
                // before the old end.
                const double t = std::min(fractions[k], end);
                double old = (closed ? end - 1.0 : end) - t;
                if (old < 0.0) old += end;
                WzGePoint3d at;
                ASSERT_EQ(pCurve->getPointAtParam(old, at), eOk);
                EXPECT_LT(at.distanceTo(before[k]), 1e-9) << t;
            }
        }
    }
}
// A polyline taken to a geometry curve and set from it again is the same path,
// in a tilted plane with arcs turning both ways.
TEST_F(VertexPolylineReviewTest, GeometryCurveRoundTripKeepsThePath)
{
    for (const WzGeVector3d& normal :
         {WzGeVector3d(0.2, -0.9, 0.4), WzGeVector3d(0.2, -0.9, -0.4), WzGeVector3d(0, 0, -1)})
    {
        SCOPED_TRACE(normal.z);
        WzDb2dPolylinePtr source = flat({{0, 0}, {5, 1}, {6, 4}, {2, 6}}, false, {0.6, -2.0, 0.0});
        source->setNormal(normal);
        source->setElevation(1.75);
        WzGeCurve3d* pRaw = nullptr;
        ASSERT_EQ(source->getGeCurve(pRaw), eOk);
        const std::unique_ptr<WzGeCurve3d> pGe(pRaw);
        WzDb2dPolylinePtr again = make<WzDb2dPolyline>();
        WzDbPolylinePtr lw = make<WzDbPolyline>();
        ASSERT_EQ(again->setFromGeCurve(*pGe), eOk);
        ASSERT_EQ(lw->setFromGeCurve(*pGe), eOk);
        for (const WzDbCurve* pCurve :
             {static_cast<const WzDbCurve*>(again.get()), static_cast<const WzDbCurve*>(lw.get())})
        {
            double end = 0.0;
            ASSERT_EQ(pCurve->getEndParam(end), eOk);
            ASSERT_EQ(end, 3.0);
            for (double t : {0.0, 0.3, 1.0, 1.5, 2.2, 3.0})
            {
                WzGePoint3d a, b;
                ASSERT_EQ(source->getPointAtParam(t, a), eOk);
                ASSERT_EQ(pCurve->getPointAtParam(t, b), eOk);
                EXPECT_LT(a.distanceTo(b), 1e-9) << t;
            }
        }
    }
}
} // namespace vertex_polyline_review_test
