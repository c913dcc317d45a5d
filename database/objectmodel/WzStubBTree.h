#pragma once
// The database's handle tree: every id stub of a database, ordered by its
// handle as an unsigned 64-bit value. Lookups are one descent through wide
// nodes; stubs are only ever added, and leave the tree when it is destroyed,
// freed through the stub factory the tree shares with its database.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/values/WzDbHandle.h"

class WzDbStub;
class WzDbStubFactory;
class WzDbDatabase;

class WzStubBTree
{
public:
    static constexpr int kMaxKeys = 22;
    static constexpr int kHalfKeys = kMaxKeys / 2;

    struct Node
    {
        std::int32_t n = 0;
        // Keys 1..n are in use (index 0 stays null); child i holds the handles
        // between key i and key i+1.
        WzDbStub* keys[kMaxKeys + 1] = {};
        Node* children[kMaxKeys + 1] = {};
    };

    // Walks the stubs in increasing handle order. Safe on an empty tree: it is
    // done at once and its current stub is null.
    class Iterator
    {
    public:
        void start(const WzStubBTree& tree);
        WzDbStub* current() const noexcept;
        bool done() const noexcept;
        void step();

    private:
        Node* m_pNode = nullptr;
        std::int32_t m_index = 0;
        std::vector<std::pair<Node*, std::int32_t>> m_stack;
    };

    explicit WzStubBTree(std::shared_ptr<WzDbStubFactory> pFactory);
    WzStubBTree(const WzStubBTree&) = delete;
    WzStubBTree& operator=(const WzStubBTree&) = delete;
    // Frees every stub through the factory, then drops the factory reference.
    ~WzStubBTree();

    // The stub with that handle, or null.
    WzDbStub* find(std::uint64_t handle) const noexcept;
    // Adds a stub under its handle; false (and nothing changes) when the
    // handle is present already. Neither the count nor the seed change.
    bool insert(WzDbStub* pStub);
    // A new stub from the factory for (database, handle), inserted and
    // counted; the seed is raised past the handle. A handle that is present
    // throws WzError 15 "Handle already exists" after the new stub is freed.
    WzDbStub* addStub(WzDbDatabase* pDatabase, WzDbHandle handle);

    // The next free handle: past every handle added through addStub. It stays
    // at the largest handle when that is the last one 64 bits can hold.
    std::uint64_t handseed() const noexcept { return m_nSeed; }
    void setHandseed(std::uint64_t seed) noexcept { m_nSeed = seed; }
    // Number of stubs added through addStub.
    std::uint32_t count() const noexcept { return m_nCount; }
    bool isEmpty() const noexcept { return m_pRoot == nullptr; }
    const Node* root() const noexcept { return m_pRoot; }
    WzDbStubFactory* stubFactory() const noexcept { return m_pFactory.get(); }

    // Frees every stub through the factory and every node; the tree is empty
    // afterwards (count and seed are kept).
    void destroyAll(WzDbStubFactory* pFactory) noexcept;
    // Frees one stub that is not (or no longer) in any tree.
    void freeStub(WzDbStub* pStub) noexcept;

private:
    enum class InsertResult { kPresent, kInserted, kSplit };
    InsertResult insertInto(Node* pNode, std::uint64_t handle, WzDbStub*& rKey, Node*& rRight, bool appending) noexcept;
    void reserveSpares();
    Node* takeSpare() noexcept;
    static void destroyNode(Node* pNode, WzDbStubFactory* pFactory) noexcept;

    Node* m_pRoot = nullptr;
    std::uint64_t m_nSeed = 1;
    std::uint32_t m_nCount = 0;
    // The largest handle in the tree (0 when empty): no larger one is found.
    std::uint64_t m_nLargestHandle = 0;
    std::shared_ptr<WzDbStubFactory> m_pFactory;
    // Nodes made before an insertion so that splitting never allocates.
    std::vector<Node*> m_spares;
    // The stubs found last, one slot per few handles: a read asks for the
    // same owners, layers and styles again and again. A slot is only a hint,
    // checked against the stub's handle, and stubs stay until destroyAll
    // empties the slots; the slots are atomic for finds of several threads.
    static constexpr std::size_t kRecentSlots = 512;
    void clearRecent() noexcept;
    mutable std::array<std::atomic<WzDbStub*>, kRecentSlots> m_recent{};
};
