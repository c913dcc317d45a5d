/*
 * Passes points, boxes, lines, curves and polygons through a linked list of shapes, where each
 * shape works on what the earlier ones left. Something is inside only if no shape rejects it, so
 * an empty list keeps everything. Lines and curves are cut as lists of parameter intervals,
 * polygons as lists of chains. With sections enabled, clipPolygons also gathers each sectioned
 * shape's new edges, and finishSections, called after it, turns them into caps and polylines.
 * Parameters, curve records and chains are pooled, so references must be given back before clear
 * recycles the pools.
 */
#include "geometry/clip/HvClipSpace.h"

#include <cassert>
#include <utility>
#include <vector>

#include "geometry/clip/poly/HvClipPoly.h"
#include "geometry/clip/polyclip/HvPolyClip.h"
#include "geometry/curves/WzGeCurve3d.h"

namespace HvClip
{
// Keeps the request as it was given. A shape that belongs to no space changes its tolerance
// without a log entry, because the log is the space's.
void ClipShape::setTolerance(const ToleranceOverride& request, const ToleranceOverride* pSecondary)
{
    if (ClipLogger* log = m_pSpace ? m_pSpace->log() : nullptr)
    {
        log->u32(kLogSetTolerance);
        log->id(this);
        log->tolerance(&request);
        log->tolerance(pSecondary);
    }
    m_tolRequest = request;
}

// ---------------------------------------------------------------- life

ClipSpace::ClipSpace()
{
    // Lives as long as the space; clear empties it but does not replace it.
    m_pPolyClip = new PolyClip(this, PolyClip::kPreserveCollinear);
}

// Clearing comes before the log is stopped, so that it is still recorded, and the clipper is
// deleted last because clear uses it. If either call throws, the clipper is still deleted.
ClipSpace::~ClipSpace()
{
    try
    {
        clear();
        stopLogging();
    }
    catch (...)
    {
        // A failing log stream cannot stop the destruction.
    }
    delete m_pPolyClip;
}

// The order matters: clipper and shapes give up their records first, then the list is dropped, and
// the pools go last. The shapes themselves are not deleted.
void ClipSpace::clear()
{
    if (m_pLogger) m_pLogger->u32(kLogClear);
    // Every pointer to a pooled record must be dropped before this.
    // The clipper's prepared paths hold references of their own.
    if (m_pPolyClip) m_pPolyClip->clear();
    // The shapes stay alive but lose what they keep in the pools, which are
    // recycled below: they would otherwise hand freed records back later.
    for (ClipShape* s = m_pFirst; s; s = s->m_pNext) s->releasePooled();
    // Checked in builds with assertions only. A reference that survives to this point would refer
    // to a recycled record after clearPools.
    assert(!hasLiveRecords() && "a pooled clip record is still referenced");
    m_pFirst = m_pLast = nullptr;
    m_planeRecords.clear();
    clearPools();
}

void ClipSpace::startLogging(WzStreamBuf* pStream, const void*, const void*)
{
    // m_pLogger doubles as the switch that every logging call tests, so it is set only when the
    // logger has really started.
    if (m_logger.start(pStream)) m_pLogger = &m_logger;
}

void ClipSpace::stopLogging()
{
    // Switched off before the logger is stopped: if stop throws, no later call writes to it.
    m_pLogger = nullptr;
    m_logger.stop();
}

// ---------------------------------------------------------------- shapes

ClipPlane* ClipSpace::createPlane()
{
    // The new shape takes part in no check or clip until addShape links it.
    ClipPlane* p = new ClipPlane(this);
    if (m_pLogger)
    {
        m_pLogger->u32(kLogCreatePlane);
        m_pLogger->id(p);
    }
    return p;
}

ClipPlane* ClipSpace::createPlane(const ClipPlaneRecord& plane, bool bSection, const ToleranceOverride* pTolerance,
                                  const ToleranceOverride* pSectionTolerance)
{
    ClipPlane* p = createPlane();
    // Mode 0 counts as no request. The tolerance is set first, so it is in place when setPlane and
    // setSection run.
    if (pTolerance && pTolerance->mode != 0) p->setTolerance(*pTolerance);
    p->setPlane(plane);
    p->setSection(bSection, pSectionTolerance);
    return p;
}

ClipPoly* ClipSpace::createPoly()
{
    ClipPoly* p = new ClipPoly(this);
    if (m_pLogger)
    {
        m_pLogger->u32(kLogCreatePoly);
        m_pLogger->id(p);
    }
    return p;
}

// Appends at the end. The place in the list matters, because sections of a shape are clipped only
// by the shapes after it.
void ClipSpace::addShape(ClipShape* pShape)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogAddShape);
        m_pLogger->id(pShape);
    }
    // Tested after logging, so a call with null is recorded as well.
    if (!pShape) return;
    // A shape already in the chain stays where it is: linking it again would
    // make it its own successor and every walk over the chain endless.
    for (const ClipShape* s = m_pFirst; s; s = s->m_pNext)
        if (s == pShape) return;
    pShape->m_pPrev = m_pLast;
    pShape->m_pNext = nullptr;
    if (m_pLast) m_pLast->m_pNext = pShape;
    else m_pFirst = pShape;
    m_pLast = pShape;
    ++pShape->m_nUseCount;
    std::uint32_t n = 0;
    for (ClipShape* s = m_pFirst; s; s = s->m_pNext) ++n;
    // The count already includes the new shape: the first one gets index 2, the third gets 4.
    // ClipShapeSections uses the negated index as its edge mark, and staying at 2 or above keeps
    // that mark apart from -1.
    pShape->m_sections.setIndex(std::max<std::uint32_t>(2u, n + 1));
}

// Unlinks the shape if it is in this list and then, on request, deletes it. Its id is logged
// first, while the pointer is still valid.
void ClipSpace::removeShape(ClipShape* pShape, bool bDelete)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogRemoveShape);
        m_pLogger->id(pShape);
        m_pLogger->u8(bDelete ? 1 : 0);
    }
    if (!pShape) return;
    // Only a shape of this chain is unlinked: a stranger's links belong to another chain.
    bool bInChain = false;
    for (ClipShape* s = m_pFirst; s; s = s->m_pNext)
        if (s == pShape) bInChain = true;
    if (bInChain)
    {
        if (pShape->m_pPrev) pShape->m_pPrev->m_pNext = pShape->m_pNext;
        else m_pFirst = pShape->m_pNext;
        if (pShape->m_pNext) pShape->m_pNext->m_pPrev = pShape->m_pPrev;
        else m_pLast = pShape->m_pPrev;
        // Cleared links let the shape be added again later, to this space or another.
        pShape->m_pNext = pShape->m_pPrev = nullptr;
        --pShape->m_nUseCount;
    }
    // Does not depend on the list: with bDelete set, a shape that was never added is deleted too.
    if (bDelete) delete pShape;
}

// ------------------------------------------------------------ containment

namespace
{
// 0 ends the walk; -1 sticks once any shape answered it.
struct ContainmentWalk
{
    // With no shapes to ask, the answer stays 1.
    int result = 1;
    // Returns whether to go on. Answers 1, -1, 1 give -1, while 1, -1, 0 give 0, so a 0 overrides
    // an earlier -1.
    bool add(int r) noexcept
    {
        if (r == 0)
        {
            result = 0;
            return false;
        }
        if (r == -1) result = -1;
        return true;
    }
};
}  // namespace

// Stops at the first shape that rejects the point, so there is no answer between 0 and 1 here.
int ClipSpace::checkPoint(const WzGePoint3d& p)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogCheckPoint);
        m_pLogger->point(p);
    }
    for (ClipShape* s = m_pFirst; s; s = s->m_pNext)
        if (!s->checkPoint(p)) return 0;
    return 1;
}

// Answers 0 when a shape ends the test, -1 when some shape reported points outside, and 1
// otherwise.
int ClipSpace::checkPoints(std::uint32_t n, const WzGePoint3d* pPoints, std::uint8_t* pInside)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogCheckPoints);
        m_pLogger->u32(n);
        for (std::uint32_t i = 0; i < n; ++i) m_pLogger->point(pPoints[i]);
        // Records the flags as the caller passed them in, before they are overwritten below.
        for (std::uint32_t i = 0; i < n; ++i) m_pLogger->u8(pInside[i]);
    }
    // Without shapes pInside is left as it came in; only the return value says that all points are
    // inside.
    if (!m_pFirst) return 1;
    // All shapes share this one array, so it is set once before the walk and not for each shape.
    for (std::uint32_t i = 0; i < n; ++i) pInside[i] = 1;
    bool bAnyOutside = false;
    for (ClipShape* s = m_pFirst; s; s = s->m_pNext)
    {
        // Starts afresh for each shape and is gathered in bAnyOutside, so a later shape cannot
        // wipe out what an earlier one reported.
        bool bOutside = false;
        if (!s->checkPoints(n, pPoints, pInside, bOutside)) return 0;
        bAnyOutside = bAnyOutside || bOutside;
    }
    return bAnyOutside ? -1 : 1;
}

int ClipSpace::checkExtents(const WzGePoint3d& minPt, const WzGePoint3d& maxPt, bool flag, bool bSectionedOnly)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogCheckExtents);
        m_pLogger->point(minPt);
        m_pLogger->point(maxPt);
        m_pLogger->u8(flag ? 1 : 0);
        m_pLogger->u8(bSectionedOnly ? 1 : 0);
    }
    // The sectioned variant asks fewer shapes and also combines their answers by another rule.
    if (bSectionedOnly) return checkSectionedExtents(minPt, maxPt, flag);
    ContainmentWalk w;
    for (ClipShape* s = m_pFirst; s; s = s->m_pNext)
        if (!w.add(s->checkExtents(minPt, maxPt, flag))) break;
    return w.result;
}

// Here the first answer other than 1 is final. Two sectioned shapes answering -1 and then 0 give
// -1, where the walk in checkExtents would give 0. If no shape is sectioned the result is 1.
int ClipSpace::checkSectionedExtents(const WzGePoint3d& minPt, const WzGePoint3d& maxPt, bool flag)
{
    for (ClipShape* s = m_pFirst; s; s = s->m_pNext)
    {
        if (!s->m_bSection) continue;
        const int r = s->checkExtents(minPt, maxPt, flag);
        if (r == 0 || r == -1) return r;
    }
    return 1;
}

int ClipSpace::checkBox(const ClipBox& box, bool flag, bool flag2)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogCheckBox);
        m_pLogger->point(box.corner);
        m_pLogger->vector(box.u);
        m_pLogger->vector(box.v);
        m_pLogger->vector(box.w);
        m_pLogger->u8(flag ? 1 : 0);
        m_pLogger->u8(flag2 ? 1 : 0);
    }
    // Combines the answers as checkExtents does: shapes after the first 0 are not asked.
    ContainmentWalk w;
    for (ClipShape* s = m_pFirst; s; s = s->m_pNext)
        if (!w.add(s->checkBox(box, flag))) break;
    return w.result;
}

int ClipSpace::checkSphere(const WzGePoint3d& centre, double radius, bool flag, bool flag2)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogCheckSphere);
        m_pLogger->point(centre);
        m_pLogger->f64(radius);
        m_pLogger->u8(flag ? 1 : 0);
        m_pLogger->u8(flag2 ? 1 : 0);
    }
    ContainmentWalk w;
    for (ClipShape* s = m_pFirst; s; s = s->m_pNext)
        if (!w.add(s->checkSphere(centre, radius, flag))) break;
    return w.result;
}

bool ClipSpace::checkPlanarRect(ClipPoly* pPoly)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogCheckPlanarRect);
        m_pLogger->id(pPoly);
    }
    // With nothing to test, or nothing to test against, the answer is true.
    if (!m_pFirst || !pPoly) return true;
    ClipPlanarRect rect;
    pPoly->planarRect(rect);
    return checkPlanarRectRecord(rect);
}

// One record goes through all shapes by reference, so each sees what the earlier ones wrote in it.
// A shape answering false ends the walk; otherwise the verdict is the one left in the record.
bool ClipSpace::checkPlanarRectRecord(ClipPlanarRect& rect)
{
    for (ClipShape* s = m_pFirst; s; s = s->m_pNext)
        if (!s->checkPlanarRect(rect)) return false;
    return rect.result;
}

// --------------------------------------------------------------- intervals

bool ClipSpace::filterIntervals(Prim kind, const WzGePoint3d* pPoints, std::uint32_t n, const WzGeVector3d* pDir,
                                ClipCurveRecord* pCurve, ClipParam* pStart, ClipParam* pEnd,
                                ClipIntervalList& intervals, ClipShape* pFirstShape)
{
    // Runs the intervals through pFirstShape and the shapes after it. True means that something
    // was split and something is left. False does not mean unchanged, because whole intervals may
    // have been removed without a split; an empty list on return means nothing was kept.
    ClipParamList crossings;
    // An empty list on entry stands for the whole primitive and is filled from pStart to pEnd, a
    // null bound meaning no limit on that side. This happens once, so a list that runs empty
    // during the walk is not filled again.
    if (intervals.empty()) intervalsFromCrossings(*this, pStart, pEnd, crossings, intervals);
    bool bSplit = false;
    for (ClipShape* s = pFirstShape; s; s = s->m_pNext)
    {
        ClipInterval* i = intervals.pFirst;
        while (i)
        {
            // Crossings belong to one interval and one shape; left over, they would split the next
            // interval in the wrong places.
            releaseCrossings(crossings);
            bool bInside = false;
            switch (kind)
            {
            case Prim::kXLine: bInside = s->clipXLine(pPoints[0], *pDir, crossings, i); break;
            case Prim::kRay: bInside = s->clipRay(pPoints[0], *pDir, crossings, i); break;
            case Prim::kPolyline: bInside = s->clipPolyline(n, pPoints, crossings, i); break;
            case Prim::kCurve: bInside = s->clipCurve(*pCurve, crossings, i); break;
            }
            // Crossings are looked at before bInside, which only decides when the shape's border
            // does not cut the interval and all of it lies on one side.
            if (!crossings.empty())
            {
                // The split returns the interval to go on with, so the walk does not use the old
                // one again.
                i = splitInterval(*this, intervals, i, crossings, pStart, pEnd);
                bSplit = true;
            }
            else if (bInside) i = i->m_pNext;
            else i = removeInterval(intervals, i);
        }
        if (intervals.empty())
        {
            bSplit = false;
            break;
        }
    }
    releaseCrossings(crossings);
    return bSplit;
}

bool ClipSpace::clipXLine(const WzGePoint3d& p, const WzGeVector3d& dir, ClipIntervalList& intervals)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogClipXLine);
        m_pLogger->point(p);
        m_pLogger->vector(dir);
        m_pLogger->intervals(intervals);
    }
    // An infinite line has no ends, so both bounds are null.
    return filterIntervals(Prim::kXLine, &p, 0, &dir, nullptr, nullptr, nullptr, intervals, m_pFirst);
}

bool ClipSpace::clipRay(const WzGePoint3d& p, const WzGeVector3d& dir, ClipIntervalList& intervals)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogClipRay);
        m_pLogger->point(p);
        m_pLogger->vector(dir);
        m_pLogger->intervals(intervals);
    }
    // A ray is bounded at its start only, at parameter 0. The reference held here is given back
    // after the call; intervals that keep the parameter need their own.
    ClipParam* pStart = newParam(0.0, 0, true);
    const bool r = filterIntervals(Prim::kRay, &p, 0, &dir, nullptr, pStart, nullptr, intervals, m_pFirst);
    clipRelease(pStart);
    return r;
}

bool ClipSpace::clipPolyline(std::uint32_t n, const WzGePoint3d* pPoints, ClipIntervalList& intervals)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogClipPolyline);
        m_pLogger->u32(n);
        // n counts segments, so there are n + 1 points to write.
        for (std::uint32_t i = 0; i <= n && pPoints; ++i) m_pLogger->point(pPoints[i]);
        m_pLogger->intervals(intervals);
    }
    // A polyline without segments (or beyond the parameter's segment range)
    // has nothing that could be kept.
    if (n == 0 || !pPoints || n > 0x7FFFFFFFu)
    {
        // Leaves the list empty, so the caller does not take old intervals for a result.
        intervals.releaseAll();
        return false;
    }
    ClipParam* pStart = newParam(0.0, 0, true);
    // The end is parameter 1 on the last segment: four points make n = 3 and an end at segment 2,
    // t = 1. The limit on n above keeps this index within an int.
    ClipParam* pEnd = newParam(1.0, static_cast<int>(n - 1), false);
    const bool r = filterIntervals(Prim::kPolyline, pPoints, n, nullptr, nullptr, pStart, pEnd, intervals, m_pFirst);
    clipRelease(pStart);
    clipRelease(pEnd);
    return r;
}

bool ClipSpace::clipCurve(const WzGeCurve3d* pCurve, bool bClosedMerge, ClipIntervalList& intervals)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogClipCurve);
        if (pCurve) m_pLogger->curve(*pCurve);
        else m_pLogger->u32(0xFFFFFFFFu);
        m_pLogger->u8(bClosedMerge ? 1 : 0);
        m_pLogger->intervals(intervals);
    }
    // Unlike clipPolyline, a missing curve or one that cannot be classified returns false with the
    // intervals untouched.
    if (!pCurve) return false;
    const int kind = classifyCurve(*pCurve);
    if (kind == -1) return false;
    ClipCurveRecord* rec = newCurveRecord();
    rec->pCurve = pCurve;
    rec->kind = kind;
    // Null from the start, so the handler below can release both even if curveBounds throws before
    // setting them; clipRelease skips null.
    ClipParam* pStart = nullptr;
    ClipParam* pEnd = nullptr;
    bool r = false;
    try
    {
        curveBounds(*this, *rec, pStart, pEnd);
        r = filterIntervals(Prim::kCurve, nullptr, 0, nullptr, rec, pStart, pEnd, intervals, m_pFirst);
        // Done after all shapes have run, so that the join sees the final intervals.
        if (bClosedMerge && !intervals.empty()) joinClosedCurveEnds(*this, *rec, intervals);
    }
    catch (...)
    {
        clipRelease(pStart);
        clipRelease(pEnd);
        clipRelease(rec);
        throw;
    }
    clipRelease(pStart);
    clipRelease(pEnd);
    clipRelease(rec);
    return r;
}

// ---------------------------------------------------------------- polygons

bool ClipSpace::clipPolygonsFrom(ClipShape* pFirst, ClipChainList& chains)
{
    // Takes the caller's chains over, so `chains` is empty while the shapes work and stays empty
    // if nothing survives. The counts add up over all shapes.
    ClipStats stats;
    ClipChainList in;
    in.splice(chains);
    for (ClipShape* s = pFirst; s; s = s->m_pNext)
    {
        ClipChainList out;
        s->clipPolygons(in, out, stats);
        in.releaseAll();
        if (out.empty()) return false;
        // Taken right after this shape's own cut, before later shapes trim the polygons;
        // finishSections applies those later shapes to the finished caps.
        if (m_bSections && s->m_bSection) s->m_sections.collectSectionEdges(out);
        in.splice(out);
    }
    chains.splice(in);
    // Changed means that a polygon was cut, or that some were kept and others dropped. Three
    // inside and two outside give true; all inside gives false.
    return stats.clipped != 0 || (stats.inside != 0 && stats.outside != 0);
}

bool ClipSpace::clipPolygons(ClipChainList& chains)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogClipPolygons);
        m_pLogger->chains(chains);
    }
    // Without shapes the chains stay with the caller as they are.
    if (!m_pFirst) return false;
    return clipPolygonsFrom(m_pFirst, chains);
}

void ClipSpace::setSectionsEnabled(bool bEnabled)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogSetSectionsEnabled);
        m_pLogger->u8(bEnabled ? 1 : 0);
    }
    // Affects later clipping only; edges already gathered stay until finishSections resets them.
    m_bSections = bEnabled;
}

// Builds the caps in a first pass and the polylines in a second, then resets the section data of
// all shapes. With bEnabled false nothing is built and only the reset takes place.
void ClipSpace::finishSections(bool bEnabled, ClipChainList* pChains, ClipPolylineList* pPolylines,
                               bool bBuildPolygons, bool bBuildPolylines, bool bFreeStored)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogFinishSections);
        m_pLogger->u8(bEnabled ? 1 : 0);
        m_pLogger->u8(bBuildPolygons ? 1 : 0);
        m_pLogger->u8(bBuildPolylines ? 1 : 0);
        m_pLogger->u8(bFreeStored ? 1 : 0);
    }
    if (bEnabled && (bBuildPolygons || bBuildPolylines))
    {
        // Section polygons: each shape's caps, clipped by the shapes after it.
        if (pChains) pChains->releaseAll();
        ClipChainList work;
        for (ClipShape* s = m_pFirst; s; s = s->m_pNext)
        {
            // List order is needed: clipping one shape's caps below can, with sections enabled,
            // add edges to the shapes after it, and those must arrive before their own chains are
            // built.
            s->buildSections();
            work.releaseAll();
            s->m_sections.emitPolygons(work, *this);
            // Runs even when only polylines are wanted, because the edges it adds to later shapes
            // end up in their chains.
            if (s->m_pNext && !work.empty()) clipPolygonsFrom(s->m_pNext, work);
            if (!s->m_pNext)
            {
                work.releaseAll();
                // No shape follows the last one, so its caps go straight to the caller's list.
                if (bBuildPolygons && pChains) s->m_sections.emitPolygons(*pChains, *this);
            }
            else if (bBuildPolygons && pChains)
                pChains->splice(work);
        }
        work.releaseAll();
        if (bBuildPolylines && pPolylines)
        {
            // Section polylines, filtered through the shapes after theirs.
            pPolylines->releaseAll();
            for (ClipShape* s = m_pFirst; s; s = s->m_pNext)
            {
                ClipPolylineList lines;
                s->m_sections.emitPolylines(lines, *this);
                for (ClipPolylineChain* pl = lines.pFirst; pl;)
                {
                    // Read before the links are cleared, since the polyline then moves to another
                    // list or is released.
                    ClipPolylineChain* pNext = pl->m_pNext;
                    pl->m_pNext = pl->m_pPrev = nullptr;
                    std::vector<WzGePoint3d> pts;
                    for (ClipVertex* v = pl->pFirst; v; v = v->m_pNext) pts.push_back(v->point);
                    // Works on the polyline's own interval ends. They are written back below, as
                    // filtering may change the first and the last.
                    ClipIntervalList intervals{pl->pFirstInterval, pl->pLastInterval};
                    bool bKeep = pts.size() >= 2;
                    // The last shape's polylines have nothing after them to cut them and are
                    // passed on as they are.
                    if (bKeep && s->m_pNext)
                    {
                        const std::uint32_t n = std::uint32_t(pts.size() - 1);
                        ClipParam* pStart = newParam(0.0, 0, true);
                        ClipParam* pEnd = newParam(1.0, int(n - 1), false);
                        filterIntervals(Prim::kPolyline, pts.data(), n, nullptr, nullptr, pStart, pEnd, intervals,
                                        s->m_pNext);
                        clipRelease(pStart);
                        clipRelease(pEnd);
                        // An empty list means the later shapes removed the whole polyline.
                        // Otherwise its vertices all stay, and the intervals tell which parts are
                        // kept.
                        bKeep = !intervals.empty();
                    }
                    pl->pFirstInterval = intervals.pFirst;
                    pl->pLastInterval = intervals.pLast;
                    if (bKeep)
                    {
                        pl->m_pPrev = pPolylines->pLast;
                        if (pPolylines->pLast) pPolylines->pLast->m_pNext = pl;
                        else pPolylines->pFirst = pl;
                        pPolylines->pLast = pl;
                    }
                    else
                        clipRelease(pl);
                    pl = pNext;
                }
            }
        }
    }
    // Chains are deleted in every case. Points and edges survive only when sections are enabled
    // and bFreeStored is false.
    for (ClipShape* s = m_pFirst; s; s = s->m_pNext) s->m_sections.reset(!bEnabled || bFreeStored);
}
}  // namespace HvClip
