// The sample drawing of the project converted through the object and through
// the command-line client: every layer shows in its colour, excluded layers
// do not, a paper layout keeps every entity visible on a black and on a white
// background, and the client fails clearly on bad input.

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/wait.h>

#include "converter/CConverter.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
const std::string kSample = std::string(WZ_SOURCE_DIR) + "/samples/sample-plan.dxf";

std::string readText(const std::string& path)
{
    return wztest::readTestFileString(path);
}

std::map<std::uint32_t, std::size_t> colourCounts(const DecodedImage& image)
{
    std::map<std::uint32_t, std::size_t> counts;
    for (std::uint32_t p : image.pixels) ++counts[p];
    return counts;
}

constexpr std::uint32_t kGreen = 0xFF00FF00u, kRed = 0xFFFF0000u, kYellow = 0xFFFFFF00u, kBlue = 0xFF0000FFu, kMagenta = 0xFFFF00FFu,
                        kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

// The sample whose model layout has no paper size (empty without one to remove).
std::string withoutPaperSize(const ScratchFolder& scratch)
{
    std::string text = readText(kSample);
    const std::string paper = "\r\n44\r\n297.0\r\n45\r\n210.0\r\n";
    const std::size_t at = text.find(paper);
    if (at == std::string::npos) return std::string();
    text.replace(at, paper.size(), "\r\n44\r\n0.0\r\n45\r\n0.0\r\n");
    const std::string path = scratch.file("nopaper.dxf");
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The sample with the paper layout current.
std::string paperCopy(const ScratchFolder& scratch)
{
    std::string text = readText(kSample);
    const std::string tile = "$TILEMODE\r\n70\r\n1\r\n";
    const std::size_t at = text.find(tile);
    if (at == std::string::npos) return std::string();
    text.replace(at, tile.size(), "$TILEMODE\r\n70\r\n0\r\n");
    const std::string path = scratch.file("paper.dxf");
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(ConverterSampleTest, EveryLayerShowsInItsColourAndExcludedLayersDoNot)
{
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(kSample)), ConvResult::kOk) << u8(prompt(*c));
    EXPECT_EQ(viewCount(*c), 2);
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    ASSERT_EQ(c->Convert(u16(scratch.file("plan")), nullptr), ConvResult::kOk) << u8(prompt(*c));
    auto counts = colourCounts(decodeImage(scratch.file("plan.png")));
    for (std::uint32_t colour : {kRed, kYellow, kBlue, kMagenta, kGreen}) EXPECT_GT(counts[colour], 50u) << std::hex << colour;
    EXPECT_GT(counts[kBlack], 400000u);

    ASSERT_EQ(c->AddExcudeLayer(u"columns"), ConvResult::kOk);
    ASSERT_EQ(c->AddExcudeLayer(u"NOTES"), ConvResult::kOk);
    ASSERT_EQ(c->Convert(u16(scratch.file("fewer")), nullptr), ConvResult::kOk) << u8(prompt(*c));
    counts = colourCounts(decodeImage(scratch.file("fewer.png")));
    EXPECT_EQ(counts[kBlue], 0u);
    EXPECT_EQ(counts[kYellow], 0u);
    EXPECT_GT(counts[kRed], 50u);
}

TEST(ConverterSampleTest, BlockInsertsAndTextLandWhereTheyArePlacedInTheirLayersColour)
{
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(kSample)), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    ASSERT_EQ(c->Convert(u16(scratch.file("plan")), nullptr), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(scratch.file("plan.png"));
    ASSERT_TRUE(image.ok());
    // The red walls frame world (0, 0)..(120, 80): their pixels give the
    // world-to-image mapping, whatever else widens the drawing's extents.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (int y = 0; y < int(image.height); ++y)
        for (int x = 0; x < int(image.width); ++x)
            if (image.at(x, y) == kRed) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    ASSERT_GT(x1 - x0, 100);
    const double sx = (x1 - x0) / 120.0, sy = (y1 - y0) / 80.0;
    EXPECT_NEAR(sx, sy, 0.02 * sx);
    const auto at = [&](double wx, double wy) { return std::pair<double, double>(x0 + wx * sx, y1 - wy * sy); };
    // The door block's swing (radius 9, 0 to 90 degrees) inserted at
    // (60, 35) and at (5, 80) turned by 270 degrees; its entities are by block,
    // the inserts on the green layer.
    const double kPi = 3.14159265358979323846;
    int probes = 0;
    for (int deg = 8; deg <= 82; deg += 6, probes += 2)
    {
        const double t = deg * kPi / 180.0;
        const auto a = at(60.0 + 9.0 * std::cos(t), 35.0 + 9.0 * std::sin(t));
        const auto b = at(5.0 + 9.0 * std::sin(t), 80.0 - 9.0 * std::cos(t));
        bool foundA = false, foundB = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                foundA = foundA || image.at(int(a.first) + dx, int(a.second) + dy) == kGreen;
                foundB = foundB || image.at(int(b.first) + dx, int(b.second) + dy) == kGreen;
            }
        EXPECT_TRUE(foundA) << deg;
        EXPECT_TRUE(foundB) << deg;
    }
    EXPECT_GE(probes, 24);
    // The note "SAMPLE PLAN" (capitals, height 5, inserted at (70, 10)): its
    // yellow pixels start at the insertion point and stand between the
    // baseline and the cap height.
    double tx0 = 1e9, ty0 = 1e9, tx1 = -1e9, ty1 = -1e9;
    std::size_t yellow = 0;
    for (int y = 0; y < int(image.height); ++y)
        for (int x = 0; x < int(image.width); ++x)
            if (image.at(x, y) == kYellow)
            {
                const double wx = (x - x0) / sx, wy = (y1 - y) / sy;
                tx0 = std::min(tx0, wx), tx1 = std::max(tx1, wx), ty0 = std::min(ty0, wy), ty1 = std::max(ty1, wy);
                ++yellow;
            }
    EXPECT_GT(yellow, 100u);
    EXPECT_NEAR(tx0, 70.0, 1.0);
    EXPECT_NEAR(ty0, 10.0, 0.5);
    EXPECT_NEAR(ty1, 15.0, 0.5);
    EXPECT_GT(tx1, 70.0 + 10 * 3.0);
    // Nothing green where the block itself (at the origin) would lie.
    const auto origin = at(4.5, 4.5);
    EXPECT_NE(image.at(int(origin.first), int(origin.second)), kGreen);
}

TEST(ConverterSampleTest, ThePlotSizeFallsBackOnTheMeasuredDrawing)
{
    ScratchFolder scratch;
    // The model layout without a paper size: the drawing's extents in
    // millimetres make the image at the DPI (100 / 25.416666667 pixels a
    // millimetre).
    const std::string path = withoutPaperSize(scratch);
    ASSERT_FALSE(path.empty());
    struct Case
    {
        const char16_t* excluded;
        std::uint32_t minWidth, maxWidth, minHeight, maxHeight;
    };
    const Case cases[] = {
        // Walls 120 x 80: everything else lies inside them.
        {u"Notes", 472, 472, 314, 314},
        // Without the walls the door inserted at (5, 80) and turned bounds
        // the drawing on the left and at the top (x from 5, y up to 80): at
        // least 98 x 63 (x to the columns' 103, y from their 17), at most
        // with the note (y from 10, x to about 120).
        {u"Walls", 385, 455, 247, 285},
    };
    for (const Case& k : cases)
    {
        IConverterPtr c = createConverter();
        ASSERT_EQ(c->put_InputFile(u16(path)), ConvResult::kOk) << u8(prompt(*c));
        ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
        ASSERT_EQ(c->put_UsePlotSize(1), ConvResult::kOk);
        ASSERT_EQ(c->put_DPI(100), ConvResult::kOk);
        ASSERT_EQ(c->AddExcudeLayer(k.excluded), ConvResult::kOk);
        const std::string out = scratch.file(u8(k.excluded));
        ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
        const DecodedImage image = decodeImage(out + ".png", false);
        EXPECT_GE(image.width, k.minWidth) << u8(k.excluded);
        EXPECT_LE(image.width, k.maxWidth) << u8(k.excluded);
        EXPECT_GE(image.height, k.minHeight) << u8(k.excluded);
        EXPECT_LE(image.height, k.maxHeight) << u8(k.excluded);
    }
}

TEST(ConverterSampleTest, ThePlotSizeOfTheNoteAloneIsItsTextBox)
{
    // Only the note "SAMPLE PLAN" (capitals of height 5 at (70, 10)) is left
    // to measure: the image is the text's box in millimetres at the DPI.
    ScratchFolder scratch;
    const std::string path = withoutPaperSize(scratch);
    ASSERT_FALSE(path.empty());
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(path)), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    ASSERT_EQ(c->put_UsePlotSize(1), ConvResult::kOk);
    ASSERT_EQ(c->put_DPI(100), ConvResult::kOk);
    for (const char16_t* layer : {u"Walls", u"Doors", u"Columns", u"Outline"})
        ASSERT_EQ(c->AddExcudeLayer(layer), ConvResult::kOk);
    const std::string out = scratch.file("note");
    ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(out + ".png", false);
    const double pixelsPerMm = 100 / 25.416666667;
    // Capitals stand between the baseline and the text height.
    EXPECT_NEAR(image.height, 5.0 * pixelsPerMm, 0.1 * 5.0 * pixelsPerMm);
    // Eleven characters, each narrower than the height and wider than half of it.
    EXPECT_GT(image.width, 11 * 2.5 * pixelsPerMm);
    EXPECT_LT(image.width, 11 * 5.0 * pixelsPerMm);
}

TEST(ConverterSampleTest, APaperLayoutKeepsEveryEntityVisibleOnBlackAndOnWhite)
{
    ScratchFolder scratch;
    const std::string paper = paperCopy(scratch);
    ASSERT_FALSE(paper.empty());
    struct Case
    {
        std::int32_t background;
        std::uint32_t backgroundArgb, colour7;
    };
    for (const Case& k : {Case{0, kBlack, kWhite}, Case{7, kWhite, kBlack}})
    {
        IConverterPtr c = createConverter();
        ASSERT_EQ(c->put_InputFile(u16(paper)), ConvResult::kOk) << u8(prompt(*c));
        ASSERT_EQ(c->put_Background(k.background), ConvResult::kOk);
        ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
        const std::string out = scratch.file("sheet" + std::to_string(k.background));
        ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
        const DecodedImage image = decodeImage(out + ".png");
        auto counts = colourCounts(image);
        // The sheet border (layer 0, colour 7) in the colour that contrasts
        // with the background, the plan through the viewport, the titles.
        EXPECT_GT(counts[k.colour7], 1000u) << k.background;
        EXPECT_GT(counts[kRed], 50u) << k.background;
        EXPECT_GT(counts[kYellow], 50u) << k.background;
        EXPECT_GT(counts[kBlue], 20u) << k.background;
        EXPECT_EQ(image.at(1, 1), k.backgroundArgb) << k.background;
        EXPECT_GT(counts[k.backgroundArgb], 300000u) << k.background;
    }
}

// The sample with text inserted before the n-th (0-based) occurrence of a
// marker; empty when the marker is not there that often.
std::string sampleWith(const ScratchFolder& scratch, const std::string& name, const std::string& marker, int nth,
                       const std::string& insert)
{
    std::string text = readText(kSample);
    std::size_t at = std::string::npos, from = 0;
    for (int i = 0; i <= nth; ++i, from = at + 1)
        if ((at = text.find(marker, from)) == std::string::npos) return std::string();
    text.insert(at, insert);
    const std::string path = scratch.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(ConverterHostileTest, ABlockThatInsertsItselfConvertsWithoutEndlessRecursion)
{
    ScratchFolder scratch;
    // The door block also inserts itself, moved a little. The audit before
    // drawing removes the closing reference; drawing guards the cycle all
    // the same.
    const std::string path = sampleWith(scratch, "cycle.dxf", "\r\n0\r\nENDBLK\r\n", 2,
                                        "\r\n0\r\nINSERT\r\n5\r\nF00\r\n330\r\n24\r\n100\r\nAcDbEntity\r\n8\r\n0"
                                        "\r\n100\r\nAcDbBlockReference\r\n2\r\nDOOR\r\n10\r\n1.0\r\n20\r\n1.0"
                                        "\r\n30\r\n0.0");
    ASSERT_FALSE(path.empty());
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(path)), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    // The plot size measures the drawing's extents too.
    ASSERT_EQ(c->put_UsePlotSize(1), ConvResult::kOk);
    ASSERT_EQ(c->put_DPI(50), ConvResult::kOk);
    const ConvResult r = c->Convert(u16(scratch.file("cycle")), nullptr);
    ASSERT_TRUE(r == ConvResult::kOk || r == ConvResult::kPartial) << u8(prompt(*c));
    const DecodedImage image = decodeImage(scratch.file("cycle.png"));
    ASSERT_TRUE(image.ok());
    // The model layout's A4 paper at 50 dpi.
    EXPECT_EQ(image.width, 584u);
    EXPECT_EQ(image.height, 413u);
    EXPECT_GT(colourCounts(image)[kRed], 20u);
}

TEST(ConverterHostileTest, CoordinatesFarOutAndNotNumbersNeverReachThePixels)
{
    ScratchFolder scratch;
    struct Case
    {
        const char* name;
        const char* x;
    };
    for (const Case& k : {Case{"far.dxf", "1e300"}, Case{"negative.dxf", "-1.7e308"}, Case{"nan.dxf", "nan"},
                          Case{"inf.dxf", "inf"}})
    {
        const std::string line = std::string("\r\n0\r\nLINE\r\n5\r\nF01\r\n330\r\n22\r\n100\r\nAcDbEntity\r\n8\r\nWalls"
                                             "\r\n100\r\nAcDbLine\r\n10\r\n") +
                                 k.x + "\r\n20\r\n5.0\r\n30\r\n0.0\r\n11\r\n50.0\r\n21\r\n" + k.x +
                                 "\r\n31\r\n0.0";
        const std::string path = sampleWith(scratch, k.name, "\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nOBJECTS", 0, line);
        ASSERT_FALSE(path.empty());
        IConverterPtr c = createConverter();
        if (c->put_InputFile(u16(path)) != ConvResult::kOk)
        {
            EXPECT_FALSE(prompt(*c).empty()) << k.name;
            continue;
        }
        ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
        // "x.dxf" would lose its extension: the image name has none.
        const std::string out = scratch.file(std::string("img-") + k.x);
        const ConvResult r = c->Convert(u16(out), nullptr);
        ASSERT_TRUE(r == ConvResult::kOk || r == ConvResult::kPartial) << k.name << " " << u8(prompt(*c));
        const DecodedImage image = decodeImage(out + ".png", false);
        EXPECT_EQ(image.width, 800u) << k.name;
        double w = -1;
        const ConvView first = std::int32_t(1);
        ASSERT_EQ(c->get_ViewWidth(&first, &w), ConvResult::kOk);
        EXPECT_TRUE(std::isfinite(w)) << k.name;
    }
}

struct CliRun
{
    int status = -1;
    std::string out, err;
};

CliRun runClient(const ScratchFolder& scratch, const std::string& args)
{
    const std::string out = scratch.file("stdout.txt"), err = scratch.file("stderr.txt");
    const std::string command = std::string("'") + WZ_CONVERT_EXE + "' " + args + " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    CliRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readText(out);
    run.err = readText(err);
    return run;
}

TEST(ConverterCliTest, BadInputExitsNonZeroWithAClearMessage)
{
    ScratchFolder scratch;
    const std::string out = scratch.file("img");
    struct Case
    {
        std::string args;
        const char* message;
    };
    const Case cases[] = {
        {scratch.file("missing.dwg") + " -o " + out, "is not existence!"},
        {kSample + " -o " + out + " --width 0", "--width: '0' is not a whole number in 1..32767"},
        {kSample + " -o " + out + " --height 32768", "--height: '32768' is not a whole number in 1..32767"},
        {kSample + " -o " + out + " --width abc", "--width: 'abc' is not a whole number"},
        {kSample + " -o " + out + " --format webp", "--format: 'webp' is not one of"},
        {kSample + " -o " + out + " --quality 101", "--quality: '101' is not a whole number in 0..100"},
        {kSample + " -o " + out + " --dpi 0", "--dpi: '0' is not a whole number in 1..10000"},
        {kSample + " -o " + out + " --background 300", "--background: '300' is not a whole number in 0..255"},
        {kSample + " -o " + out + " --pen-width 256=3", "--pen-width INDEX: '256' is not a whole number in 0..255"},
        {kSample + " -o " + out + " --pen-width 3", "is not INDEX=WIDTH"},
        {kSample + " -o " + out + " --width-mm nan", "--width-mm: 'nan' is not a number above 0"},
        {kSample + " -o " + out + " --view NoSuchLayout", "No layout is named NoSuchLayout!"},
        {kSample + " -o " + out + " --view 3", "The view index 3 is out of the range 1 to 2"},
        {kSample + " -o " + out + " --zoom sideways", "--zoom: 'sideways' is not extents or layout"},
        {kSample + " -o " + out + " --bogus", "unknown option '--bogus'"},
        {kSample, "no output file given"},
        {"-o " + out, "no input drawing given"},
        {kSample + " -o " + scratch.file("no/such/dir/img"), "Output Path not Found!"},
    };
    for (const Case& k : cases)
    {
        const CliRun run = runClient(scratch, k.args);
        EXPECT_NE(run.status, 0) << k.args;
        EXPECT_NE(run.err.find(k.message), std::string::npos) << k.args << "\nstderr: " << run.err;
        EXPECT_TRUE(run.out.empty()) << k.args << "\nstdout: " << run.out;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.file("img.gif")));
}

TEST(ConverterCliTest, ConvertsAndListsTheSample)
{
    ScratchFolder scratch;
    CliRun run = runClient(scratch, kSample + " -o " + scratch.file("plan.dxf") + " --format png --width 400 --height 300");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, scratch.file("plan.png") + "\n");
    const DecodedImage image = decodeImage(scratch.file("plan.png"), false);
    EXPECT_EQ(image.width, 400u);
    EXPECT_EQ(image.height, 300u);

    // The paper layout by name.
    run = runClient(scratch, kSample + " -o " + scratch.file("sheet") + " --format png --view layout1");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, scratch.file("sheet.png") + "\n");

    run = runClient(scratch, kSample + " --list-views");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ViewCount 2\nViewName 1 Model\nViewWidth 1 120\nViewHeight 1 80\n"
                       "ViewName 2 Layout1\nViewWidth 2 120\nViewHeight 2 80\nVersion R15\nUnits Millimeters\n");
}
} // namespace
