// Feeds arbitrary text to the readers of variable values that drawings carry
// as text: colours, bounded integers, points, lengths and angles, and the
// entries of the variable dictionary taken into a drawing's header. The first
// byte chooses the reader and, for integers, the bounds; each following byte
// becomes one character (so every 16-bit code can be reached in pairs when
// the second byte of the choice is odd). One more choice walks arbitrary
// result-buffer chains as header round-trip entries, the dimension variables'
// "DSTYLE" chain among them: then each three bytes are one buffer. A last
// choice sets a variable by name to a value of any kind (NaN, infinities,
// very long texts and stray handles among them): an error or a value read
// back in range.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "database/units/WzDbUnitsFormatter.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxDictionary.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"
#include "runtime/text/WzUnitsText.h"

namespace
{
WzString textOf(const std::uint8_t* data, std::size_t size, bool wide)
{
    std::u16string text;
    if (wide)
        for (std::size_t i = 0; i + 1 < size; i += 2) text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    else
        for (std::size_t i = 0; i < size; ++i) text.push_back(char16_t(data[i]));
    return WzString(text.c_str(), static_cast<int>(text.size()));
}

void requireFinite(double value)
{
    if (!std::isfinite(value)) std::abort();
}

WzStaticRxObject<RxSystemServicesImpl>* g_pVarTextSystem = nullptr;

// Variables of every value form the variable dictionary knows.
const char16_t* const kVarTextKeys[] = {
    u"CTABLESTYLE", u"CMLEADERSTYLE", u"CANNOSCALE", u"ANNOALLVISIBLE", u"ANNOTATIVEDWG", u"LAYERNOTIFY",
    u"OBSCOLOR", u"INDEXCTL", u"PROJECTNAME", u"DRAWORDERCTL", u"HPORIGIN", u"MSOLESCALE", u"PSOLWIDTH",
    u"HPLAYER", u"HPTRANSPARENCY", u"HPCOLOR", u"HPBACKGROUNDCOLOR", u"CETRANSPARENCY", u"CVIEWDETAILSTYLE",
    u"CVIEWSECTIONSTYLE", u"DIMLAYER", u"CENTERLTYPE", u"CENTERMARKEXE", u"VSACURVATURELOW"};

// Round-trip entries, the dimension variables' chain most often.
const char16_t* const kRoundTripKeys[] = {u"DIMSTYLEDATA", u"DIMSTYLEDATA", u"DIMSTYLEDATA", u"LWETCUNION",
                                          u"INSUNITS",     u"CEPSNID",      u"PUCSORGTOP",   u"PSVPSCALE",
                                          u"UCSBASE",      u"LAYOUTDICT",   u"COLORDICT",    u"HYPERLINKBASE"};
// Group codes of the buffers: those of the "DSTYLE" chain and its values
// first, then any code below 1100.
const int kChainCodes[] = {1000, 1002, 1070, 1070, 40, 70, 1, 340, 10, 90, 1071, 1005};

// One drawing serves every input (a new one per input costs more than the
// input); what an input adds leaves it again.
WzDbDatabase* g_pVarTextDb = nullptr;

// Erases what is under the key of the named-objects dictionary.
void dropNamedEntry(const char16_t* key)
{
    const WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(g_pVarTextDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
    const WzDbObjectId id = pNamed->removeByKey(WzString(key));
    if (const WzDbObjectPtr p = id.isNull() ? WzDbObjectPtr() : id.open(WzDb::kForWrite)) p->erase(true);
}

// The text as the value of a variable of the drawing's variable dictionary,
// read in every form and taken into the header by both load passes.
void variableText(const WzString& text, std::uint8_t choice)
{
    WzDbDatabase* pDb = g_pVarTextDb;
    dropNamedEntry(u"AcDbVariableDictionary");
    const WzDbDictionaryVarPtr pVar = openDictionaryVariable(
        pDb, WzString(kVarTextKeys[(choice >> 3) % (sizeof(kVarTextKeys) / sizeof(kVarTextKeys[0]))]),
        WzDb::kForWrite);
    pVar->setValue(text);
    int i = 0;
    bool b = false;
    double d = 0.0, x = 0.0, y = 0.0;
    pVar->valueAsInt(i);
    pVar->valueAsBool(b);
    if (pVar->valueAsDouble(d)) requireFinite(d);
    if (pVar->valueAsPoint2d(x, y))
    {
        requireFinite(x);
        requireFinite(y);
    }
    // Neither pass may fail the read of a drawing on a value.
    pVar->downgradeOpen();
    pDb->readVariableDictionaryR18();
    pDb->readVariableDictionaryR15();
}

// Each three bytes one buffer: a group code (from the list, or any below
// 1100) and a small value.
WzResBufPtr chainOf(const std::uint8_t* data, std::size_t size)
{
    WzResBufPtr pHead;
    WzResBuf* pTail = nullptr;
    for (std::size_t i = 0; i + 2 < size; i += 3)
    {
        const int pick = data[i];
        const int code = pick < 0xC0 ? kChainCodes[pick % (sizeof(kChainCodes) / sizeof(kChainCodes[0]))]
                                     : (pick | data[i + 1] << 8) % 1100;
        const std::uint8_t v = data[i + 2];
        WzResBufPtr p = WzResBuf::newBuffer(code);
        switch (dxfValueTypeOfGroupCode(code))
        {
        case 1: case 2: case 11: case 12:
        {
            static const char16_t* const kTexts[] = {u"DSTYLE", u"{", u"}", u"", u"Standard", u"_ARCHTICK"};
            p->setStringValue(WzString(kTexts[v % 6]));
            break;
        }
        case 3: p->setBoolValue(v & 1); break;
        case 4: p->setInt8Value(std::int8_t(v)); break;
        // Dimension variable codes in reach of small values.
        case 5: p->setInt16Value(std::int16_t(data[i + 1] & 1 ? v + 256 : v)); break;
        case 6: p->setInt32Value(std::int32_t(std::uint32_t(v) * 16843009u)); break;
        case 7: case 8: p->setDoubleValue(v & 0x80 ? -v / 7.0 : v / 3.0); break;
        case 9: p->setPoint3dValue(v, -v, 0.5); break;
        case 13: case 14: case 15: case 16: case 17: p->setHandleValue(v % 40); break;
        case 18: p->setInt64Value(std::int64_t(v) << 40); break;
        default: break;
        }
        if (!pHead) pHead = p;
        else pTail->setNextBuffer(p.get());
        pTail = p.get();
    }
    return pHead;
}

// The chain as a header round-trip entry of a drawing of release 14: taking
// the entries in never throws, whatever the chain holds.
void roundTripChain(const std::uint8_t* data, std::size_t size, std::uint8_t choice)
{
    WzDbDatabase* pDb = g_pVarTextDb;
    dropNamedEntry(u"ACDBHEADERROUNDTRIPXREC");
    const WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
    const WzDbDictionaryPtr pRoundTrip = WzDbDictionary::createObject();
    pNamed->setAt(WzString(u"ACDBHEADERROUNDTRIPXREC"), pRoundTrip.get());
    const WzDbXrecordPtr pXrecord = WzDbXrecord::createObject();
    pRoundTrip->setAt(
        WzString(kRoundTripKeys[(choice >> 3) % (sizeof(kRoundTripKeys) / sizeof(kRoundTripKeys[0]))]),
        pXrecord.get());
    const WzResBufPtr pChain = chainOf(data, size);
    if (pChain && pXrecord->setDataChain(pChain.get()) != eOk) return;
    pXrecord->downgradeOpen();
    pRoundTrip->downgradeOpen();
    pNamed->downgradeOpen();
    try
    {
        pDb->resolveHeaderRoundTrip();
        pDb->readVariableDictionaryR15();
    }
    catch (const WzError&)
    {
        // Older data in objects never fails a read.
        std::abort();
    }
}
// Variables set by name change the drawing for good: they get a drawing of
// their own, made anew now and then.
WzDbDatabase* g_pVarSetDb = nullptr;
int g_varSetUses = 0;

WzDbDatabase* varSetDrawing()
{
    if (!g_pVarSetDb || ++g_varSetUses > 64)
    {
        // Takes back the reference the drawing was kept with.
        if (g_pVarSetDb) WzDbDatabasePtr(g_pVarSetDb, kWzAttach);
        WzDbDatabasePtr pDb = WzDbDatabase::createObject();
        pDb->createDefaultObjects(0);
        g_pVarSetDb = pDb.detach();
        g_varSetUses = 0;
    }
    return g_pVarSetDb;
}

double varSetReal(std::uint8_t pick, std::uint8_t v)
{
    static const double kReals[] = {std::nan(""), INFINITY, -INFINITY, 1e308, -1e308, 1e100, 5e-324, 0.0, -0.0};
    if (pick & 1) return kReals[v % (sizeof(kReals) / sizeof(kReals[0]))];
    return (v & 0x80 ? -1.0 : 1.0) * double(v & 0x7F) / 4.0;
}

// Bytes: two for the name, one for the kind, then the value.
void setByName(const std::uint8_t* data, std::size_t size)
{
    if (size < 5) return;
    WzRxDictionary* pNames = sysVarDictionary();
    if (!pNames || pNames->numEntries() == 0) return;
    const WzString name = pNames->keyAt((data[0] | data[1] << 8) % pNames->numEntries());
    const std::uint8_t kind = data[2];
    const std::uint8_t a = data[3], b = data[4];
    WzResBufPtr pValue;
    switch (kind % 8)
    {
    case 0: pValue = WzResBuf::newInt16Buffer(5003, std::int16_t(a | b << 8)); break;
    case 1: pValue = WzResBuf::newInt32Buffer(5010, std::int32_t(std::uint32_t(a | b << 8) * 65537u)); break;
    case 2:
        pValue = WzResBuf::newBuffer(280);
        pValue->setInt8Value(std::int8_t(a));
        break;
    case 3: pValue = WzResBuf::newDoubleBuffer(kind & 8 ? 5004 : 5001, varSetReal(kind >> 4, a)); break;
    case 4:
        pValue = WzResBuf::newPointBuffer(kind & 8 ? 5009 : 5002, varSetReal(kind >> 4, a), varSetReal(kind >> 5, b),
                                          varSetReal(kind >> 6, std::uint8_t(a ^ b)));
        break;
    case 5:
    {
        // The rest of the input as text, repeated up to 64K characters on request.
        WzString text = textOf(data + 5, size - 5, (kind & 8) != 0);
        if (kind & 16)
            for (int i = 0; i < 16 && text.getLength() > 0 && text.getLength() < 65536; ++i) text += text;
        pValue = WzResBuf::newStringBuffer(5005, text);
        break;
    }
    case 6:
        pValue = WzResBuf::newBuffer(330);
        pValue->setHandleValue(std::uint64_t(a | b << 8));
        break;
    default: pValue = WzResBuf::newBuffer(kind & 8 ? 5000 : 5011); break;
    }
    WzDbDatabase* pDb = varSetDrawing();
    try
    {
        setSysVarByName(pDb, name, pValue.get());
    }
    catch (const WzError&)
    {
        // A refused value is one of the two answers.
    }
    // Whatever was taken reads back as a usable value.
    WzResBufPtr pBack;
    try
    {
        pBack = getSysVarByName(pDb, name);
    }
    catch (const WzError&)
    {
        return;
    }
    for (const WzResBuf* p = pBack.get(); p; p = p->next().get())
    {
        switch (p->typeCode())
        {
        case 5001:
        case 5004:
        case 40: requireFinite(p->doubleValue()); break;
        case 5002:
        case 5009:
        {
            double x = 0.0, y = 0.0, z = 0.0;
            p->point3dValue(x, y, z);
            requireFinite(x);
            requireFinite(y);
            requireFinite(z);
            break;
        }
        default: break;
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    g_pVarTextSystem = new WzStaticRxObject<RxSystemServicesImpl>();
    engineInitialize(g_pVarTextSystem);
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    pDb->createDefaultObjects(0);
    g_pVarTextDb = pDb.detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t choice = data[0];
    const WzString text = textOf(data + 1, size - 1, (choice & 0x80) != 0);
    static WzStaticRxObject<WzDbUnitsFormatterImpl> formatter;
    try
    {
        switch (choice % 8)
        {
        case 6: variableText(text, choice); break;
        case 7: roundTripChain(data + 1, size - 1, choice); break;
        case 0:
        {
            const WzCmColor color = parseColorText(text);
            formatColorText(color);
            break;
        }
        case 1:
        {
            static const std::int32_t kBounds[][2] = {{0, 255}, {0, 256}, {INT32_MIN, INT32_MAX}, {-5, 5}};
            const auto& b = kBounds[(choice >> 3) % 4];
            const std::int32_t v = parseBoundedInteger(text, b[0], b[1]);
            if (v < b[0] || v > b[1]) std::abort();
            break;
        }
        case 2:
        {
            const WzGePoint3d p = formatter.parsePoint(text);
            requireFinite(p.x);
            requireFinite(p.y);
            requireFinite(p.z);
            formatter.formatPoint(p);
            break;
        }
        case 3: requireFinite(parseLengthText(text)); break;
        case 4:
        {
            const double a = formatter.parseAngle(text);
            if (!(a >= 0.0 && a < 6.2831853071795866)) std::abort();
            formatter.formatAngle(a);
            break;
        }
        default:
            if ((choice >> 3) & 1) setByName(data + 1, size - 1);
            else colorTextSeparatorCount(text);
            break;
        }
    }
    catch (const WzError&)
    {
        // Refused text is the expected answer to most inputs.
    }
    return 0;
}
