// The records of symbol-based linetypes: effective stroke lengths under the
// dataModifiers, the solid-component test, the stroke index check, the decoding
// of the dataModifiers' modes and the registration of the traits class.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gi/linetype/symbol/WzGiDgFlagSaver.h"
#include "gi/linetype/symbol/WzGiDgLinetypeComponent.h"
#include "gi/linetype/symbol/WzGiDgLinetypeTraits.h"
#include "gi/linetype/symbol/WzGiDgModifierState.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "graphics/linetype/LinetypeFixture.h"
#include "graphics/vectorizer/WzGiSubEntityTraitsForData.h"
#include "runtime/errors/WzError.h"

namespace
{
// The flag word goes in raw, so a test can also pass mode bits that form no mode. The default
// scales of 1 and widths of 0 leave a stroke as it is.
WzGiDgLinetypeModifiers dataModifiers(std::uint32_t flags, double dash = 1.0, double gap = 1.0, double w0 = 0.0,
                                  double w1 = 0.0, double shift = 0.0)
{
    WzGiDgLinetypeModifiers m;
    m.m_flags = flags;
    m.m_dashScale = dash;
    m.m_gapScale = gap;
    m.m_startWidth = w0;
    m.m_endWidth = w1;
    m.m_shift = shift;
    return m;
}

// Takes the long way, from modifiers to words to traits to state, so the word form is covered too.
// The returned state is used after w and t are gone, so it has to hold values of its own.
WzGiDgModifierState dataLoaded(const WzGiDgLinetypeModifiers& m)
{
    WzGiSubEntityTraitsForData t;
    const WzGiLineStyleModifiers w = m.toWords();
    t.setLineStyleModifiers(&w);
    WzGiDgModifierState s;
    s.load(&t);
    return s;
}

TEST(DgLinetypeDataTest, EffectiveLengthsFollowTheModifiers)
{
    struct Case
    {
        const char* name;
        // 0x01 marks a dash, 0x04 lets the length scale, and 0x80 gives a stroke without 0x01 the
        // dash scale.
        std::uint32_t strokeFlags;
        // 0x01 says that a dash scale is given, 0x02 that a gap scale is.
        std::uint32_t modifierFlags;
        bool active;
        double expected;
    };
    // Stroke of 3, dash scale 2, gap scale 0.5.
    const Case cases[] = {
        {"scalable dash, dash scale", 0x05, 0x03, true, 6.0},
        {"dash not scalable", 0x01, 0x03, true, 3.0},
        {"scalable gap takes the gap scale", 0x04, 0x03, true, 1.5},
        {"counts as dash without the dash bit", 0x84, 0x03, true, 6.0},
        {"dash scale not given", 0x05, 0x02, true, 3.0},
        {"gap scale not given", 0x04, 0x01, true, 3.0},
        {"dataModifiers not active", 0x05, 0x03, false, 3.0},
    };
    for (const Case& c : cases)
    {
        WzGiDgModifierState s = dataLoaded(dataModifiers(c.modifierFlags, 2.0, 0.5));
        // Clears just the active bit after loading. The scale of 2 is still in the state, so the
        // expected 3 shows that effectiveLength asks the bit and not the values.
        if (!c.active) s.m_state = std::uint16_t(s.m_state & ~WzGiDgModifierState::kActive);
        WzGiDgLinetypeStroke stroke;
        stroke.m_flags = c.strokeFlags;
        stroke.m_length = 3.0;
        EXPECT_EQ(stroke.effectiveLength(s), c.expected) << c.name;
    }
}

TEST(DgLinetypeDataTest, SolidComponentsAndStrokeIndices)
{
    WzGiDgLinetypeComponent c;
    EXPECT_FALSE(c.isSolid());  // no strokes
    WzGiDgLinetypeStroke s;
    s.m_flags = 0x01;
    s.m_length = 2.0;
    c.m_strokes.append(s);
    EXPECT_TRUE(c.isSolid());
    // A tiny length still counts as 0; the limit lies between this 1e-11 and the 2e-10 below.
    c.m_solidLength = 1e-11;
    EXPECT_TRUE(c.isSolid());
    c.m_solidLength = 2e-10;
    EXPECT_FALSE(c.isSolid());
    // Back to 0, so that the symbol alone is what stops the component from being solid.
    c.m_solidLength = 0.0;
    WzGiDgLinetypeStroke withSymbol = s;
    withSymbol.m_symbolId = linetype_test::idOf(&c);
    c.m_strokes.append(withSymbol);
    EXPECT_FALSE(c.isSolid());
    EXPECT_EQ(c.strokeAt(1).m_symbolId, withSymbol.m_symbolId);
    EXPECT_THROW(c.strokeAt(2), WzError_InvalidIndex);
    EXPECT_THROW(WzGiDgLinetypeComponent().strokeAt(0), WzError_InvalidIndex);
}

TEST(DgLinetypeDataTest, LoadingDecodesTheModes)
{
    struct Case
    {
        std::uint32_t flags;
        std::int32_t width, shift, corner;
    };
    // 0x0C holds the width mode, 0x70 the shift mode and 0x300 the corner mode. 0x3C thus gives
    // width 2 and shift 2, and 0x50 gives shift 3. Combinations without a mode, such as 0x08,
    // 0x40, 0x70 or 0x300, give 0.
    const Case cases[] = {
        {0x3C, 2, 2, 0}, {0x40, 0, 0, 0}, {0x04, 1, 0, 0}, {0x08, 0, 0, 0}, {0x10, 0, 1, 0},
        {0x50, 0, 3, 0}, {0x70, 0, 0, 0}, {0x100, 0, 0, 1}, {0x200, 0, 0, 2}, {0x300, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const WzGiDgModifierState s = dataLoaded(dataModifiers(c.flags));
        // Both low state bits are set for a non-zero flag word, even for 0x40, whose modes come
        // out as 0.
        EXPECT_EQ(s.m_state & 0x03, 0x03) << std::hex << c.flags;
        EXPECT_EQ(s.m_widthMode, c.width) << std::hex << c.flags;
        EXPECT_EQ(s.m_shiftMode, c.shift) << std::hex << c.flags;
        EXPECT_EQ(s.m_cornerMode, c.corner) << std::hex << c.flags;
    }
}

TEST(DgLinetypeDataTest, AbsentOrZeroFlagModifiersResetOnlyALoadedState)
{
    WzGiDgModifierState s = dataLoaded(dataModifiers(0x0D, 4.0, 1.0, 0.5, 0.5));
    ASSERT_TRUE(s.isActive());
    // A bit that loading does not own; it has to outlive the reset.
    s.m_state = std::uint16_t(s.m_state | WzGiDgModifierState::kSwitch4);
    WzGiSubEntityTraitsForData zero;
    // Flags 0 with a dash scale of 9: the reset must bring back the default 1 and not take the
    // unflagged 9.
    const WzGiLineStyleModifiers w = dataModifiers(0, 9.0).toWords();
    zero.setLineStyleModifiers(&w);
    s.load(&zero);
    EXPECT_EQ(s.m_state, WzGiDgModifierState::kSwitch4);
    EXPECT_EQ(s.m_modifiers.m_dashScale, 1.0);
    EXPECT_EQ(s.m_modifiers.m_startWidth, 0.0);
    EXPECT_EQ(s.m_widthMode, 0);
    // Nothing dataLoaded: an absent value changes nothing, not even a stray mode.
    WzGiDgModifierState fresh;
    fresh.m_widthMode = 2;
    fresh.load(nullptr);
    EXPECT_EQ(fresh.m_widthMode, 2);
}

TEST(DgLinetypeDataTest, UnusableModifierValuesCountAsAbsent)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    WzGiDgLinetypeStroke dash;
    dash.m_flags = 0x05;
    dash.m_length = 2.0;
    WzGiDgLinetypeStroke gap;
    gap.m_flags = 0x04;
    gap.m_length = 2.0;
    // Each bad value loses its own flag, the others stay.
    const WzGiDgModifierState a = dataLoaded(dataModifiers(0x03 | 0x0C | 0x10, nan, 3.0, 1.0, inf, nan));
    // The dash scale is not a number, so the dash keeps its 2, while the gap becomes 2 * 3 = 6.
    // One infinite width is enough to drop the width mode.
    EXPECT_EQ(dash.effectiveLength(a), 2.0);
    EXPECT_EQ(gap.effectiveLength(a), 6.0);
    EXPECT_EQ(a.m_widthMode, 0);
    EXPECT_EQ(a.m_shiftMode, 0);
    EXPECT_EQ(a.m_modifiers.m_shift, 0.0);
    // Zero and negative scales are unusable too, so both strokes keep their length of 2.
    const WzGiDgModifierState b = dataLoaded(dataModifiers(0x03, 0.0, -2.0));
    EXPECT_EQ(dash.effectiveLength(b), 2.0);
    EXPECT_EQ(gap.effectiveLength(b), 2.0);
}

TEST(DgLinetypeDataTest, FlagSaverPutsTheBitBackOnEveryExit)
{
    std::uint16_t flags = 0x04;
    try
    {
        WzGiDgFlagSaver off(flags, 0x04, false);
        WzGiDgFlagSaver on(flags, 0x02, true);
        EXPECT_EQ(flags, 0x02);
        // Unwinding destroys "on" before "off": 0x02 is cleared again, then 0x04 is set, which
        // gives the starting value.
        throw WzError(eInvalidInput);
    }
    catch (const WzError&)
    {
    }
    EXPECT_EQ(flags, 0x04);
}

class DgLinetypeTraitsClassTest : public GiModuleTest
{
};

TEST_F(DgLinetypeTraitsClassTest, TraitsClassIsRegisteredBelowTheDrawableTraits)
{
    WzRxClass* p = WzGiDgLinetypeTraits::desc();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->parentClass(), WzGiDrawableTraits::desc());
    EXPECT_TRUE(p->isDerivedFrom(WzGiDrawableTraits::desc()));
}
}  // namespace
