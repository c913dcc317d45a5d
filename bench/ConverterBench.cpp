// Conversions of the largest shared drawings to PNG at 800 x 600 and at
// 4000 x 3000, split into loading the drawing, setting up the device's views
// (sizing, views, zoom), updating them (vectorizing and drawing) and
// encoding the image; the counters are milliseconds per conversion.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "converter/CConverter.h"
#include "database/registry/WzDbDatabase.h"
#include "platform/WzFileSystem.h"

namespace
{
// Runs the converter from drawing file to PNG and reports the mean time of each phase. Loading is
// timed with a clock here; the other three phases come from the timings the render context keeps
// of its latest run. The first benchmark argument is an index into this list, so the index range
// at the registration has to match its length.
const char* const kConverterBenchDrawings[] = {
    "drawings/2018/Dynblocks.dwg", "drawings/2004/material.dwg", "drawings/example_2000.dxf",
    "drawings/example_2018.dwg",   "drawings/2000/TS1.dxf",
};

void BM_Convert(benchmark::State& state)
{
    const std::string path = std::string(WZ_TESTDATA) + "/" + kConverterBenchDrawings[state.range(0)];
    const int width = state.range(1) ? 4000 : 800, height = state.range(1) ? 3000 : 600;
    state.SetLabel(std::string(kConverterBenchDrawings[state.range(0)]) + " " + std::to_string(width) + "x" +
                   std::to_string(height));
    const IConverterPtr c = createConverter();
    // The phases are driven through the concrete class, since the loop needs readOrRecover and the
    // render context separately.
    CConverter& converter = static_cast<CConverter&>(*c);
    c->put_Width(width);
    c->put_Height(height);
    c->put_ImageFormat(3);
    const std::u16string input = wz::platform::utf8ToUtf16(path);
    // The name has no extension; the image removed at the end is this name with .png added.
    const std::u16string output =
        wz::platform::utf8ToUtf16((std::filesystem::temp_directory_path() / "wzbench-convert").string());
    double load = 0, setup = 0, update = 0, encode = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        WzSmartPtr<WzDbDatabase> pDb = converter.readOrRecover(input);
        load += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!pDb)
        {
            state.SkipWithError("the drawing does not load");
            return;
        }
        std::u16string error;
        // Zero means success; any other result ends the benchmark with an error.
        if (converter.context().renderAndSave(pDb.get(), output, error) != 0)
        {
            state.SkipWithError("the conversion failed");
            return;
        }
        // Read straight after the render, before the next pass replaces these values.
        const CIMGRenderTimings& t = converter.context().lastTimings();
        setup += t.setup, update += t.update, encode += t.encode;
    }
    // The sums cover all passes, so three loads of 40 ms each report load_ms as 40.
    const double n = double(state.iterations());
    state.counters["load_ms"] = load / n;
    state.counters["setup_ms"] = setup / n;
    state.counters["update_ms"] = update / n;
    state.counters["encode_ms"] = encode / n;
    std::filesystem::remove(std::filesystem::temp_directory_path() / "wzbench-convert.png");
}
BENCHMARK(BM_Convert)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
} // namespace
