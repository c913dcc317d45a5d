// The view's camera, viewport and matrices from world to device, the
// deviations, and navigation (dolly, roll, orbit, pivot, zoom, zoom to
// extents and to a window).

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/base/WzGeSettings.h"
#include "gi/WzGiContext.h"
#include "graphics/gs/WzGsHelpers.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"

namespace
{
bool camFinite(double v) noexcept
{
    return std::isfinite(v);
}
bool camFinite(const WzGePoint3d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
bool camFinite(const WzGeVector3d& v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool camFinite(const WzGePoint2d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Keeps a field size away from zero, with its sign.
double camAwayFromZero(double v) noexcept
{
    // An exact zero becomes +1e-15, so projectionMatrix can divide by the result. A NaN fails each
    // test here and is passed through unchanged.
    if (v > 0.0 && v <= 1e-15) return 1e-15;
    if (v < 0.0 && v >= -1e-15) return -1e-15;
    if (v == 0.0) return 1e-15;
    return v;
}

// Rotation of the view by its device orientation.
WzGeMatrix3d camOrientation(std::int32_t degrees) noexcept
{
    // The cases fill only the cells that differ from the identity the matrix starts as. At 90
    // degrees (x, y) becomes (-y, x), so (1, 0) goes to (0, 1); z is untouched in every case.
    WzGeMatrix3d r;
    switch (degrees)
    {
    case 90:
        r(0, 0) = 0.0, r(0, 1) = -1.0, r(1, 0) = 1.0, r(1, 1) = 0.0;
        break;
    case 180:
        r(0, 0) = -1.0, r(1, 1) = -1.0;
        break;
    case 270:
        r(0, 0) = 0.0, r(0, 1) = 1.0, r(1, 0) = -1.0, r(1, 1) = 0.0;
        break;
    default:
        break;
    }
    return r;
}

// A point through a full 4x4 matrix with the perspective division.
WzGePoint3d camProject(const WzGeMatrix3d& m, const WzGePoint3d& p) noexcept
{
    WzGePoint3d q = p;
    q.transformBy(m);
    return q;
}
}  // namespace

// --- viewport --------------------------------------------------------------------------

void WzGsViewImpl::setViewport(const WzGsDCRectDouble& rect)
{
    // This test must come before the tolerance test: a comparison with NaN is false, so a NaN
    // corner would count as a change and be stored.
    if (!camFinite(rect.m_min.x) || !camFinite(rect.m_min.y) || !camFinite(rect.m_max.x) || !camFinite(rect.m_max.y))
        return;
    // A move within the tolerance is dropped without being stored. Small moves are thus measured
    // from the last accepted rectangle and take effect once their sum passes the tolerance.
    const double tol = WzGeSettings::defaultTolerance.pointValue;
    if (std::hypot(rect.m_min.x - m_dcRect.m_min.x, rect.m_min.y - m_dcRect.m_min.y) <= tol &&
        std::hypot(rect.m_max.x - m_dcRect.m_max.x, rect.m_max.y - m_dcRect.m_max.y) <= tol)
        return;
    // The cached world-to-device matrices contain this rectangle, through screenMatrix and through
    // the aspect in effectiveField.
    markOverlaysStale();
    m_dcRect = rect;
    m_flags &= ~(kGsViewEyeToWorldValid | kGsViewWorldToEyeValid);
    updateCullingVolume();
    invalidate();
}

void WzGsViewImpl::setViewport(const WzGsDCRect& rect)
{
    // The corners are copied unsorted on purpose: deviceOrientation reads from their order which
    // way each device axis runs.
    WzGsDCRectDouble r;
    r.m_min.x = rect.m_min.x;
    r.m_min.y = rect.m_min.y;
    r.m_max.x = rect.m_max.x;
    r.m_max.y = rect.m_max.y;
    setViewport(r);
}

void WzGsViewImpl::setViewport(const WzGePoint2d& lowerLeft, const WzGePoint2d& upperRight)
{
    if (!camFinite(lowerLeft) || !camFinite(upperRight)) return;
    // These corners are fractions of the device rectangle, (0, 0) to (1, 1) being all of it, so
    // the test is close to plain equality and not a pixel tolerance.
    if (std::hypot(lowerLeft.x - m_vpLowerLeft.x, lowerLeft.y - m_vpLowerLeft.y) <= 1e-100 &&
        std::hypot(upperRight.x - m_vpUpperRight.x, upperRight.y - m_vpUpperRight.y) <= 1e-100)
        return;
    markOverlaysStale();
    m_vpLowerLeft = lowerLeft;
    m_vpUpperRight = upperRight;
    m_flags &= ~(kGsViewEyeToWorldValid | kGsViewWorldToEyeValid);
    updateCullingVolume();
    invalidate();
}

void WzGsViewImpl::viewport(WzGsDCRect& rect) const
{
    WzGsDCRectDouble d;
    // The virtual overload supplies the rectangle, so a derived view that overrides it is also
    // answered for here.
    viewport(d);
    rect.m_min.x = gsRoundToInt(d.m_min.x);
    rect.m_min.y = gsRoundToInt(d.m_min.y);
    rect.m_max.x = gsRoundToInt(d.m_max.x);
    rect.m_max.y = gsRoundToInt(d.m_max.y);
}

void WzGsViewImpl::viewport(WzGePoint2d& lowerLeft, WzGePoint2d& upperRight) const
{
    lowerLeft = m_vpLowerLeft;
    upperRight = m_vpUpperRight;
}

void WzGsViewImpl::setDeviceFlip(bool flipX, bool flipY) noexcept
{
    // The flips enter screenMatrix and deviceOrientation, so the overlay matrices go stale. No
    // redraw is requested here.
    if (flipX != m_deviceFlipX || flipY != m_deviceFlipY) markOverlaysStale();
    m_deviceFlipX = flipX;
    m_deviceFlipY = flipY;
}

// --- camera ------------------------------------------------------------------------------

void WzGsViewImpl::setView(const WzGePoint3d& position, const WzGePoint3d& target, const WzGeVector3d& upVector,
                           double fieldWidth, double fieldHeight, int projection)
{
    // Non-finite input is ignored like degenerate input.
    if (!camFinite(position) || !camFinite(target) || !camFinite(upVector) || !camFinite(fieldWidth) ||
        !camFinite(fieldHeight))
        return;
    const bool perspective = projection == 1;
    const WzGeTolerance tiny(1e-100, 1e-100);
    if (position.isEqualTo(m_position, tiny) && target.isEqualTo(m_target, tiny) &&
        upVector.isEqualTo(m_upVector, tiny) && std::fabs(fieldWidth - m_fieldWidth) <= 1e-100 &&
        std::fabs(fieldHeight - m_fieldHeight) <= 1e-100 && perspective == isPerspective())
        return;
    // The eye vector runs from the target to the camera, so eye-space z grows towards the viewer.
    const WzGeVector3d eye = position - target;
    // An up vector parallel to the eye vector is refused because their cross product, the x axis,
    // would vanish. One field size may be zero, since effectiveField derives it from the other and
    // the aspect; both may not.
    const WzGeTolerance small(1e-12, 1e-12);
    // Finite points whose distance overflows are ignored too.
    if (!(eye.length() > 1e-12) || !camFinite(eye.length()) || upVector.length() <= 1e-12 || eye.isParallelTo(upVector, small) ||
        fieldWidth < 0.0 || fieldHeight < 0.0 || (fieldWidth <= 1e-12 && fieldHeight <= 1e-12))
        return;
    markOverlaysStale();
    m_position = position;
    m_target = target;
    m_upVector = upVector;
    m_eyeVector = eye;
    // Normalizes in place and returns the former length. A camera at (0, 0, 10) looking at the
    // origin leaves the eye vector (0, 0, 1) and the focal distance 10.
    m_focalDistance = m_eyeVector.normalizeGetLength(1e-300);
    // Has unit length only when the up vector is a unit vector perpendicular to the eye vector;
    // eyeAxes gives the normalized form that the matrices use.
    m_xVector = m_upVector.crossProduct(m_eyeVector);
    m_fieldWidth = fieldWidth;
    m_fieldHeight = fieldHeight;
    if (perspective)
        m_flags |= kGsViewPerspective;
    else
        m_flags &= ~kGsViewPerspective;
    onCameraChanged();
}

// Does not mark the overlay matrices, so a caller must call markOverlaysStale itself, as setView
// does. finishNavigation does the same work with that call included.
void WzGsViewImpl::onCameraChanged()
{
    m_flags &= ~(kGsViewEyeToWorldValid | kGsViewWorldToEyeValid);
    updateCullingVolume();
    invalidate();
}

void WzGsViewImpl::setLensLength(double lensLength)
{
    // The lens length reaches the picture only through focalLength, so the eye matrices stay valid
    // and only the overlay matrices are marked.
    if (!camFinite(lensLength) || lensLength == m_lensLength) return;
    m_lensLength = lensLength;
    markOverlaysStale();
    invalidate();
}

// Takes the direction of each device axis from the corner order, then applies the flips. With only
// y flipped, a rectangle from (0, 600) to (800, 0) gives sx = 1 and sy = -1, turned to 1, hence 0
// degrees. Equal coordinates count as running backwards.
std::int32_t WzGsViewImpl::deviceOrientation() const
{
    double sx = m_dcRect.m_max.x > m_dcRect.m_min.x ? 1.0 : -1.0;
    double sy = m_dcRect.m_max.y > m_dcRect.m_min.y ? 1.0 : -1.0;
    if (m_deviceFlipX) sx = -sx;
    if (m_deviceFlipY) sy = -sy;
    if (sx > 0) return sy > 0 ? 0 : 270;
    return sy > 0 ? 90 : 180;
}

// Width over height of the viewport in device units, without sign. Sizes within half a unit of
// zero are replaced by 0.5, so the quotient never divides by zero. A full viewport on 800 by 600
// gives 1.333.
double WzGsViewImpl::viewportAspect() const
{
    double h = (m_vpUpperRight.y - m_vpLowerLeft.y) * (m_dcRect.m_max.y - m_dcRect.m_min.y);
    if (h >= -0.5 && h <= 0.5) h = 0.5;
    double w = (m_vpUpperRight.x - m_vpLowerLeft.x) * (m_dcRect.m_max.x - m_dcRect.m_min.x);
    if (w >= -0.5 && w <= 0.5) w = 0.5;
    return std::fabs(w / h);
}

// Enlarges the stored field to the viewport's aspect and never shrinks a side. At aspect 2 a 10 by
// 10 field becomes 20 by 10, and a 40 by 10 field becomes 40 by 20. The result is in device
// orientation: at 90 or 270 degrees the stored sides are swapped first.
void WzGsViewImpl::effectiveField(double& width, double& height) const
{
    double w = m_fieldWidth, h = m_fieldHeight;
    const std::int32_t o = deviceOrientation();
    if (o == 90 || o == 270) std::swap(w, h);
    const double a = viewportAspect();
    width = std::max(w, a * h);
    height = w > a * h ? w / a : h;
}

double WzGsViewImpl::effectiveFieldWidth() const
{
    double w, h;
    effectiveField(w, h);
    return w;
}

double WzGsViewImpl::effectiveFieldHeight() const
{
    double w, h;
    effectiveField(w, h);
    return h;
}

// Undoes the swap made in effectiveField, so callers get the width along the camera's own x axis
// even when the device is turned by 90 or 270 degrees.
double WzGsViewImpl::fieldWidth() const
{
    const std::int32_t o = deviceOrientation();
    return (o == 90 || o == 270) ? effectiveFieldHeight() : effectiveFieldWidth();
}

double WzGsViewImpl::fieldHeight() const
{
    const std::int32_t o = deviceOrientation();
    return (o == 90 || o == 270) ? effectiveFieldWidth() : effectiveFieldHeight();
}

// The perspective distance in world units, proportional to the diagonal of the effective field: a
// lens length of 42 with a 30 by 40 field gives 50. It is separate from m_focalDistance, the
// distance from camera to target, and changes with every change of the effective field's diagonal.
double WzGsViewImpl::focalLength() const
{
    double w, h;
    effectiveField(w, h);
    return m_lensLength / 42.0 * std::hypot(w, h);
}

// --- clipping values -----------------------------------------------------------------------

void WzGsViewImpl::setEnableFrontClip(bool enable)
{
    if (enable == isFrontClipped()) return;
    // Toggling the bit is right only because the line above has returned when the state already
    // matches.
    m_flags ^= kGsViewFrontClip;
    invalidate();
}

void WzGsViewImpl::setFrontClip(double distance)
{
    // The value is an eye-space z measured from the target, where larger means nearer the viewer.
    // It is kept while front clipping is off and applies once the flag is set.
    if (distance == m_frontClip) return;
    m_frontClip = distance;
    invalidate();
}

void WzGsViewImpl::setEnableBackClip(bool enable)
{
    if (enable == isBackClipped()) return;
    m_flags ^= kGsViewBackClip;
    invalidate();
}

void WzGsViewImpl::setBackClip(double distance)
{
    // What lies below this eye-space z is cut, so the back value is normally the smaller of the
    // two; the defaults are 0 at the back and 1 at the front.
    if (distance == m_backClip) return;
    m_backClip = distance;
    invalidate();
}

// --- matrices ------------------------------------------------------------------------------

void WzGsViewImpl::eyeAxes(WzGeVector3d& xAxis, WzGeVector3d& yAxis) const
{
    // The stored up vector keeps its length and may lean towards the view
    // direction; the eye system uses unit axes so that neither scales nor
    // shears the picture.
    xAxis = m_xVector;
    xAxis.normalizeGetLength(1e-300);
    // Built from the eye vector and x, not from the stored up vector, which drops any lean. With
    // up (0, 1, 1) and eye (0, 0, 1), x is (1, 0, 0) and y comes out as (0, 1, 0).
    yAxis = m_eyeVector.crossProduct(xAxis);
    yAxis.normalizeGetLength(1e-300);
}

// Built on demand from a const method, with the valid bit kept in the mutable flags. The reference
// is to the member itself, so its contents change at the first call after a camera change; copy it
// to keep the old matrix.
const WzGeMatrix3d& WzGsViewImpl::eyeToWorld() const
{
    if (!(m_flags & kGsViewEyeToWorldValid))
    {
        WzGeVector3d x, y;
        eyeAxes(x, y);
        // The origin is the target, not the camera: the target has eye coordinates (0, 0, 0), and
        // clip distances and perspective depth count from there.
        m_eyeToWorldCache.setCoordSystem(m_target, x, y, m_eyeVector);
        m_flags |= kGsViewEyeToWorldValid;
    }
    return m_eyeToWorldCache;
}

const WzGeMatrix3d& WzGsViewImpl::worldToEye() const
{
    if (!(m_flags & kGsViewWorldToEyeValid))
    {
        // This inverse depends on the other cache, so both valid bits must be cleared together, as
        // the setters here do. Clearing only the eye-to-world bit would leave an old inverse in
        // use.
        m_worldToEyeCache = eyeToWorld().inverse();
        m_flags |= kGsViewWorldToEyeValid;
    }
    return m_worldToEyeCache;
}

WzGeMatrix3d WzGsViewImpl::perspectiveMatrix() const
{
    WzGeMatrix3d m;
    if (isPerspective())
    {
        const double f = focalLength();
        // Makes the homogeneous divisor 1 - z / f. Points in the target plane, z = 0, keep their
        // size; with f = 10 a point at z = 5 is divided by 0.5 and appears twice as large. A focal
        // length near zero uses -1 instead of dividing by it.
        m(3, 2) = std::fabs(f) <= 1e-10 ? -1.0 : -1.0 / f;
    }
    return m;
}

// Maps eye space to viewport fractions, with the target at the viewport's centre. With a field 20
// wide and a viewport from 0 to 1, x = 10 gives 10 / 20 + 0.5 = 1, the right edge. Only option
// bits 4 and 8 change the result here.
WzGeMatrix3d WzGsViewImpl::projectionMatrix(std::uint32_t /*overlay*/, std::uint32_t options) const
{
    WzGeMatrix3d m;
    double ew, eh;
    effectiveField(ew, eh);
    ew = camAwayFromZero(ew);
    eh = camAwayFromZero(eh);
    m(0, 0) = (m_vpUpperRight.x - m_vpLowerLeft.x) / ew;
    m(1, 1) = (m_vpUpperRight.y - m_vpLowerLeft.y) / eh;
    // No view has a depth range of its own: near 0, far from the y scale.
    double s = m(1, 1);
    if (m(0, 0) < 0.0 && m(1, 1) > 0.0) s = -s;
    const double nearZ = 0.0;
    // The far value is the reciprocal of the y scale, so the depth scale below comes out as s
    // itself and depth is scaled like y.
    double farZ = std::fabs(s) <= 1e-10 ? 1.0 : 1.0 / s;
    m(2, 2) = 1.0 / (farZ - nearZ);
    m(2, 3) = -nearZ / (farZ - nearZ);
    m(0, 3) = (m_vpLowerLeft.x + m_vpUpperRight.x) / 2.0;
    m(1, 3) = (m_vpLowerLeft.y + m_vpUpperRight.y) / 2.0;
    // Factors on the right act on the point first, so the perspective division happens before
    // scaling and the centre offset is not divided with it.
    if ((options & 4) && isPerspective()) m = m * perspectiveMatrix();
    // The scales above come from a field already swapped for 90 and 270 degrees, so the point has
    // to be turned to match. A turn about z leaves the depth that the perspective uses unchanged.
    if (options & 8) m = m * camOrientation(deviceOrientation());
    return m;
}

// Maps viewport fractions to device coordinates. The sign of each scale comes from the flip alone,
// and a flipped axis starts at the greater edge: for y from 0 to 600 with the flip, fraction 0
// lands on 600 and fraction 1 on 0.
WzGeMatrix3d WzGsViewImpl::screenMatrix() const
{
    WzGeMatrix3d m;
    m(0, 0) = std::fabs(m_dcRect.m_max.x - m_dcRect.m_min.x);
    if (m_deviceFlipX) m(0, 0) = -m(0, 0);
    m(1, 1) = std::fabs(m_dcRect.m_max.y - m_dcRect.m_min.y);
    if (m_deviceFlipY) m(1, 1) = -m(1, 1);
    // Depth is negated, so with a positive depth scale in the projection, points nearer the viewer
    // get smaller device z.
    m(2, 2) = -std::fabs(m(1, 1));
    m(0, 3) = m_deviceFlipX ? std::max(m_dcRect.m_min.x, m_dcRect.m_max.x) : std::min(m_dcRect.m_min.x, m_dcRect.m_max.x);
    m(1, 3) = m_deviceFlipY ? std::max(m_dcRect.m_min.y, m_dcRect.m_max.y) : std::min(m_dcRect.m_min.y, m_dcRect.m_max.y);
    return m;
}

WzGeMatrix3d WzGsViewImpl::projectionScreenMatrix(std::uint32_t overlay) const
{
    return screenMatrix() * projectionMatrix(overlay, 0xF);
}

// Returns the overlay's cached matrix, building it when its valid bit is clear. The cache notices
// no change by itself: any setter that alters the camera, field, lens, viewport or flips must call
// markOverlaysStale.
WzGeMatrix3d WzGsViewImpl::worldToDeviceMatrix(std::uint32_t overlay) const
{
    GsViewOverlayData* p = m_overlays.record(overlay);
    // An overlay without a record has nowhere to cache, so the matrix is computed on every call.
    if (!p) return projectionScreenMatrix(0) * worldToEye();
    if (!(p->flags & GsViewOverlayData::kMatrixValid))
    {
        p->worldToDevice = projectionScreenMatrix(overlay) * worldToEye();
        p->flags |= GsViewOverlayData::kMatrixValid;
    }
    return p->worldToDevice;
}

bool WzGsViewImpl::worldToDeviceMatrix(WzGeMatrix3d& xfm) const
{
    xfm = worldToDeviceMatrix(0u);
    return true;
}

// --- the view on the device ------------------------------------------------------------------

void WzGsViewImpl::screenRect(WzGePoint2d& lowerLeft, WzGePoint2d& upperRight) const
{
    const WzGeMatrix3d s = screenMatrix();
    double x0 = s(0, 0) * m_vpLowerLeft.x + s(0, 3);
    double y0 = s(1, 1) * m_vpLowerLeft.y + s(1, 3);
    double x1 = s(0, 0) * m_vpUpperRight.x + s(0, 3);
    double y1 = s(1, 1) * m_vpUpperRight.y + s(1, 3);
    // Orders the corners as seen on the screen, not by number. With y flipped on 800 by 600, the
    // lower left is (0, 600) and the upper right (800, 0), so a caller that needs minimum and
    // maximum must sort, as screenRectInt does.
    if (m_deviceFlipX ? x0 < x1 : x0 > x1) std::swap(x0, x1);
    if (m_deviceFlipY ? y0 < y1 : y0 > y1) std::swap(y0, y1);
    lowerLeft = WzGePoint2d(x0, y0);
    upperRight = WzGePoint2d(x1, y1);
}

void WzGsViewImpl::screenRectInt(WzGsDCRect& rect) const
{
    WzGePoint2d a, b;
    screenRect(a, b);
    // Rounds outwards so that partly covered pixels belong to the rectangle: 10.2 to 20.1 becomes
    // 10 to 21.
    rect.m_min.x = gsFloorToInt(std::min(a.x, b.x));
    rect.m_max.x = gsCeilToInt(std::max(a.x, b.x));
    rect.m_min.y = gsFloorToInt(std::min(a.y, b.y));
    rect.m_max.y = gsCeilToInt(std::max(a.y, b.y));
}

void WzGsViewImpl::screenRectRounded(WzGsDCPoint& lowerLeft, WzGsDCPoint& upperRight) const
{
    WzGePoint2d a, b;
    screenRect(a, b);
    lowerLeft = {gsRoundToInt(a.x), gsRoundToInt(a.y)};
    upperRight = {gsRoundToInt(b.x), gsRoundToInt(b.y)};
}

bool WzGsViewImpl::isViewportOnDevice() const
{
    if (!m_pDevice) return false;
    WzGsDCRect out = m_pDevice->outputRect();
    // An output rectangle without width or height shows nothing. It may also come with reversed
    // corners, which the swaps below put in order for the overlap test.
    if (out.m_min.x == out.m_max.x || out.m_min.y == out.m_max.y) return false;
    if (out.m_min.x > out.m_max.x) std::swap(out.m_min.x, out.m_max.x);
    if (out.m_min.y > out.m_max.y) std::swap(out.m_min.y, out.m_max.y);
    WzGsDCRect r;
    screenRectInt(r);
    // The comparison includes equality, so a viewport that only touches the output's edge counts
    // as on the device.
    return std::max(r.m_min.x, out.m_min.x) <= std::min(r.m_max.x, out.m_max.x) &&
           std::max(r.m_min.y, out.m_min.y) <= std::min(r.m_max.y, out.m_max.y);
}

void WzGsViewImpl::eyeFieldCorners(WzGePoint2d& lowerLeft, WzGePoint2d& upperRight) const
{
    // The target is the eye system's origin, so the corners are half the effective field to each
    // side of zero, up to rounding.
    WzGePoint3d t = m_target;
    t.transformBy(worldToEye());
    double w, h;
    effectiveField(w, h);
    lowerLeft = WzGePoint2d(t.x - w / 2.0, t.y - h / 2.0);
    upperRight = WzGePoint2d(t.x + w / 2.0, t.y + h / 2.0);
}

// Device size times viewport fraction over field: 800 pixels, a full viewport and a field of 20
// give 40 pixels per unit. With perspective and f = 10, a point at z = 5 has d = 0.5 and gets 80.
// At z = f the divisor is zero and the result is not finite.
void WzGsViewImpl::pixelsPerUnit(const WzGePoint3d& point, double result[2], bool usePerspective) const
{
    double w, h;
    effectiveField(w, h);
    result[0] = std::fabs((m_dcRect.m_max.x - m_dcRect.m_min.x) / w * (m_vpUpperRight.x - m_vpLowerLeft.x));
    result[1] = std::fabs((m_dcRect.m_max.y - m_dcRect.m_min.y) / h * (m_vpUpperRight.y - m_vpLowerLeft.y));
    if (usePerspective && isPerspective())
    {
        WzGePoint3d p = point;
        p.transformBy(worldToEye());
        const double d = 1.0 - p.z / focalLength();
        result[0] = std::fabs(result[0] / d);
        result[1] = std::fabs(result[1] / d);
    }
}

double WzGsViewImpl::subPixelLength() const
{
    double r[2];
    // Without perspective the point has no influence, so the origin serves as a placeholder.
    pixelsPerUnit(WzGePoint3d::kOrigin, r, false);
    const double m = std::max(std::fabs(r[0]), std::fabs(r[1]));
    // World length of 0.3 pixel on the denser axis: 40 pixels per unit give 0.0075. Zero means
    // that there is no usable density.
    return m == 0.0 || !std::isfinite(m) ? 0.0 : 0.3 / m;
}

bool WzGsViewImpl::toPerspective(WzGePoint3d& eyePoint) const
{
    if (!isPerspective()) return false;
    const double f = focalLength();
    // A point at or beyond the viewpoint would get a zero or negative divisor and be thrown to
    // infinity or mirrored. It is left as it was, and false is returned, as it also is for a
    // parallel view.
    if (!(f > eyePoint.z)) return false;
    eyePoint.transformBy(perspectiveMatrix());
    return true;
}

bool WzGsViewImpl::fromPerspective(WzGePoint3d& point) const
{
    if (!isPerspective()) return false;
    const double f = focalLength();
    if (std::fabs(f + point.z) <= 1e-10) return false;
    // The exact inverse of toPerspective: with the original depth
    // z0 = f z / (f + z), x and y are scaled by 1 - z0 / f = f / (f + z).
    const double z = point.z;
    // With f = 10, toPerspective takes x = 1, z = 5 to x = 2, z = 10; here f / (f + z) = 0.5
    // brings back x = 1 and z = 5.
    point.x *= f / (f + z);
    point.y *= f / (f + z);
    point.z = f * z / (f + z);
    return true;
}

// --- deviations --------------------------------------------------------------------------------

double WzGsViewImpl::deviationAt(std::int32_t flag, const WzGePoint3d& point) const
{
    // A collapsed device rectangle has no pixels to measure by, so the deviation is huge and
    // finite, which callers can still use in arithmetic.
    if (std::fabs(m_dcRect.m_max.x - m_dcRect.m_min.x) <= 1e-10 || std::fabs(m_dcRect.m_max.y - m_dcRect.m_min.y) <= 1e-10)
        return 1e100;
    double r[2];
    // Perspective is left out here and applied to the result further down, where it is a plain
    // factor instead of a divisor.
    pixelsPerUnit(point, r, false);
    double px = std::fabs(r[0]), py = std::fabs(r[1]);
    if (flag == 0)
    {
        // The context's circle zoom affects type 0 only; values outside 1 to 20000 count as 100. A
        // zoom of 200 doubles the density and so halves the deviation.
        std::int32_t c = 100;
        if (WzGiContext* pContext = userGiContext()) c = pContext->circleZoomPercent(m_clientInfo.viewportObject);
        if (c <= 0 || c > 20000) c = 100;
        px *= c / 100.0;
        py *= c / 100.0;
    }
    const double m = std::max(px, py);
    // No pixel density (or none that is finite): deviations stay finite and positive.
    if (!(m > 0.0) || !std::isfinite(m)) return 1e100;
    // Half a pixel in world units on the denser axis: 40 pixels per unit give 0.0125.
    double result = 0.5 / m;
    if (isPerspective())
    {
        WzGePoint3d p = point;
        p.transformBy(worldToEye());
        // Nearer points appear larger and need a finer deviation: with f = 10 and z = 5 the value
        // is halved. Beyond the viewpoint the factor is negative, hence the absolute value below.
        result *= 1.0 - p.z / focalLength();
    }
    result = std::fabs(result);
    return std::isfinite(result) && result > 0.0 ? result : 1e100;
}

void WzGsViewImpl::updateDeviations()
{
    WzGePoint3d point = WzGePoint3d::kOrigin;
    // The target lies at eye depth 0, where the perspective factor is 1. In a parallel view every
    // point gives the same deviation, so the origin will do.
    if (isPerspective()) point = m_target;
    // Snapping keeps the stored values steady over small zooms, and rounding down never makes them
    // coarser than computed. For 0.0125, which is 0.8 * 2^-6, e is -6 and the result is 2^-7 =
    // 0.0078125.
    auto snap = [](double v) {
        int e = 0;
        std::frexp(v, &e);
        // The largest power of two not above v.
        const double p = std::ldexp(0.5, e);
        return p > v ? p / 2.0 : p;
    };
    m_deviations[0] = snap(deviationAt(0, point));
    const double other = snap(deviationAt(1, point));
    // deviationAt tells only type 0 from the rest, so one computed value serves types 1 to 4.
    for (int i = 1; i < 5; ++i) m_deviations[i] = other;
}

// Without recompute the point is ignored and the values of the last updateDeviations are returned,
// which are zero before its first call. A type outside 0 to 4 then falls back to type 0, whereas
// with recompute any type but 0 is treated like types 1 to 4.
double WzGsViewImpl::deviation(std::int32_t type, const WzGePoint3d& point, bool recompute) const
{
    if (recompute) return deviationAt(type, point);
    if (type < 0 || type > 4) return m_deviations[0];
    return m_deviations[type];
}

// --- navigation ----------------------------------------------------------------------------------

void WzGsViewImpl::finishNavigation()
{
    markOverlaysStale();
    // The caches are dropped before the culling volume is rebuilt, so that matrices requested
    // during the rebuild come from the new camera.
    m_flags &= ~(kGsViewEyeToWorldValid | kGsViewWorldToEyeValid);
    updateCullingVolume();
    invalidate();
}

void WzGsViewImpl::dolly(double dx, double dy, double dz)
{
    if (!camFinite(dx) || !camFinite(dy) || !camFinite(dz)) return;
    // x and up are the stored vectors, not unit axes, so the step scales with their length: with
    // an up vector of length 2, dy = 3 moves the camera by 6.
    const WzGeVector3d move = m_xVector * dx + m_upVector * dy + m_eyeVector * dz;
    // A move that leaves the range of a double changes nothing.
    if (!camFinite(m_position + move) || !camFinite(m_target + move)) return;
    // Camera and target move by the same vector, which keeps the view direction and the focal
    // distance.
    m_position += move;
    m_target += move;
    finishNavigation();
}

void WzGsViewImpl::roll(double angle)
{
    if (!camFinite(angle)) return;
    // Both vectors must turn by the same angle, or x would no longer be the cross product of up
    // and the eye vector.
    m_upVector.rotateBy(angle, m_eyeVector);
    m_xVector.rotateBy(angle, m_eyeVector);
    finishNavigation();
}

// Turns the view direction about the x then the up vector: orbit keeps the
// target and moves the camera, pivot keeps the camera and moves the target.
void WzGsViewImpl::turnCamera(double angleX, double angleY, bool keepTarget)
{
    if (!camFinite(angleX) || !camFinite(angleY)) return;
    // The axis is a reference to a member, so a turn must not change the vector it turns about:
    // about x only the up vector is rotated, about up only x is rebuilt.
    auto turn = [&](double angle, const WzGeVector3d& axis, bool aboutX) {
        markOverlaysStale();
        WzGeVector3d v = m_position - m_target;
        // At large coordinates camera and target can coincide after rounding; the stored direction
        // and distance then stand in for the lost difference.
        if (v.isZeroLength()) v = m_eyeVector * m_focalDistance;
        v.rotateBy(angle, axis);
        m_eyeVector = v;
        m_focalDistance = m_eyeVector.normalizeGetLength(1e-300);
        if (aboutX)
            m_upVector.rotateBy(angle, m_xVector);
        else
            m_xVector = m_upVector.crossProduct(m_eyeVector);
        if (keepTarget)
            m_position = m_target + v;
        else
            m_target = m_position - v;
    };
    // The order matters: the second turn uses the up vector that the first has already rotated,
    // and swapping the two would end in another view.
    if (angleX != 0.0) turn(angleX, m_xVector, true);
    if (angleY != 0.0) turn(angleY, m_upVector, false);
    if (angleX != 0.0 || angleY != 0.0) finishNavigation();
}

void WzGsViewImpl::orbit(double angleX, double angleY)
{
    turnCamera(angleX, angleY, true);
}

void WzGsViewImpl::pivot(double angleX, double angleY)
{
    turnCamera(angleX, angleY, false);
}

// Factors above 1 enlarge the picture. A parallel view only divides its field, so factor 2 halves
// it; a perspective view either shrinks the field and brings the camera closer or moves camera and
// target forward.
void WzGsViewImpl::zoom(double factor)
{
    if (!(factor > 0.0) || !std::isfinite(factor)) return;
    // A factor whose field or camera distance leaves the range of a double
    // changes nothing.
    const WzGePoint3d position0 = m_position, target0 = m_target;
    // Together with the points saved above, this is all that the branches below change, so
    // restoring these values undoes a failed zoom completely.
    const double width0 = m_fieldWidth, height0 = m_fieldHeight;
    if (!isPerspective())
    {
        m_fieldWidth /= factor;
        m_fieldHeight /= factor;
    }
    else
    {
        WzGeVector3d d = m_target - m_position;
        double dist = d.normalizeGetLength(1e-300);
        // The least distance the camera is given before zooming: a nearer camera is first pulled
        // back to it along the view direction, with the target kept.
        const double reach = focalLength() + m_lensLength;
        if (reach > dist)
        {
            m_position = m_target - d * reach;
            d = m_target - m_position;
            d.normalize();
            dist = reach;
        }
        // With a lens of 42, an effective field of 30 by 40 and a distance of 100, reach is 50 +
        // 42 = 92. Factor 3 gives 126 > 100, so camera and target both advance by 200 and the
        // field stays. Factor 2 gives 84, so the field is halved and the camera placed 92 / 2 = 46
        // from the target.
        if (factor * m_lensLength > dist)
        {
            const WzGeVector3d move = d * (dist * (factor - 1.0));
            m_target += move;
            m_position += move;
        }
        else
        {
            m_fieldWidth *= 1.0 / factor;
            m_fieldHeight *= 1.0 / factor;
            m_position = m_target - d * (reach / factor);
        }
    }
    if (!camFinite(m_position) || !camFinite(m_target) || !camFinite(m_fieldWidth) || !camFinite(m_fieldHeight))
    {
        // Nothing has been marked or invalidated yet, so after restoring, the cached matrices
        // still match the camera.
        m_position = position0, m_target = target0;
        m_fieldWidth = width0, m_fieldHeight = height0;
        return;
    }
    finishNavigation();
}

// Shifts camera and target together and replaces the field, so the view direction and camera
// distance survive. A request that changes nothing returns before causing a redraw.
void WzGsViewImpl::zoomToField(const WzGeVector3d& shift, double width, double height)
{
    if (shift.isZeroLength() && std::fabs(width - m_fieldWidth) <= 1e-10 && std::fabs(height - m_fieldHeight) <= 1e-10)
        return;
    m_position += shift;
    m_target += shift;
    m_fieldWidth = width;
    m_fieldHeight = height;
    finishNavigation();
}

void WzGsViewImpl::zoomExtents(const WzGePoint3d& minPt, const WzGePoint3d& maxPt)
{
    // An empty or non-finite box changes nothing.
    if (!camFinite(minPt) || !camFinite(maxPt) || minPt.x > maxPt.x || minPt.y > maxPt.y || minPt.z > maxPt.z)
        return;
    const WzGePoint3d corners[8] = {minPt,
                                    {maxPt.x, minPt.y, minPt.z},
                                    {minPt.x, maxPt.y, minPt.z},
                                    {minPt.x, minPt.y, maxPt.z},
                                    maxPt,
                                    {minPt.x, maxPt.y, maxPt.z},
                                    {maxPt.x, minPt.y, maxPt.z},
                                    {maxPt.x, maxPt.y, minPt.z}};
    // Unit axes are needed because the dot products below are used as lengths; the stored x vector
    // may have another length.
    WzGeVector3d xn, yn;
    eyeAxes(xn, yn);
    if (minPt.isEqualTo(maxPt, WzGeSettings::zeroTolerance))
    {
        // A point box only centres, in either projection.
        const WzGeVector3d rel = minPt - m_target;
        // Only the part of the offset lying in the screen plane is used; the target's depth does
        // not change.
        zoomToField(xn * rel.dotProduct(xn) + yn * rel.dotProduct(yn), m_fieldWidth, m_fieldHeight);
        return;
    }
    WzGeVector3d shift;
    double newWidth = 0.0, newHeight = 0.0;
    if (!isPerspective())
    {
        double minX = std::numeric_limits<double>::max(), minY = minX;
        double maxX = -minX, maxY = -minX;
        for (const WzGePoint3d& c : corners)
        {
            const WzGeVector3d rel = c - m_target;
            const double px = rel.dotProduct(xn), py = rel.dotProduct(yn);
            minX = std::min(minX, px), maxX = std::max(maxX, px);
            minY = std::min(minY, py), maxY = std::max(maxY, py);
        }
        const double w = maxX - minX, h = maxY - minY;
        // The shift leads from the target to the middle of the projected box: x from 2 to 6 and y
        // from 1 to 3 give a shift of (4, 2) and a field of 4 by 2, which effectiveField later
        // widens to the viewport's aspect.
        shift = xn * (minX + w / 2.0) + yn * (minY + h / 2.0);
        newWidth = w;
        newHeight = h;
        // A point box only centres: the field keeps its size.
        if (w <= 0.0 && h <= 0.0)
        {
            newWidth = m_fieldWidth;
            newHeight = m_fieldHeight;
        }
    }
    else
    {
        double ew, eh;
        effectiveField(ew, eh);
        const double f = focalLength();
        // Half the field's width and height per unit of distance from the viewpoint, that is, the
        // slopes of the frustum's sides.
        const double tx = ew / f / 2.0, ty = eh / f / 2.0;
        const double big = std::numeric_limits<double>::max();
        double a = big, b = big, c = big, e = big;
        double pxa = 0, pza = 0, pxb = 0, pzb = 0, pyc = 0, pzc = 0, pye = 0, pze = 0;
        for (const WzGePoint3d& corner : corners)
        {
            const WzGeVector3d rel = corner - m_target;
            const double px = rel.dotProduct(xn), py = rel.dotProduct(yn), pz = rel.dotProduct(m_eyeVector);
            // Finds for each of the four sides the corner that presses hardest against it, keeping
            // that corner's position and depth. Corners nearer the viewer have larger pz and so
            // push the sides further out.
            if (px - pz * tx < a) a = px - pz * tx, pxa = px, pza = pz;
            if (-px - pz * tx < b) b = -px - pz * tx, pxb = px, pzb = pz;
            if (py - pz * ty < c) c = py - pz * ty, pyc = py, pzc = pz;
            if (-py - pz * ty < e) e = -py - pz * ty, pye = py, pze = pz;
        }
        // Intersects the left and right side lines through their limiting corners to find the
        // viewpoint. With corners at x = -1 and 1, depth 0 and tx = 0.5, t1 is 2, so X = 0 and Zx
        // = 2.
        const double t1 = ((pzb - pza) * tx + (pxb - pxa)) / (2.0 * tx);
        const double X = pxa + t1 * tx, Zx = pza + t1;
        const double t2 = ((pze - pzc) * ty + (pye - pyc)) / (2.0 * ty);
        const double Y = pyc + t2 * ty, Zy = pzc + t2;
        // Each axis asks for its own viewpoint depth; the farther one shows the whole box, with
        // room to spare on the other axis.
        const double Z = std::max(Zx, Zy);
        const WzGePoint3d P = m_target + xn * X + yn * Y + m_eyeVector * Z;
        const double dz = (P - m_target).dotProduct(m_eyeVector);
        const WzGePoint3d onPlane = P - m_eyeVector * dz;
        shift = onPlane - m_target;
        // focalLength grows in proportion to the field, so scaling by |dz| / f makes the new focal
        // length |dz| and puts the perspective viewpoint at the depth just found. The camera's
        // distance to the target is not touched.
        newWidth = m_fieldWidth * std::fabs(dz) / f;
        newHeight = m_fieldHeight * std::fabs(dz) / f;
        if (!(newWidth > 0.0 || newHeight > 0.0)) return;
    }
    // A box whose span leaves the range of a double changes nothing.
    if (!camFinite(shift) || !camFinite(newWidth) || !camFinite(newHeight)) return;
    zoomToField(shift, newWidth, newHeight);
}

void WzGsViewImpl::zoomWindow(const WzGePoint2d& lowerLeft, const WzGePoint2d& upperRight)
{
    if (!camFinite(lowerLeft) || !camFinite(upperRight)) return;
    const WzGeMatrix3d proj = projectionMatrix();
    const double z = isPerspective() ? proj(2, 3) : 0.0;
    WzGeMatrix3d inv;
    // The inverse leads from device coordinates back to eye space. It fails when, for example, the
    // viewport has no width; the error is reported and the view stays as it was.
    if (!gsInverse4(screenMatrix() * proj, inv))
    {
        WzGeSettings::errorHandler(eDegenerateGeometry);
        return;
    }
    WzGePoint3d p1 = camProject(inv, WzGePoint3d(lowerLeft.x, lowerLeft.y, z));
    WzGePoint3d p2 = camProject(inv, WzGePoint3d(upperRight.x, upperRight.y, z));
    if (isPerspective())
    {
        p1.transformBy(eyeToWorld());
        p2.transformBy(eyeToWorld());
        // zoomExtents takes a box along the world axes, so the two corners are sorted per axis. In
        // a tilted view that box can cover more than the window picked.
        zoomExtents(WzGePoint3d(std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::min(p1.z, p2.z)),
                    WzGePoint3d(std::max(p1.x, p2.x), std::max(p1.y, p2.y), std::max(p1.z, p2.z)));
        return;
    }
    const double w = std::fabs(p2.x - p1.x), h = std::fabs(p2.y - p1.y);
    WzGeVector3d xn, yn;
    eyeAxes(xn, yn);
    // The corners are in eye space, whose origin is the target, so the window's centre is the
    // shift itself: x from -5 to 1 gives w = 6 and a shift of -2 along x.
    const WzGeVector3d shift = xn * (std::min(p1.x, p2.x) + w / 2.0) + yn * (std::min(p1.y, p2.y) + h / 2.0);
    if (!camFinite(shift) || !(w > 0.0 || h > 0.0)) return;
    zoomToField(shift, w, h);
}

// --- visibility tests ------------------------------------------------------------------------------

namespace
{
// The planes of the perspective view's frustum as (normal, offset) in world
// space, normals pointing out; a point is outside a plane when n.p - d > tol.
struct CamPlane
{
    WzGeVector3d n;
    double d;
};

int camFrustumPlanes(const WzGsViewImpl& v, CamPlane planes[4])
{
    const double f = v.focalLength();
    // The frustum starts at the viewpoint given by the focal length, as in perspectiveMatrix, and
    // not at the stored camera position, which may be at another distance.
    const WzGePoint3d apex = v.target() + v.eyeVector() * f;
    WzGeVector3d side, up;
    v.eyeAxes(side, up);
    const WzGeVector3d dir = -v.eyeVector();
    const double hx = v.effectiveFieldWidth() / 2.0 / f, hy = v.effectiveFieldHeight() / 2.0 / f;
    // The order within each pair makes the cross product point outwards. Looking along -z with up
    // y, the first pair gives (1, 0, hx), which faces right.
    const WzGeVector3d edges[4][2] = {{dir + side * hx, up}, {dir - side * hx, -up}, {dir + up * hy, -side},
                                      {dir - up * hy, side}};
    for (int i = 0; i < 4; ++i)
    {
        WzGeVector3d n = edges[i][0].crossProduct(edges[i][1]);
        n.normalizeGetLength(1e-300);
        planes[i].n = n;
        planes[i].d = n.dotProduct(apex - WzGePoint3d::kOrigin);
    }
    return 4;
}
}  // namespace

bool WzGsViewImpl::pointInView(const WzGePoint3d& point) const
{
    // A box of zero size takes the same path, so points and boxes share clip tests and tolerances.
    return extentsInView(point, point);
}

bool WzGsViewImpl::extentsInView(const WzGePoint3d& minPt, const WzGePoint3d& maxPt) const
{
    WzGeExtents3d eye(minPt, maxPt);
    // The transformed box is again aligned to the axes and may be larger than the original, so the
    // clip and parallel tests can accept a box that lies just outside.
    eye.transformBy(worldToEye());
    // Eye z grows towards the viewer, so a box is cut away only when even its farthest z is in
    // front of the front plane; the back test mirrors this. A box that straddles a plane stays in
    // view.
    if (isFrontClipped() && eye.minPoint().z > m_frontClip + 1e-10) return false;
    if (isBackClipped() && eye.maxPoint().z < m_backClip - 1e-10) return false;
    if (!isPerspective())
    {
        const double w = effectiveFieldWidth() / 2.0 + 1e-10, h = effectiveFieldHeight() / 2.0 + 1e-10;
        return eye.maxPoint().x >= -w && eye.maxPoint().y >= -h && eye.minPoint().x <= w && eye.minPoint().y <= h;
    }
    CamPlane planes[4];
    camFrustumPlanes(*this, planes);
    for (const CamPlane& pl : planes)
    {
        // The corner farthest along the inward direction.
        const WzGePoint3d c(pl.n.x > 0 ? minPt.x : maxPt.x, pl.n.y > 0 ? minPt.y : maxPt.y,
                            pl.n.z > 0 ? minPt.z : maxPt.z);
        // If even this corner is outside one plane, the whole box is. A box near a frustum edge
        // that no single plane excludes is still reported as in view.
        if (pl.n.dotProduct(c - WzGePoint3d::kOrigin) - pl.d > 1e-10) return false;
    }
    return true;
}
