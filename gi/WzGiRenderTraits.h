/*
 * Keeps the interfaces and the data records in step by generating both from the same macro tables.
 * A table takes an expansion macro as its argument: the PURE forms turn a row into a pure virtual
 * setter and getter, and the FIELD forms turn the same row into a data member that starts at the
 * row's default. What a row cannot express, such as the checked spot light angles, the environment
 * texture and the drawable type code, is declared by hand beside the expansion. Editing a row
 * therefore changes the virtual functions and the record layout together, and the implementations
 * must follow.
 */
#pragma once
// Traits of lights, backgrounds, render settings and visual styles: the
// interfaces a database object fills in its attribute step and the graphics
// system reads back, and the data records that hold them.
//
// Every value is one row of the tables below, which give the interfaces, the
// records and the implementations (graphics/gs/properties) at once:
//   X(type, getter, setter, default)            one value;
//   X2/X3/X4(getter, setter, type, name, default, ...)  values set and read together.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/WzGiSubEntityTraits.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/text/WzString.h"

// A forward declaration is enough here because the texture is named only through pointers and a
// smart pointer alias; code that uses its members needs the full class.
class WzGiMaterialTexture;
// The tables need the pointer alias made from this class. The expansion writes const T&, and with
// the bare text "const WzGiVisualStyle*" as T the const would fall on the object again instead of
// on the pointer.
class WzGiVisualStyle;
using WzGiMaterialTexturePtr = WzSmartPtr<WzGiMaterialTexture>;
using WzGiVisualStyleCPtr = const WzGiVisualStyle*;

// True colours: black, white and grey.
inline constexpr std::uint32_t kWzGiTraitsBlack = 0xC2000000u;
// The three constants share the top byte 0xC2 and differ only in the low 24 bits, eight for each
// channel: white has 0xFF in all three, grey has 0x80, which is 128 of 255.
inline constexpr std::uint32_t kWzGiTraitsWhite = 0xC2FFFFFFu;
inline constexpr std::uint32_t kWzGiTraitsGrey = 0xC2808080u;

// Shadow settings of a light.
struct WzGiShadowParameters
{
    // A {} default in a table produces these initial values, so a light whose shadow settings were
    // never given reports shadows on, softness 1 and a map size of 256, not an all-zero record.
    bool m_shadowsOn = true;
    std::uint8_t m_softness = 1;
    bool m_thirdFlag = false;
    std::int32_t m_shadowType = 0;
    std::uint16_t m_mapSize = 256;
    std::uint16_t m_sixteenBitValue = 16;
    std::int32_t m_thirtyTwoBitValue = 4;
    // These words take part in the equality below, so two records that agree in every other
    // setting still differ when one of these does.
    std::uint64_t m_extra[3] = {0, 0, 0};
    bool operator==(const WzGiShadowParameters&) const = default;
};

// Distance limits of a light. The limits are held whether or not m_useLimits is set, so a reader
// has to test the flag before it applies them.
struct WzGiLightAttenuation
{
    std::int32_t m_type = 0;
    bool m_useLimits = false;
    double m_startLimit = 1.0;
    double m_endLimit = 10.0;
    // Compares the limits even when both records have m_useLimits off: two such records with end
    // limits 10.0 and 20.0 are unequal.
    bool operator==(const WzGiLightAttenuation&) const = default;
};

// Lamp colour of a photometric light: red, green, blue.
struct WzGiLampColor
{
    double m_red = 1.0;
    double m_green = 1.0;
    double m_blue = 1.0;
    // Exact comparison of the three reals: 0.1 + 0.2 and 0.3 count as different channels here,
    // although wzGiTraitsRealsEqual accepts them. A channel that is NaN makes a record unequal
    // even to itself.
    bool operator==(const WzGiLampColor&) const = default;
};

// Sky settings of a sun, handed on unchanged by a sky background. A new
// record is all zero with black colours; the sun's own defaults are its
// business.
struct WzGiSkyParameters
{
    bool m_setting70 = false;
    double m_setting40 = 0.0;
    double m_setting41 = 0.0;
    double m_setting42 = 0.0;
    double m_setting43 = 0.0;
    WzCmEntityColor m_color62{kWzGiTraitsBlack};
    WzCmEntityColor m_color63{kWzGiTraitsBlack};
    bool m_setting71 = false;
    double m_setting44 = 0.0;
    double m_setting45 = 0.0;
    double m_setting46 = 0.0;
    double m_setting47 = 0.0;
    std::int16_t m_setting72 = 0;
    // A new record holds the zero vector, which has no direction, so its length must be tested
    // before it is normalised.
    WzGeVector3d m_sunDirection{0.0, 0.0, 0.0};
    double m_setting120 = 0.0;
    double m_setting128 = 0.0;
    // The plain reals compare exactly, so settings of 45.0 and 45.0 + 1e-12 differ here. The sky
    // background record declares its own comparison because it has to accept such a difference.
    bool operator==(const WzGiSkyParameters&) const = default;
};

// Reals of the traits records a holder compares with fresh ones: equal within
// a fixed 1e-10; a NaN equals only a NaN.
bool wzGiTraitsRealsEqual(double left, double right) noexcept;

// ---------------------------------------------------------------- tables

#define WZ_GI_STANDARD_LIGHT_TRAITS(X)                                        \
    X(bool, isOn, setOn, false)                                               \
    X(double, intensity, setIntensity, 0.0)                                   \
    X(WzCmEntityColor, lightColor, setLightColor, WzCmEntityColor(kWzGiTraitsBlack)) \
    X(WzGiShadowParameters, shadowParameters, setShadowParameters, {})

// Notes on a row belong above the #define. The backslashes join the lines before comments are
// removed, so a // comment inside the table would swallow every row after it.
#define WZ_GI_POINT_LIGHT_TRAITS(X)                                           \
    X(WzGePoint3d, position, setPosition, {})                                 \
    X(WzGiLightAttenuation, attenuation, setAttenuation, {})                  \
    X(double, physicalIntensity, setPhysicalIntensity, 1500.0)                \
    X(WzGiLampColor, lampColor, setLampColor, {})                             \
    X(bool, hasTarget, setHasTarget, false)                                   \
    X(WzGePoint3d, targetLocation, setTargetLocation, {})                     \
    X(bool, pointLightFlag, setPointLightFlag, false)

// The hotspot and falloff are set together and checked (setHotspotAndFalloff).
#define WZ_GI_SPOT_LIGHT_TRAITS(X)                                            \
    X(WzGePoint3d, position, setPosition, {})                                 \
    X(WzGePoint3d, targetLocation, setTargetLocation, {})                     \
    X(WzGiLightAttenuation, attenuation, setAttenuation, {})                  \
    X(double, physicalIntensity, setPhysicalIntensity, 1500.0)                \
    X(WzGiLampColor, lampColor, setLampColor, {})

// A default may not contain a bare comma, because braces do not protect it from the preprocessor:
// {0.0, 1.0} would arrive as two arguments. Parentheses do, as in WzCmEntityColor(...), so a
// default with several parts needs a constructor call.
#define WZ_GI_DISTANT_LIGHT_TRAITS(X)                                         \
    X(WzGeVector3d, lightDirection, setLightDirection, {})                    \
    X(bool, isSunlight, setIsSunlight, false)                                 \
    X(double, physicalIntensity, setPhysicalIntensity, 1500.0)                \
    X(WzGiLampColor, lampColor, setLampColor, {})

// These rows come on top of the standard and point light rows, which the web light inherits.
// webCode1 starts at 3, so a zero-filled record is not the same as a default one.
#define WZ_GI_WEB_LIGHT_TRAITS(X)                                             \
    X(WzString, webFileName, setWebFileName, {})                              \
    X(WzGeVector3d, webRotation, setWebRotation, {})                          \
    X(double, webValue, setWebValue, 0.0)                                     \
    X(std::int32_t, webCode1, setWebCode1, 3)                                 \
    X(std::int32_t, webCode2, setWebCode2, 0)                                 \
    X(bool, webFlag, setWebFlag, false)

// Repeats the intensity, colour and shadow rows of the standard light with the same defaults,
// because this interface does not derive from the light interfaces. A change to one of those rows
// there has to be repeated here by hand.
#define WZ_GI_LIGHT_VPDEP_TRAITS(X)                                           \
    X(std::int32_t, viewportIndex, setViewportIndex, 0)                       \
    X(WzDbObjectId, viewportId, setViewportId, {})                            \
    X(bool, viewportFlag, setViewportFlag, false)                             \
    X(double, viewportValue, setViewportValue, 0.0)                           \
    X(double, intensity, setIntensity, 0.0)                                   \
    X(WzCmEntityColor, lightColor, setLightColor, WzCmEntityColor(kWzGiTraitsBlack)) \
    X(WzGiShadowParameters, shadowParameters, setShadowParameters, {})

#define WZ_GI_SOLID_BACKGROUND_TRAITS(X) \
    X(WzCmEntityColor, colorSolid, setColorSolid, WzCmEntityColor(kWzGiTraitsBlack))

// A row added here reaches the interface and the record by itself. The record's operator== is
// declared apart from the table, so its definition has to be checked for the new value too.
#define WZ_GI_GRADIENT_BACKGROUND_TRAITS(X)                                   \
    X(WzCmEntityColor, colorTop, setColorTop, WzCmEntityColor(kWzGiTraitsBlack))       \
    X(WzCmEntityColor, colorMiddle, setColorMiddle, WzCmEntityColor(kWzGiTraitsBlack)) \
    X(WzCmEntityColor, colorBottom, setColorBottom, WzCmEntityColor(kWzGiTraitsBlack)) \
    X(double, horizon, setHorizon, 0.0)                                       \
    X(double, height, setHeight, 0.0)                                         \
    X(double, rotation, setRotation, 0.0)

// The scales start at 0.0, not 1.0: a drawable that gives only the file name leaves both at zero,
// and a reader must not take the default to mean natural size.
#define WZ_GI_IMAGE_BACKGROUND_TRAITS(X)                                      \
    X(WzString, imageFilename, setImageFilename, {})                          \
    X(bool, fitToScreen, setFitToScreen, false)                               \
    X(bool, maintainAspectRatio, setMaintainAspectRatio, false)               \
    X(bool, useTiling, setUseTiling, false)                                   \
    X(double, xOffset, setXOffset, 0.0)                                       \
    X(double, yOffset, setYOffset, 0.0)                                       \
    X(double, xScale, setXScale, 0.0)                                         \
    X(double, yScale, setYScale, 0.0)

// The rows are all colours, so the tolerance for reals has nothing to act on in this record.
#define WZ_GI_GROUND_PLANE_BACKGROUND_TRAITS(X)                                                            \
    X(WzCmEntityColor, colorSkyZenith, setColorSkyZenith, WzCmEntityColor(kWzGiTraitsBlack))                 \
    X(WzCmEntityColor, colorSkyHorizon, setColorSkyHorizon, WzCmEntityColor(kWzGiTraitsBlack))               \
    X(WzCmEntityColor, colorUndergroundHorizon, setColorUndergroundHorizon, WzCmEntityColor(kWzGiTraitsBlack)) \
    X(WzCmEntityColor, colorUndergroundAzimuth, setColorUndergroundAzimuth, WzCmEntityColor(kWzGiTraitsBlack)) \
    X(WzCmEntityColor, colorGroundPlaneNear, setColorGroundPlaneNear, WzCmEntityColor(kWzGiTraitsBlack))     \
    X(WzCmEntityColor, colorGroundPlaneFar, setColorGroundPlaneFar, WzCmEntityColor(kWzGiTraitsBlack))

// All sky settings travel as one value. To change a single setting, read the record with
// skyParameters(), which returns a copy, alter it and pass the whole back; altering the copy alone
// has no effect on the traits.
#define WZ_GI_SKY_BACKGROUND_TRAITS(X) X(WzGiSkyParameters, skyParameters, setSkyParameters, {})

#define WZ_GI_IBL_BACKGROUND_TRAITS(X)                                        \
    X(bool, enable, setEnable, false)                                         \
    X(WzString, IBLImageName, setIBLImageName, {})                            \
    X(double, rotation, setRotation, 0.0)                                     \
    X(bool, displayImage, setDisplayImage, false)                             \
    X(WzDbObjectId, secondaryBackground, setSecondaryBackground, {})

// Near and far values arrive in separate calls, so a reader in between can see a mixed pair:
// moving the distances from 0 and 100 to 200 and 300, near first, passes through 200 and 100.
#define WZ_GI_RENDER_ENVIRONMENT_TRAITS(X)                                    \
    X(bool, fogEnabled, setFogEnabled, false)                                 \
    X(bool, fogBackgroundEnabled, setFogBackgroundEnabled, false)             \
    X(WzCmEntityColor, fogColor, setFogColor, WzCmEntityColor(kWzGiTraitsGrey)) \
    X(double, nearDistance, setNearDistance, 0.0)                             \
    X(double, farDistance, setFarDistance, 100.0)                             \
    X(double, fogDensityNear, setFogDensityNear, 0.0)                         \
    X(double, fogDensityFar, setFogDensityFar, 100.0)

// The style object is the caller's: neither copied nor counted.
#define WZ_GI_VISUAL_STYLE_TRAITS(X) X(WzGiVisualStyleCPtr, visualStyle, setVisualStyle, nullptr)

// The rows common to all render settings. The two renderer-specific interfaces get them by
// inheritance, and their records through a virtual base, so they must not be repeated in the
// tables below.
#define WZ_GI_RENDER_SETTINGS_TRAITS(X)                                       \
    X(bool, materialEnabled, setMaterialEnabled, true)                        \
    X(bool, textureSampling, setTextureSampling, true)                        \
    X(bool, backFacesEnabled, setBackFacesEnabled, true)                      \
    X(bool, shadowsEnabled, setShadowsEnabled, true)                          \
    X(bool, diagnosticBackgroundEnabled, setDiagnosticBackgroundEnabled, false) \
    X(double, modelScaleFactor, setModelScaleFactor, 1.0)

// Needs four expansion macros, one for each row shape. The first row becomes
// setSampling(minSamples, maxSamples), a getter sampling() that fills two references, and the
// fields m_minSamples = -1 and m_maxSamples = 0; there is no m_sampling. The sums are values of
// their own, not derived: raySum starts at 4, which is 2 + 2, but photonSum at 5, below 5 + 5.
#define WZ_GI_MENTAL_RAY_TRAITS(X, X2, X3, X4)                                                          \
    X2(sampling, setSampling, std::int32_t, minSamples, -1, std::int32_t, maxSamples, 0)                \
    X3(samplingFilter, setSamplingFilter, std::int32_t, filterType, 0, double, filterWidth, 1.0, double, \
       filterHeight, 1.0)                                                                               \
    X4(samplingContrastColor, setSamplingContrastColor, float, contrastRed, 0.1f, float, contrastGreen, 0.1f, \
       float, contrastBlue, 0.1f, float, contrastAlpha, 0.1f)                                           \
    X(std::int32_t, shadowMode, setShadowMode, 0)                                                       \
    X(bool, shadowMapsEnabled, setShadowMapsEnabled, true)                                              \
    X(bool, rayTracingEnabled, setRayTracingEnabled, true)                                              \
    X3(rayTraceDepth, setRayTraceDepth, std::int32_t, rayReflection, 2, std::int32_t, rayRefraction, 2,  \
       std::int32_t, raySum, 4)                                                                         \
    X(bool, globalIlluminationEnabled, setGlobalIlluminationEnabled, false)                             \
    X(std::int32_t, giSampleCount, setGISampleCount, 500)                                               \
    X(bool, giSampleRadiusEnabled, setGISampleRadiusEnabled, false)                                     \
    X(double, giSampleRadius, setGISampleRadius, 1.0)                                                   \
    X(std::int32_t, giPhotonsPerLight, setGIPhotonsPerLight, 10000)                                     \
    X3(photonTraceDepth, setPhotonTraceDepth, std::int32_t, photonReflection, 5, std::int32_t,          \
       photonRefraction, 5, std::int32_t, photonSum, 5)                                                 \
    X(bool, finalGatheringEnabled, setFinalGatheringEnabled, false)                                     \
    X(std::int32_t, fgRayCount, setFGRayCount, 1000)                                                    \
    X3(fgRadiusState, setFGRadiusState, bool, fgMinRadiusOn, false, bool, fgMaxRadiusOn, false, bool,   \
       fgRadiusInPixels, false)                                                                         \
    X2(fgSampleRadius, setFGSampleRadius, double, fgMinRadius, 1.0, double, fgMaxRadius, 1.0)           \
    X(double, lightLuminanceScale, setLightLuminanceScale, 1.0)                                         \
    X(std::int32_t, diagnosticMode, setDiagnosticMode, 0)                                               \
    X2(diagnosticGridMode, setDiagnosticGridMode, std::int32_t, gridMode, 0, float, gridSpacing, 10.0f) \
    X(std::int32_t, diagnosticPhotonMode, setDiagnosticPhotonMode, 0)                                   \
    X(std::int32_t, diagnosticBSPMode, setDiagnosticBSPMode, 0)                                         \
    X(bool, exportMIEnabled, setExportMIEnabled, false)                                                 \
    X(WzString, exportMIFileName, setExportMIFileName, {})                                              \
    X(std::int32_t, tileSize, setTileSize, 32)                                                          \
    X(std::int32_t, tileOrder, setTileOrder, 0)                                                         \
    X(std::int32_t, memoryLimit, setMemoryLimit, 1048)                                                  \
    X(float, energyMultiplier, setEnergyMultiplier, 1.0f)                                               \
    X(std::uint64_t, eightByteValue, setEightByteValue, 0)                                              \
    X(std::int32_t, globalExtensionValue, setGlobalExtensionValue, 0)                                   \
    X(std::int32_t, firstExtensionValue, setFirstExtensionValue, 2)                                     \
    X(double, extensionScale, setExtensionScale, 1.0)                                                   \
    X(std::int32_t, secondExtensionValue, setSecondExtensionValue, 0)

// The filter rows give the fields m_filterType, m_filterWidth and m_filterHeight, names the
// WzGiMentalRayRenderSettingsTraitsData record also has, there with double sizes instead of float.
// A record derived from both must qualify these names, or the access is ambiguous.
#define WZ_GI_RAPID_RT_TRAITS(X)                                              \
    X(std::int32_t, renderTarget, setRenderTarget, 0)                         \
    X(std::int32_t, renderLevel, setRenderLevel, 1)                           \
    X(std::int32_t, renderTime, setRenderTime, 1)                             \
    X(std::int32_t, lightingModel, setLightingModel, 1)                       \
    X(std::int32_t, filterType, setFilterType, 0)                             \
    X(float, filterWidth, setFilterWidth, 1.0f)                               \
    X(float, filterHeight, setFilterHeight, 1.0f)

// ---------------------------------------------------------------- expansions

#define WZ_GI_TRAITS_PURE(T, get, set, def) \
    virtual void set(const T& value) = 0;   \
    virtual T get() const = 0;
// The values of a group are set in one call so that no reader sees half of a change, and read back
// through references because there are several. The defaults are accepted only to match the shape
// of the row; interfaces do not use them.
#define WZ_GI_TRAITS_PURE2(get, set, Ta, a, da, Tb, b, db) \
    virtual void set(Ta a, Tb b) = 0;                     \
    virtual void get(Ta& a, Tb& b) const = 0;
#define WZ_GI_TRAITS_PURE3(get, set, Ta, a, da, Tb, b, db, Tc, c, dc) \
    virtual void set(Ta a, Tb b, Tc c) = 0;                          \
    virtual void get(Ta& a, Tb& b, Tc& c) const = 0;
#define WZ_GI_TRAITS_PURE4(get, set, Ta, a, da, Tb, b, db, Tc, c, dc, Td, d, dd) \
    virtual void set(Ta a, Tb b, Tc c, Td d) = 0;                               \
    virtual void get(Ta& a, Tb& b, Tc& c, Td& d) const = 0;

// The field takes its name from the getter: the row for isOn gives bool m_isOn = false. Renaming a
// getter in a table therefore renames the record's field as well.
#define WZ_GI_TRAITS_FIELD(T, get, set, def) T m_##get = def;
// In grouped rows the fields are named after the values, not the getter: the fgSampleRadius row
// gives m_fgMinRadius and m_fgMaxRadius.
#define WZ_GI_TRAITS_FIELD2(get, set, Ta, a, da, Tb, b, db) \
    Ta m_##a = da;                                         \
    Tb m_##b = db;
// Builds on the two-value form, so the members are laid out, and initialised, in the order the row
// lists them.
#define WZ_GI_TRAITS_FIELD3(get, set, Ta, a, da, Tb, b, db, Tc, c, dc) \
    WZ_GI_TRAITS_FIELD2(get, set, Ta, a, da, Tb, b, db)                 \
    Tc m_##c = dc;
#define WZ_GI_TRAITS_FIELD4(get, set, Ta, a, da, Tb, b, db, Tc, c, dc, Td, d, dd) \
    WZ_GI_TRAITS_FIELD3(get, set, Ta, a, da, Tb, b, db, Tc, c, dc)                 \
    Td m_##d = dd;

// ---------------------------------------------------------------- interfaces

class WzGiLightTraits : public WzGiDrawableTraits
{
    // Adds no values of its own; it is the common base by which code can handle the light
    // interfaces below without knowing the kind. WzGiLightTraitsVpDep stands outside it.
    WZ_RX_DECLARE_MEMBERS(WzGiLightTraits)
};

class WzGiStandardLightTraits : public WzGiLightTraits
{
    WZ_RX_DECLARE_MEMBERS(WzGiStandardLightTraits)
    WZ_GI_STANDARD_LIGHT_TRAITS(WZ_GI_TRAITS_PURE)
};

class WzGiPointLightTraits : public WzGiStandardLightTraits
{
    WZ_RX_DECLARE_MEMBERS(WzGiPointLightTraits)
    WZ_GI_POINT_LIGHT_TRAITS(WZ_GI_TRAITS_PURE)
};

// Derives from the standard light, not from the point light, although both have position,
// attenuation and lamp colour. Code written for WzGiPointLightTraits does not accept a spot light.
class WzGiSpotLightTraits : public WzGiStandardLightTraits
{
    WZ_RX_DECLARE_MEMBERS(WzGiSpotLightTraits)
    WZ_GI_SPOT_LIGHT_TRAITS(WZ_GI_TRAITS_PURE)
    // Angles in radians; false (nothing stored) unless
    // 0 <= hotspot <= falloff <= 160 degrees.
    virtual bool setHotspotAndFalloff(double hotspot, double falloff) = 0;
    // The angles have no setters of their own because a step between two valid pairs can be
    // invalid: going from 0.2 and 0.4 to 0.6 and 0.8, hotspot first, would pass through 0.6 and
    // 0.4. The upper limit is about 2.79 radians, so a falloff of 3.0 is refused and the earlier
    // pair stays.
    virtual double hotspot() const = 0;
    virtual double falloff() const = 0;
};

class WzGiDistantLightTraits : public WzGiStandardLightTraits
{
    WZ_RX_DECLARE_MEMBERS(WzGiDistantLightTraits)
    WZ_GI_DISTANT_LIGHT_TRAITS(WZ_GI_TRAITS_PURE)
};

// A web light is also a point light, so code that tells the kinds apart must test for this
// interface first, or it will treat a web light as a plain point light.
class WzGiWebLightTraits : public WzGiPointLightTraits
{
    WZ_RX_DECLARE_MEMBERS(WzGiWebLightTraits)
    WZ_GI_WEB_LIGHT_TRAITS(WZ_GI_TRAITS_PURE)
};

// The part of a light that depends on the viewport.
class WzGiLightTraitsVpDep : public WzGiDrawableTraits
{
    WZ_RX_DECLARE_MEMBERS(WzGiLightTraitsVpDep)
    WZ_GI_LIGHT_VPDEP_TRAITS(WZ_GI_TRAITS_PURE)
};

// Fits only interfaces that derive directly from WzGiDrawableTraits and consist of single-value
// rows; those with another base, grouped rows or extra methods are written out.
#define WZ_GI_DECLARE_TRAITS_INTERFACE(C, TABLE) \
    class C : public WzGiDrawableTraits          \
    {                                            \
        WZ_RX_DECLARE_MEMBERS(C)                 \
        TABLE(WZ_GI_TRAITS_PURE)                 \
    };

WZ_GI_DECLARE_TRAITS_INTERFACE(WzGiSolidBackgroundTraits, WZ_GI_SOLID_BACKGROUND_TRAITS)
WZ_GI_DECLARE_TRAITS_INTERFACE(WzGiGradientBackgroundTraits, WZ_GI_GRADIENT_BACKGROUND_TRAITS)
WZ_GI_DECLARE_TRAITS_INTERFACE(WzGiImageBackgroundTraits, WZ_GI_IMAGE_BACKGROUND_TRAITS)
WZ_GI_DECLARE_TRAITS_INTERFACE(WzGiGroundPlaneBackgroundTraits, WZ_GI_GROUND_PLANE_BACKGROUND_TRAITS)
WZ_GI_DECLARE_TRAITS_INTERFACE(WzGiSkyBackgroundTraits, WZ_GI_SKY_BACKGROUND_TRAITS)
WZ_GI_DECLARE_TRAITS_INTERFACE(WzGiIBLBackgroundTraits, WZ_GI_IBL_BACKGROUND_TRAITS)
WZ_GI_DECLARE_TRAITS_INTERFACE(WzGiVisualStyleTraits, WZ_GI_VISUAL_STYLE_TRAITS)
WZ_GI_DECLARE_TRAITS_INTERFACE(WzGiRenderSettingsTraits, WZ_GI_RENDER_SETTINGS_TRAITS)
#undef WZ_GI_DECLARE_TRAITS_INTERFACE

class WzGiRenderEnvironmentTraits : public WzGiDrawableTraits
{
    // The texture is not a table row because its two sides differ in type: the setter takes a raw
    // pointer to const and the getter returns a smart pointer.
    WZ_RX_DECLARE_MEMBERS(WzGiRenderEnvironmentTraits)
    WZ_GI_RENDER_ENVIRONMENT_TRAITS(WZ_GI_TRAITS_PURE)
    // Keeps a copy of the texture (none for null or a copy that is no
    // material texture).
    virtual void setEnvironment(const WzGiMaterialTexture* pTexture) = 0;
    // The copy kept, or null.
    virtual WzGiMaterialTexturePtr environment() const = 0;
};

class WzGiMentalRayRenderSettingsTraits : public WzGiRenderSettingsTraits
{
    // The interfaces inherit the common settings without virtual, unlike the records. A class
    // derived from both this one and the WzGiRapidRTRenderSettingsTraits interface would hold two
    // settings bases, and converting it to WzGiRenderSettingsTraits would be ambiguous.
    WZ_RX_DECLARE_MEMBERS(WzGiMentalRayRenderSettingsTraits)
    WZ_GI_MENTAL_RAY_TRAITS(WZ_GI_TRAITS_PURE, WZ_GI_TRAITS_PURE2, WZ_GI_TRAITS_PURE3, WZ_GI_TRAITS_PURE4)
};

class WzGiRapidRTRenderSettingsTraits : public WzGiRenderSettingsTraits
{
    WZ_RX_DECLARE_MEMBERS(WzGiRapidRTRenderSettingsTraits)
    WZ_GI_RAPID_RT_TRAITS(WZ_GI_TRAITS_PURE)
};

// ---------------------------------------------------------------- records

// Common record of a light; the drawable-type code is set by each light.
struct WzGiLightTraitsData
{
    // The record has no virtual functions: m_drawableType is what tells the kinds apart, copying a
    // derived record into this type drops its extra fields, and deleting one through a pointer to
    // this type is undefined.
    WZ_GI_STANDARD_LIGHT_TRAITS(WZ_GI_TRAITS_FIELD)
    std::int32_t m_drawableType = -1;
};

struct WzGiPointLightTraitsData : WzGiLightTraitsData
{
    WZ_GI_POINT_LIGHT_TRAITS(WZ_GI_TRAITS_FIELD)
};

struct WzGiSpotLightTraitsData : WzGiLightTraitsData
{
    WZ_GI_SPOT_LIGHT_TRAITS(WZ_GI_TRAITS_FIELD)
    double m_hotspot = 0.0;
    // In radians, like the hotspot. The initial pair 0.0 and 0.0 already meets the rule of
    // setHotspotAndFalloff.
    double m_falloff = 0.0;
};

struct WzGiDistantLightTraitsData : WzGiLightTraitsData
{
    WZ_GI_DISTANT_LIGHT_TRAITS(WZ_GI_TRAITS_FIELD)
};

struct WzGiWebLightTraitsData : WzGiPointLightTraitsData
{
    WZ_GI_WEB_LIGHT_TRAITS(WZ_GI_TRAITS_FIELD)
};

// A viewport-dependent light keeps the type code -1.
struct WzGiLightTraitsVpDepData
{
    // The on state is not a row of this table, so m_isOn exists only in the record and the
    // interface has no getter or setter for it.
    WZ_GI_LIGHT_VPDEP_TRAITS(WZ_GI_TRAITS_FIELD)
    bool m_isOn = false;
    std::int32_t m_drawableType = -1;
};

// A background record starts as the kind of background it describes (the
// drawable type of the background), so that a freshly made record of one kind
// never matches a record of another.
#define WZ_GI_DECLARE_TRAITS_RECORD(D, TABLE, KIND, OPS) \
    struct D                                            \
    {                                                   \
        TABLE(WZ_GI_TRAITS_FIELD)                       \
        std::int32_t m_drawableType = KIND;             \
        OPS                                             \
    };

// The background properties compare a fresh record with the copy they keep:
// reals within 1e-10 of each other count as equal, everything else must match
// exactly (see WzGiRenderTraits.cpp).
WZ_GI_DECLARE_TRAITS_RECORD(WzGiSolidBackgroundTraitsData, WZ_GI_SOLID_BACKGROUND_TRAITS, 5, )
WZ_GI_DECLARE_TRAITS_RECORD(WzGiGradientBackgroundTraitsData, WZ_GI_GRADIENT_BACKGROUND_TRAITS, 6,
                            bool operator==(const WzGiGradientBackgroundTraitsData& other) const;)
WZ_GI_DECLARE_TRAITS_RECORD(WzGiImageBackgroundTraitsData, WZ_GI_IMAGE_BACKGROUND_TRAITS, 7, )
WZ_GI_DECLARE_TRAITS_RECORD(WzGiGroundPlaneBackgroundTraitsData, WZ_GI_GROUND_PLANE_BACKGROUND_TRAITS, 8,
                            bool operator!=(const WzGiGroundPlaneBackgroundTraitsData& other) const;)
WZ_GI_DECLARE_TRAITS_RECORD(WzGiSkyBackgroundTraitsData, WZ_GI_SKY_BACKGROUND_TRAITS, 11,
                            bool operator==(const WzGiSkyBackgroundTraitsData& other) const;)
WZ_GI_DECLARE_TRAITS_RECORD(WzGiIBLBackgroundTraitsData, WZ_GI_IBL_BACKGROUND_TRAITS, 12, )
#undef WZ_GI_DECLARE_TRAITS_RECORD

struct WzGiRenderEnvironmentTraitsData
{
    WZ_GI_RENDER_ENVIRONMENT_TRAITS(WZ_GI_TRAITS_FIELD)
    // The environment texture (a WzGiMaterialTexture), or null.
    WzRxObjectPtr m_environment;
};

struct WzGiVisualStyleTraitsData
{
    // Copying the record copies only the address, so the style must outlive every copy that is
    // still read.
    WZ_GI_VISUAL_STYLE_TRAITS(WZ_GI_TRAITS_FIELD)
};

struct WzGiRenderSettingsTraitsData
{
    WZ_GI_RENDER_SETTINGS_TRAITS(WZ_GI_TRAITS_FIELD)
};

// The common part is a shared base: a record that holds both kinds (the
// combined render settings) holds it once.
struct WzGiMentalRayRenderSettingsTraitsData : virtual WzGiRenderSettingsTraitsData
{
    // Both renderer records must keep the virtual base. If either dropped it, a record combining
    // them would hold two sets of common fields, and m_materialEnabled would become ambiguous.
    WZ_GI_MENTAL_RAY_TRAITS(WZ_GI_TRAITS_FIELD, WZ_GI_TRAITS_FIELD2, WZ_GI_TRAITS_FIELD3, WZ_GI_TRAITS_FIELD4)
};

struct WzGiRapidRTRenderSettingsTraitsData : virtual WzGiRenderSettingsTraitsData
{
    // Because the base is virtual, a static_cast from WzGiRenderSettingsTraitsData down to this
    // record does not compile; code must keep a pointer of the derived type.
    WZ_GI_RAPID_RT_TRAITS(WZ_GI_TRAITS_FIELD)
};
