// Feeds arbitrary 8-bit text in every code page to the character mapper and
// the strings. Whole-text conversions must give what the single-character
// rules give (written out below), never a zero character, and strings must
// report the lengths of what they hold. The first byte chooses the code page.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/text/WzCharMapper.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/text/WzString.h"

namespace
{
// Aborting ends the process, which libFuzzer reports as a crash; a plain return would count as a
// pass.
[[noreturn]] void fail() { std::abort(); }

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Does no length check, so callers must first know that four characters follow at. A non-digit
// gives -1, distinct from a valid 0; "00E9" gives 14 * 16 + 9 = 233.
int hex4(const std::string& s, std::size_t at)
{
    int v = 0;
    for (std::size_t k = at; k < at + 4; ++k)
    {
        const int h = hexDigit(s[k]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

// A successful lookup that yields zero or a question mark still counts as unmapped, which sends
// the widening below to its fallbacks.
bool accepted(char16_t c) { return c != 0 && c != u'?'; }

const char16_t kHex[] = u"0123456789ABCDEF";

// 8-bit text to wide, one character at a time by the mapper's rules.
std::u16string widenByCharacter(WzCodePageId id, const std::string& s)
{
    const WzCodePageId folded = WzCharMapper::foldId(id);
    // Stays 0 for pages that have no \M+ form; an unmapped two-byte code is then written as one
    // raw unit.
    int digit = 0;
    switch (folded)
    {
    case kCodePageAnsi932: digit = 1; break;
    case kCodePageAnsi950: digit = 2; break;
    case kCodePageAnsi949: digit = 3; break;
    case kCodePageAnsi1361: digit = 4; break;
    case kCodePageAnsi936: digit = 5; break;
    default: break;
    }
    // Inverse of the switch above, so both must change together. Index 0 is not reached, since the
    // digit is checked to be 1 to 5.
    static const WzCodePageId kDigitPages[] = {kCodePageUndefined, kCodePageAnsi932, kCodePageAnsi950,
                                               kCodePageAnsi949, kCodePageAnsi1361, kCodePageAnsi936};
    std::u16string out;
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n)
    {
        const auto b = static_cast<std::uint8_t>(s[i]);
        // Seven is the length of \U+XXXX. The test also keeps the reads at i + 1 to i + 6 inside
        // the text, and i < n keeps the unsigned subtraction from wrapping.
        if (b == '\\' && n - i >= 7 && s[i + 2] == '+')
        {
            if ((s[i + 1] == 'U' || s[i + 1] == 'u') && hex4(s, i + 3) >= 0)
            {
                const int v = hex4(s, i + 3);
                // An escaped zero becomes U+FFFD because the result must not contain a zero
                // character.
                out += v == 0 ? u'\uFFFD' : static_cast<char16_t>(v);
                i += 7;
                continue;
            }
            if ((s[i + 1] == 'M' || s[i + 1] == 'm') && n - i >= 8 && s[i + 3] >= '1' && s[i + 3] <= '5' &&
                hex4(s, i + 4) >= 0)
            {
                char16_t c = 0;
                // A question mark is kept here, unlike in the plain path below. When the lookup
                // fails, all eight characters are copied as they stand.
                if (WzCharMapper::codePageToUnicode(static_cast<std::uint16_t>(hex4(s, i + 4)),
                                                    kDigitPages[s[i + 3] - '0'], c) == eOk)
                    out += c == 0 ? u'\uFFFD' : c;
                else
                    for (std::size_t k = 0; k < 8; ++k) out += static_cast<char16_t>(static_cast<std::uint8_t>(s[i + k]));
                i += 8;
                continue;
            }
        }
        if (b < 0x80)
        {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        std::uint16_t code = b;
        std::size_t used = 1;
        char16_t c = 0;
        if (WzCharMapper::isLeadByte(b, folded))
        {
            if (i + 1 < n)
            {
                // The second byte is consumed whatever it is, so a backslash there starts no
                // escape: 0x81 0x5C becomes the code 0x815C.
                code = static_cast<std::uint16_t>(b * 256 + static_cast<std::uint8_t>(s[i + 1]));
                used = 2;
            }
            else if (WzCharMapper::codePageToUnicode(b, kCodePageAscii, c) == eOk && accepted(c))
            {
                // A lead byte that ends the text has no partner and is tried as a single character
                // first; if refused, it falls through to the lookup in the folded page.
                out += c;
                ++i;
                continue;
            }
        }
        if (WzCharMapper::codePageToUnicode(code, folded, c) == eOk && accepted(c))
            out += c;
        else if (used == 2 && digit != 0)
        {
            // Keeps the unmapped code readable as text: 0xFCFC with digit 1 becomes \M+1FCFC.
            out += u"\\M+";
            out += static_cast<char16_t>(u'0' + digit);
            for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
        }
        else
            out += static_cast<char16_t>(code);
        i += used;
    }
    return out;
}

std::string narrowByCharacter(WzCodePageId id, const std::u16string& w)
{
    std::string out;
    for (char16_t c : w)
    {
        std::uint16_t code = 0;
        if (c < 128)
            out += static_cast<char>(c);
        else if (WzCharMapper::unicodeToCodePage(c, id, code, false) == eOk)
        {
            // High byte first, the order in which widening joins them.
            if (code > 0xFF) out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        }
        else
        {
            out += "\\U+";
            for (int shift = 12; shift >= 0; shift -= 4) out += static_cast<char>(kHex[(c >> shift) & 0xF]);
        }
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte must exist before it is read as the page.
    if (size < 1 || size > 4096)
        return 0;
    const auto id = static_cast<WzCodePageId>(data[0] % (kCodePageSystem + 1));
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    bytes = bytes.substr(0, bytes.find('\0'));  // the conversions stop at a zero byte
    const int n = static_cast<int>(bytes.size());

    std::u16string wide;
    WzCharMapper::multiByteToWide(id, bytes.c_str(), n, wide);
    if (wide.find(u'\0') != std::u16string::npos)
        fail();
    // UTF-8 is left out because the rules above join at most two bytes into a character.
    if (id != kCodePageUtf8 && wide != widenByCharacter(id, bytes))
        fail();

    // The string holds the same text, built only when asked for.
    const WzString text(bytes.c_str(), n, id);
    // The copy is taken before either string is asked for its length, and the check below asks the
    // copy first.
    const WzString copy(text);
    if (copy.getLength() != static_cast<int>(wide.size()) || text.getLength() != copy.getLength() ||
        std::u16string(text.chars(), static_cast<std::size_t>(text.getLength())) != wide ||
        text.chars()[text.getLength()] != 0)
        fail();

    std::string narrow;
    // The result is not compared with the input bytes, since escapes need not survive: \U+0041
    // widens to A and narrows to one byte.
    WzCharMapper::wideToMultiByte(id, wide.c_str(), static_cast<int>(wide.size()), narrow);
    if (id != kCodePageUtf8 && narrow != narrowByCharacter(id, wide))
        fail();
    const WzAnsiString ansi(WzString(wide.c_str(), static_cast<int>(wide.size())), id);
    if (std::string(ansi.chars(), static_cast<std::size_t>(ansi.getLength())) != narrow)
        fail();

    // Widening can itself leave a new escape to decode: \U+005CU+0041 widens to \U+0041.
    const WzString decoded = WzCharMapper::decodeUnicodeEscapes(text);
    for (int i = 0; i < decoded.getLength(); ++i)
        if (decoded.chars()[i] == 0)
            fail();
    return 0;
}
