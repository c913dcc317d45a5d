// A view's contextual colours follow its kind: the drawing context creates
// the table when asked to, and sets and applies the scheme only when it
// changes.

#include <gtest/gtest.h>

#include "database/registry/WzDbDatabase.h"
#include "gi/WzGiContextualColors.h"
#include "graphics/gs/WzGsFlags.h"
#include "gs/support/GsRecordingDevice.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/views/WzDbDatabasePE.h"
#include "support/WzTestSupport.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace contextual_colors_view_test
{
// Drives one drawing context and one recording view through a series of view kinds and reads back
// the scheme number after each update. The test edits the view's client info directly, so the
// table the context puts there is the one every later check looks at. State carries over from step
// to step: the flags and mode left by one check are the starting point of the next.
class ColoursView : public gstest::GsRecordingView
{
public:
    ColoursView() : GsRecordingView(nullptr) {}
    ViewClientInfo clientInfo() const override { return info; }
    ViewClientInfo info;
};

class ContextualColorsViewTest : public DbContextEngineTest
{
};

TEST_F(ContextualColorsViewTest, SchemeFollowsTheKindOfView)
{
    const WzDbDatabasePtr db = newDatabase();
    const WzDbBaseDatabasePE* pe = tryCast<WzDbBaseDatabasePE>(db.get()).get();
    ASSERT_NE(pe, nullptr);
    const WzRxObjectPtr pContext = pe->createGiContext(db.get());
    auto* ctx = dynamic_cast<WzGiContextForDbDatabase*>(pContext.get());
    ASSERT_NE(ctx, nullptr);
    const WzSmartPtr<ColoursView> view = WzRxObjectImpl<ColoursView>::createObject();
    // Off: no table.
    ctx->initViewContextualColors(WzDbObjectId(), view->info);
    EXPECT_FALSE(view->info.contextualColors);
    ctx->setOptions(WzGiContextForDbDatabase::kContextualColorsEnabled, true);
    ctx->initViewContextualColors(WzDbObjectId(), view->info);
    auto* pColors = dynamic_cast<WzGiContextualColorsImpl*>(view->info.contextualColors.get());
    ASSERT_NE(pColors, nullptr);
    // A new table has no scheme yet, so the first update counts as a change.
    EXPECT_EQ(pColors->scheme(), -1);

    // With client flag 0x2 set, mode 3 in perspective gives scheme 1. Without it, mode 3 in
    // parallel gives 2, mode 4 in perspective 3, and mode 0 gives 0 with or without perspective.
    // The last row must end on scheme 0, because the colour set by hand below relies on it.
    const struct
    {
        std::uint32_t clientFlags;
        std::int32_t renderMode;
        bool perspective;
        std::int32_t scheme;
    } cases[] = {{0, 0, false, 0}, {0x2, 3, true, 1}, {0, 3, false, 2}, {0, 4, true, 3}, {0, 0, true, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scheme);
        view->info.flags = c.clientFlags;
        view->setMode(c.renderMode);
        view->setFlags(c.perspective ? (view->flags() | kGsViewPerspective) : (view->flags() & ~kGsViewPerspective));
        ctx->updateViewContextualColors(view.get());
        EXPECT_EQ(pColors->scheme(), c.scheme);
    }
    // The presets are applied only when the scheme changes: a colour set by
    // hand stays while the kind of view stays.
    pColors->setColorAt(3, WzCmEntityColor(0u));
    ctx->updateViewContextualColors(view.get());
    EXPECT_EQ(pColors->colorAt(3).color(), 0u);
    // The scheme has to leave 0 and come back, here 0 to 2 to 0, before the presets overwrite the
    // colour.
    view->setMode(3);
    view->setFlags(view->flags() & ~kGsViewPerspective);
    ctx->updateViewContextualColors(view.get());
    EXPECT_EQ(pColors->scheme(), 2);
    view->setMode(0);
    ctx->updateViewContextualColors(view.get());
    EXPECT_EQ(pColors->colorAt(3).color(), 0xC22069A0u);  // scheme 0 again: (32, 105, 160)
    ctx->updateViewContextualColors(nullptr);
    // Unbinds the context while the database still exists.
    ctx->setDatabase(nullptr);
}
} // namespace contextual_colors_view_test
