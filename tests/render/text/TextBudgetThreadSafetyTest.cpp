#include <atomic>
#include <cstdint>
#include <thread>

#include "gi/WzGiTextStyle.h"
#include "render/text/WzFontTable.h"
#include "render/text/WzGiDefaultContext.h"
#include "tests/database/WorkerThreadCount.h"
#include "tests/render/RenderFixture.h"

using namespace shxtest;

namespace
{
// Counts the glyphs each text costs; the workers share it.
class GlyphChargingContext : public WzGiDefaultContext
{
public:
    bool chargeDraw(std::uint64_t count) const override
    {
        charged.fetch_add(count, std::memory_order_relaxed);
        return true;
    }
    mutable std::atomic<std::uint64_t> charged{0};
};
}  // namespace

class TextBudgetThreadSafetyTest : public RenderRuntimeTest
{
};

// The own-text mark belongs to the thread drawing its own entity's text:
// another worker's copy drawn meanwhile in the same context pays for each
// glyph, and the marked thread's glyphs stay free until it clears its mark.
TEST_F(TextBudgetThreadSafetyTest, OneThreadsOwnTextMarkDoesNotExemptAnothersGlyphs)
{
    WzFontPtr pFont = fontFromBytes(shapeFont({infoShape("f", 6, 0, 2), Shape{65, "A", {8, 6, 6}}}));
    const WzGiTextStyle style = shapeFontStyle(pFont.get());
    WzStaticRxObject<GlyphChargingContext> ctx;
    const WorkerThreadCount workers(1);
    const WzGePoint3d o(0, 0, 0);
    const WzGeVector3d u(1, 0, 0), v(0, 1, 0);

    ctx.setDrawingOwnText(true);
    std::uint64_t copyCharged = 0;
    std::thread copy([&] {
        RecordingSink sink;
        ctx.drawText(&sink, o, u, v, u"AAA", -1, false, &style, nullptr);
        copyCharged = ctx.charged.load();
        // Clearing a mark this thread never set leaves the other's alone.
        ctx.setDrawingOwnText(false);
    });
    copy.join();
    EXPECT_EQ(copyCharged, 3u);

    RecordingSink sink;
    ctx.drawText(&sink, o, u, v, u"AA", -1, false, &style, nullptr);
    EXPECT_EQ(ctx.charged.load(), 3u);
    ctx.setDrawingOwnText(false);
    ctx.drawText(&sink, o, u, v, u"AA", -1, false, &style, nullptr);
    EXPECT_EQ(ctx.charged.load(), 5u);
}
