/*
 * Decodes variable-length integers by reading one unit at a time, shifting its value bits into
 * place through addGroup and stopping at the first unit whose top bit is clear. Running out of
 * permitted units throws, and the optional counter is written only on success.
 */
#include "database/filing/WzDwgModularNumbers.h"

#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
constexpr int kMaxModularCharBytes = 10;
constexpr int kMaxSignedModularCharBytes = 6;
constexpr int kMaxModularShortWords = 5;

// Adds a group at a bit shift; bits that would fall off 64 bits are refused.
void addGroup(std::uint64_t& value, std::uint64_t group, unsigned shift)
{
    // Zero groups are accepted at any position, so padded numbers decode. For others the bits
    // above 64 are tested first: a tenth byte has shift 63 and may add only 1.
    if (!group) return;
    if (shift >= 64 || (shift > 0 && (group >> (64 - shift)) != 0)) throw WzError(eDwgNeedsRecovery);
    value |= group << shift;
}
} // namespace

std::uint64_t readModularChar(WzStreamBuf* pStream, std::uint32_t* pBytesUsed)
{
    std::uint64_t value = 0;
    for (int i = 0; i < kMaxModularCharBytes; ++i)
    {
        const std::uint8_t b = pStream->readByte();
        addGroup(value, b & 0x7F, unsigned(7 * i));
        if (!(b & 0x80))
        {
            if (pBytesUsed) *pBytesUsed = std::uint32_t(i + 1);
            return value;
        }
    }
    throw WzError(eDwgNeedsRecovery);
}

std::int32_t readSignedModularChar(WzStreamBuf* pStream, std::uint32_t* pBytesUsed)
{
    std::uint64_t magnitude = 0;
    for (int i = 0; i < kMaxSignedModularCharBytes; ++i)
    {
        const std::uint8_t b = pStream->readByte();
        if (b & 0x80)
        {
            addGroup(magnitude, b & 0x7F, unsigned(7 * i));
            continue;
        }
        // The last byte gives 6 bits and the sign: 81 41 is 1 + (1 << 7) = 129, negated to -129.
        addGroup(magnitude, b & 0x3F, unsigned(7 * i));
        const bool bNegative = (b & 0x40) != 0;
        // The negative side reaches one further, to -2147483648, hence the negation in 64 bits.
        if (magnitude > (bNegative ? 0x80000000ull : 0x7FFFFFFFull)) throw WzError(eDwgNeedsRecovery);
        if (pBytesUsed) *pBytesUsed = std::uint32_t(i + 1);
        return bNegative ? std::int32_t(-std::int64_t(magnitude)) : std::int32_t(magnitude);
    }
    throw WzError(eDwgNeedsRecovery);
}

std::uint64_t readModularShort(WzStreamBuf* pStream, int maxWords, std::uint32_t* pWordsUsed)
{
    // An out-of-range limit becomes 5 words, not an error.
    if (maxWords < 1 || maxWords > kMaxModularShortWords) maxWords = kMaxModularShortWords;
    std::uint64_t value = 0;
    for (int i = 0; i < maxWords; ++i)
    {
        std::uint8_t b[2];
        pStream->readBytes(b, 2);
        const std::uint16_t w = std::uint16_t(b[0] | (b[1] << 8));
        // Words 0x8001 and 0x0002 give 1 + (2 << 15) = 65537.
        addGroup(value, w & 0x7FFF, unsigned(15 * i));
        if (!(w & 0x8000))
        {
            if (pWordsUsed) *pWordsUsed = std::uint32_t(i + 1);
            return value;
        }
    }
    throw WzError(eDwgNeedsRecovery);
}
