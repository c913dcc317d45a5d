// Drawing of texts, attributes and attribute definitions through a
// geometry that records each text primitive: position, direction, size and
// flags of the drawing style; ATTMODE against invisible attributes; what a
// definition shows by where it lies.

#include "FixedBoxesMeasurer.h"
#include "TextFixture.h"

#include "database/text/WzDbAttribute.h"

namespace text_draw_test
{
using curve_test::RecordingWorldDraw;
using text_test::kTextTestPi;
using text_test::TextTest;

class TextDrawTest : public TextTest
{
protected:
    // Style "Other" names the typeface (bold, italic, pitch and family 34);
    // the character set of the style the text is drawn with.
    int drawnCharset(const char16_t* typeface, int fontCharset, const char16_t* text, WzString* pTypeface = nullptr)
    {
        {
            const WzDbObjectPtr pStyle = m_other.open(WzDb::kForWrite);
            checkedCast<WzDbTextStyleTableRecord>(pStyle.get())
                ->setFont(WzString(typeface), true, true, fontCharset, 34);
        }
        WzDbTextPtr p = newText();
        p->setTextString(WzString(text));
        p->setHeight(1.0);
        p->setTextStyle(m_other);
        const auto prims = drawn(p.get());
        if (prims.size() != 1u) return -1;
        WzString face;
        bool bold = false, italic = false;
        int charset = -1, pitchAndFamily = -1;
        prims[0].style.font(face, bold, italic, charset, pitchAndFamily);
        // Weight, slant, pitch and family stay whatever the set.
        if (!face.isEmpty() && (!bold || !italic || pitchAndFamily != 34)) return -2;
        if (pTypeface) *pTypeface = face;
        return charset;
    }
};

TEST_F(TextDrawTest, ATextHandsOnePrimitiveWithItsPlacementAndStyle)
{
    WzDbTextPtr p = newText();
    p->setTextString(WzString(u"abc"));
    p->setHeight(2.5);
    p->setRotation(kTextTestPi / 2.0);
    p->setWidthFactor(-1.0);
    p->setPosition(WzGePoint3d(3.0, 4.0, 0.0));
    p->setTextStyle(m_other);
    bool done = false;
    const auto prims = drawn(p.get(), &done);
    EXPECT_TRUE(done);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].kind, "text");
    EXPECT_EQ(prims[0].text, WzString(u"abc"));
    EXPECT_TRUE(prims[0].points[0].isEqualTo(WzGePoint3d(3.0, 4.0, 0.0)));
    EXPECT_NEAR(prims[0].direction.x, 0.0, 1e-15);
    EXPECT_NEAR(prims[0].direction.y, 1.0, 1e-15);
    EXPECT_EQ(prims[0].style.textSize(), 2.5);
    // Width factor -1: x scale 1 and the backward flag turned on.
    EXPECT_EQ(prims[0].style.xScale(), 1.0);
    EXPECT_TRUE(prims[0].style.isBackward());
}

TEST_F(TextDrawTest, ATrueTypeStyleTakesTheCharacterSetTheTextNeeds)
{
    text_test::FixedBoxesInUse measurer;
    struct Case
    {
        const char16_t* typeface;
        int fontCharset;
        const char16_t* text;
        int drawnCharset;
    } cases[] = {
        {u"Arial", 0, u"abc", 0},
        {u"Arial", 0, u"\u0416\u0438", 204},       // Cyrillic
        {u"Arial", 0, u"a\u00E9\u0416\u0142", 204}, // Western letters need no set; the first that does wins
        {u"Arial", 204, u"\u0416\u0142", 238},     // the font's own set is passed over
        {u"Arial", 204, u"\u0416", 204},
        {u"Arial", 161, u"", 161},
        {u"", 0, u"\u0416", 0},                   // a shape font stays as it is
        {u"Symbol", 2, u"\u0416\u0142", 2},        // a symbol face keeps its set (its glyphs are there)
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.text[0]));
        WzString typeface;
        EXPECT_EQ(drawnCharset(c.typeface, c.fontCharset, c.text, &typeface), c.drawnCharset);
        EXPECT_EQ(typeface, WzString(c.typeface));
    }
}

TEST_F(TextDrawTest, WithoutAMeasurerThatKnowsTheFontNoCharacterSetSwitches)
{
    EXPECT_EQ(drawnCharset(u"Arial", 0, u"\u0416"), 0);
}

TEST_F(TextDrawTest, AttributesFollowAttmodeAndTheirVisibility)
{
    struct Case
    {
        int mode;
        bool invisible;
        bool drawn;
    } cases[] = {{0, false, false}, {0, true, false}, {1, false, true},
                 {1, true, false},  {2, false, true}, {2, true, true}};
    for (const Case& c : cases)
    {
        m_pDb->setATTMODE(std::int16_t(c.mode));
        WzDbAttributePtr p = resident(WzDbAttribute::createObject());
        p->setTextString(WzString(u"value"));
        p->setHeight(1.0);
        p->setInvisible(c.invisible);
        bool done = false;
        const auto prims = drawn(p.get(), &done);
        EXPECT_TRUE(done);
        EXPECT_EQ(prims.size(), c.drawn ? 1u : 0u) << c.mode << " " << c.invisible;
    }
}

TEST_F(TextDrawTest, DefinitionsShowTheirTagOutsideBlocksAndConstantValuesInside)
{
    // Outside any owner: the tag.
    WzDbAttributeDefinitionPtr loose = WzDbAttributeDefinition::createObject();
    loose->setTag(WzString(u"TAG"));
    loose->setTextString(WzString(u"default"));
    loose->setHeight(1.0);
    RecordingWorldDraw wd;
    wd.ctx.pDb = m_pDb.get();
    loose->subWorldDraw(&wd);
    ASSERT_EQ(wd.geometry_.prims.size(), 1u);
    EXPECT_EQ(wd.geometry_.prims[0].text, WzString(u"TAG"));
    // Inside a block (m_otherOwner is no space): only constant ones, by ATTMODE.
    struct Case
    {
        bool constant;
        int mode;
        bool invisible;
        const char16_t* shown;
    } cases[] = {{false, 1, false, nullptr},    {true, 1, false, u"default"}, {true, 1, true, nullptr},
                 {true, 2, true, u"default"}, {true, 0, false, nullptr}};
    for (const Case& c : cases)
    {
        m_pDb->setATTMODE(std::int16_t(c.mode));
        WzDbAttributeDefinitionPtr p = resident(WzDbAttributeDefinition::createObject());
        p->setTag(WzString(u"TAG"));
        p->setTextString(WzString(u"default"));
        p->setHeight(1.0);
        p->setConstant(c.constant);
        p->setInvisible(c.invisible);
        const auto prims = drawn(p.get());
        ASSERT_EQ(prims.size(), c.shown ? 1u : 0u) << c.constant << c.mode << c.invisible;
        if (c.shown)
        {
            EXPECT_EQ(prims[0].text, WzString(c.shown));
        }
        WzStaticRxObject<curve_test::RecordingTraits> traits;
        EXPECT_EQ((p->subSetAttributes(&traits) & 0x10u) != 0, c.shown == nullptr);
    }
}
} // namespace text_draw_test
