// The view's clip region (device polygons), its clip boundary record and its
// culling volume.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "geometry/base/WzGeSettings.h"
#include "graphics/gs/WzGsHelpers.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"

namespace
{
// Whether the ray from p along +x crosses the edge a-b (half-open in y, so a
// vertex on the ray counts once).
bool clipRayCrosses(const WzGePoint2d& p, const WzGePoint2d& a, const WzGePoint2d& b) noexcept
{
    // An edge with both ends on the same side of the ray is skipped, which also drops horizontal
    // edges, so the division by b.y - a.y below never sees zero.
    if ((a.y > p.y) == (b.y > p.y)) return false;
    // Interpolates the edge at the height of p: for a = (0, 0), b = (4, 2) and p.y = 1 this gives
    // 0 + 1/2 * 4 = 2.
    const double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
    // The tolerance lets a crossing slightly behind p still count, so a point lying on a
    // right-hand edge is taken as inside.
    return x >= p.x - WzGeSettings::defaultTolerance.pointValue;
}

// Even-odd test: each crossed edge flips the state, and an odd number of crossings means inside.
// The modulo closes the outline, so the first point need not be repeated at the end.
bool clipInsidePolygon(const WzGePoint2d& p, const WzGePoint2d* pts, std::size_t n) noexcept
{
    bool inside = false;
    for (std::size_t i = 0; i < n; ++i)
        if (clipRayCrosses(p, pts[i], pts[(i + 1) % n])) inside = !inside;
    return inside;
}

// The total of the counts when every count is non-negative and the total
// equals the number of points; -1 otherwise.
std::int64_t clipCheckedTotal(std::int32_t numPolygons, const std::int32_t* pCounts, std::size_t numPoints) noexcept
{
    // Null counts are accepted only together with zero polygons.
    if (numPolygons < 0 || (numPolygons > 0 && !pCounts)) return -1;
    // Summed in 64 bits, since two large 32-bit counts could already overflow their own type.
    std::int64_t total = 0;
    for (std::int32_t i = 0; i < numPolygons; ++i)
    {
        if (pCounts[i] < 0) return -1;
        total += pCounts[i];
    }
    // Counts {4, 3} with 7 points give 7, with 6 points -1. No polygons and no points give 0,
    // which is valid and stands for an empty region.
    return total == static_cast<std::int64_t>(numPoints) ? total : -1;
}

// A culling volume of a registered class, by name: WzError 255 while the class
// is not registered.
template <class T>
WzSmartPtr<T> clipCreateVolume(const char16_t* className)
{
    // A missing dictionary, a missing entry and an entry that is no class all end as a null
    // pClass, and so in the same error.
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    const WzRxObjectPtr pEntry = pDict ? pDict->getAt(WzString(className)) : WzRxObjectPtr();
    auto* pClass = dynamic_cast<WzRxClass*>(pEntry.get());
    if (!pClass) rxThrowNotInitialized();
    const WzRxObjectPtr pObject = rxCreateObjectOf(pClass);
    // A class registered by name, without a way to make one, is as good as missing.
    if (!pObject) rxThrowNotInitialized();
    auto* p = dynamic_cast<T*>(pObject.get());
    if (!p) rxThrowNotThatKindOfClass(pObject.get(), pClass);
    return WzSmartPtr<T>(p);
}
}  // namespace

// Replaces the whole region. The points of all polygons lie one after another in a single array,
// and the counts tell where each polygon ends. Zero polygons remove the region.
void WzGsViewImpl::setViewportClipRegion(std::int32_t numPolygons, const std::int32_t* pCounts,
                                         const WzGePoint2d* pPoints, std::size_t numPoints)
{
    if (clipCheckedTotal(numPolygons, pCounts, numPoints) < 0 || (numPoints > 0 && !pPoints))
        throw WzError(eInvalidInput);
    // An unchanged region returns early and spares the invalidation. The comparison is bytewise,
    // so 0.0 against -0.0 counts as a change. The zero checks keep null pointers away from memcmp.
    if (static_cast<std::size_t>(numPolygons) == m_clipCounts.size() && numPoints == m_clipPoints.size() &&
        (numPolygons == 0 || std::memcmp(pCounts, m_clipCounts.data(), m_clipCounts.size() * sizeof(std::int32_t)) == 0) &&
        (numPoints == 0 || std::memcmp(pPoints, m_clipPoints.data(), numPoints * sizeof(WzGePoint2d)) == 0))
        return;
    m_clipCounts.assign(pCounts, pCounts + numPolygons);
    // The swap releases the storage, which assigning an empty range would keep as capacity.
    if (numPoints == 0)
        std::vector<WzGePoint2d>().swap(m_clipPoints);
    else
        m_clipPoints.assign(pPoints, pPoints + numPoints);
    invalidate();
}

void WzGsViewImpl::setViewportClipRegion(std::int32_t numPolygons, const std::int32_t* pCounts,
                                         const WzGsDCPoint* pPoints, std::size_t numPoints)
{
    // Checked here as well as in the overload called below, because the conversion loop reads
    // pPoints before that call.
    if (clipCheckedTotal(numPolygons, pCounts, numPoints) < 0 || (numPoints > 0 && !pPoints))
        throw WzError(eInvalidInput);
    std::vector<WzGePoint2d> points(numPoints);
    for (std::size_t i = 0; i < numPoints; ++i) points[i] = WzGePoint2d(pPoints[i].x, pPoints[i].y);
    setViewportClipRegion(numPolygons, pCounts, points.data(), numPoints);
}

void WzGsViewImpl::viewportClipRegion(std::vector<std::int32_t>& counts, std::vector<WzGePoint2d>& points) const
{
    counts = m_clipCounts;
    points = m_clipPoints;
}

void WzGsViewImpl::viewportClipRegion(std::vector<std::int32_t>& counts, std::vector<WzGsDCPoint>& points) const
{
    counts = m_clipCounts;
    points.resize(m_clipPoints.size());
    // Saturating, so that a point far outside still clips on its side
    // instead of dropping the whole region.
    for (std::size_t i = 0; i < m_clipPoints.size(); ++i)
        points[i] = {gsRoundToInt(m_clipPoints[i].x), gsRoundToInt(m_clipPoints[i].y)};
}

bool WzGsViewImpl::pointInViewport(const WzGePoint2d& point) const
{
    // With a region set, the polygons alone decide and the screen rectangle is not consulted.
    if (!m_clipCounts.empty())
    {
        std::size_t start = 0;
        int hits = 0;
        for (std::int32_t c : m_clipCounts)
        {
            const std::size_t n = static_cast<std::size_t>(c);
            if (n > 0 && clipInsidePolygon(point, m_clipPoints.data() + start, n)) ++hits;
            start += n;
        }
        // Even-odd across polygons too: a point inside an outer polygon and a hole within it has 2
        // hits and is outside, one inside the outer polygon only has 1 and is inside.
        return (hits & 1) != 0;
    }
    // The corners may come in either order, hence the min and max. Points on the border count as
    // inside.
    WzGsDCPoint a, b;
    screenRectRounded(a, b);
    return std::min(a.x, b.x) <= point.x && point.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= point.y &&
           point.y <= std::max(a.y, b.y);
}

// --- clip boundary ---------------------------------------------------------------------------------

void WzGsViewImpl::setViewportClipBoundary(const WzGiClipBoundary* pBoundary, const WzGiAbstractClipBoundary* pAbstract)
{
    // A null boundary removes the stored one, whatever pAbstract holds.
    if (!pBoundary)
    {
        m_clipBoundary.reset();
        return;
    }
    // The point array is shared with the given record; the abstract boundary
    // is copied by its own copy operation.
    auto pCopy = std::make_shared<StoredClipBoundary>();
    pCopy->record = *pBoundary;
    if (pAbstract) pCopy->abstractBoundary = pAbstract->clone();
    // The view clips to the boundary; its outline is the viewport border's business.
    pCopy->record.m_bDrawBoundary = false;
    // Stored only once complete, so an exception from clone() leaves the previous boundary in
    // place.
    m_clipBoundary = std::move(pCopy);
}

const WzGiClipBoundary* WzGsViewImpl::viewportClipBoundary(const WzGiAbstractClipBoundary** ppAbstract) const
{
    // Both pointers refer to the view's own record, so callers must not keep them past the next
    // setViewportClipBoundary.
    if (ppAbstract) *ppAbstract = m_clipBoundary ? m_clipBoundary->abstractBoundary.get() : nullptr;
    return m_clipBoundary ? &m_clipBoundary->record : nullptr;
}

// --- culling volume --------------------------------------------------------------------------------

void WzGsViewImpl::updateCullingVolume()
{
    // Without device support the volume is dropped yet flagged as current; cullingVolumeIntersects
    // then accepts every box.
    if (!m_pDevice || !(m_pDevice->flags() & kGsDeviceCullingVolumes))
    {
        m_flags |= kGsViewCullingVolumeCurrent;
        m_cullingVolume = nullptr;
        return;
    }
    const std::uint32_t cf = m_clientInfo.flags;
    // A nested, non-perspective view derives its volume from the overall view's. If there is no
    // such view, or it has no volume yet, control falls through to the view's own camera below.
    if ((cf & kGsClientNestedViewport) && !(cf & kGsClientOverallView) && !isPerspective())
    {
        WzGsViewImpl* pOverall = m_pDevice->firstViewWithClientFlag2();
        if (pOverall && pOverall->m_cullingVolume)
        {
            // A copy is transformed, so the overall view keeps its own volume.
            const WzRxObjectPtr pCopyObject = pOverall->m_cullingVolume->copyVolume();
            auto* pCopy = dynamic_cast<WzGsCullingVolume*>(pCopyObject.get());
            if (!pCopy) rxThrowNotThatKindOfClass(pCopyObject.get(), nullptr);
            auto scaledEye = [](const WzGsViewImpl& v) {
                WzGeMatrix3d m;
                m.setCoordSystem(v.m_position, v.m_xVector * v.effectiveFieldWidth(),
                                 v.m_upVector * v.effectiveFieldHeight(), v.m_eyeVector);
                return m;
            };
            auto area = [](const WzGsViewImpl& v, double& w, double& h) {
                WzGePoint2d a, b;
                v.screenRect(a, b);
                w = b.x - a.x;
                h = b.y - a.y;
                // Maps a unit square centred on the origin to the screen rectangle: for x from 100
                // to 300 the scale is 200 and the offset 200, so -0.5 lands on 100 and 0.5 on 300.
                WzGeMatrix3d m;
                m(0, 0) = w;
                m(1, 1) = h;
                m(0, 3) = (a.x + b.x) / 2.0;
                m(1, 3) = (a.y + b.y) / 2.0;
                return m;
            };
            double ow, oh, w, h;
            const WzGeMatrix3d A = area(*pOverall, ow, oh);
            const WzGeMatrix3d B = area(*this, w, h);
            if (w != 0.0 && h != 0.0)
            {
                const WzGeMatrix3d O = scaledEye(*pOverall).inverse();
                // The inverse of B written out, which is why zero width or height is excluded
                // above. With the same numbers, 300 becomes 300/200 - 200/200 = 0.5.
                WzGeMatrix3d Binv;
                Binv(0, 0) = 1.0 / w;
                Binv(1, 1) = 1.0 / h;
                Binv(0, 3) = -B(0, 3) / w;
                Binv(1, 3) = -B(1, 3) / h;
                // Read from right to left: overall world to its unit field, to screen, to this
                // view's unit field, to this view's world. The volume thus covers the same screen
                // area as the overall view's.
                pCopy->transformBy(scaledEye(*this) * Binv * A * O);
                m_cullingVolume = pCopy;
                WzGePoint2d a, b, oa, ob;
                screenRect(a, b);
                pOverall->screenRect(oa, ob);
                // The copied volume covers this view completely only if its rectangle lies within
                // the overall one; otherwise the current flag is cleared although a volume is set.
                const bool within = a.x >= oa.x && a.y >= oa.y && b.x <= ob.x && b.y <= ob.y;
                if (within)
                    m_flags |= kGsViewCullingVolumeCurrent;
                else
                    m_flags &= ~kGsViewCullingVolumeCurrent;
            }
            else
            {
                m_flags |= kGsViewCullingVolumeCurrent;
            }
            return;
        }
    }
    double ew, eh;
    effectiveField(ew, eh);
    if (isPerspective())
    {
        // An existing volume of the right kind is reused and only gets new parameters. The kind
        // check is also what makes the static_cast below valid.
        if (!m_cullingVolume || m_cullingVolume->kind() != WzGsCullingVolume::kFrustum)
            m_cullingVolume = WzGsCullingVolumePtr(clipCreateVolume<WzGsFrustumCullingVolume>(u"WzGsFrustumCullingVolume").get());
        const double f = focalLength();
        // The eye sits at focal length f from the target along the eye vector and looks back,
        // hence the negated direction. The field angle follows from the field height: eh = 2 and f
        // = 1 give 2 * atan(1), or 90 degrees.
        static_cast<WzGsFrustumCullingVolume*>(m_cullingVolume.get())
            ->set(m_target + m_eyeVector * f, -m_eyeVector, m_upVector, 2.0 * std::atan(eh / f / 2.0), viewportAspect(),
                  4, f, 1e20);
    }
    else
    {
        if (!m_cullingVolume || m_cullingVolume->kind() != WzGsCullingVolume::kOrtho)
            m_cullingVolume = WzGsCullingVolumePtr(clipCreateVolume<WzGsOrthoCullingVolume>(u"WzGsOrthoCullingVolume").get());
        static_cast<WzGsOrthoCullingVolume*>(m_cullingVolume.get())->set(m_position, -m_eyeVector, m_upVector, ew, eh);
    }
    m_flags |= kGsViewCullingVolumeCurrent;
}

// Without a volume nothing can be ruled out, so every box is reported as intersecting.
bool WzGsViewImpl::cullingVolumeIntersects(const WzGeExtents3d& box) const
{
    return m_cullingVolume ? m_cullingVolume->intersects(box) : true;
}

std::int32_t WzGsViewImpl::cullingVolumeClassify(const WzGeExtents3d& box) const
{
    return m_cullingVolume ? m_cullingVolume->classify(box) : 2;
}

// Changes the volume in place and leaves the current flag as it was.
void WzGsViewImpl::transformCullingVolume(const WzGeMatrix3d& m)
{
    if (m_cullingVolume) m_cullingVolume->transformBy(m);
}
