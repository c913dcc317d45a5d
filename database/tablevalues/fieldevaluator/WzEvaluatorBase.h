#pragma once
// The common part of the evaluators of the field evaluator module: the
// evaluator's own id, and the base steps the evaluators share. An evaluator
// keeps no state of the fields it handles; one instance serves them all.

#include <initializer_list>

#include "database/fields/WzFdFieldEvaluator.h"
#include "runtime/errors/WzResultCodes.h"

class WzFieldValue;

class WzEvaluatorBase : public WzFdFieldEvaluator
{
    WZ_RX_DECLARE_MEMBERS(WzEvaluatorBase)

    // The evaluator id the field's code asks for when this evaluator handles
    // it; empty otherwise and for a null field.
    virtual WzString idForField(WzDbField* pField) const = 0;
    WzString ownId() const { return m_id; }

    // Does nothing.
    void initialize(WzDbField* pField) override;
    // Success (status 2) without looking at the field.
    WzResult compile(WzDbField* pField, WzDbDatabase* pDb, WzFdFieldResult* pResult) override;

protected:
    explicit WzEvaluatorBase(const char16_t* id) : m_id(id) {}

private:
    WzString m_id;
};

// The first of the prefixes ("\AcVar ", ...) that the field's code as written
// contains, as the id it stands for (the prefix without its backslash and
// blank); empty when none does or for a null field.
WzString evaluatorIdByPrefix(WzDbField* pField, std::initializer_list<const char16_t*> ids);
// The status and message of a result with error code 0.
void setFieldStatus(WzFdFieldResult* pResult, std::int32_t status, const WzString& message = WzString());
