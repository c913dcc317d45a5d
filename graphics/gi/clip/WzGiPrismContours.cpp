/*
 * Intersects two sets of closed plane loops with the Clipper library, which works on integers.
 * Both sets are therefore put on one grid fitted to their joint bounds, intersected there and
 * turned back into doubles. Results are appended, so contours already in the output list stay.
 */
#include "graphics/gi/clip/WzGiPrismContours.h"

#include <algorithm>
#include <cmath>
#include <polyclipping/clipper.hpp>

#include "geometry/tess/WzGeClipperPaths.h"

void wzGiIntersectLoops(const WzGiPrismLoops& subject, const WzGiPrismLoops& clip, bool clipNonZero,
                        std::vector<WzGiPrismContour>& out)
{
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
    // If no grid can be fitted, the output list is left untouched.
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
    // The subject is even-odd, so a loop inside another cuts a hole. For the clip set the caller
    // chooses: where two loops of the same direction overlap, the winding number is 2, which
    // non-zero keeps and even-odd leaves out.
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
            // Measuring from the first vertex keeps the products small, so the doubles lose less
            // precision.
            const double ax = double(a.X - path[0].X), ay = double(a.Y - path[0].Y);
            const double bx = double(b.X - path[0].X), by = double(b.Y - path[0].Y);
            area2 += ax * by - bx * ay;
            perimeter += std::hypot(double(b.X - a.X), double(b.Y - a.Y));
        }
        // area2 is twice the signed area, negative for one direction of travel, hence the fabs. A
        // long strip of length L and width w has area2 = 2Lw and a perimeter near 2L, so it goes
        // when w is about 8 steps or less; a square goes up to a side of 16.
        if (std::fabs(area2) <= 8 * perimeter) continue;
        WzGiPrismContour c;
        c.hole = pNode->IsHole();
        c.points.reserve(pNode->Contour.size());
        for (const ClipperLib::IntPoint& ip : pNode->Contour) c.points.emplace_back(grid.fromX(ip.X), grid.fromY(ip.Y));
        out.push_back(std::move(c));
    }
}
