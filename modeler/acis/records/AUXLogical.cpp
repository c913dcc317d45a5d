/*
 * Sets a flag from a text word, matching the class's own keywords through the virtual getters, or
 * "1" and "0".
 */
#include "modeler/acis/records/AUXLogical.h"

#include "modeler/acis/AcisText.h"

namespace ACIS
{
bool AUXLogical::setFromKeyword(const char* pszText) noexcept
{
    if (equalsNoCase(pszText, trueKeyword()) || equalsNoCase(pszText, "1"))
    {
        m_value = true;
        return true;
    }
    if (equalsNoCase(pszText, falseKeyword()) || equalsNoCase(pszText, "0"))
    {
        m_value = false;
        return true;
    }
    return false;
}

bool AUXLogicalVDir::setFromKeyword(const char* pszText) noexcept
{
    // The alternative object only parses: its value is copied here, and keyword() still answers
    // reverse_v or forward_v.
    if (AUXLogical::setFromKeyword(pszText)) return true;
    AUXLogicalVDirAlternative alternative;
    if (!alternative.setFromKeyword(pszText)) return false;
    setValue(alternative.value());
    return true;
}
} // namespace ACIS
