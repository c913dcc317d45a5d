/*
 * Reads family names, style and code-page bits from font files through a byte source, which is
 * either memory or a file behind a small read window. readSfntFile tells a collection from a
 * single font and runs readFaceWithin on each font; that walks the table directory, takes style
 * and code pages from the OS/2 table on the way, and then decodes the name records. A byte budget
 * passed by reference limits the name text read over all fonts of one file. readSfntJoinedNames
 * flattens the result into one string, and charsetHeld interprets the code-page bits gathered
 * here.
 */
#include "platform/WzSfntNames.h"

#include <algorithm>
#include <cstring>

#include "platform/WzFileSystem.h"
#include "platform/WzPlatformFile.h"

namespace wz::platform {

namespace {

// A font file opened for reading. The names are read a few bytes at a
// time from a handful of places (the table directory, the name and OS/2
// tables): reads are served from a window of the file read at once, so that
// cataloguing every system font costs a few system calls a file, not two a
// field.
class FileByteSource : public WzByteSource
{
public:
    FileByteSource(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
    // The source owns the descriptor; copying is deleted because a second owner would close it
    // again.
    ~FileByteSource() override { fileClose(m_fd); }
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;
    std::uint64_t size() const override { return m_size; }
    bool read(std::uint64_t offset, void* pOut, std::size_t count) const override
    {
        // Compared by subtraction, since offset + count could wrap around for a huge offset.
        if (offset > m_size || count > m_size - offset)
            return false;
        // An empty name reads nothing (and may come with no buffer at all).
        if (count == 0)
            return true;
        // A request larger than the window goes straight to the caller's buffer and leaves the
        // window as it was.
        if (count > kWindow)
            return readAt(offset, pOut, count);
        if (!m_windowFilled || offset < m_windowAt || offset + count > m_windowAt + m_windowBytes)
        {
            // Near the end of the file the window is shorter, yet it still covers the request:
            // count is at most kWindow and at most m_size - offset.
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, m_size - offset));
            // The flag takes the result of the read, so a failed refill, which may have
            // overwritten part of the buffer, is not served later.
            m_windowFilled = readAt(offset, m_window, want);
            if (!m_windowFilled)
                return false;
            m_windowAt = offset;
            m_windowBytes = want;
        }
        std::memcpy(pOut, m_window + (offset - m_windowAt), count);
        return true;
    }

private:
    static constexpr std::size_t kWindow = 4096;
    bool readAt(std::uint64_t offset, void* pOut, std::size_t count) const
    {
        // A short read counts as a failure.
        return fileReadAt(m_fd, static_cast<std::int64_t>(offset), pOut, count) == static_cast<std::int64_t>(count);
    }

    int m_fd;
    std::uint64_t m_size;
    // Mutable because read() is const yet moves the window; two threads must therefore not read
    // from one source at the same time.
    mutable std::uint8_t m_window[kWindow];
    mutable std::uint64_t m_windowAt = 0;
    mutable std::size_t m_windowBytes = 0;
    mutable bool m_windowFilled = false;
};

// Big-endian, as sfnt files store numbers; v is untouched on failure. Bytes 0x01 0x90 give 400.
bool readU16(const WzByteSource& s, std::uint64_t at, std::uint16_t& v)
{
    std::uint8_t b[2];
    if (!s.read(at, b, 2))
        return false;
    v = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
    return true;
}

bool readU32(const WzByteSource& s, std::uint64_t at, std::uint32_t& v)
{
    std::uint8_t b[4];
    if (!s.read(at, b, 4))
        return false;
    // Widened before shifting: a byte of 0x80 or more shifted by 24 as an int would run into the
    // sign bit.
    v = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    return true;
}

// Four bytes as lower-case text, cut at a zero byte.
std::string tagText(const std::uint8_t* b)
{
    // "OS/2" becomes "os/2", which is why tags are compared in lower case below. A tag starting
    // with a zero byte gives empty text.
    std::string t;
    for (int i = 0; i < 4 && b[i]; ++i)
        t += (b[i] >= 'A' && b[i] <= 'Z') ? char(b[i] - 'A' + 'a') : char(b[i]);
    return t;
}

std::u16string lowerAscii(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return s;
}

bool contains(const std::u16string& text, const char16_t* part)
{
    return text.find(part) != std::u16string::npos;
}

// The OS/2 code-page bits of the font, when it has the table.
void readCodePages(const WzByteSource& s, std::uint64_t tableOffset, std::uint32_t length, WzSfntFaceNames& face)
{
    std::uint16_t version = 0, weight = 0, selection = 0;
    // 64 bytes are needed because the selection field occupies bytes 62 and 63. A shorter table
    // leaves hasOs2Style false, and version at 0 so that the code pages are skipped as well.
    if (length >= 64 && readU16(s, tableOffset, version) && readU16(s, tableOffset + 4, weight) &&
        readU16(s, tableOffset + 62, selection))
    {
        face.hasOs2Style = true;
        // Weight 400 is regular, so 500 already counts as bold here. Selection bit 0 is italic and
        // bit 9 oblique.
        face.os2Bold = weight > 400;
        face.os2Italic = (selection & 1) != 0 || (selection & 0x200) != 0;
    }
    // Code-page ranges came with version 1 of the table; two 32-bit ranges from offset 78 end at
    // 86, and the first of them is read.
    if (length < 86 || version < 1)
        return;
    std::uint32_t bits = 0;
    if (readU32(s, tableOffset + 78, bits))
        face.codePages = bits;
}

} // namespace

bool WzMemoryByteSource::read(std::uint64_t offset, void* pOut, std::size_t count) const
{
    if (offset > m_count || count > m_count - offset)
        return false;
    // memcpy must not be given a null pointer, even for zero bytes.
    if (count)
        std::memcpy(pOut, m_pBytes + offset, count);
    return true;
}

std::unique_ptr<WzByteSource> openFontFile(const std::string& path, bool seenRegular)
{
    // Only regular files: a pipe or a device would block the read, and a
    // device is not even opened.
    if (!seenRegular && !isReadableRegularFile(path))
        return nullptr;
    const int fd = fileOpen(path, true, false, kOpenExisting);
    if (fd < 0)
        return nullptr;
    // Measured on the open descriptor, so the limit applies to the file actually opened, whatever
    // the path leads to by now.
    const std::int64_t size = fileSize(fd);
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFontFileSize)
    {
        // No source owns the descriptor yet, so it is closed by hand; from the return below the
        // source closes it.
        fileClose(fd);
        return nullptr;
    }
    return std::make_unique<FileByteSource>(fd, static_cast<std::uint64_t>(size));
}

namespace {
// Declared ahead because readSfntFace uses it before its definition.
bool readFaceWithin(const WzByteSource& s, std::uint64_t offset, WzSfntFaceNames& face, std::uint64_t& budget);
}

bool readSfntFace(const WzByteSource& s, std::uint64_t offset, WzSfntFaceNames& face)
{
    std::uint64_t budget = kMaxNameBytesPerFont;
    return readFaceWithin(s, offset, face, budget);
}

namespace {
bool readFaceWithin(const WzByteSource& s, std::uint64_t offset, WzSfntFaceNames& face, std::uint64_t& fileBudget)
{
    // One font may use up to its own limit or what the file has left, whichever is less.
    std::uint64_t budget = std::min(fileBudget, kMaxNameBytesPerFont);
    std::uint8_t head[12];
    if (!s.read(offset, head, sizeof head))
        return false;
    const std::string version = tagText(head);
    // Version 1.0 is the bytes 0, 1, 0, 0, which tagText would cut to nothing, so it is compared
    // byte by byte.
    if (version != "otto" && version != "true" && !(head[0] == 0 && head[1] == 1 && head[2] == 0 && head[3] == 0))
        return false;
    const std::uint32_t tableCount = (std::uint32_t(head[4]) << 8) | head[5];
    // The records must lie inside the file before any is walked.
    if (std::uint64_t(tableCount) * 16 > s.size() - offset - 12)
        return false;

    std::uint64_t nameOffset = 0;
    bool haveName = false;
    for (std::uint32_t i = 0; i < tableCount; ++i)
    {
        std::uint8_t rec[16];
        if (!s.read(offset + 12 + std::uint64_t(i) * 16, rec, sizeof rec))
            return false;
        const std::string tag = tagText(rec);
        // An empty tag ends the directory early; tables found before it still count.
        if (tag.empty())
            break;
        // Table offsets count from the start of the file, also within a collection, so `offset` is
        // not added.
        const std::uint32_t at = (std::uint32_t(rec[8]) << 24) | (std::uint32_t(rec[9]) << 16) |
                                 (std::uint32_t(rec[10]) << 8) | rec[11];
        const std::uint32_t length = (std::uint32_t(rec[12]) << 24) | (std::uint32_t(rec[13]) << 16) |
                                     (std::uint32_t(rec[14]) << 8) | rec[15];
        if (tag == "name" && !haveName)
        {
            nameOffset = at;
            haveName = true;
        }
        else if (tag == "os/2")
            readCodePages(s, at, length, face);
    }
    if (!haveName)
        return false;

    std::uint16_t count = 0, storage = 0;
    if (!readU16(s, nameOffset + 2, count) || !readU16(s, nameOffset + 4, storage))
        return false;
    // Each name record takes 12 bytes and the first starts 6 bytes into the table: 10 records need
    // 120 bytes from there.
    if (std::uint64_t(count) * 12 > s.size() - std::min<std::uint64_t>(s.size(), nameOffset + 6))
        return false;

    // Starts from families already in `face`, so a caller may pass one that is partly filled;
    // those families also make the result true.
    std::u16string joined;
    for (const std::u16string& f : face.families)
        joined += (joined.empty() ? u"" : u" & ") + f;
    bool found = false;
    for (std::uint16_t i = 0; i < count; ++i)
    {
        std::uint8_t rec[12];
        if (!s.read(nameOffset + 6 + std::uint64_t(i) * 12, rec, sizeof rec))
            break;
        const std::uint16_t encoding = std::uint16_t((rec[2] << 8) | rec[3]);
        const std::uint16_t nameId = std::uint16_t((rec[6] << 8) | rec[7]);
        const std::uint16_t length = std::uint16_t((rec[8] << 8) | rec[9]);
        const std::uint16_t at = std::uint16_t((rec[10] << 8) | rec[11]);
        // Name 1 is the family and name 2 the style. The platform and language fields are not
        // looked at, so names in several languages are gathered.
        if ((nameId != 1 && nameId != 2) || encoding == 10)
            continue;
        if (length > budget)
            break;
        // Neither subtraction can wrap: length fits the budget, which began no larger than
        // fileBudget and shrinks in step with it. Text is charged before it is read, so repeated
        // names use up the budget too.
        budget -= length;
        fileBudget -= length;
        std::vector<std::uint8_t> bytes(length);
        // A string outside the file ends the walk; what was read still counts.
        if (!s.read(nameOffset + storage + at, bytes.data(), bytes.size()))
            break;
        std::u16string text;
        if (encoding == 1)
        {
            // UTF-16 big-endian, copied unit by unit, so surrogate pairs stay intact; an odd last
            // byte is dropped.
            for (std::size_t k = 0; k + 1 < bytes.size(); k += 2)
                text += char16_t((bytes[k] << 8) | bytes[k + 1]);
        }
        else
        {
            // 8-bit names are taken as Latin-1 up to their first zero byte.
            for (std::uint8_t b : bytes)
            {
                if (!b)
                    break;
                text += char16_t(b);
            }
        }
        if (nameId == 1)
        {
            if (text.empty() || joined.find(text) != std::u16string::npos)
                continue;
            if (face.families.size() >= kMaxFamilyNames)
                continue;
            face.families.push_back(text);
            joined += (joined.empty() ? u"" : u" & ") + text;
            found = true;
        }
        else
        {
            const std::u16string lower = lowerAscii(text);
            if (contains(lower, u"bold"))
                face.bold = true;
            // "bold i" catches shortened styles such as "Bold It".
            if (contains(lower, u"italic") || contains(lower, u"bold i"))
                face.italic = true;
        }
    }
    return found || !face.families.empty();
}
} // namespace

bool readSfntFile(const WzByteSource& s, std::vector<WzSfntFaceNames>& faces)
{
    std::uint8_t head[4];
    if (!s.read(0, head, 4))
        return false;
    // Shared by all fonts of a collection: 4 MiB is used up by 16 fonts that each take their full
    // 256 KiB. Later fonts then get no more name text.
    std::uint64_t budget = kMaxNameBytesPerFile;
    if (tagText(head) != "ttcf")
    {
        WzSfntFaceNames face;
        if (!readFaceWithin(s, 0, face, budget))
            return false;
        // Appended; whatever the caller's list held before stays in front.
        faces.push_back(std::move(face));
        return true;
    }
    std::uint16_t major = 0, minor = 0;
    std::uint32_t count = 0;
    if (!readU16(s, 4, major) || !readU16(s, 6, minor) || !readU32(s, 8, count))
        return false;
    if ((major != 1 && major != 2) || minor != 0)
        return false;
    // The count read above ended at byte 12, so the size is at least 12 and the subtraction cannot
    // wrap.
    if (count > kMaxCollectionFonts || std::uint64_t(count) * 4 > s.size() - 12)
        return false;
    bool any = false;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t at = 0;
        if (!readU32(s, 12 + std::uint64_t(i) * 4, at))
            return false;
        // A fresh face for each font, and again after a failure, so that style or code pages from
        // a half-read font do not remain. The empty entry keeps list positions equal to font
        // indexes in the collection.
        WzSfntFaceNames face;
        if (readFaceWithin(s, at, face, budget))
            any = true;
        else
            face = WzSfntFaceNames();
        faces.push_back(std::move(face));
    }
    return any;
}

// Writes the three outputs together at the end, so they are unchanged when it returns false. Names
// are not compared between fonts: two fonts named "A" give "A & A".
bool readSfntJoinedNames(const WzByteSource& s, std::u16string& names, bool& bold, bool& italic)
{
    std::vector<WzSfntFaceNames> faces;
    if (!readSfntFile(s, faces))
        return false;
    std::u16string joined;
    bool b = false, i = false;
    for (const WzSfntFaceNames& face : faces)
    {
        for (const std::u16string& f : face.families)
            joined += (joined.empty() ? u"" : u" & ") + f;
        b = b || face.bold;
        i = i || face.italic;
    }
    if (joined.empty())
        return false;
    names = joined;
    bold = b;
    italic = i;
    return true;
}

bool charsetHeld(std::uint32_t codePages, std::uint8_t charset)
{
    if (charset == 1 || charset == 255)
        return true;
    // Without this, a font lacking the table would hold no character set from the rows below.
    if (codePages == 0)
        return charset == 0;
    struct Row
    {
        std::uint8_t charset;
        int bit;
    };
    // Pairs a character-set byte with its code-page bit. With codePages 0x20000 bit 17 is set, so
    // 128 is held while 134, at bit 18, is not. A byte without a row is reported as not held.
    static const Row kRows[] = {{0, 0},    {238, 1},  {204, 2},   {161, 3},   {162, 4},   {177, 5},
                                {178, 6},  {186, 7},  {163, 8},   {222, 16},  {128, 17},  {134, 18},
                                {129, 19}, {136, 20}, {130, 21},  {77, 29},   {2, 31}};
    for (const Row& r : kRows)
        if (r.charset == charset)
            return (codePages >> r.bit) & 1u;
    return false;
}

} // namespace wz::platform
