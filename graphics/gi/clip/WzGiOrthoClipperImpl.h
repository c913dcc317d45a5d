/*
 * Declares a conveyor node that is itself a conveyor geometry, so it can offer itself to its
 * sources as the target to draw into. Primitives that arrive at the geometry overrides can leave
 * through two connectors, one leading to the intersector and the other to the filter. Both helpers
 * are held by smart pointers. Changes of destination come in through a nested output that refers
 * back to the node, which keeps the node and its helpers on the same destination.
 */
#pragma once
// The orthogonal clipper: clips to a prism by routing each primitive either
// to a prism intersector (lines, polylines, shells: cheap to cut directly) or
// to a spatial filter in front of it, which drops what lies wholly outside
// the boundary's rectangle and, for a rectangular boundary, sends what lies
// wholly inside straight on.

#include <cstdint>

#include "graphics/gi/clip/WzGiOrthoClipper.h"
#include "graphics/gi/clip/WzGiOrthoPrismIntersector.h"
#include "graphics/gi/clip/WzGiSpatialFilter.h"

// The second base makes the object a geometry in its own right; without it conveyorTarget could
// not return the node while clipping is active.
class WzGiOrthoClipperImpl : public WzGiConveyorNodeImpl<WzGiOrthoClipperImpl, WzGiOrthoClipper>,
                             public WzGiConveyorGeometry
{
    using NodeBase = WzGiConveyorNodeImpl<WzGiOrthoClipperImpl, WzGiOrthoClipper>;

public:
    WzGiOrthoClipperImpl();
    ~WzGiOrthoClipperImpl() override;

    // Each Z value belongs to the flag before it, and the two flags are independent, so the prism
    // may be open below, above or at both ends.
    void setBoundary(const WzArray<WzGePoint2d>& boundary, bool clipLower, double lowerZ, bool clipUpper,
                     double upperZ) override;
    // The same boundary given as a count and a plain pointer, for callers that hold no array.
    void setBoundary(std::uint32_t numPoints, const WzGePoint2d* pPoints, bool clipLower, double lowerZ,
                     bool clipUpper, double upperZ) override;
    // All five values come back through references, in the order in which setBoundary takes them.
    void getBoundary(WzArray<WzGePoint2d>& boundary, bool& clipLower, double& lowerZ, bool& clipUpper,
                     double& upperZ) const override;
    // Deviation can be given as an object to be asked, here, or as an array of fixed values, in
    // the next method.
    void setDeviationSource(const WzGiDeviation* pDeviation) override;
    void setDeviationValues(const WzArray<double>& values) override;
    void setDrawContext(WzGiConveyorContext* pContext) override;
    // Stores the destination without re-linking the sources.
    void setDestination(WzGiConveyorGeometry& destination);

    // The own geometry while clipping is active, else the destination.
    WzGiConveyorGeometry& conveyorTarget();
    bool isClipActive() const;
    // Answers from a stored flag, without looking at the boundary again, so the flag has to be
    // kept in step with the boundary.
    bool isRectangle() const noexcept { return m_bRectangle; }
    bool dropsAll() const noexcept { return m_bDropAll; }
    // The pointer is dereferenced without a test, so the helper must exist before this is called.
    // Constness stops at the smart pointer: a const clipper still hands out an intersector that
    // can be changed.
    WzGiOrthoPrismIntersector& intersector() const noexcept { return *m_pIntersector; }
    // The same conditions hold as for intersector().
    WzGiSpatialFilter& filter() const noexcept { return *m_pFilter; }

    // --- conveyor geometry: routing -----------------------------------------------------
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
                   const WzGeVector3d* pExtrusion, const WzGePoint3d* pExtentsBox) override;
    void shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                   std::int32_t shapeNumber, const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion) override;
    void rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                    const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                    bool transparency, double brightness, double contrast, double fade) override;
    void metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                      const WzGiMetafile* pMetafile, bool dcAligned, bool allowClipping) override;
    void xlineDirProc(const WzGePoint3d& base, const WzGeVector3d& direction) override;
    void rayDirProc(const WzGePoint3d& base, const WzGeVector3d& direction) override;
    void extentsProc(const WzGeExtents3d& extents, bool transform) override;
    // Answered here with 0 for every query; neither the helpers nor the destination are asked.
    std::int32_t queryProc(std::int32_t, void*) override { return 0; }
    // Answers false for every character and passes nothing on to the helpers or the destination.
    bool ttfCharProc(char16_t, const WzGePoint3d&, const WzGeBoundBlock3d*) override { return false; }
    void ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
                         const std::int32_t* pFaceList, const std::uint8_t* pPointTypes,
                         const WzGiFaceData* pFaceData) override;
    // The flags go by reference because stages further along may add bits to them: the prism
    // intersector, for one, sets bit 8 before it passes the call on.
    void boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags) override;
    void polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                       const std::uint32_t* pTransparency, const WzGeVector3d* pNormals,
                       const WzGeVector3d* pExtrusions, const std::int64_t* pSubEntMarkers,
                       std::int32_t pointSize) override;
    void rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step) override;
    void edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform) override;

    // Setting the destination here also re-wires both helpers to it.
    WzGiConveyorOutput& output() override { return m_output; }

private:
    // The output given to the outside. It keeps no destination of its own but reads the node's
    // each time, so the two cannot disagree.
    class DestinationOutput final : public WzGiConveyorOutput
    {
    public:
        // Only binds the reference. That matters because the node creates this member while it is
        // itself still under construction and must not be used yet.
        explicit DestinationOutput(WzGiOrthoClipperImpl& node) noexcept : m_node(node) {}
        void setDestination(WzGiConveyorGeometry& destination) override;
        WzGiConveyorGeometry& destination() const override { return m_node.destinationGeometry(); }

    private:
        // Stays valid for the life of the output, since the output is a member of the node it
        // refers to.
        WzGiOrthoClipperImpl& m_node;
    };

    void rewire();
    // Reads the connector anew on each call, so a re-wired connector takes effect with the next
    // primitive.
    WzGiConveyorGeometry& toIntersector() noexcept { return m_connectorA.destination(); }
    WzGiConveyorGeometry& toFilter() noexcept { return m_connectorB.destination(); }

    // Members are destroyed in reverse order of declaration, so both connectors are gone before
    // these two pointers release their helpers. Keep the helpers declared first.
    WzGiOrthoPrismIntersectorPtr m_pIntersector;
    WzGiSpatialFilterPtr m_pFilter;
    // Leads to the intersector; toIntersector() reads its destination.
    WzGiConveyorConnector m_connectorA;
    // Leads to the filter; toFilter() reads its destination.
    WzGiConveyorConnector m_connectorB;
    // Both flags start false: until a boundary says otherwise, the node claims neither a rectangle
    // nor an empty region.
    bool m_bRectangle = false;
    bool m_bDropAll = false;
    // The initializer passes the unfinished node, which is allowed because the output's
    // constructor merely stores the reference.
    DestinationOutput m_output{*this};
};

// Returns the general object pointer, so the caller has to convert it to the clipper interface.
WzRxObjectPtr wzGiCreateOrthoClipper();
