#pragma once
// The printf-style formatter behind WzString::formatV and WzAnsiString::formatV
// (conversions as documented in WzString.h). Internal to the runtime.

#include <cstdarg>
#include <string>

namespace wz::detail {

// Appends the formatted text to `out`, taking arguments from *pArgs.
// Throws WzError 9 when the text would exceed the largest string length.
void formatInto(std::u16string& out, const char16_t* pszFormat, va_list* pArgs);
void formatInto(std::string& out, const char* pszFormat, va_list* pArgs);

} // namespace wz::detail
