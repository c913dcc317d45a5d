#include "graphics/gs/cache/blockref/WzGsSharedRefDefinition.h"

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsEntityNode.h"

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
