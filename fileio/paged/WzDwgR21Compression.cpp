/*
 * Compresses and expands 2007-format data as literal runs and back-references, with the literals
 * stored in a permuted order. The last byte of a copy holds the count of 1 to 7 literals behind
 * it; longer runs have a length code of their own. The meaning of an opcode depends on whether
 * literals came directly before it, so decoder and compressor both track this state and must agree
 * on it. The compressor keeps one copy pending until the following literals are counted. There is
 * no end marker: the stream ends with its input.
 */
#include "fileio/paged/WzDwgR21Compression.h"

#include <algorithm>
#include <cstring>

#include "runtime/errors/WzError.h"

namespace
{
// Output order of the last r (1 to 31) bytes of a literal run: entry i is the
// source position of output byte i.
const std::uint8_t kR21LiteralOrder[31][31] = {
    {0},
    {1, 0},
    {2, 1, 0},
    {0, 1, 2, 3},
    {4, 0, 1, 2, 3},
    {5, 1, 2, 3, 4, 0},
    {6, 5, 1, 2, 3, 4, 0},
    {0, 1, 2, 3, 4, 5, 6, 7},
    {8, 0, 1, 2, 3, 4, 5, 6, 7},
    {9, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {10, 9, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7},
    {12, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7},
    {13, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {14, 13, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {9, 10, 11, 12, 13, 14, 15, 16, 8, 0, 1, 2, 3, 4, 5, 6, 7},
    {17, 9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {18, 17, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {21, 20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {22, 21, 20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {25, 17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {26, 25, 17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {28, 24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {29, 28, 24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {30, 26, 27, 28, 29, 18, 19, 20, 21, 22, 23, 24, 25, 10, 11, 12, 13, 14, 15, 16, 17, 2, 3, 4, 5, 6, 7, 8, 9, 1, 0},
};

[[noreturn]] void badR21Stream() { throw WzError(eInvalidInput); }

inline std::uint8_t nextR21Byte(const std::uint8_t* in, std::uint64_t end, std::uint64_t& p)
{
    if (p >= end) badR21Stream();
    return in[p++];
}

// Copies n literal bytes in the stored order.
void copyR21Literals(std::uint8_t* dst, const std::uint8_t* src, std::uint64_t n)
{
    while (n >= 32)
    {
        // The four groups of eight swap places while the bytes inside a group keep their order.
        std::memcpy(dst, src + 24, 8);
        std::memcpy(dst + 8, src + 16, 8);
        std::memcpy(dst + 16, src + 8, 8);
        std::memcpy(dst + 24, src, 8);
        dst += 32;
        src += 32;
        n -= 32;
    }
    if (n == 0) return;
    // Row n - 1 belongs to n remaining bytes: for n = 3 the order is 2, 1, 0, so the stored bytes
    // c, b, a come out as a, b, c.
    const std::uint8_t* order = kR21LiteralOrder[n - 1];
    for (std::uint64_t i = 0; i < n; ++i) dst[i] = src[order[i]];
}

// The stored order of n literal bytes (inverse of copyR21Literals).
void storeR21Literals(std::vector<std::uint8_t>& out, const std::uint8_t* src, std::uint64_t n)
{
    const std::size_t base = out.size();
    out.resize(base + n);
    std::uint8_t* dst = out.data() + base;
    // The chunks must be split exactly as in copyR21Literals, full groups of 32 first and the rest
    // last, because the order of the rest depends on its length.
    while (n >= 32)
    {
        std::memcpy(dst + 24, src, 8);
        std::memcpy(dst + 16, src + 8, 8);
        std::memcpy(dst + 8, src + 16, 8);
        std::memcpy(dst, src + 24, 8);
        dst += 32;
        src += 32;
        n -= 32;
    }
    if (n == 0) return;
    const std::uint8_t* order = kR21LiteralOrder[n - 1];
    // The same table serves both directions, with the index on the target side here and on the
    // source side when reading.
    for (std::uint64_t i = 0; i < n; ++i) dst[order[i]] = src[i];
}
}  // namespace

std::uint64_t WzDwgR21Decompressor::decode(const std::uint8_t* in, std::uint64_t end, std::uint8_t* out,
                                           std::uint64_t capacity)
{
    if (end == 0) return 0;
    std::uint64_t p = 1, o = 0, n = 0;
    std::uint8_t op = in[0];
    // A stream that opens with fewer than 8 literals has a four-byte head, whose last byte holds
    // the count in its low three bits. The two bytes between are not examined.
    if ((op & 0xF0) == 0x20)
    {
        if (end < 4) badR21Stream();
        p = 4;
        n = in[3] & 7;
    }
    while (p < end)
    {
        // A nonzero n comes from the stream head or from the last copy. Otherwise op is the length
        // code of a run.
        if (n == 0)
        {
            // Codes 0 to 0x0E mean 8 to 22 literals, and 0x0F means 23 plus the following byte. A
            // run of 300 is 0x0F, 0xFF, 0x16, 0x00: 23 + 255 + 22.
            n = std::uint64_t(op) + 8;
            if (op == 0x0F)
            {
                const std::uint8_t b = nextR21Byte(in, end, p);
                n += b;
                if (b == 0xFF)
                {
                    std::uint64_t v;
                    do
                    {
                        v = nextR21Byte(in, end, p);
                        v |= std::uint64_t(nextR21Byte(in, end, p)) << 8;
                        // A word of 0xFFFF means that another word follows, so a remainder of
                        // exactly 0xFFFF needs a zero word behind it.
                        n += v;
                    } while (v == 0xFFFF);
                }
            }
        }
        if (n > end - p || n > capacity - o) badR21Stream();
        copyR21Literals(out + o, in + p, n);
        p += n;
        o += n;
        n = 0;
        // Ending right after literals is a regular end of the stream.
        if (p >= end) break;
        op = in[p++];
        // Handles copies that follow one another without literals. It is left when literals come
        // next, either counted in the copy or announced by a run code.
        for (;;)
        {
            std::uint64_t length, offset;
            std::uint8_t next;
            if (op < 0x10)
            {
                const std::uint8_t b1 = nextR21Byte(in, end, p);
                next = nextR21Byte(in, end, p);
                // Lengths 19 to 50: four bits come from the opcode, and bit 7 of the last byte
                // adds 16. The offset has 12 bits, which gives 1 to 4096.
                length = std::uint64_t(op & 0x0F) + 0x13 + ((next & 0x80) ? 0x10 : 0);
                offset = b1 + (std::uint64_t(next & 0x78) << 5) + 1;
            }
            else if (op < 0x20)
            {
                const std::uint8_t b1 = nextR21Byte(in, end, p);
                next = nextR21Byte(in, end, p);
                // Lengths 3 to 18 with a 13-bit offset, 1 to 8192.
                length = std::uint64_t(op & 0x0F) + 3;
                offset = b1 + (std::uint64_t(next & 0xF8) << 5) + 1;
            }
            else if (op < 0x30)
            {
                const std::uint8_t b1 = nextR21Byte(in, end, p);
                const std::uint8_t b2 = nextR21Byte(in, end, p);
                const std::uint8_t b3 = nextR21Byte(in, end, p);
                offset = b1 | (std::uint64_t(b2) << 8);
                // Bit 3 selects the five-byte form. Its length is 0x100 plus 16 bits, three from
                // the opcode, eight from b3 and five from the last byte, so it covers 256 to
                // 65791.
                if (op & 8)
                {
                    next = nextR21Byte(in, end, p);
                    length = std::uint64_t(op & 7) + (std::uint64_t(b3) << 3) + (std::uint64_t(next & 0xF8) << 8) + 0x100;
                    offset += 1;
                }
                else
                {
                    // In the four-byte form b3 is also the last byte: its upper five bits belong
                    // to the length, its lower three are the literal count. The offset is stored
                    // without subtracting 1 and can therefore be 0, which the check below rejects.
                    next = b3;
                    length = std::uint64_t(op & 7) + (next & 0xF8);
                }
            }
            else
            {
                next = nextR21Byte(in, end, p);
                // Two-byte form, lengths 3 to 15 and offsets 1 to 512. 0x53 0x0A means length 5,
                // offset 3 + 16 + 1 = 20 and two literals to follow.
                length = op >> 4;
                offset = (op & 0x0F) + (std::uint64_t(next & 0xF8) << 1) + 1;
            }
            if (offset == 0 || offset > o || length > capacity - o) badR21Stream();
            std::uint8_t* dst = out + o;
            const std::uint8_t* src = dst - offset;
            // memcpy needs separate ranges. When the length exceeds the offset, the copy reads
            // bytes it has just written, which only the forward byte loop does correctly.
            if (length < offset)
                std::memcpy(dst, src, length);
            else
                for (std::uint64_t i = 0; i < length; ++i) dst[i] = src[i];
            o += length;
            n = next & 7;
            // The outer loop then copies n literals without looking for a length code.
            if (n != 0) break;
            if (p >= end) return o;
            op = in[p++];
            // Straight after a copy, a value below 0x10 is a run code. n is 0 here, so the outer
            // loop derives the run length from op.
            if (op < 0x10) break;
            // As values below 0x10 are taken by run codes at this place, the copy of 19 to 50
            // bytes appears as 0xF0 to 0xFF and is mapped back to its usual opcode.
            if (op >= 0xF0) op &= 0x0F;
        }
    }
    return o;
}

// --- compression --------------------------------------------------------------------

namespace
{
// The longest length the five-byte copy can express: 0x100 + 0xFFFF.
constexpr std::uint64_t kR21MaxMatch = 65791;

// Literal run of n >= 8 bytes where a run may start: its length code.
void putR21RunLength(std::vector<std::uint8_t>& out, std::uint64_t n)
{
    // n must be at least 8; smaller counts travel in the copy or in the stream head.
    if (n < 0x17)
    {
        out.push_back(static_cast<std::uint8_t>(n - 8));
        return;
    }
    out.push_back(0x0F);
    std::uint64_t x = n - 0x17;
    if (x < 0xFF)
    {
        out.push_back(static_cast<std::uint8_t>(x));
        return;
    }
    out.push_back(0xFF);
    x -= 0xFF;
    for (;;)
    {
        // The loop ends on a word below 0xFFFF, which may be 0: x = 0xFFFF is written as FF FF 00
        // 00.
        const std::uint64_t v = std::min<std::uint64_t>(x, 0xFFFF);
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        x -= v;
        if (v != 0xFFFF) break;
    }
}

// A copy of length L at distance d whose last byte carries the count n (0 to
// 7) of literals that follow; litBefore: literals precede it directly.
void putR21Copy(std::vector<std::uint8_t>& out, std::uint64_t L, std::uint64_t d, std::uint64_t n, bool litBefore)
{
    const std::uint64_t f = d - 1;
    // Length 15 would give an opcode from 0xF0 up, which the decoder reads differently straight
    // after a copy, so it is allowed here only behind literals.
    if (L <= 15 && (L < 15 || litBefore) && d <= 512)
    {
        out.push_back(static_cast<std::uint8_t>((L << 4) | (f & 0x0F)));
        out.push_back(static_cast<std::uint8_t>(((f >> 4) << 3) | n));
    }
    else if (L <= 18 && d <= 8192)
    {
        out.push_back(static_cast<std::uint8_t>(0x10 | (L - 3)));
        out.push_back(static_cast<std::uint8_t>(f & 0xFF));
        out.push_back(static_cast<std::uint8_t>(((f >> 8) << 3) | n));
    }
    else if (L >= 19 && L <= 50 && d <= 4096)
    {
        const std::uint64_t v = L - 0x13;
        // For L = 40, v is 21: the low four bits are 5 and the 16 goes into bit 7 of the last
        // byte. The opcode is 0x05 behind literals and 0xF5 behind a copy.
        out.push_back(static_cast<std::uint8_t>((v & 0x0F) | (litBefore ? 0x00 : 0xF0)));
        out.push_back(static_cast<std::uint8_t>(f & 0xFF));
        out.push_back(static_cast<std::uint8_t>(((f >> 8) << 3) | (v >= 16 ? 0x80 : 0) | n));
    }
    else if (L < 256)
    {
        out.push_back(static_cast<std::uint8_t>(0x20 | (L & 7)));
        // This form stores d itself, not d - 1, so the largest distance it can hold is 0xFFFF.
        out.push_back(static_cast<std::uint8_t>(d & 0xFF));
        out.push_back(static_cast<std::uint8_t>(d >> 8));
        out.push_back(static_cast<std::uint8_t>((L & 0xF8) | n));
    }
    else
    {
        // v fits in 16 bits because the search limits a match to kR21MaxMatch.
        const std::uint64_t v = L - 0x100;
        out.push_back(static_cast<std::uint8_t>(0x28 | (v & 7)));
        out.push_back(static_cast<std::uint8_t>(f & 0xFF));
        out.push_back(static_cast<std::uint8_t>(f >> 8));
        out.push_back(static_cast<std::uint8_t>((v >> 3) & 0xFF));
        out.push_back(static_cast<std::uint8_t>(((v >> 11) << 3) | n));
    }
}
}  // namespace

void WzDwgR21Compressor::compress(const std::uint8_t* in, std::uint64_t length, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (length == 0) return;
    // Positions are kept in the buckets as signed 32-bit values.
    if (length > 0x7FFFFFFF) throw WzError(eInvalidInput);
    // 0x20000 buckets of four positions each, reset on every call so that no position from an
    // earlier input is used.
    m_buckets.assign(0x20000 * 4, -1);

    // Pending copy (written once the count of literals after it is known).
    bool havePending = false, pendingLitBefore = false;
    std::uint64_t pendingLength = 0, pendingDistance = 0;
    std::uint64_t literalStart = 0;
    std::uint64_t pos = 0;

    // Writes the pending copy, if there is one, and then the literals from literalStart to
    // literalEnd. The order is fixed: the copy holds a short count, and a long run has its code
    // between the copy and the literals. Returns whether there were literals, which decides the
    // opcode choice of the next copy.
    auto flush = [&](std::uint64_t literalEnd) {
        const std::uint64_t count = literalEnd - literalStart;
        if (!havePending)
        {
            // The stream's first run.
            if (count >= 8)
            {
                putR21RunLength(out, count);
            }
            else
            {
                // Run codes start at 8 literals, so a shorter opening uses the four-byte head.
                // count is 1 to 7 here, since position 0 is always a literal.
                out.push_back(0x20);
                out.push_back(0);
                out.push_back(0);
                out.push_back(static_cast<std::uint8_t>(count));
            }
        }
        else
        {
            // A count of 8 or more is written as 0 in the copy and gets its own run code next.
            putR21Copy(out, pendingLength, pendingDistance, count >= 1 && count <= 7 ? count : 0, pendingLitBefore);
            if (count >= 8) putR21RunLength(out, count);
        }
        storeR21Literals(out, in + literalStart, count);
        return count > 0;
    };

    while (pos + 3 <= length)
    {
        // 17 bits: the first two bytes in full and the lowest bit of the third. Triples that
        // differ only in the other bits of the third byte share a bucket, hence the comparison
        // below.
        const std::uint32_t bucket =
            ((((std::uint32_t(in[pos + 2]) << 8) | in[pos + 1]) & 0x1FF) << 8) | in[pos];
        std::int32_t* slots = &m_buckets[std::size_t(bucket) * 4];
        std::uint64_t bestLength = 0, bestDistance = 0;
        bool full = true;
        for (int s = 0; s < 4; ++s)
        {
            const std::int32_t c = slots[s];
            // Used slots lie at the front without gaps, so the first empty one ends the search.
            if (c < 0)
            {
                full = false;
                break;
            }
            const std::uint64_t cand = std::uint64_t(c);
            const std::uint64_t d = pos - cand;
            if (d > 0xFFFF) continue;
            if (in[cand] != in[pos] || in[cand + 1] != in[pos + 1] || in[cand + 2] != in[pos + 2]) continue;
            // Beyond 8192 a copy takes at least four bytes, so a match of three bytes would save
            // nothing.
            if (d > 8192 && (pos + 3 >= length || in[cand + 3] != in[pos + 3])) continue;
            std::uint64_t L = 3;
            const std::uint64_t limit = std::min<std::uint64_t>(kR21MaxMatch, length - pos);
            while (L < limit && in[cand + L] == in[pos + L]) ++L;
            // On equal lengths the earlier slot wins.
            if (L > bestLength)
            {
                bestLength = L;
                bestDistance = d;
            }
            // A match of 16 bytes or more is taken without trying the remaining slots.
            if (bestLength > 15) break;
        }
        if (bestLength > 0 || full)
        {
            // The new position goes to the front and the last slot drops out. In a bucket that is
            // not full only an empty slot is lost, and the used ones stay without gaps.
            std::memmove(slots + 1, slots, 3 * sizeof(std::int32_t));
            slots[0] = static_cast<std::int32_t>(pos);
        }
        else
        {
            for (int s = 0; s < 4; ++s)
                if (slots[s] < 0)
                {
                    slots[s] = static_cast<std::int32_t>(pos);
                    break;
                }
        }
        // The stream must open with a literal run.
        if (bestLength < 3 || pos == 0)
        {
            ++pos;
            continue;
        }
        // flush still needs the previous pending copy and literalStart, so both may change only
        // after this call.
        const bool litBefore = flush(pos);
        havePending = true;
        pendingLitBefore = litBefore;
        pendingLength = bestLength;
        pendingDistance = bestDistance;
        // Positions inside the match are not entered in the buckets.
        pos += bestLength;
        literalStart = pos;
    }
    // Writes the last copy together with the literals after it. If no match was found, the whole
    // input goes out as the opening run.
    flush(length);
}
