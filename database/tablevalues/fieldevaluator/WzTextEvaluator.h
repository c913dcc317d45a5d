#pragma once
// Text fields ("_text"): the value is the field's text with the current text
// of every child field put in place.

#include "database/tablevalues/fieldevaluator/WzEvaluatorBase.h"

class WzTextEvaluator : public WzEvaluatorBase
{
    WZ_RX_DECLARE_MEMBERS(WzTextEvaluator)

    WzTextEvaluator() : WzEvaluatorBase(u"_text") {}
    // "_text" for a code holding a "\FldIdx " placeholder.
    WzString idForField(WzDbField* pField) const override;
    WzResult evaluate(WzDbField* pField, std::int32_t context, WzDbDatabase* pDb, WzFdFieldResult* pResult) override;
    WzResult format(WzDbField* pField, WzString& text) override;
};
