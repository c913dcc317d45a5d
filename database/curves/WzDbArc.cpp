/*
 * Gives an arc its angle handling on top of the circle's record and geometry. Start and end are
 * stored as separate angles about the normal, so the end may be the smaller number; arcEndParam
 * lifts it past the start wherever a sweep, range or length is needed. The curve queries test a
 * parameter against that range and then use the circle's angle formulas. Operations that change
 * the plane, such as transforming, reversing or loading from a geometry curve, must recompute both
 * angles, because angles count from an x axis derived from the normal. The last part binds the
 * field tables used for filing.
 */
#include "database/curves/WzDbArc.h"

#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbR12DwgFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

// Registered under the curve: an arc is not a circle to class queries; it only
// shares the circle's C++ bodies.
WZ_DB_DEFINE_MEMBERS(WzDbArc, WzDbCurve, AcDbArc)
WZ_DB_DEFINE_CREATOR(AcDbArc, &WzDbArc::pseudoConstructor)

WzDbArc::WzDbArc(WzDbArcImpl* pImpl) noexcept : WzDbCircle(pImpl) {}
// The arc record goes down through the circle's constructor, so the circle's bodies and the arc's
// work on one shared record.
WzDbArc::WzDbArc() : WzDbArc(new WzDbArcImpl()) {}
WzSmartPtr<WzDbArc> WzDbArc::createObject() { return wzCreateObjectWithImpl<WzDbArc, WzDbArcImpl>(); }
WzRxObjectPtr WzDbArc::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
// The cast to the arc's record relies on the arc having been created with a WzDbArcImpl, as the
// default constructor and createObject do.
WzDbArcImpl* arcRead(const WzDbArc* p) { return readable<WzDbArcImpl>(p); }
WzDbArcImpl* arcWrite(const WzDbArc* p) { return writable<WzDbArcImpl>(p); }

// The angle kept in [0, 2 pi).
double arcAngleInRange(double x)
{
    // fmod keeps the sign of its first argument, so a negative angle needs one more turn: -pi/2
    // becomes 3 pi/2. A value of 7 takes the next branch and becomes about 0.717.
    if (x < 0.0) return std::fmod(x, kCurveTwoPi) + kCurveTwoPi;
    if (x >= kCurveTwoPi) return std::fmod(x, kCurveTwoPi);
    return x;
}

// The end angle brought into [s, s + 2 pi).
double arcEndParam(const WzDbArcImpl* p)
{
    // With start 6 and end 1 the quotient is about -0.8, its floor is -1, and the result is 1 + 2
    // pi, about 7.283. Equal angles give the start itself, so such an arc has no sweep rather than
    // a full turn.
    return p->m_endAngle - std::floor((p->m_endAngle - p->m_startAngle) / kCurveTwoPi) * kCurveTwoPi;
}

// Takes the parameter as it is, without wrapping: for start 6 and end 1 it accepts 6 to 7.283 but
// not 0.5. A NaN fails both comparisons and is refused.
bool arcInRange(const WzDbArcImpl* p, double t)
{
    return t >= p->m_startAngle - 1e-10 && t <= arcEndParam(p) + 1e-10;
}
} // namespace

// Carries the two end points through the matrix and measures their angles again in the new plane,
// since the x axis that angles count from changes with the normal.
WzResult WzDbArcImpl::transformPlanar(const WzGeMatrix3d& matrix)
{
    // These points must be taken before the circle's step, which overwrites the centre, normal and
    // radius they are computed from.
    WzGePoint3d start = pointAtAngle(m_startAngle), end = pointAtAngle(m_endAngle);
    const WzResult result = WzDbCircleImpl::transformPlanar(matrix);
    // The circle's step refuses before it changes a field, so on this return the arc is as it was.
    if (result != eOk) return result;
    // From here m_normal is the new normal, so the points and the centre are all expressed in the
    // new plane's coordinates.
    start = worldToEcs(m_normal, start.transformBy(matrix));
    end = worldToEcs(m_normal, end.transformBy(matrix));
    const WzGePoint3d c = worldToEcs(m_normal, m_center);
    const WzGeVector3d zAxis(0.0, 0.0, 1.0), xAxis(1.0, 0.0, 0.0);
    m_startAngle = xAxis.angleTo(WzGeVector3d(start.x - c.x, start.y - c.y, 0.0), zAxis);
    m_endAngle = xAxis.angleTo(WzGeVector3d(end.x - c.x, end.y - c.y, 0.0), zAxis);
    // A negative triple product of the axes means the matrix mirrors. The ends then trade places,
    // because the stored arc runs counter-clockwise from start to end.
    if (matrix.getCsXAxis().crossProduct(matrix.getCsYAxis()).dotProduct(matrix.getCsZAxis()) < 0.0)
        std::swap(m_startAngle, m_endAngle);
    return eOk;
}

double WzDbArc::startAngle() const { return arcRead(this)->m_startAngle; }
double WzDbArc::endAngle() const { return arcRead(this)->m_endAngle; }
// Each angle is folded without regard to the other, so setting one never moves the other, and the
// start may end up larger than the end.
void WzDbArc::setStartAngle(double angle) { arcWrite(this)->m_startAngle = arcAngleInRange(angle); }
void WzDbArc::setEndAngle(double angle) { arcWrite(this)->m_endAngle = arcAngleInRange(angle); }

WzResult WzDbArc::getStartParam(double& param) const
{
    param = arcRead(this)->m_startAngle;
    return eOk;
}

WzResult WzDbArc::getEndParam(double& param) const
{
    // May exceed 2 pi, unlike endAngle(), so that the end parameter is not below the start
    // parameter.
    param = arcEndParam(arcRead(this));
    return eOk;
}

WzResult WzDbArc::getStartPoint(WzGePoint3d& point) const
{
    const WzDbArcImpl* p = arcRead(this);
    point = p->pointAtAngle(p->m_startAngle);
    return eOk;
}

WzResult WzDbArc::getEndPoint(WzGePoint3d& point) const
{
    const WzDbArcImpl* p = arcRead(this);
    // The stored angle serves without arcEndParam, as whole turns do not change the point.
    point = p->pointAtAngle(p->m_endAngle);
    return eOk;
}

WzResult WzDbArc::getPointAtParam(double param, WzGePoint3d& point) const
{
    const WzDbArcImpl* p = arcRead(this);
    // One turn is added to a parameter below the start, so an arc from 6 to 1 accepts 0.5 as
    // 6.783. A value just under the start is lifted too and then has to pass the range test at the
    // far end.
    if (param < p->m_startAngle) param += kCurveTwoPi;
    if (!arcInRange(p, param)) return eInvalidInput;
    point = p->pointAtAngle(param);
    return eOk;
}

// Finds the angle of the point about the centre, brings it into the arc's range, and then checks
// that the arc really passes through the point there.
WzResult WzDbArc::getParamAtPoint(const WzGePoint3d& point, double& param) const
{
    const WzDbArcImpl* p = arcRead(this);
    const WzGeVector3d v = point - p->m_center;
    // The centre itself has no direction, hence no angle.
    if (v.isZeroLength()) return eInvalidInput;
    const WzGeVector3d x = p->m_normal.perpVector();
    const WzGeVector3d y = p->m_normal.crossProduct(x);
    // The two dot products drop any offset along the normal; the comparison at the end catches a
    // point that is off the plane.
    double a = std::atan2(v.dotProduct(y), v.dotProduct(x));
    const double s = p->m_startAngle, e = arcEndParam(p);
    // The angle's slack grows with the rounding of coordinates far from the
    // origin, taken over the radius.
    const double pointTol = pointToleranceAt(std::max(WzGeSettings::defaultTolerance.pointValue, 1.5e-8),
                                             p->m_center, point);
    const double r = std::fabs(p->m_radius);
    // The slack stays between 1e-10 and 1e-6 radians: a tolerance of 1.5e-8 on radius 10 gives
    // 1.5e-9. A zero radius takes the lower bound and avoids the division.
    const double angleSlack = r > 0.0 ? std::max(1e-10, std::min(pointTol / r, 1e-6)) : 1e-10;
    const double lo = s - angleSlack, hi = e + angleSlack;
    if (a < lo)
    {
        // atan2 gives at most pi in size, while the range may lie above that. For a range of 6 to
        // 7 and an angle of 0.5, fmod leaves 0.5, still too low, and the added turn gives 6.783.
        a = std::fmod(a - s, kCurveTwoPi) + s;
        if (a < lo) a += kCurveTwoPi;
    }
    if (a > hi)
    {
        a = std::fmod(a - e, kCurveTwoPi) + e;
        if (a > hi) a -= kCurveTwoPi;
    }
    // The parameter is handed out before the tests, so the caller's variable changes even when the
    // point is refused.
    param = a;
    if (a < lo || a > hi || !std::isfinite(a)) return eInvalidInput;
    // An angle within the slack but outside the arc is moved onto the nearer end, so an accepted
    // parameter lies between start and end.
    a = a < s ? s : a > e ? e : a;
    param = a;
    const WzGeTolerance tol(std::max(WzGeSettings::defaultTolerance.vectorValue, 1.5e-8), pointTol);
    // Refuses a point that has a fitting angle but the wrong distance from the centre or the wrong
    // plane.
    if (!p->pointAtAngle(a).isEqualTo(point, tol)) return eInvalidInput;
    return eOk;
}

// A radius read from DXF may be negative: lengths go by its size.
WzResult WzDbArc::getDistAtParam(double param, double& dist) const
{
    const WzDbArcImpl* p = arcRead(this);
    // The parameter is not wrapped here as it is in getPointAtParam; for start 6 and end 1 the far
    // end must be given as 7.283.
    if (!arcInRange(p, param)) return eInvalidInput;
    dist = (param - p->m_startAngle) * std::fabs(p->m_radius);
    return eOk;
}

WzResult WzDbArc::getParamAtDist(double dist, double& param) const
{
    const WzDbArcImpl* p = arcRead(this);
    if (!std::isfinite(dist) || dist < -1e-10) return eInvalidInput;
    const double r = std::fabs(p->m_radius);
    // An arc of no size is all at its start.
    if (!(r > 0.0))
    {
        if (dist > 1e-10) return eInvalidInput;
        param = p->m_startAngle;
        return eOk;
    }
    // A tiny negative distance within the tolerance counts as zero. With start 1, radius 2 and
    // distance 3 the parameter is 2.5.
    param = (dist < 0.0 ? 0.0 : dist) / r + p->m_startAngle;
    // The parameter has already been written when a distance beyond the end is refused.
    return param > arcEndParam(p) + 1e-10 ? eInvalidInput : eOk;
}

WzResult WzDbArc::getFirstDeriv(double param, WzGeVector3d& deriv) const
{
    // The circle's derivatives accept any finite parameter, so the arc's limits have to be tested
    // first.
    if (!arcInRange(arcRead(this), param)) return eInvalidInput;
    return WzDbCircle::getFirstDeriv(param, deriv);
}

WzResult WzDbArc::getSecondDeriv(double param, WzGeVector3d& deriv) const
{
    if (!arcInRange(arcRead(this), param)) return eInvalidInput;
    return WzDbCircle::getSecondDeriv(param, deriv);
}

WzResult WzDbArc::getArea(double& area) const
{
    const WzDbArcImpl* p = arcRead(this);
    const double r = p->m_radius;
    area = 0.0;
    if (std::fabs(r) > 1e-10)
    {
        const double w = arcEndParam(p) - p->m_startAngle;
        // The sector less the triangle under the chord. A half turn on radius 2 gives 4 * pi / 2,
        // about 6.283; past a half turn the sine is negative and the triangle is added. Squaring
        // makes the radius's sign irrelevant.
        area = r * r * (w - std::sin(w)) / 2.0;
    }
    return eOk;
}

// Reverses the direction by turning the normal over, while the points of the arc stay in place.
// The opposite normal has the opposite x axis and the same y axis, so an angle a becomes pi - a,
// and the ends trade places.
WzResult WzDbArc::reverseCurve()
{
    WzDbArcImpl* p = arcWrite(this);
    // Both angles are saved first, as each new one is computed from the other old one. An arc from
    // 0 to pi/2 becomes pi/2 to pi.
    const double start = p->m_startAngle, end = p->m_endAngle;
    p->m_normal.negate();
    p->m_startAngle = arcAngleInRange(kCurvePi - end);
    p->m_endAngle = arcAngleInRange(kCurvePi - start);
    return eOk;
}

WzResult WzDbArc::getGeCurve(WzGeCurve3d*& pCurve) const
{
    const WzDbArcImpl* p = arcRead(this);
    // The caller receives a newly allocated curve. Its end angle is the lifted one, so the curve's
    // interval does not run backwards.
    pCurve = new WzGeCircArc3d(p->m_center, p->m_normal, WzGeMatrix3d::planeToWorld(p->m_normal).getCsXAxis(),
                               p->m_radius, p->m_startAngle, arcEndParam(p));
    return eOk;
}

WzResult WzDbArc::setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d* pNormal)
{
    WzDbArcImpl* p = arcWrite(this);
    // Only an open circular arc is taken; a closed one belongs to the circle's version of this
    // method.
    if (curve.type() != kCircArc3d || curve.isClosed()) return eWrongObjectType;
    const auto& arc = static_cast<const WzGeCircArc3d&>(curve);
    WzGeVector3d n = arc.normal();
    // The angles in the arc's own plane first; an opposite normal then runs
    // them the other way round (its x axis is the mirror of the arc's).
    const double offset = WzGeMatrix3d::planeToWorld(n).getCsXAxis().angleTo(arc.refVec(), n);
    // The geometry arc counts angles from its reference vector, the entity from the plane's x
    // axis, and the offset is the turn between them. With a reference vector a quarter turn on, 0
    // becomes pi/2.
    double start = arc.startAng() + offset, end = arc.endAng() + offset;
    bool mirrored = false;
    if (pNormal && !pNormal->isCodirectionalTo(n))
    {
        n = *pNormal;
        mirrored = true;
    }
    if (mirrored)
    {
        const double s = start;
        start = kCurvePi - end;
        end = kCurvePi - s;
    }
    p->m_center = arc.center();
    p->m_radius = arc.radius();
    p->setNormal(n);
    p->m_startAngle = arcAngleInRange(start);
    p->m_endAngle = arcAngleInRange(end);
    return eOk;
}

WzResult WzDbArc::subTransformBy(const WzGeMatrix3d& xform)
{
    const WzResult result = arcWrite(this)->transformPlanar(xform);
    if (result != eOk) return result;
    // Extended data follows only once the geometry has been transformed, so a refused matrix
    // leaves both unchanged.
    transformXData(this, xform);
    return eOk;
}

WzSmartPtr<WzDbEntity> WzDbArc::getSubentity(const WzDbSubentityPath&) const
{
    arcRead(this);
    return tryCast<WzDbEntity>(cloneObject().get());
}

WzResult WzDbArc::subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const
{
    WzSmartPtr<WzDbEntity> pBase;
    try
    {
        // The ordinary transformed copy comes first. A thrown error ends the attempt with its
        // code, while a returned failure or an empty copy goes on to the ellipse.
        if (WzDbEntity::subGetTransformedCopy(xform, pBase) == eOk && pBase)
        {
            pCopy = pBase;
            return eOk;
        }
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    const WzDbArcImpl* p = arcRead(this);
    return circleEllipseCopy(this, p, p->m_startAngle, p->m_endAngle, xform, pCopy, true);
}

bool WzDbArc::subWorldDraw(WzGiWorldDraw* pWd)
{
    const WzDbArcImpl* p = arcRead(this);
    const WzGeVector3d startVector = p->vectorAtAngle(p->m_startAngle, 1.0);
    double sweep = p->m_endAngle - p->m_startAngle;
    // One turn is enough while both angles lie in [0, 2 pi): start 6 and end 1 give -5, then about
    // 1.283.
    if (sweep < 0.0) sweep += kCurveTwoPi;
    if (std::fabs(sweep) > kCurveTwoPi) sweep = kCurveTwoPi;
    pWd->geometry().circularArc(p->m_center, p->m_radius, p->m_normal, startVector, sweep, 0);
    return true;
}

namespace
{
// The circle's rows and the arc's as one visit (the DWG record and R12), and
// the arc's alone (its DXF subclass).
#define WZ_ROWS ArcFieldRows
#define WZ_ROWS_BASE_TABLE "database/curves/WzDbCircle.fields.def"
#define WZ_ROWS_TABLE "database/curves/WzDbArc.fields.def"
#include "database/filing/WzDbFieldRows.inc"
#define WZ_ROWS ArcOwnFieldRows
#define WZ_ROWS_TABLE "database/curves/WzDbArc.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The arc's filing for its entry points (WzDbFiledClass.h): its DWG record
// follows the entity's, its DXF subclass the circle's.
struct ArcFiledClass
{
    using Impl = WzDbArcImpl;
    using Rows = ArcFieldRows;
    using DxfRows = ArcOwnFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbArc";
    // An R12 arc has its angles before the normal.
    static constexpr const char* kR12Order[] = {"m_thickness", "m_center",   "m_radius",
                                                "m_startAngle", "m_endAngle", "m_normal"};
    // An R12 arc's centre whose groups are missing is the origin.
    static void startR12(WzDbArcImpl& r) { r.m_center = WzGePoint3d(); }
};
} // namespace

WZ_FILED_ENTITY_OF(WzDbArc, WzDbEntity, WzDbCircle, ArcFiledClass)

void WzDbArc::copyContentsFrom(const WzRxObject* pSource)
{
    // The circle's copy step brings everything except the angles. The source must be an arc, as
    // the cast below is not checked.
    WzDbCircle::copyContentsFrom(pSource);
    WzDbArcImpl* p = arcWrite(this);
    const WzDbArcImpl* s = arcRead(static_cast<const WzDbArc*>(pSource));
    // Copied as stored and not through the setters, so the clone's angles equal the source's
    // exactly.
    p->m_startAngle = s->m_startAngle;
    p->m_endAngle = s->m_endAngle;
}

// --- R12 DWG ------------------------------------------------------------------------------------

namespace
{
// The rows of WzDbArc.r12dwg.def as one visit.
#define WZ_ROWS ArcR12DwgRows
#define WZ_ROWS_TABLE "database/curves/WzDbArc.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"

// Its R12 DWG record is these rows, read into its record.
struct ArcR12DwgFiledClass : ArcFiledClass
{
    using R12DwgRows = ArcR12DwgRows;
};
} // namespace

WZ_FILED_R12DWG(WzDbArc, ArcR12DwgFiledClass::Impl, ArcR12DwgFiledClass::R12DwgRows)
