// What linetypes draw in a converted image: the dots of a pattern (a dash of
// no length) show as pixels, in model and paper space at any linetype
// scale, and the contents of a block whose linetype or lineweight is
// ByBlock take those of the reference that draws them (through nested
// references, of the innermost one that is not ByBlock itself).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "converter/CConverter.h"
#include "database/registry/WzDbDatabase.h"
#include "platform/gdiplus/WzGdiPlusSession.h"
#include "render/plotstyles/WzPsPlotStyles.h"
#include "tests/converter/ConverterFixture.h"
#include "tests/support/WzTestSupport.h"

namespace
{
using namespace convtest;
using wztest::dxfGroups;

// The linetypes of the drawings: every dash and gap a multiple of 0.5, so
// that at the scales used a dot lies a few pixels from its neighbours.
const char* const kLtTables =
    "0 TABLE|2 LTYPE|"
    "0 LTYPE|2 CONTINUOUS|70 0|3 Solid|72 65|73 0|40 0|"
    "0 LTYPE|2 DOT|70 0|3 . . .|72 65|73 2|40 2|49 0|49 -2|"
    "0 LTYPE|2 DASHDOT|70 0|3 __ . __|72 65|73 4|40 6|49 3|49 -1.5|49 0|49 -1.5|"
    "0 LTYPE|2 DIVIDE|70 0|3 __ . . __|72 65|73 6|40 7.5|49 3|49 -1.5|49 0|49 -1.5|49 0|49 -1.5|"
    "0 LTYPE|2 DASHED|70 0|3 __ __|72 65|73 2|40 4|49 3|49 -1|"
    "0 ENDTAB|";

std::string ltNum(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// A line of the linetype given (none: ByLayer), in paper space when asked.
std::string ltLine(double x0, double y0, double x1, double y1, const std::string& linetype, bool paper = false,
                   const std::string& layer = "0")
{
    return "0 LINE|8 " + layer + "|" + (paper ? "67 1|" : "") + (linetype.empty() ? "" : "6 " + linetype + "|") +
           "10 " + ltNum(x0) + "|20 " + ltNum(y0) + "|30 0|11 " + ltNum(x1) + "|21 " + ltNum(y1) + "|31 0|";
}

std::string ltInsert(const std::string& block, double y, const std::string& linetype, const std::string& layer = "0")
{
    return "0 INSERT|8 " + layer + "|" + (linetype.empty() ? "" : "6 " + linetype + "|") + "2 " + block +
           "|10 0|20 " + ltNum(y) + "|30 0|";
}

std::string ltBlock(const std::string& name, const std::string& contents)
{
    return "0 BLOCK|8 0|2 " + name + "|70 0|10 0|20 0|30 0|3 " + name + "|" + contents + "0 ENDBLK|8 0|";
}

// An R12 drawing of these tables, blocks and entities.
std::string ltDrawing(const std::string& header, const std::string& tables, const std::string& blocks,
                      const std::string& entities)
{
    return dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|" + header + "0 ENDSEC|0 SECTION|2 TABLES|" + tables +
                     "0 ENDSEC|0 SECTION|2 BLOCKS|" + blocks + "0 ENDSEC|0 SECTION|2 ENTITIES|" + entities +
                     "0 ENDSEC|0 EOF");
}

// Ink: what differs from the background, the colour of the image's corner.
bool ltInk(const DecodedImage& image, int x, int y) { return image.at(x, y) != image.at(0, 0); }

// The sizes (in pixels) of the image's pieces of ink, pixels that touch
// across an edge or a corner being one piece.
std::vector<int> ltInkPieces(const DecodedImage& image)
{
    const int w = int(image.width), h = int(image.height);
    std::vector<char> seen(std::size_t(w) * std::size_t(h), 0);
    std::vector<int> sizes, stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (seen[std::size_t(y) * w + x] || !ltInk(image, x, y)) continue;
            int size = 0;
            stack.assign(1, y * w + x);
            seen[std::size_t(y) * w + x] = 1;
            while (!stack.empty())
            {
                const int at = stack.back();
                stack.pop_back();
                ++size;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const int nx = at % w + dx, ny = at / w + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[std::size_t(ny) * w + nx] ||
                            !ltInk(image, nx, ny))
                            continue;
                        seen[std::size_t(ny) * w + nx] = 1;
                        stack.push_back(ny * w + nx);
                    }
            }
            sizes.push_back(size);
        }
    return sizes;
}

// The bands of rows holding ink, from the top: for each, its height and
// the runs of ink along it (a column inks the band when any of its rows
// does).
struct LtBand
{
    int height = 0;
    std::vector<int> runs;
};

std::vector<LtBand> ltInkBands(const DecodedImage& image)
{
    std::vector<LtBand> bands;
    const int w = int(image.width), h = int(image.height);
    for (int y = 0; y < h;)
    {
        int end = y;
        const auto inkedRow = [&](int row) {
            for (int x = 0; x < w; ++x)
                if (ltInk(image, x, row)) return true;
            return false;
        };
        while (end < h && inkedRow(end)) ++end;
        if (end == y)
        {
            ++y;
            continue;
        }
        LtBand band;
        band.height = end - y;
        int run = 0;
        for (int x = 0; x <= w; ++x)
        {
            bool ink = false;
            for (int r = y; r < end && x < w && !ink; ++r) ink = ltInk(image, x, r);
            if (ink)
                ++run;
            else if (run > 0)
                band.runs.push_back(run), run = 0;
        }
        bands.push_back(band);
        y = end;
    }
    return bands;
}

// The drawing converted through the client's interface (the view named, or
// the current layout), drawn straight through or through the graphics cache.
DecodedImage ltConvert(const ScratchFolder& scratch, const std::string& name, const std::string& drawing,
                       const char16_t* view, int width, int height, bool straightThrough = true)
{
    const std::string path = scratch.file(name + ".dxf");
    std::ofstream(path, std::ios::binary) << drawing;
    IConverterPtr c = createConverter();
    static_cast<CConverter&>(*c).context().setDrawStraightThrough(straightThrough);
    EXPECT_EQ(c->put_InputFile(u16(path)), ConvResult::kOk) << u8(prompt(*c));
    EXPECT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    EXPECT_EQ(c->put_Width(width), ConvResult::kOk);
    EXPECT_EQ(c->put_Height(height), ConvResult::kOk);
    const ConvView named = std::u16string(view);
    const std::string out = scratch.file(name);
    EXPECT_EQ(c->Convert(u16(out), *view ? &named : nullptr), ConvResult::kOk) << u8(prompt(*c));
    return decodeImage(out + ".png");
}

// A slanted line 100 long of a dotted linetype: its dots lie where the
// pattern puts them, each a piece of its own of a pixel or two, beside the
// pattern's dashes.
TEST(ConverterLinetypeTest, DotsOfALinetypeDrawAsPixels)
{
    struct Case
    {
        const char* linetype;
        bool paper;
        double ltscale;
        int dots;    // the dots along the line
        int dashes;  // the dashes, pieces larger than a dot
    };
    // Along 100: DOT every 2 (from 0 to 100, both ends); DASHDOT a dot
    // between dashes every 6 (the last pattern ends in a dash at 96..99);
    // DIVIDE two dots between dashes every 7.5.
    const Case cases[] = {
        {"DOT", false, 1.0, 51, 0},     {"DOT", false, 2.0, 26, 0},      {"DOT", true, 1.0, 51, 0},
        {"DOT", true, 2.5, 21, 0},      {"DASHDOT", false, 1.0, 16, 17}, {"DASHDOT", true, 0.5, 33, 34},
        {"DIVIDE", false, 1.0, 26, 14}, {"DIVIDE", true, 2.0, 13, 7},
    };
    ScratchFolder scratch;
    int n = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.linetype) + (k.paper ? " paper" : " model") + " LTSCALE " + ltNum(k.ltscale));
        // 100 long at about 21 degrees; dots at least 5 pixels apart.
        const double c = 100.0 / std::hypot(1.0, 0.38);
        const std::string header = "9 $LTSCALE|40 " + ltNum(k.ltscale) + "|" + (k.paper ? "9 $TILEMODE|70 0|" : "");
        const std::string drawing =
            ltDrawing(header, kLtTables, "", ltLine(3.0, -2.0, 3.0 + c, -2.0 + 0.38 * c, k.linetype, k.paper));
        const DecodedImage image =
            ltConvert(scratch, "dots" + std::to_string(n++), drawing, k.paper ? u"Layout1" : u"Model", 640, 320);
        ASSERT_TRUE(image.ok());
        const std::vector<int> pieces = ltInkPieces(image);
        const auto dots = std::count_if(pieces.begin(), pieces.end(), [](int s) { return s <= 2; });
        EXPECT_NEAR(double(dots), double(k.dots), 1.0);
        EXPECT_NEAR(double(pieces.size() - std::size_t(dots)), double(k.dashes), 1.0);
    }
}

// Rows from the top of the ByBlock drawing, each a line 100 long.
enum LtRow
{
    kUnderDashed,         // the block's ByBlock line under a DASHED reference
    kUnderDashedLayer,    // under a ByLayer reference on a DASHED layer
    kUnderContinuous,     // under a ByLayer reference on layer 0
    kUnderByBlockTop,     // under a ByBlock reference at the top: continuous
    kNestedByBlock,       // a ByBlock reference in a block, under a DASHED one
    kNestedOwn,           // a DOT reference in a block, under a DASHED one
    kNestedByLayerLayer,  // a ByLayer reference on a DASHED layer, under a DOT one
    kOwnInBlock,          // a DOT line of its own in a block, under a DASHED one
    kByBlockTop,          // a ByBlock line at the top: continuous
    kLtRows
};

TEST(ConverterLinetypeTest, ByBlockContentTakesTheLinetypeOfTheReferenceDrawingIt)
{
    const std::string tables = std::string(kLtTables) + "0 TABLE|2 LAYER|0 LAYER|2 DL|70 0|62 7|6 DASHED|0 ENDTAB|";
    const std::string line = ltLine(0, 0, 100, 0, "BYBLOCK");
    const std::string blocks = ltBlock("B", line) + ltBlock("IB", ltInsert("B", 0, "BYBLOCK")) +
                               ltBlock("IO", ltInsert("B", 0, "DOT")) + ltBlock("IL", ltInsert("B", 0, "", "DL")) +
                               ltBlock("O", ltLine(0, 0, 100, 0, "DOT"));
    const std::string entities = ltInsert("B", 160, "DASHED") + ltInsert("B", 140, "", "DL") + ltInsert("B", 120, "") +
                                 ltInsert("B", 100, "BYBLOCK") + ltInsert("IB", 80, "DASHED") +
                                 ltInsert("IO", 60, "DASHED") + ltInsert("IL", 40, "DOT") +
                                 ltInsert("O", 20, "DASHED") + ltLine(0, 0, 100, 0, "BYBLOCK");
    ScratchFolder scratch;
    for (const bool straightThrough : {true, false})
    {
        SCOPED_TRACE(straightThrough ? "drawn straight through" : "drawn through the graphics cache");
        const DecodedImage image = ltConvert(scratch, straightThrough ? "straight" : "cached",
                                             ltDrawing("", tables, blocks, entities), u"", 400, 640, straightThrough);
        ASSERT_TRUE(image.ok());
        const std::vector<LtBand> bands = ltInkBands(image);
        ASSERT_EQ(bands.size(), std::size_t(kLtRows));
        // Along 100: 25 dashes of DASHED, 51 dots of DOT, one piece continuous.
        const std::size_t expected[kLtRows] = {25, 25, 1, 1, 25, 51, 25, 51, 1};
        for (int row = 0; row < kLtRows; ++row)
        {
            SCOPED_TRACE("row " + std::to_string(row));
            const std::vector<int>& runs = bands[std::size_t(row)].runs;
            EXPECT_NEAR(double(runs.size()), double(expected[row]), 1.0);
            // Dots are a pixel or two along the row.
            if (expected[row] == 51 && !runs.empty())
            {
                EXPECT_LE(*std::max_element(runs.begin(), runs.end()), 2);
            }
        }
    }
}

// Every colour and every name draws with the object's own lineweight.
class LtObjectLineweightStyle : public WzPsPlotStyle
{
public:
    bool fillData(WzPsPlotStyleData& data) const override
    {
        data.lineweight = -1.0;
        return true;
    }
};

class LtObjectLineweightTable : public WzPsPlotStyleTable
{
public:
    LtObjectLineweightTable() : m_pStyle(WzRxObjectImpl<LtObjectLineweightStyle, WzPsPlotStyle>::createObject()) {}
    WzPsPlotStylePtr plotStyleAt(std::int32_t) const override { return m_pStyle; }
    WzPsPlotStylePtr plotStyleNamed(const WzString&) const override { return m_pStyle; }
    std::uint32_t lineweightCount() const override { return 0; }
    double lineweightAt(std::uint32_t) const override { return 0.0; }

private:
    WzPsPlotStylePtr m_pStyle;
};

// Lineweights show in a plotted image: a block's ByBlock line takes the
// reference's lineweight (its layer's for ByLayer, the enclosing
// reference's for ByBlock), the drawing's default at the top.
TEST(ConverterLinetypeTest, ByBlockContentTakesTheLineweightOfTheReferenceDrawingIt)
{
    int handle = 0x100;
    const auto next = [&] {
        char text[16];
        std::snprintf(text, sizeof text, "%X", handle++);
        return std::string(text);
    };
    const auto line = [&](double y, int lineweight) {
        return dxfGroups("0 LINE|5 " + next() + "|100 AcDbEntity|8 0|370 " + std::to_string(lineweight) +
                         "|100 AcDbLine|10 0|20 " + ltNum(y) + "|30 0|11 100|21 " + ltNum(y) + "|31 0|");
    };
    const auto insert = [&](const std::string& block, double y, int lineweight, const std::string& layer) {
        return dxfGroups("0 INSERT|5 " + next() + "|100 AcDbEntity|8 " + layer + "|370 " + std::to_string(lineweight) +
                         "|100 AcDbBlockReference|2 " + block + "|10 0|20 " + ltNum(y) + "|30 0|");
    };
    // Blocks B, N and M own the records 2A, 2B and 2C (the two spaces' are 1F
    // and 1B).
    const auto block = [&](const std::string& name, const std::string& record, const std::string& contents) {
        return dxfGroups("0 BLOCK|5 " + next() + "|330 " + record + "|100 AcDbEntity|8 0|100 AcDbBlockBegin|2 " +
                         name + "|70 0|10 0|20 0|30 0|3 " + name + "|") +
               contents +
               dxfGroups("0 ENDBLK|5 " + next() + "|330 " + record + "|100 AcDbEntity|8 0|100 AcDbBlockEnd|");
    };
    std::string records = "0 TABLE|2 BLOCK_RECORD|5 1|100 AcDbSymbolTable|70 5|";
    for (const char* r : {"1F *Model_Space", "1B *Paper_Space", "2A B", "2B N", "2C M"})
        records += "0 BLOCK_RECORD|5 " + std::string(r, 2) + "|330 1|100 AcDbSymbolTableRecord|100 AcDbBlockTableRecord|2 " +
                   std::string(r + 3) + "|";
    records += "0 ENDTAB|";
    // Rows from the top: under a reference of 1 mm; under a ByLayer
    // reference on a 1 mm layer; a ByBlock reference of a block under a
    // 1 mm one; under a ByBlock reference at the top; a ByBlock line at the
    // top; a line of 1 mm of its own under a ByBlock reference at the top.
    const std::string drawing =
        dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1015|9 $HANDSEED|5 FFFF|0 ENDSEC|0 SECTION|2 TABLES|0 TABLE|"
                  "2 LAYER|5 2|100 AcDbSymbolTable|70 1|0 LAYER|5 10|330 2|100 AcDbSymbolTableRecord|"
                  "100 AcDbLayerTableRecord|2 W|70 0|62 7|6 CONTINUOUS|370 100|0 ENDTAB|" +
                  records + "0 ENDSEC|0 SECTION|2 BLOCKS|") +
        block("B", "2A", line(0, -2)) + block("N", "2B", insert("B", 0, -2, "0")) + block("M", "2C", line(0, 100)) +
        dxfGroups("0 ENDSEC|0 SECTION|2 ENTITIES|") + insert("B", 100, 100, "0") + insert("B", 80, -1, "W") +
        insert("N", 60, 100, "0") + insert("B", 40, -2, "0") + line(20, -2) + insert("M", 0, -2, "0") +
        dxfGroups("0 ENDSEC|0 EOF");
    ScratchFolder scratch;
    const std::string path = scratch.file("weights.dxf");
    std::ofstream(path, std::ios::binary) << drawing;

    // Drawn by the render context itself, which needs GDI+ running.
    const wz::gdiplus::Session gdiplus;
    IConverterPtr c = createConverter();
    auto& converter = static_cast<CConverter&>(*c);
    WzSmartPtr<WzDbDatabase> pDb = converter.readOrRecover(u16(path));
    ASSERT_TRUE(pDb);
    CIMGRender& context = converter.context();
    context.settings().imageFormat = 3;
    context.settings().width = 300;
    context.settings().height = 400;
    context.settings().dpi = 300;
    context.setPlotGeneration(true);
    context.setPlotStyleTable(WzRxObjectImpl<LtObjectLineweightTable>::createObject().get());
    const std::string out = scratch.file("weights");
    std::u16string error;
    ASSERT_EQ(context.renderAndSave(pDb.get(), u16(out), error), 0) << u8(error);
    const DecodedImage image = decodeImage(out + ".png");
    ASSERT_TRUE(image.ok());
    const std::vector<LtBand> bands = ltInkBands(image);
    ASSERT_EQ(bands.size(), 6u);
    // 1 mm at 300 dots an inch is about 12 pixels; the default 0.25 mm 3.
    const bool wide[6] = {true, true, true, false, false, true};
    for (int row = 0; row < 6; ++row)
    {
        SCOPED_TRACE("row " + std::to_string(row));
        if (wide[row])
        {
            EXPECT_GE(bands[std::size_t(row)].height, 10);
            EXPECT_LE(bands[std::size_t(row)].height, 14);
        }
        else
            EXPECT_LE(bands[std::size_t(row)].height, 4);
    }
}
}  // namespace
