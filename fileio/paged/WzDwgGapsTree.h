#pragma once
// The free pages ("gaps") of a 2004-layout file as a search tree by size, and
// the page allocation a writer would make with it. Reading never searches
// the tree: the gaps stay in the page list, and the tree is built from it on
// the first write-side use. Every walk is a loop; the tree is freed without
// recursion.

#include <cstdint>
#include <memory>
#include <vector>

class WzStreamBuf;
class WzDwgR18FileInfo;

namespace IncSaveNamespace
{
// An unbalanced search tree: smaller keys go left, equal and larger right.
class GapsTree
{
public:
    struct Node
    {
        std::uint32_t m_size = 0;
        std::size_t m_position = 0;  // in the page list
        Node* m_pLeft = nullptr;
        Node* m_pRight = nullptr;
        Node* m_pParent = nullptr;
    };

    GapsTree() = default;
    ~GapsTree();
    GapsTree(const GapsTree&) = delete;
    GapsTree& operator=(const GapsTree&) = delete;

    Node* insert(std::uint32_t size, std::size_t position);
    // A node with a right child is replaced by it (its left subtree hung under
    // the leftmost node of the right subtree); with only a left child by that
    // child; a leaf is unlinked. The node is freed.
    void remove(Node* pNode);
    // Follows right links only from the root: the first node whose size is at
    // least `size`; null when none (left subtrees are not searched).
    Node* findFit(std::uint32_t size) const;
    Node* root() const noexcept { return m_pRoot; }
    Node* lastInserted() const noexcept { return m_pLast; }
    std::size_t count() const noexcept { return m_count; }
    // Every node, in no particular order.
    void collect(std::vector<Node*>& nodes) const;

private:
    Node* m_pRoot = nullptr;
    Node* m_pLast = nullptr;
    std::size_t m_count = 0;
};
} // namespace IncSaveNamespace

// The write side of the page list of a 2004-layout file.
class WzDwgR18FileStructure
{
public:
    explicit WzDwgR18FileStructure(std::shared_ptr<WzDwgR18FileInfo> pInfo);
    ~WzDwgR18FileStructure();

    // The tree of the page list's gaps, built on first use.
    IncSaveNamespace::GapsTree& gapsTree();
    // A new page of the size at the address: the highest page number grows
    // by one and numbers it. Without a gap it is appended; with one it takes
    // the gap's place, and the rest of the gap after the page becomes a new
    // gap (numbered -(gap count + 1)) after it. Returns the page's number.
    std::int32_t addPage(std::uint32_t size, std::int64_t address, IncSaveNamespace::GapsTree::Node* pGap);
    // Writes fill bytes (repeated as needed) up to the next multiple of the
    // block size; returns the position.
    static std::uint64_t padToMultiple(WzStreamBuf* pStream, std::uint32_t blockSize,
                                       const std::vector<std::uint8_t>& fill);

    WzDwgR18FileInfo& info() const noexcept { return *m_pInfo; }

private:
    std::shared_ptr<WzDwgR18FileInfo> m_pInfo;
    std::unique_ptr<IncSaveNamespace::GapsTree> m_pGaps;
};
