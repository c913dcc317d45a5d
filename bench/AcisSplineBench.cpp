// B-spline data read and written per second: a 100 x 100 bicubic surface
// and a cubic curve of 1,000 distinct knots, in SAT text and SAB binary.
// Items processed are whole B-splines.

#include <benchmark/benchmark.h>

#include <string>

#include "geometry/nurbs/WzGeKnotVector.h"
#include "modeler/acis/geometry/curves/BS3_Curve.h"
#include "modeler/acis/geometry/surfaces/BS3_Surface.h"
#include "modeler/acis/stream/AUXStreamBufWZIn.h"
#include "modeler/acis/stream/AUXStreamBufWZOut.h"
#include "modeler/acis/stream/AUXStreamInBinaryWZ.h"
#include "modeler/acis/stream/AUXStreamInTextWZ.h"
#include "modeler/acis/stream/AUXStreamOutBinaryWZ.h"
#include "modeler/acis/stream/AUXStreamOutTextWZ.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
// Makes B-spline data as text, reads it into a BS3_Surface or BS3_Curve, and times that object's
// round trip through a memory stream. splineBenchReadWrite leads: it parses the text once, writes
// it in the format under test, and then reads and writes those bytes in each pass. The text and
// binary streams are both opened at this one version, so what is written is read back under the
// same rules.
constexpr std::int32_t kSplineBenchVersion = 21500;

std::string splineBenchSurfaceText()
{
    const int n = 100, d = 3;
    std::string text = "nubs 3 3 open open none none " + std::to_string(n - d + 1) + " " + std::to_string(n - d + 1) + " ";
    // Each direction has n - d + 1 = 98 distinct knots, the end ones of multiplicity 3. The
    // multiplicities add up to 96 + 6 = 102, which is n + d - 1, as 100 control points of degree 3
    // need when the outermost knot at each end is left out.
    for (int dir = 0; dir < 2; ++dir)
        for (int i = 0; i <= n - d; ++i) text += std::to_string(i) + (i == 0 || i == n - d ? " 3 " : " 1 ");
    // u runs fastest, and each point is three coordinates without a weight.
    for (int v = 0; v < n; ++v)
        for (int u = 0; u < n; ++u)
            text += std::to_string(u) + " " + std::to_string(v) + " " + std::to_string((u * v) % 7) + " ";
    return text;
}

std::string splineBenchCurveText()
{
    const int knots = 1000;
    std::string text = "nubs 3 open " + std::to_string(knots) + " ";
    for (int i = 0; i < knots; ++i) text += std::to_string(i) + (i == 0 || i == knots - 1 ? " 3 " : " 1 ");
    // The multiplicities add up to 998 + 6 = 1004, so a cubic needs 1004 - 3 + 1 = 1002 points,
    // which is knots + 2. Change the two counts together.
    for (int i = 0; i < knots + 2; ++i) text += std::to_string(i) + " " + std::to_string(i % 5) + " 0.5 ";
    return text;
}

// Returns what data.writeTo produced. The inner block destroys the writer and its buffer before
// the sink is measured and rewound, so neither is still attached when the bytes are copied out.
template <class Data>
std::string splineBenchWrite(Data& data, bool binary)
{
    WzMemoryStreamPtr sink = newMemoryStream();
    {
        ACIS::AUXStreamBufWZOut buffer(sink.get());
        if (binary)
        {
            ACIS::AUXStreamOutBinaryWZ out(&buffer, kSplineBenchVersion, 1e-7);
            data.writeTo(out);
        }
        else
        {
            ACIS::AUXStreamOutTextWZ out(&buffer, kSplineBenchVersion, 1e-7);
            data.writeTo(out);
        }
    }
    std::string bytes(std::size_t(sink->size()), '\0');
    sink->rewind();
    if (!bytes.empty()) sink->readBytes(bytes.data(), std::uint32_t(bytes.size()));
    return bytes;
}

template <class Data>
void splineBenchRead(Data& data, const std::string& bytes, bool binary)
{
    // The extra 16 keeps the size above zero even for empty bytes.
    WzMemoryStreamPtr source = newMemoryStream(std::uint32_t(bytes.size()) + 16);
    source->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    source->rewind();
    ACIS::AUXStreamBufWZIn buffer(source.get());
    // The buffer's mode and the reader class chosen below must agree, so both follow from the same
    // flag.
    buffer.setMode(binary ? ACIS::AUXStreamBufWZIn::kBinary : ACIS::AUXStreamBufWZIn::kText);
    if (binary)
    {
        ACIS::AUXStreamInBinaryWZ in(&buffer, kSplineBenchVersion);
        data.readFrom(in);
    }
    else
    {
        ACIS::AUXStreamInTextWZ in(&buffer, kSplineBenchVersion);
        data.readFrom(in);
    }
}

template <class Data>
void splineBenchReadWrite(benchmark::State& state, const std::string& text, bool binary)
{
    Data source;
    // The source is text in either case; only the bytes made from it take the measured format.
    splineBenchRead(source, text, false);
    const std::string bytes = splineBenchWrite(source, binary);
    for (auto _ : state)
    {
        // A new object in each pass keeps one read from building on another. One item is therefore
        // a construction, a read, a write and the destruction.
        Data data;
        splineBenchRead(data, bytes, binary);
        benchmark::DoNotOptimize(splineBenchWrite(data, binary));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AcisSplineSurface100x100Sat(benchmark::State& state)
{
    splineBenchReadWrite<ACIS::BS3_Surface>(state, splineBenchSurfaceText(), false);
}
void BM_AcisSplineSurface100x100Sab(benchmark::State& state)
{
    splineBenchReadWrite<ACIS::BS3_Surface>(state, splineBenchSurfaceText(), true);
}
void BM_AcisSplineCurve1000KnotsSat(benchmark::State& state)
{
    splineBenchReadWrite<ACIS::BS3_Curve>(state, splineBenchCurveText(), false);
}
void BM_AcisSplineCurve1000KnotsSab(benchmark::State& state)
{
    splineBenchReadWrite<ACIS::BS3_Curve>(state, splineBenchCurveText(), true);
}
} // namespace

BENCHMARK(BM_AcisSplineSurface100x100Sat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AcisSplineSurface100x100Sab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AcisSplineCurve1000KnotsSat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AcisSplineCurve1000KnotsSab)->Unit(benchmark::kMillisecond);
