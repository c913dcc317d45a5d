/*
 * Makes the items a renderer keeps for a material and hands them out through two factory
 * functions. The plain item holds one texture entry, a cached object and an owner key. The render
 * item holds an inner plain item, passes the shared calls on to it and adds a fixed row of channel
 * entries of its own. Both get their entries from the same helper, and a slot stays empty until
 * its create call.
 */
#include "gi/texture/WzGiMaterialItem.h"

#include "gi/texture/WzGiMaterialRenderItem.h"
#include "gi/texture/WzGiMaterialTextureEntryImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
WzGiMaterialTextureEntryPtr newTextureEntry()
{
    // Without a class descriptor the built-in entry is made directly; with one, creation goes
    // through the class.
    if (!WzGiMaterialTextureEntry::desc()) return WzRxObjectImpl<WzGiMaterialTextureEntryImpl, WzGiMaterialTextureEntry>::createObject();
    return createInstance<WzGiMaterialTextureEntry>();
}

class WzGiMaterialItemImpl : public WzGiMaterialItem
{
public:
    WzGiMaterialTextureEntryPtr entry() const override { return m_pEntry; }
    WzGiMaterialTextureEntryPtr createEntry() override
    {
        // The old entry is let go before the new one is made, so the two are not held here
        // together, and the slot is empty if creation throws.
        m_pEntry = WzGiMaterialTextureEntryPtr();
        m_pEntry = newTextureEntry();
        return m_pEntry;
    }
    void removeEntry() override { m_pEntry = WzGiMaterialTextureEntryPtr(); }
    bool hasEntry() const override { return static_cast<bool>(m_pEntry); }
    WzRxObjectPtr cachedObject() const override { return m_pCached; }
    void setCachedObject(WzRxObject* pObject) override
    {
        // Setting the object already held does nothing; null empties the slot.
        if (pObject != m_pCached.get()) m_pCached = WzRxObjectPtr(pObject);
    }
    const void* ownerKey() const override { return m_pKey; }
    void setOwnerKey(const void* pKey) override { m_pKey = pKey; }
    // Keys are compared by address and not read through. A new item has a null key, so it differs
    // from any key but null.
    bool differsFromKey(const void* pKey) const override { return pKey != m_pKey; }

private:
    WzGiMaterialTextureEntryPtr m_pEntry;
    WzRxObjectPtr m_pCached;
    const void* m_pKey = nullptr;
};

class WzGiMaterialRenderItemImpl : public WzGiMaterialRenderItem
{
public:
    WzGiMaterialRenderItemImpl()
    {
        // The inner item follows the same choice as newTextureEntry(): through its class when
        // there is a descriptor, else the implementation above.
        if (WzGiMaterialItem::desc())
            m_pItem = createInstance<WzGiMaterialItem>();
        else
            m_pItem = WzRxObjectImpl<WzGiMaterialItemImpl, WzGiMaterialItem>::createObject();
    }
    WzGiMaterialTextureEntryPtr entry() const override { return m_pItem->entry(); }
    WzGiMaterialTextureEntryPtr createEntry() override { return m_pItem->createEntry(); }
    void removeEntry() override { m_pItem->removeEntry(); }
    bool hasEntry() const override { return m_pItem->hasEntry(); }
    WzRxObjectPtr cachedObject() const override { return m_pItem->cachedObject(); }
    void setCachedObject(WzRxObject* pObject) override { m_pItem->setCachedObject(pObject); }
    const void* ownerKey() const override { return m_pItem->ownerKey(); }
    void setOwnerKey(const void* pKey) override { m_pItem->setOwnerKey(pKey); }
    bool differsFromKey(const void* pKey) const override { return m_pItem->differsFromKey(pKey); }

    WzGiMaterialTextureEntryPtr channelEntry(int channel) const override { return m_channels[slot(channel)]; }
    WzGiMaterialTextureEntryPtr createChannelEntry(int channel) override
    {
        // A reference to the slot, so the assignments below change the array itself. A bad channel
        // throws here, before anything is released.
        WzGiMaterialTextureEntryPtr& p = m_channels[slot(channel)];
        p = WzGiMaterialTextureEntryPtr();
        p = newTextureEntry();
        return p;
    }
    void removeChannelEntry(int channel) override { m_channels[slot(channel)] = WzGiMaterialTextureEntryPtr(); }
    bool hasChannelEntry(int channel) const override { return static_cast<bool>(m_channels[slot(channel)]); }

private:
    static int slot(int channel)
    {
        // Channels count from 1 and the array from 0: channel 1 gives slot 0, channel 7 gives slot
        // 6, and 0 or 8 throws.
        if (channel < 1 || channel > kChannelCount) throw WzError(eInvalidIndex);
        return channel - 1;
    }
    WzGiMaterialItemPtr m_pItem;
    WzGiMaterialTextureEntryPtr m_channels[kChannelCount];
};
}  // namespace

WzRxObjectPtr wzGiCreateMaterialItem()
{
    return rxCreateCounted<WzGiMaterialItemImpl>();
}

WzRxObjectPtr wzGiCreateMaterialRenderItem()
{
    return rxCreateCounted<WzGiMaterialRenderItemImpl>();
}
