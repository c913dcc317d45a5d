/*
 * Sets and reads the numbered properties of a visual style, and holds the larger setters of the
 * face, edge and display parts behind those numbers. A write by number is checked for range and
 * value type, then goes to a setter of a part, to a field of the style or, for a colour, to the
 * slot that colorProperty finds; the property's operation is stored after the value. Reads by
 * number go through propertyValueInto, which takes the fields directly, so its switch and the one
 * in setPropertyValue must agree number for number. Single flag bits change through vsiSwitchBits,
 * and the enable argument of a setter can turn a bit on but does not turn it off.
 */
#include "database/misc/WzGiVisualStyleImpl.h"

#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzGiFaceStyleImpl, WzGiFaceStyle, WzGiFaceStyleImpl)
WZ_DB_DEFINE_MEMBERS(WzGiEdgeStyleImpl, WzGiEdgeStyle, WzGiEdgeStyleImpl)
WZ_DB_DEFINE_MEMBERS(WzGiDisplayStyleImpl, WzGiDisplayStyle, WzGiDisplayStyleImpl)
WZ_DB_DEFINE_MEMBERS(WzGiVisualStyleImpl, WzGiVisualStyle, WzGiVisualStyleImpl)
WZ_DB_DEFINE_CREATOR(WzGiFaceStyleImpl, &WzGiFaceStyleImpl::pseudoConstructor)
WZ_DB_DEFINE_CREATOR(WzGiEdgeStyleImpl, &WzGiEdgeStyleImpl::pseudoConstructor)
WZ_DB_DEFINE_CREATOR(WzGiDisplayStyleImpl, &WzGiDisplayStyleImpl::pseudoConstructor)
WZ_DB_DEFINE_CREATOR(WzGiVisualStyleImpl, &WzGiVisualStyleImpl::pseudoConstructor)

namespace
{
// Changes word in place and also returns it, so the flag setters can hand the caller the complete
// new word and not just the bit. With word 8 and mask 2, on gives 10; with word 10 and mask 8, off
// gives 2. A mask of several bits switches them together.
std::int32_t vsiSwitchBits(std::int32_t& word, std::uint32_t mask, bool on)
{
    // The bit work is done unsigned because the masks are unsigned and ~mask has its top bit set
    // for ordinary masks.
    const std::uint32_t bits = std::uint32_t(word);
    word = std::int32_t(on ? bits | mask : bits & ~mask);
    return word;
}

WzCmColor vsiTrueColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    WzCmColor c;
    c.setRGB(red, green, blue);
    return c;
}

// Makes a colour from a method alone, for defaults such as by layer or none that need no red,
// green and blue values.
WzCmColor vsiMethodColor(std::uint8_t method)
{
    WzCmColor c;
    c.setColorMethod(method);
    return c;
}
} // namespace

// --- face ----------------------------------------------------------------------------

WzRxObjectPtr WzGiFaceStyleImpl::pseudoConstructor()
{
    return rxCreateCounted<WzGiFaceStyleImpl>();
}

// White is set here because m_monoColor has no initializer of its own; the numeric defaults stand
// beside their fields in the header.
WzGiFaceStyleImpl::WzGiFaceStyleImpl() : m_monoColor(vsiTrueColor(255, 255, 255)) {}

std::int32_t WzGiFaceStyleImpl::setFaceModifier(std::uint32_t mask, bool on)
{
    return vsiSwitchBits(m_modifiers, mask, on);
}

// The value is stored whether or not enable is given. False means "leave the modifier as it is":
// to switch opacity off, call setFaceModifier(kOpacity, false), which keeps the stored level for
// later.
void WzGiFaceStyleImpl::setOpacityLevel(double value, bool enable)
{
    m_opacity = value;
    if (enable) setFaceModifier(kOpacity, true);
}

void WzGiFaceStyleImpl::setSpecularLevel(double value, bool enable)
{
    m_specular = value;
    if (enable) setFaceModifier(kSpecular, true);
}

// Mode 3 is chosen only when enable is true; otherwise the colour is kept ready and the current
// mode stays.
void WzGiFaceStyleImpl::setMonoColor(const WzCmColorBase& color, bool enable)
{
    vsiAssignColor(m_monoColor, color);
    // Through the setter, so a derived record sees the mode change.
    if (enable) setFaceColorMode(3);
}

// --- edge ----------------------------------------------------------------------------

WzRxObjectPtr WzGiEdgeStyleImpl::pseudoConstructor()
{
    return rxCreateCounted<WzGiEdgeStyleImpl>();
}

// The first three colours start with the foreground method; the obscured colour starts with the
// none method, so it differs from them until it is set.
WzGiEdgeStyleImpl::WzGiEdgeStyleImpl()
    : m_edgeColor(vsiMethodColor(WzCmEntityColor::kForeground)),
      m_silhouetteColor(vsiMethodColor(WzCmEntityColor::kForeground)),
      m_intersectionColor(vsiMethodColor(WzCmEntityColor::kForeground)),
      m_obscuredColor(vsiMethodColor(WzCmEntityColor::kNone))
{
}

std::int32_t WzGiEdgeStyleImpl::setEdgeStyle(std::uint32_t mask, bool on)
{
    return vsiSwitchBits(m_edgeStyles, mask, on);
}

std::int32_t WzGiEdgeStyleImpl::setEdgeModifier(std::uint32_t mask, bool on)
{
    return vsiSwitchBits(m_modifiers, mask, on);
}

// Shared last step of the edge setters that take a flag. With on false nothing happens, so a bit
// set earlier survives. The change goes through the virtual setEdgeModifier, so an override of
// that method sees it.
void WzGiEdgeStyleImpl::enable(std::uint32_t bit, bool on)
{
    if (on) setEdgeModifier(bit, true);
}

// The colour is copied with its names before the bit is touched. A caller that must leave the bit
// alone passes false.
void WzGiEdgeStyleImpl::setEdgeColor(const WzCmColorBase& color, bool on)
{
    vsiAssignColor(m_edgeColor, color);
    enable(kColor, on);
}

void WzGiEdgeStyleImpl::setEdgeOpacityLevel(double value, bool on)
{
    m_opacity = value;
    enable(kOpacity, on);
}

void WzGiEdgeStyleImpl::setEdgeWidth(std::int32_t value, bool on)
{
    m_width = value;
    enable(kWidth, on);
}

void WzGiEdgeStyleImpl::setOverhang(std::int32_t value, bool on)
{
    m_overhang = value;
    enable(kOverhang, on);
}

void WzGiEdgeStyleImpl::setJitter(std::int32_t value, bool on)
{
    m_jitter = value;
    enable(kJitter, on);
}

void WzGiEdgeStyleImpl::setProperty53Value(std::int32_t value, bool on)
{
    m_property53 = value;
    enable(kProperty53, on);
}

void WzGiEdgeStyleImpl::setHaloGap(std::int32_t value, bool on)
{
    m_haloGap = value;
    enable(kHaloGap, on);
}

// --- display -------------------------------------------------------------------------

WzRxObjectPtr WzGiDisplayStyleImpl::pseudoConstructor()
{
    return rxCreateCounted<WzGiDisplayStyleImpl>();
}

std::int32_t WzGiDisplayStyleImpl::setDisplaySettingFlag(std::uint32_t mask, bool on)
{
    return vsiSwitchBits(m_settings, mask, on);
}

// --- the whole style -----------------------------------------------------------------

WzRxObjectPtr WzGiVisualStyleImpl::pseudoConstructor()
{
    return rxCreateCounted<WzGiVisualStyleImpl>();
}

// Sets the defaults that are not written beside the fields: the three colours the style itself
// keeps, the string of property 54 and the operations.
WzGiVisualStyleImpl::WzGiVisualStyleImpl()
    : m_p41(vsiTrueColor(0, 0, 0)), m_p44(vsiTrueColor(0, 0, 255)),
      m_p51(vsiMethodColor(WzCmEntityColor::kByLayer)), m_p54(u"strokes_ogs.tif")
{
    // m_operations has no initializer in the header, so without this fill its entries would hold
    // indeterminate values. Every property starts with operation 1, then 51 and 52 are put back to
    // 0.
    m_operations.fill(1);
    m_operations[51] = 0;
    m_operations[52] = 0;
}

// Returns false when configureForType throws a WzError; an exception of another kind passes
// through to the caller.
bool WzGiVisualStyleImpl::setType(std::int32_t type)
{
    try
    {
        configureForType(type);
    }
    catch (const WzError&)
    {
        return false;
    }
    // Stored only after configureForType has returned, so a refused type leaves the number that
    // type() reported before.
    m_type = type;
    return true;
}

// Takes colour properties only; a number out of range or of another value type returns false with
// value and operation unchanged. The range test stands first because the number later indexes
// m_operations. Each property that propertyType calls a colour must have a case in colorProperty,
// since the pointer it returns is used without a null test.
bool WzGiVisualStyleImpl::setPropertyValue(std::int32_t property, const WzCmColor& value, std::int32_t operation)
{
    if (property < 0 || property >= kPropertyCount || propertyType(property) != WzGiVariant::kColor) return false;
    // Stored whole; the face colour mode and the edge colour bit stay.
    *const_cast<WzCmColor*>(colorProperty(property)) = value;
    m_operations[static_cast<std::size_t>(property)] = operation;
    return true;
}

// The variant's type must equal the property's type exactly: an integer given to a double property
// is refused, not converted. Null is refused as well. After this test, each case can read the
// variant with the accessor of its own type.
bool WzGiVisualStyleImpl::setPropertyValue(std::int32_t property, const WzGiVariant* pValue, std::int32_t operation)
{
    if (property < 0 || property >= kPropertyCount || !pValue || pValue->type() != propertyType(property))
        return false;
    const WzGiVariant& v = *pValue;
    if (v.type() == WzGiVariant::kColor)
    {
        // A packed value with a method the colour class refuses is refused
        // whole: nothing changes.
        WzCmEntityColor checked;
        try
        {
            checked.setColor(v.asColor());
        }
        catch (const WzError&)
        {
            return false;
        }
        // The variant supplies only a packed colour, so a new WzCmColor is built around it. Names
        // stored earlier with this property are replaced by those of the new colour; a caller that
        // wants to keep names must use the overload taking a WzCmColor.
        WzCmColor color;
        color.setRawColor(checked.color());
        // The colour overload stores the operation too, so this branch must return here and not
        // fall into the switch, which has no colour cases.
        return setPropertyValue(property, color, operation);
    }
    WzGiFaceStyleImpl& f = m_face;
    WzGiEdgeStyleImpl& e = m_edge;
    switch (property)
    {
    case 0: f.setLightingModel(v.asInt()); break;
    case 1: f.setLightingQuality(v.asInt()); break;
    case 2: f.setFaceColorMode(v.asInt()); break;
    // Replaces the whole face modifier word, as case 14 does for edges. The level cases below
    // store a number but do not switch its effect on, so a caller that wants both sets the word as
    // well.
    case 3: f.setFaceModifiers(v.asInt()); break;
    // The current state of the bit is passed as enable: if it is on, setting it again changes
    // nothing, and if it is off, false leaves it off. A constant true here would switch opacity on
    // whenever its level was stored.
    case 4: f.setOpacityLevel(v.asDouble(), f.isFaceModifierSet(WzGiFaceStyle::kOpacity)); break;
    case 5: f.setSpecularLevel(v.asDouble(), f.isFaceModifierSet(WzGiFaceStyle::kSpecular)); break;
    case 7: e.setEdgeModel(v.asInt()); break;
    case 8: e.setEdgeStyles(v.asInt()); break;
    case 11: e.setObscuredLinetype(v.asInt()); break;
    case 12: e.setIntersectionLinetype(v.asInt()); break;
    case 13: e.setCreaseAngle(v.asDouble()); break;
    case 14: e.setEdgeModifiers(v.asInt()); break;
    case 16: e.setEdgeOpacityLevel(v.asDouble(), e.isEdgeModifierSet(WzGiEdgeStyle::kOpacity)); break;
    case 17: e.setEdgeWidth(v.asInt(), e.isEdgeModifierSet(WzGiEdgeStyle::kWidth)); break;
    case 18: e.setOverhang(v.asInt(), e.isEdgeModifierSet(WzGiEdgeStyle::kOverhang)); break;
    case 19: e.setJitter(v.asInt(), e.isEdgeModifierSet(WzGiEdgeStyle::kJitter)); break;
    // The setter narrows to 16 bits, so 65537 is kept and read back as 1. Case 23 narrows in the
    // same way.
    case 21: e.setSilhouetteWidth(v.asInt()); break;
    case 22: e.setHaloGap(v.asInt(), e.isEdgeModifierSet(WzGiEdgeStyle::kHaloGap)); break;
    case 23: e.setIsolines(v.asInt()); break;
    case 24: e.setHidePrecision(v.asBool()); break;
    case 25: m_display.setDisplaySettings(v.asInt()); break;
    case 26: m_display.setBrightness(v.asDouble()); break;
    case 27: m_display.setShadowType(v.asInt()); break;
    case 37: m_p37 = v.asInt(); break;
    case 38: m_p38 = v.asDouble(); break;
    case 39: m_p39 = v.asDouble(); break;
    case 40: m_p40 = v.asInt(); break;
    case 42: m_p42 = v.asInt(); break;
    case 43: m_p43 = v.asInt(); break;
    case 45: m_p45 = v.asBool(); break;
    case 46:
    case 47:
    // Three consecutive numbers share an array; property 47 lands at index 1.
    case 48: m_p46to48[static_cast<std::size_t>(property - 46)] = v.asInt(); break;
    case 49: m_p49 = v.asBool(); break;
    case 50: m_p50 = v.asInt(); break;
    case 52: m_p52 = v.asDouble(); break;
    case 53: e.setProperty53Value(v.asInt(), e.isEdgeModifierSet(WzGiEdgeStyle::kProperty53)); break;
    case 54: m_p54 = v.asString(); break;
    case 55: m_p55 = v.asBool(); break;
    case 56: m_p56 = v.asDouble(); break;
    case 57: m_p57 = v.asDouble(); break;
    // Relies on the other numbers having a case above or having left through the colour branch.
    // Property 28 gives index 0 and 36 gives index 8, the last of the nine. A new property needs a
    // case of its own: 58 would come here as index 30, beyond the array.
    default: m_switches[static_cast<std::size_t>(property - 28)] = v.asBool(); break;  // 28-36
    }
    // Reached only after a value was stored, so a refused call leaves the old operation in place.
    m_operations[static_cast<std::size_t>(property)] = operation;
    return true;
}

// Changes the operation and leaves the value alone, for colour properties too. Only the property
// number is checked; the operation is stored as given.
bool WzGiVisualStyleImpl::setPropertyOperation(std::int32_t property, std::int32_t operation)
{
    if (property < 0 || property >= kPropertyCount) return false;
    m_operations[static_cast<std::size_t>(property)] = operation;
    return true;
}

// Gives -1 for a number out of range, before the array is indexed.
std::int32_t WzGiVisualStyleImpl::propertyOperation(std::int32_t property) const
{
    return property < 0 || property >= kPropertyCount ? -1 : m_operations[static_cast<std::size_t>(property)];
}

// The one table that ties colour numbers to their storage; the colour setter and propertyValueInto
// both use it. The pointer leads into this object, so it must not outlive the style, and it shows
// later changes to the colour.
const WzCmColor* WzGiVisualStyleImpl::colorProperty(std::int32_t property) const
{
    switch (property)
    {
    case 6: return &m_face.m_monoColor;
    case 9: return &m_edge.m_intersectionColor;
    case 10: return &m_edge.m_obscuredColor;
    case 15: return &m_edge.m_edgeColor;
    case 20: return &m_edge.m_silhouetteColor;
    case 41: return &m_p41;
    case 44: return &m_p44;
    case 51: return &m_p51;
    default: return nullptr;
    }
}

// Returns a new variant even for a number out of range; it then holds no property value and
// *pOperation is not written, so the caller should check the number or preset the operation.
WzGiVariantPtr WzGiVisualStyleImpl::propertyValue(std::int32_t property, std::int32_t* pOperation) const
{
    WzGiVariantPtr p = WzRxObjectImpl<WzGiVariant>::createObject();
    propertyValueInto(property, *p, pOperation);
    return p;
}

// For a number out of range both v and *pOperation keep what they had. A caller that reuses one
// variant in a loop would then still see the previous property's value.
void WzGiVisualStyleImpl::propertyValueInto(std::int32_t property, WzGiVariant& v, std::int32_t* pOperation) const
{
    if (property < 0 || property >= kPropertyCount) return;
    if (const WzCmColor* pColor = colorProperty(property))
    {
        // Only the packed colour fits in the variant. The colour and book names are left out;
        // colorProperty gives access to them.
        v.setColor(WzCmEntityColor(pColor->color()));
        if (pOperation) *pOperation = m_operations[static_cast<std::size_t>(property)];
        return;
    }
    const WzGiFaceStyleImpl& f = m_face;
    const WzGiEdgeStyleImpl& e = m_edge;
    switch (property)
    {
    case 0: v.setInt(f.m_lightingModel); break;
    case 1: v.setInt(f.m_lightingQuality); break;
    case 2: v.setInt(f.m_faceColorMode); break;
    case 3: v.setInt(f.m_modifiers); break;
    case 4: v.setDouble(f.m_opacity); break;
    case 5: v.setDouble(f.m_specular); break;
    case 7: v.setInt(e.m_edgeModel); break;
    case 8: v.setInt(e.m_edgeStyles); break;
    case 11: v.setInt(e.m_obscuredLinetype); break;
    case 12: v.setInt(e.m_intersectionLinetype); break;
    case 13: v.setDouble(e.m_creaseAngle); break;
    case 14: v.setInt(e.m_modifiers); break;
    case 16: v.setDouble(e.m_opacity); break;
    case 17: v.setInt(e.m_width); break;
    case 18: v.setInt(e.m_overhang); break;
    case 19: v.setInt(e.m_jitter); break;
    case 21: v.setInt(e.m_silhouetteWidth); break;
    case 22: v.setInt(e.m_haloGap); break;
    case 23: v.setInt(e.m_isolines); break;
    case 24: v.setBool(e.m_hidePrecision); break;
    case 25: v.setInt(m_display.m_settings); break;
    case 26: v.setDouble(m_display.m_brightness); break;
    case 27: v.setInt(m_display.m_shadowType); break;
    case 37: v.setInt(m_p37); break;
    case 38: v.setDouble(m_p38); break;
    case 39: v.setDouble(m_p39); break;
    case 40: v.setInt(m_p40); break;
    case 42: v.setInt(m_p42); break;
    case 43: v.setInt(m_p43); break;
    case 45: v.setBool(m_p45); break;
    case 46:
    case 47:
    case 48: v.setInt(m_p46to48[static_cast<std::size_t>(property - 46)]); break;
    case 49: v.setBool(m_p49); break;
    case 50: v.setInt(m_p50); break;
    case 52: v.setDouble(m_p52); break;
    case 53: v.setInt(e.m_property53); break;
    case 54: v.setString(m_p54); break;
    case 55: v.setBool(m_p55); break;
    case 56: v.setDouble(m_p56); break;
    case 57: v.setDouble(m_p57); break;
    // Mirrors the default of setPropertyValue: properties 28 to 36 are indexes 0 to 8, and a new
    // number must get its own case here too.
    default: v.setBool(m_switches[static_cast<std::size_t>(property - 28)]); break;
    }
    if (pOperation) *pOperation = m_operations[static_cast<std::size_t>(property)];
}
