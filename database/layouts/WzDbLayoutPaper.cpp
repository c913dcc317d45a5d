// The sheet of a paper layout: its outline in drawing units, its drawing,
// the layout's bounds, the default page of a new layout and what activation
// writes into the header.

#include <cmath>
#include <utility>

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/errors/WzError.h"

namespace
{
const WzDbLayoutImpl* paperRead(const WzDbLayout* p)
{
    return static_cast<const WzDbLayoutImpl*>(WzDbObject::requireReadOpen(p));
}

// Both bits are switched on while the sheet is drawn; subWorldDraw then puts the earlier flags
// back.
constexpr std::uint32_t kSheetDrawFlags = 0x2000080;

// The sheet drawer an outside party attached to the layout class, if any.
WzSmartPtr<WzDbLayoutPaperPE> attachedPaperDrawer()
{
    const WzRxClass* pClass = WzDbLayout::desc();
    const WzRxClass* pProtocol = WzDbLayoutPaperPE::desc();
    // Either class description may be missing while the classes are not registered. The null
    // result makes subWorldDraw draw the sheet itself.
    if (!pClass || !pProtocol) return WzSmartPtr<WzDbLayoutPaperPE>();
    const WzRxObjectPtr p = pClass->protocolExtension(pProtocol);
    return WzSmartPtr<WzDbLayoutPaperPE>(dynamic_cast<WzDbLayoutPaperPE*>(p.get()));
}
} // namespace

namespace
{
bool finiteCorners(const WzGePoint2d paper[4], const WzGePoint2d printable[4])
{
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(paper[i].x) || !std::isfinite(paper[i].y) || !std::isfinite(printable[i].x) ||
            !std::isfinite(printable[i].y))
            return false;
    return true;
}

// The outline of the plot settings at scale s (|s| up to 1e-10 counts as 0).
void outlineAtScale(const WzDbLayoutImpl* p, double s, WzGePoint2d paper[4], WzGePoint2d printable[4])
{
    // Everything starts at 0 and is filled in only for a usable scale. Otherwise the image origin
    // alone remains, and both rectangles shrink to the single point (-ix, -iy).
    double ox = 0.0, oy = 0.0, left = 0.0, bottom = 0.0, right = 0.0, top = 0.0, w = 0.0, h = 0.0;
    if (std::fabs(s) > 1e-10)
    {
        // Dividing by the scale turns paper lengths into drawing units: at a scale of 0.5, a paper
        // 210 wide covers 420 units. The image origin is not divided.
        ox = p->m_plotOffset.x / s;
        oy = p->m_plotOffset.y / s;
        left = p->m_leftMargin / s;
        bottom = p->m_bottomMargin / s;
        right = p->m_rightMargin / s;
        top = p->m_topMargin / s;
        w = p->m_paperWidth / s;
        h = p->m_paperHeight / s;
    }
    double ix = p->m_imageOrigin.x, iy = p->m_imageOrigin.y;
    // The stored lengths are in millimetres whatever the paper units are, so units 0 (inches) need
    // the conversion: 215.9 becomes 8.5 and 279.4 becomes 11.
    if (p->m_paperUnits == 0)
    {
        for (double* v : {&ix, &iy, &ox, &oy, &left, &bottom, &right, &top, &w, &h}) *v /= 25.4;
    }
    // The rotation counts quarter turns. Odd ones exchange width with height and the two offsets,
    // and move each margin on to the neighbouring side. A value outside 1 to 3 leaves the sheet as
    // stored.
    switch (p->m_rotation)
    {
    case 1:
    {
        // All four margins are copied first, because each assignment below overwrites a value that
        // another one still needs.
        const double l = left, b = bottom, r = right, t = top;
        top = r;
        right = b;
        bottom = l;
        left = t;
        std::swap(w, h);
        std::swap(ox, oy);
        break;
    }
    case 2:
        std::swap(left, right);
        std::swap(top, bottom);
        break;
    case 3:
    {
        // The margins move round the opposite way to case 1: the right one becomes the bottom
        // here, where it became the top there.
        const double l = left, b = bottom, r = right, t = top;
        bottom = r;
        right = t;
        top = l;
        left = b;
        std::swap(w, h);
        std::swap(ox, oy);
        break;
    }
    default: break;
    }
    // Places the lower left corner of the printable area at minus the offset and image origin; the
    // paper begins one margin further out. Without offsets the printable area thus starts at (0,
    // 0) and the paper at (-left, -bottom).
    const double xl = -(ox + ix) - left, yb = -(oy + iy) - bottom;
    const double xr = w + xl, yt = h + yb;
    // Both arrays run lower left, upper left, upper right, lower right, so they can be handed to
    // polygon() as they are.
    paper[0] = WzGePoint2d(xl, yb);
    paper[1] = WzGePoint2d(xl, yt);
    paper[2] = WzGePoint2d(xr, yt);
    paper[3] = WzGePoint2d(xr, yb);
    printable[0] = WzGePoint2d(xl + left, yb + bottom);
    printable[1] = WzGePoint2d(xl + left, yt - top);
    printable[2] = WzGePoint2d(xr - right, yt - top);
    printable[3] = WzGePoint2d(xr - right, yb + bottom);
}
} // namespace

void WzDbLayout::paperOutline(WzGePoint2d paper[4], WzGePoint2d printable[4]) const
{
    const WzDbLayoutImpl* p = paperRead(this);
    // The scale: a zero denominator or a scale that is no number counts as 0.
    double s = 0.0;
    // The standard scale takes precedence when its flag is set; otherwise the custom ratio
    // applies, so 1 over 2 gives 0.5.
    if (p->m_plotFlags & WzDbPlotSettingsImpl::kUseStandardScale)
        s = p->m_standardScaleFactor;
    else if (p->m_customDenominator != 0.0)
        s = p->m_customNumerator / p->m_customDenominator;
    if (!std::isfinite(s)) s = 0.0;
    outlineAtScale(p, s, paper, printable);
    if (finiteCorners(paper, printable)) return;
    // Lengths too large for the scale (or no numbers among them) count as
    // at a zero scale: the sheet shrinks to the image origin.
    outlineAtScale(p, 0.0, paper, printable);
    if (finiteCorners(paper, printable)) return;
    // Reached when the image origin itself is not finite. Callers therefore get finite corners in
    // every case.
    for (int i = 0; i < 4; ++i) paper[i] = printable[i] = WzGePoint2d(0.0, 0.0);
}

void WzDbLayout::addPaperToExtents(WzGePoint2d& min, WzGePoint2d& max) const
{
    WzGePoint2d paper[4], printable[4];
    paperOutline(paper, printable);
    for (const WzGePoint2d& corner : paper)
    {
        // A box whose maximum lies below its minimum counts as empty. The first corner then
        // replaces it, and the remaining corners widen it from there.
        if (max.x >= min.x && max.y >= min.y)
        {
            min.x = std::min(min.x, corner.x);
            min.y = std::min(min.y, corner.y);
            max.x = std::max(max.x, corner.x);
            max.y = std::max(max.y, corner.y);
        }
        else
            min = max = corner;
    }
}

WzResult WzDbLayout::bounds(WzGeExtents3d& extents) const
{
    const WzDbLayoutImpl* p = paperRead(this);
    WzDbDatabase* pDb = p->m_blockRecordId.database();
    // Without a database there are no units from which to choose a standard sheet, so this is the
    // one path that reports failure.
    if (!pDb)
    {
        extents = WzGeExtents3d();
        return eInvalidExtents;
    }
    if (p->m_blockRecordId == pDb->modelSpaceBlockId())
    {
        const WzGePoint2d lo = pDb->getLIMMIN(), hi = pDb->getLIMMAX();
        extents.set(WzGePoint3d(lo.x, lo.y, 0.0), WzGePoint3d(hi.x, hi.y, 0.0));
    }
    else
    {
        // Has to run before m_listA is read, so that the count and the ids below reflect the
        // layout's present viewports.
        refreshViewportLists();
        if (p->m_listA.length() < 2)
            extents.set(WzGePoint3d(p->m_limitsMin.x, p->m_limitsMin.y, 0.0),
                        WzGePoint3d(p->m_limitsMax.x, p->m_limitsMax.y, 0.0));
        else
        {
            extents = WzGeExtents3d();
            // Walks a copy, so that the loop does not depend on the member list staying unchanged
            // while viewports are opened.
            const WzDbObjectIdArray ids = p->m_listA;
            for (const WzDbObjectId& id : ids)
            {
                // The first entry is the overall viewport, which shows the sheet itself; only the
                // floating ones count towards the bounds.
                if (id == ids[0]) continue;
                WzDbObjectPtr pObject;
                try
                {
                    pObject = id.open(WzDb::kForRead);
                }
                catch (const WzError&)
                {
                    // A viewport that cannot be opened is left out of the box instead of making
                    // the whole query fail.
                    continue;
                }
                if (!pObject) continue;
                const WzDbViewportPtr pViewport = checkedCast<WzDbViewport>(pObject.get());
                if (!pViewport->isOn()) continue;
                WzGeExtents3d box;
                if (pViewport->getGeomExtents(box) == eOk) extents.addExtents(box);
            }
        }
    }
    // The box can still be empty here, for example when every floating viewport is off. A
    // landscape sheet of the drawing's units then stands in, and the result is still eOk.
    if (extents.isValidExtents()) return eOk;
    const bool metric = pDb->getMEASUREMENT() == 1;
    extents.set(WzGePoint3d(0.0, 0.0, 0.0), metric ? WzGePoint3d(297.0, 210.0, 0.0) : WzGePoint3d(11.0, 8.5, 0.0));
    return eOk;
}

std::uint32_t WzDbLayout::subSetAttributes(WzGiDrawableTraits*) { return 1; }

bool WzDbLayout::subWorldDraw(WzGiWorldDraw* pWd)
{
    // Nothing is drawn while extents are being computed, so the sheet does not enlarge them. The
    // next check keeps it out of plots too.
    if (!pWd || pWd->regenType() == kWzGiForExtents) return true;
    WzGiContext* pContext = pWd->context();
    if (!pContext || pContext->isPlotGeneration()) return true;
    if (paperRead(this)->m_plotAreaType > 5) return true;
    WzGePoint2d paper2d[4], printable2d[4];
    paperOutline(paper2d, printable2d);
    WzGePoint3d paper[4], printable[4];
    for (int i = 0; i < 4; ++i)
    {
        paper[i] = WzGePoint3d(paper2d[i].x, paper2d[i].y, 0.0);
        printable[i] = WzGePoint3d(printable2d[i].x, printable2d[i].y, 0.0);
    }
    WzGiSubEntityTraits& traits = pWd->subEntityTraits();
    const std::uint32_t savedFlags = traits.drawFlags();
    if ((savedFlags & kSheetDrawFlags) != kSheetDrawFlags) traits.setDrawFlags(savedFlags | kSheetDrawFlags);
    traits.setSelectionFlags(1);
    // The sheet takes the context's palette background; the device shows
    // another colour around it.
    std::uint32_t background = 0xFFFFFF;
    if (const auto* pSource = dynamic_cast<const WzDbPaperBackgroundSource*>(pContext))
        background = pSource->paletteBackground();
    // The background holds red in its lowest byte, while the colour value wants red above green
    // and blue. A background of 0x0000FF becomes 0xC2FF0000.
    const std::uint32_t red = background & 0xFF, green = (background >> 8) & 0xFF, blue = (background >> 16) & 0xFF;
    const WzCmEntityColor sheet((0xC2u << 24) | (red << 16) | (green << 8) | blue);
    traits.setLineWeight(0);
    traits.setFillType(1);
    traits.setTrueColor(sheet);
    traits.setLineType(WzDbObjectId());
    const WzSmartPtr<WzDbLayoutPaperPE> pDrawer = attachedPaperDrawer();
    // Paper, border and margins are offered to the attached drawer one by one. Each falls back to
    // a plain polygon when there is no drawer or it returns false, so a drawer may take over just
    // one of them.
    if (!pDrawer || !pDrawer->drawPaper(this, pWd, paper)) pWd->geometry().polygon(4, paper);
    traits.setFillType(2);
    traits.setColor(7);
    if (!pDrawer || !pDrawer->drawBorder(this, pWd, paper)) pWd->geometry().polygon(4, paper);
    if (!pDrawer || !pDrawer->drawMargins(this, pWd, printable)) pWd->geometry().polygon(4, printable);
    traits.setSelectionFlags(0);
    // The draw flags return to their saved value, compared afresh because an attached drawer may
    // have changed them too.
    if (traits.drawFlags() != savedFlags) traits.setDrawFlags(savedFlags);
    return true;
}

bool WzDbLayout::initializePaper(WzDbDatabase* pDb)
{
    const WzDbLayoutImpl* p = paperRead(this);
    // One missing dimension is enough to fill in the whole default page. The result tells
    // activate() whether that happened: false means that the layout already had a page and nothing
    // was written.
    if (std::fabs(p->m_paperHeight) > 1e-10 && std::fabs(p->m_paperWidth) > 1e-10) return false;
    WzDbLayoutImpl* w = static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(this));
    // Comes before the first field is written, so a layout that is not open for write is left
    // unchanged.
    requireWriteOpen();
    w->m_plotAreaType = 5;
    // The sizes below are portrait; one quarter turn makes the sheet landscape, so 210 by 297 is
    // laid out as 297 by 210.
    w->m_rotation = 1;
    w->m_deviceName = WzString(u"none_device");
    const bool metric = pDb && pDb->getMEASUREMENT() == 1;
    if (metric)
    {
        w->m_paperWidth = 210.0;
        w->m_paperHeight = 297.0;
        w->m_topMargin = 20.0;
        w->m_rightMargin = 7.5;
        w->m_bottomMargin = 20.0;
        w->m_leftMargin = 7.5;
        w->m_paperUnits = 1;
        w->m_mediaName = WzString(u"ISO_A4_(210.00_x_297.00_MM)");
    }
    else
    {
        w->m_paperWidth = 215.9;
        w->m_paperHeight = 279.4;
        w->m_topMargin = 6.35001;
        w->m_rightMargin = 6.35001;
        w->m_bottomMargin = 6.35;
        w->m_leftMargin = 6.35;
        w->m_mediaName = WzString(u"Letter_(8.50_x_11.00_Inches)");
    }
    if (pDb)
    {
        // These limits are the outline of the page just set, at scale 1 and without offsets. After
        // the turn the metric left margin is 20 and the bottom one 7.5, so the sheet runs from
        // (-20, -7.5) to (297 - 20, 210 - 7.5) = (277, 202.5). In inches the margins are 0.25,
        // which gives 11 - 0.25 = 10.75 and 8.5 - 0.25 = 8.25.
        pDb->setPLIMMIN(metric ? WzGePoint2d(-20.0, -7.5) : WzGePoint2d(-0.25, -0.25));
        pDb->setPLIMMAX(metric ? WzGePoint2d(277.0, 202.5) : WzGePoint2d(10.75, 8.25));
    }
    return true;
}

void WzDbLayout::fitOverallViewport(WzDbDatabase* pDb, WzDbViewport* pViewport) const
{
    if (!pDb || !pViewport) return;
    const WzDbLayoutImpl* p = paperRead(this);
    // A size the viewport can take once widened by its margin.
    const auto measurable = [](double v) { return std::isfinite(v * 1.058) && std::fabs(v) > 1e-10; };
    WzGePoint2d lo = pDb->getPLIMMIN();
    const WzGePoint2d hi = pDb->getPLIMMAX();
    double sx = hi.x - lo.x, sy = hi.y - lo.y;
    // One unusable dimension replaces both, so that width and height come from the same source.
    if (!measurable(sx) || !measurable(sy))
    {
        sx = p->m_paperWidth;
        sy = p->m_paperHeight;
        // A paper that cannot be measured either: the standard sheet of the
        // drawing's units, as the bounds take.
        if (!measurable(sx) || !measurable(sy))
        {
            const bool metric = pDb->getMEASUREMENT() == 1;
            sx = metric ? 297.0 : 11.0;
            sy = metric ? 210.0 : 8.5;
        }
        // Needed in this branch alone: a finite difference between the limits already implies that
        // both corners are finite.
        if (!std::isfinite(lo.x) || !std::isfinite(lo.y)) lo = WzGePoint2d(0.0, 0.0);
    }
    // Reversed limits or paper give the same sheet: the centre from the
    // signed size, the viewport from its length.
    const WzGePoint2d centre(lo.x + sx / 2.0, lo.y + sy / 2.0);
    pViewport->setCenterPoint(WzGePoint3d(centre.x, centre.y, 0.0));
    pViewport->setViewCenter(centre);
    // Widened by 5.8 percent, so the sheet keeps a border of 2.9 percent on either side. Metric
    // default limits give 297 by 210, hence a centre of (128.5, 97.5) and a viewport of 314.226 by
    // 222.18.
    pViewport->setWidth(std::fabs(sx) * 1.058);
    pViewport->setHeight(std::fabs(sy) * 1.058);
    // The view height equals the viewport's own height, so paper space is shown at its true size.
    pViewport->setViewHeight(std::fabs(sy) * 1.058);
    // The viewport must arrive open for write and leaves open for read, so this has to follow the
    // last setter.
    pViewport->downgradeOpen();
}

void WzDbLayout::activate()
{
    const WzDbLayoutImpl* p = paperRead(this);
    WzDbDatabase* pDb = p->m_blockRecordId.database();
    if (!pDb) return;
    // Model space has no sheet. Its activation brings the database in line with the active
    // viewport record, which is created as "*Active" when the table has none, and leaves the paper
    // header variables alone.
    if (p->m_blockRecordId == pDb->modelSpaceBlockId())
    {
        const WzDbObjectPtr pTableObject = pDb->viewportTableId().openOrThrow(WzDb::kForRead);
        auto* pTable = dynamic_cast<WzDbViewportTable*>(pTableObject.get());
        WzDbObjectId activeId = pTable ? pTable->activeRecordId() : WzDbObjectId();
        if (pTable && activeId.isNull())
        {
            const WzRxObjectPtr pRecordObject = createObjectOfClass(WzString(u"AcDbViewportTableRecord"));
            if (auto* pRecord = dynamic_cast<WzDbSymbolTableRecord*>(pRecordObject.get()))
                activeId = addSymbolRecord(pDb->viewportTableId(), pRecord, WzString(u"*Active"));
        }
        if (const WzDbObjectPtr pActive = activeId.isNull() ? WzDbObjectPtr() : activeId.open(WzDb::kForRead))
            if (auto* pRecord = dynamic_cast<WzDbViewportTableRecord*>(pActive.get()))
                WzDbViewportTableRecord::syncActiveViewportToDatabase(pRecord, true);
        return;
    }
    // initializePaper may have to write the default page into this layout, so write access is
    // obtained before the header is touched.
    if (!isWriteEnabled()) upgradeOpen();
    pDb->setPSLTSCALE((p->m_layoutFlags & WzDbLayoutImpl::kPsLtScale) != 0);
    pDb->setPLIMCHECK((p->m_layoutFlags & WzDbLayoutImpl::kLimCheck) != 0);
    pDb->setPINSBASE(p->m_insertionBase);
    const WzDbObjectIteratorPtr it = viewportsInOrder();
    WzDbObjectId firstId = it->done() ? WzDbObjectId() : it->objectId();
    // During an undo no viewport is created, even when the layout has none; firstId then stays
    // null and the paper UCS step below is skipped.
    if (!it->done() || pDb->isUndoing())
    {
        // A layout that already has a page restores its own limits to the header. The other branch
        // runs when the default page has just been filled in.
        if (!initializePaper(pDb))
        {
            pDb->setPLIMMIN(p->m_limitsMin);
            pDb->setPLIMMAX(p->m_limitsMax);
        }
        else if (!it->done())
        {
            // The plot offset's y goes with x and its x with y.
            pDb->setPLIMMIN(WzGePoint2d(p->m_limitsMin.x - p->m_plotOffset.y, p->m_limitsMin.y - p->m_plotOffset.x));
            pDb->setPLIMMAX(WzGePoint2d(p->m_limitsMax.x - p->m_plotOffset.y, p->m_limitsMax.y - p->m_plotOffset.x));
        }
    }
    else
    {
        const WzDbObjectPtr pBlockObject = p->m_blockRecordId.openOrThrow(WzDb::kForWrite);
        const auto pBlock = checkedCast<WzDbBlockTableRecord>(pBlockObject.get());
        const WzDbViewportPtr pViewport = WzDbViewport::createObject();
        pViewport->applyDatabaseDefaults(pDb);
        pBlock->appendEntity(pViewport.get());
        // Set after the viewport has been appended, when it belongs to the database in which layer
        // "0" is looked up.
        pViewport->setLayer(WzString(u"0"));
        // Must come before the fit: for a layout without a page it writes the very PLIMMIN and
        // PLIMMAX from which fitOverallViewport takes its size.
        initializePaper(pDb);
        fitOverallViewport(pDb, pViewport.get());
        firstId = pViewport->objectId();
    }
    pDb->setPEXTMIN(p->m_extentsMin);
    pDb->setPEXTMAX(p->m_extentsMax);
    // The overall viewport gives paper space its UCS; with floating
    // viewports the current one gives model space its UCS.
    if (!firstId.isNull())
    {
        const WzDbObjectPtr pFirst = firstId.openOrThrow(WzDb::kForRead);
        checkedCast<WzDbViewport>(pFirst.get())->makePaperUcsCurrent(true);
    }
    // The iterator dates from before any viewport was created here, so a first activation ends at
    // this point. Stepping past the overall viewport then shows whether there is a floating one;
    // without one, the model UCS is not changed.
    if (it->done()) return;
    it->step();
    if (it->done()) return;
    const WzDbObjectIteratorPtr active = viewportsByActivity();
    if (active->done()) return;
    const WzDbObjectPtr pCurrent = active->objectId().openOrThrow(WzDb::kForRead);
    checkedCast<WzDbViewport>(pCurrent.get())->makeModelUcsCurrent(true);
}
