// Hatch pattern fills of shells and of closed 2D boundaries: the pattern's
// dashes, clipped to each boundary by the hatch stroke generator, drawn as
// two-point polylines.

#include <cmath>
#include <numbers>

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/tess/WzGeHatchPatternStrokes.h"
#include "gi/WzGiFill.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/simplifier/WzGiFaceList.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "gi/texture/WzGiMapperItemEntry.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/text/WzString.h"

namespace
{
// Dashes per pattern line family above which a pattern is too dense.
constexpr double kHatchFillDashLimit = 1000000.0;
// An absolute limit, used alike for angles in radians, scale factors, offsets and components of
// unit normals.
constexpr double kHatchFillNear = 1e-10;
// The one loop of a boundary is marked as an outer loop.
constexpr std::int32_t kHatchFillOuterLoop = 16;

// Dashes of a shell loop: plane coordinates, through the loop's 2D
// transform, back into the loop's plane.
class ShellDashTaker : public WzGeHatchDashTaker
{
public:
    // Copies the plane and the transform but only refers to the simplifier. A new taker is made
    // for each loop, since every loop has its own plane.
    ShellDashTaker(WzGiGeometrySimplifier& simplifier, const WzGePoint3d& origin, const WzGeVector3d& u,
                   const WzGeVector3d& v, const WzGeMatrix2d& xform)
        : m_simplifier(simplifier), m_origin(origin), m_u(u), m_v(v), m_xform(xform)
    {
    }

    bool takeDash(const WzGePoint2d& start, const WzGePoint2d& end) override
    {
        const WzGePoint3d points[2] = {toPlane(start), toPlane(end)};
        m_simplifier.polylineProc(2, points, nullptr, nullptr, -1);
        return true;
    }

private:
    WzGePoint3d toPlane(const WzGePoint2d& p) const
    {
        // The 2D transform works on plane coordinates before they are lifted into space. With the
        // identity, origin (1, 1, 5) and axes along x and y, the point (2, 3) becomes (3, 4, 5).
        const double x = m_xform(0, 0) * p.x + m_xform(0, 1) * p.y + m_xform(0, 2);
        const double y = m_xform(1, 0) * p.x + m_xform(1, 1) * p.y + m_xform(1, 2);
        return m_origin + m_u * x + m_v * y;
    }

    WzGiGeometrySimplifier& m_simplifier;
    WzGePoint3d m_origin;
    WzGeVector3d m_u;
    WzGeVector3d m_v;
    WzGeMatrix2d m_xform;  // identity unless a texture mapper bends the plane
};

// Dashes of an edge boundary: in the z = 0 plane, then through the given
// transform.
class EdgeDashTaker : public WzGeHatchDashTaker
{
public:
    // The transform is borrowed and may be null, in which case the dashes stay in the z = 0 plane.
    EdgeDashTaker(WzGiGeometrySimplifier& simplifier, const WzGeMatrix3d* pXform)
        : m_simplifier(simplifier), m_pXform(pXform)
    {
    }

    bool takeDash(const WzGePoint2d& start, const WzGePoint2d& end) override
    {
        WzGePoint3d points[2] = {WzGePoint3d(start.x, start.y, 0.0), WzGePoint3d(end.x, end.y, 0.0)};
        if (m_pXform)
            for (WzGePoint3d& p : points) p.transformBy(*m_pXform);
        m_simplifier.polylineProc(2, points, nullptr, nullptr, -1);
        return true;
    }

private:
    WzGiGeometrySimplifier& m_simplifier;
    const WzGeMatrix3d* m_pXform;
};

bool hatchFillNear(double a, double b)
{
    return std::fabs(a - b) <= kHatchFillNear;
}

// A pattern line placed at a loop's fill origin and turned by its fill
// direction; offset and dashes scaled by s.
WzHatchPatternLine adaptedLine(const WzHatchPatternLine& source, double scale, const WzGePoint3d& origin,
                               const WzGeVector3d& direction)
{
    WzHatchPatternLine line = source;
    if (!hatchFillNear(scale, 1.0))
    {
        line.offset *= scale;
        for (std::uint32_t i = 0; i < line.dashes.length(); ++i) line.dashes.at(i) *= scale;
    }
    line.basePoint.x += origin.x;
    line.basePoint.y += origin.y;
    const double a = line.angle;
    // Brought into the range from 0 to a full turn, so the comparisons below need no negative
    // angles. A direction of zero length in x and y gives 0 and leaves the line unturned.
    double r = std::atan2(direction.y, direction.x);
    if (r < 0.0) r += 2.0 * std::numbers::pi;
    // After no turn or a half turn the lines run parallel to their old course, so the offset can
    // stay as it is.
    const bool turned = !hatchFillNear(r, 0.0) && !hatchFillNear(r, std::numbers::pi) &&
                        !hatchFillNear(r, 2.0 * std::numbers::pi);
    if (turned && (hatchFillNear(line.offset.x, 0.0) || hatchFillNear(line.offset.y, 0.0)))
    {
        // The spacing of the lines across their direction, kept when the
        // offset is rebuilt along one axis for the turned angle.
        const double sa = std::fabs(std::sin(a)), ca = std::fabs(std::cos(a));
        const double w = sa > ca ? sa * line.offset.x : ca * line.offset.y;
        const double st = std::fabs(std::sin(a + r)), ct = std::fabs(std::cos(a + r));
        // Dividing by the larger of the two keeps the divisor at about 0.707 or more. A line at
        // angle 0 with offset (0, 2), turned by 60 degrees, gets w = 2 and the offset (2 / 0.866,
        // 0) = (2.309, 0); measured across the turned lines that is 2.309 * 0.866 = 2 again.
        line.offset = st > ct ? WzGeVector2d(w / st, 0.0) : WzGeVector2d(0.0, w / ct);
    }
    line.angle = a + r;
    return line;
}
} // namespace

void WzGiGeometrySimplifier::reportHatchTooDense()
{
    const void* pDrawable = m_pContext ? static_cast<const void*>(m_pContext->currentDrawable()) : nullptr;
    // Only the last drawable is remembered, so a run of loops from one drawable warns once. The
    // flag is needed next to the pointer because a null drawable is a valid value and would
    // otherwise look already reported.
    if (m_tooDenseReported && m_pTooDenseDrawable == pDrawable) return;
    m_tooDenseReported = true;
    m_pTooDenseDrawable = pDrawable;
    if (WzRxSystemServices* pServices = rxSystemServices()) pServices->warning(WzString(messageText(eHatchTooDense)));
}

// Fills each loop as a boundary of its own, in its own plane. Loops without a usable plane are
// skipped, while a broken count or index throws; dashes of earlier loops have been drawn by then.
void WzGiGeometrySimplifier::generateShellFill(const WzGiHatchPattern* pPattern, const WzGePoint3d* pVertices,
                                               std::int32_t faceListSize, const std::int32_t* pFaceList,
                                               const WzGiFaceData* pFaceData, WzGiMapperItemEntry* pMapperEntry)
{
    if (!pPattern || pPattern->patternLines().isEmpty() || !pVertices || !pFaceList || faceListSize <= 0) return;
    // Only the curved projections change where the dashes fall.
    if (pMapperEntry && pMapperEntry->mapper().m_projection != WzGiMapperItemEntry::kCylinder &&
        pMapperEntry->mapper().m_projection != WzGiMapperItemEntry::kSphere)
        pMapperEntry = nullptr;
    double scale = 1.0;
    if (pPattern->patternFlag() && m_pContext) scale = m_pContext->reservedScale21();  // the hatch scale factor
    const WzGePoint3d* pOrigins = pFaceData ? pFaceData->fillOrigins() : nullptr;
    const WzGeVector3d* pDirections = pFaceData ? pFaceData->fillDirections() : nullptr;
    // Origins and directions are used only as a pair. Both are indexed by loop, and skipped loops
    // still count.
    const bool placed = pOrigins && pDirections;
    // Vertex indices are checked when the vertices are the shell's own list.
    const bool checkIndices = pVertices == m_pVertexList;
    const double deviation = pPattern->deviation();
    const WzGeTolerance tol(deviation, deviation);

    WzArray<WzGeHatchSegment2d> segments;
    WzArray<std::int32_t> edgeIds;
    WzArray<std::int32_t> loopFlags;
    loopFlags.append(kHatchFillOuterLoop);
    WzArray<WzHatchPatternLine> lines;
    std::int32_t pos = 0;
    for (std::int32_t loop = 0; pos < faceListSize; ++loop)
    {
        if (m_pContext && m_pContext->regenAbort()) return;
        const std::int32_t n = WzGiFaceList::loopSize(pFaceList[pos]);
        // Compares with what remains of the list instead of adding to the position, so a huge
        // count cannot overflow. A list of 5 entries read from position 0 allows a loop of at most
        // 4.
        if (n <= 0 || n > faceListSize - pos - 1) throw WzError(eInvalidIndex);
        const std::int32_t* pLoop = pFaceList + pos + 1;
        // Moved on before any of the skips below, so a skipped loop cannot be read again.
        pos += n + 1;
        if (checkIndices)
            for (std::int32_t i = 0; i < n; ++i)
                if (pLoop[i] < 0 || std::uint32_t(pLoop[i]) >= m_vertexCount) throw WzError(eInvalidIndex);
        if (n < 3) continue;
        const WzGePoint3d& first = pVertices[pLoop[0]];
        // Spanned by the first corner and its two neighbours. If these three lie on one line the
        // product is zero and the loop is skipped, which also keeps normalize() away from a zero
        // vector.
        WzGeVector3d normal = (pVertices[pLoop[1]] - first).crossProduct(pVertices[pLoop[n - 1]] - first);
        if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z) || normal.isZeroLength())
            continue;
        normal.normalize();
        const double d = WzGeVector3d(first.x, first.y, first.z).dotProduct(normal);
        WzGePoint3d anchor(0.0, 0.0, 0.0);
        if (std::fabs(d) > kHatchFillNear)
        {
            // Takes the point where the plane cuts the z axis, or failing that the y or x axis. It
            // depends on the plane and not on the loop's corners, so loops in one plane get the
            // same anchor. For the normal (0.6, 0, 0.8) through (1, 0, 2), d is 2.2 and the anchor
            // (0, 0, 2.75). In the last branch the other components are practically zero, so
            // normal.x is close to 1 or -1.
            if (std::fabs(normal.z) > kHatchFillNear) anchor.z = d / normal.z;
            else if (std::fabs(normal.y) > kHatchFillNear) anchor.y = d / normal.y;
            else anchor.x = d / normal.x;
        }
        WzGePoint3d origin;
        WzGeVector3d u, v;
        WzGePlane(anchor, normal).getCoordSystem(origin, u, v);

        const auto planar = [&](std::int32_t index) {
            const WzGeVector3d rel = pVertices[index] - origin;
            return WzGePoint2d(rel.dotProduct(u), rel.dotProduct(v));
        };
        segments.clear();
        edgeIds.clear();
        // The closing side goes first, then the others in order: a loop of four gives 3-0, 0-1,
        // 1-2, 2-3. That makes n segments, matching the n edge ids.
        segments.append({planar(pLoop[n - 1]), planar(pLoop[0])});
        for (std::int32_t i = 0; i + 1 < n; ++i) segments.append({planar(pLoop[i]), planar(pLoop[i + 1])});
        edgeIds.resize(std::uint32_t(n), 0);

        lines.clear();
        if (placed)
            for (const WzHatchPatternLine& line : pPattern->patternLines())
                lines.append(adaptedLine(line, scale, pOrigins[loop], pDirections[loop]));
        else
            lines = pPattern->patternLines();
        // The plane's origin and axes in texture coordinates give the
        // loop's 2D transform; a singular mapping chain leaves the identity.
        WzGeMatrix2d xform;
        if (pMapperEntry)
        {
            const WzGePoint3d corners[3] = {origin, origin + u, origin + v};
            double m[6];
            // All six values are checked before the first one is stored, so the transform is never
            // half filled. Only differences from the mapped origin go in, which leaves its
            // translation at zero.
            if (pMapperEntry->mapTriangle(corners, m) == eOk && std::isfinite(m[0]) && std::isfinite(m[1]) &&
                std::isfinite(m[2]) && std::isfinite(m[3]) && std::isfinite(m[4]) && std::isfinite(m[5]))
            {
                xform(0, 0) = m[2] - m[0];
                xform(0, 1) = m[3] - m[1];
                xform(1, 0) = m[4] - m[0];
                xform(1, 1) = m[5] - m[1];
            }
        }
        ShellDashTaker taker(*this, origin, u, v, xform);
        // Dashes made before a refusal stay drawn.
        if (computePatternStrokes(lines, segments, edgeIds, loopFlags, tol, 0, kHatchFillDashLimit, taker) ==
            eHatchTooDense)
            reportHatchTooDense();
    }
}

// Unlike the shell fill, all curves together form one boundary. No closing segment is added, so
// the curves have to close it themselves. Does nothing unless the current fill is a hatch pattern.
void WzGiGeometrySimplifier::edgeProc(const WzArray<WzGeCurve2d*>& curves, const WzGeMatrix3d* pXform)
{
    if (!m_pTraits) return;
    const auto* pPattern = dynamic_cast<const WzGiHatchPattern*>(m_pTraits->fill());
    if (!pPattern) return;
    const double deviation = pPattern->deviation();
    WzArray<WzGeHatchSegment2d> segments;
    WzArray<WzGePoint2d> samples;
    for (const WzGeCurve2d* pCurve : curves)
    {
        if (!pCurve) continue;
        if (pCurve->type() == kLineSeg2d)
        {
            const auto* pSegment = static_cast<const WzGeLineSeg2d*>(pCurve);
            segments.append({pSegment->startPoint(), pSegment->endPoint()});
            continue;
        }
        WzGeInterval interval(1e-12);
        pCurve->getInterval(interval);
        // A curve without both ends cannot be sampled and adds nothing to the boundary.
        if (!interval.isBounded()) continue;
        pCurve->getSamplePoints(interval.lowerBound(), interval.upperBound(), deviation, samples);
        // Joins neighbouring samples, so five samples give four segments. Starting at 1 makes an
        // empty or single-point result add none, without subtracting from an unsigned length.
        for (std::uint32_t i = 1; i < samples.length(); ++i) segments.append({samples[i - 1], samples[i]});
    }
    if (segments.isEmpty()) return;
    WzArray<std::int32_t> edgeIds;
    // One id per segment, sized only now that all curves have been added.
    edgeIds.resize(segments.length(), 0);
    WzArray<std::int32_t> loopFlags;
    loopFlags.append(kHatchFillOuterLoop);
    EdgeDashTaker taker(*this, pXform);
    if (computePatternStrokes(pPattern->patternLines(), segments, edgeIds, loopFlags,
                              WzGeTolerance(deviation, deviation), 0, kHatchFillDashLimit, taker) == eHatchTooDense)
        reportHatchTooDense();
}
