#include "runtime/host/WzPwdCache.h"

#include <random>

#include "runtime/text/WzString.h"

namespace
{
// Overwrites without the compiler dropping the stores of a buffer about to go.
void wipeChars(std::vector<char16_t>& chars) noexcept
{
    volatile char16_t* p = chars.data();
    for (std::size_t i = 0; i < chars.size(); ++i) p[i] = 0;
}
} // namespace

WzPwdCacheImpl::WzPwdCacheImpl()
{
    std::random_device source;
    for (char16_t& k : m_key) k = static_cast<char16_t>(source());
}

WzPwdCacheImpl::~WzPwdCacheImpl()
{
    for (std::vector<char16_t>& entry : m_entries) wipeChars(entry);
    volatile char16_t* pKey = m_key.data();
    for (std::size_t i = 0; i < m_key.size(); ++i) pKey[i] = 0;
}

void WzPwdCacheImpl::add(const WzString& password)
{
    const int length = password.getLength();
    std::vector<char16_t> masked(static_cast<std::size_t>(length));
    const char16_t* pText = password.chars();
    for (int i = 0; i < length; ++i) masked[std::size_t(i)] = char16_t(pText[i] ^ m_key[std::size_t(i) % m_key.size()]);
    m_entries.push_back(std::move(masked));
}

WzSmartPtr<WzPwdIteratorImpl> WzPwdCacheImpl::newIterator()
{
    return WzRxObjectImpl<WzPwdIteratorImpl>::createObject(this);
}

bool WzPwdCacheImpl::copyAt(std::uint32_t index, WzString& out) const
{
    if (index >= m_entries.size()) return false;
    const std::vector<char16_t>& masked = m_entries[index];
    std::vector<char16_t> clear(masked.size() + 1, 0);
    for (std::size_t i = 0; i < masked.size(); ++i) clear[i] = char16_t(masked[i] ^ m_key[i % m_key.size()]);
    out = WzString(clear.data(), static_cast<int>(masked.size()));
    wipeChars(clear);
    return true;
}

bool WzPwdCacheImpl::maskedAt(std::uint32_t index, std::vector<char16_t>& out) const
{
    if (index >= m_entries.size()) return false;
    out = m_entries[index];
    return true;
}

WzPwdIteratorImpl::WzPwdIteratorImpl(WzPwdCacheImpl* pCache) : m_pCache(pCache) {}

bool WzPwdIteratorImpl::done() const noexcept
{
    return !m_pCache || m_position >= m_pCache->count();
}

void WzPwdIteratorImpl::get(WzString& out) const
{
    if (m_pCache) m_pCache->copyAt(m_position, out);
}

WzSmartPtr<WzPwdCacheImpl> wzCreatePasswordCache()
{
    return WzRxObjectImpl<WzPwdCacheImpl>::createObject();
}
