#pragma once
// The audit step that tolerance frames and leaders share: the dimension
// style they name must open as a dimension style record; with fixing on, a
// bad one is replaced by the drawing's first dimension style.

class WzAuditInfo;
class WzDbObject;
class WzDbObjectId;

// Reports "DimensionStyle <handle>" / "Invalid" / the first style's name;
// the caller's id is changed (the object is opened for write) when fixed.
void auditDimStyleRef(WzAuditInfo* pAuditInfo, WzDbObject* pObject, WzDbObjectId& styleId);
