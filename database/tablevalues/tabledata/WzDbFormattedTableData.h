#pragma once
// Table data with formats for the table, its rows, columns, cells and
// contents, and merged cell ranges.

#include "database/tablevalues/tabledata/WzDbLinkedTableData.h"
#include "database/tablevalues/tabledata/WzGridProperty.h"
#include "runtime/values/WzCmColor.h"

class WzDbFormattedTableDataImpl;

class WzDbFormattedTableData : public WzDbLinkedTableData
{
    WZ_RX_DECLARE_MEMBERS(WzDbFormattedTableData)
    WZ_DB_FILES_OWN_STATE(WzDbLinkedTableData)

    static WzSmartPtr<WzDbFormattedTableData> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Inserts count rows (columns) at index and gives each the height
    // (width), format and cell style of the source row (column), its cells
    // a copy of the source cell's format and style and one default content
    // per source content carrying that content's format; a merged range
    // spanning exactly the source row (column) is repeated for each new
    // one. Source -1 or the first new index inherits nothing. Answers the
    // first new index; a count below 1 or a source outside the grid is 5.
    virtual std::int32_t insertRowsAndInherit(std::int32_t index, std::int32_t sourceRow, std::int32_t count);
    virtual std::int32_t insertColumnsAndInherit(std::int32_t index, std::int32_t sourceColumn, std::int32_t count);

    using WzDbLinkedTableData::setFieldId;
    // As the linked table data's; with flag 1 and a field, the field also
    // takes the content's format string (63 for an id of another class).
    virtual void setFieldId(std::int32_t row, std::int32_t column, std::int32_t content, const WzDbObjectId& id,
                            std::int32_t flag);
    virtual void setFieldId(std::int32_t row, std::int32_t column, const WzDbObjectId& id, std::int32_t flag);

    // The table's flow (bit 0x10000 of the table format's second property
    // word), read only where the table format has data. The setter marks
    // it as the table's own where it differs from the table style's
    // direction (always without a table style).
    virtual bool tableFlag() const;
    virtual void setTableFlag(bool flag);
    // Whether the table format holds the flow as its own (the setter's
    // mark), and whether an address holds one margin kind as its own;
    // answers what a file carried apart from what is inherited.
    bool hasOwnTableFlag() const;
    bool hasOwnMargin(std::int32_t row, std::int32_t column, std::uint32_t marginKind) const;

    // Appends the range unchecked.
    virtual void merge(const WzCellRange& range);
    // Removes, last first, every range with the same top row, bottom row
    // and left column whose right column is at least the given one.
    virtual void unmerge(const WzCellRange& range);
    virtual bool isMerged(std::int32_t row, std::int32_t column) const;
    // The first range holding the cell when it lies inside the grid, else
    // the empty range.
    virtual WzCellRange mergeRange(std::int32_t row, std::int32_t column) const;

    // True when the cell exists and its state locks no format.
    virtual bool isFormatEditable(std::int32_t row, std::int32_t column) const;

    // Properties as they show: from the most specific format that sets
    // them (content, cell, its own cell style, its row, the row's cell
    // style) to the default. Row or column -1 asks for a row, a column or
    // the table; content -1 for the cell itself. An address without a
    // record is 5 (the text style answers null there).
    virtual double rotation(std::int32_t row, std::int32_t column, std::int32_t content = -1) const;
    virtual double textHeight(std::int32_t row, std::int32_t column, std::int32_t content = -1) const;
    virtual WzDbObjectId textStyle(std::int32_t row, std::int32_t column, std::int32_t content = -1) const;
    virtual WzCmColor contentColor(std::int32_t row, std::int32_t column, std::int32_t content = -1) const;
    // Stores the rotation and marks it as the address's own only where it
    // differs (by more than 1e-10) from what the address inherits: a
    // content from its cell, a cell from its row, a row from its cell
    // style. A column and the table always mark it. A cell whose format is
    // locked is 99; a cell without contents gets one for a content index.
    virtual void setRotation(std::int32_t row, std::int32_t column, double rotation, std::int32_t content = -1);
    // The scale of block contents: a content's, else its cell's, else its
    // row's, else 1 (no cell style gives one). A stored scale within 1e-10
    // of 0 counts as unset unless a cell or content format marks it as its
    // own.
    virtual double scale(std::int32_t row, std::int32_t column, std::int32_t content = -1) const;
    // A cell or content marks the scale only where it differs from what it
    // inherits; a row, a column and the table always mark it.
    virtual void setScale(std::int32_t row, std::int32_t column, double scale, std::int32_t content = -1);
    // The content option (bit 0x100 of a format's property word): a
    // content's, else its cell's, else its row's; false without a record.
    virtual bool contentOption(std::int32_t row, std::int32_t column, std::int32_t content = -1) const;
    // A row, a column and the table store the flag as it is; a cell or
    // content marks it only where it differs from what it inherits.
    virtual void setContentOption(std::int32_t row, std::int32_t column, bool option, std::int32_t content = -1);
    // One margin (1 top, 2 left, 4 bottom, 8 right, 16 and 32 spacing): the
    // address's own, else the table's, else (rows and cells) the row's,
    // else the cell style's, else 0.06. A kind that is no single bit of
    // these is 5.
    virtual double margin(std::int32_t row, std::int32_t column, std::uint32_t marginKind) const;
    // Stores the value in every margin of the bit set and marks them; 5 for
    // an address without a format.
    virtual void setMargin(std::int32_t row, std::int32_t column, std::uint32_t marginKinds, double value);
    // A row's own alignment counts only where its override mask has it.
    virtual std::uint32_t alignment(std::int32_t row, std::int32_t column) const;
    // Marks the alignment as the address's own only where it differs from
    // what the address inherits (the mark is cleared where it equals it).
    virtual void setAlignment(std::int32_t row, std::int32_t column, std::uint32_t alignment);
    // Text height, text style and content colour are marked as in
    // setRotation; a row without a cell style compares with height 0, no
    // text style and the by-layer colour. A cell given without a content
    // index sets its first content's height (its own format when it has no
    // content). A height that is not positive and finite, and a null or
    // invalid text style, are 5.
    virtual void setTextHeight(std::int32_t row, std::int32_t column, double height);
    virtual void setTextHeight(std::int32_t row, std::int32_t column, std::int32_t content, double height);
    virtual void setTextStyle(std::int32_t row, std::int32_t column, const WzDbObjectId& id, std::int32_t content = -1);
    virtual void setContentColor(std::int32_t row, std::int32_t column, const WzCmColor& color,
                                 std::int32_t content = -1);
    // The fill: the address's own, else (cells and rows) their cell
    // style's; a colour of method 0xC8 (no fill) when nothing sets one.
    virtual WzCmColor backgroundColor(std::int32_t row, std::int32_t column) const;
    // A row or cell marks the fill only where it differs from what it
    // inherits (a cell: its own cell style's, else its row's fill); a
    // column and the table store it unmarked. 99 for an address without a
    // format or a locked cell.
    virtual void setBackgroundColor(std::int32_t row, std::int32_t column, const WzCmColor& color);
    // The grid line of one edge (1 top, 2 inside horizontal, 4 bottom, 8
    // left, 16 inside vertical, 32 right): the edge's own value, else (for
    // a cell) its row's, else the cell style's, else lineweight -2 (by
    // block), the by-block colour, visibility 0. An edge kind that is no
    // single bit of these is 5.
    virtual std::int32_t gridLineWeight(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const;
    virtual WzCmColor gridColor(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const;
    virtual std::int32_t gridVisibility(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const;
    // Line style 1, no linetype and spacing 0.045 when nothing sets them.
    virtual std::uint32_t gridLineStyle(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const;
    virtual WzDbObjectId gridLinetype(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const;
    virtual double gridDoubleLineSpacing(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const;
    // Store the value on every edge of the bit set (other bits ignored).
    virtual void setGridLineWeight(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                                   std::int32_t lineWeight);
    virtual void setGridColor(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                              const WzCmColor& color);
    virtual void setGridVisibility(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                                   std::int32_t visibility);
    virtual void setGridLineStyle(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                                  std::uint32_t lineStyle);
    virtual void setGridLinetype(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                                 const WzDbObjectId& linetypeId);
    virtual void setGridDoubleLineSpacing(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                                          double spacing);

    // Fills each property the set's flags name from that edge's grid
    // cascade; nothing for an address or edge kind without a line.
    virtual void gridProperties(std::int32_t row, std::int32_t column, std::uint32_t gridLineType,
                                WzGridProperty& properties) const;
    // Stores each property the set's flags name on every edge of the bit
    // set and adds the flags to those lines' override masks. The range form
    // sets every cell of the range, rows top to bottom; a range reaching
    // outside the grid, or an address without a format, is 5 before
    // anything changes, as is a spacing that is not finite.
    virtual void setGridProperties(const WzCellRange& range, std::uint32_t gridLineTypes,
                                   const WzGridProperty& properties);
    virtual void setGridProperties(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                                   const WzGridProperty& properties);

    // The content layout of a cell: its own where its override mask marks
    // it, else 1 (also without a cell).
    virtual std::int32_t layoutCode(std::int32_t row, std::int32_t column) const;
    // 5 without a cell, 99 when its format is locked; 1 is no override.
    virtual void setLayoutCode(std::int32_t row, std::int32_t column, std::int32_t layoutCode);

    // Override masks of grid lines and formats; 0 where there is none.
    virtual std::uint32_t gridOverrides(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const;
    virtual std::uint32_t formatOverrides(std::int32_t row, std::int32_t column, std::int32_t content) const;
    // Adds bits to the lines of the types given, in type order, up to the
    // first that does not exist.
    virtual void addGridOverrides(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                                  std::uint32_t overrides);
    virtual void addFormatOverrides(std::int32_t row, std::int32_t column, std::int32_t content,
                                    std::uint32_t overrides);
    // Clears the masks of the address's format (content 0 of a cell with
    // contents) and of its lines; for a cell also those of the cell's own
    // format and of every content's.
    virtual void clearFormatOverrides(std::int32_t row, std::int32_t column);

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbFormattedTableData(WzDbFormattedTableDataImpl* pImpl) noexcept;
};

using WzDbFormattedTableDataPtr = WzSmartPtr<WzDbFormattedTableData>;
