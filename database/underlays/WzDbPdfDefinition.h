/*
 * Gives the shared underlay definition a PDF class without fields of its own; the kind stored in
 * the common record picks the PDF module.
 */
#pragma once
// The definition of a PDF underlay (see WzDbUnderlayDefinition).

#include "database/underlays/WzDbUnderlayDefinition.h"

class WzDbPdfDefinition : public WzDbUnderlayDefinition
{
    WZ_RX_DECLARE_MEMBERS(WzDbPdfDefinition)

    static WzSmartPtr<WzDbPdfDefinition> createObject();
    static WzRxObjectPtr pseudoConstructor();
    WZ_DB_FILES_OWN_STATE(WzDbUnderlayDefinition)

protected:
    explicit WzDbPdfDefinition(WzDbUnderlayDefinitionImpl* pImpl) noexcept : WzDbUnderlayDefinition(pImpl) {}
};
