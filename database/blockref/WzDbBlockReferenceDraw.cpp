// How block references and array inserts draw: the block as one nested
// drawable under the block transform (clipped by the reference's clip, a text
// in place of an external drawing that was not found), then the attributes;
// and the reference's extents.

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "database/annotation/WzDbBlkRefObjectContextData.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/blockref/WzDbSpeckWeightScope.h"
#include "database/blockref/WzGiFastExtCalcForSpatialFilter.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbDrawnBox.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbTextDraw.h"
#include "database/text/WzDbTextImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiWorldDraw.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxOverrule.h"

using namespace wzcurves;

namespace
{
// The regeneration type of explode-by-drawing: attributes are not drawn.
constexpr std::int32_t kRefExplodeRegenType = 5;
// An array insert draws at most this many copies of its block.
constexpr std::int64_t kMaxArrayCopies = 1000000;

bool scaleUsable(double s) noexcept
{
    const double a = std::fabs(s);
    return a > 1e-15 && a < 1e99;
}

WzDbBlockReferenceImpl* drawnRef(const WzDbObject* p)
{
    return static_cast<WzDbBlockReferenceImpl*>(WzDbObject::requireReadOpen(p));
}

// Pops what was pushed when the draw ends, also when it throws.
class ModelTransformScope
{
public:
    ModelTransformScope(WzGiGeometry& geometry, const WzGeMatrix3d& xform) : m_geometry(geometry)
    {
        m_geometry.pushModelTransform(xform);
    }
    ~ModelTransformScope() { m_geometry.popModelTransform(); }
    ModelTransformScope(const ModelTransformScope&) = delete;
    ModelTransformScope& operator=(const ModelTransformScope&) = delete;

private:
    WzGiGeometry& m_geometry;
};

class ClipScope
{
public:
    explicit ClipScope(WzGiGeometry& geometry) noexcept : m_geometry(geometry) {}
    ~ClipScope()
    {
        if (m_pushed) m_geometry.popClipBoundary();
    }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;
    bool m_pushed = false;
    // The record the pushed clip names, kept for as long as it is pushed.
    WzGiClipBoundary m_record;

private:
    WzGiGeometry& m_geometry;
};

// Sets an attribute's viewport-pass flag for the length of its draw.
class ViewportPassScope
{
public:
    explicit ViewportPassScope(WzDbAttributeImpl* pText) noexcept : m_pText(pText)
    {
        if (m_pText) m_pText->m_inOwnerViewportPass = true;
    }
    ~ViewportPassScope()
    {
        if (m_pText) m_pText->m_inOwnerViewportPass = false;
    }
    ViewportPassScope(const ViewportPassScope&) = delete;
    ViewportPassScope& operator=(const ViewportPassScope&) = delete;

private:
    WzDbAttributeImpl* m_pText;
};

// The transform with entries of magnitude up to 1e-20 set to 0.
WzGeMatrix3d snapped(WzGeMatrix3d m) noexcept
{
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (std::fabs(m(r, c)) <= 1e-20) m(r, c) = 0.0;
    return m;
}

// The turn that keeps a block drawn by m in the paper's orientation. In a
// viewport the block turns about its z axis through its origin until its y
// axis lies along the view's up vector (seen edge-on: along the line of
// sight, within half a turn); a block whose z axis points away from the
// camera is also reflected through its origin, turned half a turn further,
// so that it faces the camera with its y axis still up. Without a viewport
// its x axis is turned back onto the x axis of its plane. The identity when
// the block's x axis points along the eye's z.
WzGeMatrix3d paperOrientation(const WzGeMatrix3d& m, const WzGiViewport* pView)
{
    const WzGeMatrix3d r = pView ? pView->modelToEyeTransform() * m : m;
    const WzGeVector3d xEye = r.multiplyVector(WzGeVector3d(1.0, 0.0, 0.0));
    const WzGeTolerance tight(1e-10, 1e-10);
    if (xEye.isCodirectionalTo(WzGeVector3d(0.0, 0.0, 1.0), tight)) return WzGeMatrix3d();
    WzGePoint3d origin;
    WzGeVector3d xAxis, yAxis, zAxis;
    m.getCoordSystem(origin, xAxis, yAxis, zAxis);
    constexpr double kPi = 3.14159265358979323846;
    if (pView)
    {
        // From the target towards the camera.
        const WzGeVector3d toCamera = pView->cameraPosition() - pView->cameraTarget();
        const WzGeVector3d up = pView->cameraUpVector();
        const double h = zAxis.dotProduct(toCamera);
        const double zz = zAxis.dotProduct(zAxis);
        if (!(zz > 0.0)) return WzGeMatrix3d();
        const bool edgeOn = std::fabs(h) <= 1e-10;
        const WzGeVector3d q = edgeOn ? toCamera : up - zAxis * (up.dotProduct(zAxis) / zz);
        double a = yAxis.angleTo(q, zAxis);
        if (a > kPi && edgeOn) a -= kPi;
        if (h < -1e-10)
        {
            WzGeMatrix3d reflection;
            reflection.setToMirroring(origin);
            return reflection * WzGeMatrix3d::rotation(a + kPi, zAxis, origin);
        }
        return WzGeMatrix3d::rotation(a, zAxis, origin);
    }
    const WzGePoint3d p = r.multiplyPoint(WzGePoint3d::kOrigin);
    WzGePoint3d planeOrigin;
    WzGeVector3d u, v;
    WzGePlane(WzGePoint3d::kOrigin, zAxis).getCoordSystem(planeOrigin, u, v);
    double a = std::atan2(xEye.dotProduct(v), xEye.dotProduct(u));
    if (a < 0.0) a += 2.0 * kPi;
    return WzGeMatrix3d::rotation(-a, WzGeVector3d(0.0, 0.0, 1.0), p);
}

// While a reference is measured for the keyhole of its inverted clip, its
// own draw passes every clip by (the measurement must see it unclipped).
thread_local int t_measuringForKeyhole = 0;

// The clip of the reference's spatial filter, pushed into the geometry; an
// inverted clip first measures the reference once (the filter keeps the
// keyhole polygon).
bool applyXrefClip(const WzDbBlockReference* pReference, WzGiCommonDraw* pDraw, WzGiGeometry& geometry,
                   WzGiClipBoundary& record)
{
    if (t_measuringForKeyhole > 0) return false;
    const WzDbSpatialFilterPtr pFilter = openSpatialFilterOf(pReference);
    if (!pFilter) return false;
    if (pFilter->isInverted()) buildKeyholeOfReference(pReference, pFilter.get());
    // The plain boundary would keep the inside: the opposite of the clip.
    if (pFilter->isInverted() && pFilter->keyholeIsPlainBoundary()) return false;
    bool enabled = false;
    pFilter->clipBoundaryRecord(record, enabled, pDraw->context() && pDraw->context()->isPlotGeneration());
    if (!enabled || record.m_Points.length() < 2) return false;
    geometry.pushClipBoundary(&record);
    return true;
}

} // namespace

void buildKeyholeOfReference(const WzDbBlockReference* pReference, const WzDbSpatialFilter* pFilter)
{
    // One measurement at a time: a keyhole asked for while the reference is
    // measured is made from the boundary's box.
    if (t_measuringForKeyhole > 0 || !pFilter->needsKeyhole()) return;
    ++t_measuringForKeyhole;
    WzGeExtents3d box;
    bool measured = false;
    try
    {
        measured = measureClippedReference(pReference, box);
    }
    catch (...)
    {
        --t_measuringForKeyhole;
        throw;
    }
    --t_measuringForKeyhole;
    // Nothing measured: the boundary's own box gives the rectangle.
    if (!measured) box = WzGeExtents3d();
    if (measured && box.isValidExtents())
    {
        const WzGeMatrix3d toClip =
            pFilter->clipSpaceTransform() *
            (drawnRef(pReference)->currentBlockTransform(pReference) * pFilter->inverseBlockTransform()).inverse();
        box.transformBy(toClip);
    }
    pFilter->buildKeyholeAround(box);
}

namespace
{
// The text drawn in place of an external drawing that was not found:
// "Xref " and its path, in the current text style at its fixed height (1.0
// for none).
void drawXrefPlaceholder(WzGiGeometry& geometry, WzDbDatabase* pDb, const WzDbBlockTableRecord* pBlock)
{
    WzDbObjectId styleId = pDb->getTEXTSTYLE();
    if (styleId.isNull()) styleId = pDb->firstTextStyleId();
    WzGiTextStyle style;
    fillGiTextStyleFromId(styleId, style);
    if (std::fabs(style.textSize()) <= 1e-10 || !std::isfinite(style.textSize())) style.setTextSize(1.0);
    WzString text(u"Xref ");
    text += pBlock->pathName();
    geometry.text(WzGePoint3d::kOrigin, WzGeVector3d(0.0, 0.0, 1.0), WzGeVector3d(1.0, 0.0, 0.0), text.chars(), -1,
                  false, style);
}

// Draws the owned attributes (erased ones skipped) until the draw is aborted.
void drawAttributes(WzDbBlockReferenceImpl* p, WzGiCommonDraw* pDraw, WzGiGeometry& geometry,
                    WzGiWorldGeometry* pWorld)
{
    const bool viewportPass = pWorld == nullptr;
    const WzDbObjectIteratorPtr pIterator = p->newIterator(true, true);
    if (pIterator->done()) return;
    if (pWorld) pWorld->startAttributesSegment();
    for (; !pIterator->done(); pIterator->step(true, true))
    {
        if (pDraw->regenAbort()) break;
        const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForRead, false);
        // A damaged file may list anything here; only attributes are drawn.
        if (!pObject || !dynamic_cast<WzDbAttribute*>(pObject.get())) continue;
        auto* pText = viewportPass ? dynamic_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pObject.get())) : nullptr;
        ViewportPassScope pass(pText);
        geometry.draw(pObject.get());
    }
}

bool refDrawOverBudget(WzGiCommonDraw* pDraw)
{
    WzGiContext* pContext = pDraw->context();
    return pContext && pContext->drawBudgetSpent();
}

// The deviation kind of curves.
constexpr std::int32_t kSpeckDeviationKind = 1;

// A block drawn under m (after the geometry's own model transform) that
// spans less than a pixel of the image: its box and centre, in the block's
// drawing system, and the world size of a pixel there. Only images are
// measured: an extents pass or an explode has no pixels (its deviation is 0)
// and sees every copy.
struct SubPixelBlock
{
    bool below = false;
    // Measured only so far as to know it is not below a pixel: nothing
    // else is known (the weight, the box and the pixel are 0).
    bool partial = false;
    // The block's weight (see blockExtents): about what drawing it costs.
    std::uint64_t weight = 0;
    WzGePoint3d lo, hi, centre;
    double pixel = 0.0;
};

// A pixel's size, the same wherever it is asked (no perspective): a block
// whose part spans a pixel then spans one whole.
bool pixelSizeEverywhere(WzGiCommonDraw* pDraw)
{
    const auto* pConveyor = dynamic_cast<const WzGiConveyorContext*>(pDraw);
    const WzGiViewport* pViewport = pConveyor ? pConveyor->giViewport() : nullptr;
    return pViewport && !pViewport->isPerspectiveView();
}

// The geometry's model-to-world transform read without telling the
// vectorizer that the drawing depends on where it stands (the geometry's own
// query does): callers tell it only where another turn or position could
// change what they draw. Otherwise a block holding the reference could
// never play one recording in many places.
WzGeMatrix3d modelToWorldUntold(WzGiCommonDraw* pDraw, WzGiGeometry& geometry)
{
    const auto* pConveyor = dynamic_cast<const WzGiConveyorContext*>(pDraw);
    return pConveyor ? pConveyor->modelToWorldForNode() : geometry.getModelToWorldTransform();
}

// Measured whole unless `enough` lets the block's measure stop once what is
// measured of it spans a pixel (then `partial`).
SubPixelBlock measureSubPixel(WzGiCommonDraw* pDraw, WzGiGeometry& geometry, const WzDbBlockTableRecord* pBlock,
                              const WzGeMatrix3d& m, bool enough = false)
{
    SubPixelBlock out;
    if (pDraw->regenType() != kWzGiStandardDisplay || pBlock->isFromExternalReference()) return out;
    const WzGeVector3d base = pBlock->origin() - WzGePoint3d::kOrigin;
    // Told only when another turn or position could change the answer
    // (`placementMatters`).
    const auto* pConveyor = dynamic_cast<const WzGiConveyorContext*>(pDraw);
    const WzGeMatrix3d toWorld = modelToWorldUntold(pDraw, geometry) * m;
    const bool everywhereAlike = pixelSizeEverywhere(pDraw);
    // Whether the test of a box against a pixel could go the other way were
    // the drawing turned: the diagonal of the world box of the turned block
    // lies between its turn-free length l (of its three transformed edges)
    // and l times the root of 3.
    const auto placementMatters = [&](const WzGePoint3d& lo, const WzGePoint3d& hi, double pixel) {
        if (!everywhereAlike) return true;
        const WzGeVector3d d = hi - lo;
        const double l = std::sqrt(toWorld.multiplyVector(WzGeVector3d(d.x, 0, 0)).lengthSqrd() +
                                   toWorld.multiplyVector(WzGeVector3d(0, d.y, 0)).lengthSqrd() +
                                   toWorld.multiplyVector(WzGeVector3d(0, 0, d.z)).lengthSqrd());
        return !(l >= pixel) && !(l * std::sqrt(3.0) < pixel);
    };
    const auto tellPlacement = [&] {
        if (pConveyor) static_cast<void>(geometry.getModelToWorldTransform());
    };
    // The box's world size and the world size of a pixel at its centre;
    // false when either is past what numbers hold.
    const auto sizes = [&](const WzGeExtents3d& box, WzGePoint3d& lo, WzGePoint3d& hi, WzGePoint3d& centre,
                           double& size, double& pixel) {
        lo = box.minPoint() + base;
        hi = box.maxPoint() + base;
        WzGeExtents3d world;
        world.addTransformedCorners(WzGeExtents3d(lo, hi), toWorld);
        centre = lo + (hi - lo) * 0.5;
        size = world.maxPoint().distanceTo(world.minPoint());
        // The deviation is half a pixel.
        pixel = 2.0 * pDraw->deviation(kSpeckDeviationKind, toWorld.multiplyPoint(centre));
        return std::isfinite(size) && isFinite(lo) && isFinite(hi) && pixel > 0.0 && pixel < 1e99;
    };
    WzGeExtents3d box;
    // Frozen and switched-off layers draw nothing: they do not make a speck.
    std::uint64_t weight = 0;
    // The world size of transformed corners only grows with the box, so a
    // part that spans a pixel (of one size everywhere) settles it; a
    // projective transform would not keep that order.
    const bool affine = toWorld(3, 0) == 0.0 && toWorld(3, 1) == 0.0 && toWorld(3, 2) == 0.0 && toWorld(3, 3) == 1.0;
    if (enough && affine)
    {
        bool stopped = false;
        // Asked once the block is measured, not when it is remembered.
        int everywhere = -1;
        auto spansAPixel = [&](const WzGeExtents3d& part) {
            if (everywhere < 0) everywhere = everywhereAlike ? 1 : 0;
            if (everywhere == 0) return false;
            WzGePoint3d lo, hi, centre;
            double size = 0.0, pixel = 0.0;
            if (!sizes(part, lo, hi, centre, size, pixel)) return false;
            if (placementMatters(lo, hi, pixel)) tellPlacement();
            return !(size < pixel);
        };
        using Test = decltype(spansAPixel);
        const auto ask = [](const WzGeExtents3d& part, void* pTest) { return (*static_cast<Test*>(pTest))(part); };
        if (pBlock->blockExtentsUntil(box, 3, weight, ask, &spansAPixel, stopped) != eOk)
            return out;
        if (stopped)
        {
            out.partial = true;
            return out;
        }
    }
    else if (pBlock->blockExtents(box, 3, weight) != eOk)
        return out;
    WzGePoint3d lo, hi, centre;
    double size = 0.0, pixel = 0.0;
    if (!sizes(box, lo, hi, centre, size, pixel))
    {
        tellPlacement();
        return out;
    }
    if (!affine || placementMatters(lo, hi, pixel)) tellPlacement();
    out.below = size < pixel;
    out.weight = weight;
    out.lo = lo;
    out.hi = hi;
    out.centre = centre;
    out.pixel = pixel;
    return out;
}

// What a reference's draw needs of the sub-pixel test: all of it only past
// the work budget, where even a block of a pixel or more draws as its speck.
SubPixelBlock measureSubPixelForDraw(WzGiCommonDraw* pDraw, WzGiGeometry& geometry, const WzDbBlockTableRecord* pBlock)
{
    const SubPixelBlock speck = measureSubPixel(pDraw, geometry, pBlock, WzGeMatrix3d(), true);
    return speck.partial && refDrawOverBudget(pDraw) ? measureSubPixel(pDraw, geometry, pBlock, WzGeMatrix3d())
                                                     : speck;
}

// A speck of a block: the edges of its box, moved by offset. Drawn, it is the
// pixel the block would ink; measured, it has the block's extents.
void drawBlockSpeck(WzGiGeometry& geometry, const SubPixelBlock& speck, const WzGeVector3d& offset)
{
    const WzGePoint3d& a = speck.lo;
    const WzGePoint3d& b = speck.hi;
    const WzGePoint3d path[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                                 {a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z}};
    WzGePoint3d moved[8];
    for (int i = 0; i < 8; ++i) moved[i] = path[i] + offset;
    geometry.polyline(a.z == b.z ? 4 : 8, moved, nullptr, -1);
}

// The box of all copies of an array, as the speck of its corner copies.
template <class OffsetOf>
void drawGridBox(WzGiGeometry& geometry, const SubPixelBlock& speck, std::int64_t rows, std::int64_t columns,
                 const OffsetOf& offsetOf)
{
    WzGeVector3d corner;
    if (!offsetOf(rows - 1, columns - 1, corner)) return;
    SubPixelBlock grid = speck;
    grid.lo = WzGePoint3d(std::min(speck.lo.x, speck.lo.x + corner.x), std::min(speck.lo.y, speck.lo.y + corner.y),
                          speck.lo.z);
    grid.hi = WzGePoint3d(std::max(speck.hi.x, speck.hi.x + corner.x), std::max(speck.hi.y, speck.hi.y + corner.y),
                          speck.hi.z);
    drawBlockSpeck(geometry, grid, WzGeVector3d());
}

// The copies of an array that are each smaller than a pixel, as dots or the
// segments rows of them make (offsetOf gives copy (i, j) in block units, or
// false past what numbers hold). True when drawing was stopped (aborted, or
// the work budget spent).
template <class OffsetOf>
bool drawSubPixelGrid(WzGiWorldDraw* pWd, WzGiGeometry& geometry, const SubPixelBlock& speck, std::int64_t rows,
                      std::int64_t columns, const OffsetOf& offsetOf)
{
    // Only lengths of steps are read: no turn or shift of the drawing
    // changes them, and the pixel's size was measured (and told) with speck.
    const WzGeMatrix3d toWorld = modelToWorldUntold(pWd, geometry);
    WzGeVector3d unit, across;
    offsetOf(0, columns > 1 ? 1 : 0, unit);
    offsetOf(rows > 1 ? 1 : 0, 0, across);
    const double columnPixels = toWorld.multiplyVector(unit).length() / speck.pixel;
    const double rowPixels = toWorld.multiplyVector(across).length() / speck.pixel;
    // Lines run along the denser direction; the other is stepped a pixel at a time.
    const bool alongRows = !(columnPixels >= 1.0) || !(rowPixels < 1.0);
    const std::int64_t lines = alongRows ? rows : columns, along = alongRows ? columns : rows;
    const double linePixels = alongRows ? rowPixels : columnPixels;
    const double alongPixels = alongRows ? columnPixels : rowPixels;
    const std::int64_t lineStride =
        linePixels >= 1.0 ? 1 : (linePixels > 1e-12 ? std::int64_t(std::ceil(1.0 / linePixels)) : lines);
    const bool segments = along > 1 && !(alongPixels >= 1.0);
    const auto copyAt = [&](std::int64_t line, std::int64_t k, WzGeVector3d& offset) {
        return alongRows ? offsetOf(line, k, offset) : offsetOf(k, line, offset);
    };
    WzGiContext* pContext = pWd->context();
    for (std::int64_t line = 0; line < lines;)
    {
        if (pWd->regenAbort()) return true;
        if (segments)
        {
            // The specks of the line's first and last copies, joined by the
            // line of their centres.
            WzGeVector3d first, last;
            if (copyAt(line, 0, first) && copyAt(line, along - 1, last))
            {
                if (pContext && !pContext->chargeDraw(3)) return true;
                drawBlockSpeck(geometry, speck, first);
                const WzGePoint3d ends[2] = {speck.centre + first, speck.centre + last};
                geometry.polyline(2, ends, nullptr, -1);
                drawBlockSpeck(geometry, speck, last);
            }
        }
        else
            for (std::int64_t k = 0; k < along; ++k)
            {
                if (pWd->regenAbort()) return true;
                WzGeVector3d offset;
                if (!copyAt(line, k, offset)) continue;
                if (pContext && !pContext->chargeDraw(1)) return true;
                drawBlockSpeck(geometry, speck, offset);
            }
        // The last line keeps its place: the grid keeps its size.
        line = line + lineStride < lines ? line + lineStride : (line + 1 < lines ? lines - 1 : lines);
    }
    return false;
}

// The whole draw of a reference into the geometry.
void drawBlock(WzDbBlockReference* pReference, WzGiCommonDraw* pDraw, WzGiGeometry& geometry,
               WzGiWorldGeometry* pWorld)
{
    WzDbBlockReferenceImpl* p = drawnRef(pReference);
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = p->openBlock();
    if (!pBlock) return;
    if (pBlock->isFromExternalReference() && !pBlock->isUnloaded() && !pBlock->isResolved())
        pBlock->needsXrefResolve();
    WzDbDatabase* pDb = pDraw->context() && pDraw->context()->database() ? pDraw->context()->database()
                                                                          : p->m_pDatabase;
    WzGeMatrix3d placement;
    if (pWorld || !p->isAnnotative())
        placement = p->currentBlockTransform(pReference);
    else
    {
        // The viewport's annotation scale, as annotative text looks it up.
        WzDbObjectContextDataPtr pData;
        if (!wztext::contextDataForDraw(pDraw, pReference, pData, nullptr, true)) return;
        placement = p->transformForData(tryCast<WzDbBlkRefObjectContextData>(pData.get()).get());
    }
    WzGeMatrix3d m = snapped(placement);
    // Blocks that keep the paper's orientation are turned back to it in each
    // viewport; attributes turn with them.
    WzGeMatrix3d orientation;
    if (!pWorld && wztext::hasPaperOrientation(pBlock.get()))
    {
        auto* pViewportDraw = dynamic_cast<WzGiViewportDraw*>(pDraw);
        const bool tiled = pDb && pDb->getTILEMODE();
        orientation = paperOrientation(m, pViewportDraw && !tiled ? &pViewportDraw->viewport() : nullptr);
        m = orientation * m;
    }
    const int status = pBlock->xrefStatus();
    const int regen = int(pDraw->regenType());
    ClipScope clip(geometry);
    {
        ModelTransformScope placed(geometry, m);
        if (status == 0 || status == 1) clip.m_pushed = applyXrefClip(pReference, pDraw, geometry, clip.m_record);
        if (status > 3)
        {
            const bool shown = regen == 2 || regen == 3 || regen == 4 || regen == 7;
            if (shown && pDb) drawXrefPlaceholder(geometry, pDb, pBlock.get());
        }
        else if (const SubPixelBlock speck = measureSubPixelForDraw(pDraw, geometry, pBlock.get());
                 (speck.below && speck.weight >= wzDbSpeckWeight()) || (speck.pixel > 0.0 && refDrawOverBudget(pDraw)))
        {
            // Smaller than a pixel and heavy: one speck shows all it can,
            // whatever it nests (a lighter block draws as it is). Past the
            // work budget the speck keeps the block's place in the extents.
            drawBlockSpeck(geometry, speck, WzGeVector3d());
        }
        else
            geometry.draw(pBlock.get());
    }
    if (regen == kRefExplodeRegenType) return;
    // Attributes keep world geometry: they take the orientation only.
    ModelTransformScope oriented(geometry, orientation);
    drawAttributes(p, pDraw, geometry, pWorld);
}
} // namespace

// --- the drawn box ---------------------------------------------------------------------------

namespace
{
// Nesting the box follows, far below where drawing stops nesting: what it
// promises is then what the drawing draws, level for level.
constexpr int kMaxDrawnBoxNesting = 16;
thread_local int t_drawnBoxDepth = 0;
// The blocks whose content box is being worked out: a block that inserts
// itself has none.
thread_local std::vector<const WzDbStub*> t_drawnBoxBlocks;

// A block's content box by the block and what the reference passes on (the
// layer and linetype ids' stubs), while a WzDbDrawnBoxMemo lives.
using BlockBoxKey = std::tuple<const WzDbStub*, const WzDbStub*, const WzDbStub*>;
struct BlockBox
{
    bool known;
    WzGeExtents3d box;
    std::uint64_t weight;
};
thread_local std::map<BlockBoxKey, BlockBox>* t_blockBoxes = nullptr;

class DrawnBoxLevel
{
public:
    explicit DrawnBoxLevel(const WzDbStub* pBlock)
    {
        t_drawnBoxBlocks.push_back(pBlock);
        ++t_drawnBoxDepth;
    }
    ~DrawnBoxLevel()
    {
        --t_drawnBoxDepth;
        t_drawnBoxBlocks.pop_back();
    }
    DrawnBoxLevel(const DrawnBoxLevel&) = delete;
    DrawnBoxLevel& operator=(const DrawnBoxLevel&) = delete;
};

// Values this small lose bits in the margins (subnormal numbers).
bool drawnBoxHasTiny(const WzGeExtents3d& e)
{
    const WzGePoint3d &a = e.minPoint(), &b = e.maxPoint();
    for (const double v : {a.x, a.y, a.z, b.x, b.y, b.z})
        if (!std::isfinite(v) || (v != 0.0 && std::fabs(v) < 1e-100)) return true;
    return false;
}

// The weight (see wzDbSpeckWeight()) of the block whose content box was last
// worked out or remembered on this thread: what a nested reference adds to
// the weight of the block holding it.
thread_local std::uint64_t t_lastContentWeight = 0;

// The union of the drawn boxes of what the block draws, in its own
// coordinates, asked with what the reference passes on; false when any of
// it answers none, when it is drawn other than as its entities (an
// external drawing, a speck) or draws nothing. The weight counts the
// entities drawn, a nested block's once per reference to it: never less
// than what the drawing weighs the block by, so that a block lighter than
// a speck's weight is never drawn as one while the budget lasts (past it,
// the speck is the box of the extents of its entities, inside their boxes).
bool workOutContentBox(const WzDbBlockTableRecord* pBlock, const WzGiDrawnBoxQuery& inside, WzGeExtents3d& out,
                       std::uint64_t& weight)
{
    if (pBlock->isFromExternalReference() || pBlock->xrefStatus() != 0) return false;
    // Turned back to the paper's orientation in a viewport's drawing.
    if (wztext::hasPaperOrientation(pBlock)) return false;
    WzGeExtents3d content;
    std::uint64_t total = 0;
    const std::uint64_t speckWeight = wzDbSpeckWeight();
    const WzDbObjectIteratorPtr pIterator = pBlock->newIterator(true, true);
    for (; !pIterator->done(); pIterator->step(true, true))
    {
        // What the block's drawing opens as it does: one that does not open
        // is not drawn.
        const WzDbObjectPtr pEntity = pIterator->entity(WzDb::kForRead, false);
        if (!pEntity) continue;
        WzGeExtents3d one;
        t_lastContentWeight = 0;
        if (!pEntity->drawnBox(one, inside) || !one.isValidExtents()) return false;
        total += 1 + t_lastContentWeight;
        if (total >= speckWeight) return false;
        content.addExtents(one);
    }
    if (total == 0 || drawnBoxHasTiny(content)) return false;
    out = content;
    weight = total;
    return true;
}

bool contentBox(const WzDbBlockTableRecord* pBlock, const WzGiDrawnBoxQuery& inside, WzGeExtents3d& out)
{
    const WzDbStub* pStub = pBlock->objectId().stub();
    if (!pStub || t_drawnBoxDepth >= kMaxDrawnBoxNesting) return false;
    if (std::find(t_drawnBoxBlocks.begin(), t_drawnBoxBlocks.end(), pStub) != t_drawnBoxBlocks.end()) return false;
    const BlockBoxKey key(pStub, inside.inheritedLayerId.stub(), inside.inheritedLinetypeId.stub());
    if (t_blockBoxes)
    {
        const auto known = t_blockBoxes->find(key);
        if (known != t_blockBoxes->end())
        {
            out = known->second.box;
            t_lastContentWeight = known->second.weight;
            return known->second.known;
        }
    }
    bool known = false;
    std::uint64_t weight = 0;
    {
        const DrawnBoxLevel level(pStub);
        known = workOutContentBox(pBlock, inside, out, weight);
    }
    // What was worked out below the depth cap or inside a cycle may be none
    // where asked from the top it is not; none is always safe to keep.
    if (wzDbDrawnBoxMemoLives())
    {
        if (!t_blockBoxes) t_blockBoxes = new std::map<BlockBoxKey, BlockBox>();
        t_blockBoxes->emplace(key, BlockBox{known, known ? out : WzGeExtents3d(), weight});
    }
    t_lastContentWeight = weight;
    return known;
}

// Per output axis of the affine m: whether a single input axis makes it
// through exact zeros, that input making no other output axis.
bool placedSoleSource(const WzGeMatrix3d& m, unsigned row)
{
    int column = -1;
    for (unsigned j = 0; j < 3; ++j)
        if (m(row, j) != 0.0)
        {
            if (column >= 0) return false;
            column = int(j);
        }
    if (column < 0) return false;
    for (unsigned k = 0; k < 3; ++k)
        if (k != row && m(k, unsigned(column)) != 0.0) return false;
    return true;
}

// The content box taken through the block transform: its corners, widened
// by what rounding in composing and applying one more transform could move
// a point (relative to the magnitudes each row computes from) and by a
// share of the box's size where a curve's reach is measured from a normal
// the transform turned.
bool placedBox(const WzGeExtents3d& content, const WzGeMatrix3d& m, WzGeExtents3d& out)
{
    if (!m.isFinite() || m(3, 0) != 0.0 || m(3, 1) != 0.0 || m(3, 2) != 0.0 || m(3, 3) != 1.0) return false;
    const double det = m.det();
    if (!std::isfinite(det) || det == 0.0) return false;
    const WzGePoint3d &lo = content.minPoint(), &hi = content.maxPoint();
    const double magnitude[3] = {std::max(std::fabs(lo.x), std::fabs(hi.x)), std::max(std::fabs(lo.y), std::fabs(hi.y)),
                                 std::max(std::fabs(lo.z), std::fabs(hi.z))};
    WzGeExtents3d placed;
    placed.addTransformedCorners(content, m);
    if (!placed.isValidExtents()) return false;
    const WzGePoint3d &a = placed.minPoint(), &b = placed.maxPoint();
    const double size[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    double margin[3];
    for (unsigned i = 0; i < 3; ++i)
    {
        const double reach = std::fabs(m(i, 0)) * magnitude[0] + std::fabs(m(i, 1)) * magnitude[1] +
                             std::fabs(m(i, 2)) * magnitude[2] + std::fabs(m(i, 3));
        if (!(reach <= 1e100) || !(size[i] <= 1e100)) return false;
        margin[i] = 1e-9 * reach + 1e-6 * size[i];
        if (!placedSoleSource(m, i)) margin[i] += 1e-6 * std::max(size[(i + 1) % 3], size[(i + 2) % 3]);
    }
    const WzGeVector3d t(margin[0], margin[1], margin[2]);
    out.set(a - t, b + t);
    return !drawnBoxHasTiny(out);
}
} // namespace

void wzDbForgetBlockDrawnBoxes() noexcept
{
    delete t_blockBoxes;
    t_blockBoxes = nullptr;
}

bool WzDbBlockReference::subDrawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const
{
    // Array inserts and other classes built on the reference draw otherwise.
    if (dynamicClass() != WzDbBlockReference::desc()) return false;
    // An overrule may change how the block itself is drawn.
    if (WzRxOverrule::isOverruling()) return false;
    try
    {
        WzDbBlockReferenceImpl* p = drawnRef(this);
        // Annotative: placed by the viewport's scale.
        if (p->isAnnotative()) return false;
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = p->openBlock();
        if (!pBlock) return false;
        // Attributes are drawn apart, and charge each reference its own.
        if (!p->newIterator(true, true)->done()) return false;
        // A clip may measure the reference on its own first.
        if (!extensionDictionary().isNull() && openSpatialFilterOf(this)) return false;
        // What the block's entities take from the reference: its layer for
        // theirs on layer 0 (its own, or the one it takes itself inside a
        // block) and its linetype for ByBlock.
        WzDbObjectId passedLayer = layerId();
        if (!query.inheritedLayerId.isNull() && wzDbIsLayerZero(passedLayer)) passedLayer = query.inheritedLayerId;
        WzDbObjectId passedLinetype = linetypeId();
        if (!query.inheritedLinetypeId.isNull() && isLinetypeByBlock())
        {
            passedLinetype = query.inheritedLinetypeId;
            // A ByLayer one passed on is the linetype of the layer it came
            // with: on a layer of its own this reference would have its
            // ByBlock content read another layer's.
            const WzDbDatabase* pDb = database();
            if (!pDb || (passedLinetype == pDb->byLayerLinetypeId() && passedLayer != query.inheritedLayerId))
                return false;
        }
        WzGiDrawnBoxQuery inside;
        inside.pContext = query.pContext;
        inside.inheritedLayerId = passedLayer;
        inside.inheritedLinetypeId = passedLinetype;
        query.chargedAs[0] = pBlock->objectId();
        query.chargedAs[1] = passedLayer;
        query.chargedAs[2] = passedLinetype;
        // Worked out only once it can be used: a block referenced once is
        // drawn as it is.
        if (query.pCountKnown && !query.pCountKnown(query)) return false;
        WzGeExtents3d content;
        if (!contentBox(pBlock.get(), inside, content)) return false;
        return placedBox(content, snapped(p->currentBlockTransform(this)), box);
    }
    catch (const WzError&)
    {
        return false;  // what cannot be read has no box: the reference is drawn
    }
}

std::uint32_t WzDbBlockReference::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    std::uint32_t flags = WzDbEntity::subSetAttributes(pTraits) | kDrawableIsCompoundObject;
    if (const WzSmartPtr<WzDbBlockTableRecord> pBlock = drawnRef(this)->openBlock())
        if (pBlock->isFromExternalReference()) flags |= kDrawableIsExternalReference;
    return flags;
}

bool WzDbBlockReference::subWorldDraw(WzGiWorldDraw* pWd)
{
    WzDbBlockReferenceImpl* p = drawnRef(this);
    if (!pWd) return true;
    if (int(pWd->regenType()) < int(kWzGiForExtents) && p->isAnnotative()) return false;
    drawBlock(this, pWd, pWd->geometry(), &pWd->geometry());
    return true;
}

void WzDbBlockReference::subViewportDraw(WzGiViewportDraw* pVd)
{
    drawnRef(this);
    if (!pVd) return;
    drawBlock(this, pVd, pVd->geometry(), nullptr);
}

WzResult WzDbBlockReference::subGetGeomExtents(WzGeExtents3d& extents) const
{
    WzDbBlockReferenceImpl* p = drawnRef(this);
    extents = WzGeExtents3d(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
    WzResult result = eInvalidExtents;
    if (const WzSmartPtr<WzDbBlockTableRecord> pBlock = p->openBlock())
    {
        if (pBlock->xrefStatus() > 3) return geomExtentsByDrawing(extents);
        WzGeExtents3d inBlock;
        if (pBlock->getGeomExtents(inBlock) == eOk)
        {
            const WzGeVector3d base = pBlock->origin() - WzGePoint3d::kOrigin;
            inBlock.transformBy(p->currentBlockTransform(this) * WzGeMatrix3d::translation(base));
            extents.addExtents(inBlock);
            result = eOk;
        }
    }
    const WzDbObjectIteratorPtr pIterator = p->newIterator(true, true);
    for (; !pIterator->done(); pIterator->step(true, true))
    {
        const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForRead, false);
        const auto* pAttribute = dynamic_cast<const WzDbAttribute*>(pObject.get());
        if (!pAttribute || pAttribute->isInvisible()) continue;
        WzGeExtents3d one;
        if (pAttribute->getGeomExtents(one) != eOk) continue;
        extents.addExtents(one);
        result = eOk;
    }
    return result;
}

// --- array insert ----------------------------------------------------------------------------------

WzResult WzDbMInsertBlock::subGetGeomExtents(WzGeExtents3d& extents) const
{
    const WzResult first = WzDbBlockReference::subGetGeomExtents(extents);
    if (first != eOk) return first;
    auto* p = static_cast<WzDbMInsertBlockImpl*>(drawnRef(this));
    const std::int64_t rows = p->m_rows < 1 ? 1 : p->m_rows;
    const std::int64_t columns = p->m_columns < 1 ? 1 : p->m_columns;
    const WzGeScale3d s = scaleFactors();
    const double dx = p->m_columnSpacing / (scaleUsable(s.sx) ? s.sx : 1.0);
    const double dy = p->m_rowSpacing / (scaleUsable(s.sy) ? s.sy : 1.0);
    const WzGeMatrix3d m = p->currentBlockTransform(this);
    // Copies are translations of the first in the array's plane: the corner
    // copies bound them all. Copies past what numbers hold are not drawn.
    const WzGeExtents3d copy = extents;
    const std::int64_t lastRow = rows - 1, lastColumn = columns - 1;
    const std::int64_t corners[3][2] = {{0, lastColumn}, {lastRow, 0}, {lastRow, lastColumn}};
    for (const auto& corner : corners)
    {
        const WzGeVector3d offset(corner[1] ? double(corner[1]) * dx : 0.0, corner[0] ? double(corner[0]) * dy : 0.0,
                                  0.0);
        const WzGeVector3d step = m.multiplyVector(offset);
        if (!isFinite(step)) continue;
        const WzGePoint3d lo = copy.minPoint() + step, hi = copy.maxPoint() + step;
        if (!isFinite(lo) || !isFinite(hi)) continue;
        extents.addPoint(lo);
        extents.addPoint(hi);
    }
    return eOk;
}

bool WzDbMInsertBlock::subWorldDraw(WzGiWorldDraw* pWd)
{
    auto* p = static_cast<WzDbMInsertBlockImpl*>(drawnRef(this));
    if (!pWd) return true;
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = p->openBlock();
    if (!pBlock) return true;
    WzGiWorldGeometry& geometry = pWd->geometry();
    const WzGeMatrix3d m = p->currentBlockTransform(this);
    ClipScope clip(geometry);
    const std::int64_t rows = p->m_rows < 1 ? 1 : p->m_rows;
    const std::int64_t columns = p->m_columns < 1 ? 1 : p->m_columns;
    // A zero or unusable factor would divide the grid away; the readers
    // replace such factors, this keeps a hand-made one finite.
    const WzGeScale3d s = scaleFactors();
    const double sx = scaleUsable(s.sx) ? s.sx : 1.0;
    const double sy = scaleUsable(s.sy) ? s.sy : 1.0;
    const double dx = p->m_columnSpacing / sx;
    const double dy = p->m_rowSpacing / sy;
    // Copy (i, j) in block units, or false when it or its place in the
    // world is past what numbers hold (huge spacing over a tiny factor).
    bool unreachable = false;
    const auto offsetOf = [&](std::int64_t i, std::int64_t j, WzGeVector3d& offset) {
        // The first row and column stay at 0 whatever the step (0 * inf).
        offset = WzGeVector3d(j ? double(j) * dx : 0.0, i ? double(i) * dy : 0.0, 0.0);
        if (isFinite(offset) && isFinite(m.multiplyPoint(WzGePoint3d::kOrigin + offset))) return true;
        unreachable = true;
        return false;
    };
    bool capped = false;
    {
        ModelTransformScope placed(geometry, m);
        clip.m_pushed = applyXrefClip(this, pWd, geometry, clip.m_record);
        // Copies smaller than a pixel are dots; a row (or column) of them
        // nearer each other than a pixel is the segment they make, and rows
        // nearer than a pixel share one: what is drawn never outnumbers the
        // pixels the grid covers.
        SubPixelBlock speck = measureSubPixel(pWd, geometry, pBlock.get(), WzGeMatrix3d(), true);
        // A light array draws its copies.
        const double work = double(rows * columns) * double(std::max<std::uint64_t>(speck.weight, 1));
        if (speck.below && work >= double(wzDbSpeckWeight()))
        {
            if (drawSubPixelGrid(pWd, geometry, speck, rows, columns, offsetOf)) return true;
        }
        else
        {
            std::int64_t drawn = 0;
            for (std::int64_t i = 0; i < rows && !capped; ++i)
                for (std::int64_t j = 0; j < columns; ++j)
                {
                    if (pWd->regenAbort()) return true;
                    if (refDrawOverBudget(pWd))
                    {
                        // The copies not drawn keep their place in the extents.
                        if (speck.partial) speck = measureSubPixel(pWd, geometry, pBlock.get(), WzGeMatrix3d());
                        if (speck.pixel > 0.0) drawGridBox(geometry, speck, rows, columns, offsetOf);
                        return true;
                    }
                    if (drawn == kMaxArrayCopies)
                    {
                        capped = true;
                        break;
                    }
                    ++drawn;
                    WzGeVector3d offset;
                    if (!offsetOf(i, j, offset)) continue;
                    ModelTransformScope copy(geometry, WzGeMatrix3d::translation(offset));
                    geometry.draw(pBlock.get());
                }
        }
    }
    if (p->m_pDatabase)
        if (WzDbHostAppServices* pServices = p->m_pDatabase->appServices())
        {
            if (capped) pServices->warning(WzString(u"Array insert: copies beyond 1000000 are not drawn"));
            if (unreachable) pServices->warning(WzString(u"Array insert: copies out of numeric range are not drawn"));
        }
    if (int(pWd->regenType()) == kRefExplodeRegenType) return true;
    const WzDbObjectIteratorPtr pFirst = p->newIterator(true, true);
    if (pFirst->done()) return true;
    geometry.startAttributesSegment();
    std::int64_t drawn = 0;
    for (std::int64_t i = 0; i < rows; ++i)
        for (std::int64_t j = 0; j < columns; ++j)
        {
            if (pWd->regenAbort() || refDrawOverBudget(pWd) || drawn++ == kMaxArrayCopies) return true;
            WzGeVector3d offset;
            if (!offsetOf(i, j, offset)) continue;
            const WzGeVector3d step = m.multiplyVector(offset);
            if (!isFinite(step)) continue;
            ModelTransformScope copy(geometry, WzGeMatrix3d::translation(step));
            const WzDbObjectIteratorPtr pIterator = p->newIterator(true, true);
            for (; !pIterator->done() && !pWd->regenAbort(); pIterator->step(true, true))
            {
                const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForRead, false);
                if (pObject && dynamic_cast<WzDbAttribute*>(pObject.get())) geometry.draw(pObject.get());
            }
        }
    return true;
}
