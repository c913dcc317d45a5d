#pragma once
// What a drawing read found; the database keeps it after the loader goes.

#include <cstdint>
#include <map>
#include <string>

class WzDbObject;

// What a read found, kept with the database after the loader goes.
struct WzDwgLoadCounts
{
    std::uint32_t m_mapEntries = 0;   // ids given a record address
    std::uint32_t m_refusedEntries = 0;  // map entries outside the objects data
    std::uint32_t m_read = 0;         // records that became objects
    std::uint32_t m_incomplete = 0;   // read short (83) or answered another result
    std::uint32_t m_failed = 0;       // records that gave no object
    std::int32_t m_auditErrors = 0;   // errors the last audit found
    // Groups a DXF read passed over between records (out of place there).
    std::uint32_t m_skippedGroups = 0;
    // Tables the step after the load opened to give both copies of their cells.
    std::uint32_t m_tablesSynced = 0;
    // The records of m_incomplete by the DXF name of their class (the class
    // name when it has none).
    std::map<std::string, std::uint32_t> m_incompleteByClass;

    // One more record read short, of that class.
    void countIncomplete(const std::string& className)
    {
        ++m_incomplete;
        ++m_incompleteByClass[className];
    }
};

// The name a record read short is counted under: the DXF name of the class a
// proxy stands for or of the object's own class, its class name when it has
// no DXF name.
std::string wzLoadCountClassName(const WzDbObject* pObject);
