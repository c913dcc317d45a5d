/*
 * Stores which copy each source id has and walks the pairs in order. The pairs lie in a table
 * keyed by stub, while the order lies in a separate key list that only grows; removing a pair
 * empties its table entry and leaves the key in the list. Look-ups and the iterator both pass over
 * such emptied entries. Redirected key stubs are remembered apart, so that their flags can be
 * taken back.
 */
#include "database/objectmodel/WzDbIdMapping.h"

#include <algorithm>

#include "database/objectmodel/WzDbStub.h"
#include "runtime/errors/WzError.h"

void WzDbIdMapping::assign(const WzDbIdPair&)
{
    throw WzError(eNotApplicable);
}

bool WzDbIdMappingImpl::lookup(WzDbIdPair& pair) const
{
    const auto found = m_entries.find(pair.m_key.stub());
    if (pair.m_key.isNull() || found == m_entries.end() || !found->second.m_bInMap) return false;
    pair.m_value = found->second.m_value;
    pair.m_bCloned = found->second.m_bCloned;
    pair.m_bPrimary = found->second.m_bPrimary;
    pair.m_bOwnerXlated = found->second.m_bOwnerXlated;
    return true;
}

void WzDbIdMappingImpl::assign(const WzDbIdPair& pair)
{
    if (pair.m_key.isNull()) throw WzError(eNullObjectId);
    const auto [it, inserted] = m_entries.try_emplace(pair.m_key.stub());
    // A key removed and assigned again keeps its first place in the order.
    if (inserted)
        m_keys.push_back(pair.m_key);
    else if (!it->second.m_bInMap)
        --m_removed;
    it->second = Entry{pair.m_value, pair.m_bCloned, pair.m_bPrimary, pair.m_bOwnerXlated, true};
}

// The position rests on a mapped key or at the end; being an index, it stays usable when keys are
// assigned during the walk.
WzDbIdMappingIter::WzDbIdMappingIter(const WzDbIdMappingImpl& mapping) : m_mapping(mapping)
{
    skipRemoved();
}

void WzDbIdMappingIter::next()
{
    ++m_position;
    skipRemoved();
}

void WzDbIdMappingIter::skipRemoved()
{
    while (m_position < m_mapping.m_keys.size())
    {
        const auto found = m_mapping.m_entries.find(m_mapping.m_keys[m_position].stub());
        if (found != m_mapping.m_entries.end() && found->second.m_bInMap) return;
        ++m_position;
    }
}

bool WzDbIdMappingIter::done() const
{
    return m_position >= m_mapping.m_keys.size();
}

bool WzDbIdMappingIter::entry(WzDbIdPair& pair) const
{
    if (done()) return false;
    pair.m_key = m_mapping.m_keys[m_position];
    // False also when the pair was removed while the iterator stood on it.
    return m_mapping.lookup(pair);
}

void WzDbIdMappingImpl::redirectKey(const WzDbObjectId& key, const WzDbObjectId& value)
{
    WzDbStub* pStub = key.stub();
    if (!pStub || value.isNull()) return;
    pStub->setRedirection(value.stub());
    m_redirectedKeys.push_back(pStub);
}

bool WzDbIdMappingImpl::remove(const WzDbObjectId& key)
{
    WzDbStub* pStub = key.stub();
    const auto found = pStub ? m_entries.find(pStub) : m_entries.end();
    if (found == m_entries.end() || !found->second.m_bInMap) return false;
    found->second = Entry{};
    // With 3 keys and 1 removed, size() gives 3 - 1 = 2; assigning that key again lowers the
    // removed count and gives 3.
    ++m_removed;
    const auto redirected = std::find(m_redirectedKeys.begin(), m_redirectedKeys.end(), pStub);
    if (redirected != m_redirectedKeys.end())
    {
        pStub->clearFlags(WzDbStub::kRedirected);
        m_redirectedKeys.erase(redirected);
    }
    return true;
}

void WzDbIdMappingImpl::clearKeyRedirections() noexcept
{
    for (WzDbStub* pStub : m_redirectedKeys) pStub->clearFlags(WzDbStub::kRedirected);
    m_redirectedKeys.clear();
}
