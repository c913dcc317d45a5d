#pragma once
// The drawing database. It is itself a database object, bound to its own id
// stub (handle 0) that holds one reference to it, so it destroys itself when
// the last outside reference goes. Objects become resident only through
// addObject, which gives them a handle and a stub.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"

class WzDbDatabaseImpl;
class WzDbDatabaseReactor;
class WzDbDwgFiler;
class WzDbHostAppServices;
class WzLockPool;

class WzDbDatabase : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDatabase)

    // Threading modes.
    enum MultiThreadedMode : int
    {
        kSingleThreaded = 0,
        kMTRendering = 1,
        kMTLoading = 2,
    };

    // A new empty database with one reference owned by the returned pointer.
    static WzSmartPtr<WzDbDatabase> createObject();

    void releaseReference() override;

    // Makes a non-resident object resident: handle 0 asks for the next one
    // (written back through pHandle). Answers the new id; the null id for a
    // null object or one that is resident here already. 40 for an object of
    // another database, 15 for a handle that is taken.
    WzDbObjectId addObject(WzDbObject* pObject, const WzDbObjectId& ownerId = WzDbObjectId::kNull,
                           WzDbHandle* pHandle = nullptr);
    // The id of a handle; with create a stub is made for a handle not seen yet.
    WzDbObjectId getObjectId(bool create, const WzDbHandle& handle);
    // The next handle addObject gives: the larger of HANDSEED and the handle
    // map's next handle.
    WzDbHandle nextHandle() const;

    int multiThreadedMode() const noexcept;
    // Entering mode 1 sizes the lock pool; leaving it empties the pool and
    // gives back the shared-read references of the stubs.
    void setMultiThreadedMode(int mode);
    // Set while objects are read from the file only when first opened.
    bool isLoadOnDemand() const noexcept;
    void setLoadOnDemand(bool on) noexcept;
    WzLockPool& lockPool() const noexcept;

    // Database reactors: plain pointers, duplicates allowed; remove takes the
    // first occurrence.
    void addReactor(WzDbDatabaseReactor* pReactor) const;
    void removeReactor(WzDbDatabaseReactor* pReactor) const;

    // The host services the database reports to; null when none was given.
    WzDbHostAppServices* appServices() const noexcept;
    void setAppServices(WzDbHostAppServices* pServices) noexcept;

    // The undo filer; null while undo is suppressed or off.
    WzDbDwgFiler* undoFiler(bool create = false) const;
    // Number of active (nested) transactions.
    std::int32_t numActiveTransactions() const noexcept;
    // Id of the entity most recently appended to a layout block.
    const WzDbObjectId& lastEntityId() const noexcept;
    void setLastEntityId(const WzDbObjectId& id) noexcept;

    // Notifications to the database reactors (over a snapshot of the list).
    void notifyObjectOpenedForModify(const WzDbObject* pObject) const;
    void notifyObjectAppended(const WzDbObject* pObject) const;
    void notifyObjectAppendUndone(const WzDbObject* pObject) const;
    void notifyObjectAppendRedone(const WzDbObject* pObject) const;
    void notifyObjectModified(const WzDbObject* pObject) const;
    void notifyObjectErased(const WzDbObject* pObject, bool erased) const;

    WzDbDatabaseImpl* impl() const noexcept { return m_pDbImpl; }

protected:
    WzDbDatabase();
    ~WzDbDatabase() override;

private:
    WzDbDatabaseImpl* m_pDbImpl;
};

using WzDbDatabasePtr = WzSmartPtr<WzDbDatabase>;
