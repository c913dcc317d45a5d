// The frame of a multileader's text goes around the text where it is drawn:
// rotated, and with its paragraphs set left, centred or right inside a
// defined width wider than the text. The drawing (written here) holds one
// multileader without leader lines, its text white, its frame red; in the
// text's own axes the red frame's box holds the white ink, with the text in
// the middle.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace text_frame_test
{
std::string group(int code, const std::string& value)
{
    char line[16];
    std::snprintf(line, sizeof line, "%3d\n", code);
    return line + value + "\n";
}

std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Contents at the origin, rotated by `angle`, 3 high in a defined width of
// 40, attached top left; the root at (-2, 0) has no line and no landing.
// Text colour 7, leader (and so frame) colour 1.
std::string multileaderDrawing(const std::string& contents, double angle)
{
    const std::string c = number(std::cos(angle)), s = number(std::sin(angle));
    std::string e = group(0, "MULTILEADER") + group(100, "AcDbEntity") + group(8, "0") + group(100, "AcDbMLeader") +
                    group(270, "2") + group(300, "CONTEXT_DATA{") + group(40, "1.0") + group(10, "0.0") +
                    group(20, "0.0") + group(30, "0.0") + group(41, "3.0") + group(140, "4.0") + group(145, "2.0") +
                    group(174, "1") + group(175, "1") + group(176, "0") + group(177, "0") + group(290, "1") +
                    group(304, contents) + group(11, "0.0") + group(21, "0.0") + group(31, "1.0") + group(12, "0.0") +
                    group(22, "0.0") + group(32, "0.0") + group(13, c) + group(23, s) + group(33, "0.0") +
                    group(42, number(angle)) + group(43, "40.0") + group(44, "0.0") + group(45, "1.0") +
                    group(170, "1") + group(90, "-1023410169") + group(171, "1") + group(172, "1") +
                    group(91, "-939524096") + group(141, "1.5") + group(92, "0") + group(291, "0") + group(292, "0") +
                    group(173, "0") + group(293, "0") + group(142, "0.0") + group(143, "0.0") + group(294, "0") +
                    group(295, "1") + group(296, "0") + group(110, "0.0") + group(120, "0.0") + group(130, "0.0") +
                    group(111, "1.0") + group(121, "0.0") + group(131, "0.0") + group(112, "0.0") +
                    group(122, "1.0") + group(132, "0.0") + group(297, "0") + group(302, "LEADER{") +
                    group(290, "1") + group(291, "1") + group(10, "-2.0") + group(20, "0.0") + group(30, "0.0") +
                    group(11, number(-std::cos(angle))) + group(21, number(-std::sin(angle))) + group(31, "0.0") +
                    group(90, "0") + group(40, "0.0") + group(271, "0") + group(303, "}") + group(272, "9") +
                    group(273, "9") + group(301, "}") + group(90, "2147483647") + group(170, "1") +
                    group(91, "-1023410175") + group(171, "-2") + group(290, "0") + group(291, "0") +
                    group(41, "0.0") + group(42, "4.0") + group(172, "2") + group(173, "1") + group(95, "1") +
                    group(174, "1") + group(175, "0") + group(92, "-1023410169") + group(292, "1") +
                    group(93, "-1056964608") + group(10, "1.0") + group(20, "1.0") + group(30, "1.0") +
                    group(43, "0.0") + group(176, "0") + group(293, "0") + group(294, "0") + group(178, "0") +
                    group(179, "2") + group(45, "1.0") + group(271, "0") + group(272, "9") + group(273, "9") +
                    group(295, "0");
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1032\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n" + e +
           "  0\nENDSEC\n  0\nEOF\n";
}

// A box in the text's axes: along the text (s) and across it (t).
struct AxisBox
{
    double s0 = 1e30, s1 = -1e30, t0 = 1e30, t1 = -1e30;
    int pixels = 0;
    void add(double s, double t)
    {
        s0 = std::min(s0, s), s1 = std::max(s1, s), t0 = std::min(t0, t), t1 = std::max(t1, t);
        ++pixels;
    }
};

struct FrameCase
{
    const char* name;
    const char* contents;
    double angle;
};

class TextFrameTest : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(TextFrameTest, TheFrameSurroundsTheTextWhereItIsDrawn)
{
    const FrameCase& k = GetParam();
    ScratchFolder scratch;
    std::ofstream(scratch.file("frame.dxf"), std::ios::binary) << multileaderDrawing(k.contents, k.angle);
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(scratch.file("frame.dxf"))), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    ASSERT_EQ(c->Convert(u16(scratch.file("frame")), nullptr), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(scratch.file("frame.png"));
    ASSERT_TRUE(image.ok());
    // Image rows run down: the text's direction is (cos, -sin) there.
    const double cs = std::cos(k.angle), sn = std::sin(k.angle);
    AxisBox frame, text;
    for (int y = 0; y < int(image.height); ++y)
        for (int x = 0; x < int(image.width); ++x)
        {
            const std::uint32_t p = image.at(x, y);
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            const double s = x * cs - y * sn, t = x * sn + y * cs;
            if (r > 128 && g < 64 && b < 64) frame.add(s, t);
            if (r > 128 && g > 128 && b > 128) text.add(s, t);
        }
    ASSERT_GT(frame.pixels, 100);
    ASSERT_GT(text.pixels, 50);
    // The text inside the frame, along and across.
    EXPECT_GT(text.s0, frame.s0);
    EXPECT_LT(text.s1, frame.s1);
    EXPECT_GT(text.t0, frame.t0);
    EXPECT_LT(text.t1, frame.t1);
    // And in its middle: the gaps on either side alike within a tenth of
    // the frame's length.
    const double before = text.s0 - frame.s0, after = frame.s1 - text.s1;
    EXPECT_LT(std::fabs(before - after), 0.1 * (frame.s1 - frame.s0)) << before << " " << after;
}

const FrameCase kFrameCases[] = {
    {"LeftSet", "\\pql;LEFT SET", 0.5236},
    {"CentredRotated", "\\pqc;CENTRED", 0.5236},
    {"CentredLevel", "\\pqc;CENTRED", 0.0},
    {"RightSetSteep", "\\pqr;RIGHT SET", 2.2},
    {"TwoLinesCentred", "\\pqc;TWO\\PLINES HERE", 4.1},
};

INSTANTIATE_TEST_SUITE_P(Paragraphs, TextFrameTest, ::testing::ValuesIn(kFrameCases),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });
}  // namespace text_frame_test
