/*
 * Keeps a helix as a spline curve together with the parameters that can produce it: axis, start
 * point, radius, turns, height per turn and hand. Control runs from parameters to curve through
 * rebuildCurve, after a DWG file read and after a transform, and does nothing while the rebuild
 * flag is clear. Filing goes through a temporary HelixFiling, whose store steps put the values
 * read back into the impl. Since curve and parameters are held side by side, an edit has to change
 * both, as subTransformBy and reverseCurve do.
 */
#include "database/curves/WzDbHelix.h"
#include "database/curves/WzDbHelixImpl.h"

#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"

#include <algorithm>
#include <cmath>

using namespace wzcurves;

namespace
{
constexpr double kHelixTwoPi = 6.28318530717958647692;
} // namespace

// Samples the helix in the plane frame of its axis, fits a cubic-like path through the samples
// with known end tangents, and keeps the resulting control points. The checks that throw come
// before m_curve is set, so a refused rebuild leaves the old curve in place.
void WzDbHelixImpl::rebuildCurve()
{
    if (!(m_helixFlags & kRebuildFromParameters)) return;
    const WzGeMatrix3d toWorld = WzGeMatrix3d::planeToWorld(m_axisVector);
    const WzGeMatrix3d toPlane = WzGeMatrix3d::worldToPlane(m_axisVector);
    // Eight samples per turn plus the closing one: 3 turns give 25 points, 45 degrees apart. The
    // range test is written negated so that a NaN count fails it too, before the cast to int.
    const double count = std::round(m_turns * 8.0 + 1.0);
    // Turns far past what a curve can hold are refused before any array is made.
    if (!(count >= -2147483648.0 && count <= 2147483647.0) || count > 1e6) throw WzError(eAnArithmeticOverflow);
    const int n = int(count);
    WzGePoint3d s = m_startPoint, b = m_axisBasePoint;
    s.transformBy(toPlane);
    b.transformBy(toPlane);
    // A left-handed helix is worked out as a right-handed one with y mirrored: h flips y on the
    // way in here, and again for each point and both tangents on the way out.
    const double h = (m_helixFlags & kRightHanded) ? 1.0 : -1.0;
    const double t0 = std::atan2((s.y - b.y) * h, s.x - b.x);
    // The start point's height is dropped, so d is the distance from the axis alone and the curve
    // begins level with the base point.
    s.z = b.z;
    const double d = s.distanceTo(b);
    const double sweep = m_turns * kHelixTwoPi;
    WzArray<WzGePoint3d> points;
    points.setPhysicalLength(std::uint32_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
    {
        const double t = n > 1 ? t0 + double(i) * sweep / double(n - 1) : t0;
        // The radius runs linearly from d at the start to m_radius at the end. With d = 2,
        // m_radius = 4 and half the sweep done, r is 3. Zero turns make this 0/0, and the NaN is
        // caught by the finite check below.
        const double r = (m_radius - d) * (t - t0) / sweep + d;
        WzGePoint3d q(b.x + r * std::cos(t), b.y + h * r * std::sin(t), b.z + (t - t0) * m_turnHeight / kHelixTwoPi);
        q.transformBy(toWorld);
        points.append(q);
    }
    // The tangents are the derivative of the sampled position by angle, multiplied by sweep to
    // clear the division. The radius is d at the start and d + f at the end, hence g in one and g
    // + sweep * f in the other.
    const double f = m_radius - d, g = sweep * d, t1 = t0 + sweep;
    WzGeVector3d start(f * std::cos(t0) - g * std::sin(t0), g * std::cos(t0) + f * std::sin(t0), m_turns * m_turnHeight);
    WzGeVector3d end(f * std::cos(t1) - (g + sweep * f) * std::sin(t1), (g + sweep * f) * std::cos(t1) + f * std::sin(t1),
                     m_turns * m_turnHeight);
    if (h < 0.0)
    {
        start.y = -start.y;
        end.y = -end.y;
    }
    for (WzGeVector3d* v : {&start, &end})
    {
        v->transformBy(toWorld);
        // A vector too short to have a direction is passed on unnormalized.
        if (v->length() > 1e-10) v->normalize(WzGeTolerance(1e-10, 1e-10));
    }
    for (const WzGePoint3d& q : points)
        if (!isFinite(q)) throw WzError(eAnArithmeticOverflow);
    // Control points without fit data.
    const WzGeNurbCurve3d fitted(points, start, end, true, true, 0);
    int degree = 0;
    bool rational = false, periodic = false;
    WzGeKnotVector knots;
    WzArray<WzGePoint3d> controlPoints;
    WzArray<double> weights;
    fitted.getDefinitionData(degree, rational, periodic, knots, controlPoints, weights);
    m_curve.set(degree, knots, controlPoints, weights, periodic);
    // The curve now stands on control points alone, so flags claiming fit data must go, and the
    // cached planarity belongs to the old curve.
    m_splineFlags &= ~(kFitMethod | kFitDataStored);
    invalidatePlanarity();
}

WZ_DB_DEFINE_MEMBERS(WzDbHelix, WzDbSpline, AcDbHelix)
WZ_DB_DEFINE_CREATOR(AcDbHelix, &WzDbHelix::pseudoConstructor)

WzDbHelix::WzDbHelix(WzDbHelixImpl* pImpl) noexcept : WzDbSpline(pImpl) {}
WzDbHelix::WzDbHelix() : WzDbHelix(new WzDbHelixImpl()) {}
WzSmartPtr<WzDbHelix> WzDbHelix::createObject() { return wzCreateObjectWithImpl<WzDbHelix, WzDbHelixImpl>(); }
WzRxObjectPtr WzDbHelix::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
WzDbHelixImpl* helixRead(const WzDbHelix* p) { return readable<WzDbHelixImpl>(p); }
WzDbHelixImpl* helixWrite(const WzDbHelix* p) { return writable<WzDbHelixImpl>(p); }
} // namespace

WzGePoint3d WzDbHelix::axisPoint() const { return helixRead(this)->m_axisBasePoint; }
WzGePoint3d WzDbHelix::startPoint() const { return helixRead(this)->m_startPoint; }
WzGeVector3d WzDbHelix::axisVector() const { return helixRead(this)->m_axisVector; }
// The radius at the end of the sweep; the one at the start is not stored but follows from the
// start point's distance to the axis.
double WzDbHelix::radius() const { return helixRead(this)->m_radius; }
double WzDbHelix::turns() const { return helixRead(this)->m_turns; }
// Rise along the axis for one full turn, so the whole helix climbs this times turns().
double WzDbHelix::turnHeight() const { return helixRead(this)->m_turnHeight; }
bool WzDbHelix::isRightHanded() const { return (helixRead(this)->m_helixFlags & WzDbHelixParameters::kRightHanded) != 0; }
std::uint8_t WzDbHelix::constraint() const { return helixRead(this)->m_constraint; }

void WzDbHelix::copyContentsFrom(const WzRxObject* pSource)
{
    WzDbSpline::copyContentsFrom(pSource);
    const auto* pHelix = dynamic_cast<const WzDbHelix*>(pSource);
    // A source of another class has given its spline part by now; the helix parameters here stay
    // as they were.
    if (!pHelix) return;
    WzDbHelixImpl* p = helixWrite(this);
    const WzDbHelixImpl* s = helixRead(pHelix);
    // Assigns just the parameter base, leaving alone the spline state copied above.
    static_cast<WzDbHelixParameters&>(*p) = static_cast<const WzDbHelixParameters&>(*s);
}

// --- filing ----------------------------------------------------------------------------------

namespace
{
// What the rows of WzDbHelix.fields.def file: the parameters as filed (a DXF
// read starts from the helix's own) and the hand.
struct HelixFiling
{
    WzDbHelixImpl& self;
    WzDbHelixParameters values;
    bool rightHanded = true;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
};

HelixFiling helixFiling(const WzDbHelixImpl* p)
{
    // One struct serves both reading and writing, so constness is cast away here; a caller that
    // writes must leave self unchanged.
    HelixFiling filing{*const_cast<WzDbHelixImpl*>(p), static_cast<const WzDbHelixParameters&>(*p)};
    filing.rightHanded = (p->m_helixFlags & WzDbHelixParameters::kRightHanded) != 0;
    return filing;
}

// Stores the parameters read. A DWG record sets the flags anew and a file's
// curve is made anew from the parameters, over the parameter range the file
// stored; a DXF record changes only the hand, and the spline groups read
// before stay the curve.
struct HelixStoreStep
{
    static void readDwg(WzDbDwgFiler* pFiler, HelixFiling& r)
    {
        WzDbHelixImpl* p = &r.self;
        static_cast<WzDbHelixParameters&>(*p) = r.values;
        p->m_helixFlags =
            (r.rightHanded ? WzDbHelixParameters::kRightHanded : 0u) | WzDbHelixParameters::kRebuildFromParameters;
        // Other filers carry the curve exactly as held, so it is not made anew for them.
        if (pFiler->kind() != WzDbFiler::FileFiler) return;
        const WzGeKnotVector& stored = p->m_curve.knots();
        if (stored.length() < 2) return;
        // Copied out before the rebuild, because stored refers to the knots that rebuildCurve
        // replaces.
        const double a0 = stored[0], a1 = stored[stored.length() - 1];
        try
        {
            p->rebuildCurve();
        }
        catch (const WzError&)
        {
            // Parameters that give no curve leave the stored one.
            return;
        }
        const int count = p->m_curve.numKnots();
        // Taken before the loop, which overwrites the last knot as well. With a stored range of 2
        // to 10 and a rebuilt last knot of 4, a knot of 2 becomes 2 * 8 / 4 + 2 = 6 and the last
        // lands on 10.
        const double last = count > 0 ? p->m_curve.knotAt(count - 1) : 0.0;
        if (count > 0 && last != 0.0 && std::isfinite(last))
            for (int k = 0; k < count; ++k) p->m_curve.setKnotAt(k, p->m_curve.knotAt(k) * (a1 - a0) / last + a0);
    }
    static WzResult endDxf(WzDbDxfFiler*, HelixFiling& r)
    {
        WzDbHelixImpl* p = &r.self;
        // Saved before the parameters are assigned, so the bits other than hand and rebuild come
        // from the helix itself.
        const std::uint32_t flags = p->m_helixFlags;
        static_cast<WzDbHelixParameters&>(*p) = r.values;
        p->m_helixFlags = (r.rightHanded ? flags | WzDbHelixParameters::kRightHanded
                                         : flags & ~WzDbHelixParameters::kRightHanded) |
                          WzDbHelixParameters::kRebuildFromParameters;
        return eOk;
    }
};

// Undo and page records keep the flags as held: a read marks the curve as
// the parameters' to rebuild, which a curve held apart from them is not.
bool helixFilesHeldFlags(int kind) noexcept
{
    return carriesHeldState(kind);
}

// Reader and writer must stay a matching pair of one 32-bit value, or the fields after it shift.
struct HelixHeldFlagsStep
{
    static void readDwg(WzDbDwgFiler* pFiler, HelixFiling& r)
    {
        r.self.m_helixFlags = std::uint32_t(pFiler->readInt32());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const HelixFiling& r)
    {
        pFiler->writeInt32(std::int32_t(r.self.m_helixFlags));
    }
};

// The rows of WzDbHelix.fields.def as visits.
#define WZ_ROWS HelixFieldRows
#define WZ_ROWS_TABLE "database/curves/WzDbHelix.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The helix's filing for its entry points (WzDbFiledClass.h): the rows visit
// its filed values; DXF groups of no row are passed over.
struct HelixFiledClass
{
    using Impl = WzDbHelixImpl;
    using Rows = HelixFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbHelix";
    static HelixFiling filed(const WzDbHelixImpl* p) { return helixFiling(p); }
    static void otherGroup(WzDbHelix*, WzDbHelixImpl&, WzDbDxfFiler*, int) {}
    // Versions before R13 get no helix part of their own in DXF.
    static bool writesOwnDxf(const WzDbDxfFiler* pFiler) { return since(pFiler->fileVersion(), WzDwgVersion::R13); }
};
} // namespace

WZ_FILED_DWG(WzDbHelix, WzDbSpline, HelixFiledClass)

WzResult WzDbHelix::readOwnDwgFields(WzDbDwgFiler* pFiler)
{
    // The spline part has to come first: the helix's store step takes the parameter range from the
    // knots it has read. A failure there ends the read before the helix fields.
    const WzResult result = WzDbSpline::readOwnDwgFields(pFiler);
    if (result != eOk) return result;
    return wzfields::readDwgOwnPart<HelixFiledClass>(this, pFiler);
}

void WzDbHelix::writeOwnDwgFields(WzDbDwgFiler* pFiler) const
{
    // Same order as in readOwnDwgFields, spline part before helix part.
    WzDbSpline::writeOwnDwgFields(pFiler);
    wzfields::writeDwgOwnPart<HelixFiledClass>(this, pFiler);
}
WZ_FILED_DXF(WzDbHelix, WzDbSpline, HelixFiledClass)

// --- geometry ------------------------------------------------------------------------------------

void WzDbHelixImpl::decomposeForSave(WzDbObject* pEntity, int format, int version)
{
    WzDbSplineImpl::decomposeForSave(pEntity, format, version);
    // For format 1, versions from R13 up to but not including R2000 go on to the replacement
    // below; R2000 itself keeps the helix.
    if (format != 1 || !since(version, WzDwgVersion::R13) || !before(version, WzDwgVersion::R2000)) return;
    const WzSmartPtr<WzDbSpline> pSpline = static_cast<const WzDbHelix*>(pEntity)->toSpline();
    // The plain spline takes over the helix's identity.
    pEntity->transferIdentityTo(pSpline.get(), true, true);
}

// Copies the curve as it stands, without a rebuild, so the spline matches what the helix currently
// holds; the helix parameters are not carried over.
WzSmartPtr<WzDbSpline> WzDbHelix::toSpline() const
{
    const WzDbHelixImpl* p = helixRead(this);
    WzSmartPtr<WzDbSpline> pSpline = WzDbSpline::createObject();
    pSpline->copyPropertiesFrom(this);
    auto* q = static_cast<WzDbSplineImpl*>(WzDbObjectImpl::getImpl(pSpline.get()));
    q->m_curve = p->m_curve;
    q->m_splineFlags = p->m_splineFlags;
    q->m_knotParameterization = p->m_knotParameterization;
    q->m_controlPointTolerance = p->m_controlPointTolerance;
    q->m_normal = p->m_normal;
    // The fields were written directly, past any setter, so the planarity has to be reset by hand.
    q->invalidatePlanarity();
    return pSpline;
}

WzResult WzDbHelix::subTransformBy(const WzGeMatrix3d& xform)
{
    // A helix under uneven scaling or shear is no longer a helix, so such a matrix is refused
    // before anything changes.
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    WzDbHelixImpl* p = helixWrite(this);
    p->m_axisBasePoint.transformBy(xform);
    p->m_startPoint.transformBy(xform);
    WzGeVector3d axis = p->m_axisVector;
    axis.normalizeGetLength(1e-300);
    const bool climbs = std::fabs(p->m_turnHeight) > 1e-10;
    // Giving the axis the length of one turn's rise lets a single transform yield both results: a
    // height of 2 under scale 3 comes out as length 6, and normalizing then restores the
    // direction. A flat helix keeps its height and transforms the bare direction.
    if (climbs) axis *= p->m_turnHeight;
    axis.transformBy(xform);
    if (climbs) p->m_turnHeight = axis.length();
    axis.normalizeGetLength(1e-300);
    p->m_axisVector = axis;
    if (axis.isZeroLength())
    {
        // With no axis there is no perpendicular to measure, so the matrix's own scale is used.
        p->m_radius *= xform.scale();
    }
    else
    {
        // Measures the new radius by transforming a vector of that length at right angles to the
        // axis.
        WzGeVector3d across = axis.perpVector();
        across.normalizeGetLength(1e-300);
        across *= p->m_radius;
        across.transformBy(xform);
        p->m_radius = across.length();
    }
    // A mirroring matrix turns a right-handed helix into a left-handed one and back.
    if (xform.det() < 0.0) p->m_helixFlags ^= WzDbHelixParameters::kRightHanded;
    // Either path applies the transform to the curve once: the rebuild starts from parameters
    // already transformed, while a curve held apart from them is transformed itself.
    if (p->m_helixFlags & WzDbHelixParameters::kRebuildFromParameters)
        p->rebuildCurve();
    else
        p->m_curve.transformBy(xform);
    transformXData(this, xform);
    return eOk;
}

WzResult WzDbHelix::reverseCurve()
{
    WzDbHelixImpl* p = helixWrite(this);
    WzGePoint3d end;
    // The end point is needed before any parameter changes, and a failure here leaves them all as
    // they were.
    const WzResult result = getEndPoint(end);
    if (result != eOk) return result;
    // The old start radius becomes the end radius, so it must be measured before the start and
    // base points move.
    p->m_radius = p->m_startPoint.distanceTo(p->m_axisBasePoint);
    p->m_startPoint = end;
    // Moves the base to the other end of the axis: height 2 and 3 turns shift it by 6. This relies
    // on a unit axis vector. The hand stays, since running a helix backwards does not change it.
    p->m_axisBasePoint += p->m_axisVector * (p->m_turnHeight * p->m_turns);
    p->m_axisVector = -p->m_axisVector;
    return WzDbSpline::reverseCurve();
}

WzResult WzDbHelix::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    entities.append(WzRxObjectPtr(toSpline()));
    return eOk;
}

bool WzDbHelix::subWorldDraw(WzGiWorldDraw* pWd)
{
    WzDbSpline::subWorldDraw(pWd);
    const WzDbHelixImpl* p = helixRead(this);
    WzDbDatabase* pDb = p->m_pDatabase;
    // A helix outside a database falls back on the one being drawn for.
    if (!pDb && pWd->context()) pDb = pWd->context()->database();
    if (!pDb || !pDb->impl()->m_SPLFRAME) return true;
    int degree = 0;
    bool rational = false, closed = false, periodic = false;
    WzArray<WzGePoint3d> points;
    WzArray<double> knots, weights;
    double controlTolerance = 0.0, knotTolerance = 0.0;
    getNurbsData(degree, rational, closed, periodic, points, knots, weights, controlTolerance, knotTolerance);
    if (points.isEmpty()) return true;
    // Repeats the first control point so that the frame's polyline closes.
    if (closed) points.append(points[0]);
    pWd->subEntityTraits().setLineType(pDb->continuousLinetypeId());
    pWd->geometry().polyline(points.length(), points.asArrayPtr(), nullptr, -1);
    return true;
}
