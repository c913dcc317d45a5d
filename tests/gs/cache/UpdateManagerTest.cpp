// The regeneration memory manager on its own: element priorities from a
// view, the keep-all and the budget passes, settings, removal.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGeExtents3d.h"
#include "graphics/gs/cache/WzGsUpdateManager.h"
#include "gs/vectorizer/VectorizerFixture.h"
#include "support/WzTestSupport.h"

namespace gstest
{
namespace
{
struct UmPassNotice
{
    int kind;
    std::uint8_t* pState;
};
std::vector<UmPassNotice> g_umPass;
void umPassRecord(WzGsUpdateManager::Notification kind, std::uint32_t, WzDbObjectId, WzGsNode*, std::uint8_t* p)
{
    g_umPass.push_back({kind, p});
}
}  // namespace

class UpdateManagerTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        manager = WzRxObjectImpl<WzGsUpdateManagerBase>::createObject();
        manager->setCallback(&umPassRecord);
        g_umPass.clear();
    }
    void budgetMode(std::uint64_t limit, std::uint64_t minimum)
    {
        WzGsUpdateManager::UpdateManagerSettings s;
        s.mode = WzGsUpdateManager::kBudget;
        s.memoryLimit = limit;
        s.minimumBudget = minimum;
        manager->setSettings(s);
    }
    // Registers state byte i with a size and the priority of a box.
    const void* add(int i, std::uint64_t size, const WzGeExtents3d& box = WzGeExtents3d(), bool noPriority = true)
    {
        return manager->addElement(0, nullptr, &states[i], size, view.get(), box, noPriority);
    }
    // The notices of one pass as (kind, state index).
    std::vector<std::pair<int, int>> pass()
    {
        g_umPass.clear();
        manager->process();
        std::vector<std::pair<int, int>> out;
        for (const UmPassNotice& n : g_umPass) out.emplace_back(n.kind, int(n.pState - states));
        return out;
    }
    static WzGeExtents3d box(double x0, double y0, double x1, double y1)
    {
        return WzGeExtents3d(WzGePoint3d(x0, y0, 0), WzGePoint3d(x1, y1, 0));
    }

    WzSmartPtr<WzGsUpdateManagerBase> manager;
    std::uint8_t states[8] = {};
};

using Pairs = std::vector<std::pair<int, int>>;
constexpr int kL = WzGsUpdateManager::kLoaded, kE = WzGsUpdateManager::kEvicted, kK = WzGsUpdateManager::kKept;

// World (x, y) is device (2x + 100, 100 - 2y) on a 200 x 200 device whose
// centre is (100, 100): the priority is ((w + h) / 2)^2 / (d^2 + 1) of the
// part inside the view.
TEST_F(UpdateManagerTest, PriorityFavoursLargeCentralDataAndRefusesDataOutsideTheView)
{
    struct Case
    {
        WzGeExtents3d extents;
        float expected;
    };
    const Case cases[] = {
        {box(-5, -5, 5, 5), 400.0f},                   // centred, 20 px
        {box(20, 20, 30, 30), 400.0f / 5001.0f},       // off centre by (50, -50)
        {box(40, -5, 60, 5), 400.0f / 8101.0f},        // half out: x 180..200
        {box(-3, -1, 2, 4), 100.0f / 11.0f},           // 10 x 10 at (99, 97)
        {box(100, 100, 110, 110), -1.0f},              // outside
        {WzGeExtents3d(WzGePoint3d(1, 1, 1), WzGePoint3d(0, 0, 0)), 0.0f},  // empty
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(WzGsUpdateManagerBase::priorityOf(*view, c.extents), c.expected);

    // Data outside the view is not queued and its byte is left alone.
    states[0] = WzGsUpdateManager::kLoadedState;
    EXPECT_EQ(add(0, 10, box(100, 100, 110, 110), false), nullptr);
    EXPECT_EQ(states[0], WzGsUpdateManager::kLoadedState);
    EXPECT_EQ(manager->queuedCount(), 0u);
    EXPECT_NE(add(1, 10, box(-5, -5, 5, 5), false), nullptr);
    EXPECT_EQ(states[1], WzGsUpdateManager::kRegistered);
    EXPECT_EQ(manager->queuedSize(), 10u);
}

TEST_F(UpdateManagerTest, KeepAllPassKeepsWhatWasRegisteredAndGivesUpTheRest)
{
    states[1] = WzGsUpdateManager::kLoadedState;
    manager->addElementUnprioritized(0, nullptr, &states[0]);
    manager->addElementUnprioritized(0, nullptr, &states[1]);
    add(2, 100);
    EXPECT_EQ(pass(), (Pairs{{kL, 0}, {kK, 1}, {kL, 2}}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(states[i], WzGsUpdateManager::kLoadedState);
    EXPECT_TRUE(manager->begin());
    // Only 1 is registered again: 0 and 2 are given up.
    manager->addElementUnprioritized(0, nullptr, &states[1]);
    EXPECT_EQ(pass(), (Pairs{{kE, 0}, {kE, 2}, {kK, 1}}));
    EXPECT_EQ(states[0], 0);
    EXPECT_EQ(states[2], 0);
    EXPECT_EQ(manager->keptCount(), 1u);
    // Without a callback nothing changes.
    manager->setCallback(nullptr);
    EXPECT_EQ(wztest::thrownCode([&] { manager->process(); }), eNullHandle);
    EXPECT_EQ(manager->keptCount(), 1u);
}

TEST_F(UpdateManagerTest, BudgetPassKeepsByPriorityWithinTheBudget)
{
    // Default settings: a limit of 0 is unlimited, every element stays.
    budgetMode(0, 500000);
    add(0, 400000);
    add(1, 400000);
    add(2, 400000);
    EXPECT_EQ(pass(), (Pairs{{kL, 0}, {kL, 1}, {kL, 2}}));
    EXPECT_EQ(manager->keptSize(), 1200000u);

    // Equal priorities are taken in the order of registration; the lowest
    // priority leaves first when the queue is over the budget (here the
    // minimum budget of 50: 1000 - 1200000 saturates at 0).
    budgetMode(1000, 50);
    EXPECT_EQ(manager->keptCount(), 3u);  // the mode did not change
    add(3, 20, box(-5, -5, 5, 5), false);   // 400
    add(4, 20, box(20, 20, 30, 30), false); // low
    add(5, 20, box(-5, -5, 5, 5), false);   // 400, after 3
    EXPECT_EQ(pass(), (Pairs{{kE, 0}, {kE, 1}, {kE, 2}, {kL, 3}, {kL, 5}}));
    EXPECT_EQ(states[4], 0);  // dropped from the queue, never loaded
    EXPECT_EQ(manager->keptSize(), 40u);
}

TEST_F(UpdateManagerTest, OversizedElementsGoAndEarlierDataStaysWhileItFits)
{
    budgetMode(1000, 0);
    // First pass: budget 1000 - 1; 0 (900) fits, 1 and 2 are small.
    add(0, 900);
    add(1, 30);
    add(2, 30);
    EXPECT_EQ(pass(), (Pairs{{kL, 0}, {kL, 1}, {kL, 2}}));
    EXPECT_EQ(manager->keptSize(), 960u);
    // Second pass: budget 1000 - 960 = 40. A single element of 50 goes even
    // though the queue holds nothing else; of the earlier data, what is
    // strictly below what is left stays, in list order.
    add(3, 50);
    add(4, 5);
    EXPECT_EQ(pass(), (Pairs{{kE, 0}, {kK, 1}, {kE, 2}, {kL, 4}}));
    EXPECT_EQ(states[3], 0);
    EXPECT_EQ(manager->keptSize(), 35u);
    // The limit falls below what was kept: 20 - 35 saturates at 0 and the
    // minimum budget of 10 holds, instead of wrapping into "keep everything".
    budgetMode(20, 10);
    add(5, 60);
    add(7, 8);
    EXPECT_EQ(pass(), (Pairs{{kE, 1}, {kE, 4}, {kL, 7}}));
    EXPECT_EQ(states[5], 0);
    EXPECT_EQ(manager->keptSize(), 8u);
}

TEST_F(UpdateManagerTest, ModeChangeEmptiesTheListsAndRemovalReachesEveryWaitingElement)
{
    manager->addElementUnprioritized(0, nullptr, &states[0]);
    pass();
    // Only the limit changes: the kept element is still judged.
    WzGsUpdateManager::UpdateManagerSettings s;
    manager->settings(s);
    s.memoryLimit = 77;
    s.divisor = 9;
    manager->setSettings(s);
    manager->settings(s);
    EXPECT_EQ(s.memoryLimit, 77u);
    EXPECT_EQ(s.divisor, 0u);  // not taken
    EXPECT_EQ(pass(), (Pairs{{kE, 0}}));
    manager->addElementUnprioritized(0, nullptr, &states[1]);
    pass();
    budgetMode(0, 0);
    EXPECT_EQ(manager->keptCount(), 0u);
    EXPECT_TRUE(pass().empty());

    // A queued, a pending and a kept element are all forgotten.
    add(2, 10);
    pass();
    add(3, 10);
    manager->addElementUnprioritized(0, nullptr, &states[4]);
    add(2, 10);
    for (int i : {2, 3, 4}) manager->removeElement(&states[i]);
    EXPECT_EQ(manager->queuedSize(), 0u);
    EXPECT_EQ(manager->queuedCount(), 0u);
    EXPECT_EQ(manager->pendingCount(), 0u);
    EXPECT_TRUE(pass().empty());
    EXPECT_FALSE(manager->begin());
}
}  // namespace gstest
