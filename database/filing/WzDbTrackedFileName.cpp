/*
 * Keeps a stored file name and its entry in the database's dependency list in step, under one
 * feature. A name set without a database is only stored, and registerTrackedFileName can enter it
 * later while the registered flag is clear. Setting, registering and tracking all share that flag.
 */
#include "database/filing/WzDbTrackedFileName.h"

#include "database/filedependencies/WzFileDependencyManager.h"
#include "database/registry/WzDbDatabase.h"

namespace
{
// The database's list; a database without one tracks nothing.
WzFileDependencyManager* listOf(WzDbDatabase* pDatabase)
{
    return pDatabase ? pDatabase->fileDependencyManager() : nullptr;
}
} // namespace

void WzDbTrackedFileName::setTrackedFileName(const WzString& newName, WzDbDatabase* pDatabase, bool track)
{
    if (newName.isEmpty() && m_fileName.isEmpty()) return;
    if (!track)
    {
        // The flag is set though nothing is listed, which makes a later registerTrackedFileName
        // return at once.
        m_bRegistered = true;
        m_fileName = newName;
        return;
    }
    if (!pDatabase)
    {
        m_fileName = newName;
        return;
    }
    if (WzFileDependencyManager* pList = listOf(pDatabase))
    {
        // The release needs the old name, so it comes before m_fileName is overwritten below.
        if (!m_fileName.isEmpty()) pList->releaseDependency(m_feature, m_fileName, false);
        if (!newName.isEmpty()) pList->addDependency(m_feature, newName, false, false);
    }
    m_bRegistered = true;
    m_fileName = newName;
}

void WzDbTrackedFileName::registerTrackedFileName(WzDbDatabase* pDatabase)
{
    if (m_bRegistered || m_fileName.isEmpty() || !pDatabase) return;
    if (WzFileDependencyManager* pList = listOf(pDatabase)) pList->addDependency(m_feature, m_fileName, false, false);
    // Set even when the database has no list, so later calls stop at the first check.
    m_bRegistered = true;
}

void WzDbTrackedFileName::trackFileName(bool remove, WzDbDatabase* pDatabase)
{
    if (!pDatabase || m_fileName.isEmpty()) return;
    WzFileDependencyManager* pList = listOf(pDatabase);
    if (remove)
    {
        if (pList) pList->releaseDependency(m_feature, m_fileName, false);
        // Clearing the flag lets registerTrackedFileName enter the name again.
        m_bRegistered = false;
    }
    else
    {
        if (pList) pList->addDependency(m_feature, m_fileName, false, false);
        m_bRegistered = true;
    }
}
