#include "graphics/gs/cache/blockref/WzGsReferenceImpl.h"

#include <new>

#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "runtime/errors/WzError.h"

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

// One node of the list shown highlighted for its display: a failure is
// reported and the highlight taken back, so the other nodes still show.
void riDisplayHighlighted(WzGsDisplayContext& context, WzGsEntityNode& node)
{
    WzGsCacheVectorizer& vect = context.vectorizer();
    const WzDbObjectId id = node.isPersistent() ? node.persistentId() : WzDbObjectId();
    node.highlight(true, false);
    try
    {
        node.display(context);
    }
    catch (const WzError& error)
    {
        vect.reportDrawableError(id, error);
    }
    catch (const std::bad_alloc&)
    {
        node.highlight(false, false);
        throw;
    }
    catch (...)
    {
        vect.reportDrawableError(id, WzError(WzString(u"Unknown error")));
    }
    node.highlight(false, false);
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

void WzGsReferenceImpl::display(WzGsDisplayContext& context, bool highlighted)
{
    WzGsCacheVectorizer& vect = context.vectorizer();
    highlighted = highlighted && (vect.gsFlags() & WzGsCacheVectorizer::kHighlightAll);
    std::uint32_t budget = m_entityCount;
    for (WzGsEntityNode* p = m_pFirst; p && budget > 0; --budget)
    {
        if (vect.passAborted()) return;
        if (p->hasPerViewportLinks()) throw WzError_InvalidIndex();
        WzGsEntityNode* pNext = p->nextEntity(0);
        if (!highlighted || p->isHighlighted())
            p->display(context);
        else
            riDisplayHighlighted(context, *p);
        p = pNext;
    }
}

bool WzGsReferenceImpl::select(WzGsCacheVectorizer& vectorizer, bool testExtents)
{
    bool hit = false;
    std::uint32_t budget = m_entityCount;
    for (WzGsEntityNode* p = m_pFirst; p && budget > 0; --budget)
    {
        if (p->hasPerViewportLinks()) throw WzError_InvalidIndex();
        WzGsEntityNode* pNext = p->nextEntity(0);
        if (!(p->flags() & WzGsEntityNode::kNotSelectable))
        {
            p->select(vectorizer);
            if (!(p->flags() & WzGsEntityNode::kSelectionMissed))
                hit = true;
            else if (testExtents && (p->flags() & WzGsEntityNode::kExtentsValid))
                return hit;
        }
        p = pNext;
    }
    return hit;
}
