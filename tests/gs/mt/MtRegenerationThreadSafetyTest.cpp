// Multithreaded regeneration of a container on the test pool: with 1, 2
// and 4 workers a seeded container leaves the same node list and records
// the same display lists (the frame played from them is the same), whether
// the workers start while worker 0 still builds the list or the list is
// dealt out before they start.

#include <random>
#include <string>
#include <vector>

#include "gi/WzGiDrawable.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "gs/support/GsPrimitiveCompare.h"
#include "gs/support/GsTestThreadPool.h"
#include "gs/vectorizer/VectorizerFixture.h"

namespace gstest
{
namespace
{
class MtrgDrawable : public WzGiDrawable
{
public:
    ~MtrgDrawable() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return attributes; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        if (!children.empty())
        {
            for (WzGiDrawable* p : children) pWd->geometry().draw(p);
            return true;
        }
        pWd->subEntityTraits().setColor(std::uint16_t(color));
        if (circle)
            pWd->geometry().circle(a, radius, WzGeVector3d(0, 0, 1));
        else
        {
            const WzGePoint3d p[2] = {a, b};
            pWd->geometry().polyline(2, p, nullptr, -1);
        }
        return true;
    }

    std::vector<WzGiDrawable*> children;
    std::uint32_t attributes = kDrawableIsAnEntity;
    WzGePoint3d a, b;
    double radius = 1.0;
    int color = 1;
    bool circle = false;
    WzGsCache* node = nullptr;
};
using MtrgDrawablePtr = WzSmartPtr<MtrgDrawable>;

// A container of n children at seeded places; about one in five does not
// say it is an entity.
struct MtrgScene
{
    MtrgDrawablePtr container;
    std::vector<MtrgDrawablePtr> children;
};
MtrgScene mtrgScene(unsigned seed, int n)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coord(-45.0, 45.0);
    MtrgScene s;
    s.container = MtrgDrawablePtr(WzRxObjectImpl<MtrgDrawable>::createObject());
    s.container->attributes = WzGiDrawable::kDrawableUsesNesting;
    for (int i = 0; i < n; ++i)
    {
        MtrgDrawablePtr c(WzRxObjectImpl<MtrgDrawable>::createObject());
        c->a = WzGePoint3d(coord(rng), coord(rng), 0);
        c->b = WzGePoint3d(coord(rng), coord(rng), 0);
        c->radius = 0.5 + std::uniform_real_distribution<double>(0.0, 4.0)(rng);
        c->color = 1 + int(rng() % 7);
        c->circle = rng() % 3 == 0;
        if (rng() % 5 == 0) c->attributes = 0;
        s.children.push_back(c);
        s.container->children.push_back(c.get());
    }
    return s;
}
}  // namespace

class MtRegenerationThreadSafetyTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        installTestThreadPool(8);
        view->displayLists = true;
        // The device makes its multithreading services with the next update.
        device->setOptions(device->options() | kGsOptionRequestMtServices);
    }
    void TearDown() override
    {
        view->eraseAllDrawables();
        view->lentVectorizers = 1;
        device->setRegenFlags(0);
        VectorizerTest::TearDown();
        removeTestThreadPool();
    }
    std::vector<GsPrimitive> frame()
    {
        view->primitives().clear();
        view->invalidate();
        device->update();
        return view->primitives();
    }
    static std::vector<const WzGiDrawable*> listed(const MtrgScene& s)
    {
        std::vector<const WzGiDrawable*> out;
        auto* pContainer = dynamic_cast<WzGsContainerNode*>(WzGsNode::cast(s.container->node));
        if (!pContainer) return out;
        const WzGsContainerNode::VpData* r = pContainer->getVpData(0, false);
        std::uint32_t budget = r ? r->entityCount : 0;
        for (WzGsEntityNode* p = r ? r->firstEntity : nullptr; p && budget > 0; --budget, p = p->nextEntity(0))
            out.push_back(p->underlyingDrawable().get());
        return out;
    }
    static void expectSame(const std::vector<GsPrimitive>& expected, const std::vector<GsPrimitive>& actual,
                           const std::string& what)
    {
        ASSERT_EQ(expected.size(), actual.size()) << what;
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(what + " primitive " + std::to_string(i));
            expectSamePrimitive(expected[i], actual[i]);
        }
    }
};

// Each case regenerates a fresh model twice: the first frame lists and
// records the container (the workers start on batches while the list is
// built), the second follows a view change that makes every child record
// again from the valid list dealt out before the workers start.
TEST_F(MtRegenerationThreadSafetyTest, OneTwoAndFourWorkersListAndRecordAlike)
{
    for (const unsigned seed : {7u, 1234u})
    {
        const MtrgScene scene = mtrgScene(seed, 41);
        std::vector<GsPrimitive> oneFirst, oneSecond;
        std::vector<const WzGiDrawable*> oneList;
        for (const std::uint32_t workers : {1u, 2u, 4u})
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(workers) + " workers");
            view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100, 100);
            view->lentVectorizers = workers;
            device->setRegenFlags(workers > 1 ? std::uint32_t(kGsRegenMultithreaded) : 0u);
            const WzSmartPtr<WzGsModel> m = device->createModel();
            WzGsBaseModelPtr model(dynamic_cast<WzGsBaseModel*>(m.get()));
            view->addDrawable(scene.container.get(), model.get());
            const std::uint32_t threadsBefore = GsTestThreadPool::s_threadsMade;
            const std::vector<GsPrimitive> first = frame();
            if (workers > 1)
            {
                EXPECT_EQ(device->mtThreadCount(), workers);
                EXPECT_GE(GsTestThreadPool::s_threadsMade, threadsBefore + workers);
            }
            const std::uint64_t recorded = model->recordingCount;
            const std::vector<const WzGiDrawable*> list = listed(scene);
            EXPECT_GT(list.size(), scene.children.size() / 2);
            EXPECT_EQ(recorded, list.size());
            view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(3, -2, 0), WzGeVector3d(0, 1, 0), 80, 80);
            const std::uint32_t threadsBetween = GsTestThreadPool::s_threadsMade;
            const std::vector<GsPrimitive> second = frame();
            if (workers > 1)
            {
                EXPECT_GE(GsTestThreadPool::s_threadsMade, threadsBetween + workers);
            }
            EXPECT_EQ(model->recordingCount, 2 * recorded);
            EXPECT_EQ(listed(scene), list);
            if (workers == 1)
            {
                oneFirst = first;
                oneSecond = second;
                oneList = list;
            }
            else
            {
                EXPECT_EQ(list, oneList);
                expectSame(oneFirst, first, "first frame");
                expectSame(oneSecond, second, "second frame");
            }
            view->eraseAllDrawables();
        }
    }
}
}  // namespace gstest
