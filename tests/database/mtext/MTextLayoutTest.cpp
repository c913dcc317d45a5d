// The layout of multiline text against glyph boxes of one text size per
// character (FixedBoxesMeasurer.h; a style without a shape file counts as a
// TrueType font: ink from -0.05, heights -0.25 to 1 text size): wrapping,
// tabs, indents, alignment, line spacing, stacks, attachment and the plane.

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <string>
#include <thread>

#include "../text/FixedBoxesMeasurer.h"
#include "database/mtext/contents/WzMTextContents.h"
#include "database/mtext/layout/WzMTextLayoutEngine.h"
#include "database/mtext/layout/WzMTextLines.h"

namespace mtext_layout_test
{
using namespace wzmtext;

class MTextLayoutTest : public ::testing::Test
{
protected:
    std::vector<TextFragment> layout(const std::u16string& contents, double width = 0.0, int attachment = 1,
                                     LayoutData* pData = nullptr)
    {
        LayoutData local;
        LayoutData& data = pData ? *pData : local;
        data.width = width;
        data.textHeight = data.textHeight == 0.2 ? 1.0 : data.textHeight;
        data.attachment = attachment;
        WzGiTextStyle style;
        std::vector<TextFragment> out;
        layoutMText(data, WzString(contents.data(), int(contents.size())), style, nullptr, out);
        return out;
    }
    // The fragments with text: text, x, y.
    struct Placed
    {
        std::u16string text;
        double x, y;
    };
    static std::vector<Placed> texts(const std::vector<TextFragment>& out)
    {
        std::vector<Placed> got;
        for (const TextFragment& f : out)
            if (!f.text.empty()) got.push_back({f.text, f.position.x, f.position.y});
        return got;
    }
    static void expectPlaced(const std::vector<TextFragment>& out, const std::vector<Placed>& want)
    {
        const auto got = texts(out);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].text, want[i].text) << i;
            EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
        }
    }
    text_test::FixedBoxesInUse m_boxes;
};

constexpr double kStep = 5.0 / 3.0;  // baseline to baseline at height 1, factor 1

// Texts laid out alike one after another (a table's cells) share one style
// for their fragments; a fragment written to gets a style of its own and
// the others keep theirs, and a fragment of another size never shares.
TEST_F(MTextLayoutTest, FragmentsLaidOutAlikeShareOneStyleUntilOneIsWritten)
{
    const auto firstText = [](const std::vector<TextFragment>& out) -> const TextFragment& {
        for (const TextFragment& f : out)
            if (!f.text.empty()) return f;
        ADD_FAILURE() << "no text";
        return out.front();
    };
    const std::vector<TextFragment> a = layout(u"cell 1/2");
    const std::vector<TextFragment> b = layout(u"cell 3/4");
    const TextFragment& fa = firstText(a);
    const TextFragment& fb = firstText(b);
    EXPECT_EQ(&fa.style.get(), &fb.style.get());
    const std::vector<TextFragment> big = layout(u"\\H2x;cell");
    const TextFragment& fbig = firstText(big);
    EXPECT_NE(&fbig.style.get(), &fa.style.get());
    EXPECT_DOUBLE_EQ(fbig.style->textSize(), 2.0 * fa.style->textSize());

    TextFragment written = fa;
    EXPECT_EQ(&written.style.get(), &fa.style.get());
    written.style.edit().setUnderlined(true);
    EXPECT_NE(&written.style.get(), &fa.style.get());
    EXPECT_TRUE(written.style->isUnderlined());
    EXPECT_FALSE(fa.style->isUnderlined());
    EXPECT_FALSE(fb.style->isUnderlined());

    // An underlined run draws its line apart: its style has no underline,
    // and the plain run after it has the plain style.
    const std::vector<TextFragment> lined = layout(u"\\Lunder\\l plain");
    bool underlined = false, plain = false;
    for (const TextFragment& f : lined)
    {
        if (f.text.empty()) continue;
        EXPECT_FALSE(f.style->isUnderlined()) << std::string(f.text.begin(), f.text.end());
        underlined = underlined || f.underlined;
        if (!f.underlined) plain = plain || f.style->isSameAs(fa.style);
    }
    EXPECT_TRUE(underlined);
    EXPECT_TRUE(plain);
}

// A text laid out on one thread may be drawn on another, whose draw writes
// its fragments' styles (the character set of their text, fonts loaded):
// the writes stay in the drawn fragment, though the thread that laid it out
// goes on sharing its last style with the next alike fragments meanwhile.
TEST_F(MTextLayoutTest, AFragmentWrittenOnAnotherThreadLeavesTheLayingThreadsFragmentsAlone)
{
    const auto firstText = [](const std::vector<TextFragment>& out) {
        for (const TextFragment& f : out)
            if (!f.text.empty()) return f;
        ADD_FAILURE() << "no text";
        return TextFragment();
    };
    std::promise<TextFragment> laidOut;
    std::promise<void> writing, laidOutAgain;
    TextFragment later;
    std::thread laying([&] {
        TextFragment first = firstText(layout(u"cell 1/2"));
        laidOut.set_value(std::move(first));
        writing.get_future().wait();
        later = firstText(layout(u"cell 3/4"));
        laidOutAgain.set_value();
    });
    // The draw takes the style to write, the laying thread lays out an
    // alike text, then the draw writes.
    TextFragment drawn = laidOut.get_future().get();
    WzGiTextStyle& written = drawn.style.edit();
    writing.set_value();
    laidOutAgain.get_future().wait();
    written.setFont(WzString(u"Arial"), false, false, 204, 34);
    written.setUnderlined(true);
    laying.join();
    EXPECT_TRUE(drawn.style->isUnderlined());
    EXPECT_EQ(drawn.style->typeface(), WzString(u"Arial"));
    EXPECT_FALSE(later.style->isUnderlined());
    EXPECT_TRUE(later.style->typeface().isEmpty());
    EXPECT_TRUE(firstText(layout(u"cell 5/6")).style->isSameAs(later.style));
}

TEST_F(MTextLayoutTest, LinesWrapAtBlanksAgainstTheWidth)
{
    struct Case
    {
        const char* what;
        std::u16string contents;
        double width;
        bool breakLong;
        std::vector<Placed> lines;
    } cases[] = {
        {"no width: one line", u"aaa bbb ccc", 0.0, false, {{u"aaa bbb ccc", 0, -1}}},
        {"wrapped; blanks end the line they break", u"aaa bbb cc", 3.5, false,
         {{u"aaa", 0, -1}, {u"bbb", 0, -1 - kStep}, {u"cc", 0, -1 - 2 * kStep}}},
        {"ten times the width: no wrapping", u"aaa bbb", 0.09, false, {{u"aaa bbb", 0, -1}}},
        {"a long word takes a line alone", u"abcdefgh ij", 4.0, false, {{u"abcdefgh", 0, -1}, {u"ij", 0, -1 - kStep}}},
        {"a long word broken between characters", u"abcdefgh ij", 4.0, true,
         {{u"abcd", 0, -1}, {u"efgh", 0, -1 - kStep}, {u"ij", 0, -1 - 2 * kStep}}},
        {"a line feed after a wrapped line adds no line", u"aaa bbb\ncc", 3.5, false,
         {{u"aaa", 0, -1}, {u"bbb", 0, -1 - kStep}, {u"cc", 0, -1 - 2 * kStep}}},
        {"empty paragraphs take their room", u"a\\P\\Pb", 0.0, false, {{u"a", 0, -1}, {u"b", 0, -1 - 2 * kStep}}},
        {"a hanging indent", u"\\pi-1,l1;aa bb cc", 3.0, false,
         {{u"aa", 0, -1}, {u"bb", 1, -1 - kStep}, {u"cc", 1, -1 - 2 * kStep}}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        LayoutData data;
        data.breakLongWords = k.breakLong;
        const auto out = layout(k.contents, k.width, 1, &data);
        expectPlaced(out, k.lines);
        // No laid-out line is wider than the width unless one word is.
        if (k.width > 0.0 && k.breakLong)
        {
            for (const auto& p : texts(out))
            {
                EXPECT_LE(double(p.text.size()), k.width);
            }
        }
    }
}

TEST_F(MTextLayoutTest, AVeryLongWordBreaksIntoFullLinesWithFewMeasurements)
{
    LayoutData data;
    data.breakLongWords = true;
    const std::u16string word(5001, u'w');
    const int before = m_boxes.boxes.calls;
    const auto got = texts(layout(word + u" end", 4.0, 1, &data));
    const int calls = m_boxes.boxes.calls - before;
    ASSERT_EQ(got.size(), 1252u);
    for (std::size_t i = 0; i + 2 < got.size(); ++i) EXPECT_EQ(got[i].text.size(), 4u) << i;
    EXPECT_EQ(got[1250].text, u"w");
    EXPECT_EQ(got[1251].text, u"end");
    // A handful of measurements per piece, not one per character left.
    EXPECT_LT(calls, 1251 * 8);
}

TEST_F(MTextLayoutTest, LongWordPiecesStayBoundedInMemoryAndCount)
{
    // One character a line: every piece is a copy of the word's fragment,
    // and a piece must not keep the whole word's characters.
    LayoutData data;
    data.breakLongWords = true;
    data.width = 1.05;
    data.textHeight = 1.0;
    WzGiTextStyle style;
    style.setTextSize(1.0);
    TextProps base;
    base.style = style;
    const std::u16string word(3000, u'w');
    ContentsReading reading = readContents(word, base, ReadOptions());
    const std::size_t read = reading.fragments.size();
    buildParagraphs(nullptr, data, reading.fragments, reading.paragraphs);
    ASSERT_GT(reading.fragments.size(), read + 2000);
    for (std::size_t i = read; i < reading.fragments.size(); ++i)
        ASSERT_LT(reading.fragments[i].text.capacity(), 64u) << i;

    // Past the fragment limit the rest of the word stays one piece, with
    // every character kept.
    reading = readContents(std::u16string(kMaxFragments + 5000, u'w'), base, ReadOptions());
    buildParagraphs(nullptr, data, reading.fragments, reading.paragraphs);
    EXPECT_LE(reading.fragments.size() - read, kMaxFragments + 1);
    std::size_t kept = 0;
    for (std::size_t i = read; i < reading.fragments.size(); ++i) kept += reading.fragments[i].text.size();
    EXPECT_EQ(kept, kMaxFragments + 5000);
}

TEST_F(MTextLayoutTest, TabsGoToTheirStops)
{
    struct Case
    {
        const char* what;
        std::u16string contents;
        double x;
    } cases[] = {
        // The ink of "abc" ends at the stop (ink from -0.05: width 3.05).
        {"right stop at 10", u"\\pxtr10;\tabc", 10.0 - 3.05 + 0.05},
        {"centre stop at 10", u"\\pxtc10;\tabc", 10.0 - 3.05 / 2 + 0.05},
        {"left stop at 10", u"\\pxt10;\tabc", 10.0 + 0.05},
        {"default stops: 4 height units", u"ab\tc", 4.0 + 0.05},
        {"a second default stop", u"abcd\tc", 8.0 + 0.05},
        // The words after the tab up to the line's end align together.
        {"right stop at 10 before two words", u"\\pxtr10;\tab cd", 10.0 - 5.05 + 0.05},
        {"decimal stop at the point", u"\\pxtD.10;\t12.5", 10.0 - 2.0 + 0.05},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        const auto got = texts(layout(k.contents));
        ASSERT_FALSE(got.empty());
        EXPECT_NEAR(got.back().x, k.x, 1e-9);
        EXPECT_NEAR(got.back().y, -1.0, 1e-12);
    }
}

TEST_F(MTextLayoutTest, LineSpacingAndActualSize)
{
    struct Case
    {
        const char* what;
        std::u16string contents;
        int style;
        double factor, height, secondBaseline;
    } cases[] = {
        // At least: first baseline at the ascent, the next 5/3 h lower; the
        // height adds the last line's depth.
        {"at least", u"a\\Pb", 1, 1.0, 1.0 + kStep + 0.25, -1 - kStep},
        {"exactly: two lines give 3 h", u"a\\Pb", 2, 1.0, 3.0, -1 - kStep},
        {"factor 2", u"a\\Pb", 1, 2.0, 1.0 + 10.0 / 3.0 + 0.25, -1 - 10.0 / 3.0},
        {"paragraph spacing exactly 2", u"\\pxse2;a\\Pb", 1, 1.0, 2.0 + 2 * 2.0 / 3 + 2.0 + 2 * 2.0 / 3, -2 - 4.0 / 3 - 2},
        // The next baseline: a third of h, the gap below the taller line (2/3)
        // and the own ascent.
        {"a taller line pushes the next down", u"{\\H2x;A}\\Pb", 1, 1.0, 2.0 + 2.0 + 0.25, -4.0},
        {"an empty last line does not count", u"a\nb\n", 1, 1.0, 1.0 + kStep, -1 - kStep},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        LayoutData data;
        data.lineSpacingStyle = k.style;
        data.lineSpacingFactor = k.factor;
        const auto out = layout(k.contents, 0.0, 1, &data);
        EXPECT_NEAR(data.actualHeight, k.height, 1e-9);
        const auto got = texts(out);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_NEAR(got[1].y, k.secondBaseline, 1e-9);
        EXPECT_NEAR(data.actualWidth, k.contents.find(u"\\H") != std::u16string::npos ? 2.0 : 1.0, 1e-9);
    }
}

TEST_F(MTextLayoutTest, AttachmentAnchorsTheBlockAndParagraphsAlign)
{
    const double block = 1.0 + kStep + 0.25;
    struct Case
    {
        const char* what;
        std::u16string contents;
        int attachment;
        double width;
        std::vector<Placed> lines;
    } cases[] = {
        {"middle centre", u"ab\\Pcdef", 5, 0.0, {{u"ab", -1.0, block / 2 - 1}, {u"cdef", -2.0, block / 2 - 1 - kStep}}},
        {"bottom right", u"ab\\Pcdef", 9, 0.0, {{u"ab", -2.0, block - 1}, {u"cdef", -4.0, block - 1 - kStep}}},
        {"a centred paragraph in a left block", u"\\pxqc;ab", 1, 10.0, {{u"ab", 5.0 - 1.0, -1}}},
        {"a right paragraph in a centred block", u"\\pxqr;ab", 2, 10.0, {{u"ab", 5.0 - 2.0, -1}}},
        {"a right indent in a right block", u"\\pxr2;ab", 3, 10.0, {{u"ab", -2.0 - 2.0, -1}}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        expectPlaced(layout(k.contents, k.width, k.attachment), k.lines);
    }
}

TEST_F(MTextLayoutTest, JustifiedAndDistributedLinesFillTheWidth)
{
    struct Case
    {
        const char* what;
        std::u16string contents;
        double width;
        std::vector<Placed> lines;
    } cases[] = {
        // "aa bb" has ink 5 in 7: its one blank takes 2 more; the last line
        // of the paragraph stays left aligned.
        {"justified", u"\\pxqj;aa bb cc dd", 7.0, {{u"aa ", 0, -1}, {u"bb", 5, -1}, {u"cc dd", 0, -1 - kStep}}},
        {"distributed", u"\\pxqd;abc", 5.0, {{u"a", 0, -1}, {u"b", 2, -1}, {u"c", 4, -1}}},
        {"one distributed character is centred", u"\\pxqd;a", 5.0, {{u"a", 2, -1}}},
        {"a justified line without blanks stays left", u"\\pxqj;abc def", 3.5, {{u"abc", 0, -1}, {u"def", 0, -1 - kStep}}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        expectPlaced(layout(k.contents, k.width), k.lines);
    }
}

TEST_F(MTextLayoutTest, FormatsMakeFragmentsAndEqualFormatsMerge)
{
    const auto out = layout(u"{\\C1;red} blue {\\A1;\\H0.5x;up}\\Lunder  ");
    const auto got = texts(out);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].text, u"red");
    EXPECT_EQ(got[1].text, u" blue ");
    EXPECT_EQ(got[2].text, u"up");
    EXPECT_EQ(got[3].text, u"under");
    EXPECT_EQ(out[0].color.color(), 0xC3000001u);
    EXPECT_EQ(out[1].color.color(), kEntityColor);
    // "\A1" centres the half-height run on the line's height.
    EXPECT_NEAR(got[2].y, -1.0 + (1.0 - 0.5) / 2, 1e-12);
    EXPECT_NEAR(got[2].x, 3.0 + 6.0, 1e-12);
    // The underline stops at the last character, not at the blanks.
    const TextFragment& u = out.back().text.empty() ? out[out.size() - 2] : out.back();
    EXPECT_TRUE(u.underlined);
    EXPECT_FALSE(u.style->isUnderlined());
    EXPECT_NEAR(u.linePoints().underlineEnd.x - u.linePoints().underlineStart.x, 5.0, 1e-12);
    EXPECT_NEAR(u.linePoints().underlineStart.y, got[3].y - 0.2, 1e-12);
    EXPECT_TRUE(out.back().lineBreak);
}

TEST_F(MTextLayoutTest, StackedFractionsSplitIntoTwoPartsWithTheirBar)
{
    const auto out = layout(u"a\\S1/22;b");
    ASSERT_GE(out.size(), 4u);
    const TextFragment &upper = out[1], &lower = out[2];
    EXPECT_TRUE(upper.isStackTop);
    EXPECT_TRUE(lower.isStackBottom);
    EXPECT_EQ(upper.text, u"1");
    EXPECT_EQ(lower.text, u"22");
    // Halves of height 1.25 each: the bar half their sum above the line's
    // baseline, the lower half a sixth of h below it, the upper a sixth above
    // the bar.
    const double bar = lower.position.y + 1.0 / 6.0 + 1.25;
    EXPECT_TRUE(upper.hasBar);
    EXPECT_NEAR(upper.linePoints().barStart.y, bar, 1e-12);
    EXPECT_NEAR(upper.linePoints().barEnd.y, bar, 1e-12);
    EXPECT_NEAR(upper.position.y, bar + 1.0 / 6.0, 1e-12);
    EXPECT_NEAR(out[0].position.y - lower.position.y, 1.0 / 6.0, 1e-12);
    // The bar spans the wider half; the narrower half is centred on it.
    EXPECT_NEAR(upper.linePoints().barEnd.x - upper.linePoints().barStart.x, 2.05, 1e-12);
    EXPECT_NEAR(upper.position.x - upper.linePoints().barStart.x, (2.05 - 1.05) / 2 + 0.05, 1e-12);
    // The text after the fraction starts after its advance.
    EXPECT_EQ(out[3].text, u"b");
    EXPECT_NEAR(out[3].position.x, upper.linePoints().barStart.x + 2.05, 1e-12);

    const auto diagonal = layout(u"\\S1#2;");
    ASSERT_GE(diagonal.size(), 2u);
    const TextFragment& d = diagonal[0];
    EXPECT_TRUE(d.hasBar);
    EXPECT_NEAR(std::atan2(d.linePoints().barEnd.y - d.linePoints().barStart.y,
                           d.linePoints().barEnd.x - d.linePoints().barStart.x),
                0.959931, 1e-9);
    EXPECT_NEAR(std::hypot(d.linePoints().barEnd.y - d.linePoints().barStart.y,
                           d.linePoints().barEnd.x - d.linePoints().barStart.x),
                2.0, 1e-9);
}

TEST_F(MTextLayoutTest, TheBlockIsCarriedIntoTheTextsPlane)
{
    const double angle = 2.3;
    LayoutData data;
    data.location = WzGePoint3d(3.0, -2.0, 1.5);
    data.direction = WzGeVector3d(std::cos(angle), std::sin(angle), 0.0);
    const auto out = layout(u"ab\\Pc", 0.0, 1, &data);
    const auto got = texts(out);
    ASSERT_EQ(got.size(), 2u);
    const double v = -1.0 - kStep;
    EXPECT_NEAR(got[1].x, 3.0 - v * std::sin(angle), 1e-12);
    EXPECT_NEAR(got[1].y, -2.0 + v * std::cos(angle), 1e-12);
    EXPECT_NEAR(data.xAxis.x, std::cos(angle), 1e-12);

    // Hostile placement data stays finite.
    LayoutData bad;
    const double nan = std::nan("");
    bad.location = WzGePoint3d(nan, 1.0, 0.0);
    bad.direction = WzGeVector3d(0.0, 0.0, 0.0);
    bad.normal = WzGeVector3d(nan, 0.0, 1.0);
    bad.lineSpacingFactor = nan;
    bad.attachment = 42;
    bad.textHeight = nan;
    const auto safe = layout(u"ab\\Pcd\\S1/2;", nan, 42, &bad);
    for (const TextFragment& f : safe)
        for (const WzGePoint3d& p : {f.position, f.linePoints().barStart, f.linePoints().barEnd})
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_TRUE(std::isfinite(bad.actualHeight) && std::isfinite(bad.actualWidth));
}
} // namespace mtext_layout_test

namespace mtext_layout_test
{
// Contents written again from the layout, in the full and the simple form
// (one blank is one text size wide).
TEST_F(MTextLayoutTest, ContentsRebuiltFromTheLayoutReadBackToTheSameLines)
{
    struct Case
    {
        const char16_t* contents;
        const char16_t* full;
        const char16_t* simple;
    };
    const Case cases[] = {
        {u"ab\\Pcd", u"ab\\Pcd", u"ab\\Pcd"},
        {u"{\\Lab} cd", u"{\\Lab} cd", u"{\\Lab} cd"},
        {u"a\\\\b", u"a\\\\b", u"a\\\\b"},
        {u"\\pi2;x", u"\\pi2,l0;x", u"  x"},  // the full form writes the paragraph's own code
        {u"\\pi2;x\\P\\pi0;y", u"\\pi2,l0;x\\P\\pi0,l0;y", u"  x\\Py"},
        {u"a\tb", u"a\tb", u"a   b"},
        {u"x\\S1/2;", u"x{\\S1/2;}", u"x{\\S1/2;}"},
    };
    for (const Case& c : cases)
        for (const bool simple : {false, true})
        {
            LayoutData data;
            data.textHeight = 1.0;
            TextProps base;
            base.style.setTextSize(1.0);
            const WzString rebuilt =
                rebuildMTextContents(data, WzString(c.contents), base, nullptr, simple);
            EXPECT_EQ(std::u16string(rebuilt.chars(), std::size_t(rebuilt.getLength())),
                      std::u16string(simple ? c.simple : c.full))
                << (simple ? "simple, case " : "full, case ") << (&c - cases);
            // Laid out again, the rebuilt text has the original's size.
            LayoutData again, original;
            again.textHeight = original.textHeight = 1.0;
            layout(std::u16string(rebuilt.chars(), std::size_t(rebuilt.getLength())), 0.0, 1, &again);
            layout(c.contents, 0.0, 1, &original);
            EXPECT_NEAR(again.actualHeight, original.actualHeight, 1e-9) << simple;
        }
}
} // namespace mtext_layout_test

namespace mtext_layout_test
{
TEST_F(MTextLayoutTest, RebuiltLinesRightOfTheBlocksLeftEdgeGetAnIndent)
{
    // Top centre: the widest line (4) sets the block; "ab" starts 1 right
    // of its left edge.
    for (const bool simple : {false, true})
    {
        LayoutData data;
        data.textHeight = 1.0;
        data.width = 10.0;
        data.attachment = 2;
        TextProps base;
        base.style.setTextSize(1.0);
        const WzString rebuilt = rebuildMTextContents(data, WzString(u"abcd\\Pab"), base, nullptr, simple);
        EXPECT_EQ(std::u16string(rebuilt.chars(), std::size_t(rebuilt.getLength())),
                  std::u16string(simple ? u"abcd\\P ab" : u"abcd\\P\\pi1;ab"));
        EXPECT_NEAR(data.actualWidth, 4.0, 1e-9);
    }
}
} // namespace mtext_layout_test
