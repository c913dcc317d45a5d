#pragma once
// How many seeded cases a suite runs. CI runs each suite under the
// sanitizers as well, so a suite's own count is what CI can afford;
// WZ_SEEDED_CASES sets another for a run of one's own (WZ_SEEDED_CASES=300
// for the full breadth).

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace gstest
{
inline unsigned seededCaseCount(unsigned ciCount)
{
    const char* p = std::getenv("WZ_SEEDED_CASES");
    if (!p || !*p) return ciCount;
    unsigned n = 0;
    const char* end = p + std::strlen(p);
    const auto [stop, ec] = std::from_chars(p, end, n);
    if (ec != std::errc() || stop != end || n == 0)
    {
        ADD_FAILURE() << "WZ_SEEDED_CASES is \"" << p << "\", not a count of cases";
        return ciCount;
    }
    // A bound that keeps a mistyped count from running for hours.
    return std::min(n, 10000u);
}
}  // namespace gstest
