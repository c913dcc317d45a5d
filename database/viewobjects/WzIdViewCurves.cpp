// The view curves and the view block reference: one drawing view's copies of
// lines, circles, arcs, ellipses, splines and block references, drawn only in
// the viewport they belong to.

#include <cmath>

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/viewobjects/WzIdBlockReference.h"
#include "database/viewobjects/WzIdViewArc.h"
#include "database/viewobjects/WzIdViewCircle.h"
#include "database/viewobjects/WzIdViewEllipse.h"
#include "database/viewobjects/WzIdViewLine.h"
#include "database/viewobjects/WzIdViewSpline.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
// Whether the entity lies in its drawing's paper-space block.
bool idViewInPaperSpace(const WzDbEntity* pEntity)
{
    WzDbDatabase* pDb = pEntity->database();
    // An entity without a database or owner counts as outside paper space. The owner test also
    // keeps a null owner from matching a null block id.
    return pDb && !pEntity->ownerId().isNull() && pEntity->ownerId() == pDb->paperSpaceBlockId();
}

bool idViewInItsViewport(WzGiViewportDraw* pVd, const WzDbObjectId& viewportId)
{
    // A null id matches no viewport, so outside paper space an entity whose viewport was never set
    // is not drawn at all.
    return !viewportId.isNull() && pVd->viewportObjectId() == viewportId;
}

// What a view class's table files: its viewport id.
struct IdViewFiling
{
    // A reference rather than a copy, so reading through the rows fills the entity's own member.
    // Writing uses the same struct, which is why writeDwgFields casts away const to build it.
    WzDbObjectId& viewportId;
    const WzDbObjectImpl* pImpl;
    const WzDbObjectImpl* filedObject() const noexcept { return pImpl; }
};
// Both macros must be set before the include that uses them: one names the row type, IdViewRows,
// which the class macro below passes to the reading and writing calls, the other names the table
// of rows.
#define WZ_ROWS IdViewRows
#define WZ_ROWS_TABLE "database/viewobjects/WzIdViewCurves.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// The view block reference's record: the reference's, warning on a DXF save.
class WzIdBlockReferenceImpl : public WzDbBlockReferenceImpl
{
public:
    void decomposeForSave(WzDbObject* pObject, int format, int version) override
    {
        // Format 1 is the DXF save. A record without a database, or a database without services,
        // skips the warning; the parent's step below runs either way.
        if (format == 1)
            if (WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr)
                pServices->warning(pServices->formatMessage(eInventorObjectsNotSavedToDxf));
        WzDbBlockReferenceImpl::decomposeForSave(pObject, format, version);
    }
};

// What the six view classes share: creation, the viewport id, its filing,
// drawing in paper space as the parent and the empty explode.
#define WZ_ID_VIEW_CLASS(Cls, Parent, ParentImpl, Sym)                                                      \
    WZ_DB_DEFINE_MEMBERS(Cls, Parent, Sym)                                                                  \
    WZ_DB_DEFINE_CREATOR(Sym, &Cls::pseudoConstructor)                                                      \
    WzSmartPtr<Cls> Cls::createObject() { return wzCreateObjectWithImpl<Cls, ParentImpl>(); }              \
    WzRxObjectPtr Cls::pseudoConstructor() { return WzRxObjectPtr(createObject()); }                        \
    WzDbObjectId Cls::viewportId() const                                                                    \
    {                                                                                                       \
        requireReadOpen();                                                                                  \
        return m_viewportId;                                                                                \
    }                                                                                                       \
    void Cls::setViewportId(const WzDbObjectId& id)                                                         \
    {                                                                                                       \
        requireWriteOpen();                                                                                 \
        m_viewportId = id;                                                                                  \
    }                                                                                                       \
    bool Cls::subWorldDraw(WzGiWorldDraw* pWd)                                                              \
    {                                                                                                       \
        requireReadOpen();                                                                                  \
        if (idViewInPaperSpace(this)) return Parent::subWorldDraw(pWd);                                     \
        return false;                                                                                       \
    }                                                                                                       \
    WzResult Cls::subExplode(WzArray<WzRxObjectPtr>&) const { return eOk; }                                 \
    void Cls::copyContentsFrom(const WzRxObject* pSource)                                                   \
    {                                                                                                       \
        Parent::copyContentsFrom(pSource);                                                                  \
        if (const auto* pFrom = dynamic_cast<const Cls*>(pSource)) m_viewportId = pFrom->m_viewportId;     \
    }                                                                                                       \
    WzResult Cls::readDwgFields(WzDbDwgFiler* pFiler)                                                       \
    {                                                                                                       \
        requireWriteOpen(true, true);                                                                       \
        const WzResult result = Parent::readDwgFields(pFiler);                                              \
        if (result != eOk) return result;                                                                   \
        IdViewFiling filing{m_viewportId, WzDbObjectImpl::getImpl(this)};                                   \
        return wzfields::readDwgRows(pFiler, filing, IdViewRows{});                                         \
    }                                                                                                       \
    void Cls::writeDwgFields(WzDbDwgFiler* pFiler) const                                                    \
    {                                                                                                       \
        requireReadOpen();                                                                                  \
        Parent::writeDwgFields(pFiler);                                                                     \
        IdViewFiling filing{const_cast<WzDbObjectId&>(m_viewportId), WzDbObjectImpl::getImpl(this)};       \
        wzfields::writeDwgTable(pFiler, filing, IdViewRows{});                                              \
    }

// The five curves use their parent's record, and only the block reference has its own, for the DXF
// warning. In the generated methods the parent's fields come first both in reading and in writing,
// so the viewport id is found where it was written; if the parent's read fails, the id stays
// unchanged. Outside paper space subWorldDraw returns false, which in this drawing protocol asks
// for a call per viewport. That call, subViewportDraw, is not generated, so a new view class must
// define it below.
WZ_ID_VIEW_CLASS(WzIdViewLine, WzDbLine, WzDbLineImpl, AcIdViewLine)
WZ_ID_VIEW_CLASS(WzIdViewCircle, WzDbCircle, WzDbCircleImpl, AcIdViewCircle)
WZ_ID_VIEW_CLASS(WzIdViewArc, WzDbArc, WzDbArcImpl, AcIdViewArc)
WZ_ID_VIEW_CLASS(WzIdViewEllipse, WzDbEllipse, WzDbEllipseImpl, AcIdViewEllipse)
WZ_ID_VIEW_CLASS(WzIdViewSpline, WzDbSpline, WzDbSplineImpl, AcIdViewSpline)
WZ_ID_VIEW_CLASS(WzIdBlockReference, WzDbBlockReference, WzIdBlockReferenceImpl, AcIdBlockReference)
#undef WZ_ID_VIEW_CLASS

void WzIdViewLine::subViewportDraw(WzGiViewportDraw* pVd)
{
    // The same gate opens all six subViewportDraw methods. In paper space subWorldDraw already
    // went to the parent, so the viewport part does too; anywhere else the entity supplies its own
    // geometry, and only to the viewport whose id it holds.
    if (idViewInPaperSpace(this))
    {
        WzDbLine::subViewportDraw(pVd);
        return;
    }
    if (!idViewInItsViewport(pVd, viewportId())) return;
    const WzGePoint3d points[2] = {startPoint(), endPoint()};
    // Kept in a local because polyline takes the normal by address.
    const WzGeVector3d n = normal();
    pVd->geometry().polyline(2, points, &n);
}

void WzIdViewCircle::subViewportDraw(WzGiViewportDraw* pVd)
{
    if (idViewInPaperSpace(this))
    {
        WzDbCircle::subViewportDraw(pVd);
        return;
    }
    if (!idViewInItsViewport(pVd, viewportId())) return;
    pVd->geometry().circle(center(), radius(), normal());
}

void WzIdViewArc::subViewportDraw(WzGiViewportDraw* pVd)
{
    if (idViewInPaperSpace(this))
    {
        WzDbArc::subViewportDraw(pVd);
        return;
    }
    if (!idViewInItsViewport(pVd, viewportId())) return;
    const double r = radius();
    WzGePoint3d start;
    getStartPoint(start);
    // The direction from the centre to the start point, made unit length by the radius: centre 1,1
    // with start 1,4 and radius 3 gives 0,1,0. A zero radius would divide by zero, so it gets a
    // zero vector.
    const WzGeVector3d startVector = r != 0.0 ? (start - center()) / r : WzGeVector3d(0.0, 0.0, 0.0);
    double sweep = endAngle() - startAngle();
    // An arc that crosses angle zero has an end smaller than its start: 350 to 10 degrees gives
    // -340, and the added turn makes it 20.
    if (sweep < 0.0) sweep += 2.0 * M_PI;
    // Angles more than a turn apart are cut to one full turn, so 0 to 450 degrees is drawn as 360.
    if (sweep > 2.0 * M_PI) sweep = 2.0 * M_PI;
    pVd->geometry().circularArc(center(), r, normal(), startVector, sweep, 0);
}

void WzIdViewEllipse::subViewportDraw(WzGiViewportDraw* pVd)
{
    if (idViewInPaperSpace(this))
    {
        WzDbEllipse::subViewportDraw(pVd);
        return;
    }
    if (!idViewInItsViewport(pVd, viewportId())) return;
    // Each axis vector carries both direction and radius; the arc below wants them apart, as a
    // unit vector and a length.
    const WzGeVector3d major = majorAxis(), minor = minorAxis();
    const double majorLength = major.length(), minorLength = minor.length();
    // Written as a negated test so that a NaN length is refused along with zero, before either is
    // used as a divisor.
    if (!(majorLength > 0.0) || !(minorLength > 0.0)) return;
    double startParam = 0.0, endParam = 0.0;
    // These are ellipse parameters, not angles seen from the centre. With radii 4 and 2, parameter
    // 45 degrees is the point 2.83,1.41, which lies at about 27 degrees.
    getStartParam(startParam);
    getEndParam(endParam);
    const WzGeEllipArc3d arc(center(), major / majorLength, minor / minorLength, majorLength, minorLength, startParam,
                             endParam);
    pVd->geometry().ellipArc(arc, nullptr, 0);
}

void WzIdViewSpline::subViewportDraw(WzGiViewportDraw* pVd)
{
    if (idViewInPaperSpace(this))
    {
        WzDbSpline::subViewportDraw(pVd);
        return;
    }
    if (!idViewInItsViewport(pVd, viewportId())) return;
    int degree = 0;
    bool rational = false, closed = false, periodic = false;
    WzArray<WzGePoint3d> points;
    WzArray<double> knots, weights;
    double pointTolerance = 0.0, knotTolerance = 0.0;
    getNurbsData(degree, rational, closed, periodic, points, knots, weights, pointTolerance, knotTolerance);
    // Without control points there is no curve to build, and the closing step further down would
    // read a first point that does not exist.
    if (points.isEmpty()) return;
    // The knot vector gets a fixed tolerance of 1e-9; the two tolerances fetched from the spline
    // are not passed on.
    const WzGeKnotVector knotVector(knots, 1e-9);
    // The weights are handed over only for a rational spline; otherwise the constructor without
    // weights is chosen.
    if (rational)
        pVd->geometry().nurbs(WzGeNurbCurve3d(degree, knotVector, points, weights, periodic));
    else
        pVd->geometry().nurbs(WzGeNurbCurve3d(degree, knotVector, points, periodic));
    WzDbDatabase* pDb = database();
    // A spline outside any database takes the one being drawn, so SPLFRAME can still be looked up.
    // With neither, the curve is drawn without its frame.
    if (!pDb && pVd->context()) pDb = pVd->context()->database();
    if (!pDb || !pDb->impl()->m_SPLFRAME) return;
    // Set after the curve has been sent, so the continuous linetype applies to the control frame
    // alone; moved above the nurbs calls it would change the curve too.
    pVd->subEntityTraits().setLineType(pDb->continuousLinetypeId());
    // Repeats the first point to close the frame, so 4 control points make a polyline of 5. The
    // explicit copy keeps the value valid if append has to move the array while growing.
    if (closed) points.append(WzGePoint3d(points[0]));
    pVd->geometry().polyline(points.length(), points.asArrayPtr());
}

void WzIdBlockReference::subViewportDraw(WzGiViewportDraw* pVd)
{
    if (idViewInPaperSpace(this))
    {
        WzDbBlockReference::subViewportDraw(pVd);
        return;
    }
    if (!idViewInItsViewport(pVd, viewportId())) return;
    // The block stays referenced by these pointers until the method returns, which covers the
    // whole draw call. If it cannot be opened, nothing is drawn.
    const WzDbObjectPtr pObject = blockTableRecord().open(WzDb::kForRead);
    if (!pObject) return;
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
    WzGeMatrix3d xform = blockTransform();
    // Clears only residue far below rounding error: 1e-21 becomes 0, while 6e-17, a typical
    // computed cosine of 90 degrees, stays. The change is made to a local copy, not to the
    // reference.
    for (auto& row : xform.entry)
        for (double& e : row)
            if (std::fabs(e) <= 1e-20) e = 0.0;
    // The block's contents are in its own coordinates, so the reference's placement must be pushed
    // before the draw. The pop has to match it, or whatever is drawn next would be moved as well.
    pVd->geometry().pushModelTransform(xform);
    pVd->geometry().draw(pBlock.get());
    pVd->geometry().popModelTransform();
}

namespace
{
// The viewport's transform from model space onto its layout: the view's
// target and direction to display coordinates, turned by the twist, centred
// and scaled into the viewport's rectangle.
WzGeMatrix3d idViewportModelToPaper(const WzDbViewport* pViewport)
{
    const double viewHeight = pViewport->viewHeight();
    // Paper length per model length: a viewport 20 high showing a view 10 high gives 2. A view
    // height of zero falls back to 1 instead of dividing by it.
    const double scale = viewHeight != 0.0 ? pViewport->height() / viewHeight : 1.0;
    const WzGePoint2d c = pViewport->viewCenter();
    // The factors act from the last to the first, so their order matters. Take a top view with
    // target at the origin, no twist, view centre 3,0, scale 2 and viewport centre 100,50: model
    // point 4,1 moves to 1,1, scales to 2,2 and lands on 102,52.
    return WzGeMatrix3d::translation(pViewport->centerPoint() - WzGePoint3d::kOrigin) *
           WzGeMatrix3d().setToScaling(scale) *
           WzGeMatrix3d::translation(WzGeVector3d(-c.x, -c.y, 0.0)) *
           WzGeMatrix3d::rotation(-pViewport->twistAngle(), WzGeVector3d(0.0, 0.0, 1.0), WzGePoint3d::kOrigin) *
           WzGeMatrix3d::worldToPlane(pViewport->viewDirection()) *
           WzGeMatrix3d::translation(WzGePoint3d::kOrigin - pViewport->viewTarget());
}
} // namespace

WzResult WzIdBlockReference::subExplodeToBlock(WzDbBlockTableRecord* pBlock, WzDbObjectIdArray* pIds) const
{
    requireReadOpen();
    // The result is a new reference of the parent class, which carries no viewport id; this object
    // is only read and stays in its block.
    WzSmartPtr<WzDbBlockReference> pReference = WzDbBlockReference::createObject();
    pReference->copyPropertiesFrom(this);
    pReference->setBlockTableRecord(blockTableRecord());
    WzGeMatrix3d xform = blockTransform();
    WzDbObjectId targetId = ownerId();
    // A null id is not opened at all. That case, a failed open and an object that is not a
    // viewport all end in the null cast below, which keeps this reference's own transform and
    // owner.
    const WzDbObjectPtr pObject = m_viewportId.isNull() ? WzDbObjectPtr() : m_viewportId.open(WzDb::kForRead);
    if (const auto* pViewport = dynamic_cast<const WzDbViewport*>(pObject.get()))
    {
        // The reference's placement acts first and the viewport's mapping second; swapped, the
        // block would be placed in paper coordinates by a model-space transform.
        xform = idViewportModelToPaper(pViewport) * xform;
        // The geometry is now in layout coordinates, so the default target changes with it to the
        // block that owns the viewport.
        targetId = pViewport->ownerId();
    }
    pReference->setBlockTransform(xform);
    // A given block takes precedence over the target id, but the transform chosen above still
    // applies, including the viewport's mapping.
    WzSmartPtr<WzDbBlockTableRecord> pTarget(pBlock);
    if (!pTarget)
    {
        // Opened for write because an entity is about to be appended. The target pointer is
        // declared outside this scope, so it still refers to the block when the owner pointer is
        // gone.
        const WzDbObjectPtr pOwner = targetId.open(WzDb::kForWrite);
        pTarget = checkedCast<WzDbBlockTableRecord>(pOwner.get());
        // Neither a block given nor an owner to place it in.
        if (!pTarget) throw WzError(eNullObjectPointer);
    }
    const WzDbObjectId id = pTarget->appendEntity(pReference.get());
    // The list is optional, and the new id goes after whatever it already holds.
    if (pIds) pIds->append(id);
    return eOk;
}
