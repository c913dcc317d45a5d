#pragma once
// The failure of an operation that a geometry implementation class does not
// provide: code 3 "Not implemented yet", with a text naming the operation and
// the kind of the entity.

#include "geometry/base/WzGeEntityKind.h"
#include "runtime/errors/WzError.h"

// Holds the description template "%s method <operation> for Ge type <kind>";
// the remaining "%s" is filled with the message of code 3 when described.
class WzGeNotImplementedAtErrorContext : public WzErrorContext
{
public:
    WzGeNotImplementedAtErrorContext() = default;
    explicit WzGeNotImplementedAtErrorContext(const WzString& text) : m_text(text) {}

    WzString description() const override;
    WzResult code() const override { return eNotImplementedYet; }

    const WzString& text() const noexcept { return m_text; }
    void setText(const WzString& text) { m_text = text; }

private:
    WzString m_text;
};

class WzError_GeNotImplemted : public WzError
{
public:
    // Takes over the creator's reference of the context.
    explicit WzError_GeNotImplemted(WzGeNotImplementedAtErrorContext* pContext) noexcept
        : WzError(ContextTag{}, pContext)
    {
    }
};

// An error around a new context holding `text`.
WzError_GeNotImplemted geNotImplementedError(const WzString& text);

// The default body of an operation a class does not provide. Calls the
// geometry error handler with 3; when the handler throws code 3 (as the default
// one does), throws WzError_GeNotImplemted naming `qualifiedName` (such as
// "WzGeEntity2dImpl::copy") and `kind` instead; other errors pass unchanged.
// Returns only when the handler returns: the caller then gives its neutral
// result.
void reportNotImplemented(const char* qualifiedName, WzGeEntityKind kind);
