/*
 * Keeps a layer's traits, either as one record shared by every view or as one per view index, and
 * fills them on demand from the layer's drawable. Workers may ask at the same time:
 * refreshTraits() first tests an atomic flag raised only for a finished shared record, and
 * otherwise takes the lock, checks again and draws the layer into a traits taker. A full
 * invalidate() returns the node to the unfilled state.
 */
#include "graphics/gs/cache/WzGsLayerNode.h"

#include "gi/WzGiContext.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"

namespace
{
WzGiLayerTraitsData lnNotValid()
{
    WzGiLayerTraitsData d;
    d.m_flags = WzGsLayerNode::kNotValid;
    return d;
}

// A record counts as filled while its flags, read as signed, are not negative, that is while the
// top bit is clear.
bool lnValid(const WzGiLayerTraitsData& d) { return static_cast<std::int32_t>(d.m_flags) >= 0; }
}  // namespace

WzGsLayerNode::WzGsLayerNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach)
    : WzGsNode(pModel, pDrawable), m_traits(lnNotValid())
{
    m_flags &= ~kContainer;
    if (attach) attachToDrawable(pDrawable);
}

WzGsLayerNode::~WzGsLayerNode()
{
    m_empty.clear();
    detachIfAttached();
}

void WzGsLayerNode::invalidate(WzGsContainerNode*, WzGsViewImpl* pView, std::uint32_t)
{
    if (pView) return;
    m_sharedReady.store(false, std::memory_order_relaxed);
    m_viewTraits.clear();
    m_flags &= ~kPerView;
    m_traits.m_flags = kNotValid;
}

WzGiLayerTraitsData& WzGsLayerNode::record(std::uint32_t i)
{
    // Index 0 and layers without per-view traits use the shared record; otherwise view 3 uses
    // element 2.
    if (i == 0 || !isPerView()) return m_traits;
    if (i > m_viewTraits.size()) throw WzError_InvalidIndex();
    return m_viewTraits[i - 1];
}

const WzGiLayerTraitsData& WzGsLayerNode::traitsForView(std::uint32_t viewIndex) const
{
    return const_cast<WzGsLayerNode*>(this)->record(viewIndex);
}

bool WzGsLayerNode::isReadyFor(std::uint32_t viewIndex) const
{
    if (isPerView() && viewIndex > m_viewTraits.size()) return false;
    return lnValid(traitsForView(viewIndex));
}

bool WzGsLayerNode::traitsEqual(const WzGiLayerTraitsData& a, const WzGiLayerTraitsData& b)
{
    return a.m_color.color() == b.m_color.color() && a.m_lineweight == b.m_lineweight &&
           a.m_linetypeId.stub() == b.m_linetypeId.stub() && a.m_plotStyleNameType == b.m_plotStyleNameType &&
           (a.m_plotStyleNameType != 3 || a.m_plotStyleNameId.stub() == b.m_plotStyleNameId.stub()) &&
           a.m_materialId.stub() == b.m_materialId.stub();
}

// Zero means no difference. Equal traits with flags 5 and 4 give 1, the differing bit; any other
// difference sets all bits.
std::uint32_t WzGsLayerNode::compareTraits(const WzGiLayerTraitsData& a, const WzGiLayerTraitsData& b)
{
    return traitsEqual(a, b) ? (a.m_flags ^ b.m_flags) : 0xFFFFFFFFu;
}

bool WzGsLayerNode::sameTraits(std::uint32_t viewA, std::uint32_t viewB) const
{
    const WzGiLayerTraitsData& a = traitsForView(viewA);
    const WzGiLayerTraitsData& b = traitsForView(viewB);
    return traitsEqual(a, b) && a.m_flags != ~b.m_flags;
}

void WzGsLayerNode::refreshTraits(WzGiBaseVectorizer& vectorizer, WzGsViewImpl& view)
{
    // Ready for every view: the view's index (a locked look-up under
    // workers) is not needed.
    if (m_sharedReady.load(std::memory_order_acquire)) return;
    refreshTraits(vectorizer, view, view.viewportIndexFor(static_cast<WzGsBaseModel*>(model())));
}

void WzGsLayerNode::publishIfShared() noexcept
{
    // Called with the lock held. The release store pairs with the acquire load in refreshTraits(),
    // so a reader that sees the flag also sees the finished record.
    if (!isPerView() && lnValid(m_traits)) m_sharedReady.store(true, std::memory_order_release);
}

void WzGsLayerNode::refreshTraits(WzGiBaseVectorizer& vectorizer, WzGsViewImpl& view, std::uint32_t v)
{
    if (m_sharedReady.load(std::memory_order_acquire)) return;
    WzMutexGuard guard(m_lock);
    if (isReadyFor(v))
    {
        publishIfShared();
        return;
    }
    WzGiDrawablePtr pLayer = underlyingDrawable();
    if (!pLayer && !persistentId().isNull())
        if (WzGiContext* pContext = view.userGiContext()) pLayer = pContext->openDrawable(persistentId());
    // Nothing is stored, so the record stays unfilled and the next call tries again.
    if (!pLayer) return;
    WzGiLayerTraitsTaker taker;
    taker.setServed(&vectorizer);
    taker.data().m_flags = pLayer->setAttributes(&taker);
    if (pLayer->worldDraw(&taker.worldDraw()))
    {
        m_flags &= ~kPerView;
        m_viewTraits.clear();
    }
    else
    {
        m_flags |= kPerView;
        pLayer->viewportDraw(&taker.viewportDraw());
        // Skipped slots stay marked as unfilled: growing from 1 to 3 for view 3 leaves view 2 to
        // be drawn later.
        if (v > m_viewTraits.size()) m_viewTraits.resize(v, lnNotValid());
    }
    record(v) = taker.data();
    if (!pLayer->isPersistent())
    {
        publishIfShared();
        return;
    }
    m_flags &= ~kFrozenInAView;
    std::vector<WzGsViewImpl*> views;
    static_cast<WzGsBaseModel*>(model())->viewsOfModel(views);
    const WzDbObjectId id = pLayer->id();
    for (WzGsViewImpl* p : views)
        if (!p->isLayerVisible(id))
        {
            m_flags |= kFrozenInAView;
            break;
        }
    // Raised last, so that readers who skip the lock also find the frozen flag settled.
    publishIfShared();
}

WzGsEntityNode::MetafilePtr WzGsLayerNode::emptyMetafile(std::uint32_t aware)
{
    WzMutexGuard guard(m_lock);
    // One metafile is kept for each value of aware, made at its first request and shared by later
    // ones.
    WzGsEntityNode::MetafilePtr& slot = m_empty[aware];
    if (!slot)
    {
        slot = WzGsEntityNode::createMetafile();
        slot->aware = aware;
        slot->layersUnknown = false;
        slot->entries.front().pLayer = this;
    }
    return slot;
}
