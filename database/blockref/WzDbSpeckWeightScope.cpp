/*
 * Keeps one weight per thread; a scope replaces it and its destructor restores the earlier one, so
 * nested scopes must end in reverse order.
 */
#include "database/blockref/WzDbSpeckWeightScope.h"

#include <algorithm>

namespace
{
thread_local std::uint64_t tSpeckWeight = WzDbSpeckWeightScope::kDefaultWeight;
} // namespace

std::uint64_t wzDbSpeckWeight() noexcept { return tSpeckWeight; }

WzDbSpeckWeightScope::WzDbSpeckWeightScope(std::uint64_t weight) noexcept : m_previous(tSpeckWeight)
{
    tSpeckWeight = std::max<std::uint64_t>(weight, 1);
}

WzDbSpeckWeightScope::~WzDbSpeckWeightScope() { tSpeckWeight = m_previous; }
