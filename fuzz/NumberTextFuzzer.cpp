// Feeds arbitrary text to the number text conversions. The 8-bit and wide
// readers must agree, the end must lie inside the text, and the shortest
// digits of every parsed value must read back as the same double.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/text/WzNumberText.h"

namespace
{
[[noreturn]] void fail() { std::abort(); }

bool sameDouble(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    // The first two bytes choose a digit mode and count, the rest is the text.
    const int mode = data[0] % 12;
    const int count = static_cast<int>(static_cast<std::int8_t>(data[1])) % 40;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const char* narrowText = text.c_str();
    const char* narrowEnd = nullptr;
    const double narrowValue = textToDouble(narrowText, &narrowEnd);
    const std::size_t length = std::strlen(narrowText);
    if (narrowEnd < narrowText || narrowEnd > narrowText + length)
        fail();

    std::u16string wide;
    for (std::size_t i = 0; i < length; ++i)
        wide += static_cast<char16_t>(static_cast<unsigned char>(narrowText[i]));
    const char16_t* wideEnd = nullptr;
    const double wideValue = wideTextToDouble(wide.c_str(), &wideEnd);
    if (!sameDouble(narrowValue, wideValue) || wideEnd - wide.c_str() != narrowEnd - narrowText)
        fail();
    if (std::isnan(narrowValue))
        fail();  // "nan" is not recognised: text never reads as a NaN

    WzDigitBuffer buffer;
    int exponent = 0, sign = 0;
    const char* end = nullptr;
    const char* digits = doubleToDigits(buffer, narrowValue, mode, count, &exponent, &sign, &end);
    if (!digits || !end || end < digits || static_cast<std::size_t>(end - digits) != std::strlen(digits))
        fail();
    if (sign != (std::signbit(narrowValue) ? 1 : 0))
        fail();

    // The shortest digits read back as the same value.
    const char* shortest = doubleToDigits(buffer, narrowValue, 0, 0, &exponent, &sign);
    if (std::isfinite(narrowValue))
    {
        const std::string back = std::string(sign ? "-" : "") + "0." + shortest + "e" + std::to_string(exponent);
        if (!sameDouble(textToDouble(back.c_str()), narrowValue))
            fail();
    }
    else if (exponent != 9999)
        fail();
    return 0;
}
