#pragma once
// The object context extensions of leaders and feature control frames: data
// for a new annotation scale are the entity's geometry as it stands, bound to
// the scale; nothing is rescaled.

#include "database/annotation/WzDbObjectContextPE.h"

class WzDbObjectContextLeaderPE : public WzDbObjectContextPE
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectContextLeaderPE)

    static WzRxObjectPtr pseudoConstructor();
    // Leader data from the leader's geometry record; 255 while the data
    // class is not registered.
    WzDbObjectContextDataPtr createContextData(const WzDbObject* pObject, WzDbObjectContext* pContext,
                                               const WzDbObjectContext* pReference) const override;
    const WzRxClass* contextDataClass(const WzString& collectionName) const override;

protected:
    WzDbObjectContextLeaderPE() = default;
};

class WzDbObjectContextFcfPE : public WzDbObjectContextPE
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectContextFcfPE)

    static WzRxObjectPtr pseudoConstructor();
    // Frame data from the frame's location and direction; 255 while the
    // data class is not registered.
    WzDbObjectContextDataPtr createContextData(const WzDbObject* pObject, WzDbObjectContext* pContext,
                                               const WzDbObjectContext* pReference) const override;
    const WzRxClass* contextDataClass(const WzString& collectionName) const override;

protected:
    WzDbObjectContextFcfPE() = default;
};
