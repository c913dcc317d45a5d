#pragma once

#include "runtime/host/WzMutex.h"

namespace gstest
{
// The runtime's count of threads raised for a scope, as a run raises it:
// the lazy mutexes are taken only while it is 2 or more.
struct GsCountedThreads
{
    GsCountedThreads() { globalThreadCounter().increase(); }
    ~GsCountedThreads() { globalThreadCounter().decrease(); }
    GsCountedThreads(const GsCountedThreads&) = delete;
    GsCountedThreads& operator=(const GsCountedThreads&) = delete;
};
}  // namespace gstest
