#pragma once
// The block table: model space and paper space blocks kept outside the entry
// list and found by their reserved names, numbered names of anonymous blocks,
// the swap of the paper space block.

#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"

class WzDbBlockTableImpl;

class WzDbBlockTable : public WzDbSymbolTable
{
    WZ_RX_DECLARE_MEMBERS(WzDbBlockTable)
    WZ_DB_FILES_OWN_STATE(WzDbSymbolTable)

    static WzSmartPtr<WzDbBlockTable> createObject();
    static WzRxObjectPtr pseudoConstructor();

    using WzDbSymbolTable::getAt;
    using WzDbSymbolTable::has;
    WzDbObjectId getAt(const WzString& name, bool getErased = false) const override;
    WzSmartPtr<WzDbSymbolTableRecord> getAt(const WzString& name, int openMode, bool getErased) const override;
    bool has(const WzDbObjectId& id) const override;
    bool has(const WzString& name) const override;
    WzDbSymbolTableIteratorPtr newIterator(bool atBeginning = true, bool skipErased = true) const override;
    WzDbObjectId add(WzDbSymbolTableRecord* pRecord) override;

    // The two space ids, read and written by the database.
    WzDbObjectId& modelSpaceIdRef();
    WzDbObjectId& paperSpaceIdRef();
    // The block becomes the paper space; the old paper space takes its entry.
    // 2 "Invalid Drawing" for an id that is no entry.
    void setPaperSpace(const WzDbObjectId& blockId);
    // Every block recomputes its numbered name from its entry number; with
    // eraseUnreferenced, anonymous blocks without the referenced mark are
    // erased. The loader passes it only when every record was read.
    void renumberAnonymousBlocks(bool eraseUnreferenced);

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxf(WzDbDxfFiler* pFiler) override;

protected:
    explicit WzDbBlockTable(WzDbBlockTableImpl* pImpl) noexcept;
};

class WzDbBlockTableIterator : public WzDbSymbolTableIterator
{
    WZ_RX_DECLARE_MEMBERS(WzDbBlockTableIterator)

protected:
    using WzDbSymbolTableIterator::WzDbSymbolTableIterator;
    friend class WzDbBlockTable;
};
