// Whole conversions (load, draw, encode to a 800 x 600 PNG) of generated
// drawings whose work could grow faster than their size: a hatch of 100,000
// nested square loops with a pattern of line offset 0.1, a hatch around a
// grid of 14,400 round columns, hatches around grids of 14,400 and 90,000
// boxes, and tables of
// 100 x 100, 300 x 300 and 400 x 400 given cells. Each drawing is written as DXF into a
// temporary folder first. The counter partial is 1 when the image lacks
// part of the drawing: its drawing failed in part, or it spent the image's
// work budget. The counter peak_rss_mb is the process's peak
// resident size so far: run one benchmark alone (--benchmark_filter) to read
// it for that drawing.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "converter/CConverter.h"
#include "platform/WzFileSystem.h"

namespace
{
std::string ldGroup(int code, const std::string& value) { return std::to_string(code) + "\n" + value + "\n"; }

std::string ldNumber(double v)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6).ptr;
    return std::string(buffer, end);
}

// A drawing of the 2000 release: header, the two layout blocks' records and
// the given entities.
std::string ldDrawing(const std::string& entities)
{
    auto record = [](const char* handle, const char* name) {
        return ldGroup(0, "BLOCK_RECORD") + ldGroup(5, handle) + ldGroup(330, "1") +
               ldGroup(100, "AcDbSymbolTableRecord") + ldGroup(100, "AcDbBlockTableRecord") + ldGroup(2, name);
    };
    return ldGroup(0, "SECTION") + ldGroup(2, "HEADER") + ldGroup(9, "$ACADVER") + ldGroup(1, "AC1015") +
           ldGroup(9, "$HANDSEED") + ldGroup(5, "FFFF") + ldGroup(0, "ENDSEC") + ldGroup(0, "SECTION") +
           ldGroup(2, "TABLES") + ldGroup(0, "TABLE") + ldGroup(2, "BLOCK_RECORD") + ldGroup(5, "1") +
           ldGroup(100, "AcDbSymbolTable") + ldGroup(70, "2") + record("1F", "*Model_Space") +
           record("1B", "*Paper_Space") + ldGroup(0, "ENDTAB") + ldGroup(0, "ENDSEC") + ldGroup(0, "SECTION") +
           ldGroup(2, "ENTITIES") + entities + ldGroup(0, "ENDSEC") + ldGroup(0, "EOF");
}

// 100,000 concentric squares 1e-5 apart, an even-odd hatch whose one pattern
// line at 45 degrees has an offset of 0.1: a few dozen lines, each crossing
// every square (11 MB).
std::string ldNestedLoopHatch()
{
    constexpr int kLoops = 100000;
    std::string h = ldGroup(0, "HATCH") + ldGroup(5, "100") + ldGroup(330, "1F") + ldGroup(100, "AcDbEntity") +
                    ldGroup(8, "0") + ldGroup(100, "AcDbHatch") + ldGroup(10, "0") + ldGroup(20, "0") +
                    ldGroup(30, "0") + ldGroup(210, "0") + ldGroup(220, "0") + ldGroup(230, "1") +
                    ldGroup(2, "_USER") + ldGroup(70, "0") + ldGroup(71, "0") + ldGroup(91, std::to_string(kLoops));
    h.reserve(std::size_t(kLoops) * 120);
    for (int k = 1; k <= kLoops; ++k)
    {
        const std::string a = ldNumber(1e-5 * k), b = ldNumber(-1e-5 * k);
        h += ldGroup(92, "2") + ldGroup(72, "0") + ldGroup(73, "1") + ldGroup(93, "4");
        h += ldGroup(10, b) + ldGroup(20, b) + ldGroup(10, a) + ldGroup(20, b) + ldGroup(10, a) + ldGroup(20, a) +
             ldGroup(10, b) + ldGroup(20, a) + ldGroup(97, "0");
    }
    const double offset = 0.1 / std::sqrt(2.0);
    h += ldGroup(75, "0") + ldGroup(76, "0") + ldGroup(52, "45") + ldGroup(41, "1") + ldGroup(77, "0") +
         ldGroup(78, "1") + ldGroup(53, "45") + ldGroup(43, "0") + ldGroup(44, "0") + ldGroup(45, ldNumber(-offset)) +
         ldGroup(46, ldNumber(offset)) + ldGroup(79, "0") + ldGroup(98, "0");
    return ldDrawing(h);
}

// A frame around a grid of n x n round columns of radius 1, 3 apart, under
// ANSI31 (lines 0.125 apart at 45 degrees): a pattern line meets a whole
// diagonal of columns; cut line by line, the pattern stays within its work
// limits (the fill's sweep would not).
std::string ldColumnGridHatch(int n)
{
    std::string h = ldGroup(0, "HATCH") + ldGroup(5, "100") + ldGroup(330, "1F") + ldGroup(100, "AcDbEntity") +
                    ldGroup(8, "0") + ldGroup(100, "AcDbHatch") + ldGroup(10, "0") + ldGroup(20, "0") +
                    ldGroup(30, "0") + ldGroup(210, "0") + ldGroup(220, "0") + ldGroup(230, "1") +
                    ldGroup(2, "ANSI31") + ldGroup(70, "0") + ldGroup(71, "0") + ldGroup(91, std::to_string(n * n + 1));
    h.reserve(std::size_t(n) * std::size_t(n) * 110);
    const std::string lo = ldNumber(-1.0), hi = ldNumber(3.0 * n + 1.0);
    h += ldGroup(92, "3") + ldGroup(72, "0") + ldGroup(73, "1") + ldGroup(93, "4") + ldGroup(10, lo) +
         ldGroup(20, lo) + ldGroup(10, hi) + ldGroup(20, lo) + ldGroup(10, hi) + ldGroup(20, hi) + ldGroup(10, lo) +
         ldGroup(20, hi) + ldGroup(97, "0");
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            h += ldGroup(92, "0") + ldGroup(93, "1") + ldGroup(72, "2") + ldGroup(10, ldNumber(3.0 * i + 1.0)) +
                 ldGroup(20, ldNumber(3.0 * j + 1.0)) + ldGroup(40, "1") + ldGroup(50, "0") + ldGroup(51, "360") +
                 ldGroup(73, "1") + ldGroup(97, "0");
    const double offset = 0.125 / std::sqrt(2.0);
    h += ldGroup(75, "0") + ldGroup(76, "1") + ldGroup(52, "0") + ldGroup(41, "1") + ldGroup(77, "0") +
         ldGroup(78, "1") + ldGroup(53, "45") + ldGroup(43, "0") + ldGroup(44, "0") + ldGroup(45, ldNumber(-offset)) +
         ldGroup(46, ldNumber(offset)) + ldGroup(79, "0") + ldGroup(98, "0");
    return ldDrawing(h);
}

// A frame around a grid of n x n boxes of 2 x 1, 3 apart across and 2 up (a
// plan's texts or columns), under ANSI31 at scale 4 (lines 0.5 apart): a
// pattern line meets a diagonal of boxes at once.
std::string ldBoxGridHatch(int n)
{
    std::string h = ldGroup(0, "HATCH") + ldGroup(5, "100") + ldGroup(330, "1F") + ldGroup(100, "AcDbEntity") +
                    ldGroup(8, "0") + ldGroup(100, "AcDbHatch") + ldGroup(10, "0") + ldGroup(20, "0") +
                    ldGroup(30, "0") + ldGroup(210, "0") + ldGroup(220, "0") + ldGroup(230, "1") +
                    ldGroup(2, "ANSI31") + ldGroup(70, "0") + ldGroup(71, "0") + ldGroup(91, std::to_string(n * n + 1));
    h.reserve(std::size_t(n) * std::size_t(n) * 150);
    auto box = [&h](const char* type, double x0, double y0, double x1, double y1) {
        h += ldGroup(92, type) + ldGroup(72, "0") + ldGroup(73, "1") + ldGroup(93, "4") + ldGroup(10, ldNumber(x0)) +
             ldGroup(20, ldNumber(y0)) + ldGroup(10, ldNumber(x1)) + ldGroup(20, ldNumber(y0)) +
             ldGroup(10, ldNumber(x1)) + ldGroup(20, ldNumber(y1)) + ldGroup(10, ldNumber(x0)) +
             ldGroup(20, ldNumber(y1)) + ldGroup(97, "0");
    };
    box("3", -1.0, -1.0, 3.0 * n, 2.0 * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) box("2", 3.0 * i, 2.0 * j, 3.0 * i + 2.0, 2.0 * j + 1.0);
    const double offset = 0.5 / std::sqrt(2.0);
    h += ldGroup(75, "0") + ldGroup(76, "1") + ldGroup(52, "0") + ldGroup(41, "4") + ldGroup(77, "0") +
         ldGroup(78, "1") + ldGroup(53, "45") + ldGroup(43, "0") + ldGroup(44, "0") + ldGroup(45, ldNumber(-offset)) +
         ldGroup(46, ldNumber(offset)) + ldGroup(79, "0") + ldGroup(98, "0");
    return ldDrawing(h);
}

// A table of rows x columns given cells, each a short text, with the row
// heights and column widths given and no block: the conversion makes the
// table's block from the cells. The groups are written as the CAD
// application writes them (padded integers).
std::string ldTable(int rows, int columns)
{
    std::string t = ldGroup(0, "ACAD_TABLE") + ldGroup(5, "100") + ldGroup(330, "1F") + ldGroup(100, "AcDbEntity") +
                    ldGroup(8, "0") + ldGroup(100, "AcDbBlockReference") + ldGroup(10, "0") + ldGroup(20, "0") +
                    ldGroup(30, "0") + ldGroup(100, "AcDbTable") + ldGroup(11, "1") + ldGroup(21, "0") +
                    ldGroup(31, "0") + ldGroup(90, "22") + ldGroup(91, std::to_string(rows)) +
                    ldGroup(92, std::to_string(columns)) + ldGroup(93, "0") + ldGroup(94, "0") + ldGroup(95, "0") +
                    ldGroup(96, "0");
    t.reserve(std::size_t(rows) * std::size_t(columns) * 140);
    for (int r = 0; r < rows; ++r) t += ldGroup(141, "0.36");
    for (int c = 0; c < columns; ++c) t += ldGroup(142, "2.5");
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            t += "171\n     1\n172\n     0\n173\n     0\n174\n     0\n175\n     1\n176\n     1\n177\n     0\n"
                 "178\n     0\n145\n0.0\n";
            t += ldGroup(1, "cell " + std::to_string(r) + "/" + std::to_string(c));
        }
    return ldDrawing(t);
}

void ldConvert(benchmark::State& state, std::string drawing, const char* label)
{
    state.SetLabel(label);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "wzbench-largedrawing";
    std::filesystem::create_directories(folder);
    const std::string input = (folder / "drawing.dxf").string();
    {
        std::ofstream out(input, std::ios::binary);
        out << drawing;
    }
    state.counters["dxf_mb"] = double(drawing.size()) / (1024.0 * 1024.0);
    // The text is in the file now: the peak counts the conversion's memory,
    // not the generator's copy of the drawing beside it.
    std::string().swap(drawing);
    bool partial = false;
    for (auto _ : state)
    {
        const IConverterPtr c = createConverter();
        c->put_Width(800);
        c->put_Height(600);
        c->put_ImageFormat(3);
        const ConvResult result = c->put_InputFile(wz::platform::utf8ToUtf16(input)) == ConvResult::kOk
                                      ? c->Convert(wz::platform::utf8ToUtf16((folder / "image").string()), nullptr)
                                      : ConvResult::kException;
        if (result != ConvResult::kOk && result != ConvResult::kPartial)
        {
            state.SkipWithError("the drawing does not convert");
            break;
        }
        // A drawing that spends the image's work budget converts (the
        // result is success) and its prompt says what was left out; one
        // whose drawing failed in part is saved as partial.
        std::u16string prompt;
        c->get_Prompt(&prompt);
        partial = result == ConvResult::kPartial || prompt.find(u"objects to be drawn") != std::u16string::npos;
    }
    state.counters["partial"] = partial ? 1 : 0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

void BM_ConvertNestedLoopHatch(benchmark::State& state)
{
    ldConvert(state, ldNestedLoopHatch(), "hatch of 100000 nested loops");
}
BENCHMARK(BM_ConvertNestedLoopHatch)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ConvertColumnGridHatch(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string label = "hatch around " + std::to_string(n) + " x " + std::to_string(n) + " columns";
    ldConvert(state, ldColumnGridHatch(n), label.c_str());
}
BENCHMARK(BM_ConvertColumnGridHatch)->Arg(120)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ConvertBoxGridHatch(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string label = "hatch around " + std::to_string(n) + " x " + std::to_string(n) + " boxes";
    ldConvert(state, ldBoxGridHatch(n), label.c_str());
}
BENCHMARK(BM_ConvertBoxGridHatch)->Arg(120)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ConvertTableOfGivenCells(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string label = "table of " + std::to_string(n) + " x " + std::to_string(n) + " given cells";
    ldConvert(state, ldTable(n, n), label.c_str());
}
BENCHMARK(BM_ConvertTableOfGivenCells)->Arg(100)->Arg(300)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
