/*
 * Supplies the shared behaviour of 2D curve implementations: some operations are worked out here
 * from a few virtual primitives, while the others report that they are not implemented. Lengths
 * and straightness come from sampled points, closedness from the two end points, and point tests
 * from paramOf() followed by evalPoint(). A concrete class must supply the approximation form of
 * appendSamplePoints(), and the derived operations also need its getInterval(), evalPoint() with
 * derivatives, paramOf(), getClosestPointTo() and end point queries. A value returned after a
 * report reaches the caller only if the report itself returns.
 */
#include "geometry/curves/WzGeCurve2dImpl.h"

#include <algorithm>
#include <cmath>

#include "geometry/curves/WzGeBoundBlock2d.h"
#include "geometry/curves/WzGeCurve3dImpl.h"
#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/curves/WzGePointEnt2d.h"
#include "runtime/errors/WzError.h"

bool WzGeCurve2dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kCurve2d || WzGeEntity2dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeCurve2dImpl::type() const
{
    return kCurve2d;
}

WzGeEntity2dImpl* WzGeCurve2dImpl::copy() const
{
    // type() is virtual, so the report carries the kind the concrete class answers, although the
    // name in the text is this base's.
    reportNotImplemented("WzGeCurve2dImpl::copy", type());
    return nullptr;
}

bool WzGeCurve2dImpl::isEqualTo(const WzGeEntity2dImpl&, const WzGeTolerance&) const
{
    return false;
}

// Uses the form with a parameter and discards the result, so overriding that form changes both.
bool WzGeCurve2dImpl::isOn(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    double param = 0.0;
    return isOn(point, param, tol);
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

WzGeCurve2dImpl& WzGeCurve2dImpl::setInterval()
{
    reportNotImplemented("WzGeCurve2dImpl::setInterval", type());
    return *this;
}

double WzGeCurve2dImpl::distanceTo(const WzGeCurve2d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve2dImpl::distanceTo", type());
    return 0.0;
}

double WzGeCurve2dImpl::distanceTo(const WzGePoint2d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve2dImpl::distanceTo", type());
    return 0.0;
}

WzGePoint2d WzGeCurve2dImpl::closestPointTo(const WzGeCurve2d& curve, WzGePoint2d& pointOnOther,
                                            const WzGeTolerance& tol) const
{
    // The points are evaluated here: this implementation has no handle to
    // which the point on this curve could refer.
    if (wzGeRefuseNull(curve))
        return WzGePoint2d();
    // onThis stays unbound while onOther is bound, so a getClosestPointTo() override reached from
    // here must not rely on the curve of onThis; only its parameter is read back.
    WzGePointOnCurve2d onThis;
    WzGePointOnCurve2d onOther(curve);
    getClosestPointTo(curve, onThis, onOther, tol);
    pointOnOther = curve.evalPoint(onOther.parameter());
    return evalPoint(onThis.parameter());
}

WzGePoint2d WzGeCurve2dImpl::closestPointTo(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    // As above, onThis has no curve here, unlike in a call through WzGeCurve2d.
    WzGePointOnCurve2d onThis;
    getClosestPointTo(point, onThis, tol);
    return evalPoint(onThis.parameter());
}

void WzGeCurve2dImpl::getClosestPointTo(const WzGeCurve2d&, WzGePointOnCurve2d&, WzGePointOnCurve2d&,
                                        const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve2dImpl::getClosestPointTo", type());
}

void WzGeCurve2dImpl::getClosestPointTo(const WzGePoint2d&, WzGePointOnCurve2d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve2dImpl::getClosestPointTo", type());
}

bool WzGeCurve2dImpl::getNormalPoint(const WzGePoint2d&, WzGePointOnCurve2d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve2dImpl::getNormalPoint", type());
    return false;
}

bool WzGeCurve2dImpl::isOn(double param, const WzGeTolerance&) const
{
    return queryInterval().contains(param);
}

bool WzGeCurve2dImpl::isOn(const WzGePoint2d& point, double& param, const WzGeTolerance& tol) const
{
    double t = 0.0;
    try
    {
        t = paramOf(point, tol);
    }
    catch (const WzError& e)
    {
        // eInvalidInput from paramOf() is taken to mean that the point has no parameter on this
        // curve and becomes a plain false, with param unchanged. Other errors go on to the caller.
        if (e.code() != eInvalidInput)
            throw;
        return false;
    }
    // From here on param is set even when the answer is false, so callers must check the answer
    // before using it.
    param = t;
    WzGePoint2d end;
    // The end points are tried before the interval test because a point within tol of an end can
    // have a t slightly outside the interval. On 0 to 1 with t = 1.0001, a point matching the end
    // point is accepted without asking isOn(t).
    if (hasStartPoint(end) && end.isEqualTo(point, tol))
        return true;
    if (hasEndPoint(end) && end.isEqualTo(point, tol))
        return true;
    if (!isOn(t, tol))
        return false;
    // A parameter inside the interval does not prove that the point is on the curve, so the curve
    // is evaluated at t and compared.
    return evalPoint(t).isEqualTo(point, tol);
}

double WzGeCurve2dImpl::paramOf(const WzGePoint2d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve2dImpl::paramOf", type());
    return 0.0;
}

// Without both end points there is nothing to compare and the curve counts as open. Sampling by
// count uses this answer to decide on its last point.
bool WzGeCurve2dImpl::isClosed(const WzGeTolerance& tol) const
{
    WzGePoint2d start;
    WzGePoint2d end;
    if (!hasStartPoint(start) || !hasEndPoint(end))
        return false;
    return start.isEqualTo(end, tol);
}

bool WzGeCurve2dImpl::isPeriodic(double&) const
{
    reportNotImplemented("WzGeCurve2dImpl::isPeriodic", type());
    return false;
}

bool WzGeCurve2dImpl::isLinear(WzGeLine2d& line, const WzGeTolerance& tol) const
{
    // Straight when every sample lies on the line through the first and the last.
    const WzGeInterval interval = queryInterval();
    // An unbounded curve cannot be sampled end to end, so it gets false even if straight; a class
    // for infinite lines has to override this.
    if (!interval.isBounded())
        return false;
    WzArray<WzGePoint2d> points;
    getSamplePoints(interval.lowerBound(), interval.upperBound(), tol.pointValue, points, nullptr);
    const unsigned n = points.length();
    if (n < 2)
        return false;
    const WzGePoint2d* p = points.asArrayPtr();
    // Equal first and last samples give no direction for the axis, so closed curves leave here.
    if (p[0].isEqualTo(p[n - 1], tol))
        return false;
    const WzGeVector2d axis = (p[n - 1] - p[0]).normal();
    for (unsigned i = 1; i + 1 < n; ++i)
    {
        const WzGeVector2d v = p[i] - p[0];
        // axis has length 1, so the cross product is the sample's distance from the line. With
        // axis (1, 0) and v (3, 0.5) it is 1 * 0.5 - 0 * 3 = 0.5, which fails a tolerance of 0.1.
        if (std::fabs(axis.x * v.y - axis.y * v.x) > tol.pointValue)
            return false;
    }
    line.set(p[0], p[n - 1] - p[0]);
    return true;
}

double WzGeCurve2dImpl::length(const WzGeTolerance& tol) const
{
    const WzGeInterval interval = queryInterval();
    if (!interval.isBounded())
        reportNotImplemented("WzGeCurve2dImpl::length", type());
    return lengthBetween(interval.lowerBound(), interval.upperBound(), tol);
}

// Adds the straight chords between samples, so the result is a polyline length and not above the
// true arc length. Samples (0, 0), (3, 4) and (3, 10) give 5 + 6 = 11; fewer than two samples give
// 0. The tolerance has no effect here.
double WzGeCurve2dImpl::lengthBetween(double from, double to, const WzGeTolerance&) const
{
    WzArray<WzGePoint2d> points;
    getSamplePoints(from, to, 0.0, points, nullptr);
    const WzGePoint2d* p = points.asArrayPtr();
    double sum = 0.0;
    for (unsigned i = 1; i < points.length(); ++i)
        sum += (p[i] - p[i - 1]).length();
    return sum;
}

// Walks the samples away from datum, adding chord lengths until length is exceeded, then
// interpolates linearly inside that chord. before and after are the lengths walked at its two
// ends. The result stays inside the chord only for a length of zero or more.
double WzGeCurve2dImpl::paramAtLength(double datum, double length, bool positiveDirection, double tol) const
{
    const WzGeInterval interval = queryInterval();
    WzArray<WzGePoint2d> points;
    WzArray<double> params;
    if (positiveDirection)
    {
        getSamplePoints(datum, interval.upperBound(), tol, points, &params);
        const WzGePoint2d* p = points.asArrayPtr();
        const double* t = params.asArrayPtr();
        double before = 0.0;
        for (unsigned i = 1; i < points.length() && i < params.length(); ++i)
        {
            const double after = before + (p[i] - p[i - 1]).length();
            // For a length of zero or more the strict test means after - before is above zero, so
            // repeated points cause no division by zero. With parameters 0, 1, 2, chords of 3 and
            // length 4, the second chord gives 1 + 1 * (4 - 3) / (6 - 3), about 1.33.
            if (after > length)
                return t[i - 1] + (t[i] - t[i - 1]) * (length - before) / (after - before);
            before = after;
        }
        return interval.upperBound();
    }
    getSamplePoints(interval.lowerBound(), datum, 0.0, points, &params);
    const WzGePoint2d* p = points.asArrayPtr();
    const double* t = params.asArrayPtr();
    const unsigned n = std::min(points.length(), params.length());
    double before = 0.0;
    // The test runs before the decrement, so i goes from n - 1 down to 1 and p[i - 1] stays valid;
    // with n of 0 or 1 the body does not run.
    for (unsigned i = n; i-- > 1;)
    {
        const double after = before + (p[i] - p[i - 1]).length();
        // Mirrors the forward step, measured back from t[i]. With parameters 0, 1, 2, chords of 3,
        // datum 2 and length 4 it gives 1 - 1 * (4 - 3) / (6 - 3), about 0.67.
        if (after > length)
            return t[i] - (t[i] - t[i - 1]) * (length - before) / (after - before);
        before = after;
    }
    // before now holds the whole sampled length below datum. Exceeding it by up to tol counts as
    // reaching the lower end; more is reported.
    if (length > before + tol)
        WzGeSettings::errorHandler(eInvalidInput);
    return interval.lowerBound();
}

bool WzGeCurve2dImpl::area(double, double, double&, const WzGeTolerance&) const
{
    // Needs the 2D polyline approximation's area, which this base does not have.
    reportNotImplemented("WzGeCurve2dImpl::area", type());
    return false;
}

bool WzGeCurve2dImpl::isDegenerate(WzGeEntity2d*&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve2dImpl::isDegenerate", type());
    return false;
}

bool WzGeCurve2dImpl::isDegenerate(WzGeEntityKind&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve2dImpl::isDegenerate", type());
    return false;
}

void WzGeCurve2dImpl::getSplitCurves(double, WzGeCurve2d*&, WzGeCurve2d*&) const
{
    reportNotImplemented("WzGeCurve2dImpl::getSplitCurves", type());
}

void WzGeCurve2dImpl::getTrimmedOffset(double, WzArray<WzGeCurve2d*>&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve2dImpl::getTrimmedOffset", type());
}

bool WzGeCurve2dImpl::explode(WzArray<WzGeCurve2d*>&) const
{
    reportNotImplemented("WzGeCurve2dImpl::explode", type());
    return false;
}

void WzGeCurve2dImpl::getLocalClosestPoints(const WzGePoint2d&, WzGePointOnCurve2d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve2dImpl::getLocalClosestPoints", type());
}

void WzGeCurve2dImpl::getLocalClosestPoints(const WzGeCurve2d&, WzGePointOnCurve2d&, WzGePointOnCurve2d&,
                                            const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve2dImpl::getLocalClosestPoints", type());
}

WzGeBoundBlock2d WzGeCurve2dImpl::boundBlock(const WzGeInterval&) const
{
    reportNotImplemented("WzGeCurve2dImpl::boundBlock", type());
    return WzGeBoundBlock2d();
}

WzGeBoundBlock2d WzGeCurve2dImpl::boundBlock() const
{
    reportNotImplemented("WzGeCurve2dImpl::boundBlock", type());
    return WzGeBoundBlock2d();
}

WzGeBoundBlock2d WzGeCurve2dImpl::orthoBoundBlock(const WzGeInterval&) const
{
    reportNotImplemented("WzGeCurve2dImpl::orthoBoundBlock", type());
    return WzGeBoundBlock2d();
}

WzGeBoundBlock2d WzGeCurve2dImpl::orthoBoundBlock() const
{
    reportNotImplemented("WzGeCurve2dImpl::orthoBoundBlock", type());
    return WzGeBoundBlock2d();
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
    // A count of 0 asks for the point alone, so a class that overrides the derivative form gets
    // this one too.
    WzArray<WzGeVector2d> scratch;
    return evalPoint(param, 0, scratch);
}

void WzGeCurve2dImpl::getSamplePoints(double from, double to, double approximation, WzArray<WzGePoint2d>& points,
                                      WzArray<double>* params) const
{
    points.clear();
    if (params)
        params->clear();
    appendSamplePoints(from, to, approximation, points, params);
}

void WzGeCurve2dImpl::getSamplePoints(int count, WzArray<WzGePoint2d>& points) const
{
    points.clear();
    appendSamplePoints(count, points);
}

void WzGeCurve2dImpl::appendSamplePoints(int count, WzArray<WzGePoint2d>& points) const
{
    const WzGeInterval interval = queryInterval();
    if (!interval.isBounded() || count < 2)
        return;
    const double lower = interval.lowerBound();
    const double upper = interval.upperBound();
    // Negative counts have already left, so the cast cannot turn one into a huge value. The check
    // precedes the first append, so a refused request adds nothing.
    if (static_cast<unsigned>(count) > kWzGeMaxSamplesPerCurve || !std::isfinite(lower) || !std::isfinite(upper))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return;
    }
    // count points have count - 1 gaps. For 0 to 4 and count 5 the step is 1: the first append
    // takes 0, the loop 1, 2 and 3, and the last append 4.
    const double step = (upper - lower) / (count - 1);
    double t = lower;
    points.append(evalPoint(t));
    for (int i = 0; i < count - 2; ++i)
    {
        t += step;
        points.append(evalPoint(t));
    }
    // On a closed curve the last point would repeat the first, so count 5 yields 4 points.
    // Otherwise the end is evaluated at upper itself, free of the rounding gathered by repeated
    // additions.
    if (!isClosed(WzGeSettings::defaultTolerance))
        points.append(evalPoint(upper));
}

// getInterval() is virtual, so this reads the range of the concrete class, on which isOn(),
// isLinear(), length(), paramAtLength() and sampling by count depend.
WzGeInterval WzGeCurve2dImpl::queryInterval() const
{
    WzGeInterval interval(1e-12);
    getInterval(interval);
    return interval;
}
