/*
 * Turns record numbers into record pointers once the file can look them up, and back into numbers
 * for writing. Until resolve has run, only index() answers; get() throws.
 */
#include "modeler/acis/stream/AUXPointer.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/records/ENTITY.h"

namespace ACIS
{
std::int32_t AUXPointer::index() const
{
    if (!m_resolved) return m_index;
    if (!m_pRecord) return -1;
    // An index means something only within a file, so a detached record cannot be written as a
    // reference.
    if (!m_pRecord->file()) throw ABException(kAbUnresolved);
    return m_pRecord->index();
}

ENTITY* AUXPointer::get() const
{
    if (!m_resolved) throw ABException(kAbUnresolved);
    return m_pRecord;
}

void AUXPointer::resolve(File* pFile, bool collect)
{
    if (m_resolved)
    {
        // A resolved reference is offered again when subsets are collected.
        if (collect && m_pRecord && pFile) pFile->collect(m_pRecord);
        return;
    }
    if (!pFile) throw ABException(kAbUnresolved);
    m_pRecord = pFile->recordForNumber(m_index);
    m_resolved = true;
    if (collect && m_pRecord) pFile->collect(m_pRecord);
}

void AUXPointer::checkClass(bool (*isExpected)(const ENTITY*)) const
{
    // Null passes, so a reference to no record fits every field type.
    if (m_pRecord && !m_pRecord->isUnknownRecord() && !isExpected(m_pRecord)) throw ABException(kAbUnresolved);
}
} // namespace ACIS
