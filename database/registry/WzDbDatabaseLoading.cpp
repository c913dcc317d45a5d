/*
 * Forwards what the loaders need to the database's private record, through impl() or the record's
 * static repair passes, and keeps no state of its own. The setters store a value with no
 * notification or undo. A read has to raise its flag before createDefaultObjects runs, because
 * that method picks the new-drawing or the file path by it.
 */
#include "database/registry/WzDbDatabaseLoading.h"

#include "database/objectmodel/WzStubBTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"

WzDbFilerController* WzDbDatabaseLoading::filerController(const WzDbDatabase* pDb) noexcept
{
    return pDb->impl()->m_pFilerController;
}

void WzDbDatabaseLoading::setFilerController(WzDbDatabase* pDb, WzDbFilerController* pController) noexcept
{
    pDb->impl()->m_pFilerController = pController;
}

void WzDbDatabaseLoading::setReadingFile(WzDbDatabase* pDb, bool reading) noexcept
{
    pDb->impl()->m_bReadingFile = reading;
}

WzStubBTree* WzDbDatabaseLoading::handleTree(const WzDbDatabase* pDb) noexcept
{
    // Lends the tree: the record's unique_ptr still owns it, so a caller must not free it.
    return pDb->impl()->m_pHandleTree.get();
}

std::uint64_t WzDbDatabaseLoading::handleSeed(const WzDbDatabase* pDb) noexcept
{
    return pDb->impl()->handleSeed();
}

std::uint64_t WzDbDatabaseLoading::nextFreeHandle(WzDbDatabase* pDb)
{
    return pDb->impl()->nextFreeHandle();
}

void WzDbDatabaseLoading::checkDefaultTables(WzDbDatabase* pDb, WzAuditInfo* pAudit, bool repair)
{
    WzDbDatabaseImpl::checkDefaultTables(pDb, pAudit, repair);
}

void WzDbDatabaseLoading::checkDefaultDictionaries(WzDbDatabase* pDb, WzAuditInfo* pAudit, bool repair)
{
    WzDbDatabaseImpl::checkDefaultDictionaries(pDb, pAudit, repair);
}
