/*
 * Writes numbers in little-endian order, raw bytes and formatted text to a byte stream. The
 * writers here all end in writeBytes, and most are virtual, so a derived class can redirect the
 * output by overriding a few of them.
 */
#include "modeler/acis/stream/AUXStreamBufWZOut.h"

#include <cstdarg>
#include <cstring>

#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzString.h"

namespace ACIS
{
std::int64_t AUXStreamBufWZOut::position()
{
    return static_cast<std::int64_t>(m_pSink->position());
}

void AUXStreamBufWZOut::truncate()
{
    // A derived class built with the protected constructor has no sink, and then there is nothing
    // to cut.
    if (m_pSink) m_pSink->truncate();
}

void AUXStreamBufWZOut::seek(std::int64_t offset, std::int32_t whence)
{
    m_pSink->seek(offset, whence);
}

void AUXStreamBufWZOut::writeBytes(const void* pData, std::uint32_t nBytes)
{
    if (nBytes) m_pSink->writeBytes(pData, nBytes);
}

void AUXStreamBufWZOut::writeText(const char* pText, std::size_t nBytes)
{
    writeBytes(pText, static_cast<std::uint32_t>(nBytes));
}

void AUXStreamBufWZOut::writeFormatted(const char* pszFormat, ...)
{
    WzAnsiString text;
    va_list args;
    va_start(args, pszFormat);
    text.formatV(pszFormat, args);
    va_end(args);
    // Sent through the virtual writeText, so an override sees formatted text too.
    writeText(text.chars(), static_cast<std::size_t>(text.getLength()));
}

void AUXStreamBufWZOut::writeLong(std::int32_t value)
{
    const std::uint32_t u = static_cast<std::uint32_t>(value);
    // The low byte goes first: 258 is written as 02 01 00 00.
    const std::uint8_t b[4] = {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
    writeBytes(b, 4);
}

void AUXStreamBufWZOut::writeByte(std::uint8_t value)
{
    writeBytes(&value, 1);
}

void AUXStreamBufWZOut::writeShort(std::int16_t value)
{
    const std::uint16_t u = static_cast<std::uint16_t>(value);
    const std::uint8_t b[2] = {std::uint8_t(u), std::uint8_t(u >> 8)};
    writeBytes(b, 2);
}

void AUXStreamBufWZOut::writeDouble(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The bits are copied unchanged, so -0.0 keeps its sign. An override of writeInt64 also
    // receives the doubles written here.
    writeInt64(static_cast<std::int64_t>(bits));
}

void AUXStreamBufWZOut::writeInt64(std::int64_t value)
{
    const std::uint64_t u = static_cast<std::uint64_t>(value);
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = std::uint8_t(u >> (8 * i));
    writeBytes(b, 8);
}
} // namespace ACIS
