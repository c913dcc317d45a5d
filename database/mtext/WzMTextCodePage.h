#pragma once
// Multiline-text contents as the 8-bit text older files keep: format codes
// stay as they are, text is encoded in the code page its font needs.

#include "runtime/WzString.h"

class WzDbDatabase;
class WzDbObjectId;

// The text in the code page of the drawing, or of the text style's big font
// when that font names another one; a non-breaking space is written "\~".
// A style that does not open falls back to the drawing's first text style.
WzAnsiString toCodePageText(const WzString& text, WzDbDatabase* pDb, const WzDbObjectId& textStyleId);
