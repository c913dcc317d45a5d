// Drawing of multiline text through a geometry that records each text
// primitive, with glyph boxes of one text size per character: the contents
// read into plain lines, wrapped at the reference width, stacked by the line
// spacing and placed by the attachment in the text's own axes; the extents
// that zooming reads come from the same lines.

#include "../text/FixedBoxesMeasurer.h"
#include "MTextFixture.h"

#include <cmath>

#include "database/mtext/contents/WzMTextContents.h"

namespace mtext_draw_test
{
using curve_test::RecordingWorldDraw;
using text_test::kTextTestPi;

class MTextDrawTest : public mtext_test::MTextTest
{
protected:
    WzSmartPtr<WzDbMText> textOf(const char16_t* contents, double height)
    {
        WzSmartPtr<WzDbMText> p = newMText();
        p->setContents(WzString(contents));
        p->setTextHeight(height);
        p->setTextStyle(m_standard);
        return p;
    }
    text_test::FixedBoxesInUse m_boxes;
};

// A point of the text's plane from coordinates along its direction (u) and
// across it (v), computed here from the angle.
WzGePoint3d inPlane(const WzGePoint3d& at, double angle, double u, double v)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return WzGePoint3d(at.x + u * c - v * s, at.y + u * s + v * c, at.z);
}

struct PlacementCase
{
    const char* name;
    const char16_t* contents;
    double width;
    int attachment;
    double factor;
    // The expected lines: text, start along the direction, baseline across it.
    std::vector<std::pair<std::u16string, std::pair<double, double>>> lines;
};

TEST_F(MTextDrawTest, LinesAreWrappedStackedAndPlacedByTheAttachmentAlongTheDirection)
{
    // Text height 1, one unit per character; depth below the baseline 0.25.
    // Lines step down by 1 for the first and 5/3 x factor for each next one;
    // the block's height adds the last line's depth. The style counts as a
    // TrueType font: a line's ink starts (left), is centred (centre) or ends
    // (right) at the location.
    const double two = 1.0 + 5.0 / 3.0, blockTwo = two + 0.25;
    const PlacementCase cases[] = {
        {"one line, top left", u"abc", 0.0, 1, 1.0, {{u"abc", {0.0, -1.0}}}},
        {"paragraphs, middle centre",
         u"ab\\Pcdef",
         0.0,
         5,
         1.0,
         {{u"ab", {-1.0, blockTwo / 2 - 1.0}}, {u"cdef", {-2.0, blockTwo / 2 - two}}}},
        {"wrapped at the width, bottom right",
         u"aaa bbb cc",
         3.5,
         9,
         1.0,
         {{u"aaa", {-3.0, blockTwo + 5.0 / 3.0 - 1.0}},
          {u"bbb", {-3.0, blockTwo + 5.0 / 3.0 - two}},
          {u"cc", {-2.0, blockTwo + 5.0 / 3.0 - two - 5.0 / 3.0}}}},
        {"a word wider than the width keeps its line; spacing factor 2",
         u"abcdefgh ij",
         4.0,
         1,
         2.0,
         {{u"abcdefgh", {0.0, -1.0}}, {u"ij", {0.0, -1.0 - 10.0 / 3.0}}}},
        {"escapes read", u"\\~a\\\\b\\{\\U+00B0", 0.0, 1, 1.0, {{u"\u00A0a\\b{\u00B0", {0.0, -1.0}}}},
        {"empty paragraphs take their room", u"a\\P\\Pb", 0.0, 1, 1.0,
         {{u"a", {0.0, -1.0}}, {u"b", {0.0, -1.0 - 10.0 / 3.0}}}},
    };
    const WzGePoint3d at(3.5, -2.25, 1.5);
    const double angle = 0.4 * kTextTestPi + 0.1;
    for (const PlacementCase& k : cases)
    {
        SCOPED_TRACE(k.name);
        WzSmartPtr<WzDbMText> p = textOf(k.contents, 1.0);
        WzDbMTextImpl* r = rec(p.get());
        r->m_location = at;
        r->m_direction = WzGeVector3d(std::cos(angle), std::sin(angle), 0.0);
        r->m_width = k.width;
        r->m_attachment = std::uint8_t(k.attachment);
        r->m_lineSpacingFactor = k.factor;
        bool done = false;
        const auto prims = drawn(p.get(), &done);
        EXPECT_TRUE(done);
        ASSERT_EQ(prims.size(), k.lines.size());
        for (std::size_t i = 0; i < prims.size(); ++i)
        {
            EXPECT_EQ(prims[i].kind, "text");
            EXPECT_EQ(std::u16string(prims[i].text.chars(), std::size_t(prims[i].text.getLength())), k.lines[i].first);
            const WzGePoint3d want = inPlane(at, angle, k.lines[i].second.first, k.lines[i].second.second);
            EXPECT_NEAR(prims[i].points[0].x, want.x, 1e-9) << i;
            EXPECT_NEAR(prims[i].points[0].y, want.y, 1e-9) << i;
            EXPECT_NEAR(prims[i].points[0].z, want.z, 1e-9) << i;
            EXPECT_NEAR(prims[i].direction.x, std::cos(angle), 1e-12);
            EXPECT_NEAR(prims[i].direction.y, std::sin(angle), 1e-12);
            EXPECT_DOUBLE_EQ(prims[i].style.textSize(), 1.0);
        }
    }
}

TEST_F(MTextDrawTest, AnExtentsPassDrawsTheSameLines)
{
    // Zooming to extents measures what an extents pass draws: before
    // multiline text drew, a drawing of only such text had no extents.
    WzSmartPtr<WzDbMText> p = textOf(u"This a multiline text\\Pof two lines", 0.2);
    rec(p.get())->m_location = WzGePoint3d(7.33298, 14.1158, 0.0);
    RecordingWorldDraw wd;
    wd.ctx.pDb = m_pDb.get();
    wd.regen = kWzGiForExtents;
    EXPECT_TRUE(p->subWorldDraw(&wd));
    const auto display = drawn(p.get());
    ASSERT_EQ(wd.geometry_.prims.size(), 2u);
    ASSERT_EQ(display.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(wd.geometry_.prims[i].text, display[i].text);
        EXPECT_TRUE(wd.geometry_.prims[i].points[0].isEqualTo(display[i].points[0]));
    }
    EXPECT_NEAR(display[1].points[0].y, 14.1158 - 0.2 - 5.0 / 3.0 * 0.2, 1e-12);
}

TEST_F(MTextDrawTest, BadFieldsStillDrawFinitePrimitives)
{
    const double nan = std::nan("");
    WzSmartPtr<WzDbMText> p = textOf(u"ab\\Pcd", 1.0);
    WzDbMTextImpl* r = rec(p.get());
    r->m_location = WzGePoint3d(nan, 1.0, 0.0);
    r->m_direction = WzGeVector3d(0.0, 0.0, 0.0);
    r->m_normal = WzGeVector3d(nan, 0.0, 1.0);
    r->m_width = nan;
    r->m_lineSpacingFactor = nan;
    r->m_attachment = 42;
    const auto prims = drawn(p.get());
    ASSERT_EQ(prims.size(), 2u);
    for (const auto& prim : prims)
    {
        EXPECT_TRUE(std::isfinite(prim.points[0].x) && std::isfinite(prim.points[0].y) &&
                    std::isfinite(prim.points[0].z));
        EXPECT_FALSE(prim.direction.isZeroLength());
    }
    // An attachment outside 1..9 counts as top left; a bad location as the origin.
    EXPECT_NEAR(prims[0].points[0].y, -1.0, 1e-12);
    EXPECT_NEAR(prims[1].points[0].y, -1.0 - 5.0 / 3.0, 1e-12);
    // Codes cut short at the end of the contents end the text; a backslash
    // before what is no code stays.
    const auto plain = [](const std::u16string& contents) {
        return wzmtext::plainText(wzmtext::readContents(contents, wzmtext::TextProps(), wzmtext::ReadOptions()));
    };
    EXPECT_EQ(plain(u"ab\\fArial"), u"ab");
    EXPECT_EQ(plain(u"ab\\U+00"), u"ab\\U+00");
    EXPECT_EQ(plain(u"ab\\"), u"ab\\");
}
TEST_F(MTextDrawTest, FragmentsDrawInTheirOwnFormatWithTheirLines)
{
    // "Hi" twice as high in bold Arial, underlined; the rest in the text's
    // style; a fraction as its two parts with its bar; a colour of its own
    // only on its fragment.
    WzSmartPtr<WzDbMText> p = textOf(u"{\\fArial|b1;\\H2x;\\LHi}x\\S1/2;{\\C1;r}", 1.0);
    const auto prims = drawn(p.get());
    std::vector<std::string> kinds;
    std::vector<std::u16string> texts;
    for (const auto& prim : prims)
    {
        kinds.push_back(prim.kind);
        if (prim.kind == "text") texts.emplace_back(prim.text.chars(), std::size_t(prim.text.getLength()));
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"text", "polyline", "text", "text", "polyline", "text", "text"}));
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Hi", u"x", u"1", u"2", u"r"}));
    ASSERT_EQ(prims.size(), 7u);
    EXPECT_DOUBLE_EQ(prims[0].style.textSize(), 2.0);
    EXPECT_FALSE(prims[0].style.isUnderlined());
    EXPECT_EQ(std::u16string(prims[0].style.typeface().chars(), std::size_t(prims[0].style.typeface().getLength())),
              u"Arial");
    EXPECT_DOUBLE_EQ(prims[2].style.textSize(), 1.0);
    // The underline runs under "Hi" at the underline level of its height.
    EXPECT_NEAR(prims[1].points[0].y, prims[0].points[0].y - 0.4, 1e-12);
    EXPECT_NEAR(prims[1].points[1].x - prims[1].points[0].x, 4.0, 1e-12);
    // The bar lies between the fraction's parts.
    EXPECT_GT(prims[3].points[0].y, prims[4].points[0].y);
    EXPECT_LT(prims[5].points[0].y, prims[4].points[0].y);
}
} // namespace mtext_draw_test
