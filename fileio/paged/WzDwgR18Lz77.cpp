/*
 * Packs and unpacks a page as a byte-oriented LZ77 stream in which literal runs alternate with
 * copies of earlier output. A copy carries the count of 1 to 3 literals behind it in two low bits;
 * zero there means that a separately coded run, another copy or the end marker comes next. The
 * decoder takes that count into its next loop pass, and the encoder holds a match back until the
 * next match or the end of the input shows how many literals follow. emitCopy must therefore run
 * before emitLiterals, with the same count.
 */
#include "fileio/paged/WzDwgR18Lz77.h"

#include <cstring>

#include "runtime/errors/WzError.h"

namespace
{
[[noreturn]] void badLz77Stream() { throw WzError(eInvalidInput); }

// A length field continued in the following bytes: 255 per 0 byte, then the
// first nonzero byte.
std::uint64_t readLz77Extension(const std::uint8_t* in, std::uint64_t end, std::uint64_t& p)
{
    // The bytes 0, 0, 5 give 255 + 255 + 5 = 515. The result is at least 1, because a zero byte
    // continues the number instead of ending it.
    std::uint64_t v = 0;
    for (;;)
    {
        if (p >= end) badLz77Stream();
        const std::uint8_t b = in[p++];
        if (b != 0) return v + b;
        v += 255;
    }
}
}  // namespace

std::uint64_t WzDwgR18Lz77::decode(const std::uint8_t* in, std::uint64_t end, std::uint8_t* out,
                                   std::uint64_t capacity)
{
    std::uint64_t p = 0, o = 0;
    std::uint64_t pending = 0;  // literal bytes announced by the last copy
    bool runMayStart = true;
    while (p < end)
    {
        if (runMayStart)
        {
            // A byte of 0x10 or more stays unread here and is taken as an instruction below.
            if (in[p] < 0x10)
            {
                const std::uint8_t b = in[p++];
                std::uint64_t n = b & 0x0F;
                // 0x01 to 0x0F stand for 4 to 18 literals; 0 continues the length, so 0 followed
                // by 1 gives 15 + 1 + 3 = 19.
                if (n == 0) n = 0x0F + readLz77Extension(in, end, p);
                n += 3;
                // p stays within end and o within capacity, so comparing against the differences
                // cannot wrap.
                if (n > end - p || n > capacity - o) badLz77Stream();
                std::memcpy(out + o, in + p, n);
                p += n;
                o += n;
            }
        }
        else if (pending)
        {
            if (pending > end - p || pending > capacity - o) badLz77Stream();
            std::memcpy(out + o, in + p, pending);
            p += pending;
            o += pending;
        }
        if (p >= end) break;
        const std::uint8_t op = in[p++];
        // The marker has the bit pattern of a far copy of length 3, so this test must come before
        // the copy decoding.
        if (op == 0x11) break;
        // No literal run may start here: a byte below 0x10 is no instruction.
        if (op < 0x10) badLz77Stream();
        std::uint64_t length, offset;
        if (op >= 0x40)
        {
            if (p >= end) badLz77Stream();
            const std::uint8_t b = in[p++];
            // Two-byte form: 0x65 0x02 gives length 6 - 1 = 5, offset ((2 << 2) | 1) + 1 = 10 and
            // one literal to follow.
            length = (op >> 4) - 1;
            offset = ((std::uint64_t(b) << 2) | ((op >> 2) & 3)) + 1;
            pending = op & 3;
        }
        else
        {
            if (op >= 0x20)
            {
                length = op & 0x1F;
                if (length == 0) length = 0x1F + readLz77Extension(in, end, p);
            }
            else
            {
                length = op & 7;
                if (length == 0) length = 7 + readLz77Extension(in, end, p);
            }
            length += 2;
            if (end - p < 2) badLz77Stream();
            const std::uint8_t b1 = in[p], b2 = in[p + 1];
            p += 2;
            offset = (std::uint64_t(b2) << 6) | (b1 >> 2);
            // Opcodes from 0x20 reach back 1 to 0x4000 bytes. Below that the offset starts at
            // 0x4000 and bit 3 of the opcode adds another 0x4000, for a reach of up to 0xBFFF.
            offset += op >= 0x20 ? 1 : (std::uint64_t(op & 8) << 11) + 0x4000;
            pending = b1 & 3;
        }
        if (offset > o || length > capacity - o) badLz77Stream();
        std::uint8_t* dst = out + o;
        const std::uint8_t* src = dst - offset;
        // When the length exceeds the offset, the source runs into bytes this copy is still
        // writing. Going byte by byte then repeats the pattern: offset 1 fills with the last byte.
        if (length < offset)
            std::memcpy(dst, src, length);
        else
            for (std::uint64_t i = 0; i < length; ++i) dst[i] = src[i];
        o += length;
        runMayStart = pending == 0;
    }
    return o;
}

void decodeToArray(WzDwgR18Lz77& decoder, const std::vector<std::uint8_t>& input,
                   std::vector<std::uint8_t>& output, std::uint64_t outputLength)
{
    // Filling first is what leaves zeros behind a stream that ends early.
    output.assign(outputLength, 0);
    decoder.decode(input.data(), input.size(), output.data(), outputLength);
}

// --- encoding -----------------------------------------------------------------------

namespace
{
// Inverse of readLz77Extension for v of at least 1; a lone 0 would read as a continuation. 510
// becomes 0, 255 and 511 becomes 0, 0, 1.
void putLz77Extension(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    if (v < 256)
    {
        out.push_back(static_cast<std::uint8_t>(v));
        return;
    }
    for (std::uint64_t z = (v - 256) / 255 + 1; z; --z) out.push_back(0);
    out.push_back(static_cast<std::uint8_t>((v - 256) % 255 + 1));
}
}  // namespace

void WzDwgR18Lz77::emitLiterals(std::vector<std::uint8_t>& out, const std::uint8_t* pFrom, std::uint64_t count,
                                bool countInCopy)
{
    if (count == 0) return;
    // Counts of 1 to 3 after a copy already sit in its low bits. With no copy before it a run
    // needs at least 4 bytes, or count - 3 would not be a valid code; encode ensures that by
    // starting its search at position 4 and refusing shorter input.
    if (!countInCopy || count > 3)
    {
        if (count <= 18)
        {
            out.push_back(static_cast<std::uint8_t>(count - 3));
        }
        else
        {
            out.push_back(0);
            putLz77Extension(out, count - 18);
        }
    }
    out.insert(out.end(), pFrom, pFrom + count);
}

// Picks the form by length and distance; expects n >= 3 and d from 1 to 0xBFFF. k is the full
// count of literals that follow, even when it is too large for the two bits.
void WzDwgR18Lz77::emitCopy(std::vector<std::uint8_t>& out, std::uint64_t n, std::uint64_t d, std::uint64_t k)
{
    const std::uint64_t k2 = k <= 3 ? k : 0;
    if (n <= 14 && d <= 0x400)
    {
        out.push_back(static_cast<std::uint8_t>(((n + 1) << 4) | (((d - 1) & 3) << 2) | k2));
        out.push_back(static_cast<std::uint8_t>((d - 1) >> 2));
        return;
    }
    std::uint64_t f;
    if (d <= 0x4000)
    {
        f = d - 1;
        if (n <= 33)
        {
            out.push_back(static_cast<std::uint8_t>(0x20 | (n - 2)));
        }
        else
        {
            out.push_back(0x20);
            putLz77Extension(out, n - 33);
        }
    }
    else
    {
        f = d - 0x4000;
        // f has 15 bits here: the top one moves to bit 3 of the opcode, the other 14 go into the
        // two trailing bytes. d = 0x8000 gives f = 0x4000 and op 0x18.
        const std::uint8_t op = static_cast<std::uint8_t>(0x10 | ((f >> 14) & 1) << 3);
        if (n <= 9)
        {
            out.push_back(static_cast<std::uint8_t>(op | (n - 2)));
        }
        else
        {
            out.push_back(op);
            putLz77Extension(out, n - 9);
        }
    }
    out.push_back(static_cast<std::uint8_t>(((f & 0x3F) << 2) | k2));
    out.push_back(static_cast<std::uint8_t>((f >> 6) & 0xFF));
}

void WzDwgR18Lz77::encode(const std::uint8_t* in, std::uint64_t length, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (length > 0 && length < 4) throw WzError(eInvalidInput);
    // Positions are stored in m_hash as signed 32-bit values.
    if (length > 0x7FFFFFFF) throw WzError(eInvalidInput);
    m_hash.assign(0x8000, -1);
    const std::int64_t end = static_cast<std::int64_t>(length);
    std::int64_t literalStart = 0;
    std::int64_t cur = length ? 4 : 0;
    bool havePending = false;
    std::uint64_t pendingLength = 0, pendingDistance = 0;

    auto usable = [&](std::int32_t cand) { return cand >= 0 && cur - cand <= 0xBFFF; };
    // Beyond 0x400 a match must have four equal bytes. With three, a distance above 0x4000 would
    // be written as opcode 0x11, the end marker.
    auto fourthDiffers = [&](std::int32_t cand) { return cur - cand > 0x400 && in[cand + 3] != in[cur + 3]; };

    // No match starts in the last 19 bytes, which keeps the reads at cur + 3 inside the input,
    // though an earlier match may extend to the end. Input of up to 23 bytes comes out as literals
    // only.
    while (cur < end - 0x13)
    {
        const std::uint32_t h = ((((std::uint32_t(in[cur + 3]) << 6) ^ in[cur + 2]) << 5 ^ in[cur + 1]) << 5) ^ in[cur];
        std::uint32_t index = (h + (h >> 5)) & 0x7FFF;
        std::int32_t cand = m_hash[index];
        bool found = usable(cand);
        if (found && fourthDiffers(cand))
        {
            // Second probe in another slot. index keeps the new value, so the current position is
            // stored there and the entry in the first slot survives.
            index = (index & 0x7FF) ^ 0x401F;
            cand = m_hash[index];
            found = usable(cand) && !fourthDiffers(cand);
        }
        std::uint64_t matchLength = 0;
        // Different byte triples can share a slot, so the bytes themselves are compared.
        if (found && in[cand] == in[cur] && in[cand + 1] == in[cur + 1] && in[cand + 2] == in[cur + 2])
        {
            matchLength = 3;
            while (cur + std::int64_t(matchLength) < end && in[cand + matchLength] == in[cur + matchLength])
                ++matchLength;
        }
        m_hash[index] = static_cast<std::int32_t>(cur);
        if (matchLength < 3)
        {
            ++cur;
            continue;
        }
        const std::uint64_t literals = std::uint64_t(cur - literalStart);
        // Only now is the number of literals behind the previous copy known.
        if (havePending) emitCopy(out, pendingLength, pendingDistance, literals);
        emitLiterals(out, in + literalStart, literals, havePending);
        havePending = true;
        pendingLength = matchLength;
        pendingDistance = std::uint64_t(cur - cand);
        cur += std::int64_t(matchLength);
        literalStart = cur;
    }
    const std::uint64_t rest = std::uint64_t(end - literalStart);
    if (havePending) emitCopy(out, pendingLength, pendingDistance, rest);
    emitLiterals(out, in + literalStart, rest, havePending);
    // The decoder stops at 0x11 and does not read the two zeros.
    out.push_back(0x11);
    out.push_back(0);
    out.push_back(0);
}
