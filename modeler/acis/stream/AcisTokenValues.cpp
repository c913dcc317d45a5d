/*
 * Turns the kept text of a token back into a value and sends it through the matching operation of
 * whichever writer is given, which then applies its own version rules. Coordinates have a pair of
 * helpers, one that joins three doubles into a text and one that splits it again.
 */
#include "modeler/acis/stream/AcisTokenValues.h"

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/records/AUXLogical.h"
#include "modeler/acis/records/AcisEnum.h"
#include "modeler/acis/stream/AUXPointer.h"
#include "modeler/acis/stream/AUXStreamBufWZIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"
#include "modeler/acis/stream/AUXStreamOutTextWZ.h"
#include "modeler/acis/stream/AcisToken.h"

namespace ACIS
{
bool isStringToken(std::int32_t kind) noexcept
{
    return kind == kSabString1 || kind == kSabString2 || kind == kSabString4 || kind == kSabLiteral;
}

std::string coordinatesText(double x, double y, double z)
{
    // One buffer serves all three numbers, because append copies the characters before the next
    // call overwrites them. The length comes from formatAcisDouble, which writes no terminator.
    char text[40];
    std::string out;
    out.append(text, static_cast<std::size_t>(formatAcisDouble(x, text)));
    out += ' ';
    out.append(text, static_cast<std::size_t>(formatAcisDouble(y, text)));
    out += ' ';
    out.append(text, static_cast<std::size_t>(formatAcisDouble(z, text)));
    return out;
}

void parseCoordinates(std::string_view text, double& x, double& y, double& z)
{
    double* values[3] = {&x, &y, &z};
    std::size_t at = 0;
    for (double* pValue : values)
    {
        while (at < text.size() && text[at] == ' ') ++at;
        // Runs of spaces count as one separator. When the text ends early, as in "1 2", the third
        // number is parsed from an empty range.
        std::size_t end = at;
        while (end < text.size() && text[end] != ' ') ++end;
        *pValue = parseTextDouble(text.data() + at, text.data() + end);
        at = end;
    }
}

void writeKeptToken(AUXStreamOut& out, std::int32_t kind, std::string_view text)
{
    const char* pBegin = text.data();
    const char* pEnd = pBegin + text.size();
    switch (kind)
    {
    case kSabLong:
        out.writeLong(parseTextLong(pBegin, pEnd));
        return;
    case kSabDouble:
        out.writeDouble(parseTextDouble(pBegin, pEnd));
        return;
    case kSabString1:
    case kSabString2:
    case kSabString4:
        // The kind's length width is not kept: the binary writer picks the tag anew from the
        // length, so a ten-byte text read with a four-byte length goes out with a one-byte one.
        out.writeString(text);
        return;
    case kSabTrue:
    case kSabFalse:
        out.writeLogical(AUXLogical10(kind == kSabTrue));
        return;
    case kSabPointer:
        // A kept reference is only a record number in decimal, so it is wrapped as unresolved
        // before it is written.
        out.writePointer(AUXPointer::unresolved(parseTextLong(pBegin, pEnd)));
        return;
    case kSabNameLast:
        out.writeRecordName(text);
        return;
    case kSabSubtypeStart:
        out.writeSubtypeStart();
        return;
    case kSabSubtypeEnd:
        out.writeSubtypeEnd();
        return;
    case kSabLiteral:
        out.writeWord(text);
        return;
    case kSabPosition:
    case kSabVector:
    {
        double x, y, z;
        parseCoordinates(text, x, y, z);
        if (kind == kSabPosition) out.writePosition(WzGePoint3d(x, y, z));
        else out.writeVector(WzGeVector3d(x, y, z));
        return;
    }
    case kSabEnum:
    {
        Enum::Unknown value;
        // The view need not end in a zero, so the name is copied into a string to get one.
        value.setFromName(std::string(text).c_str());
        out.writeEnum(value);
        return;
    }
    case kSabInt64:
        // The binary writer handles this kind before it calls here, to keep the tag whatever the
        // version. The text writer does come here and keeps the low 32 bits.
        out.writeInt64(parseTextInt64(pBegin, pEnd));
        return;
    default:
        // A record end and a name part also land here, as neither is a kind a kept token may have.
        throw ABException(kAbBadToken);
    }
}
} // namespace ACIS
