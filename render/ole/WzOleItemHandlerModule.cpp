/*
 * Finds out what an OLE item is, what it is called and which file it links to from the compound
 * file in the item's bytes, and builds such bytes from a raster image. The bytes are the handler's
 * real state; the opened compound file is derived from them at the first question, so readData and
 * embedRaster, which replace the bytes, also drop it. Streams are parsed through a cursor whose
 * failure sticks, so a run of reads can be checked once at its end. The module installs this
 * handler's creation function when it starts and puts the class's own back when it stops.
 */
#include "render/ole/WzOleItemHandlerModule.h"

#include <cstring>
#include <string_view>

#include "gi/WzGiRasterImage.h"
#include "platform/WzPlatformText.h"
#include "platform/imagefile/WzImageDecode.h"
#include "render/raster/HvRasterModule.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
using wz::platform::WzCompoundFile;

// The leading U+0001 is part of each stream's name, both when looking it up and when writing it.
constexpr std::u16string_view kOleStream = u"\u0001Ole";
constexpr std::u16string_view kCompObjStream = u"\u0001CompObj";
constexpr std::u16string_view kNativeStream = u"\u0001Ole10Native";
// The CompObj stream's marker before its Unicode texts.
constexpr std::uint32_t kCompObjUnicodeMarker = 0x71B239F4u;
// Classes of {000003xx-0000-0000-C000-000000000046}: static pictures and the
// file moniker.
constexpr std::uint32_t kStaticMetafileClass = 0x315, kStaticDibClass = 0x316, kFileMonikerClass = 0x303;
// Paintbrush's class {0003000A-0000-0000-C000-000000000046}.
constexpr std::uint8_t kPaintbrushClassId[16] = {0x0A, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

std::uint32_t oleU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The class's first field when the id is {xxxxxxxx-0000-0000-C000-000000000046}, else 0.
std::uint32_t oleSystemClass(const std::uint8_t* id)
{
    // Bytes 4 to 15 must match before the first field counts: 03 03 00 00 followed by this tail
    // gives 0x303.
    static constexpr std::uint8_t kTail[12] = {0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    return std::memcmp(id + 4, kTail, 12) == 0 ? oleU32(id) : 0;
}

// Reads little-endian fields from a stream's bytes without passing its end.
struct OleCursor
{
    // A reference, not a copy: the vector must outlive the cursor and the pointers that take()
    // returns into it.
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
    // Once false it stays false, and later reads give 0 or null even if bytes remain. With 6
    // bytes, a second u32() fails, and so does a u16() after it.
    bool ok = true;

    std::uint32_t u32()
    {
        // The position never passes the size, so the subtraction cannot wrap.
        if (!ok || bytes.size() - at < 4) return ok = false, 0;
        const std::uint32_t v = oleU32(bytes.data() + at);
        at += 4;
        return v;
    }
    std::uint16_t u16()
    {
        if (!ok || bytes.size() - at < 2) return ok = false, 0;
        const std::uint16_t v = std::uint16_t(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return v;
    }
    // n bytes in place, or null when fewer remain.
    const std::uint8_t* take(std::uint64_t n)
    {
        if (!ok || bytes.size() - at < n) return ok = false, nullptr;
        const std::uint8_t* p = bytes.data() + at;
        at += std::size_t(n);
        return p;
    }
};

// 8-bit text of the item (the writer's code page; Windows Latin 1 taken),
// up to its first zero.
WzString oleAnsiText(const std::uint8_t* p, std::uint32_t n)
{
    std::u16string wide;
    for (std::uint32_t k = 0; k < n && p[k]; ++k)
    {
        // Converting one byte at a time confines a failed conversion to a single question mark and
        // keeps the rest of the text.
        char16_t c[2];
        if (wz::platform::multiByteToWide(1252, reinterpret_cast<const char*>(p + k), 1, c, 2) == 1) wide.push_back(c[0]);
        else wide.push_back(u'?');
    }
    return WzString(wide.data(), int(wide.size()));
}

// Needs 2 * units bytes at p, low byte first. The text ends at the first zero unit or at the
// count, whichever comes first.
WzString oleUnicodeText(const std::uint8_t* p, std::uint32_t units)
{
    std::u16string text;
    for (std::uint32_t k = 0; k < units; ++k)
    {
        const char16_t c = char16_t(p[2 * k] | p[2 * k + 1] << 8);
        if (!c) break;
        text.push_back(c);
    }
    return WzString(text.data(), int(text.size()));
}

// A length-prefixed 8-bit text; false when it runs past the stream.
bool oleLengthText(OleCursor& c, WzString& text)
{
    // If the length cannot be read, n is 0 but the cursor has failed, so take() fails too and the
    // text is left as it was.
    const std::uint32_t n = c.u32();
    const std::uint8_t* p = c.take(n);
    if (!c.ok) return false;
    text = oleAnsiText(p, n);
    return true;
}

// The path a file moniker stores (its Unicode form when it has one), with
// one "..\" per level it climbs; empty for another moniker.
WzString oleFileMonikerPath(const std::uint8_t* p, std::uint32_t size)
{
    // The first 16 bytes are the moniker's class id, and the cursor starts after them.
    if (size < 16 || oleSystemClass(p) != kFileMonikerClass) return WzString();
    const std::vector<std::uint8_t> data(p + 16, p + size);
    OleCursor c{data};
    const std::uint16_t anti = c.u16();
    const std::uint32_t ansiLength = c.u32();
    const std::uint8_t* pAnsi = c.take(ansiLength);
    if (!c.ok) return WzString();
    // From here on the 8-bit path is the fallback: a later field that runs short only means that
    // the Unicode form is not used.
    WzString path = oleAnsiText(pAnsi, ansiLength);
    c.u16();  // end of server
    c.u16();  // version
    c.take(20);
    const std::uint32_t unicodeSize = c.u32();
    // Six bytes are the length and key fields that stand before the wide text.
    if (c.ok && unicodeSize >= 6)
    {
        const std::uint32_t bytes = c.u32();
        c.u16();  // key value
        const std::uint8_t* pWide = c.take(bytes);
        if (c.ok && bytes >= 2) path = oleUnicodeText(pWide, bytes / 2);
    }
    WzString prefix;
    // A count of 2 before sub\a.bmp gives ..\..\sub\a.bmp. The limit of 256 bounds the work, since
    // the count comes from the file and can reach 65535.
    for (std::uint16_t k = 0; k < anti && k < 256; ++k) prefix += WzString(u"..\\");
    return prefix + path;
}

// The full user type of a class whose items store only its short name, as
// the system names it (Paintbrush pictures).
WzString oleFullUserType(const std::uint8_t* classId)
{
    if (std::memcmp(classId, kPaintbrushClassId, 16) == 0) return WzString(u"Bitmap Image");
    return WzString();
}

// The descriptor that initApp changed; uninitApp compares against it and leaves a different
// descriptor alone.
WzRxClass* g_pHandlerDescWhenInstalled = nullptr;
WzRxObjectPtr createOleItemHandlerImpl()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzOleItemHandlerImpl, WzOleItemHandler>::createObject().get());
}
} // namespace

WzOleItemHandlerImpl::WzOleItemHandlerImpl() = default;
WzOleItemHandlerImpl::~WzOleItemHandlerImpl() = default;

// No item program runs here, so there is nothing to draw the item with.
bool WzOleItemHandlerImpl::draw(std::uintptr_t, const WzGsDCRect&) const { return false; }

void WzOleItemHandlerImpl::writeData(WzStreamBuf* pStream) const
{
    if (!m_bytes.empty()) pStream->writeBytes(m_bytes.data(), std::uint32_t(m_bytes.size()));
}

void WzOleItemHandlerImpl::readData(std::uint32_t size, WzStreamBuf* pStream)
{
    m_storage = WzCompoundFile();
    m_storageTried = false;
    // Read into a local vector first: if readBytes throws, the old bytes are still there and the
    // storage is opened from them again at the next question.
    std::vector<std::uint8_t> bytes(size);
    if (size) pStream->readBytes(bytes.data(), size);
    m_bytes = std::move(bytes);
}

// Opens the compound file at the first call and returns the same object afterwards. Throws while
// there are no bytes. Bytes that are no compound file give an object that is not open, so callers
// test isOpen().
const WzCompoundFile& WzOleItemHandlerImpl::storage() const
{
    if (m_bytes.empty()) throw WzError(eNotInitializedYet);
    if (!m_storageTried)
    {
        // Set before opening, so bytes that do not open are not parsed again at each question.
        m_storageTried = true;
        m_storage.open(m_bytes.data(), m_bytes.size());
    }
    return m_storage;
}

// Answers 0 for bytes that are no compound file, 3 for a static picture, 1 for a link and 2 for
// the rest.
int WzOleItemHandlerImpl::itemType() const
{
    const WzCompoundFile& cf = storage();
    if (!cf.isOpen()) return 0;
    const std::uint32_t cls = oleSystemClass(cf.root().classId);
    if (cls == kStaticMetafileClass || cls == kStaticDibClass) return 3;
    std::vector<std::uint8_t> ole;
    // The flags are the four bytes at offset 4, and bit 0 marks a link. A stream that is absent or
    // shorter than 8 bytes leaves the answer at 2.
    if (const WzCompoundFile::Entry* p = cf.child(0, kOleStream); p && cf.readStream(*p, ole) && ole.size() >= 8)
        if (oleU32(ole.data() + 4) & 1) return 1;
    return 2;
}

WzString WzOleItemHandlerImpl::userType() const
{
    const WzCompoundFile& cf = storage();
    // The class id is asked first, because for such a class the stored text is only the short
    // name.
    if (cf.isOpen())
        if (WzString full = oleFullUserType(cf.root().classId); !full.isEmpty()) return full;
    std::vector<std::uint8_t> bytes;
    const WzCompoundFile::Entry* p = cf.isOpen() ? cf.child(0, kCompObjStream) : nullptr;
    if (!p || !cf.readStream(*p, bytes)) return WzString();
    OleCursor c{bytes};
    // Needs no test of its own: a stream shorter than this makes the next oleLengthText fail.
    c.take(28);  // reserved, version, class
    WzString ansiUser;
    if (!oleLengthText(c, ansiUser)) return WzString();
    // The clipboard format: none, a number, or a name; then the program id.
    const std::uint32_t marker = c.u32();
    // The two special markers are followed by a four-byte format number. Any other nonzero value
    // is itself the byte length of a format name, and zero has nothing after it.
    if (marker == 0xFFFFFFFFu || marker == 0xFFFFFFFEu) c.u32();
    else if (marker) c.take(marker);
    // Read only to move past it to the Unicode part.
    WzString progId;
    if (!c.ok || !oleLengthText(c, progId)) return ansiUser;
    // A Unicode user type, when stored, is the full text.
    if (c.u32() != kCompObjUnicodeMarker || !c.ok) return ansiUser;
    const std::uint32_t units = c.u32();
    // With 10 bytes left, at most 5 units are accepted; a larger count falls back to the 8-bit
    // text.
    if (!c.ok || units > (bytes.size() - c.at) / 2) return ansiUser;
    const WzString wide = oleUnicodeText(c.take(std::uint64_t(units) * 2), units);
    return wide.isEmpty() ? ansiUser : wide;
}

// Reads the link source from the Ole stream; empty when the item is no link or the stream is cut
// short before the absolute source.
WzString WzOleItemHandlerImpl::linkPath() const
{
    const WzCompoundFile& cf = storage();
    std::vector<std::uint8_t> ole;
    const WzCompoundFile::Entry* p = cf.isOpen() ? cf.child(0, kOleStream) : nullptr;
    if (!p || !cf.readStream(*p, ole)) return WzString();
    OleCursor c{ole};
    c.u32();
    const std::uint32_t flags = c.u32();
    if (!c.ok || !(flags & 1)) return WzString();
    c.u32();  // update option
    c.u32();  // reserved
    // The inner read gives the length, which take() then skips.
    c.take(c.u32());  // reserved moniker
    // Relative source, then absolute source: the absolute one names the file.
    const std::uint32_t relativeSize = c.u32();
    const std::uint8_t* pRelative = c.take(relativeSize);
    if (!c.ok) return WzString();
    const std::uint32_t absoluteSize = c.u32();
    // A short absolute source is no failure: the path stays empty and the relative source is
    // tried.
    const std::uint8_t* pAbsolute = c.take(absoluteSize);
    WzString path;
    if (c.ok) path = oleFileMonikerPath(pAbsolute, absoluteSize);
    if (path.isEmpty()) path = oleFileMonikerPath(pRelative, relativeSize);
    return path;
}

std::vector<std::uint8_t> WzOleItemHandlerImpl::paintbrushItem(const std::vector<std::uint8_t>& bmpFile)
{
    // The upper bound keeps size + 10 within the 32-bit length field. An empty result is what
    // embedRaster takes as failure.
    if (bmpFile.empty() || bmpFile.size() > 0xFFFFFFFFu - 10) return {};
    std::vector<wz::platform::WzCompoundStream> streams(3);
    streams[0].name = kNativeStream;
    // Counts the file and the ten zero bytes after it, but not the four length bytes themselves: a
    // 1000-byte BMP gives 1010 in a stream of 1014 bytes.
    const std::uint32_t length = std::uint32_t(bmpFile.size() + 10);
    streams[0].bytes = {std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(length >> 16),
                        std::uint8_t(length >> 24)};
    streams[0].bytes.insert(streams[0].bytes.end(), bmpFile.begin(), bmpFile.end());
    streams[0].bytes.insert(streams[0].bytes.end(), 10, 0);
    streams[1].name = kCompObjStream;
    // These are the 28 bytes that userType skips; the last 16 repeat kPaintbrushClassId.
    streams[1].bytes = {0x01, 0x00, 0xFE, 0xFF, 0x03, 0x0A, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0x00,
                        0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    // Three texts of length 7, counting the ending zero. In the order userType reads them they are
    // the user type, the clipboard format name and the program id.
    for (int k = 0; k < 3; ++k)
        streams[1].bytes.insert(streams[1].bytes.end(), {7, 0, 0, 0, 'P', 'B', 'r', 'u', 's', 'h', 0});
    // This is kCompObjUnicodeMarker, low byte first. The zeros after it read as a Unicode user
    // type of no units.
    streams[1].bytes.insert(streams[1].bytes.end(), {0xF4, 0x39, 0xB2, 0x71});
    streams[1].bytes.insert(streams[1].bytes.end(), 12, 0);
    streams[2].name = kOleStream;
    streams[2].bytes = {0x01, 0x00, 0x00, 0x02};
    // Leaves the flags at offset 4 zero, so itemType answers 2 and linkPath is empty.
    streams[2].bytes.insert(streams[2].bytes.end(), 16, 0);
    return wz::platform::buildCompoundFile(kPaintbrushClassId, streams);
}

bool WzOleItemHandlerImpl::embedRaster(WzRxObjectPtr pImageObject)
{
    const WzGiRasterImage* pImage = dynamic_cast<const WzGiRasterImage*>(pImageObject.get());
    wz::platform::WzDecodedImage image;
    if (!pImage || !hvImageToDecoded(*pImage, image)) return false;
    std::vector<std::uint8_t> item = paintbrushItem(wz::platform::encodeBmp(image));
    if (item.empty()) return false;
    // Reached only with a complete item, so an image that cannot be embedded leaves the old bytes,
    // storage and draw aspect as they were.
    m_storage = WzCompoundFile();
    m_storageTried = false;
    m_bytes = std::move(item);
    setDrawAspect(1);
    return true;
}

void WzOleItemHandlerModuleImpl::initApp()
{
    WzRxClass* pClass = WzOleItemHandler::desc();
    if (!pClass) return;
    // createOleItemHandler reads the function right after loading the module, so the very handler
    // that caused the load is already made here.
    pClass->setConstructorFunction(&createOleItemHandlerImpl);
    g_pHandlerDescWhenInstalled = pClass;
}

void WzOleItemHandlerModuleImpl::uninitApp()
{
    // Ours is put back to the class's own only while it still stands.
    WzRxClass* pClass = WzOleItemHandler::desc();
    // With the class's own function back in place, a later creation asks the linker for the module
    // again.
    if (pClass && pClass == g_pHandlerDescWhenInstalled && pClass->constructorFunction() == &createOleItemHandlerImpl)
        pClass->setConstructorFunction(&createOleItemHandler);
    g_pHandlerDescWhenInstalled = nullptr;
}
