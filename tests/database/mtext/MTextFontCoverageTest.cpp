// Characters a fragment's font lacks split into runs of the font the host
// names for them (TrueType fonts and the Unicode and first shape-font kinds);
// without a name they stay in the fragment's font. A change of character set
// ends a run.

#include "../text/FixedBoxesMeasurer.h"
#include "MTextFixture.h"

#include <string>
#include <vector>

#include "database/mtext/contents/WzMTextContents.h"
#include "database/mtext/layout/WzMTextLayoutEngine.h"
#include "database/mtext/layout/WzMTextLines.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/host/WzDbHostAppServices.h"

namespace mtext_font_coverage_test
{
using namespace wzmtext;

// "Arial" lacks the private-use characters, "SimSun" holds everything.
class CoverageBoxes : public text_test::FixedBoxes
{
public:
    int holdsCharacter(const WzGiTextStyle& style, char16_t c) const override
    {
        return style.typeface() == WzString(u"Arial") && c >= 0xE000 && c < 0xF900 ? 0 : 1;
    }
};

// Names "SimSun" for the private-use characters while `names` is set.
class CoverageServices : public HvHostAppServices
{
public:
    WzString fontForCharacter(WzRxObject*, char32_t c, WzRxObject*) override
    {
        ++asked;
        return names && c >= 0xE000 && c < 0xF900 ? WzString(u"SimSun") : WzString();
    }
    bool names = true;
    int asked = 0;
};

class MTextFontCoverageTest : public mtext_test::MTextTest
{
};

TEST_F(MTextFontCoverageTest, LackedCharactersTakeTheNamedFont)
{
    CoverageBoxes boxes;
    const WzDbTextMeasurer* pPrevious = setTextMeasurer(&boxes);
    WzStaticRxObject<CoverageServices> services;
    WzDbHostAppServices* pPreviousServices = m_pDb->appServices();
    m_pDb->setAppServices(&services);
    struct Restore
    {
        const WzDbTextMeasurer* pMeasurer;
        WzDbDatabase* pDb;
        WzDbHostAppServices* pServices;
        ~Restore()
        {
            setTextMeasurer(pMeasurer);
            pDb->setAppServices(pServices);
        }
    } restore{pPrevious, m_pDb.get(), pPreviousServices};

    struct Run
    {
        std::u16string text;
        std::u16string typeface;
        double x;
    };
    struct Case
    {
        const char* name;
        std::u16string contents;
        bool names;
        std::vector<Run> runs;
    } cases[] = {
        // Each run starts where the one before ends (one text size a character,
        // give or take a TrueType glyph's bearing of 0.05).
        {"middle", u"ab\uE001\uE002cd", true, {{u"ab", u"Arial", 0.0}, {u"\uE001\uE002", u"SimSun", 2.0}, {u"cd", u"Arial", 4.0}}},
        {"first", u"\uE001ab", true, {{u"\uE001", u"SimSun", 0.0}, {u"ab", u"Arial", 1.0}}},
        {"held", u"abc", true, {{u"abc", u"Arial", 0.0}}},
        {"no name", u"ab\uE001", false, {{u"ab\uE001", u"Arial", 0.0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        services.names = c.names;
        WzGiTextStyle base;
        base.setFont(WzString(u"Arial"), false, false, 0, 0);
        base.setTextSize(1.0);
        LayoutData data;
        data.textHeight = 1.0;
        std::vector<TextFragment> out;
        layoutMText(data, WzString(c.contents.c_str()), base, m_pDb.get(), out);
        std::vector<Run> got;
        for (const TextFragment& f : out)
            if (!f.text.empty())
                got.push_back({f.text, std::u16string(f.style->typeface().chars(), std::size_t(f.style->typeface().getLength())),
                               f.position.x});
        ASSERT_EQ(got.size(), c.runs.size());
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].text, c.runs[i].text) << i;
            EXPECT_EQ(got[i].typeface, c.runs[i].typeface) << i;
            EXPECT_NEAR(got[i].x, c.runs[i].x, 0.06) << i;
        }
        EXPECT_NEAR(data.actualWidth, double(c.contents.size()), 0.11);
    }
    // Text that the font holds never asks the host.
    services.asked = 0;
    WzGiTextStyle base;
    base.setFont(WzString(u"Arial"), false, false, 0, 0);
    LayoutData data;
    std::vector<TextFragment> out;
    layoutMText(data, WzString(u"plain text"), base, m_pDb.get(), out);
    EXPECT_EQ(services.asked, 0);
    // One question per character and font within a layout, however often
    // the character comes.
    services.names = true;
    layoutMText(data, WzString(u"\uE001 a\uE001 \uE001 b\uE002"), base, m_pDb.get(), out);
    EXPECT_EQ(services.asked, 2);
}

TEST_F(MTextFontCoverageTest, PiecesStopAtTheFragmentLimitAndKeepEveryCharacter)
{
    // Words up to near the limit of fragments a reading may make, then a
    // word whose every other character is lacked: one piece a character.
    CoverageBoxes boxes;
    const WzDbTextMeasurer* pPrevious = setTextMeasurer(&boxes);
    WzStaticRxObject<CoverageServices> services;
    WzDbHostAppServices* pPreviousServices = m_pDb->appServices();
    m_pDb->setAppServices(&services);
    struct Restore
    {
        const WzDbTextMeasurer* pMeasurer;
        WzDbDatabase* pDb;
        WzDbHostAppServices* pServices;
        ~Restore()
        {
            setTextMeasurer(pMeasurer);
            pDb->setAppServices(pServices);
        }
    } restore{pPrevious, m_pDb.get(), pPreviousServices};
    std::u16string contents;
    for (std::size_t i = 0; i + 10 < kMaxFragments; ++i) contents += u"a ";
    for (int i = 0; i < 20; ++i) contents += u"a\uE001";
    TextProps props;
    props.style.setFont(WzString(u"Arial"), false, false, 0, 0);
    props.style.setTextSize(1.0);
    ContentsReading reading = readContents(contents, props, ReadOptions());
    const std::size_t read = reading.fragments.size();
    ASSERT_LT(read, kMaxFragments);
    LayoutData data;
    data.textHeight = 1.0;
    buildParagraphs(m_pDb.get(), data, reading.fragments, reading.paragraphs);
    std::u16string kept;
    for (const TextProps& f : reading.fragments) kept += f.text;
    EXPECT_EQ(kept, contents);
    EXPECT_LE(reading.fragments.size(), kMaxFragments);
    EXPECT_GT(reading.fragments.size(), read);
}

// Shape fonts by file name: "uni.shx" of the Unicode kind, "first.shx" of
// the first kind, "later.shx" of neither; every font lacks the private-use
// characters.
class ShapeKindBoxes : public CoverageBoxes
{
public:
    std::uint32_t fontKind(const WzGiTextStyle& style) const override
    {
        if (!style.isShxFont()) return kTrueTypeFont;
        if (style.fileName() == WzString(u"uni.shx")) return kUnicodeShapeFont;
        if (style.fileName() == WzString(u"first.shx")) return kFirstShapeFont;
        return 0x8;
    }
    int hasGlyph(WzDbDatabase*, const WzGiTextStyle& style, char16_t c) const override
    {
        return style.typeface() != WzString(u"SimSun") && c >= 0xE000 && c < 0xF900 ? 0 : 1;
    }
};

TEST_F(MTextFontCoverageTest, ShapeFontsOfTwoKindsSplitAndCharacterSetsEndRuns)
{
    ShapeKindBoxes boxes;
    const WzDbTextMeasurer* pPrevious = setTextMeasurer(&boxes);
    WzStaticRxObject<CoverageServices> services;
    WzDbHostAppServices* pPreviousServices = m_pDb->appServices();
    m_pDb->setAppServices(&services);
    struct Restore
    {
        const WzDbTextMeasurer* pMeasurer;
        WzDbDatabase* pDb;
        WzDbHostAppServices* pServices;
        ~Restore()
        {
            setTextMeasurer(pMeasurer);
            pDb->setAppServices(pServices);
        }
    } restore{pPrevious, m_pDb.get(), pPreviousServices};

    auto layout = [&](const WzGiTextStyle& base, const std::u16string& contents) {
        LayoutData data;
        data.textHeight = 1.0;
        std::vector<TextFragment> out;
        layoutMText(data, WzString(contents.c_str()), base, m_pDb.get(), out);
        std::vector<TextFragment> texts;
        for (const TextFragment& f : out)
            if (!f.text.empty()) texts.push_back(f);
        return texts;
    };
    struct Case
    {
        const char16_t* file;
        std::vector<std::u16string> runs;
    } cases[] = {
        {u"uni.shx", {u"ab", u"\uE001", u"cd"}},
        {u"first.shx", {u"ab", u"\uE001", u"cd"}},
        {u"later.shx", {u"ab\uE001cd"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file, c.file + std::char_traits<char16_t>::length(c.file)));
        WzGiTextStyle base;
        base.setFileName(WzString(c.file));
        base.setShxFont(true);
        base.setTextSize(1.0);
        const std::vector<TextFragment> got = layout(base, u"ab\uE001cd");
        ASSERT_EQ(got.size(), c.runs.size());
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].text, c.runs[i]) << i;
            // The named font is a typeface; the own pieces keep the shape
            // font (a character set never selects a shape font again).
            EXPECT_EQ(got[i].style->isShxFont(), got[i].text != u"\uE001") << i;
            if (got[i].style->isShxFont())
            {
                EXPECT_EQ(got[i].style->fileName(), WzString(c.file)) << i;
            }
        }
    }

    // Greek letters after Latin ones: the fragment is marked with the Greek
    // set and its TrueType font selected again in it; the line starts a new
    // run there although no code stands between them. Latin letters after
    // them need no set and stay in that run.
    WzGiTextStyle arial;
    arial.setFont(WzString(u"Arial"), false, false, 0, 0);
    arial.setTextSize(1.0);
    const int greek = WzCharMapper::charsetOfCharacter(0x0391);
    ASSERT_NE(greek, 0);
    ReadOptions options;
    options.pDb = m_pDb.get();
    TextProps props;
    props.style = arial;
    ContentsReading reading = readContents(u"ab \u0391\u0392 cd", props, options);
    LayoutData data;
    data.textHeight = 1.0;
    const std::vector<TextParagraph> paragraphs = buildParagraphs(m_pDb.get(), data, reading.fragments, reading.paragraphs);
    ASSERT_EQ(paragraphs.size(), 1u);
    ASSERT_EQ(paragraphs[0].lines.size(), 1u);
    const TextLine& line = paragraphs[0].lines[0];
    std::vector<std::u16string> runs;
    std::vector<int> sets;
    for (const TextWord& run : line.runs)
    {
        std::u16string text;
        for (std::size_t index : run.fragments) text += reading.fragments[index].text;
        runs.push_back(text);
        sets.push_back(run.fragments.empty() ? -1 : reading.fragments[run.fragments.front()].charset);
    }
    EXPECT_EQ(runs, (std::vector<std::u16string>{u"ab ", u"\u0391\u0392 cd"}));
    EXPECT_EQ(sets, (std::vector<int>{0, greek}));
    EXPECT_EQ(line.charset, 0);
    int selected = -1, pitch = 0;
    bool bold = false, italic = false;
    WzString face;
    reading.fragments[line.runs[1].fragments.front()].style.font(face, bold, italic, selected, pitch);
    EXPECT_EQ(selected, greek);
    EXPECT_EQ(face, WzString(u"Arial"));
}
} // namespace mtext_font_coverage_test
