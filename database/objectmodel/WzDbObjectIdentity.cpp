// Identity changes of database objects: one object taking another's place
// under its id (transferIdentityTo), two resident objects exchanging ids
// (swapIdWith), and the undo of both. Each runs every step that may fail
// (checks, the class hooks, reading in the owned objects, the undo record)
// before it changes anything, so a failure leaves both objects as they were.

#include <unordered_set>

#include "database/curves/WzEntityContainer.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/objectmodel/WzDbOwnerIdUpdateFiler.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzXDataBuffer.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/undo/WzDbUndoFiler.h"
#include "gi/gsinterface/WzGsModel.h"
#include "gi/gsinterface/WzGsNode.h"
#include "runtime/errors/WzError.h"

namespace
{
// The stub bits that belong to the object rather than to its id.
constexpr std::uint32_t kObjectStubBits = WzDbStub::kErased | WzDbStub::kConverted;

void writeIdentityUndoHead(WzDbDwgFiler* pRecorder, std::int16_t opcode)
{
    wzWriteUndoHead(pRecorder, WzDbObject::desc(), opcode);
}

// The write-open step that marks the object modified, without an undo record
// (an empty record head would stand before the next record).
void markModifiedWithoutUndo(WzDbObject* pObject)
{
    pObject->suspendUndoRecording(true);
    try
    {
        pObject->requireWriteOpen(false, true);
    }
    catch (...)
    {
        pObject->suspendUndoRecording(false);
        throw;
    }
    pObject->suspendUndoRecording(false);
}

// The node cached for the object's old identity no longer stands for it: the
// node forgets the object, which gets a node of its own when next drawn. A
// cache of another kind stays: it was stored for the object, not its id.
void dropGsNode(WzDbObjectImpl* pImpl)
{
    if (WzGsNode* pNode = WzGsNode::cast(pImpl->m_pGsNode))
    {
        pImpl->m_pGsNode = nullptr;
        pNode->drawableDestroyed();
    }
}

// After a swap of ids. A node caches what is drawn under its id: within one
// model the two nodes trade objects, each keeping its id. Otherwise each
// model hears that its object left, both lose their node, and each model
// hears that the other object arrived.
void exchangeGsNodes(WzDbObject* pFirst, WzDbObject* pSecond)
{
    WzDbObjectImpl* pFirstImpl = WzDbObjectImpl::getImpl(pFirst);
    WzDbObjectImpl* pSecondImpl = WzDbObjectImpl::getImpl(pSecond);
    WzGsNode* pFirstNode = WzGsNode::cast(pFirstImpl->m_pGsNode);
    WzGsNode* pSecondNode = WzGsNode::cast(pSecondImpl->m_pGsNode);
    WzGsModel* pFirstModel = pFirstNode ? pFirstNode->model() : nullptr;
    WzGsModel* pSecondModel = pSecondNode ? pSecondNode->model() : nullptr;
    if (pFirstNode && pSecondNode && pFirstModel == pSecondModel)
    {
        std::swap(pFirstImpl->m_pGsNode, pSecondImpl->m_pGsNode);
        return;
    }
    if (pFirstModel) pFirstModel->onRemoved(pFirst, nullptr);
    if (pSecondModel) pSecondModel->onRemoved(pSecond, nullptr);
    dropGsNode(pFirstImpl);
    dropGsNode(pSecondImpl);
    if (pFirstModel) pFirstModel->onAdded(pSecond, nullptr);
    if (pSecondModel) pSecondModel->onAdded(pFirst, nullptr);
}

// An object that moves from the place under ownerFrom to the one under
// ownerTo: the old owner leaves its persistent reactors; the new owner takes
// its position (or the end) when the place kept its owner as reactor.
void moveOwnerReactor(WzDbObjectIdArray& reactors, const WzDbObjectId& ownerFrom, const WzDbObjectId& ownerTo,
                      bool placeHadOwnerReactor)
{
    if (ownerFrom == ownerTo) return;
    const auto position = ownerFrom.isNull() ? WzDbObjectIdArray::size_type(-1) : reactors.find(ownerFrom);
    const bool addNew = placeHadOwnerReactor && !ownerTo.isNull() && !reactors.contains(ownerTo);
    if (position != WzDbObjectIdArray::size_type(-1))
    {
        if (addNew)
            reactors[position] = ownerTo;
        else
            reactors.removeAt(position);
    }
    else if (addNew)
        reactors.append(ownerTo);
}
} // namespace

void WzDbObject::subSwapIdWith(const WzDbObjectId&, bool, bool) {}

void WzDbObject::subHandOverTo(WzDbObject*) {}

void WzDbObject::transferIdentityTo(WzDbObject* pNew, bool keepXData, bool keepExtensionDictionary)
{
    m_pImpl->handOverTo(this, pNew, keepXData, keepExtensionDictionary, true);
}

void WzDbObjectImpl::handOverTo(WzDbObject* pOld, WzDbObject* pNew, bool keepXData, bool keepExtensionDictionary,
                                bool updateOwners)
{
    WzDbObject::requireReadOpen(pOld);
    if (m_id.isNull() || !m_id.stub()) throw WzError(eIllegalReplacement);
    WzDbObject::requireReadOpen(pNew);
    WzDbObjectImpl* pTaker = pNew->m_pImpl;
    if (pNew == pOld || !pTaker->m_id.isNull()) throw WzError(eIllegalReplacement);
    if (!isSet(kOpenForWrite)) pOld->requireWriteOpen(false, false);
    WzDbDatabase* pDb = m_pDatabase;

    // --- what may fail ---------------------------------------------------------------
    WzDbObjectIdArray ownedByOld, ownedByNew;
    if (updateOwners)
    {
        ownedByOld = wzOwnedIdsOf(pOld, pDb);
        // The new object is not resident yet: it files no extension
        // dictionary, so a kept one is added below.
        ownedByNew = wzOwnedIdsOf(pNew, pDb);
    }
    if (pDb) pDb->impl()->m_stateFlags |= WzDbDatabaseImpl::kRecordAgain;
    pOld->requireWriteOpen(false, true);
    if (WzDbDwgFiler* pRecorder = pOld->undoRecorder())
    {
        writeIdentityUndoHead(pRecorder, WzDbObject::kTransferIdentityUndoOpcode);
        // The class to make the old object of again.
        auto* pUndo = dynamic_cast<WzDbUndoFiler*>(pRecorder);
        if (!pUndo) throw WzError(eNotThatKindOfClass);
        pUndo->writeClass(pOld->dynamicClass());
        pOld->writeDwg(pRecorder);
        pRecorder->writeInt64(static_cast<std::int64_t>(pagingWord()));
        pRecorder->writeInt64(static_cast<std::int64_t>(pagingTally()));
        // The object's list of owned entities (a polyline's vertices, a
        // block's entities), which its own undo form files only in
        // persistent-undo mode.
        if (WzEntityContainer* pList = entityContainer()) pList->writeUndoList(pRecorder);
    }
    pOld->subHandOverTo(pNew);
    if (pDb) pDb->recordObjectClass(pNew);

    // --- the hand-over ---------------------------------------------------------------
    if (keepXData)
    {
        delete pTaker->m_pXData;
        pTaker->m_pXData = m_pXData;
        m_pXData = nullptr;
    }
    const WzDbObjectId extDict = m_extDictId;
    m_extDictId.setNull();
    pTaker->m_persistentReactors = m_persistentReactors;
    m_persistentReactors.setLogicalLength(0);
    if (m_pRareObjectData || pTaker->m_pRareObjectData)
    {
        pTaker->editRareObjectData().m_transientReactors = transientReactors();
        if (m_pRareObjectData) m_pRareObjectData->m_transientReactors.setLogicalLength(0);
    }

    // This object forgets its id before the stub lets it go, so that the
    // stub's release is not taken for this object's close.
    WzDbStub* pStub = m_id.stub();
    const std::uint32_t stubBits = pStub->flags() & kObjectStubBits;
    m_id.setNull();
    m_pDatabase = nullptr;
    const WzSmartPtr<WzDbObject> pKeep(pOld);
    pStub->bindObject(pNew);
    // The new object takes the place as it was: erased or not, converted or not.
    pStub->clearFlags(kObjectStubBits);
    pStub->setFlags(stubBits);

    constexpr std::uint32_t kCarried = kNewlyCreated | kOpenForUndo | kErasedWhenOpened;
    pTaker->assignFlags((pTaker->flags() & ~kCarried) | (flags() & kCarried));
    pTaker->m_nUndoLevel = m_nUndoLevel;
    pTaker->m_nTransactionLevel = m_nTransactionLevel;
    m_nUndoLevel = 0;
    m_nTransactionLevel = 0;
    setFlags(kNewlyCreated);
    clearFlags(kTransactionResident);
    if (keepExtensionDictionary)
    {
        pTaker->m_extDictId = extDict;
        if (!extDict.isNull()) ownedByNew.append(extDict);
    }
    if (updateOwners)
    {
        OwnerIdUpdateFiler::setOwnerOf(ownedByOld, WzDbObjectId());
        OwnerIdUpdateFiler::setOwnerOf(ownedByNew, pTaker->m_id);
    }
    // The node cached under the id now caches the new object, drawn anew,
    // unless the new object holds a cache of another kind: that one keeps
    // the slot and the node forgets the object.
    if (WzGsNode* pNode = WzGsNode::cast(m_pGsNode))
    {
        m_pGsNode = nullptr;
        dropGsNode(pTaker);
        if (pTaker->m_pGsNode)
        {
            pNode->drawableDestroyed();
        }
        else
        {
            pTaker->m_pGsNode = pNode;
            pNode->setFlagBits(WzGsNode::kChanged, true);
        }
    }
    if (pTaker->isSet(kOpenForWrite))
    {
        // The modification is the new object's now; its undo head was the
        // old object's record above.
        markModifiedWithoutUndo(pNew);
    }
    // Fields the new object held while it had no id join it now.
    WzDbObjectImpl::getImpl(pNew)->moveFieldsToDatabase(pNew);
}

void WzDbObject::replayIdentityTransfer(WzDbDwgFiler* pFiler)
{
    auto* pUndo = dynamic_cast<WzDbUndoFiler*>(pFiler);
    if (!pUndo) throw WzError(eNotThatKindOfClass);
    WzRxClass* pClass = pUndo->readClass();
    const WzRxObjectPtr pMade = pClass->createObject();
    WzDbObject* pBack = pMade ? dynamic_cast<WzDbObject*>(pMade.get()) : nullptr;
    if (!pBack) throw WzError(eNotThatKindOfClass);
    const WzSmartPtr<WzDbObject> pKeep(pBack);
    transferIdentityTo(pBack, false, false);
    pBack->suspendUndoRecording(true);
    const WzResult result = pBack->readDwg(pFiler);
    if (result != eOk) throw WzError(result);
    const auto word = static_cast<std::uint64_t>(pFiler->readInt64());
    const auto tally = static_cast<std::uint64_t>(pFiler->readInt64());
    pBack->m_pImpl->setPagingWords(word, tally);
    if (WzEntityContainer* pList = pBack->m_pImpl->entityContainer()) pList->readUndoList(pFiler);
    WzStaticRxObject<OwnerIdUpdateFiler> owners(database(), pBack->objectId());
    pBack->writeDwgFields(&owners);
}

void WzDbObject::swapIdWith(const WzDbObjectId& otherId, bool swapXData, bool swapExtensionDictionary)
{
    WzDbObjectImpl* pImpl = requireReadOpen();
    const WzDbObjectId myId = pImpl->m_id;
    WzDbDatabase* pDb = pImpl->m_pDatabase;
    if (myId.isNull() || !pDb || otherId.isNull()) throw WzError(eNoDatabase);
    if (otherId == myId) return;
    if (otherId.database() != pDb) throw WzError(eWrongDatabase);
    if (!isWriteEnabled()) requireWriteOpen(false, false);
    WzDbObjectPtr pOther;
    const WzResult opened = otherId.openObject(pOther, WzDb::kForWrite, true);
    if (opened != eOk) throw WzError(opened);
    if (!pOther) throw WzError(eNoDatabase);
    WzDbObjectImpl* pOtherImpl = pOther->m_pImpl;

    // --- what may fail ---------------------------------------------------------------
    requireWriteOpen(false, false);
    WzDbObjectIdArray ownedByMe, ownedByOther;
    if (!pImpl->isSet(WzDbObjectImpl::kCloneInProgress)) ownedByMe = wzOwnedIdsOf(this, pDb);
    if (!pOtherImpl->isSet(WzDbObjectImpl::kCloneInProgress)) ownedByOther = wzOwnedIdsOf(pOther.get(), pDb);
    subSwapIdWith(otherId, swapXData, swapExtensionDictionary);
    // This object's record undoes both; the other writes none of its own.
    // Its enrolment in a transaction is recorded under its id of now, before
    // the swap's record: an abort takes the swap back first, so the levels
    // return to this same object and not to the one that holds the id then.
    markModifiedWithoutUndo(pOther.get());
    pDb->impl()->m_stateFlags |= WzDbDatabaseImpl::kRecordAgain;
    requireWriteOpen(false, true);
    if (WzDbDwgFiler* pRecorder = undoRecorder())
    {
        writeIdentityUndoHead(pRecorder, static_cast<std::int16_t>(kSwapIdUndoOpcode + (swapXData ? 1 : 0) +
                                                                  (swapExtensionDictionary ? 2 : 0)));
        pRecorder->writeSoftPointerId(otherId);
    }

    // --- the exchange ----------------------------------------------------------------
    WzDbStub* pMyStub = myId.stub();
    WzDbStub* pOtherStub = otherId.stub();
    const WzDbObjectId myOwner = pMyStub->ownerId();
    const WzDbObjectId otherOwner = pOtherStub->ownerId();
    const bool myPlaceHadOwner = !myOwner.isNull() && pImpl->m_persistentReactors.contains(myOwner);
    const bool otherPlaceHadOwner = !otherOwner.isNull() && pOtherImpl->m_persistentReactors.contains(otherOwner);
    moveOwnerReactor(pImpl->m_persistentReactors, myOwner, otherOwner, otherPlaceHadOwner);
    moveOwnerReactor(pOtherImpl->m_persistentReactors, otherOwner, myOwner, myPlaceHadOwner);

    if (swapXData) std::swap(pImpl->m_pXData, pOtherImpl->m_pXData);
    if (swapExtensionDictionary) std::swap(pImpl->m_extDictId, pOtherImpl->m_extDictId);

    const std::uint32_t myBits = pMyStub->flags() & kObjectStubBits;
    const std::uint32_t otherBits = pOtherStub->flags() & kObjectStubBits;
    // Both forget their ids before the stubs let them go, so that neither
    // release is taken for a close.
    const WzSmartPtr<WzDbObject> pKeepMe(this);
    pImpl->m_id.setNull();
    pOtherImpl->m_id.setNull();
    pMyStub->setObject(pOther.get());
    pOtherStub->setObject(this);
    pMyStub->bindObject(pOther.get());
    pOtherStub->bindObject(this);
    pMyStub->clearFlags(kObjectStubBits);
    pOtherStub->clearFlags(kObjectStubBits);
    pMyStub->setFlags(otherBits);
    pOtherStub->setFlags(myBits);

    OwnerIdUpdateFiler::setOwnerOf(ownedByMe, otherId);
    OwnerIdUpdateFiler::setOwnerOf(ownedByOther, myId);
    // An extension dictionary belongs to the object that has it now.
    if (swapExtensionDictionary)
    {
        if (WzDbStub* pExt = pImpl->m_extDictId.stub()) pExt->setOwnerId(otherId);
        if (WzDbStub* pExt = pOtherImpl->m_extDictId.stub()) pExt->setOwnerId(myId);
    }

    pDb->notifyObjectIdsSwapped(this, pOther.get());
    exchangeGsNodes(this, pOther.get());
}
