/*
 * Builds the message texts and error objects for refused variable values and unknown variable
 * names. The constructor a thrower picks decides the text: a name alone gives the general refusal,
 * while a pair of bounds selects the integer or real wording through m_bounds. Each error hands a
 * newly allocated context to WzError, and the text is formatted when description() is called.
 */
#include "database/header/WzSysVarErrors.h"

WzString WzInvalidSysvarValueErrCtx::description() const
{
    switch (m_bounds)
    {
    case Bounds::kInteger:
        // Widened to 64 bits so that upper - 1 cannot overflow at the smallest 32-bit value.
        // Bounds 0 and 1 take this form, 0 and 2 the range form.
        if (std::int64_t(m_lowerInt) == std::int64_t(m_upperInt) - 1)
            return formatMessageArgs(eRequiresOrOnly, int(m_lowerInt), int(m_upperInt));
        return formatMessageArgs(eRequiresIntegerBetween, int(m_lowerInt), int(m_upperInt));
    case Bounds::kReal:
        return formatMessageArgs(eRequiresRealBetween, m_lowerReal, m_upperReal);
    case Bounds::kNone:
        break;
    }
    return formatMessage(std::uint32_t(eInvalidInput));
}

WzString WzInvalidSysvarValueDefErrCtx::description() const
{
    return formatMessageArgs(eCannotSetToThatValue, name().chars());
}

WzError_InvalidSysvarValue::WzError_InvalidSysvarValue(const WzString& name)
    : WzError(ContextTag{}, new WzRxObjectImpl<WzInvalidSysvarValueDefErrCtx>(name))
{
}

WzError_InvalidSysvarValue::WzError_InvalidSysvarValue(const WzString& name, std::int32_t lower, std::int32_t upper)
    : WzError(ContextTag{}, new WzRxObjectImpl<WzInvalidSysvarValueErrCtx>(name, lower, upper))
{
}

WzError_InvalidSysvarValue::WzError_InvalidSysvarValue(const WzString& name, double lower, double upper)
    : WzError(ContextTag{}, new WzRxObjectImpl<WzInvalidSysvarValueErrCtx>(name, lower, upper))
{
}

WzString WzErrorContextUnknownSysvar::description() const
{
    return formatMessageArgs(eUnknownSystemVariable, m_name.chars());
}

WzError_UnknownSysvar::WzError_UnknownSysvar(const WzString& name)
    : WzError(ContextTag{}, new WzRxObjectImpl<WzErrorContextUnknownSysvar>(name))
{
}
