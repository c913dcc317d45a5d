/*
 * Builds one evaluator per evaluator id when the loader is constructed, keeps them in a sorted
 * list, and answers two questions from it: which evaluator belongs to an id, and which one
 * recognises a field. Both searches walk the same list front to back and hand out plain pointers
 * into it, so a result is good only while the loader holds its smart pointer. After construction
 * nothing here changes the list.
 */
#include "database/tablevalues/fieldevaluator/WzHvEvaluatorLoader.h"

#include <algorithm>

#include "database/tablevalues/fieldevaluator/WzDieselEvaluator.h"
#include "database/tablevalues/fieldevaluator/WzExprEvaluator.h"
#include "database/tablevalues/fieldevaluator/WzSheetSetEvaluator.h"
#include "database/tablevalues/fieldevaluator/WzTextEvaluator.h"
#include "database/tablevalues/fieldevaluator/WzVarEvaluator.h"
#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS_FULL(WzHvEvaluatorLoader, WzFdFieldEvaluatorLoader, u"WzHvEvaluatorLoader",
                          &rxCreateCounted<WzHvEvaluatorLoader>, 0, 0, 0, u"", u"", 0)

namespace
{
// A new evaluator through the class registered for it.
WzSmartPtr<WzEvaluatorBase> newLoaderEvaluator(WzRxClass* pClass)
{
    // A null descriptor or an object of another kind throws out of the loader's constructor, so a
    // finished loader has no empty entry.
    if (!pClass) throw WzError(eNotInitializedYet);
    WzRxObjectPtr p = pClass->createObject();
    auto* pEvaluator = dynamic_cast<WzEvaluatorBase*>(p.get());
    if (!pEvaluator) throw WzError(eNotThatKindOfClass);
    return WzSmartPtr<WzEvaluatorBase>(pEvaluator);
}
} // namespace

WzHvEvaluatorLoader::WzHvEvaluatorLoader()
{
    const struct
    {
        const char16_t* key;
        WzRxClass* pClass;
    } kEntries[] = {
        {u"AcVar", WzVarEvaluator::desc()},       {u"AcVar.16.2", WzVarEvaluator::desc()},
        {u"AcVar.17.0", WzVarEvaluator::desc()},  {u"_text", WzTextEvaluator::desc()},
        {u"AcDiesel", WzDieselEvaluator::desc()}, {u"AcSm", WzSheetSetEvaluator::desc()},
        {u"AcSm.16.2", WzSheetSetEvaluator::desc()}, {u"AcExpr", WzExprEvaluator::desc()},
        {u"AcExpr.16.2", WzExprEvaluator::desc()},
    };
    for (const auto& e : kEntries) m_evaluators.emplace_back(WzString(e.key), newLoaderEvaluator(e.pClass));
    // Keys in their case-insensitive order: the order findEvaluator asks in.
    std::stable_sort(m_evaluators.begin(), m_evaluators.end(),
                     [](const auto& a, const auto& b) { return a.first.compareNoCase(b.first) < 0; });
}

WzHvEvaluatorLoader::~WzHvEvaluatorLoader() = default;

WzFdFieldEvaluator* WzHvEvaluatorLoader::getEvaluator(const WzString& evaluatorId)
{
    for (const auto& e : m_evaluators)
        if (e.first.compareNoCase(evaluatorId) == 0) return e.second.get();
    return nullptr;
}

WzFdFieldEvaluator* WzHvEvaluatorLoader::findEvaluator(WzDbField* pField, WzString& evaluatorId)
{
    for (const auto& e : m_evaluators)
    {
        // Each answer overwrites evaluatorId, so a miss leaves it empty. The id comes from the
        // evaluator, not from its key: the "AcVar" entry is asked before "AcVar.16.2", though both
        // run the same idForField.
        evaluatorId = e.second->idForField(pField);
        if (!evaluatorId.isEmpty()) return e.second.get();
    }
    return nullptr;
}
