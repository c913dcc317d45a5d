#pragma once
// Sheet-set fields ("AcSm"): the drawing knows nothing of sheet sets, and no
// host answers for them here, so a well-formed field stays not evaluated and
// keeps the text stored in the drawing.

#include "database/tablevalues/fieldevaluator/WzEvaluatorBase.h"

class WzSheetSetEvaluator : public WzEvaluatorBase
{
    WZ_RX_DECLARE_MEMBERS(WzSheetSetEvaluator)

    WzSheetSetEvaluator() : WzEvaluatorBase(u"AcSm") {}
    WzString idForField(WzDbField* pField) const override;
    // Splits "component.property" at the last full stop (status 8 without one).
    WzResult compile(WzDbField* pField, WzDbDatabase* pDb, WzFdFieldResult* pResult) override;
    WzResult evaluate(WzDbField* pField, std::int32_t context, WzDbDatabase* pDb, WzFdFieldResult* pResult) override;
    WzResult format(WzDbField* pField, WzString& text) override;
};
