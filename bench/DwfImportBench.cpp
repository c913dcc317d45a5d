// A two-sheet DWF package of 1,000,000 W2D opcode events (coloured
// polylines, filled polygons, texts) imported into a new drawing: both passes
// of both sheets. Reports seconds per import, entities per second and the
// peak resident memory.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <string>

#include "BenchEngine.h"
#include "database/layouts/WzDbLayout.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "dwfimport/DwfImporter.h"
#include "tests/support/DwfPackageBuilder.h"

namespace {

using DwfKit::DwfKitValue;
using DwfKit::DwfOpcode;

// One sheet's stream: six events per round (three entities).
std::shared_ptr<const DwfKit::DwfKitEventStream> dwfBenchSheet(std::size_t events)
{
    // The stream is one font event followed by whole rounds of six. When 500,000 events are asked
    // for, the last round starts at i = 499,992, which gives 83,333 rounds, or 499,998 events,
    // after the font.
    dwftest::W2dEventsBuilder b;
    b.event(DwfOpcode::kFont, {DwfKitValue::text(u"Arial"), DwfKitValue::integer(120)});
    for (std::size_t i = 0; i + 6 <= events; i += 6)
    {
        // Rounds fill a grid 2,000 cells wide at a pitch of 50, and a polyline spans 40, so
        // neighbouring polylines do not touch. Round 2,001 (i = 12,006) lands at x = 50, y = 50.
        const auto x = std::int32_t((i / 6) % 2000) * 50;
        const auto y = std::int32_t((i / 6) / 2000) * 50;
        // i stays far below 0xFFFFFF for the sizes used here, so each round gets a colour of its
        // own. Fill is switched on just for the polygon and off again after it; otherwise it would
        // still be on for the next round's polyline.
        b.event(DwfOpcode::kColor, {DwfKitValue::integer(0xFF000000 | std::int64_t(i % 0xFFFFFF))})
            .polyline({{x, y}, {x + 40, y}, {x + 40, y + 40}, {x, y + 30}})
            .event(DwfOpcode::kFill, {DwfKitValue::integer(1)})
            .event(DwfOpcode::kPolygon, {DwfKitValue::integer(3), DwfKitValue::points({{x, y}, {x + 20, y}, {x, y + 20}})})
            .event(DwfOpcode::kFill, {DwfKitValue::integer(0)})
            .text(u"A1", {x + 5, y + 5});
    }
    return b.build();
}

// Goes from the layout's name to its block and counts by stepping an iterator over the whole
// block, so the result is what the import really left there. Call it outside the timed span: the
// walk grows with the drawing.
std::size_t dwfBenchEntities(WzDbDatabase* pDb, const std::u16string& layout)
{
    const WzDbObjectId layoutId = pDb->layoutIdByName(WzString(layout.c_str()));
    const WzSmartPtr<WzDbLayout> pLayout = checkedCast<WzDbLayout>(layoutId.openOrThrow(WzDb::kForRead).get());
    const WzDbBlockTableRecordPtr pBlock =
        checkedCast<WzDbBlockTableRecord>(pLayout->blockTableRecordId().openOrThrow(WzDb::kForRead).get());
    std::size_t n = 0;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step()) ++n;
    return n;
}

// The package is built once, before the loop, and each iteration imports it into a drawing of its
// own, so names and entities of one import cannot affect the next.
void BM_DwfImportTwoSheets(benchmark::State& state)
{
    WzBenchEngine& engine = wzBenchEngine();
    const std::size_t perSheet = 500000;
    dwftest::DwfTestReader reader;
    dwftest::DwfSheetBuilder one(u"1");
    one.layoutName(u"One").paper(420.0, 297.0, DwfKit::DwfKitPaper::kMillimeters, 0xFFFFFF);
    one.resource(DwfKit::kRoleGraphics2d, dwfBenchSheet(perSheet));
    dwftest::DwfSheetBuilder two(u"2");
    two.layoutName(u"Two").paper(297.0, 210.0, DwfKit::DwfKitPaper::kMillimeters, 0xFFFFFF);
    two.resource(DwfKit::kRoleGraphics2d, dwfBenchSheet(perSheet));
    reader.setPackage(dwftest::DwfPackageBuilder().sheet(one).sheet(two));
    std::size_t entities = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const WzRxObjectPtr p = engine.services.createDatabase(true, 0);
        // p keeps its own reference to the same object until the iteration ends.
        WzDbDatabasePtr db(dynamic_cast<WzDbDatabase*>(p.get()));
        db->createDefaultObjects(0);
        const WzSmartPtr<HV_DWF_IMPORT::DwfImporter> importer = HV_DWF_IMPORT::DwfImporter::createObject();
        importer->properties()->putAt(WzString(u"Database"), db.get());
        // The memory stream is made from a header string alone. The sheets are those set on
        // reader, which stays in scope until after the loop.
        importer->properties()->putAt(WzString(u"Stream"), dwftest::dwfMemoryStream("(DWF V06.00)PK").get());
        // The clock starts after the drawing and the importer are set up, so "seconds" covers
        // import() alone, while the time the benchmark library reports for the iteration includes
        // the setup and the entity count too.
        const auto start = std::chrono::steady_clock::now();
        // Any result but 0 is a failure. Leaving here keeps the earlier values of seconds and
        // entities, which are both 0 if the first import fails.
        if (importer->import() != 0)
        {
            state.SkipWithError("the package does not import");
            break;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        entities = dwfBenchEntities(db.get(), u"One") + dwfBenchEntities(db.get(), u"Two");
    }
    state.counters["events"] = double(2 * perSheet);
    state.counters["entities"] = double(entities);
    state.counters["seconds"] = seconds;
    // The test avoids a division by zero when no import was timed.
    state.counters["entities_per_s"] = seconds > 0.0 ? double(entities) / seconds : 0.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, hence the division by 1024. It is the peak of the whole
    // process so far, so benchmarks run earlier in the same process can raise it.
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_DwfImportTwoSheets)->Unit(benchmark::kSecond)->Iterations(1);

// A bare W2D stream whose every polyline has a layer, a font and an object
// node of its own: the time should grow with the count, not its square.
// The stream imported into a new drawing (imports times), once per iteration.
void dwfBenchBareStream(benchmark::State& state, const dwftest::W2dEventsBuilder& b, int imports = 1)
{
    // The stream is built once and set on the reader before timing begins. Creating the drawing is
    // part of the measured time here, as no separate clock is kept.
    WzBenchEngine& engine = wzBenchEngine();
    dwftest::DwfTestReader reader;
    reader.setW2dStream(b.build());
    for (auto _ : state)
    {
        const WzRxObjectPtr p = engine.services.createDatabase(true, 0);
        WzDbDatabasePtr db(dynamic_cast<WzDbDatabase*>(p.get()));
        db->createDefaultObjects(0);
        // The imports of one iteration share one drawing, so a second import meets the names the
        // first one left.
        for (int i = 0; i < imports; ++i)
        {
            const WzSmartPtr<HV_DWF_IMPORT::DwfImporter> importer = HV_DWF_IMPORT::DwfImporter::createObject();
            importer->properties()->putAt(WzString(u"Database"), db.get());
            importer->properties()->putAt(WzString(u"Stream"), dwftest::dwfMemoryStream("(W2D V06.00)").get());
            if (importer->import() != 0) state.SkipWithError("the stream does not import");
        }
    }
    // The complexity fit uses the benchmark's argument as N, so each caller must be registered
    // with at least one argument.
    state.SetComplexityN(state.range(0));
}

// Decimal digits and the minus sign are ASCII, so each char widens to the same UTF-16 unit.
std::u16string dwfBenchNumber(std::int64_t i)
{
    const std::string s = std::to_string(i);
    return std::u16string(s.begin(), s.end());
}

void BM_DwfImportLayersFontsAndNodes(benchmark::State& state)
{
    const auto n = std::int64_t(state.range(0));
    dwftest::W2dEventsBuilder b;
    for (std::int64_t i = 0; i < n; ++i)
    {
        // The number alone makes the name unique; the letter varies how names begin. For i = 27
        // the name is "Lb27".
        const std::u16string name = u"L" + std::u16string(1, char16_t(u'a' + i % 26)) + dwfBenchNumber(i);
        b.event(DwfOpcode::kLayer, {DwfKitValue::integer(i), DwfKitValue::text(name)})
            .event(DwfOpcode::kFont, {DwfKitValue::text(u"Arial"), DwfKitValue::integer(120), DwfKitValue::integer(0),
                                      DwfKitValue::integer(1024), DwfKitValue::integer(1024), DwfKitValue::integer(0),
                                      DwfKitValue::integer(i)})
            .event(DwfOpcode::kObjectNode, {DwfKitValue::integer(i), DwfKitValue::text(name)})
            .polyline({{std::int32_t(i % 1000), 0}, {std::int32_t(i % 1000) + 10, 10}});
    }
    dwfBenchBareStream(state, b);
}
// The range runs over 2500, 4096, 16384 and 40000: the two ends and the powers of 4 between them.
BENCHMARK(BM_DwfImportLayersFontsAndNodes)
    ->RangeMultiplier(4)
    ->Range(2500, 40000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oN);

// Nodes named Node1 to NodeN, then nodes 1 to N without names: each looks
// for the first free "Node" name from its number upward.
void BM_DwfImportNodesPastTakenNames(benchmark::State& state)
{
    const auto n = std::int64_t(state.range(0));
    dwftest::W2dEventsBuilder b;
    // The named nodes are numbered from 1,000,001 so that they stay apart from the unnamed nodes 1
    // to n, and only the names compete. With n = 3, Node1 to Node3 are taken, so node 1 gets
    // Node4, node 2 gets Node5 and node 3 gets Node6. Testing names one by one would cost n + 1
    // tests per node, and so grow with the square of n.
    for (std::int64_t i = 1; i <= n; ++i)
        b.event(DwfOpcode::kObjectNode, {DwfKitValue::integer(1000000 + i), DwfKitValue::text(u"Node" + dwfBenchNumber(i))});
    for (std::int64_t i = 1; i <= n; ++i) b.event(DwfOpcode::kObjectNode, {DwfKitValue::integer(i), DwfKitValue::text(u"")});
    b.polyline({{0, 0}, {10, 10}});
    dwfBenchBareStream(state, b);
}
BENCHMARK(BM_DwfImportNodesPastTakenNames)
    ->RangeMultiplier(4)
    ->Range(2000, 32000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oN);

// Fonts of their own imported twice into one drawing: the second import
// names its styles after the first one's.
void BM_DwfImportFontsTwice(benchmark::State& state)
{
    // The fonts differ in their last integer alone, and the stream draws nothing, so the time goes
    // to the fonts rather than to entities.
    dwftest::W2dEventsBuilder b;
    for (std::int64_t i = 0; i < std::int64_t(state.range(0)); ++i)
        b.event(DwfOpcode::kFont, {DwfKitValue::text(u"Arial"), DwfKitValue::integer(120), DwfKitValue::integer(0),
                                  DwfKitValue::integer(1024), DwfKitValue::integer(1024), DwfKitValue::integer(0),
                                  DwfKitValue::integer(i)});
    dwfBenchBareStream(state, b, 2);
}
BENCHMARK(BM_DwfImportFontsTwice)
    ->RangeMultiplier(4)
    ->Range(500, 8000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oN);

} // namespace
