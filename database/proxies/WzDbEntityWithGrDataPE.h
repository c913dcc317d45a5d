#pragma once
// Drawing of entities that keep their graphics as recorded data (proxies and
// the like): registered with such a class, it draws an entity in place of the
// entity's own world-draw step.

#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzDbEntity;
class WzGiWorldDraw;

class WzDbEntityWithGrDataPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbEntityWithGrDataPE)

    // The world-draw answer for the entity (true: nothing left for a viewport).
    virtual bool worldDraw(WzDbEntity* pEntity, WzGiWorldDraw* pWd) = 0;

protected:
    WzDbEntityWithGrDataPE() = default;
};
