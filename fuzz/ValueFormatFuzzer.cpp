// Formats arbitrary values with arbitrary formats: the first byte chooses
// the data type, the next eight bytes give the content (an integer, a double,
// seconds, coordinates or the bytes of a text), the rest is the format, read
// as UTF-16 so that any code, bracket and escape can be tried. Every
// formatting must end with bounded text in both the display and the editing
// form, and the value's own format must give the same text as a format
// passed in.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/tablevalues/WzValue.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

namespace
{
// Text a format can make: its own length many times over, never more than this.
constexpr int kMaxValueText = 1 << 20;

void checkValueText(const WzString& text)
{
    if (text.getLength() > kMaxValueText) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 9) return 0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, data + 1, 8);
    double x;
    std::memcpy(&x, &bits, 8);
    WzValue value;
    switch (data[0] % 9)
    {
    case 0: value.setLong(static_cast<std::int32_t>(bits)); break;
    case 1: value.setDouble(x); break;
    case 2:
    {
        std::u16string text;
        for (int i = 0; i < 8; ++i) text += static_cast<char16_t>(u'.' + data[1 + i] % 80);
        value.setString(WzString(text.c_str()));
        break;
    }
    case 3: value.setDate(static_cast<std::int64_t>(bits)); break;
    case 4: value.setPoint2d(x, static_cast<double>(static_cast<std::int32_t>(bits >> 32))); break;
    case 5: value.setPoint3d(x, -x, static_cast<double>(bits & 0xFFFF)); break;
    case 6: value.setObjectId(WzDbObjectId()); break;
    case 7: break;  // a new value: no content
    default:
        value.setLong(static_cast<std::int32_t>(bits));
        value.resetDataType();
        break;
    }
    std::u16string format;
    for (std::size_t i = 9; i + 1 < size; i += 2)
    {
        const char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (c) format += c;
    }
    const WzString f(format.c_str());
    for (std::int32_t options : {0, 0x2, 0x4, 0x6})
    {
        try
        {
            checkValueText(value.format(f, options, nullptr));
        }
        catch (const WzError&)
        {
            std::abort();  // formatting reports failure as empty text, never by throwing
        }
    }
    const WzString direct = value.format(f, 0, nullptr);
    value.setFormatString(f);
    if (value.formattedText(nullptr).compare(direct) != 0) std::abort();
    checkValueText(value.format(WzValue::kFormatEditing, nullptr));
    return 0;
}
