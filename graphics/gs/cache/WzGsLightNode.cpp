/*
 * Keeps a light's recorded traits ready for rendering, together with the place in the drawing
 * where it was met. takeTraits fills the common record, and refreshViewTraits derives a copy of it
 * per view when the light depends on the viewport; traitsFor then picks between the two.
 * attachToContainer reads the vectorizer's descriptor stack and current transform, so it has to
 * run while the traversal stands at the light, and sameAttachment repeats that walk to tell
 * whether the light still hangs in the same place. Traits come first everywhere, because taking
 * them also decides whether per-view records are needed.
 */
#include "graphics/gs/cache/WzGsLightNode.h"

#include <cstdint>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/properties/WzGiRenderTraitsImpl.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "runtime/errors/WzError.h"

const WzGiLightTraitsData& wzGsLightCommon(const WzGsLightRecord& record) noexcept
{
    // The spelled-out return type keeps this a reference into the variant; a deduced one would
    // return a copy.
    return std::visit([](const auto& r) -> const WzGiLightTraitsData& { return r; }, record);
}

WzGiLightTraitsData& wzGsLightCommon(WzGsLightRecord& record) noexcept
{
    return std::visit([](auto& r) -> WzGiLightTraitsData& { return r; }, record);
}

namespace
{
// The light's attribute step run with the recorder of type R; the record
// it filled becomes the result.
template <class R>
std::uint32_t lightNodeRecordLight(WzGiDrawable& light, WzGsLightRecord& out)
{
    const WzSmartPtr<R> pRecorder = createInstance<R>();
    if (!pRecorder) throw WzError(eNotInitializedYet);
    const std::uint32_t flags = light.setAttributes(pRecorder.get());
    // Assigning the recorder's data also selects the variant's alternative, so the record's index
    // tells the light kind afterwards.
    out = pRecorder->data();
    return flags;
}

// The pair a drawable descriptor adds to a light's path.
void lightNodeAppendPathPair(const WzGiDrawableDesc& desc, std::vector<std::uint64_t>& path)
{
    // The leading 1 or 0 keeps ids and addresses apart when their numbers agree: a stub at 0x5000
    // gives (1, 0x5000), a drawable without an id at 0x5000 gives (0, 0x5000).
    if (!desc.m_id.isNull())
    {
        path.push_back(1);
        path.push_back(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(desc.m_id.stub())));
    }
    else
    {
        path.push_back(0);
        path.push_back(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(desc.m_pDrawable)));
    }
}

// Tested against the flags that setAttributes returns for the light.
constexpr std::uint32_t kLightNodeViewportDependent = 0x8000;
}  // namespace

WzGsLightNode::WzGsLightNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach)
    : WzGsEntityNode(pModel, pDrawable, false)
{
    if (!attach) return;
    // Taken before attaching (the light opens the same way either way), so
    // that a light of no known kind leaves no node behind in the model.
    takeTraits();
    attachToDrawable(pDrawable);
}

WzGsLightNode::~WzGsLightNode() = default;

void WzGsLightNode::takeTraits()
{
    const WzGiDrawablePtr pLight = underlyingDrawable();
    if (!pLight) return;
    // Filled aside and moved in only on success, so a throw from the recorder or the switch leaves
    // the members as they were.
    auto pRecord = std::make_unique<WzGsLightRecord>();
    std::uint32_t flags = 0;
    switch (static_cast<std::int32_t>(pLight->drawableType()))
    {
    case 1: flags = lightNodeRecordLight<WzGiDistantLightTraitsImpl>(*pLight, *pRecord); break;
    case 2: flags = lightNodeRecordLight<WzGiPointLightTraitsImpl>(*pLight, *pRecord); break;
    case 3: flags = lightNodeRecordLight<WzGiSpotLightTraitsImpl>(*pLight, *pRecord); break;
    case 10: flags = lightNodeRecordLight<WzGiWebLightTraitsImpl>(*pLight, *pRecord); break;
    default: throw WzError(eInvalidInput);
    }
    m_pTraits = std::move(pRecord);
    ++m_takeCount;
    // The per-view records are altered copies of the record just replaced, so they go with it.
    m_viewTraits.clear();
    m_viewDependent = m_viewTraitsStale = (flags & kLightNodeViewportDependent) != 0;
}

// One stale flag serves all views. takeTraits sets it while emptying the map, so after the first
// view clears it the others still find no record and build their own. If the light does not open
// here, the view stays without a record and the next call tries again.
void WzGsLightNode::refreshViewTraits(WzGsViewImpl* pView)
{
    if (!m_viewDependent || !pView || !m_pTraits) return;
    // This index is the map key, so traitsFor finds the record only when asked with the same
    // number.
    const std::uint32_t v = pView->localIndex();
    auto it = m_viewTraits.find(v);
    if (!m_viewTraitsStale && it != m_viewTraits.end()) return;
    m_viewTraitsStale = false;
    const WzGiDrawablePtr pLight = underlyingDrawable();
    if (!pLight) return;
    const WzSmartPtr<WzGiLightTraitsVpDepImpl> pRecorder = createInstance<WzGiLightTraitsVpDepImpl>();
    if (!pRecorder) throw WzError(eNotInitializedYet);
    pRecorder->setViewportIndex(static_cast<std::int32_t>(v));
    pRecorder->setViewportId(pView->storedClientInfo().viewportObject);
    pLight->setAttributes(pRecorder.get());
    // The viewport decides the on state and the dimming.
    auto pCopy = std::make_unique<WzGsLightRecord>(*m_pTraits);
    WzGiLightTraitsData& common = wzGsLightCommon(*pCopy);
    common.m_isOn = pRecorder->viewportFlag();
    // The dimming is a fraction taken off: intensity 2.0 with a viewport value of 0.25 gives 2.0 *
    // 0.75 = 1.5. Starting from a fresh copy of the common record keeps repeated refreshes from
    // dimming twice.
    common.m_intensity *= 1.0 - pRecorder->viewportValue();
    m_viewTraits[v] = std::move(pCopy);
}

const WzGsLightRecord* WzGsLightNode::traitsFor(std::uint32_t viewportId) const
{
    if (m_viewDependent)
    {
        const auto it = m_viewTraits.find(viewportId);
        if (it != m_viewTraits.end()) return it->second.get();
    }
    return m_pTraits.get();
}

// Traits are retaken whatever the view and mask are. A node that has none is left alone here;
// update or attachToContainer takes them later.
void WzGsLightNode::invalidate(WzGsContainerNode* pParent, WzGsViewImpl* pView, std::uint32_t mask)
{
    if (m_pTraits)
    {
        m_pTraits.reset();
        try
        {
            takeTraits();
        }
        catch (const WzError&)
        {
            // The light is left out until its traits can be taken again:
            // without traits no view's lights take it.
        }
    }
    WzGsEntityNode::invalidate(pParent, pView, mask);
}

void WzGsLightNode::update(WzGsUpdateContext& context, WzGsContainerNode* pParent, WzSiSpatialIndex* pIndex)
{
    // Has to precede the view refresh, which does nothing without a common record and depends on
    // the flag set by takeTraits.
    if (!m_pTraits) takeTraits();
    if (m_viewDependent) refreshViewTraits(context.vectorizer().cacheView());
    WzGsEntityNode::update(context, pParent, pIndex);
}

// Walks from the innermost descriptor outwards and collects a pair for each drawable passed before
// the owner. With light L (id), a drawable R without id or node, and an entity E that has a node,
// the path becomes (1, L), (0, R) and the owner is E, which is not in the path itself. If no
// entity turns up, the container is the owner, and that may be null.
WzGsNode* WzGsLightNode::walkDescriptors(WzGsUpdateContext& context, WzGsContainerNode* pContainer,
                                         std::vector<std::uint64_t>& path) const
{
    path.clear();
    for (const WzGiDrawableDesc* p = context.vectorizer().drawableDescHead(); p; p = p->m_pParent)
    {
        if (!p->m_pDrawable) continue;
        WzGsNode* pNode = WzGsNode::ofDrawable(p->m_pDrawable, model());
        // The nearest entity-like node above the light owns it; the path
        // ends at the container's own drawable.
        if (pNode && pNode == pContainer) break;
        // The light's own descriptor must not end the walk, or the light would own itself.
        if (pNode && pNode != this && pNode->nodeType() == kEntityNode) return pNode;
        lightNodeAppendPathPair(*p, path);
    }
    return pContainer;
}

void WzGsLightNode::attachToContainer(WzGsUpdateContext& context, WzGsContainerNode* pContainer)
{
    if (!m_pTraits) takeTraits();
    WzGsCacheVectorizer& vect = context.vectorizer();
    if (m_viewDependent) refreshViewTraits(vect.cacheView());
    m_pOwner = walkDescriptors(context, pContainer, m_path);
    m_transform = vect.giVectorizer().getModelToWorldTransform();
    if (!m_pOwner || m_pOwner == pContainer || m_pOwner->nodeType() != kEntityNode) return;
    auto* pOwner = static_cast<WzGsEntityNode*>(m_pOwner);
    // The bit makes the invalidation below happen once per owner: a second light under the same
    // entity returns here.
    if (pOwner->secondFlags() & kOwnsLights) return;
    pOwner->setSecondFlags(kOwnsLights, true);
    // Views that render lights regenerate for the new light.
    auto* pModel = static_cast<WzGsBaseModel*>(model());
    const WzGiDrawablePtr pOwnerDrawable = pOwner->underlyingDrawable();
    const WzGiDrawablePtr pContainerDrawable = pContainer ? pContainer->underlyingDrawable() : WzGiDrawablePtr();
    if (pModel && pOwnerDrawable) pModel->invalidateDrawableRegion(pOwnerDrawable.get(), pContainerDrawable.get(), false);
}

// Walks into a local path, so the recorded attachment stays untouched. Only owner and path count;
// the transform is not compared.
bool WzGsLightNode::sameAttachment(WzGsUpdateContext& context, WzGsContainerNode* pContainer) const
{
    std::vector<std::uint64_t> path;
    const WzGsNode* pOwner = walkDescriptors(context, pContainer, path);
    return pOwner == m_pOwner && path == m_path;
}
