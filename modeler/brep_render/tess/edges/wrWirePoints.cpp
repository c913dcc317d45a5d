// The parameter-point pass of an edge wire on the face of its newest use.

#include "modeler/brep_render/tess/edges/wrWirePointsImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeParamsImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeWireImpl.h"
#include "modeler/brep_render/tess/edges/wrFaceTableImpl.h"

namespace wrWirePoints
{
namespace
{
// Maps the points of a wire onto one of its faces and reworks the wire until neighbouring points
// can be joined in the (u,v) plane. A single index walks the pairs of neighbours: the far point is
// mapped if it still carries the infinite marker, pole coordinates are settled, and then the pair
// is either split at a seam or refined to the step limits. Point indices, parameters and the (u,v)
// list of each face use run in parallel, so an insertion or removal has to touch them together. A
// changed pair is looked at again before the walk moves on.
constexpr double kInf = std::numeric_limits<double>::infinity();

bool isUnmapped(const WzGePoint2d& p) noexcept
{
    return p.x == kInf && p.y == kInf;
}
double& coordOf(WzGePoint2d& p, int i) noexcept
{
    return i == 0 ? p.x : p.y;
}
double coordOf(const WzGePoint2d& p, int i) noexcept
{
    return i == 0 ? p.x : p.y;
}
bool within(double a, double b, double eps) noexcept
{
    return std::fabs(a - b) <= eps;
}
// A step of practically zero stands for no limit in that direction, so it must not be compared
// with a distance.
bool isLimit(double h) noexcept
{
    return std::fabs(h) > 1e-10;
}

// Works on the wire in place and holds references to wire, curve and pool, so it must not outlive
// the call that made it.
class WirePointPass
{
public:
    WirePointPass(wrEdgeWire& wire, std::size_t useIndex, const WzGeCurve3d& curve, double t0, double tol,
                  WzArray<WzGePoint3d>& pool, const wrIsolineRequest* pRequest)
        : m_wire(wire), m_use(useIndex), m_curve(curve), m_t0(t0), m_tol(tol), m_pool(pool)
    {
        m_g = wire.faceUses[useIndex].faceInfo->surface.get();
        m_s = &m_g->geSurface();
        m_s->getEnvelope(m_range[0], m_range[1]);
        m_h[0] = m_g->maxStepU(true, pRequest);
        m_h[1] = m_g->maxStepV(true, pRequest);
        m_jump[0] = m_g->seamJumpU();
        m_jump[1] = m_g->seamJumpV();
        // The side bits are 1, 2, 4 and 8, so 15 asks about the four sides together.
        m_anyDegenerate = m_g->isDegenerateSide(15);
        m_isSphere = m_s->type() == kSphere;
        m_isNurbs = m_s->type() == kNurbSurface;
        m_isArc = curve.type() == kCircArc3d || curve.type() == kEllipArc3d;
        m_closedBoth = m_s->isClosedInU() && m_s->isClosedInV();
    }

    bool run();

private:
    // A seam needs a finite box side to unwrap by.
    bool hasPeriod(int i) const { return m_range[i].isBounded() && m_range[i].length() > 1e-10 && std::isfinite(m_range[i].length()); }
    std::vector<WzGePoint2d>& uv() { return m_wire.faceUses[m_use].uvPoints; }
    // The wire's parameter is shifted by the use's offset to get the parameter on that use's own
    // curve. The loop tolerance of this pass is applied to the other uses as well.
    WzGePoint2d mapAt(const wrWireFaceUse& use, double t, const WzGePoint3d& x) const
    {
        return use.faceInfo->surface->paramOnEdge(use.paramCurve.get(), t - use.paramOffset, x, m_tol);
    }
    WzGePoint2d mapPoint(const wrWireFaceUse& use, std::size_t k) const
    {
        return mapAt(use, m_wire.params[k], m_pool[m_wire.pointIndices[k]]);
    }
    std::uint32_t appendPool(const WzGePoint3d& x) { return m_pool.append(x); }
    // Compares positions, not indices: a point appended a second time at the same place counts as
    // the same.
    bool samePool(std::size_t a, std::size_t b) const
    {
        return m_pool[m_wire.pointIndices[a]].isEqualTo(m_pool[m_wire.pointIndices[b]]);
    }
    // Bound of a degenerate side: side bits 4, 1 (u min, max), 8, 2 (v min, max).
    bool onSide(const WzGePoint2d& p, int side) const
    {
        const int i = (side == 4 || side == 1) ? 0 : 1;
        const bool lower = side == 4 || side == 8;
        const double bound = lower ? m_range[i].lowerBound() : m_range[i].upperBound();
        return m_g->isDegenerateSide(side) && within(coordOf(p, i), bound, 1e-6);
    }
    void insertWirePoint(std::size_t pos, std::uint32_t index, double t, const WzGePoint2d& uvCur);
    void removeWirePoint(std::size_t k);
    // Whether the wire changed; *pInserted counts the points put before k.
    bool mapWirePoint(std::size_t k, std::size_t* pInserted);
    bool stepToMappable(double from, double to, double* pT, WzGePoint3d* pX, WzGePoint2d* pQ) const;
    void fixPoles(std::size_t u);
    // Advance moves on to the next pair, Stay examines the pair at the current index again because
    // the wire has changed, and Fail ends the pass.
    enum class Step { Advance, Stay, Fail };
    Step seamCrossing(std::size_t u, int i, WzGePoint2d a, WzGePoint2d b);
    Step refine(std::size_t& u);
    bool findSeamParam(int i, double a, double b, bool aUpper, double* pT, WzGePoint3d* pX,
                       WzGePoint2d* pQ) const;
    // Called when the new points are already in the point indices and parameters but not yet in
    // the (u,v) lists of the other uses. Case 4 adds one point after U (second), case 6 one before
    // the old U+1 (first), and case 5 adds two between them (both flags).
    void updateOtherUses(std::size_t u, int kase, bool first, bool second, const WzGePoint3d& x);

    wrEdgeWire& m_wire;
    std::size_t m_use;
    const WzGeCurve3d& m_curve;
    double m_t0;
    double m_tol;
    WzArray<WzGePoint3d>& m_pool;
    wrSurface* m_g = nullptr;
    const WzGeSurface* m_s = nullptr;
    // Box of the surface's parameters, u at 0 and v at 1; the arrays below use the same order.
    WzGeInterval m_range[2];
    double m_h[2] = {0, 0};
    // A difference between neighbours above this is taken as a passage over the seam, not as a
    // long step. Infinity means that no finite difference is one.
    double m_jump[2] = {kInf, kInf};
    bool m_anyDegenerate = false, m_isSphere = false, m_isNurbs = false, m_isArc = false, m_closedBoth = false;
};

void WirePointPass::insertWirePoint(std::size_t pos, std::uint32_t index, double t, const WzGePoint2d& uvCur)
{
    m_wire.pointIndices.insert(m_wire.pointIndices.begin() + std::ptrdiff_t(pos), index);
    m_wire.params.insert(m_wire.params.begin() + std::ptrdiff_t(pos), t);
    for (wrWireFaceUse& use : m_wire.faceUses)
    {
        // A use on the same surface object takes the value already found; one on another surface
        // maps the point for itself.
        const WzGePoint2d value =
            &use.faceInfo->surface->geSurface() == m_s ? uvCur : mapAt(use, t, m_pool[index]);
        use.uvPoints.insert(use.uvPoints.begin() + std::ptrdiff_t(pos), value);
    }
}

void WirePointPass::removeWirePoint(std::size_t k)
{
    m_wire.pointIndices.erase(m_wire.pointIndices.begin() + std::ptrdiff_t(k));
    m_wire.params.erase(m_wire.params.begin() + std::ptrdiff_t(k));
    for (wrWireFaceUse& use : m_wire.faceUses) use.uvPoints.erase(use.uvPoints.begin() + std::ptrdiff_t(k));
}

// From `from` toward `to` by tenths of their difference until a curve point
// maps; false when none does before `to` is reached.
bool WirePointPass::stepToMappable(double from, double to, double* pT, WzGePoint3d* pX, WzGePoint2d* pQ) const
{
    const double d = (to - from) / 10.0;
    for (int j = 1; j < 10; ++j)
    {
        const double t = from + d * j;
        // Holds for both directions: from 2 to 1 the first try is at 1.9. When both ends are
        // equal, d is 0 and the test ends the search at once.
        if (!(d > 0 ? t < to : t > to)) return false;
        const WzGePoint3d x = m_curve.evalPoint(t);
        const WzGePoint2d q = mapAt(m_wire.faceUses[m_use], t, x);
        if (isNoParam(q)) continue;
        *pT = t;
        *pX = x;
        *pQ = q;
        return true;
    }
    return false;
}

// Stores the mapping of point k, or drops the point from the whole wire when the face has no
// parameters for it. At a corner of a surface closed both ways it also tries to put a curve point
// on either side of the corner, so that the neighbours show which of the equivalent corners is
// meant.
bool WirePointPass::mapWirePoint(std::size_t k, std::size_t* pInserted)
{
    *pInserted = 0;
    const WzGePoint2d p = mapPoint(m_wire.faceUses[m_use], k);
    uv()[k] = p;
    if (isNoParam(p))
    {
        removeWirePoint(k);
        return true;
    }
    if (!m_closedBoth || !wrEdgeParams::isDomainCorner(*m_s, p, 1e-9)) return false;
    // A corner is on both seams at once: neighbours beside it say which side.
    if (k > 0)
    {
        const WzGePoint2d prev = uv()[k - 1];
        for (int i = 0; i < 2; ++i)
        {
            const double h = m_h[i];
            // A previous point farther than one step from both bounds is not beside the corner, so
            // the corner is left without extra points.
            const double c = coordOf(prev, i);
            if (isLimit(h) && !(within(c, m_range[i].lowerBound(), h) || within(c, m_range[i].upperBound(), h)))
                return false;
        }
        double t = 0;
        WzGePoint3d x;
        WzGePoint2d q;
        if (stepToMappable(m_wire.params[k], m_wire.params[k - 1], &t, &x, &q))
        {
            // The new point takes place k and pushes the corner to k + 1. The caller gets the
            // count so that its index can follow.
            insertWirePoint(k, appendPool(x), t, q);
            *pInserted = 1;
            ++k;
        }
    }
    if (k + 1 >= m_wire.pointCount()) return false;
    double t = 0;
    WzGePoint3d x;
    WzGePoint2d q;
    if (!stepToMappable(m_wire.params[k], m_wire.params[k + 1], &t, &x, &q)) return false;
    insertWirePoint(k + 1, appendPool(x), t, q);
    return true;
}

// On a degenerate side the running coordinate is arbitrary, as the whole side is one point in
// space, so it is copied from the neighbour. With u min = 0 degenerate, a = (0.3, 1.2) and b =
// (1e-7, 0) turn b into (0, 1.2), and the step enters the pole along a line of constant v. A pole
// inside the wire is first b and then a, so it ends with the value of the point after it.
void WirePointPass::fixPoles(std::size_t u)
{
    WzGePoint2d& a = uv()[u];
    WzGePoint2d& b = uv()[u + 1];
    if (onSide(a, 4) || onSide(a, 1)) a.y = b.y;
    if (onSide(a, 8) || onSide(a, 2)) a.x = b.x;
    // Only b is moved onto the bound: a was b of an earlier pair or was snapped at the start of
    // run.
    if (onSide(b, 4)) b.x = m_range[0].lowerBound();
    else if (onSide(b, 1)) b.x = m_range[0].upperBound();
    if (onSide(b, 8)) b.y = m_range[1].lowerBound();
    else if (onSide(b, 2)) b.y = m_range[1].upperBound();
    if (onSide(b, 4) || onSide(b, 1)) b.y = a.y;
    if (onSide(b, 8) || onSide(b, 2)) b.x = a.x;
}

// Walks from a toward b in steps of g and halves g whenever a step lands past the seam, so a stays
// on its starting side. The side is told by the half of the range the coordinate falls in, which
// holds while the pair lies near the seam. It steps upward, so a must not exceed b.
bool WirePointPass::findSeamParam(int i, double a, double b, bool aUpper, double* pT, WzGePoint3d* pX,
                                  WzGePoint2d* pQ) const
{
    const WzGeInterval& range = m_range[i];
    const double p = range.length();
    const double mid = (range.lowerBound() + range.upperBound()) / 2;
    double g = std::fabs(a - b) / 2;
    for (int halvings = 0; std::fabs(g) > 1e-11 && std::fabs(a - b) > 1e-10;)
    {
        const double t = std::min(b, a + g);
        const WzGePoint3d x = m_curve.evalPoint(t);
        const WzGePoint2d q = mapAt(m_wire.faceUses[m_use], t, x);
        const double c = coordOf(q, i);
        // Both bounds are the same seam, so the upper half is moved down one period first: in a
        // range 0 to 10, 9.9999995 becomes -5e-7 and counts as on it.
        if (within(c >= mid ? c - p : c, range.lowerBound(), 1e-6))
        {
            *pT = t;
            *pX = x;
            *pQ = q;
            return true;
        }
        // A point that cannot be mapped counts as past the seam.
        const bool crossed = isNoParam(q) || (aUpper ? c < mid : c >= mid);
        if (crossed)
        {
            if (++halvings > kMaxSeamHalvings) return false;
            g /= 2;
        }
        else
        {
            if (t == a) return false; // a + g no longer moves
            a = t;
        }
    }
    return false;
}

// The other uses get, at U+1, their own neighbouring value where the new
// point coincides with a neighbour, else their mapping of the new point.
void WirePointPass::updateOtherUses(std::size_t u, int kase, bool first, bool second, const WzGePoint3d& x)
{
    // The wire already has its new length, while the lists below still lack the new points.
    const std::size_t n = m_wire.pointCount();
    const double t = m_wire.params[u + 1];
    for (std::size_t f = 0; f < m_wire.faceUses.size(); ++f)
    {
        if (f == m_use) continue;
        wrWireFaceUse& use = m_wire.faceUses[f];
        auto& pts = use.uvPoints;
        const auto at = pts.begin() + std::ptrdiff_t(u + 1);
        if (first)
        {
            WzGePoint2d value;
            // The old neighbour still sits at u + 1 in this list, but in the wire it has moved to
            // u + 2 after one insertion and to u + 3 after two. The pool test and the list
            // therefore use different indices.
            if (samePool(u + 1, u)) value = pts[u];
            else if (kase == 6) value = (u + 2 < n && samePool(u + 2, u + 1)) ? pts[u + 1] : mapAt(use, t, x);
            else value = (u + 3 < n && samePool(u + 3, u + 1)) ? pts[u + 1] : mapAt(use, t, x);
            pts.insert(at, value);
        }
        if (second)
        {
            const auto at2 = pts.begin() + std::ptrdiff_t(u + 1);
            WzGePoint2d value;
            // In case 5 the two new points share one pool index, so this one repeats the value
            // that was just inserted.
            if (samePool(u + 1, u)) value = pts[u];
            else if (u + 2 < n && samePool(u + 2, u + 1)) value = pts[u + 1];
            else value = mapAt(use, t, x);
            pts.insert(at2, value);
        }
    }
}

// Splits a pair that jumps over the seam in direction i, so that one part ends on one bound and
// the next starts on the opposite bound. The points a and b are copies; shifting them does not
// alter the wire.
WirePointPass::Step WirePointPass::seamCrossing(std::size_t u, int i, WzGePoint2d a, WzGePoint2d b)
{
    const int o = 1 - i;
    const WzGeInterval& ri = m_range[i];
    const WzGeInterval& ro = m_range[o];
    const int minSide = o == 0 ? 4 : 8;
    const int maxSide = o == 0 ? 1 : 2;
    const auto atPole = [&](double c) {
        return (within(c, ro.lowerBound(), 1e-9) && m_g->isDegenerateSide(minSide)) ||
               (within(c, ro.upperBound(), 1e-9) && m_g->isDegenerateSide(maxSide));
    };
    // At a pole the jump in i has no length in space, so it is no real crossing. That holds only
    // while the other coordinate does not jump too.
    if (!(std::fabs(coordOf(a, o) - coordOf(b, o)) > m_jump[o]) && (atPole(coordOf(a, o)) || atPole(coordOf(b, o))))
        return Step::Advance;
    const double p = ri.length();
    // The higher point goes down one period, which puts the seam at the lower bound: in a range 0
    // to 10, a = 9.8 and b = 0.3 become -0.2 and 0.3.
    const bool bShifted = coordOf(b, i) > coordOf(a, i);
    if (bShifted) coordOf(b, i) -= p;
    else coordOf(a, i) -= p;
    bool aOn = within(coordOf(a, i), ri.lowerBound(), 1e-9);
    bool bOn = within(coordOf(b, i), ri.lowerBound(), 1e-9);
    // Both ends lie on the seam, one on each bound. This is also the pair that the insertions
    // below leave behind, so without this exit they would be repeated.
    if (aOn && bOn) return Step::Advance;
    if (m_isSphere && !aOn && !bOn)
    {
        // A point at a pole of the sphere lies on the seam.
        const WzGeInterval& iu = m_range[0];
        aOn = within(a.x, iu.lowerBound(), 1e-10) || within(a.x, iu.upperBound(), 1e-10);
        bOn = within(b.x, iu.lowerBound(), 1e-10) || within(b.x, iu.upperBound(), 1e-10);
    }
    auto& pi = m_wire.pointIndices;
    auto& params = m_wire.params;
    auto& cur = uv();
    if (aOn)
    {
        const double t = params[u];
        const WzGePoint3d x = m_curve.evalPoint(t);
        WzGePoint2d q = cur[u];
        // The point is doubled on the bound where b lies: 10 followed by 0.3 becomes 10, 0, 0.3.
        coordOf(q, i) = bShifted ? ri.upperBound() : ri.lowerBound();
        params.insert(params.begin() + std::ptrdiff_t(u + 1), t);
        pi.insert(pi.begin() + std::ptrdiff_t(u + 1), appendPool(x));
        cur.insert(cur.begin() + std::ptrdiff_t(u + 1), q);
        updateOtherUses(u, 4, false, true, x);
        return Step::Stay;
    }
    if (!bOn)
    {
        const double mid = (ri.lowerBound() + ri.upperBound()) / 2;
        double t = 0;
        WzGePoint3d x;
        WzGePoint2d q;
        if (!findSeamParam(i, params[u], params[u + 1], coordOf(cur[u], i) > mid, &t, &x, &q))
            return Step::Advance;
        if (m_isArc)
        {
            // An arc's parameter is brought to t0 or above by whole turns: with t0 = 1, 0.5
            // becomes about 6.783. The test before it keeps a value just below t0 through rounding
            // from gaining a full turn.
            if (within(t, m_t0, 1e-10)) t = m_t0;
            else if (t < m_t0) t += wrEdgeParams::kTwoPi * std::ceil((m_t0 - t) / wrEdgeParams::kTwoPi);
        }
        WzGePoint2d lo = q, hi = q;
        coordOf(lo, i) = ri.lowerBound();
        coordOf(hi, i) = ri.upperBound();
        const std::uint32_t index = appendPool(x);
        params.insert(params.begin() + std::ptrdiff_t(u + 1), 2, t);
        pi.insert(pi.begin() + std::ptrdiff_t(u + 1), 2, index);
        // The first point closes a's side and the second opens b's: 9.8 to 0.3 becomes 9.8, 10, 0,
        // 0.3. Both share one pool point and one parameter.
        const WzGePoint2d firstQ = bShifted ? lo : hi;
        const WzGePoint2d secondQ = bShifted ? hi : lo;
        // Both go in at the same position, so the second is inserted first.
        cur.insert(cur.begin() + std::ptrdiff_t(u + 1), secondQ);
        cur.insert(cur.begin() + std::ptrdiff_t(u + 1), firstQ);
        updateOtherUses(u, 5, true, true, x);
        return Step::Stay;
    }
    const double t = params[u + 1];
    const WzGePoint3d x = m_curve.evalPoint(t);
    WzGePoint2d q = cur[u + 1];
    // Here b is doubled on a's side: 9.8 followed by 0 becomes 9.8, 10, 0.
    coordOf(q, i) = bShifted ? ri.lowerBound() : ri.upperBound();
    params.insert(params.begin() + std::ptrdiff_t(u + 1), t);
    pi.insert(pi.begin() + std::ptrdiff_t(u + 1), appendPool(x));
    cur.insert(cur.begin() + std::ptrdiff_t(u + 1), q);
    updateOtherUses(u, 6, true, false, x);
    return Step::Stay;
}

// Shortens a pair that exceeds the step limit in u or v, normally by adding the curve point
// halfway between the parameters. The two halves come up again as pairs of their own, so the
// splitting repeats until the limits are met or nothing more can be added.
WirePointPass::Step WirePointPass::refine(std::size_t& u)
{
    const WzGePoint2d a = uv()[u];
    const WzGePoint2d b = uv()[u + 1];
    const double du = std::fabs(a.x - b.x), dv = std::fabs(a.y - b.y);
    const bool exceedU = isLimit(m_h[0]) && m_h[0] < du;
    const bool exceedV = isLimit(m_h[1]) && m_h[1] < dv;
    if (!exceedU && !exceedV) return Step::Advance;
    if (m_anyDegenerate)
    {
        const auto near = [](const WzGePoint2d& p, const WzGePoint2d& q, int i, double bound) {
            return within(coordOf(p, i), bound, 1e-6) || within(coordOf(q, i), bound, 1e-6);
        };
        // A long step in v alone is accepted when one end touches a degenerate u side, and the
        // same with u and v exchanged, since the running coordinate means nothing at the pole.
        if ((!exceedU && ((m_g->isDegenerateSide(4) && near(a, b, 0, m_range[0].lowerBound())) ||
                          (m_g->isDegenerateSide(1) && near(a, b, 0, m_range[0].upperBound())))) ||
            (!exceedV && ((m_g->isDegenerateSide(8) && near(a, b, 1, m_range[1].lowerBound())) ||
                          (m_g->isDegenerateSide(2) && near(a, b, 1, m_range[1].upperBound())))))
            return Step::Advance;
    }
    auto& params = m_wire.params;
    // With equal parameters there is no curve between the points, and halving would give the same
    // parameter again.
    const bool collapsed = within(params[u], params[u + 1], 1e-13);
    if (collapsed && m_isNurbs)
    {
        // The points added below get values for this use alone, so a wire with further uses is
        // left as it is to keep the lists equally long.
        if (m_wire.faceUses.size() != 1) return Step::Advance;
        // Rounds the number of steps to the nearest whole: du = 1 with a limit of 0.25 gives 4.5,
        // so m is 4. The m + 1 parts are then 0.2 wide, within the limit.
        const double mu = exceedU ? (du + m_h[0] / 2) / m_h[0] : 0.0;
        const double mv = exceedV ? (dv + m_h[1] / 2) / m_h[1] : 0.0;
        const double mReal = std::max(mu, mv);
        // m is unbounded for tiny steps: check it against the limit first.
        if (!(mReal < double(kMaxWirePoints)) || m_wire.pointCount() + std::size_t(mReal) + 2 > kMaxWirePoints)
            return Step::Fail;
        const std::size_t m = std::size_t(mReal);
        const double t = params[u];
        const std::uint32_t index = m_wire.pointIndices[u];
        // A straight run in (u,v) from a to b that includes copies of both ends, with all its
        // points at the same place in space.
        std::vector<WzGePoint2d> run(m + 2);
        for (std::size_t k = 0; k < m + 2; ++k)
        {
            const double s = double(k) / double(m + 1);
            run[k] = WzGePoint2d(a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s);
        }
        auto& cur = uv();
        cur.insert(cur.begin() + std::ptrdiff_t(u + 1), run.begin(), run.end());
        params.insert(params.begin() + std::ptrdiff_t(u + 1), m + 2, t);
        m_wire.pointIndices.insert(m_wire.pointIndices.begin() + std::ptrdiff_t(u + 1), m + 2, index);
        // Skips a and the m + 2 new points, so the walk goes on from the old b.
        u += m + 3;
        return Step::Stay;
    }
    if (collapsed) return Step::Fail;
    const double t = (params[u] + params[u + 1]) / 2;
    const WzGePoint3d x = m_curve.evalPoint(t);
    // The values are gathered for all uses before anything is inserted: if one face cannot map the
    // point, the wire is still unchanged and the long step is kept.
    std::vector<WzGePoint2d> mapped;
    for (const wrWireFaceUse& use : m_wire.faceUses)
    {
        const WzGePoint2d q = mapAt(use, t, x);
        if (isNoParam(q)) return Step::Advance;
        mapped.push_back(q);
    }
    for (std::size_t f = 0; f < m_wire.faceUses.size(); ++f)
    {
        auto& pts = m_wire.faceUses[f].uvPoints;
        pts.insert(pts.begin() + std::ptrdiff_t(u + 1), mapped[f]);
    }
    params.insert(params.begin() + std::ptrdiff_t(u + 1), t);
    m_wire.pointIndices.insert(m_wire.pointIndices.begin() + std::ptrdiff_t(u + 1), appendPool(x));
    return Step::Stay;
}

// Returns true when the last pair has been dealt with, and also when the wire has become empty or
// has a single point left. The point count is read anew in each round because the steps change it.
bool WirePointPass::run()
{
    std::size_t inserted = 0;
    while (m_wire.pointCount() > 0 && isUnmapped(uv()[0])) mapWirePoint(0, &inserted);
    if (m_anyDegenerate && m_wire.pointCount() > 0)
    {
        // The first point is never b of a pair, so fixPoles would not snap it onto its degenerate
        // side.
        WzGePoint2d& p = uv()[0];
        if (m_g->isDegenerateSide(4) && within(p.x, m_range[0].lowerBound(), 1e-6)) p.x = m_range[0].lowerBound();
        else if (m_g->isDegenerateSide(1) && within(p.x, m_range[0].upperBound(), 1e-6))
            p.x = m_range[0].upperBound();
        if (m_g->isDegenerateSide(8) && within(p.y, m_range[1].lowerBound(), 1e-6)) p.y = m_range[1].lowerBound();
        else if (m_g->isDegenerateSide(2) && within(p.y, m_range[1].upperBound(), 1e-6))
            p.y = m_range[1].upperBound();
    }
    std::size_t u = 0;
    for (;;)
    {
        const std::size_t n = m_wire.pointCount();
        if (u + 1 >= n) return true;
        // Splitting can go on for long on difficult surfaces; this bounds the pass.
        if (n > kMaxWirePoints) return false;
        if (isUnmapped(uv()[u + 1]))
        {
            const bool changed = mapWirePoint(u + 1, &inserted);
            // Follows a point put before the corner, so that u + 1 is still the corner.
            u += inserted;
            if (changed) continue;
            if (u + 1 >= m_wire.pointCount()) continue;
        }
        if (m_anyDegenerate) fixPoles(u);
        // Copies, taken after fixPoles has settled them: insertions may move the list's storage
        // and would invalidate references.
        const WzGePoint2d a = uv()[u], b = uv()[u + 1];
        int crossing = -1;
        // The first direction that jumps is handled alone; if v jumps too, it is found when the
        // changed pair is examined again.
        for (int i = 0; i < 2 && crossing < 0; ++i)
            if (std::fabs(coordOf(a, i) - coordOf(b, i)) > m_jump[i] && hasPeriod(i)) crossing = i;
        Step step = crossing >= 0 ? seamCrossing(u, crossing, a, b) : refine(u);
        if (step == Step::Fail) return false;
        if (step == Step::Advance) ++u;
    }
}
} // namespace

// Changes wire and pool in place. On false from the pass, the points added so far remain, so the
// wire is not back in its former state. The remaining uses need their faceInfo too, because new
// points are mapped on them.
bool mapWirePoints(wrEdgeWire& wire, std::size_t useIndex, const WzGeCurve3d& curve, double t0,
                   double loopTolerance, WzArray<WzGePoint3d>& pool, const wrIsolineRequest* pRequest)
{
    if (useIndex >= wire.faceUses.size() || !wire.faceUses[useIndex].faceInfo) return false;
    WirePointPass pass(wire, useIndex, curve, t0, loopTolerance, pool, pRequest);
    return pass.run();
}
} // namespace wrWirePoints
