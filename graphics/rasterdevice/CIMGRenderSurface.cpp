#include "graphics/rasterdevice/CIMGRenderSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "gi/WzGiRasterImage.h"
#include "graphics/rasterdevice/HvDeviceRounding.h"
#include "platform/gdi/WzGdi.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"

std::int32_t hvRoundToInt(double value)
{
    if (!(value > -2147483648.5 && value < 2147483647.5))
        throw WzError(eAnArithmeticOverflow);
    return hvRoundDevice(value);
}

namespace {

// Kept pens and brushes; past this many the oldest go.
constexpr std::size_t kMaxKeptGdipObjects = 32;
// Pixels of one band of shaded gradient pixels drawn under a clip.
constexpr std::size_t kImgMaxGradientBandPixels = std::size_t(1) << 20;
// The pixels of one band of a blended fill's picture (16 MiB).
constexpr std::size_t kFillGroupBandPixels = std::size_t(1) << 22;

struct ImgGuardRect
{
    double minX, minY, maxX, maxY;
};

ImgGuardRect imgGuardRect(int width, int height)
{
    const double g = CIMGRenderSurface::kGuardBand;
    return {-g, -g, width + g, height + g};
}

// Cohen-Sutherland: the segment cut to the rectangle, each cut point found
// from the end that lies inside the band along that axis (a parameter along
// the whole segment would lose a short inner part of a very long segment).
// False when nothing is left; moved0/moved1 tell which end was cut.
int imgOutCode(const ImgGuardRect& r, double x, double y)
{
    return (x < r.minX ? 1 : 0) | (x > r.maxX ? 2 : 0) | (y < r.minY ? 4 : 0) | (y > r.maxY ? 8 : 0);
}

bool imgClipSegment(const ImgGuardRect& r, double& x0, double& y0, double& x1, double& y1, bool& moved0,
                    bool& moved1)
{
    moved0 = moved1 = false;
    int c0 = imgOutCode(r, x0, y0), c1 = imgOutCode(r, x1, y1);
    for (int step = 0; step < 8; ++step)
    {
        if (!(c0 | c1))
            return true;
        if (c0 & c1)
            return false;
        const bool first = c0 != 0;
        const int code = first ? c0 : c1;
        double x, y;
        if (code & 1 || code & 2)
        {
            x = code & 1 ? r.minX : r.maxX;
            y = y0 + (y1 - y0) * ((x - x0) / (x1 - x0));
        }
        else
        {
            y = code & 4 ? r.minY : r.maxY;
            x = x0 + (x1 - x0) * ((y - y0) / (y1 - y0));
        }
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        if (first)
        {
            x0 = x;
            y0 = y;
            moved0 = true;
            c0 = imgOutCode(r, x0, y0);
        }
        else
        {
            x1 = x;
            y1 = y;
            moved1 = true;
            c1 = imgOutCode(r, x1, y1);
        }
    }
    // Rounding kept a cut point a hair outside: it is on the band's edge.
    x0 = std::clamp(x0, r.minX, r.maxX);
    x1 = std::clamp(x1, r.minX, r.maxX);
    y0 = std::clamp(y0, r.minY, r.maxY);
    y1 = std::clamp(y1, r.minY, r.maxY);
    return true;
}

// One Sutherland-Hodgman step: keeps the side where coordinate axis (0 x,
// 1 y) times sign is at most limit times sign.
void imgClipPolygonEdge(const std::vector<double>& in, std::vector<double>& out, int axis, double limit,
                        double sign)
{
    out.clear();
    const std::size_t n = in.size() / 2;
    if (n == 0)
        return;
    auto inside = [&](std::size_t i) { return sign * in[2 * i + axis] <= sign * limit; };
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::size_t j = (i + 1) % n;
        const bool inI = inside(i), inJ = inside(j);
        if (inI)
        {
            out.push_back(in[2 * i]);
            out.push_back(in[2 * i + 1]);
        }
        if (inI != inJ)
        {
            const double a = in[2 * i + axis], b = in[2 * j + axis];
            const double t = (limit - a) / (b - a);
            const int other = 1 - axis;
            const double o = in[2 * i + other] + t * (in[2 * j + other] - in[2 * i + other]);
            double pt[2];
            pt[axis] = limit;
            pt[other] = o;
            out.push_back(pt[0]);
            out.push_back(pt[1]);
        }
    }
}

} // namespace

CIMGRenderSurface::~CIMGRenderSurface()
{
    attachGraphics(nullptr, 0, 0);
}

void CIMGRenderSurface::attachGraphics(GpGraphics* pGraphics, int imageWidth, int imageHeight,
                                       std::uint32_t* pPixels, GpBitmap* pBitmap)
{
    releaseKept();
    clearSavedClips();
    if (m_pPath)
    {
        GdipDeletePath(m_pPath);
        m_pPath = nullptr;
    }
    if (m_pGroupPath)
    {
        GdipDeletePath(m_pGroupPath);
        m_pGroupPath = nullptr;
    }
    m_groupOpen = m_groupAny = false;
    m_groupDepth = 0;
    m_pGraphics = pGraphics;
    m_imageWidth = pGraphics ? imageWidth : 0;
    m_imageHeight = pGraphics ? imageHeight : 0;
    m_pPixels = pGraphics ? pPixels : nullptr;
    m_pBitmap = pGraphics ? pBitmap : nullptr;
    m_clipIsWholeImage = true;
    if (m_pGraphics)
        check(GdipSetSmoothingMode(m_pGraphics, WzGdipSmoothingModeNone));
}

bool CIMGRenderSurface::readImagePixels(std::int64_t x, std::int64_t y, std::uint32_t width,
                                        std::uint32_t height, std::uint32_t* pOut)
{
    if (!canReadPixels())
        return false;
    std::fill(pOut, pOut + std::size_t(width) * height, 0u);
    // Only the part of the rectangle inside the image is read.
    const std::int64_t x0 = std::max<std::int64_t>(x, 0), y0 = std::max<std::int64_t>(y, 0);
    const std::int64_t x1 = std::min<std::int64_t>(x + width, m_imageWidth);
    const std::int64_t y1 = std::min<std::int64_t>(y + height, m_imageHeight);
    if (x0 >= x1 || y0 >= y1)
        return true;
    const std::size_t count = std::size_t(x1 - x0);
    const auto target = [&](std::int64_t row) { return pOut + std::size_t(row - y) * width + std::size_t(x0 - x); };
    if (m_pPixels)
    {
        for (std::int64_t row = y0; row < y1; ++row)
            std::copy_n(m_pPixels + std::size_t(row) * std::size_t(m_imageWidth) + std::size_t(x0), count,
                        target(row));
        return true;
    }
    // Pixel by pixel through the bitmap (a test's image; a conversion gives
    // its memory).
    for (std::int64_t row = y0; row < y1; ++row)
    {
        std::uint32_t* pRow = target(row);
        for (std::int64_t column = x0; column < x1; ++column)
        {
            ARGB color = 0;
            if (!check(GdipBitmapGetPixel(m_pBitmap, static_cast<int>(column), static_cast<int>(row), &color)))
                return false;
            pRow[column - x0] = color;
        }
    }
    return true;
}

bool CIMGRenderSurface::check(GpStatus status) noexcept
{
    if (status == WzGdipOk)
        return true;
    m_report.lastStatus = status;
    if (m_report.failedCalls++ == 0)
        m_report.firstFailedStatus = status;
    return false;
}

void CIMGRenderSurface::noteSwallowedError(std::int32_t code) noexcept
{
    if (m_report.swallowedErrors++ == 0)
        m_report.firstSwallowedError = code;
}

void CIMGRenderSurface::releaseKept() noexcept
{
    for (const KeptPen& p : m_pens)
        GdipDeletePen(p.pPen);
    m_pens.clear();
    for (const KeptBrush& b : m_brushes)
        GdipDeleteBrush(b.pBrush);
    m_brushes.clear();
    if (m_widePen.pPen)
        GdipDeletePen(m_widePen.pPen);
    m_widePen = WidePen();
}

void CIMGRenderSurface::clearSavedClips() noexcept
{
    for (GpRegion* pRegion : m_savedClips)
        GdipDeleteRegion(pRegion);
    m_savedClips.clear();
    m_savedClipIsWholeImage.clear();
}

GpPen* CIMGRenderSurface::penFor(std::uint32_t colorRef, float width)
{
    // Widths under one pixel (0 included) draw one pixel wide.
    if (!(width >= 1.0f))
        width = 1.0f;
    const ARGB argb = drawnArgb(colorRef);
    for (const KeptPen& p : m_pens)
        if (p.color == argb && p.width == width)
            return p.pPen;
    GpPen* pPen = nullptr;
    if (!check(GdipCreatePen1(argb, width, WzGdipUnitWorld, &pPen)) || !pPen)
        return nullptr;
    noteMiterLimit(pPen);
    if (m_pens.size() >= kMaxKeptGdipObjects)
    {
        GdipDeletePen(m_pens.front().pPen);
        m_pens.erase(m_pens.begin());
    }
    m_pens.push_back({argb, width, pPen});
    return pPen;
}

void CIMGRenderSurface::noteMiterLimit(GpPen* pPen) noexcept
{
    // Every pen keeps the library's own limit; an unknown one skips nothing.
    REAL limit = 0.0f;
    m_penMiterLimit = GdipGetPenMiterLimit(pPen, &limit) == WzGdipOk && std::isfinite(limit) ? limit : 0.0f;
}

GpBrush* CIMGRenderSurface::brushFor(std::uint32_t colorRef)
{
    const ARGB argb = drawnArgb(colorRef);
    for (const KeptBrush& b : m_brushes)
        if (b.color == argb)
            return b.pBrush;
    GpSolidFill* pBrush = nullptr;
    if (!check(GdipCreateSolidFill(argb, &pBrush)) || !pBrush)
        return nullptr;
    if (m_brushes.size() >= kMaxKeptGdipObjects)
    {
        GdipDeleteBrush(m_brushes.front().pBrush);
        m_brushes.erase(m_brushes.begin());
    }
    m_brushes.push_back({argb, pBrush});
    return pBrush;
}

GpPath* CIMGRenderSurface::scratchPath()
{
    if (!m_pPath)
    {
        if (!check(GdipCreatePath(WzGdipFillModeAlternate, &m_pPath)))
            return m_pPath = nullptr;
    }
    else if (!check(GdipResetPath(m_pPath)))
        return nullptr;
    return m_pPath;
}

std::uint32_t CIMGRenderSurface::drawnArgb(std::uint32_t colorRef) const noexcept
{
    return (CIMGRenderSettings::argbOf(colorRef) & 0x00FFFFFFu) | std::uint32_t(alpha) << 24;
}

std::uint32_t CIMGRenderSurface::lineColor() const noexcept
{
    if (m_settings.colorMode != 0)
        return CIMGRenderSettings::colorTableEntry(0);
    if (currentColor == CIMGRenderSettings::colorTableEntry(m_settings.backgroundIndex))
        return CIMGRenderSettings::colorTableEntry(m_settings.backgroundIndex == 0 ? 7 : 0);
    return currentColor;
}

std::uint32_t CIMGRenderSurface::takeFillColor() noexcept
{
    currentColor =
        fillWithBackground ? CIMGRenderSettings::colorTableEntry(m_settings.backgroundIndex) : lineColor();
    return currentColor;
}

float CIMGRenderSurface::linePenWidth(bool closed) const noexcept
{
    float width;
    if (m_settings.useLineweights)
        width = closed ? static_cast<float>(lineWeight) / 100.0f : static_cast<float>(lineWeight);
    else
        // An index past the table takes the thin width of the loop sets.
        width = currentColorIndex < CIMGRenderSettings::kPenWidthCount
                    ? static_cast<float>(CIMGRenderSettings::penWidth(currentColorIndex))
                    : 0.1f;
    return width > static_cast<float>(CIMGRenderSettings::kMaxPenWidth) ? 0.1f : width;
}

float CIMGRenderSurface::polygonSetPenWidth() const noexcept
{
    if (currentColorIndex >= CIMGRenderSettings::kPenWidthCount)
        return 0.1f;
    const std::int32_t width = CIMGRenderSettings::penWidth(currentColorIndex);
    return width > 2 ? 0.1f : static_cast<float>(width);
}

bool CIMGRenderSurface::toImage(std::uint32_t count, const WzGePoint3d* pPoints, std::vector<double>& xy)
{
    xy.clear();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const double x = pPoints[i].x, y = pPoints[i].y;
        if (!std::isfinite(x) || !std::isfinite(y))
        {
            noteDroppedPrimitive();
            xy.clear();
            return false;
        }
        xy.push_back(x);
        xy.push_back(m_imageHeight - y);
    }
    return true;
}

void CIMGRenderSurface::strokeRun(std::uint32_t colorRef, float width, GpPen*& pPen)
{
    const bool dot = m_run.size() >= 2 && std::all_of(m_run.begin() + 1, m_run.end(), [&](const GpPoint& p) {
                         return p.X == m_run.front().X && p.Y == m_run.front().Y;
                     });
    if (dot)
    {
        // A stroke of no length (a point, a segment shorter than a pixel)
        // draws nothing through GDI+: it gets the square of the pen.
        fillImageDot(m_run.front(), colorRef, width);
    }
    else if (m_run.size() >= 2)
    {
        // Plans and frames are mostly thin lines along the axes: their
        // pixels need no call (penFor draws widths up to one a pixel wide).
        if (!pPen && !(width > 1.0f) && fillImageAxisRun(m_run, colorRef))
        {
            m_run.clear();
            return;
        }
        if (!pPen)
            pPen = penFor(colorRef, width);
        if (pPen && !runChangesNoPixel(colorRef, width, pPen))
            check(GdipDrawLinesI(m_pGraphics, pPen, m_run.data(), static_cast<int>(m_run.size())));
    }
    m_run.clear();
}

bool CIMGRenderSurface::runChangesNoPixel(std::uint32_t colorRef, float width, const GpPen* pPen) const noexcept
{
    // Opaque and unsmoothed, a stroke sets each pixel it touches to the pen's
    // colour: over pixels that all hold it already it changes none, whatever
    // the clip (which only takes pixels away).
    if (!m_pPixels || alpha != 255 || !(m_penMiterLimit >= 1.0f) || m_run.size() < 2)
        return false;
    // The library sets the pixels whose centres (the whole points) its
    // outline holds, drawn at most the whole width up. The outline keeps
    // within that many half widths of the points' box: a square cap's
    // corner 1.5 (over the square root of 2), flat and round caps 1, a
    // mitred joint by its angle up to the mitre limit (past it, and turning
    // right back, the joint is bevelled: 1). A repeated point makes no
    // segment and no joint.
    double reach = pPen && pPen == m_widePen.pPen && m_widePen.cap == WzGdipLineCapSquare ? 1.5 : 1.0;
    const double limit = m_penMiterLimit;
    std::int64_t inX = 0, inY = 0, along = 0;
    GpPoint last = m_run.front();
    std::int32_t minX = last.X, maxX = last.X, minY = last.Y, maxY = last.Y;
    for (std::size_t i = 1; i < m_run.size(); ++i)
    {
        const GpPoint& p = m_run[i];
        const std::int64_t outX = std::int64_t(p.X) - last.X, outY = std::int64_t(p.Y) - last.Y;
        if (outX == 0 && outY == 0)
            continue;
        along += std::max(outX < 0 ? -outX : outX, outY < 0 ? -outY : outY);
        minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
        const std::int64_t dot = inX * outX + inY * outY, cross = inX * outY - inY * outX;
        if ((inX != 0 || inY != 0) && !(cross == 0 && dot < 0) && reach < limit)
        {
            // The mitre over the half width: 1 / cos(turn / 2).
            const double cosine =
                double(dot) / std::sqrt(double(inX * inX + inY * inY) * double(outX * outX + outY * outY));
            reach = std::max(reach, cosine > -1.0 ? std::min(limit, std::sqrt(2.0 / (1.0 + cosine))) : limit);
        }
        inX = outX, inY = outY;
        last = p;
    }
    // A sixteenth for the library's rounding of its points and outline.
    const double halfWidth = std::ceil(std::max(width, 1.0f)) * 0.5;
    const std::int64_t grow = std::int64_t(halfWidth * reach + 0.0625);
    // Proving reads the whole grown box, drawing costs about the pixels the
    // pen sets: a long slanting run (its box the square of its length) is
    // drawn rather than proved, so a run costs no more than drawing it.
    const PixelBox box = inImage(std::int64_t(minX) - grow, std::int64_t(minY) - grow, std::int64_t(maxX) + grow + 1,
                                 std::int64_t(maxY) + grow + 1);
    if (!box.empty() && box.area() > 8 * (along + 1) * (2 * grow + 1) + 1024)
        return false;
    return pixelsAllHold(box, drawnArgb(colorRef));
}

CIMGRenderSurface::PixelBox CIMGRenderSurface::inImage(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                                       std::int64_t y1) const noexcept
{
    return {std::max<std::int64_t>(x0, 0), std::max<std::int64_t>(y0, 0), std::min<std::int64_t>(x1, m_imageWidth),
            std::min<std::int64_t>(y1, m_imageHeight)};
}

bool CIMGRenderSurface::pixelsAllHold(const PixelBox& box, std::uint32_t argb) const noexcept
{
    for (std::int64_t y = box.top; y < box.bottom; ++y)
    {
        const std::uint32_t* pRow = m_pPixels + std::size_t(y) * std::size_t(m_imageWidth);
        for (std::int64_t x = box.left; x < box.right; ++x)
            if (pRow[x] != argb)
                return false;
    }
    return true;
}

bool CIMGRenderSurface::polylinesInBoxChangeNoPixel(double minX, double minY, double maxX, double maxY) const noexcept
{
    if (!m_pGraphics || !m_pPixels || alpha != 255 || !(m_penMiterLimit >= 1.0f))
        return false;
    // The box in image coordinates, a hair wider for the last bits in which
    // the caller's corners and the points' own products may differ. Inside
    // the guard band no point is cut, and rounding keeps each point's pixel
    // inside the rounded box (it rounds the same way everywhere).
    const double slack = 1e-6;
    const double left = minX - slack, right = maxX + slack;
    const double top = m_imageHeight - maxY - slack, bottom = m_imageHeight - minY + slack;
    const ImgGuardRect guard = imgGuardRect(m_imageWidth, m_imageHeight);
    if (!(left >= guard.minX && right <= guard.maxX && top >= guard.minY && bottom <= guard.maxY && left <= right &&
          top <= bottom))
        return false;
    const std::int32_t x0 = hvRoundDevice(left), x1 = hvRoundDevice(right);
    const std::int32_t y0 = hvRoundDevice(top), y1 = hvRoundDevice(bottom);
    // Pixel points in one row or one column make only straight runs there,
    // whose joints turn right back at most (bevelled): the pen reaches half
    // its width (drawn up to the whole width) across them, a flat cap no
    // further along, a pen's square dot as far. Anything else may turn as
    // sharply as the mitre limit lets it, which this does not bound.
    if (x0 != x1 && y0 != y1)
        return false;
    const float width = linePenWidth(false);
    const double halfWidth = std::ceil(std::max(width, 1.0f)) * 0.5;
    const std::int64_t grow = std::int64_t(halfWidth + 0.0625);
    return pixelsAllHold(inImage(x0 - grow, y0 - grow, std::int64_t(x1) + grow + 1, std::int64_t(y1) + grow + 1),
                         drawnArgb(lineColor()));
}

bool CIMGRenderSurface::runInsideGuardBand(std::uint32_t count, const WzGePoint3d* pPoints)
{
    const ImgGuardRect guard = imgGuardRect(m_imageWidth, m_imageHeight);
    m_run.clear();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const double x = pPoints[i].x, y = m_imageHeight - pPoints[i].y;
        // Not a number fails both tests too.
        if (!(x >= guard.minX && x <= guard.maxX && y >= guard.minY && y <= guard.maxY))
        {
            m_run.clear();
            return false;
        }
        // Inside the band a value fits: rounding needs no range checks.
        m_run.push_back(GpPoint{static_cast<std::int32_t>(x < 0.0 ? x - 0.5 : x + 0.5),
                                static_cast<std::int32_t>(y < 0.0 ? y - 0.5 : y + 0.5)});
    }
    return true;
}

void CIMGRenderSurface::strokeImagePoints(const std::vector<double>& xy, bool closed, std::uint32_t colorRef,
                                          float width, GpPen* pPen)
{
    const std::size_t n = xy.size() / 2;
    if (!m_pGraphics || n == 0 || (n == 1 && !closed))
        return;
    const ImgGuardRect guard = imgGuardRect(m_imageWidth, m_imageHeight);
    m_run.clear();
    bool runEndsExact = false;
    // Inside the band no segment is cut and each goes on from the last: the
    // points are one run (small text is mostly such strokes, many a dot).
    bool inside = true;
    for (std::size_t i = 0; i < n && inside; ++i)
        inside = imgOutCode(guard, xy[2 * i], xy[2 * i + 1]) == 0;
    if (inside)
    {
        for (std::size_t i = 0; i < n; ++i)
            m_run.push_back(GpPoint{hvRoundDevice(xy[2 * i]), hvRoundDevice(xy[2 * i + 1])});
        if (closed)
            m_run.push_back(m_run.front());
        strokeRun(colorRef, width, pPen);
        return;
    }
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t s = 0; s < segments; ++s)
    {
        const std::size_t i = s, j = (s + 1) % n;
        double x0 = xy[2 * i], y0 = xy[2 * i + 1], x1 = xy[2 * j], y1 = xy[2 * j + 1];
        bool moved0 = false, moved1 = false;
        if (!imgClipSegment(guard, x0, y0, x1, y1, moved0, moved1))
        {
            strokeRun(colorRef, width, pPen);
            runEndsExact = false;
            continue;
        }
        const GpPoint a{hvRoundDevice(x0), hvRoundDevice(y0)};
        const GpPoint b{hvRoundDevice(x1), hvRoundDevice(y1)};
        if (!(runEndsExact && !moved0 && !m_run.empty()))
        {
            strokeRun(colorRef, width, pPen);
            m_run.push_back(a);
        }
        m_run.push_back(b);
        runEndsExact = !moved1;
    }
    strokeRun(colorRef, width, pPen);
}

bool CIMGRenderSurface::fillImagePixels(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                                        std::uint32_t colorRef)
{
    if (!m_pPixels || !m_clipIsWholeImage || alpha != 255)
        return false;
    // The pixels GDI+ would fill (an opaque colour on whole pixels, no
    // smoothing), without a call.
    const PixelBox box = inImage(x0, y0, x1, y1);
    if (box.empty())
        return true;
    const ARGB argb = drawnArgb(colorRef);
    for (std::int64_t y = box.top; y < box.bottom; ++y)
        std::fill(m_pPixels + std::size_t(y * m_imageWidth + box.left),
                  m_pPixels + std::size_t(y * m_imageWidth + box.right), argb);
    return true;
}

void CIMGRenderSurface::fillImageDot(const GpPoint& at, std::uint32_t colorRef, float width)
{
    // The pen's own side, at least a pixel, with the pixel of `at` at its
    // middle as a line through `at` would have it.
    const int side = width >= 1.0f && width <= 50.0f ? static_cast<int>(width + 0.5f) : 1;
    const std::int64_t x0 = std::int64_t(at.X) - (side - 1) / 2, y0 = std::int64_t(at.Y) - (side - 1) / 2;
    if (x0 + side <= 0 || y0 + side <= 0 || x0 >= m_imageWidth || y0 >= m_imageHeight)
        return;
    // Drawings at small scales are mostly dots.
    if (fillImagePixels(x0, y0, x0 + side, y0 + side, colorRef))
        return;
    if (GpBrush* pBrush = brushFor(colorRef))
        check(GdipFillRectangle(m_pGraphics, pBrush, static_cast<REAL>(x0), static_cast<REAL>(y0),
                                static_cast<REAL>(side), static_cast<REAL>(side)));
}

bool CIMGRenderSurface::fillImageAxisRun(const std::vector<GpPoint>& run, std::uint32_t colorRef)
{
    // One piece only: where pieces meet, GDI+ joins them its own way (a run
    // turning back leaves its turning pixel unset).
    if (run.size() != 2)
        return false;
    const GpPoint& a = run[0];
    const GpPoint& b = run[1];
    if (a.X != b.X && a.Y != b.Y)
        return false;
    // A one-pixel pen along an axis sets every pixel from one end to the
    // other, both ends included, whichever way it runs.
    return fillImagePixels(std::min(a.X, b.X), std::min(a.Y, b.Y), std::int64_t(std::max(a.X, b.X)) + 1,
                           std::int64_t(std::max(a.Y, b.Y)) + 1, colorRef);
}

bool CIMGRenderSurface::addImagePolygon(const double* pXy, std::size_t count, bool oriented)
{
    const ImgGuardRect guard = imgGuardRect(m_imageWidth, m_imageHeight);
    m_clipA.assign(pXy, pXy + 2 * count);
    imgClipPolygonEdge(m_clipA, m_clipB, 0, guard.maxX, 1.0);
    imgClipPolygonEdge(m_clipB, m_clipA, 0, guard.minX, -1.0);
    imgClipPolygonEdge(m_clipA, m_clipB, 1, guard.maxY, 1.0);
    imgClipPolygonEdge(m_clipB, m_clipA, 1, guard.minY, -1.0);
    const std::size_t n = m_clipA.size() / 2;
    if (n < 3)
        return false;
    m_run.clear();
    for (std::size_t i = 0; i < n; ++i)
        m_run.push_back({hvRoundDevice(m_clipA[2 * i]), hvRoundDevice(m_clipA[2 * i + 1])});
    if (oriented)
    {
        std::int64_t area = 0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const GpPoint& a = m_run[i];
            const GpPoint& b = m_run[(i + 1) % n];
            area += std::int64_t(a.X) * b.Y - std::int64_t(b.X) * a.Y;
        }
        if (area < 0)
            std::reverse(m_run.begin(), m_run.end());
    }
    return check(GdipAddPathPolygonI(m_pPath, m_run.data(), static_cast<int>(n)));
}

void CIMGRenderSurface::beginFillGroup() noexcept
{
    ++m_groupDepth;
    m_groupOpen = true;
}

void CIMGRenderSurface::endFillGroup()
{
    // A group inside another (the segments of a wide polyline, each a shell)
    // fills with the outer one.
    if (m_groupDepth > 0 && --m_groupDepth > 0)
        return;
    m_groupOpen = false;
    flushFillGroup();
}

void CIMGRenderSurface::abandonFillGroup() noexcept
{
    if (m_groupDepth > 0)
        --m_groupDepth;
    m_groupOpen = m_groupDepth > 0;
    m_groupAny = false;
}

void CIMGRenderSurface::flushFillGroup()
{
    if (!m_groupAny)
        return;
    m_groupAny = false;
    // The pieces are filled opaque into a picture of their box, which is
    // then laid over the image at the group's alpha: GDI+ fills a path's
    // border pixels twice, which only an opaque fill hides.
    const int x0 = std::max(m_groupBox[0], 0), y0 = std::max(m_groupBox[1], 0);
    const int x1 = std::min(m_groupBox[2], m_imageWidth - 1), y1 = std::min(m_groupBox[3], m_imageHeight - 1);
    if (x1 < x0 || y1 < y0)
        return;
    // In bands of rows: a fill over a large image needs no second image.
    const int w = x1 - x0 + 1;
    const int bandRows = int(std::max<std::size_t>(1, kFillGroupBandPixels / std::size_t(w)));
    std::vector<std::uint32_t> picture;
    // Reserved before the brush is made: the bands then allocate nothing.
    picture.reserve(std::size_t(w) * std::size_t(std::min(bandRows, y1 - y0 + 1)));
    GpSolidFill* pBrush = nullptr;
    if (!check(GdipCreateSolidFill(CIMGRenderSettings::argbOf(m_groupColor), &pBrush)) || !pBrush)
        return;
    for (int top = y0; top <= y1; top += bandRows)
    {
        const int h = std::min(bandRows, y1 - top + 1);
        picture.assign(std::size_t(w) * std::size_t(h), 0);
        // Premultiplied, the library fills straight into these pixels.
        GpBitmap* pPicture = nullptr;
        if (!check(GdipCreateBitmapFromScan0(w, h, w * 4, WzGdipPixelFormat32bppPARGB,
                                             reinterpret_cast<std::uint8_t*>(picture.data()), &pPicture)) ||
            !pPicture)
            break;
        GpGraphics* pGraphics = nullptr;
        if (check(GdipGetImageGraphicsContext(pPicture, &pGraphics)) && pGraphics)
        {
            check(GdipSetSmoothingMode(pGraphics, WzGdipSmoothingModeNone));
            check(GdipTranslateWorldTransform(pGraphics, REAL(-x0), REAL(-top), 0));
            check(GdipFillPath(pGraphics, pBrush, m_pGroupPath));
            GdipDeleteGraphics(pGraphics);
        }
        GdipDisposeImage(pPicture);
        pPicture = nullptr;
        // What is filled is opaque; laid over the image as plain ARGB.
        for (std::uint32_t& pixel : picture)
            if (pixel >> 24)
                pixel = (pixel & 0x00FFFFFFu) | std::uint32_t(m_groupAlpha) << 24;
        if (check(GdipCreateBitmapFromScan0(w, h, w * 4, WzGdipPixelFormat32bppARGB,
                                            reinterpret_cast<std::uint8_t*>(picture.data()), &pPicture)) &&
            pPicture)
        {
            check(GdipDrawImageI(m_pGraphics, pPicture, x0, top));
            GdipDisposeImage(pPicture);
        }
    }
    GdipDeleteBrush(pBrush);
}

bool CIMGRenderSurface::gatherFill(const double* pXy, std::size_t count, std::uint32_t colorRef, bool oneLoop)
{
    if (alpha == 255)
    {
        flushFillGroup();
        return false;
    }
    if (m_groupAny && oneLoop && (!m_groupOpen || colorRef != m_groupColor || alpha != m_groupAlpha))
        flushFillGroup();
    if (!m_groupAny)
    {
        if (!m_pGroupPath && !check(GdipCreatePath(WzGdipFillModeWinding, &m_pGroupPath)))
            return m_pGroupPath = nullptr, true;
        // Reset makes the path alternate; pieces of a group turn alike and
        // fill by the winding rule, the loops of one face by the alternate.
        if (!check(GdipResetPath(m_pGroupPath)) ||
            (oneLoop && !check(GdipSetPathFillMode(m_pGroupPath, WzGdipFillModeWinding))))
            return true;
        m_groupColor = colorRef;
        m_groupAlpha = alpha;
        m_groupBox[0] = m_groupBox[1] = std::numeric_limits<int>::max();
        m_groupBox[2] = m_groupBox[3] = std::numeric_limits<int>::min();
    }
    GpPath* const pScratch = m_pPath;
    m_pPath = m_pGroupPath;
    const bool added = addImagePolygon(pXy, count, oneLoop);
    m_pPath = pScratch;
    if (added)
    {
        m_groupAny = true;
        for (const GpPoint& p : m_run)
        {
            m_groupBox[0] = std::min(m_groupBox[0], p.X), m_groupBox[1] = std::min(m_groupBox[1], p.Y);
            m_groupBox[2] = std::max(m_groupBox[2], p.X), m_groupBox[3] = std::max(m_groupBox[3], p.Y);
        }
    }
    return true;
}

void CIMGRenderSurface::fillImagePolygon(const std::vector<double>& xy, std::uint32_t colorRef)
{
    if (!m_pGraphics)
        return;
    if (gatherFill(xy.data(), xy.size() / 2, colorRef, true))
    {
        if (!m_groupOpen)
            flushFillGroup();
        return;
    }
    if (!scratchPath() || !addImagePolygon(xy.data(), xy.size() / 2))
        return;
    // Filling the path gives the pixels of a region made from it (alternate
    // mode, no antialiasing) without making the region.
    if (GpBrush* pBrush = brushFor(colorRef))
        check(GdipFillPath(m_pGraphics, pBrush, m_pPath));
}

void CIMGRenderSurface::gdipDrawPolyline(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (count < 1 || !pPoints)
        return;
    // Text at small scales is many short polylines wholly inside the band:
    // their run is made from the points at once.
    if (m_pGraphics && runInsideGuardBand(count, pPoints))
    {
        if (count == 1)
            m_run.push_back(m_run.front());
        GpPen* pPen = nullptr;
        strokeRun(lineColor(), linePenWidth(false), pPen);
        return;
    }
    if (!toImage(count, pPoints, m_xy))
        return;
    // One point (a linetype's dot, a polyline of one vertex) is a stroke of
    // no length: closing it on itself gives the dot of the pen.
    strokeImagePoints(m_xy, count == 1, lineColor(), linePenWidth(false));
}

GpPen* CIMGRenderSurface::widePenFor(std::uint32_t colorRef, float width, int cap, int join)
{
    const ARGB argb = drawnArgb(colorRef);
    if (m_widePen.pPen && m_widePen.color == argb && m_widePen.width == width && m_widePen.cap == cap &&
        m_widePen.join == join)
        return m_widePen.pPen;
    if (m_widePen.pPen)
        GdipDeletePen(m_widePen.pPen);
    m_widePen = WidePen();
    GpPen* pPen = nullptr;
    if (!check(GdipCreatePen1(argb, width, WzGdipUnitWorld, &pPen)) || !pPen)
        return nullptr;
    if (!check(GdipSetPenLineCap197819(pPen, cap, cap, WzGdipLineCapFlat)) || !check(GdipSetPenLineJoin(pPen, join)))
    {
        GdipDeletePen(pPen);
        return nullptr;
    }
    noteMiterLimit(pPen);
    m_widePen = WidePen{argb, width, cap, join, pPen};
    return pPen;
}

void CIMGRenderSurface::gdipDrawWidePolyline(std::uint32_t count, const WzGePoint3d* pPoints, std::int32_t capStyle,
                                             std::int32_t joinStyle, double width)
{
    if (!m_pGraphics || count < 1 || !pPoints || !toImage(count, pPoints, m_xy))
        return;
    // Wider than the guard band, a cap would show where the band cuts a line.
    const float w = !(width >= 1.0) ? 1.0f : width > kGuardBand ? static_cast<float>(kGuardBand) : float(width);
    const int cap = capStyle == 0 ? WzGdipLineCapFlat : capStyle == 1 ? WzGdipLineCapSquare : WzGdipLineCapRound;
    const int join = joinStyle == 0 ? WzGdipLineJoinMiter : joinStyle == 1 ? WzGdipLineJoinBevel : WzGdipLineJoinRound;
    const std::uint32_t color = lineColor();
    const GpPoint first{hvRoundDevice(m_xy[0]), hvRoundDevice(m_xy[1])};
    bool dot = true;
    for (std::uint32_t i = 1; i < count && dot; ++i)
        dot = hvRoundDevice(m_xy[2 * i]) == first.X && hvRoundDevice(m_xy[2 * i + 1]) == first.Y;
    if (dot)
    {
        // A line of no length leaves the pen's cap at the point: a disc, a
        // square or nothing.
        const ImgGuardRect guard = imgGuardRect(m_imageWidth, m_imageHeight);
        if (cap == WzGdipLineCapFlat || first.X < guard.minX || first.X > guard.maxX || first.Y < guard.minY ||
            first.Y > guard.maxY)
            return;
        GpBrush* pBrush = brushFor(color);
        if (!pBrush)
            return;
        const REAL x = static_cast<REAL>(first.X) + 0.5f - w / 2.0f, y = static_cast<REAL>(first.Y) + 0.5f - w / 2.0f;
        check(cap == WzGdipLineCapRound ? GdipFillEllipse(m_pGraphics, pBrush, x, y, w, w)
                                        : GdipFillRectangle(m_pGraphics, pBrush, x, y, w, w));
        return;
    }
    if (GpPen* pPen = widePenFor(color, w, cap, join))
        strokeImagePoints(m_xy, false, color, w, pPen);
}

void CIMGRenderSurface::gdipDrawClosedPolyline(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (count < 1 || !toImage(count, pPoints, m_xy))
        return;
    strokeImagePoints(m_xy, true, lineColor(), linePenWidth(true));
}

void CIMGRenderSurface::gdipDrawExtrudedPolyline(std::uint32_t count, const WzGePoint3d* pPoints,
                                                 const WzGeVector3d& extrusion)
{
    if (count < 1 || !toImage(count, pPoints, m_xy))
        return;
    if (!std::isfinite(extrusion.x) || !std::isfinite(extrusion.y))
    {
        noteDroppedPrimitive();
        return;
    }
    const std::uint32_t color = lineColor();
    const float width = linePenWidth(false);
    // Image y grows downwards.
    const double ex = extrusion.x, ey = -extrusion.y;
    auto line = [&](double xa, double ya, double xb, double yb) {
        m_xy2.assign({xa, ya, xb, yb});
        strokeImagePoints(m_xy2, false, color, width);
    };
    line(m_xy[0], m_xy[1], m_xy[0] + ex, m_xy[1] + ey);
    for (std::uint32_t i = 1; i < count; ++i)
    {
        const double px = m_xy[2 * i - 2], py = m_xy[2 * i - 1], cx = m_xy[2 * i], cy = m_xy[2 * i + 1];
        line(px, py, cx, cy);
        line(cx, cy, cx + ex, cy + ey);
        line(cx + ex, cy + ey, px + ex, py + ey);
    }
}

void CIMGRenderSurface::gdipFillPolygon(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (count < 3 || !toImage(count, pPoints, m_xy))
        return;
    const std::uint32_t color = takeFillColor();
    fillImagePolygon(m_xy, color);
    // The outline closes seams between the pieces of one fill; blended, it
    // would draw them twice (the pieces tile without it).
    if (outlineAfterFill && alpha == 255)
        strokeImagePoints(m_xy, false, color, 0.01f);
}

void CIMGRenderSurface::gdipFillWithBackground(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (count < 3 || !toImage(count, pPoints, m_xy))
        return;
    // The background colour itself: the contrast rule would paint the blank black.
    currentColor = CIMGRenderSettings::colorTableEntry(m_settings.backgroundIndex);
    fillImagePolygon(m_xy, currentColor);
}

void CIMGRenderSurface::gdipFillDevicePolygon(std::uint32_t count, const std::int32_t* pXy)
{
    gdipFillDeviceLoops(1, &count, pXy);
}

void CIMGRenderSurface::gdipFillDeviceLoops(std::uint32_t loopCount, const std::uint32_t* pCounts,
                                            const std::int32_t* pXy)
{
    if (!pCounts || !pXy || !m_pGraphics)
        return;
    const std::uint32_t color = takeFillColor();
    // Image points of every loop in turn; a loop's edges come after its fill.
    auto imageLoop = [&](std::size_t first, std::uint32_t count) {
        m_xy.clear();
        for (std::size_t i = first; i < first + count; ++i)
        {
            m_xy.push_back(pXy[2 * i]);
            m_xy.push_back(static_cast<double>(m_imageHeight) - pXy[2 * i + 1]);
        }
    };
    if (alpha != 255)
    {
        // One face: its loops together, holes by the alternate rule.
        std::size_t at = 0;
        const bool oneLoop = loopCount == 1;
        if (!oneLoop)
            flushFillGroup();
        for (std::uint32_t loop = 0; loop < loopCount; at += pCounts[loop], ++loop)
            if (pCounts[loop] >= 3)
            {
                imageLoop(at, pCounts[loop]);
                gatherFill(m_xy.data(), pCounts[loop], color, oneLoop);
            }
        if (!m_groupOpen || !oneLoop)
            flushFillGroup();
        return;
    }
    flushFillGroup();
    if (!scratchPath())
        return;
    bool any = false;
    std::size_t first = 0;
    for (std::uint32_t loop = 0; loop < loopCount; first += pCounts[loop], ++loop)
    {
        if (pCounts[loop] < 3)
            continue;
        imageLoop(first, pCounts[loop]);
        any = addImagePolygon(m_xy.data(), pCounts[loop]) || any;
    }
    if (!any)
        return;
    if (GpBrush* pBrush = brushFor(color))
        check(GdipFillPath(m_pGraphics, pBrush, m_pPath));
    if (!outlineAfterFill || alpha != 255)
        return;
    first = 0;
    for (std::uint32_t loop = 0; loop < loopCount; first += pCounts[loop], ++loop)
    {
        if (pCounts[loop] < 3)
            continue;
        imageLoop(first, pCounts[loop]);
        strokeImagePoints(m_xy, false, color, 0.01f);
    }
}

void CIMGRenderSurface::fillImageSpans(const std::vector<HvPixelSpan>& spans, std::uint32_t colorRef)
{
    if (!m_pGraphics || spans.empty())
        return;
    if (m_pPixels && m_clipIsWholeImage && alpha == 255)
    {
        // The pixels GDI+ fills for these rectangles, without the calls (a
        // blended colour goes through the library, which blends it).
        const ARGB argb = CIMGRenderSettings::argbOf(colorRef);
        for (const HvPixelSpan& s : spans)
        {
            std::uint32_t* pRow = m_pPixels + std::size_t(s.y) * std::size_t(m_imageWidth);
            std::fill(pRow + s.x0, pRow + s.x1 + 1, argb);
        }
        return;
    }
    GpBrush* pBrush = brushFor(colorRef);
    if (!pBrush)
        return;
    // Rectangles on whole pixels are filled as they are (no ring).
    std::vector<GpRect> rects;
    rects.reserve(spans.size());
    for (const HvPixelSpan& s : spans)
        rects.push_back({s.x0, s.y, s.x1 - s.x0 + 1, 1});
    check(GdipFillRectanglesI(m_pGraphics, pBrush, rects.data(), static_cast<int>(rects.size())));
}

void CIMGRenderSurface::gdipFillGlyphLoops(std::uint32_t loopCount, const std::uint32_t* pCounts, const double* pXy)
{
    if (!pCounts || !pXy || !m_pGraphics || m_imageWidth <= 0 || m_imageHeight <= 0)
        return;
    std::size_t total = 0;
    for (std::uint32_t loop = 0; loop < loopCount; ++loop)
        total += pCounts[loop];
    m_xy.clear();
    for (std::size_t i = 0; i < total; ++i)
    {
        m_xy.push_back(pXy[2 * i]);
        m_xy.push_back(static_cast<double>(m_imageHeight) - pXy[2 * i + 1]);
    }
    m_spans.clear();
    const HvPixelBox image{0, 0, m_imageWidth - 1, m_imageHeight - 1};
    if (!hvScanLoops(m_xy.data(), pCounts, loopCount, image, true, m_spans))
    {
        noteDroppedPrimitive();
        return;
    }
    const std::uint32_t color = takeFillColor();
    fillImageSpans(m_spans, color);
    if (!outlineAfterFill || alpha != 255)
        return;
    std::size_t first = 0;
    for (std::uint32_t loop = 0; loop < loopCount; first += pCounts[loop], ++loop)
    {
        if (pCounts[loop] < 3)
            continue;
        m_xy2.assign(m_xy.begin() + std::ptrdiff_t(2 * first), m_xy.begin() + std::ptrdiff_t(2 * (first + pCounts[loop])));
        strokeImagePoints(m_xy2, true, color, 0.01f);
    }
}

void CIMGRenderSurface::gdipFillGradientTriangles(const wz::gdi::TriVertex* pVertices, std::uint32_t vertexCount,
                                                  const wz::gdi::GradientTriangle* pTriangles,
                                                  std::uint32_t triangleCount, const double* pXy)
{
    if (!pVertices || !pTriangles || !m_pGraphics || m_imageWidth <= 0 || m_imageHeight <= 0)
        return;
    const HvPixelBox image{0, 0, m_imageWidth - 1, m_imageHeight - 1};
    // One triangle in image coordinates with the plane of each channel.
    struct Shaded
    {
        double xy[6];
        double base[3], dx[3], dy[3];  // channel = base + dx * x + dy * y
        HvPixelBox box;
    };
    std::vector<Shaded> shaded;
    HvPixelBox all{m_imageWidth, m_imageHeight, -1, -1};
    for (std::uint32_t t = 0; t < triangleCount; ++t)
    {
        const wz::gdi::GradientTriangle& tri = pTriangles[t];
        if (tri.vertex1 >= vertexCount || tri.vertex2 >= vertexCount || tri.vertex3 >= vertexCount)
            continue;
        const wz::gdi::TriVertex* v[3] = {pVertices + tri.vertex1, pVertices + tri.vertex2, pVertices + tri.vertex3};
        const std::uint32_t at[3] = {tri.vertex1, tri.vertex2, tri.vertex3};
        Shaded s;
        bool finite = true;
        for (int k = 0; k < 3; ++k)
        {
            s.xy[2 * k] = pXy ? pXy[2 * std::size_t(at[k])] : double(v[k]->x);
            s.xy[2 * k + 1] = double(m_imageHeight) - (pXy ? pXy[2 * std::size_t(at[k]) + 1] : double(v[k]->y));
            finite = finite && std::isfinite(s.xy[2 * k]) && std::isfinite(s.xy[2 * k + 1]);
        }
        if (!finite)
            continue;
        const double ax = s.xy[2] - s.xy[0], ay = s.xy[3] - s.xy[1];
        const double bx = s.xy[4] - s.xy[0], by = s.xy[5] - s.xy[1];
        const double det = ax * by - bx * ay;
        if (det == 0.0 || !std::isfinite(det))
            continue;  // no area, no pixels; or too far out to shade
        for (int c = 0; c < 3; ++c)
        {
            auto channel = [&](const wz::gdi::TriVertex* p) {
                return double(c == 0 ? p->red : c == 1 ? p->green : p->blue);
            };
            const double c0 = channel(v[0]), ca = channel(v[1]) - c0, cb = channel(v[2]) - c0;
            s.dx[c] = (ca * by - cb * ay) / det;
            s.dy[c] = (ax * cb - bx * ca) / det;
            s.base[c] = c0 - s.dx[c] * s.xy[0] - s.dy[c] * s.xy[1];
        }
        const double minX = std::min({s.xy[0], s.xy[2], s.xy[4]}), maxX = std::max({s.xy[0], s.xy[2], s.xy[4]});
        const double minY = std::min({s.xy[1], s.xy[3], s.xy[5]}), maxY = std::max({s.xy[1], s.xy[3], s.xy[5]});
        // Pixel centres in [min, max), cut to the image.
        auto within = [](double value, std::int32_t lo, std::int32_t hi) {
            return static_cast<std::int32_t>(std::clamp(value, double(lo), double(hi)));
        };
        s.box = {within(std::ceil(minX), 0, m_imageWidth), within(std::ceil(minY), 0, m_imageHeight),
                 within(std::ceil(maxX) - 1.0, -1, image.right), within(std::ceil(maxY) - 1.0, -1, image.bottom)};
        if (s.box.left > s.box.right || s.box.top > s.box.bottom)
            continue;
        all = {std::min(all.left, s.box.left), std::min(all.top, s.box.top), std::max(all.right, s.box.right),
               std::max(all.bottom, s.box.bottom)};
        shaded.push_back(s);
    }
    if (shaded.empty())
        return;
    static constexpr std::uint32_t kCounts[1] = {3};
    if (m_settings.colorMode != 0)
    {
        m_spans.clear();
        for (const Shaded& s : shaded)
            hvScanLoops(s.xy, kCounts, 1, s.box, false, m_spans);
        fillImageSpans(m_spans, lineColor());
        return;
    }
    // A transparent hatch blends its gradient with what lies under it.
    const std::uint32_t opacity = alpha;
    auto shade = [opacity](const Shaded& s, std::int32_t x, std::int32_t y) {
        ARGB argb = opacity << 24;
        for (int c = 0; c < 3; ++c)
        {
            const double value = s.base[c] + s.dx[c] * x + s.dy[c] * y;
            const double byte = value > 0.0 ? std::min(std::floor(value / 256.0 + 0.5), 255.0) : 0.0;
            argb |= static_cast<ARGB>(byte) << (16 - 8 * c);
        }
        return argb;
    };
    if (m_pPixels && m_clipIsWholeImage)
    {
        for (const Shaded& s : shaded)
        {
            m_spans.clear();
            hvScanLoops(s.xy, kCounts, 1, s.box, false, m_spans);
            for (const HvPixelSpan& span : m_spans)
                for (std::int32_t x = span.x0; x <= span.x1; ++x)
                {
                    std::uint32_t& pixel = m_pPixels[std::size_t(span.y) * std::size_t(m_imageWidth) + std::size_t(x)];
                    const ARGB over = shade(s, x, span.y);
                    if (opacity == 255)
                    {
                        pixel = over;
                        continue;
                    }
                    // The image is opaque: each channel moves towards the
                    // gradient's by its opacity.
                    ARGB out = 0xFF000000u;
                    for (int shift = 0; shift <= 16; shift += 8)
                    {
                        const std::uint32_t under = (pixel >> shift) & 0xFFu, top = (over >> shift) & 0xFFu;
                        out |= ((top * opacity + under * (255u - opacity) + 127u) / 255u) << shift;
                    }
                    pixel = out;
                }
        }
        return;
    }
    // Under a clip the shaded pixels go in as pictures at their own size, a
    // band of rows at a time; pixels no triangle holds stay transparent.
    const std::int32_t width = all.right - all.left + 1;
    const std::int32_t bandRows =
        std::clamp<std::int32_t>(std::int32_t(kImgMaxGradientBandPixels / std::size_t(width)), 1, all.bottom - all.top + 1);
    std::vector<std::uint32_t> band;
    for (std::int32_t top = all.top; top <= all.bottom; top += bandRows)
    {
        const std::int32_t bottom = std::min(all.bottom, top + bandRows - 1);
        band.assign(std::size_t(width) * std::size_t(bottom - top + 1), 0u);
        bool any = false;
        for (const Shaded& s : shaded)
        {
            const HvPixelBox box{s.box.left, std::max(s.box.top, top), s.box.right, std::min(s.box.bottom, bottom)};
            if (box.top > box.bottom)
                continue;
            m_spans.clear();
            hvScanLoops(s.xy, kCounts, 1, box, false, m_spans);
            for (const HvPixelSpan& span : m_spans)
                for (std::int32_t x = span.x0; x <= span.x1; ++x)
                    band[std::size_t(span.y - top) * std::size_t(width) + std::size_t(x - all.left)] = shade(s, x, span.y);
            any = any || !m_spans.empty();
        }
        if (!any)
            continue;
        GpBitmap* pBitmap = nullptr;
        if (!check(GdipCreateBitmapFromScan0(width, bottom - top + 1, width * 4, WzGdipPixelFormat32bppARGB,
                                             reinterpret_cast<std::uint8_t*>(band.data()), &pBitmap)) ||
            !pBitmap)
            return;
        check(GdipDrawImageI(m_pGraphics, pBitmap, all.left, top));
        GdipDisposeImage(pBitmap);
    }
}

bool CIMGRenderSurface::rectangleCoversImage(const std::vector<double>& xy) const noexcept
{
    // Four corners in order, each edge along an axis, the box holding every
    // pixel of the image.
    if (xy.size() != 8)
        return false;
    double minX = xy[0], maxX = xy[0], minY = xy[1], maxY = xy[1];
    for (std::size_t i = 0; i < 4; ++i)
    {
        const std::size_t j = (i + 1) % 4;
        if (xy[2 * i] != xy[2 * j] && xy[2 * i + 1] != xy[2 * j + 1])
            return false;
        minX = std::min(minX, xy[2 * i]);
        maxX = std::max(maxX, xy[2 * i]);
        minY = std::min(minY, xy[2 * i + 1]);
        maxY = std::max(maxY, xy[2 * i + 1]);
    }
    return minX <= 0.0 && minY <= 0.0 && maxX >= double(m_imageWidth) && maxY >= double(m_imageHeight);
}

void CIMGRenderSurface::gdipPolygonSet(std::uint32_t pointCount, const WzGePoint3d* pPoints, std::uint32_t loopCount,
                                       const std::int32_t* pCounts, bool clip)
{
    if (!m_pGraphics || !scratchPath())
        return;
    std::uint32_t first = 0;
    bool coversImage = loopCount == 1;
    for (std::uint32_t loop = 0; loop < loopCount; ++loop)
    {
        const std::int64_t n = pCounts[loop] > 0 ? pCounts[loop] : 0;
        if (first + n > pointCount)
        {
            coversImage = false;
            break;
        }
        if (n >= 3 && toImage(static_cast<std::uint32_t>(n), pPoints + first, m_xy))
        {
            const bool added = addImagePolygon(m_xy.data(), m_xy.size() / 2);
            coversImage = coversImage && added && rectangleCoversImage(m_xy);
        }
        else
            coversImage = false;
        first += static_cast<std::uint32_t>(n);
    }
    if (clip)
    {
        // A view's rectangle reaching past every side of the image (the
        // usual clip of a whole-image view) leaves the clip as it was.
        if (!check(GdipSetClipPath(m_pGraphics, m_pPath, WzGdipCombineModeIntersect)) || !coversImage)
            m_clipIsWholeImage = false;
    }
    else if (fill)
    {
        if (GpBrush* pBrush = brushFor(takeFillColor()))
            check(GdipFillPath(m_pGraphics, pBrush, m_pPath));
    }
    else if (GpPen* pPen = penFor(lineColor(), polygonSetPenWidth()))
        check(GdipDrawPath(m_pGraphics, pPen, m_pPath));
}

void CIMGRenderSurface::gdipSaveClip()
{
    if (!m_pGraphics)
        return;
    GpRegion* pRegion = nullptr;
    if (!check(GdipCreateRegion(&pRegion)))
        return;
    if (!check(GdipGetClip(m_pGraphics, pRegion)))
    {
        GdipDeleteRegion(pRegion);
        return;
    }
    try
    {
        m_savedClipIsWholeImage.reserve(m_savedClips.size() + 1);
        m_savedClips.push_back(pRegion);
    }
    catch (...)
    {
        GdipDeleteRegion(pRegion);
        throw;
    }
    m_savedClipIsWholeImage.push_back(m_clipIsWholeImage);
}

void CIMGRenderSurface::gdipRestoreClip()
{
    if (m_savedClips.empty())
    {
        gdipResetClip();
        return;
    }
    GpRegion* pRegion = m_savedClips.back();
    m_savedClips.pop_back();
    m_clipIsWholeImage = m_savedClipIsWholeImage.back();
    m_savedClipIsWholeImage.pop_back();
    if (m_pGraphics && !check(GdipSetClipRegion(m_pGraphics, pRegion, WzGdipCombineModeReplace)))
        m_clipIsWholeImage = false;
    GdipDeleteRegion(pRegion);
}

void CIMGRenderSurface::gdipResetClip()
{
    if (m_pGraphics)
        m_clipIsWholeImage =
            check(GdipSetClipRectI(m_pGraphics, 0, 0, m_imageWidth, m_imageHeight, WzGdipCombineModeReplace));
}

GpBitmap* CIMGRenderSurface::convertToGray(GpBitmap* pSource)
{
    std::uint32_t width = 0, height = 0;
    if (!pSource || GdipGetImageWidth(pSource, &width) != WzGdipOk ||
        GdipGetImageHeight(pSource, &height) != WzGdipOk)
        return nullptr;
    GpBitmap* pGray = nullptr;
    if (GdipCreateBitmapFromScan0(static_cast<int>(width), static_cast<int>(height), 0, WzGdipPixelFormat32bppARGB,
                                  nullptr, &pGray) != WzGdipOk)
        return nullptr;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
        {
            ARGB c = 0xFF000000u;
            if (GdipBitmapGetPixel(pSource, static_cast<int>(x), static_cast<int>(y), &c) != WzGdipOk)
                c = 0xFF000000u;
            GdipBitmapSetPixel(pGray, static_cast<int>(x), static_cast<int>(y), grayOf(c));
        }
    return pGray;
}

std::uint32_t CIMGRenderSurface::grayOf(std::uint32_t c)
{
    const double red = (c >> 16) & 0xFF, green = (c >> 8) & 0xFF, blue = c & 0xFF;
    const auto g = static_cast<std::uint32_t>(0.59 * green + 0.30 * red + 0.11 * blue);
    return 0xFF000000u | g << 16 | g << 8 | g;
}

void CIMGRenderSurface::grayPixels(std::uint32_t* pPixels, std::size_t count)
{
    // Drawings hold few colours: runs of one colour are converted once.
    std::uint32_t last = 0, lastGray = grayOf(0);
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint32_t c = pPixels[i];
        if (c != last)
        {
            last = c;
            lastGray = grayOf(c);
        }
        pPixels[i] = lastGray;
    }
}

// --- raster images ---------------------------------------------------------------------

namespace
{
// Images past this many pixels are drawn from every n-th pixel: what a
// conversion can show of them stays, and the copy stays bounded.
constexpr std::uint64_t kImgMaxDrawnPixels = std::uint64_t(1) << 24;
// Image corners farther than this from the bitmap are not handed to GDI+.
constexpr double kImgMaxCornerReach = 1 << 22;
// Boundary edges times rows a picture's cut may cost.
constexpr double kImgMaxBoundaryWork = 1e8;

std::uint32_t imgChannel(std::uint32_t v, std::uint8_t offset, std::uint8_t bits)
{
    if (!bits || offset >= 32) return 0;
    const std::uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
    const std::uint32_t c = (v >> offset) & mask;
    if (bits >= 8) return c >> (bits - 8);
    return mask ? c * 255u / mask : 0;
}
} // namespace

bool CIMGRenderSurface::imageToArgb(const WzGiRasterImage& image, std::uint32_t step, bool transparency,
                                    std::vector<std::uint32_t>& out)
{
    const std::uint32_t width = image.pixelWidth(), height = image.pixelHeight(), depth = image.colorDepth();
    if (!width || !height || !step) return false;
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return false;
    const std::uint64_t w = (std::uint64_t(width) + step - 1) / step, h = (std::uint64_t(height) + step - 1) / step;
    if (w * h > kImgMaxDrawnPixels) return false;
    const std::uint32_t lineBytes = image.scanLineSize();
    std::vector<std::uint32_t> palette;
    if (depth <= 8)
    {
        const std::uint32_t n = std::min<std::uint32_t>(image.numColors(), 256);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            // a << 24 | b << 16 | g << 8 | r; the reserved byte is no alpha.
            const std::uint32_t c = image.color(i);
            palette.push_back(0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF));
        }
        // Without a palette, grey levels.
        if (palette.empty())
            for (std::uint32_t i = 0, top = (1u << depth) - 1u; i <= top; ++i)
            {
                const std::uint32_t g = i * 255u / top;
                palette.push_back(0xFF000000u | g << 16 | g << 8 | g);
            }
    }
    const WzGiRasterImage::PixelFormat format = image.pixelFormat();
    const bool knownLayout = format.numRedBits && format.numGreenBits && format.numBlueBits;
    out.assign(std::size_t(w * h), 0xFF000000u);
    const std::uint8_t* pAll = image.scanLinesPointer();
    std::vector<std::uint8_t> row(lineBytes);
    for (std::uint64_t oy = 0; oy < h; ++oy)
    {
        // Rows are stored bottom first; the output is top first.
        const std::uint32_t srcRow = std::uint32_t(height - 1 - oy * step);
        const std::uint8_t* pRow = pAll ? pAll + std::uint64_t(srcRow) * lineBytes : nullptr;
        if (!pRow)
        {
            image.scanLines(row.data(), srcRow, 1);
            pRow = row.data();
        }
        std::uint32_t* pOut = out.data() + oy * w;
        for (std::uint64_t ox = 0; ox < w; ++ox)
        {
            const std::uint64_t x = ox * step;
            if (depth <= 8)
            {
                const std::uint64_t bit = x * depth;
                const std::uint32_t index = (pRow[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1u);
                pOut[ox] = index < palette.size() ? palette[index] : 0xFF000000u;
                continue;
            }
            const std::uint8_t* q = pRow + x * (depth / 8);
            std::uint32_t v = 0;
            for (std::uint32_t k = 0; k < depth / 8; ++k) v |= std::uint32_t(q[k]) << (8 * k);
            std::uint32_t r, g, b, a = 255;
            if (knownLayout)
            {
                r = imgChannel(v, format.redOffset, format.numRedBits);
                g = imgChannel(v, format.greenOffset, format.numGreenBits);
                b = imgChannel(v, format.blueOffset, format.numBlueBits);
                if (transparency && format.numAlphaBits) a = imgChannel(v, format.alphaOffset, format.numAlphaBits);
            }
            else
            {
                // No stated layout: blue, green, red (, alpha) bytes.
                b = v & 0xFF;
                g = (v >> 8) & 0xFF;
                r = (v >> 16) & 0xFF;
                if (transparency && depth == 32) a = v >> 24;
            }
            pOut[ox] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return true;
}

void CIMGRenderSurface::gdipDrawImage(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                      const WzGiRasterImage& image, const WzGePoint2d* pBoundary,
                                      std::uint32_t boundaryCount, bool transparency)
{
    const std::uint32_t width = image.pixelWidth(), height = image.pixelHeight();
    if (!m_pGraphics || !width || !height || m_imageWidth <= 0 || m_imageHeight <= 0) return;
    // Image coordinates of the origin and of one pixel's steps along the
    // image's rows (du) and up its columns (dv).
    const double ox = origin.x, oy = double(m_imageHeight) - origin.y;
    const double dux = u.x, duy = -u.y, dvx = v.x, dvy = -v.y;
    const double corners[4][2] = {{ox, oy},
                                  {ox + dux * width, oy + duy * width},
                                  {ox + dvx * height, oy + dvy * height},
                                  {ox + dux * width + dvx * height, oy + duy * width + dvy * height}};
    const double det = dux * dvy - duy * dvx;
    bool placeable = std::isfinite(det) && std::fabs(det) > 1e-12;
    double minX = corners[0][0], maxX = minX, minY = corners[0][1], maxY = minY;
    for (const auto& c : corners)
    {
        placeable = placeable && std::fabs(c[0]) < kImgMaxCornerReach && std::fabs(c[1]) < kImgMaxCornerReach;
        minX = std::min(minX, c[0]);
        maxX = std::max(maxX, c[0]);
        minY = std::min(minY, c[1]);
        maxY = std::max(maxY, c[1]);
    }
    if (!placeable)
    {
        noteDroppedPrimitive();
        return;
    }
    // Bitmap pixels whose centres the picture's box holds (pixel centres are
    // the integer points).
    const int x0 = std::max(0, int(std::ceil(minX))), x1 = std::min(m_imageWidth - 1, int(std::floor(maxX)));
    const int y0 = std::max(0, int(std::ceil(minY))), y1 = std::min(m_imageHeight - 1, int(std::floor(maxY)));
    if (x0 > x1 || y0 > y1) return;

    // The boundary (pixel centres counted from the top-left pixel) in image
    // coordinates; rows are cut to its inside (even-odd).
    std::vector<double> outline;
    if (pBoundary && boundaryCount >= 2)
    {
        const auto add = [&](double px, double py) {
            const double a = px + 0.5, b = double(height) - 0.5 - py;
            outline.push_back(ox + dux * a + dvx * b);
            outline.push_back(oy + duy * a + dvy * b);
        };
        if (boundaryCount == 2)
        {
            const WzGePoint2d a = pBoundary[0], b = pBoundary[1];
            add(a.x, a.y), add(a.x, b.y), add(b.x, b.y), add(b.x, a.y);
        }
        else
            for (std::uint32_t i = 0; i < boundaryCount; ++i) add(pBoundary[i].x, pBoundary[i].y);
        for (double c : outline)
            if (!std::isfinite(c))
            {
                noteDroppedPrimitive();
                return;
            }
        if (double(outline.size() / 2) * double(y1 - y0 + 1) > kImgMaxBoundaryWork)
        {
            noteDroppedPrimitive();
            return;
        }
    }

    std::uint32_t step = 1;
    while (((std::uint64_t(width) + step - 1) / step) * ((std::uint64_t(height) + step - 1) / step) >
           kImgMaxDrawnPixels)
        ++step;
    std::vector<std::uint32_t> source;
    try
    {
        if (!imageToArgb(image, step, transparency, source)) return;
    }
    catch (const WzError& error)
    {
        noteSwallowedError(error.code());
        return;
    }
    const std::uint64_t sourceWidth = (std::uint64_t(width) + step - 1) / step;
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::vector<std::uint32_t> out(std::size_t(w) * std::size_t(h), 0);
    std::vector<double> crossings;
    for (int py = y0; py <= y1; ++py)
    {
        crossings.clear();
        if (!outline.empty())
        {
            const std::size_t n = outline.size() / 2;
            for (std::size_t k = 0; k < n; ++k)
            {
                const double ax = outline[2 * k], ay = outline[2 * k + 1];
                const double bx = outline[2 * ((k + 1) % n)], by = outline[2 * ((k + 1) % n) + 1];
                if ((ay < py) != (by < py)) crossings.push_back(ax + (py - ay) * (bx - ax) / (by - ay));
            }
            std::sort(crossings.begin(), crossings.end());
        }
        else
            crossings = {double(x0), double(x1) + 1.0};
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
        {
            // A boundary far past the bitmap still crosses rows at finite
            // points that no int holds: cut them to the box first.
            const double lo = std::clamp(crossings[k], double(x0), double(x1) + 1.0);
            const double hi = std::clamp(crossings[k + 1], double(x0), double(x1) + 1.0);
            const int from = int(std::ceil(lo));
            const int to = int(std::ceil(hi)) - 1;
            for (int px = from; px <= to; ++px)
            {
                // The picture's pixel under this pixel's centre; the lower
                // and left edges belong to the picture.
                const double rx = px - ox, ry = py - oy;
                const double fi = (rx * dvy - ry * dvx) / det, fj = (dux * ry - duy * rx) / det;
                if (!(fi >= 0 && fi < width && fj >= 0 && fj < height)) continue;
                const std::uint64_t i = std::min<std::uint64_t>(std::uint64_t(fi), width - 1);
                const std::uint64_t j = std::min<std::uint64_t>(std::uint64_t(fj), height - 1);
                out[std::size_t(py - y0) * std::size_t(w) + std::size_t(px - x0)] =
                    source[std::size_t((height - 1 - j) / step * sourceWidth + i / step)];
            }
        }
    }
    // A transparent entity's picture lets what lies under it show through.
    if (alpha != 255)
        for (std::uint32_t& pixel : out)
            pixel = (pixel & 0x00FFFFFFu) | ((pixel >> 24) * alpha / 255u) << 24;
    GpBitmap* pBitmap = nullptr;
    if (!check(GdipCreateBitmapFromScan0(w, h, w * 4, WzGdipPixelFormat32bppARGB,
                                         reinterpret_cast<std::uint8_t*>(out.data()), &pBitmap)) ||
        !pBitmap)
        return;
    // At its own size: pixels land as they are, within the current clip.
    check(GdipDrawImageI(m_pGraphics, pBitmap, x0, y0));
    GdipDisposeImage(pBitmap);
}

std::unique_ptr<HvRasterSurface> hvNewRasterSurface() { return std::make_unique<CIMGRenderSurface>(); }

void hvGrayPixels(std::uint32_t* pPixels, std::size_t count) { CIMGRenderSurface::grayPixels(pPixels, count); }

void hvFillPixels(std::uint32_t* pPixels, std::size_t count, std::uint32_t argb)
{
    // One block is stored pixel by pixel and then copied on along the
    // image: the library's copy moves many pixels an instruction. A block
    // of 1 KiB stays in the nearest cache and is copied by vector moves.
    constexpr std::size_t kBlock = 256;
    const std::size_t first = std::min(count, kBlock);
    std::fill(pPixels, pPixels + first, argb);
    for (std::size_t done = first; done < count;)
    {
        const std::size_t n = std::min(kBlock, count - done);
        std::memcpy(pPixels + done, pPixels, n * sizeof(std::uint32_t));
        done += n;
    }
}
