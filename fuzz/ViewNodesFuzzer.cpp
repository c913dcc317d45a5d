// Drives the view nodes with primitives decoded from bytes: a chain of the
// perspective preprocessor, the XY projector, a plane projector and an
// enabled hidden-line remover into a checking sink, and a second remover
// fed directly, whose pieces are checked against the lines it was given.
// Layout of an input:
//   byte 0  bit 0: invert depth; bit 1: collect hidden pieces; bit 2: raw
//           doubles instead of the special values
//   plane of the plane projector: origin (3 values), normal (3 values)
//   then commands until the bytes run out: a byte picks a polyline, a
//   polygon, a circle, an arc, a shell (face lists as given), a mesh, an
//   extruded polyline, a text or a transform of the whole chain's input.
// Checks: while every value read is finite and below 1e12 in size, every
// point that reaches the sink is finite, and every visible piece of the
// second remover lies on one segment of the line it came from. Errors
// reported as WzError are allowed; anything else aborts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzConveyorContext.h"
#include "fuzz/FuzzGeometryBytes.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/hlr/WzGiHLRemoverImpl.h"
#include "gi/perspective/WzGiPerspectivePreprocessorImpl.h"
#include "gi/conveyor/WzGiProjectorImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
[[noreturn]] void failAt(int line)
{
    std::fprintf(stderr, "ViewNodesFuzzer: check at line %d failed\n", line);
    std::abort();
}
#define fail() failAt(__LINE__)

using ViewContext = FuzzConveyorContextOf<DummyContext, WzGiDummySubEntityTraits>;

struct Values
{
    FuzzGeometryBytes bytes;
    bool raw = false;
    bool tame = true;
    double value()
    {
        const double v = raw ? bytes.raw() : bytes.special();
        if (!std::isfinite(v) || std::fabs(v) > 1e12) tame = false;
        return v;
    }
    WzGePoint3d point() { return WzGePoint3d(value(), value(), value()); }
    WzGeVector3d vector() { return WzGeVector3d(value(), value(), value()); }
};

class CheckingSink : public WzGiEmptyGeometry
{
public:
    explicit CheckingSink(const Values& values) : m_values(values) {}
    void check(std::uint32_t n, const WzGePoint3d* p)
    {
        if (!m_values.tame || !p) return;
        for (std::uint32_t i = 0; i < n; ++i)
            if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y) || !std::isfinite(p[i].z)) fail();
    }
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        check(n, p);
    }
    void polygonProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*) override
    {
        check(n, p);
    }
    void shellProc(std::uint32_t n, const WzGePoint3d* p, std::int32_t, const std::int32_t*, const WzGiEdgeData*,
                   const WzGiFaceData*, const WzGiVertexData*) override
    {
        check(n, p);
    }

private:
    const Values& m_values;
};

double segmentDistance(const WzGePoint3d& p, const WzGePoint3d& a, const WzGePoint3d& b)
{
    const WzGeVector3d d = b - a;
    const double len2 = d.dotProduct(d);
    double t = len2 > 0 ? (p - a).dotProduct(d) / len2 : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return (p - (a + d * t)).length();
}

// Faces from shells and meshes: the whole-face fill of the fuzz context.
void fuzzFace(WzGiConveyorGeometry& g, Values& in, std::vector<WzGePoint3d>& pts, std::vector<std::int32_t>& list)
{
    const std::uint32_t n = 3 + in.bytes.byte() % 6;
    pts.clear();
    list.clear();
    for (std::uint32_t i = 0; i < n; ++i)
        pts.push_back(in.point());
    const std::uint32_t entries = 1 + in.bytes.byte() % 12;
    for (std::uint32_t i = 0; i < entries; ++i)
        list.push_back(std::int32_t(std::int8_t(in.bytes.byte())));
    g.shellProc(n, pts.data(), std::int32_t(list.size()), list.data(), nullptr, nullptr, nullptr);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    Values in{FuzzGeometryBytes(data, size)};
    const std::uint8_t mode = in.bytes.byte();
    in.raw = (mode & 4) != 0;

    ViewContext context;
    // Faces are filled in the simplifiers, so shells reach the removers as
    // triangles.
    context.effective.setFillType(1);
    CheckingSink sink(in);
    WzGiConveyorEntryPoint entry, direct;
    auto pPre = WzRxObjectImpl<WzGiPerspectivePreprocessorImpl>::createObject();
    auto pXY = WzRxObjectImpl<WzGiXYProjectorImpl>::createObject();
    auto pPlane = WzRxObjectImpl<WzGiPlaneProjectorImpl>::createObject();
    auto pChainRemover = WzRxObjectImpl<WzGiHLRemoverImpl>::createObject();
    auto pRemover = WzRxObjectImpl<WzGiHLRemoverImpl>::createObject();
    WzArray<double> deviations;
    for (int i = 0; i < 5; ++i)
        deviations.append(0.05);
    pPre->setDeviationValues(deviations);
    pPre->setDrawContext(&context);
    pChainRemover->setDeviationValues(deviations);
    pChainRemover->setDrawContext(&context);
    pRemover->setDeviationValues(deviations);
    pRemover->setDrawContext(&context);
    const WzGePoint3d origin = in.point();
    const WzGeVector3d normal = in.vector();
    pPlane->setPlane(origin, normal);
    pPre->input().addSource(entry);
    pXY->input().addSource(pPre->output());
    pPlane->input().addSource(pXY->output());
    pChainRemover->input().addSource(pPlane->output());
    pChainRemover->output().setDestination(sink);
    pRemover->input().addSource(direct);
    pXY->enable();
    pPlane->enable();
    pChainRemover->enable(true);
    pRemover->enable(true);
    for (WzGiHLRemoverImpl* p : {pChainRemover.get(), pRemover.get()})
    {
        p->setInvertZ((mode & 1) != 0);
        p->setCollectHidden((mode & 2) != 0);
    }

    std::vector<std::pair<WzGePoint3d, WzGePoint3d>> lines;
    std::vector<WzGePoint3d> pts;
    std::vector<std::int32_t> list;
    WzGiConveyorGeometry& g = entry.geometry();
    try
    {
        int commands = 0;
        while (!in.bytes.empty() && ++commands < 64)
        {
            switch (in.bytes.byte() % 9)
            {
            case 0:
            {
                const std::uint32_t n = in.bytes.byte() % 8;
                pts.clear();
                for (std::uint32_t i = 0; i < n; ++i)
                    pts.push_back(in.point());
                const WzGeVector3d nv = in.vector();
                g.polylineProc(n, pts.data(), &nv, nullptr, -1);
                break;
            }
            case 1:
            {
                const std::uint32_t n = in.bytes.byte() % 8;
                pts.clear();
                for (std::uint32_t i = 0; i < n; ++i)
                    pts.push_back(in.point());
                g.polygonProc(n, pts.data(), nullptr, nullptr);
                break;
            }
            case 2:
            {
                const WzGePoint3d c = in.point();
                const double r = in.value();
                const WzGeVector3d nv = in.vector();
                g.circleProc(c, r, nv, nullptr);
                break;
            }
            case 3:
            {
                const WzGePoint3d c = in.point();
                const double r = in.value();
                const WzGeVector3d nv = in.vector(), start = in.vector();
                const double sweep = in.value();
                g.circArcProc(c, r, nv, start, sweep, in.bytes.byte() % 3, nullptr);
                break;
            }
            case 4:
                fuzzFace(g, in, pts, list);
                fuzzFace(direct.geometry(), in, pts, list);
                break;
            case 5:
            {
                pts.clear();
                for (int i = 0; i < 4; ++i)
                    pts.push_back(in.point());
                g.meshProc(2, 2, pts.data(), nullptr, nullptr, nullptr);
                break;
            }
            case 6:
            {
                pts.clear();
                for (int i = 0; i < 3; ++i)
                    pts.push_back(in.point());
                const WzGeVector3d ex = in.vector();
                g.polylineProc(3, pts.data(), nullptr, &ex, -1);
                break;
            }
            case 7:
            {
                // A line of the direct remover, kept for the piece check.
                const WzGePoint3d a = in.point(), b = in.point();
                const WzGePoint3d seg[2] = {a, b};
                direct.geometry().polylineProc(2, seg, nullptr, nullptr, -1);
                lines.emplace_back(a, b);
                break;
            }
            default:
            {
                const WzGePoint3d pos = in.point();
                const WzGeVector3d dir = in.vector();
                g.rowOfDotsProc(in.bytes.byte() % 5, pos, dir);
                break;
            }
            }
        }
        pChainRemover->process();
        pRemover->process();
        // Pieces lie on the segments they came from.
        std::uint32_t count = 0;
        WzGiHlrResultsPtr pResults = pRemover->results(&count);
        if (in.tame && count == lines.size())
        {
            std::size_t i = 0;
            while (const HlrPolylineRecord* pRecord = pResults->next())
            {
                const auto& [a, b] = lines[i++];
                const double scale = 1.0 + (a - WzGePoint3d()).length() + (b - WzGePoint3d()).length();
                for (std::uint32_t k = 0; k < pRecord->visiblePoints.length(); ++k)
                {
                    const WzGePoint3d& p = pRecord->visiblePoints[k];
                    if (!(segmentDistance(p, a, b) <= 1e-6 * scale)) fail();
                }
                if (pRecord->visiblePoints.length() % 2) fail();
            }
        }
    }
    catch (const WzError&)
    {
    }
    pRemover->input().removeSource(direct);
    pChainRemover->input().removeSource(pPlane->output());
    pPlane->input().removeSource(pXY->output());
    pXY->input().removeSource(pPre->output());
    pPre->input().removeSource(entry);
    return 0;
}
