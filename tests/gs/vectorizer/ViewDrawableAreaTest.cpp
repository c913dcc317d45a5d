// A drawable of a view changed: the view invalidates the device area its
// node covers, found through the path from the view's drawable (a block held
// by id) down to the changed one, and nothing when the path leads nowhere or
// the whole view is already invalid.

#include <algorithm>

#include "gs/vectorizer/BlockOfLinesFixture.h"

using namespace gstest;

class ViewDrawableAreaTest : public BlockOfLinesTest
{
protected:
    // The path block → entity k.
    void pathTo(std::size_t k, WzGiDrawableDesc& parent, WzGiDrawableDesc& child) const
    {
        parent.m_id = block->id();
        parent.m_pDrawable = block.get();
        child.m_pParent = &parent;
        child.m_pDrawable = entities[k].get();
    }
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
    const WzSmartPtr<BlockLineEntity> stranger(WzRxObjectImpl<BlockLineEntity>::createObject());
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
