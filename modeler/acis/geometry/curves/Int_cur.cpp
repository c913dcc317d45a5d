/*
 * Reads, writes and lazily rebuilds a 3D curve that is stored with two surfaces and a
 * parameter-space curve on each. The stored level decides the form: full keeps a spline
 * approximation, summary keeps only parameter values, and the remaining case keeps just a range
 * and closure. For a summary, approximationCurve or an old-format writeTo calls
 * computeFromSummary, which lifts an iso-parametric pcurve to a surface iso curve or else composes
 * pcurve and surface into an exact curve. The approximation and the surfaces are raw pointers
 * paired with ownership flags, so they should be replaced through the setters. Reading and writing
 * follow one order: data version, level, body, surfaces, pcurves, tail.
 */
#include "modeler/acis/geometry/curves/Int_cur.h"

#include <cmath>

#include "geometry/base/WzGeTolerance.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/surfaces/WzGeSurfaceCurve2dTo3d.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisText.h"
#include "modeler/acis/geometry/curves/AcisCurveReversal.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"
#include "runtime/errors/WzError.h"

namespace ACIS
{
namespace
{
// Moves t into [lo, hi] by whole periods (floor arithmetic: one step for
// any offset); nothing without a finite period above tolerance.
double wrapIntoRange(double t, double lo, double hi)
{
    // With the range 0 to 2, t = 5 gives ceil(3 / 2) = 2 periods, so 5 - 4 = 1, and t = -1 moves
    // up one period to 1. A value equal to either bound stays where it is. The negated comparison
    // also turns away a NaN period.
    const double period = hi - lo;
    if (!std::isfinite(period) || !(period > 1e-10) || !std::isfinite(t)) return t;
    if (t < lo) t += std::ceil((lo - t) / period) * period;
    else if (t > hi) t -= std::ceil((t - hi) / period) * period;
    return t;
}

// Replaces the knots by their negatives in reverse order and leaves points and weights alone: 0,
// 0, 1, 3, 3 becomes -3, -3, -1, 0, 0. Negating keeps the list ascending, and doing it twice gives
// the first list back.
void reverseKnotsNegated(WzGeNurbCurve3d& curve)
{
    int degree = 0;
    bool rational = false, periodic = false;
    WzGeKnotVector knots;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    curve.getDefinitionData(degree, rational, periodic, knots, points, weights);
    WzGeKnotVector reversed(knots.tolerance());
    for (int i = knots.length() - 1; i >= 0; --i) reversed.append(-knots[i]);
    curve.set(degree, reversed, points, weights, periodic);
}

// The piece of the curve after (keepAfter) or before the parameter;
// ABException 7 when there is none.
void keepPiece(WzGeNurbCurve3d& curve, double t, bool keepAfter)
{
    // The split hands over two heap curves. Both go into unique_ptrs before anything can throw, so
    // the piece not wanted is freed as well, and the kept one is copied into the curve before its
    // own pointer lets go.
    WzGeCurve3d* pFirst = nullptr;
    WzGeCurve3d* pSecond = nullptr;
    curve.getSplitCurves(t, pFirst, pSecond);
    std::unique_ptr<WzGeCurve3d> first(pFirst), second(pSecond);
    WzGeCurve3d* pKeep = keepAfter ? second.get() : first.get();
    if (!pKeep || pKeep->type() != kNurbCurve3d) throw ABException(kAbNoPiece);
    curve = static_cast<const WzGeNurbCurve3d&>(*pKeep);
}
} // namespace

// Starts with an empty approximation and two null-surface definitions instead of null pointers, so
// a new object can be written without a missing surface.
Int_cur::Int_cur(File* pFile)
    : SUBTYPE_OBJECT(pFile), m_pApproximation(new BS3_Curve()), m_pSurface1(new Null_surfaceDef(pFile)),
      m_pSurface2(new Null_surfaceDef(pFile)), m_discontinuities(pFile)
{
    m_approxLevel.setValue(kNone);
}

Int_cur::~Int_cur()
{
    deleteSurfaces();
    deleteApproximation();
}

// Each slot is deleted by its own flag, so one surface object may be owned through one slot only.
// Afterwards the pointers are null and the flags true, which makes a later setSurface1 or
// setSurface2 delete nothing.
void Int_cur::deleteSurfaces()
{
    if (m_ownsSurface1) delete m_pSurface1;
    if (m_ownsSurface2) delete m_pSurface2;
    m_pSurface1 = m_pSurface2 = nullptr;
    m_ownsSurface1 = m_ownsSurface2 = true;
}

// Leaves the ownership flag as it was; whoever installs the next curve must set it to match.
void Int_cur::deleteApproximation()
{
    if (m_ownsApproximation) delete m_pApproximation;
    m_pApproximation = nullptr;
}

void Int_cur::deleteExactCurve()
{
    m_pExactCurve.reset();
}

// Streams before kAcisV21500 carry no such number, so the caller's default stands for it.
void Int_cur::readCurveDataVersion(AUXStreamIn& in, std::int32_t defaultVersion)
{
    m_dataVersion = defaultVersion;
    if (since(in.version(), kAcisV21500)) in.readLong(m_dataVersion);
}

void Int_cur::writeCurveDataVersion(AUXStreamOut& out) const
{
    if (since(out.version(), kAcisV21500)) out.writeLong(m_dataVersion);
}

void Int_cur::resetApproximation(BS3_Curve** out)
{
    if (!out) throw ABException(kAbUnresolved);
    const bool owned = m_ownsApproximation;
    deleteApproximation();
    m_pApproximation = new BS3_Curve();
    m_ownsApproximation = owned;
    *out = m_pApproximation;
}

// Ownership follows the flag, and the level becomes full so that writeTo writes this curve. The
// parameter range and fit tolerance are not touched; setApproximationFrom is the one that updates
// them.
void Int_cur::setApproximation(BS3_Curve* pCurve, bool owned)
{
    if (!pCurve) throw ABException(kAbUnresolved);
    deleteApproximation();
    m_pApproximation = pCurve;
    m_ownsApproximation = owned;
    m_approxLevel.setValue(kFull);
}

// Copies the source, so the caller keeps its own curve. A tolerance within 1e-10 of zero is
// refused, and a negative one beyond that is accepted and stored with its sign. The level is left
// for the caller to set.
void Int_cur::setApproximationFrom(const WzGeNurbCurve3d* pSource, double fitTolerance)
{
    if (!pSource || std::fabs(fitTolerance) <= 1e-10) throw ABException(kAbUnresolved);
    if (m_ownsApproximation) delete m_pApproximation;
    m_pApproximation = new BS3_Curve(*pSource);
    m_ownsApproximation = true;
    m_fitTolerance = fitTolerance;
    if (!m_pApproximation->isNull())
        m_paramRange = WzGeInterval(m_pApproximation->startParam(), m_pApproximation->endParam(), 1e-12);
}

void Int_cur::setSurface1(SurfaceDef* pSurface, bool owned)
{
    // Passing the surface already held must not delete it; such a call only changes who owns it.
    if (m_ownsSurface1 && m_pSurface1 != pSurface) delete m_pSurface1;
    m_pSurface1 = pSurface;
    m_ownsSurface1 = owned;
}

void Int_cur::setSurface2(SurfaceDef* pSurface, bool owned)
{
    if (m_ownsSurface2 && m_pSurface2 != pSurface) delete m_pSurface2;
    m_pSurface2 = pSurface;
    m_ownsSurface2 = owned;
}

// Not const, because at the summary level the first call may build the curve. The result of
// computeFromSummary is not needed: it can succeed with only an exact curve, and then there is
// still no approximation and null is returned.
BS3_Curve* Int_cur::approximationCurve()
{
    if (m_approxLevel.value() == kSummary) computeFromSummary();
    return m_pApproximation && m_pApproximation->hasCurve() ? m_pApproximation : nullptr;
}

double Int_cur::paramOf(const WzGePoint3d& point)
{
    BS3_Curve* pCurve = approximationCurve();
    if (!pCurve) throw ABException(kAbUnresolved);
    return pCurve->paramOf(point);
}

// The length of the parameter range, given whether or not the curve is closed; 0.0 means there is
// no approximation to measure.
double Int_cur::period()
{
    BS3_Curve* pCurve = approximationCurve();
    return pCurve ? pCurve->paramLength() : 0.0;
}

AUXStreamIn& Int_cur::readFrom(AUXStreamIn& in)
{
    readCurveDataVersion(in, kAcisV21500);
    // Before kAcisV500 the stream holds no level and its body is in the full form.
    if (since(in.version(), kAcisV500)) in.readEnum(m_approxLevel);
    else m_approxLevel.setValue(kFull);
    // These three were derived from the previous data. A failure flag left set would stop
    // computeFromSummary from trying the new data.
    m_paramRange = WzGeInterval(1e-12);
    m_summaryFailed = false;
    deleteExactCurve();
    switch (m_approxLevel.value())
    {
    case kFull:
        // The pointer can be null after deleteApproximation, so a curve is made to read into.
        if (!m_pApproximation)
        {
            m_pApproximation = new BS3_Curve();
            m_ownsApproximation = true;
        }
        m_pApproximation->readFrom(in);
        in.readDouble(m_fitTolerance);
        // The full form stores no separate range; it comes from the curve's own ends. An empty
        // curve leaves the fresh range set above.
        if (m_pApproximation->hasCurve())
            m_paramRange = WzGeInterval(m_pApproximation->startParam(), m_pApproximation->endParam(), 1e-12);
        break;
    case kSummary:
        m_summary.readFrom(in);
        in.readDouble(m_fitTolerance);
        in.readEnum(m_closure);
        // A summary's first and last values serve as the range, so at least one value is needed.
        if (m_summary.count() >= 1)
            m_paramRange = WzGeInterval(m_summary.firstValue(), m_summary.lastValue(), 1e-12);
        break;
    default:
        in.readInterval(m_paramRange);
        in.readEnum(m_closure);
        break;
    }
    readSurfacesAndPcurves(in);
    return readTail(in);
}

AUXStreamIn& Int_cur::readSurfacesAndPcurves(AUXStreamIn& in)
{
    // The surfaces read replace those held, whoever owned them.
    setSurface1(readSurfaceDef(file(), in).release(), true);
    setSurface2(readSurfaceDef(file(), in).release(), true);
    m_pcurve1.readFrom(in);
    m_pcurve2.readFrom(in);
    return in;
}

// Each field is present only from the version that introduced it, and writeTail must use the same
// limits or what follows in the stream is read out of step. The long is set to zero first, so an
// older stream does not keep a value from an earlier read.
AUXStreamIn& Int_cur::readTail(AUXStreamIn& in)
{
    if (since(in.version(), kAcisV107)) in.readInterval(m_safeRange);
    if (since(in.version(), kAcisV300)) m_discontinuities.readFrom(in);
    m_tailLong = 0;
    if (since(in.version(), kAcisV21200)) in.readLong(m_tailLong);
    return in;
}

AUXStreamOut& Int_cur::writeTo(AUXStreamOut& out)
{
    writeCurveDataVersion(out);
    // A local copy, so that writing an old version does not change the level the object holds.
    std::int32_t level = m_approxLevel.value();
    if (before(out.version(), kAcisV500))
    {
        // Older streams know only the full form.
        if (level == kSummary && (!m_pApproximation || m_pApproximation->isNull()) && !computeFromSummary())
            throw ABException(kAbUnresolved);
        // Tested again even after a successful computation, because computeFromSummary also
        // returns true when it made only an exact curve, which the full form cannot store.
        if (!m_pApproximation || m_pApproximation->isNull()) throw ABException(kAbUnresolved);
        level = kFull;
    }
    else out.writeEnum(m_approxLevel);
    switch (level)
    {
    case kFull:
        if (!m_pApproximation) throw ABException(kAbUnresolved);
        m_pApproximation->writeTo(out);
        out.writeDouble(m_fitTolerance);
        break;
    case kSummary:
        m_summary.writeTo(out);
        out.writeDouble(m_fitTolerance);
        out.writeEnum(m_closure);
        break;
    default:
        out.writeInterval(m_paramRange);
        out.writeEnum(m_closure);
        break;
    }
    out.writeNewLine();
    writeSurfacesAndPcurves(out);
    return writeTail(out);
}

// Both surfaces come before both pcurves, the order in which readSurfacesAndPcurves takes them
// back.
AUXStreamOut& Int_cur::writeSurfacesAndPcurves(AUXStreamOut& out)
{
    for (SurfaceDef* pSurface : {m_pSurface1, m_pSurface2})
    {
        writeNamedDef(pSurface, out);
        out.writeNewLine();
    }
    m_pcurve1.writeTo(out);
    out.writeNewLine();
    m_pcurve2.writeTo(out);
    out.writeNewLine();
    return out;
}

AUXStreamOut& Int_cur::writeTail(AUXStreamOut& out)
{
    if (since(out.version(), kAcisV107))
    {
        out.writeInterval(m_safeRange);
        out.writeNewLine();
    }
    if (since(out.version(), kAcisV300)) m_discontinuities.writeTo(out);
    if (since(out.version(), kAcisV21200)) out.writeLong(m_tailLong);
    return out;
}

// Compares the x of neighbouring control points. If all are equal, the curve's x is constant too,
// since a spline point is a weighted mean of control points. A curve with one control point
// passes.
bool Int_cur::isoLineInU(const WzGeNurbCurve2d& curve, double tolerance)
{
    for (int i = 1; i < curve.numControlPoints(); ++i)
        if (std::fabs(curve.controlPointAt(i).x - curve.controlPointAt(i - 1).x) > tolerance) return false;
    return true;
}

bool Int_cur::isoLineInV(const WzGeNurbCurve2d& curve, double tolerance)
{
    for (int i = 1; i < curve.numControlPoints(); ++i)
        if (std::fabs(curve.controlPointAt(i).y - curve.controlPointAt(i - 1).y) > tolerance) return false;
    return true;
}

bool Int_cur::computeFromSummary()
{
    // Either result counts as done, so repeated calls cost nothing. A caller that needs the spline
    // must still check m_pApproximation.
    if ((m_pApproximation && !m_pApproximation->isNull()) || m_pExactCurve) return true;
    // The inputs never change: a failure is not tried again.
    if (m_summaryFailed) return false;
    bool done = false;
    try
    {
        // The second pcurve is used only when the first pair is incomplete, not when the first
        // pair was tried and failed. Within a pair, the iso-line lift comes first because it gives
        // a spline; the exact composition is the fallback.
        if (m_pcurve1.hasCurve() && m_pSurface1)
        {
            WzGeNurbSurface surface;
            if (m_pSurface1->toNurbSurface(surface, WzGeInterval(1e-12), WzGeInterval(1e-12)) &&
                liftIsoLine(m_pcurve1, surface))
                done = true;
            else if (std::unique_ptr<WzGeSurface> pSurface{m_pSurface1->makeGeSurface()})
                done = makeExactCurve(m_pcurve1, *pSurface);
        }
        else if (m_pcurve2.hasCurve() && m_pSurface2)
        {
            WzGeNurbSurface surface;
            bool have = false;
            const bool plane = m_pSurface2->geKind() == kPlane;
            // A plane has no end in either direction and a cone none along its axis, so the part
            // to convert is limited by the pcurve's control box, which encloses the pcurve. The
            // plane is limited in u and v, the cone in u only. Without a box, have stays false and
            // the exact curve is tried.
            if (plane || equalsNoCase(m_pSurface2->definitionName(0).c_str(), "cone"))
            {
                WzGePoint2d lo, hi;
                if (m_pcurve2.controlBox(lo, hi))
                {
                    const WzGeInterval u(lo.x, hi.x, 1e-12);
                    const WzGeInterval v = plane ? WzGeInterval(lo.y, hi.y, 1e-12) : WzGeInterval(1e-12);
                    have = m_pSurface2->toNurbSurface(surface, u, v);
                }
            }
            else have = m_pSurface2->toNurbSurface(surface, WzGeInterval(1e-12), WzGeInterval(1e-12));
            if (have && liftIsoLine(m_pcurve2, surface)) done = true;
            else if (std::unique_ptr<WzGeSurface> pSurface{m_pSurface2->makeGeSurface()})
                done = makeExactCurve(m_pcurve2, *pSurface);
        }
    }
    catch (const WzError&)
    {
        done = false;
    }
    // Remembered until readFrom clears it. A WzError from the geometry calls counts as a plain
    // failure and does not reach the caller.
    m_summaryFailed = !done;
    return done;
}

bool Int_cur::liftIsoLine(const BS2_Curve& pcurve, const WzGeNurbSurface& surface)
{
    const WzGeNurbCurve2d& p = pcurve.curve();
    bool constantV = false;
    // U is tested first, so a pcurve shrunk to a point counts as constant in u. A pcurve constant
    // in neither direction is refused, and computeFromSummary then turns to makeExactCurve.
    if (isoLineInU(p, 1e-6)) constantV = false;
    else if (isoLineInV(p, 1e-6)) constantV = true;
    else return false;
    if (!m_pApproximation)
    {
        m_pApproximation = new BS3_Curve();
        m_ownsApproximation = true;
    }
    WzGeNurbCurve3d iso;
    isoCurve(pcurve, surface, iso, constantV);
    int degree = 0;
    bool rational = false, periodic = false;
    WzGeKnotVector knots;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    iso.getDefinitionData(degree, rational, periodic, knots, points, weights);
    if (points.isEmpty() || knots.length() < 2) return false;
    // A knot span equal to the summary's but offset is moved onto it.
    const double a = m_summary.firstValue(), b = m_summary.lastValue();
    // The old ends are copied out first because the loop overwrites the knots it reads. With a
    // summary from 10 to 14 and knots from 0 to 4, knot 1 becomes 10 + 1 * 4 / 4 = 11. Spans of
    // different length are left alone.
    const double c = knots[0], d = knots[knots.length() - 1];
    if (m_summary.count() >= 1 && std::fabs((b - a) - (d - c)) <= 1e-10 && std::fabs(a - c) > 1e-10 && d > c)
        for (int i = 0; i < knots.length(); ++i) knots.at(i) = a + (knots[i] - c) * (b - a) / (d - c);
    m_pApproximation->setNurbsData(degree, knots, points, weights, periodic);
    // Chosen after the data is set, since the name depends on whether the stored curve turned out
    // rational.
    m_pApproximation->setFormName(m_pApproximation->curve().isRational() ? BS_2_3_Curve::kRationalName
                                                                           : BS_2_3_Curve::kPolynomialName);
    return m_pApproximation->hasCurve();
}

// Expects a pcurve already found constant in the fixed direction. It takes the surface's whole iso
// curve there and cuts it to the span between the pcurve's end control points; the control points
// between them are not looked at.
void Int_cur::isoCurve(const BS2_Curve& pcurve, const WzGeNurbSurface& surface, WzGeNurbCurve3d& out,
                       bool constantV)
{
    const WzGeNurbCurve2d& p = pcurve.curve();
    WzGeInterval uRange, vRange;
    surface.getEnvelope(uRange, vRange);
    const bool closedU = surface.isClosedInU(), closedV = surface.isClosedInV();
    const WzGePoint2d first = p.controlPointAt(0), last = p.controlPointAt(p.numControlPoints() - 1);
    // The fixed coordinate, moved into a closed direction's range.
    double t = constantV ? first.y : first.x;
    const WzGeInterval& fixedRange = constantV ? vRange : uRange;
    if ((constantV ? closedV : closedU) && fixedRange.isBounded())
        t = wrapIntoRange(t, fixedRange.lowerBound(), fixedRange.upperBound());
    if (constantV) surface.getIsoCurveAtV(t, out);
    else surface.getIsoCurveAtU(t, out);
    // The running coordinate.
    const double c = constantV ? first.x : first.y;
    const double e = constantV ? last.x : last.y;
    if (c > e)
    {
        // Control points backwards over the same knots.
        reverseNurbCurve3d(out);
        reverseKnotsNegated(out);
    }
    double g = std::min(c, e), f = std::max(c, e);
    const WzGeInterval& running = constantV ? uRange : vRange;
    const bool closedRunning = constantV ? closedU : closedV;
    if (closedRunning && running.isBounded())
    {
        const double lo = running.lowerBound(), hi = running.upperBound(), period = hi - lo;
        if (std::isfinite(period) && period > 1e-10)
        {
            // Moves the span by whole periods until the end that lies outside is back in range.
            // For 0 to 2, a span from -3 to -2 gives ceil(1.5) = 2 periods and becomes 1 to 2.
            // Taking off 1e-12 keeps rounding just above a whole number from adding a period, and
            // the snap removes what error is left.
            if (g < lo - 1e-10)
            {
                const double shift = std::ceil((lo - g) / period - 1e-12) * period;
                g += shift;
                f += shift;
                if (std::fabs(g - lo) <= 1e-10) g = lo;
            }
            else if (f > hi + 1e-10)
            {
                const double shift = std::ceil((f - hi) / period - 1e-12) * period;
                g -= shift;
                f -= shift;
                if (std::fabs(f - hi) <= 1e-10) f = hi;
            }
        }
    }
    WzGeInterval interval;
    out.getInterval(interval);
    // A span across the seam still sticks out at one end. For 0 to 2, the span 1.5 to 2.5 was
    // moved to -0.5 to 0.5; the extended curve covers -2 to 4, and the cuts below leave -0.5 to
    // 0.5.
    if (closedRunning && (g < interval.lowerBound() - 1e-10 || f > interval.upperBound() + 1e-10))
    {
        extendPeriodic(out);
        out.getInterval(interval);
    }
    // The interval is read again after the first cut because that cut changed it. Ends within
    // 1e-10 of the wanted value are not cut, as a split there could leave no piece and make
    // keepPiece throw.
    if (std::fabs(interval.length() - (f - g)) > 1e-10)
    {
        if (g > interval.lowerBound() + 1e-10) keepPiece(out, g, true);
        out.getInterval(interval);
        if (f < interval.upperBound() - 1e-10) keepPiece(out, f, false);
    }
}

// Needs a closed curve with clamped knots. When the data does not allow the extension, it returns
// with the curve unchanged.
void Int_cur::extendPeriodic(WzGeNurbCurve3d& curve)
{
    // Three periods: the curve's points, knots and weights repeated before
    // and after, so that the adjoining period on each side is covered.
    int degree = 0;
    bool rational = false, periodic = false;
    WzGeKnotVector knots;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    curve.getDefinitionData(degree, rational, periodic, knots, points, weights);
    const int n = static_cast<int>(points.length());
    const int k = knots.length();
    if (n < 2 || k < degree + 2) return;
    const double period = knots[k - 1] - knots[0];
    if (!(period > 1e-10)) return;
    // The closed curve's interior: points 0 .. n-2 (the last equals the first).
    WzArray<WzGePoint3d> np;
    WzArray<double> nw;
    for (int rep = 0; rep < 3; ++rep)
        for (int i = 0; i < n - 1; ++i)
        {
            np.append(points[i]);
            if (!weights.isEmpty()) nw.append(weights[i]);
        }
    np.append(points[n - 1]);
    if (!weights.isEmpty()) nw.append(weights[n - 1]);
    // The clamped knots of three periods joined at the seams with
    // multiplicity degree: the shape is unchanged, only continued.
    WzGeKnotVector nk(knots.tolerance());
    // For degree 1 with 3 points and knots 0, 0, 1, 2, 2, the result has 7 points and knots -2,
    // -2, -1, 0, 1, 2, 3, 4, 4. Only the outer ends get degree + 1 equal knots; one more at a seam
    // would break the curve apart there.
    for (int m = 0; m <= degree; ++m) nk.append(knots[0] - period);
    for (int rep = -1; rep <= 1; ++rep)
    {
        for (int i = degree + 1; i < k - degree - 1; ++i) nk.append(knots[i] + rep * period);
        const int ends = rep == 1 ? degree + 1 : degree;
        for (int m = 0; m < ends; ++m) nk.append(knots[k - 1] + rep * period);
    }
    // A spline needs as many knots as points plus degree plus 1; in the example 9 = 7 + 1 + 1.
    if (nk.length() != static_cast<int>(np.length()) + degree + 1) return;
    curve.set(degree, nk, np, nw, false);
}

// The composed curve runs over the pcurve's own parameters, so it is kept only if both ends match
// the summary's first and last values within 1e-10. Any earlier exact curve is dropped first, even
// when the new one is then refused.
bool Int_cur::makeExactCurve(const BS2_Curve& pcurve, const WzGeSurface& surface)
{
    deleteExactCurve();
    auto pCurve = std::make_unique<WzGeSurfaceCurve2dTo3d>(pcurve.curve(), surface);
    WzGeInterval interval;
    pCurve->getInterval(interval);
    if (std::fabs(interval.lowerBound() - m_summary.firstValue()) <= 1e-10 &&
        std::fabs(interval.upperBound() - m_summary.lastValue()) <= 1e-10)
    {
        m_pExactCurve = std::move(pCurve);
        return true;
    }
    return false;
}
} // namespace ACIS
