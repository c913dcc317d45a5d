/*
 * Files the record of a past rendering, whose fields are plain rows except for two date-times.
 * Each date-time goes through one template, instantiated with the member it serves, that turns a
 * WzDateTime into seven 16-bit numbers and back. Both file formats share the conversion and differ
 * only in how the seven numbers are fetched or put. A date that cannot be converted does not end
 * the read.
 */
#include "database/scene/WzDbRenderEntry.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbRenderFiling.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/text/WzString.h"

WZ_DB_DEFINE_MEMBERS(WzDbRenderEntry, WzDbObject, AcDbRenderEntry)
WZ_DB_DEFINE_CREATOR(AcDbRenderEntry, &WzDbRenderEntry::pseudoConstructor)

namespace
{
// A date-time as seven 16-bit parts: year, month, day, hour, minute,
// second, millisecond (DXF: seven groups 70). One never set is written as
// 1 January 1990, midnight. Parts out of range leave it unset, reported.
template <auto Member> struct RenderEntryDateTime
{
    static void parts(const WzDateTime& t, std::int16_t (&p)[7])
    {
        short month = 1, day = 1, year = 1990, hour = 0, minute = 0, second = 0, ms = 0;
        t.calendarDate(month, day, year);
        t.timeOfDay(hour, minute, second, ms);
        // The calendar call gives month, day, year, but the file keeps the year first, so the
        // parts are put in file order here.
        const short values[7] = {year, month, day, hour, minute, second, ms};
        for (int i = 0; i < 7; ++i) p[i] = values[i];
    }
    static void take(const WzDbFiler* pFiler, const std::int16_t (&p)[7], WzDbRenderEntryImpl& r)
    {
        WzDateTime t;
        try
        {
            // The file order is turned back into the setter's: parts 2024, 3, 15 are passed as
            // month 3, day 15, year 2024.
            t.setCalendarDate(p[1], p[2], p[0]);
            t.setTimeOfDay(p[3], p[4], p[5], p[6]);
        }
        catch (const WzError&)
        {
            // The date may have been set before the time was refused, as with 15 March 2024 at
            // hour 25. Starting afresh keeps such a half-set value out of the record.
            t = WzDateTime();
            WzDbDatabase* pDb = pFiler->database();
            // Without a database or host services the warning is dropped, but the date-time is
            // left unset all the same.
            if (WzDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
                pHost->warning(nullptr, WzString(u"Render entry: a date out of range was left unset"));
        }
        r.*Member = t;
    }
    static void readDwg(WzDbDwgFiler* pFiler, WzDbRenderEntryImpl& r)
    {
        std::int16_t p[7];
        // All seven parts are consumed before any is judged, so a bad month does not shift the
        // fields that follow.
        for (std::int16_t& part : p) part = pFiler->readInt16();
        take(pFiler, p, r);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbRenderEntryImpl& r)
    {
        std::int16_t p[7];
        parts(r.*Member, p);
        for (const std::int16_t part : p) pFiler->writeInt16(part);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbRenderEntryImpl& r)
    {
        std::int16_t p[7];
        for (int i = 0; i < 7; ++i)
        {
            // The caller has already read the first group code; the other six are fetched here. If
            // one is not 70, the answer is false and the member keeps its earlier value, because
            // take runs only after all seven parts.
            if (i > 0) code = pFiler->nextGroupCode();
            if (code != 70) return false;
            p[i] = pFiler->readInt16();
        }
        take(pFiler, p, r);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbRenderEntryImpl& r)
    {
        std::int16_t p[7];
        parts(r.*Member, p);
        for (const std::int16_t part : p) pFiler->writeInt16(70, part);
    }
};

// The rows of WzDbRenderEntry.fields.def as one visit.
#define WZ_ROWS RenderEntryFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbRenderEntry.fields.def"
#include "database/filing/WzDbFieldRows.inc"

struct RenderEntryFiledClass
{
    static constexpr const char16_t* kMarker = u"AcDbRenderEntry";
    static constexpr WzResult kDxfOutOfOrder = eBadDxfSequence;
    static constexpr const char16_t kNonFiniteName[] = u"Render entry";
    using Impl = WzDbRenderEntryImpl;
    using Rows = RenderEntryFieldRows;
    static constexpr bool kLeavesFailedRead = true;
};
} // namespace

WzDbRenderEntry::WzDbRenderEntry(WzDbRenderEntryImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbRenderEntry> WzDbRenderEntry::createObject() { return wzCreateObjectWithImpl<WzDbRenderEntry, WzDbRenderEntryImpl>(); }

WzRxObjectPtr WzDbRenderEntry::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WZ_FILED_OBJECT(WzDbRenderEntry, WzDbObject, RenderEntryFiledClass)

