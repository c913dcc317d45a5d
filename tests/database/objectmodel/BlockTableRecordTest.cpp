// Block table records: appending and its refusals, block begin and end,
// names by file version, block references and their undo, moving entities
// between blocks, external-reference status, draw order, DWG and DXF filing
// by kind and version, audit, drawing and extents of self-inserting blocks.

#include "database/CommonDataFixture.h"
#include "database/WorkerThreadCount.h"

#include "database/objectmodel/WzDbErrors.h"
#include "database/objects/WzDbIdBuffer.h"
#include "database/objects/WzDbSortentsTable.h"
#include "database/objects/WzDbXrecord.h"
#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/text/WzDbBlockBeginImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiDummyDraw.h"
#include "database/text/WzDbBlockBegin.h"
#include "database/text/WzDbBlockEnd.h"

namespace block_record_test
{
using common_data_test::KindDwgFiler;
using Impl = WzDbBlockTableRecordImpl;

// Registered in this order for the whole suite and unregistered in reverse, so a class goes away
// before those listed ahead of it. A test that builds a further class through make() needs it
// registered first, here or by the base suite, because make() asks the class descriptor for a new
// object.
const WzDbClass::Id kBlockClasses[] = {
    WzDbClass::AcDbBlockTable,   WzDbClass::AcDbText,          WzDbClass::AcDbAttribute,
    WzDbClass::AcDbAttributeDefinition, WzDbClass::AcDbBlockBegin, WzDbClass::AcDbBlockEnd,
    WzDbClass::AcDbSequenceEnd,  WzDbClass::AcDbVertex,        WzDbClass::AcDb2dVertex,
    WzDbClass::AcDbFaceRecord,   WzDbClass::AcDbBlockReference, WzDbClass::AcDbViewport,
    WzDbClass::AcDbSortentsTable, WzDbClass::AcDbIdBuffer,     WzDbClass::WzDbBlockTableIterator, WzDbClass::AcDbXrecord,
    WzDbClass::WzDbSymbolTableIterator};

// An entity standing for a block reference: it draws and measures a block.
class InsertLike : public WzDbEntity
{
public:
    // Keeps the id and not a pointer, so a block can hold an insert of itself without the two
    // keeping each other alive. Each draw or measure opens the block afresh through the id.
    explicit InsertLike(const WzDbObjectId& block) : m_block(block) {}
    // Hands the block itself to the geometry, so the nested draw comes back through
    // NestingGeometry::draw and is counted there. The smart pointer lives until the if statement
    // ends, which keeps the block open during the nested draw. A block that does not open draws
    // nothing, and the answer is still true.
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        if (const WzDbObjectPtr p = m_block.open(WzDb::kForRead)) pWd->geometry().draw(p.get());
        return true;
    }
    // Stores the nested result before returning it. The outer block answers eOk when another
    // entity gave it extents, so m_results is the one place where a test can see that the inner
    // measure was turned away. The vector is mutable because measuring is const, and it grows by
    // one on each call.
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override
    {
        const WzDbObjectPtr p = m_block.open(WzDb::kForRead);
        WzResult r = checkedCast<WzDbBlockTableRecord>(p.get())->getGeomExtents(extents);
        m_results.push_back(r);
        return r;
    }
    WzDbObjectId m_block;
    mutable std::vector<WzResult> m_results;
};

// An entity with fixed extents.
class BoxEntity : public WzDbEntity
{
public:
    BoxEntity(const WzGePoint3d& a, const WzGePoint3d& b) : m_box(a, b) {}
    // The box is given in the block's own coordinates. Extents taken through a block come back
    // shifted by the block's origin: with origin (1, 1, 1), the box (1, 2, 3)-(4, 6, 8) is
    // reported as (0, 1, 2)-(3, 5, 7).
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override
    {
        extents = m_box;
        return eOk;
    }
    WzGeExtents3d m_box;
};

// Geometry that draws nested drawables at once and counts them.
class NestingGeometry : public WzGiDummyWorldGeometry
{
public:
    // Counts first and tests the depth afterwards, so a drawable that is handed over but not
    // entered still counts. The limit of 200 is a backstop: if a block's own guard against
    // recursion failed, the test would end with a wrong count instead of running out of stack. The
    // limit must stay above twice Impl::kMaxBlockNesting, or the chain test would stop here and
    // not at the cap.
    void draw(WzGiDrawable* pDrawable) override
    {
        ++m_count;
        if (++m_depth < 200) pDrawable->worldDraw(m_pWd);
        --m_depth;
    }
    // Not owned. It points back to the NestingWorldDraw that holds this geometry and is null until
    // that object's constructor sets it.
    WzGiWorldDraw* m_pWd = nullptr;
    int m_count = 0;
    int m_depth = 0;
};

// A world draw whose geometry recurses straight away: drawing a block calls geometry().draw() for
// what it holds, which calls worldDraw() with this same object. The members are mutable because
// the accessors are const yet hand out non-const references.
class NestingWorldDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    // Without this link the first nested draw would pass a null world draw to the drawable.
    NestingWorldDraw() { m_geometry.m_pWd = this; }
    WzGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
    WzGiGeometry* rawGeometry() const override { return &m_geometry; }
    WzGiWorldGeometry& geometry() const override { return m_geometry; }
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> m_traits;
    mutable WzStaticRxObject<NestingGeometry> m_geometry;
};

// Builds an array in the order given, null ids included, so that the expected lists in the tests
// can show cleared slots as well as live ids.
WzDbObjectIdArray idArray(std::initializer_list<WzDbObjectId> ids)
{
    WzDbObjectIdArray a;
    for (const WzDbObjectId& id : ids) a.append(id);
    return a;
}

// Each test gets a database whose block table is installed by hand. Blocks are made through
// addBlock(), which returns them open for write. Tests release a block and reopen it by id where
// closing matters: for undo records, for calls that take an id, or to let another object be
// changed.
class BlockTableRecordTest : public common_data_test::CommonDataTest
{
protected:
    static void SetUpTestSuite()
    {
        CommonDataTest::SetUpTestSuite();
        for (WzDbClass::Id id : kBlockClasses) wzDbRegisterClass(id);
    }
    // Mirrors SetUpTestSuite: this suite's classes go first, last registered first, and the base
    // suite's own teardown runs after them.
    static void TearDownTestSuite()
    {
        for (auto it = std::rbegin(kBlockClasses); it != std::rend(kBlockClasses); ++it) wzDbUnregisterClass(*it);
        CommonDataTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        CommonDataTest::SetUp();
        // Needs the database made by the base SetUp. The id is written straight into the
        // implementation, as blocks() and addBlock() find the table through blockTableId().
        m_pDb->impl()->m_blockTableId = m_pDb->addObject(WzDbBlockTable::createObject().get());
    }
    WzSmartPtr<WzDbBlockTable> blocks()
    {
        // The table stays open for write as long as the returned pointer lives. Callers use it as
        // a temporary, so it closes at the end of the statement; keeping it in a variable would
        // hold the table open across later calls.
        return checkedCast<WzDbBlockTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
    }
    // A block added to the table, open for write.
    WzDbBlockTableRecordPtr addBlock(const char16_t* name)
    {
        WzDbBlockTableRecordPtr p = WzDbBlockTableRecord::createObject();
        // Named before it joins the table, so that it is entered under this name. The starred "*U"
        // passes too, and the table entry then supplies the number.
        p->setName(WzString(name));
        const WzDbObjectId id = blocks()->add(p.get());
        // The creating pointer must let go first: this closes the new record, and the next line
        // opens it again through its id. Closing also has an effect of its own, since a changed
        // record gets its block begin and end at that point.
        p.release();
        return checkedCast<WzDbBlockTableRecord>(id.openOrThrow(WzDb::kForWrite).get());
    }
    // A block at origin (1, 1, 1) holding the box (1, 2, 3)-(4, 6, 8) and an
    // insert of itself, made from the block's id by makeInsert; the insert
    // comes back through pInsert, held by pSelf for as long as the test uses it.
    template <class Insert, class MakeInsert>
    WzDbBlockTableRecordPtr addSelfInsertingBlock(const char16_t* name, Insert*& pInsert, WzDbEntityPtr& pSelf,
                                                  MakeInsert makeInsert)
    {
        // The block has to be in the database before makeInsert runs, because the insert is built
        // from the block's id.
        WzDbBlockTableRecordPtr pBlock = addBlock(name);
        WzDbEntityPtr pBox(new BoxEntity(WzGePoint3d(1, 2, 3), WzGePoint3d(4, 6, 8)), kWzAttach);
        pBlock->appendEntity(pBox.get());
        pBox.release();
        pInsert = makeInsert(pBlock->objectId());
        // kWzAttach takes over the reference that new created and does not add another. pInsert is
        // a plain pointer to the same object, valid while pSelf or the database holds it.
        pSelf = WzDbEntityPtr(pInsert, kWzAttach);
        pBlock->appendEntity(pSelf.get());
        // A non-zero origin makes the shift visible: the measured extents must come out as (0, 1,
        // 2)-(3, 5, 7), one less on each axis than the box that was put in.
        pBlock->setOrigin(WzGePoint3d(1, 1, 1));
        return pBlock;
    }
    static WzDbEntityPtr make(WzDbClass::Id row)
    {
        // The entity comes from the class descriptor and is not in a database yet, so its object
        // id is null until a block takes it.
        return checkedCast<WzDbEntity>(wzDbClassDesc(row)->createObject().get());
    }
    static Impl* implOf(const WzDbBlockTableRecord* p)
    {
        // Gives the tests the flag and state words directly, to build conditions the public
        // methods would not produce. The cast is unchecked, so p must really be a block table
        // record.
        return static_cast<Impl*>(WzDbObjectImpl::getImpl(p));
    }
    // Runs forward from wherever the iterator stands to its end, passing over erased entities. The
    // iterator is used up afterwards, so a second walk needs a new one or a restart.
    static std::vector<WzDbObjectId> walk(const WzDbObjectIteratorPtr& pIt)
    {
        std::vector<WzDbObjectId> ids;
        for (; !pIt->done(); pIt->step(true, true)) ids.push_back(pIt->objectId());
        return ids;
    }
    // Called after the setup work, so that the blocks and entities made before it are not part of
    // what undo takes back. The ASSERT leaves this helper alone and not the calling test, which
    // goes on with its next line.
    void enableUndo()
    {
        m_pDb->suspendUndoRecording(false);
        ASSERT_TRUE(m_pDb->undoFiler(true));
    }
};

// The refusals come first, while undo is still off; the flag and the entity list are then followed
// through one undo record.
TEST_F(BlockTableRecordTest, AppendRefusesWhatABlockDoesNotOwnAndKeepsTheAttributeFlagWithUndo)
{
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Door");
    for (const WzDbClass::Id row : {WzDbClass::AcDbAttribute, WzDbClass::AcDb2dVertex, WzDbClass::AcDbSequenceEnd,
                                    WzDbClass::AcDbFaceRecord, WzDbClass::AcDbBlockBegin, WzDbClass::AcDbBlockEnd})
    {
        WzDbEntityPtr p = make(row);
        EXPECT_EQ(thrownCode([&] { pBlock->appendEntity(p.get()); }), eIllegalEntityType) << row;
        // The id is still null, so the refusal happened before the entity was added to the
        // database.
        EXPECT_TRUE(p->objectId().isNull());
    }
    const WzDbObjectId blockId = pBlock->objectId();
    pBlock.release();

    enableUndo();
    m_pDb->startUndoRecord();
    {
        // Opened and closed within its own scope, so that the record's changes are complete before
        // undo() runs.
        WzDbBlockTableRecordPtr p = checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForWrite).get());
        WzDbEntityPtr pDef = make(WzDbClass::AcDbAttributeDefinition);
        p->appendEntity(pDef.get());
        EXPECT_TRUE(p->hasAttributeDefinitions());
        EXPECT_EQ(walk(p->newIterator()).size(), 1u);
    }
    m_pDb->undo();
    {
        // The flag has to go back together with the list: a record that still claimed attribute
        // definitions without holding one would be inconsistent.
        WzDbBlockTableRecordPtr p = checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForRead).get());
        EXPECT_FALSE(p->hasAttributeDefinitions());
        EXPECT_TRUE(walk(p->newIterator()).empty());
    }
    m_pDb->redo();
    {
        WzDbBlockTableRecordPtr p = checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForRead).get());
        EXPECT_EQ(walk(p->newIterator()).size(), 1u);
    }
}

TEST_F(BlockTableRecordTest, BlockBeginAndEndAreMadeOnceWithoutUndo)
{
    WzDbBlockTableRecordPtr pLoose = WzDbBlockTableRecord::createObject();
    // A record outside a database has nowhere to put a block begin, so the answer is a null
    // pointer and not an error.
    EXPECT_FALSE(pLoose->openBlockBegin(WzDb::kForRead));

    WzDbBlockTableRecordPtr pBlock = addBlock(u"Window");
    enableUndo();
    // The first call makes the entity and the second must find the same one. Each temporary
    // pointer closes at the end of its statement, so the second open does not meet the first.
    const WzDbObjectId begin = pBlock->openBlockBegin(WzDb::kForRead)->objectId();
    EXPECT_EQ(pBlock->openBlockBegin(WzDb::kForRead)->objectId(), begin);
    EXPECT_EQ(begin.openOrThrow()->ownerId(), pBlock->objectId());
    EXPECT_FALSE(pBlock->openBlockEnd(WzDb::kForRead)->objectId().isNull());
    // Undo is on, yet making the pair has left no mark: it belongs to the record's upkeep and is
    // not a change a user could take back.
    EXPECT_EQ(m_pDb->undoMarkCount(), 0);
    // Closing a changed record makes the pair too.
    WzDbBlockTableRecordPtr pOther = addBlock(u"Wall");
    const WzDbObjectId other = pOther->objectId();
    pOther.release();
    // Opened for read this time. Both ids are already there, so they were made when pOther closed
    // and not by an open call here.
    const WzDbBlockTableRecordPtr pReopened = checkedCast<WzDbBlockTableRecord>(other.openOrThrow().get());
    EXPECT_FALSE(pReopened->blockBeginId().isNull());
    EXPECT_FALSE(pReopened->blockEndId().isNull());
}

// One table drives normalizeBlockName; the lines after it check the space names and what
// setNameFromFile makes of the same kinds of name.
TEST_F(BlockTableRecordTest, NamesByFileVersion)
{
    struct Case
    {
        const char16_t* name;
        int version;
        const char16_t* kept;
        const char16_t* full;
        bool result;
    };
    // "kept" is the stored form and "full" the form with its number: "*U12" in version 33 splits
    // into "*U" and "*U12". A false result marks a starred name without a usable number, as with
    // "*" and "*ABC". In version 16 "*ABC" passes as it is, and the letter case of space names is
    // left alone.
    const Case cases[] = {
        {u"*U12", 33, u"*U", u"*U12", true},
        {u"*model_space", 33, u"*model_space", u"*model_space", true},
        {u"*Paper_Space3", 33, u"*Paper_Space", u"*Paper_Space3", true},
        {u"*", 33, u"*U", u"*U", false},
        {u"$MODEL_SPACE", 16, u"$MODEL_SPACE", u"$MODEL_SPACE", true},
        {u"*Model_Space", 16, u"*Model_Space", u"*Model_Space", true},
        {u"*ABC", 33, u"*ABC", u"*ABC", false},
        {u"*ABC", 16, u"*ABC", u"*ABC", true},
        {u"Door", 33, u"Door", u"Door", true},
    };
    for (const Case& c : cases)
    {
        // The name is both input and output: the call cuts it down to the stored form in place and
        // writes the numbered form to full.
        WzString name(c.name), full;
        EXPECT_EQ(normalizeBlockName(name, full, c.version), c.result) << wztest::narrow(WzString(c.name));
        EXPECT_TRUE(name == c.kept) << wztest::narrow(name);
        EXPECT_TRUE(full == c.full) << wztest::narrow(full);
    }
    // The spelling depends on the version: '$' is the mark in version 16 and '*' in version 17,
    // and case is ignored in both.
    EXPECT_TRUE(isModelSpaceName(WzString(u"$model_space"), 16));
    EXPECT_FALSE(isModelSpaceName(WzString(u"*Model_Space"), 16));
    EXPECT_TRUE(isPaperSpaceName(WzString(u"*PAPER_SPACE"), 17));

    // *ABC above version 16 is not numbered: the table gives it a number.
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Plain");
    // normalizeBlockName left "*ABC" whole, but the record stores "*A", the star and one letter.
    // Refreshing with 7 then joins the two into "*A7".
    pBlock->setNameFromFile(WzString(u"*ABC"), 33);
    EXPECT_TRUE(pBlock->blockState() & Impl::kNameNotNumbered);
    pBlock->refreshFullName(m_pDb->blockTableId(), 7);
    EXPECT_TRUE(pBlock->getName() == u"*A7") << wztest::narrow(pBlock->getName());
    EXPECT_TRUE(pBlock->storedName() == u"*A");
    // A name that brings its own number clears the not-numbered bit left by the name before, so
    // the table is not asked to number it again.
    pBlock->setNameFromFile(WzString(u"*U12"), 33);
    EXPECT_FALSE(pBlock->blockState() & Impl::kNameNotNumbered);
    EXPECT_TRUE(pBlock->getName() == u"*U12");
    EXPECT_TRUE(pBlock->storedName() == u"*U");
    // An empty name is refused here as in setName, whatever the file version.
    EXPECT_EQ(thrownCode([&] { pBlock->setNameFromFile(WzString(), 33); }), eEmptyRecordName);
}

// The block is renamed while it sits in the table, so each accepted name must show up in the
// table's lookup as well as in the record.
TEST_F(BlockTableRecordTest, SetNameRules)
{
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Chair");
    EXPECT_EQ(thrownCode([&] { pBlock->setName(WzString()); }), eEmptyRecordName);
    // The caller may ask for an anonymous name but not choose its number: "*U5" is refused, while
    // the bare "*U" two lines further on is accepted.
    EXPECT_EQ(thrownCode([&] { pBlock->setName(WzString(u"*U5")); }), eInvalidBlockName);
    EXPECT_FALSE(pBlock->isAnonymous());
    pBlock->setName(WzString(u"*U"));
    EXPECT_TRUE(pBlock->isAnonymous());
    EXPECT_TRUE(pBlock->storedName() == u"*U");
    // Numbered by its entry in the table, found under that name.
    const WzString numbered = pBlock->getName();
    EXPECT_TRUE(numbered.left(2) == u"*U" && numbered.getLength() > 2) << wztest::narrow(numbered);
    pBlock->setName(WzString(u"Table"));
    EXPECT_FALSE(pBlock->isAnonymous());
    // Looked up in lower case though set as "Table". Names are compared without regard to case,
    // which is also why "TABLE" is a duplicate for the second block below.
    EXPECT_EQ(blocks()->getAt(WzString(u"table")), pBlock->objectId());
    WzDbBlockTableRecordPtr pOther = addBlock(u"Sofa");
    EXPECT_EQ(thrownCode([&] { pOther->setName(WzString(u"TABLE")); }), eDuplicateRecordName);
}

// The rows set bits that compete with each other, so each expected status shows which test comes
// first. Changing the order of the tests in xrefStatus() would break at least one row.
TEST_F(BlockTableRecordTest, XrefStatusIsTestedInOrder)
{
    struct Case
    {
        std::uint8_t flags;
        std::uint16_t state;
        bool reference;
        int status;
    };
    // Row by row: without the external-reference flag the answer is 0 whatever else is set.
    // Unloaded (2) beats resolved (1), and resolved beats file-not-found (4). File-not-found beats
    // an empty reference list (3), and the status-read flag gives 5 even without references. With
    // none of these bits, a listed reference turns 3 into 5.
    const Case cases[] = {
        {0x00, Impl::kUnloaded, true, 0},
        {Impl::kExternalReference | Impl::kResolved, Impl::kUnloaded, true, 2},
        {Impl::kExternalReference | Impl::kResolved, Impl::kFileNotFound, true, 1},
        {Impl::kExternalReference, Impl::kFileNotFound, false, 4},
        {Impl::kExternalReference | Impl::kStatusRead, 0, false, 5},
        {Impl::kExternalReference, 0, false, 3},
        {Impl::kExternalReference, 0, true, 5},
    };
    for (const Case& c : cases)
    {
        WzDbBlockTableRecordPtr p = WzDbBlockTableRecord::createObject();
        implOf(p.get())->m_flags = c.flags;
        implOf(p.get())->m_blockState = c.state;
        // What matters is that the list is not empty; the id does not have to belong to a real
        // block reference.
        if (c.reference) implOf(p.get())->m_blockRefIds.append(addClosed());
        EXPECT_EQ(p->xrefStatus(), c.status) << int(c.flags) << " " << c.state;
    }
    // The resolver finds no drawing: status 4 until a new path is given.
    WzDbBlockTableRecordPtr pXref = addBlock(u"Site");
    implOf(pXref.get())->m_flags |= Impl::kExternalReference;
    pXref->setPathName(WzString(u"site.dwg"));
    // The failed search is remembered in the record. That is why the status is 4 afterwards and
    // why the second call answers eOk without searching.
    EXPECT_EQ(pXref->needsXrefResolve(), eFileNotFound);
    EXPECT_EQ(pXref->xrefStatus(), 4);
    EXPECT_EQ(pXref->needsXrefResolve(), eOk);  // not asked again
    // Setting the path it already has does not count as a new path, so the remembered failure
    // stays. With "other.dwg" it is dropped, and the status falls to 3 because the block has no
    // references.
    pXref->setPathName(WzString(u"site.dwg"));
    EXPECT_EQ(pXref->xrefStatus(), 4);
    pXref->setPathName(WzString(u"other.dwg"));
    EXPECT_EQ(pXref->xrefStatus(), 3);
    // An unloaded reference is not searched for at all, so the missing file raises no error here
    // and the status is 2.
    pXref->setUnloaded(true);
    EXPECT_EQ(pXref->needsXrefResolve(), eOk);
    EXPECT_EQ(pXref->xrefStatus(), 2);
}

// Removal clears a slot and does not close the gap. Positions therefore stay stable, and undo can
// put an id back exactly where it was.
TEST_F(BlockTableRecordTest, BlockReferencesKeepTheirPositionsThroughUndo)
{
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Bolt");
    const WzDbObjectId blockId = pBlock->objectId();
    const WzDbObjectId r1 = addClosed(), r2 = addClosed(), r3 = addClosed();
    pBlock.release();
    enableUndo();
    // Opens the block anew on each use. As a temporary it closes at the end of the statement, so
    // undo(), redo() and the static calls that take an id find the block closed.
    auto open = [&] { return checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForWrite).get()); };
    m_pDb->startUndoRecord();
    {
        WzDbBlockTableRecordPtr p = open();
        for (const WzDbObjectId& r : {r1, r2, r3}) EXPECT_TRUE(WzDbBlockTableRecord::addBlockReference(p.get(), r));
        // A null id is refused with false, as a null in the list stands for a removed reference.
        EXPECT_FALSE(WzDbBlockTableRecord::addBlockReference(p.get(), WzDbObjectId()));
    }
    m_pDb->startUndoRecord();
    WzDbBlockTableRecord::removeBlockReferenceFromRecord(blockId, r2);
    {
        WzDbBlockTableRecordPtr p = open();
        // r3 keeps index 2 behind the cleared slot. blockReferenceIds() shows the raw list with
        // the null, while getBlockReferenceIds(live, true) leaves it out.
        EXPECT_EQ(p->blockReferenceIds(), (idArray({r1, WzDbObjectId(), r3})));
        WzDbObjectIdArray live;
        p->getBlockReferenceIds(live, true);
        EXPECT_EQ(live, (idArray({r1, r3})));
    }
    m_pDb->undo();
    EXPECT_EQ(open()->blockReferenceIds(), (idArray({r1, r2, r3})));
    m_pDb->redo();
    EXPECT_EQ(open()->blockReferenceIds(), (idArray({r1, WzDbObjectId(), r3})));
    // The first undo brings r2 back and the second takes back the record that added all three, so
    // the list ends up empty, without leftover nulls.
    m_pDb->undo();
    m_pDb->undo();
    EXPECT_TRUE(open()->blockReferenceIds().isEmpty());
    // Updating adds once, without undo.
    EXPECT_TRUE(WzDbBlockTableRecord::updateBlockReference(blockId, r1));
    // True again although nothing was added: the result says that the id is listed, not that the
    // list has changed.
    EXPECT_TRUE(WzDbBlockTableRecord::updateBlockReference(blockId, r1));
    EXPECT_EQ(open()->blockReferenceIds(), (idArray({r1})));
}

TEST_F(BlockTableRecordTest, UpdatingALongReferenceListListsEachReferenceOnce)
{
    // Long enough for the list to be indexed; every change to the list must
    // keep updating exact: a listed id is never added again, a dropped one is.
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Stud");
    const WzDbObjectId blockId = pBlock->objectId();
    pBlock.release();
    std::vector<WzDbObjectId> refs;
    for (int i = 0; i < 100; ++i) refs.push_back(addClosed());
    // Opens the block for read and copies the list on each call, so nothing keeps the record open
    // when the static calls change it by id.
    auto listed = [&] { return checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForRead).get())->blockReferenceIds(); };
    auto count = [&](const WzDbObjectId& id) {
        const WzDbObjectIdArray ids = listed();
        int n = 0;
        for (std::uint32_t i = 0; i < ids.length(); ++i) n += ids[i] == id ? 1 : 0;
        return n;
    };
    // The second pass offers the same 100 ids again; the length must still be 100 and the order
    // that of the first pass.
    for (int pass = 0; pass < 2; ++pass)
        for (const WzDbObjectId& r : refs) EXPECT_TRUE(WzDbBlockTableRecord::updateBlockReference(blockId, r));
    ASSERT_EQ(listed().length(), 100u);
    for (std::uint32_t i = 0; i < 100; ++i) EXPECT_EQ(listed()[i], refs[i]);

    // Removed: the slot is cleared, and updating lists it again at the end.
    WzDbBlockTableRecord::removeBlockReferenceFromRecord(blockId, refs[40]);
    EXPECT_EQ(count(refs[40]), 0);
    EXPECT_TRUE(WzDbBlockTableRecord::updateBlockReference(blockId, refs[40]));
    EXPECT_EQ(listed().length(), 101u);
    EXPECT_EQ(listed()[100], refs[40]);
    EXPECT_EQ(count(refs[40]), 1);

    // Listed twice, removed once: still listed, so not added.
    {
        auto p = checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForWrite).get());
        // addBlockReference does not look for an existing entry, so the id is now in the list
        // twice. Removing it takes out one entry, and an index that forgot the id at that point
        // would make the next update add it again.
        EXPECT_TRUE(WzDbBlockTableRecord::addBlockReference(p.get(), refs[7]));
    }
    WzDbBlockTableRecord::removeBlockReferenceFromRecord(blockId, refs[7]);
    EXPECT_TRUE(WzDbBlockTableRecord::updateBlockReference(blockId, refs[7]));
    EXPECT_EQ(count(refs[7]), 1);

    // A list set anew: what it holds is listed, what it lost is added.
    WzDbObjectIdArray kept;
    for (int i = 50; i < 100; ++i) kept.append(refs[std::size_t(i)]);
    // The new list holds refs[50] to refs[99]. The loop then finds those fifty and appends refs[0]
    // to refs[49] in turn, giving 100 entries with the halves swapped.
    checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForWrite).get())->setBlockReferenceIds(kept);
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(WzDbBlockTableRecord::updateBlockReference(blockId, refs[std::size_t(i)]));
    const WzDbObjectIdArray after = listed();
    ASSERT_EQ(after.length(), 100u);
    for (std::uint32_t i = 0; i < 50; ++i) EXPECT_EQ(after[i], refs[50 + i]);
    for (std::uint32_t i = 0; i < 50; ++i) EXPECT_EQ(after[50 + i], refs[i]);
}

// The climb goes from a block to its references, from each of those to the block that owns it, and
// on to that block's references.
TEST_F(BlockTableRecordTest, IndirectReferencesClimbThroughContainingBlocks)
{
    // Inner is inserted in Outer, Outer in model space.
    WzDbBlockTableRecordPtr pInner = addBlock(u"Inner"), pOuter = addBlock(u"Outer"), pModel = addBlock(u"Model");
    WzDbEntityPtr pInInner = make(WzDbClass::AcDbBlockReference);
    pOuter->appendEntity(pInInner.get());
    WzDbEntityPtr pInOuter = make(WzDbClass::AcDbBlockReference);
    pModel->appendEntity(pInOuter.get());
    // Appending an insert to a block does not list it with the block it inserts, so the test
    // records each reference by hand.
    WzDbBlockTableRecord::addBlockReference(pInner.get(), pInInner->objectId());
    WzDbBlockTableRecord::addBlockReference(pOuter.get(), pInOuter->objectId());
    // A loop of references ends: Model is inserted in Inner too.
    WzDbEntityPtr pLoop = make(WzDbClass::AcDbBlockReference);
    pInner->appendEntity(pLoop.get());
    WzDbBlockTableRecord::addBlockReference(pModel.get(), pLoop->objectId());
    // The inserts and the blocks holding them are closed before the climb, which has to reach the
    // owners through their ids. pInner stays open because the call is made on it.
    pInInner.release();
    pInOuter.release();
    pLoop.release();
    pOuter.release();
    pModel.release();
    WzDbObjectIdArray ids;
    // False asks for the indirect references as well. Three are found: the insert in Outer, the
    // one in Model and the one in Inner. The last leads back to the starting block, where the
    // climb ends. Inner's own reference comes first.
    pInner->getBlockReferenceIds(ids, false);
    ASSERT_EQ(ids.length(), 3u);
    EXPECT_FALSE(ids[0].isNull());
    EXPECT_EQ(ids[0], pInner->blockReferenceIds()[0]);
}

// The refusals run before undo is enabled, and they must leave the target empty. One successful
// move is then taken back and repeated.
TEST_F(BlockTableRecordTest, AssumeOwnershipRefusesThenMovesAndUndoPutsBack)
{
    WzDbBlockTableRecordPtr pLoose = WzDbBlockTableRecord::createObject();
    // A record outside a database is refused even with nothing to move, so residency is tested
    // before the list is.
    EXPECT_EQ(pLoose->assumeOwnershipOf(WzDbObjectIdArray()), eBlockTableRecordNotResident);

    WzDbBlockTableRecordPtr pA = addBlock(u"A"), pB = addBlock(u"B"), pTarget = addBlock(u"T");
    std::vector<WzDbObjectId> inA, inB;
    for (int i = 0; i < 4; ++i)
    {
        WzDbEntityPtr p(new WzDbEntity(), kWzAttach);
        inA.push_back(pA->appendEntity(p.get()));
        WzDbEntityPtr q(new WzDbEntity(), kWzAttach);
        inB.push_back(pB->appendEntity(q.get()));
    }
    const WzDbObjectId aId = pA->objectId(), bId = pB->objectId(), targetId = pTarget->objectId();
    pA.release();
    pB.release();
    WzDbEntityPtr pViewport = make(WzDbClass::AcDbViewport);
    // Added to the database with block A as its owner, but not through appendEntity. It is refused
    // for its type, although its owner is a block.
    const WzDbObjectId viewport = m_pDb->addObject(pViewport.get(), aId);
    pViewport.release();
    // A movable entity stands first in this list and the next. Since the target is still empty
    // afterwards, the whole list is checked before anything moves.
    EXPECT_EQ(pTarget->assumeOwnershipOf(idArray({inA[0], viewport})), eIllegalEntityType);
    EXPECT_EQ(pTarget->assumeOwnershipOf(idArray({inA[0], m_layerA})), eNotAnEntityInEntitiesToMove);
    WzDbDatabasePtr pOther = WzDbDatabase::createObject();
    WzDbEntityPtr pForeign(new WzDbEntity(), kWzAttach);
    const WzDbObjectId foreign = pOther->addObject(pForeign.get());
    pForeign.release();
    EXPECT_EQ(pTarget->assumeOwnershipOf(idArray({foreign})), eWrongDatabase);
    // This entity's owner is not a block, so there is no entity list from which it could be taken.
    EXPECT_EQ(pTarget->assumeOwnershipOf(idArray({newEntity(m_otherOwner)->objectId()})), eNotInBlock);
    EXPECT_TRUE(walk(pTarget->newIterator()).empty());
    pTarget.release();

    enableUndo();
    m_pDb->startUndoRecord();
    {
        WzDbBlockTableRecordPtr p = checkedCast<WzDbBlockTableRecord>(targetId.openOrThrow(WzDb::kForWrite).get());
        // The ids come from two blocks and are not in their stored order. The target keeps the
        // order the caller gave, and block A closes up to its first and fourth entities.
        EXPECT_EQ(p->assumeOwnershipOf(idArray({inA[2], inB[0], inA[1]})), eOk);
        EXPECT_EQ(walk(p->newIterator()), (std::vector<WzDbObjectId>{inA[2], inB[0], inA[1]}));
    }
    auto entitiesOf = [&](const WzDbObjectId& id) {
        return walk(checkedCast<WzDbBlockTableRecord>(id.openOrThrow().get())->newIterator());
    };
    EXPECT_EQ(entitiesOf(aId), (std::vector<WzDbObjectId>{inA[0], inA[3]}));
    EXPECT_EQ(inA[2].openOrThrow()->ownerId(), targetId);
    // The entities' own records of their owner change cannot be restored
    // (entities do not file their whole state yet): undo says so at its end,
    // after the block's records have put every entity back.
    auto undoAll = [&](bool redo) {
        // Only this one error is accepted; any other leaves the lambda and makes the test fail.
        try
        {
            redo ? m_pDb->redo() : m_pDb->undo();
        }
        catch (const WzError_StateNotRestored&)
        {
        }
    };
    undoAll(false);
    // Equal to the original vector, so the entities return to their old positions and are not just
    // added at the end.
    EXPECT_EQ(entitiesOf(aId), inA);
    EXPECT_EQ(entitiesOf(bId), inB);
    EXPECT_TRUE(entitiesOf(targetId).empty());
    EXPECT_EQ(inA[2].openOrThrow()->ownerId(), aId);
    undoAll(true);
    EXPECT_EQ(entitiesOf(targetId), (std::vector<WzDbObjectId>{inA[2], inB[0], inA[1]}));
}

// The four entities use ascending handles, so without explicit sort handles the draw order equals
// the order of appending.
TEST_F(BlockTableRecordTest, SortedIterationFollowsTheDrawOrderTable)
{
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Layers");
    std::vector<WzDbObjectId> ids;
    for (int i = 0; i < 3; ++i)
    {
        WzDbEntityPtr p(new WzDbEntity(), kWzAttach);
        ids.push_back(pBlock->appendEntity(p.get()));
    }
    // Without a table: the stored order, and no table is made.
    EXPECT_EQ(walk(pBlock->newSortedEntityIterator()), ids);
    // False asks without creating. The null answer shows that the sorted walk above managed
    // without a table and did not make one.
    EXPECT_FALSE(pBlock->sortentsTable(false));
    // B (the second) drawn under a handle just after C's: order A, C, B.
    WzDbSortentsTablePtr pTable = pBlock->sortentsTable(true);
    ASSERT_TRUE(pTable);
    // The second entity gets the third one's own handle as its key. On such a tie the entity that
    // owns the handle goes first, hence A, C, B.
    pTable->setSortHandle(ids[1], ids[2].handleRef().value());
    pTable.release();
    EXPECT_EQ(walk(pBlock->newSortedEntityIterator()), (std::vector<WzDbObjectId>{ids[0], ids[2], ids[1]}));
    // With the third argument false the table is ignored and the stored order comes back.
    EXPECT_EQ(walk(pBlock->newSortedEntityIterator(true, true, false)), ids);
    // Backwards, and after an append (the order is rebuilt).
    WzDbObjectIteratorPtr pBack = pBlock->newSortedEntityIterator(false, true);
    std::vector<WzDbObjectId> back;
    for (; !pBack->done(); pBack->step(false, true)) back.push_back(pBack->objectId());
    EXPECT_EQ(back, (std::vector<WzDbObjectId>{ids[1], ids[2], ids[0]}));
    WzDbEntityPtr p(new WzDbEntity(), kWzAttach);
    ids.push_back(pBlock->appendEntity(p.get()));
    EXPECT_EQ(walk(pBlock->newSortedEntityIterator()), (std::vector<WzDbObjectId>{ids[0], ids[2], ids[1], ids[3]}));
    // An erased entity is passed over when asked.
    p->erase(true);
    EXPECT_EQ(walk(pBlock->newSortedEntityIterator()).size(), 3u);
}

// Entities appended with chosen own handles (the handle seed is raised
// before each), returned in the order given.
std::vector<WzDbObjectId> appendWithHandles(WzDbDatabase* pDb, WzDbBlockTableRecord* pBlock,
                                            std::initializer_list<std::uint64_t> handles)
{
    std::vector<WzDbObjectId> ids;
    for (std::uint64_t h : handles)
    {
        // The next object takes its handle from the seed, so raising it just before the append
        // fixes the new entity's handle. The values must still be unused; callers start well above
        // the database's next handle, and the check below catches a seed that was not followed.
        pDb->impl()->m_HANDSEED = h;
        WzDbEntityPtr p(new WzDbEntity(), kWzAttach);
        ids.push_back(pBlock->appendEntity(p.get()));
        EXPECT_EQ(ids.back().handleRef().value(), h);
    }
    return ids;
}

TEST_F(BlockTableRecordTest, DrawOrderByExplicitSortHandlesBothWaysAndSeek)
{
    struct Case
    {
        std::uint64_t bSort;  // B's explicit sort handle
        std::vector<int> forward;
    };
    // A 0x30, B 0x20, C 0x40; B drawn under 0x31 (between A and C) or under
    // A's own handle (after A, which owns it).
    for (const Case& c : {Case{0x31, {0, 1, 2}}, Case{0x30, {0, 1, 2}}, Case{0x41, {0, 2, 1}}, Case{0x1, {1, 0, 2}}})
    {
        SCOPED_TRACE(c.bSort);
        // The sort handle picks the letter, which keeps the four block names distinct in the one
        // table: 0x31 is 49, 49 % 20 is 9, and so the name is "OrderJ". The others end in I, F and
        // B.
        WzDbBlockTableRecordPtr pBlock = addBlock((u"Order" + std::u16string(1, char16_t(u'A' + c.bSort % 20))).c_str());
        // Leaves a gap above the handles already given out, so that base + 0x20 to base + 0x40 are
        // free in each round.
        const std::uint64_t base = m_pDb->nextHandle().value() + 0x100;
        // Appended B first, so the list is not in handle order for A.
        std::vector<WzDbObjectId> bac = appendWithHandles(m_pDb.get(), pBlock.get(), {base + 0x20, base + 0x30, base + 0x40});
        // Puts the ids into the naming A, B, C that the cases use; B was appended first and so has
        // index 0 in bac.
        const std::vector<WzDbObjectId> abc = {bac[1], bac[0], bac[2]};
        WzDbSortentsTablePtr pTable = pBlock->sortentsTable(true);
        // A value below 0x10 is taken as it is. Handle 1 lies below all three entities, so B is
        // drawn first. The other values are offsets from base like the entities' own handles: 0x31
        // falls between A at 0x30 and C at 0x40, and 0x41 lies past C.
        pTable->setSortHandle(abc[1], c.bSort < 0x10 ? c.bSort : base + c.bSort);
        pTable.release();
        std::vector<WzDbObjectId> want;
        for (int i : c.forward) want.push_back(abc[std::size_t(i)]);
        EXPECT_EQ(walk(pBlock->newSortedEntityIterator()), want);
        WzDbObjectIteratorPtr pBack = pBlock->newSortedEntityIterator(false, true);
        std::vector<WzDbObjectId> back;
        for (; !pBack->done(); pBack->step(false, true)) back.push_back(pBack->objectId());
        EXPECT_EQ(back, std::vector<WzDbObjectId>(want.rbegin(), want.rend()));
        if (c.bSort == 0x30)
        {
            // B's key is A's handle: seeking B stands on A.
            WzDbObjectIteratorPtr pIt = pBlock->newSortedEntityIterator();
            // Seeking goes by key, and two entities share this one. The walk stops at the first of
            // them in draw order, which is A, the owner of the handle.
            EXPECT_TRUE(pIt->seekId(abc[1]));
            EXPECT_EQ(pIt->objectId(), abc[0]);
        }
    }
}

TEST_F(BlockTableRecordTest, FallingAndMixedEntityListsWalkInHandleOrder)
{
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Mixed");
    auto* pImpl = implOf(pBlock.get());
    // Six entities in handle order h0..h5, listed h2 h1 h0 h3 h5 h4: a
    // falling run, a rising one and a falling pair.
    std::vector<WzDbObjectId> ids;
    for (int i = 0; i < 6; ++i)
    {
        WzDbEntityPtr p(new WzDbEntity(), kWzAttach);
        // Added to the database with the block as owner but not entered in its list, so that the
        // list order can be chosen freely below.
        ids.push_back(m_pDb->addObject(p.get(), pBlock->objectId()));
    }
    // 99 lies past the end of the list at each step, and such an index appends. The list thus
    // takes the order of the loop.
    for (int i : {2, 1, 0, 3, 5, 4}) pImpl->insertAtIndex(99, ids[std::size_t(i)]);
    std::vector<WzDbObjectId> listed;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(true, false); !it->done(); it->step(true, false))
        listed.push_back(it->objectId());
    ASSERT_EQ(listed, (std::vector<WzDbObjectId>{ids[2], ids[1], ids[0], ids[3], ids[5], ids[4]}));
    // The pointer is not needed, but the table is: without one the sorted walk would return the
    // stored order and the sort by handle would not be reached.
    pBlock->sortentsTable(true);
    EXPECT_EQ(walk(pBlock->newSortedEntityIterator()), ids);
}

TEST_F(BlockTableRecordTest, AWalkEndsWhenItsDrawOrderIsDiscardedOrRebuilt)
{
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Stale");
    std::vector<WzDbObjectId> ids;
    for (int i = 0; i < 4; ++i)
    {
        WzDbEntityPtr p(new WzDbEntity(), kWzAttach);
        ids.push_back(pBlock->appendEntity(p.get()));
    }
    WzDbSortentsTablePtr pTable = pBlock->sortentsTable(true);
    // The first entity takes the last one's handle as its key and is drawn after it: 1, 2, 3, 0.
    pTable->setSortHandle(ids[0], ids[3].handleRef().value());
    WzDbObjectIteratorPtr pOld = pBlock->newSortedEntityIterator();
    ASSERT_FALSE(pOld->done());
    pOld->step(true, true);
    ASSERT_FALSE(pOld->done());
    // The entity list changes; a new walk discards the order under the old one.
    WzDbEntityPtr p(new WzDbEntity(), kWzAttach);
    ids.push_back(pBlock->appendEntity(p.get()));
    // Creating this iterator rebuilds the order, as the list has a new entity. The old iterator,
    // one step into the former order, must notice and report its end; its id is null and stepping
    // it does nothing.
    WzDbObjectIteratorPtr pNew = pBlock->newSortedEntityIterator();
    EXPECT_TRUE(pOld->done());
    EXPECT_TRUE(pOld->objectId().isNull());
    pOld->step(true, true);
    EXPECT_TRUE(pOld->done());
    EXPECT_EQ(walk(pNew), (std::vector<WzDbObjectId>{ids[1], ids[2], ids[3], ids[0], ids[4]}));
    // Reordering in place also ends a standing walk; a restart takes the new order.
    WzDbObjectIteratorPtr pStanding = pBlock->newSortedEntityIterator();
    // The two ids hold the last and the first place. They are dealt those same places in the order
    // given, so ids[4] comes first and ids[1] last, while 2, 3 and 0 between them do not move.
    pTable->reorderWithinSlots(idArray({ids[4], ids[1]}));
    EXPECT_TRUE(pStanding->done());
    pStanding->start(true, true);
    EXPECT_EQ(walk(pStanding), (std::vector<WzDbObjectId>{ids[4], ids[2], ids[3], ids[0], ids[1]}));
}

TEST_F(BlockTableRecordTest, SortingIdsAndReorderingWithinSlots)
{
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Slots");
    std::vector<WzDbObjectId> ids;
    for (int i = 0; i < 4; ++i)
    {
        WzDbEntityPtr p(new WzDbEntity(), kWzAttach);
        ids.push_back(pBlock->appendEntity(p.get()));
    }
    WzDbSortentsTablePtr pTable = pBlock->sortentsTable(true);
    // Without explicit entries: by own handle.
    WzDbObjectIdArray some = idArray({ids[3], ids[0], ids[2]});
    pTable->sortIdsByDrawOrder(some);
    EXPECT_EQ(some, idArray({ids[0], ids[2], ids[3]}));
    // The first drawn last: its key is above every other.
    pTable->setSortHandle(ids[0], ids[3].handleRef().value() + 1);
    some = idArray({ids[0], ids[3], ids[1]});
    pTable->sortIdsByDrawOrder(some);
    EXPECT_EQ(some, idArray({ids[1], ids[3], ids[0]}));
    // An id of another block has no place: 26, and the order stays.
    WzDbBlockTableRecordPtr pOther = addBlock(u"Elsewhere");
    WzDbEntityPtr pStranger(new WzDbEntity(), kWzAttach);
    const WzDbObjectId stranger = pOther->appendEntity(pStranger.get());
    const std::vector<WzDbObjectId> before = walk(pBlock->newSortedEntityIterator());
    try
    {
        // A valid id stands before the stranger, so an implementation that moved entities while
        // still checking would leave a changed order behind.
        pTable->reorderWithinSlots(idArray({ids[1], stranger}));
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eKeyNotFound);
    }
    EXPECT_EQ(walk(pBlock->newSortedEntityIterator()), before);
    // Swapping two places keeps every entity once.
    pTable->reorderWithinSlots(idArray({ids[0], ids[1]}));
    EXPECT_EQ(walk(pBlock->newSortedEntityIterator()), (std::vector<WzDbObjectId>{ids[0], ids[2], ids[3], ids[1]}));
    // The entries written back are the reordered ones: ids[1] now carries
    // the key ids[0] had.
    WzDbObjectIdArray all = idArray({ids[0], ids[1], ids[2], ids[3]});
    pTable->sortIdsByDrawOrder(all);
    EXPECT_EQ(all, idArray({ids[0], ids[2], ids[3], ids[1]}));
}

TEST_F(BlockTableRecordTest, DrawOrderAuditRenumbersRepeatedSortHandles)
{
    // The same damage is audited twice, on a block each: once reporting only, once repairing.
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        WzDbBlockTableRecordPtr pBlock = addBlock(fix ? u"AuditFix" : u"AuditLook");
        std::vector<WzDbObjectId> ids;
        for (int i = 0; i < 4; ++i)
        {
            WzDbEntityPtr p(new WzDbEntity(), kWzAttach);
            ids.push_back(pBlock->appendEntity(p.get()));
        }
        WzDbSortentsTablePtr pTable = pBlock->sortentsTable(true);
        // Three entities share key 5 and the fourth has 6. That is one repeated key and so one
        // error, not one for each entity.
        for (int i = 0; i < 3; ++i) pTable->setSortHandle(ids[std::size_t(i)], 5);
        pTable->setSortHandle(ids[3], 6);
        WzAuditInfo audit;
        audit.setFixErrors(fix);
        // Repairing spreads the three over 5, 6 and 7. The fourth entity's 6 is then taken, so it
        // moves up to 8 and the draw order stays as it was.
        pTable->audit(&audit);
        EXPECT_EQ(audit.errorCount(), 1);
        EXPECT_EQ(audit.fixCount(), fix ? 1 : 0);
        bool seen = false;
        for (const WzAuditReportLine& line : audit.reportLines())
            if (line.validation == WzString(u"Duplicate keys were found"))
            {
                seen = true;
                EXPECT_EQ(line.value, WzString(u"(5)"));
                EXPECT_EQ(line.defaultValue, WzString(u"(5)"));
            }
        EXPECT_TRUE(seen);
        // The entries written from now on carry the renumbered handles 5, 6, 7, 8.
        auto* pImpl = static_cast<WzDbSortentsTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
        // Writes the current order back into the explicit entries, which the loop then reads. The
        // expected lists rely on the entries coming in entity order, ids[0] to ids[3].
        pImpl->captureExplicitEntries();
        std::vector<std::uint64_t> handles;
        for (const auto& entry : pImpl->m_entriesByEntity) handles.push_back(entry.second.m_sortHandle);
        EXPECT_EQ(handles, fix ? (std::vector<std::uint64_t>{5, 6, 7, 8}) : (std::vector<std::uint64_t>{5, 5, 5, 6}));
    }
}

// Two version limits show up here. Comments, icon and references are filed above 21; units,
// scaling and explodability above 25. The cases sit on both sides of each limit, for files and for
// copies.
TEST_F(BlockTableRecordTest, DwgFieldsByFilerKindAndVersion)
{
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
    };
    const Case cases[] = {{WzDbFiler::FileFiler, 21}, {WzDbFiler::FileFiler, 22}, {WzDbFiler::FileFiler, 25},
                          {WzDbFiler::FileFiler, 26}, {WzDbFiler::CopyFiler, 21}, {WzDbFiler::CopyFiler, 22},
                          {WzDbFiler::CopyFiler, 25}, {WzDbFiler::CopyFiler, 26}, {WzDbFiler::UndoFiler, 33}};
    // The bare "*U" is numbered by the table, so the stored and the full name differ and the copy
    // shows which of them the filer carried.
    WzDbBlockTableRecordPtr pBlock = addBlock(u"*U");
    const WzString full = pBlock->getName();
    pBlock->setOrigin(WzGePoint3d(1.5, -2.0, 3.25));
    pBlock->setComments(WzString(u"a block"));
    pBlock->setBlockInsertUnits(4);
    // Each value set here differs from a new record's default, so a field that was not filed can
    // be told from one that was.
    pBlock->setExplodable(false);
    pBlock->setBlockScaling(1);
    pBlock->setPreviewIcon([] { WzArray<std::uint8_t> a; for (std::uint8_t b : {1, 2, 3, 250}) a.append(b); return a; }());
    const WzDbObjectId ref = addClosed();
    WzDbBlockTableRecord::addBlockReference(pBlock.get(), ref);
    pBlock->setPathName(WzString(u"x.dwg"));
    WzDbEntityPtr pEntity(new WzDbEntity(), kWzAttach);
    const WzDbObjectId entity = pBlock->appendEntity(pEntity.get());
    pEntity.release();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " version " << c.version);
        WzUInt8Array bytes;
        KindDwgFiler w(c.kind, c.version, m_pDb.get());
        w.openWrite(bytes);
        pBlock->writeDwgFields(&w);
        w.closeWrite();
        // A fresh record outside the database: whatever it shows was either read from the bytes or
        // is a default.
        WzDbBlockTableRecordPtr pCopy = WzDbBlockTableRecord::createObject();
        KindDwgFiler r(c.kind, c.version, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(pCopy->readDwgFields(&r), eOk);
        const bool file = c.kind == WzDbFiler::FileFiler;
        EXPECT_TRUE(pCopy->storedName() == u"*U");
        // Files carry the stored name only; other filers the full one.
        EXPECT_TRUE(pCopy->getName() == (file ? WzString(u"*U") : full)) << wztest::narrow(pCopy->getName());
        EXPECT_TRUE(pCopy->isAnonymous());
        EXPECT_TRUE(pCopy->origin().isEqualTo(WzGePoint3d(1.5, -2.0, 3.25)));
        EXPECT_TRUE(pCopy->pathName() == u"x.dwg");
        EXPECT_TRUE(pCopy->comments() == (c.version > 21 ? WzString(u"a block") : WzString()));
        EXPECT_EQ(pCopy->previewIcon().length(), c.version > 21 ? 4u : 0u);
        EXPECT_EQ(pCopy->blockInsertUnits(), c.version > 25 ? 4 : 0);
        // The source is not explodable. Up to version 25 the field is absent and the copy keeps
        // its default of true.
        EXPECT_EQ(pCopy->explodable(), c.version <= 25);
        EXPECT_EQ(pCopy->blockScaling(), c.version > 25 ? 1 : 0);
        // File reads keep references only while partially loaded.
        EXPECT_EQ(pCopy->blockReferenceIds().length(), c.version > 21 && !file ? 1u : 0u);
        // The block begin's id is filed in all these kinds and versions, so the copy names the
        // very same object as the source.
        EXPECT_EQ(pCopy->blockBeginId(), pBlock->blockBeginId());
        // Copies read the entity ids without keeping them; undo and page
        // records keep them whatever the undo mode.
        if (c.kind == WzDbFiler::UndoFiler || c.kind == WzDbFiler::PageFiler)
        {
            EXPECT_EQ(walk(pCopy->newIterator()), std::vector<WzDbObjectId>{entity});
        }
        else if (!file)
        {
            EXPECT_TRUE(walk(pCopy->newIterator()).empty());
        }
        (void)entity;
        if (file && c.version <= 23)
        {
            // After reading one of these older files the entity list is not settled yet; the
            // record holds links that still have to be followed.
            EXPECT_TRUE(implOf(pCopy.get())->hasPendingLinks());
        }
    }
}

TEST_F(BlockTableRecordTest, XrefBlocksCarryNoEntitiesButTheirStateThroughCopies)
{
    WzDbBlockTableRecordPtr pXref = addBlock(u"Plan");
    implOf(pXref.get())->m_flags |= Impl::kExternalReference;
    pXref->setUnloaded(true);
    for (const WzDbFiler::Kind kind : {WzDbFiler::CopyFiler, WzDbFiler::FileFiler})
    {
        WzUInt8Array bytes;
        KindDwgFiler w(kind, 33, m_pDb.get());
        w.openWrite(bytes);
        pXref->writeDwgFields(&w);
        w.closeWrite();
        WzDbBlockTableRecordPtr pCopy = WzDbBlockTableRecord::createObject();
        // Cleared first, so that the unloaded state found after reading can come from nowhere but
        // the filed bytes.
        implOf(pCopy.get())->m_blockState = 0;
        KindDwgFiler r(kind, 33, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(pCopy->readDwgFields(&r), eOk);
        EXPECT_TRUE(pCopy->isUnloaded());
        EXPECT_FALSE(pCopy->isResolved());
    }
}

TEST_F(BlockTableRecordTest, DxfGroups)
{
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Pump");
    const WzDbObjectId ref = addClosed(), nested = addClosed();
    // The nested id is there in both rounds. That 332 is missing from the first one therefore
    // depends on the block reference list being empty.
    pBlock->addNestedXrefId(nested);
    for (const bool withRefs : {false, true})
    {
        // Added in the second round only; the same record is written once without a reference and
        // once with one.
        if (withRefs) WzDbBlockTableRecord::addBlockReference(pBlock.get(), ref);
        WzDxfGroupFiler f;
        f.setFileVersion(33);
        f.setDatabase(m_pDb.get());
        pBlock->writeDxfFields(&f);
        std::vector<int> codes;
        for (std::uint32_t i = 0; i < f.groups().length(); ++i) codes.push_back(f.groups()[i]->typeCode());
        const bool has331 = std::find(codes.begin(), codes.end(), 331) != codes.end();
        const bool has332 = std::find(codes.begin(), codes.end(), 332) != codes.end();
        // 332 only inside "{BLKREFS", which is written only with references.
        EXPECT_EQ(has331, withRefs);
        EXPECT_EQ(has332, withRefs);
        EXPECT_NE(std::find(codes.begin(), codes.end(), 340), codes.end());
        EXPECT_NE(std::find(codes.begin(), codes.end(), 281), codes.end());
    }
    // Reading: 331 passed over, 332 kept, 70 the insertion units.
    WzDxfGroupFiler in;
    in.setFileVersion(33);
    in.setDatabase(m_pDb.get());
    for (const auto& [code, text] : std::vector<std::pair<int, const char16_t*>>{
             {100, u"AcDbSymbolTableRecord"}, {100, u"AcDbBlockTableRecord"}, {2, u"*U7"}, {102, u"{BLKREFS"}})
        in.append(WzResBuf::newStringBuffer(code, WzString(text)));
    // Both handles stand inside the group opened by "{BLKREFS" and closed by "}". The reader must
    // know the two codes apart, as it keeps one and drops the other.
    in.append(common_data_test::handleBuffer(331, ref.handleRef().value()));
    in.append(common_data_test::handleBuffer(332, nested.handleRef().value()));
    in.append(WzResBuf::newStringBuffer(102, WzString(u"}")));
    in.append(WzResBuf::newInt16Buffer(70, 6));
    for (const auto& [code, value] : std::vector<std::pair<int, std::int8_t>>{{280, 0}, {281, 1}})
    {
        // Codes 280 and 281 carry 8-bit values here, so the buffers are made by code and filled
        // through setInt8Value. The 0 makes the block not explodable and the 1 sets its scaling.
        WzResBufPtr p = WzResBuf::newBuffer(code);
        p->setInt8Value(value);
        in.append(p);
    }
    WzDbBlockTableRecordPtr pRead = WzDbBlockTableRecord::createObject();
    ASSERT_EQ(pRead->readDxfFields(&in), eOk);
    EXPECT_TRUE(pRead->getName() == u"*U7");
    // The name group held "*U7", which the reader splits into the stored "*U" and the full name.
    EXPECT_TRUE(pRead->storedName() == u"*U");
    EXPECT_TRUE(pRead->blockReferenceIds().isEmpty());
    EXPECT_EQ(pRead->nestedXrefIds().length(), 1u);
    EXPECT_EQ(pRead->blockInsertUnits(), 6);
    EXPECT_FALSE(pRead->explodable());
    EXPECT_EQ(pRead->blockScaling(), 1);
}

TEST_F(BlockTableRecordTest, AuditRepairsBeginEndFlagsAndNames)
{
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Desk");
    // A run of lines before the definition: the walk asks a run of one class
    // once, and the definition after it all the same.
    for (int i = 0; i < 3; ++i)
    {
        WzDbEntityPtr pLine = make(WzDbClass::AcDbLine);
        pBlock->appendEntity(pLine.get());
    }
    WzDbEntityPtr pDef = make(WzDbClass::AcDbAttributeDefinition);
    pBlock->appendEntity(pDef.get());
    // Four faults are planted straight in the implementation: a cleared attribute flag, a false
    // anonymous flag, and no block begin or end.
    implOf(pBlock.get())->setFlag(Impl::kHasAttributeDefinitions, false);
    implOf(pBlock.get())->setFlag(Impl::kAnonymous, true);
    implOf(pBlock.get())->m_blockBeginId = WzDbObjectId();
    implOf(pBlock.get())->m_blockEndId = WzDbObjectId();
    // The reporting pass must leave the record as it found it, because the repairing pass after it
    // has to count the same four errors again.
    for (const bool fix : {false, true})
    {
        WzDbAuditInfo audit;
        audit.setFixErrors(fix);
        pBlock->audit(&audit);
        std::vector<std::string> values;
        for (const auto& line : audit.reportLines()) values.push_back(wztest::narrow(line.value));
        // Block begin and end missing, attribute flag and anonymous flag wrong.
        EXPECT_EQ(audit.errorCount(), 4) << testing::PrintToString(values);
        EXPECT_EQ(audit.fixCount(), fix ? 4 : 0);
        EXPECT_EQ(values[0], "BlockBegin Id");
        EXPECT_EQ(values[1], "BlockEnd Id");
    }
    EXPECT_TRUE(pBlock->hasAttributeDefinitions());
    EXPECT_FALSE(pBlock->isAnonymous());
    EXPECT_FALSE(pBlock->blockBeginId().isNull());
    // A third audit on the repaired record must find nothing, which shows that the repairs hold
    // and bring no new errors.
    WzDbAuditInfo clean;
    clean.setFixErrors(true);
    pBlock->audit(&clean);
    EXPECT_EQ(clean.errorCount(), 0);

    // A stored name with 'M' second that is not model space becomes "*N".
    WzDbBlockTableRecordPtr pOdd = addBlock(u"Odd");
    // Written straight into the field, past the checks of setName. Calling auditName directly
    // keeps the other audit steps out of the report, so exactly one line is expected.
    implOf(pOdd.get())->m_storedName = WzString(u"*Mxyz");
    WzDbAuditInfo nameAudit;
    nameAudit.setFixErrors(true);
    implOf(pOdd.get())->auditName(pOdd.get(), &nameAudit);
    ASSERT_EQ(nameAudit.reportLines().size(), 1u);
    EXPECT_TRUE(nameAudit.reportLines()[0].value == u"Character(s) in record name");
    EXPECT_TRUE(pOdd->storedName() == u"*N");
}

// Measured while other threads work in the engine (each thread then keeps
// the blocks it measures on a path of its own), and in a database that
// workers regenerate, the insert meeting its own block again still ends the
// walk at once, and the block's state is left untouched.
TEST_F(BlockTableRecordTest, ASelfInsertingBlockMeasuredAmongWorkersEndsAsAlone)
{
    // Two handles on one object: pInsert gives access to m_results, and pSelf keeps the object
    // alive and open.
    InsertLike* pInsert = nullptr;
    WzDbEntityPtr pSelf;
    WzDbBlockTableRecordPtr pBlock =
        addSelfInsertingBlock(u"Loop2", pInsert, pSelf, [](const WzDbObjectId& id) { return new InsertLike(id); });
    struct Case
    {
        const char* what;
        int extraThreads;
        bool regenerated;
    };
    const Case cases[] = {{"alone", 0, false}, {"among workers", 3, false}, {"regenerated", 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Counts the extra threads for the length of this loop pass; no real threads are started,
        // as what the engine reads is the count.
        const WorkerThreadCount workers(c.extraThreads);
        if (c.regenerated) m_pDb->setMultiThreadedMode(WzDbDatabase::kMTRendering);
        // The same insert serves all three cases, so the results of the last one must go before
        // the size is checked.
        pInsert->m_results.clear();
        WzGeExtents3d extents;
        // The outer measure succeeds on the box alone. The insert's refusal, recorded as
        // eInvalidExtents, does not spoil it.
        EXPECT_EQ(pBlock->getGeomExtents(extents), eOk);
        // Set back before the assertions, since a failing ASSERT leaves the test at once and would
        // skip this line.
        if (c.regenerated) m_pDb->setMultiThreadedMode(WzDbDatabase::kSingleThreaded);
        ASSERT_EQ(pInsert->m_results.size(), 1u);
        EXPECT_EQ(pInsert->m_results[0], eInvalidExtents);
        EXPECT_TRUE(extents.minPoint().isEqualTo(WzGePoint3d(0, 1, 2)));
        EXPECT_TRUE(extents.maxPoint().isEqualTo(WzGePoint3d(3, 5, 7)));
        // A bit left standing would make the next measure of this block look like a recursion and
        // stop it at once.
        EXPECT_FALSE(pBlock->blockState() & Impl::kComputingExtents);
    }
    // pSelf was declared before pBlock and would be destroyed after it; letting go here closes the
    // insert first.
    pSelf.release();
}

// An insert of its own block that, on its first measure, changes how many
// threads work in the engine (another thread starting or ending meanwhile).
class CountChangingInsert : public InsertLike
{
public:
    // A positive change adds that many threads to the count, a negative one takes that many away,
    // and 0 leaves it alone.
    CountChangingInsert(const WzDbObjectId& block, int change) : InsertLike(block), m_change(change) {}
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override
    {
        if (!m_changed)
        {
            // The change comes before the block is measured again. The outer measure thus began
            // under one count and the inner one meets its guard under another, which is the moment
            // where choosing the guard by the current count would miss the block.
            m_changed = true;
            // One of the two loops runs: with 3 the first goes round three times and the second
            // not at all; with -3 it is the other way round.
            for (int i = 0; i < m_change; ++i) globalThreadCounter().increase();
            for (int i = 0; i > m_change; --i) globalThreadCounter().decrease();
        }
        return InsertLike::subGetGeomExtents(extents);
    }
    int m_change;
    mutable bool m_changed = false;
};

// Other threads starting or ending while a self-inserting block is measured
// leave the walk's guard in place: the insert meeting its block again ends
// at once, as when the count holds still.
TEST_F(BlockTableRecordTest, ASelfInsertingBlockEndsWhileTheThreadCountChanges)
{
    struct Case
    {
        const char* what;
        int before;  // threads counted besides this one when the measure starts
        int change;  // what the insert's first measure does to the count
    };
    const Case cases[] = {{"others start", 0, 3}, {"others end", 3, -3}};
    const char16_t* names[] = {u"Counted1", u"Counted2"};
    for (std::size_t k = 0; k < 2; ++k)
    {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        CountChangingInsert* pInsert = nullptr;
        WzDbEntityPtr pSelf;
        WzDbBlockTableRecordPtr pBlock = addSelfInsertingBlock(
            names[k], pInsert, pSelf, [&](const WzDbObjectId& id) { return new CountChangingInsert(id, c.change); });
        WzGeExtents3d extents;
        // Declared outside the scope so that the checks run after the count has been put back.
        WzResult result = eOk;
        {
            // In the second case the count is raised by 3 here, the insert takes 3 away during the
            // measure, and the lines below add them again. This object then removes exactly what
            // it added.
            const WorkerThreadCount workers(c.before);
            result = pBlock->getGeomExtents(extents);
            // The count back where it stood.
            for (int i = 0; i < c.change; ++i) globalThreadCounter().decrease();
            for (int i = 0; i > c.change; --i) globalThreadCounter().increase();
        }
        EXPECT_EQ(result, eOk);
        // One measure means that the inner one was stopped at its first attempt and the block was
        // not entered a second time.
        EXPECT_EQ(pInsert->m_results.size(), 1u);
        EXPECT_TRUE(extents.minPoint().isEqualTo(WzGePoint3d(0, 1, 2)));
        EXPECT_TRUE(extents.maxPoint().isEqualTo(WzGePoint3d(3, 5, 7)));
        EXPECT_FALSE(pBlock->blockState() & Impl::kComputingExtents);
        pSelf.release();
    }
}

TEST_F(BlockTableRecordTest, ASelfInsertingBlockDrawsOnceAndItsExtentsEndWith35)
{
    InsertLike* pInsert = nullptr;
    WzDbEntityPtr pSelf;
    WzDbBlockTableRecordPtr pBlock =
        addSelfInsertingBlock(u"Loop", pInsert, pSelf, [](const WzDbObjectId& id) { return new InsertLike(id); });

    WzStaticRxObject<NestingWorldDraw> wd;
    // Called on the block itself and not through the geometry, so the outermost block is not part
    // of the count.
    pBlock->worldDraw(&wd);
    // The box and the insert, then the insert's nested draw stops at once.
    EXPECT_EQ(wd.m_geometry.m_count, 3);
    EXPECT_FALSE(pBlock->blockState() & Impl::kDrawing);

    WzGeExtents3d extents;
    EXPECT_EQ(pBlock->getGeomExtents(extents), eOk);
    ASSERT_EQ(pInsert->m_results.size(), 1u);
    EXPECT_EQ(pInsert->m_results[0], eInvalidExtents);
    EXPECT_TRUE(extents.minPoint().isEqualTo(WzGePoint3d(0, 1, 2)));
    EXPECT_TRUE(extents.maxPoint().isEqualTo(WzGePoint3d(3, 5, 7)));
    EXPECT_FALSE(pBlock->blockState() & Impl::kComputingExtents);
    pSelf.release();

    // Layer filters: a box on a frozen layer, then off, is passed over.
    WzDbEntityPtr pFar(new BoxEntity(WzGePoint3d(10, 10, 10), WzGePoint3d(20, 20, 20)), kWzAttach);
    pFar->setLayer(m_layerA);
    pBlock->appendEntity(pFar.get());
    pFar.release();
    // Kept open for write, as the layer's state is changed several times between the measures
    // below.
    const WzSmartPtr<WzDbLayerTableRecord> pLayer = checkedCast<WzDbLayerTableRecord>(m_layerA.openOrThrow(WzDb::kForWrite).get());
    pLayer->setIsFrozen(true);
    // The number chooses which layers are passed over. With 1 the frozen layer's box is left out.
    // With 2 it still counts, and its far corner (20, 20, 20) less the origin gives (19, 19, 19).
    EXPECT_EQ(pBlock->blockExtents(extents, 1), eOk);
    EXPECT_TRUE(extents.maxPoint().isEqualTo(WzGePoint3d(3, 5, 7)));
    EXPECT_EQ(pBlock->blockExtents(extents, 2), eOk);
    EXPECT_TRUE(extents.maxPoint().isEqualTo(WzGePoint3d(19, 19, 19)));
    pLayer->setIsFrozen(false);
    pLayer->setIsOff(true);
    // The layer is no longer frozen but off, and now the filter 2 passes over the box; what it
    // looks at is the off state.
    EXPECT_EQ(pBlock->blockExtents(extents, 2), eOk);
    EXPECT_TRUE(extents.maxPoint().isEqualTo(WzGePoint3d(3, 5, 7)));

    // An empty block has no extents.
    WzDbBlockTableRecordPtr pEmpty = addBlock(u"Empty");
    EXPECT_EQ(pEmpty->getGeomExtents(extents), eInvalidExtents);
}

TEST_F(BlockTableRecordTest, AChainOfDistinctBlocksStopsAtTheNestingCap)
{
    // 100 blocks each inserting the next: drawing and extents stop at the cap.
    std::vector<WzDbBlockTableRecordPtr> chain;
    // All blocks are made before any insert, because each insert needs the id of the block that
    // follows.
    for (int i = 0; i < 100; ++i)
    {
        WzString name;
        name.format(u"B%d", i);
        chain.push_back(addBlock(name.chars()));
    }
    WzDbEntityPtr pBox(new BoxEntity(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)), kWzAttach);
    chain.back()->appendEntity(pBox.get());
    pBox.release();
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
    {
        WzDbEntityPtr p(new InsertLike(chain[i + 1]->objectId()), kWzAttach);
        chain[i]->appendEntity(p.get());
    }
    WzStaticRxObject<NestingWorldDraw> wd;
    chain.front()->worldDraw(&wd);
    // Each level hands over an insert and then its block; the block past the
    // cap draws nothing.
    EXPECT_EQ(wd.m_geometry.m_count, 2 * Impl::kMaxBlockNesting);
    WzGeExtents3d extents;
    // The only box lies in the last block, 99 levels down. The walk stops before it, and without
    // any extents found the answer is an error and not an empty box.
    EXPECT_EQ(chain.front()->getGeomExtents(extents), eInvalidExtents);
    // Within the cap the box is reached.
    EXPECT_EQ(chain[60]->getGeomExtents(extents), eOk);
}
// --- conversions for older versions, names after loading and cloning ----------------------

// An entity that counts its save and load conversions; one may refuse to load.
class ConvertingEntityImpl : public WzDbEntityImpl
{
public:
    // Notes the format and version it is called with and converts nothing, so the block's
    // forwarding of both numbers can be checked.
    void decomposeForSave(WzDbObject*, int format, int version) override
    {
        m_saved.push_back({format, version});
    }
    // The base step runs first, and the refusal comes after it and before the count. m_loaded
    // therefore counts completed conversions and stays 0 for an entity that refuses.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override
    {
        WzDbEntityImpl::restoreAfterLoad(pObject, format, version);
        if (m_bRefuse) throw WzError(eInvalidInput);
        ++m_loaded;
    }
    std::vector<std::pair<int, int>> m_saved;
    int m_loaded = 0;
    bool m_bRefuse = false;
};

class ConvertingEntity : public WzDbEntity
{
public:
    ConvertingEntity() : WzDbEntity(new ConvertingEntityImpl()) {}
    // The unchecked cast holds because the constructor above installs exactly this implementation
    // class.
    ConvertingEntityImpl* impl() const { return static_cast<ConvertingEntityImpl*>(m_pImpl); }
};

// Host services that keep the codes they are warned with.
class BlockTestServices : public WzDbHostAppServices
{
public:
    using WzDbHostAppServices::warning;
    // The using declaration above keeps the base's other overloads visible, which these overrides
    // would hide. Warnings that come as text are stored as -1, so they still count without being
    // taken for an error code.
    void warning(const void*, WzResult code, WzDbStub*) override { m_codes.push_back(code); }
    void warning(const void*, const WzString&) override { m_codes.push_back(-1); }
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
    std::vector<int> m_codes;
};

// A mapping naming the block an external reference is bound to.
std::unique_ptr<WzDbIdMappingImpl> xrefMapping(const WzDbObjectId& block)
{
    // The caller owns the mapping and must keep it alive for as long as a reference to it is in
    // use.
    auto pMapping = std::make_unique<WzDbIdMappingImpl>();
    pMapping->setXrefBlockId(block);
    return pMapping;
}

// Adds host services and registered application names to the block fixture, for the steps that
// convert a record before saving and after loading.
class BlockConversionsTest : public BlockTableRecordTest
{
protected:
    void SetUp() override
    {
        BlockTableRecordTest::SetUp();
        m_pDb->setAppServices(&m_services);
        m_services.setSAVEROUNDTRIP(true);
        // Extended data is grouped by registered application names; these are the ones the tests
        // put in their 1001 items.
        for (const char16_t* app : {u"AcDbDynamicBlockTrueName", u"AcDbDynamicBlockTrueName2", u"AcDbBlockRepBTag",
                                    u"AcadAnnotative", u"Other"})
            registerRegApp(m_pDb.get(), WzString(app));
    }
    // The database goes here, before the members of this class. m_services is such a member and
    // would otherwise be destroyed while the database still pointed to it.
    void TearDown() override { m_pDb = nullptr; }
    // The "Edit" xrecord's items, empty when there is none.
    std::vector<int> editItems(WzDbObject* pRecord)
    {
        WzArray<WzString> keys;
        keys.append(WzString(u"AcDbBlockTableRecordData"));
        keys.append(WzString(u"Edit"));
        std::vector<int> items;
        if (pRecord->extensionDictionaryId().isNull()) return items;
        // False means look without creating, so asking for the items does not itself leave a
        // dictionary or xrecord behind. A missing one gives a null pointer and an empty list.
        const WzDbXrecordPtr pEdit = getOrCreateXrecordByPath(pRecord, keys, false, 1);
        for (WzResBufPtr p = pEdit ? pEdit->dataChain() : WzResBufPtr(); p; p = p->next())
            items.push_back(p->typeCode() == 1070 ? p->int16Value() : -1000);
        return items;
    }
    static WzResBufPtr trueName(const char16_t* app, const char16_t* name)
    {
        return common_data_test::chain({WzResBuf::newStringBuffer(1001, WzString(app)),
                                        WzResBuf::newStringBuffer(1000, WzString(name))});
    }
    static std::vector<std::u16string> texts(WzResBufPtr p)
    {
        // Integers become a single digit character so that they can be compared along with the
        // strings; this works for values 0 to 9.
        std::vector<std::u16string> out;
        for (; p; p = p->next())
            out.push_back(p->typeCode() == 1070 ? std::u16string(1, char16_t(u'0' + p->int16Value()))
                                                : std::u16string(p->stringValue().chars()));
        return out;
    }
    WzStaticRxObject<BlockTestServices> m_services;
};

TEST_F(BlockConversionsTest, SavedForVersions17To25AndLoadedBackThroughDwg)
{
    struct Case
    {
        int version;
        bool roundTrip;
        bool kept;  // the data goes to the xrecord and the extended data
    };
    // The data is kept for versions 17 to 25 and with the round trip switched on. Version 16 is
    // below that range, from 26 on the record's own fields hold the values, and with the switch
    // off nothing is stored in any version.
    const Case cases[] = {{16, true, false}, {17, true, true},  {21, true, true},  {22, true, true},
                          {23, true, true},  {25, true, true},  {26, true, false}, {27, true, false},
                          {21, false, false}, {25, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " round trip " << c.roundTrip);
        m_services.setSAVEROUNDTRIP(c.roundTrip);
        WzString name;
        // Version and switch together make the name unique: version 21 gives Pump211 with the
        // round trip and Pump210 without.
        name.format(u"Pump%d%d", c.version, int(c.roundTrip));
        WzDbBlockTableRecordPtr pBlock = addBlock(name.chars());
        pBlock->setExplodable(false);
        pBlock->setBlockScaling(1);
        pBlock->setBlockInsertUnits(6);
        implOf(pBlock.get())->decomposeForSave(pBlock.get(), 0, c.version);
        EXPECT_EQ(editItems(pBlock.get()), c.kept ? std::vector<int>({0, 1, 0}) : std::vector<int>());
        const WzResBufPtr pAcad = pBlock->xData(WzString(u"ACAD"));
        if (c.kept)
        {
            EXPECT_EQ(texts(pAcad), (std::vector<std::u16string>{u"ACAD", u"DesignCenter Data", u"{", u"1", u"6", u"}"}));
        }
        else
            EXPECT_FALSE(pAcad);
        // Its fields written to a file of that version and read back (the
        // extended data and extension dictionary stay the object's), the
        // record takes back what the version's fields cannot hold.
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, c.version, m_pDb.get());
        w.openWrite(bytes);
        pBlock->writeDwgFields(&w);
        w.closeWrite();
        // A record read afresh: the defaults until the fields say otherwise.
        const WzDbBlockTableRecordPtr& pRead = pBlock;
        // Put back to the defaults, so that a value seen later must have come from the fields or
        // from the restore step.
        pRead->setExplodable(true);
        pRead->setBlockScaling(0);
        pRead->setBlockInsertUnits(0);
        KindDwgFiler r(WzDbFiler::FileFiler, c.version, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(pRead->readDwgFields(&r), eOk);
        EXPECT_EQ(pRead->explodable(), c.version <= 25);
        EXPECT_EQ(pRead->blockInsertUnits(), c.version > 25 ? 6 : 0);
        // Above 25 the fields have already brought everything back, and there is nothing to
        // restore.
        if (c.version > 25) continue;
        // Takes the values from the xrecord and the extended data. Where none were kept, the
        // defaults set above remain: explodable, scaling 0 and units 0.
        implOf(pRead.get())->restoreAfterLoad(pRead.get(), 0, c.version);
        EXPECT_EQ(pRead->explodable(), !c.kept);
        EXPECT_EQ(pRead->blockScaling(), c.kept ? 1 : 0);
        EXPECT_EQ(pRead->blockInsertUnits(), c.kept ? 6 : 0);
        // The xrecord served once: it is gone.
        EXPECT_TRUE(editItems(pRead.get()).empty());
    }
}

TEST_F(BlockConversionsTest, InsertionUnitsJoinTheAcadDataInPlace)
{
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Valve");
    // A note of someone else's under the same application name, which the save must neither lose
    // nor move ahead of its own group.
    pBlock->setXData(common_data_test::chain({WzResBuf::newStringBuffer(1001, WzString(u"ACAD")),
                                              WzResBuf::newStringBuffer(1000, WzString(u"note"))})
                         .get());
    pBlock->setBlockInsertUnits(4);
    implOf(pBlock.get())->decomposeForSave(pBlock.get(), 0, 23);
    // Right after the application name; what was there stays behind it.
    EXPECT_EQ(texts(pBlock->xData(WzString(u"ACAD"))),
              (std::vector<std::u16string>{u"ACAD", u"DesignCenter Data", u"{", u"1", u"4", u"}", u"note"}));
    // A second save updates the group instead of adding one.
    pBlock->setBlockInsertUnits(5);
    // The 4 in the existing group becomes 5. A second group would make the data grow with each
    // save.
    implOf(pBlock.get())->decomposeForSave(pBlock.get(), 0, 23);
    EXPECT_EQ(texts(pBlock->xData(WzString(u"ACAD"))),
              (std::vector<std::u16string>{u"ACAD", u"DesignCenter Data", u"{", u"1", u"5", u"}", u"note"}));
    // Default scaling and explodability need no xrecord; anonymous blocks keep nothing.
    EXPECT_TRUE(editItems(pBlock.get()).empty());
    // The units and explodability set here are the kind that a named block would store, so finding
    // neither data shows that the anonymous name decides.
    WzDbBlockTableRecordPtr pAnonymous = addBlock(u"*U");
    pAnonymous->setBlockInsertUnits(4);
    pAnonymous->setExplodable(false);
    implOf(pAnonymous.get())->decomposeForSave(pAnonymous.get(), 0, 23);
    EXPECT_FALSE(pAnonymous->xData(WzString(u"ACAD")));
    EXPECT_TRUE(editItems(pAnonymous.get()).empty());
}

TEST_F(BlockConversionsTest, DynamicBlocksTravelAnonymousAndGetTheirNameBack)
{
    struct Case
    {
        const char16_t* app;
        int version;
        bool anonymous;
    };
    // The same application name gives an anonymous block in version 27 and leaves the name alone
    // in version 29; the second application name is tried in version 21.
    const Case cases[] = {{u"AcDbDynamicBlockTrueName", 27, true},
                          {u"AcDbDynamicBlockTrueName2", 21, true},
                          {u"AcDbDynamicBlockTrueName", 29, false}};
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << wztest::narrow(WzString(c.app)) << " " << c.version);
        // Names release 14 holds as they are (no shortening on the way).
        WzString name;
        name.format(u"DOOR%d", n++);
        WzDbBlockTableRecordPtr pBlock = addBlock(name.chars());
        // A name left from an earlier save. It has to be replaced by the current one, or the block
        // would later come back as "stale".
        pBlock->setXData(trueName(c.app, u"stale").get());
        implOf(pBlock.get())->decomposeForSave(pBlock.get(), 0, c.version);
        EXPECT_EQ(pBlock->isAnonymous(), c.anonymous);
        if (!c.anonymous)
        {
            EXPECT_TRUE(pBlock->getName() == name);
            continue;
        }
        EXPECT_TRUE(pBlock->storedName() == u"*U") << wztest::narrow(pBlock->getName());
        // The old name is free in the table once the block is anonymous, and that is what allows
        // it to be taken back below.
        EXPECT_FALSE(blocks()->has(name));
        // The extended data carries the name the record had.
        EXPECT_EQ(texts(pBlock->xData(WzString(c.app))), (std::vector<std::u16string>{c.app, name.chars()}));
        pBlock->restoreDynamicBlockName(m_pDb->blockTableId());
        EXPECT_TRUE(pBlock->getName() == name) << wztest::narrow(pBlock->getName());
        EXPECT_FALSE(pBlock->isAnonymous());
        EXPECT_TRUE(blocks()->getAt(name) == pBlock->objectId());
    }
    // A name the table has meanwhile stays with its holder.
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Gate");
    pBlock->setXData(trueName(u"AcDbDynamicBlockTrueName", u"Gate").get());
    implOf(pBlock.get())->decomposeForSave(pBlock.get(), 0, 27);
    const WzString anonymousName = pBlock->getName();
    // Differs from "Gate" in case only, which is enough for the table to treat the name as taken.
    // The restored block then has to stay anonymous rather than push the holder out.
    const WzDbObjectId holder = addBlock(u"gate")->objectId();
    pBlock->restoreDynamicBlockName(m_pDb->blockTableId());
    EXPECT_TRUE(pBlock->getName() == anonymousName);
    EXPECT_TRUE(pBlock->isAnonymous());
    EXPECT_TRUE(blocks()->getAt(WzString(u"Gate")) == holder);
    // Names starting with '*' and empty ones are never taken.
    for (const char16_t* bad : {u"*X", u""})
    {
        WzDbBlockTableRecordPtr p = addBlock(u"*U");
        p->setXData(trueName(u"AcDbDynamicBlockTrueName", bad).get());
        const WzString before = p->getName();
        // Called with a null table id, so there is no table to consult; the name in the extended
        // data is refused for its own form.
        p->restoreDynamicBlockName(WzDbObjectId());
        EXPECT_TRUE(p->getName() == before);
    }
}

TEST_F(BlockConversionsTest, SpacesLeaveR12DxfAndUnloadedXrefsAreMarkedForOldFiles)
{
    WzDbBlockTableRecordPtr pSpace = addBlock(u"*Paper_Space");
    // Format 0 leaves the space alone in version 16, and format 1 leaves a plain block alone. The
    // erasure needs the space, format 1 and the old version together.
    implOf(pSpace.get())->decomposeForSave(pSpace.get(), 0, 16);
    EXPECT_FALSE(pSpace->isErased());
    WzDbBlockTableRecordPtr pPlain = addBlock(u"Plain");
    implOf(pPlain.get())->decomposeForSave(pPlain.get(), 1, 16);
    EXPECT_FALSE(pPlain->isErased());
    // Taken before the call, as the check afterwards goes through the id of an object that has
    // been erased.
    const WzDbObjectId spaceId = pSpace->objectId();
    implOf(pSpace.get())->decomposeForSave(pSpace.get(), 1, 16);
    EXPECT_TRUE(spaceId.isErased());

    for (const int version : {21, 22})
    {
        SCOPED_TRACE(version);
        WzString name;
        name.format(u"Site%d", version);
        WzDbBlockTableRecordPtr pXref = addBlock(name.chars());
        implOf(pXref.get())->m_flags |= Impl::kExternalReference;
        pXref->setUnloaded(true);
        implOf(pXref.get())->decomposeForSave(pXref.get(), 0, version);
        const WzDbObjectId dictId = pXref->extensionDictionaryId();
        // Version 21 gets an extension dictionary for the mark, while version 22 needs none and
        // the record stays without one.
        ASSERT_EQ(dictId.isNull(), version > 21);
        if (version > 21) continue;
        const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(dictId.openOrThrow().get());
        const WzDbIdBufferPtr pMark = tryCast<WzDbIdBuffer>(pDict->getAt(WzString(u"ACAD_UNLOAD")).openOrThrow().get());
        ASSERT_TRUE(pMark);
        // The mark is an empty buffer: its presence under the name is the whole message.
        EXPECT_TRUE(pMark->ids().isEmpty());
        const WzDbObjectId markId = pMark->objectId();
        // Loading the old file back: unloaded from the mark, which goes with
        // the dictionary it leaves empty.
        implOf(pXref.get())->m_blockState = 0;
        // The state was cleared just before, so the unloaded bit can come from the mark alone.
        implOf(pXref.get())->restoreAfterLoad(pXref.get(), 0, version);
        EXPECT_TRUE(pXref->isUnloaded());
        EXPECT_TRUE(markId.isErased());
        EXPECT_TRUE(dictId.isErased());
    }
}

TEST_F(BlockConversionsTest, EntitiesConvertWithTheirBlockAndAFailureCostsOnlyItself)
{
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Frame");
    std::vector<ConvertingEntity*> entities;
    std::vector<WzDbObjectId> ids;
    for (int i = 0; i < 3; ++i)
    {
        WzDbEntityPtr p(new ConvertingEntity(), kWzAttach);
        // Plain pointers, used after p has closed; the database keeps the objects, and they give
        // the test access to the counters.
        entities.push_back(static_cast<ConvertingEntity*>(p.get()));
        ids.push_back(pBlock->appendEntity(p.get()));
    }
    implOf(pBlock.get())->decomposeForSave(pBlock.get(), 1, 22);
    // One call each, with the same format and version that the block was given.
    for (ConvertingEntity* p : entities) EXPECT_EQ(p->impl()->m_saved, (std::vector<std::pair<int, int>>{{1, 22}}));
    // External references do not convert their own entities.
    implOf(pBlock.get())->m_flags |= Impl::kExternalReference;
    implOf(pBlock.get())->decomposeForSave(pBlock.get(), 0, 22);
    // Still one entry, from the save before: with the external-reference flag set, the block did
    // not pass the conversion on.
    EXPECT_EQ(entities[0]->impl()->m_saved.size(), 1u);
    implOf(pBlock.get())->m_flags &= std::uint8_t(~Impl::kExternalReference);

    // Objects made in memory count as converted; these are read from a file.
    for (const WzDbObjectId& id : ids) id.stub()->clearFlags(WzDbStub::kConverted);
    entities[1]->impl()->m_bRefuse = true;
    // The second entity throws, and the block turns that into one warning and goes on to the
    // third. Letting the error through would leave the rest of the block unconverted.
    implOf(pBlock.get())->restoreAfterLoad(pBlock.get(), 0, 22);
    EXPECT_EQ(entities[0]->impl()->m_loaded, 1);
    EXPECT_EQ(entities[1]->impl()->m_loaded, 0);
    EXPECT_EQ(entities[2]->impl()->m_loaded, 1);
    EXPECT_EQ(m_services.m_codes.size(), 1u);
    // Each entity converts once.
    pBlock->composeEntitiesForLoad(0, 22);
    EXPECT_EQ(entities[2]->impl()->m_loaded, 1);
}

TEST_F(BlockConversionsTest, BlockBeginOfOlderFilesNamesAndBelongsToItsRecord)
{
    struct Case
    {
        const char16_t* record;
        const char16_t* begin;
        const char16_t* full;
        const char16_t* stored;
    };
    const Case cases[] = {
        {u"*U", u"*U7", u"*U7", u"*U"},     // the full name from the begin
        {u"Pipe", u"*D3", u"*D3", u"*D"},   // a plain record is named from the file
        {u"Rail", u"Other", u"Rail", u"Rail"}, // names without '*' change nothing
        {u"Post", u"", u"Post", u"Post"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wztest::narrow(WzString(c.begin)));
        WzDbBlockTableRecordPtr pBlock = addBlock(c.record);
        // Held open across the call, so that the same pointer can show the corrected owner
        // afterwards.
        const WzDbBlockBeginPtr pBegin = pBlock->openBlockBegin(WzDb::kForWrite);
        // Sets up what reading an older file leaves behind: a name waiting in the block begin and
        // an owner that is not the record.
        static_cast<WzDbBlockBeginImpl*>(WzDbObjectImpl::getImpl(pBegin.get()))->m_pendingName = WzString(c.begin);
        WzDbObjectImpl::getImpl(pBegin.get())->setOwnerIdRaw(m_otherOwner);
        // Repairs the owner in each case, but takes the name only if it starts with '*'. From
        // "*U7" the record gets the full name "*U7" and the stored name "*U".
        pBlock->fixBlockBeginAfterLoad(21);
        EXPECT_EQ(pBegin->ownerId(), pBlock->objectId());
        EXPECT_TRUE(pBlock->getName() == c.full) << wztest::narrow(pBlock->getName());
        EXPECT_TRUE(pBlock->storedName() == c.stored) << wztest::narrow(pBlock->storedName());
    }
}

TEST_F(BlockConversionsTest, ClonedNamesByKindAndMode)
{
    struct Case
    {
        std::uint8_t flags;
        int mode;
        int kind;
        const char16_t* name;
        bool result;
        const char16_t* after;
    };
    const std::uint8_t xref = Impl::kExternalReference, overlay = Impl::kExternalReference | Impl::kOverlay,
                       anon = Impl::kAnonymous;
    const Case cases[] = {
        {xref, 4, 1, u"Site", false, u"Site"},       // external references keep their names
        {overlay, 4, 3, u"Site", false, u"Site"},    // overlays too, but for kinds 1, 4, 5
        // Others take the record base's names (overlays as kind 4).
        {overlay, 4, 1, u"Site", true, u"X$1$Site"},
        {0, 0, 2, u"Door", true, u"X$1$Door"},
        {0, 4, 3, u"Door", true, u"X|Door"},
        {anon, 4, 3, u"*U3", true, u"*U3|REF"},
        {anon, 4, 3, u"*U3|REF", true, u"*U3|REF"},  // never twice
        {anon, 2, 3, u"*U3", true, u"*U3"},
        {anon, 0, 5, u"*U3|REF|X", true, u"*U3"},
        {anon, 0, 5, u"|*U3", true, u"|*U3"},        // a bar at the start is not looked at
        {anon, 0, 5, u"*U3", true, u"*U3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << wztest::narrow(WzString(c.name)) << " kind " << c.kind << " mode " << c.mode);
        // A record outside any table, so the name is not checked against others. "Start" is there
        // to show whether the record itself was renamed.
        WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"Start"));
        implOf(pBlock.get())->m_flags = c.flags;
        WzString name(c.name);
        // The name is input and output. With the number 1 and the prefix "X", "Door" becomes
        // "X$1$Door" in kind 2 and "X|Door" in kind 3. For anonymous names in kind 5 the text is
        // cut at the first bar, so "*U3|REF|X" becomes "*U3".
        EXPECT_EQ(implOf(pBlock.get())->mangleName(c.mode, c.kind, name, 1, WzString(u"X")), c.result);
        EXPECT_TRUE(name == c.after) << wztest::narrow(name);
        // False leaves both the argument and the record alone; true gives the record the changed
        // name as well.
        EXPECT_TRUE(pBlock->getName() == (c.result ? WzString(c.after) : WzString(u"Start")));
    }
}

TEST_F(BlockConversionsTest, ClonedXrefJoinsTheBoundBlocksNestedReferences)
{
    WzDbBlockTableRecordPtr pXref = addBlock(u"Site");
    implOf(pXref.get())->m_flags |= Impl::kExternalReference;
    WzDbBlockTableRecordPtr pHost = addBlock(u"Host");
    const WzDbObjectId clone = addClosed();
    const auto pMapping = xrefMapping(pHost->objectId());
    const WzDbIdMapping& mapping = *pMapping;
    WzDbIdPair pair;
    pair.m_key = pXref->objectId();
    // The pair maps the reference to its clone, and it is the clone's id that the bound block has
    // to list.
    pair.m_value = clone;
    // Works while pHost is open for write here, which the fixup requires; it does not open the
    // bound block for write itself, as the refusal at the end shows.
    implOf(pXref.get())->xrefCloneFixup(pXref.get(), pair, mapping);
    EXPECT_EQ(pHost->nestedXrefIds().length(), 1u);
    EXPECT_TRUE(pHost->nestedXrefIds()[0] == clone);
    // A plain block adds nothing; a bound block not open for write refuses.
    WzDbBlockTableRecordPtr pPlain = addBlock(u"Plain");
    implOf(pPlain.get())->xrefCloneFixup(pPlain.get(), pair, mapping);
    EXPECT_EQ(pHost->nestedXrefIds().length(), 1u);
    const WzDbObjectId hostId = pHost->objectId();
    pHost.release();
    // The mapping is a temporary, alive until the end of the full expression and so throughout the
    // call.
    EXPECT_EQ(thrownCode([&] { implOf(pXref.get())->xrefCloneFixup(pXref.get(), pair, *xrefMapping(hostId)); }),
              eNotOpenedForWrite);
}

TEST_F(BlockConversionsTest, RepresentationBlocksAnswerForTheirDefinitionsAnnotativity)
{
    WzDbBlockTableRecordPtr pDefinition = addBlock(u"Tag");
    pDefinition->setXData(common_data_test::chain({WzResBuf::newStringBuffer(1001, WzString(u"AcadAnnotative")),
                                                   WzResBuf::newStringBuffer(1000, WzString(u"AnnotativeData")),
                                                   WzResBuf::newStringBuffer(1002, WzString(u"{")),
                                                   WzResBuf::newInt16Buffer(1070, 1), WzResBuf::newInt16Buffer(1070, 1),
                                                   WzResBuf::newStringBuffer(1002, WzString(u"}"))})
                              .get());
    // Builds the link from a representation block to its definition: the target travels as a
    // handle, not as a name.
    auto tag = [&](const WzDbObjectId& target) {
        return common_data_test::chain({WzResBuf::newStringBuffer(1001, WzString(u"AcDbBlockRepBTag")),
                                        WzResBuf::newInt16Buffer(1070, 1),
                                        common_data_test::handleBuffer(1005, target.handleRef().value())});
    };
    WzDbBlockTableRecordPtr pRep = addBlock(u"*U");
    WzDbBlockTableRecordPtr pNamed = addBlock(u"Named");
    EXPECT_TRUE(implOf(pDefinition.get())->isAnnotative());
    // Without the tag the anonymous block has only its own data to go by, and it has none.
    EXPECT_FALSE(implOf(pRep.get())->isAnnotative());
    pRep->setXData(tag(pDefinition->objectId()).get());
    pNamed->setXData(tag(pDefinition->objectId()).get());
    EXPECT_TRUE(implOf(pRep.get())->isAnnotative());
    // Only anonymous records stand for a definition.
    EXPECT_FALSE(implOf(pNamed.get())->isAnnotative());
    // Two representations naming each other: an answer, no endless walk.
    WzDbBlockTableRecordPtr pA = addBlock(u"*U"), pB = addBlock(u"*U");
    pA->setXData(tag(pB->objectId()).get());
    pB->setXData(tag(pA->objectId()).get());
    // Neither block is annotative in its own right, so once the walk has come round the answer is
    // false.
    EXPECT_FALSE(implOf(pA.get())->isAnnotative());
    // A tag naming no block: the record's own answer.
    pA->setXData(tag(m_layerA).get());
    EXPECT_FALSE(implOf(pA.get())->isAnnotative());
}

TEST_F(BlockConversionsTest, HandingTheIdOverGivesTheBlockReferences)
{
    WzDbBlockTableRecordPtr pOld = addBlock(u"Old");
    const WzDbObjectId ref = addClosed();
    WzDbBlockTableRecord::addBlockReference(pOld.get(), ref);
    const WzDbObjectId id = pOld->objectId();
    WzDbBlockTableRecordPtr pNew = WzDbBlockTableRecord::createObject();
    // The new record takes over the old one's id, so whatever refers to that id now reaches the
    // new record. The reference list has to move along, and it leaves the old record empty.
    pOld->transferIdentityTo(pNew.get(), false, false);
    EXPECT_EQ(pNew->objectId(), id);
    ASSERT_EQ(pNew->blockReferenceIds().length(), 1u);
    EXPECT_EQ(pNew->blockReferenceIds()[0], ref);
    EXPECT_TRUE(pOld->blockReferenceIds().isEmpty());
}

TEST_F(BlockConversionsTest, IdBufferIteratorWalksSeeksAndRemoves)
{
    const WzDbObjectId a = addClosed(), b = addClosed(), c = addClosed();
    WzDbIdBufferPtr pBuffer = WzDbIdBuffer::createObject();
    m_pDb->addObject(pBuffer.get());
    // The buffer keeps nulls and repeated ids as they are; the walk shows them in the order they
    // were appended.
    for (const WzDbObjectId& id : {a, WzDbObjectId(), b, a}) pBuffer->appendId(id);
    WzDbIdBufferIteratorPtr pIt = pBuffer->newIdIterator();
    std::vector<WzDbObjectId> walked;
    for (; !pIt->done(); pIt->advance()) walked.push_back(pIt->currentId());
    EXPECT_EQ(walked, (std::vector<WzDbObjectId>{a, WzDbObjectId(), b, a}));
    // At the end there is no current id, so asking for one is an error, whereas advancing further
    // is allowed and changes nothing.
    EXPECT_EQ(thrownCode([&] { pIt->currentId(); }), eInvalidIndex);
    pIt->advance();
    EXPECT_TRUE(pIt->done());
    // The first equal id; an absent one leaves the walk at its end.
    EXPECT_FALSE(pIt->seekId(a));
    EXPECT_EQ(pIt->currentId(), a);
    EXPECT_TRUE(pIt->seekId(c));
    EXPECT_FALSE(pIt->seekId(b));
    // Takes out b and stays at the same position, where the second a has moved up. Removing that
    // one too reaches the end, and a further removal is an error. What remains is a and the null.
    pIt->removeCurrent();
    EXPECT_EQ(pIt->currentId(), a);
    pIt->removeCurrent();
    EXPECT_TRUE(pIt->done());
    EXPECT_EQ(thrownCode([&] { pIt->removeCurrent(); }), eInvalidIndex);
    EXPECT_EQ(pBuffer->ids().length(), 2u);
    pIt->restart();
    EXPECT_EQ(pIt->currentId(), a);
    // The iterator keeps the buffer (open) until it goes; a buffer open for
    // read refuses removal.
    const WzDbObjectId bufferId = pBuffer->objectId();
    pBuffer.release();
    EXPECT_EQ(pIt->currentId(), a);
    // Ends the iterator's hold on the buffer, which closes it; only then is it opened again for
    // read.
    pIt = nullptr;
    const WzDbIdBufferPtr pRead = checkedCast<WzDbIdBuffer>(bufferId.openOrThrow(WzDb::kForRead).get());
    const WzDbIdBufferIteratorPtr pReadIt = pRead->newIdIterator();
    EXPECT_EQ(thrownCode([&] { pReadIt->removeCurrent(); }), eNotOpenedForWrite);
}
TEST_F(BlockConversionsTest, CopyingABlockCopiesItsEntities)
{
    WzDbBlockTableRecordPtr pSource = addBlock(u"Source");
    std::vector<WzDbObjectId> sourceIds;
    for (int i = 0; i < 2; ++i)
    {
        WzDbEntityPtr p = make(WzDbClass::AcDbText);
        sourceIds.push_back(pSource->appendEntity(p.get()));
    }
    WzDbBlockTableRecordPtr pCopy = addBlock(u"Copy");
    // The entities are cloned with new ids and the copy as their owner. The source must still list
    // its own two afterwards, so nothing was moved.
    pCopy->copyContentsFrom(pSource.get());
    const std::vector<WzDbObjectId> copied = walk(pCopy->newIterator());
    ASSERT_EQ(copied.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_NE(copied[i], sourceIds[i]);
        EXPECT_EQ(copied[i].openOrThrow()->ownerId(), pCopy->objectId());
    }
    EXPECT_EQ(walk(pSource->newIterator()), sourceIds);
}

TEST_F(BlockConversionsTest, WblockClonesOfBlocksByKind)
{
    WzDbIdMappingImpl mapping;
    mapping.setSourceDatabase(m_pDb.get());
    mapping.setCloneContext(WzDbIdMapping::kDcWblock);
    // Reads back the mapping's entry for a key. The check inside reports a key that is missing, in
    // which case the pair holds nothing beyond the key.
    auto lookup = [&](const WzDbObjectId& id) {
        WzDbIdPair pair;
        pair.m_key = id;
        EXPECT_TRUE(mapping.lookup(pair));
        return pair;
    };
    // An external reference whose block table is not cloned maps to the
    // destination's record of its name, uncloned.
    WzDbBlockTableRecordPtr pXref = addBlock(u"Site");
    implOf(pXref.get())->m_flags |= Impl::kExternalReference;
    EXPECT_FALSE(pXref->wblockClone(mapping, nullptr, true));
    WzDbIdPair pair = lookup(pXref->objectId());
    // The key maps to itself, as the record found under that name in this single database is the
    // source itself.
    EXPECT_EQ(pair.m_value, pXref->objectId());
    EXPECT_FALSE(pair.m_bCloned);
    EXPECT_TRUE(pair.m_bOwnerXlated);
    // Mapped already: nothing more.
    EXPECT_FALSE(pXref->wblockClone(mapping, nullptr, true));

    // Overlays of an external reference's clone share one anonymous block.
    WzDbBlockTableRecordPtr pHost = addBlock(u"Host");
    // From here on the mapping stands for binding an external reference, and this is what sends
    // overlays to a shared block.
    mapping.setXrefBlockId(pHost->objectId());
    std::vector<WzDbObjectId> shared;
    for (const char16_t* name : {u"Over1", u"Over2"})
    {
        WzDbBlockTableRecordPtr pOverlay = addBlock(name);
        implOf(pOverlay.get())->m_flags |= Impl::kExternalReference | Impl::kOverlay;
        EXPECT_FALSE(pOverlay->wblockClone(mapping, nullptr, false));
        pair = lookup(pOverlay->objectId());
        EXPECT_TRUE(pair.m_bCloned);
        // Marked as cloned but not as primary: both overlays point to the same block, so neither
        // owns the result alone.
        EXPECT_FALSE(pair.m_bPrimary);
        shared.push_back(pair.m_value);
    }
    EXPECT_EQ(shared[0], shared[1]);
    EXPECT_TRUE(checkedCast<WzDbBlockTableRecord>(shared[0].openOrThrow().get())->isAnonymous());
    // Taken back, so that the clones below are no longer treated as parts of a bound reference.
    mapping.setXrefBlockId(WzDbObjectId());

    // With the block table cloned, an anonymous block's clone keeps the
    // numbered name; a resolved external reference's clone is detached.
    WzDbIdPair tablePair;
    tablePair.m_key = m_pDb->blockTableId();
    tablePair.m_value = m_pDb->blockTableId();
    // The table is mapped to itself and marked as cloned, which is all the blocks look for; before
    // this, pXref was mapped by name and not cloned.
    tablePair.m_bCloned = true;
    mapping.assign(tablePair);
    WzDbBlockTableRecordPtr pAnonymous = addBlock(u"*U");
    const WzString numbered = pAnonymous->getName();
    WzDbObjectPtr pClone = pAnonymous->wblockClone(mapping, nullptr, true);
    ASSERT_TRUE(pClone);
    EXPECT_TRUE(checkedCast<WzDbBlockTableRecord>(pClone.get())->getName() == numbered);
    WzDbBlockTableRecordPtr pResolved = addBlock(u"Plant");
    // Set on the source so that the clone would show the bits if they were copied blindly. A clone
    // has no attached drawing of its own, so it must not claim to be resolved.
    implOf(pResolved.get())->m_flags |= Impl::kExternalReference | Impl::kResolved;
    implOf(pResolved.get())->m_blockState |= Impl::kResolveSuppressed;
    pClone = pResolved->wblockClone(mapping, nullptr, true);
    ASSERT_TRUE(pClone);
    EXPECT_FALSE(checkedCast<WzDbBlockTableRecord>(pClone.get())->isResolved());
    EXPECT_FALSE(checkedCast<WzDbBlockTableRecord>(pClone.get())->blockState() & Impl::kResolveSuppressed);
}

TEST_F(BlockConversionsTest, LayoutBlocksBringTheirEntitiesOnlyToWholeObjectWblocks)
{
    WzDbBlockTableRecordPtr pLayoutBlock = addBlock(u"*Paper_Space");
    // The layout id is what makes this a layout's block; the test gives it any valid id.
    pLayoutBlock->setLayoutId(addClosed());
    WzDbEntityPtr pEntity(new WzDbEntity(), kWzAttach);
    pLayoutBlock->appendEntity(pEntity.get());
    pEntity.release();
    for (const int context : {int(WzDbIdMapping::kDcWblock), int(WzDbIdMapping::kDcWblkObjects)})
    {
        WzDbIdMappingImpl mapping;
        mapping.setCloneContext(context);
        WzStaticRxObject<WzDbWblockCloneFiler> filer(mapping);
        // The filer collects the ids written to it. Under kDcWblkObjects the entity list is
        // written and the entity is queued; under kDcWblock the list is left out.
        pLayoutBlock->writeDwgFields(&filer);
        // The entity is queued for cloning only when the list is written.
        const bool queued = std::find(filer.queuedIds().begin(), filer.queuedIds().end(),
                                      walk(pLayoutBlock->newIterator())[0]) != filer.queuedIds().end();
        EXPECT_EQ(queued, context == WzDbIdMapping::kDcWblkObjects) << context;
    }
    // Any other filer of that kind is refused.
    KindDwgFiler other(WzDbFiler::WblockCloneFiler, 33, m_pDb.get());
    WzUInt8Array bytes;
    other.openWrite(bytes);
    EXPECT_EQ(thrownCode([&] { pLayoutBlock->writeDwgFields(&other); }), eNotThatKindOfClass);
}
TEST_F(BlockConversionsTest, AnAttachedDrawingLendsItsModelSpaceEntities)
{
    // A drawing with a model space of two entities, attached to an
    // external reference of this one.
    WzDbDatabasePtr pOther = WzDbDatabase::createObject();
    pOther->impl()->m_blockTableId = pOther->addObject(WzDbBlockTable::createObject().get());
    WzDbBlockTableRecordPtr pModel = WzDbBlockTableRecord::createObject();
    pModel->setName(WzString(u"*Model_Space"));
    // The database finds its model space through this id, so adding a block named "*Model_Space"
    // to the table's ownership is not left to speak for itself.
    pOther->impl()->m_modelSpaceId = pOther->addObject(pModel.get(), pOther->blockTableId());
    std::vector<WzDbObjectId> lent;
    for (int i = 0; i < 2; ++i)
    {
        WzDbEntityPtr p = make(WzDbClass::AcDbText);
        lent.push_back(pModel->appendEntity(p.get()));
    }
    // Closed before the external reference reads the block's entities through the other database.
    pModel.release();

    WzDbBlockTableRecordPtr pXref = addBlock(u"Site");
    WzDbEntityPtr pOwn = make(WzDbClass::AcDbText);
    const WzDbObjectId own = pXref->appendEntity(pOwn.get());
    pOwn.release();
    const WzDbObjectId begin = pXref->openBlockBegin(WzDb::kForRead)->objectId();
    // Before it is an external reference: its own entities.
    EXPECT_EQ(implOf(pXref.get())->nextSubentityId(begin), own);
    implOf(pXref.get())->m_flags |= Impl::kExternalReference;
    // The flag and the attached drawing together switch the source of the entities: the same
    // question now answers with the other drawing's first entity.
    pXref->setXrefDatabase(pOther.get());
    EXPECT_EQ(implOf(pXref.get())->nextSubentityId(begin), lent[0]);
    // The block's own entity is no longer part of the sequence, so nothing follows it.
    EXPECT_EQ(implOf(pXref.get())->nextSubentityId(own), WzDbObjectId());
    for (const bool sorted : {false, true}) EXPECT_EQ(walk(pXref->newSortedEntityIterator(true, true, sorted)), lent);
    // The record outlives pOther in its own database, so it has to let go of that drawing here.
    pXref->setXrefDatabase(nullptr);
}
TEST_F(BlockConversionsTest, SeveralThreadsRegeneratingGuardTheirOwnPath)
{
    // A block inserting itself, as another thread draws it (its drawing
    // bit set): one thread's drawing stops the other only in plain mode.
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Loop");
    WzDbEntityPtr pSelf(new InsertLike(pBlock->objectId()), kWzAttach);
    pBlock->appendEntity(pSelf.get());
    pSelf = nullptr;
    const WzDbObjectId blockId = pBlock->objectId();
    // Sets the bit by hand in place of a second thread, so the outcome does not depend on timing.
    implOf(pBlock.get())->m_blockState |= Impl::kDrawing;
    pBlock = nullptr;
    for (const int mode : {int(WzDbDatabase::kSingleThreaded), int(WzDbDatabase::kMTRendering)})
    {
        m_pDb->setMultiThreadedMode(mode);
        {
            const WzDbBlockTableRecordPtr pRead =
                checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForRead).get());
            WzStaticRxObject<NestingWorldDraw> wd;
            // In plain mode the bit alone says that the block is being drawn, so nothing is handed
            // over and the count is 0. In the threaded mode the bit is not consulted, and the path
            // kept by this thread decides.
            pRead->worldDraw(&wd);
            // Several threads: the insert, then the block inside it, which
            // stops at once, being on this thread's path.
            EXPECT_EQ(wd.m_geometry.m_count, mode == WzDbDatabase::kMTRendering ? 2 : 0) << mode;
            // The bit belongs to the other drawing, so this one must leave it set in both modes.
            EXPECT_TRUE(pRead->blockState() & Impl::kDrawing);
        }
        m_pDb->setMultiThreadedMode(WzDbDatabase::kSingleThreaded);
    }
}
} // namespace block_record_test
