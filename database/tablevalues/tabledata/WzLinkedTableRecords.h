#pragma once
// The records a table data object keeps its grid in: columns, rows, cells,
// cell contents with their attribute texts, keyed custom data and merged
// ranges. They are values held in copy-on-write arrays; copying a record
// copies every field, but a cell or content shares its format with its
// copies (and with the default) until the format is written.

#include <cstdint>

#include "database/misc/WzCellStyle.h"
#include "database/tablevalues/tabledata/WzSharedTableFormat.h"
#include "database/tablevalues/tabledata/WzTableDataGeometryItem.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/text/WzString.h"

// A table data format is a cell format record with its style identity left
// at the defaults (kind 1 for cells, 2 rows, 3 columns, 4 the table).
using WzTableFormat = WzCellStyle;

struct WzCustomDataItem
{
    WzString m_key;
    WzTableCellValue m_value;

    // The key as a string, then the value record.
    void readDwg(WzDbDwgFiler* pFiler);
    void writeDwg(WzDbDwgFiler* pFiler) const;
};
using WzCustomDataItemArray = WzArray<WzCustomDataItem>;

// The index of the first item whose key equals `key` exactly, else -1.
int findCustomDataItem(const WzCustomDataItemArray& items, const WzString& key);

struct WzCellAttributeValue
{
    WzString m_text;
    // The attribute definition of the content's block whose text this is.
    WzDbObjectId m_attributeDefinitionId;
    std::int32_t m_ordinal = 0;
};

struct WzCellContent
{
    enum ContentType : std::int32_t
    {
        kValue = 1,
        kField = 2,
        kBlock = 4,
    };

    std::int32_t m_contentType = kValue;
    WzTableCellValue m_value;
    // The field object (type 2) or the block table record (type 4).
    WzDbObjectId m_objectId;
    // 0: files carry no content format for this content.
    std::int32_t m_hasContentFormat = 1;
    WzArray<WzCellAttributeValue> m_attributeValues;

    // Only its content-format part is used and filed.
    const WzTableFormat& format() const noexcept { return m_sharedFormat.get(); }
    WzTableFormat& formatForWrite() { return m_sharedFormat.edit(); }
    WzSharedTableFormat m_sharedFormat;
};

struct WzCellRange
{
    std::int32_t m_minRow = -1;
    std::int32_t m_minColumn = -1;
    std::int32_t m_maxRow = -1;
    std::int32_t m_maxColumn = -1;

    bool isEmpty() const noexcept { return m_minRow == -1 && m_minColumn == -1 && m_maxRow == -1 && m_maxColumn == -1; }
    bool contains(std::int32_t row, std::int32_t column) const noexcept
    {
        return m_minRow <= row && row <= m_maxRow && m_minColumn <= column && column <= m_maxColumn;
    }
    bool operator==(const WzCellRange& o) const noexcept
    {
        return m_minRow == o.m_minRow && m_minColumn == o.m_minColumn && m_maxRow == o.m_maxRow &&
               m_maxColumn == o.m_maxColumn;
    }
};

struct WzLinkedTableCell
{
    // State bits: 0x1 and 0x2 lock the contents, 0x10 and 0x20 the format,
    // 0x4 marks a cell inside a linked range.
    enum : std::int32_t
    {
        kContentLocked = 0x1,
        kContentReadOnly = 0x2,
        kInLinkedRange = 0x4,
        kFormatLocked = 0x10,
        kFormatReadOnly = 0x20,
    };
    // 3: the cell anchors a link to m_dataLinkId.
    static constexpr std::int32_t kLinkAnchor = 3;

    std::int32_t m_state = 0;
    WzString m_note;
    std::int32_t m_customData = 0;
    WzCustomDataItemArray m_customDataItems;
    std::int32_t m_linkState = 0;
    WzDbObjectId m_dataLinkId;
    std::int32_t m_linkedRowCount = 0;
    std::int32_t m_linkedColumnCount = 0;
    std::int32_t m_linkOption = 0;
    // Field contents met while the cell was read from DWG; not filed.
    std::int32_t m_fieldContentCount = 0;
    WzArray<WzCellContent> m_contents;
    std::int32_t m_hasGeometry = 0;
    std::int32_t m_geometryValue91 = 0;
    // The item count DXF files (independent of m_geometryItems).
    std::int32_t m_geometryCount92 = 0;
    double m_geometryValue40 = 0.0;
    double m_geometryValue41 = 0.0;
    WzDbObjectId m_geometryId330;
    // 0: the cell follows its row.
    std::int32_t m_cellStyleId = 0;
    WzArray<WzTableDataGeometryItem> m_geometryItems;
    // 3: the cell's field evaluation ran into a cycle; not filed.
    std::int16_t m_evaluationState = 0;

    const WzTableFormat& format() const noexcept { return m_sharedFormat.get(); }
    WzTableFormat& formatForWrite() { return m_sharedFormat.edit(); }
    WzSharedTableFormat m_sharedFormat;
};

struct WzLinkedTableRow
{
    WzArray<WzLinkedTableCell> m_cells;
    WzTableFormat m_format;
    std::int32_t m_customData = 0;
    WzCustomDataItemArray m_customDataItems;
    std::int32_t m_cellStyleId = 0;
    double m_height = 0.0;
};

struct WzLinkedTableColumn
{
    WzString m_name;
    std::int32_t m_customData = 0;
    WzCustomDataItemArray m_customDataItems;
    WzTableFormat m_format;
    std::int32_t m_cellStyleId = 0;
    double m_width = 1.0;
};
