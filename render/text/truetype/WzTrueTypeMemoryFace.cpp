/*
 * Checks font bytes held in memory and registers them as a face under a generated typeface name,
 * by which find returns it later. registerFace goes from cheap tests to costly ones: size, table
 * directory, family name, then a trial opening in FreeType; the first failure gives the reason.
 * The registry keeps weak pointers only, so a face lives as long as someone holds it, and its
 * destructor removes the entry and tells the font table to forget the name.
 */
#include "render/text/truetype/WzTrueTypeMemoryFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>

#include "platform/WzSfntNames.h"
#include "render/text/WzFontTable.h"

namespace
{
// The lock guards both the map and the counter. The number is never reused, so two faces of the
// same family get different names.
struct MemoryFaceRegistry
{
    std::mutex lock;
    std::map<std::u16string, std::weak_ptr<WzTrueTypeMemoryFace>> faces;
    std::uint64_t nextNumber = 1;
};

// Never destroyed: handles may outlive the statics at exit.
MemoryFaceRegistry& memoryFaceRegistry()
{
    static MemoryFaceRegistry* pRegistry = new MemoryFaceRegistry;
    return *pRegistry;
}

// Reads a big-endian value whatever the host's byte order. It checks no bounds: the caller must
// know that four bytes are there.
std::uint32_t memoryFaceBig32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The offset table of the first font, every table record inside the bytes
// and the tables an outline font needs present: FreeType sees only fonts
// whose directory holds. The font's start in `fontOffset`.
bool memoryFaceDirectoryHolds(const std::vector<std::uint8_t>& b, std::uint64_t& fontOffset, const char*& why)
{
    const std::uint64_t size = b.size();
    // The reason is set ahead of each group of tests, so every failing return carries the right
    // one. After success it still holds the last text and means nothing.
    why = "it is truncated";
    if (size < 12) return false;
    fontOffset = 0;
    if (memoryFaceBig32(b.data()) == 0x74746366u)  // "ttcf"
    {
        if (size < 16 || memoryFaceBig32(b.data() + 8) == 0) return false;
        fontOffset = memoryFaceBig32(b.data() + 12);
        // The subtraction is made only after the comparison, so the unsigned value cannot wrap.
        if (fontOffset > size || size - fontOffset < 12) return false;
    }
    const std::uint8_t* head = b.data() + fontOffset;
    const std::uint32_t version = memoryFaceBig32(head);
    why = "it is no TrueType or OpenType font";
    if (version != 0x00010000u && version != 0x74727565u && version != 0x4F54544Fu) return false;  // 1.0, true, OTTO
    const std::uint64_t tables = (std::uint64_t(head[4]) << 8) | head[5];
    why = "its table directory runs past its bytes";
    // Twelve tables need 192 bytes of records after the 12-byte header, so at least 204 bytes from
    // the font's start.
    if (tables == 0 || tables * 16 > size - fontOffset - 12) return false;
    bool hasHead = false, hasCmap = false, hasGlyf = false, hasLoca = false, hasCff = false;
    for (std::uint64_t i = 0; i < tables; ++i)
    {
        const std::uint8_t* rec = head + 12 + i * 16;
        const std::uint64_t at = memoryFaceBig32(rec + 8);
        const std::uint64_t length = memoryFaceBig32(rec + 12);
        // Table offsets count from the start of all the bytes, even inside a collection, so
        // `fontOffset` is not added.
        if (at > size || length > size - at) return false;
        const std::uint32_t tag = memoryFaceBig32(rec);
        hasHead |= tag == 0x68656164u;  // head
        hasCmap |= tag == 0x636D6170u;  // cmap
        hasGlyf |= tag == 0x676C7966u;  // glyf
        hasLoca |= tag == 0x6C6F6361u;  // loca
        hasCff |= tag == 0x43464620u;   // "CFF "
    }
    why = "it lacks the tables of an outline font";
    // TrueType outlines need both glyf and its index loca; a CFF table is enough by itself.
    return hasHead && hasCmap && ((hasGlyf && hasLoca) || hasCff);
}

// FreeType's own reading of the face: scalable, with units and glyphs.
bool memoryFaceOpens(const std::vector<std::uint8_t>& b)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    // Face 0 is the font whose directory was checked. FreeType reads the bytes in place, so they
    // must outlive the face, and the face is closed before its library.
    bool ok = FT_New_Memory_Face(library, b.data(), FT_Long(b.size()), 0, &face) == 0 && face;
    if (ok) ok = FT_IS_SCALABLE(face) && face->units_per_EM != 0 && face->num_glyphs > 0;
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}
}  // namespace

std::shared_ptr<WzTrueTypeMemoryFace> WzTrueTypeMemoryFace::registerFace(Bytes bytes, WzString& why)
{
    why = WzString();
    if (!bytes || bytes->empty())
    {
        why = WzString(u"it holds no bytes");
        return nullptr;
    }
    if (bytes->size() > wz::platform::kMaxFontFileSize)
    {
        why = WzString(u"it is larger than a font file may be");
        return nullptr;
    }
    std::uint64_t fontOffset = 0;
    const char* reason = "";
    if (!memoryFaceDirectoryHolds(*bytes, fontOffset, reason))
    {
        why = WzString().format(u"%hs", reason);
        return nullptr;
    }
    const wz::platform::WzMemoryByteSource source(bytes->data(), bytes->size());
    wz::platform::WzSfntFaceNames names;
    if (!wz::platform::readSfntFace(source, fontOffset, names) || names.families.empty() ||
        names.families.front().empty())
    {
        why = WzString(u"it has no family name");
        return nullptr;
    }
    if (!memoryFaceOpens(*bytes))
    {
        why = WzString(u"its outlines cannot be read");
        return nullptr;
    }
    std::shared_ptr<WzTrueTypeMemoryFace> pFace(new WzTrueTypeMemoryFace);
    // The bytes are moved only now, since every check above still reads them.
    pFace->m_bytes = std::move(bytes);
    pFace->m_family = names.families.front();
    // The style from the OS/2 table takes precedence when the font has one.
    pFace->m_bold = names.hasOs2Style ? names.os2Bold : names.bold;
    pFace->m_italic = names.hasOs2Style ? names.os2Italic : names.italic;
    MemoryFaceRegistry& registry = memoryFaceRegistry();
    // Taking the number and adding the entry happen under one lock, so concurrent registrations
    // cannot share a name. A family "Sample" becomes "Sample (embedded 1)" if it is the first.
    const std::lock_guard<std::mutex> guard(registry.lock);
    const WzString family(pFace->m_family.c_str(), int(pFace->m_family.size()));
    pFace->m_typeface =
        WzString().format(u"%ls (embedded %llu)", family.chars(), static_cast<unsigned long long>(registry.nextNumber++));
    registry.faces[std::u16string(pFace->m_typeface.chars(), std::size_t(pFace->m_typeface.getLength()))] = pFace;
    return pFace;
}

std::shared_ptr<WzTrueTypeMemoryFace> WzTrueTypeMemoryFace::find(const WzString& typeface)
{
    if (typeface.isEmpty()) return nullptr;
    MemoryFaceRegistry& registry = memoryFaceRegistry();
    const std::lock_guard<std::mutex> guard(registry.lock);
    const auto it = registry.faces.find(std::u16string(typeface.chars(), std::size_t(typeface.getLength())));
    // Gives null also when the last owner is gone but the destructor has not yet erased the entry.
    return it == registry.faces.end() ? nullptr : it->second.lock();
}

WzTrueTypeMemoryFace::~WzTrueTypeMemoryFace()
{
    // A face without a typeface name was never entered in the registry.
    if (m_typeface.isEmpty()) return;
    {
        // The lock is released at the end of this block, before the font table is called, so a
        // lookup made from there would not block on it.
        MemoryFaceRegistry& registry = memoryFaceRegistry();
        const std::lock_guard<std::mutex> guard(registry.lock);
        registry.faces.erase(std::u16string(m_typeface.chars(), std::size_t(m_typeface.getLength())));
    }
    if (WzFontTable* pTable = fontTable()) pTable->forgetTypeface(m_typeface);
}
