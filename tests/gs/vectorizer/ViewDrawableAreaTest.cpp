// A drawable of a view changed: the view invalidates the device area its
// node covers, found through the path from the view's drawable (a block held
// by id) down to the changed one, and nothing when the path leads nowhere or
// the whole view is already invalid.

#include <memory>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "graphics/gi/WzGiWorldDraw.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "gs/vectorizer/VectorizerFixture.h"

using namespace gstest;

// An entity held by pointer: a line from (x, 0) to (x + 3, 5).
class VdaEntity : public WzGiDrawable
{
public:
    ~VdaEntity() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsNode* p) override { node = p; }
    WzGsNode* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return kDrawableIsAnEntity; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        const WzGePoint3d p[2] = {{x, 0, 0}, {x + 3, 5, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
        return true;
    }
    double x = 0.0;
    WzGsNode* node = nullptr;
};

// A database block drawn by drawing its entities.
class VdaBlock : public WzGiDrawable
{
public:
    explicit VdaBlock(WzDbObjectId id) : m_id(id) {}
    ~VdaBlock() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return m_id; }
    void setGsNode(WzGsNode* p) override { node = p; }
    WzGsNode* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return kDrawableUsesNesting; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        for (WzGiDrawable* p : children) pWd->geometry().draw(p);
        return true;
    }
    std::vector<WzGiDrawable*> children;
    WzGsNode* node = nullptr;

private:
    WzDbObjectId m_id;
};

namespace
{
GsTestContext* s_pVdaContext = nullptr;
}  // namespace

class ViewDrawableAreaTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        const WzSmartPtr<WzGsModel> m = device->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        s_pVdaContext = &context;
        model->setOpenDrawableFn([](WzDbObjectId id) { return s_pVdaContext->openDrawable(id); });
        stub = std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x61));
        block = WzSmartPtr<VdaBlock>(WzRxObjectImpl<VdaBlock>::createObject(WzDbObjectId(stub.get())));
        stub->setObject(block.get());
        context.drawables.emplace_back(block->id(), WzGiDrawablePtr(block.get()));
        for (int k = 0; k < 3; ++k)
        {
            entities.push_back(WzSmartPtr<VdaEntity>(WzRxObjectImpl<VdaEntity>::createObject()));
            entities.back()->x = -30.0 + 20.0 * k;
            block->children.push_back(entities.back().get());
        }
    }
    void TearDown() override
    {
        view->eraseAllDrawables();
        context.drawables.clear();
        stub->setObject(nullptr);
        entities.clear();
        block = nullptr;
        model = nullptr;
        VectorizerTest::TearDown();
    }
    // The path block → entity k.
    void pathTo(std::size_t k, WzGiDrawableDesc& parent, WzGiDrawableDesc& child) const
    {
        parent.m_id = block->id();
        parent.m_pDrawable = block.get();
        child.m_pParent = &parent;
        child.m_pDrawable = entities[k].get();
    }

    WzGsBaseModelPtr model;
    std::unique_ptr<WzDbStub> stub;
    WzSmartPtr<VdaBlock> block;
    std::vector<WzSmartPtr<VdaEntity>> entities;
};

TEST_F(ViewDrawableAreaTest, TheChangedEntitysAreaAndNoMoreIsInvalidated)
{
    view->addDrawable(block.get(), model.get());
    device->update();
    ASSERT_TRUE(device->invalidRects(0).empty());
    ASSERT_NE(entities[1]->node, nullptr);

    WzGiDrawableDesc parent, child;
    pathTo(1, parent, child);
    view->invalidateDrawableArea(child);
    const std::vector<WzGsDCRect> rects = device->invalidRects(0);
    ASSERT_FALSE(rects.empty());
    // Entity 1 spans world x -10..-7, y 0..5: device x 80..86, y 90..100.
    long minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
    for (const WzGsDCRect& r : rects)
    {
        minX = std::min<long>(minX, std::min(r.m_min.x, r.m_max.x));
        maxX = std::max<long>(maxX, std::max(r.m_min.x, r.m_max.x));
        minY = std::min<long>(minY, std::min(r.m_min.y, r.m_max.y));
        maxY = std::max<long>(maxY, std::max(r.m_min.y, r.m_max.y));
    }
    EXPECT_LE(minX, 80);
    EXPECT_GE(maxX, 86);
    EXPECT_LE(minY, 90);
    EXPECT_GE(maxY, 100);
    // Entities 0 (device x 40..46) and 2 (120..126) lie outside.
    EXPECT_GT(minX, 46);
    EXPECT_LT(maxX, 120);
}

TEST_F(ViewDrawableAreaTest, PathsThatLeadNowhereAndInvalidViewsChangeNothing)
{
    view->addDrawable(block.get(), model.get());
    device->update();
    ASSERT_TRUE(device->invalidRects(0).empty());

    // An entity the view does not hold at its top, as the outer drawable.
    const WzSmartPtr<VdaEntity> stranger(WzRxObjectImpl<VdaEntity>::createObject());
    WzGiDrawableDesc alone;
    alone.m_pDrawable = stranger.get();
    view->invalidateDrawableArea(alone);
    // A path whose outer drawable is the view's block but whose changed
    // drawable has no node.
    WzGiDrawableDesc parent, child;
    pathTo(0, parent, child);
    child.m_pDrawable = stranger.get();
    view->invalidateDrawableArea(child);
    // A path naming nothing at all.
    WzGiDrawableDesc nothing;
    view->invalidateDrawableArea(nothing);
    EXPECT_TRUE(device->invalidRects(0).empty());

    // A view already wholly invalid adds no rectangle of its own.
    view->invalidate();
    const std::size_t before = device->invalidRects(0).size();
    pathTo(2, parent, child);
    view->invalidateDrawableArea(child);
    EXPECT_EQ(device->invalidRects(0).size(), before);
}
