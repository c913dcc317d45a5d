#pragma once
// The conveyor geometry at the end of every chain: it accepts every primitive
// and reduces it, within the deviation, to a few output operations of its
// own (polylines, polygons, triangles, shell and mesh faces). Output devices,
// linetypers, clippers, extents and selection nodes derive from it and
// override the outputs they draw natively; whatever they do not override is
// reduced further down to polylineOut.

#include <cstdint>
#include <memory>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "runtime/objects/WzArray.h"

class WzGeCircArc2d;
class WzGeCircArc3d;
class WzGeEllipArc3d;
class WzGeLine2d;
class WzGeLineSeg2d;
class WzGiConveyorContext;
class WzGiDeviation;
class WzGiHatchPattern;
class WzGiMapperItemEntry;
class WzGiShellTraitsApplier;
class WzGiSubEntityTraits;

class WzGiGeometrySimplifier : public WzGiConveyorGeometry
{
public:
    // Bits of flags(); the others belong to subclasses.
    enum Flags : std::uint32_t
    {
        kDrawingText = 0x1,     // text is being drawn through the drawing context
        kFillModeOff = 0x2,     // set by setDrawContext
        kEdgesAlongMinusZ = 0x4,  // set by the hidden-line node on its simplifier
    };
    // Draw flags of the sub-entity traits the simplifier reads or sets.
    enum DrawFlags : std::uint32_t
    {
        kDrawNoEdges = 0x8,
        kDrawFilledWithOutline = 0x10,
        kDrawSecondaryFill = 0x8000,
        kDrawText = 0x100000,
        kDrawPolygon = 0x800000,
        kDrawNoHiddenEdges = 0x1000000,
        kDrawFillModeOverride = 0x2000000,
    };

    WzGiGeometrySimplifier();
    ~WzGiGeometrySimplifier() override;
    WzGiGeometrySimplifier(const WzGiGeometrySimplifier&) = delete;
    WzGiGeometrySimplifier& operator=(const WzGiGeometrySimplifier&) = delete;

    // --- attachment and state --------------------------------------------------------
    void setDrawContext(WzGiConveyorContext* pContext);
    WzGiConveyorContext* drawContext() const noexcept { return m_pContext; }
    WzGiSubEntityTraits* traits() const noexcept { return m_pTraits; }
    std::int32_t renderMode() const noexcept { return m_renderMode; }
    // A node that draws in a mode of its own (selection) sets it after
    // setDrawContext.
    void setRenderMode(std::int32_t mode) noexcept { m_renderMode = mode; }
    std::uint32_t flags() const noexcept { return m_flags; }
    void setFlags(std::uint32_t flags) noexcept { m_flags = flags; }
    std::int64_t selectionMarker() const noexcept { return m_selectionMarker; }

    // Shares the caller's values (five, by kind) and drops the provider.
    void setDeviation(const WzArray<double>& deviations);
    // The provider answers every later request; null falls back to the values.
    void setDeviation(const WzGiDeviation* pProvider) noexcept { m_pDeviationProvider = pProvider; }
    // Provider first, else the value of the kind (WzError 28 past the values).
    // A value that is not a number counts as 0.
    double deviation(std::int32_t kind, const WzGePoint3d& point) const;

    // The vertex list the indexed outputs read.
    void setVertexData(std::uint32_t count, const WzGePoint3d* pVertices,
                       const WzGiVertexData* pAttributes = nullptr) noexcept;
    std::uint32_t vertexCount() const noexcept { return m_vertexCount; }
    const WzGePoint3d* vertexList() const noexcept { return m_pVertexList; }
    const WzGiVertexData* vertexAttributes() const noexcept { return m_pVertexAttributes; }

    // The fill rule shared by closed curves and polygons.
    bool fillDecision(bool& drawOutline, bool& secondaryFill) const;
    bool isFilled() const;
    bool isFilled(bool& drawOutline) const;
    // The rule of shells and meshes: whether faces are filled, and whether
    // edges are drawn and faces filled in the secondary colour.
    bool shellFillDecision(bool& drawEdges, bool& secondaryFill) const;
    bool needsVertexNormals(const WzGiVertexData* pAttributes) const;
    // Per-vertex normals of a rows x columns mesh (both at least 1), averaged
    // over the quads around each vertex, across the seam where the mesh is
    // closed; zero where no quad reaches.
    static void buildMeshVertexNormals(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                                       WzArray<WzGeVector3d>& normals);

    // Cached geometry, created on first use and kept until destruction.
    WzGeLineSeg2d& lineSeg2d();
    WzGeLineSeg2d& lineSeg2d(int index);  // 0 or 1
    WzGeLine2d& line2d(int index);        // 0 to 3
    WzGeCircArc2d& circArc2d();
    WzGeCircArc3d& circArc3d();
    WzGeEllipArc3d& ellipArc3d();

    // The last step of the arcs: open, sector (1) or chord (2) by type.
    void drawArcByType(std::int32_t arcType, const WzGePoint3d& center, WzArray<WzGePoint3d>& points,
                       const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion);
    // The cached arc as a whole circle, filled or outlined.
    void fullCircleOut(const WzGePoint3d& devPoint, const WzGeVector3d& normal, const WzGeVector3d* pExtrusion);
    // Samples of a closed curve, filled or outlined by the fill rule.
    void closedCurveOut(const WzArray<WzGePoint3d>& points, const WzGeVector3d& normal,
                        const WzGeVector3d* pExtrusion);
    // The arc of an arc call: a turn or more either way is the circle once,
    // and the start vector counts by its direction in the arc's plane. False,
    // leaving the arc alone, when a number is not finite.
    static bool arcOfCall(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                          const WzGeVector3d& startVector, double sweepAngle, WzGeCircArc3d& arc);
    // The cached arc through three points, or the points drawn as they are.
    bool arcThroughPoints(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third,
                          const WzGeVector3d* pExtrusion);
    // Arc samples of a wide polyline arc become its band: entry i the outer
    // point, entry 2n - 1 - i the inner one, half-widths interpolated.
    static void buildArcWidthBand(WzArray<WzGePoint3d>& samples, double startWidth, double endWidth, double radius,
                                  const WzGePoint3d& center);

    // --- conveyor primitives ------------------------------------------------------------
    void plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm = nullptr, std::uint32_t fromIndex = 0,
                   std::uint32_t endIndex = 0) override;
    void polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal = nullptr,
                      const WzGeVector3d* pExtrusion = nullptr, std::int64_t baseSubEntMarker = -1) override;
    void polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal = nullptr,
                     const WzGeVector3d* pExtrusion = nullptr) override;
    void xlineProc(const WzGePoint3d&, const WzGePoint3d&) override {}
    void rayProc(const WzGePoint3d&, const WzGePoint3d&) override {}
    void meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                  const WzGiEdgeData* pEdgeData = nullptr, const WzGiFaceData* pFaceData = nullptr,
                  const WzGiVertexData* pVertexData = nullptr) override;
    void shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                   const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData = nullptr,
                   const WzGiFaceData* pFaceData = nullptr, const WzGiVertexData* pVertexData = nullptr) override;
    void circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third,
                       const WzGeVector3d* pExtrusion = nullptr) override;
    void circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                    const WzGeVector3d* pExtrusion = nullptr) override;
    void circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                        std::int32_t arcType = 0, const WzGeVector3d* pExtrusion = nullptr) override;
    void circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                     const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType = 0,
                     const WzGeVector3d* pExtrusion = nullptr) override;
    void ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides = nullptr,
                      std::uint32_t arcType = 0, const WzGeVector3d* pExtrusion = nullptr) override;
    void nurbsProc(const WzGeNurbCurve3d& curve) override;
    void textProc(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                  const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                  const WzGeVector3d* pExtrusion = nullptr) override;
    void textProc2(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                   const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                   const WzGeVector3d* pExtrusion, const WzGePoint3d* pExtentsBox) override;
    void shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                   std::int32_t shapeNumber, const WzGiTextStyle* pStyle,
                   const WzGeVector3d* pExtrusion = nullptr) override;
    // Hands the image to rasterImageOut, then draws its clipped outline as a
    // white filled shell (what a device that paints no pixels shows).
    void rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                    const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                    bool transparency, double brightness, double contrast, double fade) override;
    void metafileProc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const WzGiMetafile*, bool,
                      bool) override {}
    std::int32_t queryProc(std::int32_t, void*) override { return 0; }
    bool ttfCharProc(char16_t, const WzGePoint3d&, const WzGeBoundBlock3d*) override { return false; }
    // Loops with cubic Bezier segments (point kinds as the PolyDraw types).
    void ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
                         const std::int32_t* pFaceList, const std::uint8_t* pPointKinds,
                         const WzGiFaceData* pFaceData = nullptr) override;
    void polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                       const std::uint32_t* pTransparency, const WzGeVector3d* pNormals,
                       const WzGeVector3d* pExtrusions, const std::int64_t* pSubEntMarkers,
                       std::int32_t pointSize) override;
    void rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step) override;
    // A hatch pattern fill of the traits as dashes inside the closed boundary
    // of the curves (one loop); the boundary itself is not drawn.
    void edgeProc(const WzArray<WzGeCurve2d*>& curves, const WzGeMatrix3d* pXform = nullptr) override;

    // --- the simplifier's own outputs --------------------------------------------------
    virtual std::int32_t returnsZeroQuery() { return 0; }
    // True when the word of drawContextFlags lets whole curves through.
    virtual bool acceptsCurvesFor(std::uint32_t drawContextFlags) { return (drawContextFlags & 0x200u) != 0; }
    virtual void indexedPolylineOut(std::uint32_t count, const std::int32_t* pIndices);
    // Devices draw here; selectionMarker() holds the primitive's base marker.
    virtual void polylineOut(std::uint32_t, const WzGePoint3d*) {}
    virtual void polygonOut(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal = nullptr);
    virtual void meshEdgesOut(std::uint32_t rows, std::uint32_t columns, const WzGiEdgeData* pEdgeData,
                              const WzGiFaceData* pFaceData);
    virtual void meshFacesOut(std::uint32_t rows, std::uint32_t columns, const WzGiFaceData* pFaceData);
    virtual void meshQuadOut(const std::int32_t quad[4], const WzGeVector3d* pNormal);
    virtual void shellEdgesOut(std::int32_t faceListSize, const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData,
                               const WzGiFaceData* pFaceData);
    virtual void shellFacesOut(std::int32_t faceListSize, const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData,
                               const WzGiFaceData* pFaceData);
    // entries: integers of the face record and its hole records.
    virtual void shellFaceOut(std::int32_t entries, const std::int32_t* pFace, const WzGeVector3d* pNormal);
    virtual void triangleOut(const std::int32_t indices[3], const WzGeVector3d* pNormal);
    virtual void shellFacesAsPolygonsOut(std::int32_t faceListSize, const std::int32_t* pFaceList,
                                         const WzGiFaceData* pFaceData, std::int32_t largestWhole);
    virtual void facePolygonOut(std::int32_t count, const std::int32_t* pIndices, const std::int32_t* pEdgeIndices,
                                const WzGeVector3d* pNormal);
    // True when drawn; the caller builds the band otherwise.
    virtual bool wideArcOut(const WzGeEllipArc3d&, double) { return false; }
    virtual void rasterImageOut(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const WzGiRasterImage*,
                                bool, double, double, double) {}
    virtual void rasterImageOutEnd() {}
    // The pattern's dashes in every planar loop of the face list, holes
    // included, each in the plane anchored on a coordinate axis so that
    // coplanar faces get continuous lines. A cylinder or sphere mapper
    // entry bends each loop's pattern plane into its texture coordinates
    // (the entry keeps its transforms current, so it is not const).
    virtual void generateShellFill(const WzGiHatchPattern* pPattern, const WzGePoint3d* pVertices,
                                   std::int32_t faceListSize, const std::int32_t* pFaceList,
                                   const WzGiFaceData* pFaceData, WzGiMapperItemEntry* pMapperEntry);

    // Rows of two points (p, p + extrusion) for the pending points of a
    // thick polyline in shaded modes, one selection marker per row.
    void extrudedPolylineAsMesh(const WzArray<WzGePoint3d>& points, const WzGeVector3d& extrusion,
                                std::int64_t baseMarker, bool skipDuplicates);

protected:
    // Face normal of a loop of indices into the current vertex list: cross
    // products summed in two groups by their sense against the first.
    bool faceNormal(std::int32_t count, const std::int32_t* pIndices, WzGeVector3d& normal) const;
    // Projects the face (outer record and holes) into the plane of the normal
    // and hands each triangle of its convex pieces to the receiver.
    template <class Receiver>
    void triangulateFace(std::int32_t entries, const std::int32_t* pFace, const WzGeVector3d& projectionNormal,
                         Receiver&& receiver);
    const WzGePoint3d& vertexAt(std::int32_t index) const;
    // A hatch pattern too dense to draw is told once per drawable.
    void reportHatchTooDense();
    // The chord deviation a NURBS curve (with control points) is sampled at.
    double nurbsDeviation(const WzGeNurbCurve3d& curve) const;

    WzGiConveyorContext* m_pContext = nullptr;
    WzGiSubEntityTraits* m_pTraits = nullptr;
    std::int64_t m_selectionMarker = -1;
    std::uint32_t m_flags = 0;
    std::uint32_t m_vertexCount = 0;
    const WzGePoint3d* m_pVertexList = nullptr;
    const WzGiVertexData* m_pVertexAttributes = nullptr;
    WzArray<WzGePoint2d> m_points2d;
    WzArray<WzGePoint3d> m_arcSamples;
    WzArray<WzGePoint3d> m_gathered;
    const WzGiDeviation* m_pDeviationProvider = nullptr;
    WzArray<double> m_deviations;
    std::int32_t m_renderMode = 0;

private:
    // The second pass over a shell's edges; false when aborted.
    bool drawSilhouetteEdges(std::int32_t faceListSize, const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData,
                             const WzGiFaceData* pFaceData, WzGiShellTraitsApplier& applier);

    struct CachedGeometry;
    std::unique_ptr<CachedGeometry> m_pCached;
    // Scratch of the primitives (curve samples, pending polyline points,
    // extruded points, face lists), reused from call to call.
    WzArray<WzGePoint3d> m_curvePoints;
    WzArray<WzGePoint3d> m_pendingPoints;
    WzArray<WzGePoint3d> m_extruded;
    WzArray<std::int32_t> m_faceList;
    WzArray<std::int64_t> m_meshMarkers;
    // Set while a shell's faces are being output by the defaults.
    bool m_inShellFaces = false;
    const void* m_pTooDenseDrawable = nullptr;
    bool m_tooDenseReported = false;
};
