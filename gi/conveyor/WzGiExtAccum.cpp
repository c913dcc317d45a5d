/*
 * Measures the primitives that reach it and merges them into one growing box, m_extents. Many
 * handlers share a path: they build a local box, then add() sweeps it along the extrusion and
 * merges it, while images, plain extents and boundary edges feed points straight into m_extents.
 * Text and shapes are measured in their own plane and placed by wzGiPlacedTextBox; they need a
 * draw context set beforehand unless the caller brings the box. Polylines pass through the base
 * simplifier and come back to the handlers here. Only resetExtents can shrink the box, which lets
 * nurbsProc skip curves already well inside it.
 */
#include "gi/conveyor/WzGiExtAccum.h"

#include <cmath>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiExtentsBox.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiRasterImage.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiTextPlacement.h"
#include "gi/WzGiTextStyle.h"

namespace
{
// An absolute tolerance, not scaled with the coordinates: corners 1e-11 apart on an axis count as
// one point, corners 1e-9 apart do not.
constexpr double kExtAccumTol = 1e-10;

// A NaN coordinate makes the points differ, since comparisons with NaN are false.
bool sameExtAccumPoint(const WzGePoint3d& a, const WzGePoint3d& b) noexcept
{
    return std::fabs(a.x - b.x) <= kExtAccumTol && std::fabs(a.y - b.y) <= kExtAccumTol &&
           std::fabs(a.z - b.z) <= kExtAccumTol;
}
}  // namespace

WzRxObjectPtr wzGiCreateExtAccum()
{
    return rxCreateCounted<WzGiExtAccumImpl>();
}

// pRawBox, when given, must have room for two points: the minimum goes to [0] and the maximum to
// [1]. The outputs are written whatever the status, so a caller that cares about failure has to
// look at the returned status and not at the box.
WzResult wzGiTextExtentsWithFontHeight(const WzGiContext& context, const WzGiTextStyle& style, const char16_t* pText,
                                       std::int32_t length, std::uint32_t flags, WzGePoint3d& minPoint,
                                       WzGePoint3d& maxPoint, WzGePoint3d* pEndPosition, WzGePoint3d* pRawBox)
{
    WzGePoint3d end;
    const WzResult status = context.checkedTextExtentsBox(style, pText, length, flags, minPoint, maxPoint, &end);
    if (pRawBox)
    {
        pRawBox[0] = minPoint;
        pRawBox[1] = maxPoint;
    }
    if (pEndPosition) *pEndPosition = end;
    // The font's full heights replace the ink once the fonts can tell them.
    return status;
}

WzGiExtAccumImpl::~WzGiExtAccumImpl()
{
    // The simplifier holds the address of m_contextWrapper, and members are destroyed before base
    // classes. Detaching here keeps the base from being left with a pointer to a dead wrapper
    // while its own destructor runs.
    WzGiGeometrySimplifier::setDrawContext(nullptr);
}

void WzGiExtAccumImpl::setDrawContext(WzGiConveyorContext* pContext)
{
    if (!pContext)
    {
        // The simplifier lets go of the wrapper before the wrapper is emptied, and below the
        // wrapper is filled before the simplifier gets it. In both directions the simplifier is
        // never attached to a wrapper without a context.
        WzGiGeometrySimplifier::setDrawContext(nullptr);
        m_contextWrapper.setWrapped(nullptr);
        return;
    }
    m_contextWrapper.setWrapped(pContext);
    WzGiGeometrySimplifier::setDrawContext(&m_contextWrapper);
}

bool WzGiExtAccumImpl::getExtents(WzGeExtents3d& extents) const
{
    if (!m_extents.isValidExtents()) return false;
    extents = m_extents;
    return true;
}

void WzGiExtAccumImpl::resetExtents(const WzGeExtents3d& extents)
{
    m_extents = extents;
    // The arc flag describes the same measurement as the box, so both start again together;
    // otherwise an arc from the previous run would still be reported.
    m_bPolylineArcs = false;
}

void WzGiExtAccumImpl::addExtents(const WzGeExtents3d& extents)
{
    wzGiAddBox(m_extents, extents);
}

void WzGiExtAccumImpl::add(WzGeExtents3d& local, const WzGeVector3d* pExtrusion)
{
    // The sweep has to come before the merge: it changes the primitive's own box in place, whereas
    // sweeping m_extents would stretch everything measured so far along this one extrusion.
    wzGiSweep(local, pExtrusion);
    wzGiAddBox(m_extents, local);
}

void WzGiExtAccumImpl::plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t fromIndex,
                                 std::uint32_t endIndex)
{
    // Arc segments of the range set the flag; the simplifier hands the
    // segments, outlines and joints back as exact curves and points.
    const std::uint32_t numVerts = polyline.numVerts();
    // The number of segments: 4 vertices give 4 segments when closed and 3 when open. The test for
    // zero vertices keeps the unsigned subtraction from wrapping round.
    const std::uint32_t lastEnd = polyline.isClosed() ? numVerts : (numVerts ? numVerts - 1 : 0);
    // An endIndex of 0 stands for the whole rest of the polyline, and one past the last segment is
    // cut back. Only this scan uses the adjusted value; the simplifier gets the range as it came.
    const std::uint32_t end = endIndex == 0 || endIndex > lastEnd ? lastEnd : endIndex;
    // Once the flag is set the scan is skipped for later polylines too, until resetExtents clears
    // it.
    for (std::uint32_t i = fromIndex; i < end && !m_bPolylineArcs; ++i)
        if (polyline.segType(i) == WzGiPolyline::kArc) m_bPolylineArcs = true;
    WzGiGeometrySimplifier::plineProc(polyline, pXfm, fromIndex, endIndex);
}

void WzGiExtAccumImpl::polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d*,
                                    const WzGeVector3d* pExtrusion, std::int64_t)
{
    WzGeExtents3d local;
    wzGiAddPoints(local, numPoints, pPoints);
    add(local, pExtrusion);
}

namespace
{
// Whether the curve's samples cannot widen the box: with positive weights
// the curve lies in the hull of its control points, and these lie inside
// the box by more than any rounding of a sample could take it out, on each
// axis, or (a flat curve) are all exactly zero on an axis the box spans 0 of.
// The samples' box reaches back to where a box builder's ranges start: one
// lying wholly beyond that on an axis would still widen the box there.
bool nurbsHullWithinExtAccum(const WzGeNurbCurve3d& curve, const WzGeExtents3d& box)
{
    if (!box.isValidExtents()) return false;
    const double lo[3] = {box.minPoint().x, box.minPoint().y, box.minPoint().z};
    const double hi[3] = {box.maxPoint().x, box.maxPoint().y, box.maxPoint().z};
    for (int k = 0; k < 3; ++k)
        if (!(lo[k] <= kWzGiBoxBuilderStart && hi[k] >= -kWzGiBoxBuilderStart)) return false;
    double span = 1.0;
    for (int k = 0; k < 3; ++k) span = std::fmax(span, std::fmax(std::fabs(lo[k]), std::fabs(hi[k])));
    // std::fmax passes over a NaN operand, but NaN bounds have already failed the negated test
    // above, so what this still stops is an infinite box, whose margin would be meaningless.
    if (!std::isfinite(span)) return false;
    // Relative to the largest coordinate, and never below 1e-9 because span starts at 1. A box
    // from -500 to 2000 gives 2e-6, so a control point at 1999.999999 is too near the side and the
    // curve gets sampled.
    const double margin = 1e-9 * span;
    const int count = curve.numControlPoints();
    const bool weighted = curve.isRational();
    if (weighted && curve.numWeights() != count) return false;
    bool inside[3] = {true, true, true}, zero[3] = {true, true, true};
    for (int i = 0; i < count; ++i)
    {
        // A zero, negative or NaN weight breaks the hull property, so nothing can be concluded
        // from the control points.
        if (weighted && !(curve.weightAt(i) > 0.0)) return false;
        const WzGePoint3d p = curve.controlPointAt(i);
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k)
        {
            // Comparisons that fail on NaN: a coordinate that is not finite is never inside.
            inside[k] = inside[k] && c[k] > lo[k] + margin && c[k] < hi[k] - margin;
            // Covers planar drawings: with every z at 0 and a box of no thickness there, no point
            // can be strictly inside on z, yet the curve cannot widen the box on that axis.
            zero[k] = zero[k] && c[k] == 0.0;
        }
    }
    for (int k = 0; k < 3; ++k)
        if (!inside[k] && !(zero[k] && lo[k] <= 0.0 && hi[k] >= 0.0)) return false;
    return true;
}
}  // namespace

// The box of the samples the simplifier would draw, measured without
// sampling the pieces of the curve that cannot reach beyond it: as the
// samples themselves, its two corners reach this node as one polyline.
void WzGiExtAccumImpl::nurbsProc(const WzGeNurbCurve3d& curve)
{
    if (curve.numControlPoints() <= 0) return;
    // The test is against the box so far, so the same curve may be sampled when it comes first and
    // skipped when it comes after larger geometry. The resulting box is the same, because the box
    // only grows.
    if (nurbsHullWithinExtAccum(curve, m_extents)) return;
    WzGeExtents3d samples;
    // A curve whose samples cannot be had leaves the box as it was.
    if (!curve.getSampleExtents(curve.startParam(), curve.endParam(), nurbsDeviation(curve), samples)) return;
    const WzGePoint3d corners[2] = {samples.minPoint(), samples.maxPoint()};
    polylineProc(2, corners, nullptr, nullptr, -1);
}

void WzGiExtAccumImpl::polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d*,
                                   const WzGeVector3d* pExtrusion)
{
    WzGeExtents3d local;
    wzGiAddPoints(local, numPoints, pPoints);
    add(local, pExtrusion);
}

void WzGiExtAccumImpl::meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                                const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData, const WzGiVertexData*)
{
    const std::uint64_t n = std::uint64_t(rows) * columns;
    // The product is formed in 64 bits so that it cannot wrap, then refused above 32 bits because
    // wzGiAddPoints takes a 32-bit count.
    if (!pVertices || n == 0 || n > 0xFFFFFFFFu) return;
    WzGeExtents3d local;
    auto vertex = [&](std::uint64_t i, std::uint64_t j) { wzGiAddPoint(local, pVertices[i * columns + j]); };
    // In render mode 0 the visible edges decide what counts, in the other modes the visible faces.
    // When the matching visibility array is absent, all vertices are measured.
    if (renderMode() == 0 && pEdgeData && pEdgeData->visibility())
    {
        const std::uint8_t* vis = pEdgeData->visibility();
        // One running index goes through the flags of the edges along the rows first, then those
        // along the columns. A mesh of 3 rows and 4 columns has 9 row edges at 0 to 8 and 8 column
        // edges at 9 to 16.
        std::uint64_t e = 0;
        for (std::uint64_t i = 0; i < rows; ++i)
            for (std::uint64_t j = 0; j + 1 < columns; ++j, ++e)
                if (vis[e])
                {
                    vertex(i, j);
                    vertex(i, j + 1);
                }
        // The columns are the outer loop here, and e carries on from the row edges. In the 3 by 4
        // mesh, e = 11 is j = 1, i = 0 and joins vertices 1 and 5. Swapping the loops would pair
        // flags with the wrong edges.
        for (std::uint64_t j = 0; j < columns; ++j)
            for (std::uint64_t i = 0; i + 1 < rows; ++i, ++e)
                if (vis[e])
                {
                    vertex(i, j);
                    vertex(i + 1, j);
                }
    }
    else if (renderMode() != 0 && pFaceData && pFaceData->visibility())
    {
        const std::uint8_t* vis = pFaceData->visibility();
        // Faces are numbered row by row, (rows - 1) * (columns - 1) of them. In a 3 by 4 mesh f =
        // 4 is i = 1, j = 1, with the corners 5, 6, 10 and 9.
        std::uint64_t f = 0;
        for (std::uint64_t i = 0; i + 1 < rows; ++i)
            for (std::uint64_t j = 0; j + 1 < columns; ++j, ++f)
                if (vis[f])
                {
                    vertex(i, j);
                    vertex(i, j + 1);
                    vertex(i + 1, j + 1);
                    vertex(i + 1, j);
                }
    }
    else
        wzGiAddPoints(local, std::uint32_t(n), pVertices);
    add(local, nullptr);
}

void WzGiExtAccumImpl::shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                                 const std::int32_t* pFaceList, const WzGiEdgeData*, const WzGiFaceData*,
                                 const WzGiVertexData*)
{
    if (numVertices == 0 || !pVertices) return;
    WzGiBoxBuilder local;
    // The first vertex counts whether or not a face uses it, so a shell with an empty face list
    // still marks its place.
    local.add(pVertices[0]);
    const std::int32_t size = pFaceList && faceListSize > 0 ? faceListSize : 0;
    std::int32_t i = 0;
    while (i < size)
    {
        // Each loop is a count followed by that many vertex indices. With {4, 0, 1, 2, 3, -3, 4,
        // 5, 6} the loop at 0 is measured, i moves to 5, the loop of -3 is stepped over
        // unmeasured, and i ends at 9. Using 64 bits lets even the smallest 32-bit count be
        // negated.
        const std::int64_t n = pFaceList[i];
        const std::int64_t m = n < 0 ? -n : n;
        if (m > std::int64_t(size) - i - 1) break; // a loop past the list's end
        if (n > 0)
            for (std::int64_t k = 1; k <= m; ++k)
            {
                const std::int32_t index = pFaceList[i + k];
                // Indices outside the vertex array are passed over one by one; the rest of the
                // loop still counts.
                if (index >= 0 && std::uint32_t(index) < numVertices) local.add(pVertices[index]);
            }
        i += std::int32_t(m) + 1;
    }
    local.addTo(m_extents);
}

void WzGiExtAccumImpl::ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                       std::uint32_t faceListSize, const std::int32_t* pFaceList,
                                       const std::uint8_t*, const WzGiFaceData* pFaceData)
{
    // A larger size would turn negative in the cast below, and shellProc would take the list for
    // an empty one.
    if (faceListSize > 0x7FFFFFFFu) return;
    shellProc(numVertices, pVertices, std::int32_t(faceListSize), pFaceList, nullptr, pFaceData, nullptr);
}

void WzGiExtAccumImpl::circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                  const WzGeVector3d* pExtrusion)
{
    WzGeExtents3d local;
    if (!wzGiCircleBox(center, radius, normal, local)) return;
    add(local, pExtrusion);
}

void WzGiExtAccumImpl::circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third,
                                     const WzGeVector3d* pExtrusion)
{
    WzGeExtents3d local;
    WzGeCircArc3d& arc = circArc3d();
    // Points that determine no circle, such as three on one line, are measured as the points
    // themselves, so the primitive still counts.
    if (wzGiArcThrough(first, second, third, arc))
        wzGiCircleBox(arc.center(), arc.radius(), arc.normal(), local);
    else
    {
        wzGiAddPoint(local, first);
        wzGiAddPoint(local, second);
        wzGiAddPoint(local, third);
    }
    add(local, pExtrusion);
}

void WzGiExtAccumImpl::circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                   const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                                   const WzGeVector3d* pExtrusion)
{
    WzGeExtents3d local;
    if (wzGiArcBox(center, radius, normal, startVector, sweepAngle, arcType, local)) add(local, pExtrusion);
}

void WzGiExtAccumImpl::circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                                      std::int32_t arcType, const WzGeVector3d* pExtrusion)
{
    WzGeExtents3d local;
    WzGeCircArc3d& arc = circArc3d();
    if (wzGiArcThrough(start, point, end, arc))
    {
        arc.getGeomExtents(local);
        // Arc type 1 takes in the centre as well, which covers the two radii from it to the ends
        // of the arc.
        if (arcType == 1) wzGiAddPoint(local, arc.center());
    }
    else
    {
        wzGiAddPoint(local, start);
        wzGiAddPoint(local, point);
        wzGiAddPoint(local, end);
    }
    add(local, pExtrusion);
}

void WzGiExtAccumImpl::ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides,
                                    std::uint32_t arcType, const WzGeVector3d* pExtrusion)
{
    WzGeExtents3d local;
    wzGiEllipseBox(arc, std::int32_t(arcType), local);
    if (pEndPointOverrides)
    {
        // The override points are added to the ellipse's box and do not replace its own ends, so
        // they can only widen it.
        wzGiAddPoint(local, pEndPointOverrides[0]);
        wzGiAddPoint(local, pEndPointOverrides[1]);
    }
    add(local, pExtrusion);
}

bool wzGiPlacedTextBox(const WzGePoint3d& position, const WzGeVector3d& u, const WzGeVector3d& v,
                       const WzGePoint3d& minPoint, const WzGePoint3d& maxPoint, const WzGeVector3d* pExtrusion,
                       WzResult measured, WzGeExtents3d& box)
{
    // Text or a shape whose glyphs could not be built keeps its place even
    // when nothing of it measured: it is then drawn (and its failure told)
    // wherever the view shows that place, instead of being culled as empty.
    if (measured == eOk && sameExtAccumPoint(minPoint, maxPoint)) return false;
    if (!wzGiIsFinite(position) || !wzGiIsFinite(u) || !wzGiIsFinite(v)) return false;
    WzGeMatrix3d cs;
    // The zero third axis flattens the text box: a corner (x, y, z) lands on position + u * x + v
    // * y. With position (10, 5, 0), u = (0, 1, 0) and v = (-1, 0, 0), a box from (0, 0) to (4, 1)
    // becomes (9, 5) to (10, 9).
    cs.setCoordSystem(position, u, v, WzGeVector3d(0, 0, 0));
    WzGeExtents3d local;
    wzGiAddPoint(local, minPoint);
    wzGiAddPoint(local, maxPoint);
    if (!local.isValidExtents()) return false;
    local.transformBy(cs);
    wzGiSweep(local, pExtrusion);
    // The output is written only on success, so a caller's box keeps its value after a false
    // return.
    box = local;
    return true;
}

void WzGiExtAccumImpl::addTextBox(const WzGePoint3d& position, const WzGeVector3d& direction,
                                  const WzGeVector3d& upVector, const WzGePoint3d& minPoint,
                                  const WzGePoint3d& maxPoint, const WzGeVector3d* pExtrusion, WzResult measured)
{
    WzGeExtents3d placed;
    if (wzGiPlacedTextBox(position, direction, upVector, minPoint, maxPoint, pExtrusion, measured, placed))
        wzGiAddBox(m_extents, placed);
}

void WzGiExtAccumImpl::textProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length, bool raw,
                                const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    if (!pStyle || !drawContext()) return;
    WzGePoint3d minPoint(1e20, 1e20, 1e20), maxPoint(-1e20, -1e20, -1e20);
    const WzResult status = wzGiTextExtentsWithFontHeight(drawContext()->giContext(), *pStyle, pMsg, length,
                                                          raw ? 4u : 0u, minPoint, maxPoint);
    addTextBox(position, direction, upVector, minPoint, maxPoint, pExtrusion, status);
}

void WzGiExtAccumImpl::textProc2(const WzGePoint3d& position, const WzGeVector3d& direction,
                                 const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length, bool raw,
                                 const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion,
                                 const WzGePoint3d* pExtentsBox)
{
    // The caller's box is used only when its corners are in order on all three axes; an inverted
    // one, or one with a NaN, fails and the text is measured instead. This path needs neither
    // style nor context.
    if (pExtentsBox && pExtentsBox[0].x <= pExtentsBox[1].x && pExtentsBox[0].y <= pExtentsBox[1].y &&
        pExtentsBox[0].z <= pExtentsBox[1].z)
    {
        addTextBox(position, direction, upVector, pExtentsBox[0], pExtentsBox[1], pExtrusion);
        return;
    }
    textProc(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion);
}

void WzGiExtAccumImpl::shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                 const WzGeVector3d& upVector, std::int32_t shapeNumber, const WzGiTextStyle* pStyle,
                                 const WzGeVector3d* pExtrusion)
{
    if (!pStyle || !drawContext()) return;
    WzGePoint3d minPoint(1e20, 1e20, 1e20), maxPoint(-1e20, -1e20, -1e20);
    const WzResult status =
        drawContext()->giContext().checkedShapeExtentsBox(*pStyle, shapeNumber, minPoint, maxPoint);
    addTextBox(position, direction, upVector, minPoint, maxPoint, pExtrusion, status);
}

void WzGiExtAccumImpl::extentsProc(const WzGeExtents3d& extents, bool)
{
    wzGiAddPoint(m_extents, extents.minPoint());
    wzGiAddPoint(m_extents, extents.maxPoint());
}

void WzGiExtAccumImpl::rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                  const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary,
                                  std::uint32_t numBoundaryPoints, bool, double, double, double)
{
    if (!pImage) return;
    // Only the image's size in pixels is needed to place the boundary, so no pixel data is read
    // here.
    wzGiForEachImageBoundaryPoint(origin, u, v, pImage->pixelWidth(), pImage->pixelHeight(), pBoundary,
                                  numBoundaryPoints, [&](const WzGePoint3d& p) { wzGiAddPoint(m_extents, p); });
}

void WzGiExtAccumImpl::polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzCmEntityColor*,
                                     const std::uint32_t*, const WzGeVector3d*, const WzGeVector3d* pExtrusions,
                                     const std::int64_t*, std::int32_t)
{
    if (!pPoints) return;
    WzGeExtents3d local;
    for (std::uint32_t i = 0; i < numPoints; ++i)
    {
        wzGiAddPoint(local, pPoints[i]);
        // Every point has its own extrusion, so each sweep is done here as a second point, and
        // add() gets none to apply to the whole box.
        if (pExtrusions) wzGiAddPoint(local, pPoints[i] + pExtrusions[i]);
    }
    add(local, nullptr);
}

void WzGiExtAccumImpl::rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step)
{
    // Without this, numDots - 1 would wrap round and place the last dot about four billion steps
    // away.
    if (numDots == 0) return;
    WzGeExtents3d local;
    wzGiAddPoint(local, start);
    // The dots are evenly spaced on a line, so the two ends give the box: 5 dots from (1, 0, 0)
    // with step (2, 0, 0) end at (9, 0, 0).
    wzGiAddPoint(local, start + step * double(numDots - 1));
    add(local, nullptr);
}

void WzGiExtAccumImpl::edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform)
{
    // The buffer is a member and outlives the call; unless emptied, the edges of the previous call
    // would be measured again under this call's transform.
    m_edgeSamples.setLogicalLength(0);
    for (std::uint32_t i = 0; i < edges.length(); ++i)
    {
        const WzGeCurve2d* pCurve = edges[i];
        if (!pCurve) continue;
        WzGeInterval interval;
        pCurve->getInterval(interval);
        // An unbounded curve has no finite range to sample, so it is left out while the other
        // edges still count.
        if (!interval.isBoundedAbove() || !interval.isBoundedBelow()) continue;
        const double lower = interval.lowerBound(), upper = interval.upperBound();
        if (!std::isfinite(lower) || !std::isfinite(upper)) continue;
        // The deviation is asked for at the middle of the curve, moved by the transform first,
        // because it may depend on the place where the edge is finally drawn.
        const WzGePoint2d mid2 = pCurve->evalPoint(lower + (upper - lower) * 0.5);
        WzGePoint3d mid(mid2.x, mid2.y, 0.0);
        if (pXform) mid = pXform->multiplyPoint(mid);
        const double dev = deviation(kWzGiMaxDevForBoundary, mid);
        WzArray<WzGePoint2d> samples;
        pCurve->getSamplePoints(lower, upper, dev, samples);
        for (const WzGePoint2d& p : samples) m_edgeSamples.append(p);
    }
    // Samples are kept in the plane of the edges and transformed only here, each with z = 0
    // beforehand.
    for (const WzGePoint2d& p : m_edgeSamples)
    {
        WzGePoint3d q(p.x, p.y, 0.0);
        if (pXform) q = pXform->multiplyPoint(q);
        wzGiAddPoint(m_extents, q);
    }
}
