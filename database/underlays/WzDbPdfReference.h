/*
 * Gives the shared underlay reference a PDF class without fields of its own; the kind stored in
 * the common record selects PDF behaviour.
 */
#pragma once
// A reference to a PDF underlay (see WzDbUnderlayReference).

#include "database/underlays/WzDbUnderlayReference.h"

class WzDbPdfReference : public WzDbUnderlayReference
{
    WZ_RX_DECLARE_MEMBERS(WzDbPdfReference)

    static WzSmartPtr<WzDbPdfReference> createObject();
    static WzRxObjectPtr pseudoConstructor();
    WZ_DB_FILES_OWN_STATE(WzDbUnderlayReference)

protected:
    explicit WzDbPdfReference(WzDbUnderlayReferenceImpl* pImpl) noexcept : WzDbUnderlayReference(pImpl) {}
};
