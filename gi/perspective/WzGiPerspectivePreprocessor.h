#pragma once
// The perspective preprocessor's interface: the node that, ahead of a
// perspective transform, reduces what a projective matrix cannot carry
// (curves, text, wide or arc-bearing polylines) to polylines and faces, and
// marks raster images for projective resampling.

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

WzRxObjectPtr wzGiCreatePerspectivePreprocessor();
