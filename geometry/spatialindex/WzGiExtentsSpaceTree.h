#pragma once
// Extents spaces: binary trees of boxes (planar and spatial) whose leaves
// hold the indexed objects, in numbered groups. A leaf that holds more than
// its capacity of one group splits while that separates its objects and the
// tree stays under its node cap. Objects belong to their users.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "geometry/base/WzGeExtents2d.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeTolerance.h"

class WzGiExtentsSpaceObject
{
public:
    virtual ~WzGiExtentsSpaceObject() = default;
    virtual bool intersects2d(const WzGeExtents2d&) const { return false; }
    virtual bool intersects3d(const WzGeExtents3d&) const { return false; }
    virtual bool isEqual(const WzGiExtentsSpaceObject*, const WzGeTolerance&) const { return false; }

    std::int64_t index = -1;
};

class WzGiExtents3dSpacePoint : public WzGiExtentsSpaceObject
{
public:
    WzGiExtents3dSpacePoint() = default;
    explicit WzGiExtents3dSpacePoint(const WzGePoint3d& p) : position(p) {}
    // In the box widened by a fixed 1e-10.
    bool intersects3d(const WzGeExtents3d& box) const override;
    bool isEqual(const WzGiExtentsSpaceObject* pOther, const WzGeTolerance& tol) const override;

    std::set<std::int64_t> edges;  // edges ending here
    bool visited = false;
    WzGePoint3d position;
};

class WzGiExtents3dSpaceEdge : public WzGiExtentsSpaceObject
{
public:
    std::int64_t first = -1;
    std::int64_t second = -1;
    std::uint8_t used = 0;
    std::uint8_t valid = 1;
};

class WzGiExtents3dSpaceChainPolyline : public WzGiExtentsSpaceObject
{
public:
    virtual void addPoint(WzGiExtents3dSpacePoint* p) { points.push_back(p); }
    std::vector<WzGiExtents3dSpacePoint*> points;
};

// Whether the point lies in the box widened by the tolerance's point value.
bool wzExtentsContainPoint(const WzGeExtents3d& box, const WzGePoint3d& p, const WzGeTolerance& tol) noexcept;

template <class Ext, class Obj>
struct WzGiExtentsSpaceNode
{
    WzGiExtentsSpaceNode* pLeft = nullptr;
    WzGiExtentsSpaceNode* pRight = nullptr;
    WzGiExtentsSpaceNode* pParent = nullptr;
    Ext box;
    std::map<std::int32_t, std::vector<Obj*>>* pGroups = nullptr;
    std::int32_t groupCount = 0;
    std::int32_t level = 0;
    // A leaf whose split would not separate its objects waits until it holds
    // this many of one group before it tries again.
    std::size_t nextSplitTry = 0;

    bool isLeaf() const noexcept { return !pLeft; }
};

// Shared by both trees; Dim is 2 or 3.
template <class Ext, int Dim>
class WzGiExtentsSpaceTreeBase
{
public:
    using Node = WzGiExtentsSpaceNode<Ext, WzGiExtentsSpaceObject>;
    // More nodes than this and no leaf splits any more.
    static constexpr std::size_t kMaxNodes = 1u << 16;

    WzGiExtentsSpaceTreeBase(std::size_t capacity) : m_capacity(capacity) {}
    WzGiExtentsSpaceTreeBase(const WzGiExtentsSpaceTreeBase&) = delete;
    WzGiExtentsSpaceTreeBase& operator=(const WzGiExtentsSpaceTreeBase&) = delete;
    ~WzGiExtentsSpaceTreeBase() { clear(); }

    void initialize(const Ext& box, int groupCount, int levelCount);
    void clear();

    Node* root() const noexcept { return m_pRoot; }
    const std::vector<Node*>& leaves() const noexcept { return m_leaves; }
    std::size_t nodeCount() const noexcept { return m_nodes.size(); }
    const std::vector<WzGiExtentsSpaceObject*>& found() const noexcept { return m_found; }
    // The objects of one group in a leaf (null when none).
    const std::vector<WzGiExtentsSpaceObject*>* objects(const Node& leaf, int group) const;

    bool m_bSplitting = false;
    std::size_t m_capacity;

protected:
    static constexpr int kMaxLevel = Dim == 2 ? 10 : 5;
    void insertAt(Node* n, WzGiExtentsSpaceObject* p, int group, bool bSearch, const WzGeTolerance& tol);
    bool touches(const WzGiExtentsSpaceObject& p, const Ext& box) const;
    Node* newNode(Node* pParent, const Ext& box, std::int32_t level);
    // Splits along `axis`; the lower half is the left child.
    void splitNode(Node* n, int axis);
    // The leaves a full split of n makes, by their boxes.
    void splitBoxes(const Node& n, std::vector<Ext>& boxes) const;
    // Splits every node once along each axis (4 or 8 new leaves each).
    void splitLevel(std::vector<Node*>& nodes);
    void splitLeaf(Node* n);
    void removeLeaf(Node* n);

    Node* m_pRoot = nullptr;
    std::vector<Node*> m_nodes;
    std::vector<Node*> m_leaves;
    std::vector<WzGiExtentsSpaceObject*> m_found;
};

class WzGiExtents2dSpaceTree : public WzGiExtentsSpaceTreeBase<WzGeExtents2d, 2>
{
public:
    WzGiExtents2dSpaceTree() : WzGiExtentsSpaceTreeBase(10) {}
    void insert(WzGiExtentsSpaceObject* p, int group, bool bSearchEqual, const WzGeTolerance& tol);
};

class WzGiExtents3dSpaceTree : public WzGiExtentsSpaceTreeBase<WzGeExtents3d, 3>
{
public:
    WzGiExtents3dSpaceTree() : WzGiExtentsSpaceTreeBase(20) {}
    // The first equal object found (then not added), or null.
    WzGiExtentsSpaceObject* insert(WzGiExtentsSpaceObject* p, int group, bool bSearchEqual, const WzGeTolerance& tol);
};
