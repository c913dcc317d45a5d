#pragma once
// The record stream the object-data harnesses file through: its kind,
// version and database are set per input.

#include <cstdint>

#include "database/filing/WzDwgStream.h"
#include "database/registry/WzDbDatabase.h"

class FuzzDwgStream : public WzDwgStream
{
public:
    Kind kind() const override { return m_kind; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = m_maintenance;
        return m_version;
    }
    WzDbDatabase* database() const override { return m_pDb; }

    Kind m_kind = FileFiler;
    int m_version = 23;
    int m_maintenance = 0;
    WzDbDatabase* m_pDb = nullptr;
};

// The drawing of one input, set as the harness's current one while it lives:
// empty but for its first handles (records name them), and gone with the
// input, so that no object of one input meets the next. (Objects left behind
// would also make libFuzzer re-run the input and scan the heap for leaks.)
class FuzzInputDatabase
{
public:
    explicit FuzzInputDatabase(WzDbDatabase*& pCurrent) : m_pCurrent(pCurrent), m_pDb(WzDbDatabase::createObject())
    {
        for (std::uint64_t h = 1; h <= 16; ++h) m_pDb->getObjectId(true, WzDbHandle(h));
        m_pCurrent = m_pDb.get();
    }
    ~FuzzInputDatabase() { m_pCurrent = nullptr; }
    FuzzInputDatabase(const FuzzInputDatabase&) = delete;
    FuzzInputDatabase& operator=(const FuzzInputDatabase&) = delete;
    WzDbDatabase* get() const { return m_pDb.get(); }

private:
    WzDbDatabase*& m_pCurrent;
    WzDbDatabasePtr m_pDb;
};
