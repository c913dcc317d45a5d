#pragma once
// Interface of the font services. The drawing module registers its
// implementation in the system registry under "WzDbFontServices" (see
// rxFontServicesKey); the host services forward the TrueType file lookup to it.

#include "runtime/objects/WzRxClass.h"

#include <cstdint>
#include <vector>

class WzString;
class WzTypefaceDescriptor;
class WzDbHostAppServices;
class WzGiTextStyle;
class WzDbDatabase;

class WzFontServices : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzFontServices)

    // True when `path` now names the font file of the descriptor's face;
    // file searches go through `pServices`.
    virtual bool fontFileForDescriptor(const WzTypefaceDescriptor& descriptor, WzString& path,
                                       WzDbHostAppServices* pServices) = 0;
    // Appends the folders of the "ACAD" environment variable (split at ";",
    // empty entries skipped); true when the list is not empty.
    virtual bool fontSearchPaths(std::vector<WzString>& paths);
    // Sets the style's fonts and their paths; false when these services load
    // no fonts (the style then only marks itself loaded).
    virtual bool loadTextStyleFonts(WzGiTextStyle& style, WzDbDatabase* pDb);
    // The path of the style's font file; false when these services search no files.
    virtual bool findTextStyleFontFile(const WzGiTextStyle& style, WzDbDatabase* pDb, WzString& path);
    // The built-in default text font (null when these services have none).
    virtual WzRxObjectPtr defaultFont();
    // Shapes of a loaded shape font (a font these services made): the number
    // of the first shape named `name` (case ignored), 0 when none or when
    // the font is no shape font; the name of a shape number, empty when none.
    virtual std::uint16_t shapeNumberByName(const WzRxObject* pFont, const WzString& name);
    virtual WzString shapeNameByNumber(const WzRxObject* pFont, std::uint16_t number);
};

using WzFontServicesPtr = WzSmartPtr<WzFontServices>;
