#include "database/tablevalues/tabledata/WzSharedTableFormat.h"

#include <cstring>

namespace
{
// Numbers alike to the bit: -0 and 0 are filed apart, and a NaN is alike
// to itself.
bool sfAlike(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Texts alike in every unit: a text's == stops at its first null, and a
// file may hold text beyond one.
bool sfAlike(const WzString& a, const WzString& b)
{
    const int n = a.getLength();
    return n == b.getLength() && std::memcmp(a.chars(), b.chars(), std::size_t(n) * sizeof(char16_t)) == 0;
}

bool sfAlike(const WzCmColor& a, const WzCmColor& b)
{
    return a.color() == b.color() && sfAlike(a.colorName(), b.colorName()) && sfAlike(a.bookName(), b.bookName());
}

// Every field of the records; a field added to them needs its place here.
static_assert(sizeof(WzGridFormat) == 72 && sizeof(WzContentFormat) == 104 && sizeof(WzCellStyle) == 664,
              "the comparison below lists every field of the cell format");

bool sfAlike(const WzGridFormat& a, const WzGridFormat& b)
{
    return a.m_lineWeight == b.m_lineWeight && a.m_invisible == b.m_invisible && sfAlike(a.m_color, b.m_color) &&
           a.m_gridKind == b.m_gridKind && a.m_lineStyle == b.m_lineStyle && a.m_linetypeId == b.m_linetypeId &&
           sfAlike(a.m_doubleLineSpacing, b.m_doubleLineSpacing) && a.m_overrideFlags == b.m_overrideFlags &&
           a.m_present == b.m_present;
}

bool sfAlike(const WzContentFormat& a, const WzContentFormat& b)
{
    return a.m_overrideFlags == b.m_overrideFlags && a.m_propertyFlags == b.m_propertyFlags &&
           a.m_textStyleId == b.m_textStyleId && sfAlike(a.m_textHeight, b.m_textHeight) &&
           a.m_alignment == b.m_alignment && sfAlike(a.m_contentColor, b.m_contentColor) &&
           a.m_dataType == b.m_dataType && a.m_unitType == b.m_unitType && sfAlike(a.m_formatString, b.m_formatString) &&
           sfAlike(a.m_rotation, b.m_rotation) && sfAlike(a.m_blockScale, b.m_blockScale) &&
           a.m_hasData == b.m_hasData;
}

bool sfAlike(const WzCellStyle& a, const WzCellStyle& b)
{
    if (!sfAlike(static_cast<const WzContentFormat&>(a), static_cast<const WzContentFormat&>(b))) return false;
    for (int i = 0; i < WzCellStyle::kGridCount; ++i)
        if (!sfAlike(a.m_gridFormats[i], b.m_gridFormats[i])) return false;
    for (int i = 0; i < WzCellStyle::kMarginCount; ++i)
        if (!sfAlike(a.m_margins[i], b.m_margins[i])) return false;
    return sfAlike(a.m_backgroundColor, b.m_backgroundColor) && a.m_backgroundFilled == b.m_backgroundFilled &&
           a.m_styleId == b.m_styleId && a.m_styleClass == b.m_styleClass && a.m_formatFlags == b.m_formatFlags &&
           sfAlike(a.m_name, b.m_name) && a.m_marginOverride == b.m_marginOverride && a.m_kind == b.m_kind &&
           a.m_formatOverrideFlags == b.m_formatOverrideFlags && a.m_contentLayout == b.m_contentLayout;
}
} // namespace

const WzCellStyle& WzSharedTableFormat::defaultFormat() noexcept
{
    static const WzCellStyle kDefault;
    return kDefault;
}

void WzSharedTableFormat::shareIfAlike(const WzSharedTableFormat& other)
{
    if (sharesWith(other) || !sfAlike(get(), other.get())) return;
    m_format = other.m_format;
}
