// The common data every object files before its own: erase state (undo),
// owner, persistent reactors, extension dictionary and the stored-file flag in
// DWG; handle, reactors, extension dictionary and owner in DXF (one list,
// WzDbObject.fields.def); and the whole-object entry points that add the
// extended data.

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/objectmodel/WzDbErrors.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzXDataBuffer.h"
#include "database/objectmodel/WzXDataIterator.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

#include <utility>
#include <unordered_set>

namespace
{
// The stub's mark of an object written once to a DXF file.
constexpr std::uint32_t kWrittenOnceMark = 0x20;
// Reactor ids of a file are read in chunks, so nothing is sized from the count.
constexpr std::uint32_t kReactorChunk = 65535;
// Groups of setXData for an id filer.
constexpr std::uint32_t kIdFilerGroupLimit = 65535;

// Appends ids of one file that are not in the list yet. A file's ids all
// belong to the database it is read into, so the stub is the identity; past
// a few ids a set keeps the check linear (a record can name the same objects
// over and over).
class FileIdListAppender
{
public:
    explicit FileIdListAppender(WzDbObjectIdArray& ids) : m_ids(ids) {}
    void append(const WzDbObjectId& id)
    {
        if (m_ids.length() < kLinearLimit)
        {
            if (!m_ids.contains(id)) m_ids.append(id);
            return;
        }
        if (m_seen.empty())
            for (const WzDbObjectId& present : m_ids) m_seen.insert(present.stub());
        if (m_seen.insert(id.stub()).second) m_ids.append(id);
    }

private:
    static constexpr std::uint32_t kLinearLimit = 16;
    WzDbObjectIdArray& m_ids;
    std::unordered_set<const WzDbStub*> m_seen;
};

bool endsSubclassData(int code) { return code == 0 || code == 100 || code == 101 || code == 1001 || code == -1; }

// Reads groups of a "{NAME" block up to its closing "}" (nested blocks count).
template <class OnGroup>
void readBraceBlock(WzDbDxfFiler* pFiler, OnGroup onGroup)
{
    int depth = 1;
    while (depth > 0)
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1 || code == 0)
        {
            if (code == 0) pFiler->pushBackGroup();
            return;
        }
        if (code == 102)
        {
            const WzString text = pFiler->readStringValue();
            if (text.getLength() && text.chars()[0] == u'{') ++depth;
            if (text.getLength() && text.chars()[0] == u'}') --depth;
            continue;
        }
        onGroup(code);
    }
}

// What the rows of WzDbObject.fields.def file: the object's record, and what
// a DXF read keeps across its groups.
struct ObjectFiling
{
    ObjectFiling(const WzDbObject& o, const WzDbObjectImpl& i)
        : object(const_cast<WzDbObject&>(o)), impl(const_cast<WzDbObjectImpl&>(i))
    {
    }
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }

    WzDbObject& object;
    WzDbObjectImpl& impl;
    // The reactors of a DXF file's read, each once.
    FileIdListAppender* pUniqueReactors = nullptr;
    // What the reads take before storing it through the object.
    std::uint8_t undoState = 0;
    WzDbObjectId owner;
};

// An undo record's first byte: erased (1), appended to the undo (2).
struct ObjectUndoState
{
    static void after(WzDbDxfFiler*, ObjectFiling&) {}
    static void after(WzDbDwgFiler*, ObjectFiling& r)
    {
        r.object.requireReadOpen();
        r.impl.setErased((r.undoState & 1) != 0);
        if (r.undoState & 2) r.impl.setFlags(WzDbObjectImpl::kAppendUndo);
    }
    static std::uint8_t written(WzDbDwgFiler*, const ObjectFiling& r)
    {
        std::uint8_t state = 0;
        if (!r.impl.m_id.isNull() && r.impl.m_id.isErased()) state |= 1;
        if (r.impl.isSet(WzDbObjectImpl::kAppendUndo)) state |= 2;
        return state;
    }
};

// The handle of DXF (the loader gives it on a read: 5 and 105 are passed
// over).
struct ObjectHandle
{
    static bool readDxf(WzDbDxfFiler*, int code, ObjectFiling&) { return code == 5 || code == 105; }
    static void writeDxf(WzDbDxfFiler* pFiler, const ObjectFiling& r)
    {
        pFiler->writeHandle(r.object.dxfHandleGroupCode(), r.impl.m_id.handleRef().value());
    }
};

// The owner: a hard pointer for wblock clones, else a soft one. A file
// object without one learns it from the objects the loader still has to read
// (the loader keeps that walk iterative and guarded). DXF 330.
struct ObjectClonedOwner
{
    static void after(WzDbDxfFiler*, ObjectFiling&) {}
    static void after(WzDbDwgFiler*, ObjectFiling& r)
    {
        if (WzDbStub* pStub = r.impl.m_id.stub()) pStub->setOwnerId(r.owner);
    }
    static WzDbObjectId written(WzDbDwgFiler*, const ObjectFiling& r) { return r.impl.ownerId(); }
};
struct ObjectOwner
{
    static void after(WzDbDwgFiler* pFiler, ObjectFiling& r)
    {
        WzDbObjectImpl& impl = r.impl;
        WzDbStub* pStub = impl.m_id.stub();
        if (!pStub) return;
        if (pFiler->kind() != WzDbFiler::FileFiler)
            pStub->setOwnerId(r.owner);
        else if (!r.owner.isNull())
            impl.setOwnerIdRaw(r.owner);
        else if (pStub->ownerId().isNull())
        {
            WzDbFilerController* pController = pFiler->controller();
            if (pController && !pController->auditInfo()) pController->loadPendingUntilOwnerKnown(pStub);
        }
    }
    static void after(WzDbDxfFiler*, ObjectFiling& r) { r.object.setOwnerId(r.owner); }
    template <class F> static WzDbObjectId written(F*, const ObjectFiling& r) { return r.impl.ownerId(); }
};

// The persistent reactors and the extension dictionary (DWG: with the
// stored-file flag from 2013 on; the entity mode files them alone). DXF: the
// "{ACAD_REACTORS" and "{ACAD_XDICTIONARY" blocks; a file's reactors each
// once, erased ones left out of files; a bag filer's new dictionary is
// given this owner.
struct ObjectReactorsAndExtensionDictionary
{
    static void readDwg(WzDbDwgFiler* pFiler, ObjectFiling& r) { r.impl.readReactorsAndExtDict(pFiler); }
    static void writeDwg(WzDbDwgFiler* pFiler, const ObjectFiling& r) { r.impl.writeReactorsAndExtDict(pFiler); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ObjectFiling& r)
    {
        if (code != 102) return false;
        WzDbObjectImpl& impl = r.impl;
        if (pFiler->valueIsText(u"{ACAD_REACTORS"))
        {
            const bool file = pFiler->kind() == WzDbFiler::FileFiler;
            readBraceBlock(pFiler, [&](int c) {
                if (c != 330) return;
                const WzDbObjectId id = pFiler->readObjectId();
                if (!file)
                    impl.m_persistentReactors.append(id);
                else if (!id.isNull())
                    r.pUniqueReactors->append(id);
            });
        }
        else if (pFiler->valueIsText(u"{ACAD_XDICTIONARY"))
            readBraceBlock(pFiler, [&](int c) {
                if (c != 360) return;
                const WzDbObjectId id = pFiler->readObjectId();
                if (pFiler->kind() == WzDbFiler::BagFiler && id != impl.m_extDictId && !id.isNull())
                {
                    if (WzDbObjectPtr pDict = id.open(WzDb::kForWrite)) pDict->setOwnerId(r.object.objectId());
                }
                impl.m_extDictId = id;
            });
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ObjectFiling& r)
    {
        const WzDbObjectImpl& impl = r.impl;
        if (!impl.m_persistentReactors.isEmpty())
        {
            pFiler->writeString(102, WzString(u"{ACAD_REACTORS"));
            const bool file = pFiler->kind() == WzDbFiler::FileFiler;
            for (const WzDbObjectId& id : impl.m_persistentReactors)
                if (!file || !id.isErased()) pFiler->writeObjectId(330, id);
            pFiler->writeString(102, WzString(u"}"));
        }
        if (!impl.m_extDictId.isNull() && !impl.m_extDictId.isErased())
        {
            pFiler->writeString(102, WzString(u"{ACAD_XDICTIONARY"));
            pFiler->writeObjectId(360, impl.m_extDictId);
            pFiler->writeString(102, WzString(u"}"));
        }
    }
};

// The rows of WzDbObject.fields.def as visits.
#define WZ_ROWS ObjectFieldRows
#define WZ_ROWS_TABLE "database/objectmodel/WzDbObject.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// --- id arrays --------------------------------------------------------------------------

void WzDbDwgFiler::writeSoftPointerIdArray(const WzDbObjectIdArray& ids)
{
    if (kind() == FileFiler)
    {
        // A file keeps only the live ids, and the count is theirs. It comes
        // first: a file stream of one part (no handle part of its own) reads
        // the count before the ids.
        auto kept = [](const WzDbObjectId& id) { return !id.isNull() && !id.isErased(); };
        std::int32_t count = 0;
        for (const WzDbObjectId& id : ids)
            if (kept(id)) ++count;
        writeInt32(count);
        for (const WzDbObjectId& id : ids)
            if (kept(id)) writeSoftPointerId(id);
        return;
    }
    writeInt32(std::int32_t(ids.length()));
    for (const WzDbObjectId& id : ids) writeSoftPointerId(id);
}

void WzDbDwgFiler::readSoftPointerIdArray(WzDbObjectIdArray& ids, bool deduplicate)
{
    const std::uint32_t count = std::uint32_t(readInt32());
    ids.setLogicalLength(0);
    const bool file = kind() == FileFiler;
    FileIdListAppender unique(ids);
    // The array grows chunk by chunk as the ids are read: a lying count runs
    // into the filer's end-of-data error before it can claim memory.
    for (std::uint32_t done = 0; done < count;)
    {
        const std::uint32_t chunk = count - done < kReactorChunk ? count - done : kReactorChunk;
        for (std::uint32_t i = 0; i < chunk; ++i)
        {
            const WzDbObjectId id = readSoftPointerId();
            if (!file)
                ids.append(id);
            else if (!id.isNull())
            {
                if (deduplicate)
                    unique.append(id);
                else
                    ids.append(id);
            }
        }
        done += chunk;
    }
}

// --- DWG --------------------------------------------------------------------------------

void WzDbObjectImpl::writeReactorsAndExtDict(WzDbDwgFiler* pFiler) const
{
    pFiler->writeSoftPointerIdArray(m_persistentReactors);
    const int version = pFiler->fileVersion();
    const WzDbObjectId extDict = m_id.isNull() ? WzDbObjectId() : m_extDictId;
    if (since(version, WzDwgVersion::R2004))
    {
        // An erased dictionary counts as none in a file, but undo and page
        // records keep its id: undoing the erase must find it linked again.
        const bool held = carriesHeldState(pFiler->kind());
        const bool none = extDict.isNull() || (extDict.isErased() && !held);
        pFiler->writeBool(none);
        if (!none) pFiler->writeHardOwnershipId(extDict);
    }
    else
        pFiler->writeHardOwnershipId(extDict);
    if (since(version, WzDwgVersion::R2013)) pFiler->writeBool(isSet(kStoredFileFlag));
}

void WzDbObjectImpl::readReactorsAndExtDict(WzDbDwgFiler* pFiler)
{
    pFiler->readSoftPointerIdArray(m_persistentReactors, true);
    if (pFiler->kind() == WzDbFiler::IdTranslationFiler)
    {
        // A reactor that no copy stands for (a group left behind by a
        // wblock) is no reactor of the copy.
        WzDbObjectIdArray kept;
        for (const WzDbObjectId& id : std::as_const(m_persistentReactors))
            if (!id.isNull()) kept.append(id);
        if (kept.length() != m_persistentReactors.length()) m_persistentReactors = kept;
    }
    const int version = pFiler->fileVersion();
    if (before(version, WzDwgVersion::R2004) || !pFiler->readBool())
    {
        const WzDbObjectId id = pFiler->readHardOwnershipId();
        m_extDictId = m_id.isNull() ? WzDbObjectId() : id;
    }
    else
        m_extDictId.setNull();
    if (since(version, WzDwgVersion::R2013))
    {
        if (pFiler->readBool())
            setFlags(kStoredFileFlag);
        else
            clearFlags(kStoredFileFlag);
    }
}

void WzDbObject::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    const ObjectFiling filing(*this, *requireReadOpen());
    wzfields::writeDwgTable(pFiler, filing, ObjectFieldRows{});
}

WzResult WzDbObject::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    ObjectFiling filing(*this, *m_pImpl);
    return wzfields::readDwgRows(pFiler, filing, ObjectFieldRows{});
}

int WzDbObject::saveVersion(const WzDbFiler* pFiler, int* pMaintenance) const
{
    int maintenance = 0;
    const int version = pFiler->fileVersion(&maintenance);
    if (m_pImpl->isSet(WzDbObjectImpl::kSaveVersion))
    {
        const int classVersion = dynamicClass()->dwgVersion();
        if (version < classVersion) return classVersion;
    }
    if (pMaintenance) *pMaintenance = maintenance;
    return version;
}

namespace
{
// The objects the extended data names, announced to a filer that follows
// references: with layerNames the chain is read with layer names (RegApps and
// layers are then found by name), else with layer handles (1003 and 1005 are
// found by handle). A viewport keeps its own "ACAD" items to itself.
void announceXDataReferences(const WzDbObject* pObject, WzDbObjectImpl* pImpl, WzDbDwgFiler* pFiler,
                             bool layerNames)
{
    WzDbDatabase* pDb = pImpl->xdataDatabase();
    if (!pDb || !pImpl->xdataBuffer()) return;
    const WzRxClass* pViewport = g_wzDbClassSlots[WzDbClass::AcDbViewport];
    const bool viewport = !layerNames && pViewport && pObject->dynamicClass()->isDerivedFrom(pViewport);
    bool skipping = false;
    for (WzResBufPtr p = pImpl->getXData(WzString(), !layerNames); p; p = p->next())
    {
        const int code = p->typeCode();
        WzDbObjectId id;
        if (code == 1001)
        {
            skipping = viewport && p->stringValue().compareNoCase(WzString(u"ACAD")) == 0;
            if (layerNames) id = findSymbolRecord(pDb->regAppTableId(), p->stringValue());
        }
        else if (skipping)
            continue;
        else if (layerNames && code == 1003)
            id = findSymbolRecord(pDb->layerTableId(), p->stringValue());
        else if (!layerNames && (code == 1003 || code == 1005))
            id = pDb->objectIdForHandle(WzDbHandle(hexTextToHandle(p->stringValue())), false);
        if (!id.isNull()) pFiler->addReference(id, WzDb::kHardPointerRef);
    }
}
} // namespace

void WzDbObject::writeDwg(WzDbDwgFiler* pFiler) const
{
    WzDbObjectImpl* pImpl = requireReadOpen();
    writeDwgFields(pFiler);
    const int kind = pFiler->kind();
    if (kind == WzDbFiler::IdTranslationFiler || kind > WzDbFiler::WblockCloneFiler) return;
    if (kind == WzDbFiler::IdFiler)
    {
        // The whole extended data as buffers, applications named by their ids.
        WzDbDatabase* pDb = pImpl->xdataDatabase();
        for (WzResBufPtr p = pImpl->getXData(WzString(), true); p; p = p->next())
        {
            if (p->typeCode() == 1001)
            {
                const WzDbObjectId appId = pDb ? findSymbolRecord(pDb->regAppTableId(), p->stringValue())
                                               : WzDbObjectId();
                WzResBufPtr pId = WzResBuf::newBuffer(WzResBuf::kRtEntityName);
                pId->setEntityName(appId.stub());
                writeResBuf(pFiler, pId.get());
            }
            else
                writeResBuf(pFiler, p.get());
        }
        // A buffer of code -1 (it holds a null id) ends the list.
        writeResBuf(pFiler, WzResBuf::newBuffer(-1).get());
        return;
    }
    if (kind == WzDbFiler::WblockCloneFiler && pFiler->usesReferences())
        announceXDataReferences(this, pImpl, pFiler, true);
    pImpl->writeXDataDwg(pFiler);
    if (kind == WzDbFiler::PurgeFiler) announceXDataReferences(this, pImpl, pFiler, false);
}

WzResult WzDbObject::readDwg(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = readDwgFields(pFiler);
    if (result != eOk) return result;
    const int kind = pFiler->kind();
    if (kind == WzDbFiler::IdTranslationFiler || kind > WzDbFiler::WblockCloneFiler) return eOk;
    if (kind == WzDbFiler::IdFiler)
    {
        m_pImpl->deleteXData();
        WzResBufPtr pHead, pTail;
        for (;;)
        {
            WzResBufPtr p;
            readResBufDwg(p, pFiler);
            if (p->typeCode() == -1) break;
            if (!pHead)
                pHead = p;
            else
                pTail->setNextBuffer(p.get());
            pTail = p;
        }
        m_pImpl->setXData(pHead.get(), true, kIdFilerGroupLimit, true);
        return eOk;
    }
    m_pImpl->readXDataDwg(this, pFiler);
    return eOk;
}

// --- DXF --------------------------------------------------------------------------------

void WzDbObjectImpl::readDxfUnknownGroup(WzDbDxfFiler*, int) {}

WzResult WzDbObject::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    WzDbObjectImpl* pImpl = m_pImpl;
    pImpl->m_persistentReactors.setLogicalLength(0);
    FileIdListAppender uniqueReactors(pImpl->m_persistentReactors);
    ObjectFiling filing(*this, *pImpl);
    filing.pUniqueReactors = &uniqueReactors;
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (endsSubclassData(code)) break;
        if (!wzfields::readDxfGroupRows(pFiler, code, filing, ObjectFieldRows{}))
            pImpl->readDxfUnknownGroup(pFiler, code);
    }
    return eOk;
}

void WzDbObject::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    const WzDbObjectImpl* pImpl = requireReadOpen();
    if (pImpl->m_id.isNull()) return;
    const ObjectFiling filing(*this, *pImpl);
    wzfields::writeDxfTable(pFiler, filing, ObjectFieldRows{});
}

int WzDbObject::dxfHandleGroupCode() const { return 5; }

WzResult WzDbObject::readDxfFieldsR12(WzDbDxfFiler*) { return eNotApplicable; }

void WzDbObject::writeDxfFieldsR12(WzDbDxfFiler*) const {}

WzResult WzDbObject::readDxf(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    if (bag) m_pImpl->readXDataDxf(this, pFiler, true);
    const WzResult result =
        before(pFiler->fileVersion(), WzDwgVersion::R13) ? readDxfFieldsR12(pFiler) : readDxfFields(pFiler);
    if (result != eOk) return result;
    m_pImpl->readXDataDxf(this, pFiler, !bag);
    return eOk;
}

void WzDbObject::writeDxf(WzDbDxfFiler* pFiler) const
{
    WzDbObjectImpl* pImpl = requireReadOpen();
    if (pFiler->kind() == WzDbFiler::FileFiler)
    {
        if (pImpl->isSet(WzDbObjectImpl::kModified | WzDbObjectImpl::kGraphicsChanged))
            throw WzError_WithId(eWasOpenForWrite, pImpl->m_id, dynamicClass()->className());
        if (WzDbStub* pStub = pImpl->m_id.stub())
        {
            if (pStub->isSet(kWrittenOnceMark))
            {
                if (isSingleWriteRecord())
                    throw WzError_WithId(eDwgNeedsRecovery, pImpl->m_id, dynamicClass()->className());
                if (WzDbDatabase* pDb = pImpl->m_pDatabase)
                    if (WzDbHostAppServices* pServices = pDb->appServices())
                        pServices->warning(formatMessageArgs(eDuplicateOwnershipOfReference,
                                                             WzDbObjectId::handleText(pImpl->m_id).chars()));
                return;
            }
            pStub->setFlags(kWrittenOnceMark);
        }
    }
    pFiler->writeString(0, dynamicClass()->dxfClassName());
    if (before(pFiler->fileVersion(), WzDwgVersion::R13))
        writeDxfFieldsR12(pFiler);
    else
        writeDxfFields(pFiler);
    if (pImpl->hasXDataFor(pFiler->fileVersion(), int(pFiler->kind())))
    {
        pFiler->writeXDataStart();
        pImpl->writeXDataDxf(this, pFiler);
    }
}

bool WzDbObject::isSingleWriteRecord() const { return false; }

bool WzDbObjectImpl::hasXDataFor(int version, int) const
{
    // Version 13 DXF and older files hold no extended data.
    return m_pXData && !m_pXData->isEmpty() && since(version, WzDwgVersion::AC1007);
}

WzDbObjectId WzDbObject::extensionDictionary() const
{
    // An erased dictionary is none: callers open what they are given, and
    // the revival of an erased one goes through ensureExtensionDictionary.
    const WzDbObjectId id = requireReadOpen()->m_extDictId;
    return id.isErased() ? WzDbObjectId() : id;
}
