#pragma once
// The hidden-line remover's interface, and a pass-through form of it that
// hands every primitive on unchanged, so that views can build their chains
// before hidden-line removal is built.

#include <cstdint>

#include "gi/conveyor/WzGiConveyorNode.h"

class WzGiConveyorContext;
class WzGiDeviation;

class WzGiHLRemover : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiHLRemover)

    virtual void setDeviationSource(const WzGiDeviation* pDeviation) = 0;
    virtual void setDeviationValues(const WzArray<double>& values) = 0;
    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    virtual void process() = 0;
    virtual void enable(bool on) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setInvertZ(bool invert) = 0;
    virtual bool invertZ() const = 0;
    virtual void clearResults() = 0;
    virtual void setCollectHidden(bool collect) = 0;
    virtual bool collectHidden() const = 0;
};

using WzGiHLRemoverPtr = WzSmartPtr<WzGiHLRemover>;

// Every source feeds the destination straight, enabled or not.
class WzGiHLRemoverPassThrough : public WzGiConveyorNodeImpl<WzGiHLRemoverPassThrough, WzGiHLRemover>
{
public:
    WzGiConveyorGeometry& conveyorTarget() { return destinationGeometry(); }

    void setDeviationSource(const WzGiDeviation*) override {}
    void setDeviationValues(const WzArray<double>&) override {}
    void process() override {}
    void enable(bool on) override { m_bEnabled = on; }
    bool isEnabled() const override { return m_bEnabled; }
    void setInvertZ(bool invert) override { m_bInvertZ = invert; }
    bool invertZ() const override { return m_bInvertZ; }
    void clearResults() override {}
    void setCollectHidden(bool collect) override { m_bCollectHidden = collect; }
    bool collectHidden() const override { return m_bCollectHidden; }

private:
    bool m_bEnabled = false;
    bool m_bInvertZ = false;
    bool m_bCollectHidden = false;
};

WzRxObjectPtr wzGiCreateHLRemover();
