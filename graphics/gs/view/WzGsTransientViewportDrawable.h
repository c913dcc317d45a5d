#pragma once
// Drawables of the graphics system that never reach a database: the one a
// view keeps for the background and visual style it was given directly, and
// the one a model keeps for its visual style value.

#include "gi/WzGiDrawable.h"
#include "gi/WzGiVisualStyle.h"

class WzGsViewImpl;

class WzGsTransientVisualStyleDrawable : public WzGiDrawable
{
public:
    // The node of the drawable, when one holds it, forgets it.
    ~WzGsTransientVisualStyleDrawable() override;
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* pNode) override { m_pNode = pNode; }
    WzGsCache* gsNode() const override { return m_pNode; }

    // The visual style value, null until one is given.
    WzGiVisualStyleDataContainer* container() const noexcept { return m_container.get(); }
    WzGiVisualStyleDataContainer& ensureContainer();

protected:
    // Hands the visual style value to visual style traits; no further flags.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;

private:
    WzGsCache* m_pNode = nullptr;
    WzSmartPtr<WzGiVisualStyleDataContainer> m_container;
};

class WzGsTransientViewportDrawable : public WzGsTransientVisualStyleDrawable
{
public:
    explicit WzGsTransientViewportDrawable(WzGsViewImpl* pView) : m_pView(pView) {}
    WzGsViewImpl* view() const noexcept { return m_pView; }
    void forgetView() noexcept { m_pView = nullptr; }

protected:
    // Viewport traits first get the view's lighting option, background and
    // visual style; then the visual style value as for the base.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;

private:
    WzGsViewImpl* m_pView;
};
