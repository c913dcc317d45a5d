#pragma once
// A conveyor context that answers with the context it wraps; subclasses
// change single answers.

#include "gi/conveyor/WzGiConveyorContext.h"

class WzGiConveyorContextWrapper : public WzGiConveyorContext
{
public:
    explicit WzGiConveyorContextWrapper(WzGiConveyorContext* pWrapped = nullptr) : m_pWrapped(pWrapped) {}
    void setWrapped(WzGiConveyorContext* pWrapped) noexcept { m_pWrapped = pWrapped; }
    WzGiConveyorContext* wrapped() const noexcept { return m_pWrapped; }

    WzGiContext& giContext() const override { return m_pWrapped->giContext(); }
    WzGiSubEntityTraits& subEntityTraits() const override { return m_pWrapped->subEntityTraits(); }
    const WzGiSubEntityTraitsData& effectiveTraits() const override { return m_pWrapped->effectiveTraits(); }
    void setEffectiveTraits(const WzGiSubEntityTraitsData& traits, const WzGeVector3d* pFillNormal) override
    {
        m_pWrapped->setEffectiveTraits(traits, pFillNormal);
    }
    bool effectivelyVisible() const override { return m_pWrapped->effectivelyVisible(); }
    const WzGiDrawableDesc* currentDrawableDesc() const override { return m_pWrapped->currentDrawableDesc(); }
    const WzGiDrawable* currentDrawable() const override { return m_pWrapped->currentDrawable(); }
    const WzGiViewport* giViewport() const override { return m_pWrapped->giViewport(); }
    const WzGsView* gsView() const override { return m_pWrapped->gsView(); }
    void onTraitsModified() override { m_pWrapped->onTraitsModified(); }
    void onTextProcessing(const WzGePoint3d& p, const WzGeVector3d& d, const WzGeVector3d& u) override
    {
        m_pWrapped->onTextProcessing(p, d, u);
    }
    bool regenAbort() const override { return m_pWrapped->regenAbort(); }
    const WzGiPathNode* currentGiPath() const override { return m_pWrapped->currentGiPath(); }
    const WzGiDeviation& eyeDeviation() const override { return m_pWrapped->eyeDeviation(); }
    WzRxObject* modelToViewNodePart1() const override { return m_pWrapped->modelToViewNodePart1(); }
    WzRxObject* modelToViewNodePart2() const override { return m_pWrapped->modelToViewNodePart2(); }
    const WzGeMatrix3d& modelToWorldForNode() const override { return m_pWrapped->modelToWorldForNode(); }
    const WzGeMatrix3d& worldToModelForNode() const override { return m_pWrapped->worldToModelForNode(); }
    std::uint32_t reservedQuery19() const override { return m_pWrapped->reservedQuery19(); }
    std::uint32_t contextFlags() const override { return m_pWrapped->contextFlags(); }
    // The last answer stays the base one.

private:
    WzGiConveyorContext* m_pWrapped;
};
