/*
 * Works in two stages that share one string stored on the field: compile saves the field's code,
 * without its options, as field data, and evaluate expands that string against the drawing. The
 * expression therefore has to be stored before evaluate can give a value. format then only hands
 * out the value the field already holds.
 */
#include "database/tablevalues/fieldevaluator/WzDieselEvaluator.h"

#include "database/diesel/WzDbDieselService.h"
#include "database/fields/WzDbField.h"
#include "database/fields/WzFdFieldResult.h"

WZ_RX_DEFINE_MEMBERS_FULL(WzDieselEvaluator, WzEvaluatorBase, u"WzDieselEvaluator",
                          &rxCreateCounted<WzDieselEvaluator>, 0, 0, 0, u"", u"", 0)

namespace
{
constexpr const char16_t* kDieselExpressionKey = u"DieselExpression";
}

WzString WzDieselEvaluator::idForField(WzDbField* pField) const { return evaluatorIdByPrefix(pField, {u"AcDiesel"}); }

WzResult WzDieselEvaluator::compile(WzDbField* pField, WzDbDatabase*, WzFdFieldResult* pResult)
{
    pField->setData(WzString(kDieselExpressionKey), WzFieldValue(pField->getFieldCode(WzDbField::kStripOptions)));
    setFieldStatus(pResult, WzDbField::kStatusSuccess);
    return eOk;
}

WzResult WzDieselEvaluator::evaluate(WzDbField* pField, std::int32_t, WzDbDatabase* pDb, WzFdFieldResult* pResult)
{
    const WzFieldValue expression = pField->getData(WzString(kDieselExpressionKey));
    // Anything but a string under the key fails with status 64 before an expansion is tried.
    if (expression.dataType() != WzValue::kDataString)
    {
        setFieldStatus(pResult, 64);
        return eInvalidInput;
    }
    // The expansion's own status is not looked at: an error text it leaves
    // in the buffer is the value. The service answers GETENV as not set.
    char16_t output[kDieselBufferSize] = {};
    dieselEvaluate(expression.stringValue().chars(), output, pDb);
    // Ends the text at the buffer's last element, since WzString reads up to a terminator.
    output[kDieselBufferSize - 1] = u'\0';
    const WzFieldValue value{WzString(output)};
    pResult->setFieldValue(&value);
    setFieldStatus(pResult, WzDbField::kStatusSuccess);
    return eOk;
}

WzResult WzDieselEvaluator::format(WzDbField* pField, WzString& text)
{
    WzFieldValue value;
    const WzResult rc = pField->getValue(value);
    if (rc != eOk) return rc;
    // A value of another type leaves text as the caller passed it, still with eOk.
    if (value.dataType() == WzValue::kDataString) text = value.stringValue();
    return eOk;
}
