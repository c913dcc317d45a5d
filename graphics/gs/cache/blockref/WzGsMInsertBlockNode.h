#pragma once
// The node of a multiple block reference: a block reference node whose
// first cell is drawn and kept once and repeated at every other cell of the
// array by a transform (the layout is learned while the reference draws).
// Cells are visited up to the layout's cap; what lies beyond is skipped
// with one warning per node.

#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/blockref/WzGsMInsertCellLayout.h"

class WzGsMInsertBlockNode : public WzGsBlockReferenceNode
{
    // Registered by the graphics system module (no pseudo-constructor).
    WZ_RX_DECLARE_MEMBERS(WzGsMInsertBlockNode)

    WzGsMInsertBlockNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach);

    bool isMInsert() const override { return true; }
    const WzGsMInsertCellLayout& cellLayout() const noexcept { return m_layout; }
    // A layout with a non-finite spacing is kept as one cell and reported.
    bool setCellLayout(std::int32_t columns, std::int32_t rows, double columnSpacing, double rowSpacing,
                       const WzGeMatrix3d& cellFrame);

    // The first cell at every cell of the array, row by row; without a
    // learned layout the first cell alone.
    void displayNested(WzGsDisplayContext& context) override;
    bool selectNested(WzGsCacheVectorizer& vectorizer) override;

private:
    // Runs f under each cell's repetition transform; false from f stops.
    template <class F> void forEachRepetition(WzGsCacheVectorizer& vectorizer, F f);
    void warnCellsSkipped(std::int64_t skipped);

    WzGsMInsertCellLayout m_layout;
    bool m_warnedSkipped = false;
};
