#pragma once
// The regeneration draw context of a multithreaded regeneration: it lists a
// block's entities as on one thread and hands the nodes that may be drawn on
// any thread to the scheduler in runs of as many nodes as there are workers,
// while the list is still being built. What is left goes at destruction (the
// final hand-over). Serial nodes are left to the listing thread. Dormant in
// a conversion, which has no thread queue.

#include <cstdint>
#include <functional>

#include "graphics/gs/cache/blockref/WzGsWorldDrawRegen.h"

class WzGsWorldDrawRegenMT : public WzGsWorldDrawRegen
{
public:
    // A run: its first node, that node's place in the list (from 0), the
    // number of parallel nodes in it and whether it is the final one.
    using HandOver = std::function<void(WzGsEntityNode* pRunStart, std::uint32_t runStartIndex,
                                        std::uint32_t count, bool final)>;

    // batchSize: the workers of the pass's multithreaded context (0: none,
    // nothing is handed over).
    WzGsWorldDrawRegenMT(WzGiWorldDraw& forward, WzGsBaseModel& model, WzGsReferenceImpl& list,
                         const WzGiPathNode* pPath, std::uint32_t batchSize, HandOver handOver);
    ~WzGsWorldDrawRegenMT();

    bool drawNested(WzGiDrawable* pDrawable) override;

    std::uint32_t total() const noexcept { return m_total; }
    std::uint32_t parallelCount() const noexcept { return m_parallelCount; }

private:
    void handOver(bool final);

    std::uint32_t m_batchSize;
    HandOver m_handOver;
    WzGsEntityNode* m_pRunStart = nullptr;
    std::uint32_t m_total = 0;
    std::uint32_t m_parallelCount = 0;
    std::uint32_t m_runCount = 0;
    std::uint32_t m_runStartIndex = 0;
};
