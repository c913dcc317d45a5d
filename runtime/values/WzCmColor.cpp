/*
 * Implements the colour value on top of one packed 32-bit number, with the method in the top byte
 * and an RGB triple or an index below it, plus two names. Packed input passes through setColor,
 * which validates a working copy before storing it, and assignFromBase and entityColor rely on
 * that. The queries and component getters decode the packed number on each call, so nothing cached
 * can go stale. Changing the colour leaves the names alone, and displayName prefers a colour name
 * over the packed value.
 */
#include "runtime/values/WzCmColor.h"

#include "runtime/errors/WzError.h"

namespace
{
constexpr std::uint32_t kPayload = 0x00FFFFFFu;

WzString decimal(int value)
{
    // Twelve characters hold the longest result, "-2147483648", which has 11. Digits are written
    // from the end backwards.
    char16_t text[12];
    int n = 0;
    // Negating value + 1 avoids overflow for the smallest int: -2147483648 becomes 2147483647, and
    // the 1 is added back as unsigned.
    unsigned v = value < 0 ? unsigned(-(value + 1)) + 1 : unsigned(value);
    do
    {
        text[11 - n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0) text[11 - n++] = u'-';
    return WzString(text + 12 - n, n);
}

// The palette entry of an index; indexes past the palette (only from
// unvalidated file data) give black rather than reading beyond it.
std::uint32_t paletteRgb(std::uint16_t index)
{
    return index < 256 ? WzCmEntityColor::indexToRgb(std::uint8_t(index)) : 0u;
}
} // namespace

WzCmColor WzCmColor::constructFromBase(const WzCmColorBase& other)
{
    WzCmColor c;
    c.assignFromBase(other);
    return c;
}

WzCmColor WzCmColor::constructFromMethod(std::uint8_t method)
{
    WzCmColor c;
    c.m_color = WzCmEntityColor(0);
    c.setColorMethod(method);
    return c;
}

WzCmColor& WzCmColor::assign(const WzCmColor& other)
{
    m_color = other.m_color;
    m_colorName = other.m_colorName;
    m_bookName = other.m_bookName;
    return *this;
}

WzCmColor& WzCmColor::assignFromBase(const WzCmColorBase& other)
{
    // Comes first because it can throw; the names are then still untouched.
    setColor(other.color());
    m_colorName = other.colorName();
    m_bookName = other.bookName();
    return *this;
}

bool WzCmColor::isByColor() const
{
    return colorMethod() == WzCmEntityColor::kByColor;
}

bool WzCmColor::isByACI() const
{
    return colorMethod() == WzCmEntityColor::kByACI;
}

bool WzCmColor::isByLayer() const
{
    // The same meaning can be stored in two ways, as a method of its own or as an ACI colour with
    // a special index. Here that index is 256; the next three queries use 0, 7 and 257.
    return colorMethod() == WzCmEntityColor::kByLayer || (isByACI() && (color() & 0xFFFF) == 256);
}

bool WzCmColor::isByBlock() const
{
    return colorMethod() == WzCmEntityColor::kByBlock || (isByACI() && (color() & 0xFFFF) == 0);
}

bool WzCmColor::isForeground() const
{
    return colorMethod() == WzCmEntityColor::kForeground || (isByACI() && (color() & 0xFFFF) == 7);
}

bool WzCmColor::isNone() const
{
    return colorMethod() == WzCmEntityColor::kNone || (isByACI() && (color() & 0xFFFF) == 257);
}

void WzCmColor::setColor(std::uint32_t packed)
{
    const auto method = std::uint8_t(packed >> 24);
    // Works on a copy, so a throw from any step below leaves m_color as it was.
    WzCmEntityColor value(color());
    value.setColorMethod(method);  // throws 5 for an invalid method, value unchanged
    switch (method)
    {
    case WzCmEntityColor::kByColor:
        value = WzCmEntityColor((std::uint32_t(method) << 24) | (packed & kPayload));
        break;
    case WzCmEntityColor::kByACI:
    case WzCmEntityColor::kLayerFrozen:
        value.setColorIndex(std::uint16_t(packed & 0xFFFF));
        break;
    // Builds the value directly and so keeps all 16 low bits, without going through setColorIndex.
    case WzCmEntityColor::kByPen:
        value = WzCmEntityColor((std::uint32_t(method) << 24) | (packed & 0xFFFF));
        break;
    // The remaining methods carry no data from the input: the payload bits of `packed` are
    // ignored.
    default:
        break;
    }
    m_color = value;
}

// Replaces the whole packed value, so it also turns a colour of another method into a true colour,
// whereas setRed, setGreen and setBlue refuse one. Red 255, green 128 and blue 0 give the low bits
// 0xFF8000.
void WzCmColor::setRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    m_color = WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) | (std::uint32_t(red) << 16) |
                              (std::uint32_t(green) << 8) | blue);
}

void WzCmColor::setRed(std::uint8_t red)
{
    // Under other methods these bits are not a red component, so writing them would damage the
    // stored value.
    if (!isByColor()) throw WzError(eNotApplicable);
    m_color = WzCmEntityColor((color() & 0xFF00FFFFu) | (std::uint32_t(red) << 16));
}

void WzCmColor::setGreen(std::uint8_t green)
{
    if (!isByColor()) throw WzError(eNotApplicable);
    m_color = WzCmEntityColor((color() & 0xFFFF00FFu) | (std::uint32_t(green) << 8));
}

void WzCmColor::setBlue(std::uint8_t blue)
{
    if (!isByColor()) throw WzError(eNotApplicable);
    m_color = WzCmEntityColor((color() & 0xFFFFFF00u) | blue);
}

std::uint8_t WzCmColor::red() const
{
    if (isByColor()) return std::uint8_t(color() >> 16);
    // ACI colours get their components from the palette; the special indexes 256 and 257 lie
    // beyond it and give 0.
    if (isByACI()) return std::uint8_t(paletteRgb(std::uint16_t(color() & 0xFFFF)) >> 16);
    return 0;
}

std::uint8_t WzCmColor::green() const
{
    if (isByColor()) return std::uint8_t(color() >> 8);
    if (isByACI()) return std::uint8_t(paletteRgb(std::uint16_t(color() & 0xFFFF)) >> 8);
    return 0;
}

std::uint8_t WzCmColor::blue() const
{
    if (isByColor()) return std::uint8_t(color());
    if (isByACI()) return std::uint8_t(paletteRgb(std::uint16_t(color() & 0xFFFF)));
    return 0;
}

bool WzCmColor::setNames(const WzString& colorName, const WzString& bookName)
{
    m_colorName = colorName;
    if (!colorName.isEmpty())
    {
        m_bookName = bookName;
        return true;
    }
    // A book name without a colour name is refused, yet the names held before are cleared as well.
    m_bookName.clear();
    return bookName.isEmpty();
}

WzString WzCmColor::displayName() const
{
    if (!m_colorName.isEmpty()) return m_colorName;
    switch (colorMethod())
    {
    case WzCmEntityColor::kByLayer: return WzString(u"BYLAYER");
    case WzCmEntityColor::kByBlock: return WzString(u"BYBLOCK");
    case WzCmEntityColor::kByColor:
        return decimal(red()) + u"," + decimal(green()) + u"," + decimal(blue());
    case WzCmEntityColor::kByACI:
    case WzCmEntityColor::kForeground:
    {
        static const char16_t* const kNames[] = {u"red", u"yellow", u"green", u"cyan", u"blue", u"magenta", u"white"};
        const std::uint16_t index = colorIndex();
        // Indexes 1 to 7 have names, so 5 gives "blue"; others, such as 0, 8 or 256, appear as
        // numbers.
        if (index >= 1 && index <= 7) return WzString(kNames[index - 1]);
        return decimal(index);
    }
    case WzCmEntityColor::kByPen:
    case WzCmEntityColor::kLayerFrozen: return decimal(colorIndex());
    case WzCmEntityColor::kNone: return WzString(u"None");
    default: return WzString();
    }
}

WzCmEntityColor WzCmColor::entityColor() const
{
    // setRawColor may have stored an invalid method, so the value passes through setColor on a
    // temporary; this can throw, but leaves the object itself unchanged.
    WzCmColor copy;
    copy.setColor(color());
    return copy.m_color;
}

WzString WzCmColor::dxfBookColorName() const
{
    if (m_colorName.isEmpty()) return WzString();
    WzString text = m_bookName.isEmpty() ? WzString(u"UNNAMED") : m_bookName;
    text += u"$";
    text += m_colorName;
    return text;
}

bool WzCmColor::setNamesFromDxf(const WzString& text)
{
    // The first "$" decides, so "A$B$c" gives book "A" and colour "B$c". A key that ends at its
    // "$", such as "A$", has no colour name: setNames then clears both names and returns false.
    const int dollar = text.find(u'$');
    if (dollar < 0) return false;
    WzString book = text.left(dollar);
    if (book == u"UNNAMED") book = WzString();
    return setNames(text.mid(dollar + 1), book);
}
