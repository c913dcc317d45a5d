/*
 * Declares the storage behind a visual style and the short accessors over it, with the starting
 * values written beside most fields. The part setters store what they are given without range
 * checks, colours pass through vsiAssignColor, and the setters with an enable argument also touch
 * a flag word. The style holds its three parts by value and reaches them in two ways: callers get
 * references to the parts, while access by property number goes through the style and also keeps
 * an operation for the property. Changes made through a part reference therefore leave the
 * operations as they were.
 */
#pragma once
// The visual style data of the database's style objects: the face, edge and
// display parts keep properties 0 to 27 and 53 as fields; the style keeps
// the others, its type and one operation per property. Each part can also be
// made alone through its class.

#include <array>
#include <cstdint>

#include "gi/WzGiVisualStyle.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/text/WzString.h"

// A copy of a colour of any kind: its value and names as they are.
inline void vsiAssignColor(WzCmColor& target, const WzCmColorBase& source)
{
    // The setters receive the base class WzCmColorBase, so value and names are carried over one by
    // one. Leaving out the names would pair the new value with the names of the old colour.
    target.setRawColor(source.color());
    target.setRawNames(source.colorName(), source.bookName());
}

// Holds the face values and one word of modifier bits that is independent of them: a level can be
// stored while its bit is off. The fields are public because WzGiVisualStyleImpl reads them
// directly and points to m_monoColor.
class WzGiFaceStyleImpl : public WzGiFaceStyle
{
    WZ_RX_DECLARE_MEMBERS(WzGiFaceStyleImpl)

    static WzRxObjectPtr pseudoConstructor();
    WzGiFaceStyleImpl();

    void setLightingModel(std::int32_t value) override { m_lightingModel = value; }
    std::int32_t lightingModel() const override { return m_lightingModel; }
    void setLightingQuality(std::int32_t value) override { m_lightingQuality = value; }
    std::int32_t lightingQuality() const override { return m_lightingQuality; }
    // Also called by setMonoColor, with 3, when its enable is true. An override therefore sees
    // changes of mode that come with a colour.
    void setFaceColorMode(std::int32_t value) override { m_faceColorMode = value; }
    std::int32_t faceColorMode() const override { return m_faceColorMode; }
    // Replaces all modifier bits at once; setFaceModifier changes only those in its mask and
    // returns the resulting word.
    void setFaceModifiers(std::int32_t value) override { m_modifiers = value; }
    std::int32_t setFaceModifier(std::uint32_t mask, bool on) override;
    std::int32_t faceModifiers() const override { return m_modifiers; }
    void setOpacityLevel(double value, bool enable) override;
    double opacityLevel() const override { return m_opacity; }
    void setSpecularLevel(double value, bool enable) override;
    double specularLevel() const override { return m_specular; }
    void setMonoColor(const WzCmColorBase& color, bool enable) override;
    const WzCmColorBase& monoColor() const override { return m_monoColor; }
    // Writing through this reference changes the stored colour but not the colour mode, unlike
    // setMonoColor with enable true.
    WzCmColorBase& monoColor() override { return m_monoColor; }

    // No modifier is on at first, so the opacity and specular defaults below are stored without
    // their bits being set.
    std::int32_t m_modifiers = 0;
    std::int32_t m_lightingModel = 2;
    std::int32_t m_lightingQuality = 2;
    std::int32_t m_faceColorMode = 0;
    double m_opacity = 0.6;
    double m_specular = 30.0;
    WzCmColor m_monoColor;  // true colour white
};

// Keeps two separate flag words, m_edgeStyles and m_modifiers, whose masks must not be mixed:
// setEdgeStyle works on the first, setEdgeModifier on the second. Setters with an enable argument
// may set a modifier bit; those without one change their own field only.
class WzGiEdgeStyleImpl : public WzGiEdgeStyle
{
    WZ_RX_DECLARE_MEMBERS(WzGiEdgeStyleImpl)

    static WzRxObjectPtr pseudoConstructor();
    WzGiEdgeStyleImpl();

    void setEdgeModel(std::int32_t value) override { m_edgeModel = value; }
    std::int32_t edgeModel() const override { return m_edgeModel; }
    void setEdgeStyles(std::int32_t value) override { m_edgeStyles = value; }
    std::int32_t setEdgeStyle(std::uint32_t mask, bool on) override;
    std::int32_t edgeStyles() const override { return m_edgeStyles; }
    // No modifier bit goes with this colour, and the same holds for the obscured and silhouette
    // colours. Of the four edge colours only setEdgeColor takes an enable argument.
    void setIntersectionColor(const WzCmColorBase& color) override { vsiAssignColor(m_intersectionColor, color); }
    const WzCmColorBase& intersectionColor() const override { return m_intersectionColor; }
    WzCmColorBase& intersectionColor() override { return m_intersectionColor; }
    void setObscuredColor(const WzCmColorBase& color) override { vsiAssignColor(m_obscuredColor, color); }
    const WzCmColorBase& obscuredColor() const override { return m_obscuredColor; }
    WzCmColorBase& obscuredColor() override { return m_obscuredColor; }
    void setObscuredLinetype(std::int32_t value) override { m_obscuredLinetype = value; }
    std::int32_t obscuredLinetype() const override { return m_obscuredLinetype; }
    void setIntersectionLinetype(std::int32_t value) override { m_intersectionLinetype = value; }
    std::int32_t intersectionLinetype() const override { return m_intersectionLinetype; }
    void setCreaseAngle(double value) override { m_creaseAngle = value; }
    double creaseAngle() const override { return m_creaseAngle; }
    // Replaces the whole word, including bits that setters such as setEdgeWidth turned on earlier.
    // Call it before those setters if their bits are to last.
    void setEdgeModifiers(std::int32_t value) override { m_modifiers = value; }
    std::int32_t setEdgeModifier(std::uint32_t mask, bool on) override;
    std::int32_t edgeModifiers() const override { return m_modifiers; }
    void setEdgeColor(const WzCmColorBase& color, bool enable) override;
    const WzCmColorBase& edgeColor() const override { return m_edgeColor; }
    // Changes made through this reference do not set the kColor modifier; setEdgeColor with enable
    // true does.
    WzCmColorBase& edgeColor() override { return m_edgeColor; }
    void setEdgeOpacityLevel(double value, bool enable) override;
    double edgeOpacityLevel() const override { return m_opacity; }
    void setEdgeWidth(std::int32_t value, bool enable) override;
    std::int32_t edgeWidth() const override { return m_width; }
    void setOverhang(std::int32_t value, bool enable) override;
    std::int32_t overhang() const override { return m_overhang; }
    void setJitter(std::int32_t value, bool enable) override;
    std::int32_t jitter() const override { return m_jitter; }
    void setProperty53Value(std::int32_t value, bool enable) override;
    std::int32_t property53Value() const override { return m_property53; }
    void setSilhouetteColor(const WzCmColorBase& color) override { vsiAssignColor(m_silhouetteColor, color); }
    const WzCmColorBase& silhouetteColor() const override { return m_silhouetteColor; }
    WzCmColorBase& silhouetteColor() override { return m_silhouetteColor; }
    // Only the low 16 bits are kept, and the getter returns them as a value from 0 to 65535: 65541
    // comes back as 5, and -1 as 65535.
    void setSilhouetteWidth(std::int32_t value) override { m_silhouetteWidth = static_cast<std::uint16_t>(value); }
    std::int32_t silhouetteWidth() const override { return m_silhouetteWidth; }
    void setHaloGap(std::int32_t value, bool enable) override;
    std::int32_t haloGap() const override { return m_haloGap; }
    // Narrowed like the silhouette width, so a count above 65535 wraps round.
    void setIsolines(std::int32_t value) override { m_isolines = static_cast<std::uint16_t>(value); }
    std::int32_t isolines() const override { return m_isolines; }
    void setHidePrecision(bool value) override { m_hidePrecision = value; }
    bool hidePrecision() const override { return m_hidePrecision; }
    // The numbered access of WzGiVisualStyleImpl has no case for this value, so it has no
    // operation and is reached through the edge part itself.
    void setEdgeStyleApply(std::int32_t value) override { m_edgeStyleApply = value; }
    std::int32_t edgeStyleApply() const override { return m_edgeStyleApply; }

    std::int32_t m_overhang = 6;
    std::int32_t m_jitter = 2;
    std::uint16_t m_silhouetteWidth = 5;
    std::int32_t m_haloGap = 0;
    std::uint16_t m_isolines = 0;
    bool m_hidePrecision = false;
    std::int32_t m_edgeModel = 1;
    std::int32_t m_edgeStyles = 4;
    std::int32_t m_obscuredLinetype = 1;
    std::int32_t m_intersectionLinetype = 1;
    double m_creaseAngle = 1.0;
    // Starts with a single bit on, binary 1000, where the face modifiers start with none. An edge
    // setter called with enable true adds its bit to this one.
    std::int32_t m_modifiers = 8;
    double m_opacity = 1.0;
    std::int32_t m_width = 1;
    WzCmColor m_edgeColor;          // colour index 7
    WzCmColor m_silhouetteColor;    // colour index 7
    WzCmColor m_intersectionColor;  // colour index 7
    WzCmColor m_obscuredColor;      // none
    std::int32_t m_edgeStyleApply = 0;
    // Stored among the edge fields although its number, 53, lies outside the 0 to 27 range of the
    // other part properties. Like width or jitter it has a modifier bit of its own.
    std::int32_t m_property53 = 2;

private:
    // Sets the bit when on is true and otherwise does nothing; despite the bool it is no way to
    // clear a modifier.
    void enable(std::uint32_t bit, bool on);
};

// Needs no constructor, since plain initializers cover its three fields. Its setters touch one
// field each, and brightness and shadow type have no flag in m_settings that is switched along
// with them.
class WzGiDisplayStyleImpl : public WzGiDisplayStyle
{
    WZ_RX_DECLARE_MEMBERS(WzGiDisplayStyleImpl)

    static WzRxObjectPtr pseudoConstructor();

    void setDisplaySettings(std::int32_t value) override { m_settings = value; }
    // Changes the bits in mask and returns the whole settings word. From the starting word 1, mask
    // 4 with on true gives 5.
    std::int32_t setDisplaySettingFlag(std::uint32_t mask, bool on) override;
    std::int32_t displaySettings() const override { return m_settings; }
    void setBrightness(double value) override { m_brightness = value; }
    double brightness() const override { return m_brightness; }
    void setShadowType(std::int32_t value) override { m_shadowType = value; }
    std::int32_t shadowType() const override { return m_shadowType; }

    std::int32_t m_settings = 1;
    std::int32_t m_shadowType = 0;
    double m_brightness = 0.0;
};

// Ties the three parts together with the style's own values and an operation for each property
// number. A property has one storage place, found by the switches in setPropertyValue and
// propertyValueInto and by colorProperty, so a new property must be added to the matching places
// together.
class WzGiVisualStyleImpl : public WzGiVisualStyle
{
    WZ_RX_DECLARE_MEMBERS(WzGiVisualStyleImpl)

    static WzRxObjectPtr pseudoConstructor();
    WzGiVisualStyleImpl();

    // The reference leads to a member of this style and ends with it. The same holds for the edge
    // and display parts.
    WzGiFaceStyle& faceStyle() override { return m_face; }
    const WzGiFaceStyle& faceStyle() const override { return m_face; }
    WzGiEdgeStyle& edgeStyle() override { return m_edge; }
    const WzGiEdgeStyle& edgeStyle() const override { return m_edge; }
    WzGiDisplayStyle& displayStyle() override { return m_display; }
    const WzGiDisplayStyle& displayStyle() const override { return m_display; }

    // False means the type was refused and type() still gives the old number.
    bool setType(std::int32_t type) override;
    std::int32_t type() const override { return m_type; }
    using WzGiVisualStyle::setPropertyValue;
    // Colour properties only: 6, 9, 10, 15 and 20 go to their part (the face
    // colour mode and the edge colour bit untouched), 41, 44 and 51 are
    // assigned whole with their names.
    bool setPropertyValue(std::int32_t property, const WzCmColor& value, std::int32_t operation) override;
    // Values of the parts go through their setters with the value's own
    // modifier bit as "enable", so the flag words never change here.
    bool setPropertyValue(std::int32_t property, const WzGiVariant* pValue, std::int32_t operation) override;
    // Sets the operation without a value, so an operation can be changed while its property stays
    // as it is. False for a number out of range.
    bool setPropertyOperation(std::int32_t property, std::int32_t operation) override;
    // pOperation may be null when only the value is wanted.
    WzGiVariantPtr propertyValue(std::int32_t property, std::int32_t* pOperation = nullptr) const override;
    // The same into a variant of the caller's (filing writes every property).
    void propertyValueInto(std::int32_t property, WzGiVariant& v, std::int32_t* pOperation = nullptr) const;
    std::int32_t propertyOperation(std::int32_t property) const override;
    // The whole stored colour (value and names) of a colour property; null
    // for another property.
    const WzCmColor* colorProperty(std::int32_t property) const;

    // Held by value: the numbered setters call straight into the parts, and no part can be
    // missing.
    WzStaticRxObject<WzGiFaceStyleImpl> m_face;
    WzStaticRxObject<WzGiEdgeStyleImpl> m_edge;
    WzStaticRxObject<WzGiDisplayStyleImpl> m_display;
    // Set by setType alone. Later changes to single properties do not reset it, so a style can
    // report a type while some of its values differ from what that type configured.
    std::int32_t m_type = kNoPresetType;
    // Indexed by property number, colour properties included. It has no initializer here; the
    // constructor must fill it before an entry is read.
    std::array<std::int32_t, kPropertyCount> m_operations;
    // Index is property number less 28, so the two that start true are properties 29 and 30.
    std::array<bool, 9> m_switches{false, true, true, false, false, false, false, false, false};  // 28-36
    std::int32_t m_p37 = 50;
    double m_p38 = 0.0;
    double m_p39 = 1.0;
    std::int32_t m_p40 = 0;
    // Given its starting colour by the constructor, as are m_p44, m_p51 and the text in m_p54.
    WzCmColor m_p41;
    std::int32_t m_p42 = 50;
    std::int32_t m_p43 = 3;
    WzCmColor m_p44;
    bool m_p45 = false;
    // Index is property number less 46: property 48 is the last entry, index 2.
    std::array<std::int32_t, 3> m_p46to48{50, 50, 50};
    bool m_p49 = false;
    std::int32_t m_p50 = 50;
    WzCmColor m_p51;
    double m_p52 = 1.0;
    WzString m_p54;
    bool m_p55 = false;
    double m_p56 = 1.0;
    double m_p57 = 1.0;
};
