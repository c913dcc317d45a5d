// A model-space view in perspective: a copy of a shared drawing whose active
// viewport is switched to perspective with an oblique direction converts,
// draws something else than its plan view, and keeps the curves of its
// symbol.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
// The "*Active" viewport record's group values replaced by code.
std::string perspectiveCopy(const std::string& source, const std::vector<std::pair<int, std::string>>& values)
{
    std::ifstream in(source, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const auto trimmed = [](std::string s)
    {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        std::size_t i = 0;
        while (i < s.size() && s[i] == ' ') ++i;
        return s.substr(i);
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 1)
        if (trimmed(lines[i]) == "2" && trimmed(lines[i + 1]) == "*Active")
        {
            start = i;
            break;
        }
    EXPECT_NE(start, 0u);
    for (const auto& [code, value] : values)
        for (std::size_t i = start; i + 1 < lines.size() && trimmed(lines[i]) != "0"; i += 2)
            if (trimmed(lines[i]) == std::to_string(code))
            {
                lines[i + 1] = value;
                break;
            }
    std::ostringstream out;
    for (const std::string& l : lines)
        out << l << '\n';
    return out.str();
}

std::size_t perspectiveInkPixels(const DecodedImage& image)
{
    std::size_t n = 0;
    const std::uint32_t background = image.at(0, 0);
    for (std::uint32_t px : image.pixels)
        n += px != background ? 1 : 0;
    return n;
}

// White: the colour of the drawing's only block of arcs and circles.
std::size_t perspectiveWhitePixels(const DecodedImage& image)
{
    std::size_t n = 0;
    for (std::uint32_t px : image.pixels)
        n += ((px >> 16) & 0xFF) > 200 && ((px >> 8) & 0xFF) > 200 && (px & 0xFF) > 200 ? 1 : 0;
    return n;
}
}  // namespace

TEST(ConverterPerspectiveTest, APerspectiveActiveViewportConverts)
{
    ScratchFolder scratch;
    const std::string plan = scratch.file("plan.dxf");
    const std::string persp = scratch.file("persp.dxf");
    {
        std::ofstream(plan, std::ios::binary) << perspectiveCopy(testdata("drawings/example_2018.dxf"), {});
        // View mode 1: perspective; an oblique direction onto the drawing's
        // middle, at a distance that takes it in whole.
        std::ofstream(persp, std::ios::binary) << perspectiveCopy(
            testdata("drawings/example_2018.dxf"),
            {{71, "1"}, {16, "15000"}, {26, "-15000"}, {36, "15000"}, {17, "5772"}, {27, "480"}, {37, "0"},
             {12, "0"}, {22, "0"}});
    }
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_ImageFormat(0), ConvResult::kOk);
    ASSERT_EQ(c->put_Width(400), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(300), ConvResult::kOk);
    DecodedImage images[2];
    int i = 0;
    for (const std::string* pInput : {&plan, &persp})
    {
        ASSERT_EQ(c->put_InputFile(u16(*pInput)), ConvResult::kOk) << u8(prompt(*c));
        const std::string out = scratch.file("image" + std::to_string(i));
        ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
        images[i] = decodeImage(out + ".bmp");
        ASSERT_TRUE(images[i].ok());
        ++i;
    }
    EXPECT_GT(perspectiveInkPixels(images[1]), 200u);
    // The white symbol made of arcs and circles is drawn in perspective as
    // in the plan view.
    EXPECT_GT(perspectiveWhitePixels(images[0]), 20u);
    EXPECT_GT(perspectiveWhitePixels(images[1]), 20u);
    EXPECT_NE(images[0].pixels, images[1].pixels);
}
