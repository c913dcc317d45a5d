// Multiline attributes of files before 2018: 10,000 three-line attributes of
// a block reference, each split into its line attributes beforehand, put
// together again by the load step ("per_attribute" is one reassembly: the
// split record read, the lines joined and compared with the embedded text's
// layout, the single-line placement and the embedded text rebuilt). And the
// load step of a plain attribute (no extension dictionary), the cost every
// attribute of an older drawing pays, against the text's part of that step.

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchEngine.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/mtext/WzDbMText.h"
#include "database/registry/WzDbDatabase.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbTextImpl.h"

namespace
{
constexpr int kAttributes = 10000;
constexpr int kPlainAttributes = 1000000;

WzDbDatabasePtr newDrawing()
{
    const WzRxObjectPtr p = wzBenchEngine().services.createDatabase(true, 0);
    WzDbDatabasePtr db(dynamic_cast<WzDbDatabase*>(p.get()));
    db->createDefaultObjects(0);
    return db;
}

WzDbAttributeImpl* record(const WzDbObject* p)
{
    return static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(p));
}

// A reference in model space with one multiline attribute per entry, each
// split as a save to 2013 splits it.
std::vector<WzDbObjectId> splitAttributes(WzDbDatabase* pDb, int count)
{
    const WzDbBlockReferencePtr pReference = WzDbBlockReference::createObject();
    const WzDbObjectId referenceId = pDb->addObject(pReference.get(), pDb->modelSpaceBlockId());
    std::vector<WzDbObjectId> ids;
    WzDbObjectPtr pOpen = referenceId.openOrThrow(WzDb::kForWrite);
    auto* pRef = static_cast<WzDbBlockReference*>(pOpen.get());
    for (int i = 0; i < count; ++i)
    {
        const WzDbAttributePtr pAttribute = WzDbAttribute::createObject();
        pAttribute->setTag(WzString(u"NOTE"));
        pAttribute->setHeight(2.5);
        pAttribute->setPosition(WzGePoint3d(double(i), 10.0, 0.0));
        pAttribute->setTextString(WzString(u"first line"));
        const WzDbObjectId id = pRef->appendAttribute(pAttribute.get());
        const WzDbObjectPtr pWritable = id.openOrThrow(WzDb::kForWrite);
        auto* pText = static_cast<WzDbAttribute*>(pWritable.get());
        pText->buildMTextAttribute();
        pText->mtextAttribute()->setContents(WzString(u"first line\\P{\\Lsecond} line\\Pthird line"));
        record(pText)->decomposeForSave(pText, 0, 31);
        ids.push_back(id);
    }
    return ids;
}

void reassembleSplitAttributes(benchmark::State& state)
{
    const WzDbDatabasePtr pDb = newDrawing();
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::vector<WzDbObjectId> ids = splitAttributes(pDb.get(), kAttributes);
        state.ResumeTiming();
        for (const WzDbObjectId& id : ids)
        {
            const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite);
            record(pObject.get())->restoreAfterLoad(pObject.get(), 0, 31);
        }
        benchmark::ClobberMemory();
    }
    state.counters["per_attribute"] = benchmark::Counter(
        double(kAttributes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The load step of a plain attribute: the attribute's whole step (text and
// attribute parts) or the text's part alone; the difference is what the
// multiline reassembly adds to every attribute.
void restorePlainAttributes(benchmark::State& state)
{
    const bool textPartOnly = state.range(0) != 0;
    const WzDbDatabasePtr pDb = newDrawing();
    const WzDbAttributePtr pAttribute = WzDbAttribute::createObject();
    pAttribute->setTag(WzString(u"ATTRIBUTE2"));
    pAttribute->setTextString(WzString(u"some text"));
    const WzDbObjectId id = pDb->addObject(pAttribute.get(), pDb->modelSpaceBlockId());
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite);
    WzDbAttributeImpl* p = record(pObject.get());
    for (auto _ : state)
    {
        if (textPartOnly)
            for (int i = 0; i < kPlainAttributes; ++i) p->WzDbTextImpl::restoreAfterLoad(pObject.get(), 0, 23);
        else
            for (int i = 0; i < kPlainAttributes; ++i) p->restoreAfterLoad(pObject.get(), 0, 23);
        benchmark::ClobberMemory();
    }
    state.counters["per_attribute"] = benchmark::Counter(
        double(kPlainAttributes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(reassembleSplitAttributes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(restorePlainAttributes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
