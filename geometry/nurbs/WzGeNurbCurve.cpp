// Public spline and NURBS curve handles.

#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeEllipArc3dImpl.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/nurbs/WzGeSplineEnt2dImpl.h"
#include "geometry/nurbs/WzGeSplineEnt3dImpl.h"
#include "geometry/nurbs/WzGe_NurbCurve2dImpl.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"

// --- 3D spline -------------------------------------------------------------

WzGeSplineEnt3d::WzGeSplineEnt3d(WzGeSplineEnt3dImpl* pImpl) noexcept : WzGeCurve3d(pImpl) {}

// The cast is unchecked: it holds only while the handle carries a spline implementation. The
// forwarding methods below rely on this and dereference the result without a null test.
const WzGeSplineEnt3dImpl* WzGeSplineEnt3d::splineImpl() const noexcept
{
    return static_cast<const WzGeSplineEnt3dImpl*>(impl());
}

WzGeSplineEnt3dImpl* WzGeSplineEnt3d::splineImpl() noexcept
{
    // The writable twin, picked for non-const handles. The setters go through it, while the const
    // getters reach the implementation as const.
    return static_cast<WzGeSplineEnt3dImpl*>(impl());
}

bool WzGeSplineEnt3d::isRational() const { return splineImpl()->isRational(); }
int WzGeSplineEnt3d::degree() const { return splineImpl()->degree(); }
int WzGeSplineEnt3d::order() const { return splineImpl()->order(); }
int WzGeSplineEnt3d::numKnots() const { return splineImpl()->numKnots(); }
// Passes on a reference, not a copy. A caller that needs these knots beyond a change to the curve,
// or beyond its lifetime, should copy the vector; the copy shares the buffer until one side
// writes.
const WzGeKnotVector& WzGeSplineEnt3d::knots() const { return splineImpl()->knots(); }
int WzGeSplineEnt3d::numControlPoints() const { return splineImpl()->numControlPoints(); }
int WzGeSplineEnt3d::continuityAtKnot(int index, const WzGeTolerance& tol) const
{
    return splineImpl()->continuityAtKnot(index, tol);
}
// The parameter range is asked of the implementation rather than read from the knot vector here,
// because the first and last knots need not bound the curve's range when the ends are unclamped.
double WzGeSplineEnt3d::startParam() const { return splineImpl()->startParam(); }
double WzGeSplineEnt3d::endParam() const { return splineImpl()->endParam(); }
WzGePoint3d WzGeSplineEnt3d::startPoint() const { return splineImpl()->startPoint(); }
WzGePoint3d WzGeSplineEnt3d::endPoint() const { return splineImpl()->endPoint(); }
bool WzGeSplineEnt3d::hasFitData() const { return splineImpl()->hasFitData(); }
double WzGeSplineEnt3d::knotAt(int index) const { return splineImpl()->knotAt(index); }

// Returns the handle itself, so edits can be chained. The index and the new value go on as given;
// this level does not compare the value with the neighbouring knots.
WzGeSplineEnt3d& WzGeSplineEnt3d::setKnotAt(int index, double value)
{
    splineImpl()->setKnotAt(index, value);
    return *this;
}

WzGePoint3d WzGeSplineEnt3d::controlPointAt(int index) const { return splineImpl()->controlPointAt(index); }

// Chains like setKnotAt. Moving one control point leaves the knots passed to the curve alone at
// this level; what else depends on the point is the implementation's concern.
WzGeSplineEnt3d& WzGeSplineEnt3d::setControlPointAt(int index, const WzGePoint3d& point)
{
    splineImpl()->setControlPointAt(index, point);
    return *this;
}

// --- 3D NURBS --------------------------------------------------------------

WzGeNurbCurve3d::WzGeNurbCurve3d() : WzGeSplineEnt3d(new WzGe_NurbCurve3dImpl(3)) {}

// Takes plain arrays with separate counts for points and weights, and hands both counts on without
// comparing them. The definition goes straight into the implementation's constructor, while the
// array-based constructors below start from an empty curve and call set().
WzGeNurbCurve3d::WzGeNurbCurve3d(int degree, const WzGeKnotVector& knots, const WzGePoint3d* controlPoints,
                                 int numControlPoints, const double* weights, int numWeights, bool periodic)
    : WzGeSplineEnt3d(new WzGe_NurbCurve3dImpl(3, degree, knots, controlPoints, numControlPoints, weights,
                                               numWeights, periodic))
{
}

namespace
{
// The arc's implementation; a handle that holds none, or another kind, is
// refused with 5 (then an empty curve results).
const WzGeEllipArc3dImpl* ellipArcOf(const WzGeEllipArc3d& arc)
{
    // The null test comes first, so that the type is asked only of a handle that holds an
    // implementation.
    if (wzGeRefuseNull(arc))
        return nullptr;
    if (arc.type() != kEllipArc3d)
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return nullptr;
    }
    // The type test above is what makes this downcast valid.
    return static_cast<const WzGeEllipArc3dImpl*>(arc.impl());
}

// Runs while the base class is being initialised, so it has to yield an implementation in either
// case. A refused arc therefore gives an empty curve rather than a null pointer, and numSpans is
// then unused.
WzGe_NurbCurve3dImpl* nurbOfArc(const WzGeEllipArc3d& arc, int numSpans)
{
    const WzGeEllipArc3dImpl* pArc = ellipArcOf(arc);
    return pArc ? new WzGe_NurbCurve3dImpl(3, *pArc, numSpans) : new WzGe_NurbCurve3dImpl(3);
}

// Follows the same pattern as nurbOfArc: a null segment is replaced by an empty curve, so the new
// handle still has an implementation behind it.
WzGe_NurbCurve3dImpl* nurbOfSegment(const WzGeLineSeg3d& segment)
{
    if (wzGeRefuseNull(segment))
        return new WzGe_NurbCurve3dImpl(3);
    // The segment is passed as a general curve implementation, so no segment-specific type is
    // needed for the conversion.
    return new WzGe_NurbCurve3dImpl(3, *static_cast<const WzGeCurve3dImpl*>(segment.impl()));
}
} // namespace

WzGeNurbCurve3d::WzGeNurbCurve3d(const WzGeEllipArc3d& arc, int numSpans)
    : WzGeSplineEnt3d(nurbOfArc(arc, numSpans))
{
}

WzGeNurbCurve3d::WzGeNurbCurve3d(const WzGeLineSeg3d& segment) : WzGeSplineEnt3d(nurbOfSegment(segment)) {}

// The new handle gets an implementation of its own, built from the source's, so later edits to one
// curve do not go through the other's object. The source must really hold a NURBS implementation,
// as nurbImpl() does not check.
WzGeNurbCurve3d::WzGeNurbCurve3d(const WzGeNurbCurve3d& source)
    : WzGeSplineEnt3d(new WzGe_NurbCurve3dImpl(source.nurbImpl()))
{
}

WzGeNurbCurve3d::WzGeNurbCurve3d(int degree, const WzGeKnotVector& knots,
                                 const WzArray<WzGePoint3d>& controlPoints, bool periodic)
    : WzGeSplineEnt3d(new WzGe_NurbCurve3dImpl(3))
{
    // The base already owns an empty curve at this point, and set() fills it. An empty weight
    // array stands for no weights, so curves with and without weights share one path.
    nurbImpl().set(degree, knots, controlPoints, WzArray<double>(), periodic);
}

WzGeNurbCurve3d::WzGeNurbCurve3d(int degree, const WzGeKnotVector& knots,
                                 const WzArray<WzGePoint3d>& controlPoints, const WzArray<double>& weights,
                                 bool periodic)
    : WzGeSplineEnt3d(new WzGe_NurbCurve3dImpl(3))
{
    // If set() throws, the base part is already complete, so the language runs its destructor
    // although this constructor never finishes.
    nurbImpl().set(degree, knots, controlPoints, weights, periodic);
}

// Each end tangent has its own flag, so one may be given without the other; the vectors alone do
// not tell whether they are meant to count.
WzGeNurbCurve3d::WzGeNurbCurve3d(const WzArray<WzGePoint3d>& fitPoints, const WzGeVector3d& startTangent,
                                 const WzGeVector3d& endTangent, bool startTangentDefined,
                                 bool endTangentDefined, std::int32_t knotParameterization,
                                 const WzGeTolerance& fitTolerance)
    : WzGeSplineEnt3d(new WzGe_NurbCurve3dImpl(3, fitPoints, startTangent, endTangent, startTangentDefined,
                                               endTangentDefined, knotParameterization, fitTolerance))
{
}

// Wraps an implementation that already exists. The pointer itself is handed to the base, with no
// copy made, so the caller should not go on to wrap the same object in a second handle.
WzGeNurbCurve3d::WzGeNurbCurve3d(WzGe_NurbCurve3dImpl* pImpl) noexcept : WzGeSplineEnt3d(pImpl) {}

WzGeNurbCurve3d& WzGeNurbCurve3d::operator=(const WzGeNurbCurve3d& source)
{
    // Both types are checked before nurbImpl() is used, since its casts are valid only for NURBS
    // implementations. In that case the existing implementation is refilled in place; any other
    // pairing is left to the general entity assignment.
    if (type() == kNurbCurve3d && source.type() == kNurbCurve3d)
        nurbImpl().assignFrom(source.nurbImpl(), true);
    else
        WzGeEntity3d::operator=(source);
    return *this;
}

// Redefines the curve inside its present implementation, so the handle keeps the same object. An
// empty weight array may be passed, as the constructor without weights does.
WzGeNurbCurve3d& WzGeNurbCurve3d::set(int degree, const WzGeKnotVector& knots,
                                      const WzArray<WzGePoint3d>& controlPoints,
                                      const WzArray<double>& weights, bool periodic)
{
    nurbImpl().set(degree, knots, controlPoints, weights, periodic);
    return *this;
}

// The outputs other than `rational` match the arguments of set(), so a definition can be read,
// altered and written back.
void WzGeNurbCurve3d::getDefinitionData(int& degree, bool& rational, bool& periodic, WzGeKnotVector& knots,
                                        WzArray<WzGePoint3d>& controlPoints, WzArray<double>& weights) const
{
    nurbImpl().getDefinitionData(degree, rational, periodic, knots, controlPoints, weights);
}

// This form takes no knot parameterization, while getFitData() reports one; the value in use is
// settled by the implementation.
WzGeNurbCurve3d& WzGeNurbCurve3d::setFitData(const WzArray<WzGePoint3d>& fitPoints,
                                             const WzGeVector3d& startTangent, const WzGeVector3d& endTangent,
                                             const WzGeTolerance& fitTolerance)
{
    nurbImpl().setFitData(fitPoints, startTangent, endTangent, fitTolerance);
    return *this;
}

bool WzGeNurbCurve3d::getFitData(WzArray<WzGePoint3d>& fitPoints, WzGeTolerance& fitTolerance,
                                 bool& tangentsExist, WzGeVector3d& startTangent, WzGeVector3d& endTangent,
                                 std::int32_t& knotParameterization) const
{
    return nurbImpl().getFitData(fitPoints, fitTolerance, tangentsExist, startTangent, endTangent,
                                 knotParameterization);
}

// Not const, unlike getFitData(): it works on the writable implementation, so it cannot be called
// through a const curve. The result is the implementation's own success flag.
bool WzGeNurbCurve3d::deriveFitData(std::int32_t knotParameterization)
{
    return nurbImpl().deriveFitData(knotParameterization);
}

int WzGeNurbCurve3d::numFitPoints() const { return nurbImpl().numFitPoints(); }
int WzGeNurbCurve3d::numWeights() const { return nurbImpl().numWeights(); }
double WzGeNurbCurve3d::weightAt(int index) const { return nurbImpl().weightAt(index); }

// Casts to the NURBS class itself, a more specific type than splineImpl() gives. It returns a
// reference, so a caller has no null to test for: the handle must already hold a NURBS
// implementation.
WzGe_NurbCurve3dImpl& WzGeNurbCurve3d::nurbImpl() noexcept
{
    return *static_cast<WzGe_NurbCurve3dImpl*>(impl());
}

const WzGe_NurbCurve3dImpl& WzGeNurbCurve3d::nurbImpl() const noexcept
{
    return *static_cast<const WzGe_NurbCurve3dImpl*>(impl());
}

// --- 2D spline -------------------------------------------------------------

const WzGeSplineEnt2dImpl* WzGeSplineEnt2d::splineImpl() const noexcept
{
    // The same unchecked cast as in 3D, but to the 2D family of implementations, which is a
    // separate type.
    return static_cast<const WzGeSplineEnt2dImpl*>(impl());
}

WzGeSplineEnt2dImpl* WzGeSplineEnt2d::splineImpl() noexcept
{
    return static_cast<WzGeSplineEnt2dImpl*>(impl());
}

// As in 3D, these getters keep no values of their own; each call asks the implementation, so a
// result reflects the curve as it is at that moment.
bool WzGeSplineEnt2d::isRational() const { return splineImpl()->isRational(); }
int WzGeSplineEnt2d::degree() const { return splineImpl()->degree(); }
int WzGeSplineEnt2d::order() const { return splineImpl()->order(); }
int WzGeSplineEnt2d::numKnots() const { return splineImpl()->numKnots(); }
const WzGeKnotVector& WzGeSplineEnt2d::knots() const { return splineImpl()->knots(); }
int WzGeSplineEnt2d::numControlPoints() const { return splineImpl()->numControlPoints(); }
double WzGeSplineEnt2d::startParam() const { return splineImpl()->startParam(); }
double WzGeSplineEnt2d::endParam() const { return splineImpl()->endParam(); }
WzGePoint2d WzGeSplineEnt2d::startPoint() const { return splineImpl()->startPoint(); }
WzGePoint2d WzGeSplineEnt2d::endPoint() const { return splineImpl()->endPoint(); }
bool WzGeSplineEnt2d::hasFitData() const { return splineImpl()->hasFitData(); }
double WzGeSplineEnt2d::knotAt(int index) const { return splineImpl()->knotAt(index); }
WzGePoint2d WzGeSplineEnt2d::controlPointAt(int index) const { return splineImpl()->controlPointAt(index); }

WzGeSplineEnt2d& WzGeSplineEnt2d::setControlPointAt(int index, const WzGePoint2d& point)
{
    splineImpl()->setControlPointAt(index, point);
    return *this;
}

// --- 2D NURBS --------------------------------------------------------------

WzGeNurbCurve2d::WzGeNurbCurve2d() { attachImpl(new WzGe_NurbCurve2dImpl()); }

// The base is default-built on purpose of the copy: it does not receive the source, and the handle
// is then given a fresh implementation copied from the source's. The two curves thus have separate
// implementation objects.
WzGeNurbCurve2d::WzGeNurbCurve2d(const WzGeNurbCurve2d& source) : WzGeSplineEnt2d()
{
    attachImpl(new WzGe_NurbCurve2dImpl(source.nurbImpl()));
}

WzGeNurbCurve2d::WzGeNurbCurve2d(int degree, const WzGeKnotVector& knots,
                                 const WzArray<WzGePoint2d>& controlPoints, bool periodic)
{
    // Unlike the 3D counterpart, the definition goes to the implementation's constructor in one
    // step. If that throws, nothing has been attached yet.
    attachImpl(new WzGe_NurbCurve2dImpl(degree, knots, controlPoints, periodic));
}

WzGeNurbCurve2d::WzGeNurbCurve2d(int degree, const WzGeKnotVector& knots,
                                 const WzArray<WzGePoint2d>& controlPoints, const WzArray<double>& weights,
                                 bool periodic)
{
    attachImpl(new WzGe_NurbCurve2dImpl(degree, knots, controlPoints, weights, periodic));
}

// Attaches the given object directly, without copying it.
WzGeNurbCurve2d::WzGeNurbCurve2d(WzGe_NurbCurve2dImpl* pImpl) noexcept { attachImpl(pImpl); }

WzGeNurbCurve2d& WzGeNurbCurve2d::operator=(const WzGeNurbCurve2d& source)
{
    // The same guard as in 3D: the casts are used only when both sides are NURBS curves. The
    // implementation's own assignment then does the copying, and the handle keeps its object.
    if (type() == kNurbCurve2d && source.type() == kNurbCurve2d)
        nurbImpl() = source.nurbImpl();
    else
        WzGeEntity2d::operator=(source);
    return *this;
}

WzGeNurbCurve2d& WzGeNurbCurve2d::set(int degree, const WzGeKnotVector& knots,
                                      const WzArray<WzGePoint2d>& controlPoints,
                                      const WzArray<double>& weights, bool periodic)
{
    nurbImpl().set(degree, knots, controlPoints, weights, periodic);
    return *this;
}

void WzGeNurbCurve2d::getDefinitionData(int& degree, bool& rational, bool& periodic, WzGeKnotVector& knots,
                                        WzArray<WzGePoint2d>& controlPoints, WzArray<double>& weights) const
{
    nurbImpl().getDefinitionData(degree, rational, periodic, knots, controlPoints, weights);
}

// The overloads differ in what the caller fixes beforehand. This one gives end tangents and leaves
// the knot parameterization to the implementation.
WzGeNurbCurve2d& WzGeNurbCurve2d::setFitData(const WzArray<WzGePoint2d>& fitPoints,
                                             const WzGeVector2d& startTangent, const WzGeVector2d& endTangent,
                                             const WzGeTolerance& fitTolerance)
{
    nurbImpl().setFitData(fitPoints, startTangent, endTangent, fitTolerance);
    return *this;
}

// Here the parameterization is chosen by the caller. It stands before the tolerance, not at the
// end as in the 3D fit constructor's flags.
WzGeNurbCurve2d& WzGeNurbCurve2d::setFitData(const WzArray<WzGePoint2d>& fitPoints,
                                             const WzGeVector2d& startTangent, const WzGeVector2d& endTangent,
                                             std::int32_t knotParameterization, const WzGeTolerance& fitTolerance)
{
    nurbImpl().setFitData(fitPoints, startTangent, endTangent, knotParameterization, fitTolerance);
    return *this;
}

// Fixes the degree and gives no end tangents.
WzGeNurbCurve2d& WzGeNurbCurve2d::setFitData(int degree, const WzArray<WzGePoint2d>& fitPoints,
                                             const WzGeTolerance& fitTolerance)
{
    nurbImpl().setFitData(degree, fitPoints, fitTolerance);
    return *this;
}

// The caller supplies the knots as well, so no parameterization is passed. The periodic flag
// follows the tolerance.
WzGeNurbCurve2d& WzGeNurbCurve2d::setFitData(const WzGeKnotVector& knots, const WzArray<WzGePoint2d>& fitPoints,
                                             const WzGeVector2d& startTangent, const WzGeVector2d& endTangent,
                                             const WzGeTolerance& fitTolerance, bool periodic)
{
    nurbImpl().setFitData(knots, fitPoints, startTangent, endTangent, fitTolerance, periodic);
    return *this;
}

// The short form, for callers that do not need the knot parameterization; the longer overload also
// returns it.
bool WzGeNurbCurve2d::getFitData(WzArray<WzGePoint2d>& fitPoints, WzGeTolerance& fitTolerance,
                                 bool& tangentsExist, WzGeVector2d& startTangent, WzGeVector2d& endTangent) const
{
    return nurbImpl().getFitData(fitPoints, fitTolerance, tangentsExist, startTangent, endTangent);
}

bool WzGeNurbCurve2d::getFitData(WzArray<WzGePoint2d>& fitPoints, WzGeTolerance& fitTolerance,
                                 bool& tangentsExist, WzGeVector2d& startTangent, WzGeVector2d& endTangent,
                                 std::int32_t& knotParameterization) const
{
    return nurbImpl().getFitData(fitPoints, fitTolerance, tangentsExist, startTangent, endTangent,
                                 knotParameterization);
}

int WzGeNurbCurve2d::numFitPoints() const { return nurbImpl().numFitPoints(); }

// The point comes back through the reference and the result tells whether there was one to give,
// so test it before using the point. The index is forwarded without a check here.
bool WzGeNurbCurve2d::getFitPointAt(int index, WzGePoint2d& point) const
{
    return nurbImpl().getFitPointAt(index, point);
}

bool WzGeNurbCurve2d::getFitTangents(WzGeVector2d& startTangent, WzGeVector2d& endTangent) const
{
    return nurbImpl().getFitTangents(startTangent, endTangent);
}

// Valid only for a handle holding a 2D NURBS implementation, which is why the assignment operator
// compares types before calling it.
WzGe_NurbCurve2dImpl& WzGeNurbCurve2d::nurbImpl() noexcept
{
    return *static_cast<WzGe_NurbCurve2dImpl*>(impl());
}

const WzGe_NurbCurve2dImpl& WzGeNurbCurve2d::nurbImpl() const noexcept
{
    return *static_cast<const WzGe_NurbCurve2dImpl*>(impl());
}

// The other curve is passed as a general handle, so it need not be a NURBS curve. Results come
// back in two separate arrays, points and parameter intervals, and the flag is the
// implementation's own.
bool WzGeNurbCurve3d::intersectWithCurve(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points,
                                         WzArray<WzGeInterval>& overlaps, const WzGeTolerance& tol) const
{
    return nurbImpl().intersectWithCurve(curve, points, overlaps, tol);
}
