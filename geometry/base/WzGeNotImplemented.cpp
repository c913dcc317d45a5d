/*
 * Turns an unprovided geometry operation into an error that names the operation and entity kind,
 * with the message text filled in only when description() is called.
 */
#include "geometry/base/WzGeNotImplemented.h"

#include "geometry/base/WzGeSettings.h"

WzString WzGeNotImplementedAtErrorContext::description() const
{
    const WzString message = formatMessage(eNotImplementedYet);
    WzString result;
    // m_text serves as the format string, so its one open "%s" receives the message.
    result.format(m_text.chars(), message.chars());
    return result;
}

WzError_GeNotImplemted geNotImplementedError(const WzString& text)
{
    WzSmartPtr<WzGeNotImplementedAtErrorContext> pContext =
        WzRxObjectImpl<WzGeNotImplementedAtErrorContext>::createObject(text);
    // The error takes its own reference; ours goes when pContext does.
    pContext->addReference();
    return WzError_GeNotImplemted(pContext.get());
}

void reportNotImplemented(const char* qualifiedName, WzGeEntityKind kind)
{
    try
    {
        WzGeSettings::errorHandler(eNotImplementedYet);
    }
    catch (const WzError& e)
    {
        // A bare throw passes the caught error on with its own type intact.
        if (e.code() != eNotImplementedYet)
            throw;
        const WzString name(qualifiedName, kCodePageSystem);
        const WzString kindName = geEntityKindName(kind);
        // Only the leading "%s" is left for the message text.
        WzString text;
        // Passing "%s" as the first argument keeps that placeholder for description(); a percent
        // sign in either name would be read as a format there.
        text.format(u"%s method %s for Ge type %s", u"%s", name.chars(), kindName.chars());
        throw geNotImplementedError(text);
    }
}
