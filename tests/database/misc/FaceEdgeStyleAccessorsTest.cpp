// The face and edge style records' first accessors: modifier and style bit
// setters and tests, the value setters that switch a modifier bit on, and
// that those setters reach the bits through the records' own (overridable)
// operations.

#include <gtest/gtest.h>

#include <vector>

#include "database/misc/WzGiVisualStyleImpl.h"
#include "runtime/objects/WzRxClass.h"

namespace face_edge_style_accessors_test
{
using Face = WzStaticRxObject<WzGiFaceStyleImpl>;
using Edge = WzStaticRxObject<WzGiEdgeStyleImpl>;

// Records every bit change and colour-mode change it is asked for.
class WatchedFace : public WzGiFaceStyleImpl
{
public:
    // Records the mask before handing over to the base, so the bits still change and m_calls lists
    // the masks in call order. The on flag is not kept: a switch off leaves the same entry as a
    // switch on.
    std::int32_t setFaceModifier(std::uint32_t mask, bool on) override
    {
        m_calls.push_back(mask);
        return WzGiFaceStyleImpl::setFaceModifier(mask, on);
    }
    // Logs the value, then lets the base store it, so faceColorMode() still answers the new mode.
    void setFaceColorMode(std::int32_t value) override
    {
        m_modes.push_back(value);
        WzGiFaceStyleImpl::setFaceColorMode(value);
    }
    std::vector<std::uint32_t> m_calls;
    std::vector<std::int32_t> m_modes;
};

class WatchedEdge : public WzGiEdgeStyleImpl
{
public:
    std::int32_t setEdgeModifier(std::uint32_t mask, bool on) override
    {
        m_calls.push_back(mask);
        return WzGiEdgeStyleImpl::setEdgeModifier(mask, on);
    }
    std::vector<std::uint32_t> m_calls;
};

TEST(FaceEdgeStyleAccessors, NewRecordsHoldTheirModifierBits)
{
    const Face face;
    // The unsigned bit is shifted out after 0x80000000 and becomes 0, which ends the loop after
    // all 32 single-bit masks.
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) EXPECT_FALSE(face.isFaceModifierSet(bit)) << bit;
    EXPECT_EQ(face.opacityLevel(), 0.6);
    EXPECT_EQ(face.specularLevel(), 30.0);
    const Edge edge;
    EXPECT_EQ(edge.edgeModifiers(), 8);
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) EXPECT_EQ(edge.isEdgeModifierSet(bit), bit == 8) << bit;
    EXPECT_EQ(edge.edgeStyles(), 4);
    EXPECT_EQ(edge.edgeModel(), 1);
    EXPECT_EQ(edge.creaseAngle(), 1.0);
    EXPECT_EQ(edge.edgeWidth(), 1);
}

TEST(FaceEdgeStyleAccessors, EnablingSettersSwitchOnlyTheirBitOn)
{
    Face face;
    // 0x10 is a bit that neither setter below owns. It has to survive both: 0x10, then 0x11 with
    // bit 1 for opacity, then 0x13 with bit 2 for specular.
    face.setFaceModifiers(0x10);
    face.setOpacityLevel(0.25, false);
    EXPECT_EQ(face.opacityLevel(), 0.25);
    EXPECT_EQ(face.faceModifiers(), 0x10) << "enable false leaves the bits";
    face.setOpacityLevel(0.5, true);
    EXPECT_EQ(face.faceModifiers(), 0x11);
    face.setSpecularLevel(12.0, true);
    EXPECT_EQ(face.faceModifiers(), 0x13);
    EXPECT_EQ(face.specularLevel(), 12.0);

    Edge edge;
    // A new edge starts with bit 8 on. Clearing the word first leaves just the setters' own bits
    // to compare: 0x80 for opacity, then 0x80 | 4 = 0x84 for the width.
    edge.setEdgeModifiers(0);
    edge.setEdgeOpacityLevel(0.3, false);
    edge.setEdgeWidth(4, false);
    EXPECT_EQ(edge.edgeModifiers(), 0);
    EXPECT_EQ(edge.edgeWidth(), 4);
    edge.setEdgeOpacityLevel(0.3, true);
    EXPECT_EQ(edge.edgeModifiers(), 0x80);
    edge.setEdgeWidth(2, true);
    EXPECT_EQ(edge.edgeModifiers(), 0x84);
    // Enable false never switches a bit off.
    edge.setEdgeWidth(3, false);
    EXPECT_EQ(edge.edgeModifiers(), 0x84);
}

TEST(FaceEdgeStyleAccessors, BitSettersAnswerTheNewSetAndTestsNeedABit)
{
    Edge edge;
    // 0x0E is binary 1110. Clearing 1010 leaves 0100, and setting 0010 gives 0110. That shares bit
    // 2 with mask 0x03 but nothing with 0x09.
    edge.setEdgeStyles(0x0E);
    EXPECT_EQ(edge.setEdgeStyle(0x0A, false), 0x04) << "only the given bits cleared";
    EXPECT_EQ(edge.setEdgeStyle(0x02, true), 0x06);
    EXPECT_TRUE(edge.isEdgeStyleSet(0x03)) << "any of the bits";
    EXPECT_FALSE(edge.isEdgeStyleSet(0x09));
    // With every bit on, a false answer for mask 0 can come only from the empty mask itself.
    edge.setEdgeModifiers(-1);
    EXPECT_FALSE(edge.isEdgeModifierSet(0)) << "no bit asked, none set";
    EXPECT_EQ(edge.setEdgeModifier(0x100, false), -1 & ~0x100);
    Face face;
    // One mask may carry several bits: 3 switches on bits 1 and 2 of an empty word, and clearing 1
    // leaves 2.
    EXPECT_EQ(face.setFaceModifier(3, true), 3);
    EXPECT_EQ(face.setFaceModifier(1, false), 2);
    EXPECT_FALSE(face.isFaceModifierSet(0));
    edge.setEdgeModel(2);
    edge.setCreaseAngle(-45.0);
    EXPECT_EQ(edge.edgeModel(), 2);
    EXPECT_EQ(edge.creaseAngle(), -45.0) << "stored as given";
}

TEST(FaceEdgeStyleAccessors, EnablingGoesThroughTheRecordsOwnOperations)
{
    WzStaticRxObject<WatchedFace> face;
    face.setOpacityLevel(0.1, false);
    EXPECT_TRUE(face.m_calls.empty());
    face.setOpacityLevel(0.1, true);
    face.setSpecularLevel(5.0, true);
    // One entry for each enabling call, in call order. A setter that wrote the modifier word
    // directly would change the bits but leave this list empty.
    EXPECT_EQ(face.m_calls, (std::vector<std::uint32_t>{1, 2}));
    // The mono colour with enable sets colour mode 3 through the setter.
    WzCmColor red;
    red.setRGB(255, 0, 0);
    face.setMonoColor(red, false);
    EXPECT_TRUE(face.m_modes.empty());
    EXPECT_EQ(face.monoColor().color(), red.color());
    face.setMonoColor(red, true);
    EXPECT_EQ(face.m_modes, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(face.faceColorMode(), 3);

    WzStaticRxObject<WatchedEdge> edge;
    edge.setEdgeOpacityLevel(0.5, true);
    edge.setEdgeWidth(2, true);
    edge.setEdgeWidth(2, false);
    // Three calls give two entries, since the last one passes false and so never asks for a bit
    // change.
    EXPECT_EQ(edge.m_calls, (std::vector<std::uint32_t>{0x80, 4}));
}
} // namespace face_edge_style_accessors_test
