// Raster images drawn into the bitmap: a 2 x 2 picture scaled to 20 x 20
// pixels lands on closed-form quadrants, turned, cut to a boundary, and its
// pixels are converted by rules checked on their own.

#include <vector>

#include "RasterFixture.h"
#include "platform/imagefile/WzImageDecode.h"
#include "render/raster/WzHvGiRasterImage.h"

using namespace rastertest;

namespace
{
constexpr ARGB kWhiteish = 0xFFF0F0F0u;

// 2 x 2, 24 bits: bottom row red, green; top row blue, near white.
WzSmartPtr<WzHvGiRasterImage> quadImage()
{
    wz::platform::WzDecodedImage d;
    d.width = d.height = 2;
    d.bitsPerPixel = 24;
    d.lineBytes = 8;
    d.pixels = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0xF0, 0xF0, 0xF0, 0, 0};
    return WzRxObjectImpl<WzHvGiRasterImage>::createObject(std::move(d));
}

class RenderSurfaceImageTest : public RasterTest
{
protected:
    // Counts of the four colours inside the image's box (bitmap x0..x0+19,
    // y0..y0+19) by quadrant: [top-left, top-right, bottom-left, bottom-right].
    void expectQuadrants(int x0, int y0, const ARGB (&want)[4])
    {
        for (int q = 0; q < 4; ++q)
        {
            const int qx = x0 + (q % 2) * 10, qy = y0 + (q / 2) * 10;
            int n = 0;
            for (int y = qy; y < qy + 10; ++y)
                for (int x = qx; x < qx + 10; ++x) n += image(x, y) == want[q];
            EXPECT_EQ(n, 100) << "quadrant " << q;
        }
        int inside = 0;
        for (ARGB c : {kRed, kGreen, kBlue, kWhiteish}) inside += countImage(c);
        EXPECT_EQ(inside, 400) << "nothing outside the 20 x 20 box";
    }
};

TEST_F(RenderSurfaceImageTest, TwoByTwoScaledToTwentyLandsOnItsQuadrants)
{
    const auto pImage = quadImage();
    // Lower-left corner at device (10, 8), the centre of bitmap pixel (10, 40):
    // the picture's lower and left edges hold pixel centres, so it covers
    // columns 10..29 and rows 21..40.
    surface.gdipDrawImage({10, 8, 0}, {10, 0, 0}, {0, 10, 0}, *pImage, nullptr, 0, false);
    expectQuadrants(10, 21, {kBlue, kWhiteish, kRed, kGreen});
    EXPECT_EQ(surface.report().failedCalls, 0u);
}

TEST_F(RenderSurfaceImageTest, TurnedAndMirroredVectorsTurnThePicture)
{
    const auto pImage = quadImage();
    // u up, v to the left: a quarter turn counterclockwise about (40, 8).
    surface.gdipDrawImage({40, 8, 0}, {0, 10, 0}, {-10, 0, 0}, *pImage, nullptr, 0, false);
    // The image's bottom row (red, green) now runs up the right side.
    expectQuadrants(21, 21, {kWhiteish, kGreen, kBlue, kRed});
}

TEST_F(RenderSurfaceImageTest, BoundaryCutsToItsPixelsAndTheClipIsPutBack)
{
    const auto pImage = quadImage();
    // Two corners around the top-left pixel's centre: that pixel only.
    const WzGePoint2d corners[2] = {{-0.5, -0.5}, {0.5, 0.5}};
    surface.gdipDrawImage({10, 8, 0}, {10, 0, 0}, {0, 10, 0}, *pImage, corners, 2, false);
    EXPECT_EQ(countImage(kBlue), 100);
    EXPECT_EQ(countImage(kRed) + countImage(kGreen) + countImage(kWhiteish), 0);
    EXPECT_EQ(surface.savedClipCount(), 0u);
    // A triangle over the bottom-right pixel's lower half (centres at (1, 1)).
    const WzGePoint2d tri[3] = {{0.5, 1.5}, {1.5, 1.5}, {1.5, 0.5}};
    surface.gdipDrawImage({10, 8, 0}, {10, 0, 0}, {0, 10, 0}, *pImage, tri, 3, false);
    const int green = countImage(kGreen);
    EXPECT_GE(green, 45);
    EXPECT_LE(green, 65);
    // The clip is the whole image again: a line far from the image draws.
    polyline(pts({{50, 40}, {60, 40}}));
    EXPECT_EQ(countRow(kHeight - 40, kRed), 11);
}

TEST_F(RenderSurfaceImageTest, PlacementsGdiPlusMustNotSeeAreDropped)
{
    const auto pImage = quadImage();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    surface.gdipDrawImage({nan, 0, 0}, {10, 0, 0}, {0, 10, 0}, *pImage, nullptr, 0, false);
    surface.gdipDrawImage({0, 0, 0}, {1e9, 0, 0}, {0, 10, 0}, *pImage, nullptr, 0, false);
    EXPECT_EQ(countImage(kBlack), kWidth * kHeight);
    EXPECT_EQ(surface.report().droppedPrimitives, 2u);
}

TEST_F(RenderSurfaceImageTest, BoundaryFarPastTheBitmapCutsAtItsEdges)
{
    // Corners whose rows cross at points no int holds: the whole picture.
    const auto pImage = quadImage();
    const WzGePoint2d corners[2] = {{-1e12, -1e12}, {1e12, 1e12}};
    surface.gdipDrawImage({10, 8, 0}, {10, 0, 0}, {0, 10, 0}, *pImage, corners, 2, false);
    expectQuadrants(10, 21, {kBlue, kWhiteish, kRed, kGreen});
    // A triangle from far left to far right keeps the rows its edges leave.
    const WzGePoint2d tri[3] = {{-1e12, 2.0}, {1e12, 2.0}, {1e12, -1e12}};
    surface.gdipDrawImage({10, 8, 0}, {10, 0, 0}, {0, 10, 0}, *pImage, tri, 3, false);
    EXPECT_EQ(surface.report().droppedPrimitives, 0u);
}

TEST(RenderSurfaceImagePixels, DeepBmpWithAColourTableReadsItsOwnColours)
{
    // 2 x 1 BMPs of 16 (5-5-5), 24 and 32 bits carrying a 4-entry colour
    // table before their pixels: the table is a hint, the pixels stay red
    // and blue; 32 bits with every reserved byte 0 stay opaque.
    for (const int bpp : {16, 24, 32})
    {
        std::vector<std::uint8_t> f = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 70, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                                       1, 0, std::uint8_t(bpp), 0};
        f.resize(54, 0);
        for (int k = 0; k < 16; ++k) f.push_back(std::uint8_t(0x40 + k));
        if (bpp == 16)
            f.insert(f.end(), {0x00, 0x7C, 0x1F, 0x00});
        else if (bpp == 24)
            f.insert(f.end(), {0, 0, 255, 255, 0, 0, 0, 0});
        else
            f.insert(f.end(), {0, 0, 255, 0, 255, 0, 0, 0});
        wz::platform::WzDecodedImage d;
        ASSERT_TRUE(wz::platform::decodeBmp(f.data(), f.size(), {1 << 20, 4096, 1 << 20, 1 << 22}, d)) << bpp;
        EXPECT_TRUE(d.palette.empty()) << bpp;
        const auto pImage = WzRxObjectImpl<WzHvGiRasterImage>::createObject(std::move(d));
        std::vector<std::uint32_t> out;
        ASSERT_TRUE(CIMGRenderSurface::imageToArgb(*pImage, 1, true, out));
        EXPECT_EQ(out, (std::vector<std::uint32_t>{0xFFFF0000u, 0xFF0000FFu})) << bpp;
    }
}

TEST(RenderSurfaceImagePixels, ConversionRulesByDepth)
{
    // 8 bits with two palette entries: index 5 reads opaque black.
    wz::platform::WzDecodedImage d;
    d.width = 3;
    d.height = 1;
    d.bitsPerPixel = 8;
    d.lineBytes = 4;
    d.palette = {10, 20, 30, 0, 40, 50, 60, 0};
    d.pixels = {1, 0, 5, 0};
    const auto p8 = WzRxObjectImpl<WzHvGiRasterImage>::createObject(std::move(d));
    std::vector<std::uint32_t> out;
    ASSERT_TRUE(CIMGRenderSurface::imageToArgb(*p8, 1, false, out));
    EXPECT_EQ(out, (std::vector<std::uint32_t>{0xFF3C3228u, 0xFF1E140Au, 0xFF000000u}));

    // 32 bits: alpha only with transparency; rows come out top first; every
    // second pixel with step 2.
    wz::platform::WzDecodedImage e;
    e.width = 3;
    e.height = 2;
    e.bitsPerPixel = 32;
    e.lineBytes = 12;
    e.pixels = {1, 2, 3, 0x40, 4, 5, 6, 0x50, 7, 8, 9, 0x60, 11, 12, 13, 0x70, 14, 15, 16, 0x80, 17, 18, 19, 0x90};
    const auto p32 = WzRxObjectImpl<WzHvGiRasterImage>::createObject(std::move(e));
    ASSERT_TRUE(CIMGRenderSurface::imageToArgb(*p32, 1, false, out));
    EXPECT_EQ(out[0], 0xFF0D0C0Bu);
    EXPECT_EQ(out[5], 0xFF090807u);
    ASSERT_TRUE(CIMGRenderSurface::imageToArgb(*p32, 1, true, out));
    EXPECT_EQ(out[0], 0x700D0C0Bu);
    ASSERT_TRUE(CIMGRenderSurface::imageToArgb(*p32, 2, false, out));
    EXPECT_EQ(out, (std::vector<std::uint32_t>{0xFF0D0C0Bu, 0xFF131211u}));

    // 1 bit without a palette: black and white.
    wz::platform::WzDecodedImage b;
    b.width = 10;
    b.height = 1;
    b.bitsPerPixel = 1;
    b.lineBytes = 4;
    b.pixels = {0xA0, 0x40, 0, 0};
    const auto p1 = WzRxObjectImpl<WzHvGiRasterImage>::createObject(std::move(b));
    ASSERT_TRUE(CIMGRenderSurface::imageToArgb(*p1, 1, false, out));
    ASSERT_EQ(out.size(), 10u);
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    EXPECT_EQ(out[1], 0xFF000000u);
    EXPECT_EQ(out[2], 0xFFFFFFFFu);
    EXPECT_EQ(out[9], 0xFFFFFFFFu);
    EXPECT_EQ(out[8], 0xFF000000u);
}
} // namespace
