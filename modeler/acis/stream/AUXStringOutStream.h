#pragma once
// Collects the SAT text of a SAB text section in memory; the binary writer
// that owns it emits the text as one literal when the section ends. Only
// formatted text reaches it: the raw writes do nothing.

#include <string>

#include "modeler/acis/stream/AUXStreamBufWZOut.h"

namespace ACIS
{
class AUXStreamOutBinaryWZ;

class AUXStringOutStream : public AUXStreamBufWZOut
{
public:
    explicit AUXStringOutStream(AUXStreamOutBinaryWZ* pOwner) noexcept : m_pOwner(pOwner) {}
    ~AUXStringOutStream() override = default;

    // The owner's position (its byte buffer).
    std::int64_t position() override;
    void seek(std::int64_t offset, std::int32_t whence) override;
    void writeText(const char* pText, std::size_t nBytes) override { m_text.append(pText, nBytes); }
    void writeBytes(const void*, std::uint32_t) override {}
    void writeLong(std::int32_t) override {}
    void writeByte(std::uint8_t) override {}
    void writeShort(std::int16_t) override {}
    void writeDouble(double) override {}
    void writeInt64(std::int64_t) override {}

    const std::string& text() const noexcept { return m_text; }
    // Writes the collected text as one literal of the owner and empties it.
    void flush();

private:
    std::string m_text;
    AUXStreamOutBinaryWZ* m_pOwner;
};
} // namespace ACIS
