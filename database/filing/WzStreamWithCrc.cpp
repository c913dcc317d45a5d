/*
 * Passes stream operations on to a wrapped stream and folds the bytes that go through into a
 * running checksum register. The base class forwards everything; the CRC-32 and CRC-16 classes
 * override just the four byte transfers, so seek, rewind and truncate leave the register as it is.
 * A caller therefore sets the register before the span to be checked and reads or tests it right
 * after that span.
 */
#include "database/filing/WzStreamWithCrc.h"

#include <zlib.h>

#include "database/filing/WzDwgFileSectionsInfo.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

WZ_RX_DEFINE_MEMBERS(WzStreamWithCrc, WzStreamBuf)
WZ_RX_DEFINE_MEMBERS(WzStreamWithCrc32, WzStreamWithCrc)
WZ_RX_DEFINE_MEMBERS(WzStreamWithCrc16, WzStreamWithCrc)

WzStreamWithCrc::WzStreamWithCrc(WzStreamBuf* pStream) : m_pStream(pStream)
{
    // Tested once here, so the forwarding methods use m_pStream without a check of their own.
    if (!pStream) throw WzError(eInvalidInput);
}

WzString WzStreamWithCrc::sourceName() { return m_pStream->sourceName(); }
bool WzStreamWithCrc::atEnd() { return m_pStream->atEnd(); }
std::uint64_t WzStreamWithCrc::position() { return m_pStream->position(); }
std::uint64_t WzStreamWithCrc::size() { return m_pStream->size(); }
void WzStreamWithCrc::truncate() { m_pStream->truncate(); }
void WzStreamWithCrc::rewind() { m_pStream->rewind(); }
std::uint64_t WzStreamWithCrc::seek(std::int64_t offset, std::int32_t origin) { return m_pStream->seek(offset, origin); }
std::uint8_t WzStreamWithCrc::readByte() { return m_pStream->readByte(); }
void WzStreamWithCrc::readBytes(void* pDest, std::uint32_t nCount) { m_pStream->readBytes(pDest, nCount); }
void WzStreamWithCrc::writeByte(std::uint8_t byte) { m_pStream->writeByte(byte); }
void WzStreamWithCrc::writeBytes(const void* pSource, std::uint32_t nCount) { m_pStream->writeBytes(pSource, nCount); }

namespace
{
// zlib's crc32 complements on entry and exit; the register is kept raw.
std::uint32_t crc32Register(std::uint32_t reg, const void* p, std::uint32_t n)
{
    // A raw register of 0xFFFFFFFF reaches zlib as 0, its start value for a new checksum, and the
    // result is complemented back. Calls can so be chained, and ~crc() is the usual CRC-32 of the
    // bytes.
    return ~static_cast<std::uint32_t>(crc32(~reg & 0xFFFFFFFFu, static_cast<const Bytef*>(p), n));
}
}  // namespace

std::uint8_t WzStreamWithCrc32::readByte()
{
    // The stream is read first: when it throws, the register still stands at the bytes delivered
    // before.
    const std::uint8_t b = m_pStream->readByte();
    m_crc = crc32Register(m_crc, &b, 1);
    return b;
}

void WzStreamWithCrc32::readBytes(void* pDest, std::uint32_t nCount)
{
    m_pStream->readBytes(pDest, nCount);
    // zlib returns its start value for a null buffer, which would reset the register, so an empty
    // transfer is kept away from it.
    if (nCount) m_crc = crc32Register(m_crc, pDest, nCount);
}

void WzStreamWithCrc32::writeByte(std::uint8_t byte)
{
    // Writes update the register before the stream gets the byte, so after a throwing write the
    // register already includes it.
    m_crc = crc32Register(m_crc, &byte, 1);
    m_pStream->writeByte(byte);
}

void WzStreamWithCrc32::writeBytes(const void* pSource, std::uint32_t nCount)
{
    if (nCount) m_crc = crc32Register(m_crc, pSource, nCount);
    m_pStream->writeBytes(pSource, nCount);
}

// A null pStream throws eInvalidInput from the base constructor.
WzStreamWithCrc32Ptr newCrc32Stream(WzStreamBuf* pStream)
{
    return WzRxObjectImpl<WzStreamWithCrc32>::createObject(pStream);
}

std::uint8_t WzStreamWithCrc16::readByte()
{
    const std::uint8_t b = m_pStream->readByte();
    m_crc = wzDwgCrc16(m_crc, &b, 1);
    return b;
}

void WzStreamWithCrc16::readBytes(void* pDest, std::uint32_t nCount)
{
    m_pStream->readBytes(pDest, nCount);
    m_crc = wzDwgCrc16(m_crc, static_cast<const std::uint8_t*>(pDest), nCount);
}

void WzStreamWithCrc16::writeByte(std::uint8_t byte)
{
    m_crc = wzDwgCrc16(m_crc, &byte, 1);
    m_pStream->writeByte(byte);
}

void WzStreamWithCrc16::writeBytes(const void* pSource, std::uint32_t nCount)
{
    m_crc = wzDwgCrc16(m_crc, static_cast<const std::uint8_t*>(pSource), nCount);
    m_pStream->writeBytes(pSource, nCount);
}

void WzStreamWithCrc16::checkRemainder() const
{
    // Meaningful only after the stored CRC has passed through too. With the register at 0xBB3D, a
    // stored CRC read low byte first takes it to 0x00BB after 0x3D and to 0 after 0xBB.
    if (m_crc != 0) throw WzError(eCRCDoesNotMatch);
}

WzStreamWithCrc16Ptr newCrcStream(WzStreamBuf* pStream)
{
    return WzRxObjectImpl<WzStreamWithCrc16>::createObject(pStream);
}
