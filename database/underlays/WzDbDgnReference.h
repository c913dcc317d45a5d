/*
 * Adds a run-time class and its creators to the shared underlay reference, without data members of
 * its own.
 */
#pragma once
// A reference to a DGN underlay (see WzDbUnderlayReference).

#include "database/underlays/WzDbUnderlayReference.h"

class WzDbDgnReference : public WzDbUnderlayReference
{
    WZ_RX_DECLARE_MEMBERS(WzDbDgnReference)

    static WzSmartPtr<WzDbDgnReference> createObject();
    static WzRxObjectPtr pseudoConstructor();
    WZ_DB_FILES_OWN_STATE(WzDbUnderlayReference)

protected:
    // Takes the base's impl type; no narrower one is required.
    explicit WzDbDgnReference(WzDbUnderlayReferenceImpl* pImpl) noexcept : WzDbUnderlayReference(pImpl) {}
};
