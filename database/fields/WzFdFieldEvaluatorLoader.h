#pragma once
// What the evaluator component registers with the field engine: it hands
// out the evaluators of evaluator ids, or one that recognises a field.

#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

class WzDbField;
class WzFdFieldEvaluator;

class WzFdFieldEvaluatorLoader : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzFdFieldEvaluatorLoader)

    virtual WzFdFieldEvaluator* getEvaluator(const WzString& evaluatorId) = 0;
    virtual WzFdFieldEvaluator* findEvaluator(WzDbField* pField, WzString& evaluatorId) = 0;
};
