// The database's annotation-scale state: its object-context manager with the
// two scale collections, the current annotation scale (CANNOSCALE) and its
// resolution, and the variable CANNOSCALE by name.

#include "database/annotation/WzDbAnnotationScaleState.h"

#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbScale.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/header/WzSysVarErrors.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

// Each collection is made for this database and handed to the manager before the manager is stored
// in the database, so whoever reaches it through the database finds both collections registered.
// Calling this again replaces the manager the database held.
void wzMakeObjectContextManager(WzDbDatabase* pDb)
{
    const WzDbObjectContextManagerPtr pManager = WzDbObjectContextManager::createObject();
    pManager->registerContextCollection(WzString(kWzAnnotationScalesCollection),
                                        createAnnotationScaleCollection(pDb).get());
    pManager->registerContextCollection(WzString(kWzAnnotationScaleViewCollection),
                                        createAnnotationScaleViewCollection(pDb).get());
    pDb->impl()->m_pObjectContextManager = WzRxObjectPtr(pManager.get());
}

WzDbObjectContextManagerPtr WzDbDatabase::objectContextManager() const
{
    // The member is held as a plain WzRxObjectPtr, so this unchecked cast relies on
    // wzMakeObjectContextManager storing a WzDbObjectContextManager there. Before that call the
    // result is null.
    return WzDbObjectContextManagerPtr(static_cast<WzDbObjectContextManager*>(impl()->m_pObjectContextManager.get()));
}

// The member changes in every case; the returned result speaks only of the collection. Null clears
// the current scale, and with no collection the member alone carries it.
WzResult WzDbDatabaseImpl::setCurrentAnnotationScale(WzDbAnnotationScale* pScale)
{
    m_CANNOSCALE = WzRxObjectPtr(pScale);
    WzDbAnnotationScaleCollection* pScales = annotationScaleCollection(m_pDatabase);
    if (!pScales) return eOk;
    if (!pScale)
    {
        pScales->setCachedCurrent(nullptr);
        return eOk;
    }
    return pScales->setCurrentContext(pScale);
}

// The stored scale is answered at once. Otherwise the search goes from the CANNOSCALE dictionary
// variable to the scale named 1:1 and then to the first scale of the collection. If the variable
// says 1:50 and the collection has no such scale, 1:1 is taken.
WzDbAnnotationScalePtr WzDbDatabase::resolveCannoscale()
{
    WzDbDatabaseImpl* pImpl = impl();
    if (pImpl->m_CANNOSCALE) return WzDbAnnotationScalePtr(static_cast<WzDbAnnotationScale*>(pImpl->m_CANNOSCALE.get()));
    syncScaleCollections(scaleListDictionaryId(true));
    // Syncing the collections may itself have set the current scale, which then wins over the
    // search below.
    if (pImpl->m_CANNOSCALE) return WzDbAnnotationScalePtr(static_cast<WzDbAnnotationScale*>(pImpl->m_CANNOSCALE.get()));

    WzDbAnnotationScaleCollection* pScales = annotationScaleCollection(this);
    if (!pScales) return nullptr;
    WzDbObjectContextPtr pFound;
    // A missing variable dictionary or variable is no error.
    const WzDbDictionaryVarPtr pVariable = openDictionaryVariable(this, WzString(u"CANNOSCALE"), WzDb::kForRead);
    if (pVariable) pFound = pScales->getContext(pVariable->value());
    if (!pFound) pFound = pScales->getContext(WzString(u"1:1"));
    if (!pFound)
    {
        const WzDbObjectContextCollectionIteratorPtr it = pScales->newIterator();
        if (!it->done()) pFound = it->context();
    }
    const WzDbAnnotationScalePtr pResult = tryCast<WzDbAnnotationScale>(pFound.get());
    // The find is stored, so later calls return from the first test. An empty collection leaves it
    // null, and the next call searches again.
    pImpl->setCurrentAnnotationScale(pResult.get());
    return pResult;
}

// In model space, or while a file is being read, the value goes to the database itself. In a
// layout it goes to the current viewport, and the call throws when that viewport is the overall
// one. A viewport that cannot be opened for writing sends the value back to the database.
void WzDbDatabase::setCANNOSCALE(WzDbAnnotationScale* pScale)
{
    // The reference is held until the end, whatever path is taken.
    const WzDbAnnotationScalePtr pHeld(pScale);
    if (getTILEMODE() || isReadingFile())
    {
        storeCANNOSCALE(pScale);
        return;
    }
    // In a paper-space layout the scale belongs to the active viewport; the
    // sheet itself has none.
    const WzDbObjectPtr pLayoutObject = currentLayoutId().openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbLayout> pLayout = checkedCast<WzDbLayout>(pLayoutObject.get());
    const WzDbObjectId viewportId = pLayout->currentViewportId();
    if (!(viewportId != pLayout->overallViewportId())) throw WzError_InvalidSysvarValue(WzString(u"CANNOSCALE"));
    WzDbObjectPtr pViewportObject;
    if (viewportId.openObject(pViewportObject, WzDb::kForWrite, false) != eOk || !pViewportObject)
    {
        storeCANNOSCALE(pScale);
        return;
    }
    checkedCast<WzDbViewport>(pViewportObject.get())->setAnnotationScale(pScale);
}

WzDbAnnotationScalePtr WzDbDatabase::currentAnnotationScale()
{
    return resolveCannoscale();
}

// Unlike setCANNOSCALE, this does not refuse the sheet: a missing layout, viewport or scale falls
// through to the database's own scale. Only a layout id that is set but cannot be opened throws.
WzDbAnnotationScalePtr WzDbDatabase::currentSpaceAnnotationScale()
{
    if (getTILEMODE()) return resolveCannoscale();
    const WzDbObjectId layoutId = currentLayoutId();
    if (!layoutId.isNull())
    {
        const WzDbObjectPtr pLayoutObject = layoutId.openOrThrow(WzDb::kForRead);
        const auto* pLayout = dynamic_cast<const WzDbLayout*>(pLayoutObject.get());
        WzDbObjectPtr pViewportObject;
        if (pLayout && pLayout->currentViewportId().openObject(pViewportObject, WzDb::kForRead, false) == eOk)
        {
            const auto* pViewport = dynamic_cast<const WzDbViewport*>(pViewportObject.get());
            const WzSmartPtr<WzDbScale> pScale = pViewport ? pViewport->annotationScale() : WzSmartPtr<WzDbScale>();
            WzDbAnnotationScaleCollection* pScales = pScale ? annotationScaleCollection(this) : nullptr;
            // The viewport holds a WzDbScale, while callers need the matching context object of
            // the collection, so the two are joined by name. A viewport scale whose name the
            // collection lacks falls back to CANNOSCALE.
            if (pScales)
                if (WzDbAnnotationScalePtr pFound = tryCast<WzDbAnnotationScale>(pScales->getContext(pScale->scaleName()).get()))
                    return pFound;
        }
    }
    return resolveCannoscale();
}

bool WzDbDatabase::isDimStyleAnnotative()
{
    WzDbObjectPtr pStyle;
    if (getDIMSTYLE().openObject(pStyle, WzDb::kForRead, false) != eOk || !pStyle) return false;
    const auto* pRecord = dynamic_cast<const WzDbDimStyleTableRecord*>(pStyle.get());
    if (!pRecord) return false;
    // The extension belongs to the style's class, not to the single style, so the style has to be
    // passed to it again.
    const WzSmartPtr<WzDbAnnotativeObjectPE> pExtension = tryCast<WzDbAnnotativeObjectPE>(pStyle.get());
    return pExtension && pExtension->annotative(pStyle.get());
}

WzSmartPtr<WzResBuf> getDimannoVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    return WzResBuf::newInt16Buffer(5003, pDb->isDimStyleAnnotative() ? 1 : 0);
}

// Reading the variable can change state, because resolveCannoscale may sync the collections and
// store a current scale. When no scale is found the buffer holds an empty string; only a null
// database gives a null buffer.
WzSmartPtr<WzResBuf> getCannoscaleVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    const WzDbAnnotationScalePtr pScale = pDb->resolveCannoscale();
    return WzResBuf::newStringBuffer(5005, pScale ? pScale->name() : WzString());
}

// The sync comes first so that the name is looked up in collections that match the scale list. An
// unknown name and a layout whose overall viewport is current end in the same error. The value
// buffer must not be null.
void cannoscaleSetter(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    if (!pDb) return;
    syncScaleCollections(pDb->scaleListDictionaryId(true));
    const WzString name = pValue->stringValue();
    WzDbAnnotationScaleCollection* pScales = annotationScaleCollection(pDb);
    const WzDbAnnotationScalePtr pScale =
        pScales ? checkedCast<WzDbAnnotationScale>(pScales->getContext(name).get()) : WzDbAnnotationScalePtr();
    if (!pScale) throw WzError_InvalidSysvarValue(WzString(u"CANNOSCALE"));
    pDb->setCANNOSCALE(pScale.get());
}

void wzSyncScalesAfterLoad(WzDbDatabase* pDb, WzDbAuditInfo* pAuditInfo)
{
    if (!pDb) return;
    try
    {
        // Only a WzError is caught here; other exceptions pass on to the loader. Without host
        // services the error is dropped silently.
        syncScaleCollections(pDb->scaleListDictionaryId(false), pAuditInfo);
    }
    catch (const WzError& e)
    {
        // A damaged scale list leaves the collections as far as they got: the
        // drawing itself stays readable, and the host hears of it.
        if (WzDbHostAppServices* pServices = pDb->impl()->m_pAppServices) pServices->warning(nullptr, e.description());
    }
}
