/*
 * Runs the shared decomposition core on contours and vertices that belong to a memory holder. The
 * traits relink plain pointers and free nothing themselves, so removed or emptied contours stay in
 * the holder until it is destroyed. Contours made during a run inherit the holder of the contour
 * they derive from. The pooled holder hands out slots of zeroed blocks in order, and a
 * process-wide counter records region splits around holes.
 */
#include "geometry/tess/WzGeTess2.h"

#include <atomic>

#include "geometry/tess/WzGeTessCore.h"
#include "runtime/objects/WzArray.h"
#include "runtime/errors/WzError.h"

namespace
{
std::atomic<std::uint64_t> g_tessUnjoinedHoleSplits{0};

struct Tess2Traits
{
    using Contour = WzGeTess2::Contour;
    using Vertex = WzGeTess2::Vertex;

    static Contour* next(const Contour* c) noexcept { return c->next; }
    static Vertex* newVertex(Contour* owner) { return owner->holder->newVertex(); }
    static void deleteVertex(Contour* owner, Vertex* v) { owner->holder->deleteVertex(v); }
    static Contour* newStandalone(const Contour* proto)
    {
        Contour* c = proto->holder->newContour();
        c->holder = proto->holder;
        c->points = proto->points;
        c->pointCount = proto->pointCount;
        // Only the dimension carries over; the other bits describe proto's own cycle.
        c->flags = proto->flags & Contour::k2d;
        return c;
    }
    static Contour* newContourAfter(Contour* q)
    {
        Contour* c = newStandalone(q);
        c->next = q->next;
        q->next = c;
        return c;
    }
    // prev must have a successor. The contour taken out keeps its own next pointer.
    static void unlinkAfter(Contour* prev) noexcept { prev->next = prev->next->next; }
    static void releaseStandalone(Contour*) noexcept {}
    static void appendChain(Contour* tail, Contour* chain) noexcept { tail->next = chain; }
    // Vertices are not handed back one by one; they stay with the holder.
    static void clearCycle(Contour* c) noexcept { c->head = nullptr; }
    static void takeOverRest(Contour* into, Contour* from, Contour*) noexcept
    {
        into->next = from->next;
        // Leaves from without a chain, so the pieces can be reached through into only.
        from->next = nullptr;
    }
    static double* newPoints(Contour* c, std::size_t doubles) { return c->holder->newPoints(doubles); }
};
} // namespace

namespace WzGeTessDetail
{
// Only the total matters and no other data is published through it, so relaxed order is enough;
// increments from several threads are still all counted.
void countUnbridgedHole() noexcept { g_tessUnjoinedHoleSplits.fetch_add(1, std::memory_order_relaxed); }
} // namespace WzGeTessDetail

std::uint64_t wzGeTessUnjoinedHoleSplits() noexcept { return g_tessUnjoinedHoleSplits.load(); }

WzGeTess2::MemoryHolder::~MemoryHolder() = default;

double* WzGeTess2::MemoryHolder::newPoints(std::size_t doubles)
{
    // Growth of the vector moves the owning pointers, not the arrays, so pointers returned earlier
    // stay valid. A request for 0 still gets one element.
    m_points.push_back(std::make_unique<double[]>(doubles ? doubles : 1));
    return m_points.back().get();
}

// The block sizes are declared before the blocks in the class, so they are set when the
// allocations read them. The trailing parentheses zero the elements.
WzGeTess2::OptimizedHolder::OptimizedHolder(int vertexBlockSize, int contourBlockSize)
    : m_vertexBlockSize(vertexBlockSize > 0 ? std::size_t(vertexBlockSize) : 1),
      m_contourBlockSize(contourBlockSize > 0 ? std::size_t(contourBlockSize) : 1),
      m_firstVertexBlock(new Vertex[m_vertexBlockSize]()),
      m_firstContourBlock(new Contour[m_contourBlockSize]()),
      m_vertexBlock(m_firstVertexBlock.get()),
      m_contourBlock(m_firstContourBlock.get())
{
}

WzGeTess2::OptimizedHolder::~OptimizedHolder() = default;

WzGeTess2::Vertex* WzGeTess2::OptimizedHolder::newVertex()
{
    // With a block size of 2 the third call finds the block full, allocates another and returns
    // its slot 0. Slots are never reused, as deleteVertex does nothing.
    if (m_vertexUsed == m_vertexBlockSize)
    {
        m_vertexBlocks.emplace_back(new Vertex[m_vertexBlockSize]());
        m_vertexBlock = m_vertexBlocks.back().get();
        m_vertexUsed = 0;
    }
    return &m_vertexBlock[m_vertexUsed++];
}

WzGeTess2::Contour* WzGeTess2::OptimizedHolder::newContour()
{
    if (m_contourUsed == m_contourBlockSize)
    {
        m_contourBlocks.emplace_back(new Contour[m_contourBlockSize]());
        m_contourBlock = m_contourBlocks.back().get();
        m_contourUsed = 0;
    }
    Contour* c = &m_contourBlock[m_contourUsed++];
    c->holder = this;
    return c;
}

WzGeTess2::Contour* WzGeTess2::Contour::create(const double* points, std::int32_t count, bool is2D,
                                               MemoryHolder& holder)
{
    Contour* c = holder.newContour();
    c->holder = &holder;
    c->points = points;
    // Null points or a count below 1 leave no valid index, so addVertex then rejects every call.
    // The array is referenced, not copied, and must outlive the contour.
    c->pointCount = count > 0 && points ? count : 0;
    c->flags = is2D ? std::uint32_t(k2d) : 0u;
    return c;
}

WzGeTess2::Vertex* WzGeTess2::Contour::addVertex(std::int32_t index, std::int32_t tag)
{
    if (index < 0 || index >= pointCount) wzThrowArrayError(eInvalidIndex);
    return WzGeTessDetail::Core<Tess2Traits>::appendVertex(this, index, tag);
}

int WzGeTess2::Contour::numVertices() const noexcept
{
    return WzGeTessDetail::Core<Tess2Traits>::countVertices(this);
}

WzGeTess2::Contour* WzGeTess2::Contour::tessellate(int flags, double relativeTolerance)
{
    using Core = WzGeTessDetail::Core<Tess2Traits>;
    // With flags 1 a copy of the chain from the same holder is tessellated and
    // the input stays untouched.
    Contour* first = (flags & 1) ? Core::copyChain(this) : this;
    // Scratch for this call only; the returned chain does not refer to it.
    WzGeTessHitList hits;
    Core core(hits);
    return core.run(first, flags, relativeTolerance);
}
