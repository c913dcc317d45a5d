/*
 * Draws, shows and selects an array insert in one of two modes, remembered for each view. In
 * repeated mode the node keeps the first cell's contents and attributes once and plays them again
 * under each cell's transform; in per-cell mode m_cells holds a separate implementation and
 * attribute chain for each kept cell. Drawing cell 0 enters the mode through enterMode, and later
 * display, selection and extents passes choose their path from m_cells and the view's entry in
 * m_viewModes. Both sets of contents can exist at once while views differ in mode, so upkeep such
 * as invalidation and reuse handles the cells first and then calls the base class.
 */
#include "graphics/gs/cache/blockref/WzGsMInsertBlockNode.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "gi/WzGiGeometry.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "graphics/gs/cache/WzGsSelectContext.h"
#include "graphics/gs/cache/WzGsSelection.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "graphics/gs/cache/blockref/WzGsReferenceImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxSystemServices.h"

namespace
{
// Without system services the message is dropped silently, so warnings never stop a drawing.
void miWarn(const std::u16string& text)
{
    if (WzRxSystemServices* pSystem = rxSystemServices()) pSystem->warning(WzString(text.c_str()));
}

// Copying char by char into UTF-16 is enough here, because std::to_string yields only ASCII digits
// and perhaps a minus sign.
std::u16string miNumber(std::int64_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// 0 means that no limit was set and kMaxKeptCells applies. Relaxed access is enough since the
// number guards no other data.
std::atomic<std::int64_t> s_miKeptCellLimit{0};

bool miFinite(const WzGeVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A cell's repetition transform pushed on the vectorizer's log target and
// announced to its placement hook for a scope: recordings kept in output
// coordinates follow the hook, not the model transform.
class MiPushed
{
public:
    MiPushed(WzGsCacheVectorizer& vect, const WzGeMatrix3d& xfm, std::uint32_t use)
        : m_vect(vect), m_geometry(vect.logTarget()), m_use(use)
    {
        // The geometry's transform goes first, so a throwing hook leaves just this one push to
        // undo. The catch block must do it, because a destructor does not run for an object whose
        // constructor threw.
        m_geometry.pushModelTransform(xfm);
        try
        {
            m_vect.pushPlacement(xfm, use);
        }
        catch (...)
        {
            // Not announced: the geometry's transform comes off again.
            m_geometry.popModelTransform();
            throw;
        }
    }
    ~MiPushed()
    {
        // Undone in the reverse order of the constructor, with the same use value the placement
        // was announced with.
        m_vect.popPlacement(m_use);
        m_geometry.popModelTransform();
    }
    // A copy would pop both stacks a second time.
    MiPushed(const MiPushed&) = delete;
    MiPushed& operator=(const MiPushed&) = delete;

private:
    WzGsCacheVectorizer& m_vect;
    WzGiWorldGeometry& m_geometry;
    std::uint32_t m_use;
};

// A move pushed on the vectorizer's log target alone for a scope: what is
// drawn whole moves, recordings stay where they were made.
class MiMoved
{
public:
    MiMoved(WzGsCacheVectorizer& vect, const WzGeVector3d& step) : m_geometry(vect.logTarget())
    {
        m_geometry.pushModelTransform(WzGeMatrix3d::translation(step));
    }
    ~MiMoved() { m_geometry.popModelTransform(); }
    MiMoved(const MiMoved&) = delete;
    MiMoved& operator=(const MiMoved&) = delete;

private:
    WzGiWorldGeometry& m_geometry;
};
}  // namespace

std::int64_t WzGsMInsertBlockNode::keptCellLimit() noexcept
{
    const std::int64_t limit = s_miKeptCellLimit.load(std::memory_order_relaxed);
    return limit > 0 ? limit : kMaxKeptCells;
}

void WzGsMInsertBlockNode::setKeptCellLimit(std::int64_t limit) noexcept
{
    // The limit can be lowered but not raised past kMaxKeptCells. Zero or a negative value, such
    // as -5, is stored as 0 and brings the default back.
    s_miKeptCellLimit.store(limit > 0 ? std::min(limit, kMaxKeptCells) : 0, std::memory_order_relaxed);
}

WzGsMInsertBlockNode::WzGsMInsertBlockNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach)
    : WzGsBlockReferenceNode(pModel, pDrawable, attach)
{
}

WzGsMInsertBlockNode::~WzGsMInsertBlockNode()
{
    // A damaged chain must not escape a destructor: what is left is lost
    // with the node.
    try
    {
        destroyCells(true);
    }
    catch (const WzError&)
    {
        m_cells.reset();
    }
}

// Answers false, after a warning, when the layout refuses the values.
bool WzGsMInsertBlockNode::setCellLayout(std::int32_t columns, std::int32_t rows, double columnSpacing,
                                         double rowSpacing, const WzGeMatrix3d& cellFrame)
{
    if (m_layout.set(columns, rows, columnSpacing, rowSpacing, cellFrame)) return true;
    miWarn(u"An array insert with a non-finite spacing shows its first cell only.");
    return false;
}

// Warns at most once for the node: repetitions are walked on every display, and the flag is not
// cleared here, so the same message does not come back with each pass.
void WzGsMInsertBlockNode::warnCellsSkipped(std::int64_t skipped)
{
    if (skipped <= 0 || m_warnedSkipped) return;
    m_warnedSkipped = true;
    miWarn(u"An array insert has more cells than are shown; " + miNumber(skipped) + u" cells were skipped.");
}

// Finds cell n, or appends it when n is exactly the next free number. With 3 cells held, n = 3
// adds a fourth, while n = 5 or n = -1 throws, so cells have to be created in order without gaps.
// A new cell starts with an empty plain list of its own. The returned reference holds only until
// the next append, which may move the vector's storage.
WzGsMInsertBlockNode::Cell& WzGsMInsertBlockNode::cellAt(std::int64_t n)
{
    if (!m_cells) m_cells = std::make_unique<std::vector<Cell>>();
    if (n >= 0 && std::uint64_t(n) == m_cells->size())
        m_cells->push_back(Cell{WzSmartPtr<WzGsBlockReferenceNodeImpl>(wzGsNewImpl<WzGsReferenceImpl>()), nullptr});
    if (n < 0 || std::uint64_t(n) >= m_cells->size()) throw WzError_InvalidIndex();
    return (*m_cells)[std::size_t(n)];
}

// Empties each cell's contents and attribute chain. With release the vector goes too, and a null
// m_cells sends later passes down the repeated path; without it the vector and the implementations
// remain.
void WzGsMInsertBlockNode::destroyCells(bool release)
{
    if (!m_cells) return;
    for (Cell& cell : *m_cells)
    {
        if (cell.impl) cell.impl->destroySubitems();
        destroyChain(cell.pFirstAttribute);
    }
    if (release) m_cells.reset();
}

void WzGsMInsertBlockNode::releaseCells()
{
    destroyCells(true);
}

void WzGsMInsertBlockNode::drawCellContents(WzGsUpdateContext& context, WzGiDrawable* pBlock, std::int64_t cell,
                                            bool perCell, WzGeExtents3d& extents, std::int32_t& lineweight,
                                            std::uint32_t& aware)
{
    // The answers are cleared first, so a cell that draws nothing reports empty extents and zeros
    // instead of the caller's old values.
    extents = WzGeExtents3d();
    lineweight = 0;
    aware = 0;
    if (!perCell)
    {
        // Repeated mode is taken up again at the first cell of a drawing.
        if (cell == 0)
        {
            enterMode(context, false);
            WzGsBlockReferenceNode::drawContents(context, pBlock, extents, lineweight, aware);
        }
        return;
    }
    // Past the kept cells the block is recorded with the reference.
    if (!takesCell(cell, true)) return;
    // The vector is made before any cell exists, since a non-null m_cells is what tells display
    // and selection that per-cell contents are held.
    if (cell == 0)
    {
        enterMode(context, true);
        if (!m_cells) m_cells = std::make_unique<std::vector<Cell>>();
    }
    attachToBlock(pBlock);
    Cell& c = cellAt(cell);
    // The cell's own implementation is passed in directly, so its entities are recorded where this
    // cell stands and do not mix with the node's own contents.
    drawContentsWithFallback(context, pBlock, *c.impl, true, extents, lineweight, aware);
}

bool WzGsMInsertBlockNode::attributesOfCell(WzGsUpdateContext& context, std::int64_t cell, bool perCell)
{
    // Attributes may be the first thing drawn for a cell. If the contents of cell 0 have already
    // put this view in per-cell mode, entering it again is skipped.
    if (perCell && cell == 0 && (!m_cells || viewMode(context.view()) != kViewPerCell))
    {
        enterMode(context, true);
        if (!m_cells) m_cells = std::make_unique<std::vector<Cell>>();
    }
    if (!perCell)
    {
        // Repeated mode: the node's chain.
        if (cell == 0) pointAttributeCursorAt(&firstAttributeRef());
        // Only cell 0 keeps attributes in repeated mode; the other cells show the same chain
        // again.
        return cell == 0;
    }
    // A cell number equal to the size passes, because cellAt then appends that cell. A larger one
    // is refused here, where cellAt would throw.
    if (cell >= keptCellLimit() || cell < 0 || std::uint64_t(cell) > m_cells->size()) return false;
    Cell& c = cellAt(cell);
    // The cursor points into the vector's storage, which a later append can move, so it is set
    // anew for each cell.
    pointAttributeCursorAt(&c.pFirstAttribute);
    return true;
}

// Falls back to index 0 without a view or model. A view that has not drawn the reference yet has
// no entry and reads as kViewUnknown.
std::uint8_t WzGsMInsertBlockNode::viewMode(const WzGsViewImpl* pView) const
{
    const auto* pModel = static_cast<const WzGsBaseModel*>(model());
    const std::uint32_t i = pModel && pView ? pView->viewportIndexFor(pModel) : 0u;
    return i < m_viewModes.size() ? m_viewModes[i] : std::uint8_t(kViewUnknown);
}

// An unknown view answers false, which is why callers test m_cells for null as well before taking
// the per-cell path.
bool WzGsMInsertBlockNode::showsRepeated(const WzGsViewImpl* pView) const
{
    return viewMode(pView) == kViewRepeated;
}

// Records the view's mode and frees the other mode's contents once no other view still needs them.
void WzGsMInsertBlockNode::enterMode(WzGsUpdateContext& context, bool perCell)
{
    const auto* pModel = static_cast<const WzGsBaseModel*>(model());
    const std::uint32_t i = pModel && context.view() ? context.view()->viewportIndexFor(pModel) : 0u;
    // Slots added in between stay unknown: view index 3 with one entry grows the list to four,
    // leaving 1 and 2 as kViewUnknown.
    if (i >= m_viewModes.size()) m_viewModes.resize(std::size_t(i) + 1, kViewUnknown);
    m_viewModes[i] = perCell ? kViewPerCell : kViewRepeated;
    // Views drawn in the other mode (a view taking recordings under a
    // transform and one that cannot) keep what they recorded: every view
    // is regenerated before any is shown.
    const std::uint8_t other = perCell ? kViewRepeated : kViewPerCell;
    // A view counts only while its word is set. Suppose view 0 is repeated and view 1 enters
    // per-cell mode: the early return keeps both sets. When view 0 later goes per cell too, the
    // loop finds no repeated view and the node's own contents are freed.
    for (std::uint32_t j = 0; j < m_viewModes.size(); ++j)
        if (j != i && m_viewModes[j] == other && !awareFlagsUnset(j)) return;
    if (perCell)
    {
        // The node's own contents and chain serve repeated mode only.
        destroyNodes();
        // Comes after destroyNodes, which needs the implementation to reach the nodes it deletes.
        setImpl(nullptr);
        destroyAttributes();
    }
    else
        releaseCells();
}

// Gives the offsets of the three far corner cells from the first one. Four columns 10 apart and
// three rows 5 apart give dx = 30 and dy = 10, hence (30,10), (30,0) and (0,10), each turned by
// the cell frame as a vector. With a single row dy is 0, so a zero offset and a repeated one
// appear in the list.
void WzGsMInsertBlockNode::repeatedCellOffsets(std::vector<WzGeVector3d>& offsets) const
{
    if (m_layout.cellCount() <= 1) return;
    const double dx = (m_layout.columns() - 1) * m_layout.columnSpacing();
    const double dy = (m_layout.rows() - 1) * m_layout.rowSpacing();
    for (const WzGeVector3d& offset : {WzGeVector3d(dx, dy, 0), WzGeVector3d(dx, 0, 0), WzGeVector3d(0, dy, 0)})
    {
        const WzGeVector3d world = m_layout.cellFrame().multiplyVector(offset);
        // An overflowing product is left out, so infinities and NaN do not reach the caller's
        // extents.
        if (miFinite(world)) offsets.push_back(world);
    }
}

// Runs f once for each cell, with that cell's transform pushed for just the length of the call. A
// layout of one cell runs f once with the identity and pushes nothing. The abort check comes
// before each push, so a cancelled pass does no further work.
template <class F>
void WzGsMInsertBlockNode::forEachRepetition(WzGsCacheVectorizer& vectorizer, std::uint32_t use, F f,
                                             bool cornersOnly)
{
    if (m_layout.cellCount() <= 1)
    {
        f(WzGeMatrix3d());
        return;
    }
    const std::int64_t skipped = m_layout.forEachCell(cornersOnly, [&](std::int32_t row, std::int32_t column)
    {
        if (vectorizer.passAborted()) return false;
        const WzGeMatrix3d xfm = m_layout.repetitionTransform(row, column);
        MiPushed pushed(vectorizer, xfm, use);
        return f(xfm);
    });
    warnCellsSkipped(skipped);
}

void WzGsMInsertBlockNode::displayNested(WzGsDisplayContext& context)
{
    // The per-view test is needed because m_cells may exist for another view while this one was
    // drawn repeated.
    if (!m_cells || showsRepeated(context.vectorizer().cacheView()))
    {
        forEachRepetition(context.vectorizer(), WzGsCacheVectorizer::kPlacementRepeat, [&](const WzGeMatrix3d&)
        {
            WzGsBlockReferenceNode::displayNested(context);
            return true;
        });
        return;
    }
    // Each cell was drawn where it stands.
    const bool wholeBranch = (flags() & kHighlightedAll) != 0;
    for (Cell& cell : *m_cells)
    {
        if (context.vectorizer().passAborted()) return;
        // A cell without entities still shows its attributes, which are handled separately below.
        if (cell.impl && cell.impl->firstEntity()) cell.impl->display(context, wholeBranch);
        displayAttributeChain(context, cell.pFirstAttribute);
    }
}

void WzGsMInsertBlockNode::displayAs(WzGsCacheVectorizer& vectorizer, std::int32_t displayType)
{
    if (m_cells && !showsRepeated(vectorizer.cacheView()))
    {
        for (Cell& cell : *m_cells)
        {
            if (vectorizer.passAborted()) return;
            if (cell.impl) cell.impl->playAll(vectorizer, displayType);
            displayChainAs(vectorizer, cell.pFirstAttribute, displayType);
        }
        return;
    }
    WzGsBlockReferenceNodeImpl* pContents = contentsFor(vectorizer.cacheView());
    if (!pContents)
    {
        // Recorded as a plain entity, the recording holds every cell.
        if (!firstAttributeNode()) WzGsEntityNode::displayAs(vectorizer, displayType);
        return;
    }
    // For an extents pass only the corner cells are asked for: the others are shifted copies lying
    // between them, so the box around the corners already covers the grid.
    forEachRepetition(
        vectorizer, WzGsCacheVectorizer::kPlacementRepeat,
        [&](const WzGeMatrix3d&)
        {
            pContents->playAll(vectorizer, displayType);
            displayChainAs(vectorizer, firstAttributeNode(), displayType);
            return true;
        },
        displayType == kDisplayExtents);
}

bool WzGsMInsertBlockNode::selectNested(WzGsCacheVectorizer& vectorizer, WzGiDrawable* pDrawable,
                                        WzSiSelectVisitor& visitor, std::int32_t mode)
{
    WzGsSelectContext context(vectorizer, pDrawable, visitor, mode);
    bool hit = false;
    // Every cell's contents, then every cell's attributes: the order the
    // reference draws them in.
    if (!m_cells || showsRepeated(vectorizer.cacheView()))
    {
        WzGsBlockReferenceNodeImpl* pContents = contentsFor(vectorizer.cacheView());
        // The check for attributes spares a second walk over all cells when the chain is empty.
        for (const bool attributes : {false, true})
        {
            if (attributes && !firstAttributeNode()) break;
            // One set of recordings serves every cell, so the selection shape is moved back by the
            // inverse transform instead. For a cell 30 units along x, the shape shifts by -30 and
            // is tested against the first cell's recordings.
            forEachRepetition(vectorizer, WzGsCacheVectorizer::kPlacementSelect, [&](const WzGeMatrix3d& xfm)
            {
                // The first cell's recordings lie where that cell stands.
                WzGsSelectShapeScope shape(context, xfm.inverse());
                WzGsSelectRecordingScope recordings(visitor, xfm);
                if (attributes ? selectAttributeChain(vectorizer, firstAttributeNode())
                               : selectContents(context, pContents, true))
                    hit = true;
                // The walk goes on after a hit, since further cells may be hit too; an aborted
                // pass is what ends it early.
                return true;
            });
        }
        return hit;
    }
    // Each cell's recordings lie where the cell stands, but a node drawn
    // whole draws its own drawable: the block's entities under the cell's
    // placement in the reference, the attributes moved by the cell's offset,
    // as the reference draws that cell.
    const std::int64_t columns = m_layout.columns();
    // Turns a cell number back into row and column, cells being numbered row by row. With 3
    // columns, cell 7 is row 2, column 1. A cell beyond the layout's rows gets a zero offset, and
    // the column check avoids dividing by zero.
    const auto offsetOf = [&](std::size_t n)
    {
        const std::int64_t row = columns > 0 ? std::int64_t(n) / columns : 0;
        const std::int64_t column = columns > 0 ? std::int64_t(n) % columns : 0;
        return row < m_layout.rows() ? m_layout.cellOffset(std::int32_t(row), std::int32_t(column)) : WzGeVector3d();
    };
    for (const bool attributes : {false, true})
        for (std::size_t n = 0; n < m_cells->size() && !vectorizer.passAborted(); ++n)
        {
            Cell& cell = (*m_cells)[n];
            const WzGeVector3d offset = offsetOf(n);
            if (!attributes)
            {
                // This placement replaces the reference's block transform, hence the false before
                // it. The offset is measured along the cell frame's own axes, so it is applied
                // inside the frame.
                const WzGeMatrix3d placement = m_layout.cellFrame() * WzGeMatrix3d::translation(offset);
                if (selectContents(context, cell.impl.get(), false, &placement)) hit = true;
                continue;
            }
            if (!cell.pFirstAttribute) continue;
            const WzGeVector3d step = m_layout.cellFrame().multiplyVector(offset);
            // A step that is not finite would spoil the model transform, so the cell's attributes
            // are passed over.
            if (!miFinite(step)) continue;
            MiMoved moved(vectorizer, step);
            if (selectAttributeChain(vectorizer, cell.pFirstAttribute)) hit = true;
        }
    return hit;
}

void WzGsMInsertBlockNode::invalidate(WzGsContainerNode* pParent, WzGsViewImpl* pView, std::uint32_t mask)
{
    if (m_cells)
    {
        // The cells' chains are kept only while the reference's attributes
        // are still the ones the first cell holds.
        const WzGiDrawablePtr pDrawable = underlyingDrawable();
        // Checking the first cell is enough, as all cells draw the same attributes. A missing
        // drawable or an empty vector counts as no match, and the chains go.
        const bool keep = pDrawable && !m_cells->empty() &&
                          attributesMatch(pDrawable.get(), m_cells->front().pFirstAttribute);
        for (Cell& cell : *m_cells)
        {
            if (cell.impl) cell.impl->invalidate(pParent, pView, mask);
            if (!keep)
                destroyChain(cell.pFirstAttribute);
            else
                for (WzGsEntityNode* p = cell.pFirstAttribute; p; p = p->nextEntity(0))
                {
                    // Tested before the loop steps on, because nextEntity(0) may be followed only
                    // on a node in the plain link form.
                    if (p->hasPerViewportLinks()) throw WzError_InvalidIndex();
                    p->invalidate(nullptr, pView, mask);
                }
        }
    }
    // Runs in both modes, as the node's own contents may still serve a view in repeated mode.
    WzGsBlockReferenceNode::invalidate(pParent, pView, mask);
}

void WzGsMInsertBlockNode::destroy()
{
    // The cells stay, emptied.
    destroyCells(false);
    WzGsBlockReferenceNode::destroy();
}

// Calls f with exactly one non-null argument: first the cell's implementation, then each attribute
// node. The next link is read after f returns, so f must not delete or unlink the node it is
// given.
template <class F> void WzGsMInsertBlockNode::forEachCellNode(F f)
{
    if (!m_cells) return;
    for (Cell& cell : *m_cells)
    {
        if (cell.impl) f(static_cast<WzGsEntityNode*>(nullptr), cell.impl.get());
        for (WzGsEntityNode* p = cell.pFirstAttribute; p; p = p->nextEntity(0))
        {
            if (p->hasPerViewportLinks()) throw WzError_InvalidIndex();
            f(p, static_cast<WzGsBlockReferenceNodeImpl*>(nullptr));
        }
    }
}

void WzGsMInsertBlockNode::keepMetafilesForReuse()
{
    forEachCellNode([](WzGsEntityNode* p, WzGsBlockReferenceNodeImpl* pImpl)
    {
        if (p) p->keepMetafilesForReuse();
        if (pImpl) pImpl->keepMetafilesForReuse();
    });
    WzGsBlockReferenceNode::keepMetafilesForReuse();
}

void WzGsMInsertBlockNode::releaseReuseMetafiles()
{
    forEachCellNode([](WzGsEntityNode* p, WzGsBlockReferenceNodeImpl* pImpl)
    {
        if (p) p->releaseReuseMetafiles();
        if (pImpl) pImpl->releaseReuseMetafiles();
    });
    WzGsBlockReferenceNode::releaseReuseMetafiles();
}

std::uint32_t WzGsMInsertBlockNode::pruneReuseMetafiles()
{
    forEachCellNode([](WzGsEntityNode* p, WzGsBlockReferenceNodeImpl* pImpl)
    {
        if (p) p->pruneReuseMetafiles();
        if (pImpl) pImpl->pruneReuseMetafiles();
    });
    return WzGsBlockReferenceNode::pruneReuseMetafiles();
}

// Asks the node's own contents first, then looks through the cells for a recording made for this
// view on a changed layer. Nodes without a recording for the view do not count.
bool WzGsMInsertBlockNode::layersChanged(WzGsViewImpl* pView)
{
    if (WzGsBlockReferenceNode::layersChanged(pView)) return true;
    if (!m_cells || !pView) return false;
    const std::uint32_t i = model() ? pView->viewportIndexFor(static_cast<const WzGsBaseModel*>(model())) : 0u;
    bool any = false;
    forEachCellNode([&](WzGsEntityNode* p, WzGsBlockReferenceNodeImpl* pImpl)
    {
        // Bounds the walk of one list to 16,777,216 nodes, so links that form a loop cannot hang
        // it.
        std::uint32_t budget = 1u << 24;
        for (WzGsEntityNode* q = pImpl ? pImpl->firstEntity() : p; q && !any && budget > 0; --budget)
        {
            const MetafilePtr m = q->metafileForDisplay(pView);
            // Once set, any makes the loop condition fail at once for the remaining cells:
            // forEachCellNode has no early exit, so it still visits them, but cheaply.
            any = m && WzGsEntityNode::layersChanged(*m, i);
            // An attribute node is examined alone, because forEachCellNode already steps through
            // its chain; only an implementation's list is walked here.
            if (!pImpl) break;
            if (q->hasPerViewportLinks()) throw WzError_InvalidIndex();
            q = q->nextEntity(0);
        }
    });
    return any;
}
