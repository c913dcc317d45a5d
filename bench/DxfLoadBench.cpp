// Whole DXF loads against their DWG twins, through the host services' read of
// a stream in memory: example_2000 as ASCII and binary DXF, example_2018 as
// ASCII DXF, and the DWG files of the same drawings. Reported per file: time
// per read and bytes per second.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchEngine.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
std::vector<std::uint8_t> dxfBenchBytes(const std::string& name)
{
    std::ifstream in(std::filesystem::path(WZ_TESTDATA) / "drawings" / name, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void loadDxfOrTwin(benchmark::State& state, const std::string& name)
{
    std::vector<std::uint8_t> file = dxfBenchBytes(name);
    if (file.empty())
    {
        state.SkipWithError("drawing not found");
        return;
    }
    {
        HvHostAppServices& services = wzBenchEngine().services;
        for (auto _ : state)
        {
            WzFlatMemStreamPtr pStream = newFlatMemStream(file.data(), file.size());
            WzRxObjectPtr pObject = services.readFileFromStream(pStream.get());
            benchmark::DoNotOptimize(pObject.get());
        }
        state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
    }
}
} // namespace

BENCHMARK_CAPTURE(loadDxfOrTwin, example_2000_dxf, std::string("example_2000.dxf"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadDxfOrTwin, example_2000_dxfb, std::string("example_2000.dxfb"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadDxfOrTwin, example_2000_dwg, std::string("example_2000.dwg"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadDxfOrTwin, example_2018_dxf, std::string("example_2018.dxf"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadDxfOrTwin, example_2018_dwg, std::string("example_2018.dwg"))->Unit(benchmark::kMillisecond);
// A drawing with an embedded OLE object: its item data come in one piece.
BENCHMARK_CAPTURE(loadDxfOrTwin, ts1_2018_dxf, std::string("2018/TS1.dxf"))->Unit(benchmark::kMillisecond);
