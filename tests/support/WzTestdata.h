#pragma once
// Where the shared test drawings are. Every test suite reads them through
// WZ_TESTDATA; the folder comes from the build (WZ_TESTDATA_DIR) unless the
// environment variable WZ_TESTDATA names another.
//
// A clone without the folder still runs its suites: a test that asks for the
// folder while it is missing ends as skipped, with a line naming the folder,
// whatever fails after the question (see WzTestMain.cpp). Under CI (CI=true)
// the missing folder fails the run instead.

#include <cstdint>
#include <string>
#include <vector>

namespace wztest
{
// The folder, without a trailing '/'.
const char* testdataFolder();
// Whether the folder exists.
bool testdataPresent();
// A whole file in one read (empty when it cannot be read): a test drawing
// read byte by byte through a stream iterator costs seconds under the
// sanitizers.
std::vector<std::uint8_t> readTestFile(const std::string& path);
// The same as a string of bytes.
std::string readTestFileString(const std::string& path);
} // namespace wztest

#define WZ_TESTDATA (::wztest::testdataFolder())
