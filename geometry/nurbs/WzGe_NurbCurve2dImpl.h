/*
 * Declares a 2D curve that keeps no geometry of its own: its one data member is an owning pointer
 * to a 3D curve. Overrides serve callers that hold a base pointer, while the NURBS-specific
 * methods need this type. Methods that edit return either a bool with the outcome or the curve
 * itself for chaining.
 */
#pragma once
// Implementation of the 2D NURBS curve: a 3D NURBS implementation of dimension 2
// holds the definition and fit data; 2D points enter as (x, y, 0) and leave with
// z dropped.

#include <cstdint>

#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/nurbs/WzGeSplineEnt2dImpl.h"
#include "geometry/base/WzGeVector2d.h"
#include "runtime/objects/WzArray.h"

// A forward declaration is enough because only a pointer and references to the 3D curve appear
// here. The destructor is defined in the source file, where the type is complete.
class WzGe_NurbCurve3dImpl;
class WzGeKnotVector;
class WzGeLinearEnt2d;

// Invariant: m_curve3d points to a live 3D curve from construction to destruction. The methods
// dereference it without a test.
class WzGe_NurbCurve2dImpl : public WzGeSplineEnt2dImpl
{
    WZ_GE_POOLED_IMPL(WzGe_NurbCurve2dImpl)
public:
    // Creates the 3D curve but gives it no definition; set or setFitData has to supply one.
    WzGe_NurbCurve2dImpl();
    WzGe_NurbCurve2dImpl(const WzGe_NurbCurve2dImpl& source);
    // Control points and weights are parallel arrays; an empty weight array means that none are
    // given.
    WzGe_NurbCurve2dImpl(int degree, const WzGeKnotVector& knots,
                         const WzArray<WzGePoint2d>& controlPoints, const WzArray<double>& weights,
                         bool periodic);
    WzGe_NurbCurve2dImpl(int degree, const WzGeKnotVector& knots,
                         const WzArray<WzGePoint2d>& controlPoints, bool periodic);
    // Deletes the owned 3D curve, which ends the validity of any reference obtained through
    // curve3d.
    ~WzGe_NurbCurve2dImpl() override;
    WzGe_NurbCurve2dImpl& operator=(const WzGe_NurbCurve2dImpl& source);

    // --- entity and curve ----------------------------------------------------
    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    // Returns a new, independent curve that the caller owns.
    WzGeEntity2dImpl* copy() const override;
    // Changes this curve in place and returns it; use copy first if the original is still needed.
    WzGeEntity2dImpl& transformBy(const WzGeMatrix2d& m) override;
    void getInterval(WzGeInterval& interval, WzGePoint2d& start, WzGePoint2d& end) const override;
    void getInterval(WzGeInterval& interval) const override;
    WzGeCurve2dImpl& reverseParam() override;
    bool setInterval(const WzGeInterval& interval) override;
    double paramOf(const WzGePoint2d& point, const WzGeTolerance& tol) const override;
    bool isClosed(const WzGeTolerance& tol) const override;
    bool isPeriodic(double& period) const override;
    double lengthBetween(double from, double to, const WzGeTolerance& tol) const override;
    // The point is assigned even when the result is false, and the same goes for hasEndPoint.
    bool hasStartPoint(WzGePoint2d& point) const override;
    bool hasEndPoint(WzGePoint2d& point) const override;
    // The length of derivs after the call tells how many derivatives were actually delivered.
    WzGePoint2d evalPoint(double param, int numDerivs, WzArray<WzGeVector2d>& derivs) const override;
    WzGePoint2d evalPoint(double param) const override;
    // Existing entries in points are kept and the samples go behind them. Pass null for params
    // when the parameters are not needed.
    void appendSamplePoints(double from, double to, double approx, WzArray<WzGePoint2d>& points,
                            WzArray<double>* params) const override;
    // Signed area between the curve and its chord, through SISL; a sampled polygon
    // when SISL fails. False with no definition.
    bool area(double from, double to, double& value, const WzGeTolerance& tol) const override;
    // Two new curves owned by the caller (either may be null).
    void getSplitCurves(double param, WzGe_NurbCurve2dImpl*& first, WzGe_NurbCurve2dImpl*& second) const;
    // The same as new public NURBS curves.
    void getSplitCurves(double param, WzGeCurve2d*& piece1, WzGeCurve2d*& piece2) const override;
    // The line through the 3D curve's answer (set also when the answer is false).
    bool isLinear(WzGeLine2d& line, const WzGeTolerance& tol) const override;

    // --- spline ----------------------------------------------------------------
    bool isRational() const override;
    int degree() const override;
    int order() const override;
    int numKnots() const override;
    // Refers to the knots as the 3D curve supplies them; copy the vector if it has to survive an
    // edit.
    const WzGeKnotVector& knots() const override;
    int numControlPoints() const override;
    double startParam() const override;
    double endParam() const override;
    WzGePoint2d startPoint() const override;
    WzGePoint2d endPoint() const override;
    bool hasFitData() const override;
    double knotAt(int index) const override;
    // Returns the spline base type, so NURBS-specific calls cannot follow it in a chain.
    WzGeSplineEnt2dImpl& setKnotAt(int index, double value) override;
    WzGePoint2d controlPointAt(int index) const override;
    WzGeSplineEnt2dImpl& setControlPointAt(int index, const WzGePoint2d& point) override;

    // --- NURBS -----------------------------------------------------------------
    int numFitPoints() const;
    // On false the point keeps its previous value.
    bool getFitPointAt(int index, WzGePoint2d& point) const;
    bool getFitTolerance(WzGeTolerance& tol) const;
    // Both vectors are assigned whatever the result is, so test it before using them.
    bool getFitTangents(WzGeVector2d& start, WzGeVector2d& end) const;
    // Both forms are not available in 2D (not-implemented failure; false).
    bool getFitData(WzArray<WzGePoint2d>& fitPoints, WzGeTolerance& tol, bool& tangentsExist,
                    WzGeVector2d& start, WzGeVector2d& end) const;
    bool getFitData(WzArray<WzGePoint2d>& fitPoints, WzGeTolerance& tol, bool& tangentsExist,
                    WzGeVector2d& start, WzGeVector2d& end, std::int32_t& knotParam) const;
    // Reports not implemented and returns false without writing value, although the matching
    // setter does reach the 3D curve.
    bool getFitKnotParameterization(std::int32_t& value) const;
    // Gives the complete definition in the form that set accepts, except for the rational flag,
    // which set does not take. The split code uses this pair to rebuild pieces in 2D.
    void getDefinitionData(int& degree, bool& rational, bool& periodic, WzGeKnotVector& knots,
                           WzArray<WzGePoint2d>& controlPoints, WzArray<double>& weights) const;
    int numWeights() const;
    double weightAt(int index) const;
    // Not available in 2D: reports the failure and returns 0, so a 0 from here says nothing about
    // the curve.
    std::uint8_t evalMode() const;
    bool setFitPointAt(int index, const WzGePoint2d& point);
    bool addFitPointAt(int index, const WzGePoint2d& point);
    // Not available in 2D: reports the failure, returns false and adds nothing.
    bool addControlPointAt(double knot, const WzGePoint2d& point, double weight);
    bool deleteControlPointAt(int index);
    bool deleteFitPointAt(int index);
    bool setFitKnotParameterization(std::int32_t value);
    bool setFitTolerance(const WzGeTolerance& tol);
    bool setFitTangents(const WzGeVector2d& start, const WzGeVector2d& end);
    // The only form of setFitData that changes a 2D curve. The tangents are vectors, so they are
    // lifted with z = 0 like the points.
    WzGe_NurbCurve2dImpl& setFitData(const WzArray<WzGePoint2d>& fitPoints,
                                     const WzGeVector2d& startTangent,
                                     const WzGeVector2d& endTangent, const WzGeTolerance& tol);
    // The other three forms are not available in 2D (not-implemented failure;
    // the curve is left as it was).
    WzGe_NurbCurve2dImpl& setFitData(const WzArray<WzGePoint2d>& fitPoints,
                                     const WzGeVector2d& startTangent,
                                     const WzGeVector2d& endTangent, std::int32_t knotParam,
                                     const WzGeTolerance& tol);
    WzGe_NurbCurve2dImpl& setFitData(int degree, const WzArray<WzGePoint2d>& fitPoints,
                                     const WzGeTolerance& tol);
    WzGe_NurbCurve2dImpl& setFitData(const WzGeKnotVector& knots,
                                     const WzArray<WzGePoint2d>& fitPoints,
                                     const WzGeVector2d& startTangent,
                                     const WzGeVector2d& endTangent, const WzGeTolerance& tol,
                                     bool periodic);
    bool dropFitData();
    WzGe_NurbCurve2dImpl& addKnot(double param);
    WzGe_NurbCurve2dImpl& insertKnot(double param);
    WzGe_NurbCurve2dImpl& setWeightAt(int index, double weight);
    WzGe_NurbCurve2dImpl& setEvalMode(std::uint8_t mode);
    // Extends this curve with the other one, which is not modified.
    WzGe_NurbCurve2dImpl& joinAtEnd(const WzGe_NurbCurve2dImpl& other);
    WzGe_NurbCurve2dImpl& trimByParams(double newStart, double newEnd);
    WzGe_NurbCurve2dImpl& makeRational(double weight);
    WzGe_NurbCurve2dImpl& makeClosed();
    // This method, makeNonPeriodic and makeOpen only report that they are not implemented. They
    // still return the curve, so a chain continues with it unchanged.
    WzGe_NurbCurve2dImpl& makePeriodic();
    WzGe_NurbCurve2dImpl& makeNonPeriodic();
    WzGe_NurbCurve2dImpl& makeOpen();
    WzGe_NurbCurve2dImpl& elevateDegree(int increase);
    // Intersections with the line through `point` along `direction`: the curve points
    // and, when asked, their parameters. True when there is at least one.
    bool intersectWithLine(const WzGePoint2d& point, const WzGeVector2d& direction,
                           WzArray<WzGePoint2d>& points, const WzGeTolerance& tol,
                           WzArray<double>* params) const;
    // Uses the entity's point and direction only, so a bounded segment is treated as an infinite
    // line.
    bool intersectWithLine(const WzGeLinearEnt2d& line, WzArray<WzGePoint2d>& points,
                           const WzGeTolerance& tol, WzArray<double>* params) const;

    // Replaces the definition of an existing curve; the object and its 3D curve stay the same.
    void set(int degree, const WzGeKnotVector& knots, const WzArray<WzGePoint2d>& controlPoints,
             const WzArray<double>& weights, bool periodic);
    // The five-argument set, then the fit points (as given) and both tangents.
    void set(int degree, const WzGeKnotVector& knots, const WzArray<WzGePoint2d>& controlPoints,
             const WzArray<double>& weights, bool periodic, const WzArray<WzGePoint2d>& fitPoints,
             const WzGeVector2d& startTangent, const WzGeVector2d& endTangent);

    // Read-only access to the 3D curve, valid while this object lives. Ownership stays here, so
    // the reference must not be used to delete it.
    const WzGe_NurbCurve3dImpl& curve3d() const { return *m_curve3d; }

private:
    // Owned and never shared: copying clones it, assignment copies into it and the destructor
    // deletes it. The constructors replace the null default at once.
    WzGe_NurbCurve3dImpl* m_curve3d = nullptr;
};
