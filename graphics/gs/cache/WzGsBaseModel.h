#pragma once
// The graphics system's model: the least the device and the views need of it
// so far (the node cache completes it): the id table that numbers its views,
// its render type, the views and devices that show it, one record per view
// slot with its invalid mark, and the callback that opens drawables by id.

#include <cstdint>
#include <vector>

#include "graphics/gi/WzGiDrawable.h"
#include "graphics/gs/WzGsModel.h"
#include "graphics/gs/cache/WzGsBaseModelLocalIds.h"

class WzGsViewImpl;
class WzGsBaseVectorizeDevice;

class WzGsBaseModel : public WzGsModel
{
public:
    // Opens a persistent drawable (null when the id no longer opens).
    using OpenDrawableFn = WzGiDrawablePtr (*)(WzDbObjectId id);
    // The top bit of a view record's flag word: the model's cache for that view
    // is invalid.
    static constexpr std::uint32_t kViewPropsInvalid = 0x80000000u;

    WzGsBaseModel();
    ~WzGsBaseModel() override;

    // The model's flag word (0x1: long transaction in a view; 0x2 linetypes
    // allowed; 0x4 selectable; 0x10 ignores the view's 3D clipping; 0x20 the
    // model transform is the identity).
    std::uint32_t modelFlags() const noexcept { return m_modelFlags; }
    void setModelFlags(std::uint32_t bits, bool on) noexcept
    {
        m_modelFlags = on ? (m_modelFlags | bits) : (m_modelFlags & ~bits);
    }

    virtual void setOpenDrawableFn(OpenDrawableFn fn) { m_openDrawableFn = fn; }
    OpenDrawableFn openDrawableFn() const noexcept { return m_openDrawableFn; }
    void highlight(const WzGiPathNode&, bool) override {}

    // The view's local index; a view without one gets the index of the view to
    // share with when that one has an index, else a new index.
    virtual std::uint32_t localViewId(WzGsViewImpl* pView, const WzGsViewImpl* pShareWith);
    virtual std::uint32_t localViewId(WzGsViewImpl* pView);
    virtual std::uint32_t maxLocalViewId() const;
    WzGsBaseModelLocalIds* localIds() const noexcept { return m_localIds.get(); }

    // Render type -3 to 9 (WzError 5 otherwise); the views showing the model
    // move their uses to the overlay of the new type.
    virtual void setRenderType(std::int32_t renderType);
    std::int32_t renderType() const noexcept { return m_renderType; }

    // A view starts (stops) showing one drawable of this model.
    virtual void attachView(WzGsViewImpl* pView);
    virtual void detachView(WzGsViewImpl* pView);
    // The device of the first view showing the model, or null.
    WzGsBaseVectorizeDevice* firstViewDevice() const;
    std::uint32_t viewCount(const WzGsViewImpl* pView) const;
    // The views showing the model, in the order they came.
    void viewsOfModel(std::vector<WzGsViewImpl*>& out) const;
    // Number of devices whose views show the model.
    std::uint32_t deviceCount() const noexcept { return static_cast<std::uint32_t>(m_devices.size()); }

    // View records: one flag word per local view id.
    std::uint32_t numViewProps() const noexcept { return static_cast<std::uint32_t>(m_viewProps.size()); }
    bool isViewPropsValid(std::uint32_t slot) const;
    std::uint32_t viewPropsFlags(std::uint32_t slot) const;
    void setViewPropsFlags(std::uint32_t slot, std::uint32_t flags);
    // Invalidates what the model caches for a view (every view for null) with
    // the reasons given (0x1FFFFFFF: every property).
    virtual void invalidateView(WzGsViewImpl* pView, std::uint32_t reasons);
    // Compares what the model remembers of the view with the view now.
    virtual void checkViewProps(WzGsViewImpl* pView);

private:
    struct Use
    {
        const void* object;
        std::uint32_t count;
    };
    static void countUse(std::vector<Use>& uses, const void* p);
    static void dropUse(std::vector<Use>& uses, const void* p);
    void ensureRecord(std::uint32_t slot);

    OpenDrawableFn m_openDrawableFn = nullptr;
    std::uint32_t m_modelFlags = 0x2 | 0x4 | 0x20;
    std::vector<Use> m_views;
    std::vector<Use> m_devices;
    std::vector<std::uint32_t> m_viewProps;
    std::int32_t m_renderType = 0;
    WzGsBaseModelLocalIdsPtr m_localIds;
};

using WzGsBaseModelPtr = WzSmartPtr<WzGsBaseModel>;
