#pragma once
// The process-wide character mapper: converts text between the engine's
// code-page ids (WzCodePage.h) and UTF-16.
//
// Ids above 45 stand for the system code page, which is a setting of the
// mapper (Windows-1252 unless changed), never the process locale. The five
// legacy double-byte ids are folded onto their Windows twins before use.

#include <cstdint>
#include <string>

#include "runtime/WzCodePage.h"
#include "runtime/WzRxObject.h"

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
    // UTF-16 to 8-bit text (nLength 0: up to the terminating zero). Characters
    // without a code in the code page become "\U+XXXX" escapes.
    static void wideToMultiByte(WzCodePageId id, const char16_t* pChars, int nLength, std::string& out);
    static void utf8ToWide(const char* pBytes, int nLength, std::u16string& out);
    static void wideToUtf8(const char16_t* pChars, int nLength, std::string& out);

    // Folds legacy ids and ids above 45 onto the entry they use.
    static WzCodePageId foldId(WzCodePageId id) noexcept;
};
