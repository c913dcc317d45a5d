// Real drawings whose inserts and other compounds draw parts on several
// layers, recorded through a graphics model beside views drawing the same
// model space directly: replay equals direct drawing in two recording views,
// an unchanged second frame records nothing, and freezing any one layer in
// one of the views (then thawing it) keeps every view equal to its direct
// twin.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "gs/support/GsVectorView.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
namespace
{
// Draws the model space of each drawing in four views of one device and compares the views
// pairwise: an even-numbered view plays what a shared graphics model recorded, the odd one after
// it draws the same entities directly. The fixture switches the device module to vector views,
// whose primitives the test reads back after each update. A frame clears those lists, invalidates
// the views and updates the device once, so views 0 and 2 meet the shared recording one after the
// other. Layers are then frozen and thawed in one pair at a time while the other pair still shows
// them.
WzGiDrawablePtr nlrOpen(WzDbObjectId id)
{
    WzDbObjectPtr p = id.open(WzDb::kForRead);
    return WzGiDrawablePtr(p.get());
}

// The first difference between what two views drew (empty: none).
std::string nlrDiff(const std::vector<gstest::GsPrimitive>& a, const std::vector<gstest::GsPrimitive>& b)
{
    // A count mismatch ends the comparison at once, as the pairing by index below needs lists of
    // equal length.
    std::ostringstream out;
    if (a.size() != b.size())
    {
        out << "counts " << a.size() << " and " << b.size();
        return out.str();
    }
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        bool same = a[i].kind == b[i].kind && a[i].rgb == b[i].rgb && a[i].lineweight == b[i].lineweight &&
                    a[i].points.size() == b[i].points.size();
        // Starting from same keeps the index into b in range: no point is read unless both
        // primitives have equally many. Each coordinate may differ by 1e-6, so 2.0000005 matches 2
        // but 2.00001 does not.
        for (std::size_t k = 0; same && k < a[i].points.size(); ++k)
            same = std::fabs(a[i].points[k].x - b[i].points[k].x) <= 1e-6 &&
                   std::fabs(a[i].points[k].y - b[i].points[k].y) <= 1e-6 &&
                   std::fabs(a[i].points[k].z - b[i].points[k].z) <= 1e-6;
        if (!same)
        {
            // Only the kinds are named; when both are the same, the colour, lineweight or points
            // differ.
            out << "primitive " << i << ": " << a[i].kind << " and " << b[i].kind;
            return out.str();
        }
    }
    return std::string();
}
}  // namespace

class NestedLayerRecordingTest : public LayoutHelperTest
{
protected:
    void SetUp() override
    {
        // Set ahead of the base set-up, so whatever that creates already finds the flag on;
        // without vector views the casts in the test give null.
        gstest::GsRecordingModule::s_vectorViews = true;
        LayoutHelperTest::SetUp();
    }
    void TearDown() override
    {
        LayoutHelperTest::TearDown();
        // The flag is static and would otherwise stay on for later tests in the same process.
        gstest::GsRecordingModule::s_vectorViews = false;
    }
};

TEST_F(NestedLayerRecordingTest, RecordedViewsDrawAsDirectOnesWhateverLayerOneOfThemFreezes)
{
    const char* const files[] = {
        "drawings/example_2000.dwg",
        "drawings/2013/gh109_1.dwg",
        "drawings/2010/gh209_1.dwg",
    };
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        const WzDbDatabasePtr db = readDrawing(file);
        ASSERT_TRUE(db);
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        const WzGsDevicePtr device = newDevice(context.get());
        auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(device.get());
        ASSERT_NE(pDevice, nullptr);
        const WzSmartPtr<WzGsModel> m = pDevice->createModel();
        const WzGsBaseModelPtr model(dynamic_cast<WzGsBaseModel*>(m.get()));
        ASSERT_TRUE(model);
        model->setOpenDrawableFn(&nlrOpen);
        // 0 and 2 record through the model, 1 and 3 draw directly.
        WzSmartPtr<gstest::GsVectorView> views[4];
        for (auto& v : views)
        {
            const WzSmartPtr<WzGsView> p = device->createView(nullptr, false);
            v = WzSmartPtr<gstest::GsVectorView>(dynamic_cast<gstest::GsVectorView*>(p.get()));
            ASSERT_TRUE(v);
            v->displayLists = true;
            device->addView(v.get());
        }
        device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        WzGePoint3d lo = db->getEXTMIN(), hi = db->getEXTMAX();
        // Written as a negation, so unordered extents such as 1e20 to -1e20 are replaced by a 200
        // by 200 square round the origin.
        if (!(lo.x <= hi.x && lo.y <= hi.y)) lo = WzGePoint3d(-100, -100, 0), hi = WzGePoint3d(100, 100, 0);
        const WzDbObjectPtr pMs = db->modelSpaceBlockId().open(WzDb::kForRead);
        ASSERT_TRUE(pMs);
        for (std::size_t k = 0; k < 4; ++k)
        {
            views[k]->setView(WzGePoint3d(0, 0, 1), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 1, 1, 0);
            views[k]->zoomExtents(lo, hi);
            views[k]->addDrawable(pMs.get(), k % 2 == 0 ? model.get() : nullptr);
        }
        const auto frame = [&]
        {
            for (auto& v : views)
            {
                v->primitives().clear();
                v->invalidate();
            }
            device->update();
        };
        const auto expectTwins = [&](const char* when)
        {
            for (std::size_t k = 0; k < 4; k += 2)
            {
                // Two empty lists would compare equal, so the direct view has to have drawn
                // something.
                EXPECT_GT(views[k + 1]->primitives().size(), 0u) << when << " view " << k;
                EXPECT_EQ(nlrDiff(views[k]->primitives(), views[k + 1]->primitives()), "") << when << " view " << k;
            }
        };
        frame();
        expectTwins("first frame");
        // Taken once both recording views have been drawn, so the next frame must add nothing for
        // either.
        const std::uint64_t recorded = model->recordingCount;
        frame();
        expectTwins("second frame");
        EXPECT_EQ(model->recordingCount, recorded) << "an unchanged second frame";

        // Each layer of the table frozen in one recording view and its direct
        // twin, then thawed.
        std::vector<WzDbObjectId> layers;
        {
            // The inner scope releases the table before any freezing starts; only the layer ids
            // are kept.
            const WzDbObjectPtr pTable = db->layerTableId().open(WzDb::kForRead);
            auto* pLayers = dynamic_cast<WzDbSymbolTable*>(pTable.get());
            ASSERT_NE(pLayers, nullptr);
            for (WzDbSymbolTableIteratorPtr it = pLayers->newIterator(); !it->done(); it->step())
                layers.push_back(it->getRecordId());
        }
        ASSERT_FALSE(layers.empty());
        // Counted with no layer frozen in the view, as the measure for each freeze below.
        const std::size_t whole = views[1]->primitives().size();
        // Freezes that leave something out: the drawing's layers matter.
        std::size_t hiding = 0;
        // The view updated first freezes, or the one after it.
        for (std::size_t first : {std::size_t(0), std::size_t(2)})
            for (const WzDbObjectId& layer : layers)
            {
                SCOPED_TRACE(std::uint64_t(layer.handleRef()));
                SCOPED_TRACE(first);
                // With first 0 this freezes views 0 and 1, with first 2 views 2 and 3. Both
                // members of a pair must change together or they would rightly differ.
                for (std::size_t k = first; k < first + 2; ++k) views[k]->freezeLayer(layer);
                frame();
                // Judged by the direct view, so the count does not depend on the recording under
                // test.
                if (views[first + 1]->primitives().size() < whole) ++hiding;
                // No check for an empty picture here, since a frozen layer may hold everything
                // drawn.
                for (std::size_t k = 0; k < 4; k += 2)
                    EXPECT_EQ(nlrDiff(views[k]->primitives(), views[k + 1]->primitives()), "") << "frozen, view " << k;
                // Thawed before the next layer's turn, so one layer at most is frozen at a time.
                for (std::size_t k = first; k < first + 2; ++k) views[k]->thawLayer(layer);
                frame();
                expectTwins("thawed");
            }
        EXPECT_GT(hiding, 0u);
        // The views let go of model space while the database, context and device still exist.
        for (auto& v : views) v->eraseAllDrawables();
    }
}
}  // namespace layouttest
