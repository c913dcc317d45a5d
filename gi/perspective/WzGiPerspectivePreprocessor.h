#pragma once
// The perspective preprocessor's interface, and a pass-through form of it
// that hands every primitive on unchanged, so that views can build their
// chains before perspective preparation is built.

#include "gi/conveyor/WzGiConveyorNode.h"

class WzGiConveyorContext;
class WzGiDeviation;

class WzGiPerspectivePreprocessor : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiPerspectivePreprocessor)

    virtual void setDeviationSource(const WzGiDeviation* pDeviation) = 0;
    virtual void setDeviationValues(const WzArray<double>& values) = 0;
    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    virtual void enable(bool on) = 0;
    virtual bool isEnabled() const = 0;
    virtual void replaceDestination(WzGiConveyorGeometry& destination) = 0;
};

using WzGiPerspectivePreprocessorPtr = WzSmartPtr<WzGiPerspectivePreprocessor>;

// Every source feeds the destination straight, enabled or not.
class WzGiPerspectivePreprocessorPassThrough
    : public WzGiConveyorNodeImpl<WzGiPerspectivePreprocessorPassThrough, WzGiPerspectivePreprocessor>
{
public:
    WzGiConveyorGeometry& conveyorTarget() { return destinationGeometry(); }

    void setDeviationSource(const WzGiDeviation*) override {}
    void setDeviationValues(const WzArray<double>&) override {}
    void enable(bool on) override { m_bEnabled = on; }
    bool isEnabled() const override { return m_bEnabled; }

private:
    bool m_bEnabled = true;
};

WzRxObjectPtr wzGiCreatePerspectivePreprocessor();
