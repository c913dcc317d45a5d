/*
 * Finds and opens the file behind an underlay definition and keeps the outcome in the definition's
 * record. The first isLoaded call leads to load, which looks up a host extension on the object's
 * class, asks for the module of the kind if there is none, resolves the path, tries passwords and
 * picks the named item. The record of module requests is shared by the whole process and guarded
 * by a lock, while the load state belongs to one definition. Undo records carry that state without
 * the item itself.
 */
#include "database/underlays/WzDbUnderlayDefinition.h"

#include <atomic>
#include <mutex>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/underlays/WzDbDgnDefinition.h"
#include "database/underlays/WzDbDwfDefinition.h"
#include "database/underlays/WzDbPdfDefinition.h"
#include "database/underlays/WzDbUnderlayFile.h"
#include "database/underlays/WzDbUnderlayHostPE.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/host/WzPwdCache.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/streams/WzFileSearch.h"
#include "runtime/values/WzResBuf.h"

// The creators below cover just the DWF, DGN and PDF classes; the common base, the host extension
// and the file class are registered without one.
WZ_DB_DEFINE_MEMBERS(WzDbUnderlayDefinition, WzDbObject, AcDbUnderlayDefinition)
WZ_DB_DEFINE_MEMBERS(WzDbDwfDefinition, WzDbUnderlayDefinition, AcDbDwfDefinition)
WZ_DB_DEFINE_MEMBERS(WzDbDgnDefinition, WzDbUnderlayDefinition, AcDbDgnDefinition)
WZ_DB_DEFINE_MEMBERS(WzDbPdfDefinition, WzDbUnderlayDefinition, AcDbPdfDefinition)
WZ_DB_DEFINE_CREATOR(AcDbDwfDefinition, &WzDbDwfDefinition::pseudoConstructor)
WZ_DB_DEFINE_CREATOR(AcDbDgnDefinition, &WzDbDgnDefinition::pseudoConstructor)
WZ_DB_DEFINE_CREATOR(AcDbPdfDefinition, &WzDbPdfDefinition::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbUnderlayHostPE, WzRxObject, WzDbUnderlayHostPE)
WZ_DB_DEFINE_MEMBERS(WzDbUnderlayFile, WzRxObject, WzDbUnderlayFile)

namespace
{
using UnderlayKind = WzDbUnderlayDefinitionImpl::Kind;

template <class T>
WzSmartPtr<T> newUnderlayDefinition(UnderlayKind kind)
{
    WzSmartPtr<T> p = wzCreateObjectWithImpl<T, WzDbUnderlayDefinitionImpl>();
    // The record starts out as kPdf, so without this line a DWF or DGN definition would ask for
    // the PDF module.
    static_cast<WzDbUnderlayDefinitionImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_kind = kind;
    return p;
}

WzDbUnderlayDefinitionImpl* definitionImpl(const WzDbUnderlayDefinition* p)
{
    return static_cast<WzDbUnderlayDefinitionImpl*>(WzDbObjectImpl::getImpl(p));
}

// One per kind: whether its module was asked for, and the lock of that step.
struct UnderlayModuleState
{
    // Set once the request is over, and read without the lock as a quick way out.
    std::atomic<bool> asked{false};
    std::atomic<int> requests{0};
    std::mutex lock;
};

UnderlayModuleState& underlayModuleState(UnderlayKind kind)
{
    // Indexed by the numeric value of the kind, so the array has to grow with the enumeration. The
    // language makes the first initialisation thread-safe.
    static UnderlayModuleState states[3];
    return states[int(kind)];
}

// Null when the extension class is not registered yet or the object's class carries no extension
// of this type. The pointer returned holds no reference: it stays valid for as long as the class
// keeps its extension.
const WzDbUnderlayHostPE* underlayHost(const WzDbObject* pObject)
{
    if (!WzDbUnderlayHostPE::desc()) return nullptr;
    const WzRxObjectPtr pExt = pObject->dynamicClass()->protocolExtension(WzDbUnderlayHostPE::desc());
    return dynamic_cast<const WzDbUnderlayHostPE*>(pExt.get());
}

constexpr const char16_t* kNoLoadMarker = u"NOLOAD";

// The first 1000 string of the "ACAD" data, when there is one.
bool firstAcadStringIsNoLoad(const WzDbObject* pObject, bool& isNoLoad)
{
    for (WzResBufPtr p = pObject->xData(WzString(u"ACAD")); p; p = p->next())
        if (p->typeCode() == 1000)
        {
            // The first string decides alone, whatever follows it; without one, isNoLoad keeps the
            // caller's value.
            isNoLoad = p->stringValue() == WzString(kNoLoadMarker);
            return true;
        }
    return false;
}

// Unlinks the first "NOLOAD" 1000 string of the "ACAD" data and stores the
// shortened data back.
void removeNoLoadMarker(WzDbObject* pObject)
{
    const WzResBufPtr pChain = pObject->xData(WzString(u"ACAD"));
    WzResBufPtr pPrev;
    for (WzResBufPtr p = pChain; p; pPrev = p, p = p->next())
        if (p->typeCode() == 1000 && p->stringValue() == WzString(kNoLoadMarker))
        {
            if (!pPrev) return; // the chain starts with its 1001 buffer
            // A chain 1001, 1000 "NOLOAD", 1070 becomes 1001, 1070. When the marker is last, the
            // next buffer is null and the chain ends at its predecessor.
            pPrev->setNextBuffer(p->next().get());
            pObject->setXData(pChain.get());
            return;
        }
}

// Undo and page records give back the load state and the resolved path.
struct UnderlayDefinitionHeld
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbUnderlayDefinitionImpl& r)
    {
        // The five values have to be read in the order writeDwg puts them out.
        r.m_loadPending = pFiler->readBool();
        r.m_loaded = pFiler->readBool();
        r.m_loadFailed = pFiler->readBool();
        r.m_noLoad = pFiler->readBool();
        r.m_resolvedFileName = pFiler->readString();
        // The item is not in the record, so going back to an unloaded state has to drop it here.
        if (!r.m_loaded) r.m_item = WzSmartPtr<WzDbUnderlayItem>();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbUnderlayDefinitionImpl& r)
    {
        pFiler->writeBool(r.m_loadPending);
        pFiler->writeBool(r.m_loaded);
        pFiler->writeBool(r.m_loadFailed);
        pFiler->writeBool(r.m_noLoad);
        pFiler->writeString(r.m_resolvedFileName);
    }
};

#define WZ_ROWS UnderlayDefinitionFieldRows
#define WZ_ROWS_TABLE "database/underlays/WzDbUnderlayDefinition.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

int underlayModuleRequests(WzDbUnderlayDefinitionImpl::Kind kind) noexcept
{
    return underlayModuleState(kind).requests.load();
}

bool WzDbUnderlayDefinitionImpl::loadUnderlayModule(const WzDbObject* pObject)
{
    UnderlayModuleState& state = underlayModuleState(m_kind);
    // The module was asked for earlier and load has just found no host, so false lets it fail
    // without another look.
    if (state.asked.load()) return false;
    std::lock_guard<std::mutex> guard(state.lock);
    // Another thread may have finished the request while this one waited for the lock; true then
    // tells load that a second look at the host pays off.
    if (state.asked.load()) return underlayHost(pObject) != nullptr;
    ++state.requests;
    // Only the static module map is asked; a missing module is no error.
    if (WzRxDynamicLinker* pLinker = rxDynamicLinker())
    {
        WzString name;
        // DWF and DGN use fixed module names, while the PDF name comes from the system services.
        // Without those services the name stays empty and nothing is loaded, yet the request still
        // counts as made.
        if (m_kind == Kind::kDwf)
            name = WzString(u"HV_DwfUnderlay");
        else if (m_kind == Kind::kDgn)
            name = WzString(u"HV_DgnUnderlay");
        else if (const WzRxSystemServicesPtr pServices = pLinker->systemServices())
            name = pServices->moduleFileName(WzString(u"PdfModuleVI"));
        if (!name.isEmpty()) pLinker->loadModule(name, true);
    }
    // Set after loadModule: a thread that sees true on the quick path must not get there while the
    // module is still loading. If loadModule throws, the flag stays false and a later call tries
    // again.
    state.asked.store(true);
    return true;
}

void WzDbUnderlayDefinitionImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::restoreAfterLoad(pObject, format, version);
    bool noLoad = false;
    // When the data has no 1000 string, m_noLoad keeps the value it had before.
    if (firstAcadStringIsNoLoad(pObject, noLoad)) m_noLoad = noLoad;
}

WzDbUnderlayDefinition::WzDbUnderlayDefinition(WzDbUnderlayDefinitionImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbDwfDefinition> WzDbDwfDefinition::createObject()
{
    return newUnderlayDefinition<WzDbDwfDefinition>(UnderlayKind::kDwf);
}
WzRxObjectPtr WzDbDwfDefinition::pseudoConstructor() { return WzRxObjectPtr(createObject()); }
WzSmartPtr<WzDbDgnDefinition> WzDbDgnDefinition::createObject()
{
    return newUnderlayDefinition<WzDbDgnDefinition>(UnderlayKind::kDgn);
}
WzRxObjectPtr WzDbDgnDefinition::pseudoConstructor() { return WzRxObjectPtr(createObject()); }
WzSmartPtr<WzDbPdfDefinition> WzDbPdfDefinition::createObject()
{
    return newUnderlayDefinition<WzDbPdfDefinition>(UnderlayKind::kPdf);
}
WzRxObjectPtr WzDbPdfDefinition::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzString WzDbUnderlayDefinition::sourceFileName() const
{
    requireReadOpen();
    return definitionImpl(this)->m_sourceFileName;
}

WzString WzDbUnderlayDefinition::itemName() const
{
    requireReadOpen();
    return definitionImpl(this)->m_itemName;
}

void WzDbUnderlayDefinition::setSourceFileName(const WzString& name)
{
    requireWriteOpen();
    WzDbUnderlayDefinitionImpl* p = definitionImpl(this);
    p->m_sourceFileName = name;
    // resolvedFileName returns a stored path without searching, so the old one has to go. An item
    // already loaded stays until the next load.
    p->m_resolvedFileName = WzString();
}

void WzDbUnderlayDefinition::setItemName(const WzString& name)
{
    requireWriteOpen();
    // The name is looked up during load, so a change shows after the next successful load.
    definitionImpl(this)->m_itemName = name;
}

bool WzDbUnderlayDefinition::isLoaded() const
{
    requireReadOpen();
    WzDbUnderlayDefinitionImpl* p = definitionImpl(this);
    if (p->m_loadPending)
    {
        // The lazy load is the definition's own cache, taken on a read open.
        if (!p->m_noLoad) const_cast<WzDbUnderlayDefinition*>(this)->load(WzString());
        // Cleared for a suppressed definition too, so later calls just report the state. If load
        // throws, this line is not reached and the next call tries again.
        p->m_loadPending = false;
    }
    return p->m_loaded;
}

bool WzDbUnderlayDefinition::loadFailed() const
{
    requireReadOpen();
    return definitionImpl(this)->m_loadFailed;
}

bool WzDbUnderlayDefinition::isLoadSuppressed() const
{
    requireReadOpen();
    return definitionImpl(this)->m_noLoad;
}

WzResult WzDbUnderlayDefinition::load(const WzString& password)
{
    WzDbUnderlayDefinitionImpl* p = definitionImpl(this);
    const WzDbUnderlayHostPE* pHost = underlayHost(this);
    if (!pHost)
    {
        // The comma operator records the failure first and then returns the code.
        if (!p->loadUnderlayModule(this)) return p->m_loadFailed = true, eProtocolExtensionObjectIsBad;
        pHost = underlayHost(this);
        if (!pHost) return p->m_loadFailed = true, eProtocolExtensionObjectIsBad;
    }
    const WzString path = resolvedFileName();
    WzSmartPtr<WzDbUnderlayFile> pFile;
    WzResult r = pHost->loadUnderlayFile(database(), path, password, pFile);
    if (r == eThePasswordIsIncorrect)
    {
        WzDbDatabase* pDb = database();
        if (!pDb) return eNoDatabase;
        WzDbHostAppServices* pServices = pDb->appServices();
        if (!pServices) return eThePasswordIsIncorrect;
        const WzRxObjectPtr pCacheObject = pServices->passwordCache();
        auto* pCache = dynamic_cast<WzPwdCacheImpl*>(pCacheObject.get());
        WzString cached;
        // Tries the cached passwords in order until one opens the file or copyAt runs out; r keeps
        // the code of the last try. Without a cache the loop does not run.
        for (std::uint32_t i = 0; pCache && r != eOk && pCache->copyAt(i, cached); ++i)
            r = pHost->loadUnderlayFile(pDb, path, cached, pFile);
        if (r == eThePasswordIsIncorrect)
        {
            // Only the host's own source of passwords: no dialog here.
            WzString asked;
            // Leaving here does not set m_loadFailed, whereas a wrong password given by the host
            // falls through to the failure branch below.
            if (!pServices->getPassword(path, asked)) return eThePasswordIsIncorrect;
            r = pHost->loadUnderlayFile(pDb, path, asked, pFile);
            // Stored after it has opened the file, so wrong passwords stay out of the cache.
            if (r == eOk && pCache) pCache->add(asked);
        }
    }
    if (r != eOk)
    {
        // m_loaded and m_item are left alone, so a failed reload keeps the item of an earlier
        // load.
        p->m_loadFailed = true;
        return r;
    }
    // A call that reports success without a file ends like a missing item, with eKeyNotFound.
    p->m_item = pFile ? pFile->getItem(p->m_itemName) : WzSmartPtr<WzDbUnderlayItem>();
    p->m_loaded = static_cast<bool>(p->m_item);
    if (!p->m_loaded) return eKeyNotFound;
    p->m_loadFailed = false;
    p->m_noLoad = false;
    // An explicit load overrides the suppression; with the marker still in the data,
    // restoreAfterLoad could set m_noLoad again.
    removeNoLoadMarker(this);
    return eOk;
}

WzSmartPtr<WzDbUnderlayItem> WzDbUnderlayDefinition::underlayItem() const
{
    requireReadOpen();
    const WzDbUnderlayDefinitionImpl* p = definitionImpl(this);
    return p->m_loaded ? p->m_item : WzSmartPtr<WzDbUnderlayItem>();
}

WzString WzDbUnderlayDefinition::resolvedFileName() const
{
    requireReadOpen();
    WzDbUnderlayDefinitionImpl* p = definitionImpl(this);
    // Only a path that was found is kept. After an empty result the next call searches again, so a
    // file that turns up later is still found.
    if (!p->m_resolvedFileName.isEmpty()) return p->m_resolvedFileName;
    WzDbDatabase* pDb = database();
    if (!pDb) throw WzError(eNoDatabase);
    // The confined search: a name that leads out of the drawing's and the
    // support folders finds nothing.
    WzDbHostAppServices* pServices = pDb->appServices();
    // Without services or a source name the answer is an empty string.
    if (pServices && !p->m_sourceFileName.isEmpty())
        p->m_resolvedFileName = pServices->findFile(p->m_sourceFileName, pDb, kUnderlayFile);
    return p->m_resolvedFileName;
}

WzDbObjectId WzDbUnderlayDefinition::addToDefinitionDictionary(WzDbDatabase* pDb, const WzString& key)
{
    // Tested before the database check, so an empty key throws even for an object that already has
    // an id.
    if (key.isEmpty()) throw WzError(eInvalidInput);
    if (database()) return objectId();
    if (!pDb) throw WzError(eNoDatabase);
    // A class with the DXF name PDFDEFINITION gets the dictionary ACAD_PDFDEFINITIONS.
    WzString name(u"ACAD_");
    name += dynamicClass()->dxfClassName();
    name += WzString(u"S");
    const WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
    WzDbObjectId dictId = pNamed->getAt(name);
    if (dictId.isNull())
    {
        const WzDbDictionaryPtr pNew = WzDbDictionary::createObject();
        dictId = pNamed->setAt(name, pNew.get());
    }
    const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(dictId.openOrThrow(WzDb::kForWrite).get());
    // Tested before setAt, so the definition already stored under the key keeps its place.
    if (pDict->has(key)) throw WzError(eDuplicateKey);
    return pDict->setAt(key, this);
}

namespace
{
struct UnderlayDefinitionFiledClass
{
    using Impl = WzDbUnderlayDefinitionImpl;
    using Rows = UnderlayDefinitionFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbUnderlayDefinition";
    static constexpr bool kDxfReadsToEnd = true;
};
} // namespace

WZ_FILED_OBJECT(WzDbUnderlayDefinition, WzDbObject, UnderlayDefinitionFiledClass)
