// World draws of multiline text in a drawing of default objects, with the
// real measurer: 1,000 laid-out texts drawn again (counter "primitives/s"),
// the first draw of a text (layout and draw) against a later one (draw from
// the kept layout), and a first draw of a ten-column dynamic text. The
// counter "extents/draw" gives the text-extents requests per draw: 0 once
// laid out.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchCountingMeasurer.h"
#include "BenchEngine.h"
#include "database/mtext/WzDbMText.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/text/WzDbTextMeasure.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiModule.h"

namespace
{
// Geometry that counts text primitives and polylines.
class CountingGeometry : public WzGiDummyWorldGeometry
{
public:
    // One call counts as one primitive, whatever the length of the string.
    void text(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const char16_t*, std::int32_t, bool,
              const WzGiTextStyle&) override
    {
        ++primitives;
    }
    void polyline(std::uint32_t, const WzGePoint3d*, const WzGeVector3d*, std::int64_t) override { ++primitives; }
    std::int64_t primitives = 0;
};

// Both geometry getters return the same counting object, so primitives are counted whichever way
// the text asks for it. The draw lives on the stack: its reference methods do nothing and the
// count stays at 1.
class CountingDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiWorldGeometry& geometry() const override { return geometry_; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    // Mutable because the const getters return them for writing.
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    mutable WzStaticRxObject<CountingGeometry> geometry_;
};

// Holds the database of one benchmark. The module entry sits behind a static and runs once per
// process, while each instance gets its own database, with the services set before the default
// objects are created.
struct DrawBenchDrawing
{
    DrawBenchDrawing()
    {
        wzBenchEngine();
        static const bool s_started = wzGiModuleEntry() != nullptr;
        (void)s_started;
        pDb = WzDbDatabase::createObject();
        pDb->setAppServices(&wzBenchEngine().services);
        pDb->createDefaultObjects(0);
    }
    WzSmartPtr<WzDbMText> text(const std::u16string& contents, double width)
    {
        WzSmartPtr<WzDbMText> p = WzDbMText::createObject();
        pDb->addObject(p.get());
        // Comes after the text has joined the database and before the setters below, so that the
        // height and width given here replace the defaults.
        p->subSetDatabaseDefaults(pDb.get(), false);
        p->setContents(WzString(contents.data(), int(contents.size())));
        p->setTextHeight(2.5);
        p->setWidth(width);
        return p;
    }
    // Declared before the texts in each benchmark, so the texts are released first and the
    // database goes last.
    WzDbDatabasePtr pDb;
};

const std::u16string kParagraphs = u"The quick brown fox jumps over the lazy dog {\\C1;and keeps} running far away.\\P"
                                   u"Second paragraph with \\Lunderlined\\l words and a fraction \\S1/2; inside.";

// Draws each text once before timing, then resets both counters, so the figures cover the timed
// loop alone. Without relayout the loop therefore starts from texts that are already laid out.
void drawTexts(benchmark::State& state, std::vector<WzSmartPtr<WzDbMText>>& texts, bool relayout)
{
    // Wraps the measurer in use, so the real one still does the measuring and the wrapper adds the
    // count of calls.
    BenchCountingMeasurer counting(textMeasurer());
    const WzDbTextMeasurer* pPrevious = setTextMeasurer(&counting);
    CountingDraw draw;
    for (const WzSmartPtr<WzDbMText>& p : texts) p->subWorldDraw(&draw);
    draw.geometry_.primitives = 0;
    counting.calls = 0;
    std::int64_t draws = 0;
    for (auto _ : state)
    {
        for (const WzSmartPtr<WzDbMText>& p : texts)
        {
            // Dropping the kept layout forces the next draw to lay the text out again. Clearing it
            // is part of the measured time.
            if (relayout) static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(p.get()))->clearLayoutCache();
            p->subWorldDraw(&draw);
        }
        draws += std::int64_t(texts.size());
    }
    // The wrapper is a local variable, so the previous measurer must be back in place before this
    // function returns.
    setTextMeasurer(pPrevious);
    state.counters["primitives/s"] =
        benchmark::Counter(double(draw.geometry_.primitives), benchmark::Counter::kIsRate);
    // Stays at 0 when no draw was made, instead of dividing by zero. As an example, 30 calls over
    // 10 draws give 3.
    state.counters["extents/draw"] = draws ? double(counting.calls) / double(draws) : 0.0;
}
}  // namespace

static void BM_MTextWorldDrawThousandLaidOut(benchmark::State& state)
{
    DrawBenchDrawing drawing;
    std::vector<WzSmartPtr<WzDbMText>> texts;
    // The texts have equal contents but are separate objects, each with a layout of its own to
    // keep.
    for (int i = 0; i < 1000; ++i) texts.push_back(drawing.text(kParagraphs, 60.0));
    drawTexts(state, texts, false);
}
BENCHMARK(BM_MTextWorldDrawThousandLaidOut)->Unit(benchmark::kMillisecond);

static void BM_MTextFirstDraw(benchmark::State& state)
{
    DrawBenchDrawing drawing;
    std::vector<WzSmartPtr<WzDbMText>> texts{drawing.text(kParagraphs, 60.0)};
    // Clears the layout before each draw. The later-draw benchmark uses the same text without
    // this, so the difference between the two is the cost of the layout.
    drawTexts(state, texts, true);
}
BENCHMARK(BM_MTextFirstDraw)->Unit(benchmark::kMicrosecond);

static void BM_MTextLaterDraw(benchmark::State& state)
{
    DrawBenchDrawing drawing;
    std::vector<WzSmartPtr<WzDbMText>> texts{drawing.text(kParagraphs, 60.0)};
    drawTexts(state, texts, false);
}
BENCHMARK(BM_MTextLaterDraw)->Unit(benchmark::kMicrosecond);

static void BM_MTextTenDynamicColumnsFirstDraw(benchmark::State& state)
{
    DrawBenchDrawing drawing;
    std::u16string contents;
    // Each copy adds two paragraphs and a closing paragraph break, 80 paragraphs in all, to give
    // the columns enough text to fill.
    for (int i = 0; i < 40; ++i) contents += kParagraphs + u"\\P";
    // The text gets width 0 here; the column settings that follow carry the measures for wrapping.
    WzSmartPtr<WzDbMText> p = drawing.text(contents, 0.0);
    p->setDynamicColumns(30.0, 2.0, true);
    p->setDefinedHeight(40.0);
    std::vector<WzSmartPtr<WzDbMText>> texts{p};
    drawTexts(state, texts, true);
}
BENCHMARK(BM_MTextTenDynamicColumnsFirstDraw)->Unit(benchmark::kMicrosecond);

static void BM_MTextVerticalFirstDraw(benchmark::State& state)
{
    // The same two paragraphs as columns running down, wrapped at 60.
    DrawBenchDrawing drawing;
    WzSmartPtr<WzDbMText> p = drawing.text(kParagraphs, 60.0);
    // Set before drawTexts, whose first pass already lays the text out.
    p->setFlowDirection(3);
    std::vector<WzSmartPtr<WzDbMText>> texts{p};
    drawTexts(state, texts, true);
}
BENCHMARK(BM_MTextVerticalFirstDraw)->Unit(benchmark::kMicrosecond);
