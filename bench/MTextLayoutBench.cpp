// Layout of multiline text with the real measurer: a three-paragraph text of
// 200 characters in the built-in text font and in DejaVu Sans, a dimension
// text and a stacked fraction (microseconds per layout). The counter
// "extents/fragment" gives the text-extents requests per laid-out fragment.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchCountingMeasurer.h"
#include "BenchEngine.h"
#include "database/mtext/layout/WzMTextLayoutEngine.h"
#include "database/text/WzDbTextMeasure.h"
#include "gi/WzGiModule.h"
#include "gi/WzGiTextStyle.h"
#include "render/text/WzFontTable.h"

namespace
{
WzGiTextStyle benchStyle(bool trueType)
{
    wzBenchEngine();
    static const bool s_started = wzGiModuleEntry() != nullptr;
    (void)s_started;
    WzGiTextStyle style;
    if (trueType)
    {
        style.setFont(WzString(u"DejaVu Sans"), false, false, 0, 34);
        style.loadFonts(nullptr);
    }
    else
    {
        style.set(WzString(u"txt.shx"), WzString(), 2.5, 1.0, 0.0, 1.0, false, false, false, false, false);
        style.setLoadedFont(WzRxObjectPtr(fontTable()->defaultTextFont().get()));
        style.setFontsLoaded(true);
        style.setShxFont(true);
    }
    return style;
}

void runLayout(benchmark::State& state, const std::u16string& contents, bool trueType, double width)
{
    const WzGiTextStyle style = benchStyle(trueType);
    BenchCountingMeasurer counting(textMeasurer());
    const WzDbTextMeasurer* pPrevious = setTextMeasurer(&counting);
    const WzString text(contents.data(), int(contents.size()));
    std::int64_t fragments = 0;
    for (auto _ : state)
    {
        wzmtext::LayoutData data;
        data.textHeight = 2.5;
        data.width = width;
        std::vector<wzmtext::TextFragment> out;
        wzmtext::layoutMText(data, text, style, nullptr, out);
        fragments += std::int64_t(out.size());
        benchmark::DoNotOptimize(out.data());
    }
    setTextMeasurer(pPrevious);
    state.counters["extents/fragment"] = fragments ? double(counting.calls) / double(fragments) : 0.0;
}

std::u16string threeParagraphs()
{
    return u"The quick brown fox jumps over the lazy dog and keeps running{\\H1.2x; far} away.\\P"
           u"{\\C1;Second} paragraph with \\Lunderlined\\l words and a fraction \\S1/2; inside it.\\P"
           u"Third paragraph: %%c25 %%p0.1 %%d45 and some more words to wrap at the width.";
}
}  // namespace

static void BM_MTextLayoutParagraphsBuiltInFont(benchmark::State& state)
{
    runLayout(state, threeParagraphs(), false, 60.0);
}
BENCHMARK(BM_MTextLayoutParagraphsBuiltInFont)->Unit(benchmark::kMicrosecond);

static void BM_MTextLayoutParagraphsDejaVuSans(benchmark::State& state)
{
    runLayout(state, threeParagraphs(), true, 60.0);
}
BENCHMARK(BM_MTextLayoutParagraphsDejaVuSans)->Unit(benchmark::kMicrosecond);

static void BM_MTextLayoutDimensionText(benchmark::State& state)
{
    runLayout(state, u"\\A1;%%c12.5{\\H0.7x;\\S+0.1^-0.05;}", false, 0.0);
}
BENCHMARK(BM_MTextLayoutDimensionText)->Unit(benchmark::kMicrosecond);

static void BM_MTextLayoutStackedFraction(benchmark::State& state)
{
    runLayout(state, u"\\S3/4;", false, 0.0);
}
BENCHMARK(BM_MTextLayoutStackedFraction)->Unit(benchmark::kMicrosecond);
