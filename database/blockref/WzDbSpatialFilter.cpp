// Spatial filters: the clip of a block reference, its filing, the record
// drawing is given and the keyhole polygon of an inverted clip.

#include "database/blockref/WzDbSpatialFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbSpatialIndex.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/tess/WzGePolygonPredicates.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbFilter, WzDbObject, AcDbFilter)
WZ_DB_DEFINE_MEMBERS(WzDbSpatialFilter, WzDbFilter, AcDbSpatialFilter)
WZ_DB_DEFINE_CREATOR(AcDbSpatialFilter, &WzDbSpatialFilter::pseudoConstructor)

namespace
{
WzDbSpatialFilterImpl* filterRecord(const WzDbObject* p)
{
    return static_cast<WzDbSpatialFilterImpl*>(WzDbObjectImpl::getImpl(p));
}
WzDbSpatialFilterImpl* filterRead(const WzDbObject* p) { return wzcurves::readable<WzDbSpatialFilterImpl>(p); }
WzDbSpatialFilterImpl* filterWrite(const WzDbObject* p) { return wzcurves::writable<WzDbSpatialFilterImpl>(p); }

constexpr double kKeyholeTolerance = 1e-10;
constexpr double kKeyholeCut = 4e-5;

// One of the three axes of the 3x3 part has no length, or two are parallel.
bool isSingularTransform(const WzGeMatrix3d& m)
{
    WzGeVector3d axes[3];
    for (unsigned c = 0; c < 3; ++c)
        axes[c] = WzGeVector3d(m(0, c), m(1, c), m(2, c));
    for (const WzGeVector3d& a : axes)
        if (!(a.length() > 1e-300)) return true;
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = i + 1; j < 3; ++j)
        {
            const WzGeVector3d cross = axes[i].crossProduct(axes[j]);
            if (!(cross.length() > 1e-300 * axes[i].length() * axes[j].length())) return true;
        }
    return false;
}

WzGeMatrix3d usableTransform(const WzGeMatrix3d& m) { return isSingularTransform(m) ? WzGeMatrix3d() : m; }

void readMatrixRows(WzDbDwgFiler* pFiler, WzGeMatrix3d& m)
{
    WzGeMatrix3d read;
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
            read(r, c) = pFiler->readDouble();
    wzcurves::requireFinite(read.isFinite());
    m = read;
}

void writeMatrixRows(WzDbDwgFiler* pFiler, const WzGeMatrix3d& m)
{
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
            pFiler->writeDouble(m(r, c));
}

// Points of a DWG count of 2RD pairs (128 bits each), checked against the
// record before anything grows.
void readDwgPoints(WzDbDwgFiler* pFiler, std::int64_t count, WzArray<WzGePoint2d>& points)
{
    points.clear();
    if (count <= 0) return;
    if (std::uint64_t(count) > pFiler->bitsLeft() / 128) throw WzError(eObjectImproperlyRead);
    for (std::int64_t i = 0; i < count; ++i)
    {
        const WzGePoint2d q = pFiler->readRawPoint2d();
        wzcurves::requireFinite(std::isfinite(q.x) && std::isfinite(q.y));
        points.append(q);
    }
}

double pointDistance(const WzGePoint2d& a, const WzGePoint2d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Distance from p to the segment a-b and the segment's nearest point.
double distanceToEdge(const WzGePoint2d& p, const WzGePoint2d& a, const WzGePoint2d& b, WzGePoint2d& nearest)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = 0.0;
    if (len2 > kKeyholeTolerance * kKeyholeTolerance)
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    nearest = WzGePoint2d(a.x + t * dx, a.y + t * dy);
    return pointDistance(p, nearest);
}

// Where the segment a-b meets the infinite line through o along dir.
bool segmentMeetsLine(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint2d& o, const WzGeVector2d& dir,
                      WzGePoint2d& at)
{
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double denom = ex * dir.y - ey * dir.x;
    if (std::fabs(denom) <= kKeyholeTolerance * std::max(1.0, std::hypot(ex, ey))) return false;
    const double t = ((o.x - a.x) * dir.y - (o.y - a.y) * dir.x) / denom;
    if (t < -kKeyholeTolerance || t > 1.0 + kKeyholeTolerance) return false;
    at = WzGePoint2d(a.x + t * ex, a.y + t * ey);
    return true;
}
} // namespace

// Whether two edges of the closed polygon that are not neighbours meet. The
// edges are swept by x and only those whose boxes overlap are tested, so a
// large simple boundary is decided without testing every pair. Edges that
// all share one x range (a comb) would still be compared pair by pair: past
// kBoundaryPairBudget box comparisons the boundary is taken as crossing
// itself, the answer that sends callers to their bounded general paths.
bool boundaryCrossesItself(const WzGePoint2d* p, std::size_t n, double tol)
{
    if (n <= 3) return false;
    struct Edge
    {
        double minX, maxX, minY, maxY;
        std::size_t index;
    };
    std::vector<Edge> edges;
    edges.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const WzGePoint2d& a = p[i];
        const WzGePoint2d& b = p[(i + 1) % n];
        edges.push_back({std::min(a.x, b.x) - tol, std::max(a.x, b.x) + tol, std::min(a.y, b.y) - tol,
                         std::max(a.y, b.y) + tol, i});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.minX < r.minX; });
    const WzGeTolerance tolerance(tol, tol);
    std::vector<const Edge*> active;
    std::uint64_t budget = kBoundaryPairBudget;
    for (const Edge& e : edges)
    {
        std::size_t kept = 0;
        for (const Edge* a : active)
            if (a->maxX >= e.minX) active[kept++] = a;
        active.resize(kept);
        if (budget < 2 * kept) return true;
        budget -= 2 * kept;
        for (const Edge* a : active)
        {
            if (a->maxY < e.minY || a->minY > e.maxY) continue;
            const std::size_t i = std::min(a->index, e.index), j = std::max(a->index, e.index);
            if (j == i + 1 || (i == 0 && j == n - 1)) continue;
            if (segmentsIntersect(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n], tolerance)) return true;
        }
        active.push_back(&e);
    }
    return false;
}

bool buildKeyholePolygon(const WzArray<WzGePoint2d>& given, const double rectangle[4], WzArray<WzGePoint2d>& output)
{
    output.clear();
    WzArray<WzGePoint2d> b;
    if (given.length() == 2)
    {
        const WzGePoint2d b0 = given[0], b1 = given[1];
        b.append(WzGePoint2d(b0.x, b1.y));
        b.append(b1);
        b.append(WzGePoint2d(b1.x, b0.y));
        b.append(b0);
    }
    else
        b = given;
    const std::size_t n = b.length();
    if (n < 2) return false;
    const WzGePoint2d corners[4] = {{rectangle[0], rectangle[1]},
                                    {rectangle[0], rectangle[3]},
                                    {rectangle[2], rectangle[3]},
                                    {rectangle[2], rectangle[1]}};
    std::size_t f = 0;
    int k = 0;
    double best = std::numeric_limits<double>::max();
    WzGePoint2d q(0.0, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (int edge = 0; edge < 4; ++edge)
        {
            WzGePoint2d nearest;
            const double d = distanceToEdge(b[i], corners[edge], corners[(edge + 1) % 4], nearest);
            if (d < best)
            {
                best = d;
                f = i;
                k = edge;
                q = nearest;
            }
        }
    WzGeVector2d e(corners[(k + 1) % 4].x - corners[k].x, corners[(k + 1) % 4].y - corners[k].y);
    const double eLength = std::hypot(e.x, e.y);
    if (eLength > 0.0) e = WzGeVector2d(e.x / eLength, e.y / eLength);
    const WzGeVector2d across(-e.y, e.x);
    const WzGeVector2d offsets[2] = {WzGeVector2d(-e.x * kKeyholeCut, -e.y * kKeyholeCut),
                                     WzGeVector2d(e.x * kKeyholeCut, e.y * kKeyholeCut)};
    WzGePoint2d h = b[f];
    std::size_t m = 0;
    WzGeVector2d d = offsets[0];
    double nearestCrossing = std::numeric_limits<double>::max();
    for (std::size_t g = 0; g < n; ++g)
        for (const WzGeVector2d& offset : offsets)
        {
            WzGePoint2d x;
            const WzGePoint2d through(b[f].x + offset.x, b[f].y + offset.y);
            if (!segmentMeetsLine(b[g], b[(g + 1) % n], through, across, x)) continue;
            const double distance = pointDistance(x, b[f]);
            if (distance < nearestCrossing)
            {
                nearestCrossing = distance;
                h = x;
                m = g;
                d = offset;
            }
        }
    const WzGePoint2d qd(q.x + d.x, q.y + d.y);
    // The cut re-enters on the closing edge (last point to the first) while
    // it leaves from the first point: the whole boundary comes first, so that
    // no point of it is left out.
    const bool wraps = f == 0 && m + 1 == n && n > 2;
    const std::size_t lastBefore = wraps ? n - 1 : std::min(f, m);
    for (std::size_t i = 0; i <= lastBefore; ++i)
        output.append(b[i]);
    WzGePoint2d ring[4];
    for (int j = 0; j < 4; ++j)
        ring[j] = corners[((k - j) % 4 + 4) % 4];
    const bool entersFirst = m < f || wraps;
    const WzGePoint2d before = entersFirst ? qd : q, after = entersFirst ? q : qd;
    if (pointDistance(before, ring[0]) + pointDistance(ring[3], after) > pointDistance(ring[0], ring[3]))
        std::reverse(ring, ring + 4);
    if (entersFirst)
    {
        output.append(h);
        output.append(qd);
        for (const WzGePoint2d& c : ring)
            output.append(c);
        output.append(q);
        if (!wraps) output.append(b[f]);
    }
    else
    {
        output.append(q);
        for (const WzGePoint2d& c : ring)
            output.append(c);
        output.append(qd);
        output.append(h);
    }
    for (std::size_t i = wraps ? n : std::max(f, m) + 1; i < n; ++i)
        output.append(b[i]);
    std::size_t count = output.length();
    if (count > 1 && pointDistance(output[0], output[count - 1]) <= kKeyholeTolerance) --count;
    if (count <= 2) return false;
    return !boundaryCrossesItself(output.asArrayPtr(), count, kKeyholeTolerance);
}

// --- the filter ---------------------------------------------------------------------------------

WzDbFilter::WzDbFilter(WzDbObjectImpl* pImpl) noexcept : WzDbObject(pImpl) {}

namespace
{
// The filter's subclass holds no fields: what a file has there is passed over.
struct FilterFiledClass
{
    using Impl = WzDbObjectImpl;
    using Rows = wzfields::NoRows;
    static constexpr const char16_t* kMarker = u"AcDbFilter";
};
} // namespace

WZ_FILED_OBJECT_DXF(WzDbFilter, WzDbObject, FilterFiledClass)

WzDbSpatialFilter::WzDbSpatialFilter(WzDbSpatialFilterImpl* pImpl) noexcept : WzDbFilter(pImpl) {}

const WzRxClass* WzDbSpatialFilter::matchingIndexClass() const { return WzDbSpatialIndex::desc(); }

WzSmartPtr<WzDbSpatialFilter> WzDbSpatialFilter::createObject()
{
    return wzCreateObjectWithImpl<WzDbSpatialFilter, WzDbSpatialFilterImpl>();
}

WzRxObjectPtr WzDbSpatialFilter::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

void WzDbSpatialFilter::setDefinition(const WzArray<WzGePoint2d>& points, const WzGeMatrix3d& clipSpace,
                                      double frontDistance, double backDistance, bool enabled)
{
    WzDbSpatialFilterImpl* p = filterWrite(this);
    p->m_clipSpace = clipSpace;
    const WzGeMatrix3d inverse = usableTransform(clipSpace).inverse();
    p->m_origin = WzGePoint3d::kOrigin + inverse.translation();
    p->m_normal = WzGeVector3d(inverse(0, 2), inverse(1, 2), inverse(2, 2));
    p->m_boundary = points;
    p->m_frontOn = frontDistance != 1e300;
    p->m_backOn = backDistance != 1e300;
    p->m_frontDistance = frontDistance;
    p->m_backDistance = backDistance;
    p->m_enabled = enabled;
    p->m_boundaryExtentsValid = false;
    p->m_keyhole.clear();
}

WzArray<WzGePoint2d> WzDbSpatialFilter::boundary() const { return filterRead(this)->m_boundary; }
bool WzDbSpatialFilter::isEnabled() const { return filterRead(this)->m_enabled; }
bool WzDbSpatialFilter::isInverted() const { return filterRead(this)->m_inverted; }
double WzDbSpatialFilter::frontClipDistance() const { return filterRead(this)->m_frontDistance; }
double WzDbSpatialFilter::backClipDistance() const { return filterRead(this)->m_backDistance; }
bool WzDbSpatialFilter::isFrontClipOn() const { return filterRead(this)->m_frontOn; }
bool WzDbSpatialFilter::isBackClipOn() const { return filterRead(this)->m_backOn; }

void WzDbSpatialFilter::setInverted(bool inverted)
{
    WzDbSpatialFilterImpl* p = filterWrite(this);
    p->m_inverted = inverted;
    p->m_keyhole.clear();
}

WzGeMatrix3d WzDbSpatialFilter::clipSpaceTransform() const { return usableTransform(filterRead(this)->m_clipSpace); }

WzGeMatrix3d WzDbSpatialFilter::inverseBlockTransform() const
{
    return usableTransform(filterRead(this)->m_inverseBlock);
}

void WzDbSpatialFilter::setInverseBlockTransform(const WzGeMatrix3d& xform) { filterWrite(this)->m_inverseBlock = xform; }

WzGeExtents3d WzDbSpatialFilter::boundaryExtents() const
{
    WzDbSpatialFilterImpl* p = filterRead(this);
    if (p->m_boundary.length() < 2) throw WzError(eNotInitializedYet);
    if (!p->m_boundaryExtentsValid)
    {
        WzGeExtents3d box(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
        for (const WzGePoint2d& q : p->m_boundary)
            box.addPoint(WzGePoint3d(q.x, q.y, 0.0));
        WzGePoint3d low = box.minPoint(), high = box.maxPoint();
        low.z = p->m_backOn ? p->m_backDistance : -1e300;
        high.z = p->m_frontOn ? p->m_frontDistance : 1e300;
        p->m_boundaryExtents = WzGeExtents3d(low, high);
        p->m_boundaryExtentsValid = true;
    }
    return p->m_boundaryExtents;
}

namespace
{
// The block reference whose extension dictionary holds the filter under
// "ACAD_FILTER": three owners up. Null when the chain is otherwise or the
// reference cannot be opened for read (it is open for write).
WzDbBlockReferencePtr owningReference(const WzDbSpatialFilter* pFilter)
{
    // Each step down must name the object it came up from.
    const WzDbObjectId filterId = pFilter->objectId();
    const WzDbObjectId filtersId = pFilter->ownerId();
    if (filtersId.isNull()) return nullptr;
    const WzDbDictionaryPtr pFilters = tryCast<WzDbDictionary>(filtersId.open(WzDb::kForRead).get());
    if (!pFilters || pFilters->getAt(WzString(u"SPATIAL")) != filterId) return nullptr;
    const WzDbObjectId extId = pFilters->ownerId();
    if (extId.isNull()) return nullptr;
    const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(extId.open(WzDb::kForRead).get());
    if (!pExt || pExt->getAt(WzString(u"ACAD_FILTER")) != filtersId) return nullptr;
    const WzDbObjectId refId = pExt->ownerId();
    if (refId.isNull()) return nullptr;
    const WzDbBlockReferencePtr pRef = tryCast<WzDbBlockReference>(refId.open(WzDb::kForRead).get());
    if (!pRef || pRef->extensionDictionary() != extId) return nullptr;
    return pRef;
}
} // namespace

WzArray<WzGePoint2d> WzDbSpatialFilter::invertedBoundary() const
{
    WzDbSpatialFilterImpl* p = filterRead(this);
    if (!p->m_keyhole.isEmpty()) return p->m_keyhole;
    if (p->m_boundary.length() < 2) return p->m_boundary;
    // Round what the owning reference shows, measured as a draw measures it.
    if (const WzDbBlockReferencePtr pRef = owningReference(this))
    {
        buildKeyholeOfReference(pRef.get(), this);
        if (!p->m_keyhole.isEmpty()) return p->m_keyhole;
    }
    const WzGeExtents3d box = boundaryExtents();
    // Round the boundary's own box, widened so that the keyhole keeps what
    // lies near it; what lies further out than the widening is clipped.
    const WzGePoint3d low = box.minPoint(), high = box.maxPoint();
    const double dx = (high.x - low.x) * 0.05, dy = (high.y - low.y) * 0.05;
    const double rectangle[4] = {low.x - dx, low.y - dy, high.x + dx, high.y + dy};
    if (!buildKeyholePolygon(p->m_boundary, rectangle, p->m_keyhole)) p->m_keyhole = p->m_boundary;
    return p->m_keyhole;
}

bool WzDbSpatialFilter::needsKeyhole() const
{
    const WzDbSpatialFilterImpl* p = filterRead(this);
    return p->m_keyhole.isEmpty() && p->m_boundary.length() >= 2;
}

void WzDbSpatialFilter::buildKeyholeAround(const WzGeExtents3d& clipBox) const
{
    if (!needsKeyhole()) return;
    WzDbSpatialFilterImpl* p = filterRead(this);
    WzGePoint3d low = clipBox.minPoint(), high = clipBox.maxPoint();
    for (const WzGePoint2d& q : p->m_boundary)
    {
        low.x = std::min(low.x, q.x), low.y = std::min(low.y, q.y);
        high.x = std::max(high.x, q.x), high.y = std::max(high.y, q.y);
    }
    if (!(low.x <= high.x) || !(low.y <= high.y) || !std::isfinite(low.x) || !std::isfinite(low.y) ||
        !std::isfinite(high.x) || !std::isfinite(high.y))
        return;
    const double rectangle[4] = {low.x, low.y, high.x, high.y};
    if (!buildKeyholePolygon(p->m_boundary, rectangle, p->m_keyhole)) p->m_keyhole = p->m_boundary;
}

bool WzDbSpatialFilter::keyholeIsPlainBoundary() const
{
    WzDbSpatialFilterImpl* p = filterRead(this);
    // Too few points clip nothing anyway.
    if (p->m_boundary.length() < 2) return false;
    const WzArray<WzGePoint2d> keyhole = invertedBoundary();
    if (keyhole.length() != p->m_boundary.length()) return false;
    for (std::size_t i = 0; i < keyhole.length(); ++i)
        if (keyhole[i].x != p->m_boundary[i].x || keyhole[i].y != p->m_boundary[i].y) return false;
    if (!p->m_plainKeyholeWarned)
    {
        p->m_plainKeyholeWarned = true;
        if (WzDbDatabase* pDb = database())
            if (WzDbHostAppServices* pServices = pDb->appServices())
                pServices->warning(
                    WzString(u"Inverted clip: the boundary crosses itself, the reference is drawn unclipped"));
    }
    return true;
}

void WzDbSpatialFilter::clipBoundaryRecord(WzGiClipBoundary& record, bool& enabled, bool plotting) const
{
    const WzDbSpatialFilterImpl* p = filterRead(this);
    record.m_vNormal = p->m_normal;
    record.m_ptPoint = p->m_origin;
    record.m_Points = p->m_inverted ? invertedBoundary() : p->m_boundary;
    record.m_xToClipSpace = usableTransform(p->m_clipSpace);
    record.m_xInverseBlockRefXForm = usableTransform(p->m_inverseBlock);
    record.m_bClippingFront = p->m_frontOn;
    record.m_dFrontClipZ = p->m_frontDistance;
    record.m_bClippingBack = p->m_backOn;
    record.m_dBackClipZ = p->m_backDistance;
    record.m_bDrawBoundary = false;
    if (WzDbDatabase* pDb = database())
    {
        const int frame = pDb->getXCLIPFRAME();
        record.m_bDrawBoundary = plotting ? frame == 1 : frame != 0;
    }
    enabled = p->m_enabled;
}

// --- filing -------------------------------------------------------------------------------------

namespace
{
// What the filter's rows file: the record and what a DXF read keeps between
// groups (the list the next 10 or 12 goes to, the count announced for it,
// how far the 40s are, and a refusal that ends the read).
struct FilterFiling
{
    WzDbSpatialFilterImpl& impl;
    // The filter, for the keyhole of an inverted clip.
    const WzDbSpatialFilter* pFilter;
    WzArray<WzGePoint2d>* pPoints = nullptr;
    std::size_t expected = 0;
    std::size_t next = 0;
    int state40 = 0;
    WzResult result = eOk;
    // Whether a DXF write goes to a file (the inverted flag and the keyhole
    // go only elsewhere).
    bool dxfFileFiler = false;

    // The steps check the numbers where the filter always did.
    static constexpr bool kChecksItsNumbers = true;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
};

void writeDwgPoints(WzDbDwgFiler* pFiler, const WzArray<WzGePoint2d>& points)
{
    pFiler->writeInt16(std::int16_t(points.length()));
    for (const WzGePoint2d& q : points)
        pFiler->writeRawPoint2d(q);
}

// The boundary: DWG a 16-bit count of 2RD pairs; DXF 70 and the 10s. A DXF
// read takes 70 (the boundary) or 170 (the keyhole) as the count of the
// points that follow: a point beyond it is refused with eInvalidIndex, one
// that is not finite ends the read with eObjectImproperlyRead.
struct FilterBoundaryStep
{
    static void readDwg(WzDbDwgFiler* pFiler, FilterFiling& r)
    {
        readDwgPoints(pFiler, std::uint16_t(pFiler->readInt16()), r.impl.m_boundary);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const FilterFiling& r) { writeDwgPoints(pFiler, r.impl.m_boundary); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, FilterFiling& r)
    {
        if (code == 70 || code == 170)
        {
            const std::int16_t n = pFiler->readInt16();
            r.pPoints = code == 70 ? &r.impl.m_boundary : &r.impl.m_keyhole;
            r.expected = n > 0 ? std::size_t(n) : 0;
            r.next = 0;
            r.pPoints->clear();
            return true;
        }
        if (code != 10 && code != 12) return false;
        // Every point is announced by its count: one beyond it is refused.
        if (r.next >= r.expected) throw WzError(eInvalidIndex);
        const WzGePoint2d q = pFiler->readPoint2d();
        if (!std::isfinite(q.x) || !std::isfinite(q.y))
            r.result = eObjectImproperlyRead;
        else
        {
            r.pPoints->append(q);
            ++r.next;
        }
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const FilterFiling& r)
    {
        pFiler->writeInt16(70, std::int16_t(r.impl.m_boundary.length()));
        for (const WzGePoint2d& q : r.impl.m_boundary)
            pFiler->writePoint2d(10, q);
    }
};

// DWG: the normal and the origin, both refused when not finite (DXF: their
// rows, checked at the end).
struct FilterPlaneThen
{
    static void after(WzDbDwgFiler*, FilterFiling& r)
    {
        wzcurves::requireFinite(wzcurves::isFinite(r.impl.m_normal) && wzcurves::isFinite(r.impl.m_origin));
    }
    static void after(WzDbDxfFiler*, FilterFiling&) noexcept {}
};

// The front distance when its clip is on; a DXF 40 before 73 and before
// any other 40.
struct FilterFrontDistanceStep
{
    static void readDwg(WzDbDwgFiler* pFiler, FilterFiling& r)
    {
        r.impl.m_frontDistance = r.impl.m_frontOn ? pFiler->readDouble() : 1e300;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const FilterFiling& r)
    {
        if (r.impl.m_frontOn) pFiler->writeDouble(r.impl.m_frontDistance);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, FilterFiling& r)
    {
        if (code != 40 || r.state40 != 0) return false;
        r.impl.m_frontDistance = pFiler->readDouble();
        r.state40 = 1;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const FilterFiling& r)
    {
        if (r.impl.m_frontOn) pFiler->writeDouble(40, r.impl.m_frontDistance);
    }
};

// A DXF 73 makes the 40s that follow the matrices' rows. In DWG the back
// distance is 1e300 when its clip is off, and both distances are then
// refused when not finite.
struct FilterBackOnThen
{
    static void after(WzDbDwgFiler*, FilterFiling& r)
    {
        if (r.impl.m_backOn) return;
        r.impl.m_backDistance = 1e300;
        wzcurves::requireFinite(std::isfinite(r.impl.m_frontDistance));
    }
    static void after(WzDbDxfFiler*, FilterFiling& r) { ++r.state40; }
};

// The back distance, filed when its clip is on; in DWG both distances are
// then refused when not finite.
struct FilterBackDistanceThen
{
    static void after(WzDbDwgFiler*, FilterFiling& r)
    {
        wzcurves::requireFinite(std::isfinite(r.impl.m_frontDistance) && std::isfinite(r.impl.m_backDistance));
    }
    static void after(WzDbDxfFiler*, FilterFiling&) noexcept {}
};

// The inverse block transform and the clip space: three rows of four each.
// DXF: 24 groups 40 in a run; another group ends them and is read as
// itself; one that is not finite ends the read with eObjectImproperlyRead.
struct FilterMatricesStep
{
    static void readDwg(WzDbDwgFiler* pFiler, FilterFiling& r)
    {
        readMatrixRows(pFiler, r.impl.m_inverseBlock);
        readMatrixRows(pFiler, r.impl.m_clipSpace);
        // The keyhole is read again (or built when drawn) and the extents
        // computed again.
        r.impl.m_keyhole.clear();
        r.impl.m_boundaryExtentsValid = false;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const FilterFiling& r)
    {
        writeMatrixRows(pFiler, r.impl.m_inverseBlock);
        writeMatrixRows(pFiler, r.impl.m_clipSpace);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, FilterFiling& r)
    {
        if (code != 40) return false;
        double values[24];
        int taken = 0;
        values[taken++] = pFiler->readDouble();
        while (taken < 24)
        {
            const int more = pFiler->nextGroupCode();
            if (more != 40)
            {
                if (more != -1) pFiler->pushBackGroup();
                break;
            }
            values[taken++] = pFiler->readDouble();
        }
        for (int i = 0; i < taken; ++i)
        {
            if (!std::isfinite(values[i]))
            {
                r.result = eObjectImproperlyRead;
                return true;
            }
            WzGeMatrix3d& m = i < 12 ? r.impl.m_inverseBlock : r.impl.m_clipSpace;
            m(unsigned(i % 12) / 4, unsigned(i % 4)) = values[i];
        }
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const FilterFiling& r)
    {
        for (const WzGeMatrix3d* m : {&r.impl.m_inverseBlock, &r.impl.m_clipSpace})
            for (unsigned row = 0; row < 3; ++row)
                for (unsigned c = 0; c < 4; ++c)
                    pFiler->writeDouble(40, (*m)(row, c));
    }
};

// An inverted clip's keyhole (DXF 170 and the 12s, read by the boundary's
// step), for filers that are not file filers.
struct FilterKeyholeStep
{
    static void readDwg(WzDbDwgFiler* pFiler, FilterFiling& r)
    {
        readDwgPoints(pFiler, std::uint16_t(pFiler->readInt16()), r.impl.m_keyhole);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const FilterFiling& r)
    {
        writeDwgPoints(pFiler, r.pFilter->invertedBoundary());
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const FilterFiling& r)
    {
        if (pFiler->kind() == WzDbFiler::FileFiler || !r.impl.m_inverted) return;
        const WzArray<WzGePoint2d> keyhole = r.pFilter->invertedBoundary();
        pFiler->writeInt16(170, std::int16_t(keyhole.length()));
        for (const WzGePoint2d& q : keyhole)
            pFiler->writePoint2d(12, q);
    }
};

// The rows of WzDbSpatialFilter.fields.def as visits.
#define WZ_ROWS FilterRows
#define WZ_ROWS_TABLE "database/blockref/WzDbSpatialFilter.fields.def"
#include "database/filing/WzDbFieldRows.inc"

FilterFiling filterFiling(const WzDbSpatialFilter* pFilter)
{
    return FilterFiling{*filterRecord(pFilter), pFilter};
}
} // namespace

const WzRxClass* WzDbSpatialFilter::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

namespace
{
// The spatial filter's filing (WzDbFiledClass.h): the rows visit its filing
// record. A DXF read starts from no points, takes the groups as they come to
// the end of the subclass, stops at the first its steps refuse, and then
// refuses an origin, a normal or a distance that is not finite.
struct SpatialFilterFiledClass
{
    using Impl = WzDbSpatialFilterImpl;
    using Rows = FilterRows;
    static constexpr const char16_t* kMarker = u"AcDbSpatialFilter";
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToSubclassEnd = true;
    static FilterFiling filed(const WzDbSpatialFilterImpl*, const WzDbSpatialFilter* pSelf) { return filterFiling(pSelf); }
    // A DXF read's points go to the boundary until a count says otherwise; a
    // write to a file leaves out the inverted flag and the keyhole.
    static FilterFiling filed(const WzDbSpatialFilterImpl*, const WzDbSpatialFilter* pSelf, const WzDbDxfFiler* pFiler)
    {
        FilterFiling filing = filterFiling(pSelf);
        filing.pPoints = &filing.impl.m_boundary;
        filing.dxfFileFiler = pFiler->kind() == WzDbFiler::FileFiler;
        return filing;
    }
    static void startDxf(WzDbSpatialFilterImpl& r)
    {
        r.m_boundary.clear();
        r.m_keyhole.clear();
        r.m_boundaryExtentsValid = false;
    }
    static WzResult dxfStopped(const FilterFiling& filing) { return filing.result; }
    static WzResult dxfRefused(const FilterFiling& filing)
    {
        const WzDbSpatialFilterImpl& r = filing.impl;
        const bool bFinite = wzcurves::isFinite(r.m_origin) && wzcurves::isFinite(r.m_normal) &&
                             std::isfinite(r.m_frontDistance) && std::isfinite(r.m_backDistance);
        return bFinite ? eOk : eObjectImproperlyRead;
    }
};
} // namespace

WZ_FILED_OBJECT_DWG(WzDbSpatialFilter, WzDbObject, SpatialFilterFiledClass)
WZ_FILED_OBJECT_DXF(WzDbSpatialFilter, WzDbFilter, SpatialFilterFiledClass)

bool writeInvertedClipRoundTrip(WzDbObject* pObject, const WzArray<WzGePoint2d>& boundary,
                                const WzArray<WzGePoint2d>& keyhole)
{
    if (!pObject || boundary.length() < 2 || keyhole.length() < 3) return false;
    const WzDbXrecordPtr pRecord = getOrCreateXrecord(pObject, WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1);
    if (!pRecord) return false;
    const WzResBufPtr pHead = WzResBuf::newStringBuffer(102, WzString(u"ACAD_INVERTEDCLIP_ROUNDTRIP"));
    WzResBufPtr pLast = pHead;
    const auto append = [&pLast](const WzResBufPtr& pNext) { pLast = pLast->setNextBuffer(pNext.get()); };
    for (const WzGePoint2d& q : boundary) append(WzResBuf::newPointBuffer(10, q.x, q.y, 0.0));
    append(WzResBuf::newStringBuffer(102, WzString(u"ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE")));
    for (const WzGePoint2d& q : keyhole) append(WzResBuf::newPointBuffer(10, q.x, q.y, 0.0));
    pRecord->setDataChain(pHead.get());
    return true;
}

bool readInvertedClipRoundTrip(WzDbObject* pObject, const WzArray<WzGePoint2d>& current,
                               WzArray<WzGePoint2d>& points)
{
    points.clear();
    const WzDbObjectId dictId = pObject ? pObject->extensionDictionary() : WzDbObjectId();
    if (dictId.isNull()) return false;
    WzDbObjectPtr pOpened;
    if (dictId.openObject(pOpened, WzDb::kForWrite, false) != eOk) return false;
    WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pOpened.get());
    if (!pDict) return false;
    const WzDbXrecordPtr pRecord =
        tryCast<WzDbXrecord>(pDict->openAt(WzString(u"ACAD_XREC_ROUNDTRIP"), WzDb::kForWrite).get());
    if (!pRecord) return false;
    WzResult status = eOk;
    WzResBufPtr pItem = pRecord->dataChain(&status);
    bool compared = true;
    if (status == eOk && pItem && pItem->typeCode() == 102 &&
        pItem->stringValue() == WzString(u"ACAD_INVERTEDCLIP_ROUNDTRIP"))
    {
        for (pItem = pItem->next(); pItem && pItem->typeCode() == 10; pItem = pItem->next())
        {
            double x = 0, y = 0, z = 0;
            pItem->point3dValue(x, y, z);
            points.append(WzGePoint2d(x, y));
        }
        if (pItem && pItem->typeCode() == 102 &&
            pItem->stringValue() == WzString(u"ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE"))
        {
            std::size_t index = 0;
            for (pItem = pItem->next(); pItem && pItem->typeCode() == 10; pItem = pItem->next(), ++index)
            {
                double x = 0, y = 0, z = 0;
                pItem->point3dValue(x, y, z);
                if (index >= current.length() || std::fabs(current[index].x - x) > kKeyholeTolerance ||
                    std::fabs(current[index].y - y) > kKeyholeTolerance)
                    compared = false;
            }
            if (index != current.length()) compared = false;
        }
    }
    pRecord->erase(true);
    pDict = WzDbDictionaryPtr();
    pOpened = WzDbObjectPtr();
    pObject->dropEmptyExtensionDictionary();
    return compared && !points.isEmpty();
}

void WzDbSpatialFilterImpl::decomposeForSave(WzDbObject* pObject, int, int version)
{
    if (!m_inverted || before(version, WzDwgVersion::R13)) return;
    const WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    if (pServices && !pServices->getSAVEROUNDTRIP()) return;
    const auto* pFilter = static_cast<const WzDbSpatialFilter*>(pObject);
    const WzArray<WzGePoint2d> keyhole = pFilter->invertedBoundary();
    if (!writeInvertedClipRoundTrip(pObject, m_boundary, keyhole)) return;
    WzDbObject::requireWriteOpen(pObject, true, true);
    // The file clips to the same region as a plain boundary, and the filter
    // is plain as its reader sees it: kept inverted, it would cut the inside
    // of the keyhole away once more. The load step turns it back.
    m_boundary = keyhole;
    m_inverted = false;
    m_keyhole.clear();
    m_boundaryExtentsValid = false;
}

void WzDbSpatialFilterImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::restoreAfterLoad(pObject, format, version);
    WzArray<WzGePoint2d> restored;
    if (!readInvertedClipRoundTrip(pObject, m_boundary, restored)) return;
    WzDbObject::requireWriteOpen(pObject, true, true);
    m_inverted = true;
    m_keyhole = m_boundary;
    m_boundary = restored;
    m_boundaryExtentsValid = false;
    bool same = m_keyhole.length() == m_boundary.length();
    for (std::size_t i = 0; same && i < m_boundary.length(); ++i)
        same = std::fabs(m_keyhole[i].x - m_boundary[i].x) <= kKeyholeTolerance &&
               std::fabs(m_keyhole[i].y - m_boundary[i].y) <= kKeyholeTolerance;
    if (same) m_keyhole.clear();
}

WzDbSpatialFilterPtr openSpatialFilterOf(const WzDbObject* pObject, WzDb::OpenMode mode)
{
    if (!pObject) return nullptr;
    const WzDbObjectId dictId = pObject->extensionDictionary();
    if (dictId.isNull()) return nullptr;
    const WzDbObjectPtr pExt = dictId.open(WzDb::kForRead);
    const WzDbDictionaryPtr pExtDict = tryCast<WzDbDictionary>(pExt.get());
    if (!pExtDict) return nullptr;
    const WzDbObjectPtr pFilters = pExtDict->getAt(WzString(u"ACAD_FILTER")).open(WzDb::kForRead);
    const WzDbDictionaryPtr pFilterDict = tryCast<WzDbDictionary>(pFilters.get());
    if (!pFilterDict) return nullptr;
    const WzDbObjectPtr pSpatial = pFilterDict->getAt(WzString(u"SPATIAL")).open(mode);
    // An entry of another class means no clip.
    return tryCast<WzDbSpatialFilter>(pSpatial.get());
}

void decomposeSpatialFilterForSave(const WzDbObject* pReference, int format, int version)
{
    const WzDbSpatialFilterPtr pFilter = openSpatialFilterOf(pReference, WzDb::kForWrite);
    if (!pFilter) return;
    // A filter never drawn has no keyhole yet; made from the boundary alone,
    // the file would lose all of the block beyond the boundary's box.
    if (const auto* pBlockRef = dynamic_cast<const WzDbBlockReference*>(pReference))
        if (pFilter->isInverted()) buildKeyholeOfReference(pBlockRef, pFilter.get());
    static_cast<WzDbSpatialFilterImpl*>(WzDbObjectImpl::getImpl(pFilter.get()))
        ->decomposeForSave(pFilter.get(), format, version);
}
