#pragma once
// A thread-pool service over std::thread for the tests only: registered as
// the module "ThreadPool" and looked up by the graphics system while it is
// installed. Each thread object keeps one worker that waits for its run.

#include <cstdint>

#include "runtime/host/WzRxThreadPoolService.h"

namespace gstest
{
class GsTestThreadPool : public WzRxThreadPoolService
{
public:
    void initApp() override {}
    void uninitApp() override {}
    std::uint32_t threadCount() const override { return s_threads; }
    WzSmartPtr<Event> newEvent() override;
    WzSmartPtr<Thread> newThread() override;

    // The count the pool reports; threads made so far.
    static inline std::uint32_t s_threads = 4;
    static inline std::uint32_t s_threadsMade = 0;
};

// Registers the pool and has the graphics system look it up; the removal
// lets go of it again.
GsTestThreadPool* installTestThreadPool(std::uint32_t threads);
void removeTestThreadPool();

// The pool installed for a scope when more than one worker is asked for,
// so that it leaves before the engine stops, however the scope ends.
class TestThreadPoolScope
{
public:
    explicit TestThreadPoolScope(std::uint32_t workers)
        : m_installed(workers > 1)
    {
        if (m_installed) installTestThreadPool(workers);
    }
    ~TestThreadPoolScope()
    {
        if (m_installed) removeTestThreadPool();
    }
    TestThreadPoolScope(const TestThreadPoolScope&) = delete;
    TestThreadPoolScope& operator=(const TestThreadPoolScope&) = delete;

private:
    bool m_installed;
};
}  // namespace gstest
