#pragma once
// Streams that wrap another stream and keep a CRC of the bytes that pass
// through them. WzStreamWithCrc forwards every operation; WzStreamWithCrc32
// runs the reflected CRC-32 register (zlib's table) over reads and writes.

#include <cstdint>

#include "runtime/streams/WzStreamBuf.h"

class WzStreamWithCrc : public WzStreamBuf
{
    WZ_RX_DECLARE_MEMBERS(WzStreamWithCrc)

    WzString sourceName() override;
    bool atEnd() override;
    std::uint64_t position() override;
    std::uint64_t size() override;
    void truncate() override;
    void rewind() override;
    std::uint64_t seek(std::int64_t offset, std::int32_t origin) override;
    std::uint8_t readByte() override;
    void readBytes(void* pDest, std::uint32_t nCount) override;
    void writeByte(std::uint8_t byte) override;
    void writeBytes(const void* pSource, std::uint32_t nCount) override;

    WzStreamBuf* wrapped() const noexcept { return m_pStream.get(); }

protected:
    explicit WzStreamWithCrc(WzStreamBuf* pStream);

    WzStreamBufPtr m_pStream;
};

class WzStreamWithCrc32 : public WzStreamWithCrc
{
    WZ_RX_DECLARE_MEMBERS(WzStreamWithCrc32)

    std::uint8_t readByte() override;
    void readBytes(void* pDest, std::uint32_t nCount) override;
    void writeByte(std::uint8_t byte) override;
    void writeBytes(const void* pSource, std::uint32_t nCount) override;

    // The register (not complemented).
    std::uint32_t crc() const noexcept { return m_crc; }
    void setCrc(std::uint32_t value) noexcept { m_crc = value; }

protected:
    explicit WzStreamWithCrc32(WzStreamBuf* pStream) : WzStreamWithCrc(pStream) {}

private:
    std::uint32_t m_crc = 0xFFFFFFFFu;
};

using WzStreamWithCrc32Ptr = WzSmartPtr<WzStreamWithCrc32>;

// CRC-16/ARC (reflected polynomial 0xA001) over every byte read or written.
// The loaders seed it before a section or record; after the stored CRC has
// passed through, the register is 0 exactly when it matched.
class WzStreamWithCrc16 : public WzStreamWithCrc
{
    WZ_RX_DECLARE_MEMBERS(WzStreamWithCrc16)

    std::uint8_t readByte() override;
    void readBytes(void* pDest, std::uint32_t nCount) override;
    void writeByte(std::uint8_t byte) override;
    void writeBytes(const void* pSource, std::uint32_t nCount) override;

    std::uint16_t crc() const noexcept { return m_crc; }
    void setCrc(std::uint16_t value) noexcept { m_crc = value; }
    // WzError 81 "CRC does not match" unless the register is 0.
    void checkRemainder() const;

protected:
    explicit WzStreamWithCrc16(WzStreamBuf* pStream) : WzStreamWithCrc(pStream) {}

private:
    std::uint16_t m_crc = 0;
};

using WzStreamWithCrc16Ptr = WzSmartPtr<WzStreamWithCrc16>;

// A CRC-16 stream over pStream with the register at 0.
WzStreamWithCrc16Ptr newCrcStream(WzStreamBuf* pStream);

// A CRC-32 stream over pStream with the register at 0xFFFFFFFF.
WzStreamWithCrc32Ptr newCrc32Stream(WzStreamBuf* pStream);
