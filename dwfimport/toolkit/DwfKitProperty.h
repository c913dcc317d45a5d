#pragma once
// A named property of a package section, in a category ("" or a producer's own).

#include <string>

namespace DwfKit {

struct DwfKitProperty
{
    std::u16string name;
    std::u16string category;
    std::u16string value;
};

} // namespace DwfKit
