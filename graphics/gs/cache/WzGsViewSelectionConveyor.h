#pragma once
// The selection conveyor of a view: the select procedure at its end, behind
// an orthogonal clipper when the view clips at the front or back. Lives on
// the stack of a selection pass.

#include "gi/clip/WzGiOrthoClipper.h"
#include "gi/select/WzGiSelectProc.h"
#include "graphics/gs/cache/WzGsSelection.h"

class WzGsViewImpl;

class WzGsViewSelectionConveyor final : public WzGsSelectionConveyor
{
public:
    // WzError 255 when a node class is not registered. eyeSpace: the
    // geometry arrives in eye coordinates (the clip planes are eye depths).
    WzGsViewSelectionConveyor(const WzGsViewImpl& view, bool eyeSpace);
    ~WzGsViewSelectionConveyor() override;
    WzGsViewSelectionConveyor(const WzGsViewSelectionConveyor&) = delete;
    WzGsViewSelectionConveyor& operator=(const WzGsViewSelectionConveyor&) = delete;

    WzGiConveyorInput& input() override;
    void selectionMarkerChanged(std::int64_t) override {}
    void drawableFinished() override { m_pSelect->onDrawableEvent(WzGiSelectProc::kDrawableEnd); }

    WzGiSelectProc& selectProc() const { return *m_pSelect; }
    bool hasClipper() const noexcept { return m_pClipper.get() != nullptr; }
    void setDrawContext(WzGiConveyorContext* pContext);
    void setDeviation(const WzGiDeviation* pDeviation);

private:
    WzGiSelectProcPtr m_pSelect;
    WzGiOrthoClipperPtr m_pClipper;
};
