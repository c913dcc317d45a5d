/*
 * Splits a byte stream into lines and returns each as a wide string. setStream settles m_kind,
 * from which readCharacter takes the width and byte order of a character. readLine then gathers
 * characters up to a line end. The place reached is kept only in the stream itself, so whoever
 * moves the stream also moves the reader.
 */
#include "runtime/text/WzStringBuf.h"

#include <string>

#include "runtime/text/WzCharMapper.h"
#include "runtime/text/WzCodePage.h"
#include "runtime/streams/WzStreamBuf.h"

WzSmartPtr<WzStringBuf> WzStringBuf::createObject() { return WzRxObjectImpl<WzStringBuf>::createObject(); }

WzStringBuf::~WzStringBuf() = default;

int WzStringBuf::detectKind(const std::uint8_t* pBytes, std::size_t count) noexcept
{
    if (count > 4) count = 4;
    // The bytes there are replace the low bytes of a value preset to 1.
    std::uint8_t b[4] = {1, 0, 0, 0};
    for (std::size_t i = 0; i < count; ++i) b[i] = pBytes[i];
    // With no bytes the preset survives and gives kBytes, as does a lone 01. A lone 41 becomes 41
    // 00 00 00 and falls through to kSystemCodePage.
    if (b[0] == 1 && b[1] == 0 && b[2] == 0 && b[3] == 0) return kBytes;
    if (count >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return kUtf8;
    // Must precede the UTF-16 test, because FF FE 00 00 also begins with FF FE. The count test
    // keeps a two-byte FF FE, zero-filled here, from matching.
    if (count >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return kUtf32LittleEndian;
    if (count >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return kUtf32BigEndian;
    if (count >= 2 && b[0] == 0xFF && b[1] == 0xFE) return kUtf16LittleEndian;
    if (count >= 2 && b[0] == 0xFE && b[1] == 0xFF) return kUtf16BigEndian;
    return kSystemCodePage;
}

void WzStringBuf::setStream(WzStreamBuf* pStream, int kind)
{
    m_pStream = pStream;
    m_kind = kind;
    m_bCut = false;
    // A nonzero kind leaves the stream where it stands. kBytes equals kDetect, so it goes through
    // detection too.
    if (kind != kDetect || !pStream) return;
    std::uint8_t head[4] = {};
    std::size_t count = 0;
    pStream->rewind();
    while (count < 4 && !pStream->atEnd()) head[count++] = pStream->readByte();
    pStream->rewind();
    m_kind = detectKind(head, count);
}

bool WzStringBuf::atEnd() const { return !m_pStream || m_pStream->atEnd(); }

std::uint32_t WzStringBuf::unitBytes() const noexcept
{
    switch (m_kind)
    {
    case kUtf16LittleEndian:
    case kUtf16BigEndian: return 2;
    case kUtf32LittleEndian:
    case kUtf32BigEndian: return 4;
    default: return 1;
    }
}

// Needs a stream: readLine checks for null before calling.
bool WzStringBuf::readCharacter(char16_t& unit, char16_t& second)
{
    unit = 0;
    second = 0;
    const std::uint32_t n = unitBytes();
    std::uint8_t b[4] = {};
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // A character cut by the end of the stream is no character.
        if (m_pStream->atEnd()) return false;
        b[i] = m_pStream->readByte();
    }
    switch (m_kind)
    {
    case kBytes:
    case kSystemCodePage:
    case kUtf8: unit = b[0]; break;
    case kUtf16LittleEndian: unit = char16_t(b[0] | (b[1] << 8)); break;
    case kUtf16BigEndian: unit = char16_t((b[0] << 8) | b[1]); break;
    case kUtf32LittleEndian:
    case kUtf32BigEndian:
    {
        const std::uint32_t c = m_kind == kUtf32LittleEndian
                                    ? std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) |
                                          (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24)
                                    : (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
                                          (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]);
        if (c < 0xFFFF)
            unit = char16_t(c);
        else if (c == 0xFFFF || c > 0x10FFFF)
            unit = u'?';
        else
        {
            // 0xD7C0 is 0xD800 - 0x40, which takes the 0x10000 offset off c. U+1F600 gives 0xD7C0
            // + 0x7D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            unit = char16_t(0xD7C0 + (c >> 10));
            second = char16_t(0xDC00 + (c & 0x3FF));
        }
        break;
    }
    default: break;
    }
    return true;
}

WzString WzStringBuf::readLine()
{
    m_bCut = false;
    if (!m_pStream) return WzString();
    if (m_pStream->position() == 0)
    {
        // Detection rewinds the stream, so the byte-order mark still lies ahead of the first line
        // and would otherwise become part of its text.
        const std::int64_t mark = m_kind == kUtf8 ? 3 : m_kind == kUtf16LittleEndian || m_kind == kUtf16BigEndian ? 2
                                  : m_kind == kUtf32LittleEndian || m_kind == kUtf32BigEndian                 ? 4
                                                                                                              : 0;
        if (mark != 0 && std::uint64_t(mark) <= m_pStream->size()) m_pStream->seek(mark, kSeekFromStart);
    }
    // A multi-byte character arrives over several readCharacter calls, so these kinds are
    // collected as bytes and converted together. kBytes is not among them: its byte E9 becomes
    // U+00E9 directly.
    const bool bytes = m_kind == kSystemCodePage || m_kind == kUtf8;
    std::u16string units;
    std::string narrow;
    std::uint32_t length = 0;
    while (!m_pStream->atEnd())
    {
        const std::uint64_t at = m_pStream->position();
        char16_t unit = 0, second = 0;
        if (!readCharacter(unit, second)) break;
        // A line end is let through at the limit, so a line of exactly kMaxLineLength is not
        // reported as cut.
        if (length >= kMaxLineLength && unit != u'\n' && unit != u'\r')
        {
            // The rest of the line comes as the next one.
            m_pStream->seek(std::int64_t(at), kSeekFromStart);
            m_bCut = true;
            break;
        }
        if (unit == u'\n' || unit == u'\r')
        {
            // The other end mark, or a second LF, belongs to this line end.
            if (!m_pStream->atEnd())
            {
                const std::uint64_t before = m_pStream->position();
                char16_t next = 0, nextSecond = 0;
                // Two marks at most are taken: "a", three LF, "b" reads as "a", an empty line,
                // "b".
                if (readCharacter(next, nextSecond) && next != u'\n' && next != u'\r')
                    m_pStream->seek(std::int64_t(before), kSeekFromStart);
            }
            break;
        }
        ++length;
        if (bytes)
            narrow.push_back(char(unit));
        else
        {
            units.push_back(unit);
            // A low surrogate is at least 0xDC00, so 0 can stand for no second unit.
            if (second != 0) units.push_back(second);
        }
    }
    // The cut bounds units to twice kMaxLineLength, 2097152, which fits an int.
    if (!bytes) return WzString(units.c_str(), int(units.size()));
    std::u16string wide;
    // Invalid UTF-8 becomes U+FFFD; 8-bit text is read in the system code page.
    if (m_kind == kUtf8)
        WzCharMapper::utf8ToWide(narrow.data(), int(narrow.size()), wide);
    else if (!narrow.empty())
        WzCharMapper::multiByteToWide(kCodePageUndefined, narrow.data(), int(narrow.size()), wide);
    return WzString(wide.c_str(), int(wide.size()));
}
