// The group: its members and their reactors, its name in the owner
// dictionary, filing, audit, load conversion and cloning.

#include "database/objects/WzDbGroup.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "database/audit/WzAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbGroupImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbGroup, WzDbObject, AcDbGroup)
WZ_DB_DEFINE_CREATOR(AcDbGroup, &WzDbGroup::pseudoConstructor)

WzDbGroup::WzDbGroup(WzDbGroupImpl* pImpl) noexcept : WzDbObject(pImpl) {}
WzSmartPtr<WzDbGroup> WzDbGroup::createObject() { return wzCreateObjectWithImpl<WzDbGroup, WzDbGroupImpl>(); }
WzRxObjectPtr WzDbGroup::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
// Ids read in one portion at most: room is reserved per portion, never for a
// whole count from the file.
constexpr std::int32_t kGroupReadPortion = 65535;

// A member a file holds: neither null nor erased.
bool isFiledMember(const WzDbObjectId& id) noexcept { return !id.isNull() && !id.isErased(); }

bool startsWithAsterisk(const WzString& text) { return text.getLength() > 0 && text.chars()[0] == u'*'; }

// The members already met by the DXF read under way, so that a repeated 340
// is found without a scan of the list per group.
thread_local std::unordered_set<const void*>* t_pGroupDxfSeen = nullptr;

// Opens a member for write (erased ones too) and gives it or takes from it
// the group's reactor; a member that does not open is passed over.
void updateMemberReactor(const WzDbObjectId& member, const WzDbObjectId& groupId, bool add) noexcept
{
    try
    {
        WzDbObjectPtr pMember;
        if (member.isNull() || member.openObject(pMember, WzDb::kForWrite, true) != eOk || !pMember) return;
        if (add)
            pMember->addPersistentReactor(groupId);
        else
            pMember->removePersistentReactor(groupId);
    }
    catch (const WzError&)
    {
        // Closing cannot fail: a member refusing the change keeps its
        // reactors, which the audit reports.
    }
}

void attachMember(const WzDbObjectId& member, const WzDbObjectId& groupId)
{
    const WzDbObjectPtr pMember = member.openOrThrow(WzDb::kForWrite);
    pMember->addPersistentReactor(groupId);
}

struct GroupMembers
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbGroupImpl& r)
    {
        const std::int32_t count = pFiler->readInt32();
        const bool file = pFiler->kind() == WzDbFiler::FileFiler;
        // A reference takes a byte at least in a file, a bit at least in
        // any other record that can tell its size.
        const std::uint64_t room = file ? pFiler->referenceBitsLeft() / 8 : pFiler->bitsLeft();
        if (count < 0 || std::uint64_t(count) > room) throw WzError_DwgObjectImproperlyRead();
        WzDbObjectIdArray ids;
        for (std::int32_t done = 0; done < count;)
        {
            const std::int32_t portion = std::min(kGroupReadPortion, count - done);
            ids.setPhysicalLength(ids.length() + std::uint32_t(portion));
            for (std::int32_t k = 0; k < portion; ++k)
            {
                const WzDbObjectId id = pFiler->readHardPointerId();
                if (!file || !id.isNull()) ids.append(id);
            }
            done += portion;
        }
        r.m_entityIds = ids;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbGroupImpl& r)
    {
        if (pFiler->kind() != WzDbFiler::FileFiler)
        {
            pFiler->writeInt32(std::int32_t(r.m_entityIds.length()));
            for (const WzDbObjectId& id : r.m_entityIds) pFiler->writeHardPointerId(id);
            return;
        }
        pFiler->writeInt32(std::int32_t(std::count_if(r.m_entityIds.begin(), r.m_entityIds.end(), isFiledMember)));
        for (const WzDbObjectId& id : r.m_entityIds)
            if (isFiledMember(id)) pFiler->writeHardPointerId(id);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbGroupImpl& r)
    {
        if (code != 340) return false;
        const WzDbObjectId id = pFiler->readObjectId();
        if (t_pGroupDxfSeen && !t_pGroupDxfSeen->insert(id.stub()).second) return true;
        r.m_entityIds.append(id);
        if (pFiler->kind() == WzDbFiler::BagFiler && !r.m_id.isNull() && !id.isNull()) attachMember(id, r.m_id);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbGroupImpl& r)
    {
        for (const WzDbObjectId& id : r.m_entityIds)
            if (isFiledMember(id)) pFiler->writeObjectId(340, id);
    }
};

#define WZ_ROWS GroupFieldRows
#define WZ_ROWS_TABLE "database/objects/WzDbGroup.fields.def"
#include "database/filing/WzDbFieldRows.inc"

WzDbGroupImpl* groupImpl(const WzDbObject* p) { return static_cast<WzDbGroupImpl*>(WzDbObjectImpl::getImpl(p)); }
} // namespace

// --- getters ------------------------------------------------------------------------------

std::uint32_t WzDbGroup::numEntityIds() const
{
    return wzcurves::readable<WzDbGroupImpl>(this)->m_entityIds.length();
}
WzDbObjectIdArray WzDbGroup::allEntityIds() const { return wzcurves::readable<WzDbGroupImpl>(this)->m_entityIds; }
WzString WzDbGroup::description() const { return wzcurves::readable<WzDbGroupImpl>(this)->m_description; }
std::int16_t WzDbGroup::flags() const { return wzcurves::readable<WzDbGroupImpl>(this)->m_flags; }
bool WzDbGroup::isAnonymous() const { return (flags() & kAnonymous) != 0; }
bool WzDbGroup::isSelectable() const { return wzcurves::readable<WzDbGroupImpl>(this)->m_selectable; }
bool WzDbGroup::hasMember(const WzDbObjectId& id) const
{
    return wzcurves::readable<WzDbGroupImpl>(this)->m_entityIds.contains(id);
}

WzString WzDbGroup::groupName() const
{
    const WzDbGroupImpl* pImpl = wzcurves::readable<WzDbGroupImpl>(this);
    const WzDbObjectId owner = pImpl->ownerId();
    WzDbObjectPtr pOwner;
    if (!owner.isNull() && owner.openObject(pOwner, WzDb::kForRead, false) == eOk && pOwner)
    {
        auto* pDict = dynamic_cast<WzDbDictionary*>(pOwner.get());
        if (!pDict) throw WzError_NotThatKindOfClass(pOwner->dynamicClass(), WzDbDictionary::desc());
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(1); !it->done(); it->next())
            if (it->objectId() == pImpl->m_id) return it->name();
    }
    return WzString(u"*A");
}

// --- modifiers ----------------------------------------------------------------------------

void WzDbGroup::setDescription(const WzString& text) { wzcurves::writable<WzDbGroupImpl>(this)->m_description = text; }
void WzDbGroup::setSelectable(bool selectable)
{
    wzcurves::writable<WzDbGroupImpl>(this)->m_selectable = selectable;
}

void WzDbGroup::setGroupName(const WzString& name)
{
    WzDbGroupImpl* pImpl = wzcurves::writable<WzDbGroupImpl>(this);
    const WzDbObjectId owner = pImpl->ownerId();
    if (owner.isNull()) throw WzError(eInvalidOwnerObject);
    const WzDbObjectPtr pOwner = owner.openOrThrow(WzDb::kForWrite);
    auto* pDict = dynamic_cast<WzDbDictionary*>(pOwner.get());
    if (!pDict) throw WzError_NotThatKindOfClass(pOwner->dynamicClass(), WzDbDictionary::desc());
    const bool anonymous = (pImpl->m_flags & kAnonymous) != 0;
    if (anonymous && startsWithAsterisk(name)) return;
    pDict->rename(pDict->nameAt(pImpl->m_id), name);
    if (startsWithAsterisk(name))
        pImpl->m_flags = std::int16_t(pImpl->m_flags | kAnonymous);
    else
        pImpl->m_flags = std::int16_t(pImpl->m_flags & ~kAnonymous);
}

void WzDbGroup::appendMember(const WzDbObjectId& id)
{
    WzDbGroupImpl* pImpl = wzcurves::writable<WzDbGroupImpl>(this);
    if (pImpl->m_entityIds.contains(id)) throw WzError(eEntityAlreadyInGroup);
    // The entity takes the reactor first, so that a member that does not
    // open leaves the list as it was.
    if (!pImpl->m_id.isNull()) attachMember(id, pImpl->m_id);
    pImpl->m_entityIds.append(id);
}

// --- object protocol ----------------------------------------------------------------------

void WzDbGroup::subClose()
{
    WzDbGroupImpl* pImpl = groupImpl(this);
    WzDbDatabase* pDb = pImpl->m_pDatabase;
    if (pDb && !pDb->isReadingFile() && !isUndoing() && !isCloneInProgress() && !pImpl->m_id.isNull() &&
        isWriteEnabled())
    {
        const bool erased = pImpl->m_id.isErased();
        const bool toggled = eraseStatusChanged();
        if (erased ? toggled : (toggled || isNewlyCreated()))
            for (const WzDbObjectId& member : pImpl->m_entityIds) updateMemberReactor(member, pImpl->m_id, !erased);
    }
    WzDbObject::subClose();
}

namespace
{
// The group's DWG filing (WzDbFiledClass.h).
struct GroupFiledClass
{
    using Impl = WzDbGroupImpl;
    using Rows = GroupFieldRows;
    static constexpr bool kLeavesFailedRead = true;
};
} // namespace

WZ_FILED_OBJECT_DWG(WzDbGroup, WzDbObject, GroupFiledClass)

WzResult WzDbGroup::readDxfFields(WzDbDxfFiler* pFiler)
{
    WzDbGroupImpl* pImpl = wzcurves::writable<WzDbGroupImpl>(this);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbGroup"))) return eOk;
    std::unordered_set<const void*> seen;
    for (const WzDbObjectId& id : pImpl->m_entityIds) seen.insert(id.stub());
    struct SeenScope
    {
        std::unordered_set<const void*>* pBefore;
        explicit SeenScope(std::unordered_set<const void*>* p) : pBefore(t_pGroupDxfSeen) { t_pGroupDxfSeen = p; }
        ~SeenScope() { t_pGroupDxfSeen = pBefore; }
    } scope(&seen);
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        // Groups no row takes are passed over.
        wzfields::readDxfGroupRows(pFiler, code, *pImpl, GroupFieldRows{});
    }
    return eOk;
}

void WzDbGroup::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbObject::writeDxfFields(pFiler);
    const WzDbGroupImpl* pImpl = wzcurves::readable<WzDbGroupImpl>(this);
    pFiler->writeSubclassMarker(WzString(u"AcDbGroup"));
    wzfields::writeDxfTable(pFiler, *pImpl, GroupFieldRows{});
}

const WzRxClass* WzDbGroup::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

void WzDbGroup::appendToOwner(WzDbIdPair&, WzDbObject* pOwner, WzDbIdMapping&)
{
    auto* pDict = dynamic_cast<WzDbDictionary*>(pOwner);
    if (!pDict) throw WzError(eInvalidOwnerObject);
    WzDbGroupImpl* pImpl = groupImpl(this);
    requireReadOpen();
    removePersistentReactor(ownerId());
    pImpl->m_flags = std::int16_t(pImpl->m_flags | kAnonymous);
    const WzDbObjectId ownerBefore = ownerId();
    pDict->setAt(WzString(u"*A"), this);
    // A dictionary still being cloned gets its owner links translated later.
    if (pDict->isCloneInProgress()) pImpl->setOwnerIdRaw(ownerBefore);
}

void WzDbGroup::onCopy(const WzDbObject*, const WzDbObject* pCopy)
{
    if (!pCopy || !pCopy->isWriteEnabled()) return;
    const_cast<WzDbObject*>(pCopy)->removePersistentReactor(m_pImpl->m_id);
}

WzDbObjectPtr WzDbGroup::subDeepClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary)
{
    WzDbObjectPtr pClone = WzDbObject::subDeepClone(mapping, pOwner, isPrimary);
    if (dynamic_cast<WzDbGroup*>(pClone.get()))
    {
        WzDbGroupImpl* pImpl = groupImpl(pClone.get());
        pImpl->m_flags = std::int16_t(pImpl->m_flags & ~kWblockCopy);
    }
    return pClone;
}

WzDbObjectPtr WzDbGroup::subWblockClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary)
{
    WzDbObjectPtr pClone = WzDbObject::subWblockClone(mapping, pOwner, isPrimary);
    if (dynamic_cast<WzDbGroup*>(pClone.get()))
    {
        WzDbGroupImpl* pImpl = groupImpl(pClone.get());
        const int context = mapping.cloneContext();
        if (context == WzDbIdMapping::kDcBlock || context == WzDbIdMapping::kDcXrefInsert)
            pImpl->m_flags = std::int16_t(pImpl->m_flags | kWblockCopy);
        else
            pImpl->m_flags = std::int16_t(pImpl->m_flags & ~kWblockCopy);
    }
    return pClone;
}

// --- audit and load conversion ------------------------------------------------------------

void WzDbGroupImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzDbObjectImpl::audit(pObject, pAuditInfo);
    const bool fix = pAuditInfo->fixErrors();
    std::int32_t errors = 0;
    for (std::uint32_t i = 0; i < m_entityIds.length(); ++i)
    {
        const WzDbObjectId member = m_entityIds[i];
        if (!isFiledMember(member)) continue;
        WzDbObjectPtr pMember;
        const bool opened = member.openObject(pMember, WzDb::kForRead, false) == eOk && pMember;
        const bool entity = opened && dynamic_cast<WzDbEntity*>(pMember.get()) != nullptr;
        const WzString handle = WzDbObjectId::handleText(member);
        if (entity)
        {
            if (pMember->hasPersistentReactor(m_id)) continue;
            pAuditInfo->reportError(pObject, formatMessageArgs(eGroupEntityMissingGroupReactor, handle.chars()),
                                    formatMessage(eInvalid), formatMessage(eAddPersistentReactor));
            ++errors;
            if (fix)
            {
                pMember = nullptr;
                updateMemberReactor(member, m_id, true);
            }
            continue;
        }
        pAuditInfo->reportError(pObject, formatMessageArgs(eEntryObject, handle.chars()), formatMessage(eInvalid),
                                formatMessage(eRemoved));
        ++errors;
        if (fix) m_entityIds.setAt(i, WzDbObjectId());
    }
    if (errors == 0) return;
    pAuditInfo->errorsFound(errors);
    if (fix) pAuditInfo->errorsFixed(errors);
}

void WzDbGroupImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::restoreAfterLoad(pObject, format, version);
    if (!(m_flags & WzDbGroup::kAnonymous) || !m_entityIds.isEmpty()) return;
    WzDbObjectPtr pOwner;
    if (ownerId().isNull() || ownerId().openObject(pOwner, WzDb::kForWrite, false) != eOk) return;
    if (dynamic_cast<WzDbDictionary*>(pOwner.get())) pObject->erase(true);
}
