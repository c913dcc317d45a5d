#include "database/tablevalues/tabledata/WzTableDataValue.h"

#include <cmath>
#include <cstring>
#include <string>

#include "database/fileio/WzDbFiler.h"
#include "database/fileio/WzDwgStream.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/WzDwgVersion.h"
#include "runtime/WzError.h"

namespace
{
constexpr std::int32_t kTdvNoContent = 0x1;

bool tdvNewerLayout(const WzDbFiler* pFiler) { return pFiler->fileVersion() > dwgCode(WzDwgVersion::AC1018); }

WzCodePageId tdvCodePage(const WzDbFiler* pFiler)
{
    if (const WzDbDatabase* pDb = pFiler->database()) return WzCodePageId(pDb->getDWGCODEPAGE());
    return kCodePageSystem;
}

// A byte count of the file: negative or beyond the data left is damage.
std::uint32_t tdvByteCount(WzDbDwgFiler* pFiler)
{
    const std::int32_t n = pFiler->readInt32();
    if (n < 0 || std::uint64_t(n) * 8u > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
    return std::uint32_t(n);
}

double tdvLittleDouble(const std::uint8_t* p)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    const unsigned exponent = unsigned(bits >> 52) & 0x7FFu;
    // Zero, subnormal, infinite and not-a-number coordinates are read as 0.
    if (exponent == 0 || exponent == 0x7FFu) return 0.0;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void tdvPutDouble(std::uint8_t* p, double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    for (int i = 0; i < 8; ++i) p[i] = std::uint8_t(bits >> (8 * i));
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t tdvDaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

// The 16-byte date record (UTC); 0 for a record that is no valid date.
std::int64_t tdvDateFromRecord(const std::uint8_t* p, std::uint32_t n)
{
    if (n < 16) return 0;
    unsigned f[8];
    for (int i = 0; i < 8; ++i) f[i] = unsigned(p[2 * i]) | (unsigned(p[2 * i + 1]) << 8);
    const unsigned year = f[0], month = f[1], day = f[3], hour = f[4], minute = f[5], second = f[6];
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return 0;
    return tdvDaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

void tdvRecordFromDate(std::int64_t seconds, std::uint8_t (&out)[16])
{
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0)
    {
        rest += 86400;
        --days;
    }
    // Civil from days (the inverse of tdvDaysFromCivil).
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = std::int64_t(yoe) + era * 400 + (m <= 2 ? 1 : 0);
    const unsigned f[8] = {unsigned(y), m, 0, d, unsigned(rest / 3600), unsigned(rest / 60 % 60), unsigned(rest % 60), 0};
    for (int i = 0; i < 8; ++i)
    {
        out[2 * i] = std::uint8_t(f[i]);
        out[2 * i + 1] = std::uint8_t(f[i] >> 8);
    }
}

std::int64_t tdvSecondsFromBytes(const std::uint8_t* p, std::uint32_t n)
{
    if (n < 8) return 0;
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return std::int64_t(v);
}
} // namespace

bool WzTableDataValue::operator==(const WzTableDataValue& o) const
{
    return m_valueFlags == o.m_valueFlags && m_dataType == o.m_dataType && m_unitType == o.m_unitType &&
           m_format == o.m_format && m_formattedText == o.m_formattedText && m_long == o.m_long &&
           m_xyz[0] == o.m_xyz[0] && m_xyz[1] == o.m_xyz[1] && m_xyz[2] == o.m_xyz[2] && m_string == o.m_string &&
           m_id == o.m_id && m_bytes == o.m_bytes;
}

void WzTableDataValue::setString(const WzString& text)
{
    m_string = text;
    m_dataType = kDataString;
    m_valueFlags &= ~kTdvNoContent;
}

void WzTableDataValue::setLong(std::int32_t value)
{
    m_long = value;
    m_dataType = kDataLong;
    m_valueFlags &= ~kTdvNoContent;
}

void WzTableDataValue::setDouble(double value)
{
    m_xyz[0] = value;
    m_dataType = kDataDouble;
    m_valueFlags &= ~kTdvNoContent;
}

void WzTableDataValue::setObjectId(const WzDbObjectId& id)
{
    m_id = id;
    m_dataType = kDataObjectId;
    m_valueFlags &= ~kTdvNoContent;
}

void WzTableDataValue::resetContentByType()
{
    switch (m_dataType)
    {
    case kDataLong:
    case kDataDate: m_long = 0; break;
    case kDataDouble: m_xyz[0] = 0.0; break;
    case kDataString: m_string = WzString(); break;
    case kDataPoint3d: m_xyz[0] = m_xyz[1] = m_xyz[2] = 0.0; break;
    default: break;
    }
}

// --- DWG ---------------------------------------------------------------------------------

void WzTableDataValue::readDwgFields(WzDbDwgFiler* pFiler)
{
    const bool newer = tdvNewerLayout(pFiler);
    m_valueFlags = newer ? pFiler->readInt32() : 0;
    m_dataType = pFiler->readInt32();
    if (newer && (m_valueFlags & kTdvNoContent) != 0)
        resetContentByType();
    else
    {
        switch (m_dataType)
        {
        case kDataUnknown:
        case kDataLong: m_long = pFiler->readInt32(); break;
        case kDataDouble: m_xyz[0] = pFiler->readDouble(); break;
        case kDataGeneral:
            m_dataType = kDataString;
            [[fallthrough]];
        case kDataString:
        {
            const std::uint32_t n = tdvByteCount(pFiler);
            std::string bytes(n, '\0');
            if (n) pFiler->readBytes(bytes.data(), n);
            if (newer || pFiler->kind() != WzDbFiler::FileFiler)
            {
                const std::uint32_t chars = n / 2 > 1 ? n / 2 - 1 : 0;
                std::u16string text(chars, u'\0');
                for (std::uint32_t i = 0; i < chars; ++i)
                    text[i] = char16_t(std::uint8_t(bytes[2 * i]) | (std::uint8_t(bytes[2 * i + 1]) << 8));
                m_string = WzString(text.data(), int(chars));
            }
            else
                m_string = n > 1 ? WzDwgStream::eightBitTextRead(bytes.data(), n - 1, tdvCodePage(pFiler)) : WzString();
            break;
        }
        case kDataDate:
        {
            const std::uint32_t n = tdvByteCount(pFiler);
            m_bytes.setLogicalLength(n);
            if (n) pFiler->readBytes(m_bytes.asArrayPtr(), n);
            m_long = n == 0 ? 0 : newer ? tdvDateFromRecord(m_bytes.getPtr(), n) : tdvSecondsFromBytes(m_bytes.getPtr(), n);
            m_bytes.setLogicalLength(0);
            break;
        }
        case kDataPoint2d:
        case kDataPoint3d:
        {
            const std::uint32_t n = tdvByteCount(pFiler);
            std::uint8_t raw[24] = {};
            WzArray<std::uint8_t> bytes;
            bytes.setLogicalLength(n);
            if (n) pFiler->readBytes(bytes.asArrayPtr(), n);
            std::memcpy(raw, bytes.getPtr(), n < 24 ? n : 24);
            const int dims = m_dataType == kDataPoint2d ? 2 : 3;
            for (int i = 0; i < 3; ++i) m_xyz[i] = i < dims && n >= std::uint32_t(8 * (i + 1)) ? tdvLittleDouble(raw + 8 * i) : 0.0;
            break;
        }
        case kDataObjectId: m_id = pFiler->readSoftPointerId(); break;
        default: break;
        }
    }
    if (!newer)
    {
        if (m_dataType == kDataUnknown) m_valueFlags = 3;
        return;
    }
    m_unitType = pFiler->readInt32();
    m_format = pFiler->readString();
    m_formattedText = pFiler->readString();
}

void WzTableDataValue::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    const bool newer = tdvNewerLayout(pFiler);
    std::int32_t type = m_dataType;
    if (!newer && type == kDataGeneral) type = kDataUnknown;
    if (newer) pFiler->writeInt32(m_valueFlags);
    pFiler->writeInt32(type);
    if (!newer || (m_valueFlags & kTdvNoContent) == 0)
    {
        switch (type)
        {
        case kDataUnknown: pFiler->writeInt32(0); break;
        case kDataLong: pFiler->writeInt32(std::int32_t(m_long)); break;
        case kDataDouble: pFiler->writeDouble(m_xyz[0]); break;
        case kDataString:
            if (newer || pFiler->kind() != WzDbFiler::FileFiler)
            {
                const int len = m_string.getLength();
                std::string bytes(std::size_t(len + 1) * 2, '\0');
                for (int i = 0; i < len; ++i)
                {
                    bytes[2 * i] = char(m_string.chars()[i] & 0xFF);
                    bytes[2 * i + 1] = char(m_string.chars()[i] >> 8);
                }
                pFiler->writeInt32(std::int32_t(bytes.size()));
                pFiler->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
            }
            else
            {
                std::string bytes = WzDwgStream::eightBitText(m_string, tdvCodePage(pFiler));
                bytes.push_back('\0');
                pFiler->writeInt32(std::int32_t(bytes.size()));
                pFiler->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
            }
            break;
        case kDataDate:
            if (newer)
            {
                std::uint8_t record[16];
                tdvRecordFromDate(m_long, record);
                pFiler->writeInt32(16);
                pFiler->writeBytes(record, 16);
            }
            else
            {
                std::uint8_t raw[8];
                for (int i = 0; i < 8; ++i) raw[i] = std::uint8_t(std::uint64_t(m_long) >> (8 * i));
                pFiler->writeInt32(8);
                pFiler->writeBytes(raw, 8);
            }
            break;
        case kDataPoint2d:
        case kDataPoint3d:
        {
            const int dims = type == kDataPoint2d ? 2 : 3;
            std::uint8_t raw[24];
            for (int i = 0; i < dims; ++i) tdvPutDouble(raw + 8 * i, m_xyz[i]);
            pFiler->writeInt32(8 * dims);
            pFiler->writeBytes(raw, std::uint32_t(8 * dims));
            break;
        }
        case kDataObjectId: pFiler->writeSoftPointerId(m_id); break;
        case kDataGeneral:
            pFiler->writeInt32(std::int32_t(m_bytes.length()));
            if (!m_bytes.isEmpty()) pFiler->writeBytes(m_bytes.getPtr(), m_bytes.length());
            break;
        default: break;
        }
    }
    if (!newer) return;
    pFiler->writeInt32(m_unitType);
    pFiler->writeString(m_format);
    pFiler->writeString(m_formattedText);
}

// --- DXF ---------------------------------------------------------------------------------

WzResult WzTableDataValue::readDxfFields(WzDbDxfFiler* pFiler)
{
    const bool newer = tdvNewerLayout(pFiler);
    WzResult result = eOk;
    m_valueFlags = 0;
    WzString text;
    bool textStarted = false;
    while (!pFiler->atEndOfFile() && !pFiler->isAtEndOfData())
    {
        bool valueSeen = false;
        const int code = pFiler->nextGroupCode();
        switch (code)
        {
        case 1:
        case 2:
        {
            const bool last = code == 1;
            const WzString part = pFiler->readStringValue();
            text = textStarted ? text + part : part;
            textStarted = true;
            m_string = text;
            if (last)
            {
                m_dataType = kDataString;
                valueSeen = true;
            }
            break;
        }
        case 11:
        {
            const WzGePoint3d p = pFiler->readPoint3d();
            m_xyz[0] = std::isfinite(p.x) ? p.x : 0.0;
            m_xyz[1] = std::isfinite(p.y) ? p.y : 0.0;
            m_xyz[2] = m_dataType == kDataPoint2d || !std::isfinite(p.z) ? 0.0 : p.z;
            valueSeen = true;
            break;
        }
        case 90:
            m_dataType = pFiler->readInt32();
            if (newer && (m_valueFlags & kTdvNoContent) != 0) resetContentByType();
            break;
        case 91:
            m_long = pFiler->readInt32();
            valueSeen = true;
            break;
        case 92: pFiler->readInt32(); break;
        case 93: m_valueFlags = pFiler->readInt32(); break;
        case 94: m_unitType = pFiler->readInt32(); break;
        case 140:
        {
            const double d = pFiler->readDouble();
            m_xyz[0] = std::isfinite(d) ? d : 0.0;
            valueSeen = true;
            break;
        }
        case 300: m_format = pFiler->readStringValue(); break;
        case 302: m_formattedText = pFiler->readStringValue(); break;
        case 304: pFiler->readStringValue(); return result;
        case 310:
        {
            const WzArray<std::uint8_t> chunk = pFiler->readBinaryChunk();
            if (m_dataType == kDataDate)
                m_long = newer ? tdvDateFromRecord(chunk.getPtr(), chunk.length())
                               : tdvSecondsFromBytes(chunk.getPtr(), chunk.length());
            else
                result = eInvalidResBuf;
            valueSeen = true;
            break;
        }
        case 330:
            m_id = pFiler->readObjectId();
            valueSeen = true;
            break;
        default: break;
        }
        if (!newer && valueSeen) break;
    }
    return result;
}

void WzTableDataValue::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    const bool newer = tdvNewerLayout(pFiler);
    std::int32_t type = m_dataType;
    if (!newer && type == kDataGeneral) type = kDataUnknown;
    if (newer) pFiler->writeInt32(93, m_valueFlags);
    pFiler->writeInt32(90, type);
    switch (type)
    {
    case kDataUnknown: pFiler->writeInt32(91, 0); break;
    case kDataLong: pFiler->writeInt32(91, std::int32_t(m_long)); break;
    case kDataDouble: pFiler->writeDouble(140, m_xyz[0]); break;
    case kDataString:
    {
        // Texts longer than 249 characters go in chunks of 250, the last under 1.
        const int len = m_string.getLength();
        int from = 0;
        while (len - from > 249)
        {
            pFiler->writeString(2, m_string.mid(from, 250));
            from += 250;
        }
        pFiler->writeString(1, m_string.mid(from));
        break;
    }
    case kDataDate:
        if (newer)
        {
            std::uint8_t record[16];
            tdvRecordFromDate(m_long, record);
            pFiler->writeInt32(92, 16);
            pFiler->writeBinaryChunk(310, record, 16);
        }
        else
        {
            std::uint8_t raw[8];
            for (int i = 0; i < 8; ++i) raw[i] = std::uint8_t(std::uint64_t(m_long) >> (8 * i));
            pFiler->writeInt32(92, 8);
            pFiler->writeBinaryChunk(310, raw, 8);
        }
        break;
    case kDataPoint2d: pFiler->writePoint3d(11, WzGePoint3d(m_xyz[0], m_xyz[1], 0.0)); break;
    case kDataPoint3d: pFiler->writePoint3d(11, WzGePoint3d(m_xyz[0], m_xyz[1], m_xyz[2])); break;
    case kDataObjectId: pFiler->writeObjectId(330, m_id); break;
    default: break;
    }
    if (!newer) return;
    pFiler->writeInt32(94, m_unitType);
    pFiler->writeString(300, m_format);
    pFiler->writeString(302, m_formattedText);
    pFiler->writeString(304, WzString(u"ACVALUE_END"));
}

// --- geometry items ----------------------------------------------------------------------

void WzTableDataGeometryItem::readDwg(WzDbDwgFiler* pFiler)
{
    m_vector10 = pFiler->readVector3d();
    m_vector11 = pFiler->readVector3d();
    m_value43 = pFiler->readDouble();
    m_value44 = pFiler->readDouble();
    m_value45 = pFiler->readDouble();
    m_value46 = pFiler->readDouble();
    m_value95 = pFiler->readInt32();
}

void WzTableDataGeometryItem::writeDwg(WzDbDwgFiler* pFiler) const
{
    pFiler->writeVector3d(m_vector10);
    pFiler->writeVector3d(m_vector11);
    pFiler->writeDouble(m_value43);
    pFiler->writeDouble(m_value44);
    pFiler->writeDouble(m_value45);
    pFiler->writeDouble(m_value46);
    pFiler->writeInt32(m_value95);
}
