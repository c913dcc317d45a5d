#pragma once
// The dynamic linker: loads modules by name from the static module map (never
// from disk), keeps the loaded ones by normalised file name (compared without
// regard to case), unloads those nobody references and tells linker reactors
// around every load and unload. It also holds the runtime's system services
// and system registry.

#include <atomic>
#include <cstdint>

#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxModule.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/text/WzString.h"

class WzRxDLinkerReactor : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzRxDLinkerReactor)

    virtual void moduleWillLoad(const WzString& moduleName);
    virtual void moduleLoaded(WzRxModule* pModule);
    virtual void moduleLoadAborted(const WzString& moduleName);
    virtual void moduleWillUnload(WzRxModule* pModule);
    virtual void moduleUnloaded(const WzString& moduleName);
    virtual void moduleUnloadAborted(WzRxModule* pModule);
};

using WzRxModulePtr = WzSmartPtr<WzRxModule>;

class WzRxDynamicLinker : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzRxDynamicLinker)

    // Appends the reactor unless it is already registered.
    virtual void addReactor(WzRxDLinkerReactor* pReactor) = 0;
    // Removes its first occurrence.
    virtual void removeReactor(WzRxDLinkerReactor* pReactor) = 0;
    // The module (a reference added for the caller) or null when silent; an
    // unknown name throws WzError_FileNotFound unless silent.
    virtual WzRxModulePtr loadModule(const WzString& moduleName, bool bSilent) = 0;
    // True when the entry was removed; a module still referenced stays.
    virtual bool unloadModule(const WzString& moduleName) = 0;
    // Unloads every module nobody references; true when none remains.
    virtual bool unloadUnreferenced() = 0;
    // loadModule of the system services' moduleFileName of the name.
    virtual WzRxModulePtr loadApp(const WzString& moduleName, bool bSilent) = 0;
    virtual WzRxSystemServicesPtr systemServices() const = 0;
    virtual WzRxDictionaryPtr systemRegistry() const = 0;
    // Initialises a module and enters it in the table; null when its
    // initialisation failed and bSilent is set (the error is thrown otherwise).
    virtual WzRxModule* addModule(WzRxModule* pModule, bool bSilent) = 0;
    virtual std::uint32_t numModules() const = 0;
    virtual WzRxModulePtr getModule(const WzString& moduleName) const = 0;
    // The module of the index-th entry and its name; past the end null and "".
    virtual WzRxModulePtr moduleAt(std::uint32_t index, WzString& moduleName) const = 0;
};

using WzRxDynamicLinkerPtr = WzSmartPtr<WzRxDynamicLinker>;

// A new linker (count 1) holding the services and a new case-insensitive
// system registry.
WzRxDynamicLinkerPtr newDynamicLinker(WzRxSystemServices* pServices);

// The runtime's linker, or null while the runtime is stopped.
WzRxDynamicLinker* rxDynamicLinker() noexcept;
// Used by the runtime start-up and shut-down.
void rxSetDynamicLinker(WzRxDynamicLinker* pLinker) noexcept;

// The module loaded under the name, else the one of the static map entry whose
// function is pfnEntry, else a new module made by pfnEntry and initialised. No
// reference is added for the caller.
WzRxModule* getOrCreateModule(const WzString& moduleName, WzStaticModuleEntryFn pfnEntry);

// "Locked modules:\n" and one line "name[:count]\n" per table entry; empty
// when no linker exists or the table is empty.
WzString lockedModulesText();

// Completes a module class linked into the component: a count that starts at
// 0 and never destroys the module, and the name it was created with.
template <class T, class TInterface = T>
class WzRxStaticModule : public T
{
public:
    explicit WzRxStaticModule(const WzString& moduleName) : m_moduleName(moduleName) {}

    void addReference() override { m_nRefs.fetch_add(1, std::memory_order_relaxed); }
    void releaseReference() override { m_nRefs.fetch_sub(1, std::memory_order_acq_rel); }
    std::uint32_t referenceCount() const override
    {
        return static_cast<std::uint32_t>(m_nRefs.load(std::memory_order_acquire));
    }
    bool isLibraryModule() const override { return false; }
    void deleteModule() override { delete this; }
    WzString moduleName() const override { return m_moduleName; }

private:
    std::atomic<std::int32_t> m_nRefs{0};
    WzString m_moduleName;
};

// The entry function of a static module map entry for module class T.
template <class T>
WzRxModule* wzCreateStaticModule(const WzString& moduleName)
{
    return new WzRxStaticModule<T>(moduleName);
}
