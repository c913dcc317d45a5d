#pragma once
// The transient-manager extension of vectorizing devices: one static object
// attached to the device class under "WzGiTransientManagerPE" while the
// graphics system module is loaded, and the casts its operations use.

class WzRxObject;
class WzGsBaseVectorizeDevice;
class WzGiTransientManager;

// Attaches the extension to the device class (nothing while the protocol
// class is not registered); the detach removes it.
void registerTransientManagerExtension();
void unregisterTransientManagerExtension();
// The extension object attached by the registration.
WzRxObject* transientManagerExtension();
// The object as a vectorizing device through its class query, or null.
WzGsBaseVectorizeDevice* asDevice(WzRxObject* pObject);
// The object as a transient manager; null stays null, another kind throws
// WzError_NotThatKindOfClass.
WzGiTransientManager* asTransientManager(WzRxObject* pObject);
