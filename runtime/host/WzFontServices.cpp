/*
 * Default answers for font services that load no fonts: folders come from the environment alone,
 * and the remaining lookups report failure, null, 0 or an empty name.
 */
#include "runtime/host/WzFontServices.h"

#include "platform/WzFileSystem.h"
#include "runtime/text/WzString.h"

#include <string>

WZ_RX_DEFINE_MEMBERS(WzFontServices, WzRxObject)

bool WzFontServices::fontSearchPaths(std::vector<WzString>& paths)
{
    const std::string acad = wz::platform::environmentVariable("ACAD");
    std::size_t start = 0;
    // The bound is inclusive, so an empty tail ends cleanly. "a;;b" yields "a", skips the empty
    // entry at 2, yields "b", then start is 5 and the loop stops.
    while (start <= acad.size())
    {
        std::size_t end = acad.find(';', start);
        if (end == std::string::npos)
            end = acad.size();
        if (end > start)
        {
            const std::u16string folder = wz::platform::utf8ToUtf16(acad.substr(start, end - start));
            paths.emplace_back(folder.c_str(), static_cast<int>(folder.size()));
        }
        start = end + 1;
    }
    // Also true when only the caller's earlier entries are there.
    return !paths.empty();
}

bool WzFontServices::loadTextStyleFonts(WzGiTextStyle&, WzDbDatabase*)
{
    return false;
}

bool WzFontServices::findTextStyleFontFile(const WzGiTextStyle&, WzDbDatabase*, WzString&)
{
    return false;
}

WzRxObjectPtr WzFontServices::defaultFont()
{
    return WzRxObjectPtr();
}

std::uint16_t WzFontServices::shapeNumberByName(const WzRxObject*, const WzString&)
{
    return 0;
}

WzString WzFontServices::shapeNameByNumber(const WzRxObject*, std::uint16_t)
{
    return WzString();
}
