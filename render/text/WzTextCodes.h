#pragma once
// Small services the text code shares: the code-page names of the drawing
// format and their double-byte escape digits, the East Asian character test,
// the font map lookup, and the style part of the text extents cache key.

#include <cstdint>

#include "gi/WzGiTextExtentsCache.h"
#include "runtime/text/WzString.h"

class WzDbHostAppServices;
class WzGiTextStyle;

// Name of a code-page id 0..45; other ids throw WzError 5.
const char16_t* codePageName(std::int32_t id);
// The id whose name equals `name` without regard to case (searched from 45
// down); 0 when none.
std::int32_t codePageByName(const WzString& name);
bool isMultiByteCodePage(std::int32_t id);
// '1'..'5' for the double-byte code pages, '0' for the others.
char16_t multiByteEscapeDigit(std::int32_t id);
// The code page a "\M+n" digit names (0 for none).
std::int32_t codePageOfEscapeDigit(char16_t digit);
// The ANSI twin of a legacy double-byte id (others unchanged).
std::int32_t ansiCodePageOf(std::int32_t id);
bool isCjkCharacter(char16_t ch);

// The font map's entry for a font name (extended: the full resolution),
// empty when no map is loaded or the name has none. The host is asked for
// the map's file name on every call; the first readable one is loaded.
WzString lookupFontMap(const WzString& fontName, WzDbHostAppServices* pServices, bool extended);
// Releases the process-wide font map under the map's lock (the drawing
// module's end).
void releaseProcessFontMap();

// The style part of a text extents cache key.
using TextExtentsStyleData = WzGiTextExtentsKey::Metrics;

TextExtentsStyleData& fillTextExtentsStyleData(TextExtentsStyleData& record, const WzGiTextStyle& style,
                                               std::uint32_t requestFlags);
