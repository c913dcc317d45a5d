#pragma once
// What an array insert's drawing teaches its node: the reference pushes its
// placement, then one translation per cell before it draws the block there,
// and then draws its attributes cell by cell. The columns are the cells of
// the first row (the cells whose translation keeps y at 0 until a row
// starts again at x 0), the rows the cells drawn over the columns, the
// spacings the last offsets over their counts. In repeated mode (no
// transform pushed around the reference) the first cell stands for all:
// later cells' blocks are only counted and the drawing stops at the second
// cell's first attribute. In per-cell mode every cell keeps its own
// contents and attributes.

#include <cstdint>

#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/values/WzDbObjectId.h"

class WzGsMInsertBlockNode;

class WzGsWorldDrawMInsert
{
public:
    // perCell: the vectorizer's model-to-view stage held a pushed transform
    // when the reference began drawing.
    WzGsWorldDrawMInsert(WzGsMInsertBlockNode& node, bool perCell) noexcept : m_node(node), m_perCell(perCell) {}

    // A model transform the reference pushed; in its attribute section the
    // pushes only move the attributes.
    void pushedTransform(const WzGeMatrix3d& xfm) noexcept;
    // The block drawn once more: the cell number its contents go to, or -1
    // when the cell is only counted (repeated mode past the first).
    std::int64_t nextContents() noexcept;
    // An attribute of the reference: false when the drawing stops before it
    // (repeated mode, the first attribute of the second cell, and every
    // attribute after it). Otherwise the
    // cell whose chain it goes to (always 0 in repeated mode). Attributes
    // met before any cell drew the block turn the drawing per-cell.
    bool attribute(const WzDbObjectId& id, std::int64_t& cell);
    // The reference announced its attributes: the layout is learned and
    // the cells are counted again by their attributes.
    void beginAttributes();
    // Hands what was counted to the node (nothing without a counted column)
    // and resets the column count.
    void learnCellLayout();
    // The drawing ended: the layout is learned when it was not yet.
    void finish();

    bool perCell() const noexcept { return m_perCell; }
    bool inAttributes() const noexcept { return m_attributeMode; }
    // The abort query answers true while this is set.
    const bool* stopFlag() const noexcept { return &m_stop; }
    bool stopped() const noexcept { return m_stop; }
    void clearStop() noexcept { m_stop = false; }
    std::int32_t contentsCount() const noexcept { return m_contentsCount; }

private:

    WzGsMInsertBlockNode& m_node;
    double m_lastColumnX = 0.0;
    double m_lastRowY = 0.0;
    std::int32_t m_columnsCounted = 0;
    std::int32_t m_contentsCount = -1;
    bool m_perCell;
    bool m_firstRow = false;
    bool m_attributeMode = false;
    bool m_stop = false;
    bool m_learned = false;
    bool m_anyContents = false;
    WzGeMatrix3d m_firstTransform;
    WzDbObjectId m_firstAttributeId;
};
