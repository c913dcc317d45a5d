#pragma once
// The fill a drawable hands with its traits: the deviation its strokes are
// made with, and for a hatch the pattern lines. Traits hold fills by counted
// reference; recorded traits keep clones, so later changes of the source do
// not reach them. Both kinds write and read themselves as a compact
// little-endian byte record.

#include <cstddef>
#include <cstdint>

#include "geometry/tess/WzHatchPatternLine.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzGiFill : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiFill)

    double deviation() const noexcept { return m_deviation; }
    void setDeviation(double deviation) noexcept { m_deviation = deviation; }

    // WzError 4 "Not applicable" when the source is null or no fill; nothing
    // changes then.
    void copyContentsFrom(const WzRxObject* pSource) override;
    // A counted copy of the fill; works also while the class is not registered.
    WzRxObjectPtr cloneObject() const override;

    // Same class and values within 1e-10 of each other.
    virtual bool isEqualTo(const WzGiFill* pOther) const;
    bool isNotEqualTo(const WzGiFill* pOther) const { return !isEqualTo(pOther); }
    // Appends the record to `bytes`: tag 0 and the deviation, 9 bytes.
    virtual void saveToBytes(WzArray<std::uint8_t>& bytes) const;
    // Reads a record of `length` bytes; returns the bytes read. WzError 5
    // "Invalid input" for a wrong tag or a record shorter than it says; the
    // fields read before the error keep their new values.
    virtual std::size_t loadFromBytes(const std::uint8_t* pBytes, std::size_t length);

protected:
    WzGiFill() = default;

private:
    double m_deviation = 0.0;
};

using WzGiFillPtr = WzSmartPtr<WzGiFill>;

// A hatch fill: the pattern's families of lines, shared copy-on-write
// between patterns, and a flag the pattern's owner keeps with them.
class WzGiHatchPattern : public WzGiFill
{
    WZ_RX_DECLARE_MEMBERS(WzGiHatchPattern)

    const WzArray<WzHatchPatternLine>& patternLines() const noexcept { return m_patternLines; }
    // Shares the given line buffer.
    void setPatternLines(const WzArray<WzHatchPatternLine>& lines) { m_patternLines = lines; }
    bool patternFlag() const noexcept { return m_patternFlag; }
    void setPatternFlag(bool flag) noexcept { m_patternFlag = flag; }

    // WzError 4 "Not applicable" unless the source is a hatch pattern.
    void copyContentsFrom(const WzRxObject* pSource) override;
    WzRxObjectPtr cloneObject() const override;

    bool isEqualTo(const WzGiFill* pOther) const override;
    // Tag 1, the flag, the line count, the lines, then the fill's record:
    // 1 + 4 + 4 + (44 + 8 x dashes) per line + 9 bytes.
    void saveToBytes(WzArray<std::uint8_t>& bytes) const override;
    std::size_t loadFromBytes(const std::uint8_t* pBytes, std::size_t length) override;

protected:
    WzGiHatchPattern() = default;

private:
    WzArray<WzHatchPatternLine> m_patternLines;
    bool m_patternFlag = false;
};

using WzGiHatchPatternPtr = WzSmartPtr<WzGiHatchPattern>;
