/*
 * Supplies the default behaviour of the 2D and 3D curve bases and of the two spline bases above
 * them. Primitives such as the interval, the end points and evaluation with derivatives just
 * report the not-implemented failure and, if that report returns, hand back a neutral value.
 * Closedness, length and sampling are built on those primitives through virtual calls, so a
 * concrete curve gets them by overriding the primitives. In 3D the adaptive sampler at the top
 * feeds appendSamplePoints, then getSamplePoints, then lengthBetween and length; a 2D curve has to
 * bring its own appendSamplePoints.
 */
#include <cmath>

#include "WzGeCurve2dImpl.h"
#include "WzGeCurve3dImpl.h"
#include "WzGeInterval.h"
#include "WzGeKnotVector.h"
#include "WzGeNotImplemented.h"
#include "WzGePoint2d.h"
#include "WzGePoint3d.h"
#include "WzGeSettings.h"
#include "WzGeSplineEnt2dImpl.h"
#include "WzGeSplineEnt3dImpl.h"
#include "WzGeVector2d.h"
#include "WzGeVector3d.h"
#include "runtime/WzError.h"

namespace
{
// Interior test points of the flatness check, away from the thirds so that a
// cubic wiggle symmetric about the midpoint is still seen.
constexpr double kA = 0.3102637180713;
// kA and kB add up to 1, so a * kA + b * kB lies the fraction kB of the way from a to b.
constexpr double kB = 0.6897362819287;
// Depths 0 to 20 can each add midpoints, so one sampling run adds at most 2^21 - 1 = 2097151
// interior points however small eps is.
constexpr int kMaxDepth = 20;

// Appends only the points strictly between pa and pb; the caller appends the two ends. A piece
// that is flat within eps adds nothing, and other pieces are halved until they are flat or the
// depth limit stops them. pa and pb must be eval(a) and eval(b), which saves evaluating shared
// ends again.
template <class Point, class Eval>
void subdivide(const Eval& eval, double a, double b, const Point& pa, const Point& pb, double eps,
               int depth, WzArray<Point>& points, WzArray<double>* params)
{
    if (depth > kMaxDepth)
        return;
    const double m = (a + b) * 0.5;
    const Point pm = eval(m);
    const WzGeTolerance tol(eps, eps);
    // Curve and chord are compared at equal parameter fractions, so a straight piece run through
    // at uneven speed is split as well.
    auto chord = [&](double f) { return pa + (pb - pa) * f; };
    bool flat = pm.isEqualTo(chord(0.5), tol);
    // The two extra evaluations are made only when the midpoint has passed. For a = 0 and b = 10
    // they fall at about 6.897 and 3.103, matched with the chord at the fractions kB and kA.
    if (flat)
        flat = eval(a * kA + b * kB).isEqualTo(chord(kB), tol) &&
               eval(a * kB + b * kA).isEqualTo(chord(kA), tol);
    if (flat)
        return;
    // Left half, midpoint, right half: this order keeps the points sorted along the curve and each
    // parameter at the index of its point.
    subdivide(eval, a, m, pa, pm, eps, depth + 1, points, params);
    points.append(pm);
    if (params)
        params->append(m);
    subdivide(eval, m, b, pm, pb, eps, depth + 1, points, params);
}

// Samples from one end to the other, both included, so finite ends give at least two points even
// when from equals to. With from greater than to the parameters come out descending. A non-finite
// end appends nothing. Existing contents of the arrays stay in front of the new samples.
template <class Point, class Eval>
void adaptiveSamples(const Eval& eval, double from, double to, double approx,
                     WzArray<Point>& points, WzArray<double>* params)
{
    if (!std::isfinite(from) || !std::isfinite(to))
        return;
    // Only the size of approx counts, not its sign; 0 asks for the finest flatness, 1e-15, where
    // curved pieces are mostly stopped by the depth limit.
    const double eps = approx == 0.0 ? 1e-15 : std::fabs(approx);
    const Point pa = eval(from);
    const Point pb = eval(to);
    points.append(pa);
    if (params)
        params->append(from);
    subdivide(eval, from, to, pa, pb, eps, 0, points, params);
    points.append(pb);
    if (params)
        params->append(to);
}
} // namespace

// --- 3D curve base ---------------------------------------------------------

bool WzGeCurve3dImpl::isKindOf(WzGeEntityKind kind) const
{
    // Accepts its own kind, then asks the parent. A derived class adds its kind the same way, so a
    // spline answers to the spline, curve and entity kinds.
    return kind == kCurve3d || WzGeEntity3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeCurve3dImpl::type() const { return kCurve3d; }

WzGeEntity3dImpl* WzGeCurve3dImpl::copy() const
{
    // type() is virtual, so the report carries the kind of the concrete curve while the text names
    // the base method that was reached.
    reportNotImplemented("WzGeCurve3dImpl::copy", type());
    return nullptr;
}

void WzGeCurve3dImpl::getInterval(WzGeInterval&, WzGePoint3d&, WzGePoint3d&) const
{
    reportNotImplemented("WzGeCurve3dImpl::getInterval", type());
}

void WzGeCurve3dImpl::getInterval(WzGeInterval&) const
{
    // The interval argument is left as the caller constructed it.
    reportNotImplemented("WzGeCurve3dImpl::getInterval", type());
}

WzGeCurve3dImpl& WzGeCurve3dImpl::reverseParam()
{
    reportNotImplemented("WzGeCurve3dImpl::reverseParam", type());
    return *this;
}

bool WzGeCurve3dImpl::setInterval(const WzGeInterval&)
{
    reportNotImplemented("WzGeCurve3dImpl::setInterval", type());
    return false;
}

bool WzGeCurve3dImpl::isOn(double, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::isOn", type());
    return false;
}

double WzGeCurve3dImpl::paramOf(const WzGePoint3d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::paramOf", type());
    return 0.0;
}

// Needs hasStartPoint and hasEndPoint from the concrete curve. If either returns false the curve
// counts as open and the points are not compared.
bool WzGeCurve3dImpl::isClosed(const WzGeTolerance& tol) const
{
    WzGePoint3d s, e;
    return hasStartPoint(s) && hasEndPoint(e) && s.isEqualTo(e, tol);
}

bool WzGeCurve3dImpl::isPeriodic(double&) const
{
    reportNotImplemented("WzGeCurve3dImpl::isPeriodic", type());
    return false;
}

double WzGeCurve3dImpl::length(const WzGeTolerance& tol) const
{
    WzGeInterval interval(1e-12);
    // Both bounds are needed as sampling limits, so the interval is checked before they are used.
    getInterval(interval);
    if (!interval.isBounded())
    {
        reportNotImplemented("WzGeCurve3dImpl::length", type());
        return 0.0;
    }
    return lengthBetween(interval.lowerBound(), interval.upperBound(), tol);
}

// The chord sum approaches the arc length from below. Passing approx 0 makes the sampling as fine
// as it gets, so a curved piece can cost up to about two million evaluations; the tolerance
// argument has no influence. Swapped ends give the same positive length, and a non-finite end
// gives 0 because there are no points to join.
double WzGeCurve3dImpl::lengthBetween(double from, double to, const WzGeTolerance&) const
{
    WzArray<WzGePoint3d> points;
    getSamplePoints(from, to, 0.0, points, nullptr);
    double sum = 0.0;
    for (std::uint32_t i = 1; i < points.length(); ++i)
        sum += points[i - 1].distanceTo(points[i]);
    return sum;
}

bool WzGeCurve3dImpl::isDegenerate(WzGeEntityKind&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::isDegenerate", type());
    return false;
}

bool WzGeCurve3dImpl::hasStartPoint(WzGePoint3d&) const
{
    reportNotImplemented("WzGeCurve3dImpl::hasStartPoint", type());
    return false;
}

bool WzGeCurve3dImpl::hasEndPoint(WzGePoint3d&) const
{
    reportNotImplemented("WzGeCurve3dImpl::hasEndPoint", type());
    return false;
}

WzGePoint3d WzGeCurve3dImpl::evalPoint(double, int, WzArray<WzGeVector3d>&) const
{
    reportNotImplemented("WzGeCurve3dImpl::evalPoint", type());
    return WzGePoint3d::kOrigin;
}

// Routes to the overload with derivatives, asking for none, so a concrete curve needs to implement
// only that one.
WzGePoint3d WzGeCurve3dImpl::evalPoint(double param) const
{
    WzArray<WzGeVector3d> scratch;
    return evalPoint(param, 0, scratch);
}

// Not virtual: a derived class changes the sampling through appendSamplePoints, and the clearing
// stays the same for all curves.
void WzGeCurve3dImpl::getSamplePoints(double from, double to, double approx,
                                      WzArray<WzGePoint3d>& points, WzArray<double>* params) const
{
    points.setLogicalLength(0);
    if (params)
        params->setLogicalLength(0);
    appendSamplePoints(from, to, approx, points, params);
}

void WzGeCurve3dImpl::getSamplePoints(int count, WzArray<WzGePoint3d>& points,
                                      WzArray<double>* params) const
{
    points.setLogicalLength(0);
    if (params)
        params->setLogicalLength(0);
    appendSamplePoints(count, points, params);
}

void WzGeCurve3dImpl::appendSamplePoints(int count, WzArray<WzGePoint3d>& points,
                                         WzArray<double>* params) const
{
    WzGeInterval interval(1e-12);
    getInterval(interval);
    // The count is capped: it sizes the output.
    if (!interval.isBounded() || count <= 0 || count > (1 << 24))
        return;
    const double lower = interval.lowerBound(), upper = interval.upperBound();
    points.append(evalPoint(lower));
    if (params)
        params->append(lower);
    // One point means the lower end alone; returning here also avoids dividing by count - 1 = 0.
    if (count == 1)
        return;
    // For the interval [0, 10] and count 5 the step is 2.5: the loop adds 2.5, 5 and 7.5, and the
    // end point is handled separately.
    const double step = (upper - lower) / (count - 1);
    double t = lower;
    for (int i = 0; i < count - 2; ++i)
    {
        t += step;
        points.append(evalPoint(t));
        if (params)
            params->append(t);
    }
    // On a closed curve the end point may repeat the first one. If it is left out the spacing
    // stays the same and count - 1 points are appended.
    bool appendLast = true;
    if (isClosed(WzGeSettings::defaultTolerance))
    {
        double period = 0.0;
        bool periodic = false;
        try
        {
            periodic = isPeriodic(period);
        }
        catch (const WzError& e)
        {
            if (e.code() != 3)
                throw;
            // An isPeriodic that fails with code 3 is taken as periodic here, as the curve is
            // already known to be closed; other errors are passed on.
            periodic = true;
        }
        if (periodic)
            appendLast = false;
        else
        {
            // Closed but not periodic: the end point is dropped only if the first derivatives at
            // both ends agree too, and kept when the curve closes with a corner. evalPoint must
            // put the first derivative at index 0.
            WzArray<WzGeVector3d> d0, d1;
            evalPoint(lower, 1, d0);
            evalPoint(upper, 1, d1);
            appendLast = !d0[0].isEqualTo(d1[0], WzGeSettings::defaultTolerance);
        }
    }
    if (appendLast)
    {
        // Evaluated at upper itself rather than at the summed t, so rounding in the additions does
        // not shift the end.
        points.append(evalPoint(upper));
        if (params)
            params->append(upper);
    }
}

void WzGeCurve3dImpl::appendSamplePoints(double from, double to, double approx,
                                         WzArray<WzGePoint3d>& points, WzArray<double>* params) const
{
    // The lambda calls the virtual evalPoint, so the concrete curve's evaluation is what gets
    // sampled.
    adaptiveSamples([this](double t) { return evalPoint(t); }, from, to, approx, points, params);
}

// --- 2D curve base ---------------------------------------------------------

bool WzGeCurve2dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kCurve2d || WzGeEntity2dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeCurve2dImpl::type() const { return kCurve2d; }

WzGeEntity2dImpl* WzGeCurve2dImpl::copy() const
{
    reportNotImplemented("WzGeCurve2dImpl::copy", type());
    return nullptr;
}

void WzGeCurve2dImpl::getInterval(WzGeInterval&, WzGePoint2d&, WzGePoint2d&) const
{
    reportNotImplemented("WzGeCurve2dImpl::getInterval", type());
}

void WzGeCurve2dImpl::getInterval(WzGeInterval&) const
{
    reportNotImplemented("WzGeCurve2dImpl::getInterval", type());
}

WzGeCurve2dImpl& WzGeCurve2dImpl::reverseParam()
{
    reportNotImplemented("WzGeCurve2dImpl::reverseParam", type());
    return *this;
}

bool WzGeCurve2dImpl::setInterval(const WzGeInterval&)
{
    reportNotImplemented("WzGeCurve2dImpl::setInterval", type());
    return false;
}

double WzGeCurve2dImpl::paramOf(const WzGePoint2d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve2dImpl::paramOf", type());
    return 0.0;
}

// Same rule as in 3D: both end points must exist and agree within tol.
bool WzGeCurve2dImpl::isClosed(const WzGeTolerance& tol) const
{
    WzGePoint2d s, e;
    return hasStartPoint(s) && hasEndPoint(e) && s.isEqualTo(e, tol);
}

bool WzGeCurve2dImpl::isPeriodic(double&) const
{
    reportNotImplemented("WzGeCurve2dImpl::isPeriodic", type());
    return false;
}

double WzGeCurve2dImpl::length(const WzGeTolerance& tol) const
{
    WzGeInterval interval(1e-12);
    getInterval(interval);
    if (!interval.isBounded())
    {
        reportNotImplemented("WzGeCurve2dImpl::length", type());
        return 0.0;
    }
    return lengthBetween(interval.lowerBound(), interval.upperBound(), tol);
}

// Works like the 3D version, but how fine the chords are for approx 0 is decided by the concrete
// curve's appendSamplePoints.
double WzGeCurve2dImpl::lengthBetween(double from, double to, const WzGeTolerance&) const
{
    WzArray<WzGePoint2d> points;
    getSamplePoints(from, to, 0.0, points, nullptr);
    double sum = 0.0;
    for (std::uint32_t i = 1; i < points.length(); ++i)
        sum += (points[i] - points[i - 1]).length();
    return sum;
}

bool WzGeCurve2dImpl::isDegenerate(WzGeEntityKind&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve2dImpl::isDegenerate", type());
    return false;
}

bool WzGeCurve2dImpl::hasStartPoint(WzGePoint2d&) const
{
    reportNotImplemented("WzGeCurve2dImpl::hasStartPoint", type());
    return false;
}

bool WzGeCurve2dImpl::hasEndPoint(WzGePoint2d&) const
{
    reportNotImplemented("WzGeCurve2dImpl::hasEndPoint", type());
    return false;
}

WzGePoint2d WzGeCurve2dImpl::evalPoint(double, int, WzArray<WzGeVector2d>&) const
{
    reportNotImplemented("WzGeCurve2dImpl::evalPoint", type());
    return WzGePoint2d();
}

WzGePoint2d WzGeCurve2dImpl::evalPoint(double param) const
{
    WzArray<WzGeVector2d> scratch;
    return evalPoint(param, 0, scratch);
}

void WzGeCurve2dImpl::getSamplePoints(double from, double to, double approx,
                                      WzArray<WzGePoint2d>& points, WzArray<double>* params) const
{
    points.setLogicalLength(0);
    if (params)
        params->setLogicalLength(0);
    appendSamplePoints(from, to, approx, points, params);
}

// --- spline bases ----------------------------------------------------------

namespace
{
// knots() returns a reference, so its fallback needs an object that outlives the call. The static
// is built on first use and shared by both spline bases.
const WzGeKnotVector& emptyKnots()
{
    static const WzGeKnotVector s_empty(1e-9);
    return s_empty;
}
} // namespace

// Defines the members that the 2D and 3D spline bases share, differing only in class, parent
// curve, point type and kind. #Class turns the class name into the text of the report. The setters
// return *this, so a chained call still has an object when the report returns. A member added here
// must be declared in both classes.
#define WZ_SPLINE_BASE_STUBS(Class, Curve, Point, SplineKind)                                        \
    bool Class::isKindOf(WzGeEntityKind kind) const { return kind == SplineKind || Curve::isKindOf(kind); } \
    WzGeEntityKind Class::type() const { return SplineKind; }                                          \
    bool Class::isRational() const { reportNotImplemented(#Class "::isRational", type()); return false; } \
    int Class::degree() const { reportNotImplemented(#Class "::degree", type()); return 0; }          \
    int Class::order() const { reportNotImplemented(#Class "::order", type()); return 0; }            \
    int Class::numKnots() const { reportNotImplemented(#Class "::numKnots", type()); return 0; }      \
    const WzGeKnotVector& Class::knots() const { reportNotImplemented(#Class "::knots", type()); return emptyKnots(); } \
    int Class::numControlPoints() const { reportNotImplemented(#Class "::numControlPoints", type()); return 0; } \
    int Class::continuityAtKnot(int, const WzGeTolerance&) const { reportNotImplemented(#Class "::continuityAtKnot", type()); return 0; } \
    double Class::startParam() const { reportNotImplemented(#Class "::startParam", type()); return 0.0; } \
    double Class::endParam() const { reportNotImplemented(#Class "::endParam", type()); return 0.0; } \
    Point Class::startPoint() const { reportNotImplemented(#Class "::startPoint", type()); return Point(); } \
    Point Class::endPoint() const { reportNotImplemented(#Class "::endPoint", type()); return Point(); } \
    bool Class::hasFitData() const { reportNotImplemented(#Class "::hasFitData", type()); return false; } \
    double Class::knotAt(int) const { reportNotImplemented(#Class "::knotAt", type()); return 0.0; }  \
    Class& Class::setKnotAt(int, double) { reportNotImplemented(#Class "::setKnotAt", type()); return *this; } \
    Point Class::controlPointAt(int) const { reportNotImplemented(#Class "::controlPointAt", type()); return Point(); } \
    Class& Class::setControlPointAt(int, const Point&) { reportNotImplemented(#Class "::setControlPointAt", type()); return *this; }

// copy() is written out by hand below because its return type differs between 3D and 2D.
WZ_SPLINE_BASE_STUBS(WzGeSplineEnt3dImpl, WzGeCurve3dImpl, WzGePoint3d, kSplineEnt3d)
WZ_SPLINE_BASE_STUBS(WzGeSplineEnt2dImpl, WzGeCurve2dImpl, WzGePoint2d, kSplineEnt2d)

WzGeEntity3dImpl* WzGeSplineEnt3dImpl::copy() const
{
    reportNotImplemented("WzGeSplineEnt3dImpl::copy", type());
    return nullptr;
}

WzGeEntity2dImpl* WzGeSplineEnt2dImpl::copy() const
{
    reportNotImplemented("WzGeSplineEnt2dImpl::copy", type());
    return nullptr;
}
