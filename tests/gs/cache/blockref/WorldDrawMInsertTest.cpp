// What an array insert's drawing teaches its node: the layout from the
// transforms the reference pushes (its placement, then one translation per
// cell), the cells its contents and attributes go to, the stop at the second
// cell's attributes in repeated mode, and the corner offsets that widen
// what the node covers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/blockref/WzGsMInsertBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsReferenceImpl.h"
#include "graphics/gs/cache/blockref/WzGsWorldDrawMInsert.h"
#include "runtime/errors/WzError.h"
#include "gs/support/GsFixture.h"

namespace gstest
{
namespace
{
WzGeMatrix3d wdmTranslation(double x, double y)
{
    WzGeMatrix3d m;
    m.setToTranslation(WzGeVector3d(x, y, 0));
    return m;
}

// Turned by 30 degrees and moved, as an insert's placement.
WzGeMatrix3d wdmPlacement()
{
    WzGeMatrix3d m;
    m.setToRotation(M_PI / 6, WzGeVector3d::kZAxis, WzGePoint3d(0, 0, 0));
    m.setTranslation(WzGeVector3d(40, -7, 0));
    return m;
}
}  // namespace

class WorldDrawMInsertTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        const WzSmartPtr<WzGsModel> m = device->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        ASSERT_TRUE(model);
        node = std::make_unique<WzGsMInsertBlockNode>(model.get(), nullptr, false);
    }
    void TearDown() override
    {
        node.reset();
        model = nullptr;
        GsTest::TearDown();
    }
    // The reference draws its cells as an array insert does: its placement,
    // then per cell the cell's translation and the block.
    void drawCells(WzGsWorldDrawMInsert& draw, int columns, int rows, double dx, double dy,
                   std::vector<std::int64_t>* pContents = nullptr)
    {
        draw.pushedTransform(wdmPlacement());
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j)
            {
                draw.pushedTransform(wdmTranslation(j ? j * dx : 0.0, i ? i * dy : 0.0));
                const std::int64_t cell = draw.nextContents();
                if (pContents) pContents->push_back(cell);
            }
    }
    WzGsBaseModelPtr model;
    std::unique_ptr<WzGsMInsertBlockNode> node;
};

TEST_F(WorldDrawMInsertTest, TheLayoutIsLearnedFromTheCellsTranslations)
{
    const struct
    {
        int columns, rows;
        double dx, dy;
    } cases[] = {
        {3, 2, 2.5, -1.25},  // the two rows of the edge case
        {4, 3, 0.7, 0.0},    // rows stacked on the first: x going back to 0 ends the row
        {3, 2, 0.0, 1.5},    // columns stacked: the first row stays at x 0
        {1, 5, 0.0, 3e-3},   // one column, small spacing
        {5, 1, -2.0, 0.0},   // one row, to the left
        {1, 1, 9.0, 9.0},    // one cell: no spacing to learn
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.columns << " x " << k.rows << " by " << k.dx << ", " << k.dy);
        WzGsWorldDrawMInsert draw(*node, false);
        drawCells(draw, k.columns, k.rows, k.dx, k.dy);
        draw.beginAttributes();
        const WzGsMInsertCellLayout& layout = node->cellLayout();
        EXPECT_EQ(layout.columns(), k.columns);
        EXPECT_EQ(layout.rows(), k.rows);
        EXPECT_NEAR(layout.columnSpacing(), k.columns > 1 ? k.dx : 0.0, 1e-12);
        EXPECT_NEAR(layout.rowSpacing(), k.rows > 1 ? k.dy : 0.0, 1e-12);
        // The placement is the frame the cells repeat in.
        EXPECT_TRUE(layout.cellFrame().isEqualTo(wdmPlacement()));
        // Pushes of the attribute section only move the attributes.
        draw.pushedTransform(wdmTranslation(50, 0));
        draw.finish();
        EXPECT_EQ(node->cellLayout().columns(), k.columns);
    }
}

TEST_F(WorldDrawMInsertTest, RepeatedModeDrawsTheFirstCellAndStopsAtTheSecondCellsAttributes)
{
    WzGsWorldDrawMInsert draw(*node, false);
    std::vector<std::int64_t> contents;
    drawCells(draw, 3, 2, 1.0, 1.0, &contents);
    // Only the first cell's block is drawn; the rest are counted.
    EXPECT_EQ(contents, (std::vector<std::int64_t>{0, -1, -1, -1, -1, -1}));
    const WzDbObjectId a = testStubId(0x61), b = testStubId(0x62);
    std::int64_t cell = -1;
    // An attribute met before the section was announced begins it.
    EXPECT_TRUE(draw.attribute(a, cell));
    EXPECT_TRUE(draw.inAttributes());
    EXPECT_EQ(node->cellLayout().columns(), 3);
    EXPECT_EQ(cell, 0);
    EXPECT_TRUE(draw.attribute(b, cell));
    EXPECT_EQ(cell, 0);
    EXPECT_FALSE(draw.stopped());
    // The first attribute again: the second cell's begin.
    EXPECT_FALSE(draw.attribute(a, cell));
    EXPECT_TRUE(draw.stopped());
    EXPECT_TRUE(*draw.stopFlag());
    // Nor is anything after it taken into the first cell's chain.
    EXPECT_FALSE(draw.attribute(b, cell));
    draw.finish();
    draw.clearStop();
    EXPECT_FALSE(*draw.stopFlag());
}

TEST_F(WorldDrawMInsertTest, PerCellModeKeepsEveryCellsContentsAndAttributes)
{
    WzGsWorldDrawMInsert draw(*node, true);
    std::vector<std::int64_t> contents;
    drawCells(draw, 2, 2, 1.0, 1.0, &contents);
    EXPECT_EQ(contents, (std::vector<std::int64_t>{0, 1, 2, 3}));
    draw.beginAttributes();
    const WzDbObjectId a = testStubId(0x63), b = testStubId(0x64);
    std::vector<std::int64_t> cells;
    for (int k = 0; k < 4; ++k)
        for (const WzDbObjectId& id : {a, b})
        {
            std::int64_t cell = -1;
            EXPECT_TRUE(draw.attribute(id, cell));
            cells.push_back(cell);
        }
    EXPECT_EQ(cells, (std::vector<std::int64_t>{0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_FALSE(draw.stopped());

    // Cells are appended one past the last; further is an invalid index.
    EXPECT_TRUE(node->cellAt(0).impl);
    EXPECT_TRUE(node->cellAt(1).impl);
    EXPECT_EQ(node->cells()->size(), 2u);
    EXPECT_THROW(node->cellAt(3), WzError);
    EXPECT_TRUE(node->perCell());
    // Past the kept cells a cell's block and attributes are recorded with
    // the reference (repeated mode keeps one cell whatever the count).
    EXPECT_TRUE(node->takesCell(WzGsMInsertBlockNode::kMaxKeptCells - 1, true));
    EXPECT_FALSE(node->takesCell(WzGsMInsertBlockNode::kMaxKeptCells, true));
    EXPECT_TRUE(node->takesCell(WzGsMInsertBlockNode::kMaxKeptCells, false));
    node->releaseCells();
    EXPECT_FALSE(node->perCell());
}

TEST_F(WorldDrawMInsertTest, CornerOffsetsFollowTheFrameAndNonFiniteSpacingShowsOneCell)
{
    WzGsWorldDrawMInsert draw(*node, false);
    drawCells(draw, 3, 4, 2.0, -5.0);
    draw.finish();
    std::vector<WzGeVector3d> offsets;
    node->repeatedCellOffsets(offsets);
    ASSERT_EQ(offsets.size(), 3u);
    // The far corner (4, -15) in the cell space, turned by 30 degrees.
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    EXPECT_NEAR(offsets[0].x, 4 * c + 15 * s, 1e-9);
    EXPECT_NEAR(offsets[0].y, 4 * s - 15 * c, 1e-9);
    EXPECT_NEAR(offsets[1].x, 4 * c, 1e-9);
    EXPECT_NEAR(offsets[2].y, -15 * c, 1e-9);
    // Extents of the first cell widened by the corners cover every cell.
    WzGeExtents3d box({0, 0, 0}, {1, 1, 0});
    node->addCornerCellExtents(box);
    EXPECT_NEAR(box.minPoint().y, -15 * c, 1e-9);
    EXPECT_NEAR(box.maxPoint().x, 1 + 4 * c + 15 * s, 1e-9);

    // A learned spacing that is not finite keeps one cell and no offsets.
    EXPECT_FALSE(node->setCellLayout(3, 4, std::numeric_limits<double>::infinity(), 1.0, wdmPlacement()));
    offsets.clear();
    node->repeatedCellOffsets(offsets);
    EXPECT_TRUE(offsets.empty());
}
}  // namespace gstest
