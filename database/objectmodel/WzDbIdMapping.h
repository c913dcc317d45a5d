#pragma once
// The mapping from source ids to their copies that cloning builds: the
// interface the clone steps and the reference translation use, and the
// mapping itself (WzDbIdMappingImpl) with its iterator.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/values/WzDbObjectId.h"

class WzDbDatabase;
class WzDbStub;

// A source id, its copy's id and the pair's flags.
struct WzDbIdPair
{
    WzDbObjectId m_key;
    WzDbObjectId m_value;
    bool m_bCloned = false;
    bool m_bPrimary = false;
    bool m_bOwnerXlated = false;
};

class WzDbIdMapping
{
public:
    // Why a clone is made (the values cloning code branches on).
    enum CloneContext : int
    {
        kDcCopy = 1,
        kDcExplode = 2,
        kDcBlock = 3,
        kDcXrefBind = 4,
        kDcSymTableMerge = 5,
        kDcInsert = 6,
        kDcWblock = 7,
        kDcObjects = 8,
        kDcXrefInsert = 9,
        kDcInsertCopy = 10,
        kDcWblkObjects = 11,
    };
    // How a record meets one of the same name in the destination.
    enum DuplicateRecordMode : int
    {
        kDrcNotApplicable = 0,
        kDrcIgnore = 1,
        kDrcReplace = 2,
        kDrcXrefMangleName = 3,
        kDrcMangleName = 4,
        kDrcUnmangleName = 5,
    };

    virtual ~WzDbIdMapping() = default;
    virtual WzDbDatabase* sourceDatabase() const = 0;
    virtual WzDbDatabase* destinationDatabase() const = 0;
    // Why the clone is made (1 and 2 map references even within one database).
    virtual int cloneContext() const = 0;
    // Fills the pair of pair.m_key; false when the key is not mapped.
    virtual bool lookup(WzDbIdPair& pair) const = 0;
    // Stores a pair under its key; a mapping that only answers look-ups
    // refuses with 4 "Not applicable".
    virtual void assign(const WzDbIdPair& pair);
    // The block of the external reference being bound or attached; null
    // otherwise.
    virtual WzDbObjectId xrefBlockId() const { return WzDbObjectId(); }
    // How records whose names clash are cloned (2: the clone merges into the
    // existing record).
    virtual int duplicateRecordMode() const { return kDrcNotApplicable; }
};

class WzDbIdMappingImpl;

// Walks the pairs of a mapping in the order their keys were first assigned.
class WzDbIdMappingIter
{
public:
    // Keys removed from the mapping are passed by.
    explicit WzDbIdMappingIter(const WzDbIdMappingImpl& mapping);
    bool done() const;
    // The pair at the position; false when done.
    bool entry(WzDbIdPair& pair) const;
    void next();

private:
    void skipRemoved();

    const WzDbIdMappingImpl& m_mapping;
    std::size_t m_position = 0;
};

class WzDbIdMappingImpl : public WzDbIdMapping
{
public:
    // Context 8 (objects), duplicate-record mode 1 (ignore), no databases.
    WzDbIdMappingImpl() = default;

    WzDbDatabase* sourceDatabase() const override { return m_pSource; }
    // The set destination, else the source.
    WzDbDatabase* destinationDatabase() const override { return m_pDestination ? m_pDestination : m_pSource; }
    int cloneContext() const override { return m_context; }
    bool lookup(WzDbIdPair& pair) const override;
    // 21 "Null object id" for a null key.
    void assign(const WzDbIdPair& pair) override;
    WzDbObjectId xrefBlockId() const override { return m_xrefBlockId; }
    int duplicateRecordMode() const override { return m_duplicateMode; }

    void setSourceDatabase(WzDbDatabase* pDb) noexcept { m_pSource = pDb; }
    void setDestinationDatabase(WzDbDatabase* pDb) noexcept { m_pDestination = pDb; }
    bool hasDestinationDatabase() const noexcept { return m_pDestination != nullptr; }
    void setCloneContext(int context) noexcept { m_context = context; }
    void setDuplicateRecordMode(int mode) noexcept { m_duplicateMode = mode; }
    void setXrefBlockId(const WzDbObjectId& id) noexcept { m_xrefBlockId = id; }

    std::unique_ptr<WzDbIdMappingIter> newIterator() const { return std::make_unique<WzDbIdMappingIter>(*this); }
    // The keys in the mapping (removed ones not counted).
    std::size_t size() const noexcept { return m_keys.size() - m_removed; }
    // A bind makes a key stand for its copy; the mapping remembers the keys
    // so redirected, and clearing makes them stand for themselves again (only
    // those stubs are touched: the key's own drawing must still be there).
    void redirectKey(const WzDbObjectId& key, const WzDbObjectId& value);
    void clearKeyRedirections() noexcept;
    // Forgets the key's pair (a redirected key stands for itself again; the
    // iterator passes it by); false when the key is not mapped.
    bool remove(const WzDbObjectId& key);

private:
    friend class WzDbIdMappingIter;
    struct Entry
    {
        WzDbObjectId m_value;
        bool m_bCloned = false;
        bool m_bPrimary = false;
        bool m_bOwnerXlated = false;
        // Cleared by remove; the key keeps its place in the order.
        bool m_bInMap = false;
    };

    WzDbDatabase* m_pSource = nullptr;
    WzDbDatabase* m_pDestination = nullptr;
    int m_context = kDcObjects;
    int m_duplicateMode = kDrcIgnore;
    WzDbObjectId m_xrefBlockId;
    std::vector<WzDbObjectId> m_keys;
    std::size_t m_removed = 0;
    std::vector<WzDbStub*> m_redirectedKeys;
    std::unordered_map<const WzDbStub*, Entry> m_entries;
};
