/*
 * Moves dates between WzDateTime and a filer as two 32-bit values. Reader and writer must keep the
 * same order, day first, since nothing stored tells the two apart.
 */
#include "fileio/WzDwgDateFields.h"

#include "database/filing/WzDbFiler.h"
#include "runtime/values/WzDateTime.h"

namespace
{
constexpr std::uint32_t kMillisecondsPerDay = 86400000u;
}

void readDateField(WzDateTime& date, WzDbDwgFiler* pFiler)
{
    const std::uint32_t day = std::uint32_t(pFiler->readInt32());
    // Taken as unsigned, so a stored -1 becomes 4294967295 and is held to 86399999 below.
    std::uint32_t msec = std::uint32_t(pFiler->readInt32());
    if (msec >= kMillisecondsPerDay) msec = kMillisecondsPerDay - 1;
    date.setDayAndMillisecond(day, msec);
}

void writeDateField(const WzDateTime& date, WzDbDwgFiler* pFiler)
{
    pFiler->writeInt32(std::int32_t(date.dayNumber()));
    pFiler->writeInt32(std::int32_t(date.millisecondOfDay()));
}

void clearDate(WzDateTime& date) { date.setDayAndMillisecond(0, 0); }

void initDate(WzDateTime& date, int kind)
{
    if (kind == WzDateTime::kLocalNow || kind == WzDateTime::kUniversalNow)
        date = WzDateTime(WzDateTime::InitialValue(kind));
    else
        clearDate(date);
}
