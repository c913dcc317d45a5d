#pragma once
// A recorded point symbol of a symbol-based linetype: the recording and the
// symbol's extents. It draws nothing itself; placements replay the
// recording (wzGiDgPlaySymbol).

#include <atomic>

#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiDrawable.h"
#include "gi/linetype/symbol/WzGiDgSymContainer.h"

class WzGiConveyorContext;
class WzGiConveyorGeometry;

class WzGiDgSymDrawable : public WzGiDrawable
{
public:
    // Made with one reference.
    static WzSmartPtr<WzGiDgSymDrawable> create();

    void addReference() override { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    void releaseReference() override
    {
        if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    std::uint32_t referenceCount() const override { return m_refCount.load(std::memory_order_acquire); }

    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* pCache) override { m_pGsNode = pCache; }
    WzGsCache* gsNode() const override { return m_pGsNode; }
    // 0 with the extents, 4 (not applicable) while they are empty.
    WzResult bounds(WzGeExtents3d& extents) const override;

    WzGiDgSymContainer& container() noexcept { return m_container; }
    const WzGiDgSymContainer& container() const noexcept { return m_container; }
    void setExtents(const WzGeExtents3d& extents) noexcept { m_extents = extents; }

private:
    WzGiDgSymDrawable() = default;

    WzGsCache* m_pGsNode = nullptr;
    WzGeExtents3d m_extents{WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20)};
    WzGiDgSymContainer m_container;
    std::atomic<std::uint32_t> m_refCount{1};
};

// Replays a symbol into a geometry under the conveyor context's traits: the
// symbol's colours only with colour from symbol, its lineweights only with
// weight from symbol, its fill type and draw flags always (draw flag 0x8000
// only with its colours). The traits it changed are put back afterwards.
void wzGiDgPlaySymbol(WzGiDgSymDrawable& symbol, WzGiConveyorGeometry* pDestination, WzGiConveyorContext& context,
                      bool bColorFromSymbol, bool bWeightFromSymbol);
