#pragma once
// Symbol tables (layers, linetypes, ...) and the table classes built so far
// with their records. A table keeps its record ids in the order they were
// added or read and finds records by name, case ignored. Each class is one
// block of interface and implementation (WzObjectWithImpl); createObject is
// its creation function and pseudoConstructor the function its class
// descriptor creates objects with.

#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbLinetypeTableRecord.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"

class WzDbSymbolTableImpl;
class WzDbSymbolTableIteratorImpl;
class WzDbLayerTableImpl;
class WzDbLinetypeTableImpl;
class WzDbLayerTableRecordImpl;
class WzDbLinetypeTableRecordImpl;
class WzAuditInfo;

// Walks a table's entries in entry order (never in name order). It reads the
// table's live entry list: the table must stay open while it is used.
class WzDbSymbolTableIterator : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbSymbolTableIterator)

    ~WzDbSymbolTableIterator() override;
    void start(bool atBeginning = true, bool skipErased = true);
    bool done() const;
    // The current id; WzError_InvalidIndex past the end.
    WzDbObjectId getRecordId() const;
    // The current record opened; null when the open fails.
    WzSmartPtr<WzDbSymbolTableRecord> getRecord(int openMode = WzDb::kForRead, bool openErased = false) const;
    void step(bool forward = true, bool skipErased = true);
    bool seek(const WzDbObjectId& id);
    bool seek(const WzDbSymbolTableRecord* pRecord);

protected:
    explicit WzDbSymbolTableIterator(WzDbSymbolTableIteratorImpl* pImpl) noexcept;
    WzDbSymbolTableIteratorImpl* m_pImpl;

    friend class WzDbSymbolTable;
};
using WzDbSymbolTableIteratorPtr = WzSmartPtr<WzDbSymbolTableIterator>;

class WzDbSymbolTable : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbSymbolTable)

    // The live record of the name (case ignored), or with getErased the first
    // erased one when no live record has it; null when there is none.
    virtual WzDbObjectId getAt(const WzString& name, bool getErased = false) const;
    // The same record opened; null when none, when the open fails or when it
    // is no record.
    virtual WzSmartPtr<WzDbSymbolTableRecord> getAt(const WzString& name, int openMode, bool getErased) const;
    // Whether the id is one of the table's records (the block table also
    // answers for its model-space and paper-space blocks, the linetype table
    // for ByLayer and ByBlock); 61 unless open.
    virtual bool has(const WzDbObjectId& id) const;
    // Whether a live record has the name.
    virtual bool has(const WzString& name) const;
    virtual WzDbSymbolTableIteratorPtr newIterator(bool atBeginning = true, bool skipErased = true) const;
    // Makes the record a member: 122 without database, 63 for a record class
    // the table does not take, 106 for an empty name, WzError_DuplicateRecordName
    // when a live record holds the name. Nothing changes when it fails.
    virtual WzDbObjectId add(WzDbSymbolTableRecord* pRecord);

    // The table name of DXF group 2; 61 unless open.
    WzString tableName() const;
    // After a record was renamed: the table's name index is sorted again on
    // its next lookup. Takes over (and releases) the caller's reference.
    static void markIndexUnsorted(WzDbSymbolTable* pTable);
    // The 16-bit entry forms (see the implementation record).
    WzDbObjectId idAt(std::int16_t entry) const;
    WzString nameAt(std::int16_t entry) const;
    std::int16_t indexOfId(const WzDbObjectId& id) const;
    std::int16_t indexOfName(const WzString& name) const;
    // Keeps a default record at entry 0.
    void moveToFront(const WzDbObjectId& id);
    // Number of entries (null ones included).
    std::uint32_t entryCount() const;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;
    // The whole table with its records up to "ENDTAB".
    WzResult readDxf(WzDbDxfFiler* pFiler) override;
    void writeDxf(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbSymbolTable(WzDbSymbolTableImpl* pImpl) noexcept;
    // A record of the DXF read; throws only what ends the read.
    void addReadRecord(WzDbDxfFiler* pFiler, WzDbSymbolTableRecord* pRecord);
};

// After a drawing is read whole: the records of the block, layer, linetype,
// text style, UCS and application tables run their load conversions (long
// names kept for release 14, what older files keep in round-trip data,
// special layer names, block data of older files and, through the block
// records, the conversions of every entity not converted yet), then each
// table its own. A record that cannot convert costs only itself (the host is
// warned). The dimension-style and view tables have passes of their own.
void wzRestoreSymbolTablesAfterLoad(WzDbDatabase* pDb);

class WzDbLayerTable : public WzDbSymbolTable
{
    WZ_RX_DECLARE_MEMBERS(WzDbLayerTable)
    WZ_DB_FILES_OWN_STATE(WzDbSymbolTable)

    static WzSmartPtr<WzDbLayerTable> createObject();
    static WzRxObjectPtr pseudoConstructor();

protected:
    explicit WzDbLayerTable(WzDbLayerTableImpl* pImpl) noexcept;
};

class WzDbLinetypeTable : public WzDbSymbolTable
{
    WZ_RX_DECLARE_MEMBERS(WzDbLinetypeTable)
    WZ_DB_FILES_OWN_STATE(WzDbSymbolTable)

    static WzSmartPtr<WzDbLinetypeTable> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // The ByLayer and ByBlock records, kept outside the entries; null until
    // added.
    WzDbObjectId byLayerId() const;
    WzDbObjectId byBlockId() const;

    using WzDbSymbolTable::getAt;
    using WzDbSymbolTable::has;
    WzDbObjectId getAt(const WzString& name, bool getErased = false) const override;
    WzSmartPtr<WzDbSymbolTableRecord> getAt(const WzString& name, int openMode, bool getErased) const override;
    bool has(const WzDbObjectId& id) const override;
    bool has(const WzString& name) const override;
    WzDbSymbolTableIteratorPtr newIterator(bool atBeginning = true, bool skipErased = true) const override;
    // ByLayer and ByBlock leave out the R12 forms.
    void writeDxf(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbLinetypeTable(WzDbLinetypeTableImpl* pImpl) noexcept;
};

class WzDbLinetypeTableIterator : public WzDbSymbolTableIterator
{
    WZ_RX_DECLARE_MEMBERS(WzDbLinetypeTableIterator)

protected:
    using WzDbSymbolTableIterator::WzDbSymbolTableIterator;
    friend class WzDbLinetypeTable;
};

struct WzLinetypeDash;
class WzGeVector2d;
class WzDbLinetypeTableRecord;

// A protocol extension a module may attach to the linetype record class to
// give linetypes of its own their drawing attributes; none is built in.
class WzDbDgnLSPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDgnLSPE)

    // Reserved first operation of the extension.
    virtual void reserved() {}
    // True when the extension has set the record's attributes itself (the
    // flags as it left them are the answer); false leaves the standard path.
    virtual bool setAttributes(const WzDbLinetypeTableRecord* pRecord, std::uint32_t* pFlags,
                               WzGiDrawableTraits* pTraits) = 0;

protected:
    WzDbDgnLSPE() = default;
};
