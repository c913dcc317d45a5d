#pragma once
// A walk over one legacy render record (an xdata chain) item by item: each
// step moves on and requires the group code it names. A missing item or
// another code ends the record with WzError_InvalidResBuf, which every
// reader of these records catches itself.

#include "runtime/values/WzResBuf.h"

class WzAveRecordCursor
{
public:
    // At the chain's first item (its 1001 application name).
    explicit WzAveRecordCursor(const WzResBufPtr& pChain) : m_pItem(pChain) {}

    // Moves to the next item and answers it; throws unless it has the code.
    WzResBuf* expect(std::int32_t code)
    {
        WzResBufPtr pNext = m_pItem ? m_pItem->next() : WzResBufPtr();
        if (!pNext || pNext->typeCode() != code) throw WzError_InvalidResBuf();
        m_pItem = pNext;
        return m_pItem.get();
    }
    // Moves to the next item whatever its code; throws at the chain's end.
    WzResBuf* advance()
    {
        WzResBufPtr pNext = m_pItem ? m_pItem->next() : WzResBufPtr();
        if (!pNext) throw WzError_InvalidResBuf();
        m_pItem = pNext;
        return m_pItem.get();
    }
    // True when an item follows and has the code (nothing moves).
    bool nextIs(std::int32_t code) const
    {
        const WzResBufPtr pNext = m_pItem ? m_pItem->next() : WzResBufPtr();
        return pNext && pNext->typeCode() == code;
    }
    bool atEnd() const { return !m_pItem || !m_pItem->next(); }

private:
    WzResBufPtr m_pItem;
};
