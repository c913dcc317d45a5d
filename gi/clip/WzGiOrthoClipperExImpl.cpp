// The extended ortho clipper's life cycle, routing, clip stages (set-up from
// boundaries, loops and planes), their read-back and the node's options.

#include "gi/clip/WzGiOrthoClipperExImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/clip/poly/HvClipPoly.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/conveyor/WzGiExtAccum.h"
#include "runtime/errors/WzError.h"

// Keeps a chain of clip stages, each holding planes and at most one polygon, and sends geometry
// through the clipper only while those stages can affect it. Boundaries, loops and planes all end
// in pushClipStage, which builds the shapes, adds them to the shared clip space and links the
// stage at the tail. popStage undoes this for the last stage, so stages come off in reverse order.
// Both finish with route(), which picks the conveyor target from m_flags; kBusy holds it back
// while several steps make one change. Stages keep their untransformed input for the read-back
// methods, while the check queries ask the space.
WzRxObjectPtr wzGiCreateOrthoClipperEx()
{
    return rxCreateCounted<WzGiOrthoClipperExImpl>();
}

// Drops the pointers and lists without deleting any shape. popStage and the failure path of
// pushClipStage therefore deal with pPolygon and the plane references first; after this call the
// stage no longer knows them.
void WzGiClipEx::Stage::onRelease()
{
    pFirstPlane = pLastPlane = nullptr;
    pPolygon = nullptr;
    flags = 0;
    planeDefs.clear();
    loopCounts.clear();
    loopPoints.clear();
    inverted = false;
    m_pNext = m_pPrev = nullptr;
}

namespace
{
// Tested against the length of Newell's vector, which is twice the area, and also against the
// plain signed area. Loops are skipped with !(length > kAreaTolerance), a form that treats a NaN
// length as degenerate too.
constexpr double kAreaTolerance = 1e-10;

bool finite3(const WzGePoint3d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool finiteVec(const WzGeVector3d& v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Newell's normal of a loop (unnormalised; its length is twice the area).
WzGeVector3d newellNormal(const WzGePoint3d* p, std::size_t n) noexcept
{
    WzGeVector3d s(0, 0, 0);
    // For the unit square (0,0), (1,0), (1,1), (0,1) only the edge from (1,1) to (0,1) adds to z:
    // (1 - 0) * (1 + 1) = 2, twice the area. The positive z shows the counter-clockwise winding;
    // the reversed loop gives -2.
    for (std::size_t i = 0; i < n; ++i)
    {
        const WzGePoint3d& a = p[i];
        const WzGePoint3d& b = p[(i + 1) % n];
        s.x += (a.y - b.y) * (a.z + b.z);
        s.y += (a.z - b.z) * (a.x + b.x);
        s.z += (a.x - b.x) * (a.y + b.y);
    }
    return s;
}

// Signed area of the loop about the normal.
double signedArea(const WzGePoint3d* p, std::size_t n, const WzGeVector3d& normal) noexcept
{
    // Positive when the loop winds counter-clockwise about the normal, negative when clockwise.
    // The normal must have unit length for the result to be a true area.
    return newellNormal(p, n).dotProduct(normal) / 2;
}

// Two axes of the plane of the normal.
void planeAxes(const WzGeVector3d& n, WzGeVector3d& u, WzGeVector3d& v) noexcept
{
    // Crosses n with the x axis unless n lies close to it, and then with the y axis, so the
    // product never comes near zero for a unit normal. For n = (0,0,1) this gives u = (0,-1,0) and
    // v = (1,0,0).
    u = std::fabs(n.x) < 0.9 ? WzGeVector3d(1, 0, 0).crossProduct(n) : WzGeVector3d(0, 1, 0).crossProduct(n);
    const double len = u.length();
    if (len > 0) u /= len;
    v = n.crossProduct(u);
}

WzGeVector3d vecOf(const WzGePoint3d& p) noexcept
{
    return WzGeVector3d(p.x, p.y, p.z);
}

// Even-odd point-in-loop in the plane's axes.
bool pointInLoop(const WzGePoint3d& q, const WzGePoint3d* p, std::size_t n, const WzGeVector3d& normal) noexcept
{
    if (n < 3) return false;
    WzGeVector3d u, v;
    planeAxes(normal, u, v);
    // Only the u and v coordinates count, so a point off the loop's plane is judged by its
    // projection along the normal.
    const double qu = u.dotProduct(vecOf(q)), qv = v.dotProduct(vecOf(q));
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++)
    {
        const double au = u.dotProduct(vecOf(p[j])), av = v.dotProduct(vecOf(p[j]));
        const double bu = u.dotProduct(vecOf(p[i])), bv = v.dotProduct(vecOf(p[i]));
        // The half-open ranges count a vertex shared by two edges once when the scan line passes
        // through it. They also leave out edges with au == bu, which keeps the division below from
        // dividing by zero.
        if ((au <= qu && qu < bu) || (bu <= qu && qu < au))
        {
            const double at = av + (qu - au) * (bv - av) / (bu - au);
            if (qv < at) inside = !inside;
        }
    }
    return inside;
}

// The four corners of the rectangle two points span.
void rectangleOf(const WzGePoint2d& a, const WzGePoint2d& b, WzGePoint2d out[4]) noexcept
{
    // The corners start at the minimum and run counter-clockwise, whichever diagonal the points
    // give: (4,1) and (0,3) become (0,1), (4,1), (4,3), (0,3). Equal x or y values give a
    // rectangle without area.
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    out[0] = WzGePoint2d(x0, y0);
    out[1] = WzGePoint2d(x1, y0);
    out[2] = WzGePoint2d(x1, y1);
    out[3] = WzGePoint2d(x0, y1);
}

// The loops' counts are refused unless their 64-bit absolute sum is the
// point count.
bool countsAddUp(std::uint32_t numLoops, const std::int32_t* pCounts, std::uint32_t numPoints) noexcept
{
    // Later code walks the points by these counts without further checks, so this test keeps it
    // inside the array. Counts {4, -3} fit 7 points and nothing else. Widening to 64 bits before
    // taking the absolute value also covers the smallest 32-bit count, and the sum cannot wrap.
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < numLoops; ++i) sum += std::uint64_t(std::llabs(std::int64_t(pCounts[i])));
    return sum == numPoints;
}
}  // namespace

// --- life cycle --------------------------------------------------------------------------

WzGiOrthoClipperExImpl::WzGiOrthoClipperExImpl()
    : m_pSpace(new HvClip::ClipSpace()),
      m_pStageStore(new HvClip::ChainNewDelAllocator<WzGiClipEx::Stage>()),
      m_pShapeRefStore(new HvClip::ChainPageAllocator<WzGiClipEx::ShapeRef>(16)),
      m_pExtAccum(new WzStaticRxObject<WzGiExtAccumImpl>())
{
    // Stored in units of 120 bytes, so this becomes 3640 units and memoryBudget(0) answers 436800.
    setMemoryBudget(0, 436906);
    m_sectionOutput.setSpace(m_pSpace);
}

WzGiOrthoClipperExImpl::~WzGiOrthoClipperExImpl()
{
    // With kBusy set, the route() at the end of each popStage returns at once, so no conveyor
    // target is updated while the object is being torn down. The stages must go before the stores
    // and the space, because popStage uses all three.
    m_flags |= kBusy;
    while (popStage()) {}
    // Deleted through the same wrapper type the constructor created it with.
    delete static_cast<WzStaticRxObject<WzGiExtAccumImpl>*>(m_pExtAccum);
    delete m_pStageStore;
    delete m_pShapeRefStore;
    m_pSpace->clear();
    m_pSpace->clearPools();
    delete m_pSpace;
}

WzGiConveyorGeometry& WzGiOrthoClipperExImpl::conveyorTarget()
{
    // Null routing is tested first because route() can set both flags: a region that keeps nothing
    // also counts as effective clipping, and then the geometry must be swallowed rather than
    // clipped.
    if (m_flags & kRouteToNull) return WzGiEmptyGeometry::kVoid();
    if (m_flags & kRouteThrough) return *this;
    return destinationGeometry();
}

void WzGiOrthoClipperExImpl::route()
{
    // Callers that set kBusy have to clear it before their own final call, or the target would
    // stay as it was.
    if (m_flags & kBusy) return;
    // Clipping is effective when a stage is active, clipping is not disabled, and there is either
    // a shape in the space or a region that keeps nothing. A stage whose planes and loops were all
    // skipped leaves the geometry on its direct way.
    const bool effective = (m_flags & kClipActive) && !(m_flags & kClipDisabled) &&
                           ((m_flags & kClipAll) || m_pSpace->firstShape());
    const bool toNull = (m_flags & kClipAll) != 0;
    // Leaves early when both routing flags already match, so updateConveyorTarget runs only on a
    // real change and route() may be called freely.
    if (effective == ((m_flags & kRouteThrough) != 0) && toNull == ((m_flags & kRouteToNull) != 0)) return;
    m_flags &= std::uint16_t(~(kRouteThrough | kRouteToNull));
    if (effective) m_flags |= kRouteThrough;
    if (toNull) m_flags |= kRouteToNull;
    updateConveyorTarget();
}

void WzGiOrthoClipperExImpl::setDeviationSource(const WzGiDeviation* pDeviation)
{
    // The source goes to the simplifier side and to the extents accumulator as well, so that all
    // of them work with the same deviation.
    m_pDeviation = pDeviation;
    setDeviation(pDeviation);
    m_pExtAccum->setDeviationSource(pDeviation);
}

void WzGiOrthoClipperExImpl::setDeviationValues(const WzArray<double>& values)
{
    m_deviationValues = values;
    // Fixed values replace a source set earlier, so the pointer is cleared and cannot be taken for
    // the current setting.
    m_pDeviation = nullptr;
    setDeviation(values);
    m_pExtAccum->setDeviationValues(values);
}

void WzGiOrthoClipperExImpl::setDrawContext(WzGiConveyorContext* pContext)
{
    // Both base classes and the accumulator have their own setter; leaving one out would let it go
    // on with the previous context.
    NodeBase::setDrawContext(pContext);
    WzGiGeometrySimplifier::setDrawContext(pContext);
    m_pExtAccum->setDrawContext(pContext);
}

// --- stages ------------------------------------------------------------------------------

void WzGiOrthoClipperExImpl::boundaryPlanes(bool clipFront, double front, bool clipBack, double back,
                                            const WzGePoint2d* pFirst, WzGiClipPlaneDef out[2],
                                            std::uint32_t& n) const
{
    n = 0;
    // The planes are perpendicular to z, so any x and y name the same plane. The first boundary
    // point is used when there is one, otherwise the z axis.
    const double x = pFirst ? pFirst->x : 0.0, y = pFirst ? pFirst->y : 0.0;
    if (clipFront)
    {
        out[n] = WzGiClipPlaneDef();
        out[n].origin = WzGePoint3d(x, y, front);
        // The engine keeps the side a plane's normal points to: the front
        // plane keeps what lies behind it, the back plane what lies before.
        out[n].normal = WzGeVector3d(0, 0, -1);
        // The kind travels with the definition: pushClipStage turns 1 into kFront and 2 into
        // kBack, and readFrontBack finds the distances by it. With front = 5 and back = -5 the two
        // planes keep z from -5 to 5.
        out[n].kind = 1;
        ++n;
    }
    if (clipBack)
    {
        out[n] = WzGiClipPlaneDef();
        out[n].origin = WzGePoint3d(x, y, back);
        out[n].normal = WzGeVector3d(0, 0, 1);
        out[n].kind = 2;
        ++n;
    }
}

bool WzGiOrthoClipperExImpl::normalizeLoops(std::uint32_t& numLoops, const std::int32_t*& pCounts,
                                            std::uint32_t& numPoints, const WzGePoint3d*& pPoints,
                                            const WzGeVector3d* pNormal, bool bSigned)
{
    // Copies the loops into chains of the space, lets the space normalise them, and reads the
    // result back into the member scratch. On success the caller's counts and pointers are
    // redirected to that scratch; on failure they are left alone, so the caller can go on with the
    // loops as given.
    HvClip::ClipChainList chains;
    std::uint32_t at = 0;
    for (std::uint32_t i = 0; i < numLoops; ++i)
    {
        const std::uint32_t size = std::uint32_t(std::llabs(std::int64_t(pCounts[i])));
        HvClip::ClipChain* c = m_pSpace->newChain();
        for (std::uint32_t k = 0; k < size; ++k) c->appendVertex(m_pSpace->newVertex(pPoints[at + k]));
        // The sign of a count marks a hole on the way in, and the hole flag becomes a negative
        // count again on the way out.
        if (pCounts[i] < 0) c->flags |= HvClip::ClipChain::kHole;
        chains.append(c);
        at += size;
    }
    WzGePoint3d normalPoint;
    if (pNormal) normalPoint = WzGePoint3d(pNormal->x, pNormal->y, pNormal->z);
    bool ok = false;
    try
    {
        ok = m_pSpace->normalizePolygons(chains, bSigned ? 1 : 0, false, pNormal ? &normalPoint : nullptr, nullptr);
    }
    catch (const WzError& e)
    {
        // Running out of memory is passed on to the caller. Any other WzError only means that
        // these loops could not be normalised, which is counted and answered with false. The
        // chains are released on each of these paths.
        if (e.code() == eOutOfMemory)
        {
            chains.releaseAll();
            throw;
        }
        ok = false;
    }
    if (!ok)
    {
        chains.releaseAll();
        ++m_nFailedNormalizations;
        return false;
    }
    // Collected in locals because pPoints may already point into m_loopPoints, where pushClipStage
    // puts transformed points. After the swap the old buffer dies with the locals, so the pointers
    // have to be set anew below.
    std::vector<std::int32_t> counts;
    std::vector<WzGePoint3d> points;
    for (HvClip::ClipChain* c = chains.pFirst; c; c = c->m_pNext)
    {
        const int n = c->vertexCount();
        counts.push_back((c->flags & HvClip::ClipChain::kHole) ? -n : n);
        for (HvClip::ClipVertex* v = c->pFirst; v; v = v->m_pNext) points.push_back(v->point);
    }
    chains.releaseAll();
    m_loopCounts.swap(counts);
    m_loopPoints.swap(points);
    // Zero loops is a valid success: nothing was left of the region, and the caller treats that as
    // empty.
    numLoops = std::uint32_t(m_loopCounts.size());
    numPoints = std::uint32_t(m_loopPoints.size());
    pCounts = m_loopCounts.data();
    pPoints = m_loopPoints.data();
    return true;
}

void WzGiOrthoClipperExImpl::buildStagePolygon(WzGiClipEx::Stage& stage, std::uint32_t numLoops,
                                               const std::int32_t* pCounts, const WzGePoint3d* pPoints,
                                               const WzGeVector3d* pNormal, bool bInverted, int loopRule)
{
    // Offsets of the loops of more than two points.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> loops;
    // Runs parallel to loops, so signs[li] belongs to loops[li] even after short loops have been
    // left out. The offset still moves past the short ones.
    std::vector<std::int32_t> signs;
    std::uint32_t at = 0;
    for (std::uint32_t i = 0; i < numLoops; ++i)
    {
        const std::uint32_t size = std::uint32_t(std::llabs(std::int64_t(pCounts[i])));
        if (size > 2)
        {
            loops.emplace_back(at, size);
            signs.push_back(pCounts[i] < 0 ? -1 : 1);
        }
        at += size;
    }
    // The shape takes the first contour's flag for the whole region, so a
    // loop that no other loop holds goes first (a hole may be listed before
    // its outer loop).
    std::vector<std::size_t> order;
    for (std::size_t li = 0; li < loops.size(); ++li)
    {
        const WzGePoint3d* p = pPoints + loops[li].first;
        const WzGeVector3d own = newellNormal(p, loops[li].second);
        // A loop without area cannot lead, since the build below skips it and the next loop would
        // then set the flag for the region.
        if (!(own.length() > kAreaTolerance)) continue;
        const WzGeVector3d axis = pNormal ? *pNormal : own / own.length();
        bool held = false;
        for (std::size_t k = 0; k < loops.size() && !held; ++k)
            held = k != li && pointInLoop(p[0], pPoints + loops[k].first, loops[k].second, axis);
        if (!held)
        {
            order.push_back(li);
            break;
        }
    }
    // The remaining loops keep their input order. If no loop qualified as leader, order simply
    // becomes the input order.
    for (std::size_t li = 0; li < loops.size(); ++li)
        if (order.empty() || li != order[0]) order.push_back(li);
    HvClip::ClipPoly* pPoly = nullptr;
    std::vector<WzGePoint3d> turned;
    for (const std::size_t li : order)
    {
        const WzGePoint3d* p = pPoints + loops[li].first;
        const std::uint32_t n = loops[li].second;
        WzGeVector3d own = newellNormal(p, n);
        const double ownLen = own.length();
        // Skipped loops add no contour, but they still take part in the nesting count of rule 1,
        // where a loop without area holds hardly any point.
        if (!(ownLen > kAreaTolerance)) continue;
        own /= ownLen;
        const WzGeVector3d normal = pNormal ? *pNormal : own;
        bool outer = true;
        // The rule decides whether a loop is an outer one. Rule 1 counts nesting, rule 2 takes the
        // sign of the count, rule 3 the signed area about the given normal, and rule 4 the
        // direction of the loop's own normal. With any other value, such as the 0 used for single
        // boundaries, the loop is outer. Rules 3 and 4 also answer outer when there is no normal
        // to compare with.
        switch (loopRule)
        {
        case 1:
            if (loops.size() > 1)
            {
                // A vertex of the loop: an interior point may fall into a
                // loop nested in this one (a centred hole) and count it.
                const WzGePoint3d q = p[0];
                int count = 0;
                for (std::size_t k = 0; k < loops.size(); ++k)
                    if (k != li && pointInLoop(q, pPoints + loops[k].first, loops[k].second, own)) ++count;
                // A square from 0 to 10 with a square from 3 to 7 inside: the corner (0,0) lies in
                // no other loop, count 0, outer. The corner (3,3) lies in the big one, count 1, a
                // hole. A third loop inside the hole gets count 2 and is outer again.
                outer = (count % 2) == 0;
            }
            break;
        case 2: outer = signs[li] > 0; break;
        case 3: outer = !pNormal || signedArea(p, n, *pNormal) > kAreaTolerance; break;
        case 4: outer = !pNormal || own.dotProduct(*pNormal) > 0; break;
        default: break;
        }
        // Contours wind counter-clockwise about the normal.
        turned.assign(p, p + n);
        // Reversing the copy leaves the caller's points untouched. The outer flag was decided
        // before this step, because afterwards the winding no longer tells a hole from an outer
        // loop.
        if (signedArea(turned.data(), n, normal) < 0) std::reverse(turned.begin(), turned.end());
        HvClip::ClipContourInput in;
        in.pPoints = turned.data();
        in.count = int(n);
        in.normal = normal;
        in.area = std::fabs(signedArea(turned.data(), n, normal));
        // The shape combines its contours by parity; the first one's flag
        // turns the whole region (an inverted stage keeps the outside).
        if (!pPoly)
        {
            pPoly = m_pSpace->createPoly();
            // The flag is true when the region has to be turned: an outer loop in an inverted
            // stage, or a leading hole in a plain one. An outer loop in a plain stage gives true
            // == false, so the region stays as drawn.
            pPoly->addContour(in, outer == bInverted);
        }
        else
            pPoly->addContour(in, false);
    }
    if (!pPoly) return;
    // A polygon without edges is dropped here and the stage stays without one, so code that reads
    // stage.pPolygon has to allow for null.
    if (pPoly->edgeCount() == 0)
    {
        delete pPoly;
        return;
    }
    WzGiClipEx::ShapeRef* r = m_pShapeRefStore->allocate();
    r->pShape = pPoly;
    stage.pPolygon = r;
}

void WzGiOrthoClipperExImpl::addStageToSpace(WzGiClipEx::Stage& stage)
{
    // Runs after the stage is fully built. Until then firstShape() in pushClipStage answers for
    // the earlier stages alone, and a failed build has no shapes to take out of the space.
    for (WzGiClipEx::ShapeRef* r = stage.pFirstPlane; r; r = r->m_pNext) m_pSpace->addShape(r->pShape);
    if (stage.pPolygon) m_pSpace->addShape(stage.pPolygon->pShape);
}

void WzGiOrthoClipperExImpl::pushClipStage(std::uint32_t numLoops, const std::int32_t* pCounts,
                                           std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                           const WzGeVector3d* pLoopNormal, bool bInverted, int loopRule,
                                           const WzGeMatrix3d* pXfm, std::uint32_t numPlanes,
                                           const WzGiClipPlaneDef* pPlanes, bool bPlaneMode)
{
    // Checked where it enters: nothing is pushed for refused input.
    if (numLoops && (!pCounts || (numPoints && !pPoints) || !countsAddUp(numLoops, pCounts, numPoints)))
        throw WzError(eInvalidInput);
    // The points are read only after the counts and pointers have been checked, and the whole
    // check comes before the first allocation. A refused call leaves the stages, the flags and the
    // space as they were.
    for (std::uint32_t i = 0; i < numPoints; ++i)
        if (!finite3(pPoints[i])) throw WzError(eInvalidInput);
    if (numPlanes && !pPlanes) throw WzError(eInvalidInput);
    for (std::uint32_t i = 0; i < numPlanes; ++i)
        if (!finite3(pPlanes[i].origin) || !finiteVec(pPlanes[i].normal)) throw WzError(eInvalidInput);
    if (pLoopNormal && !finiteVec(*pLoopNormal)) throw WzError(eInvalidInput);

    bool singular = false;
    if (pXfm)
    {
        const double det = pXfm->det();
        // A singular matrix is counted but does not throw. The planes are then taken untransformed
        // and the loops are left out, yet the stage is still pushed, so a matching popStage stays
        // balanced.
        singular = !std::isfinite(det) || std::fabs(det) < 1e-300;
        if (singular) ++m_nSingular;
    }

    WzGiClipEx::Stage* stage = m_pStageStore->allocate();
    try
    {
        for (std::uint32_t i = 0; i < numPlanes; ++i)
        {
            const WzGiClipPlaneDef& def = pPlanes[i];
            WzGePoint3d o = def.origin;
            WzGeVector3d n = def.normal;
            if (pXfm && !singular)
            {
                o = pXfm->multiplyPoint(o);
                n = pXfm->multiplyVector(n);
            }
            const double len = n.length();
            // A plane whose normal has no usable length, or whose moved origin is no longer
            // finite, is left out entirely: it sets no flag and is missing from planeDefs as well.
            // That keeps planeDefs in step with the list of plane references.
            if (!(len > 1e-10) || !finite3(o)) continue;
            n /= len;
            // The last member is the plane's constant, so n · p + d is zero on the plane and
            // positive on the side the normal points to. Origin (0,0,5) with normal (0,0,-1) gives
            // d = 5, and a point at z = 3 yields 2, on the kept side.
            HvClip::ClipPlaneRecord rec{o, n, -(n.x * o.x + n.y * o.y + n.z * o.z)};
            const HvClip::ToleranceOverride t1{def.tolerance1, def.option1};
            const HvClip::ToleranceOverride t2{def.tolerance2, def.option2};
            HvClip::ClipPlane* plane = m_pSpace->createPlane(rec, bPlaneMode, &t1, &t2);
            WzGiClipEx::ShapeRef* r = m_pShapeRefStore->allocate();
            r->pShape = plane;
            r->m_pPrev = stage->pLastPlane;
            if (stage->pLastPlane) stage->pLastPlane->m_pNext = r;
            else stage->pFirstPlane = r;
            stage->pLastPlane = r;
            if (def.kind == 1) stage->flags |= WzGiClipEx::Stage::kFront;
            if (def.kind == 2) stage->flags |= WzGiClipEx::Stage::kBack;
            // The definition is stored as given, before the matrix, so the read-back returns the
            // caller's own numbers.
            stage->planeDefs.push_back(def);
        }
        bool hadLoops = numLoops != 0;
        if (numLoops && !singular)
        {
            WzGeVector3d normal;
            const WzGeVector3d* pNormal = nullptr;
            if (pLoopNormal)
            {
                normal = pXfm ? pXfm->multiplyVector(*pLoopNormal) : *pLoopNormal;
                const double len = normal.length();
                // A normal that vanishes leaves pNormal null, and each loop is then built about
                // its own normal.
                if (len > 1e-300)
                {
                    normal /= len;
                    pNormal = &normal;
                }
            }
            // Copied before the matrix and the normalisation change the loops, because the
            // read-back is meant to return what was pushed.
            stage->loopCounts.assign(pCounts, pCounts + numLoops);
            stage->loopPoints.assign(pPoints, pPoints + numPoints);
            stage->loopNormal = pLoopNormal ? *pLoopNormal : WzGeVector3d(0, 0, 0);
            if (pXfm)
            {
                std::vector<WzGePoint3d> moved(pPoints, pPoints + numPoints);
                for (WzGePoint3d& p : moved) p = pXfm->multiplyPoint(p);
                // The moved points live in the member scratch for the rest of the build;
                // normalizeLoops may replace them there. Both scratch vectors are emptied at the
                // end and on failure.
                m_loopPoints.swap(moved);
                pPoints = m_loopPoints.data();
            }
            bool empty = false;
            if (loopRule == 5 || loopRule == 6)
            {
                if (normalizeLoops(numLoops, pCounts, numPoints, pPoints, pNormal, loopRule == 6))
                {
                    // The normalised counts carry the holes as signs, so the build goes on with
                    // rule 2.
                    loopRule = 2;
                    empty = numLoops == 0;
                }
                else
                    loopRule = 2;  // failed: the loops as given, by their signs
            }
            if (empty)
            {
                hadLoops = false;
                // Nothing was left after normalising. For a plain stage that means the region
                // keeps nothing, while an inverted one hides nothing. If the region was already
                // empty, the flag is taken back or never set below, so it has no further effect.
                if (bInverted == ((m_flags & kClipAll) != 0)) stage->flags |= WzGiClipEx::Stage::kEmptiesRegion;
            }
            else
                buildStagePolygon(*stage, numLoops, pCounts, pPoints, pNormal, bInverted, loopRule);
        }
        (void)hadLoops;
        stage->inverted = bInverted;
        m_loopPoints.clear();
        m_loopCounts.clear();

        // An empty region stays empty; a polygon beside the earlier shapes empties it.
        if (stage->flags & WzGiClipEx::Stage::kEmptiesRegion)
        {
            if ((m_flags & kClipActive) && (m_flags & kClipAll)) stage->flags &= ~WzGiClipEx::Stage::kEmptiesRegion;
            else m_flags |= kClipAll;
        }
        else if ((m_flags & kClipActive) && !(m_flags & kClipAll) && stage->pPolygon && m_pSpace->firstShape())
        {
            auto* pPoly = static_cast<HvClip::ClipPoly*>(stage->pPolygon->pShape);
            // An inverted polygon keeps the outside and is therefore exempt from this test.
            if (!pPoly->inverted() && !m_pSpace->checkPlanarRect(pPoly))
            {
                m_flags |= kClipAll;
                stage->flags |= WzGiClipEx::Stage::kEmptiesRegion;
            }
        }
    }
    catch (...)
    {
        m_loopPoints.clear();
        m_loopCounts.clear();
        // The stage is not linked yet and its shapes are not in the space, so they are deleted
        // directly here. m_flags needs no repair, because kClipAll is set only by the last steps
        // of the try block.
        for (WzGiClipEx::ShapeRef* r = stage->pFirstPlane; r;)
        {
            WzGiClipEx::ShapeRef* next = r->m_pNext;
            delete r->pShape;
            HvClip::clipRelease(r);
            r = next;
        }
        if (stage->pPolygon)
        {
            delete stage->pPolygon->pShape;
            HvClip::clipRelease(stage->pPolygon);
        }
        HvClip::clipRelease(stage);
        throw;
    }
    // kClipActive still being clear marks this as the bottom stage. Its kFirst flag is what later
    // tells popStage to switch clipping off, and kSingleStage holds as long as no other stage lies
    // above it.
    if (!(m_flags & kClipActive))
    {
        m_flags |= kSingleStage;
        stage->flags |= WzGiClipEx::Stage::kFirst;
    }
    else
        m_flags &= std::uint16_t(~kSingleStage);
    m_flags |= kClipActive;
    addStageToSpace(*stage);
    ++m_nStages;
    stage->m_pPrev = m_pLastStage;
    if (m_pLastStage) m_pLastStage->m_pNext = stage;
    else m_pFirstStage = stage;
    m_pLastStage = stage;
    // Comes last, since it reads the flags and the space's shapes that the steps above have just
    // changed.
    route();
}

bool WzGiOrthoClipperExImpl::popStage()
{
    WzGiClipEx::Stage* stage = m_pLastStage;
    if (!stage) return false;
    if (stage->pPolygon)
    {
        m_pSpace->removeShape(stage->pPolygon->pShape, true);
        HvClip::clipRelease(stage->pPolygon);
    }
    for (WzGiClipEx::ShapeRef* r = stage->pFirstPlane; r;)
    {
        // The next pointer is read before the reference is released and may be used again.
        WzGiClipEx::ShapeRef* next = r->m_pNext;
        m_pSpace->removeShape(r->pShape, true);
        HvClip::clipRelease(r);
        r = next;
    }
    // Stages come off in reverse order, so the one that emptied the region is the right place to
    // reopen it. Popping a later stage leaves kClipAll as it is.
    if (stage->flags & WzGiClipEx::Stage::kEmptiesRegion) m_flags &= std::uint16_t(~kClipAll);
    if (m_nStages > 0) --m_nStages;
    // From three stages down: the first pop leaves two and clears kSingleStage, the next leaves
    // one and sets it, and the last one carries kFirst and clears kClipActive too.
    if (stage->flags & WzGiClipEx::Stage::kFirst) m_flags &= std::uint16_t(~(kClipActive | kSingleStage));
    else if (m_nStages == 1) m_flags |= kSingleStage;
    else m_flags &= std::uint16_t(~kSingleStage);
    // Must precede the release, because onRelease clears m_pPrev.
    m_pLastStage = stage->m_pPrev;
    if (m_pLastStage) m_pLastStage->m_pNext = nullptr;
    else m_pFirstStage = nullptr;
    HvClip::clipRelease(stage);
    route();
    return true;
}

void WzGiOrthoClipperExImpl::clearClipStages(bool bFreeMemory)
{
    // Remembers whether a caller such as setClipBoundary already holds kBusy. In that case the
    // flag stays set and routing is left to that caller, which still has a stage to push.
    const bool wasBusy = (m_flags & kBusy) != 0;
    m_flags |= kBusy;
    while (popStage()) {}
    if (bFreeMemory)
    {
        // The stores and pools may be emptied only now, when popStage has handed back each stage,
        // reference and shape.
        freeScratch();
        m_pStageStore->clear();
        m_pShapeRefStore->clear();
        m_pSpace->clear();
        m_pSpace->clearPools();
    }
    if (!wasBusy)
    {
        m_flags &= std::uint16_t(~kBusy);
        route();
    }
}

void WzGiOrthoClipperExImpl::pushPolygons(std::uint32_t numLoops, const std::int32_t* pCounts,
                                          std::uint32_t numPoints, const WzGePoint2d* pPoints, bool bInverted,
                                          int loopRule, const WzGeMatrix3d* pXfm, std::uint32_t numPlanes,
                                          const WzGiClipPlaneDef* pPlanes, bool bPlaneMode)
{
    // Without loops there is nothing to prepare in 2D; the stage then consists of the planes
    // alone, or of nothing.
    if (numLoops == 0)
    {
        pushClipStage(0, nullptr, 0, nullptr, nullptr, bInverted, loopRule, pXfm, numPlanes, pPlanes, bPlaneMode);
        return;
    }
    if (!pCounts || (numPoints && !pPoints) || !countsAddUp(numLoops, pCounts, numPoints))
        throw WzError(eInvalidInput);
    for (std::uint32_t i = 0; i < numPoints; ++i)
        if (!std::isfinite(pPoints[i].x) || !std::isfinite(pPoints[i].y)) throw WzError(eInvalidInput);
    // Each loop of two or more points as 2D points (a 2-point loop widened to its rectangle).
    std::vector<std::vector<WzGePoint3d>> loops;
    std::vector<std::int32_t> inputSigns;
    std::uint32_t at = 0;
    for (std::uint32_t i = 0; i < numLoops; ++i)
    {
        const std::uint32_t size = std::uint32_t(std::llabs(std::int64_t(pCounts[i])));
        const WzGePoint2d* p = pPoints + at;
        at += size;
        // A loop of no or one point is dropped after the offset has moved past it. If all loops
        // are dropped, the area test at the end still treats the boundary as one that keeps
        // nothing.
        if (size < 2) continue;
        std::vector<WzGePoint3d> loop;
        if (size == 2)
        {
            WzGePoint2d r[4];
            rectangleOf(p[0], p[1], r);
            // The widened loop is what the stage stores, so a boundary pushed with 2 points is
            // read back with 4.
            for (const WzGePoint2d& q : r) loop.emplace_back(q.x, q.y, 0.0);
        }
        else
            for (std::uint32_t k = 0; k < size; ++k) loop.emplace_back(p[k].x, p[k].y, 0.0);
        loops.push_back(std::move(loop));
        inputSigns.push_back(pCounts[i] < 0 ? -1 : 1);
    }
    const WzGeVector3d z(0, 0, 1);
    m_loopCounts.clear();
    m_loopPoints.clear();
    for (std::size_t li = 0; li < loops.size(); ++li)
    {
        const std::vector<WzGePoint3d>& loop = loops[li];
        int sign = inputSigns[li];
        // Rules 1 and 3 are settled here on the flat points, before any matrix is applied, and
        // written into the signs of the counts. pushClipStage then only needs rule 2.
        if (loopRule == 1)
        {
            sign = 1;
            if (loops.size() > 1)
            {
                // A vertex of the loop: an interior point may fall into a
                // loop nested in this one (a centred hole) and count it.
                const WzGePoint3d q = loop[0];
                int count = 0;
                for (std::size_t k = 0; k < loops.size(); ++k)
                    if (k != li && pointInLoop(q, loops[k].data(), loops[k].size(), z)) ++count;
                sign = (count % 2) ? -1 : 1;
            }
        }
        else if (loopRule == 3)
            sign = signedArea(loop.data(), loop.size(), z) > kAreaTolerance ? 1 : -1;
        m_loopCounts.push_back(sign * std::int32_t(loop.size()));
        m_loopPoints.insert(m_loopPoints.end(), loop.begin(), loop.end());
    }
    const int rule = (loopRule == 1 || loopRule == 3) ? 2 : loopRule;
    // The scratch is the push's own input: copy it out first.
    const std::vector<std::int32_t> counts = m_loopCounts;
    const std::vector<WzGePoint3d> points = m_loopPoints;
    m_loopCounts.clear();
    m_loopPoints.clear();
    bool anyArea = false;
    for (const std::vector<WzGePoint3d>& loop : loops)
        anyArea = anyArea || (loop.size() > 2 && newellNormal(loop.data(), loop.size()).length() > kAreaTolerance);
    pushClipStage(std::uint32_t(counts.size()), counts.data(), std::uint32_t(points.size()), points.data(), &z,
                  bInverted, rule, pXfm, numPlanes, pPlanes, bPlaneMode);
    // A boundary whose points span no area keeps nothing, as a prism's does
    // (inverted, it hides nothing).
    if (numPoints && !anyArea && !bInverted && m_pLastStage && !(m_flags & kClipAll))
    {
        m_pLastStage->flags |= WzGiClipEx::Stage::kEmptiesRegion;
        m_flags |= kClipAll;
        route();
    }
}

void WzGiOrthoClipperExImpl::pushPlanes(std::uint32_t numPlanes, const WzGiClipPlaneDef* pPlanes,
                                        const WzGeMatrix3d* pXfm, bool bPlaneMode)
{
    pushClipStage(0, nullptr, 0, nullptr, nullptr, false, 0, pXfm, numPlanes, pPlanes, bPlaneMode);
}

void WzGiOrthoClipperExImpl::pushClipBoundary(const WzGiClipBoundary& boundary,
                                              const WzGiAbstractClipBoundary* pAbstract, const WzGeMatrix3d& xfm)
{
    pushClipBoundary(boundary, pAbstract, &xfm);
}

void WzGiOrthoClipperExImpl::pushClipBoundary(const WzGiClipBoundary& boundary,
                                              const WzGiAbstractClipBoundary* pAbstract, const WzGeMatrix3d* pXfm)
{
    // Without an abstract boundary the kind is the ordinary one, so the other cases can rely on
    // pAbstract being set.
    const int kind = pAbstract ? pAbstract->type() : kWzGiClipBoundaryNormal;
    WzGiClipPlaneDef planes[2];
    std::uint32_t nPlanes = 0;
    const WzGePoint2d* pFirst = boundary.m_Points.isEmpty() ? nullptr : &boundary.m_Points[0];
    boundaryPlanes(boundary.m_bClippingFront, boundary.m_dFrontClipZ, boundary.m_bClippingBack,
                   boundary.m_dBackClipZ, pFirst, planes, nPlanes);
    switch (kind)
    {
    case kWzGiClipBoundaryInverted:
    {
        // A boundary may answer the kind without being the class that holds
        // the loop: then it has no loop (an empty inverted boundary hides nothing).
        const auto* pInv = dynamic_cast<const WzGiInvertedClipBoundary*>(pAbstract);
        // The loop comes from the inverted boundary's inner points. The points of the plain
        // boundary serve only as origin for the front and back planes.
        const std::int32_t count = pInv ? std::int32_t(pInv->m_innerPoints.length()) : 0;
        pushPolygons(count ? 1 : 0, &count, std::uint32_t(count), pInv ? pInv->m_innerPoints.asArrayPtr() : nullptr,
                     true, 0, pXfm, nPlanes, planes, false);
        break;
    }
    case kWzGiClipBoundaryExtended:
    {
        const auto* pExt = dynamic_cast<const WzGiExtendedClipBoundary*>(pAbstract);
        if (!pExt)
        {
            pushPolygons(0, nullptr, 0, nullptr, false, 0, pXfm, nPlanes, planes, false);
            break;
        }
        const WzGiExtendedClipBoundary& ext = *pExt;
        bool negative = false;
        // One negative count is enough to trust the signs: {4, -4} goes by rule 2. With {4, 4} the
        // signs say nothing, and rule 1 finds the holes by nesting.
        for (std::uint32_t i = 0; i < ext.m_loopCounts.length(); ++i) negative |= ext.m_loopCounts[i] < 0;
        pushPolygons(ext.m_loopCounts.length(), ext.m_loopCounts.asArrayPtr(), ext.m_clipPoints.length(),
                     ext.m_clipPoints.asArrayPtr(), false, negative ? 2 : 1, pXfm, nPlanes, planes, false);
        break;
    }
    case kWzGiClipBoundarySection:
    {
        const auto* pSec = dynamic_cast<const WzGiSectionClipBoundary*>(pAbstract);
        // Front and back planes come first and keep their kind, so they can still be found on
        // read-back. The section's planes follow as they are listed; a boundary of another class
        // adds none.
        std::vector<WzGiClipPlaneDef> list(planes, planes + nPlanes);
        for (std::uint32_t i = 0; pSec && i < pSec->m_planes.length(); ++i)
        {
            WzGiClipPlaneDef d;
            d.origin = pSec->m_planes[i].origin;
            d.normal = pSec->m_planes[i].normal;
            list.push_back(d);
        }
        // The last argument turns on the plane mode only when the boundary has a section output to
        // write to.
        pushPlanes(std::uint32_t(list.size()), list.data(), pXfm, pAbstract->sectionGeometryOutput() != nullptr);
        break;
    }
    default:
    {
        const std::int32_t count = std::int32_t(boundary.m_Points.length());
        pushPolygons(count ? 1 : 0, &count, boundary.m_Points.length(), boundary.m_Points.asArrayPtr(), false, 0,
                     pXfm, nPlanes, planes, false);
        // An ordinary boundary without points and planes empties the region.
        if (count == 0 && nPlanes == 0 && m_pLastStage && !(m_flags & kClipAll))
        {
            m_pLastStage->flags |= WzGiClipEx::Stage::kEmptiesRegion;
            m_flags |= kClipAll;
            route();
        }
        break;
    }
    }
}

void WzGiOrthoClipperExImpl::setClipBoundary(const WzGiClipBoundary& boundary,
                                             const WzGiAbstractClipBoundary* pAbstract, const WzGeMatrix3d* pXfm)
{
    // Clearing and pushing count as one change: kBusy suppresses the routing in between, and the
    // target is chosen once at the end.
    m_flags |= kBusy;
    try
    {
        clearClipStages(false);
        pushClipBoundary(boundary, pAbstract, pXfm);
    }
    catch (...)
    {
        // The old stages are gone by now, so after a failed push the clipper is left without them.
        // The target still has to be chosen for that state before the error goes on.
        m_flags &= std::uint16_t(~kBusy);
        route();
        throw;
    }
    m_flags &= std::uint16_t(~kBusy);
    route();
}

void WzGiOrthoClipperExImpl::setPolygons(bool bNormalize, std::uint32_t numLoops, const std::int32_t* pCounts,
                                         std::uint32_t numPoints, const WzGePoint2d* pPoints, bool clipFront,
                                         double front, bool clipBack, double back)
{
    WzGiClipPlaneDef planes[2];
    std::uint32_t nPlanes = 0;
    boundaryPlanes(clipFront, front, clipBack, back, numPoints && pPoints ? pPoints : nullptr, planes, nPlanes);
    bool negative = false;
    // Null counts are passed over here and left for pushPolygons to refuse.
    for (std::uint32_t i = 0; pCounts && i < numLoops; ++i) negative |= pCounts[i] < 0;
    // Loops {4, -4} give rule 6 with normalising and 2 without; {4, 4} give 5 and 1. The
    // normalising rules fall back to the signs once pushClipStage has run them.
    const int rule = bNormalize ? (negative ? 6 : 5) : (negative ? 2 : 1);
    m_flags |= kBusy;
    try
    {
        clearClipStages(false);
        pushPolygons(numLoops, pCounts, numPoints, pPoints, false, rule, nullptr, nPlanes, planes, false);
    }
    catch (...)
    {
        m_flags &= std::uint16_t(~kBusy);
        route();
        throw;
    }
    m_flags &= std::uint16_t(~kBusy);
    route();
}

void WzGiOrthoClipperExImpl::setBoundaryEx(bool bInverted, std::uint32_t numPoints, const WzGePoint2d* pPoints,
                                           bool clipFront, double front, bool clipBack, double back)
{
    WzGiClipPlaneDef planes[2];
    std::uint32_t nPlanes = 0;
    boundaryPlanes(clipFront, front, clipBack, back, numPoints && pPoints ? pPoints : nullptr, planes, nPlanes);
    const std::int32_t count = std::int32_t(numPoints);
    m_flags |= kBusy;
    try
    {
        clearClipStages(false);
        pushPolygons(numPoints ? 1 : 0, &count, numPoints, pPoints, bInverted, 0, nullptr, nPlanes, planes, false);
        // An ordinary boundary without points and planes empties the region.
        if (numPoints == 0 && nPlanes == 0 && !bInverted && m_pLastStage)
        {
            m_pLastStage->flags |= WzGiClipEx::Stage::kEmptiesRegion;
            m_flags |= kClipAll;
        }
    }
    catch (...)
    {
        m_flags &= std::uint16_t(~kBusy);
        route();
        throw;
    }
    m_flags &= std::uint16_t(~kBusy);
    route();
}

void WzGiOrthoClipperExImpl::setBoundary(const WzArray<WzGePoint2d>& boundary, bool clipLower, double lowerZ,
                                         bool clipUpper, double upperZ)
{
    setBoundaryEx(false, boundary.length(), boundary.asArrayPtr(), clipLower, lowerZ, clipUpper, upperZ);
}

void WzGiOrthoClipperExImpl::setBoundary(std::uint32_t numPoints, const WzGePoint2d* pPoints, bool clipLower,
                                         double lowerZ, bool clipUpper, double upperZ)
{
    setBoundaryEx(false, numPoints, pPoints, clipLower, lowerZ, clipUpper, upperZ);
}

// --- read-back ---------------------------------------------------------------------------

WzGiClipEx::Stage* WzGiOrthoClipperExImpl::stageAt(std::uint32_t index) const noexcept
{
    WzGiClipEx::Stage* s = m_pFirstStage;
    // Walks from the oldest stage, index 0, and answers null for an index past the end, which each
    // caller has to check.
    for (std::uint32_t i = 0; s && i < index; ++i) s = s->m_pNext;
    return s;
}

void WzGiOrthoClipperExImpl::readFrontBack(const WzGiClipEx::Stage& stage, bool& clipFront, double& front,
                                           bool& clipBack, double& back) const
{
    clipFront = clipBack = false;
    front = back = 0.0;
    // The distances as set: the height of each plane's origin along its axis.
    for (const WzGiClipPlaneDef& d : stage.planeDefs)
    {
        // Takes the first definition of each kind. Because planeDefs is stored before the matrix,
        // the height equals the distance passed to the setter. A plane skipped by pushClipStage
        // reads as not clipping.
        if (d.kind == 1 && !clipFront)
        {
            clipFront = true;
            front = d.origin.z;
        }
        else if (d.kind == 2 && !clipBack)
        {
            clipBack = true;
            back = d.origin.z;
        }
    }
}

void WzGiOrthoClipperExImpl::getBoundary(WzArray<WzGePoint2d>& boundary, bool& clipLower, double& lowerZ,
                                         bool& clipUpper, double& upperZ) const
{
    bool inverted = false;
    getBoundaryEx(inverted, boundary, clipLower, lowerZ, clipUpper, upperZ);
}

void WzGiOrthoClipperExImpl::getBoundaryEx(bool& bInverted, WzArray<WzGePoint2d>& points, bool& clipFront,
                                           double& front, bool& clipBack, double& back) const
{
    points.setLogicalLength(0);
    bInverted = false;
    clipFront = clipBack = false;
    front = back = 0.0;
    // Answers for the bottom stage and its first loop only. The other loops are reached through
    // getPolygons or getStageLoops.
    const WzGiClipEx::Stage* s = m_pFirstStage;
    if (!s) return;
    if (s->pPolygon) bInverted = static_cast<const HvClip::ClipPoly*>(s->pPolygon->pShape)->inverted();
    if (!s->loopCounts.empty())
    {
        const std::uint32_t n = std::uint32_t(std::llabs(std::int64_t(s->loopCounts[0])));
        for (std::uint32_t i = 0; i < n && i < s->loopPoints.size(); ++i)
            points.append(WzGePoint2d(s->loopPoints[i].x, s->loopPoints[i].y));
    }
    readFrontBack(*s, clipFront, front, clipBack, back);
}

void WzGiOrthoClipperExImpl::getPolygons(WzArray<std::int32_t>& counts, WzArray<WzGePoint2d>& points,
                                         bool& clipFront, double& front, bool& clipBack, double& back) const
{
    counts.setLogicalLength(0);
    points.setLogicalLength(0);
    clipFront = clipBack = false;
    front = back = 0.0;
    if (!m_pFirstStage) return;
    WzGeVector3d n;
    // The counts come back as absolute values, so holes are not marked in the result.
    getStageLoops(0, counts, points, &n);
    readFrontBack(*m_pFirstStage, clipFront, front, clipBack, back);
}

bool WzGiOrthoClipperExImpl::getStagePlanes(std::uint32_t index, std::vector<WzGiClipPlaneDef>& planes) const
{
    planes.clear();
    const WzGiClipEx::Stage* s = stageAt(index);
    if (!s) return false;
    planes = s->planeDefs;
    return true;
}

bool WzGiOrthoClipperExImpl::getStageLoops3d(std::uint32_t index, WzArray<std::int32_t>& counts,
                                             WzArray<WzGePoint3d>& points, WzGeVector3d* pNormal) const
{
    counts.setLogicalLength(0);
    points.setLogicalLength(0);
    const WzGiClipEx::Stage* s = stageAt(index);
    if (!s) return false;
    std::uint32_t at = 0;
    for (std::int32_t c : s->loopCounts)
    {
        const std::uint32_t n = std::uint32_t(std::llabs(std::int64_t(c)));
        counts.append(std::int32_t(n));
        // The bound on the stored points keeps the copy inside the array whatever the counts say.
        for (std::uint32_t k = 0; k < n && at + k < s->loopPoints.size(); ++k) points.append(s->loopPoints[at + k]);
        at += n;
    }
    // A zero vector tells the caller that the stage has no polygon. A polygon pushed without a
    // loop normal answers the z axis instead, so the two cases stay apart.
    if (pNormal) *pNormal = s->pPolygon ? (s->loopNormal.isZeroLength() ? WzGeVector3d(0, 0, 1) : s->loopNormal)
                                        : WzGeVector3d(0, 0, 0);
    return true;
}

bool WzGiOrthoClipperExImpl::getStageLoops(std::uint32_t index, WzArray<std::int32_t>& counts,
                                           WzArray<WzGePoint2d>& points, WzGeVector3d* pNormal) const
{
    WzArray<WzGePoint3d> p3;
    points.setLogicalLength(0);
    if (!getStageLoops3d(index, counts, p3, pNormal)) return false;
    for (std::uint32_t i = 0; i < p3.length(); ++i) points.append(WzGePoint2d(p3[i].x, p3[i].y));
    return true;
}

void WzGiOrthoClipperExImpl::stageInfo(std::uint32_t index, std::uint32_t* pPlanes, std::uint32_t* pLoops,
                                       bool* pInverted) const
{
    const WzGiClipEx::Stage* s = stageAt(index);
    // For an unknown index the outputs are left as they were, so callers should preset them.
    if (!s) return;
    if (pPlanes)
    {
        std::uint32_t n = 0;
        for (WzGiClipEx::ShapeRef* r = s->pFirstPlane; r; r = r->m_pNext) ++n;
        *pPlanes = n;
    }
    // Counts the loops as pushed, including those that added no contour, but answers 0 when no
    // polygon came out of them.
    if (pLoops) *pLoops = s->pPolygon ? std::uint32_t(s->loopCounts.size()) : 0;
    if (pInverted) *pInverted = s->pPolygon && static_cast<const HvClip::ClipPoly*>(s->pPolygon->pShape)->inverted();
}

bool WzGiOrthoClipperExImpl::isStagePlaneOptionSet(std::uint32_t index) const
{
    const WzGiClipEx::Stage* s = stageAt(index);
    // Asks the first plane only, since one push gives all its planes the same mode.
    return s && s->pFirstPlane && s->pFirstPlane->pShape->sectionFlag();
}

bool WzGiOrthoClipperExImpl::isFirstPolygonInverted() const
{
    const WzGiClipEx::Stage* s = m_pFirstStage;
    return s && s->pPolygon && static_cast<const HvClip::ClipPoly*>(s->pPolygon->pShape)->inverted();
}

bool WzGiOrthoClipperExImpl::isFirstPolygonMultiLoop() const
{
    const WzGiClipEx::Stage* s = m_pFirstStage;
    return s && s->pPolygon && s->loopCounts.size() > 1;
}

int WzGiOrthoClipperExImpl::firstStageKind() const
{
    const WzGiClipEx::Stage* s = m_pFirstStage;
    if (!s) return 0;
    // The order matters: an inverted polygon with several loops answers 2, not 1. Planes give 4
    // only without a polygon; a single plain loop, with or without planes, gives 0.
    if (isFirstPolygonMultiLoop()) return 2;
    if (isFirstPolygonInverted()) return 1;
    if (s->pFirstPlane && !s->pPolygon) return 4;
    return 0;
}

// --- options -----------------------------------------------------------------------------

void WzGiOrthoClipperExImpl::setAnalyticCurves(bool bAnalytic)
{
    if (bAnalytic) m_flags |= kAnalyticCurves;
    else m_flags &= std::uint16_t(~kAnalyticCurves);
}

void WzGiOrthoClipperExImpl::enableClipping()
{
    // Disabling leaves the stages and shapes in place, so enabling brings the same clipping back
    // through route() alone.
    if (!(m_flags & kClipDisabled)) return;
    m_flags &= std::uint16_t(~kClipDisabled);
    route();
}

void WzGiOrthoClipperExImpl::disableClipping()
{
    if (m_flags & kClipDisabled) return;
    m_flags |= kClipDisabled;
    route();
}

void WzGiOrthoClipperExImpl::setMemoryBudget(int kind, std::uint64_t bytes)
{
    if (kind != 0) throw WzError(eInvalidIndex);
    // The budget is held in units of 120 bytes and clamped from 100 up to 0x7FFFFFFF. A request
    // for 1200 bytes would be 10 units, is raised to 100, and memoryBudget then answers 12000.
    m_budget = std::uint32_t(std::min<std::uint64_t>(std::max<std::uint64_t>(bytes / 120, 100), 0x7FFFFFFF));
}

std::uint64_t WzGiOrthoClipperExImpl::memoryBudget(int kind) const
{
    if (kind != 0) throw WzError(eInvalidIndex);
    return std::uint64_t(m_budget) * 120;
}

void WzGiOrthoClipperExImpl::freeScratch()
{
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    for (auto* v : {&m_outVertices, &m_points, &m_loopPoints}) std::vector<WzGePoint3d>().swap(*v);
    std::vector<std::int32_t>().swap(m_loopCounts);
    std::vector<std::int32_t>().swap(m_outFaces);
    std::vector<std::int32_t>().swap(m_meshFaces);
    std::vector<std::uint8_t>().swap(m_bytes);
    std::vector<std::uint8_t>().swap(m_outEdgeVis);
    std::vector<std::int64_t>().swap(m_vertexMap);
    std::vector<HvClip::ClipVertexData*>().swap(m_attrCache);
}

void WzGiOrthoClipperExImpl::attachLog(WzStreamBuf* pStream)
{
    // The first stream stays in use: a second one is ignored until detachLog has stopped the
    // running log.
    if (!m_pSpace->log() && pStream) m_pSpace->startLogging(pStream);
}

void WzGiOrthoClipperExImpl::detachLog(bool)
{
    if (m_pSpace->log()) m_pSpace->stopLogging();
}

// --- status and queries ------------------------------------------------------------------

std::uint32_t WzGiOrthoClipperExImpl::clipStatus() const noexcept
{
    // Gives 8 when geometry was cut, or when some of it was dropped and some passed; 16 when it
    // was only dropped; and 0 when nothing was cut or dropped.
    if ((m_flags & kStatusCut) || ((m_flags & kStatusDropped) && (m_flags & kStatusPassed))) return 8;
    if (m_flags & kStatusDropped) return 16;
    return 0;
}

namespace
{
int fromSpace(int r) noexcept
{
    // Maps the space's answer to the scale the queries share: 1 for wholly kept, -1 for wholly
    // clipped away and 0 for anything in between. The space's 0 becomes -1, so its results must
    // not be returned unmapped.
    return r == 1 ? 1 : (r == 0 ? -1 : 0);
}
}  // namespace

int WzGiOrthoClipperExImpl::checkPoint(const WzGePoint3d& p)
{
    // Without a stage everything is kept. kClipAll has to be tested before the space is asked,
    // because a stage that empties the region may have no shape there. The other queries follow
    // the same order.
    if (!(m_flags & kClipActive)) return 1;
    if (m_flags & kClipAll) return -1;
    return fromSpace(m_pSpace->checkPoint(p));
}

int WzGiOrthoClipperExImpl::checkSphere(const WzGePoint3d& centre, double radius)
{
    if (!(m_flags & kClipActive)) return 1;
    if (m_flags & kClipAll) return -1;
    return fromSpace(m_pSpace->checkSphere(centre, radius, true, false));
}

int WzGiOrthoClipperExImpl::checkExtents(const WzGeExtents3d& box)
{
    if (!(m_flags & kClipActive)) return 1;
    if (m_flags & kClipAll) return -1;
    return fromSpace(m_pSpace->checkExtents(box.minPoint(), box.maxPoint(), true, false));
}

int WzGiOrthoClipperExImpl::checkBoundBlock(const WzGeBoundBlock3d& block)
{
    if (!(m_flags & kClipActive)) return 1;
    if (m_flags & kClipAll) return -1;
    HvClip::ClipBox box;
    block.get(box.corner, box.u, box.v, box.w);
    return fromSpace(m_pSpace->checkBox(box, true, false));
}

// --- sections ----------------------------------------------------------------------------

void WzGiOrthoClipperExImpl::flushSections(bool bChains, bool bFill, bool bReset)
{
    const bool live = m_sectionOutput.sectionsWanted();
    HvClip::ClipChainList polygons;
    HvClip::ClipPolylineList chains;
    try
    {
        // When no one wants sections the space is still called, but with reset on, so collected
        // section data does not pile up. The chain list is passed only if chains are asked for;
        // otherwise it stays empty and the emitter has nothing to send.
        m_pSpace->finishSections(live && (bChains || bFill), &polygons, bChains ? &chains : nullptr, bFill, bChains,
                                 !live || bReset);
        if (live)
        {
            wzGiEmitSectionChains(&m_sectionOutput.destination(), chains, m_points);
            wzGiEmitSectionPolygons(&m_sectionOutput.destination(), polygons);
        }
    }
    catch (...)
    {
        polygons.releaseAll();
        chains.releaseAll();
        throw;
    }
    // Both lists are released after emitting and also on failure, because their contents belong to
    // this call.
    polygons.releaseAll();
    chains.releaseAll();
}

void wzGiEmitSectionChains(WzGiConveyorGeometry* pGeometry, const HvClip::ClipPolylineList& chains,
                           std::vector<WzGePoint3d>& scratch)
{
    if (!pGeometry) return;
    for (const HvClip::ClipPolylineChain* c = chains.pFirst; c; c = c->m_pNext)
    {
        scratch.clear();
        for (const HvClip::ClipVertex* v = c->pFirst; v; v = v->m_pNext) scratch.push_back(v->point);
        const std::size_t n = scratch.size();
        // A chain without intervals goes out whole as one polyline. Otherwise only the stretches
        // named by its intervals are sent, one polyline each.
        if (!c->pFirstInterval)
        {
            if (n) pGeometry->polylineProc(std::uint32_t(n), scratch.data(), nullptr, nullptr, -1);
            continue;
        }
        std::vector<WzGePoint3d> piece;
        for (const HvClip::ClipInterval* i = c->pFirstInterval; i; i = i->m_pNext)
        {
            if (!i->pStart || !i->pEnd) continue;
            const int s = i->pStart->segment, e = i->pEnd->segment;
            // A range that ends before it starts or leaves its chain is skipped.
            if (s < 0 || e < s || std::size_t(e) + 1 >= n) continue;
            if (e == s && i->pEnd->t < i->pStart->t) continue;
            piece.clear();
            auto at = [&](int seg, double t) {
                const WzGePoint3d& a = scratch[std::size_t(seg)];
                const WzGePoint3d& b = scratch[std::size_t(seg) + 1];
                return a + (b - a) * t;
            };
            piece.push_back(at(s, i->pStart->t));
            // Adds the vertices strictly between the two ends. From segment 0 at t = 0.5 to
            // segment 2 at t = 0.25 the piece is the middle of the first segment, points 1 and 2,
            // and a point a quarter into the third: four points. Within one segment it is just the
            // two ends.
            for (int k = s + 1; k <= e; ++k) piece.push_back(scratch[std::size_t(k)]);
            piece.push_back(at(e, i->pEnd->t));
            pGeometry->polylineProc(std::uint32_t(piece.size()), piece.data(), nullptr, nullptr, -1);
        }
    }
}

void wzGiEmitSectionPolygons(WzGiConveyorGeometry* pGeometry, HvClip::ClipChainList& polygons)
{
    if (!pGeometry || polygons.empty()) return;
    std::vector<WzGePoint3d> vertices;
    std::vector<std::int32_t> faces;
    std::vector<WzGeVector3d> normals;
    for (HvClip::ClipChain* c = polygons.pFirst; c; c = c->m_pNext)
    {
        const std::size_t entry = faces.size();
        // Reserves the place of the count, which is known only after the walk. Loops of 4 and 3
        // points, the second a hole, give 4, 0, 1, 2, 3, -3, 4, 5, 6 in faces, with 7 vertices and
        // 2 normals.
        faces.push_back(0);
        normals.push_back(c->chainNormal());
        std::int32_t n = 0;
        for (const HvClip::ClipVertex* v = c->pFirst; v; v = v->m_pNext, ++n)
        {
            faces.push_back(std::int32_t(vertices.size()));
            vertices.push_back(v->point);
        }
        faces[entry] = (c->flags & HvClip::ClipChain::kHole) ? -n : n;
    }
    WzGiFaceData faceData;
    // One normal is stored per loop, in the order of the face list. The arrays are locals, so
    // their pointers hold only for the duration of the shellProc call.
    faceData.setNormals(normals.data());
    pGeometry->shellProc(std::uint32_t(vertices.size()), vertices.data(), std::int32_t(faces.size()), faces.data(),
                         nullptr, &faceData, nullptr);
}
