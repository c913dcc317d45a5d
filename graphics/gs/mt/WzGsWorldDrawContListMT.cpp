/*
 * Adds each drawable a container draws as a child node, then lets the feeder pass on what has been
 * listed, all through one static callback that gets the object back from its data pointer.
 */
#include "graphics/gs/mt/WzGsWorldDrawContListMT.h"

WzGsWorldDrawContListMT::WzGsWorldDrawContListMT(WzGiWorldDraw& forward, WzGsContainerNode& container,
                                                 WzGsViewImpl* pView, WzGsMtScheduler& scheduler,
                                                 WzGsUpdateState* pRootState,
                                                 const WzGsContainerNode::VpData& record)
    : WzGsWorldListingDraw(forward, &WzGsWorldDrawContListMT::listChild, this),
      m_container(container),
      m_pView(pView),
      m_feeder(scheduler, pRootState, record)
{
}

void WzGsWorldDrawContListMT::listChild(void* pData, WzGiDrawable* pDrawable)
{
    auto* pSelf = static_cast<WzGsWorldDrawContListMT*>(pData);
    // The node has to be in the list before the feeder looks at it.
    pSelf->m_container.addChildNode(pDrawable, pSelf->m_pView, false);
    pSelf->m_feeder.afterListing();
}
