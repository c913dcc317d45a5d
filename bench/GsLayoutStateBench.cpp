// The saved graphics state of a drawing's active layout: the layout
// helper's state with the device's model sections (node runs of every layer,
// material and entity node) written to a memory stream, and the same bytes
// loaded into a fresh device of the layout; bytes per second of each. The
// first argument 1 gives block references nodes of their own (device flag
// 0x20): the stream then holds their contents and the block nodes drawn
// through. The second names the drawing: 0 a real one, 1 the generated
// container of 100,000 lines and circles that the multithreaded
// regeneration benchmarks update.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchEngine.h"
#include "bench/BenchGeneratedDrawings.h"
#include "bench/BenchListView.h"
#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/persist/WzGsFilerCreator.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/layout/WzDbLayoutViews.h"
#include "render/layout/WzGsLayoutHelper.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
// The drawing read once from its bytes, its context, and a device of the
// bench's module showing the active layout after one frame.
class LsBenchScene
{
public:
    explicit LsBenchScene(std::vector<std::uint8_t> bytes) : file(std::move(bytes))
    {
        wzBenchEngine();
        WzFlatMemStreamPtr pStream = newFlatMemStream(file.data(), file.size());
        const WzRxObjectPtr p = wzBenchEngine().services.readFileFromStream(pStream.get());
        db = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
        m_pModule = dynamic_cast<BenchListModule*>(
            getOrCreateModule(WzString(u"LsBench.hvv"), &wzCreateStaticModule<BenchListModule>));
        registerFilerCreatorExtension();
        context = WzRxObjectImpl<WzGiContextForDbDatabase>::createObject();
        context->setDatabase(db.get(), true);
        context->enableGsModel(true);
        ensureShown();
    }
    // Block references with nodes of their own, or recorded as entities.
    void setBlockNodes(bool on)
    {
        if (on == m_blockNodes) return;
        release();
        m_blockNodes = on;
    }
    void ensureShown()
    {
        if (helper) return;
        show(device, helper);
        helper->update();
    }
    // The shown device goes: a device made next has a model of its own (a
    // device made while it is shown shares its model and nodes).
    void release()
    {
        helper = nullptr;
        device = nullptr;
    }
    // A device of the layout, its views keeping display lists.
    void show(WzGsDevicePtr& d, WzGsLayoutHelperPtr& h) const
    {
        d = m_pModule->createDevice();
        if (auto* p = dynamic_cast<WzGsBaseVectorizeDevice*>(d.get()); p && m_blockNodes)
            p->setFlags(p->flags() | kLsBlockReferenceNodes);
        d->setUserGiContext(context.get());
        h = buildActiveLayoutViews(d.get(), context.get());
        for (std::uint32_t i = 0; i < d->numViews(); ++i)
            if (auto* v = dynamic_cast<BenchListView*>(d->viewAt(i))) v->lists = true;
        h->onSize(WzGsDCRect{{0, 600}, {800, 0}});
    }

    std::vector<std::uint8_t> file;
    WzDbDatabasePtr db;
    WzGiContextForDbDatabasePtr context;
    WzGsDevicePtr device;
    WzGsLayoutHelperPtr helper;

private:
    static constexpr std::uint32_t kLsBlockReferenceNodes = 0x20;
    BenchListModule* m_pModule = nullptr;
    bool m_blockNodes = false;
};

// 0: example_2000.dwg; 1: the 100,000 entities. Each is read on first use.
LsBenchScene& lsBenchScene(std::int64_t drawing)
{
    if (drawing == 1)
    {
        static LsBenchScene s_entities([] {
            const std::string text = benchEntitiesDrawing();
            return std::vector<std::uint8_t>(text.begin(), text.end());
        }());
        return s_entities;
    }
    static LsBenchScene s_example([] {
        const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path();
        std::ifstream in(root / ".." / "shared" / "testdata" / "drawings" / "example_2000.dwg", std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }());
    return s_example;
}

const char* lsBenchLabel(std::int64_t drawing)
{
    return drawing == 1 ? "100000 lines and circles" : "example_2000.dwg";
}

void BM_LayoutStateSave(benchmark::State& state)
{
    LsBenchScene& scene = lsBenchScene(state.range(1));
    state.SetLabel(lsBenchLabel(state.range(1)));
    scene.setBlockNodes(state.range(0) != 0);
    scene.ensureShown();
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        const WzMemoryStreamPtr s = newMemoryStream();
        if (!scene.helper->saveLayoutState(s.get())) state.SkipWithError("not saved");
        bytes += std::int64_t(s->size());
    }
    state.SetBytesProcessed(bytes);
}
// The generated container holds no inserts: its block-node run would repeat
// the plain one.
BENCHMARK(BM_LayoutStateSave)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);

void BM_LayoutStateLoad(benchmark::State& state)
{
    LsBenchScene& scene = lsBenchScene(state.range(1));
    state.SetLabel(lsBenchLabel(state.range(1)));
    scene.setBlockNodes(state.range(0) != 0);
    scene.ensureShown();
    const WzMemoryStreamPtr saved = newMemoryStream();
    if (!scene.helper->saveLayoutState(saved.get())) state.SkipWithError("not saved");
    // Each load goes into a model of its own, its nodes made by the load.
    scene.release();
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        WzGsDevicePtr d;
        WzGsLayoutHelperPtr h;
        scene.show(d, h);
        saved->rewind();
        state.ResumeTiming();
        if (!h->loadLayoutState(saved.get())) state.SkipWithError("not loaded");
        bytes += std::int64_t(saved->size());
        state.PauseTiming();
        h = nullptr;
        d = nullptr;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_LayoutStateLoad)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);
}  // namespace
