// Gradient fill colours: the gradient's own mesh over the hatch's box, cut to
// the fill triangles, and a colour per vertex from the gradient's formula.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "database/hatch/WzDbHatchImpl.h"
#include "geometry/base/WzGeExtents2d.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGePlaneHelpers.h"
#include "runtime/errors/WzError.h"

namespace
{
// Replaces the cached fill of a gradient hatch by finer triangles and gives each of their vertices
// a blended colour. makeGradientColors drives the work: it measures the fill, has
// buildGradientMesh lay triangles that follow the blend, has clipGradientMesh cut them to the
// fill, then colours the vertices through gradientValue and gradientColorAt. The finer triangles
// are needed because a curved blend cannot be carried by the few vertices of the fill alone. The
// mesh and the formula share the shape codes of gradientShape and the same centre helpers, so a
// change to a shape must keep both in step. The steps share m_cachedFill, which has to be built
// before they run.
constexpr double kGradTol = 1e-10;
// Cutting tries every gradient triangle against every fill triangle: past
// this many pairs a fill keeps its own triangles, coloured at their
// vertices, so that a boundary of many pieces cannot stall a drawing.
constexpr double kMaxGradientCutPairs = 4.0e6;
constexpr double kGradPi = std::numbers::pi;

// Turns counter-clockwise by t radians: (1, 0) turned by pi / 2 gives (0, 1).
WzGeVector2d rotated(const WzGeVector2d& u, double t)
{
    const double c = std::cos(t), s = std::sin(t);
    return WzGeVector2d(u.x * c - u.y * s, u.x * s + u.y * c);
}

WzGePoint2d rotatedAbout(const WzGePoint2d& p, const WzGePoint2d& centre, double t)
{
    return centre + rotated(p - centre, t);
}

// A quotient that is never taken by zero or into NaN.
double gradQuotient(double a, double b)
{
    // A quotient that overflows gives 0 as well, for example 1e300 / 1e-300, so callers get a
    // finite number whatever the box.
    const double q = b != 0.0 ? a / b : 0.0;
    return std::isfinite(q) ? q : 0.0;
}

struct GradientBox
{
    WzGePoint2d lo, hi;
    double w() const { return hi.x - lo.x; }
    double h() const { return hi.y - lo.y; }
    WzGePoint2d mid() const { return WzGePoint2d((lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0); }
};

struct GradientCentre
{
    WzGePoint2d c, nearest, farthest;
};

// The curved shape's centre and the box points nearest to and farthest from it.
GradientCentre curvedCentre(const GradientBox& b, double angle, double shift)
{
    const double w = b.w(), h = b.h();
    // The centre stands off the middle of the box by k along the turned y axis: a box 4 wide and 2
    // high gives 1.5 * 16 / 2 = 12, a box 2 wide and 4 high gives 1.5 * 4 = 6. With a height of 0
    // the quotient is 0 and the centre stays at the middle.
    const double k = 1.5 * (w > h ? gradQuotient(w * w, h) : h);
    GradientCentre g;
    g.c = b.mid() + rotated(WzGeVector2d(0.0, k), angle) - rotated(WzGeVector2d(shift / 2.0, -shift / 2.0), angle) * h;
    const WzGePoint2d& c = g.c;
    const double nearX = std::fabs(c.x - b.lo.x) < std::fabs(c.x - b.hi.x) ? b.lo.x : b.hi.x;
    const double nearY = std::fabs(c.y - b.lo.y) < std::fabs(c.y - b.hi.y) ? b.lo.y : b.hi.y;
    const double farX = nearX == b.lo.x ? b.hi.x : b.lo.x;
    const double farY = nearY == b.lo.y ? b.hi.y : b.lo.y;
    // A centre level with the box in x or y has its nearest point straight across on a side;
    // otherwise that point is a corner. A centre inside the box takes the first branch too and
    // gets a point on the nearer horizontal side, not itself.
    if (b.lo.x <= c.x && c.x <= b.hi.x)
        g.nearest = WzGePoint2d(c.x, nearY);
    else if (b.lo.y <= c.y && c.y <= b.hi.y)
        g.nearest = WzGePoint2d(nearX, c.y);
    else
        g.nearest = WzGePoint2d(nearX, nearY);
    g.farthest = WzGePoint2d(farX, farY);
    return g;
}

// The centre of the spherical blend, which a shift moves along a diagonal in steps of half the
// longer side. For a box from (0, 0) to (4, 2) at angle 0, r is 2 and a shift of 1 moves the
// centre from (2, 1) to (1, 2).
WzGePoint2d sphericalCentre(const GradientBox& b, double angle, double shift)
{
    const double r = std::max(b.w(), b.h()) / 2.0;
    return b.mid() - rotated(WzGeVector2d(shift / 2.0, -shift / 2.0), angle) * r;
}

// The centre of the hemispherical blend, always half a diagonal from the middle of the box.
// Without a shift it lies straight below (before the turn). Any other shift puts it at 135 degrees
// clockwise from the x axis, whatever the size of the shift: in a square box at angle 0 that is
// the lower left corner.
WzGePoint2d hemisphericalCentre(const GradientBox& b, double angle, double shift)
{
    const double d = std::hypot(b.w(), b.h());
    if (std::fabs(shift) <= kGradTol) return b.mid() + rotated(WzGeVector2d(0.0, -d / 2.0), angle);
    return b.mid() + rotated(WzGeVector2d(1.0, 0.0), angle - 3.0 * kGradPi / 4.0) * (d / 2.0);
}

// Mesh being built: triangles by their own vertex indexes, z the height.
struct GradMesh
{
    std::vector<WzGePoint3d> v;
    std::vector<std::int32_t> t; // three indexes per triangle
    std::int32_t add(const WzGePoint3d& p)
    {
        v.push_back(p);
        return std::int32_t(v.size() - 1);
    }
    void tri(std::int32_t a, std::int32_t b, std::int32_t c)
    {
        t.push_back(a);
        t.push_back(b);
        t.push_back(c);
    }
    // Adds a rectangle as two triangles with four vertices of its own, so nothing is shared with
    // triangles already in the mesh.
    void rect(double x0, double y0, double x1, double y1)
    {
        const std::int32_t a = add(WzGePoint3d(x0, y0, 0.0)), b = add(WzGePoint3d(x1, y0, 0.0));
        const std::int32_t c = add(WzGePoint3d(x1, y1, 0.0)), d = add(WzGePoint3d(x0, y1, 0.0));
        tri(a, b, c);
        tri(a, c, d);
    }
};

// Each triangle becomes four, its edge midpoints pushed onto the sphere.
void subdivideOnSphere(GradMesh& m, const WzGePoint3d& centre, double radius)
{
    GradMesh out;
    // Six vertices for each triangle, three old and three new, which is twice its three indexes.
    // Neighbouring triangles do not share vertices.
    out.v.reserve(m.t.size() * 2);
    // The sum of the two radius vectors points at the middle of the edge, and scaling it to the
    // radius puts that point on the sphere. Opposite points sum to zero and give the centre
    // instead of a division by zero. The old corners are not moved, so they must be on the sphere
    // already.
    auto onSphere = [&](const WzGePoint3d& a, const WzGePoint3d& b) {
        WzGeVector3d s = (a - centre) + (b - centre);
        const double l = s.length();
        return l > 0.0 ? centre + s * (radius / l) : centre;
    };
    for (std::size_t k = 0; k + 2 < m.t.size(); k += 3)
    {
        const WzGePoint3d a = m.v[std::size_t(m.t[k])], b = m.v[std::size_t(m.t[k + 1])], c = m.v[std::size_t(m.t[k + 2])];
        const std::int32_t ia = out.add(a), ib = out.add(b), ic = out.add(c);
        const std::int32_t ab = out.add(onSphere(a, b)), bc = out.add(onSphere(b, c)), ca = out.add(onSphere(c, a));
        // Three triangles at the corners and one in the middle, each with the winding of its
        // parent.
        out.tri(ia, ab, ca);
        out.tri(ab, ib, bc);
        out.tri(ca, bc, ic);
        out.tri(ab, bc, ca);
    }
    m = std::move(out);
}

double planeDistance(const WzGePoint3d& p, const WzGePoint2d& c)
{
    return std::hypot(p.x - c.x, p.y - c.y);
}

// Keeps the triangles with at least one corner strictly inside the disc, then pulls the corners at
// or past r along their radius onto the rim. Vertices that belong only to dropped triangles stay
// in the list unused, so the indexes of the kept ones still hold.
void cutToDisc(GradMesh& m, const WzGePoint2d& c, double r)
{
    std::vector<std::int32_t> kept;
    for (std::size_t k = 0; k + 2 < m.t.size(); k += 3)
    {
        bool inside = false;
        for (std::size_t i = 0; i < 3; ++i) inside = inside || planeDistance(m.v[std::size_t(m.t[k + i])], c) < r;
        if (inside) kept.insert(kept.end(), m.t.begin() + std::ptrdiff_t(k), m.t.begin() + std::ptrdiff_t(k + 3));
    }
    m.t = std::move(kept);
    for (WzGePoint3d& p : m.v)
    {
        const double d = planeDistance(p, c);
        // The height of 0 marks a rim vertex for fillCorners. Vertices inside cannot be mistaken
        // for one: the spheres used here have a radius of sqrt(2) * r, so a point nearer than r to
        // the axis is higher than r.
        if (d >= r && d > 0.0) p = WzGePoint3d(c.x + (p.x - c.x) * r / d, c.y + (p.y - c.y) * r / d, 0.0);
    }
}

// Covers the space between the disc and the square around it. Each triangle with an edge on the
// rim gets a neighbour that joins this edge to the corner chosen from the triangle's centroid. It
// must run after cutToDisc and before the heights are set to 0, since the rim is told by height.
template <class Corner>
void fillCorners(GradMesh& m, Corner corner)
{
    // The count is taken before the loop, which appends to the same list. The new triangles lie
    // wholly at height 0, so visiting them would add more without end.
    const std::size_t count = m.t.size();
    auto rim = [&](std::int32_t i) { return std::fabs(m.v[std::size_t(i)].z) <= kGradTol; };
    for (std::size_t k = 0; k + 2 < count; k += 3)
    {
        const std::int32_t a = m.t[k], b = m.t[k + 1], c = m.t[k + 2];
        const WzGePoint2d centroid((m.v[std::size_t(a)].x + m.v[std::size_t(b)].x + m.v[std::size_t(c)].x) / 3.0,
                                   (m.v[std::size_t(a)].y + m.v[std::size_t(b)].y + m.v[std::size_t(c)].y) / 3.0);
        std::int32_t from = -1, to = -1;
        if (rim(a) && rim(b))
            from = a, to = b;
        else if (rim(b) && rim(c))
            from = b, to = c;
        else if (rim(c) && rim(a))
            from = c, to = a;
        if (from < 0) continue;
        const WzGePoint2d p = corner(centroid);
        const std::int32_t ip = m.add(WzGePoint3d(p.x, p.y, 0.0));
        m.tri(from, ip, to);
    }
}

// Lays triangles over the box that follow the lines of the blend. The mesh must come in empty,
// because shapes 1 and 2 name their first vertices by fixed indexes. Triangles may reach past the
// box, as the later cut trims them. Shape 4 has no mesh of its own and throws here; a shifted
// linear blend is passed in as shape 5, the one shape that reads fillVertices.
void buildGradientMesh(int shape, const GradientBox& b, double angle, double shift,
                       const WzArray<WzGePoint3d>& fillVertices, GradMesh& m)
{
    switch (shape)
    {
    case 1:
    {
        const double r = std::max(b.w(), b.h()) / 2.0;
        const WzGePoint2d c = sphericalCentre(b, angle, shift);
        // With this sphere radius the dome is exactly r high at distance r from the axis, where
        // gradientValue lets the spherical blend reach 0.
        const double d = std::sqrt(2.0) * r;
        m.v.reserve(256);
        m.add(WzGePoint3d(c.x, c.y, d));
        m.add(WzGePoint3d(c.x - d, c.y, 0.0));
        m.add(WzGePoint3d(c.x, c.y + d, 0.0));
        m.add(WzGePoint3d(c.x + d, c.y, 0.0));
        m.add(WzGePoint3d(c.x, c.y - d, 0.0));
        // A pyramid of four triangles, which three rounds of subdivision turn into 16, 64 and then
        // 256.
        m.tri(0, 1, 2);
        m.tri(0, 2, 3);
        m.tri(0, 3, 4);
        m.tri(0, 4, 1);
        for (int i = 0; i < 3; ++i) subdivideOnSphere(m, WzGePoint3d(c.x, c.y, 0.0), d);
        cutToDisc(m, c, r);
        fillCorners(m, [&](const WzGePoint2d& q) {
            return WzGePoint2d(q.x < c.x ? c.x - r : c.x + r, q.y < c.y ? c.y - r : c.y + r);
        });
        // The heights have served for the subdivision and the rim test; the cut uses x and y only.
        for (WzGePoint3d& p : m.v) p.z = 0.0;
        // A shifted disc leaves part of the box outside its square, and up to four strips cover
        // it. In a box from (0, 0) to (4, 4) with shift 1 at angle 0, the centre is (1, 3) and r
        // is 2, so the square spans x -1 to 3 and y 1 to 5: a strip is added below y = 1 and one
        // right of x = 3.
        if (b.hi.y > c.y + r + kGradTol) m.rect(b.lo.x, c.y + r, b.hi.x, b.hi.y);
        if (b.lo.y < c.y - r - kGradTol) m.rect(b.lo.x, b.lo.y, b.hi.x, c.y - r);
        if (b.hi.x > c.x + r + kGradTol) m.rect(c.x + r, c.y - r, b.hi.x, c.y + r);
        if (b.lo.x < c.x - r - kGradTol) m.rect(b.lo.x, c.y - r, c.x - r, c.y + r);
        return;
    }
    case 2:
    {
        // The centre is half a diagonal from the middle and no point of the box is further than
        // that from the middle, so a disc of radius d covers the box and needs no strips.
        const double d = std::hypot(b.w(), b.h());
        const WzGePoint2d c = hemisphericalCentre(b, angle, shift);
        const double h = std::sqrt(2.0) * d;
        const WzGeVector2d u = rotated(WzGeVector2d(0.0, 1.0), angle) * h;
        const WzGeVector2d u2 = rotated(u, kGradPi / 2.0);
        m.v.reserve(256);
        // Vertex 0 is the top, 1 lies ahead along the turned y axis, 2 to its left and 3 to its
        // right. Two triangles make the half of the dome on the side of the box.
        m.add(WzGePoint3d(c.x, c.y, h));
        m.add(WzGePoint3d(c.x + u.x, c.y + u.y, 0.0));
        m.add(WzGePoint3d(c.x + u2.x, c.y + u2.y, 0.0));
        m.add(WzGePoint3d(c.x - u2.x, c.y - u2.y, 0.0));
        m.tri(0, 2, 1);
        m.tri(0, 1, 3);
        const WzGeVector2d xa = rotated(WzGeVector2d(1.0, 0.0), angle), ya = rotated(WzGeVector2d(0.0, 1.0), angle);
        // A shifted centre can leave part of the box behind the dome's base
        // line: the blend there is the same about the centre, so the dome
        // goes on round the whole disc.
        bool behind = false;
        // A box 2 wide and 8 high at angle 0 shows the case: its lower side is 4 below the middle,
        // but a shifted centre only about 2.9.
        for (const WzGePoint2d& corner : {b.lo, WzGePoint2d(b.hi.x, b.lo.y), b.hi, WzGePoint2d(b.lo.x, b.hi.y)})
            behind = behind || (corner - c).dotProduct(ya) < -kGradTol * d;
        if (behind)
        {
            m.add(WzGePoint3d(c.x - u.x, c.y - u.y, 0.0));
            m.tri(0, 3, 4);
            m.tri(0, 4, 2);
        }
        for (int i = 0; i < 3; ++i) subdivideOnSphere(m, WzGePoint3d(c.x, c.y, 0.0), h);
        cutToDisc(m, c, d);
        fillCorners(m, [&](const WzGePoint2d& q) {
            // Rim edges behind the base line need the corners on that side, so the up direction is
            // reversed for them.
            const WzGeVector2d up = behind && (q - c).dotProduct(ya) < 0.0 ? -ya : ya;
            return (q - c).dotProduct(xa) > 0.0 ? c + (up + xa) * d : c + (up - xa) * d;
        });
        for (WzGePoint3d& p : m.v) p.z = 0.0;
        return;
    }
    case 3:
    {
        const GradientCentre g = curvedCentre(b, angle, shift);
        const WzGePoint2d& c = g.c;
        const double e = (g.nearest - c).length();
        // An eighth of the way from the nearest to the farthest point of the box, the depth of one
        // ring.
        const double l = ((g.farthest - c).length() - e) / 8.0;
        WzGeVector2d toMid = b.mid() - c;
        if (!(toMid.length() > 0.0)) toMid = WzGeVector2d(1.0, 0.0);
        const double base = std::atan2(toMid.y, toMid.x);
        const WzGePoint2d corners[4] = {b.lo, WzGePoint2d(b.hi.x, b.lo.y), b.hi, WzGePoint2d(b.lo.x, b.hi.y)};
        // The start values lie outside the range -pi to pi, so the first corner that differs from
        // the centre sets both ends.
        double least = 10.0, most = -10.0;
        WzGeVector2d d1(1.0, 0.0), d2(1.0, 0.0);
        for (const WzGePoint2d& corner : corners)
        {
            WzGeVector2d dir = corner - c;
            const double len = dir.length();
            if (!(len > 0.0)) continue;
            dir = dir * (1.0 / len);
            // Angles are taken relative to the direction of the middle and wrapped to -pi to pi,
            // so a box across the jump of atan2 is not seen as nearly a full turn: with base 3.1
            // and a corner at -3.1 the difference is about 0.08, not -6.2.
            const double t = std::remainder(std::atan2(dir.y, dir.x) - base, 2.0 * kGradPi);
            if (t < least) least = t, d1 = dir;
            if (t > most) most = t, d2 = dir;
        }
        // The clamp keeps acos from giving NaN when rounding takes the product of two unit vectors
        // just past 1.
        const double step = std::acos(std::clamp(d1.dotProduct(d2), -1.0, 1.0)) / 8.0;
        for (int i = 0; i < 8; ++i)
        {
            const WzGeVector2d t1 = rotated(d1, i * step), t2 = rotated(d1, (i + 1) * step);
            // Nine rings, one more than the eighths in l: the outer edges are chords that dip
            // inside their arc, so eight rings could leave the farthest corner uncovered.
            for (int j = 0; j < 9; ++j)
            {
                const double r1 = e + j * l, r2 = e + (j + 1) * l;
                const WzGePoint2d p0 = c + t1 * r1, p1 = c + t1 * r2, p2 = c + t2 * r1, p3 = c + t2 * r2;
                const std::int32_t q0 = m.add(WzGePoint3d(p0.x, p0.y, 0.0)), q1 = m.add(WzGePoint3d(p1.x, p1.y, 0.0));
                const std::int32_t q2 = m.add(WzGePoint3d(p2.x, p2.y, 0.0)), q3 = m.add(WzGePoint3d(p3.x, p3.y, 0.0));
                m.tri(q0, q2, q1);
                m.tri(q2, q3, q1);
            }
        }
        return;
    }
    case 5:
    {
        // Two starting vertices and two more for each of the 32 steps.
        m.v.reserve(66);
        WzGePoint2d s0 = b.lo, s1(b.lo.x, b.hi.y);
        WzGeVector2d sweep(b.w(), 0.0);
        if (std::fabs(angle) > kGradTol)
        {
            // A half turn gives strips along the same lines, so the angle is reduced by pi. The
            // extent is then measured on the fill's own vertices along the turned axes, which fits
            // closer than the box.
            const double a = std::fmod(angle, kGradPi);
            const WzGeVector2d u = rotated(WzGeVector2d(1.0, 0.0), a), v = rotated(WzGeVector2d(0.0, 1.0), a);
            double p1 = 1e300, p2 = -1e300, r1 = 1e300, r2 = -1e300;
            for (const WzGePoint3d& q : fillVertices)
            {
                const double pu = q.x * u.x + q.y * u.y, pv = q.x * v.x + q.y * v.y;
                p1 = std::min(p1, pu), p2 = std::max(p2, pu), r1 = std::min(r1, pv), r2 = std::max(r2, pv);
            }
            // Without fill vertices the ranges keep their crossed start values and the mesh stays
            // empty.
            if (p1 > p2) return;
            s0 = WzGePoint2d(0.0, 0.0) + u * p1 + v * r1;
            s1 = WzGePoint2d(0.0, 0.0) + u * p1 + v * r2;
            sweep = u * (p2 - p1);
        }
        const WzGeVector2d step = sweep * (1.0 / 32.0);
        m.add(WzGePoint3d(s0.x, s0.y, 0.0));
        m.add(WzGePoint3d(s1.x, s1.y, 0.0));
        for (int k = 0; k < 32; ++k)
        {
            // The last two vertices are the leading edge of the previous strip, which the new
            // strip shares.
            const std::int32_t i = std::int32_t(m.v.size()) - 2;
            s0 += step;
            s1 += step;
            m.add(WzGePoint3d(s0.x, s0.y, 0.0));
            m.add(WzGePoint3d(s1.x, s1.y, 0.0));
            m.tri(i, i + 1, i + 3);
            m.tri(i, i + 3, i + 2);
        }
        return;
    }
    default: throw WzError(eInvalidInput);
    }
}

// Bounding-box test before a gradient triangle is cut (same result, less work).
bool boxesMeet(const WzGePoint2d* a, const WzGePoint2d* b)
{
    // The list form of std::minmax returns its values by copy, so the names do not refer to the
    // temporary list.
    const auto [ax0, ax1] = std::minmax({a[0].x, a[1].x, a[2].x});
    const auto [ay0, ay1] = std::minmax({a[0].y, a[1].y, a[2].y});
    const auto [bx0, bx1] = std::minmax({b[0].x, b[1].x, b[2].x});
    const auto [by0, by1] = std::minmax({b[0].y, b[1].y, b[2].y});
    return ax0 <= bx1 + kGradTol && bx0 <= ax1 + kGradTol && ay0 <= by1 + kGradTol && by0 <= ay1 + kGradTol;
}
} // namespace

// Turns a gradient name into the shape code that buildGradientMesh and gradientValue switch on; a
// leading INV is taken off and reported apart, so INVCYLINDER gives 5 with inverted set. An
// unknown name gives 0, which makeGradientColors refuses.
int WzDbHatchImpl::gradientShape(const WzString& name, bool& inverted)
{
    WzString rest = name;
    inverted = name.getLength() >= 3 && name.left(3) == WzString(u"INV");
    if (inverted) rest = name.mid(3);
    if (rest == WzString(u"SPHERICAL")) return 1;
    if (rest == WzString(u"HEMISPHERICAL")) return 2;
    if (rest == WzString(u"CURVED")) return 3;
    if (rest == WzString(u"LINEAR")) return 4;
    if (rest == WzString(u"CYLINDER")) return 5;
    return 0;
}

// Tells how far the blend has gone at p, from 0 for the first colour to 1 for the second, or the
// reverse when inverted. For shapes 4 and 5 lo and hi must be the box already turned by the angle,
// since p is turned back before it is measured. A shape outside 1 to 5 throws.
double WzDbHatchImpl::gradientValue(const WzGePoint2d& lo, const WzGePoint2d& hi, const WzGePoint2d& p, int shape,
                                    bool inverted, double angle, double shift)
{
    const GradientBox b{lo, hi};
    const double w = b.w(), h = b.h();
    const WzGePoint2d m = b.mid();
    double v = 0.0;
    switch (shape)
    {
    case 1:
    {
        const double r = std::max(w, h) / 2.0;
        const double l = (p - sphericalCentre(b, angle, shift)).length();
        // The height of the dome above its rim, scaled to 1 at the top: at l = 0 it is 1, at l = r
        // / 2 about 0.78, at l = r it is 0.
        v = l > r ? 0.0 : gradQuotient(gradQuotient(std::sqrt(std::max(0.0, 2.0 * r * r - l * l)) - r, r), std::sqrt(2.0) - 1.0);
        break;
    }
    case 2:
    {
        const double d = std::hypot(w, h);
        // A quarter sine wave: 1 at the centre, about 0.71 at d / 2 and 0 at distance d.
        v = std::sin(gradQuotient(d - (p - hemisphericalCentre(b, angle, shift)).length(), d) * kGradPi / 2.0);
        break;
    }
    case 3:
    {
        const GradientCentre g = curvedCentre(b, angle, shift);
        const double nearest = (g.nearest - g.c).length();
        // A quarter cosine wave from 1 at the nearest point of the box to 0 at the farthest.
        v = std::cos(gradQuotient(((p - g.c).length() - nearest) * (kGradPi / 2.0), (g.farthest - g.c).length() - nearest));
        break;
    }
    case 4:
    {
        const WzGePoint2d q = rotatedAbout(p, m, -angle);
        // A shift of 1 moves the blend by a quarter of the width: in a box 8 wide the left side
        // starts at 2 / 8 = 0.25 and the value reaches 1 at 6 from the left, after which the clamp
        // holds it.
        v = gradQuotient(q.x + shift * w / 4.0 - lo.x, w);
        break;
    }
    case 5:
    {
        const WzGePoint2d q = rotatedAbout(p, m, -angle);
        const double e = q.x + shift * w / 4.0;
        const double g = w / 2.0;
        // The factor evens out the two sides after the shift. With shift 1 points move by g / 2,
        // so the left side is g / 2 from the peak and the right side 1.5 * g; k is 0.5 and 1.5,
        // and t comes to 0 at both.
        const double k = m.x > e ? 1.0 - shift / 2.0 : 1.0 + shift / 2.0;
        const double t = 1.0 - gradQuotient(std::fabs(e - lo.x - g), k * g);
        const double a = std::sqrt(2.0) / 2.0;
        // Scaled so that t = 1 gives 1 and t = 0 gives 0; t = 1 / 3 gives about 0.41.
        v = (std::sin(t * 3.0 * kGradPi / 4.0 - kGradPi / 4.0) + a) / (a + 1.0);
        break;
    }
    default: throw WzError(eInvalidInput);
    }
    // This has to come before the clamp, which would pass NaN through. An inverted gradient turns
    // the 0 into 1.
    if (!std::isfinite(v)) v = 0.0;
    v = std::clamp(v, 0.0, 1.0);
    return inverted ? 1.0 - v : v;
}

// Blends two colours held as three channels each, the first in rgb[0] to rgb[2] and the second in
// rgb[3] to rgb[5].
WzCmEntityColor WzDbHatchImpl::gradientColorAt(double v, const std::uint32_t rgb[6])
{
    if (!std::isfinite(v)) v = 0.0;
    std::uint32_t channel[3];
    for (int i = 0; i < 3; ++i)
    {
        const double c = double(rgb[i]) * (1.0 - v) + double(rgb[i + 3]) * v;
        const double f = std::floor(c);
        // Halves round up: 0 and 255 blended at 0.5 give 127.5 and so 128. The clamp below is
        // needed before the cast, because v is not limited here and a negative double has no
        // defined unsigned value.
        const double rounded = c - f >= 0.5 ? f + 1.0 : f;
        channel[i] = std::uint32_t(std::clamp(rounded, 0.0, 255.0));
    }
    return WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) | (channel[0] << 16) | (channel[1] << 8) |
                           channel[2]);
}

// Keeps the part of a triangle to the right of the line from one point to the other and appends it
// to out as no, one or two triangles; out is not cleared. Piece edges on the line get edgeByte,
// edges left from the old triangle keep their byte, and new inner edges get 0.
void WzDbHatchImpl::clipTriangleByEdge(const WzGePoint2d& from, const WzGePoint2d& to, std::uint8_t edgeByte,
                                       const ClippedTriangle& tri, WzArray<ClippedTriangle>& out)
{
    // The normal points right: for a line from (0, 0) to (0, 1) it is (1, 0). It is not of unit
    // length, so s is the distance times the length of the edge, and the tolerance scales with
    // that length too.
    const WzGeVector2d n(to.y - from.y, -(to.x - from.x));
    double s[3];
    int outCount = 0, onCount = 0;
    int state[3]; // -1 out, 0 on, 1 in
    for (int i = 0; i < 3; ++i)
    {
        s[i] = (tri.p[i] - from).dotProduct(n);
        state[i] = s[i] < -kGradTol ? -1 : (std::fabs(s[i]) <= kGradTol ? 0 : 1);
        outCount += state[i] < 0;
        onCount += state[i] == 0;
    }
    auto crossing = [&](int a, int b) {
        // Called only for corners on opposite sides of the line, so the divisor is not 0. With s
        // of 3 and -1 the crossing is at t = 0.75.
        const double t = s[a] / (s[a] - s[b]);
        return tri.p[a] + (tri.p[b] - tri.p[a]) * t;
    };
    // The byte of the triangle's edge from vertex i to vertex i + 1.
    const std::uint8_t* e = tri.edge;
    if (outCount == 0)
    {
        // With two corners on the line, the edge between them is part of the fill's own edge and
        // takes its visibility.
        ClippedTriangle kept = tri;
        if (onCount == 2)
            for (int i = 0; i < 3; ++i)
                if (state[i] == 0 && state[(i + 1) % 3] == 0) kept.edge[i] = edgeByte;
        out.append(kept);
        return;
    }
    if (outCount == 1 && onCount == 0)
    {
        int o = 0;
        while (state[o] >= 0) ++o;
        const int k1 = (o + 1) % 3, k2 = (o + 2) % 3;
        const WzGePoint2d x1 = crossing(k2, o), x2 = crossing(o, k1);
        const WzGePoint2d &a = tri.p[k1], &b = tri.p[k2];
        // What remains has four corners. It is split along the shorter diagonal, which gets byte 0
        // in both triangles so that it does not show.
        if ((x1 - a).length() <= (x2 - b).length())
        {
            out.append(ClippedTriangle{{x1, x2, a}, {edgeByte, e[o], 0}});
            out.append(ClippedTriangle{{x1, a, b}, {0, e[k1], e[k2]}});
        }
        else
        {
            out.append(ClippedTriangle{{x1, x2, b}, {edgeByte, 0, e[k2]}});
            out.append(ClippedTriangle{{x2, a, b}, {e[o], e[k1], 0}});
        }
        return;
    }
    if (outCount == 1 && onCount == 1)
    {
        int o = 0, q = 0;
        while (state[o] >= 0) ++o;
        while (state[q] != 0) ++q;
        // The three indexes add up to 3, so with o = 0 and q = 2 the corner inside is 1.
        const int k = 3 - o - q;
        const WzGePoint2d x = crossing(k, o);
        // The edge k-o and the edge k-q keep their bytes on what remains.
        const std::uint8_t byteKO = (k + 1) % 3 == o ? e[k] : e[o];
        const std::uint8_t byteKQ = (k + 1) % 3 == q ? e[k] : e[q];
        out.append(ClippedTriangle{{tri.p[q], x, tri.p[k]}, {edgeByte, byteKO, byteKQ}});
        return;
    }
    // Only the tip at the inside corner remains. The cases not handled, such as three corners out
    // or one out and two on the line, have nothing inside and append nothing.
    if (outCount == 2 && onCount == 0)
    {
        int k = 0;
        while (state[k] < 0) ++k;
        const int o1 = (k + 1) % 3, o2 = (k + 2) % 3;
        const WzGePoint2d xa = crossing(k, o1), xb = crossing(k, o2);
        out.append(ClippedTriangle{{xa, xb, tri.p[k]}, {edgeByte, e[o2], e[k]}});
    }
}

// Cuts each gradient triangle to each fill triangle and puts the pieces in place of the cached
// fill. m_cachedFill must not be null, and gradTriangles must hold valid indexes into
// gradVertices, which are not checked here.
void WzDbHatchImpl::clipGradientMesh(const WzArray<WzGePoint3d>& gradVertices, const WzArray<std::int32_t>& gradTriangles)
{
    WzDbHatchFillMesh& fill = *m_cachedFill;
    auto result = std::make_shared<WzDbHatchFillMesh>();
    result->vertices.reserve(fill.vertices.length() * 3);
    result->faces.reserve(fill.faces.length() * 3);
    result->edgeVisibility.reserve(fill.edgeVisibility.length() * 3);
    const std::uint32_t nv = fill.vertices.length();
    // Visibility has one entry for each edge of a face and none for the face's count, so it needs
    // an index of its own, moved on even for faces that are skipped.
    std::uint32_t edgeIndex = 0;
    WzArray<ClippedTriangle> stage, next;
    for (std::uint32_t f = 0; f < fill.faces.length();)
    {
        const std::int32_t count = fill.faces[f];
        // Each face is a count followed by that many indexes. A negative count or a face that runs
        // past the end of the list stops the walk.
        if (count < 0 || f + std::uint32_t(count) >= fill.faces.length() + (count == 0 ? 1u : 0u)) break;
        if (count != 3)
        {
            f += std::uint32_t(count) + 1;
            edgeIndex += std::uint32_t(count);
            continue;
        }
        const std::int32_t ia = fill.faces[f + 1], ib = fill.faces[f + 2], ic = fill.faces[f + 3];
        f += 4;
        const std::uint32_t firstEdge = edgeIndex;
        edgeIndex += 3;
        if (ia < 0 || ib < 0 || ic < 0 || std::uint32_t(ia) >= nv || std::uint32_t(ib) >= nv || std::uint32_t(ic) >= nv)
            continue;
        auto vis = [&](std::uint32_t i) -> std::uint8_t {
            // An edge without an entry counts as visible.
            return firstEdge + i < fill.edgeVisibility.length() ? fill.edgeVisibility[firstEdge + i] : 1;
        };
        WzGePoint2d p[3] = {WzGePoint2d(fill.vertices[std::uint32_t(ia)].x, fill.vertices[std::uint32_t(ia)].y),
                            WzGePoint2d(fill.vertices[std::uint32_t(ib)].x, fill.vertices[std::uint32_t(ib)].y),
                            WzGePoint2d(fill.vertices[std::uint32_t(ic)].x, fill.vertices[std::uint32_t(ic)].y)};
        std::uint8_t e[3] = {vis(0), vis(1), vis(2)};
        // Twice the signed area, positive when counter-clockwise. Triangles without area have no
        // inside to cut to and are passed over.
        const double turn = (p[1] - p[0]).x * (p[2] - p[0]).y - (p[1] - p[0]).y * (p[2] - p[0]).x;
        if (turn == 0.0 || !std::isfinite(turn)) continue;
        // The kept side is the right of each edge: a counter-clockwise
        // triangle is walked the other way round.
        if (turn > 0.0)
        {
            std::swap(p[1], p[2]);
            // Walking the triangle the other way makes its first edge the old third one and the
            // reverse; the middle edge joins the same two corners and keeps its byte.
            const std::uint8_t e0 = e[0];
            e[0] = e[2];
            e[2] = e0;
        }
        for (std::uint32_t g = 0; g + 2 < gradTriangles.length(); g += 3)
        {
            ClippedTriangle t;
            for (int i = 0; i < 3; ++i)
            {
                const WzGePoint3d& q = gradVertices[std::uint32_t(gradTriangles[g + std::uint32_t(i)])];
                t.p[i] = WzGePoint2d(q.x, q.y);
                // Gradient triangles start with hidden edges, so only edges that come to lie on a
                // visible fill edge are drawn.
                t.edge[i] = 0;
            }
            if (!std::isfinite(t.p[0].x + t.p[0].y + t.p[1].x + t.p[1].y + t.p[2].x + t.p[2].y) || !boxesMeet(t.p, p))
                continue;
            stage.setLogicalLength(0);
            stage.append(t);
            // Each pass cuts the pieces left by the previous one with the next edge of the fill
            // triangle, and may make two out of one. It ends early when nothing is left.
            for (int k = 0; k < 3 && !stage.isEmpty(); ++k)
            {
                next.setLogicalLength(0);
                for (const ClippedTriangle& piece : stage) clipTriangleByEdge(p[k], p[(k + 1) % 3], e[k], piece, next);
                std::swap(stage, next);
            }
            for (const ClippedTriangle& piece : stage)
            {
                // Each piece brings three vertices of its own, so faces, vertices and edge
                // visibility grow together.
                const std::int32_t n = std::int32_t(result->vertices.length());
                for (int i = 0; i < 3; ++i)
                {
                    result->vertices.append(WzGePoint3d(piece.p[i].x, piece.p[i].y, 0.0));
                    result->edgeVisibility.append(piece.edge[i] != 0 ? 1 : 0);
                }
                result->faces.append(3);
                result->faces.append(n);
                result->faces.append(n + 1);
                result->faces.append(n + 2);
            }
        }
    }
    // From here on fill may refer to a mesh that has been released, so it must not be used after
    // this.
    m_cachedFill = result;
}

// Cuts the fill along the gradient where needed and fills its vertexColors. It does nothing
// without a cached fill or a valid box; past that point, fewer than two gradient colours or an
// unknown gradient name throw before the mesh is changed.
void WzDbHatchImpl::makeGradientColors()
{
    if (!m_cachedFill) return;
    bool inverted = false;
    const int shape = gradientShape(m_gradientName, inverted);
    WzGeExtents2d box;
    for (const WzGePoint3d& v : m_cachedFill->vertices) box.addPoint(WzGePoint2d(v.x, v.y));
    if (!box.isValidExtents()) return;
    GradientBox b{box.minPoint(), box.maxPoint()};
    // gradientValue measures these two shapes along x after turning the point back, so width and
    // left side must be those of the turned box: a box 4 wide and 2 high at 90 degrees becomes 2
    // wide and 4 high.
    if (shape == 4 || shape == 5)
    {
        // The box around the box turned by the gradient angle about its centre.
        WzGeExtents2d turned(b.lo, b.hi);
        WzGeMatrix2d turn;
        turn.setToRotation(m_patternAngle, b.mid());
        transformExtents2d(turned, turn);
        b = GradientBox{turned.minPoint(), turned.maxPoint()};
    }
    // Starts as black, which stays for a colour that colorRgb leaves untouched.
    std::uint32_t rgb[6] = {0, 0, 0, 0, 0, 0};
    if (m_gradientColors.length() < 2) throw WzError(eInvalidIndex);
    colorRgb(m_gradientColors[0], rgb);
    colorRgb(m_gradientColors[1], rgb + 3);
    if (shape == 0) throw WzError(eInvalidInput);
    // A shifted linear blend reaches its end colour inside the box and keeps
    // it from there: blended between the fill's own vertices it would run on
    // past that line, so it takes the cylinder's strip, whose lines lie
    // across the blend.
    const bool shiftedLinear = shape == 4 && std::fabs(m_gradientShift) > kGradTol;
    // A box whose squared size overflows cannot be cut finitely: its fill
    // triangles keep their own vertices.
    if ((shape != 4 || shiftedLinear) && std::isfinite(b.w() * b.w() + b.h() * b.h()))
    {
        GradMesh g;
        // Only the triangles are borrowed from shape 5; the colours below are still worked out for
        // the linear shape.
        buildGradientMesh(shiftedLinear ? 5 : shape, b, m_patternAngle, m_gradientShift, m_cachedFill->vertices, g);
        WzArray<WzGePoint3d> vertices;
        WzArray<std::int32_t> triangles;
        vertices.reserve(std::uint32_t(g.v.size()));
        triangles.reserve(std::uint32_t(g.t.size()));
        for (const WzGePoint3d& p : g.v) vertices.append(p);
        for (const std::int32_t i : g.t) triangles.append(i);
        // A fill triangle takes four entries in faces and a gradient triangle three indexes. The
        // strip of 64 triangles, for example, is cut for up to 62500 fill triangles.
        const double pairs = double(m_cachedFill->faces.length()) / 4.0 * double(g.t.size()) / 3.0;
        if (pairs <= kMaxGradientCutPairs) clipGradientMesh(vertices, triangles);
    }
    // Taken only now, because clipGradientMesh may have put another mesh in m_cachedFill.
    WzDbHatchFillMesh& mesh = *m_cachedFill;
    mesh.vertexColors.setLogicalLength(0);
    mesh.vertexColors.reserve(mesh.vertices.length());
    for (const WzGePoint3d& v : mesh.vertices)
        mesh.vertexColors.append(gradientColorAt(
            gradientValue(b.lo, b.hi, WzGePoint2d(v.x, v.y), shape, inverted, m_patternAngle, m_gradientShift), rgb));
}

// Writes red, green and blue to out[0] to out[2] for a true colour or an indexed one. Other colour
// methods leave out as it was, so the caller must set it first.
void WzDbHatchImpl::colorRgb(const WzCmColor& c, std::uint32_t* out)
{
    std::uint32_t value = 0;
    if (c.colorMethod() == WzCmEntityColor::kByColor)
        value = c.color() & 0xFFFFFFu;
    else if (c.colorMethod() == WzCmEntityColor::kByACI)
        value = WzCmEntityColor::indexToRgb(std::uint8_t(c.colorIndex()));
    else
        return;
    out[0] = (value >> 16) & 0xFF;
    out[1] = (value >> 8) & 0xFF;
    out[2] = value & 0xFF;
}
