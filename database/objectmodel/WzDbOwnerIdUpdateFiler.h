#pragma once
// The id filer that re-points owned objects: every ownership reference an
// object files into it (and every reference announced with an ownership
// type) gets the filer's owner as owner in its stub. Writing an object's
// fields through it therefore makes everything the object owns name the
// given owner. Null ids are ignored; an owned object not in memory yet is
// read first, so that its own file data cannot bring the old owner back.
//
// With collecting on, the filer only gathers the owned ids (reading them in
// as above); updateOwners then sets them. A caller that must not fail half
// way collects first, before it changes anything.

#include <unordered_set>

#include "database/filing/WzDbWriteOnlyFiler.h"
#include "runtime/objects/WzArray.h"

class WzDbStub;

class OwnerIdUpdateFiler : public WzDbWriteOnlyDwgFiler
{
public:
    OwnerIdUpdateFiler(WzDbDatabase* pDatabase, const WzDbObjectId& ownerId, bool collectOnly = false)
        : m_pDatabase(pDatabase), m_ownerId(ownerId), m_bCollectOnly(collectOnly)
    {
    }

    Kind kind() const override { return IdFiler; }
    WzDbDatabase* database() const override { return m_pDatabase; }

    void writeSoftOwnershipId(const WzDbObjectId& id) override { takeOwned(id); }
    void writeHardOwnershipId(const WzDbObjectId& id) override { takeOwned(id); }
    using WzDbDwgFiler::addReference;
    void addReference(const WzDbObjectId& id, WzDb::ReferenceType type) override;

    // The owned ids met so far, each once, in the order met.
    const WzDbObjectIdArray& ownedIds() const noexcept { return m_owned; }
    // Sets the owner of every collected id (no failure: stubs only).
    void updateOwners() const noexcept;
    // Sets an owner in the stubs of the ids.
    static void setOwnerOf(const WzDbObjectIdArray& ids, const WzDbObjectId& ownerId) noexcept;

private:
    void takeOwned(const WzDbObjectId& id);

    WzDbDatabase* m_pDatabase;
    WzDbObjectId m_ownerId;
    WzDbObjectIdArray m_owned;
    std::unordered_set<const WzDbStub*> m_seen;
    bool m_bCollectOnly;
};

class WzDbObject;
// The ids an object owns, read in when not in memory: its fields written
// through a collecting OwnerIdUpdateFiler. The object must be open.
WzDbObjectIdArray wzOwnedIdsOf(const WzDbObject* pObject, WzDbDatabase* pDatabase);
