/*
 * Checks how typeface names, style flags and font files are turned into TrueType fonts, and what
 * those fonts draw and measure. Some tests build a font straight from the engine through the
 * fixture's open(), while others load a text style through the font services and compare the
 * warnings a recording host collected. Glyph output goes into a sink that keeps the last shell and
 * counts calls, or into no sink when just the advance matters. The font table, the learnt faces
 * and the list of already reported names outlive a single load, so the order of loads matters in
 * several tests. The exact file names expected here depend on the fonts installed on the machine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "gi/WzGiTextStyle.h"
#include "platform/WzFileSystem.h"
#include "platform/WzFontCatalogue.h"
#include "render/text/WzDbFontServices.h"
#include "render/text/truetype/WzTrueTypeFont.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzTypefaceDescriptor.h"
#include "tests/render/RenderFixture.h"
#include "tests/render/text/truetype/SeedFonts.h"

namespace
{
// Finds files as the default search does and records the warnings.
struct TrueTypeHost : HvHostAppServices
{
    // Holds the second argument of reportWarning, in the order reported; the first argument is
    // dropped.
    std::vector<std::u16string> warnings;
    void reportWarning(const WzString&, const WzString& text) override
    {
        warnings.emplace_back(std::u16string(text.chars()));
    }
    WzString substituteFont(const WzString&, int) override { return WzString(); }
};

// Stops at the first family the catalogue lacks. An empty list answers true.
bool haveFamilies(std::initializer_list<const char16_t*> families)
{
    for (const char16_t* f : families)
        if (!wz::platform::fontCatalogue().hasFamily(f)) return false;
    return true;
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare name comes back whole;
// "/a/b/X.ttf" gives "X.ttf".
std::string fileNameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// Receives what a font draws. The arrays describe the latest shell while the counters add up over
// the sink's life, so a test that wants figures for one glyph starts with a new sink.
struct ShellSink : WzGiEmptyGeometry
{
    std::vector<WzGePoint3d> points;
    std::vector<std::int32_t> faces;
    std::size_t shells = 0;
    std::size_t polylines = 0;
    void shellProc(std::uint32_t n, const WzGePoint3d* p, std::int32_t size, const std::int32_t* f,
                   const WzGiEdgeData*, const WzGiFaceData*, const WzGiVertexData*) override
    {
        ++shells;
        // assign replaces the contents, so the points and faces of an earlier shell never mix with
        // the new ones.
        points.assign(p, p + n);
        faces.assign(f, f + size);
    }
    void polylineProc(std::uint32_t, const WzGePoint3d*, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        ++polylines;
    }
};

// Counts the contours of a shell's face list and returns the holes, with the outer ones in the
// second argument.
std::size_t holesIn(const std::vector<std::int32_t>& faces, std::size_t& outer)
{
    std::size_t holes = 0;
    outer = 0;
    // Each contour is a count followed by that many point indices, and a negative count marks a
    // hole. With 4,0,1,2,3,-4,4,5,6,7 the walk reads 4 at index 0 (outer), jumps 5 entries to -4
    // at index 5 (hole), and ends at 10.
    for (std::size_t i = 0; i < faces.size(); i += std::size_t(std::abs(faces[i])) + 1) (faces[i] < 0 ? holes : outer)++;
    return holes;
}

// Font tables store numbers with the high byte first, whatever the machine's order: the bytes 0x01
// 0xE3 give 0x01E3, which is 483.
std::uint16_t be16(const std::uint8_t* p)
{
    return std::uint16_t((p[0] << 8) | p[1]);
}
}  // namespace

class TrueTypeFontTest : public RenderRuntimeTest
{
protected:
    static void SetUpTestSuite()
    {
        // The base runtime comes up before the TrueType classes are registered, and
        // TearDownTestSuite undoes the two in the opposite order.
        RenderRuntimeTest::SetUpTestSuite();
        registerTrueTypeClasses();
    }
    static void TearDownTestSuite()
    {
        unregisterTrueTypeClasses();
        RenderRuntimeTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        // A substitution is reported once per name, so names left from an earlier test would
        // silence warnings that this one expects.
        clearReportedFontNames();
        // A skip raised in SetUp keeps the test body from running, so the tests below can rely on
        // these three families.
        if (!haveFamilies({u"DejaVu Sans", u"Liberation Sans", u"WenQuanYi Micro Hei"}))
            GTEST_SKIP() << "the DejaVu, Liberation and WenQuanYi fonts are not installed";
    }

    // Asks an engine directly, with no file name, no host and no font services in between. The
    // character set goes into flags above the low byte, as in 177 << 8. The result is null when
    // the engine finds no face for the typeface, and the font is used after the local engine is
    // gone.
    static WzSmartPtr<WzTrueTypeFontFt> open(const char16_t* typeface, std::uint32_t flags = 0)
    {
        WzTypefaceDescriptor d;
        d.typeface = WzString(typeface);
        d.flags = flags;
        WzStaticRxObject<WzTrueTypeEngineFt> engine;
        WzFontPtr p = engine.createFont(WzString(), d);
        return WzSmartPtr<WzTrueTypeFontFt>(dynamic_cast<WzTrueTypeFontFt*>(p.get()));
    }

    // The pointer is borrowed from the service dictionary, so it is good only while the entry
    // stays there. It is null if the entry is of another class.
    static WzDbFontServices* services()
    {
        return dynamic_cast<WzDbFontServices*>(rxServiceDictionary()->getAt(rxFontServicesKey()).get());
    }
};

TEST_F(TrueTypeFontTest, EngineIsRegisteredUnderItsName)
{
    WzRxObjectPtr p = rxSystemRegistry()->getAt(WzString(u"TT_FONT_ENGINE"));
    ASSERT_TRUE(p);
    EXPECT_TRUE(dynamic_cast<WzTrueTypeEngineFt*>(p.get()));
    WzTypefaceDescriptor d;
    d.typeface = WzString(u"DejaVu Sans");
    // Goes through the font table instead of calling the engine found above, which shows that the
    // table can reach a TrueType engine by itself.
    WzFontPtr pFont = fontTable()->createTrueTypeFont(d, WzString());
    ASSERT_TRUE(pFont);
    // An exact comparison: a further kind bit beside the TrueType one would fail it.
    EXPECT_EQ(pFont->kindFlags(), std::uint32_t(kFontTrueType));
    EXPECT_FALSE(pFont->isShapeFont());
}

TEST_F(TrueTypeFontTest, DejaVuSansGlyphsAndMetrics)
{
    WzSmartPtr<WzTrueTypeFontFt> pFont = open(u"DejaVu Sans");
    ASSERT_TRUE(pFont);
    EXPECT_EQ(fileNameOf(pFont->faceFile()), "DejaVuSans.ttf");
    // The reference capital is 1000 units high.
    EXPECT_NEAR(pFont->heightAbove(), 1000.0, 1e-6);

    ShellSink sink;
    WzGlyphDrawOptions props;
    WzGeVector2d adv;
    // A space: an advance, no contours.
    EXPECT_EQ(pFont->emitGlyph(u' ', adv, &sink, props), eOk);
    EXPECT_GT(adv.x, 100.0);
    EXPECT_EQ(sink.shells, 0u);
    // 'O': one outer contour and one hole.
    for (std::uint16_t quality : {50, 75, 100})
    {
        props.textQuality = quality;
        // The shell count must start at zero for each quality, or the check for one shell would
        // fail from the second round on.
        sink = ShellSink();
        EXPECT_EQ(pFont->emitGlyph(u'O', adv, &sink, props), eOk);
        ASSERT_EQ(sink.shells, 1u) << quality;
        std::size_t outer = 0;
        EXPECT_EQ(holesIn(sink.faces, outer), 1u) << quality;
        EXPECT_EQ(outer, 1u) << quality;
        // The start values lie far outside any glyph, so the first point replaces both.
        double top = -1e9, bottom = 1e9;
        for (const WzGePoint3d& p : sink.points)
        {
            top = std::max(top, p.y);
            bottom = std::min(bottom, p.y);
        }
        // Round letters overshoot the capital a little, above and below.
        EXPECT_GT(top, 1000.0) << quality;
        EXPECT_LT(top, 1040.0) << quality;
        EXPECT_LT(bottom, 0.0) << quality;
        EXPECT_GT(bottom, -40.0) << quality;
    }
    // The finer the quality, the more points.
    std::vector<WzGePoint3d> coarse, fine;
    std::vector<std::int32_t> faces;
    // Compares the two ends of the quality range on a curved letter, where the number of points
    // depends on how finely the curves are divided.
    ASSERT_TRUE(pFont->glyphShell(u'O', 50, coarse, faces));
    ASSERT_TRUE(pFont->glyphShell(u'O', 100, fine, faces));
    EXPECT_GT(fine.size(), coarse.size());

    // This code is in the face itself, unlike the ideograph below, for which holdsGlyph answers
    // false although the font can still draw it through a linked face.
    EXPECT_TRUE(pFont->holdsGlyph(0x2205));
    // An ideograph is in no DejaVu face: it comes from the CJK face.
    EXPECT_FALSE(pFont->holdsGlyph(0x4E2D));
    // faceFamilyFor follows the links that holdsGlyph ignores, so the two answers differ for the
    // same code.
    EXPECT_EQ(pFont->faceFamilyFor(0x4E2D), WzString(u"WenQuanYi Micro Hei"));
    EXPECT_EQ(pFont->faceFamilyFor(u'A'), WzString(u"DejaVu Sans"));
    sink = ShellSink();
    // The loop above left the quality at 100.
    props.textQuality = 50;
    EXPECT_EQ(pFont->emitGlyph(0x4E2D, adv, &sink, props), eOk);
    EXPECT_EQ(sink.shells, 1u);
    EXPECT_GT(adv.x, 500.0);

    // The underline lies at the face's descent below the baseline, as the
    // OS/2 table gives it against the capital's height (DejaVu Sans's 'A'
    // is 1493 of its 2048 units high).
    std::uint8_t os2[96] = {};
    // A table tag packs its four letters with the first one highest, so 'OS/2' becomes 0x4F532F32.
    const std::uint32_t tag = ('O' << 24) | ('S' << 16) | ('/' << 8) | '2';
    // The Windows descent occupies bytes 76 and 77 of the table, so at least 78 bytes must have
    // been read for be16 to see real data instead of the zeros the buffer was filled with.
    ASSERT_GE(pFont->fontTableBytes(tag, 0, os2, sizeof os2), 78);
    const double capHeight = 1493.0, winDescent = be16(os2 + 76);
    // At a text height of 10 a descent of 483 units would put the underline at -10 * 483 / 1493,
    // about -3.235. The sign is negative because the level is measured upwards from the baseline.
    EXPECT_NEAR(pFont->underlineLevel(10.0), -10.0 * winDescent / capHeight, 1e-3);
    // Codes below 32 draw nothing and leave the advance alone.
    WzGeVector2d untouched(7.0, 7.0);
    EXPECT_EQ(pFont->emitGlyph(u'\t', untouched, &sink, props), eOk);
    EXPECT_EQ(untouched.x, 7.0);
}

TEST_F(TrueTypeFontTest, ArialStandInKeepsArialsAdvanceWidths)
{
    WzSmartPtr<WzTrueTypeFontFt> pFont = open(u"Arial");
    ASSERT_TRUE(pFont);
    EXPECT_EQ(fileNameOf(pFont->faceFile()), "LiberationSans-Regular.ttf");
    // Passing no geometry measures without drawing.
    auto advance = [&](char16_t c) {
        WzGeVector2d adv;
        pFont->emitGlyph(c, adv, nullptr, WzGlyphDrawOptions());
        return adv.x;
    };
    // Arial's widths in its 2048-unit em: space 569, i 455, W 1933, A 1366.
    const double space = advance(u' ');
    // Advances come out scaled to the capital's height, not in em units. Dividing by the space's
    // advance cancels that scale, so the ratio can be compared with the em widths: 455 / 569 is
    // about 0.7996.
    EXPECT_NEAR(advance(u'i') / space, 455.0 / 569.0, 1e-9);
    EXPECT_NEAR(advance(u'W') / space, 1933.0 / 569.0, 1e-9);
    EXPECT_NEAR(advance(u'A') / space, 1366.0 / 569.0, 1e-9);
    // Tracking adds the average width times (tracking - 1).
    WzGlyphDrawOptions wide;
    wide.tracking = 1.5;
    WzGeVector2d adv;
    // With a tracking of 1.5 the letter gains half the mean advance of the font, not half its own
    // width, so a narrow and a wide letter gain the same amount.
    pFont->emitGlyph(u'A', adv, nullptr, wide);
    EXPECT_NEAR(adv.x, advance(u'A') + 0.5 * pFont->meanAdvance(), 1e-9);
}

TEST_F(TrueTypeFontTest, StylesAreMatchedOrMadeUp)
{
    // One request and what it must yield: the face file taken and whether bold or italic had to be
    // made from a face without it.
    struct Case
    {
        const char16_t* typeface;
        std::uint32_t flags;
        const char* file;
        bool synthBold;
        bool synthItalic;
    };
    const std::uint32_t b = WzTypefaceDescriptor::kBold, i = WzTypefaceDescriptor::kItalic;
    // Covers a real face for each style, typeface names matched without regard to case, a
    // character set in the flags, styles that must be made up, and the retry with another
    // character set.
    const Case cases[] = {
        {u"Arial", 0, "LiberationSans-Regular.ttf", false, false},
        {u"Arial", b, "LiberationSans-Bold.ttf", false, false},
        {u"Arial", i, "LiberationSans-Italic.ttf", false, false},
        {u"Arial", b | i, "LiberationSans-BoldItalic.ttf", false, false},
        {u"times new roman", 0, "LiberationSerif-Regular.ttf", false, false},
        {u"Courier New", b, "LiberationMono-Bold.ttf", false, false},
        {u"Tahoma", 0, "DejaVuSans.ttf", false, false},
        {u"FrankRuehl", 177 << 8, "DejaVuSans.ttf", false, false},
        // WenQuanYi has no bold or italic face: both are made up.
        {u"SimSun", b | i, "wqy-microhei.ttc", true, true},
        // A character set no variant holds is retried with ANSI.
        {u"Arial", 128 << 8, "LiberationSans-Regular.ttf", false, false},
    };
    for (const Case& c : cases)
    {
        WzSmartPtr<WzTrueTypeFontFt> pFont = open(c.typeface, c.flags);
        ASSERT_TRUE(pFont) << fileNameOf(c.file);
        EXPECT_EQ(fileNameOf(pFont->faceFile()), c.file);
        EXPECT_EQ(pFont->synthesisedBold(), c.synthBold) << c.file;
        EXPECT_EQ(pFont->synthesisedItalic(), c.synthItalic) << c.file;
        WzTypefaceDescriptor filled;
        // The filled descriptor must report the style that was asked for even when it is made up:
        // SimSun in bold italic uses a file with neither style, yet both bits have to come back
        // set.
        pFont->fillTypeface(filled);
        EXPECT_EQ((filled.flags & b) != 0, (c.flags & b) != 0) << c.file;
        EXPECT_EQ((filled.flags & i) != 0, (c.flags & i) != 0) << c.file;
    }
    // A made-up bold is wider than the regular face.
    WzSmartPtr<WzTrueTypeFontFt> pRegular = open(u"SimSun");
    WzSmartPtr<WzTrueTypeFontFt> pBold = open(u"SimSun", b);
    ASSERT_TRUE(pRegular && pBold);
    WzGeVector2d r, w;
    // The ideograph is measured at the same default options in both fonts, so the difference in
    // advance comes from the made-up weight alone.
    pRegular->emitGlyph(0x4E2D, r, nullptr, WzGlyphDrawOptions());
    pBold->emitGlyph(0x4E2D, w, nullptr, WzGlyphDrawOptions());
    EXPECT_GT(w.x, r.x);
    // No face at all for an unknown typeface.
    EXPECT_FALSE(open(u"ISOCPEUR"));
    EXPECT_FALSE(open(u""));
}

TEST_F(TrueTypeFontTest, StylesResolveThroughTheFontServices)
{
    // A case names either a typeface or a file, and the test picks the matching way to set up the
    // style. An empty face means that no TrueType font is expected and the default font takes its
    // place.
    struct Case
    {
        const char16_t* typeface;
        const char16_t* file;
        bool bold;
        bool italic;
        const char* face;
        // The warnings of the first load (the second gives none).
        std::vector<std::u16string> warnings;
    };
    // The order of the rows matters. The plain Arial row reports the substitution, so the bold and
    // italic rows after it expect no warning; moved in front, they would be the ones to report it.
    // "arial.ttf" is a different name and is reported on its own.
    const std::vector<Case> cases = {
        {u"Arial", u"", false, false, "LiberationSans-Regular.ttf",
         {u"Substituting font \"Arial\" by font \"Liberation Sans\""}},
        {u"Arial", u"", true, false, "LiberationSans-Bold.ttf", {}},
        {u"Arial", u"", false, true, "LiberationSans-Italic.ttf", {}},
        {u"Tahoma", u"", false, false, "DejaVuSans.ttf", {u"Substituting font \"Tahoma\" by font \"DejaVu Sans\""}},
        {u"", u"arial.ttf", false, false, "LiberationSans-Regular.ttf",
         {u"Substituting font \"arial.ttf\" by font \"Liberation Sans\""}},
        {u"DejaVu Serif", u"", false, false, "DejaVuSerif.ttf", {}},
        {u"ISOCPEUR", u"", false, false, "", {u"Substituting font \"ISOCPEUR\" by default font."}},
    };
    for (const Case& c : cases)
    {
        // Each round has a new host and a new style, so the silence of the second round must come
        // from state kept outside both.
        for (int round = 0; round < 2; ++round)
        {
            WzStaticRxObject<TrueTypeHost> host;
            WzGiTextStyle style;
            if (*c.typeface)
                style.setFont(WzString(c.typeface), c.bold, c.italic, 0, 34);
            else
                style.set(WzString(c.file), WzString(), 1.0, 1.0, 0.0, 1.0, false, false, false, false, false);
            // Loading succeeds even when the typeface is unknown, because the default font then
            // fills the style. That is why the face is checked separately below.
            ASSERT_TRUE(services()->loadTextStyleFonts(style, &host, nullptr));
            // Gives null when the style was loaded with a font of another class, as the default
            // font is.
            auto* pFont = dynamic_cast<WzTrueTypeFontFt*>(style.loadedFont().get());
            const std::string label = std::string(c.face) + " round " + std::to_string(round);
            if (*c.face)
            {
                ASSERT_TRUE(pFont) << label;
                EXPECT_EQ(fileNameOf(pFont->faceFile()), c.face) << label;
                EXPECT_FALSE(style.isShxFont()) << label;
            }
            else
            {
                EXPECT_FALSE(pFont) << label;
                EXPECT_EQ(style.loadedFont().get(), fontTable()->defaultTextFont().get()) << label;
            }
            std::vector<std::u16string> expected = round == 0 ? c.warnings : std::vector<std::u16string>();
            // Each substitution names the file it took.
            std::vector<std::u16string> got;
            // The lines that name a file carry a path that differs between machines, so they are
            // left out of the comparison and merely counted below.
            for (const std::u16string& w : host.warnings)
                if (w.find(u"(font path:") == std::u16string::npos) got.push_back(w);
            EXPECT_EQ(got, expected) << label;
            // A substitution by a named font gives two warnings, the names and the file path; one
            // by the default font gives a single line. So Arial's first round expects 1 * 2 = 2,
            // ISOCPEUR's 1 * 1 = 1, and a silent round 0 * 1 = 0.
            EXPECT_EQ(host.warnings.size(), got.size() * (got.empty() || got[0].find(u"default") != std::u16string::npos ? 1 : 2))
                << label;
        }
    }
}

TEST_F(TrueTypeFontTest, AFileUnderTheLookedForNameThatHoldsNoUsableFaceStillReportsTheStandIn)
{
    if (!haveFamilies({u"DejaVu Serif", u"DejaVu Sans Mono"})) GTEST_SKIP() << "DejaVu faces are not installed";
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("wz-damaged-font-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A failed ASSERT returns from the test at once; the destructor still removes the folder then.
    struct Cleanup
    {
        std::filesystem::path p;
        ~Cleanup() { std::filesystem::remove_all(p); }
    } cleanup{dir};
    // A host that finds the style's file in the folder, as --font-path does.
    struct FolderHost : TrueTypeHost
    {
        // Must be set before the host is handed to a load, as findFile joins each name to it.
        std::string folder;
        // Answers with the full path for a regular file and an empty string otherwise, without
        // falling back on the default search. An absolute name takes the place of the folder when
        // the two are joined.
        WzString findFile(const WzString& name, WzRxObject*, int) override
        {
            const std::filesystem::path p =
                std::filesystem::path(folder) / wz::platform::utf16ToUtf8(std::u16string(name.chars()));
            return std::filesystem::is_regular_file(p)
                       ? WzString(wz::platform::utf8ToUtf16(p.string()).c_str())
                       : WzString();
        }
    };
    // Each case its own name: the font table keeps what a style loaded.
    struct Case
    {
        const char* file;
        const char16_t* typeface;
        std::string bytes;
        const char* face;
        const char16_t* warning;
    };
    // Two kinds of unusable content, one long and one of just a few bytes. The explicit length 8
    // is needed because the literal holds zero bytes, at the first of which a plain conversion
    // would stop.
    const std::vector<Case> cases = {
        {"georgia.ttf", u"Georgia", std::string(4096, 'Z'), "DejaVuSerif.ttf",
         u"Substituting font \"Georgia\" by font \"DejaVu Serif\""},
        {"consola.ttf", u"Consolas", std::string("\x00\x01\x00\x00\x00\x0c\x00\x80", 8), "DejaVuSansMono.ttf",
         u"Substituting font \"Consolas\" by font \"DejaVu Sans Mono\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the load below opens the file.
        std::ofstream(dir / c.file, std::ios::binary) << c.bytes;
        clearReportedFontNames();
        WzStaticRxObject<FolderHost> host;
        host.folder = dir.string();
        WzGiTextStyle style;
        style.setFont(WzString(c.typeface), false, false, 0, 34);
        style.setDescriptorFileName(WzString(c.file));
        ASSERT_TRUE(services()->loadTextStyleFonts(style, &host, nullptr));
        auto* pFont = dynamic_cast<WzTrueTypeFontFt*>(style.loadedFont().get());
        ASSERT_TRUE(pFont);
        EXPECT_EQ(fileNameOf(pFont->faceFile()), c.face);
        ASSERT_FALSE(host.warnings.empty());
        // The first warning must name the typeface, not the damaged file, and it must come
        // although a file of the right name was found.
        EXPECT_EQ(host.warnings[0], c.warning);
    }
}

TEST_F(TrueTypeFontTest, FaceNamesOfFilesAreLearntOnce)
{
    WzStaticRxObject<TrueTypeHost> host;
    WzTypefaceDescriptor d;
    d.fileName = WzString(u"DejaVuSans-Bold.ttf");
    WzString path(u"DejaVuSans-Bold.ttf");
    // Earlier tests in the same process may have taught faces already, so the growth is checked
    // and not the total.
    const std::size_t before = services()->knownFaces().size();
    for (int i = 0; i < 2; ++i)
    {
        // The path is passed by reference and can be overwritten with an answer, so each pass
        // starts from a fresh copy.
        WzString p = path;
        // A file without typeface only teaches its faces.
        EXPECT_FALSE(services()->fontFileForDescriptor(d, p, &host));
    }
    const std::vector<WzTypefaceDescriptor> known = services()->knownFaces();
    // Two requests for the same file add one entry; a second entry would mean the file was learnt
    // again.
    ASSERT_EQ(known.size(), before + 1);
    // The newly learnt face stands at the front of the list.
    EXPECT_EQ(known.front().typeface, WzString(u"DejaVu Sans"));
    EXPECT_TRUE(known.front().flags & WzTypefaceDescriptor::kBold);
    // Asked by typeface and style, the learnt file answers.
    WzTypefaceDescriptor bold;
    // Lower case on purpose: the stored family is "DejaVu Sans", and the match must not depend on
    // case.
    bold.typeface = WzString(u"dejavu sans");
    bold.flags = WzTypefaceDescriptor::kBold;
    WzString answer;
    ASSERT_TRUE(services()->fontFileForDescriptor(bold, answer, &host));
    EXPECT_EQ(answer, known.front().fileName);
}

TEST_F(TrueTypeFontTest, FontForCharacterNamesAFaceHoldingIt)
{
    WzSmartPtr<WzTrueTypeFontFt> pFont = open(u"DejaVu Sans");
    ASSERT_TRUE(pFont);
    // Arial's style, once loaded through a host, is kept by the font table
    // and found again without one.
    WzStaticRxObject<TrueTypeHost> host;
    WzGiTextStyle arial;
    arial.setFont(WzString(u"Arial"), false, false, 0, 34);
    ASSERT_TRUE(services()->loadTextStyleFonts(arial, &host, nullptr));
    WzFontPtr pBuiltIn = fontTable()->defaultTextFont();
    struct Case
    {
        WzRxObject* pFont;
        char32_t character;
        const char16_t* face;
    };
    const Case cases[] = {
        {pFont.get(), u'A', u"Liberation Sans"},
        // Not in Liberation Sans: the face DejaVu Sans links to.
        {pFont.get(), 0x4E2D, u"WenQuanYi Micro Hei"},
        // A shape font asks Arial's stand-in, and its links.
        {pBuiltIn.get(), u'A', u"Liberation Sans"},
        {pBuiltIn.get(), 0x4E2D, u"WenQuanYi Micro Hei"},
        {pFont.get(), 0x1F600, u""},
        {nullptr, u'A', u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trueTypeFontForCharacter(c.pFont, c.character, nullptr), WzString(c.face)) << std::uint32_t(c.character);
}

// Fonts a drawing's folder may hold, named by file: the family and style come
// from the file's own name table; quadratic and cubic outlines both draw,
// holes nested in their outer contours.
TEST_F(TrueTypeFontTest, FontFilesOutsideTheCatalogueDrawFromTheirOutlines)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("wz-seed-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Cleanup
    {
        std::filesystem::path p;
        ~Cleanup() { std::filesystem::remove_all(p); }
    } cleanup{dir};
    // One file for each kind of outline, both holding the letters drawn below.
    struct Case
    {
        const char* file;
        const std::uint8_t* bytes;
        std::size_t size;
    } cases[] = {{"seed.ttf", seed_fonts::kGlyf, sizeof seed_fonts::kGlyf},
                 {"seed.otf", seed_fonts::kCff, sizeof seed_fonts::kCff}};
    for (const Case& c : cases)
    {
        const std::filesystem::path p = dir / c.file;
        // Written as raw bytes with an explicit size, since font data contains zeros.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes), std::streamsize(c.size));
        const std::string native = p.string();
        WzStaticRxObject<WzTrueTypeEngineFt> engine;
        // Each byte of the path becomes one UTF-16 unit, which suits an ASCII path. The empty
        // descriptor leaves the family to be read from the file.
        WzFontPtr pFont = engine.createFont(WzString(std::u16string(native.begin(), native.end()).c_str()),
                                            WzTypefaceDescriptor());
        auto* pSeed = dynamic_cast<WzTrueTypeFontFt*>(pFont.get());
        ASSERT_TRUE(pSeed) << c.file;
        EXPECT_EQ(pSeed->faceFile(), native);
        WzTypefaceDescriptor filled;
        pSeed->fillTypeface(filled);
        EXPECT_EQ(filled.typeface, WzString(u"Seed")) << c.file;
        for (std::uint16_t quality : {50, 75, 100})
        {
            std::vector<WzGePoint3d> points;
            std::vector<std::int32_t> faces;
            // The two vectors are used again for 'A' below, so glyphShell must replace their
            // contents and not add to them.
            ASSERT_TRUE(pSeed->glyphShell(u'O', quality, points, faces)) << c.file;
            std::size_t outer = 0;
            EXPECT_EQ(holesIn(faces, outer), 1u) << c.file << " " << quality;
            EXPECT_EQ(outer, 1u) << c.file << " " << quality;
            // The square's corners, scaled by 1000 / the capital's top.
            double top = -1e9;
            for (const WzGePoint3d& q : points) top = std::max(top, q.y);
            EXPECT_GT(top, 900.0) << c.file;
            EXPECT_LT(top, 1100.0) << c.file;
            ASSERT_TRUE(pSeed->glyphShell(u'A', quality, points, faces)) << c.file;
            // Holds for exactly one contour, whose list is a count and one index per point: a
            // triangle gives 3,0,1,2, which is 4 entries for 3 points. A second contour would add
            // another count.
            EXPECT_EQ(faces.size(), points.size() + 1) << c.file;
        }
        // A code the face lacks draws its missing glyph, with an advance.
        WzGeVector2d adv;
        ShellSink sink;
        // A code without a glyph still counts as drawn, in contrast to a mapped glyph whose data
        // cannot be read, which is answered with eCharacterNotFound.
        EXPECT_EQ(pSeed->emitGlyph(u'Z', adv, &sink, WzGlyphDrawOptions()), eOk);
        EXPECT_GT(adv.x, 0.0);
    }
}

// A face whose glyph data cannot be read draws nothing for the codes it maps
// and answers them as not found, so that a text drawn in it is known to have
// lost them.
TEST_F(TrueTypeFontTest, GlyphsWhoseDataCannotBeReadAreAnsweredAsNotFound)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("wz-scrambled-font-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Cleanup
    {
        std::filesystem::path p;
        ~Cleanup() { std::filesystem::remove_all(p); }
    } cleanup{dir};
    const std::vector<std::uint8_t> bytes = seed_fonts::withScrambledLocations();
    // Without this check an empty result would be written as an empty file, and the test would
    // fail later for a less obvious reason.
    ASSERT_FALSE(bytes.empty());
    const std::filesystem::path p = dir / "scrambled.ttf";
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string native = p.string();
    WzStaticRxObject<WzTrueTypeEngineFt> engine;
    WzFontPtr pFont =
        engine.createFont(WzString(std::u16string(native.begin(), native.end()).c_str()), WzTypefaceDescriptor());
    auto* pScrambled = dynamic_cast<WzTrueTypeFontFt*>(pFont.get());
    ASSERT_TRUE(pScrambled);
    for (const char16_t c : {u'O', u'A'})
    {
        // The character map is still readable, so the failure below comes from the outline data
        // and not from an unmapped code.
        ASSERT_TRUE(pScrambled->holdsGlyph(c));
        WzGeVector2d adv;
        ShellSink sink;
        // Asked twice: a failed glyph is read again, and fails again.
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ(pScrambled->emitGlyph(c, adv, &sink, WzGlyphDrawOptions()), eCharacterNotFound) << pass;
        EXPECT_EQ(sink.shells, 0u);
        // Even after a failure the advance must be a usable number, or it would spoil the position
        // of whatever follows in the line.
        EXPECT_TRUE(std::isfinite(adv.x));
    }
}

TEST_F(TrueTypeFontTest, HebrewAndArabicFontsLayWholeLinesOut)
{
    // Tahoma appears with two character sets, which shows that the set decides whether whole lines
    // are placed, not the typeface alone.
    struct Case
    {
        const char16_t* typeface;
        std::uint32_t set;
        bool places;
    } cases[] = {{u"FrankRuehl", 177, true}, {u"Tahoma", 178, true}, {u"Tahoma", 0, false}, {u"Arial", 0, false}};
    for (const Case& c : cases)
    {
        WzSmartPtr<WzTrueTypeFontFt> pFont = open(c.typeface, c.set << 8);
        ASSERT_TRUE(pFont);
        EXPECT_EQ(pFont->needsPlacement(), c.places) << c.set;
    }
    WzSmartPtr<WzTrueTypeFontFt> pArabic = open(u"Tahoma", 178 << 8);
    ASSERT_TRUE(pArabic);
    const std::u16string word = u"\u0633\u0644\u0627\u0645";
    std::vector<std::uint32_t> glyphs;
    // The three entries are there so that the empty vector checked below proves that placeGlyphs
    // cleared what it was given.
    std::vector<WzGeVector2d> advances(3);
    pArabic->placeGlyphs(std::vector<char16_t>(word.begin(), word.end()), glyphs, advances);
    // Four letters become three glyphs in left-to-right order: meem in its isolated form, the
    // final lam-alef ligature, then seen in its initial form. The word is stored in reading order,
    // so its first letter comes out last.
    EXPECT_EQ(glyphs, (std::vector<std::uint32_t>{0xFEE1, 0xFEFC, 0xFEB3}));
    EXPECT_TRUE(advances.empty());
    // The joining forms are drawn from the face itself, not as missing glyphs.
    for (const std::uint32_t g : glyphs)
    {
        WzGeVector2d advance;
        // The placed values are character codes of joining forms below 0x10000, so the cast to
        // char16_t loses nothing and emitGlyph can take them directly.
        EXPECT_EQ(pArabic->emitGlyph(char16_t(g), advance, nullptr, WzGlyphDrawOptions()), eOk) << std::hex << g;
        EXPECT_GT(advance.x, 0.0);
    }
}
