#pragma once
// Two small record kinds: the registered application under which objects
// keep extended data ("ACAD", the drawing's own, cannot be erased), and the
// named user coordinate system with the orthographic origins of later
// versions.

#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbR12DwgRecord;
class WzDbSymbolTableRecordImpl;

class WzDbRegAppTableRecord : public WzDbSymbolTableRecord
{
    WZ_RX_DECLARE_MEMBERS(WzDbRegAppTableRecord)
    WZ_DB_FILES_OWN_STATE(WzDbSymbolTableRecord)

    // The drawing's "ACAD" application: 116 "Object can't be erased".
    WzResult subErase(bool erasing) override;

protected:
    explicit WzDbRegAppTableRecord(WzDbSymbolTableRecordImpl* pImpl) noexcept;
};
using WzDbRegAppTableRecordPtr = WzSmartPtr<WzDbRegAppTableRecord>;

class WzDbUCSTableRecord : public WzDbSymbolTableRecord
{
    WZ_RX_DECLARE_MEMBERS(WzDbUCSTableRecord)
    WZ_DB_FILES_OWN_STATE(WzDbSymbolTableRecord)

    // Getters: 61 unless open.
    WzGePoint3d origin() const;
    WzGeVector3d xAxis() const;
    WzGeVector3d yAxis() const;
    // The origin of the first orthographic entry of the type, else the
    // record's own origin.
    WzGePoint3d originForOrthographicType(int type) const;
    // The record's own fields of an R12 DWG table record, through its R12 DWG
    // table (WzDbUCSTableRecord.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);

protected:
    explicit WzDbUCSTableRecord(WzDbSymbolTableRecordImpl* pImpl) noexcept;
};
using WzDbUCSTableRecordPtr = WzSmartPtr<WzDbUCSTableRecord>;
