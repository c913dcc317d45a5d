#pragma once
// What every ACIS record reads its fields through. The SAT text reader
// (AUXStreamInTextWZ) and the SAB binary reader (AUXStreamInBinaryWZ) take
// the tokens of the version the model's header names. A malformed token
// fails with ABException 2, an operation the stream cannot do with 3, the
// end of the data with the byte stream's WzError 46.
//
// Subtypes and embedded definitions nest through one guard on the stream
// (AcisNestingGuard): deeper than kMaxNesting fails with ABException 2.

#include <cstdint>
#include <string>

#include "modeler/acis/stream/AcisToken.h"

class WzGeInterval;
class WzGeMatrix3d;
class WzGePoint3d;
class WzGeVector3d;

namespace ACIS
{
class AUXLogical;
class AUXPointer;
class AUXStreamBufWZIn;
struct AcisHeaderInfo;
struct AcisTransformData;
namespace Enum
{
class Base;
}

class AUXStreamIn
{
public:
    static constexpr std::int32_t kMaxNesting = 64;

    virtual ~AUXStreamIn() = default;
    AUXStreamIn(const AUXStreamIn&) = delete;
    AUXStreamIn& operator=(const AUXStreamIn&) = delete;

    bool isBinary() const noexcept { return m_binary; }
    bool compactForm() const noexcept { return m_compactForm; }
    void setCompactForm(bool compact) noexcept { m_compactForm = compact; }
    std::int32_t version() const noexcept { return m_version; }
    void setVersion(std::int32_t version) noexcept { m_version = version; }
    AUXStreamBufWZIn& buffer() noexcept { return *m_pBuffer; }

    virtual AUXStreamIn& readLong(std::int32_t& value) = 0;
    // A long, all of its bits kept.
    virtual AUXStreamIn& readLongAsInt64(std::int64_t& value) = 0;
    // The counterpart of writeInt64.
    virtual AUXStreamIn& readInt64(std::int64_t& value) = 0;
    virtual AUXStreamIn& readDouble(double& value) = 0;
    virtual AUXStreamIn& readString(std::string& text) = 0;
    virtual AUXStreamIn& readWord(std::string& word) = 0;
    virtual AUXStreamIn& readRecordName(std::string& name) = 0;
    virtual AUXStreamIn& readLogical(AUXLogical& flag) = 0;
    virtual AUXStreamIn& readEnum(Enum::Base& value) = 0;
    // Unresolved: the record number only.
    virtual AUXStreamIn& readPointer(AUXPointer& reference) = 0;
    virtual AUXStreamIn& readPosition(WzGePoint3d& point) = 0;
    virtual AUXStreamIn& readVector(WzGeVector3d& vector) = 0;
    virtual AUXStreamIn& readSubtypeStart() = 0;
    virtual AUXStreamIn& readSubtypeEnd() = 0;
    // The number before a text record, or -1 (SAB records carry none).
    virtual AUXStreamIn& readRecordIndex(std::int32_t& index) = 0;
    virtual AUXStreamIn& skipToRecordEnd() = 0;
    virtual AUXStreamIn& skipUnsupportedSubtype() = 0;
    virtual AUXStreamIn& readHeaderCounts(std::int32_t& version, std::int32_t& records, std::int32_t& bodies,
                                          std::int32_t& flags) = 0;
    // The rest of a record of unknown layout, token by token.
    virtual AUXStreamIn& readUnknownTokens(AcisTokenList& tokens) = 0;
    virtual AUXStreamIn& readHistoryEndMarker();

    AUXStreamIn& readInterval(WzGeInterval& interval);
    AUXStreamIn& readHeaderInfo(AcisHeaderInfo& header);
    AUXStreamIn& readTransform(AcisTransformData& transform);
    AUXStreamIn& readMatrix(WzGeMatrix3d& matrix);

    std::int64_t position();
    void seek(std::int64_t offset, std::int32_t whence);

    // A count read from the data, of items of tokensPerItem tokens each:
    // ABException 2 when it is negative or when the rest of the data, every
    // token taking two bytes at least, cannot hold that many, so that
    // nothing is reserved for a count the data does not back.
    void checkCount(std::int64_t count, std::int64_t tokensPerItem);

    // One level deeper (ABException 2 beyond kMaxNesting), one level up.
    void enterNesting();
    void leaveNesting() noexcept { --m_nesting; }
    std::int32_t nesting() const noexcept { return m_nesting; }

protected:
    AUXStreamIn(AUXStreamBufWZIn* pBuffer, std::int32_t version, bool binary) noexcept
        : m_pBuffer(pBuffer), m_version(version), m_binary(binary)
    {
    }

    AUXStreamBufWZIn* m_pBuffer;
    std::int32_t m_version;

private:
    bool m_binary;
    bool m_compactForm = true;
    std::int32_t m_nesting = 0;
};

// One level of nesting for as long as it lives.
class AcisNestingGuard
{
public:
    explicit AcisNestingGuard(AUXStreamIn& in) : m_in(in) { m_in.enterNesting(); }
    ~AcisNestingGuard() { m_in.leaveNesting(); }
    AcisNestingGuard(const AcisNestingGuard&) = delete;
    AcisNestingGuard& operator=(const AcisNestingGuard&) = delete;

private:
    AUXStreamIn& m_in;
};
} // namespace ACIS
