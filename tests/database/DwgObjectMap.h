#pragma once
// The object map of an R13, R14 or R2000 drawing (handle to file offset of
// the record), read straight from the file, and the record bytes of a
// handle: what the tests of real drawings need until the loader exists.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "database/filing/WzBitBuffer.h"
#include "support/WzTestdata.h"

namespace wztest
{
inline std::string drawingPath(const std::string& name)
{
    return std::string(WZ_TESTDATA) + "/drawings/" + name;
}

inline std::vector<std::uint8_t> readFileBytes(const std::string& path)
{
    return readTestFile(path);
}

// The object map of an R13, R14 or R2000 file: handle to file offset of the
// record.
// The groups of a DXF file read as pairs of lines: code and value, the
// value without its leading blanks. Many tests compare against the same
// files: each file is parsed once per process (again when its size or time
// changes), and the pairs stay until the process ends.
inline const std::vector<std::pair<int, std::string>>& readDxfPairs(const std::string& path)
{
    struct Parsed
    {
        std::uintmax_t size;
        std::filesystem::file_time_type written;
        std::vector<std::pair<int, std::string>> pairs;
    };
    static std::mutex s_lock;
    static std::map<std::string, std::unique_ptr<Parsed>> s_parsed;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(path, error);
    const std::lock_guard<std::mutex> guard(s_lock);
    std::unique_ptr<Parsed>& pEntry = s_parsed[path];
    if (pEntry && pEntry->size == size && pEntry->written == written) return pEntry->pairs;
    // A file that changed gets an entry of its own: pairs handed out before
    // stay valid.
    if (pEntry) s_parsed[path + "\n" + std::to_string(s_parsed.size())] = std::move(pEntry);
    // Kept only once read whole: a code that is no number throws each time.
    std::vector<std::pair<int, std::string>> pairs;
    std::ifstream in(path);
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value))
    {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        const std::size_t first = value.find_first_not_of(' ');
        value = first == std::string::npos ? std::string() : value.substr(first);
        pairs.emplace_back(std::stoi(code), value);
    }
    pEntry = std::make_unique<Parsed>(Parsed{size, written, std::move(pairs)});
    return pEntry->pairs;
}

class DwgObjectMap
{
public:
    explicit DwgObjectMap(const std::string& path) : m_bytes(readFileBytes(path))
    {
        if (m_bytes.size() < 0x19) return;
        const std::string magic(m_bytes.begin(), m_bytes.begin() + 6);
        m_version = magic == "AC1012" ? 19 : magic == "AC1014" ? 21 : magic == "AC1015" ? 23 : 0;
        if (!m_version) return;
        const std::uint32_t n = le32(0x15);
        for (std::uint32_t i = 0; i < n && 0x19 + 9 * i + 9 <= m_bytes.size(); ++i)
        {
            const std::size_t r = 0x19 + 9 * i;
            if (m_bytes[r] == 2) readMap(le32(r + 1));
        }
    }

    bool ok() const { return !m_map.empty(); }
    // The version code of the file (19, 21 or 23).
    int version() const { return m_version; }
    // Up to R14 the data size follows the object's handle and extended data
    // (for entities, the graphics); from R2000 on it follows the type.
    bool sizeAfterType() const { return m_version >= 23; }
    const std::map<std::uint64_t, std::uint32_t>& map() const { return m_map; }

    // The record bytes of a handle (after the modular-short size).
    bool record(std::uint64_t handle, WzUInt8Array& out) const
    {
        const auto it = m_map.find(handle);
        if (it == m_map.end()) return false;
        std::size_t p = it->second;
        std::uint32_t size = 0;
        for (int shift = 0; p + 1 < m_bytes.size() && shift < 30; shift += 15)
        {
            const std::uint32_t word = std::uint32_t(m_bytes[p]) | std::uint32_t(m_bytes[p + 1]) << 8;
            p += 2;
            size |= (word & 0x7FFF) << shift;
            if (!(word & 0x8000)) break;
        }
        if (p + size > m_bytes.size()) return false;
        out.setLogicalLength(0);
        for (std::uint32_t i = 0; i < size; ++i) out.append(m_bytes[p + i]);
        return true;
    }

private:
    std::uint32_t le32(std::size_t p) const
    {
        return std::uint32_t(m_bytes[p]) | std::uint32_t(m_bytes[p + 1]) << 8 | std::uint32_t(m_bytes[p + 2]) << 16 |
               std::uint32_t(m_bytes[p + 3]) << 24;
    }
    std::uint64_t modular(std::size_t& p, bool isSigned) const
    {
        std::uint64_t v = 0;
        int shift = 0;
        while (p < m_bytes.size() && shift < 63)
        {
            const std::uint8_t b = m_bytes[p++];
            if (b & 0x80)
            {
                v |= std::uint64_t(b & 0x7F) << shift;
                shift += 7;
                continue;
            }
            if (isSigned)
            {
                v |= std::uint64_t(b & 0x3F) << shift;
                return (b & 0x40) ? std::uint64_t(-std::int64_t(v)) : v;
            }
            return v | std::uint64_t(b) << shift;
        }
        return v;
    }
    void readMap(std::size_t pos)
    {
        while (pos + 2 <= m_bytes.size())
        {
            const std::size_t size = std::size_t(m_bytes[pos]) << 8 | m_bytes[pos + 1];
            if (size <= 2) return;
            // Handles and locations count from 0 again in every section.
            std::uint64_t handle = 0, location = 0;
            std::size_t p = pos + 2;
            const std::size_t end = pos + size;
            while (p < end && end <= m_bytes.size())
            {
                handle += modular(p, false);
                location += modular(p, true);
                m_map[handle] = std::uint32_t(location);
            }
            pos = end + 2;
        }
    }

    std::vector<std::uint8_t> m_bytes;
    std::map<std::uint64_t, std::uint32_t> m_map;
    int m_version = 0;
};

} // namespace wztest
