/*
 * Converts text between Windows code pages, UTF-8 and UTF-16, keeping characters that a code page
 * can't hold as backslash escapes. Ids are first folded to one canonical id, which picks a Windows
 * code page number for the platform's converter. The string conversions walk their input and hand
 * single codes to codePageToUnicode and unicodeToCodePage, while UTF-8 takes its own path without
 * the platform. The only changing shared state is the system code page, which serves ids without a
 * page of their own.
 */
#include "runtime/WzCharMapper.h"

#include <atomic>

#include "platform/WzPlatformText.h"
#include "runtime/WzResultCodes.h"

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

// Atomic because conversions may read it while another thread sets it. Relaxed order is enough, as
// no other data is published with it, but a change in the middle of a string applies to the codes
// still to come.
std::atomic<int> g_systemAnsiCodePage{1252};

// Fixed ranges that isLeadByte joins with the platform's answer, so these pages split into pairs
// correctly even where the platform doesn't report the byte. The id must already be folded.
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
    // Has to stay the exact inverse of codePageOfDigit; otherwise an escape written by
    // multiByteToWide would later be read in another code page.
    switch (foldedId) {
    case kCodePageAnsi932: return 1;
    case kCodePageAnsi950: return 2;
    case kCodePageAnsi949: return 3;
    case kCodePageAnsi1361: return 4;
    case kCodePageAnsi936: return 5;
    default: return 0;
    }
}

// Accepts both cases, although appendHex4 writes capitals only.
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
    // The caller must make sure that four bytes are readable. "00E9" runs through 0, 0, 14 and 14
    // * 16 + 9 = 233.
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        const int h = hexValue(p[i]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

const char kHexDigits[] = "0123456789ABCDEF";

// Serves both std::string and std::u16string, since each digit is cast to the string's own
// character type.
template <class S>
void appendHex4(S& out, unsigned v)
{
    // Starts at the top four bits and always writes four digits, zeros included, because hex4
    // accepts nothing shorter: 0x1F becomes "001F".
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(static_cast<typename S::value_type>(kHexDigits[(v >> shift) & 0xF]));
}

// Number of bytes to read: up to nLength (0: no limit) or the first zero.
int byteCount(const char* p, int nLength)
{
    // A null pointer or negative length counts as empty input. A positive length is only an upper
    // limit, as a zero byte still ends the text.
    if (!p || nLength < 0) return 0;
    int n = 0;
    while ((nLength == 0 || n < nLength) && p[n] != 0) ++n;
    return n;
}

// Counts UTF-16 units, not characters, so a surrogate pair counts as two.
int charCount(const char16_t* p, int nLength)
{
    if (!p || nLength < 0) return 0;
    int n = 0;
    while ((nLength == 0 || n < nLength) && p[n] != 0) ++n;
    return n;
}

// A question mark is taken as the converter's substitute for something it couldn't map. Real
// question marks aren't affected, since values below 0x80 are copied before this test.
bool isAccepted(char16_t ch)
{
    return ch != 0 && ch != u'?';
}

} // namespace

// Folding an already folded id changes nothing, so the methods can pass folded ids to each other
// and fold again.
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
    // windowsCodePage uses the result as a table index without another check, so ids outside the
    // table must end here.
    if (id < 0 || id >= kCodePageCount) return kCodePageUndefined;
    return id;
}

int WzCharMapper::systemAnsiCodePage()
{
    return g_systemAnsiCodePage.load(std::memory_order_relaxed);
}

// Affects ids whose table entry is 0 and the ASCII id, as both resolve to this value on each call.
void WzCharMapper::setSystemAnsiCodePage(int windowsCodePage)
{
    g_systemAnsiCodePage.store(windowsCodePage, std::memory_order_relaxed);
}

int WzCharMapper::windowsCodePage(WzCodePageId id)
{
    const WzCodePageId folded = foldId(id);
    const int cp = kWindowsCodePages[folded];
    // ASCII doesn't use its own table entry: its bytes from 0x80 up are converted by the system
    // code page.
    if (cp == 0 || folded == kCodePageAscii) return systemAnsiCodePage();
    return cp;
}

bool WzCharMapper::isLeadByte(std::uint8_t byte, WzCodePageId id)
{
    const WzCodePageId folded = foldId(id);
    // Looks at the first byte only; whether the following byte forms a valid pair shows in the
    // conversion itself.
    return wz::platform::isDBCSLeadByte(windowsCodePage(folded), byte) || inLeadByteRanges(byte, folded);
}

bool WzCharMapper::isCodePageAvailable(WzCodePageId id)
{
    const WzCodePageId folded = foldId(id);
    // Needs no platform support, because values below 128 are passed through unconverted.
    if (folded == kCodePageAscii) return true;
    return wz::platform::isValidCodePage(windowsCodePage(folded));
}

// The code is either a single byte or lead byte * 256 + trail byte. On failure out keeps its old
// value, so callers must check the result first.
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
    // With code page 932, 0x82A0 has the lead byte 0x82 and is converted as the pair 82 A0. Where
    // the high byte is no lead byte, the low byte alone is converted.
    if (code > 0xFF && isLeadByte(static_cast<std::uint8_t>(code >> 8), folded)) {
        bytes[0] = static_cast<char>(code >> 8);
        bytes[1] = static_cast<char>(code & 0xFF);
        nBytes = 2;
    } else {
        bytes[0] = static_cast<char>(code & 0xFF);
        nBytes = 1;
    }
    char16_t wide[2];
    // The buffer has room for two units so that a longer result can be told from a single one;
    // anything but exactly one unit is refused, since out holds just one.
    if (wz::platform::multiByteToWide(cp, bytes, nBytes, wide, 2) == 1) {
        out = wide[0];
        return eOk;
    }
    // The identity entries map every byte to itself.
    if (folded == kCodePageUndefined && code <= 0xFF) {
        out = static_cast<char16_t>(code);
        return eOk;
    }
    return eCodepageNotFound;
}

// With bTrySystemPages, the code may come from the system or OEM page instead of the page of id,
// and the caller isn't told which. wideToMultiByte passes false for that reason: its output has to
// stay in one code page.
WzResult WzCharMapper::unicodeToCodePage(char16_t ch, WzCodePageId id, std::uint16_t& out, bool bTrySystemPages)
{
    if (ch < 128) {
        out = ch;
        return eOk;
    }
    const auto tryPage = [&](int cp) {
        char bytes[2];
        const int n = wz::platform::wideToMultiByte(cp, &ch, 1, bytes, 2);
        if (n <= 0) return false;
        // Only a code that converts back to the same character counts.
        char16_t back[2];
        if (wz::platform::multiByteToWide(cp, bytes, n, back, 2) != 1 || back[0] != ch) return false;
        // The casts to unsigned keep a byte such as 0xE9 from being sign-extended to 0xFFE9 where
        // char is signed. The pair 82 A0 gives 130 * 256 + 160 = 33440, or 0x82A0.
        out = n == 1 ? static_cast<std::uint8_t>(bytes[0])
                     : static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[0]) * 256 +
                                                  static_cast<std::uint8_t>(bytes[1]));
        return true;
    };
    if (tryPage(windowsCodePage(id))) return eOk;
    if (bTrySystemPages && (tryPage(systemAnsiCodePage()) || tryPage(kSystemOemCodePage))) return eOk;
    return eCodepageNotFound;
}

// At each position an escape is tried first, then plain ASCII, then a single- or double-byte code.
// Each branch moves i forward, and input that doesn't convert is kept in some form instead of
// ending the loop.
void WzCharMapper::multiByteToWide(WzCodePageId id, const char* pBytes, int nLength, std::u16string& out)
{
    out.clear();
    if (id == kCodePageUtf8) {
        utf8ToWide(pBytes, nLength, out);
        return;
    }
    const int n = byteCount(pBytes, nLength);
    const WzCodePageId folded = foldId(id);
    const int digit = digitOfCodePage(folded);
    out.reserve(static_cast<std::size_t>(n));
    int i = 0;
    while (i < n) {
        const char* p = pBytes + i;
        const std::uint8_t b = static_cast<std::uint8_t>(*p);
        // Seven bytes is the length of \U+XXXX, so this test also covers the reads up to p[6]; the
        // longer \M+ form checks for its eighth byte itself. A malformed escape falls through, and
        // its backslash is copied as ordinary ASCII.
        if (b == '\\' && n - i >= 7 && p[2] == '+') {
            if (p[1] == 'U' || p[1] == 'u') {
                const int v = hex4(p + 3);
                if (v >= 0) {
                    out.push_back(static_cast<char16_t>(v));
                    i += 7;
                    continue;
                }
            } else if ((p[1] == 'M' || p[1] == 'm') && n - i >= 8 && p[3] >= '1' && p[3] <= '5') {
                const int v = hex4(p + 4);
                if (v >= 0) {
                    char16_t ch;
                    // The digit decides the code page, not id: \M+182A0 is read by page 932 and
                    // gives U+3042 in any text. If the code has no character there, the eight
                    // bytes are copied as they stand.
                    if (codePageToUnicode(static_cast<std::uint16_t>(v), codePageOfDigit(p[3] - '0'), ch) == eOk)
                        out.push_back(ch);
                    else
                        for (int k = 0; k < 8; ++k) out.push_back(static_cast<std::uint8_t>(p[k]));
                    i += 8;
                    continue;
                }
            }
        }
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        std::uint16_t code = b;
        int used = 1;
        if (isLeadByte(b, folded)) {
            if (i + 1 < n) {
                // Taking both bytes at once matters because a trail byte can lie in the ASCII
                // range: in the 932 pair 83 5C, the second byte would otherwise be read as a
                // backslash.
                code = static_cast<std::uint16_t>(b * 256 + static_cast<std::uint8_t>(p[1]));
                used = 2;
            } else {
                // A lead byte at the very end has no partner, so it's first tried as a single byte
                // of the system code page. If that fails, the general attempt below still gets it.
                char16_t ch = 0;
                if (codePageToUnicode(b, kCodePageAscii, ch) == eOk && isAccepted(ch)) {
                    out.push_back(ch);
                    ++i;
                    continue;
                }
            }
        }
        char16_t ch = 0;
        if (codePageToUnicode(code, folded, ch) == eOk && isAccepted(ch)) {
            out.push_back(ch);
        } else if (used == 2 && digit != 0) {
            // Keeps an unmapped double-byte code readable for a later conversion: 0x82A0 in page
            // 932 would be written as \M+182A0.
            out.append(u"\\M+");
            out.push_back(static_cast<char16_t>(u'0' + digit));
            appendHex4(out, code);
        } else {
            // No escape exists for this case, so the code's number becomes the character: an
            // unmapped byte 0x81 gives U+0081.
            out.push_back(static_cast<char16_t>(code));
        }
        i += used;
    }
}

// Handles each UTF-16 unit by itself, so a surrogate pair whose halves don't convert becomes two
// \U+ escapes. multiByteToWide reads them back as the same two units.
void WzCharMapper::wideToMultiByte(WzCodePageId id, const char16_t* pChars, int nLength, std::string& out)
{
    out.clear();
    if (id == kCodePageUtf8) {
        wideToUtf8(pChars, nLength, out);
        return;
    }
    const int n = charCount(pChars, nLength);
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const char16_t ch = pChars[i];
        std::uint16_t code;
        if (ch < 128) {
            out.push_back(static_cast<char>(ch));
        } else if (unicodeToCodePage(ch, id, code, false) == eOk) {
            // The lead byte goes first, the order in which multiByteToWide puts a pair together
            // again.
            if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
            out.push_back(static_cast<char>(code & 0xFF));
        } else {
            out.append("\\U+");
            appendHex4(out, ch);
        }
    }
}

// Never fails: a byte that starts no complete sequence is copied as the character of the same
// value, and reading goes on with the next byte.
void WzCharMapper::utf8ToWide(const char* pBytes, int nLength, std::u16string& out)
{
    out.clear();
    const int n = byteCount(pBytes, nLength);
    out.reserve(static_cast<std::size_t>(n));
    // The check against n comes first, so a sequence cut off at the end of the input isn't read
    // past it.
    const auto cont = [&](int k) {
        return k < n && (static_cast<std::uint8_t>(pBytes[k]) & 0xC0) == 0x80;
    };
    const auto byteAt = [&](int k) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(pBytes[k])); };
    int i = 0;
    while (i < n) {
        const std::uint32_t b = byteAt(i);
        if (b >= 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            const std::uint32_t v = ((b & 0x07) << 18) | ((byteAt(i + 1) & 0x3F) << 12) |
                                    ((byteAt(i + 2) & 0x3F) << 6) | (byteAt(i + 3) & 0x3F);
            if (v >= 0x10000 && v <= 0x10FFFF) {
                // F0 9F 98 80 gives v = 0x1F600; less 0x10000 that leaves 0xF600, whose upper bits
                // give 0xD83D and whose lower ten give 0xDE00.
                out.push_back(static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
                i += 4;
            } else {
                // Only the first byte is used up here; the continuation bytes after it are then
                // copied one by one by the last branch.
                out.push_back(static_cast<char16_t>(b));
                ++i;
            }
        } else if (b >= 0xE0 && cont(i + 1) && cont(i + 2)) {
            // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
            out.push_back(static_cast<char16_t>(((b & 0x0F) << 12) | ((byteAt(i + 1) & 0x3F) << 6) |
                                                (byteAt(i + 2) & 0x3F)));
            i += 3;
        } else if (b >= 0xC0 && cont(i + 1)) {
            out.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | (byteAt(i + 1) & 0x3F)));
            i += 2;
        } else {
            out.push_back(static_cast<char16_t>(b));
            ++i;
        }
    }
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
        // Only a high surrogate followed by a low one is a pair: any other
        // surrogate is written alone, so the output never exceeds U+10FFFF.
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && pChars[i + 1] >= 0xDC00 && pChars[i + 1] <= 0xDFFF) {
            // The constant is 0xD800 * 1024 + 0xDC00 - 0x10000, which removes both surrogate bases
            // and adds the offset in one step: 0xD83D and 0xDE00 give 128512, or 0x1F600.
            const std::uint32_t v = c * 1024 + pChars[i + 1] - 56613888u;
            out.push_back(static_cast<char>(0xF0 | (v >> 18)));
            out.push_back(static_cast<char>(0x80 | ((v >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
            // The low surrogate is already part of v and must not be written again.
            ++i;
        } else {
            // A lone surrogate takes this path too, and utf8ToWide restores it: 0xD83D becomes ED
            // A0 BD and reads back as 0xD83D.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}
