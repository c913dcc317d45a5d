#include "database/filing/WzBitBuffer.h"

#include "database/filing/WzDwgStream.h"
#include "runtime/errors/WzError.h"

std::uint64_t WzBitBuffer::validBitCount() const noexcept
{
    const std::uint64_t held = std::uint64_t(m_bytes.length()) * 8;
    return m_bitCount < held ? m_bitCount : held;
}

void WzBitBuffer::clear()
{
    m_bytes.clear();
    m_bitCount = 0;
}

namespace
{
// The size words of a string part are 15-bit groups; a size needs at most four
// (bits 0 to 59), as the writer produces them.
constexpr int kMaxSizeWords = 4;
} // namespace

void WzBitBuffer::splitStringPart(WzBitBuffer& data, WzBitBuffer& strings)
{
    strings.clear();
    const std::uint64_t d = data.validBitCount();
    if (d == 0) throw WzError_DwgObjectImproperlyRead();
    WzDwgStream s;
    s.openRead(data);
    std::uint64_t f = d - 1;
    s.seek(std::int64_t(f), 0);
    if (!s.readBool())
    {
        data.setBitCount(f);
        data.bytes().setLogicalLength(WzUInt8Array::size_type((f + 7) / 8));
        return;
    }
    std::uint64_t size = 0;
    for (int word = 0;; ++word)
    {
        if (word == kMaxSizeWords || f < 16) throw WzError_DwgObjectImproperlyRead();
        f -= 16;
        s.seek(std::int64_t(f), 0);
        const std::uint16_t w = std::uint16_t(s.readRawShort());
        size |= std::uint64_t(w & 0x7FFF) << (15 * word);
        if (!(w & 0x8000)) break;
    }
    if (size > f) throw WzError_DwgObjectImproperlyRead();
    WzDwgStream part;
    part.openRead(data);
    part.seek(std::int64_t(f - size), 0);
    part.limitEnd(f);
    part.readRemainingBits(strings);
    data.setBitCount(f - size);
    data.bytes().setLogicalLength(WzUInt8Array::size_type((f - size + 7) / 8));
}

void WzBitBuffer::appendStringPart(WzBitBuffer& data, const WzBitBuffer& strings)
{
    WzDwgStream s;
    const std::uint64_t start = data.validBitCount();
    data.bytes().setLogicalLength(WzUInt8Array::size_type((start + 7) / 8));
    // The stream writes from bit 0: the kept bits go first, from a shared copy
    // that the first write detaches from.
    const WzBitBuffer kept(data.bytes(), start);
    s.openWrite(data.bytes());
    s.writeBits(kept);
    const std::uint64_t size = strings.bitCount();
    if (size == 0)
        s.writeBool(false);
    else
    {
        s.writeBits(strings);
        std::uint16_t groups[kMaxSizeWords] = {};
        for (int i = 0; i < kMaxSizeWords; ++i) groups[i] = std::uint16_t((size >> (15 * i)) & 0x7FFF);
        if (size >> (15 * kMaxSizeWords)) throw WzError(eInvalidInput);
        bool bStarted = false;
        for (int i = kMaxSizeWords - 1; i >= 0; --i)
        {
            if (!bStarted && groups[i] == 0 && i > 0) continue;
            // Every group after the first one written says that a lower one follows
            // when read backwards: the high groups carry the mark.
            std::uint16_t w = groups[i];
            if (bStarted) w |= 0x8000;
            bStarted = true;
            s.writeRawShort(std::int16_t(w));
        }
        s.writeBool(true);
    }
    const std::uint64_t end = s.endBit();
    s.closeWrite();
    data.setBitCount(end);
}
