// The polyface meshes and 3D faces of real drawings, read from their DXF
// groups and drawn as shells: in 2D wireframe every visible edge of the
// vertex lists arrives once, in shaded mode every face record.

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ShellRecorder.h"
#include "database/DwgObjectMap.h"

using namespace shells_test;

namespace shell_drawings_test
{
// A shell as the drawing gives it, and the edges its vertex lists name
// (from, to), the visible ones only, in face and loop order.
struct DxfShell
{
    std::string what;
    std::vector<WzGePoint3d> vertices;
    std::vector<std::int32_t> faceList;
    std::vector<std::uint8_t> edgeVisibility;
    std::size_t faces = 0;
    std::vector<std::pair<WzGePoint3d, WzGePoint3d>> visibleEdges;
    bool allVisible() const { return visibleEdges.size() == edgeVisibility.size(); }
};

using Groups = std::vector<std::pair<int, std::string>>;

// The groups of one entity (the ones after its 0 group).
struct DxfEntity
{
    std::string type;
    Groups groups;
    const std::string* find(int code) const
    {
        for (const auto& g : groups)
            if (g.first == code) return &g.second;
        return nullptr;
    }
    double real(int code) const
    {
        const std::string* v = find(code);
        return v ? std::strtod(v->c_str(), nullptr) : 0.0;
    }
    int integer(int code) const
    {
        const std::string* v = find(code);
        return v ? std::atoi(v->c_str()) : 0;
    }
    WzGePoint3d point(int x) const { return WzGePoint3d(real(x), real(x + 10), real(x + 20)); }
};

std::vector<DxfEntity> entitiesOf(const Groups& pairs)
{
    std::vector<DxfEntity> out;
    for (const auto& g : pairs)
    {
        if (g.first == 0)
            out.push_back({g.second, {}});
        else if (!out.empty())
            out.back().groups.push_back(g);
    }
    return out;
}

bool samePoint(const WzGePoint3d& a, const WzGePoint3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Polyface meshes: the VERTEX records with flags 64 and 128 are its points,
// those with 128 alone its faces, up to four 1-based indices in 71-74 (0 or
// absent ends the face), a negative one hiding the edge that starts there.
void addPolyfaceMeshes(const std::vector<DxfEntity>& entities, std::vector<DxfShell>& shells)
{
    for (std::size_t i = 0; i < entities.size(); ++i)
    {
        if (entities[i].type != "POLYLINE" || !(entities[i].integer(70) & 64)) continue;
        DxfShell s;
        s.what = "polyface mesh at entity " + std::to_string(i);
        std::vector<std::vector<int>> faces;
        for (std::size_t j = i + 1; j < entities.size() && entities[j].type == "VERTEX"; ++j)
        {
            const int flags = entities[j].integer(70);
            if ((flags & 192) == 192)
                s.vertices.push_back(entities[j].point(10));
            else if (flags & 128)
            {
                std::vector<int> face;
                for (int code = 71; code <= 74 && entities[j].integer(code) != 0; ++code)
                    face.push_back(entities[j].integer(code));
                faces.push_back(face);
            }
        }
        for (const std::vector<int>& face : faces)
        {
            const std::size_t n = face.size();
            ASSERT_GT(n, 0u) << s.what;
            s.faceList.push_back(std::int32_t(n));
            for (std::size_t k = 0; k < n; ++k)
            {
                const int index = std::abs(face[k]) - 1;
                const int next = std::abs(face[(k + 1) % n]) - 1;
                ASSERT_LT(std::size_t(index), s.vertices.size()) << s.what;
                ASSERT_LT(std::size_t(next), s.vertices.size()) << s.what;
                s.faceList.push_back(index);
                s.edgeVisibility.push_back(face[k] > 0 ? 1 : 0);
                if (face[k] > 0) s.visibleEdges.emplace_back(s.vertices[std::size_t(index)], s.vertices[std::size_t(next)]);
            }
        }
        s.faces = faces.size();
        shells.push_back(s);
    }
}

// 3D faces: corners 10-13, edge i from corner i to the next one hidden by bit
// 1 << i of group 70. A triangle repeats one corner; its zero-length edge is
// no edge and the corner no vertex of the loop.
void addFaces3d(const std::vector<DxfEntity>& entities, std::vector<DxfShell>& shells)
{
    for (std::size_t i = 0; i < entities.size(); ++i)
    {
        if (entities[i].type != "3DFACE") continue;
        DxfShell s;
        s.what = "3D face at entity " + std::to_string(i);
        WzGePoint3d corners[4];
        for (int c = 0; c < 4; ++c)
        {
            corners[c] = entities[i].point(10 + c);
            s.vertices.push_back(corners[c]);
        }
        const int hidden = entities[i].integer(70);
        std::vector<std::int32_t> loop;
        for (int e = 0; e < 4; ++e)
        {
            const WzGePoint3d& from = corners[e];
            const WzGePoint3d& to = corners[(e + 1) % 4];
            if (samePoint(from, to)) continue;
            loop.push_back(e);
            const bool visible = !(hidden & (1 << e));
            s.edgeVisibility.push_back(visible ? 1 : 0);
            if (visible) s.visibleEdges.emplace_back(from, to);
        }
        s.faceList.push_back(std::int32_t(loop.size()));
        s.faceList.insert(s.faceList.end(), loop.begin(), loop.end());
        s.faces = 1;
        shells.push_back(s);
    }
}

std::vector<DxfShell> shellsOf(const std::string& name)
{
    const std::vector<DxfEntity> entities = entitiesOf(wztest::readDxfPairs(wztest::drawingPath(name)));
    std::vector<DxfShell> shells;
    addPolyfaceMeshes(entities, shells);
    addFaces3d(entities, shells);
    return shells;
}

// The recorded polylines as one segment list, in the order they came.
std::vector<std::pair<WzGePoint3d, WzGePoint3d>> segmentsOf(const std::vector<ShellOut>& edges)
{
    std::vector<std::pair<WzGePoint3d, WzGePoint3d>> out;
    for (const ShellOut& o : edges)
    {
        for (std::size_t k = 0; k + 1 < o.points.size(); ++k)
            out.emplace_back(o.points[k], o.points[k + 1]);
    }
    return out;
}

void expectSegments(const std::vector<std::pair<WzGePoint3d, WzGePoint3d>>& got,
                    const std::vector<std::pair<WzGePoint3d, WzGePoint3d>>& expected, const std::string& where)
{
    ASSERT_EQ(got.size(), expected.size()) << where;
    for (std::size_t k = 0; k < got.size(); ++k)
    {
        EXPECT_TRUE(got[k].first.isEqualTo(expected[k].first)) << where << " segment " << k;
        EXPECT_TRUE(got[k].second.isEqualTo(expected[k].second)) << where << " segment " << k;
    }
}

struct Drawing
{
    const char* name;
    std::size_t polyfaceMeshes;
    std::size_t faces3d;
    // Counted by hand from the file: the examples' mesh has a one-point, a
    // two-point and a four-point face (1 + 2 + 4 edges, all visible), then a
    // quad and a triangle whose last corner repeats its first (4 + 3); the
    // 3D entities drawing has one quad.
    std::size_t visibleEdges;
};

const Drawing kDrawings[] = {
    {"example_r12.dxf", 1, 2, 14},  {"example_r13.dxf", 1, 2, 14},  {"example_r14.dxf", 1, 2, 14},
    {"example_2000.dxf", 1, 2, 14}, {"example_2004.dxf", 1, 2, 14}, {"example_2007.dxf", 1, 2, 14},
    {"example_2010.dxf", 1, 2, 14}, {"example_2013.dxf", 1, 2, 14}, {"example_2018.dxf", 1, 2, 14},
    {"r11/entities-3d.dxf", 0, 1, 4}, {"2000/entities-3d.dxf", 0, 1, 4},
};
}  // namespace shell_drawings_test

using namespace shell_drawings_test;

// Mode 0 (2D wireframe, fill type off): no faces; with the edge visibility as
// edge data one two-point polyline per visible edge, without edge data (all
// edges visible) the loops joined (triangle and quad closed, other loops open
// plus the closing segment) giving the same segments. Mode 3 (shaded): one face per face
// record with its loop as the list gives it, no edges.
TEST(SimplifierShellDrawingsTest, PolyfaceMeshesAndFacesOfRealDrawings)
{
    std::size_t meshFaces = 0;
    for (const Drawing& d : kDrawings)
    {
        const std::vector<DxfShell> shells = shellsOf(d.name);
        ASSERT_EQ(shells.size(), d.polyfaceMeshes + d.faces3d) << d.name;
        std::size_t visibleEdges = 0;
        for (std::size_t k = 0; k < shells.size(); ++k)
        {
            const DxfShell& s = shells[k];
            const std::string where = std::string(d.name) + ", " + s.what;
            if (k < d.polyfaceMeshes) meshFaces += s.faces;
            visibleEdges += s.visibleEdges.size();
            const std::int32_t size = std::int32_t(s.faceList.size());
            const std::uint32_t nv = std::uint32_t(s.vertices.size());
            WzGiEdgeData edges;
            edges.setVisibility(s.edgeVisibility.data());

            // The drawing's own visibility, no edge data, and every other
            // edge hidden on top of it.
            std::vector<std::uint8_t> alternate(s.edgeVisibility);
            std::vector<std::pair<WzGePoint3d, WzGePoint3d>> alternateEdges;
            for (std::size_t e = 0, v = 0; e < alternate.size(); ++e)
            {
                if (!alternate[e]) continue;
                if (e % 2)
                    alternateEdges.push_back(s.visibleEdges[v]);
                else
                    alternate[e] = 0;
                ++v;
            }
            WzGiEdgeData alternateData;
            alternateData.setVisibility(alternate.data());
            struct Variant
            {
                const char* how;
                const WzGiEdgeData* pEdges;
                const std::vector<std::pair<WzGePoint3d, WzGePoint3d>>* pExpected;
            };
            const Variant variants[] = {
                {" with its edge visibility", &edges, &s.visibleEdges},
                {" without edge data", nullptr, &s.visibleEdges},
                {" with every other edge hidden", &alternateData, &alternateEdges},
            };
            for (const Variant& variant : variants)
            {
                if (!variant.pEdges && !s.allVisible()) continue;
                FakeConveyorContext ctx;
                ctx.view.mode = WzGsView::k2DOptimized;
                ShellRecorder r;
                r.pContext = &ctx;
                r.setDrawContext(&ctx);
                r.shell(nv, s.vertices.data(), size, s.faceList.data(), variant.pEdges);
                const std::string how = where + variant.how;
                EXPECT_EQ(r.count(ShellOut::kFace), 0u) << how;
                const std::vector<ShellOut> drawn = r.of(ShellOut::kEdge);
                if (variant.pEdges)
                {
                    EXPECT_EQ(drawn.size(), variant.pExpected->size()) << how;
                    for (const ShellOut& o : drawn)
                        EXPECT_EQ(o.points.size(), 2u) << how;
                }
                expectSegments(segmentsOf(drawn), *variant.pExpected, how);
            }

            FakeConveyorContext ctx;
            ctx.view.mode = WzGsView::kFlatShaded;
            ShellRecorder r;
            r.pContext = &ctx;
            r.setDrawContext(&ctx);
            r.shell(nv, s.vertices.data(), size, s.faceList.data(), &edges);
            EXPECT_EQ(r.count(ShellOut::kEdge), 0u) << where;
            const std::vector<ShellOut> faces = r.of(ShellOut::kFace);
            ASSERT_EQ(faces.size(), s.faces) << where;
            std::size_t pos = 0;
            for (const ShellOut& f : faces)
            {
                const std::vector<std::int32_t> record(s.faceList.begin() + std::ptrdiff_t(pos),
                                                       s.faceList.begin() + std::ptrdiff_t(pos + 1 + std::size_t(s.faceList[pos])));
                EXPECT_EQ(f.indices, record) << where;
                pos += record.size();
            }
        }
        EXPECT_EQ(visibleEdges, d.visibleEdges) << d.name;
    }
    // The examples' mesh has three face records: a point, a line and a quad.
    EXPECT_EQ(meshFaces, 9u * 3u);
}
