#include "database/registry/WzDbThreadsCounterReactor.h"

namespace
{
WzDbModelerThreadHooks g_hooks;
} // namespace

void wzDbSetModelerThreadHooks(const WzDbModelerThreadHooks& hooks) noexcept
{
    g_hooks = hooks;
}

void WzDbThreadsCounterReactor::threadsAdded(std::uint32_t nThreads, const std::uint32_t* pThreadIds,
                                             std::uint32_t flags)
{
    if ((flags & kModelerThreadFlags) && g_hooks.threadsAdded) g_hooks.threadsAdded(nThreads, pThreadIds);
}

void WzDbThreadsCounterReactor::threadsRemoved(std::uint32_t nThreads, const std::uint32_t* pThreadIds,
                                               std::uint32_t flags)
{
    if ((flags & kModelerThreadFlags) && g_hooks.threadsRemoved) g_hooks.threadsRemoved(nThreads, pThreadIds);
}

void WzDbThreadsCounterReactor::threadStarted(std::uint32_t, std::uint32_t flags)
{
    if ((flags & kModelerThreadFlags) && g_hooks.threadStarted) g_hooks.threadStarted();
}

void WzDbThreadsCounterReactor::threadStopped(std::uint32_t, std::uint32_t flags)
{
    if ((flags & kModelerThreadFlags) && g_hooks.threadStopped) g_hooks.threadStopped();
}

WzDbThreadsCounterReactor& threadsCounterReactor() noexcept
{
    static WzDbThreadsCounterReactor s_reactor;
    return s_reactor;
}
