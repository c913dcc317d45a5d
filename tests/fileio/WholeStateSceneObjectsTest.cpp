// Undo, an aborted transaction and paging bring the scene objects (the
// backgrounds, render settings, entries, environment and global, the section
// manager and settings, the section and detail view styles and the camera
// paths) back whole. A drawing's object of a class not built yet is a
// placeholder holding the object base's data (owner, reactors, extension
// dictionary, extended data), all of which its records carry.
// Classes no shared drawing holds are made in a new drawing, two objects of
// each with different owners, reactors and extended data.

#include "WholeStateFixture.h"

#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbPlaceholders.h"

namespace whole_state_undo
{
namespace
{
// The name under which the made drawing is kept with the read ones.
constexpr const char* kSceneMade = "(made)";

// The classes no shared drawing holds.
const WzDbClass::Id kSceneMadeClasses[] = {
    WzDbClass::AcDbSolidBackground,   WzDbClass::AcDbGradientBackground, WzDbClass::AcDbGroundPlaneBackground,
    WzDbClass::AcDbIBLBackground,     WzDbClass::AcDbImageBackground,    WzDbClass::AcDbSkyBackground,
    WzDbClass::AcDbRenderSettings,    WzDbClass::AcDbRenderEnvironment,  WzDbClass::AcDbCurvePath,
    WzDbClass::AcDbPointPath,         WzDbClass::AcDbMotionPath,
};

// The classes among them that are built: their objects are their own
// classes, not placeholders.
bool sceneClassIsBuilt(const std::string& className)
{
    return (className.size() > 10 && className.compare(className.size() - 10, 10, "Background") == 0) ||
           className == "AcDbDetailViewStyle" || className == "AcDbSectionViewStyle" || className == "AcDbGeoData" ||
           className == "AcDbRenderSettings" || className == "AcDbMentalRayRenderSettings" ||
           className == "AcDbRapidRTRenderSettings" || className == "AcDbRenderEnvironment" ||
           className == "AcDbRenderGlobal" || className == "AcDbRenderEntry" || className == "AcDbCurvePath" ||
           className == "AcDbPointPath" || className == "AcDbMotionPath" || className == "AcDbSectionManager" ||
           className == "AcDbSectionSettings";
}
} // namespace

class WholeStateSceneObjectsTest : public WholeStateTest
{
protected:
    // A new drawing with two objects of each made class: the first in the
    // named-objects dictionary with extended data and an extension
    // dictionary, the second in a dictionary of its own with a persistent
    // reactor, so that reading one's record over the other changes every
    // part of the base.
    WzDbDatabase* madeDrawing()
    {
        WzDbDatabasePtr& pDb = m_drawings[kSceneMade];
        if (pDb) return pDb.get();
        pDb = newDrawing();
        pDb->suspendUndoRecording(false);
        WzDbObjectPtr pRoot = pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite);
        auto* pNamed = dynamic_cast<WzDbDictionary*>(pRoot.get());
        EXPECT_TRUE(pNamed);
        if (!pNamed) return nullptr;
        WzDbObjectId ownId;
        {
            const WzDbDictionaryPtr pOwn = WzDbDictionary::createObject();
            ownId = pNamed->setAt(WzString(u"WZ_SCENE_OBJECTS"), pOwn.get());
        }
        int n = 0;
        for (const WzDbClass::Id row : kSceneMadeClasses)
        {
            WzRxClass* pClass = wzDbClassDesc(row);
            EXPECT_TRUE(pClass);
            if (!pClass) continue;
            EXPECT_NE(wzDbClassIsPlaceholder(row), sceneClassIsBuilt(wztest::narrow(pClass->className())));
            for (int k = 0; k < 2; ++k, ++n)
            {
                WzRxObjectPtr pNew = pClass->createObject();
                auto* pObject = dynamic_cast<WzDbObject*>(pNew.get());
                EXPECT_TRUE(pObject);
                if (!pObject) continue;
                const std::string name = "OBJECT" + std::to_string(n);
                const WzString key(name.c_str(), kCodePageUtf8);
                if (k == 0)
                {
                    pNamed->setAt(key, pObject);
                    WzResBufPtr pApp = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
                    pApp->setNextBuffer(WzResBuf::newStringBuffer(1000, key).get());
                    pObject->setXData(pApp.get());
                    pObject->ensureExtensionDictionary();
                }
                else
                {
                    WzDbObjectPtr pList = ownId.openOrThrow(WzDb::kForWrite);
                    static_cast<WzDbDictionary*>(pList.get())->setAt(key, pObject);
                    pObject->addPersistentReactor(ownId);
                }
            }
        }
        return pDb.get();
    }
};

namespace
{
const WholeStateTest::Kind kSceneKinds[] = {
    {"mental ray render settings", "2007/ATMOS-DC22S.dwg", "AcDbMentalRayRenderSettings", true},
    {"a render entry", "2007/ATMOS-DC22S.dwg", "AcDbRenderEntry", true},
    {"the render global", "2007/ATMOS-DC22S.dwg", "AcDbRenderGlobal", true},
    {"rapid render settings", "2013/gh109_1.dwg", "AcDbRapidRTRenderSettings", true},
    {"a section view style", "2013/gh44-error.dwg", "AcDbSectionViewStyle", true},
    {"a detail view style", "2013/gh44-error.dwg", "AcDbDetailViewStyle", true},
    {"the geographic data", "2010/gh209_1.dwg", "AcDbGeoData", true},
    {"the section manager", "2018/LiveSection1.dwg", "AcDbSectionManager", true},
    {"section settings", "2018/LiveSection1.dwg", "AcDbSectionSettings", true},
    {"a solid background", kSceneMade, "AcDbSolidBackground", true},
    {"a gradient background", kSceneMade, "AcDbGradientBackground", true},
    {"a ground plane background", kSceneMade, "AcDbGroundPlaneBackground", true},
    {"an image based lighting background", kSceneMade, "AcDbIBLBackground", true},
    {"an image background", kSceneMade, "AcDbImageBackground", true},
    {"a sky background", kSceneMade, "AcDbSkyBackground", true},
    {"render settings", kSceneMade, "AcDbRenderSettings", true},
    {"a render environment", kSceneMade, "AcDbRenderEnvironment", true},
    {"a curve path", kSceneMade, "AcDbCurvePath", true},
    {"a point path", kSceneMade, "AcDbPointPath", true},
    {"a motion path", kSceneMade, "AcDbMotionPath", true},
};
} // namespace

TEST_F(WholeStateSceneObjectsTest, UndoAndRedoRestoreEveryField)
{
    ASSERT_TRUE(madeDrawing());
    undoAndRedoRestoreEveryField(kSceneKinds);
}

TEST_F(WholeStateSceneObjectsTest, AbortedTransactionRestoresEveryField)
{
    ASSERT_TRUE(madeDrawing());
    abortedTransactionRestoresEveryField(kSceneKinds);
}

TEST_F(WholeStateSceneObjectsTest, PagedOutObjectsComeBackWhole)
{
    ASSERT_TRUE(madeDrawing());
    pagedOutObjectsComeBackWhole(kSceneKinds);
    // A paged-in object is again an object of its own class (a placeholder
    // of it while the class is not built), answering its class's query.
    for (const Kind& kind : kSceneKinds)
    {
        SCOPED_TRACE(kind.what);
        const std::vector<WzDbObjectId> ids = objectsOf(drawing(kind.drawing), kind);
        ASSERT_FALSE(ids.empty());
        WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForRead);
        EXPECT_NE(dynamic_cast<WzDbPlaceholderObject*>(p.get()) != nullptr, sceneClassIsBuilt(kind.className));
        EXPECT_EQ(wztest::narrow(p->dynamicClass()->className()), kind.className);
        WzRxObject* pAsOwn = p->queryProtocol(p->dynamicClass());
        EXPECT_EQ(pAsOwn, p.get());
        if (pAsOwn) pAsOwn->releaseReference();
    }
}

// Every object of the classes in the drawings holding them, and the made
// ones: written to its undo and to its page record, then changed (objects of
// one dictionary often file the same base, so each gets extended data and a
// reactor of its own rather than another's state), it reads back as it was,
// in the copy, undo and page filers' bytes alike.
TEST_F(WholeStateSceneObjectsTest, EveryObjectComesBackFromItsUndoAndPageRecords)
{
    ASSERT_TRUE(madeDrawing());
    std::map<std::string, int> restored;
    for (const char* name : {"2007/ATMOS-DC22S.dwg", "2010/gh209_1.dwg", "2013/gh109_1.dwg", "2013/gh44-error.dwg",
                             "2018/LiveSection1.dwg", kSceneMade})
    {
        SCOPED_TRACE(name);
        WzDbDatabase* pDb = drawing(name);
        ASSERT_TRUE(pDb);
        const auto objects = objectsByHandle(pDb, [](const WzDbObject* p) {
            const std::string className = wztest::narrow(p->dynamicClass()->className());
            return std::any_of(std::begin(kSceneKinds), std::end(kSceneKinds),
                               [&](const Kind& kind) { return className == kind.className; });
        });
        for (const auto& [handle, pRead] : objects)
        {
            const std::string className = wztest::narrow(pRead->dynamicClass()->className());
            SCOPED_TRACE(className + " " + std::to_string(handle));
            const WzDbObjectId id = pRead->objectId();
            WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
            ASSERT_TRUE(p->filesWholeState());
            const std::string before = inMemoryState(pDb, p.get());
            for (const bool paged : {false, true})
            {
                const WzSmartPtr<WzDbUndoFiler> pUndo = WzDbUndoFiler::createObject(pDb);
                WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> page(nullptr, pDb);
                WzDbDwgFiler* pRecord = paged ? static_cast<WzDbDwgFiler*>(&page) : pUndo.get();
                p->writeDwg(pRecord);
                WzResBufPtr pApp = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
                pApp->setNextBuffer(WzResBuf::newInt32Buffer(1071, std::int32_t(handle)).get());
                p->setXData(pApp.get());
                p->addPersistentReactor(pDb->namedObjectsDictionaryId());
                ASSERT_NE(inMemoryState(pDb, p.get()), before);
                pRecord->seek(0, 0);
                ASSERT_EQ(p->readDwg(pRecord), eOk);
                EXPECT_EQ(inMemoryState(pDb, p.get()), before) << (paged ? "paged" : "undone");
            }
            ++restored[className];
        }
    }
    for (const Kind& kind : kSceneKinds) EXPECT_GE(restored[kind.className], 1) << kind.className;
}

// A new object of each class, made by its row's creation function as a
// page-in makes one, is an object of that class (a placeholder while the
// class is not built) filed whole.
TEST_F(WholeStateSceneObjectsTest, NewObjectsOfEachClassAreFiledWhole)
{
    for (const Kind& kind : kSceneKinds)
    {
        SCOPED_TRACE(kind.className);
        WzRxClass* pClass = nullptr;
        for (unsigned row = 0; row < WzDbClass::kCount && !pClass; ++row)
        {
            WzRxClass* p = wzDbClassDesc(WzDbClass::Id(row));
            if (p && wztest::narrow(p->className()) == kind.className)
            {
                EXPECT_NE(wzDbClassIsPlaceholder(WzDbClass::Id(row)), sceneClassIsBuilt(kind.className));
                pClass = p;
            }
        }
        ASSERT_TRUE(pClass);
        const WzRxObjectPtr pNew = pClass->createObject();
        const auto* pObject = dynamic_cast<const WzDbObject*>(pNew.get());
        ASSERT_TRUE(pObject);
        EXPECT_NE(dynamic_cast<const WzDbPlaceholderObject*>(pObject) != nullptr, sceneClassIsBuilt(kind.className));
        EXPECT_EQ(pObject->dynamicClass(), pClass);
        EXPECT_TRUE(pObject->filesWholeState());
    }
}
} // namespace whole_state_undo
