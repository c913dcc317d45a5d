// DXF blocks of table data. Every column, row and cell carries three blocks
// (linked, formatted and table), whatever the object's class. Counts the
// file announces bound the markers that follow; records grow as markers come,
// so a count sizes nothing.

#include "database/filing/WzDbFiler.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
// Reads and writes the data and formatted sections of a table as DXF groups. The read methods loop
// over group codes and hand a COLUMN, ROW or CELL marker to a nested reader, which consumes that
// record's own groups before the outer loop goes on. Nesting matters because the same codes mean
// different things at different depths: 90 is a column count in the table, a cell count in a row
// and a style id in a table block. The writers emit counts before the entries and end a record
// with its table block, the order the readers depend on.
bool ltdAtEnd(WzDbDxfFiler* pFiler) { return pFiler->atEndOfFile() || pFiler->isAtEndOfData(); }

bool ltdIs(const WzString& text, const char16_t* expected) { return text == WzString(expected); }

// The next index of a list the file announced `announced` entries for: 28
// when the file gives more.
std::uint32_t ltdNextIndex(std::uint32_t& next, std::int64_t announced)
{
    // With 2 announced, the first two calls give 0 and 1 and the third throws, since 2 >= 2. The
    // comparison is in 64 bits, so the unsigned index and the signed count compare by value.
    if (std::int64_t(next) >= announced) throw WzError_InvalidIndex();
    return next++;
}

// Announced counts: a negative one announces nothing.
std::int64_t ltdAnnounced(WzDbDxfFiler* pFiler)
{
    // A count of -1 becomes 0, so the list is emptied by the shrink that follows and the first
    // marker for it throws instead of being measured against a negative bound.
    const std::int32_t n = pFiler->readInt32();
    return n < 0 ? 0 : n;
}

// Truncates to what the count announces; entries beyond what is there are
// added by the markers that fill them.
template <class T> void ltdShrinkTo(WzArray<T>& list, std::int64_t announced)
{
    // Only ever shortens: five entries with 3 announced become three, while two entries with 3
    // announced stay two. The cast to 32 bits loses nothing, because the announced count is below
    // the list's own length here and is never negative.
    if (std::int64_t(list.length()) > announced) list.setLogicalLength(std::uint32_t(announced));
}

// Grows the list just far enough to hold the index and returns that entry. An entry that already
// exists is returned as it stands, so a re-read overwrites only the members its groups name.
// Callers bound the index first where a count applies; index 3 in a list of one would append three
// entries.
template <class T> T& ltdSlot(WzArray<T>& list, std::uint32_t index)
{
    while (list.length() <= index) list.append();
    return list[index];
}

// Reads up to the 309 group with `endTag` (or the end of the subclass data);
// `group` takes every other group and answers whether it read its value.
template <class F> void ltdBlock(WzDbDxfFiler* pFiler, const char16_t* endTag, F&& group)
{
    // Running out of data before the end tag is not an error: the loop stops and the record keeps
    // what was read so far.
    while (!ltdAtEnd(pFiler))
    {
        const int code = pFiler->nextGroupCode();
        if (code == 309)
        {
            // A 309 with another text is skipped and the block continues, so a nested block's
            // leftover end tag cannot close the outer one.
            if (ltdIs(pFiler->readStringValue(), endTag)) return;
            continue;
        }
        group(code);
    }
}

// Steps through a record's groups to the begin tags (group 1) of its
// blocks: `tagged` reads the block a tag begins and answers true when the
// record ends with it; `other` takes every other group.
template <class F, class G> void ltdBeginTags(WzDbDxfFiler* pFiler, F&& tagged, G&& other)
{
    // The record ends when `tagged` answers true or the data ends. After an unknown tag the loop
    // simply goes on, and the groups inside that unknown block arrive at `other` one by one.
    while (!ltdAtEnd(pFiler))
    {
        const int code = pFiler->nextGroupCode();
        if (code != 1)
        {
            other(code);
            continue;
        }
        if (tagged(pFiler->readStringValue())) return;
    }
}

// Passed for cells and columns, where groups standing between the blocks carry nothing that is
// kept.
void ltdNoOtherGroup(int) {}

// The begin group a reader needs next: another code is pushed back, a 1
// with another text is consumed; false for both.
bool ltdEnter(WzDbDxfFiler* pFiler, const char16_t* beginTag)
{
    if (ltdAtEnd(pFiler)) return false;
    if (pFiler->nextGroupCode() != 1)
    {
        // The group belongs to whoever loops outside, so it is put back and that loop meets it
        // again as its next group.
        pFiler->pushBackGroup();
        return false;
    }
    return ltdIs(pFiler->readStringValue(), beginTag);
}

// Called right after a format marker has been read. When the begin tag does not follow, the format
// keeps the values it had.
void ltdReadTableFormatBlock(WzDbDxfFiler* pFiler, WzTableFormat& format)
{
    // The format reader starts after its begin group.
    if (ltdEnter(pFiler, u"TABLEFORMAT_BEGIN")) format.readDxfTableFormat(pFiler);
}

// Reads one content after its 302 marker: the content block with type, value or object id and
// attribute texts, then the formatted block, which ends the record by answering true. Without a
// formatted block, the reader runs on to the end of the data.
void ltdReadContent(WzDbDxfFiler* pFiler, WzCellContent& content)
{
    const auto other = [&](int code) {
        if (code != 300 || !ltdIs(pFiler->readStringValue(), u"VALUE")) return;
        // A value outside the content block is read and dropped.
        WzTableCellValue dropped;
        dropped.readDxfFields(pFiler);
    };
    ltdBeginTags(pFiler, [&](const WzString& tag) {
        if (ltdIs(tag, u"CELLCONTENT_BEGIN"))
        {
            // Until a 91 arrives, the bound is the number of texts already held. For the fresh
            // content a cell reader passes in that is 0, so a text group before the count throws.
            std::int64_t announced = content.m_attributeValues.length();
            std::uint32_t current = 0;
            ltdBlock(pFiler, u"CELLCONTENT_END", [&](int c) {
                switch (c)
                {
                case 90: content.m_contentType = pFiler->readInt32(); break;
                case 91:
                    announced = ltdAnnounced(pFiler);
                    ltdShrinkTo(content.m_attributeValues, announced);
                    break;
                case 300:
                    if (ltdIs(pFiler->readStringValue(), u"VALUE")) content.m_value.readDxfFields(pFiler);
                    break;
                case 340: content.m_objectId = pFiler->readObjectId(); break;
                case 330:
                case 301:
                case 92:
                {
                    // The groups 330, 301 and 92 all fill the entry at `current`, and the bound is
                    // checked for each of them. With 91 giving 1, the first 330, 301 and 92 fill
                    // entry 0, and a further 330 throws because 1 >= 1.
                    if (std::int64_t(current) >= announced) throw WzError_InvalidIndex();
                    WzCellAttributeValue& value = ltdSlot(content.m_attributeValues, current);
                    if (c == 330)
                        value.m_attributeDefinitionId = pFiler->readObjectId();
                    else if (c == 301)
                        value.m_text = pFiler->readStringValue();
                    else
                    {
                        value.m_ordinal = pFiler->readInt32();
                        // The ordinal closes an attribute entry, so it must come last of the
                        // three; an id or text after it goes to the next entry.
                        ++current;
                    }
                    break;
                }
                default: break;
                }
            });
        }
        else if (ltdIs(tag, u"FORMATTEDCELLCONTENT_BEGIN"))
        {
            ltdBlock(pFiler, u"FORMATTEDCELLCONTENT_END", [&](int c) {
                // Flag and format are read independently: a format marker is honoured whatever the
                // flag says, and a set flag without a marker leaves the format as it was.
                if (c == 170)
                    content.m_hasContentFormat = pFiler->readInt16();
                else if (c == 300 && ltdIs(pFiler->readStringValue(), u"CONTENTFORMAT"))
                    content.m_format.readDxfContentFormat(pFiler);
            });
            return true;
        }
        return false;
    }, other);
}

// Reads one cell after its CELL marker. The linked and the formatted block let the scan go on; the
// table block ends the cell, and the row's loop then takes the next group.
void ltdReadCell(WzDbDxfFiler* pFiler, WzLinkedTableCell& cell)
{
    ltdBeginTags(pFiler, [&](const WzString& tag) {
        if (ltdIs(tag, u"LINKEDTABLEDATACELL_BEGIN"))
        {
            ltdBlock(pFiler, u"LINKEDTABLEDATACELL_END", [&](int c) {
                switch (c)
                {
                case 90: cell.m_state = pFiler->readInt32(); break;
                case 91: cell.m_customData = pFiler->readInt32(); break;
                case 92:
                {
                    const std::int32_t state = pFiler->readInt32();
                    // The file's 1 stands for an anchor and is mapped to the constant used in
                    // memory; other states pass unchanged. ltdWriteCell does the reverse.
                    cell.m_linkState = state == 1 ? WzLinkedTableCell::kLinkAnchor : state;
                    break;
                }
                case 93: cell.m_linkedRowCount = pFiler->readInt32(); break;
                case 94: cell.m_linkedColumnCount = pFiler->readInt32(); break;
                case 96: cell.m_linkOption = pFiler->readInt32(); break;
                case 300: cell.m_note = pFiler->readStringValue(); break;
                case 301:
                    if (ltdIs(pFiler->readStringValue(), u"CUSTOMDATA"))
                        WzDbLinkedTableDataImpl::readDataMapBlock(pFiler, cell.m_customDataItems);
                    break;
                case 302:
                    if (ltdIs(pFiler->readStringValue(), u"CONTENT"))
                    {
                        // The contents are the CONTENT markers, whatever 95 says.
                        WzCellContent content;
                        // The content is filled completely before it is appended, so an exception
                        // inside it leaves no half-read entry in the cell.
                        ltdReadContent(pFiler, content);
                        cell.m_contents.append(content);
                    }
                    break;
                case 340: cell.m_dataLinkId = pFiler->readObjectId(); break;
                default: break;
                }
            });
        }
        else if (ltdIs(tag, u"FORMATTEDTABLEDATACELL_BEGIN"))
        {
            ltdBlock(pFiler, u"FORMATTEDTABLEDATACELL_END", [&](int c) {
                if (c == 300 && ltdIs(pFiler->readStringValue(), u"CELLTABLEFORMAT"))
                    ltdReadTableFormatBlock(pFiler, cell.m_format);
            });
        }
        else if (ltdIs(tag, u"TABLECELL_BEGIN"))
        {
            // Starts anew for each table block. Two 91 groups holding 1 and 5 give m_hasGeometry 1
            // and m_geometryValue91 5; a third 91 would be taken as the flag again.
            bool nextIsFlag = true;
            ltdBlock(pFiler, u"TABLECELL_END", [&](int c) {
                switch (c)
                {
                case 40: cell.m_geometryValue40 = pFiler->readDouble(); break;
                case 41: cell.m_geometryValue41 = pFiler->readDouble(); break;
                case 90: cell.m_cellStyleId = pFiler->readInt32(); break;
                case 92: cell.m_geometryCount92 = pFiler->readInt32(); break;
                case 330: cell.m_geometryId330 = pFiler->readObjectId(); break;
                case 91:
                    // The first 91 is the flag, the second the geometry integer.
                    (nextIsFlag ? cell.m_hasGeometry : cell.m_geometryValue91) = pFiler->readInt32();
                    nextIsFlag = !nextIsFlag;
                    break;
                default: break;
                }
            });
            return true;
        }
        return false;
    }, ltdNoOtherGroup);
}

// Reads one column after its COLUMN marker: name, custom data and items from the linked block, the
// table format from the formatted block, style id and width from the table block, which ends the
// column.
void ltdReadColumn(WzDbDxfFiler* pFiler, WzLinkedTableColumn& column)
{
    ltdBeginTags(pFiler, [&](const WzString& tag) {
        if (ltdIs(tag, u"LINKEDTABLEDATACOLUMN_BEGIN"))
        {
            ltdBlock(pFiler, u"LINKEDTABLEDATACOLUMN_END", [&](int c) {
                if (c == 91)
                    column.m_customData = pFiler->readInt32();
                else if (c == 300)
                    column.m_name = pFiler->readStringValue();
                else if (c == 301 && ltdIs(pFiler->readStringValue(), u"CUSTOMDATA"))
                    WzDbLinkedTableDataImpl::readDataMapBlock(pFiler, column.m_customDataItems);
            });
        }
        else if (ltdIs(tag, u"FORMATTEDTABLEDATACOLUMN_BEGIN"))
        {
            if (ltdAtEnd(pFiler)) return true;
            if (pFiler->nextGroupCode() != 300)
            {
                pFiler->pushBackGroup();
                return true;
            }
            if (!ltdIs(pFiler->readStringValue(), u"COLUMNTABLEFORMAT")) return true;
            ltdBlock(pFiler, u"FORMATTEDTABLEDATACOLUMN_END", [&](int c) {
                // The block loop has already taken the code of the begin group, so its text is
                // compared here directly. ltdReadTableFormatBlock would take another group first
                // and miss the tag.
                if (c == 1 && ltdIs(pFiler->readStringValue(), u"TABLEFORMAT_BEGIN"))
                    column.m_format.readDxfTableFormat(pFiler);
            });
        }
        else if (ltdIs(tag, u"TABLECOLUMN_BEGIN"))
        {
            ltdBlock(pFiler, u"TABLECOLUMN_END", [&](int c) {
                if (c == 40)
                    column.m_width = pFiler->readDouble();
                else if (c == 90)
                    column.m_cellStyleId = pFiler->readInt32();
            });
            return true;
        }
        return false;
    }, ltdNoOtherGroup);
}

// Reads one row after its ROW marker. A row that does not open with its linked begin tag is left
// untouched, and the groups after it fall to the table's loop.
void ltdReadRow(WzDbDxfFiler* pFiler, WzLinkedTableRow& row)
{
    if (!ltdEnter(pFiler, u"LINKEDTABLEDATAROW_BEGIN")) return;
    // The bound starts at the cells the row already holds, so without a 90 a read may refill those
    // cells but add none; in a newly added row the first cell would then throw.
    std::int64_t announced = row.m_cells.length();
    std::uint32_t next = 0;
    // ltdEnter has consumed the linked begin tag, so that block's groups arrive here rather than
    // through ltdBlock. The formatted and table blocks swallow their own groups, which keeps the
    // table block's 90, a style id, from being taken for a cell count.
    const auto other = [&](int code) {
        switch (code)
        {
        case 90:
            announced = ltdAnnounced(pFiler);
            ltdShrinkTo(row.m_cells, announced);
            break;
        case 91: row.m_customData = pFiler->readInt32(); break;
        case 300:
            // The index is claimed before the cell is read, so a cell beyond the count throws
            // before anything is added. With 90 giving 2, a third CELL marker fails.
            if (ltdIs(pFiler->readStringValue(), u"CELL"))
                ltdReadCell(pFiler, ltdSlot(row.m_cells, ltdNextIndex(next, announced)));
            break;
        case 301:
            if (ltdIs(pFiler->readStringValue(), u"CUSTOMDATA"))
                WzDbLinkedTableDataImpl::readDataMapBlock(pFiler, row.m_customDataItems);
            break;
        default: break;  // 309 "LINKEDTABLEDATAROW_END" among them
        }
    };
    ltdBeginTags(pFiler, [&](const WzString& tag) {
        if (ltdIs(tag, u"FORMATTEDTABLEDATAROW_BEGIN"))
        {
            ltdBlock(pFiler, u"FORMATTEDTABLEDATAROW_END", [&](int c) {
                if (c == 300 && ltdIs(pFiler->readStringValue(), u"ROWTABLEFORMAT"))
                    ltdReadTableFormatBlock(pFiler, row.m_format);
            });
        }
        else if (ltdIs(tag, u"TABLEROW_BEGIN"))
        {
            ltdBlock(pFiler, u"TABLEROW_END", [&](int c) {
                if (c == 40)
                    row.m_height = pFiler->readDouble();
                else if (c == 90)
                    row.m_cellStyleId = pFiler->readInt32();
            });
            return true;
        }
        return false;
    }, other);
}

// Writes only the marker. The readers look for TABLEFORMAT_BEGIN directly after it, so
// writeDxfTableFormat has to supply that tag itself.
void ltdWriteTableFormatBlock(WzDbDxfFiler* pFiler, const char16_t* marker, const WzTableFormat& format)
{
    pFiler->writeString(300, WzString(marker));
    format.writeDxfTableFormat(pFiler);
}

// Writes one cell after its marker. The table block must stay last, because the reader stops at
// its end and would leave later blocks to the row.
void ltdWriteCell(WzDbDxfFiler* pFiler, const WzLinkedTableCell& cell)
{
    pFiler->writeString(1, WzString(u"LINKEDTABLEDATACELL_BEGIN"));
    pFiler->writeInt32(90, cell.m_state);
    pFiler->writeString(300, cell.m_note);
    pFiler->writeInt32(91, cell.m_customData);
    pFiler->writeString(301, WzString(u"CUSTOMDATA"));
    WzDbLinkedTableDataImpl::writeDataMapBlock(pFiler, cell.m_customDataItems);
    // An anchor is filed as 1, which the reader turns back into kLinkAnchor.
    pFiler->writeInt32(92, cell.m_linkState == WzLinkedTableCell::kLinkAnchor ? 1 : cell.m_linkState);
    // Link id, extents and option are filed only for a linked cell; for state 0 the reader meets
    // none of these groups and leaves those members alone.
    if (cell.m_linkState != 0)
    {
        pFiler->writeObjectId(340, cell.m_dataLinkId);
        pFiler->writeInt32(93, cell.m_linkedRowCount);
        pFiler->writeInt32(94, cell.m_linkedColumnCount);
        pFiler->writeInt32(96, cell.m_linkOption);
    }
    // The reader has no case for 95 and goes by the CONTENT markers, but the number must still
    // match the records that follow.
    pFiler->writeInt32(95, std::int32_t(cell.m_contents.length()));
    for (const WzCellContent& content : cell.m_contents)
    {
        pFiler->writeString(302, WzString(u"CONTENT"));
        pFiler->writeString(1, WzString(u"CELLCONTENT_BEGIN"));
        pFiler->writeInt32(90, content.m_contentType);
        // The type decides the payload: a value under its VALUE marker, an object id for a field
        // or block, and nothing for another type.
        if (content.m_contentType == WzCellContent::kValue)
        {
            pFiler->writeString(300, WzString(u"VALUE"));
            content.m_value.writeDxfFields(pFiler);
        }
        else if (content.m_contentType == WzCellContent::kField || content.m_contentType == WzCellContent::kBlock)
            pFiler->writeObjectId(340, content.m_objectId);
        // The count has to precede the texts, since the reader refuses a text beyond what has been
        // announced.
        pFiler->writeInt32(91, std::int32_t(content.m_attributeValues.length()));
        for (std::uint32_t a = 0; a < content.m_attributeValues.length(); ++a)
        {
            pFiler->writeObjectId(330, content.m_attributeValues[a].m_attributeDefinitionId);
            pFiler->writeString(301, content.m_attributeValues[a].m_text);
            // Files the position counted from 1, not the stored m_ordinal: the second text gets 2
            // even if it holds another number. It comes last because it makes the reader move to
            // the next text.
            pFiler->writeInt32(92, std::int32_t(a + 1));
        }
        pFiler->writeString(309, WzString(u"CELLCONTENT_END"));
        pFiler->writeString(1, WzString(u"FORMATTEDCELLCONTENT_BEGIN"));
        pFiler->writeInt16(170, std::int16_t(content.m_hasContentFormat));
        if (content.m_hasContentFormat != 0) content.m_format.writeDxfContentFormat(pFiler);
        pFiler->writeString(309, WzString(u"FORMATTEDCELLCONTENT_END"));
    }
    pFiler->writeString(309, WzString(u"LINKEDTABLEDATACELL_END"));
    pFiler->writeString(1, WzString(u"FORMATTEDTABLEDATACELL_BEGIN"));
    ltdWriteTableFormatBlock(pFiler, u"CELLTABLEFORMAT", cell.m_format);
    pFiler->writeString(309, WzString(u"FORMATTEDTABLEDATACELL_END"));
    pFiler->writeString(1, WzString(u"TABLECELL_BEGIN"));
    pFiler->writeInt32(90, cell.m_cellStyleId);
    // Flag and geometry integer share code 91 and are told apart by order alone, so the flag goes
    // first and no other 91 may come between them.
    pFiler->writeInt32(91, cell.m_hasGeometry);
    if (cell.m_hasGeometry != 0)
    {
        pFiler->writeInt32(91, cell.m_geometryValue91);
        pFiler->writeDouble(40, cell.m_geometryValue40);
        pFiler->writeDouble(41, cell.m_geometryValue41);
        pFiler->writeObjectId(330, cell.m_geometryId330);
        pFiler->writeInt32(92, cell.m_geometryCount92);
    }
    pFiler->writeString(309, WzString(u"TABLECELL_END"));
}
} // namespace

// Reads the items of a column, row or cell, called after the CUSTOMDATA marker. If no
// DATAMAP_BEGIN follows, the items stay as they are.
void WzDbLinkedTableDataImpl::readDataMapBlock(WzDbDxfFiler* pFiler, WzCustomDataItemArray& items)
{
    if (!ltdEnter(pFiler, u"DATAMAP_BEGIN")) return;
    std::int64_t announced = items.length();
    std::uint32_t current = 0;
    ltdBlock(pFiler, u"DATAMAP_END", [&](int c) {
        if (c == 90)
        {
            announced = ltdAnnounced(pFiler);
            ltdShrinkTo(items, announced);
        }
        else if (c == 300)
        {
            // Key and value of an item go to the same entry, and only the value advances. With 90
            // giving 1, a key and a value fill entry 0 and another key throws; two keys without a
            // value between them leave the second key in that entry.
            if (std::int64_t(current) >= announced) throw WzError_InvalidIndex();
            ltdSlot(items, current).m_key = pFiler->readStringValue();
        }
        else if (c == 301 && ltdIs(pFiler->readStringValue(), u"DATAMAP_VALUE"))
        {
            if (std::int64_t(current) >= announced) throw WzError_InvalidIndex();
            ltdSlot(items, current).m_value.readDxfFields(pFiler);
            ++current;
        }
    });
}

// Writes the block readDataMapBlock expects, with the key ahead of the value marker because the
// value ends the item.
void WzDbLinkedTableDataImpl::writeDataMapBlock(WzDbDxfFiler* pFiler, const WzCustomDataItemArray& items)
{
    pFiler->writeString(1, WzString(u"DATAMAP_BEGIN"));
    pFiler->writeInt32(90, std::int32_t(items.length()));
    for (const WzCustomDataItem& item : items)
    {
        pFiler->writeString(300, item.m_key);
        pFiler->writeString(301, WzString(u"DATAMAP_VALUE"));
        item.m_value.writeDxfFields(pFiler);
    }
    pFiler->writeString(309, WzString(u"DATAMAP_END"));
}

// Reads the data section to its end. Columns (90, 300), rows (91, 301) and field ids (92, 360)
// keep separate bounds and indexes, so the three lists may come in any order as long as each count
// precedes its entries.
void WzDbLinkedTableDataImpl::readDxfData(WzDbDxfFiler* pFiler)
{
    // A section that leaves out a count can refill the entries already present but cannot add to
    // them.
    std::int64_t columnsAnnounced = m_columns.length();
    std::int64_t rowsAnnounced = m_rows.length();
    std::int64_t idsAnnounced = m_fieldIds.length();
    std::uint32_t nextColumn = 0, nextRow = 0, nextId = 0;
    while (!ltdAtEnd(pFiler))
    {
        switch (pFiler->nextGroupCode())
        {
        case 90:
            columnsAnnounced = ltdAnnounced(pFiler);
            // Cuts surplus columns from earlier contents; missing ones are added one at a time by
            // their markers, so a huge count reserves no memory.
            ltdShrinkTo(m_columns, columnsAnnounced);
            break;
        case 91:
            rowsAnnounced = ltdAnnounced(pFiler);
            ltdShrinkTo(m_rows, rowsAnnounced);
            break;
        case 92:
            idsAnnounced = ltdAnnounced(pFiler);
            ltdShrinkTo(m_fieldIds, idsAnnounced);
            break;
        case 300:
            if (ltdIs(pFiler->readStringValue(), u"COLUMN"))
                ltdReadColumn(pFiler, ltdSlot(m_columns, ltdNextIndex(nextColumn, columnsAnnounced)));
            break;
        case 301:
            if (ltdIs(pFiler->readStringValue(), u"ROW"))
                ltdReadRow(pFiler, ltdSlot(m_rows, ltdNextIndex(nextRow, rowsAnnounced)));
            break;
        case 360: ltdSlot(m_fieldIds, ltdNextIndex(nextId, idsAnnounced)) = pFiler->readObjectId(); break;
        default: break;
        }
    }
    // Rows can arrive with different numbers of cells and are evened out only once all are read.
    // An exception in the loop skips this step.
    makeRectangularAfterRead(pFiler);
}

// Writes columns, rows and field ids, each list behind its count. It is not const because the
// field ids are gathered again on the way.
void WzDbLinkedTableDataImpl::writeDxfData(WzDbDxfFiler* pFiler)
{
    pFiler->writeInt32(90, std::int32_t(m_columns.length()));
    for (const WzLinkedTableColumn& column : m_columns)
    {
        pFiler->writeString(300, WzString(u"COLUMN"));
        pFiler->writeString(1, WzString(u"LINKEDTABLEDATACOLUMN_BEGIN"));
        pFiler->writeString(300, column.m_name);
        pFiler->writeInt32(91, column.m_customData);
        pFiler->writeString(301, WzString(u"CUSTOMDATA"));
        writeDataMapBlock(pFiler, column.m_customDataItems);
        pFiler->writeString(309, WzString(u"LINKEDTABLEDATACOLUMN_END"));
        pFiler->writeString(1, WzString(u"FORMATTEDTABLEDATACOLUMN_BEGIN"));
        ltdWriteTableFormatBlock(pFiler, u"COLUMNTABLEFORMAT", column.m_format);
        pFiler->writeString(309, WzString(u"FORMATTEDTABLEDATACOLUMN_END"));
        pFiler->writeString(1, WzString(u"TABLECOLUMN_BEGIN"));
        pFiler->writeInt32(90, column.m_cellStyleId);
        pFiler->writeDouble(40, column.m_width);
        pFiler->writeString(309, WzString(u"TABLECOLUMN_END"));
    }
    pFiler->writeInt32(91, std::int32_t(m_rows.length()));
    for (const WzLinkedTableRow& row : m_rows)
    {
        pFiler->writeString(301, WzString(u"ROW"));
        pFiler->writeString(1, WzString(u"LINKEDTABLEDATAROW_BEGIN"));
        pFiler->writeInt32(90, std::int32_t(row.m_cells.length()));
        for (const WzLinkedTableCell& cell : row.m_cells)
        {
            pFiler->writeString(300, WzString(u"CELL"));
            ltdWriteCell(pFiler, cell);
        }
        pFiler->writeInt32(91, row.m_customData);
        pFiler->writeString(301, WzString(u"CUSTOMDATA"));
        writeDataMapBlock(pFiler, row.m_customDataItems);
        pFiler->writeString(309, WzString(u"LINKEDTABLEDATAROW_END"));
        pFiler->writeString(1, WzString(u"FORMATTEDTABLEDATAROW_BEGIN"));
        ltdWriteTableFormatBlock(pFiler, u"ROWTABLEFORMAT", row.m_format);
        pFiler->writeString(309, WzString(u"FORMATTEDTABLEDATAROW_END"));
        pFiler->writeString(1, WzString(u"TABLEROW_BEGIN"));
        pFiler->writeInt32(90, row.m_cellStyleId);
        pFiler->writeDouble(40, row.m_height);
        pFiler->writeString(309, WzString(u"TABLEROW_END"));
    }
    // Must run before the count is written, so that the 92 and the 360 groups describe the same
    // list.
    collectFieldIds();
    pFiler->writeInt32(92, std::int32_t(m_fieldIds.length()));
    for (const WzDbObjectId& id : m_fieldIds) pFiler->writeObjectId(360, id);
}

void WzDbLinkedTableDataImpl::readFormattedDxfData(WzDbDxfFiler* pFiler)
{
    // Ranges are kept as read, also beyond the count: they grow with the
    // groups, so the count sizes nothing.
    std::uint32_t current = 0;
    while (!ltdAtEnd(pFiler))
    {
        const int code = pFiler->nextGroupCode();
        switch (code)
        {
        // Truncates and sets no bound: with 90 giving 1, two full sets of 91 to 94 still yield two
        // ranges. A 90 arriving after the ranges would cut them to its number.
        case 90: ltdShrinkTo(m_mergedRanges, ltdAnnounced(pFiler)); break;
        case 91:
        case 92:
        case 93:
        case 94:
        {
            // The four groups of a range fill one entry, added when the first of them arrives. 91,
            // 92 and 93 may come in any order, but 94 has to be last because it moves on to the
            // next range.
            WzCellRange& range = ltdSlot(m_mergedRanges, current);
            const std::int32_t v = pFiler->readInt32();
            if (code == 91)
                range.m_minRow = v;
            else if (code == 92)
                range.m_minColumn = v;
            else if (code == 93)
                range.m_maxRow = v;
            else
            {
                range.m_maxColumn = v;
                ++current;
            }
            break;
        }
        case 300:
            if (ltdIs(pFiler->readStringValue(), u"TABLEFORMAT")) ltdReadTableFormatBlock(pFiler, m_tableFormat);
            break;
        default: break;
        }
    }
}

// Writes the table format and then the merged ranges behind their count. Each range ends with its
// 94, as the reader needs.
void WzDbLinkedTableDataImpl::writeFormattedDxfData(WzDbDxfFiler* pFiler) const
{
    ltdWriteTableFormatBlock(pFiler, u"TABLEFORMAT", m_tableFormat);
    pFiler->writeInt32(90, std::int32_t(m_mergedRanges.length()));
    for (const WzCellRange& range : m_mergedRanges)
    {
        pFiler->writeInt32(91, range.m_minRow);
        pFiler->writeInt32(92, range.m_minColumn);
        pFiler->writeInt32(93, range.m_maxRow);
        pFiler->writeInt32(94, range.m_maxColumn);
    }
}
