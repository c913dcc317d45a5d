/*
 * Keeps a list of handle and name pairs with a class version, and carries it through DWG and DXF
 * filing in the order it is held. Each filing method checks the open state, lets the base class
 * file its part first, then works on the implementation object's entries. The readers mirror the
 * writers field for field, so a change to one side needs the same change on the other. On a save
 * to an older version the list may take itself out of its owning dictionary.
 */
#include "database/scene/WzDbLightList.h"

#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"

WZ_DB_DEFINE_MEMBERS(WzDbLightList, WzDbObject, AcDbLightList)
WZ_DB_DEFINE_CREATOR(AcDbLightList, &WzDbLightList::pseudoConstructor)

namespace
{
// Checks no open state itself; each filing method runs its own check before calling it.
WzDbLightListImpl* lightListImpl(const WzDbLightList* p) noexcept
{
    return static_cast<WzDbLightListImpl*>(WzDbObjectImpl::getImpl(p));
}

// Shared by the DXF reader and writer, which must agree on it.
const char16_t kLightListMarker[] = u"AcDbLightList";
} // namespace

WzDbLightList::WzDbLightList(WzDbLightListImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbLightList> WzDbLightList::createObject()
{
    return wzCreateObjectWithImpl<WzDbLightList, WzDbLightListImpl>();
}

WzRxObjectPtr WzDbLightList::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzResult WzDbLightList::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbLightListImpl& r = *lightListImpl(this);
    r.m_classVersion = pFiler->readInt32();
    // The count is tested before anything is allocated: with 100 bits left, at most 10 entries are
    // accepted.
    const std::int32_t count = pFiler->readInt32();
    // A handle takes eight bits at least and a text two.
    if (count < 0 || std::uint64_t(count) > pFiler->bitsLeft() / 10) throw WzError(eObjectImproperlyRead);
    // Reading replaces the list, so entries from an earlier read do not linger.
    r.m_entries.setLogicalLength(0);
    for (std::int32_t i = 0; i < count; ++i)
    {
        WzDbLightListImpl::Entry entry;
        entry.handle = pFiler->readHandle();
        entry.name = pFiler->readString();
        r.m_entries.append(entry);
    }
    return eOk;
}

void WzDbLightList::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    const WzDbLightListImpl& r = *lightListImpl(this);
    pFiler->writeInt32(r.m_classVersion);
    pFiler->writeInt32(std::int32_t(r.m_entries.length()));
    for (const WzDbLightListImpl::Entry& entry : r.m_entries)
    {
        pFiler->writeHandle(entry.handle);
        pFiler->writeString(entry.name);
    }
}

WzResult WzDbLightList::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    // Without the marker the read stops before any of the list's own fields change.
    if (!pFiler->atSubclassData(WzString(kLightListMarker))) return eBadDxfSequence;
    WzDbLightListImpl& r = *lightListImpl(this);
    bool versionRead = false, counted = false;
    std::uint32_t index = 0, announced = 0;
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == 90)
        {
            const std::int32_t value = pFiler->readInt32();
            // Version and count share group 90, so only their order tells them apart.
            if (!versionRead)
            {
                r.m_classVersion = value;
                versionRead = true;
                continue;
            }
            // A count only announces the entries: the list fills again from
            // the start, up to the count. Entries are made as the file gives
            // them, never for the count alone, so that a record announcing a
            // million entries costs only what it holds.
            if (value < 0 || value > WzDbLightListImpl::kMaxDxfCount) return eBadDxfSequence;
            // The list is cut here but never grown: five entries under a new count of 3 become
            // three, while two stay two until more arrive.
            if (r.m_entries.length() > std::uint32_t(value)) r.m_entries.setLogicalLength(std::uint32_t(value));
            announced = std::uint32_t(value);
            counted = true;
            index = 0;
        }
        else if (code == 5 || code == 1)
        {
            // With 2 announced, index reaches 2 after the second name, and a further handle or
            // name is refused. The same holds for one that comes before any count.
            if (!counted || index >= announced) return eBadDxfSequence;
            if (index >= r.m_entries.length()) r.m_entries.setLogicalLength(index + 1);
            // Only a name moves on to the next entry, so a handle belongs to the name that follows
            // it, and a second handle before that name overwrites the first.
            if (code == 5)
                r.m_entries[index].handle = pFiler->readHandle();
            else
                r.m_entries[index++].name = pFiler->readStringValue();
        }
    }
    return eOk;
}

void WzDbLightList::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(kLightListMarker));
    const WzDbLightListImpl& r = *lightListImpl(this);
    // Version first, then count, as the reader expects.
    pFiler->writeInt32(90, r.m_classVersion);
    pFiler->writeInt32(90, std::int32_t(r.m_entries.length()));
    for (const WzDbLightListImpl::Entry& entry : r.m_entries)
    {
        // The handle must precede the name, because the reader closes an entry at the name.
        pFiler->writeHandle(5, entry.handle);
        pFiler->writeString(1, entry.name);
    }
}

void WzDbLightListImpl::decomposeEntryForSave(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::decomposeEntryForSave(pObject, format, version);
    const WzDbDatabase* pDb = pObject->database();
    const WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    // With no database or host services the round trip counts as on, so the list is dropped only
    // for versions before R13.
    const bool roundTrip = !pServices || pServices->getSAVEROUNDTRIP();
    const bool drop = before(version, WzDwgVersion::R13) || (!roundTrip && before(version, WzDwgVersion::R2004));
    if (!drop) return;
    // The owner is opened for write because its entry is removed; an owner that is not a
    // dictionary stops the save with an error.
    const WzDbDictionaryPtr pOwner = tryCast<WzDbDictionary>(pObject->ownerId().openOrThrow(WzDb::kForWrite).get());
    if (!pOwner) throw WzError(eInvalidOwnerObject);
    pOwner->removeById(m_id);
}
