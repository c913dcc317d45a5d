#pragma once
// Text lines of a byte buffer (a text file read whole). A byte order mark
// chooses UTF-8 or UTF-16 in either byte order; without one, text that is
// valid UTF-8 is read as UTF-8 and any other as 8-bit text of the given code
// page. Lines end at LF, CR LF or a lone CR; the end marks are not part of
// the line.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/WzCodePage.h"
#include "runtime/WzString.h"

class WzStringBuf
{
public:
    enum Encoding
    {
        kEightBit,
        kUtf8,
        kUtf16LittleEndian,
        kUtf16BigEndian,
    };

    WzStringBuf(const std::uint8_t* pBytes, std::size_t size, WzCodePageId eightBitCodePage = kCodePageAnsi1252);

    Encoding encoding() const noexcept { return m_encoding; }
    // The next line; false at the end of the text.
    bool readLine(WzString& line);

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    Encoding m_encoding = kEightBit;
    WzCodePageId m_codePage;
};
