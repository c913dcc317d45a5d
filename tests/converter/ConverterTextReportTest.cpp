// Text that cannot be drawn is told, not lost: a text with glyphs its shape
// font cannot build (broken records, a subshape calling itself, calls
// fanning out past any budget) counts among the objects that could not be
// drawn, and characters no font holds are counted in the Prompt of a
// conversion that otherwise succeeds.

#include <fstream>

#include "platform/WzFontCatalogue.h"
#include "tests/converter/ConverterFixture.h"
#include "tests/render/ShxWriter.h"
#include "tests/render/text/truetype/SeedFonts.h"
#include "tests/support/WzTestSupport.h"

using namespace convtest;
using namespace shxtest;

namespace text_report_test
{

// A line and one text in the style "S", whose font is the file `font`.
std::string textDrawing(const std::string& font, const std::string& text)
{
    return wztest::dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 TABLES|0 TABLE|2 STYLE|70 1|"
                    "0 STYLE|2 S|70 0|40 0|41 1|50 0|71 0|42 1|3 " + font + "|4 |0 ENDTAB|0 ENDSEC|"
                    "0 SECTION|2 ENTITIES|0 LINE|8 0|10 0|20 -10|30 0|11 100|21 -10|31 0|"
                    "0 TEXT|8 0|7 S|10 0|20 0|30 0|40 10|1 " + text + "|0 ENDSEC|0 EOF");
}

Bytes repeatedBytes(const Bytes& unit, int times)
{
    Bytes out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

struct BrokenFont
{
    const char* name;
    Bytes (*make)();
    const char* firstError;
};

Bytes brokenRecords()
{
    Bytes b = shapeFont({infoShape("f", 6, 0, 2), Shape{67, "C", {0x20}}, Shape{90, "X", {0x14}},
                         Shape{65, "A", {0x14}}, Shape{66, "B", {0x14}}});
    // The length of 'X' is -30000: the records of 'A' and 'B' lie before the data.
    const std::size_t entryX = std::string("WzEngine test shapes 1.0\r\n\x1a").size() + 6 + 4 * 2;
    b[entryX + 2] = std::uint8_t(-30000 & 0xFF);
    b[entryX + 3] = std::uint8_t((-30000 >> 8) & 0xFF);
    return b;
}

Bytes selfCalling()
{
    return shapeFont({infoShape("f", 6, 0, 2), Shape{67, "C", {0x20}}, Shape{65, "A", {7, 65}},
                      Shape{66, "B", {7, 66}}});
}

Bytes fanningOut()
{
    return shapeFont({infoShape("f", 6, 0, 2), Shape{67, "C", {0x20}}, Shape{65, "A", repeatedBytes({7, 70}, 200)},
                      Shape{66, "B", repeatedBytes({7, 70}, 200)}, Shape{70, "x", repeatedBytes({7, 71}, 200)},
                      Shape{71, "y", repeatedBytes({7, 72}, 200)}, Shape{72, "z", {0x14}}});
}

class BrokenFontConversionTest : public ::testing::TestWithParam<BrokenFont>
{
};

TEST_P(BrokenFontConversionTest, TheTextCountsAmongTheObjectsThatCouldNotBeDrawn)
{
    const BrokenFont& k = GetParam();
    // One good glyph before the failing ones, and failing glyphs alone: a
    // text with nothing to measure is not culled as empty and lost.
    for (const char* text : {"CABAB", "ABAB", "A"})
    {
        ScratchFolder scratch;
        const Bytes font = k.make();
        std::ofstream(scratch.file("broken.shx"), std::ios::binary)
            .write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
        std::ofstream(scratch.file("text.dxf"), std::ios::binary) << textDrawing("broken.shx", text);

        IConverterPtr c = createConverter();
        ASSERT_EQ(c->put_InputFile(u16(scratch.file("text.dxf"))), ConvResult::kOk) << u8(prompt(*c));
        ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
        const std::string out = scratch.file("text");
        EXPECT_EQ(c->Convert(u16(out), nullptr), ConvResult::kPartial) << text;
        EXPECT_EQ(u8(prompt(*c)), std::string("The image was saved, but drawing it failed: 1 object(s) could not be "
                                              "drawn (first: ") + k.firstError + ")")
            << text;
        // The rest of the drawing is there: the line below the text.
        const DecodedImage image = decodeImage(out + ".png");
        ASSERT_TRUE(image.ok()) << text;
        std::size_t ink = 0;
        for (const std::uint32_t p : image.pixels) ink += (p & 0xFFFFFFu) != 0;
        EXPECT_GT(ink, image.width / 2) << text;
    }
}

const BrokenFont kBrokenFonts[] = {
    {"BrokenRecords", brokenRecords, "Invalid index"},
    {"SelfCalling", selfCalling, "Key not found"},
    {"FanningOut", fanningOut, "Key not found"},
};

INSTANTIATE_TEST_SUITE_P(Fonts, BrokenFontConversionTest, ::testing::ValuesIn(kBrokenFonts),
                         [](const ::testing::TestParamInfo<BrokenFont>& info) { return std::string(info.param.name); });

TEST(ConverterTextReportTest, CharactersNoFontHoldsAreCountedInThePromptOfASuccess)
{
    struct Row
    {
        const char* text;
        const char* prompt;
    } rows[] = {
        // Two Yi syllables in the built-in font (the style's font is
        // nowhere), of no character set a system face is looked for: two
        // missing glyphs; the legacy codes are held.
        {"\\U+A000\\U+A001 %%127%%128%%129", "2 character(s) that no font holds were drawn as the missing-glyph form"},
        // CJK the built-in font lacks draws in the system's CJK face.
        {"\\U+4E2D\\U+6587", ""},
        {"plain %%d%%p%%c", ""},
    };
    for (const Row& row : rows)
    {
        // The CJK row needs the system's CJK face, which the set-up installs.
        if (std::string(row.text) == "\\U+4E2D\\U+6587" &&
            !wz::platform::fontCatalogue().hasFamily(u"WenQuanYi Micro Hei"))
            continue;
        ScratchFolder scratch;
        std::ofstream(scratch.file("text.dxf"), std::ios::binary) << textDrawing("nowhere.shx", row.text);
        IConverterPtr c = createConverter();
        ASSERT_EQ(c->put_InputFile(u16(scratch.file("text.dxf"))), ConvResult::kOk) << u8(prompt(*c));
        ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
        EXPECT_EQ(c->Convert(u16(scratch.file("text")), nullptr), ConvResult::kOk) << row.text;
        EXPECT_EQ(u8(prompt(*c)), row.prompt) << row.text;
        // The count is of one conversion: the next one counts afresh.
        EXPECT_EQ(c->Convert(u16(scratch.file("again")), nullptr), ConvResult::kOk) << row.text;
        EXPECT_EQ(u8(prompt(*c)), row.prompt) << row.text;
    }
}

// A TrueType font in the font folder whose glyph locations are scrambled:
// the characters it maps draw nothing, and the prompt counts them, as it
// counts characters no font holds.
TEST(ConverterTextReportTest, CharactersADamagedTrueTypeFontCannotDrawAreCounted)
{
    const std::vector<std::uint8_t> font = seed_fonts::withScrambledLocations();
    ASSERT_FALSE(font.empty());
    ScratchFolder scratch;
    std::ofstream(scratch.file("scrambled.ttf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
    std::ofstream(scratch.file("text.dxf"), std::ios::binary) << textDrawing("scrambled.ttf", "AOA");
    IConverterPtr c = createConverter();
    c->AddFontPath(u16(scratch.path().string()));
    ASSERT_EQ(c->put_InputFile(u16(scratch.file("text.dxf"))), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    EXPECT_EQ(c->Convert(u16(scratch.file("text")), nullptr), ConvResult::kOk);
    EXPECT_EQ(u8(prompt(*c)), "3 character(s) that no font holds were drawn as the missing-glyph form");
}
} // namespace text_report_test
