/*
 * Maintains a list of object ids and files it to DWG and DXF. DWG stores a count followed by soft
 * pointers, which are read straight into the list. A DXF read first collects handles and maps them
 * to ids afterwards, either through a resolver added to the load or at once when the filer has no
 * resolver chain. Saving to older versions can take the list out of its owning dictionary or turn
 * it into a proxy.
 */
#include "database/objects/WzDbFieldList.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/DxfLoadResolver.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbFieldList, WzDbObject, AcDbFieldList)
WZ_DB_DEFINE_CREATOR(AcDbFieldList, &WzDbFieldList::pseudoConstructor)

namespace
{
// The open state is not checked here, so the public methods call requireReadOpen or
// requireWriteOpen before using the result.
WzDbFieldListImpl* fieldListImpl(const WzDbFieldList* p)
{
    return static_cast<WzDbFieldListImpl*>(WzDbObjectImpl::getImpl(p));
}

// Maps handles to ids once every object of the file exists.
void appendResolvedHandles(WzDbFieldListImpl* pImpl, WzDbDatabase* pDb, const WzArray<std::uint64_t>& handles)
{
    // Without a database no handle can be mapped, and the list stays as it is.
    if (!pDb) return;
    for (const std::uint64_t h : handles)
    {
        const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(h), false);
        // A handle that matches no object is dropped without an error, so the list may end up
        // shorter than the number of 330 groups.
        if (!id.isNull()) pImpl->m_ids.append(id);
    }
}

// Keeps the list's id, not the list: a list erased before the resolver runs
// is skipped.
class FieldListHandleResolver : public DxfLoadResolver
{
public:
    // The resolver takes over the handles because the filing record that gathered them is a local
    // of readDxfFields and is gone by the time resolve runs.
    FieldListHandleResolver(const WzDbObjectId& listId, WzArray<std::uint64_t> handles)
        : m_listId(listId), m_handles(std::move(handles))
    {
    }
    void resolve() override
    {
        if (m_listId.isNull() || m_listId.isErased()) return;
        WzDbObjectPtr pOpened;
        // The list is reopened for writing because its ids change here. If it cannot be opened, or
        // is not a field list, the handles are dropped quietly.
        if (m_listId.openObject(pOpened, WzDb::kForWrite, false) != eOk) return;
        const WzDbFieldListPtr pList = tryCast<WzDbFieldList>(pOpened.get());
        if (pList) appendResolvedHandles(fieldListImpl(pList.get()), m_listId.database(), m_handles);
    }

private:
    WzDbObjectId m_listId;
    WzArray<std::uint64_t> m_handles;
};

// What the field list's rows file: the list, the number of ids a DWG read
// found before the flag, and the handles of a DXF read (resolved once the
// file's objects exist).
struct FieldListFiling
{
    explicit FieldListFiling(WzDbFieldListImpl& list) : impl(list) {}
    // A reference, so what the rows read lands directly in the object's own list.
    WzDbFieldListImpl& impl;
    std::uint32_t count = 0;
    WzArray<std::uint64_t> handles;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
};

struct FieldListIds
{
    // The count is unsigned and never reserved from: each id is read from
    // the data left, and a read past it throws 83.
    static void readDwg(WzDbDwgFiler* pFiler, FieldListFiling& r)
    {
        for (std::uint32_t i = 0; i < r.count; ++i)
        {
            const WzDbObjectId id = pFiler->readSoftPointerId();
            // Null pointers are left out: a count of 3 with one null among them gives two ids, and
            // the next write stores 2 as the count.
            if (!id.isNull()) r.impl.m_ids.append(id);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const FieldListFiling& r)
    {
        for (const WzDbObjectId& id : r.impl.m_ids) pFiler->writeSoftPointerId(id);
    }
    // 90 is written but passed over when read: the 330 groups count.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, FieldListFiling& r)
    {
        if (code != 330) return false;
        // Only the handle is kept, since the object it names may come later in the file.
        r.handles.append(pFiler->readHandle());
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const FieldListFiling& r)
    {
        pFiler->writeInt32(90, static_cast<std::int32_t>(r.impl.m_ids.length()));
        for (const WzDbObjectId& id : r.impl.m_ids) pFiler->writeObjectId(330, id);
    }
};

// The rows of WzDbFieldList.fields.def as one visit.
#define WZ_ROWS FieldListFieldRows
#define WZ_ROWS_TABLE "database/objects/WzDbFieldList.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzDbFieldList::WzDbFieldList(WzDbFieldListImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbFieldList> WzDbFieldList::createObject()
{
    return wzCreateObjectWithImpl<WzDbFieldList, WzDbFieldListImpl>();
}

WzRxObjectPtr WzDbFieldList::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

WzDbObjectId WzDbFieldList::idAt(std::uint32_t index) const
{
    requireReadOpen();
    const WzDbFieldListImpl* pImpl = fieldListImpl(this);
    // The index is unsigned, so the upper bound is the only test needed: with three ids, index 3
    // throws.
    if (index >= pImpl->m_ids.length()) throw WzError_InvalidIndex();
    return pImpl->m_ids[index];
}

std::uint32_t WzDbFieldList::count() const
{
    requireReadOpen();
    return fieldListImpl(this)->m_ids.length();
}

void WzDbFieldList::addId(const WzDbObjectId& id)
{
    requireWriteOpen(true, true);
    WzDbFieldListImpl* pImpl = fieldListImpl(this);
    // Adding an id that is already there changes nothing. The search is linear, so its cost grows
    // with the list.
    if (!pImpl->m_ids.contains(id)) pImpl->m_ids.append(id);
}

// Removes the first match and stops, which is enough for ids added through addId. An absent id is
// no error: the result is eOk either way.
WzResult WzDbFieldList::removeField(const WzDbObjectId& id)
{
    requireWriteOpen(true, true);
    WzDbFieldListImpl* pImpl = fieldListImpl(this);
    for (std::uint32_t i = 0; i < pImpl->m_ids.length(); ++i)
    {
        if (pImpl->m_ids[i] != id) continue;
        pImpl->m_ids.removeAt(i);
        break;
    }
    return eOk;
}

const WzRxClass* WzDbFieldList::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

namespace
{
// The field list's DWG filing (WzDbFiledClass.h): a read starts without
// ids; the rows visit a record with the id count.
struct FieldListFiledClass
{
    using Impl = WzDbFieldListImpl;
    using Rows = FieldListFieldRows;
    static constexpr bool kLeavesFailedRead = true;
    // Emptying the list first makes a repeated read replace the ids instead of adding to them.
    static void startDwg(WzDbFieldListImpl& r) { r.m_ids.setLogicalLength(0); }
    // One record type serves reading and writing, hence the const_cast: reading needs a mutable
    // list, while writing must leave it unchanged. The count starts at the current length, which
    // is the value a write needs.
    static FieldListFiling filed(const WzDbFieldListImpl* p)
    {
        FieldListFiling filing{*const_cast<WzDbFieldListImpl*>(p)};
        filing.count = p->m_ids.length();
        return filing;
    }
};
} // namespace

// Covers DWG only. The DXF pair is written out below because the ids stand under one marker, a
// second marker follows them, and the handles need resolving after the read.
WZ_FILED_OBJECT_DWG(WzDbFieldList, WzDbObject, FieldListFiledClass)

void WzDbFieldList::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    // The order matters to the reader: "AcDbIdSet" opens the ids, and "AcDbFieldList" follows them
    // with no groups of its own.
    pFiler->writeString(100, WzString(u"AcDbIdSet"));
    const FieldListFiling filing{*fieldListImpl(this)};
    wzfields::writeDxfTable(pFiler, filing, FieldListFieldRows{});
    pFiler->writeString(100, WzString(u"AcDbFieldList"));
}

WzResult WzDbFieldList::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    // Without this marker the read still succeeds, and the existing ids are kept because the list
    // is emptied only further down.
    if (!pFiler->atSubclassData(WzString(u"AcDbIdSet"))) return eOk;
    FieldListFiling filing{*fieldListImpl(this)};
    filing.impl.m_ids.setLogicalLength(0);
    wzfields::readDxfGroupsToEnd(pFiler, filing, FieldListFieldRows{});
    WzDbFilerController* pController = pFiler->controller();
    // With a resolver chain the mapping waits until the objects of the file exist. Otherwise it
    // happens right here and finds only objects already in the database.
    if (pController && pController->dxfResolverChain())
    {
        DxfLoadResolverPtr pResolver(
            new WzRxObjectImpl<FieldListHandleResolver>(objectId(), std::move(filing.handles)), kWzAttach);
        pResolver->apply(pFiler);
    }
    else
    {
        // The filer's database is preferred, with the list's own as fallback.
        WzDbDatabase* pDb = pFiler->database();
        appendResolvedHandles(&filing.impl, pDb ? pDb : database(), filing.handles);
    }
    pFiler->atSubclassData(WzString(u"AcDbFieldList"));
    return eOk;
}

// Chooses by target version. Before R13, or before R2004 with round trip off, the list is removed
// from its owning dictionary. Otherwise, before R2000 and with a nonzero saveType, it becomes a
// proxy. With round trip on, R13 and saveType 1 give a proxy, while saveType 0 gives null.
WzDbProxyObjectPtr WzDbFieldListImpl::convertForSave(WzDbObject* pObject, int saveType, int version)
{
    WzDbDatabase* pDb = pObject->database();
    WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    // Round trip counts as on when there is no database or no host services to ask.
    const bool roundTrip = !pServices || pServices->getSAVEROUNDTRIP();
    if (before(version, WzDwgVersion::R13) || (!roundTrip && before(version, WzDwgVersion::R2004)))
    {
        WzDbObjectPtr pOwner;
        // Removal needs an owner that opens for writing and is a dictionary; if not, the entry
        // stays. Null is returned in both cases, just as when no conversion applies.
        if (pObject->ownerId().openObject(pOwner, WzDb::kForWrite, false) == eOk)
        {
            if (const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pOwner.get()))
                pDict->removeById(pObject->objectId());
        }
        return nullptr;
    }
    if (before(version, WzDwgVersion::R2000) && saveType != 0) return makeProxyObject(pObject, version, 0);
    return nullptr;
}
