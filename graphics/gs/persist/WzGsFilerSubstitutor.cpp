/*
 * Matches places waiting for a pointer with the values that arrive for their keys, in either
 * order. Requests and values sit in two maps per size, 4 or 8 bytes, and a value reaches a place
 * through the request's actuator: at once if it is already stored, or later when the value is set
 * or the substitutions are run. Places are held by raw address, so they must stay where they are
 * until their requests are cleared.
 */
#include "graphics/gs/persist/WzGsFilerSubstitutor.h"

#include <algorithm>
#include <cstring>

namespace
{
void substCopy4(void* pPlace, const void* pValue)
{
    std::memcpy(pPlace, pValue, 4);
}
void substCopy8(void* pPlace, const void* pValue)
{
    std::memcpy(pPlace, pValue, 8);
}
// Anything but 4 is copied as 8 bytes, so callers pass only sizes that have a slot.
WzGsSubstitutionCopy substCopyOfSize(std::uint32_t size)
{
    return size == 4 ? &substCopy4 : &substCopy8;
}
}  // namespace

void WzGsFiler::SubstitutionActuator::substitute(void* pPlace, const void* pValue, WzGsSubstitutionCopy copy) const
{
    if (pPlace) copy(pPlace, pValue);
}

// The reference is added through the place after the copy, so the value must be a WzRxObject
// pointer or null. Whatever the place held before is overwritten without a release.
void WzGsRxObjectSubstitutionActuator::substitute(void* pPlace, const void* pValue, WzGsSubstitutionCopy copy) const
{
    if (!pPlace) return;
    copy(pPlace, pValue);
    if (WzRxObject* p = *static_cast<WzRxObject**>(pPlace)) p->addReference();
}

const WzGsFiler::SubstitutionActuator& WzGsFilerSubstitutorImpl::plainActuator()
{
    // Requests keep only a pointer to their actuator, so the shared ones are static.
    static const WzGsFiler::SubstitutionActuator s_plain;
    return s_plain;
}

const WzGsFiler::SubstitutionActuator& WzGsFilerSubstitutorImpl::objectActuator()
{
    static const WzGsRxObjectSubstitutionActuator s_object;
    return s_object;
}

void WzGsFilerSubstitutorImpl::run(const std::vector<Request>& requests, const void* pValue, std::uint32_t size)
{
    // A copy: an actuator may record or clear while it runs.
    const std::vector<Request> list = requests;
    for (const Request& r : list) r.pActuator->substitute(r.pPlace, pValue, substCopyOfSize(size));
}

void WzGsFilerSubstitutorImpl::setSubstitutionValue(const void* pKey, const void* pValue, std::uint32_t size,
                                                    bool store, bool runNow)
{
    const int slot = slotOf(size);
    if (slot < 0) return;
    BySize& m = m_maps[slot];
    if (!pKey)
    {
        // Every stored value against its requests; storing needs a key.
        if (store || !runNow) return;
        // Iterating a copy keeps the loop valid if an actuator changes the stored values; requests
        // are looked up afresh for each key.
        const std::map<Key, Key> values = m.values;
        for (const auto& [key, value] : values)
        {
            const auto r = m.requests.find(key);
            if (r != m.requests.end()) run(r->second, value.data(), size);
        }
        return;
    }
    const Key key = keyOf(pKey, size);
    // A null value stores nothing and leaves an earlier one in place, which the run below then
    // uses.
    if (store && pValue) m.values[key] = keyOf(pValue, size);
    if (!runNow) return;
    Key value;
    if (pValue)
    {
        value = keyOf(pValue, size);
    }
    else
    {
        const auto v = m.values.find(key);
        if (v == m.values.end()) return;
        value = v->second;
    }
    const auto r = m.requests.find(key);
    if (r != m.requests.end()) run(r->second, value.data(), size);
}

void WzGsFilerSubstitutorImpl::requestSubstitution(void* pPlace, const WzGsFiler::SubstitutionActuator* pActuator,
                                                   const void* pKey, std::uint32_t size, bool registerRequest,
                                                   bool runNow)
{
    const int slot = slotOf(size);
    if (slot < 0 || !pPlace || !pKey || !pActuator) return;
    BySize& m = m_maps[slot];
    const Key key = keyOf(pKey, size);
    const auto v = m.values.find(key);
    // A place served here is not recorded even when registerRequest is set, so a later value for
    // the key does not reach it.
    if (runNow && v != m.values.end())
    {
        pActuator->substitute(pPlace, v->second.data(), substCopyOfSize(size));
        return;
    }
    if (!registerRequest) return;
    std::vector<Request>& list = m.requests[key];
    // A place is listed once per key, so that one run does not add two references for it.
    // Returning before the memset also keeps a value the place has already received, since
    // requests outlive a run.
    if (std::any_of(list.begin(), list.end(), [pPlace](const Request& r) { return r.pPlace == pPlace; })) return;
    std::memset(pPlace, 0, size);
    list.push_back({pPlace, pActuator});
}

void WzGsFilerSubstitutorImpl::requestObjectSubstitution(void* pPlace, const void* pKey, bool registerRequest,
                                                         bool runNow)
{
    requestSubstitution(pPlace, &objectActuator(), pKey, 8, registerRequest, runNow);
}

void WzGsFilerSubstitutorImpl::requestPlainSubstitution(void* pPlace, const void* pKey, std::uint32_t size,
                                                        bool registerRequest, bool runNow)
{
    requestSubstitution(pPlace, &plainActuator(), pKey, size, registerRequest, runNow);
}

void WzGsFilerSubstitutorImpl::clearSubstitutions(const void* pKey, std::uint32_t size)
{
    // Size 0 matches both passes, and then a non-null pKey is read as 4 and as 8 bytes; a size
    // other than 0, 4 or 8 matches neither.
    for (const std::uint32_t s : {4u, 8u})
    {
        if (size != 0 && size != s) continue;
        BySize& m = m_maps[slotOf(s)];
        if (!pKey)
        {
            m.values.clear();
            m.requests.clear();
            continue;
        }
        const Key key = keyOf(pKey, s);
        m.values.erase(key);
        m.requests.erase(key);
    }
}

void WzGsFilerSubstitutorImpl::runSize(int slot, const void* pKey, bool clear)
{
    BySize& m = m_maps[slot];
    const std::uint32_t size = slot == 0 ? 4 : 8;
    if (pKey)
    {
        const Key key = keyOf(pKey, size);
        const auto v = m.values.find(key);
        const auto r = m.requests.find(key);
        if (v != m.values.end() && r != m.requests.end()) run(r->second, v->second.data(), size);
        if (clear)
        {
            m.values.erase(key);
            m.requests.erase(key);
        }
        return;
    }
    const std::map<Key, Key> values = m.values;
    for (const auto& [key, value] : values)
    {
        const auto r = m.requests.find(key);
        if (r != m.requests.end()) run(r->second, value.data(), size);
    }
    if (clear)
    {
        m.values.clear();
        m.requests.clear();
    }
}

void WzGsFilerSubstitutorImpl::runSubstitutions(const void* pKey, std::uint32_t size, bool clear)
{
    if (size == 0)
    {
        // With requests but no values, a slot is visited only to clear it, and its places are left
        // as they are.
        for (int slot = 0; slot < 2; ++slot)
            if (!m_maps[slot].values.empty() || (clear && !m_maps[slot].requests.empty())) runSize(slot, pKey, clear);
        return;
    }
    const int slot = slotOf(size);
    if (slot >= 0) runSize(slot, pKey, clear);
}

std::size_t WzGsFilerSubstitutorImpl::valueCount(std::uint32_t size) const
{
    const int slot = slotOf(size);
    return slot < 0 ? 0 : m_maps[slot].values.size();
}

std::size_t WzGsFilerSubstitutorImpl::requestCount(std::uint32_t size) const
{
    const int slot = slotOf(size);
    if (slot < 0) return 0;
    std::size_t n = 0;
    // Counts places, not keys: two places waiting on one key add 2.
    for (const auto& [key, list] : m_maps[slot].requests) n += list.size();
    return n;
}
