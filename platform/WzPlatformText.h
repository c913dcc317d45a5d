#pragma once
// UTF-16 text services of the platform layer, built on ICU so that no result
// depends on the process locale.

#include <cstdint>
#include <string>

namespace wz::platform {

// Case-insensitive comparison of two zero-terminated texts in the root
// locale's collation order: -1, 0 or 1. Null counts as the empty text.
int compareNoCase(const char16_t* pszA, const char16_t* pszB);

// For a text compared with many others: its collation ranks, one byte (never
// 0) a character up to the first zero, when compareNoCase orders every one of
// its characters without ICU. compareNoCase of two texts that both have ranks
// is the order of their ranks as byte strings (the bytes up to the shorter
// length as memcmp orders them, then the shorter first); a pair where either
// has none only compareNoCase orders. Writes the ranks into pRanks and
// answers their number; -1 for a text without ranks or with more than nMax
// characters (pRanks then holds nothing of use). Null counts as the empty text.
int noCaseRanks(const char16_t* psz, unsigned char* pRanks, int nMax);

// Whether a text of any length has ranks (noCaseRanks without the limit);
// and compareNoCase of two texts that both have them, without looking again
// whether they have. Null counts as the empty text.
bool hasNoCaseRanks(const char16_t* psz);
int compareNoCaseRanked(const char16_t* pszA, const char16_t* pszB);

// In-place simple (one-to-one) case mapping of nLength units; surrogate pairs
// are mapped as one code point.
void makeUpper(char16_t* pch, int nLength);
void makeLower(char16_t* pch, int nLength);

// Wide white-space test of the runtime library.
bool isWideSpace(char16_t ch);

// Whether the unit is a letter or a decimal digit in Unicode's sense (no
// locale involved); surrogate halves are neither.
bool isLetterOrDigit(char16_t ch);

// Windows code page services over ICU converters. Code page numbers are the
// Windows ones (1252, 932, 65001, ...).
bool isValidCodePage(int codePage);
bool isDBCSLeadByte(int codePage, std::uint8_t byte);
// Converts one character's bytes (1 or 2) into UTF-16; returns the number of
// units written into pOut (at most nOutMax), 0 when the bytes are invalid or
// the code page is unknown.
int multiByteToWide(int codePage, const char* pBytes, int nBytes, char16_t* pOut, int nOutMax);
// Converts UTF-16 units into bytes without substitution; returns the number of
// bytes written (at most nOutMax), 0 when a unit has no code in the code page.
int wideToMultiByte(int codePage, const char16_t* pChars, int nChars, char* pOut, int nOutMax);

// Lays a line of text in logical order out for display, as right-to-left
// scripts need: Arabic letters take their joining (presentation) forms, then
// the line is put in visual order by the bidirectional algorithm on a
// left-to-right paragraph, mirrored characters (brackets) mirrored and
// directional controls removed. False, with out
// empty, when the layout fails (the caller draws the text as it stands).
bool layoutForDisplay(const char16_t* pChars, int nChars, std::u16string& out);

} // namespace wz::platform
