/*
 * Reads the file header of DWG releases 13 to 2000 and the sections its locators point to.
 * readDwgR13FileHeader() checks signature, locator count and CRC and fills the locator table,
 * whose entries then go to readDwgR13SectionData() or the template readers. Byte access runs
 * through readAt(), which refuses a range outside the stream, and results reach the caller's
 * objects only after the checks have passed.
 */
#include "database/filing/WzDwgFileSectionsInfo.h"

#include <cstring>

#include "database/filing/WzLittleEndian.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
constexpr std::uint64_t kFixedHeaderSize = 25;
constexpr std::uint64_t kLocatorSize = 9;
constexpr std::uint64_t kSentinelSize = 16;
constexpr std::uint16_t kSectionCrcSeed = 0xC0C1;

// Reads count bytes at an absolute position, which must lie inside the stream.
void readAt(WzStreamBuf* pStream, std::uint64_t position, std::uint8_t* pDest, std::uint64_t count)
{
    const std::uint64_t size = pStream->size();
    // Comparing count with what is left avoids the sum position + count, which could wrap around.
    if (position > size || count > size - position) throw WzError(eObjectImproperlyRead);
    pStream->seek(std::int64_t(position), 0);
    if (count) pStream->readBytes(pDest, std::uint32_t(count));
}
} // namespace

std::uint16_t wzDwgCrc16(std::uint16_t seed, const std::uint8_t* pBytes, std::uint64_t count) noexcept
{
    // Four tables: table k gives a byte's share of the CRC k bytes further on,
    // so four bytes are taken at a time (every object record is summed).
    static const auto kTables = [] {
        struct Tables
        {
            std::uint16_t v[4][256];
        } t{};
        for (unsigned i = 0; i < 256; ++i)
        {
            std::uint16_t c = std::uint16_t(i);
            for (int k = 0; k < 8; ++k) c = (c & 1) ? std::uint16_t((c >> 1) ^ 0xA001) : std::uint16_t(c >> 1);
            t.v[0][i] = c;
        }
        // Each entry of table k is the entry of table k - 1 pushed through one more zero byte.
        for (int k = 1; k < 4; ++k)
            for (unsigned i = 0; i < 256; ++i)
                t.v[k][i] = std::uint16_t((t.v[k - 1][i] >> 8) ^ t.v[0][t.v[k - 1][i] & 0xFF]);
        return t;
    }();
    std::uint16_t crc = seed;
    std::uint64_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        // The 16-bit CRC overlaps only the first two of the four bytes, so the other two index
        // their tables directly. The first byte has three more behind it and takes table 3, the
        // last takes table 0.
        const unsigned x = crc ^ (unsigned(pBytes[i]) | (unsigned(pBytes[i + 1]) << 8));
        crc = std::uint16_t(kTables.v[3][x & 0xFF] ^ kTables.v[2][x >> 8] ^ kTables.v[1][pBytes[i + 2]] ^
                            kTables.v[0][pBytes[i + 3]]);
    }
    // The last 0 to 3 bytes go one at a time. The result equals a bytewise run, so a sum can be
    // continued by passing it as the next seed.
    for (; i < count; ++i) crc = std::uint16_t((crc >> 8) ^ kTables.v[0][(crc ^ pBytes[i]) & 0xFF]);
    return crc;
}

int dwgR13VersionCode(const char* pSignature6)
{
    // Releases 13 to 2000 only; 0 for any other text.
    for (const WzDwgVersionText& c : kWzDwgVersionTexts)
    {
        const int code = dwgCode(c.version);
        if (since(code, WzDwgVersion::R13) && before(code, WzDwgVersion::R2004) && std::memcmp(pSignature6, c.text, 6) == 0)
            return code;
    }
    return 0;
}

void readDwgR13FileHeader(WzStreamBuf* pStream, WzDwgR13FileHeader& header)
{
    std::uint8_t fixed[kFixedHeaderSize];
    readAt(pStream, 0, fixed, kFixedHeaderSize);
    const int version = dwgR13VersionCode(reinterpret_cast<const char*>(fixed));
    if (version == 0) throw WzError(eInvalidInput);
    const std::uint32_t count = wzLe32(fixed + 21);
    // Six locators are known; a few more are read past. A count beyond what
    // the stream can hold fails before anything is allocated.
    const std::uint64_t size = pStream->size();
    // The 25 fixed bytes have been read, so the subtraction cannot wrap. A stream of 100 bytes
    // allows at most 75 / 9 = 8 locators.
    if (count > (size - kFixedHeaderSize) / kLocatorSize) throw WzError(eObjectImproperlyRead);
    const std::uint64_t total = kFixedHeaderSize + kLocatorSize * count + 2;
    WzUInt8Array bytes;
    bytes.resize(std::uint32_t(total));
    std::uint8_t* p = bytes.asArrayPtr();
    std::memcpy(p, fixed, kFixedHeaderSize);
    readAt(pStream, kFixedHeaderSize, p + kFixedHeaderSize, total - kFixedHeaderSize);

    // The CRC covers everything before its own two bytes: with 6 locators the total is 25 + 54 + 2
    // = 81, and bytes 79 and 80 hold it.
    std::uint16_t crc = wzDwgCrc16(0, p, total - 2);
    // For 3 to 6 locators the sum is combined with a constant that depends on the count; other
    // counts are compared as they are.
    switch (count)
    {
    case 3: crc ^= 0xA598; break;
    case 4: crc ^= 0x8101; break;
    case 5: crc ^= 0x3CC4; break;
    case 6: crc ^= 0x8461; break;
    default: break;
    }
    const std::uint16_t stored = std::uint16_t(p[total - 2] | (p[total - 1] << 8));
    if (crc != stored) throw WzError(eCRCDoesNotMatch);

    WzDwgR13FileHeader h;
    h.m_version = version;
    h.m_maintenance = p[11];
    h.m_previewAddress = std::int32_t(wzLe32(p + 13));
    h.m_writerVersion = p[17];
    h.m_writerMaintenance = p[18];
    h.m_codePage = std::int16_t(std::uint16_t(p[19] | (p[20] << 8)));
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::uint8_t* r = p + kFixedHeaderSize + kLocatorSize * i;
        // The first byte names the slot, so records may come in any order. A number of 6 or more
        // is passed over, and a repeated one overwrites the earlier entry.
        if (r[0] >= WzDwgFileSectionsInfo::kSectionCount) continue;
        h.m_sections.m_locators[r[0]].m_address = wzLe32(r + 1);
        h.m_sections.m_locators[r[0]].m_size = wzLe32(r + 5);
    }
    // Assigned last, so a throw above leaves the caller's header as it was; m_objectsBase goes
    // back to 0 with it.
    header = h;
}

void readDwgR13SectionData(WzStreamBuf* pStream, const WzDwgFileSectionsInfo::Locator& locator,
                           WzUInt8Array& bytes, bool checkCrc)
{
    std::uint8_t sizeBytes[4];
    readAt(pStream, std::uint64_t(locator.m_address) + kSentinelSize, sizeBytes, 4);
    const std::uint32_t dataSize = wzLe32(sizeBytes);
    const std::uint64_t start = std::uint64_t(locator.m_address) + kSentinelSize + 4;
    const std::uint64_t streamSize = pStream->size();
    // The data and its CRC must lie inside the stream and inside the section.
    if (start > streamSize || std::uint64_t(dataSize) + 2 > streamSize - start) throw WzError(eInvalidInput);
    if (locator.m_size != 0 && std::uint64_t(dataSize) + kSentinelSize + 4 > locator.m_size) throw WzError(eInvalidInput);
    WzUInt8Array data;
    data.resize(dataSize + 2);
    readAt(pStream, start, data.asArrayPtr(), std::uint64_t(dataSize) + 2);
    if (checkCrc)
    {
        // The sum over the size field seeds the sum over the data, as if both were one run of
        // bytes.
        std::uint16_t crc = wzDwgCrc16(kSectionCrcSeed, sizeBytes, 4);
        const std::uint8_t* pData = data.asArrayPtr();
        crc = wzDwgCrc16(crc, pData, dataSize);
        const std::uint16_t stored = std::uint16_t(pData[dataSize] | (pData[dataSize + 1] << 8));
        if (crc != stored) throw WzError(eCRCDoesNotMatch);
    }
    // Drops the two CRC bytes, which were read along with the data.
    data.setLogicalLength(dataSize);
    bytes = data;
}

int readDwgR13TemplateMeasurement(WzStreamBuf* pStream, const WzDwgFileSectionsInfo::Locator& locator)
{
    if (locator.m_address == 0 || locator.m_size == 0) return -1;
    return readDwgTemplateMeasurementAt(pStream, locator.m_address, locator.m_size);
}

int readDwgTemplateMeasurementAt(WzStreamBuf* pStream, std::uint64_t address, std::uint64_t size)
{
    if (size == 0) return -1;
    // Size 4 at address 1000 reads the bytes 1002 and 1003.
    const std::uint64_t skip = size > 2 ? size - 2 : 0;
    std::uint8_t value[2];
    readAt(pStream, address + skip, value, 2);
    return value[0] | (value[1] << 8);
}

void loadDwgR13Template(WzStreamBuf* pStream, const WzDwgR13FileHeader& header, WzDbDatabase* pDb)
{
    // The section is read even without a database, so a locator outside the stream still throws.
    const int value =
        readDwgR13TemplateMeasurement(pStream, header.m_sections.m_locators[WzDwgFileSectionsInfo::kTemplate]);
    if (value == 1 && pDb) pDb->setMEASUREMENT(1);
}
