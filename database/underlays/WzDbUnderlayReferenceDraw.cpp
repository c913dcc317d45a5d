// Drawing an underlay reference: the item's content under the reference's
// transform and clip when its definition is loaded; in this system, where no
// underlay module exists, three texts at the underlay's origin that name the
// sheet and the file.

#include <cmath>
#include <exception>

#include "database/raster/WzDbRasterImage.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/underlays/WzDbUnderlayDefinition.h"
#include "database/underlays/WzDbUnderlayDrawSettings.h"
#include "database/underlays/WzDbUnderlayReference.h"
#include "database/underlays/WzDbUnderlayReferenceImpl.h"
#include "geometry/base/WzGeTolerance.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiWorldDraw.h"

namespace
{
using DrawRefImpl = WzDbUnderlayReferenceImpl;

// The cast is unchecked, so the caller must pass an underlay reference that is open for read; both
// draw methods pass themselves.
const DrawRefImpl* drawRecord(const WzDbObject* p)
{
    return static_cast<const DrawRefImpl*>(WzDbObject::requireReadOpen(p));
}

// One NaN or infinite entry among the sixteen rejects the matrix. Both draw methods ask this
// before they push the transform, and world drawing also before it inverts the matrix.
bool finiteUnderlayMatrix(const WzGeMatrix3d& m) noexcept
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!std::isfinite(m.entry[i][j])) return false;
    return true;
}

// Two points stand for a rectangle and become its lower left and upper right corners: (5,1) and
// (2,4) turn into (2,1) and (5,4). Any other count is left alone, because there the order of the
// points is the outline itself.
void orderUnderlayCorners(WzArray<WzGePoint2d>& points)
{
    if (points.length() != 2) return;
    // These must be copies: the first setAt overwrites point 0, whose old values the second still
    // needs.
    const WzGePoint2d a = points[0], b = points[1];
    points.setAt(0, WzGePoint2d(std::fmin(a.x, b.x), std::fmin(a.y, b.y)));
    points.setAt(1, WzGePoint2d(std::fmax(a.x, b.x), std::fmax(a.y, b.y)));
}

// The clip boundary when clipping is on and there is one, else the item's
// extents; two points ordered.
WzArray<WzGePoint2d> workingUnderlayBoundary(const DrawRefImpl* p, const WzDbUnderlayItem* pItem)
{
    WzArray<WzGePoint2d> points;
    // The clip flag with an empty boundary falls through to the extents, so the result is never
    // empty.
    if ((p->m_flags & DrawRefImpl::kClipped) && !p->m_clipBoundary.isEmpty())
        points = p->m_clipBoundary;
    else
    {
        WzGePoint2d a, b;
        pItem->getExtents(a, b);
        points.append(a);
        points.append(b);
    }
    orderUnderlayCorners(points);
    return points;
}

// Gives a closed outline in the item's plane (z = 0); the pushed model transform places it in the
// world. Corners (0,0) and (4,2) give five points: (0,0), (0,2), (4,2), (4,0), (0,0).
WzArray<WzGePoint3d> underlayFramePoints(const WzArray<WzGePoint2d>& boundary)
{
    WzArray<WzGePoint3d> frame;
    if (boundary.length() == 2)
    {
        const WzGePoint2d a = boundary[0], b = boundary[1];
        for (const WzGePoint2d& q : {a, WzGePoint2d(a.x, b.y), b, WzGePoint2d(b.x, a.y), a})
            frame.append(WzGePoint3d(q.x, q.y, 0.0));
        return frame;
    }
    for (const WzGePoint2d& q : boundary) frame.append(WzGePoint3d(q.x, q.y, 0.0));
    // A polygon is closed by repeating its first point unless it already ends there, so an open
    // triangle gives four points. The empty test comes first because the index length - 1 needs at
    // least one point.
    if (!boundary.isEmpty() && !boundary[0].isEqualTo(boundary[boundary.length() - 1]))
        frame.append(WzGePoint3d(boundary[0].x, boundary[0].y, 0.0));
    return frame;
}

// Copies only what the reference itself stores. The layer list is not touched here;
// subViewportDraw adds it afterwards.
void fillUnderlaySettings(const DrawRefImpl* p, WzDbUnderlayDrawSettings& settings)
{
    settings.contrast = p->m_contrast;
    settings.fade = p->m_fade;
    settings.monochrome = (p->m_flags & DrawRefImpl::kMonochrome) != 0;
    settings.adjustColorForBackground = (p->m_flags & DrawRefImpl::kAdjustForBackground) != 0;
}

// The points stay in item coordinates. World drawing passes the inverse of the underlay transform
// as the last argument, viewport drawing a default-constructed matrix.
WzGiClipBoundary underlayClipRecord(const DrawRefImpl* p, const WzArray<WzGePoint2d>& points,
                                    const WzGeMatrix3d& inverseBlock)
{
    WzGiClipBoundary clip;
    clip.m_vNormal = p->m_normal;
    clip.m_ptPoint = p->m_position;
    clip.m_Points = points;
    clip.m_xInverseBlockRefXForm = inverseBlock;
    return clip;
}

// Pushes the clip (inverted with the compatible boundary as the record's
// points); false when nothing was pushed.
void pushUnderlayClip(WzGiGeometry& g, DrawRefImpl* p, WzGiClipBoundary& clip)
{
    if (p->m_flags & DrawRefImpl::kClipInverted)
    {
        WzGiInvertedClipBoundary inverted;
        // The real clip points must be taken before m_Points is swapped for the compatible
        // boundary. They are put back after the push, so the caller's record comes out unchanged.
        inverted.m_innerPoints = clip.m_Points;
        const WzArray<WzGePoint2d> own = clip.m_Points;
        clip.m_Points = p->compatibleBoundary();
        g.pushClipBoundary(&clip, &inverted);
        clip.m_Points = own;
        return;
    }
    g.pushClipBoundary(&clip);
}

// Pops what it pushed also when drawing throws.
class UnderlayPushGuard
{
public:
    // Construct it right after the push it answers for: a push that throws then leaves nothing to
    // pop. The flag selects which of the two stacks is popped.
    UnderlayPushGuard(WzGiGeometry& g, bool isClip) : m_g(g), m_isClip(isClip) {}
    UnderlayPushGuard(const UnderlayPushGuard&) = delete;
    UnderlayPushGuard& operator=(const UnderlayPushGuard&) = delete;
    ~UnderlayPushGuard()
    {
        if (m_isClip)
            m_g.popClipBoundary();
        else
            m_g.popModelTransform();
    }

private:
    WzGiGeometry& m_g;
    bool m_isClip;
};

// The caller has checked that the definition exists and the matrix is finite. The texts are laid
// out in item units, so the reference's scale and rotation apply to them too.
void drawUnderlayFailureTexts(WzGiWorldGeometry& g, WzDbDatabase* pDb, const WzGeMatrix3d& m,
                              const WzDbUnderlayDefinition* pDef)
{
    g.pushModelTransform(m);
    UnderlayPushGuard popTransform(g, false);
    WzGiTextStyle style;
    if (pDb) fillGiTextStyleFromId(pDb->firstTextStyleId(), style);
    // Set after the style is filled, so that this height replaces the one from the text style.
    style.setTextSize(0.2);
    const WzGeVector3d normal(0.0, 0.0, 1.0), direction(1.0, 0.0, 0.0);
    WzString sheet(u"Sheet: ");
    sheet += pDef->itemName();
    WzString file(u"File: ");
    file += pDef->sourceFileName();
    const WzString missing(u"Missing or invalid reference");
    const double third = 1.0 / 3.0;
    // The baselines lie at 0, 1/3 and 2/3, which leaves about 0.13 between lines of height 0.2;
    // the sheet is lowest. The entries point at the local strings above, which must outlive the
    // loop.
    const struct
    {
        const WzString* text;
        double y;
    } lines[] = {{&sheet, 0.0}, {&file, third}, {&missing, third * 2.0}};
    for (const auto& line : lines)
        g.text(WzGePoint3d(0.0, line.y, 0.0), normal, direction, line.text->chars(), line.text->getLength(), false,
               style);
}
} // namespace

// Returns true without a definition, for a placement that is not finite, after a failed load and
// after an extents pass; every other exit returns false.
bool WzDbUnderlayReference::subWorldDraw(WzGiWorldDraw* pWd)
{
    const DrawRefImpl* p = drawRecord(this);
    if (!(p->m_flags & DrawRefImpl::kShown)) return false;
    const WzDbObjectPtr pObject = p->m_definitionId.open(WzDb::kForRead);
    const WzDbUnderlayDefinitionPtr pDef = checkedCast<WzDbUnderlayDefinition>(pObject.get());
    if (!pDef) return true;
    const bool loaded = pDef->isLoaded();
    const WzGeMatrix3d m = p->transform();
    // A placement that is not finite has nowhere to draw.
    if (!finiteUnderlayMatrix(m)) return true;
    const int regen = int(pWd->regenType());
    WzGiWorldGeometry& g = pWd->geometry();
    if (!loaded)
    {
        // Not loaded is not the same as failed: a definition that has not failed draws nothing. A
        // failed one returns true even in the regeneration types that get no texts.
        if (!pDef->loadFailed()) return false;
        if (regen >= 2 && regen <= 4) drawUnderlayFailureTexts(g, database(), m, pDef.get());
        return true;
    }
    const WzSmartPtr<WzDbUnderlayItem> pItem = pDef->underlayItem();
    if (!pItem) return false;
    WzDbUnderlayDrawSettings settings;
    fillUnderlaySettings(p, settings);
    g.pushModelTransform(m);
    UnderlayPushGuard popTransform(g, false);
    // Outside an extents pass the item's content is drawn; an extents pass skips it and sends at
    // most the frame outline.
    if (regen != int(kWzGiForExtents))
    {
        WzGiClipBoundary clip = underlayClipRecord(p, p->m_clipBoundary, m.inverse());
        const bool clipped = (p->m_flags & DrawRefImpl::kClipped) && !p->m_clipBoundary.isEmpty();
        if (!clipped)
        {
            pItem->worldDraw(pWd, settings);
            return false;
        }
        // Orders the record's own points; the boundary stored in the reference stays as the user
        // gave it.
        orderUnderlayCorners(clip.m_Points);
        // The const is cast away because compatibleBoundary may fill the saved boundary, even
        // while drawing.
        pushUnderlayClip(g, const_cast<DrawRefImpl*>(p), clip);
        // Declared after popTransform and so destroyed before it: the clip is popped first, the
        // reverse of the pushes.
        UnderlayPushGuard popClip(g, true);
        pItem->worldDraw(pWd, settings);
        return false;
    }
    // Without a context the drawing counts as not plotting, and the frame's visibility decides.
    const bool plotting = pWd->context() && pWd->context()->isPlotGeneration();
    if (plotting ? isFramePlottable() : isFrameVisible())
    {
        const WzArray<WzGePoint3d> frame = underlayFramePoints(workingUnderlayBoundary(p, pItem.get()));
        g.polyline(frame.length(), frame.begin());
    }
    return true;
}

// Draws the content under its clip, then the frame. Every early return comes before the first
// push, so nothing is left on the geometry's stacks.
void WzDbUnderlayReference::subViewportDraw(WzGiViewportDraw* pVd)
{
    const DrawRefImpl* p = drawRecord(this);
    const WzDbObjectPtr pObject = p->m_definitionId.open(WzDb::kForRead);
    const WzDbUnderlayDefinitionPtr pDef = checkedCast<WzDbUnderlayDefinition>(pObject.get());
    if (!pDef || !pDef->isLoaded()) return;
    const WzSmartPtr<WzDbUnderlayItem> pItem = pDef->underlayItem();
    if (!pItem) return;
    const WzGeMatrix3d m = p->transform();
    if (!finiteUnderlayMatrix(m)) return;
    WzDbUnderlayDrawSettings settings;
    fillUnderlaySettings(p, settings);
    const std::int32_t layers = underlayLayerCount();
    for (std::int32_t i = 0; i < layers; ++i)
    {
        // The entry is added before the layer is asked for, so entry i belongs to layer i even
        // when the query fails.
        settings.layers.push_back(newUnderlayLayerEntry());
        underlayLayer(i, *settings.layers.back()); // a layer that does not answer stays on
    }
    WzGiViewportGeometry& g = pVd->geometry();
    g.pushModelTransform(m);
    UnderlayPushGuard popTransform(g, false);
    // Worked out even for a hidden reference, since the frame below needs it.
    const WzArray<WzGePoint2d> working = workingUnderlayBoundary(p, pItem.get());
    const int regen = int(pVd->regenType());
    // Hiding the reference drops its content only; the frame is still handled below.
    if (p->m_flags & DrawRefImpl::kShown)
    {
        // Unlike world drawing, this pushes a clip even when clipping is off: the working boundary
        // is then the item's extents.
        WzGiClipBoundary clip = underlayClipRecord(p, working, WzGeMatrix3d());
        pushUnderlayClip(g, const_cast<DrawRefImpl*>(p), clip);
        UnderlayPushGuard popClip(g, true);
        // In regeneration types 3 and 4 only the DGN kind draws its content. The block's end pops
        // the clip, so the frame is not cut by it.
        if (p->drawsInRegenType(regen)) pItem->viewportDraw(pVd, settings);
    }
    const bool plotting = pVd->context() && pVd->context()->isPlotGeneration();
    const bool wanted = plotting ? isFramePlottable() : isFrameVisible();
    const WzArray<WzGePoint3d> frame = underlayFramePoints(working);
    // The item drew through the same viewport object and may have changed its traits, so the
    // reference's own are set again before the frame.
    setAttributes(&pVd->subEntityTraits());
    drawImageFrame(this, g, pVd->subEntityTraits(), regen, frame.begin(), frame.length(), wanted, -1);
}
