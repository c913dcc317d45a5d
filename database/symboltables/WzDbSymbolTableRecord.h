#pragma once
// Base of every symbol table record (layer, linetype, text style, block ...):
// its name with the rules every kind shares (validity, renaming agreed with the
// owning table), the flag byte and the external-reference block a dependent
// record comes from, and the record fields every kind files first.

#include "database/objectmodel/WzDbObject.h"
#include "runtime/errors/WzError.h"

class WzDbSymbolTableRecordImpl;

// A record name another record of the table holds (104); the error carries
// the id of that record.
class WzError_DuplicateRecordName : public WzError
{
public:
    explicit WzError_DuplicateRecordName(const WzDbObjectId& holderId);
    // The record holding the name (null when the error has another context).
    static WzDbObjectId holderOf(const WzError& error);
};

class WzDbSymbolTableRecord : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbSymbolTableRecord)

    // The record's name; 61 unless open.
    WzString getName() const;
    // Tests the name (37 "Invalid Symbol Table name"), then renames the record
    // (106 for an empty name of a resident record; WzError_DuplicateRecordName
    // when another record of the table holds it).
    void setName(const WzString& name);
    bool isXrefDependent() const;
    bool isDependencyResolved() const;
    WzDbObjectId xrefBlockId() const;
    // Stores the external-reference block; bit 0x10 follows whether it is null.
    void bindToXrefBlock(const WzDbObjectId& blockId);

    // Un-erasing a record whose name a live record of its table took: 104.
    WzResult subErase(bool erasing) override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    // Name, flags and xref block; a kind that adds data without filing it is
    // not taken for whole.
    const WzRxClass* filedStateClass() const override;
    // A copy whose owner is a symbol table joins it under the name the
    // mapping's rules give it (see WzDbSymbolTableRecordImpl::appendCloneToTable);
    // other owners as every object.
    void appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping) override;

protected:
    explicit WzDbSymbolTableRecord(WzDbSymbolTableRecordImpl* pImpl) noexcept;
    // The owning table looks its names up again once the ids have changed
    // hands.
    void subSwapIdWith(const WzDbObjectId& otherId, bool swapXData, bool swapExtensionDictionary) override;
};

// The name of the record an id opens (erased records included); empty when
// the id opens nothing or no symbol table record.
WzString symbolRecordName(const WzDbObjectId& id);
