// A viewport of a paper layout draws its frame in its own colour on the
// sheet; none when its layer is off or frozen or the viewport is off, and a
// viewport clipped by an entity shows that entity's outline instead of a
// rectangle. The sample sheet's viewport (250 x 170 at (150, 110)) is given
// a colour nothing else of the drawing has, and its pixels are counted.

#include <fstream>
#include <iterator>

#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace converter_viewport_frame_test
{
constexpr std::uint32_t kCyan = 0xFF00FFFFu;

std::string samplePlan()
{
    return wztest::readTestFileString(std::string(WZ_SOURCE_DIR) + "/samples/sample-plan.dxf");
}

// Replaces the value of the first group `code` after `from`.
void setGroup(std::string& text, std::size_t from, const std::string& code, const std::string& value)
{
    const std::string key = "\r\n" + code + "\r\n";
    const std::size_t at = text.find(key, from);
    ASSERT_NE(at, std::string::npos) << code;
    const std::size_t start = at + key.size();
    text.replace(start, text.find("\r\n", start) - start, value);
}

// Inserts groups (code, value pairs) right after the first group `code` after `from`.
void insertAfterGroup(std::string& text, std::size_t from, const std::string& code, const std::string& groups)
{
    const std::string key = "\r\n" + code + "\r\n";
    const std::size_t at = text.find(key, from);
    ASSERT_NE(at, std::string::npos) << code;
    const std::size_t end = text.find("\r\n", at + key.size());
    text.insert(end + 2, groups);
}

std::string crlf(const std::string& compact)
{
    std::string out;
    for (char ch : compact) out += ch == '|' ? std::string("\r\n") : std::string(1, ch);
    return out;
}

struct FrameCase
{
    const char* what;
    std::string (*edit)();
    bool frame;      // the viewport's rectangle is drawn
    bool clipShape;  // the clip entity's outline is drawn instead
};

// The sheet with its viewport in colour 4 (cyan).
std::string colouredSheet()
{
    std::string text = samplePlan();
    const std::size_t viewport = text.find("\r\nVIEWPORT\r\n5\r\n5A\r\n");
    EXPECT_NE(viewport, std::string::npos);
    insertAfterGroup(text, viewport, "8", crlf("62|4|"));
    return text;
}

std::size_t layerRecord(const std::string& text)
{
    const std::size_t at = text.find("\r\n2\r\nOutline\r\n");
    EXPECT_NE(at, std::string::npos);
    return at;
}

const FrameCase kFrameCases[] = {
    {"shown", [] { return colouredSheet(); }, true, false},
    {"layer off",
     [] {
         std::string text = colouredSheet();
         setGroup(text, layerRecord(text), "62", "-6");
         return text;
     },
     false, false},
    {"layer frozen",
     [] {
         std::string text = colouredSheet();
         setGroup(text, layerRecord(text), "70", "1");
         return text;
     },
     false, false},
    {"viewport off",
     [] {
         std::string text = colouredSheet();
         const std::size_t viewport = text.find("\r\nVIEWPORT\r\n5\r\n5A\r\n");
         setGroup(text, viewport, "68", "0");
         setGroup(text, viewport, "90", std::to_string(32864 | 0x20000));
         return text;
     },
     false, false},
    // A circle of the sheet clips the viewport: the circle shows, the
    // rectangle does not.
    {"clipped by a circle",
     [] {
         std::string text = colouredSheet();
         const std::size_t viewport = text.find("\r\nVIEWPORT\r\n5\r\n5A\r\n");
         setGroup(text, viewport, "90", std::to_string(32864 | 0x10000));
         insertAfterGroup(text, viewport, "90", crlf("340|7F0|"));
         const std::size_t end = text.find("\r\n0\r\nENDSEC\r\n", viewport);
         text.insert(end + 2, crlf("0|CIRCLE|5|7F0|330|23|100|AcDbEntity|67|1|8|Outline|62|4|100|AcDbCircle|"
                                   "10|150.0|20|110.0|30|0.0|40|80.0|"));
         return text;
     },
     false, true},
    // A viewport inside a block draws nowhere, neither where the sheet
    // inserts the block nor where model space does (seen through the sheet's
    // viewport, whose own frame keeps its layer's colour here).
    {"inside a block",
     [] {
         std::string text = samplePlan();
         const std::size_t arc = text.find("\r\nARC\r\n5\r\n44\r\n");
         EXPECT_NE(arc, std::string::npos);
         text.insert(text.find("\r\n0\r\nENDBLK\r\n", arc) + 2,
                     crlf("0|VIEWPORT|5|7F1|330|24|100|AcDbEntity|8|0|62|4|100|AcDbViewport|10|5.0|20|5.0|30|0.0|"
                          "40|8.0|41|6.0|68|3|69|3|"));
         const std::size_t viewport = text.find("\r\nVIEWPORT\r\n5\r\n5A\r\n");
         text.insert(text.find("\r\n0\r\nENDSEC\r\n", viewport) + 2,
                     crlf("0|INSERT|5|7F2|330|23|100|AcDbEntity|67|1|8|Doors|100|AcDbBlockReference|2|DOOR|"
                          "10|40.0|20|40.0|30|0.0|41|5.0|42|5.0|43|5.0|"));
         return text;
     },
     false, false},
};

class ConverterViewportFrameTest : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(ConverterViewportFrameTest, TheFrameFollowsTheViewportAndItsLayer)
{
    const FrameCase& k = GetParam();
    ScratchFolder scratch;
    std::ofstream(scratch.file("sheet.dxf"), std::ios::binary) << k.edit();
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(scratch.file("sheet.dxf"))), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    const ConvView layout = std::u16string(u"Layout1");
    ASSERT_EQ(c->Convert(u16(scratch.file("sheet")), &layout), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(scratch.file("sheet.png"));
    ASSERT_TRUE(image.ok());

    int x0 = int(image.width), y0 = int(image.height), x1 = -1, y1 = -1;
    std::size_t ink = 0;
    for (int y = 0; y < int(image.height); ++y)
        for (int x = 0; x < int(image.width); ++x)
            if (image.at(x, y) == kCyan)
            {
                ++ink;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (!k.frame && !k.clipShape)
    {
        EXPECT_EQ(ink, 0u) << k.what;
        return;
    }
    ASSERT_GT(ink, 500u) << k.what;
    const double w = x1 - x0, h = y1 - y0;
    // The top and bottom rows of the ink's box: full lines for a rectangle,
    // a few pixels where a circle touches them.
    std::size_t top = 0, bottom = 0;
    for (int x = x0; x <= x1; ++x)
    {
        top += image.at(x, y0) == kCyan;
        bottom += image.at(x, y1) == kCyan;
    }
    if (k.frame)
    {
        EXPECT_NEAR(w / h, 250.0 / 170.0, 0.03) << k.what;
        EXPECT_GT(top, std::size_t(0.95 * w)) << k.what;
        EXPECT_GT(bottom, std::size_t(0.95 * w)) << k.what;
        // Only the outline: about the rectangle's perimeter in pixels.
        EXPECT_LT(double(ink), 2.2 * (w + h)) << k.what;
    }
    else
    {
        EXPECT_NEAR(w / h, 1.0, 0.03) << k.what;
        EXPECT_LT(top, std::size_t(0.3 * w)) << k.what;
        EXPECT_LT(bottom, std::size_t(0.3 * w)) << k.what;
    }
}

INSTANTIATE_TEST_SUITE_P(SampleSheet, ConverterViewportFrameTest, ::testing::ValuesIn(kFrameCases),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });
} // namespace converter_viewport_frame_test
