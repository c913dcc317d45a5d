#pragma once
// The hidden-line remover's interface. While enabled the node records lines
// and faces instead of passing them on; process() then draws the parts of
// each line that no face hides. Disabled, its sources feed the destination
// straight.

#include <cstdint>

#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/hlr/WzGiHlrResults.h"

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
    // Depth: a larger z is nearer unless inverted.
    virtual void setInvertZ(bool invert) = 0;
    virtual bool invertZ() const = 0;
    // The recorded polylines (count: their number), valid until
    // clearResults() or the next process() that draws.
    virtual WzGiHlrResultsPtr results(std::uint32_t* pCount = nullptr) = 0;
    virtual void clearResults() = 0;
    // Keeps the hidden pieces in each record's points.
    virtual void setCollectHidden(bool collect) = 0;
    virtual bool collectHidden() const = 0;
};

using WzGiHLRemoverPtr = WzSmartPtr<WzGiHLRemover>;

WzRxObjectPtr wzGiCreateHLRemover();
