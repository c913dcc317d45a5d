#pragma once
// The regeneration memory manager a device may be given: during the update
// pass the entity nodes hand it the recorded data of each view as elements;
// when the pass ends it decides which stay loaded and tells the device
// through a callback, which marks the nodes whose data was given up so that
// the display passes them over.

#include <cstdint>
#include <vector>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzGsNode;

// Registered by the graphics system module as "WzGsUpdateManager"; its
// class makes a WzGsUpdateManagerBase.
class WzGsUpdateManager : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGsUpdateManager)

    // What the callback is told of an element.
    enum Notification : std::int32_t
    {
        kLoaded = 0,   // made in this pass, stays
        kEvicted = 1,  // given up
        kKept = 2,     // loaded before, stays
    };
    // Bits of an element's state byte (kept by the recorded data).
    enum StateBits : std::uint8_t
    {
        kRegistered = 0x1,  // registered in the current pass
        kLoadedState = 0x2, // loaded and kept from an earlier pass
    };
    using Callback = void (*)(Notification kind, std::uint32_t viewIndex, WzDbObjectId ownerId, WzGsNode* pOwner,
                              std::uint8_t* pState);

    // A pass begins; answers whether the manager holds elements of earlier passes.
    virtual bool begin() = 0;
    // The pass ended: the manager decides and calls back.
    virtual void end() = 0;
    virtual void setCallback(Callback callback) = 0;
    // Registers an element without priority.
    virtual void addElementUnprioritized(std::uint32_t viewIndex, WzGsNode* pOwner, std::uint8_t* pState) = 0;
    // Forgets the element with that state byte (its data is going away).
    virtual void removeElement(std::uint8_t* pState) = 0;
};

using WzGsUpdateManagerPtr = WzSmartPtr<WzGsUpdateManager>;

// The manager devices make on request: it keeps every element registered in
// a pass. No element is kept past the end of its pass, so data destroyed
// between passes is never reached.
class WzGsUpdateManagerBase : public WzGsUpdateManager
{
public:
    bool begin() override;
    // Without a callback: WzError 16 "Null handle", nothing changes.
    void end() override;
    void setCallback(Callback callback) override { m_callback = callback; }
    void addElementUnprioritized(std::uint32_t viewIndex, WzGsNode* pOwner, std::uint8_t* pState) override;
    void removeElement(std::uint8_t* pState) override;
    std::size_t pendingCount() const noexcept { return m_pending.size(); }

private:
    struct Element
    {
        std::uint32_t viewIndex = 0;
        WzGsNode* pOwner = nullptr;
        std::uint8_t* pState = nullptr;
    };
    Callback m_callback = nullptr;
    std::vector<Element> m_pending;
};

// The registered class's creation function.
WzRxObjectPtr wzGsCreateUpdateManager();
