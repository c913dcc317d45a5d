// Solids, traces, 3D faces and meshes of real drawings: every DWG release
// against its DXF twin, entity by entity under the same handle (corners,
// edges, thickness, the meshes' vertices and faces), and the counts the
// drawings are known to hold.

#include <map>
#include <string>
#include <vector>

#include "fileio/DwgLoadFixture.h"
#include "database/meshes/WzDbFace.h"
#include "database/meshes/WzDbMeshesImpl.h"
#include "database/meshes/WzDbPolyFaceMesh.h"
#include "database/meshes/WzDbPolygonMesh.h"
#include "database/meshes/WzDbSolid.h"
#include "database/meshes/WzDbTrace.h"
#include "database/objectmodel/WzDbObjectIterator.h"

namespace
{
// What one entity of these classes holds, in a form both twins give.
struct MeshSummary
{
    // One of SOLID, TRACE, 3DFACE, PFACE or MESH; the tests count and compare by these exact
    // strings.
    std::string kind;
    std::vector<WzGePoint3d> points;  // corners, or the owned vertices
    // The layout depends on the kind: a 3DFACE has one edge value, a PFACE its two counts and then
    // four values per face record, a MESH its two counts and masked flags. SOLID and TRACE leave
    // it empty.
    std::vector<std::int16_t> numbers;  // edges, face records, sizes
    // Filled for SOLID and TRACE only; the other kinds keep 0, so they compare equal here.
    double thickness = 0.0;
};

// Sorts each entity by the class of its implementation object, copies what the twins must agree
// on, and skips entities of other classes. The result is ordered by handle, which expectTwins
// relies on when it pairs by position.
std::map<std::uint64_t, MeshSummary> meshSummaries(WzDbDatabase* pDb, const std::vector<WzDbObjectPtr>& entities)
{
    std::map<std::uint64_t, MeshSummary> out;
    (void)pDb;
    for (const WzDbObjectPtr& p : entities)
    {
        MeshSummary s;
        WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(p.get());
        if (auto* pTrace = dynamic_cast<WzDbTraceImpl*>(pImpl))
        {
            // Solids and traces share one implementation class, so the outer object has to tell
            // them apart.
            s.kind = dynamic_cast<WzDbSolid*>(p.get()) ? "SOLID" : "TRACE";
            s.points.assign(std::begin(pTrace->m_corners), std::end(pTrace->m_corners));
            s.thickness = pTrace->m_thickness;
        }
        else if (auto* pFace = dynamic_cast<WzDbFaceImpl*>(pImpl))
        {
            s.kind = "3DFACE";
            s.points.assign(std::begin(pFace->m_corners), std::end(pFace->m_corners));
            s.numbers.push_back(std::int16_t(pFace->m_invisibleEdges));
        }
        else if (auto* pList = dynamic_cast<WzPolylineBaseImpl*>(pImpl);
                 pList && (dynamic_cast<WzDbPolyFaceMesh*>(p.get()) || dynamic_cast<WzDbPolygonMesh*>(p.get())))
        {
            const bool pface = dynamic_cast<WzDbPolyFaceMesh*>(p.get()) != nullptr;
            s.kind = pface ? "PFACE" : "MESH";
            if (pface)
            {
                const auto* pMesh = static_cast<WzDbPolyFaceMeshImpl*>(pImpl);
                // The counts go in first, so they stay at indices 0 and 1 whatever the loop below
                // appends.
                s.numbers = {pMesh->m_numVertices, pMesh->m_numFaces};
            }
            else
            {
                const auto* pMesh = static_cast<WzDbPolygonMeshImpl*>(pImpl);
                // The mask keeps bits 1 and 32 of the flags; a difference in the other bits does
                // not fail the comparison.
                s.numbers = {pMesh->m_mCount, pMesh->m_nCount, std::int16_t(pMesh->m_polyFlags & 33)};
            }
            // Face records add their four vertex numbers and vertices add their position, both in
            // iteration order, so a different order of owned entities shows up as a mismatch.
            // Owned entities of neither kind are passed over.
            for (WzDbObjectIteratorPtr it = pList->newIterator(); !it->done(); it->step())
            {
                const WzDbObjectPtr pOwned = it->entity();
                if (auto* pRecord = dynamic_cast<WzDbFaceRecord*>(pOwned.get()))
                    for (std::uint16_t k = 0; k < 4; ++k) s.numbers.push_back(pRecord->getVertexAt(k));
                else if (auto* pVertex = dynamic_cast<WzDbVertexImpl*>(WzDbObjectImpl::getImpl(pOwned.get())))
                    s.points.push_back(pVertex->m_position);
            }
        }
        else
            continue;
        out[p->objectId().ownHandle().value()] = s;
    }
    return out;
}

std::size_t countKind(const std::map<std::uint64_t, MeshSummary>& m, const std::string& kind)
{
    std::size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& [handle, s] : m) n += s.kind == kind;
    return n;
}
} // namespace

class MeshDrawingsTest : public DwgLoadFixture
{
protected:
    // A failed read is reported here and gives an empty map. Two empty maps would pass
    // expectTwins, so this expectation is what makes such a case fail.
    std::map<std::uint64_t, MeshSummary> summaries(const std::string& path)
    {
        const WzDbDatabasePtr pDb = sharedRead(path);
        EXPECT_TRUE(pDb) << path;
        if (!pDb) return {};
        return meshSummaries(pDb.get(), modelEntities(pDb.get()));
    }
    // Both files give the same entities under the same handles (files up to
    // R12 number them apart: in the same order).
    void expectTwins(const std::map<std::uint64_t, MeshSummary>& a, const std::map<std::uint64_t, MeshSummary>& b,
                     bool byHandle = true)
    {
        // Equal sizes also keep the position iterator below from running past the end of b. A
        // failed assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(a.size(), b.size());
        auto other = b.begin();
        for (const auto& [handle, s] : a)
        {
            SCOPED_TRACE(::testing::Message() << std::hex << handle << " " << s.kind);
            // By position, the iterator moves one entry per turn, in step with the loop over a.
            const auto it = byHandle ? b.find(handle) : other++;
            ASSERT_NE(it, b.end());
            EXPECT_EQ(it->second.kind, s.kind);
            EXPECT_EQ(it->second.numbers, s.numbers);
            ASSERT_EQ(it->second.points.size(), s.points.size());
            // The tolerance grows with the point's distance from the default point but never drops
            // below that for distance 1: at distance 1000 it is 1e-6 by handle and 1e-3 by
            // position.
            for (std::size_t k = 0; k < s.points.size(); ++k)
                // Those DXF files carry six decimals.
                EXPECT_LT(it->second.points[k].distanceTo(s.points[k]),
                          (byHandle ? 1e-9 : 1e-6) * std::max(1.0, s.points[k].distanceTo(WzGePoint3d())))
                    << k;
            EXPECT_NEAR(it->second.thickness, s.thickness, 1e-12);
        }
    }
};
WZTEST_SUITE_SHARES_DRAWINGS(MeshDrawingsTest);

TEST_F(MeshDrawingsTest, ExampleDrawingsOfEveryReleaseMatchTheirTwins)
{
    const std::string root = testdata() + "/drawings/";
    // This drawing is checked by its counts alone and is not compared with the other releases.
    const std::map<std::uint64_t, MeshSummary> r12 = summaries(root + "example_r12.dxf");
    EXPECT_EQ(countKind(r12, "SOLID"), 1u);
    EXPECT_EQ(countKind(r12, "3DFACE"), 2u);
    for (const char* release : {"r13", "r14", "2000", "2004", "2007", "2010", "2013", "2018"})
    {
        SCOPED_TRACE(release);
        const std::string base = root + "example_" + release;
        const std::map<std::uint64_t, MeshSummary> dwg = summaries(base + ".dwg");
        expectTwins(dwg, summaries(base + ".dxf"));
        EXPECT_EQ(countKind(dwg, "SOLID"), 1u);
        EXPECT_EQ(countKind(dwg, "3DFACE"), 2u);
        // The polyface mesh 4E4: 6 vertices and 3 faces.
        const auto it = dwg.find(0x4E4);
        // The iterator is used below, so a missing handle ends the test, including the releases
        // still to come.
        ASSERT_NE(it, dwg.end());
        EXPECT_EQ(it->second.kind, "PFACE");
        EXPECT_EQ(it->second.points.size(), 6u);
        ASSERT_GE(it->second.numbers.size(), 2u);
        EXPECT_EQ(it->second.numbers[0], 6);
        EXPECT_EQ(it->second.numbers[1], 3);
        // Two counts and four vertex numbers for each of three face records make 14.
        EXPECT_EQ(it->second.numbers.size(), 2u + 3u * 4u);
    }
    expectTwins(summaries(root + "example_2000.dwg"), summaries(root + "example_2000.dxfb"));
}

TEST_F(MeshDrawingsTest, EntitiesDrawingsAndTs1MatchTheirTwins)
{
    const std::string root = testdata() + "/drawings/";
    struct Case
    {
        const char* name;
        std::size_t solids, traces, faces, meshes;
    };
    // Each row gives the solids, traces, faces and polygon meshes in that order; TS1 has no solid
    // and one of each other kind.
    const Case cases[] = {
        {"2000/TS1", 0, 1, 1, 1},
        {"2000/entities-3d", 1, 1, 1, 0},
        {"2000/entities-2d", 1, 1, 0, 0},
        {"r11/entities-3d", 1, 1, 1, 0},
        {"r11/entities-2d", 1, 1, 0, 0},
        {"r10/entities", 1, 1, 1, 0},
        {"r9/entities", 1, 1, 1, 0},
        {"r2.6/entities", 1, 1, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::map<std::uint64_t, MeshSummary> dwg = summaries(root + c.name + ".dwg");
        const std::map<std::uint64_t, MeshSummary> dxf = summaries(root + c.name + ".dxf");
        // Counting the DXF side is enough, because expectTwins then requires the same kinds from
        // the DWG.
        EXPECT_EQ(countKind(dxf, "SOLID"), c.solids);
        EXPECT_EQ(countKind(dxf, "TRACE"), c.traces);
        EXPECT_EQ(countKind(dxf, "3DFACE"), c.faces);
        EXPECT_EQ(countKind(dxf, "MESH"), c.meshes);
        // The rfind call at position 0 tests for a prefix: "2000/TS1" is paired by handle,
        // "r11/entities-3d" by position with the wider tolerance.
        expectTwins(dwg, dxf, std::string(c.name).rfind("2000/", 0) == 0);
    }
    // The 3 x 4 mesh 20F of TS1.
    const std::map<std::uint64_t, MeshSummary> ts1 = summaries(root + "2000/TS1.dwg");
    const auto it = ts1.find(0x20F);
    ASSERT_NE(it, ts1.end());
    EXPECT_EQ(it->second.kind, "MESH");
    EXPECT_EQ(it->second.numbers[0], 3);
    EXPECT_EQ(it->second.numbers[1], 4);
    // One point for each owned vertex: 3 x 4 = 12.
    EXPECT_EQ(it->second.points.size(), 12u);
}
