#pragma once
// Per-object overrides of the dimension variables, kept in the "DSTYLE"
// group of an object's "ACAD" extended data as (1070 code, value item)
// pairs, and the effective style they give: the variables of the object's
// dimension style record with every override laid over them.

#include "database/header/WzDbHeaderVarTypes.h"
#include "runtime/objects/WzRxObject.h"

class WzDbDimension;
class WzDbDwgFiler;
class WzDbDimStyleTableRecord;
class WzDbObject;
class WzDbObjectId;
class WzResBuf;
template <class T> class WzSmartPtr;

// The value item of the first override pair of a group code, or null (also
// for a damaged group).
WzSmartPtr<WzResBuf> getDimVarOverride(const WzDbObject* pObject, int groupCode);

// Stores a copy of the value item as the override of a group code (write-open
// step): a pair of that code keeps its place and takes the value; a new pair
// goes first in the group; a missing group is made right after 1001 "ACAD".
// The value is not checked here. A damaged group throws 312.
void setDimVarOverride(WzDbObject* pObject, int groupCode, const WzResBuf* pValue);
// Removes the first pair of a group code; false when there is none (nor a
// group). An item in a code position that is neither a 1070 nor the closing
// "}" throws eBadDxfSequence, nothing changed.
bool removeDimVarOverride(WzDbObject* pObject, int groupCode);

// Hands a filer that collects references (id and clone filers) the object
// each override from firstCode to lastCode names, as a hard pointer, so that
// a clone brings it along; an override holding no handle is passed over.
void reportOverrideReferences(WzDbDwgFiler* pFiler, const WzDbObject* pObject, int firstCode, int lastCode);

// The entity form of getDimVarOverride: the value item (or null) into pValue.
void getEntityDimVarOverride(WzSmartPtr<WzResBuf>& pValue, const WzDbObject* pEntity, int groupCode);

// One checked setter per dimension variable (setDimadecOverride ...): unless
// validate is false or undo is replaying, the value is checked as the
// variable's setters check it (WzError_InvalidSysvarValue naming "Dimadec",
// nothing stored); then it is written as the variable's override pair. The
// arrow setters first remove the older named pair (5, 6, 7) of their arrow.
#define WZ_DVR(NAME, Name, TYPE) void set##Name##Override(WzDbObject* pObject, WzHv::TYPE##_In value, bool validate);
#include "database/dimensions/overrides/WzDimVarResolvers.def"
#undef WZ_DVR

// Whether the object's override group holds a pair of the variable, of any
// value kind.
bool hasDimatfitOverride(const WzDbObject* pObject);
bool hasDimsoxdOverride(const WzDbObject* pObject);
bool hasDimtixOverride(const WzDbObject* pObject);
bool hasDimtmoveOverride(const WzDbObject* pObject);
bool hasDimtoflOverride(const WzDbObject* pObject);
bool hasDimclrdOverride(const WzDbObject* pObject);
bool hasDimclrtOverride(const WzDbObject* pObject);
bool hasDimgapOverride(const WzDbObject* pObject);
bool hasDimscaleOverride(const WzDbObject* pObject);
bool hasDimtxstyOverride(const WzDbObject* pObject);
bool hasDimtxtOverride(const WzDbObject* pObject);
bool hasDimldrblkOverride(const WzDbObject* pObject);

// Fills the record (write-open step) with the variables of the style (a null
// style id: the first style of the entity's database; none that opens: the
// record keeps its own), then with the override pairs in chain order. A
// value its variable refuses, whatever its kind, is passed over and makes
// the result 312; so does a damaged group. Never throws for override data.
WzResult mergeDimVarOverrides(const WzDbObjectId& styleId, const WzDbObject* pEntity, WzDbDimStyleTableRecord* pRecord);
// The same, a non-zero result reported as a warning of the database's host
// services with the entity's id.
void applyDimVarOverrides(const WzDbObjectId& styleId, const WzDbObject* pEntity, WzDbDimStyleTableRecord* pRecord);
// The dimension's effective style into the record (61 unless the dimension
// is open for read).
void getDimstyleData(const WzDbDimension* pDimension, WzDbDimStyleTableRecord* pRecord);
// The reverse: every variable in which the record differs from the style
// becomes an override pair of a new group placed right after 1001 "ACAD"
// (the old group removed); no difference and no old group leaves the
// extended data untouched. The style must open as a dimension style record
// (its open error, or WzError_NotThatKindOfClass, with the dimension
// unchanged); the record is not changed.
void setDimstyleData(const WzDbObjectId& styleId, WzDbDimension* pDimension, const WzDbDimStyleTableRecord* pRecord);
