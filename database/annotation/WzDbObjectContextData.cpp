/*
 * Implements the record that per-scale data share: a version, a default flag, the id of a scale
 * and a context cached from that id. The id is the lasting value; the context is looked up from it
 * after loading or on first use, and dropped when another scale is read. Filing runs through small
 * row structs over one field table, and hasScalePart() tells them whether the class files the
 * scale as well. Before a save to an old release, the object may be erased or give its identity to
 * a proxy.
 */
#include "database/annotation/WzDbObjectContextData.h"

#include "database/annotation/WzDbScale.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbObjectContextData, WzDbObject, AcDbObjectContextData)
WZ_DB_DEFINE_MEMBERS(WzDbAnnotScaleObjectContextData, WzDbObjectContextData, AcDbAnnotScaleObjectContextData)
WZ_DB_DEFINE_CREATOR(AcDbAnnotScaleObjectContextData, &WzDbAnnotScaleObjectContextData::pseudoConstructor)

namespace
{
// The const methods reach the record through here, so they demand an object open for reading. The
// pointer is not const because filing needs a record it can change: a DXF write stores the version
// back.
WzDbObjectContextDataImpl* dataImpl(const WzDbObjectContextData* p)
{
    return static_cast<WzDbObjectContextDataImpl*>(WzDbObject::requireReadOpen(p));
}

// The context registered in the scale collection of the scale's database
// under the name of the scale object; null when none.
WzDbObjectContextPtr contextOfScale(const WzDbObjectId& scaleId)
{
    if (scaleId.isNull()) return nullptr;
    WzDbObjectPtr pObject;
    if (scaleId.openObject(pObject, WzDb::kForRead, false) != eOk) return nullptr;
    const WzDbScalePtr pScale = tryCast<WzDbScale>(pObject.get());
    if (!pScale) return nullptr;
    WzDbDatabase* pDb = scaleId.database();
    if (!pDb) return nullptr;
    const WzDbObjectContextManagerPtr pManager = pDb->objectContextManager();
    WzDbObjectContextCollection* pCollection =
        pManager ? pManager->contextCollection(WzString(kWzAnnotationScalesCollection)) : nullptr;
    // The collection is searched by name, while the data know their scale by id; hence the
    // comparison that follows. If two scale objects are both named "1:50", only the one whose id
    // the found context carries gets an answer, the other gets null.
    WzDbObjectContextPtr pFound = pCollection ? pCollection->getContext(pScale->scaleName()) : nullptr;
    // A name another scale of the list holds is not this scale's context.
    if (pFound && pFound->contextId() != scaleId) return nullptr;
    return pFound;
}

// The DXF writer and reader share these two constants, so a section is found again only under
// exactly this text.
const WzString kBaseMarker(u"AcDbObjectContextData");
const WzString kScaleMarker(u"AcDbAnnotScaleObjectContextData");

// What the base's rows file: the record, and whether the class has the
// annotation-scale part.
struct ContextDataFiling
{
    static constexpr bool kChecksItsNumbers = true;
    // Being a reference, it stays writable through a const ContextDataFiling; that is how writeDxf
    // can update the version.
    WzDbObjectContextDataImpl& impl;
    bool bScale;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
};

// The version: a DXF write gives the release's value and stores it back
// (releases after 2010 know version 4, older ones read at most 3).
struct ContextDataVersion
{
    static void readDwg(WzDbDwgFiler* pFiler, ContextDataFiling& r) { r.impl.m_version = pFiler->readInt16(); }
    static void writeDwg(WzDbDwgFiler* pFiler, const ContextDataFiling& r) { pFiler->writeInt16(r.impl.m_version); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ContextDataFiling& r)
    {
        // False leaves the group unclaimed, since it is not the version.
        if (code != 70) return false;
        r.impl.m_version = pFiler->readInt16();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ContextDataFiling& r)
    {
        // Writing to a newer release turns version 3 into 4, and writing the same object to an
        // older one afterwards turns it back into 3. A 2 stays 2 for the older release, as only
        // values from 4 up are lowered. The DWG row writes the stored number unchanged.
        if (since(pFiler->fileVersion(), WzDwgVersion::R2010))
            r.impl.m_version = 4;
        else if (r.impl.m_version >= 4)
            r.impl.m_version = 3;
        // The version row also opens the section: the marker has to precede the first group,
        // because the reader looks for it before it reads any.
        pFiler->writeString(100, kBaseMarker);
        pFiler->writeInt16(70, r.impl.m_version);
    }
};

// A scale read anew: the cached context is looked up again on first use.
struct ContextDataForgetContext
{
    template <class F> static void after(F*, ContextDataFiling& r) { r.impl.m_pContext = nullptr; }
};

// The scale's own DXF section: its marker, then 340 as the very next group.
struct ContextDataScaleSection
{
    static void writeDxf(WzDbDxfFiler* pFiler, const ContextDataFiling& r)
    {
        // Classes without the scale part write neither the marker nor an empty 340.
        if (!r.bScale) return;
        pFiler->writeString(100, kScaleMarker);
        pFiler->writeObjectId(340, r.impl.m_scaleId);
    }
    static WzResult readSection(WzDbDxfFiler* pFiler, ContextDataFiling& r)
    {
        // Both end checks come before the look at the next code, so a section that stops right
        // after its marker is reported as a bad sequence too.
        if (pFiler->atEndOfFile() || pFiler->atEndOfObject() || pFiler->nextGroupCode() != 340)
            return eBadDxfSequence;
        r.impl.m_scaleId = pFiler->readObjectId();
        // The cached context belongs to the id just replaced.
        r.impl.m_pContext = nullptr;
        return eOk;
    }
};

// The rows of WzDbObjectContextData.fields.def as one visit.
#define WZ_ROWS ContextDataFieldRows
#define WZ_ROWS_TABLE "database/annotation/WzDbObjectContextData.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzDbObjectContextData::WzDbObjectContextData(WzDbObjectContextDataImpl* pImpl) noexcept : WzDbObject(pImpl) {}

// Fills the cache although it is const, which the mutable member allows. A failed lookup is not
// remembered: the cache stays null and the next call searches again, so a scale registered later
// is still found.
WzDbObjectContextPtr WzDbObjectContextData::context() const
{
    const WzDbObjectContextDataImpl* p = dataImpl(this);
    if (!p->m_pContext && !p->m_scaleId.isNull()) p->m_pContext = contextOfScale(p->m_scaleId);
    return p->m_pContext;
}

// Compares ids, not pointers, so two context objects for the same scale match. If either side is
// null the answer is false, even when both are.
bool WzDbObjectContextData::matchesContext(const WzDbObjectContext* pContext) const
{
    const WzDbObjectContextPtr pOwn = context();
    return pOwn && pContext && pOwn->contextId() == pContext->contextId();
}

// Sets the id together with the pointer, so that the two cannot name different scales; null clears
// both.
void WzDbObjectContextData::setContext(WzDbObjectContext* pContext)
{
    auto* p = static_cast<WzDbObjectContextDataImpl*>(m_pImpl);
    if (p->m_pContext.get() != pContext) p->m_pContext = WzDbObjectContextPtr(pContext);
    p->m_scaleId = pContext ? pContext->contextId() : WzDbObjectId();
}

// Drops only the cached pointer. The id stays, so the next context() looks the scale up again.
void WzDbObjectContextData::releaseContext()
{
    static_cast<WzDbObjectContextDataImpl*>(m_pImpl)->m_pContext = nullptr;
}

// The output is written only on success; a caller's starting value survives a null id or a scale
// that does not open.
WzResult WzDbObjectContextData::getScale(double& scale) const
{
    const WzDbObjectContextDataImpl* p = dataImpl(this);
    WzDbObjectPtr pObject;
    if (p->m_scaleId.isNull() || p->m_scaleId.openObject(pObject, WzDb::kForRead, false) != eOk)
        return eNullObjectPointer;
    scale = checkedCast<WzDbScale>(pObject.get())->scaleRatio();
    return eOk;
}

bool WzDbObjectContextData::isDefault() const
{
    return dataImpl(this)->m_isDefault;
}

// Touches this object's flag alone. Clearing the flag of the former default is up to the caller.
void WzDbObjectContextData::setIsDefault(bool isDefault)
{
    requireWriteOpen(true, true);
    static_cast<WzDbObjectContextDataImpl*>(m_pImpl)->m_isDefault = isDefault;
}

std::int16_t WzDbObjectContextData::version() const
{
    return dataImpl(this)->m_version;
}

WzDbObjectId WzDbObjectContextData::scaleId() const
{
    return dataImpl(this)->m_scaleId;
}

void WzDbObjectContextData::copyContentsFrom(const WzRxObject* pSource)
{
    if (!pSource) throw WzError(eNullObjectPointer);
    // The classes must be identical, so data of a derived class are refused as well. The checks
    // precede the write request, which means a refused source leaves this object untouched.
    if (pSource->dynamicClass() != dynamicClass() || !dynamic_cast<const WzDbObjectContextData*>(pSource))
        throw WzError(eWrongObjectType);
    const WzDbObjectContextDataImpl* s = dataImpl(static_cast<const WzDbObjectContextData*>(pSource));
    requireWriteOpen(true, true);
    auto* p = static_cast<WzDbObjectContextDataImpl*>(m_pImpl);
    p->m_version = s->m_version;
    p->m_isDefault = s->m_isDefault;
    p->m_scaleId = s->m_scaleId;
    // Copied along with the id above, so the cache cannot keep pointing at the previous scale.
    p->m_pContext = s->m_pContext;
}

const WzRxClass* WzDbObjectContextData::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

// DWG fields carry no codes, so base part and rows must be written in the order in which
// readDwgFields takes them.
void WzDbObjectContextData::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbObjectContextDataImpl* p = dataImpl(this);
    WzDbObject::writeDwgFields(pFiler);
    wzfields::writeDwgTable(pFiler, ContextDataFiling{*p, hasScalePart()}, ContextDataFieldRows{});
}

WzResult WzDbObjectContextData::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    ContextDataFiling record{*static_cast<WzDbObjectContextDataImpl*>(m_pImpl), hasScalePart()};
    return wzfields::readDwgRows(pFiler, record, ContextDataFieldRows{});
}

void WzDbObjectContextData::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbObject::writeDxfFields(pFiler);
    wzfields::writeDxfTable(pFiler, ContextDataFiling{*dataImpl(this), hasScalePart()}, ContextDataFieldRows{});
}

WzResult WzDbObjectContextData::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    ContextDataFiling record{*static_cast<WzDbObjectContextDataImpl*>(m_pImpl), hasScalePart()};
    // A missing marker is no error: version and default flag then keep the values they had.
    if (pFiler->atSubclassData(kBaseMarker)) wzfields::readDxfGroupsToEnd(pFiler, record, ContextDataFieldRows{});
    // Asked only of classes with the scale part, and only after the base section, which is the
    // order the writer uses. Without this marker the read still succeeds and the scale id is
    // unchanged.
    if (record.bScale && pFiler->atSubclassData(kScaleMarker))
        return ContextDataScaleSection::readSection(pFiler, record);
    return eOk;
}

void WzDbObjectContextDataImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::restoreAfterLoad(pObject, format, version);
    if (m_scaleId.isNull()) return;
    // If the scale is not found the cache becomes null, and context() tries again on demand.
    m_pContext = contextOfScale(m_scaleId);
}

// Null means that no other object is to be saved in place of this one; it covers both the erased
// and the kept case.
WzDbObjectPtr WzDbObjectContextDataImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    if (since(version, WzDwgVersion::R2000) || !pObject) return nullptr;
    // Without a database or host services the setting cannot be asked, and the data are treated as
    // if round-trip data were kept.
    const WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    if (pServices && !pServices->getSAVEROUNDTRIP())
    {
        if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
        const WzResult erased = pObject->erase(true);
        // Thrown because the null returned below would make a failed erase look like a finished
        // one.
        if (erased != eOk) throw WzError(erased);
        return nullptr;
    }
    if (format == 0) return nullptr;
    const WzDbProxyObjectPtr pProxy = makeProxyObject(pObject, version, 0);
    // The proxy is made before the identity moves, so a failure here leaves the object as it was.
    if (!pProxy) return nullptr;
    // Handing over the identity changes this object, which may be open only for reading at this
    // point.
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    pObject->transferIdentityTo(pProxy.get());
    return WzDbObjectPtr(pProxy.get());
}

// --- the annotation-scale base ------------------------------------------------------------

WzDbAnnotScaleObjectContextData::WzDbAnnotScaleObjectContextData(WzDbObjectContextDataImpl* pImpl) noexcept
    : WzDbObjectContextData(pImpl)
{
}

WzSmartPtr<WzDbAnnotScaleObjectContextData> WzDbAnnotScaleObjectContextData::createObject()
{
    // Uses the same record class as the common base, which is why the static casts of m_pImpl
    // above hold for this class.
    return wzCreateObjectWithImpl<WzDbAnnotScaleObjectContextData, WzDbObjectContextDataImpl>();
}

WzRxObjectPtr WzDbAnnotScaleObjectContextData::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

const WzRxClass* WzDbAnnotScaleObjectContextData::filedStateClass() const
{
    return filedThrough(WzDbObjectContextData::filedStateClass(), WzDbObjectContextData::desc(), desc());
}
