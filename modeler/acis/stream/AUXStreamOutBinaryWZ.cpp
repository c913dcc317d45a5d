/*
 * Puts each value out as a tag byte with its payload or, while a text section is open, hands it to
 * a nested text writer instead. That writer fills an AUXStringOutStream, whose flush comes back
 * through writeLiteral, so the section reaches the byte buffer as one literal only when it closes.
 * beginTextSection opens the section; endTextSection, writeRecordEnd or a non-empty
 * writeUnknownTokens closes it. Value operations such as writeLong and writeDouble test
 * m_textSectionOpen first, while names, subtype marks and header counts go straight to the byte
 * buffer.
 */
#include "modeler/acis/stream/AUXStreamOutBinaryWZ.h"

#include <limits>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/records/AUXLogical.h"
#include "modeler/acis/records/AcisEnum.h"
#include "modeler/acis/stream/AUXPointer.h"
#include "modeler/acis/stream/AUXStreamBufWZIn.h"
#include "modeler/acis/stream/AUXStreamBufWZOut.h"
#include "modeler/acis/stream/AUXStreamOutTextWZ.h"
#include "modeler/acis/stream/AUXStringOutStream.h"
#include "modeler/acis/stream/AcisTokenValues.h"

namespace ACIS
{
// Text still being collected has no place in the byte buffer yet, so the owner's position does not
// count it until flush has run.
std::int64_t AUXStringOutStream::position()
{
    return m_pOwner->position();
}

void AUXStringOutStream::seek(std::int64_t offset, std::int32_t whence)
{
    m_pOwner->seek(offset, whence);
}

void AUXStringOutStream::flush()
{
    // A section in which nothing was written leaves no trace: without this test it would put out a
    // literal of length 0.
    if (m_text.empty()) return;
    m_pOwner->writeLiteral(m_text);
    m_text.clear();
}

AUXStreamOutBinaryWZ::AUXStreamOutBinaryWZ(AUXStreamBufWZOut* pBuffer, std::int32_t version, double resabs)
    : AUXStreamOut(pBuffer, version, resabs, true)
{
}

AUXStreamOutBinaryWZ::~AUXStreamOutBinaryWZ() = default;

void AUXStreamOutBinaryWZ::tag(std::uint8_t value)
{
    m_pBuffer->writeByte(value);
}

AUXStreamOut& AUXStreamOutBinaryWZ::section()
{
    return *m_pSectionWriter;
}

void AUXStreamOutBinaryWZ::beginTextSection()
{
    // Opening an open section again changes nothing, so the text collected so far is kept.
    if (m_textSectionOpen) return;
    m_textSectionOpen = true;
    // The collector is made once and used again by later sections, since flush empties it. The
    // writer is new for each section and so starts with no subtype open.
    if (!m_pTextCollector) m_pTextCollector = std::make_unique<AUXStringOutStream>(this);
    m_pSectionWriter = std::make_unique<AUXStreamOutTextWZ>(m_pTextCollector.get(), m_version, m_resabs);
}

void AUXStreamOutBinaryWZ::endTextSection()
{
    // Does nothing when no section is open, so callers may close without asking first.
    if (!m_textSectionOpen) return;
    m_textSectionOpen = false;
    // The flush must come while the section's text is complete and before anything else is tagged;
    // writeLiteral does not look at m_textSectionOpen and writes to the byte buffer directly.
    m_pTextCollector->flush();
    m_pSectionWriter.reset();
}

void AUXStreamOutBinaryWZ::writeLiteral(std::string_view bytes)
{
    // The length field is a signed 32-bit number, so a longer text is refused before its tag is
    // written.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw ABException(kAbBadToken);
    tag(kSabLiteral);
    m_pBuffer->writeLong(static_cast<std::int32_t>(bytes.size()));
    m_pBuffer->writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

AUXStreamOut& AUXStreamOutBinaryWZ::writeLong(std::int32_t value)
{
    // The comma drops the nested writer's answer and returns this stream. A caller that chained on
    // the nested writer would hold an object that endTextSection destroys.
    if (m_textSectionOpen) return section().writeLong(value), *this;
    tag(kSabLong);
    m_pBuffer->writeLong(value);
    return *this;
}

AUXStreamOut& AUXStreamOutBinaryWZ::writeInt64(std::int64_t value)
{
    // The halves are split off unsigned so that a negative value keeps its bits. The low half goes
    // first: 4294967298 gives low 2 and high 1, and -1 gives -1 twice.
    const std::uint64_t u = static_cast<std::uint64_t>(value);
    const std::int32_t low = static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
    const std::int32_t high = static_cast<std::int32_t>(static_cast<std::uint32_t>(u >> 32));
    if (m_textSectionOpen)
    {
        section().writeLong(low);
        section().writeLong(high);
        return *this;
    }
    // From this version on the two halves share one tag; for older versions they go out as two
    // separate tagged longs.
    if (since(m_version, kAcisV21500))
    {
        tag(kSabInt64);
        m_pBuffer->writeLong(low);
        m_pBuffer->writeLong(high);
        return *this;
    }
    tag(kSabLong);
    m_pBuffer->writeLong(low);
    tag(kSabLong);
    m_pBuffer->writeLong(high);
    return *this;
}

AUXStreamOut& AUXStreamOutBinaryWZ::writeDouble(double value)
{
    if (m_textSectionOpen) return section().writeDouble(value), *this;
    tag(kSabDouble);
    m_pBuffer->writeDouble(value);
    return *this;
}

AUXStreamOut& AUXStreamOutBinaryWZ::writeString(std::string_view text)
{
    if (m_textSectionOpen) return section().writeString(text), *this;
    const std::size_t n = text.size();
    // The shortest length field that fits picks the tag: 255 bytes take the one-byte form, 256 the
    // two-byte form and 65536 the four-byte form.
    if (n < 256)
    {
        tag(kSabString1);
        m_pBuffer->writeByte(static_cast<std::uint8_t>(n));
    }
    else if (n < 65536)
    {
        tag(kSabString2);
        // Lengths above 32767 pass through the signed parameter with their bits kept: 40000 goes
        // in as -25536, which is the same two bytes.
        m_pBuffer->writeShort(static_cast<std::int16_t>(static_cast<std::uint16_t>(n)));
    }
    else
    {
        if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) throw ABException(kAbBadToken);
        tag(kSabString4);
        m_pBuffer->writeLong(static_cast<std::int32_t>(n));
    }
    m_pBuffer->writeBytes(text.data(), static_cast<std::uint32_t>(n));
    return *this;
}

AUXStreamOut& AUXStreamOutBinaryWZ::writeWord(std::string_view word)
{
    if (m_textSectionOpen) return section().writeWord(word), *this;
    writeLiteral(word);
    return *this;
}

AUXStreamOut& AUXStreamOutBinaryWZ::writeRecordName(std::string_view name)
{
    for (;;)
    {
        // Without a dash, find answers npos and substr takes the whole rest. So "a-b-c" gives "a"
        // and "b" as parts and "c" as the last one, and an empty name still writes one empty last
        // part.
        const std::size_t dash = name.find('-');
        const std::string_view part = name.substr(0, dash);
        // A part's length is one byte.
        if (part.size() > 255) throw ABException(kAbBadToken);
        tag(dash == std::string_view::npos ? kSabNameLast : kSabNamePart);
        m_pBuffer->writeByte(static_cast<std::uint8_t>(part.size()));
        m_pBuffer->writeBytes(part.data(), static_cast<std::uint32_t>(part.size()));
        if (dash == std::string_view::npos) return *this;
        name.remove_prefix(dash + 1);
    }
}

AUXStreamOut& AUXStreamOutBinaryWZ::writeLogical(const AUXLogical& flag)
{
    if (m_textSectionOpen) return section().writeLogical(flag), *this;
    // The tag alone carries the value; no payload follows.
    tag(flag.tag());
    return *this;
}

AUXStreamOut& AUXStreamOutBinaryWZ::writeEnum(const Enum::Base& value)
{
    if (m_textSectionOpen) return section().writeEnum(value), *this;
    // Only the tag depends on the version; the payload is the enum's number in both cases.
    tag(before(m_version, kAcisV200) ? kSabLong : kSabEnum);
    m_pBuffer->writeLong(value.value());
    return *this;
}

AUXStreamOut& AUXStreamOutBinaryWZ::writePointer(const AUXPointer& reference)
{
    if (m_textSectionOpen) return section().writePointer(reference), *this;
    tag(kSabPointer);
    m_pBuffer->writeLong(reference.index());
    return *this;
}

AUXStreamOut& AUXStreamOutBinaryWZ::writePosition(const WzGePoint3d& point)
{
    if (m_textSectionOpen) return section().writePosition(point), *this;
    tag(kSabPosition);
    m_pBuffer->writeDouble(point.x);
    m_pBuffer->writeDouble(point.y);
    m_pBuffer->writeDouble(point.z);
    return *this;
}

AUXStreamOut& AUXStreamOutBinaryWZ::writeVector(const WzGeVector3d& vector)
{
    if (m_textSectionOpen) return section().writeVector(vector), *this;
    tag(kSabVector);
    m_pBuffer->writeDouble(vector.x);
    m_pBuffer->writeDouble(vector.y);
    m_pBuffer->writeDouble(vector.z);
    return *this;
}

AUXStreamOut& AUXStreamOutBinaryWZ::writeSubtypeStart()
{
    tag(kSabSubtypeStart);
    return *this;
}

AUXStreamOut& AUXStreamOutBinaryWZ::writeSubtypeEnd()
{
    tag(kSabSubtypeEnd);
    return *this;
}

AUXStreamOut& AUXStreamOutBinaryWZ::writeRecordIndex(std::int32_t)
{
    // Binary records carry no index, so the call is accepted and writes nothing.
    return *this;
}

AUXStreamOut& AUXStreamOutBinaryWZ::writeRecordEnd()
{
    // The section's literal must stand before the record end tag, or its fields would fall into
    // the next record.
    endTextSection();
    tag(kSabRecordEnd);
    return *this;
}

AUXStreamOut& AUXStreamOutBinaryWZ::writeNewLine()
{
    if (m_textSectionOpen) section().writeNewLine();
    return *this;
}

AUXStreamOut& AUXStreamOutBinaryWZ::writeHeaderCounts(std::int32_t version, std::int32_t records,
                                                      std::int32_t bodies, std::int32_t)
{
    // The header counts are bare longs without tags. The flags passed in are ignored; the last
    // number is worked out from the version.
    m_pBuffer->writeLong(version);
    m_pBuffer->writeLong(records);
    m_pBuffer->writeLong(bodies);
    m_pBuffer->writeLong(headerFlagsFor(version));
    return *this;
}

AUXStreamOut& AUXStreamOutBinaryWZ::writeUnknownTokens(const AcisTokenList& tokens)
{
    for (const AcisToken& token : tokens)
    {
        // Kept tokens carry their own kinds, so an open section is closed first; otherwise
        // writeKeptToken would add them to its text. Once it is closed, the later calls return at
        // once.
        endTextSection();
        if (token.kind == kSabInt64)
        {
            // The tag read is written again whatever the version, so that
            // the record reads back to the same tokens.
            const std::uint64_t u = static_cast<std::uint64_t>(
                parseTextInt64(token.text.data(), token.text.data() + token.text.size()));
            tag(kSabInt64);
            m_pBuffer->writeLong(static_cast<std::int32_t>(static_cast<std::uint32_t>(u)));
            m_pBuffer->writeLong(static_cast<std::int32_t>(static_cast<std::uint32_t>(u >> 32)));
            continue;
        }
        writeKeptToken(*this, token.kind, token.text);
    }
    return *this;
}
} // namespace ACIS
