// The visual style data of database style objects: the face, edge and display
// parts with their modifier bits, the numbered properties routed through the
// parts, and agreement with the graphics system's own copy for every preset.

#include <gtest/gtest.h>

#include "database/misc/WzGiVisualStyleImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/objects/WzRxClass.h"
#include "support/WzTestSupport.h"

namespace visual_style_data_test
{
using Data = WzStaticRxObject<WzGiVisualStyleImpl>;

// Reads a colour through the numbered interface and reduces it to its packed word. Colour and book
// names are not part of that word, so tests about names ask the colour itself.
std::uint32_t packedOf(const WzGiVisualStyle& s, std::int32_t property)
{
    return s.propertyValue(property)->asColor().color();
}

TEST(VisualStyleData, ClassesAreMadeThroughTheirDescriptors)
{
    // Creation through a descriptor needs the class registered, so all four are registered first
    // and unregistered at the end, which leaves the class table as the other tests expect it.
    const WzDbClass::Id ids[] = {WzDbClass::WzGiFaceStyleImpl, WzDbClass::WzGiEdgeStyleImpl,
                                 WzDbClass::WzGiDisplayStyleImpl, WzDbClass::WzGiVisualStyleImpl};
    for (const WzDbClass::Id id : ids) wzDbRegisterClass(id);
    // Registering a class twice throws instead of being ignored, so each registration must be
    // paired with one unregistration.
    EXPECT_EQ(wztest::thrownCode([] { wzDbRegisterClass(WzDbClass::WzGiVisualStyleImpl); }), eExtendedError);
    const WzRxObjectPtr pStyle = rxCreateObjectOf(WzGiVisualStyleImpl::desc());
    auto* pData = dynamic_cast<WzGiVisualStyleImpl*>(pStyle.get());
    ASSERT_TRUE(pData);
    // The cast result pData is a raw pointer and holds no reference; pStyle is the single owner.
    EXPECT_EQ(pStyle->referenceCount(), 1u);
    EXPECT_EQ(pData->type(), 10);
    const WzRxObjectPtr pEdge = rxCreateObjectOf(WzGiEdgeStyleImpl::desc());
    ASSERT_TRUE(dynamic_cast<WzGiEdgeStyleImpl*>(pEdge.get()));
    EXPECT_TRUE(dynamic_cast<WzGiFaceStyleImpl*>(rxCreateObjectOf(WzGiFaceStyleImpl::desc()).get()));
    EXPECT_TRUE(dynamic_cast<WzGiDisplayStyleImpl*>(rxCreateObjectOf(WzGiDisplayStyleImpl::desc()).get()));
    for (const WzDbClass::Id id : ids) wzDbUnregisterClass(id);
    EXPECT_EQ(wztest::thrownCode([] { wzDbUnregisterClass(WzDbClass::WzGiFaceStyleImpl); }), eNotInitializedYet);
}

TEST(VisualStyleData, NewDataAndItsParts)
{
    Data d;
    EXPECT_EQ(d.type(), 10);
    EXPECT_EQ(d.propertyOperation(0), 1);
    EXPECT_EQ(d.propertyOperation(51), 0);
    EXPECT_EQ(d.propertyOperation(52), 0);
    // 58 and -1 name no property, and the answer for them is -1, distinct from the operations 0
    // and 1 that real properties start with.
    EXPECT_EQ(d.propertyOperation(58), -1);
    EXPECT_EQ(d.propertyOperation(-1), -1);
    EXPECT_EQ(packedOf(d, 20), 0xC3000007u);
    EXPECT_EQ(packedOf(d, 9), 0xC3000007u);
    EXPECT_EQ(packedOf(d, 15), 0xC3000007u);
    EXPECT_EQ(packedOf(d, 10), 0xC8000000u);
    EXPECT_EQ(packedOf(d, 6), 0xC2FFFFFFu);
    EXPECT_EQ(packedOf(d, 41), 0xC2000000u);
    EXPECT_EQ(packedOf(d, 44), 0xC20000FFu);
    EXPECT_EQ(packedOf(d, 51), 0xC0000000u);
    EXPECT_EQ(d.propertyValue(54)->asString(), WzString(u"strokes_ogs.tif"));
    EXPECT_EQ(d.edgeStyle().edgeModifiers(), 8);
    EXPECT_EQ(d.edgeStyle().property53Value(), 2);
    // Every value reads back with the kind of its property.
    for (std::int32_t i = 0; i < WzGiVisualStyle::kPropertyCount; ++i)
        EXPECT_EQ(d.propertyValue(i)->type(), WzGiVisualStyle::propertyType(i)) << i;
    // 99 is a marker no call here writes. For an unknown number the value is undefined and the
    // caller's operation variable stays untouched.
    std::int32_t op = 99;
    EXPECT_EQ(d.propertyValue(58, &op)->type(), WzGiVariant::kUndefined);
    EXPECT_EQ(op, 99);
}

TEST(VisualStyleData, PartSettersAndTheirBits)
{
    WzStaticRxObject<WzGiEdgeStyleImpl> edge;
    // The overhang bit is 1, so the word goes from 8 to 9. Passing false to setOverhang afterwards
    // stores the value and leaves the bit on, as false means "do not touch", not "switch off".
    edge.setEdgeModifier(WzGiEdgeStyle::kOverhang, true);
    edge.setOverhang(3, false);
    EXPECT_EQ(edge.overhang(), 3);
    EXPECT_EQ(edge.edgeModifiers(), 9);
    // The width is kept in 16 unsigned bits and wraps without an error: 70000 - 65536 = 4464, and
    // -1 reads back as 65535.
    edge.setSilhouetteWidth(70000);
    EXPECT_EQ(edge.silhouetteWidth(), 4464);
    edge.setSilhouetteWidth(-1);
    EXPECT_EQ(edge.silhouetteWidth(), 65535);
    // Both bits are cleared first, so the 8 found after setEdgeColor must have been switched on by
    // that call.
    EXPECT_EQ(edge.setEdgeModifier(0x9, false), 0);
    edge.setEdgeColor(WzCmColor(), true);
    EXPECT_EQ(edge.edgeModifiers(), 8);

    WzStaticRxObject<WzGiFaceStyleImpl> face;
    WzCmColor named;
    named.setRGB(1, 2, 3);
    ASSERT_TRUE(named.setNames(WzString(u"Teal"), WzString(u"Book")));
    face.setMonoColor(named, false);
    EXPECT_EQ(face.faceColorMode(), 0);
    EXPECT_EQ(face.monoColor().colorName(), WzString(u"Teal"));
    face.setMonoColor(named, true);
    EXPECT_EQ(face.faceColorMode(), 3);
    face.setSpecularLevel(5.0, true);
    // Only the specular bit 2 is on: enabling the mono colour changed the colour mode and no
    // modifier bit.
    EXPECT_EQ(face.faceModifiers(), 2);
}

TEST(VisualStyleData, GenericSetterNeverChangesAFlagWord)
{
    Data d;
    // The opacity bit must be off beforehand, or the check that it stays off would prove nothing.
    ASSERT_FALSE(d.faceStyle().isFaceModifierSet(WzGiFaceStyle::kOpacity));
    EXPECT_TRUE(d.setPropertyValue(4, 0.25, 7));
    EXPECT_DOUBLE_EQ(d.faceStyle().opacityLevel(), 0.25);
    EXPECT_EQ(d.faceStyle().faceModifiers(), 0);
    EXPECT_EQ(d.propertyOperation(4), 7);
    // Switched values of the edge: each keeps the modifier word as it was.
    for (const std::int32_t property : {15, 16, 17, 18, 19, 22, 53})
    {
        Data e;
        // 0x40 replaces the starting value 8 because enabling the edge colour switches on bit 8,
        // which would go unseen if it were already set.
        e.edgeStyle().setEdgeModifiers(0x40);
        // The C++ type of the value picks the overload, and a value of the wrong kind is refused,
        // so 15 gets a colour, 16 a double and the rest an explicit 32-bit integer.
        const bool ok = property == 15   ? e.setPropertyValue(property, WzCmEntityColor(0xC3000001u), 2)
                        : property == 16 ? e.setPropertyValue(property, 0.5, 2)
                                         : e.setPropertyValue(property, std::int32_t(4), 2);
        EXPECT_TRUE(ok) << property;
        EXPECT_EQ(e.edgeStyle().edgeModifiers(), 0x40) << property;
    }
    // The mono colour through a property keeps the face colour mode.
    EXPECT_TRUE(d.setPropertyValue(6, WzCmEntityColor(0xC3000005u), 1));
    // The record's own setter with enable true would have made this 3.
    EXPECT_EQ(d.faceStyle().faceColorMode(), 0);
}

TEST(VisualStyleData, RefusedValuesChangeNothing)
{
    Data d;
    // 4 differs from both the starting operation and the 2 passed below, so a refused call that
    // still stored its operation would show.
    d.setPropertyOperation(9, 4);
    EXPECT_FALSE(d.setPropertyValue(9, std::int32_t(3), 2));
    EXPECT_EQ(packedOf(d, 9), 0xC3000007u);
    EXPECT_EQ(d.propertyOperation(9), 4);
    // A packed value the colour class refuses (method byte 0x12).
    EXPECT_FALSE(d.setPropertyValue(41, WzCmEntityColor(0x12345678u), 2));
    EXPECT_EQ(packedOf(d, 41), 0xC2000000u);
    EXPECT_EQ(d.propertyOperation(41), 1);
    // An index colour above 257 is refused too.
    EXPECT_FALSE(d.setPropertyValue(41, WzCmEntityColor(0xC3000123u), 2));
    // The first two fail on the number, which is out of range; 13 is a real property that does not
    // take a colour.
    EXPECT_FALSE(d.setPropertyValue(-1, 1.0, 1));
    EXPECT_FALSE(d.setPropertyValue(58, WzCmColor(), 1));
    EXPECT_FALSE(d.setPropertyValue(13, WzCmColor(), 1));
    EXPECT_FALSE(d.setPropertyOperation(58, 1));
}

TEST(VisualStyleData, WholeColoursKeepTheirNames)
{
    Data d;
    WzCmColor named;
    named.setRGB(200, 100, 0);
    ASSERT_TRUE(named.setNames(WzString(u"Amber"), WzString(u"Set")));
    for (const std::int32_t property : {41, 44, 51})
    {
        EXPECT_TRUE(d.setPropertyValue(property, named, 3));
        // Red 200 is 0xC8, green 100 is 0x64 and blue is 0, under the method byte 0xC2.
        EXPECT_EQ(packedOf(d, property), 0xC2C86400u);
        EXPECT_EQ(d.propertyOperation(property), 3);
    }
    // Read from the member because the packed word compared above would match even if the names
    // had been dropped.
    EXPECT_EQ(d.m_p51.bookName(), WzString(u"Set"));
    d.edgeStyle().setEdgeModifiers(0);
    EXPECT_TRUE(d.setPropertyValue(15, named, 2));
    EXPECT_EQ(d.edgeStyle().edgeModifiers(), 0);
    EXPECT_EQ(d.edgeStyle().edgeColor().colorName(), WzString(u"Amber"));
    // Three doubles are colour parts from 0 to 1, limited to that range: -0.5 gives 0, 0.5 gives
    // 0x80 and 2.0 gives 0xFF.
    EXPECT_TRUE(d.setPropertyValue(44, -0.5, 0.5, 2.0, 1));
    EXPECT_EQ(packedOf(d, 44), 0xC20080FFu);
}

// Both kinds of style must end in the same state for every type: they keep
// their values in different ways (fields and a variant table).
TEST(VisualStyleData, EveryPresetAgreesWithTheGraphicsSystemCopy)
{
    for (std::int32_t type = -1; type <= 33; ++type)
    {
        // Both objects are new for each type, so no value left by an earlier preset can hide a
        // difference.
        Data d;
        WzStaticRxObject<WzGiVisualStyleDataContainer> c;
        ASSERT_TRUE(d.setType(type));
        ASSERT_TRUE(c.setType(type));
        EXPECT_TRUE(WzGiVisualStyle::isEqualVisualStyle(d, c)) << type;
        EXPECT_EQ(d.edgeStyle().edgeStyleApply(), c.edgeStyle().edgeStyleApply()) << type;
    }
    // A copy into the data and back gives an equal style.
    WzStaticRxObject<WzGiVisualStyleDataContainer> source;
    // Two values and their operations are changed on top of the preset, so a copy that carried
    // over just the type would not compare equal.
    source.setType(24);
    source.setPropertyValue(54, WzString(u"pen.tif"), 5);
    source.setPropertyValue(33, true, 2);
    Data d;
    // The target comes first, the source second.
    WzGiVisualStyle::copyVisualStyle(d, source);
    EXPECT_TRUE(WzGiVisualStyle::isEqualVisualStyle(d, source));
    EXPECT_TRUE(d.propertyValue(33)->asBool());
}
} // namespace visual_style_data_test
