// Block table records saved for older file versions and restored after
// loading: what older versions keep elsewhere, dynamic-block true names,
// the block begin's name of older files, the entities' own conversions, and
// the names of records cloned between drawings.

#include <type_traits>
#include <utility>

#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbIdBuffer.h"
#include "database/entities/WzDbEntity.h"
#include "database/objects/WzDbXrecord.h"
#include "database/proxies/WzDbProxyEntityData.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/text/WzDbBlockBegin.h"
#include "database/text/WzDbBlockEnd.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxOverrule.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzCachedCast.h"

namespace
{
// The save only rewrites extended data under these two names where a block already has it; a block
// without it is not treated as dynamic and gets none here.
const char16_t* const kTrueNameApp = u"AcDbDynamicBlockTrueName";
const char16_t* const kTrueNameApp2 = u"AcDbDynamicBlockTrueName2";
const char16_t* const kDesignCenterData = u"DesignCenter Data";

// Whole names are compared without regard to case: "*MODEL_SPACE" matches, while a numbered
// "*Paper_Space0" does not.
bool isSpaceBlockName(const WzString& name)
{
    return name.compareNoCase(WzString(u"*Model_Space")) == 0 || name.compareNoCase(WzString(u"*Paper_Space")) == 0;
}

// The empty test comes first, so the first character is read only when there is one.
bool startsWithStar(const WzString& name) { return !name.isEmpty() && name.chars()[0] == u'*'; }

// A class whose step after a read is only its extension dictionary's (its
// record keeps the object record's step) and whose open and close run no
// hook of its own.
template <class T, class TImpl>
constexpr bool kComposesOnlyItsDictionary =
    std::is_same_v<decltype(&TImpl::restoreAfterLoad), void (WzDbObjectImpl::*)(WzDbObject*, int, int)> &&
    std::is_same_v<decltype(&T::subOpen), WzResult (WzDbObject::*)(int)> &&
    std::is_same_v<decltype(&T::subClose), void (WzDbObject::*)()>;
// An inherited member's address has the type of the class that declares it, so an override in one
// of these classes changes the type and stops the build. composedWithoutOpen passes over the same
// four classes, and both lists must change together.
static_assert(kComposesOnlyItsDictionary<WzDbLine, WzDbLineImpl> &&
                  kComposesOnlyItsDictionary<WzDbCircle, WzDbCircleImpl> &&
                  kComposesOnlyItsDictionary<WzDbArc, WzDbArcImpl> &&
                  kComposesOnlyItsDictionary<WzDbPoint, WzDbPointImpl>,
              "a class given its own step after a read or its own open or close hook leaves this list");

// The entities of the plentiful simple classes in memory, closed, unchanged
// and without an extension dictionary: their conversion after a read is only
// the converted mark, set here without an open for write and a close that
// change nothing. False for any other entity, which is opened as before.
bool composedWithoutOpen(const WzDbObjectId& id)
{
    // Only an object already in memory qualifies; one not yet read returns false here and is left
    // to the ordinary open.
    WzDbStub* pStub = id.stub();
    const WzDbObject* pObject = pStub ? pStub->ownObjectInMemory() : nullptr;
    if (!pObject) return false;
    const WzRxClass* pClass = pObject->dynamicClass();
    // The class must match exactly. A class derived from one of these may have steps of its own
    // and takes the ordinary way.
    if (pClass != WzDbLine::desc() && pClass != WzDbCircle::desc() && pClass != WzDbArc::desc() &&
        pClass != WzDbPoint::desc())
        return false;
    const WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
    // An open object may be in the middle of a change, and an extension dictionary has its own
    // conversion to run; either one rules the shortcut out.
    if (pImpl->isSet(WzDbObjectImpl::kOpenStateMask) || !pImpl->m_extDictId.isNull() || pStub->readsErased())
        return false;
    pStub->setFlags(WzDbStub::kConverted);
    return true;
}

// Callers run this just before each change, so a block that needs none is never raised to write.
// Calling it again is harmless, because a record already enabled for write skips the upgrade.
void openBlockForChange(WzDbObject* pRecord)
{
    if (!pRecord->isWriteEnabled()) pRecord->upgradeOpen();
    pRecord->requireWriteOpen(true, true);
}

// The true-name extended data of a dynamic block (the first application,
// else the second); null when the record has neither.
WzResBufPtr trueNameXData(const WzDbObject* pRecord)
{
    // The second application is read only when the first has no data at all. A first chain with an
    // unusable item is returned as it is, and trueNameItem then rejects it.
    WzResBufPtr pChain = pRecord->xData(WzString(kTrueNameApp));
    if (!pChain) pChain = pRecord->xData(WzString(kTrueNameApp2));
    return pChain;
}

// The item holding the true name: the one after the application name, when
// it is a text (damaged data may hold anything there).
WzResBufPtr trueNameItem(const WzResBufPtr& pChain)
{
    // For the chain 1001 application name, 1000 "Door" this gives the second item. It is an item
    // of the chain itself, so the save can change its text and then store the whole chain.
    WzResBufPtr pItem = pChain ? pChain->next() : WzResBufPtr();
    return pItem && pItem->typeCode() == 1000 ? pItem : WzResBufPtr();
}

// The scaling and explodability an older version keeps in the "Edit" xrecord.
void writeBlockDataXrecord(WzDbObject* pRecord, std::uint8_t scaling, bool explodable)
{
    WzArray<WzString> keys;
    keys.append(WzString(u"AcDbBlockTableRecordData"));
    keys.append(WzString(u"Edit"));
    const WzDbXrecordPtr pEdit = getOrCreateXrecordByPath(pRecord, keys, true, 1);
    // All three items have type 1070 and are told apart by position alone: scaling 1 on a block
    // that cannot be exploded gives 0, 1, 0.
    const WzResBufPtr pHead = WzResBuf::newInt16Buffer(1070, 0);
    const WzResBufPtr pScaling = WzResBuf::newInt16Buffer(1070, std::int16_t(scaling));
    const WzResBufPtr pExplodable = WzResBuf::newInt16Buffer(1070, explodable ? 1 : 0);
    pHead->setNextBuffer(pScaling.get());
    pScaling->setNextBuffer(pExplodable.get());
    pEdit->setDataChain(pHead.get());
}

// The insertion units an older version keeps in the "ACAD" extended data:
// 1000 "DesignCenter Data", 1002 "{", 1070 1, 1070 units, 1002 "}".
void writeDesignCenterData(WzDbObject* pRecord, std::int16_t units)
{
    WzResBufPtr pAcad = pRecord->xData(WzString(u"ACAD"));
    for (WzResBufPtr p = pAcad; p; p = p->next())
    {
        if (p->typeCode() != 1000 || p->stringValue() != WzString(kDesignCenterData)) continue;
        // The group is there: its last 1070 takes the units.
        WzResBuf* pLast1070 = nullptr;
        // The search ends at the closing brace or at the next 1000 item, so another group's
        // numbers are not touched. With 1070 1 and 1070 4 in the group and units 6, only the 4
        // becomes 6.
        for (WzResBufPtr q = p->next(); q && q->typeCode() != 1000; q = q->next())
        {
            if (q->typeCode() == 1070) pLast1070 = q.get();
            if (q->typeCode() == 1002 && q->stringValue() == WzString(u"}")) break;
        }
        // A group without any 1070 has no place for the units; leaving the loop adds a complete
        // new group instead.
        if (!pLast1070) break;
        pLast1070->setInt16Value(units);
        pRecord->setXData(pAcad.get());
        return;
    }
    const WzResBufPtr pGroup = WzResBuf::newStringBuffer(1000, WzString(kDesignCenterData));
    WzResBuf* pTail = pGroup.get();
    for (const WzResBufPtr& p : {WzResBuf::newStringBuffer(1002, WzString(u"{")), WzResBuf::newInt16Buffer(1070, 1),
                                 WzResBuf::newInt16Buffer(1070, units), WzResBuf::newStringBuffer(1002, WzString(u"}"))})
        pTail = pTail->setNextBuffer(p.get()).get();
    // A record without this data starts a chain with the application name, which gives 1001
    // "ACAD", 1000 "DesignCenter Data", 1002 "{", 1070 1, 1070 units, 1002 "}".
    if (!pAcad) pAcad = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
    // Right after the application name.
    pAcad->insertChain(pGroup.get());
    pRecord->setXData(pAcad.get());
}
} // namespace

// --- saving --------------------------------------------------------------------------------

void WzDbBlockTableRecordImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    // The record's own data is converted first and its entities last. The early returns matter: an
    // erased space block gets no further conversion, and an external reference leaves its entities
    // alone.
    auto* pBlock = static_cast<WzDbBlockTableRecord*>(pObject);
    // R12 DXF has no space blocks: they go.
    if (before(version, WzDwgVersion::R13) && (format == 1 || format == 2) && isSpaceBlockName(m_name))
    {
        openBlockForChange(pObject);
        pObject->erase(true);
        return;
    }
    // Anonymous and space names are the table's to give and keep their form.
    if (!startsWithStar(m_name)) WzDbSymbolTableRecordImpl::decomposeForSave(pObject, format, version);
    if (m_pDatabase && !m_id.isNull())
    {
        pBlock->openBlockBegin(WzDb::kForRead);
        pBlock->openBlockEnd(WzDb::kForRead);
    }
    const bool anonymous = (m_flags & kAnonymous) != 0;
    WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    // Without host services the round trip is kept, as the other records keep theirs.
    const bool roundTrip = !pServices || pServices->getSAVEROUNDTRIP();
    if (!anonymous && since(version, WzDwgVersion::R13) && before(version, WzDwgVersion::R2007) && roundTrip && !isSpaceBlockName(m_name))
    {
        // Scaling 0 on a block that can be exploded is the plain case and writes no xrecord; a
        // difference in either value writes both.
        if (!m_bExplodable || m_blockScaling != 0)
        {
            openBlockForChange(pObject);
            writeBlockDataXrecord(pObject, m_blockScaling, m_bExplodable);
        }
        if (m_insertUnits != 0)
        {
            openBlockForChange(pObject);
            writeDesignCenterData(pObject, m_insertUnits);
        }
    }
    // A dynamic block "Door" saved for R2007 leaves here named "*U" with "Door" in its extended
    // data; restoreDynamicBlockName turns that back after a load. For R2010 and later the name
    // stays.
    if (!anonymous && before(version, WzDwgVersion::R2010))
    {
        // A dynamic block is saved anonymous; its name travels in the
        // true-name extended data, which the load gives back.
        const WzResBufPtr pChain = trueNameXData(pObject);
        if (const WzResBufPtr pItem = trueNameItem(pChain))
        {
            openBlockForChange(pObject);
            // The current name must reach the extended data before the rename below replaces it,
            // or the load would give back an outdated name.
            if (pItem->stringValue() != m_name)
            {
                pItem->setStringValue(m_name);
                pObject->setXData(pChain.get());
            }
            rename(pObject, WzString(u"*U"));
        }
    }
    if (m_flags & kExternalReference)
    {
        // Attached external drawings convert themselves with the external
        // reference machinery; nothing of theirs is saved here.
        if (stateSet(kUnloaded) && before(version, WzDwgVersion::R2000))
        {
            openBlockForChange(pObject);
            // The dictionary has to exist before its id is opened in the next statement, which
            // throws when the open fails.
            pObject->ensureExtensionDictionary();
            const WzDbDictionaryPtr pDict =
                checkedCast<WzDbDictionary>(pObject->extensionDictionaryId().openOrThrow(WzDb::kForWrite).get());
            const WzString key(u"ACAD_UNLOAD");
            // An id buffer already under the key is kept, so repeated saves do not replace it. An
            // entry of another class is removed first and a new buffer takes its place.
            if (!tryCast<WzDbIdBuffer>(pDict->getAt(key).open(WzDb::kForRead).get()))
            {
                if (pDict->has(key)) pDict->removeByKey(key);
                WzRxClass* pClass = WzDbIdBuffer::desc();
                // Without a class descriptor no buffer can be created, and the save stops with an
                // error rather than going on through a null pointer.
                if (!pClass) throw WzError(eNotInitializedYet);
                const WzDbIdBufferPtr pBuffer = checkedCast<WzDbIdBuffer>(pClass->createObject().get());
                pDict->setAt(key, pBuffer.get());
            }
        }
    }
    if (isXref()) return;
    // The entities convert themselves; the list is taken first, as a
    // conversion may add entities to the block.
    WzDbObjectIdArray ids;
    for (const WzDbObjectIteratorPtr pIt = newIterator(true, true); !pIt->done(); pIt->step(true, true))
        ids.append(pIt->objectId());
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        // An entity that does not open is passed over and the others are still converted. Unlike
        // in the load, an error thrown by a conversion is not caught here and ends the save of
        // this block.
        const WzDbObjectPtr pEntity = ids[i].open(WzDb::kForWrite, false);
        if (!pEntity) continue;
        // The cast gives null for an object that is not an entity, which is then left as it is.
        if (auto* pImpl = dynamic_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pEntity.get())))
            pImpl->decomposeForSave(pEntity.get(), format, version);
    }
}

// --- loading -------------------------------------------------------------------------------

void WzDbBlockTableRecord::composeEntitiesForLoad(int format, int version)
{
    WzDbBlockTableRecordImpl* pImpl = blockImpl();
    // The ids are collected before any conversion, so the walk does not depend on the list staying
    // unchanged; entities added meanwhile are not visited by this loop.
    WzDbObjectIdArray ids;
    for (const WzDbObjectIteratorPtr pIt = pImpl->newIterator(true, true); !pIt->done(); pIt->step(true, true))
        ids.append(pIt->objectId());
    WzDbDatabase* pDb = pImpl->m_pDatabase;
    // While an overrule may watch opens, every entity is opened.
    const bool mayPassOver = !WzRxOverrule::isOverruling();
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        if (mayPassOver && composedWithoutOpen(ids[i])) continue;
        // An entity that cannot convert costs only itself; the host hears of it.
        try
        {
            const WzDbObjectPtr pEntity = ids[i].open(WzDb::kForWrite, false);
            if (!pEntity) continue;
            // The class's own conversion comes first, and the move made as a proxy is then applied
            // to the converted entity.
            pEntity->composeForLoad(format, version);
            // An entity of an application's class moved while it was a proxy
            // takes that move back, once, after the read.
            if (auto* pAsEntity = wzCachedDynamicCast<WzDbEntity>(pEntity.get()))
                WzDbProxyEntityData::applyAfterLoad(pAsEntity);
        }
        catch (const WzError& error)
        {
            // Without a database or host services there is nobody to tell, and the loop simply
            // goes on. Only WzError is handled this way; other exceptions leave the method.
            if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
                pServices->warning(ids[i].stub(), error.code());
        }
    }
}

// Repairs the block begin's owner and takes the record's name from it when that name starts with a
// star. A record read as "*U" whose block begin holds "*U12" becomes "*U12".
void WzDbBlockTableRecord::fixBlockBeginAfterLoad(int version)
{
    WzDbBlockTableRecordImpl* pImpl = blockImpl();
    if (pImpl->m_blockBeginId.isNull()) return;
    const WzDbObjectPtr pObject = pImpl->m_blockBeginId.open(WzDb::kForRead, true);
    const WzDbBlockBeginPtr pBegin = tryCast<WzDbBlockBegin>(pObject.get());
    if (!pBegin) return;
    // The owner is written directly into the implementation because the block begin is open only
    // for read. A record without an id leaves the stored owner alone rather than overwriting it
    // with null.
    if (!pImpl->m_id.isNull() && pBegin->ownerId() != pImpl->m_id)
        WzDbObjectImpl::getImpl(pBegin.get())->setOwnerIdRaw(pImpl->m_id);
    const WzString name = pBegin->pendingName();
    if (!startsWithStar(name)) return;
    // Between two starred names the fuller one is simply assigned; a record with an ordinary name
    // goes through setNameFromFile, which is given the file's version.
    if (startsWithStar(pImpl->m_name))
        pImpl->m_name = name;
    else
        setNameFromFile(name, version);
}

// Undoes the renaming done by decomposeForSave. A record without a usable true name is left
// unchanged, and a null table id means the record's owner is taken as the table.
void WzDbBlockTableRecord::restoreDynamicBlockName(const WzDbObjectId& blockTableId)
{
    WzDbBlockTableRecordImpl* pImpl = blockImpl();
    const WzResBufPtr pItem = trueNameItem(trueNameXData(this));
    if (!pItem) return;
    const WzString trueName = pItem->stringValue();
    // Starred true names are not given back here; those of the space blocks are handled by
    // restoreSpaceSavedAnonymous.
    if (trueName.isEmpty() || startsWithStar(trueName)) return;
    {
        const WzDbObjectId tableId = blockTableId.isNull() ? pImpl->ownerId() : blockTableId;
        // The table is open only within this scope. It must be released before the rename below,
        // which needs the table for write.
        const WzDbObjectPtr pTable = tableId.open(WzDb::kForRead, false);
        // When another record already has the true name, this one keeps its anonymous name, so the
        // table does not end up with two blocks of one name.
        if (const WzDbBlockTable* pBlocks = tryCast<WzDbBlockTable>(pTable.get()).get())
            if (pBlocks->has(trueName)) return;
    }
    openBlockForChange(this);
    pImpl->rename(this, trueName);
    // The record now has an ordinary name, and with the mark still set later saves and name
    // mangling would treat it as anonymous.
    pImpl->setFlag(WzDbBlockTableRecordImpl::kAnonymous, false);
}

// Finds the first anonymous block whose true name is that of the wanted space, files it again
// under that name and returns the id the table gives it. A null table or no match returns a null
// id. The table must already be open for write.
WzDbObjectId restoreSpaceSavedAnonymous(WzDbBlockTable* pTable, bool model, int version)
{
    if (!pTable) return WzDbObjectId();
    pTable->requireWriteOpen(false, false);
    auto* pImpl = static_cast<WzDbBlockTableImpl*>(WzDbObjectImpl::getImpl(pTable));
    for (std::uint32_t entry = 0; entry < pImpl->m_recordIds.length(); ++entry)
    {
        const WzDbObjectId id = pImpl->m_recordIds[entry];
        if (id.isErased()) continue;
        WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        WzDbBlockTableRecord* pBlock = tryCast<WzDbBlockTableRecord>(pObject.get()).get();
        if (!pBlock) continue;
        // "*U", numbered or not, as the save names it.
        const WzString stored = pBlock->storedName();
        const char16_t* pName = stored.chars();
        bool anonymous = stored.getLength() >= 2 && pName[0] == u'*' && (pName[1] == u'U' || pName[1] == u'u');
        // Every character after the U must be a digit: "*U" and "*U12" pass, "*U12A" does not. The
        // length was tested first, so a bare "*" never reaches the second character.
        for (int i = 2; anonymous && i < stored.getLength(); ++i) anonymous = pName[i] >= u'0' && pName[i] <= u'9';
        if (!anonymous) continue;
        const WzResBufPtr pItem = trueNameItem(trueNameXData(pBlock));
        if (!pItem) continue;
        const WzString trueName = pItem->stringValue();
        if (!(model ? isModelSpaceName(trueName, version) : isPaperSpaceName(trueName, version))) continue;
        pBlock->upgradeOpen();
        // The old entry is emptied before the record is added again, or the table would list it
        // twice. The name is set in between, so that the add files the record under its true name.
        pImpl->clearEntry(entry);
        pBlock->setNameFromFile(trueName, version);
        static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock))
            ->setFlag(WzDbBlockTableRecordImpl::kAnonymous, false);
        return pTable->add(pBlock);
    }
    return WzDbObjectId();
}

void wzNumberBlocksAfterLoad(WzDbDatabase* pDb)
{
    // Nothing is renumbered without a block table or when the source file type is other than 0.
    if (!pDb || pDb->blockTableId().isNull() || pDb->impl()->m_sourceFileType != 0) return;
    const WzDbObjectPtr pObject = pDb->blockTableId().open(WzDb::kForRead, false);
    if (WzDbBlockTable* pTable = tryCast<WzDbBlockTable>(pObject.get()).get()) pTable->renumberAnonymousBlocks(false);
}

void wzRestoreDynamicBlockNamesAfterLoad(WzDbDatabase* pDb)
{
    if (!pDb || pDb->blockTableId().isNull()) return;
    const WzDbObjectId tableId = pDb->blockTableId();
    // The ids first: renaming opens the table for write.
    WzDbObjectIdArray ids;
    {
        // This pointer lives only in the inner scope, so the table is released before the loop
        // below starts renaming.
        const WzDbObjectPtr pObject = tableId.open(WzDb::kForRead, false);
        const WzDbBlockTable* pTable = tryCast<WzDbBlockTable>(pObject.get()).get();
        if (!pTable) return;
        for (const WzDbSymbolTableIteratorPtr pIt = pTable->newIterator(true, true); !pIt->done(); pIt->step(true, true))
            ids.append(pIt->getRecordId());
    }
    // Each record asks the table afresh whether its true name is taken, so of two blocks with the
    // same true name the earlier in the list gets it and the later stays anonymous. An error costs
    // only the block it came from.
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        try
        {
            const WzDbObjectPtr pObject = ids[i].open(WzDb::kForRead, false);
            if (WzDbBlockTableRecord* pBlock = tryCast<WzDbBlockTableRecord>(pObject.get()).get())
                pBlock->restoreDynamicBlockName(tableId);
        }
        catch (const WzError& error)
        {
            if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(ids[i].stub(), error.code());
        }
    }
}

// --- cloning -------------------------------------------------------------------------------

bool WzDbBlockTableRecordImpl::mangleName(int mode, int kind, WzString& name, int number, const WzString& prefix)
{
    // Tells by its result whether the name was dealt with here. An attached external reference
    // always returns false, an overlay does so for kinds other than 1, 4 and 5, and in these cases
    // both the name and the record stay unchanged.
    const bool overlay = (m_flags & kOverlay) != 0;
    if ((m_flags & kExternalReference) && !overlay) return false;
    if (overlay && kind != 1 && kind != 4 && kind != 5) return false;
    if (!(m_flags & kAnonymous) && !startsWithStar(name))
    {
        // An overlay's kinds 1 and 4 are both passed on as 4, and 5 stays 5. The base method
        // changes the name in place, and the result is then stored in the record.
        WzDbSymbolTableRecordImpl::mangleName(mode, overlay && kind != 5 ? 4 : kind, name, number, prefix);
        m_name = name;
        return true;
    }
    if (kind == 3 && mode == 4)
    {
        // "*U3" becomes "*U3|REF"; a name already ending in the suffix is not given a second one.
        const WzString suffix(u"|REF");
        if (name.getLength() < suffix.getLength() ||
            name.mid(name.getLength() - suffix.getLength()) != suffix)
            name += suffix;
    }
    else if (kind == 5)
    {
        // The reverse step cuts at the first bar, so "*U3|REF" becomes "*U3". Starting at 1 keeps
        // at least the first character. The loop must stop after the cut, as the name it walks has
        // been shortened.
        for (int i = 1; i < name.getLength(); ++i)
            if (name.chars()[i] == u'|')
            {
                name = name.left(i);
                break;
            }
    }
    // Other combinations of kind and mode arrive here with the name as given, which is stored
    // unchanged and still counts as dealt with.
    m_name = name;
    return true;
}

void WzDbBlockTableRecordImpl::xrefCloneFixup(WzDbObject* pRecord, const WzDbIdPair& pair, const WzDbIdMapping& mapping)
{
    WzDbSymbolTableRecordImpl::xrefCloneFixup(pRecord, pair, mapping);
    // Only a cloned record that is itself an external reference goes on: its id, the value side of
    // the pair, is added to the nested references of the block being bound to this mapping.
    if (!isXref()) return;
    const WzDbObjectPtr pObject = mapping.xrefBlockId().openOrThrow(WzDb::kForRead);
    const WzDbBlockTableRecordPtr pXrefBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
    // The block must be open for write already: 62 otherwise.
    pXrefBlock->requireWriteOpen(true, true);
    static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pXrefBlock.get()))->m_nestedXrefIds.append(pair.m_value);
}

void WzDbBlockTableRecord::copyContentsFrom(const WzRxObject* pSource)
{
    WzDbSymbolTableRecord::copyContentsFrom(pSource);
    // The cast makes no check, so the source must be a block table record. Its const is dropped
    // only to reach the implementation that is copied from.
    auto* pOther = static_cast<WzDbBlockTableRecord*>(const_cast<WzRxObject*>(pSource));
    blockImpl()->copyFrom(*pOther->blockImpl());
}

// Returns the new record, or null when none was made. Null is not a failure: the mapping may
// already hold the target, or one of the branches below maps the source to an existing or shared
// block.
WzDbObjectPtr WzDbBlockTableRecord::subWblockClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary)
{
    auto* pImpl = static_cast<WzDbBlockTableRecordImpl*>(requireReadOpen());
    const WzDbObjectId id = objectId();
    WzDbIdPair pair;
    pair.m_key = id;
    // A source already cloned or already given a target is not cloned a second time.
    if (mapping.lookup(pair) && (pair.m_bCloned || !pair.m_value.isNull())) return WzDbObjectPtr();
    // Records the target in the mapping and returns a null pointer, so that callers return it
    // directly to say that no clone of this record exists.
    auto mapTo = [&](const WzDbObjectId& value, bool cloned) {
        WzDbIdPair mapped;
        mapped.m_key = id;
        mapped.m_value = value;
        mapped.m_bCloned = cloned;
        mapped.m_bOwnerXlated = true;
        mapped.m_bPrimary = isPrimary;
        mapping.assign(mapped);
        return WzDbObjectPtr();
    };
    WzDbDatabase* pDest = mapping.destinationDatabase();
    if (!mapping.xrefBlockId().isNull() && (pImpl->m_flags & WzDbBlockTableRecordImpl::kOverlay))
    {
        if (!pDest) throw WzError(eNoDatabase);
        // This is a reference into the destination database, so the id stored below is found by
        // the next overlay. All overlays brought in this way share one anonymous block, which is
        // made on first use and again if it was erased.
        WzDbObjectId& shared = pDest->impl()->m_overlayCloneBlockId;
        if (shared.isNull() || shared.isErased())
        {
            const WzSmartPtr<WzDbBlockTable> pTable =
                checkedCast<WzDbBlockTable>(pDest->blockTableId().openOrThrow(WzDb::kForWrite).get());
            const WzDbBlockTableRecordPtr pShared = WzDbBlockTableRecord::createObject();
            pShared->setName(WzString(u"*U"));
            shared = pTable->add(pShared.get());
        }
        return mapTo(shared, true);
    }
    // True when the source's whole block table is part of the cloning; a record without a database
    // leaves it false.
    bool tableCloned = false;
    if (pImpl->m_pDatabase)
    {
        WzDbIdPair tablePair;
        tablePair.m_key = pImpl->m_pDatabase->blockTableId();
        tableCloned = mapping.lookup(tablePair) && tablePair.m_bCloned;
    }
    if (pImpl->isXref() && !tableCloned && pDest)
    {
        const WzDbObjectPtr pObject = pDest->blockTableId().open(WzDb::kForRead, false);
        if (const WzDbBlockTable* pTable = tryCast<WzDbBlockTable>(pObject.get()).get())
        {
            // An external reference whose name the destination already has is mapped to that block
            // instead of being cloned, with the cloned mark left false. This is skipped when the
            // whole table is cloned.
            const WzDbObjectId existing = pTable->getAt(pImpl->m_name);
            if (!existing.isNull() && existing.database() == pDest) return mapTo(existing, false);
        }
    }
    WzDbObjectPtr pClone = WzDbSymbolTableRecord::subWblockClone(mapping, pOwner, isPrimary);
    if (!pClone) return pClone;
    WzDbBlockTableRecord* pBlock = checkedCast<WzDbBlockTableRecord>(pClone.get()).get();
    auto* pCloneImpl = pBlock->blockImpl();
    // A loaded external reference must not arrive in its new drawing marked as resolved, so the
    // clone loses that mark and the suppression state. An unloaded one keeps its flags.
    if (pCloneImpl->isXref() && (pCloneImpl->m_flags & WzDbBlockTableRecordImpl::kResolved) &&
        !pCloneImpl->stateSet(WzDbBlockTableRecordImpl::kUnloaded))
    {
        pBlock->requireWriteOpen(true, true);
        pCloneImpl->setFlag(WzDbBlockTableRecordImpl::kResolved, false);
        pCloneImpl->setState(WzDbBlockTableRecordImpl::kResolveSuppressed, false);
    }
    // When the whole table is cloned the record keeps its source's exact name, whatever the base
    // step made of it.
    if (tableCloned) pCloneImpl->m_name = pImpl->m_name;
    return pClone;
}

// --- entities -------------------------------------------------------------------------------

WzDbObjectId WzDbBlockTableRecordImpl::nextSubentityId(const WzDbObjectId& id)
{
    // The block begin's id leads on to the first entity; null and other ids go straight to the
    // container.
    if (id.isNull() || id != m_blockBeginId) return WzEntityContainer::nextSubentityId(id);
    // An ordinary block, or an external reference without a loaded drawing, starts with its own
    // entities. Passing null asks the container for the first one.
    if (!isXref() || !m_pXrefDatabase) return WzEntityContainer::nextSubentityId(WzDbObjectId());
    // For a loaded external reference the walk continues in the model space of its drawing; if
    // that does not open, a null id ends it.
    const WzDbObjectPtr pModel = m_pXrefDatabase->modelSpaceBlockId().open(WzDb::kForRead, false);
    const WzDbBlockTableRecord* pBlock = tryCast<WzDbBlockTableRecord>(pModel.get()).get();
    if (!pBlock) return WzDbObjectId();
    // The null id takes the first branch of this same method on the model space record, so the
    // call goes one level deep and returns that block's first entity.
    return static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock))->nextSubentityId(WzDbObjectId());
}

// --- identity transfer -----------------------------------------------------------------------

void WzDbBlockTableRecord::subHandOverTo(WzDbObject* pNew)
{
    // The path and the reference list are dealt with before the base step, which runs whatever
    // class the new object has.
    WzDbBlockTableRecordImpl* pImpl = blockImpl();
    // The drawing no longer depends on the path through this record.
    pImpl->m_xrefPath.trackFileName(true, pImpl->m_pDatabase);
    // The lists are exchanged, not copied: the new record takes over the references to this block,
    // and this one is left with what the other held. An object of another class takes no list.
    if (WzDbBlockTableRecord* pOther = tryCast<WzDbBlockTableRecord>(pNew).get())
        std::swap(pImpl->m_blockRefIds, pOther->blockImpl()->m_blockRefIds);
    WzDbSymbolTableRecord::subHandOverTo(pNew);
}
