#pragma once
// The perspective preprocessor node. While enabled, lines, polylines,
// polygons, meshes, shells and NURBS curves pass on unchanged; circles, arcs,
// ellipses, text, shapes, edges and thick, wide or arc-bearing polylines go
// through the embedded simplifier, which reduces them to polylines and faces
// at the current deviation; raster images pass on wrapped with the node's
// shared context. While disabled its sources feed the destination straight.

#include <cstdint>

#include "gi/perspective/WzGiPerspectivePreprocessor.h"
#include "gi/perspective/WzGiPerspectivePreprocessorContext.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"

class WzGiPerspectivePreprocessorImpl
    : public WzGiConveyorNodeImpl<WzGiPerspectivePreprocessorImpl, WzGiPerspectivePreprocessor>,
      public WzGiGeometrySimplifier
{
    using NodeBase = WzGiConveyorNodeImpl<WzGiPerspectivePreprocessorImpl, WzGiPerspectivePreprocessor>;

public:
    WzGiPerspectivePreprocessorImpl() = default;

    WzGiConveyorGeometry& conveyorTarget()
    {
        return m_bEnabled ? static_cast<WzGiConveyorGeometry&>(*this) : destinationGeometry();
    }

    void setDeviationSource(const WzGiDeviation* pDeviation) override { setDeviation(pDeviation); }
    void setDeviationValues(const WzArray<double>& values) override { setDeviation(values); }
    void setDrawContext(WzGiConveyorContext* pContext) override;
    // Re-points every source, even when the flag does not change.
    void enable(bool on) override;
    bool isEnabled() const override { return m_bEnabled; }
    void replaceDestination(WzGiConveyorGeometry& destination) override { NodeBase::replaceDestination(destination); }
    using WzGiGeometrySimplifier::drawContext;
    // Null until the first raster image passed.
    WzGiPerspectivePreprocessorContext* context() const noexcept { return m_pContext.get(); }

    // --- conveyor geometry (only while enabled) ---------------------------------------
    void plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t fromIndex,
                   std::uint32_t endIndex) override;
    void polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                      const WzGeVector3d* pExtrusion, std::int64_t baseSubEntMarker) override;
    void polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                     const WzGeVector3d* pExtrusion) override;
    void xlineProc(const WzGePoint3d& first, const WzGePoint3d& second) override;
    void rayProc(const WzGePoint3d& base, const WzGePoint3d& through) override;
    void meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                  const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                  const WzGiVertexData* pVertexData) override;
    void shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                   const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                   const WzGiVertexData* pVertexData) override;
    void nurbsProc(const WzGeNurbCurve3d& curve) override;
    void rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                    const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                    bool transparency, double brightness, double contrast, double fade) override;
    void metafileProc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const WzGiMetafile*, bool,
                      bool) override
    {
    }
    void xlineDirProc(const WzGePoint3d& base, const WzGeVector3d& direction) override;
    void rayDirProc(const WzGePoint3d& base, const WzGeVector3d& direction) override;
    void extentsProc(const WzGeExtents3d& extents, bool transform) override;
    std::int32_t queryProc(std::int32_t, void*) override { return 0; }
    bool ttfCharProc(char16_t, const WzGePoint3d&, const WzGeBoundBlock3d*) override { return false; }
    void ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
                         const std::int32_t* pFaceList, const std::uint8_t* pPointKinds,
                         const WzGiFaceData* pFaceData) override;
    void boundaryInfoProc(const WzGeBoundBlock3d&, std::uint32_t&) override {}
    void polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                       const std::uint32_t* pTransparency, const WzGeVector3d* pNormals,
                       const WzGeVector3d* pExtrusions, const std::int64_t* pSubEntMarkers,
                       std::int32_t pointSize) override;
    void rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step) override;

    // --- what the simplifier makes ------------------------------------------------------
    void polylineOut(std::uint32_t count, const WzGePoint3d* pPoints) override;
    void polygonOut(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal) override;

    // True when the polyline call can pass on as it is: no thickness, no
    // widths, no arc in the requested segments.
    static bool passesUnchanged(const WzGiPolyline& polyline, std::uint32_t fromIndex, std::uint32_t endIndex);

private:
    WzGiPerspectivePreprocessorContextPtr m_pContext;
    bool m_bEnabled = true;
};
