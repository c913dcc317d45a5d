#include "modeler/acis/stream/AUXStreamInTextWZ.h"

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/records/AUXLogical.h"
#include "modeler/acis/records/AcisEnum.h"
#include "modeler/acis/stream/AUXPointer.h"
#include "modeler/acis/stream/AUXStreamBufWZIn.h"
#include "runtime/streams/WzStreamBuf.h"

namespace ACIS
{
void readSatString(AUXStreamBufWZIn& buffer, std::int32_t version, std::string& text)
{
    if (since(version, kAcisV700))
    {
        buffer.skipBlanks();
        if (buffer.peekByte() == '@') buffer.readByte();
    }
    const std::int32_t n = buffer.readTextLong();
    if (n < 0 || static_cast<std::uint64_t>(n) > buffer.remaining()) throw ABException(kAbBadToken);
    text.resize(static_cast<std::size_t>(n));
    if (n) buffer.readBytes(text.data(), static_cast<std::uint32_t>(n));
}

AUXStreamIn& AUXStreamInTextWZ::readLong(std::int32_t& value)
{
    value = m_pBuffer->readTextLong();
    return *this;
}

AUXStreamIn& AUXStreamInTextWZ::readLongAsInt64(std::int64_t& value)
{
    value = static_cast<std::int64_t>(static_cast<std::uint32_t>(m_pBuffer->readTextInt64()));
    return *this;
}

AUXStreamIn& AUXStreamInTextWZ::readInt64(std::int64_t& value)
{
    value = static_cast<std::int64_t>(static_cast<std::uint32_t>(m_pBuffer->readTextLong()));
    return *this;
}

AUXStreamIn& AUXStreamInTextWZ::readDouble(double& value)
{
    value = m_pBuffer->readTextDouble();
    return *this;
}

AUXStreamIn& AUXStreamInTextWZ::readString(std::string& text)
{
    readSatString(*m_pBuffer, m_version, text);
    return *this;
}

AUXStreamIn& AUXStreamInTextWZ::readWord(std::string& word)
{
    word.clear();
    while (m_pBuffer->remaining() > 0)
    {
        const std::uint8_t c = m_pBuffer->peekByte();
        if (AUXStreamBufWZIn::isBlank(c) || c == '#') break;
        if (word.size() == AUXStreamBufWZIn::kMaxToken) throw ABException(kAbBadToken);
        word += static_cast<char>(m_pBuffer->readByte());
    }
    return *this;
}

AUXStreamIn& AUXStreamInTextWZ::readRecordName(std::string& name)
{
    char token[AUXStreamBufWZIn::kMaxToken + 1];
    const std::int32_t n = m_pBuffer->readToken(token);
    name.assign(token, static_cast<std::size_t>(n));
    return *this;
}

AUXStreamIn& AUXStreamInTextWZ::readLogical(AUXLogical& flag)
{
    char token[AUXStreamBufWZIn::kMaxToken + 1];
    m_pBuffer->readToken(token);
    if (!flag.setFromKeyword(token)) throw ABException(kAbBadToken);
    return *this;
}

AUXStreamIn& AUXStreamInTextWZ::readEnum(Enum::Base& value)
{
    if (before(m_version, kAcisV106))
    {
        value.setValue(m_pBuffer->readTextLong());
        return *this;
    }
    char token[AUXStreamBufWZIn::kMaxToken + 1];
    m_pBuffer->readToken(token);
    value.setFromName(token);
    return *this;
}

AUXStreamIn& AUXStreamInTextWZ::readPointer(AUXPointer& reference)
{
    m_pBuffer->skipBlanks();
    if (m_pBuffer->readByte() != '$') throw ABException(kAbBadToken);
    reference = AUXPointer::unresolved(m_pBuffer->readTextLong());
    return *this;
}

AUXStreamIn& AUXStreamInTextWZ::readPosition(WzGePoint3d& point)
{
    point.x = m_pBuffer->readTextDouble();
    point.y = m_pBuffer->readTextDouble();
    point.z = m_pBuffer->readTextDouble();
    return *this;
}

AUXStreamIn& AUXStreamInTextWZ::readVector(WzGeVector3d& vector)
{
    vector.x = m_pBuffer->readTextDouble();
    vector.y = m_pBuffer->readTextDouble();
    vector.z = m_pBuffer->readTextDouble();
    return *this;
}

AUXStreamIn& AUXStreamInTextWZ::readSubtypeStart()
{
    while (m_pBuffer->readByte() != '{')
    {
    }
    return *this;
}

AUXStreamIn& AUXStreamInTextWZ::readSubtypeEnd()
{
    m_pBuffer->skipBlanks();
    if (m_pBuffer->readByte() != '}') throw ABException(kAbBadToken);
    return *this;
}

AUXStreamIn& AUXStreamInTextWZ::readRecordIndex(std::int32_t& index)
{
    const std::int32_t answer = m_pBuffer->readIndexPrefix();
    if (answer <= 0)
    {
        index = -answer;
        return *this;
    }
    index = -1;
    m_pBuffer->seek(-answer, kSeekFromCurrent);
    return *this;
}

AUXStreamIn& AUXStreamInTextWZ::skipToRecordEnd()
{
    while (m_pBuffer->readByte() != '#')
    {
    }
    return *this;
}

AUXStreamIn& AUXStreamInTextWZ::skipUnsupportedSubtype()
{
    throw ABException(kAbUnsupported);
}

AUXStreamIn& AUXStreamInTextWZ::readHeaderCounts(std::int32_t& version, std::int32_t& records,
                                                 std::int32_t& bodies, std::int32_t& flags)
{
    version = m_pBuffer->readTextLong();
    records = m_pBuffer->readTextLong();
    bodies = m_pBuffer->readTextLong();
    flags = m_pBuffer->readTextLong();
    return *this;
}

AUXStreamIn& AUXStreamInTextWZ::readUnknownTokens(AcisTokenList& tokens)
{
    // Braces among the kept words nest through the stream's guard; the
    // levels still open at the record end are given back then.
    std::int32_t open = 0;
    try
    {
        m_pBuffer->skipBlanks();
        for (;;)
        {
            const std::uint8_t c = m_pBuffer->peekByte();
            if (c == '#') break;
            if (c == '$')
            {
                // A reference only when a whole number within 32 bits
                // follows; else a word.
                std::string word;
                readWord(word);
                std::size_t digits = 1;
                if (digits < word.size() && word[digits] == '-') ++digits;
                bool number = digits < word.size() &&
                              word.find_first_not_of("0123456789", digits) == std::string::npos;
                std::int32_t index = -1;
                if (number)
                {
                    try
                    {
                        index = parseTextLong(word.data() + 1, word.data() + word.size());
                    }
                    catch (const ABException&)
                    {
                        number = false;
                    }
                }
                if (number) tokens.push_back({kSabPointer, std::to_string(index)});
                else
                {
                    if (before(m_version, kAcisV700))
                        for (char& ch : word)
                            if (ch == '$') ch = '_';
                    tokens.push_back({kSabLiteral, std::move(word)});
                }
                m_pBuffer->skipBlanks();
                continue;
            }
            if (c == '@' && since(m_version, kAcisV700))
            {
                std::string text;
                readString(text);
                const std::int32_t kind = text.size() < 256 ? kSabString1
                                          : text.size() < 65536 ? kSabString2
                                                                : kSabString4;
                tokens.push_back({kind, std::move(text)});
                m_pBuffer->skipBlanks();
                continue;
            }
            std::string word;
            readWord(word);
            if (before(m_version, kAcisV700))
                for (char& ch : word)
                    if (ch == '$') ch = '_';
            if (word == "{")
            {
                enterNesting();
                ++open;
            }
            else if (word == "}" && open > 0)
            {
                leaveNesting();
                --open;
            }
            if (!word.empty()) tokens.push_back({kSabLiteral, std::move(word)});
            m_pBuffer->skipBlanks();
        }
    }
    catch (...)
    {
        while (open-- > 0) leaveNesting();
        throw;
    }
    while (open-- > 0) leaveNesting();
    return *this;
}
} // namespace ACIS
