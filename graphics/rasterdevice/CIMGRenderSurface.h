#pragma once
// The drawing half of a render context: the conversion settings and the
// GDI+ operations through which the raster device's geometry output draws
// lines, outlines, fills and clips into the image bitmap. Device coordinates
// are pixels with y growing upwards; a device point (x, y) lands on the
// image pixel (x, height - y), both rounded half away from zero.
//
// Before anything reaches GDI+, primitives holding a coordinate that is not
// a number are dropped (and counted) and geometry is cut to a guard band
// around the image, so the library only sees coordinates near the image.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "graphics/rasterdevice/CIMGRenderSettings.h"
#include "graphics/rasterdevice/HvPixelSpans.h"
#include "graphics/rasterdevice/HvRasterSurface.h"
#include "platform/gdiplus/WzGdiPlus.h"

class WzGiRasterImage;
namespace wz::gdi
{
struct TriVertex;
struct GradientTriangle;
}

class CIMGRenderSurface : public HvRasterSurface
{
public:
    // Pixels beyond the image that cut geometry may reach: wider than any pen.
    static constexpr double kGuardBand = 256.0;

    CIMGRenderSurface() = default;
    ~CIMGRenderSurface() override;

    CIMGRenderSettings& settings() noexcept final { return m_settings; }
    const CIMGRenderSettings& settings() const noexcept final { return m_settings; }
    void setBackgroundIndex(int index) { m_settings.setBackgroundIndex(index); }

    // The graphics of the bitmap drawn into, of that many pixels; null
    // detaches. Kept pens, brushes and saved clips go with the old graphics.
    // pPixels, when given, is that bitmap's memory (rows of imageWidth
    // 32-bit pixels from the top, which GDI+ draws into as they are): dots
    // are then written there directly while nothing clips them. pBitmap,
    // when given, is the bitmap itself, through which its pixels are read
    // back when its memory is not known.
    void attachGraphics(GpGraphics* pGraphics, int imageWidth, int imageHeight,
                        std::uint32_t* pPixels = nullptr, GpBitmap* pBitmap = nullptr) final;
    GpGraphics* graphics() const noexcept final { return m_pGraphics; }
    // Whether what was drawn can be read back (the bitmap's memory or the
    // bitmap itself is known).
    bool canReadPixels() const noexcept { return m_pGraphics && (m_pPixels || m_pBitmap); }
    // The image's 0xAARRGGBB pixels of the width x height rectangle at (x, y)
    // (image pixels, rows from the top) into pOut, row after row; pixels
    // outside the image are 0. False (nothing read) when the pixels cannot
    // be read back.
    bool readImagePixels(std::int64_t x, std::int64_t y, std::uint32_t width, std::uint32_t height,
                         std::uint32_t* pOut);
    int imageWidth() const noexcept { return m_imageWidth; }
    int imageHeight() const noexcept { return m_imageHeight; }

    // --- the state the drawing reads (set by the geometry output) -------------
    std::uint32_t currentColor = 0;       // COLORREF
    std::uint16_t currentColorIndex = 7;
    std::int32_t lineWeight = 0;
    bool fill = false;
    bool outlineAfterFill = false;
    // Fills take the background colour itself (a wipeout's mask), not the
    // colour rule's contrast to it.
    bool fillWithBackground = false;
    // The opacity of what is drawn (255 opaque, 0 clear): lines, fills and
    // pictures of a transparent entity are blended with what lies under them.
    std::uint8_t alpha = 255;

    // Whether thin polylines in the line colour (gdipDrawPolyline), every
    // point of them inside the device box, provably change no pixel: every
    // pixel they can reach already holds their colour. False when that
    // cannot be told (no image memory, a blended colour, a box too big to
    // bound their joints).
    bool polylinesInBoxChangeNoPixel(double minX, double minY, double maxX, double maxY) const noexcept;

    // --- drawing ----------------------------------------------------------------
    void gdipDrawPolyline(std::uint32_t count, const WzGePoint3d* pPoints);
    void gdipDrawClosedPolyline(std::uint32_t count, const WzGePoint3d* pPoints);
    void gdipDrawExtrudedPolyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d& extrusion);
    void gdipFillPolygon(std::uint32_t count, const WzGePoint3d* pPoints);
    // A polyline drawn with a pen of the width in pixels (at least one, at
    // most the guard band), caps 0 flat, 1 square, else round, joins 0
    // mitre, 1 bevel, else round, in the line colour; a single point is the
    // pen's round or square dot (none with flat caps).
    void gdipDrawWidePolyline(std::uint32_t count, const WzGePoint3d* pPoints, std::int32_t capStyle,
                              std::int32_t joinStyle, double width);
    void gdipFillWithBackground(std::uint32_t count, const WzGePoint3d* pPoints);
    // Integer device points, x and y in turn (2 * count values).
    void gdipFillDevicePolygon(std::uint32_t count, const std::int32_t* pXy);
    // Loops of pCounts[i] integer device points each, taken in turn from
    // pXy, filled together in alternate mode: a loop inside another is a
    // hole. Loops of fewer than 3 points are passed over.
    void gdipFillDeviceLoops(std::uint32_t loopCount, const std::uint32_t* pCounts, const std::int32_t* pXy);
    // Loops of pCounts[i] device points each (x and y in turn, unrounded),
    // filled together in alternate mode in the fill colour with the pixels
    // whose centres they hold, thin strokes kept a pixel wide (hvScanLoops):
    // a glyph keeps its own weight, where the library's fill would add a
    // pixel all round. Loops of fewer than 3 points are passed over.
    void gdipFillGlyphLoops(std::uint32_t loopCount, const std::uint32_t* pCounts, const double* pXy);
    // Triangles of device points shaded between the colours of their
    // vertices (the high byte of each 16-bit channel), as GDI's gradient
    // fill shades them, within the current clip; a triangle's pixels are
    // those whose centres it holds. In a colour mode other than 0 they take
    // the line colour of that mode. Triangles naming a vertex past the
    // vertices are passed over. pXy, when given, holds the vertices' device
    // points unrounded (x and y in turn), taken in place of their whole ones.
    void gdipFillGradientTriangles(const wz::gdi::TriVertex* pVertices, std::uint32_t vertexCount,
                                   const wz::gdi::GradientTriangle* pTriangles, std::uint32_t triangleCount,
                                   const double* pXy = nullptr);
    // Loops of counts[i] points each, taken in turn from the pointCount
    // points (a loop running past them ends the set). Loops of fewer than 3
    // points are passed over. With clip, the clip becomes its intersection
    // with the loops; else they are filled (fill set) or outlined.
    void gdipPolygonSet(std::uint32_t pointCount, const WzGePoint3d* pPoints, std::uint32_t loopCount,
                        const std::int32_t* pCounts, bool clip);

    // A raster image placed by its origin and pixel vectors (device units),
    // cut to its boundary (pixel coordinates from the top-left pixel's
    // centre: none, two corners or a polygon). Each image pixel covers the
    // device parallelogram origin + (i, j) · (u, v) to origin + (i+1, j+1) ·
    // (u, v), rows counted from the bottom. Alpha counts only with
    // transparency; a palette index past the palette reads opaque black.
    void gdipDrawImage(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                       const WzGiRasterImage& image, const WzGePoint2d* pBoundary, std::uint32_t boundaryCount,
                       bool transparency);
    // The image as 0xAARRGGBB pixels, rows from the top, taking every step-th
    // pixel of every step-th row (ceil(width / step) by ceil(height / step)).
    static bool imageToArgb(const WzGiRasterImage& image, std::uint32_t step, bool transparency,
                            std::vector<std::uint32_t>& out);

    // --- clipping ---------------------------------------------------------------
    // Saves the current clip on the clip stack.
    void gdipSaveClip();
    // Puts back the clip saved last (and forgets it); the whole image when
    // nothing is saved.
    void gdipRestoreClip();
    // The clip becomes the whole image (the stack is kept).
    void gdipResetClip();
    std::size_t savedClipCount() const noexcept { return m_savedClips.size(); }

    // While a group is open, the one-loop fills of a shell drawn at an alpha
    // below 255 gather into one path, filled once when the group ends or
    // colour or alpha change: blended face by face, the seams between the
    // faces would be blended twice. Groups nest: the outermost end fills.
    void beginFillGroup() noexcept;
    void endFillGroup();
    // Ends the group without filling what it holds (the drawing failed).
    void abandonFillGroup() noexcept;

    // Colour rules, as COLORREF.
    std::uint32_t lineColor() const noexcept;
    // The ARGB a COLORREF is drawn with: its colour at the current alpha.
    std::uint32_t drawnArgb(std::uint32_t colorRef) const noexcept;
    // The same rule (the background itself while fillWithBackground is
    // set); the colour also becomes currentColor.
    std::uint32_t takeFillColor() noexcept;
    // Pen widths in pixels before the one-pixel floor.
    float linePenWidth(bool closed) const noexcept;
    float polygonSetPenWidth() const noexcept;

    // The failure counts; counting errors caught by callers.
    const CIMGDrawReport& report() const noexcept final { return m_report; }
    void noteSwallowedError(std::int32_t code) noexcept;
    void noteDroppedPrimitive() noexcept { ++m_report.droppedPrimitives; }
    void resetReport() noexcept { m_report = CIMGDrawReport(); }
    void beginImage() noexcept final
    {
        lineWeight = 1;
        fill = false;
        resetReport();
    }

    // The colour-mode pass: a new 32-bit ARGB bitmap of the source's size in
    // grey (0.30 R + 0.59 G + 0.11 B); unreadable pixels count as black. Null
    // when the bitmap cannot be made; the caller disposes of it.
    static GpBitmap* convertToGray(GpBitmap* pSource);
    // The same grey, in place, on opaque 0xAARRGGBB pixels of the image's own buffer.
    static void grayPixels(std::uint32_t* pPixels, std::size_t count);
    // The grey of one pixel: 0xFF000000 | g << 16 | g << 8 | g.
    static std::uint32_t grayOf(std::uint32_t argb);

private:
    struct KeptPen
    {
        ARGB color;
        float width;
        GpPen* pPen;
    };
    struct KeptBrush
    {
        ARGB color;
        GpBrush* pBrush;
    };

    bool check(GpStatus status) noexcept;
    GpPen* penFor(std::uint32_t colorRef, float width);
    GpBrush* brushFor(std::uint32_t colorRef);
    void releaseKept() noexcept;
    void clearSavedClips() noexcept;
    // Device points to image coordinates; false (and counted) when one is not
    // a number.
    bool toImage(std::uint32_t count, const WzGePoint3d* pPoints, std::vector<double>& xy);
    // Lines through image coordinates, cut to the guard band.
    // With pPen, runs are drawn with that pen.
    void strokeImagePoints(const std::vector<double>& xy, bool closed, std::uint32_t colorRef, float width,
                           GpPen* pPen = nullptr);
    // The run of pixel points gathered (m_run) drawn and emptied; a pen
    // taken for it stays in pPen for the runs after it.
    void strokeRun(std::uint32_t colorRef, float width, GpPen*& pPen);
    // The device points as one run of pixel points (m_run) when each is a
    // number inside the guard band; false (m_run empty) when one is not.
    bool runInsideGuardBand(std::uint32_t count, const WzGePoint3d* pPoints);
    // Whether the run of pixel points (m_run), drawn with pPen (of the width,
    // in the colour), provably changes no pixel of the image: every pixel its
    // outline can reach already holds that colour.
    bool runChangesNoPixel(std::uint32_t colorRef, float width, const GpPen* pPen) const noexcept;
    // Image pixels [left, right) x [top, bottom).
    struct PixelBox
    {
        std::int64_t left, top, right, bottom;
        bool empty() const noexcept { return left >= right || top >= bottom; }
        std::int64_t area() const noexcept { return (right - left) * (bottom - top); }
    };
    // The box [x0, x1) x [y0, y1) cut to the image.
    PixelBox inImage(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) const noexcept;
    // Whether the pixels of the box (cut to the image) all hold argb.
    bool pixelsAllHold(const PixelBox& box, std::uint32_t argb) const noexcept;
    void noteMiterLimit(GpPen* pPen) noexcept;
    GpPen* widePenFor(std::uint32_t colorRef, float width, int cap, int join);
    // One polygon of image coordinates, cut to the guard band, into the path
    // (oriented: turning counter-clockwise in image coordinates).
    bool addImagePolygon(const double* pXy, std::size_t count, bool oriented = false);
    bool rectangleCoversImage(const std::vector<double>& xy) const noexcept;
    // The square a pen of `width` leaves at a pixel.
    // Fills the pixels [x0, x1) × [y0, y1), cut to the image, straight into the
    // image's memory; false (nothing done) where GDI+ must draw them.
    bool fillImagePixels(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::uint32_t colorRef);
    void fillImageDot(const GpPoint& at, std::uint32_t colorRef, float width);
    // A one-pixel stroke of one piece along an axis written into the image's
    // memory; false (nothing written) when the run or the surface is not for it.
    bool fillImageAxisRun(const std::vector<GpPoint>& run, std::uint32_t colorRef);
    void fillImagePolygon(const std::vector<double>& xy, std::uint32_t colorRef);
    // Pixel spans in one colour, within the current clip.
    void fillImageSpans(const std::vector<HvPixelSpan>& spans, std::uint32_t colorRef);
    GpPath* scratchPath();
    // True when the fill is blended (an alpha below 255): it went into the
    // group (oneLoop: a piece of the open group; else a loop of one face),
    // after what the group held was filled when it cannot join it.
    bool gatherFill(const double* pXy, std::size_t count, std::uint32_t colorRef, bool oneLoop);
    void flushFillGroup();

    CIMGRenderSettings m_settings;
    GpGraphics* m_pGraphics = nullptr;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    CIMGDrawReport m_report;
    std::vector<KeptPen> m_pens;
    std::vector<KeptBrush> m_brushes;
    // The pen of the latest wide polyline, kept while its key matches.
    struct WidePen
    {
        ARGB color = 0;
        float width = 0.0f;
        int cap = 0, join = 0;
        GpPen* pPen = nullptr;
    } m_widePen;
    // The mitre limit of the pens made (the library's default, which no pen
    // changes); 0 while unknown.
    float m_penMiterLimit = 0.0f;
    std::vector<GpRegion*> m_savedClips;
    // Whether the clip is the whole image, now and with each saved clip.
    bool m_clipIsWholeImage = true;
    std::vector<bool> m_savedClipIsWholeImage;
    std::uint32_t* m_pPixels = nullptr;
    GpBitmap* m_pBitmap = nullptr;
    GpPath* m_pPath = nullptr;
    // The fill group: open, holding fills, their colour and alpha, and the
    // path they gather in (winding rule).
    bool m_groupOpen = false;
    int m_groupDepth = 0;
    bool m_groupAny = false;
    std::uint32_t m_groupColor = 0;
    std::uint8_t m_groupAlpha = 255;
    GpPath* m_pGroupPath = nullptr;
    int m_groupBox[4] = {0, 0, 0, 0};  // image pixels: left, top, right, bottom
    // Scratch reused from call to call.
    std::vector<double> m_xy;
    std::vector<double> m_xy2;
    std::vector<double> m_clipA;
    std::vector<double> m_clipB;
    std::vector<GpPoint> m_run;
    std::vector<HvPixelSpan> m_spans;
};
