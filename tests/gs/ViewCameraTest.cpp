// The view's camera, viewport, effective field, matrices and deviations,
// checked against values worked out by hand.

#include <cmath>
#include <limits>

#include "graphics/gs/WzGsHelpers.h"
#include "gs/support/GsFixture.h"

using namespace gstest;

namespace
{
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The point is taken by value because transformBy changes it in place; the caller's point stays as
// it was.
WzGePoint3d camMap(const WzGeMatrix3d& m, WzGePoint3d p)
{
    return p.transformBy(m);
}

// Checks all sixteen entries, since a single NaN or infinity would spread to every point mapped
// through that row.
bool camMatrixFinite(const WzGeMatrix3d& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!std::isfinite(m(i, j))) return false;
    return true;
}
}  // namespace

// Gives each test one view on an 800 x 600 device whose y grows downwards. The update leaves the
// view valid, so a test can tell a change from an ignored call by looking at isValid afterwards.
class ViewCameraTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        view = addView("A");
        // A y-down device as the converter sets it up.
        device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        device->update();
        ASSERT_TRUE(view->isValid());
    }
    WzSmartPtr<GsRecordingView> view;
};

// Every bad camera is offered to a view that already holds a good one, and the good one must
// survive whole.
TEST_F(ViewCameraTest, DegenerateAndNonFiniteCamerasAreIgnored)
{
    const WzGePoint3d pos(3, -2, 7), tgt(1, 1, 1);
    const WzGeVector3d up(0.3, 0.9, 0.1);
    view->setView(pos, tgt, up, 40, 30, 0);
    // Brings the view back to valid after the accepted camera, so an ignored call can be seen to
    // leave it valid.
    device->update();
    struct Case
    {
        const char* what;
        WzGePoint3d p, t;
        WzGeVector3d u;
        double w, h;
    };
    // Each row breaks one condition. In the second, pos - tgt is (2, -3, 6), so the up vector is
    // (-6, 9, -18): not zero, but parallel to the view direction, which leaves no x axis to
    // compute.
    const Case cases[] = {
        {"position at the target", tgt, tgt, up, 10, 10},
        {"up along the view direction", pos, tgt, (pos - tgt) * -3.0, 10, 10},
        {"zero up vector", pos, tgt, WzGeVector3d(0, 0, 0), 10, 10},
        {"both fields zero", pos, tgt, up, 0, 0},
        {"negative field", pos, tgt, up, -1, 10},
        {"NaN position", WzGePoint3d(kNaN, 0, 0), tgt, up, 10, 10},
        {"infinite target", pos, WzGePoint3d(0, kInf, 0), up, 10, 10},
        {"NaN up", pos, tgt, WzGeVector3d(0, kNaN, 1), 10, 10},
        {"NaN field", pos, tgt, up, kNaN, 10},
        {"infinite field", pos, tgt, up, 10, kInf},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Projection 1 is passed with each bad camera while the view holds 0, so a call that
        // dropped the camera but still took the projection would fail the isPerspective check.
        view->setView(c.p, c.t, c.u, c.w, c.h, 1);
        EXPECT_TRUE(view->position().isEqualTo(pos));
        EXPECT_TRUE(view->target().isEqualTo(tgt));
        EXPECT_DOUBLE_EQ(view->storedFieldWidth(), 40.0);
        EXPECT_FALSE(view->isPerspective());
        EXPECT_TRUE(view->isValid());
    }
    // Identical parameters: nothing; only the projection changed: invalidated.
    view->setView(pos, tgt, up, 40, 30, 0);
    EXPECT_TRUE(view->isValid());
    view->setView(pos, tgt, up, 40, 30, 1);
    EXPECT_TRUE(view->isPerspective());
    EXPECT_FALSE(view->isValid());
    // One field size may be zero.
    view->setView(pos, tgt, up, 0, 30, 0);
    EXPECT_DOUBLE_EQ(view->storedFieldWidth(), 0.0);
}

// The eye offset is (2, -3, 6), of length 7, so the focal distance is 7 and the eye vector (2, -3,
// 6) / 7.
TEST_F(ViewCameraTest, CameraInvariantsHold)
{
    const WzGePoint3d pos(3, -2, 7), tgt(1, 1, 1);
    const WzGeVector3d up(0.3, 0.9, 0.1);
    view->setView(pos, tgt, up, 40, 30, 0);
    const WzGeVector3d eye = pos - tgt;
    EXPECT_NEAR(view->focalDistance(), eye.length(), 1e-12);
    EXPECT_TRUE(view->eyeVector().isEqualTo(eye / eye.length()));
    // The up vector is neither of unit length nor perpendicular to the eye vector, and the x
    // vector is the plain cross product of the two. Code that uses xVector can therefore not count
    // on unit length.
    EXPECT_TRUE(view->xVector().isEqualTo(up.crossProduct(view->eyeVector())));
    // The up vector is kept as given.
    EXPECT_TRUE(view->upVector().isEqualTo(up));
    // World to eye is the inverse of eye to world, and follows a camera change.
    const WzGeMatrix3d before = view->worldToEye();
    EXPECT_TRUE((before * view->eyeToWorld()).isEqualTo(WzGeMatrix3d()));
    // The target, not the camera position, is the origin of eye space.
    EXPECT_TRUE(camMap(before, tgt).isEqualTo(WzGePoint3d::kOrigin));
    view->setView(WzGePoint3d(-5, 4, 2), tgt, up, 40, 30, 0);
    // A camera change clears both flags, which marks the two cached matrices as stale. The next
    // read has to rebuild them, as the following checks show.
    EXPECT_EQ(view->flags() & (kGsViewEyeToWorldValid | kGsViewWorldToEyeValid), 0u);
    EXPECT_TRUE((view->worldToEye() * view->eyeToWorld()).isEqualTo(WzGeMatrix3d()));
    EXPECT_FALSE(view->worldToEye().isEqualTo(before));
}

// The orientation follows from which axes run backwards once the flips are applied: none gives 0,
// x alone 90, both 180, y alone 270.
TEST_F(ViewCameraTest, OrientationAndEffectiveField)
{
    struct Case
    {
        WzGsDCRectDouble rect;
        bool flipX, flipY;
        std::int32_t orientation;
        double width, height;  // public field for a stored field of 10 x 10
    };
    // The 10 x 10 field is widened to the shape of the area and never cut. On 800 x 400 it becomes
    // 20 x 10; at 90 or 270 degrees the two sizes change places, giving 10 x 20. In the first row
    // the flip cancels the reversed y, so the orientation is 0.
    const Case cases[] = {
        {{{0, 600}, {800, 0}}, false, true, 0, 10.0 * 800 / 600, 10},
        {{{0, 600}, {800, 0}}, false, false, 270, 10, 10.0 * 800 / 600},
        {{{0, 0}, {800, 400}}, false, false, 0, 20, 10},
        {{{800, 0}, {0, 400}}, false, false, 90, 10, 20},
        {{{800, 400}, {0, 0}}, false, false, 180, 20, 10},
        {{{800, 400}, {0, 0}}, true, true, 0, 20, 10},
        {{{0, 0}, {200, 400}}, false, false, 0, 10, 20},
    };
    for (const Case& c : cases)
    {
        view->setViewport(c.rect);
        view->setDeviceFlip(c.flipX, c.flipY);
        view->setView(WzGePoint3d(0, 0, 1), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 10, 10, 0);
        EXPECT_EQ(view->deviceOrientation(), c.orientation);
        EXPECT_NEAR(view->fieldWidth(), c.width, 1e-12) << c.orientation;
        EXPECT_NEAR(view->fieldHeight(), c.height, 1e-12) << c.orientation;
    }
}

// The 30 x 40 field has the shape of the 300 x 400 area, so it is not widened and its diagonal is
// 50. With the initial lens length of 50 the focal length is 50 / 42 * 50, about 59.52.
TEST_F(ViewCameraTest, FocalLengthAndLens)
{
    view->setViewport(WzGsDCRectDouble{{0, 0}, {300, 400}});
    view->setDeviceFlip(false, false);
    view->setView(WzGePoint3d(0, 0, 1), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 30, 40, 1);
    EXPECT_NEAR(view->focalLength(), 50.0 / 42.0 * 50.0, 1e-12);
    const WzGeMatrix3d p = view->perspectiveMatrix();
    // The perspective term is minus one over the focal length, so it changes with the lens and
    // with the field size.
    EXPECT_NEAR(p(3, 2), -1.0 / (50.0 / 42.0 * 50.0), 1e-15);
    // The calls above may have left the view invalid; the update makes the next isValid checks
    // meaningful.
    device->update();
    // Setting the length already held is no change and must not invalidate the view. NaN is
    // ignored and 50 stays.
    view->setLensLength(50.0);
    EXPECT_TRUE(view->isValid());
    view->setLensLength(kNaN);
    EXPECT_EQ(view->lensLength(), 50.0);
    // Doubling the lens length doubles the focal length to about 119.05, since the diagonal is
    // still 50.
    view->setLensLength(100.0);
    EXPECT_FALSE(view->isValid());
    EXPECT_NEAR(view->focalLength(), 100.0 / 42.0 * 50.0, 1e-12);
}

// The camera axes are unit vectors at right angles to each other, so the corners of the field can
// be written as the target plus 30 along x and 45 along up.
TEST_F(ViewCameraTest, WorldToDeviceCarriesTheFieldOntoTheViewsArea)
{
    // Half of the device (right half) shows a field seen along an arbitrary direction.
    view->setViewport(WzGePoint2d(0.5, 0.0), WzGePoint2d(1.0, 1.0));
    const WzGePoint3d tgt(10, -4, 2);
    const WzGeVector3d dir = WzGeVector3d(1, 2, 2) / 3.0;
    const WzGeVector3d up = WzGeVector3d(2, 1, -2) / 3.0;  // perpendicular to dir
    view->setView(tgt + dir * 50.0, tgt, up, 60, 90, 0);
    // The half is 400 x 600 pixels, aspect 2:3 = the field's: no widening.
    EXPECT_NEAR(view->fieldWidth(), 60, 1e-9);
    EXPECT_NEAR(view->fieldHeight(), 90, 1e-9);
    const WzGeMatrix3d w2d = view->worldToDeviceMatrix();
    const WzGeVector3d x = up.crossProduct(dir);
    // Target to the area's centre; the field's corners to the area's corners
    // (y grows downwards on this device).
    EXPECT_TRUE(camMap(w2d, tgt).isEqualTo(WzGePoint3d(600, 300, 0), WzGeTolerance(1e-9, 1e-9)));
    // Half the field width and height away from the target is the upper right corner, which lands
    // on (800, 0), the corner of the device's right half.
    const WzGePoint3d ur = camMap(w2d, tgt + x * 30.0 + up * 45.0);
    EXPECT_NEAR(ur.x, 800, 1e-9);
    EXPECT_NEAR(ur.y, 0, 1e-9);
    const WzGePoint3d ll = camMap(w2d, tgt - x * 30.0 - up * 45.0);
    EXPECT_NEAR(ll.x, 400, 1e-9);
    EXPECT_NEAR(ll.y, 600, 1e-9);
    // The overlay cache gives the same matrix, and is rebuilt after a change.
    WzGeMatrix3d viaView;
    // The cast selects the base class overload that returns the matrix through its argument, so
    // both ways of asking are compared.
    ASSERT_TRUE(static_cast<const WzGsView*>(view.get())->worldToDeviceMatrix(viaView));
    EXPECT_TRUE(viaView.isEqualTo(w2d));
    view->dolly(1, 0, 0);
    EXPECT_FALSE(view->worldToDeviceMatrix().isEqualTo(w2d));

    WzGePoint2d a, b;
    // The real corners keep the device's direction, so the first has the larger y: (400, 600) and
    // (800, 0). The integer rectangle below is sorted instead, from (400, 0) to (800, 600).
    view->screenRect(a, b);
    EXPECT_NEAR(a.x, 400, 1e-9);
    EXPECT_NEAR(a.y, 600, 1e-9);
    EXPECT_NEAR(b.x, 800, 1e-9);
    EXPECT_NEAR(b.y, 0, 1e-9);
    WzGsDCRect r;
    view->screenRectInt(r);
    EXPECT_EQ(r, (WzGsDCRect{{400, 0}, {800, 600}}));
    double ppu[2];
    // 400 pixels show 60 units and 600 pixels show 90, so both axes have about 6.667 pixels per
    // unit. The dolly above does not alter this, as the projection is parallel.
    view->pixelsPerUnit(tgt, ppu, false);
    EXPECT_NEAR(ppu[0], 400.0 / 60.0, 1e-12);
    EXPECT_NEAR(ppu[1], 600.0 / 90.0, 1e-12);
    // The sub-pixel length is 0.3 of a pixel in world units, here 0.045; the deviation is half a
    // pixel, here 0.075.
    EXPECT_NEAR(view->subPixelLength(), 0.3 / (600.0 / 90.0), 1e-12);
    EXPECT_NEAR(view->deviationAt(1, tgt), 0.5 / (600.0 / 90.0), 1e-12);
    // A circle zoom of 50 percent halves the density used for type 0, so its deviation doubles
    // from 0.075 to 0.15. The view gets the context through the device.
    context.circleZoom = 50;
    device->setUserGiContext(&context);
    EXPECT_NEAR(view->deviationAt(0, tgt), 0.5 / (300.0 / 90.0), 1e-12);
    context.circleZoom = 30000;  // out of range counts as 100
    EXPECT_NEAR(view->deviationAt(0, tgt), 0.5 / (600.0 / 90.0), 1e-12);
    // deviationAt computes on the spot, while deviation answers with the snapped values prepared
    // here.
    view->updateDeviations();
    // Snapped to the power of two not above: 0.075 -> 0.0625.
    EXPECT_EQ(view->deviation(0, tgt, false), 0.0625);
    EXPECT_EQ(view->deviation(3, tgt, false), 0.0625);
}

// Without any pixel density the deviation would be a division by zero; 1e100 stands in for it,
// finite and positive.
TEST_F(ViewCameraTest, DeviationsStayFiniteAndPositive)
{
    // The area has no width, as both x values are 5.
    view->setViewport(WzGsDCRectDouble{{5, 5}, {5, 300}});
    EXPECT_EQ(view->deviationAt(0, WzGePoint3d::kOrigin), 1e100);
    // Restores a proper area first, so the next 1e100 can only come from the coinciding viewport
    // corners.
    view->setViewport(WzGsDCRectDouble{{0, 0}, {800, 600}});
    // The viewport's corners coincide: no pixel density.
    view->setViewport(WzGePoint2d(0.5, 0.5), WzGePoint2d(0.5, 0.5));
    EXPECT_EQ(view->deviationAt(1, WzGePoint3d::kOrigin), 1e100);
    view->updateDeviations();
    // The prepared values of all five types must hold up too, not just the one computed directly.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(std::isfinite(view->deviation(i, WzGePoint3d::kOrigin, false)));
        EXPECT_GT(view->deviation(i, WzGePoint3d::kOrigin, false), 0.0);
    }
}

TEST_F(ViewCameraTest, IntegerViewportRoundsHalvesAwayAndSaturates)
{
    // 2.5 rounds to 3 and -2.5 to -3, while 3e10 and -3e10 are clamped to the ends of the 32-bit
    // range, because converting an out-of-range double to an integer is undefined.
    view->setViewport(WzGsDCRectDouble{{2.5, -2.5}, {3e10, -3e10}});
    WzGsDCRect r;
    view->viewport(r);
    // The lowest value is written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(r, (WzGsDCRect{{3, -3}, {2147483647, -2147483647 - 1}}));
    // NaN has no nearest integer and counts as 0.
    EXPECT_EQ(gsRoundToInt(kNaN), 0);
    EXPECT_EQ(gsFloorToInt(-0.5), -1);
    EXPECT_EQ(gsCeilToInt(-0.5), 0);
    EXPECT_EQ(gsRoundToInt(-kInf), -2147483647 - 1);
}

TEST_F(ViewCameraTest, PerspectiveConversionsAreInverse)
{
    // The field has the shape of the device, so its diagonal is 50 and the focal length about
    // 59.52. The conversions take the eye to be that far from the target, not at the camera's own
    // distance of 100.
    view->setView(WzGePoint3d(0, 0, 100), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 40, 30, 1);
    const double f = view->focalLength();
    WzGePoint3d p(3, -4, 10);
    ASSERT_TRUE(view->toPerspective(p));
    // At z = 10 the point is nearer the eye than the target is, so it is enlarged by 1 / (1 - 10 /
    // 59.52), about 1.2: x goes from 3 to roughly 3.6.
    EXPECT_NEAR(p.x, 3 / (1 - 10 / f), 1e-9);
    ASSERT_TRUE(view->fromPerspective(p));
    EXPECT_NEAR(p.x, 3, 1e-9);
    EXPECT_NEAR(p.y, -4, 1e-9);
    EXPECT_NEAR(p.z, 10, 1e-9);
    // At or behind the eye: refused.
    WzGePoint3d behind(0, 0, f + 1);
    // z is about 60.52, in front of the camera position at 100 but already past the eye of the
    // projection, where the divisor is negative.
    EXPECT_FALSE(view->toPerspective(behind));
}

// The 23 standard weights map to 1 through 23 in ascending order. Everything else gives 0: weights
// between two entries, above the last, negative ones, and weight 0 itself.
TEST(GsHelpersTest, StandardLineweightIndex)
{
    const std::int32_t weights[] = {5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53,
                                    60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    for (std::int32_t i = 0; i < 23; ++i) EXPECT_EQ(lineweightIndex(weights[i]), i + 1) << weights[i];
    for (std::int32_t w : {0, 4, 6, 212, -3, -1, 2147483647}) EXPECT_EQ(lineweightIndex(w), 0) << w;
}

// Releasing the highest slot lowers the next number instead of using the free list.
TEST(GsHelpersTest, SlotManagerHandsBackTheLastFreedFirst)
{
    WzSlotManager s;
    EXPECT_EQ(s.allocate(), 0u);
    EXPECT_EQ(s.allocate(), 1u);
    EXPECT_EQ(s.allocate(), 2u);
    s.release(1);
    // Slot 2 is the highest handed out, so next falls from 3 to 2. Slot 1, freed before it, stays
    // on the list and is not folded in.
    s.release(2);
    s.release(0);
    EXPECT_EQ(s.next(), 2u);
    EXPECT_EQ(s.freeList(), (std::vector<std::uint32_t>{1, 0}));
    EXPECT_FALSE(s.isValid(0));
    // The list is used up from its end, 0 and then 1, before a new number is taken from next,
    // which gives 2.
    EXPECT_EQ(s.allocate(), 0u);
    EXPECT_EQ(s.allocate(), 1u);
    EXPECT_EQ(s.allocate(), 2u);
    EXPECT_TRUE(s.isValid(1));
    EXPECT_FALSE(s.isValid(3));
}

// The screen matrix scales the unit square to the device rectangle, and the projection places the
// field within that square. Their product is checked at the end through the centre of the field.
TEST_F(ViewCameraTest, ScreenAndProjectionMatricesByTheirClosedForms)
{
    struct Case
    {
        WzGsDCRectDouble rect;
        bool flipX, flipY;
        WzGePoint2d vpLow, vpHigh;
    };
    const Case cases[] = {
        {{{0, 0}, {800, 600}}, false, false, {0, 0}, {1, 1}},
        {{{0, 600}, {800, 0}}, false, true, {0.25, 0.5}, {0.75, 1.0}},
        {{{800, 0}, {0, 600}}, true, false, {0.1, 0.2}, {0.3, 0.9}},
        {{{-50, 300}, {250, -100}}, true, true, {0.0, 0.0}, {0.5, 0.5}},
    };
    for (const Case& c : cases)
    {
        view->setViewport(c.rect);
        view->setDeviceFlip(c.flipX, c.flipY);
        view->setViewport(c.vpLow, c.vpHigh);
        view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 12, 9, 0);
        // Only the extent counts here; the order of the rectangle's corners must not influence the
        // scale.
        const double dx = std::fabs(c.rect.m_max.x - c.rect.m_min.x), dy = std::fabs(c.rect.m_max.y - c.rect.m_min.y);
        const WzGeMatrix3d s = view->screenMatrix();
        EXPECT_EQ(s(0, 0), c.flipX ? -dx : dx);
        EXPECT_EQ(s(1, 1), c.flipY ? -dy : dy);
        EXPECT_EQ(s(2, 2), -dy);
        // A flipped axis starts at its larger edge and runs back. In the second case y has scale
        // -600 and offset 600, so 0 maps to 600 and 1 maps to 0.
        EXPECT_EQ(s(0, 3), c.flipX ? std::max(c.rect.m_min.x, c.rect.m_max.x) : std::min(c.rect.m_min.x, c.rect.m_max.x));
        EXPECT_EQ(s(1, 3), c.flipY ? std::max(c.rect.m_min.y, c.rect.m_max.y) : std::min(c.rect.m_min.y, c.rect.m_max.y));
        const WzGeMatrix3d p = view->projectionMatrix();
        const double ew = view->effectiveFieldWidth(), eh = view->effectiveFieldHeight();
        // At 90 or 270 degrees the field sizes and the viewport sides are crossed, so these plain
        // ratios apply only to an unturned device.
        if (view->deviceOrientation() == 0)
        {
            EXPECT_NEAR(p(0, 0), (c.vpHigh.x - c.vpLow.x) / ew, 1e-15);
            EXPECT_NEAR(p(1, 1), (c.vpHigh.y - c.vpLow.y) / eh, 1e-15);
        }
        // The target sits at the eye space origin, so the offset is the middle of the viewport:
        // (0.5, 0.75) in the second case, which is pixel (400, 150).
        EXPECT_NEAR(p(0, 3), (c.vpLow.x + c.vpHigh.x) / 2, 1e-15);
        EXPECT_NEAR(p(1, 3), (c.vpLow.y + c.vpHigh.y) / 2, 1e-15);
        // Near 0 and far 1 / s: depth scale s.
        EXPECT_NEAR(p(2, 2), (c.vpHigh.y - c.vpLow.y) / eh, 1e-15);
        // The field's centre lands on the centre of the view's area.
        WzGePoint3d centre = WzGePoint3d::kOrigin;
        centre.transformBy(view->worldToDeviceMatrix());
        WzGePoint2d a, b;
        view->screenRect(a, b);
        EXPECT_NEAR(centre.x, (a.x + b.x) / 2, 1e-9);
        EXPECT_NEAR(centre.y, (a.y + b.y) / 2, 1e-9);
    }
}

// Camera input that is finite but whose differences, sizes or products leave
// the range of a double: the view keeps a finite picture.
TEST_F(ViewCameraTest, CameraWhoseEyeDistanceOverflowsIsIgnored)
{
    const WzGePoint3d pos(3, -2, 7), tgt(1, 1, 1);
    const WzGeVector3d up(0.3, 0.9, 0.1);
    view->setView(pos, tgt, up, 40, 30, 0);
    // Both points finite, their distance is not.
    view->setView(WzGePoint3d(1.5e308, 1e307, 0), WzGePoint3d(-1.5e308, 0, 0), WzGeVector3d(0.2, 0.1, 1), 10, 10, 0);
    // The x difference is 3e308, beyond the largest double of about 1.8e308, so the distance would
    // be infinite. Testing the six coordinates alone would let this camera through.
    EXPECT_TRUE(view->position().isEqualTo(pos));
    EXPECT_TRUE(view->target().isEqualTo(tgt));
    EXPECT_TRUE(std::isfinite(view->focalDistance()));
    EXPECT_TRUE(camMatrixFinite(view->worldToDeviceMatrix(0u)));
}

TEST_F(ViewCameraTest, HugeFieldsKeepAFiniteFocalLength)
{
    // Closed form: lens / 42 * sqrt(w^2 + h^2) of the effective field; the
    // device is 800 x 600, so a 1.2e308 x 0.9e308 field is its own effective
    // field and the diagonal is 1.5e308.
    view->setView(WzGePoint3d(3, -2, 7), WzGePoint3d(1, 1, 1), WzGeVector3d(0.3, 0.9, 0.1), 1.2e308, 0.9e308, 1);
    // A lens of 42 makes the factor lens / 42 equal to 1, leaving only the diagonal. Squaring
    // 1.2e308 directly would overflow although the result, 1.5e308, fits, so the sizes must be
    // scaled before squaring.
    view->setLensLength(42.0);
    // Dividing by the expected value makes the check relative; an absolute tolerance means nothing
    // at this magnitude.
    EXPECT_NEAR(view->focalLength() / 1.5e308, 1.0, 1e-12);
}

TEST_F(ViewCameraTest, ZoomToExtentsOfABoxWiderThanDoublesIsIgnored)
{
    const WzGePoint3d pos(0, 0, 10), tgt(0, 0, 0);
    view->setView(pos, tgt, WzGeVector3d(0, 1, 0), 40, 30, 0);
    // Gives the view an ordinary 40 x 30 picture for the overflowing box to fall back on.
    device->update();
    // Finite corners whose span overflows.
    view->zoomExtents(WzGePoint3d(-1.5e308, -1, 0), WzGePoint3d(1.5e308, 1, 0));
    EXPECT_TRUE(std::isfinite(view->storedFieldWidth()));
    EXPECT_TRUE(std::isfinite(view->storedFieldHeight()));
    EXPECT_TRUE(std::isfinite(view->target().x));
    EXPECT_TRUE(camMatrixFinite(view->worldToDeviceMatrix(0u)));
    // A huge but representable box is fitted: closed form of the field.
    view->zoomExtents(WzGePoint3d(-4e307, -3e307, 0), WzGePoint3d(4e307, 3e307, 0));
    // The view looks straight down z and the box has the 4:3 shape of the device, so the field
    // equals the box: 8e307 by 6e307.
    EXPECT_NEAR(view->storedFieldWidth() / 8e307, 1.0, 1e-12);
    EXPECT_NEAR(view->storedFieldHeight() / 6e307, 1.0, 1e-12);
    EXPECT_TRUE(camMatrixFinite(view->worldToDeviceMatrix(0u)));
}

TEST_F(ViewCameraTest, NavigationThatWouldOverflowChangesNothing)
{
    const WzGePoint3d pos(3, -2, 7), tgt(1, 1, 1);
    const WzGeVector3d up(0.3, 0.9, 0.1);
    // Runs with parallel and with perspective projection, as navigation must refuse the overflow
    // in both.
    for (const int projection : {0, 1})
    {
        SCOPED_TRACE(projection);
        struct Step
        {
            const char* what;
            void (*apply)(WzGsViewImpl&);
        };
        // The lambdas capture nothing, so they convert to the plain function pointers of Step.
        // Dividing the field of 40 by 1e-320 would leave the range of a double. For the dolly, the
        // eye direction is world x, and 1e308 more would take the position from 1.6e308 to
        // 2.6e308.
        const Step steps[] = {
            {"zoom out by a subnormal factor", [](WzGsViewImpl& v) { v.zoom(1e-320); }},
            {"dolly past the range", [](WzGsViewImpl& v) { v.dolly(1e308, -1e308, 1e308); }},
        };
        for (const Step& s : steps)
        {
            SCOPED_TRACE(s.what);
            view->setView(pos, tgt, up, 40, 30, projection);
            // The points are huge but only 1e307 apart, so the camera itself is valid and gets
            // accepted; just the following step overflows.
            view->setView(WzGePoint3d(1.6e308, 0, 0), WzGePoint3d(1.5e308, 0, 0), WzGeVector3d(0, 0.6, 0.8), 40,
                          30, projection);
            // Applied twice, so that anything the first refused call left half changed would show
            // in the second.
            s.apply(*view);
            s.apply(*view);
            // Position, target and field are checked together, because a step that updated one
            // before refusing another would leave a mixed camera.
            EXPECT_TRUE(view->position().isEqualTo(WzGePoint3d(1.6e308, 0, 0)));
            EXPECT_TRUE(view->target().isEqualTo(WzGePoint3d(1.5e308, 0, 0)));
            EXPECT_EQ(view->storedFieldWidth(), 40.0);
            EXPECT_TRUE(std::isfinite(view->position().x) && std::isfinite(view->position().y) &&
                        std::isfinite(view->position().z));
            EXPECT_TRUE(std::isfinite(view->target().x) && std::isfinite(view->target().y) &&
                        std::isfinite(view->target().z));
            EXPECT_TRUE(std::isfinite(view->storedFieldWidth()) && std::isfinite(view->storedFieldHeight()));
        }
    }
}
