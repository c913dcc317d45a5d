// Builds NURBS curves from arbitrary definitions (degree, knots, points, weights,
// periodic flag, 2D or 3D) and runs every query and edit on them, intersections
// with segments, lines and moved copies included, so that SISL is driven only
// through the checks in front of it. Layout of an input:
//   byte 0  degree source (degree 1 + b % 8; values above 0xF0 give degrees 0 or
//           beyond the limit)
//   byte 1  control point count source (0 .. 23)
//   byte 2  flags: bit 0 rational, bit 1 two-dimensional, bit 2 periodic, bit 3
//           raw knots, bit 4 raw points, bit 5 errors throw (else the handler
//           returns), bits 6-7 the knot count rule (n + p + 1, n, n + 1, any)
//   then the knots, the points and the weights (raw: 8-byte doubles, else one
//   byte each, decoded below), and then operations: one byte each, followed by
//   the bytes their arguments take.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "fuzz/FuzzGeometryBytes.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/nurbs/WzGe_NurbCurve2dImpl.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/errors/WzError.h"

namespace
{
using Reader = FuzzGeometryBytes;

void returningHandler(WzResult) {}

constexpr int kMaxFuzzDegree = 12;
constexpr int kMaxFuzzFitPoints = 48;

struct Definition
{
    int degree = 1;
    bool rational = false;
    bool twoD = false;
    bool periodic = false;
    WzGeKnotVector knots{1e-9};
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
};

Definition readDefinition(Reader& in)
{
    Definition d;
    const std::uint8_t degreeByte = in.byte();
    d.degree = degreeByte > 0xF0 ? (degreeByte & 1 ? 0 : 70 + degreeByte) : 1 + degreeByte % 8;
    const int n = in.byte() % 24;
    const std::uint8_t flags = in.byte();
    d.rational = flags & 1;
    d.twoD = flags & 2;
    d.periodic = flags & 4;
    const bool rawKnots = flags & 8;
    const bool rawPoints = flags & 16;
    const int p = d.degree > 0 && d.degree < 16 ? d.degree : 3;
    int numKnots = n + p + 1;
    switch ((flags >> 6) & 3)
    {
    case 1: numKnots = n; break;
    case 2: numKnots = n + 1; break;
    case 3: numKnots = in.byte() % 40; break;
    default: break;
    }
    double t = 0.0;
    for (int i = 0; i < numKnots; ++i)
    {
        if (rawKnots)
            t = in.raw();
        else
        {
            // Repeated end knots, then steps decoded from a byte: repeats, tiny
            // steps and ordinary ones, and now and then a step back.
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
        d.knots.append(t);
    }
    for (int i = 0; i < n; ++i)
    {
        if (rawPoints)
            d.points.append(WzGePoint3d(in.raw(), in.raw(), in.raw()));
        else
            d.points.append(WzGePoint3d(in.special(), in.special(), in.special()));
        if (d.rational)
            d.weights.append(rawPoints ? in.raw() : 0.25 + in.byte() / 64.0);
    }
    return d;
}

double paramIn(Reader& in, double s, double e)
{
    const std::uint8_t b = in.byte();
    if (b == 0xFF)
        return in.special();
    return s + (e - s) * (static_cast<int>(b) - 16) / 224.0;
}

void run3d(WzGe_NurbCurve3dImpl& c, Reader& in)
{
    const WzGeTolerance tol(1e-9, 1e-9);
    for (int step = 0; step < 16 && !in.empty(); ++step)
    {
        const double s = c.startParam(), e = c.endParam();
        const std::uint8_t op = in.byte();
        switch (op % 38)
        {
        case 0: c.evalPoint(paramIn(in, s, e)); break;
        case 1:
        {
            WzArray<WzGeVector3d> d;
            c.evalPoint(paramIn(in, s, e), in.byte() % 20, d);
            break;
        }
        case 2: c.paramOf(WzGePoint3d(in.special(), in.special(), in.special()), tol); break;
        case 3:
            // The curve base's closest point samples at the tolerance; a coarser one
            // keeps the run short (the refined search is driven through paramOf).
            c.closestPointTo(WzGePoint3d(in.special(), in.special(), in.special()), WzGeTolerance(1e-6, 1e-6));
            break;
        case 4: c.lengthBetween(paramIn(in, s, e), paramIn(in, s, e), WzGeTolerance(in.special(), 1e-9)); break;
        case 5: c.isClosed(tol); break;
        case 6:
        {
            WzGePlane plane;
            c.isPlanar(plane, tol);
            break;
        }
        case 7:
        {
            WzGeLine3d line;
            c.isLinear(line, tol);
            break;
        }
        case 8:
        {
            WzGeEntityKind kind;
            c.isDegenerate(kind, tol);
            break;
        }
        case 9:
        {
            WzArray<WzGePoint3d> pts;
            WzArray<double> params;
            c.appendSamplePoints(paramIn(in, s, e), paramIn(in, s, e), in.special(), pts, &params);
            break;
        }
        case 10:
        {
            WzGe_NurbCurve3dImpl* a = nullptr;
            WzGe_NurbCurve3dImpl* b = nullptr;
            c.getSplitCurves(paramIn(in, s, e), a, b);
            std::unique_ptr<WzGe_NurbCurve3dImpl> first(a), second(b);
            if (first && second && (in.byte() & 1))
                first->joinAtEnd(*second);
            if (first)
                first->lengthBetween(first->startParam(), first->endParam(), tol);
            break;
        }
        case 11: c.trimByParams(paramIn(in, s, e), paramIn(in, s, e)); break;
        case 12: c.insertKnot(paramIn(in, s, e)); break;
        case 13: c.addKnot(paramIn(in, s, e)); break;
        case 14:
        {
            // Raising is bounded so that the queries after it stay cheap (evaluation
            // grows with the square of the order); refusals of large increases are
            // driven by values past the limit.
            const std::uint8_t b = in.byte();
            const int increase = b == 0xFF ? 1000 : b % 4;
            if (b == 0xFF || c.degree() + increase <= kMaxFuzzDegree)
                c.elevateDegree(increase);
            break;
        }
        case 15: c.setWeightAt(in.byte() % 26 - 1, in.special()); break;
        case 16: c.makeRational(in.special()); break;
        case 17: c.addControlPointAt(paramIn(in, s, e), WzGePoint3d(in.special(), 0, 1), 0.5 + in.byte() / 64.0); break;
        case 18: c.deleteControlPointAt(in.byte() % 26 - 1); break;
        case 19: c.reverseParam(); break;
        case 20:
        {
            WzGe_NurbCurve3dImpl other(c);
            other.reverseParam();
            c.joinAtEnd(other);
            break;
        }
        case 21: c.makeClosed(); break;
        case 22: c.setKnotAt(in.byte() % 40 - 1, in.special()); break;
        case 23: c.setControlPointAt(in.byte() % 26 - 1, WzGePoint3d(in.special(), in.special(), in.special())); break;
        case 24:
        {
            WzGeMatrix3d m;
            m.entry[in.byte() % 3][in.byte() % 4] = in.special();
            c.transformBy(m);
            break;
        }
        case 25: c.knots(); break;
        case 26:
        {
            int degree;
            bool rational, periodic;
            WzGeKnotVector k;
            WzArray<WzGePoint3d> pts;
            WzArray<double> w;
            c.getDefinitionData(degree, rational, periodic, k, pts, w);
            break;
        }
        case 27: c.orthoBoundBlock(); break;
        case 28: c.deriveFitData(in.byte() % 3); break;
        case 29:
            // Periodic interpolation inverts a dense matrix of the fit point count:
            // kept to counts whose cubic work stays small.
            if (c.numFitPoints() <= kMaxFuzzFitPoints)
                c.convertToPeriodic();
            break;
        case 30:
        {
            WzGeInterval interval(paramIn(in, s, e), paramIn(in, s, e));
            c.setInterval(interval);
            break;
        }
        case 31: c.isOn(paramIn(in, s, e), tol); break;
        case 32: c.knotAt(in.byte() % 40 - 1); break;
        case 33: c.controlPointAt(in.byte() % 26 - 1); break;
        case 34: c.weightAt(in.byte() % 26 - 1); break;
        case 35:
        {
            const WzGeLineSeg3d segment(WzGePoint3d(in.special(), in.special(), in.special()),
                                        WzGePoint3d(in.special(), in.special(), in.special()));
            WzArray<WzGePoint3d> pts;
            WzArray<WzGeInterval> overlaps;
            c.intersectWithCurve(segment, pts, overlaps, WzGeTolerance(in.special(), 1e-9));
            break;
        }
        case 36:
        {
            // The curve against a moved copy of itself (crossings and overlaps).
            WzGeNurbCurve3d other(new WzGe_NurbCurve3dImpl(c));
            WzGeMatrix3d m;
            m.entry[in.byte() % 3][in.byte() % 4] = in.special();
            other.transformBy(m);
            WzArray<WzGePoint3d> pts;
            WzArray<WzGeInterval> overlaps;
            c.intersectWithCurve(other, pts, overlaps, tol);
            break;
        }
        default:
        {
            WzGe_NurbCurve3dImpl copy(c);
            copy.isEqualTo(c, tol);
            break;
        }
        }
    }
}

void run2d(const Definition& d, Reader& in)
{
    WzArray<WzGePoint2d> pts;
    for (const WzGePoint3d& p : d.points)
        pts.append(WzGePoint2d(p.x, p.y));
    WzGe_NurbCurve2dImpl c(d.degree, d.knots, pts, d.weights, d.periodic);
    const WzGeTolerance tol(1e-9, 1e-9);
    for (int step = 0; step < 16 && !in.empty(); ++step)
    {
        const double s = c.startParam(), e = c.endParam();
        switch (in.byte() % 7)
        {
        case 0:
        {
            double area = 0.0;
            c.area(paramIn(in, s, e), paramIn(in, s, e), area, tol);
            break;
        }
        case 1: c.isClosed(tol); break;
        case 2: c.paramOf(WzGePoint2d(in.special(), in.special()), tol); break;
        case 3: c.lengthBetween(paramIn(in, s, e), paramIn(in, s, e), tol); break;
        case 4:
        {
            const int increase = in.byte() % 3;
            if (c.degree() + increase <= kMaxFuzzDegree)
                c.elevateDegree(increase);
            break;
        }
        case 5:
        {
            WzArray<WzGePoint2d> hits;
            WzArray<double> params;
            c.intersectWithLine(WzGePoint2d(in.special(), in.special()), WzGeVector2d(in.special(), in.special()),
                                hits, WzGeTolerance(in.special(), 1e-9), &params);
            break;
        }
        default:
        {
            WzGe_NurbCurve2dImpl* a = nullptr;
            WzGe_NurbCurve2dImpl* b = nullptr;
            c.getSplitCurves(paramIn(in, s, e), a, b);
            delete a;
            delete b;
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
    Reader in(data, size);
    const bool throwing = data[2] & 32;
    const WzGeSettings::ErrorHandler previous = WzGeSettings::errorHandler;
    if (!throwing)
        WzGeSettings::errorHandler = &returningHandler;
    try
    {
        Definition d = readDefinition(in);
        if (d.twoD)
            run2d(d, in);
        else
        {
            WzGe_NurbCurve3dImpl c(3, d.degree, d.knots, d.points, d.weights, d.periodic);
            run3d(c, in);
        }
    }
    catch (const WzError&)
    {
        // A reported failure is an accepted outcome; crashes and sanitizer
        // reports are what the harness looks for.
    }
    WzGeSettings::errorHandler = previous;
    return 0;
}
