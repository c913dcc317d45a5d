/*
 * Handles sheet-set fields in steps linked only by data kept in the field: compile splits the code
 * into a component and a property name and stores them, evaluate checks that both are there as
 * strings, and format turns the field's present value into text. No step looks a property up, so
 * evaluate ends in an error or in the not evaluated status. It relies on an earlier compile.
 */
#include "database/tablevalues/fieldevaluator/WzSheetSetEvaluator.h"

#include "database/fields/WzDbField.h"
#include "database/fields/WzFdFieldResult.h"

WZ_RX_DEFINE_MEMBERS_FULL(WzSheetSetEvaluator, WzEvaluatorBase, u"WzSheetSetEvaluator",
                          &rxCreateCounted<WzSheetSetEvaluator>, 0, 0, 0, u"", u"", 0)

namespace
{
constexpr const char16_t* kSheetSetComponentKey = u"SheetSetCompName";
constexpr const char16_t* kSheetSetPropertyKey = u"SheetSetPropertyName";
} // namespace

WzString WzSheetSetEvaluator::idForField(WzDbField* pField) const
{
    return evaluatorIdByPrefix(pField, {u"AcSm", u"AcSm.16.2"});
}

WzResult WzSheetSetEvaluator::compile(WzDbField* pField, WzDbDatabase*, WzFdFieldResult* pResult)
{
    const WzString code = pField->getFieldCode(WzDbField::kStripOptions);
    // The last dot separates, so a component may hold dots itself: "A.B.Title" gives component
    // "A.B" and property "Title".
    const int dot = code.findLast(u'.');
    if (dot < 0)
    {
        setFieldStatus(pResult, 8, WzString(u"Sheetset field code must contain a dot."));
        return eInvalidInput;
    }
    const WzString component = code.left(dot);
    const WzString property = code.mid(dot + 1);
    // An empty part keeps what an earlier compile stored under its key.
    if (!component.isEmpty()) pField->setData(WzString(kSheetSetComponentKey), WzFieldValue(component));
    if (!property.isEmpty()) pField->setData(WzString(kSheetSetPropertyKey), WzFieldValue(property));
    setFieldStatus(pResult, WzDbField::kStatusSuccess);
    return eOk;
}

WzResult WzSheetSetEvaluator::evaluate(WzDbField* pField, std::int32_t, WzDbDatabase*, WzFdFieldResult* pResult)
{
    // A name that was not stored fails here. Compiling ".Title" on a new field succeeds but stores
    // only the property, so evaluate then answers status 64.
    if (pField->getData(WzString(kSheetSetComponentKey)).dataType() != WzValue::kDataString ||
        pField->getData(WzString(kSheetSetPropertyKey)).dataType() != WzValue::kDataString)
    {
        setFieldStatus(pResult, 64);
        return eInvalidInput;
    }
    // Sheet-set properties come only from a host hook, and none is attached:
    // the field stays not evaluated and keeps its stored text.
    setFieldStatus(pResult, WzDbField::kStatusNotEvaluated);
    return eOk;
}

WzResult WzSheetSetEvaluator::format(WzDbField* pField, WzString& text)
{
    WzFieldValue value;
    const WzResult rc = pField->getValue(value);
    // A failed read returns before text is cleared, so the caller keeps its old text.
    if (rc != eOk) return rc;
    text = WzString();
    const WzString format = pField->getFormat();
    if (format.isEmpty() && value.dataType() == WzValue::kDataString)
    {
        text = value.stringValue();
        return eOk;
    }
    return value.format(format, text, nullptr) ? eOk : eNotImplementedYet;
}
