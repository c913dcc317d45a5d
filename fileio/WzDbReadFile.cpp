#include "database/annotation/WzDbAnnotationScaleState.h"
#include "fileio/WzDbReadFile.h"

#include <cctype>
#include <cstring>
#include <memory>

#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/leaders/WzDbMlineStyle.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/curves/WzDbCurvesLoadSave.h"
#include "database/entities/WzDbEntityRoundTrip.h"
#include "fileio/WzDwgFileLoader.h"
#include "fileio/datastorage/WzDsFileController.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "fileio/dxf/WzDbDxfLoader.h"
#include "database/headerfiling/WzDbHeaderFiling.h"
#include "database/layouts/WzDbLayoutOperations.h"
#include "database/layouts/WzDbLayoutUpdater.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbWipeoutVariables.h"
#include "database/objectmodel/WzStubBTree.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "database/registry/WzDbDatabaseLoading.h"
#include "database/registry/WzRxEvent.h"
#include "database/scene/WzDbMaterialDefaults.h"
#include "database/scene/WzDbStylesAfterLoad.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "database/table/WzDbTable.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
WzDbFilerControllerPtr createLoaderOfRow(WzDbClass::Id row)
{
    WzRxClass* pClass = wzDbClassDesc(row);
    if (!pClass) throw WzError(eNotInitializedYet);
    WzRxObjectPtr pObject = pClass->createObject();
    if (!pObject) throw WzError(eNotInitializedYet);
    WzDbFilerController* pLoader = dynamic_cast<WzDbFilerController*>(pObject.get());
    if (!pLoader) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbFilerController::desc());
    return WzDbFilerControllerPtr(pLoader);
}


// Gives the database back its loader reference. The marks the load left on
// the ids (read by this loader, queued, hard-referenced) mean nothing once it
// is gone and would mislead the next load into the same database.
void dropLoader(WzDbDatabase* pDb) noexcept
{
    WzDbFilerController* pLoader = WzDbDatabaseLoading::filerController(pDb);
    WzDbDatabaseLoading::setFilerController(pDb, nullptr);
    if (!pLoader) return;
    WzDbFilerController::clearStubMarks(pDb, WzDbFilerController::kLoadMarks);
    pLoader->releaseReference();
}
static_assert((std::uint32_t(WzDbFilerController::kLoadMarks) & std::uint32_t(WzDbStub::kAsRead)) != 0,
              "load marks include the as-read bit");

// What the loader found stays with the database.
void takeLoadCounts(WzDbDatabaseFiledData* pFiled, WzDbFilerController* pLoader)
{
    if (auto* pDwg = dynamic_cast<WzDwgFileLoader*>(pLoader))
        pFiled->m_loadCounts = pDwg->counts();
    else if (auto* pDxf = dynamic_cast<WzDbDxfLoader*>(pLoader))
        pFiled->m_loadCounts = pDxf->counts();
}

WzRxObjectPtr readFromStreamHook(WzDbHostAppServices* pServices, WzStreamBuf* pStream, int flags, bool,
                                 const WzString& password)
{
    if (!pServices) throw WzError(eInvalidInput);
    WzRxObjectPtr pNew = pServices->createDatabase(false);
    WzDbDatabase* pDb = dynamic_cast<WzDbDatabase*>(pNew.get());
    if (!pDb) throw WzError(eNotApplicable);
    // Bit 1 of the flags asks for a partial read.
    pDb->readFile(pStream, (flags & 1) != 0, nullptr, password);
    return pNew;
}

WzRxObjectPtr recoverHook(WzDbHostAppServices* pServices, WzStreamBuf* pStream, WzRxObject*,
                          const WzString& password)
{
    if (!pServices) throw WzError(eInvalidInput);
    WzRxObjectPtr pNew = pServices->createDatabase(false);
    WzDbDatabase* pDb = dynamic_cast<WzDbDatabase*>(pNew.get());
    if (!pDb) throw WzError(eNotApplicable);
    // The report of the host is not a runtime object here: a report of the
    // read's own collects what recover finds.
    WzDbAuditInfo report;
    report.setFixErrors(true);
    pDb->readFile(pStream, false, &report, password);
    return pNew;
}

void takeWipeoutFrameAfterLoad(WzDbDatabase* pDb)
{
    std::int16_t frame = 1;
    try
    {
        if (const WzDbWipeoutVariablesPtr pVars = WzDbWipeoutVariables::openWipeoutVariables(pDb, WzDb::kForRead))
            frame = pVars->displayFrame() ? 1 : 0;
        pDb->setWIPEOUTFRAME(frame);
    }
    catch (const WzError&)
    {
        // The setting stays as the header had it.
    }
}

// A read with a report ends with the whole audit, fixing as the report asks.
// What the audit cannot get past (outside the per-object step) is reported
// as a failed audit: the drawing read so far stays.
void auditAfterRead(WzDbDatabase* pDb, WzDbAuditInfo* pAuditInfo)
{
    pAuditInfo->reportInfo(auditMessage(pDb, eAuditRecoveredDatabase));
    try
    {
        auditDatabaseWithController(pDb, pAuditInfo);
    }
    catch (const WzError& error)
    {
        pAuditInfo->errorsFound(1);
        pAuditInfo->reportError(auditMessage(pDb, eDatabase), auditMessage(pDb, eAuditFailed), error.description(),
                                auditMessage(pDb, eSkip));
    }
}

// What an after-load pass is told of the read it completes.
struct AfterLoadRead
{
    WzDbDatabase* pDb;
    WzDbAuditInfo* pAuditInfo;  // null at the end of a partial read
    bool fromDxf;
};

// When a pass runs. Most need every object resident: they run at the end of
// a whole read, or when a partial read is completed (closeInput). A few
// concern the header alone and run within every read, partial or not.
enum class AfterLoadWhen
{
    kObjectsResident,
    kWithinRead,
};

struct AfterLoadPass
{
    AfterLoadWhen when;
    void (*run)(const AfterLoadRead& read);
};

void applyHeaderFilingOfRead(const AfterLoadRead& read)
{
    int maintenance = 0;
    const int code = read.pDb->sourceFileVersion(&maintenance);
    const WzDbLoaderKind kind = read.fromDxf                                          ? WzDbLoaderKind::kDxf
                                : before(code, WzDwgVersion::R13)                      ? WzDbLoaderKind::kR12
                                : read.pAuditInfo && before(code, WzDwgVersion::R2004) ? WzDbLoaderKind::kDwgRecover
                                                                                       : WzDbLoaderKind::kDwg;
    applyHeaderFilingAfterRead(read.pDb, kind, code, maintenance, read.pAuditInfo);
}

// The passes after the objects are read, in the order they run.
constexpr AfterLoadWhen kResident = AfterLoadWhen::kObjectsResident;
constexpr AfterLoadPass kAfterLoadPasses[] = {
    {kResident, [](const AfterLoadRead& r) { restoreProxiesAfterLoad(r.pDb, r.pAuditInfo); }},
    {kResident, [](const AfterLoadRead& r) { wzSyncScalesAfterLoad(r.pDb, r.pAuditInfo); }},
    {kResident, [](const AfterLoadRead& r) { restoreViewRecordsAfterLoad(r.pDb); }},
    {kResident, [](const AfterLoadRead& r) { restoreDimStylesAfterLoad(r.pDb); }},
    {kResident, [](const AfterLoadRead& r) { restoreDimensionsAfterLoad(r.pDb); }},
    {kResident, [](const AfterLoadRead& r) { restoreMlineStylesAfterLoad(r.pDb); }},
    {kResident, [](const AfterLoadRead& r) { restoreLayoutsAfterLoad(r.pDb); }},
    {kResident, [](const AfterLoadRead& r) { wzRestoreBlockReferencesAfterLoad(r.pDb); }},
    {kResident, [](const AfterLoadRead& r) { wzRecomposeAnnotativeObjects(r.pDb); }},
    {kResident, [](const AfterLoadRead& r) { wzNumberBlocksAfterLoad(r.pDb); }},
    {kResident, [](const AfterLoadRead& r) { wzRestoreDynamicBlockNamesAfterLoad(r.pDb); }},
    {kResident, [](const AfterLoadRead& r) { wzRestoreCurvesAfterLoad(r.pDb); }},
    {kResident, [](const AfterLoadRead& r) { wzRestoreEntityRoundTripDataAfterLoad(r.pDb); }},
    {kResident, [](const AfterLoadRead& r) { wzRestoreSymbolTablesAfterLoad(r.pDb); }},
    {kResident, [](const AfterLoadRead& r) { composeNamedObjectsAfterLoad(r.pDb); }},
    {kResident, [](const AfterLoadRead& r) { wzRestoreMaterialsAfterLoad(r.pDb); }},
    // The header values that older files keep in objects: the read needs
    // them at once, also when it is partial.
    {AfterLoadWhen::kWithinRead, &applyHeaderFilingOfRead},
    // Before the data store drops the recompose list the styles consult.
    {kResident, [](const AfterLoadRead& r) { wzRestoreStylesAfterLoad(r.pDb); }},
    {kResident,
     [](const AfterLoadRead& r)
     {
         if (r.pAuditInfo) auditAfterRead(r.pDb, r.pAuditInfo);
     }},
    {kResident, [](const AfterLoadRead& r) { r.pDb->repairLayouts(); }},
    // Files older than layouts had theirs made before the header was read.
    {kResident,
     [](const AfterLoadRead& r)
     {
         if (before(r.pDb->sourceFileVersion(), WzDwgVersion::R13)) refreshStandardLayoutsFromHeader(r.pDb);
     }},
    {kResident,
     [](const AfterLoadRead& r)
     { r.pDb->filedData()->m_loadCounts.m_tablesSynced += wzSyncTablesAfterLoad(r.pDb, r.fromDxf); }},
    // Last: the layouts above took their thumbnails from the data store.
    {kResident, [](const AfterLoadRead& r) { WzDs::finishLoading(r.pDb); }},
    // Files before 2013 keep the wipeout frame setting only in their wipeout
    // variables object (none: frames shown).
    {AfterLoadWhen::kWithinRead,
     [](const AfterLoadRead& r)
     {
         if (before(r.pDb->sourceFileVersion(), WzDwgVersion::R2013)) takeWipeoutFrameAfterLoad(r.pDb);
     }},
};

// A whole read runs every pass; a partial read runs those within the read,
// and closeInput the rest when it completes the read.
void runAfterLoadPasses(const AfterLoadRead& read, bool partial, bool completing)
{
    for (const AfterLoadPass& pass : kAfterLoadPasses)
    {
        const bool resident = pass.when == AfterLoadWhen::kObjectsResident;
        if (completing ? resident : (!partial || !resident)) pass.run(read);
    }
}
} // namespace

WzDbFilerControllerPtr createLoaderForStream(WzStreamBuf* pStream, bool recover)
{
    if (!pStream) throw WzError(eInvalidInput);
    std::uint8_t head[24];
    pStream->seek(0, 0);
    pStream->readBytes(head, sizeof(head));
    pStream->seek(0, 0);
    WzDbFilerControllerPtr pLoader;
    int code = 0;
    if (head[0] == 'A' && head[1] == 'C')
    {
        char text[7];
        std::memcpy(text, head, 6);
        text[6] = '\0';
        code = dwgVersionFromString(text);
        if (code == WzDwgVersion::Unknown) throw WzError(eInvalidFileVersion);
        if (before(code, WzDwgVersion::AC1001)) throw WzError(eUnsupportedEarlyDwgVersion);
        if (since(code, WzDwgVersion::R2010))
            pLoader = createLoaderOfRow(WzDbClass::WzDwgR24FileLoader);
        else if (since(code, WzDwgVersion::R2007))
            pLoader = createLoaderOfRow(WzDbClass::WzDwgR21FileLoader);
        else if (since(code, WzDwgVersion::R2004))
            pLoader = createLoaderOfRow(WzDbClass::WzDwgR18FileLoader);
        else if (since(code, WzDwgVersion::R13) && !recover)
            pLoader = createLoaderOfRow(WzDbClass::WzDwgFileLoader);
        else if (since(code, WzDwgVersion::R13))
            pLoader = createLoaderOfRow(WzDbClass::WzDwgRecover);
        else if (!recover)
            pLoader = createLoaderOfRow(WzDbClass::WzDwgR12Loader);
        else
            pLoader = createLoaderOfRow(WzDbClass::WzDwgR12Recover);
        pLoader->setVersion(code, 0);
    }
    else
    {
        static constexpr char kBinarySentinel[] = "AutoCAD Binary DXF";
        bool binary = true;
        for (std::size_t i = 0; i + 1 < sizeof(kBinarySentinel); ++i)
            if (std::tolower(head[i]) != std::tolower(static_cast<unsigned char>(kBinarySentinel[i]))) binary = false;
        WzRxObjectPtr pFiler;
        if (binary)
        {
            auto pBinary = WzRxObjectImpl<WzDbBinaryDxfFilerImpl>::createObject();
            pBinary->setCodeWidth(head[22] != 0 || head[23] != 0 ? 1 : 2);
            pFiler = WzRxObjectPtr(pBinary.get());
        }
        else
            pFiler = WzRxObjectPtr(WzRxObjectImpl<WzDbAsciiDxfFilerImpl>::createObject().get());
        pLoader = WzDbFilerControllerPtr(WzRxObjectImpl<WzDbDxfLoader>::createObject(pFiler.get()).get());
        pLoader->setStream(pStream);
        // Binary groups begin after the sentinel and its end bytes.
        if (binary) pStream->seek(22, 0);
        return pLoader;
    }
    pLoader->setStream(pStream);
    return pLoader;
}

void WzDbDatabase::readFile(WzStreamBuf* pStream, bool partialLoad, WzDbAuditInfo* pAuditInfo,
                            const WzString& password)
{
    WzDbDatabaseFiledData* pFiled = filedData();
    WzDbDatabaseLoading::setReadingFile(this, true);
    pFiled->m_loadCounts = WzDwgLoadCounts();
    if (pStream) pFiled->m_fileName = pStream->sourceName();
    if (blockTableId().isNull())
    {
        pFiled->m_INSUNITS = 0;
        if (WzRxSystemServices* pSystem = rxSystemServices()) pFiled->m_DWGCODEPAGE = pSystem->systemCodePage();
    }
    try
    {
        WzDbFilerControllerPtr pLoader = createLoaderForStream(pStream, pAuditInfo != nullptr);
        pLoader->setAuditInfo(pAuditInfo);
        if (auto* pDwg = dynamic_cast<WzDwgFileLoader*>(pLoader.get())) pDwg->setPassword(password);
        const bool partial = partialLoad && pLoader->supportsPartialLoad() && !pAuditInfo;
        pLoader->setPartialLoad(partial);
        setLoadOnDemand(partial);
        if (partial)
            if (const WzSmartPtr<WzRxEventImpl> pEvents = rxEventServiceImpl()) pEvents->firePartialOpenNotice(this);
        const bool fromDxf = dynamic_cast<WzDbDxfLoader*>(pLoader.get()) != nullptr;
        pFiled->m_sourceFileType = fromDxf ? 1 : 0;
        pLoader->startLoading(this, nullptr);
        pFiled->m_sourceFileType = fromDxf ? 1 : 0;
        if (!partial) finishLoading();
        runAfterLoadPasses({this, pAuditInfo, fromDxf}, partial, false);
        if (const WzSmartPtr<WzRxEventImpl> pEvents = rxEventServiceImpl()) pEvents->fireOpenComplete(this);
    }
    catch (...)
    {
        dropLoader(this);
        // Nobody takes the thumbnails and models of a read that failed.
        pFiled->m_dataStore.clearLocatedData();
        WzDbDatabaseLoading::setReadingFile(this, false);
        throw;
    }
    WzDbDatabaseLoading::setReadingFile(this, false);
}

void WzDbDatabase::finishLoading()
{
    WzDbDatabaseFiledData* pFiled = filedData();
    WzDbFilerController* pLoader = WzDbDatabaseLoading::filerController(this);
    if (!pLoader) return;
    const WzDbFilerControllerPtr pKeep(pLoader);
    try
    {
        pLoader->setPartialLoad(false);
        pLoader->loadObjects();
    }
    catch (...)
    {
        takeLoadCounts(pFiled, pLoader);
        dropLoader(this);
        throw;
    }
    takeLoadCounts(pFiled, pLoader);
    setLoadOnDemand(false);
    dropLoader(this);
}

void wzDbCloseInput(WzDbDatabase* pDb)
{
    if (!WzDbDatabaseLoading::filerController(pDb)) return;
    WzDbDatabaseFiledData* pFiled = pDb->filedData();
    try
    {
        pDb->finishLoading();
    }
    catch (...)
    {
        pFiled->m_dataStore.clearLocatedData();
        throw;
    }
    // What readFile leaves to the end of a partial read.
    runAfterLoadPasses({pDb, nullptr, pFiled->m_sourceFileType == 1}, false, true);
}

void wzDbSetReadFileHooks(WzHostAppHooks& hooks) noexcept
{
    hooks.readFileFromStream = &readFromStreamHook;
    hooks.recoverFile = &recoverHook;
}
