// The dimension style record read from R12 DWG DIMSTYLE records through
// WzDbDimStyleTableRecord.r12dwg.def.

#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimStyleTableRecordImpl.h"
#include "database/filing/WzDbR12DwgFieldTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"

namespace
{
// An arrowhead block by name: the block of that name when the drawing has
// one, else the variable as it was.
template <WzDbObjectId WzDimensionInfo::*Member> struct DimBlockByName
{
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbDimStyleTableRecordImpl& r)
    {
        const WzString block = record.readFixedText(33);
        if (block.isEmpty()) return;
        WzDbDatabase* pDb = record.object ? record.object->database() : nullptr;
        if (!pDb) return;
        WzDbObjectPtr pBlocks = pDb->blockTableId().open(WzDb::kForRead);
        if (auto* pTable = dynamic_cast<WzDbSymbolTable*>(pBlocks.get()))
        {
            const WzDbObjectId id = pTable->getAt(block);
            if (!id.isNull()) r.*Member = id;
        }
    }
};

struct DimTextStyleFirst
{
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbDimStyleTableRecordImpl& r)
    {
        if (WzDbDatabase* pDb = record.object ? record.object->database() : nullptr)
            r.m_DIMTXSTY = pDb->firstTextStyleId();
    }
};

// The rows of WzDbDimStyleTableRecord.r12dwg.def as one visit.
#define WZ_ROWS DimStyleR12DwgRows
#define WZ_ROWS_TABLE "database/dimensions/WzDbDimStyleTableRecord.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WZ_FILED_R12DWG(WzDbDimStyleTableRecord, WzDbDimStyleTableRecordImpl, DimStyleR12DwgRows)
