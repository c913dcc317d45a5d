// Playing a container's children for one view, in drawing order.

#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/view/WzGsViewImpl.h"

namespace
{
// Restores the vectorizer's highlight state when a display returns.
struct CdHighlightScope
{
    WzGsCacheVectorizer& v;
    bool saved;
    ~CdHighlightScope() { v.setHighlighted(saved); }
};

bool cdSkipped(const WzGsEntityNode& node) { return (node.secondFlags() & WzGsEntityNode::kSkipDisplay) != 0; }
}  // namespace

void WzGsContainerNode::markChildrenInvalid()
{
    for (std::uint32_t& word : m_vpAwareness) word |= kChildrenInvalid;
}

void WzGsContainerNode::inflateByLineweight(std::int32_t rect[4], const WzGsViewImpl& view, const VpData& record)
{
    if (record.maxChildLineweight <= 0) return;
    const std::int32_t px = view.lineweightPixels(record.maxChildLineweight);
    if (px <= 1) return;
    const std::int32_t grow = px / 2 + px % 2;
    rect[0] -= grow;
    rect[1] -= grow;
    rect[2] += grow;
    rect[3] += grow;
}

void WzGsContainerNode::display(WzGsDisplayContext& context)
{
    WzGsCacheVectorizer& vect = context.vectorizer();
    CdHighlightScope scope{vect, (vect.gsFlags() & WzGsCacheVectorizer::kHighlightAll) != 0};
    vect.setHighlighted((m_flags & kHighlighted) && (scope.saved || vect.drawableDescHead() == nullptr));
    displayEntityList(context);
}

void WzGsContainerNode::displayEntityList(WzGsDisplayContext& context)
{
    WzGsCacheVectorizer& vect = context.vectorizer();
    const std::uint32_t v = viewportIndexFor(vect.cacheView(), false);
    VpData* pRecord = getVpData(v, true);
    if (!pRecord) return;
    std::uint32_t budget = pRecord->entityCount;
    WzGsEntityNode* p = pRecord->firstEntity;
    const bool twoPasses = (m_flags & kHighlighted) && !context.hasFlag2();
    if (!twoPasses)
    {
        for (; p && budget > 0; --budget)
        {
            if (vect.passAborted()) break;
            WzGsEntityNode* pNext = p->nextEntity(v);
            if (!cdSkipped(*p))
            {
                displayChild(context, *this, *p);
                if (vect.displayTimeExceeded())
                {
                    // Resumed from the next entry.
                    return;
                }
            }
            p = pNext;
        }
        pRecord->resumeEntity = budget > 0 ? p : nullptr;
        return;
    }
    WzGsEntityNode* pFirstHighlighted = nullptr;
    std::uint32_t highlighted = 0;
    for (; p && budget > 0; --budget)
    {
        if (vect.passAborted()) break;
        WzGsEntityNode* pNext = p->nextEntity(v);
        if (p->isHighlighted())
        {
            if (!pFirstHighlighted) pFirstHighlighted = p;
            ++highlighted;
        }
        else if (!cdSkipped(*p))
        {
            displayChild(context, *this, *p);
            if (vect.displayTimeExceeded()) return;
        }
        p = pNext;
    }
    if (highlighted == 0) return;
    p = pFirstHighlighted;
    for (budget = pRecord->entityCount; p && highlighted > 0 && budget > 0; --budget)
    {
        if (vect.passAborted()) break;
        WzGsEntityNode* pNext = p->nextEntity(v);
        if (p->isHighlighted())
        {
            --highlighted;
            if (!cdSkipped(*p)) displayChild(context, *this, *p);
            if (vect.displayTimeExceeded()) return;
        }
        p = highlighted > 0 ? pNext : nullptr;
    }
    pRecord->resumeEntity = p;
}

void WzGsContainerNode::displayListMasked(WzGsDisplayContext& context, WzGsEntityNode*& pCursor,
                                          std::uint32_t viewport)
{
    WzGsCacheVectorizer& vect = context.vectorizer();
    const std::uint32_t bit = vect.workerBit();
    VpData* pRecord = getVpData(viewport, false);
    std::uint32_t budget = pRecord ? pRecord->entityCount : 0;
    auto clear = [&](WzGsEntityNode* p) { return (p->visibilityMask() & bit) == 0; };
    if ((m_flags & kHighlighted) && !context.hasFlag2())
    {
        WzGsEntityNode* pFirstHighlighted = nullptr;
        std::uint32_t highlighted = 0;
        for (; pCursor && budget > 0; --budget)
        {
            if (vect.passAborted()) break;
            WzGsEntityNode* p = pCursor;
            pCursor = p->nextEntity(viewport);
            if (!clear(p) || cdSkipped(*p)) continue;
            if (p->isHighlighted())
            {
                if (!pFirstHighlighted) pFirstHighlighted = p;
                ++highlighted;
                continue;
            }
            displayChild(context, *this, *p);
            p->setVisibilityBits(bit, true);
        }
        pCursor = nullptr;
        if (highlighted == 0) return;
        WzGsEntityNode* p = pFirstHighlighted;
        for (budget = pRecord ? pRecord->entityCount : 0; p && highlighted > 0 && budget > 0; --budget)
        {
            if (vect.passAborted())
            {
                pCursor = p;
                return;
            }
            WzGsEntityNode* pNext = p->nextEntity(viewport);
            if (clear(p) && p->isHighlighted() && !cdSkipped(*p))
            {
                --highlighted;
                displayChild(context, *this, *p);
                p->setVisibilityBits(bit, true);
            }
            p = pNext;
        }
        return;
    }
    while (pCursor && budget > 0)
    {
        --budget;
        if (vect.passAborted()) return;
        WzGsEntityNode* p = pCursor;
        if (!clear(p))
        {
            if (vect.displayTimeExceeded()) return;
            pCursor = p->nextEntity(viewport);
            continue;
        }
        pCursor = p->nextEntity(viewport);
        if (cdSkipped(*p))
        {
            p->setVisibilityBits(bit, true);
            continue;
        }
        displayChild(context, *this, *p);
        p->setVisibilityBits(bit, true);
        if (vect.displayTimeExceeded()) return;
    }
    if (budget == 0) pCursor = nullptr;
}
