// Drives the orthogonal clipper with a boundary and Z planes from the bytes,
// then polylines, polygons, shells with arbitrary face lists and meshes.
// What reaches the end must lie in the prism (within a small tolerance):
// every polyline and polygon point, every shell vertex a face uses, every
// mesh vertex. Layout: boundary point count, flags, planes, points, then one
// byte per primitive followed by its arguments (missing bytes read as zero).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/gi/WzGiModule.h"
#include "graphics/gi/WzGiShellData.h"
#include "graphics/gi/clip/WzGiOrthoClipper.h"
#include "runtime/WzError.h"
#include "runtime/WzFileStreams.h"
#include "runtime/WzRxInit.h"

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
    double number() { return (int(byte()) - 128) / 8.0; }
    WzGePoint3d point() { return {number(), number(), number()}; }

private:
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

    void check(const WzGePoint3d& p) const
    {
        const double tol = 1e-6;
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
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        for (std::uint32_t i = 0; i < n; ++i) check(p[i]);
    }
    void polygonProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*) override
    {
        for (std::uint32_t i = 0; i < n; ++i) check(p[i]);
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
    sink.lowerZ = in.number();
    sink.upperZ = in.number();
    WzArray<WzGePoint2d> boundary;
    for (int i = 0; i < count; ++i) boundary.append(WzGePoint2d(in.number(), in.number()));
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
    if (allSame) sink.boundary = {{1e9, 1e9}, {1e9 + 1, 1e9}, {1e9, 1e9 + 1}};  // nothing may arrive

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
