// Dimension properties of the "ACAD_DSTYLE_..." extended-data entries: those
// read on demand, and the load steps that turn the entries older files keep
// for the 2007 properties into overrides and fields.

#include "database/dimensions/WzDbDimensionXData.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/WzDimensionInfo.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

// Walks an entry as pairs of code and value behind its 1001 head. In 1001, 387, 3, 389, point a
// search for 389 steps over the 3 as a value, so a value that equals the code is not taken for it.
// The item returned belongs to the chain, which lets callers edit it in place. A null chain, a
// missing code or a code without a value gives null.
WzResBufPtr findExtendedValue(const WzResBuf* pChain, int code)
{
    WzResBufPtr pCode = pChain ? pChain->next() : WzResBufPtr();
    while (pCode)
    {
        // int16Value refuses an item that holds no integer.
        WzResBufPtr pValue = pCode->next();
        if (pCode->int16Value() == code) return pValue;
        if (!pValue) break;
        pCode = pValue->next();
    }
    return WzResBufPtr();
}

namespace
{
// The common path of the getters below. Null means that the entry or the code is missing, and each
// getter then supplies its own default.
WzResBufPtr dimensionXValue(const WzDbDimension* pDim, const char16_t* pApp, int code)
{
    WzDbObject::requireReadOpen(pDim);
    const WzResBufPtr pChain = pDim->xData(WzString(pApp));
    return pChain ? findExtendedValue(pChain.get(), code) : WzResBufPtr();
}
} // namespace

// Just the value 1 counts as on, unlike the other switches here, which accept any non-zero value
// or test a bit.
bool WzDbDimension::inspection() const
{
    const WzResBufPtr p = dimensionXValue(this, u"ACAD_DSTYLE_DIMINSPECT", 393);
    return p && p->int16Value() == 1;
}
std::int16_t WzDbDimension::inspectionFlags() const
{
    const WzResBufPtr p = dimensionXValue(this, u"ACAD_DSTYLE_DIMINSPECT", 394);
    return p ? p->int16Value() : std::int16_t(0);
}
WzString WzDbDimension::inspectionLabel() const
{
    const WzResBufPtr p = dimensionXValue(this, u"ACAD_DSTYLE_DIMINSPECT", 395);
    return p ? p->stringValue() : WzString();
}
WzString WzDbDimension::inspectionRate() const
{
    const WzResBufPtr p = dimensionXValue(this, u"ACAD_DSTYLE_DIMINSPECT", 396);
    return p ? p->stringValue() : WzString();
}
// Tests bit 1 alone. setJogSymbolPosition raises bit 2 of the same value, so a 2 by itself still
// reads as off and a 3 as on.
bool WzDbDimension::jogSymbolOn() const
{
    const WzResBufPtr p = dimensionXValue(this, u"ACAD_DSTYLE_DIMJAG_POSITION", 387);
    return p && (p->int16Value() & 1) != 0;
}
// Without a stored point the result is a default-constructed point, so callers who need to know
// whether the jog is shown should ask jogSymbolOn.
WzGePoint3d WzDbDimension::jogSymbolPosition() const
{
    const WzResBufPtr p = dimensionXValue(this, u"ACAD_DSTYLE_DIMJAG_POSITION", 389);
    return p ? p->point3dValue<WzGePoint3d>() : WzGePoint3d();
}
double WzDbDimension::getDimjag() const
{
    const WzResBufPtr p = dimensionXValue(this, u"ACAD_DSTYLE_DIMJAG", 388);
    return p ? p->doubleValue() : 0.0;
}
// Code 387 occurs in several entries with a different meaning in each, so a code has to be read
// together with its application name.
bool WzDbDimension::angularExtArcOn() const
{
    const WzResBufPtr p = dimensionXValue(this, u"ACAD_DSTYLE_DIMANGULAR_EXTENSION", 387);
    return p && p->int16Value() != 0;
}
bool WzDbDimension::radialExtArcOn() const
{
    const WzResBufPtr p = dimensionXValue(this, u"ACAD_DSTYLE_DIMRADIAL_EXTENSION", 387);
    return p && p->int16Value() != 0;
}
// The start angle is under 388 and the end angle under 390 of the same entry; a missing one reads
// as 0.
double WzDbDimension::radialExtArcStartAngle() const
{
    const WzResBufPtr p = dimensionXValue(this, u"ACAD_DSTYLE_DIMRADIAL_EXTENSION", 388);
    return p ? p->doubleValue() : 0.0;
}
double WzDbDimension::radialExtArcEndAngle() const
{
    const WzResBufPtr p = dimensionXValue(this, u"ACAD_DSTYLE_DIMRADIAL_EXTENSION", 390);
    return p ? p->doubleValue() : 0.0;
}
// The dimension's own entry decides when there is one, even if it says off. Otherwise the
// dimension style answers, and false is the result when no style can be opened.
bool WzDbDimension::getDimtaln() const
{
    if (const WzResBufPtr p = dimensionXValue(this, u"ACAD_DSTYLE_DIMTALN", 392)) return p->int16Value() != 0;
    const WzDbObjectId styleId = dimensionStyle();
    WzDbObjectPtr pObject;
    if (styleId.isNull() || styleId.openObject(pObject, WzDb::kForRead, false) != eOk) return false;
    const auto* pStyle = dynamic_cast<const WzDbDimStyleTableRecord*>(pObject.get());
    return pStyle && pStyle->getDimtaln();
}

// Updates the jog entry in place or creates it, and leaves its other pairs as they are.
void WzDbDimension::setJogSymbolPosition(const WzGePoint3d& world)
{
    requireWriteOpen();
    const WzString app(u"ACAD_DSTYLE_DIMJAG_POSITION");
    WzResBufPtr pChain = xData(app);
    if (!pChain)
    {
        // An application name has to be registered in the drawing before extended data can be
        // filed under it. A dimension outside a database has no table to register in.
        if (WzDbDatabase* pDb = database()) pDb->registerAppName(app);
        pChain = WzResBuf::newStringBuffer(1001, app);
    }
    // Joins code and value first and then hangs the pair on the end of the chain, which keeps the
    // strict alternation that findExtendedValue relies on.
    const auto append = [&](const WzResBufPtr& pCode, const WzResBufPtr& pValue) {
        pCode->setNextBuffer(pValue.get());
        WzResBuf::lastInChain(pChain.get())->setNextBuffer(pCode.get());
    };
    if (const WzResBufPtr pOn = findExtendedValue(pChain.get(), 387))
        pOn->setInt16Value(std::int16_t(pOn->int16Value() | 2));
    else
        append(WzResBuf::newInt16Buffer(1070, 387), WzResBuf::newInt16Buffer(1070, 3));
    if (const WzResBufPtr pAt = findExtendedValue(pChain.get(), 389))
        pAt->setPoint3dValue(world);
    else
        append(WzResBuf::newInt16Buffer(1070, 389), WzResBuf::newPointBuffer(1010, world.x, world.y, world.z));
    setXData(pChain.get());
}

// --- load steps -----------------------------------------------------------------------------

namespace
{
// The entry's single pair when it is laid out as expected (1001, 1070 code,
// value of the type code); null otherwise.
WzResBufPtr expectedPair(const WzResBuf* pChain, int code, int valueType)
{
    // Looks at the first pair only and checks both types, where findExtendedValue searches the
    // whole chain. The chain must not be null; callers test that beforehand.
    const WzResBufPtr pCode = pChain->next();
    if (!pCode || pCode->typeCode() != 1070 || pCode->int16Value() != code) return WzResBufPtr();
    const WzResBufPtr pValue = pCode->next();
    return pValue && pValue->typeCode() == valueType ? pValue : WzResBufPtr();
}

// Storing a chain that consists of the application name alone deletes that application's data.
void removeEntry(WzDbDimension* pDim, const char16_t* pApp)
{
    pDim->setXData(WzResBuf::newStringBuffer(1001, WzString(pApp)).get());
}

// One entry of a single pair: applied when laid out as expected, then
// removed whatever it held.
template <class Apply>
void loadSinglePair(WzDbDimension* pDim, const char16_t* pApp, int code, int valueType, bool needsDatabase,
                    Apply&& apply)
{
    const WzResBufPtr pChain = pDim->xData(WzString(pApp));
    if (!pChain) return;
    // An entry that holds a handle cannot be resolved outside a database, so it is kept instead of
    // being removed unread.
    if (needsDatabase && !pDim->database()) return;
    // If apply throws, the removal below is not reached and the entry stays with its value. An
    // entry of another layout is not applied but is removed all the same.
    if (const WzResBufPtr pValue = expectedPair(pChain.get(), code, valueType)) apply(*pValue.get());
    removeEntry(pDim, pApp);
}

// A real of an entry; one that is no finite number is refused (the entry
// stays, reported) rather than stored unchecked.
double finiteValue(const WzResBuf& value)
{
    const double v = value.doubleValue();
    if (!std::isfinite(v)) throw WzError(eInvalidInput);
    return v;
}

// The third little-endian 32-bit integer of the fill colour chunk.
bool chunkColour(const WzResBuf& value, std::uint32_t& colour)
{
    const WzArray<std::uint8_t>& bytes = value.binaryChunkValue();
    // A chunk too short to hold the third integer gives false, and the caller then leaves the fill
    // colour alone.
    if (bytes.size() < 12) return false;
    // The lowest byte comes first: bytes 78 56 34 12 (hex) at offsets 8 to 11 give 0x12345678.
    // textFillColourChunk writes the colour at the same offset.
    colour = std::uint32_t(bytes[8]) | std::uint32_t(bytes[9]) << 8 | std::uint32_t(bytes[10]) << 16 |
             std::uint32_t(bytes[11]) << 24;
    return true;
}
} // namespace

// Accepts the fill mode (376) and the fill colour (377) in either order. Each is set as soon as it
// is found, so an error further on leaves the earlier ones in force and the entry in place.
void loadDimensionTextFill(WzDbDimension* pDim)
{
    const char16_t* const pApp = u"ACAD_DSTYLE_DIMTEXT_FILL";
    const WzResBufPtr pChain = pDim->xData(WzString(pApp));
    if (!pChain) return;
    for (WzResBufPtr p = pChain->next(); p;)
    {
        const bool code = p->typeCode() == 1070 && (p->int16Value() == 376 || p->int16Value() == 377);
        if (!code)
        {
            // Unknown items are stepped over one at a time, not in pairs, so a known code is still
            // found after an item without a partner.
            p = p->next();
            continue;
        }
        const WzResBufPtr pValue = p->next();
        // A code without its value: the entry stays as read.
        if (!pValue) return;
        if (p->int16Value() == 377)
        {
            // A colour value that is no binary chunk ends the step with an error. The caller
            // reports it and the entry is kept.
            if (pValue->typeCode() != 1004) throw WzError(eInvalidGroupCode);
            std::uint32_t packed = 0;
            if (chunkColour(*pValue, packed))
            {
                WzCmColor colour;
                colour.setColor(packed);
                pDim->setDimtfillclr(colour);
            }
        }
        else
            pDim->setDimtfill(pValue->int16Value());
        // Continues behind the value, so that a value of 376 or 377 is not taken for a code.
        p = pValue->next();
    }
    removeEntry(pDim, pApp);
}

// Turns the extended-data entries into overrides and fields, the counterpart of
// saveDimensionExtendedVariables, with the same application names and codes. Failures go to the
// caller's report function, which keeps this code free of any knowledge of the host.
void loadDimensionExtendedVariables(WzDbDimension* pDim, const std::function<void(const WzError&)>& report)
{
    // The guard is set around each entry and not around the whole function, so an entry that fails
    // keeps its data and does not hold up those after it.
    const auto guarded = [&](auto&& step) {
        try
        {
            step();
        }
        catch (const WzError& error)
        {
            report(error);
        }
    };
    guarded([&] {
        loadSinglePair(pDim, u"ACAD_DSTYLE_DIMARC_LENGTH_SYMBOL", 379, 1070, false,
                       [&](const WzResBuf& v) { setDimarcsymOverride(pDim, v.int16Value(), false); });
    });
    guarded([&] {
        loadSinglePair(pDim, u"ACAD_DSTYLE_DIMJOGGED_JOGANGLE_SYMBOL", 384, 1040, false,
                       [&](const WzResBuf& v) { setDimjogangOverride(pDim, finiteValue(v), false); });
    });
    guarded([&] { loadDimensionTextFill(pDim); });
    guarded([&] {
        loadSinglePair(pDim, u"ACAD_DSTYLE_DIMEXT_ENABLED", 383, 1070, false,
                       [&](const WzResBuf& v) { setDimfxlonOverride(pDim, v.int16Value() != 0, false); });
    });
    guarded([&] {
        loadSinglePair(pDim, u"ACAD_DSTYLE_DIMEXT_LENGTH", 378, 1040, false,
                       [&](const WzResBuf& v) { setDimfxlOverride(pDim, finiteValue(v), true); });
    });
    // The linetypes go through the dimension's checked setters: a handle
    // naming no linetype is refused and the entry stays.
    const auto linetype = [&](const char16_t* pApp, int code, void (WzDbDimension::*set)(const WzDbObjectId&)) {
        guarded([&] {
            loadSinglePair(pDim, pApp, code, 1005, true,
                           [&](const WzResBuf& v) {
                               // The value is const and part of the entry's chain, so the id is
                               // resolved from a copy.
                               WzResBufPtr pCopy = WzResBuf::newBuffer(v.typeCode());
                               pCopy->copyContentsFrom(&v);
                               WzDbObjectId id;
                               // Without an id to take, no linetype is set; the entry is then
                               // removed like any other that was read.
                               if (takeObjectIdValue(pCopy, pDim->database(), id)) (pDim->*set)(id);
                           });
        });
    };
    linetype(u"ACAD_DSTYLE_DIM_LINETYPE", 380, &WzDbDimension::setDimltype);
    linetype(u"ACAD_DSTYLE_DIM_EXT1_LINETYPE", 381, &WzDbDimension::setDimltex1);
    linetype(u"ACAD_DSTYLE_DIM_EXT2_LINETYPE", 382, &WzDbDimension::setDimltex2);
    guarded([&] {
        const char16_t* const pWhich = u"ACAD_DSTYLE_DIMFLIPARROW_WHICH_SYMBOL";
        const WzResBufPtr pChain = pDim->xData(WzString(pWhich));
        if (!pChain) return;
        if (const WzResBufPtr pValue = expectedPair(pChain.get(), 386, 1070))
        {
            const std::int16_t v = pValue->int16Value();
            // Bit 1 stands for the first arrow and bit 2 for the second: 3 flips both, 2 only the
            // second. Both are set explicitly, so a clear bit also turns a flip off.
            pDim->setFirstArrowFlipped((v & 1) != 0);
            pDim->setSecondArrowFlipped((v & 2) != 0);
        }
        removeEntry(pDim, pWhich);
        // The companion entry adds nothing to the flips and is dropped unread along with the one
        // that tells which arrows are meant.
        if (pDim->xData(WzString(u"ACAD_DSTYLE_DIMFLIPARROW_SYMBOL")))
            removeEntry(pDim, u"ACAD_DSTYLE_DIMFLIPARROW_SYMBOL");
    });
}

// --- save steps -----------------------------------------------------------------------------

void storeExtendedVariable(WzDbObject* pObject, WzDbDatabase* pDb, const char16_t* pApp,
                           std::initializer_list<std::pair<int, WzResBufPtr>> pairs)
{
    // Registration comes first because extended data needs a registered application name. The
    // database must not be null.
    pDb->registerAppName(WzString(pApp));
    const WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(pApp));
    WzResBufPtr pTail = pHead;
    for (const auto& [code, value] : pairs)
    {
        const WzResBufPtr pCode = WzResBuf::newInt16Buffer(1070, std::int16_t(code));
        // The items passed in are linked into the new chain, not copied, so each value should be a
        // buffer of its own. Pairs of 376 and 377 become 1001, 1070 (376), value, 1070 (377),
        // value.
        pTail->setNextBuffer(pCode.get());
        pCode->setNextBuffer(value.get());
        pTail = value;
    }
    // Replaces what the object held under this application name; other applications' data is not
    // involved.
    pObject->setXData(pHead.get());
}

WzResBufPtr textFillColourChunk(std::uint32_t colour)
{
    WzArray<std::uint8_t> bytes;
    // Six integers of four bytes make 24 bytes, each written lowest byte first. The colour is the
    // third, at offsets 8 to 11, where chunkColour reads it: 0x12345678 is stored as 78 56 34 12.
    for (std::uint32_t v : {24u, 1u, colour, 0u, 0u, 0u})
        for (int k = 0; k < 4; ++k) bytes.append(std::uint8_t(v >> (8 * k)));
    WzResBufPtr pBytes = WzResBuf::newBuffer(1004);
    pBytes->setBinaryChunkValue(bytes);
    return pBytes;
}

namespace
{
// Null when the dimension has no style or the style does not open. The save step then has nothing
// to compare with and writes the values out.
WzSmartPtr<WzDbDimStyleTableRecord> savedStyle(const WzDbDimension* pDim)
{
    WzDbObjectPtr pObject;
    const WzDbObjectId styleId = pDim->dimensionStyle();
    if (styleId.isNull() || styleId.openObject(pObject, WzDb::kForRead, false) != eOk)
        return WzSmartPtr<WzDbDimStyleTableRecord>();
    return tryCast<WzDbDimStyleTableRecord>(pObject.get());
}

WzResBufPtr flagItem(int value) { return WzResBuf::newInt16Buffer(1070, std::int16_t(value)); }

// Writes the handle as hexadecimal text; a null id becomes handle 0, so an unset linetype that
// differs from the style's is still recorded.
WzResBufPtr handleItem(const WzDbObjectId& id)
{
    return WzResBuf::newStringBuffer(1005, handleToHexText(id.isNull() ? 0 : id.handleRef().value()));
}
} // namespace

// Stores a 2007 property as an entry only where the dimension differs from its style, because an
// older reader still gets the rest from the style. Outside a database nothing is written, as there
// is no place to register the application names.
void saveDimensionExtendedVariables(WzDbDimension* pDim)
{
    WzDbDatabase* pDb = pDim->database();
    if (!pDb) return;
    const WzSmartPtr<WzDbDimStyleTableRecord> pStyle = savedStyle(pDim);
    const auto store = [&](const char16_t* pApp, int code, const WzResBufPtr& value) {
        storeExtendedVariable(pDim, pDb, pApp, {{code, value}});
    };
    if (!pStyle || pDim->getDimarcsym() != pStyle->dimarcsym())
        store(u"ACAD_DSTYLE_DIMARC_LENGTH_SYMBOL", 379, flagItem(pDim->getDimarcsym()));
    if (!pStyle || pDim->getDimjogang() != pStyle->dimjogang())
        store(u"ACAD_DSTYLE_DIMJOGGED_JOGANGLE_SYMBOL", 384, WzResBuf::newDoubleBuffer(1040, pDim->getDimjogang()));
    const std::int16_t fill = pDim->getDimtfill();
    const WzCmColor fillColour = pDim->getDimtfillclr();
    if (!pStyle || fill != pStyle->dimtfill() || !(fillColour == pStyle->dimtfillclr()))
    {
        // The colour goes along only with fill mode 2. For other modes the entry holds the mode
        // alone, and loading it then leaves the fill colour untouched.
        if (fill == 2)
            storeExtendedVariable(pDim, pDb, u"ACAD_DSTYLE_DIMTEXT_FILL",
                                  {{376, flagItem(fill)}, {377, textFillColourChunk(fillColour.color())}});
        else
            store(u"ACAD_DSTYLE_DIMTEXT_FILL", 376, flagItem(fill));
    }
    const bool fixedOn = pDim->getDimfxlon();
    // Written also when the dimension turns off what its style turns on, as 0; otherwise the
    // style's setting would come back on load.
    if (!pStyle || fixedOn != pStyle->dimfxlon())
        store(u"ACAD_DSTYLE_DIMEXT_ENABLED", 383, flagItem(fixedOn ? 1 : 0));
    // The length matters only while fixed-length extension lines are on.
    if (!pStyle || (fixedOn && pDim->getDimfxl() != pStyle->dimfxl()))
        store(u"ACAD_DSTYLE_DIMEXT_LENGTH", 378, WzResBuf::newDoubleBuffer(1040, pDim->getDimfxl()));
    if (!pStyle || pDim->getDimltype() != pStyle->dimltype())
        store(u"ACAD_DSTYLE_DIM_LINETYPE", 380, handleItem(pDim->getDimltype()));
    if (!pStyle || pDim->getDimltex1() != pStyle->dimltex1())
        store(u"ACAD_DSTYLE_DIM_EXT1_LINETYPE", 381, handleItem(pDim->getDimltex1()));
    if (!pStyle || pDim->getDimltex2() != pStyle->dimltex2())
        store(u"ACAD_DSTYLE_DIM_EXT2_LINETYPE", 382, handleItem(pDim->getDimltex2()));
    const auto* pImpl = static_cast<const WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDim));
    // Packs both flips into one number: 1 for the first arrow, 2 for the second, 3 for both, which
    // the load step unpacks with the same bits.
    const int flips = (pImpl->m_flipArrow1 ? 1 : 0) + (pImpl->m_flipArrow2 ? 2 : 0);
    // Without a flipped arrow neither of the two entries is written, and this has to stay the last
    // section because of the early return.
    if (flips == 0) return;
    store(u"ACAD_DSTYLE_DIMFLIPARROW_SYMBOL", 385, flagItem(0));
    store(u"ACAD_DSTYLE_DIMFLIPARROW_WHICH_SYMBOL", 386, flagItem(flips));
}
