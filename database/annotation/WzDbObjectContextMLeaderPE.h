#pragma once
// The object context extension of multileaders: data for a new annotation
// scale are the multileader's own annotation context record, rescaled to the
// scale's overall scale.

#include "database/annotation/WzDbObjectContextPE.h"

class WzDbObjectContextMLeaderPE : public WzDbObjectContextPE
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectContextMLeaderPE)

    static WzRxObjectPtr pseudoConstructor();
    // The generic step; when it succeeds the multileader is marked so that
    // its close writes the set into its storage again.
    WzResult addContext(WzDbObject* pObject, WzDbObjectContext* pContext) const override;
    // Multileader data from the multileader's record; for a usable scale s
    // the data's overall scale becomes 1 / s (sizes and landing carried by
    // the ratio). The reference context is not used. 255 while the data
    // class is not registered.
    WzDbObjectContextDataPtr createContextData(const WzDbObject* pObject, WzDbObjectContext* pContext,
                                               const WzDbObjectContext* pReference) const override;
    const WzRxClass* contextDataClass(const WzString& collectionName) const override;

protected:
    WzDbObjectContextMLeaderPE() = default;
};
