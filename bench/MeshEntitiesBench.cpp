// Solids and meshes drawn into the geometry recorder: 100,000 solids (their
// shells), a polyface mesh of 10,000 faces (one shell built while walking its
// owned records) and a 500 x 500 polygon mesh (its vertex grid). Items are
// entities for the solids and faces for the meshes; the allocations of one
// draw are reported per entity. A closed subdivision mesh of 1,000 quads (a
// torus, one creased ring) smoothed to levels 1 to 4: items are the faces
// made.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/BenchEngine.h"
#include "database/meshes/WzDbMeshesImpl.h"
#include "database/meshes/WzDbPolyFaceMesh.h"
#include "database/meshes/WzDbPolygonMesh.h"
#include "database/meshes/WzDbSolid.h"
#include "database/meshes/WzDbSubDMeshImpl.h"
#include "database/meshes/WzDbSubDSurface.h"
#include "database/registry/WzDbDatabase.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/recorder/WzGiGeometryRecorder.h"

// Counted by the global operator new of the conveyor benchmark.
std::uint64_t wzBenchHeapAllocations() noexcept;

namespace
{
// Meshes and shells go to the recorder as the conveyor would take them.
template <class Base> class MeshBenchGeometry : public Base
{
public:
    // Passes the grid on unchanged, so a mesh draw is timed together with its recording.
    void mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices, const WzGiEdgeData* pEdges,
              const WzGiFaceData* pFaces, const WzGiVertexData* pVertexData) override
    {
        recorder.meshProc(rows, columns, pVertices, pEdges, pFaces, pVertexData);
    }
    void shell(std::uint32_t count, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
               const std::int32_t* pFaceList, const WzGiEdgeData* pEdges, const WzGiFaceData* pFaces,
               const WzGiVertexData* pVertexData) override
    {
        // The face list size arrives unsigned and the recorder is given it signed, hence the cast.
        recorder.shellProc(count, pVertices, std::int32_t(faceListSize), pFaceList, pEdges, pFaces, pVertexData);
    }
    // Public, because the benchmarks rewind it themselves before each draw.
    WzGiGeometryRecorder recorder;
};

// Lives as a plain member of the draw objects, so its reference counting does nothing: the owner's
// lifetime decides, and a release must not delete it.
class MeshBenchContext : public WzGiContext
{
public:
    WzDbDatabase* database() const override { return pDb; }
    void addReference() override {}
    void releaseReference() override {}
    // Stays null in the solids benchmark, whose solids are not added to a drawing; the two mesh
    // benchmarks set it before drawing.
    WzDbDatabase* pDb = nullptr;
};

// Drives the polyface and polygon meshes, which are drawn through subWorldDraw. One object serves
// all iterations of a run, so its recorder is kept from draw to draw.
class MeshBenchWorldDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiWorldGeometry& geometry() const override { return geometry_; }
    WzGiContext* context() override { return &ctx; }
    // Mutable, since the const accessors above hand out non-const references to these members.
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    mutable WzStaticRxObject<MeshBenchGeometry<WzGiDummyWorldGeometry>> geometry_;
    MeshBenchContext ctx;
};

// Drives the solids, which are drawn through subViewportDraw. The viewport is the shared dummy one
// and the viewport id is null.
class MeshBenchViewportDraw : public WzGiDummyCommonDraw<WzGiViewportDraw>
{
public:
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiViewportGeometry& geometry() const override { return geometry_; }
    WzGiViewport& viewport() const override { return *WzGiDummyViewport::instance(); }
    std::uint32_t sequenceNumber() const override { return 0; }
    bool isValidId(std::uint32_t) const override { return false; }
    WzDbObjectId viewportObjectId() const override { return WzDbObjectId(); }
    WzGiContext* context() override { return &ctx; }
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    mutable WzStaticRxObject<MeshBenchGeometry<WzGiDummyViewportGeometry>> geometry_;
    MeshBenchContext ctx;
};

// The engine as the component starts it, and a drawing of its own with
// the default tables (the meshes' continuous linetype).
struct MeshBenchSetup
{
    MeshBenchSetup()
    {
        // Asking for the engine first makes sure it exists before a database is created from its
        // services.
        HvHostAppServices& services = wzBenchEngine().services;
        pDb = WzDbDatabasePtr(static_cast<WzDbDatabase*>(services.createDatabase(true).get()));
        pDb->createDefaultObjects(0);
    }
    WzDbDatabasePtr pDb;
};

// Built on the first call and then shared by the polyface and grid benchmarks, so what one of them
// adds to the drawing stays there until it is erased.
MeshBenchSetup& meshBenchSetup()
{
    static MeshBenchSetup s;
    return s;
}

void meshSolids(benchmark::State& state)
{
    constexpr int kSolids = 100000;
    std::vector<WzDbSolidPtr> solids;
    solids.reserve(kSolids);
    for (int i = 0; i < kSolids; ++i)
    {
        WzDbSolidPtr p = WzDbSolid::createObject();
        // Lays the solids out in rows of 317: solid 1000 lands at x = 49, y = 3. The division is
        // an integer one, so y is a whole row number.
        const double x = i % 317, y = i / 317;
        p->setPointAt(0, WzGePoint3d(x, y, 0));
        p->setPointAt(1, WzGePoint3d(x + 1, y, 0));
        // The last two corners depend on the index. Solid 0 gets (1, 1) then (0, 1), which runs
        // round the square; solid 1 gets its left upper corner before the right one, a zigzag.
        // Both orders are thus drawn, one third against two thirds.
        p->setPointAt(2, WzGePoint3d(x + (i % 3 == 0 ? 1 : 0), y + 1, 0));
        p->setPointAt(3, WzGePoint3d(x + (i % 3 == 0 ? 0 : 1), y + 1, 0));
        solids.push_back(p);
    }
    WzStaticRxObject<MeshBenchViewportDraw> draw;
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        // Rewound before the counter is read, so that anything the rewind allocates is not charged
        // to the draw.
        draw.geometry_.recorder.rewind();
        // The counter is a running total for the whole program; only the difference across the
        // draw means anything.
        const std::uint64_t before = wzBenchHeapAllocations();
        for (const WzDbSolidPtr& p : solids) p->subViewportDraw(&draw);
        allocations += wzBenchHeapAllocations() - before;
    }
    state.SetItemsProcessed(state.iterations() * kSolids);
    // An average over all iterations, so allocations made only in the first draw fade as the
    // iteration count grows.
    state.counters["allocs/entity"] = double(allocations) / double(state.iterations() * kSolids);
}

void meshPolyface(benchmark::State& state)
{
    MeshBenchSetup& setup = meshBenchSetup();
    constexpr int kSide = 101; // 101 x 101 vertices, 10,000 quadrilateral faces
    const WzDbPolyFaceMeshPtr pMesh = WzDbPolyFaceMesh::createObject();
    // The shared drawing outlives this run, which is why the mesh added here is erased at the end.
    setup.pDb->addObject(pMesh.get());
    // Vertices and face records are appended through the implementation object, one list for both:
    // all vertices first, then the faces that refer to them.
    auto* pList = static_cast<WzDbPolyFaceMeshImpl*>(WzDbObjectImpl::getImpl(pMesh.get()));
    for (int i = 0; i < kSide * kSide; ++i)
    {
        const WzDbPolyFaceMeshVertexPtr v = WzDbPolyFaceMeshVertex::createObject();
        // The height cycles through 0, 2, 4, 1, 3, so neighbouring vertices differ and most faces
        // are not flat.
        v->setPosition(WzGePoint3d(i % kSide, i / kSide, (i * 7) % 5));
        pList->appendSubentity(v.get());
    }
    for (int r = 0; r + 1 < kSide; ++r)
        for (int c = 0; c + 1 < kSide; ++c)
        {
            const WzDbFaceRecordPtr f = WzDbFaceRecord::createObject();
            // Vertex numbers in a face record start at 1, because the sign carries a meaning and
            // zero has none. The first face gets 1, 2, 103 and 102. The largest number is 101 *
            // 101 = 10201, which fits the 16-bit field; a side above 181 would not.
            const int a = r * kSide + c + 1;
            f->setVertexAt(0, std::int16_t(a));
            f->setVertexAt(1, std::int16_t(a + 1));
            f->setVertexAt(2, std::int16_t(a + kSide + 1));
            // A negative number marks the edge that starts at this corner as invisible, here the
            // one from the fourth corner back to the first.
            f->setVertexAt(3, std::int16_t(-(a + kSide)));
            pList->appendSubentity(f.get());
        }
    WzStaticRxObject<MeshBenchWorldDraw> draw;
    // Must be set before the loop, as the draw reads the database through the context.
    draw.ctx.pDb = setup.pDb.get();
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        draw.geometry_.recorder.rewind();
        const std::uint64_t before = wzBenchHeapAllocations();
        pMesh->subWorldDraw(&draw);
        allocations += wzBenchHeapAllocations() - before;
    }
    state.SetItemsProcessed(state.iterations() * (kSide - 1) * (kSide - 1));
    state.counters["allocs/face"] = double(allocations) / double(state.iterations() * (kSide - 1) * (kSide - 1));
    pMesh->erase();
}

void meshGrid(benchmark::State& state)
{
    MeshBenchSetup& setup = meshBenchSetup();
    constexpr int kSide = 500;
    const WzDbPolygonMeshPtr pMesh = WzDbPolygonMesh::createObject();
    setup.pDb->addObject(pMesh.get());
    // The two sizes must multiply to the number of vertices appended below, 500 * 500 = 250,000.
    pMesh->setMSize(kSide);
    pMesh->setNSize(kSide);
    auto* pList = static_cast<WzDbPolygonMeshImpl*>(WzDbObjectImpl::getImpl(pMesh.get()));
    for (int i = 0; i < kSide * kSide; ++i)
    {
        const WzDbPolygonMeshVertexPtr v = WzDbPolygonMeshVertex::createObject();
        // The position follows the append order: the first 500 vertices share y = 0 while x runs
        // from 0 to 499.
        v->setPosition(WzGePoint3d(i % kSide, i / kSide, (i * 3) % 7));
        pList->appendSubentity(v.get());
    }
    WzStaticRxObject<MeshBenchWorldDraw> draw;
    draw.ctx.pDb = setup.pDb.get();
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        draw.geometry_.recorder.rewind();
        const std::uint64_t before = wzBenchHeapAllocations();
        pMesh->subWorldDraw(&draw);
        allocations += wzBenchHeapAllocations() - before;
    }
    // A grid open in both directions has one face fewer than vertices along each side: 499 * 499 =
    // 249,001.
    constexpr double kFaces = double(kSide - 1) * double(kSide - 1);
    state.SetItemsProcessed(std::int64_t(double(state.iterations()) * kFaces));
    state.counters["allocs/face"] = double(allocations) / (double(state.iterations()) * kFaces);
    pMesh->erase();
}
// Works on the implementation object alone, without a database or a recorder, so the time is that
// of the smoothing and not of a draw.
void subdMeshSmoothing(benchmark::State& state)
{
    // 40 x 25 quads round a torus: every edge has two faces.
    constexpr int kAround = 40, kTube = 25;
    WzDbSubDMeshImpl mesh;
    for (int i = 0; i < kAround; ++i)
        for (int j = 0; j < kTube; ++j)
        {
            // u runs round the axis and v round the tube. With a centre radius of 10 and a tube
            // radius of 3, r goes from 13 on the outside to about 7 on the inside.
            const double u = 2 * M_PI * i / kAround, v = 2 * M_PI * j / kTube, r = 10 + 3 * std::cos(v);
            mesh.m_vertices.emplace_back(r * std::cos(u), r * std::sin(u), 3 * std::sin(v));
        }
    for (int i = 0; i < kAround; ++i)
        for (int j = 0; j < kTube; ++j)
        {
            // Matches the order in which the vertices were added, 25 to a ring. The remainders
            // close the torus: at(40, 0) is vertex 0 again and at(0, 25) is too, so no seam
            // vertices are doubled.
            const auto at = [](int a, int b) { return std::int32_t((a % kAround) * kTube + b % kTube); };
            // Each face is its corner count followed by its corners; the first one is 4, 0, 25,
            // 26, 1.
            mesh.m_faceList.insert(mesh.m_faceList.end(), {4, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    // The code above fills only vertices and faces. The edge and crease arrays are used after this
    // call, so it has to come first.
    mesh.completeRead(nullptr);
    // m_edges has two entries per edge, so half its size is the edge count. Edges 0, 7, 14 and so
    // on get a crease of 1.5, which lies between whole smoothing levels.
    for (std::size_t k = 0; k < mesh.m_edges.size() / 2; k += 7) mesh.m_edgeCreases[k] = 1.5;
    mesh.m_subdivisionLevel = std::uint8_t(state.range(0));
    std::size_t faces = 0;
    for (auto _ : state)
    {
        // A new surface each time, so every iteration pays for its own arrays and none starts from
        // an earlier result.
        WzDbSubDSurface surface;
        surface.prepare(mesh, WzCmEntityColor(), WzDbObjectId(), 0);
        // The list mixes counts and indices, so its length is not the number of faces. The input
        // does not change, so the last iteration's count holds for all of them.
        faces = WzDbSubDSurface::faceCount(surface.faceList);
        benchmark::DoNotOptimize(surface.vertices.data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * faces));
}
} // namespace

// Runs the benchmark four times, with state.range(0) at 1, 2, 3 and 4 as the smoothing level.
BENCHMARK(subdMeshSmoothing)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(meshSolids)->Unit(benchmark::kMillisecond);
BENCHMARK(meshPolyface)->Unit(benchmark::kMillisecond);
BENCHMARK(meshGrid)->Unit(benchmark::kMillisecond);
