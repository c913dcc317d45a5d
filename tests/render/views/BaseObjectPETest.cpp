// The layout, draw-order table and long transaction extensions the graphics
// system reads database objects through: attached once the engine runs,
// their answers for real layouts and tables, and the access rules.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "database/curves/WzDbLine.h"
#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/objects/WzDbObjectClassesImpl.h"
#include "database/objects/WzDbSortentsTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "support/WzTestSupport.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace base_object_pe_test
{
using wztest::thrownCode;

// Tests reach a database object by id, open it and pass it to the extension attached to its class.
// One extension object answers for all objects of a class, so the subject is an argument of each
// call and the extension itself is never opened or closed. The static helpers hand out ids, not
// open objects, which leaves the open mode and the moment of closing to the test.
class BaseObjectPETest : public DbContextEngineTest
{
protected:
    // The dictionary stays open just for the lookup. The id can be opened later in whatever mode
    // the test needs, for instance twice in a row around the erasing of a viewport.
    static WzDbObjectId layoutNamed(WzDbDatabase* pDb, const char16_t* name)
    {
        const WzDbObjectPtr pDict = pDb->layoutDictionaryId(false).openOrThrow();
        return checkedCast<WzDbDictionary>(pDict.get())->getAt(WzString(name));
    }
    // Model space is opened for write because appending changes it. Block and line are both let go
    // on return, so a caller can open the new line for write at once, as the long transaction test
    // does to erase one.
    static WzDbObjectId appendLine(WzDbDatabase* pDb, const WzGePoint3d& a, const WzGePoint3d& b)
    {
        WzDbObjectPtr pBlock = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(a);
        pLine->setEndPoint(b);
        return static_cast<WzDbBlockTableRecord*>(pBlock.get())->appendEntity(pLine.get());
    }
};

// The layouts of the drawing against the LAYOUT objects of its DXF twin.
TEST_F(BaseObjectPETest, LayoutsAnswerTheirPlotSettingsAndExtents)
{
    const WzDbDatabasePtr db = readDrawing("drawings/example_2000.dwg");
    ASSERT_TRUE(db);
    struct Expected
    {
        const char16_t* name;
        const char* media;
        // Paper sizes and margins are in millimetres for all three rows, although units differs
        // between them: 8.5 in x 25.4 = 215.9 and 11 in x 25.4 = 279.4.
        double left, bottom, right, top, width, height;
        int rotation, type, units;
        // The standard scale is the custom scale as one factor: for Model 1.0 / 78.436453180766 =
        // 0.01274917..., for the paper layouts 1.0 / 1.0 = 1.
        double standard, numerator, denominator;
        bool model;
    };
    const Expected cases[] = {
        {u"Model", "ANSI_A_(8.50_x_11.00_Inches)", 6.349999904632568, 19.04999923706055, 6.350006103515625,
         19.04998779296875, 215.8999938964844, 279.3999938964844, 1, 0, 0, 0.0127491741332998, 1.0, 78.436453180766,
         true},
        {u"Layout1", "Letter_(8.50_x_11.00_Inches)", 6.349999904632568, 6.349999904632568, 6.350006103515625,
         6.350006103515625, 215.8999938964844, 279.3999938964844, 1, 5, 1, 1.0, 1.0, 1.0, false},
        {u"Layout2", "Letter_(8.50_x_11.00_Inches)", 6.349999904632568, 6.349999904632568, 6.350006103515625,
         6.350006103515625, 215.8999938964844, 279.3999938964844, 1, 5, 1, 1.0, 1.0, 1.0, false},
    };
    for (const Expected& c : cases)
    {
        SCOPED_TRACE(wztest::narrow(c.name));
        const WzDbObjectId id = layoutNamed(db.get(), c.name);
        ASSERT_FALSE(id.isNull());
        const WzDbObjectPtr pLayout = id.openOrThrow();
        // The cast does not give the layout back under another type. It looks up the extension
        // attached to the layout's class, which the next check finds to be the shared object.
        const WzSmartPtr<WzDbBaseLayoutPE> pe = tryCast<WzDbBaseLayoutPE>(pLayout.get());
        ASSERT_TRUE(pe);
        EXPECT_EQ(pe.get(), wzLayoutBasePE());
        // This extension reports an implementation class one level below the interface, so
        // comparing its class with the interface's descriptor for equality would fail. The
        // draw-order and long transaction extensions report the interface class itself.
        EXPECT_EQ(pe->dynamicClass(), WzBaseLayoutPEImpl::desc());
        EXPECT_EQ(pe->dynamicClass()->parentClass(), WzDbBaseLayoutPE::desc());

        EXPECT_EQ(wztest::narrow(pe->layoutName(pLayout.get())), wztest::narrow(c.name));
        EXPECT_EQ(pe->isModelLayout(pLayout.get()), c.model);
        EXPECT_EQ(wztest::narrow(pe->paperSizeName(pLayout.get())), c.media);
        // The comparison allows four units in the last place, so the margins have to come through
        // as stored. A detour through inches could already fail here.
        EXPECT_DOUBLE_EQ(pe->leftMargin(pLayout.get()), c.left);
        EXPECT_DOUBLE_EQ(pe->bottomMargin(pLayout.get()), c.bottom);
        EXPECT_DOUBLE_EQ(pe->rightMargin(pLayout.get()), c.right);
        EXPECT_DOUBLE_EQ(pe->topMargin(pLayout.get()), c.top);
        double w = 0, h = 0;
        pe->plotPaperSize(pLayout.get(), w, h);
        EXPECT_DOUBLE_EQ(w, c.width);
        EXPECT_DOUBLE_EQ(h, c.height);
        EXPECT_EQ(pe->plotRotation(pLayout.get()), c.rotation);
        EXPECT_EQ(pe->plotType(pLayout.get()), c.type);
        EXPECT_EQ(pe->plotPaperUnits(pLayout.get()), c.units);
        // Flags 688 and 11952: lineweights printed, standard scale, no
        // plot styles shown.
        EXPECT_TRUE(pe->printLineweights(pLayout.get()));
        EXPECT_TRUE(pe->useStandardScale(pLayout.get()));
        EXPECT_FALSE(pe->showPlotStyles(pLayout.get()));
        double standard = 0, numerator = 0, denominator = 0;
        pe->standardScale(pLayout.get(), standard);
        pe->customPrintScale(pLayout.get(), numerator, denominator);
        // The expected values are written to 16 and 12 decimals, so their rounding can be off by
        // 5e-17 and 5e-13; the two tolerances lie just above that.
        EXPECT_NEAR(standard, c.standard, 1e-15);
        EXPECT_DOUBLE_EQ(numerator, c.numerator);
        EXPECT_NEAR(denominator, c.denominator, 1e-12);
        // The outputs start at 1 so that one left unwritten shows up: with the other five at 0 the
        // sum below would be 1.
        double x0 = 1, y0 = 1, x1 = 1, y1 = 1, ox = 1, oy = 1;
        pe->plotWindowArea(pLayout.get(), x0, y0, x1, y1);
        pe->plotOrigin(pLayout.get(), ox, oy);
        EXPECT_EQ(x0 + y0 + x1 + y1 + ox + oy, 0.0);
        EXPECT_TRUE(pe->plotViewName(pLayout.get()).isEmpty());
        EXPECT_TRUE(pe->psltScale(pLayout.get()));
        const WzDbObjectId block = pe->blockTableRecordId(pLayout.get());
        // Comparing the outcome with the flag checks both directions: Model must present the model
        // space block, and a paper layout must not.
        EXPECT_EQ(block == db->modelSpaceBlockId(), c.model);

        // The model layout answers the drawing's extents; the paper layouts
        // keep none (1e20 above -1e20).
        WzGePoint3d lo, hi;
        const bool has = pe->extents(pLayout.get(), lo, hi);
        EXPECT_EQ(has, c.model);
        if (c.model)
        {
            EXPECT_NEAR(lo.x, -2680430.068109198, 1e-6);
            EXPECT_NEAR(lo.y, -1672547.179547557, 1e-6);
            EXPECT_NEAR(hi.x, 860276.0217899826, 1e-6);
            EXPECT_NEAR(hi.y, 1053820.515069022, 1e-6);
            // (The binary file's z range is not the one its twin was saved
            // with; it is symmetric in both.)
            EXPECT_EQ(lo.z, -hi.z);
        }
        else
        {
            // The outputs are written even when extents() answers false. A caller that ignores the
            // result gets an inverted box, with its minimum at 1e20 and its maximum at -1e20.
            EXPECT_EQ(lo.x, 1e20);
            EXPECT_EQ(hi.x, -1e20);
        }
        // Block records keep no drawable bounds of their own.
        WzGeExtents3d box;
        // This holds for Model too, whose extents() has just answered true. The failure comes back
        // as a result code and is not thrown.
        EXPECT_EQ(pe->geometricExtents(pLayout.get(), box), eInvalidExtents);
    }
}

TEST_F(BaseObjectPETest, OverallViewportsAndNewDrawings)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    // The extension can be fetched without a layout at hand. The cast is unchecked and relies on
    // the class checks of the test above.
    const WzDbBaseLayoutPE* pe = static_cast<const WzDbBaseLayoutPE*>(wzLayoutBasePE());
    {
        const WzDbObjectPtr pModel = layoutNamed(db.get(), u"Model").openOrThrow();
        EXPECT_TRUE(pe->isModelLayout(pModel.get()));
        // A new drawing's extents are empty: EXTMIN lies above EXTMAX.
        WzGePoint3d lo, hi;
        EXPECT_FALSE(pe->extents(pModel.get(), lo, hi));
        EXPECT_EQ(lo.x, 1e20);
    }
    // A paper layout's overall viewport: present, then erased.
    const WzDbObjectId paperId = layoutNamed(db.get(), u"Layout1");
    ASSERT_FALSE(paperId.isNull());
    // Declared outside the block so that the id outlives the open layout; the viewport is erased
    // after the layout has been closed.
    WzDbObjectId overall;
    {
        const WzDbObjectPtr pPaper = paperId.openOrThrow();
        EXPECT_FALSE(pe->isModelLayout(pPaper.get()));
        // The id may be null in a new drawing. In that case there is nothing to erase, and the
        // layout must still answer below that its viewport is gone.
        overall = static_cast<WzDbLayout*>(pPaper.get())->overallViewportId();
        if (!overall.isNull())
        {
            EXPECT_FALSE(pe->isOverallViewportErased(pPaper.get()));
        }
    }
    if (!overall.isNull())
    {
        const WzDbObjectPtr pViewport = overall.openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(pViewport->erase(), eOk);
    }
    {
        const WzDbObjectPtr pPaper = paperId.openOrThrow();
        // A viewport that was erased and one that never existed give the same answer, so true does
        // not prove that there once was a viewport.
        EXPECT_TRUE(pe->isOverallViewportErased(pPaper.get()));
    }

    // A line is no layout; a closed layout cannot be read.
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    // Asking for the extension of an unsuited object gives null, whereas handing such an object to
    // the extension throws.
    EXPECT_FALSE(tryCast<WzDbBaseLayoutPE>(pLine.get()));
    EXPECT_EQ(thrownCode([&] { pe->layoutName(pLine.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { pe->blockTableRecordId(nullptr); }), eNullObjectPointer);
    // The temporary smart pointer ends with this statement and closes the layout. The raw pointer
    // still reaches the object in memory, which is what the two refused reads need.
    WzDbLayout* pClosed = static_cast<WzDbLayout*>(paperId.openOrThrow().get());
    EXPECT_EQ(thrownCode([&] { pe->psltScale(pClosed); }), eNotOpenedForRead);
    EXPECT_EQ(thrownCode([&] { pe->isModelLayout(pClosed); }), eNotOpenedForRead);
}

// The table of a real drawing keeps its block; a table whose kept id is
// not valid finds the block through its owner dictionary.
TEST_F(BaseObjectPETest, DrawOrderTablesAnswerTheirBlock)
{
    const WzDbDatabasePtr db = readDrawing("drawings/2000/PolyLine2D.dwg");
    ASSERT_TRUE(db);
    WzDbObjectPtr pBlock = db->modelSpaceBlockId().openOrThrow();
    const WzSmartPtr<WzDbSortentsTable> pTable =
        static_cast<WzDbBlockTableRecord*>(pBlock.get())->sortentsTable(false);
    ASSERT_TRUE(pTable);
    const WzSmartPtr<WzDbBaseSortEntsPE> pe = tryCast<WzDbBaseSortEntsPE>(pTable.get());
    ASSERT_TRUE(pe);
    EXPECT_EQ(pe.get(), wzSortEntsBasePE());
    EXPECT_EQ(pe->dynamicClass(), WzDbBaseSortEntsPE::desc());
    EXPECT_EQ(pe->blockId(pTable.get()), db->modelSpaceBlockId());
    // Pins the block by its own handle, so the equality above cannot come from two null ids.
    EXPECT_EQ(db->modelSpaceBlockId().ownHandle().value(), 0x1Fu);

    auto* pImpl = static_cast<WzDbSortentsTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
    // Clearing the kept id through the implementation object forces the second way of finding the
    // block. The answer must be the same as before.
    pImpl->m_block = WzDbObjectId();
    EXPECT_EQ(pe->blockId(pTable.get()), db->modelSpaceBlockId());

    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    EXPECT_EQ(thrownCode([&] { pe->blockId(pLine.get()); }), eNotThatKindOfClass);
}

// A long transaction with members, a removed member, a secondary entry and
// an erased member.
TEST_F(BaseObjectPETest, LongTransactionsAnswerTheirBlockAndWorkSet)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    // Four of the five lines enter the work set with different flags. The outsider stays out of it
    // but lives in the same block, so membership cannot be inferred from the block.
    const WzDbObjectId member = appendLine(db.get(), {0.3, -1.7, 2}, {4.1, 5.9, -3});
    const WzDbObjectId removed = appendLine(db.get(), {1, 2, 3}, {-4, 5, 6});
    const WzDbObjectId secondary = appendLine(db.get(), {7, 8, 9}, {0, 0, 1e-9});
    const WzDbObjectId erased = appendLine(db.get(), {-1, -1, -1}, {1, 1, 1});
    const WzDbObjectId outsider = appendLine(db.get(), {2, 2, 2}, {3, 3, 3});
    {
        // The line is erased before it is entered, so the work set holds an id that no longer
        // opens.
        const WzDbObjectPtr pErase = erased.openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(pErase->erase(), eOk);
    }
    WzDbObjectId transactionId;
    {
        const WzSmartPtr<WzDbLongTransaction> p = WzDbLongTransaction::createObject();
        auto* pImpl = static_cast<WzDbLongTransactionImpl*>(WzDbObjectImpl::getImpl(p.get()));
        // Origin and destination differ on purpose: blockId() has to answer the destination, model
        // space, and mixing up the two would show.
        pImpl->m_originBlock = db->paperSpaceBlockId();
        pImpl->m_destinationBlock = db->modelSpaceBlockId();
        pImpl->m_workSet[member] = WzDbLongTransactionImpl::kPrimary | WzDbLongTransactionImpl::kAddedLater;
        pImpl->m_workSet[removed] = WzDbLongTransactionImpl::kPrimary | WzDbLongTransactionImpl::kRemoved;
        // An entry without the primary flag is a secondary one. The removed entry above keeps its
        // primary flag next to the removed flag, so it counts as primary in the last walk.
        pImpl->m_workSet[secondary] = 0;
        pImpl->m_workSet[erased] = WzDbLongTransactionImpl::kPrimary;
        transactionId = db->addObject(p.get());
    }
    WzDbObjectPtr pTransaction = transactionId.openOrThrow();
    const WzSmartPtr<WzDbBaseLongTransactionPE> pe = tryCast<WzDbBaseLongTransactionPE>(pTransaction.get());
    ASSERT_TRUE(pe);
    EXPECT_EQ(pe.get(), wzLongTransactionBasePE());
    EXPECT_EQ(pe->dynamicClass(), WzDbBaseLongTransactionPE::desc());
    EXPECT_EQ(pe->blockId(pTransaction.get()), db->modelSpaceBlockId());
    EXPECT_EQ(pe->database(pTransaction.get()), db.get());

    // The extension counts primary and secondary entries as members and leaves out removed and
    // erased ones. A null id answers false and does not throw.
    EXPECT_TRUE(pe->isInWorkSet(pTransaction.get(), member));
    EXPECT_TRUE(pe->isInWorkSet(pTransaction.get(), secondary));
    EXPECT_FALSE(pe->isInWorkSet(pTransaction.get(), removed));
    EXPECT_FALSE(pe->isInWorkSet(pTransaction.get(), erased));
    EXPECT_FALSE(pe->isInWorkSet(pTransaction.get(), outsider));
    EXPECT_FALSE(pe->isInWorkSet(pTransaction.get(), WzDbObjectId()));
    const auto* pObject = static_cast<const WzDbLongTransaction*>(pTransaction.get());
    // With the second argument true, the object's own query also finds removed and erased entries:
    // they are still in the set, and the extension's answer filters them.
    EXPECT_TRUE(pObject->isInWorkSet(removed, true));
    EXPECT_TRUE(pObject->isInWorkSet(erased, true));

    // Each walk against the entries its switches admit; erased objects do
    // not open and come out null.
    struct Walk
    {
        bool includeRemoved, includeSecondary;
        // Lists the entries the walk passes, including the erased one, which is taken out again
        // before the comparison because it yields no object.
        std::set<WzDbObjectId> visited;
        int nulls;
    };
    // The switches filter by flags, not by erasure. With both off, the removed and the secondary
    // entry drop out, and member and erased remain: two steps, one object, one null.
    const Walk walks[] = {
        {false, false, {member, erased}, 1},
        {false, true, {member, secondary, erased}, 1},
        {true, false, {member, removed, erased}, 1},
        {true, true, {member, removed, secondary, erased}, 1},
    };
    for (const Walk& w : walks)
    {
        SCOPED_TRACE(testing::Message() << w.includeRemoved << w.includeSecondary);
        const WzSmartPtr<WzRxIterator> it = pe->workSetIterator(pTransaction.get(), w.includeRemoved, w.includeSecondary);
        ASSERT_TRUE(it);
        std::set<WzDbObjectId> visited;
        int nulls = 0, steps = 0;
        // At most four entries are expected; the limit of ten steps ends the loop if an iterator
        // never reports its end.
        for (; !it->done() && steps < 10; ++steps)
        {
            const WzRxObjectPtr p = it->object();
            // The cast of a null pointer is null as well, so an entry that does not open is
            // counted in the other branch.
            if (const auto* pDbObject = dynamic_cast<const WzDbObject*>(p.get()))
                visited.insert(pDbObject->objectId());
            else
                ++nulls;
            // The result of next() tells whether another entry follows, so it must agree with
            // done() after each step, the last one included.
            const bool more = it->next();
            EXPECT_EQ(more, !it->done());
        }
        EXPECT_EQ(nulls, w.nulls);
        std::set<WzDbObjectId> expectedOpen = w.visited;
        expectedOpen.erase(erased);
        EXPECT_EQ(visited, expectedOpen);
        EXPECT_FALSE(it->next());
        EXPECT_FALSE(it->object());
    }
    // The database object's own walk tells the entries apart.
    WzSmartPtr<WzDbLongTransWorkSetIterator> walk = pObject->workSetIterator(true, true);
    int primary = 0, removedSeen = 0, erasedSeen = 0, count = 0;
    for (; !walk->done(); walk->step(), ++count)
    {
        // Each answer adds 0 or 1. The primary total is 3, from member, removed and erased; the
        // secondary entry was stored with flags 0.
        primary += walk->isPrimaryEntry();
        removedSeen += walk->isRemovedEntry();
        erasedSeen += walk->isErasedEntry();
    }
    EXPECT_EQ(count, 4);
    EXPECT_EQ(primary, 3);
    EXPECT_EQ(removedSeen, 1);
    EXPECT_EQ(erasedSeen, 1);
    EXPECT_TRUE(walk->objectId().isNull());
    // The walk keeps the transaction open; both go before it is closed.
    walk.release();
    pTransaction.release();

    // Another class, null and a closed transaction.
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    EXPECT_EQ(thrownCode([&] { pe->blockId(pLine.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { pe->isInWorkSet(nullptr, member); }), eNullObjectPointer);
    // The object counts as closed only because the walk and pTransaction were released first.
    // While either held it open for read, these calls would find it readable.
    const WzDbObject* pClosed = transactionId.openOrThrow().get();
    EXPECT_EQ(thrownCode([&] { pe->isInWorkSet(pClosed, member); }), eNotOpenedForRead);
    // The refusal comes when the iterator is requested, not at its first step.
    EXPECT_EQ(thrownCode([&] { pe->workSetIterator(pClosed, false, true); }), eNotOpenedForRead);
}
} // namespace base_object_pe_test
