#pragma once
// The per-object holder of context data: one list per collection name, each
// entry an in-memory copy of a context-data object and the id where it is
// stored (in the object's extension dictionary under
// "AcDbContextDataManager", one dictionary per collection). Moving the set
// between memory and that storage, and its compact form in the DWG filers
// that copy objects in memory.

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "database/annotation/WzDbObjectContextData.h"

class WzDbDwgFiler;

struct WzDbContextDataEntry
{
    WzDbObjectId m_dataId;
    WzDbObjectContextDataPtr m_pData;
};

class WzDbContextDataList
{
public:
    explicit WzDbContextDataList(const WzString& collectionName) : m_collectionName(collectionName) {}

    const WzString& collectionName() const noexcept { return m_collectionName; }
    WzDbObjectId dictionaryId() const noexcept { return m_dictionaryId; }
    void setDictionaryId(const WzDbObjectId& id) noexcept { m_dictionaryId = id; }
    std::size_t size() const noexcept { return m_entries.size(); }
    bool isEmpty() const noexcept { return m_entries.empty(); }
    WzDbContextDataEntry& entry(std::size_t i) { return m_entries[i]; }
    const WzDbContextDataEntry& entry(std::size_t i) const { return m_entries[i]; }

    // The data of the first entry flagged default, or null.
    WzDbObjectContextDataPtr defaultData() const;
    // The first entry whose data's context has that id; -1 when none.
    int indexOf(const WzDbObjectId& contextId) const;
    bool hasContext(const WzDbObjectContext* pContext) const;
    WzDbObjectContextDataPtr dataFor(const WzDbObjectContext* pContext) const;
    // 26 without an entry for the context; otherwise the default flag goes
    // to the entries of that context, off for the others.
    WzResult setDefault(const WzDbObjectContext* pContext);
    // 26 without an entry. The stored object of the entry is erased; a removed
    // default passes the flag to the first remaining entry.
    WzResult remove(const WzDbObjectContext* pContext);
    // Appends: stored data as a copy keyed by its id (data without context
    // adds nothing); other data as it is. Data of another class throws
    // WzError_NotThatKindOfClass.
    void add(WzDbObjectContextData* pData);
    // all: every stored object erased, every entry gone; otherwise only the
    // (last) default entry stays, at index 0.
    void purge(bool all);
    // Drops every entry without touching stored objects.
    void clear() { m_entries.clear(); }

private:
    std::vector<WzDbContextDataEntry> m_entries;
    WzString m_collectionName;
    WzDbObjectId m_dictionaryId;
};

class WzDbContextDataIterator
{
public:
    explicit WzDbContextDataIterator(const WzDbContextDataList* pList) : m_pList(pList) {}
    bool done() const { return !m_pList || m_index >= m_pList->size(); }
    bool next()
    {
        if (done()) return false;
        ++m_index;
        return !done();
    }
    WzDbObjectContextDataPtr contextData() const { return done() ? nullptr : m_pList->entry(m_index).m_pData; }

private:
    const WzDbContextDataList* m_pList;
    std::size_t m_index = 0;
};

class WzDbContextDataSet
{
public:
    WzDbContextDataSet() = default;
    WzDbContextDataSet(const WzDbContextDataSet&) = delete;
    WzDbContextDataSet& operator=(const WzDbContextDataSet&) = delete;

    WzDbContextDataList* findCollection(const WzString& name) const;
    // Takes the list; 27 (and the list is dropped) when its name is present.
    WzResult addCollection(std::unique_ptr<WzDbContextDataList> pList);
    bool isEmpty() const noexcept { return m_collections.empty(); }
    std::size_t collectionCount() const noexcept { return m_collections.size(); }
    WzDbObjectId managerDictionaryId() const noexcept { return m_managerDictionaryId; }

    // Builds the manager and collection dictionaries in the object's
    // extension dictionary and drops stored ids that no longer hold there.
    void prepareStorage(WzDbObject* pObject);
    // Stores every entry (in place while the class matches), erases stored
    // context data no entry holds; an empty set removes the manager entry.
    // 138 for an object outside a database.
    WzResult writeToExtensionDictionary(WzDbObject* pObject);
    // Fills the lists from the storage. Only data of a built context-data
    // class whose context is known joins a list; other entries stay where
    // they are.
    void readFromExtensionDictionary(const WzDbObject* pObject);
    // The filer form (every kind but the file filer): ids, then per list its
    // name, dictionary and entries (id, class name, the data's fields).
    WzResult writeToFiler(WzDbDwgFiler* pFiler) const;
    // A copy filer's ids are dropped. A class name that names no context-data
    // class throws WzError_NotThatKindOfClass.
    WzResult readFromFiler(WzDbObject* pEntity, WzDbDwgFiler* pFiler);

    // Whether the storage has been read since the object came from a file
    // (set once the lists are filled: other threads may then read them).
    bool isRead() const noexcept { return m_bRead.load(std::memory_order_acquire); }
    void setRead() noexcept { m_bRead.store(true, std::memory_order_release); }
    // Whether this thread fills the lists now (what it opens meanwhile may
    // ask for the set again).
    bool isBeingRead() const noexcept { return m_bReading; }

private:
    std::map<WzString, std::unique_ptr<WzDbContextDataList>, WzContextNameLess> m_collections;
    WzDbObjectId m_managerDictionaryId;
    std::atomic<bool> m_bRead{false};
    bool m_bReading = false;

public:
    using Map = decltype(m_collections);
    const Map& collections() const noexcept { return m_collections; }
};

// The set of an object (null for objects that keep none); an object read
// from a file reads its storage on first use.
WzDbContextDataSet* wzContextDataSet(const WzDbObject* pObject);
