#pragma once
// Drawing-wide settings objects kept under a key of the named-objects
// dictionary and made on demand (image and wipeout variables).

#include "database/objectmodel/WzDbObject.h"

class WzDbDatabase;

// The object under the key opened in the mode (null for no database or an
// object that fails to open). One of another class throws
// WzError_NotThatKindOfClass when `strict`, else gives null. A missing one is
// made through `pClass` (255 unregistered), prepared by `prepare`, stored
// under the key and answered open in the mode, when `create`.
WzDbObjectPtr openNamedSettingsObject(WzDbDatabase* pDb, const WzString& key, int mode, WzRxClass* pClass,
                                      bool strict, bool create, void (*prepare)(WzDbObject*, WzDbDatabase*));

// The id stored under the key, or the null id. A missing one is made through
// `pClass` (255 unregistered) and stored under the key when `create`; without
// it the dictionary is left as it is.
WzDbObjectId namedSettingsObjectId(WzDbDatabase* pDb, const WzString& key, WzRxClass* pClass, bool create);
