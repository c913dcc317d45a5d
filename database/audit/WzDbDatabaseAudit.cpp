#include "database/audit/WzDbDatabaseAudit.h"

#include <cstdarg>

#include "database/annotation/WzDbScale.h"
#include "database/audit/WzDbAuditController.h"
#include "database/audit/WzDbAuditFiler.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
int openModeFor(const WzAuditInfo* pAuditInfo) { return pAuditInfo->fixErrors() ? WzDb::kForWrite : WzDb::kForRead; }

WzString classNameOf(const WzRxObject* pObject)
{
    const WzRxClass* pClass = pObject ? pObject->dynamicClass() : nullptr;
    return pClass ? pClass->className() : WzString(u"Null");
}

void auditOne(const WzDbObjectPtr& pObject, WzAuditInfo* pAuditInfo, WzDbAuditFiler* pFiler,
              WzDbHostAppProgressMeter* pMeter)
{
    pFiler->auditObject(pObject.get());
    pAuditInfo->countAuditedObject();
    if (pMeter) pMeter->meterProgress();
}

// The root entries of the named-objects dictionary and what they must hold.
struct RootCheck
{
    enum Kind
    {
        kEntry,
        kEntries,
        kEntriesWithDefault,
        kDefaultScales,
        kCurrentMLeaderStyle,
    };
    Kind kind;
    const char16_t* key;
    const char16_t* className;
};

constexpr RootCheck kRootChecks[] = {
    {RootCheck::kEntry, u"ACAD_IMAGE_VARS", u"AcDbRasterVariables"},
    {RootCheck::kEntry, u"ACAD_SECTION_MANAGER", u"AcDbSectionManager"},
    {RootCheck::kEntry, u"ACAD_FIELDLIST", u"AcDbFieldList"},
    {RootCheck::kEntry, u"ACAD_WIPEOUT_VARS", u"AcDbWipeoutVariables"},
    {RootCheck::kEntry, u"DWGPROPS", u"AcDbXrecord"},
    {RootCheck::kEntry, u"ACDBHEADERROUNDTRIPXREC", u"AcDbDictionary"},
    {RootCheck::kEntries, u"ACAD_VBA", u"AcDbVbaProject"},
    {RootCheck::kEntries, u"ACAD_BACKGROUND", u"AcDbBackground"},
    {RootCheck::kEntries, u"AcDbVariableDictionary", u"AcDbDictionaryVar"},
    {RootCheck::kEntries, u"ACAD_IMAGE_DICT", u"AcDbRasterImageDef"},
    {RootCheck::kEntries, u"ACAD_LAYOUT", u"AcDbLayout"},
    {RootCheck::kEntries, u"ACAD_PLOTSETTINGS", u"AcDbPlotSettings"},
    {RootCheck::kEntries, u"ACAD_COLOR", u"AcDbColor"},
    {RootCheck::kEntries, u"ACAD_MATERIAL", u"AcDbMaterial"},
    {RootCheck::kEntries, u"ACAD_VISUALSTYLE", u"AcDbVisualStyle"},
    {RootCheck::kEntries, u"ACAD_TABLESTYLE", u"AcDbTableStyle"},
    {RootCheck::kCurrentMLeaderStyle, nullptr, nullptr},
    {RootCheck::kEntries, u"ACAD_MLEADERSTYLE", u"AcDbMLeaderStyle"},
    {RootCheck::kEntriesWithDefault, u"ACAD_PLOTSTYLENAME", u"AcDbPlaceHolder"},
    {RootCheck::kEntries, u"ACAD_GROUP", u"AcDbGroup"},
    {RootCheck::kEntries, u"ACAD_MLINESTYLE", u"AcDbMlineStyle"},
    {RootCheck::kEntries, u"ACAD_SCALELIST", u"AcDbScale"},
    {RootCheck::kDefaultScales, nullptr, nullptr},
    {RootCheck::kEntries, u"ACAD_2007HEADERVARS_RT", u"AcDbXrecord"},
};
} // namespace

WzString auditMessage(const WzDbDatabase* pDatabase, std::uint32_t code)
{
    if (WzDbHostAppServices* pServices = pDatabase ? pDatabase->appServices() : nullptr)
        return pServices->formatMessage(code);
    return WzString(messageText(code));
}

WzString auditMessageArgs(const WzDbDatabase* pDatabase, std::uint32_t code, ...)
{
    const WzString pattern = auditMessage(pDatabase, code);
    va_list args;
    va_start(args, code);
    WzString text;
    text.formatV(pattern.chars(), args);
    va_end(args);
    return text;
}

bool isOfClassNamed(const WzRxObject* pObject, const char16_t* className)
{
    // The class tree is shallow; the bound only guards a damaged parent chain.
    int depth = 0;
    for (const WzRxClass* pClass = pObject ? pObject->dynamicClass() : nullptr; pClass && depth < 64;
         pClass = pClass->parentClass(), ++depth)
        if (pClass->className() == className) return true;
    // A proxy stands for an object of a class not built here: it is of the
    // class it keeps the data of, so no audit removes it for its class.
    if (const auto* pProxy = dynamic_cast<const WzDbProxyObject*>(pObject))
        return pProxy->proxiedClassName() == className;
    return false;
}

WzString auditGeneratedPrefix(WzDbHostAppServices* pServices)
{
    if (pServices) return pServices->formatMessage(eAuditGeneratedName);
    return WzString(u"$HV_AUDIT_GENERATED");
}

WzString auditGeneratedNameForId(const WzDbObjectId& id, WzDbHostAppServices* pServices)
{
    WzString text = auditGeneratedPrefix(pServices);
    text += u'_';
    text += WzDbObjectId::handleText(id);
    return text;
}

WzString auditGeneratedNameForIndex(int number, WzDbHostAppServices* pServices)
{
    WzString text;
    text.format(u"%ls_%d", auditGeneratedPrefix(pServices).chars(), number);
    return text;
}

void auditObjectTree(const WzDbObjectId& id, WzAuditInfo* pAuditInfo, WzDbAuditFiler* pFiler)
{
    WzDbFilerController* pController = pFiler->controller();
    WzDbHostAppProgressMeter* pMeter = pController ? pController->progressMeter() : nullptr;
    const int mode = openModeFor(pAuditInfo);
    // A root belongs to the database alone: an object of any tree that lists
    // it as owned claims it a second time and loses that reference (taking
    // it would move the root under that object and strip it of its own).
    if (WzDbStub* pRoot = id.stub()) pRoot->setFlags(WzDbFilerController::kOwnedMark);
    if (const WzDbObjectPtr pObject = id.open(mode))
        auditOne(pObject, pAuditInfo, pFiler, pMeter);
    else
        return;
    if (!pController) return;
    // The queue grows while objects write their owned references.
    WzDbFilerController::QueuedId next{};
    while (pController->takeQueued(next))
    {
        const WzDbObjectPtr pObject = WzDbObjectId(next.m_pStub).open(mode);
        if (pObject) auditOne(pObject, pAuditInfo, pFiler, pMeter);
    }
}

bool checkRootEntryClass(const WzString& key, const char16_t* className, WzDbDictionary* pDictionary,
                         WzAuditInfo* pAuditInfo)
{
    const WzDbObjectPtr pEntry = pDictionary->openAt(key, openModeFor(pAuditInfo));
    if (!pEntry) return false;
    if (isOfClassNamed(pEntry.get(), className)) return true;
    WzDbDatabase* pDb = pDictionary->database();
    pAuditInfo->errorsFound(1);
    WzString value;
    value.format(auditMessage(pDb, eQualifiedName).chars(), classNameOf(pEntry.get()).chars(), key.chars());
    pAuditInfo->reportError(pEntry.get(), value, WzString(className), auditMessage(pDb, eRemoved));
    if (pAuditInfo->fixErrors() && pEntry->erase(true) == eOk) pAuditInfo->errorsFixed(1);
    return false;
}

void checkRootDictionaryEntries(const WzString& key, const char16_t* entryClassName, WzDbDictionary* pDictionary,
                                WzAuditInfo* pAuditInfo, bool withDefault)
{
    if (!checkRootEntryClass(key, withDefault ? u"AcDbDictionaryWithDefault" : u"AcDbDictionary", pDictionary,
                             pAuditInfo))
        return;
    const WzSmartPtr<WzDbDictionary> pEntries =
        tryCast<WzDbDictionary>(pDictionary->openAt(key, openModeFor(pAuditInfo)).get());
    if (!pEntries) return;
    WzDbDatabase* pDb = pDictionary->database();
    // Entries to remove are gathered first: the walk must not see its own
    // removals. They go by id: a file may hold keys differing only in letter
    // case, and a look-up by key could take the good entry of the pair.
    WzArray<WzDbObjectId> wrong;
    for (WzDbDictionaryIteratorPtr it = pEntries->newIterator(); !it->done(); it->next())
    {
        const WzDbObjectPtr pEntry = it->getObject(WzDb::kForRead);
        if (!pEntry || isOfClassNamed(pEntry.get(), entryClassName)) continue;
        pAuditInfo->errorsFound(1);
        WzString dictionaryText, entryText, castText;
        dictionaryText.format(auditMessage(pDb, eDictionary).chars(), key.chars());
        entryText.format(auditMessage(pDb, eEntryObject).chars(), it->name().chars());
        castText.format(auditMessage(pDb, eObjectOfClassCantBeCastTo).chars(), classNameOf(pEntry.get()).chars(),
                        entryClassName);
        pAuditInfo->reportError(dictionaryText, entryText, castText, auditMessage(pDb, eRemoved));
        if (pAuditInfo->fixErrors()) wrong.append(it->objectId());
    }
    for (std::uint32_t i = 0; i < wrong.length(); ++i)
    {
        if (!pEntries->hasObject(wrong[i])) continue;
        pEntries->removeById(wrong[i]);
        pAuditInfo->errorsFixed(1);
    }
}

// The header's audit reports a CMLEADERSTYLE that names no style of the
// "ACAD_MLEADERSTYLE" dictionary and, fixing, clears it. No current style at
// all is also what files without the variable give (older releases keep it
// outside their header): with fixing the dictionary's first style, or the
// "Standard" one a new drawing has, becomes current without a report.
void auditCurrentMLeaderStyle(WzDbDatabase* pDb, WzAuditInfo* pAuditInfo)
{
    if (!pAuditInfo->fixErrors()) return;
    const WzDbObjectId current = pDb->getCMLEADERSTYLE();
    const WzDbObjectId dictionaryId = pDb->mleaderStyleDictionaryId(false);
    bool listed = false;
    // What the repair takes: the dictionary's first entry when it is a style.
    WzDbObjectId candidate;
    {
        const WzDbObjectPtr pObject = dictionaryId.isNull() ? WzDbObjectPtr() : dictionaryId.open(WzDb::kForRead);
        if (const auto* pStyles = dynamic_cast<const WzDbDictionary*>(pObject.get()))
        {
            listed = !current.isNull() && pStyles->hasObject(current);
            WzDbDictionaryIteratorPtr it = pStyles->newIterator();
            if (!it->done())
            {
                const WzDbObjectPtr pFirst = it->getObject(WzDb::kForRead);
                if (pFirst && isOfClassNamed(pFirst.get(), u"AcDbMLeaderStyle")) candidate = it->objectId();
            }
        }
    }
    if (listed)
    {
        const WzDbObjectPtr pStyle = current.open(WzDb::kForRead);
        if (pStyle && isOfClassNamed(pStyle.get(), u"AcDbMLeaderStyle")) return;
    }
    // The dictionary's first style, else the look-up makes "Standard".
    if (!candidate.isNull())
        pDb->setCMLEADERSTYLE(candidate);
    else
        pDb->currentMLeaderStyleId();
}

void auditNamedObjectsDictionary(const WzDbObjectId& dictionaryId, WzAuditInfo* pAuditInfo, WzDbAuditFiler* pFiler)
{
    const WzDbObjectPtr pObject = dictionaryId.open(openModeFor(pAuditInfo));
    if (!pObject) return;
    const WzSmartPtr<WzDbDictionary> pDictionary = checkedCast<WzDbDictionary>(pObject.get());
    for (const RootCheck& check : kRootChecks)
    {
        switch (check.kind)
        {
        case RootCheck::kEntry: checkRootEntryClass(WzString(check.key), check.className, pDictionary.get(), pAuditInfo); break;
        case RootCheck::kEntries:
        case RootCheck::kEntriesWithDefault:
            checkRootDictionaryEntries(WzString(check.key), check.className, pDictionary.get(), pAuditInfo,
                                       check.kind == RootCheck::kEntriesWithDefault);
            break;
        case RootCheck::kDefaultScales:
            // An empty scale list gets the default scales; a repair, so only
            // when fixing.
            if (pAuditInfo->fixErrors())
                if (WzDbDatabase* pDb = pDictionary->database()) addDefaultScales(pDb);
            break;
        case RootCheck::kCurrentMLeaderStyle:
            if (WzDbDatabase* pDb = pDictionary->database()) auditCurrentMLeaderStyle(pDb, pAuditInfo);
            break;
        }
    }
    auditObjectTree(dictionaryId, pAuditInfo, pFiler);
}

void auditDatabase(WzDbAuditController* pController, WzDbDatabase* pDatabase, WzDbAuditInfo* pAuditInfo)
{
    if (!pController || !pDatabase || !pAuditInfo) throw WzError(eNullObjectPointer);
    pDatabase->closeInput();
    pController->beginAudit(pDatabase, pAuditInfo);
    struct MeterStop
    {
        WzDbAuditController* p;
        ~MeterStop()
        {
            try
            {
                p->stopProgressMeter();
            }
            catch (...)
            {
            }
        }
    } stop{pController};
    pDatabase->clearReferenceMarks();
    WzStaticRxObject<WzDbAuditFiler> filer(pController);
    // A plot style name dictionary of the wrong class goes before the header,
    // the layers and the entities check the plot styles they name: they then
    // settle on the dictionary that replaces it within this one audit.
    if (const WzDbObjectPtr pNamed = pDatabase->namedObjectsDictionaryId().open(openModeFor(pAuditInfo)))
        if (auto* pNamedDictionary = dynamic_cast<WzDbDictionary*>(pNamed.get()))
            checkRootEntryClass(WzString(u"ACAD_PLOTSTYLENAME"), u"AcDbDictionaryWithDefault", pNamedDictionary,
                                pAuditInfo);
    pDatabase->auditHeader(pAuditInfo);
    pAuditInfo->countAuditedObject();
    pDatabase->clearReferenceMarks();
    const WzDbObjectId tables[] = {
        pDatabase->regAppTableId(),   pDatabase->textStyleTableId(), pDatabase->ucsTableId(),
        pDatabase->linetypeTableId(), pDatabase->layerTableId(),     pDatabase->dimStyleTableId(),
        pDatabase->blockTableId(),    pDatabase->viewportTableId(),  pDatabase->viewTableId(),
    };
    for (const WzDbObjectId& id : tables) auditObjectTree(id, pAuditInfo, &filer);
    auditNamedObjectsDictionary(pDatabase->namedObjectsDictionaryId(), pAuditInfo, &filer);
    auditBlockReferenceCycles(pDatabase, pAuditInfo);
    // A drawing read from a DWG file keeps what its read found; the audit's
    // count joins it.
    WzDwgLoadCounts& counts = pDatabase->impl()->m_loadCounts;
    if (counts.m_mapEntries > 0) counts.m_auditErrors = pAuditInfo->errorCount();
}

void auditDatabaseWithController(WzDbDatabase* pDatabase, WzDbAuditInfo* pAuditInfo)
{
    if (!pAuditInfo || !pDatabase) throw WzError(eNullObjectPointer);
    WzStaticRxObject<WzDbAuditController> controller;
    auditDatabase(&controller, pDatabase, pAuditInfo);
    WzString objects, totals;
    objects.format(auditMessage(pDatabase, eObjectsAudited).chars(), int(pAuditInfo->auditedObjectCount()));
    totals.format(auditMessage(pDatabase, eTotalErrorsFoundDuringAuditFixed).chars(), int(pAuditInfo->errorCount()),
                  int(pAuditInfo->fixCount()));
    pAuditInfo->reportInfo(objects);
    pAuditInfo->reportInfo(totals);
}

namespace
{
void handOverReport(const WzDbAuditInfo& from, WzAuditInfo* pTo)
{
    pTo->errorsFound(from.errorCount());
    pTo->errorsFixed(from.fixCount());
    for (std::int32_t i = 0; i < from.auditedObjectCount(); ++i) pTo->countAuditedObject();
    if (from.viewResetNoted()) pTo->noteViewReset();
    for (const WzAuditReportLine& line : from.reportLines())
    {
        if (line.kind == WzAuditReportLine::kInfo)
            pTo->reportInfo(line.name);
        else
            pTo->reportError(line.name, line.value, line.validation, line.defaultValue);
    }
}
} // namespace

void auditWholeDatabase(WzDbDatabase* pDatabase, WzAuditInfo* pAuditInfo)
{
    if (!pAuditInfo || !pDatabase) throw WzError(eNullObjectPointer);
    if (auto* pDbReport = dynamic_cast<WzDbAuditInfo*>(pAuditInfo))
    {
        auditDatabaseWithController(pDatabase, pDbReport);
        return;
    }
    WzDbAuditInfo own;
    own.setFixErrors(pAuditInfo->fixErrors());
    try
    {
        auditDatabaseWithController(pDatabase, &own);
    }
    catch (...)
    {
        handOverReport(own, pAuditInfo);
        throw;
    }
    handOverReport(own, pAuditInfo);
}
