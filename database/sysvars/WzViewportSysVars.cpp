// The viewport, layout, space-dependent and computed variables by name, and
// the protocol through which a value set by name reaches its place: compare
// with the current value, validate, bracket for undo, notify, apply, notify,
// close the bracket.

#include <algorithm>
#include <cmath>
#include <array>
#include <type_traits>
#include <utility>
#include <vector>

#include "database/annotation/WzDbAnnotationScaleState.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/header/WzSysVarConverters.h"
#include "database/header/WzSysVarErrors.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbLayoutManager.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/objects/WzDbRasterVariables.h"
#include "database/objects/WzDbWipeoutVariables.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzRxEvent.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "database/sysvars/WzSysVarHelpers.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "database/sysvars/WzActiveViewport.h"
#include "database/sysvars/WzVisualStyleSysVars.h"
#include "database/units/WzDbUnitsFormatter.h"
#include "runtime/values/WzDateTime.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/text/WzString.h"
#include "geometry/base/WzGeMatrix3d.h"

namespace
{
// Opens an object and hands it back as the class asked for, or throws: open errors pass through,
// and an object of another class gives WzError_NotThatKindOfClass with both classes named. Callers
// can therefore use the result without a null test.
template <class T>
WzSmartPtr<T> openVpAs(const WzDbObjectId& id, int mode)
{
    const WzDbObjectPtr pObject = id.openOrThrow(mode, false);
    auto* p = dynamic_cast<T*>(pObject.get());
    if (!p) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), T::desc());
    return WzSmartPtr<T>(p);
}

WzSmartPtr<WzResBuf> vpShort(std::int32_t value)
{
    return WzResBuf::newInt16Buffer(5003, static_cast<std::int16_t>(value));
}

WzSmartPtr<WzResBuf> vpReal(double value)
{
    return WzResBuf::newDoubleBuffer(5001, value);
}

WzSmartPtr<WzResBuf> vpText(const WzString& value)
{
    return WzResBuf::newStringBuffer(5005, value);
}

// --- the current viewport number and the current space ------------------------

// The handles of the viewport table's "*Active" records, ascending; the
// first one found (the active record) in pActive when asked for.
std::vector<std::uint64_t> collectActiveViewportHandles(WzDbDatabase* pDb, WzDbObjectId* pActive)
{
    std::vector<std::uint64_t> handles;
    const WzSmartPtr<WzDbSymbolTable> pTable = openVpAs<WzDbSymbolTable>(pDb->viewportTableId(), WzDb::kForRead);
    const WzString active(u"*ACTIVE");
    for (WzDbSymbolTableIteratorPtr pIt = pTable->newIterator(); !pIt->done(); pIt->step())
    {
        const WzSmartPtr<WzDbSymbolTableRecord> pRecord = pIt->getRecord();
        if (!pRecord) continue;
        WzString name = pRecord->getName();
        name.makeUpper();
        if (name != active) continue;
        // Works because the handle is pushed afterwards: the list is empty for the first match
        // alone, so later matches do not overwrite pActive.
        if (pActive && handles.empty()) *pActive = pRecord->objectId();
        handles.push_back(pRecord->handle().value());
    }
    // Sorting makes the viewport numbers depend on the handles and not on the order of the table,
    // and it is what lower_bound in currentViewportNumber needs.
    std::sort(handles.begin(), handles.end());
    return handles;
}

// Model space numbers its viewports from 2, by the rank of the active record's handle among the
// sorted ones; a layout asks its current viewport for the number that viewport carries. With
// handles 0x1F, 0x2A and 0x40 and 0x2A active, the rank is 1 and the answer 3.
std::int16_t currentViewportNumber(WzDbDatabase* pDb)
{
    if (pDb->getTILEMODE())
    {
        WzDbObjectId activeId;
        const std::vector<std::uint64_t> handles = collectActiveViewportHandles(pDb, &activeId);
        // Model space without an "*Active" record still counts as the first
        // model-space viewport.
        if (handles.empty()) return 2;
        const std::uint64_t activeHandle = activeId.handleRef().value();
        const auto at = std::lower_bound(handles.begin(), handles.end(), activeHandle);
        return static_cast<std::int16_t>((at - handles.begin()) + 2);
    }
    const WzSmartPtr<WzDbLayout> pLayout = openVpAs<WzDbLayout>(pDb->currentLayoutId(), WzDb::kForRead);
    const WzDbObjectId viewportId = pLayout->currentViewportId();
    // A layout showing no viewport yet is the sheet itself.
    if (viewportId.isNull()) return 1;
    return openVpAs<WzDbViewport>(viewportId, WzDb::kForRead)->number();
}

// In a layout, number 1 is the sheet itself, and a higher number means work goes on in model space
// through a viewport. With TILEMODE on, the number is not computed.
bool isModelSpaceCurrent(WzDbDatabase* pDb)
{
    return pDb->getTILEMODE() || currentViewportNumber(pDb) > 1;
}

WzSmartPtr<WzResBuf> getCvportVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    return vpShort(currentViewportNumber(pDb));
}

// The record or viewport entity that a CVPORT value makes current, with
// whether it is a model-space record; every refusal comes from here, so the
// check before the change and the change itself agree.
WzDbObjectId resolveCvportTarget(WzDbDatabase* pDb, std::int16_t n, bool& modelSpace)
{
    // The inverse of currentViewportNumber: in model space n - 2 indexes the sorted handles, so 3
    // picks the second; in a layout the viewport whose own number equals n is searched for.
    const WzSmartPtr<WzDbLayout> pLayout = openVpAs<WzDbLayout>(pDb->currentLayoutId(), WzDb::kForRead);
    modelSpace = pLayout->isModelSpaceLayout();
    if (modelSpace)
    {
        // Keeps n - 2 from going negative before the cast to size_t below; numbers 0 and 1 name no
        // model-space viewport.
        if (n < 2) throw WzError(eInvalidInput);
        const std::vector<std::uint64_t> handles = collectActiveViewportHandles(pDb, nullptr);
        if (std::size_t(n - 2) >= handles.size()) throw WzError_InvalidIndex();
        return pDb->getObjectId(false, WzDbHandle(handles[std::size_t(n - 2)]));
    }
    for (const WzDbObjectId& id : pLayout->viewportIds())
        if (openVpAs<WzDbViewport>(id, WzDb::kForRead)->number() == n) return id;
    throw WzError_InvalidIndex();
}

void checkCvportVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    bool modelSpace = false;
    resolveCvportTarget(pDb, pValue->int16Value(), modelSpace);
}

void applyCvportVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    bool modelSpace = false;
    const WzDbObjectId id = resolveCvportTarget(pDb, pValue->int16Value(), modelSpace);
    if (modelSpace)
        openVpAs<WzDbViewportTable>(pDb->viewportTableId(), WzDb::kForWrite)->makeActive(id);
    else
        openVpAs<WzDbLayout>(pDb->currentLayoutId(), WzDb::kForWrite)->setCurrentViewport(id);
}

// The model-space or the paper-space member of a header pair.
template <auto ModelGet, auto PaperGet>
WzSmartPtr<WzResBuf> spaceGetter(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    // Both members of the pair must share a type, since its value picks the buffer below: a 2D
    // point gives 5002 with z 0, a 3D point or vector 5009, and anything else a flag of 0 or 1.
    const auto value = isModelSpaceCurrent(pDb) ? (pDb->*ModelGet)() : (pDb->*PaperGet)();
    using T = std::remove_cvref_t<decltype(value)>;
    if constexpr (std::is_same_v<T, WzGePoint2d>)
        return WzResBuf::newPointBuffer(5002, value.x, value.y, 0.0);
    else if constexpr (std::is_same_v<T, WzGePoint3d> || std::is_same_v<T, WzGeVector3d>)
        return WzResBuf::newPointBuffer(5009, value.x, value.y, value.z);
    else
        return vpShort(value != 0 ? 1 : 0);
}

// Finds the value type a database setter takes, without const and reference: a setter taking const
// WzGePoint2d& yields WzGePoint2d. The general form has no body, so a member of another shape
// fails to compile.
template <class F>
struct VpSetterArg;
template <class A>
struct VpSetterArg<void (WzDbDatabase::*)(A)>
{
    using Type = std::remove_cvref_t<A>;
};

template <auto ModelSet, auto PaperSet>
void spaceSetter(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    using T = typename VpSetterArg<decltype(ModelSet)>::Type;
    // A number is stored as 1 for a true buffer and 0 otherwise, and a 2D target drops the z of
    // the point read.
    T value{};
    if constexpr (std::is_same_v<T, WzGePoint2d> || std::is_same_v<T, WzGePoint3d>)
    {
        double x = 0.0, y = 0.0, z = 0.0;
        pValue->point3dValue(x, y, z);
        if constexpr (std::is_same_v<T, WzGePoint2d>)
            value = WzGePoint2d(x, y);
        else
            value = WzGePoint3d(x, y, z);
    }
    else
        value = pValue->boolValue() ? 1 : 0;
    if (isModelSpaceCurrent(pDb))
        (pDb->*ModelSet)(value);
    else
        (pDb->*PaperSet)(value);
}

// --- UCS of the current space ------------------------------------------------------

WzSmartPtr<WzResBuf> getUcsNameVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    const bool model = isModelSpaceCurrent(pDb);
    const std::int16_t view = model ? pDb->getUCSORTHOVIEW() : pDb->getPUCSORTHOVIEW();
    // A view code of 1 to 6 takes precedence and goes out as a short; otherwise the buffer holds
    // the record's id. ucsNameConverter tells the two apart by the type code.
    if (view >= 1 && view <= 6) return vpShort(view);
    WzSmartPtr<WzResBuf> p = WzResBuf::newBuffer(330);
    p->setObjectId(model ? pDb->getUCSNAME() : pDb->getPUCSNAME());
    return p;
}

// Towards users: a view code as its name, a record as its name; entries are
// left as they are.
void ucsNameConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction)
{
    if (direction == 1 || !pBuffer) return;
    if (pBuffer->typeCode() == 5003)
    {
        static const char16_t* const kViews[] = {u"*TOP*", u"*BOTTOM*", u"*FRONT*", u"*BACK*", u"*LEFT*", u"*RIGHT*"};
        const std::int16_t view = pBuffer->int16Value();
        // A code from 1 to 6 indexes the table one lower, so 3 becomes "*FRONT*"; another code
        // leaves the buffer untouched.
        if (view < 1 || view > 6) return;
        pBuffer->setTypeCode(5005);
        pBuffer->setStringValue(WzString(kViews[view - 1]));
        return;
    }
    if (!pDb) return;
    convertRecordName(pDb->ucsTableId(), pBuffer, direction, nullptr);
}

WzSmartPtr<WzResBuf> getWorldUcsVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    const bool model = isModelSpaceCurrent(pDb);
    const WzGePoint3d origin = model ? pDb->getUCSORG() : pDb->getPUCSORG();
    const WzGeVector3d xDir = model ? pDb->getUCSXDIR() : pDb->getPUCSXDIR();
    const WzGeVector3d yDir = model ? pDb->getUCSYDIR() : pDb->getPUCSYDIR();
    // The Z axis is not compared, as it follows from X and Y. isEqualTo does the comparisons, and
    // one difference in origin or axes is enough for 0.
    const bool world = origin.isEqualTo(WzGePoint3d::kOrigin) && xDir.isEqualTo(WzGeVector3d::kXAxis) &&
                       yDir.isEqualTo(WzGeVector3d::kYAxis);
    return vpShort(world ? 1 : 0);
}

// --- computed ---------------------------------------------------------------------------

// The position after the last "/", else after the last "\", else 0.
int fileNameStart(const WzString& path)
{
    // A forward slash wins wherever it stands; backslashes count when there is none.
    // "C:/jobs/a.dwg" gives 8, so the name is "a.dwg" and the prefix "C:/jobs/".
    const int slash = path.findLast(u'/');
    if (slash >= 0) return slash + 1;
    const int backslash = path.findLast(u'\\');
    return backslash >= 0 ? backslash + 1 : 0;
}

WzSmartPtr<WzResBuf> getDwgNameVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    const WzString path = pDb->getFilename();
    return vpText(path.mid(fileNameStart(path)));
}

WzSmartPtr<WzResBuf> getDwgPrefixVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    const WzString path = pDb->getFilename();
    const int start = fileNameStart(path);
    return vpText(start > 0 ? path.left(start) : path);
}

WzSmartPtr<WzResBuf> getDwgTitledVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    return vpShort(pDb->getFilename().isEmpty() ? 0 : 1);
}

WzSmartPtr<WzResBuf> getSysCodePageVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    WzRxSystemServices* pServices = rxSystemServices();
    return vpShort(pServices ? static_cast<std::int32_t>(pServices->systemCodePage()) : 0);
}

// The user name the host services were given: never the account the process
// runs under, which a server conversion must not show.
WzSmartPtr<WzResBuf> getLoginNameVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    WzDbHostAppServices* pServices = pDb->appServices();
    return vpText(pServices ? pServices->userName() : WzString());
}

WzSmartPtr<WzResBuf> getDateVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    const WzDateTime now(WzDateTime::kLocalNow);
    // Day number plus the elapsed part of the day: 86,400,000 milliseconds make one day, so noon
    // adds 43,200,000 / 86,400,000 = 0.5.
    return vpReal(double(now.dayNumber()) + double(now.millisecondOfDay()) / 86400000.0);
}

WzSmartPtr<WzResBuf> getCdateVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    const WzDateTime now(WzDateTime::kLocalNow);
    short month = 0, day = 0, year = 0;
    now.calendarDate(month, day, year);
    // Packs the calendar date into the whole part, two digits each for month and day, and the time
    // behind the point: 14:30:15 exactly adds 0.143015.
    const double value = double(year) * 10000.0 + double(month) * 100.0 + double(day) + now.hour() * 0.01 +
                         now.minute() * 1e-4 + now.second() * 1e-6 + now.millisecond() * 1e-8;
    return vpReal(value);
}

WzSmartPtr<WzResBuf> getCannoscaleValueVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    const WzRxObjectPtr pObject = pDb->getCANNOSCALE();
    double ratio = 1.0;
    if (auto* pScale = dynamic_cast<WzDbAnnotationScale*>(pObject.get()))
        if (pScale->scaleRatio(ratio) != eOk) ratio = 1.0;
    return vpReal(ratio);
}

// --- the current layout -------------------------------------------------------------------

WzSmartPtr<WzResBuf> getCtabVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    WzSmartPtr<WzResBuf> p = WzResBuf::newBuffer(330);
    p->setObjectId(pDb->currentLayoutId());
    return p;
}

// Names become ids on the way in, so checkCtabVar and applyCtabVar work with ids; on the way out
// the id becomes the layout's name. Null arguments throw here, whereas ucsNameConverter returns
// quietly.
void ctabConverter(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction)
{
    if (!pDb || !pBuffer) throw WzError_InvalidResBuf();
    resolveDictionaryEntry(pDb->layoutDictionaryId(false), pBuffer, direction, nullptr);
}

// The new layout must be an entry of the layout dictionary.
void checkCtabVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    // The name lookup serves as the membership test: an id the dictionary does not hold has an
    // empty name. Null ids, a missing dictionary and foreign ids all end in the same error.
    const WzDbObjectId id = pValue->objectId(pDb);
    const WzDbObjectId dictionaryId = pDb->layoutDictionaryId(false);
    if (!id.isNull() && !dictionaryId.isNull())
    {
        const WzSmartPtr<WzDbDictionary> pLayouts = openVpAs<WzDbDictionary>(dictionaryId, WzDb::kForRead);
        if (!pLayouts->nameAt(id).isEmpty()) return;
    }
    throw WzError_InvalidSysvarValue(WzString(u"CTAB"));
}

void applyCtabVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    const WzDbLayoutManagerPtr pManager = layoutManagerOf(pDb);
    if (!pManager) throw WzError(eNotApplicable);
    pManager->setCurrentLayout(pDb, pValue->objectId(pDb));
}

WzSmartPtr<WzResBuf> getAnnoAllVisibleVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    // With TILEMODE on the value lives in the database, otherwise in the current layout;
    // applyAnnoAllVisibleVar makes the same choice, so reading finds what was written.
    if (pDb->getTILEMODE()) return vpShort(pDb->getANNOALLVISIBLE() ? 1 : 0);
    return vpShort(openVpAs<WzDbLayout>(pDb->currentLayoutId(), WzDb::kForRead)->annotationAllVisible() ? 1 : 0);
}

void applyAnnoAllVisibleVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    const bool on = pValue->boolValue();
    if (pDb->getTILEMODE())
        pDb->setANNOALLVISIBLE(on ? 1 : 0);
    else
        openVpAs<WzDbLayout>(pDb->currentLayoutId(), WzDb::kForWrite)->setAnnotationAllVisible(on);
}

// --- header values with a form or a place of their own ------------------------------

// DIMUNIT d stores DIMLUNIT and DIMFRAC; 0 stands for 2.
constexpr std::int16_t kDimUnitLunit[9] = {2, 1, 2, 3, 4, 5, 4, 5, 6};
constexpr std::int16_t kDimUnitFrac[9] = {2, 0, 0, 0, 0, 0, 2, 2, 0};

// Reverses the two tables above: DIMLUNIT picks the column and DIMFRAC 2 the second array. DIMUNIT
// 6 is stored as 4 and 2 and comes back as 6; 0 is stored as 2 and 2 and reads as 2.
WzSmartPtr<WzResBuf> getDimUnitVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    static constexpr std::int16_t kStacked[6] = {1, 2, 3, 4, 5, 8};
    static constexpr std::int16_t kFractional[6] = {1, 2, 3, 6, 7, 8};
    const std::int16_t lunit = pDb->dimlunit();
    const std::int16_t frac = pDb->dimfrac();
    if (lunit < 1 || lunit > 6 || frac < 0 || frac > 2) return vpShort(2);
    return vpShort(frac == 2 ? kFractional[lunit - 1] : kStacked[lunit - 1]);
}

void applyDimUnitVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    const std::int16_t d = pValue->int16Value();
    // Tested before either table is indexed and before either setter runs, so a refused number
    // changes neither value.
    if (d < 0 || d > 8) throw WzError_InvalidSysvarValue(WzString(u"DIMUNIT"), 0, 8);
    pDb->setDIMLUNIT(kDimUnitLunit[d]);
    pDb->setDIMFRAC(kDimUnitFrac[d]);
}

WzSmartPtr<WzResBuf> getTextStyleVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    WzSmartPtr<WzResBuf> p = WzResBuf::newBuffer(330);
    p->setObjectId(pDb->getTEXTSTYLE());
    return p;
}

void checkTextStyleVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    const WzDbObjectId id = pValue->objectId(pDb);
    if (!id.isNull() && openVpAs<WzDbSymbolTable>(pDb->textStyleTableId(), WzDb::kForRead)->has(id)) return;
    throw WzError_InvalidSysvarValue(WzString(u"TEXTSTYLE"));
}

void applyTextStyleVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    pDb->setTEXTSTYLE(pValue->objectId(pDb));
}

WzSmartPtr<WzResBuf> getTextSizeVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    return vpReal(pDb->getTEXTSIZE());
}

void applyTextSizeVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    pDb->setTEXTSIZE(pValue->doubleValue());
}

// --- frames ---------------------------------------------------------------------------

template <auto Get>
WzSmartPtr<WzResBuf> frameGetter(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    const auto value = (pDb->*Get)();
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::uint8_t>)
    {
        WzSmartPtr<WzResBuf> p = WzResBuf::newBuffer(280);
        p->setInt8Value(static_cast<std::int8_t>(value));
        return p;
    }
    else
        return vpShort(value);
}

// A single frame setting leaves the common one mixed (3).
template <auto Set>
void frameSetter(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    (pDb->*Set)(pValue->int16Value());
    pDb->setFRAME(3);
}

// The raster image variables object under "ACAD_IMAGE_VARS", without making it.
WzSmartPtr<WzDbRasterVariables> existingRasterVariables(WzDbDatabase* pDb)
{
    const WzSmartPtr<WzDbDictionary> pNamed = openVpAs<WzDbDictionary>(pDb->namedObjectsDictionaryId(), WzDb::kForRead);
    WzDbObjectId id;
    if (!pNamed->getAt(WzString(u"ACAD_IMAGE_VARS"), id) || id.isNull() || id.isErased()) return nullptr;
    return openVpAs<WzDbRasterVariables>(id, WzDb::kForRead);
}

WzSmartPtr<WzResBuf> getImageFrameVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    const WzSmartPtr<WzDbRasterVariables> pVars = existingRasterVariables(pDb);
    if (!pVars) return vpShort(1);
    const int stored = pVars->imageFrame();
    // The reverse of storeImageFrame: 2 is stored as 3 and reads as 2. A stored 0 or -1 reads as
    // 0, and everything else, the kept 2 included, reads as 1, the same as when no object exists.
    return vpShort(stored == 0 || stored == -1 ? 0 : stored == 3 ? 2 : 1);
}

void storeImageFrame(WzDbDatabase* pDb, std::int16_t value)
{
    const WzSmartPtr<WzDbRasterVariables> pVars = WzDbRasterVariables::openRasterVariables(pDb, WzDb::kForWrite);
    if (!pVars) throw WzError(eNullObjectPointer);
    // 1 keeps a stored 2 (shown framed, not plotted).
    if (value == 1 && pVars->imageFrame() == 2) return;
    pVars->setImageFrame(value == 2 ? 3 : value);
}

void applyImageFrameVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    storeImageFrame(pDb, pValue->int16Value());
    pDb->setFRAME(3);
}

void storeWipeoutFrame(WzDbDatabase* pDb, std::int16_t value)
{
    // The value is kept in two places: the database holds the number, the variables object an
    // on/off flag, so 1 and 2 both turn the flag on. Without a named objects dictionary the second
    // place is skipped.
    pDb->setWIPEOUTFRAME(value);
    if (pDb->namedObjectsDictionaryId().isNull()) return;
    if (const WzDbWipeoutVariablesPtr pVars = WzDbWipeoutVariables::openWipeoutVariables(pDb, WzDb::kForWrite))
        pVars->setDisplayFrame(value > 0, false);
}

void applyWipeoutFrameVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    storeWipeoutFrame(pDb, pValue->int16Value());
    pDb->setFRAME(3);
}

WzSmartPtr<WzResBuf> getOleFrameVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    int value = 2;
    // The answer is 2 when the variable is absent and also when it does not read as an integer;
    // the reset is needed in case the failed read altered value.
    if (const WzDbDictionaryVarPtr pVar = openDictionaryVariable(pDb, WzString(u"OLEFRAME"), WzDb::kForRead))
        if (!pVar->valueAsInt(value)) value = 2;
    WzSmartPtr<WzResBuf> p = WzResBuf::newBuffer(280);
    p->setInt8Value(static_cast<std::int8_t>(value));
    return p;
}

void storeOleFrame(WzDbDatabase* pDb, std::int16_t value)
{
    const WzDbDictionaryVarPtr pVar = openDictionaryVariable(pDb, WzString(u"OLEFRAME"), WzDb::kForWrite);
    if (!pVar) throw WzError(eNullObjectPointer);
    pVar->setValue(int(value));
}

void applyOleFrameVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    storeOleFrame(pDb, pValue->int16Value());
    pDb->setFRAME(3);
}

WzSmartPtr<WzResBuf> getFrameVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    return vpShort(pDb->getFRAME());
}

// FRAME sets every frame variable, then itself.
void applyFrameVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    const std::int16_t value = pValue->int16Value();
    // The store functions are called and not their apply counterparts, because those set FRAME to
    // 3. FRAME itself is written last, so it ends with the given value: 1 leaves it at 1, not
    // mixed.
    storeImageFrame(pDb, value);
    pDb->setDWFFRAME(static_cast<std::uint8_t>(value));
    pDb->setDGNFRAME(static_cast<std::uint8_t>(value));
    pDb->setPDFFRAME(value);
    pDb->setXCLIPFRAME(value);
    storeWipeoutFrame(pDb, value);
    pDb->setPOINTCLOUDCLIPFRAME(value);
    pDb->setFRAME(value);
}



// --- the current plot style -------------------------------------------------------------

WzSmartPtr<WzResBuf> getCplotstyleVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    // A non-zero mode has one possible answer, followed by a chained 5000 buffer. Otherwise the
    // type decides: 0 and 1 are fixed words, 2 names the dictionary's default entry and 3 the
    // entry whose id is stored.
    if (pDb->getPSTYLEMODE() != 0)
    {
        WzSmartPtr<WzResBuf> p = vpText(WzString(u"ByColor"));
        p->setNextBuffer(WzResBuf::newBuffer(5000).get());
        return p;
    }
    switch (pDb->getCEPSNTYPE())
    {
    case 0: return vpText(WzString(u"ByLayer"));
    case 1: return vpText(WzString(u"ByBlock"));
    case 2:
    case 3:
    {
        const WzSmartPtr<WzDbDictionaryWithDefault> pNames =
            openVpAs<WzDbDictionaryWithDefault>(pDb->plotStyleNameDictionaryId(true), WzDb::kForRead);
        const WzDbObjectId id = pDb->getCEPSNTYPE() == 2 ? pNames->defaultId() : pDb->getCEPSNID();
        return vpText(pNames->nameAt(id));
    }
    default: throw WzError(eNotApplicable);
    }
}

void applyCplotstyleVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    WzString text = pValue->stringValue();
    // The text is folded to upper case once, so keywords match in any case, and a new dictionary
    // entry is made under the upper-case name.
    text.makeUpper();
    const bool byColor = text == WzString(u"BYCOLOR");
    // With this mode on, "ByColor" is accepted without storing anything and other texts are
    // refused; with it off, "ByColor" is the one refused.
    if (pDb->getPSTYLEMODE() != 0)
    {
        if (!byColor) throw WzError(eNotApplicable);
        return;
    }
    if (byColor) throw WzError(eNotApplicable);
    if (text == WzString(u"BYLAYER") || text == WzString(u"BYBLOCK"))
    {
        pDb->setCEPSNTYPE(text == WzString(u"BYLAYER") ? 0 : 1);
        // The id matters for type 3 alone, so it is cleared here and for the default entry below.
        pDb->setCEPSNID(WzDbObjectId());
        return;
    }
    const WzSmartPtr<WzDbDictionaryWithDefault> pNames =
        openVpAs<WzDbDictionaryWithDefault>(pDb->plotStyleNameDictionaryId(true), WzDb::kForWrite);
    WzDbObjectId id;
    pNames->getAt(text, id);
    if (id == pNames->defaultId())
    {
        pDb->setCEPSNTYPE(2);
        pDb->setCEPSNID(WzDbObjectId());
        return;
    }
    if (id.isNull())
    {
        // An unknown name is not an error: a placeholder object is entered under it and the new id
        // stored. The dictionary was opened for writing for this step.
        const WzSmartPtr<WzDbPlaceHolder> pHolder = WzDbPlaceHolder::createObject();
        id = pNames->setAt(text, pHolder.get());
    }
    pDb->setCEPSNTYPE(3);
    pDb->setCEPSNID(id);
}

} // namespace

// --- the active viewport ------------------------------------------------------------------

WzDbObjectPtr openActiveViewport(WzDbDatabase* pDb, int mode)
{
    // Gives a viewport table record with TILEMODE on and the current layout's viewport otherwise.
    // The two are different classes, so callers reach their properties through viewportDataOf. A
    // null id throws instead of being opened.
    WzDbObjectId id;
    if (pDb->getTILEMODE())
        id = openVpAs<WzDbViewportTable>(pDb->viewportTableId(), WzDb::kForRead)->activeRecordId();
    else
        id = openVpAs<WzDbLayout>(pDb->currentLayoutId(), WzDb::kForRead)->currentViewportId();
    if (id.isNull()) throw WzError(eNullObjectId);
    return id.openOrThrow(mode, false);
}

const WzDbAbstractViewportData& viewportDataOf(const WzDbObject* pViewport)
{
    const WzDbAbstractViewportData* pData = abstractViewportDataOf(pViewport);
    if (!pData) throw WzError_NotThatKindOfClass(pViewport->dynamicClass(), WzDbAbstractViewportData::desc());
    return *pData;
}

namespace
{

// A getter reading one property of the active viewport.
template <auto Read>
WzSmartPtr<WzResBuf> viewportGetter(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    // pViewport keeps the viewport open until Read has built its buffer. Read is a template
    // argument, which makes each instance a plain function that fits the getter column of the
    // table.
    const WzDbObjectPtr pViewport = openActiveViewport(pDb, WzDb::kForRead);
    return Read(viewportDataOf(pViewport.get()), pViewport.get());
}

// A setter writing the active viewport.
template <auto Write>
void viewportSetter(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    const WzDbObjectPtr pViewport = openActiveViewport(pDb, WzDb::kForWrite);
    Write(viewportDataOf(pViewport.get()), pViewport.get(), pValue);
}

using VpData = WzDbAbstractViewportData;

WzSmartPtr<WzResBuf> vpPoint2d(double x, double y)
{
    return WzResBuf::newPointBuffer(5002, x, y, 0.0);
}

WzGePoint2d vpReadPoint2d(const WzResBuf* pValue)
{
    double x = 0.0, y = 0.0, z = 0.0;
    pValue->point3dValue(x, y, z);
    return WzGePoint2d(x, y);
}

// The read and write functions from here on have the shapes that viewportGetter and viewportSetter
// call. Those two open the viewport; the functions themselves translate between one property and
// one buffer.
WzSmartPtr<WzResBuf> readBackZ(const VpData& d, WzDbObject* p) { return vpReal(d.backClipDistance(p)); }
WzSmartPtr<WzResBuf> readFrontZ(const VpData& d, WzDbObject* p) { return vpReal(d.frontClipDistance(p)); }
WzSmartPtr<WzResBuf> readElevation(const VpData& d, WzDbObject* p) { return vpReal(d.elevation(p)); }
void writeElevation(const VpData& d, WzDbObject* p, const WzResBuf* v) { d.setElevation(p, v->doubleValue()); }
WzSmartPtr<WzResBuf> readGridMode(const VpData& d, WzDbObject* p) { return vpShort(d.isGridOn(p) ? 1 : 0); }
void writeGridMode(const VpData& d, WzDbObject* p, const WzResBuf* v) { d.setGridOn(p, v->boolValue()); }
WzSmartPtr<WzResBuf> readGridUnit(const VpData& d, WzDbObject* p)
{
    const WzGeVector2d g = d.gridIncrement(p);
    return vpPoint2d(g.x, g.y);
}
void writeGridUnit(const VpData& d, WzDbObject* p, const WzResBuf* v)
{
    const WzGePoint2d g = vpReadPoint2d(v);
    d.setGridIncrement(p, WzGeVector2d(g.x, g.y));
}
WzSmartPtr<WzResBuf> readGridDisplay(const VpData& d, WzDbObject* p)
{
    // Bits 1 and 4 are stored the other way round, as bound to limits and subdivision restricted.
    // A grid not bound, adaptive, restricted and not following gives 1 + 2 + 0 + 0 = 3.
    const int bits = (d.isGridBoundToLimits(p) ? 0 : 1) | (d.isGridAdaptive(p) ? 2 : 0) |
                     (d.isGridSubdivisionRestricted(p) ? 0 : 4) | (d.isGridFollow(p) ? 8 : 0);
    return vpShort(bits);
}
void writeGridDisplay(const VpData& d, WzDbObject* p, const WzResBuf* v)
{
    // Sets each of the four flags, on or off, so the number replaces the whole state: 3 clears the
    // limits binding, turns adaptive on, restricts subdivision and turns following off. Higher
    // bits are ignored.
    const std::int16_t bits = v->int16Value();
    d.setGridBoundToLimits(p, !(bits & 1));
    d.setGridAdaptive(p, (bits & 2) != 0);
    d.setGridSubdivisionRestricted(p, !(bits & 4));
    d.setGridFollow(p, (bits & 8) != 0);
}
WzSmartPtr<WzResBuf> readGridMajor(const VpData& d, WzDbObject* p) { return vpShort(d.gridMajor(p)); }
void writeGridMajor(const VpData& d, WzDbObject* p, const WzResBuf* v)
{
    d.setGridMajor(p, static_cast<std::uint16_t>(v->int16Value()));
}
WzSmartPtr<WzResBuf> readSnapAngle(const VpData& d, WzDbObject* p)
{
    return WzResBuf::newDoubleBuffer(5004, d.snapAngle(p));
}
void writeSnapAngle(const VpData& d, WzDbObject* p, const WzResBuf* v) { d.setSnapAngle(p, v->doubleValue()); }
WzSmartPtr<WzResBuf> readSnapBase(const VpData& d, WzDbObject* p)
{
    const WzGePoint2d b = d.snapBase(p);
    return vpPoint2d(b.x, b.y);
}
void writeSnapBase(const VpData& d, WzDbObject* p, const WzResBuf* v) { d.setSnapBase(p, vpReadPoint2d(v)); }
WzSmartPtr<WzResBuf> readSnapIsoPair(const VpData& d, WzDbObject* p) { return vpShort(d.snapIsoPair(p)); }
void writeSnapIsoPair(const VpData& d, WzDbObject* p, const WzResBuf* v)
{
    d.setSnapIsoPair(p, static_cast<std::uint16_t>(v->int16Value()));
}
WzSmartPtr<WzResBuf> readSnapMode(const VpData& d, WzDbObject* p) { return vpShort(d.isSnapOn(p) ? 1 : 0); }
void writeSnapMode(const VpData& d, WzDbObject* p, const WzResBuf* v) { d.setSnapOn(p, v->boolValue()); }
WzSmartPtr<WzResBuf> readSnapStyle(const VpData& d, WzDbObject* p) { return vpShort(d.isSnapIsometric(p) ? 1 : 0); }
void writeSnapStyle(const VpData& d, WzDbObject* p, const WzResBuf* v) { d.setSnapIsometric(p, v->boolValue()); }
WzSmartPtr<WzResBuf> readSnapUnit(const VpData& d, WzDbObject* p)
{
    const WzGeVector2d u = d.snapIncrement(p);
    return vpPoint2d(u.x, u.y);
}
void writeSnapUnit(const VpData& d, WzDbObject* p, const WzResBuf* v)
{
    const WzGePoint2d u = vpReadPoint2d(v);
    d.setSnapIncrement(p, WzGeVector2d(u.x, u.y));
}
// Both spacings must be positive; checked before the bracket.
void checkSnapUnit(WzDbDatabase*, const WzResBuf* pValue)
{
    const WzGePoint2d u = vpReadPoint2d(pValue);
    // The negated form also refuses a NaN, which fails each comparison. Both directions must pass:
    // 0.5 by 0 is refused.
    if (!(u.x > 1e-13 && u.y > 1e-13)) throw WzError_InvalidSysvarValue(WzString(u"SNAPUNIT"));
}
WzSmartPtr<WzResBuf> readUcsVp(const VpData& d, WzDbObject* p) { return vpShort(d.isUcsSavedWithViewport(p) ? 1 : 0); }
void writeUcsVp(const VpData& d, WzDbObject* p, const WzResBuf* v) { d.setUcsPerViewport(p, v->boolValue()); }
WzSmartPtr<WzResBuf> readUcsFollow(const VpData& d, WzDbObject* p) { return vpShort(d.isUcsFollowModeOn(p) ? 1 : 0); }
void writeUcsFollow(const VpData& d, WzDbObject* p, const WzResBuf* v) { d.setUcsFollowModeOn(p, v->boolValue()); }
WzSmartPtr<WzResBuf> readUcsIcon(const VpData& d, WzDbObject* p)
{
    // Visible counts 1 and at the origin 2, so 3 means both; writeUcsIcon takes the same bits
    // apart and drops the others.
    return vpShort((d.isUcsIconVisible(p) ? 1 : 0) | (d.isUcsIconAtOrigin(p) ? 2 : 0));
}
void writeUcsIcon(const VpData& d, WzDbObject* p, const WzResBuf* v)
{
    const std::int16_t bits = v->int16Value();
    d.setUcsIconVisible(p, (bits & 1) != 0);
    d.setUcsIconAtOrigin(p, (bits & 2) != 0);
}
WzSmartPtr<WzResBuf> readNavCube(const VpData& d, WzDbObject* p) { return vpShort(d.navCubeDisplay(p)); }
void writeNavCube(const VpData& d, WzDbObject* p, const WzResBuf* v)
{
    // This setter reports refusal by a result code, which is turned into an exception so that the
    // protocol and the caller hear of it.
    if (const WzResult result = d.setNavCubeDisplay(p, v->int16Value()); result != eOk) throw WzError(result);
}
WzSmartPtr<WzResBuf> readDefaultLighting(const VpData& d, WzDbObject* p)
{
    return vpShort(d.isDefaultLightingOn(p) ? 1 : 0);
}
void writeDefaultLighting(const VpData& d, WzDbObject* p, const WzResBuf* v)
{
    d.setDefaultLightingOn(p, v->boolValue());
}
WzSmartPtr<WzResBuf> readDefaultLightingType(const VpData& d, WzDbObject* p)
{
    return vpShort(d.defaultLightingType(p));
}
void writeDefaultLightingType(const VpData& d, WzDbObject* p, const WzResBuf* v)
{
    d.setDefaultLightingType(p, v->int16Value());
}
WzSmartPtr<WzResBuf> readPerspective(const VpData& d, WzDbObject* p) { return vpShort(d.isPerspective(p) ? 1 : 0); }
WzSmartPtr<WzResBuf> readTarget(const VpData& d, WzDbObject* p)
{
    const WzGePoint3d t = d.target(p);
    return WzResBuf::newPointBuffer(5009, t.x, t.y, t.z);
}
// The view is read from the viewport itself: the graphics views attached
// while a drawing is shown carry the same view.
WzSmartPtr<WzResBuf> readViewSize(const VpData& d, WzDbObject* p) { return vpReal(d.fieldHeight(p)); }
WzSmartPtr<WzResBuf> readViewTwist(const VpData& d, WzDbObject* p)
{
    return WzResBuf::newDoubleBuffer(5008, d.viewTwist(p));
}
WzSmartPtr<WzResBuf> readLensLength(const VpData& d, WzDbObject* p) { return vpReal(d.lensLength(p)); }
WzSmartPtr<WzResBuf> readViewMode(const VpData& d, WzDbObject* p)
{
    // The last bit is inverted: 16 is set when the front clip is not at the eye. A perspective
    // view with the front clip on, away from the eye, and nothing else gives 1 + 2 + 16 = 19.
    const std::int32_t bits = (d.isPerspective(p) ? 1 : 0) | (d.isFrontClipOn(p) ? 2 : 0) |
                              (d.isBackClipOn(p) ? 4 : 0) | (d.isUcsFollowModeOn(p) ? 8 : 0) |
                              (d.isFrontClipAtEye(p) ? 0 : 16);
    return WzResBuf::newInt32Buffer(5010, bits);
}

// The viewport's UCS as a coordinate system and its inverse.
WzGeMatrix3d viewportUcsInverse(const VpData& d, WzDbObject* p, WzGeMatrix3d* pUcs = nullptr)
{
    // Builds the matrix from UCS to world coordinates, with Z as the cross product of X and Y, and
    // returns the inverse, from world to UCS. pUcs receives the forward matrix when a caller needs
    // both.
    WzGePoint3d origin;
    WzGeVector3d xAxis, yAxis;
    d.getUcs(p, origin, xAxis, yAxis);
    WzGeMatrix3d ucs;
    ucs.setCoordSystem(origin, xAxis, yAxis, xAxis.crossProduct(yAxis));
    if (pUcs) *pUcs = ucs;
    return ucs.inverse();
}

WzSmartPtr<WzResBuf> readViewDir(const VpData& d, WzDbObject* p)
{
    WzGeVector3d dir = d.direction(p);
    // The viewport's direction is in world coordinates. In a UCS turned 90 degrees about Z, world
    // (1, 0, 0) comes out as (0, -1, 0).
    dir.transformBy(viewportUcsInverse(d, p));
    return WzResBuf::newPointBuffer(5009, dir.x, dir.y, dir.z);
}

// Where the line of sight through the target meets the UCS's XY plane (else
// its ZX plane), in UCS coordinates.
WzSmartPtr<WzResBuf> readViewCtr(const VpData& d, WzDbObject* p)
{
    WzGeMatrix3d ucs;
    const WzGeMatrix3d inverse = viewportUcsInverse(d, p, &ucs);
    const WzGePoint3d target = d.target(p);
    const WzGeVector3d dir = d.direction(p);
    WzGePoint3d origin = WzGePoint3d::kOrigin;
    origin.transformBy(ucs);
    WzGePoint3d centre = WzGePoint3d::kOrigin;
    for (WzGeVector3d normal : {WzGeVector3d::kZAxis, WzGeVector3d::kYAxis})
    {
        normal.transformBy(ucs);
        const double along = dir.dotProduct(normal);
        // A line of sight parallel to the plane would divide by nearly 0, so the Y normal is tried
        // next.
        if (std::fabs(along) <= 1e-10) continue;
        // Solves for the distance along dir at which target + dir * t lies in the plane. With the
        // world UCS, target (2, 3, 5) and direction (0, 0, 1), t is -5 and the centre (2, 3, 0).
        const double t = (origin - target).dotProduct(normal) / along;
        centre = target + dir * t;
        break;
    }
    centre.transformBy(inverse);
    return WzResBuf::newPointBuffer(5009, centre.x, centre.y, centre.z);
}

// PERSPECTIVE: the view set again with the new projection; the sheet's own
// viewport keeps its parallel view. Turning it on leaves no plain wireframe.
void applyPerspectiveVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    const bool on = pValue->int16Value() != 0;
    if (!pDb->getTILEMODE())
    {
        const WzSmartPtr<WzDbLayout> pLayout = openVpAs<WzDbLayout>(pDb->currentLayoutId(), WzDb::kForRead);
        // The overall viewport is the sheet itself: the value is dropped here without an error,
        // and the protocol still sends its notifications.
        if (pLayout->currentViewportId() == pLayout->overallViewportId()) return;
    }
    const WzDbObjectPtr pViewport = openActiveViewport(pDb, WzDb::kForWrite);
    const VpData& d = viewportDataOf(pViewport.get());
    // Everything but the projection flag is read back and passed in again, so target, direction,
    // size and offset stay as they were.
    d.setView(pViewport.get(), d.target(pViewport.get()), d.direction(pViewport.get()), d.upVector(pViewport.get()),
              d.fieldWidth(pViewport.get()), d.fieldHeight(pViewport.get()), on, d.viewOffset(pViewport.get()));
    if (!on) return;
    if (d.renderMode(pViewport.get()) == 0) d.setRenderMode(pViewport.get(), 1);
    const WzDbObjectId styleId = d.visualStyle(pViewport.get());
    // A viewport counts as plain when it has no style, when the style cannot be opened or is of
    // another class, or when its type is 4. Each of these is replaced by the dictionary's
    // "Wireframe" entry below.
    bool plain = styleId.isNull();
    if (!plain)
    {
        WzDbObjectPtr pStyle;
        if (styleId.openObject(pStyle, WzDb::kForRead, false) != eOk) plain = true;
        else if (auto* pVisual = dynamic_cast<WzDbVisualStyle*>(pStyle.get())) plain = pVisual->type() == 4;
        else plain = true;
    }
    if (!plain) return;
    const WzSmartPtr<WzDbDictionary> pStyles =
        openVpAs<WzDbDictionary>(pDb->visualStyleDictionaryId(true), WzDb::kForRead);
    WzDbObjectId wireframe;
    if (!pStyles->getAt(WzString(u"Wireframe"), wireframe) || wireframe.isNull()) throw WzError(eNullObjectId);
    d.setVisualStyle(pViewport.get(), wireframe);
}

// The visual-style variables through their common getter and setter.
template <WzVsVar V>
WzSmartPtr<WzResBuf> visualStyleGetter(WzDbDatabase* pDb)
{
    // The variable is fixed at compile time, because a getter pointer takes the database alone;
    // the setter and check templates below do the same.
    return getVisualStyleVar(pDb, V);
}

template <WzVsVar V>
void visualStyleSetter(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    applyVisualStyleVar(pDb, V, pValue);
}

template <WzVsVar V>
void visualStyleCheck(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    checkVisualStyleVar(pDb, V, pValue);
}

// --- the change protocol ------------------------------------------------------------------

enum class VpRead
{
    // How the incoming buffer is read for comparing and testing: Short and Byte by int16Value,
    // Flag by boolValue, the others by the reader of their kind.
    Short,
    Flag,
    Byte,
    Real,
    Point2d,
    Point3d,
    Id,
    Text
};

// One variable of the table. The setter a caller gets is never apply itself but the protocol
// around it; a null apply leaves the variable read-only.
struct VpRow
{
    const char16_t* name;
    WzSysVarGetter getter;
    WzSysVarSetter apply;
    WzSysVarFormCallback form;
    VpRead read;
    // The limits are inclusive and looked at when bounded is true; SVB_ANY leaves them 0 without
    // meaning a range of 0 to 0.
    bool bounded;
    std::int16_t lower;
    std::int16_t upper;
    // Optional test beyond the limits; it throws to refuse a value and must not change anything,
    // since it runs before the undo bracket opens.
    void (*check)(WzDbDatabase*, const WzResBuf*);
};

// One BOUNDS argument fills three fields: SVB(0, 3) becomes true, 0, 3 before the row macro
// inserts it.
#define SVB(lo, hi) true, lo, hi
#define SVB_ANY false, 0, 0
#define WZ_VSV(NAME, GETTER, APPLY, FORM, READ, BOUNDS, CHECK) \
    VpRow{u"" #NAME, GETTER, APPLY, FORM, VpRead::READ, BOUNDS, CHECK},
constexpr VpRow kViewportSysVarRows[] = {
#include "database/sysvars/WzViewportSysVars.def"
};
#undef WZ_VSV
#undef SVB
#undef SVB_ANY

// Whether the new value equals the current one (no change, nothing to do);
// a buffer of the wrong kind throws here, before anything is recorded.
bool sameSysVarValue(const VpRow& row, WzDbDatabase* pDb, const WzResBuf* pCurrent, const WzResBuf* pValue)
{
    switch (row.read)
    {
    // Reduced to 0 or 1 first, because the getters of flags report those two numbers.
    case VpRead::Flag: return (pValue->boolValue() ? 1 : 0) == pCurrent->int16Value();
    case VpRead::Byte:
    case VpRead::Short: return pValue->int16Value() == pCurrent->int16Value();
    // Exact comparison; a NaN equals nothing, so it goes on to the finite test in the protocol.
    case VpRead::Real: return pValue->doubleValue() == pCurrent->doubleValue();
    case VpRead::Point2d:
    {
        const WzGePoint3d a = pValue->point3dValue<WzGePoint3d>();
        const WzGePoint3d b = pCurrent->point3dValue<WzGePoint3d>();
        return WzGePoint2d(a.x, a.y).isEqualTo(WzGePoint2d(b.x, b.y));
    }
    case VpRead::Point3d:
        return pValue->point3dValue<WzGePoint3d>().isEqualTo(pCurrent->point3dValue<WzGePoint3d>());
    case VpRead::Id: return pValue->objectId(pDb) == pCurrent->objectId(pDb);
    case VpRead::Text: return pValue->stringValue() == pCurrent->stringValue();
    }
    return false;
}

void fireVpWillChange(WzDbDatabase* pDb, const WzString& name)
{
    // Two audiences, in a fixed order: the database's own listeners, then the event service if
    // there is one. fireVpChanged keeps the same order.
    pDb->impl()->notifyHeaderVarWillChange(pDb, name);
    if (const WzSmartPtr<WzRxEventImpl> pEvents = rxEventServiceImpl()) pEvents->fireSystemVariableWillChange(pDb, name);
}

void fireVpChanged(WzDbDatabase* pDb, const WzString& name)
{
    pDb->impl()->notifyHeaderVarChanged(pDb, name);
    if (const WzSmartPtr<WzRxEventImpl> pEvents = rxEventServiceImpl()) pEvents->fireSystemVariableChanged(pDb, name);
}

// Takes one value from the caller to its place. An equal value returns at once; otherwise limits,
// finite numbers and the row's own check are tested, then the steps nest: bracket open,
// will-change, apply, changed, bracket close. An exception from apply still runs the last two
// before it goes on to the caller.
void runSysVarProtocol(const VpRow& row, WzDbDatabase* pDb, const WzResBuf* pValue)
{
    // The apply and check functions use pDb untested, so they depend on this return.
    if (!pDb) return;
    const WzSmartPtr<WzResBuf> pCurrent = row.getter(pDb);
    if (pCurrent && sameSysVarValue(row, pDb, pCurrent.get(), pValue)) return;
    const WzString name(row.name);
    // Every check runs before the bracket opens: a refused value leaves no
    // undo record and no notification.
    if (row.bounded)
    {
        const std::int16_t value = row.read == VpRead::Flag ? (pValue->boolValue() ? 1 : 0) : pValue->int16Value();
        if (value < row.lower || value > row.upper)
            throw WzError_InvalidSysvarValue(name, std::int32_t(row.lower), std::int32_t(row.upper));
    }
    // Reals and points must be finite numbers.
    if (row.read == VpRead::Real && !std::isfinite(pValue->doubleValue())) throw WzError_InvalidSysvarValue(name);
    if (row.read == VpRead::Point2d || row.read == VpRead::Point3d)
    {
        const WzGePoint3d p = pValue->point3dValue<WzGePoint3d>();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || (row.read == VpRead::Point3d && !std::isfinite(p.z)))
            throw WzError_InvalidSysvarValue(name);
    }
    if (row.check) row.check(pDb, pValue);
    // Placed after the checks and before the first undo record, so that if it throws, no listener
    // has heard of a change and no bracket is open.
    WzDbObject::requireWriteOpen(pDb, false, true);
    // True opens the bracket and false closes it, so each path below must reach one closing call.
    pDb->recordSysVarNotificationUndo(name, true);
    fireVpWillChange(pDb, name);
    try
    {
        row.apply(pDb, pValue);
    }
    catch (...)
    {
        // The bracket and the notifications close even when the place
        // refuses the value, so that no listener waits for a change.
        fireVpChanged(pDb, name);
        pDb->recordSysVarNotificationUndo(name, false);
        throw;
    }
    fireVpChanged(pDb, name);
    pDb->recordSysVarNotificationUndo(name, false);
}

// A setter pointer has no room for a row, so the row's index is a template argument and each row
// gets a function of its own.
template <std::size_t I>
void viewportSysVarSetter(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    runSysVarProtocol(kViewportSysVarRows[I], pDb, pValue);
}

// Expands to one setter per index in order, so entry 2 runs the protocol for row 2. That match is
// what registerViewportSysVars relies on.
template <std::size_t... I>
constexpr std::array<WzSysVarSetter, sizeof...(I)> makeViewportSetters(std::index_sequence<I...>)
{
    return {&viewportSysVarSetter<I>...};
}

constexpr std::size_t kViewportSysVarCount = std::size(kViewportSysVarRows);
constexpr std::array<WzSysVarSetter, kViewportSysVarCount> kViewportSetters =
    makeViewportSetters(std::make_index_sequence<kViewportSysVarCount>());
} // namespace

void registerViewportSysVars()
{
    for (std::size_t i = 0; i < kViewportSysVarCount; ++i)
    {
        const VpRow& row = kViewportSysVarRows[i];
        // A row without apply is registered with a null setter, which setSysVarByName answers with
        // eNotApplicable.
        registerSysVar(WzString(row.name), row.getter, row.apply ? kViewportSetters[i] : nullptr, row.form);
    }
}
