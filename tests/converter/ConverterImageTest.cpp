// Raster images of a real drawing reach the converted image: with the file
// its definition names beside the drawing, the pictures' pixels show inside
// their clipped frames; without it, no pixel of the picture's colour does.

#include <fstream>
#include <string>
#include <vector>

#include "converter/CConverter.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
// A 300 x 168 BMP of one colour (the size the drawing's definition gives).
void writeFlatBmp(const std::string& path, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const std::uint32_t w = 300, h = 168, line = (w * 3 + 3) / 4 * 4, size = 54 + line * h;
    std::vector<std::uint8_t> f(size, 0);
    const auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int k = 0; k < n; ++k) f[at + k] = std::uint8_t(v >> (8 * k));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, w, 4);
    put(22, h, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
        {
            std::uint8_t* p = f.data() + 54 + y * line + x * 3;
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
}

int countColour(const DecodedImage& image, std::uint32_t argb)
{
    int n = 0;
    for (std::uint32_t v : image.pixels) n += v == argb;
    return n;
}

TEST(ConverterImageTest, LeaderImagesShowTheirPixelsOnlyWhenTheFileIsFound)
{
    // The 2018 file gives the images a transparency of alpha 58 (0x3A): the
    // picture's 0xC8285A is blended with the black background; 2000 files
    // keep no transparency.
    const struct
    {
        const char* drawing;
        std::uint32_t colour;
    } cases[] = {{"drawings/2018/Leader.dwg", 0xFF2D0914u}, {"drawings/2000/Leader.dwg", 0xFFC8285Au}};
    for (const auto& [drawing, colour] : cases)
    {
        SCOPED_TRACE(drawing);
        ScratchFolder scratch;
        const std::string copy = scratch.file("Leader.dwg");
        std::filesystem::copy_file(testdata(drawing), copy);
        const std::string out = scratch.file("leader");
        const auto convert = [&] {
            IConverterPtr c = createConverter();
            EXPECT_EQ(c->put_InputFile(u16(copy)), ConvResult::kOk) << u8(prompt(*c));
            EXPECT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
            EXPECT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
            return decodeImage(out + ".png");
        };
        const DecodedImage without = convert();
        ASSERT_TRUE(without.ok());
        EXPECT_EQ(countColour(without, colour), 0);

        // The definition names "your name.jpeg" under a folder that is not
        // searched: only the bare name beside the drawing is found (the
        // content decides the format).
        writeFlatBmp(scratch.file("your name.jpeg"), 0xC8, 0x28, 0x5A);
        const DecodedImage with = convert();
        ASSERT_TRUE(with.ok());
        // Five clipped pictures cover a good part of the 800 x 600 image.
        EXPECT_GT(countColour(with, colour), 50000);
    }
}
} // namespace
