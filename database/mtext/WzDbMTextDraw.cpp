// Drawing of multiline text: the laid-out fragments kept with the entity and
// drawn as text primitives in their own styles, heights and colours, with
// their decoration lines and fraction bars, the grey boxes behind field text,
// the background fill and the text frame; annotative text draws per viewport
// from a private layout at the viewport's annotation scale.

#include <algorithm>
#include <cmath>
#include <utility>

#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/fields/WzDbField.h"
#include "database/layouts/WzDbLayout.h"
#include "database/mtext/WzDbMTextFormattedText.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/mtext/WzDbMTextLaidOut.h"
#include "database/mtext/layout/WzMTextLayoutEngine.h"
#include "database/objectmodel/WzLockPool.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbTextDraw.h"
#include "database/text/WzDbTextImpl.h"
#include "database/text/WzDbTextMeasure.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzCharMapper.h"

namespace
{
// Widths and heights up to this size count as not set.
constexpr double kMtDrawZero = 1e-10;
// The regeneration of explode by drawing.
constexpr WzGiRegenType kMtDrawForExplode = WzGiRegenType(5);

bool mtDrawFinite(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A fragment's own colour on the traits; false when it keeps the text's.
bool applyFragmentColor(WzGiSubEntityTraits& traits, const WzCmEntityColor& color)
{
    // Indexed colours keep only their low byte, 0 to 255; 256 stands for by layer and 0 for by
    // block. A false answer means the traits were left alone, so drawFragmentsOf has no colour to
    // put back.
    switch (color.colorMethod())
    {
    case WzCmEntityColor::kByACI: traits.setColor(std::uint16_t(color.color() & 0xFF)); return true;
    case WzCmEntityColor::kByColor: traits.setTrueColor(color); return true;
    case WzCmEntityColor::kByLayer: traits.setColor(256); return true;
    case WzCmEntityColor::kByBlock: traits.setColor(0); return true;
    default: return false;
    }
}

WzCmEntityColor mtDrawRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // The colour method goes into the top byte, then red, green and blue. The grey of the field
    // boxes, 192 three times, gives 0xC0C0C0 in the lower 24 bits.
    return WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) | (std::uint32_t(r) << 16) |
                           (std::uint32_t(g) << 8) | b);
}

// A polyline of finite points only; false (nothing drawn) otherwise.
bool mtDrawPolyline(WzGiGeometry& geometry, std::uint32_t n, const WzGePoint3d* points)
{
    for (std::uint32_t i = 0; i < n; ++i)
        if (!mtDrawFinite(points[i])) return false;
    geometry.polyline(n, points);
    return true;
}

bool mtDrawPolygon(WzGiGeometry& geometry, std::uint32_t n, const WzGePoint3d* points)
{
    // One bad corner drops the whole polygon, because part of it would be another shape; callers
    // use the false answer to count what was skipped.
    for (std::uint32_t i = 0; i < n; ++i)
        if (!mtDrawFinite(points[i])) return false;
    geometry.polygon(n, points);
    return true;
}

WzDbDatabase* mtDrawDatabase(WzGiCommonDraw* pDraw, const WzDbMTextImpl* p)
{
    // The pass's database comes first, so a text drawn through another drawing is measured with
    // that drawing's fonts and styles. The result is null when neither the pass nor the text has
    // one, and callers test for that.
    WzGiContext* pContext = pDraw ? pDraw->context() : nullptr;
    WzDbDatabase* pDb = pContext ? pContext->database() : nullptr;
    return pDb ? pDb : p->m_pDatabase;
}

// The block the text lies in: the drawable the pass names as its parent,
// else the text's owner.
WzDbObjectId mtDrawParentBlock(WzGiCommonDraw* pDraw, const WzDbMTextImpl* p)
{
    const WzGiPathNode* pNode = pDraw ? pDraw->currentGiPath() : nullptr;
    const WzGiPathNode* pParent = pNode ? pNode->parent() : nullptr;
    if (pParent && !pParent->persistentDrawableId().isNull()) return pParent->persistentDrawableId();
    return p->ownerId();
}

// Moves a point by the inverse of the text's axes about the location.
WzGePoint3d mtDrawIntoTextFrame(const WzGePoint3d& q, const WzGePoint3d& o, const WzGeVector3d& x,
                                const WzGeVector3d& y, const WzGeVector3d& z)
{
    // The dot products undo the axes only while these are unit vectors at right angles. The result
    // stays offset by the location: with location (10, 5), x axis (0, 1) and y axis (-1, 0), the
    // point (10, 8) becomes (13, 5).
    const WzGeVector3d d = q - o;
    return WzGePoint3d(o.x + d.dotProduct(x), o.y + d.dotProduct(y), o.z + d.dotProduct(z));
}

WzGePoint3d mtDrawOutOfTextFrame(const WzGePoint3d& q, const WzGePoint3d& o, const WzGeVector3d& x,
                                 const WzGeVector3d& y, const WzGeVector3d& z)
{
    // The exact reverse of mtDrawIntoTextFrame: with the same axes and location, (13, 5) goes back
    // to (10, 8).
    const double u = q.x - o.x, v = q.y - o.y, w = q.z - o.z;
    return WzGePoint3d(o.x + x.x * u + y.x * v + z.x * w, o.y + x.y * u + y.y * v + z.y * w,
                       o.z + x.z * u + y.z * v + z.z * w);
}

// Where two lines meet in the plane (z of the first point); false when they
// are parallel.
bool mtDrawMeet(const WzGePoint3d& a0, const WzGePoint3d& a1, const WzGePoint3d& b0, const WzGePoint3d& b1,
                WzGePoint3d& at)
{
    const double dax = a1.x - a0.x, day = a1.y - a0.y, dbx = b1.x - b0.x, dby = b1.y - b0.y;
    // The cross product is compared with the product of both lengths, so the test depends on the
    // angle and not on the size of the drawing. A segment of no length counts as parallel, and the
    // negated comparison refuses a NaN too.
    const double den = dax * dby - day * dbx;
    const double scale = std::hypot(dax, day) * std::hypot(dbx, dby);
    if (!(std::fabs(den) > 1e-12 * scale) || !std::isfinite(den)) return false;
    // The parameter is not limited to 0..1, so the lines also meet beyond their ends. The line
    // from (0, 2) to (4, 2) and the one from (5, 4) to (5, 0) give t = 1.25 and the point (5, 2).
    const double t = ((b0.x - a0.x) * dby - (b0.y - a0.y) * dbx) / den;
    at = WzGePoint3d(a0.x + t * dax, a0.y + t * day, a0.z);
    return true;
}

// Held around the layout of a world draw, taken only in multi-threaded
// regeneration.
class MtDrawObjectLock
{
public:
    MtDrawObjectLock(const WzDbMTextImpl* p)
    {
        // A text without an id or a database takes no lock; its guard stays as constructed, and
        // the destructor hands it to unlockObject all the same.
        if (!p->m_id.isNull() && p->m_pDatabase) WzLockPool::lockObject(m_guard, p->m_id.stub(), p->m_pDatabase);
    }
    ~MtDrawObjectLock() { WzLockPool::unlockObject(m_guard); }
    // A copy would release the same guard a second time.
    MtDrawObjectLock(const MtDrawObjectLock&) = delete;
    MtDrawObjectLock& operator=(const MtDrawObjectLock&) = delete;

private:
    WzLockPool::Guard m_guard;
};
} // namespace

// --- table blocks ------------------------------------------------------------------------------

bool isTableBlock(const WzDbObjectId& blockId)
{
    // Every failure on the way, from a null id to an owner that cannot be opened, answers false,
    // and the text is then laid out as in an ordinary block.
    if (blockId.isNull()) return false;
    WzDbObjectPtr pObject;
    if (blockId.openObject(pObject, WzDb::kForRead) != eOk) return false;
    auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pObject.get());
    if (!pBlock) return false;
    const WzString name = pBlock->getName();
    if (name.getLength() < 2 || name.chars()[0] != u'*') return false;
    // The letter after the star decides: "*T12" is a table's block at once, "*U7" needs the look
    // at its reference below, and "*Model_Space" is none.
    const char16_t second = name.chars()[1];
    if (second == u'T' || second == u't') return true;
    if (second != u'U' && second != u'u') return false;
    // An anonymous block is a table's when its one reference lies in one.
    WzDbObjectIdArray references;
    pBlock->getBlockReferenceIds(references, true);
    if (references.length() != 1) return false;
    WzDbObjectPtr pReference;
    if (references[0].openObject(pReference, WzDb::kForRead) != eOk) return false;
    WzDbObjectPtr pOwner;
    if (pReference->ownerId().openObject(pOwner, WzDb::kForRead) != eOk) return false;
    auto* pOwnerBlock = dynamic_cast<WzDbBlockTableRecord*>(pOwner.get());
    if (!pOwnerBlock) return false;
    // Only this one step up is taken: a reference lying in another "*U" block answers false.
    const WzString ownerName = pOwnerBlock->getName();
    return ownerName.getLength() >= 2 && ownerName.chars()[0] == u'*' &&
           (ownerName.chars()[1] == u'T' || ownerName.chars()[1] == u't');
}

// --- layout ---------------------------------------------------------------------------------------

WzDbObjectId WzDbMTextImpl::firstTextStyleOf(WzDbDatabase* pDb)
{
    // Callers may pass the null id on: the style fill then reports nothing found and the style
    // keeps its defaults.
    if (!pDb) return WzDbObjectId();
    try
    {
        return pDb->firstTextStyleId();
    }
    catch (const WzError&)
    {
        // A drawing without text styles: the text keeps the default style.
        return WzDbObjectId();
    }
}

bool WzDbMTextImpl::baseTextStyle(WzDbDatabase* pDb, double size, WzGiTextStyle& style) const
{
    // The text's own database stands in for a missing one, both for finding the first style and
    // for the warning.
    if (!pDb) pDb = m_pDatabase;
    const WzDbObjectId styleId = m_textStyleId.isNull() ? firstTextStyleOf(pDb) : m_textStyleId;
    bool found = fillGiTextStyleFromId(styleId, style);
    if (!found && !styleId.isNull() && pDb)
    {
        // A style id of another class draws with the drawing's first style.
        found = fillGiTextStyleFromId(firstTextStyleOf(pDb), style);
        // The flag lives on the entity, so the warning comes once for a text and not at every
        // redraw; setting it needs the cast because this method is const.
        auto* self = const_cast<WzDbMTextImpl*>(this);
        if (!self->m_styleMismatchReported)
        {
            self->m_styleMismatchReported = true;
            if (WzDbHostAppServices* pServices = pDb->appServices())
                pServices->warning(WzString(u"Multiline text: its text style is no text style record; the first "
                                            u"text style draws it"));
        }
    }
    // Whatever the style record says, multiline text is drawn upright and forward, and in the
    // caller's size. The size is therefore set after the last fill, which would otherwise
    // overwrite it.
    style.setUpsideDown(false);
    style.setBackward(false);
    style.setTextSize(size);
    return found;
}

wzmtext::LayoutData mtextLayoutData(const WzMTextRendererData& r)
{
    // Only the input of a layout is copied. The defined height travels in the column settings,
    // vertical flow in the text style, and the reader flag is added by layoutRendererData; the
    // measures are results and are read back from the data afterwards.
    wzmtext::LayoutData data;
    data.location = r.m_location;
    data.normal = r.m_normal;
    data.direction = r.m_direction;
    data.width = r.m_width;
    data.textHeight = r.m_textHeight;
    data.lineSpacingFactor = r.m_lineSpacingFactor;
    data.lineSpacingStyle = r.m_lineSpacingStyle;
    data.attachment = r.m_attachment;
    data.hasFieldText = r.m_hasFieldText;
    data.breakLongWords = r.m_breakLongWords;
    return data;
}

wzmtext::ColumnSettings mtextColumnSettings(const WzMTextColumnsData& columns, double definedHeight)
{
    wzmtext::ColumnSettings settings;
    settings.type = columns.m_columnType;
    settings.count = columns.m_columnCount;
    settings.width = columns.m_columnWidth;
    settings.gutter = columns.m_columnGutter;
    settings.autoHeight = columns.m_columnAutoHeight;
    settings.heights = columns.m_columnHeights;
    // The defined height belongs to the renderer data and not to the columns, so it comes as its
    // own argument.
    settings.definedHeight = definedHeight;
    return settings;
}

WzString WzDbMTextImpl::rebuildContents(WzDbDatabase* pDb, WzMTextRendererData& r, bool simple) const
{
    // A missing database is refused here and not replaced by the text's own, unlike in
    // baseTextStyle.
    if (!pDb) throw WzError(eNullObjectPointer);
    wzmtext::TextProps base;
    baseTextStyle(pDb, r.m_textHeight, base.style);
    if (pDb) base.style.loadFonts(pDb);
    wzmtext::LayoutData data = mtextLayoutData(r);
    const WzString out = wzmtext::rebuildMTextContents(data, r.m_contents, base, pDb, simple);
    // The rebuild also measures the text. These results go into the renderer data, while its
    // contents stay as they were and the new string is only returned.
    r.m_actualWidth = data.actualWidth;
    r.m_actualHeight = data.actualHeight;
    r.m_firstLineAscent = data.firstLineAscent;
    r.m_lastLineDescent = data.lastLineDescent;
    r.m_columnBreaks = data.columnBreaks;
    return out;
}

bool WzDbMTextImpl::fieldContents(const WzDbMText* pText, WzString& contents)
{
    // False leaves the string untouched, so callers first fill it with the raw contents and lay
    // those out when there is no usable field.
    if (!pText || !pText->hasFields()) return false;
    try
    {
        // A "TEXT" entry that is no field means no field.
        const WzDbObjectPtr pObject = pText->getField(WzString(u"TEXT"), WzDb::kForRead);
        const auto pField = tryCast<WzDbField>(pObject.get());
        if (!pField) return false;
        contents = pField->getFieldCode(WzDbField::kEvaluatedText | WzDbField::kAddMarkers);
        return true;
    }
    catch (const WzError&)
    {
        return false;
    }
}

bool WzDbMTextImpl::isVerticalFlow(const WzGiTextStyle& style) const
{
    // Directions 0, 3 and 4 are vertical and 1 and 2 horizontal; from 5 on the text style decides.
    // drawFormattedText applies the same rule to its own data, so a change here belongs there too.
    if (m_flowDirection == 0 || m_flowDirection == 3 || m_flowDirection == 4) return true;
    if (m_flowDirection >= 5) return style.isVertical();
    return false;
}

void WzDbMTextImpl::layoutRendererData(WzDbDatabase* pDb, const WzGiTextStyle& base, WzMTextRendererData& r,
                                       WzMTextColumnsData* pColumns, std::vector<wzmtext::TextFragment>& out,
                                       std::uint8_t readerFlag, WzMTextLayoutMemo* pMemo)
{
    wzmtext::LayoutData data = mtextLayoutData(r);
    if (r.m_axesFollowView)
    {
        // Text that faces the view lays out in the view's axes.
        WzGeVector3d x, y, z;
        // The direction and normal are replaced only in the layout's input; the renderer data
        // keeps its own and answers the same axes again when the fragments are drawn.
        r.getAxes(x, y, z);
        data.direction = x;
        data.normal = z;
    }
    // The style alone decides on a vertical layout, so callers must have called setVertical on it
    // before. The flag is stored because the background and the field boxes depend on it later.
    r.m_verticalLayout = base.isVertical();
    const bool columned = pColumns && pColumns->m_columnType != 0;
    if (!columned) data.readerFlag = readerFlag;
    // The layout writes its results into the data it is given. The memo needs the values from
    // before as its key, hence this copy and the one of the column settings.
    const wzmtext::LayoutData input = data;
    // The caller's list may already hold fragments; the memo is told where those of this layout
    // begin.
    const std::size_t first = out.size();
    if (columned && !r.m_verticalLayout)
    {
        wzmtext::ColumnSettings columns = mtextColumnSettings(*pColumns, r.m_definedHeight);
        const wzmtext::ColumnSettings inputColumns = columns;
        // When the memo answers, the layout is skipped, and the measures read below come from what
        // it put into the data and the columns.
        if (!pMemo || !pMemo->recall(pDb, base, r.m_contents, data, &columns, out))
        {
            wzmtext::layoutMTextColumns(data, columns, r.m_contents, base, pDb, out);
            if (pMemo) pMemo->keep(pDb, base, r.m_contents, input, &inputColumns, data, &columns, out, first);
        }
        // The widths and heights really used may exceed the set ones where text does not fit.
        // backgroundBoxes reads them, so the columns drawn must be the same object that was laid
        // out.
        pColumns->m_columnWidthsUsed = std::move(columns.widthsUsed);
        pColumns->m_columnHeightsUsed = std::move(columns.heightsUsed);
        pColumns->m_lastColumnHeight = columns.lastColumnHeight;
        // With columns the width is a result of the layout and no longer the reference width that
        // went in.
        r.m_width = data.width;
    }
    else if (!pMemo || !pMemo->recall(pDb, base, r.m_contents, data, nullptr, out))
    {
        // Vertical text comes here even with columns set and is laid out as one block.
        if (r.m_verticalLayout)
            wzmtext::layoutMTextVertical(data, r.m_contents, base, pDb, out);
        else
            wzmtext::layoutMText(data, r.m_contents, base, pDb, out);
        if (pMemo) pMemo->keep(pDb, base, r.m_contents, input, nullptr, data, nullptr, out, first);
    }
    r.m_actualWidth = data.actualWidth;
    r.m_actualHeight = data.actualHeight;
    r.m_firstLineAscent = data.firstLineAscent;
    r.m_lastLineDescent = data.lastLineDescent;
    r.m_columnBreaks = data.columnBreaks;
    r.m_longWordMet = data.longWordMet;
}

void WzDbMTextImpl::layoutAndDraw(WzGiCommonDraw* pDraw, const WzDbMText* pText, bool draw)
{
    // The style found is stored in the entity, so later passes and the stamp check below work with
    // a real record.
    if (m_textStyleId.isNull()) m_textStyleId = firstTextStyleOf(m_pDatabase);
    WzDbObjectPtr pStyleObject;
    if (!m_textStyleId.isNull() && m_textStyleId.openObject(pStyleObject, WzDb::kForRead, true) == eOk)
        if (const auto pStyle = tryCast<WzDbTextStyleTableRecord>(pStyleObject.get()))
        {
            // A change to the style record does not reach the texts that use it. Comparing its
            // change count at each use finds a new font or width and throws the kept layout away.
            const std::uint32_t stamp = std::uint32_t(pStyle->changeCount());
            if (stamp != m_layoutStyleStamp)
            {
                m_layoutCache.clear();
                m_layoutValid = false;
                m_layoutStyleStamp = stamp;
            }
        }
    // The record is let go before the layout, which reads the style again by its id.
    pStyleObject = nullptr;
    WzDbDatabase* pDb = mtDrawDatabase(pDraw, this);

    // While dragging a long text with a fixed box only the box's outline
    // (the length first: asking the device whether it drags costs more).
    if (draw && pDraw && m_contents.getLength() > 1000 && std::fabs(m_width) > kMtDrawZero &&
        std::fabs(m_definedHeight) > kMtDrawZero && pDraw->isDragging())
    {
        // The width may be replaced for columns below, so a copy is used and the entity keeps its
        // own.
        WzMTextRendererData box = *this;
        const WzMTextColumnsData& own = columns();
        if (own.m_columnType != 0)
            box.m_width = (own.m_columnCount - 1) * own.m_columnGutter + own.m_columnCount * own.m_columnWidth;
        WzGePoint3d c[4];
        box.textBoxCorners(c);
        // The corners come as a top pair and a bottom pair. With the last two swapped they run
        // round the box; without that the outline would cross itself.
        std::swap(c[2], c[3]);
        WzGeVector3d x, y, z;
        box.getAxes(x, y, z);
        WzGePoint3d ring[5];
        for (int i = 0; i < 4; ++i) ring[i] = mtDrawOutOfTextFrame(c[i], m_location, x, y, z);
        ring[4] = ring[0];
        if (!mtDrawPolyline(*pDraw->rawGeometry(), 5, ring)) ++m_nonFiniteSkipped;
        return;
    }

    // From here to the end of the block everything the kept layout consists of is made once:
    // fragments, measures, extents and field boxes. Later calls only draw until a setter or a new
    // style stamp clears the flag.
    if (!m_layoutValid)
    {
        // Once a table block has turned this on, it stays on for the entity, and the block is not
        // looked up again.
        if (!m_breakLongWords) m_breakLongWords = isTableBlock(mtDrawParentBlock(pDraw, this));
        WzGiTextStyle style;
        baseTextStyle(pDb, m_textHeight, style);
        // A shape-file style has no letters: the first text style draws.
        if ((style.flags() & WzGiTextStyle::kShapeFile) && pDb) fillGiTextStyleFromId(firstTextStyleOf(pDb), style);
        // The fill from another style above also brings that style's own settings, so vertical
        // flow and size are set after it. The fonts are loaded last, for the style really used.
        style.setVertical(isVerticalFlow(style));
        style.setTextSize(m_textHeight);
        if (pDb) style.loadFonts(pDb);
        // The field's evaluated text goes into a copy, so the stored contents with their codes
        // stay as they are.
        WzMTextRendererData copy = *this;
        if (fieldContents(pText, copy.m_contents)) copy.m_hasFieldText = true;
        m_layoutCache.clear();
        layoutRendererData(pDb, style, copy, columnsIfAny(), m_layoutCache);
        // Only the measures return to the entity. The copy's contents and the width a column
        // layout gave it are dropped with the copy.
        m_columnBreaks = copy.m_columnBreaks;
        m_actualWidth = copy.m_actualWidth;
        m_actualHeight = copy.m_actualHeight;
        m_firstLineAscent = copy.m_firstLineAscent;
        m_lastLineDescent = copy.m_lastLineDescent;
        m_verticalLayout = copy.m_verticalLayout;
        const std::uint8_t boxed = WzMTextBackgroundData::kFillOn | WzMTextBackgroundData::kTextFrame;
        // A text height of at least ten times the width means there is practically no reference
        // width: at height 2.5 this holds up to a width of 0.25. backgroundBoxes then builds the
        // box from these extents and makes the same test.
        if (!m_verticalLayout && (background().m_backgroundFlags & boxed) && m_textHeight >= 10.0 * m_width)
            fragmentsExtents(m_layoutCache, *this);
        const bool fields = copy.m_hasFieldText || hasFieldMarkers(m_layoutCache);
        if (fields) computeFieldBoxes(pDraw, pDb, *this, m_layoutCache);
        m_layoutValid = true;
        // A text laid out where it was made, before it is placed, keeps
        // its layout through the move while the layout cannot change:
        // breaking long words, which a table block turns on, cuts no word.
        m_layoutMovable = pDb && pDb == m_pDatabase && !fields && !m_verticalLayout && !m_axesFollowView &&
                          columns().m_columnType == 0 && !(background().m_backgroundFlags & boxed) &&
                          (m_breakLongWords || !copy.m_longWordMet) && m_location.x == 0.0 &&
                          m_location.y == 0.0 && m_location.z == 0.0 && m_direction.x == 1.0 &&
                          m_direction.y == 0.0 && m_direction.z == 0.0 && m_normal.x == 0.0 && m_normal.y == 0.0 &&
                          m_normal.z == 1.0;
    }
    // Without drawing the call ends with a current layout, which is enough for reading the
    // measures.
    if (!draw || !pDraw) return;
    WzGiGeometry& geometry = *pDraw->rawGeometry();
    // The background comes first, otherwise its fill would cover the text.
    drawBackground(geometry, pDraw, background(), *this, columns());
    drawFragments(geometry, pDraw, pText, *this, m_layoutCache);
}

bool WzDbMTextImpl::placeKeepingLayout(WzDbMText* pText, const WzGePoint3d& location, const WzGeVector3d& direction)
{
    auto* p = static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pText));
    const bool keep = p->m_layoutValid && p->m_layoutMovable;
    std::vector<wzmtext::TextFragment> kept;
    const std::uint32_t stamp = p->m_layoutStyleStamp;
    // The setters below empty the kept layout, so the fragments and their style stamp are taken
    // out first and put back afterwards.
    if (keep) kept = std::move(p->m_layoutCache);
    pText->setLocation(location);
    pText->setDirection(direction);
    // The own data took the place (no scale's data did): the layout follows.
    const WzGePoint3d& at = p->m_location;
    // The flag must have been cleared and the new location must stand in the entity's own data,
    // compared exactly. If the setters wrote elsewhere, the kept fragments would not fit the
    // place.
    if (!keep || p->m_layoutValid || at.x != location.x || at.y != location.y || at.z != location.z) return false;
    wzmtext::LayoutData data = mtextLayoutData(*p);
    // The fragments were laid out at the origin in the world plane, which m_layoutMovable
    // guarantees; this takes them to the new location and direction without a new layout.
    wzmtext::carryIntoPlane(data, 0, kept);
    p->m_layoutCache = std::move(kept);
    p->m_layoutValid = true;
    p->m_layoutStyleStamp = stamp;
    // Closing a modified text drops its layout; this flag asks for that to be left out.
    p->m_keepLayoutAtClose = true;
    return true;
}

// --- background and frame -----------------------------------------------------------------------

void WzDbMTextImpl::fragmentsExtents(const std::vector<wzmtext::TextFragment>& fragments, WzMTextRendererData& r)
{
    WzGeVector3d x, y, z;
    r.getAxes(x, y, z);
    // The limits start inside out. When no fragment counts, the minimum stays above the maximum,
    // and backgroundBoxes takes that as no extents.
    WzGePoint3d lo(1e20, 1e20, 1e20), hi(-1e20, -1e20, -1e20);
    const WzDbTextMeasurer& measurer = textMeasurer();
    for (const wzmtext::TextFragment& f : fragments)
    {
        if (f.text.empty()) continue;
        // Measuring in the text's own axes gives a box that fits turned text too; in world axes it
        // would grow with the rotation.
        const WzGePoint3d at = mtDrawIntoTextFrame(f.position, r.m_location, x, y, z);
        WzGePoint3d minPoint, maxPoint;
        measurer.extents(nullptr, f.style, WzString(f.text.data(), int(f.text.size())), minPoint, maxPoint, nullptr);
        const WzGePoint3d a(at.x + minPoint.x, at.y + minPoint.y, at.z), b(at.x + maxPoint.x, at.y + maxPoint.y, at.z);
        if (!mtDrawFinite(a) || !mtDrawFinite(b)) continue;
        lo = WzGePoint3d(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
        hi = WzGePoint3d(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
    }
    r.m_extentsMin = lo;
    r.m_extentsMax = hi;
}

void WzDbMTextImpl::backgroundBoxes(const WzMTextBackgroundData& g, const WzMTextRendererData& r,
                                    const WzMTextColumnsData& c, std::vector<WzGePoint3d>& boxes,
                                    std::vector<WzGePoint3d>& outline)
{
    WzGeVector3d x, y, z;
    r.getAxes(x, y, z);
    const WzGePoint3d& o = r.m_location;
    // The boxes come out as five points each, the first repeated at the end, and drawBackground
    // steps through them in fives. The outline is filled only for columns with a text frame.
    boxes.clear();
    outline.clear();
    const double h = r.m_textHeight;
    if (c.m_columnType == 0 || r.m_verticalLayout)
    {
        double f = g.m_backgroundScaleFactor;
        bool left = false, raised = false;
        // Negative factors are codes: -1.1 and -1.25 widen the box to the left, -2.2 and -2.5
        // raise its top, with 1.1 or 1.25 as the real factor. Another negative value gives 1.25
        // and neither extension.
        if (f < 0.0)
        {
            left = std::fabs(f + 1.1) < 1e-6 || std::fabs(f + 1.25) < 1e-6;
            raised = std::fabs(f + 2.2) < 1e-6 || std::fabs(f + 2.5) < 1e-6;
            f = std::fabs(f + 1.1) < 1e-6 || std::fabs(f + 2.2) < 1e-6 ? 1.1 : 1.25;
        }
        // The box covers the larger of the laid-out and the set size. For vertical text the roles
        // change: the defined height counts across and the width counts down.
        const double w = r.m_verticalLayout ? std::max(r.m_actualWidth, r.m_definedHeight)
                                            : std::max(r.m_actualWidth, r.m_width);
        const double hh = r.m_verticalLayout ? std::max(r.m_width, r.m_actualHeight)
                                             : std::max(r.m_actualHeight, r.m_definedHeight);
        WzGePoint3d k[4];
        if (!r.m_verticalLayout && h >= 10.0 * r.m_width && r.m_definedHeight < r.m_actualHeight &&
            r.m_extentsMin.x <= r.m_extentsMax.x)
        {
            k[0] = WzGePoint3d(r.m_extentsMin.x, r.m_extentsMax.y, o.z);
            k[1] = WzGePoint3d(r.m_extentsMax.x, r.m_extentsMax.y, o.z);
            k[2] = WzGePoint3d(r.m_extentsMin.x, r.m_extentsMin.y, o.z);
            k[3] = WzGePoint3d(r.m_extentsMax.x, r.m_extentsMin.y, o.z);
        }
        else
            r.cornersByAttachment(w, hh, k);
        // The factor counts in text heights: 1.5 at height 2 gives a margin of 1 on each side, and
        // a factor of 1 gives none.
        const double m = (f - 1.0) * h;
        k[0] += WzGeVector3d(-m, m, 0.0);
        k[1] += WzGeVector3d(m, m, 0.0);
        k[2] += WzGeVector3d(-m, -m, 0.0);
        k[3] += WzGeVector3d(m, -m, 0.0);
        if (left)
        {
            // Moving both left corners keeps the box rectangular; at height 2 it grows by 3.6.
            k[0].x -= 1.8 * h;
            k[2].x -= 1.8 * h;
        }
        if (raised)
        {
            k[0].y += 0.8 * h;
            k[1].y += 0.8 * h;
        }
        // Top left, top right, bottom right, bottom left and the first again: the indices turn the
        // pairwise corners into a closed ring.
        for (const int i : {0, 1, 3, 2, 0}) boxes.push_back(mtDrawOutOfTextFrame(k[i], o, x, y, z));
        return;
    }

    // One box per column.
    const double cw = std::fabs(c.m_columnWidth) <= kMtDrawZero ? r.m_actualWidth : c.m_columnWidth;
    const double gutter = c.m_columnGutter;
    const int n = std::clamp(c.m_columnCount, 0, 100);
    // Three columns of 20 with gutters of 5 are 70 wide in all; with a centred attachment the
    // first column starts 35 left of the location.
    const double W = (n - 1) * gutter + n * cw;
    const int a = r.m_attachment >= 1 && r.m_attachment <= 9 ? r.m_attachment : 1;
    // The attachment numbers run row by row: 6 gives column 2 (right) and row 1 (middle).
    const int column = (a - 1) % 3, row = (a - 1) / 3;
    double leftX = o.x - (column == 1 ? W / 2.0 : column == 2 ? W : 0.0);
    double d = std::max(r.m_definedHeight, r.m_actualHeight);
    // The negative codes add no margin to column boxes.
    const double m = (g.m_backgroundScaleFactor > 0.0 ? g.m_backgroundScaleFactor - 1.0 : 0.0) * h;
    // A break lies between two columns, so there is one box more than there are breaks.
    const int last = std::clamp(r.m_columnBreaks, 0, 100);
    std::vector<WzGePoint3d> local;
    for (int i = 0; i <= last; ++i)
    {
        if (c.m_columnType == 2 && !c.m_columnAutoHeight)
        {
            // Dynamic columns without automatic height have a height each, and a missing entry
            // counts as 0. A last column set to almost nothing, up to a hundredth of the text
            // height, takes the height its text needed.
            d = std::size_t(i) < c.m_columnHeights.size() ? c.m_columnHeights[std::size_t(i)] : 0.0;
            if (i == last && std::fabs(d) <= 0.01 * h) d = c.m_lastColumnHeight;
        }
        // Text that ran over the set height still gets a box that covers it.
        if (std::size_t(i) < c.m_columnHeightsUsed.size() && c.m_columnHeightsUsed[std::size_t(i)] > d)
            d = c.m_columnHeightsUsed[std::size_t(i)];
        double e = cw, shift = 0.0;
        if (std::size_t(i) < c.m_columnWidthsUsed.size() && c.m_columnWidthsUsed[std::size_t(i)] > cw)
        {
            // A column whose text is wider than its setting grows according to the attachment. A
            // width of 20 with 26 used moves the left edge by 3 when centred and by 6 when right
            // aligned; left aligned, it grows only to the right.
            e = c.m_columnWidthsUsed[std::size_t(i)];
            shift = column == 1 ? (e - cw) / 2.0 : column == 2 ? e - cw : 0.0;
        }
        const double x0 = leftX - shift;
        // The location lies at the top, the middle or the bottom of the column, depending on the
        // row of the attachment.
        const double top = row == 0 ? o.y : row == 1 ? o.y + d / 2.0 : o.y + d;
        // These corners run top left, bottom left, bottom right, top right, unlike those of the
        // single box. columnsOutline reads them by index, so the order must stay.
        local.push_back(WzGePoint3d(x0 - m, top + m, o.z));
        local.push_back(WzGePoint3d(x0 - m, top - d - m, o.z));
        local.push_back(WzGePoint3d(x0 + e + m, top - d - m, o.z));
        local.push_back(WzGePoint3d(x0 + e + m, top + m, o.z));
        // Four points of this box are in the list by now, so this index is its top left corner,
        // which closes the ring.
        local.push_back(local[local.size() - 4]);
        leftX += cw + gutter;
    }
    // The outline is made before the points leave the text's axes, because mtDrawMeet works with x
    // and y only. Turned or tilted text would give wrong meeting points afterwards.
    if ((g.m_backgroundFlags & WzMTextBackgroundData::kTextFrame) && columnsOutline(local, outline))
        for (WzGePoint3d& q : outline) q = mtDrawOutOfTextFrame(q, o, x, y, z);
    for (const WzGePoint3d& q : local) boxes.push_back(mtDrawOutOfTextFrame(q, o, x, y, z));
}

bool WzDbMTextImpl::columnsOutline(const std::vector<WzGePoint3d>& boxes, std::vector<WzGePoint3d>& outline)
{
    // Each box: top left, bottom left, bottom right, top right, top left.
    outline.clear();
    const std::size_t count = boxes.size() / 5;
    if (count == 0) return false;
    auto at = [&](std::size_t box, int corner) { return boxes[box * 5 + std::size_t(corner)]; };
    auto height = [&](std::size_t box) { return at(box, 0).distanceTo(at(box, 1)); };
    // The outline goes down the left side of the first box, follows the bottoms from column to
    // column, climbs the right side of the last box and closes at the start.
    outline.push_back(at(0, 0));
    outline.push_back(at(0, 1));
    std::size_t lastBox = 0;
    bool lastStepFirstKind = false;
    for (std::size_t i = 0; i + 1 < count; ++i)
    {
        WzGePoint3d meet;
        // Before a taller box the bottom edge is prolonged to that box's left side. With a box
        // from (0, 0) to (4, -2) and the next from (5, 0) to (9, -4), the lines meet at (5, -2),
        // and the outline goes down to (5, -4).
        if (height(i) < height(i + 1))
        {
            if (!mtDrawMeet(at(i, 1), at(i, 2), at(i + 1, 0), at(i + 1, 1), meet))
            {
                lastBox = i + 1;
                break;
            }
            outline.push_back(meet);
            outline.push_back(at(i + 1, 1));
            lastStepFirstKind = true;
        }
        else
        {
            // Before a box of the same or a smaller height this box's right side is followed up to
            // the line of the next bottom edge, which bridges the gutter.
            if (!mtDrawMeet(at(i, 2), at(i, 3), at(i + 1, 1), at(i + 1, 2), meet))
            {
                lastBox = i + 1;
                break;
            }
            outline.push_back(at(i, 2));
            outline.push_back(meet);
            lastStepFirstKind = false;
        }
        lastBox = i + 1;
    }
    // Two points mean that no step was made: there is a single box or the first lines did not
    // meet. The caller then frames each box by itself.
    if (outline.size() == 2)
    {
        outline.clear();
        return false;
    }
    if (lastStepFirstKind) outline.push_back(at(lastBox, 1));
    outline.push_back(at(lastBox, 2));
    outline.push_back(at(lastBox, 3));
    outline.push_back(at(0, 0));
    return true;
}

void WzDbMTextImpl::drawBackground(WzGiGeometry& geometry, WzGiCommonDraw* pDraw, const WzMTextBackgroundData& g,
                                   const WzMTextRendererData& r, const WzMTextColumnsData& c)
{
    if (!(g.m_backgroundFlags & (WzMTextBackgroundData::kFillOn | WzMTextBackgroundData::kTextFrame))) return;
    std::vector<WzGePoint3d> boxes, outline;
    backgroundBoxes(g, r, c, boxes, outline);
    const std::size_t count = boxes.size() / 5;
    // An empty outline with the frame on covers both the text without columns and the columns that
    // gave no joined outline.
    const bool outlineEach = outline.empty() && (g.m_backgroundFlags & WzMTextBackgroundData::kTextFrame);
    WzGiSubEntityTraits& traits = pDraw->subEntityTraits();
    // The fill changes the colour, but the frame and the text after it use the text's own, so each
    // way out below sets it back.
    const WzCmEntityColor remembered = traits.trueColor();
    const WzGiRegenType regen = pDraw->regenType();
    // Exploding by drawing wants no fill, only the frame's lines.
    if (regen != kMtDrawForExplode)
    {
        std::uint32_t extra = 0;
        if (regen != kWzGiForExtents)
        {
            WzGiContext* pContext = pDraw->context();
            const auto* pPaper = dynamic_cast<const WzDbPaperBackgroundSource*>(pContext);
            if ((g.m_backgroundFlags & WzMTextBackgroundData::kUseDrawingBackground) && pPaper)
            {
                // The palette value holds red in its lowest byte: 0x00804020 gives red 0x20, green
                // 0x40 and blue 0x80.
                const std::uint32_t bg = pPaper->paletteBackground();
                traits.setTrueColor(mtDrawRgb(std::uint8_t(bg & 0xFF), std::uint8_t((bg >> 8) & 0xFF),
                                              std::uint8_t((bg >> 16) & 0xFF)));
                extra = 0x2110090;
            }
            else if (g.m_backgroundFlags & WzMTextBackgroundData::kUseDrawingBackground)
                extra = 0x100010;
            else
            {
                extra = 0x100010;
                // A colour that applyFragmentColor does not handle still goes to the traits as it
                // is, so the fill does not keep the text's colour.
                if (!applyFragmentColor(traits, g.m_backgroundFillColor.entityColor()))
                    traits.setTrueColor(g.m_backgroundFillColor.entityColor());
            }
        }
        else
            traits.setTrueColor(mtDrawRgb(0, 0, 0));
        traits.setFillType(1);
        const std::uint32_t oldFlags = traits.drawFlags();
        // The flags are written only when at least one is missing, and put back right after the
        // fill so that they do not reach the frame or the text.
        const bool changed = extra != 0 && (oldFlags & extra) != extra;
        if (changed) traits.setDrawFlags(oldFlags | extra);
        if (g.m_backgroundFlags & WzMTextBackgroundData::kFillOn)
            for (std::size_t i = 0; i < count; ++i)
                if (!mtDrawPolygon(geometry, 4, &boxes[i * 5])) ++m_nonFiniteSkipped;
        if (changed) traits.setDrawFlags(oldFlags);
    }
    if (outlineEach)
    {
        traits.setTrueColor(remembered);
        for (std::size_t i = 0; i < count; ++i)
            if (!mtDrawPolyline(geometry, 5, &boxes[i * 5])) ++m_nonFiniteSkipped;
    }
    else if ((g.m_backgroundFlags & WzMTextBackgroundData::kTextFrame) && !outline.empty())
    {
        traits.setTrueColor(remembered);
        if (!mtDrawPolyline(geometry, std::uint32_t(outline.size()), outline.data())) ++m_nonFiniteSkipped;
    }
    else
        traits.setTrueColor(remembered);
}

// --- field boxes and fragments --------------------------------------------------------------------

bool WzDbMTextImpl::hasFieldMarkers(const std::vector<wzmtext::TextFragment>& fragments)
{
    for (const wzmtext::TextFragment& f : fragments)
        if (f.isField) return true;
    return false;
}

void WzDbMTextImpl::computeFieldBoxes(WzGiCommonDraw* pDraw, WzDbDatabase* pDb, const WzMTextRendererData& r,
                                      std::vector<wzmtext::TextFragment>& fragments)
{
    (void)pDraw;
    // Without a database nothing is measured and no box is marked, and drawFragmentsOf draws no
    // field boxes either.
    if (!pDb) return;
    WzGeVector3d x, y, z;
    r.getAxes(x, y, z);
    const WzDbTextMeasurer& measurer = textMeasurer();
    for (wzmtext::TextFragment& f : fragments)
    {
        // The mark is cleared first, because the fragments may carry boxes of an earlier call.
        f.hasFieldBox = false;
        if (f.isTab || f.text.empty() || !f.isField) continue;
        std::u16string trimmed = f.text;
        while (!trimmed.empty() && (trimmed.back() == u' ' || trimmed.back() == u'\t')) trimmed.pop_back();
        WzGePoint3d lo, hi, end;
        measurer.extents(pDb, f.style, WzString(trimmed.data(), int(trimmed.size())), lo, hi, &end);
        // The box starts at the insertion point, or left of it when a glyph reaches further out,
        // and ends where the next text would begin.
        const double minX = std::min(0.0, lo.x), maxX = end.x;
        double bottom = 0.0, top = 0.0;
        const double size = f.style->textSize();
        if (f.style->isShxFont() && !measurer.isTrueTypeFont(f.style))
        {
            WzGePoint3d a, b;
            // A fixed sample with a tall letter, a descender and a slash sets the height, so
            // fields in one font and size get boxes of equal height whatever letters they hold.
            measurer.extents(pDb, f.style, WzString(u"Ay/"), a, b, nullptr);
            bottom = a.y;
            top = b.y;
        }
        else
        {
            // Above the baseline 1, below it the font's descent ratio.
            const double below = std::fabs(measurer.descentRatio(f.style, false));
            bottom = -below * size;
            // This comes to the text size itself: at size 2 and a descent ratio of 0.3 the box
            // runs from -0.6 to 2.
            top = (1.0 + below) * size + bottom;
        }
        WzGePoint3d k[4] = {{minX, bottom, 0.0}, {minX, top, 0.0}, {maxX, top, 0.0}, {maxX, bottom, 0.0}};
        // Bringing the angle into one turn lets a slant to the left pass the same test: -0.2
        // becomes about 6.083, which is 0.2 short of a full turn. Near a right angle the tangent
        // grows without bound, so steeper slants leave the box upright.
        double a = std::fmod(f.style->obliquingAngle(), 2.0 * 3.14159265358979323846);
        if (a < 0.0) a += 2.0 * 3.14159265358979323846;
        if (a != 0.0 && (a < 1.4835298641951802 || 2.0 * 3.14159265358979323846 - a < 1.4835298641951802))
            for (WzGePoint3d& q : k) q.x += std::tan(a) * q.y;
        bool finite = true;
        for (int i = 0; i < 4; ++i)
        {
            const WzGePoint3d& q = k[i];
            WzGePoint3d& corner = f.editLinePoints().fieldBox[i];
            corner = f.position + x * q.x + y * q.y + z * q.z;
            finite = finite && mtDrawFinite(corner);
        }
        // One corner that is not finite is enough to leave out the box; the text itself may still
        // be drawn.
        f.hasFieldBox = finite;
    }
}

void WzDbMTextImpl::drawFragments(WzGiGeometry& geometry, WzGiCommonDraw* pDraw, const WzDbMText* pText,
                                  const WzMTextRendererData& r, std::vector<wzmtext::TextFragment>& fragments)
{
    (void)pText;
    // The text's own passes count skipped fragments on the entity; drawFormattedText has no entity
    // and brings its own counter.
    drawFragmentsOf(geometry, pDraw, mtDrawDatabase(pDraw, this), r, fragments, m_nonFiniteSkipped);
}

void WzDbMTextImpl::drawFragmentsOf(WzGiGeometry& geometry, WzGiCommonDraw* pDraw, WzDbDatabase* pDb,
                                    const WzMTextRendererData& r, std::vector<wzmtext::TextFragment>& fragments,
                                    std::uint32_t& skipped)
{
    if (fragments.empty()) return;
    WzGeVector3d x, y, z;
    r.getAxes(x, y, z);
    WzGiSubEntityTraits* pTraits = pDraw ? &pDraw->subEntityTraits() : nullptr;
    const WzDbObjectId oldLinetype = pTraits ? pTraits->lineType() : WzDbObjectId();
    const bool setContinuous = pTraits && pDb;
    // Underlines, fraction bars and other decoration would otherwise take the entity's linetype
    // and could come out dashed. The old one returns after the loop, also when the loop breaks
    // off.
    if (setContinuous) pTraits->setLineType(pDb->continuousLinetypeId());
    const WzGiRegenType regen = pDraw ? pDraw->regenType() : kWzGiStandardDisplay;
    WzGiContext* pContext = pDraw ? pDraw->context() : nullptr;
    // The grey boxes are a display aid: they stay out of plots, where they would be printed, and
    // out of extents, which they would enlarge.
    const bool fieldBoxes = regen != kWzGiForExtents && !(pContext && pContext->isPlotGeneration()) && pDb &&
                            pDb->appServices() && pDb->appServices()->getFIELDDISPLAY() != 0;
    const WzCmEntityColor textColor = pTraits ? pTraits->trueColor() : WzCmEntityColor();
    for (wzmtext::TextFragment& f : fragments)
    {
        // Only display passes may stop early; an extents or explode pass that broke off would give
        // an incomplete result.
        if (pDraw && regen < kWzGiForExtents && pDraw->regenAbort()) break;
        const bool lines = f.underlined || f.overlined || f.strikethrough || f.hasBar;
        // A fragment without text still counts when it carries a line, such as a fraction bar.
        if (f.isTab || (f.text.empty() && !lines)) continue;
        if (!mtDrawFinite(f.position))
        {
            ++skipped;
            continue;
        }
        if (fieldBoxes && pTraits && f.isField && f.hasFieldBox && f.lines.points())
        {
            pTraits->setTrueColor(mtDrawRgb(192, 192, 192));
            const std::int32_t fill = pTraits->fillType();
            // The fill type and the colour are put back at once, so that the text over the box is
            // drawn as if there were no box.
            pTraits->setFillType(1);
            geometry.polygon(4, f.lines.points()->fieldBox);
            pTraits->setFillType(fill);
            pTraits->setTrueColor(textColor);
        }
        const bool colored = pTraits && applyFragmentColor(*pTraits, f.color);
        if (regen == kMtDrawForExplode)
        {
            if (!f.text.empty())
            {
                // The decoration is set on a copy, because the fragment may share its style with
                // others.
                WzGiTextStyle style = f.style;
                if (!f.isStackTop) style.setUnderlined(f.underlined);
                if (!f.isStackBottom) style.setOverlined(f.overlined);
                geometry.text(f.position, z, x, f.text.data(), std::int32_t(f.text.size()), true, style);
            }
            const wzmtext::TextFragmentLinePoints l = f.linePoints();
            const WzGePoint3d under[2] = {l.underlineStart, l.underlineEnd};
            const WzGePoint3d over[2] = {l.overlineStart, l.overlineEnd};
            // In a fraction the underline of the upper part and the overline of the lower part
            // were kept out of the style above, so they are drawn as lines and explode into lines.
            if (f.isStackTop && f.underlined)
                mtDrawPolyline(geometry, 2, under);
            else if (f.isStackBottom && f.overlined)
                mtDrawPolyline(geometry, 2, over);
            // A fraction's bar has no text style flag to carry it.
            const WzGePoint3d bar[2] = {l.barStart, l.barEnd};
            if (f.hasBar) mtDrawPolyline(geometry, 2, bar);
        }
        else
        {
            if (!f.text.empty())
            {
                // The switch writes the style only to load its fonts or for
                // characters that need a character set: the fragment keeps
                // the style it shares otherwise.
                const bool loads = pDb && !f.style->fontsLoaded();
                if (loads || std::any_of(f.text.begin(), f.text.end(),
                                         [](char16_t c) { return WzCharMapper::charsetOfCharacter(c) != 0; }))
                    WzDbTextImpl::switchToCharsetOfText(f.style.edit(), WzString(f.text.data(), int(f.text.size())),
                                                        pDb);
                geometry.text(f.position, z, x, f.text.data(), std::int32_t(f.text.size()), false, f.style);
            }
            if (lines)
            {
                const wzmtext::TextFragmentLinePoints l = f.linePoints();
                const WzGePoint3d under[2] = {l.underlineStart, l.underlineEnd};
                const WzGePoint3d over[2] = {l.overlineStart, l.overlineEnd};
                const WzGePoint3d strike[2] = {l.strikeStart, l.strikeEnd};
                const WzGePoint3d bar[2] = {l.barStart, l.barEnd};
                if (f.underlined) mtDrawPolyline(geometry, 2, under);
                if (f.overlined) mtDrawPolyline(geometry, 2, over);
                if (f.strikethrough) mtDrawPolyline(geometry, 2, strike);
                if (f.hasBar) mtDrawPolyline(geometry, 2, bar);
            }
        }
        // The next fragment may have no colour of its own and relies on finding the text's colour
        // here.
        if (colored) pTraits->setTrueColor(textColor);
    }
    if (setContinuous) pTraits->setLineType(oldLinetype);
}

// --- the draw operations -------------------------------------------------------------------------

bool WzDbMText::subWorldDraw(WzGiWorldDraw* pWd)
{
    // Drawing refreshes the kept layout, so the implementation must be writable although the
    // object is open only for reading.
    auto* p = const_cast<WzDbMTextImpl*>(static_cast<const WzDbMTextImpl*>(WzDbObject::requireReadOpen(this)));
    // Annotative text is drawn per viewport, at the viewport's scale.
    if (WzDbTextImpl::isAnnotative(p) && pWd->regenType() < kWzGiForExtents) return false;
    // The lock covers the drawing as well as the layout, since the fragments drawn are the
    // entity's kept ones.
    MtDrawObjectLock lock(p);
    p->layoutAndDraw(pWd, this, true);
    return true;
}

void WzDbMText::subViewportDraw(WzGiViewportDraw* pVd)
{
    auto* p = const_cast<WzDbMTextImpl*>(static_cast<const WzDbMTextImpl*>(WzDbObject::requireReadOpen(this)));
    WzDbObjectContextDataPtr pData;
    double ratio = 1.0;
    // A false answer means that nothing of the text is drawn in this viewport.
    if (!wztext::contextDataForDraw(pVd, this, pData, &ratio, false)) return;
    if (!(std::isfinite(ratio) && ratio > 0.0)) ratio = 1.0;
    WzDbDatabase* pDb = mtDrawDatabase(pVd, p);
    if (p->m_textStyleId.isNull()) p->m_textStyleId = WzDbMTextImpl::firstTextStyleOf(p->m_pDatabase);
    WzGiTextStyle style;
    p->baseTextStyle(pDb, ratio * p->m_textHeight, style);
    if ((style.flags() & WzGiTextStyle::kShapeFile) && pDb) fillGiTextStyleFromId(WzDbMTextImpl::firstTextStyleOf(pDb), style);
    style.setVertical(p->isVerticalFlow(style));
    style.setTextSize(ratio * p->m_textHeight);
    if (pDb) style.loadFonts(pDb);

    // All scaling happens on a copy, so the entity's values and its kept layout stay those of its
    // own data.
    WzMTextRendererData copy = *p;
    if (WzDbMTextImpl::fieldContents(this, copy.m_contents)) copy.m_hasFieldText = true;
    const auto pMTextData = ::tryCast<WzDbMTextObjectContextData>(pData.get());
    const WzDbMTextObjectContextDataImpl* c =
        pMTextData && !pMTextData->isDefault()
            ? static_cast<const WzDbMTextObjectContextDataImpl*>(WzDbObject::requireReadOpen(pMTextData.get()))
            : nullptr;
    if (c)
        takeScaleLayout(copy, *c);
    else
    {
        // Without separate data for the scale the text's own sizes are multiplied: a width of 50
        // and a height of 2.5 at ratio 2 become 100 and 5.
        copy.m_width = ratio * p->m_width;
        copy.m_definedHeight = ratio * p->m_definedHeight;
    }
    copy.m_textHeight = ratio * p->m_textHeight;
    if (wztext::hasPaperOrientation(this))
    {
        // The layout and the drawing take their axes from the viewport's view, so the pointer must
        // stay valid until both are done, as it does within this call.
        copy.m_pAxesView = &pVd->viewport();
        copy.m_axesFollowView = true;
        copy.m_axesViewValue = pDb && pDb->impl()->m_TILEMODE ? 1 : 0;
    }
    WzMTextColumnsData columns = p->columns();
    WzMTextColumnsData* pColumns = &columns;
    if (c)
    {
        // The scale's data decides alone on columns: when it has none, the text's own columns are
        // dropped and not scaled.
        if (c->m_columnType != 0)
            takeScaleColumns(columns, copy, *c);
        else
            columns = WzMTextColumnsData();
    }
    std::vector<wzmtext::TextFragment> fragments;
    {
        // The fragments are private to this call, but the layout memo belongs to the entity and is
        // shared by its viewports, so the lock is needed only here.
        MtDrawObjectLock lock(p);
        p->layoutRendererData(pDb, style, copy, pColumns, fragments, 0, &p->m_viewportLayout);
    }
    // The same test as in layoutAndDraw, made with the scaled sizes, because the kept extents
    // belong to the unscaled text.
    if (!copy.m_verticalLayout &&
        (p->background().m_backgroundFlags & (WzMTextBackgroundData::kFillOn | WzMTextBackgroundData::kTextFrame)) &&
        copy.m_textHeight >= 10.0 * copy.m_width)
        WzDbMTextImpl::fragmentsExtents(fragments, copy);
    WzGiGeometry& geometry = *pVd->rawGeometry();
    p->drawBackground(geometry, pVd, p->background(), copy, *pColumns);
    if (copy.m_hasFieldText || WzDbMTextImpl::hasFieldMarkers(fragments))
        WzDbMTextImpl::computeFieldBoxes(pVd, pDb, copy, fragments);
    p->drawFragments(geometry, pVd, this, copy, fragments);
}

WzString WzDbMText::text() const
{
    const auto* p = static_cast<const WzDbMTextImpl*>(WzDbObject::requireReadOpen(this));
    WzDbDatabase* pDb = p->m_pDatabase;
    wzmtext::TextProps bottom;
    p->baseTextStyle(pDb, p->m_textHeight, bottom.style);
    wzmtext::ReadOptions options;
    options.pDb = pDb;
    WzString contents = p->m_contents;
    // With a usable field its evaluated text has now replaced the raw contents in this local
    // string, and the reader is told to expect field markers.
    options.fields = WzDbMTextImpl::fieldContents(this, contents);
    const WzString prepared = wzmtext::prepareMTextContents(contents);
    const std::u16string plain = wzmtext::plainText(wzmtext::readContents(
        std::u16string(prepared.chars(), std::size_t(prepared.getLength())), bottom, options));
    return WzString(plain.data(), int(plain.size()));
}

void wzmtext::layoutEntity(const WzDbMText* pText, WzDbDatabase* pDb, double heightFactor, LayoutData& data,
                           std::vector<TextFragment>& fragments, double width)
{
    const auto* p = static_cast<const WzDbMTextImpl*>(WzDbObject::requireReadOpen(pText));
    if (!pDb) pDb = p->m_pDatabase;
    // A factor that is zero, negative or not finite counts as 1, so the height and the width stay
    // usable.
    if (!(std::isfinite(heightFactor) && heightFactor > 0.0)) heightFactor = 1.0;
    WzGiTextStyle style;
    const double height = heightFactor * p->m_textHeight;
    p->baseTextStyle(pDb, height, style);
    if ((style.flags() & WzGiTextStyle::kShapeFile) && pDb) fillGiTextStyleFromId(WzDbMTextImpl::firstTextStyleOf(pDb), style);
    // This layout is horizontal whatever the text's flow direction or style says.
    style.setVertical(false);
    style.setTextSize(height);
    if (pDb) style.loadFonts(pDb);
    data.location = p->m_location;
    data.normal = p->m_normal;
    data.direction = p->m_direction;
    // A negative width asks for the text's own, and the factor applies in both cases: factor 0.5
    // with width -1 and an own width of 40 gives 20.
    data.width = heightFactor * (width >= 0.0 ? width : p->m_width);
    data.textHeight = height;
    data.lineSpacingFactor = p->m_lineSpacingFactor;
    data.lineSpacingStyle = p->m_lineSpacingStyle;
    data.attachment = p->m_attachment;
    // The raw contents are laid out, without the evaluated text of a field and without columns.
    wzmtext::layoutMText(data, p->m_contents, style, pDb, fragments);
}

void drawFormattedText(WzGiCommonDraw* pDraw, WzMTextRendererData& data, const WzDbObjectId& textStyleId,
                       std::uint8_t readerFlag, std::vector<wzmtext::TextFragment>* pFragments, bool draw)
{
    std::vector<wzmtext::TextFragment> own;
    // A caller that passes its own list keeps the layout between calls. A list that is not empty
    // is drawn as it is, so the caller must clear it after a change of the text, the style or the
    // place.
    std::vector<wzmtext::TextFragment>& fragments = pFragments ? *pFragments : own;
    WzGiContext* pContext = pDraw ? pDraw->context() : nullptr;
    WzDbDatabase* pDb = pContext ? pContext->database() : nullptr;
    if (fragments.empty())
    {
        WzGiTextStyle base;
        if (!fillGiTextStyleFromId(textStyleId, base) && pDb)
            fillGiTextStyleFromId(WzDbMTextImpl::firstTextStyleOf(pDb), base);
        base.setUpsideDown(false);
        base.setBackward(false);
        base.setTextSize(data.m_textHeight);
        const std::uint8_t flow = data.m_flowDirection;
        base.setVertical(flow == 0 || flow == 3 || flow == 4 || (flow >= 5 && base.isVertical()));
        if (pDb) base.loadFonts(pDb);
        WzDbMTextImpl::layoutRendererData(pDb, base, data, nullptr, fragments, readerFlag);
        // Vertical text gets no field boxes here.
        if (!data.m_verticalLayout) WzDbMTextImpl::computeFieldBoxes(pDraw, pDb, data, fragments);
    }
    if (!draw || !pDraw) return;
    // Only the fragments are drawn, without a background or frame, and the count of skipped ones
    // ends with the call.
    std::uint32_t skipped = 0;
    WzDbMTextImpl::drawFragmentsOf(*pDraw->rawGeometry(), pDraw, pDb, data, fragments, skipped);
}
