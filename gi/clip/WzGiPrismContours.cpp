#include "gi/clip/WzGiPrismContours.h"

#include <algorithm>
#include <cmath>
#include <polyclipping/clipper.hpp>

#include "geometry/tess/WzGeClipperPaths.h"

namespace
{
struct ContoursBox
{
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
};

ContoursBox contoursBox(const WzGiPrismLoops& loops) noexcept
{
    ContoursBox b;
    for (const auto& loop : loops)
        for (const WzGePoint2d& p : loop)
        {
            b.minX = std::min(b.minX, p.x);
            b.maxX = std::max(b.maxX, p.x);
            b.minY = std::min(b.minY, p.y);
            b.maxY = std::max(b.maxY, p.y);
        }
    return b;
}

// The loops cut to the box, one side at a time. Where a loop runs outside,
// the cut leaves a path along the box's side, which adds no area inside it.
WzGiPrismLoops contoursCropped(const WzGiPrismLoops& loops, const ContoursBox& b)
{
    WzGiPrismLoops out;
    std::vector<WzGePoint2d> cur, next;
    for (const auto& loop : loops)
    {
        cur = loop;
        for (int side = 0; side < 4 && cur.size() >= 3; ++side)
        {
            // Signed distance inside the side (>= 0 is kept).
            auto keep = [&](const WzGePoint2d& p) {
                switch (side)
                {
                case 0: return p.x - b.minX;
                case 1: return b.maxX - p.x;
                case 2: return p.y - b.minY;
                default: return b.maxY - p.y;
                }
            };
            next.clear();
            for (std::size_t i = 0, n = cur.size(); i < n; ++i)
            {
                const WzGePoint2d& p = cur[i];
                const WzGePoint2d& q = cur[(i + 1) % n];
                const double dp = keep(p), dq = keep(q);
                if (dp >= 0) next.push_back(p);
                if ((dp >= 0) != (dq >= 0))
                {
                    const double t = dp / (dp - dq);
                    WzGePoint2d x(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y));
                    // Exactly on the side, so that the paths along it match.
                    if (side < 2) x.x = side == 0 ? b.minX : b.maxX;
                    else x.y = side == 2 ? b.minY : b.maxY;
                    next.push_back(x);
                }
            }
            cur.swap(next);
        }
        if (cur.size() >= 3) out.push_back(cur);
    }
    return out;
}

// The box grown by a hundredth of its size, so that the other operand's cut
// paths lie outside everything of this one.
ContoursBox contoursGrown(const ContoursBox& b) noexcept
{
    const double m = 0.01 * ((b.maxX - b.minX) + (b.maxY - b.minY));
    return {b.minX - m, b.minY - m, b.maxX + m, b.maxY + m};
}

bool contoursWithin(const ContoursBox& inner, const ContoursBox& outer) noexcept
{
    return inner.minX >= outer.minX && inner.maxX <= outer.maxX && inner.minY >= outer.minY &&
           inner.maxY <= outer.maxY;
}
}  // namespace

void wzGiIntersectLoops(const WzGiPrismLoops& subjectIn, const WzGiPrismLoops& clipIn, bool clipNonZero,
                        std::vector<WzGiPrismContour>& out)
{
    // Each operand is cut to the other's box first: a boundary projected
    // into a steep plane reaches far beyond the face, and the grid of the
    // polygon clipper spans whatever it is given.
    const ContoursBox subjectBox = contoursBox(subjectIn), clipBox = contoursBox(clipIn);
    const ContoursBox subjectRoom = contoursGrown(subjectBox), clipRoom = contoursGrown(clipBox);
    WzGiPrismLoops subjectCut, clipCut;
    const bool cutSubject = !contoursWithin(subjectBox, clipRoom), cutClip = !contoursWithin(clipBox, subjectRoom);
    if (cutSubject) subjectCut = contoursCropped(subjectIn, clipRoom);
    if (cutClip) clipCut = contoursCropped(clipIn, subjectRoom);
    const WzGiPrismLoops& subject = cutSubject ? subjectCut : subjectIn;
    const WzGiPrismLoops& clip = cutClip ? clipCut : clipIn;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const WzGiPrismLoops* pSet : {&subject, &clip})
        for (const auto& loop : *pSet)
            for (const WzGePoint2d& p : loop)
            {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
    WzGeClipperGrid grid;
    if (!grid.fit(minX, minY, maxX, maxY)) return;
    ClipperLib::Clipper clipper;
    for (const WzGiPrismLoops* pSet : {&subject, &clip})
        for (const auto& loop : *pSet)
        {
            ClipperLib::Path path;
            path.reserve(loop.size());
            for (const WzGePoint2d& p : loop) path.emplace_back(grid.toX(p.x), grid.toY(p.y));
            clipper.AddPath(path, pSet == &subject ? ClipperLib::ptSubject : ClipperLib::ptClip, true);
        }
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd,
                    clipNonZero ? ClipperLib::pftNonZero : ClipperLib::pftEvenOdd);
    for (ClipperLib::PolyNode* pNode = tree.GetFirst(); pNode; pNode = pNode->GetNext())
    {
        if (pNode->Contour.size() < 3) continue;
        // A sliver a few grid steps wide is where the loops only touch
        // (a face resting on the boundary from outside): no area to keep.
        double area2 = 0, perimeter = 0;
        const ClipperLib::Path& path = pNode->Contour;
        for (std::size_t i = 0, n = path.size(); i < n; ++i)
        {
            const ClipperLib::IntPoint& a = path[i];
            const ClipperLib::IntPoint& b = path[(i + 1) % n];
            const double ax = double(a.X - path[0].X), ay = double(a.Y - path[0].Y);
            const double bx = double(b.X - path[0].X), by = double(b.Y - path[0].Y);
            area2 += ax * by - bx * ay;
            perimeter += std::hypot(double(b.X - a.X), double(b.Y - a.Y));
        }
        if (std::fabs(area2) <= 8 * perimeter) continue;
        WzGiPrismContour c;
        c.hole = pNode->IsHole();
        c.points.reserve(pNode->Contour.size());
        for (const ClipperLib::IntPoint& ip : pNode->Contour) c.points.emplace_back(grid.fromX(ip.X), grid.fromY(ip.Y));
        out.push_back(std::move(c));
    }
}
