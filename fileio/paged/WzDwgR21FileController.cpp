/*
 * Opens a 2007-layout DWG from the outside in and serves its sections as streams whose pages are
 * decoded on loading. open takes the version from the plain header, then the coded file header
 * gives the place, sizes, CRCs and seeds of the two maps. The page map must come next, because
 * both the section map's own page and every page record in it are looked up there. The controller
 * and its sections share one WzDwgR21FileInfo, whose scratch arrays are reused by each page load
 * under the file's mutex.
 */
#include "fileio/paged/WzDwgR21FileController.h"

#include <algorithm>
#include <cstring>

#include "fileio/paged/WzDwgPagedLimits.h"
#include "fileio/paged/WzDwgPagedPlainHeader.h"
#include "fileio/paged/WzDwgR21Codes.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
// Being noreturn, it lets callers use an iterator or a difference right after the check that
// guards it.
[[noreturn]] void r21NeedsRecovery() { throw WzError(eDwgNeedsRecovery); }

// Directly behind the coded header: 0x80 + 0x400 = 0x480. Page offsets in the page map count from
// here, not from the start of the file.
constexpr std::uint64_t kR21PageAreaStart = 0x480;
constexpr std::uint64_t kR21CodedHeaderSize = 0x400;
constexpr std::uint64_t kR21KeyCheckStart = 0x4211F0F5FFA5216Cull;
constexpr std::uint64_t kR21DescriptorSize = 64;
// Seven 64-bit values, of which readDescriptor uses six; the one at byte 8 is skipped.
constexpr std::uint64_t kR21PageRecordSize = 56;

// 1001 gives 1008, and 1008 stays 1008. Values within 7 of the 64-bit maximum would wrap to 0, so
// sizes are compared with the file size before they get here.
std::uint64_t roundUp8(std::uint64_t v) { return (v + 7) & ~std::uint64_t(7); }
}  // namespace

// The position in the table is also the byte position divided by 8: the header CRC is entry 6,
// hence byte 48 of the record. None of the CRC seed fields appears here, so a version 26 header
// keeps them at 0.
const int kWzDwgR21Version26Order[29] = {
    WzDwgR21FileHeader::kHeaderSize, WzDwgR21FileHeader::kFileSize, -1, -1, -1, -1,
    WzDwgR21FileHeader::kHeaderCrc, WzDwgR21FileHeader::kPageMapId, WzDwgR21FileHeader::kPageMapOffset,
    WzDwgR21FileHeader::kSecondPageMapId, WzDwgR21FileHeader::kSecondPageMapOffset,
    WzDwgR21FileHeader::kSecondHeaderOffset, WzDwgR21FileHeader::kPageMapSizeUncompressed,
    WzDwgR21FileHeader::kPageMapSizeCompressed, WzDwgR21FileHeader::kPageCount,
    WzDwgR21FileHeader::kLargestPageId, -1, -1, WzDwgR21FileHeader::kPageMapCorrectionFactor,
    WzDwgR21FileHeader::kPageMapCrcCompressed, WzDwgR21FileHeader::kPageMapCrcUncompressed,
    WzDwgR21FileHeader::kSectionMapPageId, WzDwgR21FileHeader::kSecondSectionMapId,
    WzDwgR21FileHeader::kSectionMapCrcUncompressed, WzDwgR21FileHeader::kSectionMapSizeUncompressed,
    WzDwgR21FileHeader::kSectionMapCrcCompressed, WzDwgR21FileHeader::kSectionMapSizeCompressed, -1,
    WzDwgR21FileHeader::kSectionMapCorrectionFactor,
};

// These values survive only for version 26, whose order table has no entry for them; version 27
// overwrites all 34 fields.
WzDwgR21FileHeader::WzDwgR21FileHeader()
{
    m_fields[kHeaderSize] = 0x70;
    m_fields[kReserved20] = 0x20;
    m_fields[kReserved40] = 0x40;
    m_fields[kReservedF800] = 0xF800;
    m_fields[kReserved4] = 4;
    m_fields[kReserved1] = 1;
    m_fields[kStreamVersion] = 0x60100;
}

// 29 * 8 = 232 and 34 * 8 = 272.
std::uint64_t wzDwgR21HeaderSize(int version) noexcept { return version == WzDwgVersion::AC701a ? 232 : 272; }

const WzDwgR21PageEntry& WzDwgR21FileInfo::page(std::int64_t id) const
{
    // Tested before the cast, which would turn a negative id into a huge key. A record stored with
    // a negative id is still found, under its positive value.
    if (id < 0) r21NeedsRecovery();
    const auto it = m_pageMap.find(static_cast<std::uint64_t>(id));
    if (it == m_pageMap.end()) r21NeedsRecovery();
    return it->second;
}

// --- section streams ----------------------------------------------------------------

void WzDwgR21PagedStream::loadPage(WzDwgPageRecord& record)
{
    WzDwgR21FileInfo& info = *m_pInfo;
    WzDwgPagedFile& file = *info.m_pFile;
    // Held for the whole load: m_stored, m_decoded and the decompressor are common to all
    // sections, and the controller's destructor clears m_pSecurity under the same mutex.
    std::lock_guard<std::mutex> lock(file.m_mutex);
    const WzDwgR21PageEntry& entry = info.page(record.m_pageId);
    const std::uint64_t cs = record.m_compressedSize;
    const std::uint64_t us = record.m_uncompressedSize;
    const std::uint8_t* pStored;
    if (m_encoding == 4)
    {
        // Each 255-byte block carries 251 data bytes, and the count is taken from the size rounded
        // up to 8. For cs = 1001 that is 1008, so 5 blocks: 1275 bytes read and 1255 decoded.
        // Without the rounding it would be 4 blocks.
        const std::uint64_t blocks = (roundUp8(cs) + 250) / 251;
        if (blocks * 255 > entry.m_size) r21NeedsRecovery();
        info.m_stored.resize(blocks * 255);
        file.readAt(kR21PageAreaStart + entry.m_offset, info.m_stored.data(), blocks * 255);
        info.m_decoded.resize(blocks * 251);
        rsDecodeInterleaved(info.m_decoded.data(), info.m_stored.data(), blocks * 251, blocks, wzDwgRsPageCode());
        pStored = info.m_decoded.data();
    }
    else
    {
        if (cs > entry.m_size) r21NeedsRecovery();
        // With any other encoding the bytes are read as they are. They go into m_decoded too, so
        // the decryption below finds them in the same array in both cases.
        info.m_decoded.resize(cs);
        file.readAt(kR21PageAreaStart + entry.m_offset, info.m_decoded.data(), cs);
        pStored = info.m_decoded.data();
    }
    const std::uint64_t seed = info.m_header[WzDwgR21FileHeader::kCrcSeed];
    // The CRC covers the bytes as stored, so it has to be tested before they are decrypted.
    if (crc64R(pStored, cs, wzDwgSeedA(seed + cs)) != record.m_crc) throw WzError(eCRCDoesNotMatch);
    // Decrypts in place; pStored points to the same array, so the copy or decode below sees the
    // plain bytes.
    if (m_encryption == 1 && info.m_maintenance > 1 && info.m_pSecurity)
        info.m_pSecurity->decryptData(info.m_decoded.data(), cs);

    std::unique_ptr<std::uint8_t[]> buffer = file.allocatePage(us);
    try
    {
        // Equal sizes mark a page that was not compressed.
        if (us == cs)
            std::memcpy(buffer.get(), pStored, cs);
        else
            info.m_decompressor.decode(pStored, cs, buffer.get(), us);
        if (pageChecksum2007(buffer.get(), us, seed) != record.m_checksum) throw WzError(eCRCDoesNotMatch);
    }
    catch (...)
    {
        // Pairs with allocatePage when decoding or the checksum fails, so a bad page does not stay
        // counted as allocated.
        file.releasePage(us);
        throw;
    }
    // The record changes only after both checks have passed; a failed load leaves it as it was.
    record.m_bufferSize = us;
    record.m_pData = std::move(buffer);
}

WzDwgR21FileSection::WzDwgR21FileSection(std::shared_ptr<WzDwgR21FileInfo> pInfo)
{
    // Sharing the info keeps the file and page map alive for a section that outlives the
    // controller.
    m_pInfo = std::move(pInfo);
    m_pPagedFile = m_pInfo->m_pFile;
}

void WzDwgR21FileSection::readDescriptor(const std::uint8_t* pMap, std::uint64_t length, std::uint64_t* pPos)
{
    std::uint64_t pos = *pPos;
    // Needs *pPos <= length, since the difference is unsigned. *pPos itself moves only at the end,
    // so it is unchanged when a check throws.
    if (length - pos < kR21DescriptorSize) r21NeedsRecovery();
    const std::uint8_t* d = pMap + pos;
    const std::uint64_t dataSize = wzLe64(d);
    m_pageSize = wzLe64(d + 8);
    m_encryption = wzLe64(d + 16);
    m_hash = wzLe64(d + 24);
    const std::uint64_t nameLength = wzLe64(d + 32);
    m_reservedValue = wzLe64(d + 40);
    m_encoding = wzLe64(d + 48);
    const std::uint64_t pageCount = wzLe64(d + 56);
    pos += kR21DescriptorSize;
    // Keeps page starts below 2^63, which leaves room for adding a page size to them further down.
    if (dataSize > 0x7FFFFFFFFFFFFFFFull) r21NeedsRecovery();
    m_dataSize = dataSize;
    if (nameLength > length - pos) r21NeedsRecovery();
    m_name = WzString();
    if (nameLength >= 2)
    {
        // The name is little-endian UTF-16 with its length in bytes. The last unit is dropped as
        // the terminator, and the rest is cut at the first zero: 8 bytes holding A, B, C, 0 give
        // "ABC". A length below 2, or a single unit, gives an empty name.
        const std::uint64_t units = nameLength / 2;
        std::u16string wide(static_cast<std::size_t>(units), u'\0');
        for (std::uint64_t i = 0; i < units; ++i)
            wide[i] = static_cast<char16_t>(pMap[pos + 2 * i] | (pMap[pos + 2 * i + 1] << 8));
        wide.pop_back();
        const std::size_t nul = wide.find(u'\0');
        if (nul != std::u16string::npos) wide.resize(nul);
        m_name = WzString(wide.c_str(), static_cast<int>(wide.size()));
    }
    pos += nameLength;
    // Dividing the bytes left avoids the overflow that pageCount * 56 could have, and it bounds
    // the loop below.
    if (pageCount > (length - pos) / kR21PageRecordSize) r21NeedsRecovery();

    m_records.clear();
    // End of the previous page, by its full uncompressed size.
    std::uint64_t running = 0;
    const std::uint64_t fileSize = m_pInfo->m_pFile->fileSize();
    for (std::uint64_t i = 0; i < pageCount; ++i, pos += kR21PageRecordSize)
    {
        const std::uint8_t* r = pMap + pos;
        WzDwgPageRecord rec;
        rec.m_start = wzLe64(r);
        rec.m_pageId = static_cast<std::int64_t>(wzLe64(r + 16));
        rec.m_uncompressedSize = wzLe64(r + 24);
        rec.m_compressedSize = wzLe64(r + 32);
        rec.m_checksum = wzLe64(r + 40);
        rec.m_crc = wzLe64(r + 48);
        // Pages in order, apart, inside the data, of a sane size, and known
        // to the page map.
        if (rec.m_start < running || rec.m_start >= m_dataSize) r21NeedsRecovery();
        if (rec.m_uncompressedSize == 0 || rec.m_uncompressedSize > kWzDwgMaxDataPageSize) r21NeedsRecovery();
        // Also keeps the rounding and block arithmetic in loadPage from wrapping.
        if (rec.m_compressedSize > fileSize) r21NeedsRecovery();
        (void)m_pInfo->page(rec.m_pageId);
        // Bytes between pages become a hole: after a page covering 0 to 0x100, one starting at
        // 0x300 adds a hole at 0x100 of length 0x200.
        if (rec.m_start > running) appendHole(running, rec.m_start - running);
        // The last page may reach past the data. With 0x1200 data bytes, a page of 0x1000 starting
        // at 0x1000 counts for 0x200. running still takes the full size, so no further page can
        // follow a cut one.
        rec.m_length = std::min(rec.m_uncompressedSize, m_dataSize - rec.m_start);
        running = rec.m_start + rec.m_uncompressedSize;
        m_records.push_back(std::move(rec));
    }
    rewind();
    *pPos = pos;
}

// --- controller ---------------------------------------------------------------------

WzDwgR21FileController::WzDwgR21FileController()
    : m_pInfo(std::make_shared<WzDwgR21FileInfo>()), m_pSections(createRuntimeDictionary())
{
    // A plain pointer back to the controller, so that section streams can decrypt; the destructor
    // has to clear it because sections may keep the info alive.
    m_pInfo->m_pSecurity = this;
}

WzDwgR21FileController::~WzDwgR21FileController()
{
    if (m_pInfo->m_pFile)
    {
        // Waits for a page load in progress, which may be decrypting through this object. Without
        // a file there is no mutex to take.
        std::lock_guard<std::mutex> lock(m_pInfo->m_pFile->m_mutex);
        m_pInfo->m_pSecurity = nullptr;
    }
    else
    {
        m_pInfo->m_pSecurity = nullptr;
    }
}

void WzDwgR21FileController::setVersion(int version, int maintenance)
{
    // Must be set before readFileHeader, which picks the record layout, CRC kind and seeds by
    // version. The maintenance release decides in loadPage whether encrypted pages are decrypted.
    m_pInfo->m_version = version;
    m_pInfo->m_maintenance = maintenance;
}

void WzDwgR21FileController::open(WzStreamBuf* pFile)
{
    m_pInfo->m_pFile = std::make_shared<WzDwgPagedFile>(pFile);
    WzDwgPagedPlainHeader plain;
    readDwgPagedPlainHeader(pFile, plain);
    if (!isDwgR21Layout(plain.m_version)) throw WzError(eInvalidInput);
    setVersion(plain.m_version, plain.m_maintenance);
    readFileHeader();
    readPageMap();
    readSectionMap();
}

void WzDwgR21FileController::readFileHeader()
{
    WzDwgR21FileInfo& info = *m_pInfo;
    const bool v27 = info.m_version != WzDwgVersion::AC701a;
    std::vector<std::uint8_t> coded(kR21CodedHeaderSize);
    info.m_pFile->readAt(0x80, coded.data(), coded.size());
    // Three interleaved blocks with 239 data bytes each: 3 * 239 = 717.
    std::uint8_t b[717];
    rsDecodeInterleaved(b, coded.data(), sizeof(b), 3, wzDwgRsHeaderCode());

    // The two versions store the key and its check value in opposite order.
    const std::uint64_t key = wzLe64(b + (v27 ? 8 : 0));
    const std::uint64_t check = wzLe64(b + (v27 ? 0 : 8));
    std::uint8_t pair[16];
    wzPutLe64(pair, key);
    if (v27)
    {
        // The second half of the pair is the key rotated left by its low five bits: key 0x21
        // rotates by 1 to 0x42. A rotation of 0 is handled apart because shifting by 64 is
        // undefined.
        const unsigned r = key & 31;
        wzPutLe64(pair + 8, r ? (key << r) | (key >> (64 - r)) : key);
        if (crc64N(pair, 16, kR21KeyCheckStart) != check) throw WzError(eCRCDoesNotMatch);
    }
    else
    {
        wzPutLe64(pair + 8, key);
        if (crc64R(pair, 16, kR21KeyCheckStart) != check) throw WzError(eCRCDoesNotMatch);
    }

    const std::int64_t E = static_cast<std::int64_t>(wzDwgR21HeaderSize(info.m_version));
    const std::uint64_t dataCrc = wzLe64(b + (v27 ? 0x10 : 0x18));
    const std::int64_t c = static_cast<std::int32_t>(wzLe32(b + (v27 ? 0x18 : 0x10)));
    const std::int64_t d = static_cast<std::int32_t>(wzLe32(b + (v27 ? 0x1C : 0x14)));
    // Two forms are accepted: d = 0 with c as the compressed length, from 0 to E, or c = -E with d
    // = -1 for a record stored uncompressed. Either way length is at most 272, so b + 0x20 +
    // length stays inside b.
    if (c > E || d > 0) throw WzError(eInvalidInput);
    const bool stored = c < 0 || d < 0;
    if (stored && (c != -E || d != -1)) throw WzError(eInvalidInput);
    const std::uint64_t length = stored ? std::uint64_t(E) : std::uint64_t(c);
    // The seed comes from c as read, so a stored record uses the sign-extended negative number,
    // not length.
    const std::uint64_t cu = static_cast<std::uint64_t>(c);
    if (crc64N(b + 0x20, length, v27 ? wzDwgSeedB(cu) : wzDwgSeedA(cu)) != dataCrc) throw WzError(eCRCDoesNotMatch);

    // Zeroed, so a stream that decodes to fewer than E bytes leaves zeros in the remaining fields.
    std::uint8_t rec[272] = {};
    if (stored)
        std::memcpy(rec, b + 0x20, std::size_t(E));
    else
        info.m_decompressor.decode(b + 0x20, length, rec, std::uint64_t(E));

    WzDwgR21FileHeader h;
    std::uint64_t headerCrc;
    if (v27)
    {
        for (int i = 0; i < WzDwgR21FileHeader::kFieldCount; ++i) h.m_fields[i] = wzLe64(rec + 8 * i);
        headerCrc = h[WzDwgR21FileHeader::kHeaderCrc];
        // The header CRC is computed with its own field as zero, so the field is saved first and
        // then cleared: field 33 at byte 264 here, entry 6 at byte 48 for version 26.
        wzPutLe64(rec + 264, 0);
    }
    else
    {
        for (int i = 0; i < 29; ++i)
            if (kWzDwgR21Version26Order[i] >= 0) h.m_fields[kWzDwgR21Version26Order[i]] = wzLe64(rec + 8 * i);
        headerCrc = h[WzDwgR21FileHeader::kHeaderCrc];
        wzPutLe64(rec + 48, 0);
    }
    const std::uint64_t eu = std::uint64_t(E);
    if (crc64N(rec, eu, v27 ? wzDwgSeedB(eu) : wzDwgSeedA(eu)) != headerCrc) throw WzError(eCRCDoesNotMatch);
    // Version 26 takes the else branch, its CRC seed being 0, and so reads both maps with seed 0.
    if (h[WzDwgR21FileHeader::kCrcSeed] != 0)
    {
        h[WzDwgR21FileHeader::kPageMapCrcSeed] = gatherSeedBits(h[WzDwgR21FileHeader::kPageMapCrcSeed]);
        h[WzDwgR21FileHeader::kSectionMapCrcSeed] = gatherSeedBits(h[WzDwgR21FileHeader::kSectionMapCrcSeed]);
    }
    else
    {
        h[WzDwgR21FileHeader::kPageMapCrcSeed] = 0;
        h[WzDwgR21FileHeader::kSectionMapCrcSeed] = 0;
    }
    // Stored only now, so a header that fails a check does not replace the previous one.
    info.m_header = h;
}

void WzDwgR21FileController::loadSystemPage(std::uint64_t pageOffset, std::uint64_t cs, std::uint64_t us,
                                            std::uint64_t crcCompressed, std::uint64_t crcUncompressed,
                                            std::uint64_t factor, std::uint64_t seed)
{
    WzDwgR21FileInfo& info = *m_pInfo;
    WzDwgPagedFile& file = *info.m_pFile;
    std::lock_guard<std::mutex> lock(file.m_mutex);
    const std::uint64_t fileSize = file.fileSize();
    if (us > kWzDwgMaxSystemPageSize || cs > fileSize || factor == 0) r21NeedsRecovery();
    // Compared by subtraction, so a huge pageOffset cannot wrap around; left below then cannot go
    // negative.
    if (pageOffset > fileSize || kR21PageAreaStart > fileSize - pageOffset) r21NeedsRecovery();
    const std::uint64_t left = fileSize - kR21PageAreaStart - pageOffset;
    // The m coded blocks must lie within the file, the correction factor too.
    const std::uint64_t rounded = roundUp8(cs);
    // Tests rounded * factor <= left without forming a product that could overflow; an empty page
    // skips the division.
    if (rounded != 0 && factor > left / rounded) r21NeedsRecovery();
    const std::uint64_t D = rounded * factor;
    // For cs = 100 and factor = 3, D is 104 * 3 = 312, which takes 2 blocks, or 510 stored bytes.
    // Only the first cs decoded bytes are used afterwards.
    const std::uint64_t blocks = (D + 238) / 239;
    if (blocks > left / 255) r21NeedsRecovery();
    info.m_stored.resize(blocks * 255);
    file.readAt(kR21PageAreaStart + pageOffset, info.m_stored.data(), blocks * 255);
    info.m_decoded.resize(D);
    rsDecodeInterleaved(info.m_decoded.data(), info.m_stored.data(), D, blocks, wzDwgRsHeaderCode());
    if (crc64R(info.m_decoded.data(), cs, wzDwgSeedA(seed + cs)) != crcCompressed) throw WzError(eCRCDoesNotMatch);
    // Zero-filled first, so a short decode leaves zeros, which the CRC over all us bytes then
    // covers. Each call replaces the previous map, so callers must finish with one before loading
    // the next.
    m_systemPage.assign(us, 0);
    if (cs == us)
        std::memcpy(m_systemPage.data(), info.m_decoded.data(), cs);
    else
        info.m_decompressor.decode(info.m_decoded.data(), cs, m_systemPage.data(), us);
    if (crc64R(m_systemPage.data(), us, wzDwgSeedA(seed + us)) != crcUncompressed) throw WzError(eCRCDoesNotMatch);
}

WzFlatMemStreamPtr WzDwgR21FileController::readSystemPage(std::uint64_t pageOffset, std::uint64_t cs,
                                                          std::uint64_t us, std::uint64_t crcCompressed,
                                                          std::uint64_t crcUncompressed, std::uint64_t factor,
                                                          std::uint64_t seed)
{
    loadSystemPage(pageOffset, cs, us, crcCompressed, crcUncompressed, factor, seed);
    return newFlatMemStream(m_systemPage.data(), m_systemPage.size());
}

void WzDwgR21FileController::readPageMap()
{
    WzDwgR21FileInfo& info = *m_pInfo;
    const WzDwgR21FileHeader& h = info.m_header;
    using F = WzDwgR21FileHeader;
    loadSystemPage(h[F::kPageMapOffset], h[F::kPageMapSizeCompressed], h[F::kPageMapSizeUncompressed],
                   h[F::kPageMapCrcCompressed], h[F::kPageMapCrcUncompressed], h[F::kPageMapCorrectionFactor],
                   h[F::kPageMapCrcSeed]);
    const std::uint64_t largest = h[F::kLargestPageId];
    // Gives 0 instead of wrapping for a file shorter than the page area's start.
    const std::uint64_t area = info.m_pFile->fileSize() - std::min<std::uint64_t>(info.m_pFile->fileSize(), kR21PageAreaStart);
    info.m_pageMap.clear();
    // Records hold no offsets: a page starts where the sizes before it end. Sizes 0x400 and 0x800
    // put the third page at 0xC00, file position 0x1080, so changing the order or skipping a
    // record would misplace all later pages.
    std::uint64_t offset = 0;
    const std::uint8_t* p = m_systemPage.data();
    for (std::uint64_t pos = 0; m_systemPage.size() - pos >= 16; pos += 16)
    {
        const std::int64_t size = static_cast<std::int64_t>(wzLe64(p + pos));
        const std::int64_t id = static_cast<std::int64_t>(wzLe64(p + pos + 8));
        // Negated as unsigned, because the smallest 64-bit integer has no positive signed
        // counterpart.
        const std::uint64_t absId = id < 0 ? std::uint64_t(0) - std::uint64_t(id) : std::uint64_t(id);
        if (absId > largest || size <= 0) r21NeedsRecovery();
        // The page starts inside the file (its end is checked on reading).
        if (offset >= area && id > 0) r21NeedsRecovery();
        // When an id comes twice, the later record wins. Records with a negative id are kept and
        // still advance the offset.
        info.m_pageMap[absId] = WzDwgR21PageEntry{id, offset, std::uint64_t(size)};
        if (std::uint64_t(size) > ~std::uint64_t(0) - offset) r21NeedsRecovery();
        offset += std::uint64_t(size);
    }
}

void WzDwgR21FileController::readSectionMap()
{
    WzDwgR21FileInfo& info = *m_pInfo;
    const WzDwgR21FileHeader& h = info.m_header;
    using F = WzDwgR21FileHeader;
    const std::uint64_t id = h[F::kSectionMapPageId];
    // Compared while still unsigned; page() then refuses an id that is in range but has no record.
    if (id > h[F::kLargestPageId]) throw WzError_InvalidIndex();
    const WzDwgR21PageEntry& entry = info.page(static_cast<std::int64_t>(id));
    loadSystemPage(entry.m_offset, h[F::kSectionMapSizeCompressed], h[F::kSectionMapSizeUncompressed],
                   h[F::kSectionMapCrcCompressed], h[F::kSectionMapCrcUncompressed],
                   h[F::kSectionMapCorrectionFactor], h[F::kSectionMapCrcSeed]);
    m_all.clear();
    std::uint64_t pos = 0;
    // Fewer than 64 bytes at the end are ignored, not treated as an error.
    while (m_systemPage.size() - pos >= kR21DescriptorSize)
    {
        WzDwgR21FileSectionPtr pSection = WzRxObjectImpl<WzDwgR21FileSection>::createObject(m_pInfo);
        pSection->readDescriptor(m_systemPage.data(), m_systemPage.size(), &pos);
        // A section without a name is reachable only through allSections().
        if (!pSection->name().isEmpty()) m_pSections->putAt(pSection->name(), pSection.get());
        m_all.push_back(pSection);
    }
}

WzDwgR21FileSectionPtr WzDwgR21FileController::section(const WzString& name) const
{
    WzRxObjectPtr p = m_pSections->getAt(name);
    // The unchecked cast relies on the dictionary holding nothing but WzDwgR21FileSection objects.
    // sections() hands out the same dictionary, so its users must not put other classes in it.
    return WzDwgR21FileSectionPtr(static_cast<WzDwgR21FileSection*>(p.get()));
}
