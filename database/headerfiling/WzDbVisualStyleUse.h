#pragma once
// Which visual styles a drawing's views use: a save drops the per-viewport
// styles ("*" names) that no view refers to any more.

class WzDbDatabase;
class WzDbObject;
class WzDbObjectId;

// True when the style's key in its owner dictionary begins with "*"; false
// for a style without an owner dictionary.
bool isPerViewportVisualStyleName(const WzDbObject* pStyle);

// True when a viewport table record, a view table record or a viewport
// entity of a layout refers to the style. Records and entities that do not
// open are passed over.
bool isVisualStyleInUse(WzDbDatabase* pDb, const WzDbObjectId& styleId);
