// Linetypes saved for older versions: DXF files before 2013 have no upright
// flag, which travels as "ACAD_ROUNDTRIP_2011_LINETYPE" in the round-trip
// xrecord and comes back on load; R14 and older DXF drop the standards
// exemption.

#include <cstring>

#include "database/objects/WzDbXrecord.h"
#include "database/symboltables/WzDbRoundTripChain.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
const char16_t* const kUprightEntry = u"ACAD_ROUNDTRIP_2011_LINETYPE";

void appendLe32(WzArray<std::uint8_t>& bytes, std::int32_t value)
{
    const auto v = std::uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8) bytes.append(std::uint8_t((v >> shift) & 0xFF));
}

std::int32_t le32At(const WzArray<std::uint8_t>& bytes, std::uint32_t offset)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(bytes[offset + std::uint32_t(i)]) << (8 * i);
    return std::int32_t(v);
}
} // namespace

void WzDbLinetypeTableRecordImpl::decomposeForSave(WzDbObject* pRecord, int format, int version)
{
    WzDbSymbolTableRecordImpl::decomposeForSave(pRecord, format, version);
    if (format == 0) return;
    if (before(version, WzDwgVersion::R2000))
    {
        const WzString exempt(u"ACAD_EXEMPT_FROM_CAD_STANDARDS");
        if (pRecord->xData(exempt)) pRecord->setXData(WzResBuf::newStringBuffer(1001, exempt).get());
    }
    if (since(version, WzDwgVersion::AC1027)) return;
    bool upright = false;
    for (const WzLinetypeDash& dash : m_dashes) upright = upright || (dash.m_flags & WzLinetypeDash::kUpright);
    if (!upright) return;
    WzArray<std::uint8_t> chunk;
    appendLe32(chunk, std::int32_t(m_dashes.size() + 1));
    for (WzLinetypeDash& dash : m_dashes)
    {
        appendLe32(chunk, dash.m_flags);
        dash.m_flags = std::int16_t(dash.m_flags & ~WzLinetypeDash::kUpright);
    }
    const WzResBufPtr pName = WzResBuf::newStringBuffer(102, WzString(kUprightEntry));
    const WzResBufPtr pFlags = WzResBuf::newBuffer(310);
    pFlags->setBinaryChunkValue(chunk);
    pName->setNextBuffer(pFlags.get());
    getOrCreateXrecord(pRecord, WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1)->appendDataChain(pName.get());
}

void WzDbLinetypeTableRecordImpl::restoreAfterLoad(WzDbObject* pRecord, int format, int version)
{
    WzDbSymbolTableRecordImpl::restoreAfterLoad(pRecord, format, version);
    RoundTripXrecord roundTrip(pRecord);
    if (!roundTrip.isOpen()) return;
    WzResBufPtr head = roundTrip.chain();
    WzResBufPtr pBefore;
    const WzResBufPtr pName = findRoundTripEntry(head, WzString(kUprightEntry), pBefore);
    const WzResBufPtr pChunk = pName ? pName->next() : WzResBufPtr();
    if (!pChunk || pChunk->typeCode() != 310) return;
    if (pBefore)
        pBefore->setNextBuffer(pChunk->next().get());
    else
        head = pChunk->next();
    // The first integer counts the integers; a shorter chunk is read as far
    // as it goes.
    const WzArray<std::uint8_t>& bytes = pChunk->binaryChunkValue();
    const std::uint32_t available = bytes.length() / 4;
    const std::int32_t claimed = available > 0 ? le32At(bytes, 0) : 0;
    const std::uint32_t count = claimed > 0 ? std::min(available, std::uint32_t(claimed)) : 0;
    for (std::uint32_t i = 1; i < count && i - 1 < m_dashes.size(); ++i)
        m_dashes[i - 1].m_flags = std::int16_t(le32At(bytes, 4 * i));
    roundTrip.finish(head);
}
