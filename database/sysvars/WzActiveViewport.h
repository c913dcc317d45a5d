#pragma once
// The active viewport that viewport and visual-style variables read and
// write: the "*Active" record with TILEMODE on, otherwise the current
// layout's current viewport.

#include "database/objectmodel/WzDbObject.h"

class WzDbAbstractViewportData;
class WzDbDatabase;

// 15 "Null object id" when there is none; the open's error otherwise.
WzDbObjectPtr openActiveViewport(WzDbDatabase* pDb, int mode);
// The checked-cast error for an object without viewport data.
const WzDbAbstractViewportData& viewportDataOf(const WzDbObject* pViewport);
