// Small drawings that ask for work without end: blocks nested with a wide
// fan-out, arrays of arrays, huge arrays and deep chains of blocks. Each is written here into a scratch folder; each lists its views with
// the size a closed form gives and converts to an image that shows ink, and a
// conversion that spends its work budget says so in the prompt.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "converter/CConverter.h"
#include "converter/CIMGRender.h"
#include "converter/CQuarvelApp.h"
#include "database/blockref/WzDbSpeckWeightScope.h"
#include "geometry/tess/WzGeHatchWorkLimits.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "runtime/streams/WzStreamBuf.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
std::string grp(int code, const std::string& value) { return std::to_string(code) + "\n" + value + "\n"; }
std::string num(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// An R12 drawing of these blocks and model-space entities.
std::string r12Drawing(const std::string& blocks, const std::string& entities)
{
    return grp(0, "SECTION") + grp(2, "HEADER") + grp(9, "$ACADVER") + grp(1, "AC1009") + grp(0, "ENDSEC") +
           grp(0, "SECTION") + grp(2, "BLOCKS") + blocks + grp(0, "ENDSEC") + grp(0, "SECTION") + grp(2, "ENTITIES") +
           entities + grp(0, "ENDSEC") + grp(0, "EOF");
}

std::string block(const std::string& name, const std::string& body)
{
    return grp(0, "BLOCK") + grp(8, "0") + grp(2, name) + grp(70, "0") + grp(10, "0") + grp(20, "0") + grp(30, "0") +
           grp(3, name) + body + grp(0, "ENDBLK") + grp(8, "0");
}

std::string line(double x0, double y0, double x1, double y1)
{
    return grp(0, "LINE") + grp(8, "0") + grp(10, num(x0)) + grp(20, num(y0)) + grp(30, "0") + grp(11, num(x1)) +
           grp(21, num(y1)) + grp(31, "0");
}

std::string insert(const std::string& name, double x, double y, double scale = 1.0, int columns = 0, int rows = 0,
                   double columnSpacing = 0.0, double rowSpacing = 0.0)
{
    std::string s = grp(0, "INSERT") + grp(8, "0") + grp(2, name) + grp(10, num(x)) + grp(20, num(y)) + grp(30, "0") +
                    grp(41, num(scale)) + grp(42, num(scale)) + grp(43, num(scale));
    if (columns > 0)
        s += grp(70, std::to_string(columns)) + grp(71, std::to_string(rows)) + grp(44, num(columnSpacing)) +
             grp(45, num(rowSpacing));
    return s;
}

// Levels L0 (one unit line) to L(levels - 1), each holding `fanOut`
// references to the level below at x = i * step, scaled by `scale`; the
// drawing inserts the top level once at the origin.
std::string fanOutBlocks(int levels, int fanOut, double step, double scale)
{
    std::string blocks = block("L0", line(0.0, 0.0, 1.0, 1.0));
    for (int k = 1; k < levels; ++k)
    {
        std::string body;
        for (int i = 0; i < fanOut; ++i) body += insert("L" + std::to_string(k - 1), i * step, 0.0, scale);
        blocks += block("L" + std::to_string(k), body);
    }
    return blocks;
}

std::string fanOutDrawing(int levels, int fanOut, double step, double scale)
{
    return r12Drawing(fanOutBlocks(levels, fanOut, step, scale), insert("L" + std::to_string(levels - 1), 0.0, 0.0));
}

// Each Ck a line and (but C0) one reference to C(k - 1) moved by (1, 0).
std::string chainDrawing(int length)
{
    std::string blocks = block("C0", line(0.0, 0.0, 1.0, 1.0));
    for (int k = 1; k < length; ++k)
        blocks += block("C" + std::to_string(k),
                        line(0.0, 0.0, 1.0, 1.0) + insert("C" + std::to_string(k - 1), 1.0, 0.0));
    return r12Drawing(blocks, insert("C" + std::to_string(length - 1), 0.0, 0.0));
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

double viewSide(IConverter& c, bool width)
{
    const ConvView first = std::int32_t(1);
    double value = -1.0;
    if (width)
        c.get_ViewWidth(&first, &value);
    else
        c.get_ViewHeight(&first, &value);
    return value;
}

// Pixels that differ from the top left corner (the background).
std::size_t inkPixels(const DecodedImage& image)
{
    std::size_t n = 0;
    const std::uint32_t background = image.at(0, 0);
    for (std::uint32_t pixel : image.pixels)
        if (pixel != background) ++n;
    return n;
}

struct Converted
{
    ConvResult loaded = ConvResult::kFalse;
    ConvResult result = ConvResult::kFalse;
    std::string prompt;
    // What the host's warning sink received during the conversion.
    std::vector<std::string> warnings;
    double width = -1.0, height = -1.0;
    std::size_t ink = 0;
    // What drawing the image (not measuring it) charged the budget.
    std::uint64_t drawn = 0;
    DecodedImage image;
};

Converted convertDrawing(const std::string& bytes, std::uint64_t budget = CIMGRender::kDefaultDrawBudget)
{
    ScratchFolder scratch;
    const std::string input = scratch.file("drawing.dxf");
    writeFile(input, bytes);
    const IConverterPtr converter = createConverter();
    CConverter& c = static_cast<CConverter&>(*converter);
    c.context().setDrawBudget(budget);
    c.put_Width(320);
    c.put_Height(240);
    c.put_ImageFormat(3);
    Converted out;
    out.loaded = c.put_InputFile(u16(input));
    if (out.loaded != ConvResult::kOk) return out;
    out.width = viewSide(c, true);
    out.height = viewSide(c, false);
    const std::string image = scratch.file("image");
    struct Sink
    {
        explicit Sink(std::vector<std::string>& to)
        {
            CQuarvelApp::instance().setWarningSink([&to](const std::u16string& text) { to.push_back(u8(text)); });
        }
        ~Sink() { CQuarvelApp::instance().setWarningSink(nullptr); }
    } sink(out.warnings);
    out.result = c.Convert(u16(image), nullptr);
    out.prompt = u8(prompt(c));
    out.drawn = c.context().passDrawBudget() - c.context().drawBudgetLeft();
    out.image = decodeImage(image + ".png");
    out.ink = inkPixels(out.image);
    return out;
}

// The warnings of the work budget the host's sink was told.
int budgetWarnings(const Converted& c)
{
    int n = 0;
    for (const std::string& w : c.warnings) n += w.find("objects to be drawn") != std::string::npos;
    return n;
}

// The prompt of a spent budget: the fixed part and what `own` entities add.
std::string spentPrompt(std::uint64_t budget, std::uint64_t own)
{
    return "more than " + std::to_string(budget + own * CIMGRender::kDrawsPerOwnEntity) + " objects";
}
} // namespace

// 8^12 paths through twelve levels: the extents of the views are measured
// once per block. Each level is 7 units wider than the one below.
TEST(BoundedWorkTest, WideFanOutListsItsViewWithTheClosedFormSize)
{
    ScratchFolder scratch;
    const std::string input = scratch.file("fanout.dxf");
    writeFile(input, fanOutDrawing(12, 8, 1.0, 1.0));
    const IConverterPtr converter = createConverter();
    IConverter& c = *converter;
    ASSERT_EQ(c.put_InputFile(u16(input)), ConvResult::kOk) << u8(prompt(c));
    EXPECT_DOUBLE_EQ(viewSide(c, true), 1.0 + 7.0 * 11.0);
    EXPECT_DOUBLE_EQ(viewSide(c, false), 1.0);
}

// Every copy of an overlapping fan-out is larger than a pixel: only the
// budget ends the work, and the prompt says where.
TEST(BoundedWorkTest, SpentBudgetStopsDrawingAndSaysSo)
{
    const Converted spent = convertDrawing(fanOutDrawing(12, 8, 0.01, 1.0), 5000);
    ASSERT_EQ(spent.loaded, ConvResult::kOk);
    EXPECT_EQ(spent.result, ConvResult::kOk);
    // One own entity, the top level's reference.
    EXPECT_NE(spent.prompt.find(spentPrompt(5000, 1)), std::string::npos) << spent.prompt;
    EXPECT_GT(spent.ink, 100u);
    // The host's warning sink is told once, so a command line shows it
    // beside the image.
    const auto told = budgetWarnings;
    EXPECT_EQ(told(spent), 1);
    // Drawn within its budget the same drawing says nothing.
    const Converted whole = convertDrawing(fanOutDrawing(3, 8, 0.01, 1.0), 5000);
    EXPECT_EQ(whole.result, ConvResult::kOk);
    EXPECT_EQ(whole.prompt, "");
    EXPECT_GT(whole.ink, 100u);
    EXPECT_EQ(told(whole), 0);
}

// Drawings whose copies outnumber what any image shows: each converts with
// its true extents as the view's size and ink in the image.
TEST(BoundedWorkTest, HostileSmallDrawingsConvertWithTheirTrueSize)
{
    struct Case
    {
        const char* what;
        std::function<std::string()> drawing;
        double width, height;
        // Nesting past 64 levels is refused as a drawing error: the image
        // is saved and the result says it is partial.
        ConvResult result = ConvResult::kOk;
    };
    const std::string oneLine = block("A", line(0.0, 0.0, 1.0, 1.0));
    const Case cases[] = {
        // 1000 x 1000 copies of a block holding 1000 x 1000 copies.
        {"array of arrays",
         [&] { return r12Drawing(oneLine + block("B", insert("A", 0.0, 0.0, 1.0, 1000, 1000, 2.0, 2.0)),
                                 insert("B", 0.0, 0.0, 1.0, 1000, 1000, 3000.0, 3000.0)); },
         999.0 * 3000.0 + 999.0 * 2.0 + 1.0, 999.0 * 3000.0 + 999.0 * 2.0 + 1.0},
        {"32767 x 32767 copies of a line",
         [&] { return r12Drawing(oneLine, insert("A", 0.0, 0.0, 1.0, 32767, 32767, 2.0, 3.0)); },
         32766.0 * 2.0 + 1.0, 32766.0 * 3.0 + 1.0},
        // Each level an eighth of the one above: the lower levels are specks.
        {"shrinking fan-out", [] { return fanOutDrawing(12, 8, 1.1, 0.125); },
         7.7 * (1.0 - std::pow(0.125, 11)) / 0.875 + std::pow(0.125, 11), 0.0},
        // Nesting stops at 64 levels, model space the first: the chain's
        // outer 63 blocks are measured, a line each.
        {"chain of 3000 blocks", [] { return chainDrawing(3000); }, 63.0, 1.0, ConvResult::kPartial},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        // A small budget keeps the test quick; the work is cut the same way.
        const Converted out = convertDrawing(k.drawing(), 20000);
        ASSERT_EQ(out.loaded, ConvResult::kOk);
        EXPECT_EQ(out.result, k.result) << out.prompt;
        if (k.result == ConvResult::kPartial)
        {
            EXPECT_NE(out.prompt.find("could not be drawn"), std::string::npos);
        }
        if (k.width > 0.0)
        {
            EXPECT_NEAR(out.width, k.width, 1e-9 * k.width);
        }
        if (k.height > 0.0)
        {
            EXPECT_NEAR(out.height, k.height, 1e-9 * k.height);
        }
        EXPECT_TRUE(std::isfinite(out.width) && std::isfinite(out.height));
        EXPECT_GT(out.ink, 50u);
    }
}

// Each glyph of a text in a copy costs the budget: a text far longer than
// the budget in a block inserted by a block draws its first glyphs and says
// the rest was left out; the same text as an own entity costs nothing and
// draws whole.
TEST(BoundedWorkTest, LongTextInBlocksStopsAtTheBudget)
{
    const auto text = [](std::size_t characters) {
        std::string value;
        while (value.size() < characters) value += "ABCDEFGHIJ";
        value.resize(characters);
        return grp(0, "TEXT") + grp(8, "0") + grp(10, "0") + grp(20, "0") + grp(30, "0") + grp(40, "1") +
               grp(1, value);
    };
    const Converted spent = convertDrawing(
        r12Drawing(block("T", text(200000)) + block("U", insert("T", 0.0, 0.0)), insert("U", 0.0, 0.0)), 20000);
    ASSERT_EQ(spent.loaded, ConvResult::kOk);
    EXPECT_EQ(spent.result, ConvResult::kOk) << spent.prompt;
    EXPECT_NE(spent.prompt.find(spentPrompt(20000, 1)), std::string::npos) << spent.prompt;
    EXPECT_EQ(budgetWarnings(spent), 1);
    EXPECT_GT(spent.ink, 0u);
    // Its view still spans the whole text: about a unit per character.
    EXPECT_GT(spent.width, 100000.0);

    // Longer than the budget, as the drawing's own text: the image is the
    // one an unbounded budget draws.
    const std::string own = r12Drawing("", text(30000));
    const Converted whole = convertDrawing(own, 20000);
    EXPECT_EQ(whole.result, ConvResult::kOk);
    EXPECT_EQ(whole.prompt, "");
    EXPECT_EQ(budgetWarnings(whole), 0);
    EXPECT_GT(whole.ink, 50u);
    const Converted unbounded = convertDrawing(own, std::uint64_t(1) << 40);
    EXPECT_TRUE(whole.image.pixels == unbounded.image.pixels);
}

// The drawing's own entities and their texts cost no budget, and each adds
// to the budget of the copies below it: drawings without nesting, and with
// small blocks inserted often, draw whole beyond the fixed budget and say
// nothing. Copies past the budget, a block inserted often or blocks nested,
// stop and say so, and the own entities after them are still drawn.
TEST(BoundedWorkTest, OwnEntitiesAreNotChargedButTheirCopiesAre)
{
    const std::uint64_t budget = 1000;
    // Own lines at x 110 to 200, right of every copy.
    const auto lines = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += line(110.0 + i * 90.0 / n, 0.0, 110.0 + i * 90.0 / n, 50.0);
        return s;
    };
    std::string texts;
    for (int i = 0; i < 100; ++i)
        texts += grp(0, "TEXT") + grp(8, "0") + grp(10, "110") + grp(20, num(i * 0.5)) + grp(30, "0") +
                 grp(40, "0.4") + grp(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWX");
    const auto blockOfLines = [](int n) {
        std::string body;
        for (int i = 0; i < n; ++i) body += line(i * 0.01, 0.0, i * 0.01, 1.0);
        return block("S", body);
    };
    const auto references = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += insert("S", (i % 20) * 1.5, (i / 20) * 1.5);
        return s;
    };
    struct Case
    {
        const char* what;
        std::string drawing;
        // The own entities when the budget is spent; 0 when it is not.
        std::uint64_t spentWithOwn = 0;
        // Drawn unbounded to compare with: the drawing itself, or when the
        // budget is spent one copy in place of the copies (the same extents).
        std::string reference = std::string();
    };
    const Case cases[] = {
        {"3000 lines", r12Drawing("", lines(3000)), 0},
        {"100 texts of 50 characters", r12Drawing("", texts), 0},
        // 300 x 11 copied drawables, within 1000 + 300 x 16.
        {"300 references to a block of 10 lines", r12Drawing(blockOfLines(10), references(300)), 0},
        // 20 x 501, past 1000 + 220 x 16.
        {"20 references to a block of 500 lines", r12Drawing(blockOfLines(500), references(20) + lines(200)), 220,
         r12Drawing(blockOfLines(500), insert("S", 0.0, 0.0) + lines(200))},
        // 8^11 copies, no one smaller than a pixel.
        {"nested fan-out", r12Drawing(fanOutBlocks(12, 8, 1.0, 1.0), insert("L11", 0.0, 0.0) + lines(200)), 201,
         r12Drawing(fanOutBlocks(2, 8, 1.0, 1.0), insert("L1", 0.0, 0.0) + lines(200))},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        const Converted out = convertDrawing(k.drawing, budget);
        ASSERT_EQ(out.loaded, ConvResult::kOk);
        EXPECT_EQ(out.result, ConvResult::kOk) << out.prompt;
        const Converted unbounded =
            convertDrawing(k.reference.empty() ? k.drawing : k.reference, std::uint64_t(1) << 40);
        EXPECT_EQ(unbounded.prompt, "");
        ASSERT_TRUE(out.image.ok() && unbounded.image.ok());
        EXPECT_GT(out.ink, 50u);
        if (k.spentWithOwn == 0)
        {
            EXPECT_EQ(out.prompt, "");
            EXPECT_EQ(budgetWarnings(out), 0);
            EXPECT_TRUE(out.image.pixels == unbounded.image.pixels);
            continue;
        }
        EXPECT_NE(out.prompt.find(spentPrompt(budget, k.spentWithOwn)), std::string::npos) << out.prompt;
        EXPECT_EQ(budgetWarnings(out), 1);
        // The own lines, drawn after the copies, are whole: the right half
        // of the image, where only they lie, is the unbounded one's.
        std::size_t differ = 0;
        for (std::uint32_t y = 0; y < out.image.height; ++y)
            for (std::uint32_t x = out.image.width / 2; x < out.image.width; ++x)
                differ += out.image.at(int(x), int(y)) != unbounded.image.at(int(x), int(y));
        EXPECT_EQ(differ, 0u);
    }
}

namespace
{
// The world size of a pixel of the 320 x 240 image of a drawing framed by
// the line (0, 0) to (3200, 2400): the view fits its extents and a margin.
constexpr double kFramePixel = 3200.0 * 1.02 / 320.0;
const std::string kFrame = line(0.0, 0.0, 3200.0, 2400.0);

// An R12 drawing whose layers F (frozen) and O (off) hide what is on them.
std::string r12DrawingWithHiddenLayers(const std::string& blocks, const std::string& entities)
{
    const auto layer = [](const char* name, int flags, int colour) {
        return grp(0, "LAYER") + grp(2, name) + grp(70, std::to_string(flags)) + grp(62, std::to_string(colour)) +
               grp(6, "CONTINUOUS");
    };
    const std::string tables = grp(0, "SECTION") + grp(2, "TABLES") + grp(0, "TABLE") + grp(2, "LAYER") +
                               grp(70, "3") + layer("0", 0, 7) + layer("F", 1, 7) + layer("O", 0, -7) +
                               grp(0, "ENDTAB") + grp(0, "ENDSEC");
    const std::string drawing = r12Drawing(blocks, entities);
    const std::string blocksStart = grp(0, "SECTION") + grp(2, "BLOCKS");
    return drawing.substr(0, drawing.find(blocksStart)) + tables + drawing.substr(drawing.find(blocksStart));
}

// A block of `tiny` lines inside a hundredth of a unit and one line across
// the unit square, first or last: what is measured of it before that line
// spans far less than the block. A line 20 units long on layer `hidden`,
// when named, comes first.
std::string speckBlock(const std::string& name, int tiny, bool acrossFirst, const std::string& hidden = "")
{
    std::string body;
    if (!hidden.empty())
        body += grp(0, "LINE") + grp(8, hidden) + grp(10, "0") + grp(20, "0") + grp(30, "0") + grp(11, "20") +
                grp(21, "0") + grp(31, "0");
    if (acrossFirst) body += line(0.0, 0.0, 1.0, 1.0);
    for (int i = 0; i < tiny; ++i) body += line(0.0, i * 1e-6, 0.01, i * 1e-6);
    if (!acrossFirst) body += line(0.0, 0.0, 1.0, 1.0);
    return block(name, body);
}

// A reference scaled by (sx, sy) and turned by `degrees`.
std::string placedInsert(const std::string& name, double x, double y, double sx, double sy, double degrees = 0.0)
{
    return grp(0, "INSERT") + grp(8, "0") + grp(2, name) + grp(10, num(x)) + grp(20, num(y)) + grp(30, "0") +
           grp(41, num(sx)) + grp(42, num(sy)) + grp(43, "1") + grp(50, num(degrees));
}
} // namespace

// A block of the speck weight's entities (4096) drawn smaller than a pixel
// is one speck; one of a pixel or more is drawn whole, and so is a lighter
// one. What is measured of a block is kept from one reference to the next and
// only measured on when it does not settle the question, whether the entity
// that settles it comes first or last, the block is turned, mirrored or
// stretched, nested or holds entities on hidden layers: each reference
// decides as if its block were measured whole. A block drawn whole charges
// the budget for each entity, a speck next to nothing. The weight is lowered
// to 64 (WzDbSpeckWeightScope), so that blocks a sixty-fourth the size make
// the same decisions; a square just heavy enough and one just too light at
// the weight drawings are drawn with check that one.
TEST(BoundedWorkTest, SubPixelBlocksDecideAsIfMeasuredWhole)
{
    constexpr int kLow = 64;
    constexpr int kReal = int(WzDbSpeckWeightScope::kDefaultWeight);
    // The world size of the unit square under (sx, sy) turned by `degrees`,
    // in pixels: the diagonal of the box of its corners.
    const auto pixels = [](double sx, double sy, double degrees) {
        const double a = degrees * std::acos(-1.0) / 180.0;
        const double w = std::fabs(sx * std::cos(a)) + std::fabs(sy * std::sin(a));
        const double h = std::fabs(sx * std::sin(a)) + std::fabs(sy * std::cos(a));
        return std::hypot(w, h) / kFramePixel;
    };
    struct Placement
    {
        double sx, sy, degrees;
    };
    // Scales that make the unit square `size` pixels under that placement.
    const auto sized = [&](double size, double sx, double sy, double degrees) {
        const double k = size / pixels(sx, sy, degrees);
        return Placement{sx * k, sy * k, degrees};
    };
    struct Case
    {
        const char* what;
        std::string blocks;
        // The block referenced, in drawing order.
        const char* name;
        std::vector<Placement> references;
        // The references drawn whole, each charging about the weight.
        long whole;
        int weight = kLow;
    };
    std::vector<Case> cases;
    for (const bool acrossFirst : {true, false})
    {
        const std::string heavy = speckBlock("H", kLow - 1, acrossFirst);
        const std::string light = speckBlock("H", kLow - 2, acrossFirst);
        const std::vector<std::pair<const char*, Placement>> shapes = {
            {"square", {1.0, 1.0, 0.0}},  {"turned", {1.0, 1.0, 45.0}},      {"mirrored", {-1.0, 1.0, 0.0}},
            {"stretched", {3.0, 0.25, 0.0}}, {"turned and stretched", {0.5, -2.0, 30.0}},
        };
        for (const auto& [shape, p] : shapes)
        {
            cases.push_back({shape, heavy, "H", {sized(0.9, p.sx, p.sy, p.degrees)}, 0});
            cases.push_back({shape, heavy, "H", {sized(1.1, p.sx, p.sy, p.degrees)}, 1});
            cases.push_back({shape, light, "H", {sized(0.9, p.sx, p.sy, p.degrees)}, 1});
        }
        const Placement big = sized(1.5, 1.0, 1.0, 0.0), small = sized(0.9, 1.0, 1.0, 0.0);
        const Placement turnedSmall = sized(0.9, 1.0, -1.0, 60.0), turnedBig = sized(1.1, 1.0, -1.0, 60.0);
        // A later reference goes on from where an earlier one stopped: its
        // weight counts each entity once.
        cases.push_back({"large then small", heavy, "H", {big, small}, 1});
        cases.push_back({"large then small, light", light, "H", {big, small}, 2});
        cases.push_back({"large, small turned, large turned", heavy, "H", {big, turnedSmall, turnedBig}, 2});
        cases.push_back({"small, large, small", heavy, "H", {small, big, small}, 1});
        // A block holding a reference to H weighs one more.
        const std::string nests = block("N", insert("H", 0.0, 0.0));
        cases.push_back({"nested", speckBlock("H", kLow - 2, acrossFirst) + nests, "N", {big, small}, 1});
        cases.push_back({"nested, light", speckBlock("H", kLow - 3, acrossFirst) + nests, "N", {big, small}, 2});
        // A long line on a hidden layer neither sizes nor weighs the block.
        for (const char* hidden : {"F", "O"})
        {
            cases.push_back({"hidden layer", speckBlock("H", kLow - 1, acrossFirst, hidden), "H", {small, big}, 1});
            cases.push_back({"hidden layer, light", speckBlock("H", kLow - 2, acrossFirst, hidden), "H", {small}, 1});
        }
    }
    const Placement square = sized(0.9, 1.0, 1.0, 0.0);
    cases.push_back({"square, real weight", speckBlock("H", kReal - 1, false), "H", {square}, 0, kReal});
    cases.push_back({"square, real weight, light", speckBlock("H", kReal - 2, false), "H", {square}, 1, kReal});
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        const WzDbSpeckWeightScope weight(std::uint64_t(k.weight));
        std::string references;
        for (std::size_t i = 0; i < k.references.size(); ++i)
        {
            const Placement& p = k.references[i];
            references += placedInsert(k.name, 1000.0 + 500.0 * double(i), 1500.0, p.sx, p.sy, p.degrees);
        }
        const Converted out = convertDrawing(r12DrawingWithHiddenLayers(k.blocks, kFrame + references));
        ASSERT_EQ(out.loaded, ConvResult::kOk);
        EXPECT_EQ(out.result, ConvResult::kOk) << out.prompt;
        EXPECT_DOUBLE_EQ(out.width, 3200.0);
        EXPECT_EQ(std::lround(double(out.drawn) / double(k.weight)), k.whole) << out.drawn;
    }
}

// Past the budget a reference or an array is drawn as the box of its whole
// block, even where what was measured of the block to see it spans a pixel
// is far smaller: the long line comes last. The copies drawn before lie in
// the box's lower half; only the box reaches its upper edge.
TEST(BoundedWorkTest, SpentBudgetDrawsTheBoxOfTheWholeBlock)
{
    std::string lowEntities;
    for (int i = 0; i < 600; ++i) lowEntities += line(0.0, 0.1 * i, 10.0, 0.1 * i);
    // 600 lines 10 units long below y 60, then one across 1000 x 1000.
    const std::string blocks = block("G", lowEntities + line(0.0, 0.0, 1000.0, 1000.0)) +
                               block("A", lowEntities + line(0.0, 0.0, 300.0, 300.0)) +
                               speckBlock("H", 4095, true);
    struct Case
    {
        const char* what;
        std::string entities;
        // The box's upper edge and its ends (world).
        double top, left, right;
    };
    const Case cases[] = {
        {"reference", placedInsert("G", 2000.0, 200.0, 1.0, 1.0), 1200.0, 2000.0, 3000.0},
        // 3 x 3 copies 400 apart: the budget ends in the first row.
        {"array", insert("A", 2000.0, 200.0, 1.0, 3, 3, 400.0, 400.0), 1300.0, 2000.0, 3100.0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        // H drawn whole first spends the budget.
        const Converted out =
            convertDrawing(r12Drawing(blocks, kFrame + placedInsert("H", 200.0, 1500.0, 100.0, 100.0) + k.entities),
                           1000);
        ASSERT_EQ(out.loaded, ConvResult::kOk);
        ASSERT_EQ(budgetWarnings(out), 1);
        ASSERT_TRUE(out.image.ok());
        const auto column = [](double x) { return int(std::lround(160.0 + (x - 1600.0) / kFramePixel)); };
        const int row = int(std::lround(120.0 - (k.top - 1200.0) / kFramePixel));
        std::size_t inked = 0;
        const std::uint32_t background = out.image.at(0, 0);
        const int from = column(k.left) + 3, to = column(k.right) - 3;
        for (int x = from; x <= to; ++x)
        {
            bool any = false;
            for (int y = row - 1; y <= row + 1; ++y) any = any || out.image.at(x, y) != background;
            inked += any;
        }
        EXPECT_EQ(inked, std::size_t(to - from + 1));
    }
}

namespace
{
std::string point(int code, double x, double y)
{
    return grp(code, num(x)) + grp(code + 10, num(y)) + grp(code + 20, "0");
}

// A rotated dimension without a block whose extension dictionary (handle
// `dictionary`) holds its break data.
std::string blocklessDimension(const std::string& handle, const std::string& dictionary, double x1, double y1,
                               double x2, double y2, double angle)
{
    return grp(0, "DIMENSION") + grp(5, handle) + grp(102, "{ACAD_XDICTIONARY") + grp(360, dictionary) +
           grp(102, "}") + grp(100, "AcDbEntity") + grp(8, "0") + grp(100, "AcDbDimension") + point(10, 5.0, 5.0) +
           point(11, 5.0, 5.0) + grp(70, "32") + grp(1, "") + grp(100, "AcDbAlignedDimension") +
           point(13, x1, y1) + point(14, x2, y2) + grp(50, num(angle)) + grp(100, "AcDbRotatedDimension");
}

// The extension dictionary of `dimension` with break data naming each of
// `crossing` as a reference that cuts it.
std::string breakData(const std::string& dictionary, const std::string& data, const std::string& dimension,
                      const std::vector<std::string>& crossing)
{
    std::string s = grp(0, "DICTIONARY") + grp(5, dictionary) + grp(330, dimension) + grp(100, "AcDbDictionary") +
                    grp(280, "1") + grp(3, "ACAD_BREAKDATA") + grp(360, data);
    s += grp(0, "BREAKDATA") + grp(5, data) + grp(330, dictionary) + grp(100, "AcDbBreakData") + grp(70, "0") +
         grp(330, dimension) + grp(90, std::to_string(crossing.size()));
    for (const std::string& handle : crossing)
        s += grp(100, "AcDbBreakPointRef") + grp(71, "0") + grp(72, "0") + grp(91, "0") + point(10, 0.0, 0.0) +
             point(11, 0.0, 0.0) + grp(331, handle) + grp(73, "0") + grp(92, "0");
    return s;
}
} // namespace

// Two dimensions without blocks whose lines cross, each with break data
// naming the other and a block that inserts itself and crosses both: the
// drawing converts, each dimension rebuilt once inside the other's rebuild
// and the self-insertion cut by the nesting guard.
TEST(BoundedWorkTest, CrossingBlocklessDimensionsAndASelfInsertingBlockConvert)
{
    const auto loopInsert = [](const std::string& handle) {
        return grp(0, "INSERT") + grp(5, handle) + grp(100, "AcDbEntity") + grp(8, "0") +
               grp(100, "AcDbBlockReference") + grp(2, "LOOP") + point(10, 0.0, 0.0);
    };
    const std::string loop = grp(0, "BLOCK") + grp(5, "30") + grp(330, "2F") + grp(100, "AcDbEntity") +
                             grp(8, "0") + grp(100, "AcDbBlockBegin") + grp(2, "LOOP") + grp(70, "0") +
                             point(10, 0.0, 0.0) + grp(3, "LOOP") + grp(0, "LINE") + grp(5, "32") +
                             grp(100, "AcDbEntity") + grp(8, "0") + grp(100, "AcDbLine") + point(10, 2.0, -20.0) +
                             point(11, 2.0, 20.0) + loopInsert("33") + grp(0, "ENDBLK") + grp(5, "31") + grp(330, "2F") +
                             grp(100, "AcDbEntity") + grp(8, "0") + grp(100, "AcDbBlockEnd");
    const std::string tables = grp(0, "SECTION") + grp(2, "TABLES") + grp(0, "TABLE") + grp(2, "BLOCK_RECORD") +
                               grp(5, "1") + grp(100, "AcDbSymbolTable") + grp(70, "1") + grp(0, "BLOCK_RECORD") +
                               grp(5, "2F") + grp(330, "1") + grp(100, "AcDbSymbolTableRecord") +
                               grp(100, "AcDbBlockTableRecord") + grp(2, "LOOP") + grp(0, "ENDTAB") +
                               grp(0, "ENDSEC");
    const std::string entities = blocklessDimension("A1", "D1", 0.0, 0.0, 10.0, 0.0, 0.0) +
                                 blocklessDimension("A2", "D2", 0.0, 0.0, 0.0, 10.0, 90.0) +
                                 loopInsert("A3");
    const std::string objects = grp(0, "DICTIONARY") + grp(5, "C") + grp(100, "AcDbDictionary") +
                                breakData("D1", "E1", "A1", {"A2", "A3"}) + breakData("D2", "E2", "A2", {"A1", "A3"});
    const std::string drawing = grp(0, "SECTION") + grp(2, "HEADER") + grp(9, "$ACADVER") + grp(1, "AC1015") +
                                grp(9, "$HANDSEED") + grp(5, "FFFF") + grp(0, "ENDSEC") + tables +
                                grp(0, "SECTION") + grp(2, "BLOCKS") + loop + grp(0, "ENDSEC") + grp(0, "SECTION") + grp(2, "ENTITIES") +
                                entities + grp(0, "ENDSEC") + grp(0, "SECTION") + grp(2, "OBJECTS") + objects +
                                grp(0, "ENDSEC") + grp(0, "EOF");
    const Converted out = convertDrawing(drawing, 20000);
    ASSERT_EQ(out.loaded, ConvResult::kOk);
    EXPECT_TRUE(out.result == ConvResult::kOk || out.result == ConvResult::kPartial) << out.prompt;
    EXPECT_TRUE(std::isfinite(out.width) && std::isfinite(out.height));
    // The loop's line runs 40 units up: the view spans it.
    EXPECT_GE(out.height, 40.0);
    EXPECT_GT(out.ink, 50u);
}

namespace
{
// A 2000 drawing whose model space holds one ANSI31 hatch of these square
// loops (centre and half side each) in colour 1.
std::string squareLoopHatchDrawing(const std::vector<double>& halfSides)
{
    std::string h = grp(0, "HATCH") + grp(5, "100") + grp(330, "1F") + grp(100, "AcDbEntity") + grp(8, "0") +
                    grp(62, "1") + grp(100, "AcDbHatch") + point(10, 0.0, 0.0) + grp(210, "0") + grp(220, "0") +
                    grp(230, "1") + grp(2, "ANSI31") + grp(70, "0") + grp(71, "0") +
                    grp(91, std::to_string(halfSides.size()));
    for (double a : halfSides)
    {
        h += grp(92, "2") + grp(72, "0") + grp(73, "1") + grp(93, "4");
        for (const auto& [x, y] : {std::pair{-a, -a}, {a, -a}, {a, a}, {-a, a}}) h += grp(10, num(x)) + grp(20, num(y));
        h += grp(97, "0");
    }
    h += grp(75, "0") + grp(76, "1") + grp(52, "0") + grp(41, "1") + grp(77, "0") + grp(78, "1") + grp(53, "45") +
         grp(43, "0") + grp(44, "0") + grp(45, num(-0.125 / std::sqrt(2.0))) + grp(46, num(0.125 / std::sqrt(2.0))) +
         grp(79, "0") + grp(98, "0");
    const auto record = [](const char* handle, const char* name) {
        return grp(0, "BLOCK_RECORD") + grp(5, handle) + grp(330, "1") + grp(100, "AcDbSymbolTableRecord") +
               grp(100, "AcDbBlockTableRecord") + grp(2, name);
    };
    return grp(0, "SECTION") + grp(2, "HEADER") + grp(9, "$ACADVER") + grp(1, "AC1015") + grp(9, "$HANDSEED") +
           grp(5, "FFFF") + grp(0, "ENDSEC") + grp(0, "SECTION") + grp(2, "TABLES") + grp(0, "TABLE") +
           grp(2, "BLOCK_RECORD") + grp(5, "1") + grp(100, "AcDbSymbolTable") + grp(70, "2") +
           record("1F", "*Model_Space") + record("1B", "*Paper_Space") + grp(0, "ENDTAB") + grp(0, "ENDSEC") +
           grp(0, "SECTION") + grp(2, "ENTITIES") + h + grp(0, "ENDSEC") + grp(0, "EOF");
}
} // namespace

// A hatch of 100 nested squares in a ring of half sides 4 to 5 around one of
// half side 1, converted with the sweeps' work limits lowered (pattern lines
// may meet 1,000 sides in all, the fill's sweep take 32 steps a side) as
// thousands of squares meet the real ones: its pattern and its fill both
// need more work than that, so the image shows the loops' outlines: the
// inner square's sides in ink with the blank middle inside it and the blank
// band outside it, where a fill of the odd loops would have covered the
// middle. The host's sink hears once what was drawn instead.
TEST(BoundedWorkTest, HatchPastTheSweepBudgetDrawsItsLoopsAndSaysSoOnce)
{
    std::vector<double> halfSides{1.0};
    for (int k = 1; k <= 100; ++k) halfSides.push_back(4.0 + 1e-2 * k);
    WzGeHatchWorkLimits limits;
    limits.lineEntries = 1000;
    limits.sweep.minSteps = 0;
    limits.sweep.stepsPerRecord = 32;
    const WzGeHatchWorkLimitsScope low(limits);
    const Converted out = convertDrawing(squareLoopHatchDrawing(halfSides));
    ASSERT_EQ(out.loaded, ConvResult::kOk);
    ASSERT_EQ(out.result, ConvResult::kOk) << out.prompt;
    ASSERT_TRUE(out.image.ok());
    // The ring spans the middle row: its outer edges give the scale.
    const int row = int(out.image.height) / 2;
    const std::uint32_t background = out.image.at(0, 0);
    int left = -1, right = -1;
    for (int x = 0; x < int(out.image.width); ++x)
        if (out.image.at(x, row) != background)
        {
            if (left < 0) left = x;
            right = x;
        }
    ASSERT_GT(right - left, 100);
    const double middle = (left + right) / 2.0, perUnit = (right - left) / 10.0;
    const auto inkNear = [&](double x) {
        for (int dx = -1; dx <= 1; ++dx)
            if (out.image.at(int(std::lround(x)) + dx, row) != background) return true;
        return false;
    };
    for (double side : {-1.0, 1.0})
    {
        EXPECT_TRUE(inkNear(middle + side * perUnit)) << side;
        EXPECT_FALSE(inkNear(middle + side * 0.5 * perUnit)) << side;
        EXPECT_FALSE(inkNear(middle + side * 2.5 * perUnit)) << side;
        EXPECT_TRUE(inkNear(middle + side * 4.5 * perUnit)) << side;
    }
    EXPECT_EQ(out.image.at(int(middle), row), background);
    // The ink is the hatch's colour, red.
    EXPECT_EQ(out.image.at(left, row) & 0xFFFFFFu, 0xFF0000u);
    int told = 0, hatches = 0;
    for (const std::string& w : out.warnings)
    {
        told += w == "A hatch was too complex to pattern or fill: its boundary was drawn as outlines instead";
        hatches += w.find("hatch") != std::string::npos;
    }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(hatches, 1);
}

namespace
{
std::string acRecord(const std::string& handle, const std::string& name)
{
    return grp(0, "BLOCK_RECORD") + grp(5, handle) + grp(330, "1") + grp(100, "AcDbSymbolTableRecord") +
           grp(100, "AcDbBlockTableRecord") + grp(2, name);
}

// A drawing of the 2000 release (tables need it): the block records beyond
// the two layouts', the blocks and the model-space entities.
std::string acDrawing(const std::string& records, const std::string& blocks, const std::string& entities)
{
    return grp(0, "SECTION") + grp(2, "HEADER") + grp(9, "$ACADVER") + grp(1, "AC1015") + grp(9, "$HANDSEED") +
           grp(5, "FFFF") + grp(0, "ENDSEC") + grp(0, "SECTION") + grp(2, "TABLES") + grp(0, "TABLE") +
           grp(2, "BLOCK_RECORD") + grp(5, "1") + grp(100, "AcDbSymbolTable") + grp(70, "2") +
           acRecord("1F", "*Model_Space") + acRecord("1B", "*Paper_Space") + records + grp(0, "ENDTAB") +
           grp(0, "ENDSEC") + grp(0, "SECTION") + grp(2, "BLOCKS") + blocks + grp(0, "ENDSEC") + grp(0, "SECTION") +
           grp(2, "ENTITIES") + entities + grp(0, "ENDSEC") + grp(0, "EOF");
}

std::string acBlock(const std::string& record, const std::string& name, const std::string& body)
{
    return grp(0, "BLOCK") + grp(330, record) + grp(100, "AcDbEntity") + grp(8, "0") + grp(100, "AcDbBlockBegin") +
           grp(2, name) + grp(70, name[0] == '*' ? "1" : "0") + grp(10, "0") + grp(20, "0") + grp(30, "0") +
           grp(3, name) + grp(1, "") + body + grp(0, "ENDBLK") + grp(330, record) + grp(100, "AcDbEntity") +
           grp(8, "0") + grp(100, "AcDbBlockEnd");
}

std::string acLine(double x0, double y0, double x1, double y1)
{
    return grp(0, "LINE") + grp(100, "AcDbEntity") + grp(8, "0") + grp(100, "AcDbLine") + grp(10, num(x0)) +
           grp(20, num(y0)) + grp(30, "0") + grp(11, num(x1)) + grp(21, num(y1)) + grp(31, "0");
}

std::string acInsert(const std::string& name, double x, double y, int columns = 0, int rows = 0, double dx = 0.0,
                     double dy = 0.0)
{
    std::string s = grp(0, "INSERT") + grp(100, "AcDbEntity") + grp(8, "0") + grp(100, "AcDbBlockReference") +
                    grp(2, name) + grp(10, num(x)) + grp(20, num(y)) + grp(30, "0");
    if (columns > 0)
        s += grp(70, std::to_string(columns)) + grp(71, std::to_string(rows)) + grp(44, num(dx)) + grp(45, num(dy));
    return s;
}

constexpr double kCellWidth = 2.5, kCellHeight = 0.36;

std::string cellText(int r, int c) { return "cell " + std::to_string(r) + "/" + std::to_string(c); }

// A table of rows x columns given cells, each a short text, as the CAD
// application writes one; `block` names its stored block (none: its cells
// generate what it draws) and `blockCell` the block record the top-left
// cell inserts in place of its text.
std::string acTable(const std::string& handle, const std::string& owner, int rows, int columns,
                    const std::string& block = "", const std::string& blockCell = "")
{
    std::string t = grp(0, "ACAD_TABLE") + grp(5, handle) + grp(330, owner) + grp(100, "AcDbEntity") + grp(8, "0") +
                    grp(100, "AcDbBlockReference") + (block.empty() ? "" : grp(2, block)) + grp(10, "0") +
                    grp(20, "0") + grp(30, "0") + grp(100, "AcDbTable") + grp(11, "1") + grp(21, "0") + grp(31, "0") +
                    grp(90, "22") + grp(91, std::to_string(rows)) + grp(92, std::to_string(columns)) + grp(93, "0") +
                    grp(94, "0") + grp(95, "0") + grp(96, "0");
    for (int r = 0; r < rows; ++r) t += grp(141, num(kCellHeight));
    for (int c = 0; c < columns; ++c) t += grp(142, num(kCellWidth));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const bool inserts = r == 0 && c == 0 && !blockCell.empty();
            t += grp(171, inserts ? "2" : "1") + grp(172, "0") + grp(173, "0") + grp(174, "0") + grp(175, "1") +
                 grp(176, "1") + grp(177, "0") + grp(178, "0") + grp(145, "0.0");
            t += inserts ? grp(340, blockCell) + grp(144, "1") : grp(1, cellText(r, c));
        }
    return t;
}

// What a table's "*T" block holds for rows x columns cells: each cell's text
// and its left and top borders, and the right and bottom ones of the table.
std::string storedTableBody(int rows, int columns)
{
    std::string body;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const double x = c * kCellWidth, y = -r * kCellHeight;
            body += grp(0, "MTEXT") + grp(100, "AcDbEntity") + grp(8, "0") + grp(100, "AcDbMText") +
                    grp(10, num(x + 0.06)) + grp(20, num(y - 0.06)) + grp(30, "0") + grp(40, "0.18") +
                    grp(41, num(kCellWidth - 0.12)) + grp(71, "1") + grp(1, cellText(r, c));
            body += acLine(x, y, x, y - kCellHeight) + acLine(x, y, x + kCellWidth, y);
        }
    return body + acLine(columns * kCellWidth, 0.0, columns * kCellWidth, -rows * kCellHeight) +
           acLine(0.0, -rows * kCellHeight, columns * kCellWidth, -rows * kCellHeight);
}
} // namespace

// A table's cells are what the file holds, not copies: an own table, drawn
// from its stored block or from what its cells generate, earns the work of
// its cells. Drawn inside a block inserted many times it is a copy; a block
// several tables share, or one a cell inserts, is charged as any block.
TEST(BoundedWorkTest, OwnTableCellsAreBoundedByTheFileButCopiesAreCharged)
{
    // 1600 cells of some 14 drawables each: far past 1000 + 16 when charged.
    const std::uint64_t budget = 1000;
    const int n = 40;
    std::string fanOutRecords, fanOutBlocks;
    for (int k = 0; k < 12; ++k)
    {
        char handle[8];
        std::snprintf(handle, sizeof handle, "%X", 0x40 + k);
        fanOutRecords += acRecord(handle, "L" + std::to_string(k));
        std::string body = k == 0 ? acLine(0.0, 0.0, 1.0, 1.0) : std::string();
        for (int i = 0; k > 0 && i < 8; ++i) body += acInsert("L" + std::to_string(k - 1), i * 0.01, 0.0);
        fanOutBlocks += acBlock(handle, "L" + std::to_string(k), body);
    }
    std::string sharing;
    for (int i = 0; i < 30; ++i)
        sharing += acTable(std::to_string(200 + i), "1F", 1, 1, "*T1");
    struct Case
    {
        const char* what;
        std::string drawing;
        // The own entities when the budget is spent and the prompt names
        // no table's cells; 0 when it is not spent, -1 when it names them.
        int spentWithOwn = 0;
    };
    const Case cases[] = {
        {"own table drawn from its cells", acDrawing("", "", acTable("100", "1F", n, n))},
        {"own table drawn from its stored block",
         acDrawing(acRecord("30", "*T1"), acBlock("30", "*T1", storedTableBody(n, n)),
                   acTable("100", "1F", n, n, "*T1"))},
        {"the table in a block inserted 4 x 4 times",
         acDrawing(acRecord("30", "TB"), acBlock("30", "TB", acTable("100", "30", n, n)),
                   acInsert("TB", 0.0, 0.0, 4, 4, n * kCellWidth + 10.0, n * kCellHeight + 5.0)),
         1},
        {"30 tables of one cell sharing the stored block of 1600",
         acDrawing(acRecord("30", "*T1"), acBlock("30", "*T1", storedTableBody(n, n)), sharing), -1},
        {"a cell inserting a nested fan-out",
         acDrawing(fanOutRecords, fanOutBlocks, acTable("100", "1F", 4, 4, "", "4B")), -1},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        const Converted out = convertDrawing(k.drawing, budget);
        ASSERT_EQ(out.loaded, ConvResult::kOk);
        EXPECT_EQ(out.result, ConvResult::kOk) << out.prompt;
        ASSERT_TRUE(out.image.ok());
        EXPECT_GT(out.ink, 100u);
        if (k.spentWithOwn == 0)
        {
            EXPECT_EQ(out.prompt, "");
            EXPECT_EQ(budgetWarnings(out), 0);
            // Every cell is charged, and drawn as the unbounded image does.
            EXPECT_GT(out.drawn, std::uint64_t(n) * std::uint64_t(n) * 10u);
            const Converted unbounded = convertDrawing(k.drawing, std::uint64_t(1) << 40);
            ASSERT_TRUE(unbounded.image.ok());
            EXPECT_TRUE(out.image.pixels == unbounded.image.pixels);
            continue;
        }
        EXPECT_EQ(budgetWarnings(out), 1);
        EXPECT_NE(out.prompt.find("objects to be drawn: the rest is not drawn"), std::string::npos) << out.prompt;
        if (k.spentWithOwn > 0)
        {
            EXPECT_NE(out.prompt.find(spentPrompt(budget, std::uint64_t(k.spentWithOwn))), std::string::npos)
                << out.prompt;
        }
        // Far less than the copies ask for: one table's cells at most.
        EXPECT_LT(out.drawn, std::uint64_t(n) * std::uint64_t(n) * 4u) << k.what;
    }
}

namespace
{
// A drawing of one 3D solid, the cylinder the modeler makes (SAT text in
// the DXF's coding: printable characters mirrored about 159).
std::string cylinderSolidDrawing()
{
    const auto pBody = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
    EXPECT_EQ(pBody->createFrustum(6.0, 2.0, 2.0, 2.0), eOk);
    const WzMemoryStreamPtr pStream = newMemoryStream(4096);
    EXPECT_EQ(pBody->writeModel(pStream.get(), 0, true), eOk);
    std::string sat(pStream->size(), '\0');
    pStream->rewind();
    pStream->readBytes(sat.data(), std::uint32_t(sat.size()));
    std::string solid = grp(0, "3DSOLID") + grp(5, "100") + grp(330, "1F") + grp(100, "AcDbEntity") + grp(8, "0") +
                        grp(100, "AcDbModelerGeometry") + grp(70, "1");
    std::string line;
    for (const char c : sat)
    {
        if (c == '\n')
        {
            solid += grp(1, line);
            line.clear();
        }
        else if (c != '\r')
            line += c == ' ' ? ' ' : char(159 - std::uint8_t(c));
    }
    return acDrawing("", "", solid);
}
} // namespace

// A face of a solid whose isolines pass the stroke limits is skipped, and
// the host's warning sink hears why; the other faces and the rest of the
// drawing still convert. The cylinder's isolines meet more boundary
// segments than the lowered limit allows.
TEST(BoundedWorkTest, ASolidsFaceSkippedInItsIsolinesIsReportedToTheHost)
{
    const auto convertCylinder = [](std::vector<std::string>& warnings) {
        const IConverterPtr converter = createConverter();
        CConverter& c = static_cast<CConverter&>(*converter);
        c.put_Width(320);
        c.put_Height(240);
        c.put_ImageFormat(3);
        ScratchFolder scratch;
        const std::string input = scratch.file("cylinder.dxf");
        writeFile(input, cylinderSolidDrawing());
        EXPECT_EQ(c.put_InputFile(u16(input)), ConvResult::kOk);
        const std::string image = scratch.file("image");
        struct Sink
        {
            explicit Sink(std::vector<std::string>& to)
            {
                CQuarvelApp::instance().setWarningSink([&to](const std::u16string& text) { to.push_back(u8(text)); });
            }
            ~Sink() { CQuarvelApp::instance().setWarningSink(nullptr); }
        } sink(warnings);
        EXPECT_EQ(c.Convert(u16(image), nullptr), ConvResult::kOk) << u8(prompt(c));
        return inkPixels(decodeImage(image + ".png"));
    };
    const auto tooDense = [](const std::vector<std::string>& warnings) {
        int n = 0;
        for (const std::string& w : warnings) n += w == "Hatch is too dense - ignoring";
        return n;
    };
    std::vector<std::string> whole;
    const std::size_t wholeInk = convertCylinder(whole);
    EXPECT_EQ(tooDense(whole), 0);
    ASSERT_GT(wholeInk, 0u);

    WzGeHatchWorkLimits limits;
    limits.lineEntries = 1;
    const WzGeHatchWorkLimitsScope low(limits);
    std::vector<std::string> skipped;
    const std::size_t skippedInk = convertCylinder(skipped);
    EXPECT_GE(tooDense(skipped), 1);
    // The edges still draw; the skipped isolines take their ink with them.
    EXPECT_GT(skippedInk, 0u);
    EXPECT_LT(skippedInk, wholeInk);
}
