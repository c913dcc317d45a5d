// The entity forms of object operations on a new drawing: owned entities
// copied with the contents, the annotative count on erase, clones keeping
// the graphics-changed bit, clones joining a block's list, the links of older
// files following identity changes; and of the object filing: the version an
// object is saved in and the references its extended data announces.

#include "audit/NewDatabaseFixture.h"
#include "CommonDataFixture.h"

#include <string>
#include <utility>
#include <vector>

#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/entities/WzDbEntityResolvers.h"
#include "database/objects/WzDbColor.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/text/WzDbText.h"
#include "runtime/values/WzResBuf.h"

namespace entity_object_forms_test
{
using common_data_test::KindDwgFiler;
using wztest::thrownCode;

// A filer of a chosen kind that keeps the references announced to it.
class ReferenceFiler : public KindDwgFiler
{
public:
    // The filing version is fixed at 33; callers choose the kind of filer and whether it claims to
    // follow references.
    ReferenceFiler(Kind kind, WzDbDatabase* pDb, bool follows = true)
        : KindDwgFiler(kind, 33, pDb), m_follows(follows)
    {
        // This runs in the body because m_bytes is a member of this class and does not exist yet
        // while the base is being constructed. The filer is therefore ready for writeDwg as soon
        // as it is made.
        openWrite(m_bytes);
    }
    bool usesReferences() const override { return m_follows; }
    using KindDwgFiler::addReference;
    // Announcements are kept in the order they arrive, duplicates included, so a test can compare
    // the exact sequence. The using-declaration above keeps the base's other addReference
    // overloads visible, which this override would otherwise hide.
    void addReference(const WzDbObjectId& id, WzDb::ReferenceType type) override
    {
        m_refs.push_back({id, type});
    }
    // Gives the announced ids without their types, after checking that each was announced as a
    // hard pointer. The check is an EXPECT because gtest's ASSERT macros need a function returning
    // void.
    std::vector<WzDbObjectId> ids() const
    {
        std::vector<WzDbObjectId> out;
        for (const auto& [id, type] : m_refs)
        {
            EXPECT_EQ(type, WzDb::kHardPointerRef);
            out.push_back(id);
        }
        return out;
    }
    WzUInt8Array m_bytes;
    // What usesReferences answers; false plays a filer that does not want references announced.
    bool m_follows;
    std::vector<std::pair<WzDbObjectId, WzDb::ReferenceType>> m_refs;
};

// A filer that reports a maintenance release too.
class ReleaseFiler : public KindDwgFiler
{
public:
    ReleaseFiler(int version, WzDbDatabase* pDb) : KindDwgFiler(FileFiler, version, pDb) {}
    // The 9 is merely a recognisable value: a test that gets it back knows the maintenance number
    // came from the filer. A caller may pass null when it wants the version alone.
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 9;
        return m_version;
    }
};

// Shared helpers for a new drawing. Several of them reach into implementation objects, because
// links, the annotation counter and the colour object id are checked where they are stored.
class EntityObjectFormsTest : public NewDatabaseFixture
{
protected:
    // The downcast is unchecked, so p must be an entity; passing a dictionary or a table record
    // would be undefined behaviour.
    static WzDbEntityImpl* impl(const WzDbObject* p)
    {
        return static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p));
    }
    WzSmartPtr<WzDbBlockTableRecord> space()
    {
        return checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
    }
    // Makes a segment of length 1 from (x, 0, 0) to (x, 1, 0) and appends it to model space, so it
    // has an object id by the time it is returned. It comes back open for write, which the tests
    // rely on when they call setters on it.
    WzSmartPtr<WzDbLine> line(double x)
    {
        WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
        p->setStartPoint(WzGePoint3d(x, 0.0, 0.0));
        p->setEndPoint(WzGePoint3d(x, 1.0, 0.0));
        space()->appendEntity(p.get());
        return p;
    }
    WzDbObjectId layerNamed(const char16_t* name)
    {
        return findSymbolRecord(m_pDb->layerTableId(), WzString(name));
    }
    std::int32_t annotativeCount() const { return m_pDb->impl()->m_annotationCounter; }
    using Links = std::pair<WzDbObjectId, WzDbObjectId>;
    // The previous link comes first and the next link second, the same order setEntityLinks takes.
    // A default Links, two null ids, stands for an entity without links.
    static Links linksOf(const WzDbEntity* p) { return {p->previousEntityLink(), p->nextEntityLink()}; }
    // The record is named before it goes into the table, since layerNamed and the extended data
    // find layers by name.
    WzDbObjectId addLayer(const char16_t* name)
    {
        const WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
        pLayer->setName(WzString(name));
        const WzDbObjectPtr pTable = m_pDb->layerTableId().openOrThrow(WzDb::kForWrite);
        return checkedCast<WzDbSymbolTable>(pTable.get())->add(pLayer.get());
    }
};

// The rule checked is that a marked object is saved in the later of the filer's version and 22,
// while a plain one follows the filer.
TEST_F(EntityObjectFormsTest, SaveVersionKeepsTheClassVersionOfMarkedObjects)
{
    // Dictionaries with a default are marked to keep their class's version
    // (22); plain dictionaries are not.
    const WzSmartPtr<WzDbDictionaryWithDefault> pMarked = WzDbDictionaryWithDefault::createObject();
    const WzSmartPtr<WzDbDictionary> pPlain = WzDbDictionary::createObject();
    struct Case
    {
        const WzDbObject* pObject;
        int filerVersion, version, maintenance;
    };
    // When the version is raised, as from 19 to 22, the filer's maintenance number no longer
    // applies and -1 is expected. At 22 or 33 nothing is raised, so the filer's 9 comes through.
    // The plain dictionary gets 9 even at 19.
    for (const Case& c : {Case{pMarked.get(), 19, 22, -1}, Case{pMarked.get(), 21, 22, -1},
                          Case{pMarked.get(), 22, 22, 9}, Case{pMarked.get(), 33, 33, 9},
                          Case{pPlain.get(), 19, 19, 9}, Case{pPlain.get(), 33, 33, 9}})
    {
        ReleaseFiler filer(c.filerVersion, m_pDb.get());
        // Starting from -1 means a raised version passes both when saveVersion stores -1 and when
        // it leaves the variable alone.
        int maintenance = -1;
        EXPECT_EQ(c.pObject->saveVersion(&filer, &maintenance), c.version) << c.filerVersion;
        EXPECT_EQ(maintenance, c.maintenance) << c.filerVersion;
    }
}

TEST_F(EntityObjectFormsTest, ExtendedDataAnnouncesItsReferencesToWblockAndPurgeFilers)
{
    // APP2 is registered first so that its section of the extended data has a table record to
    // refer to; ACAD is looked up below without being registered here.
    m_pDb->registerAppName(WzString(u"APP2"));
    const WzDbObjectId walls = addLayer(u"Walls");
    const WzDbObjectId zero = layerNamed(u"0");
    const WzSmartPtr<WzDbLine> pTarget = line(5.0);
    const WzSmartPtr<WzDbLine> p = line(0.0);
    const auto text = [](int code, const char16_t* s) { return WzResBuf::newStringBuffer(code, WzString(s)); };
    // A 1005 item holds a bare handle value and no object id, so announcing it means finding the
    // object in the drawing by that handle.
    WzResBufPtr pHandle = WzResBuf::newBuffer(1005);
    pHandle->setHandleValue(pTarget->objectId().handleRef().value());
    // Two application sections, each opened by a 1001 item: ACAD with a layer, a handle and a
    // plain string, then APP2 with a layer. The string refers to nothing and must not show up in
    // any list.
    p->setXData(common_data_test::chain({text(1001, u"ACAD"), text(1003, u"Walls"), pHandle,
                                         text(1000, u"note"), text(1001, u"APP2"), text(1003, u"0")})
                    .get());
    const WzDbObjectId acad = findSymbolRecord(m_pDb->regAppTableId(), WzString(u"ACAD"));
    const WzDbObjectId app2 = findSymbolRecord(m_pDb->regAppTableId(), WzString(u"APP2"));
    // A failed lookup would give a null id, and the expected lists below would then compare
    // against nothing useful.
    ASSERT_FALSE(walls.isNull() || acad.isNull() || app2.isNull());

    // Wblock cloning brings the applications and the layers, by name.
    ReferenceFiler wblock(WzDbFiler::WblockCloneFiler, m_pDb.get());
    p->writeDwg(&wblock);
    // The ids come in the order of the items: ACAD, its layer, APP2, its layer. The handle's
    // target is missing because wblock cloning is not told of handle items.
    EXPECT_EQ(wblock.ids(), (std::vector<WzDbObjectId>{acad, walls, app2, zero}));
    // A wblock filer that does not follow references hears of none.
    ReferenceFiler quiet(WzDbFiler::WblockCloneFiler, m_pDb.get(), false);
    p->writeDwg(&quiet);
    EXPECT_TRUE(quiet.m_refs.empty());
    // Purging keeps what the layer and handle items name.
    ReferenceFiler purge(WzDbFiler::PurgeFiler, m_pDb.get());
    p->writeDwg(&purge);
    // Here the handle's target takes its place between the two layers, and the two applications
    // are left out.
    EXPECT_EQ(purge.ids(), (std::vector<WzDbObjectId>{walls, pTarget->objectId(), zero}));
    // Other kinds announce nothing of the extended data.
    ReferenceFiler copy(WzDbFiler::CopyFiler, m_pDb.get());
    p->writeDwg(&copy);
    EXPECT_TRUE(copy.m_refs.empty());
}

TEST_F(EntityObjectFormsTest, ErasingAnAnnotativeEntityLowersTheDatabaseCount)
{
    // Counts are compared with this starting value, so the test does not depend on what a new
    // drawing already holds.
    const std::int32_t before = annotativeCount();
    const WzSmartPtr<WzDbText> pText = WzDbText::createObject();
    pText->setTextString(WzString(u"NOTE"));
    space()->appendEntity(pText.get());
    const WzSmartPtr<WzDbText> pPlain = WzDbText::createObject();
    space()->appendEntity(pPlain.get());
    // The annotative interface is asked for through the text object itself; the calls on it then
    // take the object they act on as an argument.
    const auto pAnnotative =
        checkedCast<WzDbAnnotativeObjectPE>(tryCast<WzDbAnnotativeObjectPE>(pText.get()).get());
    // This must succeed before the erase is tested, since it is the step that raises the counter
    // by one.
    ASSERT_EQ(pAnnotative->setAnnotative(pText.get(), true), eOk);
    EXPECT_TRUE(pText->isAnnotative());
    EXPECT_FALSE(pPlain->isAnnotative());
    EXPECT_EQ(annotativeCount(), before + 1);

    // The plain text changes nothing; the annotative one is counted out.
    EXPECT_EQ(pPlain->erase(true), eOk);
    EXPECT_EQ(annotativeCount(), before + 1);
    EXPECT_EQ(pText->erase(true), eOk);
    EXPECT_EQ(annotativeCount(), before);
}

// Each half is tried without the other: first the extended data flag without scale data, then the
// scale data with the flag cleared.
TEST_F(EntityObjectFormsTest, AnnotativeNeedsBothTheScaleDataAndTheFlag)
{
    const WzSmartPtr<WzDbText> pText = WzDbText::createObject();
    space()->appendEntity(pText.get());
    // The flag alone, without per-scale data, is not enough.
    setAnnotativeXData(pText.get(), WzString(u"AcadAnnotative"));
    EXPECT_FALSE(pText->isAnnotative());
    const auto pAnnotative =
        checkedCast<WzDbAnnotativeObjectPE>(tryCast<WzDbAnnotativeObjectPE>(pText.get()).get());
    ASSERT_EQ(pAnnotative->setAnnotative(pText.get(), true), eOk);
    EXPECT_TRUE(pText->isAnnotative());
    // With the flag cleared the scale data alone is not enough either.
    pAnnotative->setAnnotativeDataFlag(pText.get(), false);
    // The flag is cleared in two places, in the object's annotative data just above and here in
    // its extended data, while the scale set by setAnnotative stays.
    writeAnnotativeXData(pText.get(), false);
    EXPECT_FALSE(pText->isAnnotative());
    // A line keeps no per-scale data at all.
    const WzSmartPtr<WzDbLine> pLine = line(0.0);
    setAnnotativeXData(pLine.get(), WzString(u"AcadAnnotative"));
    // The same extended data that marks a text leaves a line not annotative, because the line has
    // no scale data to go with it.
    EXPECT_FALSE(pLine->isAnnotative());
}

TEST_F(EntityObjectFormsTest, ClonesKeepTheGraphicsChangedBitOfTheirSource)
{
    const WzSmartPtr<WzDbLine> p = line(0.0);
    // Both values are tried: the false round shows that cloning does not set the bit by itself,
    // the true round that it does not lose it.
    for (const bool changed : {false, true})
    {
        SCOPED_TRACE(changed);
        p->setFlagBit80(changed);
        // Each round gets a mapping of its own, so the second clone owes nothing to the pair
        // recorded for the first.
        WzDbIdMappingImpl fresh;
        fresh.setSourceDatabase(m_pDb.get());
        fresh.setCloneContext(WzDbIdMapping::kDcCopy);
        const WzDbObjectPtr pClone = p->deepClone(fresh, nullptr, true);
        ASSERT_TRUE(pClone);
        EXPECT_EQ(WzDbObjectImpl::getImpl(pClone.get())->isSet(WzDbObjectImpl::kGraphicsChanged), changed);
        // The clone is a line with the source's geometry.
        const WzSmartPtr<WzDbLine> pLine = checkedCast<WzDbLine>(pClone.get());
        EXPECT_TRUE(pLine->startPoint().isEqualTo(p->startPoint()));
    }
    // Setting the bit needs write access.
    const WzDbObjectPtr pRead = p->objectId().openOrThrow(WzDb::kForRead);
    // p and pRead reach the same object, so the write access held through p has to be given up
    // before the setter can be refused.
    p->downgradeOpen();
    EXPECT_THROW(checkedCast<WzDbEntity>(pRead.get())->setFlagBit80(true), WzError);
}

TEST_F(EntityObjectFormsTest, ClonedEntitiesJoinTheListOfABlockOrComplexOwner)
{
    const WzSmartPtr<WzDbLine> p = line(0.0);
    WzDbIdMappingImpl mapping;
    mapping.setSourceDatabase(m_pDb.get());
    mapping.setCloneContext(WzDbIdMapping::kDcCopy);
    // The clone is made with a null owner; appendToOwner is what later puts it into a block or
    // dictionary.
    const WzDbObjectPtr pClone = p->deepClone(mapping, nullptr, true);
    ASSERT_TRUE(pClone);
    // The source's id comes first and the clone's second, as appendToOwner is given them.
    WzDbIdPair pair{p->objectId(), pClone->objectId(), true, true, false};

    const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
    pBlock->setName(WzString(u"TARGET"));
    const WzDbObjectPtr pTableObject = m_pDb->blockTableId().openOrThrow(WzDb::kForWrite);
    checkedCast<WzDbSymbolTable>(pTableObject.get())->add(pBlock.get());
    // The owner must be open for write.
    pBlock->downgradeOpen();
    // The clone is refused before the block's list is touched, which the empty iterator below
    // confirms. The same pair and mapping can then be used again once the block is open for write.
    EXPECT_EQ(thrownCode([&] { checkedCast<WzDbEntity>(pClone.get())->appendToOwner(pair, pBlock.get(), mapping); }),
              eNotOpenedForWrite);
    EXPECT_TRUE(pBlock->newIterator()->done());
    pBlock->upgradeOpen();

    checkedCast<WzDbEntity>(pClone.get())->appendToOwner(pair, pBlock.get(), mapping);
    EXPECT_EQ(pClone->ownerId(), pBlock->objectId());
    std::vector<WzDbObjectId> listed;
    // Walking the block shows that the clone was really linked into its list; the owner id alone
    // would not prove that.
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step()) listed.push_back(it->objectId());
    EXPECT_EQ(listed, (std::vector<WzDbObjectId>{pClone->objectId()}));

    // A dictionary owner takes the clone as objects are taken: under a key.
    WzDbIdMappingImpl second;
    second.setSourceDatabase(m_pDb.get());
    second.setCloneContext(WzDbIdMapping::kDcCopy);
    const WzDbObjectPtr pSecond = p->deepClone(second, nullptr, true);
    ASSERT_TRUE(pSecond);
    WzDbIdPair secondPair{p->objectId(), pSecond->objectId(), true, true, false};
    const WzSmartPtr<WzDbDictionary> pDict = WzDbDictionary::createObject();
    // The dictionary is put into the drawing before it is used, so it has an id that the clone can
    // take as its owner.
    m_pDb->addObject(pDict.get(), m_pDb->namedObjectsDictionaryId());
    checkedCast<WzDbEntity>(pSecond.get())->appendToOwner(secondPair, pDict.get(), second);
    EXPECT_TRUE(pDict->hasObject(pSecond->objectId()));
    EXPECT_EQ(pDict->numEntries(), 1u);
    // A block record is no dictionary, so the dictionary form stays out of it.
    EXPECT_EQ(listed.size(), 1u);
}

// After setup A links to C and B. The swap gives object B the id A had, and with it the links {C,
// idB}; object A takes idB, which had none. The hand-over then passes idA and the same links to a
// new line.
TEST_F(EntityObjectFormsTest, LinksOfOlderFilesFollowTheIdOnASwapAndMoveOnAHandOver)
{
    const WzSmartPtr<WzDbLine> pA = line(0.0);
    const WzSmartPtr<WzDbLine> pB = line(1.0);
    const WzSmartPtr<WzDbLine> pC = line(2.0);
    impl(pA.get())->setEntityLinks(pC->objectId(), pB->objectId());
    // The ids are saved now because the objects' own objectId() answers change with the swap.
    const WzDbObjectId idA = pA->objectId(), idB = pB->objectId();

    // Swapping ids: each id keeps the links it had, so the objects trade them.
    pA->swapIdWith(idB);
    EXPECT_EQ(pA->objectId(), idB);
    EXPECT_EQ(linksOf(pA.get()), (Links{}));
    // The next link still reads idB, which now names object A: links are stored as ids and are not
    // rewritten to follow the objects.
    EXPECT_EQ(linksOf(pB.get()), (Links{pC->objectId(), idB}));
    EXPECT_EQ(pB->objectId(), idA);

    // Handing over: the links go with the id to the new entity.
    const WzSmartPtr<WzDbLine> pNew = WzDbLine::createObject();
    // pNew has not been added to the drawing; its place there comes from the identity it receives,
    // and pB is left without links.
    pB->transferIdentityTo(pNew.get());
    EXPECT_EQ(pNew->objectId(), idA);
    EXPECT_EQ(linksOf(pNew.get()), (Links{pC->objectId(), idB}));
    EXPECT_TRUE(impl(pB.get())->hasNoEntityLinks());

    // An entity's identity goes to entities only; nothing changes otherwise.
    const WzSmartPtr<WzDbXrecord> pXrecord = WzDbXrecord::createObject();
    // An xrecord is an object but no entity, so it has nowhere to keep entity links. The checks
    // after this show that the refusal comes before the id or the links move.
    EXPECT_THROW(pNew->transferIdentityTo(pXrecord.get()), WzError);
    EXPECT_EQ(pNew->objectId(), idA);
    EXPECT_EQ(linksOf(pNew.get()), (Links{pC->objectId(), idB}));
}

TEST_F(EntityObjectFormsTest, CopyingAComplexEntityClonesItsOwnedEntities)
{
    // The first segment is a 3-4-5 triangle in the plane, length 5, and the second rises 12 along
    // z, so the whole length is 17.
    const std::vector<WzGePoint3d> points{{0, 0, 0}, {3, 4, 0}, {3, 4, 12}};
    const WzSmartPtr<WzDb3dPolyline> pSource = WzDb3dPolyline::createObject();
    space()->appendEntity(pSource.get());
    for (const WzGePoint3d& at : points)
    {
        const WzSmartPtr<WzDb3dPolylineVertex> v = WzDb3dPolylineVertex::createObject();
        v->setPosition(at);
        pSource->appendVertex(v.get());
    }
    const WzSmartPtr<WzDb3dPolyline> pTarget = WzDb3dPolyline::createObject();
    space()->appendEntity(pTarget.get());
    // The target starts with a vertex of its own, far from the source's points. If copying added
    // to the old vertices instead of replacing them, the count would be 4 and not 3.
    const WzSmartPtr<WzDb3dPolylineVertex> old = WzDb3dPolylineVertex::createObject();
    old->setPosition(WzGePoint3d(9, 9, 9));
    pTarget->appendVertex(old.get());

    // Collects ids together with positions, so that the copies can be shown to have equal geometry
    // but different identities.
    const auto vertices = [](const WzDb3dPolyline* p) {
        std::vector<std::pair<WzDbObjectId, WzGePoint3d>> out;
        for (WzDbObjectIteratorPtr it = p->vertexIterator(); !it->done(); it->step())
        {
            const WzDbObjectPtr pObject = it->objectId().openOrThrow();
            out.push_back({it->objectId(), checkedCast<WzDb3dPolylineVertex>(pObject.get())->position()});
        }
        return out;
    };
    pTarget->copyContentsFrom(pSource.get());
    const auto copied = vertices(pTarget.get());
    const auto original = vertices(pSource.get());
    ASSERT_EQ(copied.size(), points.size());
    // The source must still have its three vertices: they are cloned, not moved over to the
    // target.
    ASSERT_EQ(original.size(), points.size());
    double length = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_TRUE(copied[i].second.isEqualTo(points[i])) << i;
        // New vertices of the target, never the source's own.
        EXPECT_NE(copied[i].first, original[i].first);
        EXPECT_EQ(copied[i].first.openOrThrow()->ownerId(), pTarget->objectId());
    }
    // The copy measures as the source: 5 + 12.
    double end = 0.0;
    // The distance at the end parameter is the full length, measured from the vertices the target
    // now owns.
    ASSERT_EQ(pTarget->getEndParam(end), eOk);
    ASSERT_EQ(pTarget->getDistAtParam(end, length), eOk);
    EXPECT_DOUBLE_EQ(length, 17.0);
}
TEST_F(EntityObjectFormsTest, NamedTrueColoursGetTheirColourObjectMadeOnce)
{
    // With false the call asks for the dictionary without making it, so a null id means that no
    // colour object has been needed yet.
    ASSERT_TRUE(m_pDb->colorDictionaryId(false).isNull());
    // An index colour of a book is never made: nothing to make it from.
    WzCmColor indexed;
    indexed.setColorIndex(5);
    const bool named = indexed.setNames(WzString(u"Blue"), WzString(u"BOOK"));
    const WzSmartPtr<WzDbLine> pFirst = line(0.0);
    // setNames may turn down names on an index colour. In that case there is no named colour to
    // set, and this part is passed over.
    if (named)
    {
        pFirst->setColor(indexed);
        EXPECT_TRUE(m_pDb->colorDictionaryId(false).isNull());
        EXPECT_TRUE(impl(pFirst.get())->m_colorBookColorId.isNull());
    }

    WzCmColor gold;
    gold.setRGB(10, 20, 30);
    ASSERT_TRUE(gold.setNames(WzString(u"Gold"), WzString(u"BOOK")));
    // Setting the colour is enough to make both the dictionary and the colour object, and to store
    // the object's id in the entity.
    pFirst->setColor(gold);
    const WzDbObjectId dictId = m_pDb->colorDictionaryId(false);
    ASSERT_FALSE(dictId.isNull());
    const WzDbObjectId colorId = impl(pFirst.get())->m_colorBookColorId;
    ASSERT_FALSE(colorId.isNull());
    {
        const WzDbObjectPtr pObject = colorId.openOrThrow();
        const auto pColor = checkedCast<WzDbColor>(pObject.get());
        EXPECT_EQ(pColor->cmColor().color(), gold.color());
        EXPECT_EQ(pColor->cmColor().colorName(), WzString(u"Gold"));
        EXPECT_EQ(pColor->cmColor().bookName(), WzString(u"BOOK"));
        EXPECT_EQ(pColor->ownerId(), dictId);
    }
    EXPECT_EQ(pFirst->colorWithColorBook().bookName(), WzString(u"BOOK"));

    // A second entity of that colour finds the same object.
    const WzSmartPtr<WzDbLine> pSecond = line(1.0);
    pSecond->setColor(gold);
    // The colour object is found again by its names, so the dictionary keeps a single entry
    // however many entities use the colour.
    EXPECT_EQ(impl(pSecond.get())->m_colorBookColorId, colorId);
    const WzDbObjectPtr pDictObject = dictId.openOrThrow();
    EXPECT_EQ(checkedCast<WzDbDictionary>(pDictObject.get())->numEntries(), 1u);

    // A DXF colour name (no book: "UNNAMED") is made when the resolver runs.
    const WzSmartPtr<WzDbLine> pThird = line(2.0);
    // The name passed to the resolver carries no colour value, so the entity's own colour has to
    // be set first. The object made from it must show the same value.
    impl(pThird.get())->m_entityColor = WzCmEntityColor(0xC2010203u);
    // The part before "$" is the book and the part after it the colour. "UNNAMED" stands for no
    // book, so the made object has an empty book name.
    newColorNameResolver(pThird->objectId(), WzString(u"UNNAMED$Dark"))->resolve();
    const WzDbObjectId darkId = impl(pThird.get())->m_colorBookColorId;
    ASSERT_FALSE(darkId.isNull());
    const WzDbObjectPtr pDark = darkId.openOrThrow();
    EXPECT_TRUE(checkedCast<WzDbColor>(pDark.get())->cmColor().bookName().isEmpty());
    EXPECT_EQ(checkedCast<WzDbColor>(pDark.get())->entityColor().color(), 0xC2010203u);
    // A name without "$" names no book colour.
    newColorNameResolver(pThird->objectId(), WzString(u"Dark"))->resolve();
    // The id from the previous resolve is still there: a name that cannot be split neither makes
    // an object nor clears the one already set.
    EXPECT_EQ(impl(pThird.get())->m_colorBookColorId, darkId);
}

TEST_F(EntityObjectFormsTest, RecomposedEntitiesTakeTheirScaleBackFromTheScaleLayer)
{
    // Makes 1:2 the current annotation scale; the context looked up next is the one whose id names
    // the scale layer.
    setSysVarByName(m_pDb.get(), WzString(u"CANNOSCALE"), WzResBuf::newStringBuffer(5005, WzString(u"1:2")).get());
    const WzDbObjectContextPtr pHalf = annotationScaleCollection(m_pDb.get())->getContext(WzString(u"1:2"));
    ASSERT_TRUE(pHalf);
    const WzDbObjectId zero = layerNamed(u"0");

    const WzSmartPtr<WzDbText> pText = WzDbText::createObject();
    pText->setTextString(WzString(u"NOTE"));
    space()->appendEntity(pText.get());
    pText->putOnScaleLayer(pHalf->contextId());
    const WzDbObjectId scaleLayer = pText->layerId();
    // If the text were still on layer "0", the return to it checked below would prove nothing.
    ASSERT_NE(scaleLayer, zero);
    EXPECT_FALSE(pText->isAnnotative());

    // Composing reads the scale from the layer the entity sits on, adds it to the entity, marks
    // the entity annotative and moves it back to layer "0".
    impl(pText.get())->composeAnnotativeDecomposition(pText.get());
    EXPECT_EQ(pText->layerId(), zero);
    EXPECT_TRUE(pText->isAnnotative());
    EXPECT_TRUE(queryObjectContextInterface(pText.get())->hasContext(pText.get(), pHalf.get()));

    // Back on the scale layer with the scale already held: marked, moved back.
    pText->setLayer(scaleLayer);
    // Only the mark is taken away; the 1:2 scale stays with the text, so this second pass meets a
    // scale it already holds.
    writeAnnotativeXData(pText.get(), false);
    EXPECT_FALSE(pText->isAnnotative());
    impl(pText.get())->composeAnnotativeDecomposition(pText.get());
    EXPECT_TRUE(pText->isAnnotative());
    EXPECT_EQ(pText->layerId(), zero);

    // An entity on a layer that is gone for good lands on layer "0".
    const WzDbObjectId gone = addLayer(u"Gone");
    const WzSmartPtr<WzDbLine> pLine = line(0.0);
    // The line is put on the layer while the layer still exists; erasing it afterwards leaves the
    // line with the id of an erased record.
    pLine->setLayer(gone);
    ASSERT_EQ(gone.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
    impl(pLine.get())->composeAnnotativeDecomposition(pLine.get());
    EXPECT_EQ(pLine->layerId(), zero);
    // The erased layer gives no scale, so the line changes layer without becoming annotative.
    EXPECT_FALSE(pLine->isAnnotative());

    // A layer id that names no layer is refused.
    impl(pLine.get())->m_layerId = m_pDb->namedObjectsDictionaryId();
    EXPECT_THROW(impl(pLine.get())->composeAnnotativeDecomposition(pLine.get()), WzError);
}
} // namespace entity_object_forms_test
