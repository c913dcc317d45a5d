#pragma once
// The reader of the data-storage section of 2013 and later DWG files: a file
// header and segments found through the segment index ("segidx"): the schema
// index and schema data ("schidx", "schdat"), the data index and data
// ("datidx", "_data_"), pages of large records ("blob01") and a handle index
// per schema ("search"). Schemas and data go into a data store; data of the
// thumbnail and ACIS schemas is taken into memory, or, when asked, left in the
// section as locators.
//
// The section is hostile input: offsets, sizes, indexes and counts are
// checked against the section before anything is sized or read. A fault
// throws: 28 for an index outside its table, 46 for a count or size beyond
// the bytes left, 5 for an unterminated name or a blob that repeats a page.

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "database/filing/datastorage/WzDsDataStore.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/streams/WzStreamBuf.h"

class WzDbAuditInfo;
class WzDbDatabase;
class WzFlatFiler;

namespace WzDs
{
class Schema;

// The 48-byte header every segment starts with, and where it began.
class FileSegment
{
public:
    virtual ~FileSegment();

    std::int16_t m_signature = 0;
    char m_name[7] = {};
    std::int32_t m_index = 0;
    std::int32_t m_value12 = 0;
    std::int32_t m_size = 0;
    std::int32_t m_value20 = 0;
    std::int32_t m_value24 = 0;
    std::int32_t m_value28 = 0;
    // In units of 16 bytes from the segment start.
    std::int32_t m_nameTablePosition = 0;
    std::int32_t m_dataAreaPosition = 0;
    // Stream position of the header.
    std::uint64_t m_start = 0;
};

class SegIdxSegment : public FileSegment
{
public:
    struct Entry
    {
        std::uint64_t m_offset = 0;
        std::uint32_t m_size = 0;
    };
    std::vector<Entry> m_entries;
};

class DatIdxSegment : public FileSegment
{
public:
    struct Entry
    {
        std::int32_t m_segment = 0;
        std::int32_t m_localOffset = 0;
        std::int32_t m_schema = 0;
    };
    std::vector<Entry> m_entries;
};

class DataSegment : public FileSegment
{
public:
    enum State : int
    {
        kNoHeader = 0,
        kHeaderRead = 1,
        kInline = 2,
        kBlob = 3,
    };
    struct Record
    {
        std::uint64_t m_handle = 0;
        // The data offset, then the index into the inline or blob list.
        std::uint32_t m_value = 0;
        int m_state = kNoHeader;
    };
    struct Inline
    {
        std::uint64_t m_position = 0;
        std::uint32_t m_size = 0;
    };
    struct BlobReference
    {
        std::int64_t m_value0 = 0;
        std::int32_t m_value2 = 0;
        std::int32_t m_value3 = 0;
        std::vector<std::array<std::int32_t, 2>> m_pages;  // segment index, size
    };
    std::vector<Record> m_records;
    std::vector<Inline> m_inline;
    std::vector<BlobReference> m_blobs;
};

class SchIdxSegment : public FileSegment
{
public:
    struct Entry
    {
        std::int32_t m_nameIndex = 0;
        std::int32_t m_segment = 0;
        std::int32_t m_localOffset = 0;
    };
    std::vector<Entry> m_entries;
    std::vector<Entry> m_auxiliary;  // segment, local offset, index
    std::vector<WzString> m_names;
    std::set<std::int32_t> m_schdatSegments;
};

class SchDatSegment : public FileSegment
{
public:
    std::vector<WzSmartPtr<Schema>> m_schemas;
    std::vector<std::array<std::int32_t, 3>> m_pairs;
    std::vector<WzString> m_propertyNames;
};

class SearchSegment : public FileSegment
{
public:
    std::vector<SearchEntry> m_entries;
};

class Blob01Segment : public FileSegment
{
public:
    std::int64_t m_value0 = 0;
    std::int64_t m_value1 = 0;
    std::int32_t m_value2 = 0;
    std::int32_t m_value3 = 0;
    std::int64_t m_pageSize = 0;
};

class FileController : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(FileController)

    static WzRxObjectPtr pseudoConstructor();

    // The database whose data store is filled.
    void setDatabase(WzDbDatabase* pDb) noexcept { m_pDb = pDb; }
    // A store to fill instead of the database's.
    void setDataStore(WzDsDataStore* pStore) noexcept { m_pStore = pStore; }
    // The section, read from its current position to its end.
    void setStream(WzStreamBuf* pStream) { m_pStream = pStream; }
    // Data left in the section as file locators (read through the store's
    // filer, which then keeps the section stream) instead of read now.
    void setKeepDataInFile(bool on) noexcept { m_bKeepInFile = on; }

    // Reads the whole section into the store. Whatever was added before a
    // failure stays.
    void readFile();

    std::array<std::int32_t, 14> m_header{};
    SegIdxSegment m_segIdx;
    DatIdxSegment m_datIdx;
    SchIdxSegment m_schIdx;
    std::vector<SchDatSegment> m_schDat;
    SearchSegment m_search;

protected:
    FileController() = default;

private:
    WzDsDataStore& store() const;
    std::uint64_t bytesLeft() const;
    // Fails with 46 unless count items of itemSize bytes remain.
    void need(std::int64_t count, std::uint64_t itemSize) const;
    // Seeks to the start of segment `index` of "segidx" (28 outside it) and
    // reads its header.
    void enterSegment(std::int64_t index, FileSegment& segment);
    void readSegmentHeader(FileSegment& segment);
    // Seeks to a place given from the end of the segment's header, with at
    // least `span` bytes of the segment after it (28 otherwise).
    void seekInSegment(const FileSegment& segment, std::int64_t local, std::uint64_t span);
    std::uint64_t segmentEnd(const FileSegment& segment) const;
    WzString readName();
    std::vector<WzString> readNameTable(const FileSegment& segment);

    void readSegIdx();
    void readSchIdx();
    void readSchDat(std::int32_t index, SchDatSegment& segment);
    void readSchemaBody(Schema& schema);
    void readDatIdx();
    void readDataSegment(std::int32_t index, const std::vector<std::uint32_t>& records);
    void readRecordData(DataSegment& segment, std::size_t k, std::uint64_t dataStart, std::uint64_t size,
                        std::int32_t schemaIndex);
    void readSearch();
    // One page: the "blob01" segment's data appended to pOut; its size
    // counts against the section's budget.
    void appendBlobPage(std::int32_t segmentIndex, WzStreamBuf* pOut);
    void takeBudget(std::uint64_t bytes);

    WzDbDatabase* m_pDb = nullptr;
    WzDsDataStore* m_pStore = nullptr;
    WzStreamBufPtr m_pStream;
    WzSmartPtr<WzFlatFiler> m_pFiler;
    bool m_bKeepInFile = false;
    std::uint64_t m_sectionStart = 0;
    std::uint64_t m_sectionLength = 0;
    // Bytes taken into memory so far: never more than the section holds.
    std::uint64_t m_budgetUsed = 0;
};

// The loader's step: reads the section into the database's store through a
// reader made by its class descriptor. A fault costs the drawing only that
// data: it is reported ("File section "AcDb:AcDsPrototype" has invalid data",
// "Removed") to the audit when recovering, else as a warning of the host
// services, and what was read before it stays. Answers whether it read.
bool readDataStorageSection(WzDbDatabase* pDb, WzDbAuditInfo* pAudit, WzStreamBuf* pSection);

// The end of a complete read: every modeler-geometry entity still without a
// model takes its model data by its handle, the named-objects entries
// "ACDB_RECOMPOSE_DATA" (erased) and "AcDsDecomposeData" go, and the store
// lets go of its located data (schemas, pairs and search data stay). Layouts
// take their thumbnails before, when they are made ready after the read.
void finishLoading(WzDbDatabase* pDb);
} // namespace WzDs
