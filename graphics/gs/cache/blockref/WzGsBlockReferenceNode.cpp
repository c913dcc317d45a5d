#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"

#include "graphics/gs/cache/blockref/WzGsBlockNode.h"

WzGsBlockReferenceNode::WzGsBlockReferenceNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach)
    : WzGsEntityNode(pModel, pDrawable, attach)
{
}

WzGsBlockReferenceNode::~WzGsBlockReferenceNode()
{
    destroyNodes();
    attachToBlockNode(nullptr);
}

void WzGsBlockReferenceNode::invalidate(WzGsContainerNode* pParent, WzGsViewImpl* pView, std::uint32_t mask)
{
    WzGsEntityNode::invalidate(pParent, pView, mask);
    if (m_impl && !m_impl->invalidate(pParent, pView, mask)) m_impl = nullptr;
}

void WzGsBlockReferenceNode::destroy()
{
    destroyNodes();
    WzGsEntityNode::destroy();
}

void WzGsBlockReferenceNode::destroyNodes()
{
    if (m_impl && !m_impl->destroyNodes()) m_impl = nullptr;
}

void WzGsBlockReferenceNode::attachToBlockNode(WzGsBlockNode* pBlockNode)
{
    if (pBlockNode == m_pBlockNode) return;
    // Contents recorded for one block mean nothing for another.
    if (m_pBlockNode)
    {
        destroyNodes();
        m_impl = nullptr;
        WzGsBlockNode* pOld = m_pBlockNode;
        m_pBlockNode = nullptr;
        pOld->removeBlockReference(this);
    }
    m_pBlockNode = pBlockNode;
    if (pBlockNode) pBlockNode->addBlockReference(this);
}
