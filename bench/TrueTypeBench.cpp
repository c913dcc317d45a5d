// TrueType fonts through FreeType: building the face catalogue of the
// system's font folders, opening a face (the first font of a style),
// building glyphs at text quality 50 (coarse) and 100 (finest), and drawing
// glyphs already cached (glyphs per second).

#include <benchmark/benchmark.h>

#include <string>

#include "BenchEngine.h"
#include "gi/WzGiModule.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "platform/WzFileSystem.h"
#include "platform/WzFontCatalogue.h"
#include "render/text/truetype/WzTrueTypeFont.h"
#include "runtime/text/WzTypefaceDescriptor.h"

namespace
{
// Starts the bench engine first, then the graphics module. The static initializer makes the module
// entry run once per process, while wzBenchEngine() is called again each time.
void startTrueTypeRuntime()
{
    wzBenchEngine();
    static const bool s_started = wzGiModuleEntry() != nullptr;
    (void)s_started;
}

WzFontPtr openArial()
{
    WzTypefaceDescriptor d;
    d.typeface = WzString(u"Arial");
    WzStaticRxObject<WzTrueTypeEngineFt> engine;
    return engine.createFont(WzString(), d);
}

// Overrides shellProc alone and adds up the vertex counts it is given. The running sum gives
// DoNotOptimize a value that depends on the glyphs drawn.
class ShellCounter : public WzGiEmptyGeometry
{
public:
    void shellProc(std::uint32_t n, const WzGePoint3d*, std::int32_t, const std::int32_t*, const WzGiEdgeData*,
                   const WzGiFaceData*, const WzGiVertexData*) override
    {
        points += n;
    }
    std::uint64_t points = 0;
};

// The printable ASCII codes: a typical text's glyphs.
constexpr char16_t kFirst = 33, kLast = 126;
}  // namespace

static void BM_TrueTypeCatalogueBuild(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A local catalogue per iteration makes every pass scan the folders again. The shared
        // fontCatalogue() would not show that cost, because it is read only once per process.
        wz::platform::WzFontCatalogue catalogue;
        for (const std::string& folder : wz::platform::systemFontFolders()) catalogue.addFolder(folder);
        benchmark::DoNotOptimize(catalogue.faces().size());
    }
}
BENCHMARK(BM_TrueTypeCatalogueBuild)->Unit(benchmark::kMillisecond);

static void BM_TrueTypeFirstFaceOpen(benchmark::State& state)
{
    startTrueTypeRuntime();
    wz::platform::fontCatalogue();  // read once per process, as in use
    for (auto _ : state)
    {
        WzFontPtr pFont = openArial();
        benchmark::DoNotOptimize(pFont.get());
    }
}
BENCHMARK(BM_TrueTypeFirstFaceOpen)->Unit(benchmark::kMicrosecond);

// Times emitGlyph alone. Each iteration opens a new font with the clock stopped, so glyphs held by
// the font of the previous pass are not reused. The catalogue is touched before the loop to keep
// its one-time reading out of the first pass.
static void BM_TrueTypeGlyphBuild(benchmark::State& state)
{
    startTrueTypeRuntime();
    wz::platform::fontCatalogue();
    WzGlyphDrawOptions props;
    props.textQuality = std::uint16_t(state.range(0));
    ShellCounter sink;
    for (auto _ : state)
    {
        state.PauseTiming();
        WzFontPtr pFont = openArial();
        state.ResumeTiming();
        for (char16_t c = kFirst; c <= kLast; ++c)
        {
            WzGeVector2d adv;
            pFont->emitGlyph(c, adv, &sink, props);
        }
        benchmark::DoNotOptimize(sink.points);
        state.PauseTiming();
        // Releases the font while the clock is still stopped. Left to the end of the scope, its
        // destruction would fall after ResumeTiming and be measured.
        pFont = WzFontPtr();
        state.ResumeTiming();
    }
    // Codes 33 to 126 inclusive give 126 - 33 + 1 = 94 glyphs per iteration.
    state.SetItemsProcessed(state.iterations() * std::int64_t(kLast - kFirst + 1));
}
BENCHMARK(BM_TrueTypeGlyphBuild)->Arg(50)->Arg(100);

// Keeps one font for the whole run. The untimed first pass over the same codes and options fills
// its glyphs, so the loop measures repeated drawing only.
static void BM_TrueTypeCachedGlyphs(benchmark::State& state)
{
    startTrueTypeRuntime();
    WzFontPtr pFont = openArial();
    WzGlyphDrawOptions props;
    ShellCounter sink;
    for (char16_t c = kFirst; c <= kLast; ++c)
    {
        WzGeVector2d adv;
        pFont->emitGlyph(c, adv, &sink, props);
    }
    for (auto _ : state)
    {
        for (char16_t c = kFirst; c <= kLast; ++c)
        {
            WzGeVector2d adv;
            pFont->emitGlyph(c, adv, &sink, props);
        }
        benchmark::DoNotOptimize(sink.points);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kLast - kFirst + 1));
}
BENCHMARK(BM_TrueTypeCachedGlyphs);
