#pragma once
// The operating system's clocks and local time zone, in the small form the
// runtime needs. Local-time conversions use the zone's rules at the given
// moment (daylight saving of that date), never the process locale.

#include <cstdint>

namespace wz::platform {

struct CalendarTime
{
    int year = 0;   // e.g. 2024
    int month = 0;  // 1-12
    int day = 0;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The current local date and time.
CalendarTime localNow();

// Seconds since 1970-01-01 00:00 of a calendar time read as universal time
// (no zone involved). Valid for any proleptic Gregorian year.
std::int64_t calendarToSeconds(int year, int month, int day, int hour, int minute, int second);
// The calendar fields of seconds since 1970 read as universal time (millisecond 0).
CalendarTime secondsToCalendar(std::int64_t seconds);

// Offset of local time from universal time, in seconds, in force at the
// universal moment `utcSeconds` (east of Greenwich positive). False when the
// platform cannot answer for that moment.
bool localOffsetAtUniversal(std::int64_t utcSeconds, std::int64_t& offset);
// The universal moment of a local wall-clock time given as seconds since 1970
// read as if universal. False when the platform cannot answer.
bool localToUniversal(std::int64_t localSeconds, std::int64_t& utcSeconds);

// Milliseconds from an arbitrary fixed start; does not wrap.
std::uint64_t tickCount();
// The high-resolution counter and its counts per second; the frequency is 0
// when no such counter exists (or it was switched off for tests).
std::int64_t performanceFrequency();
std::int64_t performanceCounter();
// For tests: makes the high-resolution counter appear missing.
void setHighResolutionCounterDisabled(bool disabled);

} // namespace wz::platform
