/*
 * Four planar models are built in memory and their vertex positions compared with sets read from a
 * text fixture. Coordinates become whole numbers of billionths on both sides, so the sets compare
 * exactly and in no particular order. Each model is compared with two recorded sets, one per SAT
 * version.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../AcisTopologyWalk.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/builders/AcisPlanarRegion.h"
#include "modeler/acis/builders/AcisPrimitives.h"
#include "modeler/acis/builders/CSubDMeshConverter.h"
#include "modeler/acis/records/Vertex.h"

// An independent reader: ezdxf's ACIS loader read these models as this
// system writes them at SAT 400 and 700 (fixtures/builders.ezdxf) and its
// mesh of each planar body has the same vertices as the model.
namespace builder_ezdxf_test
{
using Vertices = std::set<std::tuple<long long, long long, long long>>;

// Rounding hides the last digits lost in text and arithmetic: 0.5 becomes 500000000, and 0.0 and
// -0.0 both become 0.
long long nano(double v) { return std::llround(v * 1e9); }

// A line that starts with a letter opens a new vertex set under that name, and the number lines
// after it fill the set. A repeated name adds another set, in file order. A file that cannot be
// opened gives an empty map, which fails the lookup in the test.
std::map<std::string, std::vector<Vertices>> fixture()
{
    std::ifstream in(std::string(WZ_SOURCE_DIR) + "/tests/modeler/acis/fixtures/builders.ezdxf");
    std::map<std::string, std::vector<Vertices>> out;
    std::string line;
    Vertices* pCurrent = nullptr;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        // The cast is needed because isalpha is undefined for negative char values.
        if (std::isalpha(static_cast<unsigned char>(line[0])))
        {
            std::string name;
            s >> name;
            out[name].emplace_back();
            // Growing the vector may move its sets, so the pointer is taken again after each
            // emplace_back.
            pCurrent = &out[name].back();
            continue;
        }
        double x = 0, y = 0, z = 0;
        s >> x >> y >> z;
        if (pCurrent) pCurrent->insert({nano(x), nano(y), nano(z)});
    }
    return out;
}

// Being a set, the result merges vertices at the same position, so positions are compared and not
// how many vertices the model has.
Vertices verticesOf(const ACIS::File& file)
{
    Vertices out;
    for (const ACIS::Vertex* v : acistest::walkTopology(file).vertices)
        out.insert({nano(v->position().x), nano(v->position().y), nano(v->position().z)});
    return out;
}

TEST(BuilderEzdxfTest, PlanarModelsHaveTheVerticesEzdxfReads)
{
    const auto expected = fixture();
    std::map<std::string, std::unique_ptr<ACIS::File>> models;
    for (const char* name : {"box", "wedge", "region", "mesh"}) models[name] = std::make_unique<ACIS::File>();
    ASSERT_TRUE(ACIS::makeBox(*models["box"], 2, 4, 6));
    ASSERT_TRUE(ACIS::makeWedge(*models["wedge"], 1.5, 2, 3));
    // A sloping rectangle with z = 0.5 + y / 2, so the region's plane is not parallel to a
    // coordinate plane.
    const WzGePoint3d c[4] = {{1, 0, 0.5}, {4, 0, 0.5}, {4, 3, 2}, {1, 3, 2}};
    std::vector<std::unique_ptr<WzGeLineSeg3d>> lines;
    std::vector<const WzGeCurve3d*> loop;
    for (int i = 0; i < 4; ++i)
    {
        lines.push_back(std::make_unique<WzGeLineSeg3d>(c[i], c[(i + 1) % 4]));
        loop.push_back(lines.back().get());
    }
    ASSERT_TRUE(ACIS::makePlanarRegionBody(*models["region"], loop.data(), 4));
    ACIS::SubDMeshData m;
    // The bits of i choose the corner: i = 6 gives (0, 1, 2), with z doubled.
    for (int i = 0; i < 8; ++i) m.positions.push_back({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1) * 2.0});
    // A flat list in which a corner count precedes the position indices: 4, 0, 2, 3, 1 is the
    // bottom face.
    m.faces = {4, 0, 2, 3, 1, 4, 4, 5, 7, 6, 4, 0, 1, 5, 4, 4, 1, 3, 7, 5, 4, 3, 2, 6, 7, 4, 2, 0, 4, 6};
    ASSERT_EQ(ACIS::convertSubDMesh(*models["mesh"], m, false), 0);
    for (const auto& [name, pModel] : models)
    {
        const auto it = expected.find(name);
        ASSERT_NE(it, expected.end()) << name;
        ASSERT_EQ(it->second.size(), 2u) << name; // SAT 400 and 700
        for (const Vertices& v : it->second) EXPECT_EQ(verticesOf(*pModel), v) << name;
    }
}
} // namespace builder_ezdxf_test
