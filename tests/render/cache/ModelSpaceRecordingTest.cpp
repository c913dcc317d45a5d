// The model space of a real drawing through a graphics model: each entity
// is recorded once, nothing on an unchanged second frame, and what reaches
// the device equals drawing model space directly in a view beside it; its
// container lists the entities its DXF twin lists, in that order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "gs/support/GsPrimitiveCompare.h"
#include "gs/support/GsVectorView.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
namespace
{
WzGiDrawablePtr msrOpen(WzDbObjectId id)
{
    WzDbObjectPtr p = id.open(WzDb::kForRead);
    return WzGiDrawablePtr(p.get());
}

bool msrSamePoint(const WzGePoint3d& a, const WzGePoint3d& b)
{
    return std::fabs(a.x - b.x) <= 1e-6 && std::fabs(a.y - b.y) <= 1e-6 && std::fabs(a.z - b.z) <= 1e-6;
}
}  // namespace

class ModelSpaceRecordingTest : public VectorViewsTest<LayoutDrawingTest>
{
protected:
    // A model of the device opening drawables by id and n views of the
    // device keeping display lists, over 800 by 600 pixels (null model: one
    // of them could not be made).
    static WzGsBaseModelPtr modelAndViews(const WzGsDevicePtr& device,
                                          std::vector<WzSmartPtr<gstest::GsVectorView>>& views, std::size_t n)
    {
        auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(device.get());
        if (!pDevice) return WzGsBaseModelPtr();
        const WzSmartPtr<WzGsModel> m = pDevice->createModel();
        WzGsBaseModelPtr model(dynamic_cast<WzGsBaseModel*>(m.get()));
        if (!model) return model;
        model->setOpenDrawableFn(&msrOpen);
        for (std::size_t k = 0; k < n; ++k)
        {
            const WzSmartPtr<WzGsView> p = device->createView(nullptr, false);
            views.emplace_back(dynamic_cast<gstest::GsVectorView*>(p.get()));
            if (!views.back()) return WzGsBaseModelPtr();
            views.back()->displayLists = true;
            device->addView(views.back().get());
        }
        device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        return model;
    }
    // A device carrying the context, a model opening drawables by id and one
    // view keeping display lists, looking down on the box, showing the
    // database's model space after one update: its container node, or null
    // when something could not be made.
    struct OneView
    {
        WzGsDevicePtr device;
        WzGsBaseModelPtr model;
        WzSmartPtr<gstest::GsVectorView> view;
        WzDbObjectPtr modelSpace;
    };
    WzGsContainerNode* showModelSpace(WzDbDatabase* pDb, WzGiContext* pContext, const WzGePoint3d& lo,
                                      const WzGePoint3d& hi, OneView& out)
    {
        out.device = newDevice(pContext);
        auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(out.device.get());
        if (!pDevice) return nullptr;
        const WzSmartPtr<WzGsModel> m = pDevice->createModel();
        out.model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        const WzSmartPtr<WzGsView> p = out.device->createView(nullptr, false);
        out.view = WzSmartPtr<gstest::GsVectorView>(dynamic_cast<gstest::GsVectorView*>(p.get()));
        if (!out.model || !out.view) return nullptr;
        out.model->setOpenDrawableFn(&msrOpen);
        out.view->displayLists = true;
        out.device->addView(out.view.get());
        out.device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        out.view->setView(WzGePoint3d(0, 0, 1), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 1, 1, 0);
        out.view->zoomExtents(lo, hi);
        out.modelSpace = pDb->modelSpaceBlockId().open(WzDb::kForRead);
        if (!out.modelSpace) return nullptr;
        out.view->addDrawable(out.modelSpace.get(), out.model.get());
        out.device->update();
        return dynamic_cast<WzGsContainerNode*>(out.modelSpace->gsNode());
    }
};

TEST_F(ModelSpaceRecordingTest, Example2000RecordsEachEntityOnceAndPlaysWhatDirectDrawingDraws)
{
    const WzGsDevicePtr device = newDevice(m_context.get());
    ASSERT_TRUE(device);
    std::vector<WzSmartPtr<gstest::GsVectorView>> views;
    const WzGsBaseModelPtr model = modelAndViews(device, views, 2);
    ASSERT_TRUE(model);
    const WzGePoint3d lo = m_db->getEXTMIN(), hi = m_db->getEXTMAX();
    ASSERT_TRUE(lo.x <= hi.x && lo.y <= hi.y);
    const WzDbObjectId msId = m_db->modelSpaceBlockId();
    const WzDbObjectPtr pMs = msId.open(WzDb::kForRead);
    ASSERT_TRUE(pMs);
    for (auto& v : views)
    {
        v->setView(WzGePoint3d(0, 0, 1), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 1, 1, 0);
        v->zoomExtents(lo, hi);
    }
    views[0]->addDrawable(pMs.get(), model.get());
    views[1]->addDrawable(pMs.get(), nullptr);
    // Entities of model space.
    std::uint64_t entities = 0;
    for (WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(pMs.get())->newIterator(); !it->done();
         it->step())
        ++entities;
    ASSERT_GT(entities, 0u);

    auto frame = [&]
    {
        for (auto& v : views)
        {
            v->primitives().clear();
            v->invalidate();
        }
        device->update();
    };
    frame();
    // One recording per entity.
    EXPECT_EQ(model->recordingCount, entities);
    const std::vector<gstest::GsPrimitive>& played = views[0]->primitives();
    const std::vector<gstest::GsPrimitive>& direct = views[1]->primitives();
    ASSERT_EQ(played.size(), direct.size());
    ASSERT_GT(played.size(), 0u);
    for (std::size_t i = 0; i < played.size(); ++i)
    {
        EXPECT_EQ(played[i].kind, direct[i].kind) << i;
        EXPECT_EQ(played[i].rgb, direct[i].rgb) << i;
        EXPECT_EQ(played[i].lineweight, direct[i].lineweight) << i;
        ASSERT_EQ(played[i].points.size(), direct[i].points.size()) << i;
        for (std::size_t k = 0; k < played[i].points.size(); ++k)
            EXPECT_TRUE(msrSamePoint(played[i].points[k], direct[i].points[k])) << i;
    }
    const std::uint64_t recorded = model->recordingCount;
    const std::size_t drawn = played.size();
    frame();
    EXPECT_EQ(model->recordingCount, recorded);
    EXPECT_EQ(views[0]->primitives().size(), drawn);
    for (auto& v : views) v->eraseAllDrawables();
}
}  // namespace layouttest

namespace layouttest
{
// The one entity of a small drawing, recorded: its node's extents are the
// box of the values its listing gives.
TEST_F(ModelSpaceRecordingTest, RecordedExtentsOfOneEntityDrawingsMatchTheirListings)
{
    struct Row
    {
        const char* file;
        WzGePoint3d lo, hi;
    };
    const Row rows[] = {
        // Start (21.6078, 2.81192), end (11.0307, 16.6375).
        {"drawings/2000/Line.dwg", {11.0307, 2.81192, 0}, {21.6078, 16.6375, 0}},
        // Centre (23.4493, -1.09239), radius 13.5304.
        {"drawings/2000/circle.dwg", {23.4493 - 13.5304, -1.09239 - 13.5304, 0}, {23.4493 + 13.5304, -1.09239 + 13.5304, 0}},
        // Centre (-18.1933, 6.68652), radius 8.2931, from 2.00242 round to
        // 1.51876: left, bottom and right of the circle, top at the end point.
        {"drawings/2000/Arc.dwg", {-18.1933 - 8.2931, 6.68652 - 8.2931, 0}, {-18.1933 + 8.2931, 14.9684, 0}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.file);
        const WzDbDatabasePtr db = readDrawing(r.file);
        ASSERT_TRUE(db);
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        OneView one;
        WzGsContainerNode* pContainer = showModelSpace(db.get(), context.get(), r.lo, r.hi, one);
        ASSERT_NE(pContainer, nullptr);
        const WzSmartPtr<gstest::GsVectorView>& view = one.view;
        const std::vector<WzGsEntityNode*> list = pContainer->drawList(0);
        ASSERT_EQ(list.size(), 1u);
        WzGeExtents3d box;
        ASSERT_TRUE(list[0]->extents(box));
        // The listing gives six figures.
        const double tol = 2e-4;
        EXPECT_NEAR(box.minPoint().x, r.lo.x, tol);
        EXPECT_NEAR(box.minPoint().y, r.lo.y, tol);
        EXPECT_NEAR(box.maxPoint().x, r.hi.x, tol);
        EXPECT_NEAR(box.maxPoint().y, r.hi.y, tol);
        view->eraseAllDrawables();
    }
}
}  // namespace layouttest

namespace layouttest
{
namespace
{
// The model-space entities of a DXF file, in file order, as (type, handle),
// read straight from its group pairs: entities of the ENTITIES section whose
// owner is the block record named *Model_Space. Empty when the file does not
// read.
std::vector<std::pair<std::string, std::uint64_t>> msrDxfModelSpace(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::pair<int, std::string>> pairs;
    std::string code, value;
    auto trim = [](std::string& s)
    {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        std::size_t i = 0;
        while (i < s.size() && s[i] == ' ') ++i;
        s.erase(0, i);
    };
    while (std::getline(in, code) && std::getline(in, value))
    {
        trim(code);
        trim(value);
        pairs.emplace_back(std::atoi(code.c_str()), value);
    }
    // The handle of the model-space block record.
    std::string msHandle;
    for (std::size_t i = 0; i + 1 < pairs.size() && msHandle.empty(); ++i)
    {
        if (pairs[i].first != 0 || pairs[i].second != "BLOCK_RECORD") continue;
        std::string handle;
        for (std::size_t k = i + 1; k < pairs.size() && pairs[k].first != 0; ++k)
        {
            if (pairs[k].first == 5) handle = pairs[k].second;
            if (pairs[k].first == 2 && pairs[k].second == "*Model_Space") msHandle = handle;
        }
    }
    std::vector<std::pair<std::string, std::uint64_t>> out;
    if (msHandle.empty()) return out;
    bool inEntities = false;
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        if (pairs[i].first == 2 && i > 0 && pairs[i - 1].first == 0 && pairs[i - 1].second == "SECTION")
            inEntities = pairs[i].second == "ENTITIES";
        if (!inEntities || pairs[i].first != 0 || pairs[i].second == "SECTION" || pairs[i].second == "ENDSEC")
            continue;
        std::string handle, owner;
        for (std::size_t k = i + 1; k < pairs.size() && pairs[k].first != 0; ++k)
        {
            if (pairs[k].first == 5 && handle.empty()) handle = pairs[k].second;
            // The first 330 outside an application group is the owner.
            if (pairs[k].first == 102 && pairs[k].second.size() > 1 && pairs[k].second[0] == '{')
            {
                while (k < pairs.size() && !(pairs[k].first == 102 && pairs[k].second == "}")) ++k;
                continue;
            }
            if (pairs[k].first == 330 && owner.empty()) owner = pairs[k].second;
        }
        if (owner == msHandle) out.emplace_back(pairs[i].second, std::strtoull(handle.c_str(), nullptr, 16));
    }
    return out;
}
}  // namespace

// The model-space block of the drawing, through a model: its container lists
// one entity node per entity of the DXF twin's model space, in the twin's
// order, each standing for the entity of that handle and type.
TEST_F(ModelSpaceRecordingTest, Example2000ListsTheEntityNodesOfItsDxfTwinInOrder)
{
    const auto twin = msrDxfModelSpace(std::string(WZ_TESTDATA) + "/drawings/example_2000.dxf");
    // The twin's model space holds 68 entities of 26 types (11 polylines, 10
    // inserts, 9 dimensions...); paper-space entities and those nested in
    // polylines or inserts are not counted.
    ASSERT_EQ(twin.size(), 68u);
    OneView one;
    WzGsContainerNode* pContainer = showModelSpace(m_db.get(), m_context.get(), m_db->getEXTMIN(), m_db->getEXTMAX(), one);
    ASSERT_NE(pContainer, nullptr);
    const WzSmartPtr<gstest::GsVectorView>& view = one.view;
    const std::vector<WzGsEntityNode*> list = pContainer->drawList(0);
    ASSERT_EQ(list.size(), twin.size());
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        SCOPED_TRACE(i);
        const WzDbObjectId id = list[i]->persistentId();
        ASSERT_FALSE(id.isNull());
        EXPECT_EQ(std::uint64_t(id.handleRef()), twin[i].second);
        const WzDbObjectPtr pEntity = id.open(WzDb::kForRead);
        ASSERT_TRUE(pEntity);
        EXPECT_EQ(pEntity->gsNode(), list[i]);
        const std::u16string type(twin[i].first.begin(), twin[i].first.end());
        EXPECT_TRUE(pEntity->dynamicClass()->dxfClassName() == WzString(type.c_str())) << twin[i].first;
        // The node still fits the entity: a change would not make it anew.
        EXPECT_FALSE(one.model->nodeNeedsRecreate(list[i], pEntity.get()));
    }
    // Every layer node fits its layer.
    std::size_t layers = 0;
    for (WzGsNode* p = one.model->firstNode(WzGsNode::kLayerNode); p; p = p->nextNode(), ++layers)
    {
        const WzDbObjectPtr pLayer = p->persistentId().open(WzDb::kForRead);
        ASSERT_TRUE(pLayer);
        EXPECT_FALSE(one.model->nodeNeedsRecreate(p, pLayer.get()));
        // An entity's node would not fit a layer.
        EXPECT_TRUE(one.model->nodeNeedsRecreate(list[0], pLayer.get()));
    }
    EXPECT_GT(layers, 0u);
    // A second frame of the unchanged drawing keeps the same nodes.
    view->invalidate();
    one.device->update();
    EXPECT_EQ(pContainer->drawList(0), list);
    view->eraseAllDrawables();
}
}  // namespace layouttest

namespace layouttest
{
namespace
{
// Two views drew the same primitives, trait by trait.
void msrExpectSame(const std::vector<gstest::GsPrimitive>& played, const std::vector<gstest::GsPrimitive>& direct)
{
    ASSERT_EQ(played.size(), direct.size());
    for (std::size_t i = 0; i < played.size(); ++i)
    {
        SCOPED_TRACE(i);
        gstest::expectSamePrimitive(direct[i], played[i]);
    }
}
}  // namespace

// Drawings whose inserts draw parts on several layers, recorded in two views
// beside two drawing the same model space directly: replay equals direct
// drawing, an unchanged second frame records nothing, and freezing any one
// layer in one recording view and its twin (the view updated first, or the
// one after it), then thawing it, keeps every view equal to its twin.
TEST_F(ModelSpaceRecordingTest, RecordedViewsDrawAsDirectOnesWhateverLayerOneOfThemFreezes)
{
    const char* const files[] = {
        "drawings/example_2000.dwg",
        "drawings/2013/gh109_1.dwg",
        "drawings/2010/gh209_1.dwg",
    };
    // Freezes that leave something out, by the view that freezes first.
    std::size_t hidingByOrder[2] = {0, 0};
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        const WzDbDatabasePtr db = readDrawing(file);
        ASSERT_TRUE(db);
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        const WzGsDevicePtr device = newDevice(context.get());
        // 0 and 2 record through the model, 1 and 3 draw directly.
        std::vector<WzSmartPtr<gstest::GsVectorView>> views;
        const WzGsBaseModelPtr model = modelAndViews(device, views, 4);
        ASSERT_TRUE(model);
        WzGePoint3d lo = db->getEXTMIN(), hi = db->getEXTMAX();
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
                EXPECT_GT(views[k + 1]->primitives().size(), 0u) << when << " view " << k;
                SCOPED_TRACE(when);
                SCOPED_TRACE(k);
                msrExpectSame(views[k]->primitives(), views[k + 1]->primitives());
            }
        };
        frame();
        expectTwins("first frame");
        const std::uint64_t recorded = model->recordingCount;
        frame();
        expectTwins("second frame");
        EXPECT_EQ(model->recordingCount, recorded) << "an unchanged second frame";

        // Each layer of the table frozen in one recording view and its direct
        // twin, then thawed.
        std::vector<WzDbObjectId> layers;
        {
            const WzDbObjectPtr pTable = db->layerTableId().open(WzDb::kForRead);
            auto* pLayers = dynamic_cast<WzDbSymbolTable*>(pTable.get());
            ASSERT_NE(pLayers, nullptr);
            for (WzDbSymbolTableIteratorPtr it = pLayers->newIterator(); !it->done(); it->step())
                layers.push_back(it->getRecordId());
        }
        ASSERT_FALSE(layers.empty());
        const std::size_t whole = views[1]->primitives().size();
        // Freezes that leave something out: the drawing's layers matter.
        std::size_t hiding = 0;
        // The view updated first freezes, or the one after it, by turns from
        // one layer to the next: each frame compares both recording views with
        // their direct twins, so every layer's freeze is still checked against
        // the shared recording from both sides, and each order still freezes
        // layers that hide something (checked at the end).
        for (std::size_t i = 0; i < layers.size(); ++i)
        {
            const WzDbObjectId& layer = layers[i];
            const std::size_t first = i % 2 == 0 ? 0 : 2;
            SCOPED_TRACE(std::uint64_t(layer.handleRef()));
            SCOPED_TRACE(first);
            for (std::size_t k = first; k < first + 2; ++k) views[k]->freezeLayer(layer);
            frame();
            if (views[first + 1]->primitives().size() < whole)
            {
                ++hiding;
                ++hidingByOrder[first / 2];
            }
            for (std::size_t k = 0; k < 4; k += 2)
            {
                SCOPED_TRACE(k);
                msrExpectSame(views[k]->primitives(), views[k + 1]->primitives());
            }
            for (std::size_t k = first; k < first + 2; ++k) views[k]->thawLayer(layer);
            frame();
            expectTwins("thawed");
        }
        EXPECT_GT(hiding, 0u);
        for (auto& v : views) v->eraseAllDrawables();
    }
    EXPECT_GT(hidingByOrder[0], 0u);
    EXPECT_GT(hidingByOrder[1], 0u);
}
}  // namespace layouttest
