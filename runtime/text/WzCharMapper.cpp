#include "runtime/text/WzCharMapper.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/WzPlatformText.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/text/WzString.h"

namespace {

// Windows code page of each id; 0 stands for the system code page.
constexpr int kWindowsCodePages[kCodePageCount] = {
    0,     20127, 28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598, // 0-9
    28599, 437,   850,   852,   855,   857,   860,   861,   863,   864,   // 10-19
    865,   869,   932,   10000, 10002, 949,   1361,  866,   1250,  1251,  // 20-29
    1252,  20936, 1253,  1254,  1255,  1256,  1257,  874,   932,   936,   // 30-39
    949,   950,   1361,  0,     1258,  65001,                             // 40-45
};

// The OEM code page that goes with the default system code page.
constexpr int kSystemOemCodePage = 437;

std::atomic<int> g_systemAnsiCodePage{1252};

bool inLeadByteRanges(std::uint8_t byte, WzCodePageId id)
{
    switch (id) {
    case kCodePageAnsi932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case kCodePageAnsi936:
    case kCodePageAnsi949:
    case kCodePageAnsi950: return byte >= 0x81 && byte <= 0xFE;
    default: return false;
    }
}

// Code page selected by the digit of a "\M+" escape.
WzCodePageId codePageOfDigit(int digit)
{
    switch (digit) {
    case 1: return kCodePageAnsi932;
    case 2: return kCodePageAnsi950;
    case 3: return kCodePageAnsi949;
    case 4: return kCodePageAnsi1361;
    case 5: return kCodePageAnsi936;
    default: return kCodePageUndefined;
    }
}

// Digit of a "\M+" escape for a double-byte code page; 0 for the others.
int digitOfCodePage(WzCodePageId foldedId)
{
    switch (foldedId) {
    case kCodePageAnsi932: return 1;
    case kCodePageAnsi950: return 2;
    case kCodePageAnsi949: return 3;
    case kCodePageAnsi1361: return 4;
    case kCodePageAnsi936: return 5;
    default: return 0;
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hexadecimal digits at p, or -1.
int hex4(const char* p)
{
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        const int h = hexValue(p[i]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

const char kHexDigits[] = "0123456789ABCDEF";


// Number of bytes to read: up to nLength (0: no limit) or the first zero.
int byteCount(const char* p, int nLength)
{
    if (!p || nLength < 0) return 0;
    int n = 0;
    while ((nLength == 0 || n < nLength) && p[n] != 0) ++n;
    return n;
}

int charCount(const char16_t* p, int nLength)
{
    if (!p || nLength < 0) return 0;
    int n = 0;
    while ((nLength == 0 || n < nLength) && p[n] != 0) ++n;
    return n;
}

bool isAccepted(char16_t ch)
{
    return ch != 0 && ch != u'?';
}

// A character named by an escape: U+0000 would end the text early for every
// reader that stops at the zero ("LAYER\U+0000HIDDEN" would equal "LAYER"),
// so it becomes the replacement character, as invalid UTF-8 does.
char16_t escapedChar(int value)
{
    return value == 0 ? u'\uFFFD' : static_cast<char16_t>(value);
}

// How an entry's table of the bytes 0x80-0xFF is made. The tables answer only
// where the platform conversion fails (unassigned bytes, or a platform without
// the code page); they follow the published mappings with a few differences
// that stored drawings rely on.
enum class UpperTable {
    None,           // no table of its own: every byte gives 0
    Identity,       // each byte is its own character
    Published,      // the published mapping; unassigned positions give 0
    PublishedSelf,  // unassigned positions map to themselves
    WindowsNoEuro,  // the edition without the euro sign
    Windows1252,    // as WindowsNoEuro, with 0x8D U+0164 and 0x9E 0
    Greek1987,      // the older ISO 8859-7 edition
    Hebrew,         // unassigned positions map to themselves, 0xAF U+203E
    MacRoman,       // 0xBD U+2126, 0xDB U+00A4, 0xF0 0
    Katakana,       // half-width katakana only
};

struct EntryData {
    const char16_t* name;
    UpperTable table;
    bool complete;
};

constexpr EntryData kEntries[kCodePageCount] = {
    {u"undefined", UpperTable::Identity, true},      {u"ascii", UpperTable::None, true},
    {u"iso8859_1", UpperTable::Published, true},     {u"iso8859_2", UpperTable::Published, true},
    {u"iso8859_3", UpperTable::PublishedSelf, true}, {u"iso8859_4", UpperTable::Published, true},
    {u"iso8859_5", UpperTable::Published, true},     {u"iso8859_6", UpperTable::PublishedSelf, true},
    {u"iso8859_7", UpperTable::Greek1987, true},     {u"iso8859_8", UpperTable::Hebrew, true},
    {u"iso8859_9", UpperTable::Published, true},     {u"dos437", UpperTable::Published, true},
    {u"dos850", UpperTable::Published, true},        {u"dos852", UpperTable::Published, true},
    {u"dos855", UpperTable::Published, true},        {u"dos857", UpperTable::Published, true},
    {u"dos860", UpperTable::Published, true},        {u"dos861", UpperTable::Published, true},
    {u"dos863", UpperTable::Published, true},        {u"dos864", UpperTable::Published, true},
    {u"dos865", UpperTable::Published, true},        {u"dos869", UpperTable::Published, true},
    {u"dos932", UpperTable::None, true},             {u"mac_roman", UpperTable::MacRoman, true},
    {u"big5", UpperTable::None, true},               {u"ksc5601", UpperTable::None, true},
    {u"johab", UpperTable::None, true},              {u"dos866", UpperTable::Published, true},
    {u"ansi_1250", UpperTable::WindowsNoEuro, true}, {u"ansi_1251", UpperTable::WindowsNoEuro, true},
    {u"ansi_1252", UpperTable::Windows1252, true},   {u"gb2312", UpperTable::None, true},
    {u"ansi_1253", UpperTable::WindowsNoEuro, true}, {u"ansi_1254", UpperTable::WindowsNoEuro, true},
    {u"ansi_1255", UpperTable::WindowsNoEuro, true}, {u"ansi_1256", UpperTable::WindowsNoEuro, true},
    {u"ansi_1257", UpperTable::WindowsNoEuro, true}, {u"ansi_874", UpperTable::WindowsNoEuro, true},
    {u"ansi_932", UpperTable::Katakana, false},      {u"ansi_936", UpperTable::None, false},
    {u"ansi_949", UpperTable::None, false},          {u"ansi_950", UpperTable::None, false},
    {u"ansi_1361", UpperTable::None, true},          {u"undefined", UpperTable::Identity, true},
    {u"ansi_1258", UpperTable::None, true},          {u"utf_8", UpperTable::None, false},
};

// The entries' tables of 128 characters each (0: no character), each built
// when its entry is first looked at: a run meets few code pages.
struct EntryTables {
    bool built[kCodePageCount] = {};
    bool hasTable[kCodePageCount] = {};
    char16_t upper[kCodePageCount][128] = {};
};

std::mutex g_mapperLock;
std::unique_ptr<EntryTables> g_pTables;

void buildTable(WzCodePageId id, EntryTables& t)
{
    const EntryData& e = kEntries[id];
    char16_t* u = t.upper[id];
    t.hasTable[id] = e.table != UpperTable::None;
    if (e.table == UpperTable::None) return;
    if (e.table == UpperTable::Identity) {
        for (int i = 0; i < 128; ++i) u[i] = static_cast<char16_t>(0x80 + i);
        return;
    }
    if (e.table == UpperTable::Katakana) {
        for (int b = 0xA1; b <= 0xDF; ++b) u[b - 0x80] = static_cast<char16_t>(0xFF61 + (b - 0xA1));
        return;
    }
    const int cp = kWindowsCodePages[id];
    const bool selfWhenUnassigned = e.table == UpperTable::PublishedSelf || e.table == UpperTable::Hebrew;
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char byte = static_cast<char>(b);
        char16_t ch[2];
        if (wz::platform::multiByteToWide(cp, &byte, 1, ch, 2) == 1)
            u[b - 0x80] = ch[0];
        else
            u[b - 0x80] = selfWhenUnassigned ? static_cast<char16_t>(b) : 0;
    }
    switch (e.table) {
    case UpperTable::WindowsNoEuro:
    case UpperTable::Windows1252:
        for (char16_t& c : std::span<char16_t>(u, 128))
            if (c == 0x20AC) c = 0;
        if (e.table == UpperTable::Windows1252) {
            u[0x8D - 0x80] = 0x0164;
            u[0x9E - 0x80] = 0;
        }
        break;
    case UpperTable::Greek1987:
        u[0xA1 - 0x80] = 0x02BD;
        u[0xA2 - 0x80] = 0x02BC;
        for (int b : {0xA4, 0xA5, 0xAA, 0xAE, 0xD2, 0xFF}) u[b - 0x80] = static_cast<char16_t>(b);
        break;
    case UpperTable::Hebrew:
        u[0xAF - 0x80] = 0x203E;
        break;
    case UpperTable::MacRoman:
        u[0xBD - 0x80] = 0x2126;
        u[0xDB - 0x80] = 0x00A4;
        u[0xF0 - 0x80] = 0;
        break;
    default:
        break;
    }
}

// Under the mapper's lock.
EntryTables& tablesLocked()
{
    if (!g_pTables) g_pTables = std::make_unique<EntryTables>();
    return *g_pTables;
}

// The tables with the one of `id` built; under the mapper's lock.
EntryTables& tablesLocked(WzCodePageId id)
{
    EntryTables& t = tablesLocked();
    if (!t.built[id]) {
        buildTable(id, t);
        t.built[id] = true;
    }
    return t;
}

// The table value of a byte from 0x80; false when the entry has no table.
bool upperValue(WzCodePageId folded, std::uint8_t byte, char16_t& out)
{
    std::lock_guard<std::mutex> lock(g_mapperLock);
    EntryTables& t = tablesLocked(folded);
    if (!t.hasTable[folded]) return false;
    out = t.upper[folded][byte - 0x80];
    return true;
}

// The first byte from 0x80 whose table value is `ch`.
bool findInTable(WzCodePageId folded, char16_t ch, std::uint16_t& out)
{
    std::lock_guard<std::mutex> lock(g_mapperLock);
    EntryTables& t = tablesLocked(folded);
    if (!t.hasTable[folded]) return false;
    for (int i = 0; i < 128; ++i)
        if (t.upper[folded][i] == ch) {
            out = static_cast<std::uint16_t>(0x80 + i);
            return true;
        }
    return false;
}

struct BigFont {
    const char16_t* name;
    WzCodePageId id;
};

constexpr BigFont kBigFonts[] = {
    {u"@extfont2.shx", kCodePageAnsi932}, {u"bigfont.shx", kCodePageAnsi932},
    {u"chineset.shx", kCodePageAnsi950},  {u"extfont.shx", kCodePageAnsi932},
    {u"extfont2.shx", kCodePageAnsi932},  {u"gbcbig.shx", kCodePageAnsi936},
    {u"whgdtxt.shx", kCodePageAnsi949},   {u"whgtxt.shx", kCodePageAnsi949},
    {u"whtgtxt.shx", kCodePageAnsi949},   {u"whtmtxt.shx", kCodePageAnsi949},
};

int hexValue16(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// What the per-character rules give, cached per code page so that whole
// texts convert without a platform call per character. Every value is the
// answer of codePageToUnicode or unicodeToCodePage for that byte, code or
// character, so the cached conversion gives exactly what the per-character
// rules give (lead bytes, fallback tables, rejected results and escapes).
struct FastTables {
    WzCodePageId folded = kCodePageUndefined;
    int windowsCodePage = 0;
    // Result of a byte from 0x80 that does not lead a double-byte code.
    // Result of every byte that needs no more than a table look-up.
    char16_t single[256] = {};
    bool lead[256] = {};
    // Bytes that need more: a lead byte, or the backslash of an escape.
    bool special[256] = {};
    // Rows of double-byte codes by lead byte (0: no accepted character),
    // and pages of the wide-to-8-bit direction by the character's high byte
    // (0: no code). Built on first use.
    std::atomic<char16_t*> rows[256] = {};
    std::atomic<std::uint16_t*> codes[256] = {};

    ~FastTables()
    {
        for (auto& r : rows) delete[] r.load(std::memory_order_relaxed);
        for (auto& c : codes) delete[] c.load(std::memory_order_relaxed);
    }
};

std::atomic<FastTables*> g_fastTables[kCodePageCount] = {};
// Tables replaced after a change of the system code page: another thread may
// still be reading them, so they live until the mapper is uninitialised.
std::vector<std::unique_ptr<FastTables>> g_retiredTables;

template <class T, class Fill>
T* lazyRow(std::atomic<T*>& slot, Fill fill)
{
    T* row = slot.load(std::memory_order_acquire);
    if (row) return row;
    auto fresh = std::make_unique<T[]>(256);
    fill(fresh.get());
    T* expected = nullptr;
    if (slot.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel)) return fresh.release();
    return expected;
}

} // namespace

namespace {

const FastTables& fastTables(WzCodePageId folded)
{
    const int cp = WzCharMapper::windowsCodePage(folded);
    FastTables* t = g_fastTables[folded].load(std::memory_order_acquire);
    if (t && t->windowsCodePage == cp) return *t;
    auto fresh = std::make_unique<FastTables>();
    fresh->folded = folded;
    fresh->windowsCodePage = cp;
    for (int b = 0; b < 256; ++b) {
        fresh->lead[b] = b >= 0x80 && WzCharMapper::isLeadByte(static_cast<std::uint8_t>(b), folded);
        fresh->single[b] = static_cast<char16_t>(b);
        fresh->special[b] = fresh->lead[b] || b == '\\';
        char16_t ch = 0;
        if (b >= 0x80 && !fresh->lead[b] &&
            WzCharMapper::codePageToUnicode(static_cast<std::uint16_t>(b), folded, ch) == eOk && isAccepted(ch))
            fresh->single[b] = ch;
    }
    std::lock_guard<std::mutex> lock(g_mapperLock);
    t = g_fastTables[folded].load(std::memory_order_acquire);
    if (t && t->windowsCodePage == cp) return *t;
    if (t) g_retiredTables.emplace_back(t);
    g_fastTables[folded].store(fresh.get(), std::memory_order_release);
    return *fresh.release();
}

// The accepted character of a double-byte code, 0 when there is none.
char16_t doubleByteChar(const FastTables& t, std::uint8_t lead, std::uint8_t trail)
{
    const char16_t* row = lazyRow(const_cast<FastTables&>(t).rows[lead], [&](char16_t* out) {
        for (int b = 0; b < 256; ++b) {
            char16_t ch = 0;
            const auto code = static_cast<std::uint16_t>(lead * 256 + b);
            out[b] = b != 0 && WzCharMapper::codePageToUnicode(code, t.folded, ch) == eOk && isAccepted(ch) ? ch : 0;
        }
    });
    return row[trail];
}

// The code of a character from U+0080 (one byte, or lead * 256 + trail), 0
// when the code page has none.
std::uint16_t codeOfChar(const FastTables& t, char16_t ch)
{
    const std::uint16_t* page = lazyRow(const_cast<FastTables&>(t).codes[ch >> 8], [&](std::uint16_t* out) {
        for (int b = 0; b < 256; ++b) {
            const auto c = static_cast<char16_t>((ch & 0xFF00) | b);
            std::uint16_t code = 0;
            out[b] = c >= 128 && WzCharMapper::unicodeToCodePage(c, t.folded, code, false) == eOk ? code : 0;
        }
    });
    return page[ch & 0xFF];
}

void freeFastTables()
{
    for (auto& slot : g_fastTables) delete slot.exchange(nullptr, std::memory_order_acq_rel);
    g_retiredTables.clear();
}

} // namespace

WzCodePageId WzCharMapper::foldId(WzCodePageId id) noexcept
{
    switch (id) {
    case kCodePageDos932: return kCodePageAnsi932;
    case kCodePageBig5: return kCodePageAnsi950;
    case kCodePageKsc5601: return kCodePageAnsi949;
    case kCodePageJohab: return kCodePageAnsi1361;
    case kCodePageGb2312: return kCodePageAnsi936;
    case kCodePageUndefinedAlias: return kCodePageUndefined;
    default: break;
    }
    if (id < 0 || id >= kCodePageCount) return kCodePageUndefined;
    return id;
}

int WzCharMapper::systemAnsiCodePage()
{
    return g_systemAnsiCodePage.load(std::memory_order_relaxed);
}

void WzCharMapper::setSystemAnsiCodePage(int windowsCodePage)
{
    g_systemAnsiCodePage.store(windowsCodePage, std::memory_order_relaxed);
}

int WzCharMapper::windowsCodePage(WzCodePageId id)
{
    const WzCodePageId folded = foldId(id);
    const int cp = kWindowsCodePages[folded];
    if (cp == 0 || folded == kCodePageAscii) return systemAnsiCodePage();
    return cp;
}

bool WzCharMapper::isLeadByte(std::uint8_t byte, WzCodePageId id)
{
    const WzCodePageId folded = foldId(id);
    return wz::platform::isDBCSLeadByte(windowsCodePage(folded), byte) || inLeadByteRanges(byte, folded);
}

bool WzCharMapper::isCodePageAvailable(WzCodePageId id)
{
    const WzCodePageId folded = foldId(id);
    if (folded == kCodePageAscii) return true;
    // Pair tables are never loaded here, so a complete entry is all there is.
    return wz::platform::isValidCodePage(windowsCodePage(folded)) || kEntries[folded].complete;
}

WzResult WzCharMapper::codePageToUnicode(std::uint16_t code, WzCodePageId id, char16_t& out)
{
    if (code < 128) {
        out = static_cast<char16_t>(code);
        return eOk;
    }
    const WzCodePageId folded = foldId(id);
    const int cp = windowsCodePage(folded);
    char bytes[2];
    int nBytes;
    if (code > 0xFF && isLeadByte(static_cast<std::uint8_t>(code >> 8), folded)) {
        bytes[0] = static_cast<char>(code >> 8);
        bytes[1] = static_cast<char>(code & 0xFF);
        nBytes = 2;
    } else {
        bytes[0] = static_cast<char>(code & 0xFF);
        nBytes = 1;
    }
    char16_t wide[2];
    if (wz::platform::multiByteToWide(cp, bytes, nBytes, wide, 2) == 1) {
        out = wide[0];
        return eOk;
    }
    // The entry's own tables: double-byte codes would need a pair table, which
    // is never loaded here.
    if (!kEntries[folded].complete && kEntries[folded].table == UpperTable::None) return eCodepageNotFound;
    if (code > 0xFF) return eCodepageNotFound;
    char16_t value = 0;
    upperValue(folded, static_cast<std::uint8_t>(code), value);
    out = value;
    return eOk;
}

namespace {

// The characters the platform's Windows Western page (ICU's windows-1252)
// holds at their own codes, both ways: the Latin-1 signs and letters and the
// five codes the page leaves unassigned. Answered here, a text of them (a
// degree sign) does not load ICU, about a millisecond of a small conversion.
bool isOwnCodeIn1252(char16_t ch)
{
    return (ch >= 0xA0 && ch <= 0xFF) || ch == 0x81 || ch == 0x8D || ch == 0x8F || ch == 0x90 || ch == 0x9D;
}

} // namespace

WzResult WzCharMapper::unicodeToCodePage(char16_t ch, WzCodePageId id, std::uint16_t& out, bool bTrySystemPages)
{
    if (ch < 128) {
        out = ch;
        return eOk;
    }
    const auto tryPage = [&](int cp) {
        if (cp == 1252 && isOwnCodeIn1252(ch)) {
            out = ch;
            return true;
        }
        char bytes[2];
        const int n = wz::platform::wideToMultiByte(cp, &ch, 1, bytes, 2);
        if (n <= 0) return false;
        // Only a code that converts back to the same character counts.
        char16_t back[2];
        if (wz::platform::multiByteToWide(cp, bytes, n, back, 2) != 1 || back[0] != ch) return false;
        out = n == 1 ? static_cast<std::uint8_t>(bytes[0])
                     : static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[0]) * 256 +
                                                  static_cast<std::uint8_t>(bytes[1]));
        return true;
    };
    if (tryPage(windowsCodePage(id))) return eOk;
    if (bTrySystemPages && (tryPage(systemAnsiCodePage()) || tryPage(kSystemOemCodePage))) return eOk;
    const WzCodePageId folded = foldId(id);
    if (!kEntries[folded].complete && kEntries[folded].table == UpperTable::None) return eCodepageNotFound;
    if (findInTable(folded, ch, out)) return eOk;
    return eCodepageNotFound;
}

namespace {

// A wide output buffer that grows without clearing: the converters write
// every unit they keep, and the last resize cuts the buffer to what was written.
class WideBuffer
{
public:
    WideBuffer() = default;
    WideBuffer(const WideBuffer&) = delete;
    WideBuffer& operator=(const WideBuffer&) = delete;
    ~WideBuffer() { std::free(m_p); }
    std::size_t size() const { return m_size; }
    char16_t* data() { return m_p; }
    char16_t& operator[](std::size_t i) { return m_p[i]; }
    void resize(std::size_t n)
    {
        if (n > m_capacity) {
            void* p = std::realloc(m_p, (n + 1) * sizeof(char16_t));
            if (!p) throw std::bad_alloc();
            m_p = static_cast<char16_t*>(p);
            m_capacity = n;
        }
        m_size = n;
    }
    char16_t* release()
    {
        char16_t* p = m_p;
        m_p = nullptr;
        m_size = m_capacity = 0;
        return p;
    }

private:
    char16_t* m_p = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// The tail of a WzString from its length on, as an output of the converters:
// it grows by half its size at least, so escapes that each ask for a few more
// units cost amortised constant time, and the text before the tail is kept.
class WzStringTail
{
public:
    explicit WzStringTail(WzString& text) : m_text(text), m_base(text.getLength()) {}
    WzStringTail(const WzStringTail&) = delete;
    WzStringTail& operator=(const WzStringTail&) = delete;
    std::size_t size() const { return m_size; }
    char16_t* data() { return m_p; }
    char16_t& operator[](std::size_t i) { return m_p[i]; }
    void resize(std::size_t n)
    {
        constexpr std::size_t kMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - 1);
        const std::size_t base = static_cast<std::size_t>(m_base);
        if (n > kMax - base) throw WzError(eOutOfMemory);
        const std::size_t need = base + n;
        if (need > m_capacity) {
            const std::size_t grown = m_capacity == 0 ? need : std::min(kMax, std::max(need, m_capacity + m_capacity / 2));
            m_text.writableBuffer(static_cast<int>(grown));
            m_capacity = grown;
        }
        m_p = m_text.getBufferSetLength(static_cast<int>(need)) + base;
        m_size = n;
    }

private:
    WzString& m_text;
    int m_base;
    char16_t* m_p = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

template <class Out>
void utf8ToWideInto(const char* pBytes, int nLength, Out& out)
{
    // Well-formed sequences only: overlong forms, surrogates, values above
    // U+10FFFF, stray continuation bytes and cut sequences each become one
    // U+FFFD (per maximal ill-formed part), so bad input never yields a NUL
    // or a character that a shorter form would spell.
    const int n = byteCount(pBytes, nLength);
    // Never more units than bytes.
    out.resize(static_cast<std::size_t>(n));
    std::size_t w = 0;
    const auto byteAt = [&](int k) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(pBytes[k])); };
    int i = 0;
    while (i < n) {
        const std::uint32_t b = byteAt(i);
        if (b < 0x80) {
            out[w++] = static_cast<char16_t>(b);
            ++i;
            continue;
        }
        int need;
        std::uint32_t v;
        std::uint32_t lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            v = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            v = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;        // overlong below U+0800
            else if (b == 0xED) hi = 0x9F;   // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            v = b & 0x07;
            if (b == 0xF0) lo = 0x90;        // overlong below U+10000
            else if (b == 0xF4) hi = 0x8F;   // above U+10FFFF
        } else {
            out[w++] = u'\uFFFD';
            ++i;
            continue;
        }
        int j = i + 1;
        int got = 0;
        while (got < need && j < n) {
            const std::uint32_t c = byteAt(j);
            if (c < lo || c > hi) break;
            v = (v << 6) | (c & 0x3F);
            lo = 0x80;
            hi = 0xBF;
            ++j;
            ++got;
        }
        if (got < need) {
            out[w++] = u'\uFFFD';
        } else if (v >= 0x10000) {
            out[w++] = static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10));
            out[w++] = static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF));
        } else {
            out[w++] = static_cast<char16_t>(v);
        }
        i = j;
    }
    out.resize(w);
}

template <class Out>
void multiByteToWideInto(WzCodePageId id, const char* pBytes, int nLength, Out& out)
{
    if (id == kCodePageUtf8) {
        utf8ToWideInto(pBytes, nLength, out);
        return;
    }
    const int n = byteCount(pBytes, nLength);
    out.resize(0);
    if (n == 0) return;
    const WzCodePageId folded = WzCharMapper::foldId(id);
    // ASCII reads as itself in every code page: the page's tables (which its
    // converter fills) are made at its first byte past ASCII.
    const FastTables* pTables = nullptr;
    const int digit = digitOfCodePage(folded);
    const auto* p = reinterpret_cast<const std::uint8_t*>(pBytes);
    // Room for one unit per byte left, and 8 more: only an escape written for
    // a double-byte code without a character (8 units for 2 bytes) needs more,
    // and it makes its room first.
    out.resize(static_cast<std::size_t>(n) + 8);
    char16_t* o = out.data();
    std::size_t w = 0;
    int i = 0;
    while (i < n) {
        const std::uint8_t b = p[i];
        if (b < 0x80 && b != '\\') {
            o[w++] = b;
            ++i;
            continue;
        }
        if (b >= 0x80 && !pTables) pTables = &fastTables(folded);
        if (b >= 0x80 && !pTables->special[b]) {
            o[w++] = pTables->single[b];
            ++i;
            continue;
        }
        if (b == '\\') {
            const char* e = pBytes + i;
            if (n - i >= 7 && e[2] == '+') {
                if (e[1] == 'U' || e[1] == 'u') {
                    const int v = hex4(e + 3);
                    if (v >= 0) {
                        o[w++] = escapedChar(v);
                        i += 7;
                        continue;
                    }
                } else if ((e[1] == 'M' || e[1] == 'm') && n - i >= 8 && e[3] >= '1' && e[3] <= '5') {
                    const int v = hex4(e + 4);
                    if (v >= 0) {
                        char16_t ch;
                        if (WzCharMapper::codePageToUnicode(static_cast<std::uint16_t>(v),
                                                            codePageOfDigit(e[3] - '0'), ch) == eOk) {
                            o[w++] = escapedChar(ch);
                        } else {
                            for (int k = 0; k < 8; ++k) o[w++] = static_cast<std::uint8_t>(e[k]);
                        }
                        i += 8;
                        continue;
                    }
                }
            }
            o[w++] = u'\\';
            ++i;
            continue;
        }
        if (i + 1 < n) {
            const std::uint8_t trail = p[i + 1];
            const char16_t ch = doubleByteChar(*pTables, b, trail);
            const auto code = static_cast<std::uint16_t>(b * 256 + trail);
            i += 2;
            if (ch != 0) {
                o[w++] = ch;
            } else if (digit != 0) {
                out.resize(out.size() + 6);
                o = out.data();
                for (char16_t c : {u'\\', u'M', u'+', static_cast<char16_t>(u'0' + digit)}) o[w++] = c;
                for (int shift = 12; shift >= 0; shift -= 4) o[w++] = static_cast<char16_t>(kHexDigits[(code >> shift) & 0xF]);
            } else {
                o[w++] = static_cast<char16_t>(code);
            }
            continue;
        }
        // A lead byte that ends the text stands alone.
        char16_t ch = 0;
        if (WzCharMapper::codePageToUnicode(b, kCodePageAscii, ch) == eOk && isAccepted(ch))
            o[w++] = ch;
        else if (WzCharMapper::codePageToUnicode(b, folded, ch) == eOk && isAccepted(ch))
            o[w++] = ch;
        else
            o[w++] = b;
        ++i;
    }
    out.resize(w);
}

} // namespace

void WzCharMapper::multiByteToWide(WzCodePageId id, const char* pBytes, int nLength, std::u16string& out)
{
    out.clear();
    multiByteToWideInto(id, pBytes, nLength, out);
}

void WzCharMapper::appendMultiByteToWide(WzCodePageId id, const char* pBytes, int nLength, WzString& out)
{
    WzStringTail tail(out);
    multiByteToWideInto(id, pBytes, nLength, tail);
}

char16_t* WzCharMapper::multiByteToWideBuffer(WzCodePageId id, const char* pBytes, int nLength, int& nChars)
{
    WideBuffer out;
    multiByteToWideInto(id, pBytes, nLength, out);
    if (out.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() - 1)) throw std::bad_alloc();
    const std::size_t size = out.size();
    nChars = static_cast<int>(size);
    // Every allocation keeps room for the terminator; an empty result needs one.
    if (!out.data()) out.resize(1);
    out.data()[size] = 0;
    return out.release();
}

void WzCharMapper::wideToMultiByte(WzCodePageId id, const char16_t* pChars, int nLength, std::string& out)
{
    out.clear();
    if (id == kCodePageUtf8) {
        wideToUtf8(pChars, nLength, out);
        return;
    }
    const int n = charCount(pChars, nLength);
    if (n == 0) return;
    // The page's tables are made at the first character past ASCII.
    const FastTables* pTables = nullptr;
    // One byte per character, two for double-byte codes, seven for escapes.
    out.resize(static_cast<std::size_t>(n));
    std::size_t w = 0;
    int i = 0;
    while (i < n) {
        int run = i;
        while (run < n && pChars[run] < 128) ++run;
        if (run > i) {
            if (w + static_cast<std::size_t>(run - i) > out.size())
                out.resize(std::max(out.size() * 2, w + static_cast<std::size_t>(run - i)));
            char* o = out.data() + w;
            for (int k = i; k < run; ++k) *o++ = static_cast<char>(pChars[k]);
            w += static_cast<std::size_t>(run - i);
            i = run;
            if (i == n) break;
        }
        if (w + 7 > out.size()) out.resize(std::max(out.size() * 2, w + 7));
        const char16_t ch = pChars[i++];
        if (!pTables) pTables = &fastTables(foldId(id));
        const std::uint16_t code = codeOfChar(*pTables, ch);
        if (code == 0) {
            for (char c : {'\\', 'U', '+'}) out[w++] = c;
            for (int shift = 12; shift >= 0; shift -= 4) out[w++] = kHexDigits[(ch >> shift) & 0xF];
        } else {
            if (code > 0xFF) out[w++] = static_cast<char>(code >> 8);
            out[w++] = static_cast<char>(code & 0xFF);
        }
    }
    out.resize(w);
}

void WzCharMapper::utf8ToWide(const char* pBytes, int nLength, std::u16string& out)
{
    out.clear();
    utf8ToWideInto(pBytes, nLength, out);
}

void WzCharMapper::wideToUtf8(const char16_t* pChars, int nLength, std::string& out)
{
    out.clear();
    const int n = charCount(pChars, nLength);
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const std::uint32_t c = pChars[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        // Only a high surrogate followed by a low one is a pair; a lone
        // surrogate has no UTF-8 form and is written as U+FFFD.
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && pChars[i + 1] >= 0xDC00 && pChars[i + 1] <= 0xDFFF) {
            const std::uint32_t v = c * 1024 + pChars[i + 1] - 56613888u;
            out.push_back(static_cast<char>(0xF0 | (v >> 18)));
            out.push_back(static_cast<char>(0x80 | ((v >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out.append("\xEF\xBF\xBD");
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

const char16_t* WzCharMapper::codePageName(WzCodePageId id)
{
    if (id < 0 || id >= kCodePageCount) id = kCodePageUndefined;
    return kEntries[id].name;
}

WzCodePageId WzCharMapper::codePageIdByName(const WzString& name)
{
    // From the last entry to the first: "undefined" is found at its later place.
    const char16_t* text = name.chars();
    for (int id = kCodePageCount - 1; id >= 0; --id) {
        const char16_t* entry = kEntries[id].name;
        std::size_t i = 0;
        for (; entry[i] && text[i]; ++i) {
            const char16_t c = text[i] >= u'A' && text[i] <= u'Z' ? char16_t(text[i] - u'A' + u'a') : text[i];
            if (c != entry[i]) break;
        }
        if (!entry[i] && !text[i]) return WzCodePageId(id);
    }
    return kCodePageUndefined;
}

WzResult WzCharMapper::unicodeToCodePageLinked(char16_t ch, WzCodePageId id, std::uint16_t& out)
{
    // There is no font-linking service to ask: the system code pages stand in.
    return unicodeToCodePage(ch, id, out, true);
}

int WzCharMapper::readUnicodeEscape(const char16_t* p, std::size_t n, char16_t& out)
{
    if (n < 7 || p[0] != u'\\' || (p[1] != u'U' && p[1] != u'u') || p[2] != u'+') return 0;
    int v = 0;
    for (int k = 3; k < 7; ++k) {
        const int h = hexValue16(p[k]);
        if (h < 0) return 0;
        v = v * 16 + h;
    }
    out = escapedChar(v);
    return 7;
}

WzString WzCharMapper::decodeUnicodeEscapes(const WzString& text)
{
    const char16_t* p = text.chars();
    const int n = text.getLength();
    if (text.find(u"\\U+") < 0 && text.find(u"\\u+") < 0) return text;
    std::u16string out;
    out.reserve(static_cast<std::size_t>(n));
    int i = 0;
    while (i < n) {
        char16_t c = 0;
        if (const int used = readUnicodeEscape(p + i, std::size_t(n - i), c)) {
            out.push_back(c);
            i += used;
            continue;
        }
        out.push_back(p[i++]);
    }
    return WzString(out.data(), static_cast<int>(out.size()));
}

WzCodePageId WzCharMapper::bigFontCodePage(const WzString& path)
{
    const char16_t* p = path.chars();
    const int n = path.getLength();
    int start = 0;
    for (int i = 0; i < n; ++i)
        if (p[i] == u'\\' || p[i] == u'/') start = i + 1;
    std::u16string name(p + start, p + n);
    if (name.find(u'.') == std::u16string::npos) name += u".shx";
    for (const BigFont& f : kBigFonts)
        if (wz::platform::compareNoCase(name.c_str(), f.name) == 0) return f.id;
    return kCodePageUndefined;
}

WzCodePageId WzCharMapper::charsetToCodePage(int charset)
{
    switch (charset) {
    case 0:
    case 2: return kCodePageAnsi1252;
    case 128: return kCodePageAnsi932;
    case 129: return kCodePageAnsi949;
    case 134: return kCodePageAnsi936;
    case 136: return kCodePageAnsi950;
    case 161: return kCodePageAnsi1253;
    case 162: return kCodePageAnsi1254;
    case 177: return kCodePageAnsi1255;
    case 178: return kCodePageAnsi1256;
    case 186: return kCodePageAnsi1257;
    case 204: return kCodePageAnsi1251;
    case 222: return kCodePageAnsi874;
    case 238: return kCodePageAnsi1250;
    default: return kCodePageUndefined;
    }
}

int WzCharMapper::rightToLeftCharset(char16_t ch)
{
    if (ch >= 0x0590 && ch <= 0x05FF) return 177;
    if (ch >= 0x0600 && ch <= 0x06FF) return 178;
    return 0;
}

int WzCharMapper::charsetOfCharacter(char16_t ch)
{
    // Character sets whose code pages share a character are tried in this
    // order: Central European before Turkish and Baltic, Japanese before the
    // Chinese ones for the ideographs they share.
    static constexpr int kCharsets[] = {238, 204, 161, 162, 177, 178, 186, 222, 128, 129, 134, 136};
    std::uint16_t code = 0;
    if (ch < 0x80 || unicodeToCodePage(ch, charsetToCodePage(0), code) == eOk) return 0;
    // Lone surrogate halves belong to no code page.
    if (ch >= 0xD800 && ch <= 0xDFFF) return 0;
    for (int charset : kCharsets)
        if (unicodeToCodePage(ch, charsetToCodePage(charset), code) == eOk) return charset;
    return 0;
}

void WzCharMapper::initialize()
{
    std::lock_guard<std::mutex> lock(g_mapperLock);
    tablesLocked();
}

void WzCharMapper::uninitialize()
{
    std::lock_guard<std::mutex> lock(g_mapperLock);
    g_pTables.reset();
    freeFastTables();
}

double textChecksum(const WzAnsiString& text)
{
    const char* p = text.chars();
    const int n = text.getLength();
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += static_cast<double>(i + 1) * static_cast<double>(static_cast<signed char>(p[i]));
    return sum;
}

double textChecksumWide(const WzString& text)
{
    const char16_t* p = text.chars();
    const int n = text.getLength();
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += static_cast<double>(i + 1) * static_cast<double>(static_cast<std::uint16_t>(p[i]));
    return sum;
}
