#pragma once
// LZ77 compression of 2004-format DWG pages (system pages always, data pages
// of sections whose compression type is 2).
//
// The decoder checks every run and copy against the input left, the output
// capacity and the bytes already produced; a bad stream throws WzError 5
// ("Invalid input"). It allocates nothing. The encoder keeps one hash table of
// 0x8000 positions that it clears per page.

#include <cstdint>
#include <vector>

class WzDwgR18Lz77
{
public:
    // Decodes one stream into pOutput from its start and returns the number
    // of bytes produced (the caller zero-fills the rest).
    std::uint64_t decode(const std::uint8_t* pInput, std::uint64_t inputLength, std::uint8_t* pOutput,
                         std::uint64_t outputCapacity);
    // Encodes one page; replaces the content of result. An empty input gives
    // the end marker alone; 1 to 3 bytes cannot be written (WzError 5).
    void encode(const std::uint8_t* pInput, std::uint64_t inputLength, std::vector<std::uint8_t>& result);

private:
    void emitCopy(std::vector<std::uint8_t>& out, std::uint64_t length, std::uint64_t distance,
                  std::uint64_t literalCount);
    static void emitLiterals(std::vector<std::uint8_t>& out, const std::uint8_t* pFrom, std::uint64_t count,
                             bool countInCopy);

    std::vector<std::int32_t> m_hash;  // input offsets, -1 for none
};

// Sets output's length to outputLength and decodes the whole input into it;
// bytes the stream does not produce are zero.
void decodeToArray(WzDwgR18Lz77& decoder, const std::vector<std::uint8_t>& input,
                   std::vector<std::uint8_t>& output, std::uint64_t outputLength);
