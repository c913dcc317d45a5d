#pragma once
// Base of all overrules and the process-wide switch that turns overruling on.
// The switch is off at start and nothing in the system turns it on, so every
// overrule-aware operation goes straight to the class's own behaviour.

#include "runtime/WzRxClass.h"

class WzRxOverrule : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzRxOverrule)

    // Whether the overrule applies to the object.
    virtual bool isApplicable(const WzRxObject* pOverruledSubject) const = 0;

    static bool isOverruling() noexcept;
    static void setIsOverruling(bool bOn) noexcept;
};
