// The device's part of regeneration memory management: after the geometry
// pass, the entity nodes of every view about to be drawn are marked as given
// up and handed to the update manager, whose decision at the end of the pass
// clears the mark of the data it keeps.

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizeView.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizer.h"
#include "graphics/gs/view/WzGsViewBase.h"

namespace
{
// A screen vectorizer of the view, numbered for the pass, for as long as the
// view's nodes register.
class ManagerPassVectorizer
{
public:
    ManagerPassVectorizer(WzGsViewImpl& view, std::atomic<std::int32_t>& counter)
        : m_pView(dynamic_cast<WzGsBaseVectorizeView*>(&view))
    {
        m_p = m_pView ? m_pView->obtainVectorizer(true) : nullptr;
        if (m_p) m_p->setVectorizerId(counter.fetch_add(1));
    }
    ~ManagerPassVectorizer()
    {
        if (!m_p) return;
        m_p->setVectorizerId(0);
        m_pView->releaseVectorizer(m_p);
    }
    ManagerPassVectorizer(const ManagerPassVectorizer&) = delete;
    ManagerPassVectorizer& operator=(const ManagerPassVectorizer&) = delete;

private:
    WzGsBaseVectorizeView* m_pView;
    WzGsBaseVectorizer* m_p = nullptr;
};

// Ends the manager's pass also when a registration throws, so that no
// element outlives the pass it was registered in.
class ManagerPassEnd
{
public:
    explicit ManagerPassEnd(WzGsUpdateManager& manager) : m_manager(manager) {}
    ~ManagerPassEnd()
    {
        if (m_done) return;
        try
        {
            m_manager.end();
        }
        catch (...)
        {
        }
    }
    void end()
    {
        m_done = true;
        m_manager.end();
    }
    ManagerPassEnd(const ManagerPassEnd&) = delete;
    ManagerPassEnd& operator=(const ManagerPassEnd&) = delete;

private:
    WzGsUpdateManager& m_manager;
    bool m_done = false;
};

void registerManagedNode(WzGsEntityNode& node, WzGsViewImpl& view, std::uint32_t viewIndex,
                         WzGsUpdateManager& manager, bool answer)
{
    node.setSecondFlags(WzGsEntityNode::kSkipDisplay, true);
    node.registerWithUpdateManager(&view, viewIndex, manager, answer);
}
}  // namespace

void WzGsBaseVectorizeDevice::updateManagerPass()
{
    const WzGsUpdateManagerPtr pManager = m_updateManager;
    WzGsUpdateManager& manager = *pManager;
    const bool answer = manager.begin();
    ManagerPassEnd passEnd(manager);
    const std::vector<WzSmartPtr<WzGsViewImpl>> views = m_views;
    for (const auto& v : views)
    {
        if (!isListed(v.get()) || v->isValid() || !v->isVisible() || !v->isViewportOnDevice()) continue;
        ManagerPassVectorizer vectorizer(*v, m_vectorizerIdCounter);
        for (DrawableHolder& holder : v->drawablesForPass())
        {
            if (!holder.model) continue;
            WzGsNode* pRoot = v->rootNodeOf(holder);
            if (auto* pContainer = dynamic_cast<WzGsContainerNode*>(pRoot))
            {
                const std::uint32_t viewport = pContainer->viewportIndexFor(v.get(), false);
                for (WzGsEntityNode* pChild : pContainer->drawList(viewport))
                    registerManagedNode(*pChild, *v, viewport, manager, answer);
            }
            else if (auto* pEntity = dynamic_cast<WzGsEntityNode*>(pRoot))
            {
                registerManagedNode(*pEntity, *v, v->localIndex(), manager, answer);
            }
        }
    }
    passEnd.end();
}
