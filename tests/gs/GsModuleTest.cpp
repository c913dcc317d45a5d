// The device module base and the graphics system module: factories, module
// reactors, and the graphics system module kept loaded while any device
// module uses it.

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "graphics/gs/module/WzGsModuleObject.h"
#include "graphics/gs/properties/WzGsBackgroundProperties.h"
#include "graphics/gs/properties/WzGiRenderTraitsImpl.h"
#include "runtime/objects/WzRxDictionary.h"
#include "gs/support/GsFixture.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "support/WzTestSupport.h"

using namespace gstest;

namespace
{
class NoteReactor : public WzGsModuleReactor
{
public:
    void onViewCreated(WzGsView* pView) override
    {
        notes.push_back(name + " created");
        if (pRemove) pModule->removeReactor(pRemove);
        (void)pView;
    }
    void onViewDestroying(WzGsView*) override { notes.push_back(name + " destroying"); }
    void onModuleUnloading(WzGsModule*) override { notes.push_back(name + " unloading"); }

    std::string name;
    std::vector<std::string>& notes;
    WzGsBaseModule* pModule = nullptr;
    WzGsModuleReactor* pRemove = nullptr;
    explicit NoteReactor(std::vector<std::string>& n) : notes(n) {}
};

WzSmartPtr<NoteReactor> makeReactor(const std::string& name, std::vector<std::string>& notes)
{
    WzSmartPtr<NoteReactor> r = WzRxObjectImpl<NoteReactor>::createObject(notes);
    r->name = name;
    return r;
}
}  // namespace

TEST_F(GsTest, DevicesAndViewsKnowTheirModule)
{
    EXPECT_EQ(device->module(), s_pModule);
    const auto v = newView("A");
    EXPECT_EQ(v->module(), s_pModule);
    EXPECT_EQ(v->device(), device.get());
    EXPECT_EQ(s_pModule->createBitmapDevice(), nullptr);
    // The classes are registered under their parents.
    ASSERT_NE(WzGsBaseVectorizeDevice::desc(), nullptr);
    EXPECT_EQ(WzGsBaseVectorizeDevice::desc()->parentClass(), WzGsDevice::desc());
    EXPECT_EQ(WzGsViewImpl::desc()->parentClass(), WzGsView::desc());
    EXPECT_EQ(WzGsBaseModule::desc()->parentClass(), WzGsModule::desc());
    // The module answers its own class with itself.
    const WzSmartPtr<WzGsBaseModule> asBase = checkedCast<WzGsBaseModule>(s_pModule);
    EXPECT_EQ(asBase.get(), static_cast<WzGsBaseModule*>(s_pModule));
}

TEST_F(GsTest, ModuleReactorsHearViewsComeAndGo)
{
    std::vector<std::string> notes;
    const auto a = makeReactor("a", notes);
    const auto b = makeReactor("b", notes);
    s_pModule->addReactor(a.get());
    s_pModule->addReactor(a.get());
    s_pModule->addReactor(b.get());
    EXPECT_EQ(s_pModule->numReactors(), 2u);
    s_pModule->removeReactor(makeReactor("stranger", notes).get());
    EXPECT_EQ(s_pModule->numReactors(), 2u);

    WzSmartPtr<GsRecordingView> v = newView("V");
    EXPECT_EQ(notes, (std::vector<std::string>{"a created", "b created"}));
    notes.clear();
    v = nullptr;
    EXPECT_EQ(notes, (std::vector<std::string>{"a destroying", "b destroying"}));

    // A reactor that removes a later one in its call: the later one is not called.
    notes.clear();
    a->pModule = s_pModule;
    a->pRemove = b.get();
    v = newView("W");
    EXPECT_EQ(notes, std::vector<std::string>{"a created"});
    EXPECT_EQ(s_pModule->numReactors(), 1u);
    s_pModule->removeReactor(a.get());
    EXPECT_EQ(s_pModule->numReactors(), 0u);
}

TEST(GsModuleLifetimeTest, TheGraphicsSystemModuleLivesWhileADeviceModuleUsesIt)
{
    static WzStaticRxObject<RxSystemServicesImpl> services;
    ASSERT_TRUE(rxInitialize(&services));
    EXPECT_EQ(gsModule(), nullptr);
    // Releasing before anything took the module is refused.
    EXPECT_EQ(wztest::thrownCode([] { releaseGsModule(); }), eNotInitializedYet);
    WzRxModule* first = getOrCreateModule(WzString(u"First.hvv"), &wzCreateStaticModule<GsRecordingModule>);
    WzRxModule* second = getOrCreateModule(WzString(u"Second.hvv"), &wzCreateStaticModule<GsRecordingModule>);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(gsModule(), nullptr);
    EXPECT_EQ(gsModule()->referenceCount(), 2u);
    EXPECT_NE(WzGsViewImpl::desc(), nullptr);
    std::vector<std::string> notes;
    const auto r = makeReactor("r", notes);
    dynamic_cast<GsRecordingModule*>(first)->addReactor(r.get());
    rxDynamicLinker()->unloadModule(WzString(u"First.hvv"));
    EXPECT_EQ(notes, std::vector<std::string>{"r unloading"});
    ASSERT_NE(gsModule(), nullptr);
    EXPECT_NE(WzGsViewImpl::desc(), nullptr);
    rxDynamicLinker()->unloadModule(WzString(u"Second.hvv"));
    EXPECT_EQ(gsModule(), nullptr);
    EXPECT_EQ(WzGsViewImpl::desc(), nullptr);
    rxUninitialize();
}

namespace
{
// Every class the graphics system module registers, by its registered name.
const char16_t* const kGsModuleClassNames[] = {
#define WZ_GS_CLASS(C, P, F) u"" #C,
#define WZ_GS_NAME(N, P) u"" #N,
#define WZ_GS_NAME_UNDER(N, P) u"" #N,
#include "graphics/gs/module/WzGsClasses.def"
#undef WZ_GS_NAME_UNDER
#undef WZ_GS_NAME
#undef WZ_GS_CLASS
};

// How many of the module's classes the class dictionary holds.
int registeredGsClassCount()
{
    int n = 0;
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    for (const char16_t* name : kGsModuleClassNames)
        if (pDict && dynamic_cast<WzRxClass*>(pDict->getAt(WzString(name)).get())) ++n;
    return n;
}
}  // namespace

// The shared empty recordings exist while the module runs; a restart hands
// out new ones, never one of the stopped module's.
TEST(GsModuleLifetimeTest, SharedEmptyRecordingsLiveWithTheModule)
{
    static WzStaticRxObject<RxSystemServicesImpl> services3;
    ASSERT_TRUE(rxInitialize(&services3));
    EXPECT_FALSE(WzGsEntityNode::sharedEmptyMetafile(0x2, nullptr));
    ASSERT_NE(acquireGsModule(), nullptr);
    const auto first = WzGsEntityNode::sharedEmptyMetafile(0x2, nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(WzGsEntityNode::sharedEmptyMetafile(0x2, nullptr).get(), first.get());
    const auto other = WzGsEntityNode::sharedEmptyMetafile(0x20004, nullptr);
    ASSERT_TRUE(other);
    EXPECT_NE(other.get(), first.get());
    releaseGsModule();
    ASSERT_EQ(gsModule(), nullptr);
    EXPECT_FALSE(WzGsEntityNode::sharedEmptyMetafile(0x2, nullptr));
    // Held recordings stay whole after the map is gone.
    EXPECT_EQ(first->aware, 0x2u);
    EXPECT_FALSE(first->hasGeometry());

    ASSERT_NE(acquireGsModule(), nullptr);
    const auto again = WzGsEntityNode::sharedEmptyMetafile(0x2, nullptr);
    ASSERT_TRUE(again);
    EXPECT_NE(again.get(), first.get());
    EXPECT_EQ(WzGsEntityNode::sharedEmptyMetafile(0x2, nullptr).get(), again.get());
    EXPECT_EQ(again->aware, 0x2u);
    releaseGsModule();
    rxUninitialize();
}

TEST(GsModuleLifetimeTest, TheLastReleaseUnregistersEveryClassEvenOneAlreadyGone)
{
    static WzStaticRxObject<RxSystemServicesImpl> services2;
    ASSERT_TRUE(rxInitialize(&services2));
    const int all = static_cast<int>(std::size(kGsModuleClassNames));
    EXPECT_EQ(registeredGsClassCount(), 0);
    // Two acquisitions register once; the first release keeps everything.
    ASSERT_NE(acquireGsModule(), nullptr);
    ASSERT_NE(acquireGsModule(), nullptr);
    EXPECT_EQ(registeredGsClassCount(), all);
    EXPECT_EQ(gsModule()->referenceCount(), 2u);
    releaseGsModule();
    EXPECT_EQ(registeredGsClassCount(), all);
    releaseGsModule();
    EXPECT_EQ(gsModule(), nullptr);
    EXPECT_EQ(registeredGsClassCount(), 0);

    // Acquiring again registers every name anew (no 313).
    EXPECT_EQ(wztest::thrownCode([] { ASSERT_NE(acquireGsModule(), nullptr); }), 0);
    EXPECT_EQ(registeredGsClassCount(), all);

    // A class removed before the module stops is skipped; the others go.
    WzGiSpotLightTraitsImpl::rxUninit();
    WzGsBaseModule::rxUninit();
    EXPECT_EQ(registeredGsClassCount(), all - 2);
    EXPECT_EQ(wztest::thrownCode([] { releaseGsModule(); }), 0);
    EXPECT_EQ(gsModule(), nullptr);
    EXPECT_EQ(registeredGsClassCount(), 0);
    EXPECT_EQ(WzGiPointLightTraitsImpl::desc(), nullptr);
    EXPECT_EQ(WzGsViewImpl::desc(), nullptr);

    // And the module starts again with every class.
    EXPECT_EQ(wztest::thrownCode([] { ASSERT_NE(acquireGsModule(), nullptr); }), 0);
    EXPECT_EQ(registeredGsClassCount(), all);
    EXPECT_NE(WzGiSpotLightTraitsImpl::desc(), nullptr);
    releaseGsModule();
    EXPECT_EQ(registeredGsClassCount(), 0);
    rxUninitialize();
}

namespace
{
// The whole class registry as text: every registered name with its
// parent's name and whether it can be created, in name order.
std::vector<std::string> classRegistry()
{
    std::vector<std::string> rows;
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    if (!pDict) return rows;
    const auto text = [](const WzString& s) {
        std::string out;
        for (const char16_t* q = s.chars(); q && *q; ++q) out += char(*q & 0x7F);
        return out;
    };
    for (WzRxDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
    {
        const auto* pClass = dynamic_cast<const WzRxClass*>(it->object().get());
        std::string row = text(it->key());
        if (pClass && pClass->parentClass()) row += " < " + text(pClass->parentClass()->className());
        if (pClass && pClass->constructorFunction()) row += " +";
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}
}  // namespace

// Start-up, shut-down and start-up again leave the registry as it was, also
// when a class went away before the shut-down, and the graphics interface
// module the start-up took is given back with it.
TEST(GsModuleLifetimeTest, StartingStoppingAndStartingAgainLeavesTheClassRegistryAsItWas)
{
    static WzStaticRxObject<RxSystemServicesImpl> services3;
    ASSERT_TRUE(rxInitialize(&services3));
    const std::vector<std::string> before = classRegistry();
    ASSERT_FALSE(before.empty());
    ASSERT_NE(acquireGsModule(), nullptr);
    const std::vector<std::string> running = classRegistry();
    EXPECT_GT(running.size(), before.size());
    releaseGsModule();
    EXPECT_EQ(classRegistry(), before);

    ASSERT_NE(acquireGsModule(), nullptr);
    EXPECT_EQ(classRegistry(), running);
    // The node base goes first, before the node classes that name it.
    WzGsBackgroundProperties::rxUninit();
    WzGsNode::rxUninit();
    EXPECT_EQ(wztest::thrownCode([] { releaseGsModule(); }), 0);
    EXPECT_EQ(classRegistry(), before);

    ASSERT_NE(acquireGsModule(), nullptr);
    EXPECT_EQ(classRegistry(), running);
    releaseGsModule();
    EXPECT_EQ(classRegistry(), before);
    rxUninitialize();
}

// A start-up that fails part way (a protocol name found in the class
// dictionary that is not a class) takes back what it registered, so the
// next start-up, once the name is a class again or gone, gets no 313.
TEST(GsModuleLifetimeTest, AStartUpThatFailsLeavesNothingRegistered)
{
    static WzStaticRxObject<RxSystemServicesImpl> services4;
    ASSERT_TRUE(rxInitialize(&services4));
    const std::vector<std::string> before = classRegistry();
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    ASSERT_NE(pDict, nullptr);
    const WzRxDictionaryPtr notAClass = newRxDictionary();
    pDict->putAt(WzString(u"WzDbBaseLayerPE"), notAClass.get());
    EXPECT_EQ(wztest::thrownCode([] { acquireGsModule(); }), eNotThatKindOfClass);
    EXPECT_EQ(gsModule(), nullptr);
    pDict->remove(WzString(u"WzDbBaseLayerPE"));
    EXPECT_EQ(classRegistry(), before);
    EXPECT_EQ(wztest::thrownCode([] { ASSERT_NE(acquireGsModule(), nullptr); }), 0);
    EXPECT_NE(WzGsViewImpl::desc(), nullptr);
    releaseGsModule();
    EXPECT_EQ(classRegistry(), before);
    rxUninitialize();
}

// The node, culling volume and cache filer classes that exist here by name
// only, and the two node classes registered with their own classes: each is
// under its parent, in the registration order, none but the two culling
// volumes can be created, and a node class answers for its nodes.
TEST(GsModuleLifetimeTest, NodeCullingAndFilerClassesAreRegisteredUnderTheirParents)
{
    static WzStaticRxObject<RxSystemServicesImpl> services5;
    ASSERT_TRUE(rxInitialize(&services5));
    struct Row
    {
        const char16_t* name;
        const char16_t* parent;
    };
    const Row rows[] = {
        {u"WzGsContainerNode", u"WzGsNode"},
        {u"WzGsEntityNode", u"WzGsNode"},
        {u"WzGsBlockReferenceNode", u"WzGsEntityNode"},
        {u"WzGsMInsertBlockNode", u"WzGsBlockReferenceNode"},
        {u"WzGsBlockNode", u"WzGsNode"},
        {u"WzGsLayerNode", u"WzGsNode"},
        {u"WzGsLightNode", u"WzGsEntityNode"},
        {u"WzGsMaterialNode", u"WzGsNode"},
        {u"WzGsCullingVolume", u"WzRxObject"},
        {u"WzGsOrthoCullingVolume", u"WzGsCullingVolume"},
        {u"WzGsFrustumCullingVolume", u"WzGsCullingVolume"},
        {u"WzGsFiler", u"WzRxObject"},
        {u"WzGsFilerCreatorPE", u"WzRxObject"},
        {u"WzGsFilerDbHashPE", u"WzRxObject"},
    };
    const auto lookUp = [](const char16_t* name) {
        WzRxDictionary* pDict = rxClassDictionaryPointer();
        return pDict ? dynamic_cast<WzRxClass*>(pDict->getAt(WzString(name)).get()) : nullptr;
    };
    const auto position = [](const char16_t* name) {
        const auto at = std::find_if(std::begin(kGsModuleClassNames), std::end(kGsModuleClassNames),
                                     [&](const char16_t* n) { return WzString(n) == WzString(name); });
        return at - std::begin(kGsModuleClassNames);
    };
    for (const Row& row : rows) EXPECT_EQ(lookUp(row.name), nullptr);
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_NE(acquireGsModule(), nullptr);
        long previous = -1;
        for (const Row& row : rows)
        {
            const WzRxClass* pClass = lookUp(row.name);
            ASSERT_NE(pClass, nullptr);
            ASSERT_NE(pClass->parentClass(), nullptr);
            EXPECT_TRUE(pClass->parentClass()->className() == WzString(row.parent));
            const WzRxClass* pParent = lookUp(row.parent);
            EXPECT_EQ(pClass->parentClass(), pParent ? pParent : WzRxObject::desc());
            const bool volume = WzString(row.name) == WzString(u"WzGsOrthoCullingVolume") ||
                                WzString(row.name) == WzString(u"WzGsFrustumCullingVolume");
            EXPECT_EQ(pClass->constructorFunction() != nullptr, volume);
            EXPECT_EQ(rxCreateObjectOf(pClass).get() != nullptr, volume);
            const long at = position(row.name);
            EXPECT_GT(at, previous);
            previous = at;
        }
        EXPECT_EQ(WzGsEntityNode::desc(), lookUp(u"WzGsEntityNode"));
        EXPECT_EQ(WzGsLayerNode::desc(), lookUp(u"WzGsLayerNode"));
        // The material cache is registered after the material node and is
        // made through its class.
        const WzRxClass* pCache = lookUp(u"WzGsMaterialCache");
        ASSERT_NE(pCache, nullptr);
        EXPECT_GT(position(u"WzGsMaterialCache"), position(u"WzGsMaterialNode"));
        EXPECT_TRUE(rxCreateObjectOf(pCache));
        EXPECT_TRUE(lookUp(u"WzGsLightNode")->isDerivedFrom(WzGsNode::desc()));
        EXPECT_TRUE(lookUp(u"WzGsMInsertBlockNode")->isDerivedFrom(WzGsEntityNode::desc()));
        releaseGsModule();
        for (const Row& row : rows) EXPECT_EQ(lookUp(row.name), nullptr);
        EXPECT_EQ(WzGsEntityNode::desc(), nullptr);
        EXPECT_EQ(WzGsLayerNode::desc(), nullptr);
    }
    rxUninitialize();
}
