/*
 * Keeps a solid model as the bytes it came in, without interpreting its geometry, so that it can
 * be written back unchanged. readModel tells binary (SAB) from text (SAT) by the first 15 bytes,
 * copies the model into m_pModelData and records its form and version in m_formatWord. The end of
 * a binary model is found by SabEndMarkerScan, while a text model takes the rest of the stream.
 * writeModel compares a requested format with that word and copies the bytes out, converting
 * nothing. Methods that move through the kept stream rewind it when they finish.
 */
#include "database/modelerapi/WzDummyModelerGeometry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <vector>

#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDummyModelerGeometry, WzModelerGeometry, WzDummyModelerGeometry)
WZ_DB_DEFINE_CREATOR(WzDummyModelerGeometry, &WzDummyModelerGeometry::pseudoConstructor)

namespace
{
constexpr std::size_t kDummyHeaderSize = 15;
// Bytes move between streams in blocks of this size.
constexpr std::size_t kDummyBlock = 4096;
// From this version a SAB model ends with "ASM" in place of "ACIS".
constexpr std::uint32_t kAsmMarkerVersion = 21800;

std::uint64_t bytesLeft(WzStreamBuf* pStream)
{
    // A position beyond the end counts as nothing left; the plain unsigned subtraction would wrap
    // to a huge number, as with size 10 and position 12.
    const std::uint64_t size = pStream->size(), at = pStream->position();
    return at < size ? size - at : 0;
}

// The decimal version a SAT header starts with; 0xFFFFFF when there is none.
std::uint32_t satVersionOf(const std::uint8_t* pHeader, std::size_t count)
{
    const char* p = reinterpret_cast<const char*>(pHeader);
    const char* end = p + count;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    // from_chars does not skip white space, which is why the loop above does. " 700 0 1" gives
    // 700; text that does not start with a digit, or a number too large for 32 bits, gives the
    // mask value.
    std::uint32_t version = 0;
    const auto [next, ec] = std::from_chars(p, end, version);
    if (ec != std::errc() || next == p) return WzDummyModelerGeometry::kVersionMask;
    return version & WzDummyModelerGeometry::kVersionMask;
}
} // namespace

namespace wzmodelerapi
{
// The third word depends on the version: 21799 looks for "ACIS", 21800 for "ASM". The version must
// be known before scanning starts.
SabEndMarkerScan::SabEndMarkerScan(std::uint32_t version) noexcept
    : m_tokens{"End", "of", version >= kAsmMarkerVersion ? "ASM" : "ACIS", "data"}
{
}

void SabEndMarkerScan::restart() noexcept
{
    m_token = 0;
    m_char = 0;
    m_expect = Expect::kTokenChar;
}

// Matches byte by byte and keeps its place in the members, so a marker split between two blocks is
// still found. Returns how many bytes belong to the model: up to and including the marker's last
// byte, or count when the marker has not ended yet. Once the marker is found, later calls examine
// nothing and also return count, so the caller must stop on found().
std::size_t SabEndMarkerScan::scan(const std::uint8_t* pBytes, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count && !m_found; ++i)
    {
        const std::uint8_t b = pBytes[i];
        switch (m_expect)
        {
        case Expect::kTokenChar:
        {
            const char* token = m_tokens[m_token];
            if (b != std::uint8_t(token[m_char]))
            {
                // The byte that broke the match is not tried again.
                restart();
                break;
            }
            if (token[++m_char] != '\0') break;
            // Token 3 is "data", the last word; the earlier words still need a separator before
            // the next one.
            if (m_token == 3)
            {
                m_found = true;
                return i + 1;
            }
            m_expect = Expect::kTag;
            break;
        }
        case Expect::kTag:
            // Two separators are accepted between words: tag byte 13 or 14 followed by a length
            // byte, or 45, the ASCII hyphen, as in "End-of-ACIS-data". Any other byte starts the
            // search again.
            if (b == 13 || b == 14)
                m_expect = Expect::kLength;
            else if (b == 45)
            {
                ++m_token;
                m_char = 0;
                m_expect = Expect::kTokenChar;
            }
            else
                restart();
            break;
        // The length byte is skipped without comparing it, because the word that follows is
        // matched letter by letter anyway.
        case Expect::kLength:
            ++m_token;
            m_char = 0;
            m_expect = Expect::kTokenChar;
            break;
        }
    }
    return count;
}

bool isSabSignature(const std::uint8_t* pBytes, std::size_t count) noexcept
{
    // Both signatures are exactly 15 characters, so fewer bytes cannot match and memcmp would read
    // past them.
    if (count < kDummyHeaderSize) return false;
    return std::memcmp(pBytes, "ACIS BinaryFile", kDummyHeaderSize) == 0 ||
           std::memcmp(pBytes, "ASM BinaryFile4", kDummyHeaderSize) == 0;
}
} // namespace wzmodelerapi

WzDummyModelerGeometry::WzDummyModelerGeometry() : m_pModelData(newMemoryStream(1024)) {}

WzRxObjectPtr WzDummyModelerGeometry::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzDummyModelerGeometry>::createObject().get());
}

// A null stream is a query: it reports the current format word and keeps the model. Any other call
// drops the old model before reading, so it is gone even if the read then throws.
WzResult WzDummyModelerGeometry::readModel(WzStreamBuf* pStream, std::uint32_t* pVersion, bool)
{
    if (!pStream)
    {
        if (pVersion) *pVersion = m_formatWord;
        return eOk;
    }
    m_pModelData = newMemoryStream(1024);
    m_formatWord = 0;
    // A stream this small counts as an empty model, not as an error. The test uses the total size;
    // a larger stream standing too near its end passes here and is cut short below, for example
    // size 100 at position 90.
    if (pStream->size() < kDummyHeaderSize)
    {
        if (pVersion) *pVersion = 0;
        return eOk;
    }
    // A stream that ends before the model does: what came is kept, and the
    // read counts as cut short (the holder hands such a model to a modeler).
    auto cutShort = [&]() {
        if (pVersion) *pVersion = m_formatWord;
        m_pModelData->rewind();
        throw WzError_DwgObjectImproperlyRead();
    };
    // Room for the signature and the four version bytes that follow it in a binary model.
    std::uint8_t header[kDummyHeaderSize + 4];
    const std::size_t headerCount = std::size_t(std::min<std::uint64_t>(bytesLeft(pStream), kDummyHeaderSize));
    if (headerCount > 0) pStream->readBytes(header, std::uint32_t(headerCount));
    m_pModelData->writeBytes(header, std::uint32_t(headerCount));
    if (headerCount < kDummyHeaderSize) cutShort();

    if (wzmodelerapi::isSabSignature(header, kDummyHeaderSize))
    {
        const std::uint32_t versionCount = std::uint32_t(std::min<std::uint64_t>(bytesLeft(pStream), 4));
        if (versionCount > 0) pStream->readBytes(header + kDummyHeaderSize, versionCount);
        m_pModelData->writeBytes(header + kDummyHeaderSize, versionCount);
        if (versionCount < 4) cutShort();
        const std::uint8_t* v = header + kDummyHeaderSize;
        // Built byte by byte, lowest first, so the result does not depend on the machine's byte
        // order: 0x28 0x55 0 0 gives 21800.
        const std::uint32_t version = std::uint32_t(v[0]) | std::uint32_t(v[1]) << 8 | std::uint32_t(v[2]) << 16 |
                                      std::uint32_t(v[3]) << 24;
        // Blocks are read and scanned in memory; the stream is left just
        // after the marker.
        wzmodelerapi::SabEndMarkerScan scan(version);
        std::vector<std::uint8_t> block(kDummyBlock);
        while (!scan.found())
        {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(bytesLeft(pStream), kDummyBlock));
            // cutShort throws, which also ends this loop when the data runs out before the marker.
            // m_formatWord is still 0 then, though the bytes copied so far stay in m_pModelData.
            if (n == 0) cutShort();
            pStream->readBytes(block.data(), std::uint32_t(n));
            const std::size_t used = scan.scan(block.data(), n);
            m_pModelData->writeBytes(block.data(), std::uint32_t(used));
            // Gives back what was read beyond the marker: with 4096 bytes read and 1000 used, the
            // stream moves back 3096. The difference is made signed before it is negated, since an
            // unsigned one would wrap.
            if (used < n) pStream->seek(-std::int64_t(n - used), kSeekFromCurrent);
        }
        m_formatWord = kSabForm | (version & kVersionMask);
    }
    else
    {
        const std::uint32_t version = satVersionOf(header, kDummyHeaderSize);
        const std::uint64_t rest = bytesLeft(pStream);
        if (rest > 0)
        {
            // No end marker is sought in text form, so all bytes up to the end of the stream
            // become part of the model.
            pStream->copyRangeTo(m_pModelData.get(), pStream->position(), pStream->size());
            pStream->seek(0, kSeekFromEnd);
        }
        m_formatWord = kSatForm | version;
    }
    m_pModelData->rewind();
    if (pVersion) *pVersion = m_formatWord;
    return eOk;
}

// A zero form or version in format means "whatever is kept"; a nonzero one must equal the kept
// one. With SAT 700 kept, format 0 succeeds and a request for SAB gives eInvalidFileVersion.
WzResult WzDummyModelerGeometry::writeModel(WzStreamBuf* pStream, std::uint32_t format, bool)
{
    const std::uint32_t kept = m_formatWord == 0xFFFFFFFFu ? 0 : m_formatWord;
    if ((format & kFormMask) != 0 && (format & kFormMask) != (kept & kFormMask)) return eInvalidFileVersion;
    if ((format & kVersionMask) != 0 && (format & kVersionMask) != (kept & kVersionMask)) return eInvalidFileVersion;
    // An empty model succeeds without writing, even with a null stream, because this test comes
    // before the stream is checked.
    if (m_pModelData->size() == 0) return eOk;
    if (!pStream) return eInvalidInput;
    m_pModelData->rewind();
    m_pModelData->copyRangeTo(pStream, 0, m_pModelData->size());
    m_pModelData->rewind();
    return eOk;
}

// Searches the raw bytes for the lower-case word "material", in text and binary models alike, and
// returns 1 or 0.
std::int32_t WzDummyModelerGeometry::hasMaterials()
{
    static constexpr char kWord[] = "material";
    constexpr std::size_t kWordLength = sizeof kWord - 1;
    const std::uint64_t size = m_pModelData->size();
    if (size < kWordLength) return 0;
    // Block by block, each block starting with the last bytes of the one
    // before, so that a word across two blocks is found.
    std::vector<char> block(kDummyBlock + kWordLength - 1);
    std::size_t carried = 0;
    m_pModelData->rewind();
    bool found = false;
    for (std::uint64_t done = 0; done < size && !found;)
    {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(size - done, kDummyBlock));
        m_pModelData->readBytes(block.data() + carried, std::uint32_t(n));
        done += n;
        const std::size_t have = carried + n;
        found = std::search(block.begin(), block.begin() + std::ptrdiff_t(have), kWord, kWord + kWordLength) !=
                block.begin() + std::ptrdiff_t(have);
        // Seven bytes are carried, one less than the word, so a word split as "mate" and "rial" is
        // joined in the next search. The buffer is larger than a block by the same seven bytes.
        carried = std::min(have, kWordLength - 1);
        // memmove, because the ranges can overlap: with 10 bytes held, the last 7 move from offset
        // 3 to 0.
        std::memmove(block.data(), block.data() + have - carried, carried);
    }
    m_pModelData->rewind();
    return found ? 1 : 0;
}
