#pragma once
// The drawing's dictionary of classes: case-sensitive names, entries with
// stable indexes. A removed class leaves a hole instead of a free slot, so its
// index never goes to another class (only the last entry is cut off).

#include "runtime/WzRxDictionaryImpl.h"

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
