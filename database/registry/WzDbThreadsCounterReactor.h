#pragma once
// Passes the runtime's thread notifications on to the modeler geometry, whose
// hooks the modeler fills in when it starts. Only registrations whose flags
// have one of the bits 0x17 are passed on.

#include <cstdint>

#include "runtime/host/WzMutex.h"

struct WzDbModelerThreadHooks
{
    void (*threadsAdded)(std::uint32_t nThreads, const std::uint32_t* pThreadIds) = nullptr;
    void (*threadsRemoved)(std::uint32_t nThreads, const std::uint32_t* pThreadIds) = nullptr;
    void (*threadStarted)() = nullptr;
    void (*threadStopped)() = nullptr;
};

void wzDbSetModelerThreadHooks(const WzDbModelerThreadHooks& hooks) noexcept;

class WzDbThreadsCounterReactor : public ThreadsCounterReactor
{
public:
    static constexpr std::uint32_t kModelerThreadFlags = 0x17;

    void threadsAdded(std::uint32_t nThreads, const std::uint32_t* pThreadIds, std::uint32_t flags) override;
    void threadsRemoved(std::uint32_t nThreads, const std::uint32_t* pThreadIds, std::uint32_t flags) override;
    void threadStarted(std::uint32_t threadId, std::uint32_t flags) override;
    void threadStopped(std::uint32_t threadId, std::uint32_t flags) override;
};

// The module's one reactor, listed while the database module runs.
WzDbThreadsCounterReactor& threadsCounterReactor() noexcept;
