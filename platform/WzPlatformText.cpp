#include "platform/WzPlatformText.h"

#include <unicode/ubidi.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/uchar.h>
#include <unicode/ushape.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace wz::platform {

namespace {

// Root-locale collator at secondary strength: case differences are ignored,
// accents are not. Opened once; ucol_strcoll on a shared collator is thread-safe.
class RootCollator
{
public:
    RootCollator()
    {
        UErrorCode err = U_ZERO_ERROR;
        m_pColl = ucol_open("", &err);
        if (U_FAILURE(err)) {
            m_pColl = nullptr;
            return;
        }
        ucol_setStrength(m_pColl, UCOL_SECONDARY);
    }
    ~RootCollator()
    {
        if (m_pColl) ucol_close(m_pColl);
    }
    UCollator* get() const { return m_pColl; }

private:
    UCollator* m_pColl = nullptr;
};

const UChar* asUChar(const char16_t* p)
{
    static_assert(sizeof(UChar) == sizeof(char16_t));
    return reinterpret_cast<const UChar*>(p);
}

// The root collation's order of printable ASCII at secondary strength, as a
// fixed table: each such character has one primary weight and the common
// secondary one, so two texts of them compare as their sequences of primary
// ranks, and most names in drawings are compared without opening a collator
// (whose library and data cost every process that compares a name). A test
// checks the table against the collator for every pair of characters.
class AsciiCollationRanks
{
public:
    // Whether both texts are printable ASCII; then `result` is the order.
    bool compare(const UChar* a, const UChar* b, int& result) const
    {
        // A common start decides nothing: only whether it is for this path.
        while (*a == *b && *a != 0 && *a < 0x80 && kCode[*a] != kForIcu) {
            ++a;
            ++b;
        }
        int order = 0;
        for (;; ++a, ++b) {
            const std::uint8_t ra = codeOf(*a), rb = codeOf(*b);
            if (ra == kForIcu || rb == kForIcu) return false;
            if (ra == kEnd || rb == kEnd) {
                // One text ended: the longer one sorts after, unless the rest
                // of it is not for this path.
                for (const UChar* p = ra == kEnd ? b : a; *p; ++p)
                    if (codeOf(*p) == kForIcu) return false;
                result = order != 0 ? order : (ra == rb ? 0 : (ra == kEnd ? -1 : 1));
                return true;
            }
            if (order == 0 && ra != rb) order = ra < rb ? -1 : 1;
        }
    }
    // The ranks of a text that is all on this path and has at most nMax
    // characters, else -1.
    int ranksOf(const UChar* p, unsigned char* pRanks, int nMax) const
    {
        int n = 0;
        for (; p[n]; ++n) {
            const std::uint8_t r = codeOf(p[n]);
            if (r == kForIcu || n >= nMax) return -1;
            pRanks[n] = r;
        }
        return n;
    }
    // Whether every character of a text is on this path.
    bool ranked(const UChar* p) const
    {
        for (; *p; ++p)
            if (codeOf(*p) == kForIcu) return false;
        return true;
    }
    // The order of two texts that are both all on this path: the first
    // differing rank decides, else the shorter text first (kEnd is below
    // every rank).
    int compareRanked(const UChar* a, const UChar* b) const
    {
        for (;; ++a, ++b) {
            if (*a == *b) {
                if (*a == 0) return 0;
                continue;
            }
            const std::uint8_t ra = codeOf(*a), rb = codeOf(*b);
            if (ra != rb) return ra < rb ? -1 : 1;
        }
    }

private:
    static constexpr std::uint8_t kEnd = 0, kForIcu = 0xFF;
    // kEnd at the end of a text, kForIcu for what ICU must compare (control
    // characters, which the collation ignores, and DEL), else the rank: one
    // table lookup a character. Letters rank as their capitals.
    static constexpr std::uint8_t X = kForIcu;
    static constexpr std::uint8_t kCode[0x80] = {
        kEnd,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,
           X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,
        //   SP    !    "    #    $    %    &    '    (    )    *    +    ,    -    .    /
           1,   7,  11,  23,  33,  24,  22,  10,  12,  13,  19,  27,   4,   3,   9,  20,
        //    0    1    2    3    4    5    6    7    8    9    :    ;    <    =    >    ?
          34,  35,  36,  37,  38,  39,  40,  41,  42,  43,   6,   5,  28,  29,  30,   8,
        //    @    A    B    C    D    E    F    G    H    I    J    K    L    M    N    O
          18,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,
        //    P    Q    R    S    T    U    V    W    X    Y    Z    [    \    ]    ^    _
          59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  14,  21,  15,  26,   2,
        //    `    a    b    c    d    e    f    g    h    i    j    k    l    m    n    o
          25,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,
        //    p    q    r    s    t    u    v    w    x    y    z    {    |    }    ~  DEL
          59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  16,  31,  17,  32,   X,
    };
    static std::uint8_t codeOf(UChar ch) { return ch < 0x80 ? kCode[ch] : kForIcu; }
};

// ICU converter names of the Windows code pages the engine uses.
const char* icuName(int codePage)
{
    switch (codePage) {
    case 20127: return "US-ASCII";
    case 28591: return "ISO-8859-1";
    case 28592: return "ISO-8859-2";
    case 28593: return "ISO-8859-3";
    case 28594: return "ISO-8859-4";
    case 28595: return "ISO-8859-5";
    case 28596: return "ISO-8859-6";
    case 28597: return "ISO-8859-7";
    case 28598: return "ISO-8859-8";
    case 28599: return "ISO-8859-9";
    case 437: return "ibm-437";
    case 850: return "ibm-850";
    case 852: return "ibm-852";
    case 855: return "ibm-855";
    case 857: return "ibm-857";
    case 860: return "ibm-860";
    case 861: return "ibm-861";
    case 863: return "ibm-863";
    case 864: return "ibm-864";
    case 865: return "ibm-865";
    case 866: return "ibm-866";
    case 869: return "ibm-869";
    case 874: return "windows-874";
    case 932: return "windows-932";
    case 936: return "windows-936";
    case 949: return "windows-949";
    case 950: return "windows-950";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    case 10002: return "Big5";
    case 20936: return "GB2312";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
}

// A converter per thread and code page, opened on first use: converters are
// not thread-safe, and opening one per character would be slow.
struct Converter
{
    int codePage = 0;
    UConverter* pConv = nullptr;
    bool leadBytes[256] = {};
};

class ConverterCache
{
public:
    ~ConverterCache()
    {
        for (Converter& c : m_slots)
            if (c.pConv) ucnv_close(c.pConv);
    }

    // Null when ICU has no converter for the code page.
    Converter* get(int codePage)
    {
        for (Converter& c : m_slots)
            if (c.pConv && c.codePage == codePage) return &c;
        const char* pszName = icuName(codePage);
        if (!pszName) return nullptr;
        UErrorCode err = U_ZERO_ERROR;
        UConverter* pConv = ucnv_open(pszName, &err);
        if (U_FAILURE(err) || !pConv) return nullptr;
        ucnv_setToUCallBack(pConv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        ucnv_setFromUCallBack(pConv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        ucnv_setFallback(pConv, false);
        Converter& slot = m_slots[m_next];
        m_next = (m_next + 1) % kSlots;
        if (slot.pConv) ucnv_close(slot.pConv);
        slot.codePage = codePage;
        slot.pConv = pConv;
        std::memset(slot.leadBytes, 0, sizeof slot.leadBytes);
        if (codePage != 65001 && ucnv_getType(pConv) == UCNV_MBCS) {
            UBool starters[256] = {};
            UErrorCode e2 = U_ZERO_ERROR;
            ucnv_getStarters(pConv, starters, &e2);
            if (U_SUCCESS(e2))
                for (int i = 0; i < 256; ++i) slot.leadBytes[i] = starters[i] != 0;
        }
        return &slot;
    }

private:
    // Slots are reused in turn, so a walk over more code pages than there
    // are slots opens a converter at every step: a character's character
    // set is looked for in thirteen code pages one after the other.
    static constexpr int kSlots = 16;
    Converter m_slots[kSlots];
    int m_next = 0;
};

Converter* converter(int codePage)
{
    thread_local ConverterCache cache;
    return cache.get(codePage);
}

// Blocks of the Basic Multilingual Plane whose characters have no case: CJK
// symbols, kana, the unified and compatibility ideographs and the Hangul
// syllables. The installed faces' localised names are mostly of these, and
// mapping them would load ICU (about a millisecond) only to change nothing.
bool isCaselessUnit(char16_t ch)
{
    return (ch >= 0x3000 && ch <= 0x30FF) || (ch >= 0x3400 && ch <= 0x4DBF) || (ch >= 0x4E00 && ch <= 0x9FFF) ||
           (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0xF900 && ch <= 0xFAFF);
}

// ASCII's letters map to each other alone (the root locale's simple case
// mapping), so a text's ASCII is mapped without ICU, which a text that is all
// ASCII (or of caseless scripts besides) then never loads.
template <class F>
void mapCase(char16_t* pch, int nLength, char16_t from, F f)
{
    if (!pch || nLength <= 0) return;
    int i = 0;
    while (i < nLength) {
        if (pch[i] < 0x80) {
            if (pch[i] >= from && pch[i] <= from + 25) pch[i] = char16_t(pch[i] ^ 0x20);
            ++i;
            continue;
        }
        if (isCaselessUnit(pch[i])) {
            ++i;
            continue;
        }
        const int start = i;
        UChar32 c;
        U16_NEXT(pch, i, nLength, c);
        const UChar32 m = f(c);
        // The mapping is in place: a result that needs another number of
        // units leaves the character as it is.
        if (m == c || U16_LENGTH(m) != i - start) continue;
        int j = start;
        UBool isError = false;
        U16_APPEND(pch, j, nLength, m, isError);
        (void)isError;
    }
}

const RootCollator& rootCollator()
{
    static const RootCollator coll;
    return coll;
}

const AsciiCollationRanks& asciiRanks()
{
    static constexpr AsciiCollationRanks ranks;
    return ranks;
}

} // namespace

int compareNoCase(const char16_t* pszA, const char16_t* pszB)
{
    const UChar* a = asUChar(pszA ? pszA : u"");
    const UChar* b = asUChar(pszB ? pszB : u"");
    if (int fast = 0; asciiRanks().compare(a, b, fast)) return fast;
    // Only a text the table cannot order opens the collator.
    const RootCollator& coll = rootCollator();
    int r;
    if (coll.get())
        r = ucol_strcoll(coll.get(), a, -1, b, -1);
    else
        r = u_strCaseCompare(a, -1, b, -1, U_FOLD_CASE_DEFAULT, nullptr);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int noCaseRanks(const char16_t* psz, unsigned char* pRanks, int nMax)
{
    return asciiRanks().ranksOf(asUChar(psz ? psz : u""), pRanks, nMax);
}

bool hasNoCaseRanks(const char16_t* psz)
{
    return asciiRanks().ranked(asUChar(psz ? psz : u""));
}

int compareNoCaseRanked(const char16_t* pszA, const char16_t* pszB)
{
    return asciiRanks().compareRanked(asUChar(pszA ? pszA : u""), asUChar(pszB ? pszB : u""));
}

void makeUpper(char16_t* pch, int nLength)
{
    mapCase(pch, nLength, u'a', [](UChar32 c) { return u_toupper(c); });
}

void makeLower(char16_t* pch, int nLength)
{
    mapCase(pch, nLength, u'A', [](UChar32 c) { return u_tolower(c); });
}

bool isLetterOrDigit(char16_t ch)
{
    if (ch < 0x80) return (ch >= u'0' && ch <= u'9') || ((ch | 0x20) >= u'a' && (ch | 0x20) <= u'z');
    return u_isalnum(UChar32(ch)) != 0;
}

bool isWideSpace(char16_t ch)
{
    // ASCII's white space is the tab to the carriage return and the space.
    if (ch < 0x80) return ch == u' ' || (ch >= u'\t' && ch <= u'\r');
    return u_isUWhiteSpace(ch) != 0;
}

bool isValidCodePage(int codePage)
{
    return converter(codePage) != nullptr;
}

bool isDBCSLeadByte(int codePage, std::uint8_t byte)
{
    const Converter* c = converter(codePage);
    return c && c->leadBytes[byte];
}

int multiByteToWide(int codePage, const char* pBytes, int nBytes, char16_t* pOut, int nOutMax)
{
    if (!pBytes || nBytes <= 0 || !pOut || nOutMax <= 0) return 0;
    Converter* c = converter(codePage);
    if (!c) return 0;
    ucnv_resetToUnicode(c->pConv);
    UChar buf[8];
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(c->pConv, buf, 8, pBytes, nBytes, &err);
    if (U_FAILURE(err) || err == U_STRING_NOT_TERMINATED_WARNING || n <= 0 || n > nOutMax) {
        ucnv_resetToUnicode(c->pConv);
        return 0;
    }
    std::memcpy(pOut, buf, static_cast<std::size_t>(n) * sizeof(char16_t));
    return n;
}

int wideToMultiByte(int codePage, const char16_t* pChars, int nChars, char* pOut, int nOutMax)
{
    if (!pChars || nChars <= 0 || !pOut || nOutMax <= 0) return 0;
    Converter* c = converter(codePage);
    if (!c) return 0;
    ucnv_resetFromUnicode(c->pConv);
    char buf[16];
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(c->pConv, buf, sizeof buf, asUChar(pChars), nChars, &err);
    if (U_FAILURE(err) || n <= 0 || n > nOutMax || n > static_cast<int32_t>(sizeof buf)) {
        ucnv_resetFromUnicode(c->pConv);
        return 0;
    }
    std::memcpy(pOut, buf, static_cast<std::size_t>(n));
    return n;
}

bool layoutForDisplay(const char16_t* pChars, int nChars, std::u16string& out)
{
    out.clear();
    if (!pChars || nChars <= 0) return nChars == 0;
    const UChar* src = asUChar(pChars);
    // Joining forms first (they depend on the logical neighbours); lam-alef
    // ligatures make the line shorter, never longer.
    std::u16string shaped(std::size_t(nChars), u'\0');
    UErrorCode err = U_ZERO_ERROR;
    const std::int32_t shapedLength =
        u_shapeArabic(src, nChars, reinterpret_cast<UChar*>(shaped.data()), nChars,
                      U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL | U_SHAPE_LENGTH_GROW_SHRINK, &err);
    if (U_FAILURE(err) || shapedLength < 0 || shapedLength > nChars) return false;
    shaped.resize(std::size_t(shapedLength));

    struct BidiCloser
    {
        UBiDi* p;
        ~BidiCloser()
        {
            if (p) ubidi_close(p);
        }
    } bidi{ubidi_openSized(shapedLength, 0, &err)};
    if (U_FAILURE(err) || !bidi.p) return false;
    ubidi_setPara(bidi.p, reinterpret_cast<const UChar*>(shaped.data()), shapedLength, UBIDI_LTR, nullptr, &err);
    if (U_FAILURE(err)) return false;
    // Removing controls and mirroring never lengthen the line.
    out.assign(std::size_t(shapedLength), u'\0');
    const std::int32_t written =
        ubidi_writeReordered(bidi.p, reinterpret_cast<UChar*>(out.data()), shapedLength,
                             UBIDI_DO_MIRRORING | UBIDI_REMOVE_BIDI_CONTROLS, &err);
    if (U_FAILURE(err) || written < 0 || written > shapedLength)
    {
        out.clear();
        return false;
    }
    out.resize(std::size_t(written));
    return true;
}

} // namespace wz::platform
