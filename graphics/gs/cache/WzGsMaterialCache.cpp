/*
 * Keeps a model's material nodes in a doubly linked list threaded through the nodes themselves,
 * newest first, and looks them up by persistent id. Both setMaterial and nodeForLoad search the
 * list and create a node only on a miss; the first also takes the traits and makes the node
 * current, the second does neither. Removal only unlinks a node.
 */
#include "graphics/gs/cache/WzGsMaterialCache.h"

#include "gi/WzGiContext.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsMaterialNode.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"

WzSmartPtr<WzGsMaterialCache> WzGsMaterialCache::create(WzGsBaseModel* pModel)
{
    WzSmartPtr<WzGsMaterialCache> p = createInstance<WzGsMaterialCache>();
    if (p) p->setModel(pModel);
    return p;
}

// Takes no lock of its own; the methods here that call it already hold m_lock.
WzGsMaterialNode* WzGsMaterialCache::find(WzDbObjectId materialId) const
{
    for (WzGsMaterialNode* p = m_pHead; p; p = p->cacheNext)
        if (p->persistentId() == materialId) return p;
    return nullptr;
}

void WzGsMaterialCache::setMaterial(WzGiBaseVectorizer& vectorizer, WzDbObjectId materialId, bool findOnly)
{
    WzMutexGuard guard(m_lock);
    // The current node is tried first, so repeated requests for one material skip the list walk.
    WzGsMaterialNode* pNode =
        m_pCurrent && m_pCurrent->persistentId() == materialId ? m_pCurrent : find(materialId);
    // findOnly matters only on a hit, where it skips takeTraits; a miss still goes on to create
    // the node.
    if (pNode && findOnly)
    {
        m_pCurrent = pNode;
        return;
    }
    bool made = false;
    if (!pNode)
    {
        // The early returns from here on leave m_pCurrent at the previous material.
        if (!m_pModel || materialId.isNull()) return;
        WzGiDrawablePtr pMaterial;
        if (WzGsBaseModel::OpenDrawableFn open = m_pModel->openDrawableFn())
            pMaterial = open(materialId);
        else if (WzGiContext* pContext = vectorizer.context())
            pMaterial = pContext->openDrawable(materialId);
        if (!pMaterial) return;
        pNode = static_cast<WzGsMaterialNode*>(m_pModel->createNode(WzGsNode::kMaterialNode, pMaterial.get(), true));
        // Attaching puts the node in the model's list.
        if (!pNode) return;
        made = true;
    }
    // A kept node comes through here too, because invalidateAll may have dropped its traits; when
    // they are still held, takeTraits returns early.
    pNode->takeTraits(vectorizer);
    if (made)
    {
        pNode->cacheNext = m_pHead;
        if (m_pHead) m_pHead->cachePrevious = pNode;
        m_pHead = pNode;
        ++m_count;
    }
    m_pCurrent = pNode;
}

WzGsMaterialNode* WzGsMaterialCache::nodeForLoad(WzDbObjectId materialId, WzGiDrawable* pMaterial)
{
    WzMutexGuard guard(m_lock);
    if (WzGsMaterialNode* pNode = find(materialId)) return pNode;
    if (!m_pModel || materialId.isNull() || !pMaterial || WzGsNode::slotHeldByOtherCache(pMaterial)) return nullptr;
    auto* pNode = static_cast<WzGsMaterialNode*>(m_pModel->createNode(WzGsNode::kMaterialNode, pMaterial, true));
    if (!pNode) return nullptr;
    pNode->cacheNext = m_pHead;
    if (m_pHead) m_pHead->cachePrevious = pNode;
    m_pHead = pNode;
    ++m_count;
    return pNode;
}

bool WzGsMaterialCache::removeNode(WzGsMaterialNode* pNode)
{
    WzMutexGuard guard(m_lock);
    bool listed = false;
    // The pointer is only compared until it is found, so an unlisted node is never dereferenced.
    // Null links would prove nothing, since a sole member has them too.
    for (WzGsMaterialNode* p = m_pHead; p && !listed; p = p->cacheNext) listed = p == pNode;
    if (!listed) return false;
    if (pNode->cachePrevious) pNode->cachePrevious->cacheNext = pNode->cacheNext;
    else m_pHead = pNode->cacheNext;
    if (pNode->cacheNext) pNode->cacheNext->cachePrevious = pNode->cachePrevious;
    pNode->cachePrevious = pNode->cacheNext = nullptr;
    // Otherwise currentNode would go on handing out a node that is no longer listed.
    if (m_pCurrent == pNode) m_pCurrent = nullptr;
    --m_count;
    return true;
}

bool WzGsMaterialCache::removeMaterial(WzDbObjectId materialId)
{
    WzMutexGuard guard(m_lock);
    WzGsMaterialNode* pNode = find(materialId);
    return pNode && removeNode(pNode);
}

void WzGsMaterialCache::invalidateAll()
{
    WzMutexGuard guard(m_lock);
    for (WzGsMaterialNode* p = m_pHead; p; p = p->cacheNext) p->invalidate(nullptr, nullptr, 0);
}
