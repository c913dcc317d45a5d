#pragma once
// A small writer of paged DWG files (2004 and 2007 layouts) over the
// engine's encoders, for hand-made fixtures: sections, their pages and the
// maps are described explicitly, so a test can state hostile values, and
// hooks can edit the decoded maps before they are coded.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

#include "fileio/paged/WzDwgPagedStream.h"
#include "fileio/paged/WzDwgR18FileController.h"
#include "fileio/paged/WzDwgR18Lz77.h"
#include "fileio/paged/WzDwgR21Codes.h"
#include "fileio/paged/WzDwgR21Compression.h"
#include "fileio/paged/WzDwgR21FileController.h"

namespace wzpaged
{
using Bytes = std::vector<std::uint8_t>;

inline void putLe32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void putLe64(Bytes& b, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Bytes that compress a little and differ from section to section.
inline Bytes patternBytes(std::size_t n, unsigned seed)
{
    Bytes b(n);
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < n; ++i)
    {
        x = x * 1103515245u + 12345u;
        b[i] = (i % 7 == 0) ? static_cast<std::uint8_t>(x >> 24) : static_cast<std::uint8_t>("DWGpaged"[i % 8]);
    }
    return b;
}

// --- 2004 layout ------------------------------------------------------------------------

struct R18Page
{
    std::uint64_t start = 0;
    Bytes data;                  // decoded bytes of the page
    std::int32_t number = -1;    // page number; -1: the next free one
    std::int64_t mapCompressedDelta = 0;  // added to the size the section map lists
};

struct R18Section
{
    std::string name;
    std::int64_t dataSize = 0;
    std::uint32_t pageSize = 0x100;
    std::int32_t compression = 2;
    std::int32_t id = 1;
    std::int32_t encryption = 0;
    std::vector<R18Page> pages;

    // A section whose bytes are split into pages of pageSize.
    static R18Section of(const std::string& name, std::int32_t id, const Bytes& bytes, std::uint32_t pageSize,
                         std::int32_t compression = 2)
    {
        R18Section s;
        s.name = name;
        s.id = id;
        s.pageSize = pageSize;
        s.compression = compression;
        s.dataSize = static_cast<std::int64_t>(bytes.size());
        for (std::size_t at = 0; at < bytes.size(); at += pageSize)
        {
            R18Page p;
            p.start = at;
            p.data.assign(bytes.begin() + std::ptrdiff_t(at),
                          bytes.begin() + std::ptrdiff_t(std::min<std::size_t>(bytes.size(), at + pageSize)));
            s.pages.push_back(p);
        }
        return s;
    }
};

class R18Writer
{
public:
    std::vector<R18Section> sections;
    // Extra page-map records written before the maps: {number, size}; a
    // negative number is a gap. Filler of min(size, 4096) bytes is written.
    std::vector<std::pair<std::int32_t, std::int32_t>> extraRecords;
    std::function<void(Bytes&)> editSectionMap;
    std::function<void(Bytes&)> editPageMap;
    std::function<void(Bytes&)> editHeaderBlock;  // descrambled, before its CRC
    // Where each data page landed: file address of its header.
    std::vector<std::uint64_t> pageAddresses;

    Bytes build()
    {
        Bytes out(0x100, 0);
        std::memcpy(out.data(), "AC1018", 6);
        const auto S = wzDwgR18ScrambleSequence();
        struct Rec
        {
            std::int32_t number;
            std::int32_t size;
        };
        std::vector<Rec> records;
        std::int32_t next = 1;
        WzDwgR18Lz77 lz;
        pageAddresses.clear();

        auto pad32 = [&](std::size_t from) {
            for (std::size_t i = 0; (out.size() - from) % 32 != 0; ++i) out.push_back(S[i & 0xFF]);
        };

        Bytes map;
        putLe32(map, static_cast<std::uint32_t>(sections.size()));
        putLe32(map, 2);
        putLe32(map, 0x7400);
        putLe32(map, 0);
        putLe32(map, static_cast<std::uint32_t>(sections.size()));
        for (R18Section& s : sections)
        {
            Bytes desc;
            putLe64(desc, static_cast<std::uint64_t>(s.dataSize));
            putLe32(desc, static_cast<std::uint32_t>(s.pages.size()));
            putLe32(desc, s.pageSize);
            putLe32(desc, 1);
            putLe32(desc, static_cast<std::uint32_t>(s.compression));
            putLe32(desc, static_cast<std::uint32_t>(s.id));
            putLe32(desc, static_cast<std::uint32_t>(s.encryption));
            char name[64] = {};
            std::memcpy(name, s.name.data(), std::min<std::size_t>(63, s.name.size()));
            desc.insert(desc.end(), name, name + 64);
            for (R18Page& p : s.pages)
            {
                Bytes stored;
                if (s.compression == 2)
                    lz.encode(p.data.data(), p.data.size(), stored);
                else
                    stored = p.data;
                const std::int32_t number = p.number >= 0 ? p.number : next++;
                if (p.number >= 0) next = std::max(next, p.number + 1);
                const std::uint64_t address = out.size();
                pageAddresses.push_back(address);
                const std::uint32_t padded = 32 + ((static_cast<std::uint32_t>(stored.size()) + 31) & ~31u);
                std::uint32_t w[8] = {kWzDwgR18DataPageType, static_cast<std::uint32_t>(s.id),
                                      static_cast<std::uint32_t>(stored.size()), padded,
                                      static_cast<std::uint32_t>(p.start), static_cast<std::uint32_t>(p.start >> 32), 0, 0};
                w[7] = wzDwgPageChecksum(0, stored.data(), stored.size());
                std::uint8_t h[32];
                for (int i = 0; i < 8; ++i) wzPutLe32(h + 4 * i, w[i]);
                w[6] = wzDwgPageChecksum(w[7], h, 32);
                const std::uint32_t mask = kWzDwgR18PageMask ^ static_cast<std::uint32_t>(address);
                for (int i = 0; i < 8; ++i) putLe32(out, w[i] ^ mask);
                out.insert(out.end(), stored.begin(), stored.end());
                pad32(address);
                records.push_back({number, static_cast<std::int32_t>(out.size() - address)});
                putLe32(desc, static_cast<std::uint32_t>(number));
                putLe32(desc, static_cast<std::uint32_t>(std::int64_t(stored.size()) + p.mapCompressedDelta));
                putLe64(desc, p.start);
            }
            map.insert(map.end(), desc.begin(), desc.end());
        }
        for (const auto& [number, size] : extraRecords)
        {
            records.push_back({number, size});
            if (size > 0) out.insert(out.end(), std::min<std::size_t>(std::size_t(size), 4096), 0);
            if (number >= next) next = number + 1;
        }
        if (editSectionMap) editSectionMap(map);
        const std::int32_t sectionMapNumber = next++;
        const std::uint64_t sectionMapAddress = out.size();
        writeSystemPage(out, lz, kWzDwgR18SectionMapType, map, 0);
        records.push_back({sectionMapNumber, static_cast<std::int32_t>(out.size() - sectionMapAddress)});

        const std::int32_t pageMapNumber = next++;
        const std::uint64_t pageMapAddress = out.size();
        std::uint32_t reserve = 0x40;
        Bytes pageMap;
        for (;;)
        {
            pageMap.clear();
            for (const Rec& r : records)
            {
                putLe32(pageMap, static_cast<std::uint32_t>(r.number));
                putLe32(pageMap, static_cast<std::uint32_t>(r.size));
                if (r.number < 0)
                    for (int i = 0; i < 4; ++i) putLe32(pageMap, 0);
            }
            putLe32(pageMap, static_cast<std::uint32_t>(pageMapNumber));
            putLe32(pageMap, reserve);
            if (editPageMap) editPageMap(pageMap);
            Bytes probe;
            lz.encode(pageMap.data(), pageMap.size(), probe);
            if (20 + probe.size() <= reserve) break;
            reserve *= 2;
        }
        writeSystemPage(out, lz, kWzDwgR18PageMapType, pageMap, reserve);

        std::uint8_t b[0x6C] = {};
        std::memcpy(b, "AcFssFcAJMB", 12);
        auto p32 = [&](std::size_t at, std::uint32_t v) { wzPutLe32(b + at, v); };
        auto p64 = [&](std::size_t at, std::uint64_t v) { wzPutLe64(b + at, v); };
        p32(0x28, static_cast<std::uint32_t>(pageMapNumber));
        p64(0x2C, pageMapAddress + reserve - 0x100);
        p32(0x3C, 0);
        p32(0x40, static_cast<std::uint32_t>(records.size() + 1));
        p32(0x50, static_cast<std::uint32_t>(pageMapNumber));
        p64(0x54, pageMapAddress - 0x100);
        p32(0x5C, static_cast<std::uint32_t>(sectionMapNumber));
        p32(0x60, static_cast<std::uint32_t>(pageMapNumber));
        Bytes block(b, b + 0x6C);
        if (editHeaderBlock) editHeaderBlock(block);
        wzPutLe32(block.data() + 0x68, 0);
        wzPutLe32(block.data() + 0x68, static_cast<std::uint32_t>(crc32(0, block.data(), 0x6C)));
        for (int i = 0; i < 0x6C; ++i) out[0x80 + std::size_t(i)] = block[std::size_t(i)] ^ S[std::size_t(i)];
        return out;
    }

private:
    // A system page; padded with zeros to reserve bytes when it is nonzero.
    static void writeSystemPage(Bytes& out, WzDwgR18Lz77& lz, std::uint32_t type, const Bytes& data,
                                std::uint32_t reserve)
    {
        const std::size_t at = out.size();
        Bytes stored;
        lz.encode(data.data(), data.size(), stored);
        std::uint8_t h[20];
        wzPutLe32(h, type);
        wzPutLe32(h + 4, static_cast<std::uint32_t>(data.size()));
        wzPutLe32(h + 8, static_cast<std::uint32_t>(stored.size()));
        wzPutLe32(h + 12, 2);
        wzPutLe32(h + 16, 0);
        const std::uint32_t sum = wzDwgPageChecksum(wzDwgPageChecksum(0, h, 20), stored.data(), stored.size());
        wzPutLe32(h + 16, sum);
        out.insert(out.end(), h, h + 20);
        out.insert(out.end(), stored.begin(), stored.end());
        const std::size_t size = reserve ? reserve : ((out.size() - at + 31) & ~std::size_t(31));
        out.resize(at + size, 0);
    }
};

// --- 2007 layout ------------------------------------------------------------------------

struct R21Page
{
    std::uint64_t start = 0;
    Bytes data;
    std::int64_t id = -1;  // -1: the next free one
    bool compress = true;
};

struct R21Section
{
    std::u16string name;
    std::uint64_t dataSize = 0;
    std::uint64_t pageSize = 0x7400;
    std::uint64_t encryption = 0;
    std::uint64_t encoding = 4;
    std::vector<R21Page> pages;

    static R21Section of(const std::u16string& name, const Bytes& bytes, std::size_t pageBytes,
                         std::uint64_t encoding = 4)
    {
        R21Section s;
        s.name = name;
        s.encoding = encoding;
        s.dataSize = bytes.size();
        for (std::size_t at = 0; at < bytes.size(); at += pageBytes)
        {
            R21Page p;
            p.start = at;
            p.data.assign(bytes.begin() + std::ptrdiff_t(at),
                          bytes.begin() + std::ptrdiff_t(std::min(bytes.size(), at + pageBytes)));
            s.pages.push_back(p);
        }
        return s;
    }
};

class R21Writer
{
public:
    std::vector<R21Section> sections;
    bool headerStored = false;        // header record written uncompressed
    std::int32_t storedLength = -272;  // the length stored for it (-272 is right)
    std::uint64_t crcSeed = 0;        // the header's CRC seed field
    std::uint64_t mapSeedField = 0;   // stored map CRC seed (gathered when crcSeed != 0)
    std::uint64_t correctionFactor = 1;
    std::uint64_t extraLargestId = 0;  // added to the header's largest page id
    std::function<void(Bytes&)> editSectionMap;
    std::function<void(Bytes&)> editPageMap;
    std::function<void(Bytes&)> editHeaderRecord;  // before its CRC
    std::vector<std::uint64_t> pageOffsets;          // of every data page, from 0x480

    Bytes build()
    {
        Bytes out(0x480, 0);
        std::memcpy(out.data(), "AC1021", 6);
        out[0x0B] = 3;
        WzDwgR21Compressor comp;
        std::vector<std::pair<std::uint64_t, std::int64_t>> records;  // size, id
        std::int64_t next = 1;
        pageOffsets.clear();

        auto pad32 = [&](std::size_t from) {
            while ((out.size() - from) % 32) out.push_back(0);
        };

        Bytes map;
        for (R21Section& s : sections)
        {
            putLe64(map, s.dataSize);
            putLe64(map, s.pageSize);
            putLe64(map, s.encryption);
            putLe64(map, 0x1234);
            const std::uint64_t nameBytes = s.name.empty() ? 0 : 2 * (s.name.size() + 1);
            putLe64(map, nameBytes);
            putLe64(map, 0);
            putLe64(map, s.encoding);
            putLe64(map, s.pages.size());
            for (char16_t c : s.name)
            {
                map.push_back(static_cast<std::uint8_t>(c));
                map.push_back(static_cast<std::uint8_t>(c >> 8));
            }
            if (nameBytes) map.insert(map.end(), 2, 0);
            for (R21Page& p : s.pages)
            {
                Bytes stored;
                if (p.compress) comp.compress(p.data.data(), p.data.size(), stored);
                if (!p.compress || stored.size() >= p.data.size()) stored = p.data;
                const std::uint64_t cs = stored.size();
                const std::uint64_t crc = crc64R(stored.data(), cs, wzDwgSeedA(crcSeed + cs));
                const std::uint32_t sum = pageChecksum2007(p.data.data(), p.data.size(), crcSeed);
                const std::int64_t id = p.id >= 0 ? p.id : next++;
                if (p.id >= 0) next = std::max(next, p.id + 1);
                const std::size_t at = out.size();
                pageOffsets.push_back(at - 0x480);
                if (s.encoding == 4)
                {
                    const std::uint64_t m = (((cs + 7) & ~std::uint64_t(7)) + 250) / 251;
                    Bytes padded(stored);
                    padded.resize(m * 251, 0);
                    Bytes coded(m * 255);
                    rsEncodeInterleaved(coded.data(), padded.data(), m, wzDwgRsPageCode());
                    out.insert(out.end(), coded.begin(), coded.end());
                }
                else
                {
                    out.insert(out.end(), stored.begin(), stored.end());
                }
                pad32(at);
                records.push_back({out.size() - at, id});
                putLe64(map, p.start);
                putLe64(map, s.pageSize);
                putLe64(map, static_cast<std::uint64_t>(id));
                putLe64(map, p.data.size());
                putLe64(map, cs);
                putLe64(map, sum);
                putLe64(map, crc);
            }
        }
        if (editSectionMap) editSectionMap(map);
        const std::uint64_t mapSeed = crcSeed ? gatherSeedBits(mapSeedField) : 0;
        const std::int64_t sectionMapId = next++;
        SystemPage sm = writeSystemPage(out, comp, map, mapSeed, true);
        records.push_back({sm.fileSize, sectionMapId});

        const std::int64_t pageMapId = next++;
        const std::uint64_t pageMapOffset = out.size() - 0x480;
        Bytes pageMap;
        for (const auto& [size, id] : records)
        {
            putLe64(pageMap, size);
            putLe64(pageMap, static_cast<std::uint64_t>(id));
        }
        // The page map's own record: its size is that of a stored page of
        // this length, coded with correction factor 1.
        const std::uint64_t own = storedSystemPageSize(pageMap.size() + 16);
        putLe64(pageMap, own);
        putLe64(pageMap, static_cast<std::uint64_t>(pageMapId));
        if (editPageMap) editPageMap(pageMap);
        SystemPage pm = writeSystemPage(out, comp, pageMap, mapSeed, false);

        using F = WzDwgR21FileHeader;
        WzDwgR21FileHeader h;
        h[F::kHeaderSize] = 0x70;
        h[F::kFileSize] = out.size();
        h[F::kPageMapCrcCompressed] = pm.crcCompressed;
        h[F::kPageMapCorrectionFactor] = 1;
        h[F::kPageMapCrcSeed] = mapSeedField;
        h[F::kPageMapOffset] = pageMapOffset;
        h[F::kPageMapId] = static_cast<std::uint64_t>(pageMapId);
        h[F::kPageMapSizeCompressed] = pm.compressedSize;
        h[F::kPageMapSizeUncompressed] = pageMap.size();
        h[F::kPageCount] = records.size() + 1;
        h[F::kLargestPageId] = static_cast<std::uint64_t>(pageMapId) + extraLargestId;
        h[F::kPageMapCrcUncompressed] = pm.crcUncompressed;
        h[F::kSectionCount] = sections.size();
        h[F::kSectionMapCrcUncompressed] = sm.crcUncompressed;
        h[F::kSectionMapSizeCompressed] = sm.compressedSize;
        h[F::kSectionMapPageId] = static_cast<std::uint64_t>(sectionMapId);
        h[F::kSectionMapSizeUncompressed] = map.size();
        h[F::kSectionMapCrcCompressed] = sm.crcCompressed;
        h[F::kSectionMapCorrectionFactor] = correctionFactor;
        h[F::kSectionMapCrcSeed] = mapSeedField;
        h[F::kCrcSeed] = crcSeed;
        Bytes rec;
        for (int i = 0; i < F::kFieldCount; ++i) putLe64(rec, h.m_fields[i]);
        if (editHeaderRecord) editHeaderRecord(rec);
        wzPutLe64(rec.data() + 264, 0);
        wzPutLe64(rec.data() + 264, crc64N(rec.data(), 272, wzDwgSeedB(272)));

        Bytes data;
        std::int32_t c = storedLength, d = -1;
        if (!headerStored)
        {
            comp.compress(rec.data(), rec.size(), data);
            c = static_cast<std::int32_t>(data.size());
            d = 0;
        }
        else
        {
            data = rec;
        }
        std::uint8_t block[3 * 239] = {};
        const std::uint64_t key = 0x0123456789ABCDE0ull;  // low five bits 0: no rotation
        std::uint8_t pair[16];
        wzPutLe64(pair, key);
        wzPutLe64(pair + 8, key);
        wzPutLe64(block, crc64N(pair, 16, 0x4211F0F5FFA5216Cull));
        wzPutLe64(block + 8, key);
        wzPutLe64(block + 0x10, crc64N(data.data(), data.size(), wzDwgSeedB(static_cast<std::uint64_t>(std::int64_t(c)))));
        wzPutLe32(block + 0x18, static_cast<std::uint32_t>(c));
        wzPutLe32(block + 0x1C, static_cast<std::uint32_t>(d));
        std::memcpy(block + 0x20, data.data(), data.size());
        rsEncodeInterleaved(out.data() + 0x80, block, 3, wzDwgRsHeaderCode());
        return out;
    }

private:
    struct SystemPage
    {
        std::uint64_t fileSize, compressedSize, crcCompressed, crcUncompressed;
    };

    std::uint64_t storedSystemPageSize(std::uint64_t n) const
    {
        const std::uint64_t m = (((n + 7) & ~std::uint64_t(7)) + 238) / 239;
        return (m * 255 + 31) & ~std::uint64_t(31);
    }

    SystemPage writeSystemPage(Bytes& out, WzDwgR21Compressor& comp, const Bytes& data, std::uint64_t seed,
                               bool compress)
    {
        Bytes stored;
        if (compress) comp.compress(data.data(), data.size(), stored);
        if (!compress || stored.size() >= data.size()) stored = data;
        const std::uint64_t cs = stored.size();
        SystemPage r{};
        r.compressedSize = cs;
        r.crcCompressed = crc64R(stored.data(), cs, wzDwgSeedA(seed + cs));
        r.crcUncompressed = crc64R(data.data(), data.size(), wzDwgSeedA(seed + data.size()));
        // A hostile factor is only stated in the header; the page is coded with 1.
        const std::uint64_t factor = compress && correctionFactor <= 16 ? correctionFactor : 1;
        const std::uint64_t D = ((cs + 7) & ~std::uint64_t(7)) * factor;
        const std::uint64_t m = (D + 238) / 239;
        stored.resize(m * 239, 0);
        const std::size_t at = out.size();
        out.resize(at + m * 255, 0);
        rsEncodeInterleaved(out.data() + at, stored.data(), m, wzDwgRsHeaderCode());
        while ((out.size() - at) % 32) out.push_back(0);
        r.fileSize = out.size() - at;
        return r;
    }
};
} // namespace wzpaged
