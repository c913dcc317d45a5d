#pragma once
// Base of every symbol table record (layer, linetype, text style, block ...):
// so far its name, read through the record implementation.

#include "database/objectmodel/WzDbObject.h"

class WzDbSymbolTableRecordImpl;

class WzDbSymbolTableRecord : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbSymbolTableRecord)

    // The record's name; 61 unless open.
    WzString getName() const;

protected:
    explicit WzDbSymbolTableRecord(WzDbSymbolTableRecordImpl* pImpl) noexcept;
};

// The name of the record an id opens (erased records included); empty when
// the id opens nothing or no symbol table record.
WzString symbolRecordName(const WzDbObjectId& id);
