#pragma once
// The codes of 2007-format DWG files: Reed-Solomon blocks over GF(2^8), the
// two 64-bit CRCs, checksum K and the seeds they start from.
//
// The CRCs and checksum K take their input in byte order G: groups of eight
// bytes as 6, 7, 4, 5, 2, 3, 0, 1; a last group of r bytes in plain order when
// r < 4, else as 2, 3, 0, 1 and then 4 .. r-1.

#include <cstdint>

// One Reed-Solomon code on 255-byte blocks: byte j of a block is the
// coefficient of x^j; the first k bytes are data, the last 2t parity.
struct WzDwgRsCode
{
    int m_t = 0;
    int m_parity = 0;  // 2t
    int m_k = 0;       // 255 - 2t
    std::uint8_t m_exp[512] = {};
    std::uint8_t m_log[256] = {};
    std::uint8_t m_mod255[512] = {};  // i mod 255 for sums of two logarithms
    std::uint8_t m_generator[17] = {};  // coefficients of the monic generator, x^0 first
    // x times a^(i+1), for the syndromes (one lookup per byte and syndrome).
    std::uint8_t m_mulRoot[16][256] = {};

    WzDwgRsCode(int t, unsigned primitivePolynomial);
};

// t = 8 over x^8 + x^6 + x^5 + x^3 + 1: file header, page map and section map.
const WzDwgRsCode& wzDwgRsHeaderCode();
// t = 2 over x^8 + x^4 + x^3 + x^2 + 1: data pages.
const WzDwgRsCode& wzDwgRsPageCode();

// Corrects up to t byte errors of one block in place. A block with more
// errors than the code can locate is left exactly as it was; returns whether
// the block is (now) a codeword.
bool rsDecodeBlock(const WzDwgRsCode& code, std::uint8_t* pBlock);
// Fills the parity bytes of a block from its k data bytes.
void rsEncodeBlock(const WzDwgRsCode& code, std::uint8_t* pBlock);
// De-interleaves m blocks stored at pInput (byte j of block i at j * m + i,
// m * 255 bytes), decodes each and writes the first outputLength of their data
// bytes to pOutput (outputLength <= m * k).
void rsDecodeInterleaved(std::uint8_t* pOutput, const std::uint8_t* pInput, std::uint64_t outputLength,
                         std::uint64_t blockCount, const WzDwgRsCode& code);
// The writer's form: data (blockCount * k bytes, the caller pads) coded and
// interleaved into pOutput (blockCount * 255 bytes).
void rsEncodeInterleaved(std::uint8_t* pOutput, const std::uint8_t* pData, std::uint64_t blockCount,
                         const WzDwgRsCode& code);

// CRC-64 over the ECMA-182 polynomial, not reflected, result complemented.
std::uint64_t crc64N(const std::uint8_t* pData, std::uint64_t length, std::uint64_t start) noexcept;
// Reflected CRC-64 over 0xAD93D23594C935A9, result as it is.
std::uint64_t crc64R(const std::uint8_t* pData, std::uint64_t length, std::uint64_t start) noexcept;
// Checksum K of 2007 data pages.
std::uint32_t pageChecksum2007(const std::uint8_t* pData, std::uint64_t length, std::uint64_t seed) noexcept;

std::uint64_t wzDwgSeedA(std::uint64_t v) noexcept;
std::uint64_t wzDwgSeedB(std::uint64_t n) noexcept;
// Bit i (i = 0 .. 9) of the result is bit 59 - 6i of the value.
std::uint64_t gatherSeedBits(std::uint64_t value) noexcept;
