// Small TrueType text as heavy as its glyphs: a row of capital H a few
// pixels high shows each H as two stems a pixel wide and its bar, no taller
// than the capital; the one multiline text of 2007/Text, converted at its
// screenshot's size in the layout's own view, carries about the screenshot's
// ink over about its rows.

#include <algorithm>
#include <fstream>
#include <string>

#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
// A TEXT of ten capital H of the given height in a style of Arial (its
// stand-in here), framed by two red dots so that zoom to extents draws one
// drawing unit as 800 / (800 * 1.02) pixels.
std::string textInkDxf(double height)
{
    std::string s = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
                    "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nSTYLE\n  5\n3\n100\nAcDbSymbolTable\n 70\n1\n"
                    "  0\nSTYLE\n  5\n40\n100\nAcDbSymbolTableRecord\n100\nAcDbTextStyleTableRecord\n  2\nTT\n 70\n0\n"
                    " 40\n0.0\n 41\n1.0\n 50\n0.0\n 71\n0\n 42\n2.5\n  3\narial.ttf\n  4\n\n  0\nENDTAB\n  0\nENDSEC\n"
                    "  0\nSECTION\n  2\nENTITIES\n";
    for (const char* corner : {" 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n0.0\n", " 10\n799.0\n 20\n600.0\n 11\n800.0\n 21\n600.0\n"})
        s += std::string("  0\nLINE\n100\nAcDbEntity\n  8\n0\n 62\n1\n100\nAcDbLine\n") + corner;
    s += "  0\nTEXT\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n100.0\n 20\n300.0\n 30\n0.0\n 40\n" +
         std::to_string(height) + "\n  1\nHHHHHHHHHH\n  7\nTT\n100\nAcDbText\n  0\nENDSEC\n  0\nEOF\n";
    return s;
}

bool bright(std::uint32_t argb) { return (argb >> 16 & 0xFF) + (argb >> 8 & 0xFF) + (argb & 0xFF) > 300; }

struct Ink
{
    int count = 0;
    int top = 1 << 30, bottom = -1, left = 1 << 30, right = -1;
    int rows() const { return bottom - top + 1; }
    int columns() const { return right - left + 1; }
};

Ink brightInk(const DecodedImage& image)
{
    Ink ink;
    for (int y = 0; y < int(image.height); ++y)
        for (int x = 0; x < int(image.width); ++x)
            if (bright(image.at(x, y)))
            {
                ++ink.count;
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
            }
    return ink;
}

TEST(ConverterTextInkTest, CapitalsAFewPixelsHighKeepTheirStemsAPixelWide)
{
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    for (const int capital : {3, 5, 8})
    {
        SCOPED_TRACE(std::to_string(capital) + " pixels");
        const std::string in = scratch.file("h" + std::to_string(capital) + ".dxf");
        std::ofstream(in, std::ios::binary) << textInkDxf(capital * 1.02);
        ASSERT_EQ(c->put_InputFile(u16(in)), ConvResult::kOk) << u8(prompt(*c));
        const std::string out = scratch.file("h" + std::to_string(capital));
        ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
        const DecodedImage image = decodeImage(out + ".png");
        ASSERT_TRUE(image.ok());
        const Ink ink = brightInk(image);
        ASSERT_GT(ink.count, 0);
        // As tall as the capital, the base line on row 300.
        EXPECT_LE(std::abs(ink.rows() - capital), 1);
        EXPECT_NEAR(ink.bottom, 299, 1);
        // Each H: two stems of the capital's height, a pixel wide, and a bar
        // no wider than the letter.
        EXPECT_GE(ink.count, 10 * 2 * (capital - 1));
        EXPECT_LE(ink.count, 10 * 3 * capital);
        if (capital < 5)
            continue;
        // Rows without the bar: two pixels for each H.
        int stemRows = 0;
        for (int y = ink.top; y <= ink.bottom; ++y)
        {
            int n = 0, run = 0, longest = 0;
            for (int x = ink.left; x <= ink.right; ++x)
            {
                run = bright(image.at(x, y)) ? run + 1 : 0;
                n += run > 0;
                longest = std::max(longest, run);
            }
            if (longest > 2)
                continue;  // the bars
            EXPECT_EQ(n, 20) << "row " << y;
            ++stemRows;
        }
        EXPECT_GE(stemRows, capital - 2);
    }
}

TEST(ConverterTextInkTest, TheMultilineTextOfText2007CarriesAboutTheInkOfItsScreenshot)
{
    const DecodedImage shot = decodeImage(testdata("drawings/2007/Text.jpg"));
    ASSERT_TRUE(shot.ok());
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(testdata("drawings/2007/Text.dwg"))), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    ASSERT_EQ(c->put_Width(std::int32_t(shot.width)), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(std::int32_t(shot.height)), ConvResult::kOk);
    ASSERT_EQ(c->put_ZoomType(1), ConvResult::kOk);  // the layout's own view, as the screenshot shows it
    const std::string out = scratch.file("text");
    ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(out + ".png");
    ASSERT_TRUE(image.ok());

    // The screenshot's text is its only bright ink (the grid is dim).
    const Ink theirs = brightInk(shot), ours = brightInk(image);
    ASSERT_GT(theirs.count, 300);
    ASSERT_GT(ours.count, 0);
    // The view is the screenshot's within a few per cent.
    const double scale = double(ours.columns()) / double(theirs.columns());
    ASSERT_NEAR(scale, 1.0, 0.1);
    EXPECT_LE(ours.rows(), theirs.rows() + 1);
    // Ink for the same area of text: the screenshot's smoothing spreads its
    // strokes, so ours may be lighter, never heavier.
    const double ratio = double(ours.count) / (scale * scale) / double(theirs.count);
    EXPECT_GE(ratio, 0.6);
    EXPECT_LE(ratio, 1.1);
}
}  // namespace
