// A self-crossing face whose two lobes cancel each other's signed area is
// still a face lying in its plane, not one standing edge-on to a polygon
// boundary: its lobes are cut by the boundary like any face.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/clip/HvClipSpace.h"
#include "geometry/clip/poly/HvClipPoly.h"

namespace ClipPolySelfCrossingFaceTests
{
using namespace HvClip;

// The area of the loops seen along z, holes negative.
double projectedArea(const ClipChainList& list)
{
    double total = 0;
    for (const ClipChain* c = list.pFirst; c; c = c->m_pNext)
    {
        double s = 0;
        for (const ClipVertex* v = c->pFirst; v; v = v->m_pNext)
        {
            const WzGePoint3d& a = v->point;
            const WzGePoint3d& b = (v->m_pNext ? v->m_pNext : c->pFirst)->point;
            s += a.x * b.y - b.x * a.y;
        }
        total += ((c->flags & ClipChain::kHole) ? -1 : 1) * std::fabs(s) / 2;
    }
    return total;
}

TEST(ClipPolySelfCrossingFaceTest, CancellingLobesAreCutInTheirPlane)
{
    // Tilts of the face's plane z = a x + b y + c.
    const double tilts[][3] = {{0, 0, 0}, {0.5, 0.25, 1}, {-2, 3, -4}};
    for (const auto& t : tilts)
    {
        ClipSpace space;
        // An inverted square keeps what lies outside it (and is cut by the sweep).
        const std::vector<WzGePoint3d> sq = {WzGePoint3d(2, 2, 0), WzGePoint3d(8, 2, 0), WzGePoint3d(8, 8, 0),
                                             WzGePoint3d(2, 8, 0)};
        ClipPoly* shape = space.createPoly();
        ClipContourInput in;
        in.pPoints = sq.data();
        in.count = 4;
        in.normal = WzGeVector3d(0, 0, 1);
        ASSERT_TRUE(shape->addContour(in, true));
        space.addShape(shape);
        // A bow tie: lobes of area 25 left and right of (5, 5), of which 9 each
        // lie inside the square.
        auto onPlane = [&](double x, double y) { return WzGePoint3d(x, y, t[0] * x + t[1] * y + t[2]); };
        ClipChainList list;
        ClipChain* c = space.newChain();
        for (const WzGePoint3d& p : {onPlane(0, 0), onPlane(10, 10), onPlane(10, 0), onPlane(0, 10)})
            c->appendVertex(space.newVertex(p));
        list.append(c);
        EXPECT_TRUE(space.clipPolygons(list)) << t[0];
        EXPECT_NEAR(projectedArea(list), 32.0, 1e-6) << t[0];
        for (const ClipChain* r = list.pFirst; r; r = r->m_pNext)
            for (const ClipVertex* v = r->pFirst; v; v = v->m_pNext)
            {
                const WzGePoint3d& p = v->point;
                EXPECT_FALSE(p.x > 2 + 1e-9 && p.x < 8 - 1e-9 && p.y > 2 + 1e-9 && p.y < 8 - 1e-9)
                    << p.x << " " << p.y;
                EXPECT_NEAR(p.z, t[0] * p.x + t[1] * p.y + t[2], 1e-9) << p.x << " " << p.y;
            }
        list.releaseAll();
        space.removeShape(shape, true);
    }
}

// The piece a first boundary cuts from such a face is a plain face: the
// next boundary cuts it by its own plane, not by what the face had.
TEST(ClipPolySelfCrossingFaceTest, APieceCutFromCancellingLobesKeepsToTheKeptSide)
{
    ClipSpace space;
    auto addShape = [&](const std::vector<WzGePoint3d>& pts, bool inverted) {
        ClipPoly* shape = space.createPoly();
        ClipContourInput in;
        in.pPoints = pts.data();
        in.count = int(pts.size());
        in.normal = WzGeVector3d(0, 0, 1);
        EXPECT_TRUE(shape->addContour(in, inverted));
        space.addShape(shape);
        return shape;
    };
    ClipPoly* square =
        addShape({WzGePoint3d(-5, -5, 0), WzGePoint3d(5, -5, 0), WzGePoint3d(5, 5, 0), WzGePoint3d(-5, 5, 0)}, false);
    // A self-crossing loop whose outside is kept.
    ClipPoly* bowTie = addShape({WzGePoint3d(-5.625, -13.25, 0), WzGePoint3d(9.125, 7.375, 0),
                                 WzGePoint3d(6.875, -1.5, 0), WzGePoint3d(3.25, 13.375, 0)},
                                true);
    // A steep face of two thin lobes of equal area along the diagonal.
    auto onPlane = [](double x, double y) { return WzGePoint3d(x, y, 127.0 / 64 * (x + y) + 15.875); };
    ClipChainList list;
    ClipChain* c = space.newChain();
    for (const WzGePoint3d& p : {onPlane(15.875, 15.875), onPlane(-15.375, -16), onPlane(-16, 15.875), onPlane(-16, -16)})
        c->appendVertex(space.newVertex(p));
    list.append(c);
    EXPECT_TRUE(space.clipPolygons(list));
    ASSERT_FALSE(list.empty());
    // What is left runs along the diagonal from (-5, -5) to where the bow
    // tie's edge crosses it, near (-1.81, -1.81).
    for (const ClipChain* r = list.pFirst; r; r = r->m_pNext)
        for (const ClipVertex* v = r->pFirst; v; v = v->m_pNext)
        {
            EXPECT_LT(v->point.x, -1.8) << v->point.y;
            EXPECT_GT(v->point.x, -5 - 1e-9) << v->point.y;
            EXPECT_NEAR(v->point.z, 127.0 / 64 * (v->point.x + v->point.y) + 15.875, 1e-9);
        }
    EXPECT_FALSE(bowTie->checkPoint(WzGePoint3d(-1, -1, 0)));  // the tie's inside, taken away
    list.releaseAll();
    space.removeShape(bowTie, true);
    space.removeShape(square, true);
}
}  // namespace ClipPolySelfCrossingFaceTests
