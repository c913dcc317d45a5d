#pragma once
// The operations of the database that only its loaders (the readers of
// drawing files, a library above it) need beyond the public class and the
// filed data they fill: the controller of the file being read, the flag of a
// read running, the handle map's stubs, the handles a read hands out and the
// repairs of a drawing that lacks tables or dictionaries.

#include <cstdint>

class WzAuditInfo;
class WzDbDatabase;
class WzDbFilerController;
class WzStubBTree;

class WzDbDatabaseLoading
{
public:
    // The controller of the file being read into the database; null otherwise.
    // The database does not hold a reference: the read that sets it drops it.
    static WzDbFilerController* filerController(const WzDbDatabase* pDb) noexcept;
    static void setFilerController(WzDbDatabase* pDb, WzDbFilerController* pController) noexcept;
    static void setReadingFile(WzDbDatabase* pDb, bool reading) noexcept;

    // Every stub of the database but its own, by handle; null before the
    // database has any.
    static WzStubBTree* handleTree(const WzDbDatabase* pDb) noexcept;
    // The larger of HANDSEED and the handle map's next handle.
    static std::uint64_t handleSeed(const WzDbDatabase* pDb) noexcept;
    // The handle the next object added gets (see the database's addObject).
    static std::uint64_t nextFreeHandle(WzDbDatabase* pDb);

    // The repairs of a drawing read from DXF or under audit: the symbol
    // tables with the records every drawing has, and the root dictionaries.
    static void checkDefaultTables(WzDbDatabase* pDb, WzAuditInfo* pAudit, bool repair);
    static void checkDefaultDictionaries(WzDbDatabase* pDb, WzAuditInfo* pAudit, bool repair);
};
