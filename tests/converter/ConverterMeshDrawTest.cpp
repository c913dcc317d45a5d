// A subdivision mesh at level 0 draws its edges, derived from its faces
// when it lists none, whatever drawing its writer stored with it; a mesh
// whose faces name vertices it lacks, or whose edges come without their
// creases, draws nothing. The mesh is a pyramid over the square
// (0, 0)..(100, 100) with its apex above the centre, seen from above: the
// image shows the square and its diagonals.

#include <cmath>
#include <fstream>

#include "tests/converter/ConverterFixture.h"
#include "tests/support/WzTestSupport.h"

using namespace convtest;

namespace converter_mesh_draw_test
{
constexpr int kWidth = 400, kHeight = 300;
constexpr std::uint32_t kRed = 0xFFFF0000u;

struct MeshCase
{
    const char* what;
    const char* faces;  // groups 93 and 90
    const char* edges;  // groups 94 and 90
    bool diagonals;     // the four faces through the apex draw
    bool square;        // the base square's sides draw
    // Group 92: the count of the five vertices listed, as the writer put it.
    const char* vertexCount = "5";
    // A drawing stored with the mesh (groups 92 and 310 of the entity).
    const char* stored = "";
    // Groups 95 and 140: one crease per edge.
    const char* creases = "95 0|";
};

const char* const kEightCreases = "95 8|140 0|140 0|140 0|140 0|140 0|140 0|140 0|140 0|";
const char* const kEightEdges = "94 8|90 0|90 1|90 1|90 2|90 2|90 3|90 3|90 0|90 0|90 4|90 1|90 4|90 2|90 4|90 3|90 4|";

const char* const kFourFaces = "93 16|90 3|90 0|90 1|90 4|90 3|90 1|90 2|90 4|90 3|90 2|90 3|90 4|90 3|90 3|90 0|90 4|";

const MeshCase kMeshCases[] = {
    {"no edge list", kFourFaces, "94 0|", true, true},
    {"with its edge list", kFourFaces, kEightEdges, true, true, "5", "", kEightCreases},
    // Its edges without their creases.
    {"edges without creases", kFourFaces, kEightEdges, false, false},
    // The base as one quad, and two faces naming vertex 9 of 5.
    {"faces naming missing vertices", "93 13|90 4|90 0|90 1|90 2|90 3|90 3|90 0|90 1|90 9|90 3|90 9|90 2|90 4|",
     "94 0|", false, false},
    // Only edges: each draws.
    {"no faces, only edges", "93 0|", "94 4|90 0|90 1|90 1|90 2|90 2|90 3|90 3|90 0|", false, true, "5", "",
     "95 4|140 0|140 0|140 0|140 0|"},
    // A writer that counts short still gives every vertex.
    {"a vertex count short of its vertices", kFourFaces, "94 0|", true, true, "3"},
    // A stored drawing (here damaged from its first record) is not what draws.
    {"a damaged stored drawing", kFourFaces, "94 0|", true, true, "5",
     "92 24|310 0000000001000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF|"},
};

std::string meshDrawing(const MeshCase& k)
{
    return wztest::dxfGroups(
        "0 SECTION|2 HEADER|9 $ACADVER|1 AC1024|0 ENDSEC|0 SECTION|2 ENTITIES|0 MESH|5 100|100 AcDbEntity|8 0|62 1|" +
        std::string(k.stored) + "100 AcDbSubDMesh|71 2|72 0|91 0|92 " +
        std::string(k.vertexCount) +
        "|10 0|20 0|30 0|10 100|20 0|30 0|10 100|20 100|30 0|10 0|20 100|30 0|10 50|20 50|30 30|" + k.faces +
        k.edges + k.creases + "90 0|0 ENDSEC|0 EOF");
}

// Whether a pixel within two of the drawing point (x, y) is red; the square
// fills the image's height with the zoom's 2 per cent margin.
bool inkAt(const DecodedImage& image, double x, double y)
{
    const double scale = kHeight / (100.0 * 1.02);
    const double px = kWidth / 2.0 + (x - 50.0) * scale, py = kHeight / 2.0 - (y - 50.0) * scale;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (image.at(int(std::floor(px)) + dx, int(std::floor(py)) + dy) == kRed) return true;
    return false;
}

class ConverterMeshDrawTest : public ::testing::TestWithParam<MeshCase>
{
};

TEST_P(ConverterMeshDrawTest, AMeshAtLevelZeroDrawsItsEdges)
{
    const MeshCase& k = GetParam();
    ScratchFolder scratch;
    std::ofstream(scratch.file("mesh.dxf"), std::ios::binary) << meshDrawing(k);
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(scratch.file("mesh.dxf"))), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    ASSERT_EQ(c->put_Width(kWidth), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(kHeight), ConvResult::kOk);
    ASSERT_EQ(c->Convert(u16(scratch.file("mesh")), nullptr), ConvResult::kOk) << u8(prompt(*c));
    const DecodedImage image = decodeImage(scratch.file("mesh.png"));
    ASSERT_TRUE(image.ok());
    // Points along the sides and the diagonals, away from the corners.
    for (const double t : {0.2, 0.5, 0.8})
    {
        const double s = 100.0 * t;
        for (const auto& [x, y] : {std::pair{s, 0.0}, {100.0, s}, {s, 100.0}, {0.0, s}})
            EXPECT_EQ(inkAt(image, x, y), k.square) << k.what << " side at " << x << ", " << y;
        const double d = 50.0 * t;
        for (const auto& [x, y] : {std::pair{d, d}, {100.0 - d, d}, {d, 100.0 - d}, {100.0 - d, 100.0 - d}})
            EXPECT_EQ(inkAt(image, x, y), k.diagonals) << k.what << " diagonal at " << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Pyramid, ConverterMeshDrawTest, ::testing::ValuesIn(kMeshCases),
                         [](const ::testing::TestParamInfo<MeshCase>& info) {
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });
} // namespace converter_mesh_draw_test
