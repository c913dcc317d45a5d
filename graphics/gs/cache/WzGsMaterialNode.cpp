/*
 * Holds one material's traits, taken from its drawable on request and replayed to the vectorizer
 * on display. Taking them also creates the per-view entry for the requesting view, and
 * invalidating without a view drops both together.
 */
#include "graphics/gs/cache/WzGsMaterialNode.h"

#include "gi/WzGiContext.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"

WzGsMaterialNode::WzGsMaterialNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach)
    : WzGsNode(pModel, pDrawable)
{
    m_flags &= ~kContainer;
    if (attach) attachToDrawable(pDrawable);
}

WzGsMaterialNode::~WzGsMaterialNode()
{
    m_viewData.clear();
    detachIfAttached();
}

void WzGsMaterialNode::invalidate(WzGsContainerNode*, WzGsViewImpl* pView, std::uint32_t)
{
    if (pView) return;
    m_traitsTaken = false;
    m_viewData.clear();
}

void WzGsMaterialNode::takeTraits(WzGiBaseVectorizer& vectorizer)
{
    // Set again by viewData below, so after this call the flag is true only if the call itself
    // took the traits; a second request in a row leaves it false.
    m_inUse = false;
    if (m_traitsTaken) return;
    WzGiDrawablePtr pMaterial = underlyingDrawable();
    if (!pMaterial && !persistentId().isNull())
        if (WzGiContext* pContext = vectorizer.context()) pMaterial = pContext->openDrawable(persistentId());
    // Nothing to take from: the defaults stay and the next request tries again.
    if (!pMaterial) return;
    WzGiMaterialTraitsTaker taker;
    taker.data().m_flags = pMaterial->setAttributes(&taker);
    // Written after setAttributes, so the node's own id replaces whatever the drawable left there.
    taker.data().m_materialId = persistentId();
    m_traits = taker.data();
    m_traitsTaken = true;
    ++m_takeCount;
    viewData(vectorizer);
}

WzGsMaterialNode::ViewData& WzGsMaterialNode::viewData(WzGiBaseVectorizer& vectorizer)
{
    m_inUse = true;
    // The view's address serves as the map key.
    const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(vectorizer.gsView()));
    // An existing entry is returned untouched. The reference survives later insertions into the
    // map, but not the clear in invalidate.
    return m_viewData.try_emplace(key).first->second;
}

void WzGsMaterialNode::display(WzGsDisplayContext& context)
{
    context.vectorizer().giVectorizer().setMaterialTraits(persistentId(), m_traits, false);
}
