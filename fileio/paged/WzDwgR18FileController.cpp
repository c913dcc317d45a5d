/*
 * Opens a file in a fixed order: the descrambled header block gives the page map's address and the
 * section map's page number, the page map turns page numbers into file addresses, and the section
 * map yields one stream per descriptor. Section data is read later, when a stream first needs a
 * page, through loadPage. The controller and its streams share one WzDwgR18FileInfo, whose decoder
 * and scratch array are used under the file's mutex. That mutex is not recursive, so code holding
 * it must not call loadPage, readRawPage or loadSystemPage, which lock it themselves.
 */
#include "fileio/paged/WzDwgR18FileController.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "database/filing/WzStreamWithCrc.h"
#include "fileio/paged/WzDwgPagedLimits.h"
#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS(WzDwgR18PagedStream, WzStreamBuf)

namespace
{
[[noreturn]] void needsRecovery() { throw WzError(eDwgNeedsRecovery); }

constexpr std::uint64_t kR18PageAreaStart = 0x100;
constexpr std::uint64_t kR18HeaderBlockSize = 0x6C;
constexpr std::uint64_t kR18DescriptorSize = 0x60;
constexpr std::uint64_t kR18PageRecordSize = 16;
constexpr std::uint64_t kR18DataHeaderSize = 32;
constexpr std::uint64_t kR18SystemHeaderSize = 20;
}  // namespace

std::array<std::uint8_t, 256> wzDwgR18ScrambleSequence() noexcept
{
    std::array<std::uint8_t, 256> s{};
    std::uint32_t x = 1;
    for (auto& b : s)
    {
        // Each byte is bits 16 to 23 of the state, which wraps modulo 2^32. From x = 1 the first
        // state is 2745024, which gives 0x29.
        x = x * 214013u + 2531011u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return s;
}

std::uint32_t wzDwgPageChecksum(std::uint32_t seed, const std::uint8_t* pData, std::uint64_t length) noexcept
{
    uLong v = seed;
    // Long data goes in pieces that fit zlib's length type; the running value makes the result
    // equal to one call. An empty range returns the seed without calling adler32, which would
    // return 1 for a null pointer. Bytes 1 and 2 from seed 0 give 0x00040003.
    while (length)
    {
        const uInt n = static_cast<uInt>(std::min<std::uint64_t>(length, 0x40000000u));
        v = adler32(v, pData, n);
        pData += n;
        length -= n;
    }
    return static_cast<std::uint32_t>(v);
}

// --- shared file info ---------------------------------------------------------------

const IncSaveNamespace::PagesMapEntry& WzDwgR18FileInfo::page(std::int32_t number) const
{
    const auto it = m_pageByNumber.find(number);
    if (it == m_pageByNumber.end()) needsRecovery();
    // The reference points into m_pages, so it is valid until readPageMap rebuilds that list.
    return m_pages[it->second];
}

void WzDwgR18FileInfo::readDataPageHeader(const IncSaveNamespace::PagesMapEntry& entry, std::uint32_t words[8])
{
    std::uint8_t raw[kR18DataHeaderSize];
    m_pFile->readAt(static_cast<std::uint64_t>(entry.m_address), raw, sizeof(raw));
    // The mask depends on the page's address, so a header moved elsewhere no longer unmasks to the
    // page type. For a page at 0x100 the mask is 0x4164526B.
    const std::uint32_t mask = kWzDwgR18PageMask ^ static_cast<std::uint32_t>(entry.m_address);
    for (int i = 0; i < 8; ++i) words[i] = wzLe32(raw + 4 * i) ^ mask;
    if (words[0] != kWzDwgR18DataPageType) needsRecovery();
}

// --- section streams ----------------------------------------------------------------

void WzDwgR18PagedStream::loadPage(WzDwgPageRecord& record)
{
    WzDwgR18FileInfo& info = *m_pInfo;
    std::lock_guard<std::mutex> lock(info.m_pFile->m_mutex);
    const IncSaveNamespace::PagesMapEntry& entry = info.page(static_cast<std::int32_t>(record.m_pageId));
    std::uint32_t w[8];
    info.readDataPageHeader(entry, w);
    // The header's data size must be the map's and fit the page's record.
    const std::uint64_t dataSize = w[2];
    if (entry.m_size < kR18DataHeaderSize || dataSize != record.m_compressedSize ||
        dataSize > entry.m_size - kR18DataHeaderSize)
        needsRecovery();
    std::vector<std::uint8_t>& data = info.m_scratch;
    data.resize(dataSize);
    info.m_pFile->readAt(static_cast<std::uint64_t>(entry.m_address) + kR18DataHeaderSize, data.data(), dataSize);

    std::uint32_t d = wzDwgPageChecksum(0, data.data(), dataSize);
    std::uint8_t header[kR18DataHeaderSize];
    for (int i = 0; i < 8; ++i) wzPutLe32(header + 4 * i, i == 6 ? 0u : w[i]);
    // Word 6 covers the stored data and then the header with word 6 itself set to zero, which is
    // why d is the seed. It must be tested before decryption changes the stored bytes.
    if (wzDwgPageChecksum(d, header, sizeof(header)) != w[6]) needsRecovery();
    // Word 7 is compared with the checksum of the decrypted data, so d is computed again after
    // decryptData succeeds. Otherwise the checksum of the stored bytes is compared.
    if (m_encryption == 1 && info.m_pSecurity && info.m_pSecurity->decryptData(data.data(), dataSize))
        d = wzDwgPageChecksum(0, data.data(), dataSize);
    if (d != w[7]) needsRecovery();

    // The buffer is attached only once it holds the page.
    std::unique_ptr<std::uint8_t[]> buffer = info.m_pFile->allocatePage(m_pageSize);
    try
    {
        if (m_compression == 2)
        {
            info.m_lz77.decode(data.data(), dataSize, buffer.get(), m_pageSize);
        }
        else
        {
            // A page of another compression type is copied as stored. The buffer came zero-filled,
            // so a page shorter than m_pageSize ends in zeros.
            if (dataSize > m_pageSize) needsRecovery();
            std::memcpy(buffer.get(), data.data(), dataSize);
        }
    }
    catch (...)
    {
        // Unwinding frees the memory but knows nothing of the budget, so the charge is given back
        // here.
        info.m_pFile->releasePage(m_pageSize);
        throw;
    }
    record.m_bufferSize = m_pageSize;
    record.m_pData = std::move(buffer);
}

void WzDwgR18PagedStream::readRawPage(std::int32_t pageNumber, std::vector<std::uint8_t>& bytes)
{
    WzDwgR18FileInfo& info = *m_pInfo;
    std::lock_guard<std::mutex> lock(info.m_pFile->m_mutex);
    const IncSaveNamespace::PagesMapEntry& entry = info.page(pageNumber);
    std::uint32_t w[8];
    info.readDataPageHeader(entry, w);
    if (entry.m_size < kR18DataHeaderSize || w[2] > entry.m_size - kR18DataHeaderSize) needsRecovery();
    bytes.resize(w[2]);
    info.m_pFile->readAt(static_cast<std::uint64_t>(entry.m_address) + kR18DataHeaderSize, bytes.data(), w[2]);
}

std::uint32_t WzDwgR18PagedStream::readRawPages(std::vector<std::vector<std::uint8_t>>& pages)
{
    // One entry per record, holes included, keeps the indexes equal to those of pageRecords(),
    // which feedSignedPages relies on.
    pages.assign(m_records.size(), {});
    std::uint32_t listed = 0;
    for (std::size_t i = 0; i < m_records.size(); ++i)
    {
        if (m_records[i].m_bHole) continue;
        readRawPage(static_cast<std::int32_t>(m_records[i].m_pageId), pages[i]);
        ++listed;
    }
    return listed;
}

WzDwgR18FileSection::WzDwgR18FileSection(std::shared_ptr<WzDwgR18FileInfo> pInfo)
{
    m_pInfo = std::move(pInfo);
    m_pPagedFile = m_pInfo->m_pFile;
}

void WzDwgR18FileSection::readDescriptor(const std::uint8_t* pMap, std::uint64_t length, std::uint64_t* pPos)
{
    std::uint64_t pos = *pPos;
    // The caller must pass *pPos no greater than length, or this subtraction wraps.
    if (length - pos < kR18DescriptorSize) needsRecovery();
    const std::uint8_t* d = pMap + pos;
    const std::int64_t dataSize = static_cast<std::int64_t>(wzLe64(d));
    const std::uint32_t pageCount = wzLe32(d + 8);
    m_pageSize = wzLe32(d + 12);
    m_reserved = static_cast<std::int32_t>(wzLe32(d + 16));
    m_compression = static_cast<std::int32_t>(wzLe32(d + 20));
    m_sectionId = static_cast<std::int32_t>(wzLe32(d + 24));
    m_encryption = static_cast<std::int32_t>(wzLe32(d + 28));
    const char* name = reinterpret_cast<const char*>(d + 32);
    const std::size_t nameLength = strnlen(name, 64);
    std::u16string wide(name, name + nameLength);
    // Widening may have sign-extended the characters. Keeping the low byte makes 0xE9 U+00E9
    // instead of U+FFE9.
    for (char16_t& c : wide) c = static_cast<char16_t>(static_cast<std::uint8_t>(c));
    m_name = WzString(wide.c_str(), static_cast<int>(wide.size()));
    pos += kR18DescriptorSize;

    if (dataSize < 0) needsRecovery();
    m_dataSize = static_cast<std::uint64_t>(dataSize);
    // Bounds the loop by the bytes at hand: 100 bytes left allow at most 6 records.
    if (pageCount > (length - pos) / kR18PageRecordSize) needsRecovery();
    if (pageCount > 0 && (m_pageSize == 0 || m_pageSize > kWzDwgMaxDataPageSize)) needsRecovery();

    m_records.clear();
    std::uint64_t running = 0;
    for (std::uint32_t i = 0; i < pageCount; ++i, pos += kR18PageRecordSize)
    {
        const std::uint8_t* r = pMap + pos;
        const std::int32_t number = static_cast<std::int32_t>(wzLe32(r));
        const std::uint32_t compressed = wzLe32(r + 4);
        const std::int64_t start = static_cast<std::int64_t>(wzLe64(r + 8));
        // Pages in order, apart, inside the data, and known to the page map.
        if (start < 0 || std::uint64_t(start) < running || std::uint64_t(start) >= m_dataSize) needsRecovery();
        (void)m_pInfo->page(number);
        const std::uint64_t s = static_cast<std::uint64_t>(start);
        if (s > running) appendHole(running, s - running);
        WzDwgPageRecord rec;
        rec.m_start = s;
        // The last page is cut to the data size. With m_pageSize 0x7400 and m_dataSize 0x8000,
        // pages at 0 and 0x7400 serve 0x7400 and 0xC00 bytes.
        rec.m_length = std::min<std::uint64_t>(m_pageSize, m_dataSize - s);
        rec.m_pageId = number;
        rec.m_compressedSize = compressed;
        m_records.push_back(std::move(rec));
        // Advancing by the full page size makes the order check above refuse overlapping pages. In
        // the same example running ends at 0xE800, past the data, so no hole follows.
        running = s + m_pageSize;
    }
    // With the holes put before pages, this makes the records cover 0 to m_dataSize without a
    // break, as recordAt needs.
    if (running < m_dataSize) appendHole(running, m_dataSize - running);
    rewind();
    *pPos = pos;
}

// --- controller ---------------------------------------------------------------------

WzDwgR18FileController::WzDwgR18FileController()
    : m_pInfo(std::make_shared<WzDwgR18FileInfo>()), m_pSections(createRuntimeDictionary())
{
    m_pInfo->m_scramble = wzDwgR18ScrambleSequence();
    // Section streams can keep the shared info alive after this object is gone, so the destructor
    // has to clear this plain pointer.
    m_pInfo->m_pSecurity = this;
}

WzDwgR18FileController::~WzDwgR18FileController()
{
    if (m_pInfo->m_pFile)
    {
        // The lock waits for any loadPage that may be using the decryptor. Streams still held
        // elsewhere can go on loading pages afterwards, but skip decryption.
        std::lock_guard<std::mutex> lock(m_pInfo->m_pFile->m_mutex);
        m_pInfo->m_pSecurity = nullptr;
    }
    else
    {
        m_pInfo->m_pSecurity = nullptr;
    }
}

void WzDwgR18FileController::open(WzStreamBuf* pFile)
{
    // Set first, because the reads below and the section constructor take the file from m_pInfo.
    m_pInfo->m_pFile = std::make_shared<WzDwgPagedFile>(pFile);
    std::uint8_t block[kR18HeaderBlockSize];
    m_pInfo->m_pFile->readAt(0x80, block, sizeof(block));
    readFileHeader(block);
    readPageMap();
    readSectionMap();
}

void WzDwgR18FileController::readFileHeader(std::uint8_t* pBlock)
{
    for (std::size_t i = 0; i < kR18HeaderBlockSize; ++i) pBlock[i] ^= m_pInfo->m_scramble[i];
    const std::uint32_t stored = wzLe32(pBlock + 0x68);
    // The CRC is taken with its own field as zero, so the stored value is saved and the field
    // cleared before the bytes pass through the CRC stream.
    wzPutLe32(pBlock + 0x68, 0);
    WzFlatMemStreamPtr pMem = newFlatMemStream(pBlock, kR18HeaderBlockSize);
    WzStreamWithCrc32Ptr pCrc = newCrc32Stream(pMem.get());
    std::uint8_t b[kR18HeaderBlockSize];
    pCrc->readBytes(b, sizeof(b));
    if (std::memcmp(b, "AcFssFcAJMB", 12) != 0) needsRecovery();
    WzDwgR18FileHeader& h = m_pInfo->m_header;
    auto i32 = [&](std::size_t at) { return static_cast<std::int32_t>(wzLe32(b + at)); };
    auto i64 = [&](std::size_t at) { return static_cast<std::int64_t>(wzLe64(b + at)); };
    h.m_rootGap = i32(0x18);
    h.m_leftGap = i32(0x1C);
    h.m_rightGap = i32(0x20);
    h.m_reserved = i32(0x24);
    h.m_lastPageNumber = i32(0x28);
    h.m_lastPageEndAddress = i64(0x2C);
    h.m_secondHeaderAddress = i64(0x34);
    h.m_gapCount = i32(0x3C);
    h.m_pageCount = i32(0x40);
    h.m_pageMapPageNumber = i32(0x50);
    const std::uint64_t mapOffset = wzLe64(b + 0x54);
    // An offset too large for a signed address becomes -1, which readPageMap refuses. Offset
    // 0x1000 becomes address 0x1100.
    h.m_pageMapAddress = mapOffset > 0x7FFFFFFFFFFFFFFFull - kR18PageAreaStart
                             ? -1
                             : static_cast<std::int64_t>(mapOffset + kR18PageAreaStart);
    h.m_sectionMapPageNumber = i32(0x5C);
    h.m_pageArraySize = i32(0x60);
    h.m_gapArraySize = i32(0x64);
    h.m_crc = stored;
    if (~pCrc->crc() != stored) throw WzError(eCRCDoesNotMatch);
}

void WzDwgR18FileController::loadSystemPage(std::uint32_t pageType, std::uint64_t address)
{
    WzDwgR18FileInfo& info = *m_pInfo;
    WzDwgPagedFile& file = *info.m_pFile;
    std::lock_guard<std::mutex> lock(file.m_mutex);
    std::uint8_t header[kR18SystemHeaderSize];
    file.readAt(address, header, sizeof(header));
    if (wzLe32(header) != pageType) needsRecovery();
    const std::uint32_t decompressed = wzLe32(header + 4);
    const std::uint32_t compressed = wzLe32(header + 8);
    const std::uint32_t checksum = wzLe32(header + 16);
    if (decompressed > kWzDwgMaxSystemPageSize) needsRecovery();
    // The readAt above has shown that the 20 header bytes lie inside the file, so this subtraction
    // cannot wrap.
    if (compressed > file.fileSize() - address - kR18SystemHeaderSize) needsRecovery();
    wzPutLe32(header + 16, 0);
    // The order is the reverse of data pages: the header, with its checksum field zeroed, comes
    // first and seeds the checksum of the compressed data.
    const std::uint32_t h = wzDwgPageChecksum(0, header, sizeof(header));
    std::vector<std::uint8_t>& data = info.m_scratch;
    data.resize(compressed);
    file.readAt(address + kR18SystemHeaderSize, data.data(), compressed);
    if (wzDwgPageChecksum(h, data.data(), compressed) != checksum) needsRecovery();
    decodeToArray(info.m_lz77, data, m_systemPage, decompressed);
}

WzFlatMemStreamPtr WzDwgR18FileController::readSystemPage(std::uint32_t pageType, std::uint64_t address)
{
    loadSystemPage(pageType, address);
    return newFlatMemStream(m_systemPage.data(), m_systemPage.size());
}

void WzDwgR18FileController::readPageMap()
{
    WzDwgR18FileInfo& info = *m_pInfo;
    const WzDwgR18FileHeader& h = info.m_header;
    if (h.m_pageMapAddress < 0) needsRecovery();
    loadSystemPage(kWzDwgR18PageMapType, static_cast<std::uint64_t>(h.m_pageMapAddress));
    const std::uint8_t* p = m_systemPage.data();
    const std::uint64_t n = m_systemPage.size();
    const std::uint64_t fileSize = info.m_pFile->fileSize();
    info.m_pages.clear();
    info.m_pageByNumber.clear();
    // The map stores sizes but no addresses, so each address is the sum of the sizes before it,
    // gaps included. A page of 0x100, a gap of 0x80 and another page get 0x100, 0x200 and 0x280.
    std::uint64_t address = kR18PageAreaStart;
    const IncSaveNamespace::PagesMapEntry* pLast = nullptr;
    std::size_t lastIndex = 0;
    bool haveLast = false;
    for (std::uint64_t pos = 0; n - pos >= 8;)
    {
        IncSaveNamespace::PagesMapEntry e;
        e.m_pageNumber = static_cast<std::int32_t>(wzLe32(p + pos));
        const std::int32_t size = static_cast<std::int32_t>(wzLe32(p + pos + 4));
        pos += 8;
        if (size <= 0) needsRecovery();
        e.m_size = static_cast<std::uint32_t>(size);
        e.m_address = static_cast<std::int64_t>(address);
        if (e.isGap())
        {
            // A gap record carries 16 more bytes. They are skipped so that the next record is read
            // from its own start.
            if (n - pos < 16) needsRecovery();
            pos += 16;
        }
        else
        {
            if (e.m_pageNumber > h.m_pageArraySize) needsRecovery();
            // The page starts inside the file; real files end before the
            // padding of their last page, so its end is checked on reading.
            if (address >= fileSize) needsRecovery();
            // If a page number occurs twice, page() finds the later record.
            info.m_pageByNumber[e.m_pageNumber] = info.m_pages.size();
            lastIndex = info.m_pages.size();
            haveLast = true;
        }
        info.m_pages.push_back(e);
        address += e.m_size;
    }
    // Looked up by index after the loop, because push_back can move the vector's elements.
    if (haveLast) pLast = &info.m_pages[lastIndex];
    // Gaps after the last page do not count. A last page at 0x280 of size 0x100 ends at 0x380, so
    // the header must state 0x280.
    if (!pLast || pLast->m_pageNumber != h.m_lastPageNumber ||
        pLast->m_address + std::int64_t(pLast->m_size) - std::int64_t(kR18PageAreaStart) != h.m_lastPageEndAddress)
        needsRecovery();
}

void WzDwgR18FileController::readSectionMap()
{
    WzDwgR18FileInfo& info = *m_pInfo;
    const IncSaveNamespace::PagesMapEntry& entry = info.page(info.m_header.m_sectionMapPageNumber);
    loadSystemPage(kWzDwgR18SectionMapType, static_cast<std::uint64_t>(entry.m_address));
    const std::uint8_t* p = m_systemPage.data();
    const std::uint64_t n = m_systemPage.size();
    if (n < 20) needsRecovery();
    const std::uint32_t count = wzLe32(p);
    std::uint64_t pos = 20;
    // A map of 212 bytes has room for (212 - 20) / 96 = 2 descriptors. Their page records need
    // further room, which readDescriptor checks.
    if (count > (n - pos) / kR18DescriptorSize) needsRecovery();
    m_all.clear();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        WzDwgR18FileSectionPtr pSection = WzRxObjectImpl<WzDwgR18FileSection>::createObject(m_pInfo);
        pSection->readDescriptor(p, n, &pos);
        if (!pSection->name().isEmpty()) m_pSections->putAt(pSection->name(), pSection.get());
        m_all.push_back(pSection);
    }
}

WzDwgR18FileSectionPtr WzDwgR18FileController::section(const WzString& name) const
{
    WzRxObjectPtr p = m_pSections->getAt(name);
    // The cast relies on the dictionary holding WzDwgR18FileSection objects, as readSectionMap
    // enters them. Putting another type in through sections() would break it, and feedSignedPages
    // too.
    return WzDwgR18FileSectionPtr(static_cast<WzDwgR18FileSection*>(p.get()));
}

void WzDwgR18FileController::feedSignedPages(std::int32_t signatureSectionId)
{
    std::vector<std::vector<std::uint8_t>> pages;
    // The iteration order decides the order in which sections reach feedSignature, so another
    // order would feed a different byte sequence.
    WzRxDictionaryIteratorPtr it = m_pSections->newIterator(kDictBySlot);
    for (; it && !it->done(); it->next())
    {
        WzRxObjectPtr p = it->object();
        auto* pSection = static_cast<WzDwgR18FileSection*>(p.get());
        if (pSection->sectionId() == 0 || pSection->sectionId() == signatureSectionId) continue;
        // Every listed page in order (holes have no entry to feed).
        pSection->readRawPages(pages);
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (!pSection->pageRecords()[i].m_bHole) feedSignature(pages[i].data(), pages[i].size());
    }
}
