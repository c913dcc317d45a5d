// The table's formats by row type: the title, header and data rows are
// found through their cell style names, and the row-level formats of the
// content are read or written for them. Without a row of the asked type the
// getters answer fixed defaults, the grid ones the table style's value.

#include "runtime/values/WzDbObjectId.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/errors/WzError.h"

namespace
{
// Lets callers read or change formats for a whole kind of row without knowing its index. A read
// turns one row type into one row index and asks the content for that row's value, or falls back
// when the index is -1. A write takes a mask of row types, opens the table for writing and runs
// one content setter on the rows found. No index is stored: rows are looked up afresh in each
// call, so renaming a row's cell style changes which row later calls reach.
bool rowNamed(const WzDbTableContent* pContent, std::int32_t row, const char16_t* name)
{
    // The count is tested first, so the style of a missing row is never asked for; on an empty
    // table even row 0 gives false. Column -1 stands for the row as a whole, here and in the
    // format calls below. The row must be 0 or more, as the lower bound is not tested.
    return row < pContent->numRows() && pContent->cellStyle(row, -1) == WzString(name);
}

// The pointer is borrowed from the table's implementation and is null for a table without content.
// It is non-const even for a const table, which lets getters and setters share this helper.
WzDbTableContent* contentOf(const WzDbTable* pTable)
{
    return static_cast<const WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable))->content.get();
}

// Every row of the asked types, in the order the setters write them.
template <class Set>
void forEachRowOfTypes(WzDbTableContent* pContent, std::uint32_t rowTypes, Set&& set)
{
    // A table of the older layouts keeps its cells inline, without content:
    // a row-level format has nowhere to go, and dropping it would pass for
    // success.
    if (!pContent) throw WzError(eNotApplicable);
    // The three tests are independent, since the setters take a mask. For rows styled _TITLE,
    // _HEADER, _DATA, _DATA, a mask of all three types calls set for 0, 1, 2 and 3. A type without
    // a row is skipped with no error.
    if ((rowTypes & WzDbTableStyle::kTitleRow) != 0)
        if (const std::int32_t r = titleRowIndex(pContent); r != -1) set(r);
    if ((rowTypes & WzDbTableStyle::kHeaderRow) != 0)
        if (const std::int32_t r = headerRowIndex(pContent); r != -1) set(r);
    if ((rowTypes & WzDbTableStyle::kDataRow) != 0)
    {
        const std::int32_t first = firstDataRowIndex(pContent);
        // Leaving here is right only while data rows are handled last; a type added below this
        // block would be missed.
        if (first == -1) return;
        // Each row is tested again, as other styles may sit between data rows: _DATA, _HEADER,
        // _DATA sets 0 and 2 only.
        for (std::int32_t r = first; r < pContent->numRows(); ++r)
            if (rowNamed(pContent, r, u"_DATA")) set(r);
    }
}

// The row of the type, or -1 (also for a table without content).
std::int32_t rowOfType(const WzDbTable* pTable, std::uint32_t rowType)
{
    const WzDbTableContent* pContent = contentOf(pTable);
    // An index other than -1 also proves that the content exists, so the getters then use
    // contentOf without a null test.
    return pContent ? rowIndexOfType(pContent, rowType) : -1;
}

// The table style that answers the grid queries of an absent row type.
WzSmartPtr<WzDbTableStyle> gridStyleOf(const WzDbTable* pTable)
{
    const WzDbTableContent* pContent = contentOf(pTable);
    const WzDbObjectId id = pContent ? pContent->tableStyleId() : pTable->tableStyle();
    // An id that cannot be opened throws, so a grid getter can fail for an absent row where the
    // other getters return a plain default.
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
    return checkedCast<WzDbTableStyle>(pObject.get());
}
} // namespace

std::int32_t titleRowIndex(const WzDbTableContent* pContent)
{
    // Only row 0 can be the title. Null and empty content both give -1.
    return pContent && rowNamed(pContent, 0, u"_TITLE") ? 0 : -1;
}

std::int32_t headerRowIndex(const WzDbTableContent* pContent)
{
    if (!pContent) return -1;
    // Row 0 is tried first, for a table without a title. Row 1 counts whatever row 0 is, so _DATA,
    // _HEADER gives 1, but a header further down is not found.
    if (rowNamed(pContent, 0, u"_HEADER")) return 0;
    if (pContent->numRows() >= 2 && rowNamed(pContent, 1, u"_HEADER")) return 1;
    return -1;
}

std::int32_t firstDataRowIndex(const WzDbTableContent* pContent)
{
    if (!pContent) return -1;
    for (std::int32_t r = 0; r < pContent->numRows(); ++r)
        if (rowNamed(pContent, r, u"_DATA")) return r;
    return -1;
}

std::int32_t rowIndexOfType(const WzDbTableContent* pContent, std::uint32_t rowType)
{
    // The whole value is compared, not its bits, so a mask of several types gives -1. Getters must
    // be asked for one type at a time.
    switch (rowType)
    {
        case WzDbTableStyle::kTitleRow: return titleRowIndex(pContent);
        case WzDbTableStyle::kHeaderRow: return headerRowIndex(pContent);
        case WzDbTableStyle::kDataRow: return firstDataRowIndex(pContent);
        default: return -1;
    }
}

std::uint32_t WzDbTable::alignment(std::uint32_t rowType) const
{
    requireReadOpen();
    const std::int32_t r = rowOfType(this, rowType);
    // For data rows the first one speaks for all, even where later ones differ.
    return r == -1 ? 1u : contentOf(this)->alignment(r, -1);
}

void WzDbTable::setAlignment(std::uint32_t alignment, std::uint32_t rowTypes)
{
    // Comes before any lookup, so a table without content throws only after this step.
    requireWriteOpen(true, true);
    WzDbTableContent* pContent = contentOf(this);
    forEachRowOfTypes(pContent, rowTypes, [&](std::int32_t r) { pContent->setAlignment(r, -1, alignment); });
}

bool WzDbTable::isBackgroundColorNone(std::uint32_t rowType) const
{
    requireReadOpen();
    const std::int32_t r = rowOfType(this, rowType);
    // An absent row counts as having no background. The test on r must come first, because the
    // content may be null when r is -1.
    return r == -1 || contentOf(this)->backgroundColor(r, -1).colorMethod() == WzCmEntityColor::kNone;
}

void WzDbTable::setBackgroundColorNone(bool none, std::uint32_t rowTypes)
{
    requireWriteOpen(true, true);
    WzDbTableContent* pContent = contentOf(this);
    forEachRowOfTypes(pContent, rowTypes, [&](std::int32_t r) {
        // The content takes a whole colour, so the row's present one is copied, adjusted and
        // stored back.
        WzCmColor c = pContent->backgroundColor(r, -1);
        if (none) c.setColorMethod(WzCmEntityColor::kNone);
        pContent->setBackgroundColor(r, -1, c);
    });
}

WzCmColor WzDbTable::backgroundColor(std::uint32_t rowType) const
{
    requireReadOpen();
    const std::int32_t r = rowOfType(this, rowType);
    return r == -1 ? WzCmColor() : contentOf(this)->backgroundColor(r, -1);
}

void WzDbTable::setBackgroundColor(const WzCmColor& color, std::uint32_t rowTypes)
{
    requireWriteOpen(true, true);
    WzDbTableContent* pContent = contentOf(this);
    forEachRowOfTypes(pContent, rowTypes, [&](std::int32_t r) { pContent->setBackgroundColor(r, -1, color); });
}

WzCmColor WzDbTable::contentColor(std::uint32_t rowType) const
{
    requireReadOpen();
    const std::int32_t r = rowOfType(this, rowType);
    return r == -1 ? WzCmColor() : contentOf(this)->contentColor(r, -1);
}

void WzDbTable::setContentColor(const WzCmColor& color, std::uint32_t rowTypes)
{
    requireWriteOpen(true, true);
    WzDbTableContent* pContent = contentOf(this);
    forEachRowOfTypes(pContent, rowTypes, [&](std::int32_t r) { pContent->setContentColor(r, -1, color); });
}

WzDbObjectId WzDbTable::textStyle(std::uint32_t rowType) const
{
    requireReadOpen();
    const std::int32_t r = rowOfType(this, rowType);
    return r == -1 ? WzDbObjectId() : contentOf(this)->textStyle(r, -1);
}

void WzDbTable::setTextStyle(const WzDbObjectId& id, std::uint32_t rowTypes)
{
    requireWriteOpen(true, true);
    WzDbTableContent* pContent = contentOf(this);
    forEachRowOfTypes(pContent, rowTypes, [&](std::int32_t r) { pContent->setTextStyle(r, -1, id); });
}

double WzDbTable::textHeight(std::uint32_t rowType) const
{
    requireReadOpen();
    const std::int32_t r = rowOfType(this, rowType);
    // 0.0 here means that no such row was found, not a usable height; the table style is not
    // consulted.
    return r == -1 ? 0.0 : contentOf(this)->textHeight(r, -1);
}

void WzDbTable::setTextHeight(double height, std::uint32_t rowTypes)
{
    requireWriteOpen(true, true);
    WzDbTableContent* pContent = contentOf(this);
    forEachRowOfTypes(pContent, rowTypes, [&](std::int32_t r) { pContent->setTextHeight(r, -1, height); });
}

std::int32_t WzDbTable::gridLineWeight(std::uint32_t gridLineType, std::uint32_t rowType) const
{
    requireReadOpen();
    const std::int32_t r = rowOfType(this, rowType);
    // The style gets the caller's rowType unchanged. The temporary smart pointer lasts until the
    // value has been read.
    if (r == -1) return gridStyleOf(this)->gridLineWeight(gridLineType, rowType);
    return contentOf(this)->gridLineWeight(r, -1, gridLineType);
}

void WzDbTable::setGridLineWeight(std::int32_t lineWeight, std::uint32_t gridLineTypes, std::uint32_t rowTypes)
{
    requireWriteOpen(true, true);
    WzDbTableContent* pContent = contentOf(this);
    // The content takes the line types before the weight, the reverse of this method's parameters.
    // Both are integers, so a swap would still compile.
    forEachRowOfTypes(pContent, rowTypes,
                      [&](std::int32_t r) { pContent->setGridLineWeight(r, -1, gridLineTypes, lineWeight); });
}

WzCmColor WzDbTable::gridColor(std::uint32_t gridLineType, std::uint32_t rowType) const
{
    requireReadOpen();
    const std::int32_t r = rowOfType(this, rowType);
    if (r == -1) return gridStyleOf(this)->gridColor(gridLineType, rowType);
    return contentOf(this)->gridColor(r, -1, gridLineType);
}

std::int32_t WzDbTable::gridVisibility(std::uint32_t gridLineType, std::uint32_t rowType) const
{
    requireReadOpen();
    const std::int32_t r = rowOfType(this, rowType);
    if (r == -1) return gridStyleOf(this)->gridVisibility(gridLineType, rowType);
    return contentOf(this)->gridVisibility(r, -1, gridLineType);
}

void WzDbTable::setGridVisibility(std::int32_t visibility, std::uint32_t gridLineTypes, std::uint32_t rowTypes)
{
    requireWriteOpen(true, true);
    WzDbTableContent* pContent = contentOf(this);
    // The same reversed order of two integers applies here as in setGridLineWeight.
    forEachRowOfTypes(pContent, rowTypes,
                      [&](std::int32_t r) { pContent->setGridVisibility(r, -1, gridLineTypes, visibility); });
}

void WzDbTable::setGridColor(const WzCmColor& color, std::uint32_t gridLineTypes, std::uint32_t rowTypes)
{
    requireWriteOpen(true, true);
    WzDbTableContent* pContent = contentOf(this);
    forEachRowOfTypes(pContent, rowTypes,
                      [&](std::int32_t r) { pContent->setGridColor(r, -1, gridLineTypes, color); });
}
