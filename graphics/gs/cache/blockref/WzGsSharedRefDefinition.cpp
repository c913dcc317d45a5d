#include "graphics/gs/cache/blockref/WzGsSharedRefDefinition.h"

#include <algorithm>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/view/WzGsViewBase.h"

namespace
{
// The content asked for its transform, or depends on where it stands.
constexpr std::uint32_t kSdAwareModelMatrices = 0x200000;
}  // namespace

WzGsSharedRefDefinition::WzGsSharedRefDefinition(WzSmartPtr<WzGsReferenceImpl> impl) : m_impl(std::move(impl)) {}

WzGsSharedRefDefinition::~WzGsSharedRefDefinition() = default;

bool WzGsSharedRefDefinition::invalidate(WzGsContainerNode* pContainer, WzGsViewImpl* pView, std::uint32_t mask)
{
    if (m_impl) m_impl->invalidate(pContainer, pView, mask);
    if (!pView) return true;
    // The view's index in the model of the content.
    if (WzGsEntityNode* pFirst = firstEntity())
        if (auto* pModel = dynamic_cast<WzGsBaseModel*>(pFirst->model()))
            m_viewWords.setValid(false, pModel->localViewId(pView));
    return true;
}

bool WzGsSharedRefDefinition::destroySubitems()
{
    if (m_impl) m_impl->destroySubitems();
    m_impl = nullptr;
    return false;
}

void WzGsSharedRefDefinition::keepMetafilesForReuse()
{
    if (m_keptForReuse || !m_impl) return;
    m_impl->keepMetafilesForReuse();
    m_keptForReuse = true;
    m_viewWords.clear();
}

void WzGsSharedRefDefinition::releaseReuseMetafiles()
{
    if (!m_keptForReuse) return;
    if (m_impl) m_impl->releaseReuseMetafiles();
    m_keptForReuse = false;
}

void WzGsSharedRefDefinition::pruneReuseMetafiles()
{
    if (m_keptForReuse && m_impl) m_impl->pruneReuseMetafiles();
}

void WzGsSharedRefDefinition::display(WzGsDisplayContext& context, bool highlighted)
{
    if (m_impl) m_impl->display(context, highlighted);
}

bool WzGsSharedRefDefinition::select(WzGsCacheVectorizer& vectorizer, bool testExtents)
{
    return m_impl && m_impl->select(vectorizer, testExtents);
}

bool WzGsSharedRefDefinition::isValidFor(const WzGsBaseModel& model, std::uint32_t viewIndex) const
{
    if (!m_impl || !m_viewWords.isValid(viewIndex)) return false;
    // Lists are kept in device coordinates: a new mapping makes them stale
    // for every reference at once.
    const auto stamp = model.recordingStamp(viewIndex);
    return viewIndex < m_stamps.size() && m_stamps[viewIndex] == stamp;
}

void WzGsSharedRefDefinition::update(WzGsUpdateContext& context, WzGsBaseModel& model, WzGiDrawable* pBlock,
                                     WzGeExtents3d& extents, std::int32_t& lineweight, std::uint32_t& aware)
{
    extents = WzGeExtents3d();
    lineweight = 0;
    aware = 0;
    if (!m_impl) return;
    const std::uint32_t viewIndex = context.view() ? context.view()->viewportIndexFor(&model) : 0;
    m_viewWords.setValid(false, viewIndex);
    m_impl->update(context, model, pBlock, extents, lineweight, aware);
    WzGsCacheVectorizer& vect = context.vectorizer();
    if (vect.passAborted()) return;
    // What every recording depends on goes with the content, so that an
    // invalidation of the view's mapping reaches the definition.
    aware |= vect.recordingDependencies();
    // Unbounded geometry (rays, construction lines) is recorded cut to the
    // view where it stands: recorded in the block's space it would be cut
    // for another place. The content then depends on its transform.
    std::uint32_t budget = m_impl->entityCount();
    for (const WzGsEntityNode* p = m_impl->firstEntity(); p && budget > 0; p = p->nextEntity(0), --budget)
        if ((p->flags() & WzGsEntityNode::kExtentsOutOfRange) ||
            (!(p->flags() & WzGsEntityNode::kExtentsValid) && !p->isEmpty()))
        {
            aware |= kSdAwareModelMatrices;
            break;
        }
    setExtents(extents.isValidExtents() ? extents : WzGeExtents3d(), std::uint32_t(std::max(lineweight, 0)));
    m_viewWords.setAwareFlags(viewIndex, aware);
    m_viewWords.setValid(true, viewIndex);
    if (m_stamps.size() <= viewIndex) m_stamps.resize(std::size_t(viewIndex) + 1);
    m_stamps[viewIndex] = model.recordingStamp(viewIndex);
}

void WzGsSharedRefDefinition::playAll(WzGsCacheVectorizer& vectorizer, std::int32_t displayType)
{
    if (m_impl) m_impl->playAll(vectorizer, displayType);
}
