// Visual styles of the graphics interface: the presets of each style type,
// typed setters and their refusals, flag bits, part copies, whole-style copy
// and comparison, exercised through the graphics system's own copy.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gi/WzGiVisualStyle.h"
#include "support/WzTestSupport.h"

namespace gi_visual_style_test
{
using wztest::thrownCode;
using Style = WzStaticRxObject<WzGiVisualStyleDataContainer>;

// This and the three helpers below read a property through the variant that propertyValue returns.
// The typed getters do not convert: asking for the wrong kind throws, so a wrong property number
// shows up as an exception and not as an odd value.
std::int32_t intOf(const WzGiVisualStyle& s, std::int32_t property)
{
    return s.propertyValue(property)->asInt();
}
double doubleOf(const WzGiVisualStyle& s, std::int32_t property)
{
    return s.propertyValue(property)->asDouble();
}
// The result is the packed word used in the expectations. Its top byte is the colour method; below
// it are the red, green and blue bytes for method 0xC2, or an index for 0xC3. Thus 0xC2FF0000 is
// full red and 0xC3000007 is index 7.
std::uint32_t colorOf(const WzGiVisualStyle& s, std::int32_t property)
{
    return s.propertyValue(property)->asColor().color();
}
bool boolOf(const WzGiVisualStyle& s, std::int32_t property)
{
    return s.propertyValue(property)->asBool();
}

// Each pair is a property number and the variant type number it must report: 1 is a bool, 2 an
// int, 3 a double, 4 a colour and 5 a string.
TEST(GiVisualStyle, PropertyKindsAndRefusedNumbers)
{
    // A few kinds spread over the table, written down from the property list.
    const std::vector<std::pair<int, int>> kinds = {{0, 2},  {4, 3},  {6, 4},  {13, 3}, {20, 4}, {24, 1}, {26, 3},
                                                    {28, 1}, {37, 2}, {41, 4}, {45, 1}, {51, 4}, {52, 3}, {53, 2},
                                                    {54, 5}, {55, 1}, {57, 3}};
    for (const auto& [property, kind] : kinds) EXPECT_EQ(WzGiVisualStyle::propertyType(property), kind) << property;
    // Property numbers run from 0 to 57, so -1 and 58 are the nearest bad ones on either side. The
    // two int limits add the extremes.
    for (const int bad : {-1, 58, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
    {
        EXPECT_EQ(thrownCode([&] { WzGiVisualStyle::propertyType(bad); }), eInvalidInput) << bad;
        Style s;
        // A bad number is refused in two ways. Setters return false and the reads of value and
        // operation give an undefined variant and -1, while the type query and both flag calls
        // throw.
        EXPECT_FALSE(s.setPropertyValue(bad, std::int32_t(1), 1));
        EXPECT_FALSE(s.setPropertyOperation(bad, 3));
        EXPECT_EQ(s.propertyOperation(bad), -1);
        // 77 is a marker: the operation output must stay unwritten when the property number is
        // bad.
        std::int32_t op = 77;
        EXPECT_EQ(s.propertyValue(bad, &op)->type(), WzGiVariant::kUndefined);
        EXPECT_EQ(op, 77);
        EXPECT_EQ(thrownCode([&] { s.setPropertyFlag(bad, 1, true); }), eInvalidInput);
        EXPECT_EQ(thrownCode([&] { s.propertyFlag(bad, 1); }), eInvalidInput);
    }
}

TEST(GiVisualStyle, NewStyleHoldsTheDefaults)
{
    // Type 10 has no preset, so what is read here comes from construction and not from a setType
    // call.
    Style s;
    EXPECT_EQ(s.type(), 10);
    EXPECT_EQ(s.propertyOperation(0), 1);
    EXPECT_EQ(s.propertyOperation(51), 0);
    EXPECT_EQ(s.propertyOperation(52), 0);
    EXPECT_EQ(colorOf(s, 20), 0xC3000007u);
    EXPECT_EQ(colorOf(s, 10), 0xC8000000u);
    EXPECT_EQ(s.propertyValue(54)->asString(), WzString(u"strokes_ogs.tif"));
    EXPECT_EQ(s.edgeStyle().edgeModifiers(), 8);
    EXPECT_TRUE(s.edgeStyle().isEdgeModifierSet(WzGiEdgeStyle::kColor));
    EXPECT_FALSE(s.edgeStyle().isEdgeModifierSet(WzGiEdgeStyle::kOverhang | WzGiEdgeStyle::kJitter));
}

TEST(GiVisualStyle, WrongKindIsRefusedAndKeepsValueAndOperation)
{
    Style s;
    // The accepted call leaves the string and operation 4 in place. The refused bool carries
    // operation 9, so a setter that stored the operation before checking the kind would be
    // noticed.
    EXPECT_TRUE(s.setPropertyValue(54, WzString(u"a.tif"), 4));
    EXPECT_FALSE(s.setPropertyValue(54, true, 9));
    EXPECT_EQ(s.propertyValue(54)->asString(), WzString(u"a.tif"));
    EXPECT_EQ(s.propertyOperation(54), 4);
    // Numbers are not converted between kinds either: property 13 is a double and refuses an int,
    // and property 0 is an int and refuses a double.
    EXPECT_FALSE(s.setPropertyValue(9, std::int32_t(3), 2));
    EXPECT_FALSE(s.setPropertyValue(13, std::int32_t(3), 2));
    EXPECT_FALSE(s.setPropertyValue(0, 1.0, 2));
    // The cast selects the overload that takes a variant pointer. Null is answered with false, and
    // property 0 is left alone.
    EXPECT_FALSE(s.setPropertyValue(0, static_cast<const WzGiVariant*>(nullptr), 2));
    EXPECT_EQ(colorOf(s, 9), 0xC3000007u);
    EXPECT_EQ(s.propertyOperation(9), 1);
    EXPECT_DOUBLE_EQ(doubleOf(s, 13), 1.0);
    // A colour object goes only to colour properties.
    WzCmColor red;
    red.setRGB(255, 0, 0);
    EXPECT_FALSE(s.setPropertyValue(13, red, 1));
    EXPECT_TRUE(s.setPropertyValue(41, red, 6));
    EXPECT_EQ(colorOf(s, 41), 0xC2FF0000u);
    EXPECT_EQ(s.propertyOperation(41), 6);
}

TEST(GiVisualStyle, ThreeComponentColourIsClampedAndRounded)
{
    struct Case
    {
        double r, g, b;
        std::uint32_t packed;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Components are clamped to 0..1, scaled by 255 and rounded to nearest: 0.5 gives 127.5 and so
    // 0x80, 0.002 gives 0.51 and so 1, 0.998 gives 254.49 and so 0xFE. NaN must become 0. It
    // compares false with every bound, so a plain clamp can let it through, and converting it to
    // an integer is undefined in C++.
    const Case cases[] = {{1.5, 0.5, -1, 0xC2FF8000u},
                          {-0.5, 0.5, 2.0, 0xC20080FFu},
                          {0.002, 0.998, 1.0 / 255.0, 0xC201FE01u},
                          {nan, std::numeric_limits<double>::infinity(), -0.0, 0xC200FF00u}};
    for (const Case& c : cases)
    {
        Style s;
        EXPECT_TRUE(s.setPropertyValue(44, c.r, c.g, c.b, 3));
        EXPECT_EQ(colorOf(s, 44), c.packed) << c.r << ' ' << c.g << ' ' << c.b;
        EXPECT_EQ(s.propertyOperation(44), 3);
    }
    Style s;
    EXPECT_FALSE(s.setPropertyValue(43, 0.1, 0.2, 0.3, 3));
}

TEST(GiVisualStyle, FlagBitsOnlyOfTheFlagProperties)
{
    Style s;
    // The type goes first because a preset writes values and operations. Type 0 puts 8 into
    // property 14 and 13 into property 25; an operation set before this call would be lost.
    s.setType(0);
    ASSERT_TRUE(s.setPropertyOperation(14, 5));
    // Clearing a bit that is not set keeps the word (8) and succeeds.
    EXPECT_TRUE(s.setPropertyFlag(14, 2, false));
    EXPECT_EQ(intOf(s, 14), 8);
    // Several bits may be given at once: 8 | 0x41 is 0x49. The operation stays 5, since flag calls
    // change the value alone.
    EXPECT_TRUE(s.setPropertyFlag(14, 0x41, true));
    EXPECT_EQ(intOf(s, 14), 0x49);
    EXPECT_EQ(s.propertyOperation(14), 5);
    EXPECT_TRUE(s.propertyFlag(14, 0x40));
    EXPECT_FALSE(s.propertyFlag(14, 0x10));
    EXPECT_TRUE(s.setPropertyFlag(25, 0xFFFFFFFFu, false));
    EXPECT_EQ(intOf(s, 25), 0);
    // A valid property without flag bits gets false, unlike a number outside the range, which
    // throws.
    EXPECT_FALSE(s.setPropertyFlag(13, 1, true));  // a double
    EXPECT_FALSE(s.setPropertyFlag(7, 1, true));   // an int without bits
    EXPECT_FALSE(s.propertyFlag(7, 1));
    EXPECT_EQ(intOf(s, 7), 0);
}

// Expected values of each preset, written down from the preset tables
// (properties not listed hold the base configuration).
struct PresetCase
{
    std::int32_t type;
    // Ints and doubles share this list as doubles. The property's own type decides at check time
    // which getter reads the value, and the small ints used here convert exactly.
    std::vector<std::pair<int, double>> numbers;
    std::vector<std::pair<int, std::uint32_t>> colors;
};

TEST(GiVisualStyle, PresetsSetTheirValues)
{
    const PresetCase cases[] = {
        {0, {{0, 2}, {1, 1}, {2, 1}, {3, 2}, {7, 0}, {8, 0}, {14, 8}, {25, 13}}, {{15, 0xC3000007u}}},
        {1, {{1, 1}, {2, 1}, {3, 2}, {7, 1}, {8, 0}, {14, 0}, {25, 13}}, {{15, 0xC8000000u}}},
        {4, {{0, 0}, {14, 0}, {21, 5}}, {{15, 0xC8000000u}}},
        {5, {{0, 0}, {14, 0}, {21, 3}}, {{15, 0xC8000000u}}},
        {6, {{0, 1}, {2, 2}, {7, 2}, {8, 2}, {11, 2}, {13, 40.0}, {14, 0}, {21, 3}}, {{15, 0xC8000000u}}},
        {7, {{0, 1}, {1, 0}, {2, 1}, {7, 0}, {3, 0}}, {}},
        {8, {{1, 3}, {3, 2}, {4, 0.6}, {5, 30.0}, {2, 0}, {7, 0}, {8, 0}, {21, 3}, {25, 13}},
         {{6, 0xC2FFFFFFu}, {15, 0xC8000000u}}},
        {9, {{0, 3}, {7, 2}, {8, 2}, {13, 179.0}, {21, 3}}, {}},
        {11, {{26, -50.0}}, {}},
        {12, {{26, 50.0}}, {}},
        {13, {{14, 12}}, {}},
        {14, {{11, 7}, {12, 7}}, {}},
        {16, {{2, 3}}, {{6, 0xC2808080u}, {15, 0xC2808080u}}},
        {23, {{7, 2}, {8, 2}, {13, 40.0}, {21, 3}, {2, 3}}, {{10, 0xC3000007u}}},
        {24, {{7, 2}, {8, 2}, {13, 40.0}, {14, 11}, {21, 6}, {0, 1}, {2, 2}}, {{10, 0xC3000007u}}},
        {25, {{25, 13}, {8, 0}, {21, 3}, {2, 1}, {3, 1}, {4, 0.5}}, {}},
        {26, {{25, 5}, {8, 10}, {11, 2}, {21, 3}, {2, 1}, {3, 2}}, {{15, 0xC8000000u}}},
        {27, {{25, 5}, {7, 0}, {21, 3}, {2, 1}, {3, 2}}, {{15, 0xC8000000u}, {20, 0xC2787878u}}},
        {29, {{1, 3}, {3, 2}, {7, 0}, {8, 0}, {21, 3}, {25, 13}}, {{15, 0xC8000000u}}},
    };
    for (const PresetCase& c : cases)
    {
        Style s;
        // Start away from the base so that every value must be written.
        s.faceStyle().setLightingModel(99);
        // 0x1FF turns on the nine lowest edge modifier bits, which live in property 14. The 0
        // expected for type 1 and the 8 expected for type 0 therefore hold only if the preset
        // replaces the word instead of adding bits to it.
        s.edgeStyle().setEdgeModifiers(0x1FF);
        s.edgeStyle().setEdgeStyleApply(5);
        ASSERT_TRUE(s.setType(c.type));
        EXPECT_EQ(s.type(), c.type);
        for (const auto& [property, value] : c.numbers)
        {
            const auto kind = WzGiVisualStyle::propertyType(property);
            const double got = kind == WzGiVariant::kDouble ? doubleOf(s, property) : intOf(s, property);
            EXPECT_DOUBLE_EQ(got, value) << "type " << c.type << " property " << property;
        }
        for (const auto& [property, packed] : c.colors)
            EXPECT_EQ(colorOf(s, property), packed) << "type " << c.type << " property " << property;
        // Every listed type must bring this back from 5 to 0, although the value has no entry of
        // its own in the tables.
        EXPECT_EQ(s.edgeStyle().edgeStyleApply(), 0);
        EXPECT_NE(s.faceStyle().lightingModel(), 99);
    }
}

TEST(GiVisualStyle, OnlyTwoDWireframeSwitchesStyle28And30)
{
    for (std::int32_t type = 0; type <= 31; ++type)
    {
        // Type 10 applies no preset, so the reversed values written below would simply remain.
        if (type == 10) continue;
        Style s;
        // Both flags start as the opposite of what the type should leave. For type 4, property 28
        // starts false and must end true, and property 30 starts true and must end false.
        s.setPropertyValue(28, type != 4, 0);
        s.setPropertyValue(30, type == 4, 0);
        ASSERT_TRUE(s.setType(type));
        EXPECT_EQ(boolOf(s, 28), type == 4) << type;
        EXPECT_EQ(boolOf(s, 30), type != 4) << type;
        EXPECT_TRUE(boolOf(s, 29)) << type;
    }
}

TEST(GiVisualStyle, TypesWithoutPresetChangeNothingButTheType)
{
    // 32 is the first number past the last preset, 31. Unlike a bad property number, a type
    // without a preset is accepted: setType returns true and the number is stored.
    for (const std::int32_t type : {10, 32, 40, -1})
    {
        Style s;
        // Operations 9 and 7 differ from the 1 that the base configuration would write, so an
        // unwanted reset shows.
        s.setPropertyValue(5, 12.5, 9);
        s.setPropertyValue(37, std::int32_t(-3), 7);
        Style before;
        WzGiVisualStyle::copyVisualStyle(before, s);
        ASSERT_TRUE(s.setType(type));
        EXPECT_EQ(s.type(), type);
        for (std::int32_t i = 0; i < WzGiVisualStyle::kPropertyCount; ++i)
        {
            // Properties are compared one at a time because whole-style comparison includes the
            // type, which is meant to change here.
            EXPECT_TRUE(s.propertyValue(i)->isEqualTo(before.propertyValue(i).get())) << type << ' ' << i;
            EXPECT_EQ(s.propertyOperation(i), before.propertyOperation(i)) << type << ' ' << i;
        }
    }
}

TEST(GiVisualStyle, PresetOperations)
{
    // Expected operations by property number, from the rules of each type.
    auto expectOps = [](std::int32_t type, auto opOf) {
        Style s;
        // 53 and 54 start with 6 and 8 so that types that keep their operations can be told from
        // types that overwrite them.
        s.setPropertyOperation(53, 6);
        s.setPropertyOperation(54, 8);
        // ASSERT_TRUE returns from this lambda alone. After a failure the test goes on with the
        // next type.
        ASSERT_TRUE(s.setType(type));
        for (std::int32_t i = 0; i < WzGiVisualStyle::kPropertyCount; ++i)
            EXPECT_EQ(s.propertyOperation(i), opOf(i)) << "type " << type << " property " << i;
    };
    // Base configuration: 1 for everything but 51 and 52 (0); 53 and 54 keep
    // theirs.
    expectOps(3, [](int i) { return i == 51 || i == 52 ? 0 : i == 53 ? 6 : i == 54 ? 8 : 1; });
    // Types 17, 18 and 19 each enable one group: 0 to 6 for the face, 7 to 24 with 53 for the
    // edges, and 25 to 27 for the display. Everything else becomes 0, including the operations
    // preset on 53 and 54.
    expectOps(17, [](int i) { return i <= 6 ? 1 : 0; });
    expectOps(18, [](int i) { return (i >= 7 && i <= 24) || i == 53 ? 1 : 0; });
    expectOps(19, [](int i) { return i >= 25 && i <= 27 ? 1 : 0; });
    for (const std::int32_t type : {20, 21, 22}) expectOps(type, [](int i) { return i == 14 ? 2 : 0; });
    expectOps(31, [](int) { return 0; });
    Style s;
    // One style is reused on purpose. Each type starts again from 8: type 20 gives 8 | 2 = 10,
    // then type 21 gives 8 | 1 = 9, where adding to the previous word would give 11.
    s.setType(20);
    EXPECT_EQ(intOf(s, 14), 10);
    s.setType(21);
    EXPECT_EQ(intOf(s, 14), 9);
    s.setType(22);
    EXPECT_EQ(intOf(s, 14), 8);
}

TEST(GiVisualStyle, PartSettersSwitchTheirBitOnlyWhenEnabled)
{
    Style s;
    WzGiFaceStyle& face = s.faceStyle();
    // The level is stored whether or not the last argument is true; that argument only decides
    // whether the modifier bit is turned on.
    face.setOpacityLevel(0.3, false);
    EXPECT_EQ(face.faceModifiers(), 0);
    face.setOpacityLevel(0.4, true);
    EXPECT_EQ(face.faceModifiers(), 1);
    face.setSpecularLevel(10.0, false);
    EXPECT_EQ(face.faceModifiers(), 1);
    EXPECT_DOUBLE_EQ(doubleOf(s, 4), 0.4);
    WzCmColor c;
    c.setColorIndex(3);
    // For the mono colour the switch is the face colour mode and not a modifier bit: true moves it
    // to 3, false leaves it at 0.
    face.setMonoColor(c, false);
    EXPECT_EQ(face.faceColorMode(), 0);
    face.setMonoColor(c, true);
    EXPECT_EQ(face.faceColorMode(), 3);
    EXPECT_EQ(colorOf(s, 6), 0xC3000003u);

    WzGiEdgeStyle& edge = s.edgeStyle();
    edge.setEdgeModifier(WzGiEdgeStyle::kOverhang, true);
    // False does not clear a bit that is already on. The word stays 9, the colour bit 8 from
    // construction plus the overhang bit 1, while the value 3 is still stored.
    edge.setOverhang(3, false);
    EXPECT_EQ(edge.edgeModifiers(), 9);
    EXPECT_EQ(edge.overhang(), 3);
    edge.setEdgeColor(c, false);
    edge.setJitter(4, true);
    edge.setHaloGap(2, true);
    edge.setProperty53Value(7, true);
    EXPECT_EQ(edge.edgeModifiers(), 9 | 2 | 0x10 | 0x100);
    EXPECT_EQ(intOf(s, 53), 7);
    // Isolines are kept in 16 bits, so a larger number wraps: 70000 - 65536 = 4464.
    edge.setIsolines(70000);
    EXPECT_EQ(edge.isolines(), 4464);
    EXPECT_EQ(edge.setEdgeStyle(WzGiEdgeStyle::kObscured, false), 0);
}

TEST(GiVisualStyle, PartSettersGiveTheirPropertiesOperationOne)
{
    Style s;
    // A new style already has operation 1 on these properties. Clearing them first means a 1 found
    // later must come from a setter.
    for (std::int32_t n = 0; n <= 27; ++n) s.setPropertyOperation(n, 0);
    s.setPropertyOperation(53, 0);
    WzCmColor c;
    c.setColorIndex(5);
    s.faceStyle().setSpecularLevel(12.0, false);
    s.faceStyle().setMonoColor(c, false);
    s.edgeStyle().setEdgeStyle(WzGiEdgeStyle::kObscured, true);
    s.edgeStyle().setSilhouetteColor(c);
    // False matters here: true would also turn on a bit of the edge modifiers, property 14, which
    // is checked below as untouched.
    s.edgeStyle().setProperty53Value(4, false);
    s.displayStyle().setShadowType(2);
    // These are the properties reached by the six setters above. Passing false for the switch does
    // not keep a setter from giving operation 1.
    for (const std::int32_t n : {5, 6, 8, 20, 53, 27})
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(s.propertyOperation(n), 1);
    }
    // Properties no setter reached keep theirs.
    for (const std::int32_t n : {2, 14, 26}) EXPECT_EQ(s.propertyOperation(n), 0);
    // A change through a colour adapter is not a set: the operation stays.
    s.setPropertyOperation(9, 0);
    s.edgeStyle().intersectionColor().setColorIndex(2);
    EXPECT_EQ(s.propertyOperation(9), 0);
}

TEST(GiVisualStyle, PartCopiesLetTheCopiedModifierBitsWin)
{
    Style source;
    source.setType(8);  // face modifiers 2, highlight on
    // With false the source's modifiers stay at 2, so the copy carries an opacity whose bit is
    // off.
    source.faceStyle().setOpacityLevel(0.25, false);
    WzCmColor c;
    c.setColorIndex(5);
    source.faceStyle().setMonoColor(c, false);
    Style target;
    // The target starts with the opacity bit on, which the source lacks. After the copy the word
    // must be 2: neither the old bit nor the copied opacity may turn it into 3. Likewise the
    // copied mono colour must not raise the colour mode to 3.
    target.faceStyle().setFaceModifiers(1);
    target.setFaceStyle(source.faceStyle());
    EXPECT_EQ(target.faceStyle().faceModifiers(), 2);
    EXPECT_DOUBLE_EQ(target.faceStyle().opacityLevel(), 0.25);
    EXPECT_EQ(target.faceStyle().faceColorMode(), 0);
    EXPECT_EQ(target.faceStyle().monoColor().color(), 0xC3000005u);
    EXPECT_EQ(target.faceStyle().lightingQuality(), 3);

    source.setType(24);
    // This follows setType because the preset sets the value back to 0.
    source.edgeStyle().setEdgeStyleApply(3);
    target.setEdgeStyle(source.edgeStyle());
    EXPECT_EQ(target.edgeStyle().edgeModifiers(), 11);
    EXPECT_EQ(target.edgeStyle().silhouetteWidth(), 6);
    EXPECT_EQ(target.edgeStyle().edgeStyleApply(), 3);
    EXPECT_EQ(target.edgeStyle().obscuredColor().color(), 0xC3000007u);

    source.setType(11);
    target.setDisplayStyle(source.displayStyle());
    EXPECT_DOUBLE_EQ(target.displayStyle().brightness(), -50.0);
    // A part copied onto itself stays.
    target.setDisplayStyle(target.displayStyle());
    EXPECT_DOUBLE_EQ(target.displayStyle().brightness(), -50.0);
}

TEST(GiVisualStyle, CopyAndComparisonCoverTypeValuesAndOperations)
{
    Style a, b;
    a.setType(26);
    a.setPropertyValue(54, WzString(u"x.tif"), 3);
    WzGiVisualStyle::copyVisualStyle(b, a);
    EXPECT_TRUE(WzGiVisualStyle::isEqualVisualStyle(a, b));
    EXPECT_EQ(b.type(), 26);
    EXPECT_EQ(b.propertyValue(54)->asString(), WzString(u"x.tif"));
    // One operation differs: unequal.
    b.setPropertyOperation(57, 0);
    // Type 26 left operation 1 on property 57, so the 0 is a real difference while the value is
    // unchanged.
    EXPECT_FALSE(WzGiVisualStyle::isEqualVisualStyle(a, b));
    b.setPropertyOperation(57, a.propertyOperation(57));
    EXPECT_TRUE(WzGiVisualStyle::isEqualVisualStyle(a, b));
    // One value differs; the type differs.
    b.setPropertyValue(38, 1e-300, b.propertyOperation(38));
    // The value was written with the operation the property already had, so the inequality can
    // come only from the value.
    EXPECT_FALSE(WzGiVisualStyle::isEqualVisualStyle(a, b));
    // Copying again removes the changed value before the type is varied.
    WzGiVisualStyle::copyVisualStyle(b, a);
    b.setType(27);
    WzGiVisualStyle::copyVisualStyle(b, b);
    EXPECT_FALSE(WzGiVisualStyle::isEqualVisualStyle(a, b));
}
} // namespace gi_visual_style_test

namespace gi_visual_style_test
{
// --- colour adapters ---------------------------------------------------------------------

TEST(GiVisualStyleColorAdapters, DefaultsReadThroughTheAdaptersOfTheFiveColourProperties)
{
    const Style style;
    const WzGiFaceStyle& face = style.faceStyle();
    const WzGiEdgeStyle& edge = style.edgeStyle();
    // Property 9 holds colour index 7: foreground, index 7.
    EXPECT_TRUE(edge.intersectionColor().isForeground());
    // Index 7 counts as foreground and as an index colour at once; the two answers do not exclude
    // each other.
    EXPECT_TRUE(edge.intersectionColor().isByACI());
    EXPECT_EQ(edge.intersectionColor().colorIndex(), 7);
    EXPECT_FALSE(edge.intersectionColor().isByLayer());
    EXPECT_EQ(edge.obscuredColor().colorMethod(), 0xC8);
    EXPECT_EQ(edge.edgeColor().color(), 0xC3000007u);
    EXPECT_EQ(edge.silhouetteColor().color(), 0xC3000007u);
    EXPECT_TRUE(face.monoColor().isByColor());
    // Three bytes can add up to 765 only if each one is 255, so this single check proves white.
    EXPECT_EQ(face.monoColor().red() + face.monoColor().green() + face.monoColor().blue(), 3 * 255);
    EXPECT_TRUE(face.monoColor().colorName().isEmpty());
    EXPECT_TRUE(face.monoColor().displayName().isEmpty());
}

TEST(GiVisualStyleColorAdapters, ChangesThroughAnAdapterAreChangesOfTheProperty)
{
    Style style;
    WzGiEdgeStyle& edge = style.edgeStyle();
    // The reference is kept for the whole test. That works because the getters hand out one
    // adapter object that stays with the style, not a new one per call.
    WzCmColorBase& c = edge.intersectionColor();
    // The same adapter whichever getter is asked.
    EXPECT_EQ(&c, &static_cast<const WzGiEdgeStyle&>(edge).intersectionColor());
    std::int32_t operation = -5;
    // Operation 3 must survive every adapter call below; it is read back at the end into the
    // variable that starts at -5.
    style.setPropertyOperation(9, 3);

    c.setColorIndex(3);
    EXPECT_EQ(colorOf(style, 9), 0xC3000003u);
    c.setRGB(10, 20, 30);
    // 10, 20 and 30 are 0x0A, 0x14 and 0x1E. Setting a colour by components also switches the
    // method byte from 0xC3 to 0xC2.
    EXPECT_EQ(colorOf(style, 9), 0xC20A141Eu);
    // One byte alone.
    c.setGreen(0xEE);
    EXPECT_EQ(colorOf(style, 9), 0xC20AEE1Eu);
    EXPECT_EQ(c.green(), 0xEE);
    c.setColorMethod(WzCmEntityColor::kForeground);
    // The foreground method is stored as index 7 under method 0xC3, not as a method byte of its
    // own.
    EXPECT_EQ(colorOf(style, 9), 0xC3000007u);
    c.setColor(0xC0000000u);
    EXPECT_TRUE(c.isByLayer());
    c.setColorMethod(WzCmEntityColor::kLayerFrozen);
    EXPECT_TRUE(c.isLayerFrozen());
    // Refused values leave the property as it was; the operation stays.
    const std::uint32_t before = colorOf(style, 9);
    // The setters check before they write, so after the four throws the word must equal the one
    // saved above. 258 is too high for an index, while 257 (0x101) is among the values used in the
    // comparison test below.
    EXPECT_EQ(thrownCode([&] { c.setColorMethod(WzCmEntityColor::kLayerOff); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { c.setColorMethod(0x11); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { c.setColorIndex(258); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { c.setColor(0xC6000001u); }), eInvalidInput);
    EXPECT_EQ(colorOf(style, 9), before);
    // Names are refused with false instead of an exception, and the name stays empty.
    EXPECT_FALSE(c.setNames(WzString(u"Teal"), WzString(u"Book")));
    EXPECT_TRUE(c.colorName().isEmpty());
    style.propertyValue(9, &operation);
    EXPECT_EQ(operation, 3);
    // The other colour properties are untouched.
    EXPECT_EQ(colorOf(style, 15), 0xC3000007u);
    EXPECT_EQ(colorOf(style, 10), 0xC8000000u);

    // The face's adapter follows a value set by number, too.
    style.setPropertyValue(6, WzCmEntityColor(0xC2102030u), 1);
    // 0x10 is the red byte of the word just set by number, so the adapter reads the property
    // afresh instead of keeping a copy.
    EXPECT_EQ(style.faceStyle().monoColor().red(), 0x10);
}

TEST(GiVisualStyleColorAdapters, AdaptersAnswerAsTheColourClassesForTheSameValue)
{
    // Packed values of every method, with index values at the special indexes.
    const std::uint32_t kValues[] = {0xC0000000u, 0xC1000000u, 0xC2000000u, 0xC2FF8001u, 0xC3000000u,
                                     0xC3000001u, 0xC3000007u, 0xC30000FFu, 0xC3000100u, 0xC3000101u,
                                     0xC4000005u, 0xC7000009u, 0xC8000000u};
    Style style;
    WzCmColorBase& adapter = style.edgeStyle().edgeColor();
    for (const std::uint32_t packed : kValues)
    {
        SCOPED_TRACE(::testing::Message() << std::hex << packed);
        // Property 15 is the one behind the edge colour adapter, so each value goes in by number
        // and is read back through the adapter.
        style.setPropertyValue(15, WzCmEntityColor(packed), 1);
        WzCmColor plain;
        plain.setRawColor(packed);
        const WzCmEntityColor entity(packed);
        EXPECT_EQ(adapter.color(), packed);
        EXPECT_EQ(adapter.colorMethod(), plain.colorMethod());
        EXPECT_EQ(adapter.isByColor(), plain.isByColor());
        EXPECT_EQ(adapter.isByLayer(), plain.isByLayer());
        EXPECT_EQ(adapter.isByBlock(), plain.isByBlock());
        EXPECT_EQ(adapter.isByACI(), plain.isByACI());
        EXPECT_EQ(adapter.isForeground(), plain.isForeground());
        EXPECT_EQ(adapter.colorIndex(), entity.colorIndex());
        // Layer frozen is known to the adapter alone.
        EXPECT_EQ(adapter.isLayerFrozen(), (packed >> 24) == 0xC7);
        // The bytes as stored (a plain colour maps an index through its palette).
        EXPECT_EQ(adapter.red(), std::uint8_t(packed >> 16));
        EXPECT_EQ(adapter.blue(), std::uint8_t(packed));
        // The plain colour's red is compared only for true colours. For 0xC3000001 the adapter
        // gives the stored bytes, red 0 and blue 1, while the plain colour looks index 1 up.
        if (plain.isByColor())
        {
            EXPECT_EQ(adapter.red(), plain.red());
        }
        // Setting a method gives what the entity colour gives.
        for (const std::uint8_t method : {0xC0, 0xC3, 0xC5, 0xC7})
        {
            WzCmEntityColor expected(packed);
            expected.setColorMethod(method);
            // The packed value is put back before every method, since the previous round changed
            // it and the expected colour starts from the original.
            style.setPropertyValue(15, WzCmEntityColor(packed), 1);
            adapter.setColorMethod(method);
            EXPECT_EQ(adapter.color(), expected.color()) << int(method);
        }
    }
}

TEST(GiVisualStyleColorAdapters, AnAdapterOverAVariantOfAnotherTypeThrowsAndChangesNothing)
{
    WzStaticRxObject<WzGiVariant> v;
    v.setInt(42);
    // The adapter can be built over an int variant without complaint; the type is checked when a
    // call reads or writes.
    WzGiVisualStyleDataContainer::WzCmColorBaseAdapt adapter(v);
    EXPECT_EQ(thrownCode([&] { (void)adapter.color(); }), eInvalidResBuf);
    EXPECT_EQ(thrownCode([&] { (void)adapter.isByLayer(); }), eInvalidResBuf);
    // Writes throw as well. The variant's own setColor would turn it into a colour, but a write
    // through the adapter must not change the type.
    EXPECT_EQ(thrownCode([&] { adapter.setRGB(1, 2, 3); }), eInvalidResBuf);
    EXPECT_EQ(thrownCode([&] { adapter.setBlue(9); }), eInvalidResBuf);
    EXPECT_EQ(thrownCode([&] { adapter.setColorIndex(5); }), eInvalidResBuf);
    EXPECT_EQ(v.type(), WzGiVariant::kInt);
    EXPECT_EQ(v.asInt(), 42);
}

TEST(GiVisualStyleColorAdapters, PartCopiesCarryTheColourValuesBetweenAdaptersAndColours)
{
    // From the graphics system's copy to another: values through the adapters.
    Style source, target;
    source.edgeStyle().obscuredColor().setRGB(1, 2, 3);
    source.faceStyle().monoColor().setColorIndex(42);
    target.setEdgeStyle(source.edgeStyle());
    target.setFaceStyle(source.faceStyle());
    // Reading the target by number shows that the values reached its own properties. 1, 2, 3 gives
    // 0x010203 under method 0xC2, and index 42 is 0x2A under method 0xC3.
    EXPECT_EQ(colorOf(target, 10), 0xC2010203u);
    EXPECT_EQ(colorOf(target, 6), 0xC300002Au);
    // A colour of the colour class goes in as its packed value.
    WzCmColor named;
    named.setRGB(200, 100, 50);
    ASSERT_TRUE(named.setNames(WzString(u"Clay"), WzString(u"Earth")));
    // 200, 100 and 50 are 0xC8, 0x64 and 0x32. True also sets the colour mode, property 2, to 3.
    // The names given above do not travel with the packed value.
    target.faceStyle().setMonoColor(named, true);
    EXPECT_EQ(colorOf(target, 6), 0xC2C86432u);
    EXPECT_EQ(intOf(target, 2), 3);
    EXPECT_TRUE(target.faceStyle().monoColor().colorName().isEmpty());
}
}  // namespace gi_visual_style_test
