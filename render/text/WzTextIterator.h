#pragma once
// Walks a text string character by character for drawing: %% codes, "\U+"
// and "\M+" escapes, double-byte characters stored as two, and the codes the
// fonts of a text style expect, with the underline, overline, strikethrough,
// big-font and wide states of each character. Every look-ahead stops at the
// length or at the terminating 0; nothing is allocated.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/text/WzString.h"

class WzFont;

class WzTextIterator
{
public:
    // length -1: up to the terminating 0 (a length past a 0 is cut there).
    WzTextIterator(const char16_t* pText, std::int32_t length, bool raw, std::int32_t codePage, const WzFont* pFont,
                   const WzFont* pBigFont);
    virtual ~WzTextIterator() = default;

    // Makes the character at the position current and steps over it.
    virtual void readRawCharacter();

    // The next code; 0 at the end.
    char16_t nextChar();
    char16_t currentChar();
    // Appends the current character and every following one up to the end.
    void collectAll(std::vector<char16_t>& out);
    // 0: the iteration ended at once; 1: the end of the text; 3: stopped at
    // the maximum with characters left.
    int copyUpTo(std::int32_t maxLength, WzString& out);
    // The rest of the text as 8-bit text of `codePage` ("\U+XXXX" for what
    // it cannot hold).
    void toMultiByte(std::int32_t codePage, std::string& out);

    bool underline() const noexcept { return m_underline; }
    bool overline() const noexcept { return m_overline; }
    bool strikethrough() const noexcept { return m_strike; }
    bool isBigFontChar() const noexcept { return m_bigFontChar; }
    bool isWideChar() const noexcept { return m_wideChar; }
    bool endReached() const noexcept { return m_endReached; }
    bool charReady() const noexcept { return m_charReady; }
    bool isBreak() const noexcept { return m_break; }
    char16_t lastRawChar() const noexcept { return m_lastRaw; }
    const char16_t* position() const noexcept { return m_pPos; }
    void setPercentVEnabled(bool on) noexcept { m_percentV = on; }
    void setProcessEscapes(bool on) noexcept { m_escapes = on; }

protected:
    // Characters left from the position up to the end (at most `want`).
    std::int32_t available(std::int32_t want) const noexcept;
    // Inline: asked several times for every character read.
    bool atEnd(const char16_t* p) const noexcept { return !p || (m_pEnd && p >= m_pEnd) || *p == 0; }
    char16_t charAt(std::int32_t k) const noexcept { return available(k + 1) > k ? m_pPos[k] : char16_t(0); }
    char16_t readThroughFont(char16_t c);
    std::int32_t bigFontCodePage();

    const char16_t* m_pStart;
    const char16_t* m_pEnd = nullptr;  // null: up to the 0
    bool m_underline = false;
    bool m_overline = false;
    bool m_strike = false;
    bool m_endReached = false;
    bool m_bigFontChar = false;
    bool m_wideChar = false;
    bool m_charReady = false;
    std::int32_t m_codePage;
    std::int32_t m_bigFontCodePage = -1;  // -1: not worked out yet
    char16_t m_current = 0;
    bool m_hasRead = false;
    bool m_break = false;
    const WzFont* m_pBigFont;
    const WzFont* m_pFont;
    const char16_t* m_pPos;
    bool m_percent;
    bool m_percentV = false;
    bool m_escapes = true;
    char16_t m_lastRaw = 0;
};

// Walks 8-bit text: a byte, or a lead and trail byte of a double-byte code
// page, per character; escapes are not decoded.
class NarrowTextIterator
{
public:
    NarrowTextIterator(const std::string& text, std::int32_t codePage);
    char16_t next();
    // Same results as WzTextIterator::copyUpTo; a pair is never split.
    int copyUpTo(std::int32_t maxBytes, std::string& out);
    char16_t current() const noexcept { return m_current; }
    static bool isPlainNarrowText(const std::string& text, std::int32_t codePage);

private:
    const std::string& m_text;
    std::size_t m_pos = 0;
    std::size_t m_charStart = 0;
    std::int32_t m_codePage;
    bool m_doubleByte;
    char16_t m_current = 0;
};

bool isUnicodeEscape(const char16_t* pText, std::int32_t available);
bool isMultiByteEscape(const char16_t* pText, std::int32_t available);
bool parseUnicodeEscape(const char16_t* pText, std::int32_t available, char16_t& code);
int hexDigitValue(char16_t ch);
std::uint64_t parseHex(const char16_t* pText);
std::uint64_t parseHex(const char* pText);
// Upper-case digits without leading zeros ("0" for 0), 0-terminated.
void formatHex(std::uint64_t value, char16_t* pBuffer);

// The five measurements of a multiline-text line the helpers read, in the
// order of the line record.
struct WzTextLineMetrics
{
    double m1 = 0.0;
    double m2 = 0.0;
    double m3 = 0.0;
    double m4 = 0.0;
    double m5 = 0.0;
};
double lineHeightFor(const WzTextLineMetrics& line, int mode);
double lineSpacingExtra(const WzTextLineMetrics& line, double factor);
