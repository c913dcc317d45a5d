// Legacy render scenes and the module: render settings are no scenes, a
// record cut short keeps what was read, the list flag decides whether
// lights follow, and the module registers its classes once.

#include "AveFixture.h"

#include "database/scene/ave/WzAveLight.h"
#include "database/scene/ave/WzAveScene.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "support/WzTestSupport.h"

namespace ave_test
{
// Scene records are put together item by item and hung on references to the block AVE_RENDER, then
// read one at a time with readAveScene or gathered through the module. The helpers supply what a
// record points to: a view in the view table and the common opening items, to which a test adds
// its light list. As no writer takes part, a record can stop anywhere or repeat a name. The last
// test unloads and reloads the module that the fixture has loaded, so it must leave it loaded.
class AveSceneTest : public AveFixture
{
protected:
    WzDbObjectId namedView(const char16_t* name)
    {
        const auto pView =
            checkedCast<WzDbViewTableRecord>(wzDbClassDesc(WzDbClass::AcDbViewTableRecord)->createObject().get());
        pView->setName(WzString(name));
        const WzDbObjectPtr pTable = m_pDb->viewTableId().open(WzDb::kForWrite);
        return checkedCast<WzDbSymbolTable>(pTable.get())->add(pView.get());
    }
    static std::vector<AveItem> sceneHead(const char16_t* name, const char16_t* view)
    {
        return {aveText(1001, u"AVE_RENDER"), aveText(1002, u"{"), aveInt(1070, 1), aveText(1000, name),
                aveText(1000, view), aveText(1002, u"}")};
    }
    // The first list is taken by value, so the caller's items stay as they are and the extended
    // copy is returned.
    static std::vector<AveItem> plus(std::vector<AveItem> items, const std::vector<AveItem>& more)
    {
        items.insert(items.end(), more.begin(), more.end());
        return items;
    }
};

TEST_F(AveSceneTest, RecordsReadAsScenes)
{
    const WzDbObjectId view = namedView(u"Front");
    // These references carry no record; they serve as targets for the handles. A record names its
    // lights by handle, while the reader must give back their object ids.
    const WzDbObjectId a = reference(u"overhead", WzGePoint3d(), nullptr);
    const WzDbObjectId b = reference(u"direct", WzGePoint3d(), nullptr);
    const std::uint64_t ha = a.handleRef().value(), hb = b.handleRef().value();
    struct Case
    {
        const char* what;
        std::vector<AveItem> record;
        const char* name;
        bool hasView;
        std::vector<WzDbObjectId> lights;
    };
    // The item after the head is the list flag. With 0, handles are read until an item of another
    // kind or the end of the chain; with 1 or 2 no light is taken, even if a handle follows. A
    // view is found without regard to case, "front" for "Front", and one not in the table gives a
    // null id. Setting names do depend on case: "pref" is a scene, "Pref" is not.
    const Case cases[] = {
        {"lights listed", plus(sceneHead(u"Dusk", u"front"), {aveInt(1070, 0), aveHandle(ha), aveHandle(hb),
                                                               aveText(1002, u"}"), aveText(1002, u"}")}),
         "Dusk", true, {a, b}},
        {"closing item of any code", plus(sceneHead(u"Dusk", u"Front"), {aveInt(1070, 0), aveHandle(ha),
                                                                        aveReal(1040, 1.0), aveText(1002, u"}")}),
         "Dusk", true, {a}},
        {"list flag set", plus(sceneHead(u"Noon", u""), {aveInt(1070, 1), aveText(1002, u"}"), aveText(1002, u"}")}),
         "Noon", false, {}},
        {"flag set, handles ignored", plus(sceneHead(u"Noon", u""), {aveInt(1070, 2), aveHandle(ha)}), "Noon", false, {}},
        {"ends after the name", {aveText(1001, u"AVE_RENDER"), aveText(1002, u"{"), aveInt(1070, 1),
                                 aveText(1000, u"Bare")}, "Bare", false, {}},
        {"view of no record", sceneHead(u"Lost", u"Nowhere"), "Lost", false, {}},
        {"chain ends in the list", plus(sceneHead(u"Cut", u""), {aveInt(1070, 0), aveHandle(hb)}), "Cut", false, {b}},
        {"render setting in another case", sceneHead(u"pref", u""), "pref", false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzAveScenePtr p = readAveScene(reference(u"AVE_RENDER", WzGePoint3d(), aveChain(c.record)));
        ASSERT_TRUE(p);
        EXPECT_EQ(wztest::narrow(p->m_name), c.name);
        EXPECT_EQ(p->m_viewId, c.hasView ? view : WzDbObjectId::kNull);
        // Copied into a std::vector to compare with the expected list, so the order of the lights
        // counts as well as their number.
        EXPECT_EQ(std::vector<WzDbObjectId>(p->m_lightIds.begin(), p->m_lightIds.end()), c.lights);
    }
}

TEST_F(AveSceneTest, OnlyNamedScenesAreCollected)
{
    const WzDbObjectId first = reference(u"AVE_RENDER", WzGePoint3d(), aveChain(sceneHead(u"One", u"")));
    for (const char16_t* setting : {u"Pref", u"Full Opt", u"Quick Opt", u"Scanl Opt", u"Raytr Opt", u"RFile Opt",
                                    u"Fog Opt", u"BG Opt"})
    {
        const WzDbObjectId id = reference(u"AVE_RENDER", WzGePoint3d(), aveChain(sceneHead(setting, u"")));
        // The record is well formed, so the name alone keeps it from being a scene. Reading just
        // the name must give the same verdict, as an empty text.
        EXPECT_FALSE(readAveScene(id));
        EXPECT_TRUE(readAveSceneName(id).isEmpty());
    }
    // No record, an empty name, a record without a name, and a scene
    // record on a light block.
    reference(u"AVE_RENDER", WzGePoint3d(), nullptr);
    reference(u"AVE_RENDER", WzGePoint3d(), aveChain(sceneHead(u"", u"")));
    reference(u"AVE_RENDER", WzGePoint3d(), aveChain({aveText(1001, u"AVE_RENDER"), aveText(1002, u"{")}));
    reference(u"overhead", WzGePoint3d(), aveChain(sceneHead(u"Elsewhere", u"")));
    const WzDbObjectId last = reference(u"AVE_RENDER", WzGePoint3d(), aveChain(sceneHead(u"Two", u"")));
    // The list starts with an unrelated scene in it. Two entries at the end, the first of them
    // "One", show that collecting replaces the content instead of adding to it.
    std::vector<WzRxObjectPtr> scenes{WzRxObjectPtr(WzAveScene::createObject())};
    m_pModule->collectAveScenes(m_pDb.get(), scenes);
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(checkedCast<WzAveScene>(scenes[0].get())->m_sourceId, first);
    EXPECT_EQ(checkedCast<WzAveScene>(scenes[1].get())->m_sourceId, last);
    // The scene references are not lights, nor the other way round.
    std::vector<WzRxObjectPtr> lights;
    m_pModule->legacyLights(m_pDb.get(), lights);
    // The one light is the reference to "overhead" made above: the scene record it carries neither
    // makes it a scene nor stops it from being a light.
    EXPECT_EQ(lights.size(), 1u);
}

TEST_F(AveSceneTest, TheModuleRegistersItsClassesOnce)
{
    // Loaded by the fixture: the classes are there, under their parents.
    ASSERT_NE(WzAveLight::desc(), nullptr);
    ASSERT_NE(WzAveScene::desc(), nullptr);
    // Checked before the module is unloaded, because desc() is null from then on.
    EXPECT_EQ(wztest::narrow(WzAveLight::desc()->parentClass()->className()), "WzGsLight");
    // The fixture has already initialised the module, so a second call must be refused.
    EXPECT_EQ(wztest::thrownCode([&] { m_pModule->initApp(); }), eExtendedError);
    m_pModule->uninitApp();
    EXPECT_EQ(WzAveLight::desc(), nullptr);
    EXPECT_EQ(wztest::thrownCode([] { WzAveLight::createObject(); }), eNotInitializedYet);
    EXPECT_EQ(wztest::thrownCode([] { WzAveScene::createObject(); }), eNotInitializedYet);
    EXPECT_EQ(wztest::thrownCode([&] { m_pModule->uninitApp(); }), eNotInitializedYet);
    // Loads the classes again after the unload, which shows that the module can go round more than
    // once and restores the state the fixture set up.
    m_pModule->initApp();
    EXPECT_TRUE(WzAveLight::createObject());
}
} // namespace ave_test
