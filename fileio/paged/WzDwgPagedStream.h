#pragma once
// What the paged sections of 2004 and 2007 files share: the file a drawing's
// pages are read from, and a section stream over an ordered list of page
// records that the 2004 and 2007 streams fill and load in their own ways.
//
// Holes (ranges of a section that no page covers) are records without a
// buffer: they read as zeros and cost neither memory nor file access. Records
// are found by binary search over their start offsets.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "database/filing/WzLittleEndian.h"
#include "runtime/streams/WzStreamBuf.h"

// The file of a paged drawing, shared by its controller and its sections.
class WzDwgPagedFile
{
public:
    explicit WzDwgPagedFile(WzStreamBuf* pFile);

    std::uint64_t fileSize() const noexcept { return m_size; }
    // Reads count bytes at offset; a range outside the file throws 169.
    void readAt(std::uint64_t offset, void* pDest, std::uint64_t count);
    // A zero-filled page buffer charged to the file's page budget (a fixed
    // amount plus a multiple of the file size); past the budget: WzError 9.
    // Called with m_mutex held, like releasePage.
    std::unique_ptr<std::uint8_t[]> allocatePage(std::uint64_t size);
    void releasePage(std::uint64_t size) noexcept;

    // Serialises access to the file stream and to the shared scratch state.
    std::mutex m_mutex;

private:
    WzStreamBufPtr m_pFile;
    std::uint64_t m_size = 0;
    std::uint64_t m_budget = 0;
    std::uint64_t m_pageBytes = 0;
};

// One page record of a section (the 2004 and 2007 records in one form).
struct WzDwgPageRecord
{
    std::uint64_t m_start = 0;   // offset of its first byte in the section
    std::uint64_t m_length = 0;  // bytes of the section it serves
    bool m_bHole = false;        // a range no page covers: reads zeros
    std::int64_t m_pageId = 0;   // page number (2004) or page id (2007)
    std::uint64_t m_compressedSize = 0;
    std::uint64_t m_uncompressedSize = 0;  // 2007: decoded size
    std::uint64_t m_checksum = 0;          // 2007: checksum K of the decoded data
    std::uint64_t m_crc = 0;               // 2007: CRC-64 of the stored data
    std::uint64_t m_bufferSize = 0;
    // Null until loaded; a failed load leaves it null.
    std::unique_ptr<std::uint8_t[]> m_pData;
};

// The stream operations of both paged section streams. No class descriptor
// of its own: it answers as WzStreamBuf.
class WzDwgPagedStreamBase : public WzStreamBuf
{
public:
    ~WzDwgPagedStreamBase() override;

    WzString sourceName() override;
    bool atEnd() override;
    std::uint64_t position() override;
    std::uint64_t size() override;
    // Writing pages is not built: WzError 4 ("Not applicable").
    void truncate() override;
    void rewind() override;
    // Origins 0, 1, 2 (else WzError 5); a target outside 0 .. data size: 46.
    std::uint64_t seek(std::int64_t offset, std::int32_t origin) override;
    // At the end, or past the last page: 46.
    std::uint8_t readByte() override;
    // A read that would pass the data size or the last page throws 46 and
    // reads nothing.
    void readBytes(void* pDest, std::uint32_t nCount) override;
    void writeByte(std::uint8_t byte) override;
    void writeBytes(const void* pSource, std::uint32_t nCount) override;

    std::uint64_t dataSize() const noexcept { return m_dataSize; }
    const std::vector<WzDwgPageRecord>& pageRecords() const noexcept { return m_records; }
    // Bytes that page records cover from 0 (the 2007 form may end early).
    std::uint64_t coveredSize() const noexcept;

protected:
    WzDwgPagedStreamBase() = default;
    // Loads the buffer of a record that has none (not a hole); on failure
    // the record stays without a buffer.
    virtual void loadPage(WzDwgPageRecord& record) = 0;
    // Appends a hole, or a page record (start and length set by the caller).
    void appendHole(std::uint64_t start, std::uint64_t length);

    std::uint64_t m_dataSize = 0;
    std::vector<WzDwgPageRecord> m_records;
    // The file whose page budget the buffers are charged to.
    std::shared_ptr<WzDwgPagedFile> m_pPagedFile;

private:
    // Index of the record holding position pos (< coveredSize()).
    std::size_t recordAt(std::uint64_t pos);
    const std::uint8_t* recordBytes(WzDwgPageRecord& record);

    std::uint64_t m_position = 0;
    std::size_t m_current = 0;
};

