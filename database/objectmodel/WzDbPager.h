#pragma once
// The object pager of a database: writes idle objects out to a page store that
// the host supplies and brings them back when their id is next opened. With
// no page controller there is no pager (the host services of this system
// supply none), so paging only runs where a host switches it on.

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "database/objectmodel/WzDbObject.h"
#include "runtime/streams/WzStreamBuf.h"

class WzDbStub;
class WzObjPageResolver;

// Supplied by the host: where pages go and come back from.
class WzDbPageController : public WzRxObject
{
public:
    enum Options : int
    {
        kUnload = 0x1,  // unload objects that can be read again from the file
        kPage = 0x2,    // page objects out
    };
    virtual int options() = 0;
    // Keeps the stream's bytes; false when nothing was stored.
    virtual bool store(WzStreamBuf* pStream, std::uint64_t& key) = 0;
    // The stream stored under the key, or null.
    virtual WzStreamBufPtr load(std::uint64_t key) = 0;
    virtual WzDbDatabase* database() = 0;
    // 0 allows paging of the object.
    virtual WzResult permission(const WzDbObjectId& id) = 0;
};
using WzDbPageControllerPtr = WzSmartPtr<WzDbPageController>;

class WzDbPager
{
public:
    // Null without controller, and when the controller switches paging off.
    static std::unique_ptr<WzDbPager> create(WzDbPageController* pController);
    ~WzDbPager();
    WzDbPager(const WzDbPager&) = delete;
    WzDbPager& operator=(const WzDbPager&) = delete;

    int options() const noexcept { return m_options; }
    // Appends the id to the candidates (or moves it to their end) with a value,
    // when unloading is on.
    void queue(const WzDbObjectId& id, std::uint32_t value);
    // Appends the id to the candidates or moves it to their end.
    void touch(const WzDbObjectId& id);
    bool isQueued(const WzDbObjectId& id) const;
    // Pages the candidates from the first on; stops at 311 "Paging is stoped".
    void pageAll();
    // 12 for an open object, 3 for one that does not file its whole state
    // (it is never paged and leaves the candidates), else the controller's
    // permission answer (a refused object stays as it is).
    WzResult pageOne(const WzDbObjectId& id);
    // Writes the object out and leaves a resolver on its id; an open object,
    // one held elsewhere or one not filed whole stays as it is.
    void pageOut(const WzDbObjectId& id);
    // Reads the object stored under the key back onto its id.
    WzDbObjectPtr pageIn(const WzObjPageResolver& resolver);

private:
    friend class WzObjPageResolver;
    explicit WzDbPager(WzDbPageController* pController, int options);
    void forget(WzObjPageResolver* pResolver);
    WzResult pageOneLocked(WzDbStub* pStub);
    void pageOutLocked(WzDbStub* pStub);
    void unqueue(WzDbStub* pStub);

    WzDbPageControllerPtr m_pController;
    int m_options;
    std::list<WzDbStub*> m_queue;
    std::unordered_map<WzDbStub*, std::pair<std::list<WzDbStub*>::iterator, std::uint32_t>> m_nodes;
    // Resolvers standing on paged-out ids; a pager that goes first leaves them
    // without pager, so they fail instead of reaching a freed one.
    std::unordered_set<WzObjPageResolver*> m_resolvers;
    mutable std::recursive_mutex m_mutex;
};

// Stands on a paged-out id: asked for the object protocol, it pages the object
// in and answers it (with a reference for the caller). It also keeps what the
// page record names by address (class, graphics node, transient reactors), so
// that they stay alive while the object is out and a page coming back from the
// store is checked against them.
class WzObjPageResolver : public WzRxObject
{
public:
    WzObjPageResolver(WzDbPager* pPager, std::uint64_t key) noexcept : m_pPager(pPager), m_key(key) {}
    ~WzObjPageResolver() override;
    // Pages in; WzError 4 when the pager is gone.
    WzRxObject* queryProtocol(const WzRxClass* pClass) const override;
    std::uint64_t key() const noexcept { return m_key; }

    WzRxClass* m_pClass = nullptr;
    WzGsCache* m_pGsNode = nullptr;
    WzDbObjectReactorArray m_reactors;

private:
    friend class WzDbPager;
    WzDbPager* m_pPager;
    std::uint64_t m_key;
};
