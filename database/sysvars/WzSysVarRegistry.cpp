/*
 * Keeps the name-to-record table of variables and serves reads and writes by name. registerSysVars
 * must run first, as it creates the dictionary that registerSysVar fills; until then, and after
 * unregisterSysVars, getSysVarByName and setSysVarByName throw, while findSysVarInfo answers null.
 * The annotative counting works on the same table: it takes the setter away from the shared
 * ANNOTATIVEDWG record while a database holds annotative objects and gives it back afterwards.
 */
#include "database/sysvars/WzSysVarRegistry.h"

#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzString.h"

namespace
{
// The variable dictionary; the system registry holds its reference.
WzRxDictionary* g_pSysVarDictionary = nullptr;
// The setter ANNOTATIVEDWG was registered with, given back when a database
// holds no annotative objects any more.
WzSysVarSetter g_annotativeDwgSetter = nullptr;

WzRxDictionary* requireSysVarDictionary()
{
    if (!g_pSysVarDictionary) throw WzError(eNotInitializedYet);
    return g_pSysVarDictionary;
}

WzSmartPtr<WzSysVarInfo> lookUpSysVar(const WzString& name)
{
    const WzRxObjectPtr pEntry = requireSysVarDictionary()->getAt(name);
    if (!pEntry) throw WzError(eInvalidInput);
    auto* pInfo = dynamic_cast<WzSysVarInfo*>(pEntry.get());
    if (!pInfo) throw WzError_NotThatKindOfClass(pEntry->dynamicClass(), nullptr);
    return WzSmartPtr<WzSysVarInfo>(pInfo);
}
} // namespace

// kWzAttach adopts the reference the new object starts with; without it the pointer would add a
// second one and the record would never be freed.
WzSmartPtr<WzSysVarInfo> newSysVarInfo()
{
    return WzSmartPtr<WzSysVarInfo>(new WzRxObjectImpl<WzSysVarInfo>(), kWzAttach);
}

void registerSysVars()
{
    const WzRxDictionaryPtr pRegistry = rxSystemRegistry();
    if (!pRegistry) throw WzError(eNotInitializedYet);
    const WzRxDictionaryPtr pVariables = newCaseInsensitiveDictionary();
    // Set before the register functions run, because registerSysVar reaches the dictionary through
    // this pointer. It holds no reference itself; the putAt below keeps the dictionary alive.
    g_pSysVarDictionary = pVariables.get();
    pRegistry->putAt(WzString(kSysVarDictionaryKey), pVariables.get());
    const WzRxDictionaryPtr pFormatters = newCaseInsensitiveDictionary();
    pRegistry->putAt(WzString(kSetVarDictionaryKey), pFormatters.get());
    registerDimSysVars();
    registerHeaderSysVars();
    registerViewportSysVars();
    // Read after the three register calls, so a record that replaced an earlier one is the one
    // remembered.
    if (const WzSmartPtr<WzSysVarInfo> pAnnotative = findSysVarInfo(WzString(u"ANNOTATIVEDWG")))
        g_annotativeDwgSetter = pAnnotative->setter;
}

void unregisterSysVars()
{
    if (const WzRxDictionaryPtr pRegistry = rxSystemRegistry())
    {
        pRegistry->remove(WzString(kSysVarDictionaryKey));
        pRegistry->remove(WzString(kSetVarDictionaryKey));
    }
    // Cleared even without a registry, so that no later lookup follows a pointer to a dictionary
    // that is gone.
    g_pSysVarDictionary = nullptr;
    g_annotativeDwgSetter = nullptr;
}

void registerSysVar(const WzString& name, WzSysVarGetter getter, WzSysVarSetter setter,
                    WzSysVarFormCallback formCallback)
{
    WzRxDictionary* pDictionary = requireSysVarDictionary();
    const WzSmartPtr<WzSysVarInfo> pInfo = newSysVarInfo();
    pInfo->getter = getter;
    pInfo->setter = setter;
    pInfo->formCallback = formCallback;
    WzString key(name);
    key.makeUpper();
    pDictionary->putAt(key, pInfo.get());
}

WzRxDictionary* sysVarDictionary() noexcept
{
    return g_pSysVarDictionary;
}

WzSmartPtr<WzSysVarInfo> findSysVarInfo(const WzString& name)
{
    if (!g_pSysVarDictionary) return nullptr;
    const WzRxObjectPtr pEntry = g_pSysVarDictionary->getAt(name);
    return WzSmartPtr<WzSysVarInfo>(dynamic_cast<WzSysVarInfo*>(pEntry.get()));
}

WzSmartPtr<WzResBuf> getSysVarByName(WzDbDatabase* pDb, const WzString& name)
{
    const WzSmartPtr<WzSysVarInfo> pInfo = lookUpSysVar(name);
    if (!pInfo->getter) return nullptr;
    return pInfo->getter(pDb);
}

void setSysVarByName(WzDbDatabase* pDb, const WzString& name, const WzResBuf* pValue)
{
    const WzSmartPtr<WzSysVarInfo> pInfo = lookUpSysVar(name);
    const WzSysVarSetter setter = pInfo->setter;
    if (!setter) throw WzError(eNotApplicable);
    // No buffer is no value of any kind; the setters read it unchecked.
    if (pDb && !pValue) throw WzError_InvalidResBuf();
    setter(pDb, pValue);
}

// --- the annotative count of a database -----------------------------------------

namespace
{
// The databases holding annotative objects: the shared record of
// ANNOTATIVEDWG has no setter while any does.
std::int32_t g_annotativeDatabases = 0;

void leaveAnnotativeDatabases() noexcept
{
    // Each database that leaves counts once, and the setter returns when the last one goes. At
    // zero the count stays put, so surplus calls change nothing.
    if (g_annotativeDatabases <= 0 || --g_annotativeDatabases != 0) return;
    try
    {
        if (const WzSmartPtr<WzSysVarInfo> pInfo = findSysVarInfo(WzString(u"ANNOTATIVEDWG")))
            pInfo->setter = g_annotativeDwgSetter;
    }
    catch (...)
    {
    }
}
} // namespace

void WzDbDatabaseImpl::raiseAnnotativeCount()
{
    // The shared count rises when this database's own count leaves 0, and the setter is taken away
    // when the shared count does. Two raises in one database and one in another give own counts of
    // 2 and 1, and a shared count of 2.
    if (m_annotationCounter++ != 0 || g_annotativeDatabases++ != 0) return;
    if (const WzSmartPtr<WzSysVarInfo> pInfo = findSysVarInfo(WzString(u"ANNOTATIVEDWG"))) pInfo->setter = nullptr;
}

void WzDbDatabaseImpl::lowerAnnotativeCount()
{
    if (m_annotationCounter <= 0 || --m_annotationCounter != 0) return;
    leaveAnnotativeDatabases();
    m_ANNOTATIVEDWG = 0;
}

void WzDbDatabaseImpl::releaseAnnotativeCount() noexcept
{
    if (m_annotationCounter <= 0) return;
    // Drops the whole count in one step, however many raises are open, so the database leaves the
    // shared count once.
    m_annotationCounter = 0;
    leaveAnnotativeDatabases();
}
