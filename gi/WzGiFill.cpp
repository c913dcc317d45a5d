/*
 * Copies, compares, saves and loads fills and hatch patterns. The helpers in the unnamed namespace
 * turn numbers into bytes and back, and the save and load methods of both classes are built on
 * them, so each pair must keep the same field order and sizes. The pattern's methods extend the
 * base ones: a pattern record ends with a whole fill record, and copying or comparing patterns
 * takes in the deviation through the base class. A source of the wrong type ends in
 * eNotApplicable, a record that does not hold together in eInvalidInput.
 */
#include "gi/WzGiFill.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "runtime/errors/WzError.h"

namespace
{
constexpr std::uint8_t kFillTag = 0;
constexpr std::uint8_t kHatchPatternTag = 1;
constexpr std::size_t kFillRecordSize = 1 + 8;
constexpr std::size_t kPatternHeaderSize = 1 + 4 + 4;
// Five doubles and the dash count; the dashes follow at 8 bytes each. A pattern with one line of
// two dashes takes 9 + 44 + 16 + 9 = 78 bytes.
constexpr std::size_t kLineRecordSize = 5 * 8 + 4;

// Values this close count as equal; so does a NaN difference, which fails
// both bounds.
bool nearlyEqual(double a, double b)
{
    const double d = a - b;
    return !(d < -1e-10) && !(d > 1e-10);
}

void putUint32(WzArray<std::uint8_t>& bytes, std::uint32_t value)
{
    // Shifting puts the lowest byte first whatever the machine's own byte order: 0x01020304 is
    // written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes.append(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putDouble(WzArray<std::uint8_t>& bytes, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes.append(static_cast<std::uint8_t>(bits >> (8 * i)));
}

std::uint32_t getUint32(const std::uint8_t* p)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= std::uint32_t(p[i]) << (8 * i);
    return value;
}

double getDouble(const std::uint8_t* p)
{
    std::uint64_t bits = 0;
    // The cast widens before the shift; a bare byte would promote to int, which cannot be shifted
    // by up to 56 bits.
    for (int i = 0; i < 8; ++i) bits |= std::uint64_t(p[i]) << (8 * i);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

[[noreturn]] void refuseFillRecord()
{
    throw WzError(eInvalidInput);
}
} // namespace

void WzGiFill::copyContentsFrom(const WzRxObject* pSource)
{
    const auto* pFill = dynamic_cast<const WzGiFill*>(pSource);
    // The cast gives null for a null source too, so one test covers both cases before the
    // deviation is touched.
    if (!pFill) throw WzError(eNotApplicable);
    m_deviation = pFill->m_deviation;
}

WzRxObjectPtr WzGiFill::cloneObject() const
{
    // A class of its own (a derived fill) clones through its descriptor.
    if (WzRxClass* pClass = dynamicClass(); pClass && pClass != WzGiFill::desc()) return WzRxObject::cloneObject();
    WzSmartPtr<WzGiFill> pClone = WzRxObjectImpl<WzGiFill>::createObject();
    pClone->copyContentsFrom(this);
    return pClone;
}

bool WzGiFill::isEqualTo(const WzGiFill* pOther) const
{
    if (!pOther || pOther->dynamicClass() != dynamicClass()) return false;
    // Unregistered classes share the null descriptor: tell them apart too.
    if (typeid(*pOther) != typeid(*this)) return false;
    return nearlyEqual(m_deviation, pOther->m_deviation);
}

void WzGiFill::saveToBytes(WzArray<std::uint8_t>& bytes) const
{
    bytes.append(kFillTag);
    putDouble(bytes, m_deviation);
}

std::size_t WzGiFill::loadFromBytes(const std::uint8_t* pBytes, std::size_t length)
{
    if (!pBytes || length < kFillRecordSize || pBytes[0] != kFillTag) refuseFillRecord();
    m_deviation = getDouble(pBytes + 1);
    return kFillRecordSize;
}

void WzGiHatchPattern::copyContentsFrom(const WzRxObject* pSource)
{
    const auto* pPattern = dynamic_cast<const WzGiHatchPattern*>(pSource);
    if (!pPattern) throw WzError(eNotApplicable);
    m_patternFlag = pPattern->m_patternFlag;
    setPatternLines(pPattern->m_patternLines);
    // Brings the deviation over. The cast inside succeeds for any pattern, so no type error can
    // follow once the fields above have changed.
    WzGiFill::copyContentsFrom(pPattern);
}

WzRxObjectPtr WzGiHatchPattern::cloneObject() const
{
    if (WzRxClass* pClass = dynamicClass(); pClass && pClass != WzGiHatchPattern::desc())
        return WzRxObject::cloneObject();
    WzSmartPtr<WzGiHatchPattern> pClone = WzRxObjectImpl<WzGiHatchPattern>::createObject();
    pClone->copyContentsFrom(this);
    return pClone;
}

bool WzGiHatchPattern::isEqualTo(const WzGiFill* pOther) const
{
    // The base test also establishes the exact class through typeid, which is what allows the
    // unchecked static_cast below.
    if (!WzGiFill::isEqualTo(pOther)) return false;
    const auto* pPattern = static_cast<const WzGiHatchPattern*>(pOther);
    // With equal counts settled first, index i is valid in both arrays. Lines are compared by
    // position, so the same lines in another order make a different pattern.
    if (pPattern->m_patternLines.length() != m_patternLines.length() || pPattern->m_patternFlag != m_patternFlag)
        return false;
    for (std::uint32_t i = 0; i < m_patternLines.length(); ++i)
    {
        const WzHatchPatternLine& a = m_patternLines[i];
        const WzHatchPatternLine& b = pPattern->m_patternLines[i];
        if (!nearlyEqual(a.angle, b.angle) || !nearlyEqual(a.basePoint.x, b.basePoint.x) ||
            !nearlyEqual(a.basePoint.y, b.basePoint.y) || !nearlyEqual(a.offset.x, b.offset.x) ||
            !nearlyEqual(a.offset.y, b.offset.y) || a.dashes.length() != b.dashes.length())
            return false;
        for (std::uint32_t k = 0; k < a.dashes.length(); ++k)
            if (!nearlyEqual(a.dashes[k], b.dashes[k])) return false;
    }
    return true;
}

void WzGiHatchPattern::saveToBytes(WzArray<std::uint8_t>& bytes) const
{
    bytes.append(kHatchPatternTag);
    putUint32(bytes, m_patternFlag ? 1u : 0u);
    putUint32(bytes, m_patternLines.length());
    for (const WzHatchPatternLine& line : m_patternLines)
    {
        putDouble(bytes, line.angle);
        putDouble(bytes, line.basePoint.x);
        putDouble(bytes, line.basePoint.y);
        putDouble(bytes, line.offset.x);
        putDouble(bytes, line.offset.y);
        putUint32(bytes, line.dashes.length());
        for (const double dash : line.dashes) putDouble(bytes, dash);
    }
    // The nested record carries its own tag 0, which the base load checks, so it has to follow the
    // last line directly.
    WzGiFill::saveToBytes(bytes);
}

std::size_t WzGiHatchPattern::loadFromBytes(const std::uint8_t* pBytes, std::size_t length)
{
    if (!pBytes || length < kPatternHeaderSize || pBytes[0] != kHatchPatternTag) refuseFillRecord();
    // Takes effect at once, while the lines gather in a local array: a refusal inside the loop
    // leaves the new flag beside the old lines. Only a stored 1 reads as true.
    m_patternFlag = getUint32(pBytes + 1) == 1;
    const std::uint32_t lineCount = getUint32(pBytes + 5);
    std::size_t pos = kPatternHeaderSize;
    // Every count is checked against the bytes left, so a hostile count
    // never sizes an array beyond the record.
    if (lineCount > (length - pos) / kLineRecordSize) refuseFillRecord();
    WzArray<WzHatchPatternLine> lines;
    lines.resize(lineCount);
    for (std::uint32_t i = 0; i < lineCount; ++i)
    {
        if (length - pos < kLineRecordSize) refuseFillRecord();
        WzHatchPatternLine& line = lines.at(i);
        line.angle = getDouble(pBytes + pos);
        line.basePoint.x = getDouble(pBytes + pos + 8);
        line.basePoint.y = getDouble(pBytes + pos + 16);
        line.offset.x = getDouble(pBytes + pos + 24);
        line.offset.y = getDouble(pBytes + pos + 32);
        const std::uint32_t dashCount = getUint32(pBytes + pos + 40);
        pos += kLineRecordSize;
        // Dividing the bytes left avoids the overflow that 8 x dashCount could cause in a 32-bit
        // size. pos never passes length, so the subtraction cannot wrap.
        if (dashCount > (length - pos) / 8) refuseFillRecord();
        line.dashes.resize(dashCount);
        for (std::uint32_t k = 0; k < dashCount; ++k, pos += 8) line.dashes.at(k) = getDouble(pBytes + pos);
    }
    m_patternLines = lines;
    // The sum is the size of the whole record, 9 + 9 = 18 for a pattern without lines; bytes after
    // it are ignored.
    return pos + WzGiFill::loadFromBytes(pBytes + pos, length - pos);
}
