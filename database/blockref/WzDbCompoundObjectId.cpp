/*
 * Stores and files the path from a chain of block references down to an object, behind a handle
 * that may also be empty. The path is an array with containers first and the leaf last; each entry
 * holds an id, a kind and a flag telling whether the id belongs to the path's own database.
 * Setters build a path from ids, the DWG and DXF methods carry it in matching field order, and
 * remapping replaces ids in place. The transform and the container list use the entries before the
 * leaf.
 */
#include "database/blockref/WzDbCompoundObjectId.h"

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbImpBlockRefPathObjectId.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/registry/WzDbClassTable.h"

WZ_DB_DEFINE_MEMBERS(WzDbCompoundObjectId, WzRxObject, WzDbCompoundObjectId)
WZ_DB_DEFINE_CREATOR(WzDbCompoundObjectId, &WzDbCompoundObjectId::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbCompoundObjectIdImpl, WzRxObject, AcDbImpCompoundObjectId)
WZ_DB_DEFINE_MEMBERS(WzDbImpBlockRefPathObjectId, WzDbCompoundObjectIdImpl, AcDbImpBlockRefPathObjectId)
WZ_DB_DEFINE_CREATOR(AcDbImpBlockRefPathObjectId, &WzDbImpBlockRefPathObjectId::pseudoConstructor)

WzSmartPtr<WzDbCompoundObjectId> WzDbCompoundObjectId::createObject()
{
    return WzRxObjectImpl<WzDbCompoundObjectId>::createObject();
}

WzRxObjectPtr WzDbCompoundObjectId::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// Built on the first call and handed out by const reference. No implementation is ever set here,
// so impl() gives null.
const WzDbCompoundObjectId& WzDbCompoundObjectId::empty()
{
    static const WzStaticRxObject<WzDbCompoundObjectId> s_empty;
    return s_empty;
}

// --- the block-reference path ------------------------------------------------------------------

namespace
{
// Gives 1 for an id of the given database and 2 for an id of another one.
std::int8_t pathDatabaseFlag(const WzDbObjectId& id, const WzDbDatabase* pDb)
{
    return id.database() == pDb ? 1 : 2;
}

// An entry takes at least its two bytes and a reference: a count beyond the
// bits left is refused before the path grows.
constexpr std::uint64_t kPathEntryBits = 16;
} // namespace

WzSmartPtr<WzDbImpBlockRefPathObjectId> WzDbImpBlockRefPathObjectId::createObject()
{
    return WzRxObjectImpl<WzDbImpBlockRefPathObjectId>::createObject();
}

WzRxObjectPtr WzDbImpBlockRefPathObjectId::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// Paths are equal when ids, kinds and flags agree entry by entry in the same order. A null pointer
// or another implementation class compares unequal, while two empty paths are equal.
bool WzDbImpBlockRefPathObjectId::isEqualTo(const WzDbCompoundObjectIdImpl* pOther) const
{
    const auto* p = dynamic_cast<const WzDbImpBlockRefPathObjectId*>(pOther);
    if (!p || p->m_path.length() != m_path.length()) return false;
    for (std::uint32_t i = 0; i < m_path.length(); ++i)
    {
        const WzDbBlockRefPathEntry &a = m_path[i], &b = p->m_path[i];
        if (a.id != b.id || a.kind != b.kind || a.databaseFlag != b.databaseFlag) return false;
    }
    return true;
}

// An empty path gives a null id here, whereas leafId throws eInvalidIndex for it.
WzDbObjectId WzDbImpBlockRefPathObjectId::topId() const
{
    return m_path.isEmpty() ? WzDbObjectId() : m_path[0].id;
}

WzDbObjectId WzDbImpBlockRefPathObjectId::leafId() const
{
    if (m_path.isEmpty()) throw WzError(eInvalidIndex);
    return m_path[m_path.length() - 1].id;
}

void WzDbImpBlockRefPathObjectId::dwgInFields(WzDbDwgFiler* pFiler)
{
    // The value is not used, but it has to be read to stay in step with the 16-bit zero that
    // dwgOutFields writes first.
    pFiler->readInt16();
    const std::int32_t n = pFiler->readInt32();
    // The negative test comes first, because a negative count would turn huge in the unsigned
    // cast. With 40 bits left, 40 / 16 allows two entries, so a count of 3 throws.
    if (n < 0 || std::uint64_t(n) > pFiler->bitsLeft() / kPathEntryBits) throw WzError(eObjectImproperlyRead);
    for (std::int32_t i = 0; i < n; ++i)
    {
        WzDbBlockRefPathEntry e;
        e.kind = pFiler->readInt8();
        e.databaseFlag = pFiler->readInt8();
        e.id = pFiler->readSoftPointerId();
        m_path.append(e);
    }
}

void WzDbImpBlockRefPathObjectId::dwgOutFields(WzDbDwgFiler* pFiler) const
{
    pFiler->writeInt16(0);
    pFiler->writeInt32(std::int32_t(m_path.length()));
    for (const WzDbBlockRefPathEntry& e : m_path)
    {
        pFiler->writeInt8(e.kind);
        pFiler->writeInt8(e.databaseFlag);
        pFiler->writeSoftPointerId(e.id);
    }
}

// Groups must come as 90, 91, then 281, 280, 332 for each entry, the order dxfOutFields writes. A
// wrong code stops the read with eBadDxfSequence, and entries completed before it remain in the
// path. The value of group 90 is not used.
WzResult WzDbImpBlockRefPathObjectId::dxfInFields(WzDbDxfFiler* pFiler)
{
    if (pFiler->nextGroupCode() != 90) return eBadDxfSequence;
    pFiler->readInt32();
    if (pFiler->nextGroupCode() != 91) return eBadDxfSequence;
    const std::int32_t n = pFiler->readInt32();
    // Every entry is three groups that must be there: the count only bounds
    // the loop, nothing is reserved from it.
    for (std::int32_t i = 0; i < n; ++i)
    {
        WzDbBlockRefPathEntry e;
        if (pFiler->nextGroupCode() != 281) return eBadDxfSequence;
        e.kind = pFiler->readInt8();
        if (pFiler->nextGroupCode() != 280) return eBadDxfSequence;
        e.databaseFlag = pFiler->readInt8();
        if (pFiler->nextGroupCode() != 332) return eBadDxfSequence;
        e.id = pFiler->readObjectId();
        m_path.append(e);
    }
    return eOk;
}

void WzDbImpBlockRefPathObjectId::dxfOutFields(WzDbDxfFiler* pFiler) const
{
    pFiler->writeInt32(90, 0);
    pFiler->writeInt32(91, std::int32_t(m_path.length()));
    for (const WzDbBlockRefPathEntry& e : m_path)
    {
        pFiler->writeInt8(281, e.kind);
        pFiler->writeInt8(280, e.databaseFlag);
        pFiler->writeObjectId(332, e.id);
    }
}

// A path of the same class is taken over with its kinds and flags, and pDb plays no part. From
// another class only the ids come across: kinds become 0 and flags are worked out against pDb.
// Null and self are ignored.
void WzDbImpBlockRefPathObjectId::copyFrom(const WzDbCompoundObjectIdImpl* pOther, WzDbDatabase* pDb)
{
    if (!pOther || pOther == this) return;
    if (const auto* p = dynamic_cast<const WzDbImpBlockRefPathObjectId*>(pOther))
    {
        m_path = p->m_path;
        return;
    }
    WzDbObjectIdArray ids;
    pOther->getFullPath(ids);
    setFullPath(ids, pDb);
}

void WzDbImpBlockRefPathObjectId::setId(const WzDbObjectId& id)
{
    m_path = WzArray<WzDbBlockRefPathEntry>();
    m_path.append(WzDbBlockRefPathEntry{0, 1, id});
}

// Containers go in first, in the order given, and the leaf last. The leaf's flag is fixed at 1, so
// flag 2 marks containers outside pDb, or outside the leaf's database when pDb is null. Containers
// A and B with leaf L give A, B, L; no containers give L alone.
void WzDbImpBlockRefPathObjectId::setPath(const WzDbObjectId& leaf, const WzDbObjectIdArray& containers,
                                         WzDbDatabase* pDb)
{
    if (!pDb) pDb = leaf.resolvedDatabase();
    WzArray<WzDbBlockRefPathEntry> path;
    for (std::uint32_t i = 0; i < containers.length(); ++i)
        path.append(WzDbBlockRefPathEntry{0, pathDatabaseFlag(containers[i], pDb), containers[i]});
    path.append(WzDbBlockRefPathEntry{0, 1, leaf});
    m_path = path;
}

void WzDbImpBlockRefPathObjectId::getFullPath(WzDbObjectIdArray& ids) const
{
    ids = WzDbObjectIdArray();
    for (const WzDbBlockRefPathEntry& e : m_path) ids.append(e.id);
}

void WzDbImpBlockRefPathObjectId::getPath(WzDbObjectIdArray& ids) const
{
    ids = WzDbObjectIdArray();
    // Writing i + 1 < length avoids length - 1, which would wrap around on an empty path. Three
    // entries give the first two ids; one entry gives none.
    for (std::uint32_t i = 0; i + 1 < m_path.length(); ++i) ids.append(m_path[i].id);
}

std::uint32_t WzDbImpBlockRefPathObjectId::setFullPath(const WzDbObjectIdArray& ids, WzDbDatabase* pDb)
{
    // Without a database the first id's own serves as reference, so the first entry then gets flag
    // 1.
    if (!pDb && !ids.isEmpty()) pDb = ids[0].database();
    WzArray<WzDbBlockRefPathEntry> path;
    for (std::uint32_t i = 0; i < ids.length(); ++i)
        path.append(WzDbBlockRefPathEntry{0, pathDatabaseFlag(ids[i], pDb), ids[i]});
    m_path = path;
    return m_path.length();
}

// Replaces ids found in the mapping and returns true if at least one changed. Unmapped ids stay,
// and kinds and flags are not recomputed.
bool WzDbImpBlockRefPathObjectId::remapIds(const WzDbIdMapping& mapping)
{
    bool changed = false;
    for (std::uint32_t i = 0; i < m_path.length(); ++i)
    {
        WzDbIdPair pair;
        pair.m_key = m_path[i].id;
        if (!mapping.lookup(pair) || pair.m_value == m_path[i].id) continue;
        m_path.at(i).id = pair.m_value;
        changed = true;
    }
    return changed;
}

void WzDbImpBlockRefPathObjectId::getTransform(WzGeMatrix3d& m) const
{
    m = WzGeMatrix3d();
    // The leaf is left out, so a path with one entry or none gives the identity matrix.
    for (std::uint32_t i = 0; i + 1 < m_path.length(); ++i)
    {
        // Each container is opened for read in turn; one that cannot be opened ends the call with
        // an exception.
        const WzDbObjectPtr p = m_path[i].id.openOrThrow(WzDb::kForRead);
        const WzSmartPtr<WzDbBlockReference> pRef = checkedCast<WzDbBlockReference>(p.get());
        m.preMultBy(pRef->blockTransform());
    }
}
