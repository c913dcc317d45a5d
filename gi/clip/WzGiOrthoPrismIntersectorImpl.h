#pragma once
// The prism intersector node. Lines, rays and polylines are cut exactly;
// curves, shapes and text are tessellated by the simplifier, the pieces
// clipped into a recording, and either the primitive itself (wholly inside)
// or the recording is sent on; polygons and faces are cut in their planes;
// raster images go on with their clip boundaries cut to the prism.

#include <cstdint>
#include <vector>

#include "gi/clip/WzGiClipEnvironment.h"
#include "gi/clip/WzGiOrthoPrismIntersector.h"
#include "gi/recorder/WzGiGeometryRecorder.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"


// Polygons as point lists.
using WzGiPolygonList = std::vector<std::vector<WzGePoint3d>>;

class WzGiOrthoPrismIntersectorImpl
    : public WzGiConveyorNodeImpl<WzGiOrthoPrismIntersectorImpl, WzGiOrthoPrismIntersector>,
      public WzGiGeometrySimplifier
{
    using NodeBase = WzGiConveyorNodeImpl<WzGiOrthoPrismIntersectorImpl, WzGiOrthoPrismIntersector>;

public:
    enum StatusBits : std::uint32_t
    {
        kStatusCut = 8,
    };

    WzGiOrthoPrismIntersectorImpl();
    ~WzGiOrthoPrismIntersectorImpl() override;

    // --- node operations --------------------------------------------------------------
    void set(const WzArray<WzGePoint2d>& boundary, bool clipLower, double lowerZ, bool clipUpper,
             double upperZ) override;
    void set(std::uint32_t numPoints, const WzGePoint2d* pPoints, bool clipLower, double lowerZ, bool clipUpper,
             double upperZ) override;
    void get(WzArray<WzGePoint2d>& boundary, bool& clipLower, double& lowerZ, bool& clipUpper,
             double& upperZ) const override;
    void setDeviationSource(const WzGiDeviation* pDeviation) override { setDeviation(pDeviation); }
    void setDeviationValues(const WzArray<double>& values) override { setDeviation(values); }
    void setDrawContext(WzGiConveyorContext* pContext) override;
    std::uint32_t clipStatus() const override { return m_status; }
    void resetClipStatus() override;
    void replaceDestination(WzGiConveyorGeometry& destination) override { NodeBase::replaceDestination(destination); }
    using WzGiGeometrySimplifier::drawContext;

    // The own geometry while a prism is set, else the destination.
    WzGiConveyorGeometry& conveyorTarget();

    const WzGiClip::Environment& environment() const noexcept { return m_environment; }
    const std::vector<WzGePoint2d>& boundaryPolygon() const noexcept { return m_boundaryPolygon; }
    bool cutByCurveClip() const noexcept { return m_cutByCurveClip; }
    bool cutByFaceClip() const noexcept { return m_cutByFaceClip; }
    // Faces skipped for an index past the vertices, since construction.
    std::uint64_t skippedFaces() const noexcept { return m_skippedFaces; }

    // Cuts a planar polygon by the prism into polygons; with both shell
    // outputs a result with holes comes back as a shell there instead.
    void clipPolygon(std::int32_t numPoints, const WzGePoint3d* pPoints, WzGiPolygonList& out,
                     std::vector<WzGePoint3d>* pShellVertices = nullptr,
                     std::vector<std::int32_t>* pShellFaces = nullptr);
    // The shell against the Z planes alone; false (nothing sent) for a shell
    // with holes that crosses a plane.
    bool clipShellToZRange(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                           const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                           const WzGiVertexData* pVertexData);

    // --- conveyor geometry --------------------------------------------------------------
    // The primitives the list declares, all but those this node keeps.
#define WZ_GI_OrthoPrismIntersector_KEEPS_plineProc WZ_GI_KEEP
#define WZ_GI_OrthoPrismIntersector_KEEPS_textProc2 WZ_GI_KEEP
#define WZ_GI_OrthoPrismIntersector_KEEPS_ttfPolyDrawProc WZ_GI_KEEP
#define WZ_GI_OrthoPrismIntersector_KEEPS_polypointProc WZ_GI_KEEP
#define WZ_GI_OrthoPrismIntersector_KEEPS_rowOfDotsProc WZ_GI_KEEP
#define WZ_GI_OrthoPrismIntersector_KEEPS_edgeProc WZ_GI_KEEP
#define WZ_GI_OVERRIDE_PRIMITIVES OrthoPrismIntersector
#include "gi/WzGiPrimitives.def"
    void boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags) override;
    std::int32_t queryProc(std::int32_t, void*) override { return 0; }
    bool ttfCharProc(char16_t, const WzGePoint3d&, const WzGeBoundBlock3d*) override { return false; }

    // --- simplifier outputs -------------------------------------------------------------
    void polylineOut(std::uint32_t numPoints, const WzGePoint3d* pPoints) override;
    void polygonOut(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal) override;
    void triangleOut(const std::int32_t indices[3], const WzGeVector3d* pNormal) override;

private:
    void setPrism(const WzArray<WzGePoint2d>& boundary, bool clipLower, double lowerZ, bool clipUpper, double upperZ);
    void markCut() noexcept { m_status |= kStatusCut; }
    // The box of the points (swept along the vector) against the prism.
    WzGiClip::Environment::BoxClass classifyPoints(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                                   const WzGeVector3d* pSweep);
    // Lines and rays: the inside parts of P + tD over [r0, r1].
    void clipLine(const WzGePoint3d& p, const WzGeVector3d& d0, double r0, double r1);
    void emitRange(const WzGePoint3d& p, const WzGeVector3d& d0, const WzGeVector3d& d, double r0, double r1);
    void emitSegment(const WzGePoint3d& a, const WzGePoint3d& b);
    // Runs the simplifier's decomposition into the recording, the cut flags
    // cleared first.
    template <class Simplify>
    void record(Simplify&& simplify);
    // Runs the simplifier's decomposition into the recording and sends on
    // the primitive whole (nothing cut) or the recording.
    template <class Simplify, class PassWhole>
    void decompose(Simplify&& simplify, PassWhole&& passWhole);
    void playRecording(std::uint64_t length);

    // Faces.
    // A face with holes or more than four vertices: cut in its plane by the
    // polygon clipper, appended to the output shell.
    void clipComplexFace(std::uint32_t numVertices, const WzGePoint3d* pVertices, const std::int32_t* pFace,
                         std::int32_t entries, const WzGiFaceData* pFaceData, std::int64_t faceIndex,
                         std::vector<WzGePoint3d>& outVertices, std::vector<std::int32_t>& outFaces);
    bool faceWithinPrism(const WzGePoint3d* pVertices, const std::int32_t* pFace, std::int32_t entries);
    void clipShellFaceByFace(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                             const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData,
                             const WzGiFaceData* pFaceData, const WzGiVertexData* pVertexData);

    std::vector<WzGePoint3d> m_pieceBuffer;
    std::vector<WzGePoint3d> m_movedPoints;
    WzGiClip::Environment m_environment;
    WzGeVector3d m_clippedExtrusion;
    std::vector<WzGePoint2d> m_boundaryPolygon;
    bool m_cutByCurveClip = false;
    bool m_cutByFaceClip = false;
    bool m_producedLines = false;
    bool m_producedPolylines = false;
    bool m_producedPolygons = false;
    bool m_producedFaces = false;
    std::uint32_t m_status = 0;
    std::uint64_t m_skippedFaces = 0;
    // Lengths below this count as zero while faces of the current shell are
    // cut: the fixed tolerance, shrunk for a shell smaller than a unit.
    double m_shellTol = 1e-8;
    WzGiGeometryRecorder m_recorder;
    // Scratch of the polygon operations.
    WzGiPolygonList m_polygons;
    std::vector<WzGePoint3d> m_shellVertices;
    std::vector<std::int32_t> m_shellFaces;
    std::vector<std::uint8_t> m_edgeVisibility;
};
