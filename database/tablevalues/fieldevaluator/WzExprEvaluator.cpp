#include "database/tablevalues/fieldevaluator/WzExprEvaluator.h"

#include <string>

#include "database/fields/WzDbField.h"
#include "database/fields/WzFdFieldResult.h"
#include "database/tablevalues/fieldevaluator/WzFormulaCalculator.h"
#include "database/tablevalues/fieldevaluator/WzFormulaParser.h"
#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS_FULL(WzExprEvaluator, WzEvaluatorBase, u"WzExprEvaluator", &rxCreateCounted<WzExprEvaluator>, 0,
                          0, 0, u"", u"", 0)

namespace
{
// The code without prefix and format option, objects as "%<\_ObjId n>%"
// and children as their values in editing form.
constexpr std::int32_t kFormulaCodeFlags =
    WzDbField::kObjectReference | WzDbField::kEvaluatedChildren | WzDbField::kStripOptions | WzDbField::kEditingText;

// The formula in lower case as 8-bit text; a character outside ASCII becomes
// a byte the scanner ignores.
std::string formulaTextOf(WzString code)
{
    code.makeLower();
    std::string text;
    text.reserve(std::size_t(code.getLength()));
    for (int i = 0; i < code.getLength(); ++i)
    {
        const char16_t ch = code.charAt(i);
        text += ch < 0x80 ? static_cast<char>(ch) : '\x80';
    }
    return text;
}
} // namespace

WzString WzExprEvaluator::idForField(WzDbField* pField) const
{
    return evaluatorIdByPrefix(pField, {u"AcExpr", u"AcExpr.16.2"});
}

WzResult WzExprEvaluator::evaluate(WzDbField* pField, std::int32_t, WzDbDatabase*, WzFdFieldResult* pResult)
{
    const std::string text = formulaTextOf(pField->getFieldCode(kFormulaCodeFlags));
    WzFormulaContext context(pField);
    try
    {
        parseFormula(context, text);
    }
    catch (const WzError&)
    {
        // An object named as the table of an evaluation that is no table:
        // a bad field code, which fails like any other.
        context.ok = 0;
    }
    // A result without a value (a cell text that is no number) is no success.
    if (context.ok != 1 || !context.result || context.result->dataType() == WzValue::kDataUnknown)
    {
        setFieldStatus(pResult, 64);
        return eInvalidInput;
    }
    pResult->setFieldValue(context.result);
    setFieldStatus(pResult, WzDbField::kStatusSuccess);
    return eOk;
}

WzResult WzExprEvaluator::format(WzDbField* pField, WzString& text)
{
    WzFieldValue value;
    const WzResult rc = pField->getValue(value);
    if (rc != eOk) return rc;
    text = WzString();
    WzString format = pField->getFormat();
    if (format.isEmpty() &&
        (value.dataType() == WzValue::kDataDouble || value.dataType() == WzValue::kDataPoint3d))
        format = WzString(u"%lu6%pr6");
    return value.format(format, text, pField->database()) ? eOk : eNotImplementedYet;
}
