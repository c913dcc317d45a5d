// The remembered cast must give what dynamic_cast gives for every object,
// also when objects of other types, other subobjects of one object and
// failing casts come in between, in any order.

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <vector>

#include "runtime/objects/WzCachedCast.h"

namespace
{
struct CastRoot
{
    virtual ~CastRoot() = default;
    int rootValue = 1;
};
struct CastTarget
{
    virtual ~CastTarget() = default;
    int targetValue = 2;
};
// The target reached by a cross-cast, after a root and padding.
struct CastCross : CastRoot, CastTarget
{
    double padding[3] = {0, 0, 0};
};
// The target first, so its offset differs from CastCross's.
struct CastCrossFlipped : CastTarget, CastRoot
{
};
// No target at all.
struct CastPlain : CastRoot
{
};
// Two root subobjects: a pointer to each is a different source.
struct CastLeft : CastRoot
{
};
struct CastRight : CastRoot, CastTarget
{
};
struct CastTwoRoots : CastLeft, CastRight
{
};
// Two CastLeft subobjects: a cast to CastLeft gives the one above the root
// it starts from.
struct CastMidOne : CastLeft
{
};
struct CastMidTwo : CastLeft
{
};
struct CastBoth : CastMidOne, CastMidTwo
{
};

TEST(CachedCastTest, AnswersAsDynamicCastForMixedSequences)
{
    CastCross cross;
    CastCrossFlipped flipped;
    CastPlain plain;
    CastTwoRoots two;
    CastRoot* const viaLeft = static_cast<CastLeft*>(&two);
    CastRoot* const viaRight = static_cast<CastRight*>(&two);
    ASSERT_NE(static_cast<void*>(viaLeft), static_cast<void*>(viaRight));
    const std::vector<CastRoot*> sources = {&cross, &cross, &flipped, &plain, &cross, viaLeft,
                                            viaRight, viaRight, viaLeft, &flipped, &plain, &plain,
                                            viaRight, &cross, nullptr, &flipped};
    for (std::size_t i = 0; i < sources.size(); ++i)
    {
        SCOPED_TRACE(i);
        CastTarget* const expected = sources[i] ? dynamic_cast<CastTarget*>(sources[i]) : nullptr;
        EXPECT_EQ(wzCachedDynamicCast<CastTarget>(sources[i]), expected);
        const CastRoot* const constSource = sources[i];
        EXPECT_EQ(wzCachedDynamicCast<const CastTarget>(constSource), expected);
    }
    ASSERT_NE(wzCachedDynamicCast<CastTarget>(viaLeft), nullptr);
    EXPECT_EQ(wzCachedDynamicCast<CastTarget>(viaLeft)->targetValue, 2);
}

TEST(CachedCastTest, EachSubobjectOfOneObjectGetsItsOwnAnswer)
{
    CastBoth both;
    CastTwoRoots two;
    CastRoot* const viaOne = static_cast<CastMidOne*>(&both);
    CastRoot* const viaTwo = static_cast<CastMidTwo*>(&both);
    CastLeft* const leftOfOne = static_cast<CastMidOne*>(&both);
    CastLeft* const leftOfTwo = static_cast<CastMidTwo*>(&both);
    ASSERT_NE(leftOfOne, leftOfTwo);
    const struct
    {
        CastRoot* source;
        CastLeft* expected;
    } rows[] = {{viaOne, leftOfOne}, {viaTwo, leftOfTwo}, {viaTwo, leftOfTwo}, {viaOne, leftOfOne},
                {static_cast<CastRight*>(&two), &two}, {viaTwo, leftOfTwo}};
    for (const auto& row : rows)
    {
        EXPECT_EQ(dynamic_cast<CastLeft*>(row.source), row.expected);
        EXPECT_EQ(wzCachedDynamicCast<CastLeft>(row.source), row.expected);
    }
}

TEST(CachedCastTest, AnObjectAtTheAddressOfAFreedOneIsCastByItsOwnType)
{
    // The same storage holds objects of different types in turn.
    alignas(CastCross) unsigned char storage[std::max({sizeof(CastCross), sizeof(CastCrossFlipped), sizeof(CastPlain)})];
    auto* pCross = new (storage) CastCross;
    CastRoot* pRoot = pCross;
    EXPECT_EQ(wzCachedDynamicCast<CastTarget>(pRoot), static_cast<CastTarget*>(pCross));
    pCross->~CastCross();
    auto* pPlain = new (storage) CastPlain;
    pRoot = pPlain;
    EXPECT_EQ(wzCachedDynamicCast<CastTarget>(pRoot), nullptr);
    pPlain->~CastPlain();
    auto* pFlipped = new (storage) CastCrossFlipped;
    pRoot = pFlipped;
    EXPECT_EQ(wzCachedDynamicCast<CastTarget>(pRoot), static_cast<CastTarget*>(pFlipped));
    pFlipped->~CastCrossFlipped();
}
// Kinds enough to overflow the remembered answers: the even ones reach the
// target, the odd ones do not.
template <int N>
struct CastOddKind : CastRoot
{
};
template <int N>
struct CastEvenKind : CastRoot, CastTarget
{
};

TEST(CachedCastTest, MoreKindsThanItRemembersComingInAnyOrder)
{
    CastEvenKind<0> k0;
    CastOddKind<1> k1;
    CastEvenKind<2> k2;
    CastOddKind<3> k3;
    CastEvenKind<4> k4;
    CastOddKind<5> k5;
    CastEvenKind<6> k6;
    CastOddKind<7> k7;
    CastEvenKind<8> k8;
    CastOddKind<9> k9;
    CastEvenKind<10> k10;
    CastOddKind<11> k11;
    CastRoot* const kinds[] = {&k0, &k1, &k2, &k3, &k4, &k5, &k6, &k7, &k8, &k9, &k10, &k11};
    // Cycles through all, then through few, then strides that revisit
    // answers just replaced.
    std::vector<int> order;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 12; ++i) order.push_back(i);
    for (int i = 0; i < 40; ++i) order.push_back((i * 5) % 3);
    for (int i = 0; i < 60; ++i) order.push_back((i * 7) % 12);
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        SCOPED_TRACE(i);
        CastRoot* const source = kinds[order[i]];
        EXPECT_EQ(wzCachedDynamicCast<CastTarget>(source), dynamic_cast<CastTarget*>(source));
    }
}
} // namespace
