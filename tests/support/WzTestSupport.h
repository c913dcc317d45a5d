#pragma once
// Small helpers shared by the test suites.

#include "platform/WzFileSystem.h"
#include "runtime/WzError.h"
#include "runtime/WzString.h"

#include <string>

namespace wztest
{
// The result code a callable throws as WzError, or 0 when it throws nothing.
template <class F>
WzResult thrownCode(F&& f)
{
    try
    {
        f();
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    return 0;
}

// UTF-8 form of a string, for readable comparisons and messages.
inline std::string narrow(const WzString& s)
{
    return wz::platform::utf16ToUtf8(std::u16string(s.chars(), static_cast<std::size_t>(s.getLength())));
}

// The text with ASCII letters in capitals (names compared as old files
// store them).
inline std::string upperAscii(std::string text)
{
    for (char& ch : text)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return text;
}
} // namespace wztest
