#pragma once
// The sun of a view (DXF "SUN"): whether it is on, its colour and intensity,
// its shadow settings, the local date and time and daylight saving. Views and
// viewports name their sun by id and own it.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/scene/WzDbSunPosition.h"
#include "runtime/values/WzCmColor.h"

struct WzGiSkyParameters;

// The shadow settings of a light; the sun files shadowsOn, shadowMode,
// shadowMapSize and shadowByteValue.
struct LightShadowSettings
{
    bool shadowsOn = true;
    std::uint8_t shadowByteValue = 1;
    bool shadowFlag = false;
    std::int32_t shadowMode = 2;
    std::int16_t shadowMapSize = 256;
    std::int16_t shadowShortValue = 16;
    std::int32_t shapeKind = 4;
    double shapeSizes[3] = {0.0, 0.0, 0.0};
};

struct WzGiShadowParameters;

// The shadow settings as the light traits take them.
WzGiShadowParameters wzShadowParametersOf(const LightShadowSettings& shadow);

class WzDbSunImpl : public WzDbObjectImpl
{
public:
    WzDbSunImpl();

    // Before an older version is written: releases before R13 and DXF
    // output up to 2004 (format 1) have no suns; DWG up to 2004 marks the
    // sun with "AcDbSavedByObjectVersion".
    void decomposeForSave(WzDbObject* pObject, int format, int version);
    // After a load: the marker of older files goes.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;

    bool m_isOn = false;
    double m_intensity = 1.0;
    WzCmColor m_sunColor;
    LightShadowSettings m_shadow;
    // Julian day number and milliseconds of the day (local time).
    std::int32_t m_julianDay = 2455826;
    std::uint32_t m_milliseconds = 54000000;
    bool m_daylightSaving = false;
    // The position last worked out and what it was worked out from; not
    // filed, as a read changes the inputs it was made from.
    WzSunPosition m_position;
    WzSunPositionInputs m_positionInputs;
    bool m_positionValid = false;
};

class WzDbSun : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbSun)

    static WzSmartPtr<WzDbSun> createObject();
    static WzRxObjectPtr pseudoConstructor();

    bool isOn() const;
    void setOn(bool on);
    double intensity() const;
    void setIntensity(double intensity);
    WzCmColor sunColor() const;
    void setSunColor(const WzCmColor& color);
    LightShadowSettings shadowSettings() const;
    void setShadowSettings(const LightShadowSettings& settings);
    // Julian day number and milliseconds of the day; no range check.
    void setDateTime(std::int32_t julianDay, std::uint32_t milliseconds);
    void dateTime(std::int32_t& julianDay, std::uint32_t& milliseconds) const;
    void setDaylightSaving(bool on);
    bool isDaylightSaving() const;
    // The sky settings a sky background hands on, kept in the xrecord
    // "ADSK_XREC_SKYINFO" of the extension dictionary: the sky's defaults and
    // the sun's direction, with what the xrecord holds read over them. An
    // xrecord that breaks off or goes astray after its first 70 leaves the
    // caller's record as it was.
    void skyParameters(WzGiSkyParameters& sky) const;
    // Takes the record's sun direction and writes the xrecord anew.
    void setSkyParameters(const WzGiSkyParameters& sky);

    // Where the sun stands for its date and time and the drawing's location
    // (LONGITUDE, LATITUDE, TIMEZONE, NORTHDIRECTION), worked out again when
    // any of them changed. A sun outside a drawing throws 122 "No
    // Database"; a date the time zone moves out of the calendar is reported
    // and the default date (21 September 2011, 15:00) stands in for it.
    double azimuth() const;
    double altitude() const;
    WzGeVector3d sunDirection() const;
    // 5 "Invalid input" outside -pi..pi and -pi/2..pi/2; the value is kept
    // as given and the direction follows it (read as degrees).
    WzResult setAzimuth(double azimuth);
    WzResult setAltitude(double altitude);
    void setSunDirection(const WzGeVector3d& direction);

    // A distant light marked as sunlight.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbSun(WzDbSunImpl* pImpl) noexcept;
};

using WzDbSunPtr = WzSmartPtr<WzDbSun>;
