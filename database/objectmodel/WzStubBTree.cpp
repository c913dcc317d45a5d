#include "database/objectmodel/WzStubBTree.h"

#include <limits>

#include "database/objectmodel/WzDbStub.h"
#include "runtime/errors/WzError.h"

namespace
{
std::uint64_t keyOf(const WzDbStub* pStub) noexcept
{
    return pStub->handle().value();
}

// Number of the last key below the handle (0 when none is below); key p+1,
// when it exists, is the first key not below it.
int positionIn(const WzStubBTree::Node* pNode, std::uint64_t handle) noexcept
{
    // Halving: every key read is a stub elsewhere in memory.
    int lo = 0, hi = pNode->n;
    while (lo < hi)
    {
        const int mid = (lo + hi + 1) / 2;
        if (keyOf(pNode->keys[mid]) < handle)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}
} // namespace

WzStubBTree::WzStubBTree(std::shared_ptr<WzDbStubFactory> pFactory) : m_pFactory(std::move(pFactory)) {}

WzStubBTree::~WzStubBTree()
{
    destroyAll(m_pFactory.get());
    for (Node* pSpare : m_spares)
        delete pSpare;
    m_pFactory.reset();
}

WzDbStub* WzStubBTree::find(std::uint64_t handle) const noexcept
{
    std::atomic<WzDbStub*>& recent = m_recent[(handle ^ (handle >> 9)) % kRecentSlots];
    // Acquire and release: a stub taken from a slot another thread filled is
    // seen whole (free on x86).
    if (WzDbStub* pRecent = recent.load(std::memory_order_acquire); pRecent && keyOf(pRecent) == handle)
        return pRecent;
    // A read adds its handles in increasing order, asking first for each.
    if (handle > m_nLargestHandle)
        return nullptr;
    const Node* pNode = m_pRoot;
    while (pNode)
    {
        const int p = positionIn(pNode, handle);
        if (p < pNode->n && keyOf(pNode->keys[p + 1]) == handle)
        {
            recent.store(pNode->keys[p + 1], std::memory_order_release);
            return pNode->keys[p + 1];
        }
        pNode = pNode->children[p];
    }
    return nullptr;
}

void WzStubBTree::clearRecent() noexcept
{
    for (std::atomic<WzDbStub*>& slot : m_recent)
        slot.store(nullptr, std::memory_order_relaxed);
}

void WzStubBTree::reserveSpares()
{
    // One split per level and a new root at most: making the nodes first means
    // a failed allocation leaves the tree as it was.
    std::size_t needed = 1;
    for (const Node* pNode = m_pRoot; pNode; pNode = pNode->children[0])
        ++needed;
    m_spares.reserve(needed);
    while (m_spares.size() < needed)
        m_spares.push_back(new Node());
}

WzStubBTree::Node* WzStubBTree::takeSpare() noexcept
{
    Node* pNode = m_spares.back();
    m_spares.pop_back();
    return pNode;
}

WzStubBTree::InsertResult WzStubBTree::insertInto(Node* pNode, std::uint64_t handle, WzDbStub*& rKey,
                                                  Node*& rRight, bool appending) noexcept
{
    // A handle past the largest goes after every key of every node on the way
    // (as does a key a split below sends up): no search.
    int p = appending ? pNode->n : positionIn(pNode, handle);
    if (!appending && p < pNode->n && keyOf(pNode->keys[p + 1]) == handle)
        return InsertResult::kPresent;

    if (Node* pChild = pNode->children[p])
    {
        const InsertResult result = insertInto(pChild, handle, rKey, rRight, appending);
        if (result != InsertResult::kSplit)
            return result;
        p = appending ? pNode->n : positionIn(pNode, keyOf(rKey));
    }

    if (pNode->n < kMaxKeys)
    {
        for (int i = pNode->n; i > p; --i)
        {
            pNode->keys[i + 1] = pNode->keys[i];
            pNode->children[i + 1] = pNode->children[i];
        }
        pNode->keys[p + 1] = rKey;
        pNode->children[p + 1] = rRight;
        ++pNode->n;
        return InsertResult::kInserted;
    }

    // Split: the 23 keys in order, each with its right child; the first 11
    // stay, the 12th moves up, the last 11 go to the new right node.
    WzDbStub* keys[kMaxKeys + 2];
    Node* children[kMaxKeys + 2];
    children[0] = pNode->children[0];
    for (int i = 1, j = 1; i <= kMaxKeys + 1; ++i)
    {
        if (i == p + 1)
        {
            keys[i] = rKey;
            children[i] = rRight;
        }
        else
        {
            keys[i] = pNode->keys[j];
            children[i] = pNode->children[j];
            ++j;
        }
    }
    Node* pRight = takeSpare();
    *pRight = Node();
    *pNode = Node();
    pNode->n = kHalfKeys;
    pNode->children[0] = children[0];
    for (int i = 1; i <= kHalfKeys; ++i)
    {
        pNode->keys[i] = keys[i];
        pNode->children[i] = children[i];
    }
    pRight->n = kHalfKeys;
    pRight->children[0] = children[kHalfKeys + 1];
    for (int i = 1; i <= kHalfKeys; ++i)
    {
        pRight->keys[i] = keys[kHalfKeys + 1 + i];
        pRight->children[i] = children[kHalfKeys + 1 + i];
    }
    rKey = keys[kHalfKeys + 1];
    rRight = pRight;
    return InsertResult::kSplit;
}

bool WzStubBTree::insert(WzDbStub* pStub)
{
    if (!pStub)
        throw WzError(eInvalidInput);
    reserveSpares();
    WzDbStub* pKey = pStub;
    Node* pRight = nullptr;
    InsertResult result = InsertResult::kSplit;
    if (m_pRoot)
        result = insertInto(m_pRoot, keyOf(pStub), pKey, pRight, keyOf(pStub) > m_nLargestHandle);
    if (result == InsertResult::kPresent)
        return false;
    if (keyOf(pStub) > m_nLargestHandle)
        m_nLargestHandle = keyOf(pStub);
    if (result == InsertResult::kSplit)
    {
        Node* pRoot = takeSpare();
        *pRoot = Node();
        pRoot->n = 1;
        pRoot->keys[1] = pKey;
        pRoot->children[0] = m_pRoot;
        pRoot->children[1] = pRight;
        m_pRoot = pRoot;
    }
    return true;
}

WzDbStub* WzStubBTree::addStub(WzDbDatabase* pDatabase, WzDbHandle handle)
{
    WzDbStub* pStub = m_pFactory->newStub(pDatabase, handle);
    bool inserted = false;
    try
    {
        inserted = insert(pStub);
    }
    catch (...)
    {
        freeStub(pStub);
        throw;
    }
    if (!inserted)
    {
        freeStub(pStub);
        throw WzError(eHandleAlreadyExists);
    }
    ++m_nCount;
    if (m_nSeed <= handle.value())
        m_nSeed = handle.value() == std::numeric_limits<std::uint64_t>::max() ? handle.value() : handle.value() + 1;
    return pStub;
}

void WzStubBTree::destroyAll(WzDbStubFactory* pFactory) noexcept
{
    if (!m_pRoot)
        return;
    clearRecent();
    m_nLargestHandle = 0;
    // Breadth first through a list of nodes; no recursion.
    std::vector<Node*> queue;
    try
    {
        queue.push_back(m_pRoot);
        for (std::size_t i = 0; i < queue.size(); ++i)
        {
            Node* pNode = queue[i];
            if (pNode->children[0])
                queue.push_back(pNode->children[0]);
            for (int k = 1; k <= pNode->n; ++k)
            {
                if (pNode->children[k])
                    queue.push_back(pNode->children[k]);
            }
        }
    }
    catch (...)
    {
        // Out of memory for the list: fall back to a depth-first walk that
        // needs no storage beyond the call stack (the tree is shallow).
        destroyNode(m_pRoot, pFactory);
        m_pRoot = nullptr;
        return;
    }
    for (Node* pNode : queue)
    {
        for (int k = 1; k <= pNode->n; ++k)
        {
            if (pFactory)
                pFactory->freeStub(pNode->keys[k]);
        }
        delete pNode;
    }
    m_pRoot = nullptr;
}

void WzStubBTree::destroyNode(Node* pNode, WzDbStubFactory* pFactory) noexcept
{
    if (!pNode)
        return;
    for (int k = 0; k <= pNode->n; ++k)
        destroyNode(pNode->children[k], pFactory);
    for (int k = 1; k <= pNode->n; ++k)
    {
        if (pFactory)
            pFactory->freeStub(pNode->keys[k]);
    }
    delete pNode;
}

void WzStubBTree::freeStub(WzDbStub* pStub) noexcept
{
    if (pStub && m_pFactory)
        m_pFactory->freeStub(pStub);
}

void WzStubBTree::Iterator::start(const WzStubBTree& tree)
{
    m_stack.clear();
    m_pNode = tree.m_pRoot;
    m_index = 0;
    while (m_pNode && m_pNode->children[0])
    {
        m_stack.emplace_back(m_pNode, 0);
        m_pNode = m_pNode->children[0];
    }
}

WzDbStub* WzStubBTree::Iterator::current() const noexcept
{
    if (!m_pNode || m_index >= m_pNode->n)
        return nullptr;
    return m_pNode->keys[m_index + 1];
}

bool WzStubBTree::Iterator::done() const noexcept
{
    return !m_pNode || m_index >= m_pNode->n;
}

void WzStubBTree::Iterator::step()
{
    if (done())
        return;
    ++m_index;
    if (Node* pChild = m_pNode->children[m_index])
    {
        m_stack.emplace_back(m_pNode, m_index);
        m_pNode = pChild;
        m_index = 0;
        while (m_pNode->children[0])
        {
            m_stack.emplace_back(m_pNode, 0);
            m_pNode = m_pNode->children[0];
        }
        return;
    }
    while (m_index >= m_pNode->n && !m_stack.empty())
    {
        m_pNode = m_stack.back().first;
        m_index = m_stack.back().second;
        m_stack.pop_back();
    }
}
