// Six dimension variables that came with release 2007 travel in older files
// as xrecords of "ACAD_2007HEADERVARS_RT"; after the read they reach the
// header and the dictionary leaves the named-objects dictionary.

#include "database/headerfiling/WzDbHeaderFiling.h"
#include "database/headerfiling/WzDbHeaderFilingImpl.h"

#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
const char16_t* const kRoundTrip2007Key = u"ACAD_2007HEADERVARS_RT";

std::uint32_t littleEndian32(const WzArray<std::uint8_t>& bytes, int at)
{
    return std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8) | (std::uint32_t(bytes[at + 2]) << 16) |
           (std::uint32_t(bytes[at + 3]) << 24);
}

// Applies the value of one key's first buffer (of the expected code).
void apply2007Value(WzDbDatabase* pDb, const WzString& key, const WzResBuf* pFirst)
{
    if (key == WzString(u"DIMFXL")) pDb->setDIMFXL(pFirst->doubleValue());
    else if (key == WzString(u"DIMFXLON")) pDb->setDIMFXLON(pFirst->boolValue() ? 1 : 0);
    else if (key == WzString(u"DIMARCSYM")) pDb->setDIMARCSYM(pFirst->int16Value());
    else if (key == WzString(u"DIMJOGANG")) pDb->setDIMJOGANG(pFirst->doubleValue());
    else if (key == WzString(u"DIMTFILL")) pDb->setDIMTFILL(pFirst->int16Value());
    else
    {
        // Three 32-bit values: two that mean nothing here, then the entity
        // colour. A shorter chunk is reported like a refused value.
        const WzArray<std::uint8_t>& bytes = pFirst->binaryChunkValue();
        if (bytes.length() < 12) throw WzError(eInvalidInput);
        WzCmColor color;
        color.setColor(littleEndian32(bytes, 8));
        pDb->setDIMTFILLCLR(color);
    }
}
} // namespace

void WzDbDatabase::readRoundTrip2007Variables()
{
    struct Key
    {
        const char16_t* name;
        int groupCode;
    };
    static constexpr Key kKeys[] = {{u"DIMFXL", 40},    {u"DIMFXLON", 290}, {u"DIMARCSYM", 70},
                                    {u"DIMJOGANG", 40}, {u"DIMTFILL", 70},  {u"DIMTFILLCLR", 1004}};
    const WzDbDictionaryPtr pNamed = openNamedObjectsForFiling(this);
    if (!pNamed) return;
    const WzDbObjectId id = pNamed->getAt(WzString(kRoundTrip2007Key));
    if (id.isNull()) return;
    const WzDbObjectPtr pObject = id.open(WzDb::kForWrite);
    auto* pDict = dynamic_cast<WzDbDictionary*>(pObject.get());
    if (!pDict)
    {
        // Older data never fails a read: reported and left in place.
        if (pObject) reportInvalidDictionaryVar(WzString(kRoundTrip2007Key), nullptr);
        return;
    }
    for (const Key& key : kKeys)
    {
        const WzString name(key.name);
        const WzDbObjectPtr pEntry = pDict->openAt(name, WzDb::kForRead);
        auto* pXrecord = dynamic_cast<WzDbXrecord*>(pEntry.get());
        if (!pXrecord) continue;
        WzResult status = 0;
        const WzResBufPtr pChain = pXrecord->dataChain(&status);
        if (!pChain || pChain->typeCode() != key.groupCode) continue;
        try
        {
            apply2007Value(this, name, pChain.get());
        }
        catch (const WzError&)
        {
            reportInvalidDictionaryVar(name, nullptr);
        }
    }
    // Taken out of the drawing whole: a dictionary left without owner would
    // only be found again by the audit.
    pNamed->removeByKey(WzString(kRoundTrip2007Key));
    pDict->erase(true);
}
