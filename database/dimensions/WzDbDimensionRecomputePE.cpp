// The recompute protocol's class and its lookup on a dimension.

#include "database/dimensions/WzDbDimensionRecomputePE.h"

#include "database/dimensions/WzDbDimension.h"

WZ_RX_DEFINE_MEMBERS(WzDbDimensionRecomputePE, WzRxObject)

WzSmartPtr<WzDbDimensionRecomputePE> dimensionRecomputePE(const WzDbDimension* pDimension)
{
    if (!pDimension) return WzSmartPtr<WzDbDimensionRecomputePE>();
    const WzRxObjectPtr pExtension = pDimension->dynamicClass()->protocolExtension(WzDbDimensionRecomputePE::desc());
    return tryCast<WzDbDimensionRecomputePE>(pExtension.get());
}
