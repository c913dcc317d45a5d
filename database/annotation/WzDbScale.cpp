/*
 * Keeps named pairs of paper and drawing units as database objects, and mirrors each into two
 * in-memory collections, plain and view, as a context carrying the scale's values and object id.
 * syncScaleCollections fills the collections from the stored list, or through addDefaultScales
 * when the list has no entries; after that, rename, erase and un-erase update them entry by entry.
 * The shared rule is that a collection entry belonging to another live scale is neither replaced
 * nor dropped, which heldByOtherScale checks. Cloning goes through findFreeScaleName, which either
 * finds an equal scale to merge into or supplies an unused name.
 */
#include "database/annotation/WzDbScale.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/undo/WzDbUndoFiler.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbScale, WzDbObject, AcDbScale)
WZ_DB_DEFINE_CREATOR(AcDbScale, &WzDbScale::pseudoConstructor)

const WzDbDefaultScale kWzDefaultScales[33] = {
    {u"A0", u"1:1", 1, 1},
    {u"A1", u"1:2", 1, 2},
    {u"A2", u"1:4", 1, 4},
    {u"A3", u"1:5", 1, 5},
    {u"A4", u"1:8", 1, 8},
    {u"A5", u"1:10", 1, 10},
    {u"A6", u"1:16", 1, 16},
    {u"A7", u"1:20", 1, 20},
    {u"A8", u"1:30", 1, 30},
    {u"A9", u"1:40", 1, 40},
    {u"B0", u"1:50", 1, 50},
    {u"B1", u"1:100", 1, 100},
    {u"B2", u"2:1", 2, 1},
    {u"B3", u"4:1", 4, 1},
    {u"B4", u"8:1", 8, 1},
    {u"B5", u"10:1", 10, 1},
    {u"B6", u"100:1", 100, 1},
    {u"B7", u"1/128\" = 1'-0\"", 0.0078125, 12},
    {u"B8", u"1/64\" = 1'-0\"", 0.015625, 12},
    {u"B9", u"1/32\" = 1'-0\"", 0.03125, 12},
    {u"C0", u"1/16\" = 1'-0\"", 0.0625, 12},
    {u"C1", u"3/32\" = 1'-0\"", 0.09375, 12},
    {u"C2", u"1/8\" = 1'-0\"", 0.125, 12},
    {u"C3", u"3/16\" = 1'-0\"", 0.1875, 12},
    {u"C4", u"1/4\" = 1'-0\"", 0.25, 12},
    {u"C5", u"3/8\" = 1'-0\"", 0.375, 12},
    {u"C6", u"1/2\" = 1'-0\"", 0.5, 12},
    {u"C7", u"3/4\" = 1'-0\"", 0.75, 12},
    {u"C8", u"1\" = 1'-0\"", 1, 12},
    {u"C9", u"1-1/2\" = 1'-0\"", 1.5, 12},
    {u"D0", u"3\" = 1'-0\"", 3, 12},
    {u"D1", u"6\" = 1'-0\"", 6, 12},
    {u"D2", u"1'-0\" = 1'-0\"", 12, 12},
};

namespace
{
// Serves two checks: drawing units of this size or smaller count as zero in scaleRatio, and units
// that differ by no more than this count as equal in findFreeScaleName.
constexpr double kScaleUnitsTolerance = 1e-10;

// Getters go through here so that the read-open check comes before the data is touched. The result
// is not const although the argument is, so callers must keep to reading.
WzDbScaleImpl* scaleImpl(const WzDbScale* p)
{
    return static_cast<WzDbScaleImpl*>(WzDbObject::requireReadOpen(p));
}

// A file value that is not finite becomes the default 1.
double finiteUnits(double value)
{
    return std::isfinite(value) ? value : 1.0;
}

// The temporary flag: written 0; a DWG read takes 1 as temporary, a DXF read
// passes 70 over.
struct ScaleTemporaryFlag
{
    // Since writing stores 0 whatever the flag holds, a temporary scale that is saved and read
    // again comes back as not temporary.
    static void readDwg(WzDbDwgFiler* pFiler, WzDbScaleImpl& r) { r.m_scale.m_isTemporary = pFiler->readInt16() == 1; }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbScaleImpl&) { pFiler->writeInt16(0); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbScaleImpl&)
    {
        if (code != 70) return false;
        // The value is read and dropped so that the filer moves past it; returning true then
        // reports the group as handled, while false above leaves other codes unread.
        pFiler->readInt16();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbScaleImpl&) { pFiler->writeInt16(70, 0); }
};

// Units read that are not finite become 1.
template <double WzDbAnnotationScaleData::*Units> struct ScaleFiniteUnits
{
    // The member pointer lets one step serve both unit fields. The filer argument is ignored, so
    // the same step fits any filer type.
    template <class F> static void after(F*, WzDbScaleImpl& r) { r.m_scale.*Units = finiteUnits(r.m_scale.*Units); }
};
using ScalePaperUnits = ScaleFiniteUnits<&WzDbAnnotationScaleData::m_paperUnits>;
using ScaleDrawingUnits = ScaleFiniteUnits<&WzDbAnnotationScaleData::m_drawingUnits>;

// The rows of WzDbScale.fields.def as one visit.
#define WZ_ROWS ScaleFieldRows
#define WZ_ROWS_TABLE "database/annotation/WzDbScale.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// A new context of the collection's kind carrying the scale's values.
WzDbAnnotationScalePtr contextFor(const WzDbAnnotationScaleData& values, const WzDbObjectId& scaleId, bool view)
{
    // Both arms must have one type, so the view object is wrapped in the base pointer; it stays a
    // view context underneath.
    WzDbAnnotationScalePtr p =
        view ? WzDbAnnotationScalePtr(WzDbAnnotationScaleView::createObject().get()) : WzDbAnnotationScale::createObject();
    // The id is set on a copy, so the scale's own data is not changed by making a context for it.
    WzDbAnnotationScaleData data = values;
    data.m_scaleId = scaleId;
    p->setData(data);
    return p;
}

// Whether the collection's entry under the name stands for another scale
// that is still there: a second scale of the same name never takes it over.
bool heldByOtherScale(const WzDbAnnotationScaleCollection* pCollection, const WzString& name, const WzDbObjectId& own)
{
    // Three cases leave the name open to the caller: no entry, an entry with a null id, and an
    // entry whose scale is erased. The scale's own entry is not a conflict either.
    const WzDbObjectContextPtr pEntry = pCollection->getContext(name);
    if (!pEntry) return false;
    const WzDbObjectId id = pEntry->contextId();
    return !id.isNull() && id != own && !id.isErased();
}

// Common body of the four add functions. A missing scale or collection is passed over, and the
// first context registered under a name stays: with two scales called "1:2", the second one adds
// nothing.
void addScaleTo(const WzDbScale* pScale, WzDbAnnotationScaleCollection* pCollection, bool view)
{
    if (!pScale || !pCollection) return;
    const WzDbAnnotationScaleData& values = pScale->scaleData();
    // A nameless scale of a damaged list cannot be asked for by name: no
    // context stands for it, as none can be added without a name.
    if (values.m_name.isEmpty() || pCollection->hasContext(values.m_name)) return;
    pCollection->putContext(values.m_name, contextFor(values, pScale->objectId(), view).get());
}
} // namespace

WzDbScale::WzDbScale(WzDbScaleImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbScale> WzDbScale::createObject()
{
    return wzCreateObjectWithImpl<WzDbScale, WzDbScaleImpl>();
}

// The creator registered for AcDbScale above; it gives the same kind of object as createObject, in
// the general pointer type the class registry works with.
WzRxObjectPtr WzDbScale::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

// Hands out a reference to the live data, not a copy: later changes to the scale show through it,
// and it must not be used after the scale is gone.
const WzDbAnnotationScaleData& WzDbScale::scaleData() const
{
    return scaleImpl(this)->m_scale;
}

WzString WzDbScale::scaleName() const { return scaleImpl(this)->m_scale.m_name; }
double WzDbScale::paperUnits() const { return scaleImpl(this)->m_scale.m_paperUnits; }
double WzDbScale::drawingUnits() const { return scaleImpl(this)->m_scale.m_drawingUnits; }
bool WzDbScale::isUnitScale() const { return scaleImpl(this)->m_scale.m_isUnitScale; }
bool WzDbScale::isTemporary() const { return scaleImpl(this)->m_scale.m_isTemporary; }

// For 1/8" = 1'-0" this gives 0.125 / 12, about 0.0104. The result 0 stands for "no usable ratio",
// so callers must test for it before dividing by it.
double WzDbScale::scaleRatio() const
{
    const WzDbAnnotationScaleData& s = scaleImpl(this)->m_scale;
    // The comparison is negated so that drawing units that are not a number also end here: every
    // comparison with such a value is false.
    if (!(std::fabs(s.m_drawingUnits) > kScaleUnitsTolerance)) return 0.0;
    // A ratio that is no positive finite number (units of opposite signs, or
    // a quotient past the range) is as unusable as one of no drawing units.
    const double ratio = s.m_paperUnits / s.m_drawingUnits;
    return std::isfinite(ratio) && ratio > 0.0 ? ratio : 0.0;
}

void WzDbScale::setPaperUnits(double value)
{
    requireWriteOpen(true, true);
    static_cast<WzDbScaleImpl*>(m_pImpl)->m_scale.m_paperUnits = value;
}

void WzDbScale::setDrawingUnits(double value)
{
    requireWriteOpen(true, true);
    static_cast<WzDbScaleImpl*>(m_pImpl)->m_scale.m_drawingUnits = value;
}

void WzDbScale::setIsUnitScale(bool value)
{
    requireWriteOpen(true, true);
    static_cast<WzDbScaleImpl*>(m_pImpl)->m_scale.m_isUnitScale = value;
}

void WzDbScale::setIsTemporary(bool value)
{
    requireWriteOpen(true, true);
    static_cast<WzDbScaleImpl*>(m_pImpl)->m_scale.m_isTemporary = value;
}

void WzDbScale::setScaleNameRaw(const WzString& name)
{
    WzString& stored = static_cast<WzDbScaleImpl*>(m_pImpl)->m_scale.m_name;
    if (stored.compare(name) != 0) stored = name;
}

void WzDbScale::setScaleName(const WzString& name)
{
    WzDbScaleImpl* pImpl = static_cast<WzDbScaleImpl*>(m_pImpl);
    // Taken as a copy, because the undo record and both collection lookups need the old name. An
    // equal name returns before the write-open step, so such a call records no undo.
    const WzString oldName = pImpl->m_scale.m_name;
    if (oldName.compare(name) == 0) return;
    WzDbDatabase* pDb = database();
    if (!pDb)
    {
        pImpl->m_scale.m_name = name;
        return;
    }
    requireWriteOpen(false, true);
    // The order of writing is fixed by applyPartialUndo, which reads the opcode and then the name.
    // Without a recorder the rename goes on unrecorded.
    if (WzDbDwgFiler* pRecorder = undoRecorder())
    {
        wzWriteUndoHead(pRecorder, WzDbScale::desc(), kRenameUndoOpcode);
        pRecorder->writeString(oldName);
    }
    const WzDbObjectId own = objectId();
    // Each collection is decided on its own, so the name may be free in one and held in the other.
    // Say scales P and Q are both "1:2" and the entry is P's: renaming Q to "1:3" leaves "1:2"
    // alone and puts a new context under "1:3".
    for (int i = 0; i < 2; ++i)
    {
        WzDbAnnotationScaleCollection* pCollection =
            i == 0 ? annotationScaleCollection(pDb) : annotationScaleViewCollection(pDb);
        if (!pCollection) continue;
        const WzDbObjectContextPtr pEntry = pCollection->getContext(oldName);
        const bool ownEntry = pEntry && pEntry->contextId() == own;
        // The name of another scale stays that scale's; a scale that shared
        // its old name with another takes the new name when it is free (a
        // collection not yet filled from the list is left for the filling).
        if (heldByOtherScale(pCollection, name, own))
        {
            // Only this scale's own old entry may go. It is not entered again under the new name,
            // so the scale then has no context in this collection.
            if (ownEntry) pCollection->dropContext(oldName);
        }
        else if (ownEntry)
            pCollection->rekeyContext(oldName, name);
        else if (!pCollection->isEmpty())
        {
            // The stored name is still the old one here, so the new name has to be set in the copy
            // before the context is made from it.
            WzDbAnnotationScaleData values = pImpl->m_scale;
            values.m_name = name;
            pCollection->putContext(name, contextFor(values, own, i == 1).get());
        }
    }
    // Stored last: if a collection update throws, the scale itself still has its old name.
    pImpl->m_scale.m_name = name;
}

// Records of other classes go to the base. For a rename, the reads must follow the order in which
// setScaleName wrote them.
void WzDbScale::applyPartialUndo(WzDbDwgFiler* pFiler, WzRxClass* pClass)
{
    if (pClass != WzDbScale::desc())
    {
        WzDbObject::applyPartialUndo(pFiler, pClass);
        return;
    }
    // Other opcodes are not this class's: they are passed over.
    if (pFiler->readInt16() != kRenameUndoOpcode) return;
    // Going back through setScaleName moves the collection entries as well, and with a recorder
    // present it records the name being replaced, so the undo can itself be reversed.
    setScaleName(pFiler->readString());
}

// Keeps the collections in step when the scale is erased or restored. A scale outside a database
// has no collections, so there is nothing to do and the call succeeds.
WzResult WzDbScale::subErase(bool erasing)
{
    WzDbDatabase* pDb = database();
    if (!pDb) return eOk;
    const WzDbAnnotationScaleData& values = scaleImpl(this)->m_scale;
    WzDbAnnotationScaleCollection* const collections[2] = {annotationScaleCollection(pDb),
                                                           annotationScaleViewCollection(pDb)};
    if (erasing)
    {
        bool wasCurrent[2] = {false, false};
        for (int i = 0; i < 2; ++i)
        {
            if (!collections[i]) continue;
            // Whether this scale is current is noted before its entry is dropped, since the answer
            // is needed further down, after the entry has gone.
            const WzDbObjectContextPtr pCurrent = collections[i]->cachedCurrent();
            wasCurrent[i] = pCurrent && pCurrent->contextId() == objectId();
            // With two scales of one name the entry may be the other one's; dropping by name alone
            // would then take a live scale out of the collection.
            if (!heldByOtherScale(collections[i], values.m_name, objectId())) collections[i]->dropContext(values.m_name);
        }
        // The database's current scale must not stay on a scale that is gone:
        // it is resolved again, and the collections follow it.
        WzDbDatabaseImpl* pDbImpl = pDb->impl();
        // This has to be cleared before currentAnnotationScale is called below, or that call could
        // find the erased scale still stored.
        if (const WzDbObjectContext* pCurrent = static_cast<const WzDbObjectContext*>(pDbImpl->m_CANNOSCALE.get()))
            if (pCurrent->contextId() == objectId()) pDbImpl->m_CANNOSCALE = nullptr;
        // The plain collection takes over the newly resolved current scale, while the view
        // collection's cached one is only cleared. A collection whose current context was another
        // scale keeps it.
        if (wasCurrent[0] && collections[0]) collections[0]->setCachedCurrent(pDb->currentAnnotationScale().get());
        if (wasCurrent[1] && collections[1]) collections[1]->setCachedCurrent(nullptr);
        return eOk;
    }
    // Restoring makes new contexts from the stored values. If another live scale has taken the
    // name in the meantime, that entry stays and this scale gets none in that collection.
    for (int i = 0; i < 2; ++i)
        if (collections[i] && !heldByOtherScale(collections[i], values.m_name, objectId()))
            collections[i]->putContext(values.m_name, contextFor(values, objectId(), i == 1).get());
    return eOk;
}

// Called on the clone, with the surviving scale's id first. An object that cannot be opened for
// writing is passed over without an error, so the two steps do not depend on each other.
void WzDbScale::redirectOwnedTo(const WzDbObjectId& scaleId, const WzDbObjectId& listId)
{
    // What the clone owns (its extension dictionary) belongs to that scale.
    const WzDbObjectId ext = extensionDictionary();
    WzDbObjectPtr pOwned;
    if (!ext.isNull() && ext.openObject(pOwned, WzDb::kForWrite, false) == eOk) pOwned->setOwnerId(scaleId);
    WzDbObjectPtr pScale;
    if (scaleId.openObject(pScale, WzDb::kForWrite, false) == eOk) pScale->removePersistentReactor(listId);
    addPersistentReactor(listId);
}

void WzDbScale::appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping)
{
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pOwner);
    if (!pDict) throw WzError(eInvalidOwnerObject);
    // The link to the previous owner is removed while ownerId still names it; the steps below can
    // give the clone a new owner.
    removePersistentReactor(ownerId());
    const WzString name = scaleName();
    WzString freeName;
    WzDbObjectId sameValued;
    bool taken = findFreeScaleName(name, pDict->objectId(), this, freeName, sameValued);
    const std::int32_t length = name.getLength();
    // The length is tested first because a name shorter than the five characters of "_XREF" would
    // give a negative offset into its text.
    const bool endsXref = length >= 5 && WzString(name.chars() + (length - 5)).compare(WzString(u"_XREF")) == 0;
    if (!taken || (sameValued.isNull() && !mapping.xrefBlockId().isNull() && (mapping.cloneContext() & 0xE) == 0 &&
                   !endsXref))
    {
        WzString secondFree;
        WzDbObjectId secondSame;
        const WzString xrefName = name + WzString(u"_XREF");
        taken = findFreeScaleName(xrefName, pDict->objectId(), this, secondFree, secondSame);
        freeName = secondFree;
        sameValued = secondSame;
    }
    if (taken && !sameValued.isNull())
    {
        // Pointing the pair at the existing scale makes the mapping lead there instead of to the
        // clone.
        pair.m_value = sameValued;
        // The clone merges into that scale: it is not added to the list.
        if (mapping.duplicateRecordMode() == 2)
            redirectOwnedTo(sameValued, pDict->objectId());
        else if (!objectId().isNull())
            if (WzDbDatabase* pDest = mapping.destinationDatabase()) setOwnerId(pDest->objectId());
        return;
    }
    // The rename must come before the clone enters the list, where two scales would otherwise
    // share a name.
    if (freeName.compare(name) != 0) setScaleName(freeName);
    // The key is not the scale's name. Name lookups in this code read the name from each scale, so
    // key and name need not agree, as with the default pair "A0" and "1:1".
    pDict->setAt(WzString(u"*A"), this);
}

// A null result means that no replacement object is supplied, which covers three outcomes: the
// scale is kept as it is, it has been erased, or no proxy could be made.
WzDbObjectPtr WzDbScaleImpl::decomposeForSave(WzDbObject* pObject, int flag, int version)
{
    if (since(version, WzDwgVersion::R2000)) return nullptr;
    const WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    // Both erasing and handing over the identity change the object, so it is brought to write
    // access before either.
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    // With no host services to ask, round trip counts as wanted, so from R13 on the scale is not
    // erased.
    if (before(version, WzDwgVersion::R13) || (pServices && !pServices->getSAVEROUNDTRIP()))
    {
        const WzResult erased = pObject->erase(true);
        if (erased != eOk) throw WzError(erased);
        return nullptr;
    }
    if (flag == 0) return nullptr;
    // A release without scales keeps the scale as a proxy of it.
    const WzDbProxyObjectPtr pProxy = makeProxyObject(pObject, version, 0);
    if (!pProxy) return nullptr;
    // The proxy takes over the scale's identity, so that references to the scale lead to the
    // proxy.
    pObject->transferIdentityTo(pProxy.get());
    return WzDbObjectPtr(pProxy.get());
}

const WzRxClass* WzDbScale::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

namespace
{
// The scale's filing for its entry points (WzDbFiledClass.h); the extended
// data after the fields stays for the object base.
struct ScaleFiledClass
{
    using Impl = WzDbScaleImpl;
    using Rows = ScaleFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbScale";
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToEnd = true;
};
} // namespace

// Supplies the DWG and DXF read and write overrides from the settings in ScaleFiledClass, which is
// why they have no bodies of their own here.
WZ_FILED_OBJECT(WzDbScale, WzDbObject, ScaleFiledClass)

// --- the scale list ----------------------------------------------------------------------

void addScaleToCollection(const WzDbScale* pScale, WzDbAnnotationScaleCollection* pCollection)
{
    addScaleTo(pScale, pCollection, false);
}

void addScaleToViewCollection(const WzDbScale* pScale, WzDbAnnotationScaleCollection* pCollection)
{
    addScaleTo(pScale, pCollection, true);
}

void addScaleToCollection(const WzDbObjectId& scaleId, WzDbAnnotationScaleCollection* pCollection)
{
    // The opened scale is held by temporaries that last until the end of the full statement, so it
    // stays open for the whole call.
    addScaleTo(checkedCast<WzDbScale>(scaleId.openOrThrow(WzDb::kForRead).get()).get(), pCollection, false);
}

void addScaleToViewCollection(const WzDbObjectId& scaleId, WzDbAnnotationScaleCollection* pCollection)
{
    addScaleTo(checkedCast<WzDbScale>(scaleId.openOrThrow(WzDb::kForRead).get()).get(), pCollection, true);
}

// May create the list and still return without adding anything is not possible: a list made here
// is empty and is filled at once, while an existing list with even one entry is kept.
void addDefaultScales(WzDbDatabase* pDb)
{
    if (!pDb) return;
    const WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
    WzDbAnnotationScaleCollection* pScales = annotationScaleCollection(pDb);
    WzDbAnnotationScaleCollection* pViews = annotationScaleViewCollection(pDb);
    const WzDbObjectId listId = pNamed->getAt(WzString(u"ACAD_SCALELIST"));
    WzDbDictionaryPtr pList;
    if (listId.isNull() || listId.isErased())
    {
        pList = WzDbDictionary::createObject();
        pNamed->setAt(WzString(u"ACAD_SCALELIST"), pList.get());
    }
    else
    {
        pList = checkedCast<WzDbDictionary>(listId.openOrThrow(WzDb::kForWrite).get());
    }
    if (pList->numEntries() != 0) return;
    for (std::size_t i = 0; i < std::size(kWzDefaultScales); ++i)
    {
        const WzDbDefaultScale& d = kWzDefaultScales[i];
        const WzDbScalePtr pScale = WzDbScale::createObject();
        // The values are set directly, without the setters' write-open step, as the scale is new
        // and not yet in the list.
        WzDbAnnotationScaleData& s = static_cast<WzDbScaleImpl*>(WzDbObjectImpl::getImpl(pScale.get()))->m_scale;
        s.m_name = WzString(d.name);
        s.m_drawingUnits = d.drawingUnits;
        s.m_paperUnits = d.paperUnits;
        // Only the first row is marked. The last one, 12 to 12, also has a ratio of 1 but is not
        // flagged as the unit scale.
        s.m_isUnitScale = i == 0;
        // The scale must enter the list first, because this call yields the id that its contexts
        // carry.
        const WzDbObjectId id = pList->setAt(WzString(d.key), pScale.get());
        // Made even when there is no plain collection, because the first one also becomes the
        // database's current scale.
        const WzDbAnnotationScalePtr pContext = contextFor(s, id, false);
        if (pScales) pScales->putContext(s.m_name, pContext.get());
        if (pViews) pViews->putContext(s.m_name, contextFor(s, id, true).get());
        if (i == 0) pDb->impl()->setCurrentAnnotationScale(pContext.get());
    }
}

void syncScaleCollections(const WzDbObjectId& scaleListId, WzDbAuditInfo* pAuditInfo)
{
    if (scaleListId.isNull()) return;
    WzDbDatabase* pDb = scaleListId.database();
    WzDbAnnotationScaleCollection* pScales = annotationScaleCollection(pDb);
    WzDbAnnotationScaleCollection* pViews = annotationScaleViewCollection(pDb);
    // An already filled plain collection ends the call, so repeated calls are cheap. The view
    // collection is not tested; if it is missing, the add functions pass it over.
    if (!pScales || !pScales->isEmpty()) return;
    WzDbDictionaryPtr pList = checkedCast<WzDbDictionary>(scaleListId.openOrThrow(WzDb::kForRead).get());
    std::uint32_t entries = 0;
    std::vector<WzDbObjectId> stale;
    for (WzDbDictionaryIteratorPtr it = pList->newIterator(1); !it->done(); it->next())
    {
        // Counted before the entry is opened, so a list whose entries cannot be opened does not
        // pass for an empty one and gets no defaults.
        ++entries;
        const WzDbObjectId id = it->objectId();
        WzDbObjectPtr pEntry;
        if (id.openObject(pEntry, WzDb::kForRead, false) != eOk) continue;
        if (const WzDbScalePtr pScale = tryCast<WzDbScale>(pEntry.get()))
        {
            addScaleToCollection(pScale.get(), pScales);
            addScaleToViewCollection(pScale.get(), pViews);
            continue;
        }
        if (!pEntry->isProxy()) continue;
        // A proxy is first asked to turn back into the scale it stands for.
        const WzDbProxyObjectPtr pProxy = tryCast<WzDbProxyObject>(pEntry.get());
        // The class name is taken while the entry is open, since the report further down needs it
        // after the entry has been released and possibly converted.
        const WzString proxied = pProxy ? pProxy->proxiedClassName() : pEntry->dynamicClass()->className();
        // The read access is released before the entry is opened for writing, and the write access
        // before it is read again to see what class it has now.
        pEntry = nullptr;
        if (id.openObject(pEntry, WzDb::kForWrite, false) == eOk) restoreProxiedClass(pEntry.get(), pAuditInfo);
        pEntry = nullptr;
        if (id.openObject(pEntry, WzDb::kForRead, false) == eOk)
            if (const WzDbScalePtr pScale = tryCast<WzDbScale>(pEntry.get()))
            {
                addScaleToCollection(pScale.get(), pScales);
                addScaleToViewCollection(pScale.get(), pViews);
                continue;
            }
        // Still of another class: an invalid entry, a scale list holds
        // scales only.
        if (!pAuditInfo) throw WzError(eDwgNeedsRecovery);
        pAuditInfo->errorsFound(1);
        pAuditInfo->errorsFixed(1);
        pEntry = nullptr;
        if (id.openObject(pEntry, WzDb::kForWrite, false) != eOk) continue;
        pAuditInfo->reportError(pEntry.get(), formatMessageArgs(eInvalidUseOfEntity, proxied.chars()), WzString(),
                                WzString(messageText(eRemoved)));
        // A proxy whose class forbids erasing leaves the list all the same.
        if (pEntry->erase(true) != eOk) stale.push_back(id);
    }
    // Removal waits until the loop is over so that the list does not change under its iterator.
    // The list is also open only for reading until then, and is released before it is opened for
    // writing.
    if (!stale.empty())
    {
        pList = nullptr;
        const WzDbDictionaryPtr pWritable = checkedCast<WzDbDictionary>(scaleListId.openOrThrow(WzDb::kForWrite).get());
        for (const WzDbObjectId& id : stale) pWritable->removeById(id);
    }
    // addDefaultScales fills both collections itself, so no second pass over the list is needed.
    if (entries == 0) addDefaultScales(pDb);
}

// With "1:2" and "1:2(2)" in the list, a search for "1:2" tries "(2)" and then "(3)", and returns
// true with freeName "1:2(3)". The result tells whether the original name was taken, not whether
// the search failed.
bool findFreeScaleName(const WzString& name, const WzDbObjectId& scaleListId, const WzDbScale* pPlaced,
                       WzString& freeName, WzDbObjectId& sameValuedId)
{
    freeName = name;
    sameValuedId = WzDbObjectId();
    bool taken = false;
    const WzDbDictionaryPtr pList = checkedCast<WzDbDictionary>(scaleListId.openOrThrow(WzDb::kForRead).get());
    // One pass collects every name with its scale; the first clash of each
    // candidate name decides as a rescan from the start would.
    struct Entry
    {
        WzDbObjectId id;
        double paper, drawing;
    };
    std::map<WzString, Entry, WzContextNameLess> byName;
    for (WzDbDictionaryIteratorPtr it = pList->newIterator(1); !it->done(); it->next())
    {
        const WzDbObjectPtr pEntry = it->objectId().openOrThrow(WzDb::kForRead);
        const WzDbScalePtr pScale = checkedCast<WzDbScale>(pEntry.get());
        // emplace keeps the entry already present, so of several scales with one name the first in
        // list order is the one compared. WzContextNameLess decides which names count as the same.
        byName.emplace(pScale->scaleName(), Entry{pScale->objectId(), pScale->paperUnits(), pScale->drawingUnits()});
    }
    const double paper = pPlaced ? pPlaced->paperUnits() : 0.0, drawing = pPlaced ? pPlaced->drawingUnits() : 0.0;
    for (int counter = 2;; ++counter)
    {
        const auto found = byName.find(freeName);
        if (found == byName.end()) return taken;
        taken = true;
        // The match may come from a later candidate: if "1:2" has other units but "1:2(2)" has the
        // same ones, the latter's id is returned. Once set it is not replaced, and without pPlaced
        // it stays null.
        if (sameValuedId.isNull() && pPlaced && std::fabs(found->second.drawing - drawing) <= kScaleUnitsTolerance &&
            std::fabs(found->second.paper - paper) <= kScaleUnitsTolerance)
            sameValuedId = found->second.id;
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "(%d)", counter);
        // The suffix is added to the original name, not to the last candidate, which gives
        // "1:2(3)" and not "1:2(2)(3)". The list is finite, so a free number is reached.
        freeName = name + WzString(suffix);
    }
}
