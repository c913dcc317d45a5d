/*
 * Keeps the state that one load shares: file version, stream, audit info, database and a queue of
 * owned objects. startLoading ties the controller to a database, after which handleReference marks
 * the stubs it is told about and queues owned ones, and takeQueued hands them out in the order
 * they came. Several other operations only give a neutral answer or refuse here.
 */
#include "database/filing/WzDbFilerController.h"

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "database/objectmodel/WzStubBTree.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS(WzDbFilerController, WzRxObject)

WzDbFilerController::~WzDbFilerController()
{
    // A read left by an exception still gives its meter back.
    try
    {
        // Derived parts are already gone at this point, so the call names this class's own
        // version. An exception leaving the destructor would end the program, hence the catch-all.
        WzDbFilerController::stopProgressMeter();
    }
    catch (...)
    {
    }
}

int WzDbFilerController::version(int* pMaintenance) const
{
    if (pMaintenance) *pMaintenance = m_maintenance;
    return m_version;
}

void WzDbFilerController::setVersion(int version, int maintenance) noexcept
{
    m_version = version;
    m_maintenance = maintenance;
}

void WzDbFilerController::setStream(WzStreamBuf* pStream) { m_pStream = pStream; }
void WzDbFilerController::setAuditInfo(WzDbAuditInfo* pAuditInfo) { m_pAuditInfo = pAuditInfo; }
WzDbAuditInfo* WzDbFilerController::auditInfo() const { return m_pAuditInfo; }
bool WzDbFilerController::supportsPartialLoad() const { return true; }

void WzDbFilerController::handleReference(const WzDbObjectId& id, WzDb::ReferenceType type)
{
    WzDbStub* pStub = id.stub();
    // Null ids and stubs of another database are ignored, so startLoading has to set m_pDatabase
    // before references count.
    if (!pStub || pStub->database() != m_pDatabase) return;
    if (type == WzDb::kHardPointerRef)
    {
        pStub->setFlags(kHardPointerMark);
        return;
    }
    if (type != WzDb::kSoftOwnershipRef && type != WzDb::kHardOwnershipRef) return;
    // The mark lets a stub enter the queue at most once, however many owners refer to it, until
    // the marks are cleared.
    if (pStub->isSet(kOwnedMark)) return;
    pStub->setFlags(kOwnedMark);
    // The mark is set even when nothing is queued, so a stub first met while queuing is off is not
    // queued by a later reference.
    if (m_bQueuing && !m_bWorkersRunning) m_loadQueue.append(QueuedId{pStub, type});
}

WzDbObjectPtr WzDbFilerController::loadObject(std::uint64_t) { throw WzError(eNotApplicable); }

void WzDbFilerController::startLoading(WzDbDatabase* pDb, WzDbHostAppProgressMeter* pMeter)
{
    m_pDatabase = pDb;
    if (pDb)
    {
        WzDbDatabaseImpl* pImpl = pDb->impl();
        if (pImpl->m_pFilerController != this)
        {
            // The database holds a counted reference. The old controller is released last, when
            // the field no longer points to it; starting again with the same controller adds no
            // second reference.
            addReference();
            WzDbFilerController* pOld = pImpl->m_pFilerController;
            pImpl->m_pFilerController = this;
            if (pOld) pOld->releaseReference();
        }
    }
    // The meter comes from the database's host services when progress starts.
    (void)pMeter;
}

void WzDbFilerController::loadObjects() {}

bool WzDbFilerController::takeQueued(QueuedId& next)
{
    // Taking only moves the head index. With three ids queued, the fourth call finds 3 >= 3,
    // resets both length and head, and leaves next untouched. Ids appended between calls are still
    // served.
    if (m_queueHead >= m_loadQueue.length())
    {
        // Everything taken: the array starts again empty.
        if (m_queueHead) m_loadQueue.setLogicalLength(0);
        m_queueHead = 0;
        return false;
    }
    next = m_loadQueue[m_queueHead++];
    return true;
}

void WzDbFilerController::loadPendingUntilOwnerKnown(WzDbStub*) {}

WzResult WzDbFilerController::vbaProjectSectionData(WzArray<std::uint8_t>&, std::uint32_t)
{
    return eNotApplicable;
}

WzRxClass* WzDbFilerController::fileClassForNumber(std::int32_t) const { return nullptr; }

WzDbObjectPtr WzDbFilerController::readNextObject(WzDbDxfFiler* pFiler)
{
    return passOverObject(pFiler);
}

WzDbObjectPtr WzDbFilerController::passOverObject(WzDbDxfFiler* pFiler)
{
    if (!pFiler || pFiler->atEndOfFile()) return WzDbObjectPtr();
    // The opening group is read without a test, since its own code 0 would otherwise stop the loop
    // at once. For codes 0, 5, 8, 0 this drops the first three and pushes the last back for the
    // next call.
    pFiler->nextGroupCode();
    while (!pFiler->atEndOfFile())
    {
        if (pFiler->nextGroupCode() == 0)
        {
            pFiler->pushBackGroup();
            break;
        }
    }
    return WzDbObjectPtr();
}

bool WzDbFilerController::dxfRecordIsA(const WzString& /*name*/, const WzRxClass* /*pBase*/) const
{
    return true;
}

void WzDbFilerController::clearStubMarks(WzDbDatabase* pDb, std::uint32_t marks) noexcept
{
    WzDbDatabaseImpl* pImpl = pDb->impl();
    if (!pImpl->m_pHandleTree) return;
    try
    {
        WzStubBTree::Iterator it;
        for (it.start(*pImpl->m_pHandleTree); !it.done(); it.step()) it.current()->clearFlags(marks);
    }
    catch (...)
    {
        // Only the walk's small stack can fail; stale marks are harmless.
    }
}

void WzDbDatabase::clearReferenceMarks()
{
    // Once the owned mark is gone, handleReference can queue the same stubs again.
    WzDbFilerController::clearStubMarks(this, WzDbFilerController::kOwnedMark |
                                                    WzDbFilerController::kHardPointerMark);
}
