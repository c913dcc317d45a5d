/*
 * Shares loaded fonts across the process under text keys, and supplies the built-in fonts and the
 * loaders for font files. The table's constructor builds the three default fonts from embedded
 * shape data, so registerFontClasses registers the shape font classes before it makes the table.
 * loadFontFile picks the shape loader or the TrueType engine by extension and stores nothing
 * itself; entering a font is left to add, under a key such as fontTableKey builds. The entries and
 * the default fonts are read under one recursive lock.
 */
#include "render/text/WzFontTable.h"

#include "platform/WzFileSystem.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzTypefaceDescriptor.h"

namespace
{
#include "render/text/WzBuiltinFontData.inc"

// A file larger than this counts as unreadable.
constexpr std::int64_t kMaxShapeFileSize = std::int64_t(64) << 20;

WzFontTablePtr& fontTableSlot()
{
    static WzFontTablePtr pTable;
    return pTable;
}

WzShxFontPtr builtinFont(const unsigned char* pBytes, int count, int dataSize, double above, double below,
                         std::uint8_t modes, std::uint32_t kind)
{
    WzShxFontPtr pFont = createShxFont();
    // Six bytes for each entry plus the data: 100 entries with 2000 data bytes make a stream of
    // 2600 bytes. The sum is done in 64 bits.
    const std::uint64_t size = std::uint64_t(count) * 6 + std::uint64_t(dataSize);
    WzFlatMemStreamPtr pStream = newFlatMemStream(const_cast<unsigned char*>(pBytes), size);
    pFont->initializeFromIndex(pStream.get(), count, dataSize, above, below, modes, kind);
    return pFont;
}
}  // namespace

WZ_RX_DEFINE_MEMBERS(WzTrueTypeEngine, WzRxObject)

WzFontTable::WzFontTable()
{
    m_pDefaultText = builtinFont(kWzTextFontShapes, kWzTextFontShapesCount, kWzTextFontShapesDataSize, 21, 6, 2,
                                 kFontUnifont)
                         .get();
    // The symbol code functions test the own-symbols bit before the Unifont bit, so this font
    // draws plus-minus as 96 rather than 177.
    m_pDefaultGdt = builtinFont(kWzGdtFontShapes, kWzGdtFontShapesCount, kWzGdtFontShapesDataSize, 21, 6, 2,
                                kFontOwnSymbols | kFontUnifont)
                        .get();
    m_pDefaultShape = builtinFont(kWzShapeFontShapes, kWzShapeFontShapesCount, kWzShapeFontShapesDataSize, 21, 6,
                                  2, kFontShapesNew11)
                          .get();
}

WzShxFontPtr WzFontTable::newLinetypeShapesFont()
{
    // Each call builds a new font that is not entered in the table.
    return builtinFont(kWzLinetypeShapes, kWzLinetypeShapesCount, kWzLinetypeShapesDataSize, 1, 0, 2,
                       kFontShapesNew11);
}

WzFontPtr WzFontTable::lookup(const WzString& key, WzString& path)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return WzFontPtr();
    // Written only on a hit; after a miss the caller's path is unchanged.
    path = it->second.path;
    return it->second.pFont;
}

void WzFontTable::add(const WzString& key, WzFont* pFont, const WzString& path)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // An existing entry wins. When two threads load the same font, the later one's font is not
    // stored, and only a new lookup gives it the shared one.
    m_entries.try_emplace(key, Entry{path, WzFontPtr(pFont)});
}

void WzFontTable::forgetTypeface(const WzString& typeface)
{
    const WzString prefix = typeface + u"_Font";
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto it = m_entries.begin(); it != m_entries.end();)
    {
        // Keys are the text, then the style's digits.
        const WzString& key = it->first;
        // At least one digit must follow the prefix, and nothing but digits. Forgetting "Arial"
        // thus leaves a typeface called "Arial_FontX" alone, whose key also starts with
        // "Arial_Font".
        bool match = key.getLength() > prefix.getLength() && key.left(prefix.getLength()) == prefix;
        for (int i = prefix.getLength(); match && i < key.getLength(); ++i)
            match = key.chars()[i] >= u'0' && key.chars()[i] <= u'9';
        if (match)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

std::size_t WzFontTable::size() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_entries.size();
}

WzFontPtr WzFontTable::defaultTextFont()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_pDefaultText;
}

WzFontPtr WzFontTable::defaultGdtFont()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_pDefaultGdt;
}

WzFontPtr WzFontTable::defaultShapeFont()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_pDefaultShape;
}

WzFontPtr WzFontTable::loadFontFile(const WzString& path)
{
    WzString ext = path.right(4);
    ext.makeUpper();
    // Compared in upper case, so "txt.shx" counts as a shape file. Every other ending goes to the
    // TrueType engine with an empty descriptor.
    if (ext == WzString(u".SHX")) return loadShapeFile(path);
    return createTrueTypeFont(WzTypefaceDescriptor(), path);
}

WzFontPtr WzFontTable::loadShapeFile(const WzString& path)
{
    // The checks below answer the built-in text font when they fail, not null, so a null test does
    // not reveal a file that could not be read.
    WzFontPtr pResult = defaultTextFont();
    WzRxSystemServices* pServices = rxSystemServices();
    if (!pServices) return pResult;
    // Only regular files are opened: a pipe or a device would block.
    const std::u16string_view wide(path.chars(), std::size_t(path.getLength()));
    if (!wz::platform::isReadableRegularFile(wz::platform::utf16ToUtf8(wide))) return pResult;
    if (!pServices->accessFile(path, kWzFileRead)) return pResult;
    const std::int64_t size = pServices->getFileSize(path);
    // A negative size counts as a failure; a file of exactly 67108864 bytes is still accepted.
    if (size < 0 || size > kMaxShapeFileSize) return pResult;
    try
    {
        WzSmartPtr<WzStreamBuf> pStream = pServices->createFile(path, kWzFileRead, kWzShareDenyWrite, 3);
        if (!pStream) return pResult;
        pResult = loadShxFont(pStream.get());
    }
    catch (const WzError&)
    {
        pResult = defaultTextFont();
    }
    return pResult;
}

WzFontPtr WzFontTable::createTrueTypeFont(const WzTypefaceDescriptor& descriptor, const WzString& path)
{
    WzRxDictionaryPtr pRegistry = rxSystemRegistry();
    if (!pRegistry) return WzFontPtr();
    // Looked up on every call, so an engine registered later is used from the next call on.
    // Without one the answer is null, unlike the fallback for shape files.
    WzRxObjectPtr pObject = pRegistry->getAt(WzString(u"TT_FONT_ENGINE"));
    if (!pObject) return WzFontPtr();
    WzSmartPtr<WzTrueTypeEngine> pEngine = checkedCast<WzTrueTypeEngine>(pObject.get());
    // The engine works on a copy, which leaves the caller's descriptor as it was.
    WzTypefaceDescriptor copy = descriptor;
    return pEngine->createFont(path, copy);
}

WzFontTable* fontTable()
{
    return fontTableSlot().get();
}

void createFontTable()
{
    if (!fontTableSlot()) fontTableSlot() = WzRxObjectImpl<WzFontTable>::createObject();
}

void releaseFontTable()
{
    // Plain pointers from fontTable() end here, while fonts that others hold by counted reference
    // live on.
    fontTableSlot() = WzFontTablePtr();
}

WzString fontTableKey(const WzTypefaceDescriptor& d)
{
    // The typeface comes first, and the file name stands in only when there is none. The differing
    // suffixes keep a typeface and a file of the same name apart.
    WzString text = d.typeface.isEmpty() ? d.fileName + u"_File" : d.typeface + u"_Font";
    WzString key;
    // "Arial", neither bold nor italic, with second flag byte 1, low byte 34 and selector 0 gives
    // "Arial_Font0000103400". Three digits hold any byte value, so neighbouring fields cannot run
    // together. forgetTypeface relies on this tail being digits only.
    key.format(u"%ls%ls%ls%03d%03d%02d", text.chars(), (d.flags & WzTypefaceDescriptor::kBold) ? u"1" : u"0",
               (d.flags & WzTypefaceDescriptor::kItalic) ? u"1" : u"0", int((d.flags >> 8) & 0xFF),
               int(d.flags & 0xFF), int(d.selector));
    return key;
}

void registerFontClasses()
{
    registerShxFontClasses();
    WzTrueTypeEngine::rxInit();
    createFontTable();
}

void unregisterFontClasses()
{
    // The table lets go of its fonts before their classes are unregistered.
    releaseFontTable();
    WzTrueTypeEngine::rxUninit();
    unregisterShxFontClasses();
}
