#include "database/objectmodel/WzDbOwnerIdUpdateFiler.h"

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbStub.h"
#include "runtime/errors/WzError.h"

void OwnerIdUpdateFiler::addReference(const WzDbObjectId& id, WzDb::ReferenceType type)
{
    if (type == WzDb::kSoftOwnershipRef || type == WzDb::kHardOwnershipRef) takeOwned(id);
}

void OwnerIdUpdateFiler::takeOwned(const WzDbObjectId& id)
{
    WzDbStub* pStub = id.stub();
    if (!pStub || !m_seen.insert(pStub).second) return;
    if (!pStub->realObject())
    {
        // Read it in now: a later read from the file would set the owner the
        // file names. One that does not read keeps only the stub's owner.
        try
        {
            WzDbObjectPtr pOwned;
            id.openObject(pOwned, WzDb::kForRead, true);
        }
        catch (const WzError&)
        {
        }
    }
    m_owned.append(id);
    if (!m_bCollectOnly) pStub->setOwnerId(m_ownerId);
}

void OwnerIdUpdateFiler::updateOwners() const noexcept
{
    setOwnerOf(m_owned, m_ownerId);
}

void OwnerIdUpdateFiler::setOwnerOf(const WzDbObjectIdArray& ids, const WzDbObjectId& ownerId) noexcept
{
    for (std::uint32_t i = 0; i < ids.length(); ++i)
        if (WzDbStub* pStub = ids[i].stub()) pStub->setOwnerId(ownerId);
}

WzDbObjectIdArray wzOwnedIdsOf(const WzDbObject* pObject, WzDbDatabase* pDatabase)
{
    WzStaticRxObject<OwnerIdUpdateFiler> filer(pDatabase, WzDbObjectId(), true);
    pObject->writeDwgFields(&filer);
    return filer.ownedIds();
}
