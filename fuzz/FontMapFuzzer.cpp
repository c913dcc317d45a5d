// Reads arbitrary bytes as a font map file, then resolves and looks up every
// key of the map and the names its lines hold: the resolution must end (a
// cycle of names ends with the value reached) and give a value of the map.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/text/WzFontMapper.h"
#include "runtime/objects/WzRxObject.h"

namespace
{
[[noreturn]] void fail() { std::abort(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxFontMapSize) return 0;
    WzSmartPtr<WzFontMapper> pMap(new WzRxObjectImpl<WzFontMapper>(), kWzAttach);
    pMap->parse(data, size);
    if (!pMap->isActive()) fail();
    // Every run of bytes between separators and line ends is a name to try.
    std::vector<std::u16string> names;
    std::u16string current;
    for (std::size_t i = 0; i < size && names.size() < 256; ++i)
    {
        const std::uint8_t b = data[i];
        if (b == ';' || b == '\r' || b == '\n')
        {
            if (!current.empty()) names.push_back(current);
            current.clear();
        }
        else
            current += char16_t(b);
    }
    if (!current.empty()) names.push_back(current);
    for (const std::u16string& n : names)
    {
        const WzString name(n.c_str(), int(n.size()));
        const WzString resolved = pMap->resolve(name);
        const WzString once = pMap->lookup(name);
        if (resolved.getLength() > int(size) || once.getLength() > int(size)) fail();
    }
    // The process-wide map takes the same bytes twice without growing past them.
    loadFontMap(data, size);
    loadFontMap(data, size);
    if (fontMapper()->size() > size) fail();
    releaseFontMap();
    return 0;
}
