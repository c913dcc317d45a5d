/*
 * Keeps a visual style as a row of numbered properties, each with a typed value and an operation,
 * and fills them from presets. The typed setters wrap their argument in a variant and meet in one
 * setPropertyValue, which checks the kind against a constant table. That table also supplies the
 * values of a new style and the base of the presets. In the data container, face, edge and display
 * parts are views that read and write the same numbered values. Presets write values first and
 * operations last, because writing a value also writes its operation.
 */
#include "gi/WzGiVisualStyle.h"

#include <algorithm>
#include <cmath>

#include "runtime/errors/WzError.h"

namespace
{
using Kind = WzGiVariant::VariantType;

// The kind and the value of each property in a new style, which is also
// what the base configuration of the presets sets (text is property 54's).
struct VsPropertyRow
{
    // Decides which of the other two fields vsAssignRow reads, and which kind of variant the
    // property accepts for good.
    Kind kind;
    double number;       // int, double and bool values
    std::uint32_t color; // packed colour of colour properties
};

// The top byte is the colour method and the rest the value. In kTrueGrey120 each of the three low
// bytes is 0x78, which is 120; in kIndex7 the low bits hold the index 7.
constexpr std::uint32_t kTrueWhite = 0xC2FFFFFFu;
constexpr std::uint32_t kIndex7 = 0xC3000007u;
constexpr std::uint32_t kNoColor = 0xC8000000u;
constexpr std::uint32_t kTrueBlack = 0xC2000000u;
constexpr std::uint32_t kTrueBlue = 0xC20000FFu;
constexpr std::uint32_t kByLayerColor = 0xC0000000u;
constexpr std::uint32_t kTrueGrey128 = 0xC2808080u;
constexpr std::uint32_t kTrueGrey120 = 0xC2787878u;

constexpr VsPropertyRow B(double v) { return {WzGiVariant::kBoolean, v, 0}; }
constexpr VsPropertyRow I(double v) { return {WzGiVariant::kInt, v, 0}; }
constexpr VsPropertyRow D(double v) { return {WzGiVariant::kDouble, v, 0}; }
constexpr VsPropertyRow C(std::uint32_t c) { return {WzGiVariant::kColor, 0, c}; }

// The position in this table is the property number, so a row can't be inserted or moved without
// renumbering the properties used throughout the code. A changed kind also changes which values
// the setters accept.
constexpr VsPropertyRow kVsRows[WzGiVisualStyle::kPropertyCount] = {
    // face 0-6
    I(2), I(2), I(0), I(0), D(0.6), D(30.0), C(kTrueWhite),
    // edge 7-24
    I(1), I(4), C(kIndex7), C(kNoColor), I(1), I(1), D(1.0), I(8), C(kIndex7), D(1.0), I(1), I(6), I(2), C(kIndex7),
    I(5), I(0), I(0), B(0),
    // display 25-27
    I(1), D(0.0), I(0),
    // style 28-52
    B(0), B(1), B(1), B(0), B(0), B(0), B(0), B(0), B(0), I(50), D(0.0), D(1.0), I(0), C(kTrueBlack), I(50), I(3),
    C(kTrueBlue), B(0), I(50), I(50), I(50), B(0), I(50), C(kByLayerColor), D(1.0),
    // 53 (edge), 54 text, 55-57
    I(2), {WzGiVariant::kString, 0, 0}, B(0), D(1.0), D(1.0)};

const char16_t kVsImageFile[] = u"strokes_ogs.tif";

bool vsIsValidProperty(std::int32_t property) noexcept
{
    return property >= 0 && property < WzGiVisualStyle::kPropertyCount;
}

// Converts a table row into a variant that may hold anything before; its old type is replaced.
// Only property 54 gets a text here, and any other string row would become an empty one.
void vsAssignRow(WzGiVariant& v, const VsPropertyRow& row, std::int32_t property)
{
    switch (row.kind)
    {
    case WzGiVariant::kBoolean: v.setBool(row.number != 0); break;
    case WzGiVariant::kInt: v.setInt(static_cast<std::int32_t>(row.number)); break;
    case WzGiVariant::kDouble: v.setDouble(row.number); break;
    case WzGiVariant::kColor: v.setColor(WzCmEntityColor(row.color)); break;
    default: v.setString(property == 54 ? WzString(kVsImageFile) : WzString()); break;
    }
}

// Properties 51 and 52 start with operation 0 and the rest with 1. Constructor and presets both
// ask here, so a new style and a preset agree on those two.
std::int32_t vsDefaultOperation(std::int32_t property) noexcept
{
    return property == 51 || property == 52 ? 0 : 1;
}

std::uint8_t vsColorComponent(double value)
{
    // NaN fails both comparisons of the clamp: read it as 0.
    const double c = value > 0.0 ? (value < 1.0 ? value : 1.0) : 0.0;
    // Rounds to the nearest step, halves upwards: 0.5 gives 127.5 and so 128. The clamp keeps the
    // result within 0 to 255, so the narrowing loses nothing.
    return static_cast<std::uint8_t>(std::lround(c * 255.0));
}

// The integer properties treated as sets of bits. setPropertyFlag and propertyFlag refuse the
// other integers, where changing one bit would turn one choice into an unrelated one.
bool vsIsFlagProperty(std::int32_t property) noexcept
{
    return property == 3 || property == 8 || property == 14 || property == 25 || property == 27;
}
} // namespace

std::int32_t WzGiVisualStyle::propertyType(std::int32_t property)
{
    // A bad number throws here, and therefore also in setPropertyFlag and propertyFlag, which ask
    // for the type first. They answer false only for an existing property that holds no flags.
    if (!vsIsValidProperty(property)) throw WzError(eInvalidInput);
    return kVsRows[property].kind;
}

// --- typed setters ---------------------------------------------------------------

bool WzGiVisualStyle::setPropertyValue(std::int32_t property, const WzString& value, std::int32_t operation)
{
    // The variant lives on the stack for this call only, so the overload that receives it has to
    // copy the value and not keep the pointer. The other typed setters work the same way.
    WzStaticRxObject<WzGiVariant> v;
    v.setString(value);
    return setPropertyValue(property, &v, operation);
}

bool WzGiVisualStyle::setPropertyValue(std::int32_t property, const WzCmEntityColor& value, std::int32_t operation)
{
    WzStaticRxObject<WzGiVariant> v;
    v.setColor(value);
    return setPropertyValue(property, &v, operation);
}

bool WzGiVisualStyle::setPropertyValue(std::int32_t property, double red, double green, double blue,
                                       std::int32_t operation)
{
    // Red goes to bits 16 to 23, green to 8 to 15 and blue to 0 to 7, below the method byte. Red
    // 1.0, green 0.5 and blue 0.0 give FF8000 in the low 24 bits.
    const std::uint32_t packed = (std::uint32_t(WzCmEntityColor::kByColor) << 24) |
                                 (std::uint32_t(vsColorComponent(red)) << 16) |
                                 (std::uint32_t(vsColorComponent(green)) << 8) | vsColorComponent(blue);
    return setPropertyValue(property, WzCmEntityColor(packed), operation);
}

bool WzGiVisualStyle::setPropertyValue(std::int32_t property, double value, std::int32_t operation)
{
    WzStaticRxObject<WzGiVariant> v;
    v.setDouble(value);
    return setPropertyValue(property, &v, operation);
}

bool WzGiVisualStyle::setPropertyValue(std::int32_t property, bool value, std::int32_t operation)
{
    WzStaticRxObject<WzGiVariant> v;
    v.setBool(value);
    return setPropertyValue(property, &v, operation);
}

bool WzGiVisualStyle::setPropertyValue(std::int32_t property, std::int32_t value, std::int32_t operation)
{
    WzStaticRxObject<WzGiVariant> v;
    v.setInt(value);
    return setPropertyValue(property, &v, operation);
}

bool WzGiVisualStyle::setPropertyFlag(std::int32_t property, std::uint32_t mask, bool on)
{
    if (propertyType(property) != WzGiVariant::kInt || !vsIsFlagProperty(property)) return false;
    std::int32_t operation = 0;
    // The operation is read along with the value and written back with it, so changing a flag here
    // keeps the operation. The flag setters of the container's parts differ: they set it to 1.
    const WzGiVariantPtr pValue = propertyValue(property, &operation);
    const std::uint32_t bits = std::uint32_t(pValue->asInt());
    // With the value 4, switching mask 2 on gives 6, and switching mask 4 off then gives 2. Bits
    // outside the mask stay.
    return setPropertyValue(property, std::int32_t(on ? bits | mask : bits & ~mask), operation);
}

bool WzGiVisualStyle::propertyFlag(std::int32_t property, std::uint32_t mask) const
{
    if (propertyType(property) != WzGiVariant::kInt || !vsIsFlagProperty(property)) return false;
    return (std::uint32_t(propertyValue(property)->asInt()) & mask) != 0;
}

// --- part copies -------------------------------------------------------------------

void WzGiVisualStyle::setFaceStyle(const WzGiFaceStyle& other)
{
    WzGiFaceStyle& face = faceStyle();
    // Copying a part onto itself would keep the values, but the container's setters would also set
    // each operation to 1.
    if (&face == &other) return;
    face.setLightingModel(other.lightingModel());
    face.setLightingQuality(other.lightingQuality());
    face.setFaceColorMode(other.faceColorMode());
    // False keeps the setters from switching anything on. It matters most for the mono colour
    // below: in the container, true would set the face colour mode to 3 and overwrite the mode
    // copied just above.
    face.setOpacityLevel(other.opacityLevel(), false);
    face.setSpecularLevel(other.specularLevel(), false);
    face.setMonoColor(other.monoColor(), false);
    // Copied last, so the source's bits are final whatever the setters before it did to the
    // modifiers.
    face.setFaceModifiers(other.faceModifiers());
}

// Copies the edge values 7 to 24, property 53 and the apply value, which has no property number.
// Operations are not taken from the source; a container as target ends with operation 1 for the
// copied properties.
void WzGiVisualStyle::setEdgeStyle(const WzGiEdgeStyle& other)
{
    WzGiEdgeStyle& edge = edgeStyle();
    if (&edge == &other) return;
    edge.setEdgeModel(other.edgeModel());
    edge.setEdgeStyles(other.edgeStyles());
    edge.setIntersectionColor(other.intersectionColor());
    edge.setObscuredColor(other.obscuredColor());
    edge.setObscuredLinetype(other.obscuredLinetype());
    edge.setCreaseAngle(other.creaseAngle());
    // This setter and the others with a false argument would otherwise switch on their bit in the
    // edge modifiers, even where the source has it off.
    edge.setEdgeColor(other.edgeColor(), false);
    edge.setEdgeOpacityLevel(other.edgeOpacityLevel(), false);
    edge.setEdgeWidth(other.edgeWidth(), false);
    edge.setOverhang(other.overhang(), false);
    edge.setJitter(other.jitter(), false);
    edge.setProperty53Value(other.property53Value(), false);
    edge.setSilhouetteColor(other.silhouetteColor());
    edge.setSilhouetteWidth(other.silhouetteWidth());
    edge.setHaloGap(other.haloGap(), false);
    edge.setIsolines(other.isolines());
    edge.setHidePrecision(other.hidePrecision());
    edge.setEdgeStyleApply(other.edgeStyleApply());
    edge.setIntersectionLinetype(other.intersectionLinetype());
    // Comes after the setters that can touch the modifiers, so the target ends with exactly the
    // source's bits.
    edge.setEdgeModifiers(other.edgeModifiers());
}

void WzGiVisualStyle::setDisplayStyle(const WzGiDisplayStyle& other)
{
    WzGiDisplayStyle& display = displayStyle();
    if (&display == &other) return;
    display.setDisplaySettings(other.displaySettings());
    display.setBrightness(other.brightness());
    display.setShadowType(other.shadowType());
}

// --- presets -----------------------------------------------------------------------------

namespace
{
// The values a preset sets: the base configuration with the type's changes.
struct VsPreset
{
    VsPropertyRow rows[WzGiVisualStyle::kPropertyCount];

    // Starts from the defaults of a new style. Properties 28 and 30 are set as opposites: the
    // two-dimensional wireframe has 28 on and 30 off, the other presets the reverse.
    explicit VsPreset(bool twoDWireframe)
    {
        std::copy(std::begin(kVsRows), std::end(kVsRows), std::begin(rows));
        rows[28].number = twoDWireframe ? 1 : 0;
        rows[30].number = twoDWireframe ? 0 : 1;
    }
    // Changes the number only, which has no effect on a colour row; those need color() below. The
    // kind stays as in the base table, so the style accepts the row later.
    VsPreset& set(std::int32_t property, double value)
    {
        rows[property].number = value;
        return *this;
    }
    VsPreset& color(std::int32_t property, std::uint32_t packed)
    {
        rows[property].color = packed;
        return *this;
    }
};

// Names for the numbers the presets change. They are the same properties the parts reach under
// other names: kEdges is the edge model, kEdgeSmooth the crease angle, kEdge20Color the silhouette
// colour and kFaceStyle the lighting model.
enum VsProp : std::int32_t
{
    kFaceStyle = 0,
    kLightingQuality = 1,
    kFaceColorMode = 2,
    kFaceModifiers = 3,
    kFaceOpacity = 4,
    kMonoColor = 6,
    kEdges = 7,
    kEdgeStyleBits = 8,
    kObscuredColor = 10,
    kObscuredLinetype = 11,
    kIntersectionLinetype = 12,
    kEdgeSmooth = 13,
    kEdgeModifiers = 14,
    kEdgeColor = 15,
    kEdge20Color = 20,
    kSilhouetteWidth = 21,
    kDisplaySettings = 25,
    kDisplayBrightness = 26,
};

// Lists only what differs from the base rows. A type without a case, such as 17 or 22, keeps the
// base values and gets its character from vsTypeOperations.
void vsTypeChanges(std::int32_t type, VsPreset& p)
{
    switch (type)
    {
    case 0:
        p.set(kLightingQuality, 1).set(kFaceColorMode, 1).set(kFaceModifiers, 2).set(kEdges, 0);
        p.set(kEdgeStyleBits, 0).set(kDisplaySettings, 13);
        break;
    // Type 3 below is this preset with the lighting quality left at its base value 2.
    case 1:
        p.set(kLightingQuality, 1).set(kFaceColorMode, 1).set(kFaceModifiers, 2).set(kEdgeStyleBits, 0);
        p.set(kEdgeModifiers, 0).color(kEdgeColor, kNoColor).set(kDisplaySettings, 13);
        break;
    case 2:
        p.set(kFaceColorMode, 1).set(kFaceModifiers, 2).set(kEdges, 0).set(kEdgeStyleBits, 0);
        p.set(kEdgeModifiers, 0).set(kDisplaySettings, 13);
        break;
    case 3:
        p.set(kFaceColorMode, 1).set(kFaceModifiers, 2).set(kEdgeStyleBits, 0).set(kEdgeModifiers, 0);
        p.color(kEdgeColor, kNoColor).set(kDisplaySettings, 13);
        break;
    case 4:
    case 5:
        // For type 4 the constructor has already exchanged properties 28 and 30; type 5 keeps them
        // as usual and narrows the silhouette from the base 5 to 3.
        p.set(kFaceStyle, 0).set(kEdgeModifiers, 0).color(kEdgeColor, kNoColor);
        if (type == 5) p.set(kSilhouetteWidth, 3);
        break;
    case 6:
        p.set(kFaceStyle, 1).set(kFaceColorMode, 2).set(kEdges, 2).set(kEdgeStyleBits, 2);
        p.set(kObscuredLinetype, 2).set(kEdgeSmooth, 40.0).set(kEdgeModifiers, 0).color(kEdgeColor, kNoColor);
        p.set(kSilhouetteWidth, 3);
        break;
    case 7:
        p.set(kFaceStyle, 1).set(kLightingQuality, 0).set(kFaceColorMode, 1).set(kEdges, 0);
        break;
    case 8:
        // The highlight is set with its enable: the face modifiers end as 2.
        p.set(kLightingQuality, 3).set(kFaceModifiers, 2).set(kEdges, 0).set(kEdgeStyleBits, 0);
        p.color(kEdgeColor, kNoColor).set(kSilhouetteWidth, 3).set(kDisplaySettings, 13);
        break;
    case 9:
        p.set(kFaceStyle, 3).set(kEdges, 2).set(kEdgeStyleBits, 2).set(kEdgeSmooth, 179.0).set(kSilhouetteWidth, 3);
        break;
    case 11: p.set(kDisplayBrightness, -50.0); break;
    case 12: p.set(kDisplayBrightness, 50.0); break;
    // The base value of the edge modifiers is 8 and a preset replaces the whole value, so that bit
    // is repeated here: 12 is 8 with 4 added. Likewise 10 in type 20 is 8 and 2, 9 in type 21 is 8
    // and 1, and 11 in type 24 is 8, 2 and 1.
    case 13: p.set(kEdgeModifiers, 12); break;
    case 14: p.set(kObscuredLinetype, 7).set(kIntersectionLinetype, 7); break;
    case 16:
        // Colour mode 3 is the one setMonoColor switches on, so it goes together with the mono
        // colour. Type 23 uses the mode too, but leaves the colour at the white of the base row.
        p.set(kFaceColorMode, 3).color(kMonoColor, kTrueGrey128).color(kEdgeColor, kTrueGrey128);
        break;
    case 20: p.set(kEdgeModifiers, 10); break;
    case 21: p.set(kEdgeModifiers, 9); break;
    case 23:
    case 24:
        // Shared by both types. Type 23 keeps the base edge modifiers 8 and lighting model 2,
        // while type 24 replaces both.
        p.set(kEdges, 2).set(kEdgeStyleBits, 2).color(kObscuredColor, kIndex7).set(kEdgeSmooth, 40.0);
        if (type == 23)
            p.set(kSilhouetteWidth, 3).set(kFaceColorMode, 3);
        else
            p.set(kEdgeModifiers, 11).set(kSilhouetteWidth, 6).set(kFaceStyle, 1).set(kFaceColorMode, 2);
        break;
    case 25:
        p.set(kDisplaySettings, 13).set(kEdgeStyleBits, 0).set(kSilhouetteWidth, 3).set(kFaceColorMode, 1);
        p.set(kFaceModifiers, 1).set(kFaceOpacity, 0.5);
        break;
    case 26:
        p.set(kDisplaySettings, 5).set(kEdgeStyleBits, 10).set(kObscuredLinetype, 2).color(kEdgeColor, kNoColor);
        p.set(kSilhouetteWidth, 3).set(kFaceColorMode, 1).set(kFaceModifiers, 2);
        break;
    case 27:
        p.set(kDisplaySettings, 5).set(kEdges, 0).color(kEdgeColor, kNoColor).color(kEdge20Color, kTrueGrey120);
        p.set(kSilhouetteWidth, 3).set(kFaceColorMode, 1).set(kFaceModifiers, 2);
        break;
    case 28:
    case 29:
    case 30:
        // The same changes as for type 8. These styles have equal property values, and
        // isEqualVisualStyle still tells them apart by the type.
        p.set(kLightingQuality, 3).set(kFaceModifiers, 2).set(kEdges, 0).set(kEdgeStyleBits, 0);
        p.color(kEdgeColor, kNoColor).set(kSilhouetteWidth, 3).set(kDisplaySettings, 13);
        break;
    default: break;
    }
}

// Operations after the values: 17 to 22 and 31 keep only some at 1 or 2.
void vsTypeOperations(std::int32_t type, WzGiVisualStyle& style)
{
    auto allTo = [&](std::int32_t op) {
        for (std::int32_t i = 0; i < WzGiVisualStyle::kPropertyCount; ++i) style.setPropertyOperation(i, op);
    };
    // Both ends are included.
    auto rangeTo = [&](std::int32_t from, std::int32_t to, std::int32_t op) {
        for (std::int32_t i = from; i <= to; ++i) style.setPropertyOperation(i, op);
    };
    switch (type)
    {
    case 17: allTo(0); rangeTo(0, 6, 1); break;
    // Property 53 is an edge property numbered outside the edge range, so it has to be named on
    // its own.
    case 18: allTo(0); rangeTo(7, 24, 1); style.setPropertyOperation(53, 1); break;
    case 19: allTo(0); rangeTo(25, 27, 1); break;
    case 20:
    case 21:
    // Only the edge modifiers stay in effect, with operation 2. Their values come from the step
    // before: 10 for type 20, 9 for type 21 and the base 8 for type 22.
    case 22: allTo(0); style.setPropertyOperation(14, 2); break;
    case 31: allTo(0); break;
    default: break;
    }
}
} // namespace

// Turns a type into property values and operations through the virtual setters, so it serves any
// kind of style. A type outside 0 to 31, or the one without a preset, returns before anything is
// touched.
void WzGiVisualStyle::configureForType(std::int32_t type)
{
    if (type < 0 || type > 31 || type == kNoPresetType) return;
    VsPreset preset(type == 4);
    vsTypeChanges(type, preset);
    WzStaticRxObject<WzGiVariant> v;
    for (std::int32_t i = 0; i < kPropertyCount; ++i)
    {
        // The text keeps its current value through a preset; vsAssignRow would put the default
        // file name back. Its operation can still change in vsTypeOperations.
        if (i == 54) continue;
        // The parts' values take operation 1; property 53 keeps its own.
        const std::int32_t operation = i <= 27 ? 1 : i == 53 ? propertyOperation(53) : vsDefaultOperation(i);
        // One variant serves the whole loop, since each row replaces both its type and its value.
        vsAssignRow(v, preset.rows[i], i);
        setPropertyValue(i, &v, operation);
    }
    // Not a numbered property, so the loop above can't reset it.
    edgeStyle().setEdgeStyleApply(0);
    // Has to come last, because each setPropertyValue above also stored an operation. For type 20,
    // property 14 gets the value 10 with operation 1, then all operations go to 0 and that of 14
    // to 2.
    vsTypeOperations(type, *this);
}

// --- whole styles ------------------------------------------------------------------------

void WzGiVisualStyle::copyVisualStyle(WzGiVisualStyle& target, const WzGiVisualStyle& source)
{
    if (&target == &source) return;
    // The type comes first because setting it can run a preset over the properties, as the
    // container does. In the other order the preset would wipe out the copied values.
    target.setType(source.type());
    for (std::int32_t i = 0; i < kPropertyCount; ++i)
    {
        std::int32_t operation = -1;
        const WzGiVariantPtr pValue = source.propertyValue(i, &operation);
        // Value and operation are written together, which also replaces what the preset left.
        // Property 54, which presets skip, is copied here like the others.
        target.setPropertyValue(i, pValue.get(), operation);
    }
}

bool WzGiVisualStyle::isEqualVisualStyle(const WzGiVisualStyle& a, const WzGiVisualStyle& b)
{
    // Styles of different types count as different even when each property matches.
    if (a.type() != b.type()) return false;
    for (std::int32_t i = 0; i < kPropertyCount; ++i)
    {
        std::int32_t opA = -1, opB = -1;
        const WzGiVariantPtr pA = a.propertyValue(i, &opA);
        const WzGiVariantPtr pB = b.propertyValue(i, &opB);
        // Only the first pointer needs a null test: isEqualTo answers false for a null argument.
        // Doubles are compared exactly, so the smallest difference in one property is enough.
        if (opA != opB || !pA || !pA->isEqualTo(pB.get())) return false;
    }
    return true;
}

// --- the graphics system's copy ----------------------------------------------------------

// Named (not anonymous): the container's parts record holds these.
namespace wz_gi_vs_parts
{
// A view of properties 0 to 6 that keeps no numbers of its own. Setters go through valueToSet,
// which also makes the operation 1; getters go through value and change nothing. It refers to its
// style, so it can't outlive it.
class VsContainerFace : public WzGiFaceStyle
{
public:
    explicit VsContainerFace(WzGiVisualStyleDataContainer& style) : m_style(style) {}
    void setLightingModel(std::int32_t value) override { m_style.valueToSet(0).setInt(value); }
    std::int32_t lightingModel() const override { return m_style.value(0).asInt(); }
    void setLightingQuality(std::int32_t value) override { m_style.valueToSet(1).setInt(value); }
    std::int32_t lightingQuality() const override { return m_style.value(1).asInt(); }
    void setFaceColorMode(std::int32_t value) override { m_style.valueToSet(2).setInt(value); }
    std::int32_t faceColorMode() const override { return m_style.value(2).asInt(); }
    void setFaceModifiers(std::int32_t value) override { m_style.valueToSet(3).setInt(value); }
    std::int32_t setFaceModifier(std::uint32_t mask, bool on) override
    {
        const std::uint32_t bits = std::uint32_t(faceModifiers());
        // The bits are changed as unsigned numbers and stored as a signed one. The operation
        // becomes 1 even if the bit already had the wanted state.
        setFaceModifiers(std::int32_t(on ? bits | mask : bits & ~mask));
        return faceModifiers();
    }
    std::int32_t faceModifiers() const override { return m_style.value(3).asInt(); }
    void setOpacityLevel(double value, bool enable) override
    {
        m_style.valueToSet(4).setDouble(value);
        // False leaves the modifier as it is and does not clear it. Switching the effect off takes
        // setFaceModifier.
        if (enable) setFaceModifier(kOpacity, true);
    }
    double opacityLevel() const override { return m_style.value(4).asDouble(); }
    void setSpecularLevel(double value, bool enable) override
    {
        m_style.valueToSet(5).setDouble(value);
        if (enable) setFaceModifier(kSpecular, true);
    }
    double specularLevel() const override { return m_style.value(5).asDouble(); }
    void setMonoColor(const WzCmColorBase& color, bool enable) override
    {
        m_style.valueToSet(6).setColor(WzCmEntityColor(color.color()));
        // Unlike opacity and specular level, the mono colour is switched on by a colour mode and
        // not by a bit, so the mode chosen before is replaced.
        if (enable) setFaceColorMode(3);
    }
    const WzCmColorBase& monoColor() const override { return m_mono; }
    WzCmColorBase& monoColor() override { return m_mono; }

private:
    WzGiVisualStyleDataContainer& m_style;
    // Initialised from m_style, so it must stay declared after it. valueForWrite leaves the
    // operation alone, so a colour edited through monoColor() keeps its operation, while
    // setMonoColor sets it to 1.
    WzGiVisualStyleDataContainer::WzCmColorBaseAdapt m_mono{m_style.valueForWrite(6)};
};

// A view of properties 7 to 24 and 53, with one colour adapter for each of the colours 9, 10, 15
// and 20. The adapters are bound when the part is built, so the style's variants must exist by
// then.
class VsContainerEdge : public WzGiEdgeStyle
{
public:
    explicit VsContainerEdge(WzGiVisualStyleDataContainer& style)
        : m_style(style),
          m_intersection(style.valueForWrite(9)),
          m_obscured(style.valueForWrite(10)),
          m_edge(style.valueForWrite(15)),
          m_silhouette(style.valueForWrite(20))
    {
    }
    void setEdgeModel(std::int32_t value) override { setInt(7, value); }
    std::int32_t edgeModel() const override { return intAt(7); }
    void setEdgeStyles(std::int32_t value) override { setInt(8, value); }
    std::int32_t setEdgeStyle(std::uint32_t mask, bool on) override { return flag(8, mask, on); }
    std::int32_t edgeStyles() const override { return intAt(8); }
    void setIntersectionColor(const WzCmColorBase& color) override { setColor(9, color); }
    const WzCmColorBase& intersectionColor() const override { return m_intersection; }
    WzCmColorBase& intersectionColor() override { return m_intersection; }
    void setObscuredColor(const WzCmColorBase& color) override { setColor(10, color); }
    const WzCmColorBase& obscuredColor() const override { return m_obscured; }
    WzCmColorBase& obscuredColor() override { return m_obscured; }
    void setObscuredLinetype(std::int32_t value) override { setInt(11, value); }
    std::int32_t obscuredLinetype() const override { return intAt(11); }
    void setIntersectionLinetype(std::int32_t value) override { setInt(12, value); }
    std::int32_t intersectionLinetype() const override { return intAt(12); }
    void setCreaseAngle(double value) override { m_style.valueToSet(13).setDouble(value); }
    double creaseAngle() const override { return m_style.value(13).asDouble(); }
    void setEdgeModifiers(std::int32_t value) override { setInt(14, value); }
    std::int32_t setEdgeModifier(std::uint32_t mask, bool on) override { return flag(14, mask, on); }
    std::int32_t edgeModifiers() const override { return intAt(14); }
    void setEdgeColor(const WzCmColorBase& color, bool enable) override
    {
        setColor(15, color);
        enableBit(kColor, enable);
    }
    const WzCmColorBase& edgeColor() const override { return m_edge; }
    WzCmColorBase& edgeColor() override { return m_edge; }
    void setEdgeOpacityLevel(double value, bool enable) override
    {
        m_style.valueToSet(16).setDouble(value);
        enableBit(kOpacity, enable);
    }
    double edgeOpacityLevel() const override { return m_style.value(16).asDouble(); }
    void setEdgeWidth(std::int32_t value, bool enable) override { setSwitched(17, value, kWidth, enable); }
    std::int32_t edgeWidth() const override { return intAt(17); }
    void setOverhang(std::int32_t value, bool enable) override { setSwitched(18, value, kOverhang, enable); }
    std::int32_t overhang() const override { return intAt(18); }
    void setJitter(std::int32_t value, bool enable) override { setSwitched(19, value, kJitter, enable); }
    std::int32_t jitter() const override { return intAt(19); }
    void setProperty53Value(std::int32_t value, bool enable) override { setSwitched(53, value, kProperty53, enable); }
    std::int32_t property53Value() const override { return intAt(53); }
    void setSilhouetteColor(const WzCmColorBase& color) override { setColor(20, color); }
    const WzCmColorBase& silhouetteColor() const override { return m_silhouette; }
    WzCmColorBase& silhouetteColor() override { return m_silhouette; }
    // Narrowed to 16 signed bits: 40000 is stored as -25536. A value written through
    // setPropertyValue is not narrowed.
    void setSilhouetteWidth(std::int32_t value) override { setInt(21, std::int16_t(value)); }
    std::int32_t silhouetteWidth() const override { return intAt(21); }
    void setHaloGap(std::int32_t value, bool enable) override { setSwitched(22, value, kHaloGap, enable); }
    std::int32_t haloGap() const override { return intAt(22); }
    // Narrowed to 16 unsigned bits: 70000 is stored as 4464 and -1 as 65535.
    void setIsolines(std::int32_t value) override { setInt(23, std::uint16_t(value)); }
    std::int32_t isolines() const override { return intAt(23); }
    void setHidePrecision(bool value) override { m_style.valueToSet(24).setBool(value); }
    bool hidePrecision() const override { return m_style.value(24).asBool(); }
    // Kept in a field of the container and not among the properties, so it has no operation and
    // property loops pass it by.
    void setEdgeStyleApply(std::int32_t value) override { m_style.m_edgeStyleApply = value; }
    std::int32_t edgeStyleApply() const override { return m_style.m_edgeStyleApply; }

private:
    std::int32_t intAt(std::int32_t property) const { return m_style.value(property).asInt(); }
    void setInt(std::int32_t property, std::int32_t value) { m_style.valueToSet(property).setInt(value); }
    void setColor(std::int32_t property, const WzCmColorBase& color)
    {
        m_style.valueToSet(property).setColor(WzCmEntityColor(color.color()));
    }
    std::int32_t flag(std::int32_t property, std::uint32_t mask, bool on)
    {
        const std::uint32_t bits = std::uint32_t(intAt(property));
        setInt(property, std::int32_t(on ? bits | mask : bits & ~mask));
        // Read back from the style, so the caller gets the whole set of bits after the change and
        // not just the one asked for.
        return intAt(property);
    }
    // Works on the edge modifiers, property 14, and only ever adds a bit. When it does, the
    // operation of property 14 becomes 1 as well.
    void enableBit(std::uint32_t bit, bool enable)
    {
        if (enable) flag(14, bit, true);
    }
    void setSwitched(std::int32_t property, std::int32_t value, std::uint32_t bit, bool enable)
    {
        setInt(property, value);
        enableBit(bit, enable);
    }

    WzGiVisualStyleDataContainer& m_style;
    WzGiVisualStyleDataContainer::WzCmColorBaseAdapt m_intersection;
    WzGiVisualStyleDataContainer::WzCmColorBaseAdapt m_obscured;
    WzGiVisualStyleDataContainer::WzCmColorBaseAdapt m_edge;
    WzGiVisualStyleDataContainer::WzCmColorBaseAdapt m_silhouette;
};

// A view of properties 25 to 27, built like the face part but without a colour.
class VsContainerDisplay : public WzGiDisplayStyle
{
public:
    explicit VsContainerDisplay(WzGiVisualStyleDataContainer& style) : m_style(style) {}
    void setDisplaySettings(std::int32_t value) override { m_style.valueToSet(25).setInt(value); }
    std::int32_t setDisplaySettingFlag(std::uint32_t mask, bool on) override
    {
        const std::uint32_t bits = std::uint32_t(displaySettings());
        setDisplaySettings(std::int32_t(on ? bits | mask : bits & ~mask));
        return displaySettings();
    }
    std::int32_t displaySettings() const override { return m_style.value(25).asInt(); }
    void setBrightness(double value) override { m_style.valueToSet(26).setDouble(value); }
    double brightness() const override { return m_style.value(26).asDouble(); }
    void setShadowType(std::int32_t value) override { m_style.valueToSet(27).setInt(value); }
    std::int32_t shadowType() const override { return m_style.value(27).asInt(); }

private:
    WzGiVisualStyleDataContainer& m_style;
};
} // namespace wz_gi_vs_parts

// --- colour adapter ----------------------------------------------------------------------

void WzGiVisualStyleDataContainer::WzCmColorBaseAdapt::setColorMethod(std::uint8_t method)
{
    // The colour is changed in a copy and stored again through setColor, since a variant hands out
    // its colour for reading only. Storing it this way leaves the property's operation alone.
    WzCmEntityColor c = value();
    c.setColorMethod(method);
    m_variant.setColor(c);
}

void WzGiVisualStyleDataContainer::WzCmColorBaseAdapt::setColor(std::uint32_t packed)
{
    WzCmEntityColor c = value();
    c.setPackedColor(packed);
    m_variant.setColor(c);
}

// Replaces the colour whole, method included. The old value is read although it isn't used, so an
// error in reading it shows up here as in the other setters.
void WzGiVisualStyleDataContainer::WzCmColorBaseAdapt::setRGB(std::uint8_t red, std::uint8_t green,
                                                            std::uint8_t blue)
{
    (void)value();
    m_variant.setColor(WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) |
                                       (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | blue));
}

void WzGiVisualStyleDataContainer::WzCmColorBaseAdapt::setColorIndex(std::uint16_t index)
{
    WzCmEntityColor c = value();
    c.setColorIndex(index);
    m_variant.setColor(c);
}

// The variant keeps a colour value without any names, so this and the two functions below have
// only an empty string to give.
WzString WzGiVisualStyleDataContainer::WzCmColorBaseAdapt::colorName() const
{
    return WzString();
}

WzString WzGiVisualStyleDataContainer::WzCmColorBaseAdapt::bookName() const
{
    return WzString();
}

WzString WzGiVisualStyleDataContainer::WzCmColorBaseAdapt::displayName() const
{
    return WzString();
}

bool WzGiVisualStyleDataContainer::WzCmColorBaseAdapt::isMethodOrIndex(std::uint8_t method,
                                                                     std::uint16_t index) const
{
    const std::uint32_t c = color();
    const auto m = std::uint8_t(c >> 24);
    // A matching method is enough, whatever the index. The index is compared only for an indexed
    // colour: in 0xC3000007 the top byte is 0xC3 and the low 16 bits are 7.
    return m == method || (m == WzCmEntityColor::kByACI && (c & 0xFFFFu) == index);
}

void WzGiVisualStyleDataContainer::WzCmColorBaseAdapt::setByte(int shift, std::uint8_t byte)
{
    const std::uint32_t c = color();
    // Clears one byte and puts the new one in. With shift 8 and byte 0x40, 0xC2808080 becomes
    // 0xC2800080 and then 0xC2804080. The shift has to be 0, 8, 16 or 24 to meet a whole byte.
    m_variant.setColor(WzCmEntityColor((c & ~(0xFFu << shift)) | (std::uint32_t(byte) << shift)));
}

// Holds the three parts by value, so they are created and destroyed together with the style they
// refer to.
struct WzGiVisualStyleDataContainer::Parts
{
    explicit Parts(WzGiVisualStyleDataContainer& style) : face(style), edge(style), display(style) {}
    WzStaticRxObject<wz_gi_vs_parts::VsContainerFace> face;
    WzStaticRxObject<wz_gi_vs_parts::VsContainerEdge> edge;
    WzStaticRxObject<wz_gi_vs_parts::VsContainerDisplay> display;
};

// Fills each property with its default value and operation. The variants are made directly, so a
// style can be built without going through the class descriptor of WzGiVariant.
WzGiVisualStyleDataContainer::WzGiVisualStyleDataContainer()
{
    for (std::int32_t i = 0; i < kPropertyCount; ++i)
    {
        WzGiVariantPtr& p = m_properties[static_cast<std::size_t>(i)];
        p = WzRxObjectImpl<WzGiVariant>::createObject();
        vsAssignRow(*p, kVsRows[i], i);
        m_operations[static_cast<std::size_t>(i)] = vsDefaultOperation(i);
    }
    // Must follow the loop: the parts take references to the variants of the colour properties
    // while they are built, and before the loop those pointers are null.
    m_pParts = new Parts(*this);
}

WzGiVisualStyleDataContainer::~WzGiVisualStyleDataContainer()
{
    // Runs before the members are destroyed, so the parts go while the variants they refer to
    // still exist. It belongs in this source, where Parts is a complete type.
    delete m_pParts;
}

// The references from this and the accessors below belong to the container and stay the same for
// its whole life; a write through them changes the numbered properties at once.
WzGiFaceStyle& WzGiVisualStyleDataContainer::faceStyle() { return m_pParts->face; }
const WzGiFaceStyle& WzGiVisualStyleDataContainer::faceStyle() const { return m_pParts->face; }
WzGiEdgeStyle& WzGiVisualStyleDataContainer::edgeStyle() { return m_pParts->edge; }
const WzGiEdgeStyle& WzGiVisualStyleDataContainer::edgeStyle() const { return m_pParts->edge; }
WzGiDisplayStyle& WzGiVisualStyleDataContainer::displayStyle() { return m_pParts->display; }
const WzGiDisplayStyle& WzGiVisualStyleDataContainer::displayStyle() const { return m_pParts->display; }

bool WzGiVisualStyleDataContainer::setType(std::int32_t type)
{
    try
    {
        // A type without a preset passes through here with no property changed, and is still
        // recorded below.
        configureForType(type);
    }
    catch (const WzError&)
    {
        return false;
    }
    // Recorded only once the preset has gone through, so after a false answer type() still gives
    // the old type.
    m_type = type;
    return true;
}

const WzGiVariant& WzGiVisualStyleDataContainer::value(std::int32_t property) const
{
    // A bad number throws here and in valueForWrite, while the public property functions below
    // report it by false, -1 or an undefined variant.
    if (!vsIsValidProperty(property)) throw WzError_InvalidIndex();
    return *m_properties[static_cast<std::size_t>(property)];
}

// Gives the stored variant itself, past the kind check of setPropertyValue. The caller must keep
// to the property's kind, or the getters of the parts will throw on their next read.
WzGiVariant& WzGiVisualStyleDataContainer::valueForWrite(std::int32_t property)
{
    if (!vsIsValidProperty(property)) throw WzError_InvalidIndex();
    return *m_properties[static_cast<std::size_t>(property)];
}

WzGiVariant& WzGiVisualStyleDataContainer::valueToSet(std::int32_t property)
{
    WzGiVariant& v = valueForWrite(property);
    // Writing through a part counts as setting the property, so its operation becomes 1 whatever
    // it was. Code that needs another operation has to set it afterwards.
    m_operations[static_cast<std::size_t>(property)] = 1;
    return v;
}

bool WzGiVisualStyleDataContainer::setPropertyValue(std::int32_t property, const WzCmColor& value,
                                                    std::int32_t operation)
{
    if (!vsIsValidProperty(property) || kVsRows[property].kind != WzGiVariant::kColor) return false;
    // The base overload wraps the colour in a variant and comes back to the overload below, which
    // stores it. Only the packed value goes on; a name the colour may carry is dropped.
    return WzGiVisualStyle::setPropertyValue(property, WzCmEntityColor(value.color()), operation);
}

bool WzGiVisualStyleDataContainer::setPropertyValue(std::int32_t property, const WzGiVariant* pValue,
                                                    std::int32_t operation)
{
    // The kind must match exactly: property 13 is a double and refuses an integer 1. When the
    // answer is false, both value and operation are as before.
    if (!vsIsValidProperty(property) || !pValue || pValue->type() != kVsRows[property].kind) return false;
    // Assigned into the existing variant and not swapped for a new one, so references held by the
    // parts stay good. The copy is deep, so the caller's variant may be a temporary.
    m_properties[static_cast<std::size_t>(property)]->assign(*pValue);
    m_operations[static_cast<std::size_t>(property)] = operation;
    return true;
}

bool WzGiVisualStyleDataContainer::setPropertyOperation(std::int32_t property, std::int32_t operation)
{
    if (!vsIsValidProperty(property)) return false;
    // Stored as given, without a range check, and the value of the property stays as it is.
    m_operations[static_cast<std::size_t>(property)] = operation;
    return true;
}

// Returns a copy, so changing the result does not change the style.
WzGiVariantPtr WzGiVisualStyleDataContainer::propertyValue(std::int32_t property, std::int32_t* pOperation) const
{
    WzGiVariantPtr pCopy = WzRxObjectImpl<WzGiVariant>::createObject();
    // A bad number gives an undefined variant, not null, and leaves *pOperation unwritten. Callers
    // that need to notice this set it to -1 beforehand.
    if (!vsIsValidProperty(property)) return pCopy;
    pCopy->assign(*m_properties[static_cast<std::size_t>(property)]);
    if (pOperation) *pOperation = m_operations[static_cast<std::size_t>(property)];
    return pCopy;
}

std::int32_t WzGiVisualStyleDataContainer::propertyOperation(std::int32_t property) const
{
    return vsIsValidProperty(property) ? m_operations[static_cast<std::size_t>(property)] : -1;
}
