// The rarely set data of entities and objects (visual styles, proxy graphics,
// material mapping, neighbours of older files, transient reactors) lives in a
// side record made on first set. These tests take an entity holding all of it
// through what copies, swaps, hands over, undoes, erases and pages it: the
// data must follow or stay exactly, a record is never shared by two objects,
// and setters given nothing make no record.

#include "database/audit/NewDatabaseFixture.h"
#include "database/CommonDataFixture.h"

#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/objectmodel/WzDbPager.h"
#include "database/objects/WzDbDictionary.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "gi/WzMaterialMapping.h"
#include "support/WzTestPageController.h"

namespace rare_data_follows_test
{
class Reactor : public WzDbObjectReactor
{
};


class RareDataFollowsTest : public NewDatabaseFixture
{
protected:
    static WzDbEntityImpl* impl(const WzDbObject* p)
    {
        return static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p));
    }
    WzSmartPtr<WzDbLine> line(double x)
    {
        WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
        p->setStartPoint(WzGePoint3d(x, 0.0, 0.0));
        p->setEndPoint(WzGePoint3d(x, 1.0, 0.0));
        const WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(p.get());
        return p;
    }
    // Any three resident objects stand in for visual styles.
    std::vector<WzDbObjectId> styles() const
    {
        return {m_pDb->namedObjectsDictionaryId(), m_pDb->layerTableId(), m_pDb->blockTableId()};
    }
    static WzMaterialMapping mapping()
    {
        WzMaterialMapping m;
        m.m_projection = 2;
        m.m_uTiling = 2;
        m.m_vTiling = 3;
        m.m_autoTransform = 4;
        return m;
    }
    static const std::vector<std::uint8_t>& graphics()
    {
        static const std::vector<std::uint8_t> bytes{1, 2, 3, 250, 0, 7};
        return bytes;
    }
    // Sets every kind of rare entity data.
    void fill(WzDbEntity* p)
    {
        for (int i = 0; i < 3; ++i) ASSERT_EQ(p->setVisualStyle(styles()[std::size_t(i)], i), eOk);
        std::uint8_t* pBytes = impl(p)->setGraphicsDataSize(std::uint32_t(graphics().size()));
        std::copy(graphics().begin(), graphics().end(), pBytes);
        const WzMaterialMapping m = mapping();
        ASSERT_EQ(p->setMaterialMapping(&m), eOk);
    }
    std::vector<std::uint8_t> graphicsOf(const WzDbEntity* p)
    {
        std::uint32_t n = 0;
        const std::uint8_t* pData = impl(p)->graphicsData(n);
        return pData ? std::vector<std::uint8_t>(pData, pData + n) : std::vector<std::uint8_t>();
    }
    // What fill() set, read back through the public calls.
    void expectFilled(const WzDbEntity* p, bool withGraphics)
    {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(p->visualStyleId(i), styles()[std::size_t(i)]) << i;
        if (withGraphics)
        {
            EXPECT_EQ(graphicsOf(p), graphics());
        }
        const WzMaterialMapping* pMapping = p->materialMapping();
        ASSERT_NE(pMapping, nullptr);
        EXPECT_TRUE(*pMapping == mapping());
    }
    static WzDbIdMappingImpl& copyMapping(WzDbIdMappingImpl& m, WzDbDatabase* pDb)
    {
        m.setSourceDatabase(pDb);
        m.setCloneContext(WzDbIdMapping::kDcCopy);
        return m;
    }
};

TEST_F(RareDataFollowsTest, SettersGivenNothingMakeNoRecord)
{
    const WzSmartPtr<WzDbLine> p = line(0.0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(p->setVisualStyle(WzDbObjectId(), i), eOk);
    EXPECT_EQ(p->setVisualStyle(styles()[0], 3), eInvalidIndex);
    EXPECT_EQ(impl(p.get())->setGraphicsDataSize(0), nullptr);
    impl(p.get())->setGraphicsBytes(WzArray<std::uint8_t>());
    impl(p.get())->setEntityLinks(WzDbObjectId(), WzDbObjectId());
    impl(p.get())->shareEntityLinks(nullptr);
    ASSERT_EQ(p->setMaterialMapping(nullptr), eOk);
    EXPECT_EQ(p->materialMapping(), nullptr);
    p->addReactor(nullptr);
    p->removeReactor(nullptr);
    impl(p.get())->setPagingWords(0, 0);
    EXPECT_EQ(impl(p.get())->m_pRare, nullptr);
    EXPECT_EQ(impl(p.get())->m_pRareObjectData, nullptr);

    // Links set and taken again leave no record behind.
    impl(p.get())->setEntityLinks(styles()[0], styles()[1]);
    ASSERT_NE(impl(p.get())->m_pRare, nullptr);
    impl(p.get())->setEntityLinks(WzDbObjectId(), WzDbObjectId());
    EXPECT_EQ(impl(p.get())->m_pRare, nullptr);
}

// A deep clone gets a record of its own with the same data; a copy of the
// contents (which takes the properties and the xdata) shares none either.
TEST_F(RareDataFollowsTest, ClonesCopyTheRecordAndShareNone)
{
    const WzSmartPtr<WzDbLine> p = line(0.0);
    fill(p.get());
    WzDbIdMappingImpl deep;
    const WzDbObjectPtr pDeep = p->deepClone(copyMapping(deep, m_pDb.get()), nullptr, true);
    const WzDbObjectPtr pCopy(checkedCast<WzDbObject>(p->cloneObject().get()));
    for (const WzDbObjectPtr& pClone : {pDeep, pCopy})
    {
        ASSERT_TRUE(pClone);
        const WzSmartPtr<WzDbEntity> pEntity = checkedCast<WzDbEntity>(pClone.get());
        const bool deepClone = pClone == pDeep;
        SCOPED_TRACE(deepClone);
        if (deepClone)
        {
            ASSERT_NE(impl(pEntity.get())->m_pRare, nullptr);
            expectFilled(pEntity.get(), true);
        }
        else
        {
            const WzMaterialMapping* pMapping = pEntity->materialMapping();
            ASSERT_NE(pMapping, nullptr);
            EXPECT_TRUE(*pMapping == mapping());
        }
        EXPECT_NE(impl(pEntity.get())->m_pRare.get(), impl(p.get())->m_pRare.get());
        // A change of the clone leaves the source as it was.
        ASSERT_EQ(pEntity->setVisualStyle(WzDbObjectId(), 1), eOk);
        ASSERT_EQ(pEntity->setMaterialMapping(nullptr), eOk);
        EXPECT_EQ(p->visualStyleId(1), styles()[1]);
    }
    expectFilled(p.get(), true);
}

// A swap trades ids and the links that go with them; each object keeps its
// own record of what it holds.
TEST_F(RareDataFollowsTest, SwapAndHandOverMoveOnlyWhatGoesWithTheId)
{
    const WzSmartPtr<WzDbLine> pA = line(0.0);
    const WzSmartPtr<WzDbLine> pB = line(1.0);
    fill(pA.get());
    impl(pA.get())->setEntityLinks(styles()[0], styles()[1]);
    const WzDbEntityRareData* pRecordA = impl(pA.get())->m_pRare.get();
    const WzSmartPtr<WzDbObjectReactor> pReactor(new WzRxObjectImpl<Reactor>(), kWzAttach);
    pA->addReactor(pReactor.get());

    pA->swapIdWith(pB->objectId());
    expectFilled(pA.get(), true);
    EXPECT_EQ(impl(pA.get())->m_pRare.get(), pRecordA);
    EXPECT_EQ(impl(pA.get())->entityLinks(), nullptr);
    ASSERT_NE(impl(pB.get())->entityLinks(), nullptr);
    EXPECT_EQ(impl(pB.get())->entityLinks()->first, styles()[0]);
    EXPECT_NE(impl(pB.get())->m_pRare.get(), impl(pA.get())->m_pRare.get());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(pB->visualStyleId(i).isNull());
    // The transient reactor stays with its object.
    ASSERT_EQ(pA->reactors().length(), 1u);

    // A hand-over moves the reactors and the links; the graphics and styles
    // belong to the old object and stay there.
    const WzSmartPtr<WzDbLine> pNew = WzDbLine::createObject();
    pB->transferIdentityTo(pNew.get());
    ASSERT_NE(impl(pNew.get())->entityLinks(), nullptr);
    EXPECT_EQ(impl(pNew.get())->entityLinks()->second, styles()[1]);
    EXPECT_EQ(impl(pB.get())->m_pRare, nullptr);
    const WzSmartPtr<WzDbLine> pNewA = WzDbLine::createObject();
    pA->transferIdentityTo(pNewA.get());
    ASSERT_EQ(pNewA->reactors().length(), 1u);
    EXPECT_EQ(pNewA->reactors()[0].get(), pReactor.get());
    EXPECT_EQ(pA->reactors().length(), 0u);
    EXPECT_NE(impl(pNewA.get())->m_pRareObjectData.get(), impl(pA.get())->m_pRareObjectData.get());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pA->visualStyleId(i), styles()[std::size_t(i)]) << i;
    EXPECT_EQ(graphicsOf(pA.get()), graphics());
}

// Undo and erase: the data is back as it was set.
TEST_F(RareDataFollowsTest, UndoAndEraseKeepTheData)
{
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    WzSmartPtr<WzDbLine> p = line(0.0);
    const WzDbObjectId id = p->objectId();
    fill(p.get());
    p.release();

    m_pDb->startUndoRecord();
    {
        const WzSmartPtr<WzDbEntity> pEntity = checkedCast<WzDbEntity>(id.openOrThrow(WzDb::kForWrite).get());
        for (int i = 0; i < 3; ++i) ASSERT_EQ(pEntity->setVisualStyle(WzDbObjectId(), i), eOk);
        impl(pEntity.get())->setGraphicsDataSize(0);
        ASSERT_EQ(pEntity->setMaterialMapping(nullptr), eOk);
    }
    m_pDb->startUndoRecord();
    ASSERT_EQ(id.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
    m_pDb->undo();
    m_pDb->undo();
    {
        const WzSmartPtr<WzDbEntity> pEntity = checkedCast<WzDbEntity>(id.openOrThrow(WzDb::kForRead).get());
        EXPECT_FALSE(pEntity->isErased());
        expectFilled(pEntity.get(), true);
    }
    m_pDb->redo();
    {
        const WzSmartPtr<WzDbEntity> pEntity = checkedCast<WzDbEntity>(id.openOrThrow(WzDb::kForRead).get());
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(pEntity->visualStyleId(i).isNull());
        EXPECT_TRUE(graphicsOf(pEntity.get()).empty());
        EXPECT_EQ(pEntity->materialMapping(), nullptr);
    }
    ASSERT_EQ(id.openOrThrow(WzDb::kForWrite, true)->erase(true), eOk);
    ASSERT_EQ(id.openOrThrow(WzDb::kForWrite, true)->erase(false), eOk);
    EXPECT_FALSE(id.openOrThrow(WzDb::kForRead)->isErased());
}

// A paged-out entity comes back with its styles, graphics and reactors.
TEST_F(RareDataFollowsTest, PagedEntityComesBackWithItsRecord)
{
    const WzSmartPtr<wztest::TestPageController> pPages =
        WzRxObjectImpl<wztest::TestPageController>::createObject();
    pPages->m_pDb = m_pDb.get();
    const auto pPager = WzDbPager::create(pPages.get());
    ASSERT_TRUE(pPager);
    const WzSmartPtr<WzDbObjectReactor> pReactor(new WzRxObjectImpl<Reactor>(), kWzAttach);
    WzSmartPtr<WzDbLine> p = line(0.0);
    const WzDbObjectId id = p->objectId();
    fill(p.get());
    p->addReactor(pReactor.get());
    p.release();
    ASSERT_EQ(pPager->pageOne(id), eOk);
    ASSERT_EQ(id.stub()->realObject(), nullptr);

    const WzSmartPtr<WzDbEntity> pBack = checkedCast<WzDbEntity>(id.openOrThrow(WzDb::kForRead).get());
    expectFilled(pBack.get(), true);
    ASSERT_EQ(pBack->reactors().length(), 1u);
    EXPECT_EQ(pBack->reactors()[0].get(), pReactor.get());
}
// Through every DWG filer kind the data a kind files comes back into a fresh
// entity, and that entity files the same bytes again.
TEST_F(RareDataFollowsTest, EveryFilerKindFilesTheDataItCarriesAndBackTheSame)
{
    using common_data_test::KindDwgFiler;
    const WzSmartPtr<WzDbLine> p = line(0.0);
    fill(p.get());
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
        bool styles, graphics;
    };
    const Case cases[] = {
        {WzDbFiler::FileFiler, 33, true, false},      {WzDbFiler::FileFiler, 29, true, false},
        {WzDbFiler::FileFiler, 27, false, false},     {WzDbFiler::FileFiler, 23, false, false},
        {WzDbFiler::CopyFiler, 33, true, true},       {WzDbFiler::UndoFiler, 33, true, true},
        {WzDbFiler::BagFiler, 33, true, true},        {WzDbFiler::PageFiler, 33, true, true},
        {WzDbFiler::DeepCloneFiler, 33, true, true},  {WzDbFiler::WblockCloneFiler, 33, true, true},
        {WzDbFiler::IdTranslationFiler, 33, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " version " << c.version);
        WzUInt8Array first;
        KindDwgFiler w(c.kind, c.version, m_pDb.get());
        w.openWrite(first);
        p->writeDwgFields(&w);
        w.closeWrite();

        const WzSmartPtr<WzDbLine> q = line(5.0);
        KindDwgFiler r(c.kind, c.version, m_pDb.get());
        r.openRead(first);
        ASSERT_EQ(q->readDwgFields(&r), eOk);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(q->visualStyleId(i), c.styles ? styles()[std::size_t(i)] : WzDbObjectId()) << i;
        EXPECT_EQ(graphicsOf(q.get()), c.graphics ? graphics() : std::vector<std::uint8_t>());
        EXPECT_EQ(impl(q.get())->m_pRare != nullptr, c.styles || c.graphics);

        WzUInt8Array second;
        KindDwgFiler w2(c.kind, c.version, m_pDb.get());
        w2.openWrite(second);
        q->writeDwgFields(&w2);
        w2.closeWrite();
        EXPECT_TRUE(first == second);
    }
}
} // namespace rare_data_follows_test
