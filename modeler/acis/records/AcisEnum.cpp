/*
 * Converts enum values to and from their names by way of tables generated from AcisEnums.def. The
 * list is included twice with different macros, first to count the extra entries and then to emit
 * each table with its accessors. Base searches counted and extra entries together, while Unknown
 * keeps the text itself beside the number.
 */
#include "modeler/acis/records/AcisEnum.h"

#include <charconv>
#include <cstring>

#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisText.h"
#include "modeler/acis/stream/AUXStreamBufWZIn.h"

namespace ACIS::Enum
{
namespace
{
std::string decimalText(std::int32_t value)
{
    // to_chars adds no terminator, so the string ends at result.ptr; the longest value,
    // -2147483648, takes 11 characters.
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}
} // namespace

std::string Base::nameOf() const
{
    const Entry* pEntries = entries();
    const std::int32_t n = count() + extraCount();
    std::int32_t low = 0, high = n;
    // A lower-bound search, so the table, extras included, must be in ascending order of value. A
    // value above the last entry's comes back as its decimal text.
    while (low < high)
    {
        const std::int32_t mid = low + (high - low) / 2;
        if (pEntries[mid].value < m_value) low = mid + 1;
        else high = mid;
    }
    if (low == n) return decimalText(m_value);
    return pEntries[low].name;
}

void Base::setFromName(const char* pszText)
{
    const Entry* pEntries = entries();
    const std::int32_t n = count() + extraCount();
    for (std::int32_t i = 0; i < n; ++i)
        if (equalsNoCase(pEntries[i].name, pszText))
        {
            m_value = pEntries[i].value;
            return;
        }
    const std::size_t length = std::strlen(pszText);
    std::int32_t number = 0;
    const auto result = std::from_chars(pszText, pszText + length, number);
    // Only a plain decimal below count() passes, so extras can be set by name only. With a count
    // of 3 and no such names, "2" is taken, while "3", "02" and "-0" throw and leave the value
    // unchanged.
    if (result.ec == std::errc() && result.ptr == pszText + length && number >= 0 && number < count() &&
        decimalText(number) == pszText)
    {
        m_value = number;
        return;
    }
    throw ABException(kAbBadToken);
}

void Unknown::setValue(std::int32_t value)
{
    Base::setValue(value);
    m_name = decimalText(value);
}

void Unknown::setFromName(const char* pszText)
{
    const std::size_t length = std::strlen(pszText);
    m_name.assign(pszText, length < kMaxName ? length : kMaxName);
    // Base::setValue, because Unknown's own would replace the text just kept with the decimal
    // form. The number is parsed from the whole text, even where the name was cut at kMaxName.
    Base::setValue(parseTextLong(pszText, pszText + length));
}

// First the number of entries behind the counted ones of each table.
namespace
{
#define ACIS_ENUM_BEGIN(CLASS) constexpr std::int32_t k##CLASS##Extras = 0
#define ACIS_ENUM_ENTRY(NAME, VALUE)
// Each extra adds +1 to the initializer: two of them make "= 0 +1 +1", that is 2.
#define ACIS_ENUM_EXTRA(NAME, VALUE) +1
#define ACIS_ENUM_END(CLASS) ;
#include "modeler/acis/records/AcisEnums.def"
#undef ACIS_ENUM_BEGIN
#undef ACIS_ENUM_ENTRY
#undef ACIS_ENUM_EXTRA
#undef ACIS_ENUM_END
} // namespace

// Then the tables and their classes' answers.
#define ACIS_ENUM_BEGIN(CLASS) \
    namespace                  \
    {                          \
    const Entry k##CLASS##Entries[] = {
#define ACIS_ENUM_ENTRY(NAME, VALUE) {NAME, VALUE},
#define ACIS_ENUM_EXTRA(NAME, VALUE) {NAME, VALUE},
// The array holds both kinds of entry, so 5 rows with 2 extras give a count() of 3.
#define ACIS_ENUM_END(CLASS)                                                             \
    }                                                                                    \
    ;                                                                                    \
    }                                                                                    \
    const Entry* CLASS::entries() const noexcept { return k##CLASS##Entries; }           \
    std::int32_t CLASS::extraCount() const noexcept { return k##CLASS##Extras; }         \
    std::int32_t CLASS::count() const noexcept                                           \
    {                                                                                    \
        return std::int32_t(sizeof k##CLASS##Entries / sizeof(Entry)) - k##CLASS##Extras; \
    }
#include "modeler/acis/records/AcisEnums.def"
#undef ACIS_ENUM_BEGIN
#undef ACIS_ENUM_ENTRY
#undef ACIS_ENUM_EXTRA
#undef ACIS_ENUM_END
} // namespace ACIS::Enum
