#pragma once
// Family names, style and character-set bits of the fonts in a TrueType,
// OpenType or collection file, read from the file's own "name" and "OS/2"
// tables. Every count and offset is checked against the file's size before
// it is used, so a truncated or crafted file answers false, never more.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wz::platform {

// Random access to the bytes of a font file.
class WzByteSource
{
public:
    virtual ~WzByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // False when [offset, offset + count) does not lie inside the source.
    virtual bool read(std::uint64_t offset, void* pOut, std::size_t count) const = 0;
};

// Bytes held by the caller (they must outlive the source).
class WzMemoryByteSource : public WzByteSource
{
public:
    WzMemoryByteSource(const std::uint8_t* pBytes, std::size_t count) : m_pBytes(pBytes), m_count(count) {}
    std::uint64_t size() const override { return m_count; }
    bool read(std::uint64_t offset, void* pOut, std::size_t count) const override;

private:
    const std::uint8_t* m_pBytes;
    std::size_t m_count;
};

// Font files larger than this are not read.
constexpr std::uint64_t kMaxFontFileSize = std::uint64_t(64) << 20;
// At most this many fonts of a collection and family names of one font.
constexpr std::uint32_t kMaxCollectionFonts = 256;
constexpr std::size_t kMaxFamilyNames = 64;
// Name text read for one font and for a whole file: crafted records may all
// name one long string, and the walk stops at these sums (what was read
// still counts). Real fonts hold a few kilobytes of family and style names.
constexpr std::uint64_t kMaxNameBytesPerFont = std::uint64_t(256) << 10;
constexpr std::uint64_t kMaxNameBytesPerFile = std::uint64_t(4) << 20;

// A regular, readable file of at most kMaxFontFileSize bytes; null otherwise.
// `seenRegular` says the caller has just seen the path lead to a regular
// file (a walk of its folder): the name is then not checked again before it
// is opened (the opened file still is).
std::unique_ptr<WzByteSource> openFontFile(const std::string& path, bool seenRegular = false);

struct WzSfntFaceNames
{
    // Distinct family names in the order of the name records.
    std::vector<std::u16string> families;
    bool bold = false;
    bool italic = false;
    // OS/2 code-page range bits 0-31 (0 when the font has no such table).
    std::uint32_t codePages = 0;
    // The style the OS/2 table gives (weight above 400, italic or oblique
    // selection bit), when the font has the table.
    bool hasOs2Style = false;
    bool os2Bold = false;
    bool os2Italic = false;
};

// The font whose offset table starts at `offset`: true when at least one
// family name was read. Bold and italic are only ever set.
bool readSfntFace(const WzByteSource& source, std::uint64_t offset, WzSfntFaceNames& face);

// Every font of the file, in file order (one for a single font, at most
// kMaxCollectionFonts of a collection); false when no font has a family name.
// A font of a collection without names keeps its place with no families.
bool readSfntFile(const WzByteSource& source, std::vector<WzSfntFaceNames>& faces);

// The names of every font joined by " & ", each name once per font, with
// the style read from any of them (the form text styles are matched in).
bool readSfntJoinedNames(const WzByteSource& source, std::u16string& names, bool& bold, bool& italic);

// Whether a font of these code-page bits holds the character set (a
// character-set byte: 0 ANSI, 2 symbol, 128 Shift-JIS, ...). No bits at all
// count as ANSI; 1 (default) and 255 (OEM) are held by every font.
bool charsetHeld(std::uint32_t codePages, std::uint8_t charset);

} // namespace wz::platform
