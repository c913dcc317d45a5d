#pragma once
// A scratch array of the simplifier lent to one primitive: the primitive
// empties it and works in it; the buffer goes back at the end of the scope,
// so warm primitives allocate nothing. A primitive reached again while the
// first still holds the array (a subclass drawing back into the simplifier)
// gets an empty array of its own instead of the one in use.

#include "runtime/objects/WzArray.h"

template <class T>
class WzGiScratchLease
{
public:
    explicit WzGiScratchLease(WzArray<T>& home) : m_home(home), m_array(std::move(home))
    {
        m_array.setLogicalLength(0);
    }
    WzGiScratchLease(const WzGiScratchLease&) = delete;
    WzGiScratchLease& operator=(const WzGiScratchLease&) = delete;
    ~WzGiScratchLease()
    {
        // Keep the larger buffer.
        if (m_array.physicalLength() >= m_home.physicalLength()) m_home = std::move(m_array);
    }

    WzArray<T>& operator*() noexcept { return m_array; }
    WzArray<T>* operator->() noexcept { return &m_array; }

private:
    WzArray<T>& m_home;
    WzArray<T> m_array;
};
