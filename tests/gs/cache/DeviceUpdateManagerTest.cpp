// The regeneration memory manager of a device: made on request, given the
// device's callback when kept, handed the recorded data of every view about
// to be drawn after the geometry pass; data it gives up is not displayed
// until it is recorded again.

#include <cstdint>
#include <string>
#include <vector>

#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsUpdateManager.h"
#include "gs/support/GsNodeDrawable.h"
#include "gs/vectorizer/VectorizerFixture.h"
#include "support/WzTestSupport.h"

namespace gstest
{

// A manager that writes down what it is handed and answers as told.
class UmLoggingManager : public WzGsUpdateManagerBase
{
public:
    bool begin() override
    {
        ++begins;
        return WzGsUpdateManagerBase::begin();
    }
    void end() override
    {
        ++ends;
        if (evictAll)
        {
            // Gives up everything instead of keeping it.
            for (const auto& e : registered)
                callback(kEvicted, e.viewIndex, WzDbObjectId(), e.pOwner, e.pState);
            WzGsUpdateManagerBase::setCallback(&ignore);
        }
        WzGsUpdateManagerBase::end();
        WzGsUpdateManagerBase::setCallback(callback);
    }
    void setCallback(Callback c) override
    {
        callback = c;
        WzGsUpdateManagerBase::setCallback(c);
    }
    void addElementUnprioritized(std::uint32_t viewIndex, WzGsNode* pOwner, std::uint8_t* pState) override
    {
        registered.push_back({viewIndex, pOwner, pState});
        WzGsUpdateManagerBase::addElementUnprioritized(viewIndex, pOwner, pState);
    }
    void removeElement(std::uint8_t* pState) override
    {
        removed.push_back(pState);
        WzGsUpdateManagerBase::removeElement(pState);
    }
    static void ignore(Notification, std::uint32_t, WzDbObjectId, WzGsNode*, std::uint8_t*) {}

    struct Element
    {
        std::uint32_t viewIndex;
        WzGsNode* pOwner;
        std::uint8_t* pState;
    };
    std::vector<Element> registered;
    std::vector<std::uint8_t*> removed;
    Callback callback = nullptr;
    int begins = 0;
    int ends = 0;
    bool evictAll = false;
};

// What a plain manager's callback is told.
struct UmNotice
{
    int kind;
    std::uint32_t viewIndex;
    WzGsNode* pOwner;
};
static std::vector<UmNotice> g_umNotices;
static void umRecordNotice(WzGsUpdateManager::Notification kind, std::uint32_t viewIndex, WzDbObjectId, WzGsNode* pOwner,
                    std::uint8_t*)
{
    g_umNotices.push_back({kind, viewIndex, pOwner});
}

class DeviceUpdateManagerTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        const WzSmartPtr<WzGsModel> m = device->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        block = GsNodeDrawablePtr(WzRxObjectImpl<GsNodeDrawable>::createObject());
        block->attributes = WzGiDrawable::kDrawableUsesNesting;
        // Vertical lines at x = -20 and 0; the middle child draws nothing.
        for (int i = 0; i < 3; ++i)
        {
            children.emplace_back(WzRxObjectImpl<GsNodeDrawable>::createObject());
            if (i != 1) drawLineAt(*children.back(), i * 10.0 - 20.0);
            block->children.push_back(children.back().get());
        }
        view->displayLists = true;
        view->addDrawable(block.get(), model.get());
    }
    void TearDown() override
    {
        view->eraseAllDrawables();
        model = nullptr;
        VectorizerTest::TearDown();
    }
    // The x of every line the view drew in its last frame, in order.
    std::vector<double> frame()
    {
        view->primitives().clear();
        view->invalidate();
        device->update();
        std::vector<double> xs;
        for (const GsPrimitive& p : ofKind("polyline"))
            if (!p.points.empty()) xs.push_back((p.points[0].x - 100.0) / 2.0);
        return xs;
    }
    static void drawLineAt(GsNodeDrawable& d, double x)
    {
        d.fn = [x](WzGiWorldDraw* pWd) {
            const WzGePoint3d p[2] = {{x, -10, 0}, {x, 10, 0}};
            pWd->geometry().polyline(2, p, nullptr, -1);
        };
    }
    WzGsEntityNode* childNode(int i) const { return dynamic_cast<WzGsEntityNode*>(children[i]->gsNode()); }

    WzGsBaseModelPtr model;
    GsNodeDrawablePtr block;
    std::vector<GsNodeDrawablePtr> children;
};

TEST_F(DeviceUpdateManagerTest, ManagerIsMadeOnRequestAndKeepsWhatItIsHanded)
{
    EXPECT_FALSE(device->updateManager(false));
    const WzGsUpdateManagerPtr made = device->updateManager(true);
    ASSERT_TRUE(made);
    EXPECT_NE(dynamic_cast<WzGsUpdateManagerBase*>(made.get()), nullptr);
    // Made through the class the module registers.
    ASSERT_NE(WzGsUpdateManager::desc(), nullptr);
    EXPECT_EQ(WzGsUpdateManager::desc()->className(), WzString(u"WzGsUpdateManager"));
    EXPECT_EQ(made->dynamicClass(), WzGsUpdateManager::desc());
    // Not kept: the next request makes another.
    EXPECT_FALSE(device->updateManager(false));
    EXPECT_NE(device->updateManager(true).get(), made.get());

    // Ending a pass without a callback is refused and changes nothing.
    std::uint8_t a = 0, b = WzGsUpdateManager::kLoadedState, c = 0;
    made->addElementUnprioritized(4, nullptr, &a);
    EXPECT_EQ(a, WzGsUpdateManager::kRegistered);
    EXPECT_EQ(wztest::thrownCode([&] { made->end(); }), eNullHandle);
    EXPECT_TRUE(made->begin());  // an element still waits

    // New data is reported loaded, data loaded before kept; a removed
    // element is forgotten without a report. Each ends loaded.
    made->addElementUnprioritized(7, nullptr, &b);
    made->addElementUnprioritized(9, nullptr, &c);
    made->removeElement(&c);
    EXPECT_EQ(c, 0);
    g_umNotices.clear();
    made->setCallback(&umRecordNotice);
    made->end();
    ASSERT_EQ(g_umNotices.size(), 2u);
    EXPECT_EQ(g_umNotices[0].kind, WzGsUpdateManager::kLoaded);
    EXPECT_EQ(g_umNotices[0].viewIndex, 4u);
    EXPECT_EQ(g_umNotices[1].kind, WzGsUpdateManager::kKept);
    EXPECT_EQ(g_umNotices[1].viewIndex, 7u);
    EXPECT_EQ(a, WzGsUpdateManager::kLoadedState);
    EXPECT_EQ(b, WzGsUpdateManager::kLoadedState);
    // Both stay for the next pass, which gives them up when they are not
    // registered again.
    EXPECT_TRUE(made->begin());
    g_umNotices.clear();
    made->end();
    ASSERT_EQ(g_umNotices.size(), 2u);
    EXPECT_EQ(g_umNotices[0].kind, WzGsUpdateManager::kEvicted);
    EXPECT_EQ(g_umNotices[1].kind, WzGsUpdateManager::kEvicted);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_FALSE(made->begin());
}

TEST_F(DeviceUpdateManagerTest, TheDevicePassHandsOverWhatEachViewDrawsAndTheDrawingStays)
{
    const std::vector<double> plain = frame();
    ASSERT_EQ(plain, (std::vector<double>{-20.0, 0.0}));

    const auto manager = WzRxObjectImpl<UmLoggingManager>::createObject();
    device->setUpdateManager(manager.get());
    EXPECT_EQ(device->updateManager(true).get(), manager.get());
    ASSERT_NE(manager->callback, nullptr);

    EXPECT_EQ(frame(), plain);
    EXPECT_EQ(manager->begins, 1);
    EXPECT_EQ(manager->ends, 1);
    // The two children that draw were handed over, under the view's slot in
    // the container's model; the one that draws nothing was not.
    ASSERT_EQ(manager->registered.size(), 2u);
    EXPECT_EQ(manager->registered[0].pOwner, childNode(0));
    EXPECT_EQ(manager->registered[1].pOwner, childNode(2));
    EXPECT_EQ(manager->registered[0].viewIndex, 0u);
    EXPECT_EQ(*manager->registered[0].pState, WzGsUpdateManager::kLoadedState);
    EXPECT_FALSE(childNode(0)->secondFlags() & WzGsEntityNode::kSkipDisplay);
    EXPECT_FALSE(childNode(2)->secondFlags() & WzGsEntityNode::kSkipDisplay);
    EXPECT_TRUE(childNode(1)->secondFlags() & WzGsEntityNode::kSkipDisplay);

    // A valid view is not drawn, so nothing of it is handed over.
    manager->registered.clear();
    device->update();
    EXPECT_TRUE(manager->registered.empty());
    EXPECT_EQ(manager->ends, 2);

    // Data given up is passed over by the display until it is kept again.
    manager->evictAll = true;
    EXPECT_TRUE(frame().empty());
    EXPECT_TRUE(childNode(0)->secondFlags() & WzGsEntityNode::kSkipDisplay);
    manager->registered.clear();
    manager->evictAll = false;
    EXPECT_EQ(frame(), plain);
    ASSERT_EQ(manager->registered.size(), 2u);

    // Without a manager, a child recorded anew is drawn even when its data
    // had been given up.
    manager->evictAll = true;
    EXPECT_TRUE(frame().empty());
    device->setUpdateManager(nullptr);
    EXPECT_FALSE(device->updateManager(false));
    drawLineAt(*children[2], 30.0);
    model->onModified(children[2].get(), block.get());
    EXPECT_EQ(frame(), (std::vector<double>{30.0}));
}

TEST_F(DeviceUpdateManagerTest, RecordsMadeUnderAManagerKnowTheirDeviceAndLeaveTheManagerWhenTheyGo)
{
    frame();
    const auto plainRecord = [&] { return WzGsEntityNode::MetafilePtr(childNode(0)->metafiles().single()); };
    ASSERT_TRUE(plainRecord());
    EXPECT_EQ(dynamic_cast<WzGsEntityNode::MetafileEx*>(plainRecord().get()), nullptr);
    const auto manager = WzRxObjectImpl<UmLoggingManager>::createObject();
    device->setUpdateManager(manager.get());
    model->onModified(children[0].get(), block.get());
    frame();
    auto* pEx = dynamic_cast<WzGsEntityNode::MetafileEx*>(childNode(0)->metafiles().single());
    ASSERT_NE(pEx, nullptr);
    ASSERT_TRUE(pEx->deviceSelfReference());
    EXPECT_EQ(pEx->deviceSelfReference()->device(), device.get());
    EXPECT_EQ(pEx->tag, 0u);
    // Recorded again: the old record goes and the manager forgets it.
    std::uint8_t* pState = &pEx->updateManagerState;
    manager->removed.clear();
    model->onModified(children[0].get(), block.get());
    frame();
    ASSERT_EQ(manager->removed.size(), 1u);
    EXPECT_EQ(manager->removed[0], pState);
    // Without a manager nothing is asked when a record goes.
    device->setUpdateManager(nullptr);
    manager->removed.clear();
    model->onModified(children[0].get(), block.get());
    frame();
    EXPECT_TRUE(manager->removed.empty());
}

// What a collector is handed.
class UmCollector : public WzGsUpdateCollector
{
public:
    struct Call
    {
        int op;  // 1 element, 0 add
        std::uint32_t viewIndex;
        WzGsEntityNode* pNode;
        std::uint8_t* pElement;
        WzGsViewImpl* pView;
        WzGeExtents3d box;
        std::uint64_t tag;
    };
    void element(std::uint32_t viewIndex, WzGsEntityNode* pNode, std::uint8_t* pElement) override
    {
        calls.push_back({1, viewIndex, pNode, pElement, nullptr, WzGeExtents3d(), 0});
    }
    void add(std::uint32_t viewIndex, WzGsEntityNode* pNode, std::uint8_t* pElement, std::uint64_t tag,
             WzGsViewImpl* pView, const WzGeExtents3d& extents, bool flag) override
    {
        EXPECT_FALSE(flag);
        calls.push_back({0, viewIndex, pNode, pElement, pView, extents, tag});
    }
    std::vector<Call> calls;
};

TEST_F(DeviceUpdateManagerTest, NodesHandTheirRecordToACollectorAsAnElementOrWithTheirExtents)
{
    frame();
    UmCollector c;
    childNode(0)->registerWithUpdateManager(0, c, WzGsUpdateRequest{1, nullptr});
    // A node that draws nothing is not handed over; another kind asks nothing.
    childNode(1)->registerWithUpdateManager(0, c, WzGsUpdateRequest{1, nullptr});
    childNode(2)->registerWithUpdateManager(0, c, WzGsUpdateRequest{2, view.get()});
    childNode(2)->registerWithUpdateManager(3, c, WzGsUpdateRequest{0, view.get()});
    ASSERT_EQ(c.calls.size(), 2u);
    EXPECT_EQ(c.calls[0].op, 1);
    EXPECT_EQ(c.calls[0].pNode, childNode(0));
    EXPECT_EQ(c.calls[0].pElement, &childNode(0)->metafiles().single()->updateManagerState);
    EXPECT_EQ(c.calls[1].op, 0);
    EXPECT_EQ(c.calls[1].viewIndex, 3u);
    EXPECT_EQ(c.calls[1].pView, view.get());
    // The line at x = 0 from y = -10 to 10.
    EXPECT_NEAR(c.calls[1].box.minPoint().x, 0.0, 1e-9);
    EXPECT_NEAR(c.calls[1].box.minPoint().y, -10.0, 1e-9);
    EXPECT_NEAR(c.calls[1].box.maxPoint().y, 10.0, 1e-9);

    // Per view: the slot of the index, which is checked.
    WzGsEntityNode::MetafileHolder& h = childNode(0)->metafiles();
    const WzGsEntityNode::MetafilePtr m(h.single());
    h.release();
    h.setMetafileAt(2, m.get());
    h.bits |= WzGsEntityNode::MetafileHolder::kPerView;
    c.calls.clear();
    childNode(0)->registerWithUpdateManager(1, c, WzGsUpdateRequest{1, nullptr});
    EXPECT_TRUE(c.calls.empty());
    childNode(0)->registerWithUpdateManager(2, c, WzGsUpdateRequest{1, nullptr});
    ASSERT_EQ(c.calls.size(), 1u);
    EXPECT_EQ(c.calls[0].pElement, &m->updateManagerState);
    EXPECT_EQ(wztest::thrownCode([&] { childNode(0)->registerWithUpdateManager(3, c, WzGsUpdateRequest{1, nullptr}); }),
              eInvalidIndex);
}

// A record made for the manager takes the vectorizer's tag as it is when the
// record is made, none for -1; the collector is handed the record's tag.
TEST_F(DeviceUpdateManagerTest, RecordsTakeTheVectorizersTagWhichTheCollectorReceives)
{
    EXPECT_EQ(view->metafileTag(), -1);
    const auto manager = WzRxObjectImpl<UmLoggingManager>::createObject();
    frame();
    device->setUpdateManager(manager.get());
    struct Row
    {
        std::int64_t vectorizerTag;
        std::uint64_t recordTag;
    };
    const Row rows[] = {
        {-1, 0},
        {0x1234567890ABLL, 0x1234567890ABull},
        {0, 0},
        {-2, 0xFFFFFFFFFFFFFFFEull},
        {INT64_MIN, 0x8000000000000000ull},
        {-1, 0},
    };
    for (const Row& r : rows)
    {
        view->setMetafileTag(r.vectorizerTag);
        model->onModified(children[0].get(), block.get());
        frame();
        // Changed after the record was made: the record keeps its own.
        view->setMetafileTag(77);
        auto* pEx = dynamic_cast<WzGsEntityNode::MetafileEx*>(childNode(0)->metafiles().single());
        ASSERT_NE(pEx, nullptr) << r.vectorizerTag;
        EXPECT_EQ(pEx->tag, r.recordTag) << r.vectorizerTag;
        UmCollector c;
        childNode(0)->registerWithUpdateManager(0, c, WzGsUpdateRequest{0, view.get()});
        ASSERT_EQ(c.calls.size(), 1u) << r.vectorizerTag;
        EXPECT_EQ(c.calls[0].tag, r.recordTag) << r.vectorizerTag;
    }
    // A record made without the manager has no tag to hand over.
    device->setUpdateManager(nullptr);
    model->onModified(children[0].get(), block.get());
    frame();
    ASSERT_EQ(dynamic_cast<WzGsEntityNode::MetafileEx*>(childNode(0)->metafiles().single()), nullptr);
    UmCollector c;
    childNode(0)->registerWithUpdateManager(0, c, WzGsUpdateRequest{0, view.get()});
    ASSERT_EQ(c.calls.size(), 1u);
    EXPECT_EQ(c.calls[0].tag, 0u);
}

// A manager keeping to a budget is handed each record with its size (the
// tag the record took) and where it shows: what does not fit is given up and
// not drawn; one that keeps everything gets the records without size.
TEST_F(DeviceUpdateManagerTest, TheDevicePassWeighsRecordsByTheirSizeUnderABudget)
{
    struct Case
    {
        std::uint64_t mode;
        std::int64_t tag;          // the vectorizer's tag when the records are made
        std::uint64_t limit;       // memory limit; the first budget is limit - 1
        std::uint64_t keptSize;
        std::size_t keptCount;
        std::size_t linesDrawn;
    };
    const Case cases[] = {
        {WzGsUpdateManager::kBudget, 600, 1001, 600, 1, 1},
        {WzGsUpdateManager::kBudget, 600, 1202, 1200, 2, 2},
        {WzGsUpdateManager::kBudget, 400, 1001, 800, 2, 2},
        // A record without tag weighs nothing.
        {WzGsUpdateManager::kBudget, -1, 1001, 0, 2, 2},
        {WzGsUpdateManager::kBudget, 2000, 1001, 0, 0, 0},
        {WzGsUpdateManager::kKeepAll, 600, 1001, 0, 2, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " tag " << c.tag << " limit " << c.limit);
        frame();
        const auto manager = WzRxObjectImpl<WzGsUpdateManagerBase>::createObject();
        WzGsUpdateManager::UpdateManagerSettings settings;
        settings.mode = c.mode;
        settings.memoryLimit = c.limit;
        settings.minimumBudget = 0;
        manager->setSettings(settings);
        device->setUpdateManager(manager.get());
        view->setMetafileTag(c.tag);
        model->onModified(children[0].get(), block.get());
        model->onModified(children[2].get(), block.get());
        const std::vector<double> drawn = frame();
        EXPECT_EQ(drawn.size(), c.linesDrawn);
        EXPECT_EQ(manager->keptSize(), c.keptSize);
        EXPECT_EQ(manager->keptCount(), c.keptCount);
        device->setUpdateManager(nullptr);
        view->setMetafileTag(-1);
        model->onModified(children[0].get(), block.get());
        model->onModified(children[2].get(), block.get());
    }
}

TEST_F(DeviceUpdateManagerTest, ManagerIsRefusedWhileAViewHasNotRegenerated)
{
    const auto manager = WzRxObjectImpl<UmLoggingManager>::createObject();
    EXPECT_EQ(wztest::thrownCode([&] { device->setUpdateManager(manager.get()); }), eNotApplicable);
    EXPECT_FALSE(device->updateManager(false));
    EXPECT_EQ(manager->callback, nullptr);
    frame();
    device->setUpdateManager(manager.get());
    EXPECT_EQ(device->updateManager(false).get(), manager.get());
}
}  // namespace gstest
