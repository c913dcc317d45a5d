/*
 * Registers a table of runtime classes when the root module starts and takes them out when it
 * ends. The module object publishes itself in a global while it runs, and the load and unload
 * functions count references on it. Per-row flags record what was registered, so that a failed
 * start and a normal end share one cleanup. The load functions, a font lookup and a preview device
 * reach the host through its hook table.
 */
#include "render/dbcontext/WzDbRootModule.h"

#include <iterator>

#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "database/objects/WzDbHyperlink.h"
#include "database/objects/WzDbUnderlayItem.h"
#include "render/dbcontext/WzDbLineIntersector.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/explode/WzGiExplodeCollector.h"
#include "render/layout/WzGsLayoutHelper.h"
#include "render/ole/WzOleItemHandler.h"
#include "render/text/WzDbFontServices.h"
#include "render/text/truetype/WzTrueTypeFont.h"
#include "render/views/WzAbstractViewPeForGsView.h"
#include "render/views/WzDbDatabasePE.h"
#include "render/views/WzPreviewBitmapDevice.h"
#include "render/views/WzViewExtentsMeasurer.h"
#include "render/text/WzGiDefaultContext.h"
#include "render/text/WzTextExtentsMeasurer.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/text/WzString.h"

namespace
{
// A row uses either the parent name or the pair of functions; the other fields are null, and a
// non-null init selects the second form.
struct RootClassRow
{
    const char16_t* name;
    const char16_t* parent;  // rows registered by name
    void (*init)();          // rows registered by their own functions
    void (*uninit)();
};

const RootClassRow kRootClassRows[] = {
#define WZ_ROOT_CLASS(Name, Parent) {Name, Parent, nullptr, nullptr},
#define WZ_ROOT_CPP_CLASS(Name, Init, Uninit) {Name, nullptr, Init, Uninit},
#include "render/dbcontext/WzDbRootClasses.def"
#undef WZ_ROOT_CLASS
#undef WZ_ROOT_CPP_CLASS
};
constexpr unsigned kRootClassCount = static_cast<unsigned>(std::size(kRootClassRows));

// Descriptor slots of the rows registered by name.
WzRxClass* g_rootClassSlots[kRootClassCount] = {};
// Rows the running module registered, so that its end takes out exactly those.
bool g_rootRegistered[kRootClassCount] = {};
unsigned g_rootRegisteredCount = 0;

WzRxModule* g_pRootModule = nullptr;

WzRxClass* rootParentNamed(const char16_t* name)
{
    if (WzRxDictionary* pDict = rxClassDictionaryPointer())
    {
        const WzRxObjectPtr pEntry = pDict->getAt(WzString(name));
        if (WzRxClass* p = dynamic_cast<WzRxClass*>(pEntry.get())) return p;
    }
    // The root stands in for a parent no running part registered.
    return WzRxObject::desc();
}

// The parent is looked up at this moment, so its row must come earlier in the table, or the class
// is hung under the root class instead. The flag is set only after registration succeeds, so
// cleanup skips a row that threw.
void registerRootRow(unsigned i)
{
    const RootClassRow& row = kRootClassRows[i];
    if (row.init)
        row.init();
    else
        rxInitClass(g_rootClassSlots[i], row.name, rootParentNamed(row.parent), nullptr, 0, 0, 0, u"", u"", 0);
    g_rootRegistered[i] = true;
    ++g_rootRegisteredCount;
}

// The flag and count are cleared before the class is taken out, so a row that throws here is not
// tried again.
void unregisterRootRow(unsigned i)
{
    if (!g_rootRegistered[i]) return;
    g_rootRegistered[i] = false;
    --g_rootRegisteredCount;
    const RootClassRow& row = kRootClassRows[i];
    if (row.uninit)
    {
        row.uninit();
        return;
    }
    // A class someone else took out early is no longer ours to delete.
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    const WzRxObjectPtr pEntry = pDict ? pDict->getAt(WzString(row.name)) : WzRxObjectPtr();
    // Compares identity, not just the name: if the dictionary now holds nothing or another class
    // under this name, only our slot is cleared.
    if (pEntry.get() != g_rootClassSlots[i])
    {
        g_rootClassSlots[i] = nullptr;
        return;
    }
    rxUninitClass(g_rootClassSlots[i]);
}

// The end is best effort: a class someone else took out meanwhile is simply
// gone, and the rest are still taken out.
void unregisterRootRows() noexcept
{
    // Goes backwards so that classes leave in the reverse of their registration, derived ones
    // before the parents listed ahead of them. The test decrements after comparing, so row 0 is
    // handled and the unsigned index does not wrap inside the loop.
    for (unsigned i = kRootClassCount; i-- > 0;)
    {
        try
        {
            unregisterRootRow(i);
        }
        catch (...)
        {
        }
    }
}
} // namespace

void WzDbRootModuleObject::initApp()
{
    g_pRootModule = this;
    try
    {
        for (unsigned i = 0; i < kRootClassCount; ++i) registerRootRow(i);
    }
    catch (...)
    {
        // All or nothing: rows registered before the failure are taken out again before the
        // exception goes on.
        unregisterRootRows();
        g_pRootModule = nullptr;
        throw;
    }
}

void WzDbRootModuleObject::uninitApp()
{
    unregisterRootRows();
    g_pRootModule = nullptr;
}

unsigned WzDbRootModuleObject::registeredCount() noexcept
{
    return g_rootRegisteredCount;
}

WzRxModule* wzCreateDbRootModule(const WzString& moduleName)
{
    return new WzRxStaticModule<WzDbRootModuleObject>(moduleName);
}

// Each successful call adds one reference, to be matched by one unload. A running module is
// reused; otherwise it is fetched or created by name.
void loadRootModule()
{
    WzRxModule* pModule = g_pRootModule;
    if (!pModule) pModule = getOrCreateModule(WzString(u"HV_DbRoot.dll"), &wzCreateDbRootModule);
    if (pModule) pModule->addReference();
}

// Throws when the module is not running. Only the call that drops the last reference asks the
// linker to unload, using the name taken beforehand.
void unloadRootModule()
{
    WzRxModule* pModule = g_pRootModule;
    if (!pModule) throw WzError(eNotInitializedYet);
    const WzString name = pModule->moduleName();
    pModule->releaseReference();
    if (pModule->referenceCount() == 0)
        if (WzRxDynamicLinker* pLinker = rxDynamicLinker()) pLinker->unloadModule(name);
}

WzRxModule* rootModule() noexcept
{
    return g_pRootModule;
}

void wzRenderSetHostAppHooks(WzHostAppHooks& hooks) noexcept
{
    hooks.loadRootModule = &loadRootModule;
    hooks.unloadRootModule = &unloadRootModule;
    hooks.fontForCharacter = &trueTypeFontForCharacter;
    hooks.newPreviewDevice = &wzNewPreviewBitmapDevice;
}
