#pragma once
// Small codes packed into bytes: packing 1 holds 2-bit codes (four per
// byte), packing 2 1-bit codes (eight per byte), first code in the lowest bits.

#include <cstdint>

#include "runtime/objects/WzArray.h"

struct packedFlags
{
    WzArray<std::uint8_t> bytes;
    std::int32_t packing = 0;

    // Throws WzError_InvalidIndex past the buffer; 0 for another packing.
    std::uint8_t code(std::uint32_t index) const;
    // One byte per code (4 or 8 per buffer byte); nothing for another packing.
    void unpack(WzArray<std::uint8_t>& out) const;
    std::uint32_t unpackedCount() const noexcept
    {
        return packing == 1 ? bytes.length() * 4 : packing == 2 ? bytes.length() * 8 : 0;
    }
};
