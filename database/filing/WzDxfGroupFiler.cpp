/*
 * Keeps groups in an in-memory list with one index, m_pos, naming the next group to read.
 * nextGroupCode hands out a code and steps past it, so current looks one place back. Appending
 * leaves the index alone.
 */
#include "database/filing/WzDxfGroupFiler.h"

#include "database/filing/WzDbFilerController.h"
#include "runtime/errors/WzError.h"

WzDbDatabase* WzDxfGroupFiler::database() const
{
    if (m_pDb) return m_pDb;
    return m_pController ? m_pController->database() : nullptr;
}

int WzDxfGroupFiler::fileVersion(int* pMaintenance) const
{
    if (pMaintenance) *pMaintenance = WzDb::kCurrentMaintenance;
    return m_version;
}

void WzDxfGroupFiler::writeXDataStart()
{
    if (m_kind == BagFiler) m_groups.append(WzResBuf::newBuffer(-3));
}

void WzDxfGroupFiler::seek(std::int64_t offset, int whence)
{
    const std::int64_t base = whence == 0 ? 0 : whence == 1 ? std::int64_t(m_pos) : std::int64_t(m_groups.length());
    // Compared by subtraction so that base + offset cannot overflow: with 5 groups and m_pos 2,
    // whence 1 accepts -2 to 3.
    if (whence < 0 || whence > 2 || offset < -base || offset > std::int64_t(m_groups.length()) - base)
        throw WzError(eInvalidInput);
    m_pos = std::uint32_t(base + offset);
}

int WzDxfGroupFiler::nextGroupCode()
{
    if (m_pos >= m_groups.length()) return -1;
    return m_groups[m_pos++]->typeCode();
}

// nextGroupCode does not move at the end, so pushing back after its -1 gives the last real group
// again.
void WzDxfGroupFiler::pushBackGroup()
{
    if (m_pos == 0) throw WzError(eNotApplicable);
    --m_pos;
}

const WzResBuf& WzDxfGroupFiler::current() const
{
    if (m_pos == 0 || m_pos > m_groups.length()) throw WzError_InvalidIndex();
    return *m_groups[m_pos - 1];
}

WzArray<int> WzDxfGroupFiler::codes() const
{
    WzArray<int> result;
    for (std::uint32_t i = 0; i < m_groups.length(); ++i) result.append(m_groups[i]->typeCode());
    return result;
}
