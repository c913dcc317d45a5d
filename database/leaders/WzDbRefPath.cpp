// Reference paths filed in DWG and DXF.

#include "database/leaders/WzDbRefPath.h"

#include "database/filing/WzDbFiler.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

// Blanks are skipped in front only: one after the digits is an invalid character and gives the
// null handle. An empty text, or one of blanks alone, gives it as well.
WzDbHandle dimAssocHandleOfText(const WzString& text)
{
    const char16_t* p = text.chars();
    const int n = int(text.getLength());
    int i = 0;
    while (i < n && (p[i] == u' ' || p[i] == u'\t')) ++i;
    std::uint64_t value = 0;
    int digits = 0;
    for (; i < n; ++i)
    {
        const char16_t c = p[i];
        int d = -1;
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
        // Leading zeros count towards the 16 digits, the most that a 64-bit value holds without
        // overflow. "1F" passes twice and gives 1 * 16 + 15 = 31.
        if (d < 0 || ++digits > 16) return WzDbHandle();
        value = value * 16 + std::uint64_t(d);
    }
    return WzDbHandle(value);
}

void readRefPathDwg(WzDbDwgFiler* pFiler, WzDbRefPath& path)
{
    // A reference takes a bit at least: an id count the record cannot hold is
    // refused before the loop; the texts end in a read past the record.
    const std::int32_t count = pFiler->readInt32();
    if (count < 0 || std::uint64_t(count) > pFiler->referenceBitsLeft()) throw WzError_DwgObjectImproperlyRead();
    for (std::int32_t i = 0; i < count; ++i) path.ids.append(pFiler->readSoftPointerId());
    // The writer ends the block here too for an empty path, so reading on would take the bits of
    // the next field. The other members keep what the caller had in them.
    if (count == 0) return;
    path.subentType = pFiler->readInt32();
    path.gsMarker = pFiler->readInt32();
    const std::int32_t handles = pFiler->readInt32();
    if (handles < 0) throw WzError_DwgObjectImproperlyRead();
    for (std::int32_t i = 0; i < handles; ++i) path.xrefHandles.append(dimAssocHandleOfText(pFiler->readString()));
}

void writeRefPathDwg(WzDbDwgFiler* pFiler, const WzDbRefPath& path)
{
    pFiler->writeInt32(std::int32_t(path.ids.length()));
    for (const WzDbObjectId& id : path.ids) pFiler->writeSoftPointerId(id);
    if (path.ids.isEmpty()) return;
    pFiler->writeInt32(path.subentType);
    // The marker has 64 bits in memory and 32 in the file, so only values in the 32-bit range come
    // back unchanged.
    pFiler->writeInt32(std::int32_t(path.gsMarker));
    pFiler->writeInt32(std::int32_t(path.xrefHandles.length()));
    for (const WzDbHandle& h : path.xrefHandles) pFiler->writeString(h.toHexString());
}

void writeRefPathDxf(WzDbDxfFiler* pFiler, const WzDbRefPath& path, int idCode, int typeCode, int markerCode,
                     int handleCode)
{
    // No counts are written here: ids and handles are repeated groups under one code each.
    for (const WzDbObjectId& id : path.ids) pFiler->writeObjectId(idCode, id);
    if (path.ids.isEmpty()) return;
    pFiler->writeInt16(typeCode, std::int16_t(path.subentType));
    pFiler->writeInt32(markerCode, std::int32_t(path.gsMarker));
    for (const WzDbHandle& h : path.xrefHandles) pFiler->writeString(handleCode, h.toHexString());
}
