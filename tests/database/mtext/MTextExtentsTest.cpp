// The size and place of multiline text from its kept layout: actual width and
// height, the text box and its world corners, the laid-out text with margins,
// the box's extents, the attachment changed in place, and the layout kept
// until the text or its text style changes. Glyph boxes are one text size per
// character (depth 0.25 below the baseline).

#include "../text/FixedBoxesMeasurer.h"
#include "MTextFixture.h"

#include <cmath>

#include "database/mtext/WzMTextFragment.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "runtime/objects/WzArray.h"

namespace mtext_extents_test
{
// Fixture for checks of size, place and kept layout. textOf builds a text in the standard style,
// corners reads its box back, and m_boxes stands in for font measuring so that sizes follow from
// character counts.
class MTextExtentsTest : public mtext_test::MTextTest
{
protected:
    // A width of 0 means no reference width. Location and attachment stay as newMText leaves them;
    // the tests count on the origin and on attachment 1 (top left) unless they set others.
    WzSmartPtr<WzDbMText> textOf(const char16_t* contents, double height, double width = 0.0)
    {
        WzSmartPtr<WzDbMText> p = newMText();
        p->setContents(WzString(contents));
        p->setTextHeight(height);
        p->setWidth(width);
        p->setTextStyle(m_standard);
        return p;
    }
    // The four points come row by row, top left, top right, bottom left, bottom right, not in
    // order around the box, so index 2 lies below index 0.
    static std::vector<WzGePoint3d> corners(const WzDbMText* p)
    {
        WzArray<WzGePoint3d> points;
        p->getBoundingPoints(points);
        return std::vector<WzGePoint3d>(points.begin(), points.end());
    }
    // Lives as long as one test. Its boxes.calls counter grows when glyphs are measured, so an
    // unchanged count shows that a question was answered without a new layout.
    text_test::FixedBoxesInUse m_boxes;
};

// Compares each coordinate on its own within 1e-9. The checks are not fatal, so one run reports
// every coordinate that is off, labelled with what.
void expectNear(const WzGePoint3d& a, const WzGePoint3d& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

// Each row gives the box size expected for a mix of width and defined height, and the corners
// follow from the location (1, 2, 3). With width 10 and defined height 7 they are (1, 2), (11, 2),
// (1, -5) and (11, -5), all at z 3.
TEST_F(MTextExtentsTest, TheTextBoxFollowsWidthDefinedHeightAndTheLaidOutSize)
{
    // "abcd" at height 2: four advances of 2; one line of height 2 and depth 0.5.
    struct Case
    {
        const char* name;
        const char16_t* contents;
        double width, definedHeight;
        // Only a negative value stands for the measured size. Zero is a real expectation: the
        // empty text has a box 0 wide and 2 high.
        double boxWidth, boxHeight;  // < 0: the actual width / height
    };
    const Case cases[] = {
        {"no reference width: the laid-out width and height", u"abcd", 0.0, 0.0, -1.0, -1.0},
        {"reference width 10, no defined height: 10 by the actual height", u"abcd", 10.0, 0.0, 10.0, -1.0},
        {"defined height above the actual height", u"abcd", 10.0, 7.0, 10.0, 7.0},
        {"no width and a defined height: the larger height", u"abcd", 0.0, 7.0, -1.0, 7.0},
        {"an empty text falls back to the text height", u"", 0.0, 0.0, 0.0, 2.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzSmartPtr<WzDbMText> p = textOf(c.contents, 2.0, c.width);
        p->setDefinedHeight(c.definedHeight);
        p->setLocation(WzGePoint3d(1.0, 2.0, 3.0));
        const double aw = p->actualWidth(), ah = p->actualHeight();
        // The empty text has no advances to count, so only its box is checked. For "abcd" the
        // width is about 4 x 2 = 8 and the height about 2 + 0.25 x 2 = 2.5.
        if (c.contents[0])
        {
            EXPECT_NEAR(aw, 8.0, 0.2);
            EXPECT_NEAR(ah, 2.5, 0.3);
        }
        // Taking the measured size here lets the corners be compared within 1e-9, although the
        // size itself is only known to a few tenths.
        const double w = c.boxWidth < 0.0 ? aw : c.boxWidth, h = c.boxHeight < 0.0 ? ah : c.boxHeight;
        const std::vector<WzGePoint3d> k = corners(p.get());
        ASSERT_EQ(k.size(), 4u);
        // Top left at the location (attachment 1), then top right, bottom left, bottom right.
        expectNear(k[0], WzGePoint3d(1.0, 2.0, 3.0), "top left");
        expectNear(k[1], WzGePoint3d(1.0 + w, 2.0, 3.0), "top right");
        expectNear(k[2], WzGePoint3d(1.0, 2.0 - h, 3.0), "bottom left");
        expectNear(k[3], WzGePoint3d(1.0 + w, 2.0 - h, 3.0), "bottom right");
    }
}

// Worked corner: the top left is (-5, 2) in the text's frame. Along x = (0, 1) and y = (-1, 0)
// that becomes (-2, -5) from the location (3, 4), which is (1, -1).
TEST_F(MTextExtentsTest, CornersOfAMiddleCentreBoxTurnAboutTheLocationWithTheDirection)
{
    WzSmartPtr<WzDbMText> p = textOf(u"ab", 1.0, 10.0);
    // Width 10 and defined height 4 are both larger than the laid-out "ab", so the box does not
    // depend on the measured glyphs.
    p->setDefinedHeight(4.0);
    p->setAttachment(5);
    p->setLocation(WzGePoint3d(3.0, 4.0, 0.0));
    p->setDirection(WzGeVector3d(0.0, 1.0, 0.0));
    // The box (-5, -2)..(5, 2) about the location; x along (0, 1), y along (-1, 0).
    const std::vector<WzGePoint3d> k = corners(p.get());
    ASSERT_EQ(k.size(), 4u);
    expectNear(k[0], WzGePoint3d(3.0 - 2.0, 4.0 - 5.0, 0.0), "top left");
    expectNear(k[1], WzGePoint3d(3.0 - 2.0, 4.0 + 5.0, 0.0), "top right");
    expectNear(k[2], WzGePoint3d(3.0 + 2.0, 4.0 - 5.0, 0.0), "bottom left");
    expectNear(k[3], WzGePoint3d(3.0 + 2.0, 4.0 + 5.0, 0.0), "bottom right");
    WzGeExtents3d box;
    // The quarter turn swaps the sides: the box 10 wide and 4 high spans 1..5 in x and -1..9 in y.
    EXPECT_EQ(p->geomExtentsByBox(box), eOk);
    expectNear(box.minPoint(), WzGePoint3d(1.0, -1.0, 0.0), "extents minimum");
    expectNear(box.maxPoint(), WzGePoint3d(5.0, 9.0, 0.0), "extents maximum");
    WzGeExtents3d geom;
    // The general extents must equal those of the whole box, not the smaller ones of the two
    // letters in it.
    EXPECT_EQ(p->getGeomExtents(geom), eOk);
    expectNear(geom.minPoint(), box.minPoint(), "geometric extents are the box's");
    expectNear(geom.maxPoint(), box.maxPoint(), "geometric extents are the box's");
}

TEST_F(MTextExtentsTest, ExtentsOfATextInATiltedPlaneAreThoseOfItsTiltedCorners)
{
    // Plane tilted by 30 degrees about the x axis: y runs along (0, cos, sin).
    const double t = 30.0 * 3.14159265358979323846 / 180.0;
    WzSmartPtr<WzDbMText> p = textOf(u"abc", 1.0, 6.0);
    p->setDefinedHeight(2.0);
    // The z axis turned by 30 degrees about x gives (0, -0.5, 0.866). Crossed with the direction
    // (1, 0, 0) it yields the text's y axis (0, 0.866, 0.5).
    p->setNormal(WzGeVector3d(0.0, -std::sin(t), std::cos(t)));
    p->setDirection(WzGeVector3d(1.0, 0.0, 0.0));
    p->setLocation(WzGePoint3d(0.0, 0.0, 5.0));
    WzGeExtents3d box;
    // Going 2 down the tilted y lowers both y and z: the minimum is (0, -1.732, 4), while the
    // maximum keeps the location's y and z.
    ASSERT_EQ(p->geomExtentsByBox(box), eOk);
    // Top left at the location, the box 6 along x and 2 down the tilted y.
    expectNear(box.minPoint(), WzGePoint3d(0.0, -2.0 * std::cos(t), 5.0 - 2.0 * std::sin(t)), "minimum");
    expectNear(box.maxPoint(), WzGePoint3d(6.0, 0.0, 5.0), "maximum");
}

// Changing the attachment this way moves the location to the new anchor point, so the box itself
// must not move. The corners taken before the change are the reference for that.
TEST_F(MTextExtentsTest, TheAttachmentChangesInPlaceAndBack)
{
    const double angle = 0.7;
    WzSmartPtr<WzDbMText> p = textOf(u"abc", 1.0, 6.0);
    p->setDefinedHeight(2.5);
    p->setRotation(angle);
    p->setLocation(WzGePoint3d(10.0, 20.0, 1.0));
    const std::vector<WzGePoint3d> before = corners(p.get());

    EXPECT_EQ(p->setAttachmentMovingLocation(9), eOk);
    EXPECT_EQ(p->attachment(), 9);
    // From top left to bottom right: (W, -H) = (6, -2.5) in the text's frame.
    const double c = std::cos(angle), s = std::sin(angle);
    // The offset (6, -2.5) turned by the angle is (6c + 2.5s, 6s - 2.5c). For 0.7 radians that is
    // about (6.20, 1.95), so the location becomes about (16.20, 21.95).
    expectNear(p->location(), WzGePoint3d(10.0 + 6.0 * c + 2.5 * s, 20.0 + 6.0 * s - 2.5 * c, 1.0), "moved");
    const std::vector<WzGePoint3d> after = corners(p.get());
    for (int i = 0; i < 4; ++i) expectNear(after[std::size_t(i)], before[std::size_t(i)], "the box stays");

    EXPECT_EQ(p->setAttachmentMovingLocation(9), eOk) << "the same attachment changes nothing";
    // Returning to 1 also proves the repeated call with 9 left the location alone, since a second
    // shift would remain in the result.
    EXPECT_EQ(p->setAttachmentMovingLocation(1), eOk);
    expectNear(p->location(), WzGePoint3d(10.0, 20.0, 1.0), "back at the start");
    // 0 and 10 lie just outside the range 1..9. A refused value must leave the attachment at 1,
    // not merely return the error.
    for (const int bad : {0, 10, -3})
    {
        EXPECT_EQ(p->setAttachmentMovingLocation(bad), eInvalidInput) << bad;
        EXPECT_EQ(p->attachment(), 1);
    }
}

TEST_F(MTextExtentsTest, ActualBoundingPointsHugTheLaidOutTextInsideATallerBox)
{
    WzSmartPtr<WzDbMText> p = textOf(u"abcd", 1.0, 10.0);
    p->setDefinedHeight(6.0);
    p->setLocation(WzGePoint3d(2.0, 3.0, 0.0));
    const double wa = p->actualWidth(), ha = p->actualHeight();
    // If the laid-out text filled the defined height, its corners would match those of the full
    // box and the test could not tell the two apart.
    ASSERT_LT(ha, 6.0);
    struct Case
    {
        double across, up;
    };
    // Each margin is applied on both opposite sides. With 0.5 across and 0.25 up, the top left
    // goes from (2, 3) to (1.5, 3.25), and the whole grows by 1 in width and 0.5 in height.
    for (const Case m : {Case{0.0, 0.0}, Case{0.5, 0.25}})
    {
        WzArray<WzGePoint3d> k;
        p->getActualBoundingPoints(k, m.across, m.up);
        ASSERT_EQ(k.length(), 4u);
        expectNear(k[0], WzGePoint3d(2.0 - m.across, 3.0 + m.up, 0.0), "top left");
        expectNear(k[1], WzGePoint3d(2.0 + wa + m.across, 3.0 + m.up, 0.0), "top right");
        expectNear(k[2], WzGePoint3d(2.0 - m.across, 3.0 - ha - m.up, 0.0), "bottom left");
        expectNear(k[3], WzGePoint3d(2.0 + wa + m.across, 3.0 - ha - m.up, 0.0), "bottom right");
    }
}

// The measurer's call count is the witness: it must stay still while sizes, corners and the draw
// are asked for, and rise once the style has changed.
TEST_F(MTextExtentsTest, TheLayoutIsKeptUntilTheTextOrItsStyleChanges)
{
    WzSmartPtr<WzDbMText> p = textOf(u"abcd efgh", 1.0);
    // This first question makes the layout, so the count must be taken after it.
    const double first = p->actualWidth();
    const int calls = m_boxes.boxes.calls;
    EXPECT_GT(calls, 0);
    EXPECT_DOUBLE_EQ(p->actualWidth(), first);
    EXPECT_DOUBLE_EQ(p->actualHeight(), p->actualHeight());
    EXPECT_GE(p->lastLineDescent(), 0.0);
    WzArray<WzGePoint3d> k;
    p->getBoundingPoints(k);
    EXPECT_EQ(m_boxes.boxes.calls, calls) << "questions after the first read the kept layout";
    // Two world draws: the second lays nothing out.
    drawn(p.get());
    EXPECT_EQ(m_boxes.boxes.calls, calls) << "the draw uses the kept layout";

    // A wider style (its change stamp moves) lays the text out again.
    {
        // The inner scope releases the style record, opened for write, before the text is asked
        // for its width again.
        const WzDbObjectPtr pObject = m_standard.open(WzDb::kForWrite);
        checkedCast<WzDbTextStyleTableRecord>(pObject.get())->setWidthFactor(2.0);
    }
    EXPECT_NEAR(p->actualWidth(), 2.0 * first, 0.2);
    EXPECT_GT(m_boxes.boxes.calls, calls);

    // A setter empties the kept layout.
    p->setContents(WzString(u"ab"));
    // The style is still twice as wide: two characters x one unit x factor 2 gives 4.
    EXPECT_NEAR(p->actualWidth(), 2.0 * 2.0, 0.2);
}
} // namespace mtext_extents_test

namespace mtext_extents_test
{
// Receives what collectFragment is handed. The default limit of 1000 is far above the fragment
// count of these short texts, so by default they are walked to the end.
struct Collected
{
    std::vector<WzMTextFragment> records;
    std::size_t stopAfter = 1000;
};

// The context must point to a Collected. Each record is copied, so the list can be read after the
// walk. Answering 0 ends the walk, and the record that reaches the limit is still kept: with
// stopAfter 1 the list holds one record.
std::int32_t collectFragment(WzMTextFragment* pFragment, void* pContext)
{
    auto* pCollected = static_cast<Collected*>(pContext);
    pCollected->records.push_back(*pFragment);
    return pCollected->records.size() >= pCollected->stopAfter ? 0 : 1;
}

std::u16string textOfRecord(const WzMTextFragment& r) { return std::u16string(r.text.chars(), std::size_t(r.text.getLength())); }

TEST_F(MTextExtentsTest, FragmentsAreHandedOutInOrderWithTheirFontChanges)
{
    // The braces confine the font change to "b", so "c" has to report the return to the style's
    // font. The paragraph break and the tab then give more fragments after it.
    WzSmartPtr<WzDbMText> p = textOf(u"a{\\Fother.shx;b}c\\Pd\tx", 1.0);
    {
        SCOPED_TRACE("every fragment");
        Collected all;
        p->explodeFragments(&collectFragment, &all);
        std::vector<std::u16string> texts;
        std::vector<std::int32_t> changes;
        for (const WzMTextFragment& r : all.records)
        {
            texts.push_back(textOfRecord(r));
            changes.push_back(r.fontChange);
        }
        ASSERT_GE(texts.size(), 5u);
        EXPECT_EQ(texts[0], u"a");
        EXPECT_EQ(texts[1], u"b");
        EXPECT_EQ(texts[2], u"c");
        EXPECT_EQ(changes[0], 0) << "the style's own font";
        EXPECT_EQ(changes[1], 2) << "another font";
        EXPECT_EQ(changes[2], 1) << "back to the style's font";
        EXPECT_NE(std::find(texts.begin(), texts.end(), u"\t"), texts.end()) << "a tab is one TAB";
        for (const WzMTextFragment& r : all.records)
        {
            EXPECT_EQ(r.textHeight, 1.0);
            EXPECT_TRUE(std::isfinite(r.location.x) && std::isfinite(r.location.y));
        }
        // A change of font alone must not alter how the fragment's colour is given.
        EXPECT_EQ(all.records[0].color.colorMethod(), all.records[1].color.colorMethod());
    }
    {
        SCOPED_TRACE("a function answering 0 sees one fragment");
        Collected one;
        one.stopAfter = 1;
        p->explodeFragments(&collectFragment, &one);
        EXPECT_EQ(one.records.size(), 1u);
    }
}
} // namespace mtext_extents_test

namespace mtext_extents_test
{
// A text measured at the origin along the world axes and then placed keeps
// its layout only where a layout made at the new place could not differ;
// either way its fragments lie exactly where such a layout puts them.
TEST_F(MTextExtentsTest, APlacedTextKeepsItsMeasuredLayoutOnlyWhereItCannotChange)
{
    // atOrigin tells whether the text is measured at the origin or at (0.5, 0, 0), and kept is the
    // answer expected from placeKeepingLayout.
    struct Case
    {
        const char* name;
        const char16_t* contents;
        double width;
        bool fill, atOrigin, kept;
    };
    // The first row fills the underline points compared below. In the second, each word is 2 wide
    // and fits 2.5 while two words with their space need 5, so it wraps without cutting a word; in
    // the fourth, 8 characters exceed a width of 3.
    const Case cases[] = {
        {"underlined lines and a stack", u"ab \\Lcd\\l\\Pe\\S1/2;", 0.0, false, true, true},
        {"words that wrap", u"ab cd ef", 2.5, false, true, true},
        // Breaking long words, which a table's block turns on, would cut it.
        {"a word wider than the width", u"abcdefgh", 3.0, false, true, false},
        {"a filled background", u"ab cd", 0.0, true, true, false},
        {"measured away from the origin", u"ab cd", 0.0, false, false, false},
    };
    const WzGePoint3d at(3.7, -12.25, 0.5);
    // The length is 3, not 1, so placing is also tried with a direction that is not a unit vector.
    const WzGeVector3d direction(3.0 * std::cos(2.3), 3.0 * std::sin(2.3), 0.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzSmartPtr<WzDbMText> p = textOf(c.contents, 1.0, c.width);
        WzSmartPtr<WzDbMText> fresh = textOf(c.contents, 1.0, c.width);
        for (WzDbMText* q : {p.get(), fresh.get()})
        {
            q->setBackgroundFill(c.fill);
            if (!c.atOrigin) q->setLocation(WzGePoint3d(0.5, 0.0, 0.0));
        }
        // Measuring before the move makes the layout that placing may keep. The text in fresh is
        // deliberately not measured here, so its layout is first made at the final place.
        const double width = p->actualWidth();
        const int calls = m_boxes.boxes.calls;
        // The location is set and the width stays the same whichever answer is given; only the
        // reuse of the layout differs.
        EXPECT_EQ(WzDbMTextImpl::placeKeepingLayout(p.get(), at, direction), c.kept);
        EXPECT_EQ(p->location().x, at.x);
        EXPECT_EQ(p->actualWidth(), width);
        if (c.kept)
        {
            // This must be checked before fresh is exploded, because both texts share one counter
            // and laying out fresh raises it.
            EXPECT_EQ(m_boxes.boxes.calls, calls) << "nothing is measured again";
        }
        fresh->setLocation(at);
        fresh->setDirection(direction);
        Collected moved, laid;
        p->explodeFragments(&collectFragment, &moved);
        fresh->explodeFragments(&collectFragment, &laid);
        ASSERT_EQ(moved.records.size(), laid.records.size());
        // Without this, two empty lists would agree and the loop would check nothing.
        ASSERT_FALSE(moved.records.empty());
        for (std::size_t i = 0; i < laid.records.size(); ++i)
        {
            const WzMTextFragment &a = moved.records[i], &b = laid.records[i];
            EXPECT_EQ(textOfRecord(a), textOfRecord(b)) << i;
            for (const auto& [u, v] : {std::pair{a.location, b.location}, {a.underlinePoints[0], b.underlinePoints[0]},
                                       {a.underlinePoints[1], b.underlinePoints[1]}})
            {
                // Exact equality is meant: a moved layout must give the same doubles as one made
                // in place, so a change in the order of the arithmetic on either side can fail
                // here.
                EXPECT_EQ(u.x, v.x) << i;
                EXPECT_EQ(u.y, v.y) << i;
                EXPECT_EQ(u.z, v.z) << i;
            }
        }
    }
}
} // namespace mtext_extents_test
