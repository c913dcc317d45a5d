#pragma once
// Symbol tables (layers, linetypes, ...) and the table classes built so far
// with their records. Each class is one block of interface and implementation
// (WzObjectWithImpl); createObject is its creation function and
// pseudoConstructor the function its class descriptor creates objects with.

#include "database/symboltables/WzDbSymbolTableRecord.h"

class WzDbSymbolTableImpl;
class WzDbLayerTableImpl;
class WzDbLinetypeTableImpl;
class WzDbLayerTableRecordImpl;
class WzDbLinetypeTableRecordImpl;

class WzDbSymbolTable : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbSymbolTable)

    // The DXF name of the table's records (the table name in DXF table
    // sections); 61 unless open.
    WzString recordDxfName() const;
    // After a record was renamed: the table's name index is sorted again on
    // its next lookup. Takes over (and releases) the caller's reference.
    static void markIndexUnsorted(WzDbSymbolTable* pTable);
    // Whether the id is one of the table's records (the block table also
    // answers for its model-space and paper-space blocks, the linetype table
    // for ByLayer and ByBlock); 61 unless open.
    bool has(const WzDbObjectId& id) const;

protected:
    explicit WzDbSymbolTable(WzDbSymbolTableImpl* pImpl) noexcept;
};

class WzDbLayerTable : public WzDbSymbolTable
{
    WZ_RX_DECLARE_MEMBERS(WzDbLayerTable)

    static WzSmartPtr<WzDbLayerTable> createObject();
    static WzRxObjectPtr pseudoConstructor();

protected:
    explicit WzDbLayerTable(WzDbLayerTableImpl* pImpl) noexcept;
};

class WzDbLinetypeTable : public WzDbSymbolTable
{
    WZ_RX_DECLARE_MEMBERS(WzDbLinetypeTable)

    static WzSmartPtr<WzDbLinetypeTable> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // The ByLayer and ByBlock records; null until the tables are set up.
    WzDbObjectId byLayerId() const;
    WzDbObjectId byBlockId() const;

protected:
    explicit WzDbLinetypeTable(WzDbLinetypeTableImpl* pImpl) noexcept;
};

class WzDbLayerTableRecord : public WzDbSymbolTableRecord
{
    WZ_RX_DECLARE_MEMBERS(WzDbLayerTableRecord)

    static WzSmartPtr<WzDbLayerTableRecord> createObject();
    static WzRxObjectPtr pseudoConstructor();

protected:
    explicit WzDbLayerTableRecord(WzDbLayerTableRecordImpl* pImpl) noexcept;
};

class WzDbLinetypeTableRecord : public WzDbSymbolTableRecord
{
    WZ_RX_DECLARE_MEMBERS(WzDbLinetypeTableRecord)

    static WzSmartPtr<WzDbLinetypeTableRecord> createObject();
    static WzRxObjectPtr pseudoConstructor();

protected:
    explicit WzDbLinetypeTableRecord(WzDbLinetypeTableRecordImpl* pImpl) noexcept;
};
