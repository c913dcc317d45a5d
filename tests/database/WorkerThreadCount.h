#pragma once
// Tells the engine's thread counter of worker threads for a test's scope:
// while more than one thread is counted the shared caches guard themselves
// (the lock pool of a database in multi-threaded regeneration among them).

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
