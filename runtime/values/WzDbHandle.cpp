/*
 * Writes a handle as hexadecimal from its last digit backwards; 0x1A2 becomes "1A2", and 64 bits
 * fill sixteen places.
 */
#include "runtime/values/WzDbHandle.h"

#include "runtime/text/WzString.h"

WzString WzDbHandle::toHexString() const
{
    char16_t text[17];
    int n = 0;
    std::uint64_t v = m_value;
    do
    {
        const unsigned digit = unsigned(v & 0xF);
        text[16 - ++n] = char16_t(digit < 10 ? u'0' + digit : u'A' + digit - 10);
        v >>= 4;
    } while (v);
    return WzString(text + 16 - n, n);
}
