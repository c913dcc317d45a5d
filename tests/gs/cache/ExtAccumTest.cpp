// The graphics system's extents accumulator against the plain one: the same
// boxes without a view, lines widened by half their scaled width under a
// lineweight override, point sets by a margin from the view's pixel density,
// and the largest lineweight kept until a reset.

#include <gtest/gtest.h>

#include <limits>

#include "gi/conveyor/WzGiCreateByClass.h"
#include "graphics/gs/cache/WzGsExtAccum.h"
#include "gs/support/GsCacheVectorizer.h"
#include "gs/support/GsFixture.h"

namespace gstest
{
// A view of fixed pixel density: 2 pixels per unit along x, 1 along y.
class DensityView : public GsRecordingView
{
public:
    using GsRecordingView::GsRecordingView;
    void pixelsPerUnit(const WzGePoint3d&, double result[2], bool) const override
    {
        result[0] = density[0];
        result[1] = density[1];
    }
    double density[2] = {2.0, 1.0};
};

class ExtAccumTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        accum = wzGiCreateByClass<WzGsExtAccum>();
        plain = wzGiCreateByClass<WzGiExtAccum>();
        accum->setDrawContext(&vect);
        plain->setDrawContext(&vect);
        densityView = WzSmartPtr<DensityView>(new WzRxObjectImpl<DensityView>(&log), kWzAttach);
    }
    void TearDown() override
    {
        accum = nullptr;
        plain = nullptr;
        densityView = nullptr;
        GsTest::TearDown();
    }
    // A line through arbitrary directions, to both accumulators.
    void drawLine(const WzGePoint3d& a, const WzGePoint3d& b)
    {
        const WzGePoint3d pts[2] = {a, b};
        accum->geometry().polylineProc(2, pts, nullptr, nullptr, -1);
        plain->geometry().polylineProc(2, pts, nullptr, nullptr, -1);
    }
    static void expectBox(const WzGeExtents3d& e, const WzGePoint3d& lo, const WzGePoint3d& hi)
    {
        EXPECT_NEAR(e.minPoint().x, lo.x, 1e-12);
        EXPECT_NEAR(e.minPoint().y, lo.y, 1e-12);
        EXPECT_NEAR(e.minPoint().z, lo.z, 1e-12);
        EXPECT_NEAR(e.maxPoint().x, hi.x, 1e-12);
        EXPECT_NEAR(e.maxPoint().y, hi.y, 1e-12);
        EXPECT_NEAR(e.maxPoint().z, hi.z, 1e-12);
    }

    GsCacheTestVectorizer vect;
    WzGsExtAccumPtr accum;
    WzGiExtAccumPtr plain;
    WzSmartPtr<DensityView> densityView;
};

TEST_F(ExtAccumTest, WithoutAViewExtentsAreThePlainOnesAndNoLineweightIsKept)
{
    vect.setLineWeight(50);
    WzGiLineweightOverrideEntry entry;
    entry.flags = 1;
    entry.scale = 0.01;
    vect.pOverride = &entry;
    drawLine(WzGePoint3d(1, 2, 3), WzGePoint3d(-4, 7.5, 0.25));
    WzGeExtents3d e;
    WzGeExtents3d p;
    ASSERT_TRUE(accum->getExtents(e));
    ASSERT_TRUE(plain->getExtents(p));
    expectBox(e, p.minPoint(), p.maxPoint());
    EXPECT_EQ(accum->maxLineweight(), 0);
}

TEST_F(ExtAccumTest, WithAViewAndNoOverrideTheLargestLineweightIsKept)
{
    accum->setView(densityView.get());
    vect.setLineWeight(35);
    drawLine(WzGePoint3d(0, 0, 0), WzGePoint3d(3, -4, 1));
    vect.setLineWeight(70);
    drawLine(WzGePoint3d(5, 5, 5), WzGePoint3d(6, 6, 6));
    vect.setLineWeight(13);
    drawLine(WzGePoint3d(-1, -1, -1), WzGePoint3d(0, 0, 0));
    WzGeExtents3d e;
    WzGeExtents3d p;
    ASSERT_TRUE(accum->getExtents(e));
    ASSERT_TRUE(plain->getExtents(p));
    expectBox(e, p.minPoint(), p.maxPoint());
    EXPECT_EQ(accum->maxLineweight(), 70);

    // A reset clears the lineweight; adding extents does not.
    accum->addExtents(WzGeExtents3d(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)));
    EXPECT_EQ(accum->maxLineweight(), 70);
    accum->resetExtents(WzGeExtents3d());
    EXPECT_EQ(accum->maxLineweight(), 0);
    EXPECT_FALSE(accum->getExtents(e));
}

TEST_F(ExtAccumTest, AScaledOverrideWidensEachLineByHalfItsWidth)
{
    accum->setView(densityView.get());
    vect.setLineWeight(50);
    WzGiLineweightOverrideEntry entry;
    entry.flags = 1;
    entry.scale = 0.01;
    vect.pOverride = &entry;
    // Extents measured before stay as they were.
    accum->addExtents(WzGeExtents3d(WzGePoint3d(20, 20, 20), WzGePoint3d(21, 21, 21)));
    const WzGePoint3d pts[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(10, 0, 0)};
    accum->geometry().polylineProc(2, pts, nullptr, nullptr, -1);
    WzGeExtents3d e;
    ASSERT_TRUE(accum->getExtents(e));
    expectBox(e, WzGePoint3d(-0.25, -0.25, -0.25), WzGePoint3d(21, 21, 21));
    EXPECT_EQ(accum->maxLineweight(), 0);

    accum->resetExtents(WzGeExtents3d());
    accum->geometry().polylineProc(2, pts, nullptr, nullptr, -1);
    ASSERT_TRUE(accum->getExtents(e));
    expectBox(e, WzGePoint3d(-0.25, -0.25, -0.25), WzGePoint3d(10.25, 0.25, 0.25));

    // An override without a scale widens nothing.
    entry.flags = 2;
    accum->resetExtents(WzGeExtents3d());
    accum->geometry().polylineProc(2, pts, nullptr, nullptr, -1);
    ASSERT_TRUE(accum->getExtents(e));
    expectBox(e, WzGePoint3d(0, 0, 0), WzGePoint3d(10, 0, 0));
}

TEST_F(ExtAccumTest, PointSetsAboveOnePixelGetAMarginFromThePixelDensity)
{
    const WzGePoint3d pts[3] = {WzGePoint3d(1, 2, 3), WzGePoint3d(-2, 5, 3), WzGePoint3d(0, 0, 4)};
    struct Row
    {
        bool withView;
        std::int32_t size;
        double margin;
    };
    // Density 2 along x and 1 along y: 1 / (2 / 2) = 1 unit, whatever the
    // size above one pixel.
    const Row rows[] = {{true, 4, 1.0}, {true, 40, 1.0}, {true, 1, 0.0}, {false, 4, 0.0}, {true, 0, 0.0}};
    for (const Row& r : rows)
    {
        accum->setView(r.withView ? densityView.get() : nullptr);
        accum->resetExtents(WzGeExtents3d());
        accum->geometry().polypointProc(3, pts, nullptr, nullptr, nullptr, nullptr, nullptr, r.size);
        WzGeExtents3d e;
        ASSERT_TRUE(accum->getExtents(e)) << r.size;
        expectBox(e, WzGePoint3d(-2 - r.margin, 0 - r.margin, 3 - r.margin),
                  WzGePoint3d(1 + r.margin, 5 + r.margin, 4 + r.margin));
    }
}

// A widening too large to represent leaves the geometric extents: a box
// reaching infinity would put the node out of every spatial index and make
// its container's extents unusable.
TEST_F(ExtAccumTest, WideningsPastTheRangeOfDoublesKeepTheGeometricExtents)
{
    accum->setView(densityView.get());
    WzGiLineweightOverrideEntry entry;
    entry.flags = 1;
    vect.pOverride = &entry;
    const WzGePoint3d pts[2] = {WzGePoint3d(-3, 1, 2), WzGePoint3d(4, -6, 2.5)};
    struct Row
    {
        std::int32_t lineweight;
        double scale;
        double margin;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Row rows[] = {{211, 1e308, 0.0}, {211, inf, 0.0}, {50, std::numeric_limits<double>::quiet_NaN(), 0.0},
                        {200, 1e300, 1e302}};
    for (const Row& r : rows)
    {
        vect.setLineWeight(r.lineweight);
        entry.scale = r.scale;
        accum->resetExtents(WzGeExtents3d());
        accum->geometry().polylineProc(2, pts, nullptr, nullptr, -1);
        WzGeExtents3d e;
        ASSERT_TRUE(accum->getExtents(e)) << r.scale;
        if (r.margin == 0.0)
        {
            expectBox(e, WzGePoint3d(-3, -6, 2), WzGePoint3d(4, 1, 2.5));
        }
        else
        {
            EXPECT_DOUBLE_EQ(e.maxPoint().x, r.margin);
            EXPECT_DOUBLE_EQ(e.minPoint().y, -r.margin);
        }
    }
    // Point sets in a view whose density is too small to invert.
    vect.pOverride = nullptr;
    densityView->density[0] = 1e-310;
    densityView->density[1] = 0.0;
    const WzGePoint3d dots[2] = {WzGePoint3d(1, 2, 3), WzGePoint3d(-2, 5, 3)};
    accum->resetExtents(WzGeExtents3d());
    accum->geometry().polypointProc(2, dots, nullptr, nullptr, nullptr, nullptr, nullptr, 5);
    WzGeExtents3d e;
    ASSERT_TRUE(accum->getExtents(e));
    expectBox(e, WzGePoint3d(-2, 2, 3), WzGePoint3d(1, 5, 3));
}
}  // namespace gstest
