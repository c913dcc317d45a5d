/*
 * Keeps unreadable record fields as tokens and renumbers their references on writing. Reading
 * comes first, then resolveReferences maps each reference's text to its record, and writeTo turns
 * those records back into their current numbers.
 */
#include "modeler/acis/records/UnknownPart.h"

#include <charconv>

#include "modeler/acis/AcisFile.h"
#include "modeler/acis/records/ENTITY.h"
#include "modeler/acis/stream/AUXPointer.h"
#include "modeler/acis/stream/AUXStreamBufWZIn.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
AUXStreamIn& UnknownPart::readFrom(AUXStreamIn& in)
{
    m_version = in.version();
    in.readUnknownTokens(m_tokens);
    return in;
}

void UnknownPart::resolveReferences(bool collect)
{
    for (const AcisToken& token : m_tokens)
    {
        if (token.kind != kSabPointer) continue;
        AUXPointer reference = AUXPointer::unresolved(
            parseTextLong(token.text.data(), token.text.data() + token.text.size()));
        reference.resolve(file(), collect);
        m_pointers[token.text] = reference.get();
    }
}

ENTITY* UnknownPart::referencedRecord(const AcisToken& token) const
{
    // Looked up by text, so tokens with the same number share one record.
    const auto found = m_pointers.find(token.text);
    return found == m_pointers.end() ? nullptr : found->second;
}

AUXStreamOut& UnknownPart::writeTo(AUXStreamOut& out)
{
    // A separate map keeps old and new numbers apart: if records 3 and 5 swap numbers, changing
    // one map in place would mix them up.
    std::map<std::string, ENTITY*> renumbered;
    for (AcisToken& token : m_tokens)
    {
        if (token.kind != kSabPointer) continue;
        // A reference never resolved keeps its number.
        const auto found = m_pointers.find(token.text);
        if (found == m_pointers.end()) continue;
        ENTITY* pRecord = found->second;
        // A reference resolved to no record is written as -1.
        token.text = std::to_string(pRecord ? pRecord->index() : -1);
        renumbered[token.text] = pRecord;
    }
    // Token texts have changed, so the map must be keyed by the new ones for later lookups and a
    // second write.
    m_pointers = std::move(renumbered);
    if (out.isBinary()) out.beginTextSection();
    out.writeUnknownTokens(m_tokens);
    return out;
}
} // namespace ACIS
