#pragma once
// Suites that share the test drawings beyond their own end (see
// WzSharedDrawings.h). Such a suite keeps the drawings the suite before it
// left when that one is named here too, and the shards ctest runs put these
// suites together, apart from the others, so that a shard reads each drawing
// once for all of them. Name a suite only when its SetUpTestSuite leaves the
// engine as it is (DwgLoadFixture's does).

#include <string>

namespace wztest
{
bool nameDrawingSharingSuite(const char* suite);
bool isDrawingSharingSuite(const std::string& suite);
} // namespace wztest

#define WZTEST_SUITE_SHARES_DRAWINGS(Suite) \
    [[maybe_unused]] static const bool wztestSharesDrawings_##Suite = ::wztest::nameDrawingSharingSuite(#Suite)
