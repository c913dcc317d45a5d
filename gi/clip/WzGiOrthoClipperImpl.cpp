/*
 * Clips geometry to a prism by handing each primitive to one of two helper nodes and letting their
 * outputs meet at this node's destination. Connector A feeds the intersector, which cuts;
 * connector B feeds the filter, which sorts by bounding box and passes on to the intersector what
 * it cannot settle. setBoundary() gives both helpers the same region, derives the two flags that
 * steer the routing, and then links the nodes again. The links hold resolved targets, so a change
 * of boundary or destination has to be followed by rewire(). The routing methods at the end keep
 * no state of their own; they read the drop flag and forward.
 */
#include "gi/clip/WzGiOrthoClipperImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/base/WzGeSettings.h"
#include "gi/clip/WzGiClipEnvironment.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "runtime/errors/WzError.h"

namespace
{
// Compares the cross product with the product of the lengths, which bounds the sine of the angle,
// so the result does not depend on scale. Opposite directions count as parallel: (10,0) against
// (-1,0) gives a cross product of 0 and is accepted.
bool clipperParallel(double ax, double ay, double bx, double by) noexcept
{
    const double tol = WzGeSettings::defaultTolerance.vectorValue;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    // A vector of no length has no direction. Refusing it here means a four-point boundary with a
    // repeated corner does not pass as a rectangle.
    if (la <= tol || lb <= tol) return false;
    return std::fabs(ax * by - ay * bx) <= tol * la * lb;
}

// Edges 1 and 3 along one axis and edges 2 and 4 along the other.
bool clipperAxisRectangle(const WzArray<WzGePoint2d>& p)
{
    // Tests edge i, from corner i to the next one; the modulo closes the loop, so edge 3 runs from
    // corner 3 back to corner 0.
    auto along = [&](int i, bool xAxis) {
        const WzGePoint2d& a = p[std::uint32_t(i)];
        const WzGePoint2d& b = p[std::uint32_t((i + 1) % 4)];
        return xAxis ? clipperParallel(b.x - a.x, b.y - a.y, 1, 0) : clipperParallel(b.x - a.x, b.y - a.y, 0, 1);
    };
    // The first edge may run along X or along Y, hence two alternatives. (0,0),(4,0),(4,3),(0,3)
    // has edges (4,0),(0,3),(-4,0),(0,-3) and meets the first; listed from (0,0) up to (0,3) it
    // meets the second.
    return (along(0, true) && along(2, true) && along(1, false) && along(3, false)) ||
           (along(0, false) && along(2, false) && along(1, true) && along(3, true));
}
}  // namespace

WzRxObjectPtr wzGiCreateOrthoClipper()
{
    return rxCreateCounted<WzGiOrthoClipperImpl>();
}

// Each helper gets a connector as its source, then rewire() links their outputs. With no boundary
// set yet the rectangle flag is false, so the filter's inside output starts out leading to the
// intersector.
WzGiOrthoClipperImpl::WzGiOrthoClipperImpl()
    : m_pIntersector(wzGiCreateByClass<WzGiOrthoPrismIntersector>()),
      m_pFilter(wzGiCreateByClass<WzGiSpatialFilter>())
{
    m_pIntersector->input().addSource(m_connectorA.output());
    m_pFilter->input().addSource(m_connectorB.output());
    rewire();
}

// Members are destroyed in reverse order of declaration, so the connectors go before the pointers
// to the helpers. Taking the sources off first keeps a helper from still listing the output of a
// connector that is gone.
WzGiOrthoClipperImpl::~WzGiOrthoClipperImpl()
{
    m_pIntersector->input().removeSource(m_connectorA.output());
    m_pFilter->input().removeSource(m_connectorB.output());
}

// Asks the intersector, which holds the boundary, instead of keeping a flag here that could fall
// out of step. One Z plane without a polygon is enough to make the node active, and so is a
// polygon without area.
bool WzGiOrthoClipperImpl::isClipActive() const
{
    WzArray<WzGePoint2d> boundary;
    bool lower = false, upper = false;
    double lowerZ = 0, upperZ = 0;
    m_pIntersector->get(boundary, lower, lowerZ, upper, upperZ);
    return !boundary.isEmpty() || lower || upper;
}

// With nothing to clip, sources are linked straight to the destination and the routing methods
// below are bypassed. The answer changes with the boundary, which is why setBoundary() ends by
// updating the target.
WzGiConveyorGeometry& WzGiOrthoClipperImpl::conveyorTarget()
{
    if (isClipActive()) return *this;
    return destinationGeometry();
}

// Links the helpers' outputs from the current destination and the rectangle flag. It can be
// repeated at will, since each link is simply set anew.
void WzGiOrthoClipperImpl::rewire()
{
    WzGiConveyorGeometry& dest = destinationGeometry();
    // Comes before toIntersector() is read: an intersector that stands aside offers its
    // destination as the target, so that destination has to be the current one first.
    m_pIntersector->output().setDestination(dest);
    m_pFilter->crossingOutput().setDestination(toIntersector());
    // Being inside the filter's box proves being inside the region only if the region is that box.
    // For the triangle (0,0),(4,0),(0,4) the point (3,3) is in the box but outside the triangle,
    // so such content still needs the intersector.
    m_pFilter->insideOutput().setDestination(m_bRectangle ? dest : toIntersector());
    m_pFilter->outsideOutput().setDestination(WzGiEmptyGeometry::kVoid());
}

namespace
{
// Whether every point of a boundary lies on the line through its first two
// distinct points (relative to their distances, so the scale does not matter).
bool clipperBoundaryOnOneLine(const WzArray<WzGePoint2d>& boundary)
{
    // The caller must pass at least one point, as boundary[0] is read without a check;
    // setBoundary() asks only for three or more.
    const std::uint32_t n = boundary.length();
    const WzGePoint2d& origin = boundary[0];
    std::uint32_t i = 1;
    while (i < n && boundary[i].x == origin.x && boundary[i].y == origin.y) ++i;
    // All points coincide, which counts as lying on one line.
    if (i == n) return true;
    const double dx = boundary[i].x - origin.x, dy = boundary[i].y - origin.y;
    const double length = std::hypot(dx, dy);
    // Compares the sine of the angle at the origin with 1e-12. For (0,0),(1,0),(2,0),(2,1) the
    // third point gives a cross product of 0 and passes, the fourth gives 1 against about 2.2e-12
    // and ends the search. A later point equal to the origin gives 0 on both sides and passes.
    for (++i; i < n; ++i)
    {
        const double px = boundary[i].x - origin.x, py = boundary[i].y - origin.y;
        if (std::fabs(dx * py - dy * px) > 1e-12 * length * std::hypot(px, py)) return false;
    }
    return true;
}
} // namespace

void WzGiOrthoClipperImpl::setBoundary(const WzArray<WzGePoint2d>& boundary, bool clipLower, double lowerZ,
                                       bool clipUpper, double upperZ)
{
    // Goes first because the intersector refuses a single point by throwing: the flags, the filter
    // and the links then still belong to the previous boundary.
    m_pIntersector->set(boundary, clipLower, lowerZ, clipUpper, upperZ);
    const std::uint32_t n = boundary.length();
    // Without points this is false, so a region made of Z planes alone sends the filter's inside
    // output through the intersector. For two points the order matters to the drop flag set next:
    // (0,5),(4,0) drops everything, while (4,0),(0,5) spans the same box and clips normally.
    m_bRectangle = n == 2 || (n == 4 && clipperAxisRectangle(boundary));
    // Two corners given from top left to bottom right, or sharing an x or a
    // y, describe no area, and neither do three or more points on one line:
    // nothing is inside.
    m_bDropAll = (n == 2 && ((boundary[1].x > boundary[0].x && boundary[0].y > boundary[1].y) ||
                             boundary[1].x == boundary[0].x || boundary[1].y == boundary[0].y)) ||
                 (n >= 3 && clipperBoundaryOnOneLine(boundary));
    // With no points the loop does not run and the box goes to the filter inverted, its minimum
    // 1e20 above its maximum -1e20.
    double minX = 1e20, minY = 1e20, maxX = -1e20, maxY = -1e20;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const WzGePoint2d& p = boundary[i];
        // The first point replaces the start values outright, so coordinates beyond 1e20 still
        // give a correct box.
        if (i == 0)
        {
            minX = maxX = p.x;
            minY = maxY = p.y;
            continue;
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The filter gets the bounding box, not the polygon: (1,2),(5,0),(3,7) becomes x from 1 to 5
    // and y from 0 to 7. The Z planes are the same ones the intersector got.
    m_pFilter->set(minX, minY, maxX, maxY, clipLower, lowerZ, clipUpper, upperZ);
    // The rectangle flag may have changed, and with it the target of the inside output; the
    // intersector may also have switched between cutting and standing aside. The node's own
    // sources are linked last, once the inner links are right.
    rewire();
    updateConveyorTarget();
}

void WzGiOrthoClipperImpl::setBoundary(std::uint32_t numPoints, const WzGePoint2d* pPoints, bool clipLower,
                                       double lowerZ, bool clipUpper, double upperZ)
{
    setBoundary(WzGiClip::pointArray(numPoints, pPoints), clipLower, lowerZ, clipUpper, upperZ);
}

// Reads back from the intersector, the one place where the boundary is kept. The filter's box
// could not give the polygon back.
void WzGiOrthoClipperImpl::getBoundary(WzArray<WzGePoint2d>& boundary, bool& clipLower, double& lowerZ,
                                       bool& clipUpper, double& upperZ) const
{
    m_pIntersector->get(boundary, clipLower, lowerZ, clipUpper, upperZ);
}

// Both helpers need the same source, because a curve can pass through the filter and then the
// intersector within one call.
void WzGiOrthoClipperImpl::setDeviationSource(const WzGiDeviation* pDeviation)
{
    m_pIntersector->setDeviationSource(pDeviation);
    m_pFilter->setDeviationSource(pDeviation);
}

void WzGiOrthoClipperImpl::setDeviationValues(const WzArray<double>& values)
{
    m_pIntersector->setDeviationValues(values);
    m_pFilter->setDeviationValues(values);
}

// The helpers are nodes of their own and do not see the context given to this one, so it is handed
// to each.
void WzGiOrthoClipperImpl::setDrawContext(WzGiConveyorContext* pContext)
{
    NodeBase::setDrawContext(pContext);
    m_pIntersector->setDrawContext(pContext);
    m_pFilter->setDrawContext(pContext);
}

// Replaces the stored destination in the base and then brings the helpers along; without rewire()
// they would go on sending to the old one.
void WzGiOrthoClipperImpl::setDestination(WzGiConveyorGeometry& destination)
{
    NodeBase::replaceDestination(destination);
    rewire();
}

void WzGiOrthoClipperImpl::DestinationOutput::setDestination(WzGiConveyorGeometry& destination)
{
    // The qualified call reaches the base's output. A plain m_node.output() would return this very
    // object and recurse without end.
    m_node.NodeBase::output().setDestination(destination);
    m_node.rewire();
}

// --- routing -------------------------------------------------------------------------------

#define WZ_CLIPPER_TO(TARGET, CALL) \
    if (!m_bDropAll) TARGET().CALL;

// The filter comes first for primitives that are costly to cut. Those outside its box end there,
// those inside a rectangular boundary go on whole, and the rest reach the intersector.
void WzGiOrthoClipperImpl::plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t fromIndex,
                                     std::uint32_t endIndex)
{
    WZ_CLIPPER_TO(toFilter, plineProc(polyline, pXfm, fromIndex, endIndex))
}

// Goes directly to the intersector, which makes a box test of its own before cutting, so a pass
// through the filter would repeat that work.
void WzGiOrthoClipperImpl::polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                        const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion,
                                        std::int64_t baseSubEntMarker)
{
    WZ_CLIPPER_TO(toIntersector, polylineProc(numPoints, pPoints, pNormal, pExtrusion, baseSubEntMarker))
}

void WzGiOrthoClipperImpl::polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                       const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion)
{
    WZ_CLIPPER_TO(toFilter, polygonProc(numPoints, pPoints, pNormal, pExtrusion))
}

// An infinite line has no finite box the filter could test; the intersector finds the stretch to
// keep from the line's parameters. The same holds for rays and for the direction forms below.
void WzGiOrthoClipperImpl::xlineProc(const WzGePoint3d& first, const WzGePoint3d& second)
{
    WZ_CLIPPER_TO(toIntersector, xlineProc(first, second))
}

void WzGiOrthoClipperImpl::rayProc(const WzGePoint3d& base, const WzGePoint3d& through)
{
    WZ_CLIPPER_TO(toIntersector, rayProc(base, through))
}

void WzGiOrthoClipperImpl::meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                                    const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                    const WzGiVertexData* pVertexData)
{
    WZ_CLIPPER_TO(toFilter, meshProc(rows, columns, pVertices, pEdgeData, pFaceData, pVertexData))
}

void WzGiOrthoClipperImpl::shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                     std::int32_t faceListSize, const std::int32_t* pFaceList,
                                     const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                     const WzGiVertexData* pVertexData)
{
    WZ_CLIPPER_TO(toIntersector,
                  shellProc(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData, pVertexData))
}

// To learn whether a circle is cut, the intersector has to break it down into simpler pieces. The
// filter settles many cases from the box alone, and this goes for the arcs below as well.
void WzGiOrthoClipperImpl::circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second,
                                         const WzGePoint3d& third, const WzGeVector3d* pExtrusion)
{
    WZ_CLIPPER_TO(toFilter, circle3ptProc(first, second, third, pExtrusion))
}

void WzGiOrthoClipperImpl::circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                      const WzGeVector3d* pExtrusion)
{
    WZ_CLIPPER_TO(toFilter, circleProc(center, radius, normal, pExtrusion))
}

void WzGiOrthoClipperImpl::circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                                          std::int32_t arcType, const WzGeVector3d* pExtrusion)
{
    WZ_CLIPPER_TO(toFilter, circArc3ptProc(start, point, end, arcType, pExtrusion))
}

void WzGiOrthoClipperImpl::circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                       const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                                       const WzGeVector3d* pExtrusion)
{
    WZ_CLIPPER_TO(toFilter, circArcProc(center, radius, normal, startVector, sweepAngle, arcType, pExtrusion))
}

void WzGiOrthoClipperImpl::ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides,
                                        std::uint32_t arcType, const WzGeVector3d* pExtrusion)
{
    WZ_CLIPPER_TO(toFilter, ellipArcProc(arc, pEndPointOverrides, arcType, pExtrusion))
}

// The one primitive whose route depends on the filter's context flags. The drop flag is tested by
// hand because the macro takes a single target.
void WzGiOrthoClipperImpl::nurbsProc(const WzGeNurbCurve3d& curve)
{
    if (m_bDropAll) return;
    if (m_pFilter->hasContextFlags(2)) toFilter().nurbsProc(curve);
    else toIntersector().nurbsProc(curve);
}

void WzGiOrthoClipperImpl::textProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                    const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length, bool raw,
                                    const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    WZ_CLIPPER_TO(toFilter, textProc(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion))
}

void WzGiOrthoClipperImpl::textProc2(const WzGePoint3d& position, const WzGeVector3d& direction,
                                     const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length, bool raw,
                                     const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion,
                                     const WzGePoint3d* pExtentsBox)
{
    WZ_CLIPPER_TO(toFilter,
                  textProc2(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion, pExtentsBox))
}

void WzGiOrthoClipperImpl::shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                     const WzGeVector3d& upVector, std::int32_t shapeNumber,
                                     const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    WZ_CLIPPER_TO(toFilter, shapeProc(position, direction, upVector, shapeNumber, pStyle, pExtrusion))
}

void WzGiOrthoClipperImpl::rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                      const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary,
                                      std::uint32_t numBoundaryPoints, bool transparency, double brightness,
                                      double contrast, double fade)
{
    WZ_CLIPPER_TO(toIntersector,
                  rasterProc(origin, u, v, pImage, pBoundary, numBoundaryPoints, transparency, brightness, contrast,
                             fade))
}

void WzGiOrthoClipperImpl::metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                        const WzGiMetafile* pMetafile, bool dcAligned, bool allowClipping)
{
    WZ_CLIPPER_TO(toIntersector, metafileProc(origin, u, v, pMetafile, dcAligned, allowClipping))
}

void WzGiOrthoClipperImpl::xlineDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    WZ_CLIPPER_TO(toIntersector, xlineDirProc(base, direction))
}

void WzGiOrthoClipperImpl::rayDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    WZ_CLIPPER_TO(toIntersector, rayDirProc(base, direction))
}

// Extents are passed on uncut and past the drop flag, so they reach the destination even when the
// boundary has no area.
void WzGiOrthoClipperImpl::extentsProc(const WzGeExtents3d& extents, bool transform)
{
    destinationGeometry().extentsProc(extents, transform);
}

void WzGiOrthoClipperImpl::ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                           std::uint32_t faceListSize, const std::int32_t* pFaceList,
                                           const std::uint8_t* pPointTypes, const WzGiFaceData* pFaceData)
{
    WZ_CLIPPER_TO(toIntersector, ttfPolyDrawProc(numVertices, pVertices, faceListSize, pFaceList, pPointTypes, pFaceData))
}

void WzGiOrthoClipperImpl::boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags)
{
    // Unlike the drawing calls, this one has to answer its caller even when everything is dropped.
    // The two bits are added to what is already in flags, so 1 becomes 25, and the destination can
    // still add its own.
    if (m_bDropAll)
    {
        flags |= 8 | 16;
        destinationGeometry().boundaryInfoProc(block, flags);
        return;
    }
    toIntersector().boundaryInfoProc(block, flags);
}

void WzGiOrthoClipperImpl::polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                         const WzCmEntityColor* pColors, const std::uint32_t* pTransparency,
                                         const WzGeVector3d* pNormals, const WzGeVector3d* pExtrusions,
                                         const std::int64_t* pSubEntMarkers, std::int32_t pointSize)
{
    WZ_CLIPPER_TO(toFilter,
                  polypointProc(numPoints, pPoints, pColors, pTransparency, pNormals, pExtrusions, pSubEntMarkers,
                                pointSize))
}

void WzGiOrthoClipperImpl::rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step)
{
    WZ_CLIPPER_TO(toFilter, rowOfDotsProc(numDots, start, step))
}

// The edges go to the filter together with their transform, which is not applied here.
void WzGiOrthoClipperImpl::edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform)
{
    WZ_CLIPPER_TO(toFilter, edgeProc(edges, pXform))
}

#undef WZ_CLIPPER_TO
