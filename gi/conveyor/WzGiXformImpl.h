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

#include "gi/WzGiShellData.h"
#include "runtime/values/WzCmEntityColor.h"
#include "gi/conveyor/WzGiXform.h"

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
    // Raster images not sent because a perspective matrix shows them edge-on.
    std::uint64_t droppedImages() const noexcept { return m_droppedImages; }
    WzGiXformOptimizer* optimizer() const noexcept { return m_pOptimizer.get(); }

    // Identity: the destination; translation: the translation node.
    WzGiConveyorGeometry& conveyorTarget();

    // --- conveyor geometry ---------------------------------------------------------
    // Every primitive and the extents.
#define WZ_GI_OVERRIDE_RECORDED
#include "gi/WzGiPrimitives.def"
    std::int32_t queryProc(std::int32_t query, void* pData) override;
    bool ttfCharProc(char16_t ch, const WzGePoint3d& position, const WzGeBoundBlock3d* pBlock) override;
    void boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags) override;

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
    void classifyAnew();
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
    std::uint64_t m_droppedImages = 0;
    bool m_bAxisAligned = true;
    bool m_bFlattenToXY = false;
    // The linear part and last row of the transform classified last, kept
    // where its kind does not depend on the translation: a text sets a
    // transform per glyph, alike but for the translation.
    bool m_linearClassified = false;
    double m_classifiedLinear[13] = {};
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
    // The normal m_normal was mapped from (m_normalNone: it mapped to none),
    // kept while the linear part stays as classified: a text's glyphs pass
    // one normal under transforms that differ only in their translation.
    WzGeVector3d m_normalGiven;
    bool m_normalKept = false;
    bool m_normalNone = false;
    WzGiFaceData m_faceData;
    WzGiVertexData m_vertexData;
    WzGiEdgeData m_edgeData;
    std::unique_ptr<WzGeCircArc3d> m_pCircle;
    std::unique_ptr<WzGeEllipArc3d> m_pEllipse;
    std::unique_ptr<WzGeNurbCurve3d> m_pNurbs;
};

// Copies a NURBS curve's definition without its fit data into the scratch curve.
void wzGiCopyNurbsWithoutFit(const WzGeNurbCurve3d& source, WzGeNurbCurve3d& target);
