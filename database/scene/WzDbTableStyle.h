#pragma once
// The table style: the formatting tables take where their cells, rows and
// columns set nothing themselves. Styles live in "ACAD_TABLESTYLE" under
// their names; CTABLESTYLE names the current one. A style holds the
// standard data, title and header cell styles at positions 0, 1 and 2,
// further cell styles after them and its own "Table" cell style.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "runtime/values/WzCmColor.h"

class WzDbTableStyleImpl;

class WzDbTableStyle : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbTableStyle)

    static WzSmartPtr<WzDbTableStyle> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Row types: single bits.
    enum RowType : std::uint32_t
    {
        kDataRow = 1,
        kTitleRow = 2,
        kHeaderRow = 4
    };

    // The key under which the owner dictionary keeps the style: 188 without
    // owner, 187 for an owner that is no dictionary.
    virtual WzString name() const;
    // 5 for an invalid name or one the dictionary has already.
    virtual void setName(const WzString& name);
    virtual WzString description() const;
    // 5 past 255 characters.
    virtual void setDescription(const WzString& description);
    virtual std::uint32_t flags() const;
    // 5 above 15.
    virtual void setFlags(std::uint32_t flags);
    // Bit 0x10000 of the table cell style's format flags: 0 down, 1 up.
    virtual std::int32_t flowDirection() const;
    // 5 for anything but 0 and 1.
    virtual void setFlowDirection(std::int32_t direction);
    virtual double horizontalMargin() const;
    // The left and right margins of the table cell style and of "_TITLE",
    // "_HEADER" and "_DATA" (each looked up by name).
    virtual void setHorizontalMargin(double margin);
    virtual double verticalMargin() const;
    // The same with the top and bottom margins.
    virtual void setVerticalMargin(double margin);
    virtual bool isTitleSuppressed() const;
    virtual void setTitleSuppressed(bool suppressed);
    virtual bool isHeaderSuppressed() const;
    virtual void setHeaderSuppressed(bool suppressed);

    // --- by row type: a getter for a row type that selects no cell style
    // answers its default; setters check every argument first (5), then run
    // the write-open step and change each selected cell style (28 when a
    // selected row type's cell style is missing).
    virtual WzDbObjectId textStyle(std::uint32_t rowType) const;
    // 5 for row types past 7 and a null or invalid id.
    virtual void setTextStyle(const WzDbObjectId& id, std::uint32_t rowTypes);
    // The fixed height of the text style when it is not 0, else the cell
    // style's own; 0 for no selection.
    virtual double textHeight(std::uint32_t rowType) const;
    // 5 for a height of 0 or less.
    virtual void setTextHeight(double height, std::uint32_t rowTypes);
    // 1 for no selection.
    virtual std::uint32_t alignment(std::uint32_t rowType) const;
    // 5 past 9.
    virtual void setAlignment(std::uint32_t alignment, std::uint32_t rowTypes);
    virtual WzCmColor color(std::uint32_t rowType) const;
    virtual void setColor(const WzCmColor& color, std::uint32_t rowTypes);
    virtual WzCmColor backgroundColor(std::uint32_t rowType) const;
    // Sets the colour and whether the background is filled (method not none).
    virtual void setBackgroundColor(const WzCmColor& color, std::uint32_t rowTypes);
    // False for no selection.
    virtual bool isBackgroundNone(std::uint32_t rowType) const;
    // Filling sets colour index 7, clearing the method none.
    virtual void setBackgroundNone(bool none, std::uint32_t rowTypes);
    // -3 for no selection or a grid kind that is no single bit.
    virtual std::int32_t gridLineWeight(std::uint32_t gridKind, std::uint32_t rowType) const;
    // 5 for row types past 7 or grid kinds past 63.
    virtual void setGridLineWeight(std::int32_t weight, std::uint32_t gridKinds, std::uint32_t rowTypes);
    virtual WzCmColor gridColor(std::uint32_t gridKind, std::uint32_t rowType) const;
    virtual void setGridColor(const WzCmColor& color, std::uint32_t gridKinds, std::uint32_t rowTypes);
    // 0 visible, 1 invisible; 0 for no selection.
    virtual std::int32_t gridVisibility(std::uint32_t gridKind, std::uint32_t rowType) const;
    virtual void setGridVisibility(std::int32_t visibility, std::uint32_t gridKinds, std::uint32_t rowTypes);
    // 5 for no selection.
    virtual void dataType(std::uint32_t& dataType, std::uint32_t& unitType, std::uint32_t rowType) const;
    virtual void setDataType(std::uint32_t dataType, std::uint32_t unitType, std::uint32_t rowTypes);
    // 5 for no selection.
    virtual WzString format(std::uint32_t rowType) const;
    virtual void setFormat(const WzString& format, std::uint32_t rowTypes);

    // Stores the style under the name in "ACAD_TABLESTYLE" (made when
    // missing); a resident style answers its id. 5 for an empty name.
    virtual WzDbObjectId addToDatabase(WzDbDatabase* pDb, const WzString& name);

    // --- by cell style name (the table data objects ask these)
    // The id of the first cell style of the name; 0 when none.
    std::uint32_t cellStyleId(const WzString& name) const;
    // The name of the first cell style of the id; empty when none.
    WzString cellStyleName(std::uint32_t id) const;
    WzDbObjectId cellTextStyle(const WzString& name) const;
    // The names below find "Table" (and the empty name) as the table cell
    // style, others in the list.
    double cellTextHeight(const WzString& name) const;
    std::uint32_t cellAlignment(const WzString& name) const;
    WzCmColor cellContentColor(const WzString& name) const;
    WzCmColor cellBackgroundColor(const WzString& name) const;
    double cellRotation(const WzString& name) const;
    // 0 for a margin kind that is no single bit 1..32.
    double cellMargin(std::uint32_t marginKind, const WzString& name) const;
    std::int32_t cellGridLineWeight(std::uint32_t gridKind, const WzString& name) const;
    WzCmColor cellGridColor(std::uint32_t gridKind, const WzString& name) const;
    std::int32_t cellGridVisibility(std::uint32_t gridKind, const WzString& name) const;
    double cellGridDoubleLineSpacing(std::uint32_t gridKind, const WzString& name) const;
    std::uint32_t cellGridLineStyle(std::uint32_t gridKind, const WzString& name) const;
    WzDbObjectId cellGridLinetype(std::uint32_t gridKind, const WzString& name) const;

    // Margins, heights and records of a new drawing by MEASUREMENT: the
    // first text style and the ByBlock linetype. 122 without database; 28
    // for fewer than three cell styles.
    void setDatabaseDefaults(WzDbDatabase* pDb = nullptr);

    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbTableStyle(WzDbTableStyleImpl* pImpl) noexcept;
};

using WzDbTableStylePtr = WzSmartPtr<WzDbTableStyle>;
