#pragma once
// The result tree of the sweep-line clipper: one node per result polygon,
// each holding its contour as a clip chain, nested by containment under a
// root that owns every node.

#include "geometry/clip/HvClipContext.h"

namespace HvClip
{
struct PolyNode;

struct PolyChildLink : PoolTail<PolyChildLink>
{
    PolyNode* pNode = nullptr;
    PolyChildLink* m_pNext = nullptr;
    PolyChildLink* m_pPrev = nullptr;

    void onRelease() noexcept
    {
        pNode = nullptr;
        m_pNext = m_pPrev = nullptr;
    }
};

struct PolyChildList
{
    PolyChildLink* pFirst = nullptr;
    PolyChildLink* pLast = nullptr;

    bool empty() const noexcept { return !pFirst; }
    int size() const noexcept;
    void append(PolyChildLink* p) noexcept;
    void unlink(PolyChildLink* p) noexcept;
    void releaseAll();
};

struct PolyNode : PoolTail<PolyNode>
{
    int index = 0;
    bool isOpen = false;
    ClipChain contour;  // not pooled; its vertices are
    PolyChildList children;
    PolyNode* pParent = nullptr;
    PolyNode* m_pAllNext = nullptr;  // the tree's list of its nodes

    PolyNode() = default;
    PolyNode(const PolyNode&) = delete;
    PolyNode& operator=(const PolyNode&) = delete;
    virtual ~PolyNode() = default;

    void onRelease();
    void addChild(PolyChildLink* pLink) noexcept;
    // Top-level polygons are not holes, their holes are, islands are not.
    bool isHole() const noexcept;
};

class PolyTree : public PolyNode
{
public:
    explicit PolyTree(ClipContext* pContext) noexcept : m_pContext(pContext) {}
    ~PolyTree() override;

    ClipContext* context() const noexcept { return m_pContext; }
    // Releases every node and child link to the context's pools.
    void clear();
    int nodeCount() const noexcept;
    PolyNode* newNode();
    PolyNode* firstNode() const noexcept { return m_pAllFirst; }

private:
    ClipContext* m_pContext;
    PolyNode* m_pAllFirst = nullptr;
    PolyNode* m_pAllLast = nullptr;
};

// Moves the tree's nodes to `out` in the order outer polygon, its holes, then
// what lies in each hole; links of nodes without a contour go back to the pool.
void collectContours(PolyNode& node, PolyChildList& out);
// The tree's contours as clip chains (hole flag from the nesting), in the
// order of collectContours; the tree is left empty of children.
void treeToChains(PolyTree& tree, ClipChainList& out);
}  // namespace HvClip
