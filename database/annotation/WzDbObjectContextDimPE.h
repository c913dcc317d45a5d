#pragma once
// The object context extensions of dimensions: each kind makes its own
// dimension data for a new annotation scale. Adding a scale appends data
// even for a scale the dimension has already; data added beside others have
// no dimension block, so that the scale's block is built anew.

#include "database/annotation/WzDbObjectContextPE.h"

class WzDbObjectContextDimPE : public WzDbObjectContextPE
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectContextDimPE)

    // 3 without a set. The new data (dimension data, else
    // WzError_NotThatKindOfClass) is the default of an empty list, or loses
    // its dimension block when the list had entries; then it is added. The
    // set is written to the storage when the dimension closes.
    WzResult addContext(WzDbObject* pObject, WzDbObjectContext* pContext) const override;
    // Dimension data of any kind.
    const WzRxClass* contextDataClass(const WzString& collectionName) const override;

protected:
    WzDbObjectContextDimPE() = default;
};

#define WZ_DIM_CONTEXT_PE(ClassName, Parent)                                                                 \
    class ClassName : public Parent                                                                          \
    {                                                                                                        \
        WZ_RX_DECLARE_MEMBERS(ClassName)                                                                     \
        static WzRxObjectPtr pseudoConstructor();                                                            \
        WzDbObjectContextDataPtr createContextData(const WzDbObject* pObject, WzDbObjectContext* pContext,   \
                                                   const WzDbObjectContext* pReference) const override;      \
                                                                                                             \
    protected:                                                                                               \
        ClassName() = default;                                                                               \
    };

// Aligned and rotated dimensions.
WZ_DIM_CONTEXT_PE(WzDbObjectContextAlDimPE, WzDbObjectContextDimPE)
// Two-line and three-point angular dimensions and arc lengths.
WZ_DIM_CONTEXT_PE(WzDbObjectContextAngDimPE, WzDbObjectContextDimPE)
WZ_DIM_CONTEXT_PE(WzDbObjectContextDmDimPE, WzDbObjectContextDimPE)
WZ_DIM_CONTEXT_PE(WzDbObjectContextOrdDimPE, WzDbObjectContextDimPE)
WZ_DIM_CONTEXT_PE(WzDbObjectContextRaDimPE, WzDbObjectContextDimPE)
WZ_DIM_CONTEXT_PE(WzDbObjectContextRaDimLrgPE, WzDbObjectContextRaDimPE)

#undef WZ_DIM_CONTEXT_PE
