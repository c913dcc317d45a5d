// An in-place edit of a block of a real drawing, taken back: the block's
// entities checked out into model space with the reference to it locked, the
// clones moved and one erased (for good: the drawing keeps no undo), a line
// added, then the edit aborted. Model
// space drawn afterwards is the image of before the edit, pixel for pixel
// (and the edit itself showed).

#include <algorithm>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/longtransactions/WzApLongTransactionManager.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "geometry/base/WzGeMatrix3d.h"

using namespace rastertest;

namespace
{
// Renders model space into a flat list of pixels, changes the drawing inside a transaction, aborts
// it and requires the second rendering to equal the first exactly. One test aborts a long
// transaction that checked out a block's entities, the other an ordinary transaction that
// transformed entities in many blocks. Since equal images alone could also come from a blank
// picture or an edit that did nothing, both tests first check that enough pixels are drawn and
// that something really changed.
class LongTransactionAbortImageTest : public DrawingViewTest
{
protected:
    static constexpr int kImageW = 400;
    static constexpr int kImageH = 300;

    WzDbDatabasePtr read(const std::string& path)
    {
        // Each char becomes one UTF-16 unit without decoding, so the path has to be plain ASCII.
        const std::u16string wide(path.begin(), path.end());
        WzRxObjectPtr p = m_services.readFile(WzString(wide.c_str()));
        // A result that is not a database gives a null pointer, which the tests assert on before
        // using it.
        return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
    }
    std::vector<ARGB> image(WzDbDatabase* pDb)
    {
        HvRasterBitmap bitmap;
        const Rendered r = renderModelSpace(pDb, bitmap, kImageW, kImageH, RenderOptions());
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
        // has a result.
        EXPECT_TRUE(r.zoomed);
        std::vector<ARGB> out;
        // Row by row, so pixel (x, y) lands at index y * 400 + x and two images can be compared
        // index by index.
        for (int y = 0; y < kImageH; ++y)
            for (int x = 0; x < kImageW; ++x) out.push_back(bitmap.pixel(x, y));
        return out;
    }
    // The pixels that are not background: the image shows the drawing.
    static std::size_t drawn(const std::vector<ARGB>& a)
    {
        return std::size_t(std::count_if(a.begin(), a.end(), [](ARGB c) { return c != kBlack; }));
    }
    static std::size_t differing(const std::vector<ARGB>& a, const std::vector<ARGB>& b)
    {
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
        // A difference in length counts as differing pixels: lists of 5 and 3 that agree in the
        // first three give 2. Taking the smaller size from the larger keeps the unsigned result
        // from wrapping.
        return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
    }
};

TEST_F(LongTransactionAbortImageTest, AnAbortedEditOfABlockLeavesTheImageAsBefore)
{
    WzDbDatabasePtr pDb = read(std::string(WZ_TESTDATA) + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    const WzSmartPtr<WzApLongTransactionManager> pManager = longTransactionManager();
    ASSERT_TRUE(pManager);

    // The first reference in model space to a plain block holding entities
    // that may be checked out.
    WzDbObjectId reference;
    WzDbObjectIdArray sources;
    {
        WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
        for (WzDbObjectIteratorPtr it = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get())->newIterator();
             !it->done() && sources.isEmpty(); it->step())
        {
            WzDbObjectPtr p;
            if (it->objectId().openObject(p, WzDb::kForRead) != eOk) continue;
            const auto* pReference = dynamic_cast<const WzDbBlockReference*>(p.get());
            if (!pReference) continue;
            WzDbObjectPtr pBlockObject;
            if (pReference->blockTableRecord().openObject(pBlockObject, WzDb::kForRead) != eOk) continue;
            const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
            if (!pBlock || pBlock->isFromExternalReference() || pBlock->isLayout()) continue;
            // A block that yields only proxies or entities that cannot be opened leaves the list
            // empty, and the outer loop goes on to the next reference.
            for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
            {
                WzDbObjectPtr pEntity;
                if (e->objectId().openObject(pEntity, WzDb::kForRead) == eOk &&
                    !dynamic_cast<const WzDbProxyEntity*>(pEntity.get()))
                    sources.append(e->objectId());
            }
            // Overwritten for each candidate block. The outer loop stops as soon as sources has
            // entries, so the id kept is the reference whose block supplied them.
            reference = it->objectId();
        }
    }
    ASSERT_FALSE(sources.isEmpty());
    const std::vector<ARGB> before = image(pDb.get());
    EXPECT_GT(drawn(before), 200u);

    WzDbObjectId transaction;
    WzDbIdMappingImpl errors;
    // The call fills in the transaction id, which is needed below to reach the clones and to
    // abort.
    ASSERT_EQ(pManager->checkOutEntities(transaction, sources, pDb->modelSpaceBlockId(), errors, reference), eOk);
    std::vector<WzDbObjectId> clones;
    {
        WzDbObjectPtr p = transaction.openOrThrow(WzDb::kForRead);
        // The ids are copied out first, so moving and erasing clones does not happen while the
        // work set is being walked.
        for (auto it = dynamic_cast<WzDbLongTransaction*>(p.get())->workSetIterator(false, false); !it->done();
             it->step())
            clones.push_back(it->objectId());
    }
    ASSERT_FALSE(clones.empty());
    const WzGeMatrix3d xform = WzGeMatrix3d::translation(WzGeVector3d(37.5, -21.25, 0)) *
                               WzGeMatrix3d::rotation(0.61, WzGeVector3d(0, 0, 1), WzGePoint3d(3, -7, 0));
    for (const WzDbObjectId& clone : clones)
    {
        WzDbObjectPtr p = clone.openOrThrow(WzDb::kForWrite);
        dynamic_cast<WzDbEntity*>(p.get())->transformBy(xform);
    }
    // The drawing keeps no undo: the erased clone is gone for good.
    ASSERT_GT(clones.size(), 1u);
    // With at least two clones, one that was moved but not erased remains, so the abort faces both
    // kinds of change.
    ASSERT_EQ(clones.back().openOrThrow(WzDb::kForWrite)->erase(), eOk);
    {
        // Appended straight to model space while the transaction is open, not taken from the
        // block. The final comparison therefore also requires the abort to remove new entities.
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(-13.0, 4.5, 0));
        pLine->setEndPoint(WzGePoint3d(250.0, 131.0, 0));
        WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        dynamic_cast<WzDbBlockTableRecord*>(pSpace.get())->appendEntity(pLine.get());
    }
    // Without this check, an edit that never showed would let the last comparison pass for
    // nothing.
    EXPECT_GT(differing(before, image(pDb.get())), 0u);

    ASSERT_EQ(pManager->abortCheckOut(transaction, false), eOk);
    EXPECT_TRUE(pDb->longTransactionId().isNull());
    EXPECT_EQ(differing(before, image(pDb.get())), 0u);
}
TEST_F(LongTransactionAbortImageTest, AnAbortedTransactionOfEveryEntityLeavesTheImageAsBefore)
{
    WzDbDatabasePtr pDb = read(std::string(WZ_TESTDATA) + "/drawings/example_2018.dwg");
    ASSERT_TRUE(pDb);
    // Reading suppresses undo once.
    pDb->suspendUndoRecording(false);
    const std::vector<ARGB> before = image(pDb.get());
    EXPECT_GT(drawn(before), 200u);

    const WzGeMatrix3d xform =
        WzGeMatrix3d::translation(WzGeVector3d(12.5, -3.25, 0.75)) *
        WzGeMatrix3d::rotation(0.37, WzGeVector3d(0.2, -0.3, 0.93).normal(), WzGePoint3d(4, 5, 6));
    // Started before anything is opened for write, so that every transform below falls inside the
    // transaction.
    pDb->startTransaction();
    int changed = 0;
    {
        WzDbObjectPtr pTableObject = pDb->blockTableId().openOrThrow(WzDb::kForRead);
        const auto* pTable = dynamic_cast<const WzDbSymbolTable*>(pTableObject.get());
        ASSERT_NE(pTable, nullptr);
        for (std::uint32_t b = 0; b < pTable->entryCount(); ++b)
        {
            WzDbObjectPtr pBlockObject;
            if (pTable->idAt(std::int16_t(b)).openObject(pBlockObject, WzDb::kForRead) != eOk) continue;
            const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
            // Layout blocks are not skipped here, unlike in the test above, so model space's own
            // entities move as well as those in block definitions.
            if (!pBlock || pBlock->isFromExternalReference()) continue;
            for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
            {
                WzDbObjectPtr p;
                if (it->objectId().openObject(p, WzDb::kForWrite) != eOk) continue;
                // Only successful transforms are counted; an entity that refuses the matrix is
                // passed over.
                if (auto* pEntity = dynamic_cast<WzDbEntity*>(p.get()); pEntity && pEntity->transformBy(xform) == eOk)
                    ++changed;
            }
        }
    }
    ASSERT_GT(changed, 0);
    // The scope above has ended, so its smart pointers no longer hold the table, blocks or
    // entities when the abort runs.
    pDb->abortTransaction();
    EXPECT_EQ(differing(before, image(pDb.get())), 0u);
}
} // namespace
