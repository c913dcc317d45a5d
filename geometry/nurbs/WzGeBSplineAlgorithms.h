#pragma once
// B-spline algorithms on plain arrays: the Bezier form of a span, degree elevation
// and the zeros of a scalar spline. Coefficients are `stride` values per control
// point (homogeneous ones for a rational curve, so one code serves both kinds).

#include <functional>
#include <vector>

namespace WzGeBSpline
{

// The `order` Bezier coefficients (stride values each) of the piece on the non-empty
// span [knots[span], knots[span + 1]] (order - 1 <= span < numCtrl), into `out`.
// Each is a blossom of the piece at the span's ends, made by convex combinations only.
void bezierOfSpan(const double* knots, const double* coef, int order, int stride, int span,
                  double* out);

// Raises the degree of a B-spline by `increase` (>= 1). The input may have any end
// knots; the result is clamped to the range [knots[order-1], knots[numCtrl]] (its
// end knots repeated order + increase times) and each interior knot's multiplicity
// rises by `increase`. The curve is the same over the whole range. False when the
// definition is not usable (counts, a range without a non-empty span).
bool elevateDegree(const std::vector<double>& knots, const std::vector<double>& coef, int order,
                   int stride, int increase, std::vector<double>& knotsOut,
                   std::vector<double>& coefOut);

// The parameters in the range [knots[order-1], knots[numCtrl]] where the scalar
// spline sum_i coef[i] N_i(t) is zero: a change of sign gives its root; a stretch
// where the spline stays within `tol` of zero gives one parameter, where it is
// smallest. Sorted. False when the work budget is exceeded or the input is not usable.
bool splineZeros(const double* knots, const double* coef, int numCtrl, int order, double tol,
                 std::vector<double>& zeros);

} // namespace WzGeBSpline

namespace WzGeBSpline
{

// A B-spline as plain arrays (`stride` = dim + 1 homogeneous values per point for a
// rational one, dim otherwise) with an exact evaluator of point and first
// derivative (dim values each).
struct Curve
{
    const double* knots = nullptr;
    const double* coef = nullptr;
    int numCtrl = 0;
    int order = 0;
    int dim = 0;
    bool rational = false;
    std::function<bool(double t, double* point, double* deriv)> eval;
};

// Where two curves of one dimension meet within `tol`: isolated points as
// parameter pairs, and stretches where they run together as parameter ranges
// (start and end on `a`, the matching parameters on `b`). Points inside a stretch
// are not listed. False when the work budget is exceeded or the input is unusable.
struct Meetings
{
    std::vector<double> pointsOnA, pointsOnB;
    std::vector<double> overlapsOnA, overlapsOnB; // pairs: start, end
};
bool curveIntersections(const Curve& a, const Curve& b, double tol, Meetings& result);

} // namespace WzGeBSpline
