// Drives the geometry simplifier with primitives decoded from bytes, as a
// drawing's polylines, glyph outlines and shells would reach it: a
// lightweight polyline (widths, bulges, thickness, range), a polyDraw shell
// with point kinds, a plain shell and a few curves. Numbers may be anything
// (NaN, infinities, huge); counts and indices come from the bytes.
// Layout of an input:
//   byte 0  bits 0-1: deviation (0, 0.01, 0.5, 10); bit 2: closed polyline;
//           bit 3: raw doubles instead of small grid values; bits 4-7: arc type
//   byte 1  vertex count (low 5 bits)
//   then per vertex x, y, bulge, start width, end width; then thickness,
//   constant width, first index and end index bytes; then a face list of
//   signed bytes (count byte, entries) and one point-kind byte per vertex.
// Checks: every point of a polyline's drawing is finite (its segments made of
// other numbers draw nothing), and so is every point of the shells and curves
// when their input points are; every triangle index lies below its vertex
// count; errors reported as WzError are allowed, anything else aborts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "gi/WzGiPolyline.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "runtime/errors/WzError.h"

namespace
{
[[noreturn]] void fail() { std::abort(); }

struct Input
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool raw = false;
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    double value()
    {
        if (!raw) return double(std::int8_t(byte())) / 4;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= std::uint64_t(byte()) << (8 * i);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
};

bool finite(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

class CheckingDevice : public WzGiGeometrySimplifier
{
public:
    void polylineOut(std::uint32_t n, const WzGePoint3d* p) override
    {
        if (!checkFinite) return;
        for (std::uint32_t i = 0; i < n; ++i)
            if (!finite(p[i])) fail();
    }
    // Off while the caller's own points are not all finite (they pass through).
    bool checkFinite = true;
    void triangleOut(const std::int32_t idx[3], const WzGeVector3d* pNormal) override
    {
        for (int k = 0; k < 3; ++k)
            if (idx[k] < 0 || std::uint32_t(idx[k]) >= vertexCount()) fail();
        WzGiGeometrySimplifier::triangleOut(idx, pNormal);
    }
};

class BytePolyline : public WzGiPolyline
{
public:
    struct Vertex
    {
        WzGePoint2d p;
        double bulge, w0, w1;
    };
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t numVerts() const override { return std::uint32_t(verts.size()); }
    bool isClosed() const override { return closed; }
    WzGeVector3d normal() const override { return WzGeVector3d::kZAxis; }
    double thickness() const override { return thick; }
    double constantWidth() const override { return constant; }
    bool hasWidth() const override { return true; }
    double elevation() const override { return 0; }
    SegType segType(std::uint32_t i) const override
    {
        const std::uint32_t n = numVerts();
        if (i >= n) return kEmpty;
        if (i == n - 1 && !closed) return kPoint;
        if (verts[i].p.isEqualTo(verts[(i + 1) % n].p)) return kCoincident;
        return verts[i].bulge != 0 ? kArc : kLine;
    }
    void getLineSegAt(std::uint32_t i, WzGeLineSeg3d& s) const override
    {
        const WzGePoint2d a = start(i), b = end(i);
        s.set(WzGePoint3d(a.x, a.y, 0), WzGePoint3d(b.x, b.y, 0));
    }
    void getLineSegAt(std::uint32_t i, WzGeLineSeg2d& s) const override { s.set(start(i), end(i)); }
    void getArcSegAt(std::uint32_t i, WzGeCircArc3d& arc) const override
    {
        WzGeCircArc2d a2;
        getArcSegAt(i, a2);
        const WzGePoint2d c = a2.center();
        arc.set(WzGePoint3d(c.x, c.y, 0), WzGeVector3d::kZAxis, a2.radius());
    }
    void getArcSegAt(std::uint32_t i, WzGeCircArc2d& arc) const override
    {
        arc.set(start(i), end(i), verts[i].bulge, false);
    }
    void getPointAt(std::uint32_t i, WzGePoint2d& p) const override { p = verts[i].p; }
    double getBulgeAt(std::uint32_t i) const override { return verts[i].bulge; }
    void getWidthsAt(std::uint32_t i, double& w0, double& w1) const override
    {
        w0 = verts[i].w0;
        w1 = verts[i].w1;
    }
    WzGePoint2d start(std::uint32_t i) const { return verts[i].p; }
    WzGePoint2d end(std::uint32_t i) const { return verts[(i + 1) % verts.size()].p; }

    std::vector<Vertex> verts;
    bool closed = false;
    double thick = 0, constant = 0;
};

template <class F>
void guarded(F&& f)
{
    try
    {
        f();
    }
    catch (const WzError&)
    {
        // Refused input is reported, not drawn.
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in{data, size};
    const std::uint8_t flags = in.byte();
    in.raw = flags & 8;
    const double deviations[] = {0, 0.01, 0.5, 10};
    CheckingDevice device;
    WzArray<double> values;
    for (int i = 0; i < 5; ++i)
        values.append(deviations[flags & 3]);
    device.setDeviation(values);

    BytePolyline pl;
    pl.closed = flags & 4;
    const int n = in.byte() & 31;
    std::vector<WzGePoint3d> points;
    for (int i = 0; i < n; ++i)
    {
        BytePolyline::Vertex v;
        v.p.x = in.value();
        v.p.y = in.value();
        v.bulge = in.value();
        v.w0 = in.value();
        v.w1 = in.value();
        pl.verts.push_back(v);
        points.emplace_back(v.p.x, v.p.y, v.bulge);
    }
    pl.thick = in.value();
    pl.constant = in.value();
    const std::uint32_t from = in.byte() & 31, end = in.byte();
    guarded([&] { device.plineProc(pl, nullptr, from, end); });

    bool allFinite = true;
    for (const WzGePoint3d& p : points)
        allFinite = allFinite && finite(p);
    device.checkFinite = allFinite;
    // A face list over the same points, then their kinds.
    std::vector<std::int32_t> list;
    const int entries = in.byte() & 63;
    for (int i = 0; i < entries; ++i)
        list.push_back(std::int8_t(in.byte()));
    std::vector<std::uint8_t> kinds;
    for (int i = 0; i < n; ++i)
        kinds.push_back(in.byte());
    if (n > 0 && !list.empty())
    {
        guarded([&] {
            device.ttfPolyDrawProc(std::uint32_t(n), points.data(), std::uint32_t(list.size()), list.data(),
                                   kinds.data());
        });
        guarded([&] {
            device.shellProc(std::uint32_t(n), points.data(), std::int32_t(list.size()), list.data());
        });
    }
    if (n >= 3)
    {
        guarded([&] { device.circle3ptProc(points[0], points[1], points[2]); });
        guarded([&] { device.circArc3ptProc(points[0], points[1], points[2], std::int32_t(flags >> 4) - 1); });
        guarded([&] {
            device.circArcProc(points[0], points[1].x, WzGeVector3d::kZAxis, WzGeVector3d(1, 0, 0), points[1].y,
                               std::int32_t(flags >> 4) % 4);
        });
    }
    return 0;
}
