// The extended ortho clipper's dispatch (verdict from the flags, extents
// pre-test, decomposition through the simplifier into a recording) and its
// clipping of polylines, lines, rays, curves, points, text and shapes.

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/clip/HvClipIntervals.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/clip/WzGiCutTextFill.h"
#include "gi/clip/WzGiOrthoClipperExImpl.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/conveyor/WzGiExtAccum.h"
#include "gi/recorder/WzGiGeometryPlayer.h"
#include "runtime/errors/WzError.h"

namespace
{
// Frees the engine's interval records on every way out.
struct IntervalGuard
{
    // Released by the destructor, so an exception thrown by the output geometry in the middle of a
    // loop over the pieces cannot leak the records.
    HvClip::ClipIntervalList list;
    ~IntervalGuard() { list.releaseAll(); }
};

// The parameter t counts multiples of d, not units of length. With d = (2, 0, 0), t = 0.5 lies 1
// unit from p and t = 3 lies 6 units from it.
WzGePoint3d along(const WzGePoint3d& p, const WzGeVector3d& d, double t) noexcept
{
    return WzGePoint3d(p.x + t * d.x, p.y + t * d.y, p.z + t * d.z);
}
}  // namespace

// --- dispatch ----------------------------------------------------------------------------

int WzGiOrthoClipperExImpl::quickVerdict() const noexcept
{
    // The verdict scale used throughout: 1 passes the primitive whole, 0 drops it, -1 means
    // undecided, so real clipping has to follow. The active test comes first, so kClipAll has no
    // effect while clipping is switched off.
    if (!(m_flags & kClipActive)) return 1;
    if (m_flags & kClipAll) return 0;
    return -1;
}

// Draws the primitive into the extents accumulator and compares the resulting box with the clip
// space. A true result means the caller must go on and clip; false means the verdict has already
// been carried out.
template <class Replay>
bool WzGiOrthoClipperExImpl::testExtents(Replay&& replay, bool boxFlag)
{
    // Pieces of a primitive being decomposed skip this test, because the whole primitive was
    // tested before it was broken up. decompose() sets the bit only when asked to.
    if (m_flags & kDecomposing) return true;
    // The box starts inverted, with its minimum above its maximum, so leftovers of the previous
    // primitive cannot widen the new one.
    m_pExtAccum->resetExtents(WzGeExtents3d(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20)));
    replay(m_pExtAccum->geometry());
    WzGeExtents3d box(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
    // A primitive that yields no valid box gives no ground for a verdict, so it goes on to exact
    // clipping instead of being dropped.
    if (!m_pExtAccum->getExtents(box) || !box.isValidExtents()) return true;
    const int r = m_pSpace->checkExtents(box.minPoint(), box.maxPoint(), boxFlag, false);
    return applyVerdict(r == 1 ? 1 : (r == 0 ? 0 : -1), replay);
}

// Runs the cheap flag test before the extents test, which has to draw the whole primitive once.
// Methods that must reject non-finite input between these two steps call them separately instead.
template <class Replay>
bool WzGiOrthoClipperExImpl::preamble(Replay&& replay, bool bPretest, bool boxFlag)
{
    if (!applyVerdict(quickVerdict(), replay)) return false;
    if (bPretest && !testExtents(replay, boxFlag)) return false;
    return true;
}

// Gives a verdict from the bounding box of the points alone, widened by their swept copies when
// pSweep is set. Points (0,0,0) and (2,1,0) swept by (0,0,5) give the box (0,0,0) to (2,1,5). The
// callers make sure that n is at least 1, since with no points the box would stay inverted.
int WzGiOrthoClipperExImpl::classifyPoints(std::uint32_t n, const WzGePoint3d* pPoints, const WzGeVector3d* pSweep)
{
    if (m_flags & kDecomposing) return -1;
    WzGePoint3d lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // The second pass, k = 1, adds the point moved by the sweep; without a sweep there is one
        // pass.
        for (int k = 0; k < (pSweep ? 2 : 1); ++k)
        {
            const WzGePoint3d p = k ? pPoints[i] + *pSweep : pPoints[i];
            lo = WzGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = WzGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    }
    const int r = m_pSpace->checkExtents(lo, hi, true, false);
    return r == 1 ? 1 : (r == 0 ? 0 : -1);
}

// Has to run before classifyPoints: std::min and std::max, with the arguments in the order used
// there, skip a NaN coordinate, so the box would look valid although a point is not.
bool WzGiOrthoClipperExImpl::finitePoints(std::uint32_t n, const WzGePoint3d* p) noexcept
{
    for (std::uint32_t i = 0; i < n; ++i)
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y) || !std::isfinite(p[i].z)) return false;
    return true;
}

// Runs simplify() with the output redirected to a recorder and then judges the primitive by the
// status bits its pieces left behind. If all pieces passed, the original call is replayed; if it
// was cut, the recorded pieces are played; otherwise it is dropped. Nothing reaches the real
// output until that is known.
template <class Simplify, class Replay>
void WzGiOrthoClipperExImpl::decompose(Simplify&& simplify, Replay&& replay, bool bSuspendPretest,
                                       const WzGiTextStyle* pCutText)
{
    // The outermost decomposition uses the embedded recorder; one inside
    // another gets a recorder of its own, so that its trait changes stay in
    // order with its own geometry and its outcome reaches the outer one.
    WzGiGeometryRecorderTraits* pRecorder = &m_recorder;
    if (m_pRedirect)
    {
        // The depth is raised together with the redirect, so it is at least 1 here. Depth 1 uses
        // slot 0, depth 2 uses slot 1. Slots are kept for reuse, and since they hold pointers,
        // growing the vector does not move a recorder that an outer level is still using.
        const std::size_t level = m_decomposeDepth;
        while (m_nestedRecorders.size() < level) m_nestedRecorders.push_back(nullptr);
        std::unique_ptr<WzGiGeometryRecorderTraits>& slot = m_nestedRecorders[level - 1];
        if (!slot) slot = std::make_unique<WzGiGeometryRecorderTraits>();
        pRecorder = slot.get();
    }
    // These bits are set aside so that the outcome read later comes from the pieces alone and not
    // from earlier primitives.
    const std::uint16_t kSaved = kStatusDropped | kStatusPassed | kStatusCut | kDecomposing;
    const std::uint16_t saved = m_flags & kSaved;
    WzGiConveyorGeometry* pSavedRedirect = m_pRedirect;
    WzGiConveyorContext* pSavedContext = m_pContext;
    WzGiSubEntityTraits* pSavedTraits = m_pTraits;
    // The recorder is reused, so it must start empty; otherwise pieces of an earlier primitive
    // would be played again.
    pRecorder->rewind();
    // Trait changes made while the primitive is broken up are recorded in
    // order with its pieces; the drawing's own traits see them only when the
    // pieces are played.
    if (pSavedContext)
    {
        pRecorder->setContext(pSavedContext);
        m_pContext = pRecorder;
        m_pTraits = pRecorder;
    }
    // kDecomposing is cleared too, so a nested decomposition does not inherit it: with
    // bSuspendPretest false its pieces are pre-tested again until restore() brings the outer
    // setting back.
    m_flags &= std::uint16_t(~kSaved);
    if (bSuspendPretest) m_flags |= kDecomposing;
    m_pRedirect = pRecorder;
    ++m_decomposeDepth;
    // Shared by the normal and the exception path. The outcome must be read first, because the
    // next line overwrites the status bits with the saved ones.
    auto restore = [&](std::uint16_t& outcomeFlags) {
        outcomeFlags = m_flags & (kStatusDropped | kStatusPassed | kStatusCut);
        m_flags = std::uint16_t((m_flags & ~kSaved) | saved);
        m_pRedirect = pSavedRedirect;
        m_pContext = pSavedContext;
        m_pTraits = pSavedTraits;
        --m_decomposeDepth;
    };
    std::uint16_t outcome = 0;
    try
    {
        simplify();
    }
    catch (...)
    {
        // Puts the redirect, context, traits and depth back before rethrowing, so the clipper does
        // not go on writing into a recorder after a failure. The outcome is discarded.
        restore(outcome);
        pRecorder->rewind();
        throw;
    }
    // Must come before playing: current() has to mean the outer target again, or the recording
    // would be played into itself.
    restore(outcome);
    const std::uint64_t length = pRecorder->position();
    // Pieces that were each kept or dropped whole still make a cut primitive when both kinds
    // occur. If 5 of 12 pieces passed and 7 were dropped, the 5 recorded ones are played.
    if ((outcome & kStatusCut) || ((outcome & kStatusDropped) && (outcome & kStatusPassed)))
    {
        // Merged into the restored flags, so an enclosing decomposition sees this primitive as one
        // cut piece. The bit is set even if the recording is empty.
        m_flags |= kStatusCut;
        if (length)
        {
            auto play = [&] {
                WzGiGeometryPlayerTraits(pRecorder->stream(), current(), pSavedContext, pSavedTraits, nullptr)
                    .play(length);
            };
            try
            {
                // Cut text: its glyph pieces filled as the whole text would have been.
                if (pCutText) wzGiPlayCutText(drawContext(), pCutText, renderMode(), play);
                else play();
            }
            catch (...)
            {
                pRecorder->rewind();
                throw;
            }
        }
        pRecorder->rewind();
    }
    else if (outcome & kStatusPassed)
    {
        pRecorder->rewind();
        m_flags |= kStatusPassed;
        // The original call goes out instead of its pieces, so a circle that lies wholly inside
        // stays a circle and text stays text.
        replay(current());
    }
    else
    {
        // Reached when no piece passed or was cut, which includes a simplification that produced
        // no pieces at all.
        pRecorder->rewind();
        m_flags |= kStatusDropped;
    }
}

// Sends a bare point list through the same clipping as an incoming polyline. The marker -1 stands
// for none, and emitIntervals hands it on unchanged.
void WzGiOrthoClipperExImpl::polylineOut(std::uint32_t numPoints, const WzGePoint3d* pPoints)
{
    polylineProc(numPoints, pPoints, nullptr, nullptr, -1);
}

void WzGiOrthoClipperExImpl::polygonOut(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                        const WzGeVector3d* pNormal)
{
    polygonProc(numPoints, pPoints, pNormal, nullptr);
}

// --- polylines ---------------------------------------------------------------------------

void WzGiOrthoClipperExImpl::emitIntervals(const HvClip::ClipIntervalList& list, std::uint32_t n,
                                           const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                                           std::int64_t marker)
{
    // Each interval becomes one polyline: its start point, the original vertices in between, its
    // end point. With 4 points and a piece from segment 0 at t = 0.5 to segment 2 at t = 0.25, the
    // output is the middle of segment 0, vertices 1 and 2, then the quarter point of segment 2.
    for (const HvClip::ClipInterval* i = list.pFirst; i; i = i->m_pNext)
    {
        // Pieces without length, where the line merely touches the boundary, would draw as stray
        // dots.
        if (!wzGiClipPieceHasLength(*i)) continue;
        // With n points the last segment is n - 2. The clamp keeps both indices on a segment that
        // exists, so the vertices read from pPoints stay in range; n must be at least 2.
        const int s = std::clamp(i->pStart->segment, 0, int(n) - 2);
        const int e = std::clamp(i->pEnd->segment, 0, int(n) - 2);
        m_points.clear();
        m_points.push_back(HvClip::pointOnPolyline(pPoints, s, i->pStart->t));
        for (int k = s + 1; k <= e; ++k) m_points.push_back(pPoints[k]);
        m_points.push_back(HvClip::pointOnPolyline(pPoints, e, i->pEnd->t));
        // The marker advances with the segment the piece starts on: base marker 10 and a start on
        // segment 2 give 12. A negative base means no marker and is not counted up.
        current().polylineProc(std::uint32_t(m_points.size()), m_points.data(), pNormal, nullptr,
                               marker < 0 ? -1 : marker + s);
    }
    m_points.clear();
}

void WzGiOrthoClipperExImpl::cutPolyline(std::uint32_t n, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                                         std::int64_t marker, bool)
{
    // The engine's answer has three forms, which the other callers of clipPolyline here read in
    // the same way: true means cut, with the pieces in the list; false with a filled list means
    // wholly inside; false with an empty list means wholly outside.
    IntervalGuard g;
    // The engine takes the number of segments, not of points, hence n - 1.
    const bool cut = m_pSpace->clipPolyline(n - 1, pPoints, g.list);
    if (cut)
    {
        m_flags |= kStatusCut;
        emitIntervals(g.list, n, pPoints, pNormal, marker);
    }
    else if (!g.list.empty())
    {
        m_flags |= kStatusPassed;
        current().polylineProc(n, pPoints, pNormal, nullptr, marker);
    }
    else
        m_flags |= kStatusDropped;
}

void WzGiOrthoClipperExImpl::polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                          const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion,
                                          std::int64_t baseSubEntMarker)
{
    if (numPoints < 1 || !pPoints) return;
    // Repeats the incoming call with its original arguments on whatever target it is given. It
    // captures by reference, so it must not outlive this call.
    auto replay = [&](WzGiConveyorGeometry& g) {
        g.polylineProc(numPoints, pPoints, pNormal, pExtrusion, baseSubEntMarker);
    };
    // Comes before the point checks, so with clipping inactive the primitive is passed on without
    // its points being examined.
    if (!applyVerdict(quickVerdict(), replay)) return;
    if (!finitePoints(numPoints, pPoints) || (pExtrusion && !std::isfinite(pExtrusion->length())))
    {
        dropBad();
        return;
    }
    // An extrusion of zero length is treated as none, and the polyline continues on the plain path
    // below.
    if (pExtrusion && !pExtrusion->isZeroLength())
    {
        if (numPoints >= 4 || true)
        {
            const int v = classifyPoints(numPoints, pPoints, pExtrusion);
            if (v != -1 && !applyVerdict(v, replay)) return;
        }
        // A result of 1 means wholly inside and 0 wholly outside, and the status is set here. For
        // any other result this method adds neither status nor output.
        const int r = clipExtrudedPolyline(numPoints, pPoints, *pExtrusion, baseSubEntMarker);
        if (r == 1)
        {
            m_flags |= kStatusPassed;
            replay(current());
        }
        else if (r == 0)
            m_flags |= kStatusDropped;
        return;
    }
    if (numPoints == 1)
    {
        // A single point has no segment for the engine to cut, so it is either inside and replayed
        // or dropped.
        applyVerdict(m_pSpace->checkPoint(pPoints[0]) == 1 ? 1 : 0, replay);
        return;
    }
    // The box test is made from 4 points up; shorter polylines go straight to the engine. An
    // undecided box leads there as well.
    if (numPoints >= 4)
    {
        const int v = classifyPoints(numPoints, pPoints, nullptr);
        if (v != -1 && !applyVerdict(v, replay)) return;
    }
    cutPolyline(numPoints, pPoints, pNormal, baseSubEntMarker, true);
}

void WzGiOrthoClipperExImpl::plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm,
                                       std::uint32_t fromIndex, std::uint32_t endIndex)
{
    auto replay = [&](WzGiConveyorGeometry& g) { g.plineProc(polyline, pXfm, fromIndex, endIndex); };
    if (!applyVerdict(quickVerdict(), replay)) return;
    const std::uint32_t n = polyline.numVerts();
    if (n == 0) return;
    const bool closed = polyline.isClosed();
    // A closed polyline has one segment more, from the last vertex back to the first. With 4
    // vertices the end index is 4 when closed and 3 when open; index 4 wraps to vertex 0 through k
    // % n below.
    const std::uint32_t lastEnd = closed ? n : n - 1;
    // An end index of 0, or one beyond the last segment, stands for the whole rest of the
    // polyline.
    const std::uint32_t end = (endIndex == 0 || endIndex > lastEnd) ? lastEnd : endIndex;
    // A range that ends before it starts has no segment to draw.
    if (fromIndex > end) return;
    // Widths, thickness and arc segments go through the simplifier's
    // decomposition; a plain one is cut as it stands.
    const bool complex = polyline.hasWidth() || std::fabs(polyline.constantWidth()) > 1e-10 ||
                         std::fabs(polyline.thickness()) > 1e-10 || polyline.hasPlinegen();
    bool arcs = false;
    // Looks at the bulges of the requested range only, so an arc segment outside it does not force
    // a decomposition. The modulo keeps the index valid on closed polylines.
    for (std::uint32_t i = fromIndex; i < end && !arcs; ++i) arcs = polyline.getBulgeAt(i % n) != 0.0;
    if (!testExtents(replay, n > (complex ? 3u : 16u))) return;
    // Segment by segment, each with its own selection marker, where the
    // context asks for it outside plot generation (and without a context).
    const bool perSegment =
        !m_pContext || (!m_pContext->giContext().firstFlag() && (m_pContext->contextFlags() & 0x40u) != 0);
    const WzGeVector3d normal = polyline.normal();
    // The direct path needs a usable normal to build the plane and a start index that names a real
    // vertex. On a closed polyline fromIndex can equal n and still pass the range check above, so
    // that case goes to the simplifier.
    if (complex || arcs || !std::isfinite(normal.length()) || normal.isZeroLength() || fromIndex >= n)
    {
        decompose([&] { WzGiGeometrySimplifier::plineProc(polyline, pXfm, fromIndex, endIndex); }, replay,
                  perSegment);
        return;
    }
    // Vertices are stored as 2D points in the polyline's own plane. The combined matrix takes them
    // from that plane to world space first and then applies pXfm, so the order of the product
    // matters.
    WzGeMatrix3d x = WzGeMatrix3d::planeToWorld(normal);
    if (pXfm) x = (*pXfm) * x;
    WzGeVector3d outNormal = normal.normal();
    // The normal is rebuilt from the transformed plane axes, because transforming the normal
    // itself would tilt it away from the plane under uneven scaling or shear.
    if (pXfm) outNormal = (x.multiplyVector(WzGeVector3d(1, 0, 0))).crossProduct(x.multiplyVector(WzGeVector3d(0, 1, 0)));
    const double len = outNormal.length();
    // If the transform flattens the plane, the cross product vanishes and no normal is passed on.
    // Otherwise pNormal points at outNormal itself, so the division on the next line also
    // normalises what the output receives.
    const WzGeVector3d* pNormal = len > 1e-10 ? &outNormal : nullptr;
    if (pNormal) outNormal /= len;
    const double elevation = polyline.elevation();
    m_plineVertices.clear();
    // The end index is included, since a range of segments needs one more vertex than it has
    // segments.
    for (std::uint32_t k = fromIndex; k <= end; ++k)
    {
        WzGePoint2d q;
        polyline.getPointAt(k % n, q);
        m_plineVertices.push_back(x.multiplyPoint(WzGePoint3d(q.x, q.y, elevation)));
    }
    const std::uint32_t count = std::uint32_t(m_plineVertices.size());
    // Checked after the transform, so a matrix that makes finite vertices non-finite is caught
    // too.
    if (!finitePoints(count, m_plineVertices.data()))
    {
        dropBad();
        return;
    }
    // Happens when fromIndex equals end, for instance with a single open vertex; it is then a
    // plain point test.
    if (count == 1)
    {
        applyVerdict(m_pSpace->checkPoint(m_plineVertices[0]) == 1 ? 1 : 0, replay);
        return;
    }
    IntervalGuard g;
    if (!m_pSpace->clipPolyline(count - 1, m_plineVertices.data(), g.list))
    {
        // An uncut polyline is replayed as the original call, not as the transformed vertices
        // gathered here.
        applyVerdict(g.list.empty() ? 0 : 1, replay);
        return;
    }
    m_flags |= kStatusCut;
    if (perSegment)
    {
        // Both ways of output number segments alike. With fromIndex 2, segment 1 of the gathered
        // vertices gets marker 1 + 2 + 1 = 4 here, and a piece starting there gets 3 + 1 = 4 from
        // emitIntervals.
        emitSegments(g.list, count, m_plineVertices.data(), pNormal, fromIndex);
        return;
    }
    // Each piece marked by its first segment (counted from 1).
    emitIntervals(g.list, count, m_plineVertices.data(), pNormal, std::int64_t(fromIndex) + 1);
}

void WzGiOrthoClipperExImpl::emitSegments(const HvClip::ClipIntervalList& list, std::uint32_t n,
                                          const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                                          std::uint32_t fromIndex)
{
    const bool notify = m_pContext && (m_pContext->contextFlags() & 0x80u) != 0;
    for (const HvClip::ClipInterval* i = list.pFirst; i; i = i->m_pNext)
    {
        if (!wzGiClipPieceHasLength(*i)) continue;
        const int s = std::clamp(i->pStart->segment, 0, int(n) - 2);
        const int e = std::clamp(i->pEnd->segment, 0, int(n) - 2);
        // Splits a piece at every vertex it passes. A piece from segment 0 at t = 0.5 to segment 2
        // at t = 0.25 comes out as three two-point lines, with interpolated points at its outer
        // ends only.
        for (int k = s; k <= e; ++k)
        {
            // When the piece lies within one segment, s equals e and both of its ends are
            // interpolated on that segment.
            const WzGePoint3d seg[2] = {k == s ? HvClip::pointOnPolyline(pPoints, s, i->pStart->t) : pPoints[k],
                                        k == e ? HvClip::pointOnPolyline(pPoints, e, i->pEnd->t) : pPoints[k + 1]};
            if (m_pContext && m_pTraits)
            {
                // Segments are numbered from 1 over the whole polyline.
                m_pTraits->setSelectionMarker(std::int64_t(k) + std::int64_t(fromIndex) + 1);
                if (notify) m_pContext->onTraitsModified();
            }
            current().polylineProc(2, seg, pNormal, nullptr, -1);
        }
    }
}

// --- lines and rays ----------------------------------------------------------------------

void WzGiOrthoClipperExImpl::clipLine(const WzGePoint3d& base, const WzGeVector3d& dir, bool bRay, bool bDirForm,
                                      const WzGePoint3d* pSecond)
{
    // Keeps the form of the incoming call, by direction or by second point. pSecond is read only
    // in the second form, so the direction callers may pass null.
    auto replay = [&](WzGiConveyorGeometry& g) {
        if (bDirForm) bRay ? g.rayDirProc(base, dir) : g.xlineDirProc(base, dir);
        else bRay ? g.rayProc(base, *pSecond) : g.xlineProc(base, *pSecond);
    };
    if (!applyVerdict(quickVerdict(), replay)) return;
    // A direction of zero length defines no line, so it is handled like non-finite input.
    if (!finitePoints(1, &base) || !std::isfinite(dir.length()) || dir.isZeroLength())
    {
        dropBad();
        return;
    }
    IntervalGuard g;
    // For a ray, a start alone does not prove a cut, since a ray begins somewhere anyway; only an
    // end does. For an infinite line either bound does.
    bool cut = bRay ? m_pSpace->clipRay(base, dir, g.list) : m_pSpace->clipXLine(base, dir, g.list);
    // A bounded piece is a cut whatever the engine answered (far boundaries
    // can leave it answering "whole" for a line it bounded).
    for (const HvClip::ClipInterval* i = g.list.pFirst; i && !cut; i = i->m_pNext)
        cut = i->pEnd || (!bRay && i->pStart);
    if (!cut)
    {
        applyVerdict(g.list.empty() ? 0 : 1, replay);
        return;
    }
    m_flags |= kStatusCut;
    WzGiConveyorGeometry& out = current();
    for (const HvClip::ClipInterval* i = g.list.pFirst; i; i = i->m_pNext)
    {
        // The bounds present decide the output: both give a segment, a start alone a ray along
        // dir, an end alone a ray pointing back along -dir, and neither the infinite line itself.
        if (i->pStart && i->pEnd)
        {
            // Written as a negated comparison so that a NaN parameter is skipped as well.
            if (!(i->pEnd->t > i->pStart->t)) continue;  // no length: stages only touch
            const WzGePoint3d seg[2] = {along(base, dir, i->pStart->t), along(base, dir, i->pEnd->t)};
            out.polylineProc(2, seg, nullptr, nullptr, -1);
        }
        else if (i->pStart)
        {
            const WzGePoint3d s = along(base, dir, i->pStart->t);
            // In the two-point form, s + dir serves as the second point, which keeps the direction
            // of the original line.
            bDirForm ? out.rayDirProc(s, dir) : out.rayProc(s, s + dir);
        }
        else if (i->pEnd)
        {
            const WzGePoint3d e = along(base, dir, i->pEnd->t);
            bDirForm ? out.rayDirProc(e, -dir) : out.rayProc(e, e - dir);
        }
        else
            bDirForm ? out.xlineDirProc(base, dir) : out.xlineProc(base, base + dir);
    }
}

void WzGiOrthoClipperExImpl::xlineProc(const WzGePoint3d& first, const WzGePoint3d& second)
{
    // The direction is derived here for the clipping, while the original second point is kept for
    // replaying the call unchanged.
    clipLine(first, second - first, false, false, &second);
}

void WzGiOrthoClipperExImpl::rayProc(const WzGePoint3d& base, const WzGePoint3d& through)
{
    clipLine(base, through - base, true, false, &through);
}

void WzGiOrthoClipperExImpl::xlineDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    clipLine(base, direction, false, true, nullptr);
}

void WzGiOrthoClipperExImpl::rayDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    clipLine(base, direction, true, true, nullptr);
}

// --- curves ------------------------------------------------------------------------------

int WzGiOrthoClipperExImpl::clipCurveAnalytic(const WzGeCurve3d& curve)
{
    // Result codes: -1 for a curve the engine cannot handle, which the callers then decompose; 0
    // wholly outside; 1 wholly inside; 2 cut, with the pieces already drawn and the status set.
    // For 0 and 1 nothing has been drawn yet, and the caller applies the verdict.
    if (!HvClip::isSupportedCurve(&curve)) return -1;
    IntervalGuard g;
    const bool cut = m_pSpace->clipCurve(&curve, curve.isClosed(), g.list);
    if (!cut) return g.list.empty() ? 0 : 1;
    m_flags |= kStatusCut;
    WzGiConveyorGeometry& out = current();
    for (const HvClip::ClipInterval* i = g.list.pFirst; i; i = i->m_pNext)
    {
        // The piece belongs to this loop and has to go back through deleteCurvePiece on both the
        // normal and the exception path.
        WzGeCurve3d* piece = HvClip::makeCurvePiece(curve, *i);
        if (!piece) continue;
        try
        {
            if (piece->type() == kCircArc3d)
            {
                const auto& a = static_cast<const WzGeCircArc3d&>(*piece);
                // The output call describes an arc by its start direction and sweep. A piece from
                // 30 to 90 degrees goes out with the unit vector towards its start point and a
                // sweep of 60 degrees.
                WzGeVector3d sv = a.startPoint() - a.center();
                if (sv.length() > 1e-10) sv /= sv.length();
                out.circArcProc(a.center(), a.radius(), a.normal(), sv, a.endAng() - a.startAng(), 0, nullptr);
            }
            else if (piece->type() == kEllipArc3d)
                out.ellipArcProc(static_cast<const WzGeEllipArc3d&>(*piece), nullptr, 0, nullptr);
            else if (piece->type() == kNurbCurve3d)
                out.nurbsProc(static_cast<const WzGeNurbCurve3d&>(*piece));
        }
        catch (...)
        {
            HvClip::deleteCurvePiece(piece);
            throw;
        }
        HvClip::deleteCurvePiece(piece);
    }
    return 2;
}

void WzGiOrthoClipperExImpl::circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                        const WzGeVector3d* pExtrusion)
{
    auto replay = [&](WzGiConveyorGeometry& g) { g.circleProc(center, radius, normal, pExtrusion); };
    if (!applyVerdict(quickVerdict(), replay)) return;
    // Bad values are rejected before testExtents, which would otherwise draw them into the
    // accumulator.
    if (!finitePoints(1, &center) || !std::isfinite(radius) || !std::isfinite(normal.length()))
    {
        dropBad();
        return;
    }
    if (!testExtents(replay, true)) return;
    bool outline = false, secondary = false;
    // The analytic path produces bare curve pieces, so it is taken only for a circle without
    // extrusion for which fillDecision answers false. Other circles are broken up by the
    // simplifier.
    if ((m_flags & kAnalyticCurves) && !pExtrusion && !fillDecision(outline, secondary) && normal.length() > 1e-10 &&
        radius > 0)
    {
        const WzGeCircArc3d arc(center, normal, radius);
        const int r = clipCurveAnalytic(arc);
        if (r >= 0)
        {
            // A result of 2 has already been drawn and flagged; applying a verdict as well would
            // output the circle twice.
            if (r < 2) applyVerdict(r, replay);
            return;
        }
    }
    // The last argument suspends the box tests for the pieces: the whole circle was undecided a
    // moment ago, so each piece goes straight to the exact cut.
    decompose([&] { WzGiGeometrySimplifier::circleProc(center, radius, normal, pExtrusion); }, replay, true);
}

void WzGiOrthoClipperExImpl::circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second,
                                           const WzGePoint3d& third, const WzGeVector3d* pExtrusion)
{
    auto replay = [&](WzGiConveyorGeometry& g) { g.circle3ptProc(first, second, third, pExtrusion); };
    // The three-point forms have no analytic path; what the pre-test leaves undecided goes to the
    // simplifier.
    if (!preamble(replay, true, true)) return;
    decompose([&] { WzGiGeometrySimplifier::circle3ptProc(first, second, third, pExtrusion); }, replay, true);
}

void WzGiOrthoClipperExImpl::circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point,
                                            const WzGePoint3d& end, std::int32_t arcType,
                                            const WzGeVector3d* pExtrusion)
{
    auto replay = [&](WzGiConveyorGeometry& g) { g.circArc3ptProc(start, point, end, arcType, pExtrusion); };
    if (!preamble(replay, true, true)) return;
    decompose([&] { WzGiGeometrySimplifier::circArc3ptProc(start, point, end, arcType, pExtrusion); }, replay, true);
}

void WzGiOrthoClipperExImpl::circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                         const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                                         const WzGeVector3d* pExtrusion)
{
    auto replay = [&](WzGiConveyorGeometry& g) {
        g.circArcProc(center, radius, normal, startVector, sweepAngle, arcType, pExtrusion);
    };
    if (!applyVerdict(quickVerdict(), replay)) return;
    if (!finitePoints(1, &center) || !std::isfinite(radius) || !std::isfinite(sweepAngle) ||
        !std::isfinite(normal.length()) || !std::isfinite(startVector.length()))
    {
        dropBad();
        return;
    }
    if (!testExtents(replay, true)) return;
    // The analytic pieces are sent out with arc type 0, so only arcs of that type may take this
    // path.
    if ((m_flags & kAnalyticCurves) && !pExtrusion && arcType == 0)
    {
        WzGeCircArc3d arc;
        // If the arguments do not describe a usable arc, control falls through to the
        // decomposition below.
        if (WzGiGeometrySimplifier::arcOfCall(center, radius, normal, startVector, sweepAngle, arc))
        {
            const int r = clipCurveAnalytic(arc);
            if (r >= 0)
            {
                if (r < 2) applyVerdict(r, replay);
                return;
            }
        }
    }
    decompose(
        [&] {
            WzGiGeometrySimplifier::circArcProc(center, radius, normal, startVector, sweepAngle, arcType, pExtrusion);
        },
        replay, true);
}

// Tells whether the call draws nothing beyond the arc itself, so that cutting the curve alone
// gives the full result. Overridden end points must coincide with the arc's own, and arc type 2
// qualifies only when the ends meet, as on a full ellipse.
bool wzGiIsPlainEllipArc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides, std::uint32_t arcType,
                         double tolerance)
{
    const WzGeTolerance tol(tolerance, tolerance);
    const WzGePoint3d s = arc.startPoint(), e = arc.endPoint();
    if (pEndPointOverrides && !(s.isEqualTo(pEndPointOverrides[0], tol) && e.isEqualTo(pEndPointOverrides[1], tol)))
        return false;
    return arcType == 0 || (arcType == 2 && s.isEqualTo(e, tol));
}

void WzGiOrthoClipperExImpl::ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides,
                                          std::uint32_t arcType, const WzGeVector3d* pExtrusion)
{
    auto replay = [&](WzGiConveyorGeometry& g) { g.ellipArcProc(arc, pEndPointOverrides, arcType, pExtrusion); };
    if (!preamble(replay, true, true)) return;
    if ((m_flags & kAnalyticCurves) && !pExtrusion && wzGiIsPlainEllipArc(arc, pEndPointOverrides, arcType, 1e-10))
    {
        // The overrides can be left out here, because the test above has shown that they match the
        // arc's own ends within 1e-10.
        const int r = clipCurveAnalytic(arc);
        if (r >= 0)
        {
            if (r < 2) applyVerdict(r, replay);
            return;
        }
    }
    decompose([&] { WzGiGeometrySimplifier::ellipArcProc(arc, pEndPointOverrides, arcType, pExtrusion); }, replay,
              true);
}

void WzGiOrthoClipperExImpl::nurbsProc(const WzGeNurbCurve3d& curve)
{
    auto replay = [&](WzGiConveyorGeometry& g) { g.nurbsProc(curve); };
    // NURBS curves are decomposed whether or not kAnalyticCurves is set.
    if (!preamble(replay, true, true)) return;
    decompose([&] { WzGiGeometrySimplifier::nurbsProc(curve); }, replay, true);
}

// --- text, shapes, glyphs and edges ------------------------------------------------------

void WzGiOrthoClipperExImpl::textProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                      const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length,
                                      bool raw, const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    auto replay = [&](WzGiConveyorGeometry& g) {
        g.textProc(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion);
    };
    // Unlike the curves, text keeps the box tests on for its pieces, so parts lying clear of the
    // boundary can be settled without an exact cut. The style goes along for playing the pieces if
    // the text turns out to be cut.
    if (!preamble(replay, true, true)) return;
    decompose(
        [&] { WzGiGeometrySimplifier::textProc(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion); },
        replay, false, pStyle);
}

void WzGiOrthoClipperExImpl::textProc2(const WzGePoint3d& position, const WzGeVector3d& direction,
                                       const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length,
                                       bool raw, const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion,
                                       const WzGePoint3d* pExtentsBox)
{
    auto replay = [&](WzGiConveyorGeometry& g) {
        g.textProc2(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion, pExtentsBox);
    };
    if (!preamble(replay, true, true)) return;
    decompose(
        [&] {
            WzGiGeometrySimplifier::textProc2(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion,
                                              pExtentsBox);
        },
        replay, false, pStyle);
}

void WzGiOrthoClipperExImpl::shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                       const WzGeVector3d& upVector, std::int32_t shapeNumber,
                                       const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    auto replay = [&](WzGiConveyorGeometry& g) {
        g.shapeProc(position, direction, upVector, shapeNumber, pStyle, pExtrusion);
    };
    if (!preamble(replay, true, false)) return;
    decompose([&] { WzGiGeometrySimplifier::shapeProc(position, direction, upVector, shapeNumber, pStyle, pExtrusion); },
              replay, true);
}

void WzGiOrthoClipperExImpl::ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                             std::uint32_t faceListSize, const std::int32_t* pFaceList,
                                             const std::uint8_t* pTypes, const WzGiFaceData* pFaceData)
{
    auto replay = [&](WzGiConveyorGeometry& g) {
        g.ttfPolyDrawProc(numVertices, pVertices, faceListSize, pFaceList, pTypes, pFaceData);
    };
    if (!preamble(replay, true, false)) return;
    decompose(
        [&] {
            WzGiGeometrySimplifier::ttfPolyDrawProc(numVertices, pVertices, faceListSize, pFaceList, pTypes,
                                                    pFaceData);
        },
        replay, true);
}

void WzGiOrthoClipperExImpl::edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform)
{
    auto replay = [&](WzGiConveyorGeometry& g) { g.edgeProc(edges, pXform); };
    if (!preamble(replay, true, true)) return;
    // The pieces keep their own box tests here, as with text.
    decompose([&] { WzGiGeometrySimplifier::edgeProc(edges, pXform); }, replay, false);
}

void WzGiOrthoClipperExImpl::metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                          const WzGiMetafile* pMetafile, bool dcAligned, bool allowClipping)
{
    // Handed on as it came: neither the clip flags nor the extents are consulted, and no status
    // bit is set.
    current().metafileProc(origin, u, v, pMetafile, dcAligned, allowClipping);
}

void WzGiOrthoClipperExImpl::extentsProc(const WzGeExtents3d& extents, bool transform)
{
    current().extentsProc(extents, transform);
}

void WzGiOrthoClipperExImpl::boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags)
{
    // This method draws nothing; it reports by adding bits to the caller's flags, and bits already
    // set there are kept. With clipping inactive the flags stay as they are.
    if (!(m_flags & kClipActive)) return;
    if (m_flags & kClipAll)
    {
        flags |= 0x18;
        return;
    }
    // A result of -1 reports the same bits as kClipAll, 0 reports just one of them, and any other
    // result adds nothing.
    const int r = checkBoundBlock(block);
    if (r == 0) flags |= 8;
    else if (r == -1) flags |= 0x18;
}

// --- points ------------------------------------------------------------------------------

void WzGiOrthoClipperExImpl::polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                           const WzCmEntityColor* pColors, const std::uint32_t* pTransparency,
                                           const WzGeVector3d* pNormals, const WzGeVector3d* pExtrusions,
                                           const std::int64_t* pSubEntMarkers, std::int32_t pointSize)
{
    if (numPoints < 1 || !pPoints) return;
    auto replay = [&](WzGiConveyorGeometry& g) {
        g.polypointProc(numPoints, pPoints, pColors, pTransparency, pNormals, pExtrusions, pSubEntMarkers, pointSize);
    };
    if (!applyVerdict(quickVerdict(), replay)) return;
    if (!finitePoints(numPoints, pPoints))
    {
        dropBad();
        return;
    }
    // The box test costs a pass over all points, so it is made only for sets of more than 64.
    if (numPoints > 64)
    {
        const int v = classifyPoints(numPoints, pPoints, nullptr);
        if (v != -1 && !applyVerdict(v, replay)) return;
    }
    m_points.clear();
    m_ptColors.clear();
    m_ptTransp.clear();
    m_ptNormals.clear();
    m_ptExtrusions.clear();
    m_ptMarkers.clear();
    // Appends one output point and its attributes. The arrays must grow in step, since the output
    // call matches them by index; those the caller did not supply stay empty.
    auto keep = [&](std::uint32_t i, const WzGePoint3d& p, const WzGeVector3d* pExt) {
        m_points.push_back(p);
        if (pColors) m_ptColors.push_back(pColors[i]);
        if (pTransparency) m_ptTransp.push_back(pTransparency[i]);
        if (pNormals) m_ptNormals.push_back(pNormals[i]);
        if (pExt) m_ptExtrusions.push_back(*pExt);
        if (pSubEntMarkers) m_ptMarkers.push_back(pSubEntMarkers[i]);
    };
    std::uint32_t inside = 0;
    bool anyCut = false;
    if (pExtrusions)
    {
        for (std::uint32_t i = 0; i < numPoints; ++i)
        {
            // An extruded point is a line from the point to its extruded end, so it is cut as a
            // polyline with one segment.
            const WzGePoint3d seg[2] = {pPoints[i], pPoints[i] + pExtrusions[i]};
            IntervalGuard g;
            if (m_pSpace->clipPolyline(1, seg, g.list))
            {
                anyCut = true;
                // One point can leave several pieces. Each becomes a point of its own and repeats
                // the colour, transparency, normal and marker of point i.
                for (const HvClip::ClipInterval* iv = g.list.pFirst; iv; iv = iv->m_pNext)
                {
                    if (!wzGiClipPieceHasLength(*iv)) continue;
                    const WzGePoint3d a = HvClip::pointOnPolyline(seg, 0, iv->pStart->t);
                    const WzGePoint3d b = HvClip::pointOnPolyline(seg, 0, iv->pEnd->t);
                    // The extrusion is shortened to the piece. A point at z = 0 extruded by 10 and
                    // cut to z = 2 to 6 becomes a point at z = 2 with extrusion 4.
                    const WzGeVector3d e = b - a;
                    keep(i, a, &e);
                }
            }
            else if (!g.list.empty())
            {
                ++inside;
                keep(i, pPoints[i], &pExtrusions[i]);
            }
        }
    }
    else
    {
        // One byte per point: those still non-zero after checkPoints are kept.
        m_bytes.assign(numPoints, 1);
        m_pSpace->checkPoints(numPoints, pPoints, m_bytes.data());
        for (std::uint32_t i = 0; i < numPoints; ++i)
            if (m_bytes[i])
            {
                ++inside;
                keep(i, pPoints[i], nullptr);
            }
    }
    // With nothing cut and all points inside, the caller's own arrays are replayed and the
    // gathered copies are not used.
    if (!anyCut && inside == numPoints)
    {
        m_flags |= kStatusPassed;
        replay(current());
    }
    else if (!anyCut && inside == 0)
        m_flags |= kStatusDropped;
    else
    {
        // A point set that lost points counts as cut.
        m_flags |= kStatusCut;
        // The set can end up empty, for instance when the cut pieces have no length; it still
        // counts as cut, but no call goes out.
        if (!m_points.empty())
            current().polypointProc(std::uint32_t(m_points.size()), m_points.data(),
                                    pColors ? m_ptColors.data() : nullptr, pTransparency ? m_ptTransp.data() : nullptr,
                                    pNormals ? m_ptNormals.data() : nullptr,
                                    pExtrusions ? m_ptExtrusions.data() : nullptr,
                                    pSubEntMarkers ? m_ptMarkers.data() : nullptr, pointSize);
    }
    m_points.clear();
}

void WzGiOrthoClipperExImpl::rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step)
{
    if (numDots == 0) return;
    auto replay = [&](WzGiConveyorGeometry& g) { g.rowOfDotsProc(numDots, start, step); };
    if (!applyVerdict(quickVerdict(), replay)) return;
    if (!finitePoints(1, &start) || !std::isfinite(step.length()))
    {
        dropBad();
        return;
    }
    const double stepLen = step.length();
    // A zero step is one point test.
    if (numDots == 1 || !(stepLen > 0))
    {
        applyVerdict(m_pSpace->checkPoint(start) == 1 ? 1 : 0, replay);
        return;
    }
    // The row is clipped as one line from the first dot to the last, so t times (numDots - 1) is a
    // position counted in dots.
    const WzGePoint3d seg[2] = {start, start + step * double(numDots - 1)};
    // The far end can overflow to infinity even though start and step are both finite.
    if (!finitePoints(1, &seg[1]))
    {
        dropBad();
        return;
    }
    IntervalGuard g;
    if (!m_pSpace->clipPolyline(1, seg, g.list))
    {
        applyVerdict(g.list.empty() ? 0 : 1, replay);
        return;
    }
    m_flags |= kStatusCut;
    const double n1 = double(numDots - 1);
    const double big = std::max({std::fabs(start.x), std::fabs(start.y), std::fabs(start.z)});
    // Slack of two rounding steps at the size of the largest start coordinate, so that a dot lying
    // on the boundary is not lost to rounding. For 1024 that is about 4.5e-13. A row starting at
    // the origin uses the smallest normal double instead.
    const double eps = big > 0 ? 2 * (std::nextafter(big, 1e308) - big) : std::numeric_limits<double>::min();
    for (const HvClip::ClipInterval* i = g.list.pFirst; i; i = i->m_pNext)
    {
        if (!i->pStart || !i->pEnd) continue;
        // Finds the first and last whole dot within the piece. With 11 dots and a piece from t =
        // 0.25 to 0.7, the positions 2.5 to 7 give dots 3 to 7, which makes 5 dots.
        const double a = std::ceil(n1 * i->pStart->t - eps), b = std::floor(n1 * i->pEnd->t + eps);
        // A piece that falls between two dots, say positions 2.2 to 2.8, rounds to 3 and 2 and
        // holds no dot.
        if (!(a <= b)) continue;
        const double count = std::round(b - a) + 1;
        // Checked before the conversion, because casting a double outside the range of uint32_t is
        // undefined behaviour.
        if (!(count >= 1 && count <= 4294967295.0)) throw WzError(eAnArithmeticOverflow);
        // The new start is a whole number of steps from the original one, so the surviving dots
        // keep their places.
        current().rowOfDotsProc(std::uint32_t(count), start + step * a, step);
    }
}
