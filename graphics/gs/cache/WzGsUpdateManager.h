#pragma once
// The regeneration memory manager a device may be given: during the update
// pass the entity nodes hand it the recorded data of each view as elements;
// when the pass ends it decides which stay loaded and tells the device
// through a callback, which marks the nodes whose data was given up so that
// the display passes them over.

#include <cstdint>
#include <list>
#include <map>
#include <unordered_map>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzGsNode;
class WzGsViewImpl;
class WzGeExtents3d;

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
    enum Mode : std::uint64_t
    {
        kKeepAll = 0,  // keeps every element registered in the pass
        kBudget = 1,   // keeps what fits the memory budget, by priority
    };
    struct UpdateManagerSettings
    {
        std::uint64_t mode = kKeepAll;      // the lower 32 bits are used
        std::uint64_t memoryLimit = 0;      // bytes; 0: unlimited
        std::uint64_t minimumBudget = 500000;
        std::uint64_t divisor = 0;          // scales the budget when not 0
    };
    using Callback = void (*)(Notification kind, std::uint32_t viewIndex, WzDbObjectId ownerId, WzGsNode* pOwner,
                              std::uint8_t* pState);

    virtual void settings(UpdateManagerSettings& out) const = 0;
    // A new mode empties the lists first; the divisor is left as it is.
    virtual void setSettings(const UpdateManagerSettings& settings) = 0;
    // Registers an element of `size` bytes whose data covers `extents` in
    // the view; answers its place in the queue, or null when the data lies
    // outside the view (nothing changes then).
    virtual const void* addElement(std::uint32_t viewIndex, WzGsNode* pOwner, std::uint8_t* pState,
                                   std::uint64_t size, WzGsViewImpl* pView, const WzGeExtents3d& extents,
                                   bool noPriority) = 0;
    // Registers an element without priority.
    virtual void addElementUnprioritized(std::uint32_t viewIndex, WzGsNode* pOwner, std::uint8_t* pState) = 0;
    virtual void setCallback(Callback callback) = 0;
    // Decides what stays of the pass and calls back; without a callback:
    // WzError 16 "Null handle", nothing changes.
    virtual void process() = 0;
    // Empties the lists of earlier passes and the sizes.
    virtual void reset() = 0;
    // Forgets the element with that state byte (its data is going away),
    // wherever it waits.
    virtual void removeElement(std::uint8_t* pState) = 0;

    // A pass begins; answers whether the manager holds elements of earlier passes.
    virtual bool begin() = 0;
    // The pass ended: process().
    virtual void end() = 0;
};

using WzGsUpdateManagerPtr = WzSmartPtr<WzGsUpdateManager>;

// The manager devices make on request. It keeps only pointers to the state
// bytes of its elements: recorded data leaves it through removeElement
// before it is freed, and a device that lets go of it resets it.
class WzGsUpdateManagerBase : public WzGsUpdateManager
{
public:
    void settings(UpdateManagerSettings& out) const override { out = m_settings; }
    void setSettings(const UpdateManagerSettings& settings) override;
    const void* addElement(std::uint32_t viewIndex, WzGsNode* pOwner, std::uint8_t* pState, std::uint64_t size,
                           WzGsViewImpl* pView, const WzGeExtents3d& extents, bool noPriority) override;
    void addElementUnprioritized(std::uint32_t viewIndex, WzGsNode* pOwner, std::uint8_t* pState) override;
    void setCallback(Callback callback) override { m_callback = callback; }
    void process() override;
    void reset() override;
    void removeElement(std::uint8_t* pState) override;
    bool begin() override;
    void end() override { process(); }

    std::size_t pendingCount() const noexcept { return m_pending.size(); }
    std::size_t queuedCount() const noexcept { return m_queue.size(); }
    std::uint64_t queuedSize() const noexcept { return m_queuedSize; }
    std::uint64_t keptSize() const noexcept { return m_keptSize; }
    // Elements kept by the last pass.
    std::size_t keptCount() const noexcept { return current().size(); }

    // The priority of data covering `extents` in the view: 0 for empty
    // extents, -1 outside the view, else larger for larger and more central
    // data.
    static float priorityOf(const WzGsViewImpl& view, const WzGeExtents3d& extents);

private:
    struct Element
    {
        float priority = 0.0f;
        std::uint32_t viewIndex = 0;
        WzGsNode* pOwner = nullptr;
        std::uint8_t* pState = nullptr;
        std::uint64_t size = 0;
    };
    using List = std::list<Element>;
    // Highest priority first; equal priorities keep their order of arrival.
    using Queue = std::multimap<float, Element, std::greater<float>>;

    List& current() noexcept { return m_lists[m_flag ? 1 : 0]; }
    const List& current() const noexcept { return m_lists[m_flag ? 1 : 0]; }
    List& previous() noexcept { return m_lists[m_flag ? 0 : 1]; }
    void notify(Notification kind, const Element& e) const;
    void keepAllPass();
    void budgetPass();
    void keepRegistered(List& from);
    std::uint64_t budget() const noexcept;
    void indexCurrent();

    UpdateManagerSettings m_settings;
    Callback m_callback = nullptr;
    Queue m_queue;
    List m_lists[2];
    bool m_flag = true;
    List m_pending;
    std::uint64_t m_queuedSize = 0;
    std::uint64_t m_keptSize = 0;
    // Where each element kept by the last pass is: records going away
    // between passes leave in constant time.
    std::unordered_map<std::uint8_t*, List::iterator> m_currentIndex;
};

// The registered class's creation function.
WzRxObjectPtr wzGsCreateUpdateManager();
