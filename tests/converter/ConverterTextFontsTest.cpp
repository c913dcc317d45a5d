// Characters reach a face that holds them: a single-line text whose style
// names a TrueType collection draws in the collection's face, CJK and Latin
// alike; a shape-font text whose big font is missing draws the CJK its shape
// fonts lack in the system's CJK face; and a stacked tolerance filed by
// another writer with a bare caret ("\S3^4;") stacks instead of drawing a
// missing-glyph box. Checked by pixels and by the Prompt, which counts
// characters drawn as the missing-glyph form.

#include <algorithm>
#include <fstream>

#include "platform/WzFontCatalogue.h"
#include "tests/converter/ConverterFixture.h"
#include "tests/support/WzTestSupport.h"

using namespace convtest;

namespace text_fonts_test
{
// The system's CJK face, which the set-up installs.
bool haveCjkFace() { return wz::platform::fontCatalogue().hasFamily(u"WenQuanYi Micro Hei"); }

// Ink of an image on the default black background.
bool ink(const DecodedImage& image, int x, int y) { return (image.at(x, y) & 0xFFFFFFu) != 0; }

struct Box
{
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

Box inkBox(const DecodedImage& image)
{
    Box b;
    for (int y = 0; y < int(image.height); ++y)
        for (int x = 0; x < int(image.width); ++x)
            if (ink(image, x, y))
                b.left = std::min(b.left, x), b.right = std::max(b.right, x), b.top = std::min(b.top, y),
                b.bottom = std::max(b.bottom, y);
    return b;
}

// Ink pixels whose four neighbours are ink too: filled glyphs have many,
// glyphs drawn with a one-pixel pen next to none.
int interiorInk(const DecodedImage& image, int fromX, int toX)
{
    int n = 0;
    for (int y = 1; y + 1 < int(image.height); ++y)
        for (int x = std::max(1, fromX); x <= toX && x + 1 < int(image.width); ++x)
            n += ink(image, x, y) && ink(image, x - 1, y) && ink(image, x + 1, y) && ink(image, x, y - 1) &&
                 ink(image, x, y + 1);
    return n;
}

// Converts the drawing text to a PNG; the image, the Prompt in `said`.
DecodedImage convert(const std::string& drawing, std::string& said)
{
    ScratchFolder scratch;
    std::ofstream(scratch.file("text.dxf"), std::ios::binary) << drawing;
    IConverterPtr c = createConverter();
    EXPECT_EQ(c->put_InputFile(u16(scratch.file("text.dxf"))), ConvResult::kOk) << u8(prompt(*c));
    EXPECT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    EXPECT_EQ(c->Convert(u16(scratch.file("text")), nullptr), ConvResult::kOk);
    said = u8(prompt(*c));
    return decodeImage(scratch.file("text.png"));
}

// One text in the style "S" of the given font and big font.
std::string textDrawing(const std::string& font, const std::string& bigFont, const std::string& text)
{
    return wztest::dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 TABLES|0 TABLE|2 STYLE|70 1|"
                             "0 STYLE|2 S|70 0|40 0|41 1|50 0|71 0|42 1|3 " + font + "|4 " + bigFont +
                             "|0 ENDTAB|0 ENDSEC|0 SECTION|2 ENTITIES|"
                             "0 TEXT|8 0|7 S|10 0|20 0|30 0|40 10|1 " + text + "|0 ENDSEC|0 EOF");
}

struct FontCase
{
    const char* name;
    const char* font;
    const char* bigFont;
    bool latinFilled;  // the Latin letters are in the outline face too
};

class SingleLineCjkTest : public ::testing::TestWithParam<FontCase>
{
};

TEST_P(SingleLineCjkTest, CjkDrawsInAFaceThatHoldsIt)
{
    const FontCase& k = GetParam();
    if (!haveCjkFace()) GTEST_SKIP() << "the WenQuanYi fonts are not installed";
    // Two CJK characters, then three Latin capitals.
    std::string said;
    const DecodedImage image = convert(textDrawing(k.font, k.bigFont, "\\U+9694\\U+65E5ABC"), said);
    ASSERT_TRUE(image.ok());
    // No character went to the missing-glyph form.
    EXPECT_EQ(said, "");
    const Box b = inkBox(image);
    ASSERT_GT(b.right, b.left);
    const int w = b.right - b.left;
    // The CJK at the left are filled glyphs, not the outlines of boxes.
    EXPECT_GT(interiorInk(image, b.left, b.left + w * 35 / 100), 200);
    const int latin = interiorInk(image, b.right - w * 30 / 100, b.right);
    if (k.latinFilled)
    {
        EXPECT_GT(latin, 200);
    }
    else
        EXPECT_LT(latin, 40);
}

const FontCase kFontCases[] = {
    // The collection is nowhere by its file name; its face is found as the
    // stand-in of the name.
    {"TrueTypeCollection", "simsun.ttc", "", true},
    // The shape font and its big font are missing: the built-in font draws
    // the Latin, the system's CJK face the rest.
    {"ShapeFontWithoutItsBigFont", "txt.shx", "hztxt.shx", false},
};

INSTANTIATE_TEST_SUITE_P(Styles, SingleLineCjkTest, ::testing::ValuesIn(kFontCases),
                         [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

// Multiline text of an AutoCAD 2000 DXF, in the default style.
std::string mtextDrawing(const std::string& contents)
{
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nENTITIES\n"
           "  0\nMTEXT\n100\nAcDbEntity\n  8\n0\n100\nAcDbMText\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n10.0\n"
           " 71\n1\n  1\n" + contents + "\n  0\nENDSEC\n  0\nEOF\n";
}

TEST(ConverterTextFontsTest, MultilineTextInACollectionByItsFileKeepsTheFaceForLatin)
{
    // A font code naming the collection's file: the Latin after the CJK is
    // the collection's face too, not the built-in stroke font.
    if (!haveCjkFace()) GTEST_SKIP() << "the WenQuanYi fonts are not installed";
    std::string said;
    const DecodedImage image = convert(mtextDrawing("\\Fsimsun.ttc;\\U+9694\\U+65E5ABC"), said);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(said, "");
    const Box b = inkBox(image);
    ASSERT_GT(b.right, b.left);
    const int w = b.right - b.left;
    EXPECT_GT(interiorInk(image, b.left, b.left + w * 35 / 100), 200);
    EXPECT_GT(interiorInk(image, b.right - w * 30 / 100, b.right), 200);
}

// Rows of the image that hold ink, joined while closer than `gap` rows.
std::vector<Box> inkRows(const DecodedImage& image, int gap)
{
    std::vector<Box> rows;
    int last = -1000;
    for (int y = 0; y < int(image.height); ++y)
    {
        Box line;
        for (int x = 0; x < int(image.width); ++x)
            if (ink(image, x, y)) line.left = std::min(line.left, x), line.right = std::max(line.right, x);
        if (line.right < 0) continue;
        if (rows.empty() || y - last > gap) rows.push_back(Box{line.left, line.right, y, y});
        Box& r = rows.back();
        r.left = std::min(r.left, line.left), r.right = std::max(r.right, line.right), r.bottom = y;
        last = y;
    }
    return rows;
}

TEST(ConverterTextFontsTest, StackedTolerancesWithABareCaretStack)
{
    // Upper over lower, without a bar: two rows one above the other.
    std::string said;
    const DecodedImage stacked = convert(mtextDrawing("\\S3^4;"), said);
    ASSERT_TRUE(stacked.ok());
    EXPECT_EQ(said, "");
    const std::vector<Box> rows = inkRows(stacked, 3);
    ASSERT_EQ(rows.size(), 2u);
    // The rows overlap across: stacked, not side by side.
    EXPECT_LT(std::max(rows[0].left, rows[1].left), std::min(rows[0].right, rows[1].right));

    // An empty lower part: the upper alone, no box for the caret and the
    // semicolon, which close the stack.
    const DecodedImage upper = convert(mtextDrawing("\\S10^;X"), said);
    ASSERT_TRUE(upper.ok());
    EXPECT_EQ(said, "");
}
}  // namespace text_fonts_test
