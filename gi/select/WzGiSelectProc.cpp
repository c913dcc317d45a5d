/*
 * Hit-tests the drawn geometry in XY against a pick region (rectangle, fence or polygon) and tells
 * the selection reactor what was taken. setSelection stores the region, so it comes before
 * drawing; the primitives then end in rectangleFastPath, testPolyline, triangleOut or
 * testInfinite. These register a hit at once or, in depth mode, save it with its depth. In window
 * modes a hit means the drawable is not held, so marks on its descriptor gather the outcome until
 * onDrawableEvent reports at the end of a part or drawable. At the end of the pass that method
 * also sorts and reports the saved depth hits.
 */
#include "gi/select/WzGiSelectProcImpl.h"

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/tess/WzGePolygonPredicates.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDrawableDesc.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/gsinterface/WzGsSelectionReactor.h"
#include "gi/gsinterface/WzGsView.h"
#include "gi/select/WzGiViewportReactorSelected.h"
#include "runtime/errors/WzError.h"

WzRxObjectPtr wzGiCreateSelectProc()
{
    return rxCreateCounted<WzGiSelectProcImpl>();
}

namespace
{
// Read afresh at each call, so a change to the global default tolerance reaches the next test.
const WzGeTolerance& selectTol()
{
    return WzGeSettings::defaultTolerance;
}

WzGePoint2d selectXY(const WzGePoint3d& p)
{
    return WzGePoint2d(p.x, p.y);
}

// Whether two segments are parallel (both of some length) and an end of one
// lies on the other: a collinear touch the crossing test may not report.
bool selectCollinearTouch(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint2d& c, const WzGePoint2d& d)
{
    const double e = selectTol().pointValue;
    const double abx = b.x - a.x, aby = b.y - a.y, cdx = d.x - c.x, cdy = d.y - c.y;
    const double lab = std::hypot(abx, aby), lcd = std::hypot(cdx, cdy);
    if (lab <= e || lcd <= e) return false;
    // The cross product is lab * lcd times the sine of the angle, so this compares the sine with
    // the tolerance whatever the lengths. Directions (10,0) and (0,5) give 50 against a product of
    // lengths of 50: sine 1, not parallel.
    if (std::fabs(abx * cdy - aby * cdx) > e * lab * lcd) return false;
    const WzGeTolerance& t = selectTol();
    // All four ends are tried because one segment may lie within the other: with a-b spanning 0 to
    // 10 and c-d 2 to 4 on one line, c and d are near a-b but neither a nor b is near c-d.
    return isPointNearSegment(a, b, c, t) || isPointNearSegment(a, b, d, t) || isPointNearSegment(c, d, a, t) ||
           isPointNearSegment(c, d, b, t);
}
}  // namespace

void WzGiSelectProcImpl::setDrawContext(WzGiConveyorContext* pContext)
{
    WzGiGeometrySimplifier::setDrawContext(pContext);
    const WzGsView* pView = pContext ? pContext->gsView() : nullptr;
    // Without a view the mode counts as 0, a 2D view. Mode 1 matches neither branch below and
    // leaves the render mode as it was.
    const std::int32_t viewMode = pView ? pView->renderMode() : 0;
    // Outlines in a 2D view; faces in hidden and shaded ones.
    if (viewMode == 0)
    {
        m_bDepth = false;
        setRenderMode(1);
    }
    else if (viewMode >= 2)
        setRenderMode(3);
}

bool WzGiSelectProcImpl::setSelection(const WzGePoint2d* pPoints, std::uint32_t count, std::int32_t mode,
                                      WzGsSelectionReactor* pReactor)
{
    // A null array is accepted with a count of 0, which leaves an empty region.
    if (count && !pPoints) throw WzError(eInvalidIndex);
    // m_mode is what the tests work with and may be replaced below; m_requestedMode keeps what was
    // asked, so that triangleOut and onDrawableEvent can still recognise a depth pick.
    m_requestedMode = m_mode = mode;
    m_points.clear();
    m_bRectangle = false;
    m_pReactor = pReactor;
    m_bDepth = false;
    // A depth pick crosses; away from a 2D view its hits are told by depth
    // at the end of the pass.
    if (mode == kPickDepth)
    {
        m_mode = kCrossing;
        m_bDepth = depthWanted();
        if (m_bDepth) resetDepth();
    }
    // The bounds start inverted, so the first point sets them. With no points they stay inverted,
    // and the bounds check in testPolyline then rejects ordinary segments.
    m_minX = m_minY = 1e20;
    m_maxX = m_maxY = -1e20;
    const auto widen = [this](const WzGePoint2d& p) {
        m_minX = std::fmin(m_minX, p.x);
        m_minY = std::fmin(m_minY, p.y);
        m_maxX = std::fmax(m_maxX, p.x);
        m_maxY = std::fmax(m_maxY, p.y);
    };
    // Two points are opposite corners in either order: (0,0) and (4,2) become (0,0), (0,2), (4,2),
    // (4,0). The ring is stored open; the edge loops close it by wrapping the index.
    if (count == 2 && m_mode < kFence)
    {
        const WzGePoint2d& p = pPoints[0];
        const WzGePoint2d& q = pPoints[1];
        m_points.append(WzGePoint2d(p.x, p.y));
        m_points.append(WzGePoint2d(p.x, q.y));
        m_points.append(WzGePoint2d(q.x, q.y));
        m_points.append(WzGePoint2d(q.x, p.y));
        widen(p);
        widen(q);
        m_bRectangle = true;
    }
    else
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            m_points.append(pPoints[i]);
            widen(pPoints[i]);
        }
    }
    // Whether the reactor takes paths: asked once with an empty path.
    m_bPathForm = false;
    if (m_pReactor)
    {
        const WzGiDrawableDesc probe;
        try
        {
            // A reactor always gets a viewport, the default one without a view.
            const WzGiConveyorContext* pContext = drawContext();
            const WzGiViewport* pViewport = pContext ? pContext->giViewport() : nullptr;
            // Any answer other than kNotImplemented counts as taking paths; the skip and break
            // bits of a probe are not acted on.
            m_bPathForm = m_pReactor->selected(probe, pViewport ? pViewport : WzGiDummyViewport::instance()) !=
                          WzGsSelectionReactor::kNotImplemented;
        }
        catch (...)
        {
            // A reactor that fails the probe is taken to answer paths; it is
            // asked again, and may fail again, on the first hit.
            m_bPathForm = true;
        }
    }
    return m_bPathForm;
}

// Gives the mode in force, not the one asked for: a depth pick in a 2D view reads back as
// kCrossing.
std::int32_t WzGiSelectProcImpl::selection(WzArray<WzGePoint2d>& points, std::int32_t& mode) const
{
    points = m_points;
    mode = m_bDepth ? std::int32_t(kPickDepth) : m_mode;
    return mode;
}

const WzGiDrawableDesc* WzGiSelectProcImpl::currentDesc() const
{
    const WzGiConveyorContext* pContext = drawContext();
    return pContext ? pContext->currentDrawableDesc() : nullptr;
}

// Can be const because the marks live in the drawable's descriptor, not in this object. Without a
// current drawable nothing is marked.
void WzGiSelectProcImpl::mark(std::uint32_t bits) const
{
    if (const WzGiDrawableDesc* pDesc = currentDesc()) pDesc->m_selectionState |= bits;
}

// A fence is open and the other regions are closed, so four points give 3 edges for a fence and 4
// otherwise. Callers take the end of edge k as point (k + 1) % n.
std::uint32_t WzGiSelectProcImpl::regionEdgeCount() const noexcept
{
    const std::uint32_t n = m_points.length();
    if (n < 2) return 0;
    return m_mode == kFence ? n - 1 : n;
}

bool WzGiSelectProcImpl::insideRegion(const WzGePoint2d& p) const
{
    return pointInPolygon(p, m_points.asArrayPtr(), m_points.length(), selectTol()) != 0;
}

// With fallback set, a reactor that does not take paths is told of the drawable through
// selectedDrawable instead. Without it such a reactor hears nothing, which suits reports on a
// single part.
std::uint32_t WzGiSelectProcImpl::ask(bool fallback)
{
    const WzGiDrawableDesc* pDesc = currentDesc();
    if (!m_pReactor || !pDesc) return 0;
    // Needs no null check: currentDesc gives a descriptor only when there is a context.
    const WzGiConveyorContext* pContext = drawContext();
    const WzGiPathNode* pPath = pContext->currentGiPath();
    const std::uint32_t r = m_pReactor->selected(pPath ? *pPath : *pDesc, pContext->giViewport());
    // Handled before the bit tests, so that kNotImplemented is not read as a set of answer bits.
    if (r == WzGsSelectionReactor::kNotImplemented)
    {
        if (fallback) m_pReactor->selectedDrawable(*pDesc);
        return r;
    }
    if (r & WzGsSelectionReactor::kBreak) mark(kStop);
    return r;
}

// In crossing and fence modes the reactor is asked straight away. In window modes nothing is
// reported here; the crossing is only marked, and onDrawableEvent draws the conclusion.
void WzGiSelectProcImpl::registerHit()
{
    // In depth mode hits are recorded with their depth instead.
    if (m_bDepth) return;
    const WzGiDrawableDesc* pDesc = currentDesc();
    if (!pDesc) return;
    if (windowMode())
    {
        // Crossing or outside: the window does not hold the drawable.
        mark(kCrossed | kCrossMark);
        // Without path reports one crossing settles the whole drawable, so the rest of it can be
        // skipped. A reactor that takes paths may still be told of other parts that the window
        // holds.
        if (!m_bPathForm && !(pDesc->m_flags & (4u | 2u))) mark(kSkip);
        return;
    }
    const std::uint32_t r = ask(true);
    if (r == WzGsSelectionReactor::kNotImplemented) return;
    if (r & WzGsSelectionReactor::kSkipDrawable) mark(kSkip);
}

// Settles geometry whose points all lie in the rectangle without testing edges: a rectangle is
// convex, so what the points span lies inside too. Returns false when the full test is still
// needed. A window gets only the reached marks, as being held is reported later.
bool WzGiSelectProcImpl::rectangleFastPath(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (!m_bRectangle || !count || m_mode == kFence) return false;
    const double e = selectTol().pointValue;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const WzGePoint3d& p = pPoints[i];
        // Written as a negated inclusion so that a coordinate that is not a number fails it and
        // goes on to the full test. For a rectangle of 0 to 4 by 0 to 2, the points (1,1) and
        // (3,2) pass, while (5,1) ends the shortcut.
        if (!(p.x >= m_minX - e && p.x <= m_maxX + e && p.y >= m_minY - e && p.y <= m_maxY + e)) return false;
    }
    if (m_mode == kCrossing || m_mode == kCrossingPolygon)
    {
        registerHit();
        // registerHit does nothing in depth mode, so the depths are recorded here; every point
        // counts, since the smallest z is kept.
        if (m_bDepth)
            for (std::uint32_t i = 0; i < count; ++i) recordDepth(pPoints[i].z, false);
    }
    mark(kReached | kReachedPart);
    return true;
}

// Returns true when the polyline settled the question: it was hit or, in a window mode, it is not
// wholly held. The polyline is not closed here, so a caller with a closed outline repeats the
// first point.
bool WzGiSelectProcImpl::testPolyline(std::uint32_t count, const WzGePoint3d* pPoints)
{
    mark(kReached | kReachedPart);
    if (!count || !pPoints) return false;
    const std::uint32_t edges = regionEdgeCount();
    const std::uint32_t n = m_points.length();
    const WzGeTolerance& tol = selectTol();
    const double e = tol.pointValue;
    bool hit = false;
    for (std::uint32_t i = 0; i + 1 < count; ++i)
    {
        const WzGePoint2d a = selectXY(pPoints[i]), b = selectXY(pPoints[i + 1]);
        // Skips segments that lie beyond the region's bounds on one side, before the loop over the
        // region's edges.
        if (std::fmax(a.x, b.x) < m_minX - e || std::fmin(a.x, b.x) > m_maxX + e ||
            std::fmax(a.y, b.y) < m_minY - e || std::fmin(a.y, b.y) > m_maxY + e)
            continue;
        for (std::uint32_t k = 0; k < edges; ++k)
        {
            const WzGePoint2d& c = m_points[k];
            const WzGePoint2d& d = m_points[(k + 1) % n];
            WzGePoint3d crossing;
            // A collinear touch yields no crossing point, so its depth stays that of the segment's
            // start.
            double z = pPoints[i].z;
            if (segmentsIntersect(a, b, c, d, tol, &crossing))
            {
                // The depth along the segment by the ratio of the 2D distances.
                const double len = std::hypot(b.x - a.x, b.y - a.y);
                // For a segment from (0,0,0) to (10,0,20) crossed at x = 4, t is 0.4 and the depth
                // 8. A segment with no length in XY uses its start.
                const double t = len > 0 ? std::hypot(crossing.x - a.x, crossing.y - a.y) / len : 0.0;
                z = pPoints[i].z + (pPoints[i + 1].z - pPoints[i].z) * t;
            }
            else if (!selectCollinearTouch(a, b, c, d))
                continue;
            registerHit();
            // One crossing is enough without depth. In depth mode the loops go on, as a later
            // crossing may have a smaller z.
            if (!m_bDepth) return true;
            recordDepth(z, false);
            hit = true;
        }
    }
    // A fence has no interior, so only its edges can be hit.
    if (m_mode == kFence) return hit;
    if (m_mode > kFence && n < 3)
    {
        // A polygon of fewer than three points holds nothing: a window of
        // it takes nothing in, whatever its edges missed.
        if (windowMode()) registerHit();
        return hit || windowMode();
    }
    if (n == 0) return hit;
    if (m_bDepth)
    {
        // Vertices inside the region give depths as well as the crossings, so a polyline lying
        // wholly inside is recorded too.
        for (std::uint32_t i = 0; i < count; ++i)
            if (insideRegion(selectXY(pPoints[i])))
            {
                recordDepth(pPoints[i].z, false);
                hit = true;
            }
        return hit;
    }
    // No edge was crossed, so the polyline lies on one side of the region's border and its first
    // point speaks for all of it.
    const bool inside = insideRegion(selectXY(pPoints[0]));
    if (inside && (m_mode == kCrossing || m_mode == kCrossingPolygon))
    {
        registerHit();
        return true;
    }
    if (!inside && windowMode())
    {
        registerHit();
        return true;
    }
    // Nothing to register: either a window holds the polyline, which onDrawableEvent reports
    // later, or a crossing region missed it.
    return false;
}

void WzGiSelectProcImpl::polylineOut(std::uint32_t count, const WzGePoint3d* pPoints)
{
    testPolyline(count, pPoints);
}

void WzGiSelectProcImpl::triangleOut(const std::int32_t indices[3], const WzGeVector3d*)
{
    const WzGePoint3d* pVertices = vertexList();
    const std::uint32_t nv = vertexCount();
    // The indices are checked before any vertex is read, so a bad face list ends in an error and
    // not in a read outside the vertex array.
    for (int k = 0; k < 3; ++k)
        if (indices[k] < 0 || std::uint32_t(indices[k]) >= nv || !pVertices) throw WzError(eInvalidIndex);
    // The first vertex is repeated because testPolyline does not close its input; without it the
    // third edge would go untested.
    const WzGePoint3d outline[4] = {pVertices[indices[0]], pVertices[indices[1]], pVertices[indices[2]],
                                    pVertices[indices[0]]};
    // While this is set, recordDepth flags its record as a face hit, which orderHits relies on.
    // Each return below clears it, or later lines would count as faces.
    m_bFace = true;
    const bool settled = testPolyline(4, outline);
    if ((settled && !m_bDepth) || windowMode())
    {
        m_bFace = false;
        return;
    }
    // A region point inside the face: the face covers it.
    const WzGePoint2d tri[3] = {selectXY(outline[0]), selectXY(outline[1]), selectXY(outline[2])};
    // The depth of the face's plane at a point. A face without a plane
    // facing the view (degenerate, or seen edge-on) covers nothing its
    // outline does not: its edges already gave their depths, and a depth
    // of its own would put a face hit on its edge behind everything.
    const WzGeVector3d normal = (outline[1] - outline[0]).crossProduct(outline[2] - outline[0]);
    const double nlen = normal.length();
    // The second test bounds normal.z relative to the normal's length, which keeps the division in
    // depthAt away from zero.
    const bool flat = nlen > selectTol().pointValue && std::fabs(normal.z) > selectTol().pointValue * nlen;
    if (m_bDepth && !flat)
    {
        m_bFace = false;
        return;
    }
    // Solves the plane equation for z. The face (0,0,0), (4,0,4), (0,4,0) has the normal
    // (-16,0,16), so the depth at (1,1) is 0 - (-16) / 16 = 1.
    const auto depthAt = [&](const WzGePoint2d& p) {
        return outline[0].z - (normal.x * (p.x - outline[0].x) + normal.y * (p.y - outline[0].y)) / normal.z;
    };
    // Catches a region lying wholly within the face, where no edges cross and no vertex of the
    // face is inside the region.
    for (std::uint32_t i = 0; i < m_points.length(); ++i)
    {
        if (pointInPolygon(m_points[i], tri, 3, selectTol()) == 0) continue;
        registerHit();
        if (!m_bDepth)
        {
            m_bFace = false;
            return;
        }
        recordDepth(depthAt(m_points[i]), false);
    }
    // The mean of the region's points stands for the pick point: corners (0,0), (0,2), (4,2),
    // (4,0) give (2,1). The depth there also feeds maxDepth, by which orderHits brings forward the
    // face under the pick.
    if (m_bDepth && m_requestedMode == kPickDepth && m_points.length())
    {
        double cx = 0, cy = 0;
        for (std::uint32_t i = 0; i < m_points.length(); ++i)
        {
            cx += m_points[i].x;
            cy += m_points[i].y;
        }
        const WzGePoint2d centre(cx / m_points.length(), cy / m_points.length());
        if (pointInPolygon(centre, tri, 3, selectTol()) != 0) recordDepth(depthAt(centre), true);
    }
    m_bFace = false;
}

// Tests a line without ends, or a ray from base, against each region edge in XY. The length of dir
// does not limit the line; it only scales the depth.
void WzGiSelectProcImpl::testInfinite(const WzGePoint3d& base, const WzGeVector3d& dir, bool ray)
{
    const double e = selectTol().pointValue;
    const double len = std::hypot(dir.x, dir.y);
    // A direction along z shows as a single point in XY, so it is tested as a polyline of one
    // point.
    if (!(len > e))
    {
        testPolyline(1, &base);
        return;
    }
    mark(kReached | kReachedPart);
    const std::uint32_t edges = regionEdgeCount();
    const std::uint32_t n = m_points.length();
    const double ux = dir.x / len, uy = dir.y / len;
    for (std::uint32_t k = 0; k < edges; ++k)
    {
        const WzGePoint2d& c = m_points[k];
        const WzGePoint2d& d = m_points[(k + 1) % n];
        // Signed distances of the edge's ends from the line.
        const double sc = (c.x - base.x) * uy - (c.y - base.y) * ux;
        const double sd = (d.x - base.x) * uy - (d.y - base.y) * ux;
        // Both ends beyond the tolerance on the same side mean that the line misses this edge.
        if ((sc > e && sd > e) || (sc < -e && sd < -e)) continue;
        if (ray)
        {
            // The crossing (or the nearer touching end) must lie ahead.
            double tc = (c.x - base.x) * ux + (c.y - base.y) * uy;
            double td = (d.x - base.x) * ux + (d.y - base.y) * uy;
            double t;
            // For base (0,0) and direction (1,0), an edge from (3,-1) to (3,1) has sc = 1 and sd =
            // -1, so t = 3 + 0 * 0.5 = 3. An edge running along the line has no single crossing,
            // so its end farther ahead decides: from -3 to 2 it still lies partly on the ray.
            if (std::fabs(sc - sd) > e)
                t = tc + (td - tc) * (sc / (sc - sd));
            else
                t = std::fmax(tc, td);
            if (t < -e) continue;
        }
        registerHit();
        if (!m_bDepth) return;
        // The depth between the base point and base point + direction.
        const double tAlong = std::fabs(sc - sd) > e ? ((c.x - base.x) * ux + (c.y - base.y) * uy) +
                                                           (((d.x - base.x) * ux + (d.y - base.y) * uy) -
                                                            ((c.x - base.x) * ux + (c.y - base.y) * uy)) *
                                                               (sc / (sc - sd))
                                                     : 0.0;
        // tAlong is a distance in XY, so dividing by len gives the fraction of dir. For dir
        // (3,4,10) len is 5; a crossing at distance 10 lies 2 * 10 = 20 above base.z. An edge
        // along the line takes the base's own depth.
        recordDepth(base.z + dir.z * (tAlong / len), false);
    }
    // An infinite line is never inside a window.
    if (windowMode()) registerHit();
}

void WzGiSelectProcImpl::xlineProc(const WzGePoint3d& first, const WzGePoint3d& second)
{
    testInfinite(first, second - first, false);
}

void WzGiSelectProcImpl::rayProc(const WzGePoint3d& base, const WzGePoint3d& through)
{
    // As a ray, crossings behind the base point are passed over.
    testInfinite(base, through - base, true);
}

void WzGiSelectProcImpl::shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                   std::int32_t faceListSize, const std::int32_t* pFaceList,
                                   const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                   const WzGiVertexData* pVertexData)
{
    if (rectangleFastPath(numVertices, pVertices)) return;
    // Text outlines in a 2D view are hit by their edges alone, as they are
    // drawn there.
    if (renderMode() == 1 && traits() && (traits()->drawFlags() & kDrawText))
    {
        // The base class's shellProc is bypassed on this path, so the vertices are handed over
        // before the edges that index them are drawn.
        setVertexData(numVertices, pVertices, pVertexData);
        shellEdgesOut(faceListSize, pFaceList, pEdgeData, pFaceData);
        return;
    }
    WzGiGeometrySimplifier::shellProc(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData,
                                      pVertexData);
}

namespace
{
// Puts the simplifier's render mode back on every way out of a text.
class SelectRenderModeRestorer
{
public:
    // The mode is read on construction, so the object must exist before the render mode is
    // changed.
    explicit SelectRenderModeRestorer(WzGiGeometrySimplifier& simplifier) noexcept
        : m_simplifier(simplifier), m_mode(simplifier.renderMode())
    {
    }
    ~SelectRenderModeRestorer() { m_simplifier.setRenderMode(m_mode); }
    // A copy would put the mode back a second time, at a moment of its own.
    SelectRenderModeRestorer(const SelectRenderModeRestorer&) = delete;
    SelectRenderModeRestorer& operator=(const SelectRenderModeRestorer&) = delete;

private:
    WzGiGeometrySimplifier& m_simplifier;
    std::int32_t m_mode;
};
}  // namespace

void WzGiSelectProcImpl::textProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                  const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length, bool raw,
                                  const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    const SelectRenderModeRestorer restorer(*this);
    // Quick text shows boxes in a 2D view; the boxes are what a pick hits.
    const WzGiConveyorContext* pContext = drawContext();
    // Without a view the text is treated as in a 2D view, as in setDrawContext.
    const WzGsView* pView = pContext ? pContext->gsView() : nullptr;
    if (pContext && pContext->giContext().quickTextMode() && (pView ? pView->renderMode() : 0) == 0)
        setRenderMode(0);
    WzGiGeometrySimplifier::textProc(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion);
}

void WzGiSelectProcImpl::textProc2(const WzGePoint3d& position, const WzGeVector3d& direction,
                                   const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length, bool raw,
                                   const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion,
                                   const WzGePoint3d* pExtentsBox)
{
    // The box is given along direction and upVector from position. It is used only when there is
    // no extrusion, as the corners below take none into account.
    if (!pExtrusion && pExtentsBox)
    {
        const WzGePoint3d& lo = pExtentsBox[0];
        const WzGePoint3d& hi = pExtentsBox[1];
        // A box of no characters (or not a number) decides nothing.
        if (hi.x >= lo.x && hi.y >= lo.y && hi.z >= lo.z)
        {
            // With position (10,5), unit axes, lo (0,0) and hi (6,2), the corners are (10,5),
            // (10,7), (16,7) and (16,5).
            const WzGePoint3d corners[4] = {position + direction * lo.x + upVector * lo.y,
                                            position + direction * lo.x + upVector * hi.y,
                                            position + direction * hi.x + upVector * hi.y,
                                            position + direction * hi.x + upVector * lo.y};
            // A box within the rectangle settles the text. Otherwise nothing is decided, because
            // the box may be touched where no character is.
            if (rectangleFastPath(4, corners)) return;
        }
    }
    // The simplifier's form ends in textProc above, or draws the quick-text
    // box when it is already there.
    WzGiGeometrySimplifier::textProc2(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion,
                                      pExtentsBox);
}

// Returns true when the character is settled by its box and false when its outline must be tested.
bool WzGiSelectProcImpl::ttfCharProc(char16_t, const WzGePoint3d&, const WzGeBoundBlock3d* pBox)
{
    // A window already left by the drawable needs no more of its characters.
    const WzGiDrawableDesc* pDesc = currentDesc();
    if (windowMode() && pDesc && (pDesc->m_selectionState & kCrossed)) return true;
    // Without a box the outline is drawn and tested.
    if (!pBox) return false;
    WzGePoint3d a, b;
    pBox->getMinMaxPoints(a, b);
    // If the first corner is not a number the box shrinks to its second corner.
    if (std::isnan(a.x) || std::isnan(a.y) || std::isnan(a.z)) a = b;
    const double minX = std::fmin(a.x, b.x), maxX = std::fmax(a.x, b.x);
    const double minY = std::fmin(a.y, b.y), maxY = std::fmax(a.y, b.y);
    // Only a box clear of the region's bounds is settled here. One that overlaps them proves
    // nothing, since the region may be a polygon and the outline need not fill its box.
    const bool outside = maxX < m_minX || minX > m_maxX || maxY < m_minY || minY > m_maxY;
    if (!outside) return false;
    // Wholly outside: a window's crossing; no other mode can hit it.
    if (windowMode()) registerHit();
    return true;
}

void WzGiSelectProcImpl::onDrawableEvent(std::uint32_t event)
{
    if (event & kRecheckDepth)
    {
        if (m_requestedMode == kPickDepth)
        {
            const bool wanted = depthWanted();
            // Hits are dropped only when depth mode is newly entered; if it was on already, those
            // gathered so far are kept.
            if (wanted && !m_bDepth) resetDepth();
            m_bDepth = wanted;
        }
        event &= ~std::uint32_t(kRecheckDepth);
        if (!event) return;
    }
    // An open record keeps this branch in use even after depth mode was switched off, so it is
    // still reported at the end of the pass.
    if (m_bDepth || m_current.pPath)
    {
        if (event == kPassEnd) reportByDepth();
        return;
    }
    if (event == kPassEnd) return;
    const WzGiDrawableDesc* pDesc = currentDesc();
    if (!pDesc) return;
    std::uint32_t& state = pDesc->m_selectionState;
    if ((state & kSkip) && (pDesc->m_flags & (4u | 2u))) return;
    bool crossing = (state & kCrossed) != 0;
    if (state & kReportAlways)
    {
        // Told whatever was hit; a stop answer is not applied here.
        const std::uint32_t saved = state;
        ask(true);
        state = saved;
        // Counts as crossed from here on, so the whole-drawable report below is passed over and
        // the parents are marked crossed at the drawable's end.
        crossing = true;
    }
    if (event == kPartEnd)
    {
        // A part that was drawn and did not cross is held by the window. It is offered as a path
        // without fallback, because later parts may still take the drawable out of the window.
        if (windowMode() && (state & kReachedPart) && !(state & kCrossMark)) ask(false);
        // These two marks belong to one part and are cleared for the next; kReached and kCrossed
        // stay for the whole drawable.
        state &= ~std::uint32_t(kCrossMark | kReachedPart);
        return;
    }
    if (event != kDrawableEnd) return;
    if (windowMode())
    {
        // Nested in something reported on its own behalf.
        bool nested = false;
        // A descriptor without an id is nested if some ancestor has an id; one with an id is
        // nested if some ancestor carries flag 4.
        for (const WzGiDrawableDesc* p = pDesc->m_pParent; p && !nested; p = p->m_pParent)
            nested = pDesc->m_id.isNull() ? !p->m_id.isNull() : (p->m_flags & 4u) != 0;
        if (!crossing && !nested && (state & kReached)) ask(true);
        // If the drawable was crossed or is nested, only its last part can still be told. When a
        // first part was held and the second crossed without a part end, kCrossMark is still set
        // and neither call is made.
        if ((crossing || nested) && (state & kReachedPart) && !(state & kCrossMark)) ask(false);
        // Passed up the chain, so that a parent which draws nothing itself still counts as
        // reached.
        if (state & kReached)
            for (const WzGiDrawableDesc* p = pDesc->m_pParent; p; p = p->m_pParent) p->m_selectionState |= kReached;
    }
    // A parent is not held by the window once something inside it has crossed.
    if (crossing)
        for (const WzGiDrawableDesc* p = pDesc->m_pParent; p; p = p->m_pParent) p->m_selectionState |= kCrossed;
}

// Handles a drawable known to lie outside the region. In a window pass it marks the drawable and
// its ancestors crossed, and the answer is false only if the reactor does not take paths.
bool WzGiSelectProcImpl::drawableOutside()
{
    const WzGiDrawableDesc* pDesc = currentDesc();
    if (m_bDepth || !windowMode() || !pDesc) return true;
    // As a drawn part's crossing would, once that part ended.
    for (const WzGiDrawableDesc* p = pDesc; p; p = p->m_pParent) p->m_selectionState |= kCrossed;
    return m_bPathForm;
}

// --- depth mode ---------------------------------------------------------------------------------

bool WzGiSelectProcImpl::depthWanted() const
{
    const WzGiConveyorContext* pContext = drawContext();
    const WzGsView* pView = pContext ? pContext->gsView() : nullptr;
    // Without a context depth counts as wanted; with a context but no view it does not. A
    // kRecheckDepth event decides again once the context has changed.
    return !pContext || (pView && pView->renderMode() != 0);
}

// The records point into the tree below m_root, so the tree and the records are dropped together
// and no record outlives its path.
void WzGiSelectProcImpl::resetDepth()
{
    m_root.m_children.clear();
    m_hits.clear();
    m_current = HitRecord();
}

bool WzGiSelectProcImpl::recordMatches() const
{
    if (!m_current.pPath) return false;
    const WzGiConveyorContext* pContext = drawContext();
    const WzGiPathNode* pPath = pContext ? pContext->currentGiPath() : nullptr;
    const WzGiDrawableDesc* pDesc = currentDesc();
    if ((pPath ? pPath->selectionMarker() : 0) != m_current.marker) return false;
    const PathSaverElement* pSaved = m_current.pPath;
    for (; pDesc && pSaved; pDesc = pDesc->m_pParent, pSaved = pSaved->m_pParent)
        if (pDesc->m_id != pSaved->m_desc.m_id || pDesc->m_pDrawable != pSaved->m_desc.m_pDrawable) return false;
    // Both chains must run out together: a saved path of one drawable does not match that same
    // drawable drawn inside a parent, as the parent is left over.
    return !pDesc && !pSaved;
}

void WzGiSelectProcImpl::closeRecord()
{
    if (m_current.pPath) m_hits.push_back(m_current);
    m_current = HitRecord();
}

// Adds a depth to the open record, or closes it and opens another when the drawable path or the
// marker has changed. Coming back to an earlier drawable gives a second record on the same saved
// path.
void WzGiSelectProcImpl::recordDepth(double z, bool feedsMax)
{
    if (!recordMatches())
    {
        const WzGiDrawableDesc* pDesc = currentDesc();
        if (!pDesc) return;
        closeRecord();
        // The descriptor chain from the top level down, found or made below
        // the root.
        std::vector<const WzGiDrawableDesc*> chain;
        for (const WzGiDrawableDesc* p = pDesc; p; p = p->m_pParent) chain.push_back(p);
        PathSaverElement* pAt = &m_root;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        {
            const WzGiDrawableDesc& d = **it;
            PathSaverElement* pNext = nullptr;
            for (const auto& c : pAt->m_children)
                if (c->m_desc.m_id == d.m_id && c->m_desc.m_pDrawable == d.m_pDrawable) pNext = c.get();
            if (!pNext)
            {
                auto child = std::make_unique<PathSaverElement>();
                // Top-level elements get no parent instead of m_root, so walking up a saved path
                // ends where the descriptor chain does, as recordMatches expects.
                child->m_pParent = pAt == &m_root ? nullptr : pAt;
                // Points into the parent element. Elements are held by pointer, so a growing child
                // list does not move them and this address stays good.
                child->m_desc.m_pParent = pAt == &m_root ? nullptr : &pAt->m_desc;
                child->m_desc.m_id = d.m_id;
                child->m_desc.m_pDrawable = d.m_pDrawable;
                child->m_desc.m_flags = d.m_flags;
                // The state as of the first hit; marks set later on the drawn descriptor do not
                // reach this copy.
                child->m_desc.m_selectionState = d.m_selectionState;
                // Drawn under a model transform of its own: kept, shared
                // with the first sibling when that one's is the same.
                if (const WzGiViewport* pViewport = drawContext()->giViewport())
                {
                    const WzGeMatrix3d modelToEye = pViewport->modelToEyeTransform();
                    // When both transforms agree m_pXform stays empty, which stands for no model
                    // transform of its own.
                    if (!modelToEye.isEqualTo(pViewport->worldToEyeTransform(), selectTol()))
                    {
                        const std::shared_ptr<const WzGeMatrix3d>& first =
                            pAt->m_children.empty() ? child->m_pXform : pAt->m_children.front()->m_pXform;
                        if (first && first->isEqualTo(modelToEye, selectTol()))
                            child->m_pXform = first;
                        else
                            child->m_pXform = std::make_shared<const WzGeMatrix3d>(modelToEye);
                    }
                }
                pNext = child.get();
                pAt->m_children.push_back(std::move(child));
            }
            pAt = pNext;
        }
        const WzGiPathNode* pPath = drawContext()->currentGiPath();
        m_current.pPath = pAt;
        m_current.marker = pPath ? pPath->selectionMarker() : 0;
    }
    // Bit 4 tells that a face gave a depth, bit 1 that minDepth is set and bit 2 that maxDepth is
    // set. The bits are tested before comparing, so the first depth is taken whatever its value;
    // depths 5, 3, 7 leave minDepth at 3.
    if (m_bFace) m_current.flags |= 4u;
    if (!(m_current.flags & 1u) || z < m_current.minDepth) m_current.minDepth = z;
    m_current.flags |= 1u;
    if (feedsMax)
    {
        if (!(m_current.flags & 2u) || z > m_current.maxDepth) m_current.maxDepth = z;
        m_current.flags |= 2u;
    }
}

void WzGiSelectProcImpl::orderHits(std::vector<HitRecord>& hits)
{
    for (std::size_t i = 0; i < hits.size(); ++i) hits[i].index = std::uint32_t(i);
    std::stable_sort(hits.begin(), hits.end(), [](const HitRecord& a, const HitRecord& b) {
        // The larger minDepth comes first; depths within 1e-10 count as equal and keep the order
        // in which they were recorded.
        if (std::fabs(a.minDepth - b.minDepth) > 1e-10) return a.minDepth > b.minDepth;
        return a.index < b.index;
    });
    // The size stands for none found. The loop then picks the hit with the largest maxDepth, the
    // first one on a tie.
    std::size_t m = hits.size();
    for (std::size_t i = 0; i < hits.size(); ++i)
        if ((hits[i].flags & 2u) && (m == hits.size() || hits[i].maxDepth > hits[m].maxDepth)) m = i;
    if (m == hits.size()) return;
    // Moves that hit ahead of the first face hit before it and shifts the rest back by one. Edge
    // A, face B, face C with m = 2 become A, C, B: the edge hit stays in front. With no face
    // before it the order is kept.
    for (std::size_t k = 0; k < m; ++k)
        if (hits[k].flags & 4u)
        {
            std::rotate(hits.begin() + std::ptrdiff_t(k), hits.begin() + std::ptrdiff_t(m),
                        hits.begin() + std::ptrdiff_t(m) + 1);
            return;
        }
}

void WzGiSelectProcImpl::reportByDepth()
{
    // The last record is still open and not yet in m_hits, so it must be closed before sorting or
    // it would go unreported.
    closeRecord();
    orderHits(m_hits);
    // The reactor sees each hit under the transform it was drawn with.
    const WzGiConveyorContext* pContext = drawContext();
    WzStaticRxObject<WzGiViewportReactorSelected> viewport(pContext ? pContext->giViewport() : nullptr);
    const auto anyOnPath = [](const PathSaverElement* p, std::uint32_t bit) {
        for (; p; p = p->m_pParent)
            if (p->m_desc.m_selectionState & bit) return true;
        return false;
    };
    for (const HitRecord& r : m_hits)
    {
        if (!m_pReactor) break;
        PathSaverElement& leaf = *r.pPath;
        if (anyOnPath(&leaf, kSkip)) continue;
        // Records with different markers can share one saved leaf, so the marker is written just
        // before each report.
        leaf.m_desc.m_marker = r.marker;
        viewport.setSavedTransform(leaf.m_pXform);
        const std::uint32_t answer = m_pReactor->selected(leaf, &viewport);
        if (answer == WzGsSelectionReactor::kNotImplemented)
        {
            m_pReactor->selectedDrawable(leaf.m_desc);
            if (anyOnPath(&leaf, kStop)) break;
            continue;
        }
        // Marked on the shared leaf, so later records of the same path, or of paths below it, are
        // passed over by the kSkip test above.
        if (answer & WzGsSelectionReactor::kSkipDrawable) leaf.m_desc.m_selectionState |= kSkip;
        if (answer & WzGsSelectionReactor::kBreak) break;
    }
    // Reached after a break as well, so the next pass starts without old hits.
    resetDepth();
}
