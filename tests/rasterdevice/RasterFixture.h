/*
 * Gives each raster test a black 64 x 48 bitmap and a surface that draws into it, then reads the
 * result back pixel by pixel. SetUp counts the live GDI objects, creates the bitmap and attaches
 * the surface; TearDown undoes this in reverse and compares the counts. A derived fixture calls
 * SetUp before its own set-up, and TearDown after dropping whatever still uses the surface or
 * holds GDI objects.
 */
#pragma once
// A small bitmap with a render surface drawing into it, pixel probes, and a
// check that no GDI object or GDI+ session outlives a test.

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "graphics/rasterdevice/CIMGRenderSurface.h"
#include "graphics/rasterdevice/HvRasterBitmap.h"
#include "platform/gdi/WzGdi.h"

namespace rastertest
{
constexpr ARGB kBlack = 0xFF000000u;
constexpr ARGB kWhite = 0xFFFFFFFFu;
constexpr ARGB kRed = 0xFFFF0000u;
constexpr ARGB kGreen = 0xFF00FF00u;
constexpr ARGB kBlue = 0xFF0000FFu;

// COLORREF of red, green, blue.
constexpr std::uint32_t colorRef(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // Red sits in the low byte, the reverse of the ARGB constants: colorRef(255, 0, 0) is
    // 0x0000FF, while kRed is 0xFFFF0000. Parts are not masked, so each must stay within 0 to 255.
    return r | g << 8 | b << 16;
}

inline std::vector<WzGePoint3d> pts(std::initializer_list<std::pair<double, double>> xy)
{
    std::vector<WzGePoint3d> out;
    for (const auto& p : xy)
        out.emplace_back(p.first, p.second, 0.0);
    return out;
}

class RasterTest : public ::testing::Test
{
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override
    {
        // Counted before the bitmap exists, so that its own objects must be gone again by the end.
        m_gdiObjectsBefore = wz::gdi::liveObjectCount();
        ASSERT_EQ(bitmap.create(kWidth, kHeight, kBlack), 0);
        surface.attachGraphics(bitmap.graphics(), kWidth, kHeight);
        surface.setBackgroundIndex(0);
        surface.currentColor = colorRef(255, 0, 0);
        surface.currentColorIndex = 1;
    }
    void TearDown() override
    {
        // The surface lets go of the bitmap's graphics before the bitmap is released.
        surface.attachGraphics(nullptr, 0, 0);
        bitmap.release();
        EXPECT_EQ(wz::gdi::liveObjectCount(), m_gdiObjectsBefore) << "GDI objects left alive";
    }

    // Pixel of device coordinates (y up).
    ARGB device(int x, int y) const { return bitmap.pixel(x, kHeight - y); }
    ARGB image(int x, int y) const { return bitmap.pixel(x, y); }
    // Counts exact matches, alpha included; a blended edge pixel does not count.
    int countImage(ARGB color) const
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                n += image(x, y) == color;
        return n;
    }
    // Pixels of a colour in one image column / row.
    int countColumn(int x, ARGB color) const
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            n += image(x, y) == color;
        return n;
    }
    int countRow(int y, ARGB color) const
    {
        int n = 0;
        for (int x = 0; x < kWidth; ++x)
            n += image(x, y) == color;
        return n;
    }
    void polyline(const std::vector<WzGePoint3d>& p)
    {
        surface.gdipDrawPolyline(static_cast<std::uint32_t>(p.size()), p.data());
    }

    HvRasterBitmap bitmap;
    CIMGRenderSurface surface;

private:
    std::size_t m_gdiObjectsBefore = 0;
};
}  // namespace rastertest
