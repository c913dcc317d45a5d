// The scene and view-style placeholders filed whole, met by the other ways a
// drawing gets them: read from ASCII and binary DXF and from older DWG
// releases, erased, given an extension dictionary and reactors, paged out
// in the middle of an undo group, and copied.

#include "RecoverOutcome.h"
#include "WholeStateFixture.h"

#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbPlaceholders.h"

namespace whole_state_undo
{
namespace
{
const WholeStateTest::Kind kReadKinds[] = {
    {"section manager from ASCII DXF", "2018/LiveSection1.dxf", "AcDbSectionManager", true},
    {"section settings from ASCII DXF", "2018/LiveSection1.dxf", "AcDbSectionSettings", true},
    {"rapid render settings from ASCII DXF", "2013/gh109_1.dxf", "AcDbRapidRTRenderSettings", true},
    {"detail view style from binary DXF", "example_2018.dxfb", "AcDbDetailViewStyle", true},
    {"section view style from binary DXF", "example_2000.dxfb", "AcDbSectionViewStyle", true},
    {"detail view style from release 2000 DWG", "example_2000.dwg", "AcDbDetailViewStyle", true},
    {"section view style from release 2004 DWG", "example_2004.dwg", "AcDbSectionViewStyle", true},
    {"section view style from release 2007 DWG", "example_2007.dwg", "AcDbSectionViewStyle", true},
    {"detail view style from release 2010 DWG", "example_2010.dwg", "AcDbDetailViewStyle", true},
    {"detail view style from release 14 DWG", "example_r14.dwg", "AcDbDetailViewStyle", true},
};

// The drawing and class the lifecycle tests below work on: the section
// settings, a placeholder until the class was built and now an object of its
// own class, which must come through the same paths whole.
constexpr const char* kLifeDrawing = "2018/LiveSection1.dxf";
constexpr const char* kLifeClass = "AcDbSectionSettings";

// Whether the object is one of the life class.
bool isOfLifeClass(const WzRxObject* p)
{
    return p && wztest::narrow(p->dynamicClass()->className()) == kLifeClass;
}

WzResBufPtr appData(const char* text)
{
    WzResBufPtr pApp = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
    pApp->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(text, kCodePageUtf8)).get());
    return pApp;
}
} // namespace

class WholeStateScenePlaceholderPathsTest : public WholeStateTest
{
protected:
    WzDbObjectId lifeObject()
    {
        WzDbDatabase* pDb = drawing(kLifeDrawing);
        if (!pDb) return WzDbObjectId();
        const std::vector<WzDbObjectId> ids = objectsOf(pDb, {"", kLifeDrawing, kLifeClass, true});
        return ids.empty() ? WzDbObjectId() : ids[0];
    }
};

TEST_F(WholeStateScenePlaceholderPathsTest, ReadFromEveryFormatUndoAbortAndPageWhole)
{
    undoAndRedoRestoreEveryField(kReadKinds);
    abortedTransactionRestoresEveryField(kReadKinds);
    pagedOutObjectsComeBackWhole(kReadKinds);
}

// Erasing is undone and redone, and an erased placeholder pages out and
// back in still erased.
TEST_F(WholeStateScenePlaceholderPathsTest, ErasedObjectUndoesRedoesAndPages)
{
    WzDbDatabase* pDb = drawing(kLifeDrawing);
    const WzDbObjectId id = lifeObject();
    ASSERT_FALSE(id.isNull());
    const std::string before = settledStateOf(pDb, id);

    pDb->startUndoRecord();
    ASSERT_EQ(id.openOrThrow(WzDb::kForWrite)->erase(), eOk);
    EXPECT_TRUE(id.isErased());
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_FALSE(id.isErased());
    EXPECT_EQ(stateOf(pDb, id), before);
    EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
    EXPECT_TRUE(id.isErased());

    const std::string erased = stateOf(pDb, id);
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(id);
    EXPECT_EQ(id.stub()->realObject(), nullptr);
    EXPECT_EQ(stateOf(pDb, id), erased);
    EXPECT_TRUE(id.isErased());
    EXPECT_TRUE(isOfLifeClass(id.openOrThrow(WzDb::kForRead, true).get()));

    // Undoing the erase after the page-out brings the object back too.
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_FALSE(id.isErased());
    EXPECT_EQ(stateOf(pDb, id), before);
}

// A change recorded before the object paged out is undone on the paged-in
// object, and redone.
TEST_F(WholeStateScenePlaceholderPathsTest, UndoAfterPageOutRestoresTheRecordedState)
{
    WzDbDatabase* pDb = drawing(kLifeDrawing);
    const WzDbObjectId id = lifeObject();
    ASSERT_FALSE(id.isNull());
    const std::string before = settledStateOf(pDb, id);

    pDb->startUndoRecord();
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        p->setXData(appData("before page-out").get());
        p->addPersistentReactor(pDb->namedObjectsDictionaryId());
    }
    const std::string changed = stateOf(pDb, id);
    ASSERT_NE(changed, before);
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(id);
    ASSERT_EQ(id.stub()->realObject(), nullptr);

    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(stateOf(pDb, id), before);
    pPager->pageOut(id);
    EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
    EXPECT_EQ(stateOf(pDb, id), changed);
}

// An extension dictionary made and a reactor added inside an undo group are
// taken away by undo and given back by redo; an abort takes them away too.
TEST_F(WholeStateScenePlaceholderPathsTest, ExtensionDictionaryAndReactorsComeAndGo)
{
    WzDbDatabase* pDb = drawing(kLifeDrawing);
    const WzDbObjectId id = lifeObject();
    ASSERT_FALSE(id.isNull());
    ASSERT_TRUE(id.openOrThrow(WzDb::kForRead)->extensionDictionary().isNull());
    const std::string before = settledStateOf(pDb, id);

    pDb->startUndoRecord();
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        p->ensureExtensionDictionary();
        p->addPersistentReactor(pDb->namedObjectsDictionaryId());
    }
    const WzDbObjectId dictId = id.openOrThrow(WzDb::kForRead)->extensionDictionary();
    ASSERT_FALSE(dictId.isNull());
    const std::string changed = stateOf(pDb, id);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(stateOf(pDb, id), before);
    // The base keeps the id of the dictionary undo erased (as for every
    // class): an erased extension dictionary is filed as none.
    const WzDbObjectId undone = id.openOrThrow(WzDb::kForRead)->extensionDictionary();
    EXPECT_TRUE(undone.isNull() || undone.isErased());
    EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
    EXPECT_EQ(stateOf(pDb, id), changed);
    EXPECT_EQ(id.openOrThrow(WzDb::kForRead)->extensionDictionary(), dictId);
    EXPECT_FALSE(dictId.isErased());

    pDb->startTransaction();
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        p->removePersistentReactor(pDb->namedObjectsDictionaryId());
        p->setXData(appData("in transaction").get());
    }
    EXPECT_NE(stateOf(pDb, id), changed);
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(stateOf(pDb, id), changed);
}

// A new placeholder added in an undo group or a transaction goes with undo
// and abort and comes back with redo; one naming itself as its reactor pages
// and undoes like any other.
TEST_F(WholeStateScenePlaceholderPathsTest, AddedAndSelfReferringObjectsUndoAbortAndPage)
{
    WzDbDatabase* pDb = drawing(kLifeDrawing);
    ASSERT_TRUE(pDb);
    WzRxClass* pClass = wzDbClassDesc(WzDbClass::AcDbSolidBackground);
    ASSERT_TRUE(pClass);
    auto add = [&](const char* key) {
        WzDbObjectPtr pRoot = pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite);
        const WzRxObjectPtr pNew = pClass->createObject();
        auto* pObject = dynamic_cast<WzDbObject*>(pNew.get());
        if (!pObject) return WzDbObjectId();
        return static_cast<WzDbDictionary*>(pRoot.get())->setAt(WzString(key, kCodePageUtf8), pObject);
    };

    pDb->startUndoRecord();
    const WzDbObjectId added = add("WZ_ADDED_BACKGROUND");
    ASSERT_FALSE(added.isNull());
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_TRUE(added.isErased());
    EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
    EXPECT_FALSE(added.isErased());

    pDb->startTransaction();
    const WzDbObjectId inTransaction = add("WZ_ABORTED_BACKGROUND");
    ASSERT_FALSE(inTransaction.isNull());
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_TRUE(inTransaction.isErased());

    const std::string before = settledStateOf(pDb, added);
    pDb->startUndoRecord();
    {
        WzDbObjectPtr p = added.openOrThrow(WzDb::kForWrite);
        p->addPersistentReactor(added);
        p->setXData(appData("self").get());
    }
    const std::string changed = stateOf(pDb, added);
    ASSERT_NE(changed, before);
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(added);
    EXPECT_EQ(added.stub()->realObject(), nullptr);
    EXPECT_EQ(stateOf(pDb, added), changed);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(stateOf(pDb, added), before);
}

// A copy is an object of the same class, filed whole, holding what the
// original holds.
TEST_F(WholeStateScenePlaceholderPathsTest, CopyIsAPlaceholderOfTheSameClassFiledWhole)
{
    const WzDbObjectId id = lifeObject();
    ASSERT_FALSE(id.isNull());
    WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
    p->setXData(appData("copied").get());
    const WzRxObjectPtr pCopied = p->cloneObject();
    const auto* pCopy = dynamic_cast<const WzDbObject*>(pCopied.get());
    EXPECT_TRUE(isOfLifeClass(pCopy));
    ASSERT_TRUE(pCopy);
    EXPECT_EQ(pCopy->dynamicClass(), p->dynamicClass());
    EXPECT_TRUE(pCopy->filesWholeState());
    WzResBufPtr pXData = pCopy->xData(WzString(u"ACAD"));
    ASSERT_TRUE(pXData && pXData->next());
    EXPECT_EQ(wztest::narrow(pXData->next()->stringValue()), "copied");
}

// A deep clone in the drawing and a wblock clone into a new one are objects
// of the class filed whole; undo in the drawing takes the deep
// clone's change back.
TEST_F(WholeStateScenePlaceholderPathsTest, ClonesArePlaceholdersFiledWhole)
{
    WzDbDatabase* pDb = drawing(kLifeDrawing);
    const WzDbObjectId id = lifeObject();
    ASSERT_FALSE(id.isNull());
    WzDbObjectPtr pSource = id.openOrThrow(WzDb::kForWrite);
    pSource->setXData(appData("cloned").get());
    WzDbObjectPtr pOwner = pSource->ownerId().openOrThrow(WzDb::kForWrite);
    WzDbObjectId cloneId;
    {
        WzDbIdMappingImpl mapping;
        mapping.setSourceDatabase(pDb);
        mapping.setCloneContext(WzDbIdMapping::kDcCopy);
        WzDbObjectPtr pClone = pSource->deepClone(mapping, pOwner.get(), true);
        ASSERT_TRUE(pClone);
        WzStaticRxObject<WzDbXlateFilerImpl> xlate;
        xlate.translateAll(mapping);
        EXPECT_TRUE(isOfLifeClass(pClone.get()));
        EXPECT_EQ(pClone->dynamicClass(), pSource->dynamicClass());
        EXPECT_TRUE(pClone->filesWholeState());
        cloneId = pClone->objectId();
    }
    pOwner = WzDbObjectPtr();
    pSource = WzDbObjectPtr();
    ASSERT_FALSE(cloneId.isNull());
    const std::string before = settledStateOf(pDb, cloneId);
    pDb->startUndoRecord();
    cloneId.openOrThrow(WzDb::kForWrite)->setXData(appData("clone changed").get());
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(stateOf(pDb, cloneId), before);

    WzDbDatabasePtr pDest = newDrawing();
    WzDbIdMappingImpl mapping;
    mapping.setSourceDatabase(pDb);
    mapping.setDestinationDatabase(pDest.get());
    mapping.setCloneContext(WzDbIdMapping::kDcWblock);
    mapping.assign(WzDbIdPair{pDb->objectId(), pDest->objectId(), false, false, false});
    WzDbObjectPtr pClone = id.openOrThrow(WzDb::kForRead)->wblockClone(mapping, nullptr, true);
    ASSERT_TRUE(pClone);
    WzStaticRxObject<WzDbXlateFilerImpl> xlate;
    xlate.translateAll(mapping);
    EXPECT_TRUE(isOfLifeClass(pClone.get()));
    EXPECT_EQ(pClone->dynamicClass(), id.openOrThrow(WzDb::kForRead)->dynamicClass());
    EXPECT_TRUE(pClone->filesWholeState());
    EXPECT_EQ(pClone->database(), pDest.get());
}

// Recovered drawings, DWG and DXF, give placeholders that undo, abort and
// page whole.
TEST_F(WholeStateScenePlaceholderPathsTest, RecoveredObjectsUndoAbortAndPageWhole)
{
    static const Kind kRecovered[] = {
        {"section view style recovered from DWG", "(recovered) 2013/gh44-error.dwg", "AcDbSectionViewStyle", true},
        {"detail view style recovered from DWG", "(recovered) 2013/gh44-error.dwg", "AcDbDetailViewStyle", true},
        {"section manager recovered from DXF", "(recovered) 2018/LiveSection1.dxf", "AcDbSectionManager", true},
    };
    for (const char* name : {"2013/gh44-error.dwg", "2018/LiveSection1.dxf"})
    {
        SCOPED_TRACE(name);
        wztest::RecoverOutcome out =
            wztest::recoverDrawing(m_services, wztest::fileBytes(testdata() + "/drawings/" + name));
        ASSERT_EQ(out.error, eOk);
        ASSERT_TRUE(out.db);
        out.db->suspendUndoRecording(false);
        m_drawings[std::string("(recovered) ") + name] = out.db;
    }
    undoAndRedoRestoreEveryField(kRecovered);
    abortedTransactionRestoresEveryField(kRecovered);
    pagedOutObjectsComeBackWhole(kRecovered);
}

// An object whose extension dictionary was erased keeps the dictionary's id
// through its page and undo records, so undoing the erase finds the object
// pointing at its dictionary again.
TEST_F(WholeStateScenePlaceholderPathsTest, ErasedExtensionDictionaryStaysLinkedThroughPageAndUndo)
{
    WzDbDatabase* pDb = drawing(kLifeDrawing);
    const WzDbObjectId id = lifeObject();
    ASSERT_FALSE(id.isNull());
    id.openOrThrow(WzDb::kForWrite)->ensureExtensionDictionary();
    const WzDbObjectId dictId = id.openOrThrow(WzDb::kForRead)->extensionDictionary();
    ASSERT_FALSE(dictId.isNull());
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);

    for (const bool changeAfterErase : {false, true})
    {
        SCOPED_TRACE(changeAfterErase ? "object changed after the erase" : "object paged out after the erase");
        pDb->startUndoRecord();
        ASSERT_EQ(dictId.openOrThrow(WzDb::kForWrite)->erase(), eOk);
        // Changed after the erase: its undo record is written with the
        // dictionary erased.
        if (changeAfterErase) id.openOrThrow(WzDb::kForWrite)->setXData(appData("after erase").get());
        pPager->pageOut(id);
        ASSERT_EQ(id.stub()->realObject(), nullptr);
        EXPECT_TRUE(id.openOrThrow(WzDb::kForRead)->filesWholeState());
        pPager->pageOut(id);
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_FALSE(dictId.isErased());
        EXPECT_EQ(id.openOrThrow(WzDb::kForRead)->extensionDictionary(), dictId);
    }
}
} // namespace whole_state_undo
