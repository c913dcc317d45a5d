// Conversions through the node cache with display lists of 10,000
// references of one 50-line block (equal traits and scale, varied position
// and rotation), on one layer and over 10: with the device's "BlocksCache"
// clear (each reference recorded as one entity, its block inside) and set
// (the reference recording its own geometry and a marker, the block's
// entities recorded in nodes of the reference's contents). Each iteration
// is one conversion: loading, the first frame and saving. And one array
// insert of 100 x 100 cells of that block, converted the same two ways (with
// "BlocksCache" set each cell keeps its own contents where recordings hold
// device coordinates). And one array of 32767 x 32767 cells without
// spacing, which the work budget ends.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "converter/CConverter.h"
#include "platform/WzFileSystem.h"

namespace
{
std::string bcbGroup(int code, const std::string& value)
{
    return std::to_string(code) + "\n" + value + "\n";
}

std::string bcbNumber(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", v);
    return buffer;
}

std::string bcbDrawing(int layers, bool array = false, bool stacked = false)
{
    std::string s = bcbGroup(0, "SECTION") + bcbGroup(2, "BLOCKS") + bcbGroup(0, "BLOCK") + bcbGroup(8, "0") +
                    bcbGroup(2, "B") + bcbGroup(70, "0") + bcbGroup(10, "0") + bcbGroup(20, "0") + bcbGroup(30, "0") +
                    bcbGroup(3, "B");
    for (int i = 0; i < 50; ++i)
    {
        const double a = i * 2.0 * 3.14159265358979 / 50.0;
        s += bcbGroup(0, "LINE") + bcbGroup(8, "0") + bcbGroup(10, "0") + bcbGroup(20, "0") + bcbGroup(30, "0") +
             bcbGroup(11, bcbNumber(4.0 * std::cos(a))) + bcbGroup(21, bcbNumber(4.0 * std::sin(a))) +
             bcbGroup(31, "0");
    }
    s += bcbGroup(0, "ENDBLK") + bcbGroup(8, "0") + bcbGroup(0, "ENDSEC") + bcbGroup(0, "SECTION") +
         bcbGroup(2, "ENTITIES");
    if (array)
        return s + bcbGroup(0, "INSERT") + bcbGroup(8, "0") + bcbGroup(2, "B") + bcbGroup(10, "0") +
               bcbGroup(20, "0") + bcbGroup(30, "0") + bcbGroup(50, "17") + bcbGroup(70, "100") +
               bcbGroup(71, "100") + bcbGroup(44, "10") + bcbGroup(45, "10") + bcbGroup(0, "ENDSEC") +
               bcbGroup(0, "EOF");
    if (stacked)
        return s + bcbGroup(0, "INSERT") + bcbGroup(8, "0") + bcbGroup(2, "B") + bcbGroup(10, "0") +
               bcbGroup(20, "0") + bcbGroup(30, "0") + bcbGroup(70, "32767") + bcbGroup(71, "32767") +
               bcbGroup(44, "0") + bcbGroup(45, "0") + bcbGroup(0, "ENDSEC") + bcbGroup(0, "EOF");
    for (int i = 0; i < 10000; ++i)
        s += bcbGroup(0, "INSERT") + bcbGroup(8, "L" + std::to_string(i % layers)) + bcbGroup(2, "B") +
             bcbGroup(10, bcbNumber(i % 100 * 10.0)) + bcbGroup(20, bcbNumber(i / 100 * 10.0)) + bcbGroup(30, "0") +
             bcbGroup(50, bcbNumber(i * 37 % 360));
    return s + bcbGroup(0, "ENDSEC") + bcbGroup(0, "EOF");
}

void BM_BlocksCacheConversion(benchmark::State& state)
{
    // 0 layers: the array insert; -1: an array of 32767 x 32767 cells all
    // in one place, drawn until the work budget ends it.
    const int layers = int(state.range(0));
    const bool blocksCache = state.range(1) != 0;
    state.SetLabel(std::string(blocksCache ? "BlocksCache set" : "BlocksCache clear") + ", " +
                   (layers == -1  ? std::string("32767 x 32767 array insert without spacing")
                    : layers == 0 ? std::string("100 x 100 array insert")
                                  : std::to_string(layers) + (layers == 1 ? " layer" : " layers")));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "wzbench-blockscache";
    std::filesystem::create_directories(folder);
    const std::string input = (folder / "inserts.dxf").string();
    {
        std::ofstream out(input, std::ios::binary);
        out << bcbDrawing(std::max(layers, 1), layers == 0, layers == -1);
    }
    for (auto _ : state)
    {
        const IConverterPtr c = createConverter();
        CConverter& converter = static_cast<CConverter&>(*c);
        converter.context().setDrawStraightThrough(false);
        converter.context().setRecordsDisplayLists(true);
        converter.context().setBlocksCache(blocksCache);
        c->put_Width(800);
        c->put_Height(600);
        c->put_ImageFormat(3);
        if (c->put_InputFile(wz::platform::utf8ToUtf16(input)) != ConvResult::kOk ||
            c->Convert(wz::platform::utf8ToUtf16((folder / "image").string()), nullptr) != ConvResult::kOk)
        {
            state.SkipWithError("the drawing does not convert");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}
BENCHMARK(BM_BlocksCacheConversion)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({-1, 0})
    ->Args({-1, 1})
    ->Unit(benchmark::kMillisecond);
}  // namespace
