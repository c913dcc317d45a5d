// The variable dictionary "AcDbVariableDictionary": header variables that a
// file format has no header slot for travel as text entries; after a read
// every value the database knows goes into its header variable.

#include "database/headerfiling/WzDbHeaderFiling.h"
#include "database/headerfiling/WzDbHeaderFilingImpl.h"

#include <charconv>
#include <cmath>
#include <string>

#include "database/annotation/WzDbAnnotationScaleState.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/header/WzSysVarErrors.h"
#include "database/objects/WzDbDetailViewStyle.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbSectionViewStyle.h"
#include "database/objects/WzDbViewStyleDefaults.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/summaryinfo/WzDbSummaryInfoImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/sysvars/WzSysVarHelpers.h"
#include "database/units/WzDbUnitsFormatter.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Key in the named-objects dictionary under which both the read passes and the save look for the
// text entries.
const char16_t* const kVariableDictionaryKey = u"AcDbVariableDictionary";
// Key of a second dictionary beside it, which holds the COLORDICT and MATERIALDICT records between
// a save and the next load.
const char16_t* const kHeaderRoundTripKey = u"ACDBHEADERROUNDTRIPXREC";

// Selects how an entry is converted, in transferVariable when reading and in writeVariableOf when
// saving. A new form needs a case in both switches, because neither has a default branch and an
// unhandled form would pass silently.
enum class VarForm
{
    Int16,
    Int8,
    // Stored as a boolean but held in the database as a byte, so Flag variables belong in the byte
    // list together with the Int8 ones.
    Flag,
    Real,
    Point,
    Text,
    TableStyle,
    MLeaderStyle,
    // Handled only on reading; writeVariableDictionary skips it and writeVariableOf returns at
    // once.
    Scale,
    DetailViewStyle,
    SectionViewStyle,
    TransparencyText,
    ColorText,
    // The colour-like 32-bit value travels as a signed decimal number, without the text conversion
    // that TransparencyText uses.
    RawTransparency,
    LayerName,
};

// One variable of the dictionary. The order of the rows is the order of processing in each pass.
struct VarRow
{
    // Selects the typed accessor by comparison with the X-macro lists below. A plain-form row
    // whose name is absent from the list of its form compiles, but throws eNotApplicable when it
    // is processed.
    const char16_t* name;
    // The key of the entry in the dictionary, kept apart from the name so that the two could
    // differ; in this table they are equal in each row.
    const char16_t* key;
    VarForm form;
    // False rows, such as HALOGAP or SORTENTS, are read by the R15 pass alone. True rows are read
    // by both passes and are also the ones that removeVariableDictionaryEntries deletes.
    bool bothPasses;
    // The value an absent entry stands for when writing, in the entry's text
    // form; nullptr for CANNOSCALE, which the conversion writes itself.
    const char16_t* defaultText;
};

// Every variable in processing order.
constexpr VarRow kVarRows[] = {
    {u"CTABLESTYLE", u"CTABLESTYLE", VarForm::TableStyle, true, u""},
    {u"CMLEADERSTYLE", u"CMLEADERSTYLE", VarForm::MLeaderStyle, true, u""},
    {u"CANNOSCALE", u"CANNOSCALE", VarForm::Scale, true, nullptr},
    {u"ANNOALLVISIBLE", u"ANNOALLVISIBLE", VarForm::Flag, true, u"1"},
    {u"ANNOTATIVEDWG", u"ANNOTATIVEDWG", VarForm::Int8, true, u"0"},
    {u"MSLTSCALE", u"MSLTSCALE", VarForm::Flag, true, u"1"},
    {u"LAYEREVAL", u"LAYEREVAL", VarForm::Int16, true, u"1"},
    {u"LAYERNOTIFY", u"LAYERNOTIFY", VarForm::Int16, true, u"15"},
    {u"LIGHTINGUNITS", u"LIGHTINGUNITS", VarForm::Int16, true, u"2"},
    {u"LIGHTSINBLOCKS", u"LIGHTSINBLOCKS", VarForm::Int16, true, u"1"},
    {u"DBCSTATE", u"DBCSTATE", VarForm::Int16, false, u"0"},
    {u"INTERSECTIONCOLOR", u"INTERSECTIONCOLOR", VarForm::Int16, false, u"257"},
    {u"INTERSECTIONDISPLAY", u"INTERSECTIONDISPLAY", VarForm::Flag, false, u"0"},
    {u"HALOGAP", u"HALOGAP", VarForm::Int16, false, u"0"},
    // The legacy keys are renamed to these while the pass runs.
    {u"OBSCUREDCOLOR", u"OBSCUREDCOLOR", VarForm::Int16, false, u"257"},
    {u"OBSCUREDLTYPE", u"OBSCUREDLTYPE", VarForm::Int16, false, u"0"},
    {u"INDEXCTL", u"INDEXCTL", VarForm::Int16, false, u"0"},
    {u"PROJECTNAME", u"PROJECTNAME", VarForm::Text, false, u""},
    {u"SORTENTS", u"SORTENTS", VarForm::Int16, false, u"127"},
    {u"DIMASSOC", u"DIMASSOC", VarForm::Int16, false, u"2"},
    {u"HIDETEXT", u"HIDETEXT", VarForm::Flag, false, u"1"},
    {u"DRAWORDERCTL", u"DRAWORDERCTL", VarForm::Int8, true, u"3"},
    {u"HPINHERIT", u"HPINHERIT", VarForm::Flag, true, u"0"},
    {u"HPORIGIN", u"HPORIGIN", VarForm::Point, true, u"0;0"},
    {u"FIELDEVAL", u"FIELDEVAL", VarForm::Int16, true, u"31"},
    {u"MSOLESCALE", u"MSOLESCALE", VarForm::Real, true, u"1.0"},
    {u"UPDATETHUMBNAIL", u"UPDATETHUMBNAIL", VarForm::Int16, true, u"15"},
    {u"PSOLWIDTH", u"PSOLWIDTH", VarForm::Real, false, u"0.25"},
    {u"PSOLHEIGHT", u"PSOLHEIGHT", VarForm::Real, false, u"4.0"},
    {u"DWFFRAME", u"DWFFRAME", VarForm::Int8, true, u"2"},
    {u"DXEVAL", u"DXEVAL", VarForm::Int16, true, u"12"},
    {u"GEOLATLONGFORMAT", u"GEOLATLONGFORMAT", VarForm::Int16, true, u"1"},
    {u"GEOMARKERVISIBILITY", u"GEOMARKERVISIBILITY", VarForm::Int16, true, u"1"},
    {u"PREVIEWTYPE", u"PREVIEWTYPE", VarForm::Int16, true, u"0"},
    {u"EXPORTMODELSPACE", u"EXPORTMODELSPACE", VarForm::Int16, true, u"0"},
    {u"EXPORTPAPERSPACE", u"EXPORTPAPERSPACE", VarForm::Int16, true, u"0"},
    {u"EXPORTPAGESETUP", u"EXPORTPAGESETUP", VarForm::Int16, true, u"0"},
    {u"FRAME", u"FRAME", VarForm::Int16, true, u"3"},
    {u"PDFFRAME", u"PDFFRAME", VarForm::Int16, true, u"1"},
    {u"XCLIPFRAME", u"XCLIPFRAME", VarForm::Int16, true, u"2"},
    {u"MESHTYPE", u"MESHTYPE", VarForm::Int16, true, u"1"},
    {u"SKYSTATUS", u"SKYSTATUS", VarForm::Int16, true, u"0"},
    {u"HPLAYER", u"HPLAYER", VarForm::Text, true, u"."},
    {u"MIRRHATCH", u"MIRRHATCH", VarForm::Int16, true, u"0"},
    {u"HPTRANSPARENCY", u"HPTRANSPARENCY", VarForm::TransparencyText, true, u"."},
    {u"HPCOLOR", u"HPCOLOR", VarForm::ColorText, true, u"NONE"},
    {u"HPBACKGROUNDCOLOR", u"HPBACKGROUNDCOLOR", VarForm::ColorText, true, u"NONE"},
    {u"CETRANSPARENCY", u"CETRANSPARENCY", VarForm::RawTransparency, true, u"0"},
    {u"CVIEWDETAILSTYLE", u"CVIEWDETAILSTYLE", VarForm::DetailViewStyle, true, u""},
    {u"CVIEWSECTIONSTYLE", u"CVIEWSECTIONSTYLE", VarForm::SectionViewStyle, true, u""},
    {u"WIPEOUTFRAME", u"WIPEOUTFRAME", VarForm::Int16, true, u"1"},
    {u"POINTCLOUDCLIPFRAME", u"POINTCLOUDCLIPFRAME", VarForm::Int16, true, u"2"},
    {u"MLEADERSCALE", u"MLEADERSCALE", VarForm::Real, true, u"1.0"},
    {u"VIEWUPDATEAUTO", u"VIEWUPDATEAUTO", VarForm::Int16, true, u"1"},
    {u"VSACURVATUREHIGH", u"VSACURVATUREHIGH", VarForm::Real, true, u"1.0"},
    {u"VSACURVATURELOW", u"VSACURVATURELOW", VarForm::Real, true, u"-1.0"},
    {u"VSACURVATURETYPE", u"VSACURVATURETYPE", VarForm::Int16, true, u"0"},
    {u"VSADRAFTANGLEHIGH", u"VSADRAFTANGLEHIGH", VarForm::Real, true, u"3.0"},
    {u"VSADRAFTANGLELOW", u"VSADRAFTANGLELOW", VarForm::Real, true, u"-3.0"},
    {u"VSAZEBRACOLOR1", u"VSAZEBRACOLOR1", VarForm::Text, true, u"RGB:255,255,255"},
    {u"VSAZEBRACOLOR2", u"VSAZEBRACOLOR2", VarForm::Text, true, u"RGB:0,0,0"},
    {u"VSAZEBRADIRECTION", u"VSAZEBRADIRECTION", VarForm::Int16, true, u"90"},
    {u"VSAZEBRASIZE", u"VSAZEBRASIZE", VarForm::Int16, true, u"45"},
    {u"VSAZEBRATYPE", u"VSAZEBRATYPE", VarForm::Int16, true, u"1"},
    {u"GEOMARKPOSITIONSIZE", u"GEOMARKPOSITIONSIZE", VarForm::Real, true, u"1.0"},
    {u"POINTCLOUDPOINTSIZE", u"POINTCLOUDPOINTSIZE", VarForm::Int16, true, u"2"},
    {u"DIMLAYER", u"DIMLAYER", VarForm::LayerName, true, u"."},
    {u"SECTIONOFFSETINC", u"SECTIONOFFSETINC", VarForm::Real, true, u"6.0"},
    {u"SECTIONTHICKNESSINC", u"SECTIONTHICKNESSINC", VarForm::Real, true, u"1.0"},
    {u"XREFOVERRIDE", u"XREFOVERRIDE", VarForm::Int16, true, u"0"},
    {u"CENTERCROSSGAP", u"CENTERCROSSGAP", VarForm::Text, true, u"0.05x"},
    {u"CENTERCROSSSIZE", u"CENTERCROSSSIZE", VarForm::Text, true, u"0.1x"},
    {u"CENTEREXE", u"CENTEREXE", VarForm::Real, true, u"0.12"},
    {u"CENTERLAYER", u"CENTERLAYER", VarForm::Text, true, u"."},
    {u"CENTERLTSCALE", u"CENTERLTSCALE", VarForm::Real, true, u"1.0"},
    {u"CENTERLTYPE", u"CENTERLTYPE", VarForm::Text, true, u"CENTER2"},
    {u"CENTERLTYPEFILE", u"CENTERLTYPEFILE", VarForm::Text, true, u"acad.lin"},
    {u"CENTERMARKEXE", u"CENTERMARKEXE", VarForm::Flag, true, u"1"},
};

// The typed setter of a variable of a plain form.
template <class In>
struct VarAccess
{
    // The parameter type is part of the pointer type, so taking the address picks the matching
    // setter, and a setter with another signature stops the build.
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
// Serves both the Int8 and the Flag rows: ANNOTATIVEDWG is read as a number and ANNOALLVISIBLE as
// a boolean, yet both end in a setter that takes a byte.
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

// For LAYEREVAL this becomes a comparison with u"LAYEREVAL" that returns the address of
// setLAYEREVAL. Each list entry must therefore match the row name and the accessor suffix letter
// for letter.
#define WZ_VD_ACCESS(NAME) \
    if (name == WzString(u## #NAME)) return {&WzDbDatabase::set##NAME};
// Builds one specialization of accessOf, a chain of comparisons over the list that throws when
// none matches. The general template has no body, so every access type in use needs a line below.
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

// The typed getters of the plain forms, by name.
#define WZ_VD_GET(NAME) \
    if (name == WzString(u## #NAME)) return pDb->get##NAME();
std::int32_t readIntVar(WzDbDatabase* pDb, const WzString& name)
{
    // Both lists are searched, so Int16, Int8 and Flag rows can all be read through this one
    // function. Bytes and 16-bit values widen to 32 bits without loss.
    WZ_VD_INT16_VARS(WZ_VD_GET)
    WZ_VD_BYTE_VARS(WZ_VD_GET)
    throw WzError(eNotApplicable);
}
double readRealVar(WzDbDatabase* pDb, const WzString& name)
{
    // The name must be in the list of reals; an integer variable asked for here ends in the throw
    // below rather than in a conversion.
    WZ_VD_REAL_VARS(WZ_VD_GET)
    throw WzError(eNotApplicable);
}
WzString readTextVar(WzDbDatabase* pDb, const WzString& name)
{
    WZ_VD_TEXT_VARS(WZ_VD_GET)
    throw WzError(eNotApplicable);
}
#undef WZ_VD_GET

// The id of the entry of a style dictionary; the empty name gives the
// default entry (null when there is none). An unknown name is 5.
WzDbObjectId styleByName(const WzDbObjectId& dictionaryId, const WzString& name, const char16_t* defaultName)
{
    // A missing dictionary is refused before the name is looked at, so even an empty name throws
    // here. During a read, transferVariables catches this and reports the entry.
    if (dictionaryId.isNull()) throw WzError(eInvalidInput);
    const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(dictionaryId.openOrThrow(WzDb::kForRead).get());
    if (name.isEmpty()) return pDict->getAt(WzString(defaultName));
    // The buffer carries the name in and the entry's id out. The argument 1 asks for name to id;
    // vdEntryName passes 0 for the opposite direction.
    WzResBufPtr pBuffer = WzResBuf::newStringBuffer(5005, name);
    resolveDictionaryEntry(dictionaryId, pBuffer.get(), 1, nullptr);
    return pBuffer->objectId(dictionaryId.database());
}

// A view style dictionary without its default style gets one, named so,
// with the database's defaults.
void ensureDefaultViewStyle(WzDbDatabase* pDb, const WzDbObjectId& dictId, bool detail, const WzString& name)
{
    // An existing entry of that name is kept as it is, so calling this for each file read does not
    // overwrite a style that the drawing brought along.
    if (checkedCast<WzDbDictionary>(dictId.openOrThrow(WzDb::kForRead).get())->has(name)) return;
    const WzSmartPtr<WzDbModelDocViewStyle> pStyle =
        detail ? WzSmartPtr<WzDbModelDocViewStyle>(WzDbDetailViewStyle::createObject())
               : WzSmartPtr<WzDbModelDocViewStyle>(WzDbSectionViewStyle::createObject());
    // The defaults first: an owned style would be renamed to the name it
    // already has, which the dictionary refuses.
    pStyle->setDatabaseDefaults(pDb);
    wzviewstyle::postToDictionary(pStyle.get(), dictId, name);
}

// The id of a layer by name; "" and "." are no layer. An unknown name is 5.
WzDbObjectId layerByName(WzDbDatabase* pDb, const WzString& name)
{
    if (name.isEmpty() || name == WzString(u".")) return WzDbObjectId();
    const WzSmartPtr<WzDbSymbolTable> pTable = checkedCast<WzDbSymbolTable>(pDb->layerTableId().openOrThrow(WzDb::kForRead).get());
    const WzDbObjectId id = pTable->getAt(name);
    // Throwing rather than returning null keeps an unknown layer apart from the deliberate "no
    // layer", so DIMLAYER keeps its value and the entry is reported.
    if (id.isNull()) throw WzError(eInvalidInput);
    return id;
}

// Transfers one entry. A value the form cannot read, or the setter refuses,
// throws; an empty value of a number form changes nothing.
void transferVariable(WzDbDatabase* pDb, const VarRow& row, WzDbDictionaryVar* pVar)
{
    const WzString name(row.name);
    const WzString text = pVar->value();
    // In each case the conversion comes before the setter, so an entry that cannot be converted
    // leaves the header variable as it was. The valueAs calls answer false when there is no value
    // to use, and the case then returns without an error.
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
        // The value is read as a boolean and handed on as 1 or 0, so the byte setter never sees
        // another number from a Flag row.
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
        // The setter is named directly because HPORIGIN is the only row of this form.
        pDb->setHPORIGIN(WzGePoint2d(x, y));
        return;
    }
    case VarForm::Text:
        (pDb->*accessOf<TextAccess>(name).set)(text);
        return;
    case VarForm::TableStyle:
        // The table style is stored by entry name, since the header variable holds an id. An empty
        // text selects the entry "Standard", which may be absent and then gives a null id.
        pDb->setCTABLESTYLE(styleByName(pDb->tableStyleDictionaryId(true), text, u"Standard"));
        return;
    case VarForm::MLeaderStyle:
        pDb->setCMLEADERSTYLE(styleByName(pDb->mleaderStyleDictionaryId(true), text, u"Standard"));
        return;
    case VarForm::Scale:
    {
        // cannoscaleSetter takes its argument as a result buffer, so the scale text is wrapped in
        // a string buffer first.
        const WzResBufPtr pBuffer = WzResBuf::newStringBuffer(5005, text);
        cannoscaleSetter(pDb, pBuffer.get());
        return;
    }
    case VarForm::DetailViewStyle:
    case VarForm::SectionViewStyle:
    {
        // Both view style forms share this path; the flag picks the dictionary, the class of a
        // style made new, and the setter.
        const bool detail = row.form == VarForm::DetailViewStyle;
        const WzDbObjectId dictId =
            detail ? pDb->detailViewStyleDictionaryId(true) : pDb->sectionViewStyleDictionaryId(true);
        const char16_t* defaultName = pDb->getMEASUREMENT() == 1 ? u"Metric50" : u"Imperial24";
        // Has to precede the lookup, because an empty text resolves to the default entry. With
        // MEASUREMENT 1 and an empty text, "Metric50" is made if needed and its id becomes the
        // current style; with another MEASUREMENT it is "Imperial24".
        ensureDefaultViewStyle(pDb, dictId, detail, WzString(defaultName));
        const WzDbObjectId id = styleByName(dictId, text, defaultName);
        if (detail) pDb->setCVIEWDETAILSTYLE(id);
        else pDb->setCVIEWSECTIONSTYLE(id);
        return;
    }
    case VarForm::TransparencyText:
        // The text is parsed before the setter runs, so a text that transparencyFromText refuses
        // by throwing leaves HPTRANSPARENCY unchanged.
        pDb->setHPTRANSPARENCY(transparencyFromText(text));
        return;
    case VarForm::ColorText:
    {
        const WzCmColor color = parseColorText(text);
        // Only two rows have this form, so a name other than HPCOLOR means the background colour.
        // A third row of this form would need its own branch here and in writeVariableOf.
        if (name == WzString(u"HPCOLOR")) pDb->setHPCOLOR(color);
        else pDb->setHPBACKGROUNDCOLOR(color);
        return;
    }
    case VarForm::RawTransparency:
    {
        int v = 0;
        if (!pVar->valueAsInt(v)) return;
        // The cast keeps the bit pattern: an entry of -1 becomes 0xFFFFFFFF, which writeVariableOf
        // prints as -1 again.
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
    // A plain open is used instead of openOrThrow, so a dictionary that cannot be opened counts as
    // absent and the read goes on.
    const WzDbObjectPtr pObject = id.open(WzDb::kForWrite);
    if (!pObject) return nullptr;
    WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pObject.get());
    if (!pDict) pDb->reportInvalidDictionaryVar(WzString(kVariableDictionaryKey), nullptr);
    return pDict;
}

// Runs the table over the dictionary, with each entry handled on its own. Variables without an
// entry keep the value the header already has; the default texts of the table play no part in
// reading.
void transferVariables(WzDbDatabase* pDb, WzDbDictionary* pVars, bool r15)
{
    for (const VarRow& row : kVarRows)
    {
        // The later pass leaves the rows with bothPasses false alone: DIMASSOC, for instance, is
        // transferred when r15 is true and skipped when it is false.
        if (!r15 && !row.bothPasses) continue;
        // Opened for write although the transfer only reads, because reportInvalidDictionaryVar
        // erases a bad entry only if it is write-enabled.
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
            // Here the entry itself is passed along, so it can be erased as well as reported.
            // Catching inside the loop lets the rows after a bad one still be transferred.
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
    // A dictionary already under its own key wins. The record is then not examined, and true tells
    // the caller that it need not be kept.
    if (pNamed->has(WzString(namedKey))) return true;
    const WzDbObjectPtr pObject = pRoundTrip->openAt(WzString(recordKey), WzDb::kForWrite);
    auto* pXrecord = dynamic_cast<WzDbXrecord*>(pObject.get());
    // No record, or an object of another class, means there is nothing to restore; that does not
    // count as a bad record.
    if (!pXrecord) return true;
    WzResult status = 0;
    const WzResBufPtr pChain = pXrecord->dataChain(&status);
    // Only the first buffer is looked at. Its group code must be of a value type from 12 to 17 to
    // be read as a handle, as the 340 written by keepDictionaryRecord is meant to be; an empty
    // chain or another type leaves the handle 0 and so ends in the report below.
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
    // The new dictionary asks for the handle that the record names, so references to the former
    // dictionary by that handle can meet the new one. This is why a handle already in use was
    // refused above.
    WzDbHandle wanted(handle);
    pDb->addObject(pDict.get(), pNamed->objectId(), &wanted);
    pNamed->setAt(WzString(namedKey), pDict.get());
    // The record is used up: it leaves the round-trip dictionary and is then erased, so nothing is
    // left that would ask for the same handle again.
    pRoundTrip->removeByKey(WzString(recordKey));
    pXrecord->erase(true);
    return true;
}
} // namespace

// Reports one bad entry in one of two ways. Under an audit it is counted and listed, and erased
// only when the audit fixes errors. Without an audit the host gets a warning and the entry is
// erased. Callers pass null for the entry when the object should stay in place.
void WzDbDatabase::reportInvalidDictionaryVar(const WzString& name, WzDbObject* pEntry)
{
    WzDbAuditInfo* pAudit = headerFilingAudit(this);
    if (pAudit)
    {
        pAudit->errorsFound(1);
        pAudit->reportError(auditMessage(this, eDatabaseHeader), formatMessageArgs(eSystemVariable, name.chars()),
                            auditMessage(this, eInvalid), auditMessage(this, eIgnored));
        // An audit that only checks stops here: the error is counted as found but not as fixed,
        // and the entry stays.
        if (!pAudit->fixErrors()) return;
        if (pEntry && pEntry->isWriteEnabled()) pEntry->erase(true);
        pAudit->errorsFixed(1);
        return;
    }
    // Without host services the warning is dropped, but the erase below still takes place.
    if (WzDbHostAppServices* pServices = appServices())
        pServices->warning(WzError_InvalidSysvarValue(name).description());
    if (pEntry && pEntry->isWriteEnabled()) pEntry->erase(true);
}

// The full pass: it transfers every row of the table, restores the colour and material
// dictionaries that a save kept by reference, and loads the drawing properties last. The drawing
// properties are loaded even when the named-objects dictionary is not available.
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
        // The table knows these two variables by their long names only, so the stored short keys
        // are renamed for the time of the transfer. Without this, transferVariables would not find
        // the entries; the renames after it put the short keys back.
        pVars->rename(WzString(u"OBSCOLOR"), WzString(u"OBSCUREDCOLOR"));
        pVars->rename(WzString(u"OBSLTYPE"), WzString(u"OBSCUREDLTYPE"));
        if (const WzDbObjectPtr pObject = pVars->openAt(WzString(u"INDEXCTL"), WzDb::kForWrite))
        {
            if (auto* pIndex = dynamic_cast<WzDbDictionaryVar*>(pObject.get()))
            {
                int v = 0;
                // The entry is rewritten before the transfer, which then reads the corrected text.
                // Only the two lowest bits stay: 7 becomes 3 and 4 becomes 0, and an entry without
                // a readable number becomes 0.
                if (!pIndex->valueAsInt(v)) v = 0;
                pIndex->setValue(v & 3);
            }
        }
        transferVariables(this, pVars.get(), true);
        pVars->rename(WzString(u"OBSCUREDCOLOR"), WzString(u"OBSCOLOR"));
        pVars->rename(WzString(u"OBSCUREDLTYPE"), WzString(u"OBSLTYPE"));
        // Must follow the transfer, since these entries are the source of the header values just
        // set.
        for (const char16_t* key : {u"PSOLHEIGHT", u"PSOLWIDTH", u"CANNOSCALE"}) pVars->removeByKey(WzString(key));
    }
    const WzDbObjectId rtId = pNamed->getAt(WzString(kHeaderRoundTripKey));
    // A null id is not opened, so a drawing without the round-trip dictionary skips the whole
    // block.
    if (const WzDbObjectPtr pObject = rtId.isNull() ? WzDbObjectPtr() : rtId.open(WzDb::kForWrite))
    {
        if (auto* pRoundTrip = dynamic_cast<WzDbDictionary*>(pObject.get()))
        {
            // Counts the records that were refused. restoreKeptDictionary answers false for those,
            // so each negated result adds 1, and the second call runs whatever the first one gave.
            int keptRecords = 0;
            keptRecords += !restoreKeptDictionary(this, pNamed.get(), pRoundTrip, u"ACAD_COLOR", u"COLORDICT");
            keptRecords += !restoreKeptDictionary(this, pNamed.get(), pRoundTrip, u"ACAD_MATERIAL", u"MATERIALDICT");
            // A colour or material record reported as bad keeps the dictionary.
            if (keptRecords == 0) pRoundTrip->erase(true);
        }
    }
    loadDwgPropsXrecord(this);
}

// The short pass, for rows with bothPasses true. It needs no renaming, because the rows
// OBSCUREDCOLOR and OBSCUREDLTYPE are not among them. The text size is taken from the style last,
// with or without a variable dictionary.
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
    // pVars is both input and output: a dictionary found or made here stays in it, so a caller
    // that writes several variables looks it up once. Read mode never creates anything and gives
    // null for a missing entry.
    if (!pDb) throw WzError(eNullObjectPointer);
    if (!pVars)
    {
        // A read without a dictionary in hand returns at once and does not look in the database;
        // only write mode goes on to find or make one.
        if (mode != WzDb::kForWrite) return nullptr;
        const WzDbDictionaryPtr pNamed =
            checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead).get());
        const WzDbObjectId id = pNamed->getAt(WzString(kVariableDictionaryKey));
        if (!id.isNull()) pVars = checkedCast<WzDbDictionary>(id.openOrThrow(WzDb::kForWrite).get());
        else
        {
            // The named-objects dictionary was opened for read and must be writable before it can
            // take the new entry.
            pNamed->upgradeOpen();
            pVars = WzDbDictionary::createObject();
            pNamed->setAt(WzString(kVariableDictionaryKey), pVars.get());
        }
    }
    // An object of another class under the key makes checkedCast throw, so it is never replaced by
    // a new variable.
    if (const WzDbObjectPtr pEntry = pVars->openAt(name, mode)) return checkedCast<WzDbDictionaryVar>(pEntry.get());
    if (mode != WzDb::kForWrite) return nullptr;
    // The caller may have handed in a dictionary open for read, so write access is asked for
    // before the new entry is added.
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
// The typed overloads answer false when the entry has no value of that type, whereas the text
// overload above accepts any entry. The type of the variable passed in thus decides how the stored
// text is read.
bool readStored(const WzDbDictionaryVar* pVar, bool& value) { return pVar->valueAsBool(value); }
bool readStored(const WzDbDictionaryVar* pVar, int& value) { return pVar->valueAsInt(value); }
bool readStored(const WzDbDictionaryVar* pVar, double& value) { return pVar->valueAsDouble(value); }
bool readStored(const WzDbDictionaryVar* pVar, WzGePoint2d& value)
{
    return pVar->valueAsPoint2d(value.x, value.y);
}

// Reals differ also when either is not a number; points beyond the global
// tolerance.
bool sameStored(const WzString& a, const WzString& b) { return a == b; }
bool sameStored(bool a, bool b) { return a == b; }
bool sameStored(int a, int b) { return a == b; }
// Compared exactly, without a tolerance, so even the smallest change of a real is stored.
bool sameStored(double a, double b) { return a == b; }
bool sameStored(const WzGePoint2d& a, const WzGePoint2d& b) { return a.isEqualTo(b); }
// A point needs the two-argument setValue. As a plain function it is preferred to the template
// below for this type; all other types go through the template.
void storeValue(WzDbDictionaryVar* pVar, const WzGePoint2d& value) { pVar->setValue(value.x, value.y); }
template <class T>
void storeValue(WzDbDictionaryVar* pVar, const T& value)
{
    pVar->setValue(value);
}

// Stores a value only when it differs from what the entry stands for now, an absent entry standing
// for the default. With the default 2 and no entry, writing 2 does nothing and writing 1 creates
// an entry. If the entry holds 1, writing 2 changes it to 2; an entry is not removed for being
// back at its default.
template <class T>
void writeDictionaryVarOf(WzDbDatabase* pDb, WzDbDictionaryPtr& pVars, const WzString& name, const T& value,
                          const T& defaultValue)
{
    T stored = defaultValue;
    WzDbDictionaryVarPtr pVar = openDictionaryVar(pDb, pVars, name, WzDb::kForRead);
    // The default is set again after a failed read, because the read may have changed the variable
    // before it gave up.
    if (pVar && !readStored(pVar.get(), stored)) stored = defaultValue;
    if (sameStored(value, stored)) return;
    if (pVar)
    {
        // The entry was opened for read only to compare, so unchanged entries are never touched;
        // write access is asked for once a difference is certain.
        const WzResult upgraded = pVar->upgradeOpen();
        if (upgraded != eOk) throw WzError(upgraded);
    }
    else
        pVar = openDictionaryVar(pDb, pVars, name, WzDb::kForWrite);
    storeValue(pVar.get(), value);
}
} // namespace

// The public overloads only fix the type T; the comparison and the storing are the same for all of
// them.
void writeDictionaryVar(WzDbDatabase* pDb, WzDbDictionaryPtr& pVars, const WzString& name, const WzString& value,
                        const WzString& defaultValue)
{
    writeDictionaryVarOf(pDb, pVars, name, value, defaultValue);
}

// A bare string literal would select this overload, since a pointer converts to bool more readily
// than to a class type. Texts must therefore be wrapped in WzString, as the callers here do.
void writeDictionaryVar(WzDbDatabase* pDb, WzDbDictionaryPtr& pVars, const WzString& name, bool value,
                        bool defaultValue)
{
    writeDictionaryVarOf(pDb, pVars, name, value, defaultValue);
}

void writeDictionaryVar(WzDbDatabase* pDb, WzDbDictionaryPtr& pVars, const WzString& name, int value,
                        int defaultValue)
{
    writeDictionaryVarOf(pDb, pVars, name, value, defaultValue);
}

void writeDictionaryVar(WzDbDatabase* pDb, WzDbDictionaryPtr& pVars, const WzString& name, double value,
                        double defaultValue)
{
    writeDictionaryVarOf(pDb, pVars, name, value, defaultValue);
}

// Points are compared with isEqualTo, so a shift within the tolerance leaves the stored entry as
// it is.
void writeDictionaryVar(WzDbDatabase* pDb, WzDbDictionaryPtr& pVars, const WzString& name, const WzGePoint2d& value,
                        const WzGePoint2d& defaultValue)
{
    writeDictionaryVarOf(pDb, pVars, name, value, defaultValue);
}

namespace
{
// The table's default texts are plain decimal numbers.
std::string vdAscii(const char16_t* text)
{
    std::string s;
    // Each character is cut to one byte, which is right only for ASCII digits, signs and points. A
    // null text gives an empty string.
    for (const char16_t* p = text; p && *p; ++p) s.push_back(char(*p));
    return s;
}

// from_chars ignores the locale and leaves v alone when it finds no number, so "257" gives 257 and
// a null text gives 0.
int vdIntOf(const char16_t* text)
{
    const std::string s = vdAscii(text);
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// Same scheme for reals: "-3.0" gives -3.0 whatever decimal sign the locale uses. A leading plus
// sign would not be accepted, so the table must not use one.
double vdRealOf(const char16_t* text)
{
    const std::string s = vdAscii(text);
    double v = 0.0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// The entry's name of a style id (the empty text for none).
WzString vdEntryName(const WzDbObjectId& dictionaryId, const WzDbObjectId& id)
{
    if (dictionaryId.isNull() || id.isNull()) return WzString();
    // The reverse of styleByName: the buffer takes the id in and comes back with the entry's name.
    const WzResBufPtr pBuffer = WzResBuf::newBuffer(330);
    pBuffer->setObjectId(id);
    resolveDictionaryEntry(dictionaryId, pBuffer.get(), 0, nullptr);
    return pBuffer->stringValue();
}

// The reverse of layerByName: no layer is written as ".", which is also the table's default for
// DIMLAYER, so an unset layer creates no entry.
WzString vdLayerName(WzDbDatabase* pDb)
{
    const WzDbObjectId id = pDb->getDIMLAYER();
    if (id.isNull()) return WzString(u".");
    // A layer id that does not open throws; writeVariableDictionary turns that into a warning for
    // this one variable.
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
    return checkedCast<WzDbSymbolTableRecord>(pObject.get())->getName();
}

// The counterpart of transferVariable: reads the header variable and passes it on with the row's
// default in the same type, so that writeDictionaryVar can leave out values at their default. It
// throws when a value cannot be read or stored.
void writeVariableOf(WzDbDatabase* pDb, WzDbDictionaryPtr& pVars, const VarRow& row)
{
    const WzString name(row.name);
    const WzString key(row.key);
    switch (row.form)
    {
    case VarForm::Int16:
    case VarForm::Int8:
        writeDictionaryVar(pDb, pVars, key, int(readIntVar(pDb, name)), vdIntOf(row.defaultText));
        return;
    case VarForm::Flag:
        // Both sides are reduced to booleans, which selects the bool overload. A getter result of
        // 1 against the default "1" compares true with true, so no entry is made.
        writeDictionaryVar(pDb, pVars, key, readIntVar(pDb, name) != 0, vdIntOf(row.defaultText) != 0);
        return;
    case VarForm::Real:
        writeDictionaryVar(pDb, pVars, key, readRealVar(pDb, name), vdRealOf(row.defaultText));
        return;
    case VarForm::Point:
        // The default point is given directly; the row's text "0;0" is not parsed.
        writeDictionaryVar(pDb, pVars, key, pDb->getHPORIGIN(), WzGePoint2d(0.0, 0.0));
        return;
    case VarForm::Text:
        writeDictionaryVar(pDb, pVars, key, readTextVar(pDb, name), WzString(row.defaultText));
        return;
    case VarForm::TableStyle:
        // Ids mean nothing in a text entry, so the name of the style is stored. The false here and
        // in the style cases below contrasts with the true used on reading, and vdEntryName copes
        // with a null dictionary id.
        writeDictionaryVar(pDb, pVars, key, vdEntryName(pDb->tableStyleDictionaryId(false), pDb->getCTABLESTYLE()),
                           WzString(row.defaultText));
        return;
    case VarForm::MLeaderStyle:
        writeDictionaryVar(pDb, pVars, key,
                           vdEntryName(pDb->mleaderStyleDictionaryId(false), pDb->getCMLEADERSTYLE()),
                           WzString(row.defaultText));
        return;
    case VarForm::DetailViewStyle:
        writeDictionaryVar(pDb, pVars, key,
                           vdEntryName(pDb->detailViewStyleDictionaryId(false), pDb->getCVIEWDETAILSTYLE()),
                           WzString(row.defaultText));
        return;
    case VarForm::SectionViewStyle:
        writeDictionaryVar(pDb, pVars, key,
                           vdEntryName(pDb->sectionViewStyleDictionaryId(false), pDb->getCVIEWSECTIONSTYLE()),
                           WzString(row.defaultText));
        return;
    case VarForm::Scale: return;  // the conversion writes the current scale itself
    case VarForm::TransparencyText:
    {
        // Used only as a carrier: transparencyToResBuf puts its text form into the buffer, and
        // that text is what gets compared and stored.
        const WzResBufPtr pBuffer = WzResBuf::newBuffer(5005);
        transparencyToResBuf(pDb->getHPTRANSPARENCY(), pBuffer.get());
        writeDictionaryVar(pDb, pVars, key, pBuffer->stringValue(), WzString(row.defaultText));
        return;
    }
    case VarForm::ColorText:
    {
        const WzCmColor color = name == WzString(u"HPCOLOR") ? pDb->getHPCOLOR() : pDb->getHPBACKGROUNDCOLOR();
        writeDictionaryVar(pDb, pVars, key, formatColorText(color), WzString(row.defaultText));
        return;
    }
    case VarForm::RawTransparency:
    {
        WzString text;
        // Printed as a signed number so that valueAsInt can read it back into an int: 0xFFFFFFFF
        // is written as -1, not as 4294967295.
        text.format(u"%d", int(std::int32_t(pDb->getCETRANSPARENCY())));
        writeDictionaryVar(pDb, pVars, key, text, WzString(row.defaultText));
    }
        return;
    case VarForm::LayerName:
        writeDictionaryVar(pDb, pVars, key, vdLayerName(pDb), WzString(row.defaultText));
        return;
    }
}

// A style dictionary left empty goes, with the variable naming its current
// entry.
void dropEmptyStyleDictionary(WzDbDictionary* pNamed, WzDbDictionary* pVars, const char16_t* dictionaryKey,
                              const char16_t* variable)
{
    const WzDbObjectId id = pNamed->getAt(WzString(dictionaryKey));
    if (id.isNull()) return;
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
    // A dictionary with even one entry is kept, together with the variable that names its current
    // style.
    if (checkedCast<WzDbDictionary>(pObject.get())->numEntries() != 0) return;
    pVars->removeByKey(WzString(variable));
    const WzResult upgraded = pNamed->upgradeOpen();
    // eWasOpenForWrite is no failure here: an earlier call in the same save may already have
    // upgraded the named-objects dictionary.
    if (upgraded != eOk && upgraded != eWasOpenForWrite) throw WzError(upgraded);
    pNamed->removeByKey(WzString(dictionaryKey));
}

// Adds an entry that writeDictionaryVar left out because the value equals its default. An entry
// already there was brought up to date by the table loop and is not touched.
void ensureEntry(WzDbDatabase* pDb, WzDbDictionaryPtr& pVars, const char16_t* key, int value, bool flag)
{
    if (pVars->has(WzString(key))) return;
    const WzDbDictionaryVarPtr pVar = openDictionaryVar(pDb, pVars, WzString(key), WzDb::kForWrite);
    // The flag chooses between the boolean and the integer overload of setValue, so the entry gets
    // the form that its table row expects on reading.
    if (flag) pVar->setValue(value != 0);
    else pVar->setValue(value);
}

// "COLORDICT" or "MATERIALDICT": a record holding the dictionary's id.
void keepDictionaryRecord(WzDbDictionary* pRoundTrip, const char16_t* recordKey, const WzDbObjectId& dictionaryId)
{
    const WzSmartPtr<WzDbXrecord> pRecord = WzDbXrecord::createObject();
    pRoundTrip->setAt(WzString(recordKey), pRecord.get());
    // The id goes into the first and only buffer, which is the one restoreKeptDictionary examines
    // on the next load.
    const WzResBufPtr pData = WzResBuf::newBuffer(340);
    pData->setObjectId(dictionaryId);
    const WzResult status = pRecord->setDataChain(pData.get());
    if (status != eOk) throw WzError(status);
}
} // namespace

// Brings the variable dictionary in line with the header variables, then records the colour and
// material dictionaries by reference. Opening, upgrading or round-trip errors end the call with an
// exception, while a single bad variable only costs a warning. CANNOSCALE is left to the
// conversion.
void WzDbDatabase::writeVariableDictionary()
{
    WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(namedObjectsDictionaryId().openOrThrow(WzDb::kForRead).get());
    WzDbDictionaryPtr pVars;
    const WzDbObjectId varsId = pNamed->getAt(WzString(kVariableDictionaryKey));
    if (!varsId.isNull())
        pVars = checkedCast<WzDbDictionary>(varsId.openOrThrow(WzDb::kForWrite).get());
    else
    {
        const WzResult upgraded = pNamed->upgradeOpen();
        if (upgraded != eOk) throw WzError(upgraded);
        pVars = WzDbDictionary::createObject();
        pNamed->setAt(WzString(kVariableDictionaryKey), pVars.get());
        // Back to read access once the new dictionary is entered; the later steps upgrade again
        // only if they have something to change.
        pNamed->downgradeOpen();
    }
    {
        // Lasts to the end of this block, so it covers the variable entries and the dropped style
        // dictionaries but not the round-trip records after it.
        const WzUndoSuspension suspension(this);
        // Existing entries may be under the short keys. Renaming them first lets the loop update
        // them; otherwise it would add second entries under the long names.
        pVars->rename(WzString(u"OBSCOLOR"), WzString(u"OBSCUREDCOLOR"));
        pVars->rename(WzString(u"OBSLTYPE"), WzString(u"OBSCUREDLTYPE"));
        // A value the dictionary cannot hold (a real past its range, a layer
        // that is no record) costs its own entry and a warning, not the save.
        for (const VarRow& row : kVarRows)
        {
            if (row.form == VarForm::Scale) continue;
            try
            {
                writeVariableOf(this, pVars, row);
            }
            catch (const WzError&)
            {
                if (WzDbHostAppServices* pServices = appServices())
                    pServices->warning(WzError_InvalidSysvarValue(WzString(row.key)).description());
            }
        }
        // Must wait until the loop is done, and also renames entries the loop has just created, so
        // the saved dictionary carries the short keys that readVariableDictionaryR15 starts from.
        pVars->rename(WzString(u"OBSCUREDCOLOR"), WzString(u"OBSCOLOR"));
        pVars->rename(WzString(u"OBSCUREDLTYPE"), WzString(u"OBSLTYPE"));
        // Comes after the loop, which could otherwise add the CTABLESTYLE entry again once it had
        // been removed.
        dropEmptyStyleDictionary(pNamed.get(), pVars.get(), u"ACAD_TABLESTYLE", u"CTABLESTYLE");
        // Present afterwards even at their defaults.
        ensureEntry(this, pVars, u"DIMASSOC", getDIMASSOC(), false);
        // The true marks a boolean entry, to match the Flag form of HIDETEXT; DIMASSOC above is
        // stored as an integer.
        ensureEntry(this, pVars, u"HIDETEXT", getHIDETEXT(), true);
        dropEmptyStyleDictionary(pNamed.get(), pVars.get(), u"ACAD_DETAILVIEWSTYLE", u"CVIEWDETAILSTYLE");
        dropEmptyStyleDictionary(pNamed.get(), pVars.get(), u"ACAD_SECTIONVIEWSTYLE", u"CVIEWSECTIONSTYLE");
    }
    WzDbDictionaryPtr pRoundTrip;
    const WzDbObjectId roundTripId = pNamed->getAt(WzString(kHeaderRoundTripKey));
    if (!roundTripId.isNull())
    {
        pRoundTrip = checkedCast<WzDbDictionary>(roundTripId.openOrThrow(WzDb::kForWrite).get());
        // Both old records go before it is known whether new ones follow, so a colour or material
        // dictionary that no longer exists leaves no stale reference behind.
        pRoundTrip->removeByKey(WzString(u"COLORDICT"));
        pRoundTrip->removeByKey(WzString(u"MATERIALDICT"));
    }
    const WzDbObjectId colorsId = colorDictionaryId(false);
    const WzDbObjectId materialsId = materialDictionaryId(false);
    // With neither dictionary present no round-trip dictionary is created; one that already exists
    // stays, now without the two records.
    if (colorsId.isNull() && materialsId.isNull()) return;
    if (!pRoundTrip)
    {
        const WzResult upgraded = pNamed->upgradeOpen();
        // The named-objects dictionary may still be open for write from dropEmptyStyleDictionary,
        // which is as good as a fresh upgrade.
        if (upgraded != eOk && upgraded != eWasOpenForWrite) throw WzError(upgraded);
        pRoundTrip = WzDbDictionary::createObject();
        pNamed->setAt(WzString(kHeaderRoundTripKey), pRoundTrip.get());
    }
    // Each record is written only for a dictionary that exists, so a load finds no null reference.
    if (!colorsId.isNull()) keepDictionaryRecord(pRoundTrip.get(), u"COLORDICT", colorsId);
    if (!materialsId.isNull()) keepDictionaryRecord(pRoundTrip.get(), u"MATERIALDICT", materialsId);
}

// Removes the entries of the rows with bothPasses true. Others, such as DIMASSOC and HIDETEXT,
// stay, and so does the dictionary itself even if it ends up empty.
void WzDbDatabase::removeVariableDictionaryEntries()
{
    const WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
    const WzDbObjectId varsId = pNamed->getAt(WzString(kVariableDictionaryKey));
    // Without a variable dictionary there is nothing to remove, and none is created for the
    // purpose.
    if (varsId.isNull()) return;
    const WzDbDictionaryPtr pVars = checkedCast<WzDbDictionary>(varsId.openOrThrow(WzDb::kForWrite).get());
    for (const VarRow& row : kVarRows)
        if (row.bothPasses) pVars->removeByKey(WzString(row.key));
}
