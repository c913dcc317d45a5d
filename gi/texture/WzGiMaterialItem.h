#pragma once
// What a renderer keeps for one material: a texture entry, an object of its
// own and the key of the owner it was made for.

#include "gi/texture/WzGiMaterialTextureEntry.h"
#include "runtime/objects/WzRxClass.h"

class WzGiMaterialItem : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiMaterialItem)

    virtual WzGiMaterialTextureEntryPtr entry() const = 0;
    // A new entry through its class (the old one is released).
    virtual WzGiMaterialTextureEntryPtr createEntry() = 0;
    virtual void removeEntry() = 0;
    virtual bool hasEntry() const = 0;
    virtual WzRxObjectPtr cachedObject() const = 0;
    virtual void setCachedObject(WzRxObject* pObject) = 0;
    virtual const void* ownerKey() const = 0;
    virtual void setOwnerKey(const void* pKey) = 0;
    virtual bool differsFromKey(const void* pKey) const = 0;
};
using WzGiMaterialItemPtr = WzSmartPtr<WzGiMaterialItem>;

WzRxObjectPtr wzGiCreateMaterialItem();
