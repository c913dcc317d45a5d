/*
 * Gives a text field its value straight from the field code with evaluated text in place; nothing
 * is stored between calls, so evaluate and format each read that text anew.
 */
#include "database/tablevalues/fieldevaluator/WzTextEvaluator.h"

#include "database/fields/WzDbField.h"
#include "database/fields/WzFdFieldResult.h"

WZ_RX_DEFINE_MEMBERS_FULL(WzTextEvaluator, WzEvaluatorBase, u"WzTextEvaluator", &rxCreateCounted<WzTextEvaluator>, 0,
                          0, 0, u"", u"", 0)

WzString WzTextEvaluator::idForField(WzDbField* pField) const
{
    if (!pField) return WzString();
    const WzString code = pField->getFieldCode(WzDbField::kObjectReference);
    // The space after FldIdx is part of the match, so a code that merely ends in "\FldIdx" is not
    // recognised.
    return code.find(u"\\FldIdx ") >= 0 ? WzString(u"_text") : WzString();
}

WzResult WzTextEvaluator::evaluate(WzDbField* pField, std::int32_t, WzDbDatabase*, WzFdFieldResult* pResult)
{
    const WzFieldValue value(pField->getFieldCode(WzDbField::kEvaluatedText));
    pResult->setFieldValue(&value);
    setFieldStatus(pResult, WzDbField::kStatusSuccess);
    return eOk;
}

WzResult WzTextEvaluator::format(WzDbField* pField, WzString& text)
{
    text = pField->getFieldCode(WzDbField::kEvaluatedText);
    return eOk;
}
