/*
 * Shifts the primitives of a conveyor by a fixed vector, a cheaper job than a full matrix since
 * only positions change. The class is a node and a geometry at once, so it can be the target of
 * its own sources or stand in for the geometry of the transform node it is attached to. The owner
 * pointer decides whose connection points are shown, and the active flag decides whether a node on
 * its own takes part or is bypassed. The protected state is small: one vector, plus working
 * storage for points and curves.
 */
#pragma once
// The translation node: moves every point by one vector and leaves
// directions, normals, radii and angles alone. On its own it is a node with
// its own connections; attached to a transform node it borrows that node's
// connections and takes its geometry while the matrix is a pure translation.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/gi/conveyor/WzGiXform.h"

// Declared only, as the header needs no more than pointers and references to them. The unique_ptr
// members below need the full types wherever they are destroyed.
class WzGeEllipArc3d;
class WzGeNurbCurve3d;

class WzGiTranslationXformImpl : public WzGiConveyorNodeImpl<WzGiTranslationXformImpl, WzGiTranslationXform>,
                                 public WzGiConveyorGeometry
{
    using NodeBase = WzGiConveyorNodeImpl<WzGiTranslationXformImpl, WzGiTranslationXform>;

public:
    WzGiTranslationXformImpl();
    // Has to be defined where WzGeEllipArc3d and WzGeNurbCurve3d are complete; a destructor
    // defaulted in this header could not delete the two held objects.
    ~WzGiTranslationXformImpl() override;

    // While attached, the owner's connection points.
    WzGiConveyorInput& input() override { return m_pOwner ? m_pOwner->input() : NodeBase::input(); }
    // Tested on every call, as in input(), so both ends switch together when the owner changes. A
    // reference fetched before attaching still names the node's own output.
    WzGiConveyorOutput& output() override { return m_pOwner ? m_pOwner->output() : NodeBase::output(); }

    bool setTransform(const WzGeMatrix3d& xfm) override;
    WzGeMatrix3d transform() const override;
    void attachTo(WzGiXform* pOwner) override;
    WzGiConveyorGeometry& optimizedGeometry() override;
    bool setTranslation(const WzGeVector3d& translation) override;
    // Refers to the member itself, so a reference that is kept shows later changes of the vector.
    const WzGeVector3d& translation() const override { return m_t; }

    bool isActive() const noexcept { return m_bActive; }
    WzGiXform* owner() const noexcept { return m_pOwner; }
    // On its own: itself while active, else the destination.
    WzGiConveyorGeometry& conveyorTarget();

    // --- conveyor geometry ---------------------------------------------------------
    void plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t fromIndex,
                   std::uint32_t endIndex) override;
    // Points move while pNormal and pExtrusion are directions and stay: with a vector of (10, 0,
    // 0) the point (1, 2, 3) becomes (11, 2, 3), and a normal (0, 0, 1) remains as it is.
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
    // Only the center is a position here. Radius, normal, start vector and sweep angle describe
    // the arc relative to it and hold unchanged after a move.
    void circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                     const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                     const WzGeVector3d* pExtrusion) override;
    void ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides, std::uint32_t arcType,
                      const WzGeVector3d* pExtrusion) override;
    void nurbsProc(const WzGeNurbCurve3d& curve) override;
    void textProc(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                  const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                  const WzGeVector3d* pExtrusion) override;
    // The text box is given in text space, so it is the position that carries the move.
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
    // Only the base moves. Adding the vector to the direction as well would tilt the line, whereas
    // xlineProc has to move both of its points to keep the direction.
    void xlineDirProc(const WzGePoint3d& base, const WzGeVector3d& direction) override;
    void rayDirProc(const WzGePoint3d& base, const WzGeVector3d& direction) override;
    // With bTransform false the box is not to be moved.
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
    // The step is a difference between dots, so moving the start moves the whole row: start (0, 0,
    // 0), step (1, 0, 0) and vector (0, 5, 0) give dots at (0, 5, 0), (1, 5, 0) and so on.
    void rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step) override;
    // The edges are two-dimensional curves and cannot hold a shift in z; the matrix can.
    void edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform) override;

private:
    // m_points is the one point array this class keeps, so treat the result as good only until the
    // next call.
    const WzGePoint3d* moved(std::uint32_t count, const WzGePoint3d* pPoints);
    // Returns a new point and leaves the caller's alone, since incoming points are only read: (1,
    // 2, 3) with m_t (10, 0, -3) gives (11, 2, 0).
    WzGePoint3d moved(const WzGePoint3d& p) const noexcept { return {p.x + m_t.x, p.y + m_t.y, p.z + m_t.z}; }
    void movedBlock(const WzGeBoundBlock3d& in, WzGeBoundBlock3d& out) const;
    void detach();

    // False at first, so a new node on its own is bypassed and its sources feed the destination
    // directly.
    bool m_bActive = false;
    WzGeVector3d m_t;
    // Null while the node stands on its own. The pointer does not own the transform node, so it
    // has to be cleared before that node goes away; input() and output() would otherwise follow
    // it.
    WzGiXform* m_pOwner = nullptr;
    std::vector<WzGePoint3d> m_points;
    std::unique_ptr<WzGeEllipArc3d> m_pEllipse;
    std::unique_ptr<WzGeNurbCurve3d> m_pNurbs;
};
