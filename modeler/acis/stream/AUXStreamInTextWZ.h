#pragma once
// Reads ACIS values from SAT text: runs of non-blank bytes, each consumed
// with the blank after it. Strings are a length and exactly that many bytes
// (a length below 0 or beyond the bytes left fails before anything is
// allocated); names, keywords and words are at most 255 bytes.

#include "modeler/acis/stream/AUXStreamIn.h"

namespace ACIS
{
class AUXStreamInTextWZ : public AUXStreamIn
{
public:
    explicit AUXStreamInTextWZ(AUXStreamBufWZIn* pBuffer, std::int32_t version = 400) noexcept
        : AUXStreamIn(pBuffer, version, false)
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
};

// The SAT string form (an optional "@" from version 700, the length, one
// blank, the bytes) from a byte buffer in text mode.
void readSatString(AUXStreamBufWZIn& buffer, std::int32_t version, std::string& text);
} // namespace ACIS
