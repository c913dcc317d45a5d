/*
 * Loads a data-storage section from a stream into a data store, one table at a time. Each step
 * depends on the tables before it: the header points to the segment index, the segment index
 * locates every other segment, the schema index leads to the schema data, and the data index ties
 * records to segments and schemas. Control moves by seeking the stream and then reading through a
 * filer over that same stream, so the current position is shared state and each helper leaves it
 * where the next read starts. Counts and offsets are checked before they size a container or steer
 * a seek. The free function at the end runs the reader for a database and turns a thrown error
 * into a report and a false result.
 */
#include "fileio/datastorage/WzDsFileController.h"

#include <algorithm>
#include <map>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzFlatFiler.h"
#include "database/filing/datastorage/WzDsObjects.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace WzDs
{
WZ_DB_DEFINE_MEMBERS(FileController, WzRxObject, WzDs_FileController)
} // namespace WzDs

WZ_DB_REGISTER_CREATOR(WzDs_FileController, &WzDs::FileController::pseudoConstructor)

namespace
{
// The sum of what readSegmentHeader takes: 2 bytes of signature, 6 of name, eight 32-bit values
// and 8 trailing bytes, so 2 + 6 + 32 + 8 = 48.
constexpr std::uint64_t kDsSegmentHeaderSize = 48;
// Stands where an inline record has its length. Read as a length it is about 3.1 billion, more
// than a segment with a signed 32-bit size can hold, so it never passes the inline test.
constexpr std::uint32_t kDsBlobMarker = 0xBB106BB1u;
// Two 32-bit values, a 64-bit handle and a 32-bit data offset: 4 + 4 + 8 + 4. The first value must
// equal this size for the record to count as present.
constexpr std::int32_t kDsRecordHeaderSize = 20;
// A blob reference after its marker: 64-bit value, page count, five 32-bit values.
constexpr std::uint64_t kDsBlobReferenceSize = 8 + 4 * 6;
// A "blob01" segment's values before its page data.
constexpr std::uint64_t kDsBlobValuesSize = 8 + 8 + 4 + 4 + 8;
} // namespace

namespace WzDs
{
FileSegment::~FileSegment() = default;

WzRxObjectPtr FileController::pseudoConstructor()
{
    return WzRxObjectImpl<FileController>::createObject();
}

WzDsDataStore& FileController::store() const
{
    // A store set explicitly wins over the database's own; with neither set there is nothing to
    // fill and the read fails.
    if (m_pStore) return *m_pStore;
    if (!m_pDb) throw WzError(eNullObjectPointer);
    return m_pDb->filedData()->m_dataStore;
}

// Counts to the end of the section, not of the current segment. A position at or past the end
// gives 0, since the unsigned difference would otherwise wrap to a huge number.
std::uint64_t FileController::bytesLeft() const
{
    const std::uint64_t end = m_sectionStart + m_sectionLength;
    const std::uint64_t pos = m_pStream->position();
    return pos < end ? end - pos : 0;
}

void FileController::need(std::int64_t count, std::uint64_t itemSize) const
{
    if (count < 0) throw WzError(eUnexpectedEndOfFile);
    const std::uint64_t left = bytesLeft();
    // Dividing the bytes left avoids the overflow that count * itemSize could have. With 100 bytes
    // left and items of 12, 100 / 12 = 8, so a count of 8 passes and 9 throws. An item size of 0
    // skips the test.
    if (itemSize && std::uint64_t(count) > left / itemSize) throw WzError(eUnexpectedEndOfFile);
}

void FileController::readSegmentHeader(FileSegment& segment)
{
    need(1, kDsSegmentHeaderSize);
    WzFlatFiler& f = *m_pFiler;
    // Taken before the first field is read, because the name table, the data area and local
    // offsets are all worked out from the segment's first byte.
    segment.m_start = m_pStream->position();
    segment.m_signature = f.readInt16();
    // The stored name fills its six bytes without a terminator, so the seventh array element is
    // set by hand.
    f.readBytes(segment.m_name, 6);
    segment.m_name[6] = 0;
    segment.m_index = f.readInt32();
    segment.m_value12 = f.readInt32();
    segment.m_size = f.readInt32();
    segment.m_value20 = f.readInt32();
    segment.m_value24 = f.readInt32();
    segment.m_value28 = f.readInt32();
    segment.m_nameTablePosition = f.readInt32();
    segment.m_dataAreaPosition = f.readInt32();
    // Read only to move the stream past the full 48 bytes: callers go on reading the segment's
    // content straight after this call.
    std::uint8_t rest[8];
    f.readBytes(rest, 8);
}

std::uint64_t FileController::segmentEnd(const FileSegment& segment) const
{
    // The segment's own size, cut at the section's end.
    const std::uint64_t sectionEnd = m_sectionStart + m_sectionLength;
    // A zero or negative size puts the end at the segment's start, and seekInSegment then refuses
    // every place in it.
    const std::uint64_t size = segment.m_size > 0 ? std::uint64_t(segment.m_size) : 0;
    // Compared by subtraction so that start + size cannot wrap. The start lies within the section
    // because readSegmentHeader has already required 48 bytes there.
    return size > sectionEnd - segment.m_start ? sectionEnd : segment.m_start + size;
}

void FileController::enterSegment(std::int64_t index, FileSegment& segment)
{
    // Needs readSegIdx to have run. The index may come straight from the file header, so it is
    // checked here; the offset behind it was checked when the entry was read.
    if (index < 0 || std::uint64_t(index) >= m_segIdx.m_entries.size()) throw WzError(eInvalidIndex);
    m_pStream->seek(std::int64_t(m_sectionStart + m_segIdx.m_entries[std::size_t(index)].m_offset), kSeekFromStart);
    readSegmentHeader(segment);
}

void FileController::seekInSegment(const FileSegment& segment, std::int64_t local, std::uint64_t span)
{
    const std::uint64_t end = segmentEnd(segment);
    const std::uint64_t first = segment.m_start + kDsSegmentHeaderSize;
    // The tests run in this order so that no unsigned subtraction drops below zero. In a segment
    // of 128 bytes, 80 follow the header: local 76 with span 4 just fits, local 77 with span 4
    // throws.
    if (local < 0 || first > end || std::uint64_t(local) > end - first || span > end - first - std::uint64_t(local))
        throw WzError(eInvalidIndex);
    m_pStream->seek(std::int64_t(first + std::uint64_t(local)), kSeekFromStart);
}

WzString FileController::readName()
{
    // At most 255 bytes with the terminator.
    char16_t text[256];
    for (int i = 0; i < 255; ++i)
    {
        // Each byte becomes one UTF-16 unit of the same value; no code page is applied.
        const std::uint8_t b = m_pFiler->readUInt8();
        if (b == 0)
        {
            text[i] = 0;
            return WzString(text);
        }
        text[i] = char16_t(b);
    }
    throw WzError(eInvalidInput);
}

std::vector<WzString> FileController::readNameTable(const FileSegment& segment)
{
    // Turns a position in 16-byte units from the segment start into one counted from the header's
    // end, as seekInSegment expects. Position 8 gives 128 - 48 = 80; anything below 3 gives a
    // negative place, which is refused.
    const std::int64_t place = std::int64_t(segment.m_nameTablePosition) * 16 - std::int64_t(kDsSegmentHeaderSize);
    seekInSegment(segment, place, 4);
    const std::int32_t count = m_pFiler->readInt32();
    need(count, 1);  // a name takes at least its terminator
    std::vector<WzString> names;
    for (std::int32_t i = 0; i < count; ++i) names.push_back(readName());
    return names;
}

void FileController::takeBudget(std::uint64_t bytes)
{
    // Records of a sound section do not overlap: what a section can give
    // into memory is at most its own size.
    if (bytes > m_sectionLength - m_budgetUsed) throw WzError(eInvalidInput);
    // Reached only after the check, so the used amount never exceeds the section length and the
    // subtraction above cannot wrap. Callers take from the budget before they allocate or copy.
    m_budgetUsed += bytes;
}

// --- the section ------------------------------------------------------------------------

void FileController::readFile()
{
    if (!m_pStream) throw WzError(eNullObjectPointer);
    // Resolved before anything changes, so a reader with neither store nor database throws with
    // its own tables untouched.
    WzDsDataStore& target = store();
    // The store holds one section: a drawing read again into the same
    // database, or a section read after one that failed half-way, does not
    // add its schemas and records to what was there.
    target.clear();
    m_pFiler = WzRxObjectImpl<WzFlatFiler>::createObject(m_pStream.get());
    // Locators hold only positions and sizes, so the store needs the stream itself to fetch the
    // data later.
    if (m_bKeepInFile) target.attachStream(m_pStream.get());
    m_sectionStart = m_pStream->position();
    const std::uint64_t size = m_pStream->size();
    m_sectionLength = size > m_sectionStart ? size - m_sectionStart : 0;
    m_budgetUsed = 0;

    need(14, 4);
    // Slots 6 and 8 give the segment index's position and entry count; slots 9, 10 and 11 give the
    // segment numbers of the schema index, data index and search data.
    for (std::int32_t& value : m_header) value = m_pFiler->readInt32();

    readSegIdx();
    readSchIdx();

    // Schema data, segment by segment in ascending index order.
    m_schDat.clear();
    // Sized in advance, one element per segment number; the loop walks the ordered set and the
    // vector in step.
    m_schDat.resize(m_schIdx.m_schdatSegments.size());
    std::size_t n = 0;
    for (std::int32_t index : m_schIdx.m_schdatSegments) readSchDat(index, m_schDat[n++]);
    for (const SchDatSegment& segment : m_schDat)
    {
        // The list follows segment order, which need not be id order. Records name their schema by
        // id, hence the map filled below.
        for (const WzSmartPtr<Schema>& pSchema : segment.m_schemas) target.m_schemas.push_back(pSchema);
        for (const auto& pair : segment.m_pairs) target.m_pairs.push_back(pair);
    }
    for (const WzSmartPtr<Schema>& pSchema : target.m_schemas)
    {
        target.m_schemaMap[pSchema->m_id] = pSchema;
        const int kind = dataKindOfSchemaName(pSchema->m_name);
        // Must be settled before any data segment is read, since readRecordData picks the
        // destination by this kind. A name that yields no kind leaves the schema's value as it
        // was.
        if (kind >= 0) pSchema->m_dataKind = kind;
    }

    readDatIdx();
    // Records grouped by their data segment, in ascending segment order.
    std::map<std::int32_t, std::vector<std::uint32_t>> groups;
    // Entries with segment 0 carry no data to fetch and are left out. Grouping lets a segment be
    // entered once for its records, and lets a record's length be worked out from its neighbour in
    // the group.
    for (std::uint32_t k = 0; k < m_datIdx.m_entries.size(); ++k)
        if (m_datIdx.m_entries[k].m_segment != 0) groups[m_datIdx.m_entries[k].m_segment].push_back(k);
    for (const auto& group : groups) readDataSegment(group.first, group.second);

    readSearch();
    target.m_search = m_search.m_entries;
}

void FileController::readSegIdx()
{
    const std::int32_t count = m_header[8];
    const std::int64_t position = m_header[6];
    // The segment index cannot be reached through enterSegment, which needs the very table being
    // read here, so its position comes from the header, relative to the section start.
    if (position < 0 || std::uint64_t(position) > m_sectionLength) throw WzError(eInvalidIndex);
    m_pStream->seek(std::int64_t(m_sectionStart) + position, kSeekFromStart);
    readSegmentHeader(m_segIdx);
    need(count, 12);
    m_segIdx.m_entries.clear();
    for (std::int32_t i = 0; i < count; ++i)
    {
        SegIdxSegment::Entry entry;
        // A negative offset turns into a huge unsigned one and fails the range check that follows.
        entry.m_offset = std::uint64_t(m_pFiler->readInt64());
        entry.m_size = std::uint32_t(m_pFiler->readInt32());
        // Every segment lies inside the section.
        if (entry.m_offset > m_sectionLength || entry.m_size > m_sectionLength - entry.m_offset)
            throw WzError(eInvalidIndex);
        m_segIdx.m_entries.push_back(entry);
    }
}

void FileController::readSchIdx()
{
    SchIdxSegment& s = m_schIdx;
    // Emptied first because an empty index returns early, and the tables of an earlier read must
    // not survive that.
    s.m_entries.clear();
    s.m_auxiliary.clear();
    s.m_names.clear();
    s.m_schdatSegments.clear();
    enterSegment(m_header[9], s);
    const std::int32_t count = m_pFiler->readInt32();
    // Without entries neither the auxiliary list nor the names are read, and the empty segment set
    // makes readFile skip schema data altogether.
    if (count == 0) return;
    m_pFiler->readInt32();
    need(count, 12);
    auto readEntry = [&] {
        SchIdxSegment::Entry e;
        e.m_nameIndex = m_pFiler->readInt32();
        e.m_segment = m_pFiler->readInt32();
        e.m_localOffset = m_pFiler->readInt32();
        return e;
    };
    for (std::int32_t i = 0; i < count; ++i) s.m_entries.push_back(readEntry());
    m_pFiler->readInt64();
    const std::int32_t auxCount = m_pFiler->readInt32();
    m_pFiler->readInt32();
    need(auxCount, 12);
    for (std::int32_t i = 0; i < auxCount; ++i)
    {
        SchIdxSegment::Entry e;
        // Auxiliary entries store the same three values in another order than the main ones, so
        // readEntry cannot serve here.
        e.m_segment = m_pFiler->readInt32();
        e.m_localOffset = m_pFiler->readInt32();
        e.m_nameIndex = m_pFiler->readInt32();
        s.m_auxiliary.push_back(e);
    }
    // Has to follow both lists, as it seeks away from them to the name table.
    s.m_names = readNameTable(s);
    const std::size_t segments = m_segIdx.m_entries.size();
    for (const SchIdxSegment::Entry& e : s.m_entries)
    {
        // Checked once here, so that readSchDat can index the names and enter the segments
        // directly. The set also folds repeated segment numbers into one and keeps them ascending.
        if (e.m_nameIndex < 0 || std::size_t(e.m_nameIndex) >= s.m_names.size()) throw WzError(eInvalidIndex);
        if (e.m_segment < 0 || std::size_t(e.m_segment) >= segments) throw WzError(eInvalidIndex);
        s.m_schdatSegments.insert(e.m_segment);
    }
    for (const SchIdxSegment::Entry& e : s.m_auxiliary)
    {
        if (e.m_segment < 0 || std::size_t(e.m_segment) >= segments) throw WzError(eInvalidIndex);
        s.m_schdatSegments.insert(e.m_segment);
    }
}

void FileController::readSchDat(std::int32_t index, SchDatSegment& segment)
{
    enterSegment(index, segment);
    for (const SchIdxSegment::Entry& e : m_schIdx.m_auxiliary)
    {
        if (e.m_segment != index) continue;
        seekInSegment(segment, e.m_localOffset, 8);
        const std::int32_t a = m_pFiler->readInt32();
        const std::int32_t b = m_pFiler->readInt32();
        segment.m_pairs.push_back({a, b, 0});
    }
    std::vector<std::size_t> ids;
    for (std::size_t id = 0; id < m_schIdx.m_entries.size(); ++id)
    {
        const SchIdxSegment::Entry& e = m_schIdx.m_entries[id];
        if (e.m_segment != index) continue;
        WzSmartPtr<Schema> pSchema = Schema::createInstance();
        // A schema's id is its place in the whole schema index, not in this segment; the data
        // index refers to schemas by this number.
        pSchema->m_id = std::int32_t(id);
        pSchema->m_name = m_schIdx.m_names[std::size_t(e.m_nameIndex)];
        seekInSegment(segment, e.m_localOffset, 4);
        readSchemaBody(*pSchema);
        segment.m_schemas.push_back(pSchema);
    }
    // The table lies elsewhere in the segment, so the bodies are read first with bare name
    // indexes, which are then resolved in one pass.
    segment.m_propertyNames = readNameTable(segment);
    for (const WzSmartPtr<Schema>& pSchema : segment.m_schemas)
        for (SchemaProperty& property : pSchema->m_properties)
        {
            if (property.m_nameIndex < 0 || std::size_t(property.m_nameIndex) >= segment.m_propertyNames.size())
                throw WzError(eInvalidIndex);
            property.m_name = segment.m_propertyNames[std::size_t(property.m_nameIndex)];
            // The index means something only within this segment's table; once the name is set, -1
            // marks it as spent.
            property.m_nameIndex = -1;
        }
}

void FileController::readSchemaBody(Schema& schema)
{
    WzFlatFiler& f = *m_pFiler;
    const std::int16_t indexCount = f.readInt16();
    need(indexCount, 8);
    for (std::int16_t i = 0; i < indexCount; ++i) schema.m_indexValues.push_back(f.readInt64());
    const std::int16_t propertyCount = f.readInt16();
    // A property takes at least its flags, name index and value count.
    need(propertyCount, 10);
    for (std::int16_t i = 0; i < propertyCount; ++i)
    {
        SchemaProperty& p = schema.m_properties.emplace_back();
        p.m_flags = f.readInt32();
        p.m_nameIndex = f.readInt32();
        // With flag bit 4 set the file holds no type for the property, and the next bytes already
        // belong to the following field.
        p.m_type = (p.m_flags & 4) ? 0 : f.readInt32();
        if (p.m_type == 14)
        {
            // Type 14 brings its own value size; for other types the size follows from the type.
            p.m_valueSize = f.readInt32();
            if (p.m_valueSize < 0) throw WzError(eUnexpectedEndOfFile);
        }
        else
            p.m_valueSize = itemValueSize(p.m_type);
        // Here the flags are compared as a whole, unlike the bit test for 4: flags of 9 would read
        // neither value.
        if (p.m_flags == 1) p.m_value1 = f.readInt32();
        if (p.m_flags == 8) p.m_value8 = f.readInt32();
        const std::int16_t valueCount = f.readInt16();
        if (valueCount < 0) throw WzError(eUnexpectedEndOfFile);
        // A size of zero means no value bytes follow, whatever the count says, so the next
        // property starts here.
        if (p.m_valueSize == 0) continue;
        need(valueCount, std::uint64_t(p.m_valueSize));
        for (std::int16_t v = 0; v < valueCount; ++v)
        {
            // Each value keeps its raw bytes; the size was checked against the section just above,
            // before this allocation.
            std::vector<std::uint8_t>& bytes = p.m_storedValues.emplace_back(std::size_t(p.m_valueSize));
            f.readBytes(bytes.data(), std::uint32_t(bytes.size()));
        }
    }
}

void FileController::readDatIdx()
{
    m_datIdx.m_entries.clear();
    enterSegment(m_header[10], m_datIdx);
    const std::int32_t count = m_pFiler->readInt32();
    m_pFiler->readInt32();
    need(count, 12);
    const std::size_t segments = m_segIdx.m_entries.size();
    for (std::int32_t i = 0; i < count; ++i)
    {
        DatIdxSegment::Entry e;
        // The segment number is checked here, while the schema number is left to the map lookup in
        // readRecordData, where an unknown one means no kind.
        e.m_segment = m_pFiler->readInt32();
        e.m_localOffset = m_pFiler->readInt32();
        e.m_schema = m_pFiler->readInt32();
        if (e.m_segment < 0 || std::size_t(e.m_segment) >= segments) throw WzError(eInvalidIndex);
        m_datIdx.m_entries.push_back(e);
    }
}

// Works in two passes, because a record's length is not stored in its header: it is the distance
// to the next record's data, so all offsets must be known first.
void FileController::readDataSegment(std::int32_t index, const std::vector<std::uint32_t>& records)
{
    DataSegment segment;
    enterSegment(index, segment);
    for (std::uint32_t k : records)
    {
        // Added even when the header turns out to be absent, which keeps this list parallel to the
        // index list passed in.
        DataSegment::Record& r = segment.m_records.emplace_back();
        seekInSegment(segment, m_datIdx.m_entries[k].m_localOffset, 4);
        // Only four bytes are required for this test, as a place without a record may have fewer
        // than 20 left. When it passes, the place is sought again for the full header.
        if (m_pFiler->readInt32() != kDsRecordHeaderSize) continue;  // no data
        seekInSegment(segment, m_datIdx.m_entries[k].m_localOffset, std::uint64_t(kDsRecordHeaderSize));
        m_pFiler->readInt32();
        m_pFiler->readInt32();
        r.m_handle = std::uint64_t(m_pFiler->readInt64());
        r.m_value = std::uint32_t(m_pFiler->readInt32());
        r.m_state = DataSegment::kHeaderRead;
    }
    const std::int64_t dataArea = std::int64_t(segment.m_dataAreaPosition) * 16;
    const std::uint64_t end = segmentEnd(segment);
    for (std::size_t k = 0; k < segment.m_records.size(); ++k)
    {
        DataSegment::Record& r = segment.m_records[k];
        if (r.m_state != DataSegment::kHeaderRead) continue;
        // Seen as signed so that a negative offset is caught by the range check below.
        const std::int64_t offset = std::int32_t(r.m_value);
        // Up to the next record, or the rest of the segment.
        std::int64_t size = -1;
        if (k + 1 < segment.m_records.size() && segment.m_records[k + 1].m_state == DataSegment::kHeaderRead)
            size = std::int64_t(std::int32_t(segment.m_records[k + 1].m_value)) - offset;
        // Covers the last record, a next record without header, and offsets that do not ascend.
        // With a segment size of 512, a data area at 128 and records at 0 and 64, the first is 64
        // bytes and the last 512 - 64 - 128 = 320.
        if (size < 0) size = std::int64_t(segment.m_size) - offset - dataArea;
        // The record lies inside its segment.
        const std::int64_t start = std::int64_t(segment.m_start) + dataArea + offset;
        if (dataArea < std::int64_t(kDsSegmentHeaderSize) || offset < 0 || size < 0 ||
            std::uint64_t(start) > end || std::uint64_t(size) > end - std::uint64_t(start))
            throw WzError(eInvalidIndex);
        readRecordData(segment, k, std::uint64_t(start), std::uint64_t(size), m_datIdx.m_entries[records[k]].m_schema);
    }
}

void FileController::readRecordData(DataSegment& segment, std::size_t k, std::uint64_t dataStart,
                                    std::uint64_t size, std::int32_t schemaIndex)
{
    WzDsDataStore& target = store();
    DataSegment::Record& r = segment.m_records[k];
    const auto schemaIt = target.m_schemaMap.find(schemaIndex);
    // With -1 the record is still classified in the segment's lists, but nothing goes into the
    // store.
    const int kind = schemaIt == target.m_schemaMap.end() ? -1 : schemaIt->second->m_dataKind;

    if (size < 4) return;  // no room for the leading value: no data
    m_pStream->seek(std::int64_t(dataStart), kSeekFromStart);
    const std::uint32_t c = std::uint32_t(m_pFiler->readInt32());
    // Compared in 64 bits: c + 4 wraps in 32.
    if (std::uint64_t(c) + 4 <= size)
    {
        r.m_state = DataSegment::kInline;
        // Overwrites the data offset. The caller has already used this record's offset, both for
        // itself and for the length of the record before it.
        r.m_value = std::uint32_t(segment.m_inline.size());
        segment.m_inline.push_back({dataStart + 4, c});
        if (kind < 0) return;
        if (m_bKeepInFile)
        {
            target.addLocator(kind, r.m_handle, std::make_shared<DataInFileAsRecord>(std::int64_t(dataStart + 4), c));
            return;
        }
        takeBudget(c);
        std::vector<std::uint8_t> bytes(c);
        // An empty record reads nothing but is still stored, with zero bytes.
        if (c) m_pFiler->readBytes(bytes.data(), c);
        target.putBytes(kind, r.m_handle, bytes.data(), bytes.size());
        return;
    }
    if (c != kDsBlobMarker) return;  // no data
    // The reference and its page list lie within the record.
    if (size - 4 < kDsBlobReferenceSize) throw WzError(eUnexpectedEndOfFile);
    DataSegment::BlobReference ref;
    ref.m_value0 = m_pFiler->readInt64();
    const std::int32_t pages = m_pFiler->readInt32();
    m_pFiler->readInt32();
    ref.m_value2 = m_pFiler->readInt32();
    ref.m_value3 = m_pFiler->readInt32();
    m_pFiler->readInt32();
    m_pFiler->readInt32();
    // Each page takes two 32-bit values. A record of 52 bytes leaves 52 - 4 - 32 = 16, room for
    // two pages.
    if (pages < 0 || std::uint64_t(pages) > (size - 4 - kDsBlobReferenceSize) / 8)
        throw WzError(eUnexpectedEndOfFile);
    std::set<std::int32_t> seen;
    for (std::int32_t i = 0; i < pages; ++i)
    {
        const std::int32_t seg = m_pFiler->readInt32();
        const std::int32_t pageSize = m_pFiler->readInt32();
        if (seg < 0 || std::size_t(seg) >= m_segIdx.m_entries.size()) throw WzError(eInvalidIndex);
        // A page listed twice would let a few bytes assemble a great deal.
        if (!seen.insert(seg).second) throw WzError(eInvalidInput);
        // The listed size serves locators only; when data is read now, the size comes from the
        // page's own segment.
        ref.m_pages.push_back({seg, pageSize});
    }
    r.m_state = DataSegment::kBlob;
    r.m_value = std::uint32_t(segment.m_blobs.size());
    segment.m_blobs.push_back(ref);
    if (kind < 0) return;
    if (m_bKeepInFile)
    {
        std::vector<DataInFileAsBlob::Page> located;
        for (const auto& page : ref.m_pages)
            located.push_back({std::int64_t(m_sectionStart + m_segIdx.m_entries[std::size_t(page[0])].m_offset),
                               std::uint32_t(page[1])});
        target.addLocator(kind, r.m_handle, std::make_shared<DataInFileAsBlob>(std::move(located)));
        return;
    }
    WzMemoryStreamPtr pOut = newMemoryStream();
    // Pages are joined in list order. Each call moves the stream, so the page list had to be read
    // completely before this loop.
    for (const auto& page : ref.m_pages) appendBlobPage(page[0], pOut.get());
    pOut->rewind();
    target.putStream(kind, r.m_handle, pOut.get());
}

void FileController::appendBlobPage(std::int32_t segmentIndex, WzStreamBuf* pOut)
{
    Blob01Segment blob;
    enterSegment(segmentIndex, blob);
    need(1, kDsBlobValuesSize);
    blob.m_value0 = m_pFiler->readInt64();
    blob.m_value1 = m_pFiler->readInt64();
    blob.m_value2 = m_pFiler->readInt32();
    blob.m_value3 = m_pFiler->readInt32();
    blob.m_pageSize = m_pFiler->readInt64();
    // Refuses a negative page size and one that runs past the section, before the conversion to
    // unsigned.
    need(blob.m_pageSize, 1);
    takeBudget(std::uint64_t(blob.m_pageSize));
    m_pStream->copyRangeTo(pOut, m_pStream->position(), m_pStream->position() + std::uint64_t(blob.m_pageSize));
}

void FileController::readSearch()
{
    m_search.m_entries.clear();
    enterSegment(m_header[11], m_search);
    WzFlatFiler& f = *m_pFiler;
    const std::int32_t count = f.readInt32();
    // An entry takes at least its schema index, record count and group count.
    need(count, 16);
    for (std::int32_t i = 0; i < count; ++i)
    {
        // The reference stays valid through the loop body, since entries are added only at its
        // top.
        SearchEntry& e = m_search.m_entries.emplace_back();
        e.m_schemaIndex = f.readInt32();
        const std::int64_t k = f.readInt64();
        need(k, 8);
        for (std::int64_t j = 0; j < k; ++j) e.m_records.push_back(f.readInt64());
        const std::int32_t groups = f.readInt32();
        // With no groups the extra 32-bit value is absent too, and the next entry follows at once.
        if (groups == 0) continue;
        f.readInt32();
        need(groups, 4);
        for (std::int32_t g = 0; g < groups; ++g)
        {
            std::vector<SearchHandle>& group = e.m_groups.emplace_back();
            const std::int32_t h = f.readInt32();
            // A handle item takes at least its 8-byte handle and 8-byte record count, hence 16.
            need(h, 16);
            for (std::int32_t j = 0; j < h; ++j)
            {
                SearchHandle& item = group.emplace_back();
                item.m_handle = std::uint64_t(f.readInt64());
                const std::int64_t c = f.readInt64();
                need(c, 8);
                for (std::int64_t n = 0; n < c; ++n) item.m_records.push_back(f.readInt64());
            }
        }
    }
}

bool readDataStorageSection(WzDbDatabase* pDb, WzDbAuditInfo* pAudit, WzStreamBuf* pSection)
{
    // Nothing to read from or into is answered with false and no report.
    if (!pDb || !pSection) return false;
    try
    {
        WzRxClass* pClass = FileController::desc();
        const WzRxObjectPtr pMade = pClass ? pClass->createObject() : WzRxObjectPtr();
        auto* pReader = dynamic_cast<FileController*>(pMade.get());
        // Also reached when the class has no descriptor or makes another type. The throw lands in
        // the handler below, so it is reported like bad section data.
        if (!pReader) throw WzError(eNotInitializedYet);
        pReader->setDatabase(pDb);
        pReader->setStream(pSection);
        pReader->readFile();
        return true;
    }
    catch (const WzError&)
    {
        const WzString text(u"File section \"AcDb:AcDsPrototype\" has invalid data");
        if (pAudit)
        {
            pAudit->errorsFound(1);
            pAudit->reportError(WzString(u".dwg file"), text, WzString(), WzString(u"Removed"));
        }
        else if (WzDbHostAppServices* pServices = pDb->appServices())
            pServices->warning(text + WzString(u": Removed"));
    }
    return false;
}
} // namespace WzDs
