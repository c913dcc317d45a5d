#pragma once
// The drawing's dictionary of classes: case-sensitive names, entries with
// stable indexes. A removed class leaves a hole instead of a free slot, so its
// index never goes to another class (only the last entry is cut off).

#include "runtime/objects/WzRxDictionaryTemplate.h"

class WzRxClassesDictionaryImpl : public WzRxDictionaryImpl<WzOrdinalLess, WzMutex>
{
public:
    WzRxObjectPtr removeAtIndex(std::uint32_t id) override
    {
        WzMutexGuard guard(mutex());
        if (id >= m_items.length() || !m_items.getAt(id).m_pValue) return WzRxObjectPtr();
        return removePosition(positionOf(id));
    }
    WzRxObjectPtr remove(const WzString& key) override
    {
        WzMutexGuard guard(mutex());
        bool bFound = false;
        const std::uint32_t pos = lowerBound(key, bFound);
        return bFound ? removePosition(pos) : WzRxObjectPtr();
    }
    // A hole takes no value: it would be reached by index but by no key.
    WzRxObjectPtr putAtIndex(std::uint32_t id, WzRxObject* pObject) override
    {
        {
            WzMutexGuard guard(mutex());
            if (id < m_items.length() && positionOf(id) == kNoIndex) throw WzError(eKeyNotFound);
        }
        return WzRxDictionaryImpl<WzOrdinalLess, WzMutex>::putAtIndex(id, pObject);
    }

    // Appends an item that no key reaches (a filler copy of another item, or
    // the old place of a moved class): only its index reaches it. Returns it.
    std::uint32_t appendUnindexed(const WzString& key, WzRxObject* pObject)
    {
        WzMutexGuard guard(mutex());
        const std::uint32_t id = m_items.length();
        if (id >= 0x7FFFFFFFu) throw WzError(eOutOfMemory);
        m_items.append(WzRxDictionaryItemImpl{key, WzRxObjectPtr(pObject), -1});
        return id;
    }
    // Moves the entry of a key to a new item at the end; the old item keeps
    // its index and its class. Returns the new index (kNoIndex for an index
    // that no key reaches).
    std::uint32_t moveToEnd(std::uint32_t id)
    {
        WzMutexGuard guard(mutex());
        const std::uint32_t pos = id < m_items.length() ? positionOf(id) : kNoIndex;
        if (pos == kNoIndex) return kNoIndex;
        const std::uint32_t newId = m_items.length();
        if (newId >= 0x7FFFFFFFu) throw WzError(eOutOfMemory);
        const WzRxDictionaryItemImpl copy = m_items.getAt(id);
        m_items.append(WzRxDictionaryItemImpl{copy.m_key, copy.m_pValue, -1});
        m_sortedIds.at(pos) = newId;
        return newId;
    }

private:
    WzRxObjectPtr removePosition(std::uint32_t pos)
    {
        if (pos == kNoIndex) return WzRxObjectPtr();
        const std::uint32_t id = m_sortedIds.getAt(pos);
        m_sortedIds.removeAt(pos);
        WzRxObjectPtr pOld = std::move(m_items.at(id).m_pValue);
        if (id + 1 == m_items.length()) m_items.removeLast();
        return pOld;
    }
};
