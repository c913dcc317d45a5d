// Reading multiline text contents into fragments and paragraph formats, the
// plain text, the code writers, and the measures of fragments against glyph
// boxes of one text size per character (FixedBoxesMeasurer.h).

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "../text/FixedBoxesMeasurer.h"
#include "database/mtext/contents/WzMTextContents.h"
#include "database/mtext/contents/WzMTextMeasure.h"
#include "runtime/text/WzCharMapper.h"

namespace mtext_contents_test
{
using namespace wzmtext;

// Style angles are in radians while the case tables write degrees, so each expected angle is
// multiplied by this value over 180.
constexpr double kContentsPi = 3.14159265358979323846;

// Fixed boxes whose font holds U+2205 or not.
class GlyphBoxes : public text_test::FixedBoxes
{
public:
    // Only U+2205 follows the switch and other characters are reported as held, so a test can play
    // a font with or without the diameter sign and change nothing else.
    int holdsCharacter(const WzGiTextStyle&, char16_t c) const override { return c == 0x2205 ? holdsDiameter : 1; }
    int holdsDiameter = 1;
};

// Fixture that puts its own fixed boxes in as the measurer around each test, so expected widths
// follow from character counts and not from installed fonts. Its static helpers read contents the
// way most tests need them.
class MTextContentsTest : public ::testing::Test
{
protected:
    // The call hands back the measurer it replaces. It is kept because m_boxes dies with the
    // fixture, and its address must not stay installed after that.
    void SetUp() override { m_pPrevious = setTextMeasurer(&m_boxes); }
    // GoogleTest runs this before the fixture is destroyed, also after a failed ASSERT, so the
    // measurer is put back while m_boxes still exists.
    void TearDown() override { setTextMeasurer(m_pPrevious); }

    // Properties the contents start from. The height is what relative codes work on: with 1.0,
    // \H2x reads as 2.0; with 2.0, a paragraph code in text heights doubles its values.
    static TextProps base(double height = 1.0)
    {
        TextProps b;
        b.style.setTextSize(height);
        return b;
    }
    // Prepares the contents first and then reads the prepared copy. Raw offsets in the result
    // therefore count characters of that copy: a \~ has already shrunk from two characters to one.
    // The tiling test calls readContents directly for this reason.
    static ContentsReading read(const std::u16string& s, double height = 1.0, bool fields = false)
    {
        ReadOptions options;
        options.fields = fields;
        const WzString prepared = prepareMTextContents(WzString(s.data(), int(s.size())));
        return readContents(std::u16string(prepared.chars(), std::size_t(prepared.getLength())), base(height),
                            options);
    }
    // The fragments with text or stacks, without markers and the closing one.
    static std::vector<TextProps> texts(const ContentsReading& r)
    {
        // Copies the fragments, because callers pass a temporary reading, as in texts(read(s)),
        // which is gone at the end of the statement.
        std::vector<TextProps> out;
        for (const TextProps& f : r.fragments)
            if (f.hasText()) out.push_back(f);
        return out;
    }

    GlyphBoxes m_boxes;
    const WzDbTextMeasurer* m_pPrevious = nullptr;
};

TEST_F(MTextContentsTest, CodesChangeTheFormatOfTheFragmentsAfterThem)
{
    struct Case
    {
        const char* what;
        std::u16string contents;
        // Values the fragment must end with, starting from height 1, width factor 1, no slant and
        // tracking 1. \W0.75; then \W2x; gives 0.75 * 2 = 1.5, since the x form multiplies the
        // width already in force.
        double height, xScale, obliqueDegrees, tracking;
        // The cases show the high byte telling the kind: C0 by layer, C1 by block, C2 true colour,
        // C3 index. \c keeps red in its low byte and the packed form keeps blue there, so 255
        // becomes C2FF0000 and 16711680, which is FF0000 in hex, becomes C20000FF.
        std::uint32_t color;  // packed
    } cases[] = {
        {"relative height", u"{\\H2x;A}", 2.0, 1.0, 0.0, 1.0, kEntityColor},
        {"absolute height", u"\\H3;A", 3.0, 1.0, 0.0, 1.0, kEntityColor},
        {"zero and negative heights change nothing", u"\\H0;\\H-1;A", 1.0, 1.0, 0.0, 1.0, kEntityColor},
        {"non-finite height ignored", u"\\H1e999;A", 1.0, 1.0, 0.0, 1.0, kEntityColor},
        {"width clamped high", u"\\W20;A", 1.0, 10.0, 0.0, 1.0, kEntityColor},
        {"width clamped low", u"\\W0.01;A", 1.0, 0.1, 0.0, 1.0, kEntityColor},
        {"relative width", u"\\W0.75;\\W2x;A", 1.0, 1.5, 0.0, 1.0, kEntityColor},
        {"oblique kept", u"\\Q80;A", 1.0, 1.0, 80.0, 1.0, kEntityColor},
        {"oblique out of range", u"\\Q120;A", 1.0, 1.0, 0.0, 1.0, kEntityColor},
        {"backward oblique", u"\\Q-10;A", 1.0, 1.0, 350.0, 1.0, kEntityColor},
        {"tracking clamped", u"\\T9;A", 1.0, 1.0, 0.0, 4.0, kEntityColor},
        {"colour index out of range is by layer", u"\\C300;A", 1.0, 1.0, 0.0, 1.0, 0xC0000000u},
        {"colour index", u"\\C3;A", 1.0, 1.0, 0.0, 1.0, 0xC3000003u},
        {"colour by block", u"\\C0;A", 1.0, 1.0, 0.0, 1.0, 0xC1000000u},
        {"true colour with red in the low byte", u"\\c255;A", 1.0, 1.0, 0.0, 1.0, 0xC2FF0000u},
        {"true colour blue", u"\\c16711680;A", 1.0, 1.0, 0.0, 1.0, 0xC20000FFu},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        const auto t = texts(read(k.contents));
        // A fatal check, since the lines below index t[0]. It also proves that codes alone make no
        // text fragment of their own.
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].text, u"A");
        EXPECT_DOUBLE_EQ(t[0].style.textSize(), k.height);
        EXPECT_NEAR(t[0].style.xScale(), k.xScale, 1e-12);
        // \Q-10 is expected as 350 degrees, about 6.109 radians, so a backward slant comes back as
        // a positive angle. \Q120 leaves the angle at 0 and is not cut to a limit, unlike \W20,
        // which becomes 10.
        EXPECT_NEAR(t[0].style.obliquingAngle(), k.obliqueDegrees * kContentsPi / 180.0, 1e-12);
        EXPECT_DOUBLE_EQ(t[0].style.trackingPercent(), k.tracking);
        EXPECT_EQ(t[0].color.color(), k.color);
    }
}

TEST_F(MTextContentsTest, BracesScopeTheFormatAndSplitRunsAtBlanks)
{
    // The closing brace restores height and underline, so B starts again from the base. Blanks
    // stay with the word before them, which is why both blanks after B belong to its fragment and
    // c and d become separate ones.
    const auto r = read(u"{\\H2x;\\LA}B  c d");
    ASSERT_EQ(r.fragments.size(), 5u);  // A, "B  ", "c ", "d", closing
    EXPECT_EQ(r.fragments[0].text, u"A");
    EXPECT_DOUBLE_EQ(r.fragments[0].style.textSize(), 2.0);
    EXPECT_TRUE(r.fragments[0].style.isUnderlined());
    EXPECT_EQ(r.fragments[1].text, u"B  ");
    EXPECT_DOUBLE_EQ(r.fragments[1].style.textSize(), 1.0);
    EXPECT_FALSE(r.fragments[1].style.isUnderlined());
    // B starts a run because the format changed before it. The fragment "c " was split off only at
    // a blank, in the same format, so its flag is false.
    EXPECT_TRUE(r.fragments[1].startsRun);
    EXPECT_EQ(r.fragments[2].text, u"c ");
    EXPECT_FALSE(r.fragments[2].startsRun);
    EXPECT_EQ(r.fragments[3].text, u"d");
    EXPECT_TRUE(r.fragments[4].isLast);
    EXPECT_TRUE(r.fragments[4].text.empty());

    // Leading blanks are a fragment of their own; a surplus "}" is ignored.
    const auto lead = texts(read(u"  a}b"));
    // The ignored "}" still ends the fragment before it: a and b share one format and have no
    // blank between them, yet come out apart.
    ASSERT_EQ(lead.size(), 3u);
    EXPECT_EQ(lead[0].text, u"  ");
    EXPECT_EQ(lead[1].text, u"a");
    EXPECT_EQ(lead[2].text, u"b");
}

TEST_F(MTextContentsTest, MarkersForParagraphsLinesTabsAndColumns)
{
    const auto r = read(u"ab\\Pcd\nef\tg\\Nh");
    // Turns each fragment into one word, so that a single comparison checks both kinds and order.
    // Paragraph and column markers carry lineBreak as well, so that flag has to be tested after
    // the other two or they would all read "lf". The empty word at the end is the closing
    // fragment.
    std::vector<std::string> kinds;
    for (const TextProps& f : r.fragments)
        kinds.push_back(f.isTab ? "tab"
                        : f.paragraphBreak ? "P"
                        : f.columnBreak ? "N"
                        : f.lineBreak ? "lf"
                                      : std::string(f.text.begin(), f.text.end()));
    EXPECT_EQ(kinds, (std::vector<std::string>{"ab", "P", "cd", "lf", "ef", "tab", "g", "N", "h", ""}));
    for (const TextProps& f : r.fragments)
    {
        if (f.paragraphBreak || f.columnBreak)
        {
            EXPECT_TRUE(f.lineBreak);
        }
    }
    // A paragraph format per paragraph and per column.
    EXPECT_EQ(r.paragraphs.size(), 3u);
    // Four text heights: the base height is 1 here, and the record written for height 2 further
    // down uses 8.
    EXPECT_DOUBLE_EQ(r.paragraphs[0].defaultTabSize, 4.0);
}

TEST_F(MTextContentsTest, StackedFractionsSplitAtTheLastSeparator)
{
    struct Case
    {
        std::u16string contents, upper, lower;
        // An alignChar of 0 means that no alignment character was given. A "~." in the code names
        // the point as that character, so \S1.5~.25; has the halves 1.5 and 25 and takes the type
        // '^'.
        char16_t type, alignChar;
    } cases[] = {
        {u"\\S1/2;", u"1", u"2", u'/', 0},     {u"\\S1#2;", u"1", u"2", u'#', 0},
        {u"\\Sx;", u"x", u"", u'^', 0},        {u"\\S1^;", u"1", u"", u'^', 0},
        {u"\\S12;", u"12", u"", u'^', 0},      {u"\\S1/2/3;", u"12", u"3", u'/', 0},
        {u"\\S1\\/2^3;", u"1/2", u"3", u'^', 0}, {u"\\S1.5~.25;", u"1.5", u"25", u'^', u'.'},
        {u"\\S%%d/%%p;", u"\u00B0", u"\u00B1", u'/', 0},
    };
    // With several separators the last one splits and earlier ones vanish: 1/2/3 gives 12 over 3.
    // An escaped slash is text, so 1\/2^3 splits at '^' and keeps 1/2 above. Without a separator
    // all the text is the upper half and the type is '^'.
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.contents.begin(), k.contents.end()));
        const auto t = texts(read(k.contents));
        ASSERT_EQ(t.size(), 1u);
        EXPECT_TRUE(t[0].isStacked);
        EXPECT_EQ(t[0].stack.upper, k.upper);
        EXPECT_EQ(t[0].stack.lower, k.lower);
        EXPECT_EQ(t[0].stack.type, k.type);
        EXPECT_EQ(t[0].stack.alignChar, k.alignChar);
    }
}

TEST_F(MTextContentsTest, SpecialCodesFollowTheFontsGlyphs)
{
    // Has to be set before the read, because the character is chosen while reading: the same code
    // gives U+2205 here and U+00D8 once the font no longer holds that sign.
    m_boxes.holdsDiameter = 1;
    EXPECT_EQ(texts(read(u"%%c1"))[0].text, u"\u22051");
    m_boxes.holdsDiameter = 0;
    EXPECT_EQ(texts(read(u"%%C1"))[0].text, u"\u00D81");
    // A face that already holds U+2205 keeps it; other codes and a lone '%'.
    EXPECT_EQ(texts(read(u"\u22052.3794"))[0].text, u"\u22052.3794");
    // The letter after the two percent signs counts in either case: %%d gives the degree sign and
    // %%P the plus-minus sign.
    EXPECT_EQ(texts(read(u"%%d%%P%%%x%"))[0].text, u"\u00B0\u00B1%%x%");
}

TEST_F(MTextContentsTest, ParagraphCodesSetIndentsTabsAlignmentAndSpacing)
{
    // In the x form lengths count in text heights, here 2.0: i-1 gives -2, l1 gives 2, and the
    // stops at 4, 8 and 12 land on 8, 16 and 24. After the t, the letters c and r name centre and
    // right stops; an r ahead of it is the right indent, as in the writers' test below.
    const auto r = read(u"\\pxi-1,l1,t4,c8,r12;a", 2.0);
    // A reference into r, which must therefore stay a named object. The readings below take their
    // paragraph as a copy, because their reading is a temporary.
    const ParagraphProps& p = r.paragraphs[0];
    EXPECT_DOUBLE_EQ(p.firstLineIndent, -2.0);
    EXPECT_DOUBLE_EQ(p.leftIndent, 2.0);
    EXPECT_TRUE(p.hasIndents);
    ASSERT_EQ(p.tabStops.size(), 3u);
    EXPECT_DOUBLE_EQ(p.tabStops[0].position, 8.0);
    EXPECT_EQ(p.tabStops[0].kind, 0);
    EXPECT_DOUBLE_EQ(p.tabStops[1].position, 16.0);
    EXPECT_EQ(p.tabStops[1].kind, 1);
    EXPECT_DOUBLE_EQ(p.tabStops[2].position, 24.0);
    EXPECT_EQ(p.tabStops[2].kind, 2);
    // The first line lies left of the others, at 2 - 2 = 0 against 2, which makes the indent a
    // hanging one.
    EXPECT_TRUE(p.hasHangingIndent());
    EXPECT_DOUBLE_EQ(p.leftIndentClamped(), 2.0);

    // The plain form takes drawing units.
    const auto plain = read(u"\\pi0.5,l3;a", 2.0).paragraphs[0];
    EXPECT_DOUBLE_EQ(plain.firstLineIndent, 0.5);
    EXPECT_DOUBLE_EQ(plain.leftIndent, 3.0);

    // The spaces before and after scale with the height of 2, so b1 gives 2 and a2 gives 4. The
    // factor in se1.5 is a ratio and stays 1.5.
    const auto q = read(u"\\pxqc,b1,a2,se1.5;a", 2.0).paragraphs[0];
    EXPECT_TRUE(q.hasAlignment);
    EXPECT_EQ(q.alignment, 2);
    EXPECT_DOUBLE_EQ(q.spaceBefore, 2.0);
    EXPECT_DOUBLE_EQ(q.spaceAfter, 4.0);
    EXPECT_TRUE(q.hasLineSpacing);
    EXPECT_EQ(q.lineSpacingStyle, 1);
    EXPECT_DOUBLE_EQ(q.lineSpacingFactor, 1.5);
    // A later paragraph copies the format before its own code.
    const auto two = read(u"\\pxqr;a\\Pb").paragraphs;
    ASSERT_EQ(two.size(), 2u);
    // Alignment 3 comes from the qr of the first paragraph; the second has no code and inherits it
    // across \P.
    EXPECT_EQ(two[1].alignment, 3);
}

TEST_F(MTextContentsTest, FontCodesSetFilesTypefacesAndBigFonts)
{
    struct Case
    {
        std::u16string contents;
        // An empty string means the field must be empty in the style. Setting a typeface and
        // setting a file exclude each other in these cases, while a big font survives a later \F
        // that names none: txt.shx keeps gbcbig.shx.
        const char16_t *file, *typeface, *bigFont;
        // The b1 makes only the typeface in \fArial|b1 bold; the file codes ignore it. The case
        // \f|b1 has no name and leaves the earlier font alone, so bold stays false there too. A
        // bare name such as romans counts as a shape font.
        bool bold, shape;
    } cases[] = {
        {u"\\Farial.ttf|b1;x", u"arial.ttf", u"", u"", false, false},
        {u"\\fArial|b1|i0|c0|p34;x", u"", u"Arial", u"", true, false},
        {u"\\Fsimplex.shx,gbcbig.shx;x", u"simplex.shx", u"", u"gbcbig.shx", false, true},
        {u"\\Fromans|b1;x", u"romans", u"", u"", false, true},
        {u"\\fArial;\\f|b1;x", u"", u"Arial", u"", false, false},
        {u"\\Fsimplex.shx,gbcbig.shx;\\Ftxt.shx;x", u"txt.shx", u"", u"gbcbig.shx", false, true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.contents.begin(), k.contents.end()));
        const auto t = texts(read(k.contents));
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].text, u"x");
        const WzGiTextStyle& s = t[0].style;
        EXPECT_EQ(std::u16string(s.fileName().chars(), std::size_t(s.fileName().getLength())), k.file);
        EXPECT_EQ(std::u16string(s.typeface().chars(), std::size_t(s.typeface().getLength())), k.typeface);
        EXPECT_EQ(std::u16string(s.bigFontFileName().chars(), std::size_t(s.bigFontFileName().getLength())),
                  k.bigFont);
        // Receives the typeface, which was already compared above. The style gives its font parts
        // out in one call, so all five variables are needed to get at the bold flag.
        WzString face;
        bool bold = false, italic = false;
        int charset = 0, pitch = 0;
        s.font(face, bold, italic, charset, pitch);
        EXPECT_EQ(bold, k.bold);
        EXPECT_EQ(s.isShxFont(), k.shape);
    }
}

TEST_F(MTextContentsTest, EastAsianCharactersBreakBetweenThem)
{
    struct Case
    {
        std::u16string contents;
        // Closing punctuation, wide or plain, stays with the character before it, since a line
        // must not begin with it. The blank from \~ does not allow a break, so it holds its two
        // neighbours in one fragment.
        std::vector<std::u16string> fragments;
    } cases[] = {
        {u"\u623F\u95F4\u5BA4", {u"\u623F", u"\u95F4", u"\u5BA4"}},
        {u"\u623F\u3001a", {u"\u623F\u3001", u"a"}},
        {u"\u623F\u3002", {u"\u623F\u3002"}},
        {u"\u623F,\u95F4", {u"\u623F,", u"\u95F4"}},
        {u"ab\u623F", {u"ab", u"\u623F"}},
        {u"\u623F\\~\u95F4", {u"\u623F\u00A0\u95F4"}},
    };
    for (const Case& k : cases)
    {
        const auto t = texts(read(k.contents));
        std::vector<std::u16string> got;
        for (const TextProps& f : t) got.push_back(f.text);
        EXPECT_EQ(got, k.fragments);
        for (const TextProps& f : t)
        {
            // None of these cases has a stack, so the text of each fragment is not empty and its
            // first character can be read. Latin fragments such as "ab" fall below the bound and
            // are not checked for the flag.
            if (f.text[0] >= 0x3000)
            {
                EXPECT_TRUE(f.breakAfter);
            }
        }
    }
}

TEST_F(MTextContentsTest, PlainTextDropsCodesAndReadsEscapes)
{
    struct Case
    {
        std::u16string contents, plain;
    } cases[] = {
        {u"\\S1#2;", u"1/2"},
        {u"A\\PB", u"A\r\nB"},
        {u"x\\~y", u"x\u00A0y"},
        {u"a\\\\~b", u"a\\~b"},
        {u"\\U+0041BC", u"ABC"},
        {u"{\\fArial|b1;\\H2x;\\LHi}\\{\\}\\x", u"Hi{}\\x"},
        {u"a\tb", u"a\tb"},
        {u"ab\\fArial", u"ab"},
        {u"ab\\", u"ab\\"},
        {u"\\A1;\u22052.3794", u"\u22052.3794"},
        {u"%<\\AcVar Date>%", u"%<cVar Date>%"},
    };
    // \U+ takes exactly four hex digits, so \U+0041BC is A followed by the text BC. An unknown
    // code such as \x keeps its backslash. A font code without its semicolon swallows the rest, so
    // ab\fArial leaves ab. A stack is written out with a slash whatever its separator was.
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.contents.begin(), k.contents.end()));
        EXPECT_EQ(plainText(read(k.contents)), k.plain);
    }
    // With fields on, a field's codes are text and its fragments are marked.
    const auto field = read(u"a %<\\AcVar Date>% b", 1.0, true);
    EXPECT_EQ(plainText(field), u"a \\AcVar Date b");
    bool marked = false;
    // Fields are split at blanks like other text, so the first marked fragment is the code word
    // with its blank. The delimiters themselves are not part of the text.
    for (const TextProps& f : field.fragments) marked = marked || (f.isField && f.text == u"\\AcVar ");
    EXPECT_TRUE(marked);
    // The shared reader of one escape.
    EXPECT_EQ(WzCharMapper::decodeUnicodeEscapes(WzString(u"\\U+0041BC")), WzString(u"ABC"));
    char16_t c = 0;
    // The result is the number of characters taken, with 0 for no escape: G is not a hex digit.
    // The next call returns 7, for the backslash, the letter in either case, the plus sign and
    // four digits.
    EXPECT_EQ(WzCharMapper::readUnicodeEscape(u"\\U+00G1", 7, c), 0);
    EXPECT_EQ(WzCharMapper::readUnicodeEscape(u"\\u+00b0", 7, c), 7);
    EXPECT_EQ(c, char16_t(0xB0));
}

TEST_F(MTextContentsTest, PreparingKeepsEscapedBackslashesAndPlaceholders)
{
    // Runs the same first step as read() but returns its result, so the tests below see the string
    // before any code is interpreted.
    const auto prepared = [](const std::u16string& s) {
        const WzString p = prepareMTextContents(WzString(s.data(), int(s.size())));
        return std::u16string(p.chars(), std::size_t(p.getLength()));
    };
    EXPECT_EQ(prepared(u"a\\~b"), u"a\u00A0b");
    EXPECT_EQ(prepared(u"a\\\\~b"), u"a\\\\~b");
    // Backslashes pair up from the left. Of the three here, the first two are an escaped backslash
    // and the third belongs to the tilde, so only that one becomes a no-break blank. The two in
    // the case above leave the tilde as plain text.
    EXPECT_EQ(prepared(u"a\\\\\\~b"), u"a\\\\\u00A0b");
    // U+FFFE and U+EFFE are unusual but possible input. They must come back as themselves beside
    // an escaped backslash, not be turned into something else.
    EXPECT_EQ(prepared(u"\uFFFE\uEFFE\\\\"), u"\uFFFE\uEFFE\\\\");
    // Without a backslash the contents come back as they are (a zero inside
    // and a tilde alone too); a backslash at the very end stays.
    const std::u16string zeroInside(u"a\0~b", 4);
    // The length 4 is given when the string is built, since a literal alone would end at the zero.
    // Every later step has to carry the length too, or the contents would shrink to "a".
    EXPECT_EQ(prepared(zeroInside), zeroInside);
    EXPECT_EQ(prepared(u"cell 12/34 ~"), u"cell 12/34 ~");
    EXPECT_EQ(prepared(u""), u"");
    EXPECT_EQ(prepared(u"end\\"), u"end\\");
    EXPECT_EQ(prepared(u"end\\~"), u"end\u00A0");
}

TEST_F(MTextContentsTest, HostileContentsStayBounded)
{
    // Braces past the depth limit are counted and ignored with their "}".
    std::u16string deep(300, u'{');
    // The height code stands inside braces that were ignored and must still take effect: x reads
    // at 2.0. After the 300 closing braces the format is the base again, so y reads at 1.0.
    deep += u"\\H2x;x";
    deep += std::u16string(300, u'}');
    deep += u"y";
    const auto r = read(deep);
    EXPECT_EQ(r.ignoredBraces, 300 - kMaxOpenBraces);
    const auto t = texts(r);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_DOUBLE_EQ(t[0].style.textSize(), 2.0);
    EXPECT_DOUBLE_EQ(t[1].style.textSize(), 1.0);

    // Fragments past the limit are dropped and counted; the last one closes.
    std::u16string many;
    // Each "a " is one fragment, and the closing one makes kMaxFragments + 11 in all. The closing
    // one takes a place within the limit, so 11 fragments with text are dropped and not 10.
    for (std::size_t i = 0; i < kMaxFragments + 10; ++i) many += u"a ";
    const auto big = read(many);
    EXPECT_EQ(big.fragments.size(), kMaxFragments);
    EXPECT_EQ(big.droppedFragments, 11u);
    EXPECT_TRUE(big.fragments.back().isLast);
    // ... leaving their spans of the contents to the last one.
    EXPECT_EQ(big.fragments.back().rawStart, big.fragments[big.fragments.size() - 2].rawEnd);
    // The closing fragment covers the dropped text as well, so the spans still reach the end of
    // the contents. Preparing changes nothing here, so many.size() is the right length to compare
    // with.
    EXPECT_EQ(big.fragments.back().rawEnd, many.size());

    // Many field starts without an end read as text, each looked at once.
    std::u16string starts;
    for (int i = 0; i < 50000; ++i) starts += u"%<";
    // The single ">" is not the end mark ">%", so none of the 50000 starts finds its end.
    // Searching to the end again for each start would make the time grow with the square of the
    // length.
    const auto open = read(starts + u">", 1.0, true);
    EXPECT_EQ(plainText(open), starts + u">");

    // Codes cut short by the end of the contents.
    for (const char16_t* s : {u"\\H", u"\\S1/", u"\\pxt", u"\\f", u"\\c", u"\\pxsa", u"{\\C", u"\\Q1e400"})
    {
        const auto cut = read(s);
        EXPECT_FALSE(cut.fragments.empty()) << std::string(s, s + std::char_traits<char16_t>::length(s));
        EXPECT_TRUE(cut.fragments.back().isLast);
    }
}

// Every fragment knows its span of the contents: the codes since the
// previous fragment, then its own characters; the spans tile the contents.
TEST_F(MTextContentsTest, FragmentsTileTheContentsWithTheirCodesAndCharacters)
{
    struct Case
    {
        const char16_t* contents;
        // Passed on to ReadOptions. In plain mode the contents have no codes to show here, but
        // blanks and the line feed still split them: "p q\nr" gives three fragments with
        // characters.
        bool plain, fields;
        // The raw characters of the fragments with text, joined by '|'.
        const char16_t* chars;
    };
    // The own characters are the raw ones: an escaped backslash counts as two and \U+00e9 as
    // seven. A stack's characters begin after its \S and include the semicolon, while the codes
    // ahead of a text lie in its span but not in its characters.
    const Case cases[] = {
        {u"ab cd", false, false, u"ab |cd"},
        {u"{\\H2x;\\fArial|b1;x\\\\y}\\Pz", false, false, u"x\\\\y|z"},
        {u"%%d5\\U+00e9 \\S1/2;\\~q", false, false, u"%%d5\\U+00e9 |1/2;|\\~q"},
        {u"\\Q1e400", false, false, u""},
        {u"\\", false, false, u"\\"},
        {u"a\tb\nc\r\\Nd", false, false, u"a|b|c|d"},
        {u"x%<\\AcVar>%y", false, true, u"x|\\AcVar|y"},
        {u"p q\nr", true, false, u"p |q|r"},
    };
    for (const Case& c : cases)
    {
        const std::u16string s = c.contents;
        SCOPED_TRACE(std::string(s.begin(), s.end()));
        ReadOptions options;
        options.plain = c.plain;
        options.fields = c.fields;
        // Reads the contents unprepared, so that offsets can be compared with s itself. The case
        // with \~ would otherwise be one character shorter than the string it is checked against.
        const ContentsReading r = readContents(s, base(), options);
        // End of the spans seen so far. Each fragment must start exactly there, which rules out
        // both gaps and overlaps.
        std::size_t at = 0;
        std::u16string chars;
        for (const TextProps& f : r.fragments)
        {
            EXPECT_EQ(f.rawStart, at);
            // These two checks are fatal because the lengths are unsigned: a start past the end
            // would wrap the subtraction below into a huge count.
            ASSERT_LE(f.rawStart, f.rawTextStart);
            ASSERT_LE(f.rawTextStart, f.rawEnd);
            at = f.rawEnd;
            // Markers and the closing fragment have a span but no characters of their own, so they
            // add nothing to the joined string.
            if (f.rawEnd == f.rawTextStart) continue;
            if (!chars.empty()) chars += u'|';
            chars += s.substr(f.rawTextStart, f.rawEnd - f.rawTextStart);
        }
        // Trailing codes must be covered as well. In \Q1e400 there is no text at all, yet the
        // spans have to account for its seven characters.
        EXPECT_EQ(at, s.size());
        EXPECT_EQ(std::string(chars.begin(), chars.end()), std::string(c.chars, c.chars + std::char_traits<char16_t>::length(c.chars)));
    }
}

TEST_F(MTextContentsTest, WritersReadBackToTheirProperties)
{
    // A number with a decimal point loses its trailing zeros, and the point too if nothing follows
    // it, and gains the comma that separates values in a paragraph code. A number without a point
    // comes back unchanged.
    EXPECT_EQ(trimNumber(u"2.50000"), u"2.5,");
    EXPECT_EQ(trimNumber(u"3.000"), u"3,");
    EXPECT_EQ(trimNumber(u"7"), u"7");
    EXPECT_EQ(writeStackCode(u"1", u'#', u"2"), u"\\S1#2;");

    TextProps before = base(2.0), now = base(3.0);
    now.style.setXScale(1.5);
    now.style.setUnderlined(true);
    now.color = WzCmEntityColor(0xC2FF0000u);
    // Height and width are written as ratios to the earlier properties: 3.0 / 2.0 = 1.5 and 1.5 /
    // 1.0 = 1.5. The argument order matters, since swapping the two would write the way back.
    const std::u16string codes = writePropertyChanges(now, before);
    EXPECT_EQ(codes, u"\\H1.50000x;\\W1.50000x;\\L\\c255;");
    // Read back on the earlier properties, the codes give the later ones.
    ReadOptions options;
    // The base must be the same properties the codes were written against, because the ratio 1.5
    // gives 3.0 only on a height of 2.0.
    const auto r = readContents(codes + u"x", before, options);
    const auto t = texts(r);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_DOUBLE_EQ(t[0].style.textSize(), 3.0);
    EXPECT_DOUBLE_EQ(t[0].style.xScale(), 1.5);
    EXPECT_TRUE(t[0].style.isUnderlined());
    EXPECT_EQ(t[0].color.color(), 0xC2FF0000u);
    EXPECT_TRUE(writePropertyChanges(before, before).empty());

    // Height codes as ratios to the text height; ratios and escaped codes stay.
    EXPECT_EQ(rescaleHeightCodes(u"a\\H5;b\\H2x;c\\\\H4;d\\H1.5", 2.0),
              u"a\\H2.50000x;b\\H2x;c\\\\H4;d\\H0.75000x;");
}

TEST_F(MTextContentsTest, GapsBlanksAndFragmentsWriteBackToTheirWidthsAndFormats)
{
    // One blank is one text size wide.
    const TextProps b = base(1.0);
    // The count is rounded to the nearest whole blank, so 3.4 gives three, 3.6 gives four and 0.4
    // gives none.
    EXPECT_EQ(padWithBlanks(b, 3.4, nullptr), u"   ");
    EXPECT_EQ(padWithBlanks(b, 3.6, nullptr), u"    ");
    EXPECT_EQ(padWithBlanks(b, 0.4, nullptr), u"");
    // The cap keeps a huge width from asking for a string of that many characters. Not-a-number
    // has no count at all and gives no blanks.
    EXPECT_EQ(padWithBlanks(b, 1e300, nullptr).size(), kMaxGapBlanks);
    EXPECT_EQ(padWithBlanks(b, std::nan(""), nullptr), u"");

    struct Case
    {
        double width;
        const char16_t* code;
    };
    // One blank is used per ten blank widths, plus one, and the width factor spreads the rest: 35
    // / 10 gives 3, plus 1 is 4 blanks, and 35 / 4 = 8.75. The factor thus stays within 10, where
    // the reader clamps \W.
    const Case gaps[] = {
        {2.5, u"{\\W2.50000; }"},          // one widened blank
        {35.0, u"{\\W8.75000;    }"},      // 35 / 10 + 1 blanks, each widened
        {0.05, u""},                       // below a tenth of a blank
    };
    for (const Case& c : gaps)
    {
        const std::u16string code = writeGap(b, c.width, nullptr, true);
        EXPECT_EQ(code, c.code) << c.width;
        if (code.empty()) continue;
        // Read back, the gap's blanks are as wide as asked.
        double advance = 0.0;
        ReadOptions options;
        // The loop binds to a member of the returned reading, which keeps the whole reading alive
        // until the loop ends. The elements are not const because measuring writes its results
        // into the fragment.
        for (TextProps& f : readContents(code, b, options).fragments)
        {
            measureFragment(f, nullptr);
            advance += f.advance;
        }
        // The code holds five decimals, so the sum can differ slightly from the asked width. The
        // tolerance leaves room for that rounding over a few blanks.
        EXPECT_NEAR(advance, c.width, 1e-4) << c.width;
    }
    // The last argument chooses the form: false writes the gap as a first-line indent in drawing
    // units, with no blanks to measure.
    EXPECT_EQ(writeGap(b, 2.5, nullptr, false), u"\\pi2.5;");
    // A gap of any finite size keeps all its digits: the code reads back at its value.
    for (const double w : {123456789012345678.0, 1e300})
    {
        const std::u16string code = writeGap(b, w, nullptr, false);
        ASSERT_GT(code.size(), 4u);
        // Cuts off the three characters of "\pi" in front and the semicolon behind. The size check
        // above keeps these iterators in range, and the digits are plain ASCII, so narrowing them
        // loses nothing.
        const std::string digits(code.begin() + 3, code.end() - 1);
        double back = 0.0;
        std::from_chars(digits.data(), digits.data() + digits.size(), back);
        EXPECT_DOUBLE_EQ(back, w) << digits;
    }
    // The extra 20 characters leave room for the braces and the width code around the capped
    // blanks. An infinite width, in the next check, writes nothing.
    EXPECT_LE(writeGap(b, 1e300, nullptr, true).size(), kMaxGapBlanks + 20);
    EXPECT_EQ(writeGap(b, HUGE_VAL, nullptr, true), u"");

    // Fragments: a group opens where the format leaves the base and closes
    // where it comes back; backslashes are doubled.
    TextProps plain = b, under = b;
    plain.text = u"a\\b";
    under.style.setUnderlined(true);
    // Remembers between calls whether a group is open and in which format, so the same object must
    // go through all calls in text order. The d adds no codes because its format matches the open
    // group, and the e closes the group before its own text.
    WrittenGroup group;
    std::u16string out = writeFragment(plain, group, b);
    under.text = u"c";
    out += writeFragment(under, group, b);
    under.text = u"d";
    out += writeFragment(under, group, b);
    plain.text = u"e";
    out += writeFragment(plain, group, b);
    EXPECT_EQ(out, u"a\\\\b{\\Lcd}e");
    const auto t = texts(read(out));
    // c and d were written as two fragments but read back as one, since no blank and no change of
    // format lies between them.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].text, u"a\\b");
    EXPECT_EQ(t[1].text, u"cd");
    EXPECT_TRUE(t[1].style.isUnderlined());
    EXPECT_FALSE(t[2].style.isUnderlined());
}

TEST_F(MTextContentsTest, ParagraphCodesWrittenReadBackToTheirRecords)
{
    ParagraphProps p;
    // The writer gets no text height of its own; it follows from this value, as a default tab is
    // four heights: 8 / 4 = 2. Lengths are divided by it, so the left indent 4 is written as l2,
    // the space before of 3 as b1.5 and the stop at 6 as 3.
    p.defaultTabSize = 8.0;  // text height 2
    p.firstLineIndent = -2.0;
    p.leftIndent = 4.0;
    p.rightIndent = 1.0;
    p.hasIndents = true;
    p.tabStops = {{6.0, 0}, {10.0, 1}};
    p.alignment = 2;
    p.hasAlignment = true;
    p.lineSpacingStyle = 1;
    p.lineSpacingFactor = 1.5;
    p.hasLineSpacing = true;
    p.spaceBefore = 3.0;
    p.hasSpaceBefore = true;
    const std::u16string code = writeParagraphCode(p, false);
    EXPECT_EQ(code, u"\\pxi-1,l2,r0.5,b1.5,se1.5,qc,t3,5;");
    const ParagraphProps q = read(code + u"x", 2.0).paragraphs[0];
    EXPECT_DOUBLE_EQ(q.firstLineIndent, -2.0);
    EXPECT_DOUBLE_EQ(q.leftIndent, 4.0);
    EXPECT_DOUBLE_EQ(q.rightIndent, 1.0);
    EXPECT_DOUBLE_EQ(q.spaceBefore, 3.0);
    EXPECT_EQ(q.alignment, 2);
    EXPECT_EQ(q.lineSpacingStyle, 1);
    EXPECT_DOUBLE_EQ(q.lineSpacingFactor, 1.5);
    ASSERT_EQ(q.tabStops.size(), 2u);
    EXPECT_DOUBLE_EQ(q.tabStops[1].position, 10.0);

    // The plain form: drawing units and left stops only.
    const std::u16string plainCode = writeParagraphCode(p, true);
    // Lengths appear undivided here. The right indent, spacing and alignment are left out, and so
    // is the stop at 10, whose kind is not 0.
    EXPECT_EQ(plainCode, u"\\pi-2,l4,t6;");
    const ParagraphProps r = read(plainCode + u"x", 2.0).paragraphs[0];
    EXPECT_DOUBLE_EQ(r.firstLineIndent, -2.0);
    EXPECT_DOUBLE_EQ(r.leftIndent, 4.0);
    ASSERT_EQ(r.tabStops.size(), 1u);
    EXPECT_DOUBLE_EQ(r.tabStops[0].position, 6.0);
    // Nothing to write.
    EXPECT_TRUE(writeParagraphCode(ParagraphProps(), true).empty());
}

// Size 1 TrueType boxes: each character advances 1, ink from -0.05 to the
// last character's end, heights -0.25 to 1.
TEST_F(MTextContentsTest, FragmentsMeasureTheirBoxTrailingBlanksAndDecorations)
{
    TextProps f = base();
    f.text = u"ab  ";
    measureFragment(f, nullptr);
    // The advance includes the two trailing blanks, 4 in all, while the box ends with the ink at
    // 2. The ink width is 2 + 0.05 = 2.05 and the height 1 + 0.25 = 1.25.
    EXPECT_DOUBLE_EQ(f.advance, 4.0);
    EXPECT_DOUBLE_EQ(f.trailingBlankWidth, 2.0);
    EXPECT_DOUBLE_EQ(f.boxMinX, -0.05);
    EXPECT_DOUBLE_EQ(f.boxMaxX, 2.0);
    EXPECT_DOUBLE_EQ(f.inkWidth, 2.05);
    EXPECT_DOUBLE_EQ(f.height, 1.25);

    TextProps blanks = base();
    blanks.text = u"   ";
    measureFragment(blanks, nullptr);
    // Text made of blanks alone counts wholly as trailing, so its advance of 3 is all blank width
    // and no ink remains.
    EXPECT_DOUBLE_EQ(blanks.trailingBlankWidth, 3.0);
    EXPECT_DOUBLE_EQ(blanks.inkWidth, 0.0);

    // Obliqued and underlined: the lean adds advance; the box starts at 0.
    TextProps lean = base(2.0);
    lean.text = u"ab";
    lean.style.setObliquingAngle(30.0 * kContentsPi / 180.0);
    lean.style.setUnderlined(true);
    measureFragment(lean, nullptr);
    // The lean at the top of the text: tan 30 degrees times the height 2 is about 1.155, so the
    // advance is about 5.155.
    const double t = std::tan(30.0 * kContentsPi / 180.0) * 2.0;
    EXPECT_NEAR(lean.advance, 4.0 + t, 1e-12);
    EXPECT_NEAR(lean.obliqueRight, t, 1e-12);
    EXPECT_DOUBLE_EQ(lean.boxMinX, 0.0);
    // The underline lies at its own level and its start is shifted by the slant at that level. Its
    // length stays the upright advance of 4, without the lean.
    EXPECT_NEAR(lean.lineFromX, std::tan(30.0 * kContentsPi / 180.0) * underlineLevel(2.0), 1e-12);
    EXPECT_NEAR(lean.lineToX - lean.lineFromX, 4.0, 1e-12);
    // An overline raises the box to 1.2 heights, an underline lowers it.
    TextProps over = base();
    over.text = u"a";
    over.style.setOverlined(true);
    over.style.setUnderlined(true);
    measureFragment(over, nullptr);
    EXPECT_DOUBLE_EQ(over.boxMaxY, 1.2);
    EXPECT_DOUBLE_EQ(over.boxMinY, -0.25);
}

// A fragment is measured in the character set its drawing switches the face
// to: Arabic letters in a TrueType face take their narrower joining forms.
TEST_F(MTextContentsTest, FragmentsMeasureInTheCharacterSetTheyAreDrawnIn)
{
    // Halves the width when it is asked in character set 178, so the advance alone tells which set
    // a fragment was measured in.
    class NarrowerInArabicSet : public GlyphBoxes
    {
    public:
        void extents(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& text, WzGePoint3d& lo,
                     WzGePoint3d& hi, WzGePoint3d* pEnd) const override
        {
            WzString face;
            bool bold = false, italic = false;
            int charset = 0, pitchAndFamily = 0;
            style.font(face, bold, italic, charset, pitchAndFamily);
            // The style passed in is const and belongs to the caller, so the narrowing goes into a
            // copy.
            WzGiTextStyle copy = style;
            if (charset == 178) copy.setXScale(style.xScale() / 2.0);
            GlyphBoxes::extents(pDb, copy, text, lo, hi, pEnd);
        }
    } narrower;
    // Replaces the fixture's boxes for this test. The object is local, so the former measurer is
    // put back at the end, before the object is destroyed.
    const WzDbTextMeasurer* pBoxes = setTextMeasurer(&narrower);
    struct Case
    {
        const char16_t* typeface;
        const char16_t* text;
        // Four Arabic letters at half width make 2 and four Latin ones at full width make 4. The
        // last case has two Arabic letters in a shape font, which is not switched, so they also
        // make 2.
        double advance;
    } cases[] = {{u"Sans", u"\u0633\u0644\u0627\u0645", 2.0}, {u"Sans", u"abcd", 4.0}, {u"", u"\u0633\u0644", 2.0}};
    for (const Case& c : cases)
    {
        TextProps f = base();
        // No typeface: a shape font, which keeps its glyphs.
        if (*c.typeface) f.style.setFont(WzString(c.typeface), false, false, 0, 0);
        f.style.setShxFont(!*c.typeface);
        f.text = c.text;
        measureFragment(f, nullptr);
        EXPECT_DOUBLE_EQ(f.advance, c.advance) << f.text.size();
        // The fragment keeps its own style.
        WzString face;
        bool bold = false, italic = false;
        // Starts at -1, so the check for 0 also fails if the call leaves the variable unwritten.
        // The 0 proves that measuring switched the set on something other than the fragment's own
        // style.
        int charset = -1, pitchAndFamily = 0;
        f.style.font(face, bold, italic, charset, pitchAndFamily);
        EXPECT_EQ(charset, 0);
    }
    setTextMeasurer(pBoxes);
}

TEST_F(MTextContentsTest, ShapeFontsTakeTheirHeightFromTheCellsAndTheirEdgesFromTheInk)
{
    // Cells run from the pen's start to its end and reach below and above
    // the ink; text drawn for oblique views leans out on both sides, or
    // draws nothing valid.
    class CellBoxes : public GlyphBoxes
    {
    public:
        void cellExtents(WzDbDatabase*, const WzGiTextStyle& style, const WzString& text, WzGePoint3d& lo,
                         WzGePoint3d& hi, WzGePoint3d* pEnd) const override
        {
            ++cells;
            const double size = style.textSize(), n = text.getLength();
            // Cells from -0.5 to 1.1 make a height of 1.6, unlike the 1.25 of the ink, so the
            // expected height shows which of the two was used.
            lo = WzGePoint3d(0.0, -0.5 * size, 0.0);
            hi = WzGePoint3d(n * size, 1.1 * size, 0.0);
            if (pEnd) *pEnd = WzGePoint3d(n * size, 0.0, 0.0);
        }
        bool obliqueExtents(WzDbDatabase*, const WzGiTextStyle& style, const WzString& text, WzGePoint3d& lo,
                            WzGePoint3d& hi) const override
        {
            ++drawn;
            const double size = style.textSize();
            if (!valid)
            {
                // The low corner lies right of the high one, which marks an empty box, although
                // the call still returns true. The caller therefore has to look at the box and not
                // just at the result.
                lo = WzGePoint3d(1.0, 0.0, 0.0);
                hi = WzGePoint3d(0.0, 0.0, 0.0);
                return true;
            }
            lo = WzGePoint3d(-0.3, -0.25 * size, 0.0);
            hi = WzGePoint3d(text.getLength() * size + 0.4, size, 0.0);
            return true;
        }
        // The counters are mutable because the measuring methods are const. They show how often
        // each measure was asked for, not just what came out.
        mutable int cells = 0, drawn = 0;
        bool valid = true;
    } boxes;
    const WzDbTextMeasurer* pPrevious = setTextMeasurer(&boxes);
    struct Case
    {
        const char* name;
        bool shx;
        double obliqueDegrees;
        bool valid;
        std::u16string text;
        // For the slanted case the drawn box runs from -0.3 to 2 + 0.4 = 2.4; the left edge is
        // held at 0 and the advance grows to 2.4. When nothing valid is drawn, the ink from 0.1 to
        // 1.9 and the pen's advance of 2 are used.
        double left, right, advance, height;
        int cells, drawn;
    } cases[] = {
        // The ink of the fixed boxes is inset by 0.1 on both sides.
        {"upright", true, 0.0, true, u"ab", 0.1, 1.9, 2.0, 1.6, 1, 0},
        {"slanted: as drawn, not left of the start", true, 20.0, true, u"ab", 0.0, 2.4, 2.4, 1.6, 1, 1},
        {"slanted, nothing valid drawn: the ink", true, 20.0, false, u"ab", 0.1, 1.9, 2.0, 1.6, 1, 1},
        {"a leading blank keeps the cells' left edge", true, 0.0, true, u" ab", 0.0, 2.9, 3.0, 1.6, 1, 0},
        {"trailing blanks: the ink of the rest", true, 0.0, true, u"ab ", 0.1, 1.9, 3.0, 1.6, 1, 0},
        {"TrueType: the ink alone", false, 20.0, true, u"ab", 0.0, 2.0, 2.0, 1.25, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One measurer serves all cases, so its counters have to start at zero each time for the
        // expected calls to be per fragment.
        boxes.cells = boxes.drawn = 0;
        boxes.valid = c.valid;
        TextProps f = base();
        if (c.shx)
            f.style.setShxFont(true);
        else
            f.style.setFont(WzString(u"Sans"), false, false, 0, 0);
        f.style.setObliquingAngle(c.obliqueDegrees * kContentsPi / 180.0);
        f.text = c.text;
        measureFragment(f, nullptr);
        EXPECT_NEAR(f.boxMinX, c.left, 1e-12);
        EXPECT_NEAR(f.boxMaxX, c.right, 1e-12);
        EXPECT_NEAR(f.advance, c.advance, 1e-12);
        EXPECT_NEAR(f.height, c.height, 1e-12);
        EXPECT_EQ(boxes.cells, c.cells);
        // The oblique drawing is asked for only with a shape font that is slanted. The slanted
        // TrueType case must not use it, nor the cells.
        EXPECT_EQ(boxes.drawn, c.drawn);
    }
    // A slanted shape-font fraction: the half that decides the advance
    // counts upright ("1": from its ink's left at 0.1 to its pen at 1), and
    // the slant is added once.
    boxes.valid = true;
    TextProps stack = read(u"\\S1/2;").fragments.front();
    ASSERT_TRUE(stack.isStacked);
    // Set after reading, because the contents hold no font or slant code. The fragment is a copy
    // of the first one and can be changed freely.
    stack.style.setShxFont(true);
    const double angle = 20.0 * kContentsPi / 180.0;
    stack.style.setObliquingAngle(angle);
    measureFragment(stack, nullptr);
    // At height 1 the slant adds tan 20 degrees, about 0.364, so the advance is about 1.264.
    // Counting the slant in the half as well would give about 1.628.
    EXPECT_NEAR(stack.advance, 0.9 + std::tan(angle), 1e-12);
    setTextMeasurer(pPrevious);
}

TEST_F(MTextContentsTest, StacksMeasureFromTheirHalves)
{
    struct Case
    {
        std::u16string contents;
        // For 1/22 the wider half has ink from -0.05 to 2, so both width and advance are 2.05. The
        // height is two halves of 1.25 plus a gap of a third of the text height; the '#' form has
        // no such gap. An empty lower half adds no height, but the gap stays.
        double advance, width, height;
    } cases[] = {
        // '/': widest half's ink; advance of the wider half less its left edge.
        {u"\\S1/22;", 2.0 + 0.05, 2.05, 2.5 + 1.0 / 3.0},
        {u"\\S333^4;", 3.0 + 0.05, 3.05, 2.5 + 1.0 / 3.0},
        // '#': upper ink + lower advance + a third of the height - lower left edge.
        {u"\\S1#22;", 1.05 + 2.0 + 1.0 / 3.0 + 0.05, 1.0 + 2.05, 2.5},
        {u"\\Sx;", 1.05, 1.05, 1.25 + 1.0 / 3.0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.contents.begin(), k.contents.end()));
        auto r = read(k.contents);
        TextProps& f = r.fragments.front();
        measureFragment(f, nullptr);
        EXPECT_NEAR(f.advance, k.advance, 1e-12);
        EXPECT_NEAR(f.inkWidth, k.width, 1e-12);
        EXPECT_NEAR(f.stack.height, k.height, 1e-12);
    }
    // A decimal alignment character shifts the halves to line it up.
    // "1." ends at 2, "10." at 3: the upper half moves right by 1.
    auto aligned = read(u"\\S1.5~.10.25;");
    measureFragment(aligned.fragments.front(), nullptr);
    // The shift is the upper half's end at the point less the lower one's, so it is negative when
    // the lower half has more characters before its point.
    EXPECT_NEAR(aligned.fragments.front().stack.alignShift, 2.0 - 3.0, 1e-12);
    // The shifted upper half ends at 4, inside the lower one's 5.
    EXPECT_NEAR(aligned.fragments.front().advance, 5.0 + 0.05, 1e-12);
}

TEST_F(MTextContentsTest, NextTabStopTakesDefaultsAndExplicitStops)
{
    // The stops are a right one at 5 and a centre one at 9, in rising order, with the kinds
    // numbered as in the paragraph codes.
    const std::vector<TabStop> none, stops{{5.0, 2}, {9.0, 1}};
    struct Case
    {
        // A position exactly on a default stop moves on to the next, so 4 gives 8. An explicit
        // stop ahead wins over a nearer default: from 1 the answer is 5 and not 4. Past the last
        // explicit stop the multiples return, so 9.5 gives 12. With an interval of 0 the position
        // still advances by 1e-5, so a tab always moves forward.
        double at, previous, interval;
        const std::vector<TabStop>* stops;
        bool defaultOnly;
        double want;
        int kind;
    } cases[] = {
        {3.9, 3.9, 4.0, &none, false, 4.0, 0},  {4.0, 4.0, 4.0, &none, false, 8.0, 0},
        {0.0, 0.0, 4.0, &none, false, 4.0, 0},  {5.0, 3.0, 4.0, &none, false, 8.0, 0},
        {1.0, 1.0, 4.0, &stops, false, 5.0, 2}, {6.0, 6.0, 4.0, &stops, false, 9.0, 1},
        {9.5, 9.5, 4.0, &stops, false, 12.0, 0}, {1.0, 1.0, 4.0, &stops, true, 4.0, 0},
        {2.0, 2.0, 0.0, &none, false, 2.0 + 1e-5, 0},
    };
    for (const Case& k : cases)
    {
        // Starts at a value that is no kind, so a call that does not write it fails the check,
        // also for default stops, which must report 0.
        int kind = -1;
        EXPECT_NEAR(nextTabStop(k.at, k.previous, k.interval, *k.stops, k.defaultOnly, &kind), k.want, 1e-12)
            << k.at << " " << k.previous;
        EXPECT_EQ(kind, k.kind);
    }
}
} // namespace mtext_contents_test
