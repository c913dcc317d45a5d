/*
 * Keeps a convex region as inward-facing planes and answers whether a box may touch it or lies
 * within it. setPyramid, setView and addPlane fill m_planes; rebuildSolid then derives the corners
 * and the bounding box from them, so a change to the planes has to end with it. The queries
 * intersects and contains only read that state. Input or a matrix that setPyramid or transformBy
 * cannot represent turns the volume inexact, and its answers then err towards keeping a box.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/spatialindex/WzSiVolume.h"

namespace
{
bool siFinite(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool siFinite(const WzGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
WzGeVector3d siVec(const WzGePoint3d& p) { return WzGeVector3d(p.x, p.y, p.z); }
double siAxis(const WzGePoint3d& p, int k) { return k == 0 ? p.x : (k == 1 ? p.y : p.z); }
double siAxis(const WzGeVector3d& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }
// Because the normal has unit length this is a signed distance, positive on the inner side, and
// can be compared directly with a length tolerance.
double siDistance(const WzSi::Volume::Plane& pl, const WzGePoint3d& p)
{
    return pl.normal.x * p.x + pl.normal.y * p.y + pl.normal.z * p.z + pl.offset;
}
// The box corner furthest along the normal (or against it).
WzGePoint3d siExtreme(const WzGeExtents3d& box, const WzGeVector3d& n, bool along)
{
    // For a box from 0 to 2 on each axis and normal (1, -1, 0), along gives (2, 0, 2) and against
    // gives (0, 2, 0). A zero component may take either side, since it adds nothing to the
    // distance.
    const WzGePoint3d &lo = box.minPoint(), &hi = box.maxPoint();
    return WzGePoint3d((n.x >= 0) == along ? hi.x : lo.x, (n.y >= 0) == along ? hi.y : lo.y,
                       (n.z >= 0) == along ? hi.z : lo.z);
}
}  // namespace

void WzSi::Volume::clear()
{
    // The solid's box keeps its old values here; that does no harm because intersects reads it
    // only when there are corners.
    m_planes.clear();
    m_corners.clear();
    m_exact = true;
}

void WzSi::Volume::makeInexact()
{
    // The order matters: clear sets m_exact back to true, so the flag has to be lowered after it.
    clear();
    m_exact = false;
}

bool WzSi::Volume::setPyramid(const WzGePoint3d& apex, const WzGePoint3d (&corners)[4])
{
    clear();
    bool finite = siFinite(apex);
    WzGeVector3d axis(0, 0, 0);
    WzGeVector3d edge[4];
    for (int i = 0; i < 4; ++i)
    {
        finite = finite && siFinite(corners[i]);
        edge[i] = corners[i] - apex;
        axis += edge[i];
    }
    if (!finite || !siFinite(axis))
    {
        makeInexact();
        return false;
    }
    WzGeVector3d normal[4];
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i)
    {
        // Each side is spanned by two neighbouring edges. With the apex at the origin and corners
        // (-1,-1,1), (1,-1,1), (1,1,1), (-1,1,1), the first normal is (0,2,2), the axis is (0,0,4)
        // and s is 8; the opposite corner order would give -8.
        normal[i] = edge[i].crossProduct(edge[(i + 1) % 4]);
        const double length = normal[i].length();
        const double s = normal[i].dotProduct(axis);
        // The apex on a side's line, or in the corners' plane, leaves no solid.
        if (!(length > 0.0) || !std::isfinite(s) || !(std::fabs(s) > 1e-12 * length * axis.length()))
        {
            makeInexact();
            return false;
        }
        (s > 0 ? positive : negative) += 1;
    }
    // Sides that disagree about where the axis lies mean the corners do not go round it in order.
    if (positive != 0 && negative != 0)
    {
        makeInexact();
        return false;
    }
    for (int i = 0; i < 4; ++i)
    {
        WzGeVector3d n = negative ? -normal[i] : normal[i];
        n.normalizeGetLength();
        // The other two corners on the inner side: the quadrilateral is convex.
        for (int j = 2; j < 4; ++j)
        {
            // Edges i and i + 1 lie in this plane by construction, so only the remaining two can
            // fall outside it. The slack grows with the edge length.
            const double d = n.dotProduct(edge[(i + j) % 4]);
            if (d < -1e-9 * edge[(i + j) % 4].length())
            {
                makeInexact();
                return false;
            }
        }
        m_planes.push_back(Plane{n, -n.dotProduct(siVec(apex))});
    }
    rebuildSolid();
    return true;
}

bool WzSi::Volume::setView(const WzGePoint3d& eye, const WzGeVector3d& direction, const WzGeVector3d& up,
                           const WzGeVector3d& right, double a, double b, bool aIsAspect, bool bIsAspect,
                           bool frontOn, double frontDistance, bool backOn, double backDistance)
{
    clear();
    if (!siFinite(eye) || !siFinite(direction) || !siFinite(up) || !siFinite(right) || !std::isfinite(a) ||
        !std::isfinite(b) || !std::isfinite(frontDistance) || !std::isfinite(backDistance))
        return false;
    WzGeVector3d r = direction, y = up, x = right;
    if (!(r.normalizeGetLength() > 1e-10) || !(y.normalizeGetLength() > 1e-10) || !(x.normalizeGetLength() > 1e-10))
        return false;
    // The side planes pass through the eye, so this distance only scales the rectangle; keeping it
    // at 1 or more stops a zero or negative front distance from collapsing or flipping it.
    const double u = frontDistance > 1.0 ? frontDistance : 1.0;
    double width = aIsAspect ? 1.0 : 2.0 * std::tan(a / 2.0) * u;
    const double spanUp = bIsAspect ? 1.0 : 2.0 * std::tan(b / 2.0) * u;
    // With b a right angle, front distance 2 and a an aspect of 1.5, spanUp is 4, width 6 and
    // height 4. With a the right angle and b an aspect of 2, width is 4 and height 2.
    if (aIsAspect) width = spanUp * a;
    const double height = bIsAspect ? width / b : spanUp;
    if (!std::isfinite(width) || !std::isfinite(height)) return false;
    const WzGePoint3d F = eye + r * u;
    const double g = width / 2.0, h = height / 2.0;
    const WzGePoint3d c[4] = {F - x * g - y * h, F + x * g - y * h, F + x * g + y * h, F - x * g + y * h};
    for (int i = 0; i < 4; ++i)
    {
        WzGeVector3d sv = eye - c[i], tv = c[(i + 1) % 4] - c[i];
        if (!(sv.normalizeGetLength() > 1e-100) || !(tv.normalizeGetLength() > 1e-100)) continue;
        WzGeVector3d n = sv.crossProduct(tv);
        if (!(n.normalizeGetLength() > 1e-10)) continue;
        // A mirrored frame (right = up x direction) turns the sides outward.
        if (n.dotProduct(F - c[i]) < 0.0) n = -n;
        addPlane(c[i], n);
    }
    // The cut uses the distance as given, not the clamped u, so a front plane at 0.25 stays there.
    // With four sides and both cuts there are at most six planes, within kMaxPlanes.
    if (frontOn) addPlane(eye + r * frontDistance, r);
    if (backOn) addPlane(eye + r * backDistance, -r);
    return true;
}

bool WzSi::Volume::addPlane(const WzGePoint3d& point, const WzGeVector3d& normal)
{
    // An inexact volume refuses cuts; it must first be reset through clear, setView or a
    // successful setPyramid.
    if (!m_exact || m_planes.size() >= kMaxPlanes || !siFinite(point) || !siFinite(normal)) return false;
    WzGeVector3d n = normal;
    if (!(n.normalizeGetLength() > 0.0) || !siFinite(n)) return false;
    const double offset = -n.dotProduct(siVec(point));
    if (!std::isfinite(offset)) return false;
    m_planes.push_back(Plane{n, offset});
    rebuildSolid();
    return true;
}

void WzSi::Volume::rebuildSolid()
{
    m_corners.clear();
    std::vector<WzGeVector3d> rays;
    const std::size_t n = m_planes.size();
    const auto inside = [this](const WzGePoint3d& p)
    {
        // The slack grows with the coordinates, because a corner computed from three planes rarely
        // lies exactly on them.
        const double e = 1e-9 * std::max({1.0, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        for (const Plane& pl : m_planes)
            if (siDistance(pl, p) < -e) return false;
        return true;
    };
    // Corners: where three planes meet inside the others.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            for (std::size_t k = j + 1; k < n; ++k)
            {
                const Plane &a = m_planes[i], &b = m_planes[j], &c = m_planes[k];
                const WzGeVector3d bc = b.normal.crossProduct(c.normal), ca = c.normal.crossProduct(a.normal),
                                   ab = a.normal.crossProduct(b.normal);
                // For unit normals this is near zero when the three planes share a direction and
                // so have no single meeting point. Planes x >= 1, y >= 2 and z >= 3 have offsets
                // -1, -2, -3 and det 1, which gives the corner (1, 2, 3). A point shared by four
                // planes, such as a pyramid's apex, can be stored several times.
                const double det = a.normal.dotProduct(bc);
                if (!(std::fabs(det) > 1e-12)) continue;
                const WzGeVector3d v = (bc * -a.offset + ca * -b.offset + ab * -c.offset) / det;
                const WzGePoint3d p = WzGePoint3d::kOrigin + v;
                if (siFinite(p) && inside(p)) m_corners.push_back(p);
            }
    // Edge directions without end: along two planes, inside all others.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
        {
            WzGeVector3d r = m_planes[i].normal.crossProduct(m_planes[j].normal);
            if (!(r.normalizeGetLength() > 1e-12)) continue;
            for (const double sign : {1.0, -1.0})
            {
                const WzGeVector3d s = r * sign;
                bool keep = true;
                // A direction is endless when following it never approaches any plane from inside.
                // A plain pyramid keeps its four edges; a back plane facing the eye rejects them.
                for (const Plane& pl : m_planes) keep = keep && pl.normal.dotProduct(s) >= -1e-9;
                if (keep) rays.push_back(s);
            }
        }
    // The solid's box, a little wider than the corners as computed (they
    // carry rounding); an edge that runs off along an axis, or almost across
    // it, leaves that side open.
    double size = 1.0;
    for (const WzGePoint3d& c : m_corners) size = std::max({size, std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)});
    for (int k = 0; k < 3; ++k)
    {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (const WzGePoint3d& c : m_corners)
        {
            lo = std::min(lo, siAxis(c, k));
            hi = std::max(hi, siAxis(c, k));
        }
        for (const WzGeVector3d& r : rays)
        {
            // A component near zero passes both tests and opens both sides: a ray (0.6, 0, 0.8)
            // opens only the upper side in x, but both in y.
            if (siAxis(r, k) < 1e-12) lo = -std::numeric_limits<double>::infinity();
            if (siAxis(r, k) > -1e-12) hi = std::numeric_limits<double>::infinity();
        }
        m_solidMin[k] = lo - 1e-9 * size;
        m_solidMax[k] = hi + 1e-9 * size;
    }
}

bool WzSi::Volume::contains(const WzGeExtents3d& box, bool /*planar*/, const WzGeTolerance& tol) const
{
    if (!m_exact) return false;
    // Testing the corner deepest against each normal settles the other seven. The negated
    // comparison makes a distance that is not a number count as outside.
    for (const Plane& pl : m_planes)
        if (!(siDistance(pl, siExtreme(box, pl.normal, false)) >= -tol.pointValue)) return false;
    return true;
}

bool WzSi::Volume::intersects(const WzGeExtents3d& box, bool planar, const WzGeTolerance& tol) const
{
    if (!m_exact) return true;
    const double t = tol.pointValue;
    for (const Plane& pl : m_planes)
    {
        // Without bound in z any plane that leans in z is met.
        if (planar && pl.normal.z != 0.0) continue;
        // If even the corner furthest inwards is outside, the whole box is.
        if (siDistance(pl, siExtreme(box, pl.normal, true)) < -t) return false;
    }
    // Without corners the planes leave a line free (or enclose nothing): the
    // plane tests are all there is.
    if (m_corners.empty()) return true;
    // Catches boxes the planes miss. For the pyramid z >= |x|, z >= |y|, a box with x and y from
    // -10 to 10 and z from -3 to -1 passes all four sides, yet the solid starts at z = 0.
    for (int k = 0; k < (planar ? 2 : 3); ++k)
        if (m_solidMin[k] > siAxis(box.maxPoint(), k) + t || m_solidMax[k] < siAxis(box.minPoint(), k) - t)
            return false;
    return true;
}

WzSiShape* WzSi::Volume::clone() const { return new Volume(*this); }

void WzSi::Volume::transformBy(const WzGeMatrix3d& m)
{
    if (!m_exact) return;
    if (!m.isFinite() || m(3, 0) != 0.0 || m(3, 1) != 0.0 || m(3, 2) != 0.0 || m(3, 3) != 1.0)
    {
        makeInexact();
        return;
    }
    // Normals go through the cofactors of the linear part (its inverse
    // transposed, times the determinant, whose sign keeps them pointing in).
    double cof[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            // Cyclic indices already carry the alternating sign of a cofactor.
            cof[r][c] = m(r1, c1) * m(r2, c2) - m(r1, c2) * m(r2, c1);
        }
    const double det = m(0, 0) * cof[0][0] + m(0, 1) * cof[0][1] + m(0, 2) * cof[0][2];
    if (!(std::fabs(det) > 1e-300) || !std::isfinite(det))
    {
        makeInexact();
        return;
    }
    const double sign = det > 0 ? 1.0 : -1.0;
    for (Plane& pl : m_planes)
    {
        // The plane's point nearest the origin is moved along with it and later fixes the new
        // offset. Stretching x by 2 turns a normal along (1, 1, 0) into one along (1, 2, 0), which
        // multiplying by the matrix itself would get wrong.
        const WzGePoint3d q = m.multiplyPoint(WzGePoint3d::kOrigin + pl.normal * -pl.offset);
        const WzGeVector3d& v = pl.normal;
        WzGeVector3d n(sign * (cof[0][0] * v.x + cof[0][1] * v.y + cof[0][2] * v.z),
                       sign * (cof[1][0] * v.x + cof[1][1] * v.y + cof[1][2] * v.z),
                       sign * (cof[2][0] * v.x + cof[2][1] * v.y + cof[2][2] * v.z));
        if (!(n.normalizeGetLength() > 0.0) || !siFinite(n) || !siFinite(q))
        {
            // Leaving at once is required, since makeInexact empties the vector this loop walks.
            makeInexact();
            return;
        }
        pl.normal = n;
        pl.offset = -n.dotProduct(siVec(q));
    }
    // Corners and box are derived again from the moved planes, because an axis-aligned box does
    // not survive a rotation.
    rebuildSolid();
}
