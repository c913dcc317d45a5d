#pragma once
// A file filer over a byte array that answers a chosen version code and
// maintenance release (the style records file by both), and maps handles
// through a database when given one.

#include "database/filing/WzDwgStream.h"

class SceneDwgFiler : public WzDwgStream
{
public:
    explicit SceneDwgFiler(int version, int maintenance = 0, WzDbDatabase* pDb = nullptr)
        : m_version(version), m_maintenance(maintenance), m_pDb(pDb)
    {
    }
    // With a database, handles read back as that database's ids.
    WzDbDatabase* database() const override { return m_pDb; }
    Kind kind() const override { return m_kind; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = m_maintenance;
        return m_version;
    }

private:
    int m_version;
    int m_maintenance;
    WzDbDatabase* m_pDb;

public:
    // A copy filer keeps the ids of a resident object's own data in one
    // stream (a file filer expects the loader's split streams for them).
    Kind m_kind = FileFiler;
};
