// Builds NURBS surfaces from arbitrary definitions (degrees, counts, knots,
// points, weights, property words, tolerance) or from Hermite grids, and runs
// every query on them, so that SISL is driven only through the checks in front
// of it. Layout of an input:
//   byte 0  flags: bit 0 rational, bit 1 raw knots, bit 2 raw points, bit 3
//           errors throw (else the handler returns), bit 4 Hermite grid (its
//           sizes, parameters and grid data follow instead), bits 5-6 knot
//           count rule (exact, one short, one long, any), bit 7 a closed net
//           (first and last rows equal)
//   byte 1  degrees: low nibble U (1 + n % 5), high nibble V; 0xFF gives 0 and 64
//   byte 2  counts: low nibble numU source, high nibble numV source (0 .. 7
//           beyond the order; 15 gives a count that does not fit)
//   then the knots, the points and the weights (raw: 8-byte doubles, else one
//   byte each, decoded below), and then operations: one byte each, followed by
//   the bytes their arguments take.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "fuzz/FuzzGeometryBytes.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGeNurbSurfaceImpl.h"
#include "geometry/surfaces/WzGeNurbSurfaceOffset.h"
#include "geometry/surfaces/WzGePointOnSurface.h"
#include "geometry/surfaces/WzGeSurfaceClosure.h"
#include "geometry/surfaces/WzGeSurfaceFootPoint.h"
#include "runtime/errors/WzError.h"

namespace
{
using SurfaceReader = FuzzGeometryBytes;

void returningSurfaceHandler(WzResult) {}

void readKnots(SurfaceReader& in, WzGeKnotVector& knots, int count, bool rawKnots)
{
    double t = 0.0;
    for (int i = 0; i < count; ++i)
    {
        if (rawKnots)
            t = in.raw();
        else
        {
            const std::uint8_t b = in.byte();
            if (b < 0x40)
                ;
            else if (b < 0x50)
                t += 1e-7;
            else if (b < 0x58)
                t += 1e-13;
            else if (b < 0x5A)
                t -= 0.5;
            else
                t += (b - 0x59) / 32.0;
        }
        knots.append(t);
    }
}

WzGePoint2d fuzzParam(SurfaceReader& in, const WzGeInterval& u, const WzGeInterval& v)
{
    const std::uint8_t b = in.byte();
    if (b == 0xFF)
        return WzGePoint2d(in.special(), in.special());
    auto along = [&](const WzGeInterval& r, int k) {
        const double lo = r.isBounded() ? r.lowerBound() : 0.0, hi = r.isBounded() ? r.upperBound() : 1.0;
        return lo + (hi - lo) * (k - 2) / 12.0;
    };
    return WzGePoint2d(along(u, b & 15), along(v, b >> 4));
}

WzGePoint3d fuzzPoint(SurfaceReader& in) { return WzGePoint3d(in.special(), in.special(), in.special()); }

void buildFromDefinition(WzGeNurbSurface& s, SurfaceReader& in, std::uint8_t flags)
{
    const std::uint8_t degrees = in.byte();
    const int degreeU = degrees == 0xFF ? 0 : 1 + (degrees & 15) % 5;
    const int degreeV = degrees == 0xFF ? 64 : 1 + (degrees >> 4) % 5;
    const std::uint8_t counts = in.byte();
    const int pu = degreeU > 0 && degreeU < 8 ? degreeU : 3, pv = degreeV > 0 && degreeV < 8 ? degreeV : 3;
    const int numU = (counts & 15) == 15 ? 1 << 16 : pu + 1 + (counts & 15) % 8;
    const int numV = (counts >> 4) == 15 ? -2 : pv + 1 + (counts >> 4) % 8;
    const bool rational = flags & 1, rawKnots = flags & 2, rawPoints = flags & 4, closed = flags & 128;
    const int rule = (flags >> 5) & 3;
    const int realU = numU > 32 ? 8 : numU, realV = numV < 0 ? 4 : numV;
    auto knotCount = [&](int n, int p) {
        switch (rule)
        {
        case 1: return n + p;
        case 2: return n + p + 2;
        case 3: return static_cast<int>(in.byte() % 40);
        default: return n + p + 1;
        }
    };
    WzGeKnotVector ku(1e-9), kv(1e-9);
    readKnots(in, ku, knotCount(realU, pu), rawKnots);
    readKnots(in, kv, knotCount(realV, pv), rawKnots);
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    for (int i = 0; i < realU; ++i)
        for (int j = 0; j < realV; ++j)
        {
            if (closed && i == realU - 1)
                points.append(points[static_cast<std::uint32_t>(j)]);
            else if (rawPoints)
                points.append(WzGePoint3d(in.raw(), in.raw(), in.raw()));
            else
                points.append(fuzzPoint(in));
            if (rational)
                weights.append(rawPoints ? in.raw() : 0.25 + in.byte() / 64.0);
        }
    const WzGeTolerance tol(1e-10, (in.byte() & 1) ? 1e-10 : in.special());
    s.set(degreeU, degreeV, 0, 0, numU, numV, points, weights, ku, kv, tol);
}

void buildFromHermite(WzGeNurbSurface& s, SurfaceReader& in)
{
    const int nU = 1 + in.byte() % 5, nV = 1 + in.byte() % 5;
    WzArray<double> u, v;
    double t = 0.0;
    for (int i = 0; i < nU; ++i)
        u.append(t += in.special());
    t = 0.0;
    for (int j = 0; j < nV; ++j)
        v.append(t += in.special());
    WzArray<WzGePoint3d> points;
    WzArray<WzGeVector3d> du, dv, twist;
    const int count = nU * nV - (in.byte() == 0 ? 1 : 0);
    for (int k = 0; k < count; ++k)
    {
        points.append(fuzzPoint(in));
        du.append(fuzzPoint(in) - WzGePoint3d::kOrigin);
        dv.append(fuzzPoint(in) - WzGePoint3d::kOrigin);
        twist.append(fuzzPoint(in) - WzGePoint3d::kOrigin);
    }
    s.setBicubicHermite(points, du, dv, twist, u, v);
}

void runSurface(WzGeNurbSurface& s, SurfaceReader& in)
{
    const WzGeNurbSurfaceImpl& impl = s.nurbImpl();
    for (int step = 0; step < 16 && !in.empty(); ++step)
    {
        WzGeInterval u, v;
        s.getEnvelope(u, v);
        switch (in.byte() % 20)
        {
        case 0: s.evalPoint(fuzzParam(in, u, v)); break;
        case 1:
        {
            WzArray<WzGeVector3d> d;
            WzGeVector3d n;
            s.evalPoint(fuzzParam(in, u, v), in.byte() % 20 - 1, d, n);
            break;
        }
        case 2: s.paramOf(fuzzPoint(in), WzGeTolerance(1e-10, in.special())); break;
        case 3: s.closestParamTo(fuzzPoint(in), WzGeTolerance(1e-10, in.special())); break;
        case 4: s.closestPointTo(fuzzPoint(in)); break;
        case 5:
        {
            WzGePoint3d p;
            s.project(fuzzPoint(in), p, WzGeTolerance(1e-10, in.special()));
            break;
        }
        case 6:
        {
            WzGeSurfaceFootPoint foot(impl, fuzzParam(in, u, v));
            const WzGePoint3d p = fuzzPoint(in);
            if (!foot.refineNewton(p))
                foot.refineDamped(p);
            break;
        }
        case 7:
        {
            WzGeNurbCurve3d c;
            s.getIsoCurveAtU(fuzzParam(in, u, v).x, c);
            break;
        }
        case 8:
        {
            WzGeNurbCurve3d c;
            s.getIsoCurveAtV(fuzzParam(in, u, v).y, c);
            break;
        }
        case 9:
        {
            std::int32_t a = 0, b = 0;
            geSurfaceClosureFlags(s, a, b, WzGeTolerance(in.special(), in.special()));
            break;
        }
        case 10: offsetNurbSurfaceControlNet(s, in.special()); break;
        case 11:
        {
            int du = 0, dv = 0, nu = 0, nv = 0;
            std::int32_t pu = 0, pv = 0;
            WzArray<WzGePoint3d> pts;
            WzArray<double> w;
            WzGeKnotVector ku, kv;
            s.getDefinition(du, dv, pu, pv, nu, nv, pts, w, ku, kv);
            break;
        }
        case 12:
        {
            WzGeNurbSurface copy(s);
            copy.isEqualTo(s);
            break;
        }
        case 13: s.reverseNormal(); break;
        case 14: impl.searchTolerance(in.special()); break;
        case 15: impl.normalizeParam(fuzzParam(in, u, v)); break;
        case 16:
        {
            double period = 0.0;
            s.isPeriodicInU(period);
            s.isPeriodicInV(period);
            break;
        }
        case 17:
        {
            WzArray<double> w;
            s.getWeights(w);
            break;
        }
        case 18:
        {
            WzGePointOnSurface on;
            s.getClosestPointTo(fuzzPoint(in), on, WzGeTolerance(1e-10, in.special()));
            on.point();
            break;
        }
        default:
        {
            WzGeNurbSurface other;
            other = s;
            other.evalPoint(fuzzParam(in, u, v));
            break;
        }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    SurfaceReader in(data, size);
    const std::uint8_t flags = data[0];
    in.byte();
    const bool throwing = flags & 8;
    const WzGeSettings::ErrorHandler previous = WzGeSettings::errorHandler;
    if (!throwing)
        WzGeSettings::errorHandler = &returningSurfaceHandler;
    try
    {
        WzGeNurbSurface s;
        if (flags & 16)
            buildFromHermite(s, in);
        else
            buildFromDefinition(s, in, flags);
        runSurface(s, in);
    }
    catch (const WzError&)
    {
        // A reported failure is an accepted outcome; crashes, hangs and
        // sanitizer reports are what the harness looks for.
    }
    WzGeSettings::errorHandler = previous;
    return 0;
}
