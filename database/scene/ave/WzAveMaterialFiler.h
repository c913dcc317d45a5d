#pragma once
// The filer of a legacy procedural material's parameter block: little-endian
// 4-byte integers and 8-byte reals over the block's bytes. A real that is
// zero, subnormal, infinite or not a number reads as 0.0 (points coordinate
// by coordinate); a read past the block's end throws 46. Writes copy the
// bytes unchanged.

#include <cstdint>
#include <vector>

#include "database/filing/WzFlatFiler.h"

class WzAveMaterialFiler : public WzFlatFiler
{
public:
    // An empty block to write.
    WzAveMaterialFiler();
    // A filer reading the bytes of a block.
    explicit WzAveMaterialFiler(const std::vector<std::uint8_t>& bytes);

    // The bytes the filer holds (the block read, or what was written).
    std::vector<std::uint8_t> bytes() const;
};
