// Drives the extended ortho clipper with up to three stages from the bytes
// (loops with holes and rules, inverted loops, front and back planes, free
// planes, matrices) and then primitives (polylines, polygons, extruded ones,
// shells with arbitrary face lists, meshes, point sets, rows of dots, lines
// and rays, images; faces planar). Every point that reaches the end must lie
// on the kept side of every shape (the shapes' own point tests, allowing a
// small distance). Layout: stage
// count, per stage a kind byte and its arguments, then one byte per
// primitive followed by its arguments (missing bytes read as zero).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/clip/HvClipSpace.h"
#include "gi/WzGiImageBGRA32.h"
#include "gi/WzGiShellData.h"
#include "gi/clip/WzGiOrthoClipperExImpl.h"
#include "gi/raster/WzGiRasterImageBGRA32.h"
#include "runtime/errors/WzError.h"
#include "gi/WzGiModule.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
class ExFuzzReader
{
public:
    ExFuzzReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // A grid of eighths between -16 and 16, so vertices and edges often coincide.
    double number() { return (int(byte()) - 128) / 8.0; }
    WzGePoint3d point() { return {number(), number(), number()}; }
    WzGePoint2d point2() { return {number(), number()}; }
    // A point of the plane z = a x + b y + c last read (faces are planar:
    // clipping a twisted face by a prism has no one answer).
    void readPlane()
    {
        m_a = (int(byte()) - 128) / 64.0;
        m_b = (int(byte()) - 128) / 64.0;
        m_c = number();
    }
    WzGePoint3d planarPoint()
    {
        const double x = number(), y = number();
        return {x, y, m_a * x + m_b * y + m_c};
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    double m_a = 0, m_b = 0, m_c = 0;
};

class ExCheckSink : public WzGiEmptyGeometry
{
public:
    WzGiOrthoClipperExImpl* pNode = nullptr;
    // Every shape of the space keeps some point within d of p (stages that
    // only touch keep nothing but their common boundary, which the shapes'
    // point tests each count on their own side).
    // The vertices of the stage loops pushed without a matrix: a cut at one
    // of them may meet a wedge of the region too thin for the probes below.
    std::vector<WzGePoint2d> loopVertices;
    std::vector<WzGePoint3d> nearVertices;
    void check(const WzGePoint3d& p)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
        for (const WzGePoint2d& v : loopVertices)
            if (v.x == p.x && v.y == p.y) return;
        const double d = 1e-6 * (1 + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z));
        // A cut next to a stage vertex whose wedge is too thin for the ring
        // of probes: the vertex itself is a probe.
        nearVertices.clear();
        for (const WzGePoint2d& v : loopVertices)
            if (std::hypot(v.x - p.x, v.y - p.y) <= d) nearVertices.emplace_back(v.x, v.y, p.z);
        for (HvClip::ClipShape* s = pNode->clipSpace().firstShape(); s; s = s->next())
        {
            // The point, then a ring of probes (a wedge of the region at a
            // boundary vertex or crossing can be narrower than 45 degrees).
            bool kept = s->checkPoint(p);
            for (std::size_t k = 0; k < nearVertices.size() && !kept; ++k) kept = s->checkPoint(nearVertices[k]);
            // Where two stage edges cross at a few degrees (a loop crossing
            // itself), the kept wedge passes between these probes: a fine
            // ring follows for the few points the coarse one misses.
            for (int steps : {64, 4096})
                for (int k = 0; k < steps && !kept; ++k)
                {
                    const double a = k * (2 * M_PI / steps);
                    for (int dz = -1; dz <= 1 && !kept; ++dz)
                        kept = s->checkPoint(WzGePoint3d(p.x + d * std::cos(a), p.y + d * std::sin(a), p.z + dz * d));
                }
            if (kept) continue;
            if (std::getenv("CLIPEX_FUZZ_DEBUG"))
                std::fprintf(stderr, "outside: %.17g %.17g %.17g of a %s\n", p.x, p.y, p.z,
                             dynamic_cast<HvClip::ClipPlane*>(s) ? "plane" : "polygon");
            std::abort();
        }
    }
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        for (std::uint32_t i = 0; i < n; ++i) check(p[i]);
    }
    void polygonProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*) override
    {
        for (std::uint32_t i = 0; i < n; ++i) check(p[i]);
    }
    void shellProc(std::uint32_t nv, const WzGePoint3d* pv, std::int32_t size, const std::int32_t* pFaces,
                   const WzGiEdgeData*, const WzGiFaceData*, const WzGiVertexData*) override
    {
        for (std::int32_t i = 0; i < size;)
        {
            const std::int32_t n = std::abs(pFaces[i]);
            for (std::int32_t k = 1; k <= n && i + k < size; ++k)
            {
                const std::int32_t v = pFaces[i + k];
                if (v < 0 || std::uint32_t(v) >= nv)
                {
                    // Only a node that stands aside hands a bad face list on.
                    if (pNode->flags() & WzGiOrthoClipperExImpl::kRouteThrough) std::abort();
                    continue;
                }
                check(pv[v]);
            }
            i += n + 1;
        }
    }
    void polypointProc(std::uint32_t n, const WzGePoint3d* p, const WzCmEntityColor*, const std::uint32_t*,
                       const WzGeVector3d*, const WzGeVector3d*, const std::int64_t*, std::int32_t) override
    {
        for (std::uint32_t i = 0; i < n; ++i) check(p[i]);
    }
    void rowOfDotsProc(std::uint32_t n, const WzGePoint3d& start, const WzGeVector3d& step) override
    {
        check(start);
        check(start + step * double(n - 1));
    }
};

void pushStage(WzGiOrthoClipperExImpl& node, ExFuzzReader& in, std::vector<WzGePoint2d>& loopVertices)
{
    const std::uint8_t kind = in.byte();
    WzGeMatrix3d xfm;
    const bool withMatrix = (kind & 0x80) != 0;
    if (withMatrix)
    {
        const double a = in.byte() / 40.0, s = (in.byte() % 16) / 4.0;
        xfm = WzGeMatrix3d::rotation(a, WzGeVector3d(0, 0, 1));
        WzGeMatrix3d sc;
        sc.setToScaling(s);
        xfm = xfm * sc;
    }
    WzGiClipPlaneDef planes[3];
    std::uint32_t nPlanes = in.byte() % 4;
    for (std::uint32_t i = 0; i < nPlanes; ++i)
    {
        planes[i].origin = in.point();
        planes[i].normal = WzGeVector3d(in.number(), in.number(), in.number());
        planes[i].kind = in.byte() % 3;
    }
    const std::uint32_t nLoops = in.byte() % 4;
    std::vector<std::int32_t> counts;
    std::vector<WzGePoint2d> points;
    for (std::uint32_t i = 0; i < nLoops; ++i)
    {
        const int n = in.byte() % 9;
        counts.push_back((in.byte() & 1) ? -n : n);
        for (int k = 0; k < n; ++k) points.push_back(in.point2());
    }
    // Now and then counts that do not add up: refused with 5.
    if ((kind & 0x40) && !counts.empty()) counts[0] += 1;
    const bool inverted = (kind & 1) != 0;
    const int rule = (kind >> 1) % 7;
    if (!withMatrix) loopVertices.insert(loopVertices.end(), points.begin(), points.end());
    if (std::getenv("CLIPEX_FUZZ_DEBUG"))
    {
        std::fprintf(stderr, "stage kind %d rule %d inverted %d matrix %d planes %u\n", kind, (kind >> 1) % 7, kind & 1,
                     withMatrix ? 1 : 0, nPlanes);
        for (std::uint32_t i = 0; i < nPlanes; ++i)
            std::fprintf(stderr, "  plane %g %g %g n %g %g %g kind %d\n", planes[i].origin.x, planes[i].origin.y,
                         planes[i].origin.z, planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].kind);
        std::size_t at = 0;
        for (std::int32_t c : counts)
        {
            std::fprintf(stderr, "  loop %d:", c);
            for (int k = 0; k < std::abs(c) && at < points.size(); ++k, ++at)
                std::fprintf(stderr, " (%g %g)", points[at].x, points[at].y);
            std::fprintf(stderr, "\n");
        }
    }
    try
    {
        node.pushPolygons(std::uint32_t(counts.size()), counts.data(), std::uint32_t(points.size()), points.data(),
                          inverted, rule, withMatrix ? &xfm : nullptr, nPlanes, planes, false);
    }
    catch (const WzError& e)
    {
        if (e.code() != eInvalidInput) throw;
    }
}

void sendPrimitive(WzGiConveyorGeometry& g, ExFuzzReader& in, const WzGiRasterImage* pImage)
{
    const std::uint8_t op = in.byte() % 12;
    std::vector<WzGePoint3d> pts;
    const std::uint32_t n = in.byte() % 12;
    switch (op)
    {
    case 0:
    case 1:
    {
        in.readPlane();
        for (std::uint32_t i = 0; i < n; ++i) pts.push_back(op == 1 ? in.planarPoint() : in.point());
        const WzGeVector3d e(in.number(), in.number(), in.number());
        if (op == 0) g.polylineProc(n, pts.data(), nullptr, (in.byte() & 1) ? &e : nullptr, in.byte() - 1);
        else g.polygonProc(n, pts.data(), nullptr, (in.byte() & 1) ? &e : nullptr);
        break;
    }
    case 2:
    {
        in.readPlane();
        for (std::uint32_t i = 0; i < n; ++i) pts.push_back(in.planarPoint());
        std::vector<std::int32_t> faces;
        const std::uint32_t entries = in.byte() % 24;
        for (std::uint32_t i = 0; i < entries; ++i) faces.push_back(std::int32_t(in.byte() % 16) - 4);
        std::vector<std::uint8_t> vis(64, 1);
        WzGiEdgeData edges;
        edges.setVisibility(vis.data());
        if (!faces.empty())
            g.shellProc(n, pts.data(), std::int32_t(faces.size()), faces.data(), (in.byte() & 1) ? &edges : nullptr,
                        nullptr, nullptr);
        break;
    }
    case 3:
    {
        const std::uint32_t r = 1 + in.byte() % 4, c = 1 + in.byte() % 4;
        in.readPlane();
        for (std::uint32_t i = 0; i < r * c; ++i) pts.push_back(in.planarPoint());
        if (std::getenv("CLIPEX_FUZZ_DEBUG"))
        {
            std::fprintf(stderr, "mesh %u x %u:", r, c);
            for (const WzGePoint3d& q : pts) std::fprintf(stderr, " (%g %g %g)", q.x, q.y, q.z);
            std::fprintf(stderr, "\n");
        }
        g.meshProc(r, c, pts.data(), nullptr, nullptr, nullptr);
        break;
    }
    case 4:
    {
        for (std::uint32_t i = 0; i < n; ++i) pts.push_back(in.point());
        g.polypointProc(n, pts.data(), nullptr, nullptr, nullptr, nullptr, nullptr, 1);
        break;
    }
    case 5:
    {
        const WzGePoint3d s = in.point();
        const WzGeVector3d step(in.number(), in.number(), in.number());
        g.rowOfDotsProc(std::uint32_t(in.byte()) << (in.byte() % 24), s, step);
        break;
    }
    case 6:
    {
        const WzGePoint3d a = in.point(), b = in.point();
        if (std::getenv("CLIPEX_FUZZ_DEBUG"))
            std::fprintf(stderr, "xline %g %g %g -> %g %g %g\n", a.x, a.y, a.z, b.x, b.y, b.z);
        g.xlineProc(a, b);
        break;
    }
    case 7: g.rayProc(in.point(), in.point()); break;
    case 8: g.xlineDirProc(in.point(), WzGeVector3d(in.number(), in.number(), in.number())); break;
    case 9:
    {
        const WzGePoint3d o = in.point();
        const WzGeVector3d u(in.number(), in.number(), 0), v(in.number(), in.number(), 0);
        std::vector<WzGePoint2d> b;
        for (std::uint32_t i = 0; i < n % 6; ++i) b.push_back(in.point2());
        g.rasterProc(o, u, v, pImage, b.data(), std::uint32_t(b.size()), false, 50, 50, 0);
        break;
    }
    case 10: g.circleProc(in.point(), std::fabs(in.number()), WzGeVector3d(0, 0, 1), nullptr); break;
    default:
    {
        const WzGePoint3d base = in.point();
        g.rayDirProc(base, WzGeVector3d(in.number(), in.number(), in.number()));
        break;
    }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool s_started = [] {
        static WzStaticRxObject<RxSystemServicesImpl> s_services;
        rxInitialize(&s_services);
        return wzGiModuleEntry() != nullptr;
    }();
    if (!s_started) return 0;
    ExFuzzReader in(data, size);
    WzStaticRxObject<WzGiOrthoClipperExImpl> node;
    ExCheckSink sink;
    sink.pNode = &node;
    node.output().setDestination(sink);
    WzArray<double> devs;
    for (int i = 0; i < 5; ++i) devs.append(0.05);
    node.setDeviationValues(devs);
    node.setAnalyticCurves((in.byte() & 1) != 0);
    const WzGiImageBGRA32 block(8, 6, nullptr);
    const WzGiRasterImagePtr pImage = WzGiRasterImageBGRA32::create(&block);
    const int stages = 1 + in.byte() % 3;
    try
    {
        for (int i = 0; i < stages; ++i) pushStage(node, in, sink.loopVertices);
        for (int k = 0; k < 32 && !in.empty(); ++k) sendPrimitive(node.conveyorTarget(), in, pImage.get());
    }
    catch (const WzError&)
    {
        // Degenerate geometry reported by the geometry library is a clear
        // error, not a fault.
    }
    node.clearClipStages(true);
    return 0;
}
