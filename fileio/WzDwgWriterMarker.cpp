/*
 * Reads and builds the scrambled writer marker: nine name bytes, four value bytes, three raw bytes
 * and a text up to the end of the stream. Each scrambled byte depends on the raw byte before it,
 * beginning with the start byte, so both directions must go strictly in order. An unknown name or
 * a short stream gives the default result.
 */
#include "fileio/WzDwgWriterMarker.h"

#include <algorithm>
#include <cstring>

#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
class MarkerReader
{
public:
    MarkerReader(WzStreamBuf* pStream, std::uint8_t start) : m_pStream(pStream), m_previous(start) {}
    // With a previous byte of 0, raw 0xC9 becomes 0x93 after the XOR and 0x57, "W", after the
    // subtraction. The casts make the arithmetic wrap at 256.
    std::uint8_t unscramble(std::uint8_t d)
    {
        const std::uint8_t v = static_cast<std::uint8_t>(m_previous ^ static_cast<std::uint8_t>((d ^ kWzDwgWriterK1) - kWzDwgWriterK2));
        m_previous = d;
        return v;
    }
    std::uint8_t next() { return unscramble(m_pStream->readByte()); }
    void skip(std::uint8_t raw) { m_previous = raw; }

private:
    WzStreamBuf* m_pStream;
    std::uint8_t m_previous;
};
}  // namespace

WzDwgWriterMarker readWriterMarker(WzStreamBuf* pStream, std::uint8_t startByte)
{
    WzDwgWriterMarker result;
    MarkerReader r(pStream, startByte);
    // The tenth byte stays zero, so comparing ten bytes includes the terminator.
    char name[10] = {};
    int got = 0;
    while (got < 9 && !pStream->atEnd()) name[got++] = static_cast<char>(r.next());
    if (got < 9) return result;
    const bool known = std::any_of(std::begin(kWzDwgWriterNames), std::end(kWzDwgWriterNames),
                                   [&](const char* n) { return std::memcmp(n, name, 10) == 0; });
    if (!known) return result;
    for (std::uint8_t& b : result.m_value) b = r.next();
    std::uint8_t skipped[3];
    pStream->readBytes(skipped, 3);
    r.skip(skipped[2]);
    if (pStream->atEnd()) return result;
    const std::uint64_t size = pStream->size(), position = pStream->position();
    // The inner min keeps a position beyond the size from wrapping the unsigned difference; the
    // text is then empty.
    const std::uint64_t n = std::min(size - std::min(size, position), kWzDwgMaxWriterText);
    std::vector<char> text(n + 1, '\0');
    for (std::uint64_t i = 0; i < n; ++i) text[i] = static_cast<char>(r.next());
    result.m_text = WzAnsiString(text.data(), static_cast<int>(n));
    return result;
}

std::vector<std::uint8_t> scrambleWriterMarker(std::uint8_t startByte, int nameIndex, const std::uint8_t value[4],
                                               const char* text)
{
    if (nameIndex < 0 || nameIndex > 2) throw WzError(eInvalidInput);
    std::vector<std::uint8_t> plain(kWzDwgWriterNames[nameIndex], kWzDwgWriterNames[nameIndex] + 9);
    plain.insert(plain.end(), value, value + 4);
    std::vector<std::uint8_t> out;
    std::uint8_t previous = startByte;
    auto put = [&](std::uint8_t v) {
        // Inverse of d' = p ^ ((d ^ K1) - K2).
        const std::uint8_t d = static_cast<std::uint8_t>(static_cast<std::uint8_t>((v ^ previous) + kWzDwgWriterK2) ^ kWzDwgWriterK1);
        out.push_back(d);
        previous = d;
    };
    for (std::uint8_t v : plain) put(v);
    // Three bytes not read as values; the last one chains the text.
    for (int i = 0; i < 3; ++i)
    {
        // The text is chained from 0x22, the last of these, matching the reader's skip.
        out.push_back(static_cast<std::uint8_t>(0x20 + i));
        previous = out.back();
    }
    for (const char* p = text ? text : ""; *p; ++p) put(static_cast<std::uint8_t>(*p));
    return out;
}
