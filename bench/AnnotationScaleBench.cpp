// An annotative text with many annotation scales: choosing the data of the
// current scale, as every accessor of the text asks while drawing (items are
// calls; "allocs/item" the heap allocations per call), and dropping the
// duplicate scales of the text's list, once per object after a read.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchEngine.h"
#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/text/WzDbText.h"

// Heap allocations of this program so far (counted by its operator new).
std::uint64_t wzBenchHeapAllocations() noexcept;

namespace
{
// A drawing whose scale list holds the defaults and enough more scales for
// `scales` in all, and one text annotative at every one of them; the last
// scale is current.
struct AnnotatedText
{
    explicit AnnotatedText(int scales)
    {
        const WzRxObjectPtr p = wzBenchEngine().services.createDatabase(true, 0);
        db = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
        db->createDefaultObjects(0);
        WzDbAnnotationScaleCollection* pScales = annotationScaleCollection(db.get());
        for (int i = int(pScales->contexts().size()); i < scales; ++i)
        {
            const WzDbAnnotationScalePtr pNew = WzDbAnnotationScale::createObject();
            const std::u16string name =
                u"1:" + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(1, char16_t(u'A' + i / 26));
            pNew->setName(WzString(name.c_str()));
            pNew->setDrawingUnits(double(i + 2));
            pScales->addContext(pNew.get());
        }
        text = WzDbText::createObject();
        {
            WzDbObjectPtr pObject = db->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
            static_cast<WzDbBlockTableRecord*>(pObject.get())->appendEntity(text.get());
        }
        const auto* pAnnotative = static_cast<const WzDbAnnotativeObjectPE*>(wzAnnotativeEntityPE());
        pAnnotative->setAnnotative(text.get(), true);
        const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(text.get());
        WzDbObjectContextPtr pLast;
        for (WzDbObjectContextCollectionIteratorPtr it = pScales->newIterator(); !it->done(); it->next())
        {
            pLast = it->context();
            pInterface->addContext(text.get(), pLast.get());
        }
        db->setCANNOSCALE(static_cast<WzDbAnnotationScale*>(pLast.get()));
        impl = static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(text.get()));
    }
    WzDbDatabasePtr db;
    WzSmartPtr<WzDbText> text;
    WzDbEntityImpl* impl = nullptr;
};

void BM_CurrentScaleContextData(benchmark::State& state)
{
    AnnotatedText t(int(state.range(0)));
    std::uint64_t allocations = 0;
    constexpr int kCalls = 1000;
    t.impl->currentScaleContextData(t.text.get());
    for (auto _ : state)
    {
        const std::uint64_t before = wzBenchHeapAllocations();
        for (int i = 0; i < kCalls; ++i)
        {
            const WzDbObjectContextDataPtr p = t.impl->currentScaleContextData(t.text.get());
            benchmark::DoNotOptimize(p.get());
        }
        allocations += wzBenchHeapAllocations() - before;
    }
    const double items = double(state.iterations()) * kCalls;
    state.SetItemsProcessed(std::int64_t(items));
    state.counters["allocs/item"] = double(allocations) / items;
    state.counters["entries"] = double(
        wzContextDataSet(t.text.get())->findCollection(WzString(kWzAnnotationScalesCollection))->size());
}
BENCHMARK(BM_CurrentScaleContextData)->Arg(33)->Arg(300)->Arg(600);

void BM_DropDuplicateScaleContexts(benchmark::State& state)
{
    AnnotatedText t(int(state.range(0)));
    for (auto _ : state) t.impl->dropDuplicateScaleContexts(t.text.get(), 0);
    const WzDbContextDataList* pList =
        wzContextDataSet(t.text.get())->findCollection(WzString(kWzAnnotationScalesCollection));
    state.SetItemsProcessed(state.iterations() * std::int64_t(pList->size()));
    state.counters["entries"] = double(pList->size());
}
BENCHMARK(BM_DropDuplicateScaleContexts)->Arg(33)->Arg(300)->Arg(600);
} // namespace
