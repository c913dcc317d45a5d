// Block and layer records under inputs their first tests did not choose:
// resolved external references through in-memory copies, two blocks that
// insert each other, an entity whose extents throw, damaged round-trip data
// of older versions, and records cut short at every byte.

#include "database/CommonDataFixture.h"

#include <algorithm>

#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbSortentsTable.h"
#include "database/objects/WzDbXrecord.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiDummyDraw.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzResBuf.h"

namespace block_record_review_test
{
using common_data_test::KindDwgFiler;
using BlockImpl = WzDbBlockTableRecordImpl;

const WzDbClass::Id kReviewClasses[] = {WzDbClass::AcDbBlockTable, WzDbClass::AcDbBlockBegin, WzDbClass::AcDbBlockEnd,
                                        WzDbClass::AcDbXrecord, WzDbClass::AcDbSortentsTable, WzDbClass::WzDbBlockTableIterator,
                                        WzDbClass::WzDbSymbolTableIterator};

// Draws and measures the block it names, as a block reference does.
class ReviewInsert : public WzDbEntity
{
public:
    explicit ReviewInsert(const WzDbObjectId& block) : m_block(block) {}
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        if (const WzDbObjectPtr p = m_block.open(WzDb::kForRead)) pWd->geometry().draw(p.get());
        return true;
    }
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override
    {
        const WzDbObjectPtr p = m_block.open(WzDb::kForRead);
        return checkedCast<WzDbBlockTableRecord>(p.get())->getGeomExtents(extents);
    }
    WzDbObjectId m_block;
};

// Fixed extents, or a failure thrown while measuring.
class ReviewBox : public WzDbEntity
{
public:
    ReviewBox(const WzGePoint3d& a, const WzGePoint3d& b) : m_box(a, b) {}
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override
    {
        if (m_bThrow) throw WzError(eInvalidInput);
        extents = m_box;
        return eOk;
    }
    WzGeExtents3d m_box;
    bool m_bThrow = false;
};

// Geometry that draws nested drawables at once and records what it met.
class ReviewGeometry : public WzGiDummyWorldGeometry
{
public:
    void draw(WzGiDrawable* pDrawable) override
    {
        m_drawn.push_back(pDrawable);
        if (++m_depth < 200) pDrawable->worldDraw(m_pWd);
        --m_depth;
    }
    WzGiWorldDraw* m_pWd = nullptr;
    std::vector<const WzGiDrawable*> m_drawn;
    int m_depth = 0;
};

class ReviewWorldDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    ReviewWorldDraw() { m_geometry.m_pWd = this; }
    WzGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
    WzGiGeometry* rawGeometry() const override { return &m_geometry; }
    WzGiWorldGeometry& geometry() const override { return m_geometry; }
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> m_traits;
    mutable WzStaticRxObject<ReviewGeometry> m_geometry;
};

// Host services that keep the warnings they are given.
class ReviewServices : public WzDbHostAppServices
{
public:
    using WzDbHostAppServices::warning;
    void warning(const void*, WzResult code, WzDbStub*) override { m_codes.push_back(code); }
    void warning(const void*, const WzString&) override { m_codes.push_back(-1); }
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
    std::vector<int> m_codes;
};

class BlockRecordReviewTest : public common_data_test::CommonDataTest
{
protected:
    static void SetUpTestSuite()
    {
        CommonDataTest::SetUpTestSuite();
        for (WzDbClass::Id id : kReviewClasses) wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        for (auto it = std::rbegin(kReviewClasses); it != std::rend(kReviewClasses); ++it) wzDbUnregisterClass(*it);
        CommonDataTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        CommonDataTest::SetUp();
        m_pDb->impl()->m_blockTableId = m_pDb->addObject(WzDbBlockTable::createObject().get());
        m_pDb->setAppServices(&m_services);
    }
    void TearDown() override { m_pDb = nullptr; }
    WzDbBlockTableRecordPtr addBlock(const char16_t* name)
    {
        WzDbBlockTableRecordPtr p = WzDbBlockTableRecord::createObject();
        p->setName(WzString(name));
        const WzSmartPtr<WzDbBlockTable> pTable =
            checkedCast<WzDbBlockTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
        const WzDbObjectId id = pTable->add(p.get());
        p.release();
        return checkedCast<WzDbBlockTableRecord>(id.openOrThrow(WzDb::kForWrite).get());
    }
    static BlockImpl* blockImplOf(const WzDbBlockTableRecord* p)
    {
        return static_cast<BlockImpl*>(WzDbObjectImpl::getImpl(p));
    }
    template <class T, class... Args> WzDbObjectId appendNew(WzDbBlockTableRecord* pBlock, Args&&... args)
    {
        WzDbEntityPtr p(new T(std::forward<Args>(args)...), kWzAttach);
        return pBlock->appendEntity(p.get());
    }
    // n new entities appended to the block, in order.
    std::vector<WzDbObjectId> appendEntities(WzDbBlockTableRecord* pBlock, int n)
    {
        std::vector<WzDbObjectId> own;
        for (int i = 0; i < n; ++i) own.push_back(appendNew<WzDbEntity>(pBlock));
        return own;
    }
    // A record's DWG fields through a filer of the kind and version.
    WzUInt8Array written(const WzDbObject* pRecord, WzDbFiler::Kind kind, int version)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(kind, version, m_pDb.get());
        w.openWrite(bytes);
        pRecord->writeDwgFields(&w);
        w.closeWrite();
        return bytes;
    }
    WzStaticRxObject<ReviewServices> m_services;
};

TEST_F(BlockRecordReviewTest, ResolvedExternalReferencesKeepTheirDrawingAndFieldsThroughCopies)
{
    WzDbDatabasePtr pOther = WzDbDatabase::createObject();
    WzDbBlockTableRecordPtr pXref = addBlock(u"Site");
    blockImplOf(pXref.get())->m_flags |= BlockImpl::kExternalReference;
    pXref->setPathName(WzString(u"site.dwg"));
    pXref->setXrefDatabase(pOther.get());
    pXref->setOrigin(WzGePoint3d(4.5, -1.0, 2.0));
    pXref->setComments(WzString(u"the site plan"));
    pXref->setBlockInsertUnits(6);
    ASSERT_TRUE(pXref->isResolved());
    const std::uint16_t state = pXref->blockState();
    for (const WzDbFiler::Kind kind : {WzDbFiler::CopyFiler, WzDbFiler::PageFiler})
        for (const int version : {21, 25, 33})
        {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " version " << version);
            const WzUInt8Array bytes = written(pXref.get(), kind, version);
            WzDbBlockTableRecordPtr pCopy = WzDbBlockTableRecord::createObject();
            KindDwgFiler r(kind, version, m_pDb.get());
            r.openRead(bytes);
            ASSERT_EQ(pCopy->readDwgFields(&r), eOk);
            // Every field after the attachment is where it was written.
            EXPECT_TRUE(pCopy->origin().isEqualTo(WzGePoint3d(4.5, -1.0, 2.0)));
            EXPECT_TRUE(pCopy->pathName() == u"site.dwg") << wztest::narrow(pCopy->pathName());
            EXPECT_TRUE(pCopy->comments() == (version > 21 ? WzString(u"the site plan") : WzString()));
            EXPECT_EQ(pCopy->blockInsertUnits(), version > 25 ? 6 : 0);
            // The copy holds the same drawing, resolved, in the same state.
            EXPECT_EQ(pCopy->xrefDatabase(), pOther.get());
            EXPECT_TRUE(pCopy->isResolved());
            EXPECT_EQ(pCopy->blockState(), state);
            pCopy->setXrefDatabase(nullptr);
        }
    pXref->setXrefDatabase(nullptr);
}

TEST_F(BlockRecordReviewTest, ACopyNamingADrawingNoLongerAttachedAttachesNothing)
{
    // The copy was made while a drawing was attached; by the time it is read
    // back that drawing is gone, and its address must not be taken.
    WzDbBlockTableRecordPtr pXref = addBlock(u"Gone");
    blockImplOf(pXref.get())->m_flags |= BlockImpl::kExternalReference;
    pXref->setPathName(WzString(u"gone.dwg"));
    WzUInt8Array bytes;
    {
        WzDbDatabasePtr pOther = WzDbDatabase::createObject();
        pXref->setXrefDatabase(pOther.get());
        pXref->setOrigin(WzGePoint3d(7, 8, 9));
        bytes = written(pXref.get(), WzDbFiler::CopyFiler, 33);
        pXref->setXrefDatabase(nullptr);
    }
    WzDbBlockTableRecordPtr pCopy = WzDbBlockTableRecord::createObject();
    KindDwgFiler r(WzDbFiler::CopyFiler, 33, m_pDb.get());
    r.openRead(bytes);
    ASSERT_EQ(pCopy->readDwgFields(&r), eOk);
    EXPECT_EQ(pCopy->xrefDatabase(), nullptr);
    EXPECT_FALSE(pCopy->isResolved());
    EXPECT_TRUE(pCopy->origin().isEqualTo(WzGePoint3d(7, 8, 9)));
    EXPECT_TRUE(pCopy->pathName() == u"gone.dwg");
}

TEST_F(BlockRecordReviewTest, TwoBlocksInsertingEachOtherDrawAndMeasureEachOnce)
{
    WzDbBlockTableRecordPtr pA = addBlock(u"A"), pB = addBlock(u"B");
    appendNew<ReviewBox>(pA.get(), WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1));
    appendNew<ReviewInsert>(pA.get(), pB->objectId());
    appendNew<ReviewBox>(pB.get(), WzGePoint3d(-5, 2, 0), WzGePoint3d(-4, 3, 10));
    appendNew<ReviewInsert>(pB.get(), pA->objectId());
    pB->setOrigin(WzGePoint3d(1, 1, 1));

    // From A: box, insert of B, B itself, B's box, insert of A, and A, which
    // is on the path already and draws nothing more.
    WzStaticRxObject<ReviewWorldDraw> wd;
    pA->worldDraw(&wd);
    const std::vector<const WzGiDrawable*>& drawn = wd.m_geometry.m_drawn;
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[2], static_cast<const WzGiDrawable*>(pB.get()));
    EXPECT_EQ(drawn[5], static_cast<const WzGiDrawable*>(pA.get()));
    // Drawing again gives the same: no guard is left behind.
    wd.m_geometry.m_drawn.clear();
    pA->worldDraw(&wd);
    EXPECT_EQ(wd.m_geometry.m_drawn.size(), 6u);
    EXPECT_FALSE(pA->blockState() & BlockImpl::kDrawing);
    EXPECT_FALSE(pB->blockState() & BlockImpl::kDrawing);

    // A's extents: its box and B's box less B's origin; B's own insert of A
    // is the loop and adds nothing.
    WzGeExtents3d extents;
    ASSERT_EQ(pA->getGeomExtents(extents), eOk);
    EXPECT_TRUE(extents.minPoint().isEqualTo(WzGePoint3d(-6, 0, -1)));
    EXPECT_TRUE(extents.maxPoint().isEqualTo(WzGePoint3d(1, 2, 9)));
    // B's, from the other side: its box and A's box, less B's origin.
    ASSERT_EQ(pB->getGeomExtents(extents), eOk);
    EXPECT_TRUE(extents.minPoint().isEqualTo(WzGePoint3d(-6, -1, -1)));
    EXPECT_TRUE(extents.maxPoint().isEqualTo(WzGePoint3d(0, 2, 9)));
}

TEST_F(BlockRecordReviewTest, AnEntityThatThrowsWhileMeasuredLeavesNoGuardBehind)
{
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Faulty");
    WzDbEntityPtr pBox(new ReviewBox(WzGePoint3d(0, 0, 0), WzGePoint3d(2, 2, 2)), kWzAttach);
    pBlock->appendEntity(pBox.get());
    static_cast<ReviewBox*>(pBox.get())->m_bThrow = true;
    WzGeExtents3d extents;
    EXPECT_EQ(thrownCode([&] { pBlock->getGeomExtents(extents); }), eInvalidInput);
    EXPECT_FALSE(pBlock->blockState() & BlockImpl::kComputingExtents);
    static_cast<ReviewBox*>(pBox.get())->m_bThrow = false;
    EXPECT_EQ(pBlock->getGeomExtents(extents), eOk);
    EXPECT_TRUE(extents.maxPoint().isEqualTo(WzGePoint3d(2, 2, 2)));
}

TEST_F(BlockRecordReviewTest, DamagedRoundTripDataOfOlderVersionsNeverStopsASaveOrLoad)
{
    for (const char16_t* app : {u"AcDbDynamicBlockTrueName", u"AcDbDynamicBlockTrueName2"})
        registerRegApp(m_pDb.get(), WzString(app));
    // A true-name item that is no text: the save leaves the record's name
    // alone rather than fail.
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Valve");
    const WzResBufPtr pNumber = common_data_test::chain(
        {WzResBuf::newStringBuffer(1001, WzString(u"AcDbDynamicBlockTrueName")), WzResBuf::newInt16Buffer(1070, 5)});
    pBlock->setXData(pNumber.get());
    blockImplOf(pBlock.get())->decomposeForSave(pBlock.get(), 0, 27);
    EXPECT_TRUE(pBlock->getName() == u"Valve") << wztest::narrow(pBlock->getName());
    EXPECT_FALSE(pBlock->isAnonymous());
    // Nor does the name restore after a load.
    pBlock->restoreDynamicBlockName(m_pDb->blockTableId());
    EXPECT_TRUE(pBlock->getName() == u"Valve");

    // An "Edit" xrecord whose items are texts and too few: the load takes
    // what is usable and leaves the defaults for the rest.
    WzArray<WzString> keys;
    keys.append(WzString(u"AcDbBlockTableRecordData"));
    keys.append(WzString(u"Edit"));
    for (const int items : {1, 2, 3})
    {
        SCOPED_TRACE(items);
        WzDbBlockTableRecordPtr pOld = addBlock(items == 1 ? u"Old1" : items == 2 ? u"Old2" : u"Old3");
        const WzDbXrecordPtr pEdit = getOrCreateXrecordByPath(pOld.get(), keys, true, 1);
        WzResBufPtr pData = WzResBuf::newInt16Buffer(1070, 0);
        if (items >= 2) pData->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(u"one")).get());
        if (items >= 3) pData->next()->setNextBuffer(WzResBuf::newInt16Buffer(1070, 0).get());
        pEdit->setDataChain(pData.get());
        blockImplOf(pOld.get())->restoreAfterLoad(pOld.get(), 0, 25);
        EXPECT_EQ(pOld->blockScaling(), 0);
        EXPECT_EQ(pOld->explodable(), items < 3);
    }
}

TEST_F(BlockRecordReviewTest, RecordsCutShortAtEveryByteFailWithAnError)
{
    // A block with every optional field, and a layer, written whole, then
    // read back from every shorter prefix: a read either completes or throws
    // the filer's error; nothing else happens.
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Full");
    pBlock->setComments(WzString(u"all of it"));
    pBlock->setBlockInsertUnits(3);
    WzArray<std::uint8_t> preview;
    for (int i = 0; i < 40; ++i) preview.append(std::uint8_t(i));
    pBlock->setPreviewIcon(preview);
    WzDbBlockTableRecord::addBlockReference(pBlock.get(), addClosed());
    pBlock->addNestedXrefId(addClosed());
    appendNew<WzDbEntity>(pBlock.get());
    const WzDbObjectPtr pLayer = m_layerA.openOrThrow(WzDb::kForWrite);
    checkedCast<WzDbLayerTableRecord>(pLayer.get())->setLineWeight(35);
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
    };
    const Case cases[] = {{WzDbFiler::FileFiler, 21}, {WzDbFiler::FileFiler, 23}, {WzDbFiler::FileFiler, 33},
                          {WzDbFiler::CopyFiler, 33}, {WzDbFiler::UndoFiler, 33}};
    int cut = 0;
    for (const Case& c : cases)
        for (const WzDbObject* pRecord : {static_cast<const WzDbObject*>(pBlock.get()), static_cast<const WzDbObject*>(pLayer.get())})
        {
            const bool block = pRecord == pBlock.get();
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " version " << c.version << (block ? " block" : " layer"));
            const WzUInt8Array bytes = written(pRecord, c.kind, c.version);
            for (std::uint32_t n = 0; n < bytes.length(); ++n)
            {
                WzUInt8Array prefix;
                for (std::uint32_t i = 0; i < n; ++i) prefix.append(bytes[i]);
                const WzDbObjectPtr pCopy = block ? WzDbObjectPtr(WzDbBlockTableRecord::createObject())
                                                  : WzDbObjectPtr(WzDbLayerTableRecord::createObject());
                KindDwgFiler r(c.kind, c.version, m_pDb.get());
                r.openRead(prefix);
                try
                {
                    const WzResult result = pCopy->readDwgFields(&r);
                    EXPECT_TRUE(result == eOk || result == eObjectWasErased) << n << " bytes: " << result;
                }
                catch (const WzError&)
                {
                    ++cut;
                }
                if (block) blockImplOf(static_cast<WzDbBlockTableRecord*>(pCopy.get()))->clearList();
            }
        }
    EXPECT_GT(cut, 0);
}
} // namespace block_record_review_test

namespace block_record_review_test
{
TEST_F(BlockRecordReviewTest, APerScaleLayerNeverLeavesTheCurrentLayerOnItselfOrANonLayer)
{
    // The layer a per-scale copy names as its source may be the copy itself
    // or no layer at all (damaged data): the current layer then becomes "0".
    for (const int source : {0, 1, 2})
    {
        SCOPED_TRACE(source);
        WzString name;
        name.format(u"PerScale_%d", source);
        const WzDbObjectId copy = addLayer(name.chars());
        const WzDbObjectId from = source == 0 ? copy : source == 1 ? addClosed() : m_layerA;
        m_pDb->impl()->m_CLAYER = copy;
        {
            const WzDbObjectPtr pObject = copy.openOrThrow(WzDb::kForWrite);
            const WzDbXrecordPtr pInfo = getOrCreateXrecord(pObject.get(), WzString(u"ASDK_XREC_ANNO_SCALE_INFO"), true, 1);
            WzResBufPtr pScale = WzResBuf::newBuffer(340), pFrom = WzResBuf::newBuffer(340);
            pScale->setObjectId(addClosed());
            pFrom->setObjectId(from);
            pInfo->setDataChain(common_data_test::chain({pScale, pFrom}).get());
            WzDbObjectImpl::getImpl(pObject.get())->restoreAfterLoad(pObject.get(), 0, 27);
        }
        EXPECT_TRUE(copy.isErased());
        EXPECT_EQ(m_pDb->impl()->m_CLAYER, source == 2 ? m_layerA : m_pDb->layerZeroId());
    }
}
} // namespace block_record_review_test

namespace block_record_review_test
{
TEST_F(BlockRecordReviewTest, DrawOrderNamingForeignSharedAndErasedEntriesWalksEachOwnEntityOnce)
{
    // A draw-order table whose entries name entities of another block, a
    // closed non-entity, and give two entities one sort handle; one entity is
    // erased. Sorted walks, both ways, give each live entity of the block once.
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Ordered"), pOther = addBlock(u"Elsewhere");
    std::vector<WzDbObjectId> own;
    for (int i = 0; i < 5; ++i) own.push_back(appendNew<WzDbEntity>(pBlock.get()));
    const WzDbObjectId foreign = appendNew<WzDbEntity>(pOther.get());
    {
        WzDbSortentsTablePtr pTable = pBlock->sortentsTable(true);
        ASSERT_TRUE(pTable);
        pTable->setSortHandle(own[4], own[0].handleRef().value());
        pTable->setSortHandle(own[3], own[0].handleRef().value());
        pTable->setSortHandle(foreign, 1);
        pTable->setSortHandle(addClosed(), 2);
    }
    own[2].openOrThrow(WzDb::kForWrite)->erase(true);
    std::vector<WzDbObjectId> live = {own[0], own[1], own[3], own[4]};
    for (const bool forward : {true, false})
    {
        SCOPED_TRACE(forward);
        std::vector<WzDbObjectId> walked;
        const WzDbObjectIteratorPtr pIt = pBlock->newSortedEntityIterator(forward, true, true);
        for (int guard = 0; !pIt->done() && guard < 100; pIt->step(forward, true), ++guard) walked.push_back(pIt->objectId());
        std::vector<WzDbObjectId> sortedWalk = walked, sortedLive = live;
        std::sort(sortedWalk.begin(), sortedWalk.end());
        std::sort(sortedLive.begin(), sortedLive.end());
        EXPECT_EQ(sortedWalk, sortedLive);
        // The two entities drawn under the first one's handle come after it.
        const auto at = [&](const WzDbObjectId& id) { return std::find(walked.begin(), walked.end(), id) - walked.begin(); };
        if (walked.size() == live.size())
        {
            EXPECT_EQ(at(own[0]) < at(own[3]), forward);
            EXPECT_EQ(at(own[0]) < at(own[4]), forward);
        }
    }
}
} // namespace block_record_review_test

namespace block_record_review_test
{
// The sorted walk of a block, forward.
std::vector<WzDbObjectId> sortedWalk(WzDbBlockTableRecord* pBlock)
{
    std::vector<WzDbObjectId> walked;
    const WzDbObjectIteratorPtr pIt = pBlock->newSortedEntityIterator(true, true, true);
    for (int guard = 0; !pIt->done() && guard < 100000; pIt->step(true, true), ++guard) walked.push_back(pIt->objectId());
    return walked;
}

TEST_F(BlockRecordReviewTest, ALongCycleOfSortHandlesDrawsEachEntityOnceInTheOrderOfItsHandles)
{
    // Every entity is drawn under the next one's handle and the last under
    // the first's: a cycle through the whole block. Each entity is drawn
    // once, the last first, then the others in their own order.
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Cycle");
    const int n = 1000;
    const std::vector<WzDbObjectId> own = appendEntities(pBlock.get(), n);
    {
        WzDbSortentsTablePtr pTable = pBlock->sortentsTable(true);
        ASSERT_TRUE(pTable);
        for (int i = 0; i < n; ++i) pTable->setSortHandle(own[std::size_t(i)], own[std::size_t((i + 1) % n)].handleRef().value());
        // An entry of the table itself and of the block: no entity of it.
        pTable->setSortHandle(pTable->objectId(), 1);
        pTable->setSortHandle(pBlock->objectId(), 2);
    }
    std::vector<WzDbObjectId> expected{own.back()};
    expected.insert(expected.end(), own.begin(), own.end() - 1);
    EXPECT_EQ(sortedWalk(pBlock.get()), expected);
}

TEST_F(BlockRecordReviewTest, DxfDrawOrderEntriesWithoutEntityOrRepeatedKeepOneEntryPerEntity)
{
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Groups");
    const std::vector<WzDbObjectId> own = appendEntities(pBlock.get(), 3);
    WzDbSortentsTablePtr pTable = pBlock->sortentsTable(true);
    ASSERT_TRUE(pTable);
    const std::uint64_t h2 = own[2].handleRef().value();
    // A sort handle before any entity and one after a null entity; the
    // first entity named twice (its last handle holds); the second under
    // its own handle.
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    auto handle = [&](std::uint64_t h) {
        WzResBufPtr p = WzResBuf::newBuffer(5);
        p->setHandleValue(h);
        f.append(p);
    };
    auto entry = [&](const WzDbObjectId& id, std::uint64_t h) {
        WzResBufPtr pId = WzResBuf::newBuffer(331);
        pId->setObjectId(id);
        f.append(pId);
        handle(h);
    };
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbSortentsTable")));
    handle(7);
    entry(own[0], own[0].handleRef().value());
    entry(own[0], h2 + 1);
    entry(WzDbObjectId(), 9);
    entry(own[1], own[1].handleRef().value());
    f.append(WzResBuf::newStringBuffer(0, WzString(u"END")));
    ASSERT_EQ(pTable->readDxfFields(&f), eOk);
    auto* pImpl = static_cast<WzDbSortentsTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
    // One entry per entity named, none for no entity.
    EXPECT_EQ(pImpl->m_entriesByEntity.size(), 2u);
    EXPECT_EQ(pImpl->m_entriesByEntity.count(0), 0u);
    for (const auto& [sortHandle, bucket] : pImpl->m_entriesBySortHandle)
        for (const WzDbObjectId& id : bucket) EXPECT_FALSE(id.isNull()) << sortHandle;
    pTable = nullptr;
    EXPECT_EQ(sortedWalk(pBlock.get()), (std::vector<WzDbObjectId>{own[1], own[2], own[0]}));
}

TEST_F(BlockRecordReviewTest, DrawOrderEntriesReadBackFromTheirDwgRecordInEveryVersion)
{
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Filed");
    const std::vector<WzDbObjectId> own = appendEntities(pBlock.get(), 4);
    WzDbSortentsTablePtr pTable = pBlock->sortentsTable(true);
    ASSERT_TRUE(pTable);
    pTable->setSortHandle(own[0], own[3].handleRef().value());
    pTable->setSortHandle(own[2], 1);
    auto entriesOf = [](const WzDbObject* p) {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
        auto* pImpl = static_cast<WzDbSortentsTableImpl*>(WzDbObjectImpl::getImpl(p));
        pImpl->captureExplicitEntries();
        for (const auto& [entity, entry] : pImpl->m_entriesByEntity) out.emplace_back(entity, entry.m_sortHandle);
        return out;
    };
    const auto expected = entriesOf(pTable.get());
    ASSERT_EQ(expected.size(), 2u);
    // The memory filers of copies and undo (file records keep their ids in a
    // stream of their own, which this filer does not split off).
    for (const WzDbFiler::Kind kind : {WzDbFiler::CopyFiler, WzDbFiler::UndoFiler})
    for (const int version : {21, 23, 27, 33})
    {
        SCOPED_TRACE(std::to_string(int(kind)) + " " + std::to_string(version));
        WzUInt8Array bytes;
        KindDwgFiler w(kind, version, m_pDb.get());
        w.openWrite(bytes);
        pTable->writeDwgFields(&w);
        w.closeWrite();
        const WzDbSortentsTablePtr pCopy = WzDbSortentsTable::createObject();
        m_pDb->addObject(pCopy.get(), pTable->ownerId());
        KindDwgFiler r(kind, version, m_pDb.get());
        r.openRead(bytes);
        try
        {
            ASSERT_EQ(pCopy->readDwgFields(&r), eOk);
        }
        catch (const WzError& e)
        {
            ADD_FAILURE() << "read failed with " << e.code();
            continue;
        }
        EXPECT_EQ(entriesOf(pCopy.get()), expected);
        EXPECT_EQ(pCopy->ownerBlockId(), pBlock->objectId());
    }
}

// A table's record that ends before its entry count (the object's fields
// alone) fails and leaves none of the entries the table held.
TEST_F(BlockRecordReviewTest, DrawOrderRecordEndingBeforeItsCountLeavesNoEntries)
{
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Cut");
    const std::vector<WzDbObjectId> own = appendEntities(pBlock.get(), 3);
    WzDbSortentsTablePtr pTable = pBlock->sortentsTable(true);
    ASSERT_TRUE(pTable);
    for (const WzDbFiler::Kind kind : {WzDbFiler::CopyFiler, WzDbFiler::UndoFiler})
    {
        SCOPED_TRACE(int(kind));
        pTable->setSortHandle(own[0], own[2].handleRef().value());
        pTable->setSortHandle(own[1], 1);
        WzUInt8Array bytes;
        KindDwgFiler w(kind, 33, m_pDb.get());
        w.openWrite(bytes);
        pTable->WzDbObject::writeDwgFields(&w);
        w.closeWrite();
        KindDwgFiler r(kind, 33, m_pDb.get());
        r.openRead(bytes);
        WzResult result = eOk;
        try
        {
            result = pTable->readDwgFields(&r);
        }
        catch (const WzError& e)
        {
            result = e.code();
        }
        EXPECT_NE(result, eOk);
        auto* pImpl = static_cast<WzDbSortentsTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
        pImpl->captureExplicitEntries();
        EXPECT_TRUE(pImpl->m_entriesByEntity.empty());
    }
}

TEST_F(BlockRecordReviewTest, AnAuditRenumberingSortHandlesAtTheTopOfTheRangeKeepsThemLast)
{
    // Two entities drawn under the largest sort handle: renumbering the
    // second past it would wrap to 0 and draw it first once the draw order
    // is built again.
    WzDbBlockTableRecordPtr pBlock = addBlock(u"Top");
    const std::vector<WzDbObjectId> own = appendEntities(pBlock.get(), 3);
    constexpr std::uint64_t kTop = ~std::uint64_t(0);
    WzDbSortentsTablePtr pTable = pBlock->sortentsTable(true);
    ASSERT_TRUE(pTable);
    pTable->setSortHandle(own[0], kTop);
    pTable->setSortHandle(own[1], kTop);
    WzAuditInfo audit;
    audit.setFixErrors(true);
    pTable->audit(&audit);
    EXPECT_EQ(audit.errorCount(), 1);
    auto* pImpl = static_cast<WzDbSortentsTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
    pImpl->discardDrawOrder();
    pTable = nullptr;
    EXPECT_EQ(sortedWalk(pBlock.get()), (std::vector<WzDbObjectId>{own[2], own[0], own[1]}));
}
} // namespace block_record_review_test
