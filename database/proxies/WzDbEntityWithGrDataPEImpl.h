#pragma once
// The drawing of entities from their stored proxy graphics, as the host's
// PROXYSHOW asks: 1 the graphics, 2 the class-name box, 0 nothing. Drawing
// for explode, for recording proxy graphics and for extents always replays
// the graphics, so a hidden proxy still has its extents.

#include "database/proxies/WzDbEntityWithGrDataPE.h"

class WzDbEntityWithGrDataPEImpl : public WzDbEntityWithGrDataPE
{
public:
    static WzRxObjectPtr pseudoConstructor();
    // Always true.
    bool worldDraw(WzDbEntity* pEntity, WzGiWorldDraw* pWd) override;
};
