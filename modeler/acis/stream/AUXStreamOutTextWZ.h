#pragma once
// Writes ACIS values as SAT text: each token followed by one space; doubles
// in "%.17g" form with a three-digit exponent, or as an integer when whole
// and below 1 / resabs in magnitude.

#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
class AUXStreamOutTextWZ : public AUXStreamOut
{
public:
    AUXStreamOutTextWZ(AUXStreamBufWZOut* pBuffer, std::int32_t version, double resabs) noexcept
        : AUXStreamOut(pBuffer, version, resabs, false)
    {
    }

    bool isTextMode() const override { return true; }
    AUXStreamOut& writeLong(std::int32_t value) override;
    // The low 32 bits as a signed long: text carries 32 bits.
    AUXStreamOut& writeInt64(std::int64_t value) override;
    AUXStreamOut& writeDouble(double value) override;
    AUXStreamOut& writeString(std::string_view text) override;
    AUXStreamOut& writeWord(std::string_view word) override;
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

private:
    void put(std::string_view text);
    void putToken(std::string_view text);

    std::int32_t m_depth = 0; // subtypes open: the tabs after a new line
};

// "%.17g" with the exponent in three digits ("9.9999999999999995e-008");
// non-finite values as 0. Answers the characters written (at most 32).
int formatAcisDouble(double value, char* pBuffer);
} // namespace ACIS
