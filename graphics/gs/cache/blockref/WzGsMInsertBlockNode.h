#pragma once
// The node of a multiple block reference. In repeated mode its first cell
// is drawn and kept once and repeated at every other cell of the array by a
// transform (the layout is learned while the reference draws). In per-cell
// mode (the reference drawn inside a pushed transform, a clip or a section,
// or by a view that cannot play a recording under a placement) every cell
// keeps its own plain contents and attributes and shows them as they are.
// Views drawing in different modes each keep what they drew. Cells are
// visited up to the layout's cap (what lies beyond is skipped with one
// warning per node); at most kMaxKeptCells cells keep their own contents,
// the blocks of further cells are recorded with the reference itself.

#include <memory>
#include <vector>

#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/blockref/WzGsMInsertCellLayout.h"

class WzGsMInsertBlockNode : public WzGsBlockReferenceNode
{
    // Registered by the graphics system module (no pseudo-constructor).
    WZ_RX_DECLARE_MEMBERS(WzGsMInsertBlockNode)

    // One cell of per-cell mode: its contents and its attribute chain.
    struct Cell
    {
        WzSmartPtr<WzGsBlockReferenceNodeImpl> impl;
        WzGsEntityNode* pFirstAttribute = nullptr;
    };
    static constexpr std::int64_t kMaxKeptCells = 16384;
    // How many cells keep their own contents: kMaxKeptCells unless a test
    // lowers it to reach the cells recorded with the reference cheaply (0
    // or less gives the default back).
    static std::int64_t keptCellLimit() noexcept;
    static void setKeptCellLimit(std::int64_t limit) noexcept;

    WzGsMInsertBlockNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach);
    ~WzGsMInsertBlockNode() override;

    bool isMInsert() const override { return true; }
    const WzGsMInsertCellLayout& cellLayout() const noexcept { return m_layout; }
    // A layout with a non-finite spacing is kept as one cell and reported.
    bool setCellLayout(std::int32_t columns, std::int32_t rows, double columnSpacing, double rowSpacing,
                       const WzGeMatrix3d& cellFrame);

    // --- per-cell mode ------------------------------------------------------------------------
    bool perCell() const noexcept { return m_cells != nullptr; }
    const std::vector<Cell>* cells() const noexcept { return m_cells.get(); }
    // The cell of number n; one past the last is appended (a new plain
    // list, no attributes); beyond that the invalid-index error.
    Cell& cellAt(std::int64_t n);
    // Destroys every cell's contents and attributes and leaves repeated mode.
    void releaseCells();

    void drawCellContents(WzGsUpdateContext& context, WzGiDrawable* pBlock, std::int64_t cell, bool perCell,
                          WzGeExtents3d& extents, std::int32_t& lineweight, std::uint32_t& aware) override;
    // In per-cell mode a drawing whose blocks kept no contents (copies drawn
    // as specks) still keeps every cell's attributes in the cell's chain.
    bool attributesOfCell(WzGsUpdateContext& context, std::int64_t cell, bool perCell) override;
    // Cells past the kept-cell limit are recorded with the reference.
    bool takesCell(std::int64_t cell, bool perCell) const override { return !perCell || cell < keptCellLimit(); }
    // The three corner cells other than the first, in world space (what the
    // node's extents are widened by in repeated mode).
    void repeatedCellOffsets(std::vector<WzGeVector3d>& offsets) const override;
    bool repeatsContents(const WzGsViewImpl* pView) const override { return showsRepeated(pView); }
    // Widens valid extents of the first cell by the other corner cells.
    void addCornerCellExtents(WzGeExtents3d& extents) const { m_layout.addCornerCellExtents(extents); }

    // Repeated mode: the first cell at every cell of the array, row by row
    // (without a learned layout the first cell alone). Per-cell mode: each
    // cell's contents and attributes in cell order.
    void displayNested(WzGsDisplayContext& context) override;
    // Selection the same way: the repeated first cell with the shape taken
    // back into that cell's space at each cell, or each cell as it stands.
    bool selectNested(WzGsCacheVectorizer& vectorizer, WzGiDrawable* pDrawable, WzSiSelectVisitor& visitor,
                      std::int32_t mode) override;
    // Played straight into the vectorizer as the display type says: in
    // repeated mode the first cell's contents and attributes at every cell
    // (for extents only at the corner cells, which bound the array), in
    // per-cell mode each cell's as it stands.
    void displayAs(WzGsCacheVectorizer& vectorizer, std::int32_t displayType) override;
    void invalidate(WzGsContainerNode* pParent, WzGsViewImpl* pView, std::uint32_t mask) override;
    void destroy() override;
    // Also a layer changed for the view in some cell.
    bool layersChanged(WzGsViewImpl* pView) override;
    // Every cell's contents and attributes with the reference's own.
    void keepMetafilesForReuse() override;
    void releaseReuseMetafiles() override;
    std::uint32_t pruneReuseMetafiles() override;

private:
    // Runs f under each cell's repetition transform (only the corner cells'
    // with cornersOnly); false from f stops.
    template <class F>
    void forEachRepetition(WzGsCacheVectorizer& vectorizer, std::uint32_t use, F f, bool cornersOnly = false);
    // The mode a view drew the array in last, by its index.
    enum ViewMode : std::uint8_t
    {
        kViewUnknown = 0,
        kViewRepeated = 1,
        kViewPerCell = 2,
    };
    std::uint8_t viewMode(const WzGsViewImpl* pView) const;
    // The view drew the array repeating its first cell while other views
    // keep their cells.
    bool showsRepeated(const WzGsViewImpl* pView) const;
    // The context's view draws the array in that mode: what the other mode
    // kept goes unless another view drawn in it still shows it.
    void enterMode(WzGsUpdateContext& context, bool perCell);
    void warnCellsSkipped(std::int64_t skipped);
    void destroyCells(bool release);
    template <class F> void forEachCellNode(F f);

    WzGsMInsertCellLayout m_layout;
    std::unique_ptr<std::vector<Cell>> m_cells;
    bool m_warnedSkipped = false;
    std::vector<std::uint8_t> m_viewModes;
};
