#pragma once
// Tiled viewports of model space: the records named "*Active" are the
// configuration in use (the first in table order is the active viewport),
// other names are saved configurations; names may repeat. A record adds the
// viewport's window in the drawing area, grid, snap, the UCS icon, circle
// zoom and the graphics view that shows it to the view parameters.

#include <cstdint>

#include "database/symboltables/WzDbAbstractViewTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "geometry/base/WzGeVector2d.h"

class WzDbR12DwgRecord;
class WzDbViewportTableRecordImpl;

class WzDbViewportTableRecord : public WzDbAbstractViewTableRecord
{
    WZ_RX_DECLARE_MEMBERS(WzDbViewportTableRecord)
    WZ_DB_FILES_OWN_STATE(WzDbAbstractViewTableRecord)

    // Corners as fractions of the drawing area; a coordinate outside [0, 1]
    // throws 5 "Invalid input".
    WzGePoint2d lowerLeftCorner() const;
    void setLowerLeftCorner(const WzGePoint2d& point);
    WzGePoint2d upperRightCorner() const;
    void setUpperRightCorner(const WzGePoint2d& point);
    bool ucsFollowMode() const;
    void setUcsFollowMode(bool on);
    std::int16_t circleSides() const;
    void setCircleSides(std::int16_t percent);
    bool fastZoomsEnabled() const;
    void setFastZoomsEnabled(bool on);
    bool iconEnabled() const;
    void setIconEnabled(bool on);
    bool iconAtOrigin() const;
    void setIconAtOrigin(bool on);
    bool gridEnabled() const;
    void setGridEnabled(bool on);
    WzGeVector2d gridIncrements() const;
    void setGridIncrements(const WzGeVector2d& increments);
    bool snapEnabled() const;
    void setSnapEnabled(bool on);
    bool isometricSnapEnabled() const;
    void setIsometricSnapEnabled(bool on);
    std::int16_t snapPair() const;
    void setSnapPair(std::int16_t pair);
    double snapAngle() const;
    void setSnapAngle(double angle);
    WzGePoint2d snapBase() const;
    void setSnapBase(const WzGePoint2d& base);
    WzGeVector2d snapIncrements() const;
    void setSnapIncrements(const WzGeVector2d& increments);
    // The UCS-per-viewport switch.
    bool isUcsSavedWithViewport() const;
    void setUcsPerViewport(bool on);
    std::int16_t gridMajor() const;
    void setGridMajor(std::int16_t count);
    // Grid display flags by bit value (1, 2, 4, 8); 1 and 4 read inverted.
    bool gridFlag(std::int16_t bit) const;
    void setGridFlag(std::int16_t bit, bool on);
    // The graphics view that shows the record (not owned; needs read-open only).
    void* gsView() const;
    void setGsView(void* pView);
    // The defaults of a new drawing's "*Active" viewport.
    void setDefaults(bool metric);

    // Pushes the record's UCS into the drawing when the record keeps its own
    // (ELEVATION, then the UCS with the orthographic type when its base is
    // UCSBASE). When the drawing's UCS changed and views are not kept, every
    // record of the table that follows the UCS turns to the plan view of the
    // new UCS (target and centre at the origin) and fits the drawing's
    // extents with a margin of 1.02 where they can be measured. Open errors
    // of the records are thrown. Then the record gets a sun when it has none.
    static void syncActiveViewportToDatabase(WzDbViewportTableRecord* pRecord, bool keepViews);

    void subClose() override;
    // The record's own fields of an R12 DWG table record, through its R12 DWG
    // table (WzDbViewportTableRecord.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);

protected:
    explicit WzDbViewportTableRecord(WzDbViewportTableRecordImpl* pImpl) noexcept;

private:
    static void pushUcsToDatabase(WzDbViewportTableRecord* pRecord, bool keepViews);
};
using WzDbViewportTableRecordPtr = WzSmartPtr<WzDbViewportTableRecord>;

// The common base of the view and viewport tables.
class WzDbAbstractViewTable : public WzDbSymbolTable
{
    WZ_RX_DECLARE_MEMBERS(WzDbAbstractViewTable)
    WZ_DB_FILES_OWN_STATE(WzDbSymbolTable)

protected:
    explicit WzDbAbstractViewTable(WzDbSymbolTableImpl* pImpl) noexcept;
};

// The viewport table allows repeated names; its first "*Active" record is
// the active viewport.
class WzDbViewportTable : public WzDbAbstractViewTable
{
    WZ_RX_DECLARE_MEMBERS(WzDbViewportTable)
    WZ_DB_FILES_OWN_STATE(WzDbAbstractViewTable)

    // The first live record named "*Active" (case ignored); null when none.
    WzDbObjectId activeRecordId() const;
    // The record trades places with the first one; 26 when the table does
    // not hold it, 63 for another class.
    void makeActive(const WzDbObjectId& id);

    // A changed table (a new active record, say) pushes the active record's
    // UCS into the drawing in TILEMODE.
    void subClose() override;

protected:
    explicit WzDbViewportTable(WzDbSymbolTableImpl* pImpl) noexcept;
};
using WzDbViewportTablePtr = WzSmartPtr<WzDbViewportTable>;

// The load conversions of the view and viewport tables and records and of
// the viewport-entity header records, run once a drawing is read: round-trip
// entries of older files come back, visual styles are given. One record that
// fails is left as it is; the others go on.
void restoreViewRecordsAfterLoad(WzDbDatabase* pDb);
