#include <bit>
#include <cmath>
#include <cstdint>

#include "geometry/base/WzGeExtents2d.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"

namespace
{
void widen(double v, double& lo, double& hi) noexcept
{
    if (v > hi)
        hi = v;
    else if (v < lo)
        lo = v;
}

// What addPoint does, on a point given by its coordinates.
inline void addCoordinates(WzGePoint3d& lo, WzGePoint3d& hi, double x, double y, double z) noexcept
{
    if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z))
    {
        lo = hi = WzGePoint3d(x, y, z);
        return;
    }
    widen(x, lo.x, hi.x);
    widen(y, lo.y, hi.y);
    widen(z, lo.z, hi.z);
}
}

void WzGeExtents3d::addPoint(const WzGePoint3d& p) noexcept
{
    addCoordinates(m_min, m_max, p.x, p.y, p.z);
}

void WzGeExtents3d::addExtents(const WzGeExtents3d& other) noexcept
{
    if (!isValidExtents())
    {
        *this = other;
        return;
    }
    if (m_max.x < other.m_max.x) m_max.x = other.m_max.x;
    if (m_max.y < other.m_max.y) m_max.y = other.m_max.y;
    if (m_max.z < other.m_max.z) m_max.z = other.m_max.z;
    if (m_min.x > other.m_min.x) m_min.x = other.m_min.x;
    if (m_min.y > other.m_min.y) m_min.y = other.m_min.y;
    if (m_min.z > other.m_min.z) m_min.z = other.m_min.z;
}

void WzGeExtents3d::addSweep(const WzGeVector3d& v) noexcept
{
    const WzGePoint3d oldMax = m_max;
    addPoint(m_min + v);
    addPoint(oldMax + v);
}

namespace
{
// A placement that scales and moves along the axes only: every entry off
// the diagonal of the 3 by 3 part and of the last row a positive zero (all
// bits clear), the last row ending in 1, the rest finite. Text measuring
// maps a glyph's box through such a matrix at every glyph.
bool isAxisPlacement(const WzGeMatrix3d& m) noexcept
{
    const auto& e = m.entry;
    const std::uint64_t zeros = std::bit_cast<std::uint64_t>(e[0][1]) | std::bit_cast<std::uint64_t>(e[0][2]) |
                                std::bit_cast<std::uint64_t>(e[1][0]) | std::bit_cast<std::uint64_t>(e[1][2]) |
                                std::bit_cast<std::uint64_t>(e[2][0]) | std::bit_cast<std::uint64_t>(e[2][1]) |
                                std::bit_cast<std::uint64_t>(e[3][0]) | std::bit_cast<std::uint64_t>(e[3][1]) |
                                std::bit_cast<std::uint64_t>(e[3][2]);
    return zeros == 0 && e[3][3] == 1.0 && std::isfinite(e[0][0]) && std::isfinite(e[1][1]) &&
           std::isfinite(e[2][2]) && std::isfinite(e[0][3]) && std::isfinite(e[1][3]) && std::isfinite(e[2][3]);
}
} // namespace

bool WzGeExtents3d::transformByAxisPlacement(const WzGeMatrix3d& m) noexcept
{
    const auto& e = m.entry;
    const double d[3] = {m_max.x - m_min.x, m_max.y - m_min.y, m_max.z - m_min.z};
    const double px = m_min.x, py = m_min.y, pz = m_min.z;
    // A valid box of finite corners and edges (an empty one's edges are
    // negative: their zero terms would be negative zeros).
    if (isAxisPlacement(m) && std::isfinite(px) && std::isfinite(py) && std::isfinite(pz) && d[0] >= 0.0 &&
        d[1] >= 0.0 && d[2] >= 0.0 && std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2]))
    {
        // The general steps below with what such a matrix makes of them:
        // the homogeneous row sums zeros and 1 (exactly 1 for finite
        // corners); an edge along axis i maps to positive zeros but on its
        // own axis, where the zero terms add a positive zero to e_ii d_i,
        // so that the two corners it adds differ from the box only there
        // (by the same sum, as the low and the high corner still meet on
        // that axis). The same numbers, bit for bit, without the products
        // that only make zeros.
        double lo[3] = {e[0][0] * px + e[0][1] * py + e[0][2] * pz + e[0][3],
                        e[1][0] * px + e[1][1] * py + e[1][2] * pz + e[1][3],
                        e[2][0] * px + e[2][1] * py + e[2][2] * pz + e[2][3]};
        double hi[3] = {lo[0], lo[1], lo[2]};
        for (int i = 0; i < 3; ++i)
        {
            if (!(d[i] > 1e-200)) continue;
            const double v = lo[i] + (e[i][i] * d[i] + 0.0);
            if (v > hi[i])
                hi[i] = v;
            else if (v < lo[i])
                lo[i] = v;
        }
        m_min = WzGePoint3d(lo[0], lo[1], lo[2]);
        m_max = WzGePoint3d(hi[0], hi[1], hi[2]);
        return true;
    }
    return false;
}

void WzGeExtents3d::transformBy(const WzGeMatrix3d& m) noexcept
{
    if (transformByAxisPlacement(m)) return;
    const auto& e = m.entry;
    const double d[3] = {m_max.x - m_min.x, m_max.y - m_min.y, m_max.z - m_min.z};
    const double px = m_min.x, py = m_min.y, pz = m_min.z;
    // The low corner's image swept along the images of the box's edges.
    // Measuring text maps a box per glyph, so the products of multiplyPoint,
    // multiplyVector and addSweep are written out here, term for term in
    // their order (an edge along an axis keeps its zero terms, which carry
    // their signs and their infinities as the full products do).
    const double w = e[3][0] * px + e[3][1] * py + e[3][2] * pz + e[3][3];
    m_min = m_max = WzGePoint3d((e[0][0] * px + e[0][1] * py + e[0][2] * pz + e[0][3]) / w,
                                (e[1][0] * px + e[1][1] * py + e[1][2] * pz + e[1][3]) / w,
                                (e[2][0] * px + e[2][1] * py + e[2][2] * pz + e[2][3]) / w);
    for (int i = 0; i < 3; ++i)
    {
        if (!(d[i] > 1e-200 || d[i] < -1e-200)) continue;
        const double zero = 0.0 * d[i];
        const double u[3] = {i == 0 ? d[i] : zero, i == 1 ? d[i] : zero, i == 2 ? d[i] : zero};
        const double vx = e[0][0] * u[0] + e[0][1] * u[1] + e[0][2] * u[2];
        const double vy = e[1][0] * u[0] + e[1][1] * u[1] + e[1][2] * u[2];
        const double vz = e[2][0] * u[0] + e[2][1] * u[1] + e[2][2] * u[2];
        const WzGePoint3d oldMax = m_max;
        addCoordinates(m_min, m_max, m_min.x + vx, m_min.y + vy, m_min.z + vz);
        addCoordinates(m_min, m_max, oldMax.x + vx, oldMax.y + vy, oldMax.z + vz);
    }
}

void WzGeExtents3d::addTransformedCorners(const WzGeExtents3d& box, const WzGeMatrix3d& m) noexcept
{
    const WzGePoint3d lo = box.m_min, hi = box.m_max;
    for (int k = 0; k < 8; ++k)
        addPoint(m.multiplyPoint(WzGePoint3d((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z)));
}

WzGeExtentsRelation WzGeExtents3d::intersectWith(const WzGeExtents3d& other,
                                                 WzGeExtents3d* result) const noexcept
{
    const WzGePoint3d &a0 = m_min, &a1 = m_max, &b0 = other.m_min, &b1 = other.m_max;
    if (result)
    {
        result->m_min = {std::fmax(a0.x, b0.x), std::fmax(a0.y, b0.y), std::fmax(a0.z, b0.z)};
        result->m_max = {std::fmin(a1.x, b1.x), std::fmin(a1.y, b1.y), std::fmin(a1.z, b1.z)};
        return result->isValidExtents() ? kRelationOverlap : kRelationNone;
    }
    const double t = WzGeSettings::defaultTolerance.pointValue;
    if (a1.x < b0.x - t || a1.y < b0.y - t || a1.z < b0.z - t || a0.x > b1.x + t || a0.y > b1.y + t
        || a0.z > b1.z + t)
        return kRelationDisjoint;
    if (a0.x <= b0.x + t && a0.y <= b0.y + t && a0.z <= b0.z + t && a1.x >= b1.x - t && a1.y >= b1.y - t
        && a1.z >= b1.z - t)
        return kRelationContains;
    if (b0.x <= a0.x + t && b0.y <= a0.y + t && b0.z <= a0.z + t && b1.x >= a1.x - t && b1.y >= a1.y - t
        && b1.z >= a1.z - t)
        return kRelationInside;
    return kRelationOverlap;
}

void WzGeExtents2d::addPoint(const WzGePoint2d& p) noexcept
{
    if (!isValidExtents())
    {
        m_min = m_max = p;
        return;
    }
    widen(p.x, m_min.x, m_max.x);
    widen(p.y, m_min.y, m_max.y);
}

void WzGeExtents2d::addSweep(const WzGeVector2d& v) noexcept
{
    const WzGePoint2d oldMax = m_max;
    addPoint(m_min + v);
    addPoint(oldMax + v);
}

WzGeExtentsRelation WzGeExtents2d::intersectWith(const WzGeExtents2d& other,
                                                 WzGeExtents2d* result) const noexcept
{
    const WzGePoint2d &a0 = m_min, &a1 = m_max, &b0 = other.m_min, &b1 = other.m_max;
    if (result)
    {
        result->m_min = {std::fmax(a0.x, b0.x), std::fmax(a0.y, b0.y)};
        result->m_max = {std::fmin(a1.x, b1.x), std::fmin(a1.y, b1.y)};
        return result->isValidExtents() ? kRelationOverlap : kRelationNone;
    }
    if (b0.x > a1.x || b0.y > a1.y || a0.x > b1.x || a0.y > b1.y)
        return kRelationDisjoint;
    if (b0.x >= a0.x && b0.y >= a0.y && b1.x <= a1.x && b1.y <= a1.y)
        return kRelationContains;
    if (b0.x <= a0.x && b0.y <= a0.y && b1.x >= a1.x && b1.y >= a1.y)
        return kRelationInside;
    return kRelationOverlap;
}
