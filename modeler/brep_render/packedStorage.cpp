/*
 * Reads and writes entries of 1, 2 or 4 bytes, and codes of 1 or 2 bits, inside plain byte arrays.
 * The index functions derive the entry size from the width code on each call and do nothing when
 * it is 0. Appending grows the buffer first and then stores through set, so both narrow a value in
 * the same way.
 */
#include <cstring>

#include "modeler/brep_render/packedFlagsImpl.h"
#include "modeler/brep_render/packedIndicesImpl.h"
#include "runtime/errors/WzError.h"

std::uint32_t packedIndices::at(std::uint32_t index) const
{
    const std::uint32_t size = entrySize();
    if (!size) return 0;
    if (index >= count()) throw WzError_InvalidIndex();
    const std::uint8_t* p = bytes.asArrayPtr() + std::size_t(index) * size;
    if (size == 1) return *p;
    if (size == 2)
    {
        std::uint16_t v;
        // The buffer is only a byte array, so memcpy avoids a misaligned or wrongly typed read.
        // Entries are in the machine's own byte order.
        std::memcpy(&v, p, 2);
        return v;
    }
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void packedIndices::set(std::uint32_t index, std::uint32_t value)
{
    const std::uint32_t size = entrySize();
    if (!size) return;
    if (index >= count()) throw WzError_InvalidIndex();
    std::uint8_t* p = bytes.asArrayPtr() + std::size_t(index) * size;
    if (size == 1)
        *p = static_cast<std::uint8_t>(value);
    else if (size == 2)
    {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(p, &v, 2);
    }
    else
        std::memcpy(p, &value, 4);
}

void packedIndices::append(std::uint32_t value)
{
    const std::uint32_t size = entrySize();
    if (!size) return;
    bytes.setLogicalLength(bytes.length() + size);
    set(count() - 1, value);
}

void packedIndices::erase(std::uint32_t first, std::uint32_t n)
{
    const std::uint32_t size = entrySize();
    if (!size || !n) return;
    // Comparing n with count() - first cannot wrap around, as first + n could.
    if (first >= count() || n > count() - first) throw WzError_InvalidIndex();
    // The last index is inclusive: with 16-bit entries, first 3 and n 2 remove bytes 6 to 9.
    bytes.removeRange(first * size, (first + n) * size - 1);
}

std::uint8_t packedFlags::code(std::uint32_t index) const
{
    // Code 5 of packing 1 is in byte 1, two bits up.
    if (packing == 1) return static_cast<std::uint8_t>((bytes[index / 4] >> (2 * (index % 4))) & 3u);
    if (packing == 2) return static_cast<std::uint8_t>((bytes[index / 8] >> (index % 8)) & 1u);
    return 0;
}

void packedFlags::unpack(WzArray<std::uint8_t>& out) const
{
    // Tested before out is emptied, so another packing leaves its old content in place.
    if (packing != 1 && packing != 2) return;
    out.setLogicalLength(0);
    for (std::uint32_t i = 0, n = unpackedCount(); i < n; ++i) out.append(code(i));
}
