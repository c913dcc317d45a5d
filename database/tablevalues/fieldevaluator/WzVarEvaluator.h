#pragma once
// Variable fields ("AcVar"): the date, summary properties, plot settings of
// the current layout, the host's user name, custom properties, hyperlinks and
// the variables by name. Nothing outside the drawing and the host services is
// read.

#include "database/tablevalues/fieldevaluator/WzEvaluatorBase.h"

class WzVarEvaluator : public WzEvaluatorBase
{
    WZ_RX_DECLARE_MEMBERS(WzVarEvaluator)

    WzVarEvaluator() : WzEvaluatorBase(u"AcVar") {}
    WzString idForField(WzDbField* pField) const override;
    // Stores the variable name under "Variable"; an empty name with a
    // "\href" code sets the field's hyperlink (status 8 for a malformed one).
    WzResult compile(WzDbField* pField, WzDbDatabase* pDb, WzFdFieldResult* pResult) override;
    // Context bit 4 allows "PlotDate".
    WzResult evaluate(WzDbField* pField, std::int32_t context, WzDbDatabase* pDb, WzFdFieldResult* pResult) override;
    WzResult format(WzDbField* pField, WzString& text) override;
};

// The format of a number or point completed with the drawing's units: "%lu6"
// and "%au5" take LUNITS and AUNITS, a missing "%pr" the matching precision
// (after the first "%lu" or "%au", or "%lu2%pr6" at the end). A format with
// "%sn" stays.
WzString completeUnitFormat(const WzString& format, WzDbDatabase* pDb);
