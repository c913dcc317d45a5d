#pragma once
// Items appended to an object's extended data of the application "ACAD",
// where conversions for older file versions keep data the older format has
// no field for.

class WzDbObject;
class WzResBuf;

// Links the chain after the object's "ACAD" group, or makes the group (a
// 1001 "ACAD" buffer, then the chain) when the object has none, and stores
// it. The object must be open for write.
void appendAcadXData(WzDbObject* pObject, WzResBuf* pChain);
