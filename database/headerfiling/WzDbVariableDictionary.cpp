// The variable dictionary "AcDbVariableDictionary": header variables that a
// file format has no header slot for travel as text entries; after a read
// every value the database knows goes into its header variable.

#include "database/headerfiling/WzDbHeaderFiling.h"
#include "database/headerfiling/WzDbHeaderFilingImpl.h"

#include <cmath>
#include <string>

#include "database/annotation/WzDbAnnotationScaleState.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/header/WzSysVarErrors.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/summaryinfo/WzDbSummaryInfoImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/sysvars/WzSysVarHelpers.h"
#include "database/units/WzDbUnitsFormatter.h"
#include "runtime/WzDbHostAppServices.h"
#include "runtime/WzError.h"
#include "runtime/WzResBuf.h"

namespace
{
const char16_t* const kVariableDictionaryKey = u"AcDbVariableDictionary";
const char16_t* const kHeaderRoundTripKey = u"ACDBHEADERROUNDTRIPXREC";

enum class VarForm
{
    Int16,
    Int8,
    Flag,
    Real,
    Point,
    Text,
    TableStyle,
    MLeaderStyle,
    Scale,
    DetailViewStyle,
    SectionViewStyle,
    TransparencyText,
    ColorText,
    RawTransparency,
    LayerName,
};

struct VarRow
{
    const char16_t* name;
    const char16_t* key;
    VarForm form;
    bool bothPasses;
};

// Every variable in processing order.
constexpr VarRow kVarRows[] = {
    {u"CTABLESTYLE", u"CTABLESTYLE", VarForm::TableStyle, true},
    {u"CMLEADERSTYLE", u"CMLEADERSTYLE", VarForm::MLeaderStyle, true},
    {u"CANNOSCALE", u"CANNOSCALE", VarForm::Scale, true},
    {u"ANNOALLVISIBLE", u"ANNOALLVISIBLE", VarForm::Flag, true},
    {u"ANNOTATIVEDWG", u"ANNOTATIVEDWG", VarForm::Int8, true},
    {u"MSLTSCALE", u"MSLTSCALE", VarForm::Flag, true},
    {u"LAYEREVAL", u"LAYEREVAL", VarForm::Int16, true},
    {u"LAYERNOTIFY", u"LAYERNOTIFY", VarForm::Int16, true},
    {u"LIGHTINGUNITS", u"LIGHTINGUNITS", VarForm::Int16, true},
    {u"LIGHTSINBLOCKS", u"LIGHTSINBLOCKS", VarForm::Int16, true},
    {u"DBCSTATE", u"DBCSTATE", VarForm::Int16, false},
    {u"INTERSECTIONCOLOR", u"INTERSECTIONCOLOR", VarForm::Int16, false},
    {u"INTERSECTIONDISPLAY", u"INTERSECTIONDISPLAY", VarForm::Flag, false},
    {u"HALOGAP", u"HALOGAP", VarForm::Int16, false},
    // The legacy keys are renamed to these while the pass runs.
    {u"OBSCUREDCOLOR", u"OBSCUREDCOLOR", VarForm::Int16, false},
    {u"OBSCUREDLTYPE", u"OBSCUREDLTYPE", VarForm::Int16, false},
    {u"INDEXCTL", u"INDEXCTL", VarForm::Int16, false},
    {u"PROJECTNAME", u"PROJECTNAME", VarForm::Text, false},
    {u"SORTENTS", u"SORTENTS", VarForm::Int16, false},
    {u"DIMASSOC", u"DIMASSOC", VarForm::Int16, false},
    {u"HIDETEXT", u"HIDETEXT", VarForm::Flag, false},
    {u"DRAWORDERCTL", u"DRAWORDERCTL", VarForm::Int8, true},
    {u"HPINHERIT", u"HPINHERIT", VarForm::Flag, true},
    {u"HPORIGIN", u"HPORIGIN", VarForm::Point, true},
    {u"FIELDEVAL", u"FIELDEVAL", VarForm::Int16, true},
    {u"MSOLESCALE", u"MSOLESCALE", VarForm::Real, true},
    {u"UPDATETHUMBNAIL", u"UPDATETHUMBNAIL", VarForm::Int16, true},
    {u"PSOLWIDTH", u"PSOLWIDTH", VarForm::Real, false},
    {u"PSOLHEIGHT", u"PSOLHEIGHT", VarForm::Real, false},
    {u"DWFFRAME", u"DWFFRAME", VarForm::Int8, true},
    {u"DXEVAL", u"DXEVAL", VarForm::Int16, true},
    {u"GEOLATLONGFORMAT", u"GEOLATLONGFORMAT", VarForm::Int16, true},
    {u"GEOMARKERVISIBILITY", u"GEOMARKERVISIBILITY", VarForm::Int16, true},
    {u"PREVIEWTYPE", u"PREVIEWTYPE", VarForm::Int16, true},
    {u"EXPORTMODELSPACE", u"EXPORTMODELSPACE", VarForm::Int16, true},
    {u"EXPORTPAPERSPACE", u"EXPORTPAPERSPACE", VarForm::Int16, true},
    {u"EXPORTPAGESETUP", u"EXPORTPAGESETUP", VarForm::Int16, true},
    {u"FRAME", u"FRAME", VarForm::Int16, true},
    {u"PDFFRAME", u"PDFFRAME", VarForm::Int16, true},
    {u"XCLIPFRAME", u"XCLIPFRAME", VarForm::Int16, true},
    {u"MESHTYPE", u"MESHTYPE", VarForm::Int16, true},
    {u"SKYSTATUS", u"SKYSTATUS", VarForm::Int16, true},
    {u"HPLAYER", u"HPLAYER", VarForm::Text, true},
    {u"MIRRHATCH", u"MIRRHATCH", VarForm::Int16, true},
    {u"HPTRANSPARENCY", u"HPTRANSPARENCY", VarForm::TransparencyText, true},
    {u"HPCOLOR", u"HPCOLOR", VarForm::ColorText, true},
    {u"HPBACKGROUNDCOLOR", u"HPBACKGROUNDCOLOR", VarForm::ColorText, true},
    {u"CETRANSPARENCY", u"CETRANSPARENCY", VarForm::RawTransparency, true},
    {u"CVIEWDETAILSTYLE", u"CVIEWDETAILSTYLE", VarForm::DetailViewStyle, true},
    {u"CVIEWSECTIONSTYLE", u"CVIEWSECTIONSTYLE", VarForm::SectionViewStyle, true},
    {u"WIPEOUTFRAME", u"WIPEOUTFRAME", VarForm::Int16, true},
    {u"POINTCLOUDCLIPFRAME", u"POINTCLOUDCLIPFRAME", VarForm::Int16, true},
    {u"MLEADERSCALE", u"MLEADERSCALE", VarForm::Real, true},
    {u"VIEWUPDATEAUTO", u"VIEWUPDATEAUTO", VarForm::Int16, true},
    {u"VSACURVATUREHIGH", u"VSACURVATUREHIGH", VarForm::Real, true},
    {u"VSACURVATURELOW", u"VSACURVATURELOW", VarForm::Real, true},
    {u"VSACURVATURETYPE", u"VSACURVATURETYPE", VarForm::Int16, true},
    {u"VSADRAFTANGLEHIGH", u"VSADRAFTANGLEHIGH", VarForm::Real, true},
    {u"VSADRAFTANGLELOW", u"VSADRAFTANGLELOW", VarForm::Real, true},
    {u"VSAZEBRACOLOR1", u"VSAZEBRACOLOR1", VarForm::Text, true},
    {u"VSAZEBRACOLOR2", u"VSAZEBRACOLOR2", VarForm::Text, true},
    {u"VSAZEBRADIRECTION", u"VSAZEBRADIRECTION", VarForm::Int16, true},
    {u"VSAZEBRASIZE", u"VSAZEBRASIZE", VarForm::Int16, true},
    {u"VSAZEBRATYPE", u"VSAZEBRATYPE", VarForm::Int16, true},
    {u"GEOMARKPOSITIONSIZE", u"GEOMARKPOSITIONSIZE", VarForm::Real, true},
    {u"POINTCLOUDPOINTSIZE", u"POINTCLOUDPOINTSIZE", VarForm::Int16, true},
    {u"DIMLAYER", u"DIMLAYER", VarForm::LayerName, true},
    {u"SECTIONOFFSETINC", u"SECTIONOFFSETINC", VarForm::Real, true},
    {u"SECTIONTHICKNESSINC", u"SECTIONTHICKNESSINC", VarForm::Real, true},
    {u"XREFOVERRIDE", u"XREFOVERRIDE", VarForm::Int16, true},
    {u"CENTERCROSSGAP", u"CENTERCROSSGAP", VarForm::Text, true},
    {u"CENTERCROSSSIZE", u"CENTERCROSSSIZE", VarForm::Text, true},
    {u"CENTEREXE", u"CENTEREXE", VarForm::Real, true},
    {u"CENTERLAYER", u"CENTERLAYER", VarForm::Text, true},
    {u"CENTERLTSCALE", u"CENTERLTSCALE", VarForm::Real, true},
    {u"CENTERLTYPE", u"CENTERLTYPE", VarForm::Text, true},
    {u"CENTERLTYPEFILE", u"CENTERLTYPEFILE", VarForm::Text, true},
    {u"CENTERMARKEXE", u"CENTERMARKEXE", VarForm::Flag, true},
};

// The typed setter of a variable of a plain form.
template <class In>
struct VarAccess
{
    void (WzDbDatabase::*set)(In) = nullptr;
};
using Int16Access = VarAccess<std::int16_t>;
using ByteAccess = VarAccess<std::uint8_t>;
using RealAccess = VarAccess<double>;
using TextAccess = VarAccess<const WzString&>;

// The variables of each plain form, by the name of their typed accessors.
#define WZ_VD_INT16_VARS(X)                                                                                          \
    X(LAYEREVAL) X(LAYERNOTIFY) X(LIGHTINGUNITS) X(LIGHTSINBLOCKS) X(DBCSTATE) X(INTERSECTIONCOLOR) X(HALOGAP)        \
    X(OBSCUREDCOLOR) X(OBSCUREDLTYPE) X(INDEXCTL) X(SORTENTS) X(DIMASSOC) X(FIELDEVAL) X(UPDATETHUMBNAIL) X(DXEVAL) \
    X(GEOLATLONGFORMAT) X(GEOMARKERVISIBILITY) X(PREVIEWTYPE) X(EXPORTMODELSPACE) X(EXPORTPAPERSPACE)             \
    X(EXPORTPAGESETUP) X(FRAME) X(PDFFRAME) X(XCLIPFRAME) X(MESHTYPE) X(SKYSTATUS) X(MIRRHATCH) X(WIPEOUTFRAME)    \
    X(POINTCLOUDCLIPFRAME) X(VIEWUPDATEAUTO) X(VSACURVATURETYPE) X(VSAZEBRADIRECTION) X(VSAZEBRASIZE)             \
    X(VSAZEBRATYPE) X(POINTCLOUDPOINTSIZE) X(XREFOVERRIDE)
#define WZ_VD_BYTE_VARS(X)                                                                                \
    X(ANNOALLVISIBLE) X(ANNOTATIVEDWG) X(MSLTSCALE) X(INTERSECTIONDISPLAY) X(HIDETEXT) X(DRAWORDERCTL) \
    X(HPINHERIT) X(DWFFRAME) X(CENTERMARKEXE)
#define WZ_VD_REAL_VARS(X)                                                                                   \
    X(MSOLESCALE) X(PSOLWIDTH) X(PSOLHEIGHT) X(MLEADERSCALE) X(VSACURVATUREHIGH) X(VSACURVATURELOW)        \
    X(VSADRAFTANGLEHIGH) X(VSADRAFTANGLELOW) X(GEOMARKPOSITIONSIZE) X(SECTIONOFFSETINC) X(SECTIONTHICKNESSINC) \
    X(CENTEREXE) X(CENTERLTSCALE)
#define WZ_VD_TEXT_VARS(X)                                                                                    \
    X(PROJECTNAME) X(HPLAYER) X(VSAZEBRACOLOR1) X(VSAZEBRACOLOR2) X(CENTERCROSSGAP) X(CENTERCROSSSIZE) \
    X(CENTERLAYER) X(CENTERLTYPE) X(CENTERLTYPEFILE)

// The setter of a variable of that form, by name; 4 "Not applicable"
// for a name the form does not know.
template <class Access>
Access accessOf(const WzString& name);

#define WZ_VD_ACCESS(NAME) \
    if (name == WzString(u## #NAME)) return {&WzDbDatabase::set##NAME};
#define WZ_VD_ACCESS_OF(ACCESS, LIST)                 \
    template <>                                       \
    ACCESS accessOf<ACCESS>(const WzString& name)     \
    {                                                 \
        LIST(WZ_VD_ACCESS)                            \
        throw WzError(eNotApplicable);                \
    }
WZ_VD_ACCESS_OF(Int16Access, WZ_VD_INT16_VARS)
WZ_VD_ACCESS_OF(ByteAccess, WZ_VD_BYTE_VARS)
WZ_VD_ACCESS_OF(RealAccess, WZ_VD_REAL_VARS)
WZ_VD_ACCESS_OF(TextAccess, WZ_VD_TEXT_VARS)
#undef WZ_VD_ACCESS_OF
#undef WZ_VD_ACCESS

// The id of the entry of a style dictionary; the empty name gives the
// default entry (null when there is none). An unknown name is 5.
WzDbObjectId styleByName(const WzDbObjectId& dictionaryId, const WzString& name, const char16_t* defaultName)
{
    if (dictionaryId.isNull()) throw WzError(eInvalidInput);
    const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(dictionaryId.openOrThrow(WzDb::kForRead).get());
    if (name.isEmpty()) return pDict->getAt(WzString(defaultName));
    WzResBufPtr pBuffer = WzResBuf::newStringBuffer(5005, name);
    resolveDictionaryEntry(dictionaryId, pBuffer.get(), 1, nullptr);
    return pBuffer->objectId(dictionaryId.database());
}

// The id of a layer by name; "" and "." are no layer. An unknown name is 5.
WzDbObjectId layerByName(WzDbDatabase* pDb, const WzString& name)
{
    if (name.isEmpty() || name == WzString(u".")) return WzDbObjectId();
    const WzSmartPtr<WzDbSymbolTable> pTable = checkedCast<WzDbSymbolTable>(pDb->layerTableId().openOrThrow(WzDb::kForRead).get());
    const WzDbObjectId id = pTable->getAt(name);
    if (id.isNull()) throw WzError(eInvalidInput);
    return id;
}

// Transfers one entry. A value the form cannot read, or the setter refuses,
// throws; an empty value of a number form changes nothing.
void transferVariable(WzDbDatabase* pDb, const VarRow& row, WzDbDictionaryVar* pVar)
{
    const WzString name(row.name);
    const WzString text = pVar->value();
    switch (row.form)
    {
    case VarForm::Int16:
    {
        int v = 0;
        if (!pVar->valueAsInt(v)) return;
        (pDb->*accessOf<Int16Access>(name).set)(std::int16_t(v));
        return;
    }
    case VarForm::Int8:
    {
        int v = 0;
        if (!pVar->valueAsInt(v)) return;
        (pDb->*accessOf<ByteAccess>(name).set)(std::uint8_t(v));
        return;
    }
    case VarForm::Flag:
    {
        bool v = false;
        if (!pVar->valueAsBool(v)) return;
        (pDb->*accessOf<ByteAccess>(name).set)(v ? 1 : 0);
        return;
    }
    case VarForm::Real:
    {
        double v = 0.0;
        if (!pVar->valueAsDouble(v)) return;
        (pDb->*accessOf<RealAccess>(name).set)(v);
        return;
    }
    case VarForm::Point:
    {
        double x = 0.0, y = 0.0;
        if (!pVar->valueAsPoint2d(x, y)) return;
        pDb->setHPORIGIN(WzGePoint2d(x, y));
        return;
    }
    case VarForm::Text:
        (pDb->*accessOf<TextAccess>(name).set)(text);
        return;
    case VarForm::TableStyle:
        pDb->setCTABLESTYLE(styleByName(pDb->tableStyleDictionaryId(true), text, u"Standard"));
        return;
    case VarForm::MLeaderStyle:
        pDb->setCMLEADERSTYLE(styleByName(pDb->mleaderStyleDictionaryId(true), text, u"Standard"));
        return;
    case VarForm::Scale:
    {
        const WzResBufPtr pBuffer = WzResBuf::newStringBuffer(5005, text);
        cannoscaleSetter(pDb, pBuffer.get());
        return;
    }
    case VarForm::DetailViewStyle:
    case VarForm::SectionViewStyle:
    {
        const bool detail = row.form == VarForm::DetailViewStyle;
        const WzDbObjectId dictId =
            detail ? pDb->detailViewStyleDictionaryId(true) : pDb->sectionViewStyleDictionaryId(true);
        const char16_t* defaultName = pDb->getMEASUREMENT() == 1 ? u"Metric50" : u"Imperial24";
        const WzDbObjectId id = styleByName(dictId, text, defaultName);
        // The view style classes are not built: without a default style to
        // name the variable stays as read.
        if (id.isNull()) return;
        if (detail) pDb->setCVIEWDETAILSTYLE(id);
        else pDb->setCVIEWSECTIONSTYLE(id);
        return;
    }
    case VarForm::TransparencyText:
        pDb->setHPTRANSPARENCY(transparencyFromText(text));
        return;
    case VarForm::ColorText:
    {
        const WzCmColor color = parseColorText(text);
        if (name == WzString(u"HPCOLOR")) pDb->setHPCOLOR(color);
        else pDb->setHPBACKGROUNDCOLOR(color);
        return;
    }
    case VarForm::RawTransparency:
    {
        int v = 0;
        if (!pVar->valueAsInt(v)) return;
        pDb->setCETRANSPARENCY(std::uint32_t(v));
        return;
    }
    case VarForm::LayerName:
        pDb->setDIMLAYER(layerByName(pDb, text));
        return;
    }
}

// The variable dictionary opened for write; null when absent. Older data
// never fails a read: another object under the key is reported and skipped.
WzDbDictionaryPtr openVariableDictionary(WzDbDatabase* pDb, WzDbDictionary* pNamed)
{
    const WzDbObjectId id = pNamed->getAt(WzString(kVariableDictionaryKey));
    if (id.isNull()) return nullptr;
    const WzDbObjectPtr pObject = id.open(WzDb::kForWrite);
    if (!pObject) return nullptr;
    WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pObject.get());
    if (!pDict) pDb->reportInvalidDictionaryVar(WzString(kVariableDictionaryKey), nullptr);
    return pDict;
}

void transferVariables(WzDbDatabase* pDb, WzDbDictionary* pVars, bool r15)
{
    for (const VarRow& row : kVarRows)
    {
        if (!r15 && !row.bothPasses) continue;
        const WzDbObjectPtr pObject = pVars->openAt(WzString(row.key), WzDb::kForWrite);
        if (!pObject) continue;
        auto* pVar = dynamic_cast<WzDbDictionaryVar*>(pObject.get());
        if (!pVar)
        {
            // Another object under a variable's key: reported, left in place.
            pDb->reportInvalidDictionaryVar(WzString(row.name), nullptr);
            continue;
        }
        try
        {
            transferVariable(pDb, row, pVar);
        }
        catch (const WzError&)
        {
            pDb->reportInvalidDictionaryVar(WzString(row.name), pVar);
        }
    }
}

// The colour or material dictionary that an older save kept as a reference
// in the header round-trip dictionary, made again under its own key. False
// when the record was bad and is kept.
bool restoreKeptDictionary(WzDbDatabase* pDb, WzDbDictionary* pNamed, WzDbDictionary* pRoundTrip,
                           const char16_t* namedKey, const char16_t* recordKey)
{
    if (pNamed->has(WzString(namedKey))) return true;
    const WzDbObjectPtr pObject = pRoundTrip->openAt(WzString(recordKey), WzDb::kForWrite);
    auto* pXrecord = dynamic_cast<WzDbXrecord*>(pObject.get());
    if (!pXrecord) return true;
    WzResult status = 0;
    const WzResBufPtr pChain = pXrecord->dataChain(&status);
    const int kind = pChain ? dxfValueTypeOfGroupCode(pChain->typeCode()) : 0;
    const std::uint64_t handle = kind >= 12 && kind <= 17 ? pChain->handleValue() : 0;
    // Without a reference, or naming a handle in use, the record is reported
    // and kept.
    if (handle == 0 || !pDb->objectIdForHandle(WzDbHandle(handle), false).isNull())
    {
        pDb->reportInvalidDictionaryVar(WzString(recordKey), nullptr);
        return false;
    }
    WzDbDictionaryPtr pDict = WzDbDictionary::createObject();
    WzDbHandle wanted(handle);
    pDb->addObject(pDict.get(), pNamed->objectId(), &wanted);
    pNamed->setAt(WzString(namedKey), pDict.get());
    pRoundTrip->removeByKey(WzString(recordKey));
    pXrecord->erase(true);
    return true;
}
} // namespace

void WzDbDatabase::reportInvalidDictionaryVar(const WzString& name, WzDbObject* pEntry)
{
    WzDbAuditInfo* pAudit = headerFilingAudit(this);
    if (pAudit)
    {
        pAudit->errorsFound(1);
        pAudit->reportError(auditMessage(this, eDatabaseHeader), formatMessageArgs(eSystemVariable, name.chars()),
                            auditMessage(this, eInvalid), auditMessage(this, eIgnored));
        if (!pAudit->fixErrors()) return;
        if (pEntry && pEntry->isWriteEnabled()) pEntry->erase(true);
        pAudit->errorsFixed(1);
        return;
    }
    if (WzDbHostAppServices* pServices = appServices())
        pServices->warning(WzError_InvalidSysvarValue(name).description());
    if (pEntry && pEntry->isWriteEnabled()) pEntry->erase(true);
}

void WzDbDatabase::readVariableDictionaryR15()
{
    const WzDbDictionaryPtr pNamed = openNamedObjectsForFiling(this);
    if (!pNamed)
    {
        loadDwgPropsXrecord(this);
        return;
    }
    if (const WzDbDictionaryPtr pVars = openVariableDictionary(this, pNamed.get()))
    {
        pVars->rename(WzString(u"OBSCOLOR"), WzString(u"OBSCUREDCOLOR"));
        pVars->rename(WzString(u"OBSLTYPE"), WzString(u"OBSCUREDLTYPE"));
        if (const WzDbObjectPtr pObject = pVars->openAt(WzString(u"INDEXCTL"), WzDb::kForWrite))
        {
            if (auto* pIndex = dynamic_cast<WzDbDictionaryVar*>(pObject.get()))
            {
                int v = 0;
                if (!pIndex->valueAsInt(v)) v = 0;
                pIndex->setValue(v & 3);
            }
        }
        transferVariables(this, pVars.get(), true);
        pVars->rename(WzString(u"OBSCUREDCOLOR"), WzString(u"OBSCOLOR"));
        pVars->rename(WzString(u"OBSCUREDLTYPE"), WzString(u"OBSLTYPE"));
        for (const char16_t* key : {u"PSOLHEIGHT", u"PSOLWIDTH", u"CANNOSCALE"}) pVars->removeByKey(WzString(key));
    }
    const WzDbObjectId rtId = pNamed->getAt(WzString(kHeaderRoundTripKey));
    if (const WzDbObjectPtr pObject = rtId.isNull() ? WzDbObjectPtr() : rtId.open(WzDb::kForWrite))
    {
        if (auto* pRoundTrip = dynamic_cast<WzDbDictionary*>(pObject.get()))
        {
            int keptRecords = 0;
            keptRecords += !restoreKeptDictionary(this, pNamed.get(), pRoundTrip, u"ACAD_COLOR", u"COLORDICT");
            keptRecords += !restoreKeptDictionary(this, pNamed.get(), pRoundTrip, u"ACAD_MATERIAL", u"MATERIALDICT");
            // A colour or material record reported as bad keeps the dictionary.
            if (keptRecords == 0) pRoundTrip->erase(true);
        }
    }
    loadDwgPropsXrecord(this);
}

void WzDbDatabase::readVariableDictionaryR18()
{
    const WzDbDictionaryPtr pNamed = openNamedObjectsForFiling(this);
    if (pNamed)
        if (const WzDbDictionaryPtr pVars = openVariableDictionary(this, pNamed.get()))
            transferVariables(this, pVars.get(), false);
    takeTextSizeFromStyle(this);
}

// --- entries the version conversion writes ------------------------------------------

WzDbDictionaryVarPtr openDictionaryVar(WzDbDatabase* pDb, WzDbDictionaryPtr& pVars, const WzString& name, int mode)
{
    if (!pDb) throw WzError(eNullObjectPointer);
    if (!pVars)
    {
        if (mode != WzDb::kForWrite) return nullptr;
        const WzDbDictionaryPtr pNamed =
            checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead).get());
        const WzDbObjectId id = pNamed->getAt(WzString(kVariableDictionaryKey));
        if (!id.isNull()) pVars = checkedCast<WzDbDictionary>(id.openOrThrow(WzDb::kForWrite).get());
        else
        {
            pNamed->upgradeOpen();
            pVars = WzDbDictionary::createObject();
            pNamed->setAt(WzString(kVariableDictionaryKey), pVars.get());
        }
    }
    if (const WzDbObjectPtr pEntry = pVars->openAt(name, mode)) return checkedCast<WzDbDictionaryVar>(pEntry.get());
    if (mode != WzDb::kForWrite) return nullptr;
    pVars->upgradeOpen();
    const WzDbDictionaryVarPtr pVar = WzDbDictionaryVar::createInstance();
    pVars->setAt(name, pVar.get());
    return pVar;
}

namespace
{
// The value the entry holds in the form of T (the default when it is absent
// or holds no value), and the entry itself.
bool readStored(const WzDbDictionaryVar* pVar, WzString& value) { return value = pVar->value(), true; }
bool readStored(const WzDbDictionaryVar* pVar, bool& value) { return pVar->valueAsBool(value); }

template <class T>
void writeDictionaryVarOf(WzDbDatabase* pDb, WzDbDictionaryPtr& pVars, const WzString& name, const T& value,
                          const T& defaultValue)
{
    T stored = defaultValue;
    WzDbDictionaryVarPtr pVar = openDictionaryVar(pDb, pVars, name, WzDb::kForRead);
    if (pVar && !readStored(pVar.get(), stored)) stored = defaultValue;
    if (value == stored) return;
    if (pVar)
    {
        const WzResult upgraded = pVar->upgradeOpen();
        if (upgraded != eOk) throw WzError(upgraded);
    }
    else
        pVar = openDictionaryVar(pDb, pVars, name, WzDb::kForWrite);
    pVar->setValue(value);
}
} // namespace

void writeDictionaryVar(WzDbDatabase* pDb, WzDbDictionaryPtr& pVars, const WzString& name, const WzString& value,
                        const WzString& defaultValue)
{
    writeDictionaryVarOf(pDb, pVars, name, value, defaultValue);
}

void writeDictionaryVar(WzDbDatabase* pDb, WzDbDictionaryPtr& pVars, const WzString& name, bool value,
                        bool defaultValue)
{
    writeDictionaryVarOf(pDb, pVars, name, value, defaultValue);
}
