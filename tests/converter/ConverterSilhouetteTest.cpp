// Silhouettes through the converter: a drawing with DISPSILH set shows the
// outlines of its curved surfaces in the viewport's view, on top of the
// isolines it shows either way.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
bool silhouetteRed(std::uint32_t argb)
{
    const std::uint32_t r = (argb >> 16) & 0xFFu, g = (argb >> 8) & 0xFFu, b = argb & 0xFFu;
    return r >= 0x80u && g < 0x40u && b < 0x40u;
}

// 2004/Surface.dxf with its extruded surface (an upright cylinder face)
// drawn red, without its upright isolines (U count 0: one of them may lie
// on an outline's column and hide what DISPSILH adds there) but with its
// rings, and DISPSILH set as given.
std::string surfaceCopy(const std::string& text, int dispsilh)
{
    std::string copy = text;
    const std::string off = "$DISPSILH\r\n 70\r\n     0\r\n";
    const std::size_t at = copy.find(off);
    if (at == std::string::npos) return std::string();
    copy.replace(at, off.size(), "$DISPSILH\r\n 70\r\n     " + std::to_string(dispsilh) + "\r\n");
    const std::size_t entities = copy.find("\nENTITIES\r\n");
    const std::size_t surface = copy.find("\nEXTRUDEDSURFACE\r\n", entities);
    const std::string layer = "\n  8\r\n0\r\n";
    const std::size_t layerAt = surface == std::string::npos ? surface : copy.find(layer, surface);
    if (entities == std::string::npos || layerAt == std::string::npos) return std::string();
    copy.insert(layerAt + layer.size(), " 62\r\n     1\r\n");
    const std::string counts = "AcDbSurface\r\n 71\r\n     6\r\n 72\r\n     6\r\n";
    const std::size_t countsAt = copy.find(counts, surface);
    if (countsAt == std::string::npos) return std::string();
    copy.replace(countsAt, counts.size(), "AcDbSurface\r\n 71\r\n     0\r\n 72\r\n     6\r\n");
    return copy;
}

// The drawing's view looks along (1, 1, -1) with z up, so the cylinder's
// outline generators are its leftmost and rightmost upright lines on the
// image: DISPSILH adds red ink in those two columns and nowhere else on
// the surface.
TEST(ConverterSilhouetteTest, DispsilhAddsTheExtrudedSurfacesOutlineLines)
{
    std::ifstream source(testdata("drawings/2004/Surface.dxf"), std::ios::binary);
    ASSERT_TRUE(source.good());
    const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    ASSERT_EQ(c->put_Width(800), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(600), ConvResult::kOk);
    DecodedImage images[2];
    for (int i = 0; i < 2; ++i)
    {
        const std::string copy = surfaceCopy(text, i);
        ASSERT_FALSE(copy.empty());
        const std::string input = scratch.file("surface" + std::to_string(i) + ".dxf");
        std::ofstream(input, std::ios::binary) << copy;
        ASSERT_EQ(c->put_InputFile(u16(input)), ConvResult::kOk) << u8(prompt(*c));
        const std::string out = scratch.file("image" + std::to_string(i));
        ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
        images[i] = decodeImage(out + ".png");
        ASSERT_TRUE(images[i].ok());
    }
    ASSERT_EQ(images[0].width, images[1].width);
    ASSERT_EQ(images[0].height, images[1].height);

    // The surface's isolines without silhouettes give its box on the image.
    int left = int(images[0].width), right = -1, top = int(images[0].height), bottom = -1;
    for (int y = 0; y < int(images[0].height); ++y)
        for (int x = 0; x < int(images[0].width); ++x)
            if (silhouetteRed(images[0].at(x, y)))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GT(right - left, 20);
    ASSERT_GT(bottom - top, 20);

    int extra = 0, onLeft = 0, onRight = 0, elsewhere = 0;
    for (int y = 0; y < int(images[1].height); ++y)
        for (int x = 0; x < int(images[1].width); ++x)
        {
            const std::uint32_t before = images[0].at(x, y), after = images[1].at(x, y);
            if (before == after) continue;
            ++extra;
            if (!silhouetteRed(after)) continue;
            if (std::abs(x - left) <= 1 && y >= top && y <= bottom)
                ++onLeft;
            else if (std::abs(x - right) <= 1 && y >= top && y <= bottom)
                ++onRight;
            else
                ++elsewhere;
        }
    EXPECT_GT(extra, 0);
    // Isoline rings cross the outlines, so only part of each line is new.
    EXPECT_GE(onLeft, 10);
    EXPECT_GE(onRight, 10);
    EXPECT_EQ(elsewhere, 0);
}
} // namespace
