/*
 * Looks up field evaluators through registered loaders and runs the evaluation of whole sets of
 * fields. The engine object keeps loaders and reactors in registration order, and a lookup returns
 * the first loader's answer that is not null. evaluateFields gathers ids, adds descendants on
 * request, puts owned fields before their owners, filters by evaluator id, then opens each field
 * for write and lets it evaluate itself between two rounds of reactor calls. The free functions
 * fetch the engine from the system registry on each call and have an answer for when there is
 * none.
 */
#include "database/fields/WzFdFieldEngine.h"

#include <set>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/fields/WzDbField.h"
#include "database/fields/WzFdFieldEvaluator.h"
#include "database/fields/WzFdFieldEvaluatorLoader.h"
#include "database/fields/WzFdFieldReactor.h"
#include "database/fields/WzFdFieldResult.h"
#include "database/filing/WzDbWriteOnlyFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbFieldList.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"

WZ_DB_DEFINE_MEMBERS(WzFdFieldEvaluator, WzRxObject, WzFdFieldEvaluator)
WZ_DB_DEFINE_MEMBERS(WzFdFieldEvaluatorLoader, WzRxObject, WzFdFieldEvaluatorLoader)
WZ_DB_DEFINE_MEMBERS(WzFdFieldReactor, WzRxObject, WzFdFieldReactor)
WZ_DB_DEFINE_MEMBERS(WzFdFieldEngine, WzRxObject, WzFdFieldEngine)
WZ_DB_DEFINE_CREATOR(WzFdFieldEngine, &WzFdFieldEngine::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzFdFieldResult, WzRxObject, WzFdFieldResult)

void WzFdFieldResultImpl::setFieldValue(const WzValue* pValue)
{
    // A null pointer leaves a value without a data type, so nothing set earlier passes for the new
    // result.
    if (pValue)
        m_value.set(*pValue);
    else
        m_value.resetDataType();
}

void WzFdFieldResultImpl::setEvaluationStatus(std::int32_t status, std::int32_t errorCode, const WzString& errorMessage)
{
    m_status = status;
    m_errorCode = errorCode;
    m_errorMessage = errorMessage;
}

namespace
{
namespace field_engine1
{
template <class T>
bool listHolds(const WzArray<T*>& list, const T* p)
{
    for (const T* q : list)
        if (q == p) return true;
    return false;
}

// Removes the first match only, which is enough because the add methods refuse duplicates. A
// pointer that is not listed changes nothing.
template <class T>
void listRemove(WzArray<T*>& list, const T* p)
{
    for (std::uint32_t i = 0; i < list.length(); ++i)
        if (list[i] == p)
        {
            list.removeAt(i);
            return;
        }
}

// Both lists hold plain pointers and take no reference, so an entry must be removed before its
// object dies.
class FieldEngineImpl : public WzFdFieldEngine
{
public:
    void registerEvaluatorLoader(WzFdFieldEvaluatorLoader* pLoader) override
    {
        // Null and repeated loaders are ignored, so one unregister call undoes any number of
        // registrations.
        if (pLoader && !listHolds(m_loaders, pLoader)) m_loaders.append(pLoader);
    }
    void unregisterEvaluatorLoader(WzFdFieldEvaluatorLoader* pLoader) override { listRemove(m_loaders, pLoader); }
    std::int32_t evaluatorLoaderCount() const override { return static_cast<std::int32_t>(m_loaders.length()); }
    WzFdFieldEvaluatorLoader* getEvaluatorLoader(std::int32_t index) const override
    {
        if (index < 0) throw WzError(eInvalidIndex);
        // With two loaders, 0 and 1 give a loader, 2 gives null and -1 has already thrown.
        return static_cast<std::uint32_t>(index) < m_loaders.length() ? m_loaders[index] : nullptr;
    }
    WzFdFieldEvaluator* getEvaluator(const WzString& evaluatorId) const override
    {
        // Registration order is the priority: later loaders are not asked once one has answered.
        for (WzFdFieldEvaluatorLoader* pLoader : m_loaders)
            if (WzFdFieldEvaluator* p = pLoader->getEvaluator(evaluatorId)) return p;
        return nullptr;
    }
    WzFdFieldEvaluator* findEvaluator(WzDbField* pField, WzString& evaluatorId) const override
    {
        // Each loader gets the caller's own string, so the id it fills in reaches the caller.
        for (WzFdFieldEvaluatorLoader* pLoader : m_loaders)
            if (WzFdFieldEvaluator* p = pLoader->findEvaluator(pField, evaluatorId)) return p;
        return nullptr;
    }
    void addFieldReactor(WzFdFieldReactor* pReactor) override
    {
        if (pReactor && !listHolds(m_reactors, pReactor)) m_reactors.append(pReactor);
    }
    void removeFieldReactor(WzFdFieldReactor* pReactor) override { listRemove(m_reactors, pReactor); }
    const WzString& errorText() const override { return m_errorText; }
    std::int32_t fieldReactorCount() const override { return static_cast<std::int32_t>(m_reactors.length()); }
    WzFdFieldReactor* fieldReactorAt(std::int32_t index) const override
    {
        // Unlike getEvaluatorLoader, a negative index gives null here instead of throwing.
        return index >= 0 && static_cast<std::uint32_t>(index) < m_reactors.length() ? m_reactors[index] : nullptr;
    }

private:
    WzArray<WzFdFieldEvaluatorLoader*> m_loaders;
    WzArray<WzFdFieldReactor*> m_reactors;
    WzString m_errorText = WzString(u"####");
};

using IdSet = std::set<WzDbStub*>;

// Whether an object, or one of its owners, is erased or cannot be opened.
bool erasedOrUnreachable(const WzDbObjectId& id)
{
    // The walk starts at the object itself and climbs to a null owner. A null id gives false at
    // once, so callers must test for null themselves.
    IdSet seen;
    WzDbObjectId at = id;
    while (!at.isNull())
    {
        if (!seen.insert(at.stub()).second) return false;  // an owner cycle ends the walk
        WzDbObjectPtr p = at.open(0);
        if (!p) return true;
        at = p->ownerId();
    }
    return false;
}

// Collects the ids an object files as hard owned or hard pointed to, each
// valid one once, into the list it shares with its caller.
class RefFiler : public WzDbWriteOnlyDwgFiler
{
public:
    // The list and the set are held by reference and must outlive the filer.
    RefFiler(WzDbDatabase* pDb, std::vector<WzDbObjectId>& list, IdSet& known) noexcept
        : m_pDatabase(pDb), m_list(list), m_known(known)
    {
    }
    Kind kind() const override { return IdFiler; }
    WzDbDatabase* database() const override { return m_pDatabase; }
    void writeHardOwnershipId(const WzDbObjectId& id) override { take(id); }
    void writeHardPointerId(const WzDbObjectId& id) override { take(id); }

private:
    void take(const WzDbObjectId& id)
    {
        // The set is shared between filers and with the caller's loop, so an id reached by several
        // routes enters the list once.
        if (id.isValid() && m_known.insert(id.stub()).second) m_list.push_back(id);
    }
    WzDbDatabase* m_pDatabase;
    std::vector<WzDbObjectId>& m_list;
    IdSet& m_known;
};

// The objects given, each once, followed by what each of them (and, for a
// block reference, its block) files as hard owned or hard pointed to. Only
// the given objects are written, so the walk is one step deep and ends.
std::vector<WzDbObjectId> collectOwnedObjects(const WzDbObjectIdArray& ids)
{
    std::vector<WzDbObjectId> list;
    IdSet known;
    for (const WzDbObjectId& id : ids)
    {
        if (!known.insert(id.stub()).second) continue;
        list.push_back(id);
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        // The filer is made anew for each object because it reports that object's database; the
        // list and the set carry over.
        WzStaticRxObject<RefFiler> filer(p->database(), list, known);
        p->writeDwg(&filer);
        if (const auto* pInsert = dynamic_cast<const WzDbBlockReference*>(p.get()))
        {
            // A block that does not open throws and ends the whole gathering.
            const WzDbObjectPtr pBlock = pInsert->blockTableRecord().openOrThrow(WzDb::kForRead);
            pBlock->writeDwg(&filer);
        }
    }
    return list;
}

// The sources have a fixed precedence: field ids, then objects, then the drawing's field list.
// False means no database or no field list; an array that is given but empty still succeeds with
// an empty list.
bool gatherFields(WzDbDatabase* pDb, const WzDbObjectIdArray* pObjectIds, const WzDbObjectIdArray* pFieldIds,
                  std::vector<WzDbObjectId>& list)
{
    if (pFieldIds)
    {
        // The ids are taken unchecked and in order; one that opens as something other than a field
        // is passed over when evaluating.
        for (const WzDbObjectId& id : *pFieldIds) list.push_back(id);
        return true;
    }
    if (!pObjectIds)
    {
        if (!pDb) return false;
        const WzDbObjectPtr pNod = pDb->namedObjectsDictionaryId().openOrThrow(0);
        const auto* pDict = dynamic_cast<const WzDbDictionary*>(pNod.get());
        if (!pDict) throw WzError(eNotThatKindOfClass);
        WzDbObjectId listId;
        if (!pDict->getAt(WzString(u"ACAD_FIELDLIST"), listId)) return false;
        const WzDbObjectPtr pListObject = listId.openOrThrow(0);
        const auto* pList = dynamic_cast<const WzDbFieldList*>(pListObject.get());
        if (!pList) throw WzError(eNotThatKindOfClass);
        for (std::uint32_t i = 0; i < pList->count(); ++i)
        {
            const WzDbObjectId id = pList->idAt(i);
            // The null test must come first, since erasedOrUnreachable answers false for a null
            // id.
            if (!id.isNull() && !erasedOrUnreachable(id)) list.push_back(id);
        }
        return true;
    }
    // The fields of the objects given and of those they own or point to, in
    // the order of their field dictionaries.
    const std::vector<WzDbObjectId> objects = collectOwnedObjects(*pObjectIds);
    for (const WzDbObjectId& id : objects)
    {
        const WzDbObjectPtr p = id.openOrThrow(0);
        if (!p->hasFields()) continue;
        const WzSmartPtr<WzDbDictionary> pFields = p->openFieldDictionary(WzDb::kForRead);
        if (!pFields) continue;
        for (WzDbDictionaryIteratorPtr it = pFields->newIterator(); it && !it->done(); it->next())
            list.push_back(it->objectId());
    }
    return true;
}

// Adds the children of the listed fields, and theirs, each once.
void addChildFields(std::vector<WzDbObjectId>& list)
{
    IdSet known;
    // Seeding the set with the listed fields keeps a child that is already listed from being added
    // again, and lets a cycle of children run out.
    for (const WzDbObjectId& id : list) known.insert(id.stub());
    std::vector<WzDbObjectId> pending = list;
    std::vector<WzDbObjectId> added;
    // Works level by level. If F has children G and H, and G has K, the rounds add G and H, then
    // K, then nothing, giving F, G, H, K.
    while (!pending.empty())
    {
        std::vector<WzDbObjectId> next;
        for (const WzDbObjectId& id : pending)
        {
            const WzDbObjectPtr p = id.open(0);
            const auto* pField = dynamic_cast<const WzDbField*>(p.get());
            if (!pField) continue;
            for (std::uint32_t i = 0; i < pField->childCount(); ++i)
            {
                WzDbObjectPtr pChild;
                try
                {
                    pChild = pField->getChild(i, WzDb::kForRead);
                }
                catch (const WzError&)
                {
                    continue;  // a child that does not open is not evaluated
                }
                if (!pChild || !known.insert(pChild->objectId().stub()).second) continue;
                next.push_back(pChild->objectId());
            }
        }
        added.insert(added.end(), next.begin(), next.end());
        pending.swap(next);
    }
    list.insert(list.end(), added.begin(), added.end());
}

// Orders fields so that each comes after the listed fields it owns, directly
// or through owners: a depth-first walk over "owns" with visited sets; a
// cycle keeps list order.
std::vector<WzDbObjectId> childrenFirst(const std::vector<WzDbObjectId>& list)
{
    // For each listed field, the indexes of the listed fields anywhere below it.
    std::vector<std::vector<std::size_t>> ownedBy(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        // Walk up the owners of field i; each listed owner must come after it.
        IdSet seen;
        WzDbObjectPtr p = list[i].open(0);
        while (p)
        {
            const WzDbObjectId owner = p->ownerId();
            if (owner.isNull() || !seen.insert(owner.stub()).second) break;
            // The climb goes on after a match, so a field is recorded under every listed ancestor.
            // Unlisted owners are climbed through as well: with F and K listed and K under an
            // unlisted G under F, K still precedes F.
            for (std::size_t j = 0; j < list.size(); ++j)
                if (j != i && list[j] == owner) ownedBy[j].push_back(i);
            p = owner.open(0);
        }
    }
    std::vector<WzDbObjectId> out;
    std::vector<int> state(list.size(), 0);  // 0 new, 1 on the path, 2 placed
    for (std::size_t root = 0; root < list.size(); ++root)
    {
        if (state[root]) continue;
        // An explicit stack of field index and next owned entry to visit, so deep nesting does not
        // use up the call stack.
        std::vector<std::pair<std::size_t, std::size_t>> stack{{root, 0}};
        state[root] = 1;
        while (!stack.empty())
        {
            auto& [node, next] = stack.back();
            if (next < ownedBy[node].size())
            {
                // The position advances before the push, because push_back may move the stack's
                // elements and leave both references dangling.
                const std::size_t child = ownedBy[node][next++];
                // A field on the path or already placed is passed over, which is what ends a
                // cycle.
                if (state[child] == 0)
                {
                    state[child] = 1;
                    stack.push_back({child, 0});
                }
                continue;
            }
            // Placed only after all it owns has been visited. For F owning G owning K, listed in
            // that order, the output is K, G, F.
            state[node] = 2;
            out.push_back(list[node]);
            stack.pop_back();
        }
    }
    return out;
}
} // namespace field_engine1
} // namespace

WzRxObjectPtr WzFdFieldEngine::pseudoConstructor()
{
    using namespace field_engine1;
    // WzFdFieldEngine is abstract, so its creator hands out the concrete class.
    return WzRxObjectPtr(WzRxObjectImpl<FieldEngineImpl>::createObject().get());
}

WzFdFieldEngine* fieldEngine()
{
    const WzRxDictionaryPtr pRegistry = rxSystemRegistry();
    if (!pRegistry) return nullptr;
    const WzRxObjectPtr pService = pRegistry->getAt(WzString(u"FieldEngine"));
    if (!pService) return nullptr;
    auto* pEngine = dynamic_cast<WzFdFieldEngine*>(pService.get());
    if (!pEngine) throw WzError(eNotThatKindOfClass);
    return pEngine;  // the registry keeps the lasting reference
}

WzFdFieldEvaluator* findFieldEvaluator(WzDbField* pField, WzString& evaluatorId)
{
    WzFdFieldEngine* pEngine = fieldEngine();
    if (!pEngine) return nullptr;
    // A given id is looked up by id only; if no loader knows it, the result is null and
    // recognition is not tried.
    if (!evaluatorId.isEmpty()) return pEngine->getEvaluator(evaluatorId);
    return pEngine->findEvaluator(pField, evaluatorId);
}

WzString formatEvaluationError(const WzString& oldText)
{
    WzFdFieldEngine* pEngine = fieldEngine();
    const WzString format = pEngine ? pEngine->errorText() : WzString(u"####");
    // The error text is ours, not the drawing's: only a bare %s takes the text.
    const int at = format.find(u"%s");
    // The default "####" has no %s and is returned unchanged. "Err %s!" with old text "12" would
    // give "Err 12!"; only the first %s is replaced.
    if (at < 0) return format;
    return format.left(at) + oldText + format.mid(at + 2);
}

WzResult evaluateFields(WzDbDatabase* pDb, std::int32_t context, const WzDbObjectIdArray* pObjectIds,
                        const WzDbObjectIdArray* pFieldIds, const WzString& evaluatorId, std::int32_t options,
                        int* pFound, int* pEvaluated)
{
    using namespace field_engine1;
    std::vector<WzDbObjectId> list;
    if (!gatherFields(pDb, pObjectIds, pFieldIds, list)) return eInvalidInput;
    // Children must be added before the ordering step, or they would be evaluated after their
    // owners.
    if (options & 0x1) addChildFields(list);
    list = childrenFirst(list);
    // The filter ignores case and keeps the order. A field with an empty evaluator id never
    // matches.
    if (!evaluatorId.isEmpty())
    {
        std::vector<WzDbObjectId> kept;
        for (const WzDbObjectId& id : list)
        {
            const WzDbObjectPtr p = id.open(0);
            const auto* pField = dynamic_cast<const WzDbField*>(p.get());
            if (pField && pField->evaluatorId().compareNoCase(evaluatorId) == 0) kept.push_back(id);
        }
        list.swap(kept);
    }
    WzFdFieldEngine* pEngine = fieldEngine();
    auto notify = [&](bool begin) {
        if (!pEngine) return;
        // Works on a copy, since a reactor may add or remove reactors while it is called. One
        // added during a round waits for the next round.
        WzArray<WzFdFieldReactor*> reactors;
        for (std::int32_t i = 0; i < pEngine->fieldReactorCount(); ++i) reactors.append(pEngine->fieldReactorAt(i));
        for (WzFdFieldReactor* pReactor : reactors)
        {
            bool still = false;
            // Looks the pointer up again before use, as a reactor removed meanwhile may no longer
            // exist.
            for (std::int32_t i = 0; i < pEngine->fieldReactorCount(); ++i) still = still || pEngine->fieldReactorAt(i) == pReactor;
            if (!still) continue;
            if (begin) pReactor->beginEvaluateFields(context, pDb);
            else pReactor->endEvaluateFields(context, pDb);
        }
    };
    // Comes after gathering, so a call that returns eInvalidInput notifies nobody and leaves the
    // counters untouched.
    notify(true);
    // Reset once here, because the same counters are passed to every field below.
    if (pFound) *pFound = 0;
    if (pEvaluated) *pEvaluated = 0;
    for (const WzDbObjectId& id : list)
    {
        // The pointer is released at the end of each pass, so a child is no longer held for write
        // here when its owner is evaluated.
        const WzDbObjectPtr p = id.open(WzDb::kForWrite);
        auto* pField = dynamic_cast<WzDbField*>(p.get());
        // The result is not examined: a field that returns an error does not stop the others, and
        // the call still returns eOk.
        if (pField) pField->evaluate(context, pDb, pFound, pEvaluated);
    }
    notify(false);
    return eOk;
}
