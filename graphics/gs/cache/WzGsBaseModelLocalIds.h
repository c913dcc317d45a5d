#pragma once
// The table by which a graphics model numbers the views that show it: each
// view gets a small dense id, views showing the same viewport share one, and
// the id is taken back when the last such view goes. The workers of a
// multithreaded regeneration number their lent views at once, and a view
// may go while they run: the table is locked while several threads run.

#include <cstdint>
#include <map>

#include "graphics/gs/WzGsHelpers.h"
#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzRxObject.h"

class WzGsViewImpl;

class WzGsBaseModelLocalIds : public WzRxObject
{
public:
    static constexpr std::uint32_t kNoId = 0xFFFFFFFFu;

    virtual void releaseViewId(WzGsViewImpl* pView) = 0;
    // Stores the id for the view (inserting or replacing).
    virtual void setViewId(WzGsViewImpl* pView, std::uint32_t id) = 0;
    // kNoId when the view has none.
    virtual std::uint32_t viewId(const WzGsViewImpl* pView) const = 0;
    virtual std::uint32_t assignViewId(WzGsViewImpl* pView) = 0;
    // The id counter less one; 0 when no id was ever handed out.
    virtual std::uint32_t maxViewId() const = 0;
};

class WzGsBaseModelLocalIdsImpl : public WzGsBaseModelLocalIds
{
public:
    void releaseViewId(WzGsViewImpl* pView) override;
    void setViewId(WzGsViewImpl* pView, std::uint32_t id) override;
    std::uint32_t viewId(const WzGsViewImpl* pView) const override;
    std::uint32_t assignViewId(WzGsViewImpl* pView) override;
    std::uint32_t maxViewId() const override;
    const WzSlotManager& slots() const noexcept { return m_slots; }

private:
    mutable WzMutexAux m_lock;
    WzSlotManager m_slots;
    std::map<const WzGsViewImpl*, std::uint32_t> m_viewIdMap;
};

using WzGsBaseModelLocalIdsPtr = WzSmartPtr<WzGsBaseModelLocalIds>;
