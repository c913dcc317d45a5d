// Pixel probes of the drawings that hold only multiline text: the one MTEXT
// of Text (height 0.2, top left attachment, reference width 13.03, about a
// hundred characters) shows, in the default layout and in the model layout,
// as two white lines of ink wrapped at its width, left-aligned, one line
// pitch (5/3 of the height) apart, fitted to the width of the image and
// centred by the zoom to extents.

#include <algorithm>

#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace text_probe_test
{
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr std::uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

struct Band
{
    int top = 0, bottom = 0;  // rows with ink, inclusive
    int left = kWidth, right = -1;
};

// The runs of rows that hold ink, with the ink's left and right ends; rows
// closer than gap rows join one band.
std::vector<Band> inkBands(const DecodedImage& image, int gap)
{
    std::vector<Band> bands;
    int lastInkRow = -1000;
    for (int y = 0; y < int(image.height); ++y)
    {
        int left = kWidth, right = -1;
        for (int x = 0; x < int(image.width); ++x)
            if (image.at(x, y) != kBlack) left = std::min(left, x), right = std::max(right, x);
        if (right < 0) continue;
        if (bands.empty() || y - lastInkRow > gap) bands.push_back(Band{y, y, left, right});
        Band& b = bands.back();
        b.bottom = y, b.left = std::min(b.left, left), b.right = std::max(b.right, right);
        lastInkRow = y;
    }
    return bands;
}

struct TextCase
{
    const char* drawing;
    const char* view;  // null: the default layout
};

class MTextProbeTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(MTextProbeTest, TheTextShowsAsTwoWrappedLinesFittedToTheImage)
{
    const TextCase k = GetParam();
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(testdata(k.drawing))), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    const std::string out = scratch.file("text");
    if (k.view)
    {
        const ConvView view = u16(k.view);
        ASSERT_EQ(c->Convert(u16(out), &view), ConvResult::kOk) << u8(prompt(*c));
    }
    else
        ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(out + ".png");
    ASSERT_TRUE(image.ok());
    ASSERT_EQ(image.width, std::uint32_t(kWidth));

    std::size_t ink = 0, white = 0;
    for (std::uint32_t p : image.pixels) ink += p != kBlack, white += p == kWhite;
    ASSERT_GT(ink, 500u) << "blank image";
    // Layer 0 draws in colour 7: white on the black background.
    EXPECT_GT(white, ink * 9 / 10);

    // Two lines: the line pitch is 5/3 x 0.2 in the drawing, a glyph's
    // height at most 0.2 plus its descender, so lines stay apart.
    const auto bands = inkBands(image, 2);
    ASSERT_EQ(bands.size(), 2u);
    const Band& first = bands[0];
    const Band& second = bands[1];
    // The first line is the widest; with the margin of 2 per cent it spans
    // the image's width and the block is centred across it.
    const int fitted = int(kWidth / 1.02);
    EXPECT_NEAR(first.right - first.left, fitted, 6);
    EXPECT_NEAR((first.left + first.right) / 2.0, kWidth / 2.0, 3);
    EXPECT_NEAR((first.top + second.bottom) / 2.0, kHeight / 2.0, 12);
    // Left-aligned lines; the second holds the few words left over.
    EXPECT_NEAR(second.left, first.left, 3);
    EXPECT_LT(second.right - second.left, (first.right - first.left) / 2);
    // The pitch (top to top: both lines start with ascenders) against the
    // first line's width: that width is at most the reference width 13.03
    // and, since the rest wrapped, more than two thirds of it.
    const double pitch = second.top - first.top;
    const double lineWidth = first.right - first.left;
    EXPECT_GE(pitch / lineWidth, (0.2 * 5.0 / 3.0) / 13.0319 * 0.95);
    EXPECT_LE(pitch / lineWidth, (0.2 * 5.0 / 3.0) / (13.0319 * 2.0 / 3.0));
}

const TextCase kTextCases[] = {
    {"drawings/2000/Text.dwg", nullptr}, {"drawings/2000/Text.dwg", "Model"}, {"drawings/2004/Text.dwg", nullptr},
    {"drawings/2007/Text.dwg", "Model"}, {"drawings/2007/Text.dxf", nullptr}, {"drawings/2010/Text.dwg", nullptr},
    {"drawings/2013/Text.dwg", "Model"}, {"drawings/2018/Text.dwg", nullptr}, {"drawings/2018/Text.dwg", "Model"},
};

INSTANTIATE_TEST_SUITE_P(TextDrawings, MTextProbeTest, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             std::string name = std::string(info.param.drawing).substr(9);
                             name += info.param.view ? std::string("_") + info.param.view : std::string("_default");
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });
} // namespace text_probe_test
