#pragma once
// What database code reads of a text iterator: the characters of a text as
// the fonts of a drawing text style see them, the states of the character
// last read and a piece of the rest. The library that owns the fonts
// implements it; database code receives one from
// WzDbBaseDatabasePE::createTextIterator as an object and reads it through
// this interface only.

#include <cstdint>

#include "runtime/objects/WzRxObject.h"

class WzString;

// The state of the character last read.
struct WzTextCharProperties
{
    bool underline = false;
    bool overline = false;
    bool strikethrough = false;
    bool bigFont = false;  // read through the big font (a double-byte character)
    bool wide = false;
};

class WzDbTextCharIterator : public WzRxObject
{
public:
    // The next character's code; 0 at the end of the text.
    virtual char16_t nextChar() = 0;
    virtual WzTextCharProperties properties() const = 0;
    // The units of the text read so far: an escape or a double-byte
    // character stored as two units is one character of several units.
    virtual std::int32_t position() const = 0;
    // The text from the position on, up to maxLength characters of it, into
    // out: 0 when the text had ended already, 1 when the piece reaches the
    // end, 3 when characters are left after it.
    virtual int copyUpTo(std::int32_t maxLength, WzString& out) = 0;
};

// The iterator an object is; null when it is none.
inline WzDbTextCharIterator* asTextCharIterator(WzRxObject* pObject) noexcept
{
    return dynamic_cast<WzDbTextCharIterator*>(pObject);
}
