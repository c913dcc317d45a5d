// Drives the orthogonal clipper with a boundary and Z planes from the bytes,
// then polylines, polygons, shells with arbitrary face lists and meshes.
// What reaches the end must lie in the prism (within a small tolerance):
// every polyline and polygon point, every shell vertex a face uses, every
// mesh vertex; lines, rays and circles are checked the same way, and the
// far end of an extrusion too; raster images by the corners of the clip
// boundaries they arrive with, placed in the drawing. Layout: boundary point
// count, flags, planes, with flag 4 a scale and an offset byte (huge, tiny
// and far coordinates), points, then one byte per primitive followed by its
// arguments (missing bytes read as zero).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gi/WzGiImageBGRA32.h"
#include "gi/WzGiModule.h"
#include "gi/WzGiShellData.h"
#include "gi/clip/WzGiOrthoClipper.h"
#include "gi/raster/WzGiRasterImageBGRA32.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
class PrismFuzzReader
{
public:
    PrismFuzzReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // Values on a grid of eighths between -16 and 16, so that vertices and
    // edges often coincide exactly.
    double number() { return m_offset + (int(byte()) - 128) / 8.0 * m_scale; }
    WzGePoint3d point() { return {number(), number(), number()}; }
    // Values scaled by 2^-30 to 2^30 and moved by up to 16 * 2^47.
    void readTransform()
    {
        m_scale = std::ldexp(1.0, int(byte() % 61) - 30);
        const std::uint8_t o = byte();
        m_offset = std::ldexp((int(byte()) - 128) / 8.0, int(o % 48));
    }
    double scale() const { return m_scale; }
    double offset() const { return m_offset; }

private:
    double m_scale = 1;
    double m_offset = 0;
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

class PrismCheckSink : public WzGiEmptyGeometry
{
public:
    std::vector<WzGePoint2d> boundary;
    bool lower = false, upper = false;
    double lowerZ = 0, upperZ = 0;
    double tol = 1e-6;

    void check(const WzGePoint3d& p) const { check(p, tol); }
    void check(const WzGePoint3d& p, double tol) const
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
        if (lower && p.z < lowerZ - tol) std::abort();
        if (upper && p.z > upperZ + tol) std::abort();
        if (boundary.empty()) return;
        bool inside = false;
        const std::size_t n = boundary.size();
        for (std::size_t i = 0; i < n; ++i)
        {
            const WzGePoint2d& a = boundary[i];
            const WzGePoint2d& b = boundary[(i + 1) % n];
            const double ex = b.x - a.x, ey = b.y - a.y, len2 = ex * ex + ey * ey;
            double t = len2 > 0 ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2 : 0.0;
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            if (std::hypot(a.x + t * ex - p.x, a.y + t * ey - p.y) <= tol) return;
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * ex / ey) inside = !inside;
        }
        if (!inside) std::abort();
    }
    // Points and, swept by an extrusion, their far ends.
    void checkSwept(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pExtrusion) const
    {
        for (std::uint32_t i = 0; i < n; ++i)
        {
            check(p[i]);
            if (pExtrusion) check(p[i] + *pExtrusion);
        }
    }
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d* pExtrusion,
                      std::int64_t) override
    {
        checkSwept(n, p, pExtrusion);
    }
    void polygonProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d* pExtrusion) override
    {
        checkSwept(n, p, pExtrusion);
    }
    // Infinite lines and rays leave every boundary and every pair of planes
    // sloped against them; what may remain unbounded is checked at its base
    // and far along.
    void checkUnbounded(const WzGePoint3d& base, const WzGeVector3d& d, bool both) const
    {
        check(base);
        const double len = d.length();
        if (!std::isfinite(len)) std::abort();
        if (len == 0) return;  // passed on as it came: a point
        const WzGeVector3d far = d * (1e6 * (1 + std::fabs(base.x) + std::fabs(base.y) + std::fabs(base.z)) / len);
        check(base + far, tol * 1e6);
        if (both) check(base - far, tol * 1e6);
    }
    void xlineProc(const WzGePoint3d& a, const WzGePoint3d& b) override { checkUnbounded(a, b - a, true); }
    void rayProc(const WzGePoint3d& a, const WzGePoint3d& b) override { checkUnbounded(a, b - a, false); }
    // A curve passed whole lay inside as tessellated: sampled, it may bulge
    // out by the deviation (0.1) or, tessellated coarsely, a part of its radius.
    void circleProc(const WzGePoint3d& c, double r, const WzGeVector3d& normal, const WzGeVector3d*) override
    {
        const WzGeVector3d u = normal.perpVector().normal(), v = normal.normal().crossProduct(u);
        for (int i = 0; i < 64; ++i)
        {
            const double a = i * (6.283185307179586 / 64);
            check(c + u * (r * std::cos(a)) + v * (r * std::sin(a)), tol + 0.2 + 0.1 * r);
        }
    }
    // The boundary's points in the drawing: pixel centres at whole numbers,
    // rows counted down from the top edge.
    void rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                    const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary, std::uint32_t n, bool, double, double,
                    double) override
    {
        if (!pImage) std::abort();
        const double h = pImage->pixelHeight();
        for (std::uint32_t i = 0; i < n; ++i)
            check(origin + u * (pBoundary[i].x + 0.5) + v * (h - 0.5 - pBoundary[i].y));
    }
    void meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* p, const WzGiEdgeData*,
                  const WzGiFaceData*, const WzGiVertexData*) override
    {
        for (std::uint32_t i = 0; i < rows * columns; ++i) check(p[i]);
    }
    void shellProc(std::uint32_t nv, const WzGePoint3d* p, std::int32_t size, const std::int32_t* faces,
                   const WzGiEdgeData*, const WzGiFaceData*, const WzGiVertexData*) override
    {
        // Shells wholly inside (or with the clipper idle) pass as they came,
        // face lists the input's own: only what they name within the
        // vertices is checked.
        for (std::int64_t i = 0; i < size;)
        {
            const std::int64_t m = std::llabs(std::int64_t(faces[i]));
            if (i + 1 + m > size) break;
            for (std::int64_t k = 0; k < m; ++k)
            {
                const std::int32_t v = faces[i + 1 + k];
                if (v >= 0 && std::uint32_t(v) < nv) check(p[v]);
            }
            i += 1 + m;
        }
    }
};

bool startPrismRuntime()
{
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    rxInitialize(&s_services);
    return wzGiModuleEntry() != nullptr;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool s_started = startPrismRuntime();
    if (!s_started) return 0;
    PrismFuzzReader in(data, size);
    // The entry point and sink outlive the clipper, which detaches from them
    // when it goes.
    WzGiConveyorEntryPoint entry;
    PrismCheckSink sink;
    WzRxObjectPtr pObject = WzGiOrthoClipper::desc()->createObject();
    WzGiOrthoClipperPtr pClipper(dynamic_cast<WzGiOrthoClipper*>(pObject.get()));
    if (!pClipper) return 0;
    pClipper->input().addSource(entry);
    pClipper->output().setDestination(sink);
    WzArray<double> devs;
    for (int i = 0; i < 5; ++i) devs.append(0.1);
    pClipper->setDeviationValues(devs);

    const int count = in.byte() % 13;
    const std::uint8_t flags = in.byte();
    sink.lower = flags & 1;
    sink.upper = flags & 2;
    if (flags & 4) in.readTransform();
    sink.lowerZ = in.number();
    sink.upperZ = in.number();
    // Within what the clipper keeps to (relative 1e-9 of the coordinates,
    // a grid of 2^50 steps, and its fixed tolerances: 1e-8 to a plane, 1e-10
    // between points, which geometry smaller than a unit comes down to) with
    // room to spare.
    sink.tol = 1e-6 * in.scale() + 1e-8 * (std::fabs(in.offset()) + 17 * in.scale()) + 1e-7;
    WzArray<WzGePoint2d> boundary;
    for (int i = 0; i < count; ++i) boundary.append(WzGePoint2d(in.number(), in.number()));
    // A prism narrower than the check's tolerance has no inside the check
    // could tell from its edges.
    if (count > 1)
    {
        double minX = boundary[0].x, maxX = minX, minY = boundary[0].y, maxY = minY;
        for (int i = 1; i < count; ++i)
        {
            minX = std::min(minX, boundary[i].x), maxX = std::max(maxX, boundary[i].x);
            minY = std::min(minY, boundary[i].y), maxY = std::max(maxY, boundary[i].y);
        }
        if (std::hypot(maxX - minX, maxY - minY) < 10 * sink.tol) return 0;
    }
    try
    {
        pClipper->setBoundary(boundary, sink.lower, sink.lowerZ, sink.upper, sink.upperZ);
    }
    catch (const WzError&)
    {
        return 0;  // a one-point boundary is refused
    }
    if (count == 2)
    {
        const WzGePoint2d a = boundary[0], b = boundary[1];
        // Two corners from top left to bottom right keep nothing.
        if (b.x > a.x && a.y > b.y) sink.boundary = {a, a, a};
        else sink.boundary = {a, {a.x, b.y}, b, {b.x, a.y}};
    }
    else if (!isValidClipPolygon(boundary))
    {
        // An outline that crosses itself is no clip boundary of the system
        // (the spatial filter entity refuses it): what lies inside it is not
        // defined, so only finiteness and the Z planes are checked.
        sink.boundary.clear();
    }
    else
    {
        sink.boundary.assign(boundary.begin(), boundary.end());
    }
    bool allSame = !sink.boundary.empty();
    for (const WzGePoint2d& p : sink.boundary) allSame = allSame && p.isEqualTo(sink.boundary[0]);
    if (allSame) sink.boundary = {{1e300, 1e300}, {1e300, 1e300}, {1e300, 1e300}};  // nothing may arrive

    WzGiConveyorGeometry& geom = entry.geometry();
    std::vector<WzGePoint3d> pts;
    std::vector<std::int32_t> faces;
    for (int op = 0; op < 16 && !in.empty(); ++op)
    {
        const std::uint8_t kind = in.byte();
        const std::uint32_t n = in.byte() % 24;
        pts.clear();
        for (std::uint32_t i = 0; i < n; ++i) pts.push_back(in.point());
        try
        {
            if (kind >= 0xC0)
            {
                // Lines, rays, circles, extruded polylines and polygons,
                // and points that are not numbers.
                const WzGePoint3d a = pts.empty() ? in.point() : pts[0];
                const WzGePoint3d b = pts.size() < 2 ? in.point() : pts[1];
                const WzGeVector3d d = b - a;
                switch (kind % 8)
                {
                case 0: geom.xlineProc(a, b); break;
                case 1: geom.rayProc(a, b); break;
                case 2: geom.xlineDirProc(a, d); break;
                case 3: geom.rayDirProc(a, d); break;
                case 4:
                    if (!d.isZeroLength()) geom.circleProc(a, (1 + n) * in.scale(), d, nullptr);
                    break;
                case 5: geom.polylineProc(n, pts.data(), nullptr, &d, std::int64_t(n) - 1); break;
                case 6: geom.polygonProc(n, pts.data(), nullptr, &d); break;
                default:
                    // Without a prism the clipper is out of the chain and
                    // passes everything as it came.
                    if (count == 0 && !sink.lower && !sink.upper) break;
                    if (n)
                    {
                        const double nan = std::nan("");
                        (n % 3 == 0 ? pts[n / 2].x : n % 3 == 1 ? pts[n / 2].y : pts[n / 2].z) = nan;
                        if (n & 1) geom.polylineProc(n, pts.data(), nullptr, nullptr, -1);
                        else geom.polygonProc(n, pts.data(), nullptr, nullptr);
                    }
                    else
                    {
                        geom.xlineProc(a, WzGePoint3d(b.x, std::nan(""), b.z));
                    }
                    break;
                }
                continue;
            }
            if (kind >= 0xA0 && kind < 0xB0)
            {
                // A raster image: a frame from three points, a size, and a
                // clip boundary (none, two corners, the points, or one with a
                // point that is not a number) in pixels around the image.
                const WzGePoint3d origin = in.point();
                const WzGeVector3d u = in.point() - origin, v = in.point() - origin;
                const std::uint32_t w = in.byte() % 40, h = in.byte() % 40;
                const WzGiImageBGRA32 block(w, h, nullptr);
                const WzGiRasterImagePtr pImage = WzGiRasterImageBGRA32::create(&block);
                std::vector<WzGePoint2d> boundary;
                for (const WzGePoint3d& p : pts)
                {
                    const double gx = (p.x - in.offset()) / in.scale() + 16, gy = (p.y - in.offset()) / in.scale() + 16;
                    boundary.emplace_back(gx * w / 32 - 0.5, gy * h / 32 - 0.5);
                }
                const std::uint32_t shape = kind % 4;
                if (shape == 0) boundary.clear();
                if (shape == 1 && boundary.size() > 2) boundary.resize(2);
                if (shape == 3 && !boundary.empty())
                {
                    if (count == 0 && !sink.lower && !sink.upper) continue;
                    boundary[boundary.size() / 2].y = std::nan("");
                }
                geom.rasterProc(origin, u, v, pImage.get(), boundary.empty() ? nullptr : boundary.data(),
                                std::uint32_t(boundary.size()), kind & 4, 50, 50, 0);
                continue;
            }
            switch (kind % 4)
            {
            case 0: geom.polylineProc(n, pts.data(), nullptr, nullptr, -1); break;
            case 1: geom.polygonProc(n, pts.data(), nullptr, nullptr); break;
            case 2:
            {
                faces.clear();
                const int entries = in.byte() % 40;
                for (int i = 0; i < entries; ++i) faces.push_back(std::int32_t(std::int8_t(in.byte())) % 8);
                geom.shellProc(n, pts.data(), std::int32_t(faces.size()), faces.data(), nullptr, nullptr, nullptr);
                break;
            }
            default:
            {
                const std::uint32_t rows = 2 + (n % 3), columns = n ? 2 + (n / 3) % 3 : 2;
                while (pts.size() < rows * columns) pts.push_back(in.point());
                geom.meshProc(rows, columns, pts.data(), nullptr, nullptr, nullptr);
            }
            }
        }
        catch (const WzError&)
        {
            // Reported input errors are allowed; nothing may crash or lie outside.
        }
    }
    return 0;
}
