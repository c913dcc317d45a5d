// The main of every test executable: GoogleTest's, with the guard of the
// shared test drawings and shards made of whole suites.
#include "tests/support/WzSuiteGroups.h"
#include "tests/support/WzTestdataGuard.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
std::set<std::string>& drawingSharingSuites()
{
    static std::set<std::string> s_suites;
    return s_suites;
}

bool shardNumber(const char* text, int& value)
{
    if (!text || !*text) return false;
    const char* const end = text + std::strlen(text);
    const auto [p, error] = std::from_chars(text, end, value);
    return error == std::errc() && p == end;
}

// ctest runs each executable as a few shards (GTEST_TOTAL_SHARDS,
// GTEST_SHARD_INDEX). GoogleTest deals the tests out one at a time, so every
// suite lands in every shard and each shard reads again the drawings a suite
// shares between its tests (see WzSharedDrawings.h). Here whole suites are
// dealt out instead, each to the shard with the fewest tests so far: the
// suites that share drawings across suites to the first shard, the others
// to the rest. The shards still run every test exactly once. A
// filter given on the command line keeps GoogleTest's own sharding.
void shardBySuite()
{
    int total = 0, index = 0;
    if (!shardNumber(std::getenv("GTEST_TOTAL_SHARDS"), total) ||
        !shardNumber(std::getenv("GTEST_SHARD_INDEX"), index))
        return;
    // Values GoogleTest refuses are left for it to report.
    if (total < 1 || index < 0 || index >= total) return;
    if (std::string(GTEST_FLAG_GET(filter)) != "*") return;
    testing::UnitTest* pUnit = testing::UnitTest::GetInstance();
    bool anySharing = false, anyOther = false;
    for (int i = 0; i < pUnit->total_test_suite_count(); ++i)
        (wztest::isDrawingSharingSuite(pUnit->GetTestSuite(i)->name()) ? anySharing : anyOther) = true;
    // Shard 0 takes the sharing suites, the other shards the others; with one
    // shard or one kind of suite every shard takes any suite. In one shard
    // the sharing suites read each drawing once (over two they read every
    // drawing twice: an eighth more CPU for the database's suites), and that
    // shard still ends well before the others do.
    const int split = total >= 2 && anySharing && anyOther ? 1 : 0;
    std::vector<int> load(std::size_t(total), 0);
    std::string filter;
    for (int i = 0; i < pUnit->total_test_suite_count(); ++i)
    {
        const testing::TestSuite* pSuite = pUnit->GetTestSuite(i);
        const bool sharing = wztest::isDrawingSharingSuite(pSuite->name());
        int first = 0, last = total;
        if (split > 0) (sharing ? last : first) = split;
        int shard = first;
        for (int k = first + 1; k < last; ++k)
            if (load[std::size_t(k)] < load[std::size_t(shard)]) shard = k;
        load[std::size_t(shard)] += pSuite->total_test_count();
        if (shard != index) continue;
        if (!filter.empty()) filter += ':';
        filter += pSuite->name();
        filter += ".*";
    }
    GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
}
} // namespace

namespace wztest
{
bool nameDrawingSharingSuite(const char* suite)
{
    drawingSharingSuites().insert(suite);
    return true;
}

bool isDrawingSharingSuite(const std::string& suite) { return drawingSharingSuites().count(suite) != 0; }
} // namespace wztest

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!wztest::guardMissingTestdata()) return 1;
    shardBySuite();
    return RUN_ALL_TESTS();
}
