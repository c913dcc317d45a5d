// What decides whether block references share one recording: the sharing
// key's order (exact on ids and packed values, tolerant on scales), the
// decomposition of block transforms into placement and scale, and the
// per-view validity words of shared content.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "graphics/gs/cache/blockref/WzGsAwareFlagsArray.h"
#include "graphics/gs/cache/blockref/WzGsReferencePlacement.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefKey.h"

namespace
{
// Builds sharing keys from one container id and one set of traits, then varies a single input at a
// time to see whether two keys still compare as the same. The fixture supplies the ids and base
// traits; its key helper leaves just the three scales open. The placement and validity word tests
// need none of that state and work on local objects, checking results against values worked out by
// hand.
class SharedRefKeyTest : public ::testing::Test
{
protected:
    WzDbObjectId makeId(std::uint64_t handle)
    {
        // The id is made from the stub's address, so the stub must outlive every key built from
        // it. Holding stubs by unique_ptr keeps those addresses fixed when the vector grows.
        stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(handle)));
        return WzDbObjectId(stubs.back().get());
    }
    WzGsSharedRefKey key(double sx, double sy, double sz) const
    {
        const double s[3] = {sx, sy, sz};
        return WzGsSharedRefKey(container, traits, true, s);
    }
    void SetUp() override
    {
        container = makeId(0x1F);
        traits.m_layerId = makeId(0x10);
    }
    std::vector<std::unique_ptr<WzDbStub>> stubs;
    WzDbObjectId container;
    WzGiSubEntityTraitsData traits;
};

TEST_F(SharedRefKeyTest, ScalesWithinTheToleranceShareAKey)
{
    struct Row
    {
        double a[3], b[3];
        bool same;
    };
    // The tolerance applies to each axis separately: the first row is off by 0.9e-10 on two axes
    // at once and still matches, while 1.1e-10 on one axis is enough to split the keys.
    const Row rows[] = {
        {{2, 2, 2}, {2 + 0.9e-10, 2 - 0.9e-10, 2}, true},
        {{2, 2, 2}, {2 + 1.1e-10, 2, 2}, false},
        {{1e-6, 3, 1}, {1e-6, 3, 1 + 3e-10}, false},
        {{0.5, 0.25, 7}, {0.5, 0.25, 7}, true},
    };
    std::map<WzGsSharedRefKey, int> map;
    for (const Row& row : rows)
    {
        const WzGsSharedRefKey a = key(row.a[0], row.a[1], row.a[2]);
        const WzGsSharedRefKey b = key(row.b[0], row.b[1], row.b[2]);
        EXPECT_EQ(a.equivalent(b), row.same) << row.b[0] << " " << row.b[2];
        // The first two rows use the same a, so an entry left over from an earlier row could
        // answer the lookup.
        map.clear();
        map[a] = 1;
        // The map finds b through the key's ordering, so this checks that operator< agrees with
        // equivalent().
        EXPECT_EQ(map.count(b), row.same ? 1u : 0u);
    }
}

TEST_F(SharedRefKeyTest, EveryTraitSeparatesKeys)
{
    const WzGsSharedRefKey base = key(1, 1, 1);
    // Each variant starts as a copy of the base and changes one field, so a field missing from the
    // comparison makes exactly that variant collide.
    std::vector<WzGsSharedRefKey> variants(9, base);
    variants[0].layerId = makeId(0x11);
    variants[1].linetypeId = makeId(0x12);
    variants[2].color = 0xC2000001u;
    variants[3].lineWeight = -3;
    variants[4].materialId = makeId(0x13);
    variants[5].transparency = 0x02000010u;
    variants[6].linetypeScale = 1.5;
    variants[7].plotStyleNameType = 1;
    variants[8].path = {0x20, 0x21};
    std::map<WzGsSharedRefKey, int> map{{base, 0}};
    for (std::size_t i = 0; i < variants.size(); ++i)
    {
        EXPECT_FALSE(variants[i].equivalent(base)) << i;
        map.emplace(variants[i], int(i) + 1);
    }
    // emplace drops a key equivalent to one already present, so a size of 10 shows the variants
    // also differ from each other, not just from the base.
    EXPECT_EQ(map.size(), variants.size() + 1);
    // A path that is a prefix of another orders first.
    WzGsSharedRefKey shorter = variants[8];
    shorter.path.pop_back();
    EXPECT_TRUE(shorter < variants[8]);
    EXPECT_FALSE(variants[8] < shorter);
}

TEST_F(SharedRefKeyTest, PlotStyleCountsOnlyWhilePlotGenerating)
{
    traits.m_plotStyleNameType = 3;
    traits.m_plotStyleNameId = makeId(0x44);
    const double s[3] = {1, 1, 1};
    const WzGsSharedRefKey off(container, traits, false, s);
    // With plot generation off, the 3 and the id set in the traits are replaced by 2 and a null
    // id, so references differing only there can share.
    EXPECT_EQ(off.plotStyleNameType, 2);
    EXPECT_TRUE(off.plotStyleNameId.isNull());
    const WzGsSharedRefKey on(container, traits, true, s);
    EXPECT_EQ(on.plotStyleNameType, 3);
    EXPECT_FALSE(on.equivalent(off));
}

WzGeMatrix3d placementMatrix(const WzGeVector3d& x, const WzGeVector3d& y, const WzGeVector3d& z,
                             const WzGePoint3d& origin)
{
    WzGeMatrix3d m;
    m.setCoordSystem(origin, x, y, z);
    return m;
}

TEST_F(SharedRefKeyTest, TransformsThatCanAndCannotBeShared)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    struct Row
    {
        const char* what;
        WzGeVector3d x, y, z;
        bool shared;
        double scale[3];
    };
    // The skew rows differ in the sign of x·y: +0.1 is refused, -0.1 is accepted with y scaled by
    // its length, sqrt(0.01 + 1). Mirroring keeps scales positive.
    const Row rows[] = {
        {"30 degrees, scaled", {3 * c30, 3 * s30, 0}, {-2 * s30, 2 * c30, 0}, {0, 0, 0.5}, true, {3, 2, 0.5}},
        {"90 degrees", {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, true, {1, 1, 1}},
        {"mirrored", {-4, 0, 0}, {0, 4, 0}, {0, 0, 4}, true, {4, 4, 4}},
        {"zero axis", {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, false, {}},
        {"tiny axis", {1, 0, 0}, {0, 1e-11, 0}, {0, 0, 1}, false, {}},
        {"skew towards x", {1, 0, 0}, {0.1, 1, 0}, {0, 0, 1}, false, {}},
        {"skew away from x", {1, 0, 0}, {-0.1, 1, 0}, {0, 0, 1}, true, {1, std::sqrt(1.01), 1}},
        {"NaN", {nan, 0, 0}, {0, 1, 0}, {0, 0, 1}, false, {}},
        {"infinite", {1, 0, 0}, {0, 1, 0}, {0, 0, std::numeric_limits<double>::infinity()}, false, {}},
    };
    const WzGePoint3d origin(12.5, -7.25, 3);
    for (const Row& row : rows)
    {
        // A fresh placement per row lets the refused rows check that scale still holds its initial
        // 1.
        WzGsReferencePlacement p;
        const bool shared = p.decompose(placementMatrix(row.x, row.y, row.z, origin));
        ASSERT_EQ(shared, row.shared) << row.what;
        if (!shared)
        {
            EXPECT_EQ(p.scale[0], 1.0) << row.what;  // left as it was
            continue;
        }
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.scale[i], row.scale[i], 1e-12) << row.what << i;
        EXPECT_NEAR(p.xAxis.length(), 1.0, 1e-12);
        // Unit axis times scale must give back the input. For the mirrored row the sign lives in
        // the axis: -1 * 4 = -4.
        EXPECT_NEAR(p.xAxis.x * row.scale[0], row.x.x, 1e-12) << row.what;
        EXPECT_NEAR(p.yAxis.y * row.scale[1], row.y.y, 1e-12) << row.what;
        EXPECT_EQ(p.origin.x, origin.x);
        EXPECT_EQ(p.origin.z, origin.z);
    }
}

TEST(AwareFlagsArrayTest, ViewsBeyondTheArrayAreUnsetAndWritesGrowIt)
{
    WzGsAwareFlagsArray words;
    EXPECT_FALSE(words.isValid(3));
    EXPECT_TRUE(words.isUnset(3));
    // An unset word reads as all 31 lower bits; the top bit, which marks the view invalid, is
    // masked off.
    EXPECT_EQ(words.awareFlags(3), 0x7FFFFFFFu);
    words.setAwareFlags(2, 0x40);
    EXPECT_EQ(words.size(), 3u);
    EXPECT_FALSE(words.isValid(2));  // awareness kept the invalid bit
    words.setValid(true, 2);
    EXPECT_TRUE(words.isValid(2));
    EXPECT_EQ(words.awareFlags(2), 0x40u);
    // Growing to reach index 2 also created words 0 and 1, which must read as unset rather than as
    // valid with no flags.
    EXPECT_TRUE(words.isUnset(0));
    // The value has the top bit set, yet the view stays valid: writing awareness leaves the
    // validity bit alone in both directions.
    words.setAwareFlags(2, 0xFFFFFFFFu);
    EXPECT_TRUE(words.isValid(2));
    words.clear();
    EXPECT_FALSE(words.isValid(2));
}
}  // namespace
