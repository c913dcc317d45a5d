#pragma once
// The last stage of the raster device's conveyor: every primitive the views
// produce ends here. Lines, outlines, fills, extruded polylines and clips
// are drawn through the render surface's GDI+ operations into the image;
// wide plot lines, typed outlines, gradient shells, metafiles and owner-draw
// objects go to GDI, which reaches a device context only when the device has
// one (a conversion never does: its wide lines and gradient shells go into
// the image through the render surface too). Before a filled polygon is
// painted, the class of the drawable decides whether it is filled, blanked,
// left to the simplifier or dropped.
//
// The object also keeps the GDI drawing state of a paint: colour, pen,
// brush, fill style, linetype, fading and the clip stack, with every colour,
// lineweight, fill and clip passed on to the render surface.

#include <cstdint>
#include <vector>

#include "gi/plotgen/WzGiPlotGenerator.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "platform/gdi/WzGdi.h"

class CIMGRenderSurface;
class WzGsView;
class WzRxClass;

class HvGiGDIGeometryPDF : public WzGiGeometrySimplifier, public WzGiPlotGenerator::PolylineOut
{
public:
    // Fill styles of setFillStyle.
    enum FillStyle : std::int32_t
    {
        kFillSolid = 64,
        kFillNone = 73,
        kFillDiagonalPattern = 74,
    };
    // The linetype of a dotted cosmetic pen.
    static constexpr std::int32_t kDottedLinetype = 32;
    // Gradient triangles reaching this far past the output rectangle are cut.
    static constexpr std::int32_t kGradientMargin = 4000;
    // Triangles per gradient call on a raster printer.
    static constexpr std::uint32_t kGradientBatch = 2500;

    HvGiGDIGeometryPDF();
    ~HvGiGDIGeometryPDF() override;
    // The deviation of every kind the device reduces curves with, in pixels.
    static WzArray<double> deviationValues();

    // --- what the device and the view set ------------------------------------------
    void setRenderContext(CIMGRenderSurface* pSurface) noexcept { m_pRenderContext = pSurface; }
    CIMGRenderSurface* renderContext() const noexcept { return m_pRenderContext; }
    void setCurrentView(const WzGsView* pView) noexcept { m_pCurrentView = pView; }
    const WzGsView* currentView() const noexcept { return m_pCurrentView; }
    // Left x, high y, right x, low y in device pixels.
    void setOutputRect(std::int32_t left, std::int32_t high, std::int32_t right, std::int32_t low) noexcept;
    void setTrueTypeText(bool on) noexcept { m_trueTypeText = on; }
    bool trueTypeText() const noexcept { return m_trueTypeText; }
    void setDragging(bool on) noexcept { m_dragging = on; }
    bool dragging() const noexcept { return m_dragging; }
    void setReducedOutput(bool on) noexcept { m_reducedOutput = on; }
    bool reducedOutput() const noexcept { return m_reducedOutput; }
    // Whether points get a lineweight, cap and join styles (2 = round).
    void setLineweightStyle(bool points, std::int32_t capStyle, std::int32_t joinStyle) noexcept;
    bool nonRoundStyle() const noexcept { return m_nonRoundStyle; }
    bool fillFlag() const noexcept { return m_fillFlag; }
    bool gradientFillAvailable() const noexcept { return m_gradientFillAvailable; }

    // --- GDI drawing state of a paint ----------------------------------------------
    void attachDc(wz::gdi::Handle dc);
    void releaseGdiObjects();
    wz::gdi::Handle dc() const noexcept { return m_dc; }
    void setPalette(const std::uint32_t* pPalette, std::uint16_t size) noexcept;
    void setColor(std::uint32_t colorRef);
    void setColorIndex(std::uint16_t index);
    // The index whose pen width lines take, the colour left as it is.
    void setPenColorIndex(std::uint16_t index) noexcept;
    void setEntityColor(const WzCmEntityColor& color);
    void setLineweight(std::int32_t lineweight);
    void setLinetype(std::int32_t linetype);
    void setCapStyle(std::int32_t style);
    void setJoinStyle(std::int32_t style);
    void setFillStyle(std::int32_t style);
    void setBackgroundMode(std::int32_t mode);
    void setFading(bool on, std::uint8_t factor, std::uint32_t colorRef) noexcept;
    wz::gdi::Handle createPen();
    void selectPenAndBrush(bool plain);
    // Clips: first corner (left, low y), second corner (right, high y).
    void pushClipRect(std::int32_t left, std::int32_t low, std::int32_t right, std::int32_t high);
    // Rectangles as left, low y, right, high y.
    void setClipRegions(std::uint32_t count, const std::int32_t* pRects);
    void setClipPolygons(std::uint32_t pointCount, const WzGePoint3d* pPoints, const std::int32_t* pCounts,
                         std::uint32_t polygonCount);
    void popClip();

    std::uint32_t penStyle() const noexcept { return m_penStyle; }
    std::int32_t penWidth() const noexcept { return m_penWidth; }
    std::uint32_t penColor() const noexcept { return m_penBrush.color; }
    const wz::gdi::LogBrush& brushStyle() const noexcept { return m_brushStyle; }
    const std::uint32_t* dashPattern() const noexcept { return m_pDashPattern; }
    std::uint32_t dashCount() const noexcept { return m_dashCount; }
    std::int32_t linetype() const noexcept { return m_linetype; }
    std::int32_t fillStyle() const noexcept { return m_fillStyle; }
    std::int32_t backgroundMode() const noexcept { return m_backgroundMode; }
    bool penSelected() const noexcept { return m_penSelected; }
    bool brushSelected() const noexcept { return m_brushSelected; }
    std::size_t savedDcCount() const noexcept { return m_savedDcStack.size(); }
    wz::gdi::Handle widePen() const noexcept { return m_widePen; }

    // --- primitives -------------------------------------------------------------------
    void polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal = nullptr,
                      const WzGeVector3d* pExtrusion = nullptr, std::int64_t baseSubEntMarker = -1) override;
    void polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal = nullptr,
                     const WzGeVector3d* pExtrusion = nullptr) override;
    void meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                  const WzGiEdgeData* pEdgeData = nullptr, const WzGiFaceData* pFaceData = nullptr,
                  const WzGiVertexData* pVertexData = nullptr) override;
    void plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm = nullptr, std::uint32_t fromIndex = 0,
                   std::uint32_t endIndex = 0) override;
    void shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                   const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData = nullptr,
                   const WzGiFaceData* pFaceData = nullptr, const WzGiVertexData* pVertexData = nullptr) override;
    // Drawn into the image through GDI+ (a converter has no device context
    // for the GDI path), with its brightness, contrast and fade applied.
    void rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                    const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                    bool transparency, double brightness, double contrast, double fade) override;

    void metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                      const WzGiMetafile* pMetafile, bool, bool) override;
    void ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
                         const std::int32_t* pFaceList, const std::uint8_t* pPointKinds,
                         const WzGiFaceData* pFaceData = nullptr) override;
    void polylineOut(std::uint32_t count, const WzGePoint3d* pPoints) override;
    // Answers kWzGiQueryStrokesInBox from the image drawn into.
    std::int32_t queryProc(std::int32_t query, void* pResult) override;
    void polygonOut(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal = nullptr) override;
    void shellFacesOut(std::int32_t faceListSize, const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData,
                       const WzGiFaceData* pFaceData) override;
    void shellFaceOut(std::int32_t entries, const std::int32_t* pFace, const WzGeVector3d* pNormal) override;
    void triangleOut(const std::int32_t indices[3], const WzGeVector3d* pNormal) override;

    bool outputWidePolyline(const WzGePoint3d* pPoints, std::uint32_t count, std::int32_t capStyle,
                            std::int32_t joinStyle, double width) override;

    // The metafile's bytes for drawMetafile; null or empty draws nothing.
    void drawMetafileBytes(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                           const std::uint8_t* pBytes, std::size_t size);
    // Owner-draw objects need a device context; without one nothing is drawn.
    // True when the object was handed to the context. Every request is
    // counted (ownerDrawRequests), and the device place of the last kept.
    bool drawOwnerDrawObject(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v, bool check);
    std::uint32_t ownerDrawRequests() const noexcept { return m_ownerDrawRequests; }
    const WzGePoint3d& lastOwnerDrawOrigin() const noexcept { return m_lastOwnerDrawOrigin; }
    void flushGradientTriangles();
    const std::vector<wz::gdi::TriVertex>& gradientVertices() const noexcept { return m_gradientVertices; }
    const std::vector<wz::gdi::GradientTriangle>& gradientTriangles() const noexcept { return m_gradientTriangles; }
    std::uint32_t gradientFillCalls() const noexcept { return m_gradientFillCalls; }

    // 0 fill, 1 to the simplifier, 2 fill with the background, 3 mask a
    // wipeout (with the background too).
    int filterByClassName(bool fillFlag);
    // Whether the fill being drawn masks in the background colour: a
    // wipeout's, or any fill with the draw flags of the drawing background.
    bool masksWithBackground();

    // Collects one triangle of a gradient shell, cut at the lines that lie
    // kGradientMargin beyond the output rectangle.
    void collectGradientTriangle(const wz::gdi::GradientTriangle& triangle);
    // The vertices of a gradient shell, as prepared for collection.
    void prepareGradientVertices(std::uint32_t count, const WzGePoint3d* pVertices, const WzGiVertexData* pData);

private:
    enum class TriangleHandler : std::uint8_t
    {
        kAsPolygon,
        kCollectGradient,
    };
    struct FilterClasses;
    const FilterClasses& filterClasses();
    // Runs draw with a fill group of the render context open (blended fills
    // gather and fill once at its end); the group is dropped when draw throws.
    template <class Draw>
    void inFillGroup(const Draw& draw);

    void outputTriangleAsPolygon(const std::int32_t indices[3], const WzGeVector3d* pNormal);
    bool takesGradientPath(const WzGiVertexData* pVertexData, bool shell) const;
    void noteSwallowed(std::int32_t code) noexcept;
    template <class Draw>
    void swallowErrors(Draw&& draw);
    // Collects the triangles of a gradient shell or mesh and hands them on.
    template <class Triangulate>
    void collectGradient(std::uint32_t count, const WzGePoint3d* pVertices, const WzGiVertexData* pData,
                         Triangulate&& triangulate);
    std::uint32_t fadedColor(std::uint32_t colorRef) const noexcept;
    void deletePatternBitmap();
    void toScratchPoints(std::uint32_t count, const WzGePoint3d* pPoints);

    CIMGRenderSurface* m_pRenderContext = nullptr;
    const WzGsView* m_pCurrentView = nullptr;
    wz::gdi::Handle m_dc = 0;
    bool m_fillFlag = false;
    bool m_gradientFillAvailable = true;
    std::vector<wz::gdi::GradientTriangle> m_gradientTriangles;
    std::vector<wz::gdi::TriVertex> m_gradientVertices;
    // The device points of m_gradientVertices unrounded, x and y in turn.
    std::vector<double> m_gradientXy;
    TriangleHandler m_triangleHandler = TriangleHandler::kAsPolygon;
    WzGePoint3d m_trianglePoints[3];
    std::vector<wz::gdi::Point> m_scratchPoints;
    // A face's loops as shellFaceOut hands them on, reused from face to face.
    std::vector<std::uint32_t> m_faceCounts;
    std::vector<std::int32_t> m_faceXy;
    std::vector<double> m_faceGlyphXy;
    wz::gdi::Handle m_widePen = 0;
    std::int32_t m_outputRect[4] = {0, 0, 0, 0};
    bool m_trueTypeText = false;
    bool m_dragging = false;
    bool m_reducedOutput = false;
    bool m_pointsLineweight = true;
    std::int32_t m_lwCapStyle = 2;
    std::int32_t m_lwJoinStyle = 2;
    bool m_nonRoundStyle = false;
    std::uint32_t m_gradientFillCalls = 0;
    std::uint32_t m_ownerDrawRequests = 0;
    WzGePoint3d m_lastOwnerDrawOrigin;
    FilterClasses* m_pFilterClasses = nullptr;

    // GDI state.
    wz::gdi::LogBrush m_brushStyle;
    std::uint32_t m_penStyle = wz::gdi::kPsGeometric;
    std::int32_t m_penWidth = 1;
    const std::uint32_t* m_pDashPattern = nullptr;
    std::uint32_t m_dashCount = 0;
    wz::gdi::LogBrush m_penBrush;
    const std::uint32_t* m_pPalette = nullptr;
    std::uint16_t m_paletteSize = 0;
    std::int32_t m_capStyle = 2;
    std::int32_t m_joinStyle = 2;
    std::int32_t m_linetype = 0;
    std::int32_t m_fillStyle = kFillSolid;
    std::int32_t m_backgroundMode = 0;
    bool m_fadeOn = false;
    std::uint8_t m_fadeFactor = 0;
    std::uint32_t m_fadeColor = 0;
    bool m_penSelected = false;
    bool m_brushSelected = false;
    wz::gdi::Handle m_oldPen = 0;
    wz::gdi::Handle m_oldBrush = 0;
    wz::gdi::Handle m_pen = 0;
    wz::gdi::Handle m_brush = 0;
    wz::gdi::Handle m_nullPen = 0;
    wz::gdi::Handle m_thinPen = 0;
    wz::gdi::Handle m_nullBrush = 0;
    std::vector<int> m_savedDcStack;
};
