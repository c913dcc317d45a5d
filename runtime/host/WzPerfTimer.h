#pragma once
// Measures elapsed wall-clock time with the best clock the platform offers.

#include <cstdint>

class WzPerfTimerBase
{
public:
    virtual ~WzPerfTimerBase() = default;
    virtual void initialize() = 0;
    // Clears the whole state, frequency included.
    virtual void shutDown() = 0;
    // Resets the counts unless the timer runs.
    virtual void clear() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // 0 while running.
    virtual double elapsedSeconds() = 0;
    virtual std::int64_t elapsedMilliseconds() = 0;
    // 0 while stopped.
    virtual double runningSeconds() = 0;
    virtual std::int64_t runningMilliseconds() = 0;
    virtual bool isRunning() = 0;

protected:
    WzPerfTimerBase() = default;

    std::int64_t m_start = 0;
    std::int64_t m_stop = 0;
    std::int64_t m_frequency = 0;
    bool m_running = false;
    bool m_highResolution = false;
};

// Counts the operating system's millisecond ticks (frequency 1000).
class WzPerfTimer_ : public WzPerfTimerBase
{
public:
    WzPerfTimer_() = default;
    ~WzPerfTimer_() override { shutDown(); }
    void initialize() override;
    void shutDown() override;
    void clear() override;
    void start() override;
    void stop() override;
    double elapsedSeconds() override;
    std::int64_t elapsedMilliseconds() override;
    double runningSeconds() override;
    std::int64_t runningMilliseconds() override;
    bool isRunning() override;
};

// Counts the high-resolution counter; passes everything to a millisecond
// timer when the platform has no such counter.
class WzPerfTimer : public WzPerfTimerBase
{
public:
    WzPerfTimer();
    ~WzPerfTimer() override;
    void initialize() override;
    void shutDown() override;
    void clear() override;
    void start() override;
    void stop() override;
    double elapsedSeconds() override;
    std::int64_t elapsedMilliseconds() override;
    double runningSeconds() override;
    std::int64_t runningMilliseconds() override;
    bool isRunning() override;

private:
    WzPerfTimer_* m_pFallback;
};

// A new initialized high-resolution timer, owned by the caller.
WzPerfTimerBase* createPerfTimer();
