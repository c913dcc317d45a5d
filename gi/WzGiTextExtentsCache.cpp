/*
 * Remembers measured text extents in least-recently-used tables and picks the table by the calling
 * thread. A key gets its hash when it is built; a look-up uses that hash to choose a bucket and
 * compares whole keys only where the hashes agree. Look-ups and stores go to the main table while
 * the thread counter is below two, then to the table registered for the thread, or else to the
 * shared table under its lock. The lock on the thread lists and the lock on the shared table are
 * never held together.
 */
#include "gi/WzGiTextExtentsCache.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "runtime/host/WzMutex.h"

namespace
{
// Read without a lock on every measurement; made and freed under one.
std::atomic<WzGiTextExtentsCache*> g_pTextExtentsCache{nullptr};
std::mutex g_textExtentsCacheMaking;

// A cache made on first use outside the graphics module's lifetime goes at
// exit (declared after the lock it takes).
struct TextExtentsCacheReaper
{
    // If destroy() has already run, the pointer is null and this deletes nothing.
    ~TextExtentsCacheReaper() { WzGiTextExtentsCache::destroy(); }
} g_textExtentsCacheReaper;

// 64-bit FNV-1a: xor a byte, then multiply. The state runs on from call to call, so hashing two
// pieces in turn equals hashing them joined, and a saved state can be resumed by setting h.
struct ExtentsFnv
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    void bytes(const void* p, std::size_t n) noexcept
    {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i)
        {
            h ^= b[i];
            h *= 0x100000001b3ull;
        }
    }
};

// The hash state after the metric bytes, which come first. Keys asked one
// after the other mostly share their style's metrics (a text's cells and its
// ink are two keys a flag apart), so each thread remembers the last few:
// the same bytes, compared as bytes, give the same state.
std::uint64_t extentsMetricsHash(const WzGiTextExtentsKey::Metrics& metrics) noexcept
{
    struct Remembered
    {
        WzGiTextExtentsKey::Metrics metrics;
        std::uint64_t h = 0;
        bool set = false;
    };
    constexpr unsigned kRemembered = 4;
    static thread_local Remembered remembered[kRemembered];
    static thread_local unsigned next = 0;
    // Bytes are compared, not numbers, because the hash is over bytes: 0.0 and -0.0 are equal as
    // doubles but hash differently. The set flag keeps an unfilled slot from matching default
    // metrics and returning its 0.
    for (const Remembered& r : remembered)
        if (r.set && std::memcmp(&r.metrics, &metrics, sizeof metrics) == 0) return r.h;
    ExtentsFnv f;
    f.bytes(&metrics, sizeof metrics);
    // Slots are replaced in turn, regardless of use: a fifth distinct set of metrics overwrites
    // the first.
    Remembered& r = remembered[next];
    next = (next + 1) % kRemembered;
    r.metrics = metrics;
    r.h = f.h;
    r.set = true;
    return f.h;
}

// Orders by code unit value, without locale or case rules. Both strings must end in 0, which also
// orders a prefix first: for "ab" and "abc" the third step compares 0 with 'c' and gives -1.
int compareUnits(const char16_t* a, const char16_t* b) noexcept
{
    for (;; ++a, ++b)
    {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (!*a) return 0;
    }
}

std::size_t unitsOf(const char16_t* p) noexcept
{
    std::size_t n = 0;
    while (p[n]) ++n;
    return n;
}
}  // namespace

// --- key ---------------------------------------------------------------------------------

WzGiTextExtentsKey::WzGiTextExtentsKey(const char16_t* pText, std::int32_t length, std::int32_t styleFlags,
                                       const WzString& descriptorName1, const WzString& descriptorName2,
                                       std::int32_t descriptorValue, const WzString& fileName1,
                                       const WzString& fileName2, const Metrics& metrics)
    : WzGiTextExtentsKey(BorrowNames(), pText, length, styleFlags, descriptorName1, descriptorName2, descriptorValue,
                         fileName1, fileName2, metrics)
{
    // The delegated constructor has already hashed the borrowed names. Copying them changes no
    // characters, so the hash stays valid.
    takeNames();
}

WzGiTextExtentsKey::WzGiTextExtentsKey(BorrowNames, const char16_t* pText, std::int32_t length,
                                       std::int32_t styleFlags, const WzString& descriptorName1,
                                       const WzString& descriptorName2, std::int32_t descriptorValue,
                                       const WzString& fileName1, const WzString& fileName2, const Metrics& metrics)
    : m_styleFlags(styleFlags), m_descriptorValue(descriptorValue),
      m_borrowedNames{&descriptorName1, &descriptorName2, &fileName1, &fileName2}, m_bBorrowsNames(true),
      m_metrics(metrics)
{
    if (!pText) pText = u"";
    // A given length may end the text without a terminating 0 after it:
    // nothing past it is read. Text cut short by a 0 is borrowed up to it.
    std::size_t own = 0;
    // The length test comes first, so pText[length] is not read. For "abc", length 5 stops at own
    // = 3 and the text is borrowed; lengths 3 and 2 reach the given length and are copied.
    if (length >= 0)
        while (own < std::size_t(length) && pText[own]) ++own;
    if (length < 0 || own < std::size_t(length))
        m_pText = pText;
    else
    {
        m_textCopy.assign(pText, own);
        m_bOwnsText = true;
    }
    // Must come last: the hash reads the text through text(), which depends on the choice made
    // above.
    m_hash = computeHash();
}

// Memberwise copying is enough because text() asks m_textCopy for its characters each time, so no
// pointer into the other key's buffer is carried over. A copy of a borrowing key borrows from the
// same caller.
WzGiTextExtentsKey::WzGiTextExtentsKey(const WzGiTextExtentsKey& other) = default;
WzGiTextExtentsKey& WzGiTextExtentsKey::operator=(const WzGiTextExtentsKey& other) = default;

void WzGiTextExtentsKey::takeNames()
{
    if (!m_bBorrowsNames) return;
    for (int n = 0; n < kNameCount; ++n)
    {
        m_names[n] = *m_borrowedNames[n];
        m_borrowedNames[n] = nullptr;
    }
    m_bBorrowsNames = false;
}

void WzGiTextExtentsKey::assignOwned(const WzGiTextExtentsKey& other)
{
    // Assigning a key to itself just turns what it borrows into its own copies.
    if (&other == this)
    {
        takeText();
        return;
    }
    // The hash is taken over, not computed again, as the copied fields have the same contents.
    m_hash = other.m_hash;
    m_styleFlags = other.m_styleFlags;
    m_descriptorValue = other.m_descriptorValue;
    m_metrics = other.m_metrics;
    for (int n = 0; n < kNameCount; ++n)
    {
        m_names[n] = other.name(Name(n));
        m_borrowedNames[n] = nullptr;
    }
    m_bBorrowsNames = false;
    // Either key's text ends at its first 0: a copy holds none inside.
    m_textCopy.assign(other.text());
    // Drops any pointer to a caller's text, so a stored key does not depend on memory outside it.
    m_pText = u"";
    m_bOwnsText = true;
}

void WzGiTextExtentsKey::takeText()
{
    takeNames();
    if (m_bOwnsText) return;
    m_textCopy.assign(m_pText);
    m_bOwnsText = true;
}

std::uint64_t WzGiTextExtentsKey::computeHash() const
{
    ExtentsFnv f;
    // Resumes from the remembered state, which works only while the metrics are hashed before
    // everything else.
    f.h = extentsMetricsHash(m_metrics);
    const char16_t* p = text();
    f.bytes(p, unitsOf(p) * sizeof(char16_t));
    // File names and the descriptor value are left out of the hash, so keys that differ only there
    // share one and are told apart by compare(). A new field may be left out here too, but not
    // there.
    const WzString& descriptorName1 = name(kDescriptorName1);
    const WzString& descriptorName2 = name(kDescriptorName2);
    f.bytes(descriptorName1.chars(), std::size_t(descriptorName1.getLength()) * sizeof(char16_t));
    f.bytes(descriptorName2.chars(), std::size_t(descriptorName2.getLength()) * sizeof(char16_t));
    f.bytes(&m_styleFlags, sizeof(m_styleFlags));
    return f.h;
}

int WzGiTextExtentsKey::compare(const WzGiTextExtentsKey& o) const
{
    // Unequal keys mostly part here, before any string is read. The resulting order is therefore
    // not alphabetical.
    if (m_hash != o.m_hash) return m_hash < o.m_hash ? -1 : 1;
    if (m_styleFlags != o.m_styleFlags) return m_styleFlags < o.m_styleFlags ? -1 : 1;
    if (const int c = compareUnits(text(), o.text())) return c;
    // The names of a stored key mostly share their style's buffers with
    // the key asked for: the same buffer holds the same units.
    for (const Name n : {kFileName1, kFileName2, kDescriptorName1, kDescriptorName2})
    {
        const char16_t* a = name(n).chars();
        const char16_t* b = o.name(n).chars();
        if (a == b) continue;
        if (const int c = compareUnits(a, b)) return c;
    }
    // Every field takes part, the descriptor value too.
    if (m_descriptorValue != o.m_descriptorValue) return m_descriptorValue < o.m_descriptorValue ? -1 : 1;
    // Only the sign of the result counts. This is an order of bytes, not of numeric values, which
    // suffices for a consistent order and for equality.
    return std::memcmp(&m_metrics, &o.m_metrics, sizeof(m_metrics));
}

// --- one table -------------------------------------------------------------------------------

WzGiTextExtentsLruCache::~WzGiTextExtentsLruCache()
{
    clear();
}

void WzGiTextExtentsLruCache::clear()
{
    for (Entry* p = m_pHead; p;)
    {
        Entry* pNext = p->pNext;
        delete p;
        p = pNext;
    }
    m_pHead = m_pTail = nullptr;
    m_size = 0;
    // The buckets are emptied but kept, so the next insertion need not build them again; left
    // alone they would point at deleted entries.
    std::fill(m_buckets.begin(), m_buckets.end(), nullptr);
}

WzGiTextExtentsLruCache::Entry*& WzGiTextExtentsLruCache::bucketOf(std::uint64_t hash) const noexcept
{
    // The top bits of the folded hash times the golden ratio's fraction.
    const std::uint64_t mixed = (hash ^ (hash >> 32)) * 0x9E3779B97F4A7C15ull;
    // Needs a built bucket table, since the initial shift of 64 is not valid for a 64-bit value.
    // The slot itself is returned so that chain() and unchain() can change the first link.
    return const_cast<Entry*&>(m_buckets[std::size_t(mixed >> m_bucketShift)]);
}

WzGiTextExtentsLruCache::Entry* WzGiTextExtentsLruCache::find(const WzGiTextExtentsKey& key) const noexcept
{
    // Before the first insertion there are no buckets to index.
    if (m_buckets.empty()) return nullptr;
    const std::uint64_t hash = key.hash();
    for (Entry* p = bucketOf(hash); p; p = p->pChained)
        if (p->key.hash() == hash && (&p->key == &key || p->key == key)) return p;
    return nullptr;
}

void WzGiTextExtentsLruCache::chain(Entry* p) noexcept
{
    Entry*& first = bucketOf(p->key.hash());
    p->pChained = first;
    first = p;
}

void WzGiTextExtentsLruCache::unchain(Entry* p) noexcept
{
    // Walks the links instead of the entries, so the first entry of a bucket needs no special
    // case. The bucket is found from the key's hash, so this must run before the key is changed or
    // deleted.
    for (Entry** pLink = &bucketOf(p->key.hash()); *pLink; pLink = &(*pLink)->pChained)
        if (*pLink == p)
        {
            *pLink = p->pChained;
            break;
        }
    p->pChained = nullptr;
}

// A missing neighbour means the entry is at that end, and the head or tail pointer is changed
// instead. Bucket chain and size are left to the caller.
void WzGiTextExtentsLruCache::unlink(Entry* p) noexcept
{
    (p->pPrevious ? p->pPrevious->pNext : m_pHead) = p->pNext;
    (p->pNext ? p->pNext->pPrevious : m_pTail) = p->pPrevious;
    p->pPrevious = p->pNext = nullptr;
}

void WzGiTextExtentsLruCache::pushFront(Entry* p) noexcept
{
    p->pPrevious = nullptr;
    p->pNext = m_pHead;
    if (m_pHead) m_pHead->pPrevious = p;
    m_pHead = p;
    if (!m_pTail) m_pTail = p;
}

// The table must not be empty: m_pTail is used without a test.
void WzGiTextExtentsLruCache::dropTail() noexcept
{
    Entry* p = m_pTail;
    unlink(p);
    unchain(p);
    --m_size;
    delete p;
}

bool WzGiTextExtentsLruCache::lookup(const WzGiTextExtentsKey& key, WzGiTextExtentsValue& value)
{
    Entry* p = find(key);
    if (!p) return false;
    // A hit reorders the list, so even a look-up needs the table to itself. On a miss value is
    // left untouched.
    if (p != m_pHead)
    {
        unlink(p);
        pushFront(p);
    }
    value = p->value;
    return true;
}

void WzGiTextExtentsLruCache::insert(const WzGiTextExtentsKey& key, const WzGiTextExtentsValue& value)
{
    if (m_buckets.empty())
    {
        // Twice the capacity, bounded: a larger table only chains more.
        constexpr unsigned kMaxBucketBits = 16;
        // For a capacity of 2000 the loop stops at 12 bits, as 4096 is the first power of two not
        // below 4000; the shift is then 52 and indexes run from 0 to 4095.
        unsigned bits = 3;
        while (bits < kMaxBucketBits && (std::size_t(1) << bits) < 2 * m_capacity) ++bits;
        m_buckets.assign(std::size_t(1) << bits, nullptr);
        m_bucketShift = 64 - bits;
    }
    if (Entry* pFound = find(key))
    {
        // The same key again: its record takes the new value, first.
        pFound->value = value;
        unlink(pFound);
        pushFront(pFound);
        return;
    }
    Entry* p = nullptr;
    // With a capacity of 0 there is no tail to reuse: a new entry is made, linked, and dropped
    // again by the closing loop.
    if (m_pTail && m_size >= m_capacity)
    {
        // A new key in a full table takes the place of the least recent
        // one, as it would after its own insertion: that one's record holds
        // the new key (most measurements are never asked again, so a full
        // table stores and drops one per measurement).
        p = m_pTail;
        unlink(p);
        unchain(p);
        --m_size;
        // The entry is out of both the list and its bucket, and no longer counted, so deleting it
        // on failure leaves the table consistent.
        try
        {
            p->key.assignOwned(key);
        }
        catch (...)
        {
            delete p;
            throw;
        }
    }
    else
    {
        auto pNew = std::make_unique<Entry>();
        pNew->key.assignOwned(key);
        p = pNew.release();
    }
    p->value = value;
    // Chained only now, because the bucket follows from the new key's hash.
    chain(p);
    ++m_size;
    pushFront(p);
    while (m_size > m_capacity && m_pTail) dropTail();
}

// --- the cache -----------------------------------------------------------------------------------

WzGiTextExtentsCache& WzGiTextExtentsCache::instance()
{
    // The acquire pairs with the release in create(), so a thread that sees the pointer also sees
    // the finished cache. The reference is good until destroy().
    if (WzGiTextExtentsCache* p = g_pTextExtentsCache.load(std::memory_order_acquire)) return *p;
    create();
    return *g_pTextExtentsCache.load(std::memory_order_acquire);
}

void WzGiTextExtentsCache::create()
{
    std::lock_guard<std::mutex> guard(g_textExtentsCacheMaking);
    // Looks again under the lock: of two threads that both found null, the second finds the first
    // one's cache and makes none.
    if (!g_pTextExtentsCache.load(std::memory_order_relaxed))
        g_pTextExtentsCache.store(new WzGiTextExtentsCache(), std::memory_order_release);
}

void WzGiTextExtentsCache::destroy() noexcept
{
    std::lock_guard<std::mutex> guard(g_textExtentsCacheMaking);
    // The pointer is cleared before the cache is deleted. A second call deletes null, and a later
    // instance() makes a new cache.
    delete g_pTextExtentsCache.exchange(nullptr, std::memory_order_acq_rel);
}

WzGiTextExtentsCache::~WzGiTextExtentsCache()
{
    // A registered table sits in either this list or the spares. m_main may be in one of them but
    // is a member, so it must not be deleted.
    for (auto& pair : m_threads)
        if (pair.second != &m_main) delete pair.second;
    for (WzGiTextExtentsLruCache* p : m_spares)
        if (p != &m_main) delete p;
}

WzGiTextExtentsLruCache* WzGiTextExtentsCache::threadTable(std::uint32_t threadId) const
{
    // The lock covers the search, not the use of the table found. A thread must therefore not be
    // measuring while its id is removed, as its table may pass to another thread.
    std::lock_guard<std::mutex> guard(m_tablesLock);
    for (const auto& pair : m_threads)
        if (pair.first == threadId) return pair.second;
    return nullptr;
}

WzGiTextExtentsLruCache* WzGiTextExtentsCache::ownTable()
{
    // From a count of two on, even the thread that used m_main must be registered to keep a table;
    // otherwise it gets null, meaning the shared one.
    if (globalThreadCounter().count() < 2) return &m_main;
    return threadTable(currentThreadId());
}

bool WzGiTextExtentsCache::lookup(const WzGiTextExtentsKey& key, WzGiTextExtentsValue& value)
{
    if (WzGiTextExtentsLruCache* pTable = ownTable()) return pTable->lookup(key, value);
    std::lock_guard<std::mutex> guard(m_sharedLock);
    return m_shared.lookup(key, value);
}

void WzGiTextExtentsCache::store(const WzGiTextExtentsKey& key, const WzGiTextExtentsValue& value)
{
    if (WzGiTextExtentsLruCache* pTable = ownTable())
    {
        pTable->insert(key, value);
        return;
    }
    std::lock_guard<std::mutex> guard(m_sharedLock);
    WzGiTextExtentsValue existing;
    // Another thread may have stored the same key since this one missed it. The existing value
    // then stays, and the look-up moves it to the front; a thread's own table would take the new
    // value.
    if (!m_shared.lookup(key, existing)) m_shared.insert(key, value);
}

void WzGiTextExtentsCache::addThreads(std::uint32_t count, const std::uint32_t* pThreadIds)
{
    std::lock_guard<std::mutex> guard(m_tablesLock);
    // The first announced thread inherits the main table and its entries.
    if (m_threads.empty() && m_spares.empty()) m_spares.push_back(&m_main);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::uint32_t id = pThreadIds[i];
        // Finds the first id not above the new one, which keeps the list descending: adding 7 to
        // 9, 5, 2 inserts it before 5, while adding 5 again finds it and is skipped.
        auto it = std::find_if(m_threads.begin(), m_threads.end(), [id](const auto& p) { return p.first <= id; });
        if (it != m_threads.end() && it->first == id) continue;
        WzGiTextExtentsLruCache* pTable = nullptr;
        if (!m_spares.empty())
        {
            // A spare still holds its former thread's entries, which stay usable because a key
            // says nothing about threads.
            pTable = m_spares.back();
            m_spares.pop_back();
        }
        else
            pTable = new WzGiTextExtentsLruCache(kTableCapacity);
        m_threads.insert(it, {id, pTable});
    }
}

void WzGiTextExtentsCache::removeThreads(std::uint32_t count, const std::uint32_t* pThreadIds)
{
    std::lock_guard<std::mutex> guard(m_tablesLock);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::uint32_t id = pThreadIds[i];
        auto it = std::find_if(m_threads.begin(), m_threads.end(), [id](const auto& p) { return p.first == id; });
        if (it == m_threads.end()) continue;
        // The table is kept with its entries for the next announced thread, so tables are freed
        // only with the cache. Unknown ids are passed over.
        m_spares.push_back(it->second);
        m_threads.erase(it);
    }
}

std::vector<std::uint32_t> WzGiTextExtentsCache::threadIds() const
{
    std::lock_guard<std::mutex> guard(m_tablesLock);
    std::vector<std::uint32_t> ids;
    for (const auto& pair : m_threads) ids.push_back(pair.first);
    return ids;
}

std::size_t WzGiTextExtentsCache::spareCount() const
{
    std::lock_guard<std::mutex> guard(m_tablesLock);
    // Counts m_main too while it waits among the spares.
    return m_spares.size();
}

void WzGiTextExtentsCache::clear()
{
    {
        std::lock_guard<std::mutex> guard(m_tablesLock);
        for (auto& pair : m_threads) pair.second->clear();
        for (WzGiTextExtentsLruCache* p : m_spares) p->clear();
    }
    // Until threads are first announced, m_main is in neither list, hence the separate call;
    // clearing it twice does no harm. Tables used without a lock are not protected here, so no
    // thread may be measuring meanwhile.
    m_main.clear();
    std::lock_guard<std::mutex> guard(m_sharedLock);
    m_shared.clear();
}
