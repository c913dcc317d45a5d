/*
 * Two timers share the base's fields: one counts millisecond ticks, the other a high-resolution
 * counter. WzPerfTimer chooses in initialize(), and its measuring calls then follow
 * m_highResolution, going to the fallback while it is false. Call initialize() before measuring.
 * An interval runs from one start to the next stop; intervals are not added up.
 */
#include "runtime/host/WzPerfTimer.h"

#include "platform/WzPlatformTime.h"

namespace
{
std::int64_t tickNow()
{
    return static_cast<std::int64_t>(wz::platform::tickCount());
}
} // namespace

void WzPerfTimer_::initialize()
{
    m_start = m_stop = 0;
    // One tick is one millisecond, so the millisecond methods return plain differences.
    m_frequency = 1000;
    m_running = false;
    m_highResolution = false;
}

void WzPerfTimer_::shutDown()
{
    initialize();
    // Zero makes the methods returning seconds answer 0.0 instead of dividing by it.
    m_frequency = 0;
}

void WzPerfTimer_::clear()
{
    if (!m_running)
        m_start = m_stop = 0;
}

void WzPerfTimer_::start()
{
    // A second start keeps the first start time.
    if (m_running)
        return;
    m_start = tickNow();
    m_running = true;
}

void WzPerfTimer_::stop()
{
    if (!m_running)
        return;
    m_stop = tickNow();
    m_running = false;
}

double WzPerfTimer_::elapsedSeconds()
{
    if (m_running || m_frequency == 0)
        return 0.0;
    return static_cast<double>(m_stop - m_start) / static_cast<double>(m_frequency);
}

std::int64_t WzPerfTimer_::elapsedMilliseconds()
{
    return m_running ? 0 : m_stop - m_start;
}

double WzPerfTimer_::runningSeconds()
{
    if (!m_running || m_frequency == 0)
        return 0.0;
    return static_cast<double>(tickNow() - m_start) / static_cast<double>(m_frequency);
}

std::int64_t WzPerfTimer_::runningMilliseconds()
{
    return m_running ? tickNow() - m_start : 0;
}

bool WzPerfTimer_::isRunning()
{
    return m_running;
}

// The fallback exists from the start because m_highResolution is false until initialize(), so
// earlier calls already go to it.
WzPerfTimer::WzPerfTimer() : m_pFallback(new WzPerfTimer_())
{
}

WzPerfTimer::~WzPerfTimer()
{
    shutDown();
    delete m_pFallback;
}

void WzPerfTimer::initialize()
{
    // Zero stands for no high-resolution counter.
    const std::int64_t frequency = wz::platform::performanceFrequency();
    if (frequency != 0)
    {
        m_start = m_stop = 0;
        m_frequency = frequency;
        m_running = false;
        m_highResolution = true;
    }
    else
    {
        m_pFallback->initialize();
    }
}

void WzPerfTimer::shutDown()
{
    m_start = m_stop = 0;
    m_frequency = 0;
    m_running = false;
    m_highResolution = false;
}

void WzPerfTimer::clear()
{
    if (!m_highResolution)
        return m_pFallback->clear();
    if (!m_running)
        m_start = m_stop = 0;
}

void WzPerfTimer::start()
{
    if (!m_highResolution)
        return m_pFallback->start();
    if (m_running)
        return;
    m_start = wz::platform::performanceCounter();
    m_running = true;
}

void WzPerfTimer::stop()
{
    if (!m_highResolution)
        return m_pFallback->stop();
    if (!m_running)
        return;
    m_stop = wz::platform::performanceCounter();
    m_running = false;
}

double WzPerfTimer::elapsedSeconds()
{
    if (!m_highResolution)
        return m_pFallback->elapsedSeconds();
    if (m_running)
        return 0.0;
    // Needs no zero test: m_highResolution is set only together with a non-zero frequency, and
    // shutDown() clears both.
    return static_cast<double>(m_stop - m_start) / static_cast<double>(m_frequency);
}

std::int64_t WzPerfTimer::elapsedMilliseconds()
{
    if (!m_highResolution)
        return m_pFallback->elapsedMilliseconds();
    if (m_running)
        return 0;
    // Split to keep the product from overflowing for long intervals.
    const std::int64_t counts = m_stop - m_start;
    // At 10000000 counts a second, 25000000 counts give 2 * 1000 from the whole seconds plus
    // 5000000 * 1000 / 10000000 = 500, so 2500. Part milliseconds are cut off.
    return counts / m_frequency * 1000 + counts % m_frequency * 1000 / m_frequency;
}

double WzPerfTimer::runningSeconds()
{
    if (!m_highResolution)
        return m_pFallback->runningSeconds();
    if (!m_running)
        return 0.0;
    return static_cast<double>(wz::platform::performanceCounter() - m_start) / static_cast<double>(m_frequency);
}

std::int64_t WzPerfTimer::runningMilliseconds()
{
    if (!m_highResolution)
        return m_pFallback->runningMilliseconds();
    if (!m_running)
        return 0;
    // Read once, so the quotient and the remainder below come from the same instant.
    const std::int64_t counts = wz::platform::performanceCounter() - m_start;
    return counts / m_frequency * 1000 + counts % m_frequency * 1000 / m_frequency;
}

bool WzPerfTimer::isRunning()
{
    if (!m_highResolution)
        return m_pFallback->isRunning();
    return m_running;
}

WzPerfTimerBase* createPerfTimer()
{
    WzPerfTimer* timer = new WzPerfTimer();
    // Picks the clock; without it the timer would stay on a fallback whose frequency is 0.
    timer->initialize();
    return timer;
}
