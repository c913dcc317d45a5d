#pragma once
// The bytes under an ACIS output stream: raw little-endian numbers and text,
// written to a byte stream the buffer does not own.

#include <cstddef>
#include <cstdint>

class WzStreamBuf;

namespace ACIS
{
class AUXStreamBufWZOut
{
public:
    explicit AUXStreamBufWZOut(WzStreamBuf* pSink) noexcept : m_pSink(pSink) {}
    virtual ~AUXStreamBufWZOut() = default;
    AUXStreamBufWZOut(const AUXStreamBufWZOut&) = delete;
    AUXStreamBufWZOut& operator=(const AUXStreamBufWZOut&) = delete;

    virtual std::int64_t position();
    virtual void seek(std::int64_t offset, std::int32_t whence);
    // Cuts the output at the current position.
    virtual void truncate();
    virtual void writeBytes(const void* pData, std::uint32_t nBytes);
    // Text a token writer has formatted.
    virtual void writeText(const char* pText, std::size_t nBytes);
    // C printf rules, by the engine's formatter.
    void writeFormatted(const char* pszFormat, ...);
    virtual void writeLong(std::int32_t value);
    virtual void writeByte(std::uint8_t value);
    virtual void writeShort(std::int16_t value);
    virtual void writeDouble(double value);
    virtual void writeInt64(std::int64_t value);

protected:
    AUXStreamBufWZOut() noexcept : m_pSink(nullptr) {}

private:
    WzStreamBuf* m_pSink;
};
} // namespace ACIS
