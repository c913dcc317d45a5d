/*
 * Lets code that knows only a runtime object read or replace the transient manager of a
 * vectorizing device. One static object implements the protocol and is attached to the device
 * class on registration, then detached on unregistration. Both steps look the protocol class up by
 * name in the class dictionary, so it has to be there first; otherwise they do nothing.
 */
#include "graphics/gs/transient/WzGsTransientManagerPE.h"

#include "gi/WzGiTransientManagerPE.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/transient/WzGsTransientManagerImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxDictionary.h"

namespace
{
class WzGsTransientManagerPEImpl : public WzGiTransientManagerPE
{
public:
    // A static object: counting does nothing.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    WzRxObject* transientManager(WzRxObject* pObject) const override
    {
        const WzGsBaseVectorizeDevice* pDevice = asDevice(pObject);
        return pDevice ? pDevice->transientManager() : nullptr;
    }
    // The device is checked first, so an object that is no device gives false whatever the manager
    // is. With a device, a manager of the wrong kind throws and the device keeps the one it has.
    bool setTransientManager(WzRxObject* pObject, WzRxObject* pManager) const override
    {
        WzGsBaseVectorizeDevice* pDevice = asDevice(pObject);
        if (!pDevice) return false;
        // Only a transient manager (or none).
        pDevice->setTransientManager(asTransientManager(pManager));
        return true;
    }
};

WzGsTransientManagerPEImpl g_gsTransientManagerPE;

// A missing dictionary or entry gives null, which callers take as nothing to do. An entry that is
// not a class throws.
WzRxClassPtr gsTransientProtocolClass()
{
    const WzRxDictionaryPtr pDictionary = rxClassDictionary();
    if (!pDictionary) return WzRxClassPtr();
    const WzRxObjectPtr pFound = pDictionary->getAt(WzString(u"WzGiTransientManagerPE"));
    if (!pFound) return WzRxClassPtr();
    auto* pClass = dynamic_cast<WzRxClass*>(pFound.get());
    if (!pClass) throw WzError_NotThatKindOfClass(pFound->dynamicClass(), WzRxClass::desc());
    return WzRxClassPtr(pClass);
}
}  // namespace

void registerTransientManagerExtension()
{
    const WzRxClassPtr pProtocol = gsTransientProtocolClass();
    if (pProtocol && WzGsBaseVectorizeDevice::desc())
        WzGsBaseVectorizeDevice::desc()->addProtocolExtension(pProtocol.get(), &g_gsTransientManagerPE);
}

void unregisterTransientManagerExtension()
{
    const WzRxClassPtr pProtocol = gsTransientProtocolClass();
    if (pProtocol && WzGsBaseVectorizeDevice::desc())
        WzGsBaseVectorizeDevice::desc()->removeProtocolExtension(pProtocol.get());
}

WzRxObject* transientManagerExtension()
{
    return &g_gsTransientManagerPE;
}

WzGsBaseVectorizeDevice* asDevice(WzRxObject* pObject)
{
    if (!pObject || !WzGsBaseVectorizeDevice::desc()) return nullptr;
    // The tolerant class query: another kind gives null. The caller holds
    // the object, so the reference the query added can go.
    return tryCast<WzGsBaseVectorizeDevice>(pObject).get();
}

// Stricter than asDevice: null passes through as no manager, but an object of another kind throws.
WzGiTransientManager* asTransientManager(WzRxObject* pObject)
{
    if (!pObject) return nullptr;
    auto* p = dynamic_cast<WzGiTransientManager*>(pObject);
    if (!p) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzGiTransientManager::desc());
    return p;
}
