#include "render/text/WzTextIterator.h"

#include <algorithm>

#include "render/text/WzFont.h"
#include "render/text/WzShxFont.h"
#include "render/text/WzTextCodes.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/objects/WzRxSystemServices.h"

namespace
{
bool isHexDigitChar(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

WzCodePageId asCodePageId(std::int32_t id)
{
    return static_cast<WzCodePageId>(id);
}

bool fontHolds(const WzFont* pFont, char16_t ch)
{
    return pFont && pFont->holdsGlyph(ch);
}

std::int32_t systemDoubleByteCodePage()
{
    WzRxSystemServices* pServices = rxSystemServices();
    const std::int32_t id = pServices ? std::int32_t(pServices->systemCodePage()) : 0;
    return isMultiByteCodePage(id) ? id : 0;
}
}  // namespace

WzTextIterator::WzTextIterator(const char16_t* pText, std::int32_t length, bool raw, std::int32_t codePage,
                               const WzFont* pFont, const WzFont* pBigFont)
    : m_pStart(pText), m_codePage(codePage), m_pBigFont(pBigFont), m_pFont(pFont), m_pPos(pText), m_percent(!raw)
{
    if (pText && length >= 0) m_pEnd = pText + length;
    if (!pText) m_pEnd = pText;
}

std::int32_t WzTextIterator::available(std::int32_t want) const noexcept
{
    if (!m_pPos) return 0;
    std::int32_t n = 0;
    if (m_pEnd)
        while (n < want && m_pPos + n < m_pEnd && m_pPos[n]) ++n;
    else
        while (n < want && m_pPos[n]) ++n;
    return n;
}

void WzTextIterator::readRawCharacter()
{
    if (atEnd(m_pPos))
    {
        m_current = 0;
        m_endReached = true;
        return;
    }
    m_current = *m_pPos++;
    m_hasRead = true;
}

std::int32_t WzTextIterator::bigFontCodePage()
{
    if (m_bigFontCodePage < 0)
    {
        std::int32_t cp = m_pBigFont ? std::int32_t(WzCharMapper::bigFontCodePage(m_pBigFont->fontFilePath())) : 0;
        if (cp == 0) cp = isMultiByteCodePage(m_codePage) ? m_codePage : systemDoubleByteCodePage();
        m_bigFontCodePage = cp;
    }
    return m_bigFontCodePage;
}

char16_t WzTextIterator::readThroughFont(char16_t c)
{
    ++m_pPos;
    m_lastRaw = c;
    bool special = false;
    const char16_t r = m_pFont->mapSpecialSymbol(c, special);
    const std::uint32_t kind = m_pFont->kindFlags();
    if (kind & (kFontTrueType | kFontVariant200))
    {
        if (isCjkCharacter(c)) m_wideChar = true;
        return special ? r : c;
    }
    const bool unifont = (kind & kFontUnifont) != 0;
    if (m_pBigFont)
    {
        const std::int32_t cp = bigFontCodePage();
        bool haveM = false;
        std::uint16_t m = 0;
        if (cp != 0)
        {
            if (special && m_pFont->holdsGlyph(r)) return r;
            if (WzCharMapper::unicodeToCodePage(c, asCodePageId(cp), m) == eOk)
            {
                if (m_pBigFont->holdsGlyph(m))
                {
                    m_bigFontChar = true;
                    if (isCjkCharacter(c)) m_wideChar = true;
                    return m;
                }
                haveM = true;
            }
        }
        if (!unifont)
        {
            if (haveM && m_pFont->holdsGlyph(m)) return m;
            if (!m_pFont->holdsGlyph(c) && m_pBigFont->holdsGlyph(c))
            {
                m_bigFontChar = true;
                return c;
            }
        }
        // A double-byte character stored as two characters.
        const char16_t n = atEnd(m_pPos) ? char16_t(0) : *m_pPos;
        const auto* pBig = dynamic_cast<const WzShxBigFont*>(m_pBigFont);
        if (n != 0 && pBig)
        {
            std::uint16_t nConv = 4095;
            if (n >= 256 && (cp == 0 || WzCharMapper::unicodeToCodePage(n, asCodePageId(cp), nConv) != eOk))
                nConv = 4095;
            auto takePair = [&](std::uint32_t pair) {
                ++m_pPos;
                m_bigFontChar = true;
                if (!(n >= u'0' && n <= u'9')) m_wideChar = true;
                return char16_t(pair);
            };
            if (c <= 255 && c >= 0x70 && pBig->isEscapeLeadByte(c) && (nConv < 256 || n <= 255))
            {
                const std::uint32_t pair = (!haveM || nConv > 255) ? (std::uint32_t(c) << 8) + n
                                                                   : (std::uint32_t(m) << 8) + nConv;
                if (pair <= 0xFFFF && m_pBigFont->holdsGlyph(char16_t(pair))) return takePair(pair);
            }
            if (cp == 0)
            {
                const std::uint32_t pair = (std::uint32_t(c) << 8) + n;
                if (pair <= 0xFFFF && m_pBigFont->holdsGlyph(char16_t(pair))) return takePair(pair);
            }
        }
    }
    if (special && m_pFont->holdsGlyph(r)) return r;
    if (!unifont)
    {
        if (isCjkCharacter(c)) m_wideChar = true;
        std::uint16_t out = 0;
        if (WzCharMapper::unicodeToCodePage(c, asCodePageId(m_codePage), out) == eOk) return char16_t(out);
        if (WzCharMapper::unicodeToCodePageLinked(c, asCodePageId(m_codePage), out) == eOk) return char16_t(out);
    }
    if (isCjkCharacter(c) && c != 0x3000) m_wideChar = true;
    return c;
}

char16_t WzTextIterator::nextChar()
{
    // %%u, %%o, %%k and dropped codes read on: a loop, not a recursion.
    for (;;)
    {
        m_break = false;
        if (atEnd(m_pPos))
        {
            m_endReached = true;
            m_current = 0;
            return 0;
        }
        if (atEnd(m_pPos + 1)) m_endReached = true;
        m_bigFontChar = false;
        // Cleared for every character: a wide state would otherwise stick
        // to every later character read through a font.
        m_wideChar = false;
        m_charReady = true;
        char16_t code = 0;
        // Both escapes begin with a backslash: only then are the characters
        // ahead counted.
        const std::int32_t left = m_escapes && m_pPos[0] == u'\\' ? available(8) : 0;
        if (m_escapes && isMultiByteEscape(m_pPos, left))
        {
            const char16_t digit = m_pPos[3];
            std::uint16_t value = 0;
            for (int i = 4; i < 8; ++i) value = std::uint16_t((value << 4) | hexDigitValue(m_pPos[i]));
            code = value;
            if (fontHolds(m_pBigFont, value)) m_bigFontChar = true;
            const std::int32_t cp = codePageOfEscapeDigit(digit);
            char16_t uni = 0;
            if (cp != 0 && WzCharMapper::codePageToUnicode(value, asCodePageId(cp), uni) == eOk)
            {
                if (!m_bigFontChar) code = uni;
                if (isCjkCharacter(uni)) m_wideChar = true;
            }
            m_pPos += 8;
        }
        else if (m_escapes && isUnicodeEscape(m_pPos, left))
        {
            char16_t value = 0;
            parseUnicodeEscape(m_pPos, left, value);
            bool special = false;
            code = m_pFont ? m_pFont->mapSpecialSymbol(value, special) : value;
            m_lastRaw = code;
            if (!special && m_pBigFont)
            {
                const WzCodePageId cp = WzCharMapper::bigFontCodePage(m_pBigFont->fontFilePath());
                std::uint16_t m = 0;
                if (cp != 0 && WzCharMapper::unicodeToCodePage(value, cp, m, true) == eOk &&
                    m_pBigFont->holdsGlyph(m))
                {
                    m_bigFontChar = true;
                    if (isCjkCharacter(value)) m_wideChar = true;
                    code = m;
                }
            }
            // An escaped character is as double-byte as the same character
            // written out: a Unicode shape font and no font leave the
            // ideographic space single.
            if (!m_bigFontChar && isCjkCharacter(value))
            {
                const std::uint32_t kind = m_pFont ? m_pFont->kindFlags() : kFontUnifont;
                const bool unifont = (kind & kFontUnifont) && !(kind & (kFontTrueType | kFontVariant200));
                if (value != 0x3000 || !unifont) m_wideChar = true;
            }
            m_pPos += 7;
        }
        else if (m_pPos[0] == u'%' && charAt(1) == u'%')
        {
            if (!m_percent)
            {
                code = u'%';
                m_pPos += 1;
            }
            else
            {
                m_pPos += 2;
                const char16_t x = atEnd(m_pPos) ? char16_t(0) : *m_pPos;
                // Never step over the terminating 0.
                const std::int32_t step = x == 0 ? 0 : 1;
                bool readOn = false;
                switch (x)
                {
                case u'C':
                case u'c':
                    code = diameterSymbolCode(m_pFont);
                    m_pPos += step;
                    break;
                case u'D':
                case u'd':
                    code = degreeSymbolCode(m_pFont);
                    m_pPos += step;
                    break;
                case u'P':
                case u'p':
                    code = plusMinusSymbolCode(m_pFont);
                    m_pPos += step;
                    break;
                case u'U':
                case u'u':
                    m_underline = !m_underline;
                    m_pPos += step;
                    readOn = true;
                    break;
                case u'O':
                case u'o':
                    m_overline = !m_overline;
                    m_pPos += step;
                    readOn = true;
                    break;
                case u'K':
                case u'k':
                    m_strike = !m_strike;
                    m_pPos += step;
                    readOn = true;
                    break;
                case u'%':
                    code = u'%';
                    m_pPos += step;
                    break;
                default:
                    if ((x == u'V' || x == u'v') && m_percentV)
                    {
                        code = 0;
                        m_break = true;
                        m_pPos += step;
                        break;
                    }
                    if (x >= u'0' && x <= u'9')
                    {
                        int value = 0;
                        int digits = 0;
                        while (digits < 3 && !atEnd(m_pPos) && *m_pPos >= u'0' && *m_pPos <= u'9')
                        {
                            value = value * 10 + (*m_pPos - u'0');
                            ++m_pPos;
                            ++digits;
                        }
                        code = char16_t(value);
                        if (m_pFont && (m_pFont->kindFlags() & kFontShapes10))
                        {
                            if (value == 256) code = degreeSymbolCode(m_pFont);
                            else if (value == 257) code = plusMinusSymbolCode(m_pFont);
                            else if (value == 258) code = diameterSymbolCode(m_pFont);
                        }
                    }
                    else if (m_pBigFont)
                    {
                        m_pPos += step;
                        readOn = true;
                    }
                    else
                    {
                        code = x;
                        m_pPos += step;
                    }
                    break;
                }
                if (readOn) continue;
                m_lastRaw = code;
            }
        }
        else if (m_pFont)
        {
            code = readThroughFont(m_pPos[0]);
        }
        else
        {
            const char16_t c = *m_pPos++;
            code = c;
            m_lastRaw = c;
            m_bigFontChar = false;
            m_wideChar = isCjkCharacter(c) && c != 0x3000;
        }
        if (atEnd(m_pPos)) m_endReached = true;
        m_hasRead = true;
        m_current = code;
        return code;
    }
}

char16_t WzTextIterator::currentChar()
{
    if (!m_hasRead) nextChar();
    return m_current;
}

void WzTextIterator::collectAll(std::vector<char16_t>& out)
{
    char16_t c = currentChar();
    while (c != 0)
    {
        out.push_back(c);
        c = nextChar();
    }
}

int WzTextIterator::copyUpTo(std::int32_t maxLength, WzString& out)
{
    const char16_t* pFrom = m_pPos;
    out = WzString();
    bool any = false;
    for (;;)
    {
        if (m_pPos - pFrom >= maxLength)
        {
            out = WzString(pFrom, int(m_pPos - pFrom));
            return atEnd(m_pPos) ? 1 : 3;
        }
        const char16_t c = nextChar();
        if (c == 0 && !m_break)
        {
            if (!any) return 0;
            out = WzString(pFrom, int(m_pPos - pFrom));
            return 1;
        }
        any = true;
    }
}

void WzTextIterator::toMultiByte(std::int32_t target, std::string& out)
{
    auto escape = [&out](char16_t c) {
        static const char kHex[] = "0123456789ABCDEF";
        out += "\\U+";
        for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 15]);
    };
    auto putCode = [&out](std::uint16_t m) {
        if (m < 256)
            out.push_back(char(m));
        else
        {
            out.push_back(char(m >> 8));
            out.push_back(char(m & 0xFF));
        }
    };
    const std::int32_t own = ansiCodePageOf(m_codePage);
    while (!atEnd(m_pPos))
    {
        const char16_t c = *m_pPos++;
        if (c <= 126)
        {
            out.push_back(char(c));
            continue;
        }
        if (isMultiByteCodePage(target) || target == own)
        {
            std::uint16_t m = 0;
            char16_t back = 0;
            if (WzCharMapper::unicodeToCodePage(c, asCodePageId(target), m, true) == eOk &&
                WzCharMapper::codePageToUnicode(m, asCodePageId(target), back) == eOk && back == c)
            {
                if (target == own)
                    putCode(m);
                else
                    escape(c);
            }
            else if (WzCharMapper::unicodeToCodePage(c, asCodePageId(m_codePage), m, true) == eOk)
                putCode(m);
            else
                escape(c);
        }
        else
        {
            escape(c);
        }
    }
}

// --- the 8-bit iterator ---------------------------------------------------------------

NarrowTextIterator::NarrowTextIterator(const std::string& text, std::int32_t codePage)
    : m_text(text), m_codePage(codePage), m_doubleByte(isMultiByteCodePage(codePage))
{
}

char16_t NarrowTextIterator::next()
{
    m_charStart = m_pos;
    if (m_pos >= m_text.size())
    {
        m_current = 0;
        return 0;
    }
    const std::uint8_t b = static_cast<std::uint8_t>(m_text[m_pos++]);
    char16_t c = char16_t(std::int16_t(std::int8_t(b)));
    if (m_doubleByte && m_pos < m_text.size() && m_text[m_pos] != 0 &&
        WzCharMapper::isLeadByte(b, static_cast<WzCodePageId>(m_codePage)))
    {
        c = char16_t((b << 8) | static_cast<std::uint8_t>(m_text[m_pos++]));
    }
    m_current = c;
    return c;
}

int NarrowTextIterator::copyUpTo(std::int32_t maxBytes, std::string& out)
{
    const std::size_t from = m_pos;
    out.clear();
    bool any = false;
    for (;;)
    {
        const char16_t c = next();
        if (c == 0)
        {
            if (!any) return 0;
            out = m_text.substr(from, m_charStart - from);
            return 1;
        }
        if (m_pos - from > std::size_t(std::max(maxBytes, 0)))
        {
            // The last character does not fit: the copy ends before it.
            out = m_text.substr(from, m_charStart - from);
            return 3;
        }
        any = true;
    }
}

bool NarrowTextIterator::isPlainNarrowText(const std::string& text, std::int32_t codePage)
{
    return !isMultiByteCodePage(codePage) && text.find('\\') == std::string::npos;
}

// --- escapes and hexadecimal text -------------------------------------------------

bool isUnicodeEscape(const char16_t* p, std::int32_t available)
{
    if (!p || available < 7) return false;
    if (p[0] != u'\\' || (p[1] != u'U' && p[1] != u'u') || p[2] != u'+') return false;
    for (int i = 3; i < 7; ++i)
        if (!isHexDigitChar(p[i])) return false;
    return true;
}

bool isMultiByteEscape(const char16_t* p, std::int32_t available)
{
    if (!p || available < 8) return false;
    if (p[0] != u'\\' || (p[1] != u'M' && p[1] != u'm') || p[2] != u'+') return false;
    if (p[3] < u'0' || p[3] > u'5') return false;
    for (int i = 4; i < 8; ++i)
        if (!isHexDigitChar(p[i])) return false;
    return true;
}

bool parseUnicodeEscape(const char16_t* p, std::int32_t available, char16_t& code)
{
    if (!isUnicodeEscape(p, available)) return false;
    std::uint16_t v = 0;
    for (int i = 3; i < 7; ++i) v = std::uint16_t((v << 4) | hexDigitValue(p[i]));
    code = v;
    return true;
}

int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return 0;
}

namespace
{
template <class C>
std::uint64_t parseHexText(const C* p)
{
    if (!p) return 0;
    while (*p == C(' ') || *p == C('\t')) ++p;
    std::uint64_t v = 0;
    for (; *p; ++p)
    {
        if (!isHexDigitChar(char16_t(static_cast<std::make_unsigned_t<C>>(*p)))) return 0;
        v = (v << 4) | std::uint64_t(hexDigitValue(char16_t(*p)));
    }
    return v;
}
}  // namespace

std::uint64_t parseHex(const char16_t* p)
{
    return parseHexText(p);
}

std::uint64_t parseHex(const char* p)
{
    return parseHexText(p);
}

void formatHex(std::uint64_t value, char16_t* pBuffer)
{
    static const char16_t kHex[] = u"0123456789ABCDEF";
    char16_t tmp[17];
    int n = 0;
    do
    {
        tmp[n++] = kHex[value & 15];
        value >>= 4;
    } while (value);
    for (int i = 0; i < n; ++i) pBuffer[i] = tmp[n - 1 - i];
    pBuffer[n] = 0;
}

double lineHeightFor(const WzTextLineMetrics& line, int mode)
{
    if (mode == 1) return std::max({line.m1, line.m4, line.m5});
    return line.m3;
}

double lineSpacingExtra(const WzTextLineMetrics& line, double f)
{
    const double a = line.m5, b = line.m1, c = line.m4, h = line.m2;
    if (c > std::max(a, b))
    {
        const double p = (h / 3 - (c - b)) * f;
        const double q = (4 * a / 3 - c) * f;
        return ((p > 0 && q > 0) ? std::max(p, q) : 0.0) + (f - 1) * c;
    }
    if (a < b && a > c) return std::max(h / 3 * f + (f - 1) * b, a / 3 * f - (b - a) + (f - 1) * a);
    if (a < b) return h / 3 * f + (f - 1) * b;
    return a / 3 * f + (f - 1) * a;
}
