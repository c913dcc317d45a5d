#pragma once
// Letter case of ACIS names and keywords: ASCII only, as the format spells
// them; no locale is involved.

#include <string>

namespace ACIS
{
bool equalsNoCase(const char* a, const char* b) noexcept;
std::string lowerCopy(const char* p, std::size_t n);
} // namespace ACIS
