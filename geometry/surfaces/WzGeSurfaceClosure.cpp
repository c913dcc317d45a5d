/*
 * Samples the four edges of a surface's parameter rectangle at six places each and turns the
 * result into two flag words. Weight bits are gathered first. The edge samples then serve twice:
 * opposite edges are compared point by point for closure, and each edge is compared with one of
 * its corner points for collapse. The bits build up in locals and reach the caller's words at the
 * very end, so a failed call changes neither.
 */
#include "geometry/surfaces/WzGeSurfaceClosure.h"

#include "geometry/base/WzGeVector3d.h"
#include "geometry/surfaces/WzGeNurbSurfaceImpl.h"
#include "geometry/surfaces/WzGeSurface.h"

namespace
{
// Bit 8 per direction when the weights of one line of control points vary
// along it (the weights of row i along v decide the v word).
void closureWeightFlags(const WzGeSurfaceImpl& surface, std::int32_t& uBits, std::int32_t& vBits)
{
    if (!surface.isKindOf(kNurbSurface))
        return;
    const auto& nurb = static_cast<const WzGeNurbSurfaceImpl&>(surface);
    WzArray<double> w;
    if (!nurb.getWeights(w))
        return;
    const int nu = nurb.numControlPointsInU(), nv = nurb.numControlPointsInV();
    // The weights lie row by row with v running fastest: with nv = 4, the weight at i = 2, j = 1
    // is w[9].
    auto weight = [&](int i, int j) { return w[static_cast<std::uint32_t>(i * nv + j)]; };
    // Negated range test, so a NaN difference counts as varying.
    auto differ = [](double a, double b) { return !(a - b >= -1e-10 && a - b <= 1e-10); };
    bool found = false;
    for (int i = 0; i < nu && !found; ++i)
        for (int j = 1; j < nv && !found; ++j)
            found = differ(weight(i, j), weight(i, 0));
    if (found)
        vBits |= 8;
    found = false;
    for (int j = 0; j < nv && !found; ++j)
        for (int k = 1; k < nu && !found; ++k)
            found = differ(weight(k, j), weight(0, j));
    if (found)
        uBits |= 8;
}

struct ClosureSample
{
    WzGePoint3d point;
    WzGeVector3d du, dv;
};

ClosureSample closureSampleAt(const WzGeSurfaceImpl& surface, double u, double v)
{
    WzArray<WzGeVector3d> d;
    WzGeVector3d normal;
    ClosureSample s;
    s.point = surface.evalPoint(WzGePoint2d(u, v), 1, d, normal);
    if (d.length() >= 2)
    {
        s.du = d[0];
        s.dv = d[1];
    }
    return s;
}

// Bits 1, 2 and 4 for the boundary pair a(k), b(k) of six samples, comparing
// the derivatives across the seam.
std::int32_t surfaceClosureBits(const ClosureSample (&a)[6], const ClosureSample (&b)[6], bool acrossIsU,
                         const WzGeTolerance& tol)
{
    bool closed = true, smooth = true;
    for (int k = 0; k < 6 && closed; ++k)
    {
        if (!a[k].point.isEqualTo(b[k].point, tol))
        {
            closed = false;
            break;
        }
        const WzGeVector3d& da = acrossIsU ? a[k].du : a[k].dv;
        const WzGeVector3d& db = acrossIsU ? b[k].du : b[k].dv;
        // A vanishing derivative has no direction to compare, so such a sample cannot break
        // smoothness; a closed pair whose derivatives all vanish still gets bit 4.
        if (smooth && !da.isZeroLength(tol) && !db.isZeroLength(tol))
            smooth = da.normal(tol).isEqualTo(db.normal(tol), tol);
    }
    if (!closed)
        return 1;
    return smooth ? 2 | 4 : 2;
}

// `a` must lie on the lower edge and `b` on the upper one: an edge is collapsed when its six
// samples coincide with that anchor. The tolerance is fixed, so a loose caller tolerance cannot
// turn a short edge into a pole.
std::int32_t surfacePoleBits(const ClosureSample (&lower)[6], const ClosureSample (&upper)[6], const WzGePoint3d& a,
                      const WzGePoint3d& b)
{
    const WzGeTolerance fixed(1e-10, 1e-10);
    bool lowerCollapsed = true, upperCollapsed = true;
    for (int k = 0; k < 6 && (lowerCollapsed || upperCollapsed); ++k)
    {
        lowerCollapsed = lowerCollapsed && lower[k].point.isEqualTo(a, fixed);
        upperCollapsed = upperCollapsed && upper[k].point.isEqualTo(b, fixed);
    }
    if (lowerCollapsed && upperCollapsed)
        return 128;
    if (upperCollapsed)
        return 64;
    if (lowerCollapsed)
        return 32;
    return 16;
}
} // namespace

bool geSurfaceClosureFlags(const WzGeSurfaceImpl& surface, std::int32_t& uFlags, std::int32_t& vFlags,
                           const WzGeTolerance& tol)
{
    std::int32_t uBits = 0, vBits = 0;
    closureWeightFlags(surface, uBits, vBits);
    WzGeInterval uRange(1e-12), vRange(1e-12);
    surface.getEnvelope(uRange, vRange);
    if (!uRange.isBounded() || !vRange.isBounded())
        return false;
    double us[6], vs[6];
    us[0] = uRange.lowerBound();
    vs[0] = vRange.lowerBound();
    const double du = (uRange.upperBound() - uRange.lowerBound()) / 5.0;
    const double dv = (vRange.upperBound() - vRange.lowerBound()) / 5.0;
    for (int k = 1; k < 5; ++k)
    {
        us[k] = us[k - 1] + du;
        vs[k] = vs[k - 1] + dv;
    }
    // Taken from the bound itself, since five added steps could round to a parameter just off the
    // edge. Over [0, 10] the samples are 0, 2, 4, 6, 8 and 10.
    us[5] = uRange.upperBound();
    vs[5] = vRange.upperBound();

    // The four boundary curves at the six samples of the other parameter.
    ClosureSample vLow[6], vHigh[6], uLow[6], uHigh[6];
    for (int k = 0; k < 6; ++k)
    {
        vLow[k] = closureSampleAt(surface, us[k], vs[0]);
        vHigh[k] = closureSampleAt(surface, us[k], vs[5]);
        uLow[k] = closureSampleAt(surface, us[0], vs[k]);
        uHigh[k] = closureSampleAt(surface, us[5], vs[k]);
    }
    vBits |= surfaceClosureBits(vLow, vHigh, false, tol);
    uBits |= surfaceClosureBits(uLow, uHigh, true, tol);
    // The two corners serve both directions: a is the first sample of vLow and of uLow, b the last
    // of vHigh and of uHigh. With constant weights and no collapsed edge, a surface closed
    // smoothly in u and open in v gets u = 2 + 4 + 16 = 22 and v = 1 + 16 = 17.
    const WzGePoint3d a = vLow[0].point, b = vHigh[5].point;
    vBits |= surfacePoleBits(vLow, vHigh, a, b);
    uBits |= surfacePoleBits(uLow, uHigh, a, b);
    uFlags = uBits;
    vFlags = vBits;
    return true;
}

bool geSurfaceClosureFlags(const WzGeSurface& surface, std::int32_t& uFlags, std::int32_t& vFlags,
                           const WzGeTolerance& tol)
{
    const auto* impl = static_cast<const WzGeSurfaceImpl*>(surface.impl());
    return impl && geSurfaceClosureFlags(*impl, uFlags, vFlags, tol);
}
