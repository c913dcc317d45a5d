// What a block record does when it is drawn and when its extents are asked:
// each entity in draw order handed to the geometry as a nested drawable, the
// entities' extents gathered less the origin. A block never draws or measures
// itself twice on one path, and nesting past a fixed depth stops; within one
// walk a block's extents are measured once.

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeTolerance.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/host/WzMutex.h"

namespace
{
// Nesting of block draws and block extents on this thread.
thread_local int t_blockDrawDepth = 0;
thread_local int t_blockExtentsDepth = 0;

class BlockDepthGuard
{
public:
    explicit BlockDepthGuard(int& depth) noexcept : m_depth(depth) { ++m_depth; }
    ~BlockDepthGuard() { --m_depth; }
    BlockDepthGuard(const BlockDepthGuard&) = delete;
    BlockDepthGuard& operator=(const BlockDepthGuard&) = delete;

private:
    int& m_depth;
};

// The remembered extents of the walks on this thread, by block and filter;
// there while a WzDbBlockExtentsMemo lives.
struct RememberedExtents
{
    WzResult result;
    WzGeExtents3d extents;
    std::uint64_t weight;
};
thread_local int t_extentsMemoUsers = 0;
// The weight of the blocks measured on this thread (see blockExtents): each
// measure adds its own to the one running.
thread_local std::uint64_t t_blockWeight = 0;
constexpr std::uint64_t kMaxBlockWeight = std::uint64_t(1) << 62;
std::uint64_t addWeights(std::uint64_t a, std::uint64_t b) { return a > kMaxBlockWeight - b ? kMaxBlockWeight : a + b; }
thread_local std::map<std::pair<const WzDbStub*, int>, RememberedExtents>* t_extentsMemo = nullptr;
// Walks that stopped early (see blockExtentsUntil), by block and filter: the
// box of the entities measured, before the origin is taken off, their
// weight and the iterator position to go on from.
struct StoppedWalk
{
    WzResult result;
    WzGeExtents3d extents;
    std::uint64_t weight;
    std::size_t next;
};
thread_local std::map<std::pair<const WzDbStub*, int>, StoppedWalk>* t_stoppedWalks = nullptr;

// Blocks being drawn on this thread: with several threads regenerating one
// drawing, each draw context runs on its own thread and keeps its own path
// of blocks, so one thread drawing a block never stops another drawing it.
thread_local std::vector<const WzDbBlockTableRecordImpl*> t_blocksBeingDrawn;

class DrawnBlockGuard
{
public:
    explicit DrawnBlockGuard(const WzDbBlockTableRecordImpl* pImpl) { t_blocksBeingDrawn.push_back(pImpl); }
    ~DrawnBlockGuard() { t_blocksBeingDrawn.pop_back(); }
    DrawnBlockGuard(const DrawnBlockGuard&) = delete;
    DrawnBlockGuard& operator=(const DrawnBlockGuard&) = delete;
};

// Clears a blockState bit when the guarded step ends, however it ends.
class BlockStateGuard
{
public:
    BlockStateGuard(WzDbBlockTableRecordImpl* pImpl, std::uint16_t bit) noexcept : m_pImpl(pImpl), m_bit(bit)
    {
        m_pImpl->setState(bit, true);
    }
    ~BlockStateGuard() { m_pImpl->setState(m_bit, false); }
    BlockStateGuard(const BlockStateGuard&) = delete;
    BlockStateGuard& operator=(const BlockStateGuard&) = delete;

private:
    WzDbBlockTableRecordImpl* m_pImpl;
    std::uint16_t m_bit;
};

// Blocks whose extents are measured on this thread while the block records
// are shared with other threads (see WzDbBlockMeasureGuard).
thread_local std::vector<const WzDbBlockTableRecordImpl*> t_blocksBeingMeasured;

// Whether the block record may be read by other threads now.
bool sharedWithOtherThreads(const WzDbBlockTableRecordImpl* pImpl)
{
    return globalThreadCounter().count() > 1 ||
           (pImpl->m_pDatabase && pImpl->m_pDatabase->multiThreadedMode() == WzDbDatabase::kMTRendering);
}

// The regeneration type the explode-by-drawing context reports: no sorting.
constexpr std::int32_t kExplodeRegenType = 5;
// The stub flag that passes from a block's id to its entities' ids.
constexpr std::uint32_t kInheritedStubFlag = 0x200;

// Which entities a layer filter hides: bit 1 frozen layers, bit 2 layers
// that are off; each layer is looked at once.
class LayerVisibilityFilter
{
public:
    explicit LayerVisibilityFilter(int mode) : m_mode(mode) {}
    bool hides(const WzDbEntity* pEntity)
    {
        if (!m_mode) return false;
        const WzDbObjectId layer = pEntity->layerId();
        if (layer.isNull()) return false;
        if (layer == m_lastLayer) return (m_lastBits & m_mode) != 0;
        auto it = m_bits.find(layer);
        if (it == m_bits.end())
        {
            int bits = 0;
            const WzDbObjectPtr pLayer = layer.open(WzDb::kForRead, false);
            if (const WzDbLayerTableRecord* pRecord = tryCast<WzDbLayerTableRecord>(pLayer.get()).get())
            {
                if (pRecord->isFrozen()) bits |= 1;
                if (pRecord->isOff()) bits |= 2;
            }
            it = m_bits.emplace(layer, bits).first;
        }
        m_lastLayer = layer;
        m_lastBits = it->second;
        return (m_lastBits & m_mode) != 0;
    }

private:
    int m_mode;
    WzDbObjectId m_lastLayer;
    int m_lastBits = 0;
    std::map<WzDbObjectId, int> m_bits;
};
} // namespace

WzDbBlockMeasureGuard::WzDbBlockMeasureGuard(WzDbBlockTableRecordImpl* pImpl)
    : m_pImpl(pImpl), m_bShared(sharedWithOtherThreads(pImpl))
{
    // The thread's path holds the block whichever way the count goes while
    // it is measured; one thread alone marks the record too.
    t_blocksBeingMeasured.push_back(pImpl);
    if (!m_bShared) pImpl->setState(WzDbBlockTableRecordImpl::kComputingExtents, true);
}

WzDbBlockMeasureGuard::~WzDbBlockMeasureGuard()
{
    // Leaves what it marked, whatever the count did meanwhile.
    if (!m_bShared) m_pImpl->setState(WzDbBlockTableRecordImpl::kComputingExtents, false);
    const auto it = std::find(t_blocksBeingMeasured.rbegin(), t_blocksBeingMeasured.rend(), m_pImpl);
    if (it != t_blocksBeingMeasured.rend()) t_blocksBeingMeasured.erase(std::next(it).base());
}

bool WzDbBlockMeasureGuard::isMeasuring(const WzDbBlockTableRecordImpl* pImpl)
{
    // The thread's own path first: it holds what the thread measures even
    // when the count changed since the measure began.
    if (std::find(t_blocksBeingMeasured.begin(), t_blocksBeingMeasured.end(), pImpl) != t_blocksBeingMeasured.end())
        return true;
    return !sharedWithOtherThreads(pImpl) && pImpl->stateSet(WzDbBlockTableRecordImpl::kComputingExtents);
}

std::uint32_t WzDbBlockTableRecord::subSetAttributes(WzGiDrawableTraits*) { return 2; }

bool WzDbBlockTableRecord::subWorldDraw(WzGiWorldDraw* pWd)
{
    WzDbBlockTableRecordImpl* pImpl = static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen());
    if (!pWd) return true;
    WzDbDatabase* pDb = pWd->context() && pWd->context()->database() ? pWd->context()->database() : pImpl->m_pDatabase;
    if (t_blockDrawDepth >= WzDbBlockTableRecordImpl::kMaxBlockNesting) return true;
    std::optional<BlockStateGuard> drawing;
    std::optional<DrawnBlockGuard> drawn;
    if (pDb && pDb->multiThreadedMode() == 1)
    {
        if (std::find(t_blocksBeingDrawn.begin(), t_blocksBeingDrawn.end(), pImpl) != t_blocksBeingDrawn.end())
            return true;
        drawn.emplace(pImpl);
    }
    else
    {
        if (pImpl->stateSet(WzDbBlockTableRecordImpl::kDrawing)) return true;
        drawing.emplace(pImpl, WzDbBlockTableRecordImpl::kDrawing);
    }
    BlockDepthGuard depth(t_blockDrawDepth);
    needsXrefResolve();
    const bool sorted = pDb && pWd->regenType() != kExplodeRegenType;
    const WzDbObjectIteratorPtr pIterator = newSortedEntityIterator(true, true, sorted);
    const bool inherit = pImpl->m_id.stub() && pImpl->m_id.stub()->isSet(kInheritedStubFlag);
    const bool resident = !pImpl->m_id.isNull();
    WzGiContext* pContext = pWd->context();
    for (; !pIterator->done() && !pWd->regenAbort(); pIterator->step(true, true))
    {
        // The image's work budget is spent: nothing more of this block shows,
        // unless it is the space being drawn, whose own entities cost none.
        if (t_blockDrawDepth > 1 && pContext && pContext->drawBudgetSpent()) break;
        if (inherit)
        {
            WzDbObjectId id = pIterator->objectId();
            id.resolveRedirection();
            if (id.stub()) id.stub()->setFlags(kInheritedStubFlag);
        }
        const WzDbObjectPtr pEntity = pIterator->entity(WzDb::kForRead, false);
        if (!pEntity) continue;
        if (!resident && hasProtocol<WzDbAttributeDefinition>(pEntity.get())) continue;
        pWd->geometry().draw(pEntity.get());
    }
    return true;
}

WzResult WzDbBlockTableRecord::getGeomExtents(WzGeExtents3d& extents) const { return blockExtents(extents, 0); }

namespace
{
WzResult measureBlockEntities(WzDbBlockTableRecordImpl* pImpl, WzGeExtents3d& extents, int filterMode);
}

WzResult WzDbBlockTableRecord::blockExtents(WzGeExtents3d& extents, int filterMode) const
{
    std::uint64_t weight = 0;
    return blockExtents(extents, filterMode, weight);
}

WzDbBlockExtentsMemo::WzDbBlockExtentsMemo()
{
    if (t_extentsMemoUsers++ != 0) return;
    t_extentsMemo = new std::map<std::pair<const WzDbStub*, int>, RememberedExtents>();
    t_stoppedWalks = new std::map<std::pair<const WzDbStub*, int>, StoppedWalk>();
}

WzDbBlockExtentsMemo::~WzDbBlockExtentsMemo()
{
    if (--t_extentsMemoUsers != 0) return;
    delete t_extentsMemo;
    t_extentsMemo = nullptr;
    delete t_stoppedWalks;
    t_stoppedWalks = nullptr;
}

WzResult WzDbBlockTableRecord::blockExtents(WzGeExtents3d& extents, int filterMode, std::uint64_t& weight) const
{
    weight = 0;
    WzDbBlockTableRecordImpl* pImpl = static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen());
    const WzGePoint3d emptyMin(1e20, 1e20, 1e20), emptyMax(-1e20, -1e20, -1e20);
    extents.set(emptyMin, emptyMax);
    if (WzDbBlockMeasureGuard::isMeasuring(pImpl)) return eInvalidExtents;
    if (t_blockExtentsDepth >= WzDbBlockTableRecordImpl::kMaxBlockNesting) return eInvalidExtents;
    // A block of no database has no stub to be remembered by.
    const WzDbBlockExtentsMemo walk;
    const std::pair<const WzDbStub*, int> key(pImpl->m_id.stub(), filterMode);
    if (key.first)
    {
        const auto known = t_extentsMemo->find(key);
        if (known != t_extentsMemo->end())
        {
            extents = known->second.extents;
            weight = known->second.weight;
            t_blockWeight = addWeights(t_blockWeight, weight);
            return known->second.result;
        }
    }
    const std::uint64_t outer = t_blockWeight;
    t_blockWeight = 0;
    WzResult result = eInvalidExtents;
    try
    {
        result = measureBlockEntities(pImpl, extents, filterMode);
    }
    catch (...)
    {
        t_blockWeight = outer;
        throw;
    }
    weight = t_blockWeight;
    t_blockWeight = addWeights(outer, weight);
    if (key.first) t_extentsMemo->emplace(key, RememberedExtents{result, extents, weight});
    return result;
}

namespace
{
// The box less the block's origin, as the extents answer it.
WzGeExtents3d lessOrigin(const WzDbBlockTableRecordImpl* pImpl, const WzGeExtents3d& extents)
{
    if (pImpl->m_origin.isEqualTo(WzGePoint3d(0.0, 0.0, 0.0))) return extents;
    const WzGeVector3d shift = pImpl->m_origin - WzGePoint3d(0.0, 0.0, 0.0);
    return WzGeExtents3d(extents.minPoint() - shift, extents.maxPoint() - shift);
}

// The entity the walk stands on, charged to the block's weight and added to
// the box unless its layer hides it; true when it had extents to add.
bool addEntityExtents(const WzDbObjectIteratorPtr& pIterator, LayerVisibilityFilter& filter, WzGeExtents3d& extents)
{
    const WzDbObjectPtr pObject = pIterator->objectId().openOrThrow(WzDb::kForRead, false);
    const WzDbEntity* pEntity = tryCast<WzDbEntity>(pObject.get()).get();
    if (!pEntity || filter.hides(pEntity)) return false;
    t_blockWeight = addWeights(t_blockWeight, 1);
    WzGeExtents3d one(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
    if (pEntity->getGeomExtents(one) != eOk) return false;
    extents.addExtents(one);
    return true;
}
} // namespace

WzResult WzDbBlockTableRecord::blockExtentsUntil(WzGeExtents3d& extents, int filterMode, std::uint64_t& weight,
                                                 bool (*reached)(const WzGeExtents3d&, void*), void* pContext,
                                                 bool& stopped) const
{
    stopped = false;
    WzDbBlockTableRecordImpl* pImpl = static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen());
    const std::pair<const WzDbStub*, int> key(pImpl->m_id.stub(), filterMode);
    // Only a walk of its own, not one inside another block's, stops early:
    // what it measures then is what the whole walk measures first. Its
    // place is kept while a memo lives.
    if (!key.first || !t_stoppedWalks || t_blockExtentsDepth != 0 ||
        WzDbBlockMeasureGuard::isMeasuring(pImpl) || t_extentsMemo->count(key))
        return blockExtents(extents, filterMode, weight);
    weight = 0;
    const WzGePoint3d emptyMin(1e20, 1e20, 1e20), emptyMax(-1e20, -1e20, -1e20);
    auto known = t_stoppedWalks->find(key);
    if (known == t_stoppedWalks->end())
        known = t_stoppedWalks->emplace(key, StoppedWalk{eInvalidExtents, WzGeExtents3d(emptyMin, emptyMax), 0, 0})
                    .first;
    StoppedWalk& walk = known->second;
    if (walk.result == eOk && reached(lessOrigin(pImpl, walk.extents), pContext))
    {
        extents = lessOrigin(pImpl, walk.extents);
        stopped = true;
        return eOk;
    }
    const std::uint64_t outer = t_blockWeight;
    t_blockWeight = walk.weight;
    try
    {
        WzDbBlockMeasureGuard computing(pImpl);
        BlockDepthGuard depth(t_blockExtentsDepth);
        LayerVisibilityFilter filter(filterMode);
        const WzDbObjectIteratorPtr pIterator = pImpl->newIterator(true, true);
        std::size_t at = 0;
        for (; at < walk.next && !pIterator->done(); ++at) pIterator->step(true, true);
        for (; !pIterator->done(); pIterator->step(true, true))
        {
            ++at;
            if (!addEntityExtents(pIterator, filter, walk.extents)) continue;
            walk.result = eOk;
            if (reached(lessOrigin(pImpl, walk.extents), pContext))
            {
                walk.next = at;
                walk.weight = t_blockWeight;
                t_blockWeight = outer;
                extents = lessOrigin(pImpl, walk.extents);
                stopped = true;
                return eOk;
            }
        }
    }
    catch (...)
    {
        t_blockWeight = outer;
        t_stoppedWalks->erase(key);
        throw;
    }
    // Walked to the end: the block's whole extents, remembered as a whole walk's.
    const WzResult result = walk.result;
    extents = walk.result == eOk ? lessOrigin(pImpl, walk.extents) : WzGeExtents3d(emptyMin, emptyMax);
    weight = t_blockWeight;
    t_blockWeight = addWeights(outer, weight);
    t_stoppedWalks->erase(key);
    t_extentsMemo->emplace(key, RememberedExtents{result, extents, weight});
    return result;
}

namespace
{
WzResult measureBlockEntities(WzDbBlockTableRecordImpl* pImpl, WzGeExtents3d& extents, int filterMode)
{
    WzDbBlockMeasureGuard computing(pImpl);
    BlockDepthGuard depth(t_blockExtentsDepth);
    WzResult result = eInvalidExtents;
    LayerVisibilityFilter filter(filterMode);
    const WzDbObjectIteratorPtr pIterator = pImpl->newIterator(true, true);
    for (; !pIterator->done(); pIterator->step(true, true))
        if (addEntityExtents(pIterator, filter, extents)) result = eOk;
    if (result == eOk) extents = lessOrigin(pImpl, extents);
    return result;
}
} // namespace
