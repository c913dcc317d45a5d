#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"

#include "graphics/gs/cache/blockref/WzGsBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsReferenceImpl.h"
#include "graphics/gs/cache/blockref/WzGsSharedReferenceImpl.h"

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

WzGsBlockReferenceNodeImpl* WzGsBlockReferenceNode::ensureImpl(bool sharingPermitted, const WzGsSharedRefRequest& request)
{
    if (m_impl && m_impl->isSharedReference())
    {
        auto* pShared = static_cast<WzGsSharedReferenceImpl*>(m_impl.get());
        WzGsSharedRefDefinition* pDefinition = pShared->definition();
        if (m_pBlockNode && m_pBlockNode->sharingDisabled() != 0)
        {
            if (pDefinition)
            {
                WzMutexGuard guard(m_pBlockNode->definitionsLock());
                m_pBlockNode->removeDefinition(pDefinition);
            }
            sharingPermitted = false;
            m_impl = nullptr;
        }
        else if (!pDefinition || (pDefinition->mtFlags() & WzGsSharedRefDefinition::kDiscarded) ||
                 pDefinition->owner() != 0)
            m_impl = nullptr;
    }
    if (!m_impl && sharingPermitted && m_pBlockNode && request.vectorizerAcceptsShared &&
        !request.stateForbidsSharing && m_pBlockNode->sharingDisabled() == 0 &&
        (request.contextIgnoresHighlight || (!m_highlightBranch && !request.vectorizerHasBranch)))
        m_impl = WzSmartPtr<WzGsBlockReferenceNodeImpl>(m_pBlockNode->createSharedReference(request));
    if (!m_impl) m_impl = WzSmartPtr<WzGsBlockReferenceNodeImpl>(wzGsNewImpl<WzGsReferenceImpl>());
    return m_impl.get();
}
