#pragma once
// The iterators the protocol extensions hand out over a database's objects
// (layers, dictionary entries, attributes, a work set). The caller may keep
// one longer than the database lives: the walk follows its database as a
// reactor and ends when the database goes, dropping the iterator it wraps
// while the database is still whole.

#include <utility>

#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseReactor.h"
#include "runtime/objects/WzRxDictionary.h"

template <class Iterator>
class WzDbDatabaseWalk : public WzRxIterator
{
public:
    ~WzDbDatabaseWalk() override
    {
        if (m_pDb) m_pDb->removeReactor(&m_watch);
    }
    WzDbDatabaseWalk(const WzDbDatabaseWalk&) = delete;
    WzDbDatabaseWalk& operator=(const WzDbDatabaseWalk&) = delete;

    bool done() const final { return !m_pIter || m_pIter->done(); }
    bool next() final
    {
        if (done()) return false;
        step(*m_pIter);
        return !done();
    }
    WzRxObjectPtr object() const final { return done() ? WzRxObjectPtr() : current(*m_pIter); }

protected:
    WzDbDatabaseWalk(WzDbDatabase* pDb, WzSmartPtr<Iterator> pIter) : m_pIter(std::move(pIter)), m_watch(*this)
    {
        if (m_pIter && pDb)
        {
            m_pDb = pDb;
            pDb->addReactor(&m_watch);
        }
    }
    virtual void step(Iterator& iter) = 0;
    virtual WzRxObjectPtr current(Iterator& iter) const = 0;

private:
    class Watch : public WzDbDatabaseReactor
    {
    public:
        explicit Watch(WzDbDatabaseWalk& owner) noexcept : m_owner(owner) {}
        void addReference() override {}
        void releaseReference() override {}
        std::uint32_t referenceCount() const override { return 1; }
        void databaseGoingAway(const WzDbDatabase* pDb) override
        {
            if (pDb != m_owner.m_pDb) return;
            m_owner.m_pDb->removeReactor(this);
            m_owner.m_pDb = nullptr;
            m_owner.m_pIter = nullptr;
        }

    private:
        WzDbDatabaseWalk& m_owner;
    };

    WzSmartPtr<Iterator> m_pIter;
    WzDbDatabase* m_pDb = nullptr;
    Watch m_watch;
};
