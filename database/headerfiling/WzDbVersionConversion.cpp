// The steps that end every read, by loader kind and file version, and the
// version conversion that brings DXF and release 12 drawings to the current
// version.

#include "database/headerfiling/WzDbHeaderFiling.h"
#include "database/headerfiling/WzDbHeaderFilingImpl.h"

#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/objects/WzDbWipeoutVariables.h"
#include "database/summaryinfo/WzDbSummaryInfoImpl.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/symboltables/WzDbVXTable.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
// Linetype scaling in model space came with 2007 maintenance 15.
void applyModelSpaceLinetypeScaleRule(WzDbDatabase* pDb, int version, int maintenance)
{
    if (before(version, WzDwgVersion::AC1021) || (version == WzDwgVersion::AC1021 && maintenance < 15)) pDb->impl()->m_MSLTSCALE = false;
}

// Release 12 named its two spaces "$MODEL_SPACE" and "$PAPER_SPACE"; the
// current version names them with a star.
void renameRelease12Spaces(WzDbDatabase* pDb)
{
    struct Space
    {
        WzDbObjectId id;
        const char16_t* older;
        const char16_t* current;
    };
    const Space spaces[] = {{pDb->modelSpaceBlockId(), u"$MODEL_SPACE", u"*Model_Space"},
                            {pDb->paperSpaceBlockId(), u"$PAPER_SPACE", u"*Paper_Space"}};
    for (const Space& space : spaces)
    {
        if (space.id.isNull()) continue;
        const WzDbObjectPtr pObject = space.id.open(WzDb::kForWrite);
        if (!pObject) continue;
        auto* pImpl = dynamic_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
        if (pImpl && pImpl->m_name.compareNoCase(WzString(space.older)) == 0) pImpl->assignName(WzString(space.current));
    }
}

// The classes a file of the target version lists: the record classes older
// releases did not have built in, and the VBA project class when the drawing
// has a project.
void addClassesForVersion(WzDbDatabase* pDb, int version)
{
    if (before(version, WzDwgVersion::R13)) return;
    WzDbHostAppServices* pServices = pDb->appServices();
    const bool roundTrip = !pServices || pServices->getSAVEROUNDTRIP();
    auto add = [pDb](WzDbClass::Id cls)
    {
        if (WzRxClass* pClass = wzDbClassDesc(cls)) pDb->addDrawingClass(pClass, false);
    };
    switch (version)
    {
    case dwgCode(WzDwgVersion::AC1012):
        add(WzDbClass::AcDbXrecord);
        if (roundTrip)
            for (WzDbClass::Id cls : {WzDbClass::AcDbPolyline, WzDbClass::AcDbHatch, WzDbClass::AcDbPlaceHolder,
                                  WzDbClass::AcDbLayout})
                add(cls);
        break;
    case dwgCode(WzDwgVersion::AC1014):
        for (WzDbClass::Id cls : {WzDbClass::AcDbXrecord, WzDbClass::AcDbPolyline, WzDbClass::AcDbHatch}) add(cls);
        if (roundTrip)
            for (WzDbClass::Id cls : {WzDbClass::AcDbPlaceHolder, WzDbClass::AcDbLayout}) add(cls);
        break;
    case dwgCode(WzDwgVersion::AC1015):
        for (WzDbClass::Id cls : {WzDbClass::AcDbPlaceHolder, WzDbClass::AcDbLayout}) add(cls);
        break;
    default: break;
    }
    const WzDbObjectPtr pObject = pDb->namedObjectsDictionaryId().open(WzDb::kForRead);
    auto* pNamed = dynamic_cast<WzDbDictionary*>(pObject.get());
    if (pNamed && pNamed->has(WzString(u"ACAD_VBA"))) add(WzDbClass::AcDbVbaProject);
}

// Erases a dictionary of the named-objects dictionary, with its entry.
void eraseNamedDictionary(WzDbDatabase* pDb, const WzDbObjectId& id)
{
    if (id.isNull()) return;
    const WzDbObjectPtr pObject = id.open(WzDb::kForWrite);
    if (!pObject) return;
    if (const WzDbObjectPtr pNamedObject = pDb->namedObjectsDictionaryId().open(WzDb::kForWrite))
        if (auto* pNamed = dynamic_cast<WzDbDictionary*>(pNamedObject.get()))
        {
            const WzString key = pNamed->nameAt(id);
            if (!key.isEmpty()) pNamed->removeByKey(key);
        }
    pObject->erase(true);
}

// The down-conversion of one table: its live records convert themselves,
// each advancing the conversion meter.
void decomposeTableForSave(const WzDbObjectId& tableId, int flag, int version)
{
    if (tableId.isNull()) return;
    const WzDbObjectPtr pObject = tableId.open(WzDb::kForWrite);
    if (!pObject || !dynamic_cast<WzDbSymbolTable*>(pObject.get())) return;
    static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pObject.get()))
        ->decomposeForSave(pObject.get(), flag, version);
}

// The dictionary variables a save keeps for every older target: the current
// annotation scale, MSLTSCALE and XCLIPFRAME.
void writeConversionVariables(WzDbDatabase* pDb, int version, bool roundTrip)
{
    const WzUndoSuspension suspension(pDb);
    const WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead).get());
    WzDbDictionaryPtr pVars;
    const WzDbObjectId varsId = pNamed->getAt(WzString(u"AcDbVariableDictionary"));
    if (!varsId.isNull()) pVars = checkedCast<WzDbDictionary>(varsId.openOrThrow(WzDb::kForRead).get());
    const WzRxObjectPtr pScaleObject = pDb->getCANNOSCALE();
    if (auto* pScale = dynamic_cast<WzDbAnnotationScale*>(pScaleObject.get()); pScale && (since(version, WzDwgVersion::AC1018) || roundTrip))
        writeDictionaryVar(pDb, pVars, WzString(u"CANNOSCALE"), pScale->name(), WzString());
    if (before(version, WzDwgVersion::AC1021) && roundTrip)
        writeDictionaryVar(pDb, pVars, WzString(u"MSLTSCALE"), pDb->getMSLTSCALE() != 0, false);
    if (since(version, WzDwgVersion::R2004) && before(version, WzDwgVersion::AC1024) && pDb->getXCLIPFRAME() == 2 && roundTrip)
    {
        // Present whatever its default: releases of these versions read 2
        // as something else when the entry is missing.
        const WzDbDictionaryVarPtr pVar = openDictionaryVar(pDb, pVars, WzString(u"XCLIPFRAME"), WzDb::kForWrite);
        int stored = 0;
        if (!pVar->valueAsInt(stored) || stored != 2) pVar->setValue(2);
    }
}
} // namespace

void WzDbDatabaseImpl::upgradeFromVersion(WzDbDatabase* pDb, int /*dxfFlag*/, int version)
{
    WzDbDatabaseImpl* pImpl = pDb->impl();
    if (before(version, WzDwgVersion::R2000)) pDb->resolveHeaderRoundTrip();
    if (before(version, WzDwgVersion::R2004)) pDb->readVariableDictionaryR15();
    // Releases before 13 had one precision for linear units and dimensions.
    if (before(version, WzDwgVersion::AC1012)) pImpl->m_DIMDEC = pImpl->m_DIMTDEC = pImpl->m_LUPREC;
    takeTextSizeFromStyle(pDb);
    if (before(version, WzDwgVersion::R13)) renameRelease12Spaces(pDb);
}

void WzDbDatabaseImpl::downgradeToVersion(WzDbDatabase* pDb, int flag, int version)
{
    WzDbDatabaseImpl* pImpl = pDb->impl();
    pImpl->m_recomposeIds.setLogicalLength(0);
    pImpl->m_conversionFlag = flag;
    WzDbHostAppServices* pServices = pDb->appServices();
    const bool roundTrip = !pServices || pServices->getSAVEROUNDTRIP();
    // Dictionaries the target has no place for.
    if (before(version, WzDwgVersion::R2007) && !roundTrip) eraseNamedDictionary(pDb, pDb->visualStyleDictionaryId(false));
    if (before(version, WzDwgVersion::R2004) && !roundTrip)
        for (const WzDbObjectId& id : {pDb->colorDictionaryId(false), pDb->materialDictionaryId(false),
                                        pDb->tableStyleDictionaryId(false), pDb->mleaderStyleDictionaryId(false)})
            eraseNamedDictionary(pDb, id);
    if (since(version, WzDwgVersion::R13) && before(version, WzDwgVersion::R2000) && !roundTrip)
        for (const WzDbObjectId& id : {pDb->layoutDictionaryId(false), pDb->plotSettingsDictionaryId(false),
                                        pDb->plotStyleNameDictionaryId(false)})
            eraseNamedDictionary(pDb, id);
    // Header values the target keeps in objects.
    if (since(version, WzDwgVersion::R13) && before(version, WzDwgVersion::R2000) && roundTrip && (flag == 0 || (flag == 1 && since(version, WzDwgVersion::AC1013))))
        pDb->saveHeaderRoundTrip();
    if (since(version, WzDwgVersion::R13) && before(version, WzDwgVersion::R2004)) saveDwgPropsXrecord(pDb);
    // After the header round-trip record, which is made anew: the colour
    // and material records go into it.
    if (before(version, WzDwgVersion::AC1018))
    {
        if (roundTrip) pDb->writeVariableDictionary();
        else pDb->removeVariableDictionaryEntries();
    }
    const WzDbObjectId tables[] = {pDb->blockTableId(),    pDb->layerTableId(),    pDb->textStyleTableId(),
                                   pDb->linetypeTableId(), pDb->viewTableId(),     pDb->ucsTableId(),
                                   pDb->viewportTableId(), pDb->regAppTableId(),   pDb->dimStyleTableId(),
                                   pImpl->m_vxTableId};
    // Release 14 and older: dependent records with long names shorten their
    // prefix; their xref blocks are marked for the save only.
    WzDbObjectIdArray longNameBlocks;
    if (before(version, WzDwgVersion::R2000))
        for (const WzDbObjectId& id : tables)
            if (const WzDbObjectPtr pTable = id.isNull() ? WzDbObjectPtr() : id.open(WzDb::kForRead))
                if (dynamic_cast<WzDbSymbolTable*>(pTable.get()))
                    static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()))
                        ->collectLongNames(pTable.get(), longNameBlocks);
    for (const WzDbObjectId& id : tables) decomposeTableForSave(id, flag, version);
    for (std::uint32_t i = 0; i < longNameBlocks.length(); ++i)
        if (WzDbStub* pStub = longNameBlocks[i].stub())
            pStub->clearFlags(WzDbSymbolTableRecordImpl::kStubLongDependentNames);
    // DWG files up to version code 23 keep a header record per paper-space
    // viewport; newer ones have no such table.
    if (flag == 0 && before(version, WzDwgVersion::R2004)) updateVxTable(pDb);
    decomposeVxTableForSave(pDb, flag, version);
    if (since(version, WzDwgVersion::R13))
    {
        writeConversionVariables(pDb, version, roundTrip);
        if (const WzDbObjectPtr pNamed = pDb->namedObjectsDictionaryId().open(WzDb::kForWrite))
            if (auto* pNamedImpl = dynamic_cast<WzDbDictionaryImpl*>(WzDbObjectImpl::getImpl(pNamed.get())))
                pNamedImpl->decomposeForSave(pNamed.get(), flag, version);
    }
    pImpl->writeRecomposeData();
    if (since(version, WzDwgVersion::R13) && before(version, WzDwgVersion::R2013))
    {
        const WzSmartPtr<WzDbWipeoutVariables> pExisting =
            WzDbWipeoutVariables::openWipeoutVariables(pDb, WzDb::kForRead);
        const bool frame = pDb->getWIPEOUTFRAME() != 0;
        if (!frame || pExisting)
            if (const auto pVariables = WzDbWipeoutVariables::openWipeoutVariables(pDb, WzDb::kForWrite))
                pVariables->setDisplayFrame(frame, false);
    }
}

namespace
{
// The read's report is the database's current one while the steps run.
struct CurrentAudit
{
    const WzDbDatabase* pDb = nullptr;
    WzDbAuditInfo* pAudit = nullptr;
};
thread_local CurrentAudit t_currentAudit;
} // namespace

void takeTextSizeFromStyle(WzDbDatabase* pDb)
{
    const WzDbObjectId styleId = pDb->getTEXTSTYLE();
    if (styleId.isNull()) return;
    const WzDbObjectPtr pObject = styleId.open(WzDb::kForRead);
    auto* pStyle = dynamic_cast<WzDbTextStyleTableRecord*>(pObject.get());
    if (!pStyle) return;
    const double height = pStyle->textHeight();
    if (height > 0.0) pDb->impl()->m_TEXTSIZE = height;
}

WzUndoSuspension::WzUndoSuspension(WzDbDatabase* pDb) : m_pDb(pDb)
{
    m_pDb->suspendUndoRecording(true);
}

WzUndoSuspension::~WzUndoSuspension()
{
    m_pDb->suspendUndoRecording(false);
}

WzDbAuditInfo* headerFilingAudit(const WzDbDatabase* pDb) noexcept
{
    return pDb && t_currentAudit.pDb == pDb ? t_currentAudit.pAudit : nullptr;
}

WzHeaderFilingAuditScope::WzHeaderFilingAuditScope(const WzDbDatabase* pDb, WzDbAuditInfo* pAuditInfo) noexcept
    : m_pPreviousDb(t_currentAudit.pDb), m_pPreviousAudit(t_currentAudit.pAudit)
{
    t_currentAudit = {pDb, pAuditInfo};
}

WzHeaderFilingAuditScope::~WzHeaderFilingAuditScope()
{
    t_currentAudit = {m_pPreviousDb, m_pPreviousAudit};
}

int conversionMaintenance(int version) noexcept
{
    switch (version)
    {
    case dwgCode(WzDwgVersion::AC1014): return 9;
    case dwgCode(WzDwgVersion::AC1015): return 6;
    case dwgCode(WzDwgVersion::AC1021): return 25;
    case dwgCode(WzDwgVersion::AC1024): return 6;
    case dwgCode(WzDwgVersion::AC1027): return 105;
    case dwgCode(WzDwgVersion::AC1032): return 4;
    default: return 0;
    }
}

void WzDbDatabase::convertToVersion(int version, int dxfFlag, bool afterReading)
{
    const int loaded = this->version();
    WzDbConversionMeter& meter = impl()->m_conversionMeter;
    meter.setOwner(this);
    meter.start(WzString());
    try
    {
        if (afterReading) WzDbDatabaseImpl::upgradeFromVersion(this, dxfFlag, loaded);
        else WzDbDatabaseImpl::downgradeToVersion(this, dxfFlag, version);
        if (since(version, WzDwgVersion::R13)) addClassesForVersion(this, version);
        setLoadedFileVersion(version, conversionMaintenance(version));
    }
    catch (...)
    {
        meter.stop();
        throw;
    }
    meter.stop();
}

bool WzDbDatabase::suppressesDependentUpdates() const
{
    return impl()->m_conversionMeter.isRunning();
}

namespace
{
// DWG files from release 2007 on store null for the interference styles
// when they are the defaults; the DXF form of the same drawing names the
// default styles, and so do the variables after a read.
void takeDefaultInterferenceStyles(WzDbDatabase* pDb)
{
    WzDbDatabaseImpl* pImpl = pDb->impl();
    if (!pImpl->m_INTERFEREOBJVS.isNull() && !pImpl->m_INTERFEREVPVS.isNull()) return;
    const WzDbObjectId stylesId = pDb->visualStyleDictionaryId(false);
    if (stylesId.isNull()) return;
    const WzDbObjectPtr pObject = stylesId.open(WzDb::kForRead);
    const auto* pStyles = dynamic_cast<const WzDbDictionary*>(pObject.get());
    // Without the dictionary the variables stay null: nothing to name.
    if (!pStyles) return;
    // Only a visual style under the name stands in; another object leaves
    // the variable null.
    auto styleNamed = [pStyles](const char16_t* name) {
        const WzDbObjectId id = pStyles->getAt(WzString(name));
        WzDbObjectPtr pEntry;
        if (id.isNull() || id.openObject(pEntry, WzDb::kForRead, false) != eOk ||
            !dynamic_cast<const WzDbVisualStyle*>(pEntry.get()))
            return WzDbObjectId();
        return id;
    };
    if (pImpl->m_INTERFEREOBJVS.isNull()) pImpl->m_INTERFEREOBJVS = styleNamed(u"Realistic");
    if (pImpl->m_INTERFEREVPVS.isNull()) pImpl->m_INTERFEREVPVS = styleNamed(u"Wireframe");
}
} // namespace

void applyHeaderFilingAfterRead(WzDbDatabase* pDb, WzDbLoaderKind kind, int version, int maintenance,
                                WzDbAuditInfo* pAuditInfo)
{
    if (!pDb) throw WzError(eNullObjectPointer);
    const WzHeaderFilingAuditScope scope(pDb, pAuditInfo);
    switch (kind)
    {
    case WzDbLoaderKind::kDwg:
        applyModelSpaceLinetypeScaleRule(pDb, version, maintenance);
        if (before(version, WzDwgVersion::R2000)) pDb->resolveHeaderRoundTrip();
        if (before(version, WzDwgVersion::R2004)) pDb->readVariableDictionaryR15();
        else pDb->readVariableDictionaryR18();
        if (before(version, WzDwgVersion::AC1021)) pDb->readRoundTrip2007Variables();
        else takeDefaultInterferenceStyles(pDb);
        break;
    case WzDbLoaderKind::kDwgRecover:
        if (before(version, WzDwgVersion::R2000)) pDb->resolveHeaderRoundTrip();
        if (before(version, WzDwgVersion::R2004)) pDb->readVariableDictionaryR15();
        break;
    case WzDbLoaderKind::kDxf:
        applyModelSpaceLinetypeScaleRule(pDb, version, maintenance);
        if (since(version, WzDwgVersion::R2004)) pDb->readVariableDictionaryR18();
        pDb->convertToVersion(kWzCurrentFileVersion, 1, true);
        break;
    case WzDbLoaderKind::kR12:
        // Release 12 had no linetype scaling in model space either: the rule
        // holds for these files as for their DXF form.
        applyModelSpaceLinetypeScaleRule(pDb, version, maintenance);
        pDb->convertToVersion(kWzCurrentFileVersion, 0, true);
        break;
    }
}

WzDbDictionaryPtr openNamedObjectsForFiling(WzDbDatabase* pDb)
{
    const WzDbObjectPtr pObject = pDb->namedObjectsDictionaryId().open(WzDb::kForWrite);
    if (!pObject) return WzDbDictionaryPtr();
    return checkedCast<WzDbDictionary>(pObject.get());
}
