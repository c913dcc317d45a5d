#pragma once
// DIESEL fields ("AcDiesel"): the expression kept at compile time is expanded
// for the drawing at every evaluation; the expansion's text is the value.

#include "database/tablevalues/fieldevaluator/WzEvaluatorBase.h"

class WzDieselEvaluator : public WzEvaluatorBase
{
    WZ_RX_DECLARE_MEMBERS(WzDieselEvaluator)

    WzDieselEvaluator() : WzEvaluatorBase(u"AcDiesel") {}
    WzString idForField(WzDbField* pField) const override;
    WzResult compile(WzDbField* pField, WzDbDatabase* pDb, WzFdFieldResult* pResult) override;
    WzResult evaluate(WzDbField* pField, std::int32_t context, WzDbDatabase* pDb, WzFdFieldResult* pResult) override;
    WzResult format(WzDbField* pField, WzString& text) override;
};
