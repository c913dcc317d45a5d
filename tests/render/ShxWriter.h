#pragma once
// Builds SHX files in memory for the tests and the fuzz seeds: shape fonts
// (headers "1.0", "1.1", "shapes 1.1"), unifonts and big fonts, from lists of
// shapes given as name and command bytes.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace shxtest
{
using Bytes = std::vector<std::uint8_t>;

struct Shape
{
    std::uint16_t number = 0;
    std::string name;
    Bytes commands;  // without the closing 0
};

// The information record: name, above, below, modes (+ extra bytes).
inline Shape infoShape(const std::string& name, std::uint8_t above, std::uint8_t below, std::uint8_t modes,
                       Bytes extra = {})
{
    Shape s;
    s.number = 0;
    s.name = name;
    s.commands = {above, below, modes};
    s.commands.insert(s.commands.end(), extra.begin(), extra.end());
    return s;
}

inline void putWord(Bytes& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t((v >> 8) & 0xFF));
}

inline void putDword(Bytes& out, std::uint32_t v)
{
    putWord(out, v & 0xFFFF);
    putWord(out, v >> 16);
}

inline Bytes headerBytes(const std::string& text)
{
    Bytes b(text.begin(), text.end());
    return b;
}

// Record bytes of a shape: name, 0, commands, 0. The information record has
// no closing 0 beyond what its extra bytes hold.
inline Bytes recordOf(const Shape& s)
{
    Bytes r(s.name.begin(), s.name.end());
    r.push_back(0);
    r.insert(r.end(), s.commands.begin(), s.commands.end());
    r.push_back(0);
    return r;
}

// Ordinary shape font: header text (ending with 0x1A), first, last, count,
// index and records.
inline Bytes shapeFont(const std::vector<Shape>& shapes, const std::string& header = "WzEngine test shapes 1.0\r\n\x1a")
{
    Bytes out = headerBytes(header);
    std::uint16_t lo = 0xFFFF, hi = 0;
    for (const Shape& s : shapes)
    {
        lo = std::min<std::uint16_t>(lo, s.number);
        hi = std::max<std::uint16_t>(hi, s.number);
    }
    putWord(out, shapes.empty() ? 0 : lo);
    putWord(out, hi);
    putWord(out, std::uint32_t(shapes.size()));
    std::vector<Bytes> records;
    for (const Shape& s : shapes)
    {
        records.push_back(recordOf(s));
        putWord(out, s.number);
        putWord(out, std::uint32_t(records.back().size()));
    }
    for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

// Unifont: header, 32-bit count (info record included), info record as
// (length, definition), then (number, length, definition) per shape.
// `countHigh` lands in the count's high 16 bits.
inline Bytes unifont(const Shape& info, const std::vector<Shape>& shapes, std::uint16_t countHigh = 0,
                     const std::string& header = "WzEngine test unifont 1.0\r\n\x1a")
{
    Bytes out = headerBytes(header);
    putWord(out, std::uint32_t(shapes.size() + 1));
    putWord(out, countHigh);
    const Bytes infoRecord = recordOf(info);
    putWord(out, std::uint32_t(infoRecord.size()));
    out.insert(out.end(), infoRecord.begin(), infoRecord.end());
    for (const Shape& s : shapes)
    {
        const Bytes r = recordOf(s);
        putWord(out, s.number);
        putWord(out, std::uint32_t(r.size()));
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// Big font: header, first word, index count, range count, ranges, index
// (number, length, absolute offset), data block starting with the info record.
inline Bytes bigFont(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& ranges, const std::string& infoName,
                     const Bytes& infoBytes, const std::vector<Shape>& shapes,
                     const std::string& header = "WzEngine test bigfont 1.0\r\n\x1a")
{
    Bytes out = headerBytes(header);
    putWord(out, 0);
    putWord(out, std::uint32_t(shapes.size() + 1));
    putWord(out, std::uint32_t(ranges.size()));
    for (const auto& r : ranges)
    {
        putWord(out, r.first);
        putWord(out, r.second);
    }
    const std::size_t indexPos = out.size();
    const std::size_t dataPos = indexPos + 8 * (shapes.size() + 1);
    Bytes data(infoName.begin(), infoName.end());
    data.push_back(0);
    data.insert(data.end(), infoBytes.begin(), infoBytes.end());
    std::vector<std::pair<std::uint16_t, std::size_t>> offsets{{0, 0}};
    std::vector<std::size_t> lengths{data.size()};
    for (const Shape& s : shapes)
    {
        const Bytes r = recordOf(s);
        offsets.emplace_back(s.number, data.size());
        lengths.push_back(r.size());
        data.insert(data.end(), r.begin(), r.end());
    }
    for (std::size_t i = 0; i < offsets.size(); ++i)
    {
        putWord(out, offsets[i].first);
        putWord(out, std::uint32_t(lengths[i]));
        putDword(out, std::uint32_t(dataPos + offsets[i].second));
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}
}  // namespace shxtest
