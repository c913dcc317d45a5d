#pragma once
// An iterator over a private copy of an array of counted runtime objects.

#include <cstddef>
#include <vector>

#include "runtime/objects/WzRxDictionary.h"

class WzRxArrayIterator : public WzRxIterator
{
public:
    WzRxArrayIterator() = default;
    explicit WzRxArrayIterator(std::vector<WzRxObjectPtr> items) : m_items(std::move(items)) {}

    // At the end; an empty array is always there.
    bool done() const override { return m_position >= m_items.size(); }
    // False when already at the end; otherwise moves on and answers whether
    // the new position is not the end.
    bool next() override
    {
        if (done()) return false;
        ++m_position;
        return !done();
    }
    // The element at the position with a reference added; null at the end.
    WzRxObjectPtr object() const override { return done() ? WzRxObjectPtr() : m_items[m_position]; }
    // Back to the first element.
    void start() noexcept { m_position = 0; }
    std::size_t length() const noexcept { return m_items.size(); }

private:
    std::vector<WzRxObjectPtr> m_items;
    std::size_t m_position = 0;
};
using WzRxArrayIteratorPtr = WzSmartPtr<WzRxArrayIterator>;

// A new iterator (count 1) over a copy of the array, at its first element.
WzRxArrayIteratorPtr newArrayIterator(const std::vector<WzRxObjectPtr>& items);
