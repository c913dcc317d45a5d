#pragma once
// A sorted set of strings shared by several holders: the set and its
// reference count live apart, and every holder keeps a pointer to each. The
// database module keeps one for the module and releases it at shut-down.

#include <cstdint>
#include <set>
#include <string>

struct WzSharedStringSet
{
    std::set<std::u16string>* pSet = nullptr;
    std::uint32_t* pCount = nullptr;
};

// A new empty set with one reference, held by the result.
WzSharedStringSet newSharedStringSet();
// One more holder of the set (an empty holder stays empty).
WzSharedStringSet shareSharedStringSet(const WzSharedStringSet& holder);
// Drops the holder's reference: the last one frees the set and the count.
// The holder is empty afterwards; an empty holder changes nothing.
void releaseSharedStringSet(WzSharedStringSet& holder) noexcept;

// The database module's own set (empty until something shares strings
// there); released by the module's shut-down.
WzSharedStringSet& moduleSharedStringSet() noexcept;
