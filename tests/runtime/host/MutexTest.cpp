// Lazy mutexes, the guard and the thread counter's reactors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/errors/WzError.h"
#include "runtime/host/WzMutex.h"

namespace
{
TEST(MutexTest, LazySectionIsMadeOnlyWhileThreadsRunInParallel)
{
    // The calling thread is the one counted. With a higher count the first guard would enter, so
    // the test stops here if another test left the count raised.
    ASSERT_EQ(globalThreadCounter().count(), 1);
    WzMutexAux aux;
    {
        WzMutexGuard guard(aux);
        EXPECT_FALSE(guard.isEntered());
    }
    EXPECT_FALSE(aux.isCreated());

    globalThreadCounter().increase();
    {
        WzMutexGuard guard(aux);
        EXPECT_TRUE(guard.isEntered());
        EXPECT_TRUE(aux.isCreated());
        // Re-entrant for the holding thread, like the dictionary's iterators need.
        WzMutexGuard again(aux);
        EXPECT_TRUE(again.isEntered());
        // The count dropping meanwhile does not stop the guard leaving what it entered.
        globalThreadCounter().decrease();
    }
    std::recursive_mutex& section = aux.create();
    EXPECT_TRUE(section.try_lock());
    section.unlock();

    // Unlike the lazy kind, this one is entered although the count is back at 1.
    WzMutex always;
    WzMutexGuard guard(always);
    EXPECT_TRUE(guard.isEntered());
    guard.leaveIfEntered();
    EXPECT_FALSE(guard.isEntered());
    // Leaving twice is harmless: the guard remembers that it has left, and its destructor relies
    // on the same state.
    guard.leaveIfEntered();
}

class LogReactor : public ThreadsCounterReactor
{
public:
    void threadsAdded(std::uint32_t n, const std::uint32_t*, std::uint32_t flags) override
    {
        log.push_back("added " + std::to_string(n) + " " + std::to_string(flags));
    }
    void threadsRemoved(std::uint32_t n, const std::uint32_t*, std::uint32_t flags) override
    {
        log.push_back("removed " + std::to_string(n) + " " + std::to_string(flags));
    }
    // Thread ids differ from run to run, so the log holds 1 or 0 for whether the id is the calling
    // thread's.
    void threadStarted(std::uint32_t id, std::uint32_t flags) override
    {
        log.push_back("started " + std::to_string(id == currentThreadId()) + " " + std::to_string(flags));
    }
    void threadStopped(std::uint32_t, std::uint32_t flags) override { log.push_back("stopped " + std::to_string(flags)); }
    std::vector<std::string> log;
};

class ThreadCounterTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The counter is global and would keep a pointer to a destroyed member. Dropping the table
        // as well stops ids of one test from showing up in the next.
        removeThreadReactor(&m_reactor);
        globalThreadCounter().dropThreadTable();
    }
    LogReactor m_reactor;
};

TEST_F(ThreadCounterTest, ReactorsAreListedOnceAndHearEveryEvent)
{
    EXPECT_TRUE(addThreadReactor(&m_reactor));
    EXPECT_FALSE(addThreadReactor(&m_reactor));

    const std::uint32_t me = currentThreadId();
    const std::uint32_t ids[] = {me, 77};
    threadsStarted(2, ids, 8);
    threadBeginNotice();
    threadEndNotice();
    // 1234 was never added, yet it counts towards the three reported as removed.
    const std::uint32_t gone[] = {77, me, 1234};
    threadsStopped(3, gone);
    EXPECT_EQ(m_reactor.log,
              (std::vector<std::string>{"added 2 8", "started 1 8", "stopped 8", "removed 3 8"}));

    EXPECT_TRUE(removeThreadReactor(&m_reactor));
    EXPECT_FALSE(removeThreadReactor(&m_reactor));
    // Adding threads works without a reactor; the log stays at its four entries.
    threadsStarted(1, ids, 8);
    EXPECT_EQ(m_reactor.log.size(), 4u);
}

TEST_F(ThreadCounterTest, StoppingNeedsATableOnlyWhenThreadsAreGiven)
{
    addThreadReactor(&m_reactor);
    globalThreadCounter().dropThreadTable();
    // With no ids there is nothing to look up, so the missing table does not matter and attribute
    // 0 is reported.
    threadsStopped(0, nullptr);
    EXPECT_EQ(m_reactor.log, (std::vector<std::string>{"removed 0 0"}));

    const std::uint32_t ids[] = {5};
    struct Case
    {
        const char* what;
        void (*op)();
    };
    // Each operation has to look up a thread's attributes, and no table exists at this point.
    const Case cases[] = {
        {"threads stopped", [] { const std::uint32_t id = 5; threadsStopped(1, &id); }},
        {"begin notice", [] { threadBeginNotice(); }},
        {"end notice", [] { threadEndNotice(); }},
    };
    for (const Case& c : cases)
    {
        try
        {
            c.op();
            ADD_FAILURE() << c.what;
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), 417) << c.what;
        }
    }
    // Ids the table does not know report attribute 0.
    threadsStarted(1, ids, 4);
    const std::uint32_t unknown[] = {6};
    // Adding id 5 has made a table again, so this no longer throws although 6 is not in it. The
    // begin notice then finds no entry for the calling thread and logs "started 1 0".
    threadsStopped(1, unknown);
    threadBeginNotice();
    EXPECT_EQ(m_reactor.log.back(), "started 1 0");
}

TEST(ExecuteOnMainThreadTest, RunsHereOnlyWhenAskedOrNoOneElseCan)
{
    int runs = 0;
    auto action = [](void* p) { ++*static_cast<int*>(p); };
    // The count is 1, so no other thread could take the action. It runs here because the last
    // argument is true; with false it is left undone and runs stays at 1.
    EXPECT_FALSE(executeOnMainThread(action, &runs, true));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(executeOnMainThread(action, &runs, false));
    EXPECT_EQ(runs, 1);

    // Static, because the hook is a lambda without captures and could not reach a local.
    static int hooked = 0;
    globalThreadCounter().setMainThreadHook([](WzMainThreadFunc, void*, bool) { ++hooked; });
    globalThreadCounter().increase();
    // With a hook and a second thread counted, the action is handed over and true comes back. This
    // hook only counts its calls, so runs does not change.
    EXPECT_TRUE(executeOnMainThread(action, &runs, true));
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(runs, 1);
    globalThreadCounter().decrease();
    globalThreadCounter().setMainThreadHook(nullptr);
}

} // namespace
