#include "modeler/acis/builders/TrimmingSegments.h"

#include <algorithm>

#include "geometry/base/WzGeVector3d.h"

namespace
{
double segmentDot(const WzGeVector3d& a, const WzGeVector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
} // namespace

namespace wz::modeler
{
double segmentGap(const WzGePoint3d& p, const WzGePoint3d& q, const WzGePoint3d& r, const WzGePoint3d& s)
{
    const WzGeVector3d d1 = q - p;
    const WzGeVector3d d2 = s - r;
    const WzGeVector3d w = p - r;
    const double a = segmentDot(d1, d1);
    const double e = segmentDot(d2, d2);
    const double f = segmentDot(d2, w);
    double t1 = 0.0;
    double t2 = 0.0;
    if (a <= 0.0 && e <= 0.0) return w.length();
    if (a <= 0.0) t2 = std::clamp(f / e, 0.0, 1.0);
    else
    {
        const double c = segmentDot(d1, w);
        if (e <= 0.0) t1 = std::clamp(-c / a, 0.0, 1.0);
        else
        {
            const double b = segmentDot(d1, d2);
            const double denom = a * e - b * b;
            t1 = denom > 0.0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            t2 = (b * t1 + f) / e;
            if (t2 < 0.0)
            {
                t2 = 0.0;
                t1 = std::clamp(-c / a, 0.0, 1.0);
            }
            else if (t2 > 1.0)
            {
                t2 = 1.0;
                t1 = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    return ((p + d1 * t1) - (r + d2 * t2)).length();
}

bool segmentBoxesApart(const WzGePoint3d& p, const WzGePoint3d& q, const WzGePoint3d& r, const WzGePoint3d& s, double tol)
{
    return std::max(p.x, q.x) + tol < std::min(r.x, s.x) || std::max(r.x, s.x) + tol < std::min(p.x, q.x) ||
           std::max(p.y, q.y) + tol < std::min(r.y, s.y) || std::max(r.y, s.y) + tol < std::min(p.y, q.y) ||
           std::max(p.z, q.z) + tol < std::min(r.z, s.z) || std::max(r.z, s.z) + tol < std::min(p.z, q.z);
}

} // namespace wz::modeler
