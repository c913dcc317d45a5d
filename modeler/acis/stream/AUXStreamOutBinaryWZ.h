#pragma once
// Writes ACIS values as SAB tokens: a tag byte and its little-endian payload.
// Fields a record carries as text go through a text section: a nested SAT
// writer collects them and the section ends as one literal (tag 18).

#include <memory>

#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
class AUXStreamOutTextWZ;
class AUXStringOutStream;

class AUXStreamOutBinaryWZ : public AUXStreamOut
{
public:
    AUXStreamOutBinaryWZ(AUXStreamBufWZOut* pBuffer, std::int32_t version, double resabs);
    ~AUXStreamOutBinaryWZ() override;

    bool isTextMode() const override { return m_textSectionOpen; }
    void beginTextSection() override;
    // Emits the collected text as one literal.
    void endTextSection();

    AUXStreamOut& writeLong(std::int32_t value) override;
    AUXStreamOut& writeInt64(std::int64_t value) override;
    AUXStreamOut& writeDouble(double value) override;
    AUXStreamOut& writeString(std::string_view text) override;
    AUXStreamOut& writeWord(std::string_view word) override;
    // Always binary: each "-"-separated part a tag-14 part, the last tag 13.
    AUXStreamOut& writeRecordName(std::string_view name) override;
    AUXStreamOut& writeLogical(const AUXLogical& flag) override;
    AUXStreamOut& writeEnum(const Enum::Base& value) override;
    AUXStreamOut& writePointer(const AUXPointer& reference) override;
    AUXStreamOut& writePosition(const WzGePoint3d& point) override;
    AUXStreamOut& writeVector(const WzGeVector3d& vector) override;
    AUXStreamOut& writeSubtypeStart() override;
    AUXStreamOut& writeSubtypeEnd() override;
    AUXStreamOut& writeRecordIndex(std::int32_t index) override;
    AUXStreamOut& writeRecordEnd() override;
    AUXStreamOut& writeNewLine() override;
    AUXStreamOut& writeHeaderCounts(std::int32_t version, std::int32_t records, std::int32_t bodies,
                                    std::int32_t flags) override;
    AUXStreamOut& writeUnknownTokens(const AcisTokenList& tokens) override;

    // Tag 18, the length and the bytes, outside any section.
    void writeLiteral(std::string_view bytes);

private:
    void tag(std::uint8_t value);
    AUXStreamOut& section();

    bool m_textSectionOpen = false;
    std::unique_ptr<AUXStringOutStream> m_pTextCollector;
    std::unique_ptr<AUXStreamOutTextWZ> m_pSectionWriter;
};
} // namespace ACIS
