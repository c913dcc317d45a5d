// Reading every group of a DXF file from memory: the code, then the value by
// its kind (text converted to a string, numbers parsed, points assembled).
// Bytes processed are the file's bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/filing/WzDbFilerController.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
// Finds the file relative to this source file, whatever the working directory. The result is empty
// if the file cannot be opened.
std::vector<std::uint8_t> dxfBytes(const char* name)
{
    const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path();
    std::ifstream in(root / ".." / "shared" / "testdata" / "drawings" / name, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Adds nothing to its base; readEveryGroup uses it just to give the filer a stream and a version.
class BenchDxfController : public WzDbFilerController
{
};

void readEveryGroup(benchmark::State& state, const char* name, int version)
{
    // The static initialiser runs once per process, and the desc() tests skip classes that
    // something else has registered already.
    static const bool registered = [] {
        if (!WzResBuf::desc()) WzResBuf::rxInit();
        if (!WzDbFilerController::desc()) WzDbFilerController::rxInit();
        return true;
    }();
    (void)registered;
    std::vector<std::uint8_t> file = dxfBytes(name);
    if (file.empty())
    {
        state.SkipWithError("drawing not found");
        return;
    }
    // A binary DXF file starts with a sentinel of 22 bytes, in which "Binary DXF" begins at byte
    // 8. The size is tested first, so that the comparison cannot read past the end of a short
    // file.
    const bool binary = file.size() > 22 && std::memcmp(file.data() + 8, "Binary DXF", 10) == 0;
    std::int64_t bytes = 0;
    std::int64_t groups = 0;
    for (auto _ : state)
    {
        WzFlatMemStreamPtr pStream = newFlatMemStream(file.data(), file.size());
        WzStaticRxObject<BenchDxfController> controller;
        controller.setStream(pStream.get());
        controller.setVersion(version, 0);
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> ascii;
        WzStaticRxObject<WzDbBinaryDxfFilerImpl> bin;
        // Both filers exist, but just the chosen one gets the controller. The cast gives both
        // branches of the conditional a common type.
        WzDbCommonDxfFilerImpl& f = binary ? static_cast<WzDbCommonDxfFilerImpl&>(bin) : ascii;
        f.setController(&controller);
        // Skips the sentinel, so that the first read meets a group code.
        if (binary) f.seek(22, 0);
        double sum = 0.0;
        std::size_t textLength = 0;
        while (!f.atEndOfFile())
        {
            const int code = f.nextGroupCode();
            ++groups;
            // The value's kind picks the reader. Each value has to be read even though it is not
            // needed, because the next group code starts right after it.
            switch (dxfValueTypeOfGroupCode(code))
            {
            case 1:
            case 2:
            case 11:
            case 12:
            {
                const WzString s = f.readStringValue();
                textLength += std::size_t(s.getLength());
                // The group 0 "EOF" ends the file. A break would leave just the switch and carry
                // on reading, hence the goto out of both.
                if (code == 0 && s == u"EOF") goto done;
                break;
            }
            case 3: sum += f.readBool(); break;
            case 4:
            case 5:
            case 6: sum += f.readInt32(); break;
            case 18: sum += double(f.readInt64()); break;
            case 7:
            case 8: sum += f.readDouble(); break;
            case 9: sum += f.readPoint3d().z; break;
            case 10: textLength += f.readBinaryChunk().length(); break;
            // Every kind not listed above is read as a handle, so a new kind needs a case of its
            // own if it is stored differently.
            default: sum += double(f.readHandle()); break;
            }
        }
    done:
        // The values are gathered in sum and textLength and passed on here, so the compiler cannot
        // drop the reads as unused.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(textLength);
        // Counts the whole file for each pass, the sentinel included.
        bytes += std::int64_t(file.size());
    }
    state.SetBytesProcessed(bytes);
    state.counters["groups"] = benchmark::Counter(double(groups), benchmark::Counter::kIsRate);
}

// The number is the version handed to the controller; the text and binary forms of the 2000
// drawing use the same one, so their times can be compared.
void BM_DxfGroups2000Ascii(benchmark::State& state) { readEveryGroup(state, "example_2000.dxf", 23); }
void BM_DxfGroups2000Binary(benchmark::State& state) { readEveryGroup(state, "example_2000.dxfb", 23); }
void BM_DxfGroups2018Ascii(benchmark::State& state) { readEveryGroup(state, "example_2018.dxf", 33); }
} // namespace

BENCHMARK(BM_DxfGroups2000Ascii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfGroups2000Binary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfGroups2018Ascii)->Unit(benchmark::kMillisecond);
