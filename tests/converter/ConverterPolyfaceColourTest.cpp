// The faces of a polyface mesh draw in the mesh's colour unless their face
// record names a colour or a layer of its own, as drawings from writers that
// give face records no colour have them. Each drawing is one square face of
// a mesh filling the image; the colours of its pixels are counted.

#include <fstream>
#include <map>

#include "tests/converter/ConverterFixture.h"
#include "tests/support/WzTestSupport.h"

using namespace convtest;

namespace converter_polyface_colour_test
{
struct FaceCase
{
    const char* what;
    const char* mesh;  // the mesh's layer and colour groups
    const char* face;  // the face record's layer and colour groups
    std::uint32_t drawn;
};

// Layer M is magenta, layer G green.
std::string meshDrawing(const FaceCase& k)
{
    std::string s = "0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 TABLES|0 TABLE|2 LAYER|70 3|"
                    "0 LAYER|2 0|70 0|62 7|6 CONTINUOUS|0 LAYER|2 M|70 0|62 6|6 CONTINUOUS|"
                    "0 LAYER|2 G|70 0|62 3|6 CONTINUOUS|0 ENDTAB|0 ENDSEC|0 SECTION|2 ENTITIES|0 POLYLINE|" +
                    std::string(k.mesh) + "66 1|10 0|20 0|30 0|70 64|71 4|72 1|";
    for (const char* corner : {"10 0|20 0", "10 100|20 0", "10 100|20 100", "10 0|20 100"})
        s += "0 VERTEX|" + std::string(k.mesh) + corner + "|30 0|70 192|";
    s += "0 VERTEX|" + std::string(k.face) + "10 0|20 0|30 0|70 128|71 1|72 2|73 3|74 4|0 SEQEND|" +
         std::string(k.mesh) + "0 ENDSEC|0 EOF";
    return wztest::dxfGroups(s);
}

constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u, kMagenta = 0xFFFF00FFu;

const FaceCase kFaceCases[] = {
    {"no colour of its own", "8 0|62 1|", "8 0|", kRed},
    {"by block", "8 0|62 1|", "8 0|62 0|", kRed},
    {"by layer on the mesh's layer, mesh by layer", "8 M|", "8 M|", kMagenta},
    {"own colour", "8 0|62 1|", "8 0|62 5|", kBlue},
    {"another layer", "8 0|62 1|", "8 G|", kGreen},
};

class ConverterPolyfaceColourTest : public ::testing::TestWithParam<FaceCase>
{
};

TEST_P(ConverterPolyfaceColourTest, FacesTakeTheMeshColourUnlessTheyNameTheirOwn)
{
    const FaceCase& k = GetParam();
    ScratchFolder scratch;
    std::ofstream(scratch.file("mesh.dxf"), std::ios::binary) << meshDrawing(k);
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(scratch.file("mesh.dxf"))), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    ASSERT_EQ(c->Convert(u16(scratch.file("mesh")), nullptr), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(scratch.file("mesh.png"));
    ASSERT_TRUE(image.ok());
    std::map<std::uint32_t, std::size_t> colours;
    for (const std::uint32_t p : image.pixels)
        if ((p & 0xFFFFFFu) != 0) ++colours[p];
    // The face's edges, in one colour.
    ASSERT_EQ(colours.size(), 1u) << k.what;
    EXPECT_EQ(colours.begin()->first, k.drawn) << k.what;
    EXPECT_GT(colours.begin()->second, 1000u) << k.what;
}

INSTANTIATE_TEST_SUITE_P(FaceRecords, ConverterPolyfaceColourTest, ::testing::ValuesIn(kFaceCases),
                         [](const ::testing::TestParamInfo<FaceCase>& info) {
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });
} // namespace converter_polyface_colour_test
