// Text in the built-in text font: a string of 1000 characters drawn through
// the default drawing context with warm glyph caches (characters per second),
// and the cost of a text extents request answered from the cache. The same
// string in Arial (drawn in its stand-in, Liberation Sans) for comparison,
// and the start of a text style every text entity pays.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchEngine.h"
#include "gi/WzGiModule.h"
#include "gi/WzGiTextStyle.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "render/text/WzDbFontServices.h"
#include "render/text/WzFontTable.h"
#include "render/text/WzGiDefaultContext.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
void startTextRuntime()
{
    // The engine's database module has registered the font services.
    wzBenchEngine();
    static const bool s_started = wzGiModuleEntry() != nullptr;
    (void)s_started;
}

std::u16string thousandCharacters()
{
    const std::u16string line = u"The quick brown fox jumps over the lazy dog 0123456789 %%d%%p%%c ";
    std::u16string text;
    while (text.size() < 1000) text += line;
    text.resize(1000);
    return text;
}

WzGiTextStyle textStyle()
{
    WzGiTextStyle style;
    style.set(WzString(u"txt.shx"), WzString(), 2.5, 1.0, 0.0, 1.0, false, false, false, false, false);
    style.setLoadedFont(WzRxObjectPtr(fontTable()->defaultTextFont().get()));
    style.setFontsLoaded(true);
    style.setShxFont(true);
    return style;
}

// Counts what arrives so the work cannot be dropped.
class CountingSink : public WzGiEmptyGeometry
{
public:
    void polylineProc(std::uint32_t n, const WzGePoint3d*, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        points += n;
    }
    std::uint64_t points = 0;
};
}  // namespace

static void BM_TextDraw1000(benchmark::State& state)
{
    startTextRuntime();
    const std::u16string text = thousandCharacters();
    const WzGiTextStyle style = textStyle();
    WzStaticRxObject<WzGiDefaultContext> ctx;
    CountingSink sink;
    const WzGeVector3d u(2.5 * 0.8, 2.5 * 0.6, 0), v(-2.5 * 0.6, 2.5 * 0.8, 0);
    ctx.drawText(&sink, WzGePoint3d(0, 0, 0), u, v, text.c_str(), -1, false, &style, nullptr);  // warm the glyphs
    for (auto _ : state)
    {
        ctx.drawText(&sink, WzGePoint3d(0, 0, 0), u, v, text.c_str(), -1, false, &style, nullptr);
        benchmark::DoNotOptimize(sink.points);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_TextDraw1000);

// Counts the shells TrueType glyphs arrive as.
class ShellCountingSink : public WzGiEmptyGeometry
{
public:
    void shellProc(std::uint32_t n, const WzGePoint3d*, std::int32_t, const std::int32_t*, const WzGiEdgeData*,
                   const WzGiFaceData*, const WzGiVertexData*) override
    {
        points += n;
    }
    std::uint64_t points = 0;
};

static void BM_TextDraw1000LiberationSans(benchmark::State& state)
{
    startTextRuntime();
    const std::u16string text = thousandCharacters();
    WzGiTextStyle style;
    style.setFont(WzString(u"Arial"), false, false, 0, 34);
    style.setTextSize(2.5);
    // Loaded through a host that searches the font folders.
    WzStaticRxObject<HvHostAppServices> host;
    auto* pServices = dynamic_cast<WzDbFontServices*>(rxServiceDictionary()->getAt(rxFontServicesKey()).get());
    if (!pServices || !pServices->loadTextStyleFonts(style, &host, nullptr))
    {
        state.SkipWithError("no font services");
        return;
    }
    WzStaticRxObject<WzGiDefaultContext> ctx;
    ShellCountingSink sink;
    const WzGeVector3d u(2.5 * 0.8, 2.5 * 0.6, 0), v(-2.5 * 0.6, 2.5 * 0.8, 0);
    ctx.drawText(&sink, WzGePoint3d(0, 0, 0), u, v, text.c_str(), -1, false, &style, nullptr);  // warm the glyphs
    for (auto _ : state)
    {
        ctx.drawText(&sink, WzGePoint3d(0, 0, 0), u, v, text.c_str(), -1, false, &style, nullptr);
        benchmark::DoNotOptimize(sink.points);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_TextDraw1000LiberationSans);

static void BM_TextExtentsBoxCached(benchmark::State& state)
{
    startTextRuntime();
    const std::u16string text = thousandCharacters();
    const WzGiTextStyle style = textStyle();
    WzStaticRxObject<WzGiDefaultContext> ctx;
    WzGePoint3d lo, hi, end;
    ctx.textExtentsBox(style, text.c_str(), -1, 0, lo, hi, &end);
    for (auto _ : state)
    {
        ctx.textExtentsBox(style, text.c_str(), -1, 0, lo, hi, &end);
        benchmark::DoNotOptimize(hi);
    }
}
BENCHMARK(BM_TextExtentsBoxCached);

static void BM_TextExtentsBoxMeasured(benchmark::State& state)
{
    startTextRuntime();
    const std::u16string text = thousandCharacters();
    const WzGiTextStyle style = textStyle();
    WzStaticRxObject<WzGiDefaultContext> ctx;
    WzGePoint3d lo, hi, end;
    for (auto _ : state)
    {
        clearTextExtentsCache();
        ctx.textExtentsBox(style, text.c_str(), -1, 0, lo, hi, &end);
        benchmark::DoNotOptimize(hi);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_TextExtentsBoxMeasured);

// What every text entity pays before its glyphs: a fresh style, which asks
// for the registered font services and their default font.
static void BM_TextStyleStart(benchmark::State& state)
{
    startTextRuntime();
    for (auto _ : state)
    {
        WzGiTextStyle style;
        benchmark::DoNotOptimize(style.loadedFont().get());
    }
}
BENCHMARK(BM_TextStyleStart);
