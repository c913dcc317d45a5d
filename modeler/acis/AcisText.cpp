/*
 * Folds A to Z to lower case byte by byte, for a comparison of terminated strings and a copy of
 * counted characters; other bytes stay as they are.
 */
#include "modeler/acis/AcisText.h"

namespace ACIS
{
namespace
{
char lowerAscii(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool equalsNoCase(const char* a, const char* b) noexcept
{
    for (;; ++a, ++b)
    {
        const char ca = lowerAscii(*a), cb = lowerAscii(*b);
        // A shorter string ends here, since its terminator differs from the other's character.
        if (ca != cb) return false;
        if (!ca) return true;
    }
}

std::string lowerCopy(const char* p, std::size_t n)
{
    std::string s(p, n);
    for (char& c : s) c = lowerAscii(c);
    return s;
}
} // namespace ACIS
