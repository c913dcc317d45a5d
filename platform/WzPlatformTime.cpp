/*
 * Converts between calendar fields and seconds since 1970 by pure integer arithmetic, and builds
 * the local-time functions on top of that. Days and seconds are split with floor division, so
 * moments before 1970 work too. Zone rules come only from localtime_r: the offset is found by
 * reading its local fields back as if universal, and the reverse conversion searches with that
 * offset. The tick and performance counters use the steady clock instead, so setting the system
 * time does not move them.
 */
#include "platform/WzPlatformTime.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace
{
// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years run from March here, so a leap day falls at the very end and shifts no other month.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March to July hold 153 days, a pattern that repeats every five months: 1 April gives (153 *
    // 1 + 2) / 5 = 31 days after 1 March.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day count from 0000-03-01 to 1970-01-01, so the latter yields 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era: 146096 gives 145999 / 365 = 399, where 146000 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    // Division truncates toward zero, so -1 / 86400 is 0 and must drop to -1; the second before
    // 1970 then becomes 23:59:59 of the previous day.
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::atomic<bool> g_highResolutionDisabled{false};
} // namespace

namespace wz::platform {

std::int64_t calendarToSeconds(int year, int month, int day, int hour, int minute, int second)
{
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
           std::int64_t(hour) * 3600 + std::int64_t(minute) * 60 + second;
}

CalendarTime secondsToCalendar(std::int64_t seconds)
{
    std::int64_t days = floorDiv(seconds, 86400);
    std::int64_t rest = seconds - days * 86400;
    std::int64_t y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    CalendarTime t;
    t.year = static_cast<int>(y);
    t.month = static_cast<int>(m);
    t.day = static_cast<int>(d);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

CalendarTime localNow()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(floorDiv(ms, 1000));
    std::tm local{};
    CalendarTime t;
    if (!localtime_r(&seconds, &local))
    {
        t = secondsToCalendar(seconds);
    }
    else
    {
        t.year = local.tm_year + 1900;
        t.month = local.tm_mon + 1;
        t.day = local.tm_mday;
        t.hour = local.tm_hour;
        t.minute = local.tm_min;
        // A leap second may be reported as 60; it is held at 59.
        t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    }
    t.millisecond = static_cast<int>(ms - floorDiv(ms, 1000) * 1000);
    return t;
}

bool localOffsetAtUniversal(std::int64_t utcSeconds, std::int64_t& offset)
{
    std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return false;
    std::int64_t asUniversal = calendarToSeconds(local.tm_year + 1900, local.tm_mon + 1,
                                                           local.tm_mday, local.tm_hour, local.tm_min,
                                                           local.tm_sec);
    offset = asUniversal - utcSeconds;
    return true;
}

bool localToUniversal(std::int64_t localSeconds, std::int64_t& utcSeconds)
{
    // The offset depends on the moment itself: start from the offset at the
    // wall-clock value read as universal, then settle on the offset in force
    // at the resulting moment (twice covers the change-over hours).
    std::int64_t offset = 0;
    if (!localOffsetAtUniversal(localSeconds, offset))
        return false;
    std::int64_t guess = localSeconds - offset;
    // The bound is needed: a wall-clock time skipped by a change-over has no stable offset, and
    // the guess would alternate between two moments forever.
    for (int i = 0; i < 2; ++i)
    {
        std::int64_t offsetThen = 0;
        if (!localOffsetAtUniversal(guess, offsetThen))
            return false;
        if (offsetThen == offset)
            break;
        offset = offsetThen;
        guess = localSeconds - offset;
    }
    utcSeconds = guess;
    return true;
}

std::uint64_t tickCount()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::int64_t performanceFrequency()
{
    if (g_highResolutionDisabled.load(std::memory_order_relaxed))
        return 0;
    // Must match the nanoseconds that performanceCounter returns.
    return 1000000000;
}

std::int64_t performanceCounter()
{
    using namespace std::chrono;
    return static_cast<std::int64_t>(
        duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

void setHighResolutionCounterDisabled(bool disabled)
{
    g_highResolutionDisabled.store(disabled, std::memory_order_relaxed);
}

} // namespace wz::platform
