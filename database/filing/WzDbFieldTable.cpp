// What the expander of the field tables does out of line: the TXN coding's
// number as text.

#include "database/filing/WzDbFieldTable.h"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace wzfields
{
// A number filed as text: the shortest form with 7 significant digits.
WzString numberText(double value)
{
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    WzString text;
    for (const char* c = buffer; c != end.ptr; ++c) text += char16_t(*c);
    return text;
}
// Reads a number filed as text, whatever the process locale; text that is
// no finite number keeps the value.
void takeNumberText(const WzString& text, double& value)
{
    char buffer[64];
    std::size_t n = 0;
    for (int i = 0; i < text.getLength() && n + 1 < sizeof buffer; ++i)
    {
        const char16_t c = text.chars()[i];
        if (n == 0 && (c == u' ' || c == u'\t')) continue;
        buffer[n++] = c < 0x80 ? char(c) : '?';
    }
    const char* first = buffer;
    if (n > 0 && buffer[0] == '+') ++first;
    double parsed = 0.0;
    const auto result = std::from_chars(first, buffer + n, parsed);
    if (result.ec == std::errc() && result.ptr != first && std::isfinite(parsed)) value = parsed;
}
} // namespace wzfields
