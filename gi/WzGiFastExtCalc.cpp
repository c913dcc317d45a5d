/*
 * Measures what drawables draw by running their drawing code and reducing each primitive to points
 * or a box. Primitives add to the box that current() hands out, in the coordinates of the
 * innermost model transform; popping that transform maps its box into the world box m_base. The
 * stacks m_transforms and m_nested therefore grow and shrink together, and pushes must be matched
 * by pops before the result is complete. Nested drawables come back in through drawDrawable, which
 * limits depth and stops cycles. Primitives give up at once while ignoring() holds.
 */
#include "gi/WzGiFastExtCalc.h"

#include <cmath>

#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiExtentsBox.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiTextStyle.h"

namespace
{
// An absolute length, not scaled to the drawing: thicknesses and text sizes up to this count as
// zero.
constexpr double kFastExtTol = 1e-10;
}  // namespace

// Starts a new measurement. The thickness, the context and the flags that include invisible
// drawables are kept. Open transforms are dropped without their boxes being added, and a pop that
// comes later finds an empty stack and does nothing.
void WzGiFastExtCalc::resetExtents() noexcept
{
    m_base = WzGeExtents3d();
    m_nested.clear();
    m_transforms.clear();
    m_flags &= std::uint8_t(~(kExtentsSet | kNestedDrawn));
}

WzGiContext* WzGiFastExtCalc::context()
{
    // The qualified name calls the base version directly; a plain context() call would come back
    // here without end.
    return m_pContext ? m_pContext : WzGiDummyCommonDraw<WzGiWorldDraw>::context();
}

// Answers the thickness as a vector along the normal, or null when there is nothing to sweep. The
// normal need not be of unit length: thickness 5 with normal (0,0,2) gives (0,0,5). The pointer
// refers to the caller's out, which must live until the sweep is done. A negative thickness goes
// against the normal.
const WzGeVector3d* WzGiFastExtCalc::thicknessSweep(const WzGeVector3d& normal, WzGeVector3d& out) const
{
    // Written as a negated comparison so that a NaN thickness, which compares false, also leaves
    // here.
    if (!(std::fabs(m_thickness) > kFastExtTol) || !std::isfinite(m_thickness)) return nullptr;
    const double len = normal.length();
    if (!(len > 0.0) || !std::isfinite(len)) return nullptr;
    out = normal * (m_thickness / len);
    return &out;
}

// An empty or non-finite box is dropped whole by wzGiAddBox, so callers need not test theirs
// first.
void WzGiFastExtCalc::addLocal(const WzGeExtents3d& local)
{
    wzGiAddBox(current(), local);
}

// --- model transforms ---------------------------------------------------------------------

WzGeMatrix3d WzGiFastExtCalc::getModelToWorldTransform() const
{
    return m_transforms.empty() ? WzGeMatrix3d() : m_transforms.back();
}

WzGeMatrix3d WzGiFastExtCalc::getWorldToModelTransform() const
{
    return m_transforms.empty() ? WzGeMatrix3d() : m_transforms.back().inverse();
}

// The stack holds complete products, so its top maps straight to world. The new matrix applies
// first: after a move by (10,0,0), pushing a scale by 2 takes (1,0,0) to (2,0,0) and then to
// (12,0,0). A fresh empty box opens with each matrix.
void WzGiFastExtCalc::pushModelTransform(const WzGeMatrix3d& xfm)
{
    m_transforms.push_back(m_transforms.empty() ? xfm : m_transforms.back() * xfm);
    m_nested.emplace_back();
}

// Uses the same stacks as the matrix version, so one popModelTransform undoes either.
void WzGiFastExtCalc::pushModelTransform(const WzGeVector3d& normal)
{
    pushModelTransform(WzGeMatrix3d::planeToWorld(normal));
}

// The transform must lead to world coordinates, as the result goes into m_base and not into an
// enclosing level. The box is taken by value because it is transformed in place.
void WzGiFastExtCalc::addMapped(WzGeExtents3d box, const WzGeMatrix3d& transform)
{
    if (!box.isValidExtents()) return;
    // A placement along the axes (a glyph's, mostly) is finite throughout:
    // only another matrix is asked whether it is.
    if (!box.transformByAxisPlacement(transform))
    {
        if (!transform.isFinite()) return;
        box.transformBy(transform);
    }
    // The mapped box is tested once more here, so a finite matrix whose products overflow adds
    // nothing.
    wzGiAddBox(m_base, box);
}

void WzGiFastExtCalc::popModelTransform()
{
    if (m_transforms.empty()) return;
    // Goes to the world box rather than the enclosing level's, whose own pop would apply the outer
    // matrices a second time. Mapping a box instead of the curve can only widen it: a unit
    // circle's box, 2 across, becomes about 2.83 across when turned by 45 degrees.
    addMapped(m_nested.back(), m_transforms.back());
    m_nested.pop_back();
    m_transforms.pop_back();
}

// The thickness test is the opposite of the one in thicknessSweep, so true means that no sweep is
// due. The answer depends on the current traits and flags and has to be asked again after they
// change.
bool WzGiFastExtCalc::gathersPointsOnly() const noexcept
{
    return !ignoring() && regenType() == kWzGiForExtents &&
           (!(std::fabs(m_thickness) > kFastExtTol) || !std::isfinite(m_thickness));
}

// Has the effect of pushing the matrix, adding the box and popping, without touching either stack.
void WzGiFastExtCalc::addPlacedBox(const WzGeMatrix3d& xfm, const WzGeExtents3d& local)
{
    if (m_transforms.empty())
        addMapped(local, xfm);
    else
        addMapped(local, m_transforms.back() * xfm);
}

// --- curves -------------------------------------------------------------------------------

void WzGiFastExtCalc::circle(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third)
{
    if (ignoring()) return;
    WzGeExtents3d local;
    WzGeCircArc3d arc;
    // The three points alone would not do: (1,0,0), (0,1,0) and (-1,0,0) lie on a circle that also
    // reaches y = -1. Only when they make no circle are they counted themselves, and then without
    // thickness.
    const bool made = wzGiArcThrough(first, second, third, arc);
    if (made)
        wzGiCircleBox(arc.center(), arc.radius(), arc.normal(), local);
    else
    {
        wzGiAddPoint(local, first);
        wzGiAddPoint(local, second);
        wzGiAddPoint(local, third);
    }
    WzGeVector3d sweep;
    wzGiSweep(local, made ? thicknessSweep(arc.normal(), sweep) : nullptr);
    addLocal(local);
}

void WzGiFastExtCalc::circle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal)
{
    if (ignoring()) return;
    WzGeExtents3d local;
    // Input that makes no circle, such as a zero normal, adds nothing at all.
    if (!wzGiCircleBox(center, radius, normal, local)) return;
    WzGeVector3d sweep;
    wzGiSweep(local, thicknessSweep(normal, sweep));
    addLocal(local);
}

void WzGiFastExtCalc::circularArc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                                  std::int32_t arcType)
{
    if (ignoring()) return;
    WzGeCircArc3d arc;
    if (!wzGiArcThrough(start, point, end, arc))
    {
        // Points that make no arc count as they are, without a sweep.
        wzGiAddPoint(current(), start);
        wzGiAddPoint(current(), point);
        wzGiAddPoint(current(), end);
        return;
    }
    WzGeExtents3d local;
    arc.getGeomExtents(local);
    // A sector is bounded by its centre too: an arc over the top quarter of a unit circle spans y
    // 0.707 to 1, its sector y 0 to 1. Added before the sweep, so that the thickness moves the
    // centre as well.
    if (arcType == 1) wzGiAddPoint(local, arc.center());
    WzGeVector3d sweep;
    wzGiSweep(local, thicknessSweep(arc.normal(), sweep));
    addLocal(local);
}

void WzGiFastExtCalc::circularArc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                  const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType)
{
    if (ignoring()) return;
    WzGeExtents3d local;
    // With radius 2, normal Z, start vector X and a sweep of pi/2 the box runs from (0,0,0) to
    // (2,2,0); thickness 3 then raises its top to z = 3.
    if (!wzGiArcBox(center, radius, normal, startVector, sweepAngle, arcType, local)) return;
    WzGeVector3d sweep;
    wzGiSweep(local, thicknessSweep(normal, sweep));
    addLocal(local);
}

void WzGiFastExtCalc::ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d*, std::int32_t arcType)
{
    if (ignoring()) return;
    WzGeExtents3d local;
    if (!wzGiEllipseBox(arc, arcType, local)) return;
    WzGeVector3d sweep;
    wzGiSweep(local, thicknessSweep(arc.normal(), sweep));
    addLocal(local);
}

void WzGiFastExtCalc::nurbs(const WzGeNurbCurve3d& curve)
{
    if (ignoring() || curve.numControlPoints() <= 0) return;
    // Samples a hundred-thousandth of the curve's size apart from the curve
    // (the library's own default is far coarser).
    WzGeExtents3d hull;
    // The control points serve only to give the curve's size; their hull can be wider than the
    // curve and does not enter the result.
    for (int i = 0; i < curve.numControlPoints(); ++i) wzGiAddPoint(hull, curve.controlPointAt(i));
    if (!hull.isValidExtents()) return;
    const double size = hull.minPoint().distanceTo(hull.maxPoint());
    // The box of those samples, measured without making them all; its two
    // corners count as the samples would.
    WzGeInterval interval(1e-12);
    curve.getInterval(interval);
    if (!interval.isBounded()) return;
    WzGeExtents3d samples;
    // A control hull with a diagonal of 200 gives a tolerance of 0.002. The fixed value stands in
    // when all the points coincide, where the product would be zero.
    if (!curve.getSampleExtents(interval.lowerBound(), interval.upperBound(), size > 0.0 ? size * 1e-5 : 1e-10,
                                samples))
        return;
    const WzGePoint3d corners[2] = {samples.minPoint(), samples.maxPoint()};
    wzGiAddPoints(current(), 2, corners);
}

// --- points, polylines, faces ---------------------------------------------------------

void WzGiFastExtCalc::polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                               std::int64_t)
{
    if (ignoring()) return;
    WzGeVector3d sweep;
    const WzGeVector3d* pSweep = pNormal ? thicknessSweep(*pNormal, sweep) : nullptr;
    if (!pSweep)
    {
        wzGiAddPoints(current(), count, pPoints);
        return;
    }
    // A separate box is needed here: sweeping current() itself would also stretch what earlier
    // primitives put there.
    WzGeExtents3d local;
    wzGiAddPoints(local, count, pPoints);
    wzGiSweep(local, pSweep);
    addLocal(local);
}

void WzGiFastExtCalc::polygon(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (ignoring()) return;
    // The thickness trait is not applied to polygons.
    wzGiAddPoints(current(), count, pPoints);
}

void WzGiFastExtCalc::pline(const WzGiPolyline& polyline, std::uint32_t fromIndex, std::uint32_t numSegs)
{
    if (ignoring()) return;
    const std::uint32_t numVerts = polyline.numVerts();
    // An open polyline has one segment fewer than vertices, a closed one as many. With 5 vertices,
    // open, fromIndex 1 and numSegs 2 the loop covers segments 1 and 2; numSegs 0 runs to the last
    // one.
    const std::uint32_t lastEnd = polyline.isClosed() ? numVerts : (numVerts ? numVerts - 1 : 0);
    std::uint32_t end = numSegs == 0 ? lastEnd : fromIndex + numSegs;
    // The second test catches a sum that wrapped round 32 bits. A fromIndex beyond the last
    // segment leaves the loop empty.
    if (end > lastEnd || end < fromIndex) end = lastEnd;
    const WzGeVector3d normal = polyline.normal();
    const double elevation = polyline.elevation();
    if (!wzGiIsFinite(normal) || normal.isZeroLength() || !std::isfinite(elevation)) return;
    // The matrix is needed only for points read in the plane by getPointAt; line and arc segments
    // are taken in three dimensions as they come. With a normal along Z the plane's axes are the
    // world's and the step is skipped.
    const bool toWorld = !normal.normal().isEqualTo(WzGeVector3d::kZAxis);
    const WzGeMatrix3d planeToWorld = toWorld ? WzGeMatrix3d::planeToWorld(normal) : WzGeMatrix3d();
    WzGeExtents3d local;
    bool first = true;
    for (std::uint32_t i = fromIndex; i < end; ++i)
    {
        switch (polyline.segType(i))
        {
        case WzGiPolyline::kLine:
        {
            WzGeLineSeg3d seg;
            polyline.getLineSegAt(i, seg);
            // Later lines begin where the segment before them ended, so just the first adds its
            // start.
            if (first) wzGiAddPoint(local, seg.startPoint());
            wzGiAddPoint(local, seg.endPoint());
            break;
        }
        case WzGiPolyline::kArc:
        {
            WzGeCircArc3d arc;
            polyline.getArcSegAt(i, arc);
            WzGeExtents3d arcBox;
            arc.getGeomExtents(arcBox);
            wzGiAddBox(local, arcBox);
            break;
        }
        case WzGiPolyline::kCoincident:
        {
            WzGePoint2d p;
            polyline.getPointAt(i, p);
            WzGePoint3d q(p.x, p.y, elevation);
            if (toWorld) q = planeToWorld.multiplyPoint(q);
            wzGiAddPoint(local, q);
            break;
        }
        default: break;
        }
        first = false;
    }
    // A lone vertex is a point.
    if (numVerts == 1 && numSegs == 0)
    {
        // An open polyline with one vertex has no segments, so the loop above has added nothing
        // for it.
        WzGePoint2d p;
        polyline.getPointAt(0, p);
        WzGePoint3d q(p.x, p.y, elevation);
        if (toWorld) q = planeToWorld.multiplyPoint(q);
        wzGiAddPoint(local, q);
    }
    // The polyline brings its own thickness; the m_thickness trait plays no part here.
    const double t = polyline.thickness();
    if (local.isValidExtents() && std::fabs(t) > kFastExtTol && std::isfinite(t))
        local.addSweep(normal.normal() * t);
    addLocal(local);
}

void WzGiFastExtCalc::mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                           const WzGiEdgeData*, const WzGiFaceData*, const WzGiVertexData*)
{
    if (ignoring()) return;
    // Multiplied in 64 bits: 70000 by 70000 is 4,900,000,000, which 32 bits would wrap to
    // 605,032,704. A grid too large for a 32-bit count adds nothing.
    const std::uint64_t n = std::uint64_t(rows) * columns;
    if (n <= 0xFFFFFFFFu) wzGiAddPoints(current(), std::uint32_t(n), pVertices);
}

void WzGiFastExtCalc::shell(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
                            const std::int32_t* pFaceList, const WzGiEdgeData*, const WzGiFaceData*,
                            const WzGiVertexData*)
{
    if (ignoring() || !pVertices || !pFaceList) return;
    // Every index of the list within its size, faces and holes alike.
    std::uint64_t i = 0;
    while (i < faceListSize)
    {
        // The list is runs of a count and that many indices, negative counts included: in
        // {4,0,1,2,3,-3,4,5,6} the runs start at 0 and 5. Widened before negation, since the
        // lowest 32-bit value has no positive counterpart.
        const std::int64_t n = pFaceList[i];
        const std::uint64_t m = std::uint64_t(n < 0 ? -n : n);
        // A run that claims more indices than remain ends the walk; the runs before it stay
        // counted.
        if (m > faceListSize - i - 1) break;
        for (std::uint64_t k = 1; k <= m; ++k)
        {
            const std::int32_t index = pFaceList[i + k];
            // Only vertices that a face names count. An index out of range is skipped by itself
            // and the rest of its face still counts.
            if (index >= 0 && std::uint32_t(index) < numVertices) wzGiAddPoint(current(), pVertices[index]);
        }
        i += m + 1;
    }
}

void WzGiFastExtCalc::polypoint(std::uint32_t count, const WzGePoint3d* pPoints, const WzCmEntityColor*,
                                const std::uint32_t*, const WzGeVector3d* pNormals, const std::int64_t*, std::int32_t)
{
    if (ignoring() || !pPoints) return;
    const bool sweep = pNormals && std::fabs(m_thickness) > kFastExtTol && std::isfinite(m_thickness);
    WzGeExtents3d local;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        wzGiAddPoint(local, pPoints[i]);
        // Each point has its own normal, so the points are moved one by one instead of sweeping
        // the whole box by a single vector.
        if (sweep) wzGiAddPoint(local, pPoints[i] + pNormals[i] * m_thickness);
    }
    addLocal(local);
}

void WzGiFastExtCalc::rowOfDots(std::uint32_t count, const WzGePoint3d& start, const WzGeVector3d& step)
{
    // The zero test also keeps count - 1 below from wrapping to a huge number.
    if (ignoring() || count == 0) return;
    wzGiAddPoint(current(), start);
    // Dots between the two ends cannot widen the box. Four dots with step (2,0,0) end at start +
    // (6,0,0).
    wzGiAddPoint(current(), start + step * double(count - 1));
}

void WzGiFastExtCalc::image(const WzGiImageBGRA32&, const WzGePoint3d& origin, const WzGeVector3d& uVec,
                            const WzGeVector3d& vVec, std::int32_t)
{
    if (ignoring()) return;
    wzGiAddPoint(current(), origin);
    wzGiAddPoint(current(), origin + uVec);
    wzGiAddPoint(current(), origin + vVec);
    wzGiAddPoint(current(), origin + uVec + vVec);
}

void WzGiFastExtCalc::edge(const WzArray<WzGeCurve2d*>& edges)
{
    if (ignoring()) return;
    WzArray<WzGePoint2d> samples;
    for (std::uint32_t i = 0; i < edges.length(); ++i)
    {
        const WzGeCurve2d* pCurve = edges[i];
        if (!pCurve) continue;
        WzGeInterval interval;
        pCurve->getInterval(interval);
        // A curve without finite ends cannot be sampled and is passed over; the other edges still
        // count.
        if (!interval.isBoundedAbove() || !interval.isBoundedBelow()) continue;
        if (!std::isfinite(interval.lowerBound()) || !std::isfinite(interval.upperBound())) continue;
        pCurve->getSamplePoints(interval.lowerBound(), interval.upperBound(), 1e-12, samples);
        for (const WzGePoint2d& p : samples) wzGiAddPoint(current(), WzGePoint3d(p.x, p.y, 0.0));
    }
}

void WzGiFastExtCalc::worldLine(const WzGePoint3d points[2])
{
    if (ignoring()) return;
    // The points are already in world coordinates, so they go past the open model transforms
    // straight into the world box.
    wzGiAddPoint(m_base, points[0]);
    wzGiAddPoint(m_base, points[1]);
}

void WzGiFastExtCalc::setExtents(const WzGeExtents3d& extents)
{
    if (ignoring()) return;
    const WzGePoint3d corners[2] = {extents.minPoint(), extents.maxPoint()};
    // Without a normal the corners get no thickness. They are in model coordinates and are mapped
    // with the rest at the pop. The flag follows only after they have been added.
    polyline(2, corners, nullptr);
    m_flags |= kExtentsSet;
}

// --- text ---------------------------------------------------------------------------------

void WzGiFastExtCalc::text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
                           const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle& style)
{
    if (ignoring()) return;
    // Starts inverted, so a context that leaves the corners untouched fails the order test below.
    WzGePoint3d lo(1e20, 1e20, 1e20), hi(-1e20, -1e20, -1e20);
    const WzResult status = context()->checkedTextExtentsBox(style, pMsg, length, raw ? 4u : 0u, lo, hi, nullptr);
    if (!wzGiIsFinite(lo) || !wzGiIsFinite(hi) || lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return;
    // Backward and upside-down glyphs are drawn mirrored about the start of
    // the baseline, so their box is too (not about its own edge, which
    // differs by the side bearing or the descent).
    if (style.isBackward())
    {
        // A box from x = 1 to 9 becomes -9 to -1; the old lower value is saved because it is
        // overwritten first.
        const double x = lo.x;
        lo.x = -hi.x;
        hi.x = -x;
    }
    if (style.isUpsideDown())
    {
        const double y = lo.y;
        lo.y = -hi.y;
        hi.y = -y;
    }
    // Text whose glyphs could not be built keeps its place even when nothing
    // of it measured, so that it is drawn (and its failure told) there.
    if (status == eOk && !(hi.x - lo.x > kFastExtTol || hi.y - lo.y > kFastExtTol || hi.z - lo.z > kFastExtTol))
        return;
    if (!wzGiIsFinite(position) || !wzGiIsFinite(normal) || !wzGiIsFinite(direction) || normal.isZeroLength() ||
        direction.isZeroLength())
        return;
    WzGeExtents3d local(lo, hi);
    // Still in the text's own coordinates, where the normal is Z, so no thicknessSweep is needed;
    // the transform below turns the sweep with the text.
    if (std::fabs(m_thickness) > kFastExtTol && std::isfinite(m_thickness))
        local.addSweep(WzGeVector3d(0, 0, m_thickness));
    const WzGeVector3d z = normal.normal();
    const WzGeVector3d x = direction.normal();
    WzGeMatrix3d cs;
    // At (10,0,0) with normal Z and direction Y, the text's up axis is -X: a box 8 wide and 2 high
    // covers x 8 to 10 and y 0 to 8.
    cs.setCoordSystem(position, x, z.crossProduct(x), z);
    local.transformBy(cs);
    addLocal(local);
}

void WzGiFastExtCalc::text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
                           double height, double width, double oblique, const WzString& msg)
{
    if (ignoring()) return;
    // Height, width factor and slant travel in a temporary style, so both text forms are measured
    // by the same code.
    WzGiTextStyle style;
    style.setTextSize(height);
    style.setXScale(width);
    style.setObliquingAngle(oblique);
    text(position, normal, direction, msg.chars(), -1, true, style);
}

// --- nested drawables --------------------------------------------------------------------

void WzGiFastExtCalc::drawDrawable(WzGiDrawable* pDrawable)
{
    // The depth limit also ends recursion through drawables without an id, which the check below
    // cannot recognise.
    if (!pDrawable || ignoring() || m_depth >= kMaxNesting) return;
    // A drawable that is already being drawn is not drawn again inside itself.
    const WzDbObjectId id = pDrawable->id();
    // Holds only the chain now being drawn: if A draws B and B draws A, the second A is refused,
    // while two references side by side are both measured.
    if (!id.isNull())
        for (const WzDbObjectId& drawing : m_drawing)
            if (drawing.stub() == id.stub()) return;
    // Undoes the depth and id entries on return, and also when a drawable's setAttributes or
    // worldDraw throws.
    struct Level
    {
        WzGiFastExtCalc& calc;
        bool pushed;
        ~Level()
        {
            --calc.m_depth;
            if (pushed) calc.m_drawing.pop_back();
        }
    } level{*this, !id.isNull()};
    ++m_depth;
    if (level.pushed) m_drawing.push_back(id);
    std::uint32_t attributes = pDrawable->setAttributes(this);
    // Chosen before kNestedDrawn is set: the first drawable after a reset follows the top-level
    // option, later ones the nested option.
    const std::uint8_t include = (m_flags & kNestedDrawn) ? kIncludeFlaggedNested : kIncludeFlaggedTop;
    // 0x10 is kDrawableIsInvisible; clearing it lets an invisible drawable be measured when the
    // option asks for it.
    if ((attributes & 0x10u) && (m_flags & include)) attributes &= ~0x10u;
    m_flags |= kNestedDrawn;
    // The result is not used and viewportDraw does not follow, so geometry drawn only per viewport
    // is not measured.
    if (!(attributes & 0x10u)) pDrawable->worldDraw(this);
    // An explicit extents call of a nested drawable does not stop the outer one.
    m_flags &= std::uint8_t(~kExtentsSet);
}
