#pragma once
// The render objects of a drawing, found under their keys of the named
// objects dictionary and made there only when `create` is set: a reader that
// passes false leaves the dictionary as the file had it.

#include "runtime/objects/WzRxObject.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbDatabase;
class WzDbRenderGlobal;

// The stored id, or the null id (also for a null database).
WzDbObjectId renderGlobalId(WzDbDatabase* pDb, bool create);
WzDbObjectId renderEnvironmentId(WzDbDatabase* pDb, bool create);
WzDbObjectId activeRenderSettingsId(WzDbDatabase* pDb, bool create);
WzDbObjectId activeRapidRTSettingsId(WzDbDatabase* pDb, bool create);

// The render global opened in the mode, or null when there is none, it fails
// to open or the key holds another class.
WzSmartPtr<WzDbRenderGlobal> openRenderGlobal(WzDbDatabase* pDb, int mode, bool create);

// What a view or viewport set-up hands to the graphics system: the render
// environment and the active render settings (rapid RT first), looked up
// without creating. A named objects dictionary that cannot be opened leaves
// both null: the drawing is drawn without them.
void viewRenderObjectIds(WzDbDatabase* pDb, WzDbObjectId& environmentId, WzDbObjectId& settingsId);
