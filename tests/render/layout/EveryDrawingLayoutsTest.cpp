// Every layout of every drawing of the shared data gets its views and draws
// them once, on the recording device, with and without a graphics model:
// whatever the drawing holds, the set-up and the update end in views or in
// a reported error.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "render/layout/WzDbLayoutViews.h"
#include "runtime/errors/WzError.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
class EveryDrawingLayoutsTest : public LayoutHelperTest
{
};

TEST_F(EveryDrawingLayoutsTest, EveryLayoutBuildsAndDraws)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(WZ_TESTDATA) / "drawings";
    int drawings = 0, layouts = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".dwg") continue;
        const std::string relative = fs::relative(entry.path(), fs::path(WZ_TESTDATA)).string();
        SCOPED_TRACE(relative);
        WzDbDatabasePtr db;
        try
        {
            db = readDrawing(relative);
        }
        catch (const WzError&)
        {
            continue;  // refused by the reader (early releases)
        }
        if (!db) continue;
        ++drawings;
        std::vector<WzDbObjectId> ids;
        {
            const WzDbObjectPtr p = db->layoutDictionaryId(false).open(WzDb::kForRead);
            const auto* dict = dynamic_cast<const WzDbDictionary*>(p.get());
            if (dict)
                for (WzDbDictionaryIteratorPtr it = dict->newIterator(); !it->done(); it->next()) ids.push_back(it->objectId());
        }
        for (bool model : {false, true})
        {
            const WzGiContextForDbDatabasePtr context = newContext(db.get());
            context->enableGsModel(model);
            for (const WzDbObjectId& id : ids)
            {
                ++layouts;
                bool bound = false;
                {
                    const WzDbObjectPtr p = id.open(WzDb::kForRead);
                    const auto* layout = dynamic_cast<const WzDbLayout*>(p.get());
                    bound = layout && !layout->blockTableRecordId().isNull();
                }
                const WzGsDevicePtr device = newDevice(context.get());
                try
                {
                    const WzGsLayoutHelperPtr helper = buildLayoutViews(id, device.get(), context.get());
                    ASSERT_TRUE(helper);
                    EXPECT_GE(helper->numViews(), 1u);
                    helper->onSize(WzGsDCRect{{0, 300}, {400, 0}});
                    helper->update();
                }
                catch (const WzError& e)
                {
                    // Only a layout bound to no block may fail, and it fails with an error.
                    EXPECT_FALSE(bound) << "error " << e.code();
                }
            }
        }
    }
    EXPECT_GT(drawings, 100);
    EXPECT_GT(layouts, 200);
}
}  // namespace layouttest
