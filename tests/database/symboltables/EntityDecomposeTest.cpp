// Entities replaced by what their drawing explodes into (the save form for
// older versions) and exploded into a block, on a new drawing with a
// collector that makes a chosen number of lines.

#include "database/audit/NewDatabaseFixture.h"

#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "runtime/values/WzResBuf.h"

namespace entity_decompose_test
{
using wztest::narrow;
using wztest::thrownCode;

// What the collector factory was asked for, and how many lines it makes.
struct CollectorLog
{
    // Read on each explodeEntity call, so a test can change it between two decompositions. Zero
    // makes the collector report eCanNotExplodeEntity.
    int lines = 0;
    bool resident = false;  // make the single line resident first
    // Not owned; the fixture keeps the database alive. Used only when resident is set.
    WzDbDatabase* pDb = nullptr;
    // One entry per collector made, in call order and in step with deviations, so a test can also
    // count how often the factory was asked.
    std::vector<WzGiDrawObjectForExplode::Kind> kinds;
    std::vector<double> deviations;
};
// Global because the factory is a static function without a context argument; the tests and the
// collector share their settings and results through it.
CollectorLog g_log;

// Ignores the entity it is given and returns canned lines, so the tests see what becomes of the
// pieces and not how an entity is drawn.
class LineCollector : public WzGiDrawObjectForExplode
{
public:
    WzResult explodeEntity(WzGiDrawable*, WzArray<WzRxObjectPtr>& entities) override
    {
        for (int i = 0; i < g_log.lines; ++i)
        {
            WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
            // Line i runs from (i, 0) to (i, 1): the start x tells the order of the pieces, and an
            // end y of 1.0 tells a collector's line from a subject, whose end point is not set.
            p->setStartPoint(WzGePoint3d(double(i), 0.0, 0.0));
            p->setEndPoint(WzGePoint3d(double(i), 1.0, 0.0));
            // Gives the line an id of its own before the caller sees it, which is the case where
            // ids are swapped.
            if (g_log.resident) g_log.pDb->addObject(p.get());
            entities.append(WzRxObjectPtr(p.get()));
        }
        // Judged by the array and not by the line count, so zero lines would still give eOk if the
        // caller passed an array that already held entries.
        return entities.isEmpty() ? eCanNotExplodeEntity : eOk;
    }
    static std::unique_ptr<WzGiDrawObjectForExplode> make(Kind kind, WzRxObject*, double deviation)
    {
        g_log.kinds.push_back(kind);
        g_log.deviations.push_back(deviation);
        return std::unique_ptr<WzGiDrawObjectForExplode>(new LineCollector());
    }
};

// An entity whose own explode gives two lines and a piece that is no entity
// when asked to.
class ExplodingEntity : public WzDbEntity
{
public:
    // A refusal returns before the array is touched. The foreign piece comes last, after two good
    // lines, so code that appended pieces as it went would have added two before meeting it.
    WzResult subExplode(WzArray<WzRxObjectPtr>& pieces) const override
    {
        if (m_refuse) return eNotApplicable;
        for (int i = 0; i < 2; ++i) pieces.append(WzRxObjectPtr(WzDbLine::createObject().get()));
        if (m_foreign) pieces.append(WzRxObjectPtr(WzDbXrecord::createObject().get()));
        return eOk;
    }
    bool m_refuse = false;
    bool m_foreign = false;
};

// Installs LineCollector as the factory for each test and removes it afterwards. The helpers give
// a subject with a known layer and colour and list a block's entities.
class EntityDecomposeTest : public NewDatabaseFixture
{
protected:
    void SetUp() override
    {
        NewDatabaseFixture::SetUp();
        // Reset for each test, so the counts of kinds start at zero. The database pointer can be
        // set only after the base SetUp has made the database.
        g_log = CollectorLog();
        g_log.pDb = m_pDb.get();
        WzGiDrawObjectForExplode::setFactory(&LineCollector::make);
    }
    void TearDown() override
    {
        // The factory is global state; left in place, it would hand LineCollector to tests that
        // run later.
        WzGiDrawObjectForExplode::setFactory(nullptr);
        NewDatabaseFixture::TearDown();
    }
    WzSmartPtr<WzDbBlockTableRecord> space()
    {
        return checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
    }
    // A resident line on a layer of its own with colour 3, open for write.
    WzSmartPtr<WzDbLine> subject()
    {
        WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
        space()->appendEntity(p.get());
        // The first call in a test makes the layer, and a second subject finds it again, so
        // "Parts" is added only once.
        WzDbObjectId layer = findSymbolRecord(m_pDb->layerTableId(), WzString(u"Parts"));
        if (layer.isNull())
        {
            const WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
            pLayer->setName(WzString(u"Parts"));
            const WzDbObjectPtr pTable = m_pDb->layerTableId().openOrThrow(WzDb::kForWrite);
            layer = checkedCast<WzDbSymbolTable>(pTable.get())->add(pLayer.get());
        }
        p->setLayer(layer);
        p->setColorIndex(3);
        return p;
    }
    // Keeps the iterator's order, which the tests rely on. An erased entity is expected to be
    // missing from the result.
    static std::vector<WzDbObjectId> entitiesOf(const WzDbObjectId& blockId)
    {
        std::vector<WzDbObjectId> out;
        const WzDbObjectPtr pObject = blockId.openOrThrow();
        const auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step()) out.push_back(it->objectId());
        return out;
    }
};

TEST_F(EntityDecomposeTest, SeveralPiecesInPlaceBecomeABlockReferenceWithTheEntitysIdentity)
{
    g_log.lines = 3;
    const WzSmartPtr<WzDbLine> p = subject();
    const WzDbObjectId id = p->objectId();
    const WzDbObjectId layer = p->layerId();
    // Null means the replacement took place in the drawing and there is nothing to hand back.
    EXPECT_EQ(decomposeByExplode(p.get(), 23, true), nullptr);
    EXPECT_EQ(g_log.kinds, (std::vector<WzGiDrawObjectForExplode::Kind>{WzGiDrawObjectForExplode::kPlain}));

    // The id (and handle) now opens a block reference with the properties.
    const WzDbObjectPtr pObject = id.openOrThrow();
    const auto pReference = checkedCast<WzDbBlockReference>(pObject.get());
    EXPECT_EQ(pReference->layerId(), layer);
    EXPECT_EQ(pReference->colorIndex(), 3);
    EXPECT_EQ(pReference->ownerId(), m_pDb->modelSpaceBlockId());
    // The smart pointer keeps the old line alive, but its id now belongs to the reference.
    EXPECT_FALSE(p->isDatabaseResident());
    // Its block is a new anonymous one holding the three lines.
    const WzDbObjectPtr pBlockObject = pReference->blockTableRecord().openOrThrow();
    const auto pBlock = checkedCast<WzDbBlockTableRecord>(pBlockObject.get());
    EXPECT_TRUE(pBlock->isAnonymous());
    EXPECT_EQ(narrow(pBlock->getName()).substr(0, 2), "*X");
    const std::vector<WzDbObjectId> lines = entitiesOf(pBlock->objectId());
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const WzDbObjectPtr pLine = lines[i].openOrThrow();
        EXPECT_DOUBLE_EQ(checkedCast<WzDbLine>(pLine.get())->startPoint().x, double(i));
    }
    // Model space lists the reference where the entity was.
    EXPECT_EQ(entitiesOf(m_pDb->modelSpaceBlockId()), (std::vector<WzDbObjectId>{id}));
}

TEST_F(EntityDecomposeTest, WithoutReplacingTheEntityStaysAndTheReplacementIsHandedBack)
{
    // One piece: the new line itself.
    g_log.lines = 1;
    const WzSmartPtr<WzDbLine> p = subject();
    const WzDbObjectId id = p->objectId();
    WzDbObjectPtr pBack = decomposeByExplode(p.get(), 33, false);
    const auto pLine = checkedCast<WzDbLine>(pBack.get());
    // Nothing was replaced, so the caller gets a loose line and decides what to do with it.
    EXPECT_FALSE(pLine->isDatabaseResident());
    EXPECT_EQ(p->objectId(), id);
    EXPECT_EQ(entitiesOf(m_pDb->modelSpaceBlockId()), (std::vector<WzDbObjectId>{id}));

    // Several: a block reference not yet in the drawing, its block made.
    g_log.lines = 2;
    pBack = decomposeByExplode(p.get(), 33, false);
    const auto pReference = checkedCast<WzDbBlockReference>(pBack.get());
    EXPECT_FALSE(pReference->isDatabaseResident());
    EXPECT_EQ(pReference->colorIndex(), 3);
    // The block and its two lines are already in the database although the reference to them is
    // not.
    EXPECT_EQ(entitiesOf(pReference->blockTableRecord()).size(), 2u);
    EXPECT_EQ(p->objectId(), id);
}

TEST_F(EntityDecomposeTest, OnePieceInPlaceTakesTheIdentityWithoutTheScaleData)
{
    g_log.lines = 1;
    const WzSmartPtr<WzDbLine> p = subject();
    const WzDbObjectId id = p->objectId();
    p->ensureExtensionDictionary();
    const WzDbObjectId dictId = p->extensionDictionary();
    {
        // The inner scope lets go of the dictionary before the decomposition, which has to remove
        // an entry from it.
        const WzDbObjectPtr pDictObject = dictId.openOrThrow(WzDb::kForWrite);
        const auto pDict = checkedCast<WzDbDictionary>(pDictObject.get());
        // Two entries, one that must go with the old entity and one that must survive, show that
        // the dictionary is filtered and not dropped or kept whole.
        pDict->setAt(WzString(u"AcDbContextDataManager"), WzDbDictionary::createObject().get());
        pDict->setAt(WzString(u"KEEP"), WzDbXrecord::createObject().get());
    }
    EXPECT_EQ(decomposeByExplode(p.get(), 33, true), nullptr);
    const WzDbObjectPtr pObject = id.openOrThrow();
    const auto pLine = checkedCast<WzDbLine>(pObject.get());
    // The subject's end point was never set, so 1.0 shows that the collector's geometry now
    // answers to the old id.
    EXPECT_DOUBLE_EQ(pLine->endPoint().y, 1.0);
    EXPECT_EQ(pLine->extensionDictionary(), dictId);
    const WzDbObjectPtr pDictObject = dictId.openOrThrow();
    const auto pDict = checkedCast<WzDbDictionary>(pDictObject.get());
    EXPECT_FALSE(pDict->has(WzString(u"AcDbContextDataManager")));
    EXPECT_TRUE(pDict->has(WzString(u"KEEP")));

    // A piece that is already in the drawing swaps ids with the entity.
    const WzSmartPtr<WzDbLine> pOther = subject();
    const WzDbObjectId otherId = pOther->objectId();
    g_log.resident = true;
    EXPECT_EQ(decomposeByExplode(pOther.get(), 33, true), nullptr);
    // Unlike a loose piece, a resident one has an id to give in exchange, so the old entity ends
    // up under a different id.
    EXPECT_NE(pOther->objectId(), otherId);
    const WzDbObjectPtr pSwapped = otherId.openOrThrow();
    EXPECT_DOUBLE_EQ(checkedCast<WzDbLine>(pSwapped.get())->endPoint().y, 1.0);
}

TEST_F(EntityDecomposeTest, NothingDrawnErasesAndNoCollectorKeepsTheEntity)
{
    const WzSmartPtr<WzDbLine> p = subject();
    const WzDbObjectId id = p->objectId();
    g_log.lines = 0;
    // Without a factory nothing can be drawn at all, which must not be taken for an entity that
    // draws nothing; only the latter is erased.
    WzGiDrawObjectForExplode::setFactory(nullptr);
    EXPECT_EQ(decomposeByExplode(p.get(), 33, true), nullptr);
    EXPECT_FALSE(id.isErased());
    // Put back first, so that the next two calls differ only in how the entity is open.
    WzGiDrawObjectForExplode::setFactory(&LineCollector::make);
    // Read only, it stays too.
    p->downgradeOpen();
    EXPECT_EQ(decomposeByExplode(p.get(), 33, true), nullptr);
    EXPECT_FALSE(id.isErased());
    p->upgradeOpen();
    // Open for write, with a collector that returns nothing: only now do all conditions for
    // erasing hold.
    EXPECT_EQ(decomposeByExplode(p.get(), 33, true), nullptr);
    EXPECT_TRUE(id.isErased());
    EXPECT_TRUE(entitiesOf(m_pDb->modelSpaceBlockId()).empty());
}

TEST_F(EntityDecomposeTest, OlderVersionsUseTheR12CollectorAndNeedADatabase)
{
    g_log.lines = 2;
    const WzSmartPtr<WzDbLine> pLoose = WzDbLine::createObject();
    // Version 16 needs the database before any collector is made, so this call leaves no entry in
    // the log.
    EXPECT_EQ(thrownCode([&] { decomposeByExplode(pLoose.get(), 16, false); }), eNoDatabase);
    // Newer versions explode a loose entity; several pieces need a database.
    EXPECT_EQ(thrownCode([&] { decomposeByExplode(pLoose.get(), 17, false); }), eNoDatabase);
    g_log.lines = 1;
    // A single piece needs no block to hold it, so a loose entity can be decomposed without a
    // database.
    EXPECT_NE(decomposeByExplode(pLoose.get(), 17, false), nullptr);

    const WzSmartPtr<WzDbLine> p = subject();
    m_pDb->appServices()->setR12SaveDeviation(0.25);
    EXPECT_NE(decomposeByExplode(p.get(), 16, false), nullptr);
    // The three are the two calls with version 17, including the one that threw after its
    // collector had run, and the last call with version 16. The first entry is therefore a plain
    // collector with deviation 0.
    ASSERT_EQ(g_log.kinds.size(), 3u);
    EXPECT_EQ(g_log.kinds.back(), WzGiDrawObjectForExplode::kAsR12);
    EXPECT_DOUBLE_EQ(g_log.deviations.back(), 0.25);
    EXPECT_DOUBLE_EQ(g_log.deviations.front(), 0.0);
}

TEST_F(EntityDecomposeTest, ExplodeToBlockAppendsPiecesWithTheEntitysExtendedData)
{
    // kWzAttach makes the pointer take over the reference that new provides instead of adding a
    // second one, which would never be released.
    WzSmartPtr<ExplodingEntity> p(new ExplodingEntity(), kWzAttach);
    // Extended data is filed under a registered application name, so the name is registered before
    // setXData.
    m_pDb->registerAppName(WzString(u"MARK"));
    space()->appendEntity(p.get());
    // The chain is the application name (1001) followed by one string (1000), which is why the
    // check below reads the value from the second buffer.
    WzResBufPtr pChain = WzResBuf::newStringBuffer(1001, WzString(u"MARK"));
    pChain->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(u"kept")).get());
    p->setXData(pChain.get());

    const WzSmartPtr<WzDbBlockTableRecord> pSpace = space();
    WzDbObjectIdArray ids;
    EXPECT_EQ(p->explodeToBlock(pSpace.get(), &ids), eOk);
    ASSERT_EQ(ids.length(), 2u);
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        const WzDbObjectPtr pPiece = ids[i].openOrThrow();
        EXPECT_EQ(pPiece->ownerId(), pSpace->objectId());
        const WzResBufPtr pData = pPiece->xData(WzString(u"MARK"));
        ASSERT_TRUE(pData && pData->next());
        EXPECT_EQ(narrow(pData->next()->stringValue()), "kept");
    }
    // The exploded entity stays in the block: itself and its two pieces make three.
    EXPECT_EQ(entitiesOf(pSpace->objectId()).size(), 3u);

    // A refused explode appends nothing; a piece that is no entity throws
    // before anything is appended.
    p->m_refuse = true;
    EXPECT_EQ(p->explodeToBlock(pSpace.get(), &ids), eNotApplicable);
    p->m_refuse = false;
    p->m_foreign = true;
    // The two lines ahead of the foreign piece would be acceptable on their own; the unchanged
    // counts show that the pieces are all checked before the first is appended.
    EXPECT_THROW(p->explodeToBlock(pSpace.get(), &ids), WzError);
    EXPECT_EQ(ids.length(), 2u);
    EXPECT_EQ(entitiesOf(pSpace->objectId()).size(), 3u);

    // By drawing: the collector's geometry, without extended data.
    g_log.lines = 2;
    // m_foreign is still set but has no effect here, because the pieces come from the collector
    // and not from subExplode.
    EXPECT_EQ(p->explodeGeometryToBlock(pSpace.get(), &ids), eOk);
    EXPECT_EQ(g_log.kinds.back(), WzGiDrawObjectForExplode::kGeometry);
    // New ids are added behind the ones already in the array: two from the first explode and two
    // from this one, so index 3 is a drawn piece.
    ASSERT_EQ(ids.length(), 4u);
    EXPECT_FALSE(ids[3].openOrThrow()->xData(WzString(u"MARK")));
    g_log.lines = 0;
    // The collector's failure is passed on, and the array keeps its four ids.
    EXPECT_EQ(p->explodeGeometryToBlock(pSpace.get(), &ids), eCanNotExplodeEntity);
    EXPECT_EQ(ids.length(), 4u);
}
} // namespace entity_decompose_test
