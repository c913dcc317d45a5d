#pragma once
// The loader the field evaluator module hands to the field engine: one
// evaluator per key, keys compared without regard to case.

#include <utility>
#include <vector>

#include "database/fields/WzFdFieldEvaluatorLoader.h"

class WzEvaluatorBase;

class WzHvEvaluatorLoader : public WzFdFieldEvaluatorLoader
{
    WZ_RX_DECLARE_MEMBERS(WzHvEvaluatorLoader)

    // Nine keys, each with its own evaluator made through its class.
    WzHvEvaluatorLoader();
    ~WzHvEvaluatorLoader() override;

    // The evaluator of the key (no reference added), or null.
    WzFdFieldEvaluator* getEvaluator(const WzString& evaluatorId) override;
    // The first evaluator, in key order, that recognises the field; the id
    // it answered goes to evaluatorId (empty when none did).
    WzFdFieldEvaluator* findEvaluator(WzDbField* pField, WzString& evaluatorId) override;

private:
    std::vector<std::pair<WzString, WzSmartPtr<WzEvaluatorBase>>> m_evaluators;
};
