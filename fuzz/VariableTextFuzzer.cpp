// Feeds arbitrary text to the readers of variable values that drawings carry
// as text: colours, bounded integers, points, lengths and angles. The first
// byte chooses the reader and, for integers, the bounds; each following byte
// becomes one character (so every 16-bit code can be reached in pairs when
// the second byte of the choice is odd).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "database/units/WzDbUnitsFormatter.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/WzError.h"
#include "runtime/WzString.h"
#include "runtime/WzUnitsText.h"

namespace
{
WzString textOf(const std::uint8_t* data, std::size_t size, bool wide)
{
    std::u16string text;
    if (wide)
        for (std::size_t i = 0; i + 1 < size; i += 2) text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    else
        for (std::size_t i = 0; i < size; ++i) text.push_back(char16_t(data[i]));
    return WzString(text.c_str(), static_cast<int>(text.size()));
}

void requireFinite(double value)
{
    if (!std::isfinite(value)) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t choice = data[0];
    const WzString text = textOf(data + 1, size - 1, (choice & 0x80) != 0);
    static WzStaticRxObject<WzDbUnitsFormatterImpl> formatter;
    try
    {
        switch (choice % 6)
        {
        case 0:
        {
            const WzCmColor color = parseColorText(text);
            formatColorText(color);
            break;
        }
        case 1:
        {
            static const std::int32_t kBounds[][2] = {{0, 255}, {0, 256}, {INT32_MIN, INT32_MAX}, {-5, 5}};
            const auto& b = kBounds[(choice >> 3) % 4];
            const std::int32_t v = parseBoundedInteger(text, b[0], b[1]);
            if (v < b[0] || v > b[1]) std::abort();
            break;
        }
        case 2:
        {
            const WzGePoint3d p = formatter.parsePoint(text);
            requireFinite(p.x);
            requireFinite(p.y);
            requireFinite(p.z);
            formatter.formatPoint(p);
            break;
        }
        case 3: requireFinite(parseLengthText(text)); break;
        case 4:
        {
            const double a = formatter.parseAngle(text);
            if (!(a >= 0.0 && a < 6.2831853071795866)) std::abort();
            formatter.formatAngle(a);
            break;
        }
        default: colorTextSeparatorCount(text); break;
        }
    }
    catch (const WzError&)
    {
        // Refused text is the expected answer to most inputs.
    }
    return 0;
}
