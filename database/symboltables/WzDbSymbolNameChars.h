#pragma once
// The characters a symbol name (style names and the like) may hold, by
// position: no " * , / : ; < = > ? \ ` or control characters, no leading or
// trailing space, and | only inside an extended name.

#include "runtime/text/WzString.h"

// Whether a UTF-16 unit may stand in a name at all (position rules aside).
bool isAllowedSymbolNameUnit(char16_t ch);
// Index of the first character not allowed at its position; -1 when all are
// (at most 4096 characters are looked at); 0 for the empty name.
int checkSymbolNameChars(const WzString& name, bool extended);
// 5 "Invalid input" when a character is not allowed, else 0.
int validateSymbolName(const WzString& name, bool extended);
