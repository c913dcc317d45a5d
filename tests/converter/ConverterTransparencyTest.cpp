// Transparent entities blend with what lies under them, as a plot with
// transparency shows them: a blue hatch and a wide green polyline over a red
// solid take, pixel by pixel, (1 - a) times the red plus a times their own
// colour, once, also where the pieces of a fill meet and along its border.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/converter/ConverterFixture.h"
#include "tests/support/WzTestSupport.h"

using namespace convtest;

namespace converter_transparency_test
{
// Pixels of world points under the zoom to the extents (0, 0) to (100, 75).
int pixelX(double x) { return int(400.0 + (x - 50.0) * 800.0 / 102.0); }
int pixelY(double y) { return int(300.0 - (y - 37.5) * 800.0 / 102.0); }

// A red solid over the extents, then a solid blue hatch from (20, 20) to
// (80, 55) and a green polyline 4 wide along y = 65, each with the
// transparency value given (DXF 440).
std::string transparencyDrawing(std::uint32_t hatch, std::uint32_t polyline)
{
    return wztest::dxfGroups(
        "0 SECTION|2 HEADER|9 $ACADVER|1 AC1015|0 ENDSEC|0 SECTION|2 ENTITIES|"
        "0 SOLID|5 100|100 AcDbEntity|8 0|62 1|100 AcDbTrace|10 0|20 0|30 0|11 100|21 0|31 0|12 0|22 75|32 0|"
        "13 100|23 75|33 0|"
        "0 HATCH|5 101|100 AcDbEntity|8 0|62 5|440 " +
        std::to_string(hatch) +
        "|100 AcDbHatch|10 0|20 0|30 0|210 0|220 0|230 1|2 SOLID|70 1|71 0|91 1|92 1|93 4|"
        "72 1|10 20|20 20|11 80|21 20|72 1|10 80|20 20|11 80|21 55|72 1|10 80|20 55|11 20|21 55|"
        "72 1|10 20|20 55|11 20|21 20|97 0|75 0|76 1|98 0|"
        "0 LWPOLYLINE|5 102|100 AcDbEntity|8 0|62 3|440 " +
        std::to_string(polyline) + "|100 AcDbPolyline|90 2|70 0|43 4|10 5|20 65|10 95|20 65|0 ENDSEC|0 EOF");
}

// The drawing converted to a PNG of the default size; an empty image when
// it does not load or convert (the failure is reported).
DecodedImage convertedImage(const ScratchFolder& scratch, const std::string& name, const std::string& drawing)
{
    std::ofstream(scratch.file(name + ".dxf"), std::ios::binary) << drawing;
    IConverterPtr c = createConverter();
    const bool converted = c->put_InputFile(u16(scratch.file(name + ".dxf"))) == ConvResult::kOk &&
                           c->put_ImageFormat(3) == ConvResult::kOk &&
                           c->Convert(u16(scratch.file(name)), nullptr) == ConvResult::kOk;
    EXPECT_TRUE(converted) << u8(prompt(*c));
    return converted ? decodeImage(scratch.file(name) + ".png") : DecodedImage();
}

bool blendOf(std::uint32_t pixel, std::uint32_t over, std::uint32_t under, int alpha)
{
    for (int shift : {16, 8, 0})
    {
        const double a = alpha / 255.0;
        const double want = a * double(over >> shift & 0xFF) + (1.0 - a) * double(under >> shift & 0xFF);
        if (std::abs(double(pixel >> shift & 0xFF) - want) > 1.5) return false;
    }
    return true;
}

TEST(ConverterTransparencyTest, TransparentEntitiesBlendOnceWithWhatLiesUnderThem)
{
    constexpr std::uint32_t kRed = 0xFF0000u, kBlue = 0x0000FFu, kGreen = 0x00FF00u;
    struct Case
    {
        int hatchAlpha;
        int polylineAlpha;
    };
    // Method 2 (by alpha) in the top byte, the alpha in the low one.
    const Case cases[] = {{127, 64}, {255, 200}, {0, 255}, {13, 127}};
    ScratchFolder scratch;
    int n = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << "hatch alpha " << k.hatchAlpha << ", polyline alpha " << k.polylineAlpha);
        const DecodedImage image =
            convertedImage(scratch, "blend" + std::to_string(n++),
                           transparencyDrawing(0x02000000u | std::uint32_t(k.hatchAlpha),
                                               0x02000000u | std::uint32_t(k.polylineAlpha)));
        ASSERT_TRUE(image.ok());
        // Every pixel of the hatch's box, border and inner seams included, is
        // the red or the blend; inside it is the blend.
        int blended = 0, other = 0;
        for (int y = pixelY(55) - 1; y <= pixelY(20) + 1; ++y)
            for (int x = pixelX(20) - 1; x <= pixelX(80) + 1; ++x)
            {
                const std::uint32_t p = image.at(x, y) & 0xFFFFFFu;
                if (blendOf(p, kBlue, kRed, k.hatchAlpha))
                    ++blended;
                else if (p != kRed)
                    ++other;
            }
        EXPECT_EQ(other, 0);
        EXPECT_GE(blended, (pixelX(80) - pixelX(20) - 1) * (pixelY(20) - pixelY(55) - 1));
        // The wide polyline the same, in the middle of its width.
        int line = 0, lineOther = 0;
        for (int x = pixelX(10); x <= pixelX(90); ++x)
        {
            const std::uint32_t p = image.at(x, pixelY(65)) & 0xFFFFFFu;
            if (blendOf(p, kGreen, kRed, k.polylineAlpha))
                ++line;
            else
                ++lineOther;
        }
        EXPECT_EQ(lineOther, 0);
        EXPECT_GT(line, 0);
    }
}
// A gradient hatch and a TrueType text are filled by their own paths (the
// gradient shaded pixel by pixel, the glyphs by their pixel centres): they
// blend too. A blue-to-blue gradient and a green text over the red solid.
TEST(ConverterTransparencyTest, GradientsAndGlyphsBlendAsOtherFillsDo)
{
    constexpr std::uint32_t kRed = 0xFF0000u, kBlue = 0x0000FFu, kGreen = 0x00FF00u;
    ScratchFolder scratch;
    int n = 0;
    for (const int a : {64, 200})
    {
        SCOPED_TRACE(testing::Message() << "alpha " << a);
        const std::string value = std::to_string(0x02000000u | std::uint32_t(a));
        const std::string drawing = wztest::dxfGroups(
            "0 SECTION|2 HEADER|9 $ACADVER|1 AC1015|0 ENDSEC|"
            "0 SECTION|2 TABLES|0 TABLE|2 STYLE|5 3|100 AcDbSymbolTable|70 1|0 STYLE|5 40|"
            "100 AcDbSymbolTableRecord|100 AcDbTextStyleTableRecord|2 TT|70 0|40 0|41 1|50 0|71 0|42 2.5|"
            "3 arial.ttf|4 |0 ENDTAB|0 ENDSEC|0 SECTION|2 ENTITIES|"
            "0 SOLID|5 100|100 AcDbEntity|8 0|62 1|100 AcDbTrace|10 0|20 0|30 0|11 100|21 0|31 0|12 0|22 75|32 0|"
            "13 100|23 75|33 0|"
            "0 HATCH|5 101|100 AcDbEntity|8 0|62 5|440 " + value +
            "|100 AcDbHatch|10 0|20 0|30 0|210 0|220 0|230 1|2 SOLID|70 1|71 0|91 1|92 1|93 4|"
            "72 1|10 20|20 20|11 80|21 20|72 1|10 80|20 20|11 80|21 55|72 1|10 80|20 55|11 20|21 55|"
            "72 1|10 20|20 55|11 20|21 20|97 0|75 0|76 1|98 0|"
            "450 1|451 0|452 0|453 2|460 0|461 0|463 0|63 5|421 255|463 1|63 5|421 255|470 LINEAR|"
            "0 TEXT|5 102|100 AcDbEntity|8 0|62 3|440 " + value +
            "|100 AcDbText|10 5|20 60|30 0|40 8|1 HEIGHT|7 TT|100 AcDbText|0 ENDSEC|0 EOF");
        const DecodedImage image = convertedImage(scratch, "fills" + std::to_string(n++), drawing);
        ASSERT_TRUE(image.ok());
        // Inside the gradient's box every pixel is the blend.
        int gradient = 0, gradientOther = 0;
        for (int y = pixelY(53); y <= pixelY(22); ++y)
            for (int x = pixelX(22); x <= pixelX(78); ++x)
                ++(blendOf(image.at(x, y) & 0xFFFFFFu, kBlue, kRed, a) ? gradient : gradientOther);
        EXPECT_EQ(gradientOther, 0);
        EXPECT_GT(gradient, 0);
        // Across the text's band a pixel is the red or the blend, and some
        // are the blend (the glyphs' ink).
        int ink = 0, other = 0;
        for (int y = pixelY(67); y <= pixelY(61); ++y)
            for (int x = pixelX(5); x <= pixelX(60); ++x)
            {
                const std::uint32_t p = image.at(x, y) & 0xFFFFFFu;
                if (blendOf(p, kGreen, kRed, a))
                    ++ink;
                else if (p != kRed)
                    ++other;
            }
        EXPECT_EQ(other, 0);
        EXPECT_GT(ink, 100);
    }
}
} // namespace converter_transparency_test

namespace converter_transparency_test
{
// A wide polyline draws one band per segment; blended, the bands meet at
// every vertex without a seam of double blend.
TEST(ConverterTransparencyTest, AWidePolylineBlendsOnceAtItsVertices)
{
    constexpr std::uint32_t kRed = 0xFF0000u, kGreen = 0x00FF00u;
    struct Case
    {
        const char* name;
        const char* vertices;  // LWPOLYLINE groups after the width
    };
    const Case cases[] = {
        {"corner", "90 3|70 0|43 4|10 10|20 65|10 60|20 65|10 60|20 10"},
        {"closed", "90 4|70 1|43 3|10 10|20 10|10 90|20 15|10 70|20 60|10 20|20 50"},
        {"arc", "90 3|70 0|43 5|10 10|20 20|42 0.6|10 50|20 20|10 90|20 60"},
    };
    ScratchFolder scratch;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const std::string drawing = wztest::dxfGroups(
            std::string("0 SECTION|2 HEADER|9 $ACADVER|1 AC1015|0 ENDSEC|0 SECTION|2 ENTITIES|"
                        "0 SOLID|5 100|100 AcDbEntity|8 0|62 1|100 AcDbTrace|10 0|20 0|30 0|11 100|21 0|31 0|"
                        "12 0|22 75|32 0|13 100|23 75|33 0|"
                        "0 LWPOLYLINE|5 102|100 AcDbEntity|8 0|62 3|440 33554559|100 AcDbPolyline|") +
            k.vertices + "|0 ENDSEC|0 EOF");
        std::ofstream(scratch.file(std::string(k.name) + ".dxf"), std::ios::binary) << drawing;
        IConverterPtr c = createConverter();
        ASSERT_EQ(c->put_InputFile(u16(scratch.file(std::string(k.name) + ".dxf"))), ConvResult::kOk)
            << u8(prompt(*c));
        ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
        ASSERT_EQ(c->Convert(u16(scratch.file(k.name)), nullptr), ConvResult::kOk) << u8(prompt(*c));
        const DecodedImage image = decodeImage(scratch.file(k.name) + ".png");
        ASSERT_TRUE(image.ok());
        int blended = 0, other = 0;
        for (int y = pixelY(74); y <= pixelY(1); ++y)
            for (int x = pixelX(1); x <= pixelX(99); ++x)
            {
                const std::uint32_t p = image.at(x, y) & 0xFFFFFFu;
                if (blendOf(p, kGreen, kRed, 127))
                    ++blended;
                else if (p != kRed)
                    ++other;
            }
        EXPECT_GT(blended, 1000);
        EXPECT_EQ(other, 0);
    }
}
} // namespace converter_transparency_test

namespace converter_transparency_test
{
// A blended fill over an image of many pixels is laid over in bands of
// rows: every row of it blends, the rows where bands meet too.
TEST(ConverterTransparencyTest, ABlendedFillOverALargeImageBlendsEveryRow)
{
    ScratchFolder scratch;
    std::ofstream(scratch.file("large.dxf"), std::ios::binary) << transparencyDrawing(0x0200007Fu, 0x020000FFu);
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(scratch.file("large.dxf"))), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    // 6.25 million pixels, the hatch 2000 x 1100 of them.
    ASSERT_EQ(c->put_Width(2500), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(2500), ConvResult::kOk);
    ASSERT_EQ(c->Convert(u16(scratch.file("large")), nullptr), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(scratch.file("large") + ".png");
    ASSERT_TRUE(image.ok());
    ASSERT_EQ(image.width, 2500u);
    // The extents (0, 0) to (100, 75) fill the width: 2500 / 102 pixels a unit.
    const auto px = [](double x) { return int(1250.0 + (x - 50.0) * 2500.0 / 102.0); };
    const auto py = [](double y) { return int(1250.0 - (y - 37.5) * 2500.0 / 102.0); };
    int rowsOff = 0;
    for (int y = py(54); y <= py(21); ++y)
        for (const double x : {21.0, 50.0, 79.0})
            rowsOff += !blendOf(image.at(px(x), y) & 0xFFFFFFu, 0x0000FFu, 0xFF0000u, 127);
    EXPECT_EQ(rowsOff, 0);
}
} // namespace converter_transparency_test
