/*
 * Builds font files in memory as big-endian byte vectors, which the caller writes out or parses. A
 * list of names becomes a table in nameTable, font puts a header and table directory in front of
 * it, and collection joins several such fonts behind a list of offsets. Table offsets count from
 * the start of the final file, so a font's position must be known before it is built.
 */
#pragma once
// Writes small TrueType files holding only a "name" table (and optionally
// an "OS/2" table), and collections of them, for the name-table readers.

#include <cstdint>
#include <string>
#include <vector>

namespace sfnt_writer {

struct Name
{
    std::uint16_t nameId;  // 1 family, 2 subfamily
    std::u16string text;
    // 1: UTF-16 big-endian (platform 3); 0: 8-bit (platform 1); 10: skipped.
    std::uint16_t encoding = 1;
    std::uint16_t language = 0x409;
};

// Keeps only the low 16 bits of v, so a larger count or length wraps silently.
inline void put16(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}

inline void put32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}

// Overwrites four bytes that must already exist; the vector is not grown.
inline void set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = std::uint8_t(v >> 24);
    b[at + 1] = std::uint8_t(v >> 16);
    b[at + 2] = std::uint8_t(v >> 8);
    b[at + 3] = std::uint8_t(v);
}

inline std::vector<std::uint8_t> nameTable(const std::vector<Name>& names)
{
    std::vector<std::uint8_t> storage;
    std::vector<std::uint8_t> t;
    put16(t, 0);
    put16(t, std::uint32_t(names.size()));
    // Strings start after the 6-byte header and 12 bytes per record: with two names, at 30.
    put16(t, std::uint32_t(6 + 12 * names.size()));
    for (const Name& n : names)
    {
        std::vector<std::uint8_t> bytes;
        for (char16_t c : n.text)
        {
            if (n.encoding == 1 || n.encoding == 10)
                put16(bytes, c);
            else
                bytes.push_back(std::uint8_t(c));
        }
        put16(t, n.encoding == 1 || n.encoding == 10 ? 3 : 1);
        put16(t, n.encoding);
        put16(t, n.language);
        put16(t, n.nameId);
        put16(t, std::uint32_t(bytes.size()));
        // Read before the append, this is where the string begins, relative to the storage area:
        // after a first UTF-16 string of two units, the second gets 4.
        put16(t, std::uint32_t(storage.size()));
        storage.insert(storage.end(), bytes.begin(), bytes.end());
    }
    t.insert(t.end(), storage.begin(), storage.end());
    return t;
}

// One font; `base` is where its offset table will lie in the final file.
inline std::vector<std::uint8_t> font(const std::vector<Name>& names, std::uint32_t base = 0,
                                      std::uint32_t codePages = 0, bool withOs2 = false,
                                      std::uint32_t version = 0x00010000)
{
    const std::uint32_t tables = withOs2 ? 2 : 1;
    std::vector<std::uint8_t> b;
    put32(b, version);
    put16(b, tables);
    put16(b, 16);
    put16(b, 0);
    put16(b, 0);
    const std::vector<std::uint8_t> name = nameTable(names);
    std::vector<std::uint8_t> os2(86, 0);
    os2[1] = 1;  // version 1
    set32(os2, 78, codePages);
    const std::uint32_t dataStart = 12 + 16 * tables;
    // Without OS/2 the name table lies at base + 28; with it, at base + 44 + 86 = base + 130.
    std::uint32_t at = base + dataStart;
    // The directory is sorted by tag, and capital O precedes n; the data below follows the same
    // order.
    if (withOs2)
    {
        b.insert(b.end(), {'O', 'S', '/', '2'});
        put32(b, 0);
        put32(b, at);
        put32(b, std::uint32_t(os2.size()));
        at += std::uint32_t(os2.size());
    }
    b.insert(b.end(), {'n', 'a', 'm', 'e'});
    put32(b, 0);
    put32(b, at);
    put32(b, std::uint32_t(name.size()));
    if (withOs2) b.insert(b.end(), os2.begin(), os2.end());
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

// A collection of fonts made with font(names, ...).
inline std::vector<std::uint8_t> collection(const std::vector<std::vector<Name>>& fonts)
{
    std::vector<std::uint8_t> b;
    b.insert(b.end(), {'t', 't', 'c', 'f'});
    put16(b, 1);
    put16(b, 0);
    put32(b, std::uint32_t(fonts.size()));
    const std::size_t offsets = b.size();
    // Reserves the offset slots, filled in once each font's start is known. With two fonts the
    // first starts at 12 + 8 = 20.
    for (std::size_t i = 0; i < fonts.size(); ++i) put32(b, 0);
    for (std::size_t i = 0; i < fonts.size(); ++i)
    {
        const std::uint32_t base = std::uint32_t(b.size());
        set32(b, offsets + 4 * i, base);
        const std::vector<std::uint8_t> f = font(fonts[i], base);
        b.insert(b.end(), f.begin(), f.end());
    }
    return b;
}

} // namespace sfnt_writer
