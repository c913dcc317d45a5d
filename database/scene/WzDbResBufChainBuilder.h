#pragma once
// A result-buffer chain built item by item, as the save-time conversions of
// the styles build their round-trip data.

#include "runtime/values/WzResBuf.h"

class ResBufChainBuilder
{
public:
    void add(const WzResBufPtr& pItem)
    {
        m_pTail = m_pTail ? m_pTail->setNextBuffer(pItem.get()).get() : (m_pHead = pItem).get();
    }
    // Null while nothing was added.
    const WzResBufPtr& head() const noexcept { return m_pHead; }

private:
    WzResBufPtr m_pHead;
    WzResBuf* m_pTail = nullptr;
};
