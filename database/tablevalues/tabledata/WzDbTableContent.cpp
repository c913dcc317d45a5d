/*
 * Implements the table content object and the template derived from it, both working on the one
 * data record reached through WzDbLinkedTableDataImpl::of. Cell styles are kept as numeric ids in
 * the row, column and cell records, and the table style is opened for reading on each call to turn
 * ids into names or names into ids. Row heights and column widths are read and set directly in
 * their records. For DXF the base class files its part first, then this class its marker and its
 * own group; the template adds just a marker when writing.
 */
#include "database/tablevalues/tabledata/WzDbTableContent.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/tablevalues/tabledata/WzDbTableTemplate.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbTableContent, WzDbFormattedTableData, AcDbTableContent)
WZ_DB_DEFINE_CREATOR(AcDbTableContent, &WzDbTableContent::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbTableTemplate, WzDbTableContent, AcDbTableTemplate)
WZ_DB_DEFINE_CREATOR(AcDbTableTemplate, &WzDbTableTemplate::pseudoConstructor)

namespace
{
// An id that cannot be opened ends in an exception, so callers use the result without a null test.
// The returned pointer keeps hold of the style after the local one is gone.
WzSmartPtr<WzDbTableStyle> tcOpenStyle(const WzDbObjectId& id)
{
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
    return checkedCast<WzDbTableStyle>(pObject.get());
}
} // namespace

WzDbTableContent::WzDbTableContent(WzDbTableContentImpl* pImpl) noexcept : WzDbFormattedTableData(pImpl) {}

WzSmartPtr<WzDbTableContent> WzDbTableContent::createObject()
{
    // The second type must derive from WzDbLinkedTableDataImpl, because of() reaches the record by
    // an unchecked static_cast.
    return wzCreateObjectWithImpl<WzDbTableContent, WzDbTableContentImpl>();
}

WzRxObjectPtr WzDbTableContent::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzDbObjectId WzDbTableContent::tableStyleId() const
{
    requireReadOpen();
    return WzDbLinkedTableDataImpl::of(this)->m_tableStyleId;
}

void WzDbTableContent::setTableStyleId(const WzDbObjectId& id)
{
    requireWriteOpen(true, true);
    // Only the table style id changes. Style ids already stored in rows, columns and cells stay as
    // they are and are looked up in the new style from now on.
    WzDbLinkedTableDataImpl::of(this)->m_tableStyleId = id;
}

WzString WzDbTableContent::cellStyle(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    // Without a table style there is nothing that could turn an id into a name.
    if (pImpl->m_tableStyleId.isNull()) return WzString();
    const WzSmartPtr<WzDbTableStyle> pStyle = tcOpenStyle(pImpl->m_tableStyleId);
    std::int32_t id = 0;
    // The test for negative rows keeps rowAt from throwing: a row such as -5 counts as having
    // style 0.
    const auto rowStyle = [&](std::int32_t r) {
        const WzLinkedTableRow* pRow = r < 0 ? nullptr : pImpl->rowAt(r);
        return pRow ? pRow->m_cellStyleId : 0;
    };
    if (row == -1 && column == -1)
        id = 0;
    else if (row == -1)
    {
        // As in formatAt, a column counts only if row 0 has a cell for it, even when a column
        // record exists.
        const WzLinkedTableColumn* pColumn =
            column >= 0 && column < pImpl->numColumns() ? pImpl->columnAt(column) : nullptr;
        id = pColumn ? pColumn->m_cellStyleId : 0;
    }
    else if (column == -1)
        id = rowStyle(row);
    else if (const WzLinkedTableCell* pCell = row < -1 || column < -1 ? nullptr : pImpl->cellAt(row, column))
        // A cell without its own style follows its row, never its column.
        id = pCell->m_cellStyleId != 0 ? pCell->m_cellStyleId : rowStyle(row);
    // A cell with id 0 in a row with id 5 is looked up as 5, a cell with id 7 as 7. An address
    // without a record is no error: it arrives here with 0 and gets whatever name the style
    // answers for that id.
    return pStyle->cellStyleName(std::uint32_t(id));
}

// The table style, the name and the address are all settled before requireWriteOpen, so a call
// refused for one of them never gets as far as asking for write access.
void WzDbTableContent::setCellStyle(std::int32_t row, std::int32_t column, const WzString& name)
{
    WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(this);
    if (pImpl->m_tableStyleId.isNull()) throw WzError(eNotApplicable);
    const WzSmartPtr<WzDbTableStyle> pStyle = tcOpenStyle(pImpl->m_tableStyleId);
    std::int32_t id = std::int32_t(pStyle->cellStyleId(name));
    if (row == -1 && column >= 0 && column < pImpl->numColumns())
    {
        WzLinkedTableColumn* pColumn = pImpl->columnAt(column);
        // Can happen when there are fewer column records than cells in row 0, since the test above
        // counts cells.
        if (!pColumn) throw WzError(eInvalidInput);
        requireWriteOpen(true, true);
        pColumn->m_cellStyleId = id;
        return;
    }
    if (column == -1 && row >= 0 && row < pImpl->numRows())
    {
        // Cells with id 0 follow their row, so the row is the last place to find a style and takes
        // the data style instead of 0. Columns and cells keep the 0.
        if (id == 0) id = std::int32_t(pStyle->cellStyleId(WzString(u"_DATA")));
        requireWriteOpen(true, true);
        // Needs no null test, as the row was compared with numRows() above.
        pImpl->rowAt(row)->m_cellStyleId = id;
        return;
    }
    // Negative indexes are sorted out here so that they end in eInvalidInput below; cellAt would
    // throw its own index error for anything under -1.
    WzLinkedTableCell* pCell = row < 0 || column < 0 ? nullptr : pImpl->cellAt(row, column);
    // (-1, -1) and every other address that is no record.
    if (!pCell) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    // A stored 0 makes the cell follow its row again, which is also what an unknown name leads to.
    pCell->m_cellStyleId = id;
}

double WzDbTableContent::rowHeight(std::int32_t row) const
{
    requireReadOpen();
    // Testing for negative rows first makes -5 answer 0.0 like any other missing row, where rowAt
    // alone would throw.
    const WzLinkedTableRow* pRow = row < 0 ? nullptr : WzDbLinkedTableDataImpl::of(this)->rowAt(row);
    return pRow ? pRow->m_height : 0.0;
}

void WzDbTableContent::setRowHeight(std::int32_t row, double height)
{
    requireWriteOpen(true, true);
    // Rows are never added here, and the height is stored as given, without a range check.
    WzLinkedTableRow* pRow = row < 0 ? nullptr : WzDbLinkedTableDataImpl::of(this)->rowAt(row);
    if (!pRow) throw WzError_InvalidIndex();
    pRow->m_height = height;
}

double WzDbTableContent::columnWidth(std::int32_t column) const
{
    requireReadOpen();
    // Goes by the column records alone, so it can answer a width for a column that cellStyle
    // treats as missing because row 0 has no cell there.
    const WzLinkedTableColumn* pColumn = column < 0 ? nullptr : WzDbLinkedTableDataImpl::of(this)->columnAt(column);
    return pColumn ? pColumn->m_width : 0.0;
}

void WzDbTableContent::setColumnWidth(std::int32_t column, double width)
{
    requireWriteOpen(true, true);
    WzLinkedTableColumn* pColumn = column < 0 ? nullptr : WzDbLinkedTableDataImpl::of(this)->columnAt(column);
    if (!pColumn) throw WzError_InvalidIndex();
    pColumn->m_width = width;
}

namespace
{
// What the content's table files: its record.
struct TableContentFiling
{
    // Holds a reference, not a copy: the record must outlive this object, and rows read through it
    // change the record directly.
    explicit TableContentFiling(WzDbLinkedTableDataImpl& table) : t(table) {}
    WzDbLinkedTableDataImpl& t;
    const WzDbObjectImpl* filedObject() const noexcept { return &t; }
};

// The content's data (its reader checks its counts against the data left).
struct TableContentData
{
    // The false asks for the content layer alone, without the formatted data in front of it.
    static void readDwg(WzDbDwgFiler* pFiler, TableContentFiling& r) { r.t.readDwgContentData(pFiler, false); }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableContentFiling& r) { r.t.writeDwgContentData(pFiler, false); }
};

// The rows of WzDbTableContent.fields.def as one visit.
#define WZ_ROWS TableContentRows
// Both macros have to be defined before the include below, which uses them to build
// TableContentRows.
#define WZ_ROWS_TABLE "database/tablevalues/tabledata/WzDbTableContent.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The DWG filing (WzDbFiledClass.h): the rows visit the table data through a
// TableContentFiling; a read that fails leaves what it set.
struct TableContentFiledClass
{
    using Impl = WzDbLinkedTableDataImpl;
    using Rows = TableContentRows;
    static constexpr bool kLeavesFailedRead = true;
    static TableContentFiling filed(WzDbLinkedTableDataImpl* p) { return TableContentFiling(*p); }
};
} // namespace

// Supplies the DWG read and write functions declared in the header; the DXF pair is written out
// below.
WZ_FILED_OBJECT_DWG(WzDbTableContent, WzDbFormattedTableData, TableContentFiledClass)

// The style is the subclass's one group: anything else is left for the
// next subclass.
WzResult WzDbTableContent::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    // Groups arrive in sequence, so the base class must take its own before this class looks for
    // its marker; a failure there is passed on unchanged.
    const WzResult base = WzDbFormattedTableData::readDxfFields(pFiler);
    if (base != eOk) return base;
    // A missing marker is accepted and leaves the table style id as it was.
    if (!pFiler->atSubclassData(WzString(u"AcDbTableContent"))) return eOk;
    // Tested before asking for a group code, so a subclass section with nothing in it is also
    // accepted.
    if (pFiler->atEndOfFile() || pFiler->isAtEndOfData()) return eOk;
    TableContentFiling filing(*WzDbLinkedTableDataImpl::of(this));
    // Asking for the code takes the group from the filer, so one that matches no row is pushed
    // back for the next reader to find.
    if (!wzfields::readDxfGroupRows(pFiler, pFiler->nextGroupCode(), filing, TableContentRows{})) pFiler->pushBackGroup();
    return eOk;
}

void WzDbTableContent::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    // Writing follows the order in which readDxfFields expects things: base class data, marker,
    // then this class's group.
    WzDbFormattedTableData::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbTableContent"));
    const TableContentFiling filing(*WzDbLinkedTableDataImpl::of(this));
    wzfields::writeDxfTable(pFiler, filing, TableContentRows{});
}

// --- the template ------------------------------------------------------------------------

WzDbTableTemplate::WzDbTableTemplate(WzDbTableTemplateImpl* pImpl) noexcept : WzDbTableContent(pImpl) {}

WzSmartPtr<WzDbTableTemplate> WzDbTableTemplate::createObject()
{
    // The template's record type derives from the content's, so the inherited accessors and filing
    // work on it unchanged.
    return wzCreateObjectWithImpl<WzDbTableTemplate, WzDbTableTemplateImpl>();
}

WzRxObjectPtr WzDbTableTemplate::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// The template has no groups of its own to read, so the inherited reading is all there is.
WzResult WzDbTableTemplate::readDxfFields(WzDbDxfFiler* pFiler) { return WzDbTableContent::readDxfFields(pFiler); }

void WzDbTableTemplate::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    // Must come before the marker, or the content's groups would land in the template's section,
    // which stays empty.
    WzDbTableContent::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbTableTemplate"));
}
