/*
 * Splits a byte buffer into text lines. The constructor copies the bytes, settles the encoding
 * once and places the read position behind any byte order mark. Each readLine call then continues
 * from that position and leaves it behind the line end it consumed, so lines come out in order and
 * only once.
 */
#include "runtime/WzStringBuf.h"

#include <string>

namespace
{
// Checks lead byte ranges and continuation bytes; an empty buffer passes, so it counts as UTF-8.
bool isValidUtf8(const std::uint8_t* p, std::size_t n)
{
    std::size_t i = 0;
    while (i < n)
    {
        const std::uint8_t c = p[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return false;
        // Refuses a sequence cut off by the end of the buffer and keeps the loop below in bounds:
        // with only E2 82 left, n - i is 2 and extra is 2.
        if (n - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}
} // namespace

WzStringBuf::WzStringBuf(const std::uint8_t* pBytes, std::size_t size, WzCodePageId eightBitCodePage)
    : m_bytes(pBytes, pBytes + size), m_codePage(eightBitCodePage)
{
    if (size >= 3 && pBytes[0] == 0xEF && pBytes[1] == 0xBB && pBytes[2] == 0xBF)
    {
        m_encoding = kUtf8;
        m_pos = 3;
    }
    else if (size >= 2 && pBytes[0] == 0xFF && pBytes[1] == 0xFE)
    {
        m_encoding = kUtf16LittleEndian;
        m_pos = 2;
    }
    else if (size >= 2 && pBytes[0] == 0xFE && pBytes[1] == 0xFF)
    {
        m_encoding = kUtf16BigEndian;
        m_pos = 2;
    }
    else
        m_encoding = isValidUtf8(pBytes, size) ? kUtf8 : kEightBit;
}

bool WzStringBuf::readLine(WzString& line)
{
    const std::size_t n = m_bytes.size();
    if (m_pos >= n) return false;
    if (m_encoding == kUtf16LittleEndian || m_encoding == kUtf16BigEndian)
    {
        std::u16string text;
        const bool little = m_encoding == kUtf16LittleEndian;
        // Reads two bytes, so each use first checks that m_pos + 1 is below n.
        const auto unitAt = [&](std::size_t at) {
            return char16_t(little ? m_bytes[at] | (m_bytes[at + 1] << 8) : (m_bytes[at] << 8) | m_bytes[at + 1]);
        };
        while (m_pos + 1 < n)
        {
            const char16_t u = unitAt(m_pos);
            m_pos += 2;
            if (u == u'\n') break;
            if (u == u'\r')
            {
                if (m_pos + 1 < n && unitAt(m_pos) == u'\n') m_pos += 2;
                break;
            }
            text.push_back(u);
        }
        // An odd byte at the end is no unit.
        if (m_pos + 1 == n) m_pos = n;
        line = WzString(text.c_str(), int(text.size()));
        return true;
    }
    const std::size_t start = m_pos;
    std::size_t end = start;
    while (end < n && m_bytes[end] != '\n' && m_bytes[end] != '\r') ++end;
    m_pos = end;
    // Two separate tests take CR LF as one end and a lone CR or LF as one too.
    if (m_pos < n && m_bytes[m_pos] == '\r') ++m_pos;
    if (m_pos < n && m_bytes[m_pos] == '\n') ++m_pos;
    const char* pText = reinterpret_cast<const char*>(m_bytes.data() + start);
    line = WzString(pText, int(end - start), m_encoding == kUtf8 ? kCodePageUtf8 : m_codePage);
    return true;
}
