#pragma once
// What every ACIS record writes its fields through: a long, a double, a
// reference and so on. The SAT text writer (AUXStreamOutTextWZ) and the SAB
// binary writer (AUXStreamOutBinaryWZ) turn them into tokens of the version
// they write. The write operations answer the stream so that calls chain.

#include <cstdint>
#include <string_view>

#include "modeler/acis/stream/AcisToken.h"

class WzGeInterval;
class WzGeMatrix3d;
class WzGePoint3d;
class WzGeVector3d;

namespace ACIS
{
class AUXLogical;
class AUXPointer;
class AUXStreamBufWZOut;
struct AcisHeaderInfo;
struct AcisTransformData;
namespace Enum
{
class Base;
}

class AUXStreamOut
{
public:
    virtual ~AUXStreamOut() = default;
    AUXStreamOut(const AUXStreamOut&) = delete;
    AUXStreamOut& operator=(const AUXStreamOut&) = delete;

    bool isBinary() const noexcept { return m_binary; }
    // When set, point, curve, surface and pcurve records leave out a trailing long.
    bool compactForm() const noexcept { return m_compactForm; }
    void setCompactForm(bool compact) noexcept { m_compactForm = compact; }
    std::int32_t version() const noexcept { return m_version; }
    double resabs() const noexcept { return m_resabs; }

    // True for text, and for SAB while a text section is open.
    virtual bool isTextMode() const = 0;
    // SAB: the fields that follow go out as one literal of SAT text.
    virtual void beginTextSection() {}

    virtual AUXStreamOut& writeLong(std::int32_t value) = 0;
    virtual AUXStreamOut& writeInt64(std::int64_t value) = 0;
    virtual AUXStreamOut& writeDouble(double value) = 0;
    virtual AUXStreamOut& writeString(std::string_view text) = 0;
    virtual AUXStreamOut& writeWord(std::string_view word) = 0;
    virtual AUXStreamOut& writeRecordName(std::string_view name) = 0;
    virtual AUXStreamOut& writeLogical(const AUXLogical& flag) = 0;
    virtual AUXStreamOut& writeEnum(const Enum::Base& value) = 0;
    virtual AUXStreamOut& writePointer(const AUXPointer& reference) = 0;
    virtual AUXStreamOut& writePosition(const WzGePoint3d& point) = 0;
    virtual AUXStreamOut& writeVector(const WzGeVector3d& vector) = 0;
    virtual AUXStreamOut& writeSubtypeStart() = 0;
    virtual AUXStreamOut& writeSubtypeEnd() = 0;
    virtual AUXStreamOut& writeRecordIndex(std::int32_t index) = 0;
    virtual AUXStreamOut& writeRecordEnd() = 0;
    virtual AUXStreamOut& writeNewLine() = 0;
    virtual AUXStreamOut& writeHeaderCounts(std::int32_t version, std::int32_t records, std::int32_t bodies,
                                            std::int32_t flags) = 0;
    virtual AUXStreamOut& writeUnknownTokens(const AcisTokenList& tokens) = 0;

    // Before 106 two doubles; from 106 a finite/infinite flag per end and
    // the bound of each finite end.
    AUXStreamOut& writeInterval(const WzGeInterval& interval);
    AUXStreamOut& writeHeaderInfo(const AcisHeaderInfo& header);
    AUXStreamOut& writeTransform(const AcisTransformData& transform);
    // The three axis columns and the translation column.
    AUXStreamOut& writeMatrix(const WzGeMatrix3d& matrix);
    AUXStreamOut& writeEndOfAcisData();
    AUXStreamOut& writeEndOfAsmData();

    std::int64_t position();
    void seek(std::int64_t offset, std::int32_t whence);
    // Drops what was written after the current position (a write taken back).
    void truncate();

protected:
    AUXStreamOut(AUXStreamBufWZOut* pBuffer, std::int32_t version, double resabs, bool binary) noexcept
        : m_pBuffer(pBuffer), m_version(version), m_resabs(resabs), m_binary(binary)
    {
    }

    AUXStreamBufWZOut* m_pBuffer;
    std::int32_t m_version;
    double m_resabs;

private:
    bool m_binary;
    bool m_compactForm = true;
};
} // namespace ACIS
