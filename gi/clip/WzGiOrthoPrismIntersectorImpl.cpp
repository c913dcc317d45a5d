// The prism intersector's node operations, polylines, lines and rays, and
// the decomposition of curves, shapes and text.

#include "gi/clip/WzGiOrthoPrismIntersectorImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gi/WzGiContext.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiTextStyle.h"
#include "gi/clip/WzGiCutTextFill.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/recorder/WzGiGeometryPlayer.h"
#include "runtime/errors/WzError.h"

namespace
{
// Handed to the environment by setPrism(); the methods below read it back from there, not from
// this constant.
constexpr double kPrismTolerance = 1e-9;
// Marks an open end of a parameter range. It is the largest finite double, not an infinity.
constexpr double kPrismHuge = std::numeric_limits<double>::max();

// The comparisons include true infinities as well as the marker itself; a NaN counts as finite
// here.
bool prismInfinite(double v) noexcept
{
    return v <= -kPrismHuge || v >= kPrismHuge;
}

// The parameter counts in lengths of d, which need not be a unit vector: from (1,0,0) along
// (2,0,0), t = 1.5 gives (4,0,0).
WzGePoint3d prismPointAt(const WzGePoint3d& p, const WzGeVector3d& d, double t) noexcept
{
    return WzGePoint3d(p.x + t * d.x, p.y + t * d.y, p.z + t * d.z);
}
}  // namespace

WzRxObjectPtr wzGiCreateOrthoPrismIntersector()
{
    return rxCreateCounted<WzGiOrthoPrismIntersectorImpl>();
}

WzGiOrthoPrismIntersectorImpl::WzGiOrthoPrismIntersectorImpl() = default;

WzGiOrthoPrismIntersectorImpl::~WzGiOrthoPrismIntersectorImpl() = default;

// Without polygon and planes the sources are linked past this node, so the cutting code below is
// not entered from them.
WzGiConveyorGeometry& WzGiOrthoPrismIntersectorImpl::conveyorTarget()
{
    if (m_environment.enabled()) return *this;
    return destinationGeometry();
}

// --- node operations ----------------------------------------------------------------

void WzGiOrthoPrismIntersectorImpl::setPrism(const WzArray<WzGePoint2d>& boundary, bool clipLower, double lowerZ,
                                             bool clipUpper, double upperZ)
{
    // A plane that is off is stored as a limit value instead of a separate flag, so the number
    // passed in lowerZ or upperZ is ignored when its flag is false.
    m_environment.set(boundary, clipLower ? lowerZ : WzGiClip::Environment::kNoLower,
                      clipUpper ? upperZ : WzGiClip::Environment::kNoUpper, kPrismTolerance);
    // Taken after the set, as it mirrors the polygon now in the environment. clipLine() needs its
    // vertices; a stale copy would add cuts from an earlier boundary.
    m_boundaryPolygon = m_environment.polygon();
    updateConveyorTarget();
}

void WzGiOrthoPrismIntersectorImpl::set(const WzArray<WzGePoint2d>& boundary, bool clipLower, double lowerZ,
                                        bool clipUpper, double upperZ)
{
    setPrism(boundary, clipLower, lowerZ, clipUpper, upperZ);
}

void WzGiOrthoPrismIntersectorImpl::set(std::uint32_t numPoints, const WzGePoint2d* pPoints, bool clipLower,
                                        double lowerZ, bool clipUpper, double upperZ)
{
    setPrism(WzGiClip::pointArray(numPoints, pPoints), clipLower, lowerZ, clipUpper, upperZ);
}

void WzGiOrthoPrismIntersectorImpl::get(WzArray<WzGePoint2d>& boundary, bool& clipLower, double& lowerZ,
                                        bool& clipUpper, double& upperZ) const
{
    // Each height is filled in whatever its flag says, so a caller must look at the flag before
    // using the height.
    boundary = m_environment.boundary();
    clipLower = m_environment.hasLower();
    clipUpper = m_environment.hasUpper();
    lowerZ = m_environment.lowerZ();
    upperZ = m_environment.upperZ();
}

// The node and the simplifier are separate bases and each has to be told the context; the
// decompositions run in the simplifier.
void WzGiOrthoPrismIntersectorImpl::setDrawContext(WzGiConveyorContext* pContext)
{
    NodeBase::setDrawContext(pContext);
    WzGiGeometrySimplifier::setDrawContext(pContext);
}

// The two cut flags are cleared along with the status. During a decomposition they tell whether
// the primitive at hand lost anything, whereas the status gathers over many primitives.
void WzGiOrthoPrismIntersectorImpl::resetClipStatus()
{
    m_status = 0;
    m_cutByCurveClip = false;
    m_cutByFaceClip = false;
}

// --- polylines ---------------------------------------------------------------------------

void WzGiOrthoPrismIntersectorImpl::polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                                 const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion,
                                                 std::int64_t baseSubEntMarker)
{
    // Set before the input is checked, so textProc() learns that a line was issued even if it had
    // no points.
    m_producedLines = true;
    m_producedPolylines = true;
    if (numPoints == 0 || !pPoints) return;
    m_pieceBuffer.clear();
    WzGiConveyorGeometry& dest = destinationGeometry();
    const WzGeTolerance tol(m_environment.tolerance(), m_environment.tolerance());
    // An extrusion no longer than the tolerance is treated as none for the cutting, though the
    // pointer itself is still passed on below.
    if (pExtrusion && !pExtrusion->isZeroLength(tol))
    {
        double zMin = pPoints[0].z, zMax = pPoints[0].z;
        for (std::uint32_t i = 1; i < numPoints; ++i)
        {
            zMin = std::min(zMin, pPoints[i].z);
            zMax = std::max(zMax, pPoints[i].z);
        }
        // An extrusion with a part across Z sweeps the pieces sideways, out
        // of the boundary they were cut to: made faces, it is cut as a whole.
        bool sideways = false;
        // Matters only with a polygon: against Z planes alone, a shift in X and Y cannot leave the
        // region.
        if (m_environment.hasPolygon() && std::hypot(pExtrusion->x, pExtrusion->y) > m_environment.xyTolerance())
        {
            // Classifies the box of the whole swept solid. Wholly inside or outside is settled at
            // once, and the costly way through faces is left for the rest.
            switch (classifyPoints(numPoints, pPoints, pExtrusion))
            {
            case WzGiClip::Environment::kBoxInside:
                dest.polylineProc(numPoints, pPoints, pNormal, pExtrusion, baseSubEntMarker);
                return;
            case WzGiClip::Environment::kBoxOutside: m_cutByCurveClip = true; markCut(); return;
            default: sideways = true; break;
            }
        }
        // The clipping below moves the polyline as a whole to one height, so it needs all points
        // at the same Z within the tolerance.
        if (sideways || zMax - zMin > m_environment.xyTolerance())
        {
            // Not flat: the simplifier makes faces of it, which come back
            // through the face operations.
            WzGiGeometrySimplifier::polylineProc(numPoints, pPoints, pNormal, pExtrusion, baseSubEntMarker);
            return;
        }
        // h and g are the fractions of the extrusion where it enters and leaves the Z range. From
        // z = 0 with an extrusion of 10 and planes at 2 and 5 they become 0.2 and 0.5.
        double h = 0, g = 1;
        const double ez = pExtrusion->z;
        // The extrusion as a segment from the polyline's height.
        const bool keep = m_environment.clipSegmentZ(pPoints[0], ez, h, g);
        // Written as a negation so that h equal to g is dropped too: an extrusion that merely
        // touches a plane leaves no height.
        if (!keep || !(h < g))
        {
            m_cutByCurveClip = true;
            markCut();
            return;
        }
        const WzGeVector3d* pUsed = pExtrusion;
        // Shortens the extrusion to the kept part: in the example above 10 * (0.5 - 0.2) = 3,
        // which from the entry height 2 ends at the plane at 5. The caller's vector is const and
        // stays as it is.
        if (h > 0 || g < 1)
        {
            m_clippedExtrusion = WzGeVector3d(pExtrusion->x, pExtrusion->y, pExtrusion->z * (g - h));
            pUsed = &m_clippedExtrusion;
        }
        int result;
        if (h > 0)
        {
            // The polyline moves up (or down) to where the extrusion enters
            // the range and is clipped there.
            const double z = zMin + h * ez;
            // A copy, because the input is const. Setting one z on each point also removes the
            // small differences the flatness test let through.
            m_movedPoints.assign(pPoints, pPoints + numPoints);
            for (WzGePoint3d& p : m_movedPoints) p.z = z;
            WzGiClip::PolylineClipReactorMoveZ reactor(dest, m_pieceBuffer, pNormal, pUsed, baseSubEntMarker, z);
            result = m_environment.clipPolyline(numPoints, m_movedPoints.data(), reactor);
        }
        else
        {
            // With h at 0 the extrusion starts inside the range, so the points stay where they
            // are; at most the far end was shortened.
            WzGiClip::PolylineClipReactor reactor(dest, m_pieceBuffer, pNormal, pUsed, baseSubEntMarker);
            result = m_environment.clipPolyline(numPoints, pPoints, reactor);
        }
        m_pieceBuffer.clear();
        // A shortened extrusion is a cut even when the polyline lies wholly inside the polygon.
        // Without the flag, decompose() would discard the pieces and pass on the uncut primitive.
        if (result != WzGiClip::kPolylineInside || h > 0 || g < 1)
        {
            m_cutByCurveClip = true;
            markCut();
        }
        return;
    }
    // The box test spares most of the work: wholly inside goes on unchanged with its normal and
    // marker, wholly outside is dropped and counted as a cut. The other classes are clipped
    // exactly.
    switch (classifyPoints(numPoints, pPoints, nullptr))
    {
    case WzGiClip::Environment::kBoxInside: dest.polylineProc(numPoints, pPoints, pNormal, pExtrusion, baseSubEntMarker); return;
    case WzGiClip::Environment::kBoxOutside: m_cutByCurveClip = true; markCut(); return;
    default: break;
    }
    WzGiClip::PolylineClipReactor reactor(dest, m_pieceBuffer, pNormal, pExtrusion, baseSubEntMarker);
    // The reactor sends the pieces on while the clipping runs, so the result is needed just to
    // tell whether anything was lost.
    const int result = m_environment.clipPolyline(numPoints, pPoints, reactor);
    m_pieceBuffer.clear();
    if (result != WzGiClip::kPolylineInside)
    {
        m_cutByCurveClip = true;
        markCut();
    }
}

// The same test and cut as for a polyline without extrusion, for bare points: there is no normal
// to pass, and -1 stands in the marker's place.
void WzGiOrthoPrismIntersectorImpl::polylineOut(std::uint32_t numPoints, const WzGePoint3d* pPoints)
{
    if (numPoints == 0 || !pPoints) return;
    switch (classifyPoints(numPoints, pPoints, nullptr))
    {
    case WzGiClip::Environment::kBoxInside: destinationGeometry().polylineProc(numPoints, pPoints, nullptr, nullptr, -1); return;
    case WzGiClip::Environment::kBoxOutside: m_cutByCurveClip = true; markCut(); return;
    default: break;
    }
    m_pieceBuffer.clear();
    WzGiClip::PolylineClipReactor reactor(destinationGeometry(), m_pieceBuffer, nullptr, nullptr, -1);
    const int result = m_environment.clipPolyline(numPoints, pPoints, reactor);
    m_pieceBuffer.clear();
    if (result != WzGiClip::kPolylineInside)
    {
        m_cutByCurveClip = true;
        markCut();
    }
}

WzGiClip::Environment::BoxClass WzGiOrthoPrismIntersectorImpl::classifyPoints(std::uint32_t numPoints,
                                                                              const WzGePoint3d* pPoints,
                                                                              const WzGeVector3d* pSweep)
{
    // Builds one box around the points and their shifted copy. A box from (0,0,0) to (1,1,0) swept
    // by (5,0,-2) becomes (0,0,-2) to (6,1,0). It may cover space the solid does not touch, so a
    // mixed answer means that the exact cut has to decide.
    WzGePoint3d lo, hi;
    // No usable box, so the class is unknown and the callers fall through to the full clipping
    // instead of passing or dropping the points.
    if (!WzGiClip::pointsBox(numPoints, pPoints, lo, hi)) return WzGiClip::Environment::kBoxUnknown;
    if (pSweep)
    {
        const WzGePoint3d lo2 = lo + *pSweep, hi2 = hi + *pSweep;
        lo = WzGePoint3d(std::min(lo.x, lo2.x), std::min(lo.y, lo2.y), std::min(lo.z, lo2.z));
        hi = WzGePoint3d(std::max(hi.x, hi2.x), std::max(hi.y, hi2.y), std::max(hi.z, hi2.z));
    }
    return m_environment.classifyBox(lo, hi);
}

// --- lines and rays ----------------------------------------------------------------------

void WzGiOrthoPrismIntersectorImpl::emitSegment(const WzGePoint3d& a, const WzGePoint3d& b)
{
    // The shared buffer supplies the two adjacent points polylineProc() expects. It is cleared
    // again so that the next user finds it empty.
    m_pieceBuffer.clear();
    m_pieceBuffer.push_back(a);
    m_pieceBuffer.push_back(b);
    destinationGeometry().polylineProc(2, m_pieceBuffer.data(), nullptr, nullptr, -1);
    m_pieceBuffer.clear();
}

// Sends the stretch from r0 to r1 in the form that fits its ends: a segment, a ray or an infinite
// line. Here d is the scaled direction the parameters count in and d0 the caller's own, used where
// the end was not moved inward.
void WzGiOrthoPrismIntersectorImpl::emitRange(const WzGePoint3d& p, const WzGeVector3d& d0, const WzGeVector3d& d,
                                              double r0, double r1)
{
    const bool infinite0 = prismInfinite(r0), infinite1 = prismInfinite(r1);
    WzGiConveyorGeometry& dest = destinationGeometry();
    // If only r1 is finite, the kept part lies before it, so the ray starts there and points
    // backward: a line kept up to r1 = 3 becomes a ray from p + 3d along -d0.
    if (!infinite0 && !infinite1)
        emitSegment(prismPointAt(p, d, r0), prismPointAt(p, d, r1));
    else if (!infinite0)
        dest.rayDirProc(prismPointAt(p, d, r0), r0 > 0 ? d : d0);
    else if (!infinite1)
        dest.rayDirProc(prismPointAt(p, d, r1), r1 < 1 ? -d : -d0);
    else
        dest.xlineDirProc(p, d0);
}

// Cuts a line given by parameters along d0. The callers below pass 0 and the open-end markers,
// which mean the same ends for any length of d0, so the direction may be scaled without converting
// them.
void WzGiOrthoPrismIntersectorImpl::clipLine(const WzGePoint3d& p, const WzGeVector3d& d0, double r0, double r1)
{
    m_producedLines = true;
    // The list belongs to the environment and is filled by the line search; crossings left over
    // from an earlier line would turn into false cuts.
    m_environment.crossings().clear();
    // A line with a coordinate that is not finite yields nothing, since its parameters could be
    // neither sorted nor compared.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(d0.x) ||
        !std::isfinite(d0.y) || !std::isfinite(d0.z))
        return;
    WzGeVector3d d = d0;
    const double len0 = d0.length();
    const WzGeVector2d& size = m_environment.extentsSize();
    const double diagonal = std::hypot(size.x, size.y);
    // Stretches a short direction to the diagonal of the boundary, so that parameters across the
    // region stay near 1. With extents of 30 by 40 a unit vector becomes 50 long. A direction of
    // nearly no length is left alone, as dividing by it would blow up.
    if (m_environment.hasPolygon() && diagonal > len0 && len0 > 1e-10) d = d0 * (diagonal / len0);
    // The parameters of d0 scaled to those of d.
    const int cls = m_environment.classifyLine(p, d, r0, r1);
    if (cls == WzGiClip::kLineHidden) return;
    // No crossing needs handling, so the range goes out in one piece, which may still be a ray or
    // an infinite line.
    if (cls == WzGiClip::kLineWhole)
    {
        emitRange(p, d0, d, r0, r1);
        return;
    }
    // The boundary is closed: the line lies outside before its first
    // crossing and after its last, and each stretch between two crossings
    // (or a finite end of the range) lies on one side, which its midpoint
    // tells. (Counting crossings goes wrong where rounding loses or doubles
    // one, and then sent a ray off to infinity.) The point test reuses the
    // crossing list: work on a copy. The search stopped at r1.
    std::vector<double> cuts = m_environment.crossings();
    // Where the boundary runs along the line, the crossing is counted at one
    // end of the run only; the line may leave the region at the other.
    const double dd = d.x * d.x + d.y * d.y, dLen = std::sqrt(dd);
    // Adds each vertex lying on the line as a further cut. The test compares the distance from the
    // line, seen in XY, with the tolerance. With p at (0,0) and d = (10,0), the vertex (4,0) gives
    // 40 / 100 = 0.4. A surplus cut does no harm: it splits a stretch that is joined again below.
    for (const WzGePoint2d& b : m_boundaryPolygon)
    {
        const double ux = b.x - p.x, uy = b.y - p.y;
        if (std::fabs(ux * d.y - uy * d.x) <= m_environment.xyTolerance() * dLen)
            cuts.push_back((ux * d.x + uy * d.y) / dd);
    }
    // A finite end closes a stretch like a crossing does. An open end is left out, because the
    // line is outside the closed boundary beyond its outermost crossings.
    if (!prismInfinite(r0)) cuts.push_back(r0);
    if (!prismInfinite(r1)) cuts.push_back(r1);
    // Vertices and ends were appended without order, while the loop below takes neighbours as
    // stretches.
    std::sort(cuts.begin(), cuts.end());
    bool open = false;
    double pieceStart = 0, pieceEnd = 0;
    // Written with k + 1 so that an empty list ends the loop at once; size() - 1 would wrap
    // around.
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
    {
        // Vertex cuts may lie beyond the range, so each stretch is limited to it. What then has no
        // length, such as the one between two equal cuts, is skipped in the next line.
        const double a = std::max(cuts[k], r0), b = std::min(cuts[k + 1], r1);
        if (!(a < b) || !m_environment.isPointInside(prismPointAt(p, d, a + (b - a) / 2))) continue;
        // Joins stretches that touch, so that an added cut does not break a line in two. Inside
        // stretches from cuts 0.2, 0.4, 0.4 and 0.9 give one segment from 0.2 to 0.9.
        if (open && a <= pieceEnd)
        {
            pieceEnd = b;
            continue;
        }
        // A gap was found: the finished piece goes out before the next one begins.
        if (open) emitSegment(prismPointAt(p, d, pieceStart), prismPointAt(p, d, pieceEnd));
        open = true;
        pieceStart = a;
        pieceEnd = b;
    }
    // The last piece has no successor to push it out.
    if (open) emitSegment(prismPointAt(p, d, pieceStart), prismPointAt(p, d, pieceEnd));
}

// The second point serves to give the direction; the line extends past both points.
void WzGiOrthoPrismIntersectorImpl::xlineProc(const WzGePoint3d& first, const WzGePoint3d& second)
{
    clipLine(first, second - first, -kPrismHuge, kPrismHuge);
}

// The range starts at 0, so nothing before the base is kept, and it runs on past the second point.
void WzGiOrthoPrismIntersectorImpl::rayProc(const WzGePoint3d& base, const WzGePoint3d& through)
{
    clipLine(base, through - base, 0.0, kPrismHuge);
}

void WzGiOrthoPrismIntersectorImpl::xlineDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    clipLine(base, direction, -kPrismHuge, kPrismHuge);
}

void WzGiOrthoPrismIntersectorImpl::rayDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    clipLine(base, direction, 0.0, kPrismHuge);
}

// --- decomposition ---------------------------------------------------------------------

void WzGiOrthoPrismIntersectorImpl::playRecording(std::uint64_t length)
{
    // The length has to be taken from the recorder before this call, as the rewind resets the
    // position it comes from. The closing rewind leaves the recorder ready for the next primitive.
    if (length == 0) return;
    m_recorder.rewind();
    WzGiGeometryPlayer(m_recorder.stream(), destinationGeometry()).play(length);
    m_recorder.rewind();
}

// Runs a simplification with the recorder as this node's destination. The simplifier's lines and
// faces come back through this node's own methods, are cut there, and end up in the recorder.
// Afterwards the flags tell whether anything was cut, and the recorder's position how much was
// written.
template <class Simplify>
void WzGiOrthoPrismIntersectorImpl::record(Simplify&& simplify)
{
    WzGiConveyorGeometry& saved = destinationGeometry();
    m_recorder.rewind();
    NodeBase::replaceDestination(m_recorder);
    // Cleared so that the flags speak for this primitive alone; the status is left to gather.
    m_cutByCurveClip = false;
    m_cutByFaceClip = false;
    try
    {
        simplify();
    }
    catch (...)
    {
        // Without this a throw would leave the recorder as the destination: later geometry would
        // vanish into it, and decompose() would take each call for a nested one.
        NodeBase::replaceDestination(saved);
        m_recorder.rewind();
        throw;
    }
    NodeBase::replaceDestination(saved);
}

// Finds out whether a primitive is cut by simplifying it on trial. If nothing was lost, the trial
// is thrown away and the original passed on, so the destination still receives a true circle and
// not its segments; otherwise the recorded pieces are played. A circle of radius 5 about the
// origin passes whole through a boundary of 20 by 20 centred there, and comes out in pieces
// through one of 6 by 6.
template <class Simplify, class PassWhole>
void WzGiOrthoPrismIntersectorImpl::decompose(Simplify&& simplify, PassWhole&& passWhole)
{
    // Issued inside another decomposition: its pieces join that recording
    // and their cuts count for it.
    if (&destinationGeometry() == &m_recorder)
    {
        // Calling record() here would rewind the recorder and clear the flags, losing the pieces
        // and cuts of the outer primitive.
        simplify();
        return;
    }
    record(simplify);
    if (!m_cutByCurveClip && !m_cutByFaceClip)
    {
        m_recorder.rewind();
        passWhole();
        return;
    }
    playRecording(m_recorder.position());
}

void WzGiOrthoPrismIntersectorImpl::circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second,
                                                  const WzGePoint3d& third, const WzGeVector3d* pExtrusion)
{
    // The qualified call runs the simplifier's version; without the qualifier this override would
    // call itself. The second function fetches the destination when it runs, after record() has
    // put the real one back. The methods below follow the same pattern.
    decompose([&] { WzGiGeometrySimplifier::circle3ptProc(first, second, third, pExtrusion); },
              [&] { destinationGeometry().circle3ptProc(first, second, third, pExtrusion); });
}

void WzGiOrthoPrismIntersectorImpl::circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                               const WzGeVector3d* pExtrusion)
{
    decompose([&] { WzGiGeometrySimplifier::circleProc(center, radius, normal, pExtrusion); },
              [&] { destinationGeometry().circleProc(center, radius, normal, pExtrusion); });
}

void WzGiOrthoPrismIntersectorImpl::circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point,
                                                   const WzGePoint3d& end, std::int32_t arcType,
                                                   const WzGeVector3d* pExtrusion)
{
    decompose([&] { WzGiGeometrySimplifier::circArc3ptProc(start, point, end, arcType, pExtrusion); },
              [&] { destinationGeometry().circArc3ptProc(start, point, end, arcType, pExtrusion); });
}

void WzGiOrthoPrismIntersectorImpl::circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                                const WzGeVector3d& startVector, double sweepAngle,
                                                std::int32_t arcType, const WzGeVector3d* pExtrusion)
{
    decompose(
        [&] {
            WzGiGeometrySimplifier::circArcProc(center, radius, normal, startVector, sweepAngle, arcType, pExtrusion);
        },
        [&] { destinationGeometry().circArcProc(center, radius, normal, startVector, sweepAngle, arcType, pExtrusion); });
}

// The end point overrides go to both ways, so the trial cuts the same arc that is passed on if it
// stays whole.
void WzGiOrthoPrismIntersectorImpl::ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides,
                                                 std::uint32_t arcType, const WzGeVector3d* pExtrusion)
{
    decompose([&] { WzGiGeometrySimplifier::ellipArcProc(arc, pEndPointOverrides, arcType, pExtrusion); },
              [&] { destinationGeometry().ellipArcProc(arc, pEndPointOverrides, arcType, pExtrusion); });
}

void WzGiOrthoPrismIntersectorImpl::nurbsProc(const WzGeNurbCurve3d& curve)
{
    decompose([&] { WzGiGeometrySimplifier::nurbsProc(curve); }, [&] { destinationGeometry().nurbsProc(curve); });
}

// A shape that stays whole goes on with its number and style, so the destination can still draw it
// its own way.
void WzGiOrthoPrismIntersectorImpl::shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                              const WzGeVector3d& upVector, std::int32_t shapeNumber,
                                              const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    decompose(
        [&] { WzGiGeometrySimplifier::shapeProc(position, direction, upVector, shapeNumber, pStyle, pExtrusion); },
        [&] { destinationGeometry().shapeProc(position, direction, upVector, shapeNumber, pStyle, pExtrusion); });
}

// Follows decompose() with two differences: text that produced nothing is not passed on, and cut
// text is played inside a wrapper that sees to its filling.
void WzGiOrthoPrismIntersectorImpl::textProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                             const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length,
                                             bool raw, const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    auto simplify = [&] {
        WzGiGeometrySimplifier::textProc(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion);
    };
    if (&destinationGeometry() == &m_recorder)
    {
        simplify();
        return;
    }
    // Reset before the trial, so that afterwards they show what this text alone produced.
    m_producedLines = m_producedPolylines = m_producedPolygons = m_producedFaces = false;
    record(simplify);
    WzGiConveyorGeometry& saved = destinationGeometry();
    // Read now, because playRecording() rewinds before it plays and the position would be lost by
    // then.
    const std::uint64_t recorded = m_recorder.position();
    if (!m_cutByCurveClip && !m_cutByFaceClip)
    {
        m_recorder.rewind();
        // No cut can also mean that nothing was drawn, as with a message that yields no strokes or
        // faces; such text goes no further.
        if (m_producedLines || m_producedPolylines || m_producedPolygons || m_producedFaces)
            saved.textProc(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion);
        return;
    }
    // The glyph pieces are filled the way the whole text would have been.
    wzGiPlayCutText(drawContext(), pStyle, renderMode(), [&] { playRecording(recorded); });
}

// --- polygons ----------------------------------------------------------------------------

namespace
{
// Projects p onto the line through a and b and limits the foot to the segment. For p = (7,3,0) and
// a segment from (0,0,0) to (5,0,0), t is 35 / 25 = 1.4, limited to 1, so the distance is measured
// to (5,0,0) and is about 3.6. If a and b coincide, t stays 0 and the distance to a results.
double prismSegmentDistance(const WzGePoint3d& p, const WzGePoint3d& a, const WzGePoint3d& b) noexcept
{
    const WzGeVector3d ab = b - a;
    const double len2 = ab.dotProduct(ab);
    double t = len2 > 0 ? (p - a).dotProduct(ab) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return p.distanceTo(a + ab * t);
}

// An absolute distance in drawing units, unlike the relative tests used for directions.
bool prismSamePoint(const WzGePoint3d& a, const WzGePoint3d& b) noexcept
{
    return a.distanceTo(b) <= 1e-8;
}

// Whether the edge pq lies on an edge of the polygon.
bool prismEdgeOnInput(const WzGePoint3d& p, const WzGePoint3d& q, std::uint32_t n, const WzGePoint3d* pIn) noexcept
{
    // Both ends must lie on the same input edge. Ends on two different edges describe a line
    // across the polygon, which is an edge made by the cut.
    for (std::uint32_t k = 0; k < n; ++k)
    {
        const WzGePoint3d& a = pIn[k];
        const WzGePoint3d& b = pIn[(k + 1) % n];
        const bool pOn = prismSamePoint(p, a) || prismSamePoint(p, b) || prismSegmentDistance(p, a, b) <= 1e-8;
        const bool qOn = prismSamePoint(q, a) || prismSamePoint(q, b) || prismSegmentDistance(q, a, b) <= 1e-8;
        if (pOn && qOn) return true;
    }
    return false;
}
}  // namespace

void WzGiOrthoPrismIntersectorImpl::polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                                const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion)
{
    m_producedPolygons = true;
    // The upper limit is there because the count is converted to a signed 32-bit number further
    // down.
    if (numPoints == 0 || !pPoints || numPoints > 0x7FFFFFFFu) return;
    // The box includes the extrusion, so a polygon passes whole only if its swept solid is inside
    // too.
    switch (classifyPoints(numPoints, pPoints, pExtrusion))
    {
    case WzGiClip::Environment::kBoxInside: destinationGeometry().polygonProc(numPoints, pPoints, pNormal, pExtrusion); return;
    case WzGiClip::Environment::kBoxOutside: m_cutByFaceClip = true; markCut(); return;
    default: break;
    }
    // The pieces would go on with the whole extrusion: one with a part
    // across Z sweeps them out of the boundary, one along Z past a plane.
    // Made faces (caps and sides), the solid is cut as a whole.
    WzGePoint3d lo, hi;
    // Tests whether the solid leaves the region although its base may not. The minimum and maximum
    // with 0 allow for either direction: from z = 0 an extrusion of -4 reaches below a lower plane
    // at -3. An extrusion that is not finite is kept out of this test.
    if (pExtrusion && std::isfinite(pExtrusion->x) && std::isfinite(pExtrusion->y) && std::isfinite(pExtrusion->z) &&
        WzGiClip::pointsBox(numPoints, pPoints, lo, hi) &&
        ((m_environment.hasPolygon() && std::hypot(pExtrusion->x, pExtrusion->y) > m_environment.xyTolerance()) ||
         (m_environment.hasLower() && lo.z + std::min(pExtrusion->z, 0.0) < m_environment.lowerZ()) ||
         (m_environment.hasUpper() && hi.z + std::max(pExtrusion->z, 0.0) > m_environment.upperZ())))
    {
        WzGiGeometrySimplifier::polygonProc(numPoints, pPoints, pNormal, pExtrusion);
        return;
    }
    WzGiPolygonList polygons;
    std::vector<WzGePoint3d> shellVertices;
    std::vector<std::int32_t> shellFaces;
    // The result comes either as a list of loops or, through the two extra arguments, as a shell.
    clipPolygon(std::int32_t(numPoints), pPoints, polygons, &shellVertices, &shellFaces);
    WzGiConveyorGeometry& dest = destinationGeometry();
    if (!shellFaces.empty())
    {
        // The cut to the Z range is tried on the shell as a whole; its faces are handled one by
        // one only if that returns false.
        if (!clipShellToZRange(std::uint32_t(shellVertices.size()), shellVertices.data(),
                               std::int32_t(shellFaces.size()), shellFaces.data(), nullptr, nullptr, nullptr))
            clipShellFaceByFace(std::uint32_t(shellVertices.size()), shellVertices.data(),
                                std::int32_t(shellFaces.size()), shellFaces.data(), nullptr, nullptr, nullptr);
        return;
    }
    for (const std::vector<WzGePoint3d>& polygon : polygons)
    {
        const std::uint32_t m = std::uint32_t(polygon.size());
        if (m == 0) continue;
        m_edgeVisibility.assign(m, 1);
        bool allOnInput = true;
        // Marks the edges the cut has made. The square from (0,0) to (4,4) cut at x = 2 leaves
        // (0,0),(2,0),(2,4),(0,4); the edge from (2,0) to (2,4) is on no input edge, so the
        // visibilities are 1, 0, 1, 1.
        for (std::uint32_t k = 0; k < m; ++k)
        {
            if (!prismEdgeOnInput(polygon[k], polygon[(k + 1) % m], numPoints, pPoints))
            {
                m_edgeVisibility[k] = 0;
                allOnInput = false;
            }
        }
        // With no new edge there is nothing to hide, and the piece can stay a polygon with its
        // normal and extrusion.
        if (allOnInput)
        {
            dest.polygonProc(m, polygon.data(), pNormal, pExtrusion);
            continue;
        }
        // A polygon call has no place for edge visibility, so the piece goes out as a shell of one
        // face. The face list holds the count and then the indices, 4, 0, 1, 2, 3 for four points,
        // hence the size m + 1.
        m_shellFaces.clear();
        m_shellFaces.push_back(std::int32_t(m));
        for (std::uint32_t k = 0; k < m; ++k) m_shellFaces.push_back(std::int32_t(k));
        WzGiEdgeData edges;
        // Refers to the member buffer, which must stay unchanged until shellProc() has returned.
        edges.setVisibility(m_edgeVisibility.data());
        dest.shellProc(m, polygon.data(), std::int32_t(m + 1), m_shellFaces.data(), &edges, nullptr, nullptr);
    }
}

// The plain form for faces without extrusion. No shell buffers are given to clipPolygon(), so the
// pieces come back as loops, and they go on as polygons without marking the edges the cut has
// made.
void WzGiOrthoPrismIntersectorImpl::polygonOut(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                               const WzGeVector3d* pNormal)
{
    m_producedPolygons = true;
    if (numPoints == 0 || !pPoints || numPoints > 0x7FFFFFFFu) return;
    WzGiPolygonList polygons;
    clipPolygon(std::int32_t(numPoints), pPoints, polygons);
    for (const std::vector<WzGePoint3d>& polygon : polygons)
        if (!polygon.empty())
            destinationGeometry().polygonProc(std::uint32_t(polygon.size()), polygon.data(), pNormal, nullptr);
}

// --- passed on ---------------------------------------------------------------------------

void WzGiOrthoPrismIntersectorImpl::metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u,
                                                 const WzGeVector3d& v, const WzGiMetafile* pMetafile, bool dcAligned,
                                                 bool allowClipping)
{
    // A metafile is not taken apart here: it goes on whole, wherever it lies, with allowClipping
    // for the destination to read.
    destinationGeometry().metafileProc(origin, u, v, pMetafile, dcAligned, allowClipping);
}

// Extents are passed on unclipped and leave the cut flags and the status alone.
void WzGiOrthoPrismIntersectorImpl::extentsProc(const WzGeExtents3d& extents, bool transform)
{
    destinationGeometry().extentsProc(extents, transform);
}
