#pragma once
// Tells the engine's thread counter of worker threads for a test's scope:
// while more than one thread is counted the shared caches guard themselves
// (the lock pool of a database in multi-threaded regeneration among them).

#include <latch>
#include <thread>
#include <vector>

#include "runtime/host/WzMutex.h"

class WorkerThreadCount
{
public:
    explicit WorkerThreadCount(int extra) : m_extra(extra)
    {
        for (int i = 0; i < m_extra; ++i) globalThreadCounter().increase();
    }
    ~WorkerThreadCount()
    {
        for (int i = 0; i < m_extra; ++i) globalThreadCounter().decrease();
    }
    WorkerThreadCount(const WorkerThreadCount&) = delete;
    WorkerThreadCount& operator=(const WorkerThreadCount&) = delete;

private:
    int m_extra;
};

// Runs body(t) on n threads that start together, and joins them.
template <class F> void runTogether(int n, F body)
{
    std::latch start(n);
    std::vector<std::thread> threads;
    for (int t = 0; t < n; ++t)
        threads.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                body(t);
            });
    for (std::thread& thread : threads) thread.join();
}
