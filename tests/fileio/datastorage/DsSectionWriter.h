/*
 * Builds a section of data storage in memory as one byte vector. A test fills the public lists of
 * the writer class and calls its build method, which makes each segment on its own, lays them out
 * at aligned offsets and writes the index of segments last, once the offsets are known. While
 * segments are made, places of interest are noted relative to the segment's start, then turned
 * into offsets in the whole section. Little-endian helpers do the number writing, and nothing
 * checks that the lists agree with each other, so malformed input can be written too.
 */
#pragma once
// A small writer of data-storage sections for tests: schemas, inline and
// paged records, laid out as a drawing writes them (file header, then
// "segidx", "datidx", "_data_", "schidx", "schdat", "search" and the "blob01"
// pages). The places of the values that hostile tests change are recorded.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "runtime/streams/WzStreamBuf.h"

namespace dstest
{
// One property of a schema, written by schDat(). The name goes to a table at the end of that
// segment and the property holds its index there.
struct PropertyDef
{
    std::int32_t flags = 0;
    std::string name;
    std::int32_t type = 0;
    std::int32_t valueSize = 0;  // written for type 14
    std::int32_t extra = 0;      // written when flags is 1 or 8
    // Raw bytes of each value, written one after another with no length, so each must already have
    // the size that the property's type calls for.
    std::vector<std::vector<std::uint8_t>> values;
};

// A schema's position in the writer's list is its id: records, "schidx" and "search" refer to it
// by that number.
struct SchemaDef
{
    std::string name;
    std::vector<std::int64_t> indexValues;
    std::vector<PropertyDef> properties;
};

// One record, spread over three segments: an index entry in "datidx", a header and data in
// "_data_", and a listing under its schema in "search". The schema number is not checked; one that
// matches no schema is still written to "datidx" but is listed nowhere in "search".
struct RecordDef
{
    std::uint64_t handle = 0;
    std::int32_t schema = 0;
    std::vector<std::uint8_t> data;
    // Pages of a paged record: indexes into the writer's pages, in reference order.
    std::vector<int> pages;
    // When set, the data field is ignored and references to pages are written in its place;
    // rawLead takes precedence over both.
    bool paged = false;
    // A record header whose first value is not 20.
    bool badHeader = false;
    // Written instead of the data's length when set (with no data after it).
    bool rawLead = false;
    std::uint32_t lead = 0;
    // Bytes after the record's data that still belong to it.
    std::size_t padding = 0;
    // Written to "datidx" with segment index 0.
    bool segmentZero = false;
};

// The whole content of a stream (empty for none).
inline std::vector<std::uint8_t> streamBytes(WzStreamBuf* p)
{
    std::vector<std::uint8_t> out;
    if (!p) return out;
    // Reading starts from the beginning whatever the current position, and the old position is not
    // restored.
    p->rewind();
    out.resize(std::size_t(p->size()));
    if (!out.empty()) p->readBytes(out.data(), std::uint32_t(out.size()));
    return out;
}

inline RecordDef record(std::uint64_t handle, std::int32_t schema, std::vector<std::uint8_t> data = {})
{
    RecordDef r;
    r.handle = handle;
    r.schema = schema;
    r.data = std::move(data);
    return r;
}

// Fill the lists, then call build(). The list positions are the numbers written to the section, so
// reordering schemas or pages changes what records refer to.
class SectionWriter
{
public:
    std::vector<SchemaDef> schemas;
    std::vector<RecordDef> records;
    // Page i becomes segment kFirstBlob + i, so page 0 is segment 6. Pages that no record refers
    // to are written as well.
    std::vector<std::vector<std::uint8_t>> pages;
    // Written as 8 bytes each at the start of the "schdat" data, ahead of the schemas, and indexed
    // by "schidx" when there is at least one schema.
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    // Places (byte offsets in the section) of values hostile tests change.
    std::map<std::string, std::size_t> at;
    // Segment indexes.
    static constexpr int kSegIdx = 0, kDatIdx = 1, kData = 2, kSchIdx = 3, kSchDat = 4, kSearch = 5, kFirstBlob = 6;

    // The two schemas of a drawing: thumbnail (id 0) and ACIS data (id 1).
    void addStandardSchemas()
    {
        // Schemas are appended, so the ids 0 and 1 hold only if the list was empty before the
        // call.
        for (const char* name : {"AcDb_Thumbnail_Schema", "AcDb3DSolid_ASM_Data"})
        {
            SchemaDef s;
            s.name = name;
            s.indexValues = {4, 5};
            PropertyDef id{0, "AcDbDs::ID", 10, 0, 0, {le(std::uint64_t(6), 8), le(std::uint64_t(7), 8)}};
            // The fifth character tells the two names apart: '_' in "AcDb_Thumbnail_Schema", '3'
            // in "AcDb3DSolid_ASM_Data".
            PropertyDef data{0, name[4] == '_' ? "Thumbnail_Data" : "ASM_Data", 15, 0, 0, {}};
            s.properties = {id, data};
            schemas.push_back(s);
        }
    }

    // Can be called again after the lists change: the recorded places are rebuilt from scratch, so
    // offsets taken from an earlier result may no longer fit.
    std::vector<std::uint8_t> build()
    {
        at.clear();
        std::vector<std::vector<std::uint8_t>> segs(std::size_t(kFirstBlob + pages.size()));
        segs[kDatIdx] = datIdx();
        segs[kData] = dataSegment();
        segs[kSchDat] = schDat();  // places the schemas that "schidx" names
        segs[kSchIdx] = schIdx();
        segs[kSearch] = search();
        for (std::size_t i = 0; i < pages.size(); ++i) segs[kFirstBlob + i] = blob(i);
        // The file header, segidx at 0x80, then the segments in index order,
        // each at a 16-byte boundary.
        const std::size_t count = segs.size();
        std::vector<std::size_t> offsets(count), sizes(count);
        // Space for "segidx" is reserved ahead of its content: a 48-byte header and 12 bytes per
        // segment. With no pages there are 6 segments, so 128 + 48 + 72 = 248, rounded up to 256
        // for the first segment after it.
        std::size_t pos = 0x80 + 48 + 12 * count;
        pos = (pos + 15) & ~std::size_t(15);
        for (std::size_t i = 1; i < count; ++i)
        {
            offsets[i] = pos;
            // The size excludes the gap up to the next boundary; those gaps stay zero in the
            // output.
            sizes[i] = segs[i].size();
            pos = (pos + segs[i].size() + 15) & ~std::size_t(15);
        }
        offsets[0] = 0x80;
        sizes[0] = 48 + 12 * count;
        std::vector<std::uint8_t> out(pos, 0);
        const std::int32_t header[14] = {0x6472616A, 0x80, 2, 2, 0, 1, 0x80, 0, std::int32_t(count),
                                         kSchIdx, kDatIdx, kSearch, 0, 0};
        for (int i = 0; i < 14; ++i) put(out, std::size_t(i) * 4, std::uint32_t(header[i]), 4);
        at["header.segidxCount"] = 32;
        at["header.schidx"] = 36;
        at["header.datidx"] = 40;
        at["header.search"] = 44;
        // Made last because its entries need the offset and size of each segment, its own
        // included. Its length equals sizes[0], so the copy below fits the reserved space.
        std::vector<std::uint8_t> segidx = segmentHeader("segidx", 0, sizes[0], 0, 0);
        for (std::size_t i = 0; i < count; ++i)
        {
            append(segidx, le(std::uint64_t(offsets[i]), 8));
            append(segidx, le(std::uint64_t(sizes[i]), 4));
        }
        std::memcpy(out.data() + 0x80, segidx.data(), segidx.size());
        at["segidx.entries"] = 0x80 + 48;
        for (std::size_t i = 1; i < count; ++i)
        {
            std::memcpy(out.data() + offsets[i], segs[i].data(), segs[i].size());
            for (auto& [key, place] : m_local[i]) at[key] = offsets[i] + place;
        }
        m_local.clear();
        return out;
    }

    // The low n bytes of v, lowest first: le(0xD5AC, 2) gives AC D5. Higher bytes are dropped
    // silently, and n must not exceed 8, the width of v.
    static std::vector<std::uint8_t> le(std::uint64_t v, int n)
    {
        std::vector<std::uint8_t> b(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) b[std::size_t(i)] = std::uint8_t(v >> (8 * i));
        return b;
    }
    // Overwrites bytes that already exist; it never grows the vector, and a place past the end
    // throws std::out_of_range.
    static void put(std::vector<std::uint8_t>& b, std::size_t place, std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i) b.at(place + std::size_t(i)) = std::uint8_t(v >> (8 * i));
    }

private:
    // Places by segment index, relative to the segment's start, until build() adds the segment's
    // offset and moves them to the public map.
    std::map<std::size_t, std::map<std::string, std::size_t>> m_local;

    static void append(std::vector<std::uint8_t>& b, const std::vector<std::uint8_t>& more)
    {
        b.insert(b.end(), more.begin(), more.end());
    }
    static void pad16(std::vector<std::uint8_t>& b)
    {
        while (b.size() % 16) b.push_back(0x55);
    }
    // Always 48 bytes, which other methods rely on: the size is at 16, the name table at 32 and
    // the data area at 36, the latter two in units of 16 bytes. Exactly six characters of the name
    // are read, without a terminator.
    static std::vector<std::uint8_t> segmentHeader(const char* name, int index, std::size_t size,
                                                   std::int32_t nameTable, std::int32_t dataArea)
    {
        std::vector<std::uint8_t> h = le(0xD5AC, 2);
        for (int i = 0; i < 6; ++i) h.push_back(std::uint8_t(name[i]));
        append(h, le(std::uint64_t(index), 4));
        append(h, le(0, 4));
        append(h, le(size, 4));
        append(h, le(0, 4));
        append(h, le(1, 4));
        append(h, le(0, 4));
        append(h, le(std::uint64_t(nameTable), 4));
        append(h, le(std::uint64_t(dataArea), 4));
        append(h, le(0, 8));
        return h;
    }
    // Call this after the last append, since the size covers the header and the whole content.
    static void setSize(std::vector<std::uint8_t>& seg) { put(seg, 16, seg.size(), 4); }

    std::vector<std::uint8_t> datIdx()
    {
        std::vector<std::uint8_t> s = segmentHeader("datidx", kDatIdx, 0, 0, 0);
        m_local[kDatIdx]["datidx.count"] = s.size();
        append(s, le(records.size(), 4));
        append(s, le(0, 4));
        for (std::size_t k = 0; k < records.size(); ++k)
        {
            m_local[kDatIdx]["datidx." + std::to_string(k)] = s.size();
            append(s, le(std::uint64_t(records[k].segmentZero ? 0 : kData), 4));
            // Offset of the record's header counted from the end of the segment header; it must
            // match the 20-byte headers that dataSegment() lays out.
            append(s, le(20 * k, 4));
            append(s, le(std::uint64_t(std::uint32_t(records[k].schema)), 4));
        }
        setSize(s);
        return s;
    }

    // Returns the bytes of one record in the data area: a bare lead value, a page list, or a
    // length followed by the data.
    std::vector<std::uint8_t> recordData(const RecordDef& r)
    {
        std::vector<std::uint8_t> d;
        if (r.rawLead)
            append(d, le(r.lead, 4));
        else if (r.paged)
        {
            // The fixed part of a page list is 36 bytes, followed by 8 bytes per page: its segment
            // index and size. A page number must be valid for the writer's list, as the lookup of
            // its size is unchecked.
            append(d, le(0xBB106BB1u, 4));
            append(d, le(0, 8));
            append(d, le(r.pages.size(), 4));
            for (int i = 0; i < 5; ++i) append(d, le(0, 4));
            for (int page : r.pages)
            {
                append(d, le(std::uint64_t(kFirstBlob + page), 4));
                append(d, le(pages[std::size_t(page)].size(), 4));
            }
        }
        else
        {
            append(d, le(r.data.size(), 4));
            append(d, r.data);
        }
        d.resize(d.size() + r.padding, 0x70);
        return d;
    }

    // Headers come first and the data follows, packed without alignment. With two records the
    // headers end at 48 + 40 = 88 and are padded to 96, so the data area is stored as 6. If the
    // first record has 5 bytes of inline data, it takes 4 + 5 = 9 bytes and the second starts at
    // offset 9.
    std::vector<std::uint8_t> dataSegment()
    {
        std::vector<std::uint8_t> s = segmentHeader("_data_", kData, 0, 0, 0);
        std::vector<std::vector<std::uint8_t>> datas;
        for (const RecordDef& r : records) datas.push_back(recordData(r));
        // Record headers, then the data area at a 16-byte boundary.
        const std::size_t headers = s.size();
        s.resize(headers + 20 * records.size());
        pad16(s);
        const std::size_t area = s.size();
        std::size_t offset = 0;
        for (std::size_t k = 0; k < records.size(); ++k)
        {
            const std::size_t h = headers + 20 * k;
            m_local[kData]["record." + std::to_string(k)] = h;
            put(s, h, records[k].badHeader ? 21 : 20, 4);
            put(s, h + 4, 0, 4);
            put(s, h + 8, records[k].handle, 8);
            put(s, h + 16, offset, 4);
            m_local[kData]["recorddata." + std::to_string(k)] = area + offset;
            append(s, datas[k]);
            offset += datas[k].size();
        }
        // The division is exact because the headers were padded to 16 bytes.
        put(s, 36, area / 16, 4);
        setSize(s);
        return s;
    }

    // Needs the schema places that schDat() collects, so it must run after it.
    std::vector<std::uint8_t> schIdx()
    {
        std::vector<std::uint8_t> s = segmentHeader("schidx", kSchIdx, 0, 0, 0);
        m_local[kSchIdx]["schidx.count"] = s.size();
        append(s, le(schemas.size(), 4));
        if (schemas.empty())
        {
            // With no schemas the segment ends right after the count: no pair entries and no name
            // table.
            setSize(s);
            return s;
        }
        append(s, le(0, 4));
        for (std::size_t i = 0; i < schemas.size(); ++i)
        {
            m_local[kSchIdx]["schidx." + std::to_string(i)] = s.size();
            append(s, le(i, 4));
            append(s, le(kSchDat, 4));
            append(s, le(m_schemaPlaces[i], 4));
        }
        append(s, le(0, 8));
        append(s, le(pairs.size(), 4));
        append(s, le(0, 4));
        for (std::size_t i = 0; i < pairs.size(); ++i)
        {
            append(s, le(kSchDat, 4));
            // Each pair takes 8 bytes at the start of the "schdat" data, so pair i lies at 8 * i
            // past the header.
            append(s, le(8 * i, 4));
            append(s, le(i, 4));
        }
        pad16(s);
        put(s, 32, s.size() / 16, 4);
        m_local[kSchIdx]["schidx.names"] = s.size();
        append(s, le(schemas.size(), 4));
        for (const SchemaDef& d : schemas)
        {
            for (char c : d.name) s.push_back(std::uint8_t(c));
            s.push_back(0);
        }
        setSize(s);
        return s;
    }

    std::vector<std::uint8_t> schDat()
    {
        std::vector<std::uint8_t> s = segmentHeader("schdat", kSchDat, 0, 0, 0);
        for (const auto& [a, b] : pairs)
        {
            append(s, le(std::uint32_t(a), 4));
            append(s, le(std::uint32_t(b), 4));
        }
        std::vector<std::string> names;
        m_schemaPlaces.clear();
        for (std::size_t i = 0; i < schemas.size(); ++i)
        {
            const SchemaDef& d = schemas[i];
            // Counted from the end of the 48-byte segment header, unlike the recorded place below,
            // which counts from the segment's start.
            m_schemaPlaces.push_back(s.size() - 48);
            m_local[kSchDat]["schema." + std::to_string(i)] = s.size();
            append(s, le(d.indexValues.size(), 2));
            for (std::int64_t v : d.indexValues) append(s, le(std::uint64_t(v), 8));
            append(s, le(d.properties.size(), 2));
            for (std::size_t j = 0; j < d.properties.size(); ++j)
            {
                const PropertyDef& p = d.properties[j];
                m_local[kSchDat]["property." + std::to_string(i) + "." + std::to_string(j)] = s.size();
                append(s, le(std::uint32_t(p.flags), 4));
                // Index of the name about to be added. Numbering runs on across schemas and equal
                // names are not merged: the standard schemas use 0 and 1, then 2 and 3, though
                // "AcDbDs::ID" occurs twice.
                append(s, le(names.size(), 4));
                names.push_back(p.name);
                // Bit 4 of the flags leaves out the type. The test for the extra value compares
                // the whole flags instead, so flags of 9 write none.
                if (!(p.flags & 4)) append(s, le(std::uint32_t(p.type), 4));
                if (p.type == 14) append(s, le(std::uint32_t(p.valueSize), 4));
                if (p.flags == 1 || p.flags == 8) append(s, le(std::uint32_t(p.extra), 4));
                m_local[kSchDat]["values." + std::to_string(i) + "." + std::to_string(j)] = s.size();
                append(s, le(p.values.size(), 2));
                for (const auto& v : p.values) append(s, v);
            }
        }
        pad16(s);
        put(s, 32, s.size() / 16, 4);
        m_local[kSchDat]["schdat.names"] = s.size();
        append(s, le(names.size(), 4));
        for (const std::string& n : names)
        {
            for (char c : n) s.push_back(std::uint8_t(c));
            s.push_back(0);
        }
        setSize(s);
        return s;
    }

    // Gives each schema two listings of its records: their indexes in order, then handle and index
    // together. A schema without records still gets its entry, with zero counts.
    std::vector<std::uint8_t> search()
    {
        std::vector<std::uint8_t> s = segmentHeader("search", kSearch, 0, 0, 0);
        m_local[kSearch]["search.count"] = s.size();
        append(s, le(schemas.size(), 4));
        for (std::size_t i = 0; i < schemas.size(); ++i)
        {
            std::vector<std::size_t> ks;
            for (std::size_t k = 0; k < records.size(); ++k)
                if (records[k].schema == std::int32_t(i)) ks.push_back(k);
            append(s, le(i, 4));
            m_local[kSearch]["search.records." + std::to_string(i)] = s.size();
            append(s, le(ks.size(), 8));
            for (std::size_t k : ks) append(s, le(k, 8));
            append(s, le(1, 4));
            append(s, le(0, 4));
            append(s, le(ks.size(), 4));
            for (std::size_t k : ks)
            {
                append(s, le(records[k].handle, 8));
                append(s, le(1, 8));
                append(s, le(k, 8));
            }
        }
        setSize(s);
        return s;
    }

    // The page's 8-byte length is at 72, after the 48-byte header and 24 more bytes, and the page
    // itself starts at 80. The recorded place is that of the length.
    std::vector<std::uint8_t> blob(std::size_t i)
    {
        std::vector<std::uint8_t> s = segmentHeader("blob01", int(kFirstBlob + i), 0, 0, 0);
        put(s, 12, 1, 4);
        append(s, le(0, 8));
        append(s, le(0, 8));
        append(s, le(0, 4));
        append(s, le(0, 4));
        m_local[kFirstBlob + i]["blob." + std::to_string(i)] = s.size();
        append(s, le(pages[i].size(), 8));
        append(s, pages[i]);
        setSize(s);
        return s;
    }

    // Filled by schDat() in schema order and read by schIdx(); it is cleared at each build so that
    // old places are not reused.
    std::vector<std::size_t> m_schemaPlaces;
};
} // namespace dstest
