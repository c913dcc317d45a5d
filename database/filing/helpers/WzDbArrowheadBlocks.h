#pragma once
// The standard arrowhead blocks: dimension variables, leaders and
// multileaders name arrowheads by block name; a standard name whose block the
// drawing lacks gets its block made on the spot, in unit size.

#include "runtime/values/WzDbObjectId.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;

// The block of that name (or, for a name without a leading "_", of "_name");
// null for "", "." and names without block. 122 "No Database" without one.
WzDbObjectId findArrowheadBlock(const WzString& name, WzDbDatabase* pDb);
// As findArrowheadBlock; when nothing is found and the name is a standard
// arrowhead's (case ignored, "_" optional), its block "_Name" is made. Null,
// with nothing added, for other names and for arrowheads whose entity
// classes cannot be made here.
WzDbObjectId getOrCreateArrowheadBlock(const WzString& name, WzDbDatabase* pDb);
// The block's name without one leading "_"; "" for the null id.
WzString arrowheadDisplayName(const WzDbObjectId& blockId);
// Whether the name, past any external-reference ("|") and dependency ("$")
// prefix and one leading "_", is a tick-like arrowhead drawn without a gap.
bool isTickArrowheadName(const WzString& name);
