// The line style modifiers value: the typed view over the traits' six
// words, its comparison, and the copy a traits record owns.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "gi/WzGiDgLinetypeModifiers.h"
#include "graphics/vectorizer/WzGiSubEntityTraitsForData.h"

namespace
{
WzGiDgLinetypeModifiers sampleModifiers()
{
    WzGiDgLinetypeModifiers m;
    m.m_flags = 0x3D;
    m.m_dashScale = 2.5;
    m.m_gapScale = 0.75;
    m.m_startWidth = -1.25;
    m.m_endWidth = 3e-7;
    m.m_shift = 0.4;
    return m;
}

TEST(GiDgLinetypeModifiersTest, TypedViewReadsTheSixWordsInOrder)
{
    const WzGiDgLinetypeModifiers m = sampleModifiers();
    const WzGiLineStyleModifiers w = m.toWords();
    EXPECT_EQ(w.m_words[0], 0x3Du);
    // The doubles lie bit for bit in words 1 to 5.
    const double expected[5] = {2.5, 0.75, -1.25, 3e-7, 0.4};
    for (int i = 0; i < 5; ++i)
    {
        double d;
        std::memcpy(&d, &w.m_words[i + 1], sizeof d);
        EXPECT_EQ(d, expected[i]) << i;
    }
    // Only the low 32 bits of the first word are the flags.
    WzGiLineStyleModifiers raw = w;
    raw.m_words[0] |= 0xFFFF'FFFF'0000'0000ull;
    const WzGiDgLinetypeModifiers back = WzGiDgLinetypeModifiers::fromWords(raw);
    EXPECT_EQ(back.m_flags, 0x3Du);
    EXPECT_TRUE(back == m);
}

TEST(GiDgLinetypeModifiersTest, ComparisonTellsEveryFieldAndNaNApart)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const WzGiDgLinetypeModifiers base = sampleModifiers();
    struct Case
    {
        const char* name;
        void (*change)(WzGiDgLinetypeModifiers&, double);
    };
    const Case cases[] = {
        {"flags", [](WzGiDgLinetypeModifiers& m, double) { m.m_flags ^= 0x100; }},
        {"dash scale",
         [](WzGiDgLinetypeModifiers& m, double) { m.m_dashScale = std::nextafter(m.m_dashScale, 9.0); }},
        {"gap scale", [](WzGiDgLinetypeModifiers& m, double) { m.m_gapScale = -m.m_gapScale; }},
        {"start width", [](WzGiDgLinetypeModifiers& m, double) { m.m_startWidth = 0.0; }},
        {"end width", [](WzGiDgLinetypeModifiers& m, double) { m.m_endWidth *= 2.0; }},
        {"shift", [](WzGiDgLinetypeModifiers& m, double) { m.m_shift += 1e-15; }},
    };
    for (const Case& c : cases)
    {
        WzGiDgLinetypeModifiers other = base;
        c.change(other, 0.0);
        EXPECT_TRUE(other != base) << c.name;
        const WzGiLineStyleModifiers a = base.toWords(), b = other.toWords();
        EXPECT_FALSE(wzGiSameLineStyleModifiers(&a, &b)) << c.name;
    }
    // The same NaN in the same place still differs: a value that is not a
    // number never equals.
    WzGiDgLinetypeModifiers x = base, y = base;
    x.m_shift = y.m_shift = nan;
    const WzGiLineStyleModifiers wx = x.toWords(), wy = y.toWords();
    EXPECT_TRUE(x != y);
    EXPECT_FALSE(wzGiSameLineStyleModifiers(&wx, &wy));
    EXPECT_FALSE(wzGiSameLineStyleModifiers(&wx, &wx));
    // Absent on both sides is the same; absent on one side is not.
    const WzGiLineStyleModifiers wb = base.toWords();
    EXPECT_TRUE(wzGiSameLineStyleModifiers(nullptr, nullptr));
    EXPECT_FALSE(wzGiSameLineStyleModifiers(&wb, nullptr));
    EXPECT_FALSE(wzGiSameLineStyleModifiers(nullptr, &wb));
    const WzGiLineStyleModifiers wc = base.toWords();
    EXPECT_TRUE(wzGiSameLineStyleModifiers(&wb, &wc));
}

TEST(GiDgLinetypeModifiersTest, TraitsRecordOwnsACopyAndFreesItOnNull)
{
    WzGiSubEntityTraitsForData t;
    WzGiLineStyleModifiers given = sampleModifiers().toWords();
    t.setLineStyleModifiers(&given);
    ASSERT_NE(t.lineStyleModifiers(), nullptr);
    EXPECT_NE(t.lineStyleModifiers(), &given);
    given.m_words[0] = 0;
    EXPECT_EQ(WzGiDgLinetypeModifiers::fromWords(*t.lineStyleModifiers()).m_flags, 0x3Du);
    t.setLineStyleModifiers(nullptr);
    EXPECT_EQ(t.lineStyleModifiers(), nullptr);
    EXPECT_EQ(t.data().m_pLineStyleModifiers, nullptr);
    // A record assigned from one without modifiers holds none either.
    WzGiSubEntityTraitsForData u;
    u.setLineStyleModifiers(&given);
    u.assign(t.data());
    EXPECT_EQ(u.lineStyleModifiers(), nullptr);
}
}  // namespace
