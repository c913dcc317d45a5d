#pragma once
// The selection conveyor of a view: the select procedure at its end, behind
// an orthogonal clipper when the view clips at the front or back. A
// perspective view always clips in front of its eye and projects between the
// clipper and the select procedure, so that what is selected is what its
// projection shows. The geometry arrives in eye coordinates. Lives on the
// stack of a selection pass.

#include "gi/clip/WzGiOrthoClipper.h"
#include "gi/conveyor/WzGiXform.h"
#include "gi/perspective/WzGiPerspectivePreprocessor.h"
#include "gi/select/WzGiSelectProc.h"
#include "graphics/gs/cache/WzGsSelection.h"

class WzGsViewImpl;

class WzGsViewSelectionConveyor final : public WzGsSelectionConveyor
{
public:
    // WzError 255 when a node class is not registered.
    explicit WzGsViewSelectionConveyor(const WzGsViewImpl& view);
    ~WzGsViewSelectionConveyor() override;
    WzGsViewSelectionConveyor(const WzGsViewSelectionConveyor&) = delete;
    WzGsViewSelectionConveyor& operator=(const WzGsViewSelectionConveyor&) = delete;

    WzGiConveyorInput& input() override;
    void selectionMarkerChanged(std::int64_t) override {}
    void drawableFinished() override { m_pSelect->onDrawableEvent(WzGiSelectProc::kDrawableEnd); }
    bool drawableOutside() override { return m_pSelect->drawableOutside(); }

    WzGiSelectProc& selectProc() const { return *m_pSelect; }
    // Null when the view clips nowhere.
    const WzGiOrthoClipper* clipper() const noexcept { return m_pClipper.get(); }
    // Null unless the view is a perspective one.
    const WzGiXform* projection() const noexcept { return m_pXform.get(); }
    void setDrawContext(WzGiConveyorContext* pContext);
    void setDeviation(const WzGiDeviation* pDeviation);

private:
    WzGiSelectProcPtr m_pSelect;
    WzGiPerspectivePreprocessorPtr m_pPerspective;
    WzGiXformPtr m_pXform;
    WzGiOrthoClipperPtr m_pClipper;
};
