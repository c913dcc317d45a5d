#include "tests/support/WzTestdataGuard.h"

#include "tests/support/WzTestdata.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace wztest
{
namespace
{
std::atomic<bool> g_testWants{false};
std::atomic<const testing::TestSuite*> g_suiteWants{nullptr};

// Holds back what each test reports while the folder is missing. At the
// test's end (this listener hears of it before the printers do) a test that
// asked for the folder gets one skip naming it instead of the failures that
// followed; any other test gets its results back as they were.
class MissingTestdataListener : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        g_testWants = false;
        m_results = std::make_unique<testing::TestPartResultArray>();
        m_intercept = std::make_unique<testing::ScopedFakeTestPartResultReporter>(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, m_results.get());
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        m_intercept.reset();
        const testing::TestSuite* pSuite = testing::UnitTest::GetInstance()->current_test_suite();
        const bool wanted = g_testWants || (pSuite && g_suiteWants == pSuite);
        if (wanted)
        {
            const std::string text = std::string("needs the test drawings in ") + testdataFolder() + ", which is missing";
            GTEST_MESSAGE_AT_(nullptr, -1, text.c_str(), testing::TestPartResult::kSkip);
        }
        else
            for (int i = 0; i < m_results->size(); ++i)
            {
                const testing::TestPartResult& r = m_results->GetTestPartResult(i);
                GTEST_MESSAGE_AT_(r.file_name(), r.line_number(), r.message(), r.type());
            }
        m_results.reset();
    }

private:
    std::unique_ptr<testing::TestPartResultArray> m_results;
    std::unique_ptr<testing::ScopedFakeTestPartResultReporter> m_intercept;
};
} // namespace

void noteTestdataWanted()
{
    const testing::UnitTest* pUnit = testing::UnitTest::GetInstance();
    if (pUnit->current_test_info())
        g_testWants = true;
    else if (const testing::TestSuite* pSuite = pUnit->current_test_suite())
        g_suiteWants = pSuite;
}

bool guardMissingTestdata()
{
    if (testdataPresent()) return true;
    const char* ci = std::getenv("CI");
    if (ci && std::strcmp(ci, "true") == 0)
    {
        std::printf("error: the test drawings folder %s is missing; CI needs it\n", testdataFolder());
        return false;
    }
    std::printf("note: the test drawings folder %s is missing: the tests that need it are skipped\n",
                testdataFolder());
    std::fflush(stdout);
    testing::UnitTest::GetInstance()->listeners().Append(new MissingTestdataListener);
    return true;
}
} // namespace wztest
