// Layouts bound the wrong way, numbered oddly or switched to objects that
// cannot be current: the repair after a read, the switch and the delete must
// leave one consistent set of layouts (every entry a live layout on a block
// of its own that links back, one layout on each space, tab orders 0..n-1)
// and never rename an ordinary block or touch another database. Viewports
// with looping or unusable clip entities settle too.

#include "fileio/DwgLoadFixture.h"
#include "../DwgObjectMap.h"
#include "fileio/RecoverOutcome.h"
#include "LayoutDxfEdits.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "database/curves/WzDbLine.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/layouts/WzDbLayoutManager.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "geometry/base/WzGeMatrix3d.h"

namespace layout_repair_review
{
using wztest::narrow;
using wztest::thrownCode;

// A copy of what one entry of the layout dictionary says. It holds ids and plain values and no
// open object, so a test can walk a list of rows while it switches layouts in the same database.
struct ReviewLayoutRow
{
    std::string key;
    WzDbObjectId id;
    // Stays -1, with a null block, when the entry does not open as a layout. expectSoundLayouts
    // takes a negative tab for "not a live layout", so a stray xrecord or a block under a key
    // fails there.
    std::int32_t tab = -1;
    WzDbObjectId block;
};

// The live entries of the layout dictionary in insertion order.
std::vector<ReviewLayoutRow> reviewLayoutRows(WzDbDatabase* pDb)
{
    std::vector<ReviewLayoutRow> rows;
    const WzDbObjectPtr pObject = pDb->layoutDictionaryId(false).open(WzDb::kForRead);
    const auto* pDict = dynamic_cast<const WzDbDictionary*>(pObject.get());
    // A dictionary that cannot be opened gives an empty list and no exception. expectSoundLayouts
    // still fails on it, since no row is then counted on model space or on paper space.
    if (!pDict) return rows;
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(1); !it->done(); it->next())
    {
        ReviewLayoutRow row{narrow(it->name()), it->objectId(), -1, WzDbObjectId()};
        const WzDbObjectPtr pEntry = it->objectId().open(WzDb::kForRead);
        // An entry of another class is still added below, with its key and id, so that the caller
        // sees it. Skipping it would hide exactly the entries the repair has to remove.
        if (const auto* pLayout = dynamic_cast<const WzDbLayout*>(pEntry.get()))
        {
            row.tab = pLayout->tabOrder();
            row.block = pLayout->blockTableRecordId();
        }
        rows.push_back(row);
    }
    return rows;
}

std::string reviewBlockName(const WzDbObjectId& id)
{
    const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    return pBlock ? narrow(pBlock->getName()) : std::string("<none>");
}

// Follows the link from block to layout, the opposite direction to WzDbLayout::blockTableRecordId.
// Comparing both directions shows a binding that one side does not know of. An id that is no block
// gives a null id.
WzDbObjectId reviewLinkOf(const WzDbObjectId& blockId)
{
    const WzDbObjectPtr pObject = blockId.open(WzDb::kForRead);
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    return pBlock ? pBlock->getLayoutId() : WzDbObjectId();
}

// The invariants every layout user relies on.
void expectSoundLayouts(WzDbDatabase* pDb, const std::string& what)
{
    SCOPED_TRACE(what);
    const std::vector<ReviewLayoutRow> rows = reviewLayoutRows(pDb);
    int onModel = 0, onPaper = 0;
    std::set<std::int32_t> tabs;
    std::set<std::uint64_t> ids, blocks;
    for (const ReviewLayoutRow& row : rows)
    {
        SCOPED_TRACE(row.key);
        // ASSERT in this helper returns from the helper and not from the test: the remaining rows
        // and the totals below are skipped, while the caller goes on with its next step.
        ASSERT_GE(row.tab, 0) << "not a live layout";
        // Handles tell objects apart within one database. A block of another drawing can have the
        // same handle value as one of this drawing, so the owner database is compared separately
        // below.
        EXPECT_TRUE(ids.insert(row.id.handleRef().value()).second) << "one layout under two keys";
        EXPECT_TRUE(blocks.insert(row.block.handleRef().value()).second) << "block shared";
        EXPECT_EQ(row.block.database(), pDb);
        EXPECT_EQ(reviewLinkOf(row.block), row.id);
        // Counted over all rows and compared after the loop, so that both a space without a layout
        // and a space with two layouts show up as a number other than 1.
        if (row.block == pDb->modelSpaceBlockId()) ++onModel;
        if (row.block == pDb->paperSpaceBlockId()) ++onPaper;
        tabs.insert(row.tab);
    }
    EXPECT_EQ(onModel, 1);
    EXPECT_EQ(onPaper, 1);
    // Together with the smallest and largest value this proves the orders are 0..n-1. With three
    // rows, 0,2,2 gives a set of two and fails here; 0,1,3 has three values but its last one is 3
    // and not 2.
    EXPECT_EQ(tabs.size(), rows.size());
    if (!tabs.empty())
    {
        EXPECT_EQ(*tabs.begin(), 0);
        EXPECT_EQ(*tabs.rbegin(), std::int32_t(rows.size()) - 1);
    }
    // "Model" names the layout of model space.
    const WzDbObjectId model = pDb->layoutIdByName(WzString(u"MODEL"));
    ASSERT_FALSE(model.isNull());
    EXPECT_FALSE(model.isErased());
    EXPECT_EQ(reviewLinkOf(pDb->modelSpaceBlockId()), model);
}

// Shared steps for making damaged drawings. A test takes a fresh database, reads the ids it needs
// while the drawing is still whole, applies the damage with the helpers that write one side of a
// link, and then calls the method it tests.
class LayoutRepairReviewFixture : public DwgLoadFixture
{
protected:
    WzDbDatabasePtr newDatabase()
    {
        // The pointer returned by createDatabase is a temporary that lives to the end of this
        // statement, long enough for pDb to take hold of the object. The tests count on the
        // default objects including layouts named Model, Layout1 and Layout2.
        WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true, 0).get()));
        pDb->createDefaultObjects(0);
        return pDb;
    }
    static WzDbLayoutPtr openLayout(const WzDbObjectId& id, int mode = WzDb::kForRead)
    {
        // Throws when the id cannot be opened, unlike the review functions above, so a mistake in
        // a test's setup stops it at once. The temporary from openOrThrow lasts until the returned
        // pointer has been made.
        return checkedCast<WzDbLayout>(id.openOrThrow(mode).get());
    }
    static WzDbObjectId blockOfLayout(const WzDbObjectId& id) { return openLayout(id)->blockTableRecordId(); }
    // Binds a layout to a block without telling the block (as a damaged
    // file can).
    static void bindOnly(const WzDbObjectId& layoutId, const WzDbObjectId& blockId)
    {
        // The old block keeps its link to this layout and the new block keeps whatever link it
        // had, so the two directions disagree until something settles them.
        openLayout(layoutId, WzDb::kForWrite)->setBlockTableRecordId(blockId);
    }
    static void setRawTab(const WzDbObjectId& layoutId, std::int32_t tab)
    {
        const WzDbLayoutPtr p = openLayout(layoutId, WzDb::kForWrite);
        // Writes the member of the implementation object itself, so that no setter can refuse,
        // adjust or renumber the value. Repeated orders, negative ones and INT_MIN can be put in
        // place this way.
        static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_tabOrder = tab;
    }
    // Adds an ordinary block without setting any layout link on it. The tests use it both as a
    // wrong target for a layout and as a bystander whose name must survive.
    static WzDbObjectId addBlock(WzDbDatabase* pDb, const char16_t* name)
    {
        const auto pTable = checkedCast<WzDbBlockTable>(pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
        const WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(name));
        return pTable->add(pBlock.get());
    }
    static std::map<std::uint64_t, std::string> blockNames(WzDbDatabase* pDb)
    {
        // Keyed by handle and not by name, so comparing two of these maps shows a rename as a
        // changed value and an added or lost block as a changed key. Compare maps of the same
        // database only.
        std::map<std::uint64_t, std::string> names;
        const auto pTable = checkedCast<WzDbBlockTable>(pDb->blockTableId().openOrThrow(WzDb::kForRead).get());
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(true, true); !it->done(); it->step(true, true))
            names[it->getRecordId().handleRef().value()] = reviewBlockName(it->getRecordId());
        return names;
    }
};

// --- the repair ---------------------------------------------------------------------------

TEST_F(LayoutRepairReviewFixture, RepairNumbersAnyTabOrdersInTheirOrder)
{
    // The first four numbers are the tab orders to plant, the last four the ones expected after
    // the repair, both in the sequence Model, Layout1, Layout2, Third.
    struct TabCase
    {
        const char* what;
        std::int32_t model, layout1, layout2, third;
        // Expected ranks; -1 where equal values may end in either order.
        std::int32_t rModel, rLayout1, rLayout2, rThird;
    };
    // The expected ranks are the positions after sorting by the old value. In "extremes" the
    // sequence is INT_MIN, -1, 0, INT_MAX, so Model gets 0, Layout2 1, Third 2 and Layout1 3. In
    // "model last" Model ends at 3: the repair does not pull it to the front.
    const std::vector<TabCase> cases = {
        {"gaps", 0, 2, 7, 3, 0, 1, 3, 2},
        {"model last", 9, 2, 4, 3, 3, 0, 2, 1},
        {"extremes", INT_MIN, INT_MAX, -1, 0, 0, 3, 1, 2},
        {"all equal", 5, 5, 5, 5, -1, -1, -1, -1},
        {"pairs", 1, 1, 0, 0, -1, -1, -1, -1},
    };
    for (const TabCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbDatabasePtr pDb = newDatabase();
        // A third paper layout makes four entries, enough for two pairs of equal values.
        pDb->createLayout(WzString(u"Third"), nullptr);
        const WzDbObjectId ids[4] = {pDb->layoutIdByName(WzString(u"Model")),
                                     pDb->layoutIdByName(WzString(u"Layout1")),
                                     pDb->layoutIdByName(WzString(u"Layout2")),
                                     pDb->layoutIdByName(WzString(u"Third"))};
        // raw, rank and ids are parallel arrays; their sequence has to stay the same, or a value
        // is planted on one layout and checked on another.
        const std::int32_t raw[4] = {c.model, c.layout1, c.layout2, c.third};
        const std::int32_t rank[4] = {c.rModel, c.rLayout1, c.rLayout2, c.rThird};
        // All four values are planted before the one repair, so the repair sees the complete set
        // and no half-numbered state.
        for (int i = 0; i < 4; ++i) setRawTab(ids[i], raw[i]);
        pDb->repairLayouts();
        expectSoundLayouts(pDb.get(), "repaired");
        for (int i = 0; i < 4; ++i)
        {
            const std::int32_t tab = openLayout(ids[i])->tabOrder();
            if (rank[i] >= 0)
            {
                EXPECT_EQ(tab, rank[i]) << i;
            }
            // Equal old values keep their place relative to other values.
            for (int j = 0; j < 4; ++j)
                if (raw[i] < raw[j])
                {
                    // This also covers the cases without fixed ranks. For "pairs" with 1,1,0,0 it
                    // demands that Layout2 and Third share out 0 and 1, and Model and Layout1
                    // share out 2 and 3. With all values equal no pair is compared, and just the
                    // invariants apply.
                    EXPECT_LT(tab, openLayout(ids[j])->tabOrder()) << i << " " << j;
                }
        }
        // A second repair changes nothing.
        std::map<std::string, std::int32_t> before, after;
        // The maps go by key, so they also notice an entry that is lost or filed under another
        // key. In the case of equal values this is the check that the order chosen by the first
        // repair is kept by the second.
        for (const ReviewLayoutRow& r : reviewLayoutRows(pDb.get())) before[r.key] = r.tab;
        pDb->repairLayouts();
        for (const ReviewLayoutRow& r : reviewLayoutRows(pDb.get())) after[r.key] = r.tab;
        EXPECT_EQ(before, after);
    }
}

// Bindings a damaged drawing can hold. Each repair ends with the invariants,
// never erases the layout that rightly owns a space, and leaves ordinary
// blocks as they were.
TEST_F(LayoutRepairReviewFixture, RepairSettlesBrokenBindings)
{
    // Each value picks one branch of the switch below. The damage is done to a fresh drawing in
    // which Model, Layout1 and Layout2 are soundly bound.
    enum Damage
    {
        kOrdinaryBlock,
        kSharedPaperBlock,
        kModelBlock,
        kNullBlock,
        kErasedBlock,
        kModelLayoutOnPaper,
        kXrecordEntry,
        kUnlinkedBlocks,
        kLinkToOther,
        kSameLayoutTwoKeys,
        kModelUnderTwoKeys,
    };
    struct BindingCase
    {
        const char* what;
        Damage damage;
        // Whether Layout2 is still a live entry afterwards.
        bool layout2Survives;
    };
    // Layout2 is dropped in the five cases that take its own paper block from it: it then names an
    // ordinary block, a block owned by another layout, no block or an erased one. In the other six
    // it still names its first block, and the repair has to keep it.
    const std::vector<BindingCase> cases = {
        {"ordinary block", kOrdinaryBlock, false},
        {"paper block of another layout", kSharedPaperBlock, false},
        {"model-space block", kModelBlock, false},
        {"no block", kNullBlock, false},
        {"erased block", kErasedBlock, false},
        {"model layout on a paper block", kModelLayoutOnPaper, true},
        {"xrecord entry", kXrecordEntry, true},
        {"blocks without links", kUnlinkedBlocks, true},
        {"block linked to another layout", kLinkToOther, true},
        {"layout under two keys", kSameLayoutTwoKeys, true},
        {"model layout under two keys", kModelUnderTwoKeys, true},
    };
    for (const BindingCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbDatabasePtr pDb = newDatabase();
        const WzDbObjectId model = pDb->layoutIdByName(WzString(u"Model"));
        const WzDbObjectId layout1 = pDb->layoutIdByName(WzString(u"Layout1"));
        const WzDbObjectId layout2 = pDb->layoutIdByName(WzString(u"Layout2"));
        // Read before the damage, because afterwards a layout may no longer lead to the block it
        // started on.
        const WzDbObjectId block1 = blockOfLayout(layout1), block2 = blockOfLayout(layout2);
        const WzDbObjectId frame = addBlock(pDb.get(), u"Frame");
        switch (c.damage)
        {
        case kOrdinaryBlock: bindOnly(layout2, frame); break;
        // Both layouts now name block1, but block1 still links to layout1. That link decides who
        // keeps the block, so Layout1 stays and Layout2 goes.
        case kSharedPaperBlock: bindOnly(layout2, block1); break;
        case kModelBlock: bindOnly(layout2, pDb->modelSpaceBlockId()); break;
        case kNullBlock: bindOnly(layout2, WzDbObjectId()); break;
        // The layout is left pointing at the erased block, so its block id is not null but leads
        // to nothing usable.
        case kErasedBlock: block2.openOrThrow(WzDb::kForWrite)->erase(true); break;
        // Model now names block2, which links back to layout2, while the model-space block still
        // links to Model. The test leaves open which object ends up as the model layout and asks
        // only for a sound result.
        case kModelLayoutOnPaper: bindOnly(model, block2); break;
        case kXrecordEntry:
        {
            const auto pDict =
                checkedCast<WzDbDictionary>(pDb->layoutDictionaryId(true).openOrThrow(WzDb::kForWrite).get());
            const WzSmartPtr<WzDbXrecord> pXrecord = WzDbXrecord::createObject();
            // A valid object of the wrong class. It reads back as a row with tab -1, so the
            // invariants hold only if the repair takes this entry out of the dictionary.
            pDict->setAt(WzString(u"Stray"), pXrecord.get());
            break;
        }
        case kUnlinkedBlocks:
            // With the links of all three blocks gone, the block ids stored in the layouts are the
            // only source from which the links can be rebuilt.
            for (const WzDbObjectId& b : {pDb->modelSpaceBlockId(), block1, block2})
                checkedCast<WzDbBlockTableRecord>(b.openOrThrow(WzDb::kForWrite).get())->setLayoutId(WzDbObjectId());
            break;
        case kLinkToOther:
            // Here the layouts are right and one block is wrong: layout1 still names block1, and
            // layout2 still names block2. Both must survive, and block1 has to link to layout1
            // again.
            checkedCast<WzDbBlockTableRecord>(block1.openOrThrow(WzDb::kForWrite).get())->setLayoutId(layout2);
            break;
        case kSameLayoutTwoKeys:
        case kModelUnderTwoKeys:
        {
            const auto pDict =
                checkedCast<WzDbDictionary>(pDb->layoutDictionaryId(true).openOrThrow(WzDb::kForWrite).get());
            // The layout ends up under three keys: Alias, its own name and Zed. The entry to keep
            // is the one under its own name, as the lookups after the repair check, and neither
            // the first nor the last in sorted order may win by its place.
            const WzDbObjectId twice = c.damage == kSameLayoutTwoKeys ? layout1 : model;
            const WzDbObjectPtr pLayout = twice.openOrThrow(WzDb::kForWrite);
            // "Alias" sorts before and "Zed" after the layout's own key.
            pDict->setAt(WzString(u"Alias"), pLayout.get());
            pDict->setAt(WzString(u"Zed"), pLayout.get());
            break;
        }
        }
        // Taken after the damage and before the repair. In the erased-block case the comparison is
        // thus with the drawing as damaged, and the test does not expect the repair to bring the
        // block back.
        const std::map<std::uint64_t, std::string> namesBefore = blockNames(pDb.get());
        const WzDbObjectId frameLink = reviewLinkOf(frame);

        // thrownCode turns an exception into a result code, so a throwing repair is reported for
        // its case here; the ASSERT then ends the test, since nothing below means much on a
        // half-repaired drawing.
        const WzResult repairCode = thrownCode([&] { pDb->repairLayouts(); });
        ASSERT_EQ(repairCode, 0);
        expectSoundLayouts(pDb.get(), "repaired");
        // The layouts nothing was wrong with are live and keep their keys.
        EXPECT_FALSE(layout1.isErased());
        EXPECT_EQ(pDb->layoutIdByName(WzString(u"Layout1")), layout1);
        // With Model moved to a paper block its old id is not required to live on.
        // expectSoundLayouts has already checked that some live layout owns model space under that
        // name.
        if (c.damage != kModelLayoutOnPaper)
        {
            EXPECT_FALSE(model.isErased());
            EXPECT_EQ(pDb->layoutIdByName(WzString(u"Model")), model);
        }
        // Surviving means both live and found under its old key. A dropped layout passes if either
        // of the two no longer holds, so the test does not fix how the repair removes it.
        EXPECT_EQ(!layout2.isErased() && pDb->layoutIdByName(WzString(u"Layout2")) == layout2, c.layout2Survives);
        EXPECT_EQ(blockNames(pDb.get()), namesBefore);
        EXPECT_EQ(reviewLinkOf(frame), frameLink);

        // Every layout left can be made current by name, and back to model.
        for (const ReviewLayoutRow& row : reviewLayoutRows(pDb.get()))
        {
            SCOPED_TRACE(row.key);
            EXPECT_EQ(thrownCode([&] {
                          // The key is widened character by character, which is right for the
                          // plain ASCII keys these drawings hold but would break others.
                          pDb->setCurrentLayout(WzString(std::u16string(row.key.begin(), row.key.end()).c_str()));
                      }),
                      0);
            EXPECT_EQ(pDb->currentLayoutId(), row.id);
            expectSoundLayouts(pDb.get(), "after switch");
        }
        // Lower case again tests the lookup. TILEMODE is the drawing's own record that model space
        // is current, so it has to follow the switch.
        pDb->setCurrentLayout(WzString(u"model"));
        EXPECT_TRUE(pDb->getTILEMODE());
        // Checked once more after the switches, because a switch renames paper blocks: a layout
        // still bound to Frame would show here as a changed block name.
        EXPECT_EQ(reviewBlockName(frame), "Frame");
    }
}

// A layout bound to a block of another database is not this drawing's: the
// repair drops it and leaves the other drawing alone.
TEST_F(LayoutRepairReviewFixture, RepairLeavesBlocksOfAnotherDatabaseAlone)
{
    const WzDbDatabasePtr pDb = newDatabase();
    const WzDbDatabasePtr pOther = newDatabase();
    const WzDbObjectId foreignLayout = pOther->layoutIdByName(WzString(u"Layout2"));
    const WzDbObjectId foreignBlock = blockOfLayout(foreignLayout);
    const WzDbObjectId layout2 = pDb->layoutIdByName(WzString(u"Layout2"));
    // Both databases are built by the same calls, so the handles of the foreign block may well
    // match those of a local one. Telling them apart takes the database of the id and not just the
    // handle.
    bindOnly(layout2, foreignBlock);

    pDb->repairLayouts();
    expectSoundLayouts(pDb.get(), "this drawing");
    // The foreign block must still link to its own layout. A repair that wrote the link of any
    // block it found named would have redirected it to layout2 of the first drawing.
    EXPECT_EQ(reviewLinkOf(foreignBlock), foreignLayout);
    expectSoundLayouts(pOther.get(), "the other drawing");
}

// --- switching to what cannot be current --------------------------------------------------

TEST_F(LayoutRepairReviewFixture, SwitchesToWhatCannotBeCurrentChangeNothing)
{
    const WzDbDatabasePtr pDb = newDatabase();
    const WzDbDatabasePtr pOther = newDatabase();
    pDb->createLayout(WzString(u"Gone"), nullptr);
    // The id has to be fetched while the layout exists: after the delete below the name leads
    // nowhere, but the id still refers to the erased object.
    const WzDbObjectId gone = pDb->layoutIdByName(WzString(u"Gone"));
    const WzDbObjectId frame = addBlock(pDb.get(), u"Frame");
    const WzDbObjectId onFrame = pDb->layoutIdByName(WzString(u"Layout2"));
    {
        // A layout on an ordinary block whose link names it.
        bindOnly(onFrame, frame);
        // Layout and block now agree in both directions, so a check of the link alone would accept
        // the pair. What rules the switch out is that the block is neither model space nor a
        // paper-space block.
        checkedCast<WzDbBlockTableRecord>(frame.openOrThrow(WzDb::kForWrite).get())->setLayoutId(onFrame);
    }
    pDb->deleteLayout(WzString(u"Gone"));
    ASSERT_TRUE(gone.isErased());

    struct SwitchCase
    {
        const char* what;
        WzDbObjectId target;
    };
    const std::vector<SwitchCase> cases = {
        {"erased layout", gone},
        {"not a layout", frame},
        {"layout on an ordinary block", onFrame},
        {"paper layout of another database", pOther->layoutIdByName(WzString(u"Layout1"))},
        {"other paper layout of another database", pOther->layoutIdByName(WzString(u"Layout2"))},
        {"model layout of another database", pOther->layoutIdByName(WzString(u"Model"))},
        {"null id", WzDbObjectId()},
    };
    for (const bool fromPaper : {false, true})
        for (const SwitchCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (fromPaper ? " from paper" : " from model"));
            // Puts the drawing on a known layout before each case, by name. The refused switch
            // below goes by id, so both ways of calling setCurrentLayout are used.
            pDb->setCurrentLayout(WzString(fromPaper ? u"Layout1" : u"Model"));
            const WzDbObjectId current = pDb->currentLayoutId();
            const bool tile = pDb->getTILEMODE();
            const WzDbObjectId paper = pDb->paperSpaceBlockId();
            const std::map<std::uint64_t, std::string> names = blockNames(pDb.get());
            // The other drawing is recorded as well: making a paper layout current swaps block
            // names, and with a foreign target that swap could land in the wrong database.
            const std::map<std::uint64_t, std::string> otherNames = blockNames(pOther.get());
            const WzDbObjectId otherPaper = pOther->paperSpaceBlockId();

            // Just a failure is asked for, not a certain code, since the targets differ in what is
            // wrong with them. The comparisons after it matter more: the refusal has to come
            // before the first change.
            EXPECT_NE(thrownCode([&] { pDb->setCurrentLayout(c.target); }), 0);
            EXPECT_EQ(pDb->currentLayoutId(), current);
            EXPECT_EQ(bool(pDb->getTILEMODE()), tile);
            EXPECT_EQ(pDb->paperSpaceBlockId(), paper);
            EXPECT_EQ(blockNames(pDb.get()), names);
            EXPECT_EQ(blockNames(pOther.get()), otherNames);
            EXPECT_EQ(pOther->paperSpaceBlockId(), otherPaper);
            EXPECT_EQ(reviewBlockName(frame), "Frame");
        }
    // An empty name, a deleted layout, a name never used and the name of a block that is no
    // layout. The loop above ended on the paper round, so these start from Layout1.
    for (const char16_t* name : {u"", u"Gone", u"Nowhere", u"Frame"})
    {
        SCOPED_TRACE(narrow(WzString(name)));
        const WzDbObjectId current = pDb->currentLayoutId();
        EXPECT_NE(thrownCode([&] { pDb->setCurrentLayout(WzString(name)); }), 0);
        EXPECT_EQ(pDb->currentLayoutId(), current);
    }
}

// Long runs of switches between many paper layouts: the blocks keep
// distinct names, the current paper layout's is "*Paper_Space", and the
// table finds each block under its name.
TEST_F(LayoutRepairReviewFixture, ManySwitchesKeepEveryPaperBlockNamedOnce)
{
    const WzDbDatabasePtr pDb = newDatabase();
    for (const char16_t* name : {u"P3", u"P4", u"P5"}) pDb->createLayout(WzString(name), nullptr);
    // Each of the six layouts comes up twice, from different neighbours, and the step from P3 back
    // to P4 joins the rounds. Three rounds make 36 switches, so names that drift by one on each
    // swap have time to collide.
    const std::vector<std::u16string> order = {u"P4", u"Layout2", u"Model", u"P5", u"P4", u"Layout1",
                                               u"P3", u"Model", u"Layout1", u"P5", u"Layout2", u"P3"};
    for (int round = 0; round < 3; ++round)
        for (const std::u16string& name : order)
        {
            SCOPED_TRACE(narrow(WzString(name.c_str())));
            pDb->setCurrentLayout(WzString(name.c_str()));
            expectSoundLayouts(pDb.get(), "switched");
            const auto pTable =
                checkedCast<WzDbBlockTable>(pDb->blockTableId().openOrThrow(WzDb::kForRead).get());
            // Collects the names of the blocks behind the layouts for one state; it starts empty
            // after each switch, because the names move between blocks.
            std::set<std::string> seen;
            for (const ReviewLayoutRow& row : reviewLayoutRows(pDb.get()))
            {
                const std::string blockName = reviewBlockName(row.block);
                EXPECT_TRUE(seen.insert(blockName).second) << blockName;
                const std::u16string wideName(blockName.begin(), blockName.end());
                // Looks the block up by its present name. A rename that changed the record but not
                // the table's own index would still pass the check for distinct names and fail
                // here.
                EXPECT_EQ(pTable->getAt(WzString(wideName.c_str())), row.block) << blockName;
            }
            const WzDbObjectId current = pDb->currentLayoutId();
            EXPECT_EQ(narrow(openLayout(current)->layoutName()), narrow(WzString(name.c_str())));
            if (name != u"Model")
            {
                // Left out for Model, whose block is model space. The paper-space name then stays
                // with some paper layout, which expectSoundLayouts checks through the count on
                // paper space.
                EXPECT_EQ(reviewBlockName(blockOfLayout(current)), "*Paper_Space");
            }
        }
}

// Deleting the layout on "*Paper_Space" hands the space only to a layout on
// a paper-space block: a layout on an ordinary block never makes that block
// "*Paper_Space".
TEST_F(LayoutRepairReviewFixture, DeleteHandsPaperSpaceOnlyToAPaperLayout)
{
    for (const bool fromPaper : {false, true})
    {
        SCOPED_TRACE(fromPaper ? "paper current" : "model current");
        const WzDbDatabasePtr pDb = newDatabase();
        const WzDbObjectId frame = addBlock(pDb.get(), u"Frame");
        const WzDbObjectId onFrame = pDb->layoutIdByName(WzString(u"Layout2"));
        // This leaves Layout1 as the one layout on a paper-space block. Deleting it would need an
        // heir for the space, and Layout2 on Frame does not qualify.
        bindOnly(onFrame, frame);
        checkedCast<WzDbBlockTableRecord>(frame.openOrThrow(WzDb::kForWrite).get())->setLayoutId(onFrame);
        if (fromPaper) pDb->setCurrentLayout(WzString(u"Layout1"));
        // Read after the switch, since making a paper layout current may change which block is
        // paper space.
        const WzDbObjectId paper = pDb->paperSpaceBlockId();

        // The delete has to be refused with 231 before anything moves: the lines below check that
        // the block name, the paper space, the layout and the current mode are all as before.
        EXPECT_EQ(thrownCode([&] { pDb->deleteLayout(WzString(u"Layout1")); }), 231);
        EXPECT_EQ(reviewBlockName(frame), "Frame");
        EXPECT_EQ(pDb->paperSpaceBlockId(), paper);
        EXPECT_FALSE(pDb->layoutIdByName(WzString(u"Layout1")).isErased());
        EXPECT_EQ(bool(pDb->getTILEMODE()), !fromPaper);
    }
}

// --- damaged copies of a real drawing ----------------------------------------------------

using ReviewDxfPairs = layout_dxf_edits::DxfPairs;

// Runs damaged text copies of one drawing through the normal read. Each case edits some groups,
// writes a file, reads it and then asks for the invariants, first as read and again after
// switching to each layout by the key it has.
TEST_F(LayoutRepairReviewFixture, DamagedLayoutsOfARealDrawingAreRepairedOnRead)
{
    const std::string source = testdata() + "/drawings/example_2018.dxf";
    const ReviewDxfPairs original = wztest::readDxfPairs(source);
    ASSERT_FALSE(original.empty());
    // In the file: Model 22 on block 1F, Layout1 51 on 50 ("*Paper_Space0"),
    // Layout2 56 on 55 ("*Paper_Space"); the layout dictionary is 1A, the
    // seventh entry of the root dictionary C. A
    // layout's block is its third 330 group, its tab order group 71.
    struct Edit
    {
        // Names one group to overwrite: the record with this handle, the group code, which
        // occurrence of that code counted from 1, and the new value. For example 51, 330, 3, "55"
        // puts Layout1 on the block of Layout2.
        std::string handle;
        int code, nth;
        std::string value;
    };
    struct DamageCase
    {
        const char* what;
        std::vector<Edit> edits;
        // Layouts (by name) that must still be live entries afterwards.
        std::vector<std::string> kept = {};
    };
    // The edits of a case are applied together. "case twin key holding a block" renames the second
    // key of dictionary 1A to LAYOUT1 and points its value at block 50, so one spelling leads to a
    // block and the other to the layout. In "two layouts on one block" both 51 and 56 name block
    // 55.
    const std::vector<DamageCase> cases = {
        {"as written", {}},
        {"tab orders repeated", {{"51", 71, 1, "2"}, {"56", 71, 1, "2"}, {"22", 71, 1, "2"}}},
        {"tab orders out of range", {{"51", 71, 1, "-7"}, {"56", 71, 1, "30000"}}},
        {"two layouts on one block", {{"51", 330, 3, "55"}}},
        {"paper layout on model space", {{"56", 330, 3, "1F"}}},
        {"model layout on a paper block", {{"22", 330, 3, "50"}}},
        {"layout on a missing block", {{"56", 330, 3, "FFFF0"}}},
        {"layout on an ordinary block", {{"51", 330, 3, "17D"}}},
        {"blocks linked to the wrong layouts", {{"55", 340, 1, "51"}, {"50", 340, 1, "22"}}},
        {"dictionary entry twice", {{"1A", 350, 2, "51"}}},
        {"dictionary entry to a block", {{"1A", 350, 1, "50"}}},
        {"no layout dictionary", {{"C", 350, 7, "FFFFF1"}}},
        {"no block named *Paper_Space", {{"55", 2, 1, "Sheet"}}},
        {"two blocks of one paper name", {{"55", 2, 1, "*Paper_Space7"}, {"50", 2, 1, "*Paper_Space7"}}},
        {"model block linked to a paper layout", {{"1F", 340, 1, "56"}}},
        // Keys that differ only in letter case: removing the bad one must
        // not take the good one.
        {"case twin key holding a block", {{"1A", 3, 2, "LAYOUT1"}, {"1A", 350, 2, "50"}}, {"Layout1", "Model"}},
        {"case twin key of the same layout", {{"1A", 3, 2, "LAYOUT1"}, {"1A", 350, 2, "51"}}, {"Layout1", "Model"}},
        {"case twin key before the good one", {{"1A", 3, 1, "LAYOUT2"}, {"1A", 350, 1, "50"}}, {"Layout2", "Model"}},
    };
    // The process id in the folder name keeps test runs going on at the same time from writing
    // over each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wz-layout-review-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    int n = 0;
    for (const DamageCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from the pairs as read, so damage does not add up from one case to the
        // next.
        ReviewDxfPairs pairs = original;
        // An edit that finds no such group stops the test. Otherwise the case would read an
        // undamaged drawing and pass without testing anything.
        for (const Edit& e : c.edits) ASSERT_TRUE(layout_dxf_edits::setRecordGroup(pairs, e.handle, e.code, e.nth, e.value)) << e.handle;
        const std::filesystem::path path = folder / ("case" + std::to_string(++n) + ".dxf");
        {
            // Binary mode keeps the line ends exactly as written on any platform, and the inner
            // scope closes the stream, so the file is complete before it is read.
            std::ofstream out(path, std::ios::binary);
            for (const auto& [code, value] : pairs) out << code << "\r\n" << value << "\r\n";
        }
        WzDbDatabasePtr pDb;
        ASSERT_EQ(thrownCode([&] { pDb = read(path.string()); }), 0);
        // The read may end without a code and still give no database, so the pointer is checked
        // before it is used.
        ASSERT_TRUE(pDb);
        expectSoundLayouts(pDb.get(), "read");
        for (const std::string& name : c.kept)
        {
            // Compared by the name stored in the layout and not by key, because in these cases the
            // keys are what was altered and two of them may differ in letter case alone.
            bool found = false;
            for (const ReviewLayoutRow& row : reviewLayoutRows(pDb.get()))
                if (narrow(openLayout(row.id)->layoutName()) == name) found = true;
            EXPECT_TRUE(found) << name;
        }
        for (const ReviewLayoutRow& row : reviewLayoutRows(pDb.get()))
        {
            SCOPED_TRACE(row.key);
            EXPECT_EQ(thrownCode([&] {
                          pDb->setCurrentLayout(WzString(std::u16string(row.key.begin(), row.key.end()).c_str()));
                      }),
                      0);
            EXPECT_EQ(pDb->currentLayoutId(), row.id);
            expectSoundLayouts(pDb.get(), "switched");
        }
        EXPECT_EQ(reviewBlockName(pDb->blockTableId().isNull() ? WzDbObjectId()
                                                               : checkedCast<WzDbBlockTable>(
                                                                     pDb->blockTableId().openOrThrow(WzDb::kForRead).get())
                                                                     ->getAt(WzString(u"bloko"))),
                  "bloko");
    }
    std::filesystem::remove_all(folder);
}
} // namespace layout_repair_review

namespace layout_repair_review
{
// Recovered copies of a 2000 drawing whose layout records, layout dictionary
// or layout blocks cannot be read: the recover ends with consistent layouts
// and new layouts for paper blocks that lost theirs.
TEST_F(LayoutRepairReviewFixture, RecoveredDrawingsWithUnreadableLayoutRecordsEndConsistent)
{
    const std::string source = testdata() + "/drawings/example_2000.dwg";
    // Gives the byte offset of each object's record by handle, so that a single record can be
    // spoiled in place.
    const wztest::DwgObjectMap map(source);
    ASSERT_TRUE(map.ok());
    const std::vector<std::uint8_t> original = wztest::readFileBytes(source);
    // Layouts Model 22, Layout1 51 (block 50), Layout2 56 (block 55,
    // "*Paper_Space"); the layout dictionary 1A.
    struct RecoverCase
    {
        const char* what;
        // Handles of the records to spoil together in one copy.
        std::vector<std::uint64_t> unreadable;
    };
    const std::vector<RecoverCase> cases = {
        {"layout on a numbered paper block", {0x51}},
        {"layout on *Paper_Space", {0x56}},
        {"model layout", {0x22}},
        {"every layout", {0x22, 0x51, 0x56}},
        {"layout dictionary", {0x1A}},
        {"numbered paper block", {0x50}},
        {"layout dictionary and a paper layout", {0x1A, 0x56}},
    };
    for (const RecoverCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> copy = original;
        for (const std::uint64_t handle : c.unreadable)
        {
            const auto it = map.map().find(handle);
            // The iterator is used right below, so a handle that is not in the map has to end the
            // test here.
            ASSERT_NE(it, map.map().end()) << handle;
            // The record's type becomes one that names no class.
            copy[it->second + 2] = 0xFF;
        }
        const wztest::RecoverOutcome out = wztest::recoverDrawing(m_services, copy);
        ASSERT_EQ(out.error, 0) << out.dump();
        expectSoundLayouts(out.db.get(), "recovered");
        // Every paper block of the table presents a layout.
        const auto pTable =
            checkedCast<WzDbBlockTable>(out.db->blockTableId().openOrThrow(WzDb::kForRead).get());
        // expectSoundLayouts goes from the layouts to their blocks and would not notice a paper
        // block that no layout names. This loop goes the other way, from the blocks to the
        // dictionary.
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(true, true); !it->done(); it->step(true, true))
        {
            const std::string name = reviewBlockName(it->getRecordId());
            // A test for the prefix: rfind with position 0 gives 0 only when the name begins with
            // it. "*Paper_Space" and "*Paper_Space0" pass, and "*Model_Space" is skipped.
            if (name.rfind("*Paper_Space", 0) != 0) continue;
            SCOPED_TRACE(name);
            const WzDbObjectId layout = reviewLinkOf(it->getRecordId());
            const WzDbObjectPtr pObject = out.db->layoutDictionaryId(false).open(WzDb::kForRead);
            ASSERT_TRUE(pObject);
            EXPECT_TRUE(checkedCast<WzDbDictionary>(pObject.get())->hasObject(layout));
        }
        for (const ReviewLayoutRow& row : reviewLayoutRows(out.db.get()))
        {
            SCOPED_TRACE(row.key);
            EXPECT_EQ(thrownCode([&] {
                          out.db->setCurrentLayout(WzString(std::u16string(row.key.begin(), row.key.end()).c_str()));
                      }),
                      0);
            expectSoundLayouts(out.db.get(), "switched");
        }
    }
}
} // namespace layout_repair_review

namespace layout_repair_review
{
// Viewports whose clip entity is themselves or another viewport (as a
// damaged file can hold them, past the setter that refuses it): erasing,
// unerasing and moving them ends, and each ends in the state asked for.
TEST_F(LayoutRepairReviewFixture, ViewportsClippedByThemselvesOrEachOtherSettle)
{
    const WzDbDatabasePtr pDb = newDatabase();
    // With undo recorded, erased objects can come back.
    pDb->undoFiler(true);
    // Appends a viewport of 2 by 2 at (x, 3) to the paper-space block and returns its id. All
    // pointers are released on return, so the tests can open the object again.
    auto addViewport = [&](double x) {
        const WzDbViewportPtr pViewport = WzDbViewport::createObject();
        pViewport->applyDatabaseDefaults(pDb.get());
        pViewport->setCenterPoint(WzGePoint3d(x, 3.0, 0.0));
        pViewport->setWidth(2.0);
        pViewport->setHeight(2.0);
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        return pBlock->appendEntity(pViewport.get());
    };
    // Filed links: the clip id, the clip bit and the reactor, no checks.
    auto clipBy = [](const WzDbObjectId& viewport, const WzDbObjectId& clip) {
        {
            // The inner scope lets go of the viewport before the clip entity is opened for
            // writing. When a viewport clips itself both are the same object, which would
            // otherwise still be held open.
            const WzDbObjectPtr p = viewport.openOrThrow(WzDb::kForWrite);
            auto* pImpl = static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(p.get()));
            pImpl->m_clipEntityId = clip;
            pImpl->setStatus(WzDbViewportImpl::kNonRectClip, true);
        }
        // The reactor makes the clip entity tell the viewport about its changes. With it, erasing
        // or moving the entity reaches the viewport, and in a loop comes back to where it began.
        clip.openOrThrow(WzDb::kForWrite)->addPersistentReactor(viewport);
    };
    auto setErased = [](const WzDbObjectId& id, bool erased) {
        WzDbObjectPtr p;
        // The last argument allows an erased object to be opened, which unerasing needs. A failed
        // open is returned as 1000 plus its code, for instance 1005 for code 5, so it cannot be
        // mistaken for a result of erase.
        const WzResult opened = id.openObject(p, WzDb::kForWrite, true);
        if (opened != 0) return WzResult(1000 + opened);
        return p->erase(erased);
    };
    // Added first because the first viewport of a paper block stands for the sheet itself; without
    // it the viewport under test would take that part.
    addViewport(0.0); // the overall viewport
    const WzDbObjectId self = addViewport(3.0);
    clipBy(self, self);
    const WzDbObjectId a = addViewport(10.0), b = addViewport(20.0);
    // a is clipped by b and b by a, so each one's notice reaches the other. Handling that follows
    // these links without a stop would never return.
    clipBy(a, b);
    clipBy(b, a);

    EXPECT_EQ(setErased(self, true), 0);
    EXPECT_TRUE(self.isErased());
    EXPECT_EQ(setErased(self, false), 0);
    EXPECT_FALSE(self.isErased());

    // Erasing a takes b with it through the link. Undoing the erase then starts from b and must
    // bring back a, so both directions of the loop are covered.
    EXPECT_EQ(setErased(a, true), 0);
    EXPECT_TRUE(a.isErased());
    EXPECT_TRUE(b.isErased());
    EXPECT_EQ(setErased(b, false), 0);
    EXPECT_FALSE(a.isErased());
    EXPECT_FALSE(b.isErased());

    // Moving one moves it by the whole step and leaves the box finite.
    for (const WzDbObjectId& id : {self, a})
    {
        {
            const WzDbViewportPtr p = checkedCast<WzDbViewport>(id.openOrThrow(WzDb::kForWrite).get());
            // Only this one viewport is moved by the call; any further move would come from the
            // links. The scope ends before the object is opened again for reading.
            EXPECT_EQ(p->transformBy(WzGeMatrix3d::translation(WzGeVector3d(5.0, 1.0, 0.0))), 0);
        }
        const WzDbViewportPtr p = checkedCast<WzDbViewport>(id.openOrThrow(WzDb::kForRead).get());
        EXPECT_TRUE(std::isfinite(p->centerPoint().x) && std::isfinite(p->centerPoint().y));
        EXPECT_DOUBLE_EQ(p->width(), 2.0);
        EXPECT_DOUBLE_EQ(p->height(), 2.0);
    }
    // 3 + 5 = 8: the step is taken once. A viewport that also followed itself as its clip entity
    // would have moved on, to 13 after a second step.
    EXPECT_DOUBLE_EQ(checkedCast<WzDbViewport>(self.openOrThrow(WzDb::kForRead).get())->centerPoint().x, 8.0);
}

// A clip entity whose box is no number, collapsed or beyond doubles leaves
// its viewport as it was.
TEST_F(LayoutRepairReviewFixture, ClipEntitiesWithoutAUsableBoxAreNotFollowed)
{
    // Each coordinate of 1.7e308 is still a finite double, but a box from -huge to huge is 3.4e308
    // wide, which overflows to infinity.
    const double nan = std::nan(""), huge = 1.7e308;
    struct ClipCase
    {
        const char* what;
        WzGePoint3d start, end;
    };
    // The two thin boxes differ: "vertical" has a width of exactly 0, while "flat" is 1e-12 high,
    // which a plain comparison with zero would let through.
    const std::vector<ClipCase> cases = {
        {"no number", WzGePoint3d(nan, 2.0, 0.0), WzGePoint3d(4.0, 4.0, 0.0)},
        {"vertical", WzGePoint3d(2.0, 2.0, 0.0), WzGePoint3d(2.0, 9.0, 0.0)},
        {"flat", WzGePoint3d(2.0, 2.0, 0.0), WzGePoint3d(9.0, 2.0 + 1e-12, 0.0)},
        {"beyond doubles", WzGePoint3d(-huge, -huge, 0.0), WzGePoint3d(huge, huge, 0.0)},
    };
    for (const ClipCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbDatabasePtr pDb = newDatabase();
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        for (int i = 0; i < 2; ++i)
        {
            const WzDbViewportPtr pViewport = WzDbViewport::createObject();
            pViewport->applyDatabaseDefaults(pDb.get());
            pViewport->setCenterPoint(WzGePoint3d(3.0, 3.0, 0.0));
            pViewport->setWidth(2.0);
            pViewport->setHeight(2.0);
            pBlock->appendEntity(pViewport.get());
        }
        // The second viewport (the first is the overall one).
        WzDbObjectId viewport;
        // Keeps the last id of the block, which is the second viewport. This has to run before the
        // line is appended, or the line would be the last entity.
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step()) viewport = it->objectId();
        const WzDbLinePtr pLine = WzDbLine::createObject();
        // The line's box runs from (2, 2) to (4, 4), which is the viewport's own rectangle: centre
        // (3, 3), 2 by 2. Setting the clip entity is thus allowed and changes nothing, and any
        // later difference comes from the unusable box.
        pLine->setStartPoint(WzGePoint3d(2.0, 2.0, 0.0));
        pLine->setEndPoint(WzGePoint3d(4.0, 4.0, 0.0));
        const WzDbObjectId clip = pBlock->appendEntity(pLine.get());
        checkedCast<WzDbViewport>(viewport.openOrThrow(WzDb::kForWrite).get())->setNonRectClipEntityId(clip);
        {
            const WzDbLinePtr p = checkedCast<WzDbLine>(clip.openOrThrow(WzDb::kForWrite).get());
            // Both ends are set in one opening and the pointer is let go before the viewport is
            // read, so the viewport has had its notice by then.
            p->setStartPoint(c.start);
            p->setEndPoint(c.end);
        }
        const WzDbViewportPtr p = checkedCast<WzDbViewport>(viewport.openOrThrow(WzDb::kForRead).get());
        // Compared exactly and not within a tolerance: the values must be left alone, not worked
        // out again to something close.
        EXPECT_EQ(p->centerPoint().x, 3.0);
        EXPECT_EQ(p->centerPoint().y, 3.0);
        EXPECT_EQ(p->width(), 2.0);
        EXPECT_EQ(p->height(), 2.0);
    }
}
} // namespace layout_repair_review

namespace layout_repair_review
{
// Renames that only change letter case keep the layout under its new
// spelling; a name another layout has (in any case) is refused with 237 and
// changes nothing.
TEST_F(LayoutRepairReviewFixture, RenamesInOtherLetterCaseAndOntoOtherNames)
{
    const WzDbDatabasePtr pDb = newDatabase();
    const WzDbObjectId layout1 = pDb->layoutIdByName(WzString(u"Layout1"));
    // The old name is given in another case than the stored "Layout1", so the lookup ignores case,
    // and the new name matches the layout itself. The check for a taken name must not count the
    // layout being renamed.
    EXPECT_EQ(thrownCode([&] { pDb->renameLayout(WzString(u"layout1"), WzString(u"LAYOUT1")); }), 0);
    EXPECT_EQ(narrow(openLayout(layout1)->layoutName()), "LAYOUT1");
    EXPECT_EQ(pDb->layoutIdByName(WzString(u"Layout1")), layout1);
    for (const char16_t* taken : {u"layout2", u"MODEL"})
    {
        SCOPED_TRACE(narrow(WzString(taken)));
        // The layout is stored as LAYOUT1 by now and is still found as Layout1. Both wanted names
        // belong to other layouts in a different spelling, so an exact comparison would wrongly
        // let the rename through.
        EXPECT_EQ(thrownCode([&] { pDb->renameLayout(WzString(u"Layout1"), WzString(taken)); }), 237);
        EXPECT_EQ(narrow(openLayout(layout1)->layoutName()), "LAYOUT1");
        EXPECT_EQ(pDb->layoutIdByName(WzString(u"Layout1")), layout1);
    }
    expectSoundLayouts(pDb.get(), "after renames");
}
} // namespace layout_repair_review

namespace layout_repair_review
{
// Matrices that collapse the paper or are no numbers: the viewport refuses
// them, keeps its rectangle, and no transformed copy is made; a uniform
// matrix gives a copy.
TEST_F(LayoutRepairReviewFixture, ViewportsRefuseCollapsingOrNonNumericTransforms)
{
    const WzDbDatabasePtr pDb = newDatabase();
    const auto pBlock = checkedCast<WzDbBlockTableRecord>(pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
    WzDbObjectId id;
    for (int i = 0; i < 2; ++i)
    {
        const WzDbViewportPtr pViewport = WzDbViewport::createObject();
        pViewport->applyDatabaseDefaults(pDb.get());
        pViewport->setCenterPoint(WzGePoint3d(7.0, -3.0, 0.0));
        pViewport->setWidth(4.0);
        pViewport->setHeight(2.5);
        // Overwritten on each pass, so the id ends on the second viewport; the first one serves as
        // the overall viewport.
        id = pBlock->appendEntity(pViewport.get());
    }
    const double nan = std::nan(""), inf = HUGE_VAL;
    // Takes a default matrix and replaces one entry. Rows and columns count from 0 and column 3
    // holds the translation, so (1, 3) is the shift in y.
    auto withEntry = [](int row, int column, double value) {
        WzGeMatrix3d m;
        m(row, column) = value;
        return m;
    };
    struct MatrixCase
    {
        const char* what;
        WzGeMatrix3d matrix;
    };
    // A scale of 1e-12 is not zero, but it would leave the width of 4 at 4e-12, so the refusal
    // needs a tolerance. NaN fails every ordered comparison, so a test of the form "too small"
    // does not catch it by itself.
    const std::vector<MatrixCase> cases = {
        {"zero scale", WzGeMatrix3d().setToScaling(0.0, WzGePoint3d(1.0, 2.0, 0.0))},
        {"scale 1e-12", WzGeMatrix3d().setToScaling(1e-12)},
        {"no number in the rotation", withEntry(0, 1, nan)},
        {"no number in the translation", withEntry(1, 3, nan)},
        {"infinite translation", withEntry(0, 3, inf)},
        {"infinite scale", WzGeMatrix3d().setToScaling(inf)},
    };
    for (const MatrixCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        {
            const WzDbViewportPtr p = checkedCast<WzDbViewport>(id.openOrThrow(WzDb::kForWrite).get());
            // Checked for failure alone; the exact comparisons below show that the refusal came
            // before the centre or the sides were touched.
            EXPECT_NE(p->transformBy(c.matrix), 0);
        }
        const WzDbViewportPtr p = checkedCast<WzDbViewport>(id.openOrThrow(WzDb::kForRead).get());
        EXPECT_EQ(p->centerPoint().x, 7.0);
        EXPECT_EQ(p->centerPoint().y, -3.0);
        EXPECT_EQ(p->width(), 4.0);
        EXPECT_EQ(p->height(), 2.5);
        // A fresh empty pointer for each matrix, so that a copy handed out despite the error code
        // would be seen.
        WzSmartPtr<WzDbEntity> pCopy;
        EXPECT_NE(p->getTransformedCopy(c.matrix, pCopy), 0);
        EXPECT_FALSE(pCopy);
    }

    // A uniform scale by 3 with a turn about an arbitrary point: the copy's
    // centre is the transformed centre, its sides three times as long, its
    // view as it was; the viewport itself is untouched.
    const WzGeMatrix3d turn = WzGeMatrix3d::rotation(1.1, WzGeVector3d(0.0, 0.0, 1.0), WzGePoint3d(-2.0, 5.0, 0.0));
    const WzGeMatrix3d scale = WzGeMatrix3d().setToScaling(3.0, WzGePoint3d(1.5, 0.5, 0.0));
    // The right-hand factor acts first: the point is turned and then scaled. The independent
    // calculation below follows the same order; swapping the factors would give another centre.
    const WzGeMatrix3d both = scale * turn;
    {
        const WzDbViewportPtr p = checkedCast<WzDbViewport>(id.openOrThrow(WzDb::kForWrite).get());
        // The view is set before the copy is made, in a scope of its own, so the copy has definite
        // values to carry over.
        p->setViewHeight(10.0);
        p->setViewCenter(WzGePoint2d(4.0, -1.0));
    }
    const WzDbViewportPtr p = checkedCast<WzDbViewport>(id.openOrThrow(WzDb::kForRead).get());
    WzSmartPtr<WzDbEntity> pCopy;
    ASSERT_EQ(p->getTransformedCopy(both, pCopy), 0);
    const auto* pViewportCopy = dynamic_cast<const WzDbViewport*>(pCopy.get());
    ASSERT_TRUE(pViewportCopy);
    // Independent: the centre turned about (-2, 5) by 1.1, then scaled by 3 about (1.5, 0.5).
    const double dx = 7.0 + 2.0, dy = -3.0 - 5.0;
    // The offset from the turning point is (9, -8). Turned by 1.1 radians it puts the centre at
    // about (9.212, 9.392).
    const double tx = -2.0 + dx * std::cos(1.1) - dy * std::sin(1.1), ty = 5.0 + dx * std::sin(1.1) + dy * std::cos(1.1);
    // Scaled by 3 about (1.5, 0.5), that point lands at about (24.636, 27.176).
    EXPECT_NEAR(pViewportCopy->centerPoint().x, 1.5 + 3.0 * (tx - 1.5), 1e-9);
    EXPECT_NEAR(pViewportCopy->centerPoint().y, 0.5 + 3.0 * (ty - 0.5), 1e-9);
    // 4 and 2.5 times 3. The turn must not enlarge the sides, as it would if they were taken from
    // the box around the turned rectangle.
    EXPECT_NEAR(pViewportCopy->width(), 12.0, 1e-9);
    EXPECT_NEAR(pViewportCopy->height(), 7.5, 1e-9);
    // The view belongs to the model seen through the viewport and not to the paper, so scaling the
    // paper rectangle leaves its height and centre exactly as set.
    EXPECT_EQ(pViewportCopy->viewHeight(), 10.0);
    EXPECT_EQ(pViewportCopy->viewCenter().x, 4.0);
    EXPECT_EQ(pViewportCopy->viewCenter().y, -1.0);
    EXPECT_EQ(pViewportCopy->layerId(), p->layerId());
    // The copy is a separate object: the viewport it was made from keeps its centre and width.
    EXPECT_EQ(p->centerPoint().x, 7.0);
    EXPECT_EQ(p->width(), 4.0);
}
} // namespace layout_repair_review
