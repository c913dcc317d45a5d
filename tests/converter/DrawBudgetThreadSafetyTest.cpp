#include <cstdint>

#include "converter/CConverter.h"
#include "converter/CIMGRender.h"
#include "tests/converter/ConverterFixture.h"
#include "tests/database/WorkerThreadCount.h"

// Workers charging one image's budget together spend exactly it: each draw
// is granted once, none beyond it, and the budget reads as spent after.
TEST(DrawBudgetThreadSafetyTest, WorkersChargingTogetherSpendExactlyTheBudget)
{
    constexpr int kThreads = 4;
    constexpr std::uint64_t kBudget = 3000;
    IConverterPtr pConverter = createConverter();
    CIMGRender& render = static_cast<CConverter&>(*pConverter).context();
    const WorkerThreadCount workers(kThreads - 1);
    struct Run
    {
        std::uint64_t granted = 0;
    };
    for (const std::uint64_t grant : {std::uint64_t(0), std::uint64_t(500)})
    {
        SCOPED_TRACE(grant);
        // A fresh budget: what is left is spent at once, the budget granted.
        ASSERT_TRUE(render.chargeDraw(render.drawBudgetLeft()));
        render.grantDraws(kBudget);
        ASSERT_EQ(render.drawBudgetLeft(), kBudget);
        Run runs[kThreads];
        runTogether(kThreads, [&](int t) {
            // One worker's own content grants more while the others spend.
            if (t == 0 && grant) render.grantDraws(grant);
            while (render.chargeDraw(1)) ++runs[t].granted;
        });
        std::uint64_t spent = 0;
        for (const Run& run : runs) spent += run.granted;
        EXPECT_EQ(spent, kBudget + grant);
        EXPECT_EQ(render.drawBudgetLeft(), 0u);
        EXPECT_TRUE(render.drawBudgetSpent());
    }
}
