// A spline's point from the bridge is SISL's own point, bit for bit: the
// bridge evaluates points without SISL's buffers, and every sample drawn
// or measured from a spline must stay where SISL put it.

#include <gtest/gtest.h>

#include <sisl.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "geometry/nurbs/sisl/WzSislBridge.h"

namespace SislPointEvaluationTests
{

struct CurveKind
{
    const char* name;
    int order;
    int dim;
    bool rational;
    bool clamped;          // end knots repeated `order` times
    bool repeatedInterior; // interior knots repeated up to order - 1 times
    double lowWeight, highWeight;
};

// Knots with random steps (some repeated), control values and weights
// spread over the kind's ranges; null when the definition is refused.
WzSisl::CurvePtr makeRandomCurve(const CurveKind& kind, std::mt19937_64& rng, std::vector<double>& knots)
{
    std::uniform_real_distribution<double> coordinate(-250.0, 250.0), step(0.01, 3.0), unit(0.0, 1.0);
    const int k = kind.order;
    const int n = k + int(rng() % 9);
    knots.assign(std::size_t(n + k), 0.0);
    double t = coordinate(rng);
    int run = 1;
    for (int i = 0; i < n + k; ++i)
    {
        const bool repeat = i > 0 && kind.repeatedInterior && run < k - 1 && rng() % 3 == 0;
        if (i > 0 && !repeat)
        {
            t += step(rng);
            run = 1;
        }
        else if (i > 0)
            ++run;
        knots[std::size_t(i)] = t;
    }
    if (kind.clamped)
    {
        for (int i = 0; i < k; ++i)
            knots[std::size_t(i)] = knots[std::size_t(k - 1)];
        for (int i = n; i < n + k; ++i)
            knots[std::size_t(i)] = knots[std::size_t(n)];
    }
    const int stride = kind.rational ? kind.dim + 1 : kind.dim;
    std::vector<double> coef(std::size_t(n * stride));
    for (int i = 0; i < n; ++i)
    {
        const double w = kind.rational
                             ? kind.lowWeight * std::pow(kind.highWeight / kind.lowWeight, unit(rng))
                             : 1.0;
        for (int d = 0; d < kind.dim; ++d)
            coef[std::size_t(i * stride + d)] = coordinate(rng) * w;
        if (kind.rational)
            coef[std::size_t(i * stride + kind.dim)] = w;
    }
    return WzSisl::makeCurve(n, k, knots.data(), coef.data(), kind.rational, kind.dim);
}

TEST(SislPointEvaluation, PointsAreSislsOwnBitForBit)
{
    const CurveKind kinds[] = {
        {"straight pieces", 2, 3, false, true, false, 1, 1},
        {"planar quadratic", 3, 2, false, true, true, 1, 1},
        {"cubic", 4, 3, false, true, true, 1, 1},
        {"unclamped cubic", 4, 3, false, false, false, 1, 1},
        {"rational cubic", 4, 3, true, true, true, 0.2, 5.0},
        {"rational planar conic", 3, 2, true, true, false, 0.5, 2.0},
        {"rational, weights far apart", 5, 3, true, false, true, 1e-6, 1e6},
        {"order 9", 9, 3, false, true, true, 1, 1},
        {"order 64", 64, 3, false, true, false, 1, 1},
    };
    std::mt19937_64 rng(138);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const CurveKind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        int compared = 0;
        for (int trial = 0; trial < 40; ++trial)
        {
            std::vector<double> knots;
            WzSisl::CurvePtr curve = makeRandomCurve(kind, rng, knots);
            if (!curve)
                continue;
            const int k = kind.order;
            const int n = WzSisl::numControlPoints(curve.get());
            const double from = knots[std::size_t(k - 1)], to = knots[std::size_t(n)];
            std::vector<double> params = {from, to};
            // Every knot of the range (where the span changes), and either side.
            for (int i = k - 1; i <= n; ++i)
                params.push_back(knots[std::size_t(i)]);
            for (int i = 0; i < 60; ++i)
                params.push_back(from + (to - from) * unit(rng));
            params.push_back(std::nextafter(to, from));
            params.push_back(std::nextafter(from, to));
            int hint = 0; // carried from point to point, as a sampler does
            for (double t : params)
            {
                double ours[3] = {0, 0, 0}, sisls[3] = {0, 0, 0};
                ASSERT_TRUE(WzSisl::evaluate(curve.get(), 0, t, &hint, ours)) << t;
                int sislHint = 0, stat = 0;
                s1221(curve.get(), 0, t, &sislHint, sisls, &stat);
                ASSERT_GE(stat, 0);
                ASSERT_EQ(std::memcmp(ours, sisls, sizeof(double) * std::size_t(kind.dim)), 0)
                    << "t=" << t << " x " << ours[0] << " vs " << sisls[0];
                ++compared;
            }
        }
        EXPECT_GT(compared, 1000);
    }
}

TEST(SislPointEvaluation, OutsideTheRangeIsRefused)
{
    const double knots[] = {0, 0, 0, 1, 2, 2, 2};
    const double coef[] = {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0};
    WzSisl::CurvePtr curve = WzSisl::makeCurve(4, 3, knots, coef, false, 3);
    ASSERT_TRUE(curve);
    double out[3];
    int hint = 0;
    for (double t : {-1e-12, 2.0 + 1e-12, std::nan("")})
        EXPECT_FALSE(WzSisl::evaluate(curve.get(), 0, t, &hint, out)) << t;
    ASSERT_TRUE(WzSisl::evaluate(curve.get(), 0, 2.0, &hint, out));
    EXPECT_EQ(out[0], 3.0);
    EXPECT_EQ(out[1], 0.0);
}

// A surface's point alone leaves SISL's normal unwritten: the answer and the
// normal handed back must not come from what the caller's buffer held (an
// uninitialised buffer made the point evaluation of a sound net fail at random).
TEST(SislPointEvaluation, SurfacePointAloneIgnoresTheNormalBuffer)
{
    const double knots[] = {0, 0, 0, 1, 2, 2, 2};
    std::vector<double> coef;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            coef.insert(coef.end(), {i * 1.5, j * 0.75, (i - 1.5) * (j - 2.0)});
    WzSisl::SurfacePtr surface = WzSisl::makeSurface(4, 4, 3, 3, knots, knots, coef.data(), false);
    ASSERT_TRUE(surface);
    const double points[][2] = {{0.0, 0.0}, {0.37, 1.61}, {2.0, 2.0}, {1.0, 0.0}};
    for (const double held : {std::nan(""), HUGE_VAL, -HUGE_VAL, 7.0})
        for (const auto& at : points)
        {
            double point[3], normal[3] = {held, held, held};
            ASSERT_TRUE(WzSisl::evaluate(surface.get(), 0, at[0], at[1], point, normal)) << held;
            double withDerivs[9], computedNormal[3];
            ASSERT_TRUE(WzSisl::evaluate(surface.get(), 1, at[0], at[1], withDerivs, computedNormal));
            for (int d = 0; d < 3; ++d)
            {
                EXPECT_EQ(point[d], withDerivs[d]) << at[0] << ' ' << at[1];
                EXPECT_EQ(normal[d], 0.0) << held;
            }
        }
}

} // namespace SislPointEvaluationTests
