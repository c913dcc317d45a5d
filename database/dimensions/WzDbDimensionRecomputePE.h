#pragma once
// The protocol through which a dimension's block is rebuilt: the recompute
// module attaches one implementation to each dimension kind's class (the
// base class gets none). Without the module a dimension keeps the block it
// was loaded with, and one without a block draws nothing.

#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"

class WzDbDimension;
class WzDbDimensionObjectContextData;
class WzDimRecomputor;

class WzDbDimensionRecomputePE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDimensionRecomputePE)

    // Recomputes and stores the dimension's measurement; the block stays.
    virtual void updateMeasurement(WzDbDimension* pDimension) const = 0;
    // Rebuilds the dimension's block, for one annotation scale when data of
    // that scale are given.
    virtual void rebuildDimBlock(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) const = 0;
    // The text the dimension would show for `value` under `textTemplate`;
    // the dimension does not change.
    virtual void formatMeasurement(WzDbDimension* pDimension, WzString& text, double value,
                                   const WzString& textTemplate) const = 0;
    // A new recomputor of the kind with one reference, the caller's.
    virtual WzDimRecomputor* createRecomputor() const = 0;
};

// The protocol attached to the dimension's class, or null (no module).
WzSmartPtr<WzDbDimensionRecomputePE> dimensionRecomputePE(const WzDbDimension* pDimension);

// Rebuilds the block when it is due: when forced on a write-open dimension,
// else only after its graphics changed (not while undo replays, not when
// erased). A dimension with per-scale data rebuilds once per annotation
// scale, each scale current in turn, and stores the data back; the
// default scale's block becomes the dimension's. Nothing without the module.
void updateDimBlock(WzDbDimension* pDimension, bool force);
// Layer "*ADSK_CONSTRAINTS" (exact case) marks a dimensional constraint,
// which is never rebuilt through the normal path.
bool isConstraintDimension(const WzDbDimension* pDimension);
