#include "database/registry/WzDbDatabaseCollection.h"

#include <list>

#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzRxEvent.h"
#include "runtime/host/WzMutex.h"

WZ_DB_DEFINE_MEMBERS(WzDbDatabaseCollection, WzRxObject, WzDbDatabaseCollection)
WZ_DB_DEFINE_CREATOR(WzDbDatabaseCollection, &WzDbDatabaseCollection::pseudoConstructor)

namespace
{
class DatabaseCollectionImpl;

// An entry whose database went while a walk existed stays, empty, until the
// last walk goes.
struct DatabaseEntry
{
    WzDbDatabase* pDb;
};

// The event reactor inside the collection: the collection's life bounds it,
// so its counting does nothing.
class CollectionEventReactor : public WzRxEventReactor
{
public:
    explicit CollectionEventReactor(DatabaseCollectionImpl& owner) : m_owner(owner) {}
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    void databaseCreated(WzDbDatabase* pDb) override;
    void databaseDestroying(WzDbDatabase* pDb) override;

private:
    DatabaseCollectionImpl& m_owner;
};

class DatabaseCollectionImpl : public WzDbDatabaseCollection
{
public:
    // The event service calls the reactor under its own lock, which then
    // takes the collection's: registering under the collection's lock would
    // take the two the other way round and could deadlock with a database
    // made meanwhile on another thread. No walk can exist yet, nor any more.
    DatabaseCollectionImpl() : m_reactor(*this)
    {
        if (const WzSmartPtr<WzRxEvent> pEvents = rxEventService()) pEvents->addReactor(&m_reactor);
    }
    ~DatabaseCollectionImpl() override
    {
        if (const WzSmartPtr<WzRxEvent> pEvents = rxEventService()) pEvents->removeReactor(&m_reactor);
    }

    WzDbDatabaseIteratorPtr newIterator() override;
    std::uint32_t count() override
    {
        const std::lock_guard<std::recursive_mutex> hold(m_lock.section());
        std::uint32_t n = 0;
        for (const DatabaseEntry& e : m_entries)
            if (e.pDb) ++n;
        return n;
    }
    void databaseCreated(WzDbDatabase* pDb) override
    {
        if (!pDb) return;
        const std::lock_guard<std::recursive_mutex> hold(m_lock.section());
        m_entries.push_back({pDb});
    }
    void databaseDestroying(WzDbDatabase* pDb) override
    {
        const std::lock_guard<std::recursive_mutex> hold(m_lock.section());
        for (auto it = m_entries.begin(); it != m_entries.end();)
        {
            if (it->pDb != pDb)
            {
                ++it;
                continue;
            }
            if (m_walks > 0)
            {
                it->pDb = nullptr;
                ++it;
            }
            else
                it = m_entries.erase(it);
        }
    }

    // A walk begins and ends (under the collection's lock).
    void walkStarted() noexcept { ++m_walks; }
    void walkEnded()
    {
        if (--m_walks > 0) return;
        m_entries.remove_if([](const DatabaseEntry& e) { return e.pDb == nullptr; });
    }
    std::list<DatabaseEntry>& entries() noexcept { return m_entries; }
    WzMutex& lock() noexcept { return m_lock; }

private:
    WzMutex m_lock;
    CollectionEventReactor m_reactor;
    std::list<DatabaseEntry> m_entries;
    std::uint32_t m_walks = 0;
};

// Named, not dispatched: a database made on another thread may call while the
// collection is still being constructed or already being destroyed, when its
// dynamic type is not yet, or no longer, the whole object's.
void CollectionEventReactor::databaseCreated(WzDbDatabase* pDb) { m_owner.DatabaseCollectionImpl::databaseCreated(pDb); }
void CollectionEventReactor::databaseDestroying(WzDbDatabase* pDb)
{
    m_owner.DatabaseCollectionImpl::databaseDestroying(pDb);
}

// A walk takes the collection's lock for each step only: notifications come
// under the event service's lock and then take the collection's, so a walk
// holding it while its thread makes or destroys a database would deadlock
// with another thread doing the same. Entries stay in place while a walk
// exists (a database that goes leaves its entry empty), so the position
// stays valid between steps.
class DatabaseIteratorImpl : public WzDbDatabaseIterator
{
public:
    explicit DatabaseIteratorImpl(DatabaseCollectionImpl* pCollection) : m_pCollection(pCollection)
    {
        const std::lock_guard<std::recursive_mutex> hold(lock());
        pCollection->walkStarted();
        m_position = pCollection->entries().begin();
    }
    ~DatabaseIteratorImpl() override
    {
        const std::lock_guard<std::recursive_mutex> hold(lock());
        m_pCollection->walkEnded();
    }

    bool done() const override
    {
        const std::lock_guard<std::recursive_mutex> hold(lock());
        return atEnd();
    }
    bool step() override
    {
        const std::lock_guard<std::recursive_mutex> hold(lock());
        if (atEnd()) return false;
        ++m_position;
        return true;
    }
    WzSmartPtr<WzDbDatabase> database() const override
    {
        // Under the lock the database's going notification takes: a database
        // whose last reference went meanwhile is still whole, and is skipped.
        const std::lock_guard<std::recursive_mutex> hold(lock());
        if (atEnd() || !m_position->pDb || !m_position->pDb->addReferenceUnlessGoing())
            return WzSmartPtr<WzDbDatabase>();
        return WzSmartPtr<WzDbDatabase>(m_position->pDb, kWzAttach);
    }

private:
    std::recursive_mutex& lock() const noexcept { return m_pCollection->lock().section(); }
    bool atEnd() const { return m_position == m_pCollection->entries().end(); }

    // The collection lives while a walk does.
    WzSmartPtr<DatabaseCollectionImpl> m_pCollection;
    std::list<DatabaseEntry>::iterator m_position;
};

WzDbDatabaseIteratorPtr DatabaseCollectionImpl::newIterator()
{
    return WzRxObjectImpl<DatabaseIteratorImpl, WzDbDatabaseIterator>::createObject(this);
}
} // namespace

WzRxObjectPtr WzDbDatabaseCollection::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<DatabaseCollectionImpl, WzDbDatabaseCollection>::createObject());
}
