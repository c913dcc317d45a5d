/*
 * Tracks the free gaps of a page list by size and places new pages at its end or inside a gap.
 * gapsTree() fills the tree from the list, a caller picks a node, for instance with findFit(), and
 * addPage() uses it up. Tree nodes and m_pageByNumber both refer to pages by index, so an
 * insertion into the list has to shift both.
 */
#include "fileio/paged/WzDwgGapsTree.h"

#include "fileio/paged/WzDwgR18FileController.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

namespace IncSaveNamespace
{
GapsTree::~GapsTree()
{
    // All nodes are gathered before the first is deleted, so no link is read from freed memory.
    std::vector<Node*> nodes;
    collect(nodes);
    for (Node* p : nodes) delete p;
}

void GapsTree::collect(std::vector<Node*>& nodes) const
{
    // The explicit stack keeps call depth constant even when the unbalanced tree has degenerated
    // into a list. Nodes are added to the caller's vector, which is not cleared first.
    std::vector<Node*> stack;
    if (m_pRoot) stack.push_back(m_pRoot);
    while (!stack.empty())
    {
        Node* p = stack.back();
        stack.pop_back();
        nodes.push_back(p);
        if (p->m_pLeft) stack.push_back(p->m_pLeft);
        if (p->m_pRight) stack.push_back(p->m_pRight);
    }
}

GapsTree::Node* GapsTree::insert(std::uint32_t size, std::size_t position)
{
    Node* pNode = new Node;
    pNode->m_size = size;
    pNode->m_position = position;
    if (!m_pRoot)
        m_pRoot = pNode;
    else
    {
        Node* p = m_pRoot;
        for (;;)
        {
            // A reference to the child link itself, so assigning to it below attaches the new
            // node.
            Node*& next = size < p->m_size ? p->m_pLeft : p->m_pRight;
            if (!next)
            {
                next = pNode;
                pNode->m_pParent = p;
                break;
            }
            p = next;
        }
    }
    ++m_count;
    m_pLast = pNode;
    return pNode;
}

void GapsTree::remove(Node* pNode)
{
    if (!pNode) return;
    Node* pReplacement = nullptr;
    if (pNode->m_pRight)
    {
        pReplacement = pNode->m_pRight;
        if (pNode->m_pLeft)
        {
            Node* pLeftmost = pReplacement;
            while (pLeftmost->m_pLeft) pLeftmost = pLeftmost->m_pLeft;
            // Everything in the left subtree is smaller than the removed node, and everything on
            // the right is at least as large, so the order holds. Removing 50 with left child 30
            // and right child 80, whose own left child is 60, hangs 30 under 60.
            pLeftmost->m_pLeft = pNode->m_pLeft;
            pNode->m_pLeft->m_pParent = pLeftmost;
        }
    }
    else
        pReplacement = pNode->m_pLeft;
    Node* pParent = pNode->m_pParent;
    if (pReplacement) pReplacement->m_pParent = pParent;
    if (!pParent)
        m_pRoot = pReplacement;
    else if (pParent->m_pLeft == pNode)
        pParent->m_pLeft = pReplacement;
    else
        pParent->m_pRight = pReplacement;
    // lastInserted() must not hand out a freed node.
    if (m_pLast == pNode) m_pLast = nullptr;
    --m_count;
    delete pNode;
}

GapsTree::Node* GapsTree::findFit(std::uint32_t size) const
{
    // Sizes never fall along the right links, so the first fit is the smallest on that path. With
    // root 50, left 30 and right 80, a request for 60 gives 80, and one for 20 gives 50, not 30.
    for (Node* p = m_pRoot; p; p = p->m_pRight)
        if (p->m_size >= size) return p;
    return nullptr;
}
} // namespace IncSaveNamespace

WzDwgR18FileStructure::WzDwgR18FileStructure(std::shared_ptr<WzDwgR18FileInfo> pInfo) : m_pInfo(std::move(pInfo))
{
    // The other methods use m_pInfo without testing it and rely on this check.
    if (!m_pInfo) throw WzError(eInvalidInput);
}

WzDwgR18FileStructure::~WzDwgR18FileStructure() = default;

IncSaveNamespace::GapsTree& WzDwgR18FileStructure::gapsTree()
{
    if (!m_pGaps)
    {
        m_pGaps = std::make_unique<IncSaveNamespace::GapsTree>();
        const auto& pages = m_pInfo->m_pages;
        // Positions are recorded once, so after this the list must change through addPage() to
        // keep them valid.
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i].isGap()) m_pGaps->insert(pages[i].m_size, i);
    }
    return *m_pGaps;
}

std::int32_t WzDwgR18FileStructure::addPage(std::uint32_t size, std::int64_t address,
                                            IncSaveNamespace::GapsTree::Node* pGap)
{
    WzDwgR18FileHeader& header = m_pInfo->m_header;
    auto& pages = m_pInfo->m_pages;
    if (header.m_pageArraySize == INT32_MAX) throw WzError(eOutOfRange);
    const std::int32_t number = ++header.m_pageArraySize;
    IncSaveNamespace::PagesMapEntry page;
    page.m_pageNumber = number;
    page.m_size = size;
    page.m_address = address;
    if (!pGap)
    {
        // Appending shifts no entry, so the tree needs no update.
        pages.push_back(page);
        m_pInfo->m_pageByNumber[number] = pages.size() - 1;
        return number;
    }
    IncSaveNamespace::GapsTree& tree = gapsTree();
    // Both the position and the gap entry are copied out, because remove() frees pGap and the new
    // page overwrites the entry.
    const std::size_t position = pGap->m_position;
    if (position >= pages.size() || !pages[position].isGap()) throw WzError(eInvalidInput);
    const IncSaveNamespace::PagesMapEntry gap = pages[position];
    // The first test makes the difference non-negative before it is cast, and the 64-bit sum
    // cannot wrap as a 32-bit one could.
    if (address < gap.m_address || std::uint64_t(address - gap.m_address) + size > gap.m_size)
        throw WzError(eInvalidInput);
    tree.remove(pGap);
    pages[position] = page;
    m_pInfo->m_pageByNumber[number] = position;
    const std::int64_t gapEnd = gap.m_address + std::int64_t(gap.m_size);
    const std::int64_t pageEnd = address + std::int64_t(size);
    // A page of 100 at the start of a gap at 1000 with size 300 leaves a gap of 200 at 1100. An
    // exact fit leaves none.
    if (pageEnd < gapEnd)
    {
        IncSaveNamespace::PagesMapEntry rest;
        rest.m_pageNumber = -(++header.m_gapCount);
        rest.m_size = std::uint32_t(gapEnd - pageEnd);
        rest.m_address = pageEnd;
        pages.insert(pages.begin() + std::ptrdiff_t(position + 1), rest);
        // Entries after the new gap moved one place on.
        for (auto& entry : m_pInfo->m_pageByNumber)
            if (entry.second > position) ++entry.second;
        // Existing nodes are shifted before the new gap is inserted; in the reverse order its
        // position, already final, would be raised too.
        std::vector<IncSaveNamespace::GapsTree::Node*> nodes;
        tree.collect(nodes);
        for (auto* pNode : nodes)
            if (pNode->m_position > position) ++pNode->m_position;
        tree.insert(rest.m_size, position + 1);
    }
    return number;
}

std::uint64_t WzDwgR18FileStructure::padToMultiple(WzStreamBuf* pStream, std::uint32_t blockSize,
                                                   const std::vector<std::uint8_t>& fill)
{
    if (!pStream || blockSize == 0) throw WzError(eInvalidInput);
    const std::uint64_t position = pStream->position();
    const std::uint64_t rest = position % blockSize;
    // An aligned position returns before the fill is examined, so an empty fill is an error only
    // when padding is needed.
    if (rest == 0) return position;
    std::uint64_t n = blockSize - rest;
    if (fill.empty()) throw WzError(eInvalidInput);
    // At position 70 with block size 32, 26 bytes are due; a fill of 10 bytes is written as 10, 10
    // and 6, ending at 96.
    while (n > 0)
    {
        const std::uint32_t chunk = std::uint32_t(std::min<std::uint64_t>(n, fill.size()));
        pStream->writeBytes(fill.data(), chunk);
        n -= chunk;
    }
    return pStream->position();
}
