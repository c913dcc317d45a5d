/*
 * Pairs an id array with a hash set of stubs that contains builds on demand for long lists, and
 * that every change either extends or drops.
 */
#include "database/symboltables/WzDbBlockReferenceList.h"

void WzDbBlockReferenceList::note(Index& index, const WzDbObjectId& id) const
{
    // Null ids stay out of the set, so contains looks for a null id in the array itself.
    if (id.isNull()) return;
    if (id.database() != index.pDatabase) index.foreign = true;
    index.stubs.insert(id.stub());
}

void WzDbBlockReferenceList::append(const WzDbObjectId& id)
{
    m_ids.append(id);
    if (m_pIndex) note(*m_pIndex, id);
}

void WzDbBlockReferenceList::setAt(size_type i, const WzDbObjectId& id)
{
    // Copied before the slot is overwritten. A null old id was never in the set, so the new one
    // can simply be added.
    const WzDbObjectId old = m_ids[i];
    m_ids[i] = id;
    // The old id may be listed twice: the index is made again when asked.
    if (!old.isNull()) m_pIndex.reset();
    else if (m_pIndex) note(*m_pIndex, id);
}

void WzDbBlockReferenceList::setLogicalLength(size_type n)
{
    if (n == m_ids.length()) return;
    m_ids.setLogicalLength(n);
    m_pIndex.reset();
}

void WzDbBlockReferenceList::assign(const WzDbObjectIdArray& ids)
{
    m_ids = ids;
    m_pIndex.reset();
}

bool WzDbBlockReferenceList::contains(const WzDbObjectId& id) const
{
    if (!id.isNull() && m_ids.length() >= kIndexedFrom)
    {
        // Foreign is judged against the database of the id asked for, so a question from another
        // database rebuilds the index.
        if (!m_pIndex || m_pIndex->pDatabase != id.database())
        {
            auto pIndex = std::make_unique<Index>();
            pIndex->pDatabase = id.database();
            pIndex->stubs.reserve(m_ids.length());
            for (size_type i = 0; i < m_ids.length(); ++i) note(*pIndex, m_ids[i]);
            m_pIndex = std::move(pIndex);
        }
        if (!m_pIndex->foreign) return m_pIndex->stubs.count(id.stub()) != 0;
    }
    return m_ids.contains(id);
}
