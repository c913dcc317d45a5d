// Work that must not grow with what a drawing asks for beyond what an image
// shows: a point evaluation on splines of 10^4 to 10^6 control points (it
// costs the same for each), their sampling at a pixel's deviation, and the
// conversion of hostile drawings (a twelve-level fan-out of eight, an array
// of arrays, a 32767 x 32767 array, a chain of 100,000 nested blocks, a TEXT
// of 10^6 characters) to a 800 x 600 PNG.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "converter/CConverter.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "platform/WzFileSystem.h"

namespace
{
// A cubic through n control points on a wave, uniform clamped knots.
WzGe_NurbCurve3dImpl boundedWorkWave(int n)
{
    WzArray<WzGePoint3d> points;
    for (int i = 0; i < n; ++i) points.append(WzGePoint3d(double(i), std::sin(i * 0.7), 0.0));
    std::vector<double> knots;
    for (int i = 0; i < 4; ++i) knots.push_back(0.0);
    for (int i = 1; i < n - 3; ++i) knots.push_back(double(i));
    for (int i = 0; i < 4; ++i) knots.push_back(double(n - 3));
    const WzGeKnotVector kv(int(knots.size()), knots.data(), 1e-12);
    return WzGe_NurbCurve3dImpl(3, 3, kv, points, WzArray<double>(), false);
}

void BM_SplinePointEvaluation(benchmark::State& state)
{
    const WzGe_NurbCurve3dImpl curve = boundedWorkWave(int(state.range(0)));
    const double end = curve.endParam();
    double t = 0.0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.evalPoint(t));
        t += 0.618;
        if (t > end) t -= end;
    }
}
BENCHMARK(BM_SplinePointEvaluation)->Arg(10000)->Arg(100000)->Arg(1000000);

// Samples of the first hundred spans at a hundredth of a unit.
void BM_SplineSampling(benchmark::State& state)
{
    const WzGe_NurbCurve3dImpl curve = boundedWorkWave(int(state.range(0)));
    WzArray<WzGePoint3d> points;
    for (auto _ : state)
    {
        curve.getSamplePoints(0.0, 100.0, 0.01, points, nullptr);
        benchmark::DoNotOptimize(points.length());
    }
}
BENCHMARK(BM_SplineSampling)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

std::string bwGroup(int code, const std::string& value) { return std::to_string(code) + "\n" + value + "\n"; }

std::string bwDrawing(const std::string& blocks, const std::string& entities)
{
    return bwGroup(0, "SECTION") + bwGroup(2, "HEADER") + bwGroup(9, "$ACADVER") + bwGroup(1, "AC1009") +
           bwGroup(0, "ENDSEC") + bwGroup(0, "SECTION") + bwGroup(2, "BLOCKS") + blocks + bwGroup(0, "ENDSEC") +
           bwGroup(0, "SECTION") + bwGroup(2, "ENTITIES") + entities + bwGroup(0, "ENDSEC") + bwGroup(0, "EOF");
}

std::string bwBlock(const std::string& name, const std::string& body)
{
    return bwGroup(0, "BLOCK") + bwGroup(8, "0") + bwGroup(2, name) + bwGroup(70, "0") + bwGroup(10, "0") +
           bwGroup(20, "0") + bwGroup(30, "0") + bwGroup(3, name) + body + bwGroup(0, "ENDBLK") + bwGroup(8, "0");
}

std::string bwInsert(const std::string& name, double x, int columns = 0, int rows = 0, double spacing = 0.0)
{
    std::string s = bwGroup(0, "INSERT") + bwGroup(8, "0") + bwGroup(2, name) + bwGroup(10, std::to_string(x)) +
                    bwGroup(20, "0") + bwGroup(30, "0");
    if (columns > 0)
        s += bwGroup(70, std::to_string(columns)) + bwGroup(71, std::to_string(rows)) +
             bwGroup(44, std::to_string(spacing)) + bwGroup(45, std::to_string(spacing));
    return s;
}

std::string bwHostileDrawing(int which)
{
    const std::string line = bwGroup(0, "LINE") + bwGroup(8, "0") + bwGroup(10, "0") + bwGroup(20, "0") +
                             bwGroup(30, "0") + bwGroup(11, "1") + bwGroup(21, "1") + bwGroup(31, "0");
    if (which == 0)
    {
        std::string blocks = bwBlock("L0", line);
        for (int k = 1; k < 12; ++k)
        {
            std::string body;
            for (int i = 0; i < 8; ++i) body += bwInsert("L" + std::to_string(k - 1), double(i));
            blocks += bwBlock("L" + std::to_string(k), body);
        }
        return bwDrawing(blocks, bwInsert("L11", 0.0));
    }
    if (which == 1)
        return bwDrawing(bwBlock("A", line) + bwBlock("B", bwInsert("A", 0.0, 1000, 1000, 2.0)),
                         bwInsert("B", 0.0, 1000, 1000, 3000.0));
    if (which == 2) return bwDrawing(bwBlock("A", line), bwInsert("A", 0.0, 32767, 32767, 2.0));
    if (which == 3)
    {
        // Each block a line and the block before, moved by a unit.
        std::string blocks = bwBlock("C0", line);
        for (int k = 1; k < 100000; ++k)
            blocks += bwBlock("C" + std::to_string(k), line + bwInsert("C" + std::to_string(k - 1), 1.0));
        return bwDrawing(blocks, bwInsert("C99999", 0.0));
    }
    std::string value;
    for (int i = 0; i < 100000; ++i) value += "ABCDEFGHIJ";
    return bwDrawing("", bwGroup(0, "TEXT") + bwGroup(8, "0") + bwGroup(10, "0") + bwGroup(20, "0") +
                             bwGroup(30, "0") + bwGroup(40, "1") + bwGroup(1, value));
}

void BM_HostileDrawingConversion(benchmark::State& state)
{
    static const char* const kNames[] = {"fan-out 8^12", "array of arrays", "array 32767^2", "chain of 100000",
                                         "text of 10^6 characters"};
    state.SetLabel(kNames[state.range(0)]);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "wzbench-boundedwork";
    std::filesystem::create_directories(folder);
    const std::string input = (folder / "drawing.dxf").string();
    {
        std::ofstream out(input, std::ios::binary);
        out << bwHostileDrawing(int(state.range(0)));
    }
    for (auto _ : state)
    {
        const IConverterPtr c = createConverter();
        c->put_Width(800);
        c->put_Height(600);
        c->put_ImageFormat(3);
        // The chain nests past what is drawn: its image is saved, partial.
        const ConvResult expected = state.range(0) == 3 ? ConvResult::kPartial : ConvResult::kOk;
        if (c->put_InputFile(wz::platform::utf8ToUtf16(input)) != ConvResult::kOk ||
            c->Convert(wz::platform::utf8ToUtf16((folder / "image").string()), nullptr) != expected)
        {
            state.SkipWithError("the drawing does not convert");
            break;
        }
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}
BENCHMARK(BM_HostileDrawingConversion)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
} // namespace
