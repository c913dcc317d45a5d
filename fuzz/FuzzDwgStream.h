#pragma once
// The record stream the object-data harnesses file through: its kind,
// version and database are set per input.

#include "database/fileio/WzDwgStream.h"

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
