#pragma once
// The viewport settings that view records and viewport records share through
// one interface, so that one record's settings can be copied to another
// without knowing their classes: UCS per viewport and UCS follow, circle
// zoom, grid, snap, UCS icon, brightness, contrast and ambient light. A view
// record answers fixed values for the settings it does not hold and ignores
// their setters. Also the temporary write access of the setters and the
// navigation display setting kept as extended data.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector2d.h"
#include "runtime/WzCmColor.h"

class WzDbAbstractViewportData
{
public:
    virtual ~WzDbAbstractViewportData() = default;

    virtual WzGePoint2d lowerLeftCorner(const WzDbObject* pObject) const = 0;
    virtual WzGePoint2d upperRightCorner(const WzDbObject* pObject) const = 0;
    virtual bool hasUcs(const WzDbObject* pObject) const = 0;
    virtual bool isUcsPerViewport(const WzDbObject* pObject) const = 0;
    virtual void setUcsPerViewport(WzDbObject* pObject, bool on) const = 0;
    virtual bool isUcsFollow(const WzDbObject* pObject) const = 0;
    virtual void setUcsFollow(WzDbObject* pObject, bool on) const = 0;
    virtual std::int16_t circleZoomPercent(const WzDbObject* pObject) const = 0;
    virtual void setCircleZoomPercent(WzDbObject* pObject, std::int16_t percent) const = 0;
    virtual bool isGridOn(const WzDbObject* pObject) const = 0;
    virtual void setGridOn(WzDbObject* pObject, bool on) const = 0;
    virtual WzGeVector2d gridIncrements(const WzDbObject* pObject) const = 0;
    virtual void setGridIncrements(WzDbObject* pObject, const WzGeVector2d& increments) const = 0;
    virtual bool gridFlag(const WzDbObject* pObject, std::int16_t bit) const = 0;
    virtual void setGridFlag(WzDbObject* pObject, std::int16_t bit, bool on) const = 0;
    virtual std::int16_t gridMajor(const WzDbObject* pObject) const = 0;
    virtual void setGridMajor(WzDbObject* pObject, std::int16_t count) const = 0;
    virtual bool isUcsIconVisible(const WzDbObject* pObject) const = 0;
    virtual void setUcsIconVisible(WzDbObject* pObject, bool on) const = 0;
    virtual bool isUcsIconAtOrigin(const WzDbObject* pObject) const = 0;
    virtual void setUcsIconAtOrigin(WzDbObject* pObject, bool on) const = 0;
    virtual bool isSnapOn(const WzDbObject* pObject) const = 0;
    virtual void setSnapOn(WzDbObject* pObject, bool on) const = 0;
    virtual bool isIsometricSnap(const WzDbObject* pObject) const = 0;
    virtual void setIsometricSnap(WzDbObject* pObject, bool on) const = 0;
    virtual double snapAngle(const WzDbObject* pObject) const = 0;
    virtual void setSnapAngle(WzDbObject* pObject, double angle) const = 0;
    virtual WzGePoint2d snapBase(const WzDbObject* pObject) const = 0;
    virtual void setSnapBase(WzDbObject* pObject, const WzGePoint2d& base) const = 0;
    virtual WzGeVector2d snapIncrements(const WzDbObject* pObject) const = 0;
    virtual void setSnapIncrements(WzDbObject* pObject, const WzGeVector2d& increments) const = 0;
    virtual std::int16_t snapIsoPair(const WzDbObject* pObject) const = 0;
    virtual void setSnapIsoPair(WzDbObject* pObject, std::int16_t pair) const = 0;
    // Shared by both records (abstract view record values); the setters take
    // temporary write access.
    double brightness(const WzDbObject* pObject) const;
    void setBrightness(WzDbObject* pObject, double value) const;
    double contrast(const WzDbObject* pObject) const;
    void setContrast(WzDbObject* pObject, double value) const;
    WzCmColor ambientLightColor(const WzDbObject* pObject) const;
    void setAmbientLightColor(WzDbObject* pObject, const WzCmColor& color) const;

    // Reads every viewport setting from the source (through its own
    // interface; 63 when it has none) and writes it to the target.
    void copyViewportSettings(WzDbObject* pTarget, const WzDbObject* pSource) const;
    // The UCS of the source (when it has one) goes to the target: its
    // orthographic type, else its named UCS when valid, else origin and
    // axes; then the elevation.
    void setUcs(WzDbObject* pTarget, const WzDbObject* pSource) const;

    // The value of the "ACAD_NAV_VCDISPLAY" extended data (1070), 3 without it.
    static std::int16_t navVcDisplay(const WzDbObject* pObject);
    // 145 "Out of range" above 3 (nothing changes); else 0.
    static WzResult setNavVcDisplay(WzDbObject* pObject, std::int16_t value);
    // An id of another database maps to the same-named visual style of the
    // object's database (null when missing); any other foreign id to null.
    static WzDbObjectId mapIdToDatabase(const WzDbObject* pObject, const WzDbObjectId& id);
};

// The interface of a view record, a viewport record, or null.
const WzDbAbstractViewportData* abstractViewportDataOf(const WzDbObject* pObject);

// Write access for the length of a scope: an object open only for read is
// upgraded and brought back to read on every exit; one already open for
// write (or not a database object) is left alone.
WzDbObjectPtr beginTemporaryWriteOpen(WzDbObject* pObject);
void endTemporaryWriteOpen(WzDbObjectPtr& holder);
