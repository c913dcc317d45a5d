/*
 * Decides whether boxes, spheres and bound blocks lie outside, across or wholly inside a view
 * volume, answering 0, 1 or 2. The parallel volume is held as an axis-aligned rectangle or as an
 * oriented block, the perspective one as up to six planes facing inwards. Both are set up from a
 * camera, may then be moved by a matrix, and are asked through classify or intersects. Input that
 * gives no usable volume turns culling off rather than hiding geometry, and a primitive that just
 * touches a boundary does not count as outside.
 */
#include "graphics/gs/culling/WzGsCullingVolumeImpl.h"

#include <algorithm>
#include <cmath>

#include "runtime/errors/WzError.h"

WzRxObjectPtr wzGsCreateOrthoCullingVolume()
{
    return rxCreateCounted<WzGsOrthoCullingVolumeImpl>();
}

WzRxObjectPtr wzGsCreateFrustumCullingVolume()
{
    return rxCreateCounted<WzGsFrustumCullingVolumeImpl>();
}

namespace
{
bool cullFinite(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The unit vector, or false when it has no direction.
bool cullUnit(const WzGeVector3d& v, WzGeVector3d& out)
{
    const double len = v.length();
    // The negated comparison refuses a NaN length together with a zero one.
    if (!(len > 1e-300) || !std::isfinite(len)) return false;
    out = WzGeVector3d(v.x / len, v.y / len, v.z / len);
    return true;
}

// Along x, y and z, the one-sided distances and ranges, in frame (s, u, d).
struct CullFrame
{
    WzGeVector3d d, u, s;
    // Fails when either vector has no direction or when up runs along the direction, since their
    // cross product is then zero. With direction (0,0,-1) and up (0,1,0), s is (1,0,0), the
    // right-hand side of the view. Up is normalised but not made perpendicular to the direction.
    bool make(const WzGeVector3d& direction, const WzGeVector3d& up)
    {
        return cullUnit(direction, d) && cullUnit(up, u) && cullUnit(d.crossProduct(u), s);
    }
};

std::int32_t cullWorst(std::int32_t a, std::int32_t b)
{
    // The codes are ordered 0 apart, 1 across, 2 inside, so the smaller one is the stricter
    // verdict.
    return std::min(a, b);
}

// Sphere against a rectangle given by the centre's offsets from it and its
// half-lengths: 0 apart, 1 across, 2 inside.
std::int32_t cullSphereInField(const double offsets[2], const double halves[2], double radius)
{
    // Sums the squared overshoot past each edge, which is the squared distance to the nearest
    // point of the rectangle. With halves 5 and 5, offsets 8 and 9 overshoot by 3 and 4, giving
    // 25: a radius of 5 still touches, 4.9 is apart.
    double d2 = 0.0;
    for (int k = 0; k < 2; ++k)
    {
        const double out = std::fabs(offsets[k]) - halves[k];
        if (out > 0.0) d2 += out * out;
    }
    if (d2 > radius * radius) return 0;
    // Inside needs the whole radius to fit between the centre and the nearest edge on both axes;
    // an exact fit counts as inside.
    for (int k = 0; k < 2; ++k)
        if (radius > halves[k] - std::fabs(offsets[k])) return 1;
    return 2;
}
}  // namespace

// --- planes ---------------------------------------------------------------------------------

std::int32_t WzGsCullingPlane::classifyBox(const WzGeExtents3d& box) const
{
    const WzGePoint3d& lo = box.minPoint();
    const WzGePoint3d& hi = box.maxPoint();
    // Only two corners matter: the one furthest along the normal and the one opposite. If the
    // first is behind the plane the whole box is; if the second is in front the whole box is. For
    // a plane at x = 0 facing +x, a box from x = -1 to 3 gives distances 3 and -1, so it is
    // across.
    const WzGePoint3d positive(normal.x > 0 ? hi.x : lo.x, normal.y > 0 ? hi.y : lo.y, normal.z > 0 ? hi.z : lo.z);
    const WzGePoint3d negative(normal.x > 0 ? lo.x : hi.x, normal.y > 0 ? lo.y : hi.y, normal.z > 0 ? lo.z : hi.z);
    if (distance(positive) < 0.0) return 0;
    return distance(negative) >= 0.0 ? 2 : 1;
}

std::int32_t WzGsCullingPlane::classifyBlock(const WzGeBoundBlock3d& block) const
{
    WzGePoint3d base;
    WzGeVector3d axes[3];
    block.get(base, axes[0], axes[1], axes[2]);
    const WzGePoint3d centre = base + (axes[0] + axes[1] + axes[2]) * 0.5;
    // Half the block's extent along the normal, summed over its three edges. The block then
    // reaches from s - r to s + r, so comparing the centre's distance with r replaces testing
    // eight corners.
    double r = 0.0;
    for (const WzGeVector3d& a : axes)
    {
        const double len = a.length();
        // An edge with no length adds nothing and would otherwise be divided by zero.
        if (len > 1e-300) r += std::fabs(normal.dotProduct(a / len)) * len * 0.5;
    }
    const double s = distance(centre);
    if (s >= r) return 2;
    return s >= -r ? 1 : 0;
}

bool WzGsCullingPlane::transformBy(const WzGeMatrix3d& m)
{
    // A point of the plane moves with the matrix; the normal with its
    // inverse transpose.
    const WzGePoint3d p(-constant * normal.x, -constant * normal.y, -constant * normal.z);
    // Only the linear part may act on the normal, so the translation is cleared first. Under a
    // scale of 2 along x, a normal along (1,1,0) turns towards (0.5,1,0), which the plain matrix
    // would get wrong. The plane stays unchanged whenever false is returned.
    WzGeMatrix3d linear = m;
    linear.entry[0][3] = linear.entry[1][3] = linear.entry[2][3] = 0.0;
    if (linear.isSingular()) return false;
    const WzGeMatrix3d inverseTranspose = linear.inverse().transpose();
    WzGeVector3d n;
    if (!cullUnit(inverseTranspose.multiplyVector(normal), n)) return false;
    *this = through(m.multiplyPoint(p), n);
    return true;
}

// --- the parallel volume ---------------------------------------------------------------------

void WzGsOrthoCullingVolumeImpl::set(const WzGePoint3d& target, const WzGeVector3d& direction,
                                     const WzGeVector3d& up, double width, double height)
{
    CullFrame f;
    // Set anew on each call, so a good camera ends the state a bad one left. The negated
    // comparisons also catch NaN sizes.
    m_cullsNothing = !(width > 0.0) || !(height > 0.0) || !std::isfinite(width) || !std::isfinite(height) ||
                     !cullFinite(target) || !f.make(direction, up);
    if (m_cullsNothing) return;
    const double w = width / 2.0, h = height / 2.0;
    // A view along z with up along y needs only a rectangle, which makes box tests plain
    // comparisons. Target (10,5), width 4 and height 2 give x from 8 to 12 and y from 4 to 6.
    if (direction.isParallelTo(WzGeVector3d::kZAxis) && up.isParallelTo(WzGeVector3d::kYAxis))
    {
        m_form = 0;
        m_minX = target.x - w;
        m_minY = target.y - h;
        m_maxX = target.x + w;
        m_maxY = target.y + h;
        m_depth = target.z;
        return;
    }
    m_form = 1;
    // The block is one unit deep, centred on the target. That depth limits nothing, because the
    // tests use its first two axes only.
    m_block.set(target - f.s * w - f.u * h - f.d * 0.5, f.s * width, f.u * height, f.d);
}

void WzGsOrthoCullingVolumeImpl::transformBy(const WzGeMatrix3d& m)
{
    if (m_cullsNothing) return;
    if (!m.isFinite())
    {
        m_cullsNothing = true;
        return;
    }
    if (m_form == 0)
    {
        const double t = WzGeTolerance().pointValue;
        const WzGeVector3d c0(m(0, 0), m(1, 0), m(2, 0)), c1(m(0, 1), m(1, 1), m(2, 1)), c2(m(0, 2), m(1, 2), m(2, 2));
        // The rectangle survives only a matrix that scales along x and y and translates: x and y
        // must keep their lines, z must stay the unit z axis and the bottom row must be 0, 0, 0, 1
        // within tolerance.
        const bool keepsPlane = c0.isParallelTo(WzGeVector3d::kXAxis) && c1.isParallelTo(WzGeVector3d::kYAxis) &&
                                c2.isEqualTo(WzGeVector3d::kZAxis) && std::fabs(m(3, 0)) <= t &&
                                std::fabs(m(3, 1)) <= t && std::fabs(m(3, 2)) <= t && std::fabs(m(3, 3) - 1.0) <= t;
        if (keepsPlane)
        {
            // With a scale of -2 and a shift of 1, x from 0 to 3 maps to 1 and -5, which the min
            // and max below store as -5 to 1.
            const double x0 = m_minX * m(0, 0) + m(0, 3), x1 = m_maxX * m(0, 0) + m(0, 3);
            const double y0 = m_minY * m(1, 1) + m(1, 3), y1 = m_maxY * m(1, 1) + m(1, 3);
            // A mirroring scale keeps the rectangle ordered.
            m_minX = std::min(x0, x1);
            m_maxX = std::max(x0, x1);
            m_minY = std::min(y0, y1);
            m_maxY = std::max(y0, y1);
            m_depth += m(2, 3);
            return;
        }
        // Any other matrix turns the rectangle into a block around its depth. The volume then
        // stays a block until it is set again or copied over.
        m_block.set(WzGePoint3d(m_minX, m_minY, m_depth - 0.5), WzGePoint3d(m_maxX, m_maxY, m_depth + 0.5));
        m_form = 1;
    }
    WzGePoint3d base;
    WzGeVector3d a1, a2, a3;
    m_block.get(base, a1, a2, a3);
    // The base moves as a point, translation included; the axes are directions with lengths and
    // must not be translated.
    base = m.multiplyPoint(base);
    a1 = m.multiplyVector(a1);
    a2 = m.multiplyVector(a2);
    a3 = m.multiplyVector(a3);
    m_block.set(base, a1, a2, a3);
    if (a1.isCodirectionalTo(WzGeVector3d::kXAxis) && a2.isCodirectionalTo(WzGeVector3d::kYAxis) &&
        a3.isCodirectionalTo(WzGeVector3d::kZAxis))
        m_block.setToBox(true);
}

// The four sides face inwards, in the order low first axis, low second axis, high first axis, high
// second axis. There is no near or far plane, so depth along the view does not cull.
void WzGsOrthoCullingVolumeImpl::boundaryPlanes(WzGsCullingPlane planes[4]) const
{
    if (m_form == 0)
    {
        const WzGePoint3d lo(m_minX, m_minY, 0.0), hi(m_maxX, m_maxY, 0.0);
        planes[0] = WzGsCullingPlane::through(lo, WzGeVector3d::kXAxis);
        planes[1] = WzGsCullingPlane::through(lo, WzGeVector3d::kYAxis);
        planes[2] = WzGsCullingPlane::through(hi, -WzGeVector3d::kXAxis);
        planes[3] = WzGsCullingPlane::through(hi, -WzGeVector3d::kYAxis);
        return;
    }
    WzGePoint3d base;
    WzGeVector3d a1, a2, a3, s, u;
    m_block.get(base, a1, a2, a3);
    // An axis collapsed to no length has no direction; a world axis takes its place so that the
    // plane still has a unit normal.
    if (!cullUnit(a1, s)) s = WzGeVector3d::kXAxis;
    if (!cullUnit(a2, u)) u = WzGeVector3d::kYAxis;
    planes[0] = WzGsCullingPlane::through(base, s);
    planes[1] = WzGsCullingPlane::through(base, u);
    planes[2] = WzGsCullingPlane::through(base + a1, -s);
    planes[3] = WzGsCullingPlane::through(base + a2, -u);
}

// Gives the sphere test a common view of both forms: the point's offset from the centre along the
// two field axes, and the half-lengths. For x from 2 to 6 and a point at x = 9, the offset is 5
// and the half-length 2.
void WzGsOrthoCullingVolumeImpl::fieldFrame(const WzGePoint3d& p, double offsets[2], double halves[2]) const
{
    if (m_form == 0)
    {
        offsets[0] = p.x - (m_minX + m_maxX) / 2.0;
        offsets[1] = p.y - (m_minY + m_maxY) / 2.0;
        halves[0] = (m_maxX - m_minX) / 2.0;
        halves[1] = (m_maxY - m_minY) / 2.0;
        return;
    }
    WzGePoint3d base;
    WzGeVector3d a[3];
    m_block.get(base, a[0], a[1], a[2]);
    const WzGePoint3d centre = base + (a[0] + a[1] + a[2]) * 0.5;
    for (int k = 0; k < 2; ++k)
    {
        const double len = a[k].length();
        halves[k] = len / 2.0;
        // A collapsed axis yields zero for both values, so it cannot put a sphere apart, but any
        // positive radius keeps it from counting as inside.
        offsets[k] = len > 1e-300 ? (p - centre).dotProduct(a[k] / len) : 0.0;
    }
}

std::int32_t WzGsOrthoCullingVolumeImpl::classify(const WzGsCullingPrimitive& primitive) const
{
    // This comes before the switch, so an unusable volume reports inside for any kind of
    // primitive.
    if (m_cullsNothing) return 2;
    switch (primitive.kind)
    {
    case WzGsCullingPrimitive::kBox:
    {
        const WzGeExtents3d& b = primitive.extents;
        if (m_form == 0)
        {
            const WzGePoint3d& lo = b.minPoint();
            const WzGePoint3d& hi = b.maxPoint();
            // Touching edges overlap: only a strict gap is disjoint.
            if (hi.x < m_minX || lo.x > m_maxX || hi.y < m_minY || lo.y > m_maxY) return 0;
            if (lo.x >= m_minX && hi.x <= m_maxX && lo.y >= m_minY && hi.y <= m_maxY) return 2;
            return 1;
        }
        WzGsCullingPlane planes[4];
        boundaryPlanes(planes);
        // Starts as inside and is lowered by each plane. A box off a corner of the volume may lie
        // outside without being wholly behind one plane; it then counts as across, which keeps it
        // drawn.
        std::int32_t result = 2;
        for (const WzGsCullingPlane& p : planes)
            result = cullWorst(result, p.classifyBox(b));
        return result;
    }
    case WzGsCullingPrimitive::kSphere:
    {
        double offsets[2], halves[2];
        fieldFrame(primitive.center, offsets, halves);
        return cullSphereInField(offsets, halves, primitive.radius);
    }
    case WzGsCullingPrimitive::kBoundBlock:
    {
        WzGsCullingPlane planes[4];
        boundaryPlanes(planes);
        std::int32_t result = 2;
        for (const WzGsCullingPlane& p : planes)
            result = cullWorst(result, p.classifyBlock(primitive.boundBlock));
        return result;
    }
    default: return 0;
    }
}

bool WzGsOrthoCullingVolumeImpl::intersects(const WzGsCullingPrimitive& primitive) const
{
    // The kind is checked here because classify answers 2 for an unknown kind while the volume
    // culls nothing.
    if (primitive.kind < WzGsCullingPrimitive::kBox || primitive.kind > WzGsCullingPrimitive::kBoundBlock)
        return false;
    return classify(primitive) != 0;
}

WzRxObjectPtr WzGsOrthoCullingVolumeImpl::copyVolume() const
{
    WzRxObjectPtr pCopy = wzGsCreateOrthoCullingVolume();
    pCopy->copyContentsFrom(this);
    return pCopy;
}

void WzGsOrthoCullingVolumeImpl::copyContentsFrom(const WzRxObject* pSource)
{
    // A null source or one of another class fails the cast and throws before any field has
    // changed.
    const auto* p = dynamic_cast<const WzGsOrthoCullingVolumeImpl*>(pSource);
    if (!p) throw WzError(eNotApplicable);
    m_form = p->m_form;
    m_minX = p->m_minX;
    m_minY = p->m_minY;
    m_maxX = p->m_maxX;
    m_maxY = p->m_maxY;
    m_depth = p->m_depth;
    m_block = p->m_block;
    m_cullsNothing = p->m_cullsNothing;
}

// --- the frustum -------------------------------------------------------------------------------

void WzGsFrustumCullingVolumeImpl::set(const WzGePoint3d& eye, const WzGeVector3d& direction,
                                       const WzGeVector3d& up, double verticalAngle, double aspect,
                                       std::int32_t planes, double nearDistance, double farDistance)
{
    // With no planes counted, classify finds nothing to test and reports the known kinds as
    // inside. A NaN angle lands here too.
    if (!(verticalAngle > 0.0 && verticalAngle < 3.141592653589793))
    {
        m_count = 0;
        return;
    }
    // The field's height is measured at the near distance: an angle of 90 degrees and a near
    // distance of 2 give 4, and an aspect of 1.5 makes the width 6. A near distance of zero or
    // less gives no positive size, which build refuses.
    const double h = 2.0 * std::tan(verticalAngle / 2.0) * nearDistance;
    build(eye, direction, up, h * aspect, h, planes, nearDistance, farDistance);
}

void WzGsFrustumCullingVolumeImpl::setFromHorizontalAngle(const WzGePoint3d& eye, const WzGeVector3d& direction,
                                                          const WzGeVector3d& up, double horizontalAngle,
                                                          bool angleIsAspect, double aspectOrVerticalAngle,
                                                          std::int32_t planes, double nearDistance,
                                                          double farDistance)
{
    const double kPi = 3.141592653589793;
    if (!(horizontalAngle > 0.0 && horizontalAngle < kPi) ||
        (!angleIsAspect && !(aspectOrVerticalAngle > 0.0 && aspectOrVerticalAngle < kPi)))
    {
        m_count = 0;
        return;
    }
    const double w = 2.0 * std::tan(horizontalAngle / 2.0) * nearDistance;
    // The sixth argument is either width over height or a second angle. At 90 degrees and near
    // distance 1 the width is 2, so a ratio of 2 gives height 1.
    const double h =
        angleIsAspect ? w / aspectOrVerticalAngle : 2.0 * std::tan(aspectOrVerticalAngle / 2.0) * nearDistance;
    build(eye, direction, up, w, h, planes, nearDistance, farDistance);
}

void WzGsFrustumCullingVolumeImpl::build(const WzGePoint3d& eye, const WzGeVector3d& direction,
                                         const WzGeVector3d& up, double width, double height, std::int32_t planes,
                                         double nearDistance, double farDistance)
{
    CullFrame f;
    // Geometry is never hidden by a camera that is not a number or has no
    // field: such a volume tests nothing.
    if (!f.make(direction, up) || !cullFinite(eye) || !std::isfinite(width) || !std::isfinite(height) ||
        !(width > 0.0) || !(height > 0.0) || !std::isfinite(nearDistance) || std::isnan(farDistance))
    {
        m_count = 0;
        return;
    }
    // The count selects a prefix of the fixed order four sides, near, far: 4 tests the sides only,
    // 5 adds the near plane, 6 the far one. All six are still filled in below.
    m_count = std::uint32_t(std::clamp(planes, 0, 6));
    const WzGePoint3d n = eye + f.d * nearDistance;
    const WzGePoint3d far = eye + f.d * farDistance;
    // The corners run lower left, lower right, upper right, upper left as seen along the
    // direction. This order makes the cross products below point into the frustum; reversing it
    // would turn the sides outwards.
    const WzGePoint3d c[4] = {n - f.s * (width / 2) - f.u * (height / 2), n + f.s * (width / 2) - f.u * (height / 2),
                              n + f.s * (width / 2) + f.u * (height / 2), n - f.s * (width / 2) + f.u * (height / 2)};
    for (int k = 0; k < 4; ++k)
    {
        const WzGeVector3d a = eye - c[k], b = c[(k + 1) % 4] - c[k];
        WzGeVector3d normal;
        // A side whose eye-to-corner or corner-to-corner edge vanishes has no normal. It is
        // switched off, so the frustum is open there instead of culling by a meaningless plane.
        if (a.length() <= 1e-100 || b.length() <= 1e-100 || !cullUnit(a.crossProduct(b), normal))
        {
            m_planes[k].enabled = false;
            continue;
        }
        m_planes[k] = WzGsCullingPlane::through(c[k], normal);
    }
    m_planes[4] = WzGsCullingPlane::through(n, f.d);
    // An infinite far distance is allowed, but its far point may hold NaN (zero times infinity),
    // so the near point fills the slot and the plane is disabled.
    m_planes[5] = WzGsCullingPlane::through(std::isfinite(farDistance) ? far : n, -f.d);
    m_planes[5].enabled = std::isfinite(farDistance);
}

void WzGsFrustumCullingVolumeImpl::transformBy(const WzGeMatrix3d& m)
{
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (m_planes[i].enabled && !m_planes[i].transformBy(m))
        {
            // A matrix that flattens space: nothing is culled any more.
            m_count = 0;
            // Planes before this one have already moved, but with a count of zero none of them is
            // read again.
            return;
        }
}

std::int32_t WzGsFrustumCullingVolumeImpl::classify(const WzGsCullingPrimitive& primitive) const
{
    // The kind is checked before the planes, so an unknown kind is apart even when no plane is
    // left to test.
    if (primitive.kind < WzGsCullingPrimitive::kBox || primitive.kind > WzGsCullingPrimitive::kBoundBlock) return 0;
    std::int32_t result = 2;
    for (std::uint32_t i = 0; i < m_count; ++i)
    {
        const WzGsCullingPlane& p = m_planes[i];
        if (!p.enabled) continue;
        std::int32_t r;
        if (primitive.kind == WzGsCullingPrimitive::kBox)
            r = p.classifyBox(primitive.extents);
        else if (primitive.kind == WzGsCullingPrimitive::kSphere)
        {
            // For radius 2, a centre at distance -3 is apart, at 1 across and at 2 inside; exactly
            // -2 still touches and is across.
            const double d = p.distance(primitive.center);
            r = d < -primitive.radius ? 0 : (d < primitive.radius ? 1 : 2);
        }
        else
            r = p.classifyBlock(primitive.boundBlock);
        // Being wholly behind one inward-facing plane settles it, so the remaining planes need no
        // test.
        if (r == 0) return 0;
        result = cullWorst(result, r);
    }
    return result;
}

bool WzGsFrustumCullingVolumeImpl::intersects(const WzGsCullingPrimitive& primitive) const
{
    if (primitive.kind < WzGsCullingPrimitive::kBox || primitive.kind > WzGsCullingPrimitive::kBoundBlock)
        return false;
    return classify(primitive) != 0;
}

WzRxObjectPtr WzGsFrustumCullingVolumeImpl::copyVolume() const
{
    WzRxObjectPtr pCopy = wzGsCreateFrustumCullingVolume();
    pCopy->copyContentsFrom(this);
    return pCopy;
}

void WzGsFrustumCullingVolumeImpl::copyContentsFrom(const WzRxObject* pSource)
{
    const auto* p = dynamic_cast<const WzGsFrustumCullingVolumeImpl*>(pSource);
    if (!p) throw WzError(eNotApplicable);
    // Planes past the count are not copied; they are not read until build fills all six again.
    m_count = p->m_count;
    for (std::uint32_t i = 0; i < m_count; ++i)
        m_planes[i] = p->m_planes[i];
}
