/*
 * Stores a point with normal, thickness and axis angle, and draws it as a dot or as a symbol
 * chosen by the drawing's PDMODE and PDSIZE. subWorldDraw settles what does not depend on the view
 * and returns false when the symbol must be sized for a viewport, which subViewportDraw then does;
 * both share drawPointSymbol. Points on the "Defpoints" layer are kept to the plain dot in
 * subWorldDraw and get special layer handling. subDrawnBox predicts the extent of the dot and has
 * to stay in step with the drawing. Filing comes from field tables.
 */
#include "database/curves/WzDbPoint.h"

#include <cmath>

#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/curves/WzDbDrawnBox.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbR12DwgFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

// The parent is WzDbEntity, not WzDbCurve: a point has no parameters or length.
WZ_DB_DEFINE_MEMBERS(WzDbPoint, WzDbEntity, AcDbPoint)
WZ_DB_DEFINE_CREATOR(AcDbPoint, &WzDbPoint::pseudoConstructor)

WzDbPoint::WzDbPoint(WzDbPointImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbPoint::WzDbPoint() : WzDbPoint(new WzDbPointImpl()) {}
WzSmartPtr<WzDbPoint> WzDbPoint::createObject() { return wzCreateObjectWithImpl<WzDbPoint, WzDbPointImpl>(); }
WzRxObjectPtr WzDbPoint::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
// As with a line, neither helper returns a const record, so choosing pointWrite for a change is up
// to the method.
WzDbPointImpl* pointRead(const WzDbPoint* p) { return readable<WzDbPointImpl>(p); }
WzDbPointImpl* pointWrite(const WzDbPoint* p) { return writable<WzDbPointImpl>(p); }

// The drawing's "Defpoints" layer (looked up, never made); null without one.
WzDbObjectId defpointsLayer(WzDbDatabase* pDb)
{
    // The result is null both without a database and without such a layer. Callers test isNull
    // before comparing, or an entity whose layer id is null would count as being on it.
    return pDb ? findSymbolRecord(pDb->layerTableId(), WzString(u"Defpoints")) : WzDbObjectId();
}

WzDbDatabase* contextDatabase(WzGiCommonDraw* pDraw)
{
    WzGiContext* pContext = pDraw->context();
    return pContext ? pContext->database() : nullptr;
}

void drawDot(WzGiGeometry& geometry, const WzGePoint3d& at, const WzGeVector3d* pNormal)
{
    // A dot is a polyline of two equal points. The normal may be null, as it is when
    // drawPointSymbol draws within its own frame.
    const WzGePoint3d pair[2] = {at, at};
    geometry.polyline(2, pair, pNormal, -1);
}

void drawSegment(WzGiGeometry& geometry, double x0, double y0, double x1, double y1)
{
    static const WzGeVector3d kUp(0.0, 0.0, 1.0);
    const WzGePoint3d pair[2] = {WzGePoint3d(x0, y0, 0.0), WzGePoint3d(x1, y1, 0.0)};
    geometry.polyline(2, pair, &kUp, -1);
}

// The point's symbol of display mode `mode` and size `size`, in a frame with
// the point at its origin.
void drawPointSymbol(WzGiGeometry& geometry, const WzDbPointImpl* p, int mode, double size)
{
    // The translation below is applied before the turn into world space, so the position has to be
    // given in the normal's own coordinates.
    const WzGePoint3d ecs = worldToEcs(p->m_normal, p->m_position);
    // Read from right to left: turn the symbol about its centre, move it to the position within
    // the plane, then carry the plane into the world. Another order would swing the symbol around
    // the origin.
    const WzGeMatrix3d frame = WzGeMatrix3d::planeToWorld(p->m_normal) *
                               WzGeMatrix3d::translation(WzGeVector3d(ecs.x, ecs.y, ecs.z)) *
                               WzGeMatrix3d::rotation(-p->m_xAxisAngle, WzGeVector3d(0.0, 0.0, 1.0));
    geometry.pushModelTransform(frame);
    struct Pop
    {
        // The destructor takes the transform off again on every way out, including an exception
        // from a drawing call.
        WzGiGeometry& g;
        ~Pop() { g.popModelTransform(); }
    } pop{geometry};
    // Half the size is the radius of the circle, half the side of the square and the length of the
    // tick, while the cross arms reach the full size from the centre.
    const double h = size / 2.0;
    // The mode is a sum: 64 adds a square, 32 a circle, and the rest picks the figure. Mode 98
    // draws the square, leaves 34, draws the circle, leaves 2 and draws the upright cross. The
    // larger part must be taken off first.
    if (mode >= 64)
    {
        static const WzGeVector3d kUp(0.0, 0.0, 1.0);
        const WzGePoint3d square[5] = {WzGePoint3d(-h, -h, 0.0), WzGePoint3d(-h, h, 0.0), WzGePoint3d(h, h, 0.0),
                                       WzGePoint3d(h, -h, 0.0), WzGePoint3d(-h, -h, 0.0)};
        geometry.polyline(5, square, &kUp, -1);
        mode -= 64;
    }
    if (mode >= 32)
    {
        geometry.circle(WzGePoint3d::kOrigin, h, WzGeVector3d(0.0, 0.0, 1.0));
        mode -= 32;
    }
    // Scales the diagonal arms so that their length from the centre equals size, the same as in
    // the upright cross: with size 10 the tips lie near (7.07, 7.07).
    const double r = std::sqrt(2.0) / 2.0;
    switch (mode)
    {
    case 0: drawDot(geometry, WzGePoint3d::kOrigin, nullptr); break;
    case 2:
        drawSegment(geometry, -size, 0.0, size, 0.0);
        drawSegment(geometry, 0.0, -size, 0.0, size);
        break;
    case 3:
        drawSegment(geometry, -size * r, -size * r, size * r, size * r);
        drawSegment(geometry, -size * r, size * r, size * r, -size * r);
        break;
    case 4: drawSegment(geometry, 0.0, 0.0, 0.0, h); break;
    // Any other remainder, such as 1, adds no figure; a square or circle drawn above still stands.
    default: break;
    }
}
} // namespace

WzGePoint3d WzDbPoint::position() const { return pointRead(this)->m_position; }
void WzDbPoint::setPosition(const WzGePoint3d& position) { pointWrite(this)->m_position = position; }
WzGeVector3d WzDbPoint::normal() const { return pointRead(this)->m_normal; }
void WzDbPoint::setNormal(const WzGeVector3d& normal) { pointWrite(this)->setNormal(normal); }
double WzDbPoint::thickness() const { return pointRead(this)->m_thickness; }
void WzDbPoint::setThickness(double thickness) { pointWrite(this)->m_thickness = thickness; }
double WzDbPoint::ecsRotation() const { return pointRead(this)->m_xAxisAngle; }
void WzDbPoint::setEcsRotation(double angle) { pointWrite(this)->m_xAxisAngle = angle; }

WzResult WzDbPoint::getPlane(WzGePlane& plane, int& planarity) const
{
    const WzDbPointImpl* p = pointRead(this);
    plane.set(p->m_position, p->m_normal);
    planarity = 2;
    return eOk;
}

WzResult WzDbPoint::subTransformBy(const WzGeMatrix3d& xform)
{
    WzDbPointImpl* p = pointWrite(this);
    p->m_position.transformBy(xform);
    // The angle is turned into a direction and brought to world space with the old normal, so this
    // must happen before transformNormal replaces it.
    WzGeVector3d xDir(std::cos(p->m_xAxisAngle), std::sin(p->m_xAxisAngle), 0.0);
    xDir.transformBy(WzGeMatrix3d::planeToWorld(p->m_normal));
    p->transformNormal(xform);
    xDir.transformBy(xform);
    // Measured back in the plane of the new normal, where the angle is read off again. Under a
    // quarter turn about z, with normal z, an angle of 0 becomes a quarter turn.
    xDir.transformBy(WzGeMatrix3d::worldToPlane(p->m_normal));
    p->m_xAxisAngle = WzGeVector3d(1.0, 0.0, 0.0).angleTo(xDir, WzGeVector3d(0.0, 0.0, 1.0));
    transformXData(this, xform);
    return eOk;
}

std::uint32_t WzDbPoint::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    const WzDbPointImpl* p = pointRead(this);
    WzDbDatabase* pDb = p->m_pDatabase;
    const WzDbObjectId defpoints = defpointsLayer(pDb);
    // The base class sets its attributes first, so that the layer chosen below has the last word.
    const std::uint32_t flags = WzDbEntity::subSetAttributes(pTraits);
    // A point on "Defpoints" is given layer zero here; subWorldDraw puts its own layer back for
    // some kinds of drawing. Traits of another type fail the dynamic_cast and are left alone.
    if (!defpoints.isNull() && const_cast<WzDbPointImpl*>(p)->layerId() == defpoints)
        if (auto* pSub = dynamic_cast<WzGiSubEntityTraits*>(pTraits)) pSub->setLayer(pDb->layerZeroId());
    return flags;
}

bool WzDbPoint::subWorldDraw(WzGiWorldDraw* pWd)
{
    WzDbPointImpl* p = pointRead(this);
    // A point that is not in a database takes the display settings of the drawing context; without
    // either, mode and size stay 0.
    WzDbDatabase* pDb = p->m_pDatabase ? p->m_pDatabase : contextDatabase(pWd);
    const WzDbObjectId defpoints = defpointsLayer(pDb);
    const bool onDefpoints = !defpoints.isNull() && p->layerId() == defpoints;
    int mode = 0;
    double size = 0.0;
    if (pDb)
    {
        // The layer overrides PDMODE: such a point counts as mode 0 whatever the drawing says.
        mode = onDefpoints ? 0 : pDb->impl()->m_PDMODE;
        size = pDb->impl()->m_PDSIZE;
    }
    WzGiSubEntityTraits& traits = pWd->subEntityTraits();
    if (onDefpoints)
    {
        WzGiContext* pContext = pWd->context();
        const bool plotting = pContext && pContext->isPlotGeneration();
        // The point's own layer is restored except in a standard display that is not a plot, where
        // the layer set by subSetAttributes stays.
        if (!(pWd->regenType() == kWzGiStandardDisplay && !plotting)) traits.setLayer(p->layerId());
    }
    traits.setLineWeight(0);
    switch (int(pWd->regenType()))
    {
    case 2:
    case 3:
    case 4:
        // Mode 0 is a dot and needs no view. From 2 on, false leaves the symbol to
        // subViewportDraw. Mode 1 falls between the two tests: nothing is drawn, and true ends the
        // matter.
        if (mode == 0)
            drawDot(pWd->geometry(), p->m_position, &p->m_normal);
        else if (mode >= 2)
            return false;
        return true;
    case 7: drawDot(pWd->geometry(), p->m_position, &p->m_normal); return true;
    case 6:
        // There is no viewport to measure here, so only a positive size can be used as it is; zero
        // or a negative, view-relative size falls back to the dot.
        if (size > 0.0)
            drawPointSymbol(pWd->geometry(), p, mode, size);
        else
            drawDot(pWd->geometry(), p->m_position, &p->m_normal);
        return true;
    default: return true;
    }
}

bool WzDbPoint::subDrawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const
{
    if (dynamicClass() != WzDbPoint::desc() || !wzDbDrawsOnCurveOnly(this, query)) return false;
    const WzDbPointImpl* p = pointRead(this);
    // The database the drawing reads its display mode from.
    WzDbDatabase* pDb = p->m_pDatabase ? p->m_pDatabase : (query.pContext ? query.pContext->database() : nullptr);
    const WzDbObjectId defpoints = defpointsLayer(pDb);
    const bool onDefpoints = !defpoints.isNull() && const_cast<WzDbPointImpl*>(p)->layerId() == defpoints;
    // Another mode may draw a symbol whose reach depends on the view, so no box is promised. The
    // test follows subWorldDraw: "Defpoints" or no database means mode 0.
    if (pDb && !onDefpoints && pDb->impl()->m_PDMODE != 0) return false;
    const WzGePoint3d& at = p->m_position;
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) return false;
    WzGeExtents3d own(at, at);
    // A symbol of mode 0 is the dot too, through the point's frame: its
    // rounding is that of the normal's terms, none for the z axis's frame
    // (exact ones and zeros around the point's own coordinates).
    const WzGeVector3d& n = p->m_normal;
    // Compared exactly on purpose: a normal merely close to z still brings rounding, and then the
    // box gets an allowance. For a position of (3, -4, 5) the sum passed on is 12.
    const bool exact = n.x == 0.0 && n.y == 0.0 && n.z == 1.0;
    const double sum = exact ? 0.0 : std::fabs(at.x) + std::fabs(at.y) + std::fabs(at.z);
    const WzGeVector3d reach(sum, sum, sum);
    if (!wzDbFinishDrawnBox(own, p->m_normal, p->m_thickness, reach, WzGeVector3d())) return false;
    box = own;
    return true;
}

void WzDbPoint::subViewportDraw(WzGiViewportDraw* pVd)
{
    const WzDbPointImpl* p = pointRead(this);
    WzDbDatabase* pDb = contextDatabase(pVd);
    const int mode = pDb ? pDb->impl()->m_PDMODE : 0;
    double size = pDb ? pDb->impl()->m_PDSIZE : 0.0;
    // A size of practically zero, or one that is not a number, becomes -5, that is, five percent
    // of the view height.
    if (!(std::fabs(size) > 1e-10)) size = -5.0;
    if (size < 0.0)
    {
        WzGePoint2d lowerLeft, upperRight;
        pVd->viewport().viewCorners(lowerLeft, upperRight);
        // The view height is taken as a vector, so only turn and scale affect it, and its length
        // is then in model units. With a height of 200 and size -5 the result is 200 * 5 / 100 *
        // 0.5 = 5.
        WzGeVector3d height(0.0, upperRight.y - lowerLeft.y, 0.0);
        height.transformBy(pVd->viewport().eyeToModelTransform());
        size = height.length() * std::fabs(size) / 100.0 * 0.5;
    }
    pVd->subEntityTraits().setLineType(WzDbObjectId());
    drawPointSymbol(pVd->geometry(), p, mode, size);
}

// --- filing ----------------------------------------------------------------------------------

namespace
{
// The rows of WzDbPoint.fields.def as one visit.
#define WZ_ROWS PointFieldRows
#define WZ_ROWS_TABLE "database/curves/WzDbPoint.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The point's filing for its entry points (WzDbFiledClass.h).
struct PointFiledClass
{
    using Impl = WzDbPointImpl;
    using Rows = PointFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbPoint";
    // R12 gives the thickness first and the angle before the normal.
    static constexpr const char* kR12Order[] = {"m_thickness", "m_position", "m_xAxisAngle", "m_normal"};
};
} // namespace

WZ_FILED_ENTITY(WzDbPoint, WzDbEntity, PointFiledClass)

void WzDbPoint::copyContentsFrom(const WzRxObject* pSource)
{
    // Common entity data first, then the planar part, then the two fields that belong to the point
    // alone. The source must be a point, as the static_cast below does not check.
    copyEntityContents(pSource, this);
    WzDbPointImpl* p = pointWrite(this);
    const WzDbPointImpl* s = pointRead(static_cast<const WzDbPoint*>(pSource));
    copyPlanarPart(p, s);
    p->m_position = s->m_position;
    p->m_xAxisAngle = s->m_xAxisAngle;
}

// --- R12 DWG ------------------------------------------------------------------------------------

namespace
{
// The rows of WzDbPoint.r12dwg.def as one visit.
#define WZ_ROWS PointR12DwgRows
#define WZ_ROWS_TABLE "database/curves/WzDbPoint.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"

// Its R12 DWG record is these rows, read into its record.
struct PointR12DwgFiledClass : PointFiledClass
{
    using R12DwgRows = PointR12DwgRows;
};
} // namespace

// Takes the R12 DWG rows from the derived struct, while the record type comes from
// PointFiledClass.
WZ_FILED_R12DWG(WzDbPoint, PointR12DwgFiledClass::Impl, PointR12DwgFiledClass::R12DwgRows)
