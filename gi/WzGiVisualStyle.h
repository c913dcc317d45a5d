#pragma once
// Visual styles: how a view draws faces, edges and the display as a whole.
// A style is a type number and 58 numbered, typed properties, each with an
// operation code. Properties 0 to 27 and 53 are also reached through the
// face, edge and display parts; the others only by number. Two kinds of
// style exist: the data of the database's style objects and the per-view
// copy of the graphics system (WzGiVisualStyleDataContainer below). What they
// share is here: the property kinds, the presets of each style type, the
// typed setters, the flag bits, the part copies and whole-style copy and
// comparison.

#include <array>
#include <cstdint>

#include "gi/WzGiVariant.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzCmColorBase.h"
#include "runtime/text/WzString.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

// Faces: lighting model and quality, colour mode, opacity, highlight and the
// mono colour. A setter with "enable" also switches its value's modifier bit
// on; enable false never switches a bit off.
class WzGiFaceStyle : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiFaceStyle)

    enum ModifierFlags : std::uint32_t
    {
        kOpacity = 1,
        kSpecular = 2,
    };

    virtual void setLightingModel(std::int32_t value) = 0;
    virtual std::int32_t lightingModel() const = 0;
    virtual void setLightingQuality(std::int32_t value) = 0;
    virtual std::int32_t lightingQuality() const = 0;
    virtual void setFaceColorMode(std::int32_t value) = 0;
    virtual std::int32_t faceColorMode() const = 0;
    virtual void setFaceModifiers(std::int32_t value) = 0;
    // Sets (on) or clears the bits; answers the new flag word.
    virtual std::int32_t setFaceModifier(std::uint32_t mask, bool on) = 0;
    virtual std::int32_t faceModifiers() const = 0;
    bool isFaceModifierSet(std::uint32_t mask) const { return (std::uint32_t(faceModifiers()) & mask) != 0; }
    virtual void setOpacityLevel(double value, bool enable) = 0;
    virtual double opacityLevel() const = 0;
    virtual void setSpecularLevel(double value, bool enable) = 0;
    virtual double specularLevel() const = 0;
    // Enable also sets the face colour mode to 3.
    virtual void setMonoColor(const WzCmColorBase& color, bool enable) = 0;
    virtual const WzCmColorBase& monoColor() const = 0;
    virtual WzCmColorBase& monoColor() = 0;

protected:
    WzGiFaceStyle() = default;
};

// Edges: which edges are drawn and how.
class WzGiEdgeStyle : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiEdgeStyle)

    enum StyleFlags : std::uint32_t
    {
        kSilhouettes = 2,
        kObscured = 4,
        kIntersection = 8,
    };
    enum ModifierFlags : std::uint32_t
    {
        kOverhang = 1,
        kJitter = 2,
        kWidth = 4,
        kColor = 8,
        kHaloGap = 0x10,
        kAlwaysOnTop = 0x40,
        kOpacity = 0x80,
        kProperty53 = 0x100,
    };

    virtual void setEdgeModel(std::int32_t value) = 0;
    virtual std::int32_t edgeModel() const = 0;
    virtual void setEdgeStyles(std::int32_t value) = 0;
    virtual std::int32_t setEdgeStyle(std::uint32_t mask, bool on) = 0;
    virtual std::int32_t edgeStyles() const = 0;
    bool isEdgeStyleSet(std::uint32_t mask) const { return (std::uint32_t(edgeStyles()) & mask) != 0; }
    virtual void setIntersectionColor(const WzCmColorBase& color) = 0;
    virtual const WzCmColorBase& intersectionColor() const = 0;
    virtual WzCmColorBase& intersectionColor() = 0;
    virtual void setObscuredColor(const WzCmColorBase& color) = 0;
    virtual const WzCmColorBase& obscuredColor() const = 0;
    virtual WzCmColorBase& obscuredColor() = 0;
    virtual void setObscuredLinetype(std::int32_t value) = 0;
    virtual std::int32_t obscuredLinetype() const = 0;
    virtual void setIntersectionLinetype(std::int32_t value) = 0;
    virtual std::int32_t intersectionLinetype() const = 0;
    virtual void setCreaseAngle(double value) = 0;
    virtual double creaseAngle() const = 0;
    virtual void setEdgeModifiers(std::int32_t value) = 0;
    virtual std::int32_t setEdgeModifier(std::uint32_t mask, bool on) = 0;
    virtual std::int32_t edgeModifiers() const = 0;
    bool isEdgeModifierSet(std::uint32_t mask) const { return (std::uint32_t(edgeModifiers()) & mask) != 0; }
    virtual void setEdgeColor(const WzCmColorBase& color, bool enable) = 0;
    virtual const WzCmColorBase& edgeColor() const = 0;
    virtual WzCmColorBase& edgeColor() = 0;
    virtual void setEdgeOpacityLevel(double value, bool enable) = 0;
    virtual double edgeOpacityLevel() const = 0;
    virtual void setEdgeWidth(std::int32_t value, bool enable) = 0;
    virtual std::int32_t edgeWidth() const = 0;
    virtual void setOverhang(std::int32_t value, bool enable) = 0;
    virtual std::int32_t overhang() const = 0;
    virtual void setJitter(std::int32_t value, bool enable) = 0;
    virtual std::int32_t jitter() const = 0;
    virtual void setProperty53Value(std::int32_t value, bool enable) = 0;
    virtual std::int32_t property53Value() const = 0;
    virtual void setSilhouetteColor(const WzCmColorBase& color) = 0;
    virtual const WzCmColorBase& silhouetteColor() const = 0;
    virtual WzCmColorBase& silhouetteColor() = 0;
    // Kept as 16 bits.
    virtual void setSilhouetteWidth(std::int32_t value) = 0;
    virtual std::int32_t silhouetteWidth() const = 0;
    virtual void setHaloGap(std::int32_t value, bool enable) = 0;
    virtual std::int32_t haloGap() const = 0;
    // Kept as 16 bits, unsigned.
    virtual void setIsolines(std::int32_t value) = 0;
    virtual std::int32_t isolines() const = 0;
    virtual void setHidePrecision(bool value) = 0;
    virtual bool hidePrecision() const = 0;
    // Not a numbered property; older files carry it.
    virtual void setEdgeStyleApply(std::int32_t value) = 0;
    virtual std::int32_t edgeStyleApply() const = 0;

protected:
    WzGiEdgeStyle() = default;
};

// View-wide settings.
class WzGiDisplayStyle : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiDisplayStyle)

    enum DisplaySettingFlags : std::uint32_t
    {
        kBackgrounds = 1,
        kMaterials = 8,
    };

    virtual void setDisplaySettings(std::int32_t value) = 0;
    virtual std::int32_t setDisplaySettingFlag(std::uint32_t mask, bool on) = 0;
    virtual std::int32_t displaySettings() const = 0;
    bool isDisplaySettingFlagSet(std::uint32_t mask) const { return (std::uint32_t(displaySettings()) & mask) != 0; }
    virtual void setBrightness(double value) = 0;
    virtual double brightness() const = 0;
    virtual void setShadowType(std::int32_t value) = 0;
    virtual std::int32_t shadowType() const = 0;

protected:
    WzGiDisplayStyle() = default;
};

class WzGiVisualStyle : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiVisualStyle)

    static constexpr std::int32_t kPropertyCount = 58;

    // The type the database calls "Flat" ... "Shaded" (see the preset table in
    // the .cpp); 10 configures nothing.
    static constexpr std::int32_t kNoPresetType = 10;

    // Kind of a property: the variant kinds 1 bool, 2 int, 3 double, 4 colour,
    // 5 string. WzError 5 for a number outside 0..57.
    static std::int32_t propertyType(std::int32_t property);

    virtual WzGiFaceStyle& faceStyle() = 0;
    virtual const WzGiFaceStyle& faceStyle() const = 0;
    virtual WzGiEdgeStyle& edgeStyle() = 0;
    virtual const WzGiEdgeStyle& edgeStyle() const = 0;
    virtual WzGiDisplayStyle& displayStyle() = 0;
    virtual const WzGiDisplayStyle& displayStyle() const = 0;

    // Copy one part from another style through its getters and this style's
    // setters (enable false; the modifier words last, so the copied bits win).
    virtual void setFaceStyle(const WzGiFaceStyle& other);
    virtual void setEdgeStyle(const WzGiEdgeStyle& other);
    virtual void setDisplayStyle(const WzGiDisplayStyle& other);

    // Configures every property for the type, then stores it; false (type
    // unchanged, properties set so far kept) when the configuration throws.
    virtual bool setType(std::int32_t type) = 0;
    virtual std::int32_t type() const = 0;

    // Typed setters: each builds a variant of its kind and calls the variant
    // form; false for a number outside 0..57 or a property of another kind.
    virtual bool setPropertyValue(std::int32_t property, const WzString& value, std::int32_t operation);
    virtual bool setPropertyValue(std::int32_t property, const WzCmEntityColor& value, std::int32_t operation);
    // A whole colour (value and names); the implementation's own.
    virtual bool setPropertyValue(std::int32_t property, const WzCmColor& value, std::int32_t operation) = 0;
    // Each component clamped to 0..1, times 255, rounded half away from zero;
    // a true colour.
    virtual bool setPropertyValue(std::int32_t property, double red, double green, double blue, std::int32_t operation);
    virtual bool setPropertyValue(std::int32_t property, double value, std::int32_t operation);
    virtual bool setPropertyValue(std::int32_t property, bool value, std::int32_t operation);
    virtual bool setPropertyValue(std::int32_t property, std::int32_t value, std::int32_t operation);
    // False for a number outside 0..57, a null value or a value whose kind is
    // not the property's; the stored value and operation then stay.
    virtual bool setPropertyValue(std::int32_t property, const WzGiVariant* pValue, std::int32_t operation) = 0;
    // A text literal would otherwise turn into the bool form.
    bool setPropertyValue(std::int32_t property, const char16_t* value, std::int32_t operation) = delete;

    virtual bool setPropertyOperation(std::int32_t property, std::int32_t operation) = 0;
    // A new variant with the value (undefined for a number outside 0..57,
    // then the operation is not written).
    virtual WzGiVariantPtr propertyValue(std::int32_t property, std::int32_t* pOperation = nullptr) const = 0;
    // -1 for a number outside 0..57.
    virtual std::int32_t propertyOperation(std::int32_t property) const = 0;

    // Bits of the flag properties 3, 8, 14, 25 and 27 one by one (the value's
    // operation is kept). WzError 5 for a number outside 0..57; false for any
    // other property.
    virtual bool setPropertyFlag(std::int32_t property, std::uint32_t mask, bool on);
    virtual bool propertyFlag(std::int32_t property, std::uint32_t mask) const;

    // Whole styles: the target takes the source's type, then every value and
    // operation; equal when type and all 58 values and operations are.
    static void copyVisualStyle(WzGiVisualStyle& target, const WzGiVisualStyle& source);
    static bool isEqualVisualStyle(const WzGiVisualStyle& a, const WzGiVisualStyle& b);

protected:
    WzGiVisualStyle() = default;
    // The preset configuration of a type (nothing for 10 and types outside
    // 0..31); the implementations' setType wraps it.
    void configureForType(std::int32_t type);
};

using WzGiVisualStylePtr = WzSmartPtr<WzGiVisualStyle>;

// The graphics system's own copy of a view's style: every property kept as a
// variant beside its operation, starting from the values a new database style
// has (type 10). The three parts read and write the numbered properties.
class WzGiVisualStyleDataContainer : public WzGiVisualStyle
{
public:
    // A colour property seen as a colour: every operation reads or changes
    // the packed value of the property's variant in place (a variant that
    // holds no colour throws WzError_InvalidVariantType). Names are not kept.
    class WzCmColorBaseAdapt : public WzCmColorBase
    {
    public:
        explicit WzCmColorBaseAdapt(WzGiVariant& variant) noexcept : m_variant(variant) {}

        std::uint8_t colorMethod() const override { return value().colorMethod(); }
        // The entity colour's rules; WzError 5 for a method they refuse.
        void setColorMethod(std::uint8_t method) override;
        bool isByColor() const override { return colorMethod() == WzCmEntityColor::kByColor; }
        bool isByLayer() const override { return isMethodOrIndex(WzCmEntityColor::kByLayer, 256); }
        bool isByBlock() const override { return isMethodOrIndex(WzCmEntityColor::kByBlock, 0); }
        bool isByACI() const override { return colorMethod() == WzCmEntityColor::kByACI; }
        bool isForeground() const override { return isMethodOrIndex(WzCmEntityColor::kForeground, 7); }
        bool isLayerFrozen() const override { return colorMethod() == WzCmEntityColor::kLayerFrozen; }
        std::uint32_t color() const override { return value().color(); }
        // Validated as the entity colour validates a packed value.
        void setColor(std::uint32_t packed) override;
        void setRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) override;
        // Each replaces its byte alone, whatever the method.
        void setRed(std::uint8_t red) override { setByte(16, red); }
        void setGreen(std::uint8_t green) override { setByte(8, green); }
        void setBlue(std::uint8_t blue) override { setByte(0, blue); }
        std::uint8_t red() const override { return std::uint8_t(color() >> 16); }
        std::uint8_t green() const override { return std::uint8_t(color() >> 8); }
        std::uint8_t blue() const override { return std::uint8_t(color()); }
        std::uint16_t colorIndex() const override { return value().colorIndex(); }
        void setColorIndex(std::uint16_t index) override;
        // Refused: a property keeps no names.
        bool setNames(const WzString&, const WzString&) override { return false; }
        WzString colorName() const override;
        WzString bookName() const override;
        WzString displayName() const override;

    private:
        const WzCmEntityColor& value() const { return m_variant.asColor(); }
        bool isMethodOrIndex(std::uint8_t method, std::uint16_t index) const;
        void setByte(int shift, std::uint8_t byte);

        WzGiVariant& m_variant;
    };

    WzGiVisualStyleDataContainer();
    WzGiVisualStyleDataContainer(const WzGiVisualStyleDataContainer&) = delete;
    WzGiVisualStyleDataContainer& operator=(const WzGiVisualStyleDataContainer&) = delete;
    ~WzGiVisualStyleDataContainer() override;

    WzGiFaceStyle& faceStyle() override;
    const WzGiFaceStyle& faceStyle() const override;
    WzGiEdgeStyle& edgeStyle() override;
    const WzGiEdgeStyle& edgeStyle() const override;
    WzGiDisplayStyle& displayStyle() override;
    const WzGiDisplayStyle& displayStyle() const override;

    bool setType(std::int32_t type) override;
    std::int32_t type() const override { return m_type; }
    using WzGiVisualStyle::setPropertyValue;
    bool setPropertyValue(std::int32_t property, const WzCmColor& value, std::int32_t operation) override;
    bool setPropertyValue(std::int32_t property, const WzGiVariant* pValue, std::int32_t operation) override;
    bool setPropertyOperation(std::int32_t property, std::int32_t operation) override;
    WzGiVariantPtr propertyValue(std::int32_t property, std::int32_t* pOperation = nullptr) const override;
    std::int32_t propertyOperation(std::int32_t property) const override;

    // For the parts: the stored value, the value changed in place keeping its
    // operation (the colour adapters), and the value a part's setter stores,
    // which gives it operation 1.
    const WzGiVariant& value(std::int32_t property) const;
    WzGiVariant& valueForWrite(std::int32_t property);
    WzGiVariant& valueToSet(std::int32_t property);
    // Not a numbered property: the parts keep it beside the values.
    std::int32_t m_edgeStyleApply = 0;

private:
    struct Parts;
    std::int32_t m_type = kNoPresetType;
    std::array<WzGiVariantPtr, kPropertyCount> m_properties;
    std::array<std::int32_t, kPropertyCount> m_operations{};
    Parts* m_pParts = nullptr;
};
