#pragma once
// An opened package: its manifest's sections in manifest order. A package
// without a manifest section list has none (hasSections false).

#include <vector>

#include "dwfimport/toolkit/DwfKitSection.h"

namespace DwfKit {

struct DwfKitPackage
{
    bool hasSections = true;
    std::vector<DwfKitSection> sections;
};

} // namespace DwfKit
