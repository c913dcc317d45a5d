// The converter object's members: defaults, settings refused at the bounds,
// pen widths shared by every object, the DPI sizing rule and the names of
// versions, units and output files.

#include <cmath>
#include <limits>

#include "converter/CConverter.h"
#include "converter/CQuarvelApp.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
// GoogleTest builds a new fixture for each TEST_F, so each test starts with an untouched
// converter. The pen width table and the CQuarvelApp instance are not part of the fixture: what a
// test changes there is still in place for the next one.
class ConverterObjectTest : public ::testing::Test
{
protected:
    IConverterPtr c = createConverter();
    // An unchecked downcast, valid because createConverter hands out CConverter objects. It gives
    // the tests the context and settings that IConverter is not used for here.
    CConverter& impl() { return static_cast<CConverter&>(*c); }
};

TEST_F(ConverterObjectTest, ANewObjectHasTheDocumentedDefaults)
{
    // A reference, not a copy: the last check of the test reads dpiSizing through it and must see
    // the change made by get_DPI in between.
    const CIMGRenderSettings& s = impl().context().settings();
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_EQ(s.imageFormat, 2);
    EXPECT_EQ(s.zoomType, 0);
    EXPECT_EQ(s.backgroundIndex, 7);
    EXPECT_EQ(s.backgroundArgb, 0xFFFFFFFFu);
    EXPECT_EQ(s.useLineweights, 1);
    EXPECT_EQ(s.dpiSizing, 0);
    EXPECT_EQ(impl().backgroundCopy(), 0);
    EXPECT_FALSE(impl().loaded());
    EXPECT_EQ(impl().context().plotPaperWidth, 300.0);
    EXPECT_EQ(impl().context().plotPaperHeight, 200.0);

    // Each variable starts at a value other than the default expected of it, as the prompt text
    // does with "x", so a getter that returned kOk without writing its result would fail.
    std::int16_t dpi = 0, rotate = -1, plot = -1;
    std::int32_t quality = 0;
    double hmm = 0, wmm = 0;
    std::u16string text = u"x";
    EXPECT_EQ(c->get_RotateType(&rotate), ConvResult::kOk);
    EXPECT_EQ(rotate, 0);
    EXPECT_EQ(c->get_UsePlotSize(&plot), ConvResult::kOk);
    EXPECT_EQ(plot, 0);
    EXPECT_EQ(c->get_quality(&quality), ConvResult::kOk);
    EXPECT_EQ(quality, 100);
    EXPECT_EQ(c->get_Heightmm(&hmm), ConvResult::kOk);
    EXPECT_EQ(hmm, 68.0);
    EXPECT_EQ(c->get_Widthmm(&wmm), ConvResult::kOk);
    EXPECT_EQ(wmm, 50.0);
    EXPECT_EQ(c->get_Prompt(&text), ConvResult::kOk);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(viewCount(*c), 0);
    // Reading the DPI is the last check: it switches the sizing on.
    EXPECT_EQ(c->get_DPI(&dpi), ConvResult::kOk);
    EXPECT_EQ(dpi, 100);
    EXPECT_EQ(s.dpiSizing, 1);
}

TEST_F(ConverterObjectTest, NullOutParametersAreRefused)
{
    // Nothing is loaded and a new object has no views, yet the calls that name view 1 must answer
    // kPointer too: the null check has to win over any complaint about the view.
    EXPECT_EQ(c->get_ViewCount(nullptr), ConvResult::kPointer);
    EXPECT_EQ(c->get_ViewName(1, nullptr), ConvResult::kPointer);
    EXPECT_EQ(c->get_Prompt(nullptr), ConvResult::kPointer);
    EXPECT_EQ(c->get_DPI(nullptr), ConvResult::kPointer);
    EXPECT_EQ(c->get_PenWidth(1, nullptr), ConvResult::kPointer);
    const ConvView view = std::int32_t(1);
    EXPECT_EQ(c->get_ViewWidth(&view, nullptr), ConvResult::kPointer);
}

// Each refused value leaves the setting as it was and says why.
TEST_F(ConverterObjectTest, SettingsOutsideTheirBoundsAreRefusedAndLeftUnchanged)
{
    // Every ordered comparison with NaN is false, so a lone "value <= 0" test would let it
    // through, and infinity passes any test for a positive number. Both need a check of their own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        // Takes the converter as an argument so that one table can serve a new object per case. A
        // setter that needs another one before it makes both calls and returns only the result of
        // the last.
        std::function<ConvResult(IConverter&)> set;
        bool accepted;
    };
    // Where a bound is tested the rows sit on both sides of it: 32767 and 32768 for the width,
    // 10000 and 10001 for the DPI, 255 and 256 for the background. When moving a limit, move both
    // rows.
    const Case cases[] = {
        {"width 0", [](IConverter& x) { return x.put_Width(0); }, false},
        {"width -5", [](IConverter& x) { return x.put_Width(-5); }, false},
        {"width 1", [](IConverter& x) { return x.put_Width(1); }, true},
        {"width 32767", [](IConverter& x) { return x.put_Width(32767); }, true},
        {"width 32768", [](IConverter& x) { return x.put_Width(32768); }, false},
        {"width 32769", [](IConverter& x) { return x.put_Width(32769); }, false},
        {"height 32768", [](IConverter& x) { return x.put_Height(32768); }, false},
        {"height 32767 after width 32767 (2^30 pixels)",
         [](IConverter& x) {
             // Each side is within its own limit, so only the product can be refused: 32767 x
             // 32767 = 1,073,676,289 pixels.
             x.put_Width(32767);
             return x.put_Height(32767);
         },
         false},
        {"height 8192 after width 32767 (just under 2^28 pixels)",
         [](IConverter& x) {
             // 32767 x 8192 = 268,427,264, which is 8,192 short of 2^28 = 268,435,456.
             x.put_Width(32767);
             return x.put_Height(8192);
         },
         true},
        {"height 8193 after width 32767", [](IConverter& x) {
             // One row more than the case above: 32767 x 8193 = 268,460,031, past 2^28.
             x.put_Width(32767);
             return x.put_Height(8193);
         },
         false},
        {"dpi 0", [](IConverter& x) { return x.put_DPI(0); }, false},
        {"dpi -1", [](IConverter& x) { return x.put_DPI(-1); }, false},
        {"dpi 1", [](IConverter& x) { return x.put_DPI(1); }, true},
        {"dpi 10000", [](IConverter& x) { return x.put_DPI(10000); }, true},
        {"dpi 10001", [](IConverter& x) { return x.put_DPI(10001); }, false},
        {"height mm 0", [](IConverter& x) { return x.put_Heightmm(0.0); }, false},
        {"height mm NaN", [nan](IConverter& x) { return x.put_Heightmm(nan); }, false},
        {"width mm inf", [inf](IConverter& x) { return x.put_Widthmm(inf); }, false},
        {"width mm -3", [](IConverter& x) { return x.put_Widthmm(-3.0); }, false},
        {"width mm 1e-9", [](IConverter& x) { return x.put_Widthmm(1e-9); }, true},
        {"background -1", [](IConverter& x) { return x.put_Background(-1); }, false},
        {"background 256", [](IConverter& x) { return x.put_Background(256); }, false},
        {"background 255", [](IConverter& x) { return x.put_Background(255); }, true},
        {"quality -1", [](IConverter& x) { return x.put_quality(-1); }, false},
        {"quality 101", [](IConverter& x) { return x.put_quality(101); }, false},
        {"quality 0", [](IConverter& x) { return x.put_quality(0); }, true},
    };
    for (const Case& k : cases)
    {
        // A new object per case keeps an accepted value, such as width 32767, from counting in the
        // pixel product of a later one.
        IConverterPtr fresh = createConverter();
        CConverter& x = static_cast<CConverter&>(*fresh);
        // Has to be a copy: a reference would follow the setter, and the comparisons below would
        // then compare the settings with themselves.
        const CIMGRenderSettings before = x.context().settings();
        const std::int32_t backgroundBefore = x.backgroundCopy();
        const ConvResult r = k.set(*fresh);
        if (k.accepted)
        {
            EXPECT_EQ(r, ConvResult::kOk) << k.what;
            EXPECT_TRUE(prompt(*fresh).empty()) << k.what;
            continue;
        }
        EXPECT_EQ(r, ConvResult::kInvalidArg) << k.what;
        EXPECT_FALSE(prompt(*fresh).empty()) << k.what;
        const CIMGRenderSettings& after = x.context().settings();
        // rfind with position 0 is a "starts with" test. In these cases the width of 32767 was
        // accepted before the height was refused, so the width rightly differs from the snapshot;
        // only the height must still be its default 600. Renaming those cases in the table breaks
        // this match.
        if (std::string(k.what).rfind("height 8193", 0) == 0 || std::string(k.what).rfind("height 32767", 0) == 0)
        {
            EXPECT_EQ(after.height, 600) << k.what;
        }
        else
        {
            EXPECT_EQ(after.width, before.width) << k.what;
            EXPECT_EQ(after.height, before.height) << k.what;
        }
        EXPECT_EQ(after.dpi, before.dpi) << k.what;
        EXPECT_EQ(after.dpiSizing, before.dpiSizing) << k.what;
        EXPECT_EQ(after.heightMm, before.heightMm) << k.what;
        EXPECT_EQ(after.widthMm, before.widthMm) << k.what;
        EXPECT_EQ(after.quality, before.quality) << k.what;
        EXPECT_EQ(after.backgroundIndex, before.backgroundIndex) << k.what;
        EXPECT_EQ(x.backgroundCopy(), backgroundBefore) << k.what;
    }
}

TEST_F(ConverterObjectTest, PenWidthIndexesAreCheckedAndTheTableIsSharedByEveryObject)
{
    const char16_t* const text = u"The color index must be in the  range (1~266)";
    std::int16_t w = 0;
    // A bad pen index gives kException, unlike the settings above, which answer kInvalidArg. The
    // prompt is compared whole, including its double space.
    EXPECT_EQ(c->put_PenWidth(256, 3), ConvResult::kException);
    EXPECT_EQ(prompt(*c), text);
    EXPECT_EQ(c->put_PenWidth(-1, 3), ConvResult::kException);
    EXPECT_EQ(c->get_PenWidth(-1, &w), ConvResult::kException);
    // Setting a pen width turns line weights off, but a refused call must not.
    EXPECT_EQ(impl().context().settings().useLineweights, 1);

    // Created before the widths are set, so the values it reads back can't have been picked up at
    // construction.
    IConverterPtr other = createConverter();
    ASSERT_EQ(c->put_PenWidth(0, 4), ConvResult::kOk);
    ASSERT_EQ(c->put_PenWidth(255, 6), ConvResult::kOk);
    EXPECT_EQ(impl().context().settings().useLineweights, 0);
    EXPECT_EQ(other->get_PenWidth(0, &w), ConvResult::kOk);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(other->get_PenWidth(255, &w), ConvResult::kOk);
    EXPECT_EQ(w, 6);
    // The other object still sizes pens by line weight until it sets one.
    EXPECT_EQ(static_cast<CConverter&>(*other).context().settings().useLineweights, 1);
    // The table outlives both objects, so the widths 4 and 6 would otherwise carry over into later
    // tests of the same process.
    c->put_PenWidth(0, 1);
    c->put_PenWidth(255, 1);
}

TEST_F(ConverterObjectTest, ColorModeForcesTheWhiteBackground)
{
    // Index 3 must also be resolved to its colour, opaque green. The index is held both in the
    // settings and in backgroundCopy, and colour mode 1 has to reset the two together.
    ASSERT_EQ(c->put_Background(3), ConvResult::kOk);
    EXPECT_EQ(impl().backgroundCopy(), 3);
    EXPECT_EQ(impl().context().settings().backgroundArgb, 0xFF00FF00u);
    ASSERT_EQ(c->put_ColorMode(1), ConvResult::kOk);
    EXPECT_EQ(impl().backgroundCopy(), 7);
    EXPECT_EQ(impl().context().settings().backgroundIndex, 7);
    // Mode 0 leaves the background as it is.
    ASSERT_EQ(c->put_Background(5), ConvResult::kOk);
    ASSERT_EQ(c->put_ColorMode(0), ConvResult::kOk);
    EXPECT_EQ(impl().backgroundCopy(), 5);
}

TEST_F(ConverterObjectTest, DpiSizingFollowsTheMillimetreSizesCrossed)
{
    struct Case
    {
        std::int16_t dpi;
        // Calls get_DPI instead of put_DPI, since reading alone switches the sizing on. The row's
        // dpi is then the default and appears only in the failure message.
        bool readOnly;
        double heightMm, widthMm;
        int usePlot;
        int width, height;
    };
    // pixels per mm = dpi / 25.416666667; the pixel width follows Heightmm.
    const Case cases[] = {
        {100, true, 68.0, 50.0, 0, 267, 196},
        {300, false, 68.0, 50.0, 0, 802, 590},
        {100, false, 10.0, 200.0, 0, 39, 786},
        // With the plot size on, the plot paper size (300 x 200 mm by default).
        {100, false, 68.0, 50.0, 1, 1180, 786},
        {1, false, 1.0, 1.0, 0, 0, 0},
    };
    // The results are cut, not rounded: at 100 dpi there are 3.934 pixels per mm, so 68 mm gives
    // 267.5 and a width of 267, and 50 mm gives 196.7 and a height of 196. At 1 dpi, 1 mm is 0.04
    // pixels and both sizes become 0. With the plot size on, 300 mm gives 1180 and the two mm
    // settings are ignored.
    for (const Case& k : cases)
    {
        IConverterPtr x = createConverter();
        CConverter& impl = static_cast<CConverter&>(*x);
        std::int16_t dpi = 0;
        if (k.readOnly)
            x->get_DPI(&dpi);
        else
            x->put_DPI(k.dpi);
        x->put_Heightmm(k.heightMm);
        x->put_Widthmm(k.widthMm);
        x->put_UsePlotSize(std::int16_t(k.usePlot));
        impl.context().applyDpiSize();
        EXPECT_EQ(impl.context().settings().width, k.width) << k.dpi << " " << k.heightMm;
        EXPECT_EQ(impl.context().settings().height, k.height) << k.dpi << " " << k.widthMm;
    }
    // Without the DPI touched the pixel sizes stay as set.
    IConverterPtr x = createConverter();
    // Had the sizing run, the default 68 mm would have made the width 267. Don't read the DPI
    // here, even to check it: that would switch the sizing on.
    x->put_Widthmm(500.0);
    static_cast<CConverter&>(*x).context().applyDpiSize();
    EXPECT_EQ(static_cast<CConverter&>(*x).context().settings().width, 800);
}

TEST(ConverterNamesTest, VersionAndUnitsNames)
{
    // Neighbouring codes may share a name, as 26 and 27 do. Code 12 is a gap inside the range,
    // while 34 and -1 lie beyond its ends; all three give "unknown".
    const std::pair<int, const char16_t*> versions[] = {
        {9, u"R2.5"},      {10, u"R2.6"},    {11, u"R9"},          {12, u"unknown"}, {13, u"R10"},
        {16, u"R12/R11"},  {19, u"R13"},     {20, u"R14 beta"},    {21, u"R14"},     {22, u"R15 beta"},
        {23, u"R15"},      {24, u"R2004 beta"}, {25, u"R2004"},   {26, u"R2007"},   {27, u"R2007"},
        {28, u"R2010"},    {29, u"R2010"},   {30, u"R2014"},       {31, u"R2014"},   {32, u"R2018"},
        {33, u"R2018"},    {34, u"unknown"}, {-1, u"unknown"}};
    for (const auto& [code, name] : versions) EXPECT_EQ(CConverter::versionName(code), name) << code;
    // Codes beyond either end, 21 and -1, fall back to the same text as code 0.
    const std::pair<int, const char16_t*> units[] = {
        {0, u"No units"}, {1, u"Inches"},  {4, u"Millimeters"}, {6, u"Meters"},  {13, u"Microns"},
        {18, u"Astronomical Units"}, {19, u"Light Years"}, {20, u"Parsecs"}, {21, u"No units"}, {-1, u"No units"}};
    for (const auto& [code, name] : units) EXPECT_EQ(CConverter::unitsName(code), name) << code;
}

TEST(ConverterNamesTest, OutputNamesLoseAThreeCharacterExtensionAndGainTheFormats)
{
    struct Case
    {
        const char16_t* name;
        int format;
        const char16_t* expected;
    };
    // An extension is cut only when exactly three characters follow its dot, so "plan.jpeg" and
    // "plan." keep theirs. Looking only for a dot four characters from the end is not enough: in
    // "a.b/c" that dot is in the folder name, and cutting there would leave "a". "abc" is too
    // short to have such a position. A format outside 0 to 4 still loses the old extension but
    // gains none.
    const Case cases[] = {
        {u"plan.dwg", 3, u"plan.png"},
        {u"plan", 3, u"plan.png"},
        {u"plan.jpeg", 1, u"plan.jpeg.jpg"},
        {u"abc", 0, u"abc.bmp"},
        {u"out/a.b/plan", 2, u"out/a.b/plan.gif"},
        {u"out/x.dir/plan.tif", 4, u"out/x.dir/plan.tif"},
        // A dot before the last separator belongs to a folder: nothing is cut
        // and the image stays in that folder.
        {u"out/a.b/c", 3, u"out/a.b/c.png"},
        {u"a.b/c", 0, u"a.b/c.bmp"},
        {u"a.b\\c", 0, u"a.b\\c.bmp"},
        {u"a.b/c.dwg", 1, u"a.b/c.jpg"},
        {u".abc", 4, u".tif"},
        {u"plan.", 3, u"plan..png"},
        {u"plan.dwg", 5, u"plan"},
        {u"plan.dwg", -1, u"plan"},
    };
    for (const Case& k : cases) EXPECT_EQ(imageOutputName(k.name, k.format), k.expected) << u8(k.name) << k.format;
    // The function returns a pointer, null for an unknown format. Wrapping the expected text in a
    // string compares the characters rather than two addresses.
    EXPECT_EQ(imageMimeType(0), std::u16string(u"image/bmp"));
    EXPECT_EQ(imageMimeType(4), std::u16string(u"image/tiff"));
    EXPECT_EQ(imageMimeType(5), nullptr);
}

TEST(ConverterNamesTest, RotateCodesPickTheRotateAndFlipTypes)
{
    // Sixteen codes give eight types, each reached twice. Up to 7 the code is the type; from 8 on,
    // the type is the code with its three upper bits inverted, so 8 (1000) gives 6 (0110) and 14
    // gives 0.
    const int expected[16] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 7, 4, 5, 2, 3, 0, 1};
    for (int code = 0; code < 16; ++code) EXPECT_EQ(rotateFlipType(code), expected[code]) << code;
    for (int code : {16, -1, 100, 32767}) EXPECT_EQ(rotateFlipType(code), 0) << code;
}

TEST(ConverterAppTest, FontFoldersAreKeptOnceWhateverTheirCase)
{
    IConverterPtr c = createConverter();
    CQuarvelApp& app = CQuarvelApp::instance();
    // The folder list belongs to the application, not to the converter, and may already hold
    // folders from other tests, so only the growth is checked. Two spellings of one path must add
    // a single entry.
    const std::size_t before = app.fontFolders().size();
    c->AddFontPath(u"/tmp/WzConvFonts");
    c->AddFontPath(u"/TMP/wzconvfonts");
    EXPECT_EQ(app.fontFolders().size(), before + 1);
}

TEST(ConverterAppTest, FontSearchLooksForTheBareNameInTheAddedFolders)
{
    IConverterPtr c = createConverter();
    ScratchFolder scratch;
    std::filesystem::copy_file(testdata("fonts/test_shape.shx"), scratch.file("test_shape.shx"));
    std::filesystem::create_directories(scratch.path() / "sub");
    // The two trailing spaces must be dropped from the folder, or no file would be found under it;
    // the expected path has none.
    c->AddFontPath(u16(scratch.path().string()) + u"  ");
    MyServices& services = CQuarvelApp::instance().services();
    const std::string expected = scratch.file("test_shape.shx");
    struct Case
    {
        const char16_t* name;
        int kind;
        bool found;
    };
    // Folders in the name are ignored with either kind of slash, and the case of the name doesn't
    // matter: the result carries the spelling on disk. The kind decides whether a name without
    // extension matches the .shx file: "test_shape" is found as kind 1 but not as 4 or 0. ".."
    // exists as a folder, yet must not count as a font.
    const Case cases[] = {
        {u"test_shape", 1, true},
        {u"TEST_SHAPE.SHX", 2, true},
        {u"C:\\fonts\\test_shape.shx", 1, true},
        {u"../../elsewhere/test_shape.shx", 6, true},
        {u"test_shape", 4, false},
        {u"test_shape", 0, false},
        {u"..", 1, false},
        {u"missing", 1, false},
    };
    for (const Case& k : cases)
    {
        const WzString found = services.findFile(WzString(k.name), nullptr, k.kind);
        // Built from the pointer and the length. A failed search is an empty string, not an error,
        // so both outcomes can be checked on the text.
        const std::u16string text(found.chars(), std::size_t(found.getLength()));
        if (k.found)
        {
            EXPECT_EQ(u8(text), expected) << u8(k.name);
        }
        else
            EXPECT_TRUE(text.empty()) << u8(k.name) << " -> " << u8(text);
    }
}

TEST(ConverterAppTest, TheRuntimeRunsWhileAnyConverterLives)
{
    // Measured instead of assumed to be 0, so a converter still alive elsewhere in the process
    // doesn't upset the count.
    const int base = CQuarvelApp::instance().instanceCount();
    {
        // The inner block ends the life of both converters before the last check, which needs each
        // to have given its count back.
        IConverterPtr a = createConverter();
        IConverterPtr b = createConverter();
        EXPECT_EQ(CQuarvelApp::instance().instanceCount(), base + 2);
    }
    EXPECT_EQ(CQuarvelApp::instance().instanceCount(), base);
}
} // namespace
