/*
 * Spreads conversion steps over the host's meter in phases, rereading the database's id count at
 * the end of each one. start() obtains a meter and sets up the first phase, step() adds the ticks
 * due so far and opens the next phase when the current one is used up, and stop() returns the
 * meter. Without a host meter only the running flag changes.
 */
#include "database/headerfiling/WzDbConversionMeter.h"

#include <algorithm>

#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"

void WzDbConversionMeter::start(const WzString&)
{
    WzDbHostAppServices* pServices = m_pOwner ? m_pOwner->appServices() : nullptr;
    if (pServices) m_pHostMeter = pServices->newProgressMeter();
    if (m_pHostMeter)
    {
        m_ticksShown = 0;
        m_steps = 0;
        m_phaseStart = 0;
        m_phaseTicks = m_firstPhaseTicks;
        m_reserve = m_totalTicks - m_phaseTicks;
        m_phaseEnd = std::int32_t(m_pOwner->objectIdCount());
        m_pHostMeter->setLimit(m_totalTicks);
        m_pHostMeter->start(pServices->formatMessage(eDatabaseConversion));
    }
    m_bRunning = true;
}

void WzDbConversionMeter::stop()
{
    WzDbHostAppServices* pServices = m_pOwner ? m_pOwner->appServices() : nullptr;
    if (pServices && m_pHostMeter)
    {
        m_pHostMeter->stop();
        pServices->releaseProgressMeter(m_pHostMeter);
    }
    m_pHostMeter = nullptr;
    m_bRunning = false;
}

void WzDbConversionMeter::step()
{
    if (!m_pHostMeter) return;
    ++m_steps;
    // An empty phase shows nothing (and divides by nothing).
    const std::int32_t span = m_phaseEnd - m_phaseStart;
    std::int32_t target = 0;
    if (span > 0)
        target = std::uint8_t(std::int32_t(double(m_steps - m_phaseStart) * m_phaseTicks / span));
    target = std::min(target, m_phaseTicks);
    while (m_ticksShown < target)
    {
        m_pHostMeter->meterProgress();
        ++m_ticksShown;
    }
    if (m_steps >= m_phaseEnd)
    {
        m_phaseStart = m_steps;
        // Each new phase gets 66 percent of what is left, cut to a whole number: after the first
        // 66 ticks the reserve of 34 gives 22, then 7, 3, 1 and from then on 0, which makes 99.
        m_phaseTicks = std::int32_t(m_reserve * 0.66);
        m_reserve -= m_phaseTicks;
        // At least one step long, so the next span cannot be zero.
        m_phaseEnd = std::max(std::int32_t(m_pOwner->objectIdCount()), m_steps + 1);
        m_ticksShown = 0;
    }
}
