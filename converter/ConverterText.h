#pragma once
// Conversions between the converter's text (std::u16string) and the
// engine's WzString, and the case-blind comparison names are matched with.

#include <string>

#include "platform/WzPlatformText.h"
#include "runtime/text/WzString.h"

namespace wzconv {

inline WzString toWzString(const std::u16string& text) { return WzString(text.c_str(), static_cast<int>(text.size())); }

inline std::u16string fromWzString(const WzString& text)
{
    return std::u16string(text.chars(), static_cast<std::size_t>(text.getLength()));
}

inline bool equalNoCase(const std::u16string& a, const std::u16string& b)
{
    return wz::platform::compareNoCase(a.c_str(), b.c_str()) == 0;
}

} // namespace wzconv
