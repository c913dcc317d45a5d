// Drawing of block references and array inserts through a geometry that logs
// every call: the block under the block transform, then the attributes under
// their own transform with the attribute segment; the placeholder of an
// external drawing that was not found; balance of pushes and pops when a
// nested draw throws; blocks that insert themselves; array grids against
// their closed form, the copy cap; extents.

#include "BlockRefFixture.h"

#include <cmath>
#include <set>

#include "database/audit/WzDbAuditInfo.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "gi/WzGiClipBoundary.h"

namespace blockref_test
{
using wztest::thrownCode;

namespace
{
constexpr double kDrawTestPi = 3.14159265358979323846;

bool sameMatrix(const WzGeMatrix3d& a, const WzGeMatrix3d& b, double tol = 1e-12)
{
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (std::fabs(a(r, c) - b(r, c)) > tol) return false;
    return true;
}
} // namespace

class BlockReferenceDrawTest : public BlockRefTest
{
protected:
    // A resident attribute appended to the reference.
    WzDbObjectId addAttribute(WzDbBlockReference* pRef, const char16_t* value, bool invisible = false)
    {
        const WzDbAttributePtr pAttribute = WzDbAttribute::createObject();
        pAttribute->setTextString(WzString(value));
        pAttribute->setHeight(1.0);
        pAttribute->setInvisible(invisible);
        pAttribute->setPosition(WzGePoint3d(20.0, 30.0, 0.0));
        return pRef->appendAttribute(pAttribute.get());
    }
    WzDbObjectId lineBlock(const WzGePoint3d& base = WzGePoint3d::kOrigin)
    {
        const WzDbObjectId block = newBlock(base);
        const WzDbLinePtr pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(0.0, 0.0, 0.0));
        pLine->setEndPoint(WzGePoint3d(1.0, 1.0, 0.0));
        appendTo(block, pLine.get());
        return block;
    }
};

TEST_F(BlockReferenceDrawTest, BlockThenAttributesInTheirOrder)
{
    const WzDbObjectId block = lineBlock(WzGePoint3d(1.0, 0.0, 0.0));
    WzDbBlockReferencePtr p = newReference(block);
    p->setPosition(WzGePoint3d(3.0, 4.0, 5.0));
    p->setRotation(0.5);
    const WzDbObjectId first = addAttribute(p.get(), u"one");
    const WzDbObjectId erased = addAttribute(p.get(), u"gone");
    const WzDbObjectId last = addAttribute(p.get(), u"two");
    {
        WzDbObjectPtr pGone = erased.open(WzDb::kForWrite);
        ASSERT_EQ(pGone->erase(true), eOk);
    }
    LogWorldDraw wd;
    wd.ctx.pDb = m_pDb.get();
    EXPECT_TRUE(p->subWorldDraw(&wd));
    const CallLogGeometry& g = wd.geometry_;
    const std::vector<std::string> want = {"push", "draw", "pop", "push", "attributes", "draw", "draw", "pop"};
    EXPECT_EQ(g.calls, want);
    ASSERT_EQ(g.drawnIds.size(), 3u);
    EXPECT_EQ(g.drawnIds[0], block);
    EXPECT_EQ(g.drawnIds[1], first);
    EXPECT_EQ(g.drawnIds[2], last);
    ASSERT_EQ(g.pushed.size(), 2u);
    EXPECT_TRUE(sameMatrix(g.pushed[0], p->blockTransform()));
    // Attributes hold world geometry: they are drawn without the block transform.
    EXPECT_TRUE(sameMatrix(g.pushed[1], WzGeMatrix3d()));

    // An explode draw (type 5) has no attributes; an abort stops them.
    LogWorldDraw explode;
    explode.regen = WzGiRegenType(5);
    p->subWorldDraw(&explode);
    EXPECT_EQ(explode.geometry_.calls, (std::vector<std::string>{"push", "draw", "pop"}));
    LogWorldDraw aborted;
    aborted.abortAfter = 0;
    p->subWorldDraw(&aborted);
    EXPECT_EQ(aborted.geometry_.drawnIds.size(), 1u);
    EXPECT_EQ(aborted.geometry_.pushes, aborted.geometry_.pops);
}

TEST_F(BlockReferenceDrawTest, AttributesKnowTheyAreDrawnInTheViewportPass)
{
    WzDbBlockReferencePtr p = newReference(lineBlock());
    const WzDbObjectId attribute = addAttribute(p.get(), u"value");
    LogViewportDraw vd;
    std::vector<bool> flags;
    vd.geometry_.onDraw = [&](WzGiDrawable* pDrawable) {
        auto* pObject = dynamic_cast<WzDbObject*>(pDrawable);
        if (!pObject || pObject->objectId() != attribute) return;
        flags.push_back(static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pObject))->m_inOwnerViewportPass);
    };
    p->subViewportDraw(&vd);
    EXPECT_EQ(flags, std::vector<bool>{true});
    WzDbObjectPtr pAttribute = attribute.open(WzDb::kForRead);
    EXPECT_FALSE(static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pAttribute.get()))->m_inOwnerViewportPass);
    // No attribute segment outside the world pass.
    EXPECT_EQ(vd.geometry_.calls, (std::vector<std::string>{"push", "draw", "pop", "push", "draw", "pop"}));
}

TEST_F(BlockReferenceDrawTest, AClipEntryThatHoldsNoFilterDrawsUnclipped)
{
    // "ACAD_FILTER" as a dictionary whose "SPATIAL" is some other object, and
    // "ACAD_FILTER" itself some other object: neither clips nor fails.
    for (const bool filterDictionary : {true, false})
    {
        SCOPED_TRACE(filterDictionary);
        WzDbBlockReferencePtr p = newReference(lineBlock());
        p->ensureExtensionDictionary();
        {
            const WzDbObjectPtr pExtObject = p->extensionDictionary().openOrThrow(WzDb::kForWrite);
            const auto pExt = checkedCast<WzDbDictionary>(pExtObject.get());
            if (filterDictionary)
            {
                const WzDbDictionaryPtr pFilters = WzDbDictionary::createObject();
                pExt->setAt(WzString(u"ACAD_FILTER"), pFilters.get());
                const WzDbXrecordPtr pNotAFilter = WzDbXrecord::createObject();
                pFilters->setAt(WzString(u"SPATIAL"), pNotAFilter.get());
            }
            else
            {
                const WzDbXrecordPtr pNotADictionary = WzDbXrecord::createObject();
                pExt->setAt(WzString(u"ACAD_FILTER"), pNotADictionary.get());
            }
        }
        addAttribute(p.get(), u"value");
        LogWorldDraw wd;
        wd.ctx.pDb = m_pDb.get();
        EXPECT_TRUE(p->subWorldDraw(&wd));
        EXPECT_EQ(wd.geometry_.calls,
                  (std::vector<std::string>{"push", "draw", "pop", "push", "attributes", "draw", "pop"}));
    }
}

TEST_F(BlockReferenceDrawTest, AnExternalDrawingNotFoundDrawsItsNameOneUnitHigh)
{
    const WzDbObjectId block = newBlock();
    {
        WzDbObjectPtr pObject = block.open(WzDb::kForWrite);
        auto* pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get()).get();
        pBlock->setPathName(WzString(u"parts/missing.dwg"));
        auto* pImpl = static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock));
        pImpl->m_flags = std::uint8_t(pImpl->m_flags | WzDbBlockTableRecordImpl::kExternalReference);
    }
    WzDbBlockReferencePtr p = newReference(block);
    p->setPosition(WzGePoint3d(2.0, 0.0, 0.0));
    addAttribute(p.get(), u"tag");
    // The first style (no current one) without a fixed height.
    {
        WzDbObjectPtr pStyle = m_standard.open(WzDb::kForWrite);
        checkedCast<WzDbTextStyleTableRecord>(pStyle.get())->setTextHeight(0.0);
    }
    LogWorldDraw wd;
    wd.ctx.pDb = m_pDb.get();
    p->subWorldDraw(&wd);
    const CallLogGeometry& g = wd.geometry_;
    EXPECT_EQ(g.calls, (std::vector<std::string>{"push", "text", "pop", "push", "attributes", "draw", "pop"}));
    ASSERT_FALSE(g.prims.empty());
    EXPECT_EQ(wztest::narrow(g.prims[0].text), "Xref parts/missing.dwg");
    EXPECT_EQ(g.prims[0].style.textSize(), 1.0);
    // At the block's origin, placed by the block transform.
    EXPECT_TRUE(curve_test::near3(g.prims[0].points[0], WzGePoint3d::kOrigin));
    EXPECT_TRUE(curve_test::near3(g.pushed[0].multiplyPoint(WzGePoint3d::kOrigin), WzGePoint3d(2.0, 0.0, 0.0)));
    WzDbObjectPtr pBlock = block.open(WzDb::kForRead);
    EXPECT_EQ(checkedCast<WzDbBlockTableRecord>(pBlock.get())->xrefStatus(), 4);
}

TEST_F(BlockReferenceDrawTest, EverythingPushedIsPoppedWhenANestedDrawThrows)
{
    const WzDbObjectId block = lineBlock();
    WzDbBlockReferencePtr p = newReference(block);
    const WzDbObjectId attribute = addAttribute(p.get(), u"a");
    for (const WzDbObjectId& at : {block, attribute})
    {
        LogWorldDraw wd;
        wd.geometry_.throwAt = at;
        EXPECT_EQ(thrownCode([&] { p->subWorldDraw(&wd); }), eInvalidInput);
        EXPECT_EQ(wd.geometry_.pushes, wd.geometry_.pops);
        EXPECT_TRUE(wd.geometry_.stack.empty());
    }
}

TEST_F(BlockReferenceDrawTest, ABlockThatInsertsItselfEnds)
{
    // Block A holds a line and a reference to A; block B a reference to A.
    const WzDbObjectId a = lineBlock();
    WzDbBlockReferencePtr pInner = WzDbBlockReference::createObject();
    appendTo(a, pInner.get());
    pInner->setBlockTableRecord(a);
    pInner = nullptr;
    WzDbBlockReferencePtr p = newReference(a);
    LogWorldDraw wd;
    wd.geometry_.pRecurseInto = &wd;
    EXPECT_TRUE(p->subWorldDraw(&wd));
    EXPECT_EQ(wd.geometry_.pushes, wd.geometry_.pops);
    // Outer block, its line, the inner reference, which finds A on its path.
    EXPECT_LE(wd.geometry_.draws, 5);
    EXPECT_LE(wd.geometry_.maxDepth, 4);
    // Extents end too.
    WzGeExtents3d extents;
    EXPECT_EQ(p->getGeomExtents(extents), eOk);
    EXPECT_TRUE(curve_test::near3(extents.maxPoint(), WzGePoint3d(1.0, 1.0, 0.0)));
}

TEST_F(BlockReferenceDrawTest, ExtentsCoverTheBlockAndTheVisibleAttributes)
{
    WzDbBlockReferencePtr p = newReference(lineBlock(WzGePoint3d(1.0, 1.0, 0.0)));
    p->setPosition(WzGePoint3d(10.0, 0.0, 0.0));
    p->setScaleFactors(WzGeScale3d(2.0, 3.0, 1.0));
    WzGeExtents3d extents;
    ASSERT_EQ(p->getGeomExtents(extents), eOk);
    // Block (0,0)-(1,1) less base (1,1), scaled by (2,3), moved to (10,0).
    EXPECT_TRUE(curve_test::near3(extents.minPoint(), WzGePoint3d(8.0, -3.0, 0.0)));
    EXPECT_TRUE(curve_test::near3(extents.maxPoint(), WzGePoint3d(10.0, 0.0, 0.0)));
    addAttribute(p.get(), u"hidden", true);
    ASSERT_EQ(p->getGeomExtents(extents), eOk);
    EXPECT_TRUE(curve_test::near3(extents.maxPoint(), WzGePoint3d(10.0, 0.0, 0.0)));

    // Without a block and without attributes: 35.
    WzDbBlockReferencePtr q = newReference(WzDbObjectId());
    EXPECT_EQ(q->getGeomExtents(extents), eInvalidExtents);
    // A block that cannot be opened draws nothing and answers true.
    LogWorldDraw wd;
    EXPECT_TRUE(q->subWorldDraw(&wd));
    EXPECT_TRUE(wd.geometry_.calls.empty());
}

// Copy (i, j) of a grid sits at the insertion point plus the rotated plane
// vector (j * column spacing, i * row spacing).
TEST_F(BlockReferenceDrawTest, ArrayInsertGridsFollowTheRotatedPlane)
{
    const WzDbObjectId block = lineBlock();
    for (const double rotation : {0.0, kDrawTestPi / 2.0, 0.3})
    {
        WzDbMInsertBlockPtr p = resident(WzDbMInsertBlock::createObject());
        p->setBlockTableRecord(block);
        p->setRows(2);
        p->setColumns(3);
        p->setRowSpacing(10.0);
        p->setColumnSpacing(5.0);
        p->setScaleFactors(WzGeScale3d(2.0, 2.0, 1.0));
        p->setRotation(rotation);
        p->setPosition(WzGePoint3d(1.0, -1.0, 0.0));
        LogWorldDraw wd;
        p->subWorldDraw(&wd);
        const CallLogGeometry& g = wd.geometry_;
        ASSERT_EQ(g.drawnIds.size(), 6u);
        // Each copy: the block transform, then its translation.
        std::set<std::pair<long, long>> origins;
        for (std::size_t k = 1; k < g.pushed.size(); ++k)
        {
            const WzGePoint3d o = (g.pushed[0] * g.pushed[k]).multiplyPoint(WzGePoint3d::kOrigin);
            origins.insert({std::lround(o.x * 1000.0), std::lround(o.y * 1000.0)});
            // Every copy keeps the block's scale.
            EXPECT_NEAR((g.pushed[0] * g.pushed[k]).getCsXAxis().length(), 2.0, 1e-12);
        }
        std::set<std::pair<long, long>> want;
        const double c = std::cos(rotation), s = std::sin(rotation);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
            {
                const double x = 1.0 + c * 5.0 * j - s * 10.0 * i, y = -1.0 + s * 5.0 * j + c * 10.0 * i;
                want.insert({std::lround(x * 1000.0), std::lround(y * 1000.0)});
            }
        EXPECT_EQ(origins, want) << rotation;
        EXPECT_EQ(g.pushes, g.pops);
    }
}

TEST_F(BlockReferenceDrawTest, ArrayInsertWithoutCountsDrawsOnceAndAuditSetsThem)
{
    WzDbMInsertBlockPtr p = resident(WzDbMInsertBlock::createObject());
    p->setBlockTableRecord(lineBlock());
    addAttribute(p.get(), u"a");
    // Closing makes the sequence end.
    const WzDbObjectId id = p->objectId();
    p = nullptr;
    p = checkedCast<WzDbMInsertBlock>(id.openOrThrow(WzDb::kForWrite).get());
    EXPECT_FALSE(static_cast<WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(p.get()))->sequenceEndId().isNull());
    LogWorldDraw wd;
    p->subWorldDraw(&wd);
    EXPECT_EQ(wd.geometry_.drawnIds.size(), 2u);
    WzDbAuditInfo audit;
    audit.setFixErrors(true);
    p->audit(&audit);
    EXPECT_EQ(audit.errorCount(), 2);
    EXPECT_EQ(audit.fixCount(), 2);
    EXPECT_EQ(p->rows(), 1);
    EXPECT_EQ(p->columns(), 1);
    WzArray<WzRxObjectPtr> pieces;
    EXPECT_EQ(p->explode(pieces), eNotApplicable);
    EXPECT_TRUE(pieces.isEmpty());
}

// Counts below 1 count as 1 each; zero and negative spacings put the copies
// on one spot or behind the insertion point.
TEST_F(BlockReferenceDrawTest, ArrayCountsAndSpacingsOfAnySign)
{
    const WzDbObjectId block = lineBlock();
    struct Case
    {
        std::int16_t rows, columns;
        double rowSpacing, columnSpacing;
        std::size_t drawn;
    } cases[] = {{-3, 5, 2.0, -4.0, 5},  {0, 0, 1.0, 1.0, 1},    {-32768, -1, 1.0, 1.0, 1},
                 {2, -7, -3.0, 0.0, 2},  {3, 2, 0.0, 0.0, 6},    {32767, 1, 1e-300, 0.0, 32767}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns));
        WzDbMInsertBlockPtr p = resident(WzDbMInsertBlock::createObject());
        p->setBlockTableRecord(block);
        p->setRows(c.rows);
        p->setColumns(c.columns);
        p->setRowSpacing(c.rowSpacing);
        p->setColumnSpacing(c.columnSpacing);
        p->setPosition(WzGePoint3d(3.0, 4.0, 0.0));
        LogWorldDraw wd;
        EXPECT_TRUE(p->subWorldDraw(&wd));
        const CallLogGeometry& g = wd.geometry_;
        ASSERT_EQ(g.drawnIds.size(), c.drawn);
        EXPECT_EQ(g.pushes, g.pops);
        const std::int64_t columns = c.columns < 1 ? 1 : c.columns;
        for (std::size_t k = 0; k < c.drawn; ++k)
        {
            const WzGePoint3d o = (g.pushed[0] * g.pushed[k + 1]).multiplyPoint(WzGePoint3d::kOrigin);
            const double i = double(std::int64_t(k) / columns), j = double(std::int64_t(k) % columns);
            EXPECT_NEAR(o.x, 3.0 + j * c.columnSpacing, 1e-9);
            EXPECT_NEAR(o.y, 4.0 + i * c.rowSpacing, 1e-9);
        }
        WzDbAuditInfo audit;
        p->audit(&audit);
        EXPECT_EQ(audit.errorCount(), (c.rows < 1 ? 1 : 0) + (c.columns < 1 ? 1 : 0));
    }
}

TEST_F(BlockReferenceDrawTest, HugeArraysStopAtTheCopyCapAndOnAbort)
{
    WzDbMInsertBlockPtr p = resident(WzDbMInsertBlock::createObject());
    p->setBlockTableRecord(lineBlock());
    p->setRows(32767);
    p->setColumns(32767);
    p->setRowSpacing(1.0);
    p->setColumnSpacing(1.0);
    LogWorldDraw wd;
    wd.geometry_.countOnly = true;
    EXPECT_TRUE(p->subWorldDraw(&wd));
    EXPECT_EQ(wd.geometry_.draws, 1000000);
    EXPECT_EQ(wd.geometry_.pushes, wd.geometry_.pops);
    LogWorldDraw aborted;
    aborted.geometry_.countOnly = true;
    aborted.abortAfter = 10;
    p->subWorldDraw(&aborted);
    EXPECT_EQ(aborted.geometry_.draws, 10);
    EXPECT_EQ(aborted.geometry_.pushes, aborted.geometry_.pops);
}

// Copies whose place is past what numbers hold (a huge spacing, or one
// divided by a tiny factor into block units) are left out; the others are
// drawn where the closed form puts them, and nothing drawn is infinite.
TEST_F(BlockReferenceDrawTest, ArrayCopiesPastTheNumericRangeAreLeftOut)
{
    const WzDbObjectId block = lineBlock();
    struct Case
    {
        double columnSpacing, scale;
        std::size_t drawn;
    } cases[] = {
        // Columns at 0, 1e308 and 2e308 (past the range), two rows each.
        {1e308, 1.0, 4},
        // 1e300 is 1e310 block units at a factor of 1e-10: the first column only.
        {1e300, 1e-10, 2},
    };
    for (const Case& c : cases)
    {
        WzDbMInsertBlockPtr p = resident(WzDbMInsertBlock::createObject());
        p->setBlockTableRecord(block);
        p->setRows(2);
        p->setColumns(3);
        p->setRowSpacing(1.0);
        p->setColumnSpacing(c.columnSpacing);
        p->setScaleFactors(WzGeScale3d(c.scale, c.scale, c.scale));
        addAttribute(p.get(), u"a");
        LogWorldDraw wd;
        EXPECT_TRUE(p->subWorldDraw(&wd));
        const CallLogGeometry& g = wd.geometry_;
        EXPECT_EQ(g.pushes, g.pops);
        for (const WzGeMatrix3d& m : g.pushed) EXPECT_TRUE(m.isFinite()) << c.columnSpacing;
        // The block's copies, then one attribute per copy drawn.
        ASSERT_EQ(g.drawnIds.size(), 2 * c.drawn) << c.columnSpacing;
        for (std::size_t k = 0; k < c.drawn; ++k)
        {
            const WzGePoint3d o = (g.pushed[0] * g.pushed[k + 1]).multiplyPoint(WzGePoint3d::kOrigin);
            EXPECT_TRUE(std::isfinite(o.x) && std::isfinite(o.y));
            const double column = o.x / c.columnSpacing;
            EXPECT_NEAR(column, std::round(column), 1e-9);
            EXPECT_LT(column, 2.0);
            EXPECT_NEAR(o.y, std::round(o.y), 1e-9);
        }
    }
}

TEST_F(BlockReferenceDrawTest, ArrayInsertTransformScalesItsSpacing)
{
    WzDbMInsertBlockPtr p = resident(WzDbMInsertBlock::createObject());
    p->setBlockTableRecord(lineBlock());
    p->setRowSpacing(4.0);
    p->setColumnSpacing(-2.0);
    WzGeMatrix3d three;
    three.setToScaling(3.0, WzGePoint3d(1.0, 2.0, 3.0));
    ASSERT_EQ(p->transformBy(three), eOk);
    EXPECT_DOUBLE_EQ(p->rowSpacing(), 12.0);
    EXPECT_DOUBLE_EQ(p->columnSpacing(), -6.0);
    EXPECT_DOUBLE_EQ(p->scaleFactors().sx, 3.0);
}

// An attribute list read from a file may name the reference itself, or a
// reference that names this one back: a transformation moves the attributes
// once and never runs in a loop.
TEST_F(BlockReferenceDrawTest, TransformMovesAttributesButNoReferenceTheListNames)
{
    WzDbMInsertBlockPtr a = resident(WzDbMInsertBlock::createObject());
    WzDbMInsertBlockPtr b = resident(WzDbMInsertBlock::createObject());
    a->setBlockTableRecord(lineBlock());
    b->setBlockTableRecord(lineBlock());
    a->setPosition(WzGePoint3d(1.0, 2.0, 3.0));
    b->setPosition(WzGePoint3d(-4.0, 0.5, 0.0));
    WzDbAttributePtr pAttribute = WzDbAttribute::createObject();
    pAttribute->setPosition(WzGePoint3d(5.0, -1.0, 2.0));
    ASSERT_FALSE(a->appendAttribute(pAttribute.get()).isNull());
    auto list = [](WzDbBlockReference* p) { return static_cast<WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(p)); };
    list(a.get())->insertAtIndex(0, a->objectId());
    list(a.get())->insertAtIndex(1, b->objectId());
    list(b.get())->insertAtIndex(0, a->objectId());
    const WzGeMatrix3d move = WzGeMatrix3d::translation(WzGeVector3d(10.0, 20.0, 30.0));
    ASSERT_EQ(a->transformBy(move), eOk);
    EXPECT_TRUE(a->position().isEqualTo(WzGePoint3d(11.0, 22.0, 33.0)));
    EXPECT_TRUE(b->position().isEqualTo(WzGePoint3d(-4.0, 0.5, 0.0)));
    EXPECT_TRUE(pAttribute->position().isEqualTo(WzGePoint3d(15.0, 19.0, 32.0)));
    ASSERT_EQ(b->transformBy(move), eOk);
    EXPECT_TRUE(a->position().isEqualTo(WzGePoint3d(11.0, 22.0, 33.0)));
    EXPECT_TRUE(b->position().isEqualTo(WzGePoint3d(6.0, 20.5, 30.0)));
}

// The array insert's DXF reader replaces a zero scale (the grid divides by
// it) and writes 50 before 43 for R12-level files.
TEST_F(BlockReferenceDrawTest, ArrayInsertDxfScaleCheckAndGroupOrder)
{
    WzDbMInsertBlockPtr p = resident(WzDbMInsertBlock::createObject());
    ASSERT_EQ(readDxf(p.get(),
                      "100\nAcDbEntity\n8\n0\n100\nAcDbMInsertBlock\n10\n1.0\n20\n2.0\n30\n0.0\n41\n0.0\n43\n3.0\n"
                      "50\n90.0\n70\n4\n71\n2\n44\n1.5\n45\n2.5\n"),
              eOk);
    EXPECT_EQ(p->scaleFactors().sx, 1.0);
    EXPECT_EQ(p->scaleFactors().sz, 3.0);
    EXPECT_NEAR(p->rotation(), kDrawTestPi / 2.0, 1e-12);
    EXPECT_EQ(p->columns(), 4);
    EXPECT_EQ(p->rows(), 2);
    EXPECT_EQ(p->columnSpacing(), 1.5);
    EXPECT_EQ(p->rowSpacing(), 2.5);
    // An empty block name cannot be written to a file.
    EXPECT_EQ(thrownCode([&] { writtenDxf(p.get(), 23, false); }), eEmptyRecordName);
}
} // namespace blockref_test

namespace blockref_test
{
TEST(InvertedClipBoundaryTest, ClonesAnswerTheInvertedKindAndShareTheirPolygonUntilWritten)
{
    WzGiInvertedClipBoundary inverted;
    inverted.m_innerPoints.append(WzGePoint2d(0.0, 0.0));
    inverted.m_innerPoints.append(WzGePoint2d(2.0, 0.0));
    inverted.m_innerPoints.append(WzGePoint2d(1.0, 3.0));
    const WzGiAbstractClipBoundary& abstract = inverted;
    EXPECT_EQ(abstract.type(), kWzGiClipBoundaryInverted);
    const std::unique_ptr<WzGiAbstractClipBoundary> pClone = abstract.clone();
    ASSERT_EQ(pClone->type(), kWzGiClipBoundaryInverted);
    auto* pCopy = dynamic_cast<WzGiInvertedClipBoundary*>(pClone.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->m_innerPoints.getPtr(), inverted.m_innerPoints.getPtr());
    // A write to the clone leaves the original's polygon as it was.
    pCopy->m_innerPoints[2] = WzGePoint2d(9.0, 9.0);
    EXPECT_TRUE(inverted.m_innerPoints[2].isEqualTo(WzGePoint2d(1.0, 3.0)));
    EXPECT_EQ(pCopy->m_innerPoints.length(), 3u);
}
} // namespace blockref_test
