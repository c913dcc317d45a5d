// Full reads of the example and sample drawings through the host services:
// the file read from memory, every object record read, the loader released.
// Reported per drawing: time per read and objects read per second.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchEngine.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzDwgModule.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
// The path is built from the location of this source file, not from the working directory, so the
// benchmark can be started anywhere as long as the source tree is still in place. A file that
// cannot be opened yields an empty vector, which readDrawing tests for.
std::vector<std::uint8_t> benchDrawingBytes(const std::string& name)
{
    const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path();
    std::ifstream in(root / ".." / "shared" / "testdata" / "drawings" / name, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void readDrawing(benchmark::State& state, const std::string& name)
{
    // The file is loaded once, before the loop, so disk access is not part of the measured time.
    std::vector<std::uint8_t> file = benchDrawingBytes(name);
    if (file.empty())
    {
        state.SkipWithError("drawing not found");
        return;
    }
    {
        HvHostAppServices& services = wzBenchEngine().services;
        std::int64_t objects = 0;
        for (auto _ : state)
        {
            // A new stream for each iteration makes every read start at the first byte.
            WzFlatMemStreamPtr pStream = newFlatMemStream(file.data(), file.size());
            WzRxObjectPtr pObject = services.readFileFromStream(pStream.get());
            // The cast is unchecked: it relies on the service returning a database.
            WzDbDatabase* pDb = static_cast<WzDbDatabase*>(pObject.get());
            // The count must be taken before the iteration ends, because pObject then releases the
            // drawing. That release happens inside the loop and is part of the measured time.
            objects += pDb->impl()->m_loadCounts.m_read;
            benchmark::DoNotOptimize(pDb);
        }
        // kIsRate divides the total by the elapsed time, so the sum over all iterations is the
        // right input, not an average.
        state.counters["objects/s"] = benchmark::Counter(double(objects), benchmark::Counter::kIsRate);
        state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
    }
}
} // namespace

// The second argument becomes part of the benchmark's name, as in readDrawing/example_r13, and the
// third is the file to read. A drawing that is not found skips its own entry and leaves the others
// running.
BENCHMARK_CAPTURE(readDrawing, example_r13, std::string("example_r13.dwg"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readDrawing, example_r14, std::string("example_r14.dwg"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readDrawing, example_2000, std::string("example_2000.dwg"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readDrawing, example_2004, std::string("example_2004.dwg"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readDrawing, example_2007, std::string("example_2007.dwg"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readDrawing, example_2010, std::string("example_2010.dwg"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readDrawing, example_2013, std::string("example_2013.dwg"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readDrawing, example_2018, std::string("example_2018.dwg"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readDrawing, sample_2000, std::string("sample_2000.dwg"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readDrawing, sample_2018, std::string("sample_2018.dwg"))->Unit(benchmark::kMillisecond);
// Releases whose visual styles keep round-trip entries in xrecords, read
// off byte boundaries.
BENCHMARK_CAPTURE(readDrawing, dynblocks_2018, std::string("2018/Dynblocks.dwg"))->Unit(benchmark::kMillisecond);
// The name may include a subfolder, as it is joined to the drawings folder as a path.
BENCHMARK_CAPTURE(readDrawing, gh109_1_2013, std::string("2013/gh109_1.dwg"))->Unit(benchmark::kMillisecond);
