#pragma once
// The container's spatial index as the workers of one multithreaded run see
// it. A query plays the index's entities in the order they went in, and
// workers finish their nodes in no fixed order: their insertions are held
// here and go into the container's index in the order of its list once the
// workers are done, as one thread would have made them. Removals and reads
// go to the container's index (a held entity is only forgotten).

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "geometry/spatialindex/WzSiSpatialIndex.h"

class WzGsEntityNode;

class WzGsMtListOrderIndex : public WzSiSpatialIndex
{
public:
    // `target`: the container's index; it outlives the run.
    explicit WzGsMtListOrderIndex(WzSiSpatialIndex& target) noexcept : m_target(target) {}

    void insert(WzSiEntity* pEntity) override;
    bool remove(WzSiEntity* pEntity) override;
    void query(const WzSiShape& shape, WzSiVisitor& visitor) override { m_target.query(shape, visitor); }
    void clear() override;
    void setMaxTreeDepth(std::uint8_t depth) override { m_target.setMaxTreeDepth(depth); }
    void setMaxElementsInNode(std::uint8_t count) override { m_target.setMaxElementsInNode(count); }
    bool extents(WzGeExtents3d& box) override { return m_target.extents(box); }
    std::uint32_t maxTreeDepth() const override { return m_target.maxTreeDepth(); }
    std::uint32_t maxElementsInNode() const override { return m_target.maxElementsInNode(); }
    WzGeTolerance tolerance() override { return m_target.tolerance(); }
    void setTolerance(const WzGeTolerance& tol) override { m_target.setTolerance(tol); }

    // Puts the held entities into the container's index: those of the list
    // of `count` nodes from `pFirst` (links of `viewport`) in list order,
    // then any other in the order they came. Nothing is held afterwards.
    void flushInListOrder(WzGsEntityNode* pFirst, std::uint32_t count, std::uint32_t viewport);
    std::size_t heldCount() const;

private:
    WzSiSpatialIndex& m_target;
    mutable std::mutex m_mutex;
    // Held entity -> arrival number.
    std::unordered_map<WzSiEntity*, std::uint64_t> m_held;
    std::uint64_t m_arrivals = 0;
};
