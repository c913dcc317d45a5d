#pragma once
// Compression of 2007-format DWG pages and maps: literal runs whose bytes are
// stored in a fixed reordering, and copy instructions; no end marker.
//
// The decoder checks every run and copy against the input left, the output
// capacity and the bytes already produced (WzError 5 "Invalid input" for a
// bad stream) and allocates nothing.

#include <cstdint>
#include <vector>

class WzDwgR21Decompressor
{
public:
    // Decodes one stream into pOutput from its start and returns the number
    // of bytes produced (the caller zero-fills the rest).
    std::uint64_t decode(const std::uint8_t* pInput, std::uint64_t inputLength, std::uint8_t* pOutput,
                         std::uint64_t outputCapacity);
};

class WzDwgR21Compressor
{
public:
    // Encodes one page into output (replacing its content).
    void compress(const std::uint8_t* pInput, std::uint64_t inputLength, std::vector<std::uint8_t>& output);

private:
    std::vector<std::int32_t> m_buckets;  // 0x20000 buckets of four input positions, -1 for none
};
