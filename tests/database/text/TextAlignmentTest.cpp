// Alignment of single-line text against a measurer with fixed glyph boxes
// (FixedBoxesMeasurer.h).

#include "TextFixture.h"

#include <cmath>

#include "geometry/base/WzGeTolerance.h"

#include "FixedBoxesMeasurer.h"
#include "gi/WzGiTextStyle.h"

namespace text_alignment_test
{
using text_test::kTextTestPi;
using text_test::TextTest;

using text_test::FixedBoxes;

// Puts a measurer with known glyph boxes in place for each test, so that the expected positions
// can be worked out by hand. The styles cover the cases that alignment tells apart: a TrueType
// face, a shape font and vertical writing.
class TextAlignmentTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        // The measurer is a setting outside the fixture, so the previous one is kept and put back
        // in TearDown. Otherwise the setting would still point to m_boxes after the fixture is
        // gone.
        m_pPrevious = setTextMeasurer(&m_boxes);
        const auto pRecord = checkedCast<WzDbTextStyleTableRecord>(wzDbCreate_AcDbTextStyleTableRecord().get());
        // Naming a typeface makes this a TrueType style, while the shape style below names a font
        // file instead. The character set is 0, which the Arabic test at the end relies on.
        pRecord->setFont(WzString(u"Sans"), false, false, 0, 0);
        m_trueType = addSymbolRecord(m_pDb->textStyleTableId(), pRecord.get(), WzString(u"TT"));
        const auto pVertical = checkedCast<WzDbTextStyleTableRecord>(wzDbCreate_AcDbTextStyleTableRecord().get());
        pVertical->setIsVertical(true);
        m_vertical = addSymbolRecord(m_pDb->textStyleTableId(), pVertical.get(), WzString(u"V"));
        const auto pShape = checkedCast<WzDbTextStyleTableRecord>(wzDbCreate_AcDbTextStyleTableRecord().get());
        pShape->setFileName(WzString(u"txt"));
        m_shape = addSymbolRecord(m_pDb->textStyleTableId(), pShape.get(), WzString(u"Shape"));
    }
    void TearDown() override
    {
        setTextMeasurer(m_pPrevious);
        TextTest::TearDown();
    }
    // Makes a text with alignment point (10, 20) whose position is a marker, (-99, -99). A test
    // can thus tell a position that was worked out from one left alone. For h, 0 is left, 1
    // center, 2 right, 3 aligned, 4 middle and 5 fit; for v, 0 is baseline, 1 bottom, 2 middle and
    // 3 top. The text comes back still open for write.
    WzDbTextPtr justified(const char16_t* text, int h, int v, const WzDbObjectId& style, double size = 2.0)
    {
        WzDbTextPtr p = newText();
        p->setTextString(WzString(text));
        p->setHeight(size);
        p->setTextStyle(style);
        p->setHorizontalMode(h);
        p->setVerticalMode(v);
        p->setAlignmentPoint(WzGePoint3d(10.0, 20.0, 0.0));
        p->setPosition(WzGePoint3d(-99.0, -99.0, 0.0));
        return p;
    }
    static void expectAt(const WzDbText* p, double x, double y, const char* what)
    {
        const WzGePoint3d at = p->position();
        EXPECT_NEAR(at.x, x, 1e-12) << what;
        EXPECT_NEAR(at.y, y, 1e-12) << what;
    }

    FixedBoxes m_boxes;
    const WzDbTextMeasurer* m_pPrevious = nullptr;
    WzDbObjectId m_trueType, m_vertical, m_shape;
};

// Size 2: "AB" has advance 4, a shape-font box [0.2, 3.8], a TrueType box
// [-0.1, 4].
TEST_F(TextAlignmentTest, HorizontalModesUseAdvanceOrBoxByFontAndTrailingSpace)
{
    struct Case
    {
        const char* what;
        const char16_t* text;
        int h, v;
        bool trueType;
        // The expected position is the alignment point less the offset of the justified spot in
        // the text. Right "AB" in the shape font ends at its box edge, 10 - 3.8 = 6.2. With a
        // trailing space, which no box shows, the advance of three characters counts, 10 - 6 = 4.
        // Vertically the box runs from -0.5 to 2, so bottom gives 20.5 and top 18.
        double x, y;
    } cases[] = {
        {"right AB shape", u"AB", 2, 0, false, 10.0 - 3.8, 20.0},
        {"right AB_ shape", u"AB ", 2, 0, false, 10.0 - 6.0, 20.0},
        {"right AB truetype", u"AB", 2, 0, true, 10.0 - 4.0, 20.0},
        {"center AB shape", u"AB", 1, 0, false, 10.0 - (3.8 + 0.2) / 2.0, 20.0},
        {"center AB_ shape", u"AB ", 1, 0, false, 10.0 - 3.0, 20.0},
        {"center AB truetype (min.x < 0)", u"AB", 1, 0, true, 10.0 - (4.0 - 0.1) / 2.0, 20.0},
        {"middle AB shape", u"AB", 4, 0, false, 10.0 - 2.0, 20.0 - (-0.5 + 2.0) / 2.0},
        {"top left", u"AB", 0, 3, false, 10.0, 20.0 - 2.0},
        {"middle left", u"AB", 0, 2, false, 10.0, 20.0 - 1.0},
        {"bottom left", u"AB", 0, 1, false, 10.0, 20.0 + 0.5},
        {"top right", u"AB", 2, 3, false, 10.0 - 3.8, 18.0},
    };
    for (const Case& c : cases)
    {
        const WzDbTextPtr p = justified(c.text, c.h, c.v, c.trueType ? m_trueType : m_shape);
        p->adjustAlignment(m_pDb.get());
        expectAt(p.get(), c.x, c.y, c.what);
    }
}

TEST_F(TextAlignmentTest, OffsetsTurnWithTheRotationAndFlipWithTheMirrors)
{
    // Bottom-left: the position lies the descent above the alignment point,
    // turned by the rotation.
    const WzDbTextPtr p = justified(u"AB", 0, 1, m_shape);
    // Unturned, the offset would be (0, 0.5). A quarter turn makes it (-0.5, 0), so the position
    // is (9.5, 20).
    p->setRotation(kTextTestPi / 2.0);
    p->adjustAlignment(m_pDb.get());
    expectAt(p.get(), 10.0 - 0.5, 20.0, "bottom left at 90");
    // Right, backward: the offset points the other way.
    const WzDbTextPtr q = justified(u"AB", 2, 0, m_shape);
    q->setMirroredInX(true);
    q->adjustAlignment(m_pDb.get());
    expectAt(q.get(), 10.0 + 3.8, 20.0, "backward right");
    // Top, upside down.
    const WzDbTextPtr r = justified(u"AB", 0, 3, m_shape);
    r->setMirroredInY(true);
    r->adjustAlignment(m_pDb.get());
    expectAt(r.get(), 10.0, 22.0, "upside-down top");
}

TEST_F(TextAlignmentTest, LeftBaselineResetsTheAlignmentPointOnly)
{
    const WzDbTextPtr p = justified(u"AB", 0, 0, m_shape);
    // The elevation is set so that the reset alignment point can be seen to take its z from it,
    // rather than becoming the plain origin.
    rec(p.get())->m_elevation = 4.0;
    p->adjustAlignment(m_pDb.get());
    EXPECT_TRUE(p->alignmentPoint().isEqualTo(WzGePoint3d(0.0, 0.0, 4.0)));
    expectAt(p.get(), -99.0, -99.0, "left");
    // A left baseline text starts at its position, so nothing has to be measured.
    EXPECT_EQ(m_boxes.calls, 0);
}

TEST_F(TextAlignmentTest, AlignedAndFitTakeRotationAndSizeFromBothPoints)
{
    // "ABCDE": advance 5 at size 1.
    const WzDbTextPtr p = justified(u"ABCDE", 3, 0, m_trueType, 7.0);
    p->setPosition(WzGePoint3d(0.0, 0.0, 0.0));
    p->setAlignmentPoint(WzGePoint3d(10.0, 0.0, 0.0));
    // The height 7 and the width factor 3 are there to be overwritten. Aligned text sets the width
    // factor to 1 and scales the height until the advance fills the distance: 10 / 5 = 2.
    p->setWidthFactor(3.0);
    p->adjustAlignment(m_pDb.get());
    EXPECT_EQ(p->rotation(), 0.0);
    EXPECT_EQ(p->widthFactor(), 1.0);
    EXPECT_NEAR(p->height(), 2.0, 1e-15);
    expectAt(p.get(), 0.0, 0.0, "aligned keeps its position");

    const WzDbTextPtr b = justified(u"ABCDE", 3, 0, m_trueType, 7.0);
    b->setPosition(WzGePoint3d(0.0, 0.0, 0.0));
    b->setAlignmentPoint(WzGePoint3d(10.0, 0.0, 0.0));
    // A backward text runs against its direction, so it has to be turned by half a circle to run
    // from its position to the alignment point.
    b->setMirroredInX(true);
    b->adjustAlignment(m_pDb.get());
    EXPECT_NEAR(b->rotation(), kTextTestPi, 1e-15);

    // Fit along a diagonal: the width factor spreads the advance at the height.
    const WzDbTextPtr f = justified(u"ABCDE", 5, 0, m_trueType, 1.0);
    // The points are (6, 8) apart, a distance of 10. The height stays 1, so the advance of 5 needs
    // a width factor of 2. Aligned text would change the height instead.
    f->setPosition(WzGePoint3d(1.0, 1.0, 0.0));
    f->setAlignmentPoint(WzGePoint3d(7.0, 9.0, 0.0));
    f->adjustAlignment(m_pDb.get());
    EXPECT_NEAR(f->rotation(), std::atan2(8.0, 6.0), 1e-15);
    EXPECT_NEAR(f->widthFactor(), 10.0 / 5.0, 1e-15);
    EXPECT_EQ(f->height(), 1.0);

    // Fit with both points equal: rotation 0, width 1, height kept.
    const WzDbTextPtr e = justified(u"ABCDE", 5, 0, m_trueType, 2.0);
    e->setRotation(1.0);
    e->setWidthFactor(0.5);
    // This is the alignment point that justified() set, so there is neither a direction nor a
    // distance. A width factor worked out from the distance would be 0, hence the fixed values.
    e->setPosition(WzGePoint3d(10.0, 20.0, 0.0));
    e->adjustAlignment(m_pDb.get());
    EXPECT_EQ(e->rotation(), 0.0);
    EXPECT_EQ(e->widthFactor(), 1.0);
    EXPECT_EQ(e->height(), 2.0);
}

// In a vertical style x stays on the alignment point and only y moves. Center goes down by the
// middle of the glyph box, (-0.5 + 2) / 2 = 0.75, and right by twice that, 1.5.
TEST_F(TextAlignmentTest, VerticalStylesCentreOnTheGlyphHeight)
{
    const WzDbTextPtr p = justified(u"AB", 0, 2, m_vertical);
    p->adjustAlignment(m_pDb.get());
    expectAt(p.get(), 10.0, 20.0, "vertical left middle sits on its alignment point");
    const WzDbTextPtr c = justified(u"AB", 1, 0, m_vertical);
    c->adjustAlignment(m_pDb.get());
    expectAt(c.get(), 10.0, 20.0 - (-0.5 + 2.0) / 2.0, "vertical center");
    const WzDbTextPtr r = justified(u"AB", 2, 0, m_vertical);
    r->adjustAlignment(m_pDb.get());
    expectAt(r.get(), 10.0, 20.0 - 1.5, "vertical right");
}

TEST_F(TextAlignmentTest, ModesOutOfRangeAndMissingDatabases)
{
    // The horizontal modes end at 5. With mode 6 the marker position stays and no error is raised.
    const WzDbTextPtr p = justified(u"AB", 6, 0, m_standard);
    p->adjustAlignment(m_pDb.get());
    expectAt(p.get(), -99.0, -99.0, "mode 6");
    // This text was never added to a database and none is passed in, so there is nowhere to look
    // up its style.
    const WzDbTextPtr loose = WzDbText::createObject();
    loose->setHorizontalMode(2);
    EXPECT_EQ(text_test::thrownCode([&] { loose->adjustAlignment(nullptr); }), eNoDatabase);
}

TEST_F(TextAlignmentTest, ClosingAChangedTextAlignsIt)
{
    WzDbObjectId id;
    {
        // The text is never aligned by hand. Leaving the inner scope releases the last pointer and
        // closes it, and that has to replace the marker position. The id outlives the scope so
        // that the text can be opened again.
        const WzDbTextPtr p = justified(u"AB", 2, 0, m_shape);
        id = p->objectId();
    }
    const WzDbTextPtr p = checkedCast<WzDbText>(id.openOrThrow(WzDb::kForRead).get());
    expectAt(p.get(), 10.0 - 3.8, 20.0, "after close");
}

TEST_F(TextAlignmentTest, BoundingPointsFollowTheMeasuredBox)
{
    const WzDbTextPtr p = justified(u"AB", 0, 0, m_shape);
    p->setPosition(WzGePoint3d(1.0, 2.0, 0.0));
    WzArray<WzGePoint3d> points;
    p->getBoundingPoints(points);
    ASSERT_EQ(points.length(), 4u);
    // Box [0.2, 3.8] x [-0.5, 2] from (1, 2).
    EXPECT_TRUE(points[0].isEqualTo(WzGePoint3d(1.2, 4.0, 0.0)));
    EXPECT_TRUE(points[1].isEqualTo(WzGePoint3d(4.8, 4.0, 0.0)));
    EXPECT_TRUE(points[2].isEqualTo(WzGePoint3d(1.2, 1.5, 0.0)));
    EXPECT_TRUE(points[3].isEqualTo(WzGePoint3d(4.8, 1.5, 0.0)));
    p->setRotation(kTextTestPi / 2.0);
    p->getBoundingPoints(points);
    // Turned about the position.
    EXPECT_TRUE(points[3].isEqualTo(WzGePoint3d(1.5, 5.8, 0.0), WzGeTolerance(1e-9, 1e-9)))
        << points[3].x << " " << points[3].y;
}
// A measurer whose Arabic-set glyphs are half as wide, as the joining forms
// an Arabic face draws are narrower than the letters on their own.
class NarrowerInArabicSet : public FixedBoxes
{
public:
    // Halves the x scale when the style asks for character set 178, the Arabic one, and leaves the
    // measuring to the base class. The style is const, so the change goes into a copy.
    void extents(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& text, WzGePoint3d& lo,
                 WzGePoint3d& hi, WzGePoint3d* pEnd) const override
    {
        WzString face;
        bool bold = false, italic = false;
        int charset = 0, pitchAndFamily = 0;
        style.font(face, bold, italic, charset, pitchAndFamily);
        WzGiTextStyle copy = style;
        if (charset == 178) copy.setXScale(style.xScale() / 2.0);
        FixedBoxes::extents(pDb, copy, text, lo, hi, pEnd);
    }
};

// A text is aligned by the width it is drawn with: in the character set its
// characters switch the face to.
TEST_F(TextAlignmentTest, ATextIsMeasuredInTheCharacterSetItIsDrawnIn)
{
    NarrowerInArabicSet narrower;
    // Returns the fixture's own measurer, which goes back in before the check. narrower is a local
    // object and must not stay set after this test.
    const WzDbTextMeasurer* pBoxes = setTextMeasurer(&narrower);
    // The style itself has character set 0, so the measurer sees 178 only if the letters switch
    // it. Measured in set 0 the text would be 8 wide and start at x = 2 instead of 6.
    const WzDbTextPtr p = justified(u"\u0633\u0644\u0627\u0645", 2, 0, m_trueType);
    p->adjustAlignment(m_pDb.get());
    setTextMeasurer(pBoxes);
    // Four letters of size 2 at half width: 4 wide.
    expectAt(p.get(), 10.0 - 4.0, 20.0, "right, Arabic");
}
} // namespace text_alignment_test
