#pragma once
// The progress meter of a database's version conversion: an open-ended
// number of per-object steps turned into at most 99 ticks of the host's
// meter (limit 100). While it runs the database suppresses the automatic
// updates of its entities and objects.

#include <cstdint>

class WzDbDatabase;
class WzDbHostAppProgressMeter;
class WzString;

class WzDbConversionMeter
{
public:
    // The database whose conversion is metered (its host services give the
    // host meter, its id count the length of a phase).
    void setOwner(WzDbDatabase* pOwner) noexcept { m_pOwner = pOwner; }
    // Takes a meter from the host services when there is one; always runs
    // afterwards. The text is not shown: the host meter gets "Database
    // conversion : ".
    void start(const WzString& text);
    // Hands the host meter back; always stops.
    void stop();
    // One step of the conversion; nothing without a host meter.
    void step();
    bool isRunning() const noexcept { return m_bRunning; }

private:
    WzDbDatabase* m_pOwner = nullptr;
    WzDbHostAppProgressMeter* m_pHostMeter = nullptr;
    std::int8_t m_totalTicks = 100;
    std::int32_t m_firstPhaseTicks = 66;
    std::int32_t m_phaseTicks = 66;
    std::int32_t m_ticksShown = 0;
    std::int32_t m_reserve = 34;
    std::int32_t m_steps = 0;
    std::int32_t m_phaseEnd = 0;
    std::int32_t m_phaseStart = 0;
    bool m_bRunning = false;
};
