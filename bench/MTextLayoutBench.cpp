// Layout of multiline text with the real measurer: a three-paragraph text of
// 200 characters in the built-in text font and in DejaVu Sans, a dimension
// text and a stacked fraction (microseconds per layout). The counter
// "extents/fragment" gives the text-extents requests per laid-out fragment.
// The memo pair: the three paragraphs laid out again from the same inputs
// (the memo answers) and at heights that alternate (it never does).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchCountingMeasurer.h"
#include "BenchEngine.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/mtext/WzMTextLayoutMemo.h"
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

// The three paragraphs through the text's layout with a memo; `sameInputs`:
// every layout asks for the one kept, otherwise the height alternates between
// two values, so the one kept never fits.
static void runMemoLayout(benchmark::State& state, bool sameInputs)
{
    const WzGiTextStyle style = benchStyle(false);
    const std::u16string contents = threeParagraphs();
    WzMTextRendererData r;
    r.m_contents = WzString(contents.data(), int(contents.size()));
    r.m_width = 60.0;
    r.m_textHeight = 2.5;
    WzMTextLayoutMemo memo;
    std::int64_t step = 0;
    for (auto _ : state)
    {
        WzMTextRendererData copy = r;
        if (!sameInputs && (++step & 1)) copy.m_textHeight = 3.0;
        std::vector<wzmtext::TextFragment> out;
        WzDbMTextImpl::layoutRendererData(nullptr, style, copy, nullptr, out, 0, &memo);
        benchmark::DoNotOptimize(out.data());
    }
}

static void BM_MTextLayoutMemoSameInputs(benchmark::State& state) { runMemoLayout(state, true); }
BENCHMARK(BM_MTextLayoutMemoSameInputs)->Unit(benchmark::kMicrosecond);

static void BM_MTextLayoutMemoNewInputs(benchmark::State& state) { runMemoLayout(state, false); }
BENCHMARK(BM_MTextLayoutMemoNewInputs)->Unit(benchmark::kMicrosecond);
