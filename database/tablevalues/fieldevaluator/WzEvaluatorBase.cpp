/*
 * Supplies what the evaluators share: a compile step that reports success, the match of a field's
 * code against id prefixes, and a status setter that accepts a null result.
 */
#include "database/tablevalues/fieldevaluator/WzEvaluatorBase.h"

#include "database/fields/WzDbField.h"
#include "database/fields/WzFdFieldResult.h"

WZ_RX_DEFINE_MEMBERS_FULL(WzEvaluatorBase, WzFdFieldEvaluator, u"WzEvaluatorBase", nullptr, 0, 0, 0, u"", u"", 0)

void WzEvaluatorBase::initialize(WzDbField*) {}

WzResult WzEvaluatorBase::compile(WzDbField*, WzDbDatabase*, WzFdFieldResult* pResult)
{
    setFieldStatus(pResult, WzDbField::kStatusSuccess);
    return eOk;
}

WzString evaluatorIdByPrefix(WzDbField* pField, std::initializer_list<const char16_t*> ids)
{
    if (!pField) return WzString();
    const WzString code = pField->getFieldCode(WzDbField::kObjectReference);
    for (const char16_t* id : ids)
    {
        // The blank keeps an id from matching a longer one: "\AcExpr " does not occur in
        // "\AcExpr.16.2 ".
        const WzString prefix = WzString(u"\\") + id + u" ";
        if (code.find(prefix.chars()) >= 0) return WzString(id);
    }
    return WzString();
}

void setFieldStatus(WzFdFieldResult* pResult, std::int32_t status, const WzString& message)
{
    if (pResult) pResult->setEvaluationStatus(status, 0, message);
}
