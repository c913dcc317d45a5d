#pragma once
// The transient graphics manager every vectorizing device makes with itself.
// Per transient drawing mode it keeps a model (made by the device when a
// drawable of the mode is first shown in a view, released when the mode
// shows nothing any more) and, per viewport id and sub-viewport id, the group
// of drawables in the order added. Each drawable has one record holding a
// reference to it and its registrations {viewport, mode, sub-viewport id}: a
// record is in a group exactly when it has that registration, and goes with
// its last registration.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "gi/WzGiDrawable.h"
#include "gi/WzGiTransientManager.h"
#include "gi/gsinterface/WzGsModel.h"

class WzGsBaseVectorizeDevice;
class WzGsDeviceSelfReference;
class WzGsViewImpl;

class WzGsTransientManagerImpl : public WzGiTransientManager
{
public:
    static constexpr std::int32_t kModeCount = 6;

    explicit WzGsTransientManagerImpl(WzGsBaseVectorizeDevice* pDevice);
    ~WzGsTransientManagerImpl() override;
    WzGsTransientManagerImpl(const WzGsTransientManagerImpl&) = delete;
    WzGsTransientManagerImpl& operator=(const WzGsTransientManagerImpl&) = delete;

    bool addTransient(WzGiDrawable* pDrawable, std::int32_t mode, std::int32_t subViewportId,
                      const WzGiViewportIdArray& viewportIds) override;
    bool eraseTransient(WzGiDrawable* pDrawable, const WzGiViewportIdArray& viewportIds) override;
    bool eraseTransients(std::int32_t mode, std::int32_t subViewportId,
                         const WzGiViewportIdArray& viewportIds) override;
    void updateTransient(WzGiDrawable* pDrawable, const WzGiViewportIdArray& viewportIds) override;
    bool addChildTransient(WzGiDrawable* pParent, WzGiDrawable* pDrawable) override;
    bool eraseChildTransient(WzGiDrawable* pParent, WzGiDrawable* pDrawable) override;
    void updateChildTransient(WzGiDrawable* pParent, WzGiDrawable* pDrawable) override;
    std::uint32_t getFreeSubViewportId(std::int32_t mode, std::int32_t& subViewportId,
                                       const WzGiViewportIdArray& viewportIds) override;

    // The owning device, also while another manager stands in for this one;
    // null once the device is gone (the manager then keeps its records but
    // reaches no view).
    WzGsBaseVectorizeDevice* device() const noexcept;

    // The render type of the model of a mode (the graphics model's types).
    static std::int32_t renderTypeOfMode(std::int32_t mode) noexcept;
    // What the manager holds, for inspection.
    WzGsModel* modelOfMode(std::int32_t mode) const;
    std::size_t drawableCount() const noexcept { return m_drawables.size(); }
    // The drawables of one group in the order added (empty when none).
    std::vector<WzGiDrawable*> group(std::int32_t mode, std::uint32_t viewportId, std::int32_t subViewportId) const;

private:
    struct Registration
    {
        std::uint32_t viewportId;
        std::int32_t mode;
        std::int32_t subViewportId;
        bool operator==(const Registration&) const = default;
    };
    struct DrawableRecord
    {
        WzGiDrawablePtr drawable;
        std::vector<Registration> registrations;
    };
    using Group = std::vector<DrawableRecord*>;
    using SubViewportGroups = std::map<std::int32_t, Group>;
    struct ModeRecord
    {
        WzSmartPtr<WzGsModel> model;
        std::map<std::uint32_t, SubViewportGroups> viewports;
    };

    static bool isValidMode(std::int32_t mode) noexcept { return mode >= 0 && mode < kModeCount; }
    // The list as given, or for an empty one the distinct viewport ids of the
    // device's views in list order (views without one left out).
    WzGiViewportIdArray viewportIdsOrAll(const WzGiViewportIdArray& viewportIds) const;
    // The last view of the device showing the viewport, or null.
    WzGsViewImpl* viewForViewportId(std::uint32_t viewportId) const;
    // Takes the record out of a group; an emptied group and viewport entry
    // go, and an emptied mode lets its model go.
    void leaveGroup(DrawableRecord* pRecord, const Registration& registration);
    // Whether a viewport of the mode has a group with the sub-viewport id.
    bool usesSubViewportId(const ModeRecord& mode, std::uint32_t viewportId, std::int64_t subViewportId) const;

    // The device's own back reference: it learns of the device's end.
    WzSmartPtr<WzGsDeviceSelfReference> m_device;
    // The records go before the modes (members go in reverse order).
    std::array<ModeRecord, kModeCount> m_modes;
    std::map<const WzGiDrawable*, std::unique_ptr<DrawableRecord>> m_drawables;
};
