// The database module: class map, start and stop.

#include "database/registry/WzDwgModule.h"

#include "database/hatch/WzHatchPatternManager.h"
#include "database/layouts/WzDbPlotSettingsValidator.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/longtransactions/WzApLongTransactionManager.h"
#include "database/header/WzHeaderVarChecks.h"
#include "database/objects/WzDbDictionary.h"
#include "database/modelerapi/WzModelerServices.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbPlaceholders.h"
#include "database/registry/WzDbThreadsCounterReactor.h"
#include "database/registry/WzSharedStringSet.h"
#include "database/scene/WzDbMaterialDefaults.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "gi/WzGiModule.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/text/WzString.h"

// Objects of the static protocol extensions, defined with their classes.
#define WZ_DB_EXTDECL_NONE
#define WZ_DB_EXTDECL_FN(getter) WzRxObject* getter();
#define WZ_DB_STATIC_EXT(Target, Ext, Object) WZ_DB_EXTDECL_##Object
#define WZ_DB_INSTANCE_EXT(Target, Ext, Instance, Share)
#include "database/registry/WzDbProtocolExtensions.def"
#undef WZ_DB_STATIC_EXT
#undef WZ_DB_INSTANCE_EXT

namespace
{
WzDbDwgClassMap* g_pClassMap = nullptr;
WzDwgModule* g_pCurrentModule = nullptr;
WzDbReadFileHooksSetter g_readFileHooksSetter = nullptr;
WzDbInputCloser g_inputCloser = nullptr;

enum class Share : std::uint8_t
{
    kNone,
    kNew,
    kShared,
};

struct ExtRow
{
    const char16_t* target;
    const char16_t* extension;
    WzRxObject* (*object)();     // static rows
    const char16_t* instance;    // instance rows
    Share share;
};

#define WZ_DB_EXTOBJ_NONE nullptr
#define WZ_DB_EXTOBJ_FN(getter) &getter
#define WZ_DB_STATIC_EXT(Target, Ext, Object) {Target, Ext, WZ_DB_EXTOBJ_##Object, nullptr, Share::kNone},
#define WZ_DB_INSTANCE_EXT(Target, Ext, Instance, Sh) \
    {Target, Ext, nullptr, Instance, Sh == 1 ? Share::kNew : Share::kShared},
constexpr int NEW = 1;
constexpr int SHARED = 2;
const ExtRow kExtRows[] = {
#include "database/registry/WzDbProtocolExtensions.def"
};
#undef WZ_DB_STATIC_EXT
#undef WZ_DB_INSTANCE_EXT

WzRxClass* classNamed(const char16_t* name)
{
    const WzDbClass::Id id = wzDbClassIdOf(WzString(name));
    if (id != WzDbClass::kCount) return wzDbClassDesc(id);
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    if (!pDict) return nullptr;
    const WzRxObjectPtr pEntry = pDict->getAt(WzString(name));
    return dynamic_cast<WzRxClass*>(pEntry.get());
}

// A new object of the class (createObject of the service classes): WzError 255
// when the class is not registered.
WzRxObjectPtr createOf(WzDbClass::Id id)
{
    WzRxClass* pClass = wzDbClassDesc(id);
    if (!pClass) throw WzError(eNotInitializedYet);
    WzRxObjectPtr p = pClass->createObject();
    // A class that is not built yet still gets its service object.
    return p ? p : wzMakePlaceholder(pClass);
}

bool answers(WzRxObject* pObject, const WzRxClass* pClass)
{
    if (!pObject || !pClass) return false;
    WzRxObject* p = pObject->queryProtocol(pClass);
    if (!p) return false;
    p->releaseReference();
    return true;
}

const char16_t* const kServiceKeys[] = {u"WzEditor", u"WzRxEvent", u"FieldEngine", u"WzApLongTransactionManager"};
} // namespace

// --- class map ------------------------------------------------------------------

WzDbDwgClassMap::Entry::Entry(WzRxModule* pModule)
    : WzDxfClassImpl(pModule, nullptr, nullptr, WzString(), WzString(), WzString(), nullptr, 0, 0, 0, 0)
{
}

WzDbDwgClassMap::Entry::Entry(WzRxModule* pModule, WzRxClass* pParent, WzPseudoConstructor pfn,
                              const WzString& name, const WzString& dxfName, const WzString& appName,
                              std::uint32_t proxyFlags, std::uint32_t customFlags, std::uint16_t maintVersion,
                              std::uint16_t dwgVersion)
    : WzDxfClassImpl(pModule, pParent, pfn, name, dxfName, appName, nullptr, proxyFlags, customFlags, maintVersion,
                     dwgVersion)
{
}

WzDbDwgClassMap::WzDbDwgClassMap(WzRxModule* pModule) : m_pModule(pModule)
{
    for (unsigned i = 0; i < kSize; ++i) new (m_storage[i]) Entry(pModule);
    g_pClassMap = this;
}

WzDbDwgClassMap::~WzDbDwgClassMap()
{
    if (g_pClassMap == this) g_pClassMap = nullptr;
    for (unsigned i = 0; i < kSize; ++i)
    {
        if (m_filled[i]) empty(entry(i));
        std::destroy_at(entry(i));
    }
}

WzDbDwgClassMap::Entry* WzDbDwgClassMap::entry(unsigned number) const noexcept
{
    return std::launder(reinterpret_cast<Entry*>(const_cast<unsigned char*>(m_storage[number])));
}

WzRxClass* WzDbDwgClassMap::classForNumber(unsigned number) const
{
    if (number >= kSize) throw WzError(eInvalidInput);
    return m_filled[number] ? entry(number) : nullptr;
}

int WzDbDwgClassMap::numberForClass(const WzRxClass* pClass) const noexcept
{
    if (!pClass) return 0;
    for (unsigned i = 0; i < kSize; ++i)
        if (entry(i) == pClass) return static_cast<int>(i);
    if (pClass == wzDbClassDesc(WzDbClass::AcDbProxyEntity)) return kProxyEntityType;
    if (pClass == wzDbClassDesc(WzDbClass::AcDbProxyObject)) return kProxyObjectType;
    return 0;
}

// Offsets are taken as addresses: pointer arithmetic may not leave the first
// entry's bytes, and an unrelated class lies outside the storage altogether.
bool WzDbDwgClassMap::isBuiltInClass(const WzRxClass* pClass) const noexcept
{
    const auto p = reinterpret_cast<std::uintptr_t>(pClass);
    const auto first = reinterpret_cast<std::uintptr_t>(&m_storage);
    return p >= first && p < first + sizeof(m_storage) && (p - first) % sizeof(Entry) == 0;
}

WzRxClass* WzDbDwgClassMap::fill(unsigned number, WzRxClass* pParent, WzPseudoConstructor pfn,
                                 const WzString& name, const WzString& dxfName, const WzString& appName,
                                 std::uint32_t proxyFlags, std::uint32_t customFlags, int maintVersion,
                                 int dwgVersion)
{
    if (number >= kSize) throw WzError(eInvalidInput);
    if (m_filled[number]) throw WzError(eExtendedError);
    Entry* p = entry(number);
    std::destroy_at(p);
    new (p) Entry(m_pModule, pParent, pfn, name, dxfName, appName, proxyFlags, customFlags,
                  static_cast<std::uint16_t>(maintVersion), static_cast<std::uint16_t>(dwgVersion));
    m_filled[number] = true;
    if (pParent) pParent->addReference();
    if (WzRxDictionary* pDict = rxClassDictionaryPointer())
    {
        try
        {
            pDict->putAt(name, p);
        }
        catch (...)
        {
            empty(p);
            throw;
        }
    }
    return p;
}

void WzDbDwgClassMap::empty(WzRxClass* pClass)
{
    if (!isBuiltInClass(pClass)) return;
    const unsigned number = static_cast<unsigned>(
        (reinterpret_cast<std::uintptr_t>(pClass) - reinterpret_cast<std::uintptr_t>(&m_storage)) / sizeof(Entry));
    if (!m_filled[number]) return;
    m_filled[number] = false;
    Entry* p = entry(number);
    if (WzRxDictionary* pDict = rxClassDictionaryPointer())
    {
        const WzString name = p->className();
        WzRxObjectPtr pEntry = pDict->getAt(name);
        if (pEntry.get() == p) pDict->remove(name);
    }
    WzRxClass* pParent = p->parentClass();
    // An empty entry keeps no name, parent, extension or overrule.
    std::destroy_at(p);
    new (p) Entry(m_pModule);
    if (pParent) pParent->releaseReference();
}

WzDbDwgClassMap* wzDbDwgClassMap() noexcept
{
    return g_pClassMap;
}

// --- module -----------------------------------------------------------------------

struct WzDwgModule::Attachment
{
    struct Item
    {
        WzRxClass* target;
        WzRxClass* extension;
    };
    std::vector<Item> items;
};

WzDwgModule::WzDwgModule() : m_classMap(this) {}

WzDwgModule::~WzDwgModule()
{
    delete m_pAttached;
}

void WzDwgModule::initModule()
{
    g_pCurrentModule = this;

    // The modules whose classes the database classes build on, when the
    // component links them in (never loaded from elsewhere).
    // The graphics interface comes first: the root module attaches to its
    // classes.
    if (WzRxDynamicLinker* pLinker = rxDynamicLinker())
    {
        // Held once however often this module starts.
        if (!m_pGiModule) m_pGiModule = wzGiModuleEntry();
        const WzHostAppHooks& hooks = hostAppHooks();
        if (hooks.loadRootModule && hooks.unloadRootModule && !m_pfnUnloadRoot)
        {
            hooks.loadRootModule();
            m_pfnUnloadRoot = hooks.unloadRootModule;
        }
        else if (!m_pfnUnloadRoot)
        {
            m_pRootModule = pLinker->loadModule(WzString(u"HV_DbRoot.dll"), true);
        }
    }

    registerDatabaseClasses();
    wzSetDictionaryHasIdHook(&wzDbDictionaryHasId);
    WzDbDatabase::setDefaultMaterialsHook(&wzDbDefaultMaterialsHook);

    // Services published in the system registry; the registry keeps the only
    // lasting reference to each.
    if (WzRxDictionaryPtr pRegistry = rxSystemRegistry())
    {
        const WzRxObjectPtr pEditor = createOf(WzDbClass::WzEditorImpl);
        pRegistry->putAt(WzString(u"WzEditor"), pEditor);
        pRegistry->putAt(WzString(u"WzRxEvent"), pEditor);
        const WzRxObjectPtr pCollection = createOf(WzDbClass::WzDbDatabaseCollection);
        pRegistry->putAt(wzDbClassDesc(WzDbClass::WzDbDatabaseCollection)->className(), pCollection);
        pRegistry->putAt(WzString(u"FieldEngine"), createOf(WzDbClass::WzFdFieldEngine));
        pRegistry->putAt(WzString(u"WzApLongTransactionManager"), WzRxObjectPtr(newLongTransactionManager().get()));
        registerSysVars();
    }

    attachProtocolExtensions();
    addThreadReactor(&threadsCounterReactor());
}

void WzDwgModule::uninitModule()
{
    removeThreadReactor(&threadsCounterReactor());
    // Threads announced before the modeler loaded are not waited for any more.
    clearPendingModelerThreads();
    detachProtocolExtensions();
    unregisterSysVars();
    if (WzRxDictionaryPtr pRegistry = rxSystemRegistry())
    {
        if (WzRxClass* pCollection = wzDbClassDesc(WzDbClass::WzDbDatabaseCollection))
            pRegistry->remove(pCollection->className());
        for (const char16_t* key : kServiceKeys) pRegistry->remove(WzString(key));
    }
    wzSetDictionaryHasIdHook(nullptr);
    WzDbDatabase::setDefaultMaterialsHook(nullptr);
    releaseSharedStringSet(moduleSharedStringSet());
    unregisterDatabaseClasses();
    m_pRootModule = nullptr;
    if (const auto unload = m_pfnUnloadRoot)
    {
        m_pfnUnloadRoot = nullptr;
        // Best effort, like the other modules' ends.
        try
        {
            unload();
        }
        catch (const WzError&)
        {
        }
    }
    if (m_pGiModule) wzGiModuleRelease();
    m_pGiModule = nullptr;
    g_pCurrentModule = nullptr;
}

void WzDwgModule::attachProtocolExtensions()
{
    if (!m_pAttached) m_pAttached = new Attachment();
    WzRxObjectPtr pShared;
    for (const ExtRow& row : kExtRows)
    {
        WzRxClass* pTarget = classNamed(row.target);
        WzRxClass* pExt = classNamed(row.extension);
        WzRxObjectPtr pObject;
        if (row.share == Share::kNone)
        {
            pObject = row.object ? row.object() : nullptr;
        }
        else
        {
            if (row.share == Share::kNew)
            {
                WzRxClass* pInstanceClass = classNamed(row.instance);
                pShared = pInstanceClass ? pInstanceClass->createObject() : WzRxObjectPtr();
            }
            pObject = pShared;
        }
        if (!pTarget || !pExt || !answers(pObject, pExt)) continue;
        pTarget->addProtocolExtension(pExt, pObject);
        m_pAttached->items.push_back({pTarget, pExt});
    }
}

void WzDwgModule::detachProtocolExtensions() noexcept
{
    if (!m_pAttached) return;
    for (auto it = m_pAttached->items.rbegin(); it != m_pAttached->items.rend(); ++it)
        it->target->removeProtocolExtension(it->extension);
    m_pAttached->items.clear();
}

WzRxModule* createDwgModule(const WzString& moduleName)
{
    return new WzRxStaticModule<WzDwgModule>(moduleName);
}

WzDwgModule* currentDatabaseModule() noexcept
{
    return g_pCurrentModule;
}

WzDwgModule* WzDwgModule::current() noexcept
{
    return g_pCurrentModule;
}

void wzDbSetHostAppHooks(WzHostAppHooks& hooks) noexcept
{
    hooks.databaseModuleEntry = &createDwgModule;
    hooks.describeObjectId = &describeObjectOrHandle;
    hooks.createDatabase = &wzCreateDatabase;
    // The drawing's own folder is where the host's search looks first.
    hooks.databaseFileName = [](WzRxObject* pObject, bool* pIsDatabase) {
        auto* pDb = dynamic_cast<WzDbDatabase*>(pObject);
        if (pIsDatabase) *pIsDatabase = pDb != nullptr;
        return pDb ? pDb->getFilename() : WzString();
    };
    hooks.createPlotSettingsValidator = [] { return WzRxObjectPtr(newPlotSettingsValidator().get()); };
    hooks.attachHatchPatternManager = &wzAttachHatchPatternManager;
    if (g_readFileHooksSetter) g_readFileHooksSetter(hooks);
}

void wzDbRegisterReadFileHooks(WzDbReadFileHooksSetter setter) noexcept
{
    g_readFileHooksSetter = setter;
}

void wzDbRegisterInputCloser(WzDbInputCloser closer) noexcept
{
    g_inputCloser = closer;
}

void WzDbDatabase::closeInput()
{
    // Without the readers no read is ever open.
    if (g_inputCloser) g_inputCloser(this);
}
