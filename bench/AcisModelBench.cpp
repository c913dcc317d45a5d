// Reading and writing generated ACIS models of about 10 MB, as SAT text and
// as SAB binary: records of a body's topology with references, flags and
// doubles, and attributes on the faces. Bytes processed are the model's.

#include <benchmark/benchmark.h>

#include <string>

#include "modeler/acis/AcisFile.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
// Generates a SAT text once, has ACIS::File turn it into SAB, and measures how fast a File reads
// and writes each form. modelBytes keeps both byte strings for the whole program, and streamOf
// copies one of them into a memory stream for a benchmark. The argument "sab" chooses the form: 0
// is text and 1 is binary. Both benchmarks fetch their bytes before the timed loop, so generation
// and conversion are not measured.
constexpr std::size_t kAcisBenchBytes = 10u << 20;

// A SAT model at 21800 of about kAcisBenchBytes.
std::string generatedSatModel()
{
    std::string text = "21800 0 1 0 \n@5 bench @13 ACIS 218.0 NT @24 Fri Jan  1 00:00:00 2027 \n"
                       "1 9.9999999999999995e-007 1e-010 \n";
    text += "asmheader $-1 -1 @12 218.0.0.0000 #\n";
    // Each pass adds four records, and asmheader is record 0, so i is the index of the pass's
    // face. In the first pass face 1 refers to attrib 4, face 5, itself and coedge 2. A record
    // added to or taken from a pass must change the step and these offsets.
    for (int i = 1; text.size() < kAcisBenchBytes; i += 4)
    {
        const std::string n = std::to_string(i);
        text += "face $" + std::to_string(i + 3) + " -1 $-1 $" + std::to_string(i + 4) + " $" + n + " $-1 $" +
                std::to_string(i + 1) + " forward double out #\n";
        text += "coedge $-1 -1 $-1 $" + std::to_string(i + 5) + " $" + std::to_string(i + 1) + " $-1 $" +
                std::to_string(i + 2) + " reversed $" + n + " $-1 #\n";
        text += "point $-1 -1 $-1 -5234.1866690312709 " + std::to_string(i * 0.125) + " 1.0000000000000002 #\n";
        // Each attrib refers back to the one of the pass before, as 8 does to 4; in the first pass
        // i - 1 is 0, the header, so face 1 is named instead.
        text += "attrib $-1 -1 $-1 $-1 $" + std::to_string(i - 1 > 0 ? i - 1 : 1) + " #\n";
    }
    return text + "End-of-ASM-data \n";
}

WzMemoryStreamPtr streamOf(const std::string& bytes)
{
    WzMemoryStreamPtr p = newMemoryStream(1u << 16);
    p->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    // Writing leaves the position at the end, so a reader would find nothing without this.
    p->rewind();
    return p;
}

const std::string& modelBytes(bool binary)
{
    static const std::string sat = generatedSatModel();
    // The initialiser reads sat, so sat must stay declared above it.
    static const std::string sab = [] {
        ACIS::File file;
        WzMemoryStreamPtr p = streamOf(sat);
        file.read(p.get(), nullptr);
        WzMemoryStreamPtr out = newMemoryStream(1u << 16);
        file.write(out.get(), ACIS::File::kFormatSab);
        std::string bytes(std::size_t(out->size()), '\0');
        out->rewind();
        out->readBytes(bytes.data(), std::uint32_t(bytes.size()));
        return bytes;
    }();
    return binary ? sab : sat;
}

void BM_AcisModelRead(benchmark::State& state)
{
    const std::string& bytes = modelBytes(state.range(0) != 0);
    WzMemoryStreamPtr p = streamOf(bytes);
    for (auto _ : state)
    {
        // The pass before left the stream at its end. The File is new in each pass, and its
        // destruction is timed too.
        p->rewind();
        ACIS::File file;
        if (!file.read(p.get(), nullptr)) state.SkipWithError("the model did not read");
        benchmark::DoNotOptimize(file.recordCount());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_AcisModelRead)->ArgName("sab")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AcisModelWrite(benchmark::State& state)
{
    const bool binary = state.range(0) != 0;
    const std::string& bytes = modelBytes(binary);
    WzMemoryStreamPtr p = streamOf(bytes);
    ACIS::File file;
    file.read(p.get(), nullptr);
    std::int64_t written = 0;
    for (auto _ : state)
    {
        WzMemoryStreamPtr out = newMemoryStream(1u << 16);
        file.write(out.get(), binary ? ACIS::File::kFormatSab : ACIS::File::kFormatSat);
        // Adds up the output really produced, so the rate does not rest on the size of the bytes
        // read.
        written += std::int64_t(out->size());
    }
    state.SetBytesProcessed(written);
}
BENCHMARK(BM_AcisModelWrite)->ArgName("sab")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
