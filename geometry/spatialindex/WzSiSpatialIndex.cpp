#include "geometry/spatialindex/WzSiSpatialIndex.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "geometry/spatialindex/WzSiExtent3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzMutex.h"

WZ_RX_DEFINE_MEMBERS(WzSiSpatialIndex, WzRxObject)

namespace WzSi
{
namespace
{
// Boxes beyond this are kept out of the tree.
constexpr double kSiRange = 1e10;
// Doublings one insertion may add to the root. A tiny root and a distant
// entity would otherwise stack up a level per doubling (over a thousand from
// a root a few units of least precision wide); past this the entity is kept
// aside like one out of range.
constexpr int kSiMaxRootDoublings = 128;

using SiList = std::vector<WzSiEntity*>;

// Grows by growPercent of the length (at least by one), reporting a failed
// allocation as the engine's out-of-memory error.
void siReserve(SiList& list, std::size_t n);

void siAppend(SiList& list, WzSiEntity* p, std::size_t growPercent)
{
    if (list.size() == list.capacity())
    {
        std::size_t extra = list.size() / 100 * growPercent + list.size() % 100 * growPercent / 100;
        siReserve(list, list.size() + (extra == 0 ? 1 : extra));
    }
    list.push_back(p);
}

void siReserve(SiList& list, std::size_t n)
{
    try
    {
        list.reserve(n);
    }
    catch (const std::bad_alloc&)
    {
        throw WzError(eOutOfMemory);
    }
    catch (const std::length_error&)
    {
        throw WzError(eOutOfMemory);
    }
}

// Removes the first occurrence keeping the order of the others.
bool siErase(SiList& list, const WzSiEntity* p) noexcept
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == p)
        {
            list.erase(it);
            return true;
        }
    return false;
}

struct SiNode
{
    SiNode* low = nullptr;
    SiNode* high = nullptr;
    SiList items;
    // Where the node splits (with children only). Kept rather than taken
    // again from the root box: halving a root that grew large and shrank
    // again rounds differently from the halving the entities were placed by.
    double mid = 0.0;

    bool isLeaf() const noexcept { return low == nullptr; }
    bool isEmptyLeaf() const noexcept { return low == nullptr && items.empty(); }
};

// Deletes a subtree without recursion (growth can make trees deep).
void siDeleteTree(SiNode* pRoot) noexcept
{
    std::vector<SiNode*> stack;
    if (pRoot) stack.push_back(pRoot);
    while (!stack.empty())
    {
        SiNode* p = stack.back();
        stack.pop_back();
        if (p->low) stack.push_back(p->low);
        if (p->high) stack.push_back(p->high);
        delete p;
    }
}

double siCoord(const WzGePoint3d& p, int axis) noexcept { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

void siSetCoord(WzGePoint3d& p, int axis, double v) noexcept
{
    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
}

// The half of a box on one side of a split.
void siCut(Extent3d& box, int axis, double mid, bool keepLow) noexcept
{
    WzGePoint3d lo = box.minPoint(), hi = box.maxPoint();
    siSetCoord(keepLow ? hi : lo, axis, mid);
    box.set(lo, hi);
}

// Written so that a NaN anywhere fails: such boxes stay out of the tree. An
// inverted box is refused too (no root growth could ever contain it).
bool siInRange(const WzGeExtents3d& b) noexcept
{
    const WzGePoint3d &lo = b.minPoint(), &hi = b.maxPoint();
    return lo.x > -kSiRange && lo.y > -kSiRange && lo.z > -kSiRange && hi.x < kSiRange && hi.y < kSiRange &&
           hi.z < kSiRange && lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z;
}

enum SiSide : int
{
    kSiStraddle = -1,
    kSiLow = 0,
    kSiHigh = 1
};

class IndexImpl : public WzSiSpatialIndex
{
public:
    IndexImpl(std::uint32_t flags, std::uint32_t initialCapacity, std::uint8_t maxTreeDepth,
              std::uint8_t maxElementsInNode, double relativeTolerance)
        : m_maxTreeDepth(maxTreeDepth),
          m_maxElementsInNode(maxElementsInNode),
          m_planar((flags & kPlanar) != 0),
          m_tol(relativeTolerance, relativeTolerance),
          m_pRoot(new SiNode),
          m_flags(flags)
    {
        if (initialCapacity > m_pendingItems.capacity())
        {
            try
            {
                siReserve(m_pendingItems, initialCapacity);
            }
            catch (...)
            {
                delete m_pRoot;
                throw;
            }
        }
    }
    ~IndexImpl() override { siDeleteTree(m_pRoot); }

    void insert(WzSiEntity* pEntity) override;
    bool remove(WzSiEntity* pEntity) override;
    void query(const WzSiShape& shape, WzSiVisitor& visitor) override;
    void walk(const WzSiShape& shape, WzSiVisitor& visitor);
    void clear() override;
    void setMaxTreeDepth(std::uint8_t depth) override { m_maxTreeDepth = depth; }
    void setMaxElementsInNode(std::uint8_t count) override { m_maxElementsInNode = count; }
    bool extents(WzGeExtents3d& box) override;
    std::uint32_t maxTreeDepth() const override { return m_maxTreeDepth; }
    std::uint32_t maxElementsInNode() const override { return m_maxElementsInNode; }
    WzGeTolerance tolerance() override;
    void setTolerance(const WzGeTolerance& tol) override;

private:
    int axisCount() const noexcept { return m_planar ? 2 : 3; }
    int nextAxis(int axis) const noexcept { return axis + 1 >= axisCount() ? 0 : axis + 1; }
    int previousAxis(int axis) const noexcept { return axis == 0 ? axisCount() - 1 : axis - 1; }
    double absTol() const noexcept { return m_tol.pointValue; }

    // The entity's box when it has one in range.
    static bool entityBox(const WzSiEntity* pEntity, Extent3d& box)
    {
        box = Extent3d();
        return pEntity->extents(box) && siInRange(box);
    }
    SiSide side(const WzGeExtents3d& box, double mid, int axis) const noexcept
    {
        if (siCoord(box.minPoint(), axis) > mid + absTol()) return kSiHigh;
        if (siCoord(box.maxPoint(), axis) < mid - absTol()) return kSiLow;
        return kSiStraddle;
    }
    static double midpoint(const Extent3d& box, int axis) noexcept
    {
        return (siCoord(box.minPoint(), axis) + siCoord(box.maxPoint(), axis)) * 0.5;
    }
    void recomputeTolerance() noexcept;
    // makeCubic, keeping the box it had: min plus the side may round below max.
    void cube(Extent3d& box) const noexcept
    {
        const Extent3d before = box;
        box.makeCubic(m_planar);
        box.addExtents(before);
    }
    bool rootContains(const Extent3d& root, const Extent3d& box) const noexcept;
    bool isDegenerate(const Extent3d& box) const noexcept;
    void buildPending();
    bool growRootFor(const Extent3d& box);
    void place(SiNode* pNode, Extent3d nodeBox, int axis, std::uint32_t depth, WzSiEntity* pEntity,
               const Extent3d& entityBox);
    void split(SiNode* pNode, const Extent3d& nodeBox, int axis, std::uint32_t depth);
    bool guidedRemove(const WzSiEntity* pEntity, const Extent3d& box);
    bool exhaustiveRemove(SiNode* pFrom, const WzSiEntity* pEntity);
    void prune(SiNode* pNode) noexcept;
    void collapseRoot() noexcept;
    static void reportAll(SiNode* pFrom, WzSiVisitor& visitor);
    // Takes the entity out of a tree or aside list; during a walk its slot
    // is only emptied, so that the walk's lists and nodes stay in place.
    bool erase(SiList& list, const WzSiEntity* pEntity) noexcept;
    // After the last walk: what visitors changed on the way is applied.
    void endWalk();
    void compact();

    std::uint32_t m_maxTreeDepth;
    std::uint32_t m_maxElementsInNode;
    bool m_planar;
    // vectorValue: relative; pointValue: absolute.
    WzGeTolerance m_tol;
    Extent3d m_rootBox;
    SiNode* m_pRoot;
    SiList m_invalidItems;
    int m_rootAxis = 0;
    SiList m_pendingItems;
    bool m_bPending = true;
    std::uint32_t m_flags;
    WzMutexAux m_mutex;
    // Queries under way (a visitor may query again). Meanwhile insertions
    // wait in m_deferred, removals leave empty slots and a clear waits too.
    std::atomic<std::uint32_t> m_walks{0};
    SiList m_deferred;
    bool m_emptySlots = false;
    bool m_clearDeferred = false;
};

void IndexImpl::recomputeTolerance() noexcept
{
    if (!m_rootBox.isValidExtents())
    {
        m_tol.pointValue = m_tol.vectorValue;
        return;
    }
    const WzGePoint3d &lo = m_rootBox.minPoint(), &hi = m_rootBox.maxPoint();
    const double largest =
        std::fmax(std::fmax(std::fmax(std::fabs(lo.x), std::fabs(lo.y)), std::fmax(std::fabs(lo.z), hi.x)),
                  std::fmax(hi.y, hi.z));
    m_tol.pointValue = m_tol.vectorValue * largest;
}

// Whether the root holds the box exactly. Planar indexes grow in x and y
// only, so only those can be asked for (a z outside the root's would
// otherwise call for growth forever). No tolerance: a box let stick out by
// the tolerance of a large root would stick out of the root the collapse
// leaves once it is small again, where queries no longer look.
bool IndexImpl::rootContains(const Extent3d& root, const Extent3d& box) const noexcept
{
    const WzGePoint3d &a0 = root.minPoint(), &a1 = root.maxPoint(), &b0 = box.minPoint(), &b1 = box.maxPoint();
    return a0.x <= b0.x && a0.y <= b0.y && a1.x >= b1.x && a1.y >= b1.y && (m_planar || (a0.z <= b0.z && a1.z >= b1.z));
}

bool IndexImpl::isDegenerate(const Extent3d& box) const noexcept
{
    const WzGeVector3d d = box.maxPoint() - box.minPoint();
    const double sq = d.x * d.x + d.y * d.y + (m_planar ? 0.0 : d.z * d.z);
    return sq <= absTol() * absTol();
}

void IndexImpl::buildPending()
{
    if (!m_bPending) return;
    m_bPending = false;
    if (!m_rootBox.isValidExtents())
    {
        SiList().swap(m_pendingItems);
        return;
    }
    cube(m_rootBox);
    recomputeTolerance();
    const double half = m_rootBox.minPoint().distanceTo(m_rootBox.maxPoint()) * 0.5;
    WzGePoint3d lo = m_rootBox.minPoint(), hi = m_rootBox.maxPoint();
    for (int axis = 0; axis < axisCount(); ++axis)
        if (siCoord(hi, axis) - siCoord(lo, axis) <= absTol())
        {
            siSetCoord(lo, axis, siCoord(lo, axis) - half);
            siSetCoord(hi, axis, siCoord(hi, axis) + half);
        }
    m_rootBox.set(lo, hi);
    SiList collected;
    collected.swap(m_pendingItems);
    Extent3d box;
    for (WzSiEntity* p : collected)
    {
        // One whose box changed since it was collected and now lies outside
        // the root is kept aside, where every query still reports it.
        if (!entityBox(p, box) || !rootContains(m_rootBox, box))
            siAppend(m_invalidItems, p, 200);
        else
            place(m_pRoot, m_rootBox, m_rootAxis, 0, p, box);
    }
}

// Doubles the root on turning axes until it contains the box; false (and the
// tree untouched) when that takes more than the allowed doublings.
bool IndexImpl::growRootFor(const Extent3d& box)
{
    Extent3d trial = m_rootBox;
    int axis = m_rootAxis;
    int doublings = 0;
    while (!rootContains(trial, box))
    {
        if (++doublings > kSiMaxRootDoublings) return false;
        axis = previousAxis(axis);
        const double lo = siCoord(trial.minPoint(), axis), hi = siCoord(trial.maxPoint(), axis);
        WzGePoint3d a = trial.minPoint(), b = trial.maxPoint();
        if (siCoord(box.maxPoint(), axis) > hi)
            siSetCoord(b, axis, hi + (hi - lo));
        else
            siSetCoord(a, axis, lo - (hi - lo));
        trial.set(a, b);
    }
    for (int i = 0; i < doublings; ++i)
    {
        m_rootAxis = previousAxis(m_rootAxis);
        const int a = m_rootAxis;
        const double lo = siCoord(m_rootBox.minPoint(), a), hi = siCoord(m_rootBox.maxPoint(), a);
        SiNode* pNew = new SiNode;
        SiNode* pEmpty = new SiNode;
        WzGePoint3d mn = m_rootBox.minPoint(), mx = m_rootBox.maxPoint();
        if (siCoord(box.maxPoint(), a) > hi)
        {
            pNew->low = m_pRoot;
            pNew->high = pEmpty;
            pNew->mid = hi;
            siSetCoord(mx, a, hi + (hi - lo));
        }
        else
        {
            pNew->low = pEmpty;
            pNew->high = m_pRoot;
            pNew->mid = lo;
            siSetCoord(mn, a, lo - (hi - lo));
        }
        m_pRoot = pNew;
        m_rootBox.set(mn, mx);
        recomputeTolerance();
    }
    return true;
}

void IndexImpl::insert(WzSiEntity* pEntity)
{
    if (!pEntity) return;
    std::optional<WzMutexGuard> guard;
    if (m_flags & kLockModify) guard.emplace(m_mutex);
    if (m_walks)
    {
        siAppend(m_deferred, pEntity, 100);
        return;
    }
    Extent3d box;
    if (!entityBox(pEntity, box))
    {
        siAppend(m_invalidItems, pEntity, 200);
        return;
    }
    if (m_bPending)
    {
        if (m_pendingItems.capacity() == 0) siReserve(m_pendingItems, 1000);
        siAppend(m_pendingItems, pEntity, 100);
        if (m_rootBox.isValidExtents())
            m_rootBox.addExtents(box);
        else
            m_rootBox = box;
        return;
    }
    if (!m_rootBox.isValidExtents())
    {
        m_rootBox = box;
        cube(m_rootBox);
    }
    else if (isDegenerate(m_rootBox))
    {
        m_rootBox.addExtents(box);
        cube(m_rootBox);
    }
    else if (!growRootFor(box))
    {
        siAppend(m_invalidItems, pEntity, 200);
        return;
    }
    place(m_pRoot, m_rootBox, m_rootAxis, 0, pEntity, box);
}

void IndexImpl::place(SiNode* pNode, Extent3d nodeBox, int axis, std::uint32_t depth, WzSiEntity* pEntity,
                      const Extent3d& entityBox)
{
    for (;;)
    {
        if (pNode->isLeaf() && (pNode->items.size() < m_maxElementsInNode || depth >= m_maxTreeDepth))
        {
            siAppend(pNode->items, pEntity, 200);
            return;
        }
        const SiSide s = side(entityBox, pNode->isLeaf() ? midpoint(nodeBox, axis) : pNode->mid, axis);
        if (s == kSiStraddle)
        {
            siAppend(pNode->items, pEntity, 200);
            return;
        }
        if (pNode->isLeaf()) split(pNode, nodeBox, axis, depth);
        siCut(nodeBox, axis, pNode->mid, s == kSiLow);
        pNode = s == kSiLow ? pNode->low : pNode->high;
        axis = nextAxis(axis);
        ++depth;
    }
}

// Recursion here is bounded by the maximum depth (at most 255 levels).
void IndexImpl::split(SiNode* pNode, const Extent3d& nodeBox, int axis, std::uint32_t depth)
{
    SiList old;
    old.swap(pNode->items);
    const double mid = midpoint(nodeBox, axis);
    pNode->mid = mid;
    Extent3d lowBox = nodeBox, highBox = nodeBox;
    siCut(lowBox, axis, mid, true);
    siCut(highBox, axis, mid, false);
    Extent3d box;
    for (WzSiEntity* p : old)
    {
        box = Extent3d();
        const SiSide s = p->extents(box) ? side(box, mid, axis) : kSiStraddle;
        if (s == kSiStraddle)
        {
            siAppend(pNode->items, p, 200);
            continue;
        }
        if (pNode->isLeaf())
        {
            pNode->low = new SiNode;
            pNode->high = new SiNode;
        }
        if (s == kSiLow)
            place(pNode->low, lowBox, nextAxis(axis), depth + 1, p, box);
        else
            place(pNode->high, highBox, nextAxis(axis), depth + 1, p, box);
    }
    if (pNode->isLeaf())
    {
        pNode->low = new SiNode;
        pNode->high = new SiNode;
    }
}

void IndexImpl::prune(SiNode* pNode) noexcept
{
    if (m_walks) return;
    if (!pNode->isLeaf() && pNode->low->isEmptyLeaf() && pNode->high->isEmptyLeaf())
    {
        delete pNode->low;
        delete pNode->high;
        pNode->low = pNode->high = nullptr;
    }
}

bool IndexImpl::exhaustiveRemove(SiNode* pFrom, const WzSiEntity* pEntity)
{
    struct Frame
    {
        SiNode* node;
        int stage;
    };
    std::vector<Frame> stack{{pFrom, 0}};
    while (!stack.empty())
    {
        Frame& f = stack.back();
        SiNode* pNode = f.node;
        if (f.stage == 0)
        {
            if (erase(pNode->items, pEntity))
            {
                // The stack is the path to the node: prune it bottom-up, the
                // node included (an emptied node over two empty leaves would
                // keep the root from ever collapsing).
                for (std::size_t i = stack.size(); i-- > 0;) prune(stack[i].node);
                return true;
            }
            f.stage = pNode->isLeaf() ? 3 : 1;
        }
        else if (f.stage == 1)
        {
            f.stage = 2;
            stack.push_back({pNode->low, 0});
        }
        else if (f.stage == 2)
        {
            f.stage = 3;
            stack.push_back({pNode->high, 0});
        }
        else
        {
            stack.pop_back();
        }
    }
    return false;
}

bool IndexImpl::guidedRemove(const WzSiEntity* pEntity, const Extent3d& box)
{
    std::vector<SiNode*> path;
    SiNode* pNode = m_pRoot;
    Extent3d nodeBox = m_rootBox;
    int axis = m_rootAxis;
    bool found = false;
    for (;;)
    {
        // A node's own list is looked at on the way down: the tolerance may
        // have shrunk since the entity was placed here as a straddler.
        if (!pNode->isLeaf() && erase(pNode->items, pEntity))
        {
            prune(pNode);
            found = true;
            break;
        }
        const SiSide s = pNode->isLeaf() ? kSiStraddle : side(box, pNode->mid, axis);
        if (s == kSiStraddle)
        {
            found = exhaustiveRemove(pNode, pEntity);
            break;
        }
        path.push_back(pNode);
        siCut(nodeBox, axis, pNode->mid, s == kSiLow);
        pNode = s == kSiLow ? pNode->low : pNode->high;
        axis = nextAxis(axis);
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) prune(*it);
    return found;
}

void IndexImpl::collapseRoot() noexcept
{
    if (m_walks) return;
    while (!m_pRoot->isLeaf() && m_pRoot->items.empty())
    {
        const bool dropLow = m_pRoot->low->isEmptyLeaf() && !m_pRoot->high->isEmptyLeaf();
        const bool dropHigh = !dropLow && m_pRoot->high->isEmptyLeaf() && !m_pRoot->low->isEmptyLeaf();
        if (!dropLow && !dropHigh) break;
        SiNode* pKeep = dropLow ? m_pRoot->high : m_pRoot->low;
        const double mid = m_pRoot->mid;
        delete (dropLow ? m_pRoot->low : m_pRoot->high);
        delete m_pRoot;
        m_pRoot = pKeep;
        siCut(m_rootBox, m_rootAxis, mid, dropHigh);
        m_rootAxis = nextAxis(m_rootAxis);
        recomputeTolerance();
    }
}

bool IndexImpl::remove(WzSiEntity* pEntity)
{
    if (!pEntity) return false;
    std::optional<WzMutexGuard> guard;
    if (m_flags & kLockModify) guard.emplace(m_mutex);
    if (m_walks && siErase(m_deferred, pEntity)) return true;
    Extent3d box;
    const bool inRange = entityBox(pEntity, box);
    if (m_bPending)
    {
        SiList& first = inRange ? m_pendingItems : m_invalidItems;
        SiList& second = inRange ? m_invalidItems : m_pendingItems;
        return siErase(first, pEntity) || siErase(second, pEntity);
    }
    if (!inRange)
    {
        if (erase(m_invalidItems, pEntity)) return true;
        // Its extents left the range after it was placed: it must not stay
        // behind as a dangling pointer.
        exhaustiveRemove(m_pRoot, pEntity);
        return false;
    }
    if (m_rootBox.isValidExtents() && guidedRemove(pEntity, box))
    {
        collapseRoot();
        if (!m_walks && m_pRoot->isEmptyLeaf())
        {
            m_rootBox = Extent3d();
            recomputeTolerance();
        }
        return true;
    }
    // Extents changed since insertion: wherever it is in the tree, it goes.
    // One kept aside (its box out of range then, or past the growth limit)
    // is found there.
    if (exhaustiveRemove(m_pRoot, pEntity)) return false;
    return erase(m_invalidItems, pEntity);
}

void IndexImpl::reportAll(SiNode* pFrom, WzSiVisitor& visitor)
{
    std::vector<SiNode*> stack{pFrom};
    while (!stack.empty())
    {
        SiNode* p = stack.back();
        stack.pop_back();
        for (WzSiEntity* e : p->items)
            if (e) visitor.visit(e, true);
        if (!p->isLeaf())
        {
            stack.push_back(p->high);
            stack.push_back(p->low);
        }
    }
}

void IndexImpl::query(const WzSiShape& shape, WzSiVisitor& visitor)
{
    {
        std::optional<WzMutexGuard> guard;
        if (m_flags & kLockRead) guard.emplace(m_mutex);
        buildPending();
    }
    ++m_walks;
    try
    {
        walk(shape, visitor);
    }
    catch (...)
    {
        endWalk();
        throw;
    }
    endWalk();
}

void IndexImpl::walk(const WzSiShape& shape, WzSiVisitor& visitor)
{
    if (m_rootBox.isValidExtents())
    {
        struct Frame
        {
            SiNode* node;
            Extent3d box;
            int axis;
        };
        std::vector<Frame> stack;
        stack.push_back({m_pRoot, m_rootBox, m_rootAxis});
        Extent3d entityBox;
        while (!stack.empty())
        {
            Frame f = std::move(stack.back());
            stack.pop_back();
            if (!shape.intersects(f.box, m_planar, m_tol)) continue;
            if (shape.contains(f.box, m_planar, m_tol))
            {
                reportAll(f.node, visitor);
                continue;
            }
            for (WzSiEntity* e : f.node->items)
            {
                if (!e) continue;
                entityBox = Extent3d();
                if (!e->extents(entityBox) || shape.intersects(entityBox, m_planar, m_tol)) visitor.visit(e, false);
            }
            if (!f.node->isLeaf())
            {
                Extent3d lowBox = f.box, highBox = f.box;
                siCut(lowBox, f.axis, f.node->mid, true);
                siCut(highBox, f.axis, f.node->mid, false);
                const int next = nextAxis(f.axis);
                stack.push_back({f.node->high, highBox, next});
                stack.push_back({f.node->low, lowBox, next});
            }
        }
    }
    for (WzSiEntity* e : m_invalidItems)
        if (e) visitor.visit(e, false);
}

bool IndexImpl::erase(SiList& list, const WzSiEntity* pEntity) noexcept
{
    if (!m_walks) return siErase(list, pEntity);
    for (WzSiEntity*& p : list)
        if (p == pEntity)
        {
            p = nullptr;
            m_emptySlots = true;
            return true;
        }
    return false;
}

void IndexImpl::endWalk()
{
    if (--m_walks) return;
    if (!m_clearDeferred && !m_emptySlots && m_deferred.empty()) return;
    if (m_clearDeferred)
    {
        m_clearDeferred = false;
        m_emptySlots = false;
        SiList().swap(m_deferred);
        clear();
        return;
    }
    if (m_emptySlots)
    {
        std::optional<WzMutexGuard> guard;
        if (m_flags & kLockModify) guard.emplace(m_mutex);
        compact();
    }
    SiList deferred;
    deferred.swap(m_deferred);
    for (WzSiEntity* p : deferred) insert(p);
}

// Drops the slots emptied during walks, then prunes bottom-up and collapses
// the root as the removals would have.
void IndexImpl::compact()
{
    m_emptySlots = false;
    const auto dropEmpty = [](SiList& list) { list.erase(std::remove(list.begin(), list.end(), nullptr), list.end()); };
    dropEmpty(m_invalidItems);
    std::vector<std::pair<SiNode*, bool>> stack{{m_pRoot, false}};
    while (!stack.empty())
    {
        auto [pNode, childrenDone] = stack.back();
        stack.pop_back();
        if (childrenDone || pNode->isLeaf())
        {
            dropEmpty(pNode->items);
            prune(pNode);
            continue;
        }
        stack.push_back({pNode, true});
        stack.push_back({pNode->low, false});
        stack.push_back({pNode->high, false});
    }
    collapseRoot();
    if (m_pRoot->isEmptyLeaf())
    {
        m_rootBox = Extent3d();
        recomputeTolerance();
    }
}

void IndexImpl::clear()
{
    std::optional<WzMutexGuard> guard;
    if (m_flags & kLockModify) guard.emplace(m_mutex);
    if (m_walks)
    {
        // Nothing more is reported: every slot empties, the tree goes after.
        std::vector<SiNode*> stack{m_pRoot};
        while (!stack.empty())
        {
            SiNode* p = stack.back();
            stack.pop_back();
            std::fill(p->items.begin(), p->items.end(), nullptr);
            if (!p->isLeaf())
            {
                stack.push_back(p->low);
                stack.push_back(p->high);
            }
        }
        std::fill(m_invalidItems.begin(), m_invalidItems.end(), nullptr);
        m_deferred.clear();
        m_clearDeferred = true;
        return;
    }
    SiNode* pNew = new SiNode;
    siDeleteTree(m_pRoot);
    m_pRoot = pNew;
    m_rootAxis = 0;
    m_rootBox = Extent3d();
    m_invalidItems.clear();
    m_pendingItems.clear();
    m_bPending = true;
    recomputeTolerance();
}

bool IndexImpl::extents(WzGeExtents3d& box)
{
    {
        std::optional<WzMutexGuard> guard;
        if (m_flags & kLockRead) guard.emplace(m_mutex);
        buildPending();
    }
    if (!m_rootBox.isValidExtents()) return false;
    box = m_rootBox;
    return true;
}

WzGeTolerance IndexImpl::tolerance()
{
    std::optional<WzMutexGuard> guard;
    if (m_flags & kLockRead) guard.emplace(m_mutex);
    buildPending();
    return m_tol;
}

void IndexImpl::setTolerance(const WzGeTolerance& tol)
{
    std::optional<WzMutexGuard> guard;
    if (m_flags & kLockRead) guard.emplace(m_mutex);
    buildPending();
    m_tol = tol;
}
}  // namespace
}  // namespace WzSi

WzSiSpatialIndexPtr createSpatialIndex(std::uint32_t flags, std::uint32_t initialCapacity, std::uint8_t maxTreeDepth,
                                       std::uint8_t maxElementsInNode, double relativeTolerance)
{
    return WzRxObjectImpl<WzSi::IndexImpl, WzSiSpatialIndex>::createObject(flags, initialCapacity, maxTreeDepth,
                                                                           maxElementsInNode, relativeTolerance);
}
