#include "graphics/gs/cache/blockref/WzGsReferenceImpl.h"

#include "graphics/gs/cache/WzGsEntityNode.h"

namespace
{
// Walks the list, never further than its count (a damaged link cannot loop).
template <class F> void riEach(WzGsEntityNode* pFirst, std::uint32_t count, F f)
{
    std::uint32_t budget = count;
    for (WzGsEntityNode* p = pFirst; p && budget > 0; --budget)
    {
        WzGsEntityNode* pNext = p->nextEntity(0);
        f(p);
        p = pNext;
    }
}
}  // namespace

WzGsReferenceImpl::~WzGsReferenceImpl()
{
    // Nodes left in the list belong to nobody else.
    destroyNodes();
}

void WzGsReferenceImpl::append(WzGsEntityNode* pNode)
{
    if (!pNode) return;
    pNode->setNextEntity(0, nullptr);
    pNode->setFlagBits(WzGsEntityNode::kInList, true);
    if (m_pLast)
        m_pLast->setNextEntity(0, pNode);
    else
        m_pFirst = pNode;
    m_pLast = pNode;
    ++m_entityCount;
    if (pNode->flags() & WzGsNode::kSerial) ++m_serialCount;
}

bool WzGsReferenceImpl::invalidate(WzGsContainerNode*, WzGsViewImpl* pView, std::uint32_t mask)
{
    riEach(m_pFirst, m_entityCount, [&](WzGsEntityNode* p) { p->invalidate(nullptr, pView, mask); });
    // The spatial index is not built yet: invalidation for all views leaves
    // it to be rebuilt.
    if (!pView) m_flags |= kIndexStale;
    return true;
}

bool WzGsReferenceImpl::destroyNodes()
{
    WzGsEntityNode* p = m_pFirst;
    const std::uint32_t count = m_entityCount;
    m_pFirst = m_pLast = nullptr;
    m_entityCount = m_serialCount = 0;
    m_flags = (m_flags & ~(kListIncomplete | kNodesDropped)) | kIndexStale;
    riEach(p, count, [](WzGsEntityNode* pNode)
    {
        pNode->destroy();
        delete pNode;
    });
    return true;
}

void WzGsReferenceImpl::keepMetafilesForReuse()
{
    riEach(m_pFirst, m_entityCount, [](WzGsEntityNode* p) { p->keepMetafilesForReuse(); });
}

void WzGsReferenceImpl::releaseReuseMetafiles()
{
    riEach(m_pFirst, m_entityCount, [](WzGsEntityNode* p) { p->releaseReuseMetafiles(); });
}

void WzGsReferenceImpl::pruneReuseMetafiles()
{
    riEach(m_pFirst, m_entityCount, [](WzGsEntityNode* p) { p->pruneReuseMetafiles(); });
}
