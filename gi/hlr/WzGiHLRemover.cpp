/*
 * Records polylines and triangles from the conveyor, cuts each polyline where a nearer triangle
 * covers it in the x-y plane, and passes on the parts that stay visible. polylineOut and
 * triangleOut just store their input; process later sets the tolerances, lets one or more workers
 * take the records in turn, and emits the results in the calling thread. For each segment a worker
 * asks the spatial index for triangles that may cover it, turns their cover into intervals of the
 * segment's parameter 0 to 1, and merges these. Workers share the index and triangles for reading
 * and write to their own scratch and the record they took. Larger z is nearer, or smaller z when
 * m_bInvertZ is set.
 */
#include "gi/hlr/WzGiHLRemover.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "gi/WzGiPathNode.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/hlr/WzGiHLRemoverImpl.h"

WzRxObjectPtr wzGiCreateHLRemover()
{
    return rxCreateCounted<WzGiHLRemoverImpl>();
}

namespace
{
// Faces narrower than this in x or y are seen edge-on: kept, never indexed.
constexpr double kHlrFlatExtent = 1e-10;

// Both recording methods filter with this. A NaN depth in a triangle's box would also break the
// strict ordering that std::sort needs in processRecord.
bool hlrFinite(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The box of one segment; a node passes unless it lies beyond the box in x
// or y, or wholly behind the segment.
class HlrOverLineSeg final : public WzSiShape
{
public:
    HlrOverLineSeg(bool invertZ) : m_invertZ(invertZ) {}
    void set(const WzGePoint3d& a, const WzGePoint3d& b)
    {
        m_min = WzGePoint3d(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
        m_max = WzGePoint3d(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    }
    bool contains(const WzGeExtents3d&, bool, const WzGeTolerance&) const override { return false; }
    // Without inversion a box is rejected when its top lies below the segment's lowest z: for a
    // segment from z 5 to 8, a box reaching up to 4 fails and one reaching up to 6 passes. This is
    // a coarse test on boxes; testSegmentAgainstTriangle decides the real cover.
    bool intersects(const WzGeExtents3d& box, bool, const WzGeTolerance& tol) const override
    {
        const double e = tol.pointValue;
        const WzGePoint3d& lo = box.minPoint();
        const WzGePoint3d& hi = box.maxPoint();
        if (lo.x - e > m_max.x || m_min.x > hi.x + e) return false;
        if (lo.y - e > m_max.y || m_min.y > hi.y + e) return false;
        if (m_invertZ) return !(lo.z - e > m_max.z);
        return !(m_min.z > hi.z + e);
    }

private:
    // The box starts inside out, so a shape that was not yet set meets no ordinary box.
    WzGePoint3d m_min{1e20, 1e20, 1e20};
    WzGePoint3d m_max{-1e20, -1e20, -1e20};
    bool m_invertZ;
};

class HlrTriangleCollector final : public WzSiVisitor
{
public:
    explicit HlrTriangleCollector(std::vector<const WzGiHLRemoverImpl::Triangle*>& out) : m_out(out) {}
    void visit(WzSiEntity* pEntity, bool) override
    {
        // The downcast holds because triangleOut inserts nothing but Triangle objects into the
        // index.
        m_out.push_back(static_cast<const WzGiHLRemoverImpl::Triangle*>(pEntity));
    }

private:
    std::vector<const WzGiHLRemoverImpl::Triangle*>& m_out;
};

// The sort order of m_keys: marker, then colour, then line weight. findTraitsKey searches and
// inserts by it, so its equality test must compare the same three values.
bool hlrKeyLess(const HlrTraitsKey& a, std::int64_t marker, std::uint32_t color, std::int32_t weight)
{
    if (a.selectionMarker != marker) return a.selectionMarker < marker;
    if (a.color.color() != color) return a.color.color() < color;
    return a.lineWeight < weight;
}
}  // namespace

// The scratch of one pass over the records.
struct WzGiHLRemoverImpl::Worker
{
    explicit Worker(bool invertZ) : shape(invertZ) {}
    HlrOverLineSeg shape;
    std::vector<const Triangle*> candidates;
    // Visible and hidden hold separate segments as pairs of points, not connected polylines.
    WzArray<WzGePoint3d> visible;
    WzArray<WzGePoint3d> hidden;
    // Both lists hold parameter intervals of the current segment, sorted by start and disjoint. An
    // interval may reach below 0 or above 1, because the triangle test does not clip it.
    Intervals hiddenIntervals;
    Intervals alongEdge;
    std::uint64_t tested = 0;
};

// The work item the workers share: each takes the next record under the
// lock, so every record is processed by exactly one of them.
struct WzGiHLRemoverImpl::Proc
{
    // Guards next, and also tested and failure while workers are running.
    std::mutex lock;
    std::deque<HlrPolylineRecord>::iterator next;
    std::deque<HlrPolylineRecord>::iterator end;
    std::uint64_t tested = 0;
    std::exception_ptr failure;
    HlrPolylineRecord* take()
    {
        std::lock_guard<std::mutex> guard(lock);
        return next == end ? nullptr : &*next++;
    }
};

// Walks the records of a remover it holds.
class WzGiHlrResultsIterator : public WzGiHlrResults
{
public:
    void attach(WzGiHLRemoverImpl* pNode) { m_pNode = pNode; }
    const HlrPolylineRecord* next() override
    {
        if (!m_pNode || m_next >= m_pNode->m_records.size()) return nullptr;
        // The address points into m_records, so it is good only until clearResults empties them.
        return &m_pNode->m_records[m_next++];
    }
    void start() override { m_next = 0; }

private:
    WzSmartPtr<WzGiHLRemoverImpl> m_pNode;
    std::size_t m_next = 0;
};

WzGiHLRemoverImpl::WzGiHLRemoverImpl()
{
    setFlags(flags() | kEdgesAlongMinusZ);
    resetIndex();
}

WzGiHLRemoverImpl::~WzGiHLRemoverImpl()
{
    // The index refers to the triangles: it goes first.
    m_pIndex = nullptr;
}

void WzGiHLRemoverImpl::resetIndex()
{
    // A new index replaces the old one, and the zero count makes updateTolerances fall back to the
    // base tolerance until new faces are indexed.
    m_pIndex = createSpatialIndex(0, 0, 30, 30, 1e-10);
    m_indexed = 0;
}

void WzGiHLRemoverImpl::setDrawContext(WzGiConveyorContext* pContext)
{
    // Both bases take the context. The code here reads it back through WzGiGeometrySimplifier, so
    // leaving out the second call would cost the records their colour and weight.
    NodeBase::setDrawContext(pContext);
    WzGiGeometrySimplifier::setDrawContext(pContext);
}

void WzGiHLRemoverImpl::enable(bool on)
{
    // No thread-pool service exists in this system: one thread.
    if (on && !m_bEnabled && m_threadCount == 0) m_threadCount = 1;
    m_bEnabled = on;
    updateConveyorTarget();
}

WzGiHlrResultsPtr WzGiHLRemoverImpl::results(std::uint32_t* pCount)
{
    // The count is capped at the largest 32-bit value rather than wrapping round.
    if (pCount) *pCount = std::uint32_t(std::min<std::size_t>(m_records.size(), 0xFFFFFFFFu));
    auto pIterator = WzRxObjectImpl<WzGiHlrResultsIterator>::createObject();
    pIterator->attach(this);
    return WzGiHlrResultsPtr(pIterator.get());
}

void WzGiHLRemoverImpl::clearResults()
{
    m_records.clear();
    // The index must not keep pointers to the freed faces.
    resetIndex();
    m_triangles.clear();
}

// --- recording ----------------------------------------------------------------------------

const HlrTraitsKey* WzGiHLRemoverImpl::findTraitsKey()
{
    // These defaults serve when there is no draw context; with one, colour and weight come from
    // its effective traits, and the marker from the current path if there is one.
    std::int64_t marker = selectionMarker();
    std::uint32_t color = WzCmEntityColor().color();
    std::int32_t weight = 0;
    WzCmEntityColor entityColor;
    if (const WzGiConveyorContext* pContext = WzGiGeometrySimplifier::drawContext())
    {
        if (const WzGiPathNode* pPath = pContext->currentGiPath()) marker = pPath->selectionMarker();
        const WzGiSubEntityTraitsData& traits = pContext->effectiveTraits();
        entityColor = traits.trueColor();
        color = entityColor.color();
        weight = traits.lineWeight();
    }
    auto at = std::lower_bound(m_keys.begin(), m_keys.end(), 0,
                               [&](const std::unique_ptr<HlrTraitsKey>& k, int)
                               { return hlrKeyLess(*k, marker, color, weight); });
    if (at != m_keys.end() && (*at)->selectionMarker == marker && (*at)->color.color() == color &&
        (*at)->lineWeight == weight)
        return at->get();
    // Each key is allocated on its own, so inserting into the middle of m_keys moves the owning
    // pointers but not the keys, and the pKey of earlier records stays good. clearResults leaves
    // the keys in place for reuse.
    auto pKey = std::make_unique<HlrTraitsKey>();
    pKey->selectionMarker = marker;
    pKey->color = entityColor;
    pKey->lineWeight = weight;
    return m_keys.insert(at, std::move(pKey))->get();
}

void WzGiHLRemoverImpl::polylineOut(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (!count || !pPoints) return;
    // The record is added before its vertices are checked. If all of them are dropped it stays
    // without points, and process passes over it.
    m_records.emplace_back();
    HlrPolylineRecord& record = m_records.back();
    record.pKey = findTraitsKey();
    // A vertex that is not a number would cut nothing and draw nothing.
    for (std::uint32_t i = 0; i < count; ++i)
        if (hlrFinite(pPoints[i])) record.points.append(pPoints[i]);
}

void WzGiHLRemoverImpl::triangleOut(const std::int32_t indices[3], const WzGeVector3d*)
{
    Triangle t;
    for (int k = 0; k < 3; ++k)
    {
        t.v[k] = vertexAt(indices[k]);
        if (!hlrFinite(t.v[k])) return;
    }
    t.box = WzGeExtents3d(t.v[0], t.v[0]);
    t.box.addPoint(t.v[1]);
    t.box.addPoint(t.v[2]);
    m_triangles.push_back(t);
    const WzGeVector3d span = t.box.maxPoint() - t.box.minPoint();
    // A face edge-on along an axis covers no area in the view and can hide nothing. One seen
    // edge-on at a slant has a wide box and is indexed, but its crossings with a segment fall
    // together and the triangle test rejects it.
    if (span.x > kHlrFlatExtent && span.y > kHlrFlatExtent)
    {
        // The index gets the address of the stored copy, not of the local one, so the entries of
        // m_triangles must not move or be freed while the index refers to them.
        m_pIndex->insert(&m_triangles.back());
        ++m_indexed;
    }
}

// --- visibility -------------------------------------------------------------------------

WzGiHLRemoverImpl::Cover WzGiHLRemoverImpl::testSegmentAgainstTriangle(const WzGePoint3d& p, const WzGeVector3d& d,
                                                                       const Triangle& tri, double tol,
                                                                       double depthTol, bool invertZ,
                                                                       Interval& hidden, bool* pAlongEdge)
{
    // Solves p + t*d = v[k] + u*e in x and y for each side; t is the place on the segment, u the
    // place on the side. For a segment from (0,0) to (10,0) and corners (2,-1), (6,-1), (4,3), the
    // first side is parallel and skipped, the second gives t 0.55 and u 0.25, the third t 0.25 and
    // u 0.75. A face near enough thus hides 0.25 to 0.55.
    int crossed[3];
    double ts[3], us[3];
    int n = 0;
    WzGeVector3d edges[3];
    for (int k = 0; k < 3; ++k)
    {
        const WzGeVector3d e = tri.v[(k + 1) % 3] - tri.v[k];
        edges[k] = e;
        const double den = d.y * e.x - d.x * e.y;
        if (den == 0.0) continue;
        const double wx = tri.v[k].x - p.x, wy = tri.v[k].y - p.y;
        const double t = (wy * e.x - wx * e.y) / den;
        const double u = (d.x * wy - d.y * wx) / den;
        if (u > -tol && u < 1.0 + tol)
        {
            crossed[n] = k;
            ts[n] = t;
            us[n] = u;
            ++n;
        }
    }
    if (n < 2) return kHidesNothing;
    int a = 0, b = 1;
    if (ts[a] > ts[b]) std::swap(a, b);
    // A line through a corner can cross all three sides, two of them at the same t. Taking the
    // smallest and largest t keeps the full width instead of the zero-length pair at the corner.
    if (n == 3)
    {
        if (ts[2] > ts[b])
            b = 2;
        else if (ts[2] < ts[a])
            a = 2;
    }
    double tA = ts[a], tB = ts[b];
    const double uA = us[a], uB = us[b];
    // Rejects a mere touch at a corner. Written as a negation, the test also rejects a difference
    // that is NaN.
    if (!(tB - tA > tol)) return kHidesNothing;
    if (tB < tol || tA > 1.0 - tol) return kHidesNothing;
    const WzGePoint3d& va = tri.v[crossed[a]];
    const WzGePoint3d& vb = tri.v[crossed[b]];
    const double zSA = p.z + tA * d.z, zSB = p.z + tB * d.z;
    const double zTA = va.z + uA * edges[crossed[a]].z, zTB = vb.z + uB * edges[crossed[b]].z;
    const double dA = zSA - zTA, dB = zSB - zTB;
    if ((dA > depthTol && dB < -depthTol) || (dA < -depthTol && dB > depthTol))
    {
        // The segment pierces the face: the part where the face is nearer
        // stays hidden.
        const double s = -dA / (dB - dA);
        const double tX = tA + s * (tB - tA);
        if ((zTA > zSA) == invertZ)
            tA = tX;
        else
            tB = tX;
    }
    else
    {
        // Without a crossing in depth the midpoints decide. The face must be nearer by at least
        // depthTol, so a segment lying in the face, such as one of its own sides, is not hidden by
        // it.
        const double zS = (zSA + zSB) * 0.5, zT = (zTA + zTB) * 0.5;
        if (!invertZ && zS > zT - depthTol) return kHidesNothing;
        if (invertZ && zT + depthTol > zS) return kHidesNothing;
    }
    // Tested again because the piercing case may have moved an end of the interval off the
    // segment.
    if (tA > 1.0 || tB < 0.0) return kHidesNothing;
    // Entering at the start of one side and leaving at the end of another, or the reverse, means
    // passing through two different corners, as the length test above ruled out a shared one. The
    // segment then runs along the side between them.
    if (pAlongEdge)
        *pAlongEdge = (std::fabs(uA) <= tol && std::fabs(uB - 1.0) <= tol) ||
                      (std::fabs(uA - 1.0) <= tol && std::fabs(uB) <= tol);
    // The interval is left unset here; callers may read it just for kHidesPart.
    if (tA <= 0.0 && tB >= 1.0) return kHidesAll;
    hidden = Interval{tA, tB};
    return kHidesPart;
}

std::size_t WzGiHLRemoverImpl::findIntervalFrom(const Intervals& list, double v, double e)
{
    // Finds the first interval that ends at or after v - e, or the list's size when there is none.
    // In {0.1-0.3, 0.5-0.7}, both 0.4 and 0.6 give index 1: the first lies in the gap before that
    // interval, the second inside it. Relies on the list being sorted and disjoint.
    const double k = v - e;
    const auto it = std::lower_bound(list.begin(), list.end(), k,
                                     [](const Interval& i, double key) { return i.start < key; });
    const std::size_t q = std::size_t(it - list.begin());
    if (q == 0) return 0;
    if (list[q - 1].end >= k) return q - 1;
    return q;
}

void WzGiHLRemoverImpl::unionInterval(Intervals& list, Interval added, double e)
{
    const double s = added.start, f = added.end;
    // Keeps the list sorted and disjoint. Adding 0.25-0.55 to {0.1-0.3, 0.5-0.7} finds the first
    // interval, absorbs the second since it starts before 0.55, and leaves 0.1-0.7. Lowering a
    // start cannot run into the interval before it, which ends before s - e.
    const std::size_t q = findIntervalFrom(list, s, e);
    if (q < list.size() && list[q].start <= f + e)
    {
        Interval& at = list[q];
        if (s < at.start) at.start = s;
        if (at.end >= f) return;
        while (q + 1 < list.size() && list[q + 1].start < f + e)
        {
            at.end = std::max(at.end, list[q + 1].end);
            list.erase(list.begin() + std::ptrdiff_t(q + 1));
        }
        if (f > at.end) at.end = f;
        return;
    }
    list.insert(list.begin() + std::ptrdiff_t(q), added);
}

void WzGiHLRemoverImpl::complementIntervals(Intervals& list, double a, double b, double e)
{
    // Replaces the list by its gaps within a to b: over 0 to 1, {0.2-0.4, 0.6-1.0} becomes {0-0.2,
    // 0.4-0.6}. An empty list becomes the whole range, and a list that covers the range becomes
    // empty.
    std::size_t q = list.empty() ? 0 : findIntervalFrom(list, a, e);
    if (list.empty() || q == list.size() || b <= list[q].start)
    {
        list.assign(1, Interval{a, b});
        return;
    }
    Intervals gaps;
    // The first interval already covers a, so the first possible gap begins at that interval's
    // end.
    if (a > list[q].start - e)
    {
        a = std::max(a, list[q].end);
        ++q;
    }
    // Gaps end at b: an interval starting past it leaves no gap beyond.
    while (q < list.size() && b > a + e && list[q].start < b)
    {
        if (list[q].start > a) gaps.push_back(Interval{a, list[q].start});
        a = std::max(a, list[q].end);
        ++q;
    }
    if (b > a + e) gaps.push_back(Interval{a, b});
    list.swap(gaps);
}

bool WzGiHLRemoverImpl::emitComplement(const WzGePoint3d& p, const WzGeVector3d& d, const Intervals& list, double e,
                                       WzArray<WzGePoint3d>& points)
{
    // Nothing is excluded, so the whole segment goes out, and true reports this.
    if (list.empty())
    {
        points.append(p);
        points.append(p + d);
        return true;
    }
    const auto at = [&](double t) { return p + d * t; };
    if (list.front().start > e)
    {
        points.append(p);
        points.append(at(list.front().start));
    }
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
    {
        // Clamped because intervals may reach past the ends of the segment.
        points.append(at(std::clamp(list[i].end, 0.0, 1.0)));
        points.append(at(std::clamp(list[i + 1].start, 0.0, 1.0)));
    }
    if (list.back().end < 1.0 - e)
    {
        points.append(at(list.back().end));
        points.append(p + d);
    }
    return false;
}

void WzGiHLRemoverImpl::emitHidden(const WzGePoint3d& p, const WzGeVector3d& d, Worker& worker) const
{
    Intervals& list = worker.hiddenIntervals;
    // Turns the hidden intervals into visible ones, adds the parts along face sides, and emits
    // what is left. Hidden 0.25-0.55 becomes {0-0.25, 0.55-1}, whose complement gives back the
    // pair at 0.25 and 0.55. A wholly hidden segment leaves an empty list, which emitComplement
    // writes out whole.
    complementIntervals(list, 0.0, 1.0, m_baseTol);
    for (const Interval& i : worker.alongEdge)
        unionInterval(list, i, m_baseTol);
    emitComplement(p, d, list, m_baseTol, worker.hidden);
}

void WzGiHLRemoverImpl::processSegment(const WzGePoint3d& p, const WzGePoint3d& p1, Worker& worker)
{
    const double e = m_baseTol;
    if (worker.candidates.empty())
    {
        worker.visible.append(p);
        worker.visible.append(p1);
        return;
    }
    const WzGeVector3d d = p1 - p;
    bool keepHidden = m_bCollectHidden;
    bool visible = true;
    if (keepHidden) worker.alongEdge.clear();
    Interval iv{0.0, 0.0};
    if (std::fabs(d.x) <= m_planarTol && std::fabs(d.y) <= m_planarTol)
    {
        // A point in the view: probed at its nearer end.
        const bool firstNearer = m_bInvertZ ? p.z <= p1.z : p.z >= p1.z;
        const WzGePoint3d probe(p.x, p.y, firstNearer ? p.z : p1.z);
        // The segment's own direction has next to no x or y part, so the side equations would have
        // no usable solution. A short probe along x stands in for it, and the point itself is at t
        // = 0.
        const WzGeVector3d dir(3.0 * m_planarTol, 0.0, 0.0);
        for (const Triangle* pT : worker.candidates)
        {
            const Cover c = testSegmentAgainstTriangle(probe, dir, *pT, e, m_depthTol, m_bInvertZ, iv, nullptr);
            // Just cover at t = 0 counts: an interval from -0.5 to 0.4 hides the point, one from
            // 0.2 to 0.9 does not. A hidden point goes into neither list.
            if (c == kHidesAll || (c == kHidesPart && iv.start < e && iv.end > -e)) return;
        }
        worker.visible.append(p);
        worker.visible.append(p1);
        return;
    }
    worker.hiddenIntervals.clear();
    for (const Triangle* pT : worker.candidates)
    {
        // Once the segment is fully hidden and its hidden parts are not wanted, further triangles
        // cannot change the result.
        if (!visible && !keepHidden) break;
        bool alongEdge = false;
        const Cover c = testSegmentAgainstTriangle(p, d, *pT, e, m_depthTol, m_bInvertZ, iv,
                                                   m_bCollectHidden ? &alongEdge : nullptr);
        if (keepHidden)
        {
            if (c == kHidesAll && alongEdge)
            {
                // The segment runs along a side of a nearer face for its whole length, so it goes
                // into neither list; the next round of the loop then stops.
                keepHidden = visible = false;
                continue;
            }
            if (c == kHidesAll) worker.hiddenIntervals.assign(1, Interval{0.0, 1.0});
            if (c == kHidesPart && alongEdge)
            {
                // Parts along a side are gathered apart from the other hidden intervals, so that
                // emitHidden can leave them out of the hidden output.
                unionInterval(worker.alongEdge, iv, e);
                const Interval& first = worker.alongEdge.front();
                if (first.start < e && first.end > 1.0 - e)
                {
                    keepHidden = visible = false;
                }
                continue;
            }
        }
        if (visible && c == kHidesAll) visible = false;
        if (visible && c == kHidesPart)
        {
            unionInterval(worker.hiddenIntervals, iv, e);
            // Merging makes the first interval the one to check: if it reaches from 0 to 1 within
            // the tolerance, nothing of the segment is visible.
            const Interval& first = worker.hiddenIntervals.front();
            if (first.start < e && first.end > 1.0 - e) visible = false;
        }
    }
    if (!visible && !keepHidden) return;
    bool partlyHidden;
    if (visible)
    {
        emitComplement(p, d, worker.hiddenIntervals, e, worker.visible);
        partlyHidden = !worker.hiddenIntervals.empty();
    }
    else
        partlyHidden = keepHidden;
    // This must come after the visible parts are emitted, because emitHidden overwrites
    // hiddenIntervals with their complement.
    if (partlyHidden && m_bCollectHidden) emitHidden(p, d, worker);
}

void WzGiHLRemoverImpl::processRecord(HlrPolylineRecord& record, Worker& worker)
{
    const std::int64_t n = record.points.length();
    // The scratch is reused from record to record, so what the last one left must be emptied
    // first.
    worker.visible.setLogicalLength(0);
    worker.hidden.setLogicalLength(0);
    HlrTriangleCollector collector(worker.candidates);
    for (std::int64_t i = 0; i + 1 < n; ++i)
    {
        const WzGePoint3d& p = record.points[std::uint32_t(i)];
        const WzGePoint3d& p1 = record.points[std::uint32_t(i + 1)];
        worker.shape.set(p, p1);
        worker.candidates.clear();
        m_pIndex->query(worker.shape, collector);
        // Nearest first: a hidden segment stops testing sooner.
        if (m_bInvertZ)
            std::sort(worker.candidates.begin(), worker.candidates.end(),
                      [](const Triangle* l, const Triangle* r) { return l->box.minPoint().z < r->box.minPoint().z; });
        else
            std::sort(worker.candidates.begin(), worker.candidates.end(),
                      [](const Triangle* l, const Triangle* r) { return l->box.maxPoint().z > r->box.maxPoint().z; });
        worker.tested += worker.candidates.size();
        processSegment(p, p1, worker);
    }
    record.visiblePoints.append(worker.visible);
    // The points change meaning here: the input polyline gives way to pairs of hidden ends, or to
    // nothing when hidden parts are not collected.
    if (m_bCollectHidden)
        record.points = worker.hidden;
    else
        record.points = WzArray<WzGePoint3d>();
}

void WzGiHLRemoverImpl::updateTolerances()
{
    m_planarTol = m_depthTol = m_baseTol;
    WzGeExtents3d box;
    if (!m_indexed || !m_pIndex->extents(box)) return;
    const WzGePoint3d& lo = box.minPoint();
    const WzGePoint3d& hi = box.maxPoint();
    // Scales the base tolerance by the largest coordinate of the indexed faces: a base of 1e-8
    // with x up to 5000 gives 5e-5. The interval tests keep the base value, since they compare
    // fractions of a segment, not lengths.
    const double planar = std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(hi.x), std::fabs(hi.y)});
    const double depth = std::max(std::fabs(lo.z), std::fabs(hi.z));
    // An extent that is not a number keeps the base tolerances.
    if (!std::isfinite(planar) || !std::isfinite(depth)) return;
    m_planarTol = m_baseTol * planar;
    m_depthTol = m_baseTol * depth;
}

void WzGiHLRemoverImpl::process()
{
    updateTolerances();
    m_candidatesTested = 0;
    // No more workers than records: 3 records with 8 threads allowed give 3 workers, an unset
    // thread count gives one, and no records give none.
    const std::size_t workers = std::min<std::size_t>(m_records.size(), m_threadCount ? m_threadCount : 1);
    if (workers != 0)
    {
        Proc proc;
        proc.next = m_records.begin();
        proc.end = m_records.end();
        const auto run = [this, &proc]
        {
            try
            {
                Worker worker(m_bInvertZ);
                while (HlrPolylineRecord* pRecord = proc.take())
                    if (!pRecord->points.isEmpty()) processRecord(*pRecord, worker);
                std::lock_guard<std::mutex> guard(proc.lock);
                proc.tested += worker.tested;
            }
            catch (...)
            {
                // An exception leaving a thread's function would end the program, so the first is
                // kept for the caller. Moving next to the end makes the other workers stop after
                // their current record.
                std::lock_guard<std::mutex> guard(proc.lock);
                if (!proc.failure) proc.failure = std::current_exception();
                proc.next = proc.end;
            }
        };
        if (workers < 2)
            run();
        else
        {
            // No thread-pool service exists; the workers run on threads of
            // their own, posted until the drawing is cancelled.
            WzGiConveyorContext* pContext = WzGiGeometrySimplifier::drawContext();
            std::vector<std::thread> threads;
            threads.reserve(workers);
            for (std::size_t i = 0; i < workers; ++i)
            {
                // An abort stops just the starting of further threads; those already running work
                // through the queue. If none was started, the records have no visible points and
                // nothing is emitted for them.
                if (pContext && pContext->regenAbort()) break;
                threads.emplace_back(run);
            }
            // All threads must finish before proc goes out of scope, as they use it by reference;
            // after that its fields can be read without the lock.
            for (std::thread& t : threads) t.join();
        }
        m_candidatesTested = proc.tested;
        // A failure leaves here, before any output reaches the destination.
        if (proc.failure) std::rethrow_exception(proc.failure);
    }
    WzGiConveyorGeometry& destination = destinationGeometry();
    // With the void geometry as destination nothing is emitted and the records stay, to be read
    // through results.
    if (&destination != &WzGiEmptyGeometry::kVoid())
    {
        WzGiConveyorContext* pContext = WzGiGeometrySimplifier::drawContext();
        if (pContext) pContext->subEntityTraits().setFillType(2);
        for (const HlrPolylineRecord& record : m_records)
        {
            if (record.visiblePoints.isEmpty()) continue;
            if (pContext && record.pKey)
            {
                pContext->subEntityTraits().setLineWeight(record.pKey->lineWeight);
                pContext->subEntityTraits().setTrueColor(record.pKey->color);
                pContext->onTraitsModified();
            }
            const std::uint32_t n = record.visiblePoints.length();
            // Visible points come in pairs: A, B, C, D draws A-B and C-D but not B-C, which would
            // bridge a hidden gap.
            for (std::uint32_t i = 0; i + 1 < n; i += 2)
                destination.polylineProc(2, record.visiblePoints.asArrayPtr() + i, nullptr, nullptr, -1);
        }
        clearResults();
    }
    // When the records were kept, clearResults did not run, so this is what empties the index
    // before new faces are recorded.
    resetIndex();
}
