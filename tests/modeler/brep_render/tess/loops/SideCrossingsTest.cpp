// Side crossing lists: the order with its tolerance and tie-break, the
// alternation repair, partners, ids and the cap of a side.

#include <gtest/gtest.h>

#include <vector>

#include "modeler/brep_render/tess/loops/wrSideCrossingsImpl.h"
#include "runtime/errors/WzError.h"

namespace side_crossings_test
{
std::vector<std::int32_t> directionsOf(const wrSideCrossings& s)
{
    std::vector<std::int32_t> d;
    for (const wrSideCrossing& c : s.crossings) d.push_back(c.direction);
    return d;
}

TEST(SideCrossingsTest, OrderAndAlternationRepair)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<double, std::int32_t>> in;
        bool repair;
        std::vector<std::int32_t> directions;
        std::vector<double> ts;
    };
    const Case kCases[] = {
        {"one coordinate within 1e-10: +1 first", {{0.3, -1}, {0.3 + 5e-11, 1}}, false, {1, -1}, {0.3 + 5e-11, 0.3}},
        {"apart beyond 1e-10: by t", {{0.3 + 2e-10, -1}, {0.3, 1}, {0.3 + 1e-9, 1}}, false, {1, -1, 1},
         {0.3, 0.3 + 2e-10, 0.3 + 1e-9}},
        {"repair at one coordinate", {{6, -1}, {3, 1}, {0, 1}, {3, -1}}, true, {1, -1, 1, -1}, {0, 3, 3, 6}},
        {"no repair across coordinates", {{1, 1}, {0, -1}}, true, {-1, 1}, {0, 1}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        wrSideCrossings side(2000);
        for (const auto& [t, d] : c.in) side.append(t, d, 0, 0, nullptr);
        if (c.repair) side.repairAlternation();
        else side.sortCrossings();
        EXPECT_EQ(directionsOf(side), c.directions);
        ASSERT_EQ(side.crossings.length(), c.ts.size());
        for (std::uint32_t i = 0; i < side.crossings.length(); ++i) EXPECT_EQ(side.crossings[i].t, c.ts[i]);
    }

    // 5,000 crossings at one t (more than a side takes) sort in bounded time
    // with every +1 ahead of every -1.
    wrSideCrossings crowded(1000);
    int appended = 0;
    for (int i = 0; i < 5000; ++i) appended += crowded.append(0.5, i % 3 == 0 ? -1 : 1, 0, i, nullptr) >= 0;
    EXPECT_EQ(appended, int(wrSideCrossings::kMaxCrossings));
    crowded.sortCrossings();
    bool minusSeen = false, ordered = true;
    for (const wrSideCrossing& x : crowded.crossings)
    {
        if (x.direction == -1) minusSeen = true;
        else if (minusSeen) ordered = false;
    }
    EXPECT_TRUE(ordered);
}

TEST(SideCrossingsTest, IdsPartnersAndQueries)
{
    wrSideCrossings side(3000);
    EXPECT_FALSE(side.firstDirectionIsPlus());
    EXPECT_FALSE(side.lastDirectionIsMinus());
    EXPECT_EQ(side.firstCrossing(), nullptr);
    EXPECT_THROW(side.lastCrossing(), WzError);
    EXPECT_EQ(side.append(5, 1, 0, 0, nullptr), 3000);
    EXPECT_EQ(side.append(1, -1, 1, 0, nullptr), 3001);
    side.sortCrossings();
    EXPECT_EQ(side.append(3, 1, -1, 0, nullptr), 3002);
    EXPECT_FALSE(side.firstDirectionIsPlus()); // starts with -1 at t = 1
    EXPECT_FALSE(side.lastDirectionIsMinus());
    EXPECT_EQ(side.crossings[0].side, 3);
    // The +1 crossing that is last has no partner, but is used.
    EXPECT_EQ(side.takePartner(3000), nullptr);
    EXPECT_TRUE(side.lastCrossing().used);
    // The corner crossing (loop -1) is never open; the first open one is t = 1.
    ASSERT_NE(side.firstOpenCrossing(), nullptr);
    EXPECT_EQ(side.firstOpenCrossing()->id, 3001);
    side.flipDirectionsFrom(1);
    EXPECT_EQ(directionsOf(side), (std::vector<std::int32_t>{-1, -1, -1}));
    side.flipDirectionsFrom(7);
    // +1 at 1, -1 at 3 after flipping from 0: partners both ways.
    side.flipDirectionsFrom(0);
    wrSideCrossing* partner = side.takePartner(3002);
    EXPECT_EQ(partner, nullptr); // 3002 is +1 at t = 3 followed by +1 at 5
    side.crossings[1].direction = -1;
    partner = side.takePartner(3002);
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->id, 3001);
}
} // namespace side_crossings_test
