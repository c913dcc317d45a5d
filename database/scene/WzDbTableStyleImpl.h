#pragma once
// Implementation record of the table style.

#include "database/misc/WzCellStyle.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/text/WzString.h"

class WzDbTableStyleImpl : public WzDbObjectImpl
{
public:
    // The data, title and header cell styles at 0, 1, 2 and the "Table"
    // cell style, all with kind 5, data and every grid line present.
    WzDbTableStyleImpl();

    // The text style of the data, title and header cell styles must open as
    // a text style record; fixing sets the database's first one.
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // Takes back what older files keep apart: the round-trip xrecord, the
    // cell style map and the template in the extension dictionary.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // Before a save for an older version (format 0 DWG, 1 DXF): a target too
    // old for the class takes the style out of its dictionary; otherwise the
    // 2007 formats go to the round-trip xrecord (up to 2004) and the cell
    // styles to a cell style map listed for recomposing (before 2010 or in
    // DXF). The host's SAVEROUNDTRIP off drops the style below 2007. A DXF
    // save from 2004 on files the table template in the extension dictionary.
    void decomposeForSave(WzDbObject* pObject, int format, int version);

    // Position of the first cell style of the name (case-sensitive); -1.
    int indexOfCellStyle(const WzString& name) const;
    // Position of the first cell style of the id; -1.
    int indexOfCellStyleId(std::uint32_t id) const;
    // 1 "_DATA", 2 "_TITLE", 4 "_HEADER"; -1 for anything else.
    int indexOfRowType(std::uint32_t rowType) const;
    // The table cell style for "Table" and the empty name, else the first
    // cell style of the name; null when none.
    const WzCellStyle* findCellStyle(const WzString& name) const;

    // Keeps the cell styles at 0, 1, 2 and files one read from a 2010
    // layout or a map by its id: 1 to 1, 2 to 2, 3 to 0, others appended.
    void fileCellStyleById(const WzCellStyle& style);
    // The legacy margins into the cell styles after a load (format 1 DXF).
    void applyLegacyMargins(int format, int version, bool metric);

    WzString m_description;
    std::int32_t m_flowDirection = 0;
    std::int16_t m_flags = 0;
    double m_horizontalMargin = 0.06;
    double m_verticalMargin = 0.06;
    bool m_titleSuppressed = false;
    bool m_headerSuppressed = false;
    WzCellStyleArray m_cellStyles;
    WzCellStyle m_tableCellStyle;
    std::uint8_t m_dwgExtraFlag = 0;
    std::int32_t m_dwgExtraValue1 = 8;
    std::int32_t m_dwgExtraValue2 = 101;
    WzDbObjectId m_templateId;
};
