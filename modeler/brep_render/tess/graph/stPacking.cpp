#include "modeler/brep_render/tess/graph/stPackingImpl.h"

#include "modeler/brep_render/packedFlagsImpl.h"
#include "modeler/brep_render/packedIndicesImpl.h"

void packFlags(packedFlags& target, const WzArray<std::uint8_t>& values)
{
    const std::uint32_t n = values.length();
    const bool twoBits = values.contains(std::uint8_t(2));
    target.packing = twoBits ? 1 : 2;
    const std::uint64_t bytes = twoBits ? (std::uint64_t(n) + 3) / 4 : (std::uint64_t(n) + 7) / 8;
    target.bytes.setLogicalLength(0);
    target.bytes.resize(std::uint32_t(bytes), 0);
    std::uint8_t* out = target.bytes.beginWritable();
    for (std::uint32_t i = 0; i < n; ++i)
    {
        if (twoBits)
            out[i / 4] |= std::uint8_t((values[i] & 3u) << (2 * (i % 4)));
        else
            out[i / 8] |= std::uint8_t((values[i] & 1u) << (i % 8));
    }
}

void storeIndices(packedIndices& target, WzArray<std::uint32_t> indices)
{
    const std::uint32_t size = target.entrySize();
    if (size == 0 || indices.length() != target.bytes.length() / size) return;
    for (std::uint32_t i = 0; i < indices.length(); ++i) target.set(i, indices[i]);
}
