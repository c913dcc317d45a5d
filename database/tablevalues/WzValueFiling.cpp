// A value's own part of the records that hold it: DWG fields, DXF groups and
// result-buffer chains, in the older layout (up to 2004 files) and the newer
// one.

#include <cmath>
#include <cstring>
#include <string>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDwgStream.h"
#include "database/registry/WzDbDatabase.h"
#include "database/tablevalues/WzValue.h"
#include "database/tablevalues/WzValueImpl.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
namespace value_filing1
{
// Strictly above AC1018, so a file of exactly that version still takes the older layout. DWG and
// DXF code both ask this, for reading and for writing, and the answer decides date sizes, text
// width, the type number filed and where a DXF value ends.
bool newerLayout(const WzDbFiler* pFiler)
{
    return pFiler->fileVersion() > dwgCode(WzDwgVersion::AC1018);
}

// Low byte first whatever the host's byte order, so that getU16 reads back the same number on any
// machine.
void putU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint16_t getU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void putI64(std::uint8_t* p, std::int64_t v)
{
    // The shifts run on the unsigned form, which keeps the two's complement bits of a time before
    // 1970: -1 is stored as eight bytes of 0xFF and getI64 turns them back into -1.
    const auto u = static_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int64_t getI64(const std::uint8_t* p)
{
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= std::uint64_t(p[i]) << (8 * i);
    return static_cast<std::int64_t>(u);
}

// Days from 1970-01-01 in the Gregorian calendar. The year is counted from March, so a leap day
// falls at its end and needs no special case. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy
// 306 and doe 135080; 584388 + 135080 - 719468 gives 0.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    // Integer division cuts toward zero, so a negative year is first lowered by 399 to land in the
    // era below it: -1 gives -400 / 400 = -1 and not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The 16-byte date record of the newer layout (UTC).
void dateRecord(std::int64_t seconds, std::uint8_t (&bytes)[16])
{
    // Clearing first gives the early return below an all-zero record, and leaves the last two
    // bytes, the milliseconds, at 0 for the dates that are written.
    std::memset(bytes, 0, sizeof(bytes));
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division cuts toward zero, so a time before 1970 leaves a negative remainder. One day is
    // borrowed: -1 second becomes day -1 with 86399 seconds, which is 23:59:59 on 1969-12-31.
    if (rest < 0)
    {
        rest += 86400;
        --days;
    }
    // The inverse of daysFromCivil, again with years that start in March. Day 0 gives z 719468,
    // era 4, doe 135080, yoe 369, doy 306 and mp 10, so day 1, month 1, and the year 369 + 1600 +
    // 1 = 1970. The last 1 is added because January and February belong to the March year before.
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 1 || year > 30827) return;  // no record holds it: an empty (invalid) one
    putU16(bytes + 0, static_cast<std::uint16_t>(year));
    putU16(bytes + 2, static_cast<std::uint16_t>(month));
    // This slot stays 0 for every date, and secondsOfRecord skips over it, so the value has no
    // effect on reading.
    putU16(bytes + 4, 0);
    putU16(bytes + 6, static_cast<std::uint16_t>(day));
    putU16(bytes + 8, static_cast<std::uint16_t>(rest / 3600));
    putU16(bytes + 10, static_cast<std::uint16_t>(rest / 60 % 60));
    putU16(bytes + 12, static_cast<std::uint16_t>(rest % 60));
}

// A date record to seconds; 0 for a record that is no valid date.
std::int64_t secondsOfRecord(const std::uint8_t* p)
{
    const int year = getU16(p);
    const int month = getU16(p + 2);
    const int day = getU16(p + 6);
    const int hour = getU16(p + 8);
    const int minute = getU16(p + 10);
    const int second = getU16(p + 12);
    const int ms = getU16(p + 14);
    // February has 29 days here so that a leap day passes the table test; the leap test after it
    // then refuses 29 February in a common year.
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it indexes kDays, and the order of the tests keeps that index
    // between 0 and 11. The result 0 is also the time of 1970-01-01 00:00:00, so a caller can't
    // tell a refused record from that date.
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap) return 0;
    if (hour > 23 || minute > 59 || second > 59 || ms > 999) return 0;
    // The milliseconds had to be in range for the record to count as a date, but they are dropped
    // here, since the value holds whole seconds.
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
           minute * 60 + second;
}

// Rebuilds a double from eight bytes, low byte first, and replaces what is not a normal number by
// 0.0, so that no infinity or NaN from a damaged body gets into a point. A negative zero also
// comes back as plain 0.0.
double pointCoordinate(const std::uint8_t* p)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= std::uint64_t(p[i]) << (8 * i);
    const unsigned exponent = static_cast<unsigned>((bits >> 52) & 0x7FF);
    if (exponent == 0 || exponent == 0x7FF) return 0.0;  // zero, subnormal, infinity, not a number
    double v;
    std::memcpy(&v, &bits, sizeof(v));
    return v;
}

// The bits go out unchanged, without the filter of pointCoordinate: an infinite coordinate is
// written as it stands and turns into 0.0 when it is read back.
void putDouble(std::uint8_t* p, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// A byte count of the record, checked against what is left before anything is made.
std::uint32_t checkedByteCount(WzDbDwgFiler* pFiler)
{
    // A negative count turns into a very large one here, -1 into 4294967295, and so is caught by
    // the same test as a count that is too long.
    const auto n = static_cast<std::uint32_t>(pFiler->readInt32());
    // The product is taken in 64 bits because 0x20000000 * 8 would wrap to 0 in 32 bits and pass.
    // The throw comes before readBody allocates, so a damaged count can't ask for gigabytes.
    if (std::uint64_t(n) * 8 > pFiler->bitsLeft()) throw WzError(eObjectImproperlyRead);
    return n;
}

// Expects a count that went through checkedByteCount. An empty body makes no call to the filer and
// gives an empty string, whose data must not be indexed by the callers.
std::string readBody(WzDbDwgFiler* pFiler, std::uint32_t n)
{
    std::string bytes(n, '\0');
    if (n) pFiler->readBytes(bytes.data(), n);
    return bytes;
}

// Names the code page used to turn 8-bit text into characters: the database's own where the filer
// has a database, else the system's.
WzCodePageId codePageOf(const WzDbFiler* pFiler)
{
    if (const WzDbDatabase* pDb = pFiler->database()) return WzCodePageId(pDb->getDWGCODEPAGE());
    return kCodePageSystem;
}

// Wide text in the newer layout and in every filer but a file filer (the
// writer's rule, which the reader mirrors), else 8-bit text.
void readStringBody(WzValueImpl* p, WzDbDwgFiler* pFiler, bool newer)
{
    newer = newer || pFiler->kind() != WzDbFiler::FileFiler;
    const std::uint32_t n = checkedByteCount(pFiler);
    const std::string bytes = readBody(pFiler, n);
    if (newer)
    {
        // The count covers a closing zero unit, which is not kept: 6 bytes are 3 units and give 2
        // characters. With an odd count the last byte is ignored, and 0 to 3 bytes give an empty
        // string.
        const std::uint32_t units = n / 2;
        if (units <= 1)
        {
            p->setString(WzString());
            return;
        }
        std::u16string text(units - 1, u'\0');
        // The bytes pass through an unsigned type first, since a plain char may be signed and a
        // byte such as 0xE9 would otherwise spread ones into the high half of the unit.
        for (std::uint32_t i = 0; i + 1 < units; ++i)
            text[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                            (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
        p->setString(WzString(text.c_str(), static_cast<int>(text.size())));
        return;
    }
    // The 8-bit count includes its closing zero too, so a count of 1 is an empty string and n - 1
    // bytes go to the decoder.
    if (n <= 1)
    {
        p->setString(WzString());
        return;
    }
    p->setString(WzDwgStream::eightBitTextRead(bytes.data(), n - 1, codePageOf(pFiler)));
}

// Gives the content the zero of its type, so that kind and m_dataType agree when a value has no
// content in the file. A type without a case here keeps the content it held.
void resetContent(WzValueImpl* p)
{
    switch (p->m_dataType)
    {
    case WzValue::kDataLong: p->setInt32(0); break;
    case WzValue::kDataDouble: p->setDouble(0.0); break;
    case WzValue::kDataString: p->setString(WzString()); break;
    case WzValue::kDataDate: p->setInt64(0); break;
    case WzValue::kDataPoint3d: p->setPoint3d(WzGePoint3d(0, 0, 0)); break;
    default: break;
    }
}

// The content and m_dataType are set separately and can disagree, for instance when a type was
// read but no content followed. These getters check the kind before they ask for the content, and
// give a zero or an empty value on a mismatch, so that the writers need no check of their own.
std::int32_t contentLong(const WzValueImpl* p) { return p->kind() == WzVariant::kInt32 ? p->asInt32() : 0; }
double contentDouble(const WzValueImpl* p) { return p->kind() == WzVariant::kDouble ? p->asDouble() : 0.0; }
std::int64_t contentDate(const WzValueImpl* p) { return p->kind() == WzVariant::kInt64 ? p->asInt64() : 0; }
WzString contentString(const WzValueImpl* p) { return p->kind() == WzVariant::kString ? p->asString() : WzString(); }
WzDbObjectId contentId(const WzValueImpl* p)
{
    return p->kind() == WzFieldVariant::kObjectId ? p->asObjectId() : WzDbObjectId();
}
// A 2D content is widened with z 0 and a 3D one is passed whole, so a caller that files a 2D point
// has to drop the z itself.
WzGePoint3d contentPoint(const WzValueImpl* p)
{
    if (p->kind() == WzFieldVariant::kPoint3d) return p->asPoint3d();
    if (p->kind() == WzFieldVariant::kPoint2d) return WzGePoint3d(p->asPoint2d().x, p->asPoint2d().y, 0.0);
    return WzGePoint3d(0, 0, 0);
}

// The chunk ends of a long DXF string: each at the first character boundary
// at or after 250 units, never inside a surrogate pair or an escape.
std::size_t escapeLength(const char16_t* s, std::size_t i, std::size_t n)
{
    auto isHex = [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); };
    // The test i + 6 < n keeps the last hex digit within the text. \U+00B0 is one step of 7 units;
    // the same start with a bad digit is no escape, and the backslash counts as a single unit.
    if (s[i] == u'\\' && i + 6 < n && s[i + 1] == u'U' && s[i + 2] == u'+')
    {
        bool ok = true;
        for (std::size_t k = 3; k < 7; ++k) ok = ok && isHex(s[i + k]);
        if (ok) return 7;
    }
    // This form has one more digit, from 1 to 5, before its four hex digits, which makes 8 units.
    if (s[i] == u'\\' && i + 7 < n && s[i + 1] == u'M' && s[i + 2] == u'+')
    {
        bool ok = s[i + 3] >= u'1' && s[i + 3] <= u'5';
        for (std::size_t k = 4; k < 8; ++k) ok = ok && isHex(s[i + k]);
        if (ok) return 8;
    }
    // Two percent signs and three decimal digits, such as %%176, are one step of 5 units.
    if (s[i] == u'%' && i + 4 < n && s[i + 1] == u'%' && s[i + 2] >= u'0' && s[i + 2] <= u'9' &&
        s[i + 3] >= u'0' && s[i + 3] <= u'9' && s[i + 4] >= u'0' && s[i + 4] <= u'9')
        return 5;
    if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) return 2;
    return 1;
}

// Splits a long text into groups 2 followed by one closing group 1. The order matters to
// ValueContent::readDxf: it joins the groups as they come, and in the older layout group 1 ends
// the value, so text after it would be lost.
void writeDxfString(WzDbDxfFiler* pFiler, const WzString& text)
{
    const char16_t* s = text.chars();
    const auto n = static_cast<std::size_t>(text.getLength());
    if (n <= 249)
    {
        pFiler->writeString(1, text);
        return;
    }
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < n)
    {
        // The step may carry a chunk past 250 units: an 8-unit escape that begins at unit 249
        // makes a chunk of 257.
        i += escapeLength(s, i, n);
        // The test i < n holds the last piece back for group 1. A plain text of 600 units gives
        // groups 2 of 250 and 250 and a group 1 of 100, while one of exactly 250 units goes out as
        // a single group 1.
        if (i - start >= 250 && i < n)
        {
            pFiler->writeString(2, WzString(s + start, static_cast<int>(i - start)));
            start = i;
        }
    }
    pFiler->writeString(1, WzString(s + start, static_cast<int>(n - start)));
}
// --- the value's field table (WzValue.fields.def) -----------------------------------------------

// What the value's table files: the value's record, and for a DXF read the
// text met so far, whether the group read was content, the result and
// whether the end marker came.
struct ValueFiling
{
    // A value takes the numbers as they come.
    static constexpr bool kChecksItsNumbers = true;
    explicit ValueFiling(WzValueImpl& v) : value(v) {}
    // A reference to the caller's value, not a copy: reading through the filing changes that value
    // directly, and the value has to outlive the filing.
    WzValueImpl& value;
    // Collects the text of groups 2 and 1 over several calls, since a long DXF string comes in
    // pieces.
    WzString text;
    // Set by a content group that completes the value. readDxfFields clears it before each group
    // and, in the older layout, stops once it is set.
    bool seen = false;
    bool ended = false;
    WzResult result = eOk;
    // A value is not an object: nothing to report against.
    const WzDbObjectImpl* filedObject() const noexcept { return nullptr; }
};

// The type a filer of the layout is given: the older layout has no general
// type, and files it as unknown.
std::int32_t filedDataType(const WzValueImpl& p, bool newer)
{
    // The value itself keeps its general type; just the number filed differs. Type and content
    // both have to go through this function when written, or the type number would announce a body
    // of another form than the one that follows.
    return !newer && p.m_dataType == WzValue::kDataGeneral ? std::int32_t(WzValue::kDataUnknown) : p.m_dataType;
}

// Takes no bits from the filer. It drops flags left from the value's earlier use, and has to run
// before ValueEnd, which may set them.
struct ValueFlagsCleared
{
    static void readDwg(WzDbDwgFiler*, ValueFiling& r) { r.value.m_valueFlags = 0; }
};

// A value of no content empties the content of the type read.
struct ValueDataType
{
    static void readDwg(WzDbDwgFiler* pFiler, ValueFiling& r) { r.value.m_dataType = pFiler->readInt32(); }
    static void writeDwg(WzDbDwgFiler* pFiler, const ValueFiling& r)
    {
        pFiler->writeInt32(filedDataType(r.value, newerLayout(pFiler)));
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ValueFiling& r)
    {
        if (code != 90) return false;
        r.value.m_dataType = pFiler->readInt32();
        // Works from the flags read so far, so they have to reach the value before group 90 does.
        // If they come later, the old content stays.
        if (newerLayout(pFiler) && (r.value.m_valueFlags & WzValue::kFlagNoContent)) resetContent(&r.value);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ValueFiling& r)
    {
        pFiler->writeInt32(90, filedDataType(r.value, newerLayout(pFiler)));
    }
};

// The content by its type: in DWG a number, a body of bytes or a reference
// (none when the newer layout's flags say so); in DXF one group by type.
struct ValueContent
{
    static void readDwg(WzDbDwgFiler* pFiler, ValueFiling& r)
    {
        WzValueImpl* p = &r.value;
        const bool newer = newerLayout(pFiler);
        // Nothing may be read here: the writer leaves the content out under the same test, and a
        // read would take the bits of the field that follows.
        if (newer && (p->m_valueFlags & WzValue::kFlagNoContent))
        {
            resetContent(p);
            return;
        }
        switch (p->m_dataType)
        {
        // An unknown value still has a 32-bit number in the stream, written as 0, so it must be
        // read to keep the place. The type stays unknown.
        case WzValue::kDataUnknown:
        case WzValue::kDataLong: p->setInt32(pFiler->readInt32()); break;
        case WzValue::kDataDouble: p->setDouble(pFiler->readDouble()); break;
        case WzValue::kDataString: readStringBody(p, pFiler, newer); break;
        case WzValue::kDataDate:
        {
            // The whole body is read before its size is judged, so the filer stands at the next
            // field even when the date is refused.
            const std::uint32_t n = checkedByteCount(pFiler);
            const std::string bytes = readBody(pFiler, n);
            const std::uint32_t want = newer ? 16 : 8;
            // A body of another size than the layout's is skipped and reads as 0.
            std::int64_t seconds = 0;
            if (n == want)
                seconds = newer ? secondsOfRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()))
                                : getI64(reinterpret_cast<const std::uint8_t*>(bytes.data()));
            p->setInt64(seconds);
            break;
        }
        case WzValue::kDataPoint2d:
        case WzValue::kDataPoint3d:
        {
            const std::uint32_t n = checkedByteCount(pFiler);
            const std::string bytes = readBody(pFiler, n);
            const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
            const bool flat = p->m_dataType == WzValue::kDataPoint2d;
            // Two doubles take 16 bytes and three take 24. The size has to be tested before b is
            // used, because a shorter body would not reach the offsets read below.
            if (n != (flat ? 16u : 24u))
            {
                if (flat) p->setPoint2d(WzGePoint2d(0, 0));
                else p->setPoint3d(WzGePoint3d(0, 0, 0));
            }
            else if (flat)
                p->setPoint2d(WzGePoint2d(pointCoordinate(b), pointCoordinate(b + 8)));
            else
                p->setPoint3d(WzGePoint3d(pointCoordinate(b), pointCoordinate(b + 8), pointCoordinate(b + 16)));
            break;
        }
        case WzValue::kDataObjectId: p->setObjectId(pFiler->readSoftPointerId()); break;
        // A general value is read as text and is a string value from then on, so a later write
        // files it under the string type.
        case WzValue::kDataGeneral:
            p->m_dataType = WzValue::kDataString;
            readStringBody(p, pFiler, newer);
            break;
        default: break;
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const ValueFiling& r)
    {
        const WzValueImpl* p = &r.value;
        const bool newer = newerLayout(pFiler);
        if (newer && (p->m_valueFlags & WzValue::kFlagNoContent)) return;
        const std::int32_t type = filedDataType(*p, newer);
        switch (type)
        {
        // A general value of the older layout also arrives here through filedDataType. The zero is
        // the number that the reader takes for an unknown type.
        case WzValue::kDataUnknown: pFiler->writeInt32(0); break;
        case WzValue::kDataLong: pFiler->writeInt32(contentLong(p)); break;
        case WzValue::kDataDouble: pFiler->writeDouble(contentDouble(p)); break;
        case WzValue::kDataString:
        {
            const WzString s = contentString(p);
            if (newer || pFiler->kind() != WzDbFiler::FileFiler)
            {
                // One unit more than the text, for the closing zero that the fill of the buffer
                // already supplies. "AB" gives 3 units, a count of 6 and the bytes 41 00 42 00 00
                // 00.
                const int units = s.getLength() + 1;
                std::string bytes(static_cast<std::size_t>(units) * 2, '\0');
                const char16_t* c = s.chars();
                for (int i = 0; i + 1 < units; ++i)
                {
                    bytes[2 * i] = static_cast<char>(c[i] & 0xFF);
                    bytes[2 * i + 1] = static_cast<char>(c[i] >> 8);
                }
                pFiler->writeInt32(units * 2);
                pFiler->writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            }
            else
            {
                std::string bytes = WzDwgStream::eightBitText(s, kCodePageSystem);
                // The closing zero is part of the count, which is why the reader passes n - 1
                // bytes on.
                bytes.push_back('\0');
                pFiler->writeInt32(static_cast<std::int32_t>(bytes.size()));
                pFiler->writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            }
            break;
        }
        case WzValue::kDataDate:
        {
            if (newer)
            {
                std::uint8_t record[16];
                dateRecord(contentDate(p), record);
                pFiler->writeInt32(16);
                pFiler->writeBytes(record, 16);
            }
            else
            {
                std::uint8_t bytes[8];
                putI64(bytes, contentDate(p));
                pFiler->writeInt32(8);
                pFiler->writeBytes(bytes, 8);
            }
            break;
        }
        case WzValue::kDataPoint2d:
        case WzValue::kDataPoint3d:
        {
            const WzGePoint3d pt = contentPoint(p);
            std::uint8_t bytes[24];
            putDouble(bytes, pt.x);
            putDouble(bytes + 8, pt.y);
            putDouble(bytes + 16, pt.z);
            // All three coordinates were laid out, but for a 2D type the first 16 bytes go out and
            // the z is left behind.
            const std::uint32_t n = type == WzValue::kDataPoint2d ? 16 : 24;
            pFiler->writeInt32(static_cast<std::int32_t>(n));
            pFiler->writeBytes(bytes, n);
            break;
        }
        case WzValue::kDataObjectId: pFiler->writeSoftPointerId(contentId(p)); break;
        // Reached in the newer layout alone, since filedDataType turns the type into unknown in
        // the older one. Content of another kind gives a count of 0 and no bytes.
        case WzValue::kDataGeneral:
        {
            const WzBinaryData data = p->kind() == WzFieldVariant::kBinaryData ? p->asBinaryData() : WzBinaryData();
            pFiler->writeInt32(static_cast<std::int32_t>(data.length()));
            if (data.length()) pFiler->writeBytes(data.asArrayPtr(), data.length());
            break;
        }
        default: break;
        }
    }
    // The content groups; the older layout's value ends after its first.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ValueFiling& r)
    {
        WzValueImpl* p = &r.value;
        const bool newer = newerLayout(pFiler);
        switch (code)
        {
        case 1:
            // The text so far is set anew with each piece, so the value holds the whole string
            // after the last one. Group 1 also makes the value a string, whatever type group 90
            // gave.
            r.text += pFiler->readStringValue();
            p->setString(r.text);
            p->m_dataType = WzValue::kDataString;
            r.seen = true;
            break;
        // A continued piece does not set seen, or the older layout would stop after the first 250
        // units of a long string.
        case 2:
            r.text += pFiler->readStringValue();
            p->setString(r.text);
            break;
        case 11:
        {
            const WzGePoint3d pt = pFiler->readPoint3d();
            // The point arrives with three coordinates for both types, so the type from group 90
            // has to be known by now to choose the 2D form.
            if (p->m_dataType == WzValue::kDataPoint2d) p->setPoint2d(WzGePoint2d(pt.x, pt.y));
            else p->setPoint3d(pt);
            r.seen = true;
            break;
        }
        case 91: p->setInt32(pFiler->readInt32()); r.seen = true; break;
        // The byte count is read to move past it and then dropped: group 310 brings its own
        // length.
        case 92: pFiler->readInt32(); break;
        case 140: p->setDouble(pFiler->readDouble()); r.seen = true; break;
        // A chunk belongs to a date, 8 bytes in the older layout and 16 in the newer; another
        // length gives 0. For another type the content is left alone and an error is noted in
        // result, but reading goes on, and readDxfFields returns the error at the end.
        case 310:
        {
            const WzArray<std::uint8_t> bytes = pFiler->readBinaryChunk();
            if (p->m_dataType == WzValue::kDataDate)
            {
                std::int64_t seconds = 0;
                if (!newer && bytes.length() == 8) seconds = getI64(bytes.asArrayPtr());
                else if (newer && bytes.length() == 16) seconds = secondsOfRecord(bytes.asArrayPtr());
                p->setInt64(seconds);
            }
            else
                r.result = eInvalidResBuf;
            r.seen = true;
            break;
        }
        case 330: p->setObjectId(pFiler->readObjectId()); r.seen = true; break;
        default: return false;
        }
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ValueFiling& r)
    {
        const WzValueImpl* p = &r.value;
        const bool newer = newerLayout(pFiler);
        switch (filedDataType(*p, newer))
        {
        case WzValue::kDataUnknown: pFiler->writeInt32(91, 0); break;
        case WzValue::kDataLong: pFiler->writeInt32(91, contentLong(p)); break;
        case WzValue::kDataDouble: pFiler->writeDouble(140, contentDouble(p)); break;
        case WzValue::kDataString: writeDxfString(pFiler, contentString(p)); break;
        case WzValue::kDataDate:
        {
            if (newer)
            {
                std::uint8_t record[16];
                dateRecord(contentDate(p), record);
                pFiler->writeInt32(92, 16);
                pFiler->writeBinaryChunk(310, record, 16);
            }
            else
            {
                std::uint8_t bytes[8];
                putI64(bytes, contentDate(p));
                pFiler->writeInt32(92, 8);
                pFiler->writeBinaryChunk(310, bytes, 8);
            }
            break;
        }
        case WzValue::kDataPoint2d:
        {
            const WzGePoint3d pt = contentPoint(p);
            // The z is set to 0.0 because a 2D value may hold a 3D content, whose z would
            // otherwise be filed.
            pFiler->writePoint3d(11, WzGePoint3d(pt.x, pt.y, 0.0));
            break;
        }
        case WzValue::kDataPoint3d: pFiler->writePoint3d(11, contentPoint(p)); break;
        case WzValue::kDataObjectId: pFiler->writeObjectId(330, contentId(p)); break;
        default: break;
        }
    }
};

// The older layout's value of unknown type has no content; the newer
// layout's DXF groups end at their marker.
struct ValueEnd
{
    static void readDwg(WzDbDwgFiler* pFiler, ValueFiling& r)
    {
        // This comes after the content, whose unused number has been read by then, and after
        // ValueFlagsCleared, which would wipe the 3 again.
        if (!newerLayout(pFiler) && r.value.m_dataType == WzValue::kDataUnknown) r.value.m_valueFlags = 3;
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ValueFiling& r)
    {
        if (code != 304) return false;
        // The marker's text is taken off the filer without being compared: the group code alone
        // ends the value.
        pFiler->readStringValue();
        r.ended = true;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ValueFiling&)
    {
        if (newerLayout(pFiler)) pFiler->writeString(304, WzString(u"ACVALUE_END"));
    }
};

// The rows of WzValue.fields.def as one visit.
#define WZ_ROWS ValueRows
// Both macros have to stand before the include, which makes ValueRows from them. It sits inside
// value_filing1 because the methods below look for ValueRows there.
#define WZ_ROWS_TABLE "database/tablevalues/WzValue.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace value_filing1
} // namespace

void WzValue::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    const value_filing1::ValueFiling filing(*m_pImpl);
    wzfields::writeDwgTable(pFiler, filing, value_filing1::ValueRows{});
}

void WzValue::readDwgFields(WzDbDwgFiler* pFiler)
{
    value_filing1::ValueFiling filing(*m_pImpl);
    wzfields::readDwgRows(pFiler, filing, value_filing1::ValueRows{});
}

void WzValue::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    const value_filing1::ValueFiling filing(*m_pImpl);
    wzfields::writeDxfTable(pFiler, filing, value_filing1::ValueRows{});
}

// The groups up to the next record or subclass, the end marker (304) of the
// newer layout, or, in the older layout, the first content group.
WzResult WzValue::readDxfFields(WzDbDxfFiler* pFiler)
{
    value_filing1::ValueFiling filing(*m_pImpl);
    const bool newer = value_filing1::newerLayout(pFiler);
    // The flags start at 0 because the groups may not bring any, and a leftover no-content flag
    // would make group 90 empty the value.
    filing.value.m_valueFlags = 0;
    if (pFiler->atEndOfSubclass()) return filing.result;
    for (;;)
    {
        const int code = pFiler->nextGroupCode();
        // These codes open the next record, subclass or extended data, or report the end. The
        // group is pushed back so that the next reader finds it.
        if (code == 0 || code == 100 || code == 101 || code == 1001 || code < 0)
        {
            pFiler->pushBackGroup();
            break;
        }
        // Cleared for each group, so that the test below speaks of the group just read. In the
        // older layout the codes 90, 2, 2, 1 are all taken and the loop ends after the 1.
        filing.seen = false;
        wzfields::readDxfGroupRows(pFiler, code, filing, value_filing1::ValueRows{});
        if (filing.ended) return filing.result;
        if ((!newer && filing.seen) || pFiler->atEndOfSubclass()) break;
    }
    return filing.result;
}

WzResult WzValue::toResBuf(WzSmartPtr<WzResBuf>& head) const
{
    using namespace value_filing1;
    const WzValueImpl* p = m_pImpl;
    head = WzResBuf::newInt32Buffer(93, p->m_valueFlags);
    WzResBufPtr tail = head;
    // Moves tail along with the buffer just linked, so the chain keeps the order of the calls and
    // head still points at its start.
    auto add = [&tail](const WzResBufPtr& next) { tail = tail->setNextBuffer(next.get()); };
    // The type has to stand ahead of the content: fromResBuf takes a chunk 310 as a date when the
    // type before it said so.
    add(WzResBuf::newInt32Buffer(90, p->m_dataType));
    if (!(p->m_valueFlags & kFlagNoContent))
    {
        switch (p->m_dataType)
        {
        case kDataUnknown: add(WzResBuf::newInt32Buffer(91, 0)); break;
        case kDataLong: add(WzResBuf::newInt32Buffer(91, contentLong(p))); break;
        case kDataDouble: add(WzResBuf::newDoubleBuffer(140, contentDouble(p))); break;
        case kDataString: add(WzResBuf::newStringBuffer(1, contentString(p))); break;
        case kDataDate:
        {
            // A chain has no file version, so a date goes in the 8-byte form here, which is what
            // fromResBuf reads.
            add(WzResBuf::newInt32Buffer(92, 8));
            WzArray<std::uint8_t> bytes;
            bytes.setLogicalLength(8);
            putI64(bytes.asArrayPtr(), contentDate(p));
            WzResBufPtr chunk = WzResBuf::newBuffer(310);
            chunk->setBinaryChunkValue(bytes);
            add(chunk);
            break;
        }
        case kDataPoint2d:
        {
            const WzGePoint3d pt = contentPoint(p);
            add(WzResBuf::newPointBuffer(11, pt.x, pt.y, 0.0));
            break;
        }
        case kDataPoint3d:
        {
            const WzGePoint3d pt = contentPoint(p);
            add(WzResBuf::newPointBuffer(11, pt.x, pt.y, pt.z));
            break;
        }
        case kDataObjectId:
        {
            WzResBufPtr idBuffer = WzResBuf::newBuffer(330);
            idBuffer->setObjectId(contentId(p));
            add(idBuffer);
            break;
        }
        default: break;
        }
    }
    add(WzResBuf::newInt32Buffer(94, p->m_unitType));
    add(WzResBuf::newStringBuffer(300, p->m_format));
    add(WzResBuf::newStringBuffer(302, p->m_formattedText));
    return eOk;
}

// Takes the buffers one by one, so a later one overrides an earlier one, and codes without a case
// are passed over. A null head changes nothing but the no-content flag and still returns true.
bool WzValue::fromResBuf(const WzResBuf* pHead)
{
    using namespace value_filing1;
    WzValueImpl* p = m_pImpl;
    // A step budget besides the chain's end: chains are built by callers and
    // may be long, never endless.
    std::size_t steps = 0;
    for (WzResBufPtr rb(pHead); rb && steps < (1u << 24); rb = rb->next(), ++steps)
    {
        switch (rb->typeCode())
        {
        case 1: case 5005: p->setString(rb->stringValue()); p->m_dataType = kDataString; break;
        case 11: case 5009:
        {
            double x = 0, y = 0, z = 0;
            rb->point3dValue(x, y, z);
            p->setPoint3d(WzGePoint3d(x, y, z));
            p->m_dataType = kDataPoint3d;
            break;
        }
        // The data type, so that a date's chunk after it is taken as the
        // date: a chain this value wrote reads back whole.
        case 90: p->m_dataType = rb->int32Value(); break;
        // Content codes also set the type and so override what group 90 said before them.
        case 91: p->setInt32(rb->int32Value()); p->m_dataType = kDataLong; break;
        case 93: p->m_valueFlags = rb->int32Value(); break;
        case 94: p->m_unitType = rb->int32Value(); break;
        case 140: case 5001: p->setDouble(rb->doubleValue()); p->m_dataType = kDataDouble; break;
        case 280: p->setInt32(rb->int8Value()); p->m_dataType = kDataLong; break;
        case 290: p->setInt32(rb->boolValue() ? 1 : 0); p->m_dataType = kDataLong; break;
        case 300: p->m_format = rb->stringValue(); break;
        case 302: p->m_formattedText = rb->stringValue(); break;
        case 310:
            if (p->m_dataType == kDataDate)
            {
                const WzArray<std::uint8_t>& bytes = rb->binaryChunkValue();
                // A chunk with fewer than 8 bytes gives 0, and of a longer one the first 8 count.
                // The length test has to come first, since getI64 reads 8 bytes unasked.
                p->setInt64(bytes.length() >= 8 ? getI64(bytes.asArrayPtr()) : 0);
            }
            break;
        case 5002:
        {
            double x = 0, y = 0, z = 0;
            rb->point3dValue(x, y, z);
            p->setPoint2d(WzGePoint2d(x, y));
            p->m_dataType = kDataPoint2d;
            break;
        }
        case 5003: p->setInt32(rb->int16Value()); p->m_dataType = kDataLong; break;
        case 5004: case 5008:
            p->setDouble(rb->doubleValue());
            p->m_dataType = kDataDouble;
            p->m_unitType = 2;
            break;
        case 5011: p->setInt32(rb->colorValue().colorIndex()); p->m_dataType = kDataLong; break;
        default: break;
        }
    }
    // Done after the loop so that flags from a group 93 can't leave the value marked as empty.
    p->m_valueFlags &= ~kFlagNoContent;
    return true;
}
