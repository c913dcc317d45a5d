#pragma once
// B-spline algorithms on plain arrays: the Bezier form of a span, degree elevation
// and the zeros of a scalar spline. Coefficients are `stride` values per control
// point (homogeneous ones for a rational curve, so one code serves both kinds).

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
