#include "modeler/acis/stream/AUXStreamInBinaryWZ.h"

#include <charconv>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/records/AUXLogical.h"
#include "modeler/acis/records/AcisEnum.h"
#include "modeler/acis/stream/AUXPointer.h"
#include "modeler/acis/stream/AUXStreamBufWZIn.h"
#include "modeler/acis/stream/AUXStreamInTextWZ.h"
#include "modeler/acis/stream/AUXStreamOutTextWZ.h"
#include "modeler/acis/stream/AcisTokenValues.h"
#include "runtime/streams/WzStreamBuf.h"

namespace ACIS
{
namespace
{
// The 64-bit form: the low long, then the high one.
std::int64_t readSabInt64Halves(AUXStreamBufWZIn& buffer)
{
    const std::uint32_t low = static_cast<std::uint32_t>(buffer.readBinaryLong());
    const std::uint32_t high = static_cast<std::uint32_t>(buffer.readBinaryLong());
    return static_cast<std::int64_t>(std::uint64_t(high) << 32 | low);
}

// `n` bytes, already checked against what is left, as `text`.
void readSabBytes(AUXStreamBufWZIn& buffer, std::uint32_t n, std::string& text)
{
    text.resize(n);
    if (n) buffer.readBytes(text.data(), n);
}
} // namespace

bool AUXStreamInBinaryWZ::inLiteral() const noexcept
{
    return m_pBuffer->mode() == AUXStreamBufWZIn::kText;
}

std::uint32_t AUXStreamInBinaryWZ::checkedLength(std::int64_t length)
{
    if (length < 0 || static_cast<std::uint64_t>(length) > m_pBuffer->remaining()) throw ABException(kAbBadToken);
    return static_cast<std::uint32_t>(length);
}

void AUXStreamInBinaryWZ::openLiteral()
{
    const std::uint32_t n = checkedLength(m_pBuffer->readBinaryLong());
    if (n == 0) throw ABException(kAbBadToken);
    m_literalRemaining = n;
    m_pBuffer->setMode(AUXStreamBufWZIn::kText);
}

template <class Read>
void AUXStreamInBinaryWZ::fromLiteral(Read read)
{
    const std::int64_t before = m_pBuffer->position();
    read();
    m_literalRemaining -= m_pBuffer->position() - before;
    if (m_literalRemaining < 1) m_pBuffer->setMode(AUXStreamBufWZIn::kBinary);
}

void AUXStreamInBinaryWZ::expect(std::uint8_t tag)
{
    if (m_pBuffer->readByte() != tag) throw ABException(kAbBadToken);
}

AUXStreamIn& AUXStreamInBinaryWZ::readLong(std::int32_t& value)
{
    if (!inLiteral())
    {
        const std::uint8_t tag = m_pBuffer->readByte();
        if (tag == kSabLong)
        {
            value = m_pBuffer->readBinaryLong();
            return *this;
        }
        if (tag != kSabLiteral) throw ABException(kAbBadToken);
        openLiteral();
    }
    fromLiteral([&] { value = m_pBuffer->readTextLong(); });
    return *this;
}

AUXStreamIn& AUXStreamInBinaryWZ::readLongAsInt64(std::int64_t& value)
{
    if (!inLiteral())
    {
        const std::uint8_t tag = m_pBuffer->readByte();
        if (tag == kSabInt64)
        {
            value = readSabInt64Halves(*m_pBuffer);
            return *this;
        }
        if (tag == kSabLong)
        {
            value = m_pBuffer->readBinaryLong();
            return *this;
        }
        if (tag != kSabLiteral) throw ABException(kAbBadToken);
        openLiteral();
    }
    fromLiteral([&] { value = m_pBuffer->readTextInt64(); });
    return *this;
}

AUXStreamIn& AUXStreamInBinaryWZ::readInt64(std::int64_t& value)
{
    if (!inLiteral())
    {
        const std::uint8_t tag = m_pBuffer->readByte();
        if (tag == kSabInt64)
        {
            value = readSabInt64Halves(*m_pBuffer);
            return *this;
        }
        if (tag == kSabLong)
        {
            // The older form: two longs, of which the low half counts.
            value = m_pBuffer->readBinaryLong();
            expect(kSabLong);
            m_pBuffer->readBinaryLong();
            return *this;
        }
        if (tag != kSabLiteral) throw ABException(kAbBadToken);
        openLiteral();
    }
    std::uint32_t low = 0, high = 0;
    fromLiteral([&] { low = static_cast<std::uint32_t>(m_pBuffer->readTextLong()); });
    if (!inLiteral()) throw ABException(kAbBadToken);
    fromLiteral([&] { high = static_cast<std::uint32_t>(m_pBuffer->readTextLong()); });
    value = static_cast<std::int64_t>(std::uint64_t(high) << 32 | low);
    return *this;
}

AUXStreamIn& AUXStreamInBinaryWZ::readDouble(double& value)
{
    if (inLiteral())
    {
        fromLiteral([&] { value = m_pBuffer->readTextDouble(); });
        return *this;
    }
    expect(kSabDouble);
    value = m_pBuffer->readBinaryDouble();
    return *this;
}

AUXStreamIn& AUXStreamInBinaryWZ::readString(std::string& text)
{
    if (!inLiteral())
    {
        const std::uint8_t tag = m_pBuffer->readByte();
        std::int64_t length = -1;
        if (tag == kSabString1) length = m_pBuffer->readByte();
        else if (tag == kSabString2)
        {
            std::int16_t n = 0;
            m_pBuffer->readShort(n);
            length = static_cast<std::uint16_t>(n);
        }
        else if (tag == kSabString4) length = m_pBuffer->readBinaryLong();
        else if (tag == kSabLiteral) openLiteral();
        else throw ABException(kAbBadToken);
        if (tag != kSabLiteral)
        {
            const std::uint32_t n = checkedLength(length);
            readSabBytes(*m_pBuffer, n, text);
            return *this;
        }
    }
    fromLiteral([&] { readSatString(*m_pBuffer, m_version, text); });
    return *this;
}

AUXStreamIn& AUXStreamInBinaryWZ::readWord(std::string& word)
{
    m_pBuffer->readByte();
    const std::uint32_t n = checkedLength(m_pBuffer->readBinaryLong());
    readSabBytes(*m_pBuffer, n, word);
    return *this;
}

AUXStreamIn& AUXStreamInBinaryWZ::readRecordName(std::string& name)
{
    std::uint8_t tag = m_pBuffer->readByte();
    while (tag != kSabNameLast && tag != kSabNamePart) tag = m_pBuffer->readByte();
    name.clear();
    for (;;)
    {
        const std::uint8_t n = m_pBuffer->readByte();
        // A whole name is at most 255 bytes.
        if (name.size() + n > AUXStreamBufWZIn::kMaxToken) throw ABException(kAbBadToken);
        const std::size_t at = name.size();
        name.resize(at + n);
        if (n) m_pBuffer->readBytes(name.data() + at, n);
        if (tag == kSabNameLast) return *this;
        name += '-';
        tag = m_pBuffer->readByte();
        if (tag != kSabNameLast && tag != kSabNamePart) throw ABException(kAbBadToken);
    }
}

AUXStreamIn& AUXStreamInBinaryWZ::readLogical(AUXLogical& flag)
{
    if (inLiteral())
    {
        char token[AUXStreamBufWZIn::kMaxToken + 1];
        fromLiteral([&] { m_pBuffer->readToken(token); });
        if (!flag.setFromKeyword(token)) throw ABException(kAbBadToken);
        return *this;
    }
    const std::uint8_t tag = m_pBuffer->readByte();
    if (tag == kSabTrue || tag == kSabFalse) flag.setFromTag(tag);
    else if (tag == kSabLong) flag.setValue(m_pBuffer->readBinaryLong() != 0);
    else throw ABException(kAbBadToken);
    return *this;
}

AUXStreamIn& AUXStreamInBinaryWZ::readEnum(Enum::Base& value)
{
    expect(before(m_version, kAcisV200) ? kSabLong : kSabEnum);
    value.setValue(m_pBuffer->readBinaryLong());
    return *this;
}

AUXStreamIn& AUXStreamInBinaryWZ::readPointer(AUXPointer& reference)
{
    expect(kSabPointer);
    reference = AUXPointer::unresolved(m_pBuffer->readBinaryLong());
    return *this;
}

AUXStreamIn& AUXStreamInBinaryWZ::readPosition(WzGePoint3d& point)
{
    WzGeVector3d v;
    readVector(v);
    point = WzGePoint3d(v.x, v.y, v.z);
    return *this;
}

AUXStreamIn& AUXStreamInBinaryWZ::readVector(WzGeVector3d& vector)
{
    double* values[3] = {&vector.x, &vector.y, &vector.z};
    if (inLiteral())
    {
        for (double* p : values) readDouble(*p);
        return *this;
    }
    const std::uint8_t tag = m_pBuffer->readByte();
    if (tag == kSabPosition || tag == kSabVector)
    {
        for (double* p : values) *p = m_pBuffer->readBinaryDouble();
        return *this;
    }
    if (tag == kSabDouble)
    {
        vector.x = m_pBuffer->readBinaryDouble();
        readDouble(vector.y);
        return readDouble(vector.z);
    }
    if (tag != kSabLiteral) throw ABException(kAbBadToken);
    openLiteral();
    for (double* p : values) readDouble(*p);
    return *this;
}

AUXStreamIn& AUXStreamInBinaryWZ::readSubtypeStart()
{
    expect(kSabSubtypeStart);
    return *this;
}

AUXStreamIn& AUXStreamInBinaryWZ::readSubtypeEnd()
{
    expect(kSabSubtypeEnd);
    return *this;
}

AUXStreamIn& AUXStreamInBinaryWZ::readRecordIndex(std::int32_t&)
{
    return *this;
}

AUXStreamIn& AUXStreamInBinaryWZ::skipToRecordEnd()
{
    m_pBuffer->setMode(AUXStreamBufWZIn::kBinary);
    m_literalRemaining = 0;
    while (m_pBuffer->readByte() != kSabRecordEnd)
    {
    }
    return *this;
}

AUXStreamIn& AUXStreamInBinaryWZ::skipUnsupportedSubtype()
{
    while (m_pBuffer->readByte() != kSabSubtypeEnd)
    {
    }
    m_pBuffer->seek(-1, kSeekFromCurrent);
    throw ABException(kAbUnsupported);
}

AUXStreamIn& AUXStreamInBinaryWZ::readHeaderCounts(std::int32_t& version, std::int32_t& records,
                                                   std::int32_t& bodies, std::int32_t& flags)
{
    version = m_pBuffer->readBinaryLong();
    records = m_pBuffer->readBinaryLong();
    bodies = m_pBuffer->readBinaryLong();
    flags = m_pBuffer->readBinaryLong();
    return *this;
}

AUXStreamIn& AUXStreamInBinaryWZ::readUnknownTokens(AcisTokenList& tokens)
{
    // Subtype braces are kept as tokens, with the names inside them; they
    // nest through the stream's guard, and the levels still open at the
    // record end are given back then.
    std::int32_t open = 0;
    const auto closeAll = [&] {
        while (open > 0)
        {
            leaveNesting();
            --open;
        }
    };
    try
    {
        for (;;)
        {
            const std::uint8_t tag = m_pBuffer->peekByte();
            switch (tag)
            {
            case kSabLong:
            {
                std::int32_t value = 0;
                readLong(value);
                tokens.push_back({kSabLong, std::to_string(value)});
                break;
            }
            case kSabDouble:
            {
                double value = 0;
                readDouble(value);
                char text[40];
                tokens.push_back({kSabDouble, std::string(text, static_cast<std::size_t>(formatAcisDouble(value, text)))});
                break;
            }
            case kSabString1:
            case kSabString2:
            case kSabString4:
            {
                std::string text;
                readString(text);
                tokens.push_back({tag, std::move(text)});
                break;
            }
            case kSabTrue:
            case kSabFalse:
            {
                AUXLogical flag;
                readLogical(flag);
                tokens.push_back({tag, flag.keyword()});
                break;
            }
            case kSabPointer:
            {
                AUXPointer reference;
                readPointer(reference);
                tokens.push_back({kSabPointer, std::to_string(reference.index())});
                break;
            }
            case kSabLiteral:
            {
                std::string word;
                readWord(word);
                tokens.push_back({kSabLiteral, std::move(word)});
                break;
            }
            case kSabPosition:
            case kSabVector:
            {
                WzGeVector3d v;
                readVector(v);
                tokens.push_back({tag, coordinatesText(v.x, v.y, v.z)});
                break;
            }
            case kSabEnum:
            {
                Enum::Unknown value;
                readEnum(value);
                tokens.push_back({kSabEnum, value.nameOf()});
                break;
            }
            case kSabInt64:
            {
                std::int64_t value = 0;
                readLongAsInt64(value);
                tokens.push_back({kSabInt64, std::to_string(value)});
                break;
            }
            case kSabSubtypeStart:
                m_pBuffer->readByte();
                enterNesting();
                ++open;
                tokens.push_back({kSabSubtypeStart, "{"});
                break;
            case kSabSubtypeEnd:
                m_pBuffer->readByte();
                if (open > 0)
                {
                    leaveNesting();
                    --open;
                }
                tokens.push_back({kSabSubtypeEnd, "}"});
                break;
            case kSabNameLast:
            case kSabNamePart:
            {
                // A name ends the record's fields, except the name of a
                // subtype inside braces.
                if (open == 0)
                {
                    closeAll();
                    return *this;
                }
                std::string name;
                readRecordName(name);
                tokens.push_back({kSabNameLast, std::move(name)});
                break;
            }
            case kSabRecordEnd:
                closeAll();
                return *this;
            default:
                throw ABException(kAbBadToken);
            }
        }
    }
    catch (...)
    {
        closeAll();
        throw;
    }
}
} // namespace ACIS
