#pragma once
// Four registered class names whose objects are read as proxies carrying a
// mark of the name they were filed under: the proxy entity and object
// wrappers and the DXF zombie entity and object. No object of these classes
// exists; each name's creation makes a proxy entity or proxy object and marks
// its proxy data.

#include "runtime/objects/WzRxClass.h"

struct WzDbProxyEntityWrapper
{
    // The registered descriptor (null while not registered).
    static WzRxClass* desc() noexcept;
    // A proxy entity marked as wrapper, naming this class; 255 while the
    // proxy entity class is not registered.
    static WzRxObjectPtr pseudoConstructor();
};

struct WzDbProxyObjectWrapper
{
    static WzRxClass* desc() noexcept;
    static WzRxObjectPtr pseudoConstructor();
};

struct WzDbDxfZombieEntity
{
    // A proxy entity with the zombie mark.
    static WzRxObjectPtr pseudoConstructor();
};

struct WzDbDxfZombieObject
{
    static WzRxObjectPtr pseudoConstructor();
};
