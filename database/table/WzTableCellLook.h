#pragma once
// The cells of the older table layouts with every property resolved the way
// the table shows it: the cell's own override, else the table's override for
// the row type, else the table style's value for the row type. The block
// generation and the conversion to the table content read cells through it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "database/scene/WzDbTableStyle.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/table/WzTableLayout.h"

inline WzSmartPtr<WzDbTableStyle> wzTableStyleOfImpl(const WzDbTableImpl* p)
{
    if (p->tableStyleId.isNull()) return WzSmartPtr<WzDbTableStyle>();
    WzDbObjectPtr pObject;
    if (p->tableStyleId.openObject(pObject, WzDb::kForRead, false) != eOk) return WzSmartPtr<WzDbTableStyle>();
    return WzSmartPtr<WzDbTableStyle>(dynamic_cast<WzDbTableStyle*>(pObject.get()));
}

// A text height that is not a positive finite number measures as the
// default cell text height.
inline double wzUsableTableTextHeight(double h) { return std::isfinite(h) && h > 1e-10 ? h : 0.18; }

// The cell data of the older layouts with every property resolved the way
// the table shows it: the cell's own override, else the table's override for
// the row type, else the table style's value for the row type.
class WzTableCellLook
{
public:
    WzTableCellLook(const WzDbTable* pTable, const WzDbTableImpl* p) : m_p(p), m_style(wzTableStyleOfImpl(p))
    {
        m_rows = std::max(0, std::min<std::int32_t>(p->numRows, std::int32_t(p->legacyCells.length())));
        // Columns past every stored row's cells hold nothing to lay out: a
        // count the file claims beyond them sizes no grid.
        std::uint32_t widest = 0;
        for (std::int32_t r = 0; r < m_rows; ++r) widest = std::max(widest, p->legacyCells[std::uint32_t(r)].length());
        m_columns = std::max(0, std::min<std::int32_t>(p->numColumns, std::int32_t(std::min<std::uint32_t>(widest, INT32_MAX))));
        m_flow = pTable->flowDirection();
        m_marginH = pTable->horzCellMargin();
        m_marginV = pTable->vertCellMargin();
        const bool title = pTable->isTitleSuppressed();
        const bool header = pTable->isHeaderSuppressed();
        std::int32_t next = 0;
        m_rowTypes.assign(std::size_t(m_rows), 1u);
        if (!title && next < m_rows) m_rowTypes[std::size_t(next++)] = 2u;
        if (!header && next < m_rows) m_rowTypes[std::size_t(next)] = 4u;
        m_spans.assign(std::size_t(m_rows), std::vector<WzTableCellSpan>(std::size_t(m_columns)));
        for (std::int32_t r = 0; r < m_rows; ++r)
            for (std::int32_t c = 0; c < m_columns; ++c)
            {
                const WzTableLegacyCell* pCell = cell(r, c);
                if (!pCell || m_spans[std::size_t(r)][std::size_t(c)].covered) continue;
                const std::int32_t sr = std::max(1, std::min(pCell->mergedHeight, m_rows - r));
                const std::int32_t sc = std::max(1, std::min(pCell->mergedWidth, m_columns - c));
                m_spans[std::size_t(r)][std::size_t(c)] = WzTableCellSpan{sr, sc, false};
                for (std::int32_t i = r; i < r + sr; ++i)
                    for (std::int32_t j = c; j < c + sc; ++j)
                        if (i != r || j != c) m_spans[std::size_t(i)][std::size_t(j)] = WzTableCellSpan{1, 1, true};
            }
    }

    std::int32_t rows() const { return m_rows; }
    std::int32_t columns() const { return m_columns; }
    std::int32_t flow() const { return m_flow; }
    double marginH() const { return m_marginH; }
    double marginV() const { return m_marginV; }
    const WzTableSpanGrid& spans() const { return m_spans; }
    const WzTableCellSpan& span(std::int32_t r, std::int32_t c) const { return m_spans[std::size_t(r)][std::size_t(c)]; }
    std::uint32_t rowType(std::int32_t r) const { return r >= 0 && r < m_rows ? m_rowTypes[std::size_t(r)] : 1u; }
    const std::vector<std::uint32_t>& rowTypes() const { return m_rowTypes; }

    const WzTableLegacyCell* cell(std::int32_t r, std::int32_t c) const
    {
        if (r < 0 || c < 0 || std::uint32_t(r) >= m_p->legacyCells.length()) return nullptr;
        const WzArray<WzTableLegacyCell>& row = m_p->legacyCells[std::uint32_t(r)];
        return std::uint32_t(c) < row.length() ? &row[std::uint32_t(c)] : nullptr;
    }

    double textHeight(std::int32_t r, std::int32_t c) const
    {
        if (const WzTableOverride* o = cellOverride(r, c, 135)) return wzUsableTableTextHeight(o->value.d);
        if (const WzTableOverride* o = tableOverride(r, 21)) return wzUsableTableTextHeight(o->value.d);
        return wzUsableTableTextHeight(m_style ? styleRow(r).textHeight : 0.18);
    }
    std::int32_t alignment(std::int32_t r, std::int32_t c) const
    {
        if (const WzTableOverride* o = cellOverride(r, c, 130)) return o->value.i16;
        if (const WzTableOverride* o = tableOverride(r, 15)) return o->value.i16;
        return m_style ? std::int32_t(styleRow(r).alignment) : 1;
    }
    WzDbObjectId textStyle(std::int32_t r, std::int32_t c) const
    {
        if (const WzTableOverride* o = cellOverride(r, c, 134)) return o->value.id;
        if (const WzTableOverride* o = tableOverride(r, 18)) return o->value.id;
        return m_style ? styleRow(r).textStyle : WzDbObjectId();
    }
    WzCmColor contentColor(std::int32_t r, std::int32_t c) const
    {
        if (const WzTableOverride* o = cellOverride(r, c, 133)) return o->value.color;
        if (const WzTableOverride* o = tableOverride(r, 12)) return o->value.color;
        return m_style ? styleRow(r).color : WzCmColor();
    }
    bool backgroundNone(std::int32_t r, std::int32_t c) const
    {
        if (const WzTableOverride* o = cellOverride(r, c, 131)) return o->value.b;
        if (const WzTableOverride* o = tableOverride(r, 9)) return o->value.b;
        return m_style ? styleRow(r).backgroundNone : true;
    }
    WzCmColor backgroundColor(std::int32_t r, std::int32_t c) const
    {
        if (const WzTableOverride* o = cellOverride(r, c, 132)) return o->value.color;
        if (const WzTableOverride* o = tableOverride(r, 6)) return o->value.color;
        return m_style ? styleRow(r).backgroundColor : WzCmColor();
    }

    // The look of edge kind e (1 top, 2 inside horizontal, 4 bottom, 8 left,
    // 16 inside vertical, 32 right) of a cell; an inside edge is shared by
    // two cells and hidden only when both hide it.
    WzTableGridLine edgeLook(std::int32_t r, std::int32_t c, std::uint32_t e) const
    {
        WzTableGridLine look;
        if (e == 2 || e == 16)
        {
            const std::uint32_t own = e == 2 ? 1u : 8u;
            const bool ownSet = cellOverride(r, c, 140 + legacyEdge(own)) || cellOverride(r, c, 136 + legacyEdge(own));
            look = ownSet ? outerLook(r, c, own) : styleLook(r, e);
            const bool otherHidden =
                e == 2 ? outerLook(r > 0 ? r - 1 : r, c, 4).hidden : outerLook(r, c > 0 ? c - 1 : c, 32).hidden;
            look.hidden = otherHidden && outerLook(r, c, own).hidden;
            return look;
        }
        return outerLook(r, c, e);
    }

    // The look of an outer edge of a cell (1 top, 4 bottom, 8 left, 32 right):
    // its own override, else the style's.
    WzTableGridLine outerLook(std::int32_t r, std::int32_t c, std::uint32_t e) const
    {
        WzTableGridLine look = styleLook(r, e);
        const std::int32_t k = legacyEdge(e);
        if (const WzTableOverride* o = cellOverride(r, c, 136 + k)) look.color = o->value.color;
        if (const WzTableOverride* o = cellOverride(r, c, 140 + k)) look.lineWeight = o->value.i16;
        if (const WzTableOverride* o = cellOverride(r, c, 144 + k)) look.hidden = !o->value.b;
        return look;
    }

    // Whether the cell holds its own override of any property of the edge.
    bool hasEdgeOverride(std::int32_t r, std::int32_t c, std::uint32_t e) const
    {
        const std::int32_t k = legacyEdge(e);
        return cellOverride(r, c, 136 + k) || cellOverride(r, c, 140 + k) || cellOverride(r, c, 144 + k);
    }

private:
    static std::int32_t legacyEdge(std::uint32_t e)
    {
        switch (e)
        {
        case 1: return 0;
        case 32: return 1;
        case 4: return 2;
        default: return 3;
        }
    }
    static std::int32_t rowTypeOffset(std::uint32_t t) { return t == 2 ? 0 : t == 4 ? 1 : 2; }

    const WzTableOverride* cellOverride(std::int32_t r, std::int32_t c, std::int32_t key) const
    {
        const WzTableLegacyCell* pCell = cell(r, c);
        return pCell ? pCell->override_(key) : nullptr;
    }
    const WzTableOverride* tableOverride(std::int32_t r, std::int32_t firstKey) const
    {
        return wzFindTableOverride(m_p->tableOverrides, firstKey + rowTypeOffset(rowType(r)));
    }

    WzTableGridLine styleLook(std::int32_t r, std::uint32_t e) const
    {
        if (!m_style) return WzTableGridLine();
        const std::int32_t k = gridKindIndex(e);
        return k >= 0 ? styleRow(r).grid[k] : styleGridLook(e, rowType(r));
    }
    WzTableGridLine styleGridLook(std::uint32_t e, std::uint32_t t) const
    {
        WzTableGridLine look;
        look.lineWeight = m_style->gridLineWeight(e, t);
        look.color = m_style->gridColor(e, t);
        look.hidden = m_style->gridVisibility(e, t) != 0;
        return look;
    }
    // The grid kinds 1, 2, 4, 8, 16 and 32 by index; -1 for any other.
    static std::int32_t gridKindIndex(std::uint32_t e)
    {
        for (std::int32_t k = 0; k < kGridKinds; ++k)
            if (e == 1u << k) return k;
        return -1;
    }

    // What the style gives a row type, asked once per look: the style's
    // answers look their row type's cell style up by name each time, and
    // a table asks them for every cell.
    static constexpr std::int32_t kGridKinds = 6;
    struct StyleRow
    {
        bool made = false;
        double textHeight = 0.0;
        std::uint32_t alignment = 1;
        WzDbObjectId textStyle;
        WzCmColor color;
        bool backgroundNone = true;
        WzCmColor backgroundColor;
        WzTableGridLine grid[kGridKinds];
    };
    const StyleRow& styleRow(std::int32_t r) const
    {
        const std::uint32_t t = rowType(r);
        StyleRow& row = m_styleRows[std::size_t(rowTypeOffset(t))];
        if (row.made) return row;
        row.textHeight = m_style->textHeight(t);
        row.alignment = m_style->alignment(t);
        row.textStyle = m_style->textStyle(t);
        row.color = m_style->color(t);
        row.backgroundNone = m_style->isBackgroundNone(t);
        row.backgroundColor = m_style->backgroundColor(t);
        for (std::int32_t k = 0; k < kGridKinds; ++k) row.grid[k] = styleGridLook(1u << k, t);
        row.made = true;
        return row;
    }

    const WzDbTableImpl* m_p;
    WzSmartPtr<WzDbTableStyle> m_style;
    std::int32_t m_rows = 0;
    std::int32_t m_columns = 0;
    std::int32_t m_flow = 0;
    double m_marginH = 0.06;
    double m_marginV = 0.06;
    std::vector<std::uint32_t> m_rowTypes;
    WzTableSpanGrid m_spans;
    // By rowTypeOffset: title, header, data.
    mutable StyleRow m_styleRows[3];
};

