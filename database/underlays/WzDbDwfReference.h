/*
 * Adds a run-time class and its creators to the shared underlay reference, without data members of
 * its own.
 */
#pragma once
// A reference to a DWF underlay (see WzDbUnderlayReference).

#include "database/underlays/WzDbUnderlayReference.h"

class WzDbDwfReference : public WzDbUnderlayReference
{
    WZ_RX_DECLARE_MEMBERS(WzDbDwfReference)

    static WzSmartPtr<WzDbDwfReference> createObject();
    static WzRxObjectPtr pseudoConstructor();
    WZ_DB_FILES_OWN_STATE(WzDbUnderlayReference)

protected:
    // Takes the base's impl type; no narrower one is required.
    explicit WzDbDwfReference(WzDbUnderlayReferenceImpl* pImpl) noexcept : WzDbUnderlayReference(pImpl) {}
};
