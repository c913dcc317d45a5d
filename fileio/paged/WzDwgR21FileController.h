#pragma once
// Paged sections of 2007-layout DWG files (version codes 26 and 27): the
// Reed-Solomon coded file header at 0x80, the page map, the section map and
// the named sections as ordinary streams over their checked, decoded pages.
//
// Every size, offset and count from the file is checked against the file and
// the caps of WzDwgPagedLimits.h before anything is allocated. Errors: 169
// (".dwg file needs recovery") for structure, 81 for a CRC or checksum, 5 for
// a bad compressed stream or header length, 46 for reads past a section's end.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "fileio/WzDwgFileSecurity.h"
#include "fileio/paged/WzDwgPagedStream.h"
#include "fileio/paged/WzDwgR21Compression.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzString.h"

// The decoded header record: 34 little-endian 64-bit fields in the order of
// version 27 (version 26 stores 29 of them in another order).
struct WzDwgR21FileHeader
{
    enum Field : int
    {
        kHeaderSize, kFileSize, kPageMapCrcCompressed, kPageMapCorrectionFactor, kPageMapCrcSeed,
        kSecondPageMapOffset, kSecondPageMapId, kPageMapOffset, kPageMapId, kSecondHeaderOffset,
        kPageMapSizeCompressed, kPageMapSizeUncompressed, kPageCount, kLargestPageId, kReserved20,
        kReserved40, kPageMapCrcUncompressed, kReservedF800, kReserved4, kReserved1, kSectionCount,
        kSectionMapCrcUncompressed, kSectionMapSizeCompressed, kSecondSectionMapId, kSectionMapPageId,
        kSectionMapSizeUncompressed, kSectionMapCrcCompressed, kSectionMapCorrectionFactor,
        kSectionMapCrcSeed, kStreamVersion, kCrcSeed, kEncodedCrcSeed, kRandomSeed, kHeaderCrc,
        kFieldCount
    };
    std::uint64_t m_fields[kFieldCount] = {};

    WzDwgR21FileHeader();
    std::uint64_t operator[](Field f) const noexcept { return m_fields[f]; }
    std::uint64_t& operator[](Field f) noexcept { return m_fields[f]; }
};

// One page-map record.
struct WzDwgR21PageEntry
{
    std::int64_t m_id = 0;  // as stored (the map is keyed by its absolute value)
    std::uint64_t m_offset = 0;  // from 0x480
    std::uint64_t m_size = 0;
};

// What the controller and every section stream share.
class WzDwgR21FileInfo
{
public:
    int m_version = dwgCode(WzDwgVersion::AC1021);
    int m_maintenance = 0;
    WzDwgR21FileHeader m_header;
    // Only the records read: a header's largest id sizes nothing.
    std::unordered_map<std::uint64_t, WzDwgR21PageEntry> m_pageMap;
    std::shared_ptr<WzDwgPagedFile> m_pFile;
    WzDwgFileSecurity* m_pSecurity = nullptr;  // cleared when the controller goes
    // Decoder and scratch arrays, used under m_pFile->m_mutex.
    WzDwgR21Decompressor m_decompressor;
    std::vector<std::uint8_t> m_stored;
    std::vector<std::uint8_t> m_decoded;

    // The page-map record of an id; 169 when there is none.
    const WzDwgR21PageEntry& page(std::int64_t id) const;
};

// One section as a stream of its decoded bytes (no class descriptor of its
// own: it answers as WzStreamBuf).
class WzDwgR21PagedStream : public WzDwgPagedStreamBase
{
public:
    std::uint64_t pageSize() const noexcept { return m_pageSize; }
    std::uint64_t encryption() const noexcept { return m_encryption; }
    std::uint64_t encoding() const noexcept { return m_encoding; }

protected:
    WzDwgR21PagedStream() = default;
    void loadPage(WzDwgPageRecord& record) override;

    std::uint64_t m_pageSize = 0;
    std::uint64_t m_encryption = 0;
    std::uint64_t m_encoding = 0;
    std::shared_ptr<WzDwgR21FileInfo> m_pInfo;
};

class WzDwgR21FileSection : public WzDwgR21PagedStream
{
public:
    explicit WzDwgR21FileSection(std::shared_ptr<WzDwgR21FileInfo> pInfo);

    const WzString& name() const noexcept { return m_name; }
    std::uint64_t nameHash() const noexcept { return m_hash; }
    // Reads one descriptor with its page records from the section map (the
    // bytes [*pPos, length) of pMap), checking them; *pPos moves past it.
    void readDescriptor(const std::uint8_t* pMap, std::uint64_t length, std::uint64_t* pPos);

private:
    std::uint64_t m_hash = 0;
    std::uint64_t m_reservedValue = 0;
    WzString m_name;
};

using WzDwgR21FileSectionPtr = WzSmartPtr<WzDwgR21FileSection>;

class WzDwgR21FileController : public WzDwgFileSecurity
{
public:
    WzDwgR21FileController();
    ~WzDwgR21FileController() override;

    // Reads the version and maintenance release from the plain header (5 for
    // a file not of the 2007 layout), then the file header, the page map and
    // the section map.
    void open(WzStreamBuf* pFile);
    // The file version code (26 or 27) and maintenance release, as the loader
    // sets them from the plain header.
    void setVersion(int version, int maintenance);

    void readFileHeader();
    void readPageMap();
    void readSectionMap();
    // A checked, decoded page map or section map into m_systemPage.
    WzFlatMemStreamPtr readSystemPage(std::uint64_t pageOffset, std::uint64_t compressedSize,
                                      std::uint64_t uncompressedSize, std::uint64_t crcCompressed,
                                      std::uint64_t crcUncompressed, std::uint64_t correctionFactor,
                                      std::uint64_t crcSeed);

    const WzDwgR21FileHeader& header() const noexcept { return m_pInfo->m_header; }
    const std::shared_ptr<WzDwgR21FileInfo>& fileInfo() const noexcept { return m_pInfo; }
    WzRxDictionary* sections() const noexcept { return m_pSections.get(); }
    WzDwgR21FileSectionPtr section(const WzString& name) const;
    const std::vector<WzDwgR21FileSectionPtr>& allSections() const noexcept { return m_all; }

private:
    void loadSystemPage(std::uint64_t pageOffset, std::uint64_t compressedSize, std::uint64_t uncompressedSize,
                        std::uint64_t crcCompressed, std::uint64_t crcUncompressed, std::uint64_t correctionFactor,
                        std::uint64_t crcSeed);

    std::shared_ptr<WzDwgR21FileInfo> m_pInfo;
    WzRxDictionaryPtr m_pSections;
    std::vector<WzDwgR21FileSectionPtr> m_all;
    std::vector<std::uint8_t> m_systemPage;
};

// Size of the decoded header record of a version (272 for 27, 232 for 26).
std::uint64_t wzDwgR21HeaderSize(int version) noexcept;
// Order of the version 26 fields: entry i is the version 27 field the i-th
// stored value goes to, or -1 for a value not kept.
extern const int kWzDwgR21Version26Order[29];
