/*
 * Sorts geometry calls into those the destination can take as they are and those the embedded
 * simplifier must break down first. Extrusion, widths and arc segments send a call to the
 * simplifier, whose results come back through polylineOut and polygonOut and go on to the
 * destination. Raster images are wrapped so that they carry a context shared by the node's images,
 * and wzGiPerspectiveContextOf gets it back from an image through queryProtocol. enable() decides
 * whether sources feed this node or the destination directly.
 */
#include "gi/perspective/WzGiPerspectivePreprocessor.h"

#include <cmath>

#include "gi/WzGiPolyline.h"
#include "gi/perspective/WzGiPerspectivePreprocessorImage.h"
#include "gi/perspective/WzGiPerspectivePreprocessorImpl.h"

WzRxObjectPtr wzGiCreatePerspectivePreprocessor()
{
    return rxCreateCounted<WzGiPerspectivePreprocessorImpl>();
}

namespace
{
// Thickness and widths this small project like none at all.
constexpr double kPerspectiveZeroWidth = 1e-10;

bool perspectiveIsZero(double value)
{
    // Both limits are included: 1e-10 and -1e-10 count as zero, -2e-10 does not.
    return value <= kPerspectiveZeroWidth && value >= -kPerspectiveZeroWidth;
}
}  // namespace

// --- the node ------------------------------------------------------------------------

void WzGiPerspectivePreprocessorImpl::setDrawContext(WzGiConveyorContext* pContext)
{
    // Both bases have a setDrawContext of their own, so each must be told.
    NodeBase::setDrawContext(pContext);
    WzGiGeometrySimplifier::setDrawContext(pContext);
}

void WzGiPerspectivePreprocessorImpl::enable(bool on)
{
    // The flag is set first because conveyorTarget() chooses between this node and the destination
    // by it.
    m_bEnabled = on;
    updateConveyorTarget();
}

bool WzGiPerspectivePreprocessorImpl::passesUnchanged(const WzGiPolyline& polyline, std::uint32_t fromIndex,
                                                      std::uint32_t endIndex)
{
    // A thickness or width that is not a number is not known to be zero.
    if (!perspectiveIsZero(polyline.thickness())) return false;
    if (!perspectiveIsZero(polyline.constantWidth())) return false;
    if (polyline.hasWidth()) return false;
    // The end is exclusive, and 0 stands for the last segment. An open polyline of 5 vertices has
    // 4 segments, a closed one 5. The bound is signed and 64 bits wide so that an open polyline
    // without vertices gives -1 and skips the loop, where an unsigned value would wrap to a huge
    // count.
    std::int64_t bound = endIndex;
    if (endIndex == 0)
        bound = std::int64_t(polyline.numVerts()) - (polyline.isClosed() ? 0 : 1);
    // Only the requested segments matter: an arc in segment 0 does not stop a call that starts at
    // segment 1.
    for (std::int64_t i = fromIndex; i < bound; ++i)
        if (polyline.segType(std::uint32_t(i)) == WzGiPolyline::kArc) return false;
    return true;
}

void WzGiPerspectivePreprocessorImpl::plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm,
                                                std::uint32_t fromIndex, std::uint32_t endIndex)
{
    // The call to the simplifier is qualified by its class, since a plain call would enter this
    // override again without end.
    if (passesUnchanged(polyline, fromIndex, endIndex))
        destinationGeometry().plineProc(polyline, pXfm, fromIndex, endIndex);
    else
        WzGiGeometrySimplifier::plineProc(polyline, pXfm, fromIndex, endIndex);
}

void WzGiPerspectivePreprocessorImpl::polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                                   const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion,
                                                   std::int64_t baseSubEntMarker)
{
    // Only the pointer is tested, so an extrusion of zero length also takes the simplifier's way.
    // Without an extrusion the normal is not passed on, but the marker is.
    if (pExtrusion)
        WzGiGeometrySimplifier::polylineProc(numPoints, pPoints, pNormal, pExtrusion, baseSubEntMarker);
    else
        destinationGeometry().polylineProc(numPoints, pPoints, nullptr, nullptr, baseSubEntMarker);
}

void WzGiPerspectivePreprocessorImpl::polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                                  const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion)
{
    if (pExtrusion)
        WzGiGeometrySimplifier::polygonProc(numPoints, pPoints, pNormal, pExtrusion);
    else
        destinationGeometry().polygonProc(numPoints, pPoints, nullptr, nullptr);
}

void WzGiPerspectivePreprocessorImpl::xlineProc(const WzGePoint3d& first, const WzGePoint3d& second)
{
    destinationGeometry().xlineProc(first, second);
}

void WzGiPerspectivePreprocessorImpl::rayProc(const WzGePoint3d& base, const WzGePoint3d& through)
{
    destinationGeometry().rayProc(base, through);
}

void WzGiPerspectivePreprocessorImpl::meshProc(std::uint32_t rows, std::uint32_t columns,
                                               const WzGePoint3d* pVertices, const WzGiEdgeData* pEdgeData,
                                               const WzGiFaceData* pFaceData, const WzGiVertexData* pVertexData)
{
    // Straight edges stay straight under a projective transform, so the vertices and their edge,
    // face and vertex data need no reduction.
    destinationGeometry().meshProc(rows, columns, pVertices, pEdgeData, pFaceData, pVertexData);
}

void WzGiPerspectivePreprocessorImpl::shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                                std::int32_t faceListSize, const std::int32_t* pFaceList,
                                                const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                                const WzGiVertexData* pVertexData)
{
    destinationGeometry().shellProc(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData,
                                    pVertexData);
}

void WzGiPerspectivePreprocessorImpl::nurbsProc(const WzGeNurbCurve3d& curve)
{
    // A projective transform turns a NURBS curve into another rational one, so the curve need not
    // be broken into a polyline.
    destinationGeometry().nurbsProc(curve);
}

void WzGiPerspectivePreprocessorImpl::rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u,
                                                 const WzGeVector3d& v, const WzGiRasterImage* pImage,
                                                 const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                                                 bool transparency, double brightness, double contrast, double fade)
{
    // Made with the first image and kept for the node's life, so later images share one thread
    // count.
    if (!m_pContext) m_pContext = WzRxObjectImpl<WzGiPerspectivePreprocessorContext>::createObject();
    // Each call makes a new wrapper, and this pointer holds it only until the call returns. A
    // destination that keeps the image longer needs its own reference.
    auto pWrapped = WzRxObjectImpl<WzGiPerspectivePreprocessorImage>::createObject();
    pWrapped->setOriginal(pImage);
    pWrapped->setContext(m_pContext.get());
    destinationGeometry().rasterProc(origin, u, v, pWrapped.get(), pBoundary, numBoundaryPoints, transparency,
                                     brightness, contrast, fade);
}

void WzGiPerspectivePreprocessorImpl::xlineDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    destinationGeometry().xlineDirProc(base, direction);
}

void WzGiPerspectivePreprocessorImpl::rayDirProc(const WzGePoint3d& base, const WzGeVector3d& direction)
{
    destinationGeometry().rayDirProc(base, direction);
}

void WzGiPerspectivePreprocessorImpl::extentsProc(const WzGeExtents3d& extents, bool transform)
{
    destinationGeometry().extentsProc(extents, transform);
}

void WzGiPerspectivePreprocessorImpl::ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                                      std::uint32_t faceListSize, const std::int32_t* pFaceList,
                                                      const std::uint8_t* pPointKinds, const WzGiFaceData* pFaceData)
{
    destinationGeometry().ttfPolyDrawProc(numVertices, pVertices, faceListSize, pFaceList, pPointKinds, pFaceData);
}

void WzGiPerspectivePreprocessorImpl::polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                                    const WzCmEntityColor* pColors,
                                                    const std::uint32_t* pTransparency, const WzGeVector3d* pNormals,
                                                    const WzGeVector3d* pExtrusions,
                                                    const std::int64_t* pSubEntMarkers, std::int32_t pointSize)
{
    // As with polylines, the normals travel only together with extrusions. Colours,
    // transparencies, markers and point size are kept either way.
    if (pExtrusions)
        WzGiGeometrySimplifier::polypointProc(numPoints, pPoints, pColors, pTransparency, pNormals, pExtrusions,
                                              pSubEntMarkers, pointSize);
    else
        destinationGeometry().polypointProc(numPoints, pPoints, pColors, pTransparency, nullptr, nullptr,
                                            pSubEntMarkers, pointSize);
}

void WzGiPerspectivePreprocessorImpl::rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start,
                                                    const WzGeVector3d& step)
{
    for (std::uint32_t i = 0; i < numDots; ++i)
    {
        // Each position is computed from the start, so rounding errors do not add up along the
        // row. A start at x = 0 with step 0.5 and 3 dots gives x = 0, 0.5 and 1, each sent as a
        // polyline of two equal points.
        const WzGePoint3d dot = start + step * double(i);
        const WzGePoint3d pair[2] = {dot, dot};
        polylineProc(2, pair, nullptr, nullptr, -1);
    }
}

void WzGiPerspectivePreprocessorImpl::polylineOut(std::uint32_t count, const WzGePoint3d* pPoints)
{
    // Goes straight to the destination, since the simplifier's output needs no second sorting. It
    // carries no subentity marker, hence -1.
    destinationGeometry().polylineProc(count, pPoints, nullptr, nullptr, -1);
}

void WzGiPerspectivePreprocessorImpl::polygonOut(std::uint32_t count, const WzGePoint3d* pPoints,
                                                 const WzGeVector3d*)
{
    destinationGeometry().polygonProc(count, pPoints, nullptr, nullptr);
}

// --- the images ------------------------------------------------------------------------

WzRxObject* WzGiPerspectivePreprocessorImage::queryProtocol(const WzRxClass* pClass) const
{
    // The object returned for the preprocessor's class is the shared context, not a preprocessor,
    // so a caller must cast it to the context type. It comes with one added reference that the
    // caller has to release. Without a context the answer is null, and the wrapped image is not
    // asked.
    if (pClass == WzGiPerspectivePreprocessor::desc())
    {
        if (!m_pContext) return nullptr;
        m_pContext->lookUpThreadPool();
        m_pContext->addReference();
        return m_pContext.get();
    }
    return WzGiRasterImageWrapper::queryProtocol(pClass);
}

WzRxObjectPtr WzGiPerspectivePreprocessorImage::cloneObject() const
{
    auto pClone = WzRxObjectImpl<WzGiPerspectivePreprocessorImage>::createObject();
    pClone->setOriginal(wrappedImage());
    pClone->setContext(m_pContext.get());
    // The returned pointer takes its own reference before pClone drops the first one on leaving.
    return WzRxObjectPtr(pClone.get());
}

WzGiPerspectivePreprocessorContextPtr wzGiPerspectiveContextOf(const WzRxObject* pImage)
{
    if (!pImage) return {};
    WzRxObject* pFound = pImage->queryProtocol(WzGiPerspectivePreprocessor::desc());
    if (!pFound) return {};
    // Another kind of object may answer for this class, for instance a preprocessor itself. The
    // cast then gives null and so does the result.
    auto* pContext = dynamic_cast<WzGiPerspectivePreprocessorContext*>(pFound);
    WzGiPerspectivePreprocessorContextPtr result(pContext);
    // Gives back the reference queryProtocol added, after result has taken its own. It is released
    // through pFound because pContext is null when the cast failed.
    pFound->releaseReference();
    return result;
}
