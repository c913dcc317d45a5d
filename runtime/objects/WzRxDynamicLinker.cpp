#include "runtime/objects/WzRxDynamicLinker.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <vector>

#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS(WzRxDLinkerReactor, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzRxDynamicLinker, WzRxObject)

void WzRxDLinkerReactor::moduleWillLoad(const WzString&) {}
void WzRxDLinkerReactor::moduleLoaded(WzRxModule*) {}
void WzRxDLinkerReactor::moduleLoadAborted(const WzString&) {}
void WzRxDLinkerReactor::moduleWillUnload(WzRxModule*) {}
void WzRxDLinkerReactor::moduleUnloaded(const WzString&) {}
void WzRxDLinkerReactor::moduleUnloadAborted(WzRxModule*) {}

namespace
{
std::atomic<WzRxDynamicLinker*> g_pDynamicLinker{nullptr};

// Walks of the module table stop after this many passes even if module
// un-initialisations keep loading new modules.
constexpr int kMaxUnloadPasses = 100000;

struct NoCaseLess
{
    bool operator()(const WzString& a, const WzString& b) const { return a.compareNoCase(b) < 0; }
};

// The table key of a module name: the part after the last "\" or "/", with
// ".hvx" appended when it has no "."; the directory part is returned apart.
WzString normaliseModuleName(const WzString& name, WzString* pDirectory = nullptr)
{
    const int nSlash = std::max(name.findLast(u'\\'), name.findLast(u'/'));
    WzString file = nSlash >= 0 ? name.mid(nSlash + 1) : name;
    if (pDirectory) *pDirectory = nSlash >= 0 ? name.left(nSlash + 1) : WzString();
    if (file.find(u'.') < 0) file += u".hvx";
    return file;
}

class WzRxDynamicLinkerImpl : public WzRxDynamicLinker
{
public:
    WzRxDynamicLinkerImpl(WzRxSystemServices* pServices, WzRxDictionary* pRegistry)
        : m_pRegistry(pRegistry), m_pServices(pServices)
    {
    }

    void addReactor(WzRxDLinkerReactor* pReactor) override
    {
        if (!pReactor) return;
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        for (const auto& p : m_reactors)
            if (p.get() == pReactor) return;
        m_reactors.emplace_back(pReactor);
    }

    void removeReactor(WzRxDLinkerReactor* pReactor) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        for (auto it = m_reactors.begin(); it != m_reactors.end(); ++it)
        {
            if (it->get() == pReactor)
            {
                m_reactors.erase(it);
                return;
            }
        }
    }

    WzRxModulePtr loadModule(const WzString& moduleName, bool bSilent) override;
    bool unloadModule(const WzString& moduleName) override;
    bool unloadUnreferenced() override;

    WzRxModulePtr loadApp(const WzString& moduleName, bool bSilent) override
    {
        return loadModule(m_pServices->moduleFileName(moduleName), bSilent);
    }

    WzRxSystemServicesPtr systemServices() const override { return m_pServices; }
    WzRxDictionaryPtr systemRegistry() const override { return m_pRegistry; }
    WzRxModule* addModule(WzRxModule* pModule, bool bSilent) override;

    std::uint32_t numModules() const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        return static_cast<std::uint32_t>(m_table.size());
    }

    WzRxModulePtr getModule(const WzString& moduleName) const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        auto it = m_table.find(normaliseModuleName(moduleName));
        return it == m_table.end() ? WzRxModulePtr() : WzRxModulePtr(it->second);
    }

    WzRxModulePtr moduleAt(std::uint32_t index, WzString& moduleName) const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (index >= m_table.size())
        {
            moduleName = WzString();
            return WzRxModulePtr();
        }
        auto it = m_table.begin();
        std::advance(it, index);
        moduleName = it->first;
        return WzRxModulePtr(it->second);
    }

    // The listing of lockedModulesText.
    WzString listing() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_table.empty()) return WzString();
        WzString text(u"Locked modules:\n");
        for (const auto& entry : m_table)
        {
            text += entry.first;
            if (entry.second)
            {
                char digits[16];
                auto res = std::to_chars(digits, digits + sizeof digits,
                                         static_cast<std::int32_t>(entry.second->referenceCount()));
                text += u":";
                for (const char* p = digits; p != res.ptr; ++p) text += static_cast<char16_t>(*p);
            }
            text += u"\n";
        }
        return text;
    }

private:
    // Calls f on every reactor of a snapshot that is still registered.
    template <class F>
    void notify(F f)
    {
        std::vector<WzSmartPtr<WzRxDLinkerReactor>> snapshot = m_reactors;
        for (const auto& pReactor : snapshot)
        {
            const bool bStill = std::any_of(m_reactors.begin(), m_reactors.end(),
                                            [&](const auto& p) { return p.get() == pReactor.get(); });
            if (bStill) f(pReactor.get());
        }
    }

    std::vector<WzSmartPtr<WzRxDLinkerReactor>> m_reactors;
    WzRxDictionaryPtr m_pRegistry;
    WzRxSystemServicesPtr m_pServices;
    // Normalised name -> module; holds no reference; a null module marks a
    // name whose load produced nothing usable.
    std::map<WzString, WzRxModule*, NoCaseLess> m_table;
    mutable std::recursive_mutex m_lock;
};

WzRxModulePtr WzRxDynamicLinkerImpl::loadModule(const WzString& moduleName, bool bSilent)
{
    if (moduleName.isEmpty())
    {
        if (bSilent) return WzRxModulePtr();
        throw WzError_FileNotFound(moduleName);
    }
    WzString directory;
    const WzString key = normaliseModuleName(moduleName, &directory);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto it = m_table.find(key);
    if (it != m_table.end()) return WzRxModulePtr(it->second);

    WzRxModule* pModule = nullptr;
    if (!directory.isEmpty()) pModule = m_pServices->loadModuleLibrary(moduleName, true);
    if (!pModule)
    {
        WzString request = directory;
        request += key;
        pModule = m_pServices->loadModuleLibrary(request, bSilent);
    }
    if (!pModule)
    {
        if (bSilent) return WzRxModulePtr();
        throw WzError_FileNotFound(moduleName);
    }
    WzRxModule* pAdded = addModule(pModule, bSilent);
    if (m_table.find(key) == m_table.end()) m_table.emplace(key, nullptr);
    return WzRxModulePtr(pAdded);
}

WzRxModule* WzRxDynamicLinkerImpl::addModule(WzRxModule* pModule, bool bSilent)
{
    if (!pModule) return nullptr;
    const WzString name = pModule->moduleName();
    const WzString key = normaliseModuleName(name);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_table.find(key) != m_table.end()) return pModule;

    WzRxModule* pPrevious = currentModule();
    setCurrentModule(pModule);
    try
    {
        notify([&](WzRxDLinkerReactor* r) { r->moduleWillLoad(name); });
        pModule->initApp();
        m_table[key] = pModule;
        notify([&](WzRxDLinkerReactor* r) { r->moduleLoaded(pModule); });
    }
    catch (const WzError&)
    {
        // The module that was loading this one (if any) is current again, so
        // its later registrations keep their owner.
        setCurrentModule(pPrevious);
        m_table.erase(key);
        notify([&](WzRxDLinkerReactor* r) { r->moduleLoadAborted(name); });
        m_pServices->unloadModuleLibrary(pModule);
        if (!bSilent) throw;
        return nullptr;
    }
    catch (...)
    {
        setCurrentModule(pPrevious);
        m_table.erase(key);
        notify([&](WzRxDLinkerReactor* r) { r->moduleLoadAborted(name); });
        m_pServices->unloadModuleLibrary(pModule);
        throw;
    }
    setCurrentModule(pPrevious);
    return pModule;
}

bool WzRxDynamicLinkerImpl::unloadModule(const WzString& moduleName)
{
    const WzString key = normaliseModuleName(moduleName);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto it = m_table.find(key);
    if (it == m_table.end()) return false;
    WzRxModule* pModule = it->second;
    if (!pModule)
    {
        m_table.erase(it);
        return true;
    }
    if (pModule->referenceCount() != 0) return false;
    m_table.erase(it);
    const WzString name = pModule->moduleName();
    const auto releaseModule = [&]() {
        if (pModule->isLibraryModule()) m_pServices->unloadModuleLibrary(pModule);
        else pModule->deleteModule();
    };
    try
    {
        notify([&](WzRxDLinkerReactor* r) { r->moduleWillUnload(pModule); });
        pModule->uninitApp();
        notify([&](WzRxDLinkerReactor* r) { r->moduleUnloaded(name); });
    }
    catch (const WzError& e)
    {
        notify([&](WzRxDLinkerReactor* r) { r->moduleUnloadAborted(pModule); });
        const WzString description = e.description();
        m_pServices->warning(m_pServices->formatMessageArgs(eErrorUnloadingModule, name.chars(), description.chars()));
    }
    catch (...)
    {
        notify([&](WzRxDLinkerReactor* r) { r->moduleUnloadAborted(pModule); });
        releaseModule();
        throw;
    }
    releaseModule();
    return true;
}

bool WzRxDynamicLinkerImpl::unloadUnreferenced()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (int nPass = 0; nPass < kMaxUnloadPasses; ++nPass)
    {
        bool bRemoved = false;
        std::vector<WzString> keys;
        keys.reserve(m_table.size());
        for (const auto& entry : m_table) keys.push_back(entry.first);
        for (const WzString& key : keys)
        {
            if (unloadModule(key))
            {
                bRemoved = true;
                break;
            }
        }
        if (!bRemoved) break;
    }
    return m_table.empty();
}
}  // namespace

WzRxDynamicLinkerPtr newDynamicLinker(WzRxSystemServices* pServices)
{
    if (!pServices) throw WzError(eNullObjectPointer);
    WzRxDictionaryPtr pRegistry = newCaseInsensitiveDictionary();
    WzRxDynamicLinkerPtr pLinker =
        WzRxObjectImpl<WzRxDynamicLinkerImpl, WzRxDynamicLinker>::createObject(pServices, pRegistry.get());
    return pLinker;
}

WzRxDynamicLinker* rxDynamicLinker() noexcept { return g_pDynamicLinker.load(std::memory_order_acquire); }

void rxSetDynamicLinker(WzRxDynamicLinker* pLinker) noexcept
{
    g_pDynamicLinker.store(pLinker, std::memory_order_release);
}

WzRxModule* getOrCreateModule(const WzString& moduleName, WzStaticModuleEntryFn pfnEntry)
{
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    if (!pLinker) throw WzError(eNotInitializedYet);
    // The caller gets the pointer without a reference of its own.
    WzRxModulePtr pModule = pLinker->loadModule(moduleName, true);
    if (pModule || !pfnEntry) return pModule.get();
    if (const WzStaticModuleEntry* pEntry = staticModuleMap())
    {
        for (int i = 0; i < 4096 && pEntry->name; ++i, ++pEntry)
        {
            if (pEntry->entry == pfnEntry)
                return pLinker->loadModule(WzString(pEntry->name), false).get();
        }
    }
    WzRxModule* pNew = pfnEntry(moduleName);
    return pLinker->addModule(pNew, false);
}

WzString lockedModulesText()
{
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    if (!pLinker) return WzString();
    const auto* pImpl = dynamic_cast<const WzRxDynamicLinkerImpl*>(pLinker);
    return pImpl ? pImpl->listing() : WzString();
}
