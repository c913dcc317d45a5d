#include "runtime/host/WzDbLibraryInfo.h"

#include <charconv>
#include <string>

namespace {

std::u16string paddedDecimal(int value, int minDigits)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    std::u16string text(digits, result.ptr);
    if (static_cast<int>(text.size()) < minDigits)
        text.insert(0, static_cast<std::size_t>(minDigits) - text.size(), u'0');
    return text;
}

WzString libraryText(const std::u16string& text)
{
    return WzString(text.c_str(), static_cast<int>(text.size()));
}

} // namespace

WzDbLibraryInfo::WzDbLibraryInfo()
    : m_product(u"Drawing Engine"),
      m_version(libraryText(paddedDecimal(kMajorVersion, 1) + u"." + paddedDecimal(kMinorVersion, 2))),
      m_company(u"Drawing Engine developers"),
      m_legal(u"Copyright the Drawing Engine developers. All rights reserved."),
      m_build(libraryText(u"Drawing Engine " + paddedDecimal(kMajorVersion, 1) + u"." + paddedDecimal(kMinorVersion, 1) + u".1.0"))
{
}

const WzDbLibraryInfo& WzDbLibraryInfo::instance()
{
    static const WzDbLibraryInfo s_info;
    return s_info;
}
