// Cells of several contents in the table's block: the contents arranged in
// a "*U" block stacked, side by side or flowing, automatically scaled
// blocks sharing the free room, and the placement of that block in the
// cell; cells of one block, placed by alignment, scale and rotation; all
// against positions worked out by hand.

#include "fileio/DwgLoadFixture.h"
#include "../CommonDataFixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/mtext/WzDbMText.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/table/WzTableLayout.h"
#include "database/tablevalues/WzValue.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "database/text/WzDbAttribute.h"
#include "geometry/base/WzGeExtents3d.h"
#include "runtime/errors/WzError.h"

namespace table_multiple_contents_test
{
WzDbTableImpl* implOf(WzDbTable* p) { return static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(p)); }

// One entity of a "*U" block: where it is inserted or located, its scale,
// and for a text its measured size.
struct Placed
{
    bool text = false;
    WzGePoint3d at;
    double scale = 1.0;
    double width = 0.0;
    double height = 0.0;
};

std::vector<Placed> entitiesOf(const WzDbObjectId& blockId)
{
    std::vector<Placed> out;
    WzDbObjectPtr pObject = blockId.open(WzDb::kForRead);
    const auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pEntity = it->objectId().open(WzDb::kForRead);
        Placed p;
        if (const auto* pText = dynamic_cast<const WzDbMText*>(pEntity.get()))
        {
            p.text = true;
            p.at = pText->location();
            p.width = pText->actualWidth();
            p.height = pText->actualHeight();
        }
        else if (const auto* pRef = dynamic_cast<const WzDbBlockReference*>(pEntity.get()))
        {
            p.at = pRef->position();
            p.scale = pRef->scaleFactors().sx;
        }
        else
            continue;
        out.push_back(p);
    }
    return out;
}

std::size_t blockCount(WzDbDatabase* pDb)
{
    std::size_t n = 0;
    WzDbObjectPtr pObject = pDb->blockTableId().open(WzDb::kForRead);
    const auto pTable = checkedCast<WzDbBlockTable>(pObject.get());
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step()) ++n;
    return n;
}

void expectAt(const WzGePoint3d& actual, double x, double y)
{
    EXPECT_NEAR(actual.x, x, 1e-9);
    EXPECT_NEAR(actual.y, y, 1e-9);
}

class TableMultipleContentsTest : public DwgLoadFixture
{
public:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
        // A block whose extents are 2 wide and 1 high from its origin.
        const WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"BOX"));
        WzDbObjectPtr pObject = m_pDb->blockTableId().open(WzDb::kForWrite);
        m_box = checkedCast<WzDbBlockTable>(pObject.get())->add(pBlock.get());
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(0.0, 0.0, 0.0));
        pLine->setEndPoint(WzGePoint3d(2.0, 1.0, 0.0));
        pBlock->appendEntity(pLine.get());
    }
    void TearDown() override
    {
        m_pTable = nullptr;
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }

    // A table in model space of one cell, width x height, whose margins are
    // 0.1 at the edges, 0.5 between contents side by side (16) and 0.25
    // between stacked and flowing ones (32).
    WzDbTableContent* makeTable(double width, double height, std::int32_t layout, std::uint32_t alignment)
    {
        m_pTable = WzDbTable::createObject();
        WzDbTableImpl* p = implOf(m_pTable.get());
        p->content = WzDbTableContent::createObject();
        WzDbTableContent* c = p->content.get();
        c->setSize(1, 1);
        c->setTableStyleId(m_pDb->currentTableStyleId());
        c->setRowHeight(0, height);
        c->setColumnWidth(0, width);
        p->tableStyleId = m_pDb->currentTableStyleId();
        p->numRows = 1;
        p->numColumns = 1;
        p->rowHeights.clear();
        p->columnWidths.clear();
        p->rowHeights.append(height);
        p->columnWidths.append(width);
        p->resizeLegacyCells(1, 1);
        c->setMargin(0, 0, 1 | 2 | 4 | 8, 0.1);
        c->setMargin(0, 0, 16, 0.5);
        c->setMargin(0, 0, 32, 0.25);
        c->setLayoutCode(0, 0, layout);
        c->setAlignment(0, 0, alignment);
        m_pDb->addObject(m_pTable.get(), m_pDb->modelSpaceBlockId());
        return c;
    }
    void addBox(WzDbTableContent* c, double scale, bool autoScale = false)
    {
        const std::int32_t i = c->createContent(0, 0, -1);
        c->setBlockTableRecordId(0, 0, i, m_box);
        c->setScale(0, 0, scale, i);
        c->setContentOption(0, 0, autoScale, i);
    }
    void addText(WzDbTableContent* c, const char16_t* text)
    {
        const std::int32_t i = c->createContent(0, 0, -1);
        c->setValue(0, 0, i, WzValue(WzString(text)));
        c->setTextHeight(0, 0, i, 0.5);
    }
    // The reference the table's block holds for the cell, and what its "*U"
    // block holds.
    std::vector<Placed> regenerate(WzGePoint3d& cellAt, WzDbObjectId* pContentBlock = nullptr)
    {
        EXPECT_EQ(m_pTable->recomputeTableBlock(true), eOk);
        WzDbObjectPtr pObject = m_pTable->blockTableRecord().open(WzDb::kForRead);
        const auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            WzDbObjectPtr pEntity = it->objectId().open(WzDb::kForRead);
            if (const auto* pRef = dynamic_cast<const WzDbBlockReference*>(pEntity.get()))
            {
                cellAt = pRef->position();
                if (pContentBlock) *pContentBlock = pRef->blockTableRecord();
                return entitiesOf(pRef->blockTableRecord());
            }
        }
        ADD_FAILURE() << "no content block";
        return {};
    }

    WzDbDatabasePtr m_pDb;
    WzDbTablePtr m_pTable;
    WzDbObjectId m_box;
};

TEST_F(TableMultipleContentsTest, StackedContentsGoDownByTheirHeightAndTheSpacing)
{
    // Two boxes (1 high) stacked top left: the first hangs from 0, the next
    // from -1 - 0.25. The block's box, 2 x 2.25, sits at the margins.
    WzDbTableContent* c = makeTable(10.0, 6.0, 4, 1);
    addBox(c, 1.0);
    addBox(c, 1.0);
    WzGePoint3d cell;
    const std::vector<Placed> placed = regenerate(cell);
    ASSERT_EQ(placed.size(), 2u);
    expectAt(placed[0].at, 0.0, -1.0);
    expectAt(placed[1].at, 0.0, -2.25);
    expectAt(cell, 0.1, -0.1);

    // A box and a text centred: both on half the first content's width.
    c = makeTable(10.0, 6.0, 4, 2);
    addBox(c, 1.0);
    addText(c, u"Note");
    const std::vector<Placed> mixed = regenerate(cell);
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_FALSE(mixed[0].text);
    expectAt(mixed[0].at, 0.0, -1.0);
    ASSERT_TRUE(mixed[1].text);
    expectAt(mixed[1].at, 1.0, -1.25);
    // The box's top (the block's, at 0) at the top margin.
    EXPECT_NEAR(cell.y, -0.1, 1e-9);
}

TEST_F(TableMultipleContentsTest, SideBySideContentsLineUpOnTheFirstOnesHeight)
{
    // Two texts top aligned: the first with its top at 0, the second at the
    // first one's height, 0.5 to its right.
    WzDbTableContent* c = makeTable(10.0, 6.0, 2, 1);
    addText(c, u"Left");
    addText(c, u"Right");
    WzGePoint3d cell;
    const std::vector<Placed> texts = regenerate(cell);
    ASSERT_EQ(texts.size(), 2u);
    expectAt(texts[0].at, 0.0, 0.0);
    expectAt(texts[1].at, texts[0].width + 0.5, texts[0].height);

    // Three boxes middle left, the second at scale 2: it is centred on the
    // first one's middle, and drawn at its scale.
    c = makeTable(10.0, 6.0, 2, 4);
    addBox(c, 1.0);
    addBox(c, 2.0);
    addBox(c, 1.0);
    const std::vector<Placed> boxes = regenerate(cell);
    ASSERT_EQ(boxes.size(), 3u);
    expectAt(boxes[0].at, 0.0, 0.0);
    expectAt(boxes[1].at, 2.5, -0.5);
    EXPECT_NEAR(boxes[1].scale, 2.0, 1e-12);
    expectAt(boxes[2].at, 7.0, 0.0);
    // The box of 9 x 2 (y from -0.5 to 1.5) in the middle of the cell's
    // height, at the left margin.
    expectAt(cell, 0.1, -(2.0 + 1.5));
}

TEST_F(TableMultipleContentsTest, AutomaticallyScaledBlocksShareTheFreeRoom)
{
    // Two fitted boxes stacked in 10 x 6: each gets (6 - 0.5 - 0.2) / 2 =
    // 2.65 of height and is scaled to it (the width, 9.8 / 2, allows more).
    WzDbTableContent* c = makeTable(10.0, 6.0, 4, 1);
    addBox(c, 1.0, true);
    addBox(c, 1.0, true);
    WzGePoint3d cell;
    const std::vector<Placed> placed = regenerate(cell);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_NEAR(placed[0].scale, 2.65, 1e-12);
    EXPECT_NEAR(placed[1].scale, 2.65, 1e-12);
    expectAt(placed[0].at, 0.0, -2.65);
    expectAt(placed[1].at, 0.0, -2.9 - 2.65);
    expectAt(cell, 0.1, -0.1);
    // They fit: the row keeps its height.
    EXPECT_NEAR(implOf(m_pTable.get())->rowHeights[0], 6.0, 1e-12);
}

TEST_F(TableMultipleContentsTest, FlowingContentsFallBackToStackingInANarrowCell)
{
    // Flowing boxes in a wide cell: along the line, the second one lowered
    // by its height as the first one's height is known.
    WzDbTableContent* c = makeTable(10.0, 6.0, 1, 1);
    addBox(c, 1.0);
    addBox(c, 1.0);
    addBox(c, 1.0);
    WzGePoint3d cell;
    const std::vector<Placed> wide = regenerate(cell);
    ASSERT_EQ(wide.size(), 3u);
    expectAt(wide[0].at, 0.0, 0.0);
    expectAt(wide[1].at, 2.25, -1.0);
    expectAt(wide[2].at, 4.5, -1.0);

    // 2.3 wide leaves 2.3 - 0.25 - 4 - 0.2 for flowing, below two text
    // heights: the two boxes are stacked as in a stacked cell.
    c = makeTable(2.3, 6.0, 1, 1);
    addBox(c, 1.0);
    addBox(c, 1.0);
    const std::vector<Placed> narrow = regenerate(cell);
    ASSERT_EQ(narrow.size(), 2u);
    expectAt(narrow[0].at, 0.0, -1.0);
    expectAt(narrow[1].at, 0.0, -2.25);
}

TEST_F(TableMultipleContentsTest, RegeneratingAddsNoBlocksAndARefitLeavesNoneBehind)
{
    // A row of 2 is too low for 2.25 of stacked boxes: the row grows and the
    // block of the first measuring goes again.
    WzDbTableContent* c = makeTable(10.0, 2.0, 4, 1);
    addBox(c, 1.0);
    addBox(c, 1.0);
    const std::size_t before = blockCount(m_pDb.get());
    WzGePoint3d cell;
    WzDbObjectId first, second;
    ASSERT_EQ(regenerate(cell, &first).size(), 2u);
    EXPECT_NEAR(implOf(m_pTable.get())->rowHeights[0], 2.25, 1e-9);
    // The table's block and one "*U" block.
    EXPECT_EQ(blockCount(m_pDb.get()), before + 2);
    ASSERT_EQ(regenerate(cell, &second).size(), 2u);
    EXPECT_EQ(blockCount(m_pDb.get()), before + 2);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.isErased());
    WzDbObjectPtr pObject = second.open(WzDb::kForRead);
    std::size_t listed = 0;
    for (const WzDbObjectId& id : checkedCast<WzDbBlockTableRecord>(pObject.get())->blockReferenceIds())
        if (!id.isNull() && !id.isErased()) ++listed;
    EXPECT_EQ(listed, 1u);

    // A content showing the table's own block counts as no content.
    c->setBlockTableRecordId(0, 0, 1, m_pTable->blockTableRecord());
    const std::vector<Placed> own = regenerate(cell);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(blockCount(m_pDb.get()), before + 2);
}

// The minimum sizes measure the contents as the block generation arranges
// them (the column at no size, the row at the cell's size) and leave the
// drawing without a new block.
TEST_F(TableMultipleContentsTest, MinimumSizesMeasureNothingForCellsOfSeveralContents)
{
    // Only text and block cells are measured for the minimum sizes: a cell
    // of several contents adds nothing, and asking makes no block.
    struct Case
    {
        const char* name;
        std::int32_t layout;
        std::vector<double> scales;
        bool autoScale;
    };
    const Case cases[] = {
        {"two stacked", 4, {1.0, 1.0}, false},
        {"three side by side", 2, {1.0, 2.0, 1.0}, false},
        {"three flowing", 1, {1.0, 1.0, 1.0}, false},
        {"two auto-fit stacked", 4, {1.0, 1.0}, true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        WzDbTableContent* c = makeTable(10.0, 6.0, k.layout, 1);
        for (double s : k.scales) addBox(c, s, k.autoScale);
        const std::size_t before = blockCount(m_pDb.get());
        EXPECT_EQ(m_pTable->minimumColumnWidth(0), 0.0);
        EXPECT_EQ(m_pTable->minimumRowHeight(0), 0.0);
        EXPECT_EQ(blockCount(m_pDb.get()), before);
        EXPECT_NEAR(implOf(m_pTable.get())->rowHeights[0], 6.0, 1e-12);
    }

    // A text beside a box: still several contents, still nothing measured,
    // while the generated block shows both.
    WzDbTableContent* c = makeTable(10.0, 6.0, 2, 1);
    addBox(c, 2.0);
    addText(c, u"Note");
    EXPECT_EQ(m_pTable->minimumRowHeight(0), 0.0);
    WzGePoint3d cell;
    WzDbObjectId generated;
    ASSERT_EQ(regenerate(cell, &generated).size(), 2u);
}

// An anonymous block of one line, as a drawing holds for the shown form of
// a block with parameters.
WzDbObjectId addAnonymousBlock(WzDbDatabase* pDb)
{
    const WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
    pBlock->setName(WzString(u"*U"));
    WzDbObjectPtr pObject = pDb->blockTableId().open(WzDb::kForWrite);
    const WzDbObjectId id = checkedCast<WzDbBlockTable>(pObject.get())->add(pBlock.get());
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    pLine->setEndPoint(WzGePoint3d(1.0, 1.0, 0.0));
    pBlock->appendEntity(pLine.get());
    return id;
}

WzDbObjectId insertInto(const WzDbObjectId& ownerId, const WzDbObjectId& blockId)
{
    WzDbObjectPtr pObject = ownerId.open(WzDb::kForWrite);
    const WzSmartPtr<WzDbBlockReference> pReference = WzDbBlockReference::createObject();
    pReference->setBlockTableRecord(blockId);
    return checkedCast<WzDbBlockTableRecord>(pObject.get())->appendEntity(pReference.get());
}

// Only the "*U" blocks the table's own generations made go: one that a
// plain reference elsewhere inserts, one a cell content shows and the block
// that holds the table itself stay, however often the table regenerates.
TEST_F(TableMultipleContentsTest, RegeneratingErasesNoBlockThatOthersStillUse)
{
    WzDbTableContent* c = makeTable(10.0, 4.0, 4, 1);
    addBox(c, 1.0);
    addBox(c, 1.0);
    WzGePoint3d cell;
    WzDbObjectId generated;
    ASSERT_EQ(regenerate(cell, &generated).size(), 2u);
    // Model space inserts the cell's block too.
    const WzDbObjectId elsewhere = insertInto(m_pDb->modelSpaceBlockId(), generated);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(regenerate(cell).size(), 2u);
    EXPECT_FALSE(generated.isErased());
    WzDbObjectPtr pObject = elsewhere.open(WzDb::kForRead);
    EXPECT_EQ(checkedCast<WzDbBlockReference>(pObject.get())->blockTableRecord(), generated);
    pObject = nullptr;

    // A stored block inserts the anonymous block that a cell of one block
    // content shows directly; the content keeps its block.
    c = makeTable(10.0, 4.0, 4, 1);
    const WzDbObjectId shown = addAnonymousBlock(m_pDb.get());
    addBox(c, 1.0);
    c->setBlockTableRecordId(0, 0, 0, shown);
    ASSERT_EQ(m_pTable->recomputeTableBlock(true), eOk);
    insertInto(m_pTable->blockTableRecord(), shown);
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(m_pTable->recomputeTableBlock(true), eOk);
        EXPECT_FALSE(shown.isErased());
    }
}

TEST_F(TableMultipleContentsTest, ATableInsideAnAnonymousBlockItsBlockInsertsStaysThere)
{
    // A damaged table whose block inserts the anonymous block holding it.
    const WzDbObjectId holder = addAnonymousBlock(m_pDb.get());
    WzDbTableContent* c = makeTable(10.0, 4.0, 4, 1);
    addBox(c, 1.0);
    addBox(c, 1.0);
    const WzDbObjectId tableId = m_pTable->objectId();
    WzGePoint3d cell;
    ASSERT_EQ(regenerate(cell).size(), 2u);
    // The table moves into the holder, whose block its own block inserts.
    m_pTable->setOwnerId(holder);
    insertInto(m_pTable->blockTableRecord(), holder);
    ASSERT_EQ(regenerate(cell).size(), 2u);
    EXPECT_FALSE(holder.isErased());
    EXPECT_FALSE(tableId.isErased());
}

// Hostile cells end bounded: every regeneration leaves one "*U" block, and
// every block inside it is placed at a positive, finite scale.
TEST_F(TableMultipleContentsTest, HostileCellsEndBoundedWithFiniteScales)
{
    const WzDbObjectId tiny = addAnonymousBlock(m_pDb.get());
    {
        WzDbObjectPtr pObject = tiny.open(WzDb::kForWrite);
        const auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            WzDbObjectPtr pLine = it->objectId().open(WzDb::kForWrite);
            checkedCast<WzDbLine>(pLine.get())->setEndPoint(WzGePoint3d(1e-12, 1e-12, 0.0));
        }
    }
    struct Case
    {
        const char* name;
        double width, height;
        std::int32_t layout;
        std::function<void(TableMultipleContentsTest&, WzDbTableContent*)> fill;
    };
    const Case cases[] = {
        {"hundreds flowing in a narrow cell", 0.5, 1.0, 1,
         [](TableMultipleContentsTest& t, WzDbTableContent* c) {
             for (int i = 0; i < 300; ++i)
                 if (i % 3 == 0)
                     t.addText(c, u"word");
                 else
                     t.addBox(c, 1.0, i % 3 == 2);
         }},
        {"hundreds side by side", 1.0, 1.0, 2,
         [](TableMultipleContentsTest& t, WzDbTableContent* c) {
             for (int i = 0; i < 300; ++i) t.addBox(c, 1.0, i % 2 == 0);
         }},
        {"auto-fit in a cell narrower than its neighbours", 1e-12, 1e-12, 4,
         [](TableMultipleContentsTest& t, WzDbTableContent* c) {
             t.addBox(c, 1.0, true);
             t.addBox(c, 3.0);
         }},
        {"auto-fit blocks of extents below 1e-10", 5.0, 5.0, 1,
         [tiny](TableMultipleContentsTest& t, WzDbTableContent* c) {
             t.addBox(c, 1.0, true);
             t.addBox(c, 1.0, true);
             c->setBlockTableRecordId(0, 0, 0, tiny);
             c->setBlockTableRecordId(0, 0, 1, tiny);
         }},
        // Setters refuse non-finite values; these are the largest they take.
        {"huge and tiny sizes", 5.0, 5.0, 4,
         [](TableMultipleContentsTest& t, WzDbTableContent* c) {
             t.addBox(c, 1e300);
             t.addBox(c, 1e-300);
             t.addText(c, u"x");
             c->setTextHeight(0, 0, 2, 1e300);
             c->setRotation(0, 0, 1e300, 0);
             c->setMargin(0, 0, 32, 1e300);
         }},
        {"empty and very long texts", 2.0, 1.0, 1,
         [](TableMultipleContentsTest& t, WzDbTableContent* c) {
             t.addText(c, u"");
             t.addText(c, std::u16string(5000, u'w').c_str());
             t.addBox(c, 1.0);
         }},
    };
    const std::size_t before = blockCount(m_pDb.get());
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        if (m_pTable) m_pTable->erase(true);
        WzDbTableContent* c = makeTable(k.width, k.height, k.layout, 5);
        k.fill(*this, c);
        for (int pass = 0; pass < 2; ++pass)
        {
            WzGePoint3d cell;
            for (const Placed& placed : regenerate(cell))
            {
                if (placed.text) continue;
                EXPECT_TRUE(std::isfinite(placed.scale) && placed.scale > 0.0) << placed.scale;
            }
            EXPECT_TRUE(std::isfinite(cell.x) && std::isfinite(cell.y));
        }
        // Tables erased earlier leave their blocks behind; this one adds
        // its own block and one "*U" block.
        EXPECT_LE(blockCount(m_pDb.get()), before + 2 * (std::size_t(&k - cases) + 1));
    }
}

// Contents naming blocks that hold the table, layouts, other classes or
// erased blocks: regeneration and the extents end, and model space keeps
// its entities.
TEST_F(TableMultipleContentsTest, ContentsNamingBlocksThatHoldTheTableEnd)
{
    const WzDbObjectId holder = addAnonymousBlock(m_pDb.get());
    const WzDbObjectId erased = addAnonymousBlock(m_pDb.get());
    struct Case
    {
        const char* name;
        WzDbObjectId block;
        bool inHolder;
    };
    const Case cases[] = {
        {"model space holding the table", m_pDb->modelSpaceBlockId(), false},
        {"a block holding the table", holder, true},
        {"an object of another class", m_pDb->currentTableStyleId(), false},
        {"an erased block", erased, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        if (m_pTable) m_pTable->erase(true);
        WzDbTableContent* c = makeTable(10.0, 4.0, 4, 1);
        addBox(c, 1.0);
        addBox(c, 1.0);
        c->setBlockTableRecordId(0, 0, 1, k.block);
        if (k.inHolder) m_pTable->setOwnerId(holder);
        if (k.block == erased)
        {
            WzDbObjectPtr pObject = erased.open(WzDb::kForWrite);
            pObject->erase(true);
        }
        std::size_t inModelSpace = 0;
        {
            WzDbObjectPtr pObject = m_pDb->modelSpaceBlockId().open(WzDb::kForRead);
            const auto pSpace = checkedCast<WzDbBlockTableRecord>(pObject.get());
            for (WzDbObjectIteratorPtr it = pSpace->newIterator(); !it->done(); it->step()) ++inModelSpace;
        }
        for (int pass = 0; pass < 2; ++pass)
        {
            try
            {
                m_pTable->recomputeTableBlock(true);
            }
            catch (const WzError&)
            {
                // A clear error is fine; a hang or a crash is not.
            }
            WzGeExtents3d box;
            m_pTable->getGeomExtents(box);
        }
        // A layout's block is never inserted: its content shows no block.
        if (k.block == m_pDb->modelSpaceBlockId())
        {
            WzGePoint3d cell;
            EXPECT_EQ(regenerate(cell).size(), 1u);
        }
        WzDbObjectPtr pObject = m_pDb->modelSpaceBlockId().open(WzDb::kForRead);
        const auto pSpace = checkedCast<WzDbBlockTableRecord>(pObject.get());
        std::size_t after = 0;
        for (WzDbObjectIteratorPtr it = pSpace->newIterator(); !it->done(); it->step()) ++after;
        EXPECT_EQ(after, inModelSpace);
        EXPECT_FALSE(holder.isErased());
    }
}

// A cell whose block is gone stops the regeneration with an error; the
// "*U" blocks the cells before it made go again.
TEST_F(TableMultipleContentsTest, AFailedRegenerationLeavesNoBlocksBehind)
{
    WzDbTableContent* c = makeTable(10.0, 4.0, 4, 1);
    addBox(c, 1.0);
    addBox(c, 1.0);
    WzGePoint3d cell;
    ASSERT_EQ(regenerate(cell).size(), 2u);
    // A second row whose cell shows a block that is erased afterwards.
    WzDbTableImpl* p = implOf(m_pTable.get());
    c->insertRows(1, 1);
    c->setRowHeight(1, 4.0);
    p->numRows = 2;
    p->rowHeights.append(4.0);
    p->resizeLegacyCells(2, 1);
    const WzDbObjectId gone = addAnonymousBlock(m_pDb.get());
    for (int i = 0; i < 2; ++i)
    {
        const std::int32_t k = c->createContent(1, 0, -1);
        c->setBlockTableRecordId(1, 0, k, i == 0 ? m_box : gone);
    }
    {
        WzDbObjectPtr pObject = gone.open(WzDb::kForWrite);
        pObject->erase(true);
    }
    const std::size_t before = blockCount(m_pDb.get());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_THROW(m_pTable->recomputeTableBlock(true), WzError);
        EXPECT_EQ(blockCount(m_pDb.get()), before);
    }
}

TEST(TableContentOffsetTest, ABoxSitsInItsCellByAlignmentMarginsAndFlow)
{
    const WzTableCellMargins none{0.0, 0.0, 0.0, 0.0};
    const WzTableCellMargins bottomRight{0.0, 0.0, 0.1, 0.1};
    const struct
    {
        std::int32_t alignment, flow;
        WzTableCellMargins margins;
        double x, y;
    } cases[] = {
        {5, 0, none, 4.0, -2.5},
        {5, 1, none, 4.0, 1.5},
        {9, 0, bottomRight, 7.9, -3.9},
        {1, 0, WzTableCellMargins{0.2, 0.3, 0.0, 0.0}, 0.3, -1.2},
        {1, 1, WzTableCellMargins{0.2, 0.3, 0.0, 0.0}, 0.3, 2.8},
        {10, 0, none, 0.0, 0.0},
        {0, 1, none, 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.alignment * 10 + c.flow);
        const WzGeVector3d at =
            wzContentOffsetInCell(c.alignment, c.flow, c.margins, 10.0, 4.0, WzGePoint3d(0, 0, 0), WzGePoint3d(2, 1, 0));
        EXPECT_NEAR(at.x, c.x, 1e-12);
        EXPECT_NEAR(at.y, c.y, 1e-12);
    }
}

// Cells of one block: the block's reference itself sits in the cell, by
// the cell's alignment and margins, at its stored scale or fitted, turned
// by the content's rotation and with the table.
class TableBlockCellTest : public TableMultipleContentsTest
{
public:
    // The cell's reference as the table's block holds it.
    struct Shown
    {
        WzDbObjectId id;
        WzDbObjectId block;
        WzGePoint3d at;
        double scale = 0.0;
        double rotation = 0.0;
        std::vector<std::u16string> attributes;
        std::vector<WzDbObjectId> attributeIds;
    };
    std::vector<Shown> shown()
    {
        std::vector<Shown> out;
        WzDbObjectPtr pObject = m_pTable->blockTableRecord().open(WzDb::kForRead);
        const auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            WzDbObjectPtr pEntity = it->objectId().open(WzDb::kForRead);
            const auto* pRef = dynamic_cast<const WzDbBlockReference*>(pEntity.get());
            if (!pRef) continue;
            Shown s{it->objectId(), pRef->blockTableRecord(), pRef->position(), pRef->scaleFactors().sx,
                    pRef->rotation(), {}, {}};
            for (WzDbObjectIteratorPtr a = pRef->attributeIterator(); !a->done(); a->step())
            {
                WzDbObjectPtr pAttribute = a->objectId().open(WzDb::kForRead);
                s.attributes.push_back(checkedCast<WzDbAttribute>(pAttribute.get())->textString().chars());
                s.attributeIds.push_back(a->objectId());
            }
            out.push_back(s);
        }
        return out;
    }
    // A one-cell table showing the box at the scale, fitted or not.
    WzDbTableContent* boxCell(double width, double height, std::uint32_t alignment, double scale, bool autoScale)
    {
        WzDbTableContent* c = makeTable(width, height, 1, alignment);
        addBox(c, scale, autoScale);
        return c;
    }
    Shown regenerateOne()
    {
        EXPECT_EQ(m_pTable->recomputeTableBlock(true), eOk);
        const std::vector<Shown> s = shown();
        EXPECT_EQ(s.size(), 1u);
        return s.empty() ? Shown{} : s[0];
    }
    WzDbObjectId addBlock(const char16_t* name)
    {
        const WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(name));
        WzDbObjectPtr pObject = m_pDb->blockTableId().open(WzDb::kForWrite);
        return checkedCast<WzDbBlockTable>(pObject.get())->add(pBlock.get());
    }
};

TEST_F(TableBlockCellTest, TheBlockSitsByAlignmentScaleAndRotation)
{
    // The box (2 x 1 from its origin) in a cell of 10 x 6, margins 0.1.
    const struct
    {
        const char* name;
        std::uint32_t alignment;
        double scale, rotation;
        double x, y;
    } cases[] = {
        {"top left", 1, 1.0, 0.0, 0.1, -1.1},
        {"middle centre", 5, 1.0, 0.0, 4.0, -3.5},
        {"bottom right", 9, 1.0, 0.0, 7.9, -5.9},
        // 4 x 2 from the origin.
        {"top left at scale 2", 1, 2.0, 0.0, 0.1, -2.1},
        {"bottom right at scale 2", 9, 2.0, 0.0, 5.9, -5.9},
        // Turned a quarter: from (-1, 0) to (0, 2).
        {"top left turned", 1, 1.0, M_PI / 2.0, 1.1, -2.1},
        {"middle centre turned", 5, 1.0, M_PI / 2.0, 5.5, -4.0},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        WzDbTableContent* c = boxCell(10.0, 6.0, k.alignment, k.scale, false);
        c->setRotation(0, 0, k.rotation, 0);
        const Shown s = regenerateOne();
        EXPECT_EQ(s.block, m_box);
        expectAt(s.at, k.x, k.y);
        EXPECT_NEAR(s.scale, k.scale, 1e-12);
        EXPECT_NEAR(s.rotation, k.rotation, 1e-12);
        // Everything fits: the cell keeps its size.
        EXPECT_NEAR(implOf(m_pTable.get())->rowHeights[0], 6.0, 1e-12);
        EXPECT_NEAR(implOf(m_pTable.get())->columnWidths[0], 10.0, 1e-12);
        m_pTable->erase(true);
    }

    // A table running along Y turns the offset and the block with it.
    boxCell(10.0, 6.0, 1, 1.0, false);
    implOf(m_pTable.get())->horizontalDirection = WzGeVector3d(0.0, 1.0, 0.0);
    const Shown s = regenerateOne();
    expectAt(s.at, 1.1, 0.1);
    EXPECT_NEAR(s.rotation, M_PI / 2.0, 1e-12);
}

TEST_F(TableBlockCellTest, FittedBlocksFillTheCellAndFixedOnesGrowIt)
{
    // Fitted into 9.8 x 5.8: the width decides (4.9), whatever scale is
    // stored, and the row and column keep their sizes.
    WzDbTableContent* c = boxCell(10.0, 6.0, 1, 3.0, true);
    Shown s = regenerateOne();
    EXPECT_NEAR(s.scale, 4.9, 1e-12);
    expectAt(s.at, 0.1, -5.0);
    EXPECT_NEAR(implOf(m_pTable.get())->rowHeights[0], 6.0, 1e-12);
    EXPECT_NEAR(implOf(m_pTable.get())->columnWidths[0], 10.0, 1e-12);
    // Middle centre in a tall cell: the height decides (0.8 / 1).
    m_pTable->erase(true);
    boxCell(10.0, 1.0, 5, 1.0, true);
    s = regenerateOne();
    EXPECT_NEAR(s.scale, 0.8, 1e-12);
    expectAt(s.at, 4.2, -0.9);
    EXPECT_NEAR(implOf(m_pTable.get())->rowHeights[0], 1.0, 1e-12);

    // At scale 2 the box needs 4.2 x 2.2: a row of 1 and a column of 3 grow.
    m_pTable->erase(true);
    boxCell(3.0, 1.0, 1, 2.0, false);
    s = regenerateOne();
    EXPECT_NEAR(implOf(m_pTable.get())->rowHeights[0], 2.2, 1e-12);
    EXPECT_NEAR(implOf(m_pTable.get())->columnWidths[0], 4.2, 1e-12);
    expectAt(s.at, 0.1, -2.1);
    EXPECT_NEAR(s.scale, 2.0, 1e-12);
    (void)c;
}

TEST_F(TableBlockCellTest, AttributesShowTheContentsTexts)
{
    // A block of a line and an attribute standing right of it.
    const WzDbObjectId tagged = addBlock(u"TAGGED");
    WzDbObjectId definitionId;
    {
        WzDbObjectPtr pObject = tagged.open(WzDb::kForWrite);
        const auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setEndPoint(WzGePoint3d(2.0, 1.0, 0.0));
        pBlock->appendEntity(pLine.get());
        const WzSmartPtr<WzDbAttributeDefinition> pDefinition = WzDbAttributeDefinition::createObject();
        pDefinition->setTag(WzString(u"NAME"));
        pDefinition->setTextString(WzString(u"-"));
        pDefinition->setPosition(WzGePoint3d(5.0, 0.0, 0.0));
        pDefinition->setHeight(0.5);
        definitionId = pBlock->appendEntity(pDefinition.get());
    }
    WzDbTableContent* c = makeTable(10.0, 6.0, 1, 1);
    c->createContent(0, 0, -1);
    c->setBlockTableRecordId(0, 0, 0, tagged);
    c->setBlockAttributeValue(0, 0, 0, definitionId, WzString(u"Pump 7"));
    const Shown s = regenerateOne();
    EXPECT_EQ(s.block, tagged);
    ASSERT_EQ(s.attributes.size(), 1u);
    EXPECT_EQ(s.attributes[0], u"Pump 7");
    // Twice: still one reference, with one attribute, and the attribute of
    // the first generation is no longer in the drawing.
    const Shown again = regenerateOne();
    EXPECT_EQ(again.id, s.id);
    EXPECT_EQ(again.attributes, s.attributes);
    ASSERT_EQ(again.attributeIds.size(), 1u);
    EXPECT_TRUE(again.attributeIds[0] == s.attributeIds[0] || s.attributeIds[0].isErased());
    WzDbObjectPtr pObject = again.attributeIds[0].open(WzDb::kForRead);
    EXPECT_EQ(pObject->ownerId(), again.id);
}

TEST_F(TableBlockCellTest, BlocksOfNoExtentsOrNoBlockAtAll)
{
    // A block of nothing is a point at its insertion point, fitted or not.
    const WzDbObjectId empty = addBlock(u"EMPTY");
    for (const bool fitted : {false, true})
    {
        SCOPED_TRACE(fitted);
        WzDbTableContent* c = boxCell(10.0, 6.0, 5, 1.0, fitted);
        c->setBlockTableRecordId(0, 0, 0, empty);
        c->setContentOption(0, 0, fitted, 0);
        const Shown s = regenerateOne();
        expectAt(s.at, 5.0, -3.0);
        EXPECT_NEAR(s.scale, 1.0, 1e-12);
        EXPECT_NEAR(m_pTable->minimumRowHeight(0), fitted ? 0.0 : 0.2, 1e-12);
        m_pTable->erase(true);
    }

    // The table's own block, model space, an object of another class or no
    // block: nothing shown and nothing needed.
    WzDbTableContent* c = boxCell(3.0, 1.0, 1, 1.0, false);
    ASSERT_EQ(m_pTable->recomputeTableBlock(true), eOk);
    const std::size_t before = blockCount(m_pDb.get());
    const WzDbObjectId names[] = {m_pTable->blockTableRecord(), m_pDb->modelSpaceBlockId(),
                                  m_pDb->currentTableStyleId(), WzDbObjectId()};
    for (const WzDbObjectId& id : names)
    {
        c->setBlockTableRecordId(0, 0, 0, id);
        ASSERT_EQ(m_pTable->recomputeTableBlock(true), eOk);
        EXPECT_TRUE(shown().empty());
        EXPECT_EQ(m_pTable->minimumColumnWidth(0), 0.0);
        EXPECT_EQ(blockCount(m_pDb.get()), before);
    }
}

// A cell showing a block that inserts the table's own block: a cycle
// through the references, which their guard ends.
TEST_F(TableBlockCellTest, ACellShowingABlockThatShowsTheTableEnds)
{
    WzDbTableContent* c = boxCell(10.0, 6.0, 1, 1.0, true);
    ASSERT_EQ(m_pTable->recomputeTableBlock(true), eOk);
    const WzDbObjectId holder = addBlock(u"HOLDER");
    insertInto(holder, m_pTable->blockTableRecord());
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    pLine->setEndPoint(WzGePoint3d(4.0, 2.0, 0.0));
    {
        WzDbObjectPtr pObject = holder.open(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pObject.get())->appendEntity(pLine.get());
    }
    c->setBlockTableRecordId(0, 0, 0, holder);
    c->setContentOption(0, 0, true, 0);
    for (int pass = 0; pass < 2; ++pass)
    {
        const Shown s = regenerateOne();
        EXPECT_EQ(s.block, holder);
        EXPECT_TRUE(std::isfinite(s.scale) && s.scale > 0.0);
        EXPECT_TRUE(std::isfinite(s.at.x) && std::isfinite(s.at.y));
        WzGeExtents3d box;
        m_pTable->getGeomExtents(box);
        EXPECT_TRUE(std::isfinite(box.maxPoint().x - box.minPoint().x));
    }
    EXPECT_NEAR(implOf(m_pTable.get())->rowHeights[0], 6.0, 1e-12);
}

TEST_F(TableBlockCellTest, RegeneratingTwiceKeepsTheReferenceAndAddsNoBlock)
{
    boxCell(10.0, 6.0, 1, 1.0, false);
    const std::size_t before = blockCount(m_pDb.get());
    const Shown first = regenerateOne();
    // Only the table's own block is new.
    EXPECT_EQ(blockCount(m_pDb.get()), before + 1);
    const Shown second = regenerateOne();
    EXPECT_EQ(blockCount(m_pDb.get()), before + 1);
    EXPECT_EQ(second.id, first.id);
    expectAt(second.at, 0.1, -1.1);
    // The box lists the reference that shows it.
    WzDbObjectPtr pObject = m_box.open(WzDb::kForRead);
    std::size_t listed = 0;
    for (const WzDbObjectId& id : checkedCast<WzDbBlockTableRecord>(pObject.get())->blockReferenceIds())
        if (id == second.id) ++listed;
    EXPECT_EQ(listed, 1u);
}

TEST_F(TableBlockCellTest, MinimumSizesAndPicksOfBlockCells)
{
    // At no size a block needs its own size and the margins; a fitted one
    // nothing. The row is measured at the cell's size.
    const struct
    {
        const char* name;
        double scale;
        bool fitted;
        double width, height;
    } cases[] = {
        {"at scale 1", 1.0, false, 2.2, 1.2},
        {"at scale 3", 3.0, false, 6.2, 3.2},
        {"fitted", 1.0, true, 0.0, 0.0},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        boxCell(10.0, 6.0, 1, k.scale, k.fitted);
        const std::size_t before = blockCount(m_pDb.get());
        EXPECT_NEAR(m_pTable->minimumColumnWidth(0), k.width, 1e-12);
        EXPECT_NEAR(m_pTable->minimumRowHeight(0), k.height, 1e-12);
        EXPECT_EQ(blockCount(m_pDb.get()), before);

        // A pick inside the cell names the cell's one content.
        std::int32_t row = -1, column = -1, content = -1, kind = -1;
        ASSERT_TRUE(m_pTable->hitTestDetailed(WzGePoint3d(1.0, -1.0, 0.0), WzGeVector3d(0, 0, -1), 0, 0, row, column,
                                              content, kind));
        EXPECT_EQ(row, 0);
        EXPECT_EQ(column, 0);
        EXPECT_EQ(content, 0);
        EXPECT_EQ(kind, 1);
        m_pTable->erase(true);
    }
}

TEST_F(TableBlockCellTest, BlockCellsPassBetweenTheContentAndTheOlderRecords)
{
    // The content's block cell in the older record: block, scale, rotation
    // and the fit flag.
    WzDbTableContent* c = boxCell(10.0, 6.0, 1, 2.5, false);
    c->setRotation(0, 0, 0.5, 0);
    WzDbTableImpl* p = implOf(m_pTable.get());
    p->updateLegacyCellsFromContent(false);
    {
        const WzTableLegacyCell& cell = p->legacyCells[0][0];
        EXPECT_EQ(cell.cellType, 2);
        EXPECT_EQ(cell.contentId, m_box);
        EXPECT_NEAR(cell.blockScale, 2.5, 1e-12);
        EXPECT_NEAR(cell.rotation, 0.5, 1e-12);
        EXPECT_FALSE(cell.isAutoFit);
    }

    // Back into a new content: a stored scale is kept, a fitted block takes
    // the scale that fits it into its column and row (the width decides).
    const struct
    {
        const char* name;
        bool fitted;
        double stored;
    } cases[] = {{"stored", false, 2.5}, {"none stored", false, 0.0}, {"fitted", true, 2.5}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        p->legacyCells[0][0].isAutoFit = k.fitted;
        p->legacyCells[0][0].blockScale = k.stored;
        p->legacyCells[0][0].rotation = 0.0;
        p->content = WzDbTableContentPtr();
        p->updateContentFromLegacyCells(m_pTable.get());
        EXPECT_EQ(m_pTable->cellType(0, 0), 2);
        EXPECT_EQ(m_pTable->blockTableRecordId(0, 0), m_box);
        EXPECT_EQ(m_pTable->isAutoScale(0, 0), k.fitted);
        const double margin = p->content->margin(0, 0, 2);
        EXPECT_NEAR(m_pTable->blockScale(0, 0), k.fitted ? (10.0 - 2.0 * margin) / 2.0 : k.stored == 0.0 ? 1.0 : k.stored,
                    1e-12);
    }

    // A block that no longer opens costs the cell its block only.
    const WzDbObjectId gone = addBlock(u"GONE");
    {
        WzDbObjectPtr pObject = gone.open(WzDb::kForWrite);
        pObject->erase(true);
    }
    p->legacyCells[0][0].contentId = gone;
    p->content = WzDbTableContentPtr();
    EXPECT_NO_THROW(p->updateContentFromLegacyCells(m_pTable.get()));
    ASSERT_TRUE(p->content);
    EXPECT_EQ(p->content->numRows(), 1);
}

// Objects of the drawing that are neither erased nor missing.
std::size_t liveObjects(WzDbDatabase* pDb)
{
    std::size_t n = 0;
    for (std::uint64_t h = 1; h < pDb->nextHandle().value(); ++h)
    {
        const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(h));
        if (!id.isNull() && !id.isErased()) ++n;
    }
    return n;
}

// Scales, turns and extents a damaged drawing may hold: the table's sizes,
// its extents and the shown reference stay finite.
TEST_F(TableBlockCellTest, HostileScalesTurnsAndExtentsEndFinite)
{
    const WzDbObjectId huge = addBlock(u"HUGE");
    {
        WzDbObjectPtr pObject = huge.open(WzDb::kForWrite);
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(-1e307, -1.0, 0.0));
        pLine->setEndPoint(WzGePoint3d(1e307, 1.0, 0.0));
        checkedCast<WzDbBlockTableRecord>(pObject.get())->appendEntity(pLine.get());
    }
    const struct
    {
        const char* name;
        bool hugeBlock;
        double scale, rotation;
        bool fitted;
    } cases[] = {
        {"tiny negative scale", false, -1e-300, 0.0, false},
        {"negative scale", false, -2.0, 0.0, false},
        {"zero scale", false, 0.0, 0.0, false},
        {"huge scale", false, 1e300, 0.0, false},
        {"largest scale", false, 1.7e308, 0.0, false},
        {"huge turn", false, 1.0, 1e300, false},
        {"odd turn fitted", false, 1.0, -7.5, true},
        {"largest scale turned", false, 1.7e308, 2.0, false},
        {"huge block", true, 1.0, 0.0, false},
        {"huge block fitted", true, 1.0, 0.0, true},
        {"huge block turned", true, 1.0, 0.7, false},
        {"huge block scaled", true, 1e10, 0.0, false},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        WzDbTableContent* c = boxCell(10.0, 6.0, 5, k.scale, k.fitted);
        if (k.hugeBlock) c->setBlockTableRecordId(0, 0, 0, huge);
        c->setRotation(0, 0, k.rotation, 0);
        const Shown s = regenerateOne();
        EXPECT_TRUE(std::isfinite(s.at.x) && std::isfinite(s.at.y)) << s.at.x << " " << s.at.y;
        EXPECT_TRUE(std::isfinite(s.scale)) << s.scale;
        EXPECT_TRUE(std::isfinite(s.rotation)) << s.rotation;
        const WzDbTableImpl* p = implOf(m_pTable.get());
        EXPECT_TRUE(std::isfinite(p->rowHeights[0]) && p->rowHeights[0] > 0.0) << p->rowHeights[0];
        EXPECT_TRUE(std::isfinite(p->columnWidths[0]) && p->columnWidths[0] > 0.0) << p->columnWidths[0];
        WzGeExtents3d box;
        EXPECT_EQ(m_pTable->getGeomExtents(box), eOk);
        EXPECT_TRUE(std::isfinite(box.maxPoint().x) && std::isfinite(box.minPoint().y)) << box.maxPoint().x;
        EXPECT_TRUE(std::isfinite(m_pTable->minimumColumnWidth(0)));
        EXPECT_TRUE(std::isfinite(m_pTable->minimumRowHeight(0)));
        m_pTable->erase(true);
    }
}

// A table inside a block whose cell shows that block: the cycle ends.
TEST_F(TableBlockCellTest, ACellShowingTheBlockThatHoldsTheTableEnds)
{
    const WzDbObjectId holder = addBlock(u"HOLDER");
    // One cell of 10 x 6 in the holder, not in model space.
    m_pTable = WzDbTable::createObject();
    WzDbTableImpl* q = implOf(m_pTable.get());
    q->content = WzDbTableContent::createObject();
    WzDbTableContent* c = q->content.get();
    c->setSize(1, 1);
    c->setTableStyleId(m_pDb->currentTableStyleId());
    c->setRowHeight(0, 6.0);
    c->setColumnWidth(0, 10.0);
    q->tableStyleId = m_pDb->currentTableStyleId();
    q->numRows = q->numColumns = 1;
    q->rowHeights.clear();
    q->columnWidths.clear();
    q->rowHeights.append(6.0);
    q->columnWidths.append(10.0);
    q->resizeLegacyCells(1, 1);
    {
        WzDbObjectPtr pObject = holder.open(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pObject.get())->appendEntity(m_pTable.get());
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setEndPoint(WzGePoint3d(4.0, 2.0, 0.0));
        checkedCast<WzDbBlockTableRecord>(pObject.get())->appendEntity(pLine.get());
    }
    c->createContent(0, 0, -1);
    c->setBlockTableRecordId(0, 0, 0, holder);
    for (const bool fitted : {false, true})
    {
        SCOPED_TRACE(fitted);
        c->setContentOption(0, 0, fitted, 0);
        for (int pass = 0; pass < 2; ++pass)
        {
            ASSERT_EQ(m_pTable->recomputeTableBlock(true), eOk);
            WzGeExtents3d box;
            m_pTable->getGeomExtents(box);
            EXPECT_TRUE(std::isfinite(box.maxPoint().x - box.minPoint().x));
            EXPECT_TRUE(std::isfinite(q->rowHeights[0]) && std::isfinite(q->columnWidths[0]));
        }
    }
}

// Attribute definitions with and without values, a constant one, values
// naming what is no attribute definition of the block, and many
// definitions: every regeneration shows them and leaves nothing behind.
TEST_F(TableBlockCellTest, RegeneratingAttributesLeavesNothingBehind)
{
    const WzDbObjectId tagged = addBlock(u"TAGGED");
    std::vector<WzDbObjectId> definitions;
    WzDbObjectId lineId;
    {
        WzDbObjectPtr pObject = tagged.open(WzDb::kForWrite);
        const auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setEndPoint(WzGePoint3d(2.0, 1.0, 0.0));
        lineId = pBlock->appendEntity(pLine.get());
        for (int i = 0; i < 40; ++i)
        {
            const WzSmartPtr<WzDbAttributeDefinition> pDefinition = WzDbAttributeDefinition::createObject();
            pDefinition->setTag(WzString(u"T"));
            pDefinition->setTextString(WzString(u"-"));
            pDefinition->setPosition(WzGePoint3d(0.0, -0.6 * i, 0.0));
            pDefinition->setHeight(0.5);
            if (i == 3) pDefinition->setConstant(true);
            definitions.push_back(pBlock->appendEntity(pDefinition.get()));
        }
    }
    WzDbTableContent* c = makeTable(10.0, 6.0, 1, 1);
    c->createContent(0, 0, -1);
    c->setBlockTableRecordId(0, 0, 0, tagged);
    c->setBlockAttributeValue(0, 0, 0, definitions[0], WzString(u"first"));
    c->setBlockAttributeValue(0, 0, 0, lineId, WzString(u"not an attribute"));
    c->setBlockAttributeValue(0, 0, 0, m_box, WzString(u"a block"));
    ASSERT_EQ(m_pTable->recomputeTableBlock(true), eOk);
    const std::size_t after = liveObjects(m_pDb.get());
    Shown first = shown()[0];
    for (int pass = 0; pass < 4; ++pass)
    {
        ASSERT_EQ(m_pTable->recomputeTableBlock(true), eOk);
        EXPECT_EQ(liveObjects(m_pDb.get()), after) << pass;
    }
    const Shown s = shown()[0];
    EXPECT_EQ(s.id, first.id);
    ASSERT_FALSE(s.attributes.empty());
    EXPECT_EQ(s.attributes[0], u"first");
    // The older record lists the definitions that are not constant.
    WzDbTableImpl* p = implOf(m_pTable.get());
    p->updateLegacyCellsFromContent(false);
    EXPECT_EQ(p->legacyCells[0][0].attributeValues.length(), 39u);
    EXPECT_EQ(wztest::narrow(p->legacyCells[0][0].attributeValues[0].text), "first");
}

// A block cell through a save for an older release or DXF and the load
// after it: its block, scale, turn, fit flag and attribute texts come back,
// and the table shows them again.
TEST_F(TableBlockCellTest, BlockCellsSurviveOlderDwgAndDxfFiles)
{
    const WzDbObjectId tagged = addBlock(u"TAGGED");
    WzDbObjectId definitionId;
    {
        WzDbObjectPtr pObject = tagged.open(WzDb::kForWrite);
        const auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setEndPoint(WzGePoint3d(2.0, 1.0, 0.0));
        pBlock->appendEntity(pLine.get());
        const WzSmartPtr<WzDbAttributeDefinition> pDefinition = WzDbAttributeDefinition::createObject();
        pDefinition->setTag(WzString(u"NAME"));
        pDefinition->setTextString(WzString(u"-"));
        pDefinition->setPosition(WzGePoint3d(3.0, 0.0, 0.0));
        pDefinition->setHeight(0.5);
        definitionId = pBlock->appendEntity(pDefinition.get());
    }
    const struct
    {
        const char* name;
        int format, version;
        bool fitted;
    } cases[] = {
        {"DWG 2000", 0, 23, false}, {"DWG 2004", 0, 25, false}, {"DWG 2004 fitted", 0, 25, true},
        {"DXF 2000", 1, 23, false}, {"DXF 2007", 1, 27, true},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        WzDbTableContent* c = makeTable(10.0, 6.0, 1, 1);
        c->createContent(0, 0, -1);
        c->setBlockTableRecordId(0, 0, 0, tagged);
        c->setScale(0, 0, 1.5, 0);
        c->setRotation(0, 0, 0.5, 0);
        c->setContentOption(0, 0, k.fitted, 0);
        c->setBlockAttributeValue(0, 0, 0, definitionId, WzString(u"Pump 7"));
        // Older records keep the table's margins only.
        c->setMargin(-1, -1, 1 | 2 | 4 | 8, 0.1);
        const Shown before = regenerateOne();
        ASSERT_EQ(before.attributes, std::vector<std::u16string>{u"Pump 7"});
        const double scale = m_pTable->blockScale(0, 0);
        implOf(m_pTable.get())->decomposeForSave(m_pTable.get(), k.format, k.version);

        const WzDbTablePtr pBack = WzDbTable::createObject();
        m_pDb->addObject(pBack.get(), m_pDb->modelSpaceBlockId());
        if (k.format == 1)
        {
            WzDxfGroupFiler f;
            f.setFileVersion(k.version);
            f.setDatabase(m_pDb.get());
            m_pTable->writeDxfFields(&f);
            f.rewind();
            ASSERT_EQ(pBack->readDxfFields(&f), eOk);
        }
        else
        {
            WzUInt8Array bytes;
            common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, k.version, m_pDb.get());
            w.openWrite(bytes);
            m_pTable->writeDwgFields(&w);
            w.closeWrite();
            common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, k.version, m_pDb.get());
            r.openRead(bytes);
            ASSERT_EQ(pBack->readDwgFields(&r), eOk);
        }
        WzDbTableImpl* b = implOf(pBack.get());
        b->loadConverted = false;
        b->composeTableForLoad(pBack.get(), k.format, k.version);
        ASSERT_TRUE(b->content);
        EXPECT_EQ(pBack->cellType(0, 0), 2);
        EXPECT_EQ(pBack->blockTableRecordId(0, 0), tagged);
        EXPECT_EQ(pBack->isAutoScale(0, 0), k.fitted);
        // A fitted block takes the scale that fits its cell.
        if (!k.fitted)
        {
            EXPECT_NEAR(pBack->blockScale(0, 0), scale, 1e-9);
        }
        EXPECT_NEAR(b->content->rotation(0, 0, 0), 0.5, 1e-12);
        EXPECT_EQ(wztest::narrow(b->content->blockAttributeValue(0, 0, 0, definitionId)), "Pump 7");
        // Shown again as before.
        const WzDbTablePtr pFirst = m_pTable;
        m_pTable = pBack;
        const Shown after = regenerateOne();
        m_pTable = pFirst;
        EXPECT_EQ(after.block, tagged);
        expectAt(after.at, before.at.x, before.at.y);
        EXPECT_NEAR(after.scale, before.scale, 1e-9);
        EXPECT_NEAR(after.rotation, before.rotation, 1e-12);
        EXPECT_EQ(after.attributes, before.attributes);
        pBack->erase(true);
        m_pTable->erase(true);
    }
}


// A block cell anchoring a merged range of 2 x 2 cells (columns 4 and 6,
// rows 1 and 2) fills the whole range; blocks the covered cells still hold
// show nothing.
TEST_F(TableBlockCellTest, AMergedBlockCellFillsItsRange)
{
    m_pTable = WzDbTable::createObject();
    WzDbTableImpl* p = implOf(m_pTable.get());
    p->content = WzDbTableContent::createObject();
    WzDbTableContent* c = p->content.get();
    c->setSize(2, 2);
    c->setTableStyleId(m_pDb->currentTableStyleId());
    p->tableStyleId = m_pDb->currentTableStyleId();
    p->numRows = p->numColumns = 2;
    p->rowHeights.clear();
    p->columnWidths.clear();
    for (std::int32_t i = 0; i < 2; ++i)
    {
        c->setRowHeight(i, 1.0 + i);
        c->setColumnWidth(i, 4.0 + 2.0 * i);
        p->rowHeights.append(1.0 + i);
        p->columnWidths.append(4.0 + 2.0 * i);
    }
    p->resizeLegacyCells(2, 2);
    c->setMargin(-1, -1, 1 | 2 | 4 | 8, 0.1);
    m_pDb->addObject(m_pTable.get(), m_pDb->modelSpaceBlockId());
    for (std::int32_t r = 0; r < 2; ++r)
        for (std::int32_t k = 0; k < 2; ++k)
        {
            c->setMargin(r, k, 1 | 2 | 4 | 8, 0.1);
            c->createContent(r, k, -1);
            c->setBlockTableRecordId(r, k, 0, m_box);
            c->setContentOption(r, k, true, 0);
            c->setAlignment(r, k, 1);
        }
    m_pTable->mergeCells(0, 1, 0, 1);
    // As the close step does.
    p->updateLegacyCellsFromContent(false);
    ASSERT_EQ(m_pTable->recomputeTableBlock(true), eOk);
    const std::vector<Shown> s = shown();
    ASSERT_EQ(s.size(), 1u);
    // Room 9.8 x 2.8: the height decides, 2.8 / 1.
    EXPECT_NEAR(s[0].scale, 2.8, 1e-9);
    expectAt(s[0].at, 0.1, -2.9);
    EXPECT_NEAR(p->rowHeights[0] + p->rowHeights[1], 3.0, 1e-12);
    EXPECT_NEAR(p->columnWidths[0] + p->columnWidths[1], 10.0, 1e-12);
}
} // namespace table_multiple_contents_test
