// Colours and materials of faces and edges: read and written in their
// stream forms, found first in the owner's chain, set and removed by kind,
// and an edge without a colour of its own showing its face's.

#include <gtest/gtest.h>

#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/attributes/AcisColorAttributes.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"

namespace acis_color_attributes_test
{
using namespace acistest;

Bytes satModel(const std::string& records)
{
    return "700 0 1 0 \n@4 test @8 ACIS 7.0 @4 date \n1 9.9999999999999995e-007 1e-010 \n" + records +
           "End-of-ACIS-data \n";
}

// A face whose chain is [true colour, colour index, colour index, material,
// mapper, RGB], as the file numbers them.
const char* const kColouredFace =
    "face $1 -1 $-1 $-1 $-1 $-1 $-1 $-1 forward single #\n"
    "truecolor-adesk-attrib $-1 -1 $2 $-1 $0 -1040187392 #\n"
    "color-adesk-attrib $-1 -1 $3 $1 $0 -1 #\n"
    "color-adesk-attrib $-1 -1 $4 $2 $0 70000 #\n"
    "material-adesk-attrib $-1 -1 $5 $3 $0 2 1 #\n"
    "MaterialMapper-adesk-attrib $-1 -1 $6 $4 $0 1 2 3 1 0 0 5 0 1 0 6 0 0 1 7 0 0 0 1 #\n"
    "rgb_color-st-attrib $-1 -1 $-1 $5 $0 1 0.5 0 #\n";

TEST(AcisColorAttributesTest, TheFirstOfEachClassInTheChainAnswers)
{
    ACIS::File file;
    ASSERT_TRUE(readModel(file, satModel(kColouredFace)));
    auto* pFace = dynamic_cast<ACIS::Face*>(file.recordAt(1));
    ASSERT_NE(pFace, nullptr);
    std::uint16_t index = 0;
    ASSERT_TRUE(pFace->colorIndex(index));
    EXPECT_EQ(index, 65535); // -1 keeps its low 16 bits
    std::uint32_t color = 0;
    ASSERT_TRUE(pFace->trueColor(color));
    EXPECT_EQ(color, 0xC2000000u);
    std::uint64_t material = 0;
    ASSERT_TRUE(pFace->materialReference(material));
    EXPECT_EQ(material, (std::uint64_t(1) << 32) | 2u);
    WzGeMatrix3d xfm;
    std::uint8_t projection = 0, tiling = 0, autoTransform = 0;
    ASSERT_TRUE(pFace->materialMapper(xfm, projection, tiling, autoTransform));
    EXPECT_EQ(projection, 1);
    EXPECT_EQ(tiling, 2);
    EXPECT_EQ(autoTransform, 3);
    EXPECT_DOUBLE_EQ(xfm(0, 3), 5.0);
    EXPECT_DOUBLE_EQ(xfm(2, 3), 7.0);
    double r = 0, g = 0, b = 0;
    ASSERT_TRUE(pFace->attachedRgb(r, g, b));
    EXPECT_DOUBLE_EQ(g, 0.5);
    // Written back: -1 as 65535, 70000 as its low 16 bits, the identifier
    // low half first; through SAB and back the same values.
    const Bytes text = writeModel(file, ACIS::File::kFormatSat | 700);
    EXPECT_NE(text.find("color-adesk-attrib $-1 -1 $3 $1 $0 65535 #"), Bytes::npos);
    EXPECT_NE(text.find("color-adesk-attrib $-1 -1 $4 $2 $0 4464 #"), Bytes::npos);
    EXPECT_NE(text.find("material-adesk-attrib $-1 -1 $5 $3 $0 2 1 #"), Bytes::npos);
    ACIS::File binary;
    ASSERT_TRUE(readModel(binary, writeModel(file, ACIS::File::kFormatSab | 21800)));
    EXPECT_EQ(recordLines(binary).size(), recordLines(file).size());
    auto* pAgain = dynamic_cast<ACIS::Face*>(binary.recordAt(1));
    ASSERT_NE(pAgain, nullptr);
    ASSERT_TRUE(pAgain->attachedRgb(r, g, b));
    EXPECT_DOUBLE_EQ(r, 1.0);
    EXPECT_DOUBLE_EQ(g, 0.5);
    ASSERT_TRUE(pAgain->materialReference(material));
    EXPECT_EQ(material, (std::uint64_t(1) << 32) | 2u);
}

TEST(AcisColorAttributesTest, ColoursAreSetAndRemovedByKind)
{
    ACIS::File file;
    auto* pFace = new ACIS::Face(&file);
    pFace->attachAttribute(new ACIS::AttribST_attached_rgb_color(&file, 0xFF8000));
    double r = 0, g = 0, b = 0;
    ASSERT_TRUE(pFace->attachedRgb(r, g, b));
    EXPECT_DOUBLE_EQ(r, 1.0);
    EXPECT_DOUBLE_EQ(g, 128.0 / 255.0);
    EXPECT_DOUBLE_EQ(b, 0.0);
    // Kinds 1 and 2 on a face with only RGB: both made, nothing removed.
    EXPECT_FALSE(pFace->setColor(0x102030, 5, false, false, 3));
    std::uint16_t index = 0;
    std::int32_t color = 0;
    ASSERT_TRUE(pFace->attachedColorIndex(index));
    ASSERT_TRUE(pFace->attachedTrueColor(color));
    EXPECT_EQ(index, 5);
    EXPECT_EQ(color, 0x102030);
    ASSERT_TRUE(pFace->attachedRgb(r, g, b));
    EXPECT_DOUBLE_EQ(r, 1.0); // the RGB kind was not named
    // Keeping a coloured face changes nothing.
    EXPECT_FALSE(pFace->setColor(0x405060, 9, true, true, 7));
    ASSERT_TRUE(pFace->attachedColorIndex(index));
    EXPECT_EQ(index, 5);
    // Only the true colour goes.
    EXPECT_TRUE(pFace->removeColor(2));
    EXPECT_FALSE(pFace->attachedTrueColor(color));
    EXPECT_TRUE(pFace->hasColor(1));
    EXPECT_TRUE(pFace->hasColor(4));
    // Setting the index alone with removeOthers removes the RGB colour.
    EXPECT_TRUE(pFace->setColor(0, 7, true, false, 1));
    EXPECT_FALSE(pFace->hasColor(4));
    ASSERT_TRUE(pFace->attachedColorIndex(index));
    EXPECT_EQ(index, 7);
    // The written model holds what is left.
    const Bytes text = writeModel(file, ACIS::File::kFormatSat | 700);
    EXPECT_EQ(text.find("rgb_color"), Bytes::npos);
    EXPECT_NE(text.find("color-adesk-attrib"), Bytes::npos);
}

TEST(AcisColorAttributesTest, MaterialsReplaceTheFrontOfTheChainAndEdgesShowTheirFacesColour)
{
    ACIS::File file;
    auto* pEdge = new ACIS::Edge(&file);
    auto* pCoedge = new ACIS::Coedge(pEdge, 0);
    ACIS::Coedge* ring[1] = {pCoedge};
    auto* pLoop = new ACIS::Loop(ring, 1);
    auto* pFace = new ACIS::Face(pLoop, nullptr);
    std::uint32_t color = 0;
    EXPECT_FALSE(pEdge->trueColor(color));
    pFace->setColor(0x00ABCDEF, 3, false, false, 2);
    ASSERT_TRUE(pEdge->trueColor(color));
    EXPECT_EQ(color, 0x00ABCDEFu);
    std::uint16_t index = 0;
    EXPECT_FALSE(pEdge->colorIndex(index)); // no fallback for the index
    pEdge->setColor(0x112233, 4, false, false, 2);
    ASSERT_TRUE(pEdge->trueColor(color));
    EXPECT_EQ(color, 0x112233u);

    // [colour, material]: the material behind the colour is replaced too,
    // so the face answers the new one and carries one material only.
    pFace->setColor(0, 1, false, false, 1);
    ASSERT_TRUE(pFace->setMaterial(10));
    ASSERT_TRUE(pFace->setMaterial(20));
    std::uint64_t material = 0;
    ASSERT_TRUE(pFace->materialReference(material));
    EXPECT_EQ(material, 20u);
    int materials = 0;
    for (ACIS::Attrib* p = pFace->firstAttribute(); p; p = dynamic_cast<ACIS::Attrib*>(p->nextAttrib().get()))
        if (dynamic_cast<ACIS::Adesk_material*>(p)) ++materials;
    EXPECT_EQ(materials, 1);
    std::uint16_t kept = 0;
    EXPECT_TRUE(pFace->attachedColorIndex(kept));
    // A material at the front is replaced.
    auto* pBare = new ACIS::Face(&file);
    pBare->setMaterial(30);
    pBare->setMaterial(40);
    ASSERT_TRUE(pBare->materialReference(material));
    EXPECT_EQ(material, 40u);
}
} // namespace acis_color_attributes_test
