#pragma once
// The operations on symbol tables and their records that only the readers
// of drawing files need: a record's name as stored while it is not open, a
// name given to a record before it joins its table, and a record listed by
// its table without the checks of add (recover keeps records whose names
// clash or that add refuses).

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbBlockTableRecord;
class WzDbLinetypeTable;
class WzDbObject;
class WzDbSymbolTable;

class WzDbSymbolTableLoading
{
public:
    // The name of a symbol table record (an object of another class: 63).
    static WzString recordNameRaw(const WzDbObject* pRecord);
    static void assignRecordNameRaw(WzDbObject* pRecord, const WzString& name);
    // The record's flags as the file gives them (0x10 from an external
    // reference, 0x80 referenced by nothing yet while a file before release
    // 13 is read).
    static std::uint8_t recordFlagsRaw(const WzDbObject* pRecord);
    static void setRecordFlagsRaw(WzDbObject* pRecord, std::uint8_t flags);
    // The block of the external reference a record comes from, as read.
    static void setXrefBlockIdRaw(WzDbObject* pRecord, const WzDbObjectId& blockId);
    // A new text style record for the imperial measurement with its font
    // file, and a new dimension style record with the imperial dimension
    // variables and its text style: the records a file before release 13
    // lacks.
    static void initTextStyleRaw(WzDbObject* pStyle, const WzString& fileName);
    static void initDimStyleRaw(WzDbObject* pStyle, const WzDbObjectId& textStyleId);
    // Lists the record's id at the end of the table and makes the table its
    // owner; the table counts as sorted only when it was empty.
    static void appendRecordRaw(WzDbSymbolTable* pTable, WzDbObject* pRecord);
    // The first id the table lists (null for an empty table).
    static WzDbObjectId firstRecordIdRaw(const WzDbSymbolTable* pTable);
    // The table sorts its names again before it next looks one up (nothing
    // for an object that is no symbol table).
    static void markUnsortedRaw(WzDbObject* pTable) noexcept;

    // The ids a table keeps of its special records, which recover repairs in
    // place: the linetypes ByBlock and ByLayer, and the model and paper
    // space blocks of a block table (a table of another class: 63).
    static WzDbObjectId& linetypeByBlockSlot(WzDbLinetypeTable* pTable);
    static WzDbObjectId& linetypeByLayerSlot(WzDbLinetypeTable* pTable);
    static WzDbObjectId& modelSpaceSlot(WzDbSymbolTable* pBlockTable);
    static WzDbObjectId& paperSpaceSlot(WzDbSymbolTable* pBlockTable);
    // The layout a block record names as stored (null for an object that is
    // no block record).
    static WzDbObjectId blockLayoutIdRaw(const WzDbObject* pBlock);
    // The ids of a block record's begin and end as the file gives them.
    static void setBlockBeginIdRaw(WzDbBlockTableRecord* pBlock, const WzDbObjectId& beginId);
    static void setBlockEndIdRaw(WzDbBlockTableRecord* pBlock, const WzDbObjectId& endId);
    // The block's origin as the file gives it (the base of its begin record).
    static void setBlockOriginRaw(WzDbBlockTableRecord* pBlock, const WzGePoint3d& origin);
    // Whether the block holds attribute definitions, as the reader decides it.
    static void setHasAttributeDefinitionsRaw(WzDbBlockTableRecord* pBlock, bool has);
    // The block is anonymous: a file before release 13 gives a block record
    // without a name, which the reader calls "*U".
    static void markBlockAnonymousRaw(WzDbBlockTableRecord* pBlock);
    // A layer record's fields as a file before release 13 gives them, set
    // without the checks of its setters (an object that is no layer record:
    // 63).
    static void setLayerOffRaw(WzDbObject* pLayer, bool off);
    static void setLayerColorIndexRaw(WzDbObject* pLayer, std::uint16_t colorIndex);
    static void setLayerLinetypeIdRaw(WzDbObject* pLayer, const WzDbObjectId& linetypeId);
};
