#pragma once
// The host services' cache of passwords that opened a drawing, tried first on
// the next protected drawing. Passwords are kept masked with a key of the
// cache's own, in buffers of their own that are wiped when the cache goes;
// the clear text exists only in the copy get hands out. An iterator holds a
// reference to its cache, so it may outlive every other holder of it.

#include <array>
#include <cstdint>
#include <vector>

#include "runtime/objects/WzRxObject.h"

class WzString;
class WzPwdIteratorImpl;

class WzPwdCacheImpl : public WzRxObject
{
public:
    WzPwdCacheImpl();
    ~WzPwdCacheImpl() override;
    WzPwdCacheImpl(const WzPwdCacheImpl&) = delete;
    WzPwdCacheImpl& operator=(const WzPwdCacheImpl&) = delete;

    // Appends a password (a password added twice is kept twice).
    void add(const WzString& password);
    // A new iterator at the first password.
    WzSmartPtr<WzPwdIteratorImpl> newIterator();
    std::uint32_t count() const noexcept { return static_cast<std::uint32_t>(m_entries.size()); }
    // The password at a position into out; false (out unchanged) past the end.
    bool copyAt(std::uint32_t index, WzString& out) const;
    // The stored (masked) form of the password at a position, for checks
    // that no clear text is kept; false past the end.
    bool maskedAt(std::uint32_t index, std::vector<char16_t>& out) const;

private:
    std::vector<std::vector<char16_t>> m_entries;
    std::array<char16_t, 16> m_key{};
};

class WzPwdIteratorImpl : public WzRxObject
{
public:
    explicit WzPwdIteratorImpl(WzPwdCacheImpl* pCache);
    // True at or past the end (passwords added meanwhile count).
    bool done() const noexcept;
    void next() noexcept { ++m_position; }
    // The password at the position; past the end out stays as it was.
    void get(WzString& out) const;

private:
    WzSmartPtr<WzPwdCacheImpl> m_pCache;
    std::uint32_t m_position = 0;
};

// A new empty cache, one reference owned by the result.
WzSmartPtr<WzPwdCacheImpl> wzCreatePasswordCache();
