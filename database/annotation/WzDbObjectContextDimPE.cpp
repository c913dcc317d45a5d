/*
 * Adds annotation scales to dimensions and gives each dimension kind its own data class. The
 * shared addContext finds or makes the scale list, has the data created against the list's
 * default, settles the default flag or the dimension block, and appends the result. The kinds
 * differ only in the data type they create, so one macro defines them all.
 */
#include "database/annotation/WzDbObjectContextDimPE.h"

#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/registry/WzDbClassTable.h"

// Has no creator, unlike the kinds below: only those can make data.
WZ_DB_DEFINE_MEMBERS(WzDbObjectContextDimPE, WzDbObjectContextPE, WzDbObjectContextDimPE)

WzResult WzDbObjectContextDimPE::addContext(WzDbObject* pObject, WzDbObjectContext* pContext) const
{
    WzDbContextDataSet* pSet = nullptr;
    WzResult result = eOk;
    // A null list is the failure signal, and result then holds the reason.
    WzDbContextDataList* pList = findOrAddList(pObject, pContext, pSet, result);
    if (!pList) return result;
    const WzDbDimensionObjectContextDataPtr pData =
        checkedCast<WzDbDimensionObjectContextData>(createAgainstDefault(pObject, pList, pContext).get());
    // Has to be asked before the data are added, or the list would never count as empty and no
    // entry would become the default here.
    if (pList->isEmpty())
        pData->setIsDefault(true);
    else
    {
        // Block id and block object are cleared together; leaving either would keep the new scale
        // tied to an existing block.
        pData->setDimensionBlockId(WzDbObjectId());
        pData->setDimensionBlock(nullptr);
    }
    // Comes after the data are made but before the list changes, so a dimension that may not be
    // written throws with its list still as it was.
    WzDbObject::requireWriteOpen(pObject, true, true);
    pList->add(pData.get());
    return eOk;
}

// The reference context is left unnamed because it is not used: the data come from the dimension
// as it stands, with no rescaling in this step as block references have. Parent must repeat the
// base class declared in the header.
#define WZ_DIM_CONTEXT_PE_DEFINE(ClassName, Parent, Data)                                                     \
    WZ_DB_DEFINE_MEMBERS(ClassName, Parent, ClassName)                                                        \
    WZ_DB_DEFINE_CREATOR(ClassName, &ClassName::pseudoConstructor)                                           \
    WzRxObjectPtr ClassName::pseudoConstructor()                                                             \
    {                                                                                                        \
        return WzRxObjectPtr(WzRxObjectImpl<ClassName>::createObject());                                     \
    }                                                                                                        \
    WzDbObjectContextDataPtr ClassName::createContextData(const WzDbObject* pObject, WzDbObjectContext* pContext, \
                                                          const WzDbObjectContext*) const                    \
    {                                                                                                        \
        return WzDbObjectContextDataPtr(wzMakeContextData<Data>(pObject, pContext).get());                   \
    }

// The large radial kind derives from the radial one but replaces its createContextData, so it
// still gets its own data type; addContext is shared by all six.
WZ_DIM_CONTEXT_PE_DEFINE(WzDbObjectContextAlDimPE, WzDbObjectContextDimPE, WzDbAlignedDimensionObjectContextData)
WZ_DIM_CONTEXT_PE_DEFINE(WzDbObjectContextAngDimPE, WzDbObjectContextDimPE, WzDbAngularDimensionObjectContextData)
WZ_DIM_CONTEXT_PE_DEFINE(WzDbObjectContextDmDimPE, WzDbObjectContextDimPE, WzDbDiametricDimensionObjectContextData)
WZ_DIM_CONTEXT_PE_DEFINE(WzDbObjectContextOrdDimPE, WzDbObjectContextDimPE, WzDbOrdinateDimensionObjectContextData)
WZ_DIM_CONTEXT_PE_DEFINE(WzDbObjectContextRaDimPE, WzDbObjectContextDimPE, WzDbRadialDimensionObjectContextData)
WZ_DIM_CONTEXT_PE_DEFINE(WzDbObjectContextRaDimLrgPE, WzDbObjectContextRaDimPE,
                         WzDbRadialDimensionLargeObjectContextData)
#undef WZ_DIM_CONTEXT_PE_DEFINE

const WzRxClass* WzDbObjectContextDimPE::contextDataClass(const WzString&) const
{
    return WzDbDimensionObjectContextData::desc();
}
