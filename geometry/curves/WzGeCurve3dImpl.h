#pragma once
// Implementation base of every 3D curve. Each operation either fails with the
// not-implemented error or is a general algorithm built on a few primitives that
// a concrete curve provides (interval, point evaluation, start and end points,
// parameter of a point): sampling, length, closest point and point tests.

#include "geometry/base/WzGeEntity3dImpl.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"

#include <vector>

class WzGeCurve3d;
class WzGeExtents3d;
class WzGePointOnCurve3d;
class WzGePlane;
class WzGeLine3d;
class WzGeBoundBlock3d;
class WzGeEntity3d;

// Limits of every curve sampler, so that an approximation of 0 or a huge curve
// never yields millions of points.
//
// The adaptive sampler never asks for a chord deviation finer than this
// fraction of the curve's size (the diagonal of the box around a few probe
// points of the sampled range) ...
constexpr double kWzGeSampleRelativeFloor = 1e-8;
// ... nor finer than this absolute value (an approximation of 0 means this).
constexpr double kWzGeSampleAbsoluteFloor = 1e-15;
// Depth of the halving: at most 2^16 spans per sampled range.
constexpr int kWzGeMaxSampleDepth = 16;
// So one sampling yields at most this many points; count sampling refuses more.
constexpr unsigned kWzGeMaxSamplesPerCurve = (1u << kWzGeMaxSampleDepth) + 1u;

class WzGeCurve3dImpl : public WzGeEntity3dImpl
{
public:
    WzGeCurve3dImpl() = default;
    WzGeCurve3dImpl(const WzGeCurve3dImpl&) = default;
    WzGeCurve3dImpl& operator=(const WzGeCurve3dImpl&) = default;
    ~WzGeCurve3dImpl() override = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const override;

    virtual void getInterval(WzGeInterval& interval, WzGePoint3d& start, WzGePoint3d& end) const;
    virtual void getInterval(WzGeInterval& interval) const;
    virtual WzGeCurve3dImpl& reverseParam();
    virtual bool setInterval(const WzGeInterval& interval);
    virtual WzGeCurve3dImpl& setInterval();

    virtual double distanceTo(const WzGeCurve3d& curve, const WzGeTolerance& tol) const;
    virtual double distanceTo(const WzGePoint3d& point, const WzGeTolerance& tol) const;
    virtual WzGePoint3d closestPointTo(const WzGeCurve3d& curve, WzGePoint3d& pointOnOther,
                                       const WzGeTolerance& tol) const;
    virtual WzGePoint3d closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const;
    virtual void getClosestPointTo(const WzGeCurve3d& curve, WzGePointOnCurve3d& onThis,
                                   WzGePointOnCurve3d& onOther, const WzGeTolerance& tol) const;
    virtual void getClosestPointTo(const WzGePoint3d& point, WzGePointOnCurve3d& onThis,
                                   const WzGeTolerance& tol) const;
    virtual WzGePoint3d projClosestPointTo(const WzGeCurve3d& curve, const WzGeVector3d& direction,
                                           WzGePoint3d& pointOnOther, const WzGeTolerance& tol) const;
    virtual WzGePoint3d projClosestPointTo(const WzGePoint3d& point, const WzGeVector3d& direction,
                                           const WzGeTolerance& tol) const;
    virtual void getProjClosestPointTo(const WzGeCurve3d& curve, const WzGeVector3d& direction,
                                       WzGePointOnCurve3d& onThis, WzGePointOnCurve3d& onOther,
                                       const WzGeTolerance& tol) const;
    virtual void getProjClosestPointTo(const WzGePoint3d& point, const WzGeVector3d& direction,
                                       WzGePointOnCurve3d& onThis, const WzGeTolerance& tol) const;
    virtual bool getNormalPoint(const WzGePoint3d& point, WzGePointOnCurve3d& onThis,
                                const WzGeTolerance& tol) const;

    virtual WzGeBoundBlock3d boundBlock(const WzGeInterval& range) const;
    virtual WzGeBoundBlock3d boundBlock() const;
    virtual WzGeBoundBlock3d orthoBoundBlock(const WzGeInterval& range) const;
    virtual WzGeBoundBlock3d orthoBoundBlock() const;
    // New entities owned by the caller.
    virtual WzGeEntity3d* project(const WzGePlane& plane, const WzGeVector3d& direction,
                                  const WzGeTolerance& tol) const;
    virtual WzGeEntity3d* orthoProject(const WzGePlane& plane, const WzGeTolerance& tol) const;

    virtual bool isOn(double param, const WzGeTolerance& tol) const;
    virtual bool isOn(const WzGePoint3d& point, double& param, const WzGeTolerance& tol) const;
    virtual double paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const;
    // The curve offset by `distance` in the plane of the normal, trimmed where
    // it meets itself; the pieces are appended as new curves owned by the caller.
    virtual void getTrimmedOffset(double distance, const WzGeVector3d& planeNormal,
                                  WzArray<WzGeCurve3d*>& offsetCurves, const WzGeTolerance& tol) const;

    virtual bool isClosed(const WzGeTolerance& tol) const;
    virtual bool isPlanar(WzGePlane& plane, const WzGeTolerance& tol) const;
    virtual bool isLinear(WzGeLine3d& line, const WzGeTolerance& tol) const;
    virtual bool isCoplanarWith(const WzGeCurve3d& curve, WzGePlane& plane,
                                const WzGeTolerance& tol) const;
    virtual bool isPeriodic(double& period) const;

    virtual double length(const WzGeTolerance& tol) const;
    virtual double lengthBetween(double from, double to, const WzGeTolerance& tol) const;
    virtual double paramAtLength(double datum, double length, bool positiveDirection,
                                 double tol) const;
    virtual bool area(double start, double end, double& value, const WzGeTolerance& tol) const;

    virtual bool isDegenerate(WzGeEntity3d*& entity, const WzGeTolerance& tol) const;
    virtual bool isDegenerate(WzGeEntityKind& kind, const WzGeTolerance& tol) const;
    // Pieces are new curves owned by the caller (null where there is none).
    virtual void getSplitCurves(double param, WzGeCurve3d*& piece1, WzGeCurve3d*& piece2) const;
    // The simple curves the curve is made of, appended as new curves owned by
    // the caller; false when it is not made of others.
    virtual bool explode(WzArray<WzGeCurve3d*>& pieces) const;
    // Refines an approximate closest point (`approx`, bound to this curve) by a
    // local search near it.
    virtual void getLocalClosestPoints(const WzGePoint3d& point, WzGePointOnCurve3d& approx,
                                       const WzGeTolerance& tol) const;
    // The same for two curves, from approximate points on each.
    virtual void getLocalClosestPoints(const WzGeCurve3d& curve, WzGePointOnCurve3d& approxOnThis,
                                       WzGePointOnCurve3d& approxOnOther, const WzGeTolerance& tol) const;

    virtual bool hasStartPoint(WzGePoint3d& point) const;
    virtual bool hasEndPoint(WzGePoint3d& point) const;
    // The point at the parameter; `derivatives` receives `count` derivative
    // vectors, the first derivative first.
    virtual WzGePoint3d evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const;
    virtual WzGePoint3d evalPoint(double param) const;

    // Over the given interval, or the curve's own when null; an unbounded one
    // empties the outputs.
    virtual void getSamplePoints(const WzGeInterval* range, double approximation,
                                 WzArray<WzGePoint3d>& points, WzArray<double>* params) const;
    virtual void getSamplePoints(double from, double to, double approximation,
                                 WzArray<WzGePoint3d>& points, WzArray<double>* params) const;
    virtual void getSamplePoints(int count, WzArray<WzGePoint3d>& points,
                                 WzArray<double>& params) const;
    virtual void getSamplePoints(int count, WzArray<WzGePoint3d>& points) const;
    virtual void getSamplePoints(int count, WzArray<WzGePoint3d>& points, WzArray<double>* params) const;
    // False (nothing appended) when the interval is not bounded on both sides.
    virtual bool appendSamplePoints(const WzGeInterval* range, double approximation,
                                    WzArray<WzGePoint3d>& points, WzArray<double>* params) const;
    virtual void appendSamplePoints(int count, WzArray<WzGePoint3d>& points,
                                    WzArray<double>* params) const;
    // Adaptive chord-flatness subdivision from `from` to `to`, both ends included.
    virtual void appendSamplePoints(double from, double to, double approximation,
                                    WzArray<WzGePoint3d>& points, WzArray<double>* params) const;
    // The box of the points appendSamplePoints(from, to, approximation) gives;
    // false, leaving the box untouched, when it gives none or one that is not
    // finite.
    virtual bool sampleExtents(double from, double to, double approximation, WzGeExtents3d& extents) const;

    virtual bool intersectWith(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points,
                               WzArray<double>& paramsOnThis, WzArray<double>& paramsOnOther,
                               WzArray<WzGeInterval>& overlapsOnThis,
                               WzArray<WzGeInterval>& overlapsOnOther,
                               const WzGeTolerance& tol) const;

protected:
    // The curve's interval in a fresh query interval (tolerance 1e-12).
    WzGeInterval queryInterval() const;
    // Parameter of the point of the curve nearest `point` over the bounded interval
    // [lower, upper]: the nearest few local minima of coarse samples, each refined on
    // the exact curve (evalPoint with two derivatives) until it moves by less than
    // the tolerance's point value, the nearest kept and compared with both ends.
    // `extra` adds candidates (a spline's short spans, which samples can step over).
    double refinedClosestParam(const WzGePoint3d& point, double lower, double upper,
                               const WzGeTolerance& tol, const std::vector<double>* extra = nullptr) const;

    // The box of the adaptive subdivision's points, as sampleExtents, made
    // without sampling the pieces that boundOver shows to lie inside the box
    // of the points so far.
    bool adaptiveSampleExtents(double from, double to, double approximation, WzGeExtents3d& extents) const;
    // A box that holds the curve from parameter a to b (a < b), whose points
    // there are pa and pb, and every point sampled between them, rounding
    // included; false where the curve has none to offer.
    virtual bool boundOver(double a, const WzGePoint3d& pa, double b, const WzGePoint3d& pb, WzGePoint3d& lo,
                           WzGePoint3d& hi) const;

private:
    struct SampleSink;
    void sampleAdaptive(double from, double to, double approximation, SampleSink& sink) const;
    bool pieceInsideBox(double a, const WzGePoint3d& pa, double b, const WzGePoint3d& pb,
                        const SampleSink& sink) const;
    void subdivide(double a, const WzGePoint3d& pa, double b, const WzGePoint3d& pb, double eps,
                   int depth, SampleSink& sink) const;
};

// Chord deviation the adaptive samplers use for a requested approximation over a
// range whose probe points span `size`: never below the absolute floor or the
// floor relative to the size.
double wzGeSampleDeviation(double approximation, double size);
