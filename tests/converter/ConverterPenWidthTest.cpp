// Pen widths follow the colour an entity is drawn in, after ByLayer and
// ByBlock: layers hand their colour on as RGB, and indexes sharing one RGB
// (1 and 10 are both red) still take their own pens. Each case draws eight
// horizontal lines and measures their strokes down the image's middle
// column.

#include <array>
#include <fstream>
#include <map>

#include "graphics/rasterdevice/CIMGRenderSettings.h"
#include "tests/converter/ConverterFixture.h"
#include "tests/support/WzTestSupport.h"

using namespace convtest;

namespace pen_width_test
{

std::string line(const std::string& layer, const std::string& color, int y)
{
    const std::string c = color.empty() ? "" : "62 " + color + "|";
    return "0 LINE|8 " + layer + "|" + c + "10 0|20 " + std::to_string(y) + "|30 0|11 100|21 " + std::to_string(y) +
           "|31 0|";
}

std::string insert(const std::string& layer, const std::string& color, int y, const std::string& block = "B")
{
    const std::string c = color.empty() ? "" : "62 " + color + "|";
    return "0 INSERT|8 " + layer + "|" + c + "2 " + block + "|10 0|20 " + std::to_string(y) + "|30 0|";
}

std::string block(const std::string& name, const std::string& contents)
{
    return "0 BLOCK|8 0|2 " + name + "|70 0|10 0|20 0|30 0|3 " + name + "|" + contents + "0 ENDBLK|8 0|";
}

// Rows from the top of the image down (the drawing's y from 100 down to -40).
enum Row
{
    kByLayerWhite,      // ByLayer on a layer of colour 7
    kByLayerRed1,       // ByLayer on a layer of colour 1
    kByLayerRed10,      // ByLayer on a layer of colour 10 (the RGB of 1)
    kOwnWhiteOnRed,     // colour 7 of its own on the colour-1 layer
    kByBlockInRed10,    // ByBlock in an insert drawn ByLayer on the colour-10 layer
    kByBlockInOwnRed1,  // ByBlock in an insert of colour 1 on the colour-7 layer
    // ByBlock two inserts deep: the inner insert is ByBlock on a layer of
    // the other red, the outer one ByLayer, so the colour is the outer's.
    kByBlockUnderRed1,   // outer on the colour-1 layer, inner on the colour-10 one
    kByBlockUnderRed10,  // outer on the colour-10 layer, inner on the colour-1 one
    kRows
};

std::string penDrawing()
{
    std::string s = "0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 TABLES|0 TABLE|2 LAYER|70 3|"
                    "0 LAYER|2 L7|70 0|62 7|6 CONTINUOUS|0 LAYER|2 L1|70 0|62 1|6 CONTINUOUS|"
                    "0 LAYER|2 L10|70 0|62 10|6 CONTINUOUS|0 ENDTAB|0 ENDSEC|"
                    "0 SECTION|2 BLOCKS|" +
                    block("B", line("0", "0", 0)) + block("C1", insert("L10", "0", 0)) +
                    block("C10", insert("L1", "0", 0)) + "0 ENDSEC|0 SECTION|2 ENTITIES|";
    // The red line comes first: a colour index left over from the entity
    // before must not decide the next one's pen.
    s += line("L1", "", 80);
    s += line("L7", "", 100);
    s += line("L10", "", 60);
    s += line("L1", "7", 40);
    s += insert("L10", "", 20);
    s += insert("L7", "1", 0);
    s += insert("L1", "", -20, "C1");
    s += insert("L10", "", -40, "C10");
    return wztest::dxfGroups(s + "0 ENDSEC|0 EOF");
}

// The heights of the ink runs down one column, from the top.
std::vector<int> strokesDownColumn(const DecodedImage& image, int x)
{
    std::vector<int> runs;
    int run = 0;
    for (int y = 0; y < int(image.height); ++y)
    {
        const bool ink = (image.at(x, y) & 0xFFFFFFu) != 0;
        if (ink)
            ++run;
        else if (run > 0)
            runs.push_back(run), run = 0;
    }
    if (run > 0) runs.push_back(run);
    return runs;
}

struct PenCase
{
    const char* name;
    std::map<int, int> pens;  // colour index -> width in pixels
    std::array<bool, kRows> wide;
};

class PenWidthByColorTest : public ::testing::TestWithParam<PenCase>
{
protected:
    void SetUp() override
    {
        for (const int index : {1, 7, 10}) m_saved[index] = CIMGRenderSettings::penWidth(index);
    }
    void TearDown() override
    {
        for (const auto& [index, width] : m_saved) CIMGRenderSettings::setPenWidth(index, width);
    }
    std::map<int, std::int32_t> m_saved;
};

TEST_P(PenWidthByColorTest, EachLineTakesThePenOfTheColourItIsDrawnIn)
{
    const PenCase& k = GetParam();
    ScratchFolder scratch;
    const std::string drawing = scratch.file("pens.dxf");
    std::ofstream(drawing, std::ios::binary) << penDrawing();

    IConverterPtr c = createConverter();
    // Every pen the case does not set stays 1 pixel wide.
    for (const int index : {1, 7, 10})
        ASSERT_EQ(c->put_PenWidth(std::int16_t(index), std::int16_t(k.pens.count(index) ? k.pens.at(index) : 1)),
                  ConvResult::kOk);
    ASSERT_EQ(c->put_InputFile(u16(drawing)), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    ASSERT_EQ(c->put_Width(240), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(480), ConvResult::kOk);
    const std::string out = scratch.file("pens");
    ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(out + ".png");
    ASSERT_TRUE(image.ok());

    // The lines are 100 wide and the rows 20 apart: 240 pixels across make
    // the rows about 47 pixels apart, far wider than any pen.
    const std::vector<int> strokes = strokesDownColumn(image, int(image.width) / 2);
    ASSERT_EQ(strokes.size(), std::size_t(kRows));
    for (int row = 0; row < kRows; ++row)
    {
        if (k.wide[std::size_t(row)])
        {
            EXPECT_GE(strokes[std::size_t(row)], 4) << "row " << row;
            EXPECT_LE(strokes[std::size_t(row)], 6) << "row " << row;
        }
        else
            EXPECT_LE(strokes[std::size_t(row)], 2) << "row " << row;
    }
}

// Rows: ByLayer white, ByLayer red 1, ByLayer red 10, own 7 on layer 1,
// ByBlock in an insert ByLayer on layer 10, ByBlock in an insert of colour 1,
// ByBlock two deep under an insert on layer 1, the same under layer 10.
const PenCase kPenCases[] = {
    {"Index1", {{1, 5}}, {false, true, false, false, false, true, true, false}},
    {"Index7", {{7, 5}}, {true, false, false, true, false, false, false, false}},
    {"Index10", {{10, 5}}, {false, false, true, false, true, false, false, true}},
    {"Indexes7And10", {{7, 5}, {10, 5}}, {true, false, true, true, true, false, false, true}},
    {"NoPen", {}, {false, false, false, false, false, false, false, false}},
};

INSTANTIATE_TEST_SUITE_P(Pens, PenWidthByColorTest, ::testing::ValuesIn(kPenCases),
                         [](const ::testing::TestParamInfo<PenCase>& info) { return std::string(info.param.name); });
} // namespace pen_width_test

namespace layer_switch_test
{
using wztest::dxfGroups;
using pen_width_test::insert;
using pen_width_test::line;

TEST(LayerTraitsDuringADrawTest, LayerZeroLinesOfABlockTakeTheLayerOfEachInsertInTurn)
{
    // One block's ByLayer line on layer 0, inserted on three layers in an
    // order that goes back and forth between them, and a line of its own on
    // the last: each row shows the colour of the layer it was drawn through.
    const std::string drawing =
        "0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 TABLES|0 TABLE|2 LAYER|70 3|"
        "0 LAYER|2 L1|70 0|62 1|6 CONTINUOUS|0 LAYER|2 L3|70 0|62 3|6 CONTINUOUS|"
        "0 LAYER|2 L5|70 0|62 5|6 CONTINUOUS|0 ENDTAB|0 ENDSEC|"
        "0 SECTION|2 BLOCKS|0 BLOCK|8 0|2 B|70 0|10 0|20 0|30 0|3 B|" +
        line("0", "", 0) + "0 ENDBLK|8 0|0 ENDSEC|0 SECTION|2 ENTITIES|" + insert("L1", "", 100) +
        insert("L3", "", 80) + insert("L1", "", 60) + insert("L5", "", 40) + insert("L3", "", 20) + line("L5", "", 0) +
        "0 ENDSEC|0 EOF";
    ScratchFolder scratch;
    const std::string path = scratch.file("layers.dxf");
    std::ofstream(path, std::ios::binary) << dxfGroups(drawing);
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(path)), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    ASSERT_EQ(c->put_Width(240), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(360), ConvResult::kOk);
    const std::string out = scratch.file("layers");
    ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(out + ".png");
    ASSERT_TRUE(image.ok());
    std::vector<std::uint32_t> rows;
    const int x = int(image.width) / 2;
    for (int y = 0; y < int(image.height); ++y)
    {
        const std::uint32_t rgb = image.at(x, y) & 0xFFFFFFu;
        if (rgb != 0 && (y == 0 || (image.at(x, y - 1) & 0xFFFFFFu) == 0)) rows.push_back(rgb);
    }
    const std::vector<std::uint32_t> expected = {0xFF0000u, 0x00FF00u, 0xFF0000u, 0x0000FFu, 0x00FF00u, 0x0000FFu};
    EXPECT_EQ(rows, expected);
}
} // namespace layer_switch_test
