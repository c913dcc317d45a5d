#pragma once
// The ordered list of entities an object owns as separate database objects:
// a block's entities, a polyline's vertices, a block reference's attributes.
// It is a base part of the owner's implementation record and keeps ids while
// the owner is in a database, counted object pointers before. Files up to
// R2000 give only the first and last entity and chain the rest through each
// entity's previous/next links; those are walked on first need.

#include <cstdint>
#include <functional>

#include "runtime/values/WzDbObjectId.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objectmodel/WzLinkedArray.h"
#include "runtime/objects/WzArray.h"

class WzAuditInfo;
class WzCmColor;
class WzMaterialMapping;
class WzDbDatabase;
class WzDbDwgFiler;
class WzDbDxfFiler;
class WzDbEntity;
class WzDbObject;
class WzDbObjectImpl;
class WzRxClass;

class WzEntityContainer : public WzLinkedArray
{
public:
    explicit WzEntityContainer(std::uint32_t pageSize);
    virtual ~WzEntityContainer();
    WzEntityContainer(const WzEntityContainer&) = delete;
    WzEntityContainer& operator=(const WzEntityContainer&) = delete;

    // The owner's implementation record (id, database).
    virtual WzDbObjectImpl* ownerImpl() const = 0;
    // The owner has become resident: held objects join its database under
    // it. 44 when the list holds ids of another database.
    virtual void attachToDatabase();
    // A file filer writes each live entity as a whole DXF record; other
    // kinds write nothing.
    virtual void writeSubentitiesDxf(WzDbDxfFiler* pFiler);
    // Whether the owner accepts entities of the class; any entity here.
    virtual bool isValidSubentityClass(const WzRxClass* pClass) const;

    // --- property forwarders ------------------------------------------------------------
    // The owner's setter asked to reach its sub-entities: each owned entity
    // (erased ones too) is opened for write and takes the same value, not
    // passing it further down (the layer with hidden layers allowed).
    virtual void setColorIndex(std::uint16_t index);
    virtual void setColor(const WzCmColor& color);
    virtual void setTransparency(std::uint32_t transparency);
    // The database's current values, for the owned entities down to theirs.
    virtual void setDatabaseDefaults(WzDbDatabase* pDb);
    virtual void setColorId(const WzDbObjectId& colorId);
    virtual void setLayer(const WzDbObjectId& layerId);
    virtual void setLinetype(const WzDbObjectId& linetypeId);
    virtual void setMaterial(const WzDbObjectId& materialId);
    virtual void setVisualStyle(const WzDbObjectId& id, int index);
    virtual void setPlotStyleName(int type, const WzDbObjectId& id);
    virtual void setMaterialMapper(const WzMaterialMapping* pMapping);
    virtual void setLinetypeScale(double scale);
    virtual void setVisibility(int visibility);
    virtual void setLineWeight(int lineweight);
    virtual void copyPropertiesFrom(const WzDbEntity* pSource);
    // The load-time and save-time conversions of the live owned entities
    // (the save step ends each entity's write access afterwards). Named apart
    // from the owner record's own conversions.
    virtual void composeSubentitiesForLoad(int format, int version);
    virtual void decomposeSubentitiesForSave(int format, int version);
    // The live entity after id (the first for the null id); null at the end.
    virtual WzDbObjectId nextSubentityId(const WzDbObjectId& id);
    // Walks pending R13-R2000 links into the list (audited while recovering).
    virtual void resolvePendingLinks(WzDbDwgFiler* pFiler);
    // The checks and ownership step of every insertion; the value to store.
    virtual std::uintptr_t prepareSubentity(WzDbEntity* pEntity);
    // After the first/last pair of an older file is read: the walk at once
    // here; owners that read before their entities exist defer it.
    virtual void onPendingLinksRead(WzDbDwgFiler* pFiler);

    // Appends; the new id, or the null id while the owner is not resident.
    WzDbObjectId appendSubentity(WzDbEntity* pEntity);
    // Inserts after an owned entity (at the front for null; at the end when
    // it is not in the list); the id of the last one inserted.
    WzDbObjectId insertSubentityAfter(const WzDbEntity* pAfter, WzDbEntity* pEntity);
    WzDbObjectId insertSubentitiesAfter(const WzDbEntity* pAfter, const WzArray<WzDbEntity*>& entities);
    // Removes the first slot holding id; 28 when there is none.
    void removeId(const WzDbObjectId& id);
    // Inserts id before the n-th live id (appends past the count); nothing
    // when the id there is id itself.
    void insertAtIndex(std::int32_t n, const WzDbObjectId& id);
    // Count of live ids before id; -1 when absent.
    std::int32_t indexOf(const WzDbObjectId& id);
    // The pending first id while links are pending, else the first live id.
    WzDbObjectId firstSubentityId();
    // A started iterator over the list in its current state.
    WzDbObjectIteratorPtr newIterator(bool atBeginning = true, bool skipErased = true);
    // Replaces the list by clones of the source's live entities.
    void copyFrom(WzEntityContainer& source);
    // Empties the list (held objects released, pending links dropped).
    void clearList() noexcept;

    // The owned ids through a DWG filer, by filer kind and version.
    void readDwgIds(WzDbDwgFiler* pFiler);
    void writeDwgIds(WzDbDwgFiler* pFiler);
    // The list's own undo data, whatever the undo mode: the count and every
    // id in order, erased ones included. Reading replaces the list.
    void writeUndoList(WzDbDwgFiler* pFiler);
    void readUndoList(WzDbDwgFiler* pFiler);
    // Reports (and when fixing, nulls) repeated ids and entities of classes
    // the owner refuses.
    void auditIds(WzAuditInfo* pAuditInfo, const WzDbObject* pOwner);
    void releasePointers() noexcept;

    bool holdsIds() const noexcept { return m_bHoldsIds; }
    bool hasPendingLinks() const noexcept { return !m_pendingFirstId.isNull(); }
    const WzDbObjectId& pendingFirstId() const noexcept { return m_pendingFirstId; }
    const WzDbObjectId& pendingLastId() const noexcept { return m_pendingLastId; }
    void setPendingLinks(const WzDbObjectId& first, const WzDbObjectId& last);
    // The ids in order, erased ones included (pending links resolved first).
    WzDbObjectIdArray ids();
    void dropCachedIterator() noexcept { m_pCachedIterator.release(); }

    static std::uintptr_t slotOf(const WzDbObjectId& id) noexcept
    {
        return reinterpret_cast<std::uintptr_t>(id.stub());
    }
    static WzDbObjectId idOfSlot(std::uintptr_t slot) noexcept
    {
        return WzDbObjectId(reinterpret_cast<WzDbStub*>(slot));
    }

protected:
    // Calls fn on each owned entity open for write (erased ones unless
    // skipErased; those that do not open are passed over); the second
    // argument tells the sequence end from the owned entities.
    virtual void forEachOwnedForWrite(const std::function<void(WzDbEntity*, bool)>& fn, bool skipErased);
    WzDbObjectId containerOwnerId() const;
    WzDbDatabase* containerDatabase() const;
    bool persistentUndo() const;
    // The position of the first slot equal to the value; false when absent.
    bool findSlot(std::uintptr_t value, Page** ppPage, std::uint32_t* pIndex) const;
    void resolveLinks(WzAuditInfo* pAuditInfo);
    // Inserts before the slot (appends for a null page); the value stored.
    std::uintptr_t insertPrepared(Page* pPage, std::uint32_t index, WzDbEntity* pEntity);
    void locateAfter(std::uintptr_t after, Page** ppPage, std::uint32_t* pIndex);

    WzDbObjectId m_pendingFirstId;
    WzDbObjectId m_pendingLastId;
    WzDbObjectIteratorPtr m_pCachedIterator;
    bool m_bHoldsIds = true;
};
