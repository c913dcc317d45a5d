#pragma once
// The one place where the geometry library talks to SISL. Every call checks its
// inputs before SISL reads them and reports a failing SISL status as a failure,
// never as a zero result.

#include <vector>

struct SISLCurve;
struct SISLSurf;

namespace WzSisl
{

// Owns one SISL curve; frees it with SISL's destructor.
class CurvePtr
{
public:
    CurvePtr() noexcept = default;
    explicit CurvePtr(SISLCurve* c) noexcept : m_c(c) {}
    CurvePtr(const CurvePtr&) = delete;
    CurvePtr& operator=(const CurvePtr&) = delete;
    CurvePtr(CurvePtr&& o) noexcept : m_c(o.m_c) { o.m_c = nullptr; }
    CurvePtr& operator=(CurvePtr&& o) noexcept;
    ~CurvePtr() { reset(); }

    void reset(SISLCurve* c = nullptr) noexcept;
    SISLCurve* get() const noexcept { return m_c; }
    SISLCurve* release() noexcept { SISLCurve* c = m_c; m_c = nullptr; return c; }
    explicit operator bool() const noexcept { return m_c != nullptr; }

private:
    SISLCurve* m_c = nullptr;
};

// Upper bounds that keep every buffer SISL fills or we allocate for it bounded.
constexpr int kMaxOrder = 64;
constexpr int kMaxControlPoints = 1 << 20;
constexpr int kMaxDerivatives = 16;
// Largest knot, coefficient and weight magnitude (and inverse of the smallest
// weight) a definition may hold.
constexpr double kMaxMagnitude = 1e100;

// Checks a B-spline definition: order 2..kMaxOrder, numCtrl >= order, numCtrl + order
// finite non-decreasing knots, none repeated more than `order` times, non-empty first
// and last spans of the range (knots[order-1] < knots[order] and
// knots[numCtrl-1] < knots[numCtrl]), knots and coefficients within kMaxMagnitude,
// and for a rational curve (homogeneous coefficients) weights of at least
// 1 / kMaxMagnitude. Only definitions that pass reach SISL.
bool isValidDefinition(int numCtrl, int order, const double* knots, const double* coef,
                       bool rational, int dim);

// The same check on a curve's own arrays (after its knots were edited in place).
bool isValidCurve(const SISLCurve* c);

// Makes a curve, SISL copying the arrays. For a rational curve `coef` holds
// dim + 1 homogeneous values per control point (w*x, w*y, [w*z,] w). Null when the
// definition is not valid or SISL refuses it.
CurvePtr makeCurve(int numCtrl, int order, const double* knots, const double* coef,
                   bool rational, int dim);
CurvePtr copy(const SISLCurve* c);

// Read access to a curve's data.
int order(const SISLCurve* c);
int numControlPoints(const SISLCurve* c);
int dimension(const SISLCurve* c);
bool isRational(const SISLCurve* c);
double* knots(SISLCurve* c);              // numControlPoints + order values
double* coefficients(SISLCurve* c);       // Cartesian, dim per point
double* homogeneous(SISLCurve* c);        // dim + 1 per point; null unless rational

// s1221: point and `numDerivs` derivatives, (numDerivs + 1) * dim values into `out`;
// false outside the curve's range.
bool evaluate(const SISLCurve* c, int numDerivs, double t, int* spanHint, double* out);
// s1363: parameter range.
bool paramRange(const SISLCurve* c, double* start, double* end);
// s1364: 1 closed, 0 open, -1 failure.
int closedTest(const SISLCurve* c, double tol);
// s1602: straight line of order 2 from p0 to p1 starting at `startParam`.
CurvePtr line(const double* p0, const double* p1, int dim, double startParam);
// The part of the curve over its valid range [t_p, t_n] with clamped end knots, built
// by inserting knots and cutting at the ends; the curve's shape is kept.
CurvePtr clampToRange(const SISLCurve* c);
// Splits at t; either piece may be missing (t at an end of the range).
bool split(const SISLCurve* c, double t, CurvePtr& first, CurvePtr& second);
// s1715: joins the end of `a` to the start of `b`.
CurvePtr joinEndToStart(const SISLCurve* a, const SISLCurve* b);
// The same curve with order `newOrder` (>= current order), clamped to its range;
// every interior knot gains newOrder - order copies.
CurvePtr raiseOrder(const SISLCurve* c, int newOrder);
// The same curve with one more knot at t (unchanged when t already has full
// multiplicity).
CurvePtr insertKnot(const SISLCurve* c, double t);
// s1706: reverses the direction in place.
bool reverse(SISLCurve* c);
// Length to within `tol`, by adaptive Gauss integration of the speed over each span.
bool length(const SISLCurve* c, double tol, double* len);
// s1451: 1 degenerate, 0 not, -1 failure.
int degenerateTest(const SISLCurve* c, double tol);
// A cubic within `tol` of the curve (C1 where the curve is; halving each knot span
// at most `maxDepth` times). Null when that is not reached.
CurvePtr approximateCubic(const SISLCurve* c, double tol, int maxDepth);
// Area swept between a planar curve and a point (positive counter-clockwise).
bool area(const SISLCurve* c, const double* point, int dim, double tol, double* result);
// Parameters where a 2D curve meets a line (point, normal): crossings, and one
// parameter for each stretch that stays within `tol` of the line.
bool intersectLine2d(const SISLCurve* c, const double* point, const double* normal, double tol,
                     std::vector<double>& params);

// All meetings of two curves of one dimension within `tol`. Isolated points come
// as parameter pairs (on `a`, on `b`); overlapping pieces as parameter ranges
// (start and end on `a`, the matching start and end on `b`). False when they could
// not be found: no result is reported then.
struct CurveIntersections
{
    std::vector<double> pointsOnA;
    std::vector<double> pointsOnB;
    std::vector<double> overlapsOnA; // pairs: start, end
    std::vector<double> overlapsOnB; // pairs: start, end
};
bool intersectCurves(const SISLCurve* a, const SISLCurve* b, double tol, CurveIntersections& result);

// ---------------------------------------------------------------------------
// Surfaces (dimension 3). Control point (i, j), i along the first parameter
// (u), is SISL entry j * numU + i.

// Owns one SISL surface; frees it with SISL's destructor.
class SurfacePtr
{
public:
    SurfacePtr() noexcept = default;
    explicit SurfacePtr(SISLSurf* s) noexcept : m_s(s) {}
    SurfacePtr(const SurfacePtr&) = delete;
    SurfacePtr& operator=(const SurfacePtr&) = delete;
    SurfacePtr(SurfacePtr&& o) noexcept : m_s(o.m_s) { o.m_s = nullptr; }
    SurfacePtr& operator=(SurfacePtr&& o) noexcept;
    ~SurfacePtr() { reset(); }

    void reset(SISLSurf* s = nullptr) noexcept;
    SISLSurf* get() const noexcept { return m_s; }
    explicit operator bool() const noexcept { return m_s != nullptr; }

private:
    SISLSurf* m_s = nullptr;
};

// Smallest weight a rational surface may hold: SISL takes a weight sum near
// 1e-15 for zero and then divides by 1, and every weight sum of a surface is at
// least its smallest weight.
constexpr double kMinSurfaceWeight = 1e-12;

// The curve definition check in both directions, on a net of numU * numV points
// (3 Cartesian or 4 homogeneous values each, SISL order), at most
// kMaxControlPoints in all; rational weights at least kMinSurfaceWeight.
bool isValidSurfaceDefinition(int numU, int numV, int orderU, int orderV, const double* knotsU,
                              const double* knotsV, const double* coef, bool rational);
// Makes a surface, SISL copying the arrays; null when the definition is not
// valid or SISL refuses it.
SurfacePtr makeSurface(int numU, int numV, int orderU, int orderV, const double* knotsU,
                       const double* knotsV, const double* coef, bool rational);
// A new surface from the same arrays (through the same check).
SurfacePtr copy(const SISLSurf* s);

int orderU(const SISLSurf* s);
int orderV(const SISLSurf* s);
int numControlPointsU(const SISLSurf* s);
int numControlPointsV(const SISLSurf* s);
bool isRational(const SISLSurf* s);
const double* knotsU(const SISLSurf* s);         // numU + orderU values
const double* knotsV(const SISLSurf* s);         // numV + orderV values
const double* coefficients(const SISLSurf* s);   // Cartesian, 3 per point
const double* homogeneous(const SISLSurf* s);    // 4 per point; null unless rational

// The parameter ranges [knot (order - 1), knot (count)] of both directions
// (what s1603 reports, read from the knots).
bool surfaceRange(const SISLSurf* s, double* u0, double* u1, double* v0, double* v1);
// s1421: the point and every partial derivative up to `numDerivs`
// ((numDerivs + 1)(numDerivs + 2) / 2 vectors of 3 values: S, Su, Sv, Suu, Suv,
// Svv, ...) and the normal Su x Sv (not unit; zero for the point alone).
// False outside the ranges, for a count beyond kMaxDerivatives or when SISL
// fails.
bool evaluate(const SISLSurf* s, int numDerivs, double u, double v, double* out, double* normal);
// s1958: the parameter of a closest point found by a local search, and its
// distance. False when SISL fails (nothing is written then), and for a point
// or a net with a coordinate beyond kMaxLocalSearchMagnitude (where it fails
// and loses its work arrays, from about 1e80).
constexpr double kMaxLocalSearchMagnitude = 1e60;
bool closestPointLocal(const SISLSurf* s, const double* point, double tol, double* param, double* dist);
// s1954: every closest point: isolated ones as parameter pairs, and of each
// closest curve the parameter pair of its first point. False when SISL fails.
struct SurfaceClosestPoints
{
    std::vector<double> points;      // pairs (u, v)
    std::vector<double> curveStarts; // pairs (u, v)
};
// Refused (false) for a net whose largest weight exceeds its smallest by more
// than kMaxGlobalSearchWeightRatio: on such nets s1954's subdivision frees its
// work surfaces twice; and for a point or a net with a coordinate beyond
// kMaxGlobalSearchMagnitude: there its extremum search fails and loses its
// work arrays.
bool closestPointsGlobal(const SISLSurf* s, const double* point, double tol, SurfaceClosestPoints& result);
// Far below the ratios s1954 was seen to fail on (from about 6e11).
constexpr double kMaxGlobalSearchWeightRatio = 1e8;
// Far below the magnitudes it was seen to fail at (from about 1e40).
constexpr double kMaxGlobalSearchMagnitude = 1e30;
// The largest weight over the smallest; 1 for a polynomial surface.
double surfaceWeightRatio(const SISLSurf* s);
// s1439: the curve of the surface at u = `param` (direction 1, running along v)
// or at v = `param` (direction 2, running along u). Null outside the range or
// when SISL fails.
CurvePtr isoCurve(const SISLSurf* s, double param, int direction);

} // namespace WzSisl
