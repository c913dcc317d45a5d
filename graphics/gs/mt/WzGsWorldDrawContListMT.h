#pragma once
// Lists a container's children for a multithreaded regeneration: each
// drawable the container draws is listed as on one thread, and the nodes
// listed are handed to the workers in batches while the list is still
// being built (WzGsMtListFeeder). The last batch goes and the growing item
// closes when the drawer finishes or is destroyed.

#include "graphics/gs/cache/WzGsListingDraw.h"
#include "graphics/gs/mt/WzGsMtListFeeder.h"

class WzGsViewImpl;

class WzGsWorldDrawContListMT : public WzGsWorldListingDraw
{
public:
    // `record` is the container's list for the view.
    WzGsWorldDrawContListMT(WzGiWorldDraw& forward, WzGsContainerNode& container, WzGsViewImpl* pView,
                            WzGsMtScheduler& scheduler, WzGsUpdateState* pRootState,
                            const WzGsContainerNode::VpData& record);

    void finish() { m_feeder.finish(); }
    const WzGsMtListFeeder& feeder() const noexcept { return m_feeder; }

private:
    static void listChild(void* pData, WzGiDrawable* pDrawable);

    WzGsContainerNode& m_container;
    WzGsViewImpl* m_pView;
    WzGsMtListFeeder m_feeder;
};
