// Decoding every section of a 2007-layout and a 2018 (2004-layout) drawing:
// header block, maps, and every page checked and decoded. Bytes processed are
// the decoded section bytes.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileio/paged/WzDwgR18FileController.h"
#include "fileio/paged/WzDwgR21FileController.h"

namespace
{
// Times opening a drawing held in memory and reading each of its sections in full. The file is
// loaded once, before the timed loop; each pass then wraps those bytes in a stream, opens a fresh
// controller on it and reads the sections into one reused buffer.
std::vector<std::uint8_t> drawingBytes(const char* name)
{
    // Two steps up from this source is the directory that holds bench; the drawings sit in a
    // shared directory beside that one.
    const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path();
    std::ifstream in(root / ".." / "shared" / "testdata" / "drawings" / name, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

template <class Controller>
void decodeEverySection(benchmark::State& state, const char* name)
{
    std::vector<std::uint8_t> file = drawingBytes(name);
    // A file that fails to open yields no bytes, so a missing drawing shows up here as an empty
    // vector.
    if (file.empty())
    {
        state.SkipWithError("drawing not found");
        return;
    }
    std::vector<std::uint8_t> buffer;
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        // Declared before the controller, so the controller is destroyed first and never outlives
        // its stream.
        WzFlatMemStreamPtr pFile = newFlatMemStream(file.data(), file.size());
        Controller c;
        c.open(pFile.get());
        for (const auto& s : c.allSections())
        {
            buffer.resize(s->size());
            // An empty section is not read, and it adds nothing to the byte count.
            if (!buffer.empty()) s->readBytes(buffer.data(), std::uint32_t(buffer.size()));
            bytes += std::int64_t(buffer.size());
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(bytes);
}

void BM_DecodeSections2007(benchmark::State& state)
{
    decodeEverySection<WzDwgR21FileController>(state, "example_2007.dwg");
}
void BM_DecodeSections2018(benchmark::State& state)
{
    decodeEverySection<WzDwgR18FileController>(state, "example_2018.dwg");
}
}  // namespace

BENCHMARK(BM_DecodeSections2007);
BENCHMARK(BM_DecodeSections2018);
