/*
 * Holds a surface parameter and moves it until the vector from the surface point to a target point
 * is perpendicular to the surface. Setting a parameter discards the cached evaluation, and the
 * next evaluate call refills point, normal and derivatives up to the order asked for. One
 * refinement is a short Newton iteration on the raw derivatives that gives up early; the other
 * works in a unit tangent frame, shortens steps that make things worse and runs much longer.
 */
#include "geometry/surfaces/WzGeSurfaceFootPoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/surfaces/WzGeSurfaceImpl.h"

// Keeps a pointer to the surface, which must outlive this object. Ranges and closure flags have to
// be set before setParameter, which clamps by them.
WzGeSurfaceFootPoint::WzGeSurfaceFootPoint(const WzGeSurfaceImpl& surface, const WzGePoint2d& param)
    : m_surface(&surface)
{
    surface.getEnvelope(m_u, m_v);
    m_closedU = surface.isClosedInU(WzGeSettings::defaultTolerance);
    m_closedV = surface.isClosedInV(WzGeSettings::defaultTolerance);
    setParameter(param);
}

void WzGeSurfaceFootPoint::setParameter(const WzGePoint2d& param)
{
    // A step that left the numbers (a point far away, a degenerate frame)
    // keeps the parameter it came from.
    if (std::isfinite(param.x))
        m_param.x = param.x;
    if (std::isfinite(param.y))
        m_param.y = param.y;
    // Open directions are clamped to their range. Closed ones may run past the seam, so that an
    // iteration can cross it.
    if (!m_closedU && m_u.isBounded())
        m_param.x = std::clamp(m_param.x, m_u.lowerBound(), m_u.upperBound());
    if (!m_closedV && m_v.isBounded())
        m_param.y = std::clamp(m_param.y, m_v.lowerBound(), m_v.upperBound());
    // Marks the cache stale; without this, evaluate would go on returning data of the old
    // parameter.
    m_order = -1;
    m_normal = WzGeVector3d(0.0, 0.0, 0.0);
}

int WzGeSurfaceFootPoint::evaluate(int order)
{
    order = std::min(order, 2);
    // A higher order already cached also answers a lower request.
    if (m_order >= order)
        return m_order;
    m_order = order;
    WzArray<WzGeVector3d> d;
    m_point = m_surface->evalPoint(m_param, order, d, m_normal);
    if (order >= 1 && d.length() >= 2)
    {
        if (order == 2 && d.length() >= 5)
        {
            // Su, Suu, Sv, Svv, Suv.
            m_su = d[0];
            m_suu = d[1];
            m_sv = d[2];
            m_svv = d[3];
            m_suv = d[4];
        }
        else
        {
            // Without second derivatives the two first ones are adjacent, so Sv sits at index 1
            // instead of 2.
            m_su = d[0];
            m_sv = d[1];
        }
    }
    return m_order;
}

int WzGeSurfaceFootPoint::normalDerivatives(WzGeVector3d& n, WzGeVector3d& nu, WzGeVector3d& nv)
{
    evaluate(2);
    n = m_normal;
    const WzGeVector3d cross = m_su.crossProduct(m_sv);
    const double a = cross.length();
    // Where Su and Sv are parallel or vanish, the normal has no usable derivative. The negated
    // test also catches NaN; n is set even then.
    if (!(a >= 1e-16))
        return -1;
    // Product rule on Su x Sv. Taking out the part along n and dividing by the length turns it
    // into the derivative of the unit normal.
    const WzGeVector3d du = m_su.crossProduct(m_suv) + m_suu.crossProduct(m_sv);
    nu = (du - n * n.dotProduct(du)) / a;
    const WzGeVector3d dv = m_su.crossProduct(m_svv) + m_suv.crossProduct(m_sv);
    nv = (dv - n * n.dotProduct(dv)) / a;
    return 1;
}

bool WzGeSurfaceFootPoint::frameDerivatives(WzGeVector3d& t, WzGeVector3d& tu, WzGeVector3d& tv, WzGeVector3d& b,
                                            WzGeVector3d& bu, WzGeVector3d& bv)
{
    evaluate(2);
    const double c = m_su.length();
    // A vanishing Su has no frame.
    if (!(c > 0.0) || !std::isfinite(c))
        return false;
    t = m_su / c;
    // The derivative of a unit vector has no part along that vector, hence the projection.
    tu = (m_suu - t * t.dotProduct(m_suu)) / c;
    tv = (m_suv - t * t.dotProduct(m_suv)) / c;
    WzGeVector3d n, nu, nv;
    if (normalDerivatives(n, nu, nv) < 0)
        return false;
    const WzGeVector3d w = n.crossProduct(t);
    const double len = w.length();
    if (len >= -1e-10 && len <= 1e-10)
        return false;
    b = w / len;
    // Product rule on b = n x t.
    bu = n.crossProduct(tu) + nu.crossProduct(t);
    bv = n.crossProduct(tv) + nv.crossProduct(t);
    return true;
}

// An unbounded direction counts as 1000 long. With fraction 0.2, a range of length 5 allows steps
// up to 1. The lengths lu and lv also scale the callers' test for a negligible step.
void WzGeSurfaceFootPoint::stepLimits(double fraction, double& lu, double& lv, double& hu, double& hv) const
{
    lu = m_u.isBounded() ? m_u.length() : 1000.0;
    lv = m_v.isBounded() ? m_v.length() : 1000.0;
    hu = fraction * lu;
    hv = fraction * lv;
}

// A false return leaves the parameter where the last step put it, so a caller that wants the
// starting value must keep it.
bool WzGeSurfaceFootPoint::refineNewton(const WzGePoint3d& p)
{
    double lu, lv, hu, hv;
    stepLimits(0.2, lu, lv, hu, hv);
    double gp = std::numeric_limits<double>::infinity();
    double du = gp, dv = gp;
    WzGePoint2d previous = m_param;
    double g = 0.0;
    int i = 0;
    for (;; ++i)
    {
        evaluate(2);
        if (m_normal.isZeroLength())
            return false;
        const WzGeVector3d r = p - m_point;
        const double gu = m_su.dotProduct(r), gv = m_sv.dotProduct(r);
        g = gu * gu + gv * gv;
        if (g < 1e-16)
            break;
        // Tested before the failure conditions, so a negligible step ends the loop even on the
        // last round. The steps start out infinite, hence i > 0.
        if (i > 0 && std::fabs(du) <= 1e-10 * std::fabs(lu) && std::fabs(dv) <= 1e-10 * std::fabs(lv))
            break;
        // At most five steps, and any growth of the squared residual ends the attempt.
        if (i == 5 || (i > 0 && g > gp))
            return false;
        // Derivatives of gu and gv; moving the surface point changes r by -Su or -Sv, which gives
        // the subtracted products.
        const double fuu = m_suu.dotProduct(r) - m_su.dotProduct(m_su);
        const double fvv = m_svv.dotProduct(r) - m_sv.dotProduct(m_sv);
        const double fuv = m_suv.dotProduct(r) - m_su.dotProduct(m_sv);
        const double j = fuu * fvv - fuv * fuv;
        const double nu = fuv * gv - fvv * gu;
        const double nv = fuv * gu - fuu * gv;
        // Checks that both Newton steps stay within their limits before dividing, so j = 0 falls
        // to the other branch.
        if (std::fabs(j) * hu > std::fabs(nu) && std::fabs(j) * hv > std::fabs(nv))
        {
            du = nu / j;
            dv = nv / j;
        }
        else
        {
            const double m = std::sqrt(nu * nu + nv * nv);
            if (m == 0.0)
                break;
            // Keeps the Newton direction but cuts its length to one limit. With hu = hv = 1, nu =
            // 3, nv = 4 and j = 2, the step (1.5, 2) becomes (0.6, 0.8).
            const double l = std::fabs(nu) * hv > std::fabs(nv) * hu ? hu : hv;
            double s = l / m;
            if (j < 0.0)
                s = -s;
            du = s * nu;
            dv = s * nv;
        }
        previous = m_param;
        setParameter(WzGePoint2d(m_param.x + du, m_param.y + dv));
        gp = g;
    }
    if (i > 0 && gp < g)
        setParameter(previous);
    return m_normal.crossProduct(p - m_point).length() < 1e-10;
}

bool WzGeSurfaceFootPoint::refineDamped(const WzGePoint3d& p)
{
    constexpr double eps = 1e-10;
    double lu, lv, hu, hv;
    stepLimits(0.1, lu, lv, hu, hv);
    WzGePoint2d saved = m_param, previous = m_param;
    double best = std::numeric_limits<double>::infinity();
    double du = best, dv = best;
    double h = best;
    auto negligible = [](double x) { return std::fabs(x) <= eps; };
    for (int i = 0; i < 100; ++i)
    {
        WzGeVector3d t, tu, tv, b, bu, bv;
        if (!frameDerivatives(t, tu, tv, b, bu, bv))
            return false;
        const WzGeVector3d r = p - m_point;
        const double f = t.dotProduct(r), g = b.dotProduct(r);
        // t and b are unit vectors across the normal, so h is the squared tangential distance,
        // whatever the speed of the parametrisation; 1e-16 means 1e-8 in length.
        h = f * f + g * g;
        if (h < 1e-16)
            break;
        if (i > 0 && std::fabs(du) <= 1e-10 * std::fabs(lu) && std::fabs(dv) <= 1e-10 * std::fabs(lv))
        {
            if (h > best)
                setParameter(previous);
            break;
        }
        if (i > 0 && h > best)
        {
            // The step made things worse: a shorter one along the same direction.
            const double q = std::max(best / (best + h), 0.1);
            du *= q;
            dv *= q;
            previous = saved;
            setParameter(WzGePoint2d(saved.x + du, saved.y + dv));
            continue;
        }
        saved = m_param;
        best = h;
        // Jacobian of (f, g) in u and v; nu / j and nv / j solve the 2 x 2 system by Cramer's
        // rule.
        const double fu = tu.dotProduct(r) - m_su.dotProduct(t);
        const double fv = tv.dotProduct(r) - m_sv.dotProduct(t);
        const double gu = bu.dotProduct(r) - m_su.dotProduct(b);
        const double gv = bv.dotProduct(r) - m_sv.dotProduct(b);
        const double j = fu * gv - fv * gu;
        const double nu = fv * g - gv * f;
        const double nv = gu * f - fu * g;
        bool scaled = false;
        if (std::fabs(j) * hu > std::fabs(nu) && std::fabs(j) * hv > std::fabs(nv))
        {
            du = nu / j;
            dv = nv / j;
        }
        else if (negligible(fu) && negligible(fv))
        {
            // f does not respond to either parameter here, so the steps come from g alone.
            du = gu != 0.0 ? -g / gu : 0.0;
            dv = gv != 0.0 ? -g / gv : 0.0;
            scaled = (gu == 0.0 && gv == 0.0) || std::fabs(du) > hu || std::fabs(dv) > hv;
        }
        else if (negligible(gu) && negligible(gv))
        {
            du = fu != 0.0 ? -f / fu : 0.0;
            dv = fv != 0.0 ? -f / fv : 0.0;
            scaled = (fu == 0.0 && fv == 0.0) || std::fabs(du) > hu || std::fabs(dv) > hv;
        }
        else if (negligible(fu) && negligible(gu))
        {
            // u has no effect.
            du = 0.0;
            const double a = fv != 0.0 ? -f / fv : 0.0, c = gv != 0.0 ? -g / gv : 0.0;
            dv = a == -c ? a : (a + c) / 2.0;
            // With no usable slope or too long a step, v moves by its full limit and keeps the
            // sign: hv = 0.5 turns -3 into -0.5, and zero goes upwards.
            if ((fv == 0.0 && gv == 0.0) || std::fabs(dv) > hv)
                dv = dv < 0.0 ? -hv : hv;
        }
        else if (negligible(fv) && negligible(gv))
        {
            // v has no effect.
            dv = 0.0;
            const double a = fu != 0.0 ? -f / fu : 0.0, c = gu != 0.0 ? -g / gu : 0.0;
            du = a == -c ? a : (a + c) / 2.0;
            if ((fu == 0.0 && gu == 0.0) || std::fabs(du) > hu)
                du = du < 0.0 ? -hu : hu;
        }
        else
            scaled = true;
        if (scaled)
        {
            if (nu == 0.0 && nv == 0.0)
                break;
            // The dominant component gets exactly its limit and the other follows in proportion:
            // hu = hv = 1, nu = 4 and nv = 2 give sizes 1 and 0.5. A negative j flips both, as the
            // division by j would.
            double s = std::fabs(nu) * hv > std::fabs(nv) * hu ? hu / nu : hv / nv;
            s = std::fabs(s);
            if (j < 0.0)
                s = -s;
            du = s * nu;
            dv = s * nv;
        }
        previous = m_param;
        setParameter(WzGePoint2d(m_param.x + du, m_param.y + dv));
    }
    return h < 1e-12;
}
