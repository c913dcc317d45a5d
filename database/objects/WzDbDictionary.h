#pragma once
// Dictionaries: text keys mapped to object ids. The named-objects dictionary,
// every extension dictionary and the dictionaries under them are dictionaries.
// A dictionary owns its entries (it is their owner and persistent reactor).
//
// Items keep their index for as long as the dictionary is in memory: a
// removal leaves a hole (empty key, null id) and only the sorted index loses
// the position, so undo records can name items by index. Keys compare
// without regard to case (the runtime's ICU comparison).

#include <cstdint>
#include <vector>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzString.h"

struct WzDbDictItem
{
    WzString key;
    WzDbObjectId id;
};

class WzDbDictionaryImpl : public WzDbObjectImpl
{
public:
    enum : std::uint8_t
    {
        kTreatAsHard = 0x1,
        // Changed while no undo recorder was active; never cleared in memory.
        kChangedWithoutUndo = 0x2,
    };
    static constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;

    WzDbDictionaryImpl();

    // --- the key-sorted container ------------------------------------------
    // Sorts the index when items were appended out of order. The sort is
    // stable: of keys a file repeats, the one read first is found.
    void sortIfNeeded();
    // Lower-bound position of the key in the sorted index; found tells
    // whether the key stands there.
    std::uint32_t find(const WzString& key, bool& found);
    // The item of an index; 28 "Invalid index" out of range.
    WzDbDictItem& item(std::uint32_t index);
    const WzDbDictItem& item(std::uint32_t index) const;
    // The item index at a sorted position; 28 out of range.
    std::uint32_t indexAt(std::uint32_t position) const;
    // Appends an item and inserts its index at the sorted position.
    void insertItem(const WzString& key, const WzDbObjectId& id, std::uint32_t position);
    // Sorted position of the first live item holding the id; kNoPosition.
    std::uint32_t findById(const WzDbObjectId& id) const;
    bool renameKey(const WzString& oldKey, const WzString& newKey);
    // The readers' append: item and index at the end, no key check; the
    // sorted flag stays only for the first item.
    void appendUnchecked(const WzString& key, const WzDbObjectId& id);
    // A hole appended to the items only (undo and copy forms keep holes).
    void appendHole(const WzString& key);
    void clearItems();
    bool isHard() const noexcept { return (m_dictFlags & kTreatAsHard) != 0; }

    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // Save-time conversion for older versions (format 0 DWG).
    virtual void decomposeForSave(WzDbObject* pObject, int format, int version);

    bool m_bSorted = true;
    std::vector<WzDbDictItem> m_items;
    std::vector<std::uint32_t> m_sortedIndex;
    std::int32_t m_mergeStyle = 1;
    std::int32_t m_anonymousCounter = 0;
    std::uint8_t m_dictFlags = 0;
};

class WzDbDictionaryIterator;
using WzDbDictionaryIteratorPtr = WzSmartPtr<WzDbDictionaryIterator>;

class WzDbDictionary : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDictionary)

    // Opcodes of the dictionary's partial undo records.
    enum DictUndoOpcode : std::int16_t
    {
        kAddUndo = 0,     // key
        kReplaceUndo = 1, // key, old id
        kRemoveUndo = 2,  // key, id, item index, sorted position, items length
        kRenameUndo = 3,  // old key, new key
    };

    // A new empty dictionary, one reference owned by the result.
    static WzSmartPtr<WzDbDictionary> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // --- lookups (61 unless open) ---------------------------------------------
    // Null id and status 26 "Key not found" when missing.
    WzDbObjectId getAt(const WzString& key, WzResult* pStatus = nullptr) const;
    // The same with a found flag.
    bool getAt(const WzString& key, WzDbObjectId& id) const;
    bool has(const WzString& key) const;
    // The entry's object (not opened erased); null when missing or refused.
    WzDbObjectPtr openAt(const WzString& key, int mode) const;
    bool hasObject(const WzDbObjectId& id) const;
    // The key of the first item (insertion order) holding the id; empty when none.
    WzString nameAt(const WzDbObjectId& id) const;
    std::uint32_t numEntries() const;
    // Kind 0 key order, any other insertion order; erased entries skipped.
    WzDbDictionaryIteratorPtr newIterator(int kind = 0) const;

    // --- changes ---------------------------------------------------------------
    // Stores an object under a key ("*..." and the empty key become anonymous
    // keys). A different object under the key is erased. 24 for null, 138 for
    // a non-resident object into a dictionary without database.
    WzDbObjectId setAt(const WzString& key, WzDbObject* pObject);
    WzDbObjectId removeByKey(const WzString& key);
    // Removes the entry holding the id under exactly that key (letter case
    // included): a file may hold keys differing only in case, which a look-up
    // by key cannot tell apart. False when there is no such entry.
    bool removeEntry(const WzString& key, const WzDbObjectId& id);
    void removeById(const WzDbObjectId& id);
    // False for an empty new key, a missing old key or a taken new key.
    bool rename(const WzString& oldKey, const WzString& newKey);
    // "*..." becomes "*A<n>" with the next anonymous number; others pass.
    WzString expandAnonymousKey(const WzString& key);

    std::int32_t mergeStyle() const;
    // Any value; the audit repairs values outside 0..5.
    void setMergeStyle(std::int32_t style);
    bool isTreatElementsAsHard() const;
    void setTreatElementsAsHard(bool hard);
    // Empties the entries and the name index in place (the index is then
    // sorted); no write-open step: callers have run it.
    void resetEntries();

    // --- object hooks ------------------------------------------------------------
    void subClose() override;
    void onErase(const WzDbObject* pObject, bool erased) override;
    void applyPartialUndo(WzDbDwgFiler* pFiler, WzRxClass* pClass) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

    // Removes the entry at a sorted position (hole, index position dropped),
    // recording undo; the write-open step has run.
    void removeEntryAt(std::uint32_t position);

protected:
    explicit WzDbDictionary(WzDbDictionaryImpl* pImpl) noexcept;

private:
    void writeUndoHead(WzDbDwgFiler* pRecorder, std::int16_t opcode) const;
};

using WzDbDictionaryPtr = WzSmartPtr<WzDbDictionary>;

// Walks a dictionary in key order (kind 0) or insertion order, skipping
// erased entries. It holds a reference to its dictionary, so it stays usable
// when its creator lets the dictionary go first.
class WzDbDictionaryIterator : public WzRxIterator
{
    WZ_RX_DECLARE_MEMBERS(WzDbDictionaryIterator)

    bool done() const override;
    bool next() override;
    // The current entry's object opened for read.
    WzRxObjectPtr object() const override;
    WzString name() const;
    // Opened in the mode (never erased); null on failure.
    WzDbObjectPtr getObject(int mode) const;
    WzDbObjectId objectId() const;
    // The first position in this order holding the id, erased or not.
    bool seek(const WzDbObjectId& id);

protected:
    WzDbDictionaryIterator(const WzDbDictionary* pDict, bool keyOrder, bool skipErased);

private:
    template <class T, class I>
    friend class WzRxObjectImpl;
    friend class WzDbDictionary;
    std::uint32_t length() const;
    const WzDbDictItem& current() const;
    void skip();

    WzDbDictionaryPtr m_pDict;
    WzDbDictionaryImpl* m_pImpl;
    bool m_bKeyOrder;
    bool m_bSkipErased;
    std::uint32_t m_pos = 0;
};

// Whether the object is a dictionary (the answer) and whether it holds the id
// as an entry value (bHasId): the check of header variables that name
// dictionary entries.
bool wzDbDictionaryHasId(const WzDbObject* pObject, const WzDbObjectId& id, bool& bHasId);
