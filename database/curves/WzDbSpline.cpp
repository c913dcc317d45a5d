/*
 * Implements the database spline entity on top of a NURBS curve held in its implementation object,
 * together with its DWG and DXF filing. The setters build a new curve and mark the cached
 * planarity unknown; planarity is worked out again when a plane query or the DXF writer asks for
 * it. Filing passes through a SplineFiling record: a read collects values there and the last step
 * sets the spline from them, while a DWG write fills it from the curve. Undo and page records
 * carry the curve's full held state instead of rebuilding it from fit points or control points.
 */
#include "database/curves/WzDbSpline.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/curves/WzDbDrawnBox.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

WZ_DB_DEFINE_MEMBERS(WzDbSpline, WzDbCurve, AcDbSpline)
WZ_DB_DEFINE_CREATOR(AcDbSpline, &WzDbSpline::pseudoConstructor)

WzDbSpline::WzDbSpline(WzDbSplineImpl* pImpl) noexcept : WzDbCurve(pImpl) {}
WzDbSpline::WzDbSpline() : WzDbSpline(new WzDbSplineImpl()) {}
WzSmartPtr<WzDbSpline> WzDbSpline::createObject() { return wzCreateObjectWithImpl<WzDbSpline, WzDbSplineImpl>(); }
WzRxObjectPtr WzDbSpline::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
using SplImpl = WzDbSplineImpl;
// Fit points beyond these are absurd.
constexpr double kMaxFitDistance = 1e31;
// Limits the gap between neighbouring fit points, while kMaxFitDistance limits how far each point
// may be from the origin. Both limits are tested by fitPointsSane and again, point by point, by
// the DWG fit point step.
constexpr double kMaxFitStep = 1e16;
// A spline with this parameterization is filed by its control points even when it has fit points:
// splineDwgWriting picks scenario 2 for other values only.
constexpr std::int32_t kNoKnotParameterization = 15;

// The implementation comes back non-const even from a const spline, which is what lets isPlanar
// and getPlane store the planarity they work out during a read.
SplImpl* splRead(const WzDbSpline* p) { return readable<SplImpl>(p); }
SplImpl* splWrite(const WzDbSpline* p) { return writable<SplImpl>(p); }

WzArray<WzGePoint3d> defaultFitPoints()
{
    // Two distinct points keep the default curve from being degenerate, so a newly created spline
    // can be evaluated before any data is set.
    WzArray<WzGePoint3d> points;
    points.append(WzGePoint3d(0.0, 0.0, 0.0));
    points.append(WzGePoint3d(1.0, 0.0, 0.0));
    return points;
}

const WzGe_NurbCurve3dImpl& nurbOf(const SplImpl* p) { return p->m_curve.nurbImpl(); }

// The slack of 1e-10 accepts a parameter that rounding has pushed just past an end. On a curve
// over [0, 1], 1.00000000005 passes and 1.001 does not. The finite test comes first, so NaN and
// infinity are refused whatever the range is.
bool inParamRange(const SplImpl* p, double t)
{
    return std::isfinite(t) && t >= p->m_curve.startParam() - 1e-10 && t <= p->m_curve.endParam() + 1e-10;
}

// Whether the fit points are usable: none absurdly far away or apart.
bool fitPointsSane(const WzArray<WzGePoint3d>& points)
{
    for (std::uint32_t i = 0; i < points.length(); ++i)
    {
        // The finite test has to come first: a NaN distance compares false with the limit and
        // would otherwise pass.
        if (!isFinite(points[i]) || points[i].distanceTo(WzGePoint3d::kOrigin) > kMaxFitDistance) return false;
        if (i > 0 && points[i].distanceTo(points[i - 1]) > kMaxFitStep) return false;
    }
    return true;
}

// The planarity of a set of points: 0 not planar, 1 planar (with its
// normal), 2 linear (or a single point).
int planarityOf(const WzArray<WzGePoint3d>& points, WzGeVector3d& normal)
{
    // The result is used as a switch value by updatePlanarity. The normal is written only for
    // result 1, so a caller must not read it after 0 or 2.
    if (points.isEmpty()) return 2;
    const WzGePoint3d& p0 = points[0];
    double size = 1.0;
    for (const WzGePoint3d& q : points) size = std::max(size, q.distanceTo(p0));
    // The tolerance grows with the distance of the farthest point from the first one but never
    // falls below the default tolerance, because size starts at 1. Points spread over 1000 units
    // therefore get 1000 times the default.
    const double tol = WzGeSettings::defaultTolerance.pointValue * size;
    std::uint32_t far = 0;
    double best = 0.0;
    // The farthest point from the first gives the longest baseline, which makes the axis least
    // sensitive to small errors in the points. If even that point lies within tolerance, all of
    // them coincide and the set counts as linear.
    for (std::uint32_t i = 1; i < points.length(); ++i)
        if (points[i].distanceTo(p0) > best) best = points[i].distanceTo(p0), far = i;
    if (best <= tol) return 2;
    const WzGeVector3d axis = (points[far] - p0) / best;
    WzGeVector3d n;
    double off = 0.0;
    for (const WzGePoint3d& q : points)
    {
        // The axis has unit length, so the length of this cross product is the distance of q from
        // the line. The largest one gives the steadiest normal. For (0,0,0), (2,0,0), (0,1,0) the
        // axis is (1,0,0), the third point is 1 off the line, and the normal becomes (0,0,1).
        const WzGeVector3d c = axis.crossProduct(q - p0);
        if (c.length() > off) off = c.length(), n = c;
    }
    if (off <= tol) return 2;
    n /= n.length();
    // The normal came from three points only, so the whole set is tested against that plane; one
    // point out of tolerance makes the set non-planar.
    for (const WzGePoint3d& q : points)
        if (std::fabs(n.dotProduct(q - p0)) > tol) return 0;
    normal = n;
    return 1;
}

// Sets the curve from a full definition; false when the geometry library
// refuses it.
bool setCurve(SplImpl* p, int degree, const WzArray<WzGePoint3d>& controlPoints, const WzGeKnotVector& knots,
              const WzArray<double>& weights, const WzArray<WzGePoint3d>& fitPoints, const WzGeVector3d& startTangent,
              const WzGeVector3d& endTangent, bool periodic, double fitTolerance)
{
    try
    {
        // The definition goes into a local curve first, so a refusal by the geometry library
        // leaves the spline's present curve as it was. A tangent of zero length is passed on as
        // not defined.
        WzGeNurbCurve3d curve;
        curve.nurbImpl().set(degree, controlPoints, knots, weights, fitPoints, startTangent, endTangent,
                             !startTangent.isZeroLength(), !endTangent.isZeroLength(), periodic,
                             WzGeTolerance(fitTolerance, fitTolerance));
        p->m_curve = curve;
        return true;
    }
    catch (const WzError&)
    {
        return false;
    }
}
} // namespace

// A new spline starts as a fit curve from (0,0,0) to (1,0,0) with both end tangents along X.
WzDbSplineImpl::WzDbSplineImpl()
    : m_curve(defaultFitPoints(), WzGeVector3d(1.0, 0.0, 0.0), WzGeVector3d(1.0, 0.0, 0.0), true, true, 0,
              WzGeTolerance(1e-10, 1e-10))
{
}

// Fit points decide when there are any, because they are the defining data then; otherwise the end
// control points are compared. The limit is a fixed 1e-6, independent of the spline's own
// tolerances. A curve with neither kind of point throws eDegenerateGeometry, so callers need a
// curve that has been defined.
bool WzDbSplineImpl::startEqualsEnd() const
{
    const WzGe_NurbCurve3dImpl& c = m_curve.nurbImpl();
    const int nFit = c.numFitPoints();
    if (nFit > 0)
    {
        WzGePoint3d first, last;
        c.getFitPointAt(0, first);
        c.getFitPointAt(nFit - 1, last);
        return first.distanceTo(last) < 1e-6;
    }
    const int nCtrl = c.numControlPoints();
    if (nCtrl == 0) throw WzError(eDegenerateGeometry);
    return c.controlPointAt(0).distanceTo(c.controlPointAt(nCtrl - 1)) < 1e-6;
}

void WzDbSplineImpl::updatePlanarity()
{
    // Two bits hold four states: the linear-or-unknown bit alone means not worked out yet, the
    // planar bit alone means planar, both mean linear, and neither means not planar. Work is done
    // for the first state only, so repeated calls are cheap, and a change to the curve must go
    // through invalidatePlanarity to be noticed here.
    if ((m_status & (kPlanar | kLinearOrUnknown)) != kLinearOrUnknown) return;
    const WzGe_NurbCurve3dImpl& c = m_curve.nurbImpl();
    WzArray<WzGePoint3d> points;
    if (c.numFitPoints() > 0)
    {
        for (int i = 0; i < c.numFitPoints(); ++i)
        {
            WzGePoint3d q;
            c.getFitPointAt(i, q);
            points.append(q);
        }
        WzGeVector3d start, end;
        bool startDefined = false, endDefined = false;
        c.getFitTangents(start, end, startDefined, endDefined);
        // The tangents are turned into extra points because they can bend the curve out of the
        // line or plane of its fit points. Two fit points on the X axis with a start tangent along
        // Y give a planar spline, not a linear one. Appending at the end leaves first() unchanged
        // for the start tangent.
        if (!end.isZeroLength()) points.append(points.last() + end);
        if (!start.isZeroLength()) points.append(points.first() + start);
    }
    else
        for (int i = 0; i < c.numControlPoints(); ++i) points.append(c.controlPointAt(i));
    WzGeVector3d normal;
    switch (planarityOf(points, normal))
    {
    case 1:
        m_status = std::uint8_t((m_status & ~kLinearOrUnknown) | kPlanar);
        // The sign of the computed normal depends on the order of the points. A normal of exactly
        // minus Z is turned to plus Z, so splines in the XY plane report the same normal whichever
        // way they run; other directions keep their computed sign.
        m_normal = normal.isEqualTo(WzGeVector3d(0.0, 0.0, -1.0)) ? WzGeVector3d(0.0, 0.0, 1.0) : normal;
        break;
    case 0: m_status = std::uint8_t(m_status & ~(kPlanar | kLinearOrUnknown)); break;
    // A linear set has no single normal, so m_normal is left untouched; getPlane refuses this
    // state before it would use it.
    default: m_status = std::uint8_t(m_status | kPlanar | kLinearOrUnknown); break;
    }
}

// --- data -----------------------------------------------------------------------------------------

void WzDbSpline::setNurbsData(int degree, bool rational, bool closed, bool periodic,
                              const WzArray<WzGePoint3d>& controlPoints, const WzArray<double>& knots,
                              const WzArray<double>& weights, double controlPointTolerance, double knotTolerance)
{
    // The weights are ignored unless rational is true, so a caller may pass leftovers. The new
    // curve is complete, closing included, before it replaces the old one; an exception while
    // building it leaves m_curve unchanged. The planarity must be invalidated afterwards, since
    // the stored status and normal describe the former curve.
    SplImpl* p = splWrite(this);
    WzGeNurbCurve3d curve(degree, WzGeKnotVector(knots, knotTolerance), controlPoints,
                          rational ? weights : WzArray<double>(), periodic);
    if (closed) curve.nurbImpl().makeClosed();
    p->m_curve = curve;
    p->m_controlPointTolerance = controlPointTolerance;
    p->invalidatePlanarity();
}

void WzDbSpline::setFitData(const WzArray<WzGePoint3d>& fitPoints, int degree, double fitTolerance,
                            const WzGeVector3d& startTangent, const WzGeVector3d& endTangent)
{
    SplImpl* p = splWrite(this);
    if (!fitPointsSane(fitPoints)) WzGeSettings::errorHandler(eGeneralModelingFailure);
    WzGeNurbCurve3d curve;
    // The tangents are set after the fit points, and a zero vector marks a tangent as not given
    // rather than as a direction. Passing two zero vectors therefore leaves both ends free.
    curve.nurbImpl().setFitData(degree, fitPoints, WzGeTolerance(fitTolerance, fitTolerance));
    curve.nurbImpl().setFitTangents(startTangent, endTangent, !startTangent.isZeroLength(),
                                    !endTangent.isZeroLength());
    p->m_curve = curve;
    p->invalidatePlanarity();
}

void WzDbSpline::getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic,
                              WzArray<WzGePoint3d>& controlPoints, WzArray<double>& knots, WzArray<double>& weights,
                              double& controlPointTolerance, double& knotTolerance) const
{
    const SplImpl* p = splRead(this);
    bool curvePeriodic = false;
    WzGeKnotVector kv;
    p->m_curve.getDefinitionData(degree, rational, curvePeriodic, kv, controlPoints, weights);
    // The caller's array may hold values from an earlier call, and the loop appends, so it is
    // emptied first.
    knots.setLogicalLength(0);
    for (int i = 0; i < kv.length(); ++i) knots.append(kv[i]);
    knotTolerance = kv.tolerance();
    controlPointTolerance = p->m_controlPointTolerance;
    // Closed is judged from the first and last control points against the spline's own control
    // point tolerance, not from a stored flag. The empty test protects the calls to first() and
    // last().
    closed = !controlPoints.isEmpty() &&
             controlPoints.first().distanceTo(controlPoints.last()) < p->m_controlPointTolerance;
    periodic = p->startEqualsEnd();
}

int WzDbSpline::degree() const { return splRead(this)->m_curve.degree(); }
bool WzDbSpline::isRational() const { return splRead(this)->m_curve.isRational(); }
int WzDbSpline::numControlPoints() const { return splRead(this)->m_curve.numControlPoints(); }
int WzDbSpline::numFitPoints() const { return splRead(this)->m_curve.numFitPoints(); }
bool WzDbSpline::hasFitData() const { return splRead(this)->m_curve.hasFitData(); }
std::uint32_t WzDbSpline::splineFlags() const { return splRead(this)->m_splineFlags; }
std::int32_t WzDbSpline::knotParameterization() const { return splRead(this)->m_knotParameterization; }
std::uint8_t WzDbSpline::status() const { return splRead(this)->m_status; }

// Changes a display flag alone; the curve and its planarity stay valid. subWorldDraw reads the
// flag to draw a dot at each control point.
void WzDbSpline::setShowControlPoints(bool on)
{
    SplImpl* p = splWrite(this);
    p->m_splineFlags = on ? p->m_splineFlags | SplImpl::kShowControlPoints : p->m_splineFlags & ~SplImpl::kShowControlPoints;
}

// --- curve operations -------------------------------------------------------------------------------

WzResult WzDbSpline::getStartParam(double& param) const
{
    const SplImpl* p = splRead(this);
    // Without knots there is no parameter range to report, so param is left untouched and the
    // caller gets an error.
    if (p->m_curve.numKnots() == 0) return eDegenerateGeometry;
    param = p->m_curve.startParam();
    return eOk;
}

WzResult WzDbSpline::getEndParam(double& param) const
{
    const SplImpl* p = splRead(this);
    if (p->m_curve.numKnots() == 0) return eDegenerateGeometry;
    param = p->m_curve.endParam();
    return eOk;
}

WzResult WzDbSpline::getStartPoint(WzGePoint3d& point) const
{
    const SplImpl* p = splRead(this);
    if (p->m_curve.numControlPoints() == 0) return eDegenerateGeometry;
    point = p->m_curve.startPoint();
    return eOk;
}

WzResult WzDbSpline::getEndPoint(WzGePoint3d& point) const
{
    const SplImpl* p = splRead(this);
    if (p->m_curve.numControlPoints() == 0) return eDegenerateGeometry;
    point = p->m_curve.endPoint();
    return eOk;
}

WzResult WzDbSpline::getPointAtParam(double param, WzGePoint3d& point) const
{
    const SplImpl* p = splRead(this);
    // The degenerate case is tested before the range, because inParamRange asks the curve for its
    // end parameters.
    if (p->m_curve.numControlPoints() == 0) return eDegenerateGeometry;
    if (!inParamRange(p, param)) return eInvalidInput;
    point = p->m_curve.evalPoint(param);
    return eOk;
}

WzResult WzDbSpline::getParamAtPoint(const WzGePoint3d& point, double& param) const
{
    const SplImpl* p = splRead(this);
    if (p->m_curve.numKnots() == 0 || p->m_curve.numControlPoints() == 0) return eDegenerateGeometry;
    const double t = p->m_curve.paramOf(point);
    // The parameter is handed out before it is checked, so it is written even when the call
    // answers eInvalidInput. Callers must go by the result, not by a changed param.
    param = t;
    if (!inParamRange(p, t)) return eInvalidInput;
    // The parameter found is evaluated again and compared with the given point: a point off the
    // curve can still yield a parameter, and this is what refuses it.
    return p->m_curve.evalPoint(t).isEqualTo(point) ? eOk : eInvalidInput;
}

namespace
{
// The tolerance of length searches: min(1e-6 L, 0.01) of the control polygon's
// length L. A polygon of coincident points has no length to scale by: the
// floor keeps the search finite.
double splineLengthTolerance(const SplImpl* p)
{
    double polygon = 0.0;
    for (int i = 1; i < p->m_curve.numControlPoints(); ++i)
        polygon += p->m_curve.controlPointAt(i).distanceTo(p->m_curve.controlPointAt(i - 1));
    return std::max(std::min(1e-6 * polygon, 0.01), 1e-12);
}
} // namespace

WzResult WzDbSpline::getDistAtParam(double param, double& dist) const
{
    const SplImpl* p = splRead(this);
    if (p->m_curve.numControlPoints() == 0 || !std::isfinite(param)) return eInvalidInput;
    const double s = p->m_curve.startParam(), e = p->m_curve.endParam();
    // Unlike getPointAtParam, which refuses a parameter outside the range, this one is pulled to
    // the nearer end, so the distance lies between 0 and the full length. NaN was refused above;
    // it would slip through both comparisons here.
    param = param < s ? s : param > e ? e : param;
    const double tol = splineLengthTolerance(p);
    dist = p->m_curve.lengthBetween(s, param, WzGeTolerance(tol, tol));
    return eOk;
}

WzResult WzDbSpline::getParamAtDist(double dist, double& param) const
{
    const SplImpl* p = splRead(this);
    if (p->m_curve.numControlPoints() == 0 || !std::isfinite(dist)) return eInvalidInput;
    const double tol = splineLengthTolerance(p);
    const double s = p->m_curve.startParam(), e = p->m_curve.endParam();
    // The length search answers the end for any distance past it and a
    // point before the start for a negative one: neither is on the curve.
    if (dist < -tol) return eInvalidInput;
    // Zero, and negative distances within the tolerance, answer the start parameter exactly
    // instead of going through the sampled search.
    if (dist <= 0.0)
    {
        param = s;
        return eOk;
    }
    // The curve's samples, each chord that steps over a knot bent through
    // the knot's point: a chord across a corner at a knot would shorten the
    // length before it.
    WzArray<WzGePoint3d> points;
    WzArray<double> params;
    WzArray<double> knots;
    try
    {
        // Parameters are requested along with the points, because the walk below turns a distance
        // along a chord back into a parameter. Errors from the geometry library are returned as
        // codes and param stays untouched.
        p->m_curve.getSamplePoints(s, e, 1e-10, points, &params);
        p->m_curve.knots().getDistinctKnots(knots);
    }
    catch (const WzError& error)
    {
        return error.code();
    }
    // Walks the chords and adds their lengths until the wanted distance is reached. The index k
    // moves forward across the whole walk and is never reset, which relies on samples and knots
    // both being in ascending order.
    std::uint32_t k = 0;
    double before = 0.0;
    for (std::uint32_t i = 1; i < points.length(); ++i)
    {
        WzGePoint3d from = points[i - 1];
        double tFrom = params[i - 1];
        for (;;)
        {
            while (k < knots.length() && !(knots[k] > tFrom)) ++k;
            // The nearest knot strictly inside the rest of the chord splits it there; the inner
            // loop then goes on from that knot, so a chord over several knots is split at each of
            // them. Without such a knot the chord runs to the next sample and the inner loop ends.
            const bool bend = k < knots.length() && knots[k] < params[i];
            const double tTo = bend ? knots[k] : params[i];
            const WzGePoint3d to = bend ? p->m_curve.evalPoint(tTo) : points[i];
            const double chord = from.distanceTo(to);
            if (before + chord >= dist)
            {
                // Interpolates linearly within the chord. With chords of length 2 over [0, 0.5]
                // and 3 over [0.5, 1], a distance of 3.5 ends in the second chord with before at
                // 2, giving 0.5 + 0.5 * 1.5 / 3 = 0.75.
                param = chord > 0.0 ? tFrom + (tTo - tFrom) * (dist - before) / chord : tFrom;
                return eOk;
            }
            before += chord;
            from = to;
            tFrom = tTo;
            if (!bend) break;
        }
    }
    // The chords add up to slightly less than the true length of a curved spline. A distance past
    // their sum by no more than the tolerance is therefore taken as the end instead of being
    // refused.
    if (dist > before + tol) return eInvalidInput;
    param = e;
    return eOk;
}

WzResult WzDbSpline::getFirstDeriv(double param, WzGeVector3d& deriv) const
{
    const SplImpl* p = splRead(this);
    if (p->m_curve.numControlPoints() == 0) return eDegenerateGeometry;
    if (!inParamRange(p, param)) return eInvalidInput;
    WzArray<WzGeVector3d> derivs;
    p->m_curve.evalPoint(param, 1, derivs);
    // The array starts at the first derivative, so order n is at index n - 1; the second
    // derivative is read from index 1. When the evaluator gives fewer orders than asked, the
    // answer is a zero vector and still eOk.
    deriv = derivs.isEmpty() ? WzGeVector3d() : derivs[0];
    return eOk;
}

WzResult WzDbSpline::getSecondDeriv(double param, WzGeVector3d& deriv) const
{
    const SplImpl* p = splRead(this);
    if (p->m_curve.numControlPoints() == 0) return eDegenerateGeometry;
    if (!inParamRange(p, param)) return eInvalidInput;
    WzArray<WzGeVector3d> derivs;
    p->m_curve.evalPoint(param, 2, derivs);
    deriv = derivs.length() < 2 ? WzGeVector3d() : derivs[1];
    return eOk;
}

WzResult WzDbSpline::getArea(double& area) const
{
    const SplImpl* p = splRead(this);
    if (p->m_curve.numControlPoints() == 0) return eNotApplicable;
    WzGeExtents3d box;
    for (int i = 0; i < p->m_curve.numControlPoints(); ++i) box.addPoint(p->m_curve.controlPointAt(i));
    // The tolerance follows the size of the control points' box so that large and small splines
    // get a comparable relative precision: a diagonal of 50 gives 0.005. The floor of 1e-10 covers
    // a box that has shrunk to a point.
    const double tol = std::max(1e-4 * box.minPoint().distanceTo(box.maxPoint()), 1e-10);
    double value = 0.0;
    try
    {
        // A refusal and an exception both become eNotApplicable, and area is written only after
        // success.
        if (!p->m_curve.area(0.0, 0.0, value, WzGeTolerance(tol, tol))) return eNotApplicable;
    }
    catch (const WzError&)
    {
        return eNotApplicable;
    }
    area = value;
    return eOk;
}

WzResult WzDbSpline::getSplitCurves(const WzArray<double>& params, WzArray<WzRxObjectPtr>& entities) const
{
    const SplImpl* p = splRead(this);
    entities.setLogicalLength(0);
    // Non-numbers compare false both ways: left in, they would leave the
    // others unsorted and cut the working piece outside its range.
    WzArray<double> sorted;
    for (double t : params)
        if (std::isfinite(t)) sorted.append(t);
    std::sort(sorted.beginWritable(), sorted.endWritable());
    // The cuts are made from left to right on this copy: after each cut the first part is emitted
    // and the second becomes the new working piece. That is why the parameters have to be sorted
    // first.
    WzGeNurbCurve3d work(p->m_curve);
    const double knotTol = p->m_curve.knots().tolerance();
    // Turns a piece into a new spline entity with this spline's properties. The curve is rebuilt
    // from its definition alone as non-periodic, so pieces carry control points and no fit data.
    // Planarity is marked unknown, since a part of a non-planar spline may itself be planar.
    const auto emit = [&](const WzGeNurbCurve3d& piece) {
        WzDbSplinePtr pNew = WzDbSpline::createObject();
        pNew->copyPropertiesFrom(this);
        SplImpl* q = static_cast<SplImpl*>(WzDbObjectImpl::getImpl(pNew.get()));
        int degree = 0;
        bool rational = false, periodic = false;
        WzGeKnotVector knots;
        WzArray<WzGePoint3d> points;
        WzArray<double> weights;
        piece.getDefinitionData(degree, rational, periodic, knots, points, weights);
        q->m_curve = WzGeNurbCurve3d(degree, knots, points, rational ? weights : WzArray<double>(), false);
        q->m_controlPointTolerance = p->m_controlPointTolerance;
        q->invalidatePlanarity();
        entities.append(WzRxObjectPtr(pNew.get()));
    };
    bool havePrevious = false;
    double previous = 0.0;
    for (double t : sorted)
    {
        // Cuts at or next to either end would give empty pieces and are skipped, as are repeats.
        // For a curve over [0, 1], the parameters 0, 0.5, 0.5 and 2 lead to one cut at 0.5 and two
        // pieces. Leaving the loop past the end is right because the list is ascending.
        if (t < p->m_curve.startParam() + knotTol) continue;
        // Compared with the last parameter used for a cut, not the last one seen. The separate
        // flag is needed because 0, the initial value of previous, can itself be a real parameter.
        if (havePrevious && std::fabs(t - previous) <= 1e-10) continue;
        if (t > p->m_curve.endParam() - knotTol) break;
        havePrevious = true;
        previous = t;
        WzGe_NurbCurve3dImpl* pFirst = nullptr;
        WzGe_NurbCurve3dImpl* pSecond = nullptr;
        work.nurbImpl().getSplitCurves(t, pFirst, pSecond);
        // Only a cut with two sides emits a piece. When one side is missing, the other carries on
        // as the working piece, so nothing of the curve is lost.
        if (pFirst && pSecond)
        {
            emit(WzGeNurbCurve3d(pFirst));
            work = WzGeNurbCurve3d(pSecond);
        }
        else if (pFirst || pSecond)
            work = WzGeNurbCurve3d(pFirst ? pFirst : pSecond);
    }
    // The remainder after the last cut is the final piece. When no parameter qualified it is the
    // whole curve, so a successful call returns at least one entity.
    emit(work);
    return eOk;
}

WzResult WzDbSpline::reverseCurve()
{
    splWrite(this)->m_curve.reverseParam();
    return eOk;
}

WzResult WzDbSpline::getGeCurve(WzGeCurve3d*& pCurve) const
{
    // The caller receives a separate heap copy and has to delete it; changing it does not affect
    // the spline.
    pCurve = new WzGeNurbCurve3d(splRead(this)->m_curve);
    return eOk;
}

WzResult WzDbSpline::setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d*)
{
    SplImpl* p = splWrite(this);
    // The type tag decides the static_cast, so each case must name the class it casts to. A
    // circular arc is first turned into an elliptical one, which has a conversion to NURBS. An
    // unlisted type returns before the curve or the planarity has been changed.
    switch (curve.type())
    {
    case kNurbCurve3d: p->m_curve = static_cast<const WzGeNurbCurve3d&>(curve); break;
    case kEllipArc3d: p->m_curve = WzGeNurbCurve3d(static_cast<const WzGeEllipArc3d&>(curve), 0); break;
    case kCircArc3d:
        p->m_curve = WzGeNurbCurve3d(WzGeEllipArc3d(static_cast<const WzGeCircArc3d&>(curve)), 0);
        break;
    case kLineSeg3d: p->m_curve = WzGeNurbCurve3d(static_cast<const WzGeLineSeg3d&>(curve)); break;
    default: return eNotImplementedYet;
    }
    p->invalidatePlanarity();
    return eOk;
}

// --- entity operations ---------------------------------------------------------------------------------

bool WzDbSpline::isPlanar() const
{
    // The status may still be unknown after an edit, so it is resolved first; otherwise the planar
    // bit would read as not set for a spline that simply had not been examined. A linear spline
    // counts as planar here too.
    SplImpl* p = splRead(this);
    p->updatePlanarity();
    return (p->m_status & SplImpl::kPlanar) != 0;
}

WzResult WzDbSpline::getPlane(WzGePlane& plane, int& planarity) const
{
    SplImpl* p = splRead(this);
    p->updatePlanarity();
    const bool planar = p->m_status & SplImpl::kPlanar, linear = p->m_status & SplImpl::kLinearOrUnknown;
    // Both bits together mean linear. Endlessly many planes hold a line, so planarity 2 comes with
    // eDegenerateGeometry and the plane argument stays as it was.
    if (planar && linear)
    {
        planarity = 2;
        return eDegenerateGeometry;
    }
    if (!planar)
    {
        planarity = 0;
        return eNonCoplanarGeometry;
    }
    // The plane passes through the first defining point, a fit point when there are any, because
    // m_normal was worked out from that same set of points.
    WzGePoint3d origin;
    const WzGe_NurbCurve3dImpl& c = nurbOf(p);
    if (c.numFitPoints() > 0)
        c.getFitPointAt(0, origin);
    else if (c.numControlPoints() > 0)
        origin = c.controlPointAt(0);
    plane.set(origin, p->m_normal);
    planarity = 1;
    return eOk;
}

WzResult WzDbSpline::subTransformBy(const WzGeMatrix3d& xform)
{
    SplImpl* p = splWrite(this);
    p->m_curve.transformBy(xform);
    // The stored normal belongs to the curve before the transform, so it must not outlive it. The
    // extended data is transformed as well, so that it keeps matching the geometry.
    p->invalidatePlanarity();
    transformXData(this, xform);
    return eOk;
}

WzResult WzDbSpline::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    const SplImpl* p = splRead(this);
    const WzGeNurbCurve3d& c = p->m_curve;
    const int degree = c.degree();
    const int nCtrl = c.numControlPoints();
    // Breaks the spline at its sharp corners. At an interior knot repeated at least degree times
    // the curve passes through a control point and may change direction there; the loop collects
    // those knots where the polygon does turn, and getSplitCurves cuts at them.
    if (nCtrl < 2 || degree < 1) return eNotApplicable;
    WzArray<double> distinct;
    WzArray<int> multiplicity;
    c.knots().getDistinctKnots(distinct, &multiplicity);
    WzArray<double> corners;
    int span = 0;
    for (std::uint32_t k = 0; k < distinct.length(); ++k)
    {
        span += multiplicity[k];
        if (k == 0 || k + 1 == distinct.length() || multiplicity[k] < degree) continue;
        // The control point at the knot and its neighbours on the polygon.
        const int at = span - 1 - degree;
        if (at <= 0 || at + 1 >= nCtrl) continue;
        const WzGePoint3d here = c.controlPointAt(at);
        // Coincident control points give no direction, so the search goes back to the last one
        // that differs. If none is found the corner cannot be judged and the knot is passed over.
        int before = at - 1;
        while (before > 0 && c.controlPointAt(before).isEqualTo(here)) --before;
        const WzGePoint3d earlier = c.controlPointAt(before);
        if (earlier.isEqualTo(here)) continue;
        // Both vectors start from the earlier point, so they are parallel exactly when the three
        // points lie on one line, within tolerance. A repeated knot without a turn in the polygon
        // is not a corner and causes no cut.
        const WzGeVector3d toHere = here - earlier, toNext = c.controlPointAt(at + 1) - earlier;
        if (!toHere.isParallelTo(toNext)) corners.append(distinct[k]);
    }
    // A spline without corners has nothing to break into, so it answers eNotApplicable rather than
    // a single copy of itself.
    if (corners.isEmpty()) return eNotApplicable;
    // getSplitCurves empties the array it is given, so the pieces go to a local one and are then
    // appended; the caller's earlier entries survive.
    WzArray<WzRxObjectPtr> pieces;
    const WzResult result = getSplitCurves(corners, pieces);
    if (result != eOk) return result;
    entities.append(pieces);
    return eOk;
}

// Gives the box of the drawn spline from its control points, without evaluating the curve.
// Answering false makes no statement about the size. The tests below have to hold before the box
// can be trusted to contain the curve, and box is written only when all of them pass.
bool WzDbSpline::subDrawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const
{
    // A class built on the spline (the helix) draws more than its curve.
    if (dynamicClass() != WzDbSpline::desc() || !wzDbDrawsOnCurveOnly(this, query)) return false;
    const WzGeNurbCurve3d& c = splRead(this)->m_curve;
    int degree = 0;
    bool rational = false, periodic = false;
    WzGeKnotVector knots;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    c.getDefinitionData(degree, rational, periodic, knots, points, weights);
    // The curve lies within the box of its control points (as do the dots
    // drawn at them) only for a well-formed clamped or open definition with
    // positive weights: anything else is measured as drawn.
    const int n = points.length();
    // A curve of degree d with n control points has n + d + 1 knots, so a cubic with 5 control
    // points needs 9. The later reads of knots[degree] and knots[n] depend on this count.
    if (periodic || degree < 1 || n < degree + 1 || knots.length() != n + degree + 1) return false;
    for (int i = 0; i < knots.length(); ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) return false;
    // The curve is defined between these two knots. Written as a negated less-than, the test
    // refuses an empty span.
    if (!(knots[degree] < knots[n])) return false;
    // Drawn over its interval: beyond the knots' span it would be extrapolated.
    WzGeInterval range;
    c.getInterval(range);
    // The negated comparisons also refuse a NaN bound, which would pass if the tests were written
    // the direct way round.
    if (!range.isBounded() || !(range.lowerBound() >= knots[degree]) || !(range.upperBound() <= knots[n])) return false;
    if (rational)
    {
        // The weights are matched with the control points one to one, so a different count is no
        // usable definition.
        if (int(weights.length()) != n) return false;
        // Weights far from 1 lose the weighted points' digits (below 1e-100
        // they may be subnormal): such a curve is measured as drawn.
        for (const double w : weights)
            if (!(w >= 1e-100 && w <= 1e100)) return false;
    }
    WzGeExtents3d own;
    for (const WzGePoint3d& q : points)
    {
        // One non-finite coordinate would spoil the box, so such a spline is refused rather than
        // the point being left out.
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) return false;
        own.addPoint(q);
    }
    if (!wzDbFinishDrawnBox(own, WzGeVector3d::kZAxis, 0.0, WzGeVector3d(), WzGeVector3d())) return false;
    box = own;
    return true;
}

bool WzDbSpline::subWorldDraw(WzGiWorldDraw* pWd)
{
    const SplImpl* p = splRead(this);
    // The curve goes to the drawing interface as a NURBS; dividing it into segments is left to the
    // receiver.
    pWd->geometry().nurbs(p->m_curve);
    if (p->m_splineFlags & SplImpl::kShowControlPoints)
    {
        int degree = 0;
        bool rational = false, closed = false, periodic = false;
        WzArray<WzGePoint3d> points;
        WzArray<double> knots, weights;
        double ctrlTol = 0.0, knotTol = 0.0;
        getNurbsData(degree, rational, closed, periodic, points, knots, weights, ctrlTol, knotTol);
        for (const WzGePoint3d& q : points)
        {
            // Two equal points make a polyline of no length, which serves as the dot at the
            // control point.
            const WzGePoint3d dot[2] = {q, q};
            pWd->geometry().polyline(2, dot, nullptr, -1);
        }
    }
    return true;
}

// Draws nothing of its own for a viewport, since subWorldDraw has given the whole picture; the
// spline is just accessed for reading.
void WzDbSpline::subViewportDraw(WzGiViewportDraw*) { splRead(this); }

void WzDbSpline::audit(WzAuditInfo* pAuditInfo)
{
    WzDbEntity::audit(pAuditInfo);
    if (!pAuditInfo) return;
    // Goes to the implementation directly instead of through splRead. The spline is sound here
    // when at least two neighbouring control points are more than 1e-8 apart and the knots never
    // decrease.
    const SplImpl* p = static_cast<const SplImpl*>(WzDbObjectImpl::getImpl(this));
    const WzGeNurbCurve3d& c = p->m_curve;
    // The search stops at the first pair that is apart. With one control point or none the loop
    // does not run, so such a spline is reported as having coincident points.
    bool apart = false;
    for (int i = 1; i < c.numControlPoints() && !apart; ++i)
        apart = c.controlPointAt(i).distanceTo(c.controlPointAt(i - 1)) > 1e-8;
    bool reported = false;
    if (apart)
    {
        // Equal neighbouring knots are allowed, as they are how multiplicity is expressed; only a
        // decrease is an error. The loop stops at the first one, so a spline is counted once
        // however many knots are out of order.
        for (int i = 1; i < c.numKnots(); ++i)
            if (c.knotAt(i) < c.knotAt(i - 1))
            {
                pAuditInfo->errorsFound(1);
                pAuditInfo->reportError(this, WzString(messageText(eKnotVectorOfSpline)),
                                        WzString(messageText(eInvalid)), WzString(messageText(eRemoved)));
                reported = true;
                break;
            }
    }
    else
    {
        pAuditInfo->errorsFound(1);
        pAuditInfo->reportError(this, WzString(messageText(eControlPointsOfSplineAreCoincident)),
                                WzString(messageText(eInvalid)), WzString(messageText(eRemoved)));
        reported = true;
    }
    // The remedy is to erase the spline, not to repair its data. The audit may hold it open for
    // reading, so it is upgraded to write before the erase.
    if (reported && pAuditInfo->fixErrors())
    {
        pAuditInfo->errorsFixed(1);
        upgradeOpen();
        erase();
    }
}

// The source is cast without a check, so it must be a WzDbSpline or a class derived from it.
// Status and normal are copied together with the curve: the cached planarity describes that curve
// and stays valid in the copy.
void WzDbSpline::copyContentsFrom(const WzRxObject* pSource)
{
    copyEntityContents(pSource, this);
    SplImpl* p = splWrite(this);
    const SplImpl* s = splRead(static_cast<const WzDbSpline*>(pSource));
    p->m_curve = s->m_curve;
    p->m_status = s->m_status;
    p->m_splineFlags = s->m_splineFlags;
    p->m_knotParameterization = s->m_knotParameterization;
    p->m_controlPointTolerance = s->m_controlPointTolerance;
    p->m_normal = s->m_normal;
}

// --- filing -------------------------------------------------------------------------------------------

namespace
{
// For these filer kinds SplineFiledClass::filesDwg answers false, so the spline's own part is
// neither written nor expected on reading. Both directions use the same test, which keeps the
// records in step.
bool skipsSplineData(const WzDbFiler* pFiler)
{
    const int kind = pFiler->kind();
    return kind == 4 || kind == 7 || kind == 8;
}

// A count of the record checked against the bits left (each element takes
// at least minBits) before anything is sized.
std::uint32_t splineCount(WzDbDwgFiler* pFiler, std::int32_t count, std::uint64_t minBits)
{
    // A negative count is refused before the cast, which would turn it into a huge unsigned one.
    // The product is formed in 64 bits: 1000 points at 6 bits need at least 6000 bits left, and a
    // count the record cannot hold throws before memory is taken.
    if (count < 0) throw WzError_DwgObjectImproperlyRead();
    if (std::uint64_t(count) * minBits > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
    return std::uint32_t(count);
}

// The coordinates, knots and weights of a record are checked as they come in, since one NaN would
// make later comparisons and the curve evaluation meaningless.
double readFiniteDouble(WzDbDwgFiler* pFiler)
{
    const double v = pFiler->readDouble();
    requireFinite(isFinite(v));
    return v;
}

// What the rows of WzDbSpline.fields.def file: the definition as filed. A
// read fills it and sets the spline from it once it all came, so a refused
// read leaves the spline as it was; a write takes it from the curve.
struct SplineFiling
{
    explicit SplineFiling(SplImpl& spline) : self(spline) {}
    SplImpl& self;
    // filedScenario is the number as it stands in the record; scenario is the form in effect, 1
    // for the definition and 2 for the fit data. They differ from R2013 on, where the number stays
    // 1 and the flags decide.
    std::int32_t filedScenario = 1;
    std::int32_t scenario = 1;
    std::uint32_t flags = 0;
    std::int32_t knotParam = 0;
    std::int32_t degree = 0;
    double fitTolerance = 1e-10;
    WzGeVector3d startTangent, endTangent;
    bool rational = false, closed = false, periodic = false;
    double knotTolerance = 0.0, controlPointTolerance = 0.0;
    WzArray<WzGePoint3d> controlPoints, fitPoints;
    WzArray<double> knots, weights;
    std::uint8_t status = 0;
    WzGeVector3d normal;
    // Undo and page records: the curve and the settings as held, taken
    // instead of what the rows rebuild.
    std::optional<WzGeNurbHeldState> held;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
};

// A read starts from the spline's settings; the definition starts empty.
SplineFiling splineReading(SplImpl* p)
{
    // Values a record leaves out keep what the spline already had. The point, knot and weight
    // arrays stay empty, because the readers append to them or set their length themselves.
    SplineFiling r{*p};
    r.flags = p->m_splineFlags;
    r.knotParam = p->m_knotParameterization;
    r.knotTolerance = p->m_curve.knots().tolerance();
    r.controlPointTolerance = p->m_controlPointTolerance;
    r.status = p->m_status;
    r.normal = p->m_normal;
    return r;
}

// What a DWG write files for the version: the scenario and the flags it
// implies, then the fit data (scenario 2) or the definition (scenario 1).
SplineFiling splineDwgWriting(const SplImpl* p, int version)
{
    // The cast is there because SplineFiling holds a mutable reference for reading as well; this
    // function changes only the record it returns, not the spline.
    SplineFiling r{*const_cast<SplImpl*>(p)};
    const WzGe_NurbCurve3dImpl& c = nurbOf(p);
    const bool fit = c.numFitPoints() > 0;
    r.knotParam = p->m_knotParameterization;
    r.flags = p->m_splineFlags;
    if (since(version, WzDwgVersion::R2013))
    {
        // Fit points with a parameterization other than 15 are filed as fit data. With
        // parameterization 0 the scenario is 2 and both fit flags are set; with 15, or without fit
        // points, it is 1 and the stored-fit flag is cleared, so the reader picks the same form.
        r.scenario = r.knotParam != kNoKnotParameterization && fit ? 2 : 1;
        if (r.scenario == 1) r.knotParam = kNoKnotParameterization;
        r.flags = r.scenario == 2 ? r.flags | SplImpl::kFitMethod | SplImpl::kFitDataStored
                                  : r.flags & ~SplImpl::kFitDataStored;
        // The record says 1 here; the flags say which form follows.
        r.filedScenario = 1;
    }
    else
    {
        // Before R2013 the fit form is used for parameterization 0 alone. A spline with fit points
        // and parameterization 1 is filed by its control points and knots, which keeps its shape.
        r.scenario = fit && r.knotParam == 0 ? 2 : 1;
        r.filedScenario = r.scenario;
    }
    r.degree = c.degree();
    if (r.scenario == 2)
    {
        WzGeTolerance tol;
        bool tangents = false;
        c.getFitData(r.fitPoints, tol, tangents, r.startTangent, r.endTangent);
        r.fitTolerance = tol.pointValue;
        // The definition fields stay empty on this path, because the fit form does not file them.
        return r;
    }
    int degree = 0;
    bool periodic = false;
    WzGeKnotVector knots;
    c.getDefinitionData(degree, r.rational, periodic, knots, r.controlPoints, r.weights);
    // Closed comes from the geometry, whether the ends meet, while periodic comes from the curve's
    // definition; the two can differ.
    r.closed = p->startEqualsEnd();
    r.periodic = periodic;
    r.knotTolerance = knots.tolerance();
    r.controlPointTolerance = p->m_controlPointTolerance;
    r.knots.setLogicalLength(std::uint32_t(knots.length()));
    for (int i = 0; i < knots.length(); ++i) r.knots.setAt(std::uint32_t(i), knots[i]);
    return r;
}

// Scenario and flags: from 2013 on the flags give the form, before that the
// scenario gives the flags.
struct SplineScenarioStep
{
    // Needs the flags, the knot parameterization and the scenario number to be in the record
    // already, so it must run after they are read and before anything that depends on the
    // scenario.
    static void readDwg(WzDbDwgFiler* pFiler, SplineFiling& r)
    {
        if (since(pFiler->fileVersion(), WzDwgVersion::R2013))
        {
            r.scenario = r.knotParam != kNoKnotParameterization && (r.flags & SplImpl::kFitDataStored) ? 2 : 1;
            // The newer form has one flag for both, so closed and periodic start out equal; the
            // control point step may clear them again.
            r.closed = r.periodic = (r.flags & SplImpl::kClosed) != 0;
            return;
        }
        r.scenario = r.filedScenario;
        // The older form files no flags, so the fit method is inferred from scenario 2. Scenario 1
        // gets parameterization 15, the value that marks a spline kept by its control points.
        if (r.scenario == 2)
            r.flags |= SplImpl::kFitMethod;
        else
            r.knotParam = kNoKnotParameterization;
    }
};

// The fit points with their count. An absurd point ends the read; one too
// close to the previous is dropped.
struct SplineFitPointsStep
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, SplineFiling& r)
    {
        // A point takes at least 6 bits, 2 for each of its three coordinates in the packed form.
        const std::uint32_t nFit = splineCount(pFiler, pFiler->readInt32(), 6);
        for (std::uint32_t i = 0; i < nFit; ++i)
        {
            const WzGePoint3d q = pFiler->readPoint3d();
            if (!isFinite(q) || q.distanceTo(WzGePoint3d::kOrigin) > kMaxFitDistance ||
                (!r.fitPoints.isEmpty() && q.distanceTo(r.fitPoints.last()) > kMaxFitStep))
                return eGeneralModelingFailure;
            // The comparison is with the last point kept, not the last one read. For x values 0,
            // 0.6e-10 and 1.2e-10 the second is dropped and the third stays, since it is 1.2e-10
            // from the first. The result may therefore hold fewer points than the count.
            if (!r.fitPoints.isEmpty() && q.distanceTo(r.fitPoints.last()) < 1e-10) continue;
            r.fitPoints.append(q);
        }
        return eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const SplineFiling& r)
    {
        pFiler->writeInt32(std::int32_t(r.fitPoints.length()));
        for (const WzGePoint3d& q : r.fitPoints) pFiler->writePoint3d(q);
    }
};

// The knot and control point counts, checked together against the bits
// left before anything is sized, then the knots and the control points
// (each with its weight when weighted).
struct SplineControlPointsStep
{
    static void readDwg(WzDbDwgFiler* pFiler, SplineFiling& r)
    {
        // Each count is first checked alone, a knot taking at least 2 bits and a point at least 6.
        // The two lots of data follow one another, so both could fit singly and still not
        // together.
        const std::uint32_t nKnots = splineCount(pFiler, pFiler->readInt32(), 2);
        const std::uint32_t nCtrl = splineCount(pFiler, pFiler->readInt32(), 6);
        const bool weighted = pFiler->readBool();
        // The minimum number of bits is passed as a count of one-bit elements. Eight knots and
        // five weighted points need 8 * 2 + 5 * 8 = 56 bits. The clamp keeps the value positive
        // when it is narrowed to 32 bits.
        splineCount(pFiler, std::int32_t(std::min<std::uint64_t>(std::uint64_t(nKnots) * 2 + nCtrl * (weighted ? 8u : 6u),
                                                                   0x7FFFFFFF)),
                    1);
        r.knots.setLogicalLength(nKnots);
        for (std::uint32_t i = 0; i < nKnots; ++i) r.knots.setAt(i, readFiniteDouble(pFiler));
        r.controlPoints.setLogicalLength(nCtrl);
        if (weighted) r.weights.setLogicalLength(nCtrl);
        for (std::uint32_t i = 0; i < nCtrl; ++i)
        {
            const WzGePoint3d q = pFiler->readPoint3d();
            requireFinite(isFinite(q));
            r.controlPoints.setAt(i, q);
            if (weighted) r.weights.setAt(i, readFiniteDouble(pFiler));
        }
        // The weighted flag tells whether weights are present in the stream, and they must be read
        // to stay in step; the rational flag tells whether they count. When it is false they are
        // thrown away here.
        if (!r.rational) r.weights.setLogicalLength(0);
        // A knot count of points + degree + 1 is that of an open definition, for example 14 knots
        // for 10 points of degree 3. If the ends are apart as well, the closed and periodic marks
        // contradict the data and are dropped, so the spline is not closed by force later.
        if (nCtrl > 2 && nKnots == nCtrl + std::uint32_t(r.degree) + 1 &&
            !r.controlPoints.first().isEqualTo(r.controlPoints.last()))
            r.closed = r.periodic = false;
        else if (r.periodic)
            r.flags |= SplImpl::kClosed;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const SplineFiling& r)
    {
        pFiler->writeInt32(std::int32_t(r.knots.length()));
        pFiler->writeInt32(std::int32_t(r.controlPoints.length()));
        pFiler->writeBool(r.rational);
        for (double k : r.knots) pFiler->writeDouble(k);
        for (std::uint32_t i = 0; i < r.controlPoints.length(); ++i)
        {
            pFiler->writePoint3d(r.controlPoints[i]);
            // The reader expects one weight per point once the flag is set, so a missing weight is
            // written as the neutral 1.0.
            if (r.rational) pFiler->writeDouble(i < r.weights.length() ? r.weights[i] : 1.0);
        }
    }
};

// The undo and page kinds give back the curve and the settings as held: the
// file form keeps either the fit data or the definition and rebuilds the
// other, and rounds tolerances and flags to the release. The copy kind is
// left alone: proxy graphics read through it.
bool filesHeldSpline(int kind) noexcept
{
    // These kinds round-trip within a running program, so the exact state matters more there than
    // the form a file release prescribes.
    return carriesHeldState(kind);
}

std::vector<double> readHeldDoubles(WzDbDwgFiler* pFiler, std::uint64_t count)
{
    std::vector<double> values;
    // The space is reserved without a check, so the caller has to compare the count with the bits
    // left beforehand, as readHeldKnots and SplineHeldStep do.
    values.reserve(std::size_t(count));
    for (std::uint64_t i = 0; i < count; ++i) values.push_back(readFiniteDouble(pFiler));
    return values;
}

void writeHeldDoubles(WzDbDwgFiler* pFiler, const std::vector<double>& values)
{
    for (double v : values) pFiler->writeDouble(v);
}

WzGeKnotVector readHeldKnots(WzDbDwgFiler* pFiler)
{
    // The order is tolerance, count, values, the same as in writeHeldKnots; the read and write
    // helpers for held data have to be changed in pairs.
    const double tol = readFiniteDouble(pFiler);
    const std::uint32_t n = splineCount(pFiler, pFiler->readInt32(), 2);
    const std::vector<double> values = readHeldDoubles(pFiler, n);
    return WzGeKnotVector(int(n), values.data(), tol);
}

void writeHeldKnots(WzDbDwgFiler* pFiler, const WzGeKnotVector& knots)
{
    pFiler->writeDouble(knots.tolerance());
    pFiler->writeInt32(knots.length());
    for (int i = 0; i < knots.length(); ++i) pFiler->writeDouble(knots[i]);
}

WzGePoint3d readHeldPoint(WzDbDwgFiler* pFiler)
{
    const WzGePoint3d q = pFiler->readPoint3d();
    requireFinite(isFinite(q));
    return q;
}

WzGeVector3d readHeldVector(WzDbDwgFiler* pFiler)
{
    const WzGeVector3d v = pFiler->readVector3d();
    requireFinite(isFinite(v));
    return v;
}

WzArray<WzGePoint3d> readHeldPoints(WzDbDwgFiler* pFiler)
{
    const std::uint32_t n = splineCount(pFiler, pFiler->readInt32(), 6);
    WzArray<WzGePoint3d> points;
    points.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) points.append(readHeldPoint(pFiler));
    return points;
}

void writeHeldPoints(WzDbDwgFiler* pFiler, const WzArray<WzGePoint3d>& points)
{
    pFiler->writeInt32(std::int32_t(points.length()));
    for (const WzGePoint3d& q : points) pFiler->writePoint3d(q);
}

WzGeTolerance readHeldTolerance(WzDbDwgFiler* pFiler)
{
    const double point = readFiniteDouble(pFiler);
    const double vector = readFiniteDouble(pFiler);
    WzGeTolerance tol;
    tol.pointValue = point;
    tol.vectorValue = vector;
    return tol;
}

void writeHeldTolerance(WzDbDwgFiler* pFiler, const WzGeTolerance& tol)
{
    pFiler->writeDouble(tol.pointValue);
    pFiler->writeDouble(tol.vectorValue);
}

WzGeInterval readHeldInterval(WzDbDwgFiler* pFiler)
{
    const double tol = readFiniteDouble(pFiler);
    const double lower = readFiniteDouble(pFiler), upper = readFiniteDouble(pFiler);
    // Both bounds are in the stream even when they do not apply; these two flags say which are
    // meant. An interval without either keeps only its tolerance.
    const bool below = pFiler->readBool(), above = pFiler->readBool();
    WzGeInterval interval(tol);
    if (below && above)
        interval = WzGeInterval(lower, upper, tol);
    else if (below)
        interval.setLower(lower);
    else if (above)
        interval.setUpper(upper);
    return interval;
}

void writeHeldInterval(WzDbDwgFiler* pFiler, const WzGeInterval& interval)
{
    pFiler->writeDouble(interval.tolerance());
    pFiler->writeDouble(interval.lowerBound());
    pFiler->writeDouble(interval.upperBound());
    pFiler->writeBool(interval.isBoundedBelow());
    pFiler->writeBool(interval.isBoundedAbove());
}

// Files the full internal state of the curve and the spline's settings. The two functions mirror
// each other field by field, with no tags in between, so a field added, removed or moved in one
// needs the same change in the other.
struct SplineHeldStep
{
    static void readDwg(WzDbDwgFiler* pFiler, SplineFiling& r)
    {
        WzGeNurbHeldState h;
        h.dimension = pFiler->readInt32();
        h.hasDefinition = pFiler->readBool();
        if (h.hasDefinition)
        {
            h.order = pFiler->readInt32();
            h.numControlPoints = pFiler->readInt32();
            h.definitionDimension = pFiler->readInt32();
            h.rational = pFiler->readBool();
            // The sizes below are computed from these numbers, so they are limited first. A curve
            // needs at least as many control points as its order, and the points are two- or
            // three-dimensional.
            if (h.order < 1 || h.order > WzSisl::kMaxOrder || h.numControlPoints < h.order ||
                h.numControlPoints > WzSisl::kMaxControlPoints || h.definitionDimension < 2 ||
                h.definitionDimension > 3)
                throw WzError_DwgObjectImproperlyRead();
            const std::uint64_t n = std::uint64_t(h.numControlPoints), d = std::uint64_t(h.definitionDimension);
            // Adds up the doubles that follow: n + order knots, n * d coordinates and, for a
            // rational curve, n * (d + 1) homogeneous ones. Order 4 with 5 points in 3 dimensions,
            // rational, gives 9 + 15 + 20 = 44, so at least 88 bits must be left.
            const std::uint64_t values = n + std::uint64_t(h.order) + n * d + (h.rational ? n * (d + 1) : 0);
            if (values * 2 > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
            h.knots = readHeldDoubles(pFiler, n + std::uint64_t(h.order));
            h.coefficients = readHeldDoubles(pFiler, n * d);
            if (h.rational) h.homogeneous = readHeldDoubles(pFiler, n * (d + 1));
        }
        h.knotCache = readHeldKnots(pFiler);
        h.interval = readHeldInterval(pFiler);
        h.fitPoints = readHeldPoints(pFiler);
        h.startTangent = readHeldVector(pFiler);
        h.endTangent = readHeldVector(pFiler);
        h.fitTolerance = readHeldTolerance(pFiler);
        h.periodic = pFiler->readBool();
        h.startTangentDefined = pFiler->readBool();
        h.endTangentDefined = pFiler->readBool();
        h.knotParameterization = pFiler->readInt32();
        h.evalMode = pFiler->readUInt8();
        h.degreeOnly = pFiler->readBool();
        h.storedDegree = pFiler->readInt32();
        // Counts are checked for the segments as a whole here and again for the points and knots
        // inside each one.
        const std::uint32_t nSegments = splineCount(pFiler, pFiler->readInt32(), 16);
        for (std::uint32_t i = 0; i < nSegments; ++i)
        {
            FitDataSegment segment;
            segment.fitPoints = readHeldPoints(pFiler);
            segment.startTangent = readHeldVector(pFiler);
            segment.endTangent = readHeldVector(pFiler);
            segment.fitTolerance = readHeldTolerance(pFiler);
            segment.tangentsGiven = pFiler->readBool();
            segment.knots = readHeldKnots(pFiler);
            h.fitSegments.push_back(std::move(segment));
        }
        r.status = pFiler->readUInt8();
        r.flags = std::uint32_t(pFiler->readInt32());
        r.knotParam = pFiler->readInt32();
        r.controlPointTolerance = readFiniteDouble(pFiler);
        r.normal = readHeldVector(pFiler);
        // Set last, after all reads have succeeded. Its presence is what makes SplineStoreStep
        // take the held state instead of building a curve from the rows.
        r.held = std::move(h);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const SplineFiling& r)
    {
        const SplImpl* p = &r.self;
        // Takes a snapshot of the curve itself, so the record holds the state regardless of the
        // scenario chosen for the version.
        const WzGeNurbHeldState h = nurbOf(p).heldState();
        pFiler->writeInt32(h.dimension);
        pFiler->writeBool(h.hasDefinition);
        if (h.hasDefinition)
        {
            pFiler->writeInt32(h.order);
            pFiler->writeInt32(h.numControlPoints);
            pFiler->writeInt32(h.definitionDimension);
            pFiler->writeBool(h.rational);
            writeHeldDoubles(pFiler, h.knots);
            writeHeldDoubles(pFiler, h.coefficients);
            // Written without a test for rational, while the reader takes these values for a
            // rational curve only. The array has to be empty otherwise, or the fields after it
            // would be read out of step.
            writeHeldDoubles(pFiler, h.homogeneous);
        }
        writeHeldKnots(pFiler, h.knotCache);
        writeHeldInterval(pFiler, h.interval);
        writeHeldPoints(pFiler, h.fitPoints);
        pFiler->writeVector3d(h.startTangent);
        pFiler->writeVector3d(h.endTangent);
        writeHeldTolerance(pFiler, h.fitTolerance);
        pFiler->writeBool(h.periodic);
        pFiler->writeBool(h.startTangentDefined);
        pFiler->writeBool(h.endTangentDefined);
        pFiler->writeInt32(h.knotParameterization);
        pFiler->writeUInt8(h.evalMode);
        pFiler->writeBool(h.degreeOnly);
        pFiler->writeInt32(h.storedDegree);
        pFiler->writeInt32(std::int32_t(h.fitSegments.size()));
        for (const FitDataSegment& segment : h.fitSegments)
        {
            writeHeldPoints(pFiler, segment.fitPoints);
            pFiler->writeVector3d(segment.startTangent);
            pFiler->writeVector3d(segment.endTangent);
            writeHeldTolerance(pFiler, segment.fitTolerance);
            pFiler->writeBool(segment.tangentsGiven);
            writeHeldKnots(pFiler, segment.knots);
        }
        // The settings come from the spline, not from r: splineDwgWriting has adjusted the flags
        // and the parameterization in r to the version, and undo must bring back the real ones.
        pFiler->writeUInt8(p->m_status);
        pFiler->writeInt32(std::int32_t(p->m_splineFlags));
        pFiler->writeInt32(p->m_knotParameterization);
        pFiler->writeDouble(p->m_controlPointTolerance);
        pFiler->writeVector3d(p->m_normal);
    }
};

// Sets the spline from the definition read and stores the settings: a DWG
// read marks planarity unknown and keeps status 0x1, a DXF read keeps the
// planarity and normal its groups gave. DXF has every group here, the
// arrays interleaved, and writes them in its place.
struct SplineStoreStep
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, SplineFiling& r)
    {
        SplImpl* p = &r.self;
        // With a held state the settings are stored exactly as read, status and normal included.
        // Planarity is not invalidated here, since the normal belongs to this very curve.
        if (r.held)
        {
            // Refused as the held step refuses, the spline left as it was: a
            // held record is no file definition to erase the spline for.
            if (!p->m_curve.nurbImpl().setHeldState(*r.held)) throw WzError_DwgObjectImproperlyRead();
            p->m_status = r.status;
            p->m_splineFlags = r.flags;
            p->m_knotParameterization = r.knotParam;
            p->m_controlPointTolerance = r.controlPointTolerance;
            p->m_normal = r.normal;
            return eOk;
        }
        // Periodic is passed on for the definition form only; a closed fit spline is closed
        // further down with makeClosed. If the curve is refused, the spline's settings have not
        // been touched yet.
        if (!setCurve(p, r.degree, r.controlPoints, WzGeKnotVector(r.knots, r.knotTolerance), r.weights,
                      r.fitPoints, r.startTangent, r.endTangent, r.periodic && r.scenario == 1, r.fitTolerance))
            return eInvalidInput;
        p->m_controlPointTolerance = r.controlPointTolerance;
        try
        {
            WzGe_NurbCurve3dImpl& c = p->m_curve.nurbImpl();
            // Applied after the curve exists, since the parameterization is a property of its fit
            // data. A fit form without the stored-fit flag does not get it here.
            if (r.scenario == 2 && (r.flags & SplImpl::kFitDataStored)) c.setFitKnotParameterization(r.knotParam);
            if (r.scenario == 1 && (r.flags & SplImpl::kFitMethod)) c.setFitKnotParameterization(r.knotParam);
            // A closed spline is closed (nothing changes when its ends already meet).
            const bool closeFit = since(pFiler->fileVersion(), WzDwgVersion::R2013) && r.scenario == 2 &&
                                  (r.flags & (SplImpl::kClosed | SplImpl::kFitMethod)) ==
                                      (SplImpl::kClosed | SplImpl::kFitMethod);
            // Scenario 1 goes by the closed mark that the control point step left standing. The
            // fit form needs R2013 or later and both the closed and the fit method flags.
            if (closeFit || (r.scenario == 1 && r.closed)) c.makeClosed();
        }
        catch (const WzError&)
        {
            return eInvalidInput;
        }
        p->m_splineFlags = r.flags;
        p->m_knotParameterization = r.knotParam;
        p->invalidatePlanarity();
        // This bit is refreshed from the fit points just read. It is left alone for a spline
        // without fit points.
        if (p->m_curve.numFitPoints() > 0)
            p->m_status = std::uint8_t(p->startEqualsEnd() ? p->m_status | SplImpl::kStartEqualsEnd
                                                            : p->m_status & ~SplImpl::kStartEqualsEnd);
        return eOk;
    }

    // Handles one group at a time and collects the values in the record; the spline stays
    // unchanged until endDxf. False means the group code is not one of the spline's.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, SplineFiling& r)
    {
        switch (code)
        {
        case 10: r.controlPoints.append(pFiler->readPoint3d()); return true;
        case 11:
        {
            const WzGePoint3d q = pFiler->readPoint3d();
            // The negated comparison keeps a point with a NaN coordinate instead of dropping it as
            // a duplicate, so that endDxf sees it and refuses the record.
            if (r.fitPoints.isEmpty() || !(q.distanceTo(r.fitPoints.last()) < 1e-10)) r.fitPoints.append(q);
            return true;
        }
        case 12:
        case 13:
        {
            // Tangents are stored as unit vectors. A zero vector cannot be normalised and stays
            // zero, which setCurve takes as no tangent given.
            WzGeVector3d v = pFiler->readVector3d();
            if (!v.isZeroLength()) v /= v.length();
            (code == 12 ? r.startTangent : r.endTangent) = v;
            return true;
        }
        case 40: r.knots.append(pFiler->readDouble()); return true;
        case 41: r.weights.append(pFiler->readDouble()); return true;
        case 42: r.knotTolerance = pFiler->readDouble(); return true;
        case 43: r.controlPointTolerance = pFiler->readDouble(); return true;
        case 44: r.fitTolerance = pFiler->readDouble(); return true;
        case 70: readDxfFlags(pFiler->readInt16(), r); return true;
        case 71: r.degree = pFiler->readInt16(); return true;
        case 72:
        case 73:
        {
            // The counts serve only to reserve space, within 1 to 999; the arrays grow by the
            // groups that really arrive. A wrong count therefore costs some speed but does not
            // change the result.
            const std::int16_t n = pFiler->readInt16();
            if (n > 0 && n < 1000)
            {
                if (code == 72)
                    r.knots.reserve(std::uint32_t(n));
                else
                    r.controlPoints.reserve(std::uint32_t(n));
            }
            return true;
        }
        case 74:
        {
            const std::int16_t n = pFiler->readInt16();
            if (n > 0 && n < 1000) r.fitPoints.reserve(std::uint32_t(n));
            // A count other than zero marks the fit method. Zero resets the parameterization to 15
            // unless group 70 has already announced the fit method, so the outcome depends on 70
            // coming before 74, the order in which writeDxf puts them.
            if (n != 0)
                r.flags |= SplImpl::kFitMethod;
            else if (!(r.flags & SplImpl::kFitMethod))
                r.knotParam = kNoKnotParameterization;
            return true;
        }
        case 210: r.normal = pFiler->readVector3d(); return true;
        default: return false;
        }
    }

    // Runs once all groups are in. The DXF reader takes numbers unchecked, so they are tested here
    // together, before the curve is set.
    static WzResult endDxf(WzDbDxfFiler*, SplineFiling& r)
    {
        bool bad = false;
        for (const WzGePoint3d& q : r.controlPoints) bad = bad || !isFinite(q);
        for (const WzGePoint3d& q : r.fitPoints) bad = bad || !isFinite(q);
        for (double v : r.knots) bad = bad || !isFinite(v);
        for (double v : r.weights) bad = bad || !isFinite(v);
        if (bad || !isFinite(r.startTangent) || !isFinite(r.endTangent) || !isFinite(r.knotTolerance) ||
            !isFinite(r.fitTolerance) || !isFinite(r.normal))
            return eObjectImproperlyRead;
        // A record cut before its points defines no curve: a spline without
        // points could not be written again.
        if (r.controlPoints.isEmpty() && r.fitPoints.isEmpty()) return eObjectImproperlyRead;
        // Fit points take precedence: the control points, knots and weights that came along are
        // discarded and the curve is computed again from the fit points.
        if (!r.fitPoints.isEmpty())
        {
            if (!fitPointsSane(r.fitPoints)) return eGeneralModelingFailure;
            r.controlPoints.setLogicalLength(0);
            r.weights.setLogicalLength(0);
            r.knots.setLogicalLength(0);
        }
        SplImpl* p = &r.self;
        if (!setCurve(p, r.degree, r.controlPoints, WzGeKnotVector(r.knots, r.knotTolerance), r.weights,
                      r.fitPoints, r.startTangent, r.endTangent, r.periodic && r.fitPoints.isEmpty(), r.fitTolerance))
            return eInvalidInput;
        p->m_controlPointTolerance = r.controlPointTolerance;
        p->m_splineFlags = r.flags;
        p->m_knotParameterization = r.knotParam;
        // Status and normal are stored after the curve and without invalidation, because they come
        // from the record's own groups 70 and 210.
        p->m_status = r.status;
        p->m_normal = r.normal;
        if (!r.fitPoints.isEmpty()) p->m_curve.nurbImpl().setFitKnotParameterization(p->m_knotParameterization);
        return eOk;
    }

    static void writeDxf(WzDbDxfFiler* pFiler, const SplineFiling& r)
    {
        SplImpl* p = &r.self;
        // Group 210 and bits 8 and 16 of group 70 depend on the planarity, so an unknown status
        // must be resolved before the first group is written.
        p->updatePlanarity();
        const bool planar = p->m_status & SplImpl::kPlanar,
                   linear = planar && (p->m_status & SplImpl::kLinearOrUnknown);
        if (planar) pFiler->writeVector3d(210, p->m_normal, 16);
        const WzGe_NurbCurve3dImpl& c = nurbOf(p);
        const bool closed = p->startEqualsEnd();
        const int nFit = c.numFitPoints();
        // Changes the flags of the spline itself, not just of the record, so writing a DXF file
        // can leave a fit spline with both fit flags set. The tests of kFitMethod below rely on
        // it.
        if (nFit > 1 && p->m_knotParameterization != kNoKnotParameterization)
            p->m_splineFlags |= SplImpl::kFitMethod | SplImpl::kFitDataStored;
        int degree = 0;
        bool rational = false, periodic = false;
        WzGeKnotVector knots;
        WzArray<WzGePoint3d> points;
        WzArray<double> weights;
        c.getDefinitionData(degree, rational, periodic, knots, points, weights);
        // The low bits add up to closed and periodic 3, rational 4, planar 8 and linear 16. A
        // closed rational planar spline gives 3 + 4 + 8 = 15. Linear is counted only together with
        // planar.
        std::int16_t flags =
            std::int16_t((closed ? 3 : 0) + (rational ? 4 : 0) + (planar ? 8 : 0) + (linear ? 16 : 0));
        if (p->m_splineFlags & SplImpl::kFitMethod)
        {
            const std::int32_t k = p->m_knotParameterization;
            // The fit method adds 0x400 and one bit for the parameterization: 0 gives 0x420 and 15
            // gives 0x500. readDxfFlags holds the reverse mapping, so the two must be changed
            // together.
            flags = std::int16_t(flags | 0x400 |
                                 (k == 0 ? 0x20 : k == 1 ? 0x40 : k == 2 ? 0x80 : k == 15 ? 0x100 : k == 16 ? 0x200 : 0));
        }
        pFiler->writeInt16(70, flags);
        pFiler->writeInt16(71, std::int16_t(c.degree()));
        pFiler->writeInt16(72, std::int16_t(knots.length()));
        pFiler->writeInt16(73, std::int16_t(points.length()));
        pFiler->writeInt16(74, std::int16_t(nFit));
        if (knots.length()) pFiler->writeDouble(42, knots.tolerance());
        if (!points.isEmpty()) pFiler->writeDouble(43, p->m_controlPointTolerance);
        // Fit data is left out when the fit method is used with a parameterization other than 0.
        // The array then stays empty and no group 11 follows, although group 74 still carries the
        // number of fit points.
        const bool writeFit = !(p->m_splineFlags & SplImpl::kFitMethod) || p->m_knotParameterization == 0;
        WzArray<WzGePoint3d> fit;
        if (writeFit && nFit > 0)
        {
            WzGeTolerance tol;
            bool tangents = false;
            WzGeVector3d start, end;
            c.getFitData(fit, tol, tangents, start, end);
            pFiler->writeDouble(44, tol.pointValue);
            if (!start.isZeroLength()) pFiler->writeVector3d(12, start, 16);
            if (!end.isZeroLength()) pFiler->writeVector3d(13, end, 16);
        }
        for (int i = 0; i < knots.length(); ++i) pFiler->writeDouble(40, knots[i], 16);
        for (std::uint32_t i = 0; i < points.length(); ++i)
        {
            pFiler->writePoint3d(10, points[i], 16);
            // The weight follows its control point directly, and a missing one is written as 1.0
            // so that points and weights stay paired.
            if (rational) pFiler->writeDouble(41, i < weights.length() ? weights[i] : 1.0, 16);
        }
        for (const WzGePoint3d& q : fit) pFiler->writePoint3d(11, q, 16);
    }

private:
    // Group 70: periodic (closed too), the planarity status, and the fit
    // method with its parameterisation.
    static void readDxfFlags(std::int16_t f, SplineFiling& r)
    {
        // Bit 2 sets periodic and the closed flag. Flags of 11, which is 1 + 2 + 8, give a
        // periodic planar spline.
        r.periodic = (f & 0x2) != 0;
        if (r.periodic) r.flags |= SplImpl::kClosed;
        r.status = std::uint8_t((f & 0x8 ? SplImpl::kPlanar : 0) | (f & 0x10 ? SplImpl::kLinearOrUnknown : 0));
        // Without the fit method bit the parameterization bits mean nothing, and the value already
        // in the record stays.
        if (!(f & 0x400)) return;
        r.flags |= SplImpl::kFitMethod;
        // The first matching bit wins if several are set; with none set the earlier value is kept.
        r.knotParam = f & 0x20    ? 0
                      : f & 0x40  ? 1
                      : f & 0x80  ? 2
                      : f & 0x100 ? 15
                      : f & 0x200 ? 16
                                  : r.knotParam;
    }
};

// The rows of WzDbSpline.fields.def as visits.
#define WZ_ROWS SplineFieldRows
#define WZ_ROWS_TABLE "database/curves/WzDbSpline.fields.def"
#include "database/filing/WzDbFieldRows.inc"
// A read starts from the spline's settings (a DXF record may leave out the
// tolerances, and the degree stays the curve's); a DWG write files the
// version's scenario. Filer kinds that carry no spline data file the
// entity's part alone; before R13 a DXF file has no splines.
struct SplineFiledClass
{
    using Impl = SplImpl;
    using Rows = SplineFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbSpline";
    // The overload is picked by constness and filer type: a non-const implementation means a read,
    // a const one a write.
    static SplineFiling filed(SplImpl* p, WzDbSpline*, const WzDbDwgFiler*) { return splineReading(p); }
    static SplineFiling filed(SplImpl* p, WzDbSpline*, const WzDbDxfFiler*)
    {
        SplineFiling filing = splineReading(p);
        // These values apply when groups 42 and 43 are absent, in place of the spline's present
        // tolerances.
        filing.knotTolerance = filing.controlPointTolerance = 1e-7;
        filing.degree = p->m_curve.degree();
        return filing;
    }
    static SplineFiling filed(const SplImpl* p, const WzDbSpline*, const WzDbDwgFiler* pFiler)
    {
        return splineDwgWriting(p, pFiler->fileVersion());
    }
    static SplineFiling filed(const SplImpl* p, const WzDbSpline*, const WzDbDxfFiler*)
    {
        // The record carries nothing but the reference to the spline, because writeDxf takes all
        // it needs from there.
        return SplineFiling{*const_cast<SplImpl*>(p)};
    }
    static bool filesDwg(const WzDbDwgFiler* pFiler) { return !skipsSplineData(pFiler); }
    static bool writesDxf(const WzDbDxfFiler* pFiler) { return !before(pFiler->fileVersion(), WzDwgVersion::R13); }
    // Absurd fit points end the read with the spline kept; another refusal
    // drops it (an audit's read hands the refusal on).
    static WzResult dwgReadFailed(WzDbSpline* pSelf, WzDbDwgFiler* pFiler, WzResult result)
    {
        // This code comes from the fit point step, which runs before the spline is changed, so the
        // spline still holds its earlier curve and need not be erased.
        if (result == eGeneralModelingFailure) return result;
        const WzDbFilerController* pController = pFiler->controller();
        if (pController && pController->auditInfo()) throw WzError(result);
        // Only a spline that is in a database can be erased. The refusal is still returned, so the
        // caller learns of it in either case.
        if (pSelf->isDatabaseResident()) pSelf->erase();
        return result;
    }
};
} // namespace

WZ_FILED_DWG(WzDbSpline, WzDbEntity, SplineFiledClass)
WZ_FILED_DXF(WzDbSpline, WzDbEntity, SplineFiledClass)

WzResult WzDbSpline::readOwnDwgFields(WzDbDwgFiler* pFiler)
{
    return wzfields::readDwgOwnPart<SplineFiledClass>(this, pFiler);
}

void WzDbSpline::writeOwnDwgFields(WzDbDwgFiler* pFiler) const
{
    wzfields::writeDwgOwnPart<SplineFiledClass>(this, pFiler);
}

WzDbSplinePtr wzDbSplineOfNurbs(const WzGeNurbCurve3d& curve)
{
    int degree = 0;
    bool rational = false, periodic = false;
    WzGeKnotVector knots;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    curve.getDefinitionData(degree, rational, periodic, knots, points, weights);
    WzArray<double> knotValues;
    // setNurbsData takes plain knot values with a separate tolerance, so the knot vector is
    // unpacked here.
    for (int i = 0; i < knots.length(); ++i) knotValues.append(knots[i]);
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    const WzDbSplinePtr pSpline = WzDbSpline::createObject();
    // Whether the curve is closed is decided by the geometry under the default tolerance, which
    // also becomes the control point tolerance of the new spline. The knot tolerance is set to
    // 1e-9 and not taken from the given curve.
    pSpline->setNurbsData(degree, rational, curve.isClosed(tol), periodic, points, knotValues, weights, tol.pointValue,
                          1e-9);
    return pSpline;
}
