#pragma once
// The implementation record of the database: so far the object-model state
// (stub factory, handle map, reactors, threading, undo and transaction state);
// the header variables join it with the database core.

#include <cstdint>
#include <map>

#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzLockPool.h"
#include "runtime/WzArray.h"

class WzDbStubFactory;
class WzDbDatabaseReactor;
class WzDbDwgFiler;
class WzDbHostAppServices;

class WzDbDatabaseImpl : public WzDbObjectImpl
{
public:
    // State word bits.
    enum : std::uint32_t
    {
        kUndoReplaying = 0x1,
        kPartialUndoRecord = 0x2,
        kRecordAgain = 0x4,
    };

    WzDbDatabaseImpl();
    ~WzDbDatabaseImpl() override;

    static WzDbDatabaseImpl* getImpl(const WzDbDatabase* pDb) noexcept;

    // Frees every stub (the database's own one without releasing the database).
    void freeStubs() noexcept;

    WzDbStubFactory* m_pStubFactory = nullptr;
    std::map<std::uint64_t, WzDbStub*> m_handleMap;
    std::uint64_t m_nNextHandle = 1;
    std::uint64_t m_nHandseed = 0;
    WzDbStub* m_pOwnStub = nullptr;
    std::uint32_t m_stateFlags = kPartialUndoRecord;
    WzArray<WzDbDatabaseReactor*> m_reactors;
    int m_multiThreadedMode = 0;
    bool m_bLoadOnDemand = false;
    WzLockPool m_lockPool;
    std::int32_t m_nTransactionDepth = 0;
    WzDbObjectId m_lastEntityId;
    std::uint64_t m_nPagingTotal = 0;
    // 33 in a new database; the version of the file being read otherwise.
    std::int32_t m_nFileVersion = 33;
    bool m_bReadingFile = false;
    WzDbHostAppServices* m_pAppServices = nullptr;
};
