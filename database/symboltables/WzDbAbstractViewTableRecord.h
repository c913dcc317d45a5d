#pragma once
// The view parameters that named views and tiled viewports share: the view
// window (centre, height, width), the camera (target, direction, twist, lens,
// clipping), the view mode bits, the render mode, the UCS saved with the
// view and the rendering context of newer files (background, visual style,
// default lighting, brightness, contrast, ambient light, sun).

#include <cstdint>

#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/values/WzCmColor.h"

class WzDbAbstractViewTableRecordImpl;
class WzGiToneOperatorParameters;

class WzDbAbstractViewTableRecord : public WzDbSymbolTableRecord
{
    WZ_RX_DECLARE_MEMBERS(WzDbAbstractViewTableRecord)
    WZ_DB_FILES_OWN_STATE(WzDbSymbolTableRecord)

    WzGePoint2d centerPoint() const;
    void setCenterPoint(const WzGePoint2d& point);
    double height() const;
    // Below 0: 5 "Invalid input" (0 is accepted).
    void setHeight(double height);
    double width() const;
    void setWidth(double width);
    WzGePoint3d target() const;
    void setTarget(const WzGePoint3d& target);
    // Stored as given, not normalised.
    WzGeVector3d viewDirection() const;
    void setViewDirection(const WzGeVector3d& direction);
    double viewTwist() const;
    void setViewTwist(double angle);
    double lensLength() const;
    void setLensLength(double length);
    double frontClipDistance() const;
    void setFrontClipDistance(double distance);
    double backClipDistance() const;
    void setBackClipDistance(double distance);
    bool perspectiveEnabled() const;
    void setPerspectiveEnabled(bool on);
    bool frontClipEnabled() const;
    void setFrontClipEnabled(bool on);
    bool backClipEnabled() const;
    void setBackClipEnabled(bool on);
    bool frontClipAtEye() const;
    void setFrontClipAtEye(bool on);
    std::uint8_t renderMode() const;
    // A mode above 6 stores 0.
    void setRenderMode(std::uint8_t mode);
    double elevation() const;
    void setElevation(double elevation);
    WzDbObjectId background() const;
    void setBackground(const WzDbObjectId& id);
    WzDbObjectId visualStyle() const;
    void setVisualStyle(const WzDbObjectId& id);
    bool isDefaultLightingOn() const;
    void setDefaultLightingOn(bool on);
    std::uint8_t defaultLightingType() const;
    void setDefaultLightingType(std::uint8_t type);
    double brightness() const;
    void setBrightness(double value);
    double contrast() const;
    void setContrast(double value);
    WzCmColor ambientLightColor() const;
    void setAmbientLightColor(const WzCmColor& color);
    WzDbObjectId sunId() const;
    // Makes the sun resident, owned by this record, and its sun: 122 "No
    // Database" for a record outside a database.
    WzDbObjectId setSun(WzDbObject* pSun);
    // The exposure settings kept in the extension dictionary (the defaults
    // when none are kept).
    void toneOperatorParameters(WzGiToneOperatorParameters& params) const;
    void setToneOperatorParameters(const WzGiToneOperatorParameters& params);

    // The saved UCS; a view without one throws 162 "Bad UCS".
    void getUcs(WzGePoint3d& origin, WzGeVector3d& xAxis, WzGeVector3d& yAxis) const;
    // The stored type, and whether it is an orthographic UCS of the current
    // base UCS (UCSBASE for model-space views, PUCSBASE otherwise) of the
    // record's database or, for a loose record, of pDb.
    bool isUcsOrthographic(std::int32_t& type, WzDbDatabase* pDb = nullptr) const;
    // The named UCS; null for a view without UCS.
    WzDbObjectId ucsName() const;
    // Unit axes that must be perpendicular (148 "Invalid axis"); clears the
    // UCS ids and the orthographic type.
    void setUcs(const WzGePoint3d& origin, const WzGeVector3d& xAxis, const WzGeVector3d& yAxis);
    // Orthographic type 1..6 (else 5) from the base UCS of the database.
    void setUcs(std::int32_t orthographicType, WzDbDatabase* pDb = nullptr);
    // The origin and axes of a UCS record; named UCS id := the record's.
    void setUcs(const WzDbObjectId& ucsRecordId);

    // The view parameters pass to the viewport traits (visual style, sun,
    // background, lighting, brightness and contrast).
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;

protected:
    explicit WzDbAbstractViewTableRecord(WzDbAbstractViewTableRecordImpl* pImpl) noexcept;
};
using WzDbAbstractViewTableRecordPtr = WzSmartPtr<WzDbAbstractViewTableRecord>;

// Origin and axes of the orthographic UCS of a type (1..6, else 5) relative
// to the database's model-space (UCSBASE) or paper-space (PUCSBASE) base
// UCS, the world without one; 122 without database. Shared by view records
// and viewport entities.
void modelOrthographicUcs(WzDbDatabase* pDb, std::int32_t type, WzGePoint3d& origin, WzGeVector3d& xAxis,
                          WzGeVector3d& yAxis);
void paperOrthographicUcs(WzDbDatabase* pDb, std::int32_t type, WzGePoint3d& origin, WzGeVector3d& xAxis,
                          WzGeVector3d& yAxis);
// The origin and axes of a UCS record (opened for read; its failure
// throws, another class is WzError_NotThatKindOfClass).
void ucsRecordAxes(const WzDbObjectId& ucsRecordId, WzGePoint3d& origin, WzGeVector3d& xAxis,
                   WzGeVector3d& yAxis);
