#include "gi/conveyor/WzGiTranslationXformImpl.h"

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/conveyor/WzGiXformImpl.h"

namespace
{
constexpr double kTranslationTolSq = 1e-20; // (1e-10)^2
}

WzGiTranslationXformImpl::WzGiTranslationXformImpl() = default;

WzGiTranslationXformImpl::~WzGiTranslationXformImpl() = default;

WzGiConveyorGeometry& WzGiTranslationXformImpl::conveyorTarget()
{
    if (m_bActive) return *this;
    return destinationGeometry();
}

void WzGiTranslationXformImpl::detach()
{
    m_pOwner = nullptr;
}

bool WzGiTranslationXformImpl::setTransform(const WzGeMatrix3d& xfm)
{
    return setTranslation(xfm.translation());
}

WzGeMatrix3d WzGiTranslationXformImpl::transform() const
{
    return WzGeMatrix3d::translation(m_t);
}

void WzGiTranslationXformImpl::attachTo(WzGiXform* pOwner)
{
    m_pOwner = pOwner;
    if (pOwner)
    {
        m_t = pOwner->transform().translation();
        m_bActive = true;
        return;
    }
    m_bActive = false;
    updateConveyorTarget();
}

WzGiConveyorGeometry& WzGiTranslationXformImpl::optimizedGeometry()
{
    if (m_pOwner) replaceDestination(m_pOwner->output().destination());
    return *this;
}

bool WzGiTranslationXformImpl::setTranslation(const WzGeVector3d& translation)
{
    detach();
    m_t = translation;
    m_bActive = m_t.lengthSqrd() > kTranslationTolSq;
    updateConveyorTarget();
    return m_bActive;
}

const WzGePoint3d* WzGiTranslationXformImpl::moved(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (!pPoints || !count) return pPoints;
    if (m_points.size() < count) m_points.resize(count);
    WzGePoint3d* pOut = m_points.data();
    const double tx = m_t.x, ty = m_t.y, tz = m_t.z;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        pOut[i].x = pPoints[i].x + tx;
        pOut[i].y = pPoints[i].y + ty;
        pOut[i].z = pPoints[i].z + tz;
    }
    return pOut;
}

void WzGiTranslationXformImpl::movedBlock(const WzGeBoundBlock3d& in, WzGeBoundBlock3d& out) const
{
    out = in;
    out.transformBy(WzGeMatrix3d::translation(m_t));
}

void WzGiTranslationXformImpl::plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm,
                                         std::uint32_t fromIndex, std::uint32_t endIndex)
{
    WzGeMatrix3d m = WzGeMatrix3d::translation(m_t);
    if (pXfm) m = m * *pXfm;
    destinationGeometry().plineProc(polyline, &m, fromIndex, endIndex);
}

void WzGiTranslationXformImpl::polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                            const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion,
                                            std::int64_t baseSubEntMarker)
{
    destinationGeometry().polylineProc(numPoints, moved(numPoints, pPoints), pNormal, pExtrusion, baseSubEntMarker);
}

void WzGiTranslationXformImpl::polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                           const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion)
{
    destinationGeometry().polygonProc(numPoints, moved(numPoints, pPoints), pNormal, pExtrusion);
}

void WzGiTranslationXformImpl::xlineProc(const WzGePoint3d& first, const WzGePoint3d& second)
{
    destinationGeometry().xlineProc(moved(first), moved(second));
}

void WzGiTranslationXformImpl::rayProc(const WzGePoint3d& base, const WzGePoint3d& through)
{
    destinationGeometry().rayProc(moved(base), moved(through));
}

void WzGiTranslationXformImpl::meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                                        const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                        const WzGiVertexData* pVertexData)
{
    const std::uint64_t n = std::uint64_t(rows) * columns;
    if (n > 0xFFFFFFFFu) return;
    destinationGeometry().meshProc(rows, columns, moved(std::uint32_t(n), pVertices), pEdgeData, pFaceData,
                                   pVertexData);
}

void WzGiTranslationXformImpl::shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                         std::int32_t faceListSize, const std::int32_t* pFaceList,
                                         const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                         const WzGiVertexData* pVertexData)
{
    destinationGeometry().shellProc(numVertices, moved(numVertices, pVertices), faceListSize, pFaceList, pEdgeData,
                                    pFaceData, pVertexData);
}

void WzGiTranslationXformImpl::ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                               std::uint32_t faceListSize, const std::int32_t* pFaceList,
                                               const std::uint8_t* pPointTypes, const WzGiFaceData* pFaceData)
{
    destinationGeometry().ttfPolyDrawProc(numVertices, moved(numVertices, pVertices), faceListSize, pFaceList,
                                          pPointTypes, pFaceData);
}

void WzGiTranslationXformImpl::circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second,
                                             const WzGePoint3d& third, const WzGeVector3d* pExtrusion)
{
    destinationGeometry().circle3ptProc(moved(first), moved(second), moved(third), pExtrusion);
}

void WzGiTranslationXformImpl::circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                          const WzGeVector3d* pExtrusion)
{
    destinationGeometry().circleProc(moved(center), radius, normal, pExtrusion);
}

void WzGiTranslationXformImpl::circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point,
                                              const WzGePoint3d& end, std::int32_t arcType,
                                              const WzGeVector3d* pExtrusion)
{
    destinationGeometry().circArc3ptProc(moved(start), moved(point), moved(end), arcType, pExtrusion);
}

void WzGiTranslationXformImpl::circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                           const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                                           const WzGeVector3d* pExtrusion)
{
    destinationGeometry().circArcProc(moved(center), radius, normal, startVector, sweepAngle, arcType, pExtrusion);
}

void WzGiTranslationXformImpl::ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides,
                                            std::uint32_t arcType, const WzGeVector3d* pExtrusion)
{
    if (!m_pEllipse) m_pEllipse = std::make_unique<WzGeEllipArc3d>();
    *m_pEllipse = arc;
    m_pEllipse->setCenter(moved(arc.center()));
    WzGePoint3d ends[2];
    if (pEndPointOverrides)
    {
        ends[0] = moved(pEndPointOverrides[0]);
        ends[1] = moved(pEndPointOverrides[1]);
    }
    destinationGeometry().ellipArcProc(*m_pEllipse, pEndPointOverrides ? ends : nullptr, arcType, pExtrusion);
}

void WzGiTranslationXformImpl::nurbsProc(const WzGeNurbCurve3d& curve)
{
    if (!m_pNurbs) m_pNurbs = std::make_unique<WzGeNurbCurve3d>();
    wzGiCopyNurbsWithoutFit(curve, *m_pNurbs);
    m_pNurbs->transformBy(WzGeMatrix3d::translation(m_t));
    destinationGeometry().nurbsProc(*m_pNurbs);
}

void WzGiTranslationXformImpl::textProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                        const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length,
                                        bool raw, const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    destinationGeometry().textProc(moved(position), direction, upVector, pMsg, length, raw, pStyle, pExtrusion);
}

void WzGiTranslationXformImpl::textProc2(const WzGePoint3d& position, const WzGeVector3d& direction,
                                         const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length,
                                         bool raw, const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion,
                                         const WzGePoint3d* pTextBox)
{
    destinationGeometry().textProc2(moved(position), direction, upVector, pMsg, length, raw, pStyle, pExtrusion,
                                    pTextBox);
}

void WzGiTranslationXformImpl::shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                         const WzGeVector3d& upVector, std::int32_t shapeNumber,
                                         const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    destinationGeometry().shapeProc(moved(position), direction, upVector, shapeNumber, pStyle, pExtrusion);
}

void WzGiTranslationXformImpl::rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                          const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary,
                                          std::uint32_t numBoundaryPoints, bool transparency, double brightness,
                                          double contrast, double fade)
{
    destinationGeometry().rasterProc(moved(origin), u, v, pImage, pBoundary, numBoundaryPoints, transparency,
                                     brightness, contrast, fade);
}

void WzGiTranslationXformImpl::metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u,
                                            const WzGeVector3d& v, const WzGiMetafile* pMetafile, bool dcAligned,
                                            bool allowClipping)
{
    destinationGeometry().metafileProc(moved(origin), u, v, pMetafile, dcAligned, allowClipping);
}

void WzGiTranslationXformImpl::xlineDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    destinationGeometry().xlineDirProc(moved(base), direction);
}

void WzGiTranslationXformImpl::rayDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    destinationGeometry().rayDirProc(moved(base), direction);
}

void WzGiTranslationXformImpl::extentsProc(const WzGeExtents3d& extents, bool bTransform)
{
    // An empty box stays empty.
    if (!bTransform || !extents.isValidExtents())
    {
        destinationGeometry().extentsProc(extents, bTransform);
        return;
    }
    destinationGeometry().extentsProc(WzGeExtents3d(moved(extents.minPoint()), moved(extents.maxPoint())), bTransform);
}

std::int32_t WzGiTranslationXformImpl::queryProc(std::int32_t query, void* pData)
{
    return destinationGeometry().queryProc(query, pData);
}

bool WzGiTranslationXformImpl::ttfCharProc(char16_t ch, const WzGePoint3d& position, const WzGeBoundBlock3d* pBlock)
{
    if (!pBlock) return destinationGeometry().ttfCharProc(ch, moved(position), nullptr);
    WzGeBoundBlock3d block;
    movedBlock(*pBlock, block);
    return destinationGeometry().ttfCharProc(ch, moved(position), &block);
}

void WzGiTranslationXformImpl::boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags)
{
    if (!m_bActive)
    {
        destinationGeometry().boundaryInfoProc(block, flags);
        return;
    }
    WzGeBoundBlock3d out;
    movedBlock(block, out);
    flags |= 1u;
    destinationGeometry().boundaryInfoProc(out, flags);
}

void WzGiTranslationXformImpl::polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                             const WzCmEntityColor* pColors, const std::uint32_t* pTransparency,
                                             const WzGeVector3d* pNormals, const WzGeVector3d* pExtrusions,
                                             const std::int64_t* pSubEntMarkers, std::int32_t pointSize)
{
    destinationGeometry().polypointProc(numPoints, moved(numPoints, pPoints), pColors, pTransparency, pNormals,
                                        pExtrusions, pSubEntMarkers, pointSize);
}

void WzGiTranslationXformImpl::rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start,
                                             const WzGeVector3d& step)
{
    destinationGeometry().rowOfDotsProc(numDots, moved(start), step);
}

void WzGiTranslationXformImpl::edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform)
{
    WzGeMatrix3d m = WzGeMatrix3d::translation(m_t);
    if (pXform) m = m * *pXform;
    destinationGeometry().edgeProc(edges, &m);
}

WzRxObjectPtr wzGiCreateTranslationXform()
{
    return rxCreateCounted<WzGiTranslationXformImpl>();
}
