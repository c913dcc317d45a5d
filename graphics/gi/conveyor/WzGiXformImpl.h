#pragma once
// The transform node. It costs nothing for the identity (its sources feed its
// destination), hands pure translations to the translation node, and keeps
// curves exact: circles and arcs stay circles while the matrix keeps shapes,
// become elliptical arcs when it does not, and become polylines sampled at
// the eye deviation under a perspective matrix. Buffers and scratch curves
// are kept and reused, so steady drawing allocates nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/gi/WzGiShellData.h"
#include "runtime/WzCmEntityColor.h"
#include "graphics/gi/conveyor/WzGiXform.h"

class WzGeCircArc3d;
class WzGeEllipArc3d;
class WzGeNurbCurve3d;

// Kinds of matrix.
enum WzGiXformKind : int
{
    kWzGiXformIdentity = 0,
    kWzGiXformShapePreserving = 1, // orthogonal axes of one length, maybe mirrored
    kWzGiXformScaledOrtho = 2,     // orthogonal axes of unequal lengths
    kWzGiXformSkewed = 3,
    kWzGiXformDegenerate = 4,      // an axis of zero length or two parallel axes
    kWzGiXformTranslation = 5,
};

class WzGiXformImpl : public WzGiConveyorNodeImpl<WzGiXformImpl, WzGiXform>, public WzGiConveyorGeometry
{
public:
    WzGiXformImpl();
    ~WzGiXformImpl() override;

    void setTransform(const WzGeMatrix3d& xfm) override;
    const WzGeMatrix3d& transform() const override { return m_xfm; }
    void setFlattenToXY(bool bFlatten) override { m_bFlattenToXY = bFlatten; }
    bool flattenToXY() const override { return m_bFlattenToXY; }
    // Also hands the destination to the translation node.
    void replaceDestination(WzGiConveyorGeometry& destination) override;

    int kind() const noexcept { return m_kind; }
    bool isMirrored() const noexcept { return m_bMirrored; }
    bool isPerspective() const noexcept { return m_bPerspective; }
    bool isAxisAligned() const noexcept { return m_bAxisAligned; }
    double uniformScale() const noexcept { return m_scale; }
    WzGiXformOptimizer* optimizer() const noexcept { return m_pOptimizer.get(); }

    // Identity: the destination; translation: the translation node.
    WzGiConveyorGeometry& conveyorTarget();

    // --- conveyor geometry ---------------------------------------------------------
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
    void circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third,
                       const WzGeVector3d* pExtrusion) override;
    void circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                    const WzGeVector3d* pExtrusion) override;
    void circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                        std::int32_t arcType, const WzGeVector3d* pExtrusion) override;
    void circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                     const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                     const WzGeVector3d* pExtrusion) override;
    void ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides, std::uint32_t arcType,
                      const WzGeVector3d* pExtrusion) override;
    void nurbsProc(const WzGeNurbCurve3d& curve) override;
    void textProc(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                  const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                  const WzGeVector3d* pExtrusion) override;
    void textProc2(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                   const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                   const WzGeVector3d* pExtrusion, const WzGePoint3d* pTextBox) override;
    void shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                   std::int32_t shapeNumber, const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion) override;
    void rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                    const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                    bool transparency, double brightness, double contrast, double fade) override;
    void metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                      const WzGiMetafile* pMetafile, bool dcAligned, bool allowClipping) override;
    void xlineDirProc(const WzGePoint3d& base, const WzGeVector3d& direction) override;
    void rayDirProc(const WzGePoint3d& base, const WzGeVector3d& direction) override;
    void extentsProc(const WzGeExtents3d& extents, bool bTransform) override;
    std::int32_t queryProc(std::int32_t query, void* pData) override;
    bool ttfCharProc(char16_t ch, const WzGePoint3d& position, const WzGeBoundBlock3d* pBlock) override;
    void ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
                         const std::int32_t* pFaceList, const std::uint8_t* pPointTypes,
                         const WzGiFaceData* pFaceData) override;
    void boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags) override;
    void polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                       const std::uint32_t* pTransparency, const WzGeVector3d* pNormals,
                       const WzGeVector3d* pExtrusions, const std::int64_t* pSubEntMarkers,
                       std::int32_t pointSize) override;
    void rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step) override;
    void edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform) override;

    // Point transforms into the node's buffer (perspective divides, the
    // axis-aligned form takes two products less per coordinate).
    const WzGePoint3d* transformPoints(std::uint32_t count, const WzGePoint3d* pPoints);
    const WzGePoint3d* transformPointsToXY(std::uint32_t count, const WzGePoint3d* pPoints);
    WzGePoint3d transformPoint(const WzGePoint3d& p) const noexcept;
    // Null when the result is exactly zero.
    const WzGeVector3d* transformExtrusion(const WzGeVector3d* pExtrusion);
    // Null when exactly zero; renormalised unless of length exactly 1.
    const WzGeVector3d* transformNormal(const WzGeVector3d* pNormal);
    // A surface normal: by the matrix while it keeps angles, else by its
    // cofactors and of unit length (zero when the surface collapses).
    WzGeVector3d transformNormalVector(const WzGeVector3d& n) const noexcept;

    // Each loop keeps its count and first vertex; the others reverse. A
    // malformed tail is copied unchanged.
    static void reverseFaceLoops(std::int32_t faceListSize, const std::int32_t* pFaceList,
                                 std::vector<std::int32_t>& out);
    // Within each loop edge j of n takes the attributes of edge n - 1 - j.
    template <class T>
    static void reverseEdgeData(std::int32_t faceListSize, const std::int32_t* pFaceList, const T* pIn,
                                std::vector<T>& out);

private:
    void classify();
    void linkOptimizer();
    double eyeDeviationAt(const WzGePoint3d& p) const;
    void transformBlock(const WzGeBoundBlock3d& in, WzGeBoundBlock3d& out) const;
    // The shell's face normals (one per face) and mirrored face list and edge data.
    const WzGiFaceData* transformFaceNormals(std::int32_t faceListSize, const std::int32_t* pFaceList,
                                             const WzGiFaceData* pFaceData);
    const WzGiVertexData* transformVertexNormals(std::uint32_t count, const WzGiVertexData* pVertexData);
    const WzGiEdgeData* reverseEdges(std::int32_t faceListSize, const std::int32_t* pFaceList,
                                     const WzGiEdgeData* pEdgeData);
    void sendSampledCurve(const class WzGeCurve3d& curve, double from, double to, const WzGeVector3d* pNormal,
                          const WzGeVector3d* pExtrusion, bool bClose);
    WzGeCircArc3d& scratchCircle();
    WzGeEllipArc3d& scratchEllipse();
    WzGeNurbCurve3d& scratchNurbs();

    WzGeMatrix3d m_xfm;
    int m_kind = kWzGiXformIdentity;
    double m_scale = 1.0;
    bool m_bMirrored = false;
    bool m_bPerspective = false;
    bool m_bAxisAligned = true;
    bool m_bFlattenToXY = false;
    WzGiXformOptimizerPtr m_pOptimizer;
    int m_optimizerKind = -1;

    std::vector<WzGePoint3d> m_points;
    WzArray<WzGePoint3d> m_samples;
    std::vector<WzGeVector3d> m_vertexNormals;
    std::vector<WzGeVector3d> m_faceNormals;
    std::vector<std::int32_t> m_faceList;
    std::vector<std::int16_t> m_edgeColors;
    std::vector<WzCmEntityColor> m_edgeTrueColors;
    std::vector<WzDbObjectId> m_edgeLayers;
    std::vector<WzDbObjectId> m_edgeLinetypes;
    std::vector<std::int64_t> m_edgeMarkers;
    std::vector<std::uint8_t> m_edgeVisibility;
    WzGeVector3d m_extrusion;
    WzGeVector3d m_normal;
    WzGiFaceData m_faceData;
    WzGiVertexData m_vertexData;
    WzGiEdgeData m_edgeData;
    std::unique_ptr<WzGeCircArc3d> m_pCircle;
    std::unique_ptr<WzGeEllipArc3d> m_pEllipse;
    std::unique_ptr<WzGeNurbCurve3d> m_pNurbs;
};

// Copies a NURBS curve's definition without its fit data into the scratch curve.
void wzGiCopyNurbsWithoutFit(const WzGeNurbCurve3d& source, WzGeNurbCurve3d& target);
