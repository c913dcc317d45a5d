#pragma once
// Dictionary implementation: an item table of slots, a sorted index of slot
// numbers in key order and a chain of free slots, guarded by a mutex.
// Complete with WzRxObjectImpl (counted) or WzStaticRxObject (held as a member).
// Public: libraries above the runtime derive their own dictionaries from it.

#include <algorithm>
#include <utility>

#include "runtime/objects/WzArray.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzNoCaseKey.h"
#include "runtime/text/WzString.h"

// A key order compares two keys alone, or two keys with the KeyData it made
// of each of them once (keyData), which is faster when one key meets many.

// Ordinal key order: 16-bit code units.
struct WzOrdinalLess
{
    struct KeyData
    {
    };
    static KeyData keyData(const WzString&) { return {}; }
    static int compare(const WzString& a, const WzString& b) { return a.compare(b); }
    static int compare(const WzString& a, const KeyData&, const WzString& b, const KeyData&) { return a.compare(b); }
};

// Case-insensitive key order. The collation that decides it is slow; the
// ranks of keys of plain ASCII names compare as bytes.
template <class TKey>
struct lessnocase
{
    using KeyData = WzNoCaseKey;
    static KeyData keyData(const TKey& key) { return WzNoCaseKey(key); }
    static int compare(const TKey& a, const TKey& b) { return a.compareNoCase(b); }
    static int compare(const TKey& a, const KeyData& ka, const TKey& b, const KeyData& kb)
    {
        return WzNoCaseKey::compare(a, ka, b, kb);
    }
};

template <class TKeyData>
struct WzRxDictionaryItem
{
    WzString m_key;
    WzRxObjectPtr m_pValue;
    // -1 while the slot is in use; otherwise the next free slot (-2 ends the chain).
    std::int32_t m_nNextFreeId = -1;
    // What the order made of m_key: set whenever m_key is.
    [[no_unique_address]] TKeyData m_keyData = {};
};
using WzRxDictionaryItemImpl = WzRxDictionaryItem<WzOrdinalLess::KeyData>;

template <class TOrder>
class WzBaseDictionaryImpl
{
public:
    using KeyData = typename TOrder::KeyData;
    using Item = WzRxDictionaryItem<KeyData>;
    using Items = WzArray<Item>;
    using Ids = WzArray<std::uint32_t>;

    // Brings the sorted index into key order after setKeyAt.
    void sort() const
    {
        if (m_bKeysSorted) return;
        if (!m_sortedIds.isEmpty())
        {
            const Item* pItems = m_items.begin();
            std::sort(m_sortedIds.beginWritable(), m_sortedIds.endWritable(),
                      [pItems](std::uint32_t a, std::uint32_t b) { return compareItems(pItems[a], pItems[b]) < 0; });
        }
        m_bKeysSorted = true;
    }

    static int compareItems(const Item& a, const Item& b)
    {
        return TOrder::compare(a.m_key, a.m_keyData, b.m_key, b.m_keyData);
    }

    // Position in the sorted index of the first key not less than key, whose
    // KeyData keyData is.
    std::uint32_t lowerBound(const WzString& key, const KeyData& keyData, bool& bFound) const
    {
        sort();
        std::uint32_t lo = 0, hi = m_sortedIds.length();
        while (lo < hi)
        {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            const Item& rMid = item(m_sortedIds.getAt(mid));
            if (TOrder::compare(rMid.m_key, rMid.m_keyData, key, keyData) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo < m_sortedIds.length())
        {
            const Item& rAt = item(m_sortedIds.getAt(lo));
            bFound = TOrder::compare(key, keyData, rAt.m_key, rAt.m_keyData) >= 0;
        }
        else
            bFound = false;
        return lo;
    }
    std::uint32_t lowerBound(const WzString& key, bool& bFound) const
    {
        return lowerBound(key, TOrder::keyData(key), bFound);
    }

    std::uint32_t find(const WzString& key) const
    {
        bool bFound = false;
        const std::uint32_t pos = lowerBound(key, bFound);
        return bFound ? m_sortedIds.getAt(pos) : WzRxDictionary::kNoIndex;
    }

    const Item& item(std::uint32_t id) const { return m_items.getAt(id); }
    bool isFree(std::uint32_t id) const { return item(id).m_nNextFreeId != -1; }

    WzRxObjectPtr put(const WzString& key, WzRxObject* pObject, std::uint32_t* pRetId)
    {
        KeyData keyData = TOrder::keyData(key);
        bool bFound = false;
        const std::uint32_t pos = lowerBound(key, keyData, bFound);
        if (bFound)
        {
            const std::uint32_t id = m_sortedIds.getAt(pos);
            Item& rItem = m_items.at(id);
            WzRxObjectPtr pOld = std::move(rItem.m_pValue);
            rItem.m_pValue = pObject;
            if (pRetId) *pRetId = id;
            return pOld;
        }
        const bool bReuse = m_nFreeCount != 0;
        const std::uint32_t id = bReuse ? std::uint32_t(m_nFirstFreeId) : m_items.length();
        // Slot numbers are also kept as signed 32-bit links.
        if (!bReuse && id >= 0x7FFFFFFFu) throw WzError(eOutOfMemory);
        m_sortedIds.insertAt(pos, id);
        try
        {
            if (bReuse)
            {
                Item& rItem = m_items.at(id);
                rItem.m_key = key;
                rItem.m_keyData = std::move(keyData);
                rItem.m_pValue = pObject;
                m_nFirstFreeId = rItem.m_nNextFreeId;
                rItem.m_nNextFreeId = -1;
                --m_nFreeCount;
            }
            else
                m_items.append(Item{key, WzRxObjectPtr(pObject), -1, std::move(keyData)});
        }
        catch (...)
        {
            m_sortedIds.removeAt(pos);
            throw;
        }
        if (pRetId) *pRetId = id;
        return WzRxObjectPtr();
    }

    // Removes the entry of a slot that is in use and listed at pos.
    WzRxObjectPtr removeSlot(std::uint32_t pos)
    {
        const std::uint32_t id = m_sortedIds.getAt(pos);
        m_sortedIds.removeAt(pos);
        WzRxObjectPtr pOld = std::move(m_items.at(id).m_pValue);
        if (id + 1 == m_items.length())
            m_items.removeLast();
        else
        {
            // The key text stays in the freed slot.
            Item& rItem = m_items.at(id);
            rItem.m_nNextFreeId = m_nFirstFreeId;
            m_nFirstFreeId = std::int32_t(id);
            ++m_nFreeCount;
        }
        return pOld;
    }

    WzRxObjectPtr removeKey(const WzString& key)
    {
        bool bFound = false;
        const std::uint32_t pos = lowerBound(key, bFound);
        return bFound ? removeSlot(pos) : WzRxObjectPtr();
    }

    // Position of a slot in the sorted index (the slot's own entry even when
    // another slot has the same key).
    std::uint32_t positionOf(std::uint32_t id) const
    {
        const std::uint32_t n = m_sortedIds.length();
        for (std::uint32_t pos = 0; pos < n; ++pos)
            if (m_sortedIds.getAt(pos) == id) return pos;
        return WzRxDictionary::kNoIndex;
    }

    mutable bool m_bKeysSorted = true;
    Items m_items;
    mutable Ids m_sortedIds;
    std::int32_t m_nFirstFreeId = -2;
    std::uint32_t m_nFreeCount = 0;
};

template <class TOrder, class TMutex>
class WzRxDictionaryImpl : public WzRxDictionary, protected WzBaseDictionaryImpl<TOrder>
{
    using Base = WzBaseDictionaryImpl<TOrder>;

public:
    void reserve(std::uint32_t) override {}

    WzRxObjectPtr getAtIndex(std::uint32_t id) const override
    {
        WzMutexGuard guard(m_mutex);
        return id < this->m_items.length() ? this->item(id).m_pValue : WzRxObjectPtr();
    }
    WzRxObjectPtr getAt(const WzString& key) const override
    {
        WzMutexGuard guard(m_mutex);
        const std::uint32_t id = this->find(key);
        return id != kNoIndex ? this->item(id).m_pValue : WzRxObjectPtr();
    }
    WzRxObjectPtr putAtIndex(std::uint32_t id, WzRxObject* pObject) override
    {
        WzMutexGuard guard(m_mutex);
        // A freed slot has no entry either: filling it would leave a value that
        // no key reaches and that the next new key overwrites.
        if (id >= this->m_items.length() || this->isFree(id)) throw WzError(eKeyNotFound);
        typename Base::Item& rItem = this->m_items.at(id);
        WzRxObjectPtr pOld = std::move(rItem.m_pValue);
        rItem.m_pValue = pObject;
        return pOld;
    }
    WzRxObjectPtr putAt(const WzString& key, WzRxObject* pObject, std::uint32_t* pRetId = nullptr) override
    {
        WzMutexGuard guard(m_mutex);
        return this->put(key, pObject, pRetId);
    }
    bool setKeyAt(std::uint32_t id, const WzString& key) override
    {
        WzMutexGuard guard(m_mutex);
        if (id >= this->m_items.length()) return false;
        typename Base::KeyData keyData = TOrder::keyData(key);
        typename Base::Item& rItem = this->m_items.at(id);
        rItem.m_key = key;
        rItem.m_keyData = std::move(keyData);
        this->m_bKeysSorted = false;
        return true;
    }
    WzRxObjectPtr removeAtIndex(std::uint32_t id) override
    {
        WzMutexGuard guard(m_mutex);
        if (!hasIndexLocked(id)) return WzRxObjectPtr();
        const std::uint32_t pos = this->positionOf(id);
        return pos != kNoIndex ? this->removeSlot(pos) : WzRxObjectPtr();
    }
    WzRxObjectPtr remove(const WzString& key) override
    {
        WzMutexGuard guard(m_mutex);
        return this->removeKey(key);
    }
    bool hasIndex(std::uint32_t id) const override
    {
        WzMutexGuard guard(m_mutex);
        return hasIndexLocked(id);
    }
    bool has(const WzString& key) const override
    {
        WzMutexGuard guard(m_mutex);
        return this->find(key) != kNoIndex;
    }
    std::uint32_t indexOf(const WzString& key) const override
    {
        WzMutexGuard guard(m_mutex);
        return this->find(key);
    }
    WzString keyAt(std::uint32_t id) const override
    {
        WzMutexGuard guard(m_mutex);
        return this->item(id).m_key;
    }
    std::uint32_t numEntries() const override
    {
        WzMutexGuard guard(m_mutex);
        return this->m_items.length() - this->m_nFreeCount;
    }
    WzRxDictionaryIteratorPtr newIterator(int order = kDictBySlot) override;
    bool isCaseSensitive() const override
    {
        return TOrder::compare(WzString(u"A"), WzString(u"a")) < 0;
    }

    TMutex& mutex() const noexcept { return m_mutex; }

private:
    template <class, class>
    friend class WzRxDictionaryIteratorImpl;

    bool hasIndexLocked(std::uint32_t id) const
    {
        return id < this->m_items.length() && this->item(id).m_pValue;
    }

    mutable TMutex m_mutex;
};

// Walks the item table by slot (bySlot) or the sorted index by position,
// skipping slots that hold no value. Holds the dictionary and its mutex for its
// whole life.
template <class TOrder, class TMutex>
class WzRxDictionaryIteratorImpl : public WzRxDictionaryIterator
{
    using Dict = WzRxDictionaryImpl<TOrder, TMutex>;

public:
    WzRxDictionaryIteratorImpl(Dict* pDict, bool bySlot, bool descending)
        : m_bySlot(bySlot), m_step(descending ? -1 : 1), m_pDict(pDict), m_guard(pDict->m_mutex)
    {
        if (!bySlot) pDict->sort();
        m_pos = descending ? tableLength() - 1 : 0;
        skipEmpty();
    }

    bool done() const override { return m_pos >= tableLength(); }
    bool next() override
    {
        if (done()) return false;
        m_pos += std::uint32_t(m_step);
        skipEmpty();
        return !done();
    }
    WzRxObjectPtr object() const override { return current().m_pValue; }
    WzString key() const override { return current().m_key; }
    std::uint32_t id() const override { return slotAt(m_pos); }

private:
    std::uint32_t tableLength() const
    {
        return m_bySlot ? m_pDict->m_items.length() : m_pDict->m_sortedIds.length();
    }
    // Reads past the table throw WzError_InvalidIndex.
    std::uint32_t slotAt(std::uint32_t pos) const
    {
        return m_bySlot ? (pos < tableLength() ? pos : throw WzError_InvalidIndex()) : m_pDict->m_sortedIds.getAt(pos);
    }
    const typename Dict::Item& current() const { return m_pDict->item(slotAt(m_pos)); }
    void skipEmpty()
    {
        while (!done())
        {
            const std::uint32_t id = slotAt(m_pos);
            if (id < m_pDict->m_items.length() && m_pDict->item(id).m_pValue) return;
            m_pos += std::uint32_t(m_step);
        }
    }

    std::uint32_t m_pos = 0;
    bool m_bySlot;
    int m_step;
    WzSmartPtr<Dict> m_pDict;
    WzMutexGuard m_guard;
};

template <class TOrder, class TMutex>
WzRxDictionaryIteratorPtr WzRxDictionaryImpl<TOrder, TMutex>::newIterator(int order)
{
    if (order < kDictByKey || order > kDictBySlotDescending) return WzRxDictionaryIteratorPtr();
    using Iter = WzRxDictionaryIteratorImpl<TOrder, TMutex>;
    return WzRxDictionaryIteratorPtr(new WzRxObjectImpl<Iter>(this, order != kDictByKey, order == kDictBySlotDescending),
                                     kWzAttach);
}

// The two kinds of the system.
using WzRxCaseSensitiveDictionaryImpl = WzRxDictionaryImpl<WzOrdinalLess, WzMutexAux>;
using WzRxLockedNoCaseDictionaryImpl = WzRxDictionaryImpl<lessnocase<WzString>, WzMutex>;
