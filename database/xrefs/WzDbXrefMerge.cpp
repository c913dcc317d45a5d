#include "database/xrefs/WzDbXrefMerge.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/xrefs/WzDbXrefGraph.h"
#include "database/xrefs/WzDbXrefGraphNode.h"
#include "database/xrefs/WzDbXrefResolver.h"
#include "platform/WzFileSystem.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileSearch.h"

namespace
{
using MergedBlockImpl = WzDbBlockTableRecordImpl;

MergedBlockImpl* mergeBlockImpl(WzDbBlockTableRecord* pBlock)
{
    return static_cast<MergedBlockImpl*>(WzDbObjectImpl::getImpl(pBlock));
}

WzDbObjectIdArray mergeTableRecords(const WzDbObjectId& tableId)
{
    WzDbObjectIdArray ids;
    if (tableId.isNull()) return ids;
    const WzDbObjectPtr pObject = tableId.openOrThrow(WzDb::kForRead);
    const auto pTable = checkedCast<WzDbSymbolTable>(pObject.get());
    for (const WzDbSymbolTableIteratorPtr pIt = pTable->newIterator(true, true); !pIt->done(); pIt->step(true, true))
        ids.append(pIt->getRecordId());
    return ids;
}

// A table whose records were renamed behind its back looks names up anew.
void markTableUnsorted(const WzDbObjectId& tableId)
{
    WzDbObjectPtr pTable;
    if (tableId.isNull() || tableId.openObject(pTable, WzDb::kForRead, true) != eOk || !pTable) return;
    static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()))->m_bSorted = false;
}

std::string mergeRealFile(const WzString& path)
{
    if (path.isEmpty()) return {};
    return wz::platform::realPath(wz::platform::utf16ToUtf8(std::u16string(path.chars(), path.getLength())));
}

// The file found for a nested reference is the host drawing itself.
bool namesTheHost(const WzString& found, WzDbDatabase* pHost)
{
    if (found.isEmpty()) return false;
    const WzString hostFile = pHost->getFilename();
    if (hostFile.isEmpty()) return false;
    if (found.compareNoCase(hostFile) == 0) return true;
    const std::string real = mergeRealFile(found);
    return !real.empty() && real == mergeRealFile(hostFile);
}

void warnCircular(WzDbDatabase* pHost, const WzString& from, const WzString& to)
{
    if (WzDbHostAppServices* pServices = pHost->appServices())
        pServices->reportWarning(WzString(u"XREF"),
                                 formatMessageArgs(eBreakingCircularReferenceFromTo, from.chars(), to.chars()));
}

// The host block standing for the external drawing's reference pRef, whose
// rewritten path is given: a new external-reference block of its name, or
// the host's of that name, which one more bound drawing now names (and
// which leaves the list of blocks the bound block no longer nests).
WzDbObjectId hostBlockFor(WzDbBlockTableRecord* pRef, const WzString& path, WzDbSymbolTable* pHostTable,
                          const WzDbObjectId& boundId, int depth, WzDbObjectIdArray& oldList)
{
    const WzSmartPtr<WzDbBlockTableRecord> pNew = WzDbBlockTableRecord::createObject();
    pNew->setName(pRef->getName());
    MergedBlockImpl* pNewImpl = mergeBlockImpl(pNew.get());
    pNewImpl->setFlag(MergedBlockImpl::kExternalReference, true);
    pNewImpl->setState(MergedBlockImpl::kUnloaded, pRef->isUnloaded());
    pNewImpl->m_xrefUserCount = 1;
    pNewImpl->m_xrefNestingDepth = depth;
    pNew->setPathName(path);
    try
    {
        return pHostTable->add(pNew.get());
    }
    catch (const WzError& error)
    {
        if (error.code() != eDuplicateRecordName) throw;
        const WzDbObjectId holder = WzError_DuplicateRecordName::holderOf(error);
        // The bound block itself (open already) is looked at by the caller.
        if (holder == boundId)
        {
            oldList.removeFirst(holder);
            return holder;
        }
        const WzDbObjectPtr pObject = holder.openOrThrow(WzDb::kForWrite);
        const auto pHeld = checkedCast<WzDbBlockTableRecord>(pObject.get());
        if (!pHeld->isFromExternalReference()) throw;
        MergedBlockImpl* pHeldImpl = mergeBlockImpl(pHeld.get());
        // A block the bound drawing nested before counts it already.
        if (!oldList.removeFirst(holder)) ++pHeldImpl->m_xrefUserCount;
        pHeldImpl->m_xrefNestingDepth = std::min(pHeldImpl->m_xrefNestingDepth, depth);
        // A block that has no drawing yet follows the new path, unless the
        // host inserts it and still finds it where it points.
        const WzString own = pHeld->pathName();
        if (own != path && !pHeld->xrefDatabase())
        {
            WzDbDatabase* pHost = pHeld->database();
            WzDbHostAppServices* pServices = pHost ? pHost->appServices() : nullptr;
            const bool keep =
                pHeld->hasBlockReferences() && pServices && !pServices->findFile(own, pHost, kXRefDrawing).isEmpty();
            if (!keep) pHeld->setPathName(path);
        }
        return holder;
    }
}

// One bound drawing fewer names the block: how many still do.
std::int32_t dropXrefUser(WzDbBlockTableRecord* pBlock)
{
    MergedBlockImpl* pImpl = mergeBlockImpl(pBlock);
    if (pImpl->m_xrefUserCount > 0) --pImpl->m_xrefUserCount;
    return pImpl->m_xrefUserCount;
}

// The graph nodes on a cycle through pStart (pStart too when it is).
std::vector<WzDbGraphNode*> cycleThrough(WzDbGraphNode* pStart)
{
    const auto reach = [pStart](bool forward) {
        std::unordered_set<WzDbGraphNode*> seen;
        std::vector<WzDbGraphNode*> stack;
        const auto edges = [forward](WzDbGraphNode* p) -> const WzDbGraphNodeArray& {
            return forward ? p->outgoing() : p->incoming();
        };
        for (std::uint32_t i = 0; i < edges(pStart).length(); ++i) stack.push_back(edges(pStart)[i]);
        while (!stack.empty())
        {
            WzDbGraphNode* p = stack.back();
            stack.pop_back();
            if (!p || !seen.insert(p).second) continue;
            for (std::uint32_t i = 0; i < edges(p).length(); ++i) stack.push_back(edges(p)[i]);
        }
        return seen;
    };
    const std::unordered_set<WzDbGraphNode*> ahead = reach(true);
    std::vector<WzDbGraphNode*> cycle;
    if (ahead.count(pStart) == 0) return cycle;
    const std::unordered_set<WzDbGraphNode*> behind = reach(false);
    for (WzDbGraphNode* p : ahead)
        if (behind.count(p) != 0) cycle.push_back(p);
    return cycle;
}
} // namespace

WzDbObjectId wzXrefPlaceholderBlockId(WzDbDatabase* pHost)
{
    if (!pHost) throw WzError(eNoDatabase);
    WzDbDatabaseImpl* pImpl = pHost->impl();
    const WzDbObjectId known = pImpl->m_placeholderBlockId;
    if (!known.isNull() && known.database() == pHost && !known.isErased()) return known;
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
    pBlock->setName(WzString(u"*U"));
    const WzDbObjectPtr pTable = pHost->blockTableId().openOrThrow(WzDb::kForWrite);
    pImpl->m_placeholderBlockId = checkedCast<WzDbSymbolTable>(pTable.get())->add(pBlock.get());
    return pImpl->m_placeholderBlockId;
}

void wzMapNestedXrefs(WzDbIdMappingImpl& mapping, const WzDbObjectId& xrefBlockId)
{
    WzDbDatabase* pXref = mapping.sourceDatabase();
    WzDbDatabase* pHost = mapping.destinationDatabase();
    if (!pXref || !pHost || pHost == pXref) throw WzError(eNoDatabase);

    WzDbObjectIdArray references;
    for (const WzDbObjectId& id : mergeTableRecords(pXref->blockTableId()))
    {
        WzDbObjectPtr pObject;
        if (id.openObject(pObject, WzDb::kForRead) != eOk || !pObject) continue;
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
        if (pBlock && pBlock->isFromExternalReference()) references.append(id);
    }

    WzDbObjectIdArray oldList;
    std::vector<WzDbObjectId> newList;
    WzString boundName;
    {
        const WzDbObjectPtr pTableObject = pHost->blockTableId().openOrThrow(WzDb::kForWrite);
        const auto pHostTable = checkedCast<WzDbSymbolTable>(pTableObject.get());
        const WzDbObjectPtr pBoundObject = xrefBlockId.openOrThrow(WzDb::kForWrite);
        const auto pBound = checkedCast<WzDbBlockTableRecord>(pBoundObject.get());
        boundName = pBound->getName();
        const int depth = mergeBlockImpl(pBound.get())->m_xrefNestingDepth + 1;
        oldList = pBound->nestedXrefIds();
        pBound->clearNestedXrefIds();
        for (const WzDbObjectId& id : references)
        {
            const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
            const auto pRef = checkedCast<WzDbBlockTableRecord>(pObject.get());
            WzDbIdPair pair;
            pair.m_key = id;
            pair.m_bCloned = true;
            pair.m_bOwnerXlated = true;
            if (pRef->isFromOverlayReference())
                pair.m_value = wzXrefPlaceholderBlockId(pHost);
            else
            {
                WzString path = pRef->pathName();
                WzString found;
                wzResolveNestedXrefPath(path, found, pXref, pHost);
                if (namesTheHost(found, pHost))
                {
                    pair.m_value = wzXrefPlaceholderBlockId(pHost);
                    warnCircular(pHost, WzString(u"current drawing"), pRef->getName());
                }
                else
                {
                    // A reserved or anonymous name ("*Model_Space", "*U2") is
                    // no external reference's: made in the host it would give
                    // it a second block of a name the host keeps once.
                    const WzString refName = pRef->getName();
                    if (refName.isEmpty() || refName.charAt(0) == u'*') throw WzError(eInvalidInput);
                    pair.m_value = hostBlockFor(pRef.get(), path, pHostTable.get(), xrefBlockId, depth, oldList);
                    if (pair.m_value == xrefBlockId) ++mergeBlockImpl(pBound.get())->m_xrefUserCount;
                    if (pRef->hasBlockReferences()) pBound->addNestedXrefId(pair.m_value);
                    newList.push_back(id);
                }
            }
            mapping.assign(pair);
        }
    }

    // A reference that closes a loop through the bound block stands for the
    // placeholder: the loop is told once for each other block on it.
    WzDbXrefGraph graph;
    buildXrefGraph(pHost, graph);
    WzDbXrefGraphNode* pStart = graph.findNodeByBlockId(xrefBlockId);
    const std::vector<WzDbGraphNode*> cycle = pStart ? cycleThrough(pStart) : std::vector<WzDbGraphNode*>();
    if (!cycle.empty())
    {
        std::unordered_set<const WzDbStub*> cycleBlocks;
        for (WzDbGraphNode* pNode : cycle)
        {
            const auto* pXrefNode = static_cast<const WzDbXrefGraphNode*>(pNode);
            cycleBlocks.insert(pXrefNode->xrefBlockId().stub());
            if (pNode != pStart) warnCircular(pHost, boundName, pXrefNode->nodeName());
        }
        const WzDbObjectPtr pBoundObject = xrefBlockId.openOrThrow(WzDb::kForWrite);
        const auto pBound = checkedCast<WzDbBlockTableRecord>(pBoundObject.get());
        for (const WzDbObjectId& id : newList)
        {
            WzDbIdPair pair;
            pair.m_key = id;
            if (!mapping.lookup(pair) || cycleBlocks.count(pair.m_value.stub()) == 0) continue;
            pBound->removeNestedXrefId(pair.m_value);
            // The bound drawing no longer names the block it left.
            if (pair.m_value == xrefBlockId)
                dropXrefUser(pBound.get());
            else
            {
                WzDbObjectPtr pLeft;
                if (pair.m_value.openObject(pLeft, WzDb::kForWrite) == eOk && pLeft)
                    if (auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pLeft.get())) dropXrefUser(pBlock);
            }
            pair.m_value = wzXrefPlaceholderBlockId(pHost);
            mapping.assign(pair);
        }
    }

    // Blocks an earlier bind nested here that this one did not name again
    // go when nothing inserts them and no other bound drawing names them.
    for (const WzDbObjectId& id : oldList)
    {
        if (id == xrefBlockId) continue;
        WzDbObjectPtr pObject;
        if (id.openObject(pObject, WzDb::kForWrite) != eOk || !pObject) continue;
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pObject.get());
        if (!pBlock) continue;
        if (dropXrefUser(pBlock) == 0 && !pBlock->hasBlockReferences()) pObject->erase();
    }
}

namespace
{
// Hands the record over to the destination's table as it is (its id stays):
// it arrives as a record dependent on the bound block, and the mapping
// forgets it again.
void moveRecord(WzDbIdMappingImpl& mapping, WzDbObject* pRecord, WzDbObject* pTable)
{
    WzDbIdPair pair;
    pair.m_key = pRecord->objectId();
    pair.m_value = pair.m_key;
    pair.m_bCloned = true;
    pRecord->upgradeOpen();
    pRecord->appendToOwner(pair, pTable, mapping);
    mapping.remove(pair.m_key);
}

bool isLayoutOrSpaceBlock(WzDbDatabase* pDb, const WzDbObjectId& id, const WzDbBlockTableRecord* pBlock)
{
    if (pBlock->isLayout() || id == pDb->modelSpaceBlockId() || id == pDb->paperSpaceBlockId()) return true;
    const WzString name = pBlock->getName();
    return name.getLength() >= 12 && name.left(12).compareNoCase(WzString(u"*Paper_Space")) == 0;
}

// Runs a move with duplicate-record mode 1: a record whose prefixed name the
// host holds already stays out of the host's table.
template <class Move>
void withIgnoredDuplicates(WzDbIdMappingImpl& mapping, Move move)
{
    const int saved = mapping.duplicateRecordMode();
    mapping.setDuplicateRecordMode(WzDbIdMapping::kDrcIgnore);
    try
    {
        move();
    }
    catch (...)
    {
        mapping.setDuplicateRecordMode(saved);
        throw;
    }
    mapping.setDuplicateRecordMode(saved);
}
} // namespace

void wzMoveRemainingBlocks(WzDbIdMappingImpl& mapping)
{
    WzDbDatabase* pXref = mapping.sourceDatabase();
    WzDbDatabase* pHost = mapping.destinationDatabase();
    if (!pXref || !pHost || pHost == pXref) throw WzError(eNoDatabase);
    const WzDbObjectId toTable = pHost->blockTableId();
    withIgnoredDuplicates(mapping, [&] {
        const WzDbObjectPtr pTable = toTable.openOrThrow(WzDb::kForWrite);
        for (const WzDbObjectId& id : mergeTableRecords(pXref->blockTableId()))
        {
            WzDbObjectPtr pObject;
            if (id.openObject(pObject, WzDb::kForRead) != eOk || !pObject) continue;
            const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
            if (!pBlock || pBlock->isFromExternalReference() || pBlock->ownerId() == toTable ||
                pBlock->getName().isEmpty() || isLayoutOrSpaceBlock(pXref, id, pBlock))
                continue;
            moveRecord(mapping, pObject.get(), pTable.get());
        }
    });
    markTableUnsorted(pXref->blockTableId());
}

void wzMoveRemainingRecords(WzDbIdMappingImpl& mapping, const WzDbObjectId& fromTable, const WzDbObjectId& toTable)
{
    WzDbDatabase* pXref = mapping.sourceDatabase();
    if (!pXref) throw WzError(eNoDatabase);
    if (fromTable.isNull() || toTable.isNull()) return;
    const WzDbObjectId standard[] = {pXref->continuousLinetypeId(), pXref->byBlockLinetypeId(),
                                     pXref->byLayerLinetypeId()};
    withIgnoredDuplicates(mapping, [&] {
        const WzDbObjectPtr pTable = toTable.openOrThrow(WzDb::kForWrite);
        for (const WzDbObjectId& id : mergeTableRecords(fromTable))
        {
            if (std::find(std::begin(standard), std::end(standard), id) != std::end(standard)) continue;
            WzDbIdPair pair;
            pair.m_key = id;
            if (mapping.lookup(pair)) continue;
            WzDbObjectPtr pObject;
            if (id.openObject(pObject, WzDb::kForRead) != eOk || !pObject) continue;
            const auto* pRecord = dynamic_cast<const WzDbSymbolTableRecord*>(pObject.get());
            if (!pRecord || pRecord->ownerId() == toTable || pRecord->getName().isEmpty()) continue;
            moveRecord(mapping, pObject.get(), pTable.get());
        }
    });
    markTableUnsorted(fromTable);
}

namespace
{
bool heldByOwnerTable(const WzDbObject* pRecord)
{
    WzDbObjectPtr pOwner;
    if (pRecord->ownerId().openObject(pOwner, WzDb::kForRead) != eOk || !pOwner) return false;
    const auto* pTable = dynamic_cast<const WzDbSymbolTable*>(pOwner.get());
    return pTable && pTable->has(pRecord->objectId());
}
} // namespace

void wzGiveBackMovedRecords(WzDbDatabase* pXref)
{
    if (!pXref) return;
    for (const WzDbObjectId& tableId : {pXref->blockTableId(), pXref->dimStyleTableId(), pXref->linetypeTableId()})
    {
        if (tableId.isNull()) continue;
        bool renamed = false;
        for (const WzDbObjectId& id : mergeTableRecords(tableId))
        {
            WzDbObjectPtr pObject;
            if (id.openObject(pObject, WzDb::kForRead) != eOk || !pObject) continue;
            // Only what a bind moved: the drawing's own dependent records
            // (of its own references, as read) stay as they are.
            if (pObject->ownerId() == tableId || pObject->ownerId().isNull()) continue;
            // Nor what a binding still in force keeps in the host's table
            // (a bind that failed over an earlier one leaves that one's).
            if (heldByOwnerTable(pObject.get())) continue;
            auto* pRecordImpl = dynamic_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
            if (!pRecordImpl) continue;
            if (const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get()))
                if (pBlock->isFromExternalReference() || pBlock->isLayout()) continue;
            pObject->upgradeOpen();
            pObject->setOwnerId(tableId);
            WzString name = pRecordImpl->nameCopy();
            pRecordImpl->mangleName(WzDbIdMapping::kDcXrefBind, WzDbIdMapping::kDrcUnmangleName, name, 0, WzString());
            pRecordImpl->setXrefBlock(WzDbObjectId());
            renamed = true;
        }
        if (renamed) markTableUnsorted(tableId);
    }
}
