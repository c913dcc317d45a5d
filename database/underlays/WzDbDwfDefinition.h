/*
 * Adds a run-time class and its creators to the shared underlay definition, without data members
 * of its own.
 */
#pragma once
// The definition of a DWF underlay (see WzDbUnderlayDefinition).

#include "database/underlays/WzDbUnderlayDefinition.h"

class WzDbDwfDefinition : public WzDbUnderlayDefinition
{
    WZ_RX_DECLARE_MEMBERS(WzDbDwfDefinition)

    static WzSmartPtr<WzDbDwfDefinition> createObject();
    static WzRxObjectPtr pseudoConstructor();
    WZ_DB_FILES_OWN_STATE(WzDbUnderlayDefinition)

protected:
    // Takes the base's impl type; no narrower one is required.
    explicit WzDbDwfDefinition(WzDbUnderlayDefinitionImpl* pImpl) noexcept : WzDbUnderlayDefinition(pImpl) {}
};
