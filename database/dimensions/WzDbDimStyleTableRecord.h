#pragma once
// Dimension style records: a named set of the 78 dimension variables that
// dimensions, leaders and tolerance frames refer to. Each variable has a
// getter (the database's lower-case spelling) and a checked setter
// (setDIMxxx); a refusal names the variable with one upper-case letter
// ("Dimadec"). Temporary records outside any database hold the effective
// style of a dimension with its overrides folded in.

#include <cstdint>

#include "database/header/WzDbHeaderVarTypes.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"

class WzDbDatabase;
class WzDbDimStyleTableRecordImpl;
class WzDbR12DwgRecord;

class WzDbDimStyleTableRecord : public WzDbSymbolTableRecord
{
    WZ_RX_DECLARE_MEMBERS(WzDbDimStyleTableRecord)
    WZ_DB_FILES_OWN_STATE(WzDbSymbolTableRecord)

    // A temporary record owning its implementation, open for nothing: the
    // caller opens it as every new object.
    WzDbDimStyleTableRecord();

#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) \
    WzHv::TYPE lower() const;                                         \
    void set##NAME(WzHv::TYPE##_In value);
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV

    // The arrowhead block of the first (0) or second (1) arrowhead: DIMBLK1 or
    // DIMBLK2 when DIMSAH is on and that id is set, else DIMBLK. Null means
    // the default closed filled arrowhead.
    WzDbObjectId arrowBlockId(int which) const;
    // The linetype ids without the open check, for callers that opened the
    // record themselves.
    WzDbObjectId peekDimltype() const;
    WzDbObjectId peekDimltex1() const;
    WzDbObjectId peekDimltex2() const;

    // Properties kept in the record's own extended data.
    double getDimjag() const;
    // The jog height factor: DIMJAG, but 1.5 when absent or (near) zero.
    double jogHeightFactor() const;
    bool getDimtaln() const;
    // The break size: 3.75 in a metric drawing, 0.125 otherwise, when absent.
    double getDimbreak() const;

    // Raised by every setter and marking read; dependants compare it.
    std::int32_t changeStamp() const;
    // Whether the object is a dimension style record one of whose variables
    // changed since its modified state was last cleared.
    static bool isDimStyleChanged(const WzDbObject* pObject);

    // The drawing's current dimension style cannot be erased (116).
    WzResult subErase(bool erasing) override;
    // A file record still dependent on an external reference is removed
    // (88), reported when the load recovers.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    // The fields of an R12 DWG DIMSTYLE record after the common part
    // (WzDbDimStyleTableRecord.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);

protected:
    explicit WzDbDimStyleTableRecord(WzDbDimStyleTableRecordImpl* pImpl) noexcept;
};
using WzDbDimStyleTableRecordPtr = WzSmartPtr<WzDbDimStyleTableRecord>;

// After a file is read: every dimension style record takes back what the
// file's version kept elsewhere (round-trip data, arrowheads by name).
void restoreDimStylesAfterLoad(WzDbDatabase* pDb);
