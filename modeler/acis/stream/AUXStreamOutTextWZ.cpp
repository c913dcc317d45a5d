/*
 * Formats each value as characters and a closing space and passes them to the buffer's writeText,
 * which may be a file buffer or the collector of a binary text section. Numbers go through
 * writeLong and writeDouble, and positions, vectors, references and record indexes are built from
 * these two. The version decides how strings, logicals and enums look. The one state kept between
 * calls is m_depth, which the subtype marks change and writeNewLine reads.
 */
#include "modeler/acis/stream/AUXStreamOutTextWZ.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/records/AUXLogical.h"
#include "modeler/acis/records/AcisEnum.h"
#include "modeler/acis/stream/AUXPointer.h"
#include "modeler/acis/stream/AUXStreamBufWZIn.h"
#include "modeler/acis/stream/AUXStreamBufWZOut.h"
#include "modeler/acis/stream/AcisTokenValues.h"

namespace ACIS
{
int formatAcisDouble(double value, char* pBuffer)
{
    if (!std::isfinite(value))
    {
        // NaN and the infinities have no form in the text, so a plain 0 takes their place.
        pBuffer[0] = '0';
        return 1;
    }
    char text[40];
    // Up to 17 significant digits bring a double back exactly. No terminating zero is written,
    // here or into pBuffer, so callers must use the length answered.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
    int n = static_cast<int>(result.ptr - text);
    const char* e = static_cast<const char*>(std::memchr(text, 'e', static_cast<std::size_t>(n)));
    if (!e)
    {
        std::memcpy(pBuffer, text, static_cast<std::size_t>(n));
        return n;
    }
    // The exponent in three digits after its sign.
    const int mantissa = static_cast<int>(e - text);
    // Copies the mantissa with the "e" and the sign. For "9.9999999999999995e-08" two exponent
    // digits remain, so one 0 is put in and the end becomes "e-008"; "1e+100" has three already
    // and stays as it is.
    std::memcpy(pBuffer, text, static_cast<std::size_t>(mantissa + 2));
    const int digits = n - mantissa - 2;
    int out = mantissa + 2;
    for (int i = digits; i < 3; ++i) pBuffer[out++] = '0';
    std::memcpy(pBuffer + out, e + 2, static_cast<std::size_t>(digits));
    return out + digits;
}

void AUXStreamOutTextWZ::put(std::string_view text)
{
    m_pBuffer->writeText(text.data(), text.size());
}

void AUXStreamOutTextWZ::putToken(std::string_view text)
{
    put(text);
    put(" ");
}

AUXStreamOut& AUXStreamOutTextWZ::writeLong(std::int32_t value)
{
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    *result.ptr = ' ';
    put(std::string_view(text, static_cast<std::size_t>(result.ptr - text + 1)));
    return *this;
}

AUXStreamOut& AUXStreamOutTextWZ::writeInt64(std::int64_t value)
{
    // Bits above the low 32 are lost: 4294967298 is written as 2, and 2147483648 as -2147483648.
    return writeLong(static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value))));
}

AUXStreamOut& AUXStreamOutTextWZ::writeDouble(double value)
{
    // Whole numbers the resolution cannot tell from integers are written as
    // integers (within 32 bits).
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) * m_resabs < 1.0 &&
        std::fabs(value) <= 2147483647.0)
        return writeLong(static_cast<std::int32_t>(value));
    char text[40];
    const int n = formatAcisDouble(value, text);
    text[n] = ' ';
    put(std::string_view(text, static_cast<std::size_t>(n + 1)));
    return *this;
}

AUXStreamOut& AUXStreamOutTextWZ::writeString(std::string_view text)
{
    // The length in bytes stands before the text, so the text itself may hold spaces. "ab c" is
    // written as "@4 ab c " from version 700 and as "4 ab c " before it.
    if (since(m_version, kAcisV700)) put("@");
    writeLong(static_cast<std::int32_t>(text.size()));
    putToken(text);
    return *this;
}

AUXStreamOut& AUXStreamOutTextWZ::writeWord(std::string_view word)
{
    putToken(word);
    return *this;
}

AUXStreamOut& AUXStreamOutTextWZ::writeRecordName(std::string_view name)
{
    putToken(name);
    return *this;
}

AUXStreamOut& AUXStreamOutTextWZ::writeLogical(const AUXLogical& flag)
{
    // Before version 200 a logical is the number 1 or 0; later it is the keyword that the flag's
    // own type supplies.
    if (before(m_version, kAcisV200)) return writeLong(flag.value() ? 1 : 0);
    putToken(flag.keyword());
    return *this;
}

AUXStreamOut& AUXStreamOutTextWZ::writeEnum(const Enum::Base& value)
{
    // The name replaces the number from version 106 on. The binary writer changes its enum tag at
    // 200 instead, so the two limits must not be merged.
    if (before(m_version, kAcisV106)) return writeLong(value.value());
    putToken(value.nameOf());
    return *this;
}

AUXStreamOut& AUXStreamOutTextWZ::writePointer(const AUXPointer& reference)
{
    // Put without a space, so that the sign and the number make one token, as in "$12 ".
    put("$");
    return writeLong(reference.index());
}

AUXStreamOut& AUXStreamOutTextWZ::writePosition(const WzGePoint3d& point)
{
    writeDouble(point.x);
    writeDouble(point.y);
    return writeDouble(point.z);
}

AUXStreamOut& AUXStreamOutTextWZ::writeVector(const WzGeVector3d& vector)
{
    writeDouble(vector.x);
    writeDouble(vector.y);
    return writeDouble(vector.z);
}

AUXStreamOut& AUXStreamOutTextWZ::writeSubtypeStart()
{
    put("{ ");
    // Counted after the brace, so a new line inside the subtype is indented one tab deeper than
    // the line that opened it.
    ++m_depth;
    return *this;
}

AUXStreamOut& AUXStreamOutTextWZ::writeSubtypeEnd()
{
    put("} ");
    --m_depth;
    return *this;
}

AUXStreamOut& AUXStreamOutTextWZ::writeRecordIndex(std::int32_t index)
{
    // The dash is a mark and not a minus sign: index 3 is written as "-3 ".
    put("-");
    return writeLong(index);
}

AUXStreamOut& AUXStreamOutTextWZ::writeRecordEnd()
{
    put("#\r\n");
    return *this;
}

AUXStreamOut& AUXStreamOutTextWZ::writeNewLine()
{
    put("\r\n");
    for (std::int32_t i = 0; i < m_depth; ++i) put("\t");
    return *this;
}

AUXStreamOut& AUXStreamOutTextWZ::writeHeaderCounts(std::int32_t version, std::int32_t records,
                                                    std::int32_t bodies, std::int32_t)
{
    writeLong(version);
    writeLong(records);
    writeLong(bodies);
    // The flags argument is ignored here as in the binary writer, so both headers agree for a
    // version.
    return writeLong(headerFlagsFor(version));
}

AUXStreamOut& AUXStreamOutTextWZ::writeUnknownTokens(const AcisTokenList& tokens)
{
    for (const AcisToken& token : tokens)
    {
        // Before version 700 each "$" in a string or word is replaced by "_", so "a$b" goes out as
        // "a_b". The change is one for one, which keeps the length, and is made on a copy, which
        // leaves the kept tokens untouched.
        if (before(m_version, kAcisV700) && isStringToken(token.kind))
        {
            std::string text = token.text;
            for (char& c : text)
                if (c == '$') c = '_';
            writeKeptToken(*this, token.kind, text);
        }
        else
            writeKeptToken(*this, token.kind, token.text);
    }
    return *this;
}
} // namespace ACIS
