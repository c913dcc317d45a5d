#pragma once
// Paged sections of 2004-layout DWG files (version codes 24, 25, 29, 31, 33):
// the scrambled header block at 0x80, the page map, the section map, and the
// named sections as ordinary streams over their checked, decoded pages.
//
// Every size, offset and count from the file is checked against the file and
// the caps of WzDwgPagedLimits.h before anything is allocated. Errors: 169
// (".dwg file needs recovery") for structure, 81 for the header block's CRC,
// 5 for a bad compressed stream, 46 for reads past a section's end.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "fileio/WzDwgFileSecurity.h"
#include "fileio/paged/WzDwgPagedStream.h"
#include "fileio/paged/WzDwgR18Lz77.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzString.h"

// The descrambled header block.
struct WzDwgR18FileHeader
{
    std::int32_t m_rootGap = 0;
    std::int32_t m_leftGap = 0;
    std::int32_t m_rightGap = 0;
    std::int32_t m_reserved = 0;
    std::int32_t m_lastPageNumber = 0;
    std::int64_t m_lastPageEndAddress = 0;
    std::int64_t m_secondHeaderAddress = 0;
    std::int32_t m_gapCount = 0;
    std::int32_t m_pageCount = 0;
    std::int32_t m_pageMapPageNumber = 0;
    std::int64_t m_pageMapAddress = 0;  // file offset (0x100 added)
    std::int32_t m_sectionMapPageNumber = 0;
    std::int32_t m_pageArraySize = 0;   // largest valid page number
    std::int32_t m_gapArraySize = 0;
    std::uint32_t m_crc = 0;
};

namespace IncSaveNamespace
{
// One page-map record: a page, or a gap (negative number, a free run).
// Reading keeps no gaps tree; only a writer would need one.
struct PagesMapEntry
{
    std::int32_t m_pageNumber = 0;
    std::uint32_t m_size = 0;
    std::int64_t m_address = 0;
    bool isGap() const noexcept { return m_pageNumber < 0; }
};
}  // namespace IncSaveNamespace

class WzDwgR18FileSection;

// What the controller and every section stream share.
class WzDwgR18FileInfo
{
public:
    WzDwgR18FileHeader m_header;
    std::array<std::uint8_t, 256> m_scramble{};
    std::vector<IncSaveNamespace::PagesMapEntry> m_pages;  // file order
    std::map<std::int32_t, std::size_t> m_pageByNumber;   // pages only
    std::shared_ptr<WzDwgPagedFile> m_pFile;
    // The decryptor; cleared when the controller goes.
    WzDwgFileSecurity* m_pSecurity = nullptr;
    // Decoder and scratch arrays, used under m_pFile->m_mutex.
    WzDwgR18Lz77 m_lz77;
    std::vector<std::uint8_t> m_scratch;

    // The page-map record of a page number; 169 when there is none.
    const IncSaveNamespace::PagesMapEntry& page(std::int32_t number) const;
    // Reads, unmasks and checks the type of a data page's 32-byte header at
    // the page's address; words[] get the header's eight words.
    void readDataPageHeader(const IncSaveNamespace::PagesMapEntry& entry, std::uint32_t words[8]);
};

// The 256-byte scramble sequence of the header block and page padding.
std::array<std::uint8_t, 256> wzDwgR18ScrambleSequence() noexcept;
// The page checksum: zlib's adler32 recurrence continued from seed (a fresh
// checksum starts from 0, not 1).
std::uint32_t wzDwgPageChecksum(std::uint32_t seed, const std::uint8_t* pData, std::uint64_t length) noexcept;

// One section as a stream of its decoded bytes. Registered as
// "WzDwgR18PagedStream" with parent WzStreamBuf.
class WzDwgR18PagedStream : public WzDwgPagedStreamBase
{
    WZ_RX_DECLARE_MEMBERS(WzDwgR18PagedStream)

    std::uint32_t pageSize() const noexcept { return m_pageSize; }
    std::int32_t compressionType() const noexcept { return m_compression; }
    std::int32_t sectionId() const noexcept { return m_sectionId; }
    std::int32_t encryption() const noexcept { return m_encryption; }
    std::int32_t reserved() const noexcept { return m_reserved; }

    // The stored bytes of a listed page (still compressed and, when so
    // flagged, encrypted), its header type checked (169), checksums not.
    void readRawPage(std::int32_t pageNumber, std::vector<std::uint8_t>& bytes);
    // Entry i gets the raw bytes of record i for every listed page (holes
    // stay empty); returns the number of listed pages.
    std::uint32_t readRawPages(std::vector<std::vector<std::uint8_t>>& pages);

protected:
    WzDwgR18PagedStream() = default;
    void loadPage(WzDwgPageRecord& record) override;

    std::uint32_t m_pageSize = 0;
    std::int32_t m_reserved = 1;
    std::int32_t m_compression = 0;
    std::int32_t m_sectionId = 0;
    std::int32_t m_encryption = 0;
    std::shared_ptr<WzDwgR18FileInfo> m_pInfo;
};

class WzDwgR18FileSection : public WzDwgR18PagedStream
{
public:
    explicit WzDwgR18FileSection(std::shared_ptr<WzDwgR18FileInfo> pInfo);

    const WzString& name() const noexcept { return m_name; }
    // Reads one descriptor with its page records from the section map (the
    // bytes [*pPos, length) of pMap), checking them; *pPos moves past it.
    void readDescriptor(const std::uint8_t* pMap, std::uint64_t length, std::uint64_t* pPos);

private:
    WzString m_name;
};

using WzDwgR18FileSectionPtr = WzSmartPtr<WzDwgR18FileSection>;

class WzDwgR18FileController : public WzDwgFileSecurity
{
public:
    WzDwgR18FileController();
    ~WzDwgR18FileController() override;

    // Reads the header block, the page map and the section map of a file.
    void open(WzStreamBuf* pFile);

    // The 0x6C bytes read from 0x80: descrambled in place, id (169) and CRC
    // (81) checked.
    void readFileHeader(std::uint8_t* pBlock);
    void readPageMap();
    void readSectionMap();
    // A checked, decoded system page of the type at the address.
    WzFlatMemStreamPtr readSystemPage(std::uint32_t pageType, std::uint64_t address);
    // Passes the raw pages of every section with a nonzero id other than
    // signatureSectionId to the signature verifier.
    void feedSignedPages(std::int32_t signatureSectionId);

    const WzDwgR18FileHeader& header() const noexcept { return m_pInfo->m_header; }
    const std::shared_ptr<WzDwgR18FileInfo>& fileInfo() const noexcept { return m_pInfo; }
    // Sections by name (empty names are not entered).
    WzRxDictionary* sections() const noexcept { return m_pSections.get(); }
    WzDwgR18FileSectionPtr section(const WzString& name) const;
    // Every descriptor of the section map in order, named or not.
    const std::vector<WzDwgR18FileSectionPtr>& allSections() const noexcept { return m_all; }

private:
    // Checks and decodes a system page into m_systemPage.
    void loadSystemPage(std::uint32_t pageType, std::uint64_t address);

    std::shared_ptr<WzDwgR18FileInfo> m_pInfo;
    WzRxDictionaryPtr m_pSections;
    std::vector<WzDwgR18FileSectionPtr> m_all;
    std::vector<std::uint8_t> m_systemPage;
};

// Page types.
inline constexpr std::uint32_t kWzDwgR18PageMapType = 0x41630E3B;
inline constexpr std::uint32_t kWzDwgR18SectionMapType = 0x4163003B;
inline constexpr std::uint32_t kWzDwgR18DataPageType = 0x4163043B;
inline constexpr std::uint32_t kWzDwgR18PageMask = 0x4164536B;
