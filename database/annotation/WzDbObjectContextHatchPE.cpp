/*
 * Gives a hatch its own data for a newly added scale, with the pattern resized to suit. addContext
 * runs the steps of the generic extension itself and rewrites the pattern lines between making the
 * data and appending it. createContextData picks the data class by collection name, and
 * contextDataClass names the class expected for data of a collection.
 */
#include "database/annotation/WzDbObjectContextHatchPE.h"

#include <cmath>

#include "database/annotation/WzDbHatchContextData.h"
#include "database/hatch/WzDbHatchBoundaryFiling.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGeMatrix2d.h"

WZ_DB_DEFINE_MEMBERS(WzDbObjectContextHatchPE, WzDbObjectContextPE, WzDbObjectContextHatchPE)
WZ_DB_DEFINE_CREATOR(WzDbObjectContextHatchPE, &WzDbObjectContextHatchPE::pseudoConstructor)

WzRxObjectPtr WzDbObjectContextHatchPE::pseudoConstructor()
{
    // The constructor is protected, so instances are made through WzRxObjectImpl, and the creator
    // macro above is handed this function.
    return WzRxObjectPtr(WzRxObjectImpl<WzDbObjectContextHatchPE>::createObject());
}

WzDbObjectContextDataPtr WzDbObjectContextHatchPE::createContextData(const WzDbObject* pObject,
                                                                     WzDbObjectContext* pContext,
                                                                     const WzDbObjectContext*) const
{
    if (!pContext) return nullptr;
    const WzString collection = pContext->collectionName();
    // Both name tests are exact: a name that differs only in case gets null, which addContext
    // turns into eNotApplicable.
    if (collection == WzString(kWzAnnotationScalesCollection))
        return WzDbObjectContextDataPtr(wzMakeContextData<WzDbHatchScaleContextData>(pObject, pContext).get());
    if (collection == WzString(kWzAnnotationScaleViewCollection))
        return WzDbObjectContextDataPtr(wzMakeContextData<WzDbHatchViewContextData>(pObject, pContext).get());
    return nullptr;
}

WzResult WzDbObjectContextHatchPE::addContext(WzDbObject* pObject, WzDbObjectContext* pContext) const
{
    WzDbContextDataSet* pSet = nullptr;
    WzResult result = eOk;
    WzDbContextDataList* pList = findOrAddList(pObject, pContext, pSet, result);
    // A null list means no set or no context, and result already tells which.
    if (!pList) return result;
    const WzDbObjectContextDataPtr pMade = createAgainstDefault(pObject, pList, pContext);
    if (!pMade) return eNotApplicable;
    const WzDbHatchScaleContextDataPtr pData = checkedCast<WzDbHatchScaleContextData>(pMade.get());
    std::vector<WzHatchPatternLine> lines = pData->patternLines();
    double scale = 0.0;
    // The pattern is drawn 1 / scale larger; a data without a usable scale
    // keeps it as copied.
    if (!lines.empty() && pData->getScale(scale) == eOk && std::isfinite(scale) && std::fabs(scale) > 1e-10)
    {
        WzGeMatrix2d enlarge;
        // A scale of 0.02 gives a factor of 50. All lines are scaled about the one centre, the
        // first line's base point, so they keep their places relative to each other.
        enlarge.setToScaling(1.0 / scale, lines.front().basePoint);
        for (WzHatchPatternLine& line : lines) wzTransformHatchPatternLine(line, enlarge);
        pData->setPatternLines(lines);
    }
    // Has to be tested before add, after which the list is no longer empty.
    if (pList->isEmpty()) pData->setIsDefault(true);
    WzDbObject::requireWriteOpen(pObject, true, true);
    pList->add(pData.get());
    // A hatch outside a database has no storage: nothing to write.
    if (pObject->isDatabaseResident()) pSet->writeToExtensionDictionary(pObject);
    return eOk;
}

const WzRxClass* WzDbObjectContextHatchPE::contextDataClass(const WzString& collectionName) const
{
    // Every name but the view collection's gets the scale class, even one for which
    // createContextData makes nothing.
    if (collectionName.compare(WzString(kWzAnnotationScaleViewCollection)) == 0) return WzDbHatchViewContextData::desc();
    return WzDbHatchScaleContextData::desc();
}
