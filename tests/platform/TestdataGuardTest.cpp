// Test suites on a clone without the shared test drawings: a test that asks
// for their folder ends as skipped with a line naming it, every other test
// keeps its own verdict, and under CI the missing folder fails the run. The
// probes below do something only in the child process the test starts.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/WzTestdata.h"

namespace
{
bool probing() { return std::getenv("WZ_GUARD_PROBE") != nullptr; }

TEST(TestdataGuardProbe, WantsTheDrawings)
{
    if (!probing()) return;
    const std::string folder = WZ_TESTDATA;
    std::ifstream in(folder + "/README.md");
    ASSERT_TRUE(in.good()) << "no README in " << folder;
}

TEST(TestdataGuardProbe, FailsOnItsOwn)
{
    if (!probing()) return;
    ADD_FAILURE() << "a fault of its own";
}

TEST(TestdataGuardProbe, PassesOnItsOwn) { EXPECT_EQ(1 + 1, 2); }

// A suite that reads the drawings once in its set-up, which fails on them
// when they are missing.
class TestdataGuardSuiteProbe : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!probing()) return;
        const std::string folder = WZ_TESTDATA;
        if (!std::ifstream(folder + "/README.md").good()) ADD_FAILURE() << "no README in " << folder;
    }
};

TEST_F(TestdataGuardSuiteProbe, UsesWhatItsSetUpRead) { EXPECT_TRUE(true); }

struct GuardRun
{
    int status = -1;
    std::string out;
};

// This executable again, with the environment and filter given.
GuardRun runProbes(const std::string& environment, const std::string& filter)
{
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    EXPECT_GT(n, 0);
    const std::string log =
        (std::filesystem::temp_directory_path() / ("wzguard-" + std::to_string(::getpid()) + ".txt")).string();
    const std::string command = "env -u CI -u WZ_TESTDATA -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX WZ_GUARD_PROBE=1 " + environment + " '" + self +
                                "' --gtest_filter='" + filter + "' >'" + log + "' 2>&1";
    const int raw = std::system(command.c_str());
    GuardRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(log);
    run.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    std::remove(log.c_str());
    return run;
}

TEST(TestdataGuardTest, MissingDrawingsSkipWhatNeedsThemAndFailUnderCi)
{
    const std::string missing = "/nonexistent/wz-testdata";
    struct Case
    {
        std::string environment;
        std::string filter;
        int status;
        std::vector<std::string> texts;
    };
    std::vector<Case> cases = {
        {"WZ_TESTDATA=" + missing,
         "TestdataGuardProbe.WantsTheDrawings:TestdataGuardProbe.PassesOnItsOwn",
         0,
         {"note: the test drawings folder " + missing + " is missing: the tests that need it are skipped\n",
          "needs the test drawings in " + missing + ", which is missing", "[  SKIPPED ] TestdataGuardProbe.WantsTheDrawings",
          "[       OK ] TestdataGuardProbe.PassesOnItsOwn"}},
        // A fault that is not about the drawings still fails.
        {"WZ_TESTDATA=" + missing,
         "TestdataGuardProbe.*",
         1,
         {"a fault of its own", "[  FAILED  ] TestdataGuardProbe.FailsOnItsOwn",
          "[  SKIPPED ] TestdataGuardProbe.WantsTheDrawings"}},
        // A suite's set-up that asked: its failure after the question is
        // not the suite's, and its tests are skipped.
        {"WZ_TESTDATA=" + missing,
         "TestdataGuardSuiteProbe.*",
         0,
         {"needs the test drawings in " + missing + ", which is missing",
          "[  SKIPPED ] TestdataGuardSuiteProbe.UsesWhatItsSetUpRead"}},
        {"CI=true WZ_TESTDATA=" + missing,
         "TestdataGuardProbe.PassesOnItsOwn",
         1,
         {"error: the test drawings folder " + missing + " is missing; CI needs it"}},
    };
    // With the folder there, nothing changes.
    if (wztest::testdataPresent())
        cases.push_back({"CI=true", "TestdataGuardProbe.WantsTheDrawings:TestdataGuardSuiteProbe.*", 0,
                         {"[       OK ] TestdataGuardProbe.WantsTheDrawings",
                          "[       OK ] TestdataGuardSuiteProbe.UsesWhatItsSetUpRead"}});
    for (const Case& k : cases)
    {
        const GuardRun run = runProbes(k.environment, k.filter);
        EXPECT_EQ(run.status, k.status) << k.environment << " " << k.filter << "\n" << run.out;
        for (const std::string& text : k.texts)
            EXPECT_NE(run.out.find(text), std::string::npos) << k.environment << "\nwanted: " << text << "\n" << run.out;
    }
}
} // namespace
