#pragma once
// Implementation records of the view records: the abstract view record
// (the view parameters with the width and the UCS switch), the named view
// and the tiled viewport.

#include <cstdint>

#include "database/proxies/WzViInfo.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector2d.h"

class WzDbAbstractViewTableRecordImpl : public WzDbSymbolTableRecordImpl, public WzViInfo
{
public:
    // Whether the view belongs to model space (UCSBASE) or paper space (PUCSBASE).
    virtual bool isModelSpaceView() const { return true; }
    // Whether the record may have no UCS (named views): then
    // m_ucsAssociated says whether it has one.
    virtual bool hasOptionalUcs() const { return false; }
    bool hasNoUcs() const { return hasOptionalUcs() && !m_ucsAssociated; }

    // Height and width, then the view parameters (DWG).
    void readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler) override;
    void writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const override;
    // The record base's audit, the view parameters', then the width.
    void audit(WzDbObject* pRecord, WzAuditInfo* pAuditInfo) override;
    // Before a save in an older version: the record base's step and the
    // owned sun's; the subclasses then add their round-trip entries.
    void decomposeForSave(WzDbObject* pRecord, int format, int version) override;
    // After a load: the record base's step, then the owned sun's.
    void restoreAfterLoad(WzDbObject* pRecord, int format, int version) override;

    // DXF 110, 111 and 112: the UCS origin and axes, a value that is no
    // finite number replaced by its default.
    void readUcsGroup(const WzDbObject* pRecord, WzDbDxfFiler* pFiler, int code);

    bool m_ucsAssociated = false;
    double m_width = 1.0;
};

class WzDbViewTableRecordImpl : public WzDbAbstractViewTableRecordImpl
{
public:
    static constexpr std::uint8_t kPaperSpace = 0x01;
    bool isModelSpaceView() const override { return (m_flags & kPaperSpace) == 0; }
    bool hasOptionalUcs() const override { return true; }

    void readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler) override;
    void writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const override;
    void readDxfKindGroup(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int groupCode) override;
    void writeDxfKindFields(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const override;
    void writeDxfKindFieldsR12(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const override;
    void audit(WzDbObject* pRecord, WzAuditInfo* pAuditInfo) override;
    // Takes the round-trip entries of older files back (a malformed "UCS"
    // entry is cut out and reported), then gives the view its visual style.
    void restoreAfterLoad(WzDbObject* pRecord, int format, int version) override;
    // DWG saves up to version code 25 (with SAVEROUNDTRIP on) keep what the
    // target cannot hold as round-trip entries; up to 21 also the UCS and
    // the render mode.
    void decomposeForSave(WzDbObject* pRecord, int format, int version) override;

    bool m_bCameraPlottable = false;  // DXF 73
    WzDbObjectId m_liveSectionId;     // DXF 334
    WzDbObjectId m_cameraId;
};

class WzDbViewportTableRecordImpl : public WzDbAbstractViewTableRecordImpl
{
public:
    WzDbViewportTableRecordImpl();

    // "*Active" (any case) is always a valid name; other names follow the
    // base rule without anonymous names. Names may repeat in the table.
    int firstInvalidCharacter(const WzString& name, bool anonymousAllowed) const override;
    void rename(WzDbObject* pRecord, const WzString& name) override;

    void readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler) override;
    void writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const override;
    void startDxfKindGroups(WzDbObject* pRecord, WzDbDxfFiler* pFiler) override;
    void readDxfKindGroup(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int groupCode) override;
    void endDxfKindGroups(WzDbObject* pRecord, WzDbDxfFiler* pFiler) override;
    void writeDxfKindFields(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const override;
    void writeDxfKindFieldsR12(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const override;
    void audit(WzDbObject* pRecord, WzAuditInfo* pAuditInfo) override;
    // Takes the "UCS" round-trip block of older files back (a malformed one
    // is cut off), then gives the viewport its visual style.
    void restoreAfterLoad(WzDbObject* pRecord, int format, int version) override;
    // DWG saves to version codes 17 to 21 (SAVEROUNDTRIP on) keep the UCS
    // and render mode as the "UCS" block; a drawing read from a file older
    // than the target 27 takes the ambient colour index 250.
    void decomposeForSave(WzDbObject* pRecord, int format, int version) override;
    // The defaults of a new drawing's "*Active" viewport.
    void setDefaults(bool metric);

    // Grid flag bits; 1 and 4 read inverted.
    enum : std::int16_t
    {
        kGridFlag1 = 1,
        kGridFlag2 = 2,
        kGridFlag4 = 4,
        kGridFlag8 = 8,
    };

    WzGePoint2d m_lowerLeft;
    WzGePoint2d m_upperRight{1.0, 1.0};
    WzGePoint2d m_snapBase;
    WzGeVector2d m_snapIncrements{0.5, 0.5};
    WzGeVector2d m_gridIncrements{0.5, 0.5};
    double m_snapAngle = 0.0;
    std::int16_t m_dxfValue68 = 0;
    std::int16_t m_dxfValue69 = 0;
    std::int16_t m_circleZoom = 100;
    std::int16_t m_snapIsoPair = 0;
    // The graphics view that shows the record (not owned).
    void* m_pBoundGsView = nullptr;
    bool m_fastZoom = true;
    bool m_ucsIconVisible = true;
    bool m_ucsIconAtOrigin = true;
    bool m_gridOn = false;
    bool m_snapOn = false;
    bool m_isometricSnap = false;
    bool m_ucsIconThirdFlag = false;
    std::int16_t m_gridFlags = 3;
    // The DXF 40 read so far (group 41 multiplies it).
    double m_dxfHeight = 0.0;
};

// "VTR_%04.3f_%04.3f_%04.3f_%04.3f_" of the corners, written without regard
// to the locale: the key of a viewport's round-trip entries.
WzString viewportRecordKeyName(const WzGePoint2d& lowerLeft, const WzGePoint2d& upperRight);

// Fits a viewport record to what it shows with a margin of 1.02 through its
// view protocol; nothing when the extents cannot be measured (no measuring
// service, nothing drawn).
void zoomViewportToExtents(WzDbObject* pRecord);
// Whether the object is of the sun class (or derives from it).
bool isSunObject(const WzDbObject* pObject);
// A new object of the registered sun class, not resident; null when the class
// makes none or only a placeholder (which has no sun data to start from).
WzDbObjectPtr newSunObject();
// Gives a viewport record in a database a new sun when it has none (a record
// open only for read is written for that); nothing while undoing, while the
// drawing suppresses dependent updates, or when no sun can be made.
void ensureViewportSun(WzDbObject* pObject);
