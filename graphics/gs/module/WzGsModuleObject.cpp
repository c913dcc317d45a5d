/*
 * Starts and stops the graphics system module and registers its run-time classes. WzGsClasses.def
 * is included several times with different macros, giving the slot numbers, the registration table
 * and the class member functions from one list. initApp registers the classes and then the
 * services, and uninitApp undoes this in reverse. Device modules share the one running module
 * through acquireGsModule and releaseGsModule, and the last release unloads it.
 */
#include "graphics/gs/module/WzGsModuleObject.h"

#include <iterator>

#include "gi/WzGiModule.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsExtAccum.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "graphics/gs/cache/blockref/WzGsBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/blockref/WzGsMInsertBlockNode.h"
#include "graphics/gs/cache/WzGsLightNode.h"
#include "graphics/gs/cache/WzGsMaterialCache.h"
#include "graphics/gs/cache/WzGsMaterialNode.h"
#include "graphics/gs/cache/WzGsUpdateManager.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "graphics/gs/transient/WzGsTransientManagerPE.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/module/WzGsBaseModule.h"
#include "graphics/gs/mt/WzGsMtServices.h"
#include "graphics/gs/persist/WzGsFilerCreator.h"
#include "graphics/gs/properties/WzGiRenderTraitsImpl.h"
#include "graphics/gs/properties/WzGiViewportTraitsImpl.h"
#include "graphics/gs/properties/WzGsBackground.h"
#include "graphics/gs/properties/WzGsBackgroundProperties.h"
#include "graphics/gs/properties/WzGsRenderProperties.h"
#include "graphics/gs/properties/WzGsViewportProperties.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizeView.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDynamicLinker.h"

namespace
{
// One constant per row of the list. The table below expands the same rows in the same order, so a
// slot number indexes both arrays.
enum GsClassSlot : int
{
#define WZ_GS_CLASS(C, P, F) kGsSlot_##C,
#define WZ_GS_NAME(N, P) kGsSlot_##N,
#define WZ_GS_NAME_UNDER(N, P) kGsSlot_##N,
#include "graphics/gs/module/WzGsClasses.def"
#undef WZ_GS_NAME_UNDER
#undef WZ_GS_NAME
#undef WZ_GS_CLASS
    kGsSlotCount
};

// A slot is null until its class is registered.
WzRxClass* g_gsClassSlots[kGsSlotCount] = {};
WzRxModule* g_pGsModule = nullptr;
// Records whether start-up got the module entry, so that it is released just in that case.
bool g_gsGiTaken = false;

// The descriptor of a class the table registers by name only.
template <int Slot>
WzRxClass* slotClass()
{
    // Read through a function because the slot is still null when the table is built.
    return g_gsClassSlots[Slot];
}

struct GsClassRow
{
    const char16_t* name;
    // Called at registration, not when the table is built. A parent from the same list must stand
    // in an earlier row, or its descriptor is still null when the child asks for it.
    WzRxClass* (*parent)();
    WzPseudoConstructor create;
};

// Rows registered by name carry no constructor. WZ_GS_NAME takes its parent from a C++ class,
// WZ_GS_NAME_UNDER from another slot of this table.
const GsClassRow kGsClassRows[kGsSlotCount] = {
#define WZ_GS_CLASS(C, P, F) {u"" #C, &P::desc, F},
#define WZ_GS_NAME(N, P) {u"" #N, &P::desc, nullptr},
#define WZ_GS_NAME_UNDER(N, P) {u"" #N, &slotClass<kGsSlot_##P>, nullptr},
#include "graphics/gs/module/WzGsClasses.def"
#undef WZ_GS_NAME_UNDER
#undef WZ_GS_NAME
#undef WZ_GS_CLASS
};

void registerGsClasses()
{
    // The node base first: the node classes name it as their parent.
    WzGsNode::rxInit();
    // Declared outside the try so that the handler knows how far the loop got. If row 5 throws, i
    // is 5 and rows 4 down to 0 are taken back.
    int i = 0;
    try
    {
        for (; i < kGsSlotCount; ++i)
            rxInitClass(g_gsClassSlots[i], kGsClassRows[i].name, kGsClassRows[i].parent(), kGsClassRows[i].create, 0,
                        0, 0, u"", u"", 0);
    }
    catch (...)
    {
        while (i-- > 0) rxUninitClass(g_gsClassSlots[i]);
        WzGsNode::rxUninit();
        throw;
    }
}

void unregisterGsClasses()
{
    // Backwards, so that derived classes go before their parents. Null slots are skipped because a
    // failed start-up also comes through here.
    for (int i = kGsSlotCount - 1; i >= 0; --i)
        if (g_gsClassSlots[i]) rxUninitClass(g_gsClassSlots[i]);
    if (WzGsNode::desc()) WzGsNode::rxUninit();
}

WzRxModule* createGsModuleObject(const WzString& moduleName)
{
    return new WzRxStaticModule<WzGsModuleObject>(moduleName);
}
}  // namespace

// Gives each class of the list its descriptor functions. queryProtocol tries the class's own level
// first and then asks the parent P, so a query climbs the hierarchy until a level answers.
#define WZ_GS_CLASS(C, P, F)                                                                   \
    WzRxClass* C::desc() { return g_gsClassSlots[kGsSlot_##C]; }                               \
    WzRxClass* C::dynamicClass() const { return g_gsClassSlots[kGsSlot_##C]; }                 \
    void C::rxInit()                                                                           \
    {                                                                                          \
        rxInitClass(g_gsClassSlots[kGsSlot_##C], u"" #C, P::desc(), F, 0, 0, 0, u"", u"", 0);       \
    }                                                                                          \
    void C::rxUninit() { rxUninitClass(g_gsClassSlots[kGsSlot_##C]); }                         \
    WzRxObject* C::queryProtocol(const WzRxClass* pClass) const                                \
    {                                                                                          \
        if (WzRxObject* p = rxQueryLevel(this, g_gsClassSlots[kGsSlot_##C], pClass)) return p;  \
        return P::queryProtocol(pClass);                                                       \
    }
// Rows registered by name have no member functions to define, so they expand to nothing.
#define WZ_GS_NAME(N, P)
#define WZ_GS_NAME_UNDER(N, P)
#include "graphics/gs/module/WzGsClasses.def"
#undef WZ_GS_NAME_UNDER
#undef WZ_GS_NAME
#undef WZ_GS_CLASS

void WzGsModuleObject::initApp()
{
    // Kept so that a failed start-up can put back the module that was current before.
    WzRxModule* pPrevious = g_pGsModule;
    // Set before the steps below, so gsModule() already answers while they run.
    g_pGsModule = this;
    g_gsGiTaken = wzGiModuleEntry() != nullptr;
    try
    {
        registerGsClasses();
        WzGsEntityNode::createSharedEmptyMap();
        resolveProtocolClasses();
        registerTransientManagerExtension();
        registerFilerCreatorExtension();
        lookUpThreadPool();
    }
    catch (...)
    {
        // A start-up that fails takes back what it registered, so that a
        // later one starts from the registry as it was.
        releaseThreadPool();
        // The step that failed is not recorded and all the releases run, so each of them must
        // accept that its own step never happened.
        unregisterFilerCreatorExtension();
        unregisterTransientManagerExtension();
        releaseProtocolClasses();
        WzGsEntityNode::destroySharedEmptyMap();
        unregisterGsClasses();
        if (g_gsGiTaken) wzGiModuleRelease();
        g_gsGiTaken = false;
        g_pGsModule = pPrevious;
        throw;
    }
}

void WzGsModuleObject::uninitApp()
{
    // The same sequence as in the failure path of initApp; a new start-up step needs its release
    // in both places.
    releaseThreadPool();
    unregisterFilerCreatorExtension();
    unregisterTransientManagerExtension();
    releaseProtocolClasses();
    WzGsEntityNode::destroySharedEmptyMap();
    unregisterGsClasses();
    if (g_gsGiTaken) wzGiModuleRelease();
    g_gsGiTaken = false;
    g_pGsModule = nullptr;
}

WzRxModule* acquireGsModule()
{
    WzRxModule* pModule = g_pGsModule;
    // Reached when no module has started yet; the factory is passed along for the case that one
    // must be created.
    if (!pModule) pModule = getOrCreateModule(WzString(u"HV_Gs.dll"), &createGsModuleObject);
    // One reference per call, to be matched by one releaseGsModule.
    if (pModule) pModule->addReference();
    return pModule;
}

void releaseGsModule()
{
    WzRxModule* pModule = g_pGsModule;
    if (!pModule) throw WzError(eNotInitializedYet);
    // Copied before the release, so that unloadModule is not handed a name belonging to the module
    // it unloads.
    const WzString name = pModule->moduleName();
    pModule->releaseReference();
    // While another device module still holds a reference, the count stays above 0 and the module
    // remains loaded.
    if (pModule->referenceCount() == 0)
        if (WzRxDynamicLinker* pLinker = rxDynamicLinker()) pLinker->unloadModule(name);
}

WzRxModule* gsModule() noexcept
{
    // Adds no reference; null before initApp and after uninitApp.
    return g_pGsModule;
}
