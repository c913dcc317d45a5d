#pragma once
// A file filer over a byte array that answers a chosen version code and
// maintenance release: the style records file by both.

#include "database/fileio/WzDwgStream.h"

class SceneDwgFiler : public WzDwgStream
{
public:
    explicit SceneDwgFiler(int version, int maintenance = 0) : m_version(version), m_maintenance(maintenance) {}
    Kind kind() const override { return FileFiler; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = m_maintenance;
        return m_version;
    }

private:
    int m_version;
    int m_maintenance;
};
