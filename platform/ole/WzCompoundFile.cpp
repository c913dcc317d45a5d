/*
 * Reads a compound file held in memory and, separately, builds one. Opening goes through the
 * header, the FAT, the directory, then the mini FAT and mini stream; each step needs the tables
 * filled by the ones before it. One chain reader serves both the tables loaded while opening and
 * the streams read later. Lookup by name gives a directory entry, whose start and size then lead
 * to its bytes. The builder shares only constants and the little-endian helpers with the reader:
 * it measures everything first, allocates the file once, then fills it in.
 */
#include "platform/ole/WzCompoundFile.h"

#include <algorithm>
#include <cstring>

namespace wz::platform
{
namespace
{
constexpr std::uint32_t kCfEndOfChain = 0xFFFFFFFEu;
constexpr std::uint32_t kCfNoStream = 0xFFFFFFFFu;
// Passed as a size, this asks for the chain up to its end mark instead of a byte count. A size
// taken from a file must be checked against it first.
constexpr std::uint64_t kCfWholeChain = ~std::uint64_t(0);
constexpr std::uint8_t kCfSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Assembles the value byte by byte, so neither the alignment of p nor the machine's byte order
// matters. The caller guarantees four readable bytes.
std::uint32_t cfU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t cfU16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
} // namespace

// Follows sector numbers through the table from start, appending each sector's bytes to out. A
// mini chain copies from m_miniStream, which must be loaded by then. With 512-byte sectors, a size
// of 1000 takes 512 bytes and then 488. After a failure out may hold the part already copied.
bool WzCompoundFile::readChain(const std::vector<std::uint32_t>& table, std::uint32_t start, std::uint64_t size,
                               bool mini, std::vector<std::uint8_t>& out) const
{
    out.clear();
    const std::uint64_t sector = mini ? m_miniSectorSize : m_sectorSize;
    const std::uint64_t count = mini ? m_miniStream.size() / sector : m_sectorCount;
    // A stream claiming more than the sectors there are is refused before
    // any of it is copied (counted without wrapping near 2^64).
    if (size != kCfWholeChain && size / sector + (size % sector != 0) > count) return false;
    // An empty stream succeeds whatever its start sector says, as that is not looked at.
    if (size == 0) return true;
    if (size != kCfWholeChain) out.reserve(std::size_t(size));
    // Every sector is met at most once: a chain that comes back is a cycle.
    std::vector<bool> visited(std::size_t(std::min<std::uint64_t>(count, table.size())), false);
    std::uint32_t at = start;
    while (size == kCfWholeChain || out.size() < size)
    {
        // The end mark finishes only a whole-chain read. When a size is known, meeting the mark
        // early falls through to the next check and fails.
        if (at == kCfEndOfChain && size == kCfWholeChain) return true;
        // The visited list is as long as the smaller of the sector count and the table, so this
        // one check bounds both the table lookup and the mini stream pointer.
        if (at >= visited.size() || visited[at]) return false;
        visited[at] = true;
        const std::uint8_t* p = nullptr;
        if (mini)
            p = m_miniStream.data() + std::uint64_t(at) * sector;
        else
        {
            // The header fills the place of one sector, so sector 0 starts one sector in: with
            // 512-byte sectors, sector 2 starts at byte 1536.
            const std::uint64_t offset = (std::uint64_t(at) + 1) * sector;
            if (offset + sector > m_size) return false;
            p = m_pData + offset;
        }
        const std::uint64_t take = size == kCfWholeChain ? sector : std::min<std::uint64_t>(sector, size - out.size());
        out.insert(out.end(), p, p + take);
        at = table[at];
    }
    return true;
}

bool WzCompoundFile::open(const std::uint8_t* pData, std::size_t size)
{
    *this = WzCompoundFile();
    // The 512 bytes cover every header field read below; the last FAT slot starts at 0x4C + 4 *
    // 108 = 508 and ends at 512.
    if (!pData || size < 512 || std::memcmp(pData, kCfSignature, 8) != 0) return false;
    if (cfU16(pData + 0x1C) != 0xFFFE) return false;
    // Sizes are stored as powers of two: 9 means 512, 12 means 4096, and 6 means 64 for mini
    // sectors.
    const std::uint16_t shift = cfU16(pData + 0x1E), miniShift = cfU16(pData + 0x20);
    if ((shift != 9 && shift != 12) || miniShift != 6) return false;
    m_pData = pData;
    m_size = size;
    m_sectorSize = 1u << shift;
    m_miniSectorSize = 1u << miniShift;
    // With 4096-byte sectors the header takes 4096 bytes, and a shorter input would make the
    // subtraction below wrap. The count rounds down, so a partial last sector is not addressable.
    if (size < m_sectorSize) return fail();
    m_sectorCount = (size - m_sectorSize) / m_sectorSize;
    m_miniCutoff = cfU32(pData + 0x38);
    const std::uint64_t perSector = m_sectorSize / 4;

    // The FAT's sectors: 109 named in the header, the rest in the DIFAT chain.
    const std::uint64_t fatSectors = cfU32(pData + 0x2C);
    if (fatSectors == 0 || fatSectors > m_sectorCount) return fail();
    std::vector<std::uint32_t> fatAt;
    for (unsigned k = 0; k < 109 && fatAt.size() < fatSectors; ++k) fatAt.push_back(cfU32(pData + 0x4C + 4 * k));
    std::uint32_t difat = cfU32(pData + 0x44);
    std::vector<bool> seenDifat(std::size_t(m_sectorCount), false);
    // Each DIFAT sector lists FAT sectors in all its slots but the last, which links to the next
    // DIFAT sector: 127 numbers and a link in 512 bytes. A link that ends too soon is out of range
    // and fails.
    while (fatAt.size() < fatSectors)
    {
        if (difat >= m_sectorCount || seenDifat[difat]) return fail();
        seenDifat[difat] = true;
        const std::uint8_t* p = pData + (std::uint64_t(difat) + 1) * m_sectorSize;
        for (std::uint64_t k = 0; k + 1 < perSector && fatAt.size() < fatSectors; ++k) fatAt.push_back(cfU32(p + 4 * k));
        difat = cfU32(p + 4 * (perSector - 1));
    }
    // The sectors are appended in listed order, so that m_fat[n] is the link of sector n.
    for (std::uint32_t s : fatAt)
    {
        if (s >= m_sectorCount) return fail();
        const std::uint8_t* p = pData + (std::uint64_t(s) + 1) * m_sectorSize;
        for (std::uint64_t k = 0; k < perSector; ++k) m_fat.push_back(cfU32(p + 4 * k));
    }

    // The directory, then the mini FAT and the mini stream (the root's).
    std::vector<std::uint8_t> dir;
    if (!readChain(m_fat, cfU32(pData + 0x30), kCfWholeChain, false, dir) || dir.size() < 128) return fail();
    // Empty entries are kept too: left, right and child are indices into this list, and skipping
    // one would shift all those after it.
    for (std::size_t at = 0; at + 128 <= dir.size(); at += 128)
    {
        const std::uint8_t* p = dir.data() + at;
        Entry e;
        // The stored length is in bytes and counts the terminator, so "Root Entry" has 22. The cap
        // keeps the loop inside the 64-byte name field.
        const unsigned nameBytes = std::min<unsigned>(cfU16(p + 0x40), 64);
        for (unsigned k = 0; k + 1 < nameBytes; k += 2)
        {
            const char16_t c = char16_t(cfU16(p + k));
            if (!c) break;
            e.name.push_back(c);
        }
        e.type = p[0x42];
        e.left = cfU32(p + 0x44);
        e.right = cfU32(p + 0x48);
        e.child = cfU32(p + 0x4C);
        std::memcpy(e.classId, p + 0x50, 16);
        e.start = cfU32(p + 0x74);
        // 512-byte files keep only the low half of the size.
        e.size = m_sectorSize == 512 ? cfU32(p + 0x78) : (std::uint64_t(cfU32(p + 0x7C)) << 32 | cfU32(p + 0x78));
        m_entries.push_back(std::move(e));
    }
    if (m_entries.front().type != kRoot) return fail();
    const std::uint64_t miniFatSectors = cfU32(pData + 0x40);
    // With no mini FAT the mini stream stays empty, and any non-empty stream below the cutoff then
    // fails to read.
    if (miniFatSectors)
    {
        if (miniFatSectors > m_sectorCount) return fail();
        std::vector<std::uint8_t> bytes;
        if (!readChain(m_fat, cfU32(pData + 0x3C), miniFatSectors * m_sectorSize, false, bytes)) return fail();
        for (std::size_t k = 0; k + 4 <= bytes.size(); k += 4) m_miniFat.push_back(cfU32(bytes.data() + k));
        const Entry& r = m_entries.front();
        // The root entry's start and size describe the mini stream, which is itself an ordinary
        // chain in the FAT. An all-ones size is refused because it would be taken as the
        // whole-chain request.
        if (r.size == kCfWholeChain || (r.size && !readChain(m_fat, r.start, r.size, false, m_miniStream)))
            return fail();
    }
    return true;
}

// Drops whatever was loaded so far, so a failed open never leaves a half-filled view.
bool WzCompoundFile::fail()
{
    *this = WzCompoundFile();
    return false;
}

// Visits the siblings without relying on their sort order, so a badly ordered tree is still
// searched in full. The children of an entry met here are not followed. The pointer is into
// m_entries and lasts only until the view is reopened or destroyed.
const WzCompoundFile::Entry* WzCompoundFile::child(std::uint32_t storage, std::u16string_view name) const
{
    if (storage >= m_entries.size()) return nullptr;
    // The children form a tree through left and right: walked once each.
    std::vector<bool> visited(m_entries.size(), false);
    std::vector<std::uint32_t> pending{m_entries[storage].child};
    while (!pending.empty())
    {
        const std::uint32_t at = pending.back();
        pending.pop_back();
        // The "no entry" mark is past the end of the list and is dropped here, as are links that
        // lead back.
        if (at >= m_entries.size() || visited[at]) continue;
        visited[at] = true;
        const Entry& e = m_entries[at];
        if (e.type != kEmpty && e.name == name) return &e;
        pending.push_back(e.left);
        pending.push_back(e.right);
    }
    return nullptr;
}

bool WzCompoundFile::readStream(const Entry& entry, std::vector<std::uint8_t>& out) const
{
    // A stored size of all ones is no stream's: it would read as the whole chain.
    if (entry.type != kStream || entry.size == kCfWholeChain) return false;
    // The cutoff decides which table the start number belongs to: at 4096, a stream of 4095 bytes
    // is in the mini stream and one of 4096 has its own sectors.
    const bool mini = entry.size < m_miniCutoff;
    return readChain(mini ? m_miniFat : m_fat, entry.start, entry.size, mini, out);
}
} // namespace wz::platform

namespace wz::platform
{
namespace
{
void cfPut32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = std::uint8_t(v >> (8 * k));
}
void cfPut16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

// A directory entry at `at`: name, type, siblings, child, start and size.
void cfEntry(std::vector<std::uint8_t>& b, std::size_t at, std::u16string_view name, std::uint8_t type,
             std::uint32_t right, std::uint32_t child, std::uint32_t start, std::uint32_t size,
             const std::uint8_t* classId)
{
    for (std::size_t k = 0; k < name.size(); ++k) cfPut16(b, at + 2 * k, name[k]);
    cfPut16(b, at + 0x40, std::uint16_t(2 * (name.size() + 1)));
    b[at + 0x42] = type;
    b[at + 0x43] = 1;  // black
    // No entry gets a left sibling: the builder links siblings as a plain list through right.
    cfPut32(b, at + 0x44, kCfNoStream);
    cfPut32(b, at + 0x48, right);
    cfPut32(b, at + 0x4C, child);
    if (classId) std::memcpy(b.data() + at + 0x50, classId, 16);
    cfPut32(b, at + 0x74, start);
    cfPut32(b, at + 0x78, size);
}
} // namespace

std::vector<std::uint8_t> buildCompoundFile(const std::uint8_t classId[16], const std::vector<WzCompoundStream>& streams)
{
    constexpr std::uint64_t kSector = 512, kMini = 64, kCutoff = 4096;
    // Siblings ordered as the format compares names: by length, then text
    // (our names are plain letters and digits).
    std::vector<const WzCompoundStream*> order;
    for (const WzCompoundStream& s : streams)
    {
        // 31 characters and the terminator fill the 64-byte name field.
        if (s.name.empty() || s.name.size() > 31 || s.bytes.size() > 0xFFFFFFFFu) return {};
        order.push_back(&s);
    }
    std::sort(order.begin(), order.end(), [](const WzCompoundStream* a, const WzCompoundStream* b) {
        return a->name.size() != b->name.size() ? a->name.size() < b->name.size() : a->name < b->name;
    });
    // Rounds up: 513 bytes need two 512-byte sectors, 0 bytes need none.
    const auto sectorsOf = [](std::uint64_t bytes, std::uint64_t unit) { return (bytes + unit - 1) / unit; };
    std::uint64_t miniBytes = 0, largeSectors = 0;
    for (const WzCompoundStream* s : order)
    {
        if (s->bytes.size() < kCutoff) miniBytes += sectorsOf(s->bytes.size(), kMini) * kMini;
        else largeSectors += sectorsOf(s->bytes.size(), kSector);
    }
    const std::uint64_t dirSectors = sectorsOf((order.size() + 1) * 128, kSector);
    const std::uint64_t miniStreamSectors = sectorsOf(miniBytes, kSector);
    const std::uint64_t miniFatSectors = sectorsOf(miniBytes / kMini * 4, kSector);
    const std::uint64_t others = dirSectors + miniFatSectors + miniStreamSectors + largeSectors;
    // The FAT also has entries for its own sectors, so its size is raised until it covers itself:
    // 127 other sectors fit with one FAT sector, 128 need two.
    std::uint64_t fatSectors = 1;
    while (fatSectors * (kSector / 4) < fatSectors + others) ++fatSectors;
    // Only the header's 109 slots are used to name FAT sectors; no DIFAT sector is written.
    if (fatSectors > 109) return {};
    const std::uint64_t total = fatSectors + others;
    // One extra sector is for the header. The zero fill also supplies name terminators and the
    // padding after each stream.
    std::vector<std::uint8_t> out(std::size_t((total + 1) * kSector), 0);
    std::vector<std::uint32_t> fat(std::size_t(fatSectors * (kSector / 4)), kCfNoStream);
    std::uint32_t next = 0;
    // Takes the next count sectors in a row and links them: for 3 sectors from 5 it writes 5 to 6,
    // 6 to 7, 7 to the end mark, and returns 5. The order of calls is therefore the file's layout.
    const auto chain = [&](std::uint64_t count) {
        const std::uint32_t first = count ? next : kCfEndOfChain;
        for (std::uint64_t k = 0; k < count; ++k, ++next) fat[next] = k + 1 < count ? next + 1 : kCfEndOfChain;
        return first;
    };
    for (std::uint64_t k = 0; k < fatSectors; ++k) fat[next++] = 0xFFFFFFFDu;
    const std::uint32_t dirStart = chain(dirSectors);
    const std::uint32_t miniFatStart = chain(miniFatSectors);
    const std::uint32_t miniStreamStart = chain(miniStreamSectors);
    const auto sectorAt = [&](std::uint32_t s) { return std::size_t((std::uint64_t(s) + 1) * kSector); };

    // Header.
    std::memcpy(out.data(), kCfSignature, 8);
    cfPut16(out, 0x18, 0x3E);
    cfPut16(out, 0x1A, 3);
    cfPut16(out, 0x1C, 0xFFFE);
    cfPut16(out, 0x1E, 9);
    cfPut16(out, 0x20, 6);
    cfPut32(out, 0x2C, std::uint32_t(fatSectors));
    cfPut32(out, 0x30, dirStart);
    cfPut32(out, 0x38, std::uint32_t(kCutoff));
    cfPut32(out, 0x3C, miniFatSectors ? miniFatStart : kCfEndOfChain);
    cfPut32(out, 0x40, std::uint32_t(miniFatSectors));
    cfPut32(out, 0x44, kCfEndOfChain);
    for (unsigned k = 0; k < 109; ++k) cfPut32(out, 0x4C + 4 * k, k < fatSectors ? k : kCfNoStream);

    // Streams: small ones into the mini stream, the others into sectors.
    std::vector<std::uint32_t> miniFat(std::size_t(miniFatSectors * (kSector / 4)), kCfNoStream);
    std::uint32_t miniNext = 0;
    const std::size_t dirAt = sectorAt(dirStart);
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        const std::vector<std::uint8_t>& bytes = order[i]->bytes;
        std::uint32_t start = kCfEndOfChain;
        // This must be the same test as in the measuring loop above, or the sectors handed out
        // would not match those counted.
        if (bytes.size() < kCutoff)
        {
            const std::uint64_t count = sectorsOf(bytes.size(), kMini);
            if (count)
            {
                start = miniNext;
                for (std::uint64_t k = 0; k < count; ++k, ++miniNext)
                    miniFat[miniNext] = k + 1 < count ? miniNext + 1 : kCfEndOfChain;
                // The mini stream's sectors are consecutive.
                std::memcpy(out.data() + sectorAt(miniStreamStart) + std::size_t(start) * kMini, bytes.data(),
                            bytes.size());
            }
        }
        else
        {
            start = chain(sectorsOf(bytes.size(), kSector));
            std::memcpy(out.data() + sectorAt(start), bytes.data(), bytes.size());
        }
        // Entry 0 is the root, so stream i is entry i + 1 and its right sibling i + 2. Three
        // streams give 1, 2, 3, then none.
        cfEntry(out, dirAt + (i + 1) * 128, order[i]->name, WzCompoundFile::kStream,
                i + 1 < order.size() ? std::uint32_t(i + 2) : kCfNoStream, kCfNoStream, start,
                std::uint32_t(bytes.size()), nullptr);
    }
    cfEntry(out, dirAt, u"Root Entry", WzCompoundFile::kRoot, kCfNoStream, order.empty() ? kCfNoStream : 1,
            miniBytes ? miniStreamStart : kCfEndOfChain, std::uint32_t(miniBytes), classId);
    // Unused slots in the last directory sector need explicit "none" links, since a zero would
    // point to the root.
    for (std::size_t i = order.size() + 1; i < dirSectors * (kSector / 128); ++i)
    {
        const std::size_t at = dirAt + i * 128;
        cfPut32(out, at + 0x44, kCfNoStream);
        cfPut32(out, at + 0x48, kCfNoStream);
        cfPut32(out, at + 0x4C, kCfNoStream);
    }
    for (std::size_t k = 0; k < miniFat.size(); ++k) cfPut32(out, sectorAt(miniFatStart) + 4 * k, miniFat[k]);
    // Written last, because large streams still add links in the loop above. Entry 130 goes to FAT
    // sector 1, byte 8.
    for (std::size_t k = 0; k < fat.size(); ++k) cfPut32(out, sectorAt(std::uint32_t(k / (kSector / 4))) + 4 * (k % (kSector / 4)), fat[k]);
    return out;
}
} // namespace wz::platform
