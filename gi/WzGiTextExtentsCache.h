#pragma once
// The process-wide cache of measured text: bounded least-recently-used
// tables keyed by the text and its style. While one thread works, one table
// serves without locking; threads the graphics module announces get tables
// of their own, and other threads share a locked table. Made when the
// graphics module starts (or on first use) and destroyed when it stops.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "runtime/text/WzString.h"

// What a measurement depends on. Built once per measurement; the hash is
// computed when the key is made.
class WzGiTextExtentsKey
{
public:
    // The style values that change a measurement, bytewise: every one of
    // the 48 bytes is set.
    struct Metrics
    {
        double textSize = 0.0;
        double widthFactor = 0.0;
        double obliqueAngle = 0.0;
        double tracking = 0.0;
        double charSpacing = 0.0;
        std::uint32_t requestFlags = 0;  // the raw-text request
        std::uint16_t styleFlags = 0;
        std::uint16_t zero = 0;

        bool operator==(const Metrics&) const = default;
    };
    static_assert(sizeof(Metrics) == 48, "the metrics are hashed and compared as 48 bytes");

    WzGiTextExtentsKey() = default;
    // The text is borrowed when the length is -1 or reaches past its
    // terminating 0 (a copy is made when the key is stored), else the first
    // length characters are copied now: nothing past them is read.
    WzGiTextExtentsKey(const char16_t* pText, std::int32_t length, std::int32_t styleFlags,
                       const WzString& descriptorName1, const WzString& descriptorName2, std::int32_t descriptorValue,
                       const WzString& fileName1, const WzString& fileName2, const Metrics& metrics);
    // A key for one look-up: the four names are borrowed as well (they must
    // outlive the key, so no temporaries), and copied when it is stored.
    // Measuring asks several keys per string, and copying a name costs two
    // atomic counts.
    struct BorrowNames
    {
    };
    WzGiTextExtentsKey(BorrowNames, const char16_t* pText, std::int32_t length, std::int32_t styleFlags,
                       const WzString& descriptorName1, const WzString& descriptorName2, std::int32_t descriptorValue,
                       const WzString& fileName1, const WzString& fileName2, const Metrics& metrics);
    WzGiTextExtentsKey(const WzGiTextExtentsKey& other);
    WzGiTextExtentsKey& operator=(const WzGiTextExtentsKey& other);

    std::uint64_t hash() const noexcept { return m_hash; }
    const char16_t* text() const noexcept { return m_bOwnsText ? m_textCopy.c_str() : m_pText; }
    bool ownsText() const noexcept { return m_bOwnsText; }
    // Makes the key hold its own characters: the text's and the names'.
    void takeText();
    // This key becomes a copy of other holding its own characters. A name
    // that is already this key's own is kept as it is: a table's entries
    // mostly share their style's names, and every name copied and released
    // costs two atomic counts.
    void assignOwned(const WzGiTextExtentsKey& other);
    std::uint64_t computeHash() const;
    // Strict order: hash, style flags, text, file names, descriptor names,
    // descriptor value, metrics bytes.
    int compare(const WzGiTextExtentsKey& other) const;
    bool operator<(const WzGiTextExtentsKey& other) const { return compare(other) < 0; }
    bool operator==(const WzGiTextExtentsKey& other) const { return compare(other) == 0; }

private:
    enum Name
    {
        kDescriptorName1,
        kDescriptorName2,
        kFileName1,
        kFileName2,
        kNameCount
    };
    void takeNames();
    const WzString& name(Name n) const noexcept { return m_bBorrowsNames ? *m_borrowedNames[n] : m_names[n]; }

    std::uint64_t m_hash = 0;
    const char16_t* m_pText = u"";
    bool m_bOwnsText = false;
    std::int32_t m_styleFlags = 0;
    std::int32_t m_descriptorValue = 0;
    WzString m_names[kNameCount];
    // The caller's names, while they are borrowed.
    const WzString* m_borrowedNames[kNameCount] = {};
    bool m_bBorrowsNames = false;
    std::u16string m_textCopy;
    Metrics m_metrics;
};

struct WzGiTextExtentsValue
{
    WzGePoint3d minPoint;
    WzGePoint3d maxPoint;
    WzGePoint3d endPosition;
    // eOk, or the first failure of a glyph that could not be built.
    std::int32_t status = 0;
};

// One bounded table, most recently used first.
class WzGiTextExtentsLruCache
{
public:
    explicit WzGiTextExtentsLruCache(std::size_t capacity) : m_capacity(capacity) {}
    ~WzGiTextExtentsLruCache();
    WzGiTextExtentsLruCache(const WzGiTextExtentsLruCache&) = delete;
    WzGiTextExtentsLruCache& operator=(const WzGiTextExtentsLruCache&) = delete;

    bool lookup(const WzGiTextExtentsKey& key, WzGiTextExtentsValue& value);
    // The key must own its text.
    void insert(const WzGiTextExtentsKey& key, const WzGiTextExtentsValue& value);
    std::size_t size() const noexcept { return m_size; }
    std::size_t capacity() const noexcept { return m_capacity; }
    void clear();

private:
    struct Entry
    {
        Entry* pPrevious = nullptr;
        Entry* pNext = nullptr;
        // The next entry of the same bucket.
        Entry* pChained = nullptr;
        WzGiTextExtentsValue value;
        WzGiTextExtentsKey key;
    };
    // The entries hang in buckets by the hash their keys carry: a power of
    // two of them, made at the first insertion, at least twice the capacity
    // (up to a bound), so that a bucket is picked by a multiplication and a
    // shift, holds about one entry, and another entry's key is read only
    // when its hash is the one asked for. Every measurement asks the table
    // at least once; most of them miss, and a full table then reuses its
    // least recent entry, so that a general map's division per bucket and
    // its extra walks cost more than the rest of a look-up.
    Entry* find(const WzGiTextExtentsKey& key) const noexcept;
    Entry*& bucketOf(std::uint64_t hash) const noexcept;
    void chain(Entry* p) noexcept;
    void unchain(Entry* p) noexcept;
    void unlink(Entry* p) noexcept;
    void pushFront(Entry* p) noexcept;
    // Drops the least recent entry.
    void dropTail() noexcept;

    std::vector<Entry*> m_buckets;
    unsigned m_bucketShift = 64;
    Entry* m_pHead = nullptr;
    Entry* m_pTail = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity;
};

class WzGiTextExtentsCache
{
public:
    static constexpr std::size_t kTableCapacity = 2000;
    static constexpr std::size_t kSharedCapacity = 1000;

    // The cache, made when there is none.
    static WzGiTextExtentsCache& instance();
    static void create();
    static void destroy() noexcept;

    bool lookup(const WzGiTextExtentsKey& key, WzGiTextExtentsValue& value);
    void store(const WzGiTextExtentsKey& key, const WzGiTextExtentsValue& value);
    void addThreads(std::uint32_t count, const std::uint32_t* pThreadIds);
    void removeThreads(std::uint32_t count, const std::uint32_t* pThreadIds);

    // For tests and tools.
    std::vector<std::uint32_t> threadIds() const;
    std::size_t spareCount() const;
    WzGiTextExtentsLruCache& mainTable() noexcept { return m_main; }
    WzGiTextExtentsLruCache& sharedTable() noexcept { return m_shared; }
    // The table a thread uses, or null.
    WzGiTextExtentsLruCache* threadTable(std::uint32_t threadId) const;
    void clear();

    WzGiTextExtentsCache() = default;
    ~WzGiTextExtentsCache();
    WzGiTextExtentsCache(const WzGiTextExtentsCache&) = delete;
    WzGiTextExtentsCache& operator=(const WzGiTextExtentsCache&) = delete;

private:
    WzGiTextExtentsLruCache* ownTable();

    std::vector<std::pair<std::uint32_t, WzGiTextExtentsLruCache*>> m_threads;  // descending ids
    std::vector<WzGiTextExtentsLruCache*> m_spares;
    mutable std::mutex m_tablesLock;
    WzGiTextExtentsLruCache m_main{kTableCapacity};
    WzGiTextExtentsLruCache m_shared{kSharedCapacity};
    std::mutex m_sharedLock;
};
