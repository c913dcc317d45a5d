/*
 * Builds small NURBS surfaces from rows of circles, turns each into a spline record and checks the
 * form and singularity codes kept with the record's approximation. The closure and poles being
 * tested come only from where the control points lie, since no flag for them is passed in. A plane
 * and a cylinder then go to the same builder, which declines both and leaves the file empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGePlane.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/builders/AcisBuilderRecords.h"
#include "modeler/acis/geometry/surfaces/BS3_Surface.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"
#include "modeler/acis/geometry/surfaces/Spline.h"

namespace acis_builder_records_test
{
// Rows in u, each a full circle in v (closed) of the given radius at the
// given height; a radius of 0 is a pole. The library works out closure,
// periodicity and poles from the control points.
WzGeNurbSurface rings(const std::vector<std::pair<double, double>>& rows)
{
    const double w = std::sqrt(0.5);
    // A full circle as a rational quadratic: the corner points carry weight sqrt(0.5), the points
    // on the circle weight 1, and the ninth point repeats the first so that the row closes.
    const double r[9][3] = {{1, 0, 1}, {1, 1, w}, {0, 1, 1}, {-1, 1, w}, {-1, 0, 1}, {-1, -1, w}, {0, -1, 1}, {1, -1, w}, {1, 0, 1}};
    WzArray<WzGePoint3d> net;
    WzArray<double> weights;
    for (const auto& [radius, z] : rows)
        for (const auto& p : r)
        {
            // With radius 0 all nine points of the row fall on (0.5, -1, z), which is what makes
            // the pole.
            net.append(WzGePoint3d(radius * p[0] + 0.5, radius * p[1] - 1.0, z));
            weights.append(p[2]);
        }
    const int n = static_cast<int>(rows.size());
    // Degree 1 in u needs n + 2 knots: two rows give 0 0 1 1, three rows give 0 0 0.5 1 1.
    WzArray<double> ku;
    for (int i = 0; i < 2; ++i) ku.append(0.0);
    for (int i = 1; i + 1 < n; ++i) ku.append(double(i) / (n - 1));
    for (int i = 0; i < 2; ++i) ku.append(1.0);
    const double kv[] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    return WzGeNurbSurface(1, 2, 0, 0, n, 9, net, weights, WzGeKnotVector(ku), WzGeKnotVector(12, kv));
}

// Null means either no spline or no approximation; the caller asserts on it before reading any
// form.
const ACIS::BS3_Surface* approximationOf(ACIS::Spline* pSpline)
{
    if (!pSpline) return nullptr;
    const ACIS::Spl_sur* pSub = pSpline->definition().splSurface();
    return pSub ? pSub->approximation() : nullptr;
}

TEST(AcisBuilderRecordsTest, FormsAndSingularitiesOfSplineRecords)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<double, double>> rows;
        std::int32_t singU;
    };
    // The expected singU is 0 without a pole, 1 for one at the first row, 2 for one at the last,
    // and 3 (1 + 2) for both.
    const Case cases[] = {
        {"tube", {{2.0, 0.0}, {2.0, 3.0}}, 0},
        {"cone, apex first", {{0.0, 0.0}, {2.0, 3.0}}, 1},
        {"cone, apex last", {{2.0, 0.0}, {0.0, 3.0}}, 2},
        {"double cone", {{0.0, 0.0}, {2.0, 1.5}, {0.0, 3.0}}, 3},
    };
    for (const Case& c : cases)
    {
        const WzGeNurbSurface s = rings(c.rows);
        ACIS::File file;
        const ACIS::BS3_Surface* pBs3 = approximationOf(ACIS::makeSplineFromSurface(file, s));
        ASSERT_NE(pBs3, nullptr) << c.what;
        // Around v the rings close and the library takes them as periodic:
        // periodic wins over closed. Along u they are open.
        double period = 0.0;
        ASSERT_TRUE(s.isPeriodicInV(period)) << c.what;
        EXPECT_EQ(pBs3->formV().value(), 2) << c.what;
        EXPECT_EQ(pBs3->formU().value(), 0) << c.what;
        EXPECT_EQ(pBs3->singU().value(), c.singU) << c.what;
        EXPECT_EQ(pBs3->singV().value(), 0) << c.what;
        EXPECT_EQ(pBs3->numControlPointsInU(), int(c.rows.size())) << c.what;
    }
    ACIS::File file;
    // A declined surface must leave no partial record behind, hence the count of 0.
    EXPECT_EQ(ACIS::makeSplineFromSurface(file, WzGePlane()), nullptr);
    EXPECT_EQ(ACIS::makeSplineFromSurface(file, WzGeCylinder()), nullptr);
    EXPECT_EQ(file.recordCount(), 0u);
}
} // namespace acis_builder_records_test
