// Copying and cloning of database objects: the contents of one object copied
// into another of its class, the deep-clone and wblock-clone workers, and the
// placing of a clone into an owning dictionary.

#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/errors/WzError.h"

namespace
{
// A fresh object of the source's class (a proxy's class keeps its record
// through the whole-state copy that follows).
WzDbObjectPtr newObjectLike(const WzDbObject* pSource)
{
    WzRxClass* pClass = pSource->dynamicClass();
    const WzRxObjectPtr pMade = pClass ? pClass->createObject() : WzRxObjectPtr();
    // A null class, a class that makes nothing and a made object of another kind all end in the
    // same throw, so callers never get null.
    auto* pObject = pMade ? dynamic_cast<WzDbObject*>(pMade.get()) : nullptr;
    if (!pObject) throw WzError(eNotThatKindOfClass);
    return WzDbObjectPtr(pObject);
}

// A pair in the mapping is not enough: it must carry a value or the cloned mark. A source listed
// with its key alone still gets cloned.
bool alreadyCloned(const WzDbIdMapping& mapping, const WzDbObjectId& id)
{
    WzDbIdPair pair;
    pair.m_key = id;
    return mapping.lookup(pair) && (!pair.m_value.isNull() || pair.m_bCloned);
}

void recordClone(WzDbIdMapping& mapping, const WzDbObjectId& sourceId, WzDbObject* pClone, bool isPrimary)
{
    WzDbIdPair pair;
    // The lookup may overwrite the whole pair with a stored one, so the other fields are set only
    // after it.
    pair.m_key = sourceId;
    // An object reached through its owner's clone keeps that mark: it is
    // placed already.
    const bool placed = mapping.lookup(pair) && pair.m_bOwnerXlated;
    pair.m_value = pClone->objectId();
    pair.m_bCloned = true;
    pair.m_bPrimary = isPrimary;
    pair.m_bOwnerXlated = placed;
    mapping.assign(pair);
}

// Reads the clone from the filer (rewound), marks it clone-in-progress and
// records the pair.
void readClone(WzDbDeepCloneFiler& filer, WzDbObject* pClone, const WzDbObjectId& sourceId, bool isPrimary)
{
    filer.seek(0, 0);
    const WzResult result = pClone->readDwg(&filer);
    // A failed read throws before the flag is set and the pair recorded, so the mapping never
    // names a half-read clone from here.
    if (result != eOk) throw WzError(result);
    WzDbObjectImpl::getImpl(pClone)->setFlags(WzDbObjectImpl::kCloneInProgress);
    recordClone(filer.idMapping(), sourceId, pClone, isPrimary);
}

// Anonymous dictionary keys start with "*A".
bool isAnonymousKey(const WzString& key)
{
    // The length test comes first because two characters are read: "*A12" and "*a" match, a lone
    // "*" does not.
    return key.getLength() >= 2 && key.chars()[0] == u'*' && (key.chars()[1] == u'A' || key.chars()[1] == u'a');
}
} // namespace

// Works by filing: the source writes itself into an in-memory filer and this object reads the same
// data back. Both must be of exactly the same class, since a derived class is refused too.
void WzDbObject::copyContentsFrom(const WzRxObject* pSource)
{
    if (!pSource) throw WzError(eNullObjectPointer);
    const auto* pFrom = dynamic_cast<const WzDbObject*>(pSource);
    if (!pFrom) throw WzError_NotThatKindOfClass(pSource->dynamicClass(), WzDbObject::desc());
    if (pFrom->dynamicClass() != dynamicClass()) throw WzError(eWrongObjectType);
    WzDbObjectImpl* pImpl = m_pImpl;
    WzDbDatabase* pDb = pFrom->database();
    // A source without a database leaves this object's database as it is. Otherwise an unattached
    // target takes the source's, and two different databases are an error.
    if (pDb)
    {
        if (!pImpl->m_pDatabase)
            pImpl->m_pDatabase = pDb;
        else if (pImpl->m_pDatabase != pDb)
            throw WzError(eWrongDatabase);
    }

    WzStaticRxObject<WzDbDwgCopyFilerForClone> filer(pDb);
    pFrom->writeDwg(&filer);
    filer.seek(0, 0);
    // The copy keeps its own persistent reactors, and with no extension
    // dictionary in the source its own dictionary.
    const WzDbObjectIdArray reactors = pImpl->m_persistentReactors;
    const WzDbObjectId extDict = pImpl->m_extDictId;
    // The result is kept and checked only after the reactors and dictionary are put back, so an
    // error code from the read does not lose them.
    const WzResult result = readDwg(&filer);
    pImpl->m_persistentReactors = reactors;
    if (pImpl->m_extDictId.isNull() && WzDbObjectImpl::getImpl(pFrom)->m_extDictId.isNull())
        pImpl->m_extDictId = extDict;
    if (result != eOk) throw WzError(result);
    auto* pNotifier = const_cast<WzDbObject*>(pFrom);
    WzDbObjectImpl::getImpl(pNotifier)->notifyCopied(pNotifier, this);
}

// An applicable overrule replaces the default worker entirely; subDeepClone runs from here only
// when there is none.
WzDbObjectPtr WzDbObject::deepClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary)
{
    if (auto* pOverrule = static_cast<WzDbObjectOverrule*>(applicableOverrule(kObjectOverrule)))
        return pOverrule->deepClone(this, mapping, pOwner, isPrimary);
    return subDeepClone(mapping, pOwner, isPrimary);
}

WzDbObjectPtr WzDbObject::wblockClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary)
{
    if (auto* pOverrule = static_cast<WzDbObjectOverrule*>(applicableOverrule(kObjectOverrule)))
        return pOverrule->wblockClone(this, mapping, pOwner, isPrimary);
    return subWblockClone(mapping, pOwner, isPrimary);
}

// Returns null when the mapping already holds a clone of this object. The owner argument is
// ignored, so placing the clone in its owner is left to other code.
WzDbObjectPtr WzDbObject::subDeepClone(WzDbIdMapping& mapping, WzDbObject*, bool isPrimary)
{
    requireReadOpen();
    const WzDbObjectId sourceId = objectId();
    if (alreadyCloned(mapping, sourceId)) return WzDbObjectPtr();
    WzDbDatabase* pDest = mapping.destinationDatabase();
    if (!pDest) throw WzError(eNoDatabase);
    const WzDbObjectPtr pClone = newObjectLike(this);
    // The clone joins the destination before it is read, because recordClone stores its object id
    // as the pair's value.
    pDest->addObject(pClone.get());

    WzStaticRxObject<WzDbDeepCloneFiler> filer(mapping);
    writeDwg(&filer);
    readClone(filer, pClone.get(), sourceId, isPrimary);
    // Runs after the pair is recorded, so a request to clone this same source again finds it in
    // the mapping and stops.
    filer.cloneQueued(sourceId, pClone.get());
    return pClone;
}

WzDbObjectPtr WzDbObject::subWblockClone(WzDbIdMapping& mapping, WzDbObject*, bool isPrimary)
{
    WzDbObjectImpl* pImpl = requireReadOpen();
    const int context = mapping.cloneContext();
    WzDbDatabase* pSourceDb = pImpl->m_pDatabase;
    // In a block clone, objects owned directly by the source's paper space block are passed over:
    // null is returned and no pair is recorded.
    if (context == WzDbIdMapping::kDcBlock && pSourceDb && !ownerId().isNull() &&
        ownerId() == pSourceDb->paperSpaceBlockId())
        return WzDbObjectPtr();
    const WzDbObjectId sourceId = objectId();
    if (alreadyCloned(mapping, sourceId)) return WzDbObjectPtr();
    WzDbDatabase* pDest = mapping.destinationDatabase();
    if (!pDest) throw WzError(eNoDatabase);

    WzStaticRxObject<WzDbWblockCloneFiler> filer(mapping);
    // The state is filed before the branch below, since a moved object is later read back from
    // this filer while it belongs to another database.
    writeDwg(&filer);
    WzDbObjectPtr pClone;
    if (context == WzDbIdMapping::kDcInsert && pSourceDb != pDest)
    {
        // Inserting a whole drawing: the object itself moves over, leaving
        // its source id behind for good.
        const WzResult opened = upgradeOpen();
        // Failing here leaves the source untouched: its stub is not yet marked and its database
        // not yet cleared.
        if (opened != eOk) throw WzError(opened);
        pClone = WzDbObjectPtr(this);
        if (WzDbStub* pStub = sourceId.stub()) pStub->markPermanentlyErased();
        // Detached from the old database before addObject attaches it to the destination. The
        // source id was saved earlier, so the pair can still lead from the old id to the new one.
        pImpl->m_pDatabase = nullptr;
    }
    else
        pClone = newObjectLike(this);
    pDest->addObject(pClone.get());
    readClone(filer, pClone.get(), sourceId, isPrimary);
    filer.cloneQueued(sourceId, pClone.get());
    return pClone;
}

// Called on the clone. It finds the key the source had, adapts it for an xref, then either settles
// a clash with an existing entry or adds the clone to the dictionary. Owners other than
// dictionaries are refused.
void WzDbObject::appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping)
{
    auto* pDict = dynamic_cast<WzDbDictionary*>(pOwner);
    if (!pDict) throw WzError(eInvalidOwnerObject);
    WzDbObjectImpl* pImpl = requireReadOpen();
    removePersistentReactor(ownerId());
    if (pDict->hasObject(objectId())) return;

    // The source's key in its own owner dictionary.
    WzString key;
    WzDbObjectId sourceOwner;
    WzDbObjectPtr pSource;
    if (pair.m_key.openObject(pSource, WzDb::kForRead, true) == eOk && pSource)
    {
        sourceOwner = pSource->ownerId();
        WzDbObjectPtr pSourceOwner;
        // If the source or its owner does not open, or the owner is no dictionary, the key stays
        // empty and is treated as anonymous below.
        if (!sourceOwner.isNull() && sourceOwner.openObject(pSourceOwner, WzDb::kForRead, true) == eOk)
            if (auto* pSourceDict = dynamic_cast<WzDbDictionary*>(pSourceOwner.get()))
                key = pSourceDict->nameAt(pair.m_key);
    }
    pSource = nullptr;
    // A numbered key such as "*A12" is cut back to "*A", so the source's number is not carried
    // over. Anonymous keys skip both the xref renaming and the clash test.
    if (key.isEmpty() || isAnonymousKey(key)) key = WzString(u"*A");

    const WzDbObjectId xrefBlock = mapping.xrefBlockId();
    const int context = mapping.cloneContext();
    // Renaming applies only when the source's owner was not cloned itself; entries of a cloned
    // dictionary keep their keys.
    if (!isAnonymousKey(key) && !xrefBlock.isNull() && !alreadyCloned(mapping, sourceOwner))
    {
        WzString blockName;
        WzDbObjectPtr pBlock;
        if (xrefBlock.openObject(pBlock, WzDb::kForRead, true) == eOk)
            if (auto* pRecord = dynamic_cast<WzDbSymbolTableRecord*>(pBlock.get())) blockName = pRecord->getName();
        // With block "PLAN" and key "WALL", a block clone gives "PLAN$0$WALL", or "PLAN$1$WALL" if
        // that is taken. Other contexts give "PLAN|WALL", except kDcXrefInsert, which keeps
        // "WALL".
        if (context == WzDbIdMapping::kDcBlock)
        {
            // Every candidate is built from the entry's own key; the
            // dictionary's size bounds the search.
            const std::uint32_t limit = pDict->numEntries() + 1;
            WzString candidate;
            // With 3 entries the limit is 4, so n runs from 0 to 4: five different candidates
            // against at most three taken names.
            for (std::uint32_t n = 0; n <= limit; ++n)
            {
                candidate.format(u"%ls$%u$%ls", blockName.chars(), unsigned(n), key.chars());
                if (!pDict->has(candidate)) break;
            }
            key = candidate;
        }
        else if (context != WzDbIdMapping::kDcXrefInsert)
            key = blockName + WzString(u"|") + key;
    }

    WzDbObjectId existing;
    if (!isAnonymousKey(key) && pDict->getAt(key, existing) && !existing.isNull())
    {
        // On a clash the source maps to the id already in the dictionary, whichever object ends up
        // holding it.
        pair.m_value = existing;
        if (mapping.duplicateRecordMode() == WzDbIdMapping::kDrcReplace)
        {
            // The clone trades ids with the existing entry, so the dictionary's id now leads to
            // the clone. As setAt is not called on this path, the dictionary is added as a reactor
            // by hand.
            swapIdWith(existing, false, false);
            addPersistentReactor(pDict->objectId());
        }
        else
        {
            if (WzDbDatabase* pDest = mapping.destinationDatabase()) setOwnerId(pDest->objectId());
            // Tells that the value is an object that was there before. alreadyCloned still answers
            // true, because the value is not null.
            pair.m_bCloned = false;
        }
        mapping.assign(pair);
        return;
    }
    const WzDbObjectId ownerBefore = ownerId();
    pDict->setAt(key, this);
    // While the dictionary is itself a clone in progress, the entry is added but the clone keeps
    // the owner id it had before setAt.
    if (pDict->isCloneInProgress()) pImpl->setOwnerIdRaw(ownerBefore);
}
