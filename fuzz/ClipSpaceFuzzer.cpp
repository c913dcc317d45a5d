// Drives the clip space with plane shapes decoded from bytes and clips
// polylines, lines, rays, arcs and polygons (with holes) through them.
// Layout of an input:
//   byte 0  bits 0-2: plane count - 1 (1 to 8); bit 3: raw doubles instead of
//           small grid values; bit 4: log every call into a memory stream;
//           bit 5: sections enabled
//   per plane: origin (3 values), normal (3 values), tolerance mode byte
//   then commands until the bytes run out: a byte picks polyline, line, ray,
//   arc or polygon, followed by its counts and values.
// Checks: every kept piece of a polyline, line, ray or arc and every vertex of
// a kept polygon lies on the kept side of every plane (within a tolerance
// scaled by the coordinates), when no input value exceeds 1e12; no pooled record is
// left referenced once the results are released. Errors reported as WzError
// are allowed; anything else aborts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/clip/HvClipPositions.h"
#include "geometry/clip/HvClipSpace.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "runtime/WzError.h"
#include "runtime/WzStreamBuf.h"

namespace
{
using namespace HvClip;

[[noreturn]] void fail()
{
    std::abort();
}

struct Input
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool raw = false;
    bool more() const { return pos < size; }
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    double value()
    {
        if (!raw) return double(std::int8_t(byte())) / 4;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= std::uint64_t(byte()) << (8 * i);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    WzGePoint3d point()
    {
        const double x = value(), y = value(), z = value();
        return WzGePoint3d(x, y, z);
    }
};

// Values whose products with a plane's values stay far from overflowing: the
// kept-side check is made only for such inputs (the clipping runs for all).
bool finite(const WzGePoint3d& p)
{
    return std::fabs(p.x) <= 1e12 && std::fabs(p.y) <= 1e12 && std::fabs(p.z) <= 1e12;
}

struct Checker
{
    std::vector<ClipPlaneRecord> planes;
    std::vector<double> tolerances;
    bool finiteInput = true;
    // The kept side within rounding: relative to the sizes involved.
    void expectKept(const WzGePoint3d& p) const
    {
        if (!finiteInput || !finite(p)) return;
        for (std::size_t k = 0; k < planes.size(); ++k)
        {
            const ClipPlaneRecord& pl = planes[k];
            const double scale = std::fabs(pl.normal.x * p.x) + std::fabs(pl.normal.y * p.y) +
                                 std::fabs(pl.normal.z * p.z) + std::fabs(pl.d) + 1.0;
            if (pl.value(p) < -1e-7 * scale - tolerances[k]) fail();
        }
    }
};

void runCommands(Input& in, ClipSpace& space, Checker& check)
{
    for (int steps = 0; in.more() && steps < 64; ++steps)
    {
        const std::uint8_t op = in.byte() % 5;
        ClipIntervalList list;
        switch (op)
        {
        case 0:  // polyline
        {
            std::vector<WzGePoint3d> pts(2 + in.byte() % 12);
            for (WzGePoint3d& p : pts)
            {
                p = in.point();
                if (!finite(p)) check.finiteInput = false;
            }
            space.clipPolyline(std::uint32_t(pts.size() - 1), pts.data(), list);
            for (ClipInterval* i = list.pFirst; i; i = i->m_pNext)
            {
                if (!i->pStart || !i->pEnd) fail();
                if (i->pStart->segment < 0 || i->pEnd->segment >= int(pts.size() - 1)) fail();
                if (isPositionBefore(*i->pEnd, *i->pStart)) fail();
                for (const ClipParam* p : {i->pStart, i->pEnd})
                    check.expectKept(pointOnPolyline(pts.data(), p->segment, p->t));
            }
            break;
        }
        case 1:  // infinite line
        case 2:  // ray
        {
            const WzGePoint3d p = in.point();
            const WzGePoint3d q = in.point();
            if (!finite(p) || !finite(q)) check.finiteInput = false;
            const WzGeVector3d d = q - p;
            if (op == 1) space.clipXLine(p, d, list);
            else space.clipRay(p, d, list);
            for (ClipInterval* i = list.pFirst; i; i = i->m_pNext)
            {
                if (op == 2 && !i->pStart) fail();
                // Bounded ends lie on the kept side; unbounded lines were
                // parallel to the planes that did not bound them.
                if (i->pStart && std::fabs(i->pStart->t) < 1e6) check.expectKept(pointOnLine(p, d, i->pStart->t));
                if (i->pEnd && std::fabs(i->pEnd->t) < 1e6) check.expectKept(pointOnLine(p, d, i->pEnd->t));
            }
            break;
        }
        case 3:  // arc
        {
            const WzGePoint3d c = in.point();
            WzGeVector3d n(in.value(), in.value(), in.value());
            const double r = std::fabs(in.value()) + 0.25;
            const double a0 = in.value(), span = std::fabs(in.value()) + 0.1;
            if (!finite(c) || !std::isfinite(r) || !std::isfinite(a0) || !std::isfinite(span) || span > 6.28 ||
                !(n.length() > 1e-3) || !std::isfinite(n.length()) || r > 1e6 || std::fabs(a0) > 1e3)
                break;
            n /= n.length();
            const WzGeCircArc3d arc(c, n, n.perpVector(), r, a0, a0 + span);
            space.clipCurve(&arc, (in.byte() & 1) != 0, list);
            for (ClipInterval* i = list.pFirst; i; i = i->m_pNext)
            {
                if (!i->pStart || !i->pEnd) fail();
                check.expectKept(arc.evalPoint((i->pStart->t + i->pEnd->t) / 2));
            }
            break;
        }
        default:  // polygon with holes
        {
            ClipChainList chains;
            const int nLoops = 1 + in.byte() % 3;
            for (int l = 0; l < nLoops; ++l)
            {
                ClipChain* c = space.newChain();
                const int nv = 3 + in.byte() % 8;
                for (int k = 0; k < nv; ++k)
                {
                    WzGePoint3d p = in.point();
                    p.z = 0;  // a planar polygon
                    if (!finite(p)) check.finiteInput = false;
                    c->appendVertex(space.newVertex(p));
                }
                if (l > 0) c->flags |= ClipChain::kHole;
                chains.append(c);
            }
            space.clipPolygons(chains);
            for (ClipChain* c = chains.pFirst; c; c = c->m_pNext)
                for (ClipVertex* v = c->pFirst; v; v = v->m_pNext) check.expectKept(v->point);
            chains.releaseAll();
            break;
        }
        }
        list.releaseAll();
        if (space.hasLiveRecords()) fail();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    Input in{data, size};
    const std::uint8_t head = in.byte();
    in.raw = (head & 8) != 0;
    WzMemoryStreamPtr log = (head & 16) ? newMemoryStream(4096) : WzMemoryStreamPtr();
    try
    {
        ClipSpace space;
        if (log) space.startLogging(log.get());
        space.setSectionsEnabled((head & 32) != 0);
        Checker check;
        std::vector<ClipPlane*> planes;
        const int nPlanes = 1 + (head & 7);
        for (int i = 0; i < nPlanes; ++i)
        {
            const WzGePoint3d o = in.point();
            const WzGeVector3d n(in.value(), in.value(), in.value());
            const ClipPlaneRecord rec{o, n, -(n.x * o.x + n.y * o.y + n.z * o.z)};
            const std::uint8_t mode = in.byte();
            const ToleranceOverride tol{(mode >> 2) * 1e-9, mode & 3};
            ClipPlane* p = space.createPlane(rec, (mode & 0x80) != 0, &tol, nullptr);
            space.addShape(p);
            planes.push_back(p);
            if (!finite(o) || !finite(WzGePoint3d(n.x, n.y, n.z)) || !std::isfinite(p->tolerance()))
                check.finiteInput = false;
            check.planes.push_back(rec);
            // The shape's own tolerance widens what counts as kept.
            check.tolerances.push_back(p->tolerance());
        }
        runCommands(in, space, check);
        space.finishSections(true, nullptr, nullptr, true, true, true);
        for (ClipPlane* p : planes) space.removeShape(p, true);
        space.clear();
    }
    catch (const WzError&)
    {
    }
    return 0;
}
