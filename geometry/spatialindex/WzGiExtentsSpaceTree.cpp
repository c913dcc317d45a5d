/*
 * Halves an extent into a binary tree of boxes and files object pointers, in lists keyed by group,
 * in the leaves whose boxes they touch. initialize builds an even grid of leaves and must run
 * before insert, which does nothing without a root. insertAt then walks down from the root and, if
 * splitting is on, may divide a crowded leaf and file its objects again. One level means a halving
 * along each axis, giving 4 new leaves in the plane and 8 in space. m_nodes owns the nodes, while
 * the objects are not deleted here and must outlive their use in the tree.
 */
#include "geometry/spatialindex/WzGiExtentsSpaceTree.h"

#include <algorithm>

namespace
{
// lo and hi are overloaded for both box types, so the templates below can address an axis by
// number. Here axis 0 is x and any other value is y.
double lo(const WzGeExtents2d& e, int axis) noexcept
{
    return axis == 0 ? e.minPoint().x : e.minPoint().y;
}
double hi(const WzGeExtents2d& e, int axis) noexcept
{
    return axis == 0 ? e.maxPoint().x : e.maxPoint().y;
}
double lo(const WzGeExtents3d& e, int axis) noexcept
{
    return axis == 0 ? e.minPoint().x : axis == 1 ? e.minPoint().y : e.minPoint().z;
}
double hi(const WzGeExtents3d& e, int axis) noexcept
{
    return axis == 0 ? e.maxPoint().x : axis == 1 ? e.maxPoint().y : e.maxPoint().z;
}

// The box with one axis limited to [a, b].
WzGeExtents2d limited(const WzGeExtents2d& e, int axis, double a, double b) noexcept
{
    // Limiting the box (0,0)-(8,4) on axis 0 to [0, 4] gives (0,0)-(4,4); the other axis is kept.
    WzGePoint2d mn = e.minPoint(), mx = e.maxPoint();
    (axis == 0 ? mn.x : mn.y) = a;
    (axis == 0 ? mx.x : mx.y) = b;
    return WzGeExtents2d(mn, mx);
}
WzGeExtents3d limited(const WzGeExtents3d& e, int axis, double a, double b) noexcept
{
    WzGePoint3d mn = e.minPoint(), mx = e.maxPoint();
    (axis == 0 ? mn.x : axis == 1 ? mn.y : mn.z) = a;
    (axis == 0 ? mx.x : axis == 1 ? mx.y : mx.z) = b;
    return WzGeExtents3d(mn, mx);
}
}  // namespace

bool WzGiExtents3dSpacePoint::intersects3d(const WzGeExtents3d& b) const
{
    // The small tolerance lets a point on a face shared by two boxes count as inside both, so
    // rounding cannot drop it between them.
    return wzExtentsContainPoint(b, position, WzGeTolerance(1e-10, 1e-10));
}

bool WzGiExtents3dSpacePoint::isEqual(const WzGiExtentsSpaceObject* pOther, const WzGeTolerance& tol) const
{
    // The cast yields null for a null pointer or another kind of object, and both then compare as
    // not equal.
    const auto* q = dynamic_cast<const WzGiExtents3dSpacePoint*>(pOther);
    return q && position.isEqualTo(q->position, tol);
}

bool wzExtentsContainPoint(const WzGeExtents3d& b, const WzGePoint3d& p, const WzGeTolerance& tol) noexcept
{
    const double t = tol.pointValue;
    // The limits are inclusive and widened by t: with x from 0 to 4 and t = 0.1, x = 4.05 is
    // inside. A NaN coordinate fails.
    return p.x >= b.minPoint().x - t && p.x <= b.maxPoint().x + t && p.y >= b.minPoint().y - t &&
           p.y <= b.maxPoint().y + t && p.z >= b.minPoint().z - t && p.z <= b.maxPoint().z + t;
}

template <class Ext, int Dim>
typename WzGiExtentsSpaceTreeBase<Ext, Dim>::Node* WzGiExtentsSpaceTreeBase<Ext, Dim>::newNode(Node* pParent,
                                                                                             const Ext& box,
                                                                                             std::int32_t level)
{
    Node* n = new Node();
    n->pParent = pParent;
    n->box = box;
    n->level = level;
    n->groupCount = pParent ? pParent->groupCount : 0;
    // Until push_back succeeds nothing else owns the node, so a failed allocation there would leak
    // it.
    try
    {
        m_nodes.push_back(n);
    }
    catch (...)
    {
        delete n;
        throw;
    }
    return n;
}

template <class Ext, int Dim>
void WzGiExtentsSpaceTreeBase<Ext, Dim>::clear()
{
    // m_nodes holds inner nodes as well as leaves, so no walk down the tree is needed. Node
    // pointers and list pointers obtained earlier are invalid afterwards.
    for (Node* n : m_nodes)
    {
        delete n->pGroups;
        delete n;
    }
    m_nodes.clear();
    m_leaves.clear();
    m_found.clear();
    m_pRoot = nullptr;
}

template <class Ext, int Dim>
void WzGiExtentsSpaceTreeBase<Ext, Dim>::splitNode(Node* n, int axis)
{
    const double a = lo(n->box, axis);
    const double b = hi(n->box, axis);
    // Both halves include the middle plane, so there is no gap, and an object lying on it is filed
    // on both sides.
    const double m = (a + b) / 2;
    // Axis 1 is the last one halved in both dimensions, so the level rises only when a full round
    // is done. In the plane, the root and its x halves have level 0 and the four quarters level 1.
    const std::int32_t level = n->level + (axis == 1 ? 1 : 0);
    n->pLeft = newNode(n, limited(n->box, axis, a, m), level);
    n->pRight = newNode(n, limited(n->box, axis, m, b), level);
}

template <class Ext, int Dim>
void WzGiExtentsSpaceTreeBase<Ext, Dim>::initialize(const Ext& box, int groupCount, int levelCount)
{
    clear();
    m_pRoot = newNode(nullptr, box, 0);
    // Must be set before the splitting below, because newNode copies the count from the parent.
    m_pRoot->groupCount = std::max(groupCount, 0);
    // If kMaxLevel allows 2 levels, a planar tree gets 16 leaves and a spatial one 64. A count of
    // zero or less leaves the root as the only leaf.
    const int levels = std::clamp(levelCount, 0, kMaxLevel);
    std::vector<Node*> current{m_pRoot};
    for (int l = 0; l < levels; ++l) splitLevel(current);
    m_leaves = current;
}

template <class Ext, int Dim>
void WzGiExtentsSpaceTreeBase<Ext, Dim>::splitLevel(std::vector<Node*>& nodes)
{
    // Planar: x, then y; spatial: z, x, then y.
    const int axes2[2] = {0, 1};
    const int axes3[3] = {2, 0, 1};
    // Each pass doubles the list and replaces the nodes by their children, so the caller ends up
    // with only the lowest new nodes.
    for (int k = 0; k < Dim; ++k)
    {
        const int axis = Dim == 2 ? axes2[k] : axes3[k];
        std::vector<Node*> next;
        for (Node* n : nodes)
        {
            splitNode(n, axis);
            next.push_back(n->pLeft);
            next.push_back(n->pRight);
        }
        nodes.swap(next);
    }
}

template <class Ext, int Dim>
bool WzGiExtentsSpaceTreeBase<Ext, Dim>::touches(const WzGiExtentsSpaceObject& p, const Ext& box) const
{
    if constexpr (Dim == 2) return p.intersects2d(box);
    else return p.intersects3d(box);
}

// Null means that the leaf has no list for this group. The returned list lives in the leaf's map,
// so it is gone once the leaf is split or the tree cleared.
template <class Ext, int Dim>
const std::vector<WzGiExtentsSpaceObject*>* WzGiExtentsSpaceTreeBase<Ext, Dim>::objects(const Node& leaf,
                                                                                       int group) const
{
    if (!leaf.pGroups) return nullptr;
    auto it = leaf.pGroups->find(group);
    return it == leaf.pGroups->end() ? nullptr : &it->second;
}

template <class Ext, int Dim>
void WzGiExtentsSpaceTreeBase<Ext, Dim>::splitBoxes(const Node& n, std::vector<Ext>& boxes) const
{
    // Divides a box as splitLevel divides a node, but creates no nodes, so insertAt can try out a
    // split first. The two must stay in step, or the trial would judge boxes that the split does
    // not produce.
    boxes.assign(1, n.box);
    const int axes2[2] = {0, 1};
    const int axes3[3] = {2, 0, 1};
    for (int k = 0; k < Dim; ++k)
    {
        const int axis = Dim == 2 ? axes2[k] : axes3[k];
        std::vector<Ext> next;
        for (const Ext& b : boxes)
        {
            const double a = lo(b, axis), c = hi(b, axis), m = (a + c) / 2;
            next.push_back(limited(b, axis, a, m));
            next.push_back(limited(b, axis, m, c));
        }
        boxes.swap(next);
    }
}

template <class Ext, int Dim>
void WzGiExtentsSpaceTreeBase<Ext, Dim>::removeLeaf(Node* n)
{
    auto it = std::find(m_leaves.begin(), m_leaves.end(), n);
    if (it != m_leaves.end()) m_leaves.erase(it);
}

// Needs a leaf that already has its group map. The new leaves go to the end of m_leaves, so leaf
// order changes with each split.
template <class Ext, int Dim>
void WzGiExtentsSpaceTreeBase<Ext, Dim>::splitLeaf(Node* n)
{
    removeLeaf(n);
    std::vector<Node*> current{n};
    splitLevel(current);
    for (Node* c : current) m_leaves.push_back(c);
    std::map<std::int32_t, std::vector<WzGiExtentsSpaceObject*>>* pGroups = n->pGroups;
    // Detached before the objects are filed again: an inner node keeps no lists, and clear must
    // not delete the map a second time if an exception ends the loop.
    n->pGroups = nullptr;
    const WzGeTolerance tol;
    try
    {
        for (auto& [group, list] : *pGroups)
            for (WzGiExtentsSpaceObject* p : list)
            {
                // No search for equals here, since these objects were accepted earlier. Filing
                // them can split the new leaves in turn, which ends at kMaxLevel at the latest.
                insertAt(n->pLeft, p, group, false, tol);
                insertAt(n->pRight, p, group, false, tol);
            }
    }
    catch (...)
    {
        delete pGroups;
        throw;
    }
    delete pGroups;
}

template <class Ext, int Dim>
void WzGiExtentsSpaceTreeBase<Ext, Dim>::insertAt(Node* n, WzGiExtentsSpaceObject* p, int group, bool bSearch,
                                                  const WzGeTolerance& tol)
{
    if (!touches(*p, n->box)) return;
    if (!n->isLeaf())
    {
        // Both children are tried, because an object can reach across the middle plane and then
        // belongs to leaves on both sides.
        insertAt(n->pLeft, p, group, bSearch, tol);
        insertAt(n->pRight, p, group, bSearch, tol);
        return;
    }
    if (!n->pGroups) n->pGroups = new std::map<std::int32_t, std::vector<WzGiExtentsSpaceObject*>>();
    std::vector<WzGiExtentsSpaceObject*>& list = (*n->pGroups)[group];
    // An equal object already in this leaf's list is noted in m_found and p is not added here.
    // Each leaf decides this from its own list.
    if (bSearch)
        for (WzGiExtentsSpaceObject* q : list)
            if (q->isEqual(p, tol))
            {
                m_found.push_back(q);
                return;
            }
    list.push_back(p);
    // The capacity applies to one group's list, not to the whole leaf: with a capacity of 10, the
    // eleventh object of a group makes the leaf a candidate.
    if (!m_bSplitting || list.size() <= m_capacity || n->level >= kMaxLevel) return;
    // A planar split adds 2 + 4 = 6 nodes and a spatial one 2 + 4 + 8 = 14; the reserve of 8 or 16
    // covers both.
    if (list.size() < n->nextSplitTry || m_nodes.size() + 2 * (1u << Dim) > kMaxNodes) return;
    // Split only when some new leaf would hold fewer of the group's objects:
    // objects straddling the whole leaf would otherwise be copied into every
    // new leaf, level after level.
    std::vector<Ext> boxes;
    splitBoxes(*n, boxes);
    bool bSeparates = false;
    for (const Ext& b : boxes)
    {
        std::size_t k = 0;
        for (WzGiExtentsSpaceObject* q : list)
            if (touches(*q, b)) ++k;
        // One box missing at least one object is enough; the remaining boxes need no count.
        if (k < list.size())
        {
            bSeparates = true;
            break;
        }
    }
    if (!bSeparates)
    {
        // Puts off the next trial until the list has doubled, so a list of 20 that cannot be
        // separated is tried again at 40, not on each insertion. The threshold belongs to the leaf
        // and so applies to all its groups.
        n->nextSplitTry = 2 * list.size();
        return;
    }
    // This deletes the map that holds list, so list must not be used after the call.
    splitLeaf(n);
}

// The template bodies are in this source file, so other files can link only against the two
// instantiations made here.
template class WzGiExtentsSpaceTreeBase<WzGeExtents2d, 2>;
template class WzGiExtentsSpaceTreeBase<WzGeExtents3d, 3>;

void WzGiExtents2dSpaceTree::insert(WzGiExtentsSpaceObject* p, int group, bool bSearchEqual, const WzGeTolerance& tol)
{
    if (!m_pRoot || !p) return;
    insertAt(m_pRoot, p, group, bSearchEqual, tol);
}

WzGiExtentsSpaceObject* WzGiExtents3dSpaceTree::insert(WzGiExtentsSpaceObject* p, int group, bool bSearchEqual,
                                                       const WzGeTolerance& tol)
{
    // m_found is shared by the whole walk; clearing it first keeps an earlier call's matches out
    // of this result.
    m_found.clear();
    if (!m_pRoot || !p) return nullptr;
    insertAt(m_pRoot, p, group, bSearchEqual, tol);
    // With several matches, the one from the leaf visited first is returned, left children before
    // right. Null means no equal object was met, which is also the result when bSearchEqual is
    // false.
    return m_found.empty() ? nullptr : m_found.front();
}
