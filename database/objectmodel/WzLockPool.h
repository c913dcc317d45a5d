#pragma once
// Per-object locks of a database in multi-threaded regeneration: a hash of
// buckets keyed by stub address. Each bucket reuses one built-in entry with its
// critical section, so locking another object usually creates nothing.

#include <cstdint>
#include <memory>
#include <mutex>

class WzDbStub;
class WzDbDatabase;

class WzLockPool
{
public:
    struct Entry
    {
        const void* m_pKey = nullptr;
        std::recursive_mutex* m_pSection = nullptr;  // made on first use
        std::uint32_t m_nUsers = 0;
        Entry* m_pNext = nullptr;
    };

    // What lockObject took, so that unlockObject can give it back.
    struct Guard
    {
        const void* m_pKey = nullptr;
        std::recursive_mutex* m_pSection = nullptr;
        WzLockPool* m_pPool = nullptr;
    };

    static constexpr std::uint32_t kBucketCount = 97;

    WzLockPool() = default;
    WzLockPool(const WzLockPool&) = delete;
    WzLockPool& operator=(const WzLockPool&) = delete;
    ~WzLockPool() { clear(); }

    // Sizes the pool (entering multi-threaded regeneration); clear empties it.
    void resize(std::uint32_t nBuckets);
    void clear() noexcept;
    std::uint32_t bucketCount() const noexcept { return m_nBuckets; }

    // Counts one more user of the key's entry (made when absent) and returns it.
    Entry* acquire(const void* pKey);
    // Counts one user less; the entry goes with its last user.
    void release(const void* pKey) noexcept;

    // Takes the stub's lock unless the stub is lock-exempt, fewer than two
    // threads work in the system or the database is not in mode 1.
    static void lockObject(Guard& guard, WzDbStub* pStub, WzDbDatabase* pDatabase);
    static void unlockObject(Guard& guard) noexcept;

    // For tests: whether the bucket of a key uses its built-in entry, and
    // whether that entry kept its section after its last user left.
    std::uint32_t bucketOf(const void* pKey) const noexcept;
    bool builtInInUse(std::uint32_t bucket) const noexcept;
    bool builtInKeepsSection(std::uint32_t bucket) const noexcept;
    const Entry* findEntry(const void* pKey) const noexcept;

private:
    struct Bucket
    {
        Entry* m_pHead = nullptr;
        Entry m_builtIn;
        bool m_bBuiltInUsed = false;
        bool m_bKeepBuiltInSection = false;
        std::recursive_mutex m_section;
    };

    Entry* findOrAddEntry(Bucket& bucket, const void* pKey);
    void dropEntry(Bucket& bucket, const void* pKey) noexcept;

    std::unique_ptr<Bucket[]> m_pBuckets;
    std::uint32_t m_nBuckets = 0;
};
