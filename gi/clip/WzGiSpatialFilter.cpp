/*
 * Sorts drawing primitives by comparing a measured bounding box with an XY rectangle and optional
 * lower and upper Z limits, then passes them to an inside, crossing or outside output. A measured
 * primitive is drawn twice: first into an extents accumulator that all measurements share, then
 * into the output its box selects. Some primitives skip the measuring and go to a fixed output,
 * and context flags can send others through the base simplifier instead. While no limit is active,
 * the sources are linked straight to the outside destination and their geometry bypasses this
 * object, so changing the limits also means relinking the sources.
 */
#include "gi/clip/WzGiSpatialFilter.h"

#include <cmath>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "runtime/errors/WzError.h"

namespace
{
// Inverted on purpose: 1e20 as minimum exceeds -1e20 as maximum, so a box that no measurement has
// filled fails the ordering test in classify() and counts as outside.
const WzGeExtents3d kFilterEmptyBox(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));

// Whether every point is a number: the measured box passes over points
// that are not, so a primitive holding one is handed to the crossing output,
// whose clipping drops them.
bool filterAllFinite(std::uint64_t numPoints, const WzGePoint3d* pPoints) noexcept
{
    // A null array or a count of zero skips the loop and reports true, which leaves such a
    // primitive to the normal measured path. The 64-bit index matches the count, which for a mesh
    // can exceed 32 bits.
    for (std::uint64_t i = 0; pPoints && i < numPoints; ++i)
        if (!std::isfinite(pPoints[i].x) || !std::isfinite(pPoints[i].y) || !std::isfinite(pPoints[i].z))
            return false;
    return true;
}

// Filter context flags that ask for a decomposition first.
constexpr std::uint32_t kFilterSplitPlines = 1;
// Unlike the other three flags, this one splits only curves that turn out to cross the limits;
// curves wholly inside or outside are still forwarded intact.
constexpr std::uint32_t kFilterNurbsBox = 2;
// Has no effect on textProc2() when the caller supplies a usable extents box, because that path
// never reaches textProc().
constexpr std::uint32_t kFilterSplitText = 4;
constexpr std::uint32_t kFilterSplitShapes = 8;
}  // namespace

WzRxObjectPtr wzGiCreateSpatialFilter()
{
    return rxCreateCounted<WzGiSpatialFilterImpl>();
}

// All three destinations start at the void geometry, which pick() reports as null, so primitives
// sent to an output nobody has connected are dropped. The accumulator listens to the measuring
// connector from here on, which lets route() measure by drawing into that connector's destination.
WzGiSpatialFilterImpl::WzGiSpatialFilterImpl()
    : m_sources(1, 1), m_pInsideDestination(&WzGiEmptyGeometry::kVoid()),
      m_pCrossingDestination(&WzGiEmptyGeometry::kVoid()), m_pOutsideDestination(&WzGiEmptyGeometry::kVoid()),
      m_insideOutput(m_pInsideDestination), m_crossingOutput(m_pCrossingDestination),
      m_outsideOutput(m_pOutsideDestination)
{
    m_pAccumulator = wzGiCreateByClass<WzGiExtAccum>();
    m_pAccumulator->input().addSource(m_measureConnector.output());
}

WzGiSpatialFilterImpl::~WzGiSpatialFilterImpl()
{
    // The link refers to a connector that is a member of this object. The destructor body runs
    // before members are destroyed, so the connector is still valid while it is being detached.
    if (m_pAccumulator) m_pAccumulator->input().removeSource(m_measureConnector.output());
}

bool WzGiSpatialFilterImpl::enabled() const noexcept
{
    // One Z limit alone is enough. A reversed rectangle, such as minX 1 with maxX 0, means no XY
    // limit, while equal minimum and maximum still count as a limit.
    return m_clipLower || m_clipUpper || (m_minX <= m_maxX && m_minY <= m_maxY);
}

// Returns the place a source should be linked to under the current limits. The result is stored in
// the sources by set() and addSource(), so it has to be asked for again whenever the limits
// change.
WzGiConveyorGeometry& WzGiSpatialFilterImpl::inputTarget() noexcept
{
    if (enabled()) return *this;
    return *m_pOutsideDestination;
}

void WzGiSpatialFilterImpl::set(double minX, double minY, double maxX, double maxY, bool clipLower, double lowerZ,
                                bool clipUpper, double upperZ)
{
    m_minX = minX;
    m_minY = minY;
    m_maxX = maxX;
    m_maxY = maxY;
    m_clipLower = clipLower;
    m_lowerZ = lowerZ;
    m_clipUpper = clipUpper;
    m_upperZ = upperZ;
    // Must come after the fields are stored, since inputTarget() reads them. Without the loop
    // below, sources linked while the filter was off would go on bypassing it, and the reverse.
    WzGiConveyorGeometry& target = inputTarget();
    for (std::uint32_t i = 0; i < m_sources.length(); ++i) m_sources[i]->setDestination(target);
}

void WzGiSpatialFilterImpl::get(double& minX, double& minY, double& maxX, double& maxY, bool& clipLower,
                                double& lowerZ, bool& clipUpper, double& upperZ) const
{
    minX = m_minX;
    minY = m_minY;
    maxX = m_maxX;
    maxY = m_maxY;
    clipLower = m_clipLower;
    lowerZ = m_lowerZ;
    clipUpper = m_clipUpper;
    upperZ = m_upperZ;
}

bool WzGiSpatialFilterImpl::hasContextFlags(std::uint32_t mask) const
{
    // True when at least one bit of the mask is set. With no context attached every flag reads as
    // clear, so primitives take the measured path.
    const WzGiConveyorContext* pContext = drawContext();
    return pContext && (pContext->contextFlags() & mask) != 0;
}

void WzGiSpatialFilterImpl::setDrawContext(WzGiConveyorContext* pContext)
{
    // The accumulator and the base class each keep their own context: the first for measuring, the
    // second for decomposing and for the flag tests. Setting only one would let the two work under
    // different settings.
    m_pAccumulator->setDrawContext(pContext);
    WzGiGeometrySimplifier::setDrawContext(pContext);
}

void WzGiSpatialFilterImpl::addSource(WzGiConveyorOutput& source)
{
    m_sources.append(&source);
    source.setDestination(inputTarget());
}

void WzGiSpatialFilterImpl::removeSource(WzGiConveyorOutput& source)
{
    for (std::uint32_t i = 0; i < m_sources.length(); ++i)
        if (m_sources[i] == &source)
        {
            m_sources.removeAt(i);
            // As every node does: a removed source feeds nothing.
            source.setDestination(WzGiEmptyGeometry::kVoid());
            return;
        }
}

// Compares the box with the limits axis by axis. With X limits 0 to 10, a box from 2 to 10 is
// inside, since the edges are inclusive; one from 8 to 12 is neither inside nor outside, so it
// crosses; one from 10 to 12 only touches the edge and still crosses; one from 11 to 12 is
// outside.
WzGiSpatialFilterImpl::Placement WzGiSpatialFilterImpl::classify(const WzGeExtents3d& box) const noexcept
{
    const WzGePoint3d& lo = box.minPoint();
    const WzGePoint3d& hi = box.maxPoint();
    // Not a box (nothing measured, or not a number anywhere).
    if (!(lo.x <= hi.x) || !(lo.y <= hi.y) || !(lo.z <= hi.z)) return kOutside;
    // These defaults make an inactive rectangle neutral, leaving the Z limits alone to decide the
    // result.
    bool insideX = true, insideY = true, outsideX = false, outsideY = false;
    if (m_minX <= m_maxX && m_minY <= m_maxY)
    {
        insideX = lo.x >= m_minX && hi.x <= m_maxX;
        outsideX = lo.x > m_maxX || hi.x < m_minX;
        insideY = lo.y >= m_minY && hi.y <= m_maxY;
        outsideY = lo.y > m_maxY || hi.y < m_minY;
    }
    // A limit that is switched off passes the inside test and can never cause an outside result.
    // With only a lower limit of 0, a box from -1 to 3 in Z is neither inside nor outside and so
    // crosses.
    const bool insideZ = (!m_clipLower || lo.z >= m_lowerZ) && (!m_clipUpper || hi.z <= m_upperZ);
    const bool outsideZ = (m_clipUpper && lo.z > m_upperZ) || (m_clipLower && hi.z < m_lowerZ);
    // Inside needs all three axes to agree, whereas a single separated axis is enough for outside.
    // The crossing answer is conservative: it says the boxes overlap, not that the geometry itself
    // meets a limit.
    if (insideX && insideY && insideZ) return kInside;
    if (!outsideX && !outsideY && !outsideZ) return kCrossing;
    return kOutside;
}

WzGiConveyorGeometry* WzGiSpatialFilterImpl::pick(Placement placement) const noexcept
{
    WzGiConveyorGeometry* p = placement == kInside     ? m_pInsideDestination
                              : placement == kCrossing ? m_pCrossingDestination
                                                       : m_pOutsideDestination;
    // Null stands for an unconnected output, so callers can skip the forwarding call with a plain
    // pointer test.
    return p == &WzGiEmptyGeometry::kVoid() ? nullptr : p;
}

// The callable draws the primitive into whatever geometry it is given, here the measuring
// connector. The caller does the real forwarding with the returned pointer, which is null when the
// chosen output is unconnected.
template <class Draw>
WzGiConveyorGeometry* WzGiSpatialFilterImpl::route(Draw&& draw)
{
    // The accumulator is reused for every primitive, so without this reset the box would still
    // include earlier ones and drift towards crossing.
    m_pAccumulator->resetExtents(kFilterEmptyBox);
    draw(m_measureConnector.destination());
    WzGeExtents3d box = kFilterEmptyBox;
    m_pAccumulator->getExtents(box);
    return pick(classify(box));
}

// --- measured routing ---------------------------------------------------------------

#define WZ_FILTER_ROUTE(CALL)                                                         \
    if (WzGiConveyorGeometry* pDest = route([&](WzGiConveyorGeometry& g) { g.CALL; })) \
        pDest->CALL;

void WzGiSpatialFilterImpl::plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t fromIndex,
                                      std::uint32_t endIndex)
{
    if (hasContextFlags(kFilterSplitPlines))
    {
        // The whole polyline goes to the simplifier, and the return keeps it from being forwarded
        // a second time as one piece.
        WzGiGeometrySimplifier::plineProc(polyline, pXfm, fromIndex, endIndex);
        return;
    }
    // The macro expands its argument twice, once for measuring and once for forwarding, so the
    // call written here must have no side effects.
    WZ_FILTER_ROUTE(plineProc(polyline, pXfm, fromIndex, endIndex))
}

void WzGiSpatialFilterImpl::polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                         const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion,
                                         std::int64_t baseSubEntMarker)
{
    // Without this test, points with X of 1, NaN and 2 would measure as 1 to 2, pass as inside
    // limits of 0 to 10, and carry the NaN to an output chosen for geometry that needs no
    // clipping.
    if (!filterAllFinite(numPoints, pPoints))
    {
        if (WzGiConveyorGeometry* p = pick(kCrossing))
            p->polylineProc(numPoints, pPoints, pNormal, pExtrusion, baseSubEntMarker);
        return;
    }
    WZ_FILTER_ROUTE(polylineProc(numPoints, pPoints, pNormal, pExtrusion, baseSubEntMarker))
}

void WzGiSpatialFilterImpl::polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                        const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion)
{
    if (!filterAllFinite(numPoints, pPoints))
    {
        if (WzGiConveyorGeometry* p = pick(kCrossing)) p->polygonProc(numPoints, pPoints, pNormal, pExtrusion);
        return;
    }
    WZ_FILTER_ROUTE(polygonProc(numPoints, pPoints, pNormal, pExtrusion))
}

void WzGiSpatialFilterImpl::meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                                     const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                     const WzGiVertexData* pVertexData)
{
    // The cast widens the product before multiplying. A grid of 70000 by 70000 has 4,900,000,000
    // vertices, which would wrap in 32 bits and leave part of the array unchecked.
    if (!filterAllFinite(std::uint64_t(rows) * columns, pVertices))
    {
        if (WzGiConveyorGeometry* p = pick(kCrossing))
            p->meshProc(rows, columns, pVertices, pEdgeData, pFaceData, pVertexData);
        return;
    }
    WZ_FILTER_ROUTE(meshProc(rows, columns, pVertices, pEdgeData, pFaceData, pVertexData))
}

void WzGiSpatialFilterImpl::shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                      std::int32_t faceListSize, const std::int32_t* pFaceList,
                                      const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                      const WzGiVertexData* pVertexData)
{
    // Checks the vertex array without consulting the face list, so a non-finite vertex that no
    // face uses still sends the shell to the crossing output.
    if (!filterAllFinite(numVertices, pVertices))
    {
        if (WzGiConveyorGeometry* p = pick(kCrossing))
            p->shellProc(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData, pVertexData);
        return;
    }
    WZ_FILTER_ROUTE(shellProc(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData, pVertexData))
}

void WzGiSpatialFilterImpl::circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second,
                                          const WzGePoint3d& third, const WzGeVector3d* pExtrusion)
{
    WZ_FILTER_ROUTE(circle3ptProc(first, second, third, pExtrusion))
}

void WzGiSpatialFilterImpl::circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                       const WzGeVector3d* pExtrusion)
{
    WZ_FILTER_ROUTE(circleProc(center, radius, normal, pExtrusion))
}

void WzGiSpatialFilterImpl::circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                                           std::int32_t arcType, const WzGeVector3d* pExtrusion)
{
    WZ_FILTER_ROUTE(circArc3ptProc(start, point, end, arcType, pExtrusion))
}

void WzGiSpatialFilterImpl::circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                        const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                                        const WzGeVector3d* pExtrusion)
{
    WZ_FILTER_ROUTE(circArcProc(center, radius, normal, startVector, sweepAngle, arcType, pExtrusion))
}

void WzGiSpatialFilterImpl::ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides,
                                         std::uint32_t arcType, const WzGeVector3d* pExtrusion)
{
    WZ_FILTER_ROUTE(ellipArcProc(arc, pEndPointOverrides, arcType, pExtrusion))
}

void WzGiSpatialFilterImpl::nurbsProc(const WzGeNurbCurve3d& curve)
{
    if (!hasContextFlags(kFilterNurbsBox))
    {
        WZ_FILTER_ROUTE(nurbsProc(curve))
        return;
    }
    // A curve without control points has nothing to bound or draw, so it is dropped before its
    // bounding block is requested.
    if (curve.numControlPoints() <= 0) return;
    WzGePoint3d lo, hi;
    curve.orthoBoundBlock().getMinMaxPoints(lo, hi);
    // Seeds the accumulator with the curve's own bounding block instead of drawing the curve into
    // it, then reads the box back the same way route() does.
    m_pAccumulator->resetExtents(WzGeExtents3d(lo, hi));
    WzGeExtents3d box = kFilterEmptyBox;
    m_pAccumulator->getExtents(box);
    const Placement placement = classify(box);
    if (placement == kCrossing)
    {
        // Only a crossing curve is worth breaking up; the other two placements already settle the
        // curve as a whole.
        WzGiGeometrySimplifier::nurbsProc(curve);
        return;
    }
    if (WzGiConveyorGeometry* pDest = pick(placement)) pDest->nurbsProc(curve);
}

void WzGiSpatialFilterImpl::textProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                     const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length, bool raw,
                                     const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    if (hasContextFlags(kFilterSplitText))
    {
        WzGiGeometrySimplifier::textProc(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion);
        return;
    }
    WZ_FILTER_ROUTE(textProc(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion))
}

void WzGiSpatialFilterImpl::textProc2(const WzGePoint3d& position, const WzGeVector3d& direction,
                                      const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length, bool raw,
                                      const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion,
                                      const WzGePoint3d* pExtentsBox)
{
    // The negated comparisons reject a reversed box and also one holding NaN, for which every
    // comparison is false. Such text falls back to textProc(), which measures the text itself and
    // may split it.
    if (!pExtentsBox || !(pExtentsBox[0].x <= pExtentsBox[1].x) || !(pExtentsBox[0].y <= pExtentsBox[1].y) ||
        !(pExtentsBox[0].z <= pExtentsBox[1].z))
    {
        textProc(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion);
        return;
    }
    const WzGePoint3d& lo = pExtentsBox[0];
    const WzGePoint3d& hi = pExtentsBox[1];
    // Corners run around the perimeter, so the quad does not cross itself. At position (10, 5)
    // with unit direction along X, unit up vector along Y and a box from (0, 0) to (4, 2), they
    // land at (10, 5), (14, 5), (14, 7) and (10, 7). The vectors are not normalized here, so their
    // lengths scale the box, and its Z values play no part beyond the check above.
    const double corners[4][2] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    WzGePoint3d quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = position + direction * corners[i][0] + upVector * corners[i][1];
    WzGeVector3d normal;
    const WzGeVector3d* pNormal = nullptr;
    // A zero-length extrusion has no direction to normalize, so the normal stays null. The local
    // vector outlives the measuring call that receives its address.
    if (pExtrusion && !pExtrusion->isZeroLength())
    {
        normal = pExtrusion->normal();
        pNormal = &normal;
    }
    // Measures the quad but forwards the original text, which is why the macro, with its single
    // call for both steps, is not used here.
    WzGiConveyorGeometry* pDest = route([&](WzGiConveyorGeometry& g) { g.polygonProc(4, quad, pNormal, pExtrusion); });
    if (pDest) pDest->textProc2(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion, pExtentsBox);
}

void WzGiSpatialFilterImpl::shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                      const WzGeVector3d& upVector, std::int32_t shapeNumber,
                                      const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    if (hasContextFlags(kFilterSplitShapes))
    {
        WzGiGeometrySimplifier::shapeProc(position, direction, upVector, shapeNumber, pStyle, pExtrusion);
        return;
    }
    WZ_FILTER_ROUTE(shapeProc(position, direction, upVector, shapeNumber, pStyle, pExtrusion))
}

void WzGiSpatialFilterImpl::rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                       const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary,
                                       std::uint32_t numBoundaryPoints, bool transparency, double brightness,
                                       double contrast, double fade)
{
    WZ_FILTER_ROUTE(
        rasterProc(origin, u, v, pImage, pBoundary, numBoundaryPoints, transparency, brightness, contrast, fade))
}

void WzGiSpatialFilterImpl::metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                         const WzGiMetafile* pMetafile, bool dcAligned, bool allowClipping)
{
    WZ_FILTER_ROUTE(metafileProc(origin, u, v, pMetafile, dcAligned, allowClipping))
}

void WzGiSpatialFilterImpl::ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                            std::uint32_t faceListSize, const std::int32_t* pFaceList,
                                            const std::uint8_t* pPointTypes, const WzGiFaceData* pFaceData)
{
    WZ_FILTER_ROUTE(ttfPolyDrawProc(numVertices, pVertices, faceListSize, pFaceList, pPointTypes, pFaceData))
}

void WzGiSpatialFilterImpl::polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                          const WzCmEntityColor* pColors, const std::uint32_t* pTransparency,
                                          const WzGeVector3d* pNormals, const WzGeVector3d* pExtrusions,
                                          const std::int64_t* pSubEntMarkers, std::int32_t pointSize)
{
    // The cloud gets one placement and is forwarded whole, so the per-point colors, normals and
    // markers stay matched to their points.
    WZ_FILTER_ROUTE(
        polypointProc(numPoints, pPoints, pColors, pTransparency, pNormals, pExtrusions, pSubEntMarkers, pointSize))
}

void WzGiSpatialFilterImpl::rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step)
{
    // A row is not split at a limit: if its box spans X from 8 to 12 against a maximum of 10, all
    // its dots go to the crossing output.
    WZ_FILTER_ROUTE(rowOfDotsProc(numDots, start, step))
}

void WzGiSpatialFilterImpl::edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform)
{
    WZ_FILTER_ROUTE(edgeProc(edges, pXform))
}

#undef WZ_FILTER_ROUTE

// --- routed without measuring ----------------------------------------------------------

void WzGiSpatialFilterImpl::xlineProc(const WzGePoint3d& first, const WzGePoint3d& second)
{
    // A line without ends has no finite box to compare, so it always counts as crossing, even if
    // it misses the limits altogether.
    if (WzGiConveyorGeometry* p = pick(kCrossing)) p->xlineProc(first, second);
}

void WzGiSpatialFilterImpl::rayProc(const WzGePoint3d& base, const WzGePoint3d& through)
{
    // A ray is unbounded on one side, so it is treated like an endless line.
    if (WzGiConveyorGeometry* p = pick(kCrossing)) p->rayProc(base, through);
}

void WzGiSpatialFilterImpl::xlineDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    if (WzGiConveyorGeometry* p = pick(kCrossing)) p->xlineDirProc(base, direction);
}

void WzGiSpatialFilterImpl::rayDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    if (WzGiConveyorGeometry* p = pick(kCrossing)) p->rayDirProc(base, direction);
}

void WzGiSpatialFilterImpl::boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags)
{
    // When the crossing output is unconnected, the caller's flags are left as they were.
    if (WzGiConveyorGeometry* p = pick(kCrossing)) p->boundaryInfoProc(block, flags);
}

void WzGiSpatialFilterImpl::extentsProc(const WzGeExtents3d& extents, bool transform)
{
    // Goes to the inside output whatever the limits are; the given extents are not compared with
    // them.
    if (WzGiConveyorGeometry* p = pick(kInside)) p->extentsProc(extents, transform);
}
