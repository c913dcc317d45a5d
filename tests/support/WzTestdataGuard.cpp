#include "tests/support/WzTestdataGuard.h"

#include "tests/support/WzTestdata.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace wztest
{
namespace
{
std::atomic<const testing::TestSuite*> g_suiteWants{nullptr};

// The test that asked for the missing folder gets one skip naming it; what
// it reports after that (the exception that ends it among it) is held back
// until its end and dropped. Before the question nothing is held back, so
// every test keeps the verdict of what it did until then. A suite's set-up
// that asked has the rest of it held back the same way, up to its first
// test: it can only have failed on what is not there, and its tests are
// skipped anyway.
class SkipRestOfTest
{
public:
    // announce: record the skip (a test's); a suite's set-up records none.
    void start(bool announce)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_intercept) return;
        const std::string text =
            std::string("needs the test drawings in ") + testdataFolderName() + ", which is missing";
        if (announce) GTEST_MESSAGE_AT_(nullptr, -1, text.c_str(), testing::TestPartResult::kSkip);
        m_dropped = std::make_unique<testing::TestPartResultArray>();
        m_intercept = std::make_unique<testing::ScopedFakeTestPartResultReporter>(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, m_dropped.get());
    }
    void end()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_intercept.reset();
        m_dropped.reset();
    }

private:
    std::mutex m_lock;
    std::unique_ptr<testing::TestPartResultArray> m_dropped;
    std::unique_ptr<testing::ScopedFakeTestPartResultReporter> m_intercept;
};

SkipRestOfTest& skipRest()
{
    static SkipRestOfTest instance;
    return instance;
}

class MissingTestdataListener : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        // A suite whose set-up asked: each of its tests is skipped before its
        // own set-up runs.
        const testing::TestSuite* pSuite = testing::UnitTest::GetInstance()->current_test_suite();
        if (pSuite && g_suiteWants == pSuite)
        {
            skipRest().end(); // what the suite's set-up held back
            skipRest().start(true);
        }
    }
    // Heard before the printers hear of the test's end.
    void OnTestEnd(const testing::TestInfo&) override { skipRest().end(); }
};
} // namespace

bool noteTestdataWanted()
{
    const testing::UnitTest* pUnit = testing::UnitTest::GetInstance();
    if (pUnit->current_test_info())
    {
        skipRest().start(true);
        return true;
    }
    if (const testing::TestSuite* pSuite = pUnit->current_test_suite())
    {
        g_suiteWants = pSuite;
        skipRest().start(false);
    }
    return false;
}

bool guardMissingTestdata()
{
    if (testdataPresent()) return true;
    const char* ci = std::getenv("CI");
    if (ci && std::strcmp(ci, "true") == 0)
    {
        std::printf("error: the test drawings folder %s is missing; CI needs it\n", testdataFolderName());
        return false;
    }
    std::printf("note: the test drawings folder %s is missing: the tests that need it are skipped\n",
                testdataFolderName());
    std::fflush(stdout);
    testing::UnitTest::GetInstance()->listeners().Append(new MissingTestdataListener);
    return true;
}
} // namespace wztest
