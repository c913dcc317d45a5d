#pragma once
// A grid of table data: columns, rows, cells and their contents, with
// custom data and data links. The formatted table data, the table content
// and the table template share its data record.

#include <cstdint>

#include "database/tablevalues/WzValue.h"
#include "database/tablevalues/tabledata/WzDbLinkedData.h"

class WzDbLinkedTableDataImpl;
struct WzCellRange;

class WzDbLinkedTableData : public WzDbLinkedData
{
    WZ_RX_DECLARE_MEMBERS(WzDbLinkedTableData)
    WZ_DB_FILES_OWN_STATE(WzDbLinkedData)

    static WzSmartPtr<WzDbLinkedTableData> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // --- rows and columns
    // Resizes the grid (new records at the end); a smaller row or column
    // count removes every merged range. A negative count is 5.
    virtual void setSize(std::int32_t rows, std::int32_t columns);
    virtual std::int32_t numRows() const;
    virtual std::int32_t numColumns() const;
    // Empty for a column record that does not exist; the setter ignores it.
    virtual WzString columnName(std::int32_t column) const;
    virtual void setColumnName(std::int32_t column, const WzString& name);
    // Appending answers the index of the first new row (column). Inserting
    // before index (negative or past the end: appending) widens a merged
    // range that starts just before index and moves ranges at or after it.
    // A count below 1 is 5.
    virtual std::int32_t appendRows(std::int32_t count);
    virtual std::int32_t insertRows(std::int32_t index, std::int32_t count);
    virtual std::int32_t appendColumns(std::int32_t count);
    virtual std::int32_t insertColumns(std::int32_t index, std::int32_t count);
    // Deletes count rows (columns) from index, at most to the end; at least
    // one must stay when deleting from 0 (else 5). Ranges shrink or go.
    virtual void deleteRows(std::int32_t index, std::int32_t count);
    virtual void deleteColumns(std::int32_t index, std::int32_t count);

    // --- cells, custom data and contents; a modifier on a missing cell is
    //     5, on a cell whose state locks its contents 99
    virtual bool isContentEditable(std::int32_t row, std::int32_t column) const;
    virtual std::int32_t cellState(std::int32_t row, std::int32_t column) const;
    // Bit 0x4 (inside a linked range) keeps its former value.
    virtual void setCellState(std::int32_t row, std::int32_t column, std::int32_t state);
    virtual WzString note(std::int32_t row, std::int32_t column) const;
    virtual void setNote(std::int32_t row, std::int32_t column, const WzString& text);
    // A column (row -1), a row (column -1) or a cell.
    virtual std::int32_t customData(std::int32_t row, std::int32_t column) const;
    virtual void setCustomData(std::int32_t row, std::int32_t column, std::int32_t value);
    // The value of the item with exactly that key (an empty value without
    // one); 5 for an address with no record. The setter ignores such an
    // address.
    virtual WzValue customDataValue(std::int32_t row, std::int32_t column, const WzString& key) const;
    virtual void setCustomDataValue(std::int32_t row, std::int32_t column, const WzString& key, const WzValue& value);
    virtual std::int32_t numContents(std::int32_t row, std::int32_t column) const;
    // Inserts a new value content before index (-1 or past the end: last);
    // answers its index.
    virtual std::int32_t createContent(std::int32_t row, std::int32_t column, std::int32_t index);
    virtual void deleteContents(std::int32_t row, std::int32_t column);
    virtual void deleteContent(std::int32_t row, std::int32_t column, std::int32_t index);
    // 0 for no cell; an empty cell counts as one value content.
    virtual std::int32_t contentType(std::int32_t row, std::int32_t column, std::int32_t index) const;
    virtual std::int32_t contentType(std::int32_t row, std::int32_t column) const;
    // The data and unit type of a content's format (512 and 0 for a missing
    // content; 5 for no cell).
    virtual void dataType(std::int32_t row, std::int32_t column, std::int32_t index, std::int32_t& dataType,
                          std::int32_t& unitType) const;
    virtual void dataType(std::int32_t row, std::int32_t column, std::int32_t& dataType, std::int32_t& unitType) const;
    // An empty cell gets content 0 first; an index past the contents is 5.
    virtual void setDataType(std::int32_t row, std::int32_t column, std::int32_t index, std::int32_t dataType,
                             std::int32_t unitType);
    virtual void setDataType(std::int32_t row, std::int32_t column, std::int32_t dataType, std::int32_t unitType);
    // The format string of a content's format; empty for no such content.
    virtual WzString dataFormat(std::int32_t row, std::int32_t column, std::int32_t index) const;
    virtual WzString dataFormat(std::int32_t row, std::int32_t column) const;
    // Refused (99) when the cell's format is locked.
    virtual void setDataFormat(std::int32_t row, std::int32_t column, std::int32_t index, const WzString& format);
    virtual void setDataFormat(std::int32_t row, std::int32_t column, const WzString& format);

    // Options of value.
    enum ValueOption : std::uint32_t
    {
        kEvaluateFields = 0x2,  // evaluates a field content first
        kPlainText = 0x8        // a formatted string without its codes
    };
    // The content's own stored value (what the cell was saved with); an
    // empty value for no such content.
    virtual WzValue value(std::int32_t row, std::int32_t column, std::int32_t index) const;
    // The value of a content: a field content's cached value when it has
    // one. With kEvaluateFields the field is evaluated first; a cell met
    // again while it evaluates, or more than kMaxNestedEvaluations deep,
    // is 5. An empty value for no such content.
    virtual WzValue value(std::int32_t row, std::int32_t column, std::int32_t index, std::uint32_t options) const;
    // Content 0's value, never evaluated.
    virtual WzValue value(std::int32_t row, std::int32_t column) const;
    // An empty cell gets a content first. The content becomes a value
    // content unless it is a field content with its field.
    virtual void setValue(std::int32_t row, std::int32_t column, std::int32_t index, const WzValue& value);
    virtual void setValue(std::int32_t row, std::int32_t column, const WzValue& value);
    // The display text of a value or field content; empty otherwise.
    virtual WzString text(std::int32_t row, std::int32_t column, std::int32_t index) const;
    virtual WzString text(std::int32_t row, std::int32_t column) const;
    // The content (an index past the contents: a new last one) becomes a
    // string value content.
    virtual void setText(std::int32_t row, std::int32_t column, std::int32_t index, const WzString& text);
    virtual void setText(std::int32_t row, std::int32_t column, const WzString& text);

    // --- formulas: a field content whose field "%<\_FldIdx 0>%" has one
    //     child "\AcExpr (expression)"
    virtual bool hasFormula(std::int32_t row, std::int32_t column, std::int32_t index) const;
    // The expression's code; empty for a content that holds none.
    virtual WzString formula(std::int32_t row, std::int32_t column, std::int32_t index) const;
    // A text starting with "=" becomes a formula, any other text the
    // content's text.
    virtual void setFormula(std::int32_t row, std::int32_t column, std::int32_t index, const WzString& formula);

    // --- field and block contents
    virtual WzDbObjectId fieldId(std::int32_t row, std::int32_t column, std::int32_t index) const;
    virtual WzDbObjectId fieldId(std::int32_t row, std::int32_t column) const;
    virtual void setFieldId(std::int32_t row, std::int32_t column, std::int32_t index, const WzDbObjectId& id);
    virtual void setFieldId(std::int32_t row, std::int32_t column, const WzDbObjectId& id);
    // The content's field opened in the mode; null for no field.
    virtual WzDbObjectPtr field(std::int32_t row, std::int32_t column, std::int32_t index, WzDb::OpenMode mode) const;
    virtual WzDbObjectId blockTableRecordId(std::int32_t row, std::int32_t column, std::int32_t index) const;
    virtual WzDbObjectId blockTableRecordId(std::int32_t row, std::int32_t column) const;
    // Makes the content a block content and collects the block's
    // attribute definitions that are not constant.
    virtual void setBlockTableRecordId(std::int32_t row, std::int32_t column, std::int32_t index,
                                       const WzDbObjectId& id);
    virtual void setBlockTableRecordId(std::int32_t row, std::int32_t column, const WzDbObjectId& id);
    // The text of an attribute of a block content, else the definition's
    // default text.
    virtual WzString blockAttributeValue(std::int32_t row, std::int32_t column, std::int32_t index,
                                         const WzDbObjectId& attributeDefinitionId) const;
    virtual WzString blockAttributeValue(std::int32_t row, std::int32_t column,
                                         const WzDbObjectId& attributeDefinitionId) const;
    // 4 for a content that is no block content.
    virtual void setBlockAttributeValue(std::int32_t row, std::int32_t column, std::int32_t index,
                                        const WzDbObjectId& attributeDefinitionId, const WzString& text);
    virtual void setBlockAttributeValue(std::int32_t row, std::int32_t column,
                                        const WzDbObjectId& attributeDefinitionId, const WzString& text);

    // No rows, no columns, no fields and no merged ranges; the table-wide
    // format and the table style stay.
    virtual void clear();

    // Evaluations nested through other cells stop at this depth.
    static constexpr std::uint32_t kMaxNestedEvaluations = 64;

    // --- data links (kept, copied and filed; never updated from outside)
    virtual bool isLinked(std::int32_t row, std::int32_t column) const;
    virtual WzDbObjectId dataLinkId(std::int32_t row, std::int32_t column) const;
    virtual WzCellRange dataLinkRange(std::int32_t row, std::int32_t column) const;
    // The cell anchors a link to the data link object id (5 for a null id
    // or a missing cell, 63 for another class).
    virtual void setDataLink(std::int32_t row, std::int32_t column, const WzDbObjectId& id);
    virtual void removeDataLinks();
    virtual void removeDataLink(std::int32_t row, std::int32_t column);

    // --- copying (option bits: the copy options of table data)
    // 5 for a source range outside the source grid.
    virtual void copyFrom(const WzDbLinkedTableData* pSource, std::uint32_t options, const WzCellRange& sourceRange,
                          std::int32_t targetRow, std::int32_t targetColumn);
    virtual void copyFrom(const WzDbLinkedTableData* pSource, std::uint32_t options);

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbLinkedTableData(WzDbLinkedTableDataImpl* pImpl) noexcept;
};

using WzDbLinkedTableDataPtr = WzSmartPtr<WzDbLinkedTableData>;
