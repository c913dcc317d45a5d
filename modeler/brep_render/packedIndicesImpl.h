#pragma once
// Indices in the narrowest width that holds them: a byte buffer and a width
// code (1: 32-bit, 2: 16-bit, 3: 8-bit entries).

#include <cstdint>

#include "runtime/objects/WzArray.h"

struct packedIndices
{
    WzArray<std::uint8_t> bytes;
    std::int32_t width = 0;

    // Bytes per entry; 0 for an unknown width.
    std::uint32_t entrySize() const noexcept { return width == 1 ? 4 : width == 2 ? 2 : width == 3 ? 1 : 0; }
    std::uint32_t count() const noexcept
    {
        const std::uint32_t size = entrySize();
        return size ? bytes.length() / size : 0;
    }
    // Throws WzError_InvalidIndex past the entries; 0 for an unknown width.
    std::uint32_t at(std::uint32_t index) const;
    // Stores nothing for an unknown width.
    void set(std::uint32_t index, std::uint32_t value);
    void append(std::uint32_t value);
    // Entries first to first + n - 1.
    void erase(std::uint32_t first, std::uint32_t n);
};
