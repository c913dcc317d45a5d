#pragma once
// Implementation of the 3D NURBS curve (also the storage of the 2D one, with
// dimension 2). The definition (degree, knots, control points, weights) lives in
// a SISL curve; fit data (points to interpolate, end tangents, tolerance and the
// rule for fit parameters) may coexist with it, the definition then being a cache
// rebuilt from the fit data on demand. Public, reached through
// WzGeNurbCurve3d::nurbImpl(): the spline entity keeps its fit data and knot
// rule in it.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/nurbs/WzGeSplineEnt3dImpl.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"
#include "geometry/nurbs/sisl/WzSislBridge.h"

class WzGeMatrix3d;
class WzGeEllipArc3dImpl;

// How fit parameters are chosen for interpolation.
enum KnotParameterization : std::int32_t
{
    kChordLength = 0,
    kSqrtChordLength = 1,
    kUniformKnots = 2,
    kCustomParameterization = 15,
    kNotDefinedKnotParam = 16,
};
constexpr std::int32_t ChordLength = 0;
constexpr std::int32_t SqrtChordLength = 1;
constexpr std::int32_t UniformKnots = 2;
constexpr std::int32_t CustomKnots = 15;
constexpr std::int32_t NoKnotParameterization = 16;

// Fit data of one piece of a curve whose fit data was derived piecewise.
struct FitDataSegment
{
    WzArray<WzGePoint3d> fitPoints;
    WzGeVector3d startTangent;
    WzGeVector3d endTangent;
    WzGeTolerance fitTolerance{1e-10, 1e-10};
    bool tangentsGiven = false;
    WzGeKnotVector knots{1e-9};
};

// Every member of a NURBS curve as it is held, for records that must give the
// curve back to the last bit: the definition's arrays as the curve keeps them
// (homogeneous coefficients too when rational), no fitting on the way back.
struct WzGeNurbHeldState
{
    std::int32_t dimension = 3;
    bool hasDefinition = false;
    std::int32_t order = 0;
    std::int32_t numControlPoints = 0;
    std::int32_t definitionDimension = 3;
    bool rational = false;
    std::vector<double> knots;
    std::vector<double> coefficients;
    std::vector<double> homogeneous;
    WzGeKnotVector knotCache{1e-9};
    WzGeInterval interval{1e-12};
    WzArray<WzGePoint3d> fitPoints;
    WzGeVector3d startTangent;
    WzGeVector3d endTangent;
    WzGeTolerance fitTolerance{1e-10, 1e-10};
    bool periodic = false;
    bool startTangentDefined = false;
    bool endTangentDefined = false;
    std::int32_t knotParameterization = 0;
    std::uint8_t evalMode = 0;
    bool degreeOnly = false;
    std::int32_t storedDegree = 0;
    std::vector<FitDataSegment> fitSegments;
};

class WzGe_NurbCurve3dImpl : public WzGeSplineEnt3dImpl
{
    WZ_GE_POOLED_IMPL(WzGe_NurbCurve3dImpl)
public:
    explicit WzGe_NurbCurve3dImpl(int dimension = 3);
    WzGe_NurbCurve3dImpl(const WzGe_NurbCurve3dImpl& source);
    // Straight line from the curve's start point to its end point over its interval.
    WzGe_NurbCurve3dImpl(int dimension, const WzGeCurve3dImpl& lineSegment);
    // The arc as a rational quadratic with at least `minSegments` pieces; its
    // parameter is the arc's angle.
    WzGe_NurbCurve3dImpl(int dimension, const WzGeEllipArc3dImpl& arc, int minSegments);
    WzGe_NurbCurve3dImpl(int dimension, int degree, const WzGeKnotVector& knots,
                         const WzArray<WzGePoint3d>& controlPoints, bool periodic);
    WzGe_NurbCurve3dImpl(int dimension, int degree, const WzGeKnotVector& knots,
                         const WzArray<WzGePoint3d>& controlPoints, const WzArray<double>& weights,
                         bool periodic);
    WzGe_NurbCurve3dImpl(int dimension, int degree, const WzGeKnotVector& knots,
                         const WzGePoint3d* controlPoints, int numControlPoints,
                         const double* weights, int numWeights, bool periodic);
    WzGe_NurbCurve3dImpl(int dimension, const WzArray<WzGePoint3d>& fitPoints,
                         const WzGeVector3d& startTangent, const WzGeVector3d& endTangent,
                         bool startTangentDefined, bool endTangentDefined,
                         std::int32_t knotParameterization, const WzGeTolerance& fitTolerance);
    ~WzGe_NurbCurve3dImpl() override;
    WzGe_NurbCurve3dImpl& operator=(const WzGe_NurbCurve3dImpl& source);

    // Elliptical arc of centre c, axes (unit vectors) and radii from angle a0 to a1,
    // as a rational quadratic whose parameter is the arc's angle.
    void fromArcHelper(const WzGePoint3d& centre, const WzGeVector3d& majorAxis,
                       const WzGeVector3d& minorAxis, double majorRadius, double minorRadius,
                       double startAngle, double endAngle, int minSegments);

    // --- entity ------------------------------------------------------------
    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    WzGeEntity3dImpl& transformBy(const WzGeMatrix3d& matrix) override;

    // --- curve -------------------------------------------------------------
    void getInterval(WzGeInterval& interval, WzGePoint3d& start, WzGePoint3d& end) const override;
    void getInterval(WzGeInterval& interval) const override;
    WzGeCurve3dImpl& reverseParam() override;
    bool setInterval(const WzGeInterval& interval) override;
    bool isOn(double param, const WzGeTolerance& tol) const override;
    double paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    bool isClosed(const WzGeTolerance& tol) const override;
    bool isPeriodic(double& period) const override;
    double lengthBetween(double from, double to, const WzGeTolerance& tol) const override;
    bool isDegenerate(WzGeEntityKind& kind, const WzGeTolerance& tol) const override;
    // A new WzGePosition3d at the first control point, owned by the caller, when the
    // curve is degenerate.
    bool isDegenerate(WzGeEntity3d*& entity, const WzGeTolerance& tol) const override;
    bool isLinear(WzGeLine3d& line, const WzGeTolerance& tol) const override;
    bool isPlanar(WzGePlane& plane, const WzGeTolerance& tol) const override;
    using WzGeCurve3dImpl::orthoBoundBlock;
    WzGeBoundBlock3d orthoBoundBlock() const override;
    bool hasStartPoint(WzGePoint3d& point) const override;
    bool hasEndPoint(WzGePoint3d& point) const override;
    WzGePoint3d evalPoint(double param, int numDerivs, WzArray<WzGeVector3d>& derivs) const override;
    WzGePoint3d evalPoint(double param) const override;
    void appendSamplePoints(double from, double to, double approx, WzArray<WzGePoint3d>& points,
                            WzArray<double>* params) const override;
    bool sampleExtents(double from, double to, double approx, WzGeExtents3d& extents) const override;
    // Splits at the parameter into two new curves owned by the caller (either may be
    // null).
    void getSplitCurves(double param, WzGe_NurbCurve3dImpl*& first,
                        WzGe_NurbCurve3dImpl*& second) const;
    // The same as new public NURBS curves.
    void getSplitCurves(double param, WzGeCurve3d*& piece1, WzGeCurve3d*& piece2) const override;
    bool intersectWith(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnThis,
                       WzArray<double>& paramsOnOther, WzArray<WzGeInterval>& overlapsOnThis,
                       WzArray<WzGeInterval>& overlapsOnOther, const WzGeTolerance& tol) const override;
    // Points and overlap intervals in this curve's parameters (both arrays
    // emptied first) with a circular or elliptical arc, a segment or a NURBS
    // curve; false for other kinds and when nothing was found. A failure of the
    // intersection reports 144 and gives nothing.
    bool intersectWithCurve(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points,
                            WzArray<WzGeInterval>& overlaps, const WzGeTolerance& tol) const;

    // --- spline ------------------------------------------------------------
    bool isRational() const override;
    int degree() const override;
    int order() const override;
    int numKnots() const override;
    const WzGeKnotVector& knots() const override;
    int numControlPoints() const override;
    double startParam() const override;
    double endParam() const override;
    WzGePoint3d startPoint() const override;
    WzGePoint3d endPoint() const override;
    bool hasFitData() const override;
    double knotAt(int index) const override;
    WzGeSplineEnt3dImpl& setKnotAt(int index, double value) override;
    WzGePoint3d controlPointAt(int index) const override;
    WzGeSplineEnt3dImpl& setControlPointAt(int index, const WzGePoint3d& point) override;

    // --- NURBS: definition ---------------------------------------------------
    void set(int degree, const WzGeKnotVector& knots, const WzArray<WzGePoint3d>& controlPoints,
             const WzArray<double>& weights, bool periodic);
    void set(int degree, const WzArray<WzGePoint3d>& controlPoints, const WzGeKnotVector& knots,
             const WzArray<double>& weights, const WzArray<WzGePoint3d>& fitPoints,
             const WzGeVector3d& startTangent, const WzGeVector3d& endTangent,
             bool startTangentDefined, bool endTangentDefined, bool periodic,
             const WzGeTolerance& fitTolerance);
    void getDefinitionData(int& degree, bool& rational, bool& periodic, WzGeKnotVector& knots,
                           WzArray<WzGePoint3d>& controlPoints, WzArray<double>& weights) const;
    int numWeights() const;
    double weightAt(int index) const;
    std::uint8_t evalMode() const { return m_evalModeFlag; }
    WzGe_NurbCurve3dImpl& setEvalMode(std::uint8_t mode);
    bool getParamsOfC1Discontinuity(WzArray<double>& params, const WzGeTolerance& tol) const;
    bool getParamsOfG1Discontinuity(WzArray<double>& params, const WzGeTolerance& tol) const;
    int dimension() const { return m_dimension; }

    // --- NURBS: fit data ----------------------------------------------------
    int numFitPoints() const;
    bool getFitKnotParameterization(std::int32_t& value) const;
    bool getFitPointAt(int index, WzGePoint3d& point) const;
    bool getFitTolerance(WzGeTolerance& tol) const;
    bool getFitTangents(WzGeVector3d& start, WzGeVector3d& end, bool& startDefined,
                        bool& endDefined) const;
    bool getFitTangents(WzGeVector3d& start, WzGeVector3d& end) const;
    bool getFitData(WzArray<WzGePoint3d>& fitPoints, WzGeTolerance& tol, bool& tangentsExist,
                    WzGeVector3d& start, WzGeVector3d& end, std::int32_t& knotParam) const;
    bool getFitData(WzArray<WzGePoint3d>& fitPoints, WzGeTolerance& tol, bool& tangentsExist,
                    WzGeVector3d& start, WzGeVector3d& end) const;
    bool setFitPointAt(int index, const WzGePoint3d& point);
    bool addFitPointAt(int index, const WzGePoint3d& point);
    bool deleteFitPointAt(int index);
    bool setFitTolerance(const WzGeTolerance& tol);
    bool setFitKnotParameterization(std::int32_t value);
    bool setFitTangents(const WzGeVector3d& start, const WzGeVector3d& end, bool startDefined,
                        bool endDefined);
    bool setFitTangents(const WzGeVector3d& start, const WzGeVector3d& end);
    WzGe_NurbCurve3dImpl& setFitData(const WzArray<WzGePoint3d>& fitPoints,
                                     const WzGeVector3d& startTangent,
                                     const WzGeVector3d& endTangent, const WzGeTolerance& tol);
    WzGe_NurbCurve3dImpl& setFitData(const WzArray<WzGePoint3d>& fitPoints,
                                     const WzGeVector3d& startTangent,
                                     const WzGeVector3d& endTangent, std::int32_t knotParam,
                                     const WzGeTolerance& tol);
    WzGe_NurbCurve3dImpl& setFitData(int degree, const WzArray<WzGePoint3d>& fitPoints,
                                     const WzGeTolerance& tol);
    WzGe_NurbCurve3dImpl& setFitData(const WzGeKnotVector& knots,
                                     const WzArray<WzGePoint3d>& fitPoints,
                                     const WzGeVector3d& startTangent,
                                     const WzGeVector3d& endTangent, const WzGeTolerance& tol,
                                     bool periodic);
    bool dropFitData();
    bool deriveFitData(std::int32_t knotParam);

    // --- NURBS: editing -----------------------------------------------------
    bool addControlPointAt(double knot, const WzGePoint3d& point, double weight);
    bool deleteControlPointAt(int index);
    WzGe_NurbCurve3dImpl& addKnot(double param);
    WzGe_NurbCurve3dImpl& insertKnot(double param);
    WzGe_NurbCurve3dImpl& setWeightAt(int index, double weight);
    WzGe_NurbCurve3dImpl& joinAtEnd(const WzGe_NurbCurve3dImpl& other);
    WzGe_NurbCurve3dImpl& trimByParams(double newStart, double newEnd);
    WzGe_NurbCurve3dImpl& makeRational(double weight);
    WzGe_NurbCurve3dImpl& makeClosed();
    WzGe_NurbCurve3dImpl& makePeriodic();
    WzGe_NurbCurve3dImpl& makeNonPeriodic();
    WzGe_NurbCurve3dImpl& makeOpen();
    WzGe_NurbCurve3dImpl& elevateDegree(int increase);
    void convertToPeriodic();

    // --- helpers shared with the 2D curve ------------------------------------
    // Builds the definition from fit data when it is missing.
    void ensureDefinition() const;
    const SISLCurve* sislCurve() const { return m_curve.get(); }
    double normalizeParam(double x) const;
    WzGeVector3d evalFirstDerivative(double x) const;
    // Full copy including fit data (the assignment of the public class).
    void assignFrom(const WzGe_NurbCurve3dImpl& other, bool withFitData);
    WzGeNurbHeldState heldState() const;
    // False, the curve unchanged, when the definition is not a valid one.
    bool setHeldState(const WzGeNurbHeldState& held);

private:
    friend class WzGe_NurbCurve2dImpl;

    void resetDefinition();
    void setDefinition(int degree, const double* knots, int numKnots, double knotTol,
                       const WzGePoint3d* controlPoints, int numControlPoints,
                       const double* weights, bool periodic, bool dropFit);
    bool checkSetCounts(int numControlPoints, int numKnots, int degree, int numWeights,
                        bool periodic) const;
    void setFitPointsUnique(const WzArray<WzGePoint3d>& points);
    void interpolateFitData();
    void interpolatePiecewise();
    void interpolatePeriodic();
    void smoothFitData();
    bool fitParameters(WzGeKnotVector& knots) const;
    WzGePoint3d evaluateAt(double x, int hint) const;
    bool isClosedOrPeriodic(const WzGeTolerance& tol) const;
    double controlPolygonExtent() const;
    // The range and approximation the samplers use for a request, and
    // whether the curve is no more than a point; false when nothing is sampled.
    bool samplingOf(double& from, double& to, double& approx, bool& degenerate) const;
    // The first control point, and whether it lies where the flatness tests
    // lose their digits.
    bool farFromOrigin(WzGePoint3d& p0) const;
    // A copy without fit data, moved by -p0.
    WzGe_NurbCurve3dImpl movedToOrigin(const WzGePoint3d& p0) const;
    bool boundOver(double a, const WzGePoint3d& pa, double b, const WzGePoint3d& pb, WzGePoint3d& lo,
                   WzGePoint3d& hi) const override;
    bool sislRange(double& start, double& end) const;
    WzGePoint3d pointFromCoefficients(int index) const;
    void replaceCurve(WzSisl::CurvePtr curve);

    mutable WzSisl::CurvePtr m_curve;
    std::int32_t m_dimension = 3;
    WzGeInterval m_interval{1e-12};
    mutable WzGeKnotVector m_knotCache{1e-9};
    WzArray<WzGePoint3d> m_fitPoints;
    WzGeVector3d m_startTangent;
    WzGeVector3d m_endTangent;
    WzGeTolerance m_fitTolerance{1e-10, 1e-10};
    mutable bool m_periodic = false;
    bool m_startTangentDefined = false;
    bool m_endTangentDefined = false;
    mutable std::int32_t m_knotParameterization = 0;
    std::uint8_t m_evalModeFlag = 0;
    mutable bool m_degreeOnly = false;
    std::int32_t m_storedDegree = 0;
    std::vector<FitDataSegment> m_fitSegments;
};
