#pragma once
// Implementation records of symbol tables and their records. A table keeps
// its record ids in the order they were added and a separate index of
// positions that is brought into name order only when a lookup needs it.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "database/dimensions/WzDimensionInfo.h"
#include "gi/WzGiLinetypeTraits.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/objects/WzArray.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/text/WzString.h"

class WzDbIdMapping;
class WzDbSymbolTable;
class WzDbSymbolTableRecord;
struct WzDbIdPair;
class WzRxClass;

// Names a table answered lately with the live record found for each: the
// loaders ask for the same few layer and linetype names once per entity, and
// each full look-up opens several records. A hit stands only while the table
// holds as many entries as when it was kept and the record is live and still
// bears exactly that name (renamed or erased records fall out by themselves);
// anything else is looked up again. A copy starts empty; one lock keeps
// threads that look names up at once apart.
class WzDbSymbolNameCache
{
public:
    WzDbSymbolNameCache() = default;
    WzDbSymbolNameCache(const WzDbSymbolNameCache&) noexcept {}
    WzDbSymbolNameCache& operator=(const WzDbSymbolNameCache&) noexcept
    {
        clear();
        return *this;
    }
    // The id kept for the name while the table counts are those given (null
    // when none is kept; the caller checks that it still holds).
    WzDbObjectId find(const WzString& name, std::uint32_t entries, std::uint32_t indexed);
    void keep(const WzString& name, const WzDbObjectId& id, std::uint32_t entries, std::uint32_t indexed);
    void clear() noexcept;

private:
    struct Slot
    {
        WzString name;
        WzDbObjectId id;
    };
    static constexpr std::size_t kSlots = 32;
    static std::size_t slotOf(const WzString& name) noexcept;

    std::mutex m_lock;
    std::unique_ptr<std::array<Slot, kSlots>> m_pSlots;
    std::uint32_t m_entries = 0;
    std::uint32_t m_indexed = 0;
};

class WzDbSymbolTableImpl : public WzDbObjectImpl
{
public:
    WzDbSymbolTableImpl() = default;
    ~WzDbSymbolTableImpl() override = default;

    // Brings the index into name order (case ignored) when it is not sorted;
    // each record's name is read once. A position outside the record ids
    // throws WzError_InvalidIndex and leaves the index unsorted.
    virtual void sortIndex();
    bool isSorted() const noexcept { return m_bSorted; }
    // The 16-bit entry forms: an entry number is taken with its sign, and any
    // number outside the ids (or beyond 32,767) throws WzError_InvalidIndex;
    // indexOfId/indexOfName answer -1 when there is no such entry or when its
    // number does not fit in 16 bits (so it never names another record).
    virtual WzDbObjectId idAt(std::int16_t entry) const;
    virtual std::int16_t indexOfId(const WzDbObjectId& id) const;
    virtual WzString nameAt(std::int16_t entry) const;
    virtual std::int16_t indexOfName(const WzString& name);
    // Whether names must be unique (for the record, or for the table when null).
    virtual bool needsUniqueName(const WzDbSymbolTableRecord* pRecord) const;
    virtual bool isValidRecordClass(const WzRxClass* pClass) const;
    // The table name of DXF group 2.
    virtual const char16_t* tableName() const;

    // Lookup by name: whether a record was found and, in *pPosition, the index
    // position of the found element or of the place where the name belongs.
    bool findName(const WzString& name, std::uint32_t* pPosition, bool getErased);
    // The live record findName answers for the name (null for none), through
    // the cache of names answered before.
    WzDbObjectId liveRecordOfName(const WzString& name);
    // Whether a live record other than the one given bears the name (names
    // compared without regard to case, as every look-up compares them).
    bool hasOtherLiveRecordOfName(const WzString& name, const WzDbObjectId& except);
    // Appends the id and inserts its entry number in the index before position.
    std::uint32_t insertEntry(const WzDbObjectId& id, std::uint32_t position);
    // The index position of the element referring to id; false when none.
    bool findId(const WzDbObjectId& id, std::uint32_t* pPosition) const;
    // Moves the record's index element from oldName to newName: 0 (the name is
    // stored), 26 when the record is not indexed under oldName, 104 when a live
    // record holds newName (*pHolder tells which; the index is unchanged).
    WzResult renameEntry(const WzString& oldName, const WzString& newName, const WzDbObjectId& id,
                         WzDbObjectId* pHolder = nullptr);
    // Makes the record entry 0 (the one there takes its place).
    void moveToFront(const WzDbObjectId& id);
    // Entries of another database become null and leave the index.
    void removeEntriesOfDatabase(const WzDbObjectId& tableId, const WzDbDatabase* pOtherDatabase);
    // Entry becomes null and its index element goes.
    void clearEntry(std::uint32_t entry);
    // The 32-bit entry number of id, or -1.
    std::int64_t entryOf(const WzDbObjectId& id) const;

    // The add of Algorithms of the base table (kinds that add differently
    // override it; the interface's add calls it).
    virtual WzDbObjectId addRecord(WzDbSymbolTable* pTable, WzDbSymbolTableRecord* pRecord);
    // Fields a kind files after the base table's (DWG and DXF).
    virtual WzResult readDwgKindFields(WzDbSymbolTable* pTable, WzDbDwgFiler* pFiler);
    virtual void writeDwgKindFields(const WzDbSymbolTable* pTable, WzDbDwgFiler* pFiler) const;
    virtual void readDxfKindFields(WzDbSymbolTable* pTable, WzDbDxfFiler* pFiler);
    virtual void writeDxfKindFields(const WzDbSymbolTable* pTable, WzDbDxfFiler* pFiler) const;

    // Table audit: entries (repeats, non-records), the records' own checks,
    // then duplicate names.
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // Saving for an older version: every live record of the table's
    // database converts itself (one step of the conversion meter each).
    virtual void decomposeForSave(WzDbObject* pTable, int format, int version);
    // After loading: every live record converts itself, unless a file is
    // still being read into the database.
    void restoreAfterLoad(WzDbObject* pTable, int format, int version) override;
    // Before saving to release 14 and older: the xref blocks of dependent
    // records with long names are marked and listed.
    void collectLongNames(const WzDbObject* pTable, WzDbObjectIdArray& flaggedBlocks) const;

    // Dictionary part: the record ids in the order added, and the index.
    bool m_bSorted = true;
    WzDbObjectIdArray m_recordIds;
    WzArray<std::uint32_t> m_sortedIndex;
    WzDbSymbolNameCache m_nameCache;
};

// The iterator's state over a table's live entry list.
class WzDbSymbolTableIteratorImpl
{
public:
    explicit WzDbSymbolTableIteratorImpl(const WzDbSymbolTableImpl* pTable) noexcept : m_pTable(pTable) {}
    virtual ~WzDbSymbolTableIteratorImpl() = default;

    virtual void start(bool atBeginning, bool skipErased);
    virtual bool done() const;
    virtual WzDbObjectId getRecordId() const;
    virtual void step(bool forward, bool skipErased);
    virtual bool seek(const WzDbObjectId& id);

    const WzDbObjectIdArray& entries() const noexcept { return m_pTable->m_recordIds; }
    // Passes erased (and null) entries in the direction while inside.
    void passErased(int direction);
    // One move (+1 or -1); whether the position is then inside.
    bool move(int direction);

    const WzDbSymbolTableImpl* m_pTable;
    std::uint32_t m_position = 0;
    std::int32_t m_direction = 1;
    bool m_skipErased = true;
};

class WzDbBlockTableImpl : public WzDbSymbolTableImpl
{
public:
    const char16_t* tableName() const override;
    bool isValidRecordClass(const WzRxClass* pClass) const override;
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // Release 12 DXF names the spaces "$MODEL_SPACE" and "$PAPER_SPACE" (a
    // record already so named goes); then the records convert.
    void decomposeForSave(WzDbObject* pTable, int format, int version) override;
    // Kept outside the entries.
    WzDbObjectId m_modelSpaceId;
    WzDbObjectId m_paperSpaceId;
};

class WzDbDimStyleTableImpl : public WzDbSymbolTableImpl
{
public:
    const char16_t* tableName() const override;
    bool isValidRecordClass(const WzRxClass* pClass) const override;
    WzDbObjectId addRecord(WzDbSymbolTable* pTable, WzDbSymbolTableRecord* pRecord) override;
    WzResult readDwgKindFields(WzDbSymbolTable* pTable, WzDbDwgFiler* pFiler) override;
    void writeDwgKindFields(const WzDbSymbolTable* pTable, WzDbDwgFiler* pFiler) const override;
    void readDxfKindFields(WzDbSymbolTable* pTable, WzDbDxfFiler* pFiler) override;
    void writeDxfKindFields(const WzDbSymbolTable* pTable, WzDbDxfFiler* pFiler) const override;
    // The style id list of version 22 files (DXF 71/340).
    WzDbObjectIdArray m_styleIds;
};

class WzDbRegAppTableImpl : public WzDbSymbolTableImpl
{
public:
    const char16_t* tableName() const override;
    bool isValidRecordClass(const WzRxClass* pClass) const override;
};

class WzDbUCSTableImpl : public WzDbSymbolTableImpl
{
public:
    const char16_t* tableName() const override;
    bool isValidRecordClass(const WzRxClass* pClass) const override;
};

// The viewport-entity-header table takes any record; several records share
// the empty name. The second record added is named "1"; others are appended
// unchecked.
class WzDbVXTableImpl : public WzDbSymbolTableImpl
{
public:
    WzDbObjectId addRecord(WzDbSymbolTable* pTable, WzDbSymbolTableRecord* pRecord) override;
};

// Shape-file styles are kept by entry only: no name checks, no index element.
class WzDbTextStyleTableImpl : public WzDbSymbolTableImpl
{
public:
    const char16_t* tableName() const override;
    bool isValidRecordClass(const WzRxClass* pClass) const override;
    bool needsUniqueName(const WzDbSymbolTableRecord* pRecord) const override;
    WzDbObjectId addRecord(WzDbSymbolTable* pTable, WzDbSymbolTableRecord* pRecord) override;
};

class WzDbViewportTableImpl : public WzDbSymbolTableImpl
{
public:
    const char16_t* tableName() const override;
    // Several viewports share a name ("*Active").
    bool needsUniqueName(const WzDbSymbolTableRecord*) const override { return false; }
    // Viewport records only; the name must not be empty; a new record goes
    // before records of the same name in the index.
    WzDbObjectId addRecord(WzDbSymbolTable* pTable, WzDbSymbolTableRecord* pRecord) override;
    // Takes back the 2007 fields older files keep under the records' corner keys.
    void restoreAfterLoad(WzDbObject* pTable, int format, int version) override;
    // The records' conversions, then their fields kept under the records'
    // corner keys for version codes 21 to 25.
    void decomposeForSave(WzDbObject* pTable, int format, int version) override;
    WzDbObjectIdArray m_items;
};

class WzDbViewTableImpl : public WzDbSymbolTableImpl
{
public:
    const char16_t* tableName() const override;
    WzDbObjectIdArray m_items;
};

class WzDbLayerTableImpl : public WzDbSymbolTableImpl
{
public:
    const char16_t* tableName() const override;
    bool isValidRecordClass(const WzRxClass* pClass) const override;
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
};

// ByLayer and ByBlock are kept in places of their own, outside the entries
// and the index; 0x7FFF and 0x7FFE are their entry numbers.
class WzDbLinetypeTableImpl : public WzDbSymbolTableImpl
{
public:
    static constexpr std::int16_t kByLayerEntry = 0x7FFF;
    static constexpr std::int16_t kByBlockEntry = 0x7FFE;

    const char16_t* tableName() const override;
    bool isValidRecordClass(const WzRxClass* pClass) const override;
    WzDbObjectId idAt(std::int16_t entry) const override;
    std::int16_t indexOfId(const WzDbObjectId& id) const override;
    WzString nameAt(std::int16_t entry) const override;
    std::int16_t indexOfName(const WzString& name) override;
    WzDbObjectId addRecord(WzDbSymbolTable* pTable, WzDbSymbolTableRecord* pRecord) override;
    WzResult readDwgKindFields(WzDbSymbolTable* pTable, WzDbDwgFiler* pFiler) override;
    void writeDwgKindFields(const WzDbSymbolTable* pTable, WzDbDwgFiler* pFiler) const override;
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    WzDbObjectId m_byLayerId;
    WzDbObjectId m_byBlockId;
};

// The linetype table's walk: ByBlock, ByLayer, then the entries.
class WzDbLinetypeTableIteratorImpl : public WzDbSymbolTableIteratorImpl
{
public:
    explicit WzDbLinetypeTableIteratorImpl(const WzDbLinetypeTableImpl* pTable) noexcept
        : WzDbSymbolTableIteratorImpl(pTable), m_pLinetypes(pTable)
    {
    }
    void start(bool atBeginning, bool skipErased) override;
    bool done() const override;
    WzDbObjectId getRecordId() const override;
    void step(bool forward, bool skipErased) override;
    bool seek(const WzDbObjectId& id) override;

    std::int32_t m_state = 0;  // 0 ByBlock, 1 ByLayer, 2 entries, 3 before the beginning
    bool m_bFromBeginning = true;
    const WzDbLinetypeTableImpl* m_pLinetypes;
};

// Comparator of the index: whether the record at position a sorts before the
// one at b (names compared without regard to case). Either position outside
// the ids throws WzError_InvalidIndex.
bool recordNameLess(const WzDbObjectIdArray& recordIds, std::uint32_t a, std::uint32_t b);
// The record's name, empty when the id opens nothing or no record.
WzString symbolRecordNameOf(const WzDbObjectId& id);

class WzDbSymbolTableRecordImpl : public WzDbObjectImpl
{
public:
    // Record flag bits shared by every kind.
    enum : std::uint8_t
    {
        kXrefDependent = 0x10,
        kDependencyResolved = 0x20,
        kReferenced = 0x40,
    };
    // The id-stub mark of an external-reference block some of whose
    // dependent records have names past 31 characters.
    static constexpr std::uint32_t kStubLongDependentNames = 0x10;

    WzDbSymbolTableRecordImpl() = default;
    ~WzDbSymbolTableRecordImpl() override = default;

    // Record flags of DXF group 70, without checks.
    std::uint8_t flags() const noexcept { return m_flags; }
    // The flags the DXF writers file as group 70 (kinds that keep bits
    // elsewhere add them).
    virtual std::uint8_t recordFlags() const { return m_flags; }
    void setFlags(std::uint8_t flags) noexcept { m_flags = flags; }
    bool isXrefDependent() const noexcept { return (m_flags & kXrefDependent) != 0; }
    // Stores the xref block id; bit 0x10 follows whether it is null.
    virtual void setXrefBlock(const WzDbObjectId& id) noexcept;

    // Copies the name into the caller's string.
    virtual void getName(WzString& name, int reserved) const;
    WzString nameCopy() const;
    // Stores the name, nothing else (no test, no re-keying in the table).
    virtual void assignName(const WzString& name) { m_name = name; }
    // The set-name step: directly while not resident (or during undo
    // replay), else through the owning table's renameEntry. 106 for an empty
    // name of a resident record, WzError_DuplicateRecordName when another
    // record holds it.
    virtual void rename(WzDbObject* pRecord, const WzString& name);
    // The name-validity test: index of the first character that makes the
    // name invalid, -1 when valid. 5 "Invalid input" beyond 65534 units.
    virtual int firstInvalidCharacter(const WzString& name, bool anonymousAllowed) const;
    // The name DXF writes; the base answers the name.
    virtual WzString nameForFiling() const { return m_name; }
    // The name DWG writes; the base answers the name.
    virtual WzString nameForDwg() const { return m_name; }
    // Whether an empty name may be written (shape-file styles, VX records).
    virtual bool mayFileEmptyName() const { return false; }
    // Whether the record skips the name audit (shape-file styles).
    virtual bool skipsNameAudit() const { return false; }

    // The two checks the table's audit runs on each record.
    void auditXrefDependency(WzDbObject* pRecord, WzAuditInfo* pAuditInfo);
    virtual void auditName(WzDbObject* pRecord, WzAuditInfo* pAuditInfo);
    // The audit's replacement name: "$HV_AUDIT_GENERATED_(handle)", with the
    // record's own handle or the one given.
    WzString generatedName() const;
    static WzString generatedName(const WzDbObjectId& id);

    // Saving for release 14 and older (version code 21 and below): the name
    // shortened to the old rules (26 characters, 31 for dependent names, 4
    // where the xref block is marked), repaired, made unique in the table
    // with a base-36 suffix; the long name is kept under "EXTNAMES" in the
    // round-trip xrecord for DWG files of version code 17 and above.
    virtual void decomposeForSave(WzDbObject* pRecord, int format, int version);
    // A long name kept under "EXTNAMES" comes back when the short name still
    // stands; the entry goes in any case (a malformed one with what follows).
    void restoreAfterLoad(WzDbObject* pRecord, int format, int version) override;
    // The shortened, repaired name for release 14 and older.
    WzString shortNameForRelease14() const;
    // A dependent record with a name past 31 characters marks its xref
    // block's id stub (kStubLongDependentNames); the block is listed once.
    void flagLongDependentNames(WzDbObjectIdArray& flaggedBlocks) const;

    // When bit 0x10 is set and the name holds no '|': the dependency goes.
    void dropDependencyWithoutBar() noexcept;
    // When the name holds '|' past index 0: the xref block id becomes the
    // block table's entry under the text before the bar.
    virtual void bindToXrefBlockByName(const WzDbObjectId& blockTableId);

    // The name a copy takes, by the clone context (mode) and the duplicate-
    // name policy (kind), stored in the record and given back in name:
    // policy 3 in context 4 "PREFIX|NAME"; policy 5 the current name without
    // a leading "$n$" and without what precedes its first '|' past index 0;
    // otherwise "PREFIX$number$NAME". False for kinds that keep their names
    // when copied.
    virtual bool mangleName(int mode, int kind, WzString& name, int number, const WzString& prefix);

    // How a copy met the destination table.
    enum class CloneAppend
    {
        Appended,   // added, or mapped onto a record there
        NameTaken,  // another record holds the name (policies 3 and 4)
        Refused,    // the table does not take the class
    };
    // The table's add with the mapping's answer to a taken name: policy 2
    // exchanges ids with the holder, 3 and 4 answer NameTaken, others map the
    // pair onto the holder. A class the table refuses maps the pair to
    // nothing; an empty name is replaced by the generated name first.
    CloneAppend appendClone(WzDbObject* pRecord, WzDbSymbolTable* pTable, WzDbIdMapping& mapping,
                            WzDbIdPair& pair);
    // appendClone, then the record the pair maps to, when dependent, is
    // marked resolved.
    CloneAppend appendAndMarkResolved(WzDbObject* pRecord, WzDbSymbolTable* pTable, WzDbIdMapping& mapping,
                                      WzDbIdPair& pair);
    // Places a copy (open for write) into a destination table by the
    // mapping's context, policy and external-reference block.
    void appendCloneToTable(WzDbObject* pRecord, WzDbSymbolTable* pTable, WzDbIdMapping& mapping,
                            WzDbIdPair& pair);
    // Names a record merged into another table after its source: under
    // policy 3 "XREF$n$NAME" with the first n free, otherwise the source's
    // name, a taken name mapping the pair onto its holder. The result
    // mapping records the outcome.
    virtual void mergeIntoTable(WzDbObject* pRecord, WzDbIdPair& pair, WzDbIdMapping& mapping,
                                WzDbIdMapping& resultMapping);
    // After a record was cloned (the pair's value is the clone); nothing here.
    virtual void xrefCloneFixup(WzDbObject* pRecord, const WzDbIdPair& pair, const WzDbIdMapping& mapping);

    // Annotative records answer from their extended data; a plain record is not.
    virtual bool isAnnotative() const { return false; }
    // Records carry no extended data in release 12 DXF (version 16 and
    // older).
    bool hasXDataFor(int version, int filerKind) const override
    {
        return since(version, WzDwgVersion::R13) && WzDbObjectImpl::hasXDataFor(version, filerKind);
    }
    // The owning table (when the owner is one) sorts its name index again
    // before its next lookup.
    void markOwnerIndexUnsorted() const;
    // An erased record dropped at once (undo off): its table re-sorts before
    // its next lookup, as the dropped record no longer has a name.
    bool isDiscardable() const override;

    // A group of the kind's own DXF part other than 2 and 70 (after the
    // kind's subclass marker); nothing here. Start and end frame the groups
    // of one read (both DXF layouts).
    virtual void startDxfKindGroups(WzDbObject* pRecord, WzDbDxfFiler* pFiler);
    // Whether the kind reads a group the record fields would otherwise take
    // (2, 70), judged by the group read before it (noteDxfGroup).
    virtual bool takesDxfGroup(int /*groupCode*/) const { return false; }
    virtual void noteDxfGroup(int /*groupCode*/) noexcept {}
    virtual void readDxfKindGroup(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int groupCode);
    virtual void endDxfKindGroups(WzDbObject* pRecord, WzDbDxfFiler* pFiler);
    virtual void writeDxfKindFieldsR12(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const;
    // The kind's own data after the record fields (DWG); nothing here.
    virtual void readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler);
    virtual void writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const;
    virtual void writeDxfKindFields(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const;

    std::uint8_t m_flags = 0;
    WzDbObjectId m_xrefBlockId;
    WzString m_name;
};

// A viewport-entity header record: flag 0x01 is the viewport's on state; the
// record's ids (viewport entity, next record) are held by the interface.
class WzDbVXTableRecordImpl : public WzDbSymbolTableRecordImpl
{
public:
    int firstInvalidCharacter(const WzString&, bool) const override { return -1; }
    bool mayFileEmptyName() const override { return true; }
    bool skipsNameAudit() const override { return true; }
    void rename(WzDbObject* pRecord, const WzString& name) override;
    void readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler) override;
    void writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const override;
    void writeDxfKindFields(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const override;
    // DWG loads: a record whose viewport id is null or names another class
    // is reported and skipped.
    void restoreAfterLoad(WzDbObject* pRecord, int format, int version) override;
};

// The block table's walk: model space, paper space, then the entries.
class WzDbBlockTableIteratorImpl : public WzDbSymbolTableIteratorImpl
{
public:
    explicit WzDbBlockTableIteratorImpl(const WzDbBlockTableImpl* pTable) noexcept;
    void start(bool atBeginning, bool skipErased) override;
    bool done() const override;
    WzDbObjectId getRecordId() const override;
    void step(bool forward, bool skipErased) override;
    bool seek(const WzDbObjectId& id) override;

    std::int32_t m_phase = 0;  // 0 model space, 1 paper space, 2 entries, 3 done
    const WzDbBlockTableImpl* m_pBlocks;
};

// A registered application: the extra byte DWG files carry after the record.
class WzDbRegAppTableRecordImpl : public WzDbSymbolTableRecordImpl
{
public:
    // Applications never depend on an external reference and keep their
    // names when copied.
    void setXrefBlock(const WzDbObjectId&) noexcept override {}
    bool mangleName(int, int, WzString&, int, const WzString&) override { return false; }
    void readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler) override;
    void writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const override;
    std::uint8_t m_trailingByte = 0;
};

// A named user coordinate system.
class WzDbUCSTableRecordImpl : public WzDbSymbolTableRecordImpl
{
public:
    struct OrthographicOrigin
    {
        std::int16_t m_type = 0;
        double m_origin[3] = {0.0, 0.0, 0.0};
    };

    void readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler) override;
    void writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const override;
    void startDxfKindGroups(WzDbObject* pRecord, WzDbDxfFiler* pFiler) override;
    void readDxfKindGroup(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int groupCode) override;
    void writeDxfKindFields(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const override;
    void writeDxfKindFieldsR12(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const override;

    // The step of the field table after the fixed fields: the orthographic
    // origins of a DWG record (count and entries, from 2000 on), and the DXF
    // groups 79, 146 and 346 under their conditions with 71 and 13 per entry.
    struct OrthographicOrigins
    {
        static void readDwg(WzDbDwgFiler* pFiler, WzDbUCSTableRecordImpl& record);
        static void writeDwg(WzDbDwgFiler* pFiler, const WzDbUCSTableRecordImpl& record);
        static void writeDxf(WzDbDxfFiler* pFiler, const WzDbUCSTableRecordImpl& record);
    };
    // The record takes its numbers as they come: nothing refuses them.
    static constexpr bool kChecksItsNumbers = true;

    double m_origin[3] = {0.0, 0.0, 0.0};
    double m_xAxis[3] = {1.0, 0.0, 0.0};
    double m_yAxis[3] = {0.0, 1.0, 0.0};
    std::int16_t m_orthographicType = 0;
    double m_elevation = 0.0;
    WzDbObjectId m_baseUcsId;
    WzDbObjectId m_secondUcsId;
    WzArray<OrthographicOrigin> m_orthographicOrigins;
};

// A linetype: a named dash pattern with its length, description and alignment.
class WzDbLinetypeTableRecordImpl : public WzDbSymbolTableRecordImpl
{
public:
    // The most dashes a pattern holds.
    static constexpr std::uint32_t kMaxDashes = 127;
    static constexpr std::uint32_t kPatternLengthValid = 4;

    // The stored length while valid, else the sum of the dash magnitudes
    // (stored, and marked valid).
    double patternLength();
    void setPatternLength(double length) noexcept;
    // 5 above kMaxDashes; the pattern becomes n empty dashes.
    void setDashCount(std::uint32_t n);
    // 28 outside the pattern.
    WzLinetypeDash& dashAt(std::uint32_t index);
    // For R12 readers: the dash is reset and takes the length; the pattern
    // length is computed again.
    void setDashLengthR12(std::uint32_t index, double length);
    bool isReserved(const WzDbObject* pRecord) const;

    void rename(WzDbObject* pRecord, const WzString& name) override;
    void bindToXrefBlockByName(const WzDbObjectId& blockTableId) override;
    void readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler) override;
    void writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const override;
    void startDxfKindGroups(WzDbObject* pRecord, WzDbDxfFiler* pFiler) override;
    void readDxfKindGroup(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int groupCode) override;
    void endDxfKindGroups(WzDbObject* pRecord, WzDbDxfFiler* pFiler) override;
    void writeDxfKindFields(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const override;
    void writeDxfKindFieldsR12(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const override;
    // Dash count, bad element flags, the length of a pattern without dashes,
    // unprintable characters of the description.
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // DXF before version code 31: the upright flags (8) leave the dashes for
    // "ACAD_ROUNDTRIP_2011_LINETYPE" in the round-trip xrecord; R14 and
    // older DXF lose the standards-exemption extended data.
    void decomposeForSave(WzDbObject* pRecord, int format, int version) override;
    // The upright flags come back from the round-trip entry, which goes.
    void restoreAfterLoad(WzDbObject* pRecord, int format, int version) override;

    std::uint32_t m_patternFlags = kPatternLengthValid;
    double m_patternLength = 0.0;
    std::vector<WzLinetypeDash> m_dashes;
    WzString m_description;
    std::uint8_t m_alignment = 'A';

    // State of one DXF read: the dash being filled (-1 before the first 49).
    std::int32_t m_dxfDash = -1;
    bool m_bR12Read = false;
};

// The block record's implementation needs the record base above.
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/dimensions/WzDbDimStyleTableRecordImpl.h"
