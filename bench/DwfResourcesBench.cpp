// DWF sheet resources and 3D models imported into a new drawing: a W3D
// shell of 1,000,000 triangles, 100,000 W3D segments of one name,
// 100,000 W3D lines under 100,000 matrices, a DWFx page of 100,000 paths (as
// W2D events and as fixed-page elements) and 10,000
// W2D images of 64 x 64 pixels, and those images written out when their
// drawing is saved. Each reports seconds per import (or save), entities (or
// faces, files) per second and the peak resident memory.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iterator>

#include "BenchEngine.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzRxEvent.h"
#include "dwfimport/DwfImporter.h"
#include "dwfimport/toolkit/W3dKitEvent.h"
#include "runtime/values/WzVariant.h"
#include "tests/support/DwfPackageBuilder.h"

namespace {

using DwfKit::DwfKitValue;
using DwfKit::DwfOpcode;

// Imports the package into a new drawing; the seconds it took, or -1.
double resBenchImport(WzBenchEngine& engine, const std::string& header, WzDbDatabasePtr& db,
                      bool stableImageNames = true)
{
    // db is an output: it refers to the new drawing even when the import fails, and the caller
    // decides how long the drawing lives.
    const WzRxObjectPtr p = engine.services.createDatabase(true, 0);
    db = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
    db->createDefaultObjects(0);
    WzSmartPtr<HV_DWF_IMPORT::DwfImporter> importer = HV_DWF_IMPORT::DwfImporter::createObject();
    importer->properties()->putAt(WzString(u"Database"), db.get());
    importer->properties()->putAt(WzString(u"Stream"), dwftest::dwfMemoryStream(header).get());
    // The property is set just for the false case; otherwise the importer keeps its own default.
    if (!stableImageNames)
    {
        WzRxVariantPtr v = WzRxVariant::createObject();
        v->setBool(false);
        importer->properties()->putAt(WzString(u"UseStableImageNames"), v.get());
    }
    const auto start = std::chrono::steady_clock::now();
    // The steady clock never runs backwards, so a negative result cannot be mistaken for a
    // measured time.
    if (importer->import() != 0) return -1.0;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return seconds;
}

// Imports the package once per iteration; the seconds of the last import.
double resBenchTimedImport(benchmark::State& state, WzBenchEngine& engine, const std::string& header,
                           const char* failure)
{
    double seconds = 0.0;
    for (auto _ : state)
    {
        // The drawing is released at the end of each iteration. That release and the setup count
        // in the library's own time but not in the returned seconds.
        WzDbDatabasePtr db;
        seconds = resBenchImport(engine, header, db);
        // After a failure seconds stays at -1, for which resBenchReport gives a rate of 0.
        if (seconds < 0.0) state.SkipWithError(failure);
    }
    return seconds;
}

// A package of one model section holding the W3D stream `events`.
dwftest::DwfPackageBuilder resBenchModelPackage(std::vector<DwfKit::W3dKitEvent> events)
{
    DwfKit::DwfKitResource r;
    r.role = DwfKit::kRoleGraphics3d;
    r.mimeType = DwfKit::kMimeW3d;
    // The events are moved into a shared, constant vector, so a stream of a million items is not
    // copied on the way into the resource.
    r.w3dEvents = std::make_shared<const std::vector<DwfKit::W3dKitEvent>>(std::move(events));
    dwftest::DwfSheetBuilder model(u"m");
    model.type(DwfKit::DwfKitSection::kEModel).resource(r);
    dwftest::DwfPackageBuilder package;
    package.sheet(model);
    return package;
}

// Sets the counters shared by the benchmarks of this group. The caller supplies made: the import
// benchmarks pass the number of items they put into the stream, and the save benchmark passes the
// number of files it found on disk.
void resBenchReport(benchmark::State& state, double seconds, double made)
{
    state.counters["seconds"] = seconds;
    state.counters["made"] = made;
    state.counters["made_per_s"] = seconds > 0.0 ? made / seconds : 0.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Kilobytes on Linux, turned into megabytes. The value is a peak over the life of the process,
    // so run a benchmark by itself to see its own memory.
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_W3dShellOfAMillionTriangles(benchmark::State& state)
{
    WzBenchEngine& engine = wzBenchEngine();
    // A grid of 708 x 708 points: 2 x 707 x 707 = 999,698 triangles.
    const int side = 708;
    DwfKit::W3dKitEvent shell;
    shell.opcode = DwfKit::W3dOpcode::kShell;
    // Points are stored row by row, so point (i, j) has index j * side + i, which the face list
    // below relies on. The y coordinate is always 0: the grid is flat.
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) shell.points.insert(shell.points.end(), {float(i), 0.0f, float(j)});
    std::vector<std::int64_t> faces;
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i)
        {
            // a is the corner of one cell, split along its diagonal into two triangles of the same
            // winding. For the first cell a = 0, giving triangles 0, 1, 709 and 0, 709, 708. Each
            // triangle is written as its corner count, 3, and then three indices.
            const std::int64_t a = j * side + i;
            faces.insert(faces.end(), {3, a, a + 1, a + side + 1, 3, a, a + side + 1, a + side});
        }
    // Four integers make up one triangle, so the list's length divided by 4 is the face count.
    const std::int64_t triangles = std::int64_t(faces.size() / 4);
    // The shell's integers begin with three sizes: 501,264 points, 999,698 faces and 3,998,792
    // integers in the face list. The list itself must follow directly after them.
    shell.integers = {std::int64_t(side) * side, triangles, std::int64_t(faces.size())};
    shell.integers.insert(shell.integers.end(), faces.begin(), faces.end());
    // The shell is placed between the opening and closing of a segment, so that the geometry
    // belongs to the segment "grid".
    std::vector<DwfKit::W3dKitEvent> events = {DwfKit::W3dKitEvent{DwfKit::W3dOpcode::kOpenSegment, "grid", {}, {}, {}, {}},
                                               shell, DwfKit::W3dKitEvent{DwfKit::W3dOpcode::kCloseSegment, {}, {}, {}, {}, {}}};
    dwftest::DwfTestReader reader;
    reader.setPackage(resBenchModelPackage(std::move(events)));
    const double seconds = resBenchTimedImport(state, engine, "(DWF V06.00)PK", "the model does not import");
    resBenchReport(state, seconds, double(triangles));
}
BENCHMARK(BM_W3dShellOfAMillionTriangles)->Unit(benchmark::kSecond)->Iterations(1);

// 100,000 sibling segments of one name: each block takes the next free
// numbered name.
void BM_W3dSegmentsOfOneName(benchmark::State& state)
{
    WzBenchEngine& engine = wzBenchEngine();
    const int count = 100000;
    std::vector<DwfKit::W3dKitEvent> events;
    // Each segment is closed before the next one opens, which makes them siblings; without the
    // close they would nest 100,000 deep. They hold no geometry, so the cost lies in making and
    // naming the blocks.
    for (int i = 0; i < count; ++i)
    {
        events.push_back(DwfKit::W3dKitEvent{DwfKit::W3dOpcode::kOpenSegment, "part", {}, {}, {}, {}});
        events.push_back(DwfKit::W3dKitEvent{DwfKit::W3dOpcode::kCloseSegment, {}, {}, {}, {}, {}});
    }
    dwftest::DwfTestReader reader;
    reader.setPackage(resBenchModelPackage(std::move(events)));
    const double seconds = resBenchTimedImport(state, engine, "(DWF V06.00)PK", "the model does not import");
    resBenchReport(state, seconds, double(count));
}
BENCHMARK(BM_W3dSegmentsOfOneName)->Unit(benchmark::kSecond)->Iterations(1);

// 100,000 lines of one segment, then 100,000 modelling matrices: every
// line ends under their product.
void BM_W3dMatricesAfterTheirSegmentsLines(benchmark::State& state)
{
    WzBenchEngine& engine = wzBenchEngine();
    const int count = 100000;
    std::vector<DwfKit::W3dKitEvent> events = {DwfKit::W3dKitEvent{DwfKit::W3dOpcode::kOpenSegment, "part", {}, {}, {}, {}}};
    // The six floats are the two end points: line i runs from (0, 0, i) to (1, 0, i).
    for (int i = 0; i < count; ++i)
        events.push_back(DwfKit::W3dKitEvent{DwfKit::W3dOpcode::kLine, {}, {0, 0, float(i), 1, 0, float(i)}, {}, {}, {}});
    // Each matrix is a translation by 0.001 in x, held in the last row, so the product of all
    // 100,000 moves the lines by about 100. Applying every matrix to every line in turn would take
    // 10,000,000,000 steps; combining the matrices first takes 100,000 products and one transform
    // per line.
    for (int i = 0; i < count; ++i)
        events.push_back(DwfKit::W3dKitEvent{
            DwfKit::W3dOpcode::kModellingMatrix, {}, {}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.001f, 0, 0, 1}, {}, {}});
    // The segment closes after the last matrix, so lines and matrices share one segment.
    events.push_back(DwfKit::W3dKitEvent{DwfKit::W3dOpcode::kCloseSegment, {}, {}, {}, {}, {}});
    dwftest::DwfTestReader reader;
    reader.setPackage(resBenchModelPackage(std::move(events)));
    const double seconds = resBenchTimedImport(state, engine, "(DWF V06.00)PK", "the model does not import");
    resBenchReport(state, seconds, double(count));
}
BENCHMARK(BM_W3dMatricesAfterTheirSegmentsLines)->Unit(benchmark::kSecond)->Iterations(1);

// Feeds the page's paths as W2D polylines, whereas the next benchmark feeds path markup; both
// report 100,000 paths, so their rates can be compared.
void BM_DwfxPageOfAHundredThousandPaths(benchmark::State& state)
{
    WzBenchEngine& engine = wzBenchEngine();
    dwftest::W2dEventsBuilder page;
    for (int i = 0; i < 100000; ++i)
    {
        // The paths fill 400 columns and 250 rows at a pitch of 40. Each spans 30, so they stay
        // apart.
        const std::int32_t x = (i % 400) * 40, y = (i / 400) * 40;
        page.polyline({{x, y}, {x + 30, y}, {x + 30, y + 30}});
    }
    dwftest::DwfSheetBuilder sheet(u"s");
    // The resource holds W2D events but carries the MIME type of an XPS fixed page.
    sheet.layoutName(u"Page").resource(DwfKit::kRoleGraphics2d, page.build(),
                                       u"application/vnd.ms-package.xps-fixedpage+xml");
    dwftest::DwfTestReader reader;
    reader.setPackage(dwftest::DwfPackageBuilder().sheet(sheet));
    // The header begins with the signature of a ZIP local file entry, PK followed by bytes 3 and
    // 4, unlike the "(DWF V06.00)" text used for the other packages. The 12 is the length of the
    // literal.
    const double seconds = resBenchTimedImport(state, engine, std::string("PK\x03\x04....xxxx", 12), "the page does not import");
    resBenchReport(state, seconds, 100000.0);
}
BENCHMARK(BM_DwfxPageOfAHundredThousandPaths)->Unit(benchmark::kSecond)->Iterations(1);

// The same page as fixed-page elements: 100,000 paths in path markup, each
// a stroked line and a filled curve, inside a canvas.
void BM_DwfxPageOfAHundredThousandPathElements(benchmark::State& state)
{
    WzBenchEngine& engine = wzBenchEngine();
    auto elements = std::make_shared<std::vector<DwfKit::XpsKitElement>>();
    DwfKit::XpsKitElement canvas;
    canvas.kind = DwfKit::XpsKitElement::kCanvasStart;
    // Scales by 0.5 and then moves by (10, 10), so a path's point (4, 0) ends up at (12, 10). The
    // elements up to the matching canvas end are under this transform.
    canvas.transform = {0.5, 0, 0, 0.5, 10, 10};
    elements->push_back(canvas);
    for (int i = 0; i < 100000; ++i)
    {
        const int x = (i % 400) * 4, y = (i / 400) * 4;
        DwfKit::XpsKitElement path;
        path.kind = DwfKit::XpsKitElement::kPath;
        // For i = 1, x is 4 and y is 0, and the markup reads "M 4,0 L 7,0 Q 7,3 4,3 Z": one
        // straight edge, one quadratic curve and the closing edge.
        const std::string data = "M " + std::to_string(x) + "," + std::to_string(y) + " L " + std::to_string(x + 3) +
                                 "," + std::to_string(y) + " Q " + std::to_string(x + 3) + "," + std::to_string(y + 3) +
                                 " " + std::to_string(x) + "," + std::to_string(y + 3) + " Z";
        // The markup is pure ASCII, so copying it character by character keeps the text unchanged.
        path.data.assign(data.begin(), data.end());
        path.stroke = 0xFF000000u;
        // Odd paths get a fill besides their stroke, so 50,000 of the 100,000 are filled.
        if (i % 2) path.fill = 0xFF00FF00u;
        elements->push_back(std::move(path));
    }
    // Closes the canvas opened before the loop; starts and ends must pair up.
    DwfKit::XpsKitElement end;
    end.kind = DwfKit::XpsKitElement::kCanvasEnd;
    elements->push_back(end);
    DwfKit::DwfKitResource r;
    r.role = DwfKit::kRoleGraphics2d;
    r.mimeType = u"application/vnd.ms-package.xps-fixedpage+xml";
    // The page is given as elements here, in place of a W2D event stream.
    r.pageElements = elements;
    dwftest::DwfSheetBuilder sheet(u"s");
    sheet.layoutName(u"Page").resource(r);
    dwftest::DwfTestReader reader;
    reader.setPackage(dwftest::DwfPackageBuilder().sheet(sheet));
    const double seconds = resBenchTimedImport(state, engine, std::string("PK\x03\x04....xxxx", 12), "the page does not import");
    resBenchReport(state, seconds, 100000.0);
}
BENCHMARK(BM_DwfxPageOfAHundredThousandPathElements)->Unit(benchmark::kSecond)->Iterations(1);

// A W2D stream of 10,000 RGB images of 64 x 64 pixels, each of its own.
std::shared_ptr<const DwfKit::DwfKitEventStream> resBenchTenThousandImages()
{
    // Three bytes per pixel, 12,288 in all, filled with a repeating pattern: byte 37 is 259 cut to
    // eight bits, which is 3.
    std::vector<std::uint8_t> pixels(64 * 64 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 7);
    dwftest::W2dEventsBuilder events;
    for (int i = 0; i < 10000; ++i)
    {
        // The images form a square of 100 by 100 at a pitch of 70. Each covers 64 units, one per
        // pixel, which leaves a gap of 6.
        const std::int32_t x = (i % 100) * 70, y = (i / 100) * 70;
        // All images share the same pixels and differ in position and in the integer i + 1, which
        // starts at 1 and does not repeat.
        events.event(DwfOpcode::kImage, {DwfKitValue::points({{x, y}, {x + 64, y + 64}}), DwfKitValue::integer(64),
                                         DwfKitValue::integer(64), DwfKitValue::integer(6),
                                         DwfKitValue::integer(i + 1), DwfKitValue::bytes(pixels)});
    }
    return events.build();
}

// Measures the import alone, with the image name setting left at its default; writing the image
// files is measured by the next benchmark.
void BM_W2dTenThousandImages(benchmark::State& state)
{
    WzBenchEngine& engine = wzBenchEngine();
    dwftest::DwfTestReader reader;
    reader.setW2dStream(resBenchTenThousandImages());
    const double seconds = resBenchTimedImport(state, engine, "(W2D V06.00)", "the images do not import");
    resBenchReport(state, seconds, 10000.0);
}
BENCHMARK(BM_W2dTenThousandImages)->Unit(benchmark::kSecond)->Iterations(1);

// The save of a drawing holding those 10,000 images without stable names:
// each is written to the next free "imageN.bmp" of a new folder.
void BM_W2dTenThousandImagesWrittenAtSave(benchmark::State& state)
{
    WzBenchEngine& engine = wzBenchEngine();
    dwftest::DwfTestReader reader;
    reader.setW2dStream(resBenchTenThousandImages());
    // The process id keeps two runs at the same time from sharing a folder, which would upset both
    // the numbering and the file count.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wzbench-images-" + std::to_string(::getpid()));
    double seconds = 0.0;
    std::size_t written = 0;
    for (auto _ : state)
    {
        // The folder is emptied before each iteration, so that numbering starts afresh and files
        // of an earlier round are not counted again.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WzDbDatabasePtr db;
        // The import comes before the clock starts, so its time is not part of the reported
        // seconds.
        if (resBenchImport(engine, "(W2D V06.00)", db, false) < 0.0) state.SkipWithError("the images do not import");
        const WzSmartPtr<WzRxEventImpl> pEvents = rxEventServiceImpl();
        if (!pEvents)
        {
            state.SkipWithError("no event service");
            break;
        }
        // The drawing's path lies in the new folder, which is where the images are then counted.
        const std::u16string path = (folder / "site.dwg").u16string();
        const auto start = std::chrono::steady_clock::now();
        // Just the begin-save event is fired, with the path the drawing would be saved to. The
        // time is that of the event's handlers, not of writing a drawing file.
        pEvents->fireBeginSave(db.get(), WzString(path.data(), static_cast<int>(path.size())));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Counts each entry of the folder, whatever its name, so anything else written there would
        // raise the number.
        written = std::size_t(std::distance(std::filesystem::directory_iterator(folder),
                                            std::filesystem::directory_iterator()));
    }
    // Clean-up follows the count and is also reached when the loop is left early.
    std::filesystem::remove_all(folder);
    if (written != 10000) state.SkipWithError("not every image was written");
    resBenchReport(state, seconds, double(written));
}
BENCHMARK(BM_W2dTenThousandImagesWrittenAtSave)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
