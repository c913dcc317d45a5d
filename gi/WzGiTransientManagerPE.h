#pragma once
// The extension through which transient graphics reach the manager of an
// object's transient graphics (a device's). Registered by name as
// "WzGiTransientManagerPE"; the graphics system attaches its implementation
// to its vectorizing devices' class.

#include "runtime/objects/WzRxObject.h"

class WzGiTransientManagerPE : public WzRxObject
{
public:
    // The transient graphics manager of the object (null: none, or the
    // object is not one the extension serves).
    virtual WzRxObject* transientManager(WzRxObject* pObject) const = 0;
    // Gives the object another manager; false when the object cannot take one.
    virtual bool setTransientManager(WzRxObject* pObject, WzRxObject* pManager) const = 0;
};
