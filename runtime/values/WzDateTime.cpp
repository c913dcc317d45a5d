/*
 * Turns a day number plus milliseconds past midnight into calendar dates, clock times, packed
 * doubles, Unix seconds and text, and back. Calendar reads and writes pass through
 * dayNumberFromCalendar and calendarFromDayNumber, while the time-of-day methods split or rebuild
 * the millisecond field. Current times come from one process-wide clock function that delivers
 * local time; universal values are converted afterwards. Zone conversion works in whole seconds
 * and carries the milliseconds alongside.
 */
#include "runtime/values/WzDateTime.h"

#include "platform/WzPlatformTime.h"
#include "runtime/host/WzClockHook.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <locale.h>
#include <string>

namespace
{
constexpr std::uint32_t kMsPerDay = 86400000u;
constexpr std::uint32_t kMsPerHour = 3600000u;
constexpr std::uint32_t kMsPerMinute = 60000u;
constexpr std::uint32_t kUnixEpochDay = 2440588u;

[[noreturn]] void throwOutOfRange()
{
    throw WzError(eOutOfRange);
}

// Fliegel and Van Flandern; integer divisions truncate toward zero.
std::int32_t dayNumberFromCalendar(int month, int day, int year)
{
    // January and February count as months of the previous year (a is -1, otherwise 0), which puts
    // the leap day at the end of the counted year. For 1 January 1970 the terms are 2472377 + 336
    // - 51 + 1 - 32075 = 2440588.
    const int a = (month - 14) / 12;
    return 1461 * (year + 4800 + a) / 4 + 367 * (month - 2 - 12 * a) / 12 -
           3 * ((year + 4900 + a) / 100) / 4 + day - 32075;
}

// Inverse of dayNumberFromCalendar, with substitute dates instead of an error. Day 2440588 runs
// through k = 68, i = 69 and j = 11 to 1 January 1970.
void calendarFromDayNumber(std::uint32_t n, int& month, int& day, int& year)
{
    if (n == 0)
    {
        month = 1;
        day = 1;
        year = 1990;
        return;
    }
    // 64 bits are needed because 4 * l exceeds 32 bits for large day numbers, and m_day can be any
    // 32-bit value.
    long long l = static_cast<long long>(n) + 68569;
    const long long k = 4 * l / 146097;
    l = l - (146097 * k + 3) / 4;
    const long long i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    const long long j = 80 * l / 2447;
    const long long d = l - 2447 * j / 80;
    l = j / 11;
    const long long m = j + 2 - 12 * l;
    const long long y = 100 * (k - 49) + i + l;
    if (y < 1801 || y > 32767)
    {
        month = 1;
        day = 1;
        year = 1601;
        return;
    }
    month = static_cast<int>(m);
    day = static_cast<int>(d);
    year = static_cast<int>(y);
}

// Range checks on the unsigned value need no test for negatives: -1 becomes 65535 and exceeds the
// month, day and time limits. It also lets years 32768 to 65535 pass through a short parameter.
unsigned short asUnsigned(short v)
{
    return static_cast<unsigned short>(v);
}

// The default clock: the operating system's local date and time.
void defaultClock(WzDateTime& out)
{
    wz::platform::CalendarTime now = wz::platform::localNow();
    out.setCalendarDate(static_cast<short>(now.month), static_cast<short>(now.day),
                        static_cast<short>(now.year));
    out.setTimeOfDay(static_cast<short>(now.hour), static_cast<short>(now.minute),
                     static_cast<short>(now.second), static_cast<short>(now.millisecond));
}

using ClockFunction = WzClockFunction;
// Shared by the whole process. The exchange in setClockFunction pairs with the acquire load below,
// so a thread that sees a new clock also sees what was written before its installation.
std::atomic<ClockFunction> g_clock{&defaultClock};
ClockFunction clockFunction()
{
    return g_clock.load(std::memory_order_acquire);
}

// Seconds since 1970 of the value's calendar date and time of day, read
// through the calendar (so day 0 is 1 January 1990).
std::int64_t calendarSeconds(const WzDateTime& v)
{
    short month = 0, day = 0, year = 0;
    v.calendarDate(month, day, year);
    short h = 0, m = 0, s = 0, ms = 0;
    v.timeOfDay(h, m, s, ms);
    return wz::platform::calendarToSeconds(year, month, day, h, m, s);
}

// Writes both fields from a second count; the millisecond comes separately because seconds cannot
// carry it. A year that does not fit 16 bits throws before the value is touched.
void storeCalendarSeconds(WzDateTime& v, std::int64_t seconds, short millisecond)
{
    wz::platform::CalendarTime t = wz::platform::secondsToCalendar(seconds);
    if (t.year <= 0 || t.year > 65535)
        throwOutOfRange();
    v.setCalendarDate(static_cast<short>(t.month), static_cast<short>(t.day),
                      static_cast<short>(static_cast<unsigned short>(t.year)));
    v.setTimeOfDay(static_cast<short>(t.hour), static_cast<short>(t.minute),
                   static_cast<short>(t.second), millisecond);
}

// Time formatting must not follow the process locale.
struct CLocale
{
    locale_t handle = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    ~CLocale()
    {
        if (handle)
            freelocale(handle);
    }
};
} // namespace

WzClockFunction setClockFunction(WzClockFunction clock) noexcept
{
    return g_clock.exchange(clock ? clock : &defaultClock, std::memory_order_acq_rel);
}

WzDateTime::WzDateTime(InitialValue kind)
{
    if (kind == kLocalNow)
    {
        clockFunction()(*this);
    }
    else if (kind == kUniversalNow)
    {
        clockFunction()(*this);
        convertLocalToUniversal();
    }
}

void WzDateTime::currentUniversal(WzDateTime& out)
{
    clockFunction()(out);
    out.convertLocalToUniversal();
}

double WzDateTime::asDouble() const noexcept
{
    return static_cast<double>(m_day) + static_cast<double>(m_msec) / 86400000.0;
}

void WzDateTime::setFromDouble(double packed)
{
    if (std::isnan(packed) || std::isinf(packed))
        throwOutOfRange();
    if (packed < 0)
        return;
    // Converting a double beyond the integer's range is undefined in C++, so the limit of 2^32 is
    // tested before the cast.
    if (packed >= 4294967296.0)
        throwOutOfRange();
    const double whole = std::trunc(packed);
    std::uint32_t ms = static_cast<std::uint32_t>((packed - whole) * 86400000.0);
    // Rounding in the product can reach 86400000 for a fraction just below 1, which would break
    // the rule that the field stays under one day.
    if (ms >= kMsPerDay)
        ms = kMsPerDay - 1;
    m_day = static_cast<std::uint32_t>(whole);
    m_msec = ms;
}

void WzDateTime::calendarDate(short& month, short& day, short& year) const
{
    int m = 0, d = 0, y = 0;
    calendarFromDayNumber(m_day, m, d, y);
    month = static_cast<short>(m);
    day = static_cast<short>(d);
    year = static_cast<short>(y);
}

short WzDateTime::month() const
{
    short m, d, y;
    calendarDate(m, d, y);
    return m;
}

short WzDateTime::dayOfMonth() const
{
    short m, d, y;
    calendarDate(m, d, y);
    return d;
}

short WzDateTime::year() const
{
    short m, d, y;
    calendarDate(m, d, y);
    return y;
}

void WzDateTime::setCalendarDate(short month, short day, short year)
{
    if (asUnsigned(month) < 1 || asUnsigned(month) > 12 || asUnsigned(day) < 1 || asUnsigned(day) > 31 ||
        asUnsigned(year) == 0)
        throwOutOfRange();
    m_day = static_cast<std::uint32_t>(dayNumberFromCalendar(month, day, asUnsigned(year)));
}

void WzDateTime::setMonth(short month)
{
    if (asUnsigned(month) < 1 || asUnsigned(month) > 12)
        throwOutOfRange();
    short m, d, y;
    calendarDate(m, d, y);
    // The day is kept as it stands, so 31 January 2001 set to month 2 reads back as 3 March. From
    // day number 0 the change starts at 1 January 1990.
    setCalendarDate(month, d, y);
}

void WzDateTime::setDayOfMonth(short day)
{
    if (asUnsigned(day) < 1 || asUnsigned(day) > 31)
        throwOutOfRange();
    short m, d, y;
    calendarDate(m, d, y);
    setCalendarDate(m, day, y);
}

short WzDateTime::weekday() const noexcept
{
    // Day 0 counts as a Monday: (0 + 1) % 7 = 1. Day 2440588 gives 4, Thursday. Widening first
    // stops the addition from wrapping at the largest day number.
    return static_cast<short>((std::uint64_t(m_day) + 1) % 7);
}

short WzDateTime::hour() const noexcept
{
    return static_cast<short>(m_msec / kMsPerHour);
}

short WzDateTime::minute() const noexcept
{
    return static_cast<short>(m_msec / kMsPerMinute % 60);
}

short WzDateTime::second() const noexcept
{
    return static_cast<short>(m_msec / 1000 % 60);
}

short WzDateTime::millisecond() const noexcept
{
    return static_cast<short>(m_msec % 1000);
}

void WzDateTime::timeOfDay(short& h, short& m, short& s, short& ms) const noexcept
{
    h = hour();
    m = minute();
    s = second();
    ms = millisecond();
}

void WzDateTime::setHour(short h)
{
    if (asUnsigned(h) > 23)
        throwOutOfRange();
    m_msec = asUnsigned(h) * kMsPerHour + m_msec % kMsPerHour;
}

void WzDateTime::setMinute(short m)
{
    if (asUnsigned(m) >= 60)
        throwOutOfRange();
    m_msec = m_msec - static_cast<std::uint32_t>(minute()) * kMsPerMinute + asUnsigned(m) * kMsPerMinute;
}

void WzDateTime::setSecond(short s)
{
    if (asUnsigned(s) >= 60)
        throwOutOfRange();
    m_msec = m_msec - static_cast<std::uint32_t>(second()) * 1000u + asUnsigned(s) * 1000u;
}

// Each part is checked as it is stored, so the parts before a failing one have already changed:
// 10, 60, 0, 0 sets the hour to 10 and then throws.
void WzDateTime::setTimeOfDay(short h, short m, short s, short ms)
{
    setHour(h);
    setMinute(m);
    setSecond(s);
    if (asUnsigned(ms) >= 1000)
        throwOutOfRange();
    m_msec = m_msec - static_cast<std::uint32_t>(millisecond()) + asUnsigned(ms);
}

WzDateTime& WzDateTime::operator+=(const WzDateTime& other)
{
    // Summing in 64-bit milliseconds carries past midnight by itself: 20:00 plus 05:00 is 90000000
    // ms, one day and 01:00. Both fields are written after the overflow check, so a throw changes
    // nothing.
    const std::uint64_t total = (std::uint64_t(m_day) + other.m_day) * kMsPerDay + m_msec + other.m_msec;
    const std::uint64_t day = total / kMsPerDay;
    if (day > 0xFFFFFFFFull)
        throwOutOfRange();
    m_day = static_cast<std::uint32_t>(day);
    m_msec = static_cast<std::uint32_t>(total % kMsPerDay);
    return *this;
}

WzDateTime& WzDateTime::operator-=(const WzDateTime& other)
{
    // Borrowing needs no special case: day 10 at 01:00 minus day 9 at 02:00 is 82800000 ms, day 0
    // at 23:00. Signed arithmetic lets a later operand show as a negative total.
    const std::int64_t total = (std::int64_t(m_day) - std::int64_t(other.m_day)) * std::int64_t(kMsPerDay) +
                               std::int64_t(m_msec) - std::int64_t(other.m_msec);
    if (total < 0)
        throwOutOfRange();
    m_day = static_cast<std::uint32_t>(total / kMsPerDay);
    m_msec = static_cast<std::uint32_t>(total % kMsPerDay);
    return *this;
}

void WzDateTime::convertLocalToUniversal()
{
    if (m_msec >= kMsPerDay)
        throwOutOfRange();
    std::int64_t utc = 0;
    if (!wz::platform::localToUniversal(calendarSeconds(*this), utc))
        throwOutOfRange();
    // millisecond() is evaluated before the call changes the value, so the original fraction of a
    // second survives.
    storeCalendarSeconds(*this, utc, millisecond());
}

void WzDateTime::convertUniversalToLocal()
{
    if (m_msec >= kMsPerDay)
        throwOutOfRange();
    const std::int64_t utc = calendarSeconds(*this);
    std::int64_t offset = 0;
    if (!wz::platform::localOffsetAtUniversal(utc, offset))
        throwOutOfRange();
    storeCalendarSeconds(*this, utc + offset, millisecond());
}

std::int64_t WzDateTime::toUnixSeconds() const
{
    short month, day, year;
    calendarDate(month, day, year);
    // Rebuilding through the calendar gives day 0 its 1990 reading and sends the time through the
    // range checks, so an oversized millisecond field throws.
    WzDateTime rebuilt;
    rebuilt.setCalendarDate(month, day, year);
    rebuilt.setTimeOfDay(hour(), minute(), second(), millisecond());
    const std::int64_t total = (std::int64_t(rebuilt.m_day) - std::int64_t(kUnixEpochDay)) * kMsPerDay +
                               rebuilt.m_msec;
    return total / kMsPerDay * 86400 + total % kMsPerDay / 1000;
}

void WzDateTime::setFromUnixSeconds(std::int64_t seconds)
{
    // Floor division, so that moments before 1970 land on the right day.
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Second -1 splits into day 0 and rest -1, then becomes day -1 and rest 86399: 31 December
    // 1969, 23:59:59.
    if (rest < 0)
    {
        rest += 86400;
        --days;
    }
    // Day 0 is excluded because it reads back as 1 January 1990.
    const std::int64_t day = std::int64_t(kUnixEpochDay) + days;
    if (day < 1 || day > 0xFFFFFFFFll)
        throwOutOfRange();
    m_day = static_cast<std::uint32_t>(day);
    m_msec = static_cast<std::uint32_t>(rest * 1000);
}

void WzDateTime::toCTimeText(WzString& text) const
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t seconds = static_cast<std::time_t>(toUnixSeconds());
    std::tm local{};
    if (!localtime_r(&seconds, &local) || local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 ||
        local.tm_mon > 11)
    {
        text = WzString();
        return;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s %s %2d %02d:%02d:%02d %d", kDays[local.tm_wday],
                  kMonths[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    std::u16string wide(buffer, buffer + std::char_traits<char>::length(buffer));
    text = WzString(wide.data(), static_cast<int>(wide.size()));
}

void WzDateTime::formatText(const WzString& format, WzString& text) const
{
    if (format.isEmpty())
        return;
    static const CLocale cLocale;
    if (!cLocale.handle)
        return;
    std::string pattern;
    WzCharMapper::wideToUtf8(format.chars(), format.getLength(), pattern);

    short month, day, year;
    calendarDate(month, day, year);
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour();
    t.tm_min = minute();
    t.tm_sec = second();
    t.tm_wday = weekday();
    t.tm_yday = 0;
    t.tm_isdst = 0;

    // 255 UTF-16 units take at most three UTF-8 bytes each, 765 in all, so 768 bytes hold the
    // longest accepted result and its terminator.
    char buffer[256 * 3];
    const std::size_t n = strftime_l(buffer, sizeof buffer, pattern.c_str(), &t, cLocale.handle);
    // strftime_l returns 0 both for an empty result and for one that does not fit.
    if (n == 0)
        return;
    std::u16string wide;
    WzCharMapper::utf8ToWide(buffer, static_cast<int>(n), wide);
    if (wide.size() > 255)
        return;
    text = WzString(wide.data(), static_cast<int>(wide.size()));
}
