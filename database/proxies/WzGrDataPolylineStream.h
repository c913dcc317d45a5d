#pragma once
// The bit stream the fields of a lightweight polyline record of proxy
// graphics are written to and read from: a file version, a database, no
// references. The recorder and the drawer share it.

#include "database/filing/WzDwgStream.h"

class WzDbDatabase;

class WzGrDataPolylineStream : public WzDwgStream
{
public:
    WzGrDataPolylineStream(int version, WzDbDatabase* pDb) : m_version(version), m_pDb(pDb) {}
    Kind kind() const override { return CopyFiler; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return m_version;
    }
    WzDbDatabase* database() const override { return m_pDb; }

private:
    int m_version;
    WzDbDatabase* m_pDb;
};
