// The array of a multiple block reference: cell offsets and repetition
// transforms under a turned frame, the corner walk for extents, the cap on
// visited cells of a huge array, a stopped walk, and layouts that cannot be
// repeated.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "graphics/gs/cache/blockref/WzGsMInsertCellLayout.h"

namespace
{
WzGeMatrix3d mcTurnedFrame()
{
    // Turned by 30 degrees about z and moved: offsets in the cell space
    // must come out turned in the world.
    WzGeMatrix3d frame;
    frame.setToRotation(M_PI / 6, WzGeVector3d::kZAxis, WzGePoint3d(0, 0, 0));
    frame.setTranslation(WzGeVector3d(100, 50, 0));
    return frame;
}

TEST(MInsertCellLayoutTest, CellsOfAThreeByTwoArrayRepeatAlongTheFramesAxes)
{
    WzGsMInsertCellLayout layout;
    ASSERT_TRUE(layout.set(3, 2, 4.0, -1.5, mcTurnedFrame()));
    EXPECT_EQ(layout.cellCount(), 6);
    std::vector<std::pair<int, int>> cells;
    EXPECT_EQ(layout.forEachCell(false, [&](std::int32_t i, std::int32_t j) {
        cells.emplace_back(i, j);
        return true;
    }), 0);
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
    // Row 1, column 2: offset (8, -1.5) turned by 30 degrees, applied to a
    // point of the first cell in world space.
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const WzGePoint3d p(101, 52, 3);
    const WzGePoint3d moved = layout.repetitionTransform(1, 2).multiplyPoint(p);
    EXPECT_NEAR(moved.x, p.x + 8 * c + 1.5 * s, 1e-9);
    EXPECT_NEAR(moved.y, p.y + 8 * s - 1.5 * c, 1e-9);
    EXPECT_NEAR(moved.z, 3, 1e-12);

    cells.clear();
    layout.forEachCell(true, [&](std::int32_t i, std::int32_t j) {
        cells.emplace_back(i, j);
        return true;
    });
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{0, 0}, {0, 2}, {1, 0}, {1, 2}}));
}

TEST(MInsertCellLayoutTest, CornerExtentsCoverTheWholeArray)
{
    WzGsMInsertCellLayout layout;
    layout.set(3, 2, 4.0, 10.0, WzGeMatrix3d());
    WzGeExtents3d box({0, 0, 0}, {1, 1, 0});
    layout.addCornerCellExtents(box);
    EXPECT_EQ(box.minPoint().x, 0);
    EXPECT_EQ(box.maxPoint().x, 9);
    EXPECT_EQ(box.maxPoint().y, 11);
    // Under the turned frame the far corner moves along the turned axes.
    layout.set(2, 1, 10.0, 0.0, mcTurnedFrame());
    WzGeExtents3d turned({0, 0, 0}, {0, 0, 0});
    layout.addCornerCellExtents(turned);
    EXPECT_NEAR(turned.maxPoint().x, 10 * std::cos(M_PI / 6), 1e-9);
    EXPECT_NEAR(turned.maxPoint().y, 10 * std::sin(M_PI / 6), 1e-9);
    WzGeExtents3d empty;
    layout.addCornerCellExtents(empty);
    EXPECT_FALSE(empty.isValidExtents());
}

TEST(MInsertCellLayoutTest, HugeArraysAreWalkedToTheCapAndStoppedWalksEnd)
{
    WzGsMInsertCellLayout layout;
    layout.set(32767, 32767, 1.0, 1.0, WzGeMatrix3d());
    EXPECT_EQ(layout.cellCount(), 32767LL * 32767LL);
    std::int64_t visited = 0;
    const std::int64_t skipped = layout.forEachCell(false, [&](std::int32_t, std::int32_t) { return ++visited > 0; });
    EXPECT_EQ(visited, WzGsMInsertCellLayout::kMaxVisitedCells);
    EXPECT_EQ(skipped, 32767LL * 32767LL - WzGsMInsertCellLayout::kMaxVisitedCells);
    visited = 0;
    EXPECT_EQ(layout.forEachCell(true, [&](std::int32_t, std::int32_t) { return ++visited > 0; }), 0);
    EXPECT_EQ(visited, 4);
    // A visitor that stops (the pass aborted) ends the walk at once.
    visited = 0;
    EXPECT_EQ(layout.forEachCell(false, [&](std::int32_t, std::int32_t) { return ++visited < 3; }), 0);
    EXPECT_EQ(visited, 3);
}

TEST(MInsertCellLayoutTest, LayoutsThatCannotRepeat)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row
    {
        std::int32_t columns, rows;
        double columnSpacing, rowSpacing;
        bool accepted;
        std::int64_t cells;
    };
    const Row rows[] = {
        {3, 2, nan, 1, false, 1}, {3, 2, 1, inf, false, 1}, {0, 5, 1, 1, true, 0},
        {4, -1, 1, 1, true, 0},   {1, 1, 0, 0, true, 1},
    };
    for (const Row& row : rows)
    {
        WzGsMInsertCellLayout layout;
        EXPECT_EQ(layout.set(row.columns, row.rows, row.columnSpacing, row.rowSpacing, WzGeMatrix3d()), row.accepted);
        EXPECT_EQ(layout.cellCount(), row.cells) << row.columns << "x" << row.rows;
        std::int64_t visited = 0;
        layout.forEachCell(false, [&](std::int32_t, std::int32_t) { return ++visited > 0; });
        EXPECT_EQ(visited, row.cells);
        EXPECT_TRUE(std::isfinite(layout.repetitionTransform(0, 0)(0, 3)));
    }
}
}  // namespace
