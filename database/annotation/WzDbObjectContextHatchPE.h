#pragma once
// The object context extension of hatches: scale data for the annotation
// scale collection, view data for the view collection, each with the hatch's
// pattern scaled for the new scale.

#include "database/annotation/WzDbObjectContextPE.h"

class WzDbObjectContextHatchPE : public WzDbObjectContextPE
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectContextHatchPE)

    static WzRxObjectPtr pseudoConstructor();
    // 3 without a set; 4 for a collection the hatch keeps no data for. A
    // scale is appended even when the hatch has it already. The pattern of
    // the new data is scaled by 1 / (its scale) about the first line's base
    // point (a data without a usable scale keeps it as copied); the first
    // data of a list is its default. The set is written into the storage at
    // once (a hatch outside a database skips that).
    WzResult addContext(WzDbObject* pObject, WzDbObjectContext* pContext) const override;
    // Scale data for "ACDB_ANNOTATIONSCALES", view data for
    // "ACDB_ANNOTATIONSCALE_VIEW_COLLECTION" (names compared exactly), null
    // for any other collection.
    WzDbObjectContextDataPtr createContextData(const WzDbObject* pObject, WzDbObjectContext* pContext,
                                               const WzDbObjectContext* pReference) const override;
    const WzRxClass* contextDataClass(const WzString& collectionName) const override;

protected:
    WzDbObjectContextHatchPE() = default;
};
