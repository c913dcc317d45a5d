// The header round-trip dictionary: header variables that files of release 14
// and older have no header slot for, kept one xrecord per variable under
// "ACDBHEADERROUNDTRIPXREC" in the named-objects dictionary. Reading takes
// each entry into the header and erases it; writing rebuilds the dictionary.

#include "database/headerfiling/WzDbHeaderFiling.h"
#include "database/headerfiling/WzDbHeaderFilingImpl.h"

#include <cmath>

#include "database/dimensions/WzDbDimVarHelpers.h"
#include "database/dimensions/WzDimensionInfo.h"
#include "database/filing/WzDbFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
const char16_t* const kRoundTripKey = u"ACDBHEADERROUNDTRIPXREC";

// Selects the branch of applyRoundTripEntry, and with it the accessor that reads the entry's first
// buffer.
enum class RtKind
{
    Int32,
    Int16,
    String,
    Double,
    Point,
    Reference,
    LineweightUnion,
    DimStyleData,
};

// What a reference entry must name.
enum class RtTarget
{
    None,
    Dictionary,
    PlaceHolder,
    UcsRecord,
};

// One row ties a variable's key to the type code its first buffer must have, to the way the value
// is read and, for references only, to the class the named object must have. The writer repeats
// the keys and codes by hand, so a change here needs the same change in saveHeaderRoundTrip.
struct RtEntry
{
    const char16_t* key;
    int groupCode;
    RtKind kind;
    RtTarget target;
};

// In the order the reader looks for them.
constexpr RtEntry kRtEntries[] = {
    {u"TSTACKALIGN", 90, RtKind::Int32, RtTarget::None},
    {u"TSTACKSIZE", 90, RtKind::Int32, RtTarget::None},
    {u"HYPERLINKBASE", 1, RtKind::String, RtTarget::None},
    {u"STYLESHEET", 1, RtKind::String, RtTarget::None},
    {u"LAYOUTDICT", 340, RtKind::Reference, RtTarget::Dictionary},
    {u"PLOTSETDICT", 340, RtKind::Reference, RtTarget::Dictionary},
    {u"PLOTSTYLNAMDICT", 340, RtKind::Reference, RtTarget::Dictionary},
    {u"LWETCUNION", 90, RtKind::LineweightUnion, RtTarget::None},
    {u"INSUNITS", 90, RtKind::Int32, RtTarget::None},
    {u"CEPSNTYPE", 90, RtKind::Int32, RtTarget::None},
    {u"CEPSNID", 340, RtKind::Reference, RtTarget::PlaceHolder},
    {u"FINGERPRINTGUID", 1, RtKind::String, RtTarget::None},
    {u"VERSIONGUID", 1, RtKind::String, RtTarget::None},
    {u"PSVPSCALE", 40, RtKind::Double, RtTarget::None},
    {u"PUCSORTHOVIEW", 70, RtKind::Int16, RtTarget::None},
    {u"PUCSORTHOREF", 340, RtKind::Reference, RtTarget::UcsRecord},
    {u"PUCSBASE", 340, RtKind::Reference, RtTarget::UcsRecord},
    {u"UCSORTHOREF", 340, RtKind::Reference, RtTarget::UcsRecord},
    {u"UCSBASE", 340, RtKind::Reference, RtTarget::UcsRecord},
    {u"PUCSORGTOP", 10, RtKind::Point, RtTarget::None},
    {u"PUCSORGBOTTOM", 10, RtKind::Point, RtTarget::None},
    {u"PUCSORGLEFT", 10, RtKind::Point, RtTarget::None},
    {u"PUCSORGRIGHT", 10, RtKind::Point, RtTarget::None},
    {u"PUCSORGFRONT", 10, RtKind::Point, RtTarget::None},
    {u"PUCSORGBACK", 10, RtKind::Point, RtTarget::None},
    {u"UCSORGTOP", 10, RtKind::Point, RtTarget::None},
    {u"UCSORGBOTTOM", 10, RtKind::Point, RtTarget::None},
    {u"UCSORGLEFT", 10, RtKind::Point, RtTarget::None},
    {u"UCSORGRIGHT", 10, RtKind::Point, RtTarget::None},
    {u"UCSORGFRONT", 10, RtKind::Point, RtTarget::None},
    {u"UCSORTHOVIEW", 70, RtKind::Int16, RtTarget::None},
    {u"UCSORGBACK", 10, RtKind::Point, RtTarget::None},
    {u"DIMSTYLEDATA", 1000, RtKind::DimStyleData, RtTarget::None},
};

// Without host services the warning is dropped and reading goes on just the same.
void warnRoundTrip(WzDbDatabase* pDb, WzResult code)
{
    if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(code);
}

bool isKey(const WzString& key, const char16_t* name)
{
    return key == WzString(name);
}

// The id a reference buffer names, when its object opens and is of the
// class the entry wants; null otherwise.
WzDbObjectId referencedId(WzDbDatabase* pDb, const WzResBuf* pBuffer, RtTarget target)
{
    const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(pBuffer->handleValue()), false);
    if (id.isNull()) return WzDbObjectId();
    const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
    if (!pObject) return WzDbObjectId();
    const WzRxClass* pWanted = nullptr;
    switch (target)
    {
    case RtTarget::Dictionary: pWanted = WzDbDictionary::desc(); break;
    case RtTarget::PlaceHolder: pWanted = WzDbPlaceHolder::desc(); break;
    case RtTarget::UcsRecord: pWanted = wzDbClassDesc(WzDbClass::AcDbUCSTableRecord); break;
    case RtTarget::None: break;
    }
    // An object of a derived class passes too. RtTarget::None leaves pWanted null and so never
    // yields an id, which means that a reference row needs a real target.
    if (!pWanted || !pObject->dynamicClass()->isDerivedFrom(pWanted)) return WzDbObjectId();
    return id;
}

// Unpacks the word that lineweightUnion packs; both must keep the same layout. Bits 0-4 hold the
// lineweight index, 5-6 ENDCAPS, 7-8 JOINSTYLE, 9 LWDISPLAY, 10 XEDIT, 11 EXTNAMES, 13 PSTYLEMODE
// and 14 OLESTARTUP; bit 12 is neither read nor written. For example 0x2A20 gives index 0, ENDCAPS
// 1, JOINSTYLE 0, LWDISPLAY 0, XEDIT 1, EXTNAMES 1, PSTYLEMODE 1 and OLESTARTUP 0.
void applyLineweightUnion(WzDbDatabase* pDb, std::uint32_t bits)
{
    pDb->setCELWEIGHT(lineweightFromIndex(int(bits & 0x1F)));
    pDb->setENDCAPS(std::int32_t((bits >> 5) & 3));
    pDb->setJOINSTYLE(std::int32_t((bits >> 7) & 3));
    // Bits 9 and 10 are inverted: a set bit means off, so a word of 0 turns LWDISPLAY and XEDIT
    // on.
    pDb->setLWDISPLAY((bits & (1u << 9)) ? 0 : 1);
    pDb->setXEDIT((bits & (1u << 10)) ? 0 : 1);
    pDb->setEXTNAMES((bits >> 11) & 1);
    // Stored as it stands: the mode of a drawing is not switched by a setter.
    pDb->impl()->m_PSTYLEMODE = (bits >> 13) & 1;
    pDb->setOLESTARTUP((bits >> 14) & 1);
}

// The dimension variables of a "DSTYLE" chain; false for a chain of another
// shape. A value of the wrong kind is reported and only its pair skipped.
bool applyDimStyleData(WzDbDatabase* pDb, const WzResBuf* pChain)
{
    // The expected chain is 1000 "DSTYLE", 1002 "{", then pairs of a 1070 buffer with the
    // variable's code and a buffer with its value, and last 1002 "}". The caller has already
    // matched the leading 1000.
    if (!pChain || pChain->stringValue() != WzString(u"DSTYLE")) return false;
    WzResBufPtr pOpen = pChain->next();
    if (!pOpen || pOpen->typeCode() != 1002 || pOpen->stringValue() != WzString(u"{")) return false;
    WzResBufPtr pAt = pOpen->next();
    // The chain came from a file: a step budget bounds the walk whatever it holds.
    for (int budget = 100000; pAt && pAt->typeCode() != 1002; --budget)
    {
        // Where a pair should begin, only a 1070 buffer will do. Pairs before the mismatch have
        // already been set and stay set, although the entry is then reported as not applied.
        if (budget <= 0 || pAt->typeCode() != 1070) return false;
        const int code = pAt->int16Value();
        const WzResBufPtr pValue = pAt->next();
        if (!pValue) return false;
        try
        {
            pDb->impl()->setDimVar(code, pValue.get(), pDb);
        }
        catch (const WzError& error)
        {
            // Only a value of the wrong kind is forgiven here. Any other error ends the walk and
            // reaches the catch in takeRoundTripEntry, which reports the whole entry.
            if (error.code() != eInvalidResBuf) throw;
            warnRoundTrip(pDb, eInvalidDimStyleResBuf);
        }
        // Moves on from the value, not from the code, so the loop condition never tests a value's
        // own type code and a value cannot be mistaken for the closing brace.
        pAt = pValue->next();
    }
    // A chain that runs out before its closing brace leaves pAt null and counts as misshapen, as
    // does a 1002 buffer with any other text.
    return pAt && pAt->stringValue() == WzString(u"}");
}

// Applies one entry's chain; false when its shape is wrong. A refusing
// setter throws.
bool applyRoundTripEntry(WzDbDatabase* pDb, const RtEntry& entry, const WzResBuf* pFirst)
{
    WzDbDatabaseImpl* pImpl = pDb->impl();
    const WzString key(entry.key);
    // In the Int32, Int16, String and Reference branches the last key is handled by a bare else,
    // and Double does not look at the key at all. A new table row of one of these kinds needs its
    // own test here, or its value ends up in CEPSNTYPE, UCSORTHOVIEW, VERSIONGUID, UCSBASE or
    // PSVPSCALE.
    switch (entry.kind)
    {
    case RtKind::Int32:
    {
        const std::int32_t v = pFirst->int32Value();
        // The narrowing undoes the unsigned widening of the writer: a stored 65535 becomes -1
        // again.
        if (isKey(key, u"TSTACKALIGN")) pDb->setTSTACKALIGN(std::int16_t(v));
        else if (isKey(key, u"TSTACKSIZE")) pDb->setTSTACKSIZE(std::int16_t(v));
        else if (isKey(key, u"INSUNITS")) pDb->setINSUNITS(v);
        else pDb->setCEPSNTYPE(v);
        return true;
    }
    case RtKind::Int16:
        if (isKey(key, u"PUCSORTHOVIEW")) pDb->setPUCSORTHOVIEW(pFirst->int16Value());
        else pDb->setUCSORTHOVIEW(pFirst->int16Value());
        return true;
    case RtKind::String:
    {
        const WzString v = pFirst->stringValue();
        if (isKey(key, u"HYPERLINKBASE")) pDb->setHYPERLINKBASE(v);
        else if (isKey(key, u"STYLESHEET")) pDb->setSTYLESHEET(v);
        else if (isKey(key, u"FINGERPRINTGUID")) pDb->setFINGERPRINTGUID(v);
        else pDb->setVERSIONGUID(v);
        return true;
    }
    case RtKind::Double:
        pDb->setPSVPSCALE(pFirst->doubleValue());
        return true;
    case RtKind::Point:
    {
        const WzGePoint3d p = pFirst->point3dValue<WzGePoint3d>();
        // An infinite or not-a-number coordinate is turned away before any setter sees it, so the
        // header keeps its present origin and the entry is reported.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
// Makes both the key text and the setter's name from one token: for UCSORGTOP it compares the key
// with u"UCSORGTOP" and calls setUCSORGTOP(p). The comma operator then makes the return value
// true. A point key without a line below falls through to false.
#define WZ_RT_POINT(NAME) \
    if (isKey(key, u## #NAME)) return pDb->set##NAME(p), true;
        WZ_RT_POINT(PUCSORGTOP)
        WZ_RT_POINT(PUCSORGBOTTOM)
        WZ_RT_POINT(PUCSORGLEFT)
        WZ_RT_POINT(PUCSORGRIGHT)
        WZ_RT_POINT(PUCSORGFRONT)
        WZ_RT_POINT(PUCSORGBACK)
        WZ_RT_POINT(UCSORGTOP)
        WZ_RT_POINT(UCSORGBOTTOM)
        WZ_RT_POINT(UCSORGLEFT)
        WZ_RT_POINT(UCSORGRIGHT)
        WZ_RT_POINT(UCSORGFRONT)
        WZ_RT_POINT(UCSORGBACK)
#undef WZ_RT_POINT
        return false;
    }
    case RtKind::Reference:
    {
        // A reference that does not resolve to the right class leaves the
        // variable alone; the entry is still taken.
        const WzDbObjectId id = referencedId(pDb, pFirst, entry.target);
        if (id.isNull()) return true;
        // The ids written straight to fields of the implementation pass no setter, so the class
        // test in referencedId is the only check they get here.
        if (isKey(key, u"LAYOUTDICT")) pImpl->m_layoutDictId = id;
        else if (isKey(key, u"PLOTSETDICT")) pImpl->m_plotSettingsDictId = id;
        else if (isKey(key, u"PLOTSTYLNAMDICT")) pImpl->m_plotStyleNameDictId = id;
        else if (isKey(key, u"CEPSNID")) pDb->setCEPSNID(id);
        else if (isKey(key, u"PUCSORTHOREF")) pImpl->m_pucsOrthoRefId = id;
        else if (isKey(key, u"PUCSBASE")) pDb->setPUCSBASE(id);
        else if (isKey(key, u"UCSORTHOREF")) pImpl->m_ucsOrthoRefId = id;
        else pDb->setUCSBASE(id);
        return true;
    }
    case RtKind::LineweightUnion:
        applyLineweightUnion(pDb, std::uint32_t(pFirst->int32Value()));
        return true;
    case RtKind::DimStyleData:
        return applyDimStyleData(pDb, pFirst);
    }
    return false;
}

// One entry: applied, then removed and erased. An entry that is not an
// xrecord, has another first group code, has another shape or is refused is
// reported and stays where it is; the next entries still apply.
void takeRoundTripEntry(WzDbDatabase* pDb, WzDbDictionary* pRoundTrip, const RtEntry& entry)
{
    const WzString key(entry.key);
    const WzDbObjectId id = pRoundTrip->getAt(key);
    // A variable without an entry is normal and gives no warning; the header keeps the value it
    // has.
    if (id.isNull()) return;
    const WzDbObjectPtr pObject = id.open(WzDb::kForWrite);
    if (!pObject) return;
    // Null for an object of another class; applied then stays false and the entry is reported.
    auto* pXrecord = dynamic_cast<WzDbXrecord*>(pObject.get());
    bool applied = false;
    try
    {
        if (pXrecord)
        {
            // The first type code is compared before any value is read, because the branches of
            // applyRoundTripEntry read the buffer without checking it. An INSUNITS record that
            // starts with 70 instead of 90 is therefore refused, and so is a record with no data.
            const WzResBufPtr pChain = pXrecord->dataChain();
            if (pChain && pChain->typeCode() == entry.groupCode)
                applied = applyRoundTripEntry(pDb, entry, pChain.get());
        }
    }
    catch (const WzError&)
    {
        // Ending the error here lets the loop in resolveHeaderRoundTrip go on with the next key.
        applied = false;
    }
    if (!applied)
    {
        warnRoundTrip(pDb, eInvalidRoundTripR14Data);
        return;
    }
    // The key goes first, so that the dictionary does not keep naming an erased object. This point
    // is reached only after the value was applied, so refused data is still in the drawing.
    pRoundTrip->removeByKey(key);
    pObject->erase(true);
}
} // namespace

// Finds the round-trip dictionary and offers it each row of kRtEntries in turn. A missing
// dictionary ends the method silently, as there is nothing to take. Keys that the table does not
// list are not touched, and the dictionary itself is not erased here, even when its last entry has
// gone.
void WzDbDatabase::resolveHeaderRoundTrip()
{
    const WzDbDictionaryPtr pNamed = openNamedObjectsForFiling(this);
    if (!pNamed) return;
    const WzDbObjectId rtId = pNamed->getAt(WzString(kRoundTripKey));
    if (rtId.isNull()) return;
    // Open for write because takeRoundTripEntry removes keys from it.
    const WzDbObjectPtr pObject = rtId.open(WzDb::kForWrite);
    if (!pObject) return;
    auto* pRoundTrip = dynamic_cast<WzDbDictionary*>(pObject.get());
    if (!pRoundTrip)
    {
        // Older data never fails a load: reported, left as it is.
        warnRoundTrip(this, eInvalidRoundTripR14Data);
        return;
    }
    for (const RtEntry& entry : kRtEntries) takeRoundTripEntry(this, pRoundTrip, entry);
}

// --- writing -----------------------------------------------------------------------

namespace
{
WzResBufPtr referenceBuffer(const WzDbObjectId& id)
{
    const WzResBufPtr pBuffer = WzResBuf::newBuffer(340);
    pBuffer->setObjectId(id);
    return pBuffer;
}

// The id of a dictionary the accessor names, when it opens.
WzDbObjectId existingDictionary(const WzDbObjectId& id)
{
    // Tests only that the object opens, not its class; on reading, referencedId checks the class.
    if (id.isNull()) return WzDbObjectId();
    return id.open(WzDb::kForRead) ? id : WzDbObjectId();
}

// Counterpart of applyLineweightUnion. Index 5, ENDCAPS 2, JOINSTYLE 1, LWDISPLAY off, XEDIT on
// and the other flags off give 5 + 64 + 128 + 512 = 709. The masks keep a value that is too large
// or negative from spilling into the neighbouring fields.
std::uint32_t lineweightUnion(const WzDbDatabase* pDb)
{
    std::uint32_t bits = std::uint32_t(indexFromLineweight(pDb->getCELWEIGHT())) & 0x1F;
    bits |= (std::uint32_t(pDb->getENDCAPS()) & 3) << 5;
    bits |= (std::uint32_t(pDb->getJOINSTYLE()) & 3) << 7;
    // Set when the variable is off, to match the inverted reading of bits 9 and 10.
    if (!pDb->getLWDISPLAY()) bits |= 1u << 9;
    if (!pDb->getXEDIT()) bits |= 1u << 10;
    if (pDb->getEXTNAMES()) bits |= 1u << 11;
    if (pDb->getPSTYLEMODE()) bits |= 1u << 13;
    if (pDb->getOLESTARTUP()) bits |= 1u << 14;
    return bits;
}

// The value buffers of a "DSTYLE" pair, by the variable's kind.
WzResBufPtr dimValueBuffer(std::uint8_t v) { return WzResBuf::newInt16Buffer(70, std::int16_t(v)); }
// The WZ_DV macro calls dimValueBuffer without naming a kind, so the declared type of the field
// alone picks the overload and thereby the type code. A field of a new type in the table needs an
// overload here.
WzResBufPtr dimValueBuffer(std::int16_t v) { return WzResBuf::newInt16Buffer(70, v); }
WzResBufPtr dimValueBuffer(std::int32_t v) { return WzResBuf::newInt16Buffer(70, std::int16_t(v)); }
WzResBufPtr dimValueBuffer(const WzCmColor& v)
{
    const WzResBufPtr p = WzResBuf::newBuffer(5000);
    putColorIndex(v, p.get(), kWzDbPlainDxfCodes);
    return p;
}
WzResBufPtr dimValueBuffer(double v) { return WzResBuf::newDoubleBuffer(40, v); }
WzResBufPtr dimValueBuffer(const WzString& v) { return WzResBuf::newStringBuffer(1, v); }
WzResBufPtr dimValueBuffer(const WzDbObjectId& v) { return referenceBuffer(v); }

// The dimension variables that differ from the defaults of the drawing's
// measurement, as a "DSTYLE" chain; null when none differs.
WzResBufPtr dimStyleData(WzDbDatabase* pDb)
{
    const WzDbDatabaseImpl* pImpl = pDb->impl();
    // Any nonzero MEASUREMENT compares against the metric column of the table, zero against the
    // imperial one. A variable equal to its default is left out, and applyDimStyleData does not
    // touch variables it finds no pair for.
    const bool metric = pDb->getMEASUREMENT() != 0;
    const WzResBufPtr pHead = WzResBuf::newStringBuffer(1000, WzString(u"DSTYLE"));
    // pTail is a bare pointer to the last buffer, while pHead holds the start of the chain. It
    // must move on with each append, or the next append would replace a link instead of extending
    // the chain.
    WzResBuf* pTail = pHead->setNextBuffer(WzResBuf::newStringBuffer(1002, WzString(u"{")).get()).get();
    bool any = false;
// Expanded once for each row of WzDimVars.def, using only NAME, DXF, TYPE and the two defaults. A
// real variable with code 140 that holds 3.5 against a default of 2.5 would add the two buffers
// 1070:140 and 40:3.5. The comparison is exact, so even a tiny difference in a real is written.
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE)                                   \
    {                                                                                                  \
        const WzHv::TYPE defaultValue = metric ? WzHv::TYPE(METRIC) : WzHv::TYPE(IMPERIAL);            \
        if (!(pImpl->m_##NAME == defaultValue))                                                        \
        {                                                                                              \
            pTail = pTail->setNextBuffer(WzResBuf::newInt16Buffer(1070, std::int16_t(DXF)).get()).get(); \
            pTail = pTail->setNextBuffer(dimValueBuffer(pImpl->m_##NAME).get()).get();                 \
            any = true;                                                                                \
        }                                                                                              \
    }
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
    if (!any) return WzResBufPtr();
    // The reader refuses a chain without this closing brace.
    pTail->setNextBuffer(WzResBuf::newStringBuffer(1002, WzString(u"}")).get());
    return pHead;
}

// The first buffer of the chain must carry the group code that kRtEntries lists for the key,
// otherwise takeRoundTripEntry will not accept the record.
void putRoundTripEntry(WzDbDictionary* pRoundTrip, const char16_t* key, const WzResBufPtr& pChain)
{
    const WzDbXrecordPtr pXrecord = WzDbXrecord::createObject();
    pRoundTrip->setAt(WzString(key), pXrecord.get());
    pXrecord->setDataChain(pChain.get());
}
} // namespace

// Starts from a new, empty dictionary at every save, so entries of an earlier one are not merged
// in. Unlike reading, which does without a damaged named-objects dictionary, this throws when that
// dictionary cannot be opened.
void WzDbDatabase::saveHeaderRoundTrip()
{
    const WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
    const WzDbDictionaryPtr pRoundTrip = WzDbDictionary::createObject();
    pNamed->setAt(WzString(kRoundTripKey), pRoundTrip.get());
    WzDbDictionary* pRt = pRoundTrip.get();
    // These helpers fix the type code for each kind of value: 90, 70, 1, 340 and 10, the same
    // codes as in the table of the reader.
    auto putInt32 = [pRt](const char16_t* key, std::int32_t v) { putRoundTripEntry(pRt, key, WzResBuf::newInt32Buffer(90, v)); };
    auto putInt16 = [pRt](const char16_t* key, std::int16_t v) { putRoundTripEntry(pRt, key, WzResBuf::newInt16Buffer(70, v)); };
    auto putString = [pRt](const char16_t* key, const WzString& v) { putRoundTripEntry(pRt, key, WzResBuf::newStringBuffer(1, v)); };
    auto putReference = [pRt](const char16_t* key, const WzDbObjectId& id) { putRoundTripEntry(pRt, key, referenceBuffer(id)); };
    auto putPoint = [pRt](const char16_t* key, const WzGePoint3d& p) { putRoundTripEntry(pRt, key, WzResBuf::newPointBuffer(10, p.x, p.y, p.z)); };
    auto putDictionary = [&](const char16_t* key, const WzDbObjectId& id)
    {
        // A dictionary that is absent or does not open gets no entry at all. The other references
        // go through putReference directly and are written without such a test.
        const WzDbObjectId existing = existingDictionary(id);
        if (!existing.isNull()) putReference(key, existing);
    };

    // The 16-bit values widened without sign.
    putInt32(u"TSTACKALIGN", std::int32_t(std::uint16_t(getTSTACKALIGN())));
    putInt32(u"TSTACKSIZE", std::int32_t(std::uint16_t(getTSTACKSIZE())));
    putString(u"HYPERLINKBASE", getHYPERLINKBASE());
    putString(u"STYLESHEET", getSTYLESHEET());
    putDictionary(u"LAYOUTDICT", layoutDictionaryId(false));
    putDictionary(u"PLOTSETDICT", plotSettingsDictionaryId(false));
    putDictionary(u"PLOTSTYLNAMDICT", plotStyleNameDictionaryId(false));
    // Eight variables share this one entry, so their keys do not appear singly in the dictionary.
    putInt32(u"LWETCUNION", std::int32_t(lineweightUnion(this)));
    putInt32(u"INSUNITS", getINSUNITS());
    putInt32(u"CEPSNTYPE", getCEPSNTYPE());
    putReference(u"CEPSNID", getCEPSNID());
    putString(u"FINGERPRINTGUID", getFINGERPRINTGUID());
    putString(u"VERSIONGUID", getVERSIONGUID());
    putRoundTripEntry(pRt, u"PSVPSCALE", WzResBuf::newDoubleBuffer(40, getPSVPSCALE()));
    putReference(u"PUCSORTHOREF", impl()->m_pucsOrthoRefId);
    putInt16(u"PUCSORTHOVIEW", getPUCSORTHOVIEW());
    putReference(u"PUCSBASE", getPUCSBASE());
    using PointGetter = WzGePoint3d (WzDbDatabase::*)() const;
    // Pairs a key with the getter of the same variable, so that the six origins of a group can be
    // written by one loop.
    struct Origin
    {
        const char16_t* key;
        PointGetter get;
    };
    auto putOrigins = [&](std::initializer_list<Origin> origins)
    {
        // The getter is a pointer to a member function and has to be called on this database.
        for (const Origin& o : origins) putPoint(o.key, (this->*o.get)());
    };
    putOrigins({{u"PUCSORGTOP", &WzDbDatabase::getPUCSORGTOP},
                {u"PUCSORGBOTTOM", &WzDbDatabase::getPUCSORGBOTTOM},
                {u"PUCSORGLEFT", &WzDbDatabase::getPUCSORGLEFT},
                {u"PUCSORGRIGHT", &WzDbDatabase::getPUCSORGRIGHT},
                {u"PUCSORGFRONT", &WzDbDatabase::getPUCSORGFRONT},
                {u"PUCSORGBACK", &WzDbDatabase::getPUCSORGBACK}});
    // The order of these calls differs from the table's, which does no harm because the reader
    // looks up every entry by its key.
    putReference(u"UCSORTHOREF", impl()->m_ucsOrthoRefId);
    putInt16(u"UCSORTHOVIEW", getUCSORTHOVIEW());
    putReference(u"UCSBASE", getUCSBASE());
    putOrigins({{u"UCSORGTOP", &WzDbDatabase::getUCSORGTOP},
                {u"UCSORGBOTTOM", &WzDbDatabase::getUCSORGBOTTOM},
                {u"UCSORGLEFT", &WzDbDatabase::getUCSORGLEFT},
                {u"UCSORGRIGHT", &WzDbDatabase::getUCSORGRIGHT},
                {u"UCSORGFRONT", &WzDbDatabase::getUCSORGFRONT},
                {u"UCSORGBACK", &WzDbDatabase::getUCSORGBACK}});
    // With all dimension variables at their defaults the key is simply absent, which the reader
    // passes over without a warning.
    if (const WzResBufPtr pData = dimStyleData(this)) putRoundTripEntry(pRt, u"DIMSTYLEDATA", pData);
}
