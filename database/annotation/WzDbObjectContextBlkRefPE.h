#pragma once
// The object context extension of block references: data for a new
// annotation scale are the reference's placement with its scale factors
// carried from the default scale to the new one; the reference's attributes
// follow it when a scale is added, removed or made the default.

#include "database/annotation/WzDbObjectContextPE.h"

class WzDbObjectContextBlkRefPE : public WzDbObjectContextPE
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectContextBlkRefPE)

    static WzRxObjectPtr pseudoConstructor();
    // The generic step; then every attribute (not on a locked layer) gets
    // the scale too, its data placed by its definition in the block at the
    // new scale (the default data copy the attribute as it stands). The
    // drawing's current annotation scale is the context meanwhile.
    WzResult addContext(WzDbObject* pObject, WzDbObjectContext* pContext) const override;
    // The generic step, then the same for every attribute.
    WzResult removeContext(WzDbObject* pObject, const WzDbObjectContext* pContext) const override;
    // The generic step; the attributes' lists move their default flag too.
    WzResult setDefaultContext(WzDbObject* pObject, const WzDbObjectContext* pContext) const override;
    // Block reference data from the reference's placement; with a reference
    // context other than the new one and both scales usable, the factors
    // are multiplied by (reference scale / new scale). 255 while the data
    // class is not registered.
    WzDbObjectContextDataPtr createContextData(const WzDbObject* pObject, WzDbObjectContext* pContext,
                                               const WzDbObjectContext* pReference) const override;
    const WzRxClass* contextDataClass(const WzString& collectionName) const override;

protected:
    WzDbObjectContextBlkRefPE() = default;
};
