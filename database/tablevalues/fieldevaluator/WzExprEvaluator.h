#pragma once
// Formula fields ("AcExpr"): the formula is read anew at every evaluation.

#include "database/tablevalues/fieldevaluator/WzEvaluatorBase.h"

class WzExprEvaluator : public WzEvaluatorBase
{
    WZ_RX_DECLARE_MEMBERS(WzExprEvaluator)

    WzExprEvaluator() : WzEvaluatorBase(u"AcExpr") {}
    WzString idForField(WzDbField* pField) const override;
    WzResult evaluate(WzDbField* pField, std::int32_t context, WzDbDatabase* pDb, WzFdFieldResult* pResult) override;
    WzResult format(WzDbField* pField, WzString& text) override;
};
