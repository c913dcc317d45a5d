#pragma once
// A read-only view of a compound file (structured storage) held in memory:
// the directory and the bytes of its streams, with every sector chain and
// directory walk bounded, so that a crafted file can neither loop nor claim
// more than it holds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wz::platform
{
class WzCompoundFile
{
public:
    enum EntryType : std::uint8_t
    {
        kEmpty = 0,
        kStorage = 1,
        kStream = 2,
        kRoot = 5,
    };

    struct Entry
    {
        std::u16string name;
        std::uint8_t type = kEmpty;
        std::uint8_t classId[16] = {};
        std::uint32_t left = 0xFFFFFFFFu, right = 0xFFFFFFFFu, child = 0xFFFFFFFFu;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    // False (and an empty view) when the bytes are no compound file this
    // reader takes: 512- or 4096-byte sectors, the tables inside the bytes.
    // The bytes must outlive the view.
    bool open(const std::uint8_t* pData, std::size_t size);

    bool isOpen() const noexcept { return !m_entries.empty(); }
    const Entry& root() const { return m_entries.front(); }
    // Every directory entry, the root first.
    const std::vector<Entry>& entries() const noexcept { return m_entries; }
    // The entry named so (compared exactly) directly inside the storage at
    // that directory index; null when there is none.
    const Entry* child(std::uint32_t storage, std::u16string_view name) const;
    // The whole of a stream; false when its chain is broken, cyclic or
    // shorter than the size it claims.
    bool readStream(const Entry& entry, std::vector<std::uint8_t>& out) const;

private:
    bool readChain(const std::vector<std::uint32_t>& table, std::uint32_t start, std::uint64_t size,
                   bool mini, std::vector<std::uint8_t>& out) const;
    bool fail();

    const std::uint8_t* m_pData = nullptr;
    std::size_t m_size = 0;
    std::uint32_t m_sectorSize = 512;
    std::uint32_t m_miniSectorSize = 64;
    std::uint64_t m_miniCutoff = 4096;
    std::uint64_t m_sectorCount = 0;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
    std::vector<std::uint8_t> m_miniStream;
    std::vector<Entry> m_entries;
};
// A stream of a compound file being written.
struct WzCompoundStream
{
    std::u16string name;
    std::vector<std::uint8_t> bytes;
};

// A compound file (512-byte sectors) whose root storage has the class id
// and holds the streams; empty when they do not fit its tables (about 6 MiB).
std::vector<std::uint8_t> buildCompoundFile(const std::uint8_t classId[16], const std::vector<WzCompoundStream>& streams);
} // namespace wz::platform
