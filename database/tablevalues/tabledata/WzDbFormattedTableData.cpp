/*
 * Resolves and stores the formatting of a table's cells, rows and columns and of the table as a
 * whole, addressed by row, column and content index, with -1 standing for the wider level. Getters
 * climb from the address's own format towards a named cell style of the table style and end in a
 * fixed fallback. What counts as the address's own is decided by bits in the format's masks, so a
 * stored value whose bit is clear is normally passed over. Many setters therefore work out the
 * inherited value first and set the bit only where the new value differs. Merging, filing and
 * inserting rows or columns that take over formatting work on the same WzDbLinkedTableDataImpl,
 * reached through of(this).
 */
#include "database/tablevalues/tabledata/WzDbFormattedTableData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "database/fields/WzDbField.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/scene/WzDbTableStyle.h"
#include "runtime/errors/WzError.h"

// The name AcDbFormattedTableData appears again as the subclass marker that readDxfFields looks
// for and writeDxfFields writes, so these places have to stay in step.
WZ_DB_DEFINE_MEMBERS(WzDbFormattedTableData, WzDbLinkedTableData, AcDbFormattedTableData)
WZ_DB_DEFINE_CREATOR(AcDbFormattedTableData, &WzDbFormattedTableData::pseudoConstructor)

WzDbFormattedTableData::WzDbFormattedTableData(WzDbFormattedTableDataImpl* pImpl) noexcept : WzDbLinkedTableData(pImpl)
{
}

WzSmartPtr<WzDbFormattedTableData> WzDbFormattedTableData::createObject()
{
    // The object and its impl are created as a pair. The constructor accepts only a
    // WzDbFormattedTableDataImpl, while the methods below reach it through the base
    // WzDbLinkedTableDataImpl, where the rows, cells and merged ranges are kept.
    return wzCreateObjectWithImpl<WzDbFormattedTableData, WzDbFormattedTableDataImpl>();
}

WzRxObjectPtr WzDbFormattedTableData::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

void WzDbFormattedTableData::merge(const WzCellRange& range)
{
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl::of(this)->addMergedRange(range);
}

void WzDbFormattedTableData::unmerge(const WzCellRange& range)
{
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl::of(this)->removeMergedRange(range);
}

bool WzDbFormattedTableData::isMerged(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    return WzDbLinkedTableDataImpl::of(this)->isInMergedRange(row, column);
}

// For a cell outside any merge the result is an empty range, which callers test with isEmpty();
// insertRowsAndInherit and insertColumnsAndInherit rely on that when they copy merges.
WzCellRange WzDbFormattedTableData::mergeRange(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    return WzDbLinkedTableDataImpl::of(this)->findMergedRange(row, column);
}

namespace
{
// Property bits of a format's set and override masks.
constexpr std::uint32_t kFtdRotation = 0x4;
constexpr std::uint32_t kFtdAlignment = 0x10;
constexpr std::uint32_t kFtdContentColor = 0x20;
constexpr std::uint32_t kFtdTextStyle = 0x40;
constexpr std::uint32_t kFtdTextHeight = 0x80;

// A property counts as set if either mask has its bit. ftdMark and ftdUnmark change both masks
// together, but addFormatOverrides touches only the override mask, so testing one mask alone would
// give other answers. Alignment of a row seen from a cell, margins and the layout code are read
// from the override mask only.
bool ftdHas(const WzContentFormat& f, std::uint32_t bit) { return ((f.m_overrideFlags | f.m_propertyFlags) & bit) != 0; }

// The fallback for a content or grid colour that neither a format nor a cell style supplies.
WzCmColor ftdByBlock()
{
    WzCmColor c;
    c.setColorMethod(WzCmEntityColor::kByBlock);
    return c;
}

// The table style's value for a cell style id; the default without a
// style, for id 0 and for a name the style does not know.
template <class T, class FromStyle>
T ftdStyleValue(WzDbLinkedTableDataImpl* pImpl, std::int32_t styleId, T fallback, FromStyle&& fromStyle)
{
    // Cells and rows keep a cell style as a number, while the table style hands out its values by
    // name, so the id is turned into a name first. A style that cannot be opened is not treated as
    // missing: openOrThrow throws and the caller gets no fallback.
    if (styleId == 0 || pImpl->m_tableStyleId.isNull()) return fallback;
    const WzDbObjectPtr pObject = pImpl->m_tableStyleId.openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbTableStyle> pStyle = checkedCast<WzDbTableStyle>(pObject.get());
    const WzString name = pStyle->cellStyleName(std::uint32_t(styleId));
    return name.isEmpty() ? fallback : fromStyle(pStyle.get(), name);
}

// Finds a property in this order: the content, the cell, the cell's own style, else the row and
// the row's style, else the fallback. For example, take content 0 of cell (2, 1) with no bit on
// the content or cell and cell style id 0: the search moves to row 2, and if that has no bit but
// style id 4, the value comes from style 4. The own functor reads the value from a format,
// fromStyle from the table style.
template <class T, class Own, class FromStyle>
T ftdCascade(WzDbLinkedTableDataImpl* pImpl, std::int32_t row, std::int32_t column, std::int32_t content,
             std::uint32_t bit, T fallback, bool missingGivesFallback, Own&& own, FromStyle&& fromStyle)
{
    if (row < -1 || column < -1) throw WzError(eInvalidInput);
    // Here the address is a row (column -1), a column (row -1) or the table (both -1). None of
    // these has contents, so the content index is not looked at.
    if (row == -1 || column == -1)
    {
        const WzTableFormat* pFormat = pImpl->formatAt(row, column, -1);
        if (!pFormat)
        {
            if (missingGivesFallback) return fallback;
            throw WzError(eInvalidInput);
        }
        if (ftdHas(*pFormat, bit)) return own(*pFormat);
        // Columns and the table stop here: their cell styles are not consulted for these
        // properties. Only a row goes on to its style.
        if (row == -1) return fallback;
        return ftdStyleValue(pImpl, pImpl->rowAt(row)->m_cellStyleId, fallback, fromStyle);
    }
    const WzLinkedTableCell* pCell = pImpl->cellAt(row, column);
    if (!pCell)
    {
        if (missingGivesFallback) return fallback;
        throw WzError(eInvalidInput);
    }
    // The sign test must come before the cast, because -1 as an unsigned number would be a huge
    // index. An index beyond the contents is not an error when reading; the search simply goes on
    // with the cell.
    if (content >= 0 && std::uint32_t(content) < pCell->m_contents.length() &&
        ftdHas(pCell->m_contents[std::uint32_t(content)].format(), bit))
        return own(pCell->m_contents[std::uint32_t(content)].format());
    if (ftdHas(pCell->format(), bit)) return own(pCell->format());
    // A cell style of the cell's own ends the search. The row's own value is then skipped, and a
    // style id without a name gives the fallback rather than the row's value.
    if (pCell->m_cellStyleId != 0) return ftdStyleValue(pImpl, pCell->m_cellStyleId, fallback, fromStyle);
    // Column and content become -1, so the nested call takes the row branch above and returns
    // there; the recursion is one level deep.
    return ftdCascade(pImpl, row, -1, -1, bit, fallback, missingGivesFallback, own, fromStyle);
}
} // namespace

// A negative index or a cell that does not exist gives false instead of an error, so this can be
// asked about an address before it is known to be valid. Either of the two lock bits is enough to
// refuse editing.
bool WzDbFormattedTableData::isFormatEditable(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    const WzLinkedTableCell* pCell =
        row < 0 || column < 0 ? nullptr : WzDbLinkedTableDataImpl::of(this)->cellAt(row, column);
    return pCell && (pCell->m_state & (WzLinkedTableCell::kFormatLocked | WzLinkedTableCell::kFormatReadOnly)) == 0;
}

double WzDbFormattedTableData::rotation(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    requireReadOpen();
    return ftdCascade(
        WzDbLinkedTableDataImpl::of(this), row, column, content, kFtdRotation, 0.0, false,
        [](const WzContentFormat& f) { return f.m_rotation; },
        [](const WzDbTableStyle* s, const WzString& name) { return s->cellRotation(name); });
}

// The fallback is the height of a default-constructed WzContentFormat, so it follows that type's
// initial value without being repeated here.
double WzDbFormattedTableData::textHeight(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    requireReadOpen();
    return ftdCascade(
        WzDbLinkedTableDataImpl::of(this), row, column, content, kFtdTextHeight, WzContentFormat().m_textHeight, false,
        [](const WzContentFormat& f) { return f.m_textHeight; },
        [](const WzDbTableStyle* s, const WzString& name) { return s->cellTextHeight(name); });
}

// Unlike rotation, height and colour, an address without a record gives a null id here instead of
// eInvalidInput. An index below -1 still throws.
WzDbObjectId WzDbFormattedTableData::textStyle(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    requireReadOpen();
    return ftdCascade(
        WzDbLinkedTableDataImpl::of(this), row, column, content, kFtdTextStyle, WzDbObjectId(), true,
        [](const WzContentFormat& f) { return f.m_textStyleId; },
        [](const WzDbTableStyle* s, const WzString& name) { return s->cellTextStyle(name); });
}

WzCmColor WzDbFormattedTableData::contentColor(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    requireReadOpen();
    return ftdCascade(
        WzDbLinkedTableDataImpl::of(this), row, column, content, kFtdContentColor, ftdByBlock(), false,
        [](const WzContentFormat& f) { return f.m_contentColor; },
        [](const WzDbTableStyle* s, const WzString& name) { return s->cellContentColor(name); });
}

// Works on whole cells, without a content index, and in its own order: the address's own value,
// then for a cell the row's override, then the cell's style or, if that id is 0, the row's style,
// and at last 1. The row's override is asked before the cell's own style, the reverse of
// ftdCascade, which is why that function is not used.
std::uint32_t WzDbFormattedTableData::alignment(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    if (row < -1 || column < -1) throw WzError(eInvalidInput);
    const WzTableFormat* pFormat = pImpl->formatAt(row, column, -1);
    if (!pFormat) throw WzError(eInvalidInput);
    if (ftdHas(*pFormat, kFtdAlignment)) return pFormat->m_alignment;
    // Neither a column nor the table looks at a cell style; without a value of their own they show
    // 1.
    if (row == -1) return 1;
    const auto fromStyle = [](const WzDbTableStyle* s, const WzString& name) { return s->cellAlignment(name); };
    const WzLinkedTableRow* pRow = pImpl->rowAt(row);
    if (column == -1) return ftdStyleValue(pImpl, pRow->m_cellStyleId, std::uint32_t(1), fromStyle);
    if ((pRow->m_format.m_overrideFlags & kFtdAlignment) != 0) return pRow->m_format.m_alignment;
    const std::int32_t own = pImpl->cellAt(row, column)->m_cellStyleId;
    // Only one style is asked. With cell style 0 and row style 3 it is style 3; with cell style 5
    // it is style 5, and the row's style is not tried even if style 5 has no name.
    return ftdStyleValue(pImpl, own != 0 ? own : pRow->m_cellStyleId, std::uint32_t(1), fromStyle);
}

namespace
{
// The format's override mask is one word shared by all properties of this class, including the
// scale, content option, layout code, margin and table flag bits defined further down. A new bit
// must differ from every one of them, or setting one property would mark another.
constexpr std::uint32_t kFtdBackground = 0x200;
// Bits of a grid line's override mask.
constexpr std::uint32_t kFtdGridLineWeight = 0x2;
constexpr std::uint32_t kFtdGridColor = 0x8;
constexpr std::uint32_t kFtdGridVisibility = 0x10;
constexpr std::uint32_t kFtdGridLineStyle = 0x1;
constexpr std::uint32_t kFtdGridLinetype = 0x4;
// Grid bits live in the mask of a single WzGridFormat, not in the format's own mask, so 0x20 here
// does not clash with kFtdContentColor.
constexpr std::uint32_t kFtdGridDoubleLineSpacing = 0x20;

// The record of an address that a setter writes: 5 for one that has none.
WzTableFormat& ftdFormatToSet(WzDbLinkedTableDataImpl* pImpl, std::int32_t row, std::int32_t column,
                              std::int32_t content = -1)
{
    // An index below -1 is refused before the impl is asked, and an address without a record is
    // refused after it. Callers may therefore use the returned reference without a check.
    if (row < -1 || column < -1) throw WzError(eInvalidInput);
    WzTableFormat* pFormat = pImpl->formatForWriteAt(row, column, content);
    if (!pFormat) throw WzError(eInvalidInput);
    // A format whose presence flag is 0 is filed as its kind alone: what is
    // set here would be lost on the next save.
    pFormat->m_hasData = 1;
    if (row >= 0 && column >= 0 && content >= 0)
        if (WzLinkedTableCell* pCell = pImpl->cellAt(row, column))
            if (std::uint32_t(content) < pCell->m_contents.length())
                pCell->m_contents[std::uint32_t(content)].m_hasContentFormat = 1;
    return *pFormat;
}

// Both masks are changed together, so that ftdHas and the readers that look at the override mask
// alone agree about the property.
void ftdMark(WzContentFormat& f, std::uint32_t bit)
{
    f.m_overrideFlags |= bit;
    f.m_propertyFlags |= bit;
}

// Only the bits go; the value stays in its field but is no longer read as the address's own, and
// the address shows what it inherits again.
void ftdUnmark(WzContentFormat& f, std::uint32_t bit)
{
    f.m_overrideFlags &= ~bit;
    f.m_propertyFlags &= ~bit;
}

void ftdRequireGridKind(std::uint32_t kind)
{
    if (gridKindIndex(kind) < 0) throw WzError(eInvalidInput);
}

// One edge's grid property: the address's own line when its mask has the
// bit, then for a cell the neighbouring cell's line on the same edge, then
// its row's line, then the cell style of the cell (its
// own, else its row's) or of the row, else the fallback.
template <class T, class Own, class FromStyle>
T ftdGridCascade(WzDbLinkedTableDataImpl* pImpl, std::int32_t row, std::int32_t column, std::uint32_t kind,
                 std::uint32_t bit, T fallback, Own&& own, FromStyle&& fromStyle)
{
    // Readers take one edge kind at a time, whereas the setters take a mask of kinds. A kind that
    // gridKindIndex does not know throws before any format is looked at.
    ftdRequireGridKind(kind);
    if (row < -1 || column < -1) throw WzError(eInvalidInput);
    const WzTableFormat* pFormat = pImpl->formatAt(row, column, -1);
    if (!pFormat) throw WzError(eInvalidInput);
    // A line counts as the address's own only if it exists and its own mask has the bit. A line
    // that has only a colour set does not supply a weight, and the search for the weight goes on.
    const auto ownLine = [&](const WzTableFormat& f) -> const WzGridFormat* {
        const WzGridFormat* g = f.findGridFormat(kind);
        return g && (g->m_overrideFlags & bit) != 0 ? g : nullptr;
    };
    if (const WzGridFormat* g = ownLine(*pFormat)) return own(*g);
    if (row == -1) return fallback;
    const WzLinkedTableRow* pRow = pImpl->rowAt(row);
    std::int32_t styleId = pRow->m_cellStyleId;
    // Only a cell has neighbours and a row behind it. A row address skips this block and goes
    // straight to its cell style.
    if (column != -1)
    {
        // The neighbouring cell's line on the same edge.
        std::int32_t nr = row, nc = column;
        std::uint32_t other = 0;
        // Two cells share an edge but each has a line record for it, under opposite kinds. Kind 8
        // of cell (2, 3) is the edge that cell (2, 2) knows as kind 32, and kind 1 of (2, 3) is
        // kind 4 of (1, 3). Kinds 2 and 16 have no counterpart, so other stays 0 and no neighbour
        // is asked.
        if (kind == 1) nr = row - 1, other = 4;
        else if (kind == 4) nr = row + 1, other = 1;
        else if (kind == 8) nc = column - 1, other = 32;
        else if (kind == 32) nc = column + 1, other = 8;
        // Cells in the first row or column have no neighbour on the outer side. Without this test
        // the index -1 would be passed on, which elsewhere means a whole row or column. Past the
        // far edge the null test on the cell ends the lookup.
        if (other != 0 && nr >= 0 && nc >= 0)
            if (const WzLinkedTableCell* pNeighbour = pImpl->cellAt(nr, nc))
            {
                const WzGridFormat* g = pNeighbour->format().findGridFormat(other);
                if (g && (g->m_overrideFlags & bit) != 0) return own(*g);
            }
        if (const WzGridFormat* g = ownLine(pRow->m_format)) return own(*g);
        const std::int32_t cellStyleId = pImpl->cellAt(row, column)->m_cellStyleId;
        // The cell's own style replaces the row's; the two are not tried one after the other.
        if (cellStyleId != 0) styleId = cellStyleId;
    }
    return ftdStyleValue(pImpl, styleId, fallback,
                         [&](const WzDbTableStyle* s, const WzString& name) { return fromStyle(s, name); });
}

// Applies one change to each edge named in kinds, which is a mask: 5 changes the lines of kinds 1
// and 4. The functor stores the value, and the bit afterwards makes it the line's own.
// setGridProperties passes 0 as bit because its functor marks several bits by itself.
template <class Set>
void ftdSetGrids(WzDbLinkedTableDataImpl* pImpl, std::int32_t row, std::int32_t column, std::uint32_t kinds,
                 std::uint32_t bit, Set&& set)
{
    WzTableFormat& f = ftdFormatToSet(pImpl, row, column);
    for (std::uint32_t kind = 1; kind <= 32; kind <<= 1)
    {
        if ((kinds & kind) == 0) continue;
        WzGridFormat* g = f.findGridFormat(kind);
        // A format without a record for this edge is passed over and the remaining edges are still
        // handled.
        if (!g) continue;
        set(*g);
        g->m_overrideFlags |= bit;
        // A line is also flagged as present when it gets a value, just as addGridOverrides does;
        // clearFormatOverrides takes that flag back.
        g->m_present = true;
    }
}
} // namespace

namespace
{
// Either bit locks the format. The setters that ask this throw eIsWriteProtected, a different
// error from the one for a wrong address.
bool ftdLocked(const WzLinkedTableCell& cell)
{
    return (cell.m_state & (WzLinkedTableCell::kFormatLocked | WzLinkedTableCell::kFormatReadOnly)) != 0;
}

bool ftdSame(double a, double b) { return std::fabs(a - b) <= 1e-10; }
bool ftdSame(const WzCmColor& a, const WzCmColor& b) { return a == b; }
bool ftdSame(const WzDbObjectId& a, const WzDbObjectId& b) { return a == b; }

// Stores a content property and marks it as the address's own only where
// it differs from what the address would inherit: a content from its cell,
// a cell from its row, a row from its row's cell style (noStyle without
// one). A column and the table always mark it. shown(row, column, content)
// is the property's cascade.
template <class T, class Store, class Shown, class FromStyle>
void ftdSetOwnProperty(const WzDbFormattedTableData* self, WzDbLinkedTableDataImpl* pImpl, std::int32_t row,
                       std::int32_t column, std::int32_t content, std::uint32_t bit, const T& value,
                       const T& noStyle, Store&& store, Shown&& shown, FromStyle&& fromStyle)
{
    // The order of the tests matters: formatAt is asked only once both indices are known to be at
    // least -1.
    if (row < -1 || column < -1 || !pImpl->formatAt(row, column, -1)) throw WzError(eInvalidInput);
    WzLinkedTableCell* pCell = row >= 0 && column >= 0 ? pImpl->cellAt(row, column) : nullptr;
    if (pCell && ftdLocked(*pCell)) throw WzError(eIsWriteProtected);
    // A cell without contents gets one for content 0; any other index it
    // does not have is refused before anything changes.
    if (pCell && content >= 0 && std::uint32_t(content) >= std::max(1u, pCell->m_contents.length()))
        throw WzError(eInvalidInput);
    // Write access is claimed only after the address, the lock and the content index have passed,
    // so a refused call has not yet opened the object for change.
    self->requireWriteOpen(true, true);
    if (!pCell)
    {
        WzTableFormat& f = ftdFormatToSet(pImpl, row, column);
        store(f, value);
        // Nothing is compared for a column or the table, because the cascade has no level behind
        // them except the fallback.
        if (row == -1)
        {
            ftdMark(f, bit);
            return;
        }
        // A row is compared with its cell style. If the style's height is 0.18 and the row is set
        // to 0.18, the bit is cleared, and a later change of the style shows through in the row.
        // With 0.2 the bit is set and the row keeps its own height.
        const T inherited = ftdStyleValue(pImpl, pImpl->rowAt(row)->m_cellStyleId, noStyle, fromStyle);
        if (ftdSame(value, inherited))
            ftdUnmark(f, bit);
        else
            ftdMark(f, bit);
        return;
    }
    // The new content has to exist before its format is asked for below, since ftdFormatToSet
    // refuses an address without a record.
    if (content >= 0 && pCell->m_contents.isEmpty()) pCell->m_contents.append(WzCellContent());
    // The comparison value is what the next wider level shows. For a content it is the cell with
    // content -1, for the cell it is the row with column -1, each found through the property's
    // normal getter.
    const T inherited = content < 0 ? shown(row, -1, -1) : shown(row, column, -1);
    WzTableFormat& f = ftdFormatToSet(pImpl, row, column, content < 0 ? -1 : content);
    store(f, value);
    if (ftdSame(value, inherited))
        ftdUnmark(f, bit);
    else
        ftdMark(f, bit);
}
} // namespace

void WzDbFormattedTableData::setRotation(std::int32_t row, std::int32_t column, double rotation, std::int32_t content)
{
    // NaN and infinity are refused before anything is stored. A NaN would also never compare equal
    // to the inherited value, so it would be marked as an override every time.
    if (!std::isfinite(rotation)) throw WzError(eInvalidInput);
    ftdSetOwnProperty(
        this, WzDbLinkedTableDataImpl::of(this), row, column, content, kFtdRotation, rotation, 0.0,
        [](WzTableFormat& f, double v) { f.m_rotation = v; },
        [this](std::int32_t r, std::int32_t c, std::int32_t k) { return this->rotation(r, c, k); },
        [](const WzDbTableStyle* s, const WzString& name) { return s->cellRotation(name); });
}

namespace
{
constexpr std::uint32_t kFtdScale = 0x8;

// Decides whether a format has a scale that counts. A stored scale of practically zero is taken as
// none, except on a cell or content whose override bit is set: there 0 is returned as it stands,
// while the same format on a row, column or the table counts as empty.
bool ftdHasScale(const WzContentFormat& f, bool cellOrContent)
{
    if (!ftdHas(f, kFtdScale)) return false;
    return std::fabs(f.m_blockScale) > 1e-10 || (cellOrContent && (f.m_overrideFlags & kFtdScale) != 0);
}
} // namespace

// Cell styles play no part here: the search goes from the content to the cell to the row and ends
// in 1.0. That is why it does not use ftdCascade.
double WzDbFormattedTableData::scale(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    requireReadOpen();
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    if (row < -1 || column < -1) throw WzError(eInvalidInput);
    if (row == -1 || column == -1)
    {
        const WzTableFormat* pFormat = pImpl->formatAt(row, column, -1);
        if (!pFormat) throw WzError(eInvalidInput);
        // A row, a column and the table each stand alone: without a scale of their own they show
        // 1.0, and a row does not go on to the table's scale.
        return ftdHasScale(*pFormat, false) ? pFormat->m_blockScale : 1.0;
    }
    const WzLinkedTableCell* pCell = pImpl->cellAt(row, column);
    if (!pCell) throw WzError(eInvalidInput);
    if (content >= 0 && std::uint32_t(content) < pCell->m_contents.length() &&
        ftdHasScale(pCell->m_contents[std::uint32_t(content)].format(), true))
        return pCell->m_contents[std::uint32_t(content)].format().m_blockScale;
    if (ftdHasScale(pCell->format(), true)) return pCell->format().m_blockScale;
    return scale(row, -1);
}

void WzDbFormattedTableData::setScale(std::int32_t row, std::int32_t column, double scale, std::int32_t content)
{
    if (!std::isfinite(scale)) throw WzError(eInvalidInput);
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    if (row < -1 || column < -1 || !pImpl->formatAt(row, column, -1)) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    if (row == -1 || column == -1)
    {
        // The value is marked without a comparison, since nothing but the fixed 1.0 stands behind
        // a row, a column or the table.
        WzTableFormat* pFormat = pImpl->formatForWriteAt(row, column, -1);
        pFormat->m_blockScale = scale;
        ftdMark(*pFormat, kFtdScale);
        return;
    }
    WzLinkedTableCell* pCell = pImpl->cellAt(row, column);
    if ((pCell->m_state & (WzLinkedTableCell::kFormatLocked | WzLinkedTableCell::kFormatReadOnly)) != 0)
        throw WzError(eIsWriteProtected);
    double inherited = 1.0;
    WzTableFormat* pTarget = nullptr;
    if (content < 0)
    {
        // The inherited scale is read before the new one is stored: the row's for the cell itself,
        // the cell's for a content. A cell set to 2.0 under a row that shows 2.0 is left unmarked
        // and keeps following the row.
        inherited = this->scale(row, -1);
        pTarget = &ftdFormatToSet(pImpl, row, column);
    }
    else
    {
        if (pCell->m_contents.isEmpty()) pCell->m_contents.append(WzCellContent());
        if (std::uint32_t(content) >= pCell->m_contents.length()) throw WzError(eInvalidInput);
        inherited = this->scale(row, column, -1);
        pTarget = &ftdFormatToSet(pImpl, row, column, content);
    }
    pTarget->m_blockScale = scale;
    pTarget->m_hasData = 1;
    if (std::fabs(scale - inherited) > 1e-10)
        ftdMark(*pTarget, kFtdScale);
    else
        ftdUnmark(*pTarget, kFtdScale);
}

namespace
{
constexpr std::uint32_t kFtdContentOption = 0x100;
} // namespace

// This property is a yes or no, and its value is the bit in the property mask. The override bit
// only tells that the address has its own answer: override set with property clear is an explicit
// no. An address that does not exist gives false instead of an error.
bool WzDbFormattedTableData::contentOption(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    requireReadOpen();
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    if (row < -1 || column < -1) return false;
    if (row == -1 || column == -1)
    {
        const WzTableFormat* pFormat = pImpl->formatAt(row, column, -1);
        return pFormat && (pFormat->m_propertyFlags & kFtdContentOption) != 0;
    }
    const WzLinkedTableCell* pCell = pImpl->cellAt(row, column);
    if (!pCell) return false;
    if (content >= 0 && std::uint32_t(content) < pCell->m_contents.length())
    {
        const WzTableFormat& f = pCell->m_contents[std::uint32_t(content)].format();
        // ftdHas finds whether this level has an answer at all, then the property bit alone gives
        // it. Testing the property bit only would miss an explicit no and go on to the cell or
        // row.
        if (ftdHas(f, kFtdContentOption)) return (f.m_propertyFlags & kFtdContentOption) != 0;
    }
    if (ftdHas(pCell->format(), kFtdContentOption)) return (pCell->format().m_propertyFlags & kFtdContentOption) != 0;
    return contentOption(row, -1);
}

void WzDbFormattedTableData::setContentOption(std::int32_t row, std::int32_t column, bool option, std::int32_t content)
{
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    if (row < -1 || column < -1) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    if (row == -1 || column == -1)
    {
        // Without a record nothing happens.
        WzTableFormat* pFormat = pImpl->formatForWriteAt(row, column, -1);
        if (!pFormat) return;
        if (option)
            pFormat->m_propertyFlags |= kFtdContentOption;
        else
            pFormat->m_propertyFlags &= ~kFtdContentOption;
        return;
    }
    WzLinkedTableCell* pCell = pImpl->cellAt(row, column);
    if (!pCell) throw WzError(eInvalidInput);
    if ((pCell->m_state & (WzLinkedTableCell::kFormatLocked | WzLinkedTableCell::kFormatReadOnly)) != 0)
        throw WzError(eIsWriteProtected);
    bool inherited = false;
    WzTableFormat* pTarget = nullptr;
    if (content < 0)
    {
        // As with the scale, a cell is compared with its row and a content with its cell, through
        // the getter and before any bit is changed.
        inherited = contentOption(row, -1);
        pTarget = &ftdFormatToSet(pImpl, row, column);
    }
    else
    {
        if (pCell->m_contents.isEmpty()) pCell->m_contents.append(WzCellContent());
        if (std::uint32_t(content) >= pCell->m_contents.length()) throw WzError(eInvalidInput);
        inherited = contentOption(row, column, -1);
        pTarget = &ftdFormatToSet(pImpl, row, column, content);
    }
    pTarget->m_hasData = 1;
    // ftdMark and ftdUnmark also change the property bit, which holds the value here, so the value
    // has to be written after them. With an inherited yes and option false, ftdMark sets both bits
    // and the step below clears the property bit, leaving the override as an explicit no. With yes
    // over yes, ftdUnmark clears both and the property bit is set again.
    if (option != inherited)
        ftdMark(*pTarget, kFtdContentOption);
    else
        ftdUnmark(*pTarget, kFtdContentOption);
    // The property word holds the flag asked for.
    if (option)
        pTarget->m_propertyFlags |= kFtdContentOption;
    else
        pTarget->m_propertyFlags &= ~kFtdContentOption;
}

namespace
{
// Override bits of the six margins, in the order of their kinds 1 to 32.
constexpr std::uint32_t kFtdMarginBits[WzCellStyle::kMarginCount] = {0x800, 0x400, 0x2000, 0x1000, 0x20000, 0x40000};
// The margin used when neither a format nor a cell style gives one, and for the table itself when
// it has no table style.
constexpr double kFtdDefaultMargin = 0.06;

// Gives back the format if its override mask has the bit for this margin, else null. A null format
// is accepted, so callers can pass the result of formatAt directly.
const WzTableFormat* ftdMarginOwner(const WzTableFormat* pFormat, int index)
{
    return pFormat && (pFormat->m_overrideFlags & kFtdMarginBits[index]) != 0 ? pFormat : nullptr;
}
} // namespace

// Takes the first margin found in this order: the address's own, the table's own, for a cell its
// row's own, then a cell style, then 0.06. A margin set on the table therefore comes before one
// set on the row, but not before one set on the cell itself.
double WzDbFormattedTableData::margin(std::int32_t row, std::int32_t column, std::uint32_t marginKind) const
{
    requireReadOpen();
    const int index = gridKindIndex(marginKind);
    if (index < 0 || row < -1 || column < -1) throw WzError(eInvalidInput);
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    const WzTableFormat* pFormat = pImpl->formatAt(row, column, -1);
    if (!pFormat) throw WzError(eInvalidInput);
    if (ftdMarginOwner(pFormat, index)) return pFormat->m_margins[index];
    const auto fromStyle = [&](const WzDbTableStyle* s, const WzString& name) { return s->cellMargin(marginKind, name); };
    // The table has no cell style id to follow, so the style's entry named Table is asked
    // directly. Rows, columns and cells reach their entry through an id.
    if (row == -1 && column == -1)
    {
        if (pImpl->m_tableStyleId.isNull()) return kFtdDefaultMargin;
        const WzDbObjectPtr pObject = pImpl->m_tableStyleId.openOrThrow(WzDb::kForRead);
        const WzSmartPtr<WzDbTableStyle> pStyle = checkedCast<WzDbTableStyle>(pObject.get());
        return pStyle->cellMargin(marginKind, WzString(u"Table"));
    }
    if (const WzTableFormat* pTable = ftdMarginOwner(&pImpl->m_tableFormat, index)) return pTable->m_margins[index];
    std::int32_t styleId = 0;
    // Unlike the cascades for text and grid properties, a column uses its cell style here.
    if (row == -1)
        styleId = pImpl->columnAt(column)->m_cellStyleId;
    else
    {
        const WzLinkedTableRow* pRow = pImpl->rowAt(row);
        if (column != -1)
            if (const WzTableFormat* pOwn = ftdMarginOwner(&pRow->m_format, index)) return pOwn->m_margins[index];
        styleId = pRow->m_cellStyleId;
        if (column != -1 && pImpl->cellAt(row, column)->m_cellStyleId != 0)
            styleId = pImpl->cellAt(row, column)->m_cellStyleId;
    }
    return ftdStyleValue(pImpl, styleId, kFtdDefaultMargin, fromStyle);
}

// Tells only whether the address itself carries the margin. The value that margin returns may
// still come from the table, the row or a style when this is false.
bool WzDbFormattedTableData::hasOwnMargin(std::int32_t row, std::int32_t column, std::uint32_t marginKind) const
{
    requireReadOpen();
    const int index = gridKindIndex(marginKind);
    if (index < 0 || row < -1 || column < -1) throw WzError(eInvalidInput);
    return ftdMarginOwner(WzDbLinkedTableDataImpl::of(this)->formatAt(row, column, -1), index) != nullptr;
}

void WzDbFormattedTableData::setMargin(std::int32_t row, std::int32_t column, std::uint32_t marginKinds, double value)
{
    if (!std::isfinite(value)) throw WzError(eInvalidInput);
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    if (row < -1 || column < -1 || !pImpl->formatAt(row, column, -1)) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    WzTableFormat& f = ftdFormatToSet(pImpl, row, column);
    // marginKinds is a mask whose bit i stands for margin i: 5 writes margins 0 and 2 and sets the
    // override bits 0x800 and 0x2000. Bits beyond the sixth are ignored.
    for (int i = 0; i < WzCellStyle::kMarginCount; ++i)
    {
        if ((marginKinds & (1u << i)) == 0) continue;
        f.m_margins[i] = value;
        f.m_overrideFlags |= kFtdMarginBits[i];
    }
    // Margins are filed only with this flag.
    f.m_marginOverride = 1;
}

void WzDbFormattedTableData::setAlignment(std::int32_t row, std::int32_t column, std::uint32_t alignment)
{
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    if (row < -1 || column < -1 || !pImpl->formatAt(row, column, -1)) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    WzTableFormat& f = ftdFormatToSet(pImpl, row, column);
    // What the address shows without its own value.
    ftdUnmark(f, kFtdAlignment);
    // The mark was taken off first, so the getter now answers with the inherited alignment. If
    // that is already the wanted one, the address stays unmarked and follows its row or style.
    // Asking before the unmark would compare the value with the address's own old one.
    if (this->alignment(row, column) == alignment) return;
    f.m_alignment = alignment;
    ftdMark(f, kFtdAlignment);
}

void WzDbFormattedTableData::setTextHeight(std::int32_t row, std::int32_t column, double height)
{
    // A cell's height goes to its first content, the one its text shows in.
    const WzLinkedTableCell* pCell =
        row >= 0 && column >= 0 ? WzDbLinkedTableDataImpl::of(this)->cellAt(row, column) : nullptr;
    // A cell without contents gets the height on its own format (-1), and so do rows, columns and
    // the table. No content is created on this path.
    setTextHeight(row, column, pCell && !pCell->m_contents.isEmpty() ? 0 : -1, height);
}

void WzDbFormattedTableData::setTextHeight(std::int32_t row, std::int32_t column, std::int32_t content, double height)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative heights;
    // infinity needs the second test.
    if (!(height > 0.0) || !std::isfinite(height)) throw WzError(eInvalidInput);
    ftdSetOwnProperty(
        this, WzDbLinkedTableDataImpl::of(this), row, column, content, kFtdTextHeight, height, 0.0,
        [](WzTableFormat& f, double v) { f.m_textHeight = v; },
        [this](std::int32_t r, std::int32_t c, std::int32_t k) { return textHeight(r, c, k); },
        [](const WzDbTableStyle* s, const WzString& name) { return s->cellTextHeight(name); });
}

void WzDbFormattedTableData::setTextStyle(std::int32_t row, std::int32_t column, const WzDbObjectId& id,
                                          std::int32_t content)
{
    // A null or invalid id is never stored. Since a row without a cell style is compared with the
    // null id, a text style set on such a row is always marked.
    if (id.isNull() || !id.isValid()) throw WzError(eInvalidInput);
    ftdSetOwnProperty(
        this, WzDbLinkedTableDataImpl::of(this), row, column, content, kFtdTextStyle, id, WzDbObjectId(),
        [](WzTableFormat& f, const WzDbObjectId& v) { f.m_textStyleId = v; },
        [this](std::int32_t r, std::int32_t c, std::int32_t k) { return textStyle(r, c, k); },
        [](const WzDbTableStyle* s, const WzString& name) { return s->cellTextStyle(name); });
}

void WzDbFormattedTableData::setContentColor(std::int32_t row, std::int32_t column, const WzCmColor& color,
                                             std::int32_t content)
{
    WzCmColor byLayer;
    byLayer.setColorMethod(WzCmEntityColor::kByLayer);
    ftdSetOwnProperty(
        this, WzDbLinkedTableDataImpl::of(this), row, column, content, kFtdContentColor, color, byLayer,
        [](WzTableFormat& f, const WzCmColor& v) { f.m_contentColor = v; },
        [this](std::int32_t r, std::int32_t c, std::int32_t k) { return contentColor(r, c, k); },
        [](const WzDbTableStyle* s, const WzString& name) { return s->cellContentColor(name); });
}

// The background belongs to the cell as a whole, so -1 is passed as content and the contents'
// formats are not searched. The cast in the functor relies on the formats handed over being
// WzTableFormat objects.
WzCmColor WzDbFormattedTableData::backgroundColor(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    WzCmColor none;
    none.setColorMethod(WzCmEntityColor::kNone);
    return ftdCascade(
        WzDbLinkedTableDataImpl::of(this), row, column, -1, kFtdBackground, none, false,
        [](const WzContentFormat& f) { return static_cast<const WzTableFormat&>(f).m_backgroundColor; },
        [](const WzDbTableStyle* s, const WzString& name) { return s->cellBackgroundColor(name); });
}

void WzDbFormattedTableData::setBackgroundColor(std::int32_t row, std::int32_t column, const WzCmColor& color)
{
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    if (row < -1 || column < -1 || !pImpl->formatAt(row, column, -1)) throw WzError(eIsWriteProtected);
    WzLinkedTableCell* pCell = row >= 0 && column >= 0 ? pImpl->cellAt(row, column) : nullptr;
    if (pCell && ftdLocked(*pCell)) throw WzError(eIsWriteProtected);
    requireWriteOpen(true, true);
    WzCmColor none;
    none.setColorMethod(WzCmEntityColor::kNone);
    const auto fromStyle = [](const WzDbTableStyle* s, const WzString& name) { return s->cellBackgroundColor(name); };
    // What a row or cell shows without its own fill: a cell its own cell
    // style's, else its row's; a row its cell style's.
    WzCmColor inherited = none;
    // Follows the order of the getter: a cell style of the cell's own hides the row, so the
    // comparison must be with that style. Only a cell with style id 0 is compared with what its
    // row shows, including the row's own fill.
    if (row >= 0 && pCell && pCell->m_cellStyleId != 0)
        inherited = ftdStyleValue(pImpl, pCell->m_cellStyleId, none, fromStyle);
    else if (row >= 0 && pCell)
        inherited = backgroundColor(row, -1);
    else if (row >= 0)
        inherited = ftdStyleValue(pImpl, pImpl->rowAt(row)->m_cellStyleId, none, fromStyle);
    WzTableFormat& f = ftdFormatToSet(pImpl, row, column);
    f.m_backgroundColor = color;
    // The filled flag is kept in step with the colour: the colour method kNone means no fill, and
    // any other method turns the fill on.
    f.m_backgroundFilled = color.colorMethod() != WzCmEntityColor::kNone;
    // A column and the table keep the value without marking it.
    if (row == -1) return;
    if (color == inherited)
        ftdUnmark(f, kFtdBackground);
    else
        ftdMark(f, kFtdBackground);
}

// The edge functions from here on share ftdGridCascade and differ only in the mask bit, the
// fallback and the field they read. The kind is captured by the last functor because the table
// style also keeps its values for each edge.
std::int32_t WzDbFormattedTableData::gridLineWeight(std::int32_t row, std::int32_t column,
                                                    std::uint32_t gridLineType) const
{
    requireReadOpen();
    return ftdGridCascade(
        WzDbLinkedTableDataImpl::of(this), row, column, gridLineType, kFtdGridLineWeight, std::int32_t(-2),
        [](const WzGridFormat& g) { return g.m_lineWeight; },
        [&](const WzDbTableStyle* s, const WzString& name) { return s->cellGridLineWeight(gridLineType, name); });
}

WzCmColor WzDbFormattedTableData::gridColor(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const
{
    requireReadOpen();
    return ftdGridCascade(
        WzDbLinkedTableDataImpl::of(this), row, column, gridLineType, kFtdGridColor, ftdByBlock(),
        [](const WzGridFormat& g) { return g.m_color; },
        [&](const WzDbTableStyle* s, const WzString& name) { return s->cellGridColor(gridLineType, name); });
}

// The number passes through unconverted: what setGridVisibility puts in m_invisible is what comes
// back when the line has its bit set.
std::int32_t WzDbFormattedTableData::gridVisibility(std::int32_t row, std::int32_t column,
                                                    std::uint32_t gridLineType) const
{
    requireReadOpen();
    return ftdGridCascade(
        WzDbLinkedTableDataImpl::of(this), row, column, gridLineType, kFtdGridVisibility, std::int32_t(0),
        [](const WzGridFormat& g) { return g.m_invisible; },
        [&](const WzDbTableStyle* s, const WzString& name) { return s->cellGridVisibility(gridLineType, name); });
}

namespace
{
constexpr std::uint32_t kFtdLayoutCode = 0x4000;

WzGridFormat* ftdGridLine(WzTableFormat* pFormat, std::uint32_t kind)
{
    return pFormat ? pFormat->findGridFormat(kind) : nullptr;
}

const WzGridFormat* ftdGridLine(const WzTableFormat* pFormat, std::uint32_t kind)
{
    return pFormat ? pFormat->findGridFormat(kind) : nullptr;
}

// Whether the address has a format of its own: a content index the cell
// does not have has none.
bool ftdHasExactFormat(const WzDbLinkedTableDataImpl* pImpl, std::int32_t row, std::int32_t column,
                       std::int32_t content)
{
    // Unlike the setters, which throw, the exact lookups treat an impossible address as having no
    // format, so formatOverrides gives 0 and addFormatOverrides does nothing.
    if (row < -1 || column < -1 || content < -1) return false;
    if (content >= 0)
    {
        // A content index makes sense only below an existing cell. For (-1, 2, 0) there is no
        // cell, so the answer is no, even though the column has a format of its own.
        const WzLinkedTableCell* pCell = row >= 0 && column >= 0 ? pImpl->cellAt(row, column) : nullptr;
        if (!pCell || std::uint32_t(content) >= pCell->m_contents.length()) return false;
    }
    return pImpl->formatAt(row, column, content) != nullptr;
}

// The format of exactly that address, null where ftdHasExactFormat says
// none: to read, or made the record's own to write.
const WzTableFormat* ftdExactFormat(const WzDbLinkedTableDataImpl* pImpl, std::int32_t row, std::int32_t column,
                                    std::int32_t content)
{
    return ftdHasExactFormat(pImpl, row, column, content) ? pImpl->formatAt(row, column, content) : nullptr;
}

WzTableFormat* ftdExactFormatForWrite(WzDbLinkedTableDataImpl* pImpl, std::int32_t row, std::int32_t column,
                                      std::int32_t content)
{
    return ftdHasExactFormat(pImpl, row, column, content) ? pImpl->formatForWriteAt(row, column, content) : nullptr;
}

// Clears the marks and leaves the stored values in place. ftdHas accepts either mask, so both must
// be emptied before a property counts as inherited again.
void ftdClearMasks(WzTableFormat& f)
{
    f.m_overrideFlags = 0;
    f.m_propertyFlags = 0;
}
} // namespace

// Read from the cell's own override only; rows, columns and cell styles are not consulted.
// Everything without that override, including an address that is not a cell, gives 1.
std::int32_t WzDbFormattedTableData::layoutCode(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    const WzLinkedTableCell* pCell =
        row < 0 || column < 0 ? nullptr : WzDbLinkedTableDataImpl::of(this)->cellAt(row, column);
    if (!pCell || (pCell->format().m_overrideFlags & kFtdLayoutCode) == 0) return 1;
    return std::int32_t(pCell->format().m_contentLayout);
}

void WzDbFormattedTableData::setLayoutCode(std::int32_t row, std::int32_t column, std::int32_t layoutCode)
{
    requireWriteOpen(true, true);
    WzLinkedTableCell* pCell = row < 0 || column < 0 ? nullptr : WzDbLinkedTableDataImpl::of(this)->cellAt(row, column);
    if (!pCell) throw WzError(eInvalidInput);
    if ((pCell->m_state & (WzLinkedTableCell::kFormatLocked | WzLinkedTableCell::kFormatReadOnly)) != 0)
        throw WzError(eIsWriteProtected);
    WzTableFormat& format = pCell->formatForWrite();
    // 1 is what layoutCode returns without an override, so setting it removes the bit. Setting 4
    // sets the bit and reads back as 4; setting 1 afterwards clears it and reads back as 1.
    if (layoutCode == 1)
        format.m_overrideFlags &= ~kFtdLayoutCode;
    else
        format.m_overrideFlags |= kFtdLayoutCode;
    format.m_contentLayout = std::uint32_t(layoutCode);
}

std::uint32_t WzDbFormattedTableData::gridOverrides(std::int32_t row, std::int32_t column,
                                                    std::uint32_t gridLineType) const
{
    requireReadOpen();
    if (row < -1 || column < -1) return 0;
    const WzGridFormat* g = ftdGridLine(WzDbLinkedTableDataImpl::of(this)->formatAt(row, column, -1), gridLineType);
    return g ? g->m_overrideFlags : 0;
}

std::uint32_t WzDbFormattedTableData::formatOverrides(std::int32_t row, std::int32_t column,
                                                      std::int32_t content) const
{
    requireReadOpen();
    const WzTableFormat* pFormat = ftdExactFormat(WzDbLinkedTableDataImpl::of(this), row, column, content);
    return pFormat ? pFormat->m_overrideFlags : 0;
}

// Only marks the lines; their values stay as stored. From then on a marked line supplies whatever
// its fields hold, to its own address and, for a cell, to the neighbour that shares the edge.
void WzDbFormattedTableData::addGridOverrides(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                                              std::uint32_t overrides)
{
    requireWriteOpen(true, true);
    if (row < -1 || column < -1) return;
    WzTableFormat* pFormat = WzDbLinkedTableDataImpl::of(this)->formatForWriteAt(row, column, -1);
    for (std::uint32_t kind = 1; kind <= 32; kind <<= 1)
    {
        if ((gridLineTypes & kind) == 0) continue;
        WzGridFormat* g = ftdGridLine(pFormat, kind);
        // The first named edge without a line record ends the call; edges of lower kind have been
        // marked by then. A null format also ends here, because ftdGridLine passes null on.
        if (!g) return;
        g->m_overrideFlags |= overrides;
        g->m_present = true;
    }
}

void WzDbFormattedTableData::addFormatOverrides(std::int32_t row, std::int32_t column, std::int32_t content,
                                                std::uint32_t overrides)
{
    requireWriteOpen(true, true);
    if (WzTableFormat* pFormat = ftdExactFormatForWrite(WzDbLinkedTableDataImpl::of(this), row, column, content))
        pFormat->m_overrideFlags |= overrides;
}

void WzDbFormattedTableData::clearFormatOverrides(std::int32_t row, std::int32_t column)
{
    requireWriteOpen(true, true);
    if (row < -1 || column < -1) return;
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    WzLinkedTableCell* pCell = row >= 0 && column >= 0 ? pImpl->cellAt(row, column) : nullptr;
    const std::int32_t content = pCell && !pCell->m_contents.isEmpty() ? 0 : -1;
    WzTableFormat* pFormat = pImpl->formatForWriteAt(row, column, content);
    if (!pFormat) return;
    ftdClearMasks(*pFormat);
    for (WzGridFormat& g : pFormat->m_gridFormats)
    {
        g.m_overrideFlags = 0;
        g.m_present = false;
    }
    if (!pCell) return;
    // The cell and all of its contents are cleared, because a bit left on any content would still
    // win over the cell and its row in ftdCascade.
    ftdClearMasks(pCell->formatForWrite());
    for (std::uint32_t i = 0; i < pCell->m_contents.length(); ++i) ftdClearMasks(pCell->m_contents[i].formatForWrite());
}

std::uint32_t WzDbFormattedTableData::gridLineStyle(std::int32_t row, std::int32_t column,
                                                    std::uint32_t gridLineType) const
{
    requireReadOpen();
    return ftdGridCascade(
        WzDbLinkedTableDataImpl::of(this), row, column, gridLineType, kFtdGridLineStyle, std::uint32_t(1),
        [](const WzGridFormat& g) { return g.m_lineStyle; },
        [&](const WzDbTableStyle* s, const WzString& name) { return s->cellGridLineStyle(gridLineType, name); });
}

// The fallback is the null id, so a caller has to be ready for an edge without a linetype.
WzDbObjectId WzDbFormattedTableData::gridLinetype(std::int32_t row, std::int32_t column,
                                                  std::uint32_t gridLineType) const
{
    requireReadOpen();
    return ftdGridCascade(
        WzDbLinkedTableDataImpl::of(this), row, column, gridLineType, kFtdGridLinetype, WzDbObjectId(),
        [](const WzGridFormat& g) { return g.m_linetypeId; },
        [&](const WzDbTableStyle* s, const WzString& name) { return s->cellGridLinetype(gridLineType, name); });
}

double WzDbFormattedTableData::gridDoubleLineSpacing(std::int32_t row, std::int32_t column,
                                                     std::uint32_t gridLineType) const
{
    requireReadOpen();
    return ftdGridCascade(
        WzDbLinkedTableDataImpl::of(this), row, column, gridLineType, kFtdGridDoubleLineSpacing, 0.045,
        [](const WzGridFormat& g) { return g.m_doubleLineSpacing; },
        [&](const WzDbTableStyle* s, const WzString& name) {
            return s->cellGridDoubleLineSpacing(gridLineType, name);
        });
}

// The grid setters mark the line without comparing it with the inherited value, unlike the text
// setters. A line set to the style its row already shows still becomes an override and no longer
// follows the row.
void WzDbFormattedTableData::setGridLineStyle(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                                              std::uint32_t lineStyle)
{
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    if (row < -1 || column < -1 || !pImpl->formatAt(row, column, -1)) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    ftdSetGrids(pImpl, row, column, gridLineTypes, kFtdGridLineStyle,
                [&](WzGridFormat& g) { g.m_lineStyle = lineStyle; });
}

void WzDbFormattedTableData::setGridLinetype(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                                             const WzDbObjectId& linetypeId)
{
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    if (row < -1 || column < -1 || !pImpl->formatAt(row, column, -1)) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    ftdSetGrids(pImpl, row, column, gridLineTypes, kFtdGridLinetype,
                [&](WzGridFormat& g) { g.m_linetypeId = linetypeId; });
}

void WzDbFormattedTableData::setGridDoubleLineSpacing(std::int32_t row, std::int32_t column,
                                                      std::uint32_t gridLineTypes, double spacing)
{
    // Checked before anything else, so a spacing that is not finite cannot reach the record by
    // this way; the combined setters make the same test in ftdRequireFiniteSpacing.
    if (!std::isfinite(spacing)) throw WzError(eInvalidInput);
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    if (row < -1 || column < -1 || !pImpl->formatAt(row, column, -1)) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    ftdSetGrids(pImpl, row, column, gridLineTypes, kFtdGridDoubleLineSpacing,
                [&](WzGridFormat& g) { g.m_doubleLineSpacing = spacing; });
}

void WzDbFormattedTableData::setGridLineWeight(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                                               std::int32_t lineWeight)
{
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    if (row < -1 || column < -1 || !pImpl->formatAt(row, column, -1)) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    ftdSetGrids(pImpl, row, column, gridLineTypes, kFtdGridLineWeight,
                [&](WzGridFormat& g) { g.m_lineWeight = lineWeight; });
}

// A colour set on one cell can also change its neighbour. Kind 32 of cell (2, 3) is then shown as
// kind 8 of cell (2, 4), unless that cell's own line has a colour.
void WzDbFormattedTableData::setGridColor(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                                          const WzCmColor& color)
{
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    if (row < -1 || column < -1 || !pImpl->formatAt(row, column, -1)) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    ftdSetGrids(pImpl, row, column, gridLineTypes, kFtdGridColor, [&](WzGridFormat& g) { g.m_color = color; });
}

void WzDbFormattedTableData::setGridVisibility(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                                               std::int32_t visibility)
{
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    if (row < -1 || column < -1 || !pImpl->formatAt(row, column, -1)) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    ftdSetGrids(pImpl, row, column, gridLineTypes, kFtdGridVisibility,
                [&](WzGridFormat& g) { g.m_invisible = visibility; });
}

// The flags in properties are input: they choose which fields to fill, and the other fields keep
// what the caller had in them. If the address or the edge does not exist, nothing is filled and no
// error is raised.
void WzDbFormattedTableData::gridProperties(std::int32_t row, std::int32_t column, std::uint32_t gridLineType,
                                            WzGridProperty& properties) const
{
    requireReadOpen();
    if (row < -1 || column < -1 || gridKindIndex(gridLineType) < 0) return;
    if (!ftdGridLine(WzDbLinkedTableDataImpl::of(this)->formatAt(row, column, -1), gridLineType)) return;
    const std::uint32_t flags = properties.m_propertyFlags;
    // Each value goes through its full getter, so the result holds what the edge shows, inherited
    // values included, and not just what the address stores.
    if (flags & WzGridProperty::kColor) properties.m_color = gridColor(row, column, gridLineType);
    if (flags & WzGridProperty::kDoubleLineSpacing)
        properties.m_doubleLineSpacing = gridDoubleLineSpacing(row, column, gridLineType);
    if (flags & WzGridProperty::kLineStyle) properties.m_lineStyle = gridLineStyle(row, column, gridLineType);
    if (flags & WzGridProperty::kLineWeight) properties.m_lineWeight = gridLineWeight(row, column, gridLineType);
    if (flags & WzGridProperty::kVisibility) properties.m_visibility = gridVisibility(row, column, gridLineType);
    if (flags & WzGridProperty::kLinetype) properties.m_linetypeId = gridLinetype(row, column, gridLineType);
}

namespace
{
void ftdStoreGridProperties(WzGridFormat& g, const WzGridProperty& properties)
{
    // Bits outside kAll are dropped, since the same word is put into the line's override mask
    // below.
    const std::uint32_t flags = properties.m_propertyFlags & WzGridProperty::kAll;
    if (flags & WzGridProperty::kLineStyle) g.m_lineStyle = properties.m_lineStyle;
    if (flags & WzGridProperty::kLineWeight) g.m_lineWeight = properties.m_lineWeight;
    if (flags & WzGridProperty::kLinetype) g.m_linetypeId = properties.m_linetypeId;
    if (flags & WzGridProperty::kColor) g.m_color = properties.m_color;
    if (flags & WzGridProperty::kVisibility) g.m_invisible = properties.m_visibility;
    if (flags & WzGridProperty::kDoubleLineSpacing) g.m_doubleLineSpacing = properties.m_doubleLineSpacing;
    // The property flags are used directly as override bits, so the values of WzGridProperty's
    // flags have to match the kFtdGrid constants that the readers test.
    g.m_overrideFlags |= flags;
    g.m_present = true;
}

void ftdRequireFiniteSpacing(const WzGridProperty& properties)
{
    // The spacing is tested only when its flag is set; whatever an unused field holds does not
    // matter.
    if ((properties.m_propertyFlags & WzGridProperty::kDoubleLineSpacing) != 0 &&
        !std::isfinite(properties.m_doubleLineSpacing))
        throw WzError(eInvalidInput);
}
} // namespace

void WzDbFormattedTableData::setGridProperties(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                                               const WzGridProperty& properties)
{
    // The test is made before the address is looked up, so a bad spacing is reported first.
    ftdRequireFiniteSpacing(properties);
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    if (row < -1 || column < -1 || !pImpl->formatAt(row, column, -1)) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    ftdSetGrids(pImpl, row, column, gridLineTypes, 0,
                [&](WzGridFormat& g) { ftdStoreGridProperties(g, properties); });
}

void WzDbFormattedTableData::setGridProperties(const WzCellRange& range, std::uint32_t gridLineTypes,
                                               const WzGridProperty& properties)
{
    ftdRequireFiniteSpacing(properties);
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    // The whole range is checked before the first cell is written, so a range that reaches past
    // the grid changes nothing. Both ends are included: rows 0 to 1 and columns 0 to 2 give six
    // cells. Row, column or table addresses with -1 are not accepted here.
    if (range.m_minRow < 0 || range.m_minColumn < 0 || range.m_maxRow < range.m_minRow ||
        range.m_maxColumn < range.m_minColumn || range.m_maxRow >= pImpl->numRows() ||
        range.m_maxColumn >= pImpl->numColumns())
        throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    for (std::int32_t r = range.m_minRow; r <= range.m_maxRow; ++r)
        for (std::int32_t c = range.m_minColumn; c <= range.m_maxColumn; ++c)
            setGridProperties(r, c, gridLineTypes, properties);
}

WzResult WzDbFormattedTableData::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    // The base class's fields come first in the stream, and writeDwgFields keeps the same order.
    // If they fail, reading stops, because the filer no longer stands at the start of this class's
    // data.
    const WzResult base = WzDbLinkedTableData::readDwgFields(pFiler);
    if (base != eOk) return base;
    WzDbLinkedTableDataImpl::of(this)->readFormattedDwgData(pFiler, false);
    return eOk;
}

void WzDbFormattedTableData::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbLinkedTableData::writeDwgFields(pFiler);
    WzDbLinkedTableDataImpl::of(this)->writeFormattedDwgData(pFiler, false);
}

WzResult WzDbFormattedTableData::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbLinkedTableData::readDxfFields(pFiler);
    if (base != eOk) return base;
    // Data without this class's marker is accepted: the base fields have been read and the
    // formatted part is left as it was.
    if (!pFiler->atSubclassData(WzString(u"AcDbFormattedTableData"))) return eOk;
    try
    {
        WzDbLinkedTableDataImpl::of(this)->readFormattedDxfData(pFiler);
    }
    catch (const WzError& e)
    {
        // A WzError from the impl becomes the result code, so callers see it in the same way as a
        // failure of the base class.
        return e.code();
    }
    return eOk;
}

void WzDbFormattedTableData::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbLinkedTableData::writeDxfFields(pFiler);
    // The marker must stand between the base data and this class's data, because readDxfFields
    // looks for it right after the base class has read its part.
    pFiler->writeSubclassMarker(WzString(u"AcDbFormattedTableData"));
    WzDbLinkedTableDataImpl::of(this)->writeFormattedDxfData(pFiler);
}

namespace
{
constexpr std::uint32_t kFtdTableFlag = 0x10000;

// The cell a new cell inherits from: the source cell's format and style,
// and one default content per source content with that content's format.
WzLinkedTableCell ftdInheritedCell(const WzLinkedTableCell& source)
{
    // Starts from a default cell, so values and lock state are not taken over from the source. The
    // copy refers to the source's m_sharedFormat; later changes go through the functions that make
    // a format the record's own to write.
    WzLinkedTableCell cell;
    cell.m_sharedFormat = source.m_sharedFormat;
    cell.m_cellStyleId = source.m_cellStyleId;
    for (const WzCellContent& from : source.m_contents)
    {
        WzCellContent content;
        content.m_sharedFormat = from.m_sharedFormat;
        content.m_hasContentFormat = from.m_hasContentFormat;
        cell.m_contents.append(content);
    }
    return cell;
}
} // namespace

// Inserts rows and gives them the height, format, cell styles and one-row merges of sourceRow.
// That index counts in the grid after the insertion: to insert two rows at 3 and copy what was row
// 3 before, pass 5. With -1 the rows are inserted without inheriting. The result is the index of
// the first new row.
std::int32_t WzDbFormattedTableData::insertRowsAndInherit(std::int32_t index, std::int32_t sourceRow,
                                                          std::int32_t count)
{
    if (count < 1) throw WzError(eInvalidInput);
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    // The source names a row of the grid as it is after the insertion.
    if (sourceRow < -1 || std::int64_t(sourceRow) >= std::int64_t(pImpl->numRows()) + count)
        throw WzError(eInvalidInput);
    const std::int32_t first = insertRows(index, count);
    // If the source is the first new row itself, the call also ends here and the rows stay as
    // insertRows made them.
    if (sourceRow == -1 || sourceRow == first) return first;
    // The row is copied so that the source stays unchanged while the loop writes to the other
    // rows.
    const WzLinkedTableRow source = *pImpl->rowAt(sourceRow);
    for (std::int32_t r = first; r < first + count; ++r)
    {
        // The source may itself be one of the new rows. With first 3, count 3 and source 4, only
        // rows 3 and 5 are written.
        if (r == sourceRow) continue;
        WzLinkedTableRow* pRow = pImpl->rowAt(r);
        pRow->m_height = source.m_height;
        pRow->m_format = source.m_format;
        pRow->m_cellStyleId = source.m_cellStyleId;
        for (std::uint32_t c = 0; c < pRow->m_cells.length() && c < source.m_cells.length(); ++c)
            pRow->m_cells[c] = ftdInheritedCell(source.m_cells[c]);
    }
    const std::int32_t columns = pImpl->numColumns();
    for (std::int32_t c = 0; c < columns;)
    {
        const WzCellRange range = pImpl->findMergedRange(sourceRow, c);
        // Only merges that lie entirely in the source row are repeated. A merge over several rows
        // cannot be repeated for each new row without the copies overlapping.
        if (range.isEmpty() || range.m_minRow != sourceRow || range.m_maxRow != sourceRow)
        {
            ++c;
            continue;
        }
        for (std::int32_t r = first; r < first + count; ++r)
            if (r != sourceRow) pImpl->addMergedRange(WzCellRange{r, range.m_minColumn, r, range.m_maxColumn});
        // Jumps past the merge just handled, so that a merge of columns 1 to 3 is added once for
        // each new row and not three times. The maximum guarantees that c grows by at least one.
        c = std::max(c + 1, range.m_maxColumn + 1);
    }
    return first;
}

std::int32_t WzDbFormattedTableData::insertColumnsAndInherit(std::int32_t index, std::int32_t sourceColumn,
                                                             std::int32_t count)
{
    if (count < 1) throw WzError(eInvalidInput);
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    // The bound is the number of columns after the insertion, worked out in 64 bits because a
    // large count could overflow 32 bits.
    if (sourceColumn < -1 || std::int64_t(sourceColumn) >= std::int64_t(pImpl->numColumns()) + count)
        throw WzError(eInvalidInput);
    const std::int32_t first = insertColumns(index, count);
    if (sourceColumn == -1 || sourceColumn == first) return first;
    const WzLinkedTableColumn* pSource = pImpl->columnAt(sourceColumn);
    // A source column without a record counts as a default one, so width, format and style are
    // still written to the new columns.
    const WzLinkedTableColumn source = pSource ? *pSource : WzLinkedTableColumn();
    const std::int32_t rows = pImpl->numRows();
    for (std::int32_t c = first; c < first + count; ++c)
    {
        if (c == sourceColumn) continue;
        if (WzLinkedTableColumn* pColumn = pImpl->columnAt(c))
        {
            pColumn->m_width = source.m_width;
            pColumn->m_format = source.m_format;
            pColumn->m_cellStyleId = source.m_cellStyleId;
        }
        for (std::int32_t r = 0; r < rows; ++r)
        {
            const WzLinkedTableCell* pFrom = pImpl->cellAt(r, sourceColumn);
            WzLinkedTableCell* pTo = pImpl->cellAt(r, c);
            // Cells are stored by row, so a column's cells are copied row by row. Where either
            // cell does not exist, nothing is copied.
            if (pFrom && pTo) *pTo = ftdInheritedCell(*pFrom);
        }
    }
    for (std::int32_t r = 0; r < rows;)
    {
        const WzCellRange range = pImpl->findMergedRange(r, sourceColumn);
        // The counterpart of the row case: only merges one column wide are repeated. A merge of
        // rows 2 to 4 in the source column becomes the same rows in each new column, and the
        // search goes on at row 5.
        if (range.isEmpty() || range.m_minColumn != sourceColumn || range.m_maxColumn != sourceColumn)
        {
            ++r;
            continue;
        }
        for (std::int32_t c = first; c < first + count; ++c)
            if (c != sourceColumn) pImpl->addMergedRange(WzCellRange{range.m_minRow, c, range.m_maxRow, c});
        r = std::max(r + 1, range.m_maxRow + 1);
    }
    return first;
}

void WzDbFormattedTableData::setFieldId(std::int32_t row, std::int32_t column, std::int32_t content,
                                        const WzDbObjectId& id, std::int32_t flag)
{
    WzDbLinkedTableData::setFieldId(row, column, content, id);
    // With flag 1 the field also takes over the data format of its cell, so it has to be opened
    // for writing. With any other flag, or a null id that has no field behind it, the base class's
    // work is all that happens.
    if (flag != 1 || id.isNull()) return;
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite);
    auto* pField = dynamic_cast<WzDbField*>(pObject.get());
    if (!pField) throw WzError(eNotThatKindOfClass);
    pField->setFormat(dataFormat(row, column, content));
}

void WzDbFormattedTableData::setFieldId(std::int32_t row, std::int32_t column, const WzDbObjectId& id,
                                        std::int32_t flag)
{
    // Without a content index the field goes to the first content.
    setFieldId(row, column, 0, id, flag);
}

// Answers from the table's own record only: the table style is not asked, and a record marked as
// having no data counts as false. This works because setTableFlag stores the flag even when it
// agrees with the style.
bool WzDbFormattedTableData::tableFlag() const
{
    requireReadOpen();
    const WzTableFormat& f = WzDbLinkedTableDataImpl::of(this)->m_tableFormat;
    return f.m_hasData != 0 && (f.m_formatFlags & kFtdTableFlag) != 0;
}

bool WzDbFormattedTableData::hasOwnTableFlag() const
{
    requireReadOpen();
    const WzTableFormat& f = WzDbLinkedTableDataImpl::of(this)->m_tableFormat;
    return f.m_hasData != 0 && (f.m_overrideFlags & kFtdTableFlag) != 0;
}

void WzDbFormattedTableData::setTableFlag(bool flag)
{
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    WzTableFormat& f = pImpl->m_tableFormat;
    // Without a table style there is nothing to agree with, so the flag is always marked as the
    // table's own.
    bool differs = true;
    if (!pImpl->m_tableStyleId.isNull())
    {
        const WzDbObjectPtr pObject = pImpl->m_tableStyleId.openOrThrow(WzDb::kForRead);
        // The style's side of the comparison is true when its flow direction is 1. With direction
        // 1 and flag true the two agree and the override is cleared; with direction 1 and flag
        // false it is set.
        differs = (checkedCast<WzDbTableStyle>(pObject.get())->flowDirection() == 1) != flag;
    }
    if (differs)
        f.m_overrideFlags |= kFtdTableFlag;
    else
        f.m_overrideFlags &= ~kFtdTableFlag;
    f.m_hasData = 1;
    // The value is stored apart from the override bit, in m_formatFlags, and is written in both
    // cases because tableFlag reads it without looking at the override.
    if (flag)
        f.m_formatFlags |= kFtdTableFlag;
    else
        f.m_formatFlags &= ~kFtdTableFlag;
}
