#pragma once
// Interface of the font services. The drawing module registers its
// implementation in the system registry under "WzDbFontServices" (see
// rxFontServicesKey); the host services forward the TrueType file lookup to it.

#include "runtime/WzRxClass.h"

#include <vector>

class WzString;
class WzTypefaceDescriptor;
class WzDbHostAppServices;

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
};

using WzFontServicesPtr = WzSmartPtr<WzFontServices>;
