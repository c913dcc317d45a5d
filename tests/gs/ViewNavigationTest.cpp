// Navigation of a view: dolly, roll, orbit, pivot, zoom, zoom to extents and
// to a window, checked against closed forms.

#include <cmath>
#include <limits>

#include "gs/support/GsFixture.h"

using namespace gstest;

namespace
{
const double kPi = 3.14159265358979323846;
const WzGeTolerance kTight(1e-9, 1e-9);
}  // namespace

class ViewNavigationTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        view = addView("A");
        // 800 x 600 pixels, y downwards; a top view of a 100 x 75 field: 8 pixels a unit.
        device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        view->setView(WzGePoint3d(10, 20, 50), WzGePoint3d(10, 20, 0), WzGeVector3d(0, 1, 0), 100, 75, 0);
        device->update();
        ASSERT_TRUE(view->isValid());
    }
    // The camera did not move and the view stayed valid.
    void expectUnchanged(const WzGePoint3d& pos, const WzGePoint3d& tgt, double w, double h)
    {
        EXPECT_TRUE(view->position().isEqualTo(pos));
        EXPECT_TRUE(view->target().isEqualTo(tgt));
        EXPECT_EQ(view->storedFieldWidth(), w);
        EXPECT_EQ(view->storedFieldHeight(), h);
        EXPECT_TRUE(view->isValid());
    }
    WzSmartPtr<GsRecordingView> view;
};

TEST_F(ViewNavigationTest, ZoomByAFactor)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double f : {0.0, -2.0, nan, std::numeric_limits<double>::infinity()})
    {
        view->zoom(f);
        expectUnchanged(WzGePoint3d(10, 20, 50), WzGePoint3d(10, 20, 0), 100, 75);
    }
    view->setView(WzGePoint3d(10, 20, 50), WzGePoint3d(10, 20, 0), WzGeVector3d(0, 1, 0), 10, 6, 0);
    device->update();
    view->zoom(2);
    EXPECT_EQ(view->storedFieldWidth(), 5);
    EXPECT_EQ(view->storedFieldHeight(), 3);
    EXPECT_TRUE(view->position().isEqualTo(WzGePoint3d(10, 20, 50)));
    EXPECT_FALSE(view->isValid());
}

TEST_F(ViewNavigationTest, PerspectiveZoomMovesTheCameraOrNarrowsTheField)
{
    view->setView(WzGePoint3d(0, 0, 1000), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100, 75, 1);
    const double reach = view->focalLength() + view->lensLength();
    ASSERT_LT(reach, 1000.0);
    // 2 x 50 = 100 is within the distance: the field narrows, the camera
    // moves to reach / 2 from the target.
    view->zoom(2);
    EXPECT_NEAR(view->storedFieldWidth(), 50, 1e-12);
    EXPECT_NEAR(view->position().z, reach / 2, 1e-9);
    EXPECT_TRUE(view->target().isEqualTo(WzGePoint3d::kOrigin));
    // A factor whose reach passes the distance moves camera and target together.
    // The camera is first pulled back to the new reach, then both move by
    // 999 times that distance.
    const double dist = std::max(view->position().z, view->focalLength() + view->lensLength());
    view->zoom(1000);
    EXPECT_NEAR(view->target().z, -dist * 999, 1e-9 * dist * 999);
}

TEST_F(ViewNavigationTest, ZoomExtentsFitsTheBoxAcrossTheView)
{
    view->zoomExtents(WzGePoint3d(0, 0, 0), WzGePoint3d(100, 50, 0));
    EXPECT_NEAR(view->storedFieldWidth(), 100, 1e-9);
    EXPECT_NEAR(view->storedFieldHeight(), 50, 1e-9);
    EXPECT_TRUE(view->target().isEqualTo(WzGePoint3d(50, 25, 0), kTight));
    EXPECT_TRUE(view->position().isEqualTo(WzGePoint3d(50, 25, 50), kTight));
    // The box ends centred and touching the nearer edges: x spans the width.
    const WzGeMatrix3d w2d = view->worldToDeviceMatrix();
    WzGePoint3d left(0, 25, 0), right(100, 25, 0);
    left.transformBy(w2d);
    right.transformBy(w2d);
    EXPECT_NEAR(left.x, 0, 1e-9);
    EXPECT_NEAR(right.x, 800, 1e-9);
    device->update();
    // Already fitted: nothing changes and nothing is invalidated.
    view->zoomExtents(WzGePoint3d(0, 0, 0), WzGePoint3d(100, 50, 0));
    EXPECT_TRUE(view->isValid());
}

TEST_F(ViewNavigationTest, ZoomExtentsAlongAnArbitraryDirection)
{
    const WzGeVector3d dir = WzGeVector3d(1, 2, 2) / 3.0;
    const WzGeVector3d up = WzGeVector3d(2, 1, -2) / 3.0;
    view->setView(WzGePoint3d(0, 0, 0) + dir * 40.0, WzGePoint3d(0, 0, 0), up, 10, 10, 0);
    const WzGePoint3d lo(-3, 5, 1), hi(7, 9, 4);
    view->zoomExtents(lo, hi);
    // Independently: the box's spread along the view's x and up directions.
    const WzGeVector3d x = up.crossProduct(dir);
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (int i = 0; i < 8; ++i)
    {
        const WzGePoint3d c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        const WzGeVector3d rel = c - WzGePoint3d::kOrigin;
        minX = std::min(minX, rel.dotProduct(x)), maxX = std::max(maxX, rel.dotProduct(x));
        minY = std::min(minY, rel.dotProduct(up)), maxY = std::max(maxY, rel.dotProduct(up));
    }
    EXPECT_NEAR(view->storedFieldWidth(), maxX - minX, 1e-9);
    EXPECT_NEAR(view->storedFieldHeight(), maxY - minY, 1e-9);
    const WzGeVector3d t = view->target() - WzGePoint3d::kOrigin;
    EXPECT_NEAR(t.dotProduct(x), (minX + maxX) / 2, 1e-9);
    EXPECT_NEAR(t.dotProduct(up), (minY + maxY) / 2, 1e-9);
    EXPECT_NEAR(t.dotProduct(dir), 0, 1e-9);
    EXPECT_TRUE(view->extentsInView(lo, hi));
}

TEST_F(ViewNavigationTest, ZoomExtentsOfEmptyNonFiniteAndPointBoxes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    view->zoomExtents(WzGePoint3d(1, 1, 1), WzGePoint3d(0, 0, 0));
    view->zoomExtents(WzGePoint3d(0, 0, 0), WzGePoint3d(nan, 1, 1));
    view->zoomExtents(WzGePoint3d(-1e308, 0, 0), WzGePoint3d(std::numeric_limits<double>::infinity(), 1, 1));
    expectUnchanged(WzGePoint3d(10, 20, 50), WzGePoint3d(10, 20, 0), 100, 75);
    // A point box only centres.
    view->zoomExtents(WzGePoint3d(-4, 6, 0), WzGePoint3d(-4, 6, 0));
    EXPECT_TRUE(view->target().isEqualTo(WzGePoint3d(-4, 6, 0)));
    EXPECT_EQ(view->storedFieldWidth(), 100);
    EXPECT_EQ(view->storedFieldHeight(), 75);
}

TEST_F(ViewNavigationTest, PerspectiveZoomExtentsBringsTheBoxIntoView)
{
    const WzGeVector3d e = WzGeVector3d(30, -40, 60).normal();
    view->setView(WzGePoint3d(30, -40, 60), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1) - e * e.z, 10, 10, 1);
    const WzGePoint3d lo(-20, -10, 0), hi(20, 10, 15);
    view->zoomExtents(lo, hi);
    EXPECT_TRUE(view->extentsInView(lo, hi));
    // The focal length follows the field to the new distance.
    const double f = view->focalLength();
    EXPECT_TRUE(std::isfinite(f));
    for (int i = 0; i < 8; ++i)
    {
        const WzGePoint3d c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        EXPECT_TRUE(view->pointInView(c)) << i;
    }
}

TEST_F(ViewNavigationTest, ZoomWindowTakesTheWindowsWorldArea)
{
    // 200 x 100 pixels around (200, 150): 25 x 12.5 units, 25 left of and
    // 18.75 above (y grows downwards on the device) the old centre.
    view->zoomWindow(WzGePoint2d(100, 100), WzGePoint2d(300, 200));
    EXPECT_NEAR(view->storedFieldWidth(), 25, 1e-9);
    EXPECT_NEAR(view->storedFieldHeight(), 12.5, 1e-9);
    EXPECT_TRUE(view->target().isEqualTo(WzGePoint3d(10 - 25, 20 + 18.75, 0), kTight));
}

TEST_F(ViewNavigationTest, OrbitRollPivotAndDolly)
{
    const WzGePoint3d tgt(10, 20, 0);
    view->orbit(0, 0);
    expectUnchanged(WzGePoint3d(10, 20, 50), tgt, 100, 75);
    view->roll(0);
    EXPECT_FALSE(view->isValid());
    device->update();

    // A quarter turn about x takes the camera from above to in front (-y).
    view->orbit(kPi / 2, 0);
    EXPECT_TRUE(view->position().isEqualTo(WzGePoint3d(10, -30, 0), kTight));
    EXPECT_TRUE(view->eyeVector().isEqualTo(WzGeVector3d(0, -1, 0), kTight));
    EXPECT_TRUE(view->upVector().isEqualTo(WzGeVector3d(0, 0, 1), kTight));
    EXPECT_NEAR(view->focalDistance(), 50, 1e-9);
    // Then a quarter turn about up: x axis and eye stay perpendicular.
    view->orbit(0, kPi / 2);
    EXPECT_TRUE(view->position().isEqualTo(WzGePoint3d(60, 20, 0), kTight));
    EXPECT_TRUE(view->xVector().isEqualTo(view->upVector().crossProduct(view->eyeVector()), kTight));

    // Pivot keeps the camera and swings the target.
    const WzGePoint3d cam = view->position();
    view->pivot(0, kPi);
    EXPECT_TRUE(view->position().isEqualTo(cam, kTight));
    EXPECT_TRUE(view->target().isEqualTo(WzGePoint3d(110, 20, 0), kTight));

    // Dolly moves along the stored (not normalised) axes.
    view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 2, 0), 10, 10, 0);
    view->dolly(1, 1, 1);
    EXPECT_TRUE(view->target().isEqualTo(WzGePoint3d(2, 2, 1), kTight));
    EXPECT_TRUE(view->position().isEqualTo(WzGePoint3d(2, 2, 11), kTight));
    // Non-finite input is ignored.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    view->dolly(nan, 0, 0);
    view->orbit(nan, 0);
    view->roll(nan);
    view->pivot(0, nan);
    EXPECT_TRUE(view->target().isEqualTo(WzGePoint3d(2, 2, 1), kTight));
    EXPECT_TRUE(view->upVector().isEqualTo(WzGeVector3d(0, 2, 0)));
}

TEST_F(ViewNavigationTest, PerspectivePointBoxOnlyCentres)
{
    view->setView(WzGePoint3d(0, 0, 80), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 40, 30, 1);
    view->zoomExtents(WzGePoint3d(5, -7, 0), WzGePoint3d(5, -7, 0));
    EXPECT_TRUE(view->target().isEqualTo(WzGePoint3d(5, -7, 0), kTight));
    EXPECT_TRUE(view->position().isEqualTo(WzGePoint3d(5, -7, 80), kTight));
    EXPECT_EQ(view->storedFieldWidth(), 40);
    EXPECT_EQ(view->storedFieldHeight(), 30);
}
