#pragma once
// The domain of a face in its parameter plane, taken straight from the
// B-rep and independent of the renderer's loop building: each loop's
// coedges sampled finely in their loop direction, inverted onto the surface
// and unwrapped into one continuous chain in the plane that covers the
// closed directions (so that a circle round a cylinder runs from u to
// u + 2 pi). Points where a whole parameter line collapses (poles, a cone's
// apex) take the free coordinate of their neighbours and join them along the
// degenerate side.
//
// A point is inside when the nearest boundary met walking from it along a
// parameter line (wrapped by the period where the line is closed) leaves
// the face: the face lies left of its loops in (u, v), or right of them
// when the face's normal runs against u x v (the face against its surface,
// or the surface's normal against its parameters). That needs no closed
// polygon, so loops that wrap round a seam count as they are.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrFaceLoopTraverser.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrLoopEdgeTraverser.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"

namespace face_domain
{
struct FaceDomain
{
    double periodU = 0, periodV = 0; // 0: the direction is not closed
    WzGeInterval rangeU, rangeV;     // the surface's envelope
    bool againstSurface = false;     // the face runs against its surface
    std::vector<std::vector<WzGePoint2d>> loops; // chains in the covering plane
    std::vector<std::vector<WzGePoint3d>> edges3d; // the coedges' samples in space

    // +1 inside, -1 outside, 0 on the boundary (exactly met).
    int classify(const WzGePoint2d& p) const
    {
        bool anyChain = false;
        for (const auto& l : loops) anyChain |= l.size() > 1;
        // No loop but points: the face is its whole surface.
        if (!anyChain) return 1;
        for (const bool alongU : {true, false})
        {
            const std::optional<int> r = walk(p, alongU);
            if (r) return *r;
        }
        // No boundary on either line through the point: inside unless some
        // loop that closes in the plane encloses the face (counter-clockwise).
        for (const auto& l : loops)
            if (l.size() > 2 && closesInPlane(l) && (signedArea(l) > 0) != againstSurface) return -1;
        return 1;
    }

    // Shortest distance in space from a point to the sampled coedges.
    double distanceToEdges(const WzGePoint3d& p) const
    {
        double best = std::numeric_limits<double>::infinity();
        for (const auto& e : edges3d)
            for (std::size_t i = 1; i < e.size(); ++i)
            {
                const WzGeVector3d ab = e[i] - e[i - 1];
                const double len2 = ab.dotProduct(ab);
                const double t = len2 > 0 ? std::clamp((p - e[i - 1]).dotProduct(ab) / len2, 0.0, 1.0) : 0.0;
                best = std::min(best, p.distanceTo(e[i - 1] + ab * t));
            }
        return best;
    }

private:
    // Closed through the chain's ends.
    static double signedArea(const std::vector<WzGePoint2d>& l)
    {
        double a = 0;
        for (std::size_t i = 1; i < l.size(); ++i) a += (l[i - 1].x * l[i].y - l[i].x * l[i - 1].y);
        a += l.back().x * l.front().y - l.front().x * l.back().y;
        return a / 2;
    }
    bool closesInPlane(const std::vector<WzGePoint2d>& l) const
    {
        const double du = std::fabs(l.back().x - l.front().x), dv = std::fabs(l.back().y - l.front().y);
        return (periodU == 0 || du < periodU / 2) && (periodV == 0 || dv < periodV / 2);
    }
    // The nearest crossing walking from p along u (line v = p.v) or along v.
    // Ahead first; where the walk's direction is open, behind as well.
    std::optional<int> walk(const WzGePoint2d& p, bool alongU) const
    {
        const double along = alongU ? p.x : p.y, across = alongU ? p.y : p.x;
        const double walkPeriod = alongU ? periodU : periodV, acrossPeriod = alongU ? periodV : periodU;
        double ahead = std::numeric_limits<double>::infinity(), behind = -ahead;
        int aheadSign = 0, behindSign = 0;
        for (const auto& l : loops)
            for (std::size_t i = 1; i < l.size(); ++i)
            {
                const double a0 = alongU ? l[i - 1].x : l[i - 1].y, a1 = alongU ? l[i].x : l[i].y;
                const double c0 = alongU ? l[i - 1].y : l[i - 1].x, c1 = alongU ? l[i].y : l[i].x;
                if (c0 == c1) continue; // along the line: its ends count
                // Copies of the segment across the closed direction that meet the line.
                long first = 0, last = 0;
                if (acrossPeriod > 0)
                {
                    first = long(std::floor((across - std::max(c0, c1)) / acrossPeriod)) - 1;
                    last = long(std::floor((across - std::min(c0, c1)) / acrossPeriod)) + 1;
                }
                for (long m = first; m <= last; ++m)
                {
                    const double s0 = c0 + double(m) * acrossPeriod, s1 = c1 + double(m) * acrossPeriod;
                    if ((s0 > across) == (s1 > across)) continue;
                    double d = a0 + (across - s0) * (a1 - a0) / (s1 - s0) - along;
                    if (walkPeriod > 0) d -= std::floor(d / walkPeriod) * walkPeriod;
                    if (d == 0) return 0;
                    // Walking +u, a crossing going +v has the face behind it
                    // (left of the segment): it leaves. Walking +v, one going -u.
                    const bool leaves = alongU ? s1 > s0 : s1 < s0;
                    const int sign = (leaves != againstSurface) ? 1 : -1; // 1: inside before it
                    if (d > 0 && d < ahead)
                    {
                        ahead = d;
                        aheadSign = sign;
                    }
                    if (d < 0 && d > behind)
                    {
                        behind = d;
                        behindSign = sign;
                    }
                }
            }
        if (aheadSign != 0) return aheadSign;
        if (behindSign != 0) return -behindSign;
        return std::nullopt;
    }
};

// A point where the surface's whole parameter line in one direction meets
// in space: its coordinate in that direction is free. 1 for u, 2 for v.
inline int collapsedDirection(const WzGeSurface& s, const FaceDomain& d, const WzGePoint2d& uv, double size)
{
    const auto spread = [&](bool inU) {
        const WzGeInterval& r = inU ? d.rangeU : d.rangeV;
        if (!r.isBounded()) return std::numeric_limits<double>::infinity();
        const WzGePoint3d p0 = s.evalPoint(inU ? WzGePoint2d(r.lowerBound(), uv.y) : WzGePoint2d(uv.x, r.lowerBound()));
        double far = 0;
        for (int k = 1; k <= 4; ++k)
        {
            const double t = r.lowerBound() + r.length() * k / 4.0;
            far = std::max(far, s.evalPoint(inU ? WzGePoint2d(t, uv.y) : WzGePoint2d(uv.x, t)).distanceTo(p0));
        }
        return far;
    };
    if (spread(true) < 1e-9 * size) return 1;
    if (spread(false) < 1e-9 * size) return 2;
    return 0;
}

// Whether the surface's normal at a point runs against u x v (the
// parameter directions by differences, the normal as the surface gives it).
inline bool normalAgainstParams(const WzGeSurface& s, const WzGePoint2d& at)
{
    WzArray<WzGeVector3d> derivatives;
    WzGeVector3d normal;
    try
    {
        s.evalPoint(at, 1, derivatives, normal);
    }
    catch (...)
    {
        // Surfaces without an evaluated normal: u x v unless reversed.
        return s.isNormalReversed();
    }
    const double h = 1e-6;
    const WzGeVector3d du = s.evalPoint(WzGePoint2d(at.x + h, at.y)) - s.evalPoint(WzGePoint2d(at.x - h, at.y));
    const WzGeVector3d dv = s.evalPoint(WzGePoint2d(at.x, at.y + h)) - s.evalPoint(WzGePoint2d(at.x, at.y - h));
    return normal.dotProduct(du.crossProduct(dv)) < 0;
}

// The face's domain; samples per coedge curve as given.
inline FaceDomain faceDomain(const WzBrFace& face, wrSurface& adapter, int samples = 128)
{
    FaceDomain d;
    const WzGeSurface& s = adapter.geSurface();
    s.getEnvelope(d.rangeU, d.rangeV);
    const auto periodOf = [](bool closed, const WzGeInterval& r) {
        return closed && r.isBounded() && r.length() > 0 && std::isfinite(r.length()) ? r.length() : 0.0;
    };
    d.periodU = periodOf(s.isClosedInU(), d.rangeU);
    d.periodV = periodOf(s.isClosedInV(), d.rangeV);
    d.againstSurface = !face.getOrientToSurface();
    WzBrFaceLoopTraverser loops;
    if (loops.setFace(face) != kWzBrOk) return d;
    double size = 0;
    struct Sample
    {
        WzGePoint2d uv;
        int free; // collapsed direction, 0 none
    };
    std::vector<std::vector<Sample>> raw;
    for (; !loops.done(); loops.next())
    {
        WzBrLoop loop;
        loops.getLoop(loop);
        WzBrLoopEdgeTraverser walk;
        std::vector<Sample>& chain = raw.emplace_back();
        if (walk.setLoop(loop) != kWzBrOk) continue;
        std::vector<std::unique_ptr<WzGeCurve3d>> curves;
        for (; !walk.done(); walk.next())
        {
            std::unique_ptr<WzGeCurve3d> curve(walk.getCoedgeCurve());
            if (!curve) continue; // a vertex alone: no boundary of its own
            WzGeInterval range;
            curve->getInterval(range);
            if (range.isBounded() && range.length() > 0) curves.push_back(std::move(curve));
        }
        const auto ends = [&](std::size_t i, bool start) {
            WzGeInterval r;
            curves[i]->getInterval(r);
            return curves[i]->evalPoint(start ? r.lowerBound() : r.upperBound());
        };
        const auto closedCurve = [&](std::size_t i) {
            const WzGePoint3d a = ends(i, true), b = ends(i, false);
            double reach = 0;
            WzGeInterval r;
            curves[i]->getInterval(r);
            for (int k = 1; k < 4; ++k)
                reach = std::max(reach, a.distanceTo(curves[i]->evalPoint(r.lowerBound() + r.length() * k / 4)));
            return a.distanceTo(b) < 1e-9 * std::max(reach, 1e-300);
        };
        const std::size_t count = curves.size();
        for (std::size_t i = 0; i < count; ++i)
        {
            WzGeInterval range;
            curves[i]->getInterval(range);
            const double length = range.length();
            // A closed curve's own start need not be the loop's vertex: it
            // starts where its open neighbour meets it.
            double start = range.lowerBound();
            if (count > 1 && closedCurve(i))
                for (std::size_t k = 1; k < count; ++k)
                {
                    const std::size_t before = (i + count - k) % count, after = (i + k) % count;
                    if (!closedCurve(before))
                    {
                        start = curves[i]->paramOf(ends(before, false));
                        break;
                    }
                    if (!closedCurve(after))
                    {
                        start = curves[i]->paramOf(ends(after, true));
                        break;
                    }
                }
            std::vector<WzGePoint3d>& e3 = d.edges3d.emplace_back();
            for (int k = 0; k <= samples; ++k)
            {
                double t = start + length * k / double(samples);
                if (t > range.upperBound()) t -= length;
                const WzGePoint3d p = curves[i]->evalPoint(t);
                if (!e3.empty()) size = std::max(size, p.distanceTo(d.edges3d.front().front()));
                e3.push_back(p);
                chain.push_back({adapter.paramOfPoint(p, 0.0), 0});
            }
        }
    }
    size = std::max(size, 1e-9);
    // The loops keep the face on their left seen from the face's normal: in
    // (u, v) that is the left where the normal is u x v, so a surface whose
    // normal runs against u x v swaps sides too.
    // The envelope's middle (the sides may be poles, or ends of a patch).
    if (d.rangeU.isBounded() && d.rangeV.isBounded() &&
        normalAgainstParams(s, WzGePoint2d((d.rangeU.lowerBound() + d.rangeU.upperBound()) / 2,
                                           (d.rangeV.lowerBound() + d.rangeV.upperBound()) / 2)))
        d.againstSurface = !d.againstSurface;
    for (auto& chain : raw)
    {
        for (Sample& q : chain) q.free = collapsedDirection(s, d, q.uv, size);
        std::vector<WzGePoint2d>& out = d.loops.emplace_back();
        const std::size_t n = chain.size();
        // A free coordinate joins its neighbours: the previous point's value,
        // then the next one's, along the collapsed side.
        const auto neighbour = [&](std::size_t i, bool before) -> const Sample* {
            for (std::size_t k = 1; k < n; ++k)
            {
                const Sample& q = chain[before ? (i + n - k) % n : (i + k) % n];
                if (q.free == 0) return &q;
            }
            return nullptr;
        };
        for (std::size_t i = 0; i < n; ++i)
        {
            const Sample& q = chain[i];
            if (q.free == 0)
            {
                out.push_back(q.uv);
                continue;
            }
            for (const bool before : {true, false})
            {
                const Sample* pN = neighbour(i, before);
                WzGePoint2d uv = q.uv;
                if (pN) (q.free == 1 ? uv.x : uv.y) = q.free == 1 ? pN->uv.x : pN->uv.y;
                out.push_back(uv);
            }
        }
        // Unwrapped: each point by whole periods nearest its predecessor.
        for (std::size_t i = 1; i < out.size(); ++i)
        {
            if (d.periodU > 0) out[i].x -= std::round((out[i].x - out[i - 1].x) / d.periodU) * d.periodU;
            if (d.periodV > 0) out[i].y -= std::round((out[i].y - out[i - 1].y) / d.periodV) * d.periodV;
        }
    }
    return d;
}
} // namespace face_domain
