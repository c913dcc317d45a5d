// Primitives per second through the base vectorizer into a sink that does
// nothing (2- and 50-point polylines, circles, 100-face shells, 4 x 4 images; traits
// unchanged, a colour change before each primitive, block references three
// deep), metafile recording and replay in primitives per second, bytes per
// recorded primitive, and heap allocations per primitive at steady state.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "BenchEngine.h"
#include "gi/WzGiImageBGRA32.h"
#include "gi/WzGiModule.h"
#include "graphics/vectorizer/metafile/WzGiMetafiler.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

// Heap allocations of this program so far (counted by its operator new).
std::uint64_t wzBenchHeapAllocations() noexcept;

namespace
{
// Returns false when the module entry gave null, and the benchmarks then skip with an error. The
// result is held in a static, so a failed start is not tried again.
bool startVectorizerBench()
{
    // Under the bench program's engine (a second start only counts a reference).
    wzBenchEngine();
    static const bool s_started = wzGiModuleEntry() != nullptr;
    return s_started;
}

// The values travel as integer benchmark arguments and are cast back in the benchmarks. Reordering
// them changes the kind numbers shown in the reported names.
enum BenchPrimitive
{
    kPolyline2,
    kPolyline50,
    kCircle,
    kShell100,
    kImage,
};

// Draws n primitives of one kind, optionally changing the colour before
// each, optionally inside three nested block references.
class BenchDrawable : public WzGiDrawable
{
public:
    // Builds the nesting recursively: depth 3 gives three wrappers around one leaf of depth 0.
    // Only the leaf draws primitives, so a draw yields count of them at any depth.
    BenchDrawable(BenchPrimitive kind, int count, bool colorChange, int depth)
        : m_kind(kind), m_count(count), m_colorChange(colorChange), m_depth(depth)
    {
        for (int i = 0; i < 50; ++i) m_points.emplace_back(std::cos(i * 0.1), std::sin(i * 0.1), 0.0);
        // 100 triangles of a fan over 102 vertices.
        for (int i = 0; i < 102; ++i) m_fan.emplace_back(std::cos(i * 0.06), std::sin(i * 0.06), 0.0);
        // Each face is its vertex count followed by its indices, all sharing vertex 0. The last
        // one, i = 99, is 3, 0, 100, 101, which is why the fan needs 102 vertices.
        for (int i = 0; i < 100; ++i) m_faces.insert(m_faces.end(), {3, 0, i + 1, i + 2});
        // Sixteen pixels match the 4 x 4 size passed to the image call; the two must change
        // together.
        m_pixels.assign(16, WzGiPixelBGRA32{0x80402010u});
        if (depth > 0) m_pChild = std::make_unique<BenchDrawable>(kind, count, colorChange, depth - 1);
    }
    // Reference counting does nothing because the object lives on the stack or in its parent's
    // unique_ptr, and that owner alone destroys it.
    void addReference() override {}
    void releaseReference() override {}
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    // m_depth is zero only in the leaf, so wrappers and leaf set different colours and return
    // different flags. The cast leaves a traits object of another type without a colour.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        if (auto* p = dynamic_cast<WzGiSubEntityTraits*>(pTraits)) p->setColor(m_depth ? 0 : 3);
        return m_depth ? 0x5 : 0x1;
    }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        // A wrapper shifts its child by one unit along x, so at depth 3 the leaf is drawn 3 units
        // away. Push and pop must stay paired, or the transform would leak into what is drawn
        // next.
        if (m_pChild)
        {
            pWd->geometry().pushModelTransform(WzGeMatrix3d::translation(WzGeVector3d(1, 0, 0)));
            pWd->geometry().draw(m_pChild.get());
            pWd->geometry().popModelTransform();
            return true;
        }
        WzGiWorldGeometry& g = pWd->geometry();
        WzGiSubEntityTraits& t = pWd->subEntityTraits();
        for (int i = 0; i < m_count; ++i)
        {
            // Cycles through colours 1 to 8. Neighbouring primitives always differ, so every call
            // is a real change and not a repeat of the current colour.
            if (m_colorChange) t.setColor(std::uint16_t(1 + (i & 7)));
            switch (m_kind)
            {
            // The start offset is at most 7, so the two points read end at index 8, well inside
            // the 50 available.
            case kPolyline2: g.polyline(2, m_points.data() + (i & 7)); break;
            case kPolyline50: g.polyline(50, m_points.data()); break;
            case kCircle: g.circle(m_points[i & 7], 1.0, WzGeVector3d(0, 0, 1)); break;
            case kShell100:
                g.shell(std::uint32_t(m_fan.size()), m_fan.data(), std::uint32_t(m_faces.size()), m_faces.data());
                break;
            case kImage:
                g.image(WzGiImageBGRA32(4, 4, m_pixels.data()), m_points[i & 7], WzGeVector3d(1, 0, 0),
                        WzGeVector3d(0, 1, 0), 1);
                break;
            }
        }
        return true;
    }

private:
    BenchPrimitive m_kind;
    int m_count;
    bool m_colorChange;
    int m_depth;
    std::vector<WzGePoint3d> m_points, m_fan;
    std::vector<std::int32_t> m_faces;
    std::vector<WzGiPixelBGRA32> m_pixels;
    std::unique_ptr<BenchDrawable> m_pChild;
};

// Primitives in one draw. The benchmarks pass it to the drawable as its count and add it once per
// iteration, so both uses must agree for the rates to hold.
constexpr int kPerDraw = 1000;

// One vectorizer serves the whole run, with every draw between beginViewVectorization and
// endViewVectorization. The allocation counter is read after the warm-up draw, so first-use
// buffers do not count towards heap_per_primitive.
void BM_VectorizerIntoNullSink(benchmark::State& state)
{
    if (!startVectorizerBench())
    {
        state.SkipWithError("graphics module did not start");
        return;
    }
    BenchDrawable d(BenchPrimitive(state.range(0)), kPerDraw, state.range(1) != 0, int(state.range(2)));
    WzGiBaseVectorizer vect;
    vect.beginViewVectorization();
    vect.draw(&d);  // warm up
    const std::uint64_t news = wzBenchHeapAllocations();
    std::uint64_t primitives = 0;
    for (auto _ : state)
    {
        vect.draw(&d);
        primitives += kPerDraw;
    }
    state.counters["heap_per_primitive"] =
        double(wzBenchHeapAllocations() - news) / double(primitives ? primitives : 1);
    state.SetItemsProcessed(std::int64_t(primitives));
    vect.endViewVectorization();
}
// kind, colour change, block depth
BENCHMARK(BM_VectorizerIntoNullSink)
    ->ArgNames({"kind", "color", "depth"})
    ->Args({kPolyline2, 0, 0})
    ->Args({kPolyline50, 0, 0})
    ->Args({kCircle, 0, 0})
    ->Args({kShell100, 0, 0})
    ->Args({kImage, 0, 0})
    ->Args({kPolyline2, 1, 0})
    ->Args({kPolyline2, 0, 3})
    ->Args({kCircle, 1, 3});

// Passes changed traits on to the metafiler so that they are recorded along with the geometry. The
// pointer is not owned and not checked, so it must be set before anything is drawn.
class BenchRecorder : public WzGiBaseVectorizer
{
public:
    void onTraitsModified() override { pMetafiler->saveTraits(byBlockTraits()); }
    WzGiMetafiler* pMetafiler = nullptr;
};

// Geometry flows from the recorder's output through the metafiler into the metafile, and the
// player supplies the context for replay. Both modes share this setup and differ only in the call
// timed in the loop.
void BM_MetafileRecordAndReplay(benchmark::State& state)
{
    if (!startVectorizerBench())
    {
        state.SkipWithError("graphics module did not start");
        return;
    }
    const bool replay = state.range(2) != 0;
    BenchDrawable d(BenchPrimitive(state.range(0)), kPerDraw, state.range(1) != 0, 0);
    WzGiMetafilerPtr pMetafiler = createInstance<WzGiMetafiler>();
    BenchRecorder recorder;
    recorder.pMetafiler = pMetafiler.get();
    pMetafiler->input().addSource(recorder.output());
    pMetafiler->setDrawContext(&recorder);
    recorder.beginViewVectorization();
    WzGiGeometryMetafilePtr pMetafile = WzGiGeometryMetafile::create();
    // Attaches the metafile just for the duration of one draw, so it is never played while still
    // attached for recording.
    auto recordOnce = [&] {
        pMetafiler->setMetafile(pMetafile.get());
        recorder.draw(&d);
        pMetafiler->setMetafile(nullptr);
    };
    // Needed in both modes: replay has nothing to play without it, and recording gets its warm-up
    // from it.
    recordOnce();
    WzGiBaseVectorizer player;
    player.beginViewVectorization();
    WzGiEmptyGeometry& sink = WzGiEmptyGeometry::kVoid();
    pMetafile->play(sink, player);  // warm up
    const std::uint64_t news = wzBenchHeapAllocations();
    std::uint64_t primitives = 0;
    for (auto _ : state)
    {
        if (replay)
            pMetafile->play(sink, player);
        else
            recordOnce();
        primitives += kPerDraw;
    }
    state.counters["heap_per_primitive"] =
        double(wzBenchHeapAllocations() - news) / double(primitives ? primitives : 1);
    // Divides by the primitives of one draw, not by the running total of all iterations.
    state.counters["bytes_per_primitive"] = double(pMetafile->memoryUsage()) / kPerDraw;
    state.SetItemsProcessed(std::int64_t(primitives));
    // Unhooks the recorder from the metafiler while both exist. Locals are destroyed in reverse
    // order, so the recorder goes first and the metafiler would otherwise keep pointers to it.
    pMetafiler->setDrawContext(nullptr);
    pMetafiler->input().removeSource(recorder.output());
    player.endViewVectorization();
    recorder.endViewVectorization();
}
// kind, colour change, replay
BENCHMARK(BM_MetafileRecordAndReplay)
    ->ArgNames({"kind", "color", "replay"})
    ->Args({kPolyline2, 0, 0})
    ->Args({kPolyline2, 0, 1})
    ->Args({kPolyline2, 1, 0})
    ->Args({kPolyline2, 1, 1})
    ->Args({kCircle, 0, 0})
    ->Args({kCircle, 0, 1})
    ->Args({kShell100, 0, 0})
    ->Args({kShell100, 0, 1})
    ->Args({kImage, 0, 0})
    ->Args({kImage, 0, 1});
}  // namespace
