/*
 * Turns a B-rep status number into a thrown WzError whose context carries the number and builds
 * its text on request.
 */
#include "modeler/brep/WzBrException.h"

#include <string>

#include "modeler/brep/WzBrErrorContext.h"

WzString WzBrErrorContext::description() const
{
    const std::string digits = "BREP error " + std::to_string(m_status);
    // The text is plain ASCII, so widening it character by character gives valid UTF-16.
    const std::u16string text(digits.begin(), digits.end());
    return WzString(text.c_str());
}

WzBrException::WzBrException(std::int32_t status)
    : WzError(ContextTag{}, new WzRxObjectImpl<WzBrErrorContext>(status))
{
}

std::int32_t WzBrException::status() const noexcept
{
    const auto* pContext = dynamic_cast<const WzBrErrorContext*>(context());
    return pContext ? pContext->status() : 0;
}

void throwBrepError(std::int32_t status)
{
    throw WzBrException(status);
}
