// DWG layout of table data: the cell record, the columns, rows and field ids,
// the formatted layer (table format, merged ranges) and the table style of
// the content layer.

#include "database/filing/WzDbFiler.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
// Least bits of the main data stream one entry takes (strings and handles
// may live in streams of their own, so they count nothing here).
constexpr std::uint64_t kLtdColumnBits = 12;   // 4 BL, format kind and flag
constexpr std::uint64_t kLtdRowBits = 14;      // cell count, 3 BL, format, BD
constexpr std::uint64_t kLtdCellBits = 18;     // 6 BL and the format
constexpr std::uint64_t kLtdItemBits = 2;      // the value's data type
constexpr std::uint64_t kLtdContentBits = 6;   // type, count, flag
constexpr std::uint64_t kLtdAttributeBits = 2; // the ordinal
// A BL takes at least 2 bits, since a zero is stored as its two-bit prefix alone, so the four
// corners of a range need at least 8.
constexpr std::uint64_t kLtdRangeBits = 8;     // 4 BL

// A count read from a file: negative, or more entries of at least minBits
// each than the data left holds, is damage (83). Computed in 64 bits.
std::uint32_t ltdCheckedCount(WzDbDwgFiler* pFiler, std::int32_t count, std::uint64_t minBits)
{
    // The sign is tested first because a negative count cast to unsigned would turn huge. Callers
    // read the count before the call, so bitsLeft() covers only what follows it. With 100 bits
    // left and 8 bits per range, 12 ranges pass (96) and 13 throw (104). A count of 0 passes even
    // at the end of the data.
    if (count < 0 || std::uint64_t(count) * minBits > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
    return std::uint32_t(count);
}

void ltdReadItems(WzDbDwgFiler* pFiler, WzCustomDataItemArray& items)
{
    const std::uint32_t count = ltdCheckedCount(pFiler, pFiler->readInt32(), kLtdItemBits);
    // Cleared only after the count has passed, so a bad count throws with the old items still in
    // place.
    items.setLogicalLength(0);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        WzCustomDataItem item;
        item.readDwg(pFiler);
        items.append(item);
    }
}

// Counterpart of ltdReadItems: the count comes first, even when it is 0, because the reader
// expects it.
void ltdWriteItems(WzDbDwgFiler* pFiler, const WzCustomDataItemArray& items)
{
    pFiler->writeInt32(std::int32_t(items.length()));
    for (const WzCustomDataItem& item : items) item.writeDwg(pFiler);
}
} // namespace

// Key before value, the same order as in writeDwg; the two must change together, as nothing in the
// stream marks the fields.
void WzCustomDataItem::readDwg(WzDbDwgFiler* pFiler)
{
    m_key = pFiler->readString();
    m_value.readDwgFields(pFiler);
}

void WzCustomDataItem::writeDwg(WzDbDwgFiler* pFiler) const
{
    pFiler->writeString(m_key);
    m_value.writeDwgFields(pFiler);
}

void WzDbLinkedTableDataImpl::readDwgContentFormat(WzDbDwgFiler* pFiler, WzCellContent& content)
{
    // The flag decides whether a format follows in the stream. With 0 no further bits are read and
    // m_format keeps what it held.
    content.m_hasContentFormat = pFiler->readInt16();
    if (content.m_hasContentFormat != 0) content.m_format.readDwgContentFormat(pFiler);
}

void WzDbLinkedTableDataImpl::writeDwgContentFormat(WzDbDwgFiler* pFiler, const WzCellContent& content)
{
    pFiler->writeInt16(std::int16_t(content.m_hasContentFormat));
    if (content.m_hasContentFormat != 0) content.m_format.writeDwgContentFormat(pFiler);
}

// Fills one cell in stream order. Contents and geometry items are only appended, not cleared, so
// the cell must arrive with both lists empty. A throw from a bad count leaves the cell partly
// filled.
void WzDbLinkedTableDataImpl::readDwgCell(WzDbDwgFiler* pFiler, WzLinkedTableCell& cell)
{
    cell.m_state = pFiler->readInt32();
    cell.m_note = pFiler->readString();
    cell.m_customData = pFiler->readInt32();
    ltdReadItems(pFiler, cell.m_customDataItems);
    cell.m_linkState = pFiler->readInt32();
    // The link id, the two linked counts and the option are in the stream only for a non-zero link
    // state. Reading them for state 0 would take the bits of the content count that comes next.
    if (cell.m_linkState != 0)
    {
        cell.m_dataLinkId = pFiler->readHardPointerId();
        cell.m_linkedRowCount = pFiler->readInt32();
        cell.m_linkedColumnCount = pFiler->readInt32();
        cell.m_linkOption = pFiler->readInt32();
    }
    // This count is not stored in the stream; it is rebuilt here, going up by one for each content
    // of type kField.
    cell.m_fieldContentCount = 0;
    const std::uint32_t contents = ltdCheckedCount(pFiler, pFiler->readInt32(), kLtdContentBits);
    for (std::uint32_t i = 0; i < contents; ++i)
    {
        WzCellContent content;
        content.m_contentType = pFiler->readInt32();
        // The type selects the payload: a value, or one hard pointer for a field or a block. Any
        // other type has no payload, in the writer as well, so reading goes straight on to the
        // attribute count.
        switch (content.m_contentType)
        {
        case WzCellContent::kValue: content.m_value.readDwgFields(pFiler); break;
        case WzCellContent::kField:
            content.m_objectId = pFiler->readHardPointerId();
            ++cell.m_fieldContentCount;
            break;
        case WzCellContent::kBlock: content.m_objectId = pFiler->readHardPointerId(); break;
        default: break;
        }
        const std::uint32_t attributes = ltdCheckedCount(pFiler, pFiler->readInt32(), kLtdAttributeBits);
        for (std::uint32_t a = 0; a < attributes; ++a)
        {
            WzCellAttributeValue value;
            value.m_attributeDefinitionId = pFiler->readSoftPointerId();
            value.m_text = pFiler->readString();
            value.m_ordinal = pFiler->readInt32();
            content.m_attributeValues.append(value);
        }
        readDwgContentFormat(pFiler, content);
        cell.m_contents.append(content);
    }
    cell.m_format.readDwg(pFiler);
    cell.m_cellStyleId = pFiler->readInt32();
    cell.m_hasGeometry = pFiler->readInt32();
    // The geometry block closes the record, so a zero flag ends the cell here. A field added after
    // the geometry would be skipped for cells that have none.
    if (cell.m_hasGeometry == 0) return;
    cell.m_geometryValue91 = pFiler->readInt32();
    cell.m_geometryValue40 = pFiler->readDouble();
    cell.m_geometryValue41 = pFiler->readDouble();
    // The count and its items are not adjacent: the soft pointer id lies between them and has to
    // be read before the loop.
    const std::uint32_t items = ltdCheckedCount(pFiler, pFiler->readInt32(), kWzTableGeometryItemMinBits);
    cell.m_geometryId330 = pFiler->readSoftPointerId();
    for (std::uint32_t i = 0; i < items; ++i)
    {
        WzTableDataGeometryItem item;
        readDwgGeometryItem(pFiler, item);
        cell.m_geometryItems.append(item);
    }
}

// Must write field for field what readDwgCell reads, under the same conditions on link state,
// content type and geometry flag.
void WzDbLinkedTableDataImpl::writeDwgCell(WzDbDwgFiler* pFiler, const WzLinkedTableCell& cell) const
{
    pFiler->writeInt32(cell.m_state);
    pFiler->writeString(cell.m_note);
    pFiler->writeInt32(cell.m_customData);
    ltdWriteItems(pFiler, cell.m_customDataItems);
    pFiler->writeInt32(cell.m_linkState);
    if (cell.m_linkState != 0)
    {
        pFiler->writeHardPointerId(cell.m_dataLinkId);
        pFiler->writeInt32(cell.m_linkedRowCount);
        pFiler->writeInt32(cell.m_linkedColumnCount);
        pFiler->writeInt32(cell.m_linkOption);
    }
    pFiler->writeInt32(std::int32_t(cell.m_contents.length()));
    for (const WzCellContent& content : cell.m_contents)
    {
        pFiler->writeInt32(content.m_contentType);
        if (content.m_contentType == WzCellContent::kValue)
            content.m_value.writeDwgFields(pFiler);
        else if (content.m_contentType == WzCellContent::kField || content.m_contentType == WzCellContent::kBlock)
            pFiler->writeHardPointerId(content.m_objectId);
        pFiler->writeInt32(std::int32_t(content.m_attributeValues.length()));
        // Runs by index because the position is what gets written: attributes with stored ordinals
        // 5 and 9 go out as 1 and 2, and read back as 1 and 2.
        for (std::uint32_t a = 0; a < content.m_attributeValues.length(); ++a)
        {
            const WzCellAttributeValue& value = content.m_attributeValues[a];
            pFiler->writeSoftPointerId(value.m_attributeDefinitionId);
            pFiler->writeString(value.m_text);
            // Positions, not the stored ordinals.
            pFiler->writeInt32(std::int32_t(a + 1));
        }
        writeDwgContentFormat(pFiler, content);
    }
    cell.m_format.writeDwg(pFiler);
    pFiler->writeInt32(cell.m_cellStyleId);
    pFiler->writeInt32(cell.m_hasGeometry);
    if (cell.m_hasGeometry == 0) return;
    pFiler->writeInt32(cell.m_geometryValue91);
    pFiler->writeDouble(cell.m_geometryValue40);
    pFiler->writeDouble(cell.m_geometryValue41);
    pFiler->writeInt32(std::int32_t(cell.m_geometryItems.length()));
    pFiler->writeSoftPointerId(cell.m_geometryId330);
    for (const WzTableDataGeometryItem& item : cell.m_geometryItems) writeDwgGeometryItem(pFiler, item);
}

// Reads columns, then rows with their cells, then field ids. The flag must equal the one used for
// writing, since nothing in the stream tells whether the name and description are there. Each list
// is emptied only once its own count is accepted, so a throw midway can leave new columns beside
// old rows.
void WzDbLinkedTableDataImpl::readDwgData(WzDbDwgFiler* pFiler, bool withLinkedDataStrings)
{
    if (withLinkedDataStrings)
    {
        m_name = pFiler->readString();
        m_description = pFiler->readString();
    }
    // Records grow as they are read, so that a count the data cannot hold
    // sizes nothing.
    const std::uint32_t columns = ltdCheckedCount(pFiler, pFiler->readInt32(), kLtdColumnBits);
    m_columns.setLogicalLength(0);
    for (std::uint32_t c = 0; c < columns; ++c)
    {
        WzLinkedTableColumn column;
        column.m_name = pFiler->readString();
        column.m_customData = pFiler->readInt32();
        ltdReadItems(pFiler, column.m_customDataItems);
        column.m_format.readDwg(pFiler);
        column.m_cellStyleId = pFiler->readInt32();
        column.m_width = pFiler->readDouble();
        m_columns.append(column);
    }
    const std::uint32_t rows = ltdCheckedCount(pFiler, pFiler->readInt32(), kLtdRowBits);
    m_rows.setLogicalLength(0);
    for (std::uint32_t r = 0; r < rows; ++r)
    {
        // Each row has its own cell count, checked before the row is appended, so a bad count adds
        // no row.
        const std::uint32_t cells = ltdCheckedCount(pFiler, pFiler->readInt32(), kLtdCellBits);
        // append() gives the index of the new row, which is then filled in place. The reference
        // holds for the whole pass because m_rows does not grow again until the next one.
        WzLinkedTableRow& row = m_rows[m_rows.append()];
        for (std::uint32_t c = 0; c < cells; ++c) readDwgCell(pFiler, row.m_cells[row.m_cells.append()]);
        row.m_customData = pFiler->readInt32();
        ltdReadItems(pFiler, row.m_customDataItems);
        row.m_format.readDwg(pFiler);
        row.m_cellStyleId = pFiler->readInt32();
        row.m_height = pFiler->readDouble();
    }
    // Handles count nothing in the main stream, so their least size would be 0 and a check against
    // bitsLeft() could reject only negative counts. That is the test made here directly.
    const std::int32_t fieldCount = pFiler->readInt32();
    if (fieldCount < 0) throw WzError_DwgObjectImproperlyRead();
    m_fieldIds.setLogicalLength(0);
    for (std::int32_t i = 0; i < fieldCount; ++i) m_fieldIds.append(pFiler->readHardOwnershipId());
    // The cell counts of the rows are not compared with each other or with the column count above,
    // so this step has to wait until all of them are in.
    makeRectangularAfterRead(pFiler);
}

// Not const, because the field ids are collected again on the way.
void WzDbLinkedTableDataImpl::writeDwgData(WzDbDwgFiler* pFiler, bool withLinkedDataStrings)
{
    if (withLinkedDataStrings)
    {
        pFiler->writeString(m_name);
        pFiler->writeString(m_description);
    }
    pFiler->writeInt32(std::int32_t(m_columns.length()));
    for (const WzLinkedTableColumn& column : m_columns)
    {
        pFiler->writeString(column.m_name);
        pFiler->writeInt32(column.m_customData);
        ltdWriteItems(pFiler, column.m_customDataItems);
        column.m_format.writeDwg(pFiler);
        pFiler->writeInt32(column.m_cellStyleId);
        pFiler->writeDouble(column.m_width);
    }
    // The width applies to all rows: with a width of 3, a row of 5 cells files its first 3 and a
    // row of 2 throws. By the time of such a throw the columns and earlier rows are already
    // written.
    const std::uint32_t width = std::uint32_t(numColumns());
    pFiler->writeInt32(std::int32_t(m_rows.length()));
    for (const WzLinkedTableRow& row : m_rows)
    {
        // Every row files the width of row 0; a shorter row cannot.
        if (row.m_cells.length() < width) throw WzError_InvalidIndex();
        pFiler->writeInt32(std::int32_t(width));
        for (std::uint32_t c = 0; c < width; ++c) writeDwgCell(pFiler, row.m_cells[c]);
        pFiler->writeInt32(row.m_customData);
        ltdWriteItems(pFiler, row.m_customDataItems);
        row.m_format.writeDwg(pFiler);
        pFiler->writeInt32(row.m_cellStyleId);
        pFiler->writeDouble(row.m_height);
    }
    // Has to run before the count is taken from m_fieldIds below.
    collectFieldIds();
    const WzDbFiler::Kind kind = pFiler->kind();
    // Ids go out in three cases: to a file later than AC1024, when the strings are left out, and
    // for either kind of cloning. So an AC1024 file written with strings gets none, while the same
    // data without strings gets its ids.
    const bool withIds = (pFiler->fileVersion() > dwgCode(WzDwgVersion::AC1024) && kind == WzDbFiler::FileFiler) ||
                         !withLinkedDataStrings || kind == WzDbFiler::DeepCloneFiler ||
                         kind == WzDbFiler::WblockCloneFiler;
    const std::uint32_t count = withIds ? m_fieldIds.length() : 0;
    // Written even when the ids are held back: the reader always expects a count, and 0 makes it
    // read no ids.
    pFiler->writeInt32(std::int32_t(count));
    for (std::uint32_t i = 0; i < count; ++i) pFiler->writeHardOwnershipId(m_fieldIds[i]);
}

// The linked data, when included, comes first and always with its strings. Without it, columns,
// rows and field ids stay as they are and only the table format and merged ranges are replaced.
void WzDbLinkedTableDataImpl::readFormattedDwgData(WzDbDwgFiler* pFiler, bool withLinkedData)
{
    if (withLinkedData) readDwgData(pFiler, true);
    m_tableFormat.readDwg(pFiler);
    const std::uint32_t count = ltdCheckedCount(pFiler, pFiler->readInt32(), kLtdRangeBits);
    m_mergedRanges.setLogicalLength(0);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        WzCellRange range;
        range.m_minRow = pFiler->readInt32();
        range.m_minColumn = pFiler->readInt32();
        range.m_maxRow = pFiler->readInt32();
        range.m_maxColumn = pFiler->readInt32();
        m_mergedRanges.append(range);
    }
}

void WzDbLinkedTableDataImpl::writeFormattedDwgData(WzDbDwgFiler* pFiler, bool withLinkedData)
{
    if (withLinkedData) writeDwgData(pFiler, true);
    m_tableFormat.writeDwg(pFiler);
    pFiler->writeInt32(std::int32_t(m_mergedRanges.length()));
    for (const WzCellRange& range : m_mergedRanges)
    {
        // Corner order is minimum row, minimum column, maximum row, maximum column, matching
        // readFormattedDwgData. A swap on one side alone would still read without error but give
        // wrong ranges.
        pFiler->writeInt32(range.m_minRow);
        pFiler->writeInt32(range.m_minColumn);
        pFiler->writeInt32(range.m_maxRow);
        pFiler->writeInt32(range.m_maxColumn);
    }
}

// Outermost of three nested layers: content calls formatted, which calls linked data. With the
// flag off, only the table style id is read.
void WzDbLinkedTableDataImpl::readDwgContentData(WzDbDwgFiler* pFiler, bool withFormattedData)
{
    if (withFormattedData) readFormattedDwgData(pFiler, true);
    m_tableStyleId = pFiler->readHardPointerId();
}

void WzDbLinkedTableDataImpl::writeDwgContentData(WzDbDwgFiler* pFiler, bool withFormattedData)
{
    if (withFormattedData) writeFormattedDwgData(pFiler, true);
    // The style id comes last, after all inner layers, where readDwgContentData looks for it.
    pFiler->writeHardPointerId(m_tableStyleId);
}
