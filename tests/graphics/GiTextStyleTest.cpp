// The drawing text style: defaults, the setters' rules and the font flags.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "GiFixture.h"
#include "gi/WzGiTextStyle.h"
#include "runtime/host/WzFontServices.h"
#include "runtime/objects/WzRxDictionary.h"
#include "support/WzTestSupport.h"

namespace gi_textstyle_test
{
constexpr double kPi = 3.14159265358979323846;
// Radians per degree, for writing the angles below in degrees.
constexpr double kDeg = kPi / 180.0;

TEST(GiTextStyle, FreshStyleDefaults)
{
    const WzGiTextStyle s;
    EXPECT_EQ(s.textSize(), 0.2);
    EXPECT_EQ(s.xScale(), 1.0);
    // The value is a factor and not a percentage, whatever the name says: 1.0 stands for normal
    // tracking.
    EXPECT_EQ(s.trackingPercent(), 1.0);
    EXPECT_EQ(s.obliquingAngle(), 0.0);
    EXPECT_EQ(s.flags(), 0);
    EXPECT_EQ(s.fontDescriptor(), 0u);
    EXPECT_TRUE(s.fileName().isEmpty());
    // A fresh style takes its font from the registered font services, as the last test of this
    // file shows. Here none are registered, so it holds no font.
    EXPECT_FALSE(s.loadedFont());
}

// Feeds each setter values inside, on and outside its limits and reads back what was stored.
TEST(GiTextStyle, WidthTrackingAndObliqueRules)
{
    const struct
    {
        // Zero, negative and NaN widths become 1.0. A positive width is kept however small, even
        // 1e-300. NaN needs care in the setter, because a test such as x <= 0 is false for it and
        // would let it through.
        double in;
        double stored;
    } xScales[] = {{0.0, 1.0}, {-2.0, 1.0}, {0.5, 0.5}, {NAN, 1.0}, {1e-300, 1e-300}};
    for (const auto& r : xScales)
    {
        WzGiTextStyle s;
        s.setXScale(r.in);
        EXPECT_EQ(s.xScale(), r.stored) << r.in;
    }
    const struct
    {
        // Tracking is clamped to 0.75 to 4: 5.0 is stored as 4.0 and 0.5 as 0.75. NaN ends at the
        // lower limit.
        double in;
        double stored;
    } tracking[] = {{5.0, 4.0}, {0.5, 0.75}, {0.75, 0.75}, {4.0, 4.0}, {2.0, 2.0}, {0.0, 0.75}, {NAN, 0.75}};
    for (const auto& r : tracking)
    {
        WzGiTextStyle s;
        s.setTrackingPercent(r.in);
        EXPECT_EQ(s.trackingPercent(), r.stored) << r.in;
    }
    // Angle in, normalised answer, stored value (0 outside the two ranges).
    const struct
    {
        double in;
        // What the setter returns: the angle brought into one turn from 0 to 2 pi, even when that
        // angle is refused.
        double answer;
        // What the style keeps. 100 degrees is returned as 100 degrees but stored as 0, so a
        // caller must read obliquingAngle() and not rely on the returned value. The two long
        // literals are 85 and 275 degrees in radians, and both are still kept, while 1.5, just
        // under 86 degrees, is not.
        double stored;
    } obliques[] = {
        {-0.1, 2 * kPi - 0.1, 2 * kPi - 0.1},
        {1.5, 1.5, 0.0},
        {-10 * kDeg, 350 * kDeg, 350 * kDeg},
        {100 * kDeg, 100 * kDeg, 0.0},
        {1.4835298641951802, 1.4835298641951802, 1.4835298641951802},
        {4.799655442984406, 4.799655442984406, 4.799655442984406},
        {2 * kPi + 0.25, 0.25, 0.25},
        {-4 * kPi - 0.2, 2 * kPi - 0.2, 2 * kPi - 0.2},
    };
    for (const auto& r : obliques)
    {
        WzGiTextStyle s;
        // Compared with a tolerance because adding whole turns rounds: -4 pi - 0.2 needs three
        // turns to become 2 pi - 0.2.
        EXPECT_NEAR(s.setObliquingAngle(r.in), r.answer, 1e-12) << r.in;
        EXPECT_NEAR(s.obliquingAngle(), r.stored, 1e-12) << r.in;
    }
    // Non-finite angles give no slant and a finite answer.
    WzGiTextStyle s;
    // An infinite angle has no remainder by 2 pi, and std::fmod gives NaN for it, so these inputs
    // need a case of their own.
    for (double bad : {NAN, INFINITY, -INFINITY})
    {
        EXPECT_EQ(s.setObliquingAngle(bad), 0.0);
        EXPECT_EQ(s.obliquingAngle(), 0.0);
    }
    // A tiny negative angle stays inside [0, 2 pi).
    EXPECT_LT(s.setObliquingAngle(-1e-300), 2 * kPi);
}

// A style names its font either by typeface or by file. The test goes from one to the other and
// checks that nothing of the old choice remains.
TEST(GiTextStyle, FontSettersSwitchBetweenFileAndTypeface)
{
    WzGiTextStyle s;
    s.setFont(WzString(u"Arial"), true, true, 161, 0x22);
    // The pitch value sits in the low byte, the character set in the next, and bold and italic in
    // bits 24 and 25. Here 161 is 0xA1, so the whole value is 0x0300A122.
    EXPECT_EQ(s.fontDescriptor(), 0x22u | (161u << 8) | (1u << 24) | (1u << 25));
    WzString face;
    // Starts with the opposite of the expected values, so font() has to write its results for the
    // checks to pass.
    bool bold = false, italic = false;
    int charset = 0, pitch = 0;
    s.font(face, bold, italic, charset, pitch);
    EXPECT_EQ(wztest::narrow(face), "Arial");
    EXPECT_TRUE(bold);
    EXPECT_TRUE(italic);
    EXPECT_EQ(charset, 161);
    EXPECT_EQ(pitch, 0x22);
    EXPECT_FALSE(s.isShxFont());

    // Set by hand, with no font loaded, so that the next setter can be seen clearing it.
    s.setFontsLoaded(true);
    // A new file name drops the typeface with its bold and italic, marks the style as SHX and
    // makes the loaded state invalid.
    s.setFileName(WzString(u"txt.shx"));
    // The variables still hold Arial and true from the first call, so font() must also write empty
    // and false results.
    s.font(face, bold, italic, charset, pitch);
    EXPECT_TRUE(face.isEmpty());
    EXPECT_FALSE(bold);
    EXPECT_FALSE(italic);
    EXPECT_TRUE(s.isShxFont());
    EXPECT_FALSE(s.fontsLoaded());

    s.setFontsLoaded(true);
    // The big font counts as part of what is loaded, so changing its name alone also clears the
    // loaded flag.
    s.setBigFontFileName(WzString(u"big.shx"));
    EXPECT_FALSE(s.fontsLoaded());
    EXPECT_TRUE(s.isShxFont());

    // Setting everything at once follows the same rules as the single setters: width -1.0 becomes
    // 1.0, 100 degrees becomes 0 and tracking 9.0 becomes 4.0.
    s.set(WzString(u"romans.shx"), WzString(), 2.5, -1.0, 100 * kDeg, 9.0, true, false, true, true, false);
    EXPECT_EQ(s.textSize(), 2.5);
    EXPECT_EQ(s.xScale(), 1.0);
    EXPECT_EQ(s.obliquingAngle(), 0.0);
    EXPECT_EQ(s.trackingPercent(), 4.0);
    // The mask spans the ten low bits, so the check also demands that the flags not named here,
    // the loaded one among them, are clear.
    EXPECT_EQ(s.flags() & 0x3FF, WzGiTextStyle::kBackward | WzGiTextStyle::kVertical | WzGiTextStyle::kOverlined |
                                     WzGiTextStyle::kShxFont);
}

TEST(GiTextStyle, FlagSettersSetAndClearTheirBitOnly)
{
    const struct
    {
        // Since C++17 noexcept is part of the pointer's type, so a setter that lost it would no
        // longer fit into this table.
        void (WzGiTextStyle::*set)(bool) noexcept;
        std::uint16_t bit;
    } rows[] = {
        {&WzGiTextStyle::setBackward, 0x80},  {&WzGiTextStyle::setUpsideDown, 0x2},
        {&WzGiTextStyle::setVertical, 0x4},   {&WzGiTextStyle::setUnderlined, 0x8},
        {&WzGiTextStyle::setOverlined, 0x10}, {&WzGiTextStyle::setStriked, 0x200},
        {&WzGiTextStyle::setShxFont, 0x20},   {&WzGiTextStyle::setFontsLoaded, 0x40},
        {&WzGiTextStyle::setLoaderFlag, 0x100},
    };
    for (const auto& r : rows)
    {
        WzGiTextStyle s;
        (s.*r.set)(true);
        // The whole word is compared, so a setter that touched a second bit would fail.
        EXPECT_EQ(s.flags(), r.bit);
        WzGiTextStyle all;
        for (const auto& o : rows) (all.*o.set)(true);
        (all.*r.set)(false);
        // The nine bits together make 0x3FE; bit 0 belongs to no setter here. Clearing
        // setVertical's 0x4, for example, must leave 0x3FA.
        EXPECT_EQ(all.flags(), 0x3FE & ~r.bit);
    }
}

using GiTextStyleServicesTest = GiRuntimeTest;

TEST_F(GiTextStyleServicesTest, LoadingWithoutFontServicesLeavesTheStyleUnloaded)
{
    WzGiTextStyle s;
    s.setFileName(WzString(u"simplex.shx"));
    // With no font services registered, loading returns without an exception and leaves the style
    // as it was, not loaded.
    s.loadFonts(nullptr);
    EXPECT_FALSE(s.fontsLoaded());
    EXPECT_TRUE(s.fontFilePath(nullptr).isEmpty());
}

// A bare object with an identity and nothing else. It serves as a loaded font that can be told
// from others by address, and as an object of the wrong kind under the font services name.
class NotFontServices : public WzRxObject
{
};

// A style stands for another only when every value is alike to the bit and
// the same fonts are loaded: each single change tells them apart, even one
// that compares equal as a number (-0, a NaN) or as text up to a zero.
TEST(GiTextStyle, SameAsTellsEveryValueApart)
{
    WzGiTextStyle base;
    base.set(WzString(u"txt.shx"), WzString(u"big.shx"), 2.5, 0.8, 0.1, 1.0, false, false, false, false, false);
    base.setStyleName(WzString(u"Standard"));
    base.setCodePage(30);
    base.setCharSpacing(0.25);
    base.setLoadedFontPath(WzString(u"/fonts/txt.shx"));
    const WzRxObjectPtr pFont = WzRxObjectImpl<NotFontServices>::createObject();
    base.setLoadedFont(pFont);
    // Taken once base is complete. The copy refers to the same font object, which is why it still
    // counts as the same.
    const WzGiTextStyle copy = base;
    EXPECT_TRUE(base.isSameAs(base));
    EXPECT_TRUE(copy.isSameAs(base));
    // The zero is part of the text, so the length 5 is given explicitly where the string is made;
    // reading up to the zero would stop after "txt".
    const char16_t withZero[] = {u't', u'x', u't', 0, u'a'};
    struct Change
    {
        const char* what;
        std::function<void(WzGiTextStyle&)> change;
    };
    // Each entry alters one thing. Upper and lower case count as different in names, and
    // 2.5000000000000004 is the next double after 2.5, so no tolerance is allowed.
    const std::vector<Change> changes = {
        {"file name", [](WzGiTextStyle& s) { s.setFileName(WzString(u"TXT.shx")); }},
        {"file name past a zero", [&](WzGiTextStyle& s) { s.setDescriptorFileName(WzString(withZero, 5)); }},
        {"big font", [](WzGiTextStyle& s) { s.setBigFontFileName(WzString()); }},
        {"typeface", [](WzGiTextStyle& s) { s.setFont(WzString(u"Arial"), false, false, 0, 34); }},
        {"size", [](WzGiTextStyle& s) { s.setTextSize(2.5000000000000004); }},
        {"size of the other zero", [](WzGiTextStyle& s) { s.setTextSize(-0.0); }},
        {"width factor", [](WzGiTextStyle& s) { s.setXScale(0.9); }},
        {"oblique angle", [](WzGiTextStyle& s) { s.setObliquingAngle(0.2); }},
        {"tracking", [](WzGiTextStyle& s) { s.setTrackingPercent(1.1); }},
        {"spacing", [](WzGiTextStyle& s) { s.setCharSpacing(0.5); }},
        {"a flag", [](WzGiTextStyle& s) { s.setUnderlined(true); }},
        {"code page", [](WzGiTextStyle& s) { s.setCodePage(0); }},
        {"style name", [](WzGiTextStyle& s) { s.setStyleName(WzString(u"standard")); }},
        {"loaded path", [](WzGiTextStyle& s) { s.setLoadedFontPath(WzString(u"/other/txt.shx")); }},
        {"loaded big font path", [](WzGiTextStyle& s) { s.setLoadedBigFontPath(WzString(u"/fonts/big.shx")); }},
        {"another font object", [](WzGiTextStyle& s) { s.setLoadedFont(WzRxObjectImpl<NotFontServices>::createObject()); }},
        {"a big font object", [&](WzGiTextStyle& s) { s.setLoadedBigFont(pFont); }},
    };
    for (const Change& c : changes)
    {
        SCOPED_TRACE(c.what);
        // Starts from base again each time, so the changes do not add up and each one is tested
        // alone.
        WzGiTextStyle changed = base;
        c.change(changed);
        EXPECT_FALSE(changed.isSameAs(base));
        // Asked both ways round, because the answer must not depend on which style does the
        // asking.
        EXPECT_FALSE(base.isSameAs(changed));
    }
    // A zero size against the other zero, and a NaN against itself.
    WzGiTextStyle zero = base, nan = base;
    zero.setTextSize(0.0);
    nan.setTextSize(std::nan(""));
    WzGiTextStyle otherZero = zero;
    otherZero.setTextSize(-0.0);
    EXPECT_FALSE(zero.isSameAs(otherZero));
    // NaN never equals itself as a number, so a comparison with == would call a style different
    // from its own copy.
    EXPECT_TRUE(nan.isSameAs(WzGiTextStyle(nan)));
}

TEST_F(GiTextStyleServicesTest, AStrangerUnderTheFontServicesNameIsRefused)
{
    // Made before the stranger is registered, since the constructor asks for the font services too
    // and would throw afterwards.
    WzGiTextStyle before;
    before.setFileName(WzString(u"simplex.shx"));
    WzRxObjectPtr stranger = WzRxObjectImpl<NotFontServices>::createObject();
    rxServiceDictionary()->putAt(rxFontServicesKey(), stranger.get());
    EXPECT_EQ(wztest::thrownCode([] { WzGiTextStyle s; }), eNotThatKindOfClass);
    EXPECT_EQ(wztest::thrownCode([&] { before.loadFonts(nullptr); }), eNotThatKindOfClass);
    EXPECT_FALSE(before.fontsLoaded());
    // Left in place, the entry would make each style constructed later in this process throw.
    rxServiceDictionary()->remove(rxFontServicesKey());
}

// Font services that tell themselves apart by the default font they give.
class MarkedFontServices : public WzFontServices
{
public:
    bool fontFileForDescriptor(const WzTypefaceDescriptor&, WzString&, WzDbHostAppServices*) override { return false; }
    WzRxObjectPtr defaultFont() override { return m_pMark; }
    // Each instance creates its own object, so the address of the default font tells which
    // services supplied it.
    WzRxObjectPtr m_pMark = WzRxObjectImpl<NotFontServices>::createObject();
};

// Every text asks for the font services; what it is told must follow each
// change of the registration, whatever was answered before.
TEST_F(GiTextStyleServicesTest, TheFontServicesFollowEveryChangeOfTheirRegistration)
{
    const WzRxDictionaryPtr pServices = rxServiceDictionary();
    ASSERT_TRUE(pServices);
    // These pointers keep both services alive while they are replaced, renamed and removed, so the
    // plain pointers in the steps stay valid.
    const WzSmartPtr<MarkedFontServices> pFirst = WzRxObjectImpl<MarkedFontServices>::createObject();
    const WzSmartPtr<MarkedFontServices> pSecond = WzRxObjectImpl<MarkedFontServices>::createObject();
    const WzRxObjectPtr pStranger = WzRxObjectImpl<NotFontServices>::createObject();
    // The temporary style is gone when the pointer is returned. It is only compared, and the
    // services still hold the object.
    const auto fontOfFreshStyle = [] { return WzGiTextStyle().loadedFont().get(); };
    struct Step
    {
        const char* what;
        std::function<void()> change;
        WzFontServices* expected;
        const WzRxObject* expectedFont;
    };
    const WzString otherKey(u"WzGiTextStyleTestOther");
    // The steps build on one another and cannot be reordered. After the renaming, for instance,
    // pSecond stays under otherKey while pFirst is registered anew under the proper name.
    const Step steps[] = {
        {"registered", [&] { pServices->putAt(rxFontServicesKey(), pFirst.get()); }, pFirst.get(), pFirst->m_pMark.get()},
        {"asked again", [] {}, pFirst.get(), pFirst->m_pMark.get()},
        {"replaced in its slot", [&] { pServices->putAt(rxFontServicesKey(), pSecond.get()); }, pSecond.get(),
         pSecond->m_pMark.get()},
        {"its slot renamed", [&] { pServices->setKeyAt(pServices->indexOf(rxFontServicesKey()), otherKey); }, nullptr,
         nullptr},
        {"registered anew", [&] { pServices->putAt(rxFontServicesKey(), pFirst.get()); }, pFirst.get(),
         pFirst->m_pMark.get()},
        {"removed", [&] {
             // Both entries go, because the one renamed two steps earlier is still in the
             // dictionary.
             pServices->remove(rxFontServicesKey());
             pServices->remove(otherKey);
         },
         nullptr, nullptr},
        {"the same object under another name",
         [&] { pServices->putAt(otherKey, pFirst.get()); }, nullptr, nullptr},
        {"back under its name", [&] {
             pServices->remove(otherKey);
             pServices->putAt(rxFontServicesKey(), pSecond.get());
         },
         pSecond.get(), pSecond->m_pMark.get()},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        // Checked twice: by the direct lookup and by the font a new style receives. An answer
        // remembered from an earlier step would show up as that step's pointer.
        EXPECT_EQ(registeredTextFontServices(), step.expected);
        EXPECT_EQ(fontOfFreshStyle(), step.expectedFont);
    }
    // The kind of object is checked again after valid services were found, so an earlier good
    // answer does not let a stranger pass.
    pServices->putAt(rxFontServicesKey(), pStranger.get());
    EXPECT_EQ(wztest::thrownCode([] { registeredTextFontServices(); }), eNotThatKindOfClass);
    pServices->remove(rxFontServicesKey());
    // With the name free again the answer is null and not an exception, and the font services name
    // is left unregistered for tests that follow.
    EXPECT_EQ(registeredTextFontServices(), nullptr);
}
}  // namespace gi_textstyle_test
