/*
 * Hands out one recursive mutex per key from a hash table of chained entries, counting users so
 * that an entry stays listed until its last user leaves. lockObject decides whether locking is
 * needed, acquires the stub's entry, then locks its section; unlockObject undoes this from the
 * guard. A bucket's own mutex covers just the chain and user counts, while the entry's section is
 * held for the caller's work. Resizing and clearing take no bucket mutex, so no other thread may
 * be using the pool then.
 */
#include "database/objectmodel/WzLockPool.h"

#include <cstdint>

#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzMutex.h"

void WzLockPool::resize(std::uint32_t nBuckets)
{
    clear();
    if (!nBuckets) return;
    // The count is set only after the allocation succeeds, so a throw leaves an empty pool.
    m_pBuckets.reset(new Bucket[nBuckets]);
    m_nBuckets = nBuckets;
}

void WzLockPool::clear() noexcept
{
    for (std::uint32_t i = 0; i < m_nBuckets; ++i)
    {
        Bucket& bucket = m_pBuckets[i];
        Entry* pEntry = bucket.m_pHead;
        while (pEntry)
        {
            Entry* pNext = pEntry->m_pNext;
            delete pEntry->m_pSection;
            if (pEntry != &bucket.m_builtIn) delete pEntry;
            pEntry = pNext;
        }
        // A free built-in entry may still keep its section.
        if (!bucket.m_bBuiltInUsed && bucket.m_bKeepBuiltInSection) delete bucket.m_builtIn.m_pSection;
        bucket.m_builtIn = Entry();
        bucket.m_pHead = nullptr;
    }
    m_pBuckets.reset();
    m_nBuckets = 0;
}

std::uint32_t WzLockPool::bucketOf(const void* pKey) const noexcept
{
    const auto low = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pKey));
    // With 97 buckets, address 0x1240 gives 0x124 = 292 and 292 % 97 = 1; 0x1250 falls in bucket
    // 2.
    return m_nBuckets ? (low >> 4) % m_nBuckets : 0;
}

WzLockPool::Entry* WzLockPool::findOrAddEntry(Bucket& bucket, const void* pKey)
{
    Entry* pEntry = bucket.m_pHead;
    while (pEntry && pEntry->m_pKey != pKey) pEntry = pEntry->m_pNext;
    if (!pEntry)
    {
        if (!bucket.m_bBuiltInUsed)
        {
            pEntry = &bucket.m_builtIn;
            bucket.m_bBuiltInUsed = true;
            if (!bucket.m_bKeepBuiltInSection)
            {
                pEntry->m_pSection = nullptr;
            }
            pEntry->m_nUsers = 0;
        }
        else
            pEntry = new Entry();
        pEntry->m_pKey = pKey;
        pEntry->m_pNext = bucket.m_pHead;
        bucket.m_pHead = pEntry;
    }
    if (!pEntry->m_pSection)
    {
        try
        {
            pEntry->m_pSection = new std::recursive_mutex();
        }
        catch (...)
        {
            // Leave the entry listed without users; the next acquire retries.
            throw;
        }
    }
    // Counted while acquire still holds the bucket mutex, so another user's release can't free the
    // entry before the caller locks its section.
    ++pEntry->m_nUsers;
    return pEntry;
}

void WzLockPool::dropEntry(Bucket& bucket, const void* pKey) noexcept
{
    // Walking the links rather than the entries lets the head and later entries be unlinked by the
    // same store.
    Entry** ppLink = &bucket.m_pHead;
    while (*ppLink && (*ppLink)->m_pKey != pKey) ppLink = &(*ppLink)->m_pNext;
    Entry* pEntry = *ppLink;
    if (!pEntry) return;
    if (pEntry->m_nUsers) --pEntry->m_nUsers;
    if (pEntry->m_nUsers) return;
    *ppLink = pEntry->m_pNext;
    pEntry->m_pNext = nullptr;
    pEntry->m_pKey = nullptr;
    if (pEntry == &bucket.m_builtIn)
    {
        // Its section serves the next key of this bucket.
        bucket.m_bBuiltInUsed = false;
        bucket.m_bKeepBuiltInSection = true;
    }
    else
    {
        delete pEntry->m_pSection;
        delete pEntry;
    }
}

WzLockPool::Entry* WzLockPool::acquire(const void* pKey)
{
    if (!m_nBuckets) return nullptr;
    Bucket& bucket = m_pBuckets[bucketOf(pKey)];
    std::lock_guard<std::recursive_mutex> lock(bucket.m_section);
    return findOrAddEntry(bucket, pKey);
}

void WzLockPool::release(const void* pKey) noexcept
{
    if (!m_nBuckets) return;
    Bucket& bucket = m_pBuckets[bucketOf(pKey)];
    std::lock_guard<std::recursive_mutex> lock(bucket.m_section);
    dropEntry(bucket, pKey);
}

void WzLockPool::lockObject(Guard& guard, WzDbStub* pStub, WzDbDatabase* pDatabase)
{
    // Each early return leaves the guard empty, which unlockObject takes as nothing to do; a guard
    // passed in must not still hold a lock.
    guard = Guard();
    if (!pStub || !pDatabase || pStub->isSet(WzDbStub::kLockExempt)) return;
    if (globalThreadCounter().count() < 2) return;
    if (pDatabase->multiThreadedMode() != WzDbDatabase::kMTRendering) return;
    WzLockPool& pool = pDatabase->lockPool();
    Entry* pEntry = pool.acquire(pStub);
    if (!pEntry) return;
    // Locked after acquire has let go of the bucket mutex: waiting under it would block the
    // bucket's other keys too.
    pEntry->m_pSection->lock();
    guard.m_pKey = pStub;
    guard.m_pSection = pEntry->m_pSection;
    guard.m_pPool = &pool;
}

void WzLockPool::unlockObject(Guard& guard) noexcept
{
    if (!guard.m_pKey) return;
    // Unlocking comes first because release may delete the section along with its last user.
    guard.m_pSection->unlock();
    guard.m_pPool->release(guard.m_pKey);
    guard = Guard();
}

bool WzLockPool::builtInInUse(std::uint32_t bucket) const noexcept
{
    return bucket < m_nBuckets && m_pBuckets[bucket].m_bBuiltInUsed;
}

// The flag stays set when the entry is taken again, so true does not mean the entry is free.
bool WzLockPool::builtInKeepsSection(std::uint32_t bucket) const noexcept
{
    return bucket < m_nBuckets && m_pBuckets[bucket].m_bKeepBuiltInSection &&
           m_pBuckets[bucket].m_builtIn.m_pSection != nullptr;
}

const WzLockPool::Entry* WzLockPool::findEntry(const void* pKey) const noexcept
{
    if (!m_nBuckets) return nullptr;
    const Bucket& bucket = m_pBuckets[bucketOf(pKey)];
    for (const Entry* p = bucket.m_pHead; p; p = p->m_pNext)
        if (p->m_pKey == pKey) return p;
    return nullptr;
}
