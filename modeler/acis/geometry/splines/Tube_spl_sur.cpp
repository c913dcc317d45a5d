/*
 * Reads and writes the tube and pipe surfaces and builds the pipe's section circles and NURBS
 * surface. makeNurbs splits the spine into Bezier pieces, takes a circle from sectionOf at each
 * piece end, and fills the rows between by carrying the circles' control points along the spine's
 * control polygon with moveToMiter. The pipe reaches its curves through pipeNurbsOf, so a curve
 * without NURBS data makes these calls fail by return value instead of by exception. Fields have
 * to be read in the order they are written, and that order differs between the two classes.
 */
#include "modeler/acis/geometry/splines/Tube_spl_sur.h"

#include <cmath>
#include <vector>

#include "geometry/base/WzGeSettings.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSCurve.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSEllipse.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSSurface.h"
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
namespace
{
// Where the point moving from `from` along the unit direction meets the
// miter plane at qb between the legs qa-qb and qb-qc; false for a zero
// leg, a polygon turning straight back, or a direction along the plane.
bool moveToMiter(const WzGePoint3d& from, const WzGePoint3d& qa, const WzGePoint3d& qb, const WzGePoint3d& qc,
                 WzGePoint3d& out)
{
    const double tol = WzGeSettings::defaultTolerance.pointValue;
    const WzGeVector3d a = qa - qb, c = qc - qb;
    const double la = a.length(), lc = c.length();
    // The negated comparison also rejects a NaN length.
    if (!(la > tol) || !(lc > tol)) return false;
    // The miter plane holds the bisector of the two legs and the normal of the plane they span.
    // With qa (0,0,0), qb (1,0,0) and qc (1,1,0) it is x + y = 1, so a point at (0,-1,0) moves
    // along x to (2,-1,0).
    const WzGeVector3d bisector = a / la + c / lc;
    WzGeVector3d normal;
    // Opposite unit legs cancel out: the polygon runs straight through qb, and the plane stands
    // square to the leg.
    if (bisector.length() <= tol) normal = a / la;
    else
    {
        WzGeVector3d binormal = c.crossProduct(a);
        // This length is la * lc times the sine of the angle between the legs, so the test below
        // depends on the angle and not on how long the legs are.
        const double lb = binormal.length();
        // The legs turning straight back leave no plane.
        if (!(lb > tol * la * lc)) return false;
        binormal /= lb;
        normal = binormal.crossProduct(bisector / bisector.length());
    }
    const WzGeVector3d direction = (qb - qa) / la;
    const double speed = direction.dotProduct(normal);
    if (std::fabs(speed) <= tol) return false;
    const double t = (qb - from).dotProduct(normal) / speed;
    out = from + direction * t;
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

// The curve's NURBS curve, or none for a kind that holds none (a straight).
const WzGeNurbCurve3d* pipeNurbsOf(CurveDef* pCurve)
{
    if (!pCurve) return nullptr;
    try
    {
        return pCurve->nurbCurve();
    }
    catch (const ABException& e)
    {
        // Only the no-geometry code means a curve without NURBS data; other errors go on to the
        // caller.
        if (e.code() != kAbNoGeometry) throw;
        return nullptr;
    }
}
} // namespace

Tube_spl_sur::Tube_spl_sur(File* pFile) : Spl_sur(pFile) {}
Tube_spl_sur::~Tube_spl_sur() = default;

void Tube_spl_sur::clearCurves()
{
    m_pSpine.reset();
}

// The base data comes first here, while the pipe reads its own fields before it.
AUXStreamIn& Tube_spl_sur::readFrom(AUXStreamIn& in)
{
    clearCurves();
    Spl_sur::readFrom(in);
    in.readDouble(m_radius);
    m_pSpine = readCurveDef(file(), in);
    return in;
}

AUXStreamOut& Tube_spl_sur::writeTo(AUXStreamOut& out)
{
    Spl_sur::writeTo(out);
    out.writeDouble(m_radius);
    writeNamedDef(m_pSpine.get(), out);
    return out;
}

Pipe_spl_sur::Pipe_spl_sur(File* pFile) : Tube_spl_sur(pFile) {}
Pipe_spl_sur::~Pipe_spl_sur() = default;

std::string Pipe_spl_sur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "pipe_spl_sur" : "pipesur";
}

// Drops the reference curve as well as the spine. readFrom calls this first, so a read that throws
// partway leaves no curve of the former surface behind.
void Pipe_spl_sur::clearCurves()
{
    m_pSpine.reset();
    m_pReference.reset();
}

// Takes ownership of both curves. The base's u and v ranges stay as they were, even when
// angleRange differs from them.
void Pipe_spl_sur::set(double radius, std::unique_ptr<CurveDef> pSpine, std::unique_ptr<CurveDef> pReference,
                       const WzGeInterval& angleRange)
{
    m_radius = radius;
    m_pSpine = std::move(pSpine);
    m_pReference = std::move(pReference);
    m_angleRange = angleRange;
}

// From kAcisV500 the base data follows the pipe's own fields. Earlier streams carry no ranges, so
// u is taken from the angle range and v from the spine.
AUXStreamIn& Pipe_spl_sur::readFrom(AUXStreamIn& in)
{
    clearCurves();
    in.readDouble(m_radius);
    m_pSpine = readCurveDef(file(), in);
    m_pReference = readCurveDef(file(), in);
    in.readInterval(m_angleRange);
    if (since(in.version(), kAcisV500)) return Spl_sur::readFrom(in);
    reset();
    setURange(m_angleRange);
    WzGeInterval v = m_pSpine->range();
    // An unbounded spine range gives way to the curve's start and end parameters.
    if (!v.isBounded()) v = WzGeInterval(m_pSpine->startParam(), m_pSpine->endParam(), 1e-12);
    setVRange(v);
    if (since(in.version(), kAcisV300))
    {
        discontinuitiesOf(true).readFrom(in);
        discontinuitiesOf(false).readFrom(in);
    }
    return in;
}

// Mirrors readFrom step by step. Before kAcisV500 the u and v ranges are not written, since the
// reader derives them, and before kAcisV300 the discontinuities are left out too.
AUXStreamOut& Pipe_spl_sur::writeTo(AUXStreamOut& out)
{
    out.writeDouble(m_radius);
    out.writeNewLine();
    writeNamedDef(m_pSpine.get(), out);
    out.writeNewLine();
    writeNamedDef(m_pReference.get(), out);
    out.writeNewLine();
    out.writeInterval(m_angleRange);
    if (since(out.version(), kAcisV500)) return Spl_sur::writeTo(out);
    if (since(out.version(), kAcisV300))
    {
        out.writeNewLine();
        discontinuitiesOf(true).writeTo(out);
        discontinuitiesOf(false).writeTo(out);
    }
    return out;
}

// The reference point gives only the direction of angle zero; its distance from the spine plays no
// part. With the spine at the origin running along z, a reference at (3,0,5) and radius 2, angle 0
// lies at (2,0,0) and a quarter turn at (0,2,0).
bool Pipe_spl_sur::sectionOf(const ABc_NURBSCurve& spine, double v, ABc_NURBSCurve& out)
{
    const WzGeNurbCurve3d* pReference = pipeNurbsOf(m_pReference.get());
    if (!pReference) return false;
    const WzGePoint3d r = pReference->evalPoint(v);
    double a = -M_PI, b = M_PI;
    ABc_NURBSSurface::rangeWithDefaults(m_angleRange, a, b);
    WzGeVector3d ders[2];
    if (!spine.derivatives(v, 1, ders)) return false;
    const WzGePoint3d m = WzGePoint3d::kOrigin + ders[0];
    WzGeVector3d t = ders[1];
    // A negative radius flips the tangent and with it the minor axis, so the angle runs the other
    // way round; the size comes from the absolute value below.
    if (m_radius < 0.0) t = -t;
    const double lt = t.length();
    const double tol = WzGeSettings::defaultTolerance.pointValue;
    if (!(lt > tol)) return false;
    t /= lt;
    // Removing the part along the tangent puts the major axis in the section plane. Nothing
    // remains when the reference lies on the tangent line, and the section fails.
    WzGeVector3d major = (r - m) - t * (r - m).dotProduct(t);
    const double lm = major.length();
    if (!(lm > tol)) return false;
    major /= lm;
    const WzGeVector3d minor = t.crossProduct(major);
    const double radius = std::fabs(m_radius);
    if (!(radius > tol) || !std::isfinite(a) || !std::isfinite(b) || !(b > a)) return false;
    out = ABc_NURBSEllipse(m, major, minor, radius, radius, a, b);
    return !out.isEmpty();
}

// The caller owns the returned curve.
WzGeNurbCurve3d* Pipe_spl_sur::sectionCurve(double v)
{
    const WzGeNurbCurve3d* pSpine = pipeNurbsOf(m_pSpine.get());
    if (!pSpine) return nullptr;
    ABc_NURBSCurve section;
    if (!sectionOf(ABc_NURBSCurve(*pSpine), v, section)) return nullptr;
    auto pOut = std::make_unique<WzGeNurbCurve3d>();
    if (!section.toGeNurbCurve(*pOut)) return nullptr;
    return pOut.release();
}

bool Pipe_spl_sur::makeNurbs(BS3_Surface& out)
{
    if (!m_pSpine || !pipeNurbsOf(m_pReference.get())) return false;
    const WzGeNurbCurve3d* pSpine = pipeNurbsOf(m_pSpine.get());
    if (!pSpine) return false;
    const ABc_NURBSCurve spine = ABc_NURBSCurve(*pSpine).bezierDecomposed();
    const int k = spine.order();
    const int rows = spine.count();
    // Bezier pieces share their end points, so the count is one more than a multiple of k - 1: a
    // cubic (k = 4) of two pieces has 7 control points, with piece ends at 0, 3 and 6.
    if (k < 2 || rows < k || (rows - 1) % (k - 1) != 0) return false;
    const double* knots = spine.knots();
    ABc_NURBSCurve first;
    // The first circle fixes the number of columns and supplies the u knots for the whole surface.
    if (!sectionOf(spine, knots[0], first)) return false;
    const int n = first.count();
    // Stored row by row: column j runs round the circle, each row belongs to one spine control
    // point, and the index is j + row * n.
    std::vector<AUXpPoint> grid(std::size_t(n) * std::size_t(rows));
    std::vector<WzGePoint3d> q(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) spine.controlPoint(i, q[std::size_t(i)]);
    const int segments = (rows - 1) / (k - 1);
    // The knot of each segment end: the clamped start, then every k - 1.
    for (int s = 0; s <= segments; ++s)
    {
        // For two cubic pieces this reads knots 3, 6 and 9.
        const double knot = knots[k - 1 + s * (k - 1)];
        ABc_NURBSCurve section;
        if (!sectionOf(spine, knot, section) || section.count() != n) return false;
        for (int j = 0; j < n; ++j) grid[std::size_t(j + s * (k - 1) * n)] = section.controlPoints()[std::size_t(j)];
    }
    if (k > 2)
    {
        // Two estimates of each piece's rows, one carried from its start circle and one from its
        // end circle. With k = 2 a piece has no inner rows and this is skipped.
        std::vector<WzGePoint3d> forward(std::size_t(k) * std::size_t(n)), backward(std::size_t(k) * std::size_t(n));
        for (int s = 0; s < segments; ++s)
        {
            const int base = s * (k - 1);
            const int startKnot = k - 1 + s * (k - 1);
            for (int j = 0; j < n; ++j)
            {
                forward[std::size_t(j)] = grid[std::size_t(j + base * n)].cartesian();
                backward[std::size_t(j + (k - 1) * n)] = grid[std::size_t(j + (base + k - 1) * n)].cartesian();
            }
            // Each step needs the row found by the step before. The last one, i = k - 3, fills
            // forward row k - 2 and backward row 1, so both cover every inner row.
            for (int i = 0; i + 3 <= k; ++i)
                for (int j = 0; j < n; ++j)
                {
                    if (!moveToMiter(forward[std::size_t(j + i * n)], q[std::size_t(base + i)],
                                     q[std::size_t(base + i + 1)], q[std::size_t(base + i + 2)],
                                     forward[std::size_t(j + (i + 1) * n)]))
                        return false;
                    if (!moveToMiter(backward[std::size_t(j + (k - 1 - i) * n)], q[std::size_t(base + k - 1 - i)],
                                     q[std::size_t(base + k - 2 - i)], q[std::size_t(base + k - 3 - i)],
                                     backward[std::size_t(j + (k - 2 - i) * n)]))
                        return false;
                }
            double turn = 1.0;
            if (k == 3)
            {
                WzGeVector3d d0[2], d1[2];
                if (!spine.derivatives(knots[startKnot], 1, d0) || !spine.derivatives(knots[startKnot + k - 1], 1, d1))
                    return false;
                // The middle weight of a quadratic circular arc is the cosine of half its turn:
                // about 0.707 for a quarter circle, 1 for a straight piece.
                turn = std::cos(d0[1].angleTo(d1[1]) * 0.5);
            }
            for (int i = 1; i <= k - 2; ++i)
            {
                // The nearer end counts for more: in a cubic, row 1 is two thirds forward and one
                // third backward. Only inner rows are written, so the circles shared by
                // neighbouring pieces stay as they are.
                const double t = double(i) / double(k - 1);
                for (int j = 0; j < n; ++j)
                {
                    const WzGePoint3d f = forward[std::size_t(j + i * n)], b = backward[std::size_t(j + i * n)];
                    const WzGePoint3d p = f + (b - f) * t;
                    const double w = ((1.0 - t) * grid[std::size_t(j + base * n)].w +
                                      t * grid[std::size_t(j + (base + k - 1) * n)].w) *
                                     turn;
                    grid[std::size_t(j + (base + i) * n)] = AUXpPoint(p, w);
                }
            }
        }
    }
    // The spine's knots fit v because the grid has one row per control point of the decomposed
    // spine.
    const ABc_NURBSSurface surface(grid.data(), n, rows, first.knots(), first.knotCount(), spine.knots(),
                                   spine.knotCount());
    return surface.toGeNurbSurface(out);
}
} // namespace ACIS
