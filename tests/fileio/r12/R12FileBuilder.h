#pragma once
// Hand-made DWG files of the releases before 13 for the loader's tests: a
// file header with its header variables, tables of fixed-size records and
// entity records with their CRCs, laid out the way those releases write them.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/r12/WzDwgR12FileLoader.h"

namespace wztest
{
// CRC-16/ARC (reflected 0xA001), computed here on its own.
inline std::uint16_t r12Crc(const std::uint8_t* p, std::size_t n, std::uint16_t crc)
{
    for (std::size_t i = 0; i < n; ++i)
    {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;
}

// Little-endian byte writer.
struct R12Bytes
{
    std::vector<std::uint8_t> b;
    R12Bytes& u8(unsigned v)
    {
        b.push_back(std::uint8_t(v));
        return *this;
    }
    R12Bytes& i16(int v)
    {
        u8(unsigned(v) & 0xFF);
        return u8((unsigned(v) >> 8) & 0xFF);
    }
    R12Bytes& i32(std::int64_t v)
    {
        for (int i = 0; i < 4; ++i) u8(unsigned(std::uint64_t(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    R12Bytes& f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) u8(unsigned(bits >> (8 * i)) & 0xFF);
        return *this;
    }
    R12Bytes& name(const std::string& s, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) u8(i < s.size() ? std::uint8_t(s[i]) : 0);
        return *this;
    }
    R12Bytes& str(const std::string& s)
    {
        i16(int(s.size()));
        for (char c : s) u8(std::uint8_t(c));
        return *this;
    }
    R12Bytes& raw(const std::vector<std::uint8_t>& v)
    {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    std::size_t size() const { return b.size(); }
};

// One entity record: type, flags, layer, opts, optional extra flags and
// extended data, then the body; length and CRC are filled in.
struct R12Entity
{
    int type = 1;
    int flags = 0;
    int layer = 0;
    int opts = 0;
    int extraFlags = -1;  // -1: none (flags 0x40 clear)
    std::vector<std::uint8_t> xdata;
    R12Bytes body;
    bool erased = false;
    int lengthOverride = -1;
};

struct R12Table
{
    int itemSize = 0;
    std::int64_t count = 0;
    std::vector<std::vector<std::uint8_t>> records;  // each padded to itemSize
    bool countOverride = false;
    std::int64_t address = -1;  // -1: where it is laid
};

class R12FileBuilder
{
public:
    std::string signature = "AC1009";
    int headerCount = 205;
    bool goodHeaderCrc = true;
    // Header fields written over the zero-filled variables (offset, bytes).
    std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> headerPatches;
    R12Table tables[11];
    std::vector<std::vector<std::uint8_t>> entities;  // the entity section's records
    std::vector<std::vector<std::uint8_t>> blocks;    // the block section's records
    std::vector<std::vector<std::uint8_t>> extras;    // the extra section's records
    bool zeroExtrasStart = false;

    int version() const
    {
        static const char* const names[] = {"AC1001", "AC1002", "AC1003", "AC1004", "AC1005",
                                            "AC1006", "AC1007", "AC1008", "AC1009"};
        for (int i = 0; i < 9; ++i)
            if (signature == names[i]) return 8 + i;
        return 16;
    }

    std::vector<std::uint8_t> record(const R12Entity& e) const
    {
        const int v = version();
        R12Bytes r;
        r.u8(unsigned(e.type) | (e.erased ? 0x80u : 0u));
        int flags = e.flags;
        if (e.extraFlags >= 0) flags |= 0x40;
        r.u8(unsigned(flags));
        r.i16(0);
        if (e.type != 18)
        {
            r.i16(e.layer);
            r.i16(e.opts);
            if (e.extraFlags >= 0) r.u8(unsigned(e.extraFlags));
            if (e.extraFlags >= 0 && (e.extraFlags & 0x02))
            {
                r.i16(int(e.xdata.size()));
                r.raw(e.xdata);
            }
        }
        r.raw(e.body.b);
        int length = int(r.size()) + (v >= 14 ? 2 : 0);
        if (e.lengthOverride >= 0) length = e.lengthOverride;
        r.b[2] = std::uint8_t(length & 0xFF);
        r.b[3] = std::uint8_t((length >> 8) & 0xFF);
        if (v >= 14)
        {
            const std::uint16_t crc = r12Crc(r.b.data(), r.size(), 0xC0C1);
            r.i16(crc);
        }
        return r.b;
    }

    // A jump record to an offset (bit 31 for the extra section).
    std::vector<std::uint8_t> jump(std::uint32_t offset) const
    {
        R12Entity e;
        e.type = 18;
        e.body.i32(std::int64_t(offset));
        return record(e);
    }

    // The file; the positions of the sections come back through the pointers.
    std::vector<std::uint8_t> build(std::size_t* pEntitiesStart = nullptr, std::size_t* pBlocksStart = nullptr,
                                    std::size_t* pExtrasStart = nullptr) const
    {
        const int v = version();
        const std::size_t headerSize = v >= 14 ? 1727 : (v >= 12 ? 1310 : (v == 11 ? 1007 : 981));
        std::vector<std::uint8_t> f(headerSize, 0);
        std::memcpy(f.data(), signature.data(), std::min<std::size_t>(6, signature.size()));
        f[17] = std::uint8_t(headerCount & 0xFF);
        f[18] = std::uint8_t((headerCount >> 8) & 0xFF);
        auto put16 = [&](std::size_t at, int value) {
            f[at] = std::uint8_t(value & 0xFF);
            f[at + 1] = std::uint8_t((value >> 8) & 0xFF);
        };
        auto put32 = [&](std::size_t at, std::int64_t value) {
            for (int i = 0; i < 4; ++i) f[at + i] = std::uint8_t(std::uint64_t(value) >> (8 * i));
        };
        // Tables after the header.
        static const std::size_t descriptorAt[11] = {0, 44, 74, 54, 64, 84, 1007, 1280, 1298, 1314, 1695};
        for (int t = 1; t <= 10; ++t)
        {
            const R12Table& table = tables[t];
            if (descriptorAt[t] + 10 > headerSize) continue;
            const std::size_t at = f.size();
            for (const auto& rec : table.records)
            {
                std::vector<std::uint8_t> padded = rec;
                if (table.itemSize > 0 && padded.size() < std::size_t(table.itemSize))
                    padded.resize(std::size_t(table.itemSize), 0);
                f.insert(f.end(), padded.begin(), padded.end());
            }
            put16(descriptorAt[t], table.itemSize);
            put32(descriptorAt[t] + 2, table.countOverride ? table.count : std::int64_t(table.records.size()));
            put32(descriptorAt[t] + 6, table.address >= 0 ? table.address : std::int64_t(at));
        }
        auto lay = [&](const std::vector<std::vector<std::uint8_t>>& list) {
            const std::size_t start = f.size();
            for (const auto& rec : list) f.insert(f.end(), rec.begin(), rec.end());
            return start;
        };
        const std::size_t es = lay(entities);
        const std::size_t ee = f.size();
        const std::size_t bs = lay(blocks);
        const std::size_t bsz = f.size() - bs;
        const std::size_t xs = lay(extras);
        const std::size_t xsz = f.size() - xs;
        put32(20, std::int64_t(es));
        put32(24, std::int64_t(ee));
        put32(28, std::int64_t(bs));
        put32(32, std::int64_t(bsz) | 0x40000000);
        put32(36, zeroExtrasStart ? 0 : std::int64_t(xs));
        put32(40, std::int64_t(xsz) | 0x80000000ll);
        for (const auto& [at, bytes] : headerPatches)
            if (at + bytes.size() <= headerSize) std::memcpy(f.data() + at, bytes.data(), bytes.size());
        if (v >= 14)
        {
            std::uint16_t crc = std::uint16_t(r12Crc(f.data(), 1725, 0) ^ 0x6718);
            if (!goodHeaderCrc) crc ^= 0x5555;
            put16(1725, crc);
        }
        if (pEntitiesStart) *pEntitiesStart = es;
        if (pBlocksStart) *pBlocksStart = bs;
        if (pExtrasStart) *pExtrasStart = xs;
        return f;
    }
};

// A table record: flag byte, name(32), the xref index of version 14 on, then
// the kind's bytes.
inline std::vector<std::uint8_t> r12Record(int flags, const std::string& name, const R12Bytes& rest, int version = 16)
{
    R12Bytes r;
    r.u8(unsigned(flags)).name(name, 32);
    if (version >= 14) r.i16(-1);
    r.raw(rest.b);
    return r.b;
}

// LAYER records: colour, linetype index (and one unused int16 from version 14 on).
inline std::vector<std::uint8_t> layerRecord(const std::string& name, int colour, int flags = 0, int version = 16)
{
    R12Bytes rest;
    rest.i16(colour).i16(-1);
    if (version >= 14) rest.i16(0);
    return r12Record(flags, name, rest, version);
}

// A file with layers "0" and "WALL" and nothing else.
inline R12FileBuilder baseFile(const std::string& signature = "AC1009")
{
    R12FileBuilder f;
    f.signature = signature;
    const int v = f.version();
    f.tables[kR12Layer].itemSize = v >= 14 ? 41 : 37;
    f.tables[kR12Layer].records = {layerRecord("0", 7, 0, v), layerRecord("WALL", 3, 0, v)};
    return f;
}

// A LINE record with both ends given in 3D (version 12 on) or 2D.
inline R12Entity lineRecord(double x0, double y0, double z0, double x1, double y1, double z1, int version = 16)
{
    R12Entity e;
    e.type = 1;
    e.layer = 1;
    e.body.f64(x0).f64(y0);
    if (version >= 12) e.body.f64(z0);
    e.body.f64(x1).f64(y1);
    if (version >= 12) e.body.f64(z1);
    return e;
}
} // namespace wztest
