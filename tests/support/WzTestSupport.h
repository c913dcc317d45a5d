#pragma once
// Small helpers shared by the test suites.

#include "platform/WzFileSystem.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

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
// A record name as releases 13 and 14 store it, for comparing a read with
// a twin saved by another release: capitals, and every character those
// releases refuse (other than letters, digits, "_", "-" and "$") made "_".
// The special layers the read renames ("*ADSK_SYSTEM_LIGHTS",
// "*ADSK_CONSTRAINTS") lose their "*", as older files keep them.
inline std::string shortRecordName(std::string name)
{
    if (name == "*ADSK_SYSTEM_LIGHTS" || name == "*ADSK_CONSTRAINTS") name.erase(0, 1);
    for (char& ch : name)
    {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        const bool kept = (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' ||
                          ch == '$' || ch == '*';
        if (!kept) ch = '_';
    }
    return name;
}

// True for the special layers that files before 2007 keep frozen and
// locked under a name without "*", and that a read thaws and unlocks.
inline bool isSavedSpecialLayer(const std::string& twinName)
{
    return twinName == "ADSK_SYSTEM_LIGHTS" || twinName == "ADSK_CONSTRAINTS";
}

// ASCII DXF group lines from "code value|code value|...": a drawing small
// enough to read in the test that builds it.
inline std::string dxfGroups(const std::string& compact)
{
    std::string out;
    std::size_t from = 0;
    while (from <= compact.size())
    {
        std::size_t to = compact.find('|', from);
        if (to == std::string::npos) to = compact.size();
        const std::string pair = compact.substr(from, to - from);
        const std::size_t space = pair.find(' ');
        if (space != std::string::npos) out += pair.substr(0, space) + "\n" + pair.substr(space + 1) + "\n";
        from = to + 1;
    }
    return out;
}
} // namespace wztest
