/*
 * Implements the error correction and checksums of 2007-format pages. A WzDwgRsCode holds the
 * field tables and generator of one Reed-Solomon code; the block functions work on 255 contiguous
 * bytes with these tables, and the interleaved functions gather and scatter such blocks for a
 * whole page. The CRCs and the page checksum share one byte-order walker, forEachInOrderG, and
 * differ in the step they apply to a byte. Code objects and CRC tables are built on first use and
 * are constant afterwards.
 */
#include "fileio/paged/WzDwgR21Codes.h"

#include <algorithm>
#include <cstring>

// Expects t of at most 8, which the fixed arrays of 16 and 17 entries allow for, and a primitive
// polynomial of degree 8, so that the powers of x run through all 255 nonzero field elements.
WzDwgRsCode::WzDwgRsCode(int t, unsigned primitivePolynomial)
    : m_t(t), m_parity(2 * t), m_k(255 - 2 * t)
{
    unsigned x = 1;
    for (int i = 0; i < 255; ++i)
    {
        m_exp[i] = static_cast<std::uint8_t>(x);
        m_log[x] = static_cast<std::uint8_t>(i);
        x <<= 1;
        if (x & 0x100) x ^= primitivePolynomial;
    }
    // Repeating the powers lets the sum of two logarithms, at most 508, index the table without a
    // modulo.
    for (int i = 255; i < 512; ++i) m_exp[i] = m_exp[i - 255];
    for (int i = 0; i < 512; ++i) m_mod255[i] = static_cast<std::uint8_t>(i % 255);
    // Generator: product of (x - a^i), i = 1 .. 2t, built up one factor at a time.
    std::uint8_t g[17] = {1};
    for (int i = 1; i <= m_parity; ++i)
    {
        const std::uint8_t root = m_exp[i];
        // After step i, g has degree i. Going downwards keeps g[j - 1] at its value from the
        // previous step; subtraction in this field is XOR, so (x - root) needs no sign.
        for (int j = i; j >= 0; --j)
        {
            std::uint8_t v = j > 0 ? g[j - 1] : 0;
            if (g[j] != 0) v ^= m_exp[m_log[g[j]] + m_log[root]];
            g[j] = v;
        }
    }
    std::memcpy(m_generator, g, sizeof(g));
    // The entries for x = 0 stay zero from initialization. The exponent is i + 1 because the roots
    // of the generator start at a^1.
    for (int i = 0; i < m_parity; ++i)
        for (int x = 1; x < 256; ++x) m_mulRoot[i][x] = m_exp[(m_log[x] + i + 1) % 255];
}

const WzDwgRsCode& wzDwgRsHeaderCode()
{
    // k is 255 - 16 = 239 data bytes, and up to 8 wrong bytes per block can be corrected. A local
    // static is initialized once, even with several threads.
    static const WzDwgRsCode code(8, 0x169);
    return code;
}

const WzDwgRsCode& wzDwgRsPageCode()
{
    // k is 255 - 4 = 251 data bytes, with up to 2 correctable errors per block.
    static const WzDwgRsCode code(2, 0x11D);
    return code;
}

namespace
{
inline std::uint8_t rsMul(const WzDwgRsCode& c, std::uint8_t a, std::uint8_t b)
{
    // Zero has no logarithm; its entry in m_log is 0, the same as for 1, so it must be caught
    // before the lookup.
    return (a == 0 || b == 0) ? 0 : c.m_exp[c.m_log[a] + c.m_log[b]];
}

inline std::uint8_t rsDiv(const WzDwgRsCode& c, std::uint8_t a, std::uint8_t b)
{
    // b must not be 0. Adding 255 keeps the difference of the logarithms from going negative.
    return a == 0 ? 0 : c.m_exp[c.m_mod255[c.m_log[a] + 255 - c.m_log[b]]];
}

// Value of a polynomial (x^0 coefficient first) at a^e.
std::uint8_t rsEvalAtPower(const WzDwgRsCode& c, const std::uint8_t* poly, int degree, int e)
{
    std::uint8_t r = 0;
    for (int i = degree; i >= 0; --i)
    {
        // Horner step: adding e to the logarithm multiplies r by a^e. e must lie in 0 to 254 to
        // stay inside m_mod255.
        r = r == 0 ? 0 : c.m_exp[c.m_mod255[c.m_log[r] + e]];
        r ^= poly[i];
    }
    return r;
}
}  // namespace

bool rsDecodeBlock(const WzDwgRsCode& c, std::uint8_t* pBlock)
{
    const int n2t = c.m_parity;
    // Syndromes S_i = r(a^i) by Horner's rule, all in one pass over the block.
    std::uint8_t s[16] = {};
    for (int j = 254; j >= 0; --j)
    {
        const std::uint8_t b = pBlock[j];
        for (int i = 0; i < n2t; ++i) s[i] = c.m_mulRoot[i][s[i]] ^ b;
    }
    bool any = false;
    for (int i = 0; i < n2t; ++i) any = any || s[i] != 0;
    // All syndromes zero means that the block is already a codeword.
    if (!any) return true;

    // Berlekamp-Massey: error locator lambda of degree L.
    std::uint8_t lambda[17] = {1}, prev[17] = {1}, tmp[17];
    // prev is the locator from before the last change of length, b its discrepancy and m the
    // number of steps since, which is the shift applied to prev.
    int L = 0, m = 1;
    std::uint8_t b = 1;
    for (int n = 0; n < n2t; ++n)
    {
        // d is the difference between the syndrome s[n] and what the current locator predicts from
        // the earlier ones; zero means that the locator still fits.
        std::uint8_t d = s[n];
        for (int i = 1; i <= L; ++i) d ^= rsMul(c, lambda[i], s[n - i]);
        if (d == 0)
        {
            ++m;
            continue;
        }
        const std::uint8_t coef = rsDiv(c, d, b);
        // lambda is changed in the next line, but its old value may have to become prev.
        std::memcpy(tmp, lambda, sizeof(tmp));
        for (int i = 0; i + m <= n2t; ++i) lambda[i + m] ^= rsMul(c, coef, prev[i]);
        if (2 * L <= n)
        {
            L = n + 1 - L;
            std::memcpy(prev, tmp, sizeof(prev));
            b = d;
            m = 1;
        }
        else
        {
            ++m;
        }
    }
    if (L > c.m_t) return false;

    // Chien search over the 255 positions: position j is in error when
    // lambda(a^-j) = 0.
    int positions[16];
    int found = 0;
    for (int j = 0; j < 255; ++j)
    {
        // The modulo maps position 0 to exponent 0 instead of 255.
        if (rsEvalAtPower(c, lambda, L, (255 - j) % 255) != 0) continue;
        if (found == L) return false;
        positions[found++] = j;
    }
    // A locator with fewer roots than its degree among the 255 positions does not describe a
    // correctable error pattern.
    if (found != L) return false;

    // Forney: omega = S(x) lambda(x) mod x^2t; e = omega(X^-1) / lambda'(X^-1).
    std::uint8_t omega[16] = {};
    for (int i = 0; i < n2t; ++i)
        for (int j = 0; j <= L && i + j < n2t; ++j) omega[i + j] ^= rsMul(c, s[i], lambda[j]);
    std::uint8_t deriv[16] = {};
    // In a field of characteristic 2 the even terms of a derivative vanish and the odd ones keep
    // their coefficient.
    for (int i = 1; i <= L; i += 2) deriv[i - 1] = lambda[i];
    std::uint8_t values[16];
    for (int k = 0; k < found; ++k)
    {
        const int inv = (255 - positions[k]) % 255;
        const std::uint8_t num = rsEvalAtPower(c, omega, n2t - 1, inv);
        const std::uint8_t den = rsEvalAtPower(c, deriv, L > 0 ? L - 1 : 0, inv);
        if (den == 0) return false;
        values[k] = rsDiv(c, num, den);
    }
    // The block is written only after all the values are known, so the failing returns above leave
    // it unchanged.
    for (int k = 0; k < found; ++k) pBlock[positions[k]] ^= values[k];
    return true;
}

void rsEncodeBlock(const WzDwgRsCode& c, std::uint8_t* pBlock)
{
    // Parity p = (d(x) x^2t) mod g(x): then d + x^k p is a multiple of g,
    // because x^255 = 1 modulo g.
    const int n2t = c.m_parity;
    std::uint8_t r[16] = {};
    // Polynomial division as a shift register, highest data coefficient first. The leading 1 of
    // the generator is implied by the feedback byte, and r ends up as the remainder.
    for (int j = c.m_k - 1; j >= 0; --j)
    {
        const std::uint8_t fb = pBlock[j] ^ r[n2t - 1];
        for (int i = n2t - 1; i > 0; --i) r[i] = r[i - 1] ^ rsMul(c, fb, c.m_generator[i]);
        r[0] = rsMul(c, fb, c.m_generator[0]);
    }
    std::memcpy(pBlock + c.m_k, r, static_cast<std::size_t>(n2t));
}

void rsDecodeInterleaved(std::uint8_t* pOutput, const std::uint8_t* pInput, std::uint64_t outputLength,
                         std::uint64_t blockCount, const WzDwgRsCode& c)
{
    std::uint8_t block[255];
    std::uint64_t written = 0;
    for (std::uint64_t i = 0; i < blockCount && written < outputLength; ++i)
    {
        for (std::uint64_t j = 0; j < 255; ++j) block[j] = pInput[j * blockCount + i];
        rsDecodeBlock(c, block);
        // The last block may be used in part: with k = 251 and an outputLength of 300, two blocks
        // supply 251 and 49 bytes.
        const std::uint64_t take = std::min<std::uint64_t>(std::uint64_t(c.m_k), outputLength - written);
        std::memcpy(pOutput + written, block, take);
        written += take;
    }
}

void rsEncodeInterleaved(std::uint8_t* pOutput, const std::uint8_t* pData, std::uint64_t blockCount,
                         const WzDwgRsCode& c)
{
    std::uint8_t block[255];
    for (std::uint64_t i = 0; i < blockCount; ++i)
    {
        // The data lies block after block in pData; only the coded output is interleaved.
        std::memcpy(block, pData + i * std::uint64_t(c.m_k), std::size_t(c.m_k));
        rsEncodeBlock(c, block);
        for (std::uint64_t j = 0; j < 255; ++j) pOutput[j * blockCount + i] = block[j];
    }
}

// --- CRCs and checksum K ------------------------------------------------------------

namespace
{
struct Crc64Tables
{
    std::uint64_t n[256];
    std::uint64_t r[256];
    Crc64Tables()
    {
        const std::uint64_t polyN = 0x42F0E1EBA9EA3693ull;
        // This is the polynomial with its bits reversed, as the right-shifting form needs it.
        const std::uint64_t polyR = 0x95AC9329AC4BC9B5ull;
        for (std::uint64_t i = 0; i < 256; ++i)
        {
            std::uint64_t v = i << 56;
            for (int k = 0; k < 8; ++k) v = (v & 0x8000000000000000ull) ? (v << 1) ^ polyN : v << 1;
            n[i] = v;
            std::uint64_t w = i;
            for (int k = 0; k < 8; ++k) w = (w & 1) ? (w >> 1) ^ polyR : w >> 1;
            r[i] = w;
        }
    }
};

const Crc64Tables& crc64Tables()
{
    static const Crc64Tables tables;
    return tables;
}

// Calls f on every byte in order G.
template <class F>
inline void forEachInOrderG(const std::uint8_t* p, std::uint64_t length, F&& f)
{
    std::uint64_t i = 0;
    for (; i + 8 <= length; i += 8)
    {
        const std::uint8_t* g = p + i;
        f(g[6]); f(g[7]); f(g[4]); f(g[5]); f(g[2]); f(g[3]); f(g[0]); f(g[1]);
    }
    const std::uint64_t r = length - i;
    const std::uint8_t* g = p + i;
    // For 13 bytes the order is 6, 7, 4, 5, 2, 3, 0, 1 and then 10, 11, 8, 9, 12.
    if (r < 4)
    {
        for (std::uint64_t k = 0; k < r; ++k) f(g[k]);
    }
    else
    {
        f(g[2]); f(g[3]); f(g[0]); f(g[1]);
        for (std::uint64_t k = 4; k < r; ++k) f(g[k]);
    }
}
}  // namespace

std::uint64_t crc64N(const std::uint8_t* pData, std::uint64_t length, std::uint64_t start) noexcept
{
    const std::uint64_t* t = crc64Tables().n;
    std::uint64_t reg = start;
    forEachInOrderG(pData, length, [&](std::uint8_t b) { reg = (reg << 8) ^ t[((reg >> 56) ^ b) & 0xFF]; });
    return ~reg;
}

std::uint64_t crc64R(const std::uint8_t* pData, std::uint64_t length, std::uint64_t start) noexcept
{
    const std::uint64_t* t = crc64Tables().r;
    std::uint64_t reg = start;
    // The result can serve as start for the bytes that follow if length is a multiple of 8;
    // otherwise the byte order of the tail would differ from that of one continuous pass.
    forEachInOrderG(pData, length, [&](std::uint8_t b) { reg = (reg >> 8) ^ t[(reg ^ b) & 0xFF]; });
    return reg;
}

std::uint32_t pageChecksum2007(const std::uint8_t* pData, std::uint64_t length, std::uint64_t seed) noexcept
{
    const std::uint64_t x = (seed + length) * 214013u + 2531011u;
    std::uint64_t a = x & 0xFFFF;
    std::uint64_t b = (x >> 16) & 0xFFFF;
    // Empty input returns the two halves unreduced; the modulo at the end would change a half of
    // 65521 or more.
    if (length == 0) return static_cast<std::uint32_t>((b << 16) | a);
    std::uint64_t count = 0;
    forEachInOrderG(pData, length, [&](std::uint8_t v) {
        a += v;
        b += a;
        // Reducing now and then does not alter the final remainders, it only keeps the sums small.
        // Modulus and interval are those of Adler-32.
        if (++count == 5552)
        {
            a %= 65521;
            b %= 65521;
            count = 0;
        }
    });
    a %= 65521;
    b %= 65521;
    return static_cast<std::uint32_t>((b << 16) | a);
}

namespace
{
inline std::uint64_t lcgStep(std::uint64_t v) noexcept { return v * 214013u + 2531011u; }
}  // namespace

std::uint64_t wzDwgSeedA(std::uint64_t v) noexcept
{
    const std::uint64_t x = lcgStep(v);
    // For v = 0, x is 0x269EC3 and the next step gives 0x1E278E7A, so the value before the
    // complement is 0x1E278E7A00269EC3. x is not cut to 32 bits, so a large v also affects the
    // upper half.
    return ~(((lcgStep(x) & 0xFFFFFFFFull) << 32) | x);
}

std::uint64_t wzDwgSeedB(std::uint64_t n) noexcept
{
    const std::uint64_t l = lcgStep(n);
    // The terms are added, not ORed: 214013 * l is kept in 64 bits and its upper part carries into
    // the high half.
    return ~((l << 32) + 214013u * l + ((n + 2531011u) & 0xFFFFFFFFull));
}

std::uint64_t gatherSeedBits(std::uint64_t value) noexcept
{
    std::uint64_t r = 0;
    // i = 9 reads bit 5, so a value of 0x20 gives 0x200. The result is at most 1023.
    for (int i = 0; i < 10; ++i) r |= ((value >> (59 - 6 * i)) & 1u) << i;
    return r;
}
