#pragma once
// Base of all overrules and the process-wide switch that turns overruling on.
// The switch is off at start and nothing in the system turns it on, so every
// overrule-aware operation goes straight to the class's own behaviour.

#include "runtime/objects/WzRxClass.h"

class WzRxOverrule : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzRxOverrule)

    // Whether the overrule applies to the object.
    virtual bool isApplicable(const WzRxObject* pOverruledSubject) const = 0;

    static bool isOverruling() noexcept;
    static void setIsOverruling(bool bOn) noexcept;

    // The list node after this overrule, stored by the lookup that found it,
    // so that the overrule can pass a call on to the next applicable one.
    WzRxOverruleNode* nextNode() const noexcept { return m_pNextNode; }
    void setNextNode(WzRxOverruleNode* pNode) noexcept { m_pNextNode = pNode; }
    // The next overrule after this one (from the stored node) that applies to
    // the subject, with its own next node stored; null when none does.
    WzRxOverrule* nextApplicable(const WzRxObject* pSubject) const;

private:
    WzRxOverruleNode* m_pNextNode = nullptr;
};
