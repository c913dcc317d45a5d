#pragma once
// A user light (DXF "LIGHT"): a distant, point, spot or web light with a
// position, a target, a colour, an intensity, attenuation, shadow settings
// and optional photometric data. Drawing files hold the photometric part
// only in the round-trip record of the light's extension dictionary; the
// records of memory (copy, undo, paging) hold it with the rest.

#include <cstdint>

#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/scene/WzDbSun.h"
#include "database/scene/WzPhotometricWeb.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzCmColor.h"

// How a light's intensity falls off with distance.
struct LightAttenuation
{
    std::int32_t attenuationType = 0;
    bool useLimits = false;
    double startLimit = 1.0;
    double endLimit = 10.0;
};

class WzDbLightImpl : public WzDbEntityImpl
{
public:
    WzDbLightImpl();

    // After a load: the marker of older files goes, the round-trip record
    // of the photometric data is taken back and removed.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // The round-trip xrecord of the photometric data, written anew (none
    // without the data); the extension dictionary goes when left empty.
    void savePhotometricRecord(WzDbObject* pObject);
    // Before an older version is written: the photometric data go to the
    // round-trip record; files before 2007 mark the light, those before
    // 2000 (and DXF up to 2004) have no lights.
    void decomposeForSave(WzDbObject* pObject, int format, int version) override;

    // The derived direction values after the position or target changed.
    void updateDirection() noexcept;
    // The photometric intensity in candela: flux over the light's cone (a
    // cone of angle 0 keeps the value as given), illuminance at its distance,
    // or the value itself.
    double candelaIntensity() const noexcept;
    // By the colour kind: the colour temperature's, the preset's or the
    // custom colour.
    void photometricColor(double rgb[3]) const noexcept;
    // Loads the web file the first time it is asked for (never again after
    // a failure); true when the web is loaded. A light outside a drawing
    // has no folders to find it in.
    bool resolveWebFile(WzDbDatabase* pDb) const;

    std::int32_t m_version = 1;
    WzString m_name;
    std::int32_t m_lightType = 3;
    bool m_isOn = true;
    bool m_plotGlyph = false;
    WzCmColor m_lightColor;
    double m_intensity = 1.0;
    WzGePoint3d m_position{0.0, 0.0, 0.0};
    WzGePoint3d m_targetLocation{1.0, 1.0, 1.0};
    LightAttenuation m_attenuation;
    double m_hotspotAngle = 0.7853981633974483;
    double m_falloffAngle = 0.8726646259971648;
    LightShadowSettings m_shadow{true, 1, false, 0, 256, 16, 4, {0.0, 0.0, 0.0}};
    bool m_hasPhotometricData = false;
    std::int32_t m_intensityUnitKind = 0;
    double m_photometricValue = 1500.0;
    double m_illuminanceDistance = 1.0;
    std::int32_t m_colorKind = 1;
    double m_colorTemperature = 3600.0;
    std::int32_t m_colorPreset = 0;
    // Held in memory only: no file holds it.
    double m_customColor[3] = {1.0, 1.0, 1.0};
    WzString m_webFile;
    double m_webRotation[3] = {0.0, 0.0, 0.0};
    bool m_hasTarget = false;
    std::int32_t m_glyphDisplay = 0;
    double m_storedValue49 = 0.0;
    double m_storedAngle50 = 0.0;
    double m_storedAngle51 = 0.0;
    double m_directionY = 1.0;
    double m_directionNegX = 0.0;
    double m_storedAngle55 = 0.0;
    // -1 not tried yet, 0 failed or no file, 1 loaded; the web as loaded.
    mutable std::int32_t m_webState = -1;
    mutable WzPhotometricWeb m_webData;
    bool m_highlighted = false;
};

class WzDbLight : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbLight)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbLight> createObject();

    WzString name() const;
    void setName(const WzString& name);
    std::int32_t lightType() const;
    void setLightType(std::int32_t type);
    bool isOn() const;
    void setOn(bool on);
    WzCmColor lightColor() const;
    void setLightColor(const WzCmColor& color);
    double intensity() const;
    void setIntensity(double intensity);
    LightShadowSettings shadowSettings() const;
    // Sets the photometric flag unless the settings are the neutral ones.
    void setShadowSettings(const LightShadowSettings& settings);
    LightAttenuation attenuation() const;
    void setAttenuation(const LightAttenuation& attenuation);
    double hotspotAngle() const;
    double falloffAngle() const;
    // The falloff at least a degree past the hotspot, then the hotspot
    // within 0..159 degrees and the falloff within 1..160 degrees.
    void setHotspotAndFalloff(double hotspot, double falloff);
    WzGePoint3d position() const;
    void setPosition(const WzGePoint3d& position);
    WzGePoint3d targetLocation() const;
    void setTargetLocation(const WzGePoint3d& target);
    void setLightDirection(const WzGeVector3d& direction);
    bool hasPhotometricData() const;
    double photometricValue() const;
    WzString webFile() const;
    // The derived values of the direction's projection on the XY plane.
    double directionY() const;
    double directionNegX() const;

    DrawableType drawableType() const override;
    // The light traits of its kind; 0x800 and 0x1000 join the entity's flags.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;
    // The glyph depends on the view: only extents are drawn here.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // The glyph, a wire symbol of constant on-screen size, where the light's
    // glyph display and the drawing's LIGHTGLYPHDISPLAY say.
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // A spot light, a light with a target, and a light whose range the
    // drawing's lighting units make meaningful record the highlight (and
    // report their graphics changed, so that the glyph is drawn again);
    // a distant light never does. The entity's highlight runs in every case.
    void subHighlight(bool doIt, const WzDbSubentityPath* pSubId, bool highlightAll) const override;
    // Erasing ends the highlight.
    WzResult subErase(bool erasing) override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbLight(WzDbLightImpl* pImpl) noexcept;
};

using WzDbLightPtr = WzSmartPtr<WzDbLight>;

// The colour of a black body at a temperature (kelvin, clamped to 1000 to
// 20000), a cubic B-spline through the table's rows.
void wzKelvinToColor(double kelvin, double rgb[3]) noexcept;
// The colour of a photometric preset (index 14 is the custom colour, which
// the caller gives); black for an index of no preset.
void wzPresetLightColor(std::int32_t preset, const double custom[3], double rgb[3]) noexcept;
