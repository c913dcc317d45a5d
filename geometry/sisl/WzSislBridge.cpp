/*
 * Puts a checked C++ layer over SISL's C routines: a function tests its arguments, calls one
 * routine and turns a negative status into false, -1 or an empty CurvePtr. Curves that SISL
 * allocates are handed to a CurvePtr, and the result lists of the searches to an
 * IntersectionOutput, so early returns free them. Raw arrays enter through makeCurve, which
 * applies the full isValidDefinition test; functions given an existing curve mostly rely on
 * validCurve, which looks at its structure but not at its numbers. No state is kept between calls.
 */
#include "sisl/WzSislBridge.h"

#include <sisl.h>

#include <cmath>
#include <cstdlib>

// Internal SISL routines that sisl.h does not declare.
extern "C" {
void s1251(SISLCurve*, double, double*, int*);
void s1343(SISLCurve*, double[], int, int, double, int, SISLCurve**, int*);

// SISL reports its errors by printing them to stderr; library code must stay
// silent, and every caller here checks the status instead. Defining the routine
// here keeps SISL's own printing version out of the link.
void s6err(char*, int, int) {}
}

namespace WzSisl
{

CurvePtr& CurvePtr::operator=(CurvePtr&& o) noexcept
{
    // On a self-move, o.m_c is our own pointer; nulling it below would lose the curve without
    // freeing it.
    if (this != &o)
    {
        reset(o.m_c);
        o.m_c = nullptr;
    }
    return *this;
}

void CurvePtr::reset(SISLCurve* c) noexcept
{
    // Passing the pointer already held leaves the curve alive; freeing it here would store a
    // dangling pointer.
    if (m_c && m_c != c)
        freeCurve(m_c);
    m_c = c;
}

namespace
{
// SISL declares its curve parameters without const, so a const curve needs this cast to be passed
// on. reverse, which changes its curve, takes a non-const pointer instead.
SISLCurve* mut(const SISLCurve* c) { return const_cast<SISLCurve*>(c); }

// True for n = 0. Otherwise v must point to at least n values.
bool finite(const double* v, long n)
{
    for (long i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// A constant-time test of order, point count, arrays and dimension. It accepts order 1, which
// isValidDefinition refuses, and does not scan knots or coefficients.
bool validCurve(const SISLCurve* c)
{
    return c && c->ik >= 1 && c->in >= c->ik && c->et && c->ecoef && c->idim >= 1;
}

// Takes what SISL allocated for a list of points and curves and frees it.
struct IntersectionOutput
{
    int numPoints = 0;
    double* params = nullptr;
    int numCurves = 0;
    SISLIntcurve** curves = nullptr;
    // Runs on each return path of the searches, including a negative status after SISL has already
    // allocated something. freeIntcrvlist needs the count, so numCurves and curves must be filled
    // as a pair.
    ~IntersectionOutput()
    {
        if (params)
            std::free(params);
        if (curves)
            freeIntcrvlist(curves, numCurves);
    }
};
} // namespace

bool isValidDefinition(int numCtrl, int order, const double* knots, const double* coef,
                       bool rational, int dim)
{
    // These limits come first because the array lengths below are computed from them. With at most
    // 1048576 points and order 64, the knot count stays at 1048640 or less and fits an int.
    if (dim < 1 || dim > 3 || order < 2 || order > kMaxOrder || numCtrl < order ||
        numCtrl > kMaxControlPoints || !knots || !coef)
        return false;
    const int numKnots = numCtrl + order;
    // Must precede the order test: comparisons with NaN are false, so a NaN knot would pass as
    // non-decreasing.
    if (!finite(knots, numKnots))
        return false;
    for (int i = 1; i < numKnots; ++i)
        if (knots[i] < knots[i - 1])
            return false;
    // The curve's range must not be empty. A cubic with 4 points and knots 0 0 0 0 1 1 1 1
    // compares knots[3] = 0 with knots[4] = 1 and passes; eight equal knots fail.
    if (!(knots[order - 1] < knots[numCtrl]))
        return false;
    // A rational 2D curve has stride 3 with the weight last, so the weight of point 1 is coef[5].
    const int stride = rational ? dim + 1 : dim;
    if (!finite(coef, static_cast<long>(numCtrl) * stride))
        return false;
    if (rational)
        for (int i = 0; i < numCtrl; ++i)
            if (!(coef[static_cast<long>(i) * stride + dim] > 0.0))
                return false;
    return true;
}

CurvePtr makeCurve(int numCtrl, int order, const double* knotValues, const double* coef,
                   bool rational, int dim)
{
    if (!isValidDefinition(numCtrl, order, knotValues, coef, rational, dim))
        return CurvePtr();
    // Kind 2 is a rational B-spline, 1 a polynomial one. The final 1 asks SISL to copy the arrays,
    // so the caller keeps its own and casting away const does no harm.
    return CurvePtr(newCurve(numCtrl, order, const_cast<double*>(knotValues),
                             const_cast<double*>(coef), rational ? 2 : 1, dim, 1));
}

CurvePtr copy(const SISLCurve* c)
{
    return validCurve(c) ? CurvePtr(copyCurve(mut(c))) : CurvePtr();
}

int order(const SISLCurve* c) { return c ? c->ik : 0; }
int numControlPoints(const SISLCurve* c) { return c ? c->in : 0; }
int dimension(const SISLCurve* c) { return c ? c->idim : 0; }
// Kinds 2 and 4 are SISL's rational B-spline and rational Bezier. Requiring rcoef as well means
// homogeneous can return it without a further test.
bool isRational(const SISLCurve* c) { return c && (c->ikind == 2 || c->ikind == 4) && c->rcoef; }
double* knots(SISLCurve* c) { return c ? c->et : nullptr; }
double* coefficients(SISLCurve* c) { return c ? c->ecoef : nullptr; }
double* homogeneous(SISLCurve* c) { return isRational(c) ? c->rcoef : nullptr; }

bool evaluate(const SISLCurve* c, int numDerivs, double t, int* spanHint, double* out)
{
    if (!validCurve(c) || numDerivs < 0 || numDerivs > kMaxDerivatives || !std::isfinite(t) ||
        !out)
        return false;
    // s1221 needs an address for the knot span it starts from and updates, so callers without a
    // hint get a local one starting at 0. Passing the same hint again shortens the span search for
    // nearby parameters.
    int hint = spanHint ? *spanHint : 0;
    int stat = 0;
    s1221(mut(c), numDerivs, t, &hint, out, &stat);
    if (spanHint)
        *spanHint = hint;
    // A positive SISL status is a warning and counts as success, here and in the other wrappers.
    return stat >= 0;
}

bool paramRange(const SISLCurve* c, double* start, double* end)
{
    if (!validCurve(c))
        return false;
    int stat = 0;
    s1363(mut(c), start, end, &stat);
    return stat >= 0;
}

int closedTest(const SISLCurve* c, double tol)
{
    if (!validCurve(c) || !std::isfinite(tol))
        return -1;
    int stat = 0;
    s1364(mut(c), tol, &stat);
    if (stat < 0)
        return -1;
    // 2 means closed with a periodic seam, which is closed too.
    return stat >= 1 ? 1 : 0;
}

CurvePtr line(const double* p0, const double* p1, int dim, double startParam)
{
    if (dim < 1 || dim > 3 || !finite(p0, dim) || !finite(p1, dim) || !std::isfinite(startParam))
        return CurvePtr();
    // s1602 also reports the end parameter, which is dropped here; paramRange gives it for the
    // finished curve.
    double endParam = 0.0;
    SISLCurve* result = nullptr;
    int stat = 0;
    s1602(const_cast<double*>(p0), const_cast<double*>(p1), 2, dim, startParam, &endParam,
          &result, &stat);
    // Ownership is taken before the status is looked at, so a curve returned along with an error
    // is freed too.
    CurvePtr owned(result);
    if (stat < 0)
        owned.reset();
    return owned;
}

bool split(const SISLCurve* c, double t, CurvePtr& first, CurvePtr& second)
{
    // Both outputs are emptied before anything is checked, so a refused split leaves no old pieces
    // behind. For the same reason c must not be a curve that first or second owns.
    first.reset();
    second.reset();
    if (!validCurve(c) || !std::isfinite(t))
        return false;
    SISLCurve* a = nullptr;
    SISLCurve* b = nullptr;
    int stat = 0;
    s1710(mut(c), t, &a, &b, &stat);
    first.reset(a);
    second.reset(b);
    if (stat < 0)
    {
        first.reset();
        second.reset();
        return false;
    }
    return true;
}

CurvePtr joinEndToStart(const SISLCurve* a, const SISLCurve* b)
{
    if (!validCurve(a) || !validCurve(b) || a->idim != b->idim)
        return CurvePtr();
    SISLCurve* result = nullptr;
    int stat = 0;
    // The flags 1 and 0 select the end of a and the start of b.
    s1715(mut(a), mut(b), 1, 0, &result, &stat);
    CurvePtr owned(result);
    if (stat < 0)
        owned.reset();
    return owned;
}

CurvePtr raiseOrder(const SISLCurve* c, int newOrder)
{
    if (!validCurve(c) || newOrder < c->ik || newOrder > kMaxOrder)
        return CurvePtr();
    SISLCurve* result = nullptr;
    int stat = 0;
    s1750(mut(c), newOrder, &result, &stat);
    CurvePtr owned(result);
    if (stat < 0)
        owned.reset();
    return owned;
}

CurvePtr insertKnot(const SISLCurve* c, double t)
{
    double start = 0.0, end = 0.0;
    // paramRange also refuses a null or malformed curve. Both ends of the range are accepted as t.
    if (!paramRange(c, &start, &end) || !std::isfinite(t) || t < start || t > end)
        return CurvePtr();
    SISLCurve* result = nullptr;
    int stat = 0;
    s1017(mut(c), &result, t, &stat);
    CurvePtr owned(result);
    if (stat < 0)
        owned.reset();
    return owned;
}

bool reverse(SISLCurve* c)
{
    if (!validCurve(c))
        return false;
    // s1706 returns no status, so the check above is the only way this can fail.
    s1706(c);
    return true;
}

bool length(const SISLCurve* c, double tol, double* len)
{
    if (!validCurve(c) || !std::isfinite(tol) || !len)
        return false;
    int stat = 0;
    // The result goes through a local, so *len stays untouched on failure.
    double value = 0.0;
    s1251(mut(c), tol, &value, &stat);
    if (stat < 0 || !std::isfinite(value))
        return false;
    *len = value;
    return true;
}

int degenerateTest(const SISLCurve* c, double tol)
{
    if (!validCurve(c) || !std::isfinite(tol))
        return -1;
    int degenerate = 0;
    int stat = 0;
    s1451(mut(c), tol, &degenerate, &stat);
    if (stat < 0)
        return -1;
    return degenerate ? 1 : 0;
}

CurvePtr approximateCubic(const SISLCurve* c, double tol, int endCondition, int maxIter)
{
    if (!validCurve(c) || c->idim > 3)
        return CurvePtr();
    // s1343 reads one tolerance per coordinate; three entries are enough because idim was limited
    // to 3 above.
    double eps[3] = {tol, tol, tol};
    SISLCurve* result = nullptr;
    int stat = 0;
    s1343(mut(c), eps, endCondition, endCondition, tol, maxIter, &result, &stat);
    CurvePtr owned(result);
    if (stat < 0)
        owned.reset();
    return owned;
}

bool closestPointLocal(const SISLCurve* c, const double* point, int dim, double tol,
                       double* param, double* dist)
{
    if (!validCurve(c) || dim != c->idim || !finite(point, dim) || !std::isfinite(tol))
        return false;
    int stat = 0;
    s1957(mut(c), const_cast<double*>(point), dim, 0.0, tol, param, dist, &stat);
    return stat >= 0;
}

bool closestPointGlobal(const SISLCurve* c, const double* point, int dim, double tol,
                        double* param)
{
    if (!validCurve(c) || dim != c->idim || !finite(point, dim) || !std::isfinite(tol))
        return false;
    IntersectionOutput out;
    int stat = 0;
    s1953(mut(c), const_cast<double*>(point), dim, 0.0, tol, &out.numPoints, &out.params,
          &out.numCurves, &out.curves, &stat);
    if (stat < 0)
        return false;
    // Isolated points take precedence over closest stretches, and the first one listed is used.
    // When SISL succeeds but lists neither, the function returns false and leaves *param alone.
    if (out.numPoints > 0 && out.params)
    {
        *param = out.params[0];
        return true;
    }
    // A closest stretch (the whole curve at one distance) gives its start.
    if (out.numCurves > 0 && out.curves && out.curves[0] && out.curves[0]->ipoint > 0 &&
        out.curves[0]->epar1)
    {
        *param = out.curves[0]->epar1[0];
        return true;
    }
    return false;
}

bool area(const SISLCurve* c, const double* point, int dim, double tol, double* result)
{
    if (!validCurve(c) || dim != 2 || c->idim != 2 || !finite(point, dim) || !std::isfinite(tol))
        return false;
    int stat = 0;
    double value = 0.0;
    s1241(mut(c), const_cast<double*>(point), dim, tol, &value, &stat);
    if (stat < 0 || !std::isfinite(value))
        return false;
    *result = value;
    return true;
}

bool intersectLine2d(const SISLCurve* c, const double* point, const double* normal, double tol,
                     std::vector<double>& params)
{
    // Cleared before the checks, so a refused call does not hand back the previous parameters.
    params.clear();
    if (!validCurve(c) || c->idim != 2 || !finite(point, 2) || !finite(normal, 2) ||
        !std::isfinite(tol))
        return false;
    IntersectionOutput out;
    int stat = 0;
    s1850(mut(c), const_cast<double*>(point), const_cast<double*>(normal), 2, 0.0, tol,
          &out.numPoints, &out.params, &out.numCurves, &out.curves, &stat);
    if (stat < 0)
        return false;
    // The values are copied because out frees SISL's array on return.
    for (int i = 0; i < out.numPoints && out.params; ++i)
        params.push_back(out.params[i]);
    return true;
}

} // namespace WzSisl
