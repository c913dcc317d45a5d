#pragma once
// Reads ACIS values from SAB tokens: a tag byte and its little-endian
// payload. A literal (tag 18) met where a value is expected opens a block of
// SAT text that the following values are read from until it is used up.
// String and literal lengths below 0 or beyond the bytes left fail with
// ABException 2 before anything is allocated.

#include "modeler/acis/stream/AUXStreamIn.h"

namespace ACIS
{
class AUXStreamInBinaryWZ : public AUXStreamIn
{
public:
    explicit AUXStreamInBinaryWZ(AUXStreamBufWZIn* pBuffer, std::int32_t version = 0) noexcept
        : AUXStreamIn(pBuffer, version, true)
    {
    }

    AUXStreamIn& readLong(std::int32_t& value) override;
    AUXStreamIn& readLongAsInt64(std::int64_t& value) override;
    AUXStreamIn& readInt64(std::int64_t& value) override;
    AUXStreamIn& readDouble(double& value) override;
    AUXStreamIn& readString(std::string& text) override;
    AUXStreamIn& readWord(std::string& word) override;
    AUXStreamIn& readRecordName(std::string& name) override;
    AUXStreamIn& readLogical(AUXLogical& flag) override;
    AUXStreamIn& readEnum(Enum::Base& value) override;
    AUXStreamIn& readPointer(AUXPointer& reference) override;
    AUXStreamIn& readPosition(WzGePoint3d& point) override;
    AUXStreamIn& readVector(WzGeVector3d& vector) override;
    AUXStreamIn& readSubtypeStart() override;
    AUXStreamIn& readSubtypeEnd() override;
    AUXStreamIn& readRecordIndex(std::int32_t& index) override;
    AUXStreamIn& skipToRecordEnd() override;
    AUXStreamIn& skipUnsupportedSubtype() override;
    AUXStreamIn& readHeaderCounts(std::int32_t& version, std::int32_t& records, std::int32_t& bodies,
                                  std::int32_t& flags) override;
    AUXStreamIn& readUnknownTokens(AcisTokenList& tokens) override;

private:
    bool inLiteral() const noexcept;
    // Opens the literal block whose length follows.
    void openLiteral();
    // Counts the bytes a text read took off the open block.
    template <class Read>
    void fromLiteral(Read read);
    // An int32 length checked against the bytes left.
    std::uint32_t checkedLength(std::int64_t length);
    void expect(std::uint8_t tag);

    std::int64_t m_literalRemaining = 0;
};
} // namespace ACIS
