#pragma once
// The process-wide character mapper: converts text between the engine's
// code-page ids (WzCodePage.h) and UTF-16.
//
// Ids above 45 stand for the system code page, which is a setting of the
// mapper (Windows-1252 unless changed), never the process locale. The five
// legacy double-byte ids are folded onto their Windows twins before use.

#include <cstdint>
#include <string>

#include "runtime/text/WzCodePage.h"
#include "runtime/objects/WzRxObject.h"

class WzString;
class WzAnsiString;

class WzCharMapper
{
public:
    // Windows code page number of an id (system code page for 0, 1 and 43).
    static int windowsCodePage(WzCodePageId id);

    // The Windows code page that "the system's ANSI code page" means here.
    static int systemAnsiCodePage();
    static void setSystemAnsiCodePage(int windowsCodePage);

    // One byte, or lead byte in the high 8 bits and trail byte in the low 8
    // bits, to one UTF-16 unit. Returns eOk or eCodepageNotFound.
    static WzResult codePageToUnicode(std::uint16_t code, WzCodePageId id, char16_t& out);
    // One UTF-16 unit to its code (one byte, or lead byte * 256 + trail byte).
    static WzResult unicodeToCodePage(char16_t ch, WzCodePageId id, std::uint16_t& out,
                                      bool bTrySystemPages = false);
    static bool isLeadByte(std::uint8_t byte, WzCodePageId id);
    static bool isCodePageAvailable(WzCodePageId id);

    // 8-bit text to UTF-16 (nLength 0: up to the terminating zero). Characters
    // without a mapping become "\M+nXXXX" escapes (double-byte code pages) or
    // their byte value; "\U+XXXX" and "\M+nXXXX" escapes in the input are decoded.
    static void multiByteToWide(WzCodePageId id, const char* pBytes, int nLength, std::u16string& out);
    // The same appended to `out`, its text so far kept. Nothing is allocated
    // when `out` has room for one unit per byte and 8 more (see writableBuffer).
    static void appendMultiByteToWide(WzCodePageId id, const char* pBytes, int nLength, WzString& out);
    // The same into a zero-terminated buffer from malloc (the caller frees it
    // with free); nChars receives the length. Throws std::bad_alloc.
    static char16_t* multiByteToWideBuffer(WzCodePageId id, const char* pBytes, int nLength, int& nChars);
    // UTF-16 to 8-bit text (nLength 0: up to the terminating zero). Characters
    // without a code in the code page become "\U+XXXX" escapes.
    static void wideToMultiByte(WzCodePageId id, const char16_t* pChars, int nLength, std::string& out);
    static void utf8ToWide(const char* pBytes, int nLength, std::u16string& out);
    static void wideToUtf8(const char16_t* pChars, int nLength, std::string& out);

    // Folds legacy ids and ids above 45 onto the entry they use.
    static WzCodePageId foldId(WzCodePageId id) noexcept;

    // The entry's name as stored ("undefined", "ascii", "iso8859_1" ... "utf_8").
    static const char16_t* codePageName(WzCodePageId id);
    // The id of a name compared without case ("ANSI_1252" and "ansi_1252"
    // alike); 0 for a name of no entry.
    static WzCodePageId codePageIdByName(const WzString& name);

    // Like unicodeToCodePage, after asking a font-linking service for a code
    // page that holds the character. No such service exists on this platform,
    // so this is unicodeToCodePage with the system code pages tried as well.
    static WzResult unicodeToCodePageLinked(char16_t ch, WzCodePageId id, std::uint16_t& out);

    // A copy of `text` with every "\U+XXXX" escape replaced by its character.
    static WzString decodeUnicodeEscapes(const WzString& text);
    // One "\U+XXXX" (or "\u+XXXX") escape at p (n units left): its
    // character in `out` and the units it takes (7), or 0 when p holds none.
    static int readUnicodeEscape(const char16_t* p, std::size_t n, char16_t& out);
    // Code-page id of a big-font file by its name (".shx" assumed when the name
    // has no extension), 0 when unknown.
    static WzCodePageId bigFontCodePage(const WzString& path);
    // Code-page id of a font character set, 0 when unknown.
    static WzCodePageId charsetToCodePage(int charset);
    // 177 (Hebrew) for U+0590-U+05FF, 178 (Arabic) for U+0600-U+06FF, else 0.
    static int rightToLeftCharset(char16_t ch);
    // The font character set a character needs: 0 when the Western code page
    // holds it (or no code page of a character set does), else the first
    // character set, in a fixed order, whose code page holds it.
    static int charsetOfCharacter(char16_t ch);

    // Runtime start-up and shut-down: make and free the table of entries. An
    // entry's part of it is built on the entry's first use, as is the table.
    static void initialize();
    static void uninitialize();
};

// Sum over positions p (from 1) of p times the value at p: bytes as signed
// 8-bit values, wide characters as unsigned 16-bit values. Text objects keep
// it to tell whether a stored text still matches.
double textChecksum(const WzAnsiString& text);
double textChecksumWide(const WzString& text);
