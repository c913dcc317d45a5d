// How big a multiline text is and where it lies: the kept layout made
// current, its actual size, the text box and its corners, the laid-out text
// with margins, the geometric extents, and the attachment changed with the
// location moved so that the text stays in place. Under a non-default
// annotation scale every answer lays out a private copy.

#include <algorithm>
#include <cmath>

#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbTextDraw.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiViewport.h"
#include "runtime/objects/WzArray.h"
#include "runtime/errors/WzError.h"

namespace
{
// Widths, heights and box sides of at most this size count as not set.
constexpr double kMtExtZero = 1e-10;

bool mtExtFinite(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Scales v to length one, so (3, 0, 4) gives (0.6, 0, 0.8). A vector too short to have a
// direction, or whose length is not finite, gives the fallback, which is returned as it is and so
// must already be a unit vector.
WzGeVector3d mtExtUnitOr(const WzGeVector3d& v, const WzGeVector3d& fallback)
{
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!std::isfinite(len) || len < 1e-12) return fallback;
    return WzGeVector3d(v.x / len, v.y / len, v.z / len);
}

// The current annotation scale's data, when it is not the default data.
WzDbMTextObjectContextDataPtr mtExtScaleData(const WzDbMText* pText, const WzDbMTextImpl* p)
{
    const WzDbObjectContextDataPtr pData = p->currentScaleContextData(pText);
    if (!pData) return nullptr;
    WzDbMTextObjectContextDataPtr pMText = checkedCast<WzDbMTextObjectContextData>(pData.get());
    // Null stands both for no scale data and for default data; callers then answer from the text's
    // own fields and its kept layout.
    return pMText->isDefault() ? nullptr : pMText;
}

const WzDbMTextImpl* mtExtRead(const WzDbMText* p)
{
    return static_cast<const WzDbMTextImpl*>(WzDbObject::requireReadOpen(p));
}

// Layout writes its measures into a text open for read.
WzDbMTextImpl* mtExtMeasured(const WzDbMText* p) { return const_cast<WzDbMTextImpl*>(mtExtRead(p)); }

// Corners relative to the location, turned into the text's axes about it.
void mtExtToWorld(const WzGePoint3d& origin, const WzMTextRendererData& r, const WzGePoint3d box[4],
                  WzGePoint3d out[4])
{
    WzGeVector3d x, y, z;
    r.getAxes(x, y, z);
    for (int i = 0; i < 4; ++i)
    {
        // The offsets from the location are taken as amounts along x, y and z. With origin (10, 0,
        // 0), x = (0, 1, 0), y = (-1, 0, 0) and corner (12, 3, 0), u = 2 and v = 3 give (7, 2, 0).
        const double u = box[i].x - origin.x, v = box[i].y - origin.y, w = box[i].z - origin.z;
        out[i] = WzGePoint3d(origin.x + x.x * u + y.x * v + z.x * w, origin.y + x.y * u + y.y * v + z.y * w,
                             origin.z + x.z * u + y.z * v + z.z * w);
    }
}

// The world corners of the text box: the own data's (layout made current) or
// a copy's laid out for the current scale.
void mtExtWorldCorners(const WzDbMText* pText, WzGePoint3d out[4])
{
    WzDbMTextImpl* p = mtExtMeasured(pText);
    const WzDbMTextObjectContextDataPtr pData = mtExtScaleData(pText, p);
    WzGePoint3d box[4];
    if (!pData)
    {
        // Must come before the corners are taken, because the box falls back on the actual sizes
        // the layout writes.
        p->ensureLayout(pText, nullptr);
        p->textBoxCorners(box);
        mtExtToWorld(p->m_location, *p, box, out);
        return;
    }
    // Only the renderer data are copied, so laying out for the scale leaves the text's own kept
    // layout untouched.
    WzMTextRendererData copy = *p;
    p->layoutForScale(pText, pData.get(), copy);
    if (wztext::hasPaperOrientation(pText) && p->m_pDatabase)
    {
        // getAxes uses the eye's axes only for the value 0, so with TILEMODE on the copy faces
        // along the world axes.
        copy.m_axesViewValue = p->m_pDatabase->impl()->m_TILEMODE ? 1 : 0;
        copy.m_axesFollowView = true;
    }
    copy.textBoxCorners(box);
    mtExtToWorld(copy.m_location, copy, box, out);
}
} // namespace

// --- the text's frame and box --------------------------------------------------------------------

void WzMTextRendererData::getAxes(WzGeVector3d& x, WzGeVector3d& y, WzGeVector3d& z) const
{
    // Gives three perpendicular unit vectors. The normal is settled first, the direction is then
    // pressed into its plane, and y follows from both, so a direction that is not square to the
    // normal still gives a proper frame.
    if (m_axesFollowView)
    {
        // Text that faces the view: the eye's axes in model space (a model
        // view's), else the world's.
        x = WzGeVector3d(1.0, 0.0, 0.0);
        z = WzGeVector3d(0.0, 0.0, 1.0);
        // Without a view, or with a value other than 0, the world axes set above stay.
        if (m_pAxesView && m_axesViewValue == 0)
        {
            const WzGeMatrix3d m = m_pAxesView->eyeToModelTransform();
            x = mtExtUnitOr(x.transformBy(m), WzGeVector3d(1.0, 0.0, 0.0));
            z = mtExtUnitOr(z.transformBy(m), WzGeVector3d(0.0, 0.0, 1.0));
        }
    }
    else
    {
        z = mtExtUnitOr(m_normal, WzGeVector3d(0.0, 0.0, 1.0));
        x = mtExtUnitOr(m_direction, WzGeVector3d(1.0, 0.0, 0.0));
    }
    // The part of x along z is taken off before x is made a unit again: x = (0.6, 0, 0.8) with z =
    // (0, 0, 1) has 0.8 along z, leaves (0.6, 0, 0) and ends as (1, 0, 0).
    const double along = x.x * z.x + x.y * z.y + x.z * z.z;
    // A direction along the normal falls back to the plane's own x axis.
    x = mtExtUnitOr(WzGeVector3d(x.x - along * z.x, x.y - along * z.y, x.z - along * z.z),
                    mtExtUnitOr(WzGeMatrix3d::planeToWorld(z).getCsXAxis(), WzGeVector3d(1.0, 0.0, 0.0)));
    y = z.crossProduct(x);
}

// The corners come as top left, top right, bottom left, bottom right, not yet turned into the
// text's axes; callers index them in this order. Attachment 5 at (10, 10) with w = 4 and h = 2
// gives left 8 and top 11, so the box runs from (8, 9) to (12, 11).
void WzMTextRendererData::cornersByAttachment(double w, double h, WzGePoint3d corners[4]) const
{
    // Values outside 1..9 count as 1, top left. The rest count row by row: 8 gives row 2 and
    // column 1, the middle of the bottom edge.
    const int a = m_attachment >= 1 && m_attachment <= 9 ? m_attachment : 1;
    const int row = (a - 1) / 3, column = (a - 1) % 3;
    const WzGePoint3d& o = m_location;
    const double left = column == 0 ? o.x : column == 1 ? o.x - w / 2.0 : o.x - w;
    const double top = row == 0 ? o.y : row == 1 ? o.y + h / 2.0 : o.y + h;
    corners[0] = WzGePoint3d(left, top, o.z);
    corners[1] = WzGePoint3d(left + w, top, o.z);
    corners[2] = WzGePoint3d(left, top - h, o.z);
    corners[3] = WzGePoint3d(left + w, top - h, o.z);
}

// Chooses between the sizes set by the user and those measured by the layout, so the layout has to
// be current when this is called.
void WzMTextRendererData::textBoxCorners(WzGePoint3d corners[4]) const
{
    double W = 0.0, H = 0.0;
    const bool noWidth = std::fabs(m_width) <= kMtExtZero;
    if (m_verticalLayout)
    {
        // In a vertical layout the roles swap: the set width bounds the box's height, and the
        // defined height its width.
        H = m_width;
        W = std::fabs(m_definedHeight) <= kMtExtZero ? m_actualWidth : m_definedHeight;
        if (noWidth)
        {
            H = m_actualHeight;
            W = std::max(m_actualWidth, m_definedHeight);
        }
    }
    else
    {
        H = m_definedHeight;
        // A text that measures nothing still gets a box one text height tall.
        if (std::fabs(m_definedHeight) <= kMtExtZero) H = m_actualHeight != 0.0 ? m_actualHeight : m_textHeight;
        if (noWidth)
        {
            // Without a width the larger height wins: actual 5 and defined 3 give 5, whereas with
            // a width set the defined 3 would stand.
            H = std::max(m_actualHeight, m_definedHeight);
            if (H == 0.0) H = m_textHeight;
        }
        // With more than one column the set width no longer spans the text, so the measured width
        // is used.
        W = noWidth || m_columnBreaks > 1 ? m_actualWidth : m_width;
    }
    cornersByAttachment(W, H, corners);
}

// --- the kept layout -------------------------------------------------------------------------------

void WzDbMTextImpl::ensureLayout(const WzDbMText* pText, WzGiCommonDraw* pDraw)
{
    // The style's stamp is compared inside; a kept layout of the current
    // stamp is used as it is.
    layoutAndDraw(pDraw, pText, false);
}

bool WzDbMTextImpl::layoutForScale(const WzDbMText* pText, const WzDbMTextObjectContextData* pData,
                                   WzMTextRendererData& copy) const
{
    // Callers of this form want only the measures left in the copy, so the fragments are dropped.
    std::vector<wzmtext::TextFragment> discarded;
    return layoutForScaleInto(pText, pData, copy, discarded);
}

void takeScaleLayout(WzMTextRendererData& layout, const WzDbMTextObjectContextDataImpl& scale)
{
    layout.m_location = scale.m_location;
    layout.m_attachment = scale.m_attachment;
    layout.m_direction = scale.m_direction;
    layout.m_actualHeight = scale.m_actualHeight;
    layout.m_actualWidth = scale.m_actualWidth;
    layout.m_definedHeight = scale.m_definedHeight;
    // This is the width without columns; takeScaleColumns replaces it with the column width and so
    // has to run after this function.
    layout.m_width = scale.m_definedWidth;
}

void takeScaleColumns(WzMTextColumnsData& columns, WzMTextRendererData& layout,
                      const WzDbMTextObjectContextDataImpl& scale)
{
    columns.m_columnType = scale.m_columnType;
    columns.m_columnAutoHeight = scale.m_columnAutoHeight;
    columns.m_columnCount = scale.m_columnCount;
    columns.m_columnFlowReversed = scale.m_columnFlowReversed;
    columns.m_columnGutter = scale.m_columnGutter;
    columns.m_columnWidth = scale.m_columnWidth;
    layout.m_width = scale.m_columnWidth;
    // For other column kinds the heights already in columns stay as they are.
    if (scale.m_columnType == 2 && !scale.m_columnAutoHeight) columns.m_columnHeights = scale.m_columnHeights;
}

// The copy must come in filled from this text, since only the placement, sizes, text height and
// field contents are replaced here. The layout then writes its measures into the copy and its
// fragments into out.
bool WzDbMTextImpl::layoutForScaleInto(const WzDbMText* pText, const WzDbMTextObjectContextData* pData,
                                       WzMTextRendererData& copy, std::vector<wzmtext::TextFragment>& out) const
{
    WzDbDatabase* pDb = m_pDatabase;
    WzGiTextStyle style;
    // Asked of the text itself, because takeScaleLayout brings no text height.
    const double height = pText->textHeight();
    baseTextStyle(pDb, height, style);
    const auto* c = static_cast<const WzDbMTextObjectContextDataImpl*>(WzDbObject::requireReadOpen(pData));
    takeScaleLayout(copy, *c);
    copy.m_textHeight = height;
    if (fieldContents(pText, copy.m_contents)) copy.m_hasFieldText = true;
    const bool vertical = isVerticalFlow(style);
    // Columns: the scale's own settings when it has any, else the text's.
    WzMTextColumnsData columns;
    // Stays null for a vertical flow or when neither the scale nor the text has columns; the text
    // is then laid out without them.
    WzMTextColumnsData* pColumns = nullptr;
    if (!vertical && c->m_columnType != 0)
    {
        takeScaleColumns(columns, copy, *c);
        pColumns = &columns;
    }
    else if (!vertical && this->columns().m_columnType != 0)
    {
        // The text's own settings, but the used sizes stay the kept layout's.
        columns = this->columns();
        pColumns = &columns;
    }
    if (pDb) style.loadFonts(pDb);
    // The flow found for the text overrides the style's own vertical flag, and has to be set
    // before the layout reads the style.
    style.setVertical(vertical);
    layoutRendererData(pDb, style, copy, pColumns, out);
    return true;
}

// --- the measures ------------------------------------------------------------------------------

double WzDbMText::actualWidth() const
{
    WzDbMTextImpl* p = mtExtMeasured(this);
    const WzDbMTextObjectContextDataPtr pData = mtExtScaleData(this, p);
    if (!pData)
    {
        p->ensureLayout(this, nullptr);
        return p->m_actualWidth;
    }
    WzMTextRendererData copy = *p;
    p->layoutForScale(this, pData.get(), copy);
    return copy.m_actualWidth;
}

double WzDbMText::actualHeight(WzGiCommonDraw* pDraw) const
{
    // The draw context serves only the kept layout; under a scale the copy is laid out without it.
    WzDbMTextImpl* p = mtExtMeasured(this);
    const WzDbMTextObjectContextDataPtr pData = mtExtScaleData(this, p);
    if (!pData)
    {
        p->ensureLayout(this, pDraw);
        return p->m_actualHeight;
    }
    WzMTextRendererData copy = *p;
    p->layoutForScale(this, pData.get(), copy);
    return copy.m_actualHeight;
}

double WzDbMText::lastLineDescent() const
{
    WzDbMTextImpl* p = mtExtMeasured(this);
    p->ensureLayout(this, nullptr);
    return p->m_lastLineDescent;
}

void WzDbMText::getBoundingPoints(WzArray<WzGePoint3d>& points) const
{
    WzGePoint3d corners[4];
    mtExtWorldCorners(this, corners);
    // Points the caller left in the array are dropped, so it ends with exactly four, in the order
    // of cornersByAttachment.
    points.setLogicalLength(0);
    for (const WzGePoint3d& c : corners) points.append(c);
}

// Answers eOk even when no corner was usable and the extents stay inverted; subGetGeomExtents is
// where that becomes an error.
WzResult WzDbMText::geomExtentsByBox(WzGeExtents3d& extents) const
{
    WzGePoint3d corners[4];
    mtExtWorldCorners(this, corners);
    // The minimum starts above the maximum, so the first point added sets both and a box without
    // points stays recognisably invalid.
    extents.set(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
    for (const WzGePoint3d& c : corners)
    {
        // A box of sizes that are no number is left out and counted.
        if (mtExtFinite(c))
            extents.addPoint(c);
        else
            ++mtExtMeasured(this)->m_nonFiniteSkipped;
    }
    return eOk;
}

WzResult WzDbMText::subGetGeomExtents(WzGeExtents3d& extents) const
{
    geomExtentsByBox(extents);
    return extents.isValidExtents() ? eOk : eNullExtents;
}

// Finds the rectangle the laid-out text really fills inside its box, widened by the margins. It
// works in world space along the box's own edges, so a turned or tilted text needs no separate
// handling.
void WzDbMText::getActualBoundingPoints(WzArray<WzGePoint3d>& points, double marginAcross, double marginUp) const
{
    WzGePoint3d c[4];
    mtExtWorldCorners(this, c);
    // Under a non-default scale each of these calls lays out a copy of its own, as the corners
    // above did, so this method costs three layouts there.
    const double Ha = actualHeight(), Wa = actualWidth();
    // The top edge gives the reading direction and the left edge the upward one; both are made
    // unit vectors below.
    WzGeVector3d across = c[1] - c[0], up = c[0] - c[2];
    const double Wb = across.length(), Hb = up.length();
    across = Wb > kMtExtZero ? across / Wb : WzGeVector3d(0.0, 0.0, 0.0);
    up = Hb > kMtExtZero ? up / Hb : WzGeVector3d(0.0, 0.0, 0.0);
    if (Wb <= kMtExtZero || Hb <= kMtExtZero)
    {
        // A box of no width or height: the text's own axes.
        WzGeVector3d x, y, z;
        mtExtRead(this)->getAxes(x, y, z);
        if (Wb <= kMtExtZero) across = x;
        if (Hb <= kMtExtZero) up = y;
    }
    // Starts at the box's lower left corner and moves to that of the actual text. With attachment
    // 5, a box of 10 by 6 and a text of 4 by 2, it moves 3 across and 2 up; a bottom attachment
    // needs no move up.
    WzGePoint3d base = c[2];
    const int a = attachment();
    if (a == 2 || a == 5 || a == 8) base += across * ((Wb - Wa) / 2.0);
    if (a == 3 || a == 6 || a == 9) base += across * (Wb - Wa);
    if (a >= 1 && a <= 3) base += up * (Hb - Ha);
    if (a >= 4 && a <= 6) base += up * ((Hb - Ha) / 2.0);
    const double a0 = marginAcross, b0 = marginUp;
    points.setLogicalLength(0);
    // Same corner order as getBoundingPoints. Each margin is added on both sides, so a 4 by 2 text
    // with margins of 1 gives a 6 by 4 rectangle.
    points.append(base - across * a0 + up * (Ha + b0));
    points.append(base + across * (Wa + a0) + up * (Ha + b0));
    points.append(base - across * a0 - up * b0);
    points.append(base + across * (Wa + a0) - up * b0);
}

// Walks from the location back to the box's top left corner by the old attachment and out again by
// the new one, then stores the result. The sizes must therefore be known before anything is
// changed.
WzResult WzDbMText::setAttachmentMovingLocation(int attachment)
{
    // Checked before the text is opened for write, so a bad value changes nothing.
    if (attachment < 1 || attachment > 9) return eInvalidInput;
    WzDbObject::requireWriteOpen(this, true, true);
    auto* p = static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(this));
    // Unlike mtExtScaleData this keeps default data too, because they are written along with the
    // text's own fields at the end.
    const WzDbMTextObjectContextDataPtr pAny = [&] {
        const WzDbObjectContextDataPtr pData = p->currentScaleContextData(this);
        return pData ? checkedCast<WzDbMTextObjectContextData>(pData.get()) : WzDbMTextObjectContextDataPtr();
    }();
    const bool own = !pAny || pAny->isDefault();
    int c = 0;
    WzGePoint3d origin;
    if (own)
    {
        if (attachment == p->m_attachment) return eOk;
        p->ensureLayout(this, nullptr);
        c = p->m_attachment;
        origin = p->m_location;
    }
    else
    {
        c = pAny->attachment();
        origin = pAny->location();
        if (attachment == c) return eOk;
    }

    // The flow decides whether heights count from the top or around the
    // last line's depth.
    bool vertical = false;
    if (p->m_flowDirection == 0 || p->m_flowDirection == 3 || p->m_flowDirection == 4)
        vertical = true;
    else if (p->m_flowDirection >= 5)
    {
        const WzDbObjectId styleId =
            p->m_textStyleId.isNull() ? WzDbMTextImpl::firstTextStyleOf(p->m_pDatabase) : p->m_textStyleId;
        if (!styleId.isNull())
        {
            // If the style cannot be opened this throws while location and attachment are still
            // unchanged.
            const WzDbObjectPtr pStyle = styleId.openOrThrow(WzDb::kForRead);
            vertical = checkedCast<WzDbTextStyleTableRecord>(pStyle.get())->isVertical();
        }
    }

    // W and H are the box's sizes; E is the measured height, which replaces H in the steps of a
    // vertical text.
    double W = 0.0, H = 0.0, E = 0.0;
    WzGePoint3d box[4];
    if (own)
    {
        p->textBoxCorners(box);
        W = box[1].x - box[0].x;
        H = box[0].y - box[2].y;
        E = p->m_verticalLayout ? p->m_actualHeight : 0.0;
    }
    else
    {
        WzMTextRendererData copy = *p;
        p->layoutForScale(this, pAny.get(), copy);
        if (p->m_verticalLayout)
        {
            W = std::fabs(copy.m_definedHeight) > kMtExtZero ? copy.m_definedHeight : copy.m_actualWidth;
            H = std::fabs(copy.m_width) > kMtExtZero ? copy.m_width : copy.m_actualHeight;
            E = copy.m_actualHeight;
        }
        else
        {
            // Makes textBoxCorners take its horizontal branch, in keeping with the text's own
            // layout flag tested above.
            copy.m_verticalLayout = false;
            copy.textBoxCorners(box);
            H = box[0].y - box[2].y;
            W = std::fabs(copy.m_width) <= kMtExtZero || pAny->columnCount() >= 2 ? copy.m_actualWidth : copy.m_width;
        }
    }

    double dx = 0.0, dy = 0.0;
    if (c == 2 || c == 5 || c == 8) dx = -W / 2.0;
    if (c == 3 || c == 6 || c == 9) dx = -W;
    // For a vertical flow the terms reduce to E / 2 here and E below: H = 10 and E = 6 give 5 - 2
    // = 3 and 10 - 4 = 6.
    if (c >= 4 && c <= 6) dy = H / 2.0 - (vertical ? (H - E) / 2.0 : 0.0);
    if (c >= 7 && c <= 9) dy = H - (vertical ? H - E : 0.0);
    const int n = attachment;
    // The new attachment adds what the old one took off, so a shared row or column cancels out.
    // From 1 to 5 with W = 10 and H = 4 in a horizontal flow, dx is 5 and dy is -2; from 4 to 6
    // only dx = W remains.
    if (n == 2 || n == 5 || n == 8) dx += W / 2.0;
    if (n == 3 || n == 6 || n == 9) dx += W;
    if (n >= 4 && n <= 6) dy -= H / 2.0 - (vertical ? (H - E) / 2.0 : 0.0);
    if (n >= 7 && n <= 9) dy -= H - (vertical ? H - E : 0.0);
    // Along the text's own axes (those of the scale's direction under a
    // scale), so that a text in a tilted plane stays in its plane.
    WzMTextRendererData axes = *p;
    if (!own) axes.m_direction = pAny->direction();
    WzGeVector3d x, y, z;
    axes.getAxes(x, y, z);
    // With x = (0, 1, 0) and y = (-1, 0, 0), the dx of 5 and dy of -2 move the location by (2, 5,
    // 0).
    origin += x * dx + y * dy;

    // Default data take the same values as the text's own fields, which keeps the two in step.
    if (pAny)
    {
        pAny->setLocation(origin);
        pAny->setAttachment(std::uint8_t(n));
    }
    // Under a non-default scale the text's own placement stays as it was; only that scale's data
    // move.
    if (own)
    {
        p->m_location = origin;
        p->m_attachment = std::uint8_t(n);
        // The kept layout was made for the old location and attachment and must not be used again.
        p->clearLayoutCache();
    }
    return eOk;
}
