/*
 * Runs 2D NURBS operations on a privately owned 3D curve: coordinates are lifted to z = 0 on the
 * way in, the 3D curve does the work, and z is dropped from what comes back. Intervals,
 * parameters, knots and weights pass through unchanged, as they have no coordinates. Area and line
 * intersection take another route: they make sure the definition exists, then hand the underlying
 * SISL curve to the bridge. Some operations only report that they are not implemented and return a
 * neutral value or the unchanged curve.
 */
#include "geometry/nurbs/WzGe_NurbCurve2dImpl.h"

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/base/WzGeInterval.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "geometry/nurbs/sisl/WzSislBridge.h"

namespace
{
// Lifting and dropping undo each other for planar data: (3, 4) becomes (3, 4, 0) and returns as
// (3, 4). Any nonzero z would be lost without notice, so the 3D curve has to stay in the z = 0
// plane.
WzGePoint3d lift(const WzGePoint2d& p) { return WzGePoint3d(p.x, p.y, 0.0); }
WzGeVector3d lift(const WzGeVector2d& v) { return WzGeVector3d(v.x, v.y, 0.0); }
WzGePoint2d drop(const WzGePoint3d& p) { return WzGePoint2d(p.x, p.y); }
WzGeVector2d drop(const WzGeVector3d& v) { return WzGeVector2d(v.x, v.y); }

// The length is set before the loop because elements are then assigned by index. An empty input
// gives an empty array.
WzArray<WzGePoint3d> liftAll(const WzArray<WzGePoint2d>& points)
{
    WzArray<WzGePoint3d> out;
    out.setLogicalLength(points.length());
    for (std::uint32_t i = 0; i < points.length(); ++i)
        out[i] = lift(points[i]);
    return out;
}

// Replaces the contents of out: its length becomes that of points, and nothing it held before
// remains.
void dropAll(const WzArray<WzGePoint3d>& points, WzArray<WzGePoint2d>& out)
{
    out.setLogicalLength(points.length());
    for (std::uint32_t i = 0; i < points.length(); ++i)
        out[i] = drop(points[i]);
}
} // namespace

// The 2 is the dimension handed to the 3D curve; the constructor that takes a definition passes
// the same value.
WzGe_NurbCurve2dImpl::WzGe_NurbCurve2dImpl() : m_curve3d(new WzGe_NurbCurve3dImpl(2)) {}

// Clones the 3D curve instead of sharing the pointer. Each object deletes its own in the
// destructor, so a shared one would be deleted twice.
WzGe_NurbCurve2dImpl::WzGe_NurbCurve2dImpl(const WzGe_NurbCurve2dImpl& source)
    : WzGeSplineEnt2dImpl(source), m_curve3d(new WzGe_NurbCurve3dImpl(*source.m_curve3d))
{
}

WzGe_NurbCurve2dImpl::WzGe_NurbCurve2dImpl(int degreeValue, const WzGeKnotVector& knotVector,
                                           const WzArray<WzGePoint2d>& controlPoints,
                                           const WzArray<double>& weights, bool periodic)
    : m_curve3d(new WzGe_NurbCurve3dImpl(2))
{
    // If set throws, this object's destructor does not run, because construction never finished,
    // and the raw member would leak. The guard deletes the 3D curve in that case.
    std::unique_ptr<WzGe_NurbCurve3dImpl> guard(m_curve3d);
    m_curve3d->set(degreeValue, knotVector, liftAll(controlPoints), weights, periodic);
    // The definition is in place, so the guard gives up ownership and the destructor becomes
    // responsible for the 3D curve.
    guard.release();
}

// Delegates with an empty weight array, which is how a curve without weights is passed to set.
WzGe_NurbCurve2dImpl::WzGe_NurbCurve2dImpl(int degreeValue, const WzGeKnotVector& knotVector,
                                           const WzArray<WzGePoint2d>& controlPoints, bool periodic)
    : WzGe_NurbCurve2dImpl(degreeValue, knotVector, controlPoints, WzArray<double>(), periodic)
{
}

WzGe_NurbCurve2dImpl::~WzGe_NurbCurve2dImpl() { delete m_curve3d; }

// Copies into the existing 3D curve, so m_curve3d keeps pointing to the same object after an
// assignment. Assigning a curve to itself does nothing.
WzGe_NurbCurve2dImpl& WzGe_NurbCurve2dImpl::operator=(const WzGe_NurbCurve2dImpl& source)
{
    if (this != &source)
        m_curve3d->assignFrom(*source.m_curve3d, true);
    return *this;
}

// Accepts its own kind first and otherwise asks the base class, so the curve also counts as the
// kinds its bases accept.
bool WzGe_NurbCurve2dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kNurbCurve2d || WzGeSplineEnt2dImpl::isKindOf(kind);
}

WzGeEntityKind WzGe_NurbCurve2dImpl::type() const { return kNurbCurve2d; }

WzGeEntity2dImpl* WzGe_NurbCurve2dImpl::copy() const { return new WzGe_NurbCurve2dImpl(*this); }

// Rebuilds the 2D matrix as a 3D one from its origin and axes, then transforms the 3D curve in
// place. For origin (5, 2), x axis (0, 1) and y axis (-1, 0), the point (1, 0) goes to (5, 3).
WzGeEntity2dImpl& WzGe_NurbCurve2dImpl::transformBy(const WzGeMatrix2d& m)
{
    WzGePoint2d origin;
    WzGeVector2d xAxis, yAxis;
    m.getCoordSystem(origin, xAxis, yAxis);
    WzGeMatrix3d m3;
    // The third axis is the unit z axis and the other vectors have z = 0, so a curve in the z = 0
    // plane stays there and dropping z afterwards loses nothing.
    m3.setCoordSystem(lift(origin), lift(xAxis), lift(yAxis), WzGeVector3d(0.0, 0.0, 1.0));
    m_curve3d->transformBy(m3);
    return *this;
}

void WzGe_NurbCurve2dImpl::getInterval(WzGeInterval& interval, WzGePoint2d& start, WzGePoint2d& end) const
{
    WzGePoint3d s, e;
    m_curve3d->getInterval(interval, s, e);
    start = drop(s);
    end = drop(e);
}

void WzGe_NurbCurve2dImpl::getInterval(WzGeInterval& interval) const { m_curve3d->getInterval(interval); }

WzGeCurve2dImpl& WzGe_NurbCurve2dImpl::reverseParam()
{
    m_curve3d->reverseParam();
    return *this;
}

bool WzGe_NurbCurve2dImpl::setInterval(const WzGeInterval& interval) { return m_curve3d->setInterval(interval); }

// The point is lifted into the curve's own plane, so the 3D search compares x and y with no offset
// in z.
double WzGe_NurbCurve2dImpl::paramOf(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    return m_curve3d->paramOf(lift(point), tol);
}

bool WzGe_NurbCurve2dImpl::isClosed(const WzGeTolerance& tol) const { return m_curve3d->isClosed(tol); }
bool WzGe_NurbCurve2dImpl::isPeriodic(double& period) const { return m_curve3d->isPeriodic(period); }

double WzGe_NurbCurve2dImpl::lengthBetween(double from, double to, const WzGeTolerance& tol) const
{
    return m_curve3d->lengthBetween(from, to, tol);
}

// The output is written whatever the answer, so a caller may rely on the point only when the
// result is true.
bool WzGe_NurbCurve2dImpl::hasStartPoint(WzGePoint2d& point) const
{
    WzGePoint3d p;
    const bool r = m_curve3d->hasStartPoint(p);
    point = drop(p);
    return r;
}

bool WzGe_NurbCurve2dImpl::hasEndPoint(WzGePoint2d& point) const
{
    WzGePoint3d p;
    const bool r = m_curve3d->hasEndPoint(p);
    point = drop(p);
    return r;
}

// Returns the point and fills derivs with the derivative vectors the 3D curve delivers.
WzGePoint2d WzGe_NurbCurve2dImpl::evalPoint(double param, int numDerivs, WzArray<WzGeVector2d>& derivs) const
{
    WzArray<WzGeVector3d> d3;
    const WzGePoint3d p = m_curve3d->evalPoint(param, numDerivs, d3);
    // Sized by what the 3D curve returned, not by numDerivs, so the loop never reads past the end
    // of d3.
    derivs.setLogicalLength(d3.length());
    for (std::uint32_t i = 0; i < d3.length(); ++i)
        derivs[i] = drop(d3[i]);
    return drop(p);
}

WzGePoint2d WzGe_NurbCurve2dImpl::evalPoint(double param) const { return drop(m_curve3d->evalPoint(param)); }

// Adds to points without clearing it. Params goes straight to the 3D curve and may be null, as the
// call from area shows.
void WzGe_NurbCurve2dImpl::appendSamplePoints(double from, double to, double approx,
                                              WzArray<WzGePoint2d>& points, WzArray<double>* params) const
{
    // Samples are collected in a fresh array, so the loop below adds just the new ones and not
    // points the caller already had.
    WzArray<WzGePoint3d> p3;
    m_curve3d->appendSamplePoints(from, to, approx, p3, params);
    for (std::uint32_t i = 0; i < p3.length(); ++i)
        points.append(drop(p3[i]));
}

// Tries SISL first and falls back to a polygon of samples. The value is written only on the paths
// that return true; without a SISL curve it stays as it was.
bool WzGe_NurbCurve2dImpl::area(double from, double to, double& value, const WzGeTolerance& tol) const
{
    // Has to come before sislCurve, so that the definition is brought up to date before the
    // pointer is read. The pointer can still be null, hence the test.
    m_curve3d->ensureDefinition();
    const SISLCurve* c = m_curve3d->sislCurve();
    if (!c)
        return false;
    // The curve point at from is the reference point for the SISL area. It is passed as two
    // doubles, matching the dimension 2 in the call.
    const WzGePoint2d ref = evalPoint(from);
    const double point[2] = {ref.x, ref.y};
    double result = 0.0;
    if (WzSisl::area(c, point, 2, tol.pointValue, &result))
    {
        value = result;
        return true;
    }
    // The fallback samples the curve between from and to, with the point tolerance as the
    // approximation limit, and needs no parameters back.
    WzArray<WzGePoint2d> samples;
    appendSamplePoints(from, to, tol.pointValue, samples, nullptr);
    double sum = 0.0;
    // Fans triangles out from the first sample. The loop starts at 2 because a triangle needs
    // three points; with fewer samples the sum stays 0 and so does the area.
    for (std::uint32_t i = 2; i < samples.length(); ++i)
    {
        const WzGeVector2d a = samples[i - 1] - samples[0];
        const WzGeVector2d b = samples[i] - samples[0];
        // The cross product is twice the signed triangle area, positive for a counterclockwise
        // turn. Samples (0, 0), (2, 0), (2, 1), (0, 1) add 2 and 2, and half of 4 is the area 2.
        sum += a.x * b.y - a.y * b.x;
    }
    value = sum / 2.0;
    return true;
}

void WzGe_NurbCurve2dImpl::getSplitCurves(double param, WzGe_NurbCurve2dImpl*& first,
                                          WzGe_NurbCurve2dImpl*& second) const
{
    // Both outputs are cleared first, so the caller sees null pointers if anything below throws.
    first = nullptr;
    second = nullptr;
    WzGe_NurbCurve3dImpl* a = nullptr;
    WzGe_NurbCurve3dImpl* b = nullptr;
    m_curve3d->getSplitCurves(param, a, b);
    // The 3D pieces are temporaries owned here; they are freed on return, after their definitions
    // have been read.
    std::unique_ptr<WzGe_NurbCurve3dImpl> pa(a), pb(b);
    // Turns a 3D piece into a new 2D curve by reading its definition and setting it again with z
    // dropped. A null piece stays null. Only the definition is carried over; no fit points or
    // tangents are passed on.
    auto convert = [](const WzGe_NurbCurve3dImpl* piece) -> WzGe_NurbCurve2dImpl* {
        if (!piece)
            return nullptr;
        int deg;
        bool rational, periodic;
        WzGeKnotVector kv(1e-9);
        WzArray<WzGePoint3d> cps;
        WzArray<double> w;
        piece->getDefinitionData(deg, rational, periodic, kv, cps, w);
        WzArray<WzGePoint2d> cp2;
        dropAll(cps, cp2);
        // Held by a smart pointer until set has succeeded, so a throw there does not leak the new
        // curve.
        std::unique_ptr<WzGe_NurbCurve2dImpl> result(new WzGe_NurbCurve2dImpl());
        result->set(deg, kv, cp2, w, periodic);
        return result.release();
    };
    // Both pieces are converted before either is released. If the second conversion throws, the
    // first is freed and the outputs are still null.
    std::unique_ptr<WzGe_NurbCurve2dImpl> f(convert(pa.get()));
    std::unique_ptr<WzGe_NurbCurve2dImpl> s(convert(pb.get()));
    first = f.release();
    second = s.release();
}

// Wraps the results of the implementation-level split in public curve objects. A side without a
// piece stays null, so callers have to test both pointers.
void WzGe_NurbCurve2dImpl::getSplitCurves(double param, WzGeCurve2d*& piece1, WzGeCurve2d*& piece2) const
{
    piece1 = nullptr;
    piece2 = nullptr;
    WzGe_NurbCurve2dImpl* a = nullptr;
    WzGe_NurbCurve2dImpl* b = nullptr;
    getSplitCurves(param, a, b);
    std::unique_ptr<WzGe_NurbCurve2dImpl> first(a), second(b);
    std::unique_ptr<WzGeCurve2d> c1, c2;
    // The public curve takes over the implementation, which is why the pointer is released and not
    // merely passed.
    if (first)
        c1.reset(new WzGeNurbCurve2d(first.release()));
    if (second)
        c2.reset(new WzGeNurbCurve2d(second.release()));
    // Handed out only once both wrappers exist, so the caller never receives one piece while the
    // other fails.
    piece1 = c1.release();
    piece2 = c2.release();
}

bool WzGe_NurbCurve2dImpl::isLinear(WzGeLine2d& line, const WzGeTolerance& tol) const
{
    WzGeLine3d scratch;
    const bool linear = m_curve3d->isLinear(scratch, tol);
    // Only the x and y of the 3D line's point and direction are taken over.
    line.set(drop(scratch.pointOnLine()), drop(scratch.direction()));
    return linear;
}

bool WzGe_NurbCurve2dImpl::isRational() const { return m_curve3d->isRational(); }
int WzGe_NurbCurve2dImpl::degree() const { return m_curve3d->degree(); }
int WzGe_NurbCurve2dImpl::order() const { return m_curve3d->order(); }
int WzGe_NurbCurve2dImpl::numKnots() const { return m_curve3d->numKnots(); }
// The reference comes straight from the 3D curve, not from a copy made here, so do not hold it
// across edits or beyond the life of this object.
const WzGeKnotVector& WzGe_NurbCurve2dImpl::knots() const { return m_curve3d->knots(); }
int WzGe_NurbCurve2dImpl::numControlPoints() const { return m_curve3d->numControlPoints(); }
double WzGe_NurbCurve2dImpl::startParam() const { return m_curve3d->startParam(); }
double WzGe_NurbCurve2dImpl::endParam() const { return m_curve3d->endParam(); }
WzGePoint2d WzGe_NurbCurve2dImpl::startPoint() const { return drop(m_curve3d->startPoint()); }
WzGePoint2d WzGe_NurbCurve2dImpl::endPoint() const { return drop(m_curve3d->endPoint()); }
bool WzGe_NurbCurve2dImpl::hasFitData() const { return m_curve3d->hasFitData(); }
double WzGe_NurbCurve2dImpl::knotAt(int index) const { return m_curve3d->knotAt(index); }

// The result is the base type, so a chained call sees the spline interface and not the
// NURBS-specific methods.
WzGeSplineEnt2dImpl& WzGe_NurbCurve2dImpl::setKnotAt(int index, double value)
{
    m_curve3d->setKnotAt(index, value);
    return *this;
}

WzGePoint2d WzGe_NurbCurve2dImpl::controlPointAt(int index) const { return drop(m_curve3d->controlPointAt(index)); }

WzGeSplineEnt2dImpl& WzGe_NurbCurve2dImpl::setControlPointAt(int index, const WzGePoint2d& point)
{
    m_curve3d->setControlPointAt(index, lift(point));
    return *this;
}

int WzGe_NurbCurve2dImpl::numFitPoints() const { return m_curve3d->numFitPoints(); }

// Unlike hasStartPoint, this leaves the output untouched when the 3D curve has no such fit point.
bool WzGe_NurbCurve2dImpl::getFitPointAt(int index, WzGePoint2d& point) const
{
    WzGePoint3d p;
    if (!m_curve3d->getFitPointAt(index, p))
        return false;
    point = drop(p);
    return true;
}

bool WzGe_NurbCurve2dImpl::getFitTolerance(WzGeTolerance& tol) const { return m_curve3d->getFitTolerance(tol); }

// Both tangents are written even when the result is false; check the result before using them.
bool WzGe_NurbCurve2dImpl::getFitTangents(WzGeVector2d& start, WzGeVector2d& end) const
{
    WzGeVector3d s, e;
    const bool r = m_curve3d->getFitTangents(s, e);
    start = drop(s);
    end = drop(e);
    return r;
}

// The output parameters are unnamed and untouched, so after a false result they still hold what
// the caller put there.
bool WzGe_NurbCurve2dImpl::getFitData(WzArray<WzGePoint2d>&, WzGeTolerance&, bool&, WzGeVector2d&,
                                      WzGeVector2d&) const
{
    reportNotImplemented("WzGe_NurbCurve2dImpl::getFitData", type());
    return false;
}

bool WzGe_NurbCurve2dImpl::getFitData(WzArray<WzGePoint2d>&, WzGeTolerance&, bool&, WzGeVector2d&,
                                      WzGeVector2d&, std::int32_t&) const
{
    reportNotImplemented("WzGe_NurbCurve2dImpl::getFitData", type());
    return false;
}

bool WzGe_NurbCurve2dImpl::getFitKnotParameterization(std::int32_t&) const
{
    reportNotImplemented("WzGe_NurbCurve2dImpl::getFitKnotParameterization", type());
    return false;
}

// The scalar outputs, knots and weights are filled by the 3D curve directly. Only the control
// points need a temporary array, because their type differs.
void WzGe_NurbCurve2dImpl::getDefinitionData(int& degreeOut, bool& rational, bool& periodic,
                                             WzGeKnotVector& knotsOut,
                                             WzArray<WzGePoint2d>& controlPoints,
                                             WzArray<double>& weights) const
{
    WzArray<WzGePoint3d> p3;
    m_curve3d->getDefinitionData(degreeOut, rational, periodic, knotsOut, p3, weights);
    dropAll(p3, controlPoints);
}

int WzGe_NurbCurve2dImpl::numWeights() const { return m_curve3d->numWeights(); }
double WzGe_NurbCurve2dImpl::weightAt(int index) const { return m_curve3d->weightAt(index); }

std::uint8_t WzGe_NurbCurve2dImpl::evalMode() const
{
    reportNotImplemented("WzGe_NurbCurve2dImpl::evalMode", type());
    return 0;
}

// The result is the 3D curve's own answer, so whether the index is accepted is decided there.
bool WzGe_NurbCurve2dImpl::setFitPointAt(int index, const WzGePoint2d& point)
{
    return m_curve3d->setFitPointAt(index, lift(point));
}

bool WzGe_NurbCurve2dImpl::addFitPointAt(int index, const WzGePoint2d& point)
{
    return m_curve3d->addFitPointAt(index, lift(point));
}

bool WzGe_NurbCurve2dImpl::addControlPointAt(double, const WzGePoint2d&, double)
{
    reportNotImplemented("WzGe_NurbCurve2dImpl::addControlPointAt", type());
    return false;
}

bool WzGe_NurbCurve2dImpl::deleteControlPointAt(int index) { return m_curve3d->deleteControlPointAt(index); }
bool WzGe_NurbCurve2dImpl::deleteFitPointAt(int index) { return m_curve3d->deleteFitPointAt(index); }
bool WzGe_NurbCurve2dImpl::setFitKnotParameterization(std::int32_t value) { return m_curve3d->setFitKnotParameterization(value); }
bool WzGe_NurbCurve2dImpl::setFitTolerance(const WzGeTolerance& tol) { return m_curve3d->setFitTolerance(tol); }

bool WzGe_NurbCurve2dImpl::setFitTangents(const WzGeVector2d& start, const WzGeVector2d& end)
{
    return m_curve3d->setFitTangents(lift(start), lift(end));
}

// Points and tangents are lifted together, so the 3D curve receives consistent planar fit data.
WzGe_NurbCurve2dImpl& WzGe_NurbCurve2dImpl::setFitData(const WzArray<WzGePoint2d>& fitPoints,
                                                       const WzGeVector2d& startTangent,
                                                       const WzGeVector2d& endTangent,
                                                       const WzGeTolerance& tol)
{
    m_curve3d->setFitData(liftAll(fitPoints), lift(startTangent), lift(endTangent), tol);
    return *this;
}

// This form and the next two ignore their arguments. They return the curve itself, so the call's
// result does not show that nothing was set.
WzGe_NurbCurve2dImpl& WzGe_NurbCurve2dImpl::setFitData(const WzArray<WzGePoint2d>&, const WzGeVector2d&,
                                                       const WzGeVector2d&, std::int32_t, const WzGeTolerance&)
{
    reportNotImplemented("WzGe_NurbCurve2dImpl::setFitData", type());
    return *this;
}

WzGe_NurbCurve2dImpl& WzGe_NurbCurve2dImpl::setFitData(int, const WzArray<WzGePoint2d>&, const WzGeTolerance&)
{
    reportNotImplemented("WzGe_NurbCurve2dImpl::setFitData", type());
    return *this;
}

WzGe_NurbCurve2dImpl& WzGe_NurbCurve2dImpl::setFitData(const WzGeKnotVector&, const WzArray<WzGePoint2d>&,
                                                       const WzGeVector2d&, const WzGeVector2d&,
                                                       const WzGeTolerance&, bool)
{
    reportNotImplemented("WzGe_NurbCurve2dImpl::setFitData", type());
    return *this;
}

bool WzGe_NurbCurve2dImpl::dropFitData() { return m_curve3d->dropFitData(); }

WzGe_NurbCurve2dImpl& WzGe_NurbCurve2dImpl::addKnot(double param)
{
    m_curve3d->addKnot(param);
    return *this;
}

WzGe_NurbCurve2dImpl& WzGe_NurbCurve2dImpl::insertKnot(double param)
{
    m_curve3d->insertKnot(param);
    return *this;
}

WzGe_NurbCurve2dImpl& WzGe_NurbCurve2dImpl::setWeightAt(int index, double weight)
{
    m_curve3d->setWeightAt(index, weight);
    return *this;
}

WzGe_NurbCurve2dImpl& WzGe_NurbCurve2dImpl::setEvalMode(std::uint8_t)
{
    reportNotImplemented("WzGe_NurbCurve2dImpl::setEvalMode", type());
    return *this;
}

// Joins the two 3D curves directly, with no conversion to 2D in between. The other curve is taken
// as const and keeps its own 3D curve.
WzGe_NurbCurve2dImpl& WzGe_NurbCurve2dImpl::joinAtEnd(const WzGe_NurbCurve2dImpl& other)
{
    m_curve3d->joinAtEnd(*other.m_curve3d);
    return *this;
}

WzGe_NurbCurve2dImpl& WzGe_NurbCurve2dImpl::trimByParams(double newStart, double newEnd)
{
    m_curve3d->trimByParams(newStart, newEnd);
    return *this;
}

WzGe_NurbCurve2dImpl& WzGe_NurbCurve2dImpl::makeRational(double weight)
{
    m_curve3d->makeRational(weight);
    return *this;
}

WzGe_NurbCurve2dImpl& WzGe_NurbCurve2dImpl::makeClosed()
{
    m_curve3d->makeClosed();
    return *this;
}

// Here and in the next two methods the periodic or closed state is not touched; the returned
// reference is the same curve as before.
WzGe_NurbCurve2dImpl& WzGe_NurbCurve2dImpl::makePeriodic()
{
    reportNotImplemented("WzGe_NurbCurve2dImpl::makePeriodic", type());
    return *this;
}

WzGe_NurbCurve2dImpl& WzGe_NurbCurve2dImpl::makeNonPeriodic()
{
    reportNotImplemented("WzGe_NurbCurve2dImpl::makeNonPeriodic", type());
    return *this;
}

WzGe_NurbCurve2dImpl& WzGe_NurbCurve2dImpl::makeOpen()
{
    reportNotImplemented("WzGe_NurbCurve2dImpl::makeOpen", type());
    return *this;
}

WzGe_NurbCurve2dImpl& WzGe_NurbCurve2dImpl::elevateDegree(int increase)
{
    m_curve3d->elevateDegree(increase);
    return *this;
}

// Solves for the curve parameters where the curve meets the line, then evaluates the curve at each
// of them. A false result means that there is no SISL curve, that the solver failed or that
// nothing was hit.
bool WzGe_NurbCurve2dImpl::intersectWithLine(const WzGePoint2d& point, const WzGeVector2d& direction,
                                             WzArray<WzGePoint2d>& points, const WzGeTolerance& tol,
                                             WzArray<double>* params) const
{
    // As in area, the definition is ensured before the SISL pointer is fetched and tested.
    m_curve3d->ensureDefinition();
    const SISLCurve* c = m_curve3d->sislCurve();
    if (!c)
        return false;
    const double p[2] = {point.x, point.y};
    // The line's normal: its direction turned by +90 degrees.
    const double normal[2] = {-direction.y, direction.x};
    // Receives curve parameters, not points; the coordinates are computed from them below.
    std::vector<double> found;
    if (!WzSisl::intersectLine2d(c, p, normal, tol.pointValue, found))
    {
        // A solver failure goes to the error handler, which sets it apart from a line that simply
        // misses. The caller's arrays are left as they were.
        WzGeSettings::errorHandler(144);
        return false;
    }
    // Resized to the number of hits, so old contents are replaced and a miss leaves an empty
    // array. The point at index i belongs to parameter i.
    points.setLogicalLength(static_cast<std::uint32_t>(found.size()));
    for (std::size_t i = 0; i < found.size(); ++i)
        points[static_cast<std::uint32_t>(i)] = evalPoint(found[i]);
    // Null means the caller does not want the parameters. Otherwise the array gets the same length
    // and order as points.
    if (params)
    {
        params->setLogicalLength(static_cast<std::uint32_t>(found.size()));
        for (std::size_t i = 0; i < found.size(); ++i)
            (*params)[static_cast<std::uint32_t>(i)] = found[i];
    }
    return !found.empty();
}

// Reduces the line entity to a point and a direction. Only its supporting line counts, so hits
// beyond the ends of a segment are reported too.
bool WzGe_NurbCurve2dImpl::intersectWithLine(const WzGeLinearEnt2d& line, WzArray<WzGePoint2d>& points,
                                             const WzGeTolerance& tol, WzArray<double>* params) const
{
    return intersectWithLine(line.pointOnLine(), line.direction(), points, tol, params);
}

// Replaces the whole definition; the split code also uses it to fill a newly made curve.
void WzGe_NurbCurve2dImpl::set(int degreeValue, const WzGeKnotVector& knotVector,
                               const WzArray<WzGePoint2d>& controlPoints,
                               const WzArray<double>& weights, bool periodic)
{
    m_curve3d->set(degreeValue, knotVector, liftAll(controlPoints), weights, periodic);
}

void WzGe_NurbCurve2dImpl::set(int degreeValue, const WzGeKnotVector& knotVector,
                               const WzArray<WzGePoint2d>& controlPoints,
                               const WzArray<double>& weights, bool periodic,
                               const WzArray<WzGePoint2d>& fitPoints,
                               const WzGeVector2d& startTangent, const WzGeVector2d& endTangent)
{
    // The definition is set first and the fit fields are written afterwards, so nothing the
    // definition call does to fit data can overwrite the new values.
    m_curve3d->set(degreeValue, knotVector, liftAll(controlPoints), weights, periodic);
    // Written straight into the 3D curve's members, bypassing setFitData, so the control points
    // just set stay the ones supplied by the caller.
    m_curve3d->m_fitPoints = liftAll(fitPoints);
    m_curve3d->m_startTangent = lift(startTangent);
    m_curve3d->m_endTangent = lift(endTangent);
}
