#pragma once
// The viewport a selection reactor sees for a hit told by depth: the view's
// own viewport, except that the model-to-eye transform is the one the hit
// drawable was drawn under (the view's world-to-eye one when it had none).

#include <memory>

#include "gi/WzGiViewport.h"

class WzGiViewportReactorSelected : public WzGiWrapperViewport
{
public:
    explicit WzGiViewportReactorSelected(const WzGiViewport* pTarget = nullptr) noexcept : WzGiWrapperViewport(pTarget)
    {
    }
    // Shared with the saved path that holds it; null for none.
    void setSavedTransform(std::shared_ptr<const WzGeMatrix3d> pXform) noexcept { m_pXform = std::move(pXform); }
    const WzGeMatrix3d* savedTransform() const noexcept { return m_pXform.get(); }

    WzGeMatrix3d modelToEyeTransform() const override
    {
        return m_pXform ? *m_pXform : WzGiWrapperViewport::worldToEyeTransform();
    }
    WzGeMatrix3d eyeToModelTransform() const override
    {
        return m_pXform ? m_pXform->inverse() : WzGiWrapperViewport::eyeToWorldTransform();
    }

private:
    std::shared_ptr<const WzGeMatrix3d> m_pXform;
};
