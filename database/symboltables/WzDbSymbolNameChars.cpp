#include "database/symboltables/WzDbSymbolNameChars.h"

#include <iterator>

#include "runtime/errors/WzResultCodes.h"

namespace
{
struct CharRange
{
    char16_t lo, hi;
};

constexpr CharRange kAllowedChars[] = {
    {0x0021, 0x0021}, {0x0023, 0x0029}, {0x002B, 0x002B}, {0x002D, 0x002E}, {0x0030, 0x0039}, {0x0040, 0x005B},
    {0x005D, 0x005F}, {0x0061, 0x007B}, {0x007D, 0x007E}, {0x00A0, 0x05FF}, {0x0604, 0x06DC}, {0x06DE, 0x070E},
    {0x0710, 0x17B3}, {0x17B6, 0x200A}, {0x2010, 0x2029}, {0x202F, 0x205F}, {0x2065, 0x2069}, {0x2070, 0x2070},
    {0x2072, 0x207E}, {0x2080, 0x208F}, {0x2095, 0x2101}, {0x2103, 0x2106}, {0x2108, 0x2109}, {0x2114, 0x2114},
    {0x2116, 0x2118}, {0x211E, 0x2123}, {0x2125, 0x2125}, {0x2127, 0x2127}, {0x2129, 0x2129}, {0x212E, 0x212E},
    {0x213A, 0x213B}, {0x2140, 0x2144}, {0x214A, 0x214D}, {0x214F, 0x217F}, {0x2189, 0x2BFF}, {0x2C2F, 0x2C2F},
    {0x2C5F, 0x2C5F}, {0x2C70, 0x2C70}, {0x2C7E, 0x2C7F}, {0x2CE5, 0x2CFF}, {0x2D26, 0x2D2F}, {0x2D66, 0x2D6E},
    {0x2D70, 0x2D7F}, {0x2D97, 0x2D9F}, {0x2DA7, 0x2DA7}, {0x2DAF, 0x2DAF}, {0x2DB7, 0x2DB7}, {0x2DBF, 0x2DBF},
    {0x2DC7, 0x2DC7}, {0x2DCF, 0x2DCF}, {0x2DD7, 0x2DD7}, {0x2DDF, 0xD7FF}, {0xE000, 0xFEFE}, {0xFF00, 0xFFF8},
    {0xFFFC, 0xFFFF},
};
static_assert(std::size(kAllowedChars) == 55);

constexpr unsigned kMiddleBit = 2;      // a space is allowed
constexpr unsigned kExtendedMiddleBit = 16;  // a vertical bar is allowed

} // namespace

bool isAllowedSymbolNameUnit(char16_t c)
{
    for (const CharRange& r : kAllowedChars)
        if (c >= r.lo && c <= r.hi) return true;
    return false;
}

int checkSymbolNameChars(const WzString& name, bool extended)
{
    const char16_t* p = name.chars();
    if (!p || !p[0]) return 0;
    for (int i = 0; p[i] && i < 4096; ++i)
    {
        unsigned mask;
        if (i == 0)
            mask = extended ? 9 : 1;
        else if (!p[i + 1])
            mask = extended ? 36 : 4;
        else
            mask = extended ? 18 : 2;
        const char16_t c = p[i];
        const bool allowed = isAllowedSymbolNameUnit(c) || (c == 0x20 && (mask & kMiddleBit)) ||
                             (c == 0x7C && (mask & kExtendedMiddleBit));
        if (!allowed) return i;
    }
    return -1;
}

int validateSymbolName(const WzString& name, bool extended)
{
    return checkSymbolNameChars(name, extended) >= 0 ? eInvalidInput : 0;
}
