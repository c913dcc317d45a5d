// Copying and cloning of database objects: the id mapping, contents copied
// between objects of a class, deep and wblock clones with the objects they
// own or point to, the translation of the clones' ids, and the placing of a
// clone into an owning dictionary under the keys the clone context asks for.

#include "database/audit/NewDatabaseFixture.h"

#include <string>
#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "runtime/values/WzResBuf.h"

namespace object_clone_test
{
using wztest::narrow;
using wztest::thrownCode;

class CopyLog : public WzDbObjectReactor
{
public:
    void onCopy(const WzDbObject* pObject, const WzDbObject* pCopy) override
    {
        m_copies.emplace_back(pObject, pCopy);
    }
    std::vector<std::pair<const WzDbObject*, const WzDbObject*>> m_copies;
};

// Counts the clones it sees and passes them on.
class CountingCloneOverrule : public WzDbObjectOverrule
{
public:
    bool isApplicable(const WzRxObject*) const override { return true; }
    WzDbObjectPtr deepClone(WzDbObject* p, WzDbIdMapping& m, WzDbObject* pOwner, bool primary) override
    {
        ++m_deep;
        return WzDbObjectOverrule::deepClone(p, m, pOwner, primary);
    }
    WzDbObjectPtr wblockClone(WzDbObject* p, WzDbIdMapping& m, WzDbObject* pOwner, bool primary) override
    {
        ++m_wblock;
        return WzDbObjectOverrule::wblockClone(p, m, pOwner, primary);
    }
    int m_deep = 0;
    int m_wblock = 0;
};

class ObjectCloneTest : public NewDatabaseFixture
{
protected:
    WzSmartPtr<WzDbDictionary> openDict(const WzDbObjectId& id, int mode = WzDb::kForRead)
    {
        return checkedCast<WzDbDictionary>(id.openOrThrow(mode, true).get());
    }
    WzDbObjectId addDict(const WzDbObjectId& owner, const char16_t* key)
    {
        WzSmartPtr<WzDbDictionary> p = WzDbDictionary::createObject();
        return openDict(owner, WzDb::kForWrite)->setAt(WzString(key), p.get());
    }
    // An xrecord holding one 1 group with the text.
    WzDbObjectId addXrecord(const WzDbObjectId& owner, const char16_t* key, const char16_t* text)
    {
        WzSmartPtr<WzDbXrecord> p = WzDbXrecord::createObject();
        p->setDataChain(WzResBuf::newStringBuffer(1, WzString(text)).get());
        return openDict(owner, WzDb::kForWrite)->setAt(WzString(key), p.get());
    }
    static std::string textOf(const WzDbObjectId& id)
    {
        const WzSmartPtr<WzDbXrecord> p = checkedCast<WzDbXrecord>(id.openOrThrow(WzDb::kForRead, true).get());
        const WzResBufPtr pData = p->dataChain();
        return pData ? narrow(pData->stringValue()) : std::string();
    }
    static WzDbObjectId ownerOf(const WzDbObjectId& id) { return id.stub()->ownerId(); }
    static WzDbIdPair pairOf(const WzDbIdMapping& mapping, const WzDbObjectId& key)
    {
        WzDbIdPair pair;
        pair.m_key = key;
        EXPECT_TRUE(mapping.lookup(pair));
        return pair;
    }
    // A mapping within the fixture's drawing.
    void within(WzDbIdMappingImpl& mapping, int context = WzDbIdMapping::kDcCopy)
    {
        mapping.setSourceDatabase(m_pDb.get());
        mapping.setCloneContext(context);
    }
    WzDbObjectId nod() const { return m_pDb->namedObjectsDictionaryId(); }
};

TEST_F(ObjectCloneTest, MappingKeepsPairsInFirstAssignmentOrder)
{
    WzDbIdMappingImpl mapping;
    EXPECT_EQ(mapping.cloneContext(), WzDbIdMapping::kDcObjects);
    EXPECT_EQ(mapping.duplicateRecordMode(), WzDbIdMapping::kDrcIgnore);
    EXPECT_EQ(mapping.destinationDatabase(), nullptr);
    mapping.setSourceDatabase(m_pDb.get());
    EXPECT_EQ(mapping.destinationDatabase(), m_pDb.get());  // falls back to the source

    const WzDbObjectId a = addDict(nod(), u"A"), b = addDict(nod(), u"B"), c = addDict(nod(), u"C");
    EXPECT_EQ(thrownCode([&] { mapping.assign(WzDbIdPair{}); }), eNullObjectId);
    for (const WzDbObjectId& key : {c, a, b}) mapping.assign(WzDbIdPair{key, key, false, false, false});
    // Assigning a key again changes its pair, not its place.
    mapping.assign(WzDbIdPair{a, b, true, true, true});
    WzDbIdPair unknown;
    unknown.m_key = nod();
    EXPECT_FALSE(mapping.lookup(unknown));

    std::vector<WzDbIdPair> seen;
    for (auto pIter = mapping.newIterator(); !pIter->done(); pIter->next())
    {
        WzDbIdPair pair;
        ASSERT_TRUE(pIter->entry(pair));
        seen.push_back(pair);
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].m_key, c);
    EXPECT_EQ(seen[1].m_key, a);
    EXPECT_EQ(seen[1].m_value, b);
    EXPECT_TRUE(seen[1].m_bCloned && seen[1].m_bPrimary && seen[1].m_bOwnerXlated);
    EXPECT_EQ(seen[2].m_key, b);
    EXPECT_FALSE(seen[2].m_bCloned);
}

TEST_F(ObjectCloneTest, CopiedContentsLeaveOwnedObjectsOwnerAndReactorsBehind)
{
    const WzDbObjectId holder = addDict(nod(), u"HOLDER");
    const WzDbObjectId source = addXrecord(holder, u"SOURCE", u"copied text");
    const WzDbObjectId target = addXrecord(holder, u"TARGET", u"old text");
    source.openOrThrow(WzDb::kForWrite)->ensureExtensionDictionary();
    target.openOrThrow(WzDb::kForWrite)->addPersistentReactor(nod());
    WzStaticRxObject<CopyLog> log;
    {
        WzDbObjectPtr pSource = source.openOrThrow();
        pSource->addReactor(&log);
        WzDbObjectPtr pTarget = target.openOrThrow(WzDb::kForWrite);
        pTarget->copyContentsFrom(pSource.get());
        ASSERT_EQ(log.m_copies.size(), 1u);
        EXPECT_EQ(log.m_copies[0].first, pSource.get());
        EXPECT_EQ(log.m_copies[0].second, pTarget.get());
        pSource->removeReactor(&log);
    }
    EXPECT_EQ(textOf(target), "copied text");
    EXPECT_EQ(ownerOf(target), holder);
    WzDbObjectPtr pTarget = target.openOrThrow();
    EXPECT_TRUE(pTarget->extensionDictionary().isNull());  // never shared
    EXPECT_TRUE(pTarget->hasPersistentReactor(nod()));
    EXPECT_TRUE(pTarget->hasPersistentReactor(holder));
    pTarget = nullptr;

    // A source without extension dictionary leaves the target's own.
    const WzDbObjectId plain = addXrecord(holder, u"PLAIN", u"plain");
    target.openOrThrow(WzDb::kForWrite)->ensureExtensionDictionary();
    const WzDbObjectId targetDict = target.openOrThrow()->extensionDictionary();
    target.openOrThrow(WzDb::kForWrite)->copyContentsFrom(plain.openOrThrow().get());
    EXPECT_EQ(textOf(target), "plain");
    EXPECT_EQ(target.openOrThrow()->extensionDictionary(), targetDict);

    // A fresh object adopts the source's database.
    WzSmartPtr<WzDbXrecord> pFresh = WzDbXrecord::createObject();
    pFresh->copyContentsFrom(source.openOrThrow().get());
    EXPECT_EQ(pFresh->database(), m_pDb.get());
    EXPECT_FALSE(pFresh->isDatabaseResident());
    EXPECT_EQ(narrow(pFresh->dataChain()->stringValue()), "copied text");
}

TEST_F(ObjectCloneTest, CopyRefusesOtherClassesOtherDatabasesAndNull)
{
    const WzDbObjectId x = addXrecord(nod(), u"X", u"x");
    const WzDbObjectId d = addDict(nod(), u"D");
    WzDbObjectPtr pX = x.openOrThrow(WzDb::kForWrite);
    EXPECT_EQ(thrownCode([&] { pX->copyContentsFrom(nullptr); }), eNullObjectPointer);
    EXPECT_EQ(thrownCode([&] { pX->copyContentsFrom(d.openOrThrow().get()); }), eWrongObjectType);
    const WzResBufPtr pNotAnObject = WzResBuf::newInt16Buffer(70, 1);
    EXPECT_EQ(thrownCode([&] { pX->copyContentsFrom(pNotAnObject.get()); }), eNotThatKindOfClass);

    WzDbDatabasePtr pOther(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
    ASSERT_TRUE(pOther);
    pOther->createDefaultObjects(0);
    WzSmartPtr<WzDbXrecord> pForeign = WzDbXrecord::createObject();
    pForeign->setDataChain(WzResBuf::newStringBuffer(1, WzString(u"foreign")).get());
    checkedCast<WzDbDictionary>(pOther->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get())
        ->setAt(WzString(u"F"), pForeign.get());
    EXPECT_EQ(thrownCode([&] { pX->copyContentsFrom(pForeign.get()); }), eWrongDatabase);
    pX = nullptr;
    EXPECT_EQ(textOf(x), "x");
}

TEST_F(ObjectCloneTest, DeepCloneCopiesOwnedObjectsAndTranslatesTheirIds)
{
    const WzDbObjectId tree = addDict(nod(), u"TREE");
    const WzDbObjectId first = addXrecord(tree, u"FIRST", u"one");
    const WzDbObjectId inner = addDict(tree, u"INNER");
    const WzDbObjectId deep = addXrecord(inner, u"DEEP", u"two");
    first.openOrThrow(WzDb::kForWrite)->ensureExtensionDictionary();
    const WzDbObjectId firstExt = first.openOrThrow()->extensionDictionary();

    WzDbIdMappingImpl mapping;
    within(mapping);
    WzDbObjectId cloneId;
    {
        WzDbObjectPtr pTree = tree.openOrThrow();
        WzDbObjectPtr pClone = pTree->deepClone(mapping, openDict(nod()).get(), true);
        ASSERT_TRUE(pClone);
        cloneId = pClone->objectId();
        EXPECT_TRUE(pClone->isCloneInProgress());
        // Cloning it again with the same mapping makes nothing.
        EXPECT_FALSE(pTree->deepClone(mapping, nullptr, true));
    }
    EXPECT_NE(cloneId, tree);
    EXPECT_NE(cloneId.ownHandle(), tree.ownHandle());
    // The tree, its entries, the inner entry and the extension dictionary.
    EXPECT_EQ(mapping.size(), 5u);
    for (const WzDbObjectId& source : {tree, first, inner, deep, firstExt})
    {
        const WzDbIdPair pair = pairOf(mapping, source);
        EXPECT_TRUE(pair.m_bCloned);
        EXPECT_EQ(pair.m_bPrimary, source == tree);
        EXPECT_NE(pair.m_value, source);
        EXPECT_EQ(pair.m_value.database(), m_pDb.get());
    }

    WzStaticRxObject<WzDbXlateFilerImpl> xlate;
    xlate.translateAll(mapping);
    const WzDbObjectId firstClone = pairOf(mapping, first).m_value;
    const WzDbObjectId innerClone = pairOf(mapping, inner).m_value;
    const WzDbObjectId deepClone = pairOf(mapping, deep).m_value;
    EXPECT_FALSE(cloneId.openOrThrow()->isCloneInProgress());
    EXPECT_EQ(openDict(cloneId)->getAt(WzString(u"FIRST")), firstClone);
    EXPECT_EQ(openDict(cloneId)->getAt(WzString(u"INNER")), innerClone);
    EXPECT_EQ(openDict(innerClone)->getAt(WzString(u"DEEP")), deepClone);
    EXPECT_EQ(ownerOf(firstClone), cloneId);
    EXPECT_EQ(ownerOf(deepClone), innerClone);
    EXPECT_EQ(textOf(deepClone), "two");
    EXPECT_EQ(firstClone.openOrThrow()->extensionDictionary(), pairOf(mapping, firstExt).m_value);
    // The originals are untouched.
    EXPECT_EQ(openDict(tree)->getAt(WzString(u"FIRST")), first);
    EXPECT_EQ(ownerOf(first), tree);
    EXPECT_EQ(first.openOrThrow()->extensionDictionary(), firstExt);
}

TEST_F(ObjectCloneTest, LongOwnershipChainsCloneWithoutDeepRecursion)
{
    const int depth = 3000;
    const WzDbObjectId top = addDict(nod(), u"TOP");
    WzDbObjectId parent = top;
    for (int i = 0; i < depth; ++i) parent = addDict(parent, u"NEXT");
    WzDbIdMappingImpl mapping;
    within(mapping);
    ASSERT_TRUE(top.openOrThrow()->deepClone(mapping, nullptr, true));
    EXPECT_EQ(mapping.size(), std::size_t(depth + 1));
    WzStaticRxObject<WzDbXlateFilerImpl> xlate;
    xlate.translateAll(mapping);
    // Walk the clone's chain to its end.
    WzDbObjectId at = pairOf(mapping, top).m_value;
    int steps = 0;
    for (WzDbObjectId next; !(next = openDict(at)->getAt(WzString(u"NEXT"))).isNull(); at = next)
    {
        ASSERT_EQ(ownerOf(next), at);
        ++steps;
    }
    EXPECT_EQ(steps, depth);
}

TEST_F(ObjectCloneTest, OverrulesSeeTheCloneEntryPoints)
{
    const WzDbObjectId x = addXrecord(nod(), u"X", u"x");
    WzStaticRxObject<CountingCloneOverrule> counting;
    WzRxClass* pClass = WzDbXrecord::desc();
    ASSERT_TRUE(pClass->addOverrule(WzDbObject::kObjectOverrule, &counting));
    WzDbIdMappingImpl mapping;
    within(mapping);
    WzRxOverrule::setIsOverruling(true);
    const WzDbObjectPtr pClone = x.openOrThrow()->deepClone(mapping, nullptr, true);
    WzRxOverrule::setIsOverruling(false);
    pClass->removeOverrule(WzDbObject::kObjectOverrule, &counting);
    EXPECT_EQ(counting.m_deep, 1);
    ASSERT_TRUE(pClone);
    EXPECT_EQ(narrow(checkedCast<WzDbXrecord>(pClone.get())->dataChain()->stringValue()), "x");
}

TEST_F(ObjectCloneTest, ClonesTakeTheSourceKeyOrAnAnonymousOne)
{
    const WzDbObjectId from = addDict(nod(), u"FROM");
    const WzDbObjectId to = addDict(nod(), u"TO");
    const WzDbObjectId named = addXrecord(from, u"GROUP1", u"named");
    WzDbObjectId anonymous;
    {
        WzSmartPtr<WzDbXrecord> p = WzDbXrecord::createObject();
        anonymous = openDict(from, WzDb::kForWrite)->setAt(WzString(u"*A"), p.get());
    }
    ASSERT_EQ(narrow(openDict(from)->nameAt(anonymous)).substr(0, 2), "*A");

    WzDbIdMappingImpl mapping;
    within(mapping);
    for (const WzDbObjectId& source : {named, anonymous})
    {
        WzDbObjectPtr pClone = source.openOrThrow()->deepClone(mapping, nullptr, true);
        ASSERT_TRUE(pClone);
        WzDbIdPair pair = pairOf(mapping, source);
        pClone->appendToOwner(pair, openDict(to, WzDb::kForWrite).get(), mapping);
    }
    const WzDbObjectId namedClone = pairOf(mapping, named).m_value;
    const WzDbObjectId anonymousClone = pairOf(mapping, anonymous).m_value;
    EXPECT_EQ(openDict(to)->getAt(WzString(u"GROUP1")), namedClone);
    const std::string anonymousKey = narrow(openDict(to)->nameAt(anonymousClone));
    EXPECT_EQ(anonymousKey.substr(0, 2), "*A");
    EXPECT_GT(anonymousKey.size(), 2u);
    EXPECT_EQ(ownerOf(namedClone), to);
    // The source's owner is no reactor of the placed clone.
    EXPECT_FALSE(namedClone.openOrThrow()->hasPersistentReactor(from));

    // Owners other than dictionaries are refused.
    WzDbIdPair pair;
    EXPECT_EQ(thrownCode([&] { namedClone.openOrThrow(WzDb::kForWrite)->appendToOwner(pair, nullptr, mapping); }),
              eInvalidOwnerObject);
}

TEST_F(ObjectCloneTest, ExternalReferenceBlockNamesPrefixTheKeys)
{
    // A block record named XR stands for the external reference.
    WzDbObjectId block;
    {
        WzSmartPtr<WzDbBlockTableRecord> pRecord = WzDbBlockTableRecord::createObject();
        pRecord->setName(WzString(u"XR"));
        block = checkedCast<WzDbBlockTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get())
                    ->add(pRecord.get());
    }
    ASSERT_FALSE(block.isNull());
    struct Case
    {
        int context;
        bool taken;  // XR$0$GROUP1 is there already
        const char* key;
    };
    const Case cases[] = {
        {WzDbIdMapping::kDcBlock, false, "XR$0$GROUP1"},
        {WzDbIdMapping::kDcBlock, true, "XR$1$GROUP1"},
        {WzDbIdMapping::kDcXrefBind, false, "XR|GROUP1"},
        {WzDbIdMapping::kDcXrefInsert, false, "GROUP1"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::u16string suffix = std::u16string(1, char16_t(u'0' + n++));
        const WzDbObjectId from = addDict(nod(), (u"FROM" + suffix).c_str());
        const WzDbObjectId to = addDict(nod(), (u"TO" + suffix).c_str());
        const WzDbObjectId source = addXrecord(from, u"GROUP1", u"g");
        if (c.taken) addXrecord(to, u"XR$0$GROUP1", u"taken");
        WzDbIdMappingImpl mapping;
        within(mapping, c.context);
        mapping.setXrefBlockId(block);
        WzDbObjectPtr pClone = source.openOrThrow()->deepClone(mapping, nullptr, true);
        ASSERT_TRUE(pClone);
        WzDbIdPair pair = pairOf(mapping, source);
        pClone->appendToOwner(pair, openDict(to, WzDb::kForWrite).get(), mapping);
        EXPECT_EQ(narrow(openDict(to)->nameAt(pClone->objectId())), c.key) << "context " << c.context;
    }
}

TEST_F(ObjectCloneTest, ClashingKeysMapOntoTheEntryOrTakeItsId)
{
    for (const int mode : {WzDbIdMapping::kDrcIgnore, WzDbIdMapping::kDrcReplace})
    {
        const std::u16string suffix = mode == WzDbIdMapping::kDrcIgnore ? u"I" : u"R";
        const WzDbObjectId from = addDict(nod(), (u"FROM" + suffix).c_str());
        const WzDbObjectId to = addDict(nod(), (u"TO" + suffix).c_str());
        const WzDbObjectId source = addXrecord(from, u"SAME", u"new");
        const WzDbObjectId existing = addXrecord(to, u"SAME", u"old");
        WzDbIdMappingImpl mapping;
        within(mapping);
        mapping.setDuplicateRecordMode(mode);
        WzDbObjectPtr pClone = source.openOrThrow()->deepClone(mapping, nullptr, true);
        ASSERT_TRUE(pClone);
        const WzDbObjectId madeId = pClone->objectId();
        WzDbIdPair pair = pairOf(mapping, source);
        pClone->appendToOwner(pair, openDict(to, WzDb::kForWrite).get(), mapping);
        pClone = nullptr;
        const WzDbIdPair stored = pairOf(mapping, source);
        EXPECT_EQ(stored.m_value, existing);
        EXPECT_EQ(openDict(to)->getAt(WzString(u"SAME")), existing);
        EXPECT_EQ(openDict(to)->numEntries(), 1u);
        if (mode == WzDbIdMapping::kDrcReplace)
        {
            // The clone now lives under the entry's id.
            EXPECT_TRUE(stored.m_bCloned);
            EXPECT_EQ(textOf(existing), "new");
            EXPECT_TRUE(existing.openOrThrow()->hasPersistentReactor(to));
        }
        else
        {
            EXPECT_FALSE(stored.m_bCloned);
            EXPECT_EQ(textOf(existing), "old");
            EXPECT_EQ(ownerOf(madeId), m_pDb->objectId());
        }
    }
}

TEST_F(ObjectCloneTest, WblockCloneBringsWhatTheObjectPointsToIntoAnotherDrawing)
{
    // A line on its own layer, cloned into a new drawing.
    WzDbObjectId layer;
    {
        WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
        pLayer->setName(WzString(u"WALLS"));
        layer = checkedCast<WzDbSymbolTable>(m_pDb->layerTableId().openOrThrow(WzDb::kForWrite).get())
                    ->add(pLayer.get());
    }
    WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    pLine->setStartPoint(WzGePoint3d(1, 2, 3));
    pLine->setEndPoint(WzGePoint3d(-4, 5, 0.5));
    checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get())
        ->appendEntity(pLine.get());
    pLine->setLayer(layer);
    const WzDbObjectId lineId = pLine->objectId();
    pLine = nullptr;

    WzDbDatabasePtr pDest(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
    ASSERT_TRUE(pDest);
    WzDbIdMappingImpl mapping;
    mapping.setSourceDatabase(m_pDb.get());
    mapping.setDestinationDatabase(pDest.get());
    mapping.setCloneContext(WzDbIdMapping::kDcWblock);
    ASSERT_TRUE(lineId.openOrThrow()->wblockClone(mapping, nullptr, true));
    const WzDbObjectId lineClone = pairOf(mapping, lineId).m_value;
    const WzDbObjectId layerClone = pairOf(mapping, layer).m_value;
    EXPECT_EQ(lineClone.database(), pDest.get());
    ASSERT_EQ(layerClone.database(), pDest.get());
    EXPECT_FALSE(pairOf(mapping, layer).m_bPrimary);

    WzStaticRxObject<WzDbXlateFilerImpl> xlate;
    xlate.translateAll(mapping);
    const WzSmartPtr<WzDbLine> pClone = checkedCast<WzDbLine>(lineClone.openOrThrow().get());
    EXPECT_EQ(pClone->layerId(), layerClone);
    EXPECT_TRUE(pClone->startPoint().isEqualTo(WzGePoint3d(1, 2, 3)));
    EXPECT_TRUE(pClone->endPoint().isEqualTo(WzGePoint3d(-4, 5, 0.5)));
    EXPECT_EQ(narrow(checkedCast<WzDbLayerTableRecord>(layerClone.openOrThrow().get())->getName()), "WALLS");
    // Ids the mapping does not hold and that belong to the source go null.
    EXPECT_NE(pClone->ownerId().database(), m_pDb.get());
}

TEST_F(ObjectCloneTest, BlockContextLeavesPaperSpaceEntitiesOut)
{
    WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get())
        ->appendEntity(pLine.get());
    WzDbIdMappingImpl mapping;
    within(mapping, WzDbIdMapping::kDcBlock);
    EXPECT_FALSE(pLine->wblockClone(mapping, nullptr, true));
    EXPECT_EQ(mapping.size(), 0u);
    within(mapping, WzDbIdMapping::kDcWblock);
    EXPECT_TRUE(pLine->wblockClone(mapping, nullptr, true));
}

TEST_F(ObjectCloneTest, InsertingAWholeDrawingMovesTheObjectItself)
{
    const WzDbObjectId x = addXrecord(nod(), u"X", u"moved");
    WzDbDatabasePtr pDest(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
    ASSERT_TRUE(pDest);
    pDest->createDefaultObjects(0);
    WzDbIdMappingImpl mapping;
    mapping.setSourceDatabase(m_pDb.get());
    mapping.setDestinationDatabase(pDest.get());
    mapping.setCloneContext(WzDbIdMapping::kDcInsert);
    WzDbObjectPtr pSource = x.openOrThrow();
    WzDbObjectPtr pClone = pSource->wblockClone(mapping, nullptr, true);
    ASSERT_EQ(pClone.get(), pSource.get());
    const WzDbObjectId moved = pairOf(mapping, x).m_value;
    EXPECT_EQ(pClone->objectId(), moved);
    EXPECT_EQ(moved.database(), pDest.get());
    EXPECT_EQ(pClone->database(), pDest.get());
    pClone = nullptr;
    pSource = nullptr;
    EXPECT_TRUE(x.isErased());
    EXPECT_EQ(textOf(moved), "moved");
}

TEST_F(ObjectCloneTest, CloneWithoutDestinationOrOpenObjectIsRefused)
{
    WzDbIdMappingImpl noDatabase;
    WzSmartPtr<WzDbXrecord> pLoose = WzDbXrecord::createObject();
    EXPECT_EQ(thrownCode([&] { pLoose->deepClone(noDatabase, nullptr, true); }), eNoDatabase);
    EXPECT_EQ(noDatabase.size(), 0u);
}
} // namespace object_clone_test
