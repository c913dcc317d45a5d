/*
 * Implements an ellipse entity whose whole geometry is one elliptical arc in its record: centre,
 * unit axes, two radii, and start and end as parameters. Parameters are not polar angles:
 * startAngle, endAngle, get and set convert between the two, while the other curve operations work
 * in parameters directly. Reading members reach the record through ellipseRead and changing ones
 * through ellipseWrite, which check how the object is open. Filing passes through
 * EllipseFiledValues, which a write fills from the arc and a read fills from the file before
 * EllipseArcFromValues checks it and rebuilds the arc. In-memory records then restore the exact
 * axes on top of that.
 */
#include "database/curves/WzDbEllipse.h"

#include <cmath>

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/entities/WzDbEllipseAngles.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

WZ_DB_DEFINE_MEMBERS(WzDbEllipse, WzDbCurve, AcDbEllipse)
WZ_DB_DEFINE_CREATOR(AcDbEllipse, &WzDbEllipse::pseudoConstructor)

WzDbEllipse::WzDbEllipse(WzDbEllipseImpl* pImpl) noexcept : WzDbCurve(pImpl) {}
WzDbEllipse::WzDbEllipse() : WzDbEllipse(new WzDbEllipseImpl()) {}
WzSmartPtr<WzDbEllipse> WzDbEllipse::createObject() { return wzCreateObjectWithImpl<WzDbEllipse, WzDbEllipseImpl>(); }
WzRxObjectPtr WzDbEllipse::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
// The smallest and largest ratio of minor to major radius. The upper limit lies a little above 1
// so that a circle whose ratio was rounded to 1.00000000005 still passes.
constexpr double kMinRatio = 1e-6;
constexpr double kMaxRatio = 1.0000000001;

WzDbEllipseImpl* ellipseRead(const WzDbEllipse* p) { return readable<WzDbEllipseImpl>(p); }
WzDbEllipseImpl* ellipseWrite(const WzDbEllipse* p) { return writable<WzDbEllipseImpl>(p); }

// A NaN fails both comparisons and so counts as out of range, which the callers rely on.
bool ratioInRange(double k) { return k >= kMinRatio && k <= kMaxRatio; }

double ellipseStart(const WzGeEllipArc3d& arc) { return arc.startAng(); }
double ellipseEnd(const WzGeEllipArc3d& arc) { return arc.endAng(); }

// The polar angle of parameter t on an ellipse of ratio k, nearest t.
double ellipseAngleOfParam(double t, double k)
{
    // The two ends of a full ellipse are answered exactly, so that rounding in the sine of 2 pi
    // cannot move them or turn the end into an angle near 0.
    if (std::fabs(t) <= 1e-10) return 0.0;
    if (std::fabs(t - kCurveTwoPi) <= 1e-10) return kCurveTwoPi;
    // With a ratio of 0.5 the parameter pi/4 gives atan2(0.354, 0.707), an angle of about 0.464
    // and not 0.785. Angle and parameter agree only on the axes or when the ratio is 1.
    double a = std::atan2(k * std::sin(t), std::cos(t));
    // atan2 answers within -pi to pi, so whole turns are added to come back near t. For t = 3 pi/2
    // it gives -pi/2; the difference is 2 pi, the floor gives 1, and one turn leads to 3 pi/2.
    if (std::fabs(a - t) >= kCurvePi) a += std::floor((t - a) / kCurveTwoPi + 0.5) * kCurveTwoPi;
    return a;
}

// Sets the arc from a centre, the major axis vector, the normal, ratio and
// parameters (the minor axis is normal x major).
void setEllipseArc(WzGeEllipArc3d& arc, const WzGePoint3d& center, const WzGeVector3d& major,
                   const WzGeVector3d& normal, double ratio, double start, double end)
{
    // The major axis must not have zero length, as the next line divides by it. Both filing paths
    // test this before they get here.
    const double a = major.length();
    const WzGeVector3d x = major / a;
    // The cross product is perpendicular to the major axis even when the given normal is not, so a
    // tilted normal is straightened by building the axes this way. The length is divided out
    // because the normal need not be a unit vector.
    WzGeVector3d y = normal.crossProduct(x);
    const double yLength = y.length();
    // Guards the division for a normal that is zero or runs along the major axis.
    if (yLength > 0.0) y /= yLength;
    arc.set(center, x, y, a, a * ratio);
    arc.setAngles(start, end);
}

// Has something to say only while an audit is attached to the filer. The error is counted as found
// and fixed at once, because setEllipseArc has already built perpendicular axes by the time this
// runs.
void reportPerpendicularity(WzDbFiler* pFiler, const WzDbEllipse* pEllipse, const WzGeEllipArc3d& arc,
                            const WzGeVector3d& normal)
{
    const WzDbFilerController* pController = pFiler->controller();
    WzDbAuditInfo* pAudit = pController ? pController->auditInfo() : nullptr;
    if (!pAudit || arc.majorAxis().isPerpendicularTo(normal)) return;
    pAudit->errorsFound(1);
    pAudit->errorsFixed(1);
    pAudit->reportError(pEllipse, formatMessageArgs(eNormalDirection, normal.x, normal.y, normal.z),
                        WzString(messageText(eMustBePerpendicularToMajorAxis)), WzString(messageText(eAdjusted)));
}
} // namespace

// --- accessors --------------------------------------------------------------------------------

WzGePoint3d WzDbEllipse::center() const { return ellipseRead(this)->m_arc.center(); }
void WzDbEllipse::setCenter(const WzGePoint3d& center) { ellipseWrite(this)->m_arc.setCenter(center); }
WzGeVector3d WzDbEllipse::normal() const { return ellipseRead(this)->m_arc.normal(); }

WzGeVector3d WzDbEllipse::majorAxis() const
{
    // The arc keeps unit axes and radii apart, while callers and files expect one vector whose
    // length is the major radius.
    const WzGeEllipArc3d& arc = ellipseRead(this)->m_arc;
    return arc.majorAxis() * arc.majorRadius();
}

WzGeVector3d WzDbEllipse::minorAxis() const
{
    const WzGeEllipArc3d& arc = ellipseRead(this)->m_arc;
    return arc.minorAxis() * arc.minorRadius();
}

double WzDbEllipse::radiusRatio() const
{
    // The ratio is not stored but worked out from the radii: 10 and 4 give 0.4. It assumes a major
    // radius other than 0, a case that audit removes.
    const WzGeEllipArc3d& arc = ellipseRead(this)->m_arc;
    return arc.minorRadius() / arc.majorRadius();
}

double WzDbEllipse::startAngle() const
{
    const WzGeEllipArc3d& arc = ellipseRead(this)->m_arc;
    double a = ellipseAngleOfParam(arc.startAng(), arc.minorRadius() / arc.majorRadius());
    // Brings a negative angle up by whole turns: for -pi/2 the ceiling of 0.25 is 1, which gives 3
    // pi/2.
    if (a < 0.0) a += std::ceil(-a / kCurveTwoPi) * kCurveTwoPi;
    return a;
}

double WzDbEllipse::endAngle() const
{
    const WzGeEllipArc3d& arc = ellipseRead(this)->m_arc;
    const double start = startAngle();
    double a = ellipseAngleOfParam(arc.endAng(), arc.minorRadius() / arc.majorRadius());
    // The end is never answered below the start, so the difference of the two is the sweep. Stored
    // parameters -pi/2 and pi/2 give a start of 3 pi/2, and the end of pi/2 is raised by one turn
    // to 5 pi/2.
    if (a < start) a += std::ceil((start - a) / kCurveTwoPi) * kCurveTwoPi;
    return a;
}

void WzDbEllipse::get(WzGePoint3d& center, WzGeVector3d& unitNormal, WzGeVector3d& major, double& ratio,
                      double& start, double& end) const
{
    // The last two results are angles, not parameters, which is the form that set takes them in.
    center = this->center();
    unitNormal = normal();
    major = majorAxis();
    ratio = radiusRatio();
    start = startAngle();
    end = endAngle();
}

void WzDbEllipse::set(const WzGePoint3d& center, const WzGeVector3d& unitNormal, const WzGeVector3d& major,
                      double ratio, double start, double end)
{
    // The length tests are written as a negated comparison so that a NaN is refused too. The limit
    // is on the squared length, so 1e-12 means a length of 1e-6. All tests come before the record
    // is touched, so refused input changes nothing.
    if (!ratioInRange(ratio) || !(major.lengthSqrd() >= 1e-12) || !(unitNormal.lengthSqrd() >= 1e-12) ||
        !major.isPerpendicularTo(unitNormal, WzGeTolerance(1e-6, 1e-6)) || !isFinite(center) || !isFinite(major) ||
        !isFinite(unitNormal) || !isFinite(start) || !isFinite(end))
        throw WzError(eInvalidInput);
    WzDbEllipseImpl* p = ellipseWrite(this);
    // Equal angles mean the full ellipse: a start and end of 1.5 become 0 and 2 pi. Without this
    // the arc would have no sweep.
    if (std::fabs(end - start) < 1e-7)
    {
        start = 0.0;
        end = kCurveTwoPi;
    }
    const double a = major.length();
    WzGeVector3d y = unitNormal.crossProduct(major);
    // The normal may have any length above the limit, so the cross product is brought to unit
    // length here. The division is sound because the two vectors were found perpendicular and not
    // zero.
    y /= y.length();
    p->m_arc.set(center, major / a, y, a, a * ratio);
    // The angles come in as polar angles and are stored as parameters, the opposite way to
    // startAngle and endAngle.
    p->m_arc.setAngles(ellipseParamOfAngle(start, ratio), ellipseParamOfAngle(end, ratio));
}

void WzDbEllipse::setStartParam(double t)
{
    WzDbEllipseImpl* p = ellipseWrite(this);
    const double s = p->m_arc.startAng(), e = p->m_arc.endAng();
    // A start that falls on the end would leave an empty arc, and a value that is not finite has
    // no place on it. Both are ignored without an error, after the check that the object is open
    // for write.
    if (std::fabs(t - e) <= 1e-7 || !std::isfinite(t)) return;
    normalizeEllipseParam(t, s, 1e-7);
    // The start has to stay below the end, so a value at or past it goes back one turn. With an
    // end of pi/2, a value of pi becomes -pi and the arc sweeps 3 pi/2.
    if (t >= e - 1e-7) t -= kCurveTwoPi;
    p->m_arc.setAngles(t, e);
}

void WzDbEllipse::setEndParam(double t)
{
    WzDbEllipseImpl* p = ellipseWrite(this);
    const double s = p->m_arc.startAng();
    if (std::fabs(t - s) <= 1e-7 || !std::isfinite(t)) return;
    normalizeEllipseParam(t, s, 1e-7);
    // Mirrors setStartParam: an end that is not past the start goes forward one turn, so the
    // stored sweep stays positive. With a start of pi, a value of pi/2 becomes 5 pi/2.
    if (s >= t - 1e-7) t += kCurveTwoPi;
    p->m_arc.setAngles(s, t);
}

// --- curve operations ---------------------------------------------------------------------------

bool WzDbEllipse::isClosed() const
{
    const WzGeEllipArc3d& arc = ellipseRead(this)->m_arc;
    // Closed means a sweep of one full turn within 1e-10, not merely end points that lie close
    // together.
    return std::fabs(arc.endAng() - arc.startAng() - kCurveTwoPi) <= 1e-10;
}

WzResult WzDbEllipse::getStartParam(double& param) const
{
    param = ellipseStart(ellipseRead(this)->m_arc);
    return eOk;
}

WzResult WzDbEllipse::getEndParam(double& param) const
{
    param = ellipseEnd(ellipseRead(this)->m_arc);
    return eOk;
}

WzResult WzDbEllipse::getStartPoint(WzGePoint3d& point) const
{
    const WzGeEllipArc3d& arc = ellipseRead(this)->m_arc;
    point = arc.evalPoint(arc.startAng());
    return eOk;
}

WzResult WzDbEllipse::getEndPoint(WzGePoint3d& point) const
{
    const WzGeEllipArc3d& arc = ellipseRead(this)->m_arc;
    point = arc.evalPoint(arc.endAng());
    return eOk;
}

WzResult WzDbEllipse::getPointAtParam(double param, WzGePoint3d& point) const
{
    const WzGeEllipArc3d& arc = ellipseRead(this)->m_arc;
    // The parameter is not held to the arc's range: any value gives the point of the full ellipse
    // there. getParamAtPoint checks the range itself before it calls this.
    const WzGeVector3d x = arc.majorAxis() * arc.majorRadius(), y = arc.minorAxis() * arc.minorRadius();
    point = arc.center() + x * std::cos(param) + y * std::sin(param);
    return eOk;
}

WzResult WzDbEllipse::getParamAtPoint(const WzGePoint3d& point, double& param) const
{
    const WzGeEllipArc3d& arc = ellipseRead(this)->m_arc;
    const double s = arc.startAng(), e = arc.endAng();
    double t = arc.paramOf(point);
    // The arc may run past 2 pi or start below 0, so the parameter found is moved by one turn
    // towards its range. On an arc from 3 pi/2 to 5 pi/2, a parameter of 0.2 becomes about 6.48,
    // which lies between 4.71 and 7.85.
    if (t < s - 1e-10) t += kCurveTwoPi;
    if (t > e + 1e-10) t -= kCurveTwoPi;
    // The parameter is handed out even when the method then fails, so only the result code tells
    // whether the point is on the curve.
    param = t;
    if (!(t >= s - 1e-10 && t <= e + 1e-10)) return eInvalidInput;
    WzGePoint3d at;
    // A parameter within the range does not yet show that the point lies on the curve, so the
    // point is worked out again from it and compared.
    getPointAtParam(t, at);
    return at.isEqualTo(point) ? eOk : eInvalidInput;
}

WzResult WzDbEllipse::getDistAtParam(double param, double& dist) const
{
    const WzGeEllipArc3d& arc = ellipseRead(this)->m_arc;
    const double s = arc.startAng(), e = arc.endAng();
    // A NaN would pass through the clamping below unchanged, as both of its comparisons are false,
    // so it is refused first.
    if (!std::isfinite(param)) return eInvalidInput;
    // A parameter outside the arc is taken as the nearer end: before the start the distance is 0,
    // past the end it is the full length.
    param = param < s ? s : param > e ? e : param;
    dist = arc.lengthBetween(s, param, WzGeTolerance(1e-10, 1e-10));
    return eOk;
}

WzResult WzDbEllipse::getParamAtDist(double dist, double& param) const
{
    const WzGeEllipArc3d& arc = ellipseRead(this)->m_arc;
    // The length search answers the end for any distance past it and a
    // point before the start for a negative one: neither is on the curve.
    if (!std::isfinite(dist) || dist < -1e-10) return eInvalidInput;
    // The full length is measured first to refuse what lies beyond the end. The slack of 1e-10
    // lets a distance that getDistAtParam gave for the end be passed back in.
    if (dist > arc.lengthBetween(arc.startAng(), arc.endAng(), WzGeTolerance(1e-10, 1e-10)) + 1e-10)
        return eInvalidInput;
    // Rounding down to -1e-10 was let through above and now counts as the start itself.
    if (dist < 0.0) dist = 0.0;
    // The length search reports failure by throwing, while this method answers with a result code,
    // so the error is turned into its code.
    try
    {
        param = arc.paramAtLength(arc.startAng(), dist, true, 1e-10);
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    return eOk;
}

WzResult WzDbEllipse::getFirstDeriv(double param, WzGeVector3d& deriv) const
{
    const WzGeEllipArc3d& arc = ellipseRead(this)->m_arc;
    // A quarter turn added to the parameter gives the derivative, since cos(t + pi/2) is -sin t
    // and sin(t + pi/2) is cos t. At parameter 0 this is the minor axis times the minor radius.
    deriv = arc.majorAxis() * (arc.majorRadius() * std::cos(param + kCurvePi / 2.0)) +
            arc.minorAxis() * (arc.minorRadius() * std::sin(param + kCurvePi / 2.0));
    return eOk;
}

WzResult WzDbEllipse::getSecondDeriv(double param, WzGeVector3d& deriv) const
{
    const WzGeEllipArc3d& arc = ellipseRead(this)->m_arc;
    // A half turn changes the sign of both terms, so the second derivative points from the curve
    // point to the centre. At parameter 0 it is the major axis vector reversed.
    deriv = arc.majorAxis() * (arc.majorRadius() * std::cos(param + kCurvePi)) +
            arc.minorAxis() * (arc.minorRadius() * std::sin(param + kCurvePi));
    return eOk;
}

WzResult WzDbEllipse::getArea(double& area) const
{
    const WzGeEllipArc3d& arc = ellipseRead(this)->m_arc;
    if (isClosed())
    {
        // A full ellipse has the exact area pi times both radii, about 125.66 for 10 and 4, so
        // nothing has to be worked out along the curve.
        area = kCurvePi * arc.minorRadius() * arc.majorRadius();
        return eOk;
    }
    double value = 0.0;
    // The caller's variable is written only on success, which is why the value goes into a local
    // one first.
    if (!arc.area(arc.startAng(), arc.endAng(), value)) return eNotApplicable;
    area = value;
    return eOk;
}

WzResult WzDbEllipse::reverseCurve()
{
    ellipseWrite(this)->m_arc.reverseParam();
    return eOk;
}

WzResult WzDbEllipse::getGeCurve(WzGeCurve3d*& pCurve) const
{
    // The caller receives a copy that it has to delete; changes to it do not reach the entity.
    pCurve = new WzGeEllipArc3d(ellipseRead(this)->m_arc);
    return eOk;
}

WzResult WzDbEllipse::setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d*)
{
    WzDbEllipseImpl* p = ellipseWrite(this);
    // The type test is what makes the cast below valid. The arc carries its own axes, so the
    // normal passed in is not used.
    if (curve.type() != kEllipArc3d) return eWrongObjectType;
    p->m_arc = static_cast<const WzGeEllipArc3d&>(curve);
    return eOk;
}

// --- entity operations ------------------------------------------------------------------------------

WzResult WzDbEllipse::getPlane(WzGePlane& plane, int& planarity) const
{
    ellipseRead(this)->m_arc.getPlane(plane);
    planarity = 1;
    return eOk;
}

WzResult WzDbEllipse::subTransformBy(const WzGeMatrix3d& xform)
{
    WzDbEllipseImpl* p = ellipseWrite(this);
    // The two half axes are transformed on their own first, to find out whether the matrix
    // collapses the ellipse to a point. In that case the method throws before the arc or the
    // extended data has changed.
    const WzGeVector3d x = transformed(xform, p->m_arc.majorAxis() * p->m_arc.majorRadius());
    const WzGeVector3d y = transformed(xform, p->m_arc.minorAxis() * p->m_arc.minorRadius());
    if (x.length() == 0.0 && y.length() == 0.0) throw WzError(eInvalidInput);
    p->m_arc.transformBy(xform);
    // A matrix that shears or scales unevenly still maps an ellipse to an ellipse, but the images
    // of its axes are in general no longer perpendicular. This step finds perpendicular axes
    // again, which the radii and the ratio depend on.
    p->m_arc.orthogonalizeAxes(WzGeTolerance(1e-6, 1e-6));
    transformXData(this, xform);
    return eOk;
}

bool WzDbEllipse::subWorldDraw(WzGiWorldDraw* pWd)
{
    pWd->geometry().ellipArc(ellipseRead(this)->m_arc, nullptr, 0);
    return true;
}

void WzDbEllipse::audit(WzAuditInfo* pAuditInfo)
{
    WzDbEntity::audit(pAuditInfo);
    if (!pAuditInfo) return;
    // The record is taken without asking for write access, because an audit that only reports
    // changes nothing. Each fix below calls upgradeOpen before it alters or erases the ellipse.
    WzDbEllipseImpl* p = static_cast<WzDbEllipseImpl*>(WzDbObjectImpl::getImpl(this));
    const double a = p->m_arc.majorRadius();
    // A zero radius comes first because the ratio below divides by it. Nothing more can be checked
    // on such an ellipse, so the method returns whether or not fixes are wanted.
    if (a == 0.0)
    {
        pAuditInfo->errorsFound(1);
        pAuditInfo->reportError(this, WzString(u"Zero radius is invalid"), WzString(messageText(eNotPositive)),
                                WzString(messageText(eRemoved)));
        if (pAuditInfo->fixErrors())
        {
            pAuditInfo->errorsFixed(1);
            upgradeOpen();
            erase();
        }
        return;
    }
    const double k = p->m_arc.minorRadius() / a;
    if (!ratioInRange(k))
    {
        // A ratio above the range becomes 1 and anything else outside it becomes the minimum. For
        // radii 10 and 20 the ratio is 2, so the minor radius is set to 10 and the major one is
        // kept.
        const double fixed = k > 1.0 ? 1.0 : kMinRatio;
        pAuditInfo->errorsFound(1);
        pAuditInfo->reportError(this, formatMessageArgs(eRatio, k),
                                formatMessageArgs(eNotRealRange, kMinRatio, 1.0), formatMessageArgs(eSetToReal, fixed));
        if (pAuditInfo->fixErrors())
        {
            pAuditInfo->errorsFixed(1);
            upgradeOpen();
            p->m_arc.setMinorRadius(a * fixed);
        }
    }
    // An arc without a sweep is erased here. This differs from set, where equal angles stand for
    // the full ellipse.
    if (std::fabs(p->m_arc.endAng() - p->m_arc.startAng()) < 1e-6)
    {
        pAuditInfo->errorsFound(1);
        pAuditInfo->reportError(
            this, formatMessageArgs(eStartAngleEqualsEndAngle, p->m_arc.startAng()),
            WzString(messageText(eInvalid)), WzString(messageText(eRemoved)));
        if (pAuditInfo->fixErrors())
        {
            pAuditInfo->errorsFixed(1);
            upgradeOpen();
            erase();
        }
    }
}

// --- filing -------------------------------------------------------------------------------------------

namespace
{
// The ellipse's fields as the files hold them: the major axis as a vector
// and the minor as the ratio. A DXF read starts from the defaults below.
struct EllipseFiledValues
{
    static constexpr bool kChecksItsNumbers = true;

    // For a read: the values keep the defaults below until the file supplies them, and the record
    // is the place they go to in the end.
    EllipseFiledValues(WzDbEllipse* pObject, WzDbEllipseImpl* pRecord) : pEllipse(pObject), pImpl(pRecord) {}
    // For a write: the values are taken from the arc, with the major axis at its full length. The
    // record pointer stays null, so filedObject answers null here.
    explicit EllipseFiledValues(const WzGeEllipArc3d& arc)
        : pHeld(&arc), m_center(arc.center()), m_majorAxis(arc.majorAxis() * arc.majorRadius()),
          m_normal(arc.normal()), m_ratio(arc.minorRadius() / arc.majorRadius()), m_startParam(arc.startAng()),
          m_endParam(arc.endAng())
    {
    }
    const WzDbObjectImpl* filedObject() const noexcept { return pImpl; }

    WzDbEllipse* pEllipse = nullptr;
    WzDbEllipseImpl* pImpl = nullptr;
    // The arc written from (null for a read).
    const WzGeEllipArc3d* pHeld = nullptr;
    WzGePoint3d m_center;
    // The defaults for axis and ratio are deliberately no valid ellipse: a DXF entity that does
    // not give a major axis is refused by endDxf. Missing parameters, on the other hand, mean the
    // full ellipse from 0 to 2 pi.
    WzGeVector3d m_majorAxis{0.0, 0.0, 0.0};
    WzGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_ratio = 0.0;
    double m_startParam = 0.0;
    double m_endParam = kCurveTwoPi;
};

// Audit information on the filer's controller marks a recover, during which a ratio out of range
// is let through instead of being refused.
bool ellipseRecovering(const WzDbFiler* pFiler)
{
    const WzDbFilerController* pController = pFiler->controller();
    return pController && pController->auditInfo();
}

// Covers the centre, the major axis and the parameters; the ratio is tested by the callers, as the
// two file forms answer a bad one differently.
bool ellipseValuesFinite(const EllipseFiledValues& v)
{
    return isFinite(v.m_center) && isFinite(v.m_majorAxis) && isFinite(v.m_startParam) && isFinite(v.m_endParam);
}

void setEllipseFromValues(WzDbFiler* pFiler, const EllipseFiledValues& v)
{
    setEllipseArc(v.pImpl->m_arc, v.m_center, v.m_majorAxis, v.m_normal, v.m_ratio, v.m_startParam, v.m_endParam);
    // This has to follow the building of the arc, since it compares the arc's major axis with the
    // normal as the file gave it.
    reportPerpendicularity(pFiler, v.pEllipse, v.pImpl->m_arc, v.m_normal);
}

// The step after the values: outside a recover a DWG ratio out of range is
// reported and the ellipse erased (83); a DXF one, or a zero major axis,
// throws 5; a value that is not finite is 83.
struct EllipseArcFromValues
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, EllipseFiledValues& v)
    {
        if (!ellipseRecovering(pFiler) && !ratioInRange(v.m_ratio))
        {
            // The record may not know its database yet while it is being read, so the filer's
            // database serves as a substitute for reaching the host.
            WzDbDatabase* pDb = v.pImpl->m_pDatabase ? v.pImpl->m_pDatabase : pFiler->database();
            if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
                pServices->warning(formatMessageArgs(eObjectImproperlyRead));
            // Only an ellipse that already lives in a database can be erased from it; for one
            // outside, the result code alone tells of the failure.
            if (v.pEllipse->isDatabaseResident()) v.pEllipse->erase();
            return eObjectImproperlyRead;
        }
        // In a recover the ratio may be out of range but must still be finite, as the minor radius
        // is computed from it.
        requireFinite(ellipseValuesFinite(v) && isFinite(v.m_normal) && isFinite(v.m_ratio));
        // Has to stand before the arc is built, because setEllipseArc divides by this length.
        if (v.m_majorAxis.length() == 0.0) throw WzError(eInvalidInput);
        setEllipseFromValues(pFiler, v);
        return eOk;
    }

    static WzResult endDxf(WzDbDxfFiler* pFiler, EllipseFiledValues& v)
    {
        // A negative ratio means a reversed minor axis. Turning the normal round reverses normal x
        // major as well, so the curve is the same: with major along x, normal z and ratio -0.5,
        // the minor axis points to -y both before and after.
        if (v.m_ratio < 0.0)
        {
            v.m_ratio = -v.m_ratio;
            v.m_normal.negate();
        }
        // A NaN ratio is out of range before it is a bad number.
        if (!(ellipseRecovering(pFiler) || ratioInRange(v.m_ratio)) || !(v.m_majorAxis.length() != 0.0) ||
            !isFinite(v.m_ratio))
            throw WzError(eInvalidInput);
        // Bad numbers are returned as a result here, while a bad ratio or a zero major axis throws
        // above.
        if (!ellipseValuesFinite(v)) return eObjectImproperlyRead;
        setEllipseFromValues(pFiler, v);
        return eOk;
    }
};

// Records that stay in memory (copy, undo, page) carry the arc as held after
// the file values: rebuilt from those alone, the axes are normalised again
// and the end becomes start plus sweep, which for some arcs is not the same
// arc to the last bit.
bool filesHeldArc(int kind)
{
    return carriesHeldStateOrCopy(kind);
}

struct EllipseHeldArc
{
    static void readDwg(WzDbDwgFiler* pFiler, EllipseFiledValues& v)
    {
        // The order of these six values has to match writeDwg below, as nothing in the record
        // names them.
        const WzGeVector3d major = pFiler->readVector3d();
        const WzGeVector3d minor = pFiler->readVector3d();
        const double majorRadius = pFiler->readDouble();
        const double minorRadius = pFiler->readDouble();
        const double start = pFiler->readDouble();
        const double sweep = pFiler->readDouble();
        requireFinite(isFinite(major) && isFinite(minor) && std::isfinite(majorRadius) &&
                      std::isfinite(minorRadius) && std::isfinite(start) && std::isfinite(sweep));
        WzGeEllipArc3d& arc = v.pImpl->m_arc;
        // Only the centre is taken from the arc already in the record, so this must run after
        // EllipseArcFromValues has stored the filed centre there. Axes, radii, start and sweep are
        // replaced by the held ones.
        arc.restore(arc.center(), major, minor, majorRadius, minorRadius, start, sweep);
    }

    static void writeDwg(WzDbDwgFiler* pFiler, const EllipseFiledValues& v)
    {
        const WzGeEllipArc3d& arc = *v.pHeld;
        pFiler->writeVector3d(arc.majorAxis());
        pFiler->writeVector3d(arc.minorAxis());
        pFiler->writeDouble(arc.majorRadius());
        pFiler->writeDouble(arc.minorRadius());
        pFiler->writeDouble(arc.startAng());
        pFiler->writeDouble(arc.sweepAng());
    }
};

// The rows of WzDbEllipse.fields.def as one visit.
#define WZ_ROWS EllipseFieldRows
#define WZ_ROWS_TABLE "database/curves/WzDbEllipse.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

namespace
{
// The ellipse's filing for its entry points (WzDbFiledClass.h): a read
// stores the filed values through the ellipse, a write files its arc; DXF
// files before R13 have the entity's part alone.
struct EllipseFiledClass
{
    using Impl = WzDbEllipseImpl;
    using Rows = EllipseFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbEllipse";
    // The two overloads choose the direction by the constness of the record: a record that can be
    // changed is read into, a constant one has its arc filed.
    static EllipseFiledValues filed(WzDbEllipseImpl* p, WzDbEllipse* pSelf) { return EllipseFiledValues(pSelf, p); }
    static EllipseFiledValues filed(const WzDbEllipseImpl* p, const WzDbEllipse*) { return EllipseFiledValues(p->m_arc); }
    static bool writesOwnDxf(const WzDbDxfFiler* pFiler) { return since(pFiler->fileVersion(), WzDwgVersion::R13); }
};
} // namespace

WZ_FILED_DWG(WzDbEllipse, WzDbEntity, EllipseFiledClass)
WZ_FILED_DXF(WzDbEllipse, WzDbEntity, EllipseFiledClass)

void WzDbEllipse::copyContentsFrom(const WzRxObject* pSource)
{
    // This step comes first because it throws for a source of another class, which makes the cast
    // in the next line valid. The source has to be open for read and this ellipse for write.
    copyEntityContents(pSource, this);
    ellipseWrite(this)->m_arc = ellipseRead(static_cast<const WzDbEllipse*>(pSource))->m_arc;
}
