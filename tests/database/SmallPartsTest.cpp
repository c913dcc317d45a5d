// Guarded division and the drawing's classes dictionary.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "database/objectmodel/WzSafeDivide.h"
#include "database/registry/WzRxClassesDictionaryImpl.h"

namespace
{

TEST(SafeDivide, GuardsZeroAndHugeQuotients)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The smallest positive double. Divided by 4 it gives 0, and as a divisor of 1 it goes past
    // the limit and gives 1e300.
    const double tiny = std::numeric_limits<double>::denorm_min();
    struct Case
    {
        double a, b, expected;
    };
    // A zero numerator wins even over a NaN divisor. A zero divisor gives 1e300 with the
    // numerator's sign, whatever the sign of the zero. The limit itself is 2^997, about 1.34e300,
    // so 1.3e300 / 1 passes unchanged while 1e300 / 0.5 = 2e300 comes back as 1e300.
    const Case cases[] = {
        {0.0, 0.0, 0.0},        {0.0, nan, 0.0},          {-0.0, 5.0, 0.0},       {6.0, 3.0, 2.0},
        {tiny, 4.0, 0.0},       {3.0, 0.0, 1e300},        {3.0, -0.0, 1e300},     {-3.0, 0.0, -1e300},
        {-3.0, -0.0, -1e300},   {nan, 0.0, 1e300},        {1.0, std::ldexp(1.0, -996), std::ldexp(1.0, 996)},
        {1.0, std::ldexp(1.0, -997), 1e300},              {-1.0, std::ldexp(1.0, -997), -1e300},
        {-1.0, -std::ldexp(1.0, -997), 1e300},            {std::ldexp(1.0, 997), 1.0, 1e300},
        {1e300, 0.5, 1e300},    {1.3e300, 1.0, 1.3e300},  {1.0, tiny, 1e300},
    };
    for (const Case& c : cases)
    {
        const double r = safeDivide(c.a, c.b);
        EXPECT_EQ(r, c.expected) << c.a << " / " << c.b;
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign of a zero result is checked
        // separately; -0.0 / 5 must give +0.0.
        EXPECT_FALSE(std::signbit(r) && c.expected == 0.0);
    }
}

// Reference counting does nothing here, so smart pointers can refer to values on the stack without
// deleting them.
class SmallPartsValue : public WzRxObject
{
public:
    void addReference() override {}
    void releaseReference() override {}
};

TEST(ClassesDictionary, RemovedIndexesAreNeverReused)
{
    SmallPartsValue a, b, c, d;  // outlive the dictionary that refers to them
    WzStaticRxObject<WzRxClassesDictionaryImpl> dict;
    std::uint32_t id = 0;
    dict.putAt(u"B", &b, &id);
    EXPECT_EQ(id, 0u);
    dict.putAt(u"A", &a, &id);
    dict.putAt(u"C", &c, &id);
    EXPECT_TRUE(dict.isCaseSensitive());
    EXPECT_FALSE(dict.has(u"a"));

    EXPECT_EQ(dict.remove(u"A").get(), &a);
    dict.putAt(u"D", &d, &id);
    EXPECT_EQ(id, 3u);                        // index 1 stays a hole
    EXPECT_FALSE(dict.hasIndex(1));
    EXPECT_EQ(dict.numEntries(), 4u);         // holes are counted
    EXPECT_THROW(dict.putAtIndex(1, &a), WzError);

    WzString keys;
    // Walking by slot follows the indexes and skips the hole: B at 0, C at 2, D at 3.
    for (auto it = dict.newIterator(kDictBySlot); !it->done(); it->next()) keys += it->key();
    EXPECT_TRUE(keys == u"BCD");

    // The last entry is cut off, so its index comes back.
    EXPECT_EQ(dict.removeAtIndex(3).get(), &d);
    dict.putAt(u"E", &d, &id);
    EXPECT_EQ(id, 3u);
    EXPECT_EQ(dict.indexOf(u"zz"), 0xFFFFFFFFu);
    EXPECT_TRUE(dict.setKeyAt(0, u"Z"));
    EXPECT_EQ(dict.getAt(u"Z").get(), &b);
}

} // namespace
