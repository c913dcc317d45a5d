// The table-wide margins and flow direction, which the table content holds
// and the older records keep as overrides of the table style, and the
// listing and clearing of the older records' overrides.

#include <cmath>
#include <cstdint>

#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/table/WzTableCellLook.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "runtime/errors/WzError.h"

namespace
{
// Keys of the table-wide overrides.
constexpr std::int32_t kFlowDirectionKey = 3;
constexpr std::int32_t kHorzCellMarginKey = 4;
constexpr std::int32_t kVertCellMarginKey = 5;
// Stands in for the style's margin when no table style is found.
constexpr double kDefaultCellMargin = 0.06;

// Kept only where it differs from the style's margin.
void setLegacyMargin(WzDbTableImpl* p, std::int32_t key, double margin, double styleMargin)
{
    // Dropping the key when both margins agree keeps the list to real differences: with a style
    // margin of 0.06, setting 0.06 removes the override and setting 0.1 stores one. The tolerance
    // absorbs rounding.
    if (std::fabs(styleMargin - margin) <= 1e-10)
        p->removeTableOverride(key);
    else
        p->setTableOverride(key, WzTableOverrideValue::ofDouble(margin));
}
} // namespace

void WzDbTableImpl::removeTableOverride(std::int32_t key) { wzRemoveTableOverride(tableOverrides, key); }

void WzDbTableImpl::setLegacyHorzCellMargin(double margin)
{
    // A negative margin throws before the override list is touched.
    if (margin < 0.0) throw WzError(eInvalidInput);
    const auto pStyle = wzTableStyleOfImpl(this);
    setLegacyMargin(this, kHorzCellMarginKey, margin, pStyle ? pStyle->horizontalMargin() : kDefaultCellMargin);
}

void WzDbTableImpl::setLegacyVertCellMargin(double margin)
{
    if (margin < 0.0) throw WzError(eInvalidInput);
    const auto pStyle = wzTableStyleOfImpl(this);
    setLegacyMargin(this, kVertCellMarginKey, margin, pStyle ? pStyle->verticalMargin() : kDefaultCellMargin);
}

void WzDbTableImpl::setLegacyFlowDirection(std::int32_t direction)
{
    if (direction != 0 && direction != 1) throw WzError(eInvalidInput);
    const auto pStyle = wzTableStyleOfImpl(this);
    // With no style the comparison is against direction 0, so setting 0 leaves no override and
    // setting 1 stores one.
    if ((pStyle ? pStyle->flowDirection() : 0) == direction)
        removeTableOverride(kFlowDirectionKey);
    else
        setTableOverride(kFlowDirectionKey, WzTableOverrideValue::ofInt16(std::int16_t(direction)));
}

// Options 0 and 1 both clear the table-level overrides, 2 clears those of the cells, and another
// value changes nothing.
void WzDbTableImpl::clearOverrides(std::int32_t option)
{
    if (option == 0 || option == 1)
    {
        tableOverrides.clear();
        // The flag words are reset together with the list, or their bits would still mark
        // overrides that are gone.
        tableOverrideFlags = borderColorOverrideFlags = borderLineweightOverrideFlags = borderVisibilityOverrideFlags = 0;
    }
    else if (option == 2)
    {
        // The bounds are the stored lengths, not numRows and numColumns, so rows of unequal length
        // are never read past their end.
        for (std::uint32_t r = 0; r < legacyCells.length(); ++r)
            for (std::uint32_t c = 0; c < legacyCells[r].length(); ++c)
            {
                WzTableLegacyCell& cell = legacyCells[r][c];
                cell.overrides.clear();
                cell.edgeFlags = 0;
                cell.virtualEdgeFlags = 0;
                cell.overrideFlags = 0;
            }
    }
}

namespace
{
// The content's table format takes the margin pair; the older records keep
// it as an override. The check comes before any change.
void setCellMarginPair(WzDbTable* pTable, std::uint32_t first, std::uint32_t second, double margin, bool horizontal)
{
    // Stops NaN as well as infinity, which a plain comparison with zero would let through in part.
    if (!std::isfinite(margin)) throw WzError(eInvalidInput);
    pTable->requireWriteOpen(true, true);
    auto* p = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable));
    if (p->content)
    {
        // Row and column -1 address the table as a whole instead of one cell.
        p->content->setMargin(-1, -1, first, margin);
        p->content->setMargin(-1, -1, second, margin);
    }
    const auto pStyle = wzTableStyleOfImpl(p);
    const double styleMargin =
        pStyle ? (horizontal ? pStyle->horizontalMargin() : pStyle->verticalMargin()) : kDefaultCellMargin;
    // Runs with or without content, so that the older records follow the same margin the content
    // was just given.
    setLegacyMargin(p, horizontal ? kHorzCellMarginKey : kVertCellMarginKey, margin, styleMargin);
}
} // namespace

void WzDbTable::setHorzCellMargin(double margin) { setCellMarginPair(this, 2, 8, margin, true); }

void WzDbTable::setVertCellMargin(double margin) { setCellMarginPair(this, 1, 4, margin, false); }

void WzDbTable::setFlowDirection(std::int32_t direction)
{
    // Repeats the check in setLegacyFlowDirection because the content is changed first: a throw
    // from there would leave the two copies with different directions.
    if (direction != 0 && direction != 1) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    auto* p = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(this));
    if (p->content) p->content->setTableFlag(direction == 1);
    p->setLegacyFlowDirection(direction);
}

bool WzDbTable::getTableOverrides(WzArray<std::uint32_t>& keys) const
{
    auto* p = static_cast<WzDbTableImpl*>(requireReadOpen());
    // Emptied before the first return, so the caller never sees keys left from an earlier query.
    keys.clear();
    if (p->content)
    {
        // Content without a table style reports success with an empty list, and the older records
        // are not brought up to date.
        if (p->content->tableStyleId().isNull()) return true;
        // Records that already agree with the content are not rewritten by
        // a query.
        if (p->legacyCellsBehindContent) p->updateLegacyCellsFromContent(false);
    }
    for (const WzTableOverride& o : p->tableOverrides) keys.append(std::uint32_t(o.key));
    return true;
}

void WzDbTable::clearTableOverrides(std::int32_t option)
{
    // Write access is demanded even for an option that clears nothing.
    requireWriteOpen(true, true);
    static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(this))->clearOverrides(option);
}
