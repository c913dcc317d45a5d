// The save-time conversion of a dimension for an older file: what the older
// format cannot hold goes where its readers look for it (named arrow
// overrides, DIMUNIT and DIMFIT, the 2007 properties in extended data, the
// strike-through and constraint round-trip records), the twin of the
// load-time conversion.

#include <cstdint>
#include <string>

#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/WzDbDimensionXData.h"
#include "database/dimensions/WzDimensionInfo.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/helpers/WzDbArrowheadBlocks.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
const WzString kRoundTripKey(u"ACAD_XREC_ROUNDTRIP");

WzDbDimensionImpl* savedImpl(const WzDbDimension* p)
{
    return static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(p));
}

// Arrows named by block handle become the older named overrides (5, 6, 7):
// the block's name without its leading "_", in upper case. One whose value
// is no handle stays as it is.
void nameArrowOverrides(WzDbDimension* pDim)
{
    const std::pair<int, int> arrows[] = {{342, 5}, {343, 6}, {344, 7}};
    for (const auto& [handleCode, nameCode] : arrows)
    {
        const WzResBufPtr pValue = getDimVarOverride(pDim, handleCode);
        if (!pValue || pValue->typeCode() != 1005) continue;
        const WzDbObjectId id = pDim->database()->objectIdForHandle(WzDbHandle(pValue->handleValue()), false);
        WzString name = arrowheadDisplayName(id);
        name.makeUpper();
        const WzResBufPtr pName = WzResBuf::newStringBuffer(1000, name);
        setDimVarOverride(pDim, nameCode, pName.get());
        removeDimVarOverride(pDim, handleCode);
    }
}

// DIMUNIT and DIMFIT, which older releases read instead of the variables
// that replaced them, when the dimension overrides one of those.
void writeLegacyUnitAndFit(WzDbDimension* pDim)
{
    WzDimensionInfo info;
    if (getDimVarOverride(pDim, 277) || getDimVarOverride(pDim, 276))
    {
        info.m_DIMLUNIT = pDim->getDimlunit();
        info.m_DIMFRAC = pDim->getDimfrac();
        const WzResBufPtr pUnit = WzResBuf::newInt16Buffer(1070, info.dimunit());
        setDimVarOverride(pDim, 270, pUnit.get());
    }
    if (getDimVarOverride(pDim, 279) || getDimVarOverride(pDim, 289))
    {
        info.m_DIMATFIT = pDim->getDimatfit();
        info.m_DIMTMOVE = pDim->getDimtmove();
        const WzResBufPtr pFit = WzResBuf::newInt16Buffer(1070, info.dimfit());
        setDimVarOverride(pDim, 287, pFit.get());
    }
}

// The text without strike-through codes ("\K" ... "\k"); an escaped
// backslash ("\\") followed by K or k is text and stays.
WzString withoutStrikeThrough(const WzString& text)
{
    std::u16string out;
    const char16_t* s = text.chars();
    const int n = text.getLength();
    for (int i = 0; i < n; ++i)
    {
        if (s[i] == u'\\' && i + 1 < n)
        {
            if (s[i + 1] == u'\\')
            {
                out += u"\\\\";
                ++i;
                continue;
            }
            if (s[i + 1] == u'K' || s[i + 1] == u'k')
            {
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return WzString(out.c_str());
}

void writeStrikeThroughRoundTrip(WzDbDimension* pDim)
{
    WzDbDimensionImpl* p = savedImpl(pDim);
    if (p->m_dimensionText.find(u"\\K") < 0) return;
    const WzString shortened = withoutStrikeThrough(p->m_dimensionText);
    if (shortened == p->m_dimensionText) return;
    pDim->requireWriteOpen();
    const WzDbXrecordPtr pXrecord = getOrCreateExtensionXrecord(pDim, kRoundTripKey, 1);
    if (!pXrecord) return;
    const WzResBufPtr pHead = WzResBuf::newStringBuffer(102, WzString(u"ACAD_STRIKETHROUGH_RT"));
    const WzResBufPtr pWeight = WzResBuf::newDoubleBuffer(40, dimensionTextWeight(shortened));
    const WzResBufPtr pText = WzResBuf::newStringBuffer(1, p->m_dimensionText);
    pHead->setNextBuffer(pWeight.get());
    pWeight->setNextBuffer(pText.get());
    pXrecord->setDataChain(pHead.get());
    p->m_dimensionText = shortened;
}

// An annotative dimension is saved at the current scale's size.
void writeCurrentScaleDimscale(WzDbDimension* pDim)
{
    const WzSmartPtr<WzDbObjectContextData> pData = savedImpl(pDim)->currentScaleContextData(pDim);
    if (!pData) return;
    const WzDbObjectContextPtr pContext = pData->context();
    const auto* pScale = dynamic_cast<const WzDbAnnotationScale*>(pContext.get());
    double ratio = 0.0;
    if (!pScale || pScale->scaleRatio(ratio) != eOk || !(ratio > 1e-10)) return;
    pDim->setDimscale(1.0 / ratio);
}

// A strike-through record written just before keeps its groups: the
// constraint's groups follow them in the one record, replacing any written
// by an earlier save.
void writeConstraintRoundTrip(WzDbDimension* pDim)
{
    const WzDbXrecordPtr pXrecord = getOrCreateExtensionXrecord(pDim, kRoundTripKey, 1);
    if (!pXrecord) return;
    const WzResBufPtr pHead = WzResBuf::newStringBuffer(102, WzString(u"ISDYNAMIC"));
    const WzResBufPtr pFlag = WzResBuf::newInt16Buffer(70, 1);
    pHead->setNextBuffer(pFlag.get());
    WzResBufPtr pChain = pXrecord->dataChain();
    if (pChain && pChain->typeCode() == 102 && pChain->stringValue() == WzString(u"ACAD_STRIKETHROUGH_RT"))
    {
        WzResBufPtr pLast = pChain;
        while (pLast->next() && pLast->next()->typeCode() != 102) pLast = pLast->next();
        pLast->setNextBuffer(pHead.get());
    }
    else
        pChain = pHead;
    pXrecord->setDataChain(pChain.get());
    pDim->setVisibility(1, true);
}
} // namespace

void WzDbDimensionImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    WzDbEntityImpl::decomposeForSave(pObject, format, version);
    auto* pDim = dynamic_cast<WzDbDimension*>(pObject);
    if (!pDim || !pDim->isDatabaseResident() || !pDim->database()) return;
    const bool constraint = isConstraintDimension(pDim);
    // An R12 record names its block: one that is missing is built now.
    if (format != 0 && before(version, WzDwgVersion::R13) && (m_dimBlockId.isNull() || m_dimBlockId.isErased()) &&
        !constraint)
        updateDimBlock(pDim, true);
    if (before(version, WzDwgVersion::R2000))
    {
        nameArrowOverrides(pDim);
        writeLegacyUnitAndFit(pDim);
        clearFlags(kGraphicsChanged);
    }
    if (since(version, WzDwgVersion::R2000) && before(version, WzDwgVersion::R2007))
    {
        saveDimensionExtendedVariables(pDim);
        clearFlags(kGraphicsChanged);
    }
    if (before(version, WzDwgVersion::R2013))
    {
        writeStrikeThroughRoundTrip(pDim);
        writeCurrentScaleDimscale(pDim);
        clearFlags(kGraphicsChanged);
    }
    if (before(version, WzDwgVersion::R2010) && constraint)
    {
        writeConstraintRoundTrip(pDim);
        clearFlags(kGraphicsChanged);
    }
}

void WzDbDimensionImpl::explodeOrDecomposeForSave(WzDbObject* pObject, int format, int version)
{
    auto* pDim = dynamic_cast<WzDbDimension*>(pObject);
    const bool older = before(version, WzDwgVersion::R13) || (format == 1 && before(version, WzDwgVersion::R2000));
    if (older && pDim && pDim->isDatabaseResident() && pDim->database())
    {
        // Nothing to keep when nothing can explode it: it is written as it is.
        static_cast<void>(explodeEntityIntoOwner(pDim, version));
        return;
    }
    WzDbDimensionImpl::decomposeForSave(pObject, format, version);
}
