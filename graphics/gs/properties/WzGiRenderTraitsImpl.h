/*
 * Implements the traits interfaces for lights, backgrounds, the render environment, visual styles
 * and render settings as setters and getters over a data record. The override macros are handed to
 * the interfaces' own tables, which expand them once per row, so the operations follow the tables.
 * A caller lets an object fill the traits through the setters, then takes the result whole through
 * data(). The render settings layers are templates over their base, so that they can also work on
 * a record held elsewhere, as the combined traits object does.
 */
#pragma once
// The creatable traits objects the graphics system hands to a database
// object's attribute step: plain holders of one record each, their operations
// made from the tables of the traits interfaces.

#include "gi/WzGiRenderTraits.h"

// The row's getter name doubles as the field name after m_, so table and record must agree on it.
// this-> is required: in the templates below m_data belongs to a dependent base and would not be
// found by its bare name. Values are stored as given, with no range check.
#define WZ_GI_TRAITS_OVERRIDE(T, get, set, def)                            \
    void set(const T& value) override { this->m_data.m_##get = value; }   \
    T get() const override { return this->m_data.m_##get; }
// For rows whose values are set together: the names of the values, not the getter's name, pick the
// fields, and the getter answers through its reference arguments.
#define WZ_GI_TRAITS_OVERRIDE2(get, set, Ta, a, da, Tb, b, db) \
    void set(Ta a, Tb b) override                             \
    {                                                         \
        this->m_data.m_##a = a;                               \
        this->m_data.m_##b = b;                               \
    }                                                         \
    void get(Ta& a, Tb& b) const override                     \
    {                                                         \
        a = this->m_data.m_##a;                               \
        b = this->m_data.m_##b;                               \
    }
#define WZ_GI_TRAITS_OVERRIDE3(get, set, Ta, a, da, Tb, b, db, Tc, c, dc) \
    void set(Ta a, Tb b, Tc c) override                                  \
    {                                                                    \
        this->m_data.m_##a = a;                                          \
        this->m_data.m_##b = b;                                          \
        this->m_data.m_##c = c;                                          \
    }                                                                    \
    void get(Ta& a, Tb& b, Tc& c) const override                         \
    {                                                                    \
        a = this->m_data.m_##a;                                          \
        b = this->m_data.m_##b;                                          \
        c = this->m_data.m_##c;                                          \
    }
#define WZ_GI_TRAITS_OVERRIDE4(get, set, Ta, a, da, Tb, b, db, Tc, c, dc, Td, d, dd) \
    void set(Ta a, Tb b, Tc c, Td d) override                                       \
    {                                                                               \
        this->m_data.m_##a = a;                                                     \
        this->m_data.m_##b = b;                                                     \
        this->m_data.m_##c = c;                                                     \
        this->m_data.m_##d = d;                                                     \
    }                                                                               \
    void get(Ta& a, Tb& b, Tc& c, Td& d) const override                             \
    {                                                                               \
        a = this->m_data.m_##a;                                                     \
        b = this->m_data.m_##b;                                                     \
        c = this->m_data.m_##c;                                                     \
        d = this->m_data.m_##d;                                                     \
    }

// One record behind an interface, whole for copying into holders.
template <class I, class D>
class WzGiTraitsRecordImpl : public I
{
public:
    using Record = D;
    // A reference to the live record: later setter calls show through it, so a holder that wants
    // to keep a state must copy it.
    const D& data() const noexcept { return m_data; }

protected:
    // Protected so that the light constructors can write their kind into it; the override macros
    // rely on this exact name.
    D m_data;
};

// The operations every standard light shares.
template <class I, class D>
class WzGiLightTraitsImpl : public WzGiTraitsRecordImpl<I, D>
{
public:
    WZ_GI_STANDARD_LIGHT_TRAITS(WZ_GI_TRAITS_OVERRIDE)
    std::int32_t drawableType() const noexcept { return this->m_data.m_drawableType; }
};

// Shared by the point and the web light, which differ in interface and record; the spot and
// distant lights derive from the plain light layer instead.
template <class I, class D>
class WzGiPointLightTraitsBaseImpl : public WzGiLightTraitsImpl<I, D>
{
public:
    WZ_GI_POINT_LIGHT_TRAITS(WZ_GI_TRAITS_OVERRIDE)
};

// Backgrounds and render settings hold their record the same way.
template <class I, class D>
class WzGiBackgroundTraitsImpl : public WzGiTraitsRecordImpl<I, D>
{
};

// B may be any base that offers the interface and an m_data member, whether a record or a
// reference to one. Inheriting B's constructors lets a base that needs the record passed in be
// built through this layer.
template <class B>
class WzGiRenderSettingsTraitsImplBase : public B
{
public:
    using B::B;
    WZ_GI_RENDER_SETTINGS_TRAITS(WZ_GI_TRAITS_OVERRIDE)
};

// The constructor writes the kind into the record itself, so a copy taken from data() still tells
// which light it came from.
class WzGiPointLightTraitsImpl : public WzGiPointLightTraitsBaseImpl<WzGiPointLightTraits, WzGiPointLightTraitsData>
{
    WZ_RX_DECLARE_MEMBERS(WzGiPointLightTraitsImpl)
    WzGiPointLightTraitsImpl() noexcept { m_data.m_drawableType = 2; }
};

// Hotspot and falloff have their own setter because they are accepted or refused as a pair. Angles
// are in radians, from 0 to 160 degrees, hotspot not above falloff: 0.5 and 0.8 (about 29 and 46
// degrees) are stored, while 0.8 and 0.5 return false and leave both old values.
class WzGiSpotLightTraitsImpl : public WzGiLightTraitsImpl<WzGiSpotLightTraits, WzGiSpotLightTraitsData>
{
    WZ_RX_DECLARE_MEMBERS(WzGiSpotLightTraitsImpl)
    WzGiSpotLightTraitsImpl() noexcept { m_data.m_drawableType = 3; }
    WZ_GI_SPOT_LIGHT_TRAITS(WZ_GI_TRAITS_OVERRIDE)
    bool setHotspotAndFalloff(double hotspot, double falloff) override;
    double hotspot() const override { return m_data.m_hotspot; }
    double falloff() const override { return m_data.m_falloff; }
};

class WzGiDistantLightTraitsImpl : public WzGiLightTraitsImpl<WzGiDistantLightTraits, WzGiDistantLightTraitsData>
{
    WZ_RX_DECLARE_MEMBERS(WzGiDistantLightTraitsImpl)
    WzGiDistantLightTraitsImpl() noexcept { m_data.m_drawableType = 1; }
    WZ_GI_DISTANT_LIGHT_TRAITS(WZ_GI_TRAITS_OVERRIDE)
};

// Carries the point light's rows from its base and adds the web rows; kind 10 keeps its record
// distinct from a point light's 2.
class WzGiWebLightTraitsImpl : public WzGiPointLightTraitsBaseImpl<WzGiWebLightTraits, WzGiWebLightTraitsData>
{
    WZ_RX_DECLARE_MEMBERS(WzGiWebLightTraitsImpl)
    WzGiWebLightTraitsImpl() noexcept { m_data.m_drawableType = 10; }
    WZ_GI_WEB_LIGHT_TRAITS(WZ_GI_TRAITS_OVERRIDE)
};

// Derives from the plain record layer, not the light layer, so it has only the rows of its own
// table. No constructor sets the kind here: it is whatever the record starts with.
class WzGiLightTraitsVpDepImpl : public WzGiTraitsRecordImpl<WzGiLightTraitsVpDep, WzGiLightTraitsVpDepData>
{
    WZ_RX_DECLARE_MEMBERS(WzGiLightTraitsVpDepImpl)
    WZ_GI_LIGHT_VPDEP_TRAITS(WZ_GI_TRAITS_OVERRIDE)
    std::int32_t drawableType() const noexcept { return m_data.m_drawableType; }
};

// The record carries the background's kind from its construction.
#define WZ_GI_DECLARE_BACKGROUND_IMPL(C, I, D, TABLE)         \
    class C : public WzGiBackgroundTraitsImpl<I, D>           \
    {                                                         \
        WZ_RX_DECLARE_MEMBERS(C)                              \
        TABLE(WZ_GI_TRAITS_OVERRIDE)                          \
        std::int32_t drawableType() const noexcept { return m_data.m_drawableType; } \
    };

// The last argument is the bare name of a table macro. It stays unexpanded while it is passed and
// is invoked inside the class body, where the override macro is given to it.
WZ_GI_DECLARE_BACKGROUND_IMPL(WzGiSolidBackgroundTraitsImpl, WzGiSolidBackgroundTraits,
                              WzGiSolidBackgroundTraitsData, WZ_GI_SOLID_BACKGROUND_TRAITS)
WZ_GI_DECLARE_BACKGROUND_IMPL(WzGiGradientBackgroundTraitsImpl, WzGiGradientBackgroundTraits,
                              WzGiGradientBackgroundTraitsData, WZ_GI_GRADIENT_BACKGROUND_TRAITS)
WZ_GI_DECLARE_BACKGROUND_IMPL(WzGiImageBackgroundTraitsImpl, WzGiImageBackgroundTraits,
                              WzGiImageBackgroundTraitsData, WZ_GI_IMAGE_BACKGROUND_TRAITS)
WZ_GI_DECLARE_BACKGROUND_IMPL(WzGiGroundPlaneBackgroundTraitsImpl, WzGiGroundPlaneBackgroundTraits,
                              WzGiGroundPlaneBackgroundTraitsData, WZ_GI_GROUND_PLANE_BACKGROUND_TRAITS)
WZ_GI_DECLARE_BACKGROUND_IMPL(WzGiSkyBackgroundTraitsImpl, WzGiSkyBackgroundTraits, WzGiSkyBackgroundTraitsData,
                              WZ_GI_SKY_BACKGROUND_TRAITS)
WZ_GI_DECLARE_BACKGROUND_IMPL(WzGiIBLBackgroundTraitsImpl, WzGiIBLBackgroundTraits, WzGiIBLBackgroundTraitsData,
                              WZ_GI_IBL_BACKGROUND_TRAITS)
#undef WZ_GI_DECLARE_BACKGROUND_IMPL

class WzGiRenderEnvironmentTraitsImpl
    : public WzGiTraitsRecordImpl<WzGiRenderEnvironmentTraits, WzGiRenderEnvironmentTraitsData>
{
    WZ_RX_DECLARE_MEMBERS(WzGiRenderEnvironmentTraitsImpl)
    WZ_GI_RENDER_ENVIRONMENT_TRAITS(WZ_GI_TRAITS_OVERRIDE)
    void setEnvironment(const WzGiMaterialTexture* pTexture) override;
    // The static cast behind this getter relies on setEnvironment, which stores either null or a
    // clone that passed a dynamic cast to the texture type. The pointer returned refers to the
    // held clone itself, not to another copy.
    WzGiMaterialTexturePtr environment() const override;
};

class WzGiVisualStyleTraitsImpl : public WzGiTraitsRecordImpl<WzGiVisualStyleTraits, WzGiVisualStyleTraitsData>
{
    WZ_RX_DECLARE_MEMBERS(WzGiVisualStyleTraitsImpl)
    WZ_GI_VISUAL_STYLE_TRAITS(WZ_GI_TRAITS_OVERRIDE)
};

// The background layer serves here only as a record holder; it adds no operations of its own.
class WzGiRenderSettingsTraitsImpl
    : public WzGiRenderSettingsTraitsImplBase<
          WzGiBackgroundTraitsImpl<WzGiRenderSettingsTraits, WzGiRenderSettingsTraitsData>>
{
    WZ_RX_DECLARE_MEMBERS(WzGiRenderSettingsTraitsImpl)
};

template <class B>
class WzGiMentalRayRenderSettingsTraitsImplBase : public B
{
public:
    using B::B;
    // Rows here hold one to four values, hence the four macros; each makes one setter and one
    // getter for its whole row.
    WZ_GI_MENTAL_RAY_TRAITS(WZ_GI_TRAITS_OVERRIDE, WZ_GI_TRAITS_OVERRIDE2, WZ_GI_TRAITS_OVERRIDE3,
                            WZ_GI_TRAITS_OVERRIDE4)
};

// Goes on top of the common settings layer, whose operations it leaves alone. As the generated
// methods are marked override, a B whose interface lacks a row's operation does not compile.
template <class B>
class WzGiRapidRTRenderSettingsTraitsImplBase : public B
{
public:
    using B::B;
    WZ_GI_RAPID_RT_TRAITS(WZ_GI_TRAITS_OVERRIDE)
};

// Read from the inside out: the record, the common settings, then the mental-ray rows, all writing
// to the same m_data.
class WzGiMentalRayRenderSettingsTraitsImpl
    : public WzGiMentalRayRenderSettingsTraitsImplBase<WzGiRenderSettingsTraitsImplBase<
          WzGiBackgroundTraitsImpl<WzGiMentalRayRenderSettingsTraits, WzGiMentalRayRenderSettingsTraitsData>>>
{
    WZ_RX_DECLARE_MEMBERS(WzGiMentalRayRenderSettingsTraitsImpl)
};

// The same layering with the RapidRT rows outermost. This object owns its record, while the
// combined object puts these layers over a reference to a shared one.
class WzGiRapidRTRenderSettingsTraitsImpl
    : public WzGiRapidRTRenderSettingsTraitsImplBase<WzGiRenderSettingsTraitsImplBase<
          WzGiBackgroundTraitsImpl<WzGiRapidRTRenderSettingsTraits, WzGiRapidRTRenderSettingsTraitsData>>>
{
    WZ_RX_DECLARE_MEMBERS(WzGiRapidRTRenderSettingsTraitsImpl)
};
