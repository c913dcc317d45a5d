/*
 * Keeps the per-context data of a drawing object in memory and moves it to and from the object's
 * extension dictionary. wzContextDataSet is the way in: it reads the storage on first use, and
 * from then on callers work on lists that are separate from the stored objects, so edits to the
 * data stay in memory until writeToExtensionDictionary stores them. remove and purge differ, as
 * they erase stored objects at once. writeToFiler and readFromFiler pass the same lists through a
 * DWG filer and must agree on the order of the fields. Once the set is marked read,
 * wzContextDataSet no longer reads the storage over the lists.
 */
#include "database/annotation/WzDbContextDataSet.h"

#include <set>

#include "database/annotation/WzDbObjectContextPE.h"
#include "database/annotation/WzDbScale.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/host/WzMutex.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxDictionary.h"

namespace
{
const WzString kManagerKey(u"AcDbContextDataManager");

// Restores the undo recording of the database when a scope ends.
class UndoPause
{
public:
    explicit UndoPause(WzDbDatabase* pDb) : m_pDb(pDb) { m_pDb->suspendUndoRecording(true); }
    ~UndoPause() { m_pDb->suspendUndoRecording(false); }
    UndoPause(const UndoPause&) = delete;
    UndoPause& operator=(const UndoPause&) = delete;

private:
    WzDbDatabase* m_pDb;
};

// The dictionary under the key, opened for write; made when missing.
// Another class there throws WzError_NotThatKindOfClass.
WzDbDictionaryPtr ensureSubDictionary(WzDbDictionary* pParent, const WzString& key)
{
    // An entry that is present but cannot be opened counts as missing: the new dictionary is put
    // under the same key. Erased objects are not opened here, so an erased dictionary is replaced
    // and not revived.
    WzDbObjectId id;
    if (pParent->getAt(key, id) && !id.isNull())
    {
        WzDbObjectPtr pObject;
        if (id.openObject(pObject, WzDb::kForWrite, false) == eOk) return checkedCast<WzDbDictionary>(pObject.get());
    }
    WzDbDictionaryPtr pNew = WzDbDictionary::createObject();
    pParent->setAt(key, pNew.get());
    return pNew;
}

// The stored context data of a built class, or null.
WzDbObjectContextDataPtr storedData(const WzDbObjectId& id, int mode, bool openErased)
{
    WzDbObjectPtr pObject;
    if (id.isNull() || id.openObject(pObject, mode, openErased) != eOk) return nullptr;
    return tryCast<WzDbObjectContextData>(pObject.get());
}

// The kind of data the object's class keeps for the collection; null when
// any kind is taken.
const WzRxClass* keptDataClass(const WzDbObject* pObject, const WzString& collectionName)
{
    const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(pObject);
    const WzDbObjectContextPEPtr pPE = tryCast<WzDbObjectContextPE>(pInterface.get());
    return pPE ? pPE->contextDataClass(collectionName) : nullptr;
}

bool isOfKind(const WzDbObjectContextData* pData, const WzRxClass* pKind)
{
    return !pKind || (pData->dynamicClass() && pData->dynamicClass()->isDerivedFrom(pKind));
}

// Erases a stored object (erased ones included); a failed open throws.
void eraseStored(const WzDbObjectId& id)
{
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite, true);
    if (!pObject->isErased()) pObject->erase(true);
}
} // namespace

// --- lists -----------------------------------------------------------------------------

WzDbObjectContextDataPtr WzDbContextDataList::defaultData() const
{
    for (const WzDbContextDataEntry& e : m_entries)
        if (e.m_pData && e.m_pData->isDefault()) return e.m_pData;
    return nullptr;
}

// Contexts are matched by id, not by pointer. Entries without data or without a context are
// skipped but still count as positions: with an empty entry at 0 and scales A and B at 1 and 2,
// asking for B gives 2, which can be used directly in m_entries.
int WzDbContextDataList::indexOf(const WzDbObjectId& contextId) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
    {
        const WzDbObjectContextData* pData = m_entries[i].m_pData.get();
        if (!pData) continue;
        const WzDbObjectContextPtr pContext = pData->context();
        if (pContext && pContext->contextId() == contextId) return int(i);
    }
    return -1;
}

bool WzDbContextDataList::hasContext(const WzDbObjectContext* pContext) const
{
    return pContext && indexOf(pContext->contextId()) != -1;
}

WzDbObjectContextDataPtr WzDbContextDataList::dataFor(const WzDbObjectContext* pContext) const
{
    const int i = pContext ? indexOf(pContext->contextId()) : -1;
    return i < 0 ? nullptr : m_entries[std::size_t(i)].m_pData;
}

WzResult WzDbContextDataList::setDefault(const WzDbObjectContext* pContext)
{
    // Checked before the loop, so an unknown context leaves the present default as it was.
    if (!hasContext(pContext)) return eKeyNotFound;
    const WzDbObjectId id = pContext->contextId();
    for (WzDbContextDataEntry& e : m_entries)
    {
        if (!e.m_pData) continue;
        // Entries without a context are never the default of a context.
        const WzDbObjectContextPtr pOwn = e.m_pData->context();
        e.m_pData->setIsDefault(pOwn && pOwn->contextId() == id);
    }
    return eOk;
}

WzResult WzDbContextDataList::remove(const WzDbObjectContext* pContext)
{
    const int i = pContext ? indexOf(pContext->contextId()) : -1;
    if (i < 0) return eKeyNotFound;
    WzDbContextDataEntry& e = m_entries[std::size_t(i)];
    // Read before the erase below, since e refers into the vector and is no longer valid after it.
    const bool wasDefault = e.m_pData && e.m_pData->isDefault();
    // The stored object goes first: if opening it throws, the entry is still in the list.
    if (!e.m_dataId.isErased()) eraseStored(e.m_dataId);
    m_entries.erase(m_entries.begin() + i);
    // With entries A (default), B and C, removing A makes B the default; removing C leaves A
    // alone.
    if (wasDefault && !m_entries.empty() && m_entries[0].m_pData) m_entries[0].m_pData->setIsDefault(true);
    return eOk;
}

void WzDbContextDataList::add(WzDbObjectContextData* pData)
{
    if (!pData) return;
    if (!dynamic_cast<WzDbObjectContextData*>(pData) || !hasProtocol<WzDbObjectContextData>(pData))
        throw WzError_NotThatKindOfClass(pData->dynamicClass(), WzDbObjectContextData::desc());
    // Data outside a database joins as the object itself, so caller and list share it, and its
    // entry starts with a null id.
    if (!pData->isDatabaseResident())
    {
        m_entries.push_back({WzDbObjectId(), WzDbObjectContextDataPtr(pData)});
        return;
    }
    const WzDbObjectContextPtr pContext = pData->context();
    if (!pContext) return;
    // The list gets a clone, so edits through it do not reach the stored object until
    // writeToExtensionDictionary copies them back.
    const WzDbObjectContextDataPtr pCopy = checkedCast<WzDbObjectContextData>(pData->cloneObject().get());
    if (!pCopy) throw WzError_NotThatKindOfClass(pData->dynamicClass(), WzDbObjectContextData::desc());
    pCopy->setContext(pContext.get());
    m_entries.push_back({pData->objectId(), pCopy});
}

void WzDbContextDataList::purge(bool all)
{
    if (all)
    {
        for (const WzDbContextDataEntry& e : m_entries)
            if (!e.m_dataId.isNull()) eraseStored(e.m_dataId);
        m_entries.clear();
        return;
    }
    // The loop runs on after a match, so the last default wins: with flags at 1 and 3, entry 3 is
    // kept. Without a default, keep stays -1 and the list ends up empty.
    int keep = -1;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].m_pData && m_entries[i].m_pData->isDefault()) keep = int(i);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (int(i) != keep && !m_entries[i].m_dataId.isNull()) eraseStored(m_entries[i].m_dataId);
    if (keep < 0)
    {
        m_entries.clear();
        return;
    }
    WzDbContextDataEntry kept = m_entries[std::size_t(keep)];
    m_entries.clear();
    m_entries.push_back(kept);
}

// --- the set ---------------------------------------------------------------------------------

WzDbContextDataList* WzDbContextDataSet::findCollection(const WzString& name) const
{
    const auto found = m_collections.find(name);
    return found == m_collections.end() ? nullptr : found->second.get();
}

WzResult WzDbContextDataSet::addCollection(std::unique_ptr<WzDbContextDataList> pList)
{
    if (!pList) return eInvalidInput;
    // A copy, not a reference: collectionName refers into the list, which is moved into the map
    // below.
    const WzString name = pList->collectionName();
    if (m_collections.count(name)) return eDuplicateKey;
    m_collections.emplace(name, std::move(pList));
    return eOk;
}

// Needs an object in a database. Afterwards each list has the id of its dictionary, which
// writeToExtensionDictionary relies on.
void WzDbContextDataSet::prepareStorage(WzDbObject* pObject)
{
    pObject->ensureExtensionDictionary();
    const WzDbDictionaryPtr pExt =
        checkedCast<WzDbDictionary>(pObject->extensionDictionary().openOrThrow(WzDb::kForWrite).get());
    const WzDbDictionaryPtr pManager = ensureSubDictionary(pExt.get(), kManagerKey);
    m_managerDictionaryId = pManager->objectId();
    for (auto& [name, pList] : m_collections)
    {
        const WzDbDictionaryPtr pCollection = ensureSubDictionary(pManager.get(), name);
        pList->setDictionaryId(pCollection->objectId());
        for (std::size_t i = 0; i < pList->size(); ++i)
        {
            WzDbContextDataEntry& e = pList->entry(i);
            if (e.m_dataId.isNull()) continue;
            WzDbObjectPtr pStored;
            // Such an id is dropped so that the write stores a new object. The owner test matters
            // for ids that belong to another object's storage: without it, two drawing objects
            // would write into one stored object.
            if (e.m_dataId.openObject(pStored, WzDb::kForWrite, true) != eOk || pStored->isErased() ||
                pStored->ownerId() != pCollection->objectId())
                e.m_dataId = WzDbObjectId();
        }
    }
}

WzResult WzDbContextDataSet::writeToExtensionDictionary(WzDbObject* pObject)
{
    WzDbDatabase* pDb = pObject ? pObject->database() : nullptr;
    if (!pDb) return eObjectNotInDatabase;
    const UndoPause pause(pDb);
    // Set before any dictionary is opened: a request for this set during the write would otherwise
    // read the storage and clear the lists about to be stored.
    m_bRead = true;
    // An empty set never creates an extension dictionary; it only takes the manager entry out of
    // one that exists.
    if (m_collections.empty())
    {
        const WzDbObjectId extId = pObject->extensionDictionary();
        if (!extId.isNull() && !extId.isErased())
        {
            const WzDbDictionaryPtr pExt = checkedCast<WzDbDictionary>(extId.openOrThrow(WzDb::kForWrite).get());
            if (pExt->has(kManagerKey)) pExt->removeByKey(kManagerKey);
        }
        m_managerDictionaryId = WzDbObjectId();
        return eOk;
    }
    prepareStorage(pObject);
    for (auto& [name, pList] : m_collections)
    {
        const WzDbDictionaryPtr pCollection =
            checkedCast<WzDbDictionary>(pList->dictionaryId().openOrThrow(WzDb::kForWrite).get());
        // The ids are gathered before the entries are stored, so the dictionary is not changed
        // under a running iterator. With A, B and C stored and entries for A and a new D, A is
        // updated, D is added, and B and C remain here for the erase step.
        std::set<WzDbObjectId> leftOver;
        for (WzDbDictionaryIteratorPtr it = pCollection->newIterator(1); !it->done(); it->next())
            leftOver.insert(it->objectId());
        const WzRxClass* pKind = keptDataClass(pObject, name);
        for (std::size_t i = 0; i < pList->size(); ++i)
        {
            WzDbContextDataEntry& e = pList->entry(i);
            if (!e.m_pData) continue;
            WzDbObjectPtr pStored;
            // Fields are copied in place only between objects of the same class, which keeps the
            // stored id unchanged.
            if (!e.m_dataId.isNull() && e.m_dataId.openObject(pStored, WzDb::kForWrite, false) == eOk &&
                pStored->dynamicClass() == e.m_pData->dynamicClass())
            {
                pStored->copyContentsFrom(e.m_pData.get());
                leftOver.erase(e.m_dataId);
                continue;
            }
            // Lets go of an object of another class, if one was opened. Its id remains in
            // leftOver, so the last loop can erase it.
            pStored = nullptr;
            const WzRxObjectPtr pCopy = e.m_pData->cloneObject();
            const WzDbObjectPtr pCopyObject = checkedCast<WzDbObject>(pCopy.get());
            if (!pCopyObject) throw WzError_NotThatKindOfClass(e.m_pData->dynamicClass(), WzDbObject::desc());
            // The returned id is kept in the entry, so the next write updates this object and does
            // not add a second one.
            e.m_dataId = pCollection->setAt(WzString(u"*"), pCopyObject.get());
            leftOver.erase(e.m_dataId);
        }
        // Stored context data no entry holds goes; objects of classes that
        // are not built (their data cannot be read back) stay.
        for (const WzDbObjectId& id : leftOver)
        {
            // Data of another kind than the object's were never in the set:
            // they stay as they were read.
            const WzDbObjectContextDataPtr pStored = storedData(id, WzDb::kForRead, false);
            if (!pStored || !isOfKind(pStored.get(), pKind)) continue;
            pCollection->removeById(id);
            eraseStored(id);
        }
    }
    return eOk;
}

void WzDbContextDataSet::readFromExtensionDictionary(const WzDbObject* pObject)
{
    // Read once, also when it fails part way; marked read when it ends.
    struct Reading
    {
        WzDbContextDataSet& set;
        explicit Reading(WzDbContextDataSet& s) : set(s) { set.m_bReading = true; }
        ~Reading()
        {
            // Runs on the early returns and on a throw alike. The reading flag goes off before the
            // set is marked read, since setRead is what lets other threads use the lists without
            // the lock.
            set.m_bReading = false;
            set.setRead();
        }
    } reading(*this);
    const WzDbObjectId extId = pObject->extensionDictionary();
    WzDbObjectPtr pExtObject;
    if (extId.isNull() || extId.openObject(pExtObject, WzDb::kForRead, false) != eOk) return;
    const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(pExtObject.get());
    if (!pExt) return;
    WzDbObjectId managerId;
    pExt->getAt(kManagerKey, managerId);
    m_managerDictionaryId = managerId;
    WzDbObjectPtr pManagerObject;
    if (managerId.isNull() || managerId.openObject(pManagerObject, WzDb::kForRead, false) != eOk) return;
    const WzDbDictionaryPtr pManager = checkedCast<WzDbDictionary>(pManagerObject.get());
    // The contexts of the stored data are looked up in the collections.
    if (WzDbDatabase* pDb = pObject->database()) syncScaleCollections(pDb->scaleListDictionaryId(false));
    for (WzDbDictionaryIteratorPtr it = pManager->newIterator(1); !it->done(); it->next())
    {
        const WzString name = it->name();
        // A list that is already in the set is emptied and refilled, not replaced, so pointers to
        // it from findCollection stay valid.
        WzDbContextDataList* pList = findCollection(name);
        if (pList)
            pList->clear();
        else
        {
            auto pNew = std::make_unique<WzDbContextDataList>(name);
            pList = pNew.get();
            m_collections.emplace(name, std::move(pNew));
        }
        pList->setDictionaryId(it->objectId());
        const WzDbDictionaryPtr pCollection =
            checkedCast<WzDbDictionary>(it->objectId().openOrThrow(WzDb::kForRead).get());
        const WzRxClass* pKind = keptDataClass(pObject, name);
        for (WzDbDictionaryIteratorPtr entry = pCollection->newIterator(1); !entry->done(); entry->next())
        {
            const WzDbObjectContextDataPtr pData = storedData(entry->objectId(), WzDb::kForRead, false);
            // Data of classes not built, data of another kind than the
            // object's class keeps, and data whose scale is unknown, stay
            // stored and out of the list.
            if (pData && isOfKind(pData.get(), pKind) && pData->context()) pList->add(pData.get());
        }
    }
}

WzResult WzDbContextDataSet::writeToFiler(WzDbDwgFiler* pFiler) const
{
    pFiler->writeHardPointerId(m_managerDictionaryId);
    pFiler->writeInt32(std::int32_t(m_collections.size()));
    WzDbDatabase* pDb = pFiler->database();
    const WzDbObjectContextManagerPtr pManager = pDb ? pDb->objectContextManager() : nullptr;
    for (const auto& [name, pList] : m_collections)
    {
        // A list whose collection the database does not know is filed as an empty one with a null
        // dictionary id, so the number of lists still matches the count above.
        if (pManager && !pManager->contextCollection(name))
        {
            pFiler->writeString(WzString(kWzAnnotationScalesCollection));
            pFiler->writeHardPointerId(WzDbObjectId());
            pFiler->writeInt32(0);
            continue;
        }
        pFiler->writeString(name);
        pFiler->writeHardPointerId(pList->dictionaryId());
        // Entries without data are not written, so they must not be counted: of three entries with
        // one empty, 2 is written. The reader takes exactly this many, and a wrong count would
        // shift everything after it.
        std::int32_t count = 0;
        for (std::size_t i = 0; i < pList->size(); ++i) count += pList->entry(i).m_pData ? 1 : 0;
        pFiler->writeInt32(count);
        for (std::size_t i = 0; i < pList->size(); ++i)
        {
            const WzDbContextDataEntry& e = pList->entry(i);
            if (!e.m_pData) continue;
            pFiler->writeHardPointerId(e.m_dataId);
            pFiler->writeString(e.m_pData->dynamicClass()->className());
            e.m_pData->writeDwgFields(pFiler);
        }
    }
    return eOk;
}

WzResult WzDbContextDataSet::readFromFiler(WzDbObject*, WzDbDwgFiler* pFiler)
{
    const bool dropIds = pFiler->kind() == WzDbFiler::CopyFiler;
    // The id is read even when it is dropped, because the stream has to advance past it. In a copy
    // the ids would name the storage of the source object.
    auto readId = [&] {
        const WzDbObjectId id = pFiler->readHardPointerId();
        return dropIds ? WzDbObjectId() : id;
    };
    // The old lists go and the set is marked read first, so the storage is not read over the filed
    // data. A throw further on leaves the lists completed so far.
    m_collections.clear();
    setRead();
    m_managerDictionaryId = readId();
    const std::int32_t lists = pFiler->readInt32();
    WzRxDictionary* pClasses = rxClassDictionaryPointer();
    for (std::int32_t l = 0; l < lists; ++l)
    {
        auto pList = std::make_unique<WzDbContextDataList>(pFiler->readString());
        pList->setDictionaryId(readId());
        const std::int32_t entries = pFiler->readInt32();
        // The counts are not trusted for memory: the entries grow as they
        // are read, and a short stream fails the reads first.
        for (std::int32_t n = 0; n < entries; ++n)
        {
            const WzDbObjectId dataId = readId();
            const WzString className = pFiler->readString();
            // The class must be registered under the filed name; an unknown name stops the read,
            // since nothing tells how long its fields are.
            const WzRxObjectPtr pEntry = pClasses ? pClasses->getAt(className) : nullptr;
            auto* pClass = dynamic_cast<WzRxClass*>(pEntry.get());
            if (!pClass || !pClass->isDerivedFrom(WzDbObjectContextData::desc()))
                throw WzError_NotThatKindOfClass(pClass, WzDbObjectContextData::desc());
            const WzRxObjectPtr pObject = pClass->createObject();
            const WzDbObjectContextDataPtr pData = checkedCast<WzDbObjectContextData>(pObject.get());
            if (!pData) throw WzError_NotThatKindOfClass(pClass, WzDbObjectContextData::desc());
            const WzResult result = pData->readDwgFields(pFiler);
            if (result != eOk) throw WzError(result);
            // The new object is in no database, so add appends it as it is with a null id; the
            // filed id is put into that last entry afterwards.
            pList->add(pData.get());
            pList->entry(pList->size() - 1).m_dataId = dataId;
        }
        const WzString name = pList->collectionName();
        m_collections[name] = std::move(pList);
    }
    return eOk;
}

WzDbContextDataSet* wzContextDataSet(const WzDbObject* pObject)
{
    if (!pObject) return nullptr;
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
    WzDbContextDataSet* pSet = pImpl ? pImpl->objectContextData() : nullptr;
    // The common case, answered without the lock: the read flag is loaded with acquire order, so
    // the filled lists are visible.
    if (!pSet || pSet->isRead()) return pSet;
    // Without a database, or while the file is read, the set is returned unread and unmarked, so a
    // later call still reads the storage.
    WzDbDatabase* pDb = pObject->database();
    // While the file is read the storage may not be there yet.
    if (!pDb || pDb->impl()->isReadingFile()) return pSet;
    // Workers drawing one object (an insert nested in several blocks) ask
    // for its set at once: one reads the storage while the others wait.
    static WzMutexAux s_readLock;
    const WzMutexGuard hold(s_readLock);
    // Checked again under the lock, as another thread may have finished the read meanwhile. The
    // second test catches this same thread coming back while it opens objects; starting again
    // would recurse and clear the half-filled lists.
    if (pSet->isRead() || pSet->isBeingRead()) return pSet;
    try
    {
        pSet->readFromExtensionDictionary(pObject);
    }
    catch (const WzError& e)
    {
        // Storage of the wrong shape (a damaged file): the object keeps no
        // data and draws with its own properties; the host hears of it.
        pSet->setRead();
        if (WzDbHostAppServices* pServices = pDb->impl()->m_pAppServices) pServices->warning(nullptr, e.description());
    }
    return pSet;
}
