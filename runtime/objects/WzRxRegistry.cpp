// The runtime's own dictionaries as the start-up installs them.

#include <atomic>

#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzString.h"

namespace
{
// Held reference to the system registry; replaced only while the runtime
// starts or stops, on one thread.
WzRxDictionary* g_pSystemRegistry = nullptr;
std::atomic<WzRxDictionary*> g_pClassDictionary{nullptr};

WzRxDictionaryPtr registryEntry(const char16_t* key)
{
    WzRxDictionaryPtr pRegistry = rxSystemRegistry();
    if (!pRegistry) return WzRxDictionaryPtr();
    const WzRxObjectPtr pEntry = pRegistry->getAt(WzString(key));
    if (!pEntry) return WzRxDictionaryPtr();
    // Tolerant view: another kind of entry gives null.
    return WzRxDictionaryPtr(static_cast<WzRxDictionary*>(pEntry->queryProtocol(WzRxDictionary::desc())),
                             kWzAttach);
}
} // namespace

void rxSetSystemRegistry(WzRxDictionary* pRegistry)
{
    if (pRegistry) pRegistry->addReference();
    WzRxDictionary* pOld = g_pSystemRegistry;
    g_pSystemRegistry = pRegistry;
    if (pOld) pOld->releaseReference();
}

WzRxDictionaryPtr rxSystemRegistry()
{
    return WzRxDictionaryPtr(g_pSystemRegistry);
}

WzRxDictionaryPtr rxClassDictionary()
{
    return registryEntry(u"ClassDictionary");
}

WzRxDictionaryPtr rxServiceDictionary()
{
    return registryEntry(u"ServiceDictionary");
}

void rxSetClassDictionaryPointer(WzRxDictionary* pClassDictionary) noexcept
{
    g_pClassDictionary.store(pClassDictionary, std::memory_order_release);
}

WzRxDictionary* rxClassDictionaryPointer() noexcept
{
    return g_pClassDictionary.load(std::memory_order_acquire);
}
