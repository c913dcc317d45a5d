// Views that show a database block through its container node: each view
// holding the container as a root node uses its slot in the container's
// record of viewports in use, until the view lets the drawable go; clearing
// a view's invalid marks also clears those of the container's children.

#include <vector>

#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "gs/vectorizer/BlockOfLinesFixture.h"

using namespace gstest;

class ViewContainerRootTest : public BlockOfLinesTest
{
protected:
    void TearDown() override
    {
        for (const auto& v : extraViews) v->eraseAllDrawables();
        extraViews.clear();
        BlockOfLinesTest::TearDown();
    }
    const WzGsContainerNode* container() const { return dynamic_cast<const WzGsContainerNode*>(WzGsNode::cast(block->node)); }
    // The use count of each slot, and how many slots are in use.
    std::vector<std::uint32_t> uses() const
    {
        std::vector<std::uint32_t> out = container()->viewportsInUse().entries;
        while (!out.empty() && out.back() == 0) out.pop_back();
        return out;
    }

    std::vector<WzSmartPtr<GsVectorView>> extraViews;
};

TEST_F(ViewContainerRootTest, EachHolderUsesItsViewsSlotUntilTheViewLetsTheDrawableGo)
{
    extraViews.push_back(addVectorView());
    extraViews.push_back(addVectorView());
    view->addDrawable(block.get(), model.get());
    extraViews[0]->addDrawable(block.get(), model.get());
    // The second holder in one view uses the slot once more.
    extraViews[1]->addDrawable(block.get(), model.get());
    extraViews[1]->addDrawable(block.get(), model.get());
    device->update();
    ASSERT_NE(container(), nullptr);
    const std::uint32_t s0 = view->viewportIndexFor(model.get());
    const std::uint32_t s1 = extraViews[0]->viewportIndexFor(model.get());
    const std::uint32_t s2 = extraViews[1]->viewportIndexFor(model.get());
    ASSERT_EQ(s0, 0u);
    ASSERT_EQ(s1, 1u);
    ASSERT_EQ(s2, 2u);
    EXPECT_EQ(uses(), (std::vector<std::uint32_t>{1, 1, 2}));
    EXPECT_EQ(container()->viewportsInUse().count, 3u);
    // A second frame finds the cached roots: nothing counted again.
    view->invalidate();
    device->update();
    EXPECT_EQ(uses(), (std::vector<std::uint32_t>{1, 1, 2}));

    // One holder of the third view goes: the slot stays in use.
    EXPECT_TRUE(extraViews[1]->eraseDrawable(block.get()));
    EXPECT_EQ(uses(), (std::vector<std::uint32_t>{1, 1, 1}));
    EXPECT_EQ(container()->viewportsInUse().count, 3u);
    EXPECT_EQ(container()->viewportsInUse().lastIndex(), 2);
    // The middle view lets go: its slot is free, the count goes down.
    EXPECT_TRUE(extraViews[0]->eraseDrawable(block.get()));
    EXPECT_EQ(uses(), (std::vector<std::uint32_t>{1, 0, 1}));
    EXPECT_EQ(container()->viewportsInUse().count, 2u);
    // All of a view's drawables erased while the block lives: counted down.
    extraViews[1]->eraseAllDrawables();
    EXPECT_EQ(uses(), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(container()->viewportsInUse().lastIndex(), 0);
    // The last slot in use clears every entry.
    view->eraseAllDrawables();
    EXPECT_TRUE(container()->viewportsInUse().entries.empty());
    EXPECT_EQ(container()->viewportsInUse().count, 0u);
    EXPECT_EQ(container()->viewportsInUse().lastIndex(), -1);
}

TEST_F(ViewContainerRootTest, AnErasedBlockIsNotCountedDownByEraseAll)
{
    view->addDrawable(block.get(), model.get());
    extraViews.push_back(addVectorView());
    extraViews[0]->addDrawable(block.get(), model.get());
    device->update();
    ASSERT_EQ(uses(), (std::vector<std::uint32_t>{1, 1}));
    // Erased: its node may be on its way out, so it is not touched.
    stub->setFlags(WzDbStub::kErased);
    extraViews[0]->eraseAllDrawables();
    EXPECT_EQ(uses(), (std::vector<std::uint32_t>{1, 1}));
    stub->clearFlags(WzDbStub::kErased);
    // No longer the drawable's node: not touched either.
    WzGsNode* pContainer = WzGsNode::cast(block->node);
    block->node = nullptr;
    view->eraseAllDrawables();
    EXPECT_EQ(static_cast<WzGsContainerNode*>(pContainer)->viewportsInUse().count, 2u);
    block->node = pContainer;
}

TEST_F(ViewContainerRootTest, ClearingAViewsMarksClearsItsContainersChildren)
{
    view->addDrawable(block.get(), model.get());
    device->update();
    ASSERT_NE(container(), nullptr);
    std::vector<WzGsNode*> children;
    for (const auto& e : entities)
    {
        ASSERT_NE(WzGsNode::cast(e->node), nullptr);
        children.push_back(WzGsNode::cast(e->node));
    }
    // Children changed since the last regeneration (as a notification marks them).
    for (WzGsNode* p : children) p->setFlagBits(WzGsNode::kChanged, true);
    WzGsNode::cast(block->node)->setFlagBits(WzGsNode::kChanged, true);
    EXPECT_FALSE(view->isValid());
    view->clearInvalidMarks();
    for (WzGsNode* p : children) EXPECT_FALSE(p->flags() & WzGsNode::kChanged);
    EXPECT_FALSE(WzGsNode::cast(block->node)->flags() & WzGsNode::kChanged);
}

TEST_F(ViewContainerRootTest, AValidContainerTakesItsExtentsFromItsChildrenWithoutDrawing)
{
    view->addDrawable(block.get(), model.get());
    device->update();
    ASSERT_NE(container(), nullptr);
    // The children's lines span x -30 .. 13 and y 0 .. 5; the view looks
    // down on its target at the origin, so eye and world coincide here.
    const auto expectBox = [](const WzGeExtents3d& e, const char* what) {
        EXPECT_NEAR(e.minPoint().x, -30, 1e-9) << what;
        EXPECT_NEAR(e.minPoint().y, 0, 1e-9) << what;
        EXPECT_NEAR(e.maxPoint().x, 13, 1e-9) << what;
        EXPECT_NEAR(e.maxPoint().y, 5, 1e-9) << what;
    };
    // A view that does not keep node geometry draws the block to measure it.
    int before = block->worldDraws;
    WzGeExtents3d measured;
    ASSERT_TRUE(view->viewExtents(measured));
    EXPECT_EQ(block->worldDraws, before + 1);
    expectBox(measured, "drawn");
    // One that does asks the children and draws nothing.
    view->nodeExtents = true;
    before = block->worldDraws;
    WzGeExtents3d fromChildren;
    ASSERT_TRUE(view->viewExtents(fromChildren));
    EXPECT_EQ(block->worldDraws, before);
    expectBox(fromChildren, "children");
    expectBox(const_cast<WzGsContainerNode*>(container())->vpExtents(0), "record");
    // Children marked invalid: the container is measured by drawing again.
    const_cast<WzGsContainerNode*>(container())->markChildrenInvalid();
    before = block->worldDraws;
    ASSERT_TRUE(view->viewExtents(fromChildren));
    EXPECT_EQ(block->worldDraws, before + 1);
    expectBox(fromChildren, "invalid");
    view->nodeExtents = false;
}
