// Base operations of the implementation record that every object class
// inherits or calls: extension dictionaries, their audit, the load-time step,
// and the forwarding of watch notifications.

#include <vector>

#include "database/audit/WzAuditInfo.h"
#include "database/objectmodel/WzDbErrors.h"
#include "database/objectmodel/WzDbEvalWatcherPE.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbEvalWatcherPE, WzRxObject, WzDbEvalWatcherPE)

namespace
{
// Restores the graphics-changed bit when the scope ends.
class GraphicsBitKeeper
{
public:
    explicit GraphicsBitKeeper(WzDbObjectImpl* pImpl)
        : m_pImpl(pImpl), m_bSet(pImpl->isSet(WzDbObjectImpl::kGraphicsChanged))
    {
    }
    ~GraphicsBitKeeper()
    {
        if (m_bSet)
            m_pImpl->setFlags(WzDbObjectImpl::kGraphicsChanged);
        else
            m_pImpl->clearFlags(WzDbObjectImpl::kGraphicsChanged);
    }
    GraphicsBitKeeper(const GraphicsBitKeeper&) = delete;
    GraphicsBitKeeper& operator=(const GraphicsBitKeeper&) = delete;

private:
    WzDbObjectImpl* m_pImpl;
    bool m_bSet;
};
} // namespace

WzResult WzDbObjectImpl::createExtensionDictionary(WzDbObject* pObject)
{
    if (m_id.isNull()) return eNoDatabase;
    if (!m_extDictId.isNull() && !m_extDictId.isErased()) return eOk;

    if (!m_extDictId.isNull())
    {
        WzDbObjectPtr pOld;
        if (m_extDictId.openObject(pOld, WzDb::kForWrite, true) == eOk)
        {
            const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(pOld.get());
            pDict->requireWriteOpen(true, true);
            const WzResult revived = pDict->erase(false);
            if (revived != eOk) throw WzError(revived);
            pDict->resetEntries();
            pDict->setTreatElementsAsHard(true);
            return eOk;
        }
    }

    // The object itself records no undo for this: the new dictionary's own
    // append record takes the change back.
    pObject->suspendUndoRecording(true);
    try
    {
        WzDbObject::requireWriteOpen(pObject, true, true);
    }
    catch (...)
    {
        pObject->suspendUndoRecording(false);
        throw;
    }
    pObject->suspendUndoRecording(false);

    const GraphicsBitKeeper keeper(this);
    const WzDbDictionaryPtr pDict = WzDbDictionary::createObject();
    m_extDictId = m_pDatabase->addObject(pDict.get(), m_id);
    pDict->setTreatElementsAsHard(true);
    return eOk;
}

WzDbObjectId WzDbObject::extensionDictionaryId() const
{
    const WzDbObjectImpl* pImpl = requireReadOpen();
    if (pImpl->m_id.isNull() || pImpl->m_extDictId.isErased()) return WzDbObjectId();
    return pImpl->m_extDictId;
}

void WzDbObject::ensureExtensionDictionary()
{
    const WzResult result = requireReadOpen()->createExtensionDictionary(this);
    if (result != eOk) throw WzError(result);
}

bool WzDbObject::dropEmptyExtensionDictionary()
{
    const WzDbObjectId dictId = extensionDictionaryId();
    if (dictId.isNull()) return true;
    WzDbObjectPtr pOpened;
    if (dictId.openObject(pOpened, WzDb::kForRead, false) != eOk) return true;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pOpened.get());
    if (pDict && pDict->numEntries() != 0) return false;
    const WzResult upgraded = pOpened->upgradeOpen();
    if (upgraded != eOk) throw WzError(upgraded);
    const WzResult erased = pOpened->erase(true);
    if (erased != eOk) throw WzError(erased);
    return true;
}

WzSmartPtr<WzDbDictionary> WzDbObjectImpl::auditedExtensionDictionary(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzDbObjectPtr pOpened;
    if (m_extDictId.isNull() || m_extDictId.openObject(pOpened, WzDb::kForWrite, false) != eOk) return nullptr;
    WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pOpened.get());
    if (!pDict) return nullptr;
    const WzDbObjectId ownerId = pDict->ownerId();
    if (ownerId != m_id)
    {
        if (pAuditInfo)
        {
            pAuditInfo->errorsFound(1);
            pAuditInfo->errorsFixed(1);
            const WzString ownerText = WzDbObjectId::handleText(ownerId);
            const WzString selfText = WzDbObjectId::handleText(m_id);
            pAuditInfo->reportError(pDict.get(), formatMessageArgs(eOwnerId, ownerText.chars()),
                                    formatMessage(eInvalid), formatMessageArgs(eSetToString, selfText.chars()));
        }
        else if (WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr)
        {
            pServices->warning(eInvalidOwnerObject, m_extDictId.stub());
        }
        pDict->setOwnerId(m_id);
    }
    (void)pObject;
    return pDict;
}

namespace
{
// Extension dictionaries waiting for their load-time conversion. The first
// object's step converts them one after another; the steps they run in turn
// (their own extension dictionaries, their entries' extension dictionaries)
// only add to the list. A chain of objects and extension dictionaries from a
// file thus never deepens the stack, and each converts once (its converted
// mark).
struct PendingConversion
{
    WzDbObjectId id;
    int format;
    int version;
};
thread_local std::vector<PendingConversion>* t_pPendingConversions = nullptr;

void convertPending(std::vector<PendingConversion>& pending, WzDbDatabase* pDb)
{
    while (!pending.empty())
    {
        const PendingConversion next = pending.back();
        pending.pop_back();
        try
        {
            WzDbObjectPtr pDict;
            if (next.id.openObject(pDict, WzDb::kForWrite, false) != eOk) continue;
            pDict->composeForLoad(next.format, next.version);
        }
        catch (const WzError& error)
        {
            // One extension dictionary that cannot convert costs only itself.
            if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
                pServices->warning(next.id.stub(), error.code());
        }
    }
}
} // namespace

void WzDbObjectImpl::restoreAfterLoad(WzDbObject*, int format, int version)
{
    if (before(version, WzDwgVersion::R13) || m_extDictId.isNull()) return;
    if (m_pDatabase && m_pDatabase->impl()->m_pFilerController) return;
    {
        WzDbObjectPtr pOpened;
        if (m_extDictId.openObject(pOpened, WzDb::kForWrite, false) != eOk ||
            !hasProtocol<WzDbDictionary>(pOpened.get()))
        {
            m_extDictId.setNull();
            return;
        }
    }
    if (t_pPendingConversions)
    {
        t_pPendingConversions->push_back({m_extDictId, format, version});
        return;
    }
    std::vector<PendingConversion> pending{{m_extDictId, format, version}};
    t_pPendingConversions = &pending;
    struct Reset
    {
        ~Reset() { t_pPendingConversions = nullptr; }
    } reset;
    convertPending(pending, m_pDatabase);
}

// --- watch notifications ---------------------------------------------------------

void forwardToEvalWatcher(WzDbObject* pWatching, const WzDbObject* pNotifying)
{
    if (!pWatching || !WzDbEvalWatcherPE::desc()) return;
    WzRxObjectPtr pExt(pWatching->queryProtocol(WzDbEvalWatcherPE::desc()), kWzAttach);
    if (pExt) static_cast<WzDbEvalWatcherPE*>(pExt.get())->modified(pWatching, pNotifying);
}

void forwardToEvalWatcherSecond(WzDbObject* pWatching, const void* pArgument)
{
    if (!pWatching || !WzDbEvalWatcherPE::desc()) return;
    WzRxObjectPtr pExt(pWatching->queryProtocol(WzDbEvalWatcherPE::desc()), kWzAttach);
    if (pExt) static_cast<WzDbEvalWatcherPE*>(pExt.get())->notified(pWatching, pArgument);
}
