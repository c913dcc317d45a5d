/*
 * Keeps a GUID as sixteen raw bytes and converts it to and from its numeric fields and text.
 * packGuid fixes the byte order; data1 to data3 undo it, so formatGuid prints those fields as
 * numbers rather than stored bytes. parseGuid gathers digits, cuts them into fields and hands
 * those to packGuid, which makes it the inverse of formatGuid for forms 0 to 3.
 */
#include "runtime/values/WzGuidValue.h"

#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

#include <cstdio>
#include <cstring>
#include <string>

void WzGuidValue::packGuid(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3,
                           const std::uint8_t data4[8]) noexcept
{
    // Shifting makes the layout independent of the processor's byte order: 0x00112233 is stored as
    // 33 22 11 00.
    m_bytes[0] = static_cast<std::uint8_t>(data1);
    m_bytes[1] = static_cast<std::uint8_t>(data1 >> 8);
    m_bytes[2] = static_cast<std::uint8_t>(data1 >> 16);
    m_bytes[3] = static_cast<std::uint8_t>(data1 >> 24);
    m_bytes[4] = static_cast<std::uint8_t>(data2);
    m_bytes[5] = static_cast<std::uint8_t>(data2 >> 8);
    m_bytes[6] = static_cast<std::uint8_t>(data3);
    m_bytes[7] = static_cast<std::uint8_t>(data3 >> 8);
    std::memcpy(m_bytes + 8, data4, 8);
}

std::uint32_t WzGuidValue::data1() const noexcept
{
    return std::uint32_t(m_bytes[0]) | std::uint32_t(m_bytes[1]) << 8 | std::uint32_t(m_bytes[2]) << 16 |
           std::uint32_t(m_bytes[3]) << 24;
}

std::uint16_t WzGuidValue::data2() const noexcept
{
    return static_cast<std::uint16_t>(m_bytes[4] | m_bytes[5] << 8);
}

std::uint16_t WzGuidValue::data3() const noexcept
{
    return static_cast<std::uint16_t>(m_bytes[6] | m_bytes[7] << 8);
}

WzString WzGuidValue::formatGuid(int form) const
{
    static const char* const kForms[] = {
        "%08x%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x",
        "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
        "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
        "(%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x)",
        "{%08x,%04x,%04x,{%02x,%02x,%02x,%02x,%02x,%02x,%02x,%02x}}",
    };
    // Tested before the index is used; the longest form, 4, takes 46 characters and fits the
    // buffer.
    if (form < 0 || form > 4)
        throw WzError(eNotHandled);
    char text[80];
    const int n = std::snprintf(text, sizeof text, kForms[form], static_cast<unsigned>(data1()),
                                static_cast<unsigned>(data2()), static_cast<unsigned>(data3()),
                                m_bytes[8], m_bytes[9], m_bytes[10], m_bytes[11], m_bytes[12], m_bytes[13],
                                m_bytes[14], m_bytes[15]);
    std::u16string wide(text, text + (n > 0 ? n : 0));
    return WzString(wide.data(), static_cast<int>(wide.size()));
}

bool WzGuidValue::parseGuid(const WzString& text)
{
    int digits[32];
    int count = 0;
    const char16_t* p = text.chars();
    const int length = text.getLength();
    bool ok = true;
    // Separators are skipped wherever they stand, so their placement is not checked. A comma is
    // not among them, which is why form 4 is refused.
    for (int i = 0; i < length && ok; ++i)
    {
        const char16_t c = p[i];
        if (c == u'-' || c == u'{' || c == u'}' || c == u'(' || c == u')')
            continue;
        int v;
        if (c >= u'0' && c <= u'9')
            v = c - u'0';
        else if (c >= u'a' && c <= u'f')
            v = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            v = c - u'A' + 10;
        else
        {
            ok = false;
            break;
        }
        // A 33rd digit is refused before it could be written past the array.
        if (count == 32)
            ok = false;
        else
            digits[count++] = v;
    }
    if (!ok || count != 32)
    {
        *this = WzGuidValue();
        return false;
    }
    // Joins n digits, the first one highest: in "00112233-4455-6677-8899-aabbccddeeff", digits 8
    // to 11 give 0x4455.
    auto field = [&](int first, int n) {
        std::uint32_t v = 0;
        for (int i = first; i < first + n; ++i)
            v = v << 4 | static_cast<std::uint32_t>(digits[i]);
        return v;
    };
    std::uint8_t data4[8];
    // The last sixteen digits are already in byte order, two per byte.
    for (int i = 0; i < 8; ++i)
        data4[i] = static_cast<std::uint8_t>(field(16 + 2 * i, 2));
    packGuid(field(0, 8), static_cast<std::uint16_t>(field(8, 4)), static_cast<std::uint16_t>(field(12, 4)),
             data4);
    return true;
}

bool WzGuidValue::isNull() const noexcept
{
    for (std::uint8_t b : m_bytes)
        if (b)
            return false;
    return true;
}

bool WzGuidValue::operator==(const WzGuidValue& other) const noexcept
{
    return std::memcmp(m_bytes, other.m_bytes, 16) == 0;
}

// Built on the first call, so other static initialisers can use it whatever their order.
const WzGuidValue& wzNullGuid() noexcept
{
    static const WzGuidValue nullValue;
    return nullValue;
}
