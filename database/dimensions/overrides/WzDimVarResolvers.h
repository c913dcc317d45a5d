#pragma once
// The effective value of each dimension variable of an entity that carries a
// dimension style: its override, else its style's value, else that of the
// first style of the database, else the default of the database's
// measurement (imperial without a database). An override that its variable
// refuses gives the default and warning 312 with the entity's id. The arrow
// blocks also take an arrow named by the older pairs 5, 6 and 7, the handle
// pair first.

#include "database/header/WzDbHeaderVarTypes.h"

class WzDbObject;
class WzDbObjectId;
class WzResBuf;

// The override's value item, else the style's value in extended-data form;
// null without either.
WzSmartPtr<WzResBuf> overrideOrStyleValue(const WzDbObjectId& styleId, int groupCode, const WzDbObject* pEntity);

#define WZ_DVR(NAME, Name, TYPE) WzHv::TYPE resolve##Name(const WzDbObjectId& styleId, const WzDbObject* pEntity);
#include "database/dimensions/overrides/WzDimVarResolvers.def"
#undef WZ_DVR
