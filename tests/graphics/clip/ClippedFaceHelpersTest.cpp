// The edge-line test and the vertex weights of faces the ortho prism
// intersector clips, on the values that tell the rules apart.

#include <gtest/gtest.h>

#include "gi/clip/WzGiClippedFaceHelpers.h"

using WzGiClippedFace::isSegmentOnLine;
using WzGiClippedFace::nearestPairWeights;

// Each row passes two points that fix a line and two that are tested against it; both tested
// points must lie on the line, in either direction and at any distance along it.
TEST(ClippedFaceHelpersTest, SegmentOnLine)
{
    struct Row
    {
        const char* what;
        // p1 and p2 fix the line, p3 and p4 are tested. The roles are not interchangeable, since
        // the plane values grow with the length of p1-p2.
        WzGePoint3d p1, p2, p3, p4;
        bool expected;
    };
    // The tolerance applies to a value that is not divided by the edge length. The same offset of
    // 2e-13 in y gives 1000 * 2e-13 = 2e-10 on the long edge, which is rejected, and 2e-13 on the
    // short one, which passes.
    const Row rows[] = {
        {"same segment reversed", {1, 2, 3}, {4, -5, 6}, {4, -5, 6}, {1, 2, 3}, true},
        {"on the line beyond the segment", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, true},
        {"1e-9 off the x axis line", {0, 0, 0}, {1, 0, 0}, {2, 0, 1e-9}, {3, 0, 0}, false},
        {"tiny reference edge: x and y planes", {0, 0, 0}, {5e-11, -5e-11, 0}, {0, 0, 7}, {3e-11, 0, -4}, true},
        {"tiny reference edge, off in y", {0, 0, 0}, {5e-11, -5e-11, 0}, {0, 2e-10, 7}, {0, 0, -4}, false},
        {"long edge: plane value -2e-10", {0, 0, 0}, {1000, 1000, 0}, {1, 1 + 2e-13, 0}, {2, 2, 0}, false},
        {"short edge: plane value -2e-13", {0, 0, 0}, {1, 1, 0}, {1, 1 + 2e-13, 0}, {2, 2, 0}, true},
        {"along z", {1, 2, 0}, {1, 2, 5}, {1, 2, -3}, {1, 2, 9}, true},
        {"along z, off in x", {1, 2, 0}, {1, 2, 5}, {1.001, 2, -3}, {1, 2, 9}, false},
        // An edge in the x-z plane: the second plane's normal is d x m.
        {"x-z edge, on its line", {1, 0, 1}, {3, 0, 2}, {5, 0, 3}, {-1, 0, 0}, true},
        {"x-z edge, off in the plane y = 0", {1, 0, 1}, {3, 0, 2}, {5, 0, 3.001}, {-1, 0, 0}, false},
        {"x-z edge, off in y", {1, 0, 1}, {3, 0, 2}, {5, 0.001, 3}, {-1, 0, 0}, false},
        {"arbitrary direction, on the line", {1, 2, 3}, {2, 4, 5}, {3, 6, 7}, {0, 0, 1}, true},
        {"arbitrary direction, second end off", {1, 2, 3}, {2, 4, 5}, {3, 6, 7}, {0, 0, 1.01}, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(isSegmentOnLine(r.p1, r.p2, r.p3, r.p4), r.expected) << r.what;
}

// The farthest vertex gets weight 0 and the other two share 1, each weighted by the other's
// squared distance. For the point (1, 0, 0) the squares are 1, 9 and 49, so the weights are 9/10,
// 1/10 and 0.
TEST(ClippedFaceHelpersTest, NearestPairWeights)
{
    struct Row
    {
        const char* what;
        WzGePoint3d point;
        WzGePoint3d triangle[3];
        // Expected weights by vertex index; they add up to 1 in every row.
        double w0, w1, w2;
    };
    // In the last row 1e308 + 1.5e308 already overflows, so scaling only before squaring would be
    // too late. The distances 2.5, 0.5 and 1 still give 1/1.25 = 0.8 and 0.25/1.25 = 0.2.
    const Row rows[] = {
        {"within 1e-10 of vertex 1", {4, 5e-11, 0}, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}}, 0, 1, 0},
        {"farthest dropped, squared weights", {1, 0, 0}, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}}, 0.9, 0.1, 0},
        {"tie for farthest: the higher index dropped", {4, 0, 0}, {{0, 0, 0}, {8, 0, 0}, {4, 3, 0}}, 0.36, 0, 0.64},
        {"equal to vertex 2", {1, 0, 0}, {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}, 0, 0, 1},
        {"halfway between 0 and 2", {0.5, 0, 0}, {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}, 0.5, 0, 0.5},
        {"all equally far", {0, 0, 1}, {{1, 0, 1}, {0, 1, 1}, {-1, 0, 1}}, 0.5, 0.5, 0},
        {"equal to vertices 0 and 1: the lower", {2, 2, 2}, {{2, 2, 2}, {2, 2, 2}, {0, 0, 0}}, 1, 0, 0},
        // Squared distances past the range of a double keep their order and
        // ratios: 16, 4 and 9 (times 1e400) along a slanted line.
        {"squares too large for a double", {1.8e200, 0, 2.4e200},
         {{-0.6e200, 0, -0.8e200}, {0.6e200, 0, 0.8e200}, {0, 0, 0}}, 0, 9.0 / 13, 4.0 / 13},
        {"differences too large for a double", {1e308, 0, 0}, {{-1.5e308, 0, 0}, {1.5e308, 0, 0}, {0, 0, 0}}, 0, 0.8,
         0.2},
    };
    for (const Row& r : rows)
    {
        // Starts outside the range 0 to 1, so a weight left unwritten fails its row, even where 0
        // is expected.
        WzGePoint3d w(-7, -7, -7);
        nearestPairWeights(r.point, r.triangle, w);
        EXPECT_NEAR(w.x, r.w0, 1e-15) << r.what;
        EXPECT_NEAR(w.y, r.w1, 1e-15) << r.what;
        EXPECT_NEAR(w.z, r.w2, 1e-15) << r.what;
    }
}
