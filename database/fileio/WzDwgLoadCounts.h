#pragma once
// What a DWG read found; the database keeps it after the loader goes.

#include <cstdint>

// What a read found, kept with the database after the loader goes.
struct WzDwgLoadCounts
{
    std::uint32_t m_mapEntries = 0;   // ids given a record address
    std::uint32_t m_refusedEntries = 0;  // map entries outside the objects data
    std::uint32_t m_read = 0;         // records that became objects
    std::uint32_t m_incomplete = 0;   // read short (83) or answered another result
    std::uint32_t m_failed = 0;       // records that gave no object
    std::int32_t m_auditErrors = 0;   // errors the last audit found
};
