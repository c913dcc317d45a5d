/*
 * Answers the view protocol for a viewport entity by finding the WzDbViewport behind the object
 * and forwarding to it. The camera calls also convert between the stored form (target, centre,
 * height, twist) and the protocol's form (target, up vector, field size, offset). Setters other
 * than setGsView change the entity under a temporary write open that ends on success and on
 * failure alike. The UCS readers turn to the drawing's current UCS when the viewport saves none of
 * its own. Extents come from a measuring service, and the bounds of a layout step in when it finds
 * nothing.
 */
#include "database/dbcontext/WzDbViewportViewportData.h"

#include <cmath>

#include "database/annotation/WzDbScale.h"
#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbSun.h"
#include "database/symboltables/WzDbViewToneOperator.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS(WzDbAbstractViewportDataForDbViewport, WzDbAbstractViewportData)

namespace
{
// Distance from zero below which a centre coordinate or a size counts as zero.
constexpr double kVpTol = 1e-10;

// True when v is clearly not zero: 0.001 gives true, 5e-11 gives false. NaN fails both comparisons
// and so counts as zero, which keeps it out of the divisions guarded by this test.
bool vpOutside(double v) noexcept
{
    return v > kVpTol || v < -kVpTol;
}

// The common entry to the entity for getters and setters. It takes a const object but returns a
// non-const viewport, which the setters and plotDataObject() rely on; getters must not change
// anything through it.
WzDbViewport* viewportOfData(const WzRxObject* obj)
{
    return extensionTarget<WzDbViewport>(obj, eNotThatKindOfClass);
}

// Runs a setter with temporary write access.
template <class F>
void writeViewport(WzRxObject* obj, F&& set)
{
    // Resolved before write access is asked for, so an object of the wrong kind fails with nothing
    // to undo.
    WzDbViewport* p = viewportOfData(obj);
    WzDbObjectPtr holder = beginTemporaryWriteOpen(p);
    try
    {
        set(p);
    }
    catch (...)
    {
        // Write access has to end on this path too, or a refused value would leave the viewport
        // open for write. The error then goes on to the caller.
        endTemporaryWriteOpen(holder);
        throw;
    }
    endTemporaryWriteOpen(holder);
}

// The drawing's UCS is in force for a viewport that keeps none of its own.
WzDbDatabase* followedDrawing(const WzDbViewport* p)
{
    // Null means that the viewport's own values are to be read. A viewport that saves no UCS but
    // has no database also gives null, so callers fall back to its own values and never use a null
    // database.
    return p->isUcsSavedWithViewport() ? nullptr : p->database();
}

// Has static storage and is handed out by address, so callers do not own it.
WzStaticRxObject<WzDbAbstractViewportDataForDbViewport> g_viewportEntityData;
} // namespace

WzRxObject* wzViewportEntityViewportData()
{
    return &g_viewportEntityData;
}

WzGeVector3d WzDbAbstractViewportDataForDbViewport::direction(const WzRxObject* obj) const
{
    const WzGeVector3d d = viewportOfData(obj)->viewDirection();
    // A zero vector gives no plane and no cross product, so the view from straight above takes its
    // place. upVector() and target() depend on a usable direction.
    return d.isZeroLength() ? WzGeVector3d(0.0, 0.0, 1.0) : d;
}

WzGeVector3d WzDbAbstractViewportDataForDbViewport::upVector(const WzRxObject* obj) const
{
    const WzGeVector3d d = direction(obj);
    WzGePoint3d origin;
    WzGeVector3d x, y, z;
    // The plane's y axis is the up direction of a view without twist, for any view direction.
    WzGeMatrix3d::planeToWorld(d).getCoordSystem(origin, x, y, z);
    // The stored twist turns the view, so the up vector turns the other way about the view
    // direction. Seen from above with a twist of 90 degrees, (0, 1, 0) becomes (1, 0, 0).
    return y.rotateBy(-viewportOfData(obj)->twistAngle(), d);
}

WzGePoint3d WzDbAbstractViewportDataForDbViewport::target(const WzRxObject* obj) const
{
    const WzDbViewport* p = viewportOfData(obj);
    const WzGePoint2d centre = p->viewCenter();
    // With the centre at zero the stored target is already the point looked at, and the axes need
    // not be worked out.
    if (!vpOutside(centre.x) && !vpOutside(centre.y)) return p->viewTarget();
    const WzGeVector3d up = upVector(obj);
    // Up crossed with the view direction points to the right of the view: (0, 1, 0) x (0, 0, 1) =
    // (1, 0, 0).
    const WzGeVector3d x = up.crossProduct(direction(obj)).normal();
    // The centre is given in view axes, so it is carried along right and up. From above without
    // twist, target (10, 10, 0) and centre (3, 2) give (13, 12, 0).
    return p->viewTarget() + x * centre.x + up * centre.y;
}

double WzDbAbstractViewportDataForDbViewport::fieldHeight(const WzRxObject* obj) const
{
    return viewportOfData(obj)->viewHeight();
}

double WzDbAbstractViewportDataForDbViewport::fieldWidth(const WzRxObject* obj) const
{
    const WzDbViewport* p = viewportOfData(obj);
    const double h = p->height();
    // The entity stores no field width; it follows from the shape of the rectangle. A view height
    // of 100 in a rectangle 8 wide and 4 high gives 200. A rectangle without height gives 0
    // instead of a division by zero.
    return vpOutside(h) ? p->viewHeight() * p->width() / h : 0.0;
}

bool WzDbAbstractViewportDataForDbViewport::isPerspective(const WzRxObject* obj) const
{
    return viewportOfData(obj)->isPerspectiveOn();
}

WzGeVector2d WzDbAbstractViewportDataForDbViewport::viewOffset(const WzRxObject* obj) const
{
    const WzGePoint2d c = viewportOfData(obj)->viewCenter();
    // target() already has this centre added in, so adding the offset to that point would count
    // the shift twice.
    return WzGeVector2d(c.x, c.y);
}

double WzDbAbstractViewportDataForDbViewport::viewTwist(const WzRxObject* obj) const
{
    return viewportOfData(obj)->twistAngle();
}

void WzDbAbstractViewportDataForDbViewport::setView(WzRxObject* obj, const WzRxObject* source) const
{
    WzDbViewport* p = viewportOfData(obj);
    // One write open spans the whole copy, so the viewport stays writable between the single
    // settings that the base class transfers.
    WzDbObjectPtr holder = beginTemporaryWriteOpen(p);
    try
    {
        // The qualified call is needed: an unqualified one would dispatch back to this override
        // and recurse without end.
        WzAbstractViewPE::setView(obj, source);
    }
    catch (...)
    {
        endTemporaryWriteOpen(holder);
        throw;
    }
    endTemporaryWriteOpen(holder);
}

void WzDbAbstractViewportDataForDbViewport::setView(WzRxObject* obj, const WzGePoint3d& target,
                                                    const WzGeVector3d& direction, const WzGeVector3d& upVector,
                                                    double width, double height, bool isPerspective,
                                                    const WzGeVector2d& offset) const
{
    WzDbViewport* p = viewportOfData(obj);
    // Everything is worked out and checked before anything is stored.
    const bool numberOne = p->number() == 1;
    // The overall viewport takes the field size as its own width and height. Any other viewport
    // keeps its rectangle, and just its view height follows the field.
    const bool overall = p->isOverallViewport();
    // Turns the up vector and offset into the stored target, centre and twist. It runs ahead of
    // the write, so an error here leaves the viewport as it was.
    const WzDbViewCamera camera = wzDbViewCamera(target, direction, upVector, width, height, offset, numberOne);
    double h = height;
    if (!overall)
    {
        // The field takes the shape of the viewport's rectangle.
        const double w = p->width(), rh = p->height();
        // A field wider than the rectangle needs a greater height to fit in. For a 4 by 2
        // rectangle and a field of 100 by 40, 2.5 exceeds 2 and the height becomes 100 * 2 / 4 =
        // 50. A field of 60 by 40 keeps its 40, and fieldWidth() then reports 80. The second
        // branch derives the height from the width when no height was given.
        if (vpOutside(h) && vpOutside(w) && vpOutside(rh) && width / h > w / rh)
            h = width * rh / w;
        else if (!vpOutside(h) && vpOutside(width) && vpOutside(w) && vpOutside(rh))
            h = width * rh / w;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative heights;
    // infinity needs the second test.
    if (!(h >= 1e-50) || !std::isfinite(h)) throw WzError(eInvalidInput);
    // The width is stored as such just for the overall viewport, so it is checked only there.
    // Elsewhere it has served to work out h.
    if (overall && (!(width >= 1e-50) || !(h >= 1e-50))) throw WzError(eInvalidInput);

    // All checks are done by now, and the whole camera goes in under one write open.
    writeViewport(obj, [&](WzDbViewport* vp) {
        // The direction is stored as the caller gave it, while target, centre and twist come from
        // the worked-out camera.
        vp->setViewDirection(direction);
        vp->setViewTarget(camera.target);
        vp->setViewCenter(camera.centre);
        // Viewport number 1 has its centre point put at the origin whenever its view is set.
        if (numberOne) vp->setCenterPoint(WzGePoint3d(0.0, 0.0, 0.0));
        vp->setViewHeight(h);
        if (isPerspective)
            vp->setPerspectiveOn();
        else
            vp->setPerspectiveOff();
        vp->setTwistAngle(camera.twist);
        // Resizing any other viewport here would change its rectangle on the sheet.
        if (overall)
        {
            vp->setWidth(width);
            vp->setHeight(h);
        }
    });
}

void WzDbAbstractViewportDataForDbViewport::setLensLength(WzRxObject* obj, double value) const
{
    writeViewport(obj, [&](WzDbViewport* p) { p->setLensLength(value); });
}

double WzDbAbstractViewportDataForDbViewport::lensLength(const WzRxObject* obj) const
{
    return viewportOfData(obj)->lensLength();
}

bool WzDbAbstractViewportDataForDbViewport::isFrontClipOn(const WzRxObject* obj) const
{
    return viewportOfData(obj)->isFrontClipOn();
}

void WzDbAbstractViewportDataForDbViewport::setFrontClipOn(WzRxObject* obj, bool on) const
{
    // The entity has a method for each state instead of one taking a bool, so the flag picks the
    // method. The other clip setters work the same way.
    writeViewport(obj, [&](WzDbViewport* p) { on ? p->setFrontClipOn() : p->setFrontClipOff(); });
}

bool WzDbAbstractViewportDataForDbViewport::isBackClipOn(const WzRxObject* obj) const
{
    return viewportOfData(obj)->isBackClipOn();
}

void WzDbAbstractViewportDataForDbViewport::setBackClipOn(WzRxObject* obj, bool on) const
{
    writeViewport(obj, [&](WzDbViewport* p) { on ? p->setBackClipOn() : p->setBackClipOff(); });
}

bool WzDbAbstractViewportDataForDbViewport::isFrontClipAtEye(const WzRxObject* obj) const
{
    return viewportOfData(obj)->isFrontClipAtEye();
}

void WzDbAbstractViewportDataForDbViewport::setFrontClipAtEye(WzRxObject* obj, bool on) const
{
    writeViewport(obj, [&](WzDbViewport* p) { on ? p->setFrontClipAtEye() : p->setFrontClipNotAtEye(); });
}

double WzDbAbstractViewportDataForDbViewport::frontClipDistance(const WzRxObject* obj) const
{
    return viewportOfData(obj)->frontClipDistance();
}

void WzDbAbstractViewportDataForDbViewport::setFrontClipDistance(WzRxObject* obj, double value) const
{
    writeViewport(obj, [&](WzDbViewport* p) { p->setFrontClipDistance(value); });
}

double WzDbAbstractViewportDataForDbViewport::backClipDistance(const WzRxObject* obj) const
{
    return viewportOfData(obj)->backClipDistance();
}

void WzDbAbstractViewportDataForDbViewport::setBackClipDistance(WzRxObject* obj, double value) const
{
    writeViewport(obj, [&](WzDbViewport* p) { p->setBackClipDistance(value); });
}

// The low 8 bits; a value above 6 is stored as 0.
void WzDbAbstractViewportDataForDbViewport::setRenderMode(WzRxObject* obj, std::int32_t mode) const
{
    // Masking comes first, so bits above the low eight do not count: 0x102 is stored as 2, while 7
    // is stored as 0, and so is -1, whose low bits are 255.
    const auto low = static_cast<std::uint8_t>(mode & 0xFF);
    const std::uint8_t stored = low > 6 ? std::uint8_t{0} : low;
    writeViewport(obj, [&](WzDbViewport* p) { p->setRenderMode(stored); });
}

std::int32_t WzDbAbstractViewportDataForDbViewport::renderMode(const WzRxObject* obj) const
{
    return viewportOfData(obj)->renderMode();
}

void WzDbAbstractViewportDataForDbViewport::setVisualStyle(WzRxObject* obj, const WzDbObjectId& id) const
{
    writeViewport(obj, [&](WzDbViewport* p) { p->setVisualStyle(id); });
}

WzDbObjectId WzDbAbstractViewportDataForDbViewport::visualStyle(const WzRxObject* obj) const
{
    return viewportOfData(obj)->visualStyle();
}

void WzDbAbstractViewportDataForDbViewport::setBackground(WzRxObject* obj, const WzDbObjectId& id) const
{
    writeViewport(obj, [&](WzDbViewport* p) { p->setBackground(id); });
}

WzDbObjectId WzDbAbstractViewportDataForDbViewport::background(const WzRxObject* obj) const
{
    return viewportOfData(obj)->background();
}

bool WzDbAbstractViewportDataForDbViewport::isDefaultLightingOn(const WzRxObject* obj) const
{
    return viewportOfData(obj)->isDefaultLightingOn();
}

void WzDbAbstractViewportDataForDbViewport::setDefaultLightingOn(WzRxObject* obj, bool on) const
{
    writeViewport(obj, [&](WzDbViewport* p) { p->setDefaultLightingOn(on); });
}

std::int32_t WzDbAbstractViewportDataForDbViewport::defaultLightingType(const WzRxObject* obj) const
{
    return viewportOfData(obj)->defaultLightingType();
}

void WzDbAbstractViewportDataForDbViewport::setDefaultLightingType(WzRxObject* obj, std::int32_t type) const
{
    writeViewport(obj, [&](WzDbViewport* p) { p->setDefaultLightingType(static_cast<std::uint8_t>(type)); });
}

void WzDbAbstractViewportDataForDbViewport::frozenLayers(const WzRxObject* obj, WzDbObjectIdArray& ids) const
{
    // Collected into a local list first, because null ids have to be left out of the answer.
    WzDbObjectIdArray list;
    viewportOfData(obj)->getFrozenLayerList(list);
    // Emptied before filling, so the answer replaces what the caller's array held.
    ids.setLogicalLength(0);
    for (std::uint32_t i = 0; i < list.length(); ++i)
        if (!list[i].isNull()) ids.append(list[i]);
}

void WzDbAbstractViewportDataForDbViewport::setFrozenLayers(WzRxObject* obj, const WzDbObjectIdArray& ids) const
{
    // Drops repeated ids and keeps the order of first appearance: A, B, A becomes A, B.
    WzDbObjectIdArray unique;
    for (std::uint32_t i = 0; i < ids.length(); ++i)
        if (!unique.contains(ids[i])) unique.append(ids[i]);
    writeViewport(obj, [&](WzDbViewport* p) {
        // Thawing first makes the given list replace the old one instead of adding to it. In the
        // reverse order nothing would stay frozen. An empty list thaws all layers.
        p->thawAllLayersInViewport();
        p->freezeLayersInViewport(unique);
    });
}

std::int32_t WzDbAbstractViewportDataForDbViewport::orthoUcsType(const WzRxObject* obj, WzDbDatabase*) const
{
    const WzDbViewport* p = viewportOfData(obj);
    // A viewport that follows the drawing's UCS reports 0, and the database argument plays no
    // part.
    return p->isUcsSavedWithViewport() ? p->ucsInfo().m_orthographicUcsType : 0;
}

void WzDbAbstractViewportDataForDbViewport::setUcs(WzRxObject* obj, const WzGePoint3d& origin,
                                                   const WzGeVector3d& xAxis, const WzGeVector3d& yAxis) const
{
    // Only the directions count: (2, 0, 0) and (0, 5, 0) are stored as unit vectors.
    const WzGeVector3d x = xAxis.normal(), y = yAxis.normal();
    // Tested before the write open, so refused axes leave the old UCS in place.
    if (!x.isPerpendicularTo(y)) throw WzError(eInvalidAxis);
    writeViewport(obj, [&](WzDbViewport* p) { p->setUcs(origin, x, y); });
}

bool WzDbAbstractViewportDataForDbViewport::setUcs(WzRxObject* obj, const WzDbObjectId& ucsId) const
{
    // A refusal has to arrive as an exception, since the return value is true whenever this line
    // completes.
    writeViewport(obj, [&](WzDbViewport* p) { p->setUcsFromRecord(ucsId); });
    return true;
}

bool WzDbAbstractViewportDataForDbViewport::setUcs(WzRxObject* obj, std::int32_t orthoType, WzDbDatabase* pDb) const
{
    // A type past the 16-bit field must not wrap round to a valid one: it
    // goes in as 0, which the drawing refuses (5) like any unknown type.
    const std::int16_t type = (orthoType < 0 || orthoType > 0x7fff) ? std::int16_t(0) : std::int16_t(orthoType);
    // Without the range test above, 65537 would be cut to 1 and set a UCS nobody asked for.
    writeViewport(obj, [&](WzDbViewport* p) { p->setUcsOrthographic(type, pDb); });
    return true;
}

WzDbObjectId WzDbAbstractViewportDataForDbViewport::ucsName(const WzRxObject* obj) const
{
    const WzDbViewport* p = viewportOfData(obj);
    // The drawing keeps one current UCS for paper space and one for model space; the overall
    // viewport takes the paper one, the others the model one.
    if (WzDbDatabase* pDb = followedDrawing(p)) return p->isOverallViewport() ? pDb->getPUCSNAME() : pDb->getUCSNAME();
    return p->ucsInfo().m_namedUcsId;
}

void WzDbAbstractViewportDataForDbViewport::getUcs(const WzRxObject* obj, WzGePoint3d& origin, WzGeVector3d& xAxis,
                                                   WzGeVector3d& yAxis) const
{
    const WzDbViewport* p = viewportOfData(obj);
    if (WzDbDatabase* pDb = followedDrawing(p))
    {
        // The same choice as in ucsName() and elevation(). The three must agree, or name, axes and
        // elevation would describe different systems.
        const bool paper = p->isOverallViewport();
        origin = paper ? pDb->getPUCSORG() : pDb->getUCSORG();
        xAxis = paper ? pDb->getPUCSXDIR() : pDb->getUCSXDIR();
        yAxis = paper ? pDb->getPUCSYDIR() : pDb->getUCSYDIR();
        return;
    }
    // Reached when the viewport saves its own UCS, and also when it has no database to follow.
    p->getUcs(origin, xAxis, yAxis);
}

double WzDbAbstractViewportDataForDbViewport::elevation(const WzRxObject* obj) const
{
    const WzDbViewport* p = viewportOfData(obj);
    // Follows the drawing under the same condition as getUcs(), so the elevation belongs to the
    // axes returned there.
    if (WzDbDatabase* pDb = followedDrawing(p)) return p->isOverallViewport() ? pDb->getPELEVATION() : pDb->getELEVATION();
    return p->elevation();
}

void WzDbAbstractViewportDataForDbViewport::setElevation(WzRxObject* obj, double value) const
{
    // Goes to the viewport's own field. While the viewport follows the drawing, elevation() keeps
    // answering with the drawing's value.
    writeViewport(obj, [&](WzDbViewport* p) { p->setElevation(value); });
}

namespace
{
// The layout a viewport shows (its own for the overall viewport, the model
// layout otherwise) answers with its bounds; they become eye coordinates.
void layoutBoundsFallback(const WzDbViewport* p, const WzGeMatrix3d& worldToEye, WzGeBoundBlock3d& extents)
{
    WzDbDatabase* pDb = p->database();
    WzDbObjectId layoutId = p->layoutId();
    // A viewport on a sheet shows model space, so the layout it lies on would give the wrong
    // bounds. The overall viewport shows that very layout and keeps its id.
    if (!p->isOverallViewport() && pDb)
    {
        const WzDbObjectPtr pModel = pDb->modelSpaceBlockId().open(WzDb::kForRead);
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(pModel.get());
        // A null id here leads to no layout below, and the fallback then ends without a result.
        layoutId = pBlock ? pBlock->getLayoutId() : WzDbObjectId();
    }
    const WzDbObjectPtr pLayoutObject = layoutId.open(WzDb::kForRead);
    const WzSmartPtr<WzDbLayout> pLayout = tryCast<WzDbLayout>(pLayoutObject.get());
    WzGeExtents3d box;
    // Without a layout or valid bounds the caller's extents are left as they were.
    if (!pLayout || pLayout->bounds(box) != eOk || !box.isValidExtents()) return;
    WzGeBoundBlock3d block(box.minPoint(), box.maxPoint());
    // Treated as a general block from here on, because a box turned into eye axes is in general no
    // longer parallel to them.
    block.setToBox(false);
    WzGePoint3d base;
    WzGeVector3d s1, s2, s3;
    block.get(base, s1, s2, s3);
    // The base is a point and takes the whole transform. The sides are vectors and are not shifted
    // by its translation.
    base.transformBy(worldToEye);
    s1.transformBy(worldToEye);
    s2.transformBy(worldToEye);
    s3.transformBy(worldToEye);
    extents.set(base, s1, s2, s3);
    // True when at most one component is not zero: (0, 5, 0) passes, (3, 4, 0) does not. The
    // comparison with zero is exact, so a tiny rounding remainder keeps the block general.
    const auto aligned = [](const WzGeVector3d& v) { return (v.x != 0.0) + (v.y != 0.0) + (v.z != 0.0) <= 1; };
    // All three sides along the eye axes make a true box again, so the flag can be restored.
    if (aligned(s1) && aligned(s2) && aligned(s3)) extents.setToBox(true);
}

bool measureViewport(const WzDbViewport* p, const WzRxObject* obj, WzGeBoundBlock3d& extents,
                     WzGeMatrix3d& worldToEye)
{
    WzDbDatabase* pDb = p->database();
    // A missing database or service is an error, not an empty result, so the callers do not go on
    // to the layout bounds in these cases.
    if (!pDb) throw WzError(eNoDatabase);
    const WzViewExtentsService* pService = viewExtentsService();
    if (!pService) throw WzError(eNotInitializedYet);
    // The overall viewport shows the sheet itself, the others look into model space.
    const WzDbObjectId block = p->isOverallViewport() ? pDb->paperSpaceBlockId() : pDb->modelSpaceBlockId();
    // False sends the callers to the layout bounds. They use worldToEye there as well, so it has
    // to be filled in that case too.
    return pService->measure(pDb, p->objectId(), block, obj, extents, worldToEye);
}

// Adds the outlines of the layout's other viewports to the overall
// viewport's extents.
bool addViewportOutlines(const WzDbViewport* p, WzGeBoundBlock3d& extents, bool hasExtents,
                         const WzGeMatrix3d& worldToEye)
{
    // Other viewports do not show their neighbours, so their result passes through unchanged.
    if (!p->isOverallViewport()) return hasExtents;
    const WzDbObjectPtr pLayoutObject = p->layoutId().open(WzDb::kForRead);
    const WzSmartPtr<WzDbLayout> pLayout = tryCast<WzDbLayout>(pLayoutObject.get());
    if (!pLayout) return false;
    const WzDbObjectIdArray ids = pLayout->viewportIds();
    // The list counts the overall viewport itself, so a single id means there are no outlines to
    // add.
    if (ids.length() <= 1) return hasExtents;
    extents.setToBox(false);
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        // The overall viewport's own rectangle is not content of the sheet and must not widen the
        // extents.
        if (ids[i] == p->objectId()) continue;
        const WzDbObjectPtr pObject = ids[i].open(WzDb::kForRead);
        const WzSmartPtr<WzDbViewport> pOther = tryCast<WzDbViewport>(pObject.get());
        if (!pOther || (pOther->visibility() != 0 && !pOther->isOn())) continue;
        const WzGePoint3d c = pOther->centerPoint();
        const double hw = pOther->width() / 2, hh = pOther->height() / 2;
        // The outline is a flat rectangle at the height of the centre point. Centre (10, 5) with
        // width 8 and height 4 gives corners from (6, 3) to (14, 7).
        const WzGePoint3d corners[4] = {{c.x - hw, c.y - hh, c.z},
                                        {c.x - hw, c.y + hh, c.z},
                                        {c.x + hw, c.y - hh, c.z},
                                        {c.x + hw, c.y + hh, c.z}};
        // The loop variable is a copy, so the transform leaves the array alone.
        for (WzGePoint3d corner : corners)
        {
            corner.transformBy(worldToEye);
            // With nothing measured so far the first corner starts the block. Extending instead
            // would keep whatever the block held before.
            if (!hasExtents)
            {
                extents.set(corner, corner);
                // Cleared again because set() has just defined the block anew from two points.
                extents.setToBox(false);
                hasExtents = true;
            }
            else
            {
                extents.extend(corner);
            }
        }
    }
    // The sides are read back once all corners are in, to see whether the block may be marked as a
    // box again.
    WzGePoint3d base;
    WzGeVector3d s1, s2, s3;
    extents.get(base, s1, s2, s3);
    const auto aligned = [](const WzGeVector3d& v) { return (v.x != 0.0) + (v.y != 0.0) + (v.z != 0.0) <= 1; };
    if (aligned(s1) && aligned(s2) && aligned(s3)) extents.setToBox(true);
    return hasExtents;
}
} // namespace

bool WzDbAbstractViewportDataForDbViewport::viewExtents(const WzRxObject* obj, WzGeBoundBlock3d& extents) const
{
    const WzDbViewport* p = viewportOfData(obj);
    WzGeMatrix3d worldToEye;
    // The matrix from the measuring is reused, so measured extents and layout bounds are given in
    // the same eye coordinates.
    if (!measureViewport(p, obj, extents, worldToEye)) layoutBoundsFallback(p, worldToEye, extents);
    return true;
}

bool WzDbAbstractViewportDataForDbViewport::extentsWithViewports(const WzRxObject* obj, WzGeBoundBlock3d& extents,
                                                                 bool viewportsOnly, bool hasExtents,
                                                                 const WzGeMatrix3d* pWorldToEye) const
{
    const WzDbViewport* p = viewportOfData(obj);
    // Nothing is measured in this mode: the caller passes in the extents found so far, says
    // through hasExtents whether they count, and may supply the matrix.
    if (viewportsOnly)
        return addViewportOutlines(p, extents, hasExtents, pWorldToEye ? *pWorldToEye : worldToEye(obj));
    WzGeMatrix3d viewWorldToEye;
    bool flag = measureViewport(p, obj, extents, viewWorldToEye);
    // The outlines extend what was measured, or start the extents when the measuring found
    // nothing.
    flag = addViewportOutlines(p, extents, flag, worldToEye(obj));
    // Reached with false only when neither the measuring nor the outlines gave extents.
    if (!flag) layoutBoundsFallback(p, viewWorldToEye, extents);
    return true;
}

WzRxObjectPtr WzDbAbstractViewportDataForDbViewport::plotDataObject(const WzRxObject* obj, bool forWrite) const
{
    WzDbViewport* p = viewportOfData(obj);
    const WzDbObjectPtr pOwner = p->ownerId().open(WzDb::kForRead);
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(pOwner.get());
    // A viewport that does not lie in a block has no plot settings to offer; applyShadePlot then
    // returns false.
    if (!pBlock) return WzRxObjectPtr();
    // Viewport 1 is governed by the plot settings of its layout. applyShadePlot tells the two
    // results apart by type, layout here and viewport below.
    if (p->number() == 1)
        return WzRxObjectPtr(pBlock->getLayoutId().openOrThrow(forWrite ? WzDb::kForWrite : WzDb::kForRead).get());
    // The viewport holds its own shade plot. It is returned as it stands, so forWrite matters just
    // for the layout.
    return WzRxObjectPtr(p);
}

WzDbObjectId WzDbAbstractViewportDataForDbViewport::annotationScaleId(const WzRxObject* obj) const
{
    const WzSmartPtr<WzDbScale> pScale = viewportOfData(obj)->annotationScale();
    // A null id stands for a viewport without an annotation scale.
    return pScale ? pScale->objectId() : WzDbObjectId();
}

// Defines a getter and setter pair for a flag. The first two arguments are the protocol's names,
// the other three the entity's query, its on method and its off method. The setter runs under
// writeViewport like the handwritten ones.
#define WZ_VP_FLAG(Getter, Setter, Is, On, Off)                                                        \
    bool WzDbAbstractViewportDataForDbViewport::Getter(const WzRxObject* obj) const                    \
    {                                                                                                  \
        return viewportOfData(obj)->Is();                                                                  \
    }                                                                                                  \
    void WzDbAbstractViewportDataForDbViewport::Setter(WzRxObject* obj, bool on) const                 \
    {                                                                                                  \
        writeViewport(obj, [&](WzDbViewport* p) { on ? p->On() : p->Off(); });                         \
    }
// The last argument is not always a plain off: setUcsIconAtOrigin(false) moves the icon to the
// corner, and setSnapIsometric(false) goes back to standard snap.
WZ_VP_FLAG(isUcsFollowModeOn, setUcsFollowModeOn, isUcsFollowOn, setUcsFollowOn, setUcsFollowOff)
WZ_VP_FLAG(isGridOn, setGridOn, isGridOn, setGridOn, setGridOff)
WZ_VP_FLAG(isUcsIconVisible, setUcsIconVisible, isUcsIconVisible, setUcsIconVisible, setUcsIconInvisible)
WZ_VP_FLAG(isUcsIconAtOrigin, setUcsIconAtOrigin, isUcsIconAtOrigin, setUcsIconAtOrigin, setUcsIconAtCorner)
WZ_VP_FLAG(isSnapOn, setSnapOn, isSnapOn, setSnapOn, setSnapOff)
WZ_VP_FLAG(isSnapIsometric, setSnapIsometric, isSnapIsometric, setSnapIsometric, setSnapStandard)
#undef WZ_VP_FLAG

#define WZ_VP_VALUE(Type, Getter, Setter, ViewportGetter, ViewportSetter)                              \
    Type WzDbAbstractViewportDataForDbViewport::Getter(const WzRxObject* obj) const                    \
    {                                                                                                  \
        return static_cast<Type>(viewportOfData(obj)->ViewportGetter());                                   \
    }                                                                                                  \
    void WzDbAbstractViewportDataForDbViewport::Setter(WzRxObject* obj, Type value) const              \
    {                                                                                                  \
        writeViewport(obj, [&](WzDbViewport* p) { p->ViewportSetter(value); });                        \
    }
WZ_VP_VALUE(bool, isUcsSavedWithViewport, setUcsPerViewport, isUcsSavedWithViewport, setUcsPerViewport)
WZ_VP_VALUE(std::uint16_t, circleSides, setCircleSides, circleSides, setCircleSides)
WZ_VP_VALUE(bool, isGridBoundToLimits, setGridBoundToLimits, gridDisplayBit1Clear, setGridDisplayBit1Clear)
WZ_VP_VALUE(bool, isGridAdaptive, setGridAdaptive, gridDisplayBit2, setGridDisplayBit2)
WZ_VP_VALUE(bool, isGridSubdivisionRestricted, setGridSubdivisionRestricted, gridDisplayBit4Clear,
            setGridDisplayBit4Clear)
WZ_VP_VALUE(bool, isGridFollow, setGridFollow, gridDisplayBit8, setGridDisplayBit8)
WZ_VP_VALUE(double, snapAngle, setSnapAngle, snapAngle, setSnapAngle)
WZ_VP_VALUE(double, brightness, setBrightness, brightness, setBrightness)
WZ_VP_VALUE(double, contrast, setContrast, contrast, setContrast)
#undef WZ_VP_VALUE

WzGeVector2d WzDbAbstractViewportDataForDbViewport::gridIncrement(const WzRxObject* obj) const
{
    return viewportOfData(obj)->gridIncrement();
}

void WzDbAbstractViewportDataForDbViewport::setGridIncrement(WzRxObject* obj, const WzGeVector2d& v) const
{
    writeViewport(obj, [&](WzDbViewport* p) { p->setGridIncrement(v); });
}

std::uint16_t WzDbAbstractViewportDataForDbViewport::gridMajor(const WzRxObject* obj) const
{
    return static_cast<std::uint16_t>(viewportOfData(obj)->gridMajor());
}

void WzDbAbstractViewportDataForDbViewport::setGridMajor(WzRxObject* obj, std::uint16_t count) const
{
    // The entity takes a signed count and gridMajor() casts the other way, so values up to 32767
    // keep their meaning in both directions.
    writeViewport(obj, [&](WzDbViewport* p) { p->setGridMajor(static_cast<std::int16_t>(count)); });
}

WzGePoint2d WzDbAbstractViewportDataForDbViewport::snapBase(const WzRxObject* obj) const
{
    return viewportOfData(obj)->snapBasePoint();
}

void WzDbAbstractViewportDataForDbViewport::setSnapBase(WzRxObject* obj, const WzGePoint2d& base) const
{
    writeViewport(obj, [&](WzDbViewport* p) { p->setSnapBasePoint(base); });
}

WzGeVector2d WzDbAbstractViewportDataForDbViewport::snapIncrement(const WzRxObject* obj) const
{
    return viewportOfData(obj)->snapIncrement();
}

void WzDbAbstractViewportDataForDbViewport::setSnapIncrement(WzRxObject* obj, const WzGeVector2d& v) const
{
    // Called for its type check alone, so an object of the wrong kind is reported even when the
    // increment is then ignored.
    viewportOfData(obj);
    // Both steps must be positive. (0.5, 0) is dropped without an error as a whole, and the old
    // increment stays for x as well.
    if (v.x < 1e-13 || v.y < 1e-13) return;
    writeViewport(obj, [&](WzDbViewport* p) { p->setSnapIncrement(v); });
}

std::uint16_t WzDbAbstractViewportDataForDbViewport::snapIsoPair(const WzRxObject* obj) const
{
    return static_cast<std::uint16_t>(viewportOfData(obj)->snapIsoPair());
}

void WzDbAbstractViewportDataForDbViewport::setSnapIsoPair(WzRxObject* obj, std::uint16_t pair) const
{
    // Signed in the entity and unsigned in the protocol, as with the major grid count.
    writeViewport(obj, [&](WzDbViewport* p) { p->setSnapIsoPair(static_cast<std::int16_t>(pair)); });
}

WzCmColor WzDbAbstractViewportDataForDbViewport::ambientLightColor(const WzRxObject* obj) const
{
    return viewportOfData(obj)->ambientLightColor();
}

void WzDbAbstractViewportDataForDbViewport::setAmbientLightColor(WzRxObject* obj, const WzCmColor& color) const
{
    writeViewport(obj, [&](WzDbViewport* p) { p->setAmbientLightColor(color); });
}

WzDbObjectId WzDbAbstractViewportDataForDbViewport::sunId(const WzRxObject* obj) const
{
    return viewportOfData(obj)->sunId();
}

WzDbObjectId WzDbAbstractViewportDataForDbViewport::setSun(WzRxObject* obj, WzDbObject* pSun) const
{
    WzDbViewport* pViewport = viewportOfData(obj);
    // Resolved before the write open, so the setter below already gets a WzDbSun.
    WzDbSun* pTheSun = sunObjectOf(pSun);
    // Checked ahead of the write, so a viewport outside a database is refused with its present sun
    // untouched.
    if (!pViewport->database()) throw WzError(eNoDatabase);
    writeViewport(obj, [&](WzDbViewport* p) { p->setSun(pTheSun); });
    // Read back after the write, so the caller gets the id the viewport now holds.
    return pViewport->sunId();
}

void WzDbAbstractViewportDataForDbViewport::toneOperatorParameters(const WzRxObject* obj,
                                                                    WzGiToneOperatorParameters& params) const
{
    const WzDbViewport* p = viewportOfData(obj);
    // The values come from extension records and not from a getter of the viewport, so the check
    // that it is open for reading is made here.
    p->requireReadOpen();
    readToneOperatorXrecords(p, params);
}

void WzDbAbstractViewportDataForDbViewport::setToneOperatorParameters(
    WzRxObject* obj, const WzGiToneOperatorParameters& params) const
{
    writeViewport(obj, [&](WzDbViewport* p) { p->setToneOperatorParameters(params); });
}

WzGsView* WzDbAbstractViewportDataForDbViewport::gsView(const WzRxObject* obj) const
{
    return viewportOfData(obj)->gsView();
}

void WzDbAbstractViewportDataForDbViewport::setGsView(WzRxObject* obj, WzGsView* pView) const
{
    // Set directly, without a temporary write open, unlike the other settings in this class.
    viewportOfData(obj)->setGsView(pView);
}
