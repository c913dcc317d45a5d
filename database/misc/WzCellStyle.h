#pragma once
// The formatting of table cells: the content format (text style, height,
// alignment, colour, value kind and format), the background, six grid lines,
// six margins and the identity of a named cell style. Table styles keep
// their cell styles in it; table data objects use it, identity left at its
// defaults, as the format of cells, rows and columns.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/text/WzString.h"

class WzDbDwgFiler;
class WzDbDxfFiler;

// One grid line of a cell format. Only entries marked present are filed.
struct WzGridFormat
{
    WzGridFormat();

    std::int32_t m_lineWeight = -2;  // by block
    std::int32_t m_invisible = 0;
    WzCmColor m_color;  // by block
    // The single bit naming the line: 1, 2, 4, 8, 16 or 32.
    std::uint32_t m_gridKind = 1;
    std::uint32_t m_lineStyle = 1;
    WzDbObjectId m_linetypeId;
    double m_doubleLineSpacing = 0.045;
    std::uint32_t m_overrideFlags = 0;
    bool m_present = false;
};

// How a cell's content is written.
struct WzContentFormat
{
    WzContentFormat();

    // One bit per property the owner of the format sets itself.
    std::uint32_t m_overrideFlags = 0;
    std::uint32_t m_propertyFlags = 0;
    WzDbObjectId m_textStyleId;
    double m_textHeight = 0.18;
    // 1 top left .. 9 bottom right, row by row.
    std::uint32_t m_alignment = 1;
    WzCmColor m_contentColor;  // by block
    // Value kind: 4 string, 512 general.
    std::uint32_t m_dataType = 512;
    std::uint32_t m_unitType = 0;
    WzString m_formatString;
    double m_rotation = 0.0;
    double m_blockScale = 1.0;
    // 0: only the kind and this flag are filed.
    std::int32_t m_hasData = 0;

    // The eleven content-format items of DWG, from the override flags to
    // the text height.
    void readDwgContentFormat(WzDbDwgFiler* pFiler);
    void writeDwgContentFormat(WzDbDwgFiler* pFiler) const;
    // The "CONTENTFORMAT_BEGIN" block. The reader starts after the
    // "CONTENTFORMAT" marker and leaves the format alone when the next group
    // is no begin group; the writer writes the marker too.
    void readDxfContentFormat(WzDbDxfFiler* pFiler);
    void writeDxfContentFormat(WzDbDxfFiler* pFiler) const;
};

class WzCellStyle : public WzContentFormat
{
public:
    static constexpr int kGridCount = 6;
    static constexpr int kMarginCount = 6;
    // Bits of m_formatFlags.
    static constexpr std::uint32_t kFlowUpward = 0x10000;
    static constexpr std::uint32_t kTitleFlag = 0x8000;

    // Every field at its default; the grid kinds 1, 2, 4, 8, 16, 32.
    WzCellStyle();

    // The grid format whose kind equals the value (the first that does).
    WzGridFormat* findGridFormat(std::uint32_t kind);
    const WzGridFormat* findGridFormat(std::uint32_t kind) const;

    // The table-format fields in DWG. Counts from the file are checked
    // against the data left (83 when they cannot fit).
    void readDwg(WzDbDwgFiler* pFiler);
    void writeDwg(WzDbDwgFiler* pFiler) const;
    // The "TABLEFORMAT_BEGIN" block; the reader starts after its begin group.
    void readDxfTableFormat(WzDbDxfFiler* pFiler);
    void writeDxfTableFormat(WzDbDxfFiler* pFiler) const;
    // The "CELLSTYLE_BEGIN" block; the reader starts after its begin group.
    void readDxfCellStyle(WzDbDxfFiler* pFiler);
    void writeDxfCellStyle(WzDbDxfFiler* pFiler) const;

    WzCmColor m_backgroundColor;  // none
    bool m_backgroundFilled = false;
    WzGridFormat m_gridFormats[kGridCount];
    // 1 title, 2 header, 3 data, 4 the table's own style.
    std::uint32_t m_styleId = 0;
    // 1 title and header, 2 data and the table's own style.
    std::uint32_t m_styleClass = 0;
    std::uint32_t m_formatFlags = 0;
    WzString m_name;
    // Top, left, bottom, right and the two spacing margins.
    double m_margins[kMarginCount] = {0.06, 0.06, 0.06, 0.06, 0.06, 0.06};
    // 1: the margins are the style's own and are filed.
    std::int32_t m_marginOverride = 0;
    // Kind of owner: 5 in the formats of a table style.
    std::uint32_t m_kind = 1;
    std::uint32_t m_formatOverrideFlags = 0;
    std::uint32_t m_contentLayout = 1;
};

using WzCellStyleArray = WzArray<WzCellStyle>;

// 1, 2, 4, 8, 16, 32 to 0..5; any other value -1. Grid kinds and margin
// kinds (1 top, 2 left, 4 bottom, 8 right, 16 and 32 spacing) alike.
int gridKindIndex(std::uint32_t kind);
