#pragma once
// The field engine: it finds the evaluators that understand field codes
// through the loaders an evaluator component registers, and evaluates sets
// of fields, nested ones before the fields that hold them. With no loader
// every evaluation ends "evaluator not found" and fields keep their text.

#include <cstdint>

#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzDbField;
class WzDbObjectId;
class WzDbObjectIdArray;
class WzFdFieldEvaluator;
class WzFdFieldEvaluatorLoader;
class WzFdFieldReactor;

// Loaders and reactors are plain pointers: whoever registers one removes it
// before it goes away.
class WzFdFieldEngine : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzFdFieldEngine)

    static WzRxObjectPtr pseudoConstructor();

    virtual void registerEvaluatorLoader(WzFdFieldEvaluatorLoader* pLoader) = 0;
    virtual void unregisterEvaluatorLoader(WzFdFieldEvaluatorLoader* pLoader) = 0;
    virtual std::int32_t evaluatorLoaderCount() const = 0;
    // Null at or past the count; a negative index throws 28.
    virtual WzFdFieldEvaluatorLoader* getEvaluatorLoader(std::int32_t index) const = 0;
    // The first loader's answer that is not null.
    virtual WzFdFieldEvaluator* getEvaluator(const WzString& evaluatorId) const = 0;
    virtual WzFdFieldEvaluator* findEvaluator(WzDbField* pField, WzString& evaluatorId) const = 0;
    virtual void addFieldReactor(WzFdFieldReactor* pReactor) = 0;
    virtual void removeFieldReactor(WzFdFieldReactor* pReactor) = 0;

    // The text shown for a failed evaluation ("####").
    virtual const WzString& errorText() const = 0;
    virtual std::int32_t fieldReactorCount() const = 0;
    virtual WzFdFieldReactor* fieldReactorAt(std::int32_t index) const = 0;
};

// The engine of the "FieldEngine" service; null when the database module is
// not running. 63 when the service is of another class.
WzFdFieldEngine* fieldEngine();
// The evaluator of a field: by its id, else one that recognises it (the
// loader fills the id). Null without engine or evaluator.
WzFdFieldEvaluator* findFieldEvaluator(WzDbField* pField, WzString& evaluatorId);
// The engine's error text with the old display text as its argument.
WzString formatEvaluationError(const WzString& oldText);
// Evaluates the fields of a drawing (its field list), of objects, or given
// fields, children first with option 0x1 adding every child; 5 when no
// fields could be gathered.
WzResult evaluateFields(WzDbDatabase* pDb, std::int32_t context, const WzDbObjectIdArray* pObjectIds,
                        const WzDbObjectIdArray* pFieldIds, const WzString& evaluatorId, std::int32_t options,
                        int* pFound, int* pEvaluated);
